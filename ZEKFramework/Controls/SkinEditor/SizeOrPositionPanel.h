// The skin editor's panel for one axis of one layout setting of a control:
// its position, its size, or its minimum or maximum size. A setting is a
// reference (what the value is measured against, chosen in a combo box of
// fixed references followed by the names of the control's siblings), a
// relative and an absolute offset and, for a position, an anchor and a
// docked flag.
//
// The panel's skin decides what it edits: a panel with "comboBoxPositionToControl"
// edits a position (mode 0); any other edits a size (mode 1) until
// SetSizeLimit makes it a minimum/maximum panel (mode 2). A host loads the
// panel with the setter of its mode (which reports nothing), waits for the
// panel's "NID_VALUE_CHANGE" (no data) and reads the setting back with the
// matching getter; the host converts between these records and the
// control's layout.
#pragma once

#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <initializer_list>

namespace ZEK {

class LSizeOrPositionPanel : public LHandledControl<LSizeOrPositionPanel, LPanel> {
public:
    static constexpr const WChar* kPositionClassName = u"Framework.ControlEditorDialog.LayoutEditPanel.PositionPanel";
    static constexpr const WChar* kSizeClassName = u"Framework.ControlEditorDialog.LayoutEditPanel.SizeToControlPanel";
    static constexpr const WChar* kSizeLimitClassName =
        u"Framework.ControlEditorDialog.LayoutEditPanel.MinMaxSizeToControlPanel";

    enum Mode : std::int32_t { kModePosition = 0, kModeSize = 1, kModeSizeLimit = 2 };

    // A position: reference index 0 and 1 are the first two fixed rows, 2
    // a reference by name (a sibling, or the top-level "MOUSE_POSITION").
    struct PositionRecord {
        float anchor = 0.0f;
        std::int32_t referenceIndex = 0;
        WString referenceName;
        float relOffset = 0.0f;
        double absOffset = 0.0;
        bool docked = false;
    };
    // A size: kind 0 to 2 the fixed rows; 3, 4 and 5 a sibling's layout,
    // width and height (the sibling named by referenceName).
    struct SizeRecord {
        std::int32_t kind = 0;
        WString referenceName;
        float relOffset = 0.0f;
        double absOffset = 0.0;
    };
    // A minimum or maximum size: against the control itself, or (byReference)
    // against the row named referenceName ("Children").
    struct SizeLimitRecord {
        bool byReference = false;
        WString referenceName;
        float relOffset = 0.0f;
        double absOffset = 0.0;
    };

    LSizeOrPositionPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LSizeOrPositionPanel(const WString& name = WString());
    ~LSizeOrPositionPanel() override;

    // The panel base's (its failure returned unchanged); then finds the
    // children, decides the mode, sets the fields' ranges and registers for
    // their changes. E_FAIL when the sibling-type panel lacks one of its
    // three buttons (or another runtime error is raised).
    ZEKRESULT Initialize() override;

    // Setters: they report nothing. siblings are the names of the edited
    // control's siblings; topLevel is set for a control without parent.
    // E_FAIL unless the panel edits a position.
    ZEKRESULT SetPosition(const PositionRecord& record, const IArray<WString>& siblings, bool topLevel);
    // E_FAIL for a position panel; else the panel edits a size.
    ZEKRESULT SetSize(const SizeRecord& record, const IArray<WString>& siblings, bool topLevel);
    // E_FAIL for a position panel; else the panel edits a minimum/maximum.
    // The second argument is not looked at.
    ZEKRESULT SetSizeLimit(const SizeLimitRecord& record, const IArray<WString>& unused);

    // Getters: E_FAIL (record untouched) unless the panel is in their mode.
    // The absolute offset is rounded half away from zero.
    ZEKRESULT GetPosition(PositionRecord& record) const;
    ZEKRESULT GetSize(SizeRecord& record) const;
    ZEKRESULT GetSizeLimit(SizeLimitRecord& record) const;

    // A watched child changed: in size mode opens the sibling-type buttons
    // for a sibling reference and closes them otherwise; reports
    // "NID_VALUE_CHANGE" unless a setter runs or a sibling-type button only
    // turned off. 1.
    ZEKRESULT OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);

    std::int32_t GetMode() const { return mMode; }
    // How many rows at the top of the reference list are fixed references.
    std::int32_t GetBuiltInReferenceCount() const { return mBuiltInCount; }

private:
    // Sets the two offset fields.
    void SetOffsets(float relOffset, double absOffset);
    // Replaces the reference rows by fixed, then the siblings.
    void SetReferenceRows(std::initializer_list<const WChar*> fixed, const IArray<WString>* siblings);
    // Selects the last row named name, else row 0.
    void SelectReferenceByName(const WString& name);
    // Opens or closes the sibling-type buttons.
    void ShowSiblingTypes(bool show);
    void ReadOffsets(float& relOffset, double& absOffset) const;

    std::int32_t mMode = kModeSize;
    RCPtr<LComboBox> mReference;
    RCPtr<LNumericUpDown> mAbsSize;
    RCPtr<LNumericUpDown> mRelativeSize;
    RCPtr<LButton> mDocked;
    RCPtr<LNumericUpDown> mAnchor;
    // Set while a setter fills the children.
    bool mUpdating = false;
    std::int32_t mBuiltInCount = 0;
    RCPtr<LPanel> mSiblingTypes;
    RCPtr<LButton> mToSibLayout;
    RCPtr<LButton> mToSibWidth;
    RCPtr<LButton> mToSibHeight;
};

} // namespace ZEK
