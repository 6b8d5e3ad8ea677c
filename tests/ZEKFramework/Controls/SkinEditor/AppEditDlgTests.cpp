// The application editor on a small description "Demo" (two skins, the first
// with two top-level controls and a string table in English and French, the
// second with one control and no string table):
// its children, the open request, the changed state and closing, exiting,
// the export and the localisation spreadsheets through the file dialog seam.

#include "EditorSkinTestSupport.h"

#include "Platform/FileDialog.h"
#include "Support/AnsweredFileDialog.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LocalisationSpreadsheet.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ZEK::Testing {
namespace {

// The tests use this folder in two ways. AppEditDlgTest starts the application on it directly,
// while AppEditDlgExportTest copies its Application.dsc into a folder of its own, because an
// export writes into the tree the application runs on. The parent folder also holds the Skeleton
// templates that the export tests copy.
const std::filesystem::path kAppEditorFixture = std::filesystem::path(ZEK_SKIN_EDITOR_FIXTURES) / "AppEditor";

// Reads the whole file in binary mode, so that comparisons of two readings are comparisons of
// bytes. A path that cannot be opened gives an empty string and no error: a missing file reads the
// same as an empty one.
std::string ReadAppEditorFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Counts the notifications of one id posted to the default notification
// centre while it lives.
class AppEditorPostCounter {
public:
    // Registers at once, so posts made before the counter was constructed are not counted. A test
    // constructs it after its set-up edits and just before the action whose posts it wants to
    // count.
    explicit AppEditorPostCounter(const WChar* id) : mClient(new Client())
    {
        mClient->RegisterForNotification(
            ConstRCPtr<LNotificationDistributor>(LNotificationCenterManager::GetDefaultNotificationCenter().Get()), id);
    }
    // Ends the registration before mClient is released, so the centre no longer has the client as
    // a receiver once the counter is gone.
    ~AppEditorPostCounter() { mClient->UnregisterFromAll(); }
    // A copy would share the one Client through its RCPtr, and the first of the two destructors
    // would end the counting for both.
    AppEditorPostCounter(const AppEditorPostCounter&) = delete;
    AppEditorPostCounter& operator=(const AppEditorPostCounter&) = delete;
    int Count() const { return mClient->count; }

private:
    // The receiver is an object of its own because the centre registers reference-counted clients,
    // while the counter itself lives on a test's stack. It ignores what it is sent: the
    // registration is for a single id, so each call is one post to count.
    class Client final : public LNotificationClient {
    public:
        void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
        {
            ++count;
        }
        int count = 0;
    };
    RCPtr<Client> mClient;
};

// A menu notification for the item of menu carrying id.
ConstRCPtr<LNotification> AppEditorMenuItem(const WChar* id)
{
    // A menu made only for this notification. Its one item goes in at index 0, and the activation
    // parameter below names the same index 0; the two have to agree for a receiver to find the
    // item that carries id.
    const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
    menu->InsertNewItem(0, WString(u"Item"), WString(id), true, false);
    return LNotification::Create(id, LMenuActivationParam::Create(ConstRCPtr<LRefCountedObject>(menu.Get()), 0));
}

// Starts the application on the fixture folder and replaces the person at the screen: message
// boxes are answered by AnswerMessages, file dialogs by UseFileDialog. The tests then act by
// distributing or posting the notifications that real input would cause, and read the result from
// the editor, the recorded messages and the files.
class AppEditDlgTest : public EditorSkinTest {
protected:
    void SetUp() override { StartApplication(WString(kAppEditorFixture.string().c_str())); }
    void TearDown() override
    {
        // The file dialog runner is set through a platform-wide function and does not belong to
        // the application, so the base class's tear-down is not relied on to drop it. Left in
        // place, it would answer the next test's dialogs.
        Platform::SetFileDialogRunner(nullptr);
        EditorSkinTest::TearDown();
    }

    // Opens the editor as the application's request does.
    RCPtr<LAppEditDlg> Open()
    {
        // Posting only queues the request; the idle pass after it carries it out, so the editor
        // can be fetched on the next line. The result is null when no editor opened, which is why
        // callers assert it, and a call while one is open gives back that same editor.
        LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(LFrameworkApp::kOpenEditorCommand);
        app->OnIdle(true);
        return LAppEditDlg::GetOpenAppEditor();
    }

    // Answers every message box with answer and records its texts.
    void AnswerMessages(std::int32_t answer)
    {
        // Each box is recorded as "caption: text", the form the expected strings in the tests
        // have. Calling this again changes the answer but does not clear messages, so counts run
        // on: one box answered No and a second answered Yes make 2.
        app->SetMessageBoxAnswer([this, answer](const WString& text, const WString& caption, std::uint32_t) {
            messages.push_back(std::string(AString(caption).GetString()) + ": " + AString(text).GetString());
            return answer;
        });
    }

    // Installs a file dialog that gives answer instead of asking anyone; an empty answer is a
    // cancelled dialog. The test and the platform share the returned runner, so a test can change
    // answer between two commands or count the requests in asked.
    std::shared_ptr<AnsweredFileDialog> UseFileDialog(const std::string& answer)
    {
        auto runner = std::make_shared<AnsweredFileDialog>();
        runner->answer = answer;
        Platform::SetFileDialogRunner(runner);
        return runner;
    }

    // The title shows both the application's name and the changed state, which appears as "(*)" at
    // its end, so comparing the whole title also proves that the mark is absent.
    static std::string Title(const LAppEditDlg& editor)
    {
        return std::string(AString(editor.GetTitleText()).GetString());
    }

    // The boxes shown so far in order, filled by the answer that AnswerMessages installs. It is
    // emptied only where a test calls clear().
    std::vector<std::string> messages;
};

// Needs no running application, so it is a plain TEST. It shows that the copy is shallow: the
// description is a new object, while the default font and the skin in it are the very objects of
// the source.
TEST(AppEditorCopy, ACopyKeepsTheNameLocalesDefaultFontAndTheSameSkins)
{
    LApplicationDescriptor::AppSkinList skins;
    // A skin with a name and nothing else is enough here, as the test only compares which object
    // the copy holds and never looks inside it.
    skins.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Skin1"), WStringArray()), nullptr, nullptr, LAppSkin::ControlList())));
    const ConstRCPtr<LApplicationDescriptor> source = LApplicationDescriptor::Create(WString(u"Demo"), skins);
    LApplicationDescriptor::LocaleList locales;
    locales.Add(9);
    locales.Add(0x040C);
    // Create hands out a pointer to const, so the set-up casts the const away to give the source
    // values that differ from a fresh description. Otherwise a copy that forgot a field could
    // still compare equal.
    ConstCastRawPointer(source)->SetLocales(locales);
    ConstCastRawPointer(source)->SetLocale(0x040C, LStringTable::kEnglish);
    const ConstRCPtr<LFontDescriptor> font = LFontDescriptor::Create();
    ConstCastRawPointer(source)->SetDefaultFont(font);

    const ConstRCPtr<LApplicationDescriptor> copy = CopyApplicationDescriptor(source);
    ASSERT_TRUE(copy);
    // Compares the pointers: handing back the source itself would pass the checks of the values
    // below, but edits to the "copy" would then change the source.
    EXPECT_NE(copy, source);
    EXPECT_EQ(AString(copy->GetName()).GetString(), std::string("Demo"));
    ASSERT_EQ(copy->GetLocales().GetCount(), 2u);
    EXPECT_EQ(*copy->GetLocales().GetAt(1), 0x040Cu);
    EXPECT_EQ(copy->GetCurrentLocale(), 0x040Cu);
    EXPECT_EQ(copy->GetDefaultFont(), font);
    ASSERT_EQ(copy->GetAppSkins().GetCount(), 1u);
    // The same skin object, not an equal one. Whoever changes a skin in place through the copy
    // therefore changes it for the source as well.
    EXPECT_EQ(copy->GetAppSkins().GetAt(0)->Get(), skins.GetAt(0)->Get());
    // A null source gives a null copy, so a caller may pass on a description it does not have.
    EXPECT_FALSE(CopyApplicationDescriptor(nullptr));
}

// Creates the window from the editor's skin by its descriptor name, without the open request, so a
// failure here points to the skin description and not to the editor's behaviour. The other tests
// fetch these children by the same names.
TEST_F(AppEditDlgTest, TheEditorSkinBuildsTheDialogWithEveryChild)
{
    const RCPtr<LControl> dialog = CreateEditorWindow(WString(LAppEditDlg::kDescriptorName));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsA<LAppEditDlg>(*dialog));
    // A path with a slash steps down one level for each part: "panelSkinAndFont/panelFont" is the
    // child panelFont of the child panelSkinAndFont. Each entry checks the type as well as the
    // name, because the editor and these tests cast the children to those types.
    EXPECT_TRUE(HasChildren(*dialog, {
                                         Expect<LMainMenu>(u"mainMenu"),
                                         Expect<LControl>(u"panelSkinAndFont"),
                                         Expect<LFontSelectionPanel>(u"panelSkinAndFont/panelFont"),
                                         Expect<LAppSkinsPanel>(u"panelSkinAndFont/panelSkins"),
                                         Expect<LControlEditStringPropertyPanel>(u"panelStringTable"),
                                         Expect<LAppChildrenPanel>(u"panelAppChildren"),
                                         Expect<LPanel>(u"panelAppName"),
                                         Expect<LTextBox>(u"panelAppName/textBox"),
                                     }));
    // The string-table page plays its string-table role.
    const auto* strings =
        dynamic_cast<LControlEditStringPropertyPanel*>(dialog->GetChild(WString(u"panelStringTable")).Get());
    ASSERT_NE(strings, nullptr);
    EXPECT_TRUE(strings->GetLanguageBox());
    // The goto-child item is item 1 of menu 1.
    const RCPtr<LMainMenu> menu = RCPtr<LMainMenu>::Downcast(dialog->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(menu);
    const RCPtr<LMenuDescriptor> gotoMenu = menu->GetMenuDescriptor(LAppEditDlg::kGotoMenu);
    ASSERT_TRUE(gotoMenu);
    // kGotoChildItem is an index, so the count has to be greater than it: index 1 needs at least
    // two items.
    ASSERT_GT(gotoMenu->GetItemCount(), LAppEditDlg::kGotoChildItem);
}

// Follows one request from the posted command to the filled window, then repeats it to show that
// there is a single editor: the second Open() gives the same pointer and adds no root window.
TEST_F(AppEditDlgTest, TheRequestOpensOneEditorShowingTheCurrentSkin)
{
    // Taken before the request so that the checks hold whatever number of windows the fixture
    // application opens by itself: the editor adds one to it.
    const std::uint32_t windowsBefore = app->GetRootWindowCount();
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(app->GetRootWindowCount(), windowsBefore + 1);
    EXPECT_EQ(Title(*editor), "Edit Application: Demo");
    EXPECT_FALSE(editor->HasUnexportedChanges());
    const RCPtr<LTextBox> nameBox =
        RCPtr<LTextBox>::Downcast(editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox")));
    ASSERT_TRUE(nameBox);
    EXPECT_EQ(AString(nameBox->GetText()).GetString(), std::string("Demo"));

    // The goto-child submenu lists the current skin's top-level controls.
    ASSERT_EQ(editor->GetChildNames().GetCount(), 2u);
    EXPECT_EQ(AString(*editor->GetChildNames().GetAt(0)).GetString(), std::string("mainControl"));
    EXPECT_EQ(AString(*editor->GetChildNames().GetAt(1)).GetString(), std::string("dialogAbout"));
    const RCPtr<LMenuDescriptor> gotoMenu = editor->GetMainMenu()->GetMenuDescriptor(LAppEditDlg::kGotoMenu);
    ASSERT_TRUE(gotoMenu);
    const RCPtr<LMenuItemDescriptor> gotoChild = gotoMenu->GetItem(LAppEditDlg::kGotoChildItem);
    ASSERT_TRUE(gotoChild);
    ASSERT_EQ(gotoChild->GetItemCount(), 2u);
    EXPECT_EQ(AString(gotoChild->GetItem(1)->GetLabel()).GetString(), std::string("dialogAbout"));
    // The id does not tell the controls apart. The item's index in the activation parameter does,
    // as when the class rename test sends index 1 of this submenu to open dialogAbout.
    EXPECT_EQ(AString(gotoChild->GetItem(1)->GetNotificationId()).GetString(), std::string("NID_MENU_GOTO_CHILD"));
    MenuItemState state;
    // Asks the editor for the item's state directly, as no menu is opened in the test. The submenu
    // item counts as enabled while the current skin has a control at that index.
    editor->UpdateMenuItem(gotoMenu, 1, WString(u"NID_MENU_GOTO_CHILD"), state);
    EXPECT_TRUE(state.enabled);

    // A second request raises the same editor.
    EXPECT_EQ(Open(), editor);
    EXPECT_EQ(app->GetRootWindowCount(), windowsBefore + 1);
}

// A selection in one page has to reach the others: the child names, the string-table page and the
// children page all move from the application's current skin to the selected one.
TEST_F(AppEditDlgTest, ThePagesFollowTheSkinSelectedInTheSkinsPage)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    const RCPtr<LControl> skinsPage = editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins"));
    const RCPtr<LMultiColumnListBox> skins =
        RCPtr<LMultiColumnListBox>::Downcast(skinsPage->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(skins);
    ASSERT_EQ(skins->GetRowCount(), 3) << "the two skins and the editor's own";
    // The selection is the only trigger. No idle pass follows, so the checks below also show that
    // the pages have changed by the time SelectRows returns.
    skins->SelectRows(skins->FindRow(WString(u"Skin2"), 0, true), -1, true);
    // Skin2 has one top-level control where Skin1 has two, so the count falling from 2 to 1 shows
    // that the list was rebuilt and not added to.
    ASSERT_EQ(editor->GetChildNames().GetCount(), 1u);
    const auto* strings =
        dynamic_cast<LControlEditStringPropertyPanel*>(editor->GetChild(WString(u"panelStringTable")).Get());
    ASSERT_NE(strings, nullptr);
    ASSERT_TRUE(strings->GetAppSkin());
    EXPECT_EQ(AString(strings->GetAppSkin()->GetName().name).GetString(), std::string("Skin2"));
    const auto* children = dynamic_cast<LAppChildrenPanel*>(editor->GetChild(WString(u"panelAppChildren")).Get());
    ASSERT_NE(children, nullptr);
    // Both pages hold the same skin object. If each had its own, an edit in one page would not
    // show in the other.
    EXPECT_EQ(children->GetAppSkin(), strings->GetAppSkin());

    // A control of a skin the application does not show is edited by its
    // description.
    const ConstRCPtr<LControlEditDlg> controlEditor = editor->OpenChildEditor(WString(u"mainControl"), false);
    ASSERT_TRUE(controlEditor);
    // Compared with the first control of the skin the string page shows, which was just checked to
    // be Skin2. The name mainControl alone would prove little, because Skin1 has a control of that
    // name too.
    EXPECT_EQ(controlEditor->GetWorkingDescriptor()->GetIdentifier()->GetText(),
              (*strings->GetAppSkin()->GetControls().GetAt(0))->GetIdentifier()->GetText());
    // An unknown name gives null and opens nothing, so callers have to check the result.
    EXPECT_FALSE(editor->OpenChildEditor(WString(u"noSuchControl"), false));
    // The control editor opened above is still open. With no edits made, closing succeeds although
    // no answer for a message box was set.
    EXPECT_TRUE(editor->CloseEditor());
}

// Runs the same life cycle for each kind of edit: open a clean editor, make one edit, see the
// changed mark, be refused the close on No, close on Yes. A new kind of edit needs only a new row
// in the table.
TEST_F(AppEditDlgTest, EveryEditMarksTheEditorChangedAndClosingAsks)
{
    struct Edit {
        // Goes into SCOPED_TRACE, so a failure inside the loop says which row it belongs to.
        const char* what;
        // Performs the edit on the open editor. It returns nothing, which the ASSERT macros inside
        // some of these functions require.
        std::function<void(LAppEditDlg&)> make;
        // A page's edit hands the working copy to the running application.
        bool publishes = true;
    };
    // Builds an edit that lets the page at path report a changed value. The page itself sends the
    // notification, so the test covers what the editor does with it and not how the page notices a
    // change.
    const auto valueChange = [](const char16_t* path) {
        return [path](LAppEditDlg& editor) {
            // A second owning pointer to an editor the loop already holds. The count is kept in
            // the object, so dropping this one does not destroy it.
            RCPtr<LControl> page(&editor);
            std::u16string rest(path);
            // Each round steps into the part before the slash and cuts it off with the slash. For
            // "panelSkinAndFont/panelFont" there is one round, which leaves "panelFont" as the
            // child to report the change; for "panelStringTable" there is none and the child is
            // the editor's own.
            for (std::size_t slash; (slash = rest.find(u'/')) != std::u16string::npos; rest.erase(0, slash + 1)) {
                page = page->GetChild(WString(rest.substr(0, slash).c_str()));
            }
            page->GetChild(WString(rest.c_str()))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
        };
    };
    // A named item renamed from its name box's menu in the main control's
    // editor, the person typing newName into the rename dialog.
    const auto renameInControlEditor = [](const char16_t* box, const char16_t* newName) {
        return [box, newName](LAppEditDlg& editor) {
            const ConstRCPtr<LControlEditDlg> controlEditor = editor.OpenChildEditor(WString(u"mainControl"), false);
            // In a lambda an ASSERT leaves only the lambda. The loop goes on, and its check for
            // unexported changes then reports the edit that did not happen.
            ASSERT_TRUE(controlEditor);
            const RCPtr<LControl> nameBox = FindDescendant(*controlEditor, WString(box));
            // The rename item lives in the name box's context menu, so the box, its menu and the
            // receiver of that menu's commands are all needed before the command can be sent.
            ASSERT_TRUE(nameBox && nameBox->GetContextMenu() && nameBox->GetContextMenuReceiver());
            const WString before = nameBox->GetText();
            // Has to be installed before the command is sent: the rename dialog is modal and is
            // answered while ReceiveNotification is still running. The answer fills in the text
            // box and returns as the OK button would.
            LDialog::SetModalAnswer([newName](LDialog& dialog) {
                dialog.GetChild(WString(u"textBoxNewSkinName"))->SetText(WString(newName));
                return LDialog::kResultOK;
            });
            // Sent straight to the menu's receiver, with no distributor, in place of opening the
            // menu and clicking. The parameter carries the real context menu, so the receiver sees
            // the menu it belongs to.
            ConstCastRawPointer(nameBox->GetContextMenuReceiver())
                ->ReceiveNotification(
                    nullptr,
                    LNotification::Create(u"NID_RENAME_COMPONENT",
                                          LMenuActivationParam::Create(
                                              ConstRCPtr<LRefCountedObject>(nameBox->GetContextMenu().Get()), 0)));
            // The answer is static state of LDialog. Cleared here, it cannot answer a dialog that
            // a later row opens.
            LDialog::SetModalAnswer(nullptr);
            // Two checks, because the new name alone could have been there already: the text has
            // to differ from the old one and be the one typed.
            EXPECT_FALSE(nameBox->GetText() == before);
            EXPECT_TRUE(nameBox->GetText() == WString(newName));
        };
    };
    // The rows made in a control editor set publishes to false, and the loop then skips the check
    // that the running application uses the working copy. For the others the flag keeps its
    // default of true.
    const Edit edits[] = {
        {"a string-table edit", valueChange(u"panelStringTable")},
        {"a font edit", valueChange(u"panelSkinAndFont/panelFont")},
        {"a top-level control edit", valueChange(u"panelAppChildren")},
        {"a skin list edit", valueChange(u"panelSkinAndFont/panelSkins")},
        {"an edit in a control editor",
         [this](LAppEditDlg&) {
             // Only the post is made, with no control editor open: the application editor listens
             // to the notification centre, so the news alone marks it changed. The idle pass
             // delivers it.
             LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(
                 u"NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED");
             app->OnIdle(true);
         },
         false},
        {"a look renamed", renameInControlEditor(u"comboBoxLookName", u"L.renamed"), false},
        {"a part renamed", renameInControlEditor(u"comboTextBoxPartName", u"P.renamed"), false},
        {"a rename",
         [](LAppEditDlg& editor) {
             const RCPtr<LControl> box = editor.GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox"));
             // The name box asks before it takes a text. The parameter holds the new text first
             // and the old one second, and the editor takes over the name while it answers.
             box->Distribute(LNotification::Create(
                 u"NID_TEXTBOX_VALIDATING",
                 ConstRCPtr<LRefCountedObject>(new LTextValidationParams(WString(u"Renamed"), WString(u"Demo")))));
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const RCPtr<LAppEditDlg> editor = Open();
        ASSERT_TRUE(editor);
        // Each row has to start from an unchanged editor. A mark left over from the row before
        // would let the check after the edit pass without the edit doing anything.
        ASSERT_FALSE(editor->HasUnexportedChanges());
        edit.make(*editor);
        EXPECT_TRUE(editor->HasUnexportedChanges());
        // The last three characters are exactly "(*)". The title is also streamed, so a failure
        // shows all of it.
        EXPECT_EQ(Title(*editor).substr(Title(*editor).size() - 3), "(*)") << Title(*editor);
        if (edit.publishes) {
            // Compares the objects: the running application uses the editor's working copy itself,
            // so the edit shows in the application without an export.
            EXPECT_EQ(app->GetControlFactory()->GetApplicationDescriptor(), editor->GetEditedDescriptor());
        }

        messages.clear();
        // No keeps the editor: CloseEditor returns false after one question, and the editor is
        // still the open one, changes included.
        AnswerMessages(LDialog::kResultNo);
        EXPECT_FALSE(editor->CloseEditor());
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);

        AnswerMessages(LAppEditDlg::kAnswerYes);
        EXPECT_TRUE(editor->CloseEditor());
        // The list was not cleared between the two tries, so 2 means one question for each.
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_FALSE(LAppEditDlg::GetOpenAppEditor());
        app->OnIdle(true);
    }
}

// Guards against a false mark: filling, laying out and focusing the pages must not count as an
// edit, or each visit to the editor would end in a question.
TEST_F(AppEditDlgTest, AnEditorWithoutChangesClosesWithoutAsking)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    // What the pages do once shown (layout, focus) is no edit.
    for (int pass = 0; pass < 3; ++pass) {
        // The first pass gets true and the two after it false, so both kinds of idle call run over
        // the shown pages before the state is read.
        app->OnIdle(pass == 0);
    }
    EXPECT_FALSE(editor->HasUnexportedChanges());
    // With No as the answer an unexpected question would show twice, as a close that fails and as
    // an entry in messages.
    AnswerMessages(LDialog::kResultNo);
    EXPECT_TRUE(editor->CloseEditor());
    EXPECT_TRUE(messages.empty());
}

// The exit is a posted command that the editor can refuse. The same changed editor is tried twice,
// first with No and then with Yes.
TEST_F(AppEditDlgTest, ExitingAsksTheChangedEditorAndExitsOnlyOnYes)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    editor->GetChild(WString(u"panelStringTable"))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();

    AnswerMessages(LDialog::kResultNo);
    center->PostNotification(LFrameworkApp::kExitCommand);
    app->OnIdle(true);
    // The refusal has to stop the whole exit and not only keep the window: the application is not
    // exiting and the editor is still the open one.
    EXPECT_FALSE(app->IsExiting());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);

    AnswerMessages(LAppEditDlg::kAnswerYes);
    // Posted again because the first command was refused. The edit is not repeated: No changed
    // nothing about the editor.
    center->PostNotification(LFrameworkApp::kExitCommand);
    app->OnIdle(true);
    EXPECT_TRUE(app->IsExiting());
    // Asked once, though the exit closes the editor's window as well.
    EXPECT_EQ(messages.size(), 2u);
}

// Two kinds of edits are open at once: the application editor is marked changed, and a control
// editor holds a working copy that differs from its baseline. The one agreement has to cover both,
// or a control editor would be left without its application editor.
TEST_F(AppEditDlgTest, AgreeingToLoseTheChangesClosesControlEditorsWithEditsToo)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    const ConstRCPtr<LControlEditDlg> controlEditor = editor->OpenChildEditor(WString(u"mainControl"), false);
    ASSERT_TRUE(controlEditor);
    // Marks the application editor as changed, as a control editor does after an edit. The working
    // copy is altered separately below, since this post carries no edit itself.
    LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(
        u"NID_CONTROL_EDIT_DLG_DESCRIPTOR_UPDATED");
    app->OnIdle(true);
    ASSERT_TRUE(editor->HasUnexportedChanges());
    // The control editor's copy differs from what was last exported.
    const RCPtr<LControlDescriptor> working = ConstCastRCPtr(controlEditor->GetWorkingDescriptor());
    // The layout is changed on a clone. Changing it in place would change it for each holder of
    // the same object, and the baseline could then still compare equal to the working copy.
    const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(working->GetLayout()->Clone()));
    layout->xSize.absOffset += 10;
    working->SetLayoutDescriptor(layout);
    // Makes sure that the control editor really has something to lose; without this the test could
    // pass with an unchanged one.
    ASSERT_FALSE(working->IsEqual(controlEditor->GetBaselineDescriptor()));

    AnswerMessages(LDialog::kResultNo);
    EXPECT_FALSE(editor->CloseEditor());
    // After No the control editor stays open too. The refusal has to come before any editor is
    // closed, or half of the windows would be gone although the person said No.
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);

    AnswerMessages(LAppEditDlg::kAnswerYes);
    EXPECT_TRUE(editor->CloseEditor());
    // Closing the application editor closed the control editor with it, in spite of that editor's
    // own differences.
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
    EXPECT_FALSE(LAppEditDlg::GetOpenAppEditor());
}

TEST_F(AppEditDlgTest, AnEmptyNameIsRefusedAndTheOldOneShown)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    // Kept in a variable because the editor answers by changing this object: its text and its
    // accept flag are read back after Distribute returns. The new text is empty, the old one is
    // "Demo".
    const ConstRCPtr<LTextValidationParams> params(new LTextValidationParams(WString(), WString(u"Demo")));
    editor->GetChild(WString(u"panelAppName"))
        ->GetChild(WString(u"textBox"))
        ->Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATING", params));
    EXPECT_EQ(AString(params->GetText()).GetString(), std::string("Demo"));
    // The change is accepted, but with the old text put back in place of the empty one. The box
    // therefore shows "Demo" again, and the application is neither renamed nor marked changed.
    EXPECT_TRUE(params->GetAccept());
    EXPECT_EQ(Title(*editor), "Edit Application: Demo");
    EXPECT_FALSE(editor->HasUnexportedChanges());
}

TEST_F(AppEditDlgTest, AFailedExportIsReportedAndKeepsTheChanges)
{
    // The tests' application has no skin source folder: nothing can be saved.
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    editor->GetChild(WString(u"panelStringTable"))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    // Made after the edit and before the export, so that its count speaks for this export alone.
    AppEditorPostCounter exported(u"NID_APP_EDITS_EXPORTED");
    AnswerMessages(1);
    // The result is S_OK although nothing was written, so it does not tell whether the files were
    // saved. That shows in the message box, in the missing notification and in the changes still
    // being there.
    EXPECT_EQ(LAppEditDlg::ExportFromOpenEditor(), S_OK);
    // Gives a posted notification the chance to arrive. Without this pass a count of 0 could mean
    // that the post was still waiting.
    app->OnIdle(true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Export Skin Files: The skin files could not be written: no skin folder is chosen. "
                           "ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts.");
    EXPECT_EQ(exported.Count(), 0);
    EXPECT_TRUE(editor->HasUnexportedChanges());
}

// Gives each test a skin folder of its own: the fixture's description, the skeleton templates and
// nothing else. The application runs on that folder and exports into it, so tests can put
// obstacles there and compare the files afterwards.
class AppEditDlgExportTest : public AppEditDlgTest {
protected:
    // The order counts: first the files, then the scope that names the folder as the place to
    // export to, and last the application, which reads its description from the folder as it
    // starts.
    void SetUp() override
    {
        mFolder.Write("AppSkins/Application.dsc", ReadAppEditorFile(kAppEditorFixture / "Application.dsc"));
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name,
                          ReadAppEditorFile(kAppEditorFixture.parent_path() / "Skeleton" / name));
        }
        mScope = std::make_unique<SkinSourceFolderScope>(mFolder.Folder());
        StartApplication(mFolder.Folder());
    }
    // The reverse of SetUp: the application goes first, while its skin source folder is still in
    // force, and the scope ends after it.
    void TearDown() override
    {
        AppEditDlgTest::TearDown();
        mScope.reset();
    }

    // Opens the editor, marks it changed and exports, answering the one box
    // the export may show; null (a failure) when no editor opened.
    RCPtr<LAppEditDlg> OpenChangeAndExport()
    {
        const RCPtr<LAppEditDlg> editor = Open();
        if (!editor) {
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded by hand and null returned. The caller's own ASSERT then ends the test.
            ADD_FAILURE() << "no application editor";
            return nullptr;
        }
        editor->GetChild(WString(u"panelStringTable"))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
        AnswerMessages(1);
        LAppEditDlg::ExportFromOpenEditor();
        // Delivers what the export posted, so a counter made before this call is up to date when
        // it returns.
        app->OnIdle(true);
        return editor;
    }

    // Declared before mScope, so it is destroyed after it: the folder outlives the scope that
    // points to it, even if TearDown did not reset the scope.
    SkinTestFolder mFolder;
    std::unique_ptr<SkinSourceFolderScope> mScope;
};

// Exports by the menu command, from the edit to the files on disk. The new baseline shows in the
// editor: the mark is gone, the title is the bare new name, and closing asks nothing.
TEST_F(AppEditDlgExportTest, AnExportWritesTheSkinFolderAndTakesANewBaseline)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    editor->GetChild(WString(u"panelAppName"))
        ->GetChild(WString(u"textBox"))
        ->Distribute(LNotification::Create(
            u"NID_TEXTBOX_VALIDATING",
            ConstRCPtr<LRefCountedObject>(new LTextValidationParams(WString(u"Renamed"), WString(u"Demo")))));
    AppEditorPostCounter exported(u"NID_APP_EDITS_EXPORTED");
    AnswerMessages(1);
    // Sent from the root window as a menu click would be, where other tests call
    // ExportFromOpenEditor directly.
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_FILE_EXPORT"));
    app->OnIdle(true);
    // The text after the comparison is evaluated only when the check fails, and then shows what
    // the unexpected box said.
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : messages.front());
    EXPECT_EQ(exported.Count(), 1);
    EXPECT_FALSE(editor->HasUnexportedChanges());
    EXPECT_EQ(Title(*editor), "Edit Application: Renamed");
    const std::string saved = ReadAppEditorFile(mFolder.Path() / "AppSkins" / "Application.dsc");
    // Searched with its quotes, so that only the complete JSON string counts and not a longer name
    // that contains it.
    EXPECT_NE(saved.find("\"Renamed\""), std::string::npos);
    // An export writes more than the description: the registrations and the class list come from
    // the same command and have to exist after it.
    EXPECT_TRUE(std::filesystem::exists(mFolder.Path() / "GeneratedCode" / "ControlClassRegistrations.h"));
    EXPECT_TRUE(std::filesystem::exists(mFolder.Path() / "AppSkins" / "Application.classes"));
    AnswerMessages(LDialog::kResultNo);
    // The answer is No, so a close that succeeds proves that no question was asked.
    EXPECT_TRUE(editor->CloseEditor()) << "nothing is left to ask about";
}

// Two edits follow each other on one working copy. Adding the skin must not go back to a
// description that still has the old name, so the saved file has to hold both the new name and the
// new skin.
TEST_F(AppEditDlgExportTest, ASkinAddedAfterARenameIsExportedUnderTheNewName)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    editor->GetChild(WString(u"panelAppName"))
        ->GetChild(WString(u"textBox"))
        ->Distribute(LNotification::Create(
            u"NID_TEXTBOX_VALIDATING",
            ConstRCPtr<LRefCountedObject>(new LTextValidationParams(WString(u"Renamed"), WString(u"Demo")))));
    // Answers the dialog that the add button opens. It is installed before the click because the
    // dialog runs while the click is being handled.
    LDialog::SetModalAnswer([](LDialog& dialog) {
        RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxSkinName")))->SetText(WString(u"Night"));
        return LDialog::kResultOK;
    });
    editor->GetChild(WString(u"panelSkinAndFont"))
        ->GetChild(WString(u"panelSkins"))
        ->GetChild(WString(u"buttonAddSkin"))
        ->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    // Checked before the export, with no idle pass: the click alone has put the skin into the
    // working copy, and the running application uses that copy.
    EXPECT_TRUE(editor->GetEditedDescriptor()->FindAppSkin(AppSkinName(WString(u"Night"), WStringArray())));
    EXPECT_EQ(app->GetControlFactory()->GetApplicationDescriptor(), editor->GetEditedDescriptor());

    AnswerMessages(1);
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_FILE_EXPORT"));
    app->OnIdle(true);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : messages.front());
    EXPECT_FALSE(editor->HasUnexportedChanges());
    const nlohmann::json saved =
        nlohmann::json::parse(ReadAppEditorFile(mFolder.Path() / "AppSkins" / "Application.dsc"));
    // The file is parsed here, so the name is compared as the value of its key. A missing key
    // makes at() throw, which fails the test.
    EXPECT_EQ(saved.at("name"), "Renamed");
    std::vector<std::string> skins;
    for (const nlohmann::json& skin : saved.at("skins")) {
        skins.push_back(skin.at("name").get<std::string>());
    }
    // Compares names, order and number together: the new skin stands after the two old ones, and
    // the editor's own skin, which the skins page lists as well, is not saved.
    EXPECT_EQ(skins, (std::vector<std::string>{"Skin1", "Skin2", "Night"}));
}

TEST_F(AppEditDlgExportTest, AGeneratorThatFailsStopsTheExportWhichIsReportedAndKeepsTheChanges)
{
    // A class list that is no JSON: the class list step throws.
    mFolder.Write("AppSkins/Application.classes", "{ not json");
    AppEditorPostCounter exported(u"NID_APP_EDITS_EXPORTED");
    const RCPtr<LAppEditDlg> editor = OpenChangeAndExport();
    ASSERT_TRUE(editor);
    ASSERT_EQ(messages.size(), 1u);
    // Only the fixed start of the message is compared. The rest is the cause the failing step
    // gave, and it is streamed on failure.
    EXPECT_NE(messages[0].find("Export Skin Files: The export stopped: "), std::string::npos) << messages[0];
    EXPECT_EQ(exported.Count(), 0);
    EXPECT_TRUE(editor->HasUnexportedChanges());
    // The steps after the failing one did not run.
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "GeneratedCode" / "ControlClassRegistrations.h"));
}

// A file where a folder of the export belongs stops the export before it
// writes anything: the description, which it could write, stays the same
// file with the same bytes.
TEST_F(AppEditDlgExportTest, AFileWhereAFolderOfTheExportBelongsStopsItBeforeItWritesAnything)
{
    // What stands in the way, and the sentence that names it.
    struct Case {
        // Shown by SCOPED_TRACE when a check of this case fails.
        const char* what;
        // Puts the obstacle into the skin folder, whose path it receives.
        std::function<void(const std::filesystem::path&)> block;
        // The closing sentence of the box, which names the obstacle and the reason. It starts with
        // a space because it is appended to the common part of the message.
        std::string named;
    };
    // The second case tests the order: the class list is written after the description, so an
    // export that found the obstacle only on reaching it would already have replaced the
    // description.
    const std::vector<Case> cases = {
        {"a file where the generated-code folder belongs",
         [this](const std::filesystem::path&) { mFolder.Write("GeneratedCode", "a file, not a folder"); },
         " The folder " + (mFolder.Path() / "GeneratedCode").string() + " could not be made: a file has that name."},
        {"a folder where the control-class list belongs, written after the description",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directories(root / "AppSkins" / "Application.classes");
         },
         " " + (mFolder.Path() / "AppSkins" / "Application.classes").string() +
             " could not be written: a folder has that name."},
    };
    const std::filesystem::path description = mFolder.Path() / "AppSkins" / "Application.dsc";
    // The bytes alone could not show that the file was written again with the same content, so its
    // inode and modification time are kept as well. A replaced file has another inode, and one
    // rewritten in place has a new time.
    const std::string before = ReadAppEditorFile(description);
    struct stat was{};
    ASSERT_EQ(::stat(description.c_str(), &was), 0);
    // One editor and one edit serve both cases: a failed export keeps the changes, so the second
    // case again has something to export.
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    editor->GetChild(WString(u"panelStringTable"))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    AnswerMessages(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.block(mFolder.Path());
        messages.clear();
        LAppEditDlg::ExportFromOpenEditor();
        app->OnIdle(true);
        // Compares the whole list, so it also checks that exactly one box appeared.
        EXPECT_EQ(messages,
                  std::vector<std::string>{"Export Skin Files: The skin files could not be written to the "
                                           "skin folder " +
                                           mFolder.Path().string() +
                                           " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts)." + c.named});
        EXPECT_TRUE(editor->HasUnexportedChanges());
        EXPECT_EQ(ReadAppEditorFile(description), before);
        struct stat now{};
        ASSERT_EQ(::stat(description.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "the description was replaced";
        EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        // Removes what either case put there, so the next one meets only its own obstacle.
        // remove_all takes files and folders alike and does not mind a path that does not exist.
        std::filesystem::remove_all(mFolder.Path() / "GeneratedCode");
        std::filesystem::remove_all(mFolder.Path() / "AppSkins" / "Application.classes");
    }
}

// An export that cannot write a file names the file and the cause, and
// keeps the changes.
TEST_F(AppEditDlgExportTest, AFileTheExportCannotWriteIsNamedWithItsCause)
{
    // A folder with the class list's name cannot be opened as a file, which makes the failure
    // certain without changing any access rights.
    std::filesystem::create_directories(mFolder.Path() / "AppSkins" / "Application.classes");
    const RCPtr<LAppEditDlg> editor = OpenChangeAndExport();
    ASSERT_TRUE(editor);
    const std::string list = (mFolder.Path() / "AppSkins" / "Application.classes").string();
    // The message has three parts: the folder of the export, how that folder is chosen, and the
    // file with its cause.
    EXPECT_EQ(messages, std::vector<std::string>{"Export Skin Files: The skin files could not be written to the skin "
                                                 "folder " +
                                                 mFolder.Path().string() +
                                                 " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts). " +
                                                 list + " could not be written: a folder has that name."});
    EXPECT_TRUE(editor->HasUnexportedChanges());
    // The obstacle is still a folder with nothing in it: the export neither replaced it nor left a
    // partial file inside.
    EXPECT_TRUE(std::filesystem::is_empty(list));
}

// A tree whose own Application.dsc is read before the exported one (a copy
// of a description folder): the export says so, naming both files.
TEST_F(AppEditDlgExportTest, AnExportThatTheNextStartWouldNotReadSaysWhichFileHidesIt)
{
    const std::string original = ReadAppEditorFile(kAppEditorFixture / "Application.dsc");
    // The same text as the fixture's description, at the top of the tree, where the loader looks
    // before it looks in AppSkins.
    mFolder.Write("Application.dsc", original);
    AppEditorPostCounter exported(u"NID_APP_EDITS_EXPORTED");
    const RCPtr<LAppEditDlg> editor = OpenChangeAndExport();
    ASSERT_TRUE(editor);
    const std::string top = (mFolder.Path() / "Application.dsc").string();
    const std::string written = (mFolder.Path() / "AppSkins" / "Application.dsc").string();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Export Skin Files: The skin files were written, but the next start will not show them: "
                            "it reads " +
                            top + ", which the loader finds before the exported " + written + ". Delete or rename " +
                            top + " (or copy the exported file over it) to start with the exported description."});
    // The box is a notice and not a failure: the files were written, so the export is announced
    // once and the editor counts as unchanged.
    EXPECT_EQ(exported.Count(), 1);
    EXPECT_FALSE(editor->HasUnexportedChanges());
    EXPECT_EQ(ReadAppEditorFile(top), original) << "the loader's order and the tree's files stay";

    // Without the top-level file the export is read next time: nothing to say.
    std::filesystem::remove(top);
    // Cleared so that the notice from the first export is not taken for one from the second, which
    // runs with no new edit.
    messages.clear();
    LAppEditDlg::ExportFromOpenEditor();
    // messages.front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The temporary files an export left when it was ended by force are removed
// by the next export; other files stay.
TEST_F(AppEditDlgExportTest, AnExportRemovesTheTemporaryFilesOfAnExportThatWasKilled)
{
    // The pattern of a leftover is a dot, the name of a file the export writes, another dot and
    // six letters or digits, as in ".Application.dsc.Ab12Cd". The four entries cover different
    // folders that an export writes to.
    const std::vector<std::string> stale = {
        "AppSkins/.Application.dsc.Ab12Cd", "SharedComponents/Skins/.Framework.Skinning.appskin.x9Y8z7",
        "AppSkins/Demo.Dialog/.Main.skn.Qw12Er", "GeneratedCode/.StringTables.h.000aaa"};
    // Each name misses one part of the pattern: notes.txt is no file of the export, "bak" has
    // three characters and not six, and the last one has the right name but lies at the top of the
    // tree, outside the folder of the exported file.
    const std::vector<std::string> kept = {"AppSkins/.notes.txt.Ab12Cd", "AppSkins/.Application.dsc.bak",
                                           ".Application.dsc.Ab12Cd"};
    for (const std::string& name : stale) {
        mFolder.Write(name, "partial");
    }
    for (const std::string& name : kept) {
        mFolder.Write(name, "kept");
    }
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    AnswerMessages(1);
    // Called without an edit first: removing leftovers is part of any export and does not depend
    // on changes.
    LAppEditDlg::ExportFromOpenEditor();
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (const std::string& name : stale) {
        EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / name)) << name;
    }
    for (const std::string& name : kept) {
        // The content is compared, which also proves that the file exists, since a missing one
        // would read as empty.
        EXPECT_EQ(ReadAppEditorFile(mFolder.Path() / name), "kept") << name;
    }
}

// Renames one class twice in the same control editor. Each click on the rename button runs through
// the name dialog, the question, the change of the description and the export, and the checks look
// at both ends: the exact question and the files.
TEST_F(AppEditDlgExportTest, AClassRenameInAControlEditorIsExportedAtOnce)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    // Go To > Top-Level Control > dialogAbout: its editor, on its description.
    const RCPtr<LMenuItemDescriptor> gotoChild =
        editor->GetMainMenu()->GetMenuDescriptor(LAppEditDlg::kGotoMenu)->GetItem(LAppEditDlg::kGotoChildItem);
    // The index 1 is the place of dialogAbout in the submenu, after mainControl at 0. The
    // parameter carries the submenu item itself as the menu, because that is where the index
    // counts.
    ConstCastRawPointer(editor->GetRootWindow())
        ->Distribute(LNotification::Create(
            u"NID_MENU_GOTO_CHILD", LMenuActivationParam::Create(ConstRCPtr<LRefCountedObject>(gotoChild.Get()), 1)));
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    const RCPtr<LControlEditDlg> controlEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    // The first case below starts from this class name, so it is checked before anything is
    // renamed.
    EXPECT_EQ(AString(controlEditor->GetWorkingDescriptor()->GetClassName()).GetString(),
              std::string("Demo.AboutDialog"));

    AppEditorPostCounter exported(u"NID_APP_EDITS_EXPORTED");
    // Yes to the question before the rename, No to any other.
    app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
        messages.push_back(std::string(AString(caption).GetString()) + ": " + AString(text).GetString());
        return caption == WString(u"Rename Class") ? LAppEditDlg::kAnswerYes : LDialog::kResultNo;
    });
    // The page is reached through the tab control and its page name, as it is no direct child of
    // the dialog.
    const RCPtr<LControl> classPage =
        RCPtr<LTabControl>::Downcast(controlEditor->GetChild(WString(u"tabControl")))->GetPage(WString(u"class"));
    ASSERT_TRUE(classPage);
    // Worked out before the table, because the expected questions contain the full path of the
    // description.
    const std::string description = (mFolder.Path() / "AppSkins" / "Application.dsc").string();
    // The question says what the export that follows writes besides the
    // rename, and which generated files name a class this program has no
    // code for: none for a name of the framework's own.
    struct Case {
        const char* what;
        // Adds an edit in the string-table page before the rename, which has to bring the sentence
        // about other unexported edits into the question.
        bool editedBefore;
        // The class name before the rename, which must be gone from the saved description
        // afterwards.
        const char16_t* from;
        const char16_t* to;
        // The complete text with its caption, so any change to the wording in the editor has to be
        // made here too.
        std::string question;
    };
    // The cases build on each other: the second starts from Demo.InfoDialog, the name the first
    // one gave. They cannot be reordered or run alone.
    const Case cases[] = {
        {"an application class, nothing else edited", false, u"Demo.AboutDialog", u"Demo.InfoDialog",
         "Rename Class: Rename the class Demo.AboutDialog to Demo.InfoDialog? 1 control of the application has it: "
         "it gets the new class, and the export that follows writes the change at once.\n\nThis program has no "
         "code for the class Demo.InfoDialog: the exported description then starts only in a program built with "
         "code for that class (the export lists the class in AppSkins/Application.classes and "
         "GeneratedCode/ControlClassRegistrations.h). A program without that code, this one included, refuses the "
         "description until the class Demo.InfoDialog is edited back to Demo.AboutDialog by hand in " +
             description + ": the editor cannot open the description then."},
        {"a framework class, after an edit not yet exported", true, u"Demo.InfoDialog", u"Framework.Caption",
         "Rename Class: Rename the class Demo.InfoDialog to Framework.Caption? 1 control of the application has "
         "it: it gets the new class, and the export that follows writes the change at once. That export also "
         "writes every other edit not yet exported.\n\nThis program has no code for the class Framework.Caption: "
         "the exported description then starts only in a program built with code for that class. A program "
         "without that code, this one included, refuses the description until the class Framework.Caption is "
         "edited back to Demo.InfoDialog by hand in " +
             description + ": the editor cannot open the description then."},
    };
    int exports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.editedBefore) {
            editor->GetChild(WString(u"panelStringTable"))->Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
            ASSERT_TRUE(editor->HasUnexportedChanges());
        }
        messages.clear();
        const std::u16string to(c.to);
        // The answer stays installed after this round of the loop, so it captures its own copy of
        // the name.
        LDialog::SetModalAnswer([to](LDialog& dialog) {
            RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxNewSkinName")))
                ->ReplaceText(WString(to.c_str()), true);
            return LDialog::kResultOK;
        });
        // One click starts the whole chain. The idle pass after it delivers the notification that
        // the counter waits for.
        classPage->GetChild(WString(u"renameClassButton"))->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
        app->OnIdle(true);
        EXPECT_EQ(controlEditor->GetWorkingDescriptor()->GetClassName(), WString(c.to));
        // Only the rename question may appear. Any other box would be recorded as a second entry
        // and be answered No.
        ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? std::string("no question was asked") : messages.back());
        EXPECT_EQ(messages.front(), c.question);
        // Counts up before comparing: 1 after the first case and 2 after the second, so each
        // rename exports exactly once.
        EXPECT_EQ(exported.Count(), ++exports);
        // In the second case this covers the earlier string-table edit too: the export at the end
        // of the rename has written it, as the question said it would.
        EXPECT_FALSE(editor->HasUnexportedChanges());
        // The skin files carry the new name.
        const std::string saved = ReadAppEditorFile(description);
        EXPECT_NE(saved.find("\"" + std::string(AString(WString(c.to)).GetString()) + "\""), std::string::npos);
        // With the quotes included, the old name is searched as a complete string. Not finding it
        // shows that no control kept the old class.
        EXPECT_EQ(saved.find("\"" + std::string(AString(WString(c.from)).GetString()) + "\""), std::string::npos);
        // Checked only after the first rename, since the second takes Demo.InfoDialog away again.
        // The C++ name follows from the class name: Demo.InfoDialog becomes LDemo_InfoDialog, with
        // an L in front and the dot turned into an underscore.
        if (exports == 1) {
            EXPECT_NE(ReadAppEditorFile(mFolder.Path() / "GeneratedCode" / "ControlClassRegistrations.h")
                          .find("RegisterControlClass(_T(\"Demo.InfoDialog\"), LControl::Create<LDemo_InfoDialog>);"),
                      std::string::npos);
        }
    }
    // No generated file names the framework-named class.
    for (const char* generated : {"AppSkins/Application.classes", "GeneratedCode/ControlClassRegistrations.h"}) {
        EXPECT_EQ(ReadAppEditorFile(mFolder.Path() / generated).find("Framework.Caption"), std::string::npos)
            << generated;
    }

    // Closing the application editor closes its control editors; nothing
    // is left to ask about.
    EXPECT_TRUE(editor->CloseEditor());
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
}

TEST_F(AppEditDlgExportTest, ASkeletonSourceThatWasChangedIsReplacedOnlyWhenThePersonSaysYes)
{
    const std::filesystem::path templates = kAppEditorFixture.parent_path() / "Skeleton";
    for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
        mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name, ReadAppEditorFile(templates / name));
    }
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    AnswerMessages(LDialog::kResultNo);
    // The first export finds no skeleton to compare with, so it writes one and asks nothing, even
    // though the answer is set to No.
    ASSERT_EQ(LAppEditDlg::ExportFromOpenEditor(), S_OK);
    ASSERT_TRUE(messages.empty()) << messages.front();
    // The class of dialogAbout got its skeleton.
    std::filesystem::path source;
    // The source is found by its extension, so the test does not depend on how its file name is
    // built from the class name.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path() / "AppSkins" / "SkeletonSources")) {
        if (entry.path().extension() == ".cpp") {
            source = entry.path();
        }
    }
    ASSERT_FALSE(source.empty());
    // Kept to compare with at the end: after Yes the file has to have these bytes again.
    const std::string generated = ReadAppEditorFile(source);
    // Write takes a path inside the test folder, so the full path is made relative first. The new
    // content differs from the generated one, which is what makes the next export ask.
    mFolder.Write(std::filesystem::relative(source, mFolder.Path()).string(), "// filled in by hand\n");

    LAppEditDlg::ExportFromOpenEditor();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(source.filename().string()), std::string::npos) << messages[0];
    // After No the export leaves the file as the person wrote it.
    EXPECT_EQ(ReadAppEditorFile(source), "// filled in by hand\n");

    AnswerMessages(LAppEditDlg::kAnswerYes);
    LAppEditDlg::ExportFromOpenEditor();
    EXPECT_EQ(ReadAppEditorFile(source), generated);
}

TEST_F(AppEditDlgTest, TheSpreadsheetExportWritesTheChosenFile)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    // A folder for the sheet alone, since the application of this test runs directly on the
    // fixture folder.
    SkinTestFolder folder;
    const std::string path = (folder.Path() / "Demo.ts8").string();
    const auto runner = UseFileDialog(path);
    AnswerMessages(1);
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_GOTO_STRING_TABLE_EDITOR"));
    ASSERT_EQ(runner->asked.size(), 1u);
    EXPECT_TRUE(messages.empty());
    const std::string written = ReadAppEditorFile(path);
    // Compares with the sheet built from the edited description, so the command writes that text
    // unchanged, with nothing added by the file writing.
    EXPECT_EQ(written, MakeLocalisationSpreadsheet(*editor->GetEditedDescriptor()));
    // The French text stands in the last cell of its row: a tab before it, the line's end after
    // it, and an apostrophe that needs no escape between the quotes.
    EXPECT_NE(written.find("\t\"D'accord\"\n"), std::string::npos) << written;
    EXPECT_FALSE(editor->HasUnexportedChanges()) << "exporting texts changes nothing";

    // Cancelled: nothing written; a folder that does not exist: reported.
    std::filesystem::remove(path);
    // The runner is shared with the platform, so emptying its answer is enough to make the next
    // dialog a cancelled one.
    runner->answer.clear();
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_GOTO_STRING_TABLE_EDITOR"));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The parent folder does not exist, so the file cannot be created.
    runner->answer = (folder.Path() / "missing" / "Demo.ts8").string();
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_GOTO_STRING_TABLE_EDITOR"));
    // One box after three commands: neither the successful export nor the cancelled one said
    // anything.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be written"), std::string::npos) << messages[0];
}

// A chosen name holding a line break is written whole: the file its first
// line names is left as it was.
TEST_F(AppEditDlgTest, TheSpreadsheetExportToANameWithALineBreakLeavesTheFileOfItsFirstLine)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    SkinTestFolder folder;
    const std::string victim = (folder.Path() / "victim.ts8").string();
    std::ofstream(victim, std::ios::binary) << "victim's cells";
    // A line break is allowed in a file name on Linux. If the answer were cut at its first line,
    // what remained would be the path of victim, and that file would be overwritten.
    const std::string chosen = victim + "\nnew.ts8";
    UseFileDialog(chosen);
    AnswerMessages(1);
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_GOTO_STRING_TABLE_EDITOR"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadAppEditorFile(victim), "victim's cells");
    EXPECT_EQ(ReadAppEditorFile(chosen), MakeLocalisationSpreadsheet(*editor->GetEditedDescriptor()));
}

// The sheet as a spreadsheet program saves it: UTF-16 little-endian.
std::string AppEditorUtf16(const std::string& utf8)
{
    std::string bytes;
    // The text is turned into UTF-16 units first. A character that needs two units then comes out
    // as two in their order, so the loop needs no special case for it.
    const WString text(utf8.c_str());
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        // The low byte goes first: "A" is 0x0041 and becomes the bytes 41 and 00. No byte order
        // mark is put in front.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// zenity answers "(null)" for a chosen name it cannot give: neither command
// takes it as a file of the working folder, and a box says why.
TEST_F(AppEditDlgTest, ASpreadsheetDialogAnswerThatIsNoPathIsRefusedInABox)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    SkinTestFolder folder;
    // The working folder belongs to the whole process, so it is remembered here and put back
    // below.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // A readable sheet under exactly that name in the working folder. If the answer were taken as
    // a relative path, the import would find it and the export would overwrite it.
    folder.Write("(null)", AppEditorUtf16("APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\n"));
    const std::string before = ReadAppEditorFile((folder.Path() / "(null)").string());
    UseFileDialog("(null)");
    AnswerMessages(1);
    // Both commands get the same answer, and the list is cleared for each, so each has to show its
    // own box.
    for (const char16_t* command : {u"NID_MENU_GOTO_STRING_TABLE_EDITOR", u"NID_MENU_IMPORT_STRING_TABLES"}) {
        SCOPED_TRACE(AString(WString(command)).GetString());
        messages.clear();
        ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(command));
        EXPECT_EQ(messages.size(), 1u);
        // With no message the expression gives npos and the check fails, where messages[0] would
        // read past an empty vector. The loop uses EXPECT and not ASSERT, so the working folder is
        // restored even after a failure.
        EXPECT_NE(messages.empty() ? std::string::npos : messages[0].find("could not give the chosen file's name"),
                  std::string::npos);
    }
    std::filesystem::current_path(previous);
    // The export did not write to the file, and the unchanged state below shows that the import
    // took nothing from it.
    EXPECT_EQ(ReadAppEditorFile((folder.Path() / "(null)").string()), before);
    EXPECT_FALSE(editor->HasUnexportedChanges());
}

TEST_F(AppEditDlgTest, TheSpreadsheetImportChangesTheTextsAndSaysHowManyRowsItTook)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    SkinTestFolder folder;
    // The header names the columns and one locale for each text column. The first row fits the
    // string LABEL_OK of Skin1; the second has an id that the skin does not contain, so it is
    // counted as skipped and does not stop the import.
    const std::string sheet = "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\tLOCALE 040C\n"
                              "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"Okay\"\t\"Bien\"\n"
                              "Demo\t-App-:-Root-\tSkin1\tNO_SUCH_ID\t\"\"\t\"x\"\t\"y\"\n";
    folder.Write("Demo.txt", AppEditorUtf16(sheet));
    UseFileDialog((folder.Path() / "Demo.txt").string());
    AnswerMessages(1);
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_IMPORT_STRING_TABLES"));
    ASSERT_EQ(messages.size(), 1u);
    // Two rows below the header: LABEL_OK taken, NO_SUCH_ID skipped.
    EXPECT_EQ(messages[0], "Localization Spreadsheet: 1 rows were imported, 1 rows were skipped.");
    // Read from the editor's working copy after the import. The same skin is looked at again at
    // the end of the test, after two sheets were refused.
    const ConstRCPtr<LAppSkin> skin = *editor->GetEditedDescriptor()->GetAppSkins().GetAt(0);
    LStringTable::StringEntry entry;
    ASSERT_TRUE(skin->GetStringTable()->GetEntry(u"LABEL_OK", entry));
    // The column LOCALE 0009 ends up under kEnglish and LOCALE 040C under 0x040C, so the locale
    // number in the header decides where a text goes.
    EXPECT_EQ(AString(entry.texts[LStringTable::kEnglish]).GetString(), std::string("Okay"));
    EXPECT_EQ(AString(entry.texts[0x040C]).GetString(), std::string("Bien"));
    EXPECT_TRUE(editor->HasUnexportedChanges());
    // The string page lists the imported text.
    const RCPtr<LMultiColumnListBox> shown =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")))->GetList();
    ASSERT_TRUE(shown);
    // There is one row, so in the call below 0 can only be the row and 1 the column of the English
    // text.
    ASSERT_EQ(shown->GetRowCount(), 1);
    EXPECT_EQ(AString(shown->GetCellText(1, 0)).GetString(), std::string("Okay"));

    // A file that is no sheet is reported and changes nothing more.
    folder.Write("Other.txt", "not a sheet");
    UseFileDialog((folder.Path() / "Other.txt").string());
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_IMPORT_STRING_TABLES"));
    // The messages are not cleared in this test, so the count runs on: 1 for the import, 2 with
    // this refusal, 3 with the next.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("is not a localization spreadsheet"), std::string::npos) << messages[1];

    // A NUL refuses the whole sheet, with a word on where it is.
    folder.Write("Nul.txt", AppEditorUtf16("APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\n"
                                           "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"Cut\"\n") +
                                std::string(2, '\0'));
    UseFileDialog((folder.Path() / "Nul.txt").string());
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_IMPORT_STRING_TABLES"));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2], "Localization Spreadsheet: " + (folder.Path() / "Nul.txt").string() +
                               " holds a NUL character on line 3: nothing was imported.");
    ASSERT_TRUE(skin->GetStringTable()->GetEntry(u"LABEL_OK", entry));
    EXPECT_EQ(AString(entry.texts[LStringTable::kEnglish]).GetString(), std::string("Okay"));
}

TEST_F(AppEditDlgTest, ASheetChosenThroughALinkIsImported)
{
    const RCPtr<LAppEditDlg> editor = Open();
    ASSERT_TRUE(editor);
    SkinTestFolder folder;
    folder.Write("Translations/Demo.txt", AppEditorUtf16("APP\tCONTROL\tSKIN\tSTRING_ID\tHINT\tLOCALE 0009\n"
                                                         "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"Linked\"\n"));
    // The link and the sheet lie in different folders, so the import has to follow the link to the
    // file's content and cannot find the sheet beside it.
    std::filesystem::create_symlink(folder.Path() / "Translations" / "Demo.txt", folder.Path() / "Chosen.txt");
    UseFileDialog((folder.Path() / "Chosen.txt").string());
    AnswerMessages(1);
    ConstCastRawPointer(editor->GetRootWindow())->Distribute(AppEditorMenuItem(u"NID_MENU_IMPORT_STRING_TABLES"));
    ASSERT_EQ(messages.size(), 1u);
    // The single row is taken, exactly as if the file itself had been chosen.
    EXPECT_EQ(messages[0], "Localization Spreadsheet: 1 rows were imported, 0 rows were skipped.");
    LStringTable::StringEntry entry;
    ASSERT_TRUE(
        (*editor->GetEditedDescriptor()->GetAppSkins().GetAt(0))->GetStringTable()->GetEntry(u"LABEL_OK", entry));
    EXPECT_EQ(AString(entry.texts[LStringTable::kEnglish]).GetString(), std::string("Linked"));
}

} // namespace
} // namespace ZEK::Testing
