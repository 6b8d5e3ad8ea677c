/*
 * Shows the top-level controls of an application skin as rows of class and name, and adds, edits
 * and removes them directly in that skin. SetAppSkin fills the list and has to come before any
 * change, since without a skin the commands do nothing. A button click leads to RemoveCurrent or
 * AddOrEdit, which ask the person, change the skin's control list, raise "NID_VALUE_CHANGE" and
 * call SetAppSkin again to rebuild the rows. A control is found again in the skin by the name in
 * its row, not by the row number. The context menu's goto commands are passed on to the root
 * control.
 */
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Controls/SkinEditor/StartRequirements.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <stdexcept>

namespace ZEK {

namespace {

// The name column identifies a row's control, so its number has to agree with the header texts and
// with the order in which SetAppSkin adds the cells.
constexpr std::int32_t kAppChildNameColumn = 1;

} // namespace

LAppChildrenPanel::LAppChildrenPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LAppChildrenPanel::~LAppChildrenPanel()
{
    mAppSkin = nullptr;
    mRemoveButton = nullptr;
    mEditButton = nullptr;
    mAddButton = nullptr;
    mList = nullptr;
}

ZEKRESULT LAppChildrenPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    Handler& handler = CreateNotificationHandler();
    // A std::runtime_error thrown while the children are looked up or the handlers are bound
    // becomes E_FAIL; members found before it stay set.
    try {
        mList = EditorPanels::FindChildAs<LMultiColumnListBox>(this, u"multiColumnListBox");
        if (mList) {
            mList->SetColumnHeaderText(0, WString(u"Control Class"));
            mList->SetColumnHeaderText(1, WString(u"Control Name"));
        }
        mAddButton = EditorPanels::FindChildAs<LButton>(this, u"buttonAddChild");
        mEditButton = EditorPanels::FindChildAs<LButton>(this, u"buttonEditChild");
        mRemoveButton = EditorPanels::FindChildAs<LButton>(this, u"buttonRemoveChild");
        // The three buttons share one handler, which tells them apart by the sender.
        for (const RCPtr<LButton>& button : {mAddButton, mEditButton, mRemoveButton}) {
            if (button) {
                handler.RegisterForNotification(&LAppChildrenPanel::OnButtonClick,
                                                ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
            }
        }
        if (mList) {
            const ConstRCPtr<LNotificationDistributor> list(mList.Get());
            handler.RegisterForNotification(&LAppChildrenPanel::OnListSelectionChange, list, u"NID_SELECTION_CHANGE");
            handler.RegisterForNotification(&LAppChildrenPanel::OnListItemRightClick, list, u"NID_ITEM_RIGHT_CLICK");
        }
        SkinEditor::InstallContextMenu(*this, handler, &LAppChildrenPanel::OnContextMenuItem,
                                       "ZEK::LAppChildrenPanel::Initialize");
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
    // Returns the base result, so a success code other than S_OK reaches the caller.
    return base;
}

ZEKRESULT LAppChildrenPanel::SetAppSkin(const ConstRCPtr<LAppSkin>& appSkin)
{
    // A null skin is refused before anything changes, so the panel keeps the skin and rows it had.
    if (!appSkin) {
        return E_INVALIDARG;
    }
    mAppSkin = appSkin;
    if (mList) {
        // The refill keeps the current row index where the list still has it.
        const std::int32_t current = mList->GetCurrentRow();
        mList->RemoveAllRows();
        const LAppSkin::ControlList& controls = appSkin->GetControls();
        // Each entry gets a row, a null one with empty texts, so that row numbers match positions
        // in the skin's list.
        for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
            const RCPtr<LControlDescriptor>& control = *controls.GetAt(i);
            Array<ConstRCPtr<LRefCountedObject>> cells;
            cells.Add(LStringableString::Create(control ? control->GetClassName() : WString()));
            cells.Add(LStringableString::Create(control ? control->GetName() : WString()));
            mList->InsertRow(mList->GetRowCount(), cells);
        }
        // After a removal this selects the control that moved up: of rows 0 to 2 with row 1
        // removed, row 1 is now the former row 2. If row 2 was removed, index 2 no longer exists,
        // and row 0 is selected when the list has no current row.
        if (current >= 0 && current < mList->GetRowCount()) {
            mList->SelectRows(current, -1, true);
        } else if (mList->GetRowCount() > 0 && mList->GetCurrentRow() < 0) {
            mList->SelectRows(0, -1, true);
        }
    }
    // Comes after the refill, because the new rows decide whether there is a current one.
    UpdateButtons();
    return S_OK;
}

void LAppChildrenPanel::UpdateButtons()
{
    // Editing and removing need a current row; adding does not, so its button is left alone.
    const bool haveRow = mList && mList->GetCurrentRow() >= 0;
    EditorPanels::Enable(mEditButton.Get(), haveRow);
    EditorPanels::Enable(mRemoveButton.Get(), haveRow);
}

void LAppChildrenPanel::RaiseValueChange()
{
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE", nullptr));
}

ZEKRESULT LAppChildrenPanel::OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>&)
{
    // The click can open dialogs and notify others, which may release the panel. This reference
    // keeps it alive until the handler returns.
    const RCPtr<LAppChildrenPanel> self(this);
    if (EditorPanels::IsFrom(distributorRCPtr, mRemoveButton.Get())) {
        RemoveCurrent();
    } else {
        // A sender that is neither the remove nor the edit button counts as the add button.
        AddOrEdit(EditorPanels::IsFrom(distributorRCPtr, mEditButton.Get()));
    }
    return 1;
}

void LAppChildrenPanel::RemoveCurrent()
{
    const std::int32_t row = mList ? mList->GetCurrentRow() : -1;
    if (row < 0 || !mAppSkin) {
        return;
    }
    const WString name = mList->GetCellText(kAppChildNameColumn, row);
    // The local reference keeps the same skin in use through question, removal and refill,
    // whatever mAppSkin holds in the meantime.
    const ConstRCPtr<LAppSkin> skin(mAppSkin);
    if (!SkinEditor::ConfirmRemoval(u"Remove Control", u"Are you sure you want to remove Control: %s", name,
                                    SkinEditor::DescribeNeedOfTopLevelControl(*skin, name))) {
        return;
    }
    // Looked up by name after the question, since the list may have changed while it was open. If
    // the control is gone, nothing is changed or announced.
    const std::int32_t index = skin->IndexOfControl(name);
    if (index < 0) {
        return;
    }
    // Receives the descriptor taken from the list and holds it until the method ends, after the
    // listeners have been told and the editors closed.
    ConstRCPtr<LControlDescriptor> removed;
    ConstCastRawPointer(skin)->GetControls().RemoveItem(static_cast<std::uint32_t>(index), removed);
    RaiseValueChange();
    SetAppSkin(skin);
    // The editors of the control and of its children edit nothing the
    // application keeps now.
    LControlEditDlg::CloseEditorsOfRemovedControls();
}

void LAppChildrenPanel::AddOrEdit(bool edit)
{
    if (!mAppSkin) {
        return;
    }
    const ConstRCPtr<LAppSkin> skin(mAppSkin);
    LAppSkin::ControlList& controls = ConstCastRawPointer(skin)->GetControls();
    // Stays -1 for an addition and also for an edit without a current row, which then runs as an
    // addition with empty class and name.
    const std::int32_t row = edit && mList ? mList->GetCurrentRow() : -1;
    WString editedClass;
    WString editedName;
    if (row >= 0) {
        editedClass = mList->GetCellText(0, row);
        editedName = mList->GetCellText(kAppChildNameColumn, row);
    }
    WStringArray names;
    WString editedSkin;
    SkinEditor::CollectChildNames(controls, editedClass, editedName, names, editedSkin);
    SkinEditor::ChildControlAnswer answer;
    const bool editorSide = skin->IsFrameworkSkinning();
    if (!SkinEditor::AskChildControl(row >= 0, editedClass, editedName, editedSkin, names, WString(), editorSide,
                                     answer)) {
        return;
    }
    // The skin is made before the list is touched. The refusal and the rename question below can
    // both still return, and then the application's controls are unchanged.
    const ConstRCPtr<LSkinDescriptor> childSkin =
        SkinEditor::MakeChildSkin(answer.className, answer.name, answer.skinName, editorSide);
    if (SkinEditor::RefuseSelfContainingChild(answer, childSkin, nullptr,
                                              editedName.IsEmpty() ? u"Add Control" : u"Edit Control", *this)) {
        return;
    }
    // A rename takes the old name away as a removal would: a control the
    // application's window needs by that name is asked about first.
    if (!editedName.IsEmpty() && answer.name != editedName &&
        !SkinEditor::ConfirmRemoval(u"Edit Control", u"Are you sure you want to rename Control: %s", editedName,
                                    SkinEditor::DescribeNeedOfTopLevelControl(*skin, editedName), true)) {
        return;
    }

    if (editedName.IsEmpty()) {
        // A new top-level control at the end of the skin's list.
        const RCPtr<LControlDescriptor> control(
            ConstCastRCPtr(LControlDescriptor::Create(answer.className, answer.name, skin)));
        // Layout and skin are set before the control is added, so the list does not hold a
        // half-made one.
        control->SetLayoutDescriptor(LLayoutDescriptor::Create());
        control->SetSkin(childSkin);
        controls.Add(control);
    } else if (const std::int32_t index = skin->IndexOfControl(editedName); index >= 0) {
        // The edited control goes to the end of the list.
        ConstRCPtr<LControlDescriptor> taken;
        // Taking the control out and adding it again moves it: editing A in A, B, C leaves B, C,
        // A. The taken reference keeps the descriptor alive while it is in no list.
        controls.RemoveItem(static_cast<std::uint32_t>(index), taken);
        // Listeners hear of an edit twice, here with the control absent and below with it back
        // under its new values.
        RaiseValueChange();
        LControlDescriptor* control = ConstCastRawPointer(taken);
        // The same descriptor is changed rather than a new one made, so whatever it holds besides
        // class, name and skin is kept.
        control->SetClassName(answer.className);
        control->SetName(answer.name);
        control->SetSkin(childSkin);
        controls.Add(RCPtr<LControlDescriptor>(control));
    }
    // Also reached when the edited control was no longer found; the refill then brings the rows
    // back in line with the skin.
    RaiseValueChange();
    SetAppSkin(skin);
    if (!editedName.IsEmpty()) {
        // The editors of a renamed control edit it under its new name.
        LControlEditDlg::CloseEditorsOfRemovedControls();
    }
}

ZEKRESULT LAppChildrenPanel::OnListSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                                   const ConstRCPtr<LNotification>&)
{
    UpdateButtons();
    return 0;
}

ZEKRESULT LAppChildrenPanel::OnListItemRightClick(const ConstRCPtr<LNotificationDistributor>&,
                                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    SkinEditor::SelectRowAndOpenMenu(*this, mList.Get(), notificationRCPtr);
    return 1;
}

ZEKRESULT LAppChildrenPanel::OnContextMenuItem(const ConstRCPtr<LNotificationDistributor>&,
                                               const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Each step falls back to null, -1 or an empty item when the one before it gave nothing, so a
    // notification without usable menu data ends with an empty id and is ignored.
    const auto activation =
        ConstRCPtr<LMenuActivationParam>::DynamicCast(notificationRCPtr ? notificationRCPtr->GetData() : nullptr);
    const ConstRCPtr<LMenuDescriptor> menu = activation ? activation->GetMenu() : nullptr;
    const std::int32_t index = activation ? activation->GetItemIndex() : -1;
    const RCPtr<LMenuItemDescriptor> item =
        menu && index >= 0 ? menu->GetItem(static_cast<std::uint32_t>(index)) : RCPtr<LMenuItemDescriptor>();
    const WString id = item ? item->GetNotificationId() : WString();
    const bool gotoChild = id == WString(u"NID_MENU_GOTO_CHILD");
    const bool gotoControl = id == WString(u"NID_MENU_GOTO_CONTROL");
    if (!gotoChild && !gotoControl) {
        return 1;
    }
    const RCPtr<LAppChildrenPanel> self(this);
    // The command acts on the list's current row, not on anything carried by the menu, so the
    // right-clicked row has to be selected before the menu opens.
    const std::int32_t row = mList ? mList->GetCurrentRow() : -1;
    const WString name = row >= 0 ? mList->GetCellText(kAppChildNameColumn, row) : WString();
    const ConstRCPtr<LControl> root = GetRootControl();
    // The root control opens the editor only if it implements the opener interface; otherwise the
    // command does nothing. The flag is true for the goto-control command and false for
    // goto-child.
    if (auto* opener = dynamic_cast<IAppChildEditorOpener*>(ConstCastRawPointer(root))) {
        opener->OpenChildEditorFor(name, gotoControl);
    }
    return 1;
}

} // namespace ZEK
