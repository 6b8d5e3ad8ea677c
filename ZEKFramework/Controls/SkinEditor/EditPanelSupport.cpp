/*
 * Reads and writes control values as whole numbers, and carries a rename from a name box's context
 * menu through to the model. RenameMenu::Install puts the menu on the box with the panel as its
 * receiver, IsRenameItem recognises the notification the menu sends, and RenameItem runs the
 * dialog and then the rename function its caller passes in. RenameMenu::Release is the counterpart
 * of Install and gives back the reference the box holds to the panel.
 */
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <cmath>

namespace ZEK::EditPanel {

const WChar* const kRenameComponentId = u"NID_RENAME_COMPONENT";

std::int32_t GetInt(const LControl* control)
{
    // Rounding instead of truncating matters because the value is a floating-point number: 41.9999
    // reads as 42, not 41.
    return control ? static_cast<std::int32_t>(std::lround(control->GetValue())) : 0;
}

void SetInt(LControl* control, std::int32_t value)
{
    if (control) {
        // The conversion uses the range the control has at this moment, so a new range has to be
        // set before the value.
        control->SetNormalizedValue(control->ValueToNormalized(static_cast<double>(value)));
    }
}

void SetIntRange(LControl* control, std::int32_t minimum, std::int32_t maximum)
{
    if (control) {
        control->SetValueRange(static_cast<double>(minimum), static_cast<double>(maximum), 0);
    }
}

bool IsOn(const LControl* control)
{
    return control && control->GetNormalizedValue() >= 0.5;
}

void ShowSection(LControl* control, bool expand)
{
    if (!control) {
        return;
    }
    if (expand) {
        control->BeginExpand(1);
    } else {
        control->BeginCollapse(1);
    }
}

void InstallRenameMenu(LControl& box, const WString& label, const ConstRCPtr<LNotificationReceiver>& receiver)
{
    if (!LNotification::RegisterNotificationID(kRenameComponentId)) {
        ThrowFailedResult(
            ExceptionText("Failed Result", {FormatResultCode(E_FAIL)}, "ZEK::EditPanel::InstallRenameMenu"));
    }
    const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
    menu->InsertNewItem(0, label, WString(kRenameComponentId), true, false);
    box.SetContextMenu(menu);
    box.SetContextMenuReceiver(receiver);
}

void RenameMenu::Install(LControl& owner, LControl* box, const WString& label)
{
    if (!box) {
        return;
    }
    InstallRenameMenu(*box, label, ConstRCPtr<LNotificationReceiver>(&owner));
    // The box now holds a reference to its owner. Counting it as internal keeps it apart from
    // references held from outside, and Release has to take back exactly this one.
    owner.AdjustInternalReferences(1);
    mIsReceiver = true;
}

void RenameMenu::Release(LControl& owner, LControl* box)
{
    // The box may have been given another receiver since; then the reference counted by Install is
    // no longer the one it holds, and nothing is touched. The flag also makes a second call do
    // nothing.
    if (mIsReceiver && box && box->GetContextMenuReceiver().Get() == &owner) {
        mIsReceiver = false;
        owner.AdjustInternalReferences(-1);
        box->SetContextMenuReceiver(nullptr);
    }
}

// The index is set to -1 first and gets a real value only once the item is found, so on each early
// return the caller sees an empty id together with -1.
WString GetActivatedItemId(const ConstRCPtr<LNotification>& notificationRCPtr, std::int32_t* index)
{
    if (index) {
        *index = -1;
    }
    if (!notificationRCPtr) {
        return WString();
    }
    const ConstRCPtr<LMenuActivationParam> activation =
        ConstRCPtr<LMenuActivationParam>::DynamicCast(notificationRCPtr->GetData());
    const ConstRCPtr<LMenuDescriptor> menu = activation ? activation->GetMenu() : nullptr;
    if (!menu || activation->GetItemIndex() < 0) {
        return WString();
    }
    const RCPtr<LMenuItemDescriptor> item = menu->GetItem(static_cast<std::uint32_t>(activation->GetItemIndex()));
    if (!item) {
        return WString();
    }
    if (index) {
        *index = activation->GetItemIndex();
    }
    return item->GetNotificationId();
}

bool IsRenameItem(const ConstRCPtr<LNotification>& notificationRCPtr)
{
    return GetActivatedItemId(notificationRCPtr) == WString(kRenameComponentId);
}

bool AskNewName(const WString& kind, const WString& currentName, const WStringArray& takenNames, WString& newName)
{
    const RCPtr<LRenameSkinDlg> dialog = SkinEditor::CreateEditorDialog<LRenameSkinDlg>(u"dialogRenameSkin");
    bool confirmed = false;
    if (dialog) {
        dialog->SetupForRename(kind, currentName, takenNames);
        if (dialog->DoModal() == 1) {
            WString typed;
            // The dialog's answer alone is not enough: the typed name is validated again here, and
            // newName stays untouched unless all three conditions hold.
            confirmed = dialog->ValidateNewName(typed) == S_OK && !typed.IsEmpty() && !typed.StartsWith(WString(u"*"));
            if (confirmed) {
                newName = typed;
            }
        }
    }
    return confirmed;
}

// The result tells whether shownName was set, not whether the rename worked. Renaming "A" to "B"
// gives true and "B" on success, true and "A" when rename fails, and false with shownName
// unchanged on cancel.
bool RenameItem(const WString& kind, const WString& currentName, const WStringArray& takenNames,
                ZEKRESULT (*rename)(const WString&, const WString&), WString& shownName)
{
    WString newName;
    if (!AskNewName(kind, currentName, takenNames, newName)) {
        return false;
    }
    if (rename(currentName, newName) != S_OK) {
        shownName = currentName;
        return true;
    }
    shownName = newName;
    // Every look that uses the item is exported with the new name: the
    // application has an edit not yet exported.
    LAppEditDlg::MarkOpenEditorChanged();
    return true;
}

} // namespace ZEK::EditPanel
