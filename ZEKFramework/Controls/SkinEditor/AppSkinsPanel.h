// The page of the application editor that lists the application skins of the
// description being edited: one row per skin (name, suffixes as ".a.b"), the
// row of the skin in use marked as the list's alternate row. Its buttons add
// a copy of the selected skin under a new name (its font and texts copies of
// its own), rename a skin, remove one (after asking) and load the selected
// skin into the running application (refused with a box when the skin has no
// top-level control for one of the application's windows).
//
// The panel edits the description it was given in place and tells its host
// with "NID_VALUE_CHANGE" (the added or renamed skin as data, none for a
// removal or a load); the person's selection is passed on as
// "NID_SELECTION_CHANGE", except while the panel fills its list.
//
// The skin in use and the editor's own skin "Framework.Skinning" can be
// neither renamed nor removed here, and the editor's skin cannot be loaded.
// Rows are matched to skins by the skin each row holds, so a list sorted by a
// column header still acts on the skin shown.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LAppSkinsPanel : public LHandledControl<LAppSkinsPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.DiaplogAppSkinEditor.SkinsPanel";

    LAppSkinsPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAppSkinsPanel() override;

    // Finds the list and the four buttons, captions the columns and listens
    // to them. The panel base's failure as is; E_FAIL when the set-up throws.
    ZEKRESULT Initialize() override;

    // Keeps descriptor (the object the host edits) and refills the list,
    // selecting the row of the skin in use; raises nothing. 0.
    ZEKRESULT SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor);
    // The selected row's skin: 0, or E_FAIL with out emptied when no row is
    // selected.
    ZEKRESULT GetSelectedAppSkin(ConstRCPtr<LAppSkin>& out) const;
    // The index in the description's skin list of the selected row's skin
    // (the row itself while the list is in that order); -1 when none.
    std::int32_t GetSelectedIndex() const;
    // The selected skin's name; one shared empty name when none is selected.
    const AppSkinName& GetSelectedAppSkinName() const;
    // Removes the skin of row: the description and the list lose it, the
    // row before it is selected (row 0 for the first) and the stored skin
    // index follows the skin in use. 0 and "NID_VALUE_CHANGE"; E_FAIL,
    // nothing changed or raised, for a row out of range or the last skin.
    ZEKRESULT RemoveSkin(std::int32_t row);

    // "NID_LEFT_CLICK" of the load, remove, add and edit buttons; 1.
    ZEKRESULT OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the list: passes it on (unless filling) and
    // enables the buttons for the row; 0.
    ZEKRESULT OnListSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The skin the row shows; null for no such row.
    ConstRCPtr<LAppSkin> SkinOfRow(std::int32_t row) const;
    // That skin's index in the description's list; -1 when none.
    std::int32_t SkinIndexOfRow(std::int32_t row) const;
    // The description's skin at index; null when none.
    ConstRCPtr<LAppSkin> SkinOfIndex(std::int32_t index) const;
    // The name of an application window's top-level control that skin has
    // no control for (the first); empty when it has one for each.
    static WString MissingWindowControl(const LAppSkin& skin);
    // Edit and remove for a selected skin that is neither in use nor the
    // editor's own, load for any selected skin but the editor's own.
    void UpdateButtons();
    // Marks the row of the skin with index current as the alternate one.
    void MarkCurrentRow(std::int32_t current);
    void LoadSelectedSkin();
    void AskToRemoveSelectedSkin();
    // Runs the add-or-edit skin dialog: a copy of the selected skin under a
    // new name (add) or a new name for the selected skin (edit).
    void AddOrEditSkin(bool add);
    void RaiseValueChange(const ConstRCPtr<LRefCountedObject>& data);

    bool mFilling = false;
    RCPtr<LMultiColumnListBox> mList;
    RCPtr<LButton> mAddButton;
    RCPtr<LButton> mEditButton;
    RCPtr<LButton> mRemoveButton;
    RCPtr<LButton> mLoadButton;
    ConstRCPtr<LApplicationDescriptor> mDescriptor;
};

} // namespace ZEK
