// The modal dialog that asks for the three things that define a child
// control in a skin: its class (among the registered classes, or typed), its
// name (ASCII letters and digits, none of the caller's existing names in any
// letter case) and its skin (among the skins known for the class). Built from
// the editor skin's "dialogAddEditChildControl"; for an edit the caller sets
// the class and name and then the skin, in both modes the existing names,
// runs it and reads class, name and skin back. It changes no model object.
#pragma once

#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

class LComboBox;
class LListBox;
class LTextBox;

class LAddEditControlDlg : public LHandledControl<LAddEditControlDlg, LDialog> {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogAddEditChildControl";

    LAddEditControlDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAddEditControlDlg() override;

    // Finds "comboTextBoxControlClassName", "textBoxControlName" and
    // "listBoxSkinName", limits the name to letters and digits, lists every
    // registered class, binds the handlers, selects the first class (its
    // skins listed) and disables OK until a name is given. 0 (the dialog's
    // result when the handler cannot be made).
    ZEKRESULT Initialize() override;

    // Refills the skin list with the skins registered for className and
    // selects the first: the result of filling the list.
    virtual ZEKRESULT FillSkinList(const WString& className);
    // A copy of the names the control may not take. 0.
    ZEKRESULT SetExistingNames(const WStringArray& names);
    // Edit mode: the title from "LABEL_EDIT_CHILD_DIALOG"; E_FAIL when either
    // text is empty (after the title); else selects the class (added as a
    // row when it is not listed), sets the name and returns 0.
    ZEKRESULT SetClassAndName(const WString& className, const WString& controlName);
    // When the selected class is one of classes (an addition does not offer
    // its parent's own class first), selects the first listed class that is
    // none of them and lists its skins: 0, or 1 when no listed class is left.
    ZEKRESULT AvoidClasses(const WStringArray& classes);
    // 1 for an empty name (nothing selected); 0 when the skin row of that
    // name is selected; E_FAIL when none has it (the first row is selected).
    ZEKRESULT SelectSkin(const WString& skinName);
    // 0 with both texts; E_FAIL when either is empty or there is no class box
    // (outs unchanged).
    ZEKRESULT GetClassAndName(WString& className, WString& controlName) const;
    // The selected skin row's text, empty without one: 0, or 1 when empty.
    ZEKRESULT GetSelectedSkinName(WString& skinName) const;

    // "NID_DIALOG_CLOSING": OK without class, without name, or without a skin
    // while skins are offered, stays open. 1.
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the class box: the class's skins. 1.
    ZEKRESULT OnClassSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_TEXTBOX_TEXT_CHANGE" of the name box: OK enabled exactly for a
    // name that is not empty and none of the existing names (any case). 1.
    ZEKRESULT OnNameTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    void EnableOK(bool enabled);

    RCPtr<LComboBox> mClassBox;
    RCPtr<LTextBox> mNameBox;
    RCPtr<LListBox> mSkinList;
    WStringArray mExistingNames;
};

} // namespace ZEK
