// The application editor's export commands on the program's own X server,
// each chosen by clicks in the editor's menu bar: the skin files exported to
// the skin source folder after a rename typed in the name box, a failed
// export into a folder that cannot be written, and a localisation
// spreadsheet exported, edited as a spreadsheet program saves it and
// imported again. Paths a person would pick in the file dialog come through
// the dialog's runner.
//
// The description is the editor tests' "Demo" in a folder of its own, its
// control dialogAbout stored in an external control file.
#include "AppEditDlgGuiTest.h"
#include "ListRows.h"
#include "QuestionBoxPerson.h"

#include "Platform/FileDialog.h"
#include "Support/AnsweredFileDialog.h"
#include "Support/FileAccess.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "Support/TextFile.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExportGuiFixtures(ZEK_SKIN_EDITOR_FIXTURES);

// The menu bar's entries and items of the editor.
struct ExportGuiMenuItem {
    std::uint32_t menu;
    std::int32_t item;
};
constexpr ExportGuiMenuItem kExportSkinItem{0, 0};
constexpr ExportGuiMenuItem kImportSheetItem{0, 1};
constexpr ExportGuiMenuItem kExportSheetItem{1, 0};
// The control editor's File > Export.
constexpr ExportGuiMenuItem kControlEditorExportItem{0, 0};

// UTF-16 little-endian with a byte order mark and CR LF line ends, as a
// spreadsheet program saves "Unicode text".
std::string ExportGuiUnicodeText(const std::string& utf8)
{
    std::string bytes("\xFF\xFE", 2);
    const WString text(utf8.c_str());
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c == u'\n') {
            bytes += std::string("\r\0", 2);
        }
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

nlohmann::json ExportGuiJson(const fs::path& path)
{
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

class AppEditDlgExportGuiTest : public AppEditDlgGuiTest {
protected:
    void SetUp() override
    {
        // dialogAbout lives in its own file AppSkins/<class>/<skin>.skn.
        nlohmann::json description = ExportGuiJson(kExportGuiFixtures / "AppEditor" / "Application.dsc");
        ASSERT_FALSE(description.is_discarded());
        description["skins"][0]["subControls"][1]["storage"] = "external";
        mFolder.Write("AppSkins/Application.dsc", description.dump(1));
        mFolder.Write("AppSkins/Demo.AboutDialog/Main.skn", R"({
 "colorizers": [{"name": "X.c", "type": "solid", "color": "#FFFFFFFF"}],
 "parts": [{"name": "X.p", "width": 1, "height": 1, "resize": "stretch", "colorizer": "X.c"}],
 "looks": [{"name": "X.look",
            "clientPart": {"name": "X.p", "offsetLeft": 0, "offsetTop": 0, "offsetRight": 0, "offsetBottom": 0}}],
 "lookList": ["X.look"]
})");
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name,
                          ReadTextFile(kExportGuiFixtures / "Skeleton" / name));
        }
        mScope = std::make_unique<SkinSourceFolderScope>(mFolder.Folder());
        AppEditDlgGuiTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());

        mExported = new NotificationCounter();
        LNotificationCenterManager::GetDefaultNotificationCenter()->RegisterClient(mExported, u"NID_APP_EDITS_EXPORTED",
                                                                                   0);
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
            mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
            return 1;
        });
        OpenEditor();
    }

    void TearDown() override
    {
        if (mExported) {
            LNotificationCenterManager::GetDefaultNotificationCenter()->UnregisterClientFromAll(mExported);
        }
        Platform::SetFileDialogRunner(nullptr);
        AppEditDlgGuiTest::TearDown();
        mScope.reset();
    }

    WString ApplicationFolder() const override { return mFolder.Folder(); }

    std::shared_ptr<AnsweredFileDialog> AnswerFileDialog(const fs::path& path)
    {
        auto runner = std::make_shared<AnsweredFileDialog>();
        runner->answer = path.string();
        Platform::SetFileDialogRunner(runner);
        return runner;
    }

    // Opens a menu of the bar (the application editor's unless given) with a
    // click on its entry and clicks its item; false when the menu did not
    // open or did not close after the click.
    ::testing::AssertionResult ChooseMenuItem(ExportGuiMenuItem choice, const LMainMenu* bar = nullptr)
    {
        const RCPtr<LComboMenu> entry = (bar ? bar : editor->GetMainMenu().Get())->GetMenu(choice.menu);
        if (!entry) {
            return ::testing::AssertionFailure() << "no menu " << choice.menu;
        }
        ClickOn(*entry);
        const RCPtr<LPopupMenu> popup = entry->GetPopupMenu();
        if (!popup || !RunUntil([&] { return entry->IsDropDownShown() && ShownRowControl(*popup, choice.item); })) {
            return ::testing::AssertionFailure() << "menu " << choice.menu << " did not open";
        }
        ClickOn(*ShownRowControl(*popup, choice.item));
        if (!RunUntil([&] { return !entry->IsDropDownShown(); })) {
            return ::testing::AssertionFailure() << "menu " << choice.menu << " stayed open";
        }
        return ::testing::AssertionSuccess();
    }

    // Renames the application by keys typed at the end of its name box.
    void TypeAtEndOfName(std::initializer_list<unsigned long> keys)
    {
        const RCPtr<LControl> name = editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox"));
        ASSERT_TRUE(name);
        ClickOn(*name);
        ASSERT_TRUE(RunUntil([&] { return name->HasFocus(); }));
        mInput->TapKey(XK_End);
        for (const unsigned long key : keys) {
            mInput->TapKey(key);
        }
        mInput->TapKey(XK_Return);
    }

    std::string Title() const { return Narrow(editor->GetTitleText()); }

    SkinTestFolder mFolder;
    std::unique_ptr<SkinSourceFolderScope> mScope;
    RCPtr<NotificationCounter> mExported;
    std::vector<std::string> mMessages;
};

TEST_F(AppEditDlgExportGuiTest, ExportSkinFilesWritesTheRenamedDescriptionAndTheGeneratedSources)
{
    ASSERT_FALSE(HasFatalFailure());
    TypeAtEndOfName({XK_2});
    ASSERT_TRUE(RunUntil([&] { return Title() == "Edit Application: Demo2(*)"; })) << Title();

    ASSERT_TRUE(ChooseMenuItem(kExportSkinItem));
    ASSERT_TRUE(RunUntil([&] { return mExported->count == 1; }));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    EXPECT_EQ(Title(), "Edit Application: Demo2");
    EXPECT_FALSE(editor->HasUnexportedChanges());

    // The description, read back, carries the new name and both skins.
    const nlohmann::json description = ExportGuiJson(mFolder.Path() / "AppSkins" / "Application.dsc");
    ASSERT_FALSE(description.is_discarded());
    EXPECT_EQ(description.value("name", ""), "Demo2");
    ASSERT_EQ(description["skins"].size(), 2u);
    const nlohmann::json& about = description["skins"][0]["subControls"][1];
    EXPECT_EQ(about.value("name", ""), "dialogAbout");
    EXPECT_EQ(about.value("storage", ""), "external");
    // The external control file was written again (the writer adds the
    // version the file did not have).
    const nlohmann::json external = ExportGuiJson(mFolder.Path() / "AppSkins" / "Demo.AboutDialog" / "Main.skn");
    ASSERT_FALSE(external.is_discarded());
    EXPECT_TRUE(external.contains("version")) << external.dump();
    EXPECT_EQ(external["lookList"], nlohmann::json::array({"X.look"}));

    // The class list names the application's own class, and every generated
    // source follows its row.
    const nlohmann::json classes = ExportGuiJson(mFolder.Path() / "AppSkins" / "Application.classes");
    ASSERT_FALSE(classes.is_discarded());
    ASSERT_TRUE(classes.contains("classes")) << classes.dump();
    std::string cppClass;
    for (const nlohmann::json& row : classes["classes"]) {
        EXPECT_NE(row.value("Name", "").rfind("Framework.", 0), 0u) << row.dump();
        if (row.value("Name", "") == "Demo.AboutDialog") {
            cppClass = row.value("C++ Class", "");
        }
    }
    ASSERT_FALSE(cppClass.empty()) << classes.dump();
    const std::string registrations = ReadTextFile(mFolder.Path() / "GeneratedCode" / "ControlClassRegistrations.h");
    EXPECT_NE(registrations.find("\"Demo.AboutDialog\""), std::string::npos) << registrations;
    EXPECT_NE(registrations.find(cppClass), std::string::npos) << registrations;
    const std::string file = cppClass.substr(1);
    const fs::path skeletons = mFolder.Path() / "AppSkins" / "SkeletonSources";
    EXPECT_NE(ReadTextFile(skeletons / (file + ".h")).find("class " + cppClass), std::string::npos);
    EXPECT_NE(ReadTextFile(skeletons / (file + ".cpp")).find(cppClass + "::"), std::string::npos);
    const std::string includes = ReadTextFile(mFolder.Path() / "GeneratedCode" / "AppControls_pch.h");
    EXPECT_NE(includes.find("\"" + file + ".h\""), std::string::npos) << includes;
}

TEST_F(AppEditDlgExportGuiTest, AnExportIntoAFolderThatCannotBeWrittenIsReportedAndKeepsTheChanges)
{
    ASSERT_FALSE(HasFatalFailure());
    TypeAtEndOfName({XK_3});
    ASSERT_TRUE(RunUntil([&] { return Title() == "Edit Application: Demo3(*)"; })) << Title();
    const fs::path appSkins = mFolder.Path() / "AppSkins";
    const std::string before = ReadTextFile(appSkins / "Application.dsc");
    {
        const FilePermissionsBind bound;
        fs::permissions(appSkins, fs::perms::owner_read | fs::perms::owner_exec);
        ASSERT_TRUE(ChooseMenuItem(kExportSkinItem));
        ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
        fs::permissions(appSkins, fs::perms::owner_all);
    }
    // The file and the cause are named.
    EXPECT_EQ(mMessages, std::vector<std::string>{
                             "Export Skin Files: The skin files could not be written to the "
                             "skin folder " +
                             mFolder.Path().string() + " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts). " +
                             (appSkins / "Application.dsc").string() + " could not be written: permission is denied."});
    app->OnIdle(true);
    EXPECT_EQ(mExported->count, 0);
    EXPECT_EQ(Title(), "Edit Application: Demo3(*)");
    EXPECT_EQ(ReadTextFile(appSkins / "Application.dsc"), before);
    EXPECT_FALSE(fs::exists(mFolder.Path() / "GeneratedCode"));
}

// A file the export cannot write, here a folder where the include list of
// the generated code belongs, stops it before it writes any: the box a
// person sees names the file and the cause, Return closes it, and the title
// keeps its mark. Once the folder is gone the export writes everything.
TEST_F(AppEditDlgExportGuiTest, AFolderWhereTheIncludeListBelongsStopsTheExportWithABoxThatNamesIt)
{
    ASSERT_FALSE(HasFatalFailure());
    TypeAtEndOfName({XK_4});
    ASSERT_TRUE(RunUntil([&] { return Title() == "Edit Application: Demo4(*)"; })) << Title();
    const fs::path includes = mFolder.Path() / "GeneratedCode" / "AppControls_pch.h";
    fs::create_directories(includes);
    const fs::path description = mFolder.Path() / "AppSkins" / "Application.dsc";
    const std::string before = ReadTextFile(description);

    // The box the window layer shows, its text kept as well: the answer
    // steps aside while the box is asked for.
    Platform::Window::SetMessageBoxPresenter(nullptr);
    LFrameworkApp::MessageBoxAnswer keep;
    keep = [this, &keep](const WString& text, const WString& caption, std::uint32_t flags) {
        mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
        app->SetMessageBoxAnswer(nullptr);
        const std::int32_t answer = app->MessageBox(text, caption, flags);
        app->SetMessageBoxAnswer(keep);
        return answer;
    };
    app->SetMessageBoxAnswer(keep);
    {
        QuestionBoxPerson person("Export Skin Files", XK_Return);
        ASSERT_TRUE(ChooseMenuItem(kExportSkinItem));
        EXPECT_TRUE(RunUntil([&] { return person.Answered() == 1; })) << "no box came, or Return did not end it";
        EXPECT_EQ(person.Wait(), 1);
    }
    EXPECT_EQ(mMessages, std::vector<std::string>{
                             "Export Skin Files: The skin files could not be written to the "
                             "skin folder " +
                             mFolder.Path().string() + " (ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts). " +
                             includes.string() + " could not be written: a folder has that name."});
    app->OnIdle(true);
    EXPECT_EQ(mExported->count, 0);
    EXPECT_EQ(Title(), "Edit Application: Demo4(*)");
    EXPECT_EQ(ReadTextFile(description), before);
    EXPECT_FALSE(fs::exists(mFolder.Path() / "GeneratedCode" / "StringTables.h"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "AppSkins" / "SkeletonSources"));

    fs::remove(includes);
    mMessages.clear();
    // Without a window manager nobody gives the editor the keyboard back.
    mInput->Focus(static_cast<ZEK::Test::XWindowId>(WindowOf(*editor)->GetSystemWindowId()));
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*editor)->HasFocus(); }));
    app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
        mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
        return 1;
    });
    ASSERT_TRUE(ChooseMenuItem(kExportSkinItem));
    ASSERT_TRUE(RunUntil([&] { return mExported->count == 1; }));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    EXPECT_EQ(Title(), "Edit Application: Demo4");
    EXPECT_TRUE(fs::is_regular_file(includes));
}

TEST_F(AppEditDlgExportGuiTest, AnEditedSpreadsheetImportedAgainChangesTheTextTheEditorShows)
{
    ASSERT_FALSE(HasFatalFailure());
    const SkinTestFolder sheets;
    const fs::path exported = sheets.Path() / "Demo.ts8";
    const auto runner = AnswerFileDialog(exported);
    ASSERT_TRUE(ChooseMenuItem(kExportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return runner->asked.size() == 1u && fs::exists(exported); }));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    // Translated in a spreadsheet program: the English text of LABEL_OK
    // changed, saved as Unicode text.
    std::string sheet = ReadTextFile(exported);
    ASSERT_EQ(sheet.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with a byte order mark";
    sheet.erase(0, 3);
    const std::string row = "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"OK\"\t\"D'accord\"\n";
    const std::size_t at = sheet.find(row);
    ASSERT_NE(at, std::string::npos) << sheet;
    sheet.replace(at, row.size(), "Demo\t-App-:-Root-\tSkin1\tLABEL_OK\t\"\"\t\"Fine\"\t\"D'accord\"\n");
    sheets.Write("Demo.txt", ExportGuiUnicodeText(sheet));

    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")))->GetList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetRowCount(), 1);
    const auto shown = [&] { return Narrow(list->GetCellText(1, 0)); };
    ASSERT_EQ(shown(), "OK");

    AnswerFileDialog(sheets.Path() / "Demo.txt");
    ASSERT_TRUE(ChooseMenuItem(kImportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    // Every row of the sheet comes back: LABEL_OK and the main window's label
    // and status texts.
    EXPECT_EQ(mMessages,
              std::vector<std::string>{"Localization Spreadsheet: 3 rows were imported, 0 rows were skipped."});
    LStringTable::StringEntry entry;
    ASSERT_TRUE(
        (*editor->GetEditedDescriptor()->GetAppSkins().GetAt(0))->GetStringTable()->GetEntry(u"LABEL_OK", entry));
    EXPECT_EQ(Narrow(entry.texts[LStringTable::kEnglish]), "Fine");
    EXPECT_EQ(Narrow(entry.texts[0x040C]), "D'accord");
    EXPECT_TRUE(RunUntil([&] { return shown() == "Fine"; })) << shown();
    EXPECT_EQ(Title(), "Edit Application: Demo(*)");
}

TEST_F(AppEditDlgExportGuiTest, AChildsLayoutOrderTypedInItsCellReordersTheChildrenAndIsExported)
{
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControlEditDlg> controlEditor =
        ConstCastRCPtr(editor->OpenChildEditor(WString(u"mainControl"), false));
    ASSERT_TRUE(controlEditor);
    ASSERT_TRUE(ShowWithFocus(*controlEditor));
    const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(controlEditor->GetChild(WString(u"tabControl")));
    ASSERT_TRUE(tabs);
    const RCPtr<LControlEditStringPropertyPanel> children = RCPtr<LControlEditStringPropertyPanel>::Downcast(
        tabs->GetPage(WString(u"class"))->GetChild(WString(u"panelViewChildren")));
    ASSERT_TRUE(children && children->GetList());
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const auto rowOf = [&](const char16_t* name) { return list->FindRow(WString(name), 1, true); };
    ASSERT_EQ(rowOf(u"label"), 0);
    ASSERT_EQ(rowOf(u"status"), 1);

    // A click on the label's layout order cell opens its number editor,
    // where 7 is typed and Enter confirms it.
    const RCPtr<LListBox> orders = list->GetColumn(2);
    ASSERT_TRUE(orders);
    const RCPtr<LListBoxItem> cell = RCPtr<LListBoxItem>::Downcast(ShownRowControl(*orders, 0));
    ASSERT_TRUE(cell && cell->GetEditor());
    ClickOn(*cell);
    ASSERT_TRUE(RunUntil([&] { return cell->GetEditor()->IsVisible() && cell->ContainsFocus(); }))
        << "no number editor opened";
    mInput->TapKey(XK_Home);
    mInput->TapKey(XK_End, ZEK::Test::kShift);
    mInput->TapKey(XK_7);
    mInput->TapKey(XK_Return);

    // The label follows the status now, in the list and in the model.
    ASSERT_TRUE(RunUntil([&] { return rowOf(u"label") == 1; }));
    EXPECT_EQ(Narrow(list->GetCellText(2, 1)), "7");
    EXPECT_EQ(rowOf(u"status"), 0);
    const ConstRCPtr<LControlDescriptor>& edited = controlEditor->GetWorkingDescriptor();
    EXPECT_EQ(edited->GetSkin()->IndexOfSubControl(WString(u"label")), 1);
    EXPECT_EQ(edited->GetSkin()->IndexOfSubControl(WString(u"status")), 0);

    // The re-sorted list refilled its rows under the focus: the keyboard
    // stays with the label's layout cell, none of another child, and a
    // second number typed and confirmed is the label's.
    const auto focusedChild = [&] {
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row) {
            for (std::int32_t column = 2; column <= 4; ++column) {
                const RCPtr<LControl> shown = ShownRowControl(*list->GetColumn(column), row);
                if (shown && (shown->HasFocus() || shown->ContainsFocus())) {
                    return Narrow(list->GetCellText(1, row)) + " column " + std::to_string(column);
                }
            }
        }
        return std::string("none");
    };
    EXPECT_EQ(focusedChild(), "label column 2");
    mInput->TapKey(XK_Home);
    mInput->TapKey(XK_End, ZEK::Test::kShift);
    mInput->TapKey(XK_9);
    mInput->TapKey(XK_Return);
    EXPECT_TRUE(RunUntil([&] { return Narrow(list->GetCellText(2, rowOf(u"label"))) == "9"; }))
        << "the second number went to " << focusedChild();
    EXPECT_EQ(Narrow(list->GetCellText(2, rowOf(u"status"))), "2");
    EXPECT_EQ(rowOf(u"label"), 1);
    EXPECT_EQ(focusedChild(), "label column 2");

    // Exported from the control editor's menu: the description holds the
    // new order.
    const RCPtr<LMainMenu> menu = RCPtr<LMainMenu>::Downcast(controlEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(ChooseMenuItem(kControlEditorExportItem, menu.Get()));
    ASSERT_TRUE(RunUntil([&] { return mExported->count == 1; }));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    const nlohmann::json description = ExportGuiJson(mFolder.Path() / "AppSkins" / "Application.dsc");
    ASSERT_FALSE(description.is_discarded());
    std::vector<std::pair<std::string, int>> exported;
    for (const nlohmann::json& control : description["controls"]) {
        if (control.value("class", "") == "Framework.Panel" && control.value("skin", "") == "Main") {
            for (const nlohmann::json& child : control["subControls"]) {
                exported.emplace_back(child.value("name", ""), child["layout"].value("lOrder", -1));
            }
        }
    }
    EXPECT_EQ(exported, (std::vector<std::pair<std::string, int>>{{"status", 2}, {"label", 9}}));
}

} // namespace
} // namespace ZEK::Testing
