// The application editor: the window, beside the running application, in
// which a person edits the loaded application description: its name, its
// skins, and for the skin selected its font, string table and top-level
// controls. Every edit is handed to the control factory at once and, while
// the application's current skin is the one selected, the running windows
// are reskinned. Its menus export the description with the generated sources,
// export and import localisation spreadsheets, and open control editors.
//
// At most one editor is open (OpenAppEditor); it is not modal. The pages work
// on a working copy of the description that shares the skin objects with the
// factory's description, so edits inside a skin reach the running application
// without a copy. Every edit, inside a skin or not, marks the editor changed
// ("(*)" in the title) until an export succeeds; closing a changed editor, and
// so exiting the application, asks the person first (text typed in a field
// and not taken yet is taken first, as Return would). A failed export is
// reported and leaves the changed state as it was.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <memory>

namespace ZEK {

class LAppSkinsPanel;
class LControlEditDlg;
class LControlEditStringPropertyPanel;
class LFileDialog;
class LFontSelectionPanel;
class LMainMenu;
class LPanel;
class LTextBox;

// A new description with a copy of source's name, locale list and current
// locale and a new list of the same skin objects; the shared empty
// description for null.
ConstRCPtr<LApplicationDescriptor> CopyApplicationDescriptor(const ConstRCPtr<LApplicationDescriptor>& source);

class LAppEditDlg : public LHandledControl<LAppEditDlg, LDialog>, public IAppChildEditorOpener {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogAppSkinEditor";
    static constexpr const WChar* kDescriptorName = u"dialogAppSkinEditor";
    // The menu bar's menu that holds, at kGotoChildItem, the submenu of the
    // selected skin's top-level controls.
    static constexpr std::uint32_t kGotoMenu = 1;
    static constexpr std::uint32_t kGotoChildItem = 1;
    // Message-box buttons and answers.
    static constexpr std::uint32_t kYesNo = 4;
    // With kYesNo: No has the keyboard when the box opens.
    static constexpr std::uint32_t kSecondDefault = 0x100;
    static constexpr std::int32_t kAnswerYes = 6;

    LAppEditDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAppEditDlg() override;

    // The dialog's, then finds the children (the menu bar gets this dialog as
    // its item updater) and binds the handlers. The dialog's result.
    ZEKRESULT Initialize() override;
    // Binds the menu commands on the root window's distributor, then the
    // base's.
    ZEKRESULT ProcessRootWindowAquired() override;
    // "NID_MENU_GOTO_STRING_TABLE_EDITOR" is always enabled,
    // "NID_MENU_GOTO_CHILD" while the selected skin has top-level controls;
    // other items keep their state. 0.
    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                             const WString& notificationId, MenuItemState& state) override;
    // Stops being the open editor, then the base's.
    ZEKRESULT ReleaseCircularReferences() override;

    // The open editor, made (and filled from the factory's description) when
    // there is none, its window shown and raised; null when the window could
    // not be made.
    static RCPtr<LAppEditDlg> OpenAppEditor();
    // The open editor; null when none.
    static RCPtr<LAppEditDlg> GetOpenAppEditor();
    // Ends the dialog (the text typed in its fields and the control editors'
    // taken first, then the person asked when there are changes not
    // exported, No answering first): false when it stays open.
    bool CloseEditor();
    // ExportSkin of the open editor: 0, or E_FAIL when none is open.
    static ZEKRESULT ExportFromOpenEditor();
    // Marks the open editor changed (an edit made elsewhere that only an
    // export saves); nothing when none is open.
    static void MarkOpenEditorChanged();
    // HasUnexportedChanges of the open editor; false when none is open.
    static bool OpenEditorHasUnexportedChanges();

    // The editor of the selected skin's top-level control name: on the
    // running control while the application shows the selected skin (in a
    // window of its own with showControl), else on its description; null
    // when none was opened.
    ConstRCPtr<LControlEditDlg> OpenChildEditor(const WString& name, bool showControl);
    // The children page's navigation items.
    void OpenChildEditorFor(const WString& name, bool showControl) override;

    // Menu "NID_MENU_FILE_EXPORT": saves the description and its external
    // files, then the class list, the registration source and the skeleton
    // sources. Success posts "NID_APP_EDITS_EXPORTED" and takes a new
    // baseline; a failure is reported and changes neither. 0.
    ZEKRESULT ExportSkin(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                         const ConstRCPtr<LNotification>& notificationRCPtr);
    // Menu "NID_MENU_GOTO_STRING_TABLE_EDITOR": the localisation spreadsheet
    // of the working copy, written to the path of a save dialog. 0.
    ZEKRESULT ExportStringTables(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);
    // Menu "NID_MENU_IMPORT_STRING_TABLES": a translated spreadsheet chosen in
    // an open dialog read into the working copy's string tables, which the
    // string page then lists again; the person is told how many rows were
    // taken and skipped. 0.
    ZEKRESULT ImportStringTables(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);

    // Shows skin (of the working copy) in the font, children and string-table
    // pages and fills the goto-child submenu.
    void SelectAppSkin(const ConstRCPtr<LAppSkin>& skin);
    // "Edit Application: " and the name, "(*)" while there are changes not
    // exported; the dialog's text and the window's title.
    void UpdateTitle();
    WString GetTitleText() const;
    // Whether anything changed since the last successful export (or since
    // the editor opened).
    bool HasUnexportedChanges() const;

    const ConstRCPtr<LApplicationDescriptor>& GetEditedDescriptor() const { return mEditedDescriptor; }
    const WStringArray& GetChildNames() const { return mChildNames; }
    const RCPtr<LMainMenu>& GetMainMenu() const { return mMainMenu; }

    // Handlers (see Initialize).
    ZEKRESULT OnNameValidating(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnSkinSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnFontChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnGotoChildMenu(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED": a control editor changed a
    // control of the description.
    ZEKRESULT OnControlEdited(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

protected:
    // The window has gone: no longer the open editor.
    void OnDialogClosed() override;

private:
    // Fills the pages from a new working copy of the factory's description
    // and takes the first baseline.
    void Load();
    // The working copy becomes the factory's description; with reskin, the
    // running application is reskinned when its current skin is selected.
    void Publish(bool reskin);
    // An edit was made: changed, published, title renewed.
    void NoteEdit(bool reskin);
    // Imported texts reach the running windows, in the language they run,
    // and the open control editors.
    void ShowImportedTexts();
    // Notes whether the skin selected in the skins page is the one the
    // application shows.
    void NoteCurrentSkinSelected();
    // A new baseline: nothing to export.
    void MarkSaved();
    // Runs the export (SkinUtils::ExportSkinFiles): true when every file was
    // written; report says why not, or what the person should know of a
    // written export (empty for nothing to say).
    bool RunExport(WString& report);
    // Asks the person whether changes not exported may be dropped.
    bool AskDiscardChanges() const;
    // Has the fields of the open control editors, newest first, and then
    // this editor's take the text typed in them and not taken yet: false at
    // the first that refuses (the person is told).
    bool TakeTypedText() const;
    // Shows a message with an OK button.
    static void Tell(const WString& text, const WString& caption);
    // The file dialog of the spreadsheets, made in the documents folder.
    LFileDialog& GetFileDialog();
    // Says in a box that the dialog chose a file whose name it could not give
    // (zenity's "(null)"), when that is why it gave no path.
    void TellUnnamedChoice(const LFileDialog& dialog);
    // Stops being the open editor when it is.
    void ForgetOpenEditor();

    RCPtr<LMainMenu> mMainMenu;
    RCPtr<LControl> mSkinAndFontPanel;
    RCPtr<LFontSelectionPanel> mFontPanel;
    RCPtr<LControlEditStringPropertyPanel> mStringTablePanel;
    RCPtr<LAppSkinsPanel> mSkinsPanel;
    RCPtr<LAppChildrenPanel> mChildrenPanel;
    RCPtr<LPanel> mAppNamePanel;
    RCPtr<LTextBox> mNameBox;
    WStringArray mChildNames;
    ConstRCPtr<LApplicationDescriptor> mEditedDescriptor;
    ConstRCPtr<LApplicationDescriptor> mSavedSnapshot;
    RCPtr<LFileDialog> mFileDialog;
    bool mIsCurrentSkinSelected = false;
    // An edit since the last export (inside a skin, or an import).
    bool mChanged = false;
    bool mUpdating = false;
    // The person agreed to close with changes not exported.
    bool mCloseAgreed = false;
};

} // namespace ZEK
