/*
 * Shows the skins of an application description as rows of a list and lets a person add, rename,
 * remove or load one. SetApplicationDescriptor fills the list and puts the skin object itself in
 * the first cell, so later steps find a skin by object identity and not by row number. Clicks
 * reach one handler, which starts the action; an action changes the shared description in place,
 * brings list, buttons and running application in line, and then raises "NID_VALUE_CHANGE" for
 * listeners. While mFilling is set, selection changes of the list are not passed on.
 */
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <stdexcept>

namespace ZEK {

namespace {

// The suffixes as the list shows them: "." before each one.
WString SkinSuffixColumnText(const AppSkinName& name)
{
    // Suffixes "Blue" and "Large" give ".Blue.Large"; a name without suffixes gives an empty text.
    WString text;
    for (std::uint32_t i = 0; i < name.suffixes.GetCount(); ++i) {
        text += WString(u".");
        text += *name.suffixes.GetAt(i);
    }
    return text;
}

// The skin index the application runs with; -1 without an application.
std::int32_t RunningSkinIndex()
{
    // Callers test for -1 before using the value as a row, and SkinOfIndex turns it into null.
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    return app ? app->GetCurrentSkinIndex() : -1;
}

} // namespace

LAppSkinsPanel::LAppSkinsPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl<LAppSkinsPanel, LPanel>(parent, name)
{
}

LAppSkinsPanel::~LAppSkinsPanel() = default;

// The base is initialised first, then the children are looked up by name. A child may be absent:
// the list and each button are tested before use, here and in the later methods.
ZEKRESULT LAppSkinsPanel::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // A std::runtime_error from creating the handler, finding a child or registering ends as
    // E_FAIL, so callers see a result code; exceptions of other types pass through.
    try {
        Handler& handler = CreateNotificationHandler();
        SkinEditor::ScopedFlag filling(mFilling);
        mList = SkinEditor::ChildAs<LMultiColumnListBox>(this, u"multiColumnListBox");
        mAddButton = SkinEditor::ChildAs<LButton>(this, u"buttonAddSkin");
        mEditButton = SkinEditor::ChildAs<LButton>(this, u"buttonEditSkin");
        mRemoveButton = SkinEditor::ChildAs<LButton>(this, u"buttonRemoveSkin");
        mLoadButton = SkinEditor::ChildAs<LButton>(this, u"buttonLoadSelectedSkin");
        if (mList) {
            mList->SetColumnHeaderText(0, WString(u"Skin Name"));
            mList->SetColumnHeaderText(1, WString(u"Skin Suffixes"));
        }
        // All four buttons share OnButtonClick, which tells them apart by the distributor that
        // sent the click. A new button needs an entry here and a branch there.
        for (const RCPtr<LButton>& button : {mAddButton, mEditButton, mRemoveButton, mLoadButton}) {
            if (button) {
                handler.RegisterForNotification(&LAppSkinsPanel::OnButtonClick,
                                                ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
            }
        }
        if (mList) {
            handler.RegisterForNotification(&LAppSkinsPanel::OnListSelectionChange,
                                            ConstRCPtr<LNotificationDistributor>(mList.Get()), u"NID_SELECTION_CHANGE");
        }
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
    return S_OK;
}

// Rebuilds the list from nothing. A null description leaves it empty with the row-dependent
// buttons disabled. AddOrEditSkin calls this with mDescriptor itself to show a changed description
// again.
ZEKRESULT LAppSkinsPanel::SetApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& descriptor)
{
    // Holds the panel until the method returns, even if a handler that runs meanwhile drops the
    // last other reference. The other methods that raise notifications do the same.
    const RCPtr<LAppSkinsPanel> self(this);
    SkinEditor::ScopedFlag filling(mFilling);
    mDescriptor = descriptor;
    if (!mList) {
        return S_OK;
    }
    mList->RemoveAllRows();
    const std::int32_t current = RunningSkinIndex();
    const std::uint32_t count = mDescriptor ? mDescriptor->GetAppSkins().GetCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ConstRCPtr<LAppSkin> skin(*mDescriptor->GetAppSkins().GetAt(i));
        Array<ConstRCPtr<LRefCountedObject>> cells;
        // This cell is what SkinOfRow reads back, so it has to be the skin object and not its name
        // as text.
        cells.Add(ConstRCPtr<LRefCountedObject>(skin));
        cells.Add(LStringableString::Create(skin ? SkinSuffixColumnText(skin->GetName()) : WString()));
        const std::int32_t row = mList->InsertRow(mList->GetRowCount(), cells);
        // A negative row means nothing was inserted, so there is no row to mark. The alternate
        // look marks the skin the application runs.
        if (row >= 0) {
            mList->SetRowAlternate(row, static_cast<std::int32_t>(i) == current);
        }
    }
    // Rows were appended in the description's order, so the running skin's index is used as its
    // row. Without an application nothing is highlighted.
    if (count > 0 && current >= 0) {
        mList->SelectRows(current, -1, true);
    }
    UpdateButtons();
    return S_OK;
}

// With no row selected, out becomes null and the result is E_FAIL.
ZEKRESULT LAppSkinsPanel::GetSelectedAppSkin(ConstRCPtr<LAppSkin>& out) const
{
    out = SkinOfRow(mList ? mList->GetCurrentRow() : -1);
    return out ? S_OK : E_FAIL;
}

// The place in the description, which is what SetSkin and the description's list take, and not the
// list row; -1 when nothing is selected.
std::int32_t LAppSkinsPanel::GetSelectedIndex() const
{
    return SkinIndexOfRow(mList ? mList->GetCurrentRow() : -1);
}

const AppSkinName& LAppSkinsPanel::GetSelectedAppSkinName() const
{
    // Static, so that the returned reference still refers to a living object when no skin is
    // selected.
    static const AppSkinName kNoSkinName;
    const ConstRCPtr<LAppSkin> skin = SkinOfRow(mList ? mList->GetCurrentRow() : -1);
    // The list's cell keeps the skin alive while its row stays.
    return skin ? skin->GetName() : kNoSkinName;
}

// Takes a list row, not a skin index. Fails with nothing changed when the row has no skin of the
// description or when only one skin is left. The method does not test for the running skin;
// UpdateButtons keeps the Remove button disabled for it.
ZEKRESULT LAppSkinsPanel::RemoveSkin(std::int32_t row)
{
    const RCPtr<LAppSkinsPanel> self(this);
    // Both indices are read before the removal: afterwards the skin is no longer in the
    // description and the search would give -1.
    const std::int32_t index = SkinIndexOfRow(row);
    if (index < 0 || mDescriptor->GetAppSkins().GetCount() <= 1) {
        return E_FAIL;
    }
    const std::int32_t current = RunningSkinIndex();
    ConstCastRawPointer(mDescriptor)->RemoveAppSkinAt(static_cast<std::uint32_t>(index));
    mList->RemoveRow(row);
    // Highlights the row above, or the new first row when the first was removed: removing row 3
    // selects row 2. mFilling is not set here, so a selection change raised by the list is passed
    // on to listeners.
    mList->SelectRows(row == 0 ? 0 : row - 1, -1, true);
    // With skin 2 running, removing skin 0 makes the running index 1. Removing a skin behind the
    // running one changes no index that matters here.
    if (index < current) {
        // The skin in use moved down one place: the factory and the stored
        // selection follow it.
        LFrameworkApp* app = LFrameworkApp::GetApplication();
        if (app && app->GetControlFactory()) {
            ConstCastRawPointer(app->GetControlFactory())->SetCurrentAppSkin(current - 1);
        }
        if (app) {
            app->StoreSkinChoice(*mDescriptor, current - 1);
        }
    }
    RaiseValueChange(nullptr);
    // The editors of its controls edit nothing the application keeps now
    // (the editor publishes the description on the change above).
    LControlEditDlg::CloseEditorsOfRemovedControls();
    return S_OK;
}

ZEKRESULT LAppSkinsPanel::OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>&)
{
    // The actions can show dialogs and raise notifications, so the panel holds itself until they
    // are done.
    const RCPtr<LAppSkinsPanel> self(this);
    const auto isFrom = [&](const RCPtr<LButton>& button) {
        return EditorPanels::IsFrom(distributorRCPtr, button.Get());
    };
    if (isFrom(mLoadButton)) {
        LoadSelectedSkin();
    } else if (isFrom(mRemoveButton)) {
        AskToRemoveSelectedSkin();
    } else if (isFrom(mAddButton)) {
        AddOrEditSkin(true);
    } else if (isFrom(mEditButton)) {
        AddOrEditSkin(false);
    }
    return 1;
}

ZEKRESULT LAppSkinsPanel::OnListSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                                const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LAppSkinsPanel> self(this);
    // Raised again from the panel with the list's data, so listeners bind to the panel and need
    // not know the list. Nothing is passed on while code fills the list or when no row is current;
    // the buttons are updated in either case.
    if (!mFilling && mList && mList->GetCurrentRow() >= 0) {
        Distribute(
            LNotification::Create(u"NID_SELECTION_CHANGE", notificationRCPtr ? notificationRCPtr->GetData() : nullptr));
    }
    UpdateButtons();
    return 0;
}

ConstRCPtr<LAppSkin> LAppSkinsPanel::SkinOfRow(std::int32_t row) const
{
    if (!mList || row < 0) {
        return nullptr;
    }
    // GetCellData takes the column first, then the row.
    return ConstRCPtr<LAppSkin>::DynamicCast(mList->GetCellData(0, row));
}

// Null for an index outside the description, so LoadSelectedSkin can hand over RunningSkinIndex's
// -1 unchecked.
ConstRCPtr<LAppSkin> LAppSkinsPanel::SkinOfIndex(std::int32_t index) const
{
    const LApplicationDescriptor::AppSkinList* skins = mDescriptor ? &mDescriptor->GetAppSkins() : nullptr;
    return skins && index >= 0 && static_cast<std::uint32_t>(index) < skins->GetCount()
               ? ConstRCPtr<LAppSkin>(*skins->GetAt(static_cast<std::uint32_t>(index)))
               : nullptr;
}

// Compares objects, not names, so a renamed skin is still found. Gives -1 for a row without a skin
// and for a skin the description no longer holds.
std::int32_t LAppSkinsPanel::SkinIndexOfRow(std::int32_t row) const
{
    const ConstRCPtr<LAppSkin> skin = SkinOfRow(row);
    if (!skin || !mDescriptor) {
        return -1;
    }
    const LApplicationDescriptor::AppSkinList& skins = mDescriptor->GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        if (skins.GetAt(i)->Get() == skin.Get()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The running skin can only be loaded again, the editor's own skin allows none of the three
// actions, and other skins allow all of them. The Add button is not touched. Call this after each
// change of the highlight, the running skin or the description, since all three decide the result.
void LAppSkinsPanel::UpdateButtons()
{
    const std::int32_t row = mList ? mList->GetCurrentRow() : -1;
    if (row < 0) {
        EditorPanels::Enable(mEditButton.Get(), false);
        EditorPanels::Enable(mRemoveButton.Get(), false);
        EditorPanels::Enable(mLoadButton.Get(), false);
        return;
    }
    const ConstRCPtr<LAppSkin> skin = SkinOfRow(row);
    const bool editorSkin = skin && skin->IsFrameworkSkinning();
    const bool inUse = SkinIndexOfRow(row) == RunningSkinIndex();
    EditorPanels::Enable(mEditButton.Get(), !inUse && !editorSkin);
    EditorPanels::Enable(mRemoveButton.Get(), !inUse && !editorSkin);
    EditorPanels::Enable(mLoadButton.Get(), !editorSkin);
}

// Needs mList: LoadSelectedSkin gets here only with a selected skin, which it can have only
// through the list.
void LAppSkinsPanel::MarkCurrentRow(std::int32_t current)
{
    for (std::int32_t row = 0; row < mList->GetRowCount(); ++row) {
        mList->SetRowAlternate(row, SkinIndexOfRow(row) == current);
    }
}

// Gives the name of the first window's root control that skin has no top-level control for,
// compared by name; empty when every window that counts is covered or there is no application.
WString LAppSkinsPanel::MissingWindowControl(const LAppSkin& skin)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    for (std::uint32_t i = 0; app && i < app->GetRootWindowCount(); ++i) {
        const ConstRCPtr<LRootWindow> window = app->GetRootWindowAt(i);
        const ConstRCPtr<LControl> root = window ? window->GetRootControl() : nullptr;
        const ConstRCPtr<LControlDescriptor> descriptor = root ? root->GetDescriptor() : nullptr;
        // The editor's own windows keep the editor's skin; a popup is no
        // top-level control of a skin.
        if (!descriptor || !descriptor->GetOwnerClassName().IsEmpty() ||
            descriptor->GetOwnerSkinName() == WString(LAppSkin::kFrameworkSkinningName)) {
            continue;
        }
        if (skin.IndexOfControl(root->GetName()) < 0) {
            return root->GetName();
        }
    }
    return WString();
}

// Checks first and changes afterwards: the row marks, the editors and the buttons follow only once
// SetSkin has succeeded, and listeners hear of it last, when everything agrees on the new skin.
void LAppSkinsPanel::LoadSelectedSkin()
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const std::int32_t index = GetSelectedIndex();
    const ConstRCPtr<LAppSkin> skin = SkinOfRow(mList ? mList->GetCurrentRow() : -1);
    if (!app || index < 0 || !skin) {
        return;
    }
    // A skin without a control for one of the application's windows would
    // leave that window without a description: it is not loaded, and the
    // running skin and the stored index stay.
    if (const WString missing = MissingWindowControl(*skin); !missing.IsEmpty()) {
        const ConstRCPtr<LAppSkin> running = SkinOfIndex(RunningSkinIndex());
        app->MessageBox(FormatEditorText(
                            WString(u"The skin %s cannot be loaded: it has no top-level control %s, which "
                                    u"the application's window shows. The application keeps the skin %s."),
                            {skin->GetName().ToString(), missing, running ? running->GetName().ToString() : WString()}),
                        WString(u"Load Skin"), 0);
        return;
    }
    if (FAILED(app->SetSkin(index))) {
        return;
    }
    MarkCurrentRow(index);
    // Editors of the controls the windows ran before edit their description
    // on: they say that no window runs it now.
    LControlEditDlg::ForgetControlsOfOtherSkins();
    // The loaded skin is now the one in use: it can no longer be renamed or
    // removed here.
    UpdateButtons();
    RaiseValueChange(nullptr);
}

void LAppSkinsPanel::AskToRemoveSelectedSkin()
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const std::int32_t row = mList ? mList->GetCurrentRow() : -1;
    const ConstRCPtr<LAppSkin> skin = SkinOfRow(row);
    if (!app || !skin) {
        return;
    }
    // The person's Yes does not override RemoveSkin's own checks, which still refuse the last
    // skin.
    if (SkinEditor::ConfirmRemoval(u"Remove Skin", u"Are you sure you want to remove Skin: %s",
                                   skin->GetName().ToString())) {
        RemoveSkin(row);
    }
}

// Adding appends a renamed duplicate of the selected skin; editing renames the selected object
// itself. A cancelled dialog or a failed step returns before the description is touched.
void LAppSkinsPanel::AddOrEditSkin(bool add)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    // A new skin starts as a copy of the selected one, so both need a row.
    const std::int32_t index = GetSelectedIndex();
    if (!app || index < 0) {
        return;
    }
    const ConstRCPtr<LAppSkin> selected(*mDescriptor->GetAppSkins().GetAt(static_cast<std::uint32_t>(index)));
    const RCPtr<LAddEditAppSkinDlg> dialog = SkinEditor::CreateEditorDialog<LAddEditAppSkinDlg>(u"dialogAddEditSkin");
    if (!dialog) {
        return;
    }
    // A null skin gets an empty name instead of being skipped, so that positions in names match
    // skin indices and index points at the skin being renamed; -1 stands for a new one.
    Array<AppSkinName> names;
    const LApplicationDescriptor::AppSkinList& skins = mDescriptor->GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        names.Add(skin ? skin->GetName() : AppSkinName());
    }
    dialog->SetSkinNames(names, add ? -1 : index);
    if (dialog->DoModal() != LDialog::kResultOK) {
        return;
    }
    AppSkinName name;
    if (FAILED(dialog->GetAppSkinName(name))) {
        return;
    }
    ConstRCPtr<LAppSkin> changed = selected;
    if (add) {
        if (FAILED(LAppSkin::Duplicate(selected, changed))) {
            return;
        }
        // Texts of its own: an edit of one skin's texts is not the other's.
        if (const ConstRCPtr<LStringTable>& texts = selected->GetStringTable()) {
            // The new table takes the entries and current locale of the selected skin's table,
            // while the secondary locale is set to English whatever the source has.
            const ConstRCPtr<LStringTable> copy = LStringTable::Create(texts->GetEntries());
            ConstCastRawPointer(copy)->SetCurrentLocale(texts->GetCurrentLocale());
            ConstCastRawPointer(copy)->SetSecondaryLocale(LStringTable::kEnglish);
            ConstCastRawPointer(changed)->SetStringTable(copy);
        }
        // Named before the list is refilled, because the rows are built from the skins' names.
        ConstCastRawPointer(changed)->SetName(name);
        ConstCastRawPointer(mDescriptor)->AddAppSkin(changed);
    } else {
        ConstCastRawPointer(changed)->SetName(name);
    }
    SetApplicationDescriptor(mDescriptor);
    // The refilled list highlights the running skin: the highlight goes back
    // to the skin just added or renamed, so that the pages, which follow it
    // on the change below, show that skin and the next edit lands in it.
    for (std::int32_t row = 0; mList && row < mList->GetRowCount(); ++row) {
        // When renaming, changed is still the selected object, so the same comparison finds the
        // row in both cases.
        if (SkinOfRow(row).Get() == changed.Get()) {
            // Keeps this highlight from being passed on as a selection change; listeners get the
            // one value change below.
            const SkinEditor::ScopedFlag filling(mFilling);
            mList->SelectRows(row, -1, true);
            break;
        }
    }
    // The refill set the buttons for the running skin's row; they now have to fit the row
    // highlighted here.
    UpdateButtons();
    RaiseValueChange(ConstRCPtr<LRefCountedObject>(changed));
    // The editors of a renamed skin's controls edit them under the new name.
    LControlEditDlg::CloseEditorsOfRemovedControls();
}

// data is the skin that was added or renamed, and null after a removal or a load.
void LAppSkinsPanel::RaiseValueChange(const ConstRCPtr<LRefCountedObject>& data)
{
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE", data));
}

} // namespace ZEK
