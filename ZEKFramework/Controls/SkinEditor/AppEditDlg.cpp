/*
 * Lets a person edit the application description that the control factory holds, and export the
 * result as skin files. OpenAppEditor creates the one editor, keeps it in a static slot and calls
 * Load, which makes a working copy sharing the original's skin objects. The pages and the main
 * menu report through notifications; a page's change marks the editor changed, and Publish gives
 * the working copy to the factory and may apply the running skin again. mUpdating is set while the
 * code itself fills pages, so that this does not count as an edit. MarkSaved takes the snapshot
 * that later changes are measured against, after loading and after a successful export.
 */
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"

#include "Platform/File.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/WaitCursor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LocalisationSpreadsheet.h"
#include "ZEKFramework/Controls/SkinEditor/SkeletonSources.h"
#include "ZEKFramework/Controls/SkinEditor/TypedText.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/FileDialog.h"

#include <exception>
#include <string>

namespace ZEK {

namespace {

// The open application editor; its reference counts as the editor's internal
// one while it is set.
RCPtr<LAppEditDlg>& OpenAppEditorSlot()
{
    // Empty until OpenAppEditor fills it. It is returned by reference, so ForgetOpenEditor can
    // clear the same object that OpenAppEditor set.
    static RCPtr<LAppEditDlg> editor;
    return editor;
}

constexpr const WChar* kExportCommand = u"NID_MENU_FILE_EXPORT";
constexpr const WChar* kExportSheetCommand = u"NID_MENU_GOTO_STRING_TABLE_EDITOR";
constexpr const WChar* kImportSheetCommand = u"NID_MENU_IMPORT_STRING_TABLES";
// One id serves all items that SelectAppSkin puts in the goto submenu; OnGotoChildMenu tells them
// apart by the item's index.
constexpr const WChar* kGotoChildCommand = u"NID_MENU_GOTO_CHILD";
constexpr const WChar* kEditsExported = u"NID_APP_EDITS_EXPORTED";
constexpr const WChar* kControlEdited = u"NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED";

constexpr const WChar* kEditorCaption = u"Edit Application";
constexpr const WChar* kExportCaption = u"Export Skin Files";
constexpr const WChar* kSpreadsheetCaption = u"Localization Spreadsheet";

// Shows the window of root normally and raises it.
void ShowAndRaise(const ConstRCPtr<LRootWindow>& root)
{
    if (!root) {
        return;
    }
    if (IWindowOSServices* services = ConstCastRawPointer(root->GetWindowServices())) {
        services->ShowWindow(OSWindow::kShowNormal);
        services->BringToTop();
    }
}

LControlFactory* CurrentFactory()
{
    // Null while there is no application or the application has no factory, so a caller that
    // dereferences the result has to test it first, as Publish does.
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    return app && app->GetControlFactory() ? ConstCastRawPointer(app->GetControlFactory()) : nullptr;
}

// Whether the two descriptions have the same name, locales and skin objects:
// what an edit inside a skin leaves alone.
bool SameSkinList(const ConstRCPtr<LApplicationDescriptor>& left, const ConstRCPtr<LApplicationDescriptor>& right)
{
    // With one side missing, the two are the same only if both are. An editor that found nothing
    // to load has neither a snapshot nor a working copy and therefore counts as unchanged.
    if (!left || !right) {
        return left.Get() == right.Get();
    }
    // The locale counts are compared before the loop because the loop runs to the left count and
    // reads the right list at the same index.
    if (!(left->GetName() == right->GetName()) || left->GetLocales().GetCount() != right->GetLocales().GetCount()) {
        return false;
    }
    for (std::uint32_t i = 0; i < left->GetLocales().GetCount(); ++i) {
        if (*left->GetLocales().GetAt(i) != *right->GetLocales().GetAt(i)) {
            return false;
        }
    }
    const LApplicationDescriptor::AppSkinList& leftSkins = left->GetAppSkins();
    const LApplicationDescriptor::AppSkinList& rightSkins = right->GetAppSkins();
    if (leftSkins.GetCount() != rightSkins.GetCount()) {
        return false;
    }
    for (std::uint32_t i = 0; i < leftSkins.GetCount(); ++i) {
        // Skins are compared by object, not by content. The snapshot shares its skins with the
        // working copy, so a new font in a skin goes unseen here, while a list grown from two
        // skins to three, or a replaced skin, is found. Changes inside a skin have to be recorded
        // in mChanged.
        if (leftSkins.GetAt(i)->Get() != rightSkins.GetAt(i)->Get()) {
            return false;
        }
    }
    return true;
}

// A new description named name with source's skin objects, locales and
// default font (published and exported, the copy stands for the whole
// description).
ConstRCPtr<LApplicationDescriptor> CopyApplicationDescriptorNamed(const LApplicationDescriptor& source,
                                                                  const WString& name)
{
    const ConstRCPtr<LApplicationDescriptor> copy = LApplicationDescriptor::Create(name, source.GetAppSkins());
    LApplicationDescriptor* writable = ConstCastRawPointer(copy);
    writable->SetLocales(source.GetLocales());
    // The shared tables keep the locales the factory gave them at loading.
    writable->SetLocale(source.GetCurrentLocale(), LStringTable::kEnglish);
    writable->SetDefaultFont(source.GetDefaultFont());
    return copy;
}

} // namespace

ConstRCPtr<LApplicationDescriptor> CopyApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& source)
{
    // Null gives null, so Load can pass on a missing factory description and test the result once.
    return source ? CopyApplicationDescriptorNamed(*source, source->GetName()) : nullptr;
}

LAppEditDlg::LAppEditDlg(const ConstRCPtr<LControl>& parent, const WString& name) : LHandledControl(parent, name) {}

LAppEditDlg::~LAppEditDlg() = default;

// Runs the dialog's own set-up, then finds the pages by name and connects their notifications. The
// value returned is the dialog's result; a page that is not found does not alter it.
ZEKRESULT LAppEditDlg::Initialize()
{
    const ZEKRESULT result = LDialog::Initialize();
    Handler& handler = CreateNotificationHandler();
    using SkinEditor::ChildAs;
    mMainMenu = ChildAs<LMainMenu>(this, u"mainMenu");
    if (mMainMenu) {
        mMainMenu->SetMenuItemUpdater(CreateMenuItemUpdater());
    }
    // The containers come before what they hold: the font and skins pages are looked up inside
    // this panel, and the name box inside panelAppName, so moving those lookups earlier would
    // search in a null parent.
    mSkinAndFontPanel = ChildAs<LControl>(this, u"panelSkinAndFont");
    mFontPanel = ChildAs<LFontSelectionPanel>(mSkinAndFontPanel.Get(), u"panelFont");
    mStringTablePanel = ChildAs<LControlEditStringPropertyPanel>(this, u"panelStringTable");
    mSkinsPanel = ChildAs<LAppSkinsPanel>(mSkinAndFontPanel.Get(), u"panelSkins");
    mChildrenPanel = ChildAs<LAppChildrenPanel>(this, u"panelAppChildren");
    mAppNamePanel = ChildAs<LPanel>(this, u"panelAppName");
    mNameBox = ChildAs<LTextBox>(mAppNamePanel.Get(), u"textBox");

    // A child that is missing fails its registration; the others still work.
    const auto bind = [&handler](auto member, const LNotificationDistributor* child, const WChar* id) {
        if (child) {
            handler.RegisterForNotification(member, ConstRCPtr<LNotificationDistributor>(child), id);
        }
    };
    bind(&LAppEditDlg::OnNameValidating, mNameBox.Get(), u"NID_TEXTBOX_VALIDATING");
    // Three pages share OnValueChange, which compares the sender with the skins page to decide
    // whether the other pages must be filled again.
    bind(&LAppEditDlg::OnValueChange, mSkinsPanel.Get(), u"NID_VALUE_CHANGE");
    bind(&LAppEditDlg::OnSkinSelectionChange, mSkinsPanel.Get(), u"NID_SELECTION_CHANGE");
    bind(&LAppEditDlg::OnFontChange, mFontPanel.Get(), u"NID_VALUE_CHANGE");
    bind(&LAppEditDlg::OnValueChange, mChildrenPanel.Get(), u"NID_VALUE_CHANGE");
    bind(&LAppEditDlg::OnValueChange, mStringTablePanel.Get(), u"NID_VALUE_CHANGE");
    bind(&LAppEditDlg::OnDialogClosing, this, u"NID_DIALOG_CLOSING");
    // Edits made in control editors are edits of this description too.
    bind(&LAppEditDlg::OnControlEdited, LNotificationCenterManager::GetDefaultNotificationCenter().Get(),
         kControlEdited);
    return result;
}

// Menu commands are bound on the root window and not on the menu, so this waits until the dialog
// has one. It needs the handler that Initialize creates; without it nothing is bound, and the base
// call still runs.
ZEKRESULT LAppEditDlg::ProcessRootWindowAquired()
{
    if (const RCPtr<Handler>& handler = GetNotificationHandler()) {
        if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
            const ConstRCPtr<LNotificationDistributor> distributor(root.Get());
            handler->RegisterForNotification(&LAppEditDlg::ExportStringTables, distributor, kExportSheetCommand);
            handler->RegisterForNotification(&LAppEditDlg::ImportStringTables, distributor, kImportSheetCommand);
            handler->RegisterForNotification(&LAppEditDlg::OnGotoChildMenu, distributor, kGotoChildCommand);
            handler->RegisterForNotification(&LAppEditDlg::ExportSkin, distributor, kExportCommand);
        }
    }
    return LDialog::ProcessRootWindowAquired();
}

ZEKRESULT LAppEditDlg::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString& notificationId,
                                      MenuItemState& state)
{
    // Sets the state of two commands and leaves that of any other item as the caller passed it in.
    if (notificationId == WString(kExportSheetCommand)) {
        state.enabled = true;
    } else if (notificationId == WString(kGotoChildCommand)) {
        // The submenu is built from mChildNames' entries, so a skin without top-level controls
        // leaves the command disabled.
        state.enabled = mChildNames.GetCount() > 0;
    }
    return S_OK;
}

ZEKRESULT LAppEditDlg::ReleaseCircularReferences()
{
    // The slot is emptied before the base releases its references, so the static slot does not
    // keep holding an editor that is being taken down.
    ForgetOpenEditor();
    return LHandledControl::ReleaseCircularReferences();
}

void LAppEditDlg::OnDialogClosed()
{
    // A closed editor is not shown again: the next request opens a new one.
    ForgetOpenEditor();
    LHandledControl::OnDialogClosed();
}

void LAppEditDlg::ForgetOpenEditor()
{
    RCPtr<LAppEditDlg>& slot = OpenAppEditorSlot();
    // Both OnDialogClosed and ReleaseCircularReferences come here. The second call finds the slot
    // no longer holding this editor and returns, so the internal count is lowered once for the one
    // time OpenAppEditor raised it.
    if (slot.Get() != this) {
        return;
    }
    // The slot's reference is released last: it may be the final one.
    const RCPtr<LAppEditDlg> held = std::move(slot);
    slot = nullptr;
    // Takes back the +1 of OpenAppEditor. It has to happen while held still keeps this object
    // alive.
    AdjustInternalReferences(-1);
}

// ---------------------------------------------------------------------------
// Opening and closing

RCPtr<LAppEditDlg> LAppEditDlg::GetOpenAppEditor()
{
    return OpenAppEditorSlot();
}

RCPtr<LAppEditDlg> LAppEditDlg::OpenAppEditor()
{
    const WaitCursor wait(WString(u"Loading App Edit Dialog..."));
    // An editor that is already open is raised and returned as it is. It is not loaded again,
    // which would replace its working copy and clear its changed mark.
    if (const RCPtr<LAppEditDlg> open = OpenAppEditorSlot()) {
        ShowAndRaise(open->GetRootWindow());
        return open;
    }
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!app) {
        return nullptr;
    }
    // Owned by the application's active window: the application base ends a
    // top-level window made from a descriptor at once.
    const ConstRCPtr<LRootWindow> root =
        app->CreateRootWindow(WString(kDescriptorName), GetFrameworkSkinningAppSkin(), false, true, true, false);
    if (!root) {
        return nullptr;
    }
    const RCPtr<LAppEditDlg> editor = RCPtr<LAppEditDlg>::Downcast(ConstCastRCPtr(root->GetRootControl()));
    if (!editor) {
        return nullptr;
    }
    SkinEditor::StackAboveRunningWindow(*root);
    SkinEditor::PlaceEditorWindow(*root);
    ShowAndRaise(root);
    // The slot and the internal reference belong together: ForgetOpenEditor gives both back.
    // Setting one without the other would unbalance the count.
    OpenAppEditorSlot() = editor;
    editor->AdjustInternalReferences(1);
    editor->Load();
    return editor;
}

// Makes the working copy, fills the pages from it and ends with MarkSaved, so that the snapshot
// matches what was loaded and the title starts without a change mark. With no description to copy,
// the pages stay unfilled.
void LAppEditDlg::Load()
{
    const LControlFactory* factory = CurrentFactory();
    mEditedDescriptor = CopyApplicationDescriptor(factory ? factory->GetApplicationDescriptor() : nullptr);
    if (!mEditedDescriptor) {
        return;
    }
    {
        // While the flag is set, OnNameValidating returns at once, so putting the name in the box
        // cannot rename or publish anything.
        const SkinEditor::ScopedFlag updating(mUpdating);
        if (mNameBox) {
            mNameBox->SetText(mEditedDescriptor->GetName());
        }
    }
    if (mSkinsPanel) {
        mSkinsPanel->SetApplicationDescriptor(mEditedDescriptor);
    }
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const std::int32_t index = app ? app->GetCurrentSkinIndex() : -1;
    const auto& skins = mEditedDescriptor->GetAppSkins();
    // An index outside the list selects nothing. With three skins, 0 to 2 pass; -1, which stands
    // here for no application, and 3 do not.
    if (index >= 0 && static_cast<std::uint32_t>(index) < skins.GetCount()) {
        // The skin shown is the application's own until the person picks one.
        mIsCurrentSkinSelected = true;
        SelectAppSkin(*skins.GetAt(static_cast<std::uint32_t>(index)));
    }
    MarkSaved();
}

bool LAppEditDlg::CloseEditor()
{
    return EndDialog(0);
}

ZEKRESULT LAppEditDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto* args =
        notificationRCPtr ? dynamic_cast<const LCancelArgs*>(notificationRCPtr->GetData().Get()) : nullptr;
    // Without cancel arguments there is no way to answer the notification, so nothing is asked and
    // nothing is closed.
    if (!args) {
        return 0;
    }
    // Text typed and not taken yet, here or in a control editor, is an edit
    // like any other: taken first, it is asked about with the others. A text
    // a field refuses keeps the editors open.
    if (!mCloseAgreed && !TakeTypedText()) {
        args->SetCancel(true);
        return 0;
    }
    // Asked once: the window closing after the person agreed asks nothing.
    // Edits of the control editors mark this editor changed, so an agreement
    // to lose the changes covers theirs: they close without refusing.
    bool ok = mCloseAgreed || !HasUnexportedChanges() || AskDiscardChanges();
    // The control editors are closed only after the person has agreed, so answering No leaves them
    // open as well. If one of them stays open, this editor does too.
    if (ok && !LControlEditDlg::CloseAllControlEditors(true)) {
        ok = false;
    }
    // A refusal also resets the agreement, so the next attempt to close takes the typed text and
    // asks again.
    mCloseAgreed = ok;
    args->SetCancel(!ok);
    return 0;
}

bool LAppEditDlg::AskDiscardChanges() const
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!app) {
        // With no application there is nobody to ask. False counts as No and keeps the editor
        // open.
        return false;
    }
    const WString text = FormatEditorText(
        WString(u"The application %s has changes that are not exported. Close the editor without exporting them?"),
        {mEditedDescriptor ? mEditedDescriptor->GetName() : WString()});
    // Yes loses the edits: No has the keyboard.
    return app->MessageBox(text, WString(kEditorCaption), kYesNo | kSecondDefault) == kAnswerYes;
}

bool LAppEditDlg::TakeTypedText() const
{
    // Counts down and reads at i - 1: three open editors are visited as 2, 1, 0, and the unsigned
    // counter stops at 0 without wrapping. The first refusal ends the loop, and this editor's own
    // fields are taken last.
    for (std::uint32_t i = LControlEditDlg::GetOpenEditorCount(); i > 0; --i) {
        const ConstRCPtr<LControlEditDlg> editor = LControlEditDlg::GetOpenEditor(i - 1);
        if (editor && !editor->TakeTypedText()) {
            return false;
        }
    }
    return SkinEditor::TakeTypedText(*this, WString(kEditorCaption));
}

// ---------------------------------------------------------------------------
// The pages

void LAppEditDlg::SelectAppSkin(const ConstRCPtr<LAppSkin>& skin)
{
    if (!skin) {
        return;
    }
    // Covers the whole refill. A page that raises NID_VALUE_CHANGE while it is being filled
    // reaches OnValueChange or OnFontChange with the flag set and is not recorded as an edit.
    const SkinEditor::ScopedFlag updating(mUpdating);
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (mFontPanel && skin->GetFont() && app) {
        const ConstRCPtr<LFontDescriptor> appFont = LFontDescriptor::Create();
        LFontDescriptor* writable = ConstCastRawPointer(appFont);
        // The application's default font is written straight into the new descriptor. If that
        // fails, the family is emptied, so no half-filled name is offered as the application font.
        if (FAILED(app->GetDefaultFont(writable->family, writable->size, writable->style))) {
            writable->family = WString();
        }
        mFontPanel->SetFontDescriptor(skin->GetFont(), appFont, nullptr, false);
    }

    // The goto-child submenu: one item per top-level control, in the skin's
    // order.
    mChildNames.Clear();
    mMainMenu = SkinEditor::ChildAs<LMainMenu>(this, u"mainMenu");
    const RCPtr<LMenuDescriptor> source = mMainMenu ? mMainMenu->GetMenuDescriptor(kGotoMenu) : nullptr;
    // The submenu is rebuilt in a copy of the menu, which replaces the menu's descriptor at the
    // end of the method, once all items are in it.
    const RCPtr<LMenuDescriptor> menu = source ? source->CreateMenuCopy() : nullptr;
    const RCPtr<LMenuItemDescriptor> gotoChild = menu ? menu->GetItem(kGotoChildItem) : nullptr;
    if (gotoChild) {
        gotoChild->RemoveAllItems();
        // The entry now serves as a submenu and sends no command of its own; the items inserted
        // below carry the command.
        gotoChild->SetNotificationId(WString());
    }
    const LAppSkin::ControlList& controls = skin->GetControls();
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        const ConstRCPtr<LControlIdentifier> identifier = control ? control->GetIdentifier() : nullptr;
        const WString name = identifier ? identifier->GetName() : WString();
        // A name is added even when it is empty or the control has no identifier. This keeps
        // positions in mChildNames equal to positions in the submenu: the third item has index 2
        // and must find the third control's name.
        mChildNames.Add(name);
        if (gotoChild) {
            gotoChild->InsertNewItem(gotoChild->GetItemCount(), name, WString(kGotoChildCommand), true, false);
        }
    }
    if (mChildrenPanel) {
        mChildrenPanel->SetAppSkin(skin);
    }
    if (mStringTablePanel && mEditedDescriptor) {
        mStringTablePanel->SetApplicationSkin(mEditedDescriptor, skin);
    }
    if (gotoChild) {
        // A non-null gotoChild proves that the main menu and the copied menu exist, so neither is
        // tested again.
        mMainMenu->SetMenuDescriptor(kGotoMenu, menu);
    }
}

// Gives the factory the working copy itself, not another copy, so later changes to it are seen
// there too. With reskin set, the running skin is applied again, provided it is the one the pages
// show.
void LAppEditDlg::Publish(bool reskin)
{
    LControlFactory* factory = CurrentFactory();
    if (!factory || !mEditedDescriptor) {
        return;
    }
    // Comes before SetSkin: the index passed there is a place in the list of the description
    // published here.
    factory->SetApplicationDescriptor(mEditedDescriptor);
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (reskin && mIsCurrentSkinSelected && app) {
        // While mIsCurrentSkinSelected holds, the selected row is the running skin's place.
        // Without a skins page the application's own index is used, and a negative index applies
        // nothing.
        const std::int32_t index = mSkinsPanel ? mSkinsPanel->GetSelectedIndex() : app->GetCurrentSkinIndex();
        if (index >= 0) {
            app->SetSkin(index);
        }
    }
}

void LAppEditDlg::ShowImportedTexts()
{
    LControlFactory* factory = CurrentFactory();
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!factory || !mEditedDescriptor || !app) {
        return;
    }
    // The sheet holds texts of every skin: the one the application runs is
    // applied again whichever skin the skins page shows.
    factory->SetApplicationDescriptor(mEditedDescriptor);
    // The index is read from the factory and not from the skins page, since the page may show
    // another skin. A negative value means there is none to apply again.
    if (const std::int32_t running = factory->GetCurrentAppSkin(); running >= 0) {
        app->SetSkin(running);
    }
    // Open control editors edit copies of their controls' texts: they take
    // the imported ones, so that their next edit does not put the old back.
    if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
        center->PostNotification(kControlEdited, ConstRCPtr<LRefCountedObject>(this));
    }
}

void LAppEditDlg::NoteEdit(bool reskin)
{
    // Set before the title is updated, because GetTitleText reads the changed state.
    mChanged = true;
    Publish(reskin);
    UpdateTitle();
}

// Lets code outside the editor mark its change without holding the editor. It publishes nothing,
// and does nothing when no editor is open.
void LAppEditDlg::MarkOpenEditorChanged()
{
    if (const RCPtr<LAppEditDlg> editor = OpenAppEditorSlot()) {
        editor->mChanged = true;
        editor->UpdateTitle();
    }
}

// False when no editor is open, the same answer as for an open editor without changes.
bool LAppEditDlg::OpenEditorHasUnexportedChanges()
{
    const RCPtr<LAppEditDlg> editor = OpenAppEditorSlot();
    return editor && editor->HasUnexportedChanges();
}

ZEKRESULT LAppEditDlg::OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>&)
{
    if (distributorRCPtr && distributorRCPtr.Get() == mSkinsPanel.Get()) {
        // A loaded or removed skin moves the application's current skin
        // under the selection: the selected one may be in use now, or no
        // longer. An added or renamed one refills the list, whose highlight
        // the pages follow.
        ConstRCPtr<LAppSkin> selected;
        if (SUCCEEDED(mSkinsPanel->GetSelectedAppSkin(selected))) {
            SelectAppSkin(selected);
        }
        // Must come before NoteEdit: Publish reads mIsCurrentSkinSelected to decide whether the
        // running skin is applied again.
        NoteCurrentSkinSelected();
    }
    // The flag suppresses only the recording of an edit; the refill for the skins page above has
    // already run.
    if (!mUpdating) {
        NoteEdit(true);
    }
    return 0;
}

ZEKRESULT LAppEditDlg::OnFontChange(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // SelectAppSkin fills the font page with the flag set. Without this test, merely showing a
    // skin could write the page's font back into it.
    if (mUpdating || !mFontPanel) {
        return 1;
    }
    ConstRCPtr<LFontDescriptor> font;
    bool inherits = false;
    mFontPanel->GetFontDescriptor(font, inherits);
    ConstRCPtr<LAppSkin> skin;
    if (mSkinsPanel) {
        mSkinsPanel->GetSelectedAppSkin(skin);
    }
    if (!skin) {
        return 1;
    }
    // The skin receives a clone, so it does not share a font object with the page, and a new
    // descriptor when the page gives no font. The skin is changed in place and the snapshot holds
    // the same skin, so NoteEdit is what makes the change count.
    ConstCastRawPointer(skin)->SetFont(font ? font->Clone() : LFontDescriptor::Create());
    NoteEdit(true);
    return 1;
}

ZEKRESULT LAppEditDlg::OnNameValidating(const ConstRCPtr<LNotificationDistributor>&,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mEditedDescriptor || mUpdating || !notificationRCPtr) {
        return 0;
    }
    // Data of another type casts to null and leaves the name alone.
    const auto* params = dynamic_cast<const LTextValidationParams*>(notificationRCPtr->GetData().Get());
    if (!params) {
        return 0;
    }
    if (params->GetText().IsEmpty()) {
        // An application needs a name: the box shows the one before.
        params->SetText(params->GetPreviousText());
        params->SetAccept(true);
    } else if (!(params->GetText() == mEditedDescriptor->GetName())) {
        // The working copy itself is renamed: the pages hold it, and their
        // later edits must reach the description that is published and
        // exported. The snapshot, a copy of its own, keeps the old name.
        ConstCastRawPointer(mEditedDescriptor)->SetName(params->GetText());
        // The name alone is not drawn by any running window.
        Publish(false);
        const SkinEditor::ScopedFlag updating(mUpdating);
        if (mNameBox) {
            mNameBox->SetText(params->GetText());
        }
    }
    // mChanged is not set for a rename, since the name is compared with the snapshot's. Renaming
    // "Demo" to "Test" shows the mark, and going back to "Demo" removes it if nothing else was
    // changed.
    UpdateTitle();
    return 0;
}

ZEKRESULT LAppEditDlg::OnSkinSelectionChange(const ConstRCPtr<LNotificationDistributor>&,
                                             const ConstRCPtr<LNotification>&)
{
    if (!mSkinsPanel || !mEditedDescriptor) {
        return 0;
    }
    // The row's own skin: two skins may have one name.
    ConstRCPtr<LAppSkin> skin;
    // When no selected skin can be had, the pages keep what they show; the test against the
    // running skin is still made afterwards.
    if (SUCCEEDED(mSkinsPanel->GetSelectedAppSkin(skin))) {
        SelectAppSkin(skin);
    }
    NoteCurrentSkinSelected();
    return 0;
}

void LAppEditDlg::NoteCurrentSkinSelected()
{
    if (!mSkinsPanel || !mEditedDescriptor) {
        return;
    }
    // By place, not by name: two skins may have one name.
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const std::int32_t current = app ? app->GetCurrentSkinIndex() : -1;
    // The test for a negative index matters when there is neither a running skin nor a selection:
    // -1 would equal -1 and count as the running skin being selected.
    mIsCurrentSkinSelected = current >= 0 && mSkinsPanel->GetSelectedIndex() == current;
}

// Only marks the editor; nothing is published or skinned again here. The notification that
// ShowImportedTexts posts to the same centre is one this editor is registered for as well, and by
// then the import has already set the flag.
ZEKRESULT LAppEditDlg::OnControlEdited(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    mChanged = true;
    UpdateTitle();
    return 0;
}

ZEKRESULT LAppEditDlg::OnGotoChildMenu(const ConstRCPtr<LNotificationDistributor>&,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    std::int32_t index = -1;
    // The call on the left is given index to fill, and && evaluates it before index is tested. An
    // index still at -1, or past the last name, opens nothing.
    if (EditPanel::GetActivatedItemId(notificationRCPtr, &index) == WString(kGotoChildCommand) && index >= 0 &&
        static_cast<std::uint32_t>(index) < mChildNames.GetCount()) {
        OpenChildEditor(*mChildNames.GetAt(static_cast<std::uint32_t>(index)), false);
    }
    return 0;
}

// Tries three ways in turn: the control in a running window, then a new window showing it if
// showControl is set, and otherwise the description alone. Null when there is no application or no
// selected skin.
ConstRCPtr<LControlEditDlg> LAppEditDlg::OpenChildEditor(const WString& name, bool showControl)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!app) {
        return nullptr;
    }
    if (mIsCurrentSkinSelected) {
        // The control the application shows is edited live.
        for (std::uint32_t i = 0; i < app->GetRootWindowCount(); ++i) {
            const ConstRCPtr<LRootWindow> window = app->GetRootWindowAt(i);
            const ConstRCPtr<LControl> root = window ? window->GetRootControl() : nullptr;
            // The first root window whose root control has this name is taken, and showControl
            // plays no part, since the control is already on a window.
            if (root && root->GetName() == name) {
                return LControlEditDlg::OpenControlEditorForControl(root);
            }
        }
    }
    ConstRCPtr<LAppSkin> skin;
    if (mSkinsPanel) {
        mSkinsPanel->GetSelectedAppSkin(skin);
    }
    if (!skin) {
        return nullptr;
    }
    WStringArray path;
    path.Add(skin->GetName().ToString());
    // A name the skin does not have gives a negative index and so a null descriptor, which goes to
    // OpenControlEditor without any window being made.
    const std::int32_t index = skin->IndexOfControl(name);
    const ConstRCPtr<LControlDescriptor> descriptor =
        index >= 0 ? *skin->GetControls().GetAt(static_cast<std::uint32_t>(index)) : nullptr;
    if (!showControl || !descriptor) {
        return LControlEditDlg::OpenControlEditor(descriptor, path, skin);
    }
    const ConstRCPtr<LRootWindow> window = app->CreateRootWindow(descriptor, false, true, true, false);
    // If the window or its root control could not be made, the person still gets an editor, on the
    // description.
    if (!window || !window->GetRootControl()) {
        return LControlEditDlg::OpenControlEditor(descriptor, path, skin);
    }
    SkinEditor::StackAboveRunningWindow(*window);
    ShowAndRaise(window);
    return LControlEditDlg::OpenControlEditorForControl(window->GetRootControl());
}

void LAppEditDlg::OpenChildEditorFor(const WString& name, bool showControl)
{
    OpenChildEditor(name, showControl);
}

// ---------------------------------------------------------------------------
// Title and changed state

bool LAppEditDlg::HasUnexportedChanges() const
{
    // Two sources are needed. mChanged records edits made inside shared skin objects, which the
    // comparison cannot see; the comparison finds a changed name, locale list or skin list, and
    // finds it gone again when undone.
    return mChanged || !SameSkinList(mSavedSnapshot, mEditedDescriptor);
}

WString LAppEditDlg::GetTitleText() const
{
    // For an application named Demo this gives "Edit Application: Demo", and "Edit Application:
    // Demo(*)" while there are changes not exported.
    WString title(u"Edit Application: ");
    if (mEditedDescriptor) {
        title += mEditedDescriptor->GetName();
    }
    if (HasUnexportedChanges()) {
        title += WString(u"(*)");
    }
    return title;
}

void LAppEditDlg::UpdateTitle()
{
    // The root control's text is the window's title too.
    SetText(GetTitleText());
}

void LAppEditDlg::MarkSaved()
{
    // The snapshot and the flag are both renewed before the title is built, since
    // HasUnexportedChanges looks at both and either one would keep the mark.
    mSavedSnapshot = CopyApplicationDescriptor(mEditedDescriptor);
    mChanged = false;
    UpdateTitle();
}

// ---------------------------------------------------------------------------
// Export

ZEKRESULT LAppEditDlg::ExportFromOpenEditor()
{
    const RCPtr<LAppEditDlg> editor = OpenAppEditorSlot();
    if (!editor) {
        return E_FAIL;
    }
    // ExportSkin does not read its arguments, so nulls will do. S_OK says that an editor was open,
    // not that files were written; ExportSkin itself tells the person how that went.
    editor->ExportSkin(nullptr, nullptr);
    return S_OK;
}

// Returns whether the export was written and puts the text for the person in report, which may be
// filled in either case.
bool LAppEditDlg::RunExport(WString& report)
{
    const auto mayOverwrite = [](const WString& question) {
        LFrameworkApp* app = LFrameworkApp::GetApplication();
        // Yes replaces a file that may hold hand-written code: No has the
        // keyboard.
        return app && app->MessageBox(question, WString(kExportCaption), kYesNo | kSecondDefault) == kAnswerYes;
    };
    // The export works from the factory and not from mEditedDescriptor. Edits get into the files
    // because Publish has given the working copy to the factory before.
    const SkinUtils::ExportReport done = SkinUtils::ExportSkinFiles(CurrentFactory(), mayOverwrite);
    report = done.text;
    return done.written;
}

ZEKRESULT LAppEditDlg::ExportSkin(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    WString report;
    bool exported = false;
    {
        // The wait cursor lives in this block so that it is gone before the report is shown.
        const WaitCursor wait(WString(u"Writing Skin Files..."));
        exported = RunExport(report);
    }
    if (!exported) {
        // Nothing counts as saved: the changes stay marked.
        Tell(report, WString(kExportCaption));
        return 0;
    }
    if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
        // Sent only once the files are written, so that a listener does not take a failed export
        // for a saved state.
        center->PostNotification(kEditsExported);
    }
    MarkSaved();
    // What the person should know of a written export (a description that
    // hides it from the next start, classes without skeleton sources).
    if (!report.IsEmpty()) {
        Tell(report, WString(kExportCaption));
    }
    return 0;
}

void LAppEditDlg::Tell(const WString& text, const WString& caption)
{
    if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
        app->MessageBox(text, caption, 0);
    }
}

// ---------------------------------------------------------------------------
// Localisation spreadsheets

LFileDialog& LAppEditDlg::GetFileDialog()
{
    // Made at the first use and kept, so export and import share one dialog object. Without an
    // application the folder it is given is empty.
    if (!mFileDialog) {
        WString documents;
        if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
            app->GetFolder(documents, LFrameworkApp::Folder::Documents);
        }
        mFileDialog = new LFileDialog(documents);
    }
    return *mFileDialog;
}

void LAppEditDlg::TellUnnamedChoice(const LFileDialog& dialog)
{
    // Any other reason for coming back without a file ends the command without a message.
    if (dialog.GetFailure() != Platform::FileDialogAnswer::Failure::kPathNotGiven) {
        return;
    }
    Tell(WString(u"The file dialog could not give the chosen file's name (it is not UTF-8 text): rename the file "
                 u"or choose another."),
         WString(kSpreadsheetCaption));
}

ZEKRESULT LAppEditDlg::ExportStringTables(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (EditPanel::GetActivatedItemId(notificationRCPtr) != WString(kExportSheetCommand) || !mEditedDescriptor) {
        return 0;
    }
    LFileDialog& dialog = GetFileDialog();
    if (FAILED(dialog.ShowSaveDialog(WString(u"Tab Separated Values UTF-8 (*.ts8)|*.ts8|All Files (*.*)|*.*"),
                                     WString(u".ts8"), WString(u"Save Localization Spreadsheet"), 0))) {
        TellUnnamedChoice(dialog);
        return 0;
    }
    // The sheet is made from the working copy, so it includes edits that are not exported yet. It
    // is complete in memory before the file is touched.
    const std::string bytes = MakeLocalisationSpreadsheet(*mEditedDescriptor);
    // A failed write leaves the file that was there.
    if (!Platform::ReplaceFile(ToUtf8(dialog.GetFileName()), bytes.data(), bytes.size())) {
        Tell(FormatEditorText(WString(u"The localization spreadsheet could not be written to %s."),
                              {dialog.GetFileName()}),
             WString(kSpreadsheetCaption));
    }
    return 0;
}

ZEKRESULT LAppEditDlg::ImportStringTables(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (EditPanel::GetActivatedItemId(notificationRCPtr) != WString(kImportSheetCommand) || !mEditedDescriptor) {
        return 0;
    }
    StringTableMap tables;
    // Looked at before a file is asked for, so the person does not choose one in vain. The
    // collected tables serve this test alone; the import below gets the description itself.
    if (ConstCastRawPointer(mEditedDescriptor)->CollectDescriptors(tables, false) > 0) {
        Tell(WString(u"The string tables cannot be imported: one control has two different string tables."),
             WString(kSpreadsheetCaption));
        return 0;
    }
    LFileDialog& dialog = GetFileDialog();
    if (FAILED(dialog.ShowOpenDialog(WString(u"Tab Separated Values Unicode (*.txt)|*.txt|All Files (*.*)|*.*"),
                                     WString(u".txt"), WString(u"Load Localization Spreadsheet"), false))) {
        TellUnnamedChoice(dialog);
        return 0;
    }
    const WString path = dialog.GetFileName();
    std::string bytes;
    std::string problem;
    SpreadsheetImportResult imported;
    // Starts as a failure, so success can come only from the import having run on bytes that were
    // read.
    ZEKRESULT result = E_FAIL;
    {
        const WaitCursor wait(WString(u"Importing String Tables..."));
        // The person chose the sheet: a link to it is followed.
        const Platform::SmallFile read =
            Platform::ReadSmallFile(ToUtf8(path), kMaxSpreadsheetBytes, bytes, problem, Platform::LinkRule::Followed);
        if (read == Platform::SmallFile::Read) {
            result = ImportLocalisationSpreadsheet(*mEditedDescriptor, bytes, imported);
        } else if (read == Platform::SmallFile::Missing) {
            // Completes the sentence shown below: "... could not be read: does not exist."
            problem = "does not exist";
        }
    }
    // Tested first, because an unread file leaves result at E_FAIL and would otherwise be reported
    // as not being a localization spreadsheet.
    if (!problem.empty()) {
        Tell(FormatEditorText(WString(u"The localization spreadsheet %s could not be read: %s."),
                              {path, FromUtf8(problem)}),
             WString(kSpreadsheetCaption));
        return 0;
    }
    // The more exact message goes before the general one: a line number above 0 says where the NUL
    // character is.
    if (FAILED(result) && imported.nulLine > 0) {
        Tell(FormatEditorText(WString(u"%s holds a NUL character on line %u: nothing was imported."),
                              {path, imported.nulLine}),
             WString(kSpreadsheetCaption));
        return 0;
    }
    if (FAILED(result)) {
        Tell(FormatEditorText(WString(u"%s is not a localization spreadsheet."), {path}), WString(kSpreadsheetCaption));
        return 0;
    }
    // A sheet from which no row was taken changes nothing, so the editor is not marked and no skin
    // is applied again; the person still sees the counts.
    if (imported.taken > 0) {
        mChanged = true;
        // The string page lists the imported texts, not the ones it was filled with.
        if (mStringTablePanel && mStringTablePanel->GetAppSkin()) {
            const SkinEditor::ScopedFlag updating(mUpdating);
            // Given the skin the page already shows, so the page stays where it was. The flag
            // keeps this refill from being published as an edit, since ShowImportedTexts publishes
            // next.
            mStringTablePanel->SetApplicationSkin(mEditedDescriptor, mStringTablePanel->GetAppSkin());
        }
        ShowImportedTexts();
        UpdateTitle();
    }
    // With 12 rows taken and 3 skipped the text reads "12 rows were imported, 3 rows were
    // skipped."
    Tell(FormatEditorText(WString(u"%u rows were imported, %u rows were skipped."), {imported.taken, imported.skipped}),
         WString(kSpreadsheetCaption));
    return 0;
}

} // namespace ZEK
