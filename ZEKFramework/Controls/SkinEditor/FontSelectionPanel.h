// The skin editor's font panel: edits one font description (family, style,
// absolute or relative size, text overflow per axis) and whether the font
// inherits from the parent control or from the application. Each property
// has an override button; a property whose button is off stays unset in the
// description, and the panel shows, greyed out, the value that would be
// inherited instead (the parent's font while inheriting from the parent,
// else the application's).
//
// A host shows a font with SetFontDescriptor (which reports nothing), waits
// for the panel's "NID_VALUE_CHANGE" (no data) and reads the edited font
// back with GetFontDescriptor.
//
// The family list offers the installed families: every family name
// fontconfig lists, sorted and each once (case ignored). A family no row
// shows (one not installed under that name, as "Arial" where a
// metric-compatible face draws it) shows in the family box all the same and
// is kept until another is chosen; the note "labelFontSubstitute" says which
// family draws the one shown when it is another ("drawn with %s", the
// note's "LABEL_DRAWN_WITH"). The application's font falls back to the
// system's default family (what fontconfig draws for "sans-serif") when it
// names none.
#pragma once

#include "ZEKFramework/ControlBase/FontDescriptor.h"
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
#include <span>
#include <string>

namespace ZEK {

class LFontSelectionPanel : public LHandledControl<LFontSelectionPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.ControlEditorDialog.LayoutEditPanel.FontEditPanel";
    static constexpr const WChar* kInheritsFromPanelClassName =
        u"Framework.ControlEditorDialog.LayoutEditPanel.FontEditPanel.InheritsFromPanel";
    // The parent name that marks the panel as the application editor's own.
    static constexpr const WChar* kAppEditorName = u"dialogAppSkinEditor";

    // The size field's range, decimal places and step.
    static constexpr double kSizeMinimum = -10.0;
    static constexpr double kSizeMaximum = 96.0;
    static constexpr std::int32_t kSizeDecimalPlaces = 2;
    static constexpr double kSizeStep = 0.5;
    static constexpr std::int32_t kStyleCount = 16;

    // The note's format of the family that draws the one shown.
    static constexpr const WChar* kDrawnWithId = u"LABEL_DRAWN_WITH";

    LFontSelectionPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LFontSelectionPanel(const WString& name = WString());
    ~LFontSelectionPanel() override;

    // The panel base's (its failure returned unchanged); then finds the
    // children, fills the choice lists, sets the size field's range and
    // registers for the children's changes. A runtime error gives E_FAIL.
    ZEKRESULT Initialize() override;

    // Shows font (not null); appFont and parentFont (either may be null)
    // give the greyed values of unset properties. The parent font is kept;
    // of the others only the values are copied. Reports nothing; 0.
    ZEKRESULT SetFontDescriptor(const ConstRCPtr<LFontDescriptor>& font, const ConstRCPtr<LFontDescriptor>& appFont,
                                const ConstRCPtr<LFontDescriptor>& parentFont, bool inheritsFromParent);
    // A new description of what the panel shows: only the properties whose
    // override is on are set. A family that no row shows (one not installed
    // here) is given back as it was shown until a row is chosen. 0.
    ZEKRESULT GetFontDescriptor(ConstRCPtr<LFontDescriptor>& font, bool& inheritsFromParent) const;

    // Any watched child changed: follows an override button with its value
    // control, then reports "NID_VALUE_CHANGE" unless a setter runs; 1.
    ZEKRESULT OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);

    // The installed families (see above): E_FAIL when there is none, else 0.
    static ZEKRESULT GetFontFamilyNames(IArray<WString>& names);
    // families (UTF-8) sorted ignoring case, each name once (ignoring case;
    // of names differing only in case the first in code-unit order), empty
    // names left out; the array is cleared first. E_FAIL when it stays empty.
    static ZEKRESULT CollectFamilyNames(IArray<WString>& names, std::span<const std::string> families);
    // The family the system draws for "sans-serif"; empty when none.
    static WString GetDefaultFamily();
    // The family the system draws for family when that is another family
    // (ignoring case): "Liberation Sans" for "Arial" where only that face is
    // installed. Empty when family draws itself, is empty or nothing is found.
    static WString GetDrawingFamily(const WString& family);
    // Appends "Clip", "Expand" and, for axis 0, "Wrap"; E_FAIL (nothing
    // appended) for an axis other than 0 and 1, else 0.
    static ZEKRESULT GetTextOverflowNames(std::int32_t axis, IArray<WString>& names);
    // The style names, index = style bits ("REGULAR" ... ).
    static const WChar* GetStyleName(std::int32_t style);

private:
    struct Fallback {
        WString family;
        float size = 0.0f;
        std::int32_t style = 0;
    };
    // The parent's values while buttonFromParent is on, else the application's.
    Fallback CurrentFallback() const;
    void SelectFamily(const WString& family);
    // The note on the family that draws family, or none.
    void ShowDrawingFamily(const WString& family);
    void SetSizeField(double value);
    void FindChildren();

    RCPtr<LButton> mOverrideFontName;
    RCPtr<LButton> mOverrideFontStyle;
    RCPtr<LButton> mOverrideFontSize;
    RCPtr<LButton> mFromParent;
    RCPtr<LButton> mFromApp;
    RCPtr<LButton> mIsRelative;
    RCPtr<LComboBox> mFontCombo;
    RCPtr<LComboBox> mStyleCombo;
    RCPtr<LNumericUpDown> mSizeField;
    // The application's font as last shown.
    WString mAppFamily;
    float mAppSize = 0.0f;
    std::int32_t mAppStyle = 0;
    std::int32_t mAppXOverflow = LFontDescriptor::kOverflowClip;
    std::int32_t mAppYOverflow = LFontDescriptor::kOverflowClip;
    // The parent's font as last shown while inheriting.
    WString mParentFamily;
    float mParentSize = 0.0f;
    std::int32_t mParentStyle = 0;
    // The family last selected when no row shows it; empty once a row is.
    WString mUnlistedFamily;
    // Set while Initialize or SetFontDescriptor fill the children.
    bool mUpdating = false;
    RCPtr<LButton> mOverrideXOverflow;
    RCPtr<LButton> mOverrideYOverflow;
    RCPtr<LComboBox> mXOverflowCombo;
    RCPtr<LComboBox> mYOverflowCombo;
    ConstRCPtr<LFontDescriptor> mParentFont;
    // The note on the family that draws the one shown.
    RCPtr<LControl> mSubstituteNote;
};

} // namespace ZEK
