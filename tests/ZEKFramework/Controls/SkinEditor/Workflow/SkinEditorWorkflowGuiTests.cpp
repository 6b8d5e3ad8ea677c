// The skin editor as a person uses it, started as the skin-editor tool starts
// it: the updater's description, copied into a skin source folder of the
// test's own, runs with the editor skin beside it; its main window shows on
// the right of the screen and the application editor opens on the left.
// Every step is real input through XTEST under openbox; each workflow ends
// in an export whose files are read back byte by byte, and what the running
// window shows is read from its pixels.
#include "../Gui/AppEditDlgGuiTest.h"
#include "../Gui/ListRows.h"
#include "../Gui/ModalGui.h"
#include "../Gui/QuestionBoxPerson.h"
#include "../Gui/SkinEditorTool.h"

#include "Panel/UI/MainControlChildren.h"
#include "Platform/FileDialog.h"
#include "Platform/Locale.h"
#include "Platform/Process.h"
#include "Support/AnsweredFileDialog.h"
#include "Support/Eventually.h"
#include "Support/FileAccess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "Support/ScopedVariable.h"
#include "Support/TextFile.h"
#include "Support/TreeState.h"
#include "ZEKFramework/Application/IniFileManager.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Controls/ToolTip.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/keysym.h>
#include <sys/stat.h>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

const fs::path kUpdaterSkin(ZEK_UPDATER_SKIN_FOLDER);
const fs::path kWorkflowFixtures(ZEK_SKIN_EDITOR_FIXTURES);

// The updater's main window: its client area's top-left corner on the
// screen, right of the editors.
constexpr std::int32_t kMainX = 1110;
constexpr std::int32_t kMainY = 60;
constexpr std::int32_t kTopLeftMainX = 10;

// The menu bar's entries and items of the application editor.
struct WorkflowMenuItem {
    std::uint32_t menu;
    std::int32_t item;
};
constexpr WorkflowMenuItem kImportSheetItem{0, 1};
constexpr WorkflowMenuItem kExportSheetItem{1, 0};

// The main control's children the workflows work on, by their place in its
// list of children.
constexpr std::int32_t kTitleLabel = 0;
constexpr std::int32_t kVersionLabel = 1;

nlohmann::json ReadJson(const fs::path& path)
{
    return nlohmann::json::parse(ReadTextFile(path), nullptr, false);
}

// Adds every object below node (node too) with "name" equal to name.
void FindNamed(const nlohmann::json& node, const std::string& name, std::vector<const nlohmann::json*>& found)
{
    if (node.is_object()) {
        if (node.contains("name") && node["name"].is_string() && node["name"] == name) {
            found.push_back(&node);
        }
        for (const auto& [key, value] : node.items()) {
            FindNamed(value, name, found);
        }
    } else if (node.is_array()) {
        for (const nlohmann::json& value : node) {
            FindNamed(value, name, found);
        }
    }
}

// Every object below node (node too) with "name" equal to name.
std::vector<const nlohmann::json*> Named(const nlohmann::json& node, const std::string& name)
{
    std::vector<const nlohmann::json*> found;
    FindNamed(node, name, found);
    return found;
}

// The text of locale lcid of entry id in a table as the description stores
// it (an array of {"id", "strings": [{"lcid", "text"}]}); nothing when absent.
std::optional<std::string> StoredText(const nlohmann::json& table, const std::string& id, int lcid)
{
    for (const nlohmann::json& entry : table) {
        if (entry.value("id", "") != id) {
            continue;
        }
        for (const nlohmann::json& text : entry["strings"]) {
            if (text.value("lcid", -1) == lcid) {
                return text.value("text", "");
            }
        }
    }
    return std::nullopt;
}

// Every text of a table as the description stores it, by (id, lcid).
std::map<std::pair<std::string, int>, std::string> StoredTexts(const nlohmann::json& table)
{
    std::map<std::pair<std::string, int>, std::string> texts;
    for (const nlohmann::json& entry : table) {
        for (const nlohmann::json& text : entry["strings"]) {
            texts[{entry.value("id", ""), text.value("lcid", -1)}] = text.value("text", "");
        }
    }
    return texts;
}

// Sets the text of locale lcid of entry id in a stored table.
void SetStoredText(nlohmann::json& table, const std::string& id, int lcid, const std::string& value)
{
    for (nlohmann::json& entry : table) {
        if (entry.value("id", "") != id) {
            continue;
        }
        for (nlohmann::json& text : entry["strings"]) {
            if (text.value("lcid", -1) == lcid) {
                text["text"] = value;
            }
        }
    }
}

// The names of the objects of a list, in order.
std::vector<std::string> NamesOf(const nlohmann::json& list)
{
    std::vector<std::string> names;
    for (const nlohmann::json& item : list) {
        names.push_back(item.value("name", ""));
    }
    return names;
}

// The cells of one line of a sheet, split at its tabs.
std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t begin = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', begin)) {
        cells.push_back(line.substr(begin, tab - begin));
        begin = tab + 1;
    }
    cells.push_back(line.substr(begin));
    return cells;
}

// The lines of the project's own sheet (UTF-8 with a byte order mark, LF).
std::vector<std::string> SheetLines(std::string bytes)
{
    std::vector<std::string> lines;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        bytes.erase(0, 3);
    }
    std::size_t begin = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', begin)) {
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// A cell as a spreadsheet program shows it: the quotes around it gone and
// doubled quotes single.
std::string Unquoted(const std::string& cell)
{
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') {
        return cell;
    }
    std::string text;
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        text += cell[i];
        if (cell[i] == '"') {
            ++i;
        }
    }
    return text;
}

// A cell as a spreadsheet program writes it: quoted, its quotes doubled,
// only when it holds a tab, a line break or a quote.
std::string AsSpreadsheetWritesIt(const std::string& text)
{
    if (text.find_first_of("\t\r\n\"") == std::string::npos) {
        return text;
    }
    std::string cell = "\"";
    for (const char c : text) {
        cell += c;
        if (c == '"') {
            cell += '"';
        }
    }
    return cell + "\"";
}

// Rows of cells as a spreadsheet program saves "Unicode text": UTF-16
// little-endian with a byte order mark, tabs between the cells, CR LF after
// every row.
std::string UnicodeText(const std::vector<std::vector<std::string>>& rows)
{
    std::string utf8;
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            utf8 += (i == 0 ? "" : "\t") + AsSpreadsheetWritesIt(row[i]);
        }
        utf8 += "\r\n";
    }
    std::string bytes("\xFF\xFE", 2);
    const WString text(utf8.c_str());
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The visible context menu below control, depth first; null for none.
RCPtr<LPopupMenu> OpenContextMenuBelow(const LControl& control)
{
    for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
        const RCPtr<LControl> child = ConstCastRCPtr(control.GetChildAt(i));
        if (!child) {
            continue;
        }
        if (const RCPtr<LPopupMenu> menu = RCPtr<LPopupMenu>::Downcast(child);
            menu && child->GetName() == WString(u"contextMenu") && menu->IsVisible()) {
            return menu;
        }
        if (RCPtr<LPopupMenu> found = OpenContextMenuBelow(*child)) {
            return found;
        }
    }
    return nullptr;
}

class SkinEditorWorkflowGuiTest : public AppEditDlgGuiTest {
protected:
    void SetUp() override
    {
        MakeSkinSourceTree();
        ASSERT_FALSE(HasFatalFailure());
        mScope = std::make_unique<SkinSourceFolderScope>(mFolder.Folder());
        AppEditDlgGuiTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The classes only the updater knows are shown as plain panels, as
        // the tool shows them.
        RegisterStandInsForUnknownClasses(*ConstCastRCPtr(app->GetControlFactory()));

        mExported = new NotificationCounter();
        LNotificationCenterManager::GetDefaultNotificationCenter()->RegisterClient(mExported, u"NID_APP_EDITS_EXPORTED",
                                                                                   0);
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
            mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
            return 1;
        });
        ShowMainWindow(ArrangesWindows() ? kMainX : kTopLeftMainX, kMainY);
        ASSERT_FALSE(HasFatalFailure());
        mainControl = ConstCastRCPtr(app->GetFirstRootWindow()->GetRootControl());
        OpenEditor();
        ASSERT_FALSE(HasFatalFailure());
        if (ArrangesWindows()) {
            PlaceLeft(*editor);
        }
    }

    void TearDown() override
    {
        if (mExported) {
            LNotificationCenterManager::GetDefaultNotificationCenter()->UnregisterClientFromAll(mExported);
        }
        Platform::SetFileDialogRunner(nullptr);
        mainControl = nullptr;
        AppEditDlgGuiTest::TearDown();
        mScope.reset();
    }

    WString ApplicationFolder() const override { return mFolder.Folder(); }

    // Whether SetUp shows the main window on the right of the screen and
    // moves the application editor to its left; otherwise the main window
    // shows at the top left, as a first start shows it, and the editor
    // stays where it opened.
    virtual bool ArrangesWindows() const { return true; }

    // The description the editor runs: the updater's.
    virtual std::string Description() const { return ReadTextFile(kUpdaterSkin / "Application.dsc"); }

    // The updater's description in a skin source folder, with the templates
    // the export's source generator reads.
    virtual void MakeSkinSourceTree()
    {
        mFolder.Write("AppSkins/Application.dsc", Description());
        mFolder.Write("Images/Corners.png", ReadTextFile(kUpdaterSkin / "Images" / "Corners.png"));
        for (const char* name : {"HeaderTemplate.h", "SourceTemplate.cpp"}) {
            mFolder.Write(std::string("SharedComponents/SkeletonTemplates/") + name,
                          ReadTextFile(kWorkflowFixtures / "Skeleton" / name));
        }
    }

    // Moves the window of control to the left edge of the screen, clear of
    // the main window, and waits until the window manager has done so.
    void PlaceLeft(const LControl& control) { PlaceAt(control, 0, 30); }

    // Moves the client area of control's window to (x, y) of the screen and
    // waits until the window manager has done so.
    void PlaceAt(const LControl& control, std::int32_t x, std::int32_t y)
    {
        OSWindow* window = WindowOf(control);
        ASSERT_TRUE(window);
        RectT<std::int32_t> client;
        ASSERT_EQ(window->GetClientRect(client), S_OK);
        window->SetClientRect({x, y, client.width, client.height});
        const auto id = static_cast<Gui::XWindowId>(window->GetSystemWindowId());
        ASSERT_TRUE(RunUntil([&] {
            const Gui::PixelRect now = Gui::ClientArea(*mX, id);
            return now.x == x && now.y == y;
        })) << Gui::ClientArea(*mX, id);
    }

    // Opens a menu of the application editor's bar with a click on its
    // entry and clicks its item.
    ::testing::AssertionResult ChooseMenuItem(WorkflowMenuItem choice)
    {
        return ChooseFromMenuBar(*editor->GetMainMenu(), choice.menu, {choice.item});
    }

    // Clicks the middle of control and runs until its window has had the
    // press and the release. A click that changes nothing to wait for (on
    // the tab of the page shown, on the field with the keyboard) is
    // otherwise not known to have arrived, and keys typed after it can
    // reach the window first: the window manager passes a press on to the
    // window, while keys go to it straight. Such a late press takes the
    // text typed so far, half a value, as the field's new value.
    ::testing::AssertionResult ClickHandled(const LControl& control)
    {
        return ModalGui(*app, *mInput).ClickOn(control);
    }

    // Clicks field, waits until it has the focus and its window the
    // keyboard, selects all its text and types keys over it. The click's
    // press and release are waited for: a field that has the focus already
    // would otherwise take keys before the click, and a click before it (on
    // a tab) could take the focus from it while they are typed.
    ::testing::AssertionResult TypeOver(const LControl& field, std::initializer_list<unsigned long> keys)
    {
        ModalGui modal(*app, *mInput);
        return modal.TypeOver(field, keys);
    }

    // Whether the window of control is on the screen: the window manager
    // maps a new window some time after the program asked, and input sent
    // before goes to the window below.
    bool IsOnScreen(const LControl& control) const
    {
        const OSWindow* window = WindowOf(control);
        return window && Gui::IsWindowViewable(*mX, static_cast<Gui::XWindowId>(window->GetSystemWindowId()));
    }

    // The tip of owner as it shows in a window of its own: the copy that
    // window shows, once the window is on the screen; null while no tip of
    // owner's shows.
    RCPtr<LControl> ShownTipOf(const LControl& owner) const
    {
        const RCPtr<LControl> tip = owner.GetChild(WString(u"toolTip"));
        OSWindow* window = app->GetToolTipWindow();
        if (!tip || !window || app->GetToolTipInWindow().Get() != tip.Get()) {
            return nullptr;
        }
        const RCPtr<LControl> shown = ConstCastRCPtr(window->GetRootWindow()->GetRootControl());
        return shown && IsOnScreen(*shown) ? shown : nullptr;
    }

    // The frame of control's window once the window manager has framed it
    // where the program put it.
    Gui::PixelRect PlacedFrame(const LControl& control)
    {
        OSWindow* window = WindowOf(control);
        const auto id = static_cast<Gui::XWindowId>(window->GetSystemWindowId());
        EXPECT_TRUE(RunUntil([&] {
            const Platform::Window::Rect client = window->GetPlatformWindow()->GetClientRect();
            const Gui::PixelRect shown = Gui::ClientArea(*mX, id);
            return IsOnScreen(control) && shown == Gui::PixelRect{client.x, client.y, client.width, client.height} &&
                   !(Gui::FrameArea(*mX, id) == shown);
        })) << Gui::ClientArea(*mX, id);
        return Gui::FrameArea(*mX, id);
    }

    // Export Skin Files from the application editor's menu, or Export from
    // a control editor's; a failure when no export ended.
    ::testing::AssertionResult Export(const LControlEditDlg* from = nullptr)
    {
        const int before = mExported->count;
        const RCPtr<LMainMenu> bar =
            from ? RCPtr<LMainMenu>::Downcast(from->GetChild(WString(u"mainMenu"))) : editor->GetMainMenu();
        if (!bar) {
            return ::testing::AssertionFailure() << "no menu bar";
        }
        if (::testing::AssertionResult chosen = ChooseFromMenuBar(*bar, 0, {0}); !chosen) {
            return chosen;
        }
        if (!RunUntil([&] { return mExported->count == before + 1; })) {
            return ::testing::AssertionFailure() << "the export did not end";
        }
        if (!mMessages.empty()) {
            return ::testing::AssertionFailure() << "the export said: " << mMessages.back();
        }
        return ::testing::AssertionSuccess();
    }

    // The description as the last export wrote it.
    nlohmann::json Exported() const { return ReadJson(mFolder.Path() / "AppSkins" / "Application.dsc"); }

    std::string Title() const { return Narrow(editor->GetTitleText()); }

    // The control editor of the running main control, opened through the
    // application editor's Go To > Top-Level Control menu.
    RCPtr<LControlEditDlg> OpenMainControlEditor()
    {
        EXPECT_TRUE(
            ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
        if (!RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; })) {
            ADD_FAILURE() << "no control editor opened";
            return nullptr;
        }
        const RCPtr<LControlEditDlg> opened = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
        EXPECT_EQ(opened->GetRuntimeControl().Get(), mainControl.Get());
        EXPECT_TRUE(RunUntil([&] { return WindowOf(*opened)->HasFocus(); }));
        PlaceLeft(*opened);
        return opened;
    }

    // The control editor of the main control's child number child (in the
    // main control's description, the order of the Go To > Child Control
    // menu), opened through that menu of the main control's editor.
    RCPtr<LControlEditDlg> OpenChildControlEditor(std::int32_t child)
    {
        const RCPtr<LControlEditDlg> parent = OpenMainControlEditor();
        return parent ? OpenChildControlEditor(*parent, child) : nullptr;
    }

    // The same for the child named name.
    RCPtr<LControlEditDlg> OpenChildControlEditor(const char16_t* name)
    {
        const RCPtr<LControlEditDlg> parent = OpenMainControlEditor();
        const WStringArray* names = parent ? &parent->GetChildNames() : nullptr;
        for (std::uint32_t i = 0; names && i < names->GetCount(); ++i) {
            if (*names->ItemAt(i) == WString(name)) {
                return OpenChildControlEditor(*parent, static_cast<std::int32_t>(i));
            }
        }
        ADD_FAILURE() << "the main control has no child " << Narrow(WString(name));
        return nullptr;
    }

    // The same through parent, the main control's editor.
    RCPtr<LControlEditDlg> OpenChildControlEditor(const LControlEditDlg& parent, std::int32_t child)
    {
        const RCPtr<LControlEditDlg> opened = OpenThroughGoTo(parent, {1, child});
        if (!opened) {
            return nullptr;
        }
        const WStringArray& names = parent.GetChildNames();
        EXPECT_LT(static_cast<std::uint32_t>(child), names.GetCount());
        EXPECT_EQ(opened->GetRuntimeControl().Get(), mainControl->GetChild(*names.ItemAt(child)).Get());
        PlaceLeft(*opened);
        return opened;
    }

    // The control editor that from's Go To menu opens through rows (its
    // row, then the rows of the submenus), once it has the keyboard; a
    // failure and nullptr when none opens.
    RCPtr<LControlEditDlg> OpenThroughGoTo(const LControlEditDlg& from, std::initializer_list<std::int32_t> rows)
    {
        const std::uint32_t before = LControlEditDlg::GetOpenEditorCount();
        const RCPtr<LMainMenu> menu = RCPtr<LMainMenu>::Downcast(from.GetChild(WString(u"mainMenu")));
        if (!menu) {
            ADD_FAILURE() << "the editor has no menu bar";
            return nullptr;
        }
        if (const ::testing::AssertionResult chosen = ChooseFromMenuBar(*menu, 1, rows); !chosen) {
            ADD_FAILURE() << chosen.message();
            return nullptr;
        }
        if (!RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == before + 1; })) {
            ADD_FAILURE() << "Go To opened no control editor";
            return nullptr;
        }
        const RCPtr<LControlEditDlg> opened = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(before));
        if (!RunUntil([&] { return WindowOf(*opened)->HasFocus(); })) {
            ADD_FAILURE() << "the control editor Go To opened did not get the keyboard";
            return nullptr;
        }
        return opened;
    }

    // The place of control's window in the window manager's stacking order,
    // from the bottom; -1 when it is not listed.
    int StackingPlace(const LControl& control) const
    {
        const auto id = static_cast<unsigned long>(WindowOf(control)->GetSystemWindowId());
        const std::optional<Gui::XProperty> stacking = Gui::ReadProperty(*mX, mX->Root(), "_NET_CLIENT_LIST_STACKING");
        for (std::size_t i = 0; stacking && i < stacking->values.size(); ++i) {
            if (stacking->values[i] == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Asks for the window of control to come to the front and waits until
    // the window manager has put it above every other window and it has the
    // keyboard: clicks and reads of its pixels then reach it, not a window
    // that lay over it.
    ::testing::AssertionResult BringToFront(const LControl& control)
    {
        OSWindow* window = WindowOf(control);
        window->BringToTop();
        if (!RunUntil([&] {
                const std::optional<Gui::XProperty> stacking =
                    Gui::ReadProperty(*mX, mX->Root(), "_NET_CLIENT_LIST_STACKING");
                return window->HasFocus() && stacking && !stacking->values.empty() &&
                       StackingPlace(control) == static_cast<int>(stacking->values.size()) - 1;
            })) {
            return ::testing::AssertionFailure() << "the window did not come to the front";
        }
        return ::testing::AssertionSuccess();
    }

    // Brings the window of control to the front as a person does, with a
    // click on the middle of its title bar, and waits until it has the
    // keyboard.
    ::testing::AssertionResult Raise(const LControl& control)
    {
        const auto id = static_cast<Gui::XWindowId>(WindowOf(control)->GetSystemWindowId());
        const Gui::PixelRect frame = Gui::FrameArea(*mX, id);
        const Gui::PixelRect client = Gui::ClientArea(*mX, id);
        if (client.y - frame.y <= 4) {
            return ::testing::AssertionFailure() << "the window has no title bar";
        }
        mInput->MoveTo(frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2);
        mInput->Click();
        if (!RunUntil([&] { return WindowOf(control)->HasFocus(); })) {
            return ::testing::AssertionFailure() << "the window did not get the keyboard";
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks the tab of page name in a control editor; the page once shown.
    RCPtr<LControl> ShowPage(LControlEditDlg& dialog, const char16_t* name)
    {
        const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(dialog.GetChild(WString(u"tabControl")));
        const RCPtr<LControl> tab = tabs ? tabs->GetTabButton(WString(name)) : nullptr;
        if (!tab) {
            ADD_FAILURE() << "no tab " << Narrow(WString(name));
            return nullptr;
        }
        if (tabs->GetSelectedTabName() == WString(name)) {
            // No click that nothing would show handled: the keys typed next
            // could overtake it, and it take the focus from their field.
            return tabs->GetPage(WString(name));
        }
        EXPECT_TRUE(ClickHandled(*tab));
        EXPECT_TRUE(RunUntil([&] { return tabs->GetSelectedTabName() == WString(name); }));
        return tabs->GetPage(WString(name));
    }

    // Shows the class page of a control editor: its child view once shown.
    RCPtr<LControlEditStringPropertyPanel> ShowChildView(LControlEditDlg& dialog)
    {
        const RCPtr<LControl> page = ShowPage(dialog, u"class");
        const RCPtr<LControlEditStringPropertyPanel> children =
            page ? RCPtr<LControlEditStringPropertyPanel>::Downcast(page->GetChild(WString(u"panelViewChildren")))
                 : nullptr;
        if (!children || !children->GetList()) {
            ADD_FAILURE() << "no child view on the class page";
            return nullptr;
        }
        return children;
    }

    // The look panel of the edited control's own look on the skin and looks
    // page.
    RCPtr<LLookEditPanel> OriginalLookPanel(LControlEditDlg& dialog)
    {
        const RCPtr<LControl> page = ShowPage(dialog, u"looklist");
        const RCPtr<LTabControl> lookTabs =
            page ? RCPtr<LTabControl>::Downcast(page->GetChild(WString(u"tabControl"))) : nullptr;
        return lookTabs ? RCPtr<LLookEditPanel>::Downcast(lookTabs->GetPage(WString(u"originalLook"))) : nullptr;
    }

    // The pixels of child's box in its window (the running window's for its
    // controls), read with that window in front.
    std::optional<Gui::PixelImage> ReadChild(const LControl& child)
    {
        const PointDouble at = child.GetPositionInRoot();
        const Gui::PixelRect box{static_cast<int>(at.x), static_cast<int>(at.y),
                                 static_cast<int>(child.GetRect().width), static_cast<int>(child.GetRect().height)};
        return Gui::PixelImage::Read(*mX, static_cast<Gui::XWindowId>(WindowOf(child)->GetSystemWindowId()), box);
    }

    // How many pixels of child's box are within tolerance of colour.
    int PixelsOf(const LControl& child, std::uint32_t colour, int tolerance = 40)
    {
        const std::optional<Gui::PixelImage> image = ReadChild(child);
        const Gui::Rgb want = Gui::Rgb::FromHex(colour);
        int count = 0;
        for (int y = 0; image && y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                const Gui::Rgb p = image->At(x, y);
                count += std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                         std::abs(p.b - want.b) <= tolerance;
            }
        }
        return count;
    }

    // The height of the ink in child's box: the rows holding a pixel other
    // than the box's top-left one (its background), from the first to the
    // last; 0 for none.
    int InkHeight(const LControl& child)
    {
        const std::optional<Gui::PixelImage> image = ReadChild(child);
        if (!image || image->Width() == 0 || image->Height() == 0) {
            return 0;
        }
        const Gui::Rgb background = image->At(0, 0);
        int first = -1;
        int last = -1;
        for (int y = 0; y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                if (!(image->At(x, y) == background)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }

    // Types colour (ARGB, upper-case hex digits) over the hex value of the
    // text colour of the edited control's own look, on the skin and looks
    // page of dialog; a failure when the field does not show it.
    ::testing::AssertionResult TypeTextColour(LControlEditDlg& dialog, const char* colour)
    {
        const RCPtr<LLookEditPanel> look = OriginalLookPanel(dialog);
        const RCPtr<LControl> text = look ? look->GetChild(WString(u"panelTextDescriptor")) : nullptr;
        const RCPtr<LControl> textSection = text ? text->GetChild(WString(u"panelEditTextDescriptor")) : nullptr;
        const RCPtr<LColorizerColorSelectorPanel> selector =
            textSection ? RCPtr<LColorizerColorSelectorPanel>::Downcast(
                              textSection->GetChild(WString(u"colorSelectorPanelFontPartColorizor")))
                        : nullptr;
        if (!selector || !selector->GetHexTextBox()) {
            return ::testing::AssertionFailure() << "no hex field of the text colour";
        }
        if (!RunUntil([&] { return selector->IsVisible() && !textSection->IsExpanding(1); })) {
            return ::testing::AssertionFailure() << "the text colour is not shown";
        }
        if (::testing::AssertionResult typed = TypeOver(*selector->GetHexTextBox(), {}); !typed) {
            return typed;
        }
        for (const char* c = colour; *c; ++c) {
            if (*c >= 'A' && *c <= 'F') {
                mInput->TapKey(XK_a + (*c - 'A'), Gui::kShift);
            } else {
                mInput->TapKey(XK_0 + (*c - '0'));
            }
        }
        mInput->TapKey(XK_Return);
        if (!RunUntil([&] { return Narrow(selector->GetHexTextBox()->GetText()) == colour; })) {
            return ::testing::AssertionFailure() << "the field shows " << Narrow(selector->GetHexTextBox()->GetText());
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks the close box that the window manager drew on the title bar of
    // control's window: the right-most button, as far from the frame's right
    // edge as from its top.
    void ClickCloseBox(const LControl& control)
    {
        const auto id = static_cast<Gui::XWindowId>(WindowOf(control)->GetSystemWindowId());
        const Gui::PixelRect frame = Gui::FrameArea(*mX, id);
        const Gui::PixelRect client = Gui::ClientArea(*mX, id);
        const int titleBar = client.y - frame.y;
        ASSERT_GT(titleBar, 4) << "the window has no title bar";
        mInput->MoveTo(frame.x + frame.width - titleBar / 2 - 1, frame.y + titleBar / 2);
        mInput->Click();
    }

    // The font size field of the layout page of dialog, shown or not; null
    // when it is not there.
    static RCPtr<LNumericUpDown> FontSize(const LControlEditDlg& dialog)
    {
        const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(dialog.GetChild(WString(u"tabControl")));
        const RCPtr<LControl> page = tabs ? tabs->GetPage(WString(u"layout")) : nullptr;
        const RCPtr<LFontSelectionPanel> font =
            page ? RCPtr<LFontSelectionPanel>::Downcast(page->GetChild(WString(u"font"))) : nullptr;
        return font ? RCPtr<LNumericUpDown>::Downcast(font->GetChild(WString(u"numericUpDownFontSize"))) : nullptr;
    }

    // Types keys over the font size of the layout page of dialog; a failure
    // when the size field is not there to take them.
    ::testing::AssertionResult TypeFontSize(LControlEditDlg& dialog, std::initializer_list<unsigned long> keys)
    {
        ShowPage(dialog, u"layout");
        const RCPtr<LNumericUpDown> size = FontSize(dialog);
        if (!size || !size->GetTextBox() || !size->IsEnabled()) {
            return ::testing::AssertionFailure() << "no font size to type in";
        }
        return TypeOver(*size->GetTextBox(), keys);
    }

    // The size of the main control's font as its description holds it.
    float MainFontSize() const
    {
        const ConstRCPtr<LFontDescriptor>& font = mainControl->GetDescriptor()->GetFont();
        return font ? font->size : 0.0f;
    }

    // Asks the application editor's window to close as its close box does,
    // the keyboard left where it is; a failure when the editor neither
    // closed nor asked nor said anything.
    ::testing::AssertionResult AskEditorToClose()
    {
        const auto id = static_cast<Gui::XWindowId>(WindowOf(*editor)->GetSystemWindowId());
        Gui::SendWindowManagerProtocol(*mX, id, "WM_DELETE_WINDOW");
        Gui::Sync(*mX);
        if (!RunUntil([&] { return !LAppEditDlg::GetOpenAppEditor() || !mMessages.empty(); })) {
            return ::testing::AssertionFailure() << "the editor neither closed nor asked";
        }
        return ::testing::AssertionSuccess();
    }

    // Types text (letters, spaces and dots) where the keyboard is.
    void TypeText(const std::string& text)
    {
        for (const char c : text) {
            if (c == ' ') {
                mInput->TapKey(XK_space);
            } else if (c == '.') {
                mInput->TapKey(XK_period);
            } else if (c >= 'A' && c <= 'Z') {
                mInput->TapKey(XK_a + (c - 'A'), Gui::kShift);
            } else {
                mInput->TapKey(XK_a + (c - 'a'));
            }
        }
    }

    // In the Add Control dialog, through modal: types cls into the class box
    // and name into the name box, and clicks OK once the class box holds cls.
    void AnswerAddControl(ModalGui& modal, LAddEditControlDlg& dialog, const WString& cls,
                          std::initializer_list<unsigned long> name)
    {
        const RCPtr<LComboBox> classes =
            RCPtr<LComboBox>::Downcast(dialog.GetChild(WString(u"comboTextBoxControlClassName")));
        const RCPtr<LControl> nameBox = dialog.GetChild(WString(u"textBoxControlName"));
        const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
        ASSERT_TRUE(classes && classes->GetTextBox() && nameBox && ok);
        ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
        ASSERT_TRUE(modal.TypeOver(*classes->GetTextBox(), {}));
        TypeText(Narrow(cls));
        ASSERT_TRUE(modal.TypeOver(*nameBox, name));
        ASSERT_TRUE(modal.RunUntil([&] { return classes->GetText() == cls; })) << Narrow(classes->GetText());
        ASSERT_TRUE(modal.ClickOn(*ok));
    }

    // The string panel of the class page of dialog; null without one.
    RCPtr<LControlEditStringPropertyPanel> StringPanel(LControlEditDlg& dialog)
    {
        const RCPtr<LControl> page = ShowPage(dialog, u"class");
        return page ? RCPtr<LControlEditStringPropertyPanel>::Downcast(page->GetChild(WString(u"strings"))) : nullptr;
    }

    // Types text over what box holds, through modal, and waits until the box
    // shows it.
    void TypeTextOver(ModalGui& modal, const LControl& box, const std::string& text)
    {
        ASSERT_TRUE(modal.TypeOver(box, {}));
        TypeText(text);
        ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box.GetText()) == text; })) << Narrow(box.GetText());
    }

    // Edits the text of entry id on the string page of dialog (the class
    // page's string list) through the entry dialog, as a person does: the
    // row chosen, Edit, text typed over the value, OK.
    ::testing::AssertionResult EditStringEntry(LControlEditDlg& dialog, const char16_t* id, const std::string& text)
    {
        const RCPtr<LControlEditStringPropertyPanel> strings = StringPanel(dialog);
        const RCPtr<LMultiColumnListBox> list = strings ? strings->GetList() : nullptr;
        const RCPtr<LControl> edit = strings ? strings->GetChild(WString(u"buttonEditStringTableEntry")) : nullptr;
        if (!list || !edit) {
            return ::testing::AssertionFailure() << "no string list with an Edit button";
        }
        const std::int32_t row = list->FindRow(WString(id), 0, true);
        RCPtr<LControl> shown;
        if (row < 0 ||
            !RunUntil([&] { return static_cast<bool>(shown = ShownRowControl(*list->GetColumn(0), row)); })) {
            return ::testing::AssertionFailure() << "no row " << Narrow(WString(id));
        }
        ClickOn(*shown);
        if (!RunUntil([&] { return list->GetCurrentRow() == row && edit->IsEnabled(); })) {
            return ::testing::AssertionFailure() << "the row was not chosen";
        }
        // The click is aimed at the button's window, not at where the window
        // was last seen (the window manager may still be placing a new
        // editor), and the press and release are waited for.
        ModalGui modal(*app, *mInput);
        return modal.Answer<LAddEditStringTableEntryDlg>(
            [&] { EXPECT_TRUE(modal.ClickOn(*edit)); },
            [&](LAddEditStringTableEntryDlg& entry) {
                const RCPtr<LControl> value = entry.GetChild(WString(u"textBoxStringTableEntryValue"));
                const RCPtr<LControl> ok = entry.GetChild(WString(u"buttonOK"));
                ASSERT_TRUE(value && ok);
                ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(entry); }));
                TypeTextOver(modal, *value, text);
                ASSERT_TRUE(modal.ClickOn(*ok));
            });
    }

    // Adds entry id (upper-case letters) with text on the string page of
    // dialog through the entry dialog, as a person does: Add, the id and the
    // text typed, OK.
    ::testing::AssertionResult AddStringEntry(LControlEditDlg& dialog, const std::string& id, const std::string& text)
    {
        const RCPtr<LControlEditStringPropertyPanel> strings = StringPanel(dialog);
        const RCPtr<LControl> add = strings ? strings->GetChild(WString(u"buttonAddStringTableEntry")) : nullptr;
        if (!add) {
            return ::testing::AssertionFailure() << "no string list with an Add button";
        }
        ModalGui modal(*app, *mInput);
        return modal.Answer<LAddEditStringTableEntryDlg>(
            [&] { EXPECT_TRUE(modal.ClickOn(*add)); },
            [&](LAddEditStringTableEntryDlg& entry) {
                const RCPtr<LComboBox> idBox =
                    RCPtr<LComboBox>::Downcast(entry.GetChild(WString(u"comboTextBoxStringTableEntryID")));
                const RCPtr<LControl> value = entry.GetChild(WString(u"textBoxStringTableEntryValue"));
                const RCPtr<LControl> ok = entry.GetChild(WString(u"buttonOK"));
                ASSERT_TRUE(idBox && idBox->GetTextBox() && value && ok);
                ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(entry); }));
                TypeTextOver(modal, *idBox->GetTextBox(), id);
                TypeTextOver(modal, *value, text);
                ASSERT_TRUE(modal.ClickOn(*ok));
            });
    }

    // The application editor's skins panel and its list.
    RCPtr<LAppSkinsPanel> SkinsPanel() const
    {
        return RCPtr<LAppSkinsPanel>::Downcast(
            editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins")));
    }
    RCPtr<LMultiColumnListBox> SkinList() const
    {
        const RCPtr<LAppSkinsPanel> skins = SkinsPanel();
        return skins ? RCPtr<LMultiColumnListBox>::Downcast(skins->GetChild(WString(u"multiColumnListBox"))) : nullptr;
    }

    // The list of the application editor's string table, once it shows rows.
    RCPtr<LMultiColumnListBox> StringList()
    {
        const RCPtr<LControlEditStringPropertyPanel> strings =
            RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")));
        const RCPtr<LMultiColumnListBox> list = strings ? strings->GetList() : nullptr;
        if (!list || !RunUntil([&] { return list->GetRowCount() > 0; })) {
            ADD_FAILURE() << "no string table with rows";
            return nullptr;
        }
        return list;
    }

    // The first row of list whose shown value is cut; -1 for none.
    static std::int32_t FirstCutValue(const LMultiColumnListBox& list)
    {
        for (std::int32_t row = 0; row < list.GetRowCount(); ++row) {
            const RCPtr<LControl> cell = ShownRowControl(*list.GetColumn(1), row);
            if (cell && cell->IsLabelTextClipped()) {
                return row;
            }
        }
        return -1;
    }

    // The name of the skin the application shows.
    std::string RunningSkin() const
    {
        const ConstRCPtr<LApplicationDescriptor>& description = app->GetControlFactory()->GetApplicationDescriptor();
        const std::int32_t index = app->GetControlFactory()->GetCurrentAppSkin();
        return description && index >= 0 && static_cast<std::uint32_t>(index) < description->GetAppSkins().GetCount()
                   ? Narrow(
                         (*description->GetAppSkins().GetAt(static_cast<std::uint32_t>(index)))->GetName().ToString())
                   : std::string();
    }

    // Clicks the row of skin name in the application editor's skins page; a
    // failure when it did not become the selected row with button (a button
    // of the page, by its name) enabled.
    ::testing::AssertionResult SelectSkinRow(const char16_t* name, const char16_t* button)
    {
        const RCPtr<LMultiColumnListBox> list = SkinList();
        const std::int32_t row = list ? list->FindRow(WString(name), 0, true) : -1;
        if (row < 0) {
            return ::testing::AssertionFailure() << "no row " << Narrow(WString(name));
        }
        return SelectSkinRowAt(row, button);
    }

    // The same for the skin of row (two skins may have one name).
    ::testing::AssertionResult SelectSkinRowAt(std::int32_t row, const char16_t* button)
    {
        const RCPtr<LAppSkinsPanel> skins = SkinsPanel();
        const RCPtr<LMultiColumnListBox> list = SkinList();
        const RCPtr<LControl> enabled = skins ? skins->GetChild(WString(button)) : nullptr;
        const RCPtr<LControl> shown = list && row >= 0 ? ShownRowControl(*list->GetColumn(1), row) : nullptr;
        if (!enabled || !shown) {
            return ::testing::AssertionFailure() << "no row " << row << " or no " << Narrow(WString(button));
        }
        // The click is waited for: on the row already selected nothing else
        // shows that it arrived, and a press sent after it would find the
        // row still holding the pointer. A dialog's window that closed
        // just now may take the first.
        if (!ClickHandled(*shown) && !ClickHandled(*shown)) {
            return ::testing::AssertionFailure() << "the click on the row did not arrive";
        }
        if (!RunUntil([&] { return list->GetCurrentRow() == row && enabled->IsEnabled(); })) {
            return ::testing::AssertionFailure() << "the row was not selected";
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks button (Add or Edit) of the skins page and names the skin
    // name in the dialog that comes, then OK.
    ::testing::AssertionResult NameSkin(const char16_t* button, const std::string& name)
    {
        ModalGui modal(*app, *mInput);
        return modal.Answer<LAddEditAppSkinDlg>(
            [&] { EXPECT_TRUE(ClickWhenHovered(modal, *SkinsPanel()->GetChild(WString(button)))); },
            [&](LAddEditAppSkinDlg& dialog) {
                const RCPtr<LControl> box = dialog.GetChild(WString(u"textBoxSkinName"));
                const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
                ASSERT_TRUE(box && ok);
                ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
                ASSERT_TRUE(modal.TypeOver(*box, {}));
                TypeText(name);
                ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == name; }));
                ASSERT_TRUE(modal.ClickOn(*ok));
            });
    }

    // Adds a copy of Skin1 under the same name; row is the copy's row.
    ::testing::AssertionResult AddSecondSkin1(std::int32_t& row)
    {
        if (::testing::AssertionResult selected = SelectSkinRow(u"Skin1", u"buttonAddSkin"); !selected) {
            return selected;
        }
        if (::testing::AssertionResult named = NameSkin(u"buttonAddSkin", "Skin1"); !named) {
            return named;
        }
        const RCPtr<LMultiColumnListBox> list = SkinList();
        row = list->GetRowCount() - 1;
        if (!RunUntil([&] { return Narrow(list->GetCellText(0, row)) == "Skin1"; })) {
            return ::testing::AssertionFailure() << "no second Skin1 row after the Add";
        }
        return ::testing::AssertionSuccess();
    }

    // Types keys over the skin font size field and waits until the field
    // shows shown.
    ::testing::AssertionResult TypeSkinFontSize(std::initializer_list<unsigned long> keys, const std::string& shown)
    {
        const RCPtr<LNumericUpDown> size = SkinFontSize();
        if (!size || !size->GetTextBox()) {
            return ::testing::AssertionFailure() << "no font size field";
        }
        if (::testing::AssertionResult typed = TypeOver(*size->GetTextBox(), keys); !typed) {
            return ::testing::AssertionFailure() << "the font size could not be typed: " << typed.message();
        }
        if (!RunUntil([&] { return Narrow(size->GetTextBox()->GetText()) == shown; })) {
            return ::testing::AssertionFailure() << "the font size shows " << Narrow(size->GetTextBox()->GetText());
        }
        return ::testing::AssertionSuccess();
    }

    // Exports, and expects the two skins of the export with these names and
    // font sizes.
    void ExpectTwoSkinsExported(const std::string& first, double firstSize, const std::string& second,
                                double secondSize)
    {
        ASSERT_TRUE(Export());
        const nlohmann::json exported = Exported();
        ASSERT_FALSE(exported.is_discarded());
        ASSERT_EQ(exported["skins"].size(), 2u);
        EXPECT_EQ(exported["skins"][0].value("name", ""), first);
        EXPECT_EQ(exported["skins"][0]["font"].value("size", 0.0), firstSize);
        EXPECT_EQ(exported["skins"][1].value("name", ""), second);
        EXPECT_EQ(exported["skins"][1]["font"].value("size", 0.0), secondSize);
    }

    // The font size field of the application editor's skin font.
    RCPtr<LNumericUpDown> SkinFontSize() const
    {
        const RCPtr<LControl> font = editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelFont"));
        return font ? RCPtr<LNumericUpDown>::Downcast(font->GetChild(WString(u"numericUpDownFontSize"))) : nullptr;
    }

    // Clicks Load on the skins page once the page has seen the pointer
    // over it; a failure when the press or the release did not reach it.
    ::testing::AssertionResult ClickLoad()
    {
        ModalGui modal(*app, *mInput);
        return ClickWhenHovered(modal, *SkinsPanel()->GetChild(WString(u"buttonLoadSelectedSkin")));
    }

    // Clicks the row of skin name in the application editor's skins page
    // and then Load; a failure when the application does not show that skin
    // afterwards.
    ::testing::AssertionResult LoadSkin(const char16_t* name)
    {
        if (::testing::AssertionResult selected = SelectSkinRow(name, u"buttonLoadSelectedSkin"); !selected) {
            return selected;
        }
        if (::testing::AssertionResult clicked = ClickLoad(); !clicked) {
            return clicked;
        }
        if (!RunUntil([&] { return RunningSkin() == Narrow(WString(name)); })) {
            return ::testing::AssertionFailure() << "the application shows " << RunningSkin();
        }
        return ::testing::AssertionSuccess();
    }

    // Makes row the current row of list, a control editor's list of
    // children, as a person does: a click on the shown row nearest to it,
    // then Up or Down.
    ::testing::AssertionResult SelectChildRow(LMultiColumnListBox& list, std::int32_t row)
    {
        // Only a row shown whole: a click on one cut by the header would go
        // to the header.
        std::int32_t start = -1;
        RCPtr<LControl> cell;
        const RCPtr<LListBox> column = list.GetColumn(0);
        const double top = column->GetPositionInRoot().y;
        const double bottom = top + column->GetRect().height;
        for (std::int32_t r = 0; r < list.GetRowCount(); ++r) {
            const RCPtr<LControl> shown = ShownRowControl(*column, r);
            const double y = shown ? shown->GetPositionInRoot().y : 0.0;
            if (shown && y >= top && y + shown->GetRect().height <= bottom &&
                (start < 0 || std::abs(r - row) < std::abs(start - row))) {
                start = r;
                cell = shown;
            }
        }
        if (!cell) {
            return ::testing::AssertionFailure() << "no row is shown";
        }
        // The last dialog's window, over the list, goes some time after its
        // run ended: a click it took is given again, as a person would.
        if (!RunUntil([&] { return WindowOf(list)->HasFocus(); })) {
            return ::testing::AssertionFailure() << "the list's window did not get the keyboard";
        }
        const auto clicked = [&] { return list.GetCurrentRow() == start && list.ContainsFocus(); };
        ClickOn(*cell);
        if (!RunUntil(clicked)) {
            ClickOn(*cell);
        }
        if (!RunUntil(clicked)) {
            return ::testing::AssertionFailure() << "the row was not chosen";
        }
        for (std::int32_t step = start; step != row; step += row > start ? 1 : -1) {
            mInput->TapKey(row > start ? XK_Down : XK_Up);
        }
        if (!RunUntil([&] { return list.GetCurrentRow() == row; })) {
            return ::testing::AssertionFailure() << "the current row is " << list.GetCurrentRow();
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks button of a window once the window has seen the pointer over
    // it (a press is given to the control the pointer was last seen over).
    ::testing::AssertionResult ClickWhenHovered(ModalGui& modal, const LControl& button)
    {
        const ConstRCPtr<LRootWindow> root = button.GetRootWindow();
        if (!modal.PointAt(button) ||
            !RunUntil([&] { return root->GetHoverControl().Get() == &button && !root->GetCaptureControl(); })) {
            const ConstRCPtr<LControl> hovered = root->GetHoverControl();
            return ::testing::AssertionFailure() << "the pointer did not reach " << Narrow(button.GetName()) << " but "
                                                 << (hovered ? Narrow(hovered->GetName()) : std::string("nothing"));
        }
        return modal.ClickOn(button);
    }

    // From now on the person answers Yes to the questions before a removal
    // (counted in removalQuestions) and OK to every other box (kept in
    // mMessages).
    void AnswerYesToRemovals()
    {
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
            if (Narrow(caption).starts_with("Remove ")) {
                ++removalQuestions;
                return LAppEditDlg::kAnswerYes;
            }
            mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
            return 1;
        });
    }

    // The editors of the control editor list that are still open, and
    // whether each one's window is gone from the screen when it is not.
    ::testing::AssertionResult OnlyTheseEditorsOpen(const std::vector<RCPtr<LControlEditDlg>>& open,
                                                    const std::vector<RCPtr<LControlEditDlg>>& closed)
    {
        if (!RunUntil([&] {
                if (LControlEditDlg::GetOpenEditorCount() != open.size()) {
                    return false;
                }
                for (const RCPtr<LControlEditDlg>& editor : closed) {
                    const OSWindow* window = WindowOf(*editor);
                    if (window &&
                        Gui::IsWindowViewable(*mX, static_cast<Gui::XWindowId>(window->GetSystemWindowId()))) {
                        return false;
                    }
                }
                return true;
            })) {
            return ::testing::AssertionFailure() << LControlEditDlg::GetOpenEditorCount() << " editors are open";
        }
        for (std::uint32_t i = 0; i < open.size(); ++i) {
            if (LControlEditDlg::GetOpenEditor(i).Get() != open[i].Get()) {
                return ::testing::AssertionFailure() << "open editor " << i << " is another";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The text of the control editor's line about the edited control.
    static std::string ControlInfo(const LControlEditDlg& dialog)
    {
        const RCPtr<LControl> label = dialog.GetChild(WString(u"controlInfoLabel"));
        return label ? Narrow(label->GetText()) : std::string();
    }

    // Brings the main window to the front (a click on its empty corner, as a
    // person activates it) and runs until probe says so.
    template <class Probe>
    bool MainWindowShows(const Probe& probe)
    {
        app->GetMainWindow()->BringToTop();
        return RunUntil([&] { return probe(); });
    }

    std::shared_ptr<AnsweredFileDialog> AnswerFileDialog(const fs::path& path)
    {
        auto runner = std::make_shared<AnsweredFileDialog>();
        runner->answer = path.string();
        Platform::SetFileDialogRunner(runner);
        return runner;
    }

    SkinTestFolder mFolder;
    std::unique_ptr<SkinSourceFolderScope> mScope;
    RCPtr<NotificationCounter> mExported;
    std::vector<std::string> mMessages;
    int removalQuestions = 0;
    RCPtr<LControl> mainControl;
};

TEST_F(SkinEditorWorkflowGuiTest, TheRenamedApplicationIsExportedWithTheSkinAddedAfterTheRename)
{
    const RCPtr<LTextBox> name =
        RCPtr<LTextBox>::Downcast(editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox")));
    ASSERT_TRUE(name);
    ASSERT_TRUE(TypeOver(*name, {XK_p, XK_a, XK_n, XK_e, XK_l, XK_Tab}));
    ASSERT_TRUE(RunUntil([&] { return Title() == "Edit Application: panel(*)"; })) << Title();

    // Skin "Night" added through its dialog: its row shows.
    const RCPtr<LAppSkinsPanel> skins = RCPtr<LAppSkinsPanel>::Downcast(
        editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins")));
    ASSERT_TRUE(skins);
    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LMultiColumnListBox>::Downcast(skins->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(list);
    ASSERT_TRUE(NameSkin(u"buttonAddSkin", "Night"));
    ASSERT_TRUE(RunUntil([&] { return list->FindRow(WString(u"Night"), 0, true) >= 0; }));

    ASSERT_TRUE(Export());
    EXPECT_EQ(Title(), "Edit Application: panel");
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    EXPECT_EQ(exported.value("name", ""), "panel");
    std::vector<std::string> names;
    for (const nlohmann::json& skin : exported["skins"]) {
        names.push_back(skin.value("name", ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Skin1", "Night"}));
    // The updater's skin went out whole: its texts, its top-level controls
    // and the classes' skins.
    const nlohmann::json original = ReadJson(kUpdaterSkin / "Application.dsc");
    EXPECT_EQ(StoredTexts(exported["skins"][0]["stringTable"]), StoredTexts(original["skins"][0]["stringTable"]));
    EXPECT_EQ(NamesOf(exported["skins"][0]["subControls"]), NamesOf(original["skins"][0]["subControls"]));
    EXPECT_EQ(exported["controls"].size(), original["controls"].size());
    std::vector<std::string> looks = NamesOf(exported["looks"]);
    std::vector<std::string> originalLooks = NamesOf(original["looks"]);
    std::sort(looks.begin(), looks.end());
    std::sort(originalLooks.begin(), originalLooks.end());
    EXPECT_EQ(looks, originalLooks);
}

// The skin source tree made as the README tells a person to make it.
class SkinEditorReadmeTreeWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    void MakeSkinSourceTree() override
    {
        const std::vector<std::string> commands = ReadmeSkinSourceTreeCommands(mFolder.Path().string());
        ASSERT_FALSE(commands.empty()) << "the README tells no way to make a skin source tree";
        for (const std::string& command : commands) {
            Platform::RunOptions options;
            options.captureOutput = true;
            const Platform::ProcessResult result = Platform::RunProcess({"/bin/sh", "-c", command}, options);
            ASSERT_TRUE(result.Succeeded()) << command << ": " << result.error;
        }
    }
};

TEST_F(SkinEditorReadmeTreeWorkflowGuiTest, TheNextStartOnTheTreeShowsWhatWasExported)
{
    const RCPtr<LTextBox> name =
        RCPtr<LTextBox>::Downcast(editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox")));
    ASSERT_TRUE(name);
    ASSERT_TRUE(TypeOver(*name, {XK_p, XK_a, XK_n, XK_e, XK_l, XK_Tab}));
    ASSERT_TRUE(RunUntil([&] { return Title() == "Edit Application: panel(*)"; })) << Title();
    // Such a tree has no skeleton templates: the export says so, and its
    // include list names no header that is not there.
    const ::testing::AssertionResult exported = Export();
    ASSERT_EQ(mMessages.size(), 1u) << exported.message();
    EXPECT_TRUE(mMessages.front().starts_with("Export Skin Files: The skin files were written. No skeleton sources "
                                              "were written for the class Brannix.MainControl: "))
        << mMessages.front();
    const std::string includes = ReadTextFile(mFolder.Path() / "GeneratedCode" / "AppControls_pch.h");
    EXPECT_EQ(includes.find("#include"), std::string::npos) << includes;

    // The next start of the tool on the same tree edits the exported
    // description.
    Gui::ChildProcess next;
    ASSERT_EQ(next.Start({SKIN_EDITOR_PROGRAM}, "skin-editor",
                         {"ZEK_SKIN_SOURCE_FOLDER=" + mFolder.Path().string(),
                          "XDG_CONFIG_HOME=" + (mFolder.Path() / "next-config").string()}),
              "");
    Gui::XWindowId shown = 0;
    EXPECT_TRUE(Gui::Eventually([&] {
        const Gui::XErrorTrap trap(*mX);
        shown = FindFramedWindow(*mX, next.Pid(), "Edit Application: ");
        return shown != 0 || next.Ended().has_value();
    })) << next.Output();
    ASSERT_NE(shown, 0u) << next.Output();
    const auto title = Gui::ReadProperty(*mX, shown, "_NET_WM_NAME");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->bytes, "Edit Application: panel");
    next.Stop();
}

// Skins added (copies of Skin1, after the editor's own skin in the list) and
// one of them loaded, exported or not; then the tool started again on the
// tree, with the skin selection this run stored.
struct StoredSkinCase {
    const char* name;
    std::vector<const char*> added;
    std::int32_t loaded; // the row loaded
    bool exported;
    // What the next start runs, as it stores it: the skin's place and name.
    std::int32_t runs;
    const char* runsName;
    const char* says; // the next start's line about the stored skin; none when empty
};

void PrintTo(const StoredSkinCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoredSkinWorkflowGuiTest : public SkinEditorReadmeTreeWorkflowGuiTest,
                                  public ::testing::WithParamInterface<StoredSkinCase> {};

TEST_P(StoredSkinWorkflowGuiTest, TheNextStartRunsTheSkinThatRanWhenTheDescriptionItReadsHoldsIt)
{
    const StoredSkinCase& c = GetParam();
    const RCPtr<LMultiColumnListBox> list = SkinList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(SelectSkinRow(u"Skin1", u"buttonAddSkin"));
    for (const char* name : c.added) {
        const std::int32_t rows = list->GetRowCount();
        ASSERT_TRUE(NameSkin(u"buttonAddSkin", name));
        ASSERT_TRUE(RunUntil([&] { return list->GetRowCount() == rows + 1; }));
    }
    ASSERT_TRUE(SelectSkinRowAt(c.loaded, u"buttonLoadSelectedSkin"));
    ASSERT_TRUE(ClickLoad());
    ASSERT_TRUE(RunUntil([&] { return app->GetControlFactory()->GetCurrentAppSkin() == c.loaded; }));
    if (c.exported) {
        // The README's tree has no skeleton templates: the export writes
        // the skin files and says that it wrote no skeletons.
        const ::testing::AssertionResult exported = Export();
        ASSERT_EQ(mMessages.size(), 1u) << exported.message();
        ASSERT_TRUE(mMessages.front().starts_with("Export Skin Files: The skin files were written. "))
            << mMessages.front();
    }

    // What this run stored goes to the next start's settings file, written
    // in one line: the next start writes it again as it stores its choice.
    const RCPtr<LIniFileManager> settings = app->GetSettingsManager();
    const IniFileHandle file = app->OpenSettingsFiles(1);
    std::int32_t storedIndex = -1;
    WString storedName;
    ASSERT_EQ(settings->GetInt(file, WString(u"CurrentSkinIndex"), -1, &storedIndex), 0);
    ASSERT_EQ(settings->GetString(file, WString(u"CurrentSkinName"), WString(), &storedName), 0);
    const fs::path config = mFolder.Path() / "next-config";
    const fs::path next = config / "ZEK Software" / "Skin Editor" / "UserSettings.ini";
    fs::create_directories(next.parent_path());
    std::ofstream(next) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>1_0_0</key>"
                           "<dict><key>CurrentSkinIndex</key><integer>"
                        << storedIndex << "</integer><key>CurrentSkinName</key><string>" << Narrow(storedName)
                        << "</string></dict></dict></plist>\n";

    Gui::ChildProcess tool;
    Gui::XWindowId nextEditor = 0;
    ASSERT_TRUE(StartToolWithItsEditor(
        tool, *mX, {SKIN_EDITOR_PROGRAM},
        {"ZEK_SKIN_SOURCE_FOLDER=" + mFolder.Path().string(), "XDG_CONFIG_HOME=" + config.string()},
        "Edit Application: ", nextEditor));
    Gui::XWindowId nextMain = 0;
    ASSERT_TRUE(Gui::Eventually([&] {
        const Gui::XErrorTrap trap(*mX);
        return (nextMain = FindFramedWindow(*mX, tool.Pid(), "", nextEditor)) != 0;
    })) << tool.Output();
    // Nothing edited there: closing the main window ends the program.
    {
        const Gui::XErrorTrap trap(*mX);
        Gui::SendWindowManagerProtocol(*mX, nextMain, "WM_DELETE_WINDOW");
        Gui::Sync(*mX);
    }
    std::optional<int> status;
    ASSERT_TRUE(Gui::Eventually([&] { return (status = tool.Ended()).has_value(); })) << tool.Output();
    EXPECT_EQ(Gui::ChildProcess::ExitText(*status), Gui::ChildProcess::ExitText(0)) << tool.Output();
    const std::string said = tool.Output();
    if (*c.says) {
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    } else {
        EXPECT_EQ(said.find("The stored skin index"), std::string::npos) << said;
    }
    const std::string written = ReadTextFile(next);
    EXPECT_NE(written.find("\t\t<key>CurrentSkinIndex</key><integer>" + std::to_string(c.runs) + "</integer>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\t\t<key>CurrentSkinName</key><string>" + std::string(c.runsName) + "</string>"),
              std::string::npos)
        << written;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StoredSkinWorkflowGuiTest,
    ::testing::Values(
        // The rows read Skin1, Framework.Skinning, A, B, C; the next start
        // reads Skin1, A, B, C, Framework.Skinning.
        StoredSkinCase{"ThreeAddedAndTheSecondLoaded", {"A", "B", "C"}, 3, true, 2, "B", ""},
        StoredSkinCase{"TheSecondOfTwoOfOneName", {"Twin", "Twin"}, 3, true, 2, "Twin", ""},
        StoredSkinCase{"AddedAndNotExported",
                       {"A"},
                       2,
                       false,
                       0,
                       "Skin1",
                       "The stored skin index 1 names the skin \"Framework.Skinning\", not \"A\", the skin that "
                       "ran last: the program starts with the first skin, \"Skin1\"."}),
    [](const ::testing::TestParamInfo<StoredSkinCase>& info) { return std::string(info.param.name); });

TEST_F(SkinEditorWorkflowGuiTest, AHexValueTypedInTheColourSelectorRecoloursTheRunningLabel)
{
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    ASSERT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFFFFFF) > 20; })) << "the title shows white text";
    ASSERT_EQ(PixelsOf(*title, 0xFF0000), 0);

    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    // Opaque red typed over the hex value.
    ASSERT_TRUE(TypeTextColour(*labelEditor, "FFFF0000"));

    // The running title turns red; none of its text stays white.
    EXPECT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFF0000) > 20 && PixelsOf(*title, 0xFFFFFF) == 0; }))
        << PixelsOf(*title, 0xFF0000) << " red, " << PixelsOf(*title, 0xFFFFFF) << " white";

    // The export holds the red the title's text is drawn with.
    ASSERT_TRUE(Export(labelEditor.Get()));
    const std::string bytes = ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc");
    EXPECT_NE(bytes.find("\"#FF0000FF\""), std::string::npos);
}

// Hex digits typed in lower case, "0x" before them or not, are the colour
// they name; a text that is no colour stays in the field as typed, the
// running title keeps its colour, and a box says why; the editor closed
// over such a text stays open and says so.
TEST_F(SkinEditorWorkflowGuiTest, LowerCaseHexDigitsRecolourTheRunningLabelAndATextThatIsNoColourIsRefusedWithAWord)
{
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    ASSERT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFFFFFF) > 20; })) << "the title shows white text";
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    RCPtr<LControl> found = OriginalLookPanel(*labelEditor);
    for (const char16_t* name :
         {u"panelTextDescriptor", u"panelEditTextDescriptor", u"colorSelectorPanelFontPartColorizor"}) {
        found = found ? found->GetChild(WString(name)) : nullptr;
    }
    const RCPtr<LColorizerColorSelectorPanel> selector = RCPtr<LColorizerColorSelectorPanel>::Downcast(found);
    ASSERT_TRUE(selector && selector->GetHexTextBox());
    ASSERT_TRUE(RunUntil([&] { return selector->IsVisible(); }));
    const RCPtr<LTextBox> hex = selector->GetHexTextBox();
    const auto shows = [&](std::uint32_t colour, std::uint32_t gone) {
        return MainWindowShows([&] { return PixelsOf(*title, colour) > 20 && PixelsOf(*title, gone) == 0; });
    };

    // Six digits keep the text's alpha (opaque); "0x" may come first.
    ASSERT_TRUE(TypeOver(*hex, {XK_f, XK_f, XK_0, XK_0, XK_0, XK_0, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return hex->GetText() == WString(u"FFFF0000"); })) << Narrow(hex->GetText());
    EXPECT_TRUE(shows(0xFF0000, 0xFFFFFF)) << PixelsOf(*title, 0xFF0000) << " red";
    ASSERT_TRUE(TypeOver(*hex, {XK_0, XK_x, XK_0, XK_0, XK_b, XK_0, XK_0, XK_0, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return hex->GetText() == WString(u"FF00B000"); })) << Narrow(hex->GetText());
    EXPECT_TRUE(shows(0x00B000, 0xFF0000)) << PixelsOf(*title, 0x00B000) << " green";
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    // Four digits name no colour: kept as typed, and a box says why.
    const std::string takes = " The field takes 8 hexadecimal digits (AARRGGBB), 6 (RRGGBB; the alpha stays) or 2 "
                              "(the alpha alone), with or without \"0x\" before them.";
    ASSERT_TRUE(TypeOver(*hex, {XK_f, XK_f, XK_0, XK_0, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); })) << "the refusal said nothing";
    EXPECT_EQ(mMessages, std::vector<std::string>{"Colour: \"ff00\" is not a colour: it has 4 digits." + takes});
    EXPECT_EQ(Narrow(hex->GetText()), "ff00");
    EXPECT_TRUE(shows(0x00B000, 0xFF0000)) << PixelsOf(*title, 0x00B000) << " green";

    // A letter that is no digit, typed without Return, and the editor closed:
    // one box says why the field refused it and that the editor stays open.
    mMessages.clear();
    ASSERT_TRUE(TypeOver(*hex, {XK_f, XK_f, XK_g, XK_g, XK_0, XK_0}));
    ASSERT_TRUE(RunUntil([&] { return hex->GetText() == WString(u"ffgg00"); })) << Narrow(hex->GetText());
    ClickCloseBox(*labelEditor);
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); })) << "nothing was said";
    app->OnIdle(true);
    EXPECT_EQ(mMessages, std::vector<std::string>{"Edit Control: \"ffgg00\" is not a colour: \"g\" is no hexadecimal "
                                                  "digit." +
                                                  takes +
                                                  " The editor stays open: correct the text, or put back "
                                                  "\"FF00B000\", and close the editor again."});
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_EQ(Narrow(hex->GetText()), "ffgg00");
    EXPECT_TRUE(shows(0x00B000, 0xFF0000)) << PixelsOf(*title, 0x00B000) << " green";
}

// The updater's section captions (DEVICE, FIRMWARE FILE, UPDATE) wear one
// skin, Caption, whose text is drawn in the accent blue; drawn by either
// renderer.
class SharedSkinWorkflowGuiTest : public SkinEditorWorkflowGuiTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    std::int32_t RendererType() const override { return GetParam(); }

    static constexpr std::uint32_t kAccent = 0x1F6FD1;
};

TEST_P(SharedSkinWorkflowGuiTest, AColourTypedForOneCaptionRecoloursEveryCaptionOfItsSkinAsTheExportWritesIt)
{
    std::vector<RCPtr<LControl>> captions;
    for (const char16_t* name : {u"labelDeviceCaption", u"labelFileCaption", u"labelUpdateCaption"}) {
        captions.push_back(mainControl->GetChild(WString(name)));
        ASSERT_TRUE(captions.back());
        ASSERT_EQ(Narrow(captions.back()->GetDescriptor()->GetSkin()->GetSkinName()), "Caption");
    }
    constexpr std::uint32_t kPink = 0xD81B60;
    for (const RCPtr<LControl>& caption : captions) {
        SCOPED_TRACE(Narrow(caption->GetName()));
        ASSERT_TRUE(MainWindowShows([&] { return PixelsOf(*caption, kAccent) > 20; }));
        ASSERT_EQ(PixelsOf(*caption, kPink), 0);
    }

    // Pink typed as FIRMWARE FILE's text colour: the skin's looks change,
    // and every caption wearing it is drawn from its new looks at once (the
    // main window, brought to the front, draws each of them again).
    const RCPtr<LControlEditDlg> captionEditor = OpenChildControlEditor(u"labelFileCaption");
    ASSERT_TRUE(captionEditor);
    ASSERT_EQ(captionEditor->GetRuntimeControl().Get(), captions[1].Get());
    ASSERT_TRUE(TypeTextColour(*captionEditor, "FFD81B60"));
    for (const RCPtr<LControl>& caption : captions) {
        SCOPED_TRACE(Narrow(caption->GetName()));
        EXPECT_TRUE(MainWindowShows([&] { return PixelsOf(*caption, kPink) > 20 && PixelsOf(*caption, kAccent) == 0; }))
            << PixelsOf(*caption, kPink) << " pink, " << PixelsOf(*caption, kAccent) << " blue";
    }

    // The export writes the pink into the one skin the three wear.
    ASSERT_TRUE(Export(captionEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    EXPECT_NE(exported.dump().find("#D81B60FF"), std::string::npos);
    for (const char* name : {"labelDeviceCaption", "labelFileCaption", "labelUpdateCaption"}) {
        const std::vector<const nlohmann::json*> found = Named(exported, name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found.front()->value("skin", ""), "Caption") << name;
    }
}

// The editor skin has a Caption skin of the same class too, for the
// captions of the editor's own windows, drawn in the same blue.
TEST_P(SharedSkinWorkflowGuiTest, AColourTypedForTheCaptionSkinLeavesTheEditorsOwnCaptionsInTheEditorSkinsColour)
{
    constexpr std::uint32_t kPink = 0xD81B60;
    const RCPtr<LControlEditDlg> captionEditor = OpenChildControlEditor(u"labelFileCaption");
    ASSERT_TRUE(captionEditor);
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    // The caption named name on a control editor's class page, the page it
    // opens on.
    const auto classCaption = [](const LControlEditDlg& dialog, const char16_t* name) -> RCPtr<LControl> {
        const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(dialog.GetChild(WString(u"tabControl")));
        if (!tabs || tabs->GetSelectedTabName() != WString(u"class") || !tabs->GetPage(WString(u"class"))) {
            return nullptr;
        }
        return tabs->GetPage(WString(u"class"))->GetChild(WString(name));
    };
    // An editor caption of each window open before the edit: the
    // application editor's and the main control's editor's.
    const RCPtr<LControl> skinsCaption = editor->GetChild(WString(u"labelSkins"));
    const RCPtr<LControl> childrenCaption = classCaption(*mainEditor, u"labelChildren");
    ASSERT_TRUE(skinsCaption && childrenCaption);
    ASSERT_EQ(Narrow(childrenCaption->GetDescriptor()->GetSkin()->GetSkinName()), "Caption");
    // Drawn in the editor skin's blue, read with its window in front (their
    // text is small: a few of its pixels have the full colour).
    const auto editorBlue = [&](const LControl& caption) {
        return BringToFront(caption) &&
               RunUntil([&] { return PixelsOf(caption, kAccent) > 5 && PixelsOf(caption, kPink) == 0; });
    };
    ASSERT_TRUE(editorBlue(*skinsCaption));
    ASSERT_TRUE(editorBlue(*childrenCaption));

    ASSERT_TRUE(BringToFront(*captionEditor));
    ASSERT_TRUE(TypeTextColour(*captionEditor, "FFD81B60"));
    const RCPtr<LControl> running = mainControl->GetChild(WString(u"labelDeviceCaption"));
    ASSERT_TRUE(running);
    EXPECT_TRUE(MainWindowShows([&] { return PixelsOf(*running, kPink) > 20 && PixelsOf(*running, kAccent) == 0; }))
        << "the running caption is not pink";

    // The editors open before the edit keep their blue captions.
    EXPECT_TRUE(editorBlue(*skinsCaption)) << PixelsOf(*skinsCaption, kPink) << " pink";
    EXPECT_TRUE(editorBlue(*childrenCaption)) << PixelsOf(*childrenCaption, kPink) << " pink";

    // So do the captions of an editor opened after it: DEVICE's, through
    // the main control's editor's Go To > Child Control.
    const std::int32_t device = mainEditor->GetChildNames().Find(WString(u"labelDeviceCaption"), true, 0);
    ASSERT_GE(device, 0);
    ASSERT_TRUE(BringToFront(*mainEditor));
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    const RCPtr<LControlEditDlg> deviceEditor = OpenThroughGoTo(*mainEditor, {1, device});
    ASSERT_TRUE(deviceEditor);
    PlaceLeft(*deviceEditor);
    ASSERT_FALSE(HasFatalFailure());
    for (const char16_t* name : {u"labelChildren", u"labelStrings"}) {
        SCOPED_TRACE(Narrow(WString(name)));
        const RCPtr<LControl> caption = classCaption(*deviceEditor, name);
        ASSERT_TRUE(caption);
        EXPECT_TRUE(editorBlue(*caption)) << PixelsOf(*caption, kPink) << " pink";
    }

    // The export, from the editor in front, writes the pink into the
    // description and the editor skin as it was read.
    ASSERT_TRUE(Export(deviceEditor.Get()));
    EXPECT_NE(ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc").find("#D81B60FF"), std::string::npos);
    const std::string editorSkin =
        ReadTextFile(mFolder.Path() / "SharedComponents" / "Skins" / "Framework.Skinning.appskin");
    EXPECT_NE(editorSkin.find("#1F6FD1FF"), std::string::npos);
    EXPECT_EQ(editorSkin.find("#D81B60FF"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SharedSkinWorkflowGuiTest, ::testing::Values(kRendererGdiplus, kRendererOpenGL),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return info.param == kRendererOpenGL ? std::string("OpenGL") : std::string("Cairo");
                         });

// A colour typed in a child's editor and exported from there.
class ExportedColourWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    static constexpr const char* kClean = "Edit Application: Firmware Updater";

    // The title label's editor, with amber typed as its text colour and
    // exported; null after a failure.
    RCPtr<LControlEditDlg> TypeColourAndExport()
    {
        EXPECT_EQ(Title(), kClean);
        const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
        if (!labelEditor || !TypeTextColour(*labelEditor, "FFFFB000") ||
            !RunUntil([&] { return Title() == std::string(kClean) + "(*)"; })) {
            ADD_FAILURE() << "no colour typed; the title is " << Title();
            return nullptr;
        }
        if (::testing::AssertionResult exported = Export(labelEditor.Get()); !exported) {
            ADD_FAILURE() << exported.message();
            return nullptr;
        }
        EXPECT_EQ(Title(), kClean);
        return labelEditor;
    }

    // Moves the control editors down, clear of the application editor's
    // title bar, and clicks its close box; a failure when the editor
    // neither closed nor asked.
    ::testing::AssertionResult CloseWithCloseBox()
    {
        for (std::uint32_t i = 0; i < LControlEditDlg::GetOpenEditorCount(); ++i) {
            PlaceAt(*LControlEditDlg::GetOpenEditor(i), 0, 150);
        }
        ClickCloseBox(*editor);
        if (!RunUntil([&] { return !LAppEditDlg::GetOpenAppEditor() || !mMessages.empty(); })) {
            return ::testing::AssertionFailure() << "the editor neither closed nor asked";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ExportedColourWorkflowGuiTest, TheCloseBoxClosesTheEditorsWithoutAskingAfterTheExport)
{
    ASSERT_TRUE(TypeColourAndExport());
    const std::string written = ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc");
    ASSERT_NE(written.find("\"#FFB000FF\""), std::string::npos);
    // The control editors' marks went with the export too.
    for (std::uint32_t i = 0; i < LControlEditDlg::GetOpenEditorCount(); ++i) {
        EXPECT_FALSE(Narrow(LControlEditDlg::GetOpenEditor(i)->GetText()).starts_with("(*"))
            << Narrow(LControlEditDlg::GetOpenEditor(i)->GetText());
    }

    ASSERT_TRUE(CloseWithCloseBox());
    EXPECT_TRUE(mMessages.empty()) << mMessages.front() << " (the title was " << Title() << ")";
    EXPECT_FALSE(LAppEditDlg::GetOpenAppEditor());
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
    editor = nullptr;
}

// The marks of edits not yet exported are the ones the README describes:
// "(*)" at the end of the application editor's title, "(*N) " in front of a
// control editor's, N the copies of the control's description that took the
// last edit (one, the description the export writes).
TEST_F(ExportedColourWorkflowGuiTest, TheTitlesShowTheMarksTheReadmeDescribes)
{
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    ASSERT_TRUE(TypeTextColour(*labelEditor, "FFFF0000"));
    ASSERT_TRUE(RunUntil([&] { return Title() == std::string(kClean) + "(*)"; })) << Title();
    const std::string title = Narrow(labelEditor->GetText());
    EXPECT_TRUE(title.starts_with("(*1) ")) << title;

    const std::string readme = ReadmeText();
    EXPECT_NE(readme.find("the application editor's ends in \"(*)\""), std::string::npos);
    EXPECT_NE(readme.find("a control editor's begins with \"(*N) \""), std::string::npos);
    EXPECT_NE(readme.find("(1 as a rule"), std::string::npos);
}

TEST_F(ExportedColourWorkflowGuiTest, AColourTypedAfterTheExportIsAskedAboutWhenTheCloseBoxIsClicked)
{
    const RCPtr<LControlEditDlg> labelEditor = TypeColourAndExport();
    ASSERT_TRUE(labelEditor);
    ASSERT_TRUE(TypeTextColour(*labelEditor, "FF00B000"));
    ASSERT_TRUE(RunUntil([&] { return Title() == std::string(kClean) + "(*)"; })) << Title();

    ASSERT_TRUE(CloseWithCloseBox());
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages.front().find("not exported"), std::string::npos) << mMessages.front();
    // Answered No: the editors stay, the edit marked.
    EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_EQ(Title(), std::string(kClean) + "(*)");
}

// The updater's description with a second skin, Night, a copy of its own.
class SkinEditorTwoSkinsWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    std::string Description() const override
    {
        nlohmann::json description = ReadJson(kUpdaterSkin / "Application.dsc");
        nlohmann::json night = description["skins"][0];
        night["name"] = "Night";
        description["skins"].push_back(night);
        return description.dump(1, '\t');
    }
};

TEST_F(SkinEditorTwoSkinsWorkflowGuiTest,
       AfterAnotherSkinAndThenTheFirstAreLoadedAnEditorOpenedThenRecoloursTheRunningTitle)
{
    ASSERT_TRUE(LoadSkin(u"Night"));
    ASSERT_TRUE(LoadSkin(u"Skin1"));

    // The title the main window shows now, rebuilt by each load.
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    ASSERT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFFFFFF) > 20; })) << "the title shows white text";

    // Both editors, opened from the application editor, edit the running
    // controls.
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    EXPECT_EQ(ControlInfo(*labelEditor).find("No Runtime Control"), std::string::npos) << ControlInfo(*labelEditor);
    ASSERT_TRUE(TypeTextColour(*labelEditor, "FFFF0000"));
    EXPECT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFF0000) > 20 && PixelsOf(*title, 0xFFFFFF) == 0; }))
        << PixelsOf(*title, 0xFF0000) << " red, " << PixelsOf(*title, 0xFFFFFF) << " white";
}

TEST_F(SkinEditorTwoSkinsWorkflowGuiTest, AnEditorOpenAcrossASkinLoadForgetsItsControlAndEditsTheRunningOneOnceReopened)
{
    const RCPtr<LControl> version = ConstCastRCPtr(mainControl->GetChildAt(kVersionLabel));
    ASSERT_TRUE(version);
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = InkHeight(*version)) > 0; }));
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    // The control editor stays above the application editor that opened
    // it: the application editor moves to the bottom right, its skins and
    // its menu bar in sight.
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());

    // Under Night the main window runs Night's main control, not the one
    // edited: the editor says so at once, unmarked and showing the font it
    // showed, and a larger font typed now leaves the window as it is.
    const std::string sizeShown = Narrow(FontSize(*mainEditor)->GetTextBox()->GetText());
    ASSERT_TRUE(LoadSkin(u"Night"));
    EXPECT_TRUE(RunUntil([&] {
        return ControlInfo(*mainEditor).find("{<No Runtime Control Being Edited>}") != std::string::npos;
    })) << ControlInfo(*mainEditor);
    EXPECT_FALSE(Narrow(mainEditor->GetText()).starts_with("(*")) << Narrow(mainEditor->GetText());
    EXPECT_EQ(Narrow(FontSize(*mainEditor)->GetTextBox()->GetText()), sizeShown);
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6, XK_Return}));
    EXPECT_TRUE(RunUntil([&] {
        return ControlInfo(*mainEditor).find("{<No Runtime Control Being Edited>}") != std::string::npos;
    })) << ControlInfo(*mainEditor);
    EXPECT_TRUE(MainWindowShows([&] { return InkHeight(*version) == before; }))
        << before << " -> " << InkHeight(*version);

    // Skin1 again shows the edit; reopened from the application editor, the
    // same editor edits the running main control once more.
    ASSERT_TRUE(LoadSkin(u"Skin1"));
    EXPECT_TRUE(MainWindowShows([&] { return InkHeight(*version) > before + 3; }))
        << before << " -> " << InkHeight(*version);
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return mainEditor->GetRuntimeControl().Get() == mainControl.Get(); }));
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    EXPECT_EQ(ControlInfo(*mainEditor).find("No Runtime Control"), std::string::npos) << ControlInfo(*mainEditor);
    // A font size typed now reaches the running main control.
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_0, XK_Return}));
    EXPECT_TRUE(RunUntil([&] {
        const ConstRCPtr<LFontDescriptor>& font = mainControl->GetDescriptor()->GetFont();
        return font && font->size == 10.0f;
    }));
    EXPECT_EQ(ControlInfo(*mainEditor).find("No Runtime Control"), std::string::npos) << ControlInfo(*mainEditor);
}

// The file dialog answered with a path the first time and cancelled after;
// the questions go to the real dialog program, for a person to answer.
class ChosenOnceRealQuestions final : public Platform::IFileDialogRunner {
public:
    explicit ChosenOnceRealQuestions(std::string path) : mPath(std::move(path)) {}
    Platform::ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        if (IsQuestion(arguments)) {
            return mProgram.Run(arguments);
        }
        return ++dialogs == 1 ? Platform::ProcessResult{Platform::ProcessResult::Status::kExited, 0, mPath + "\n", {}}
                              : Platform::ProcessResult{Platform::ProcessResult::Status::kExited, 1, {}, {}};
    }
    std::unique_ptr<Platform::IRunningFileDialog> Start(const std::vector<std::string>& arguments) override
    {
        return IsQuestion(arguments) ? mProgram.Start(arguments) : IFileDialogRunner::Start(arguments);
    }
    // How many file dialogs were shown.
    int dialogs = 0;

private:
    static bool IsQuestion(const std::vector<std::string>& arguments)
    {
        return std::find(arguments.begin(), arguments.end(), "--question") != arguments.end();
    }
    std::string mPath;
    Platform::SystemFileDialogRunner mProgram;
};

// Every question whose Yes throws work away (a removal, or a file written
// over one that is there), asked in the box a person sees and answered with
// Return: No has the keyboard, so nothing goes.
TEST_F(SkinEditorTwoSkinsWorkflowGuiTest, ReturnOnAQuestionBeforeARemovalOrAReplacementKeepsTheWork)
{
    app->SetMessageBoxAnswer(nullptr);
    // A sheet exported before, chosen again for the next export by its name
    // without the extension the export adds.
    const SkinTestFolder sheets;
    const std::string sheet = "exported before\n";
    sheets.Write("Updater.ts8", sheet);
    const auto runner = std::make_shared<ChosenOnceRealQuestions>((sheets.Path() / "Updater").string());
    Platform::SetFileDialogRunner(runner);
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());
    // The export writes the skeleton sources; one of them is then changed
    // by hand.
    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(Export());
    ASSERT_TRUE(reports.empty()) << reports.front();
    fs::path skeleton;
    for (const auto& entry : fs::directory_iterator(mFolder.Path() / "AppSkins" / "SkeletonSources")) {
        skeleton = entry.path().extension() == ".cpp" ? entry.path() : skeleton;
    }
    ASSERT_FALSE(skeleton.empty());
    const std::string byHand = "// filled in by hand\n";
    mFolder.Write(fs::relative(skeleton, mFolder.Path()).string(), byHand);

    const RCPtr<LControl> appChildren = editor->GetChild(WString(u"panelAppChildren"));
    const RCPtr<LMultiColumnListBox> appChildList =
        RCPtr<LMultiColumnListBox>::Downcast(appChildren->GetChild(WString(u"multiColumnListBox")));
    const RCPtr<LControl> strings = editor->GetChild(WString(u"panelStringTable"));
    const RCPtr<LMultiColumnListBox> stringList = StringList();
    ASSERT_TRUE(appChildList && stringList);
    const RCPtr<LControlEditStringPropertyPanel> mainChildren = ShowChildView(*mainEditor);
    ASSERT_TRUE(mainChildren);
    const std::int32_t skins = SkinList()->GetRowCount();
    const std::int32_t appControls = appChildList->GetRowCount();
    const std::int32_t mainControls = mainChildren->GetList()->GetRowCount();
    const std::int32_t stringIds = stringList->GetRowCount();

    ModalGui modal(*app, *mInput);
    // Row 0 of list, in window, chosen; then remove clicked.
    const auto removeRow = [&](const LControl& window, LMultiColumnListBox& list, const LControl* remove) {
        const ::testing::AssertionResult raised = Raise(window);
        if (!raised) {
            return raised;
        }
        const ::testing::AssertionResult chosen = SelectChildRow(list, 0);
        return chosen ? ClickWhenHovered(modal, *remove) : chosen;
    };
    struct Case {
        const char* what;
        const char* caption;
        std::function<::testing::AssertionResult()> ask;
        std::function<bool()> kept;
    };
    // In an order in which each removal, were it made, leaves the next
    // one possible.
    const Case cases[] = {
        {"a child, from a control editor's list", "Remove Control",
         [&] {
             return removeRow(*mainEditor, *mainChildren->GetList(),
                              mainChildren->GetChild(WString(u"buttonRemoveChild")).Get());
         },
         [&] {
             return mainChildren->GetList()->GetRowCount() == mainControls &&
                    mainControl->GetDescriptor()->GetSubControls()->GetCount() ==
                        static_cast<std::uint32_t>(mainControls);
         }},
        {"a string table entry", "Remove String Table Entry",
         [&] {
             return removeRow(*editor, *stringList, strings->GetChild(WString(u"buttonRemoveStringTableEntry")).Get());
         },
         [&] { return stringList->GetRowCount() == stringIds; }},
        {"a skeleton source changed by hand, at the export", "Export Skin Files",
         [&] {
             const ::testing::AssertionResult raised = Raise(*editor);
             return raised ? Export() : raised;
         },
         [&] { return ReadTextFile(skeleton) == byHand; }},
        {"a localisation spreadsheet that is there, at its export", "Save Localization Spreadsheet",
         [&] {
             const ::testing::AssertionResult raised = Raise(*editor);
             if (!raised) {
                 return raised;
             }
             const ::testing::AssertionResult chosen = ChooseMenuItem(kExportSheetItem);
             // No shows the file dialog again; this time it is cancelled.
             return !chosen || RunUntil([&] { return runner->dialogs == 2; })
                        ? chosen
                        : ::testing::AssertionFailure() << runner->dialogs << " file dialogs";
         },
         [&] { return ReadTextFile(sheets.Path() / "Updater.ts8") == sheet; }},
        {"a control of the application's skin", "Remove Control",
         [&] { return removeRow(*editor, *appChildList, appChildren->GetChild(WString(u"buttonRemoveChild")).Get()); },
         [&] { return appChildList->GetRowCount() == appControls; }},
        {"a skin, from the skins page", "Remove Skin",
         [&] {
             const RCPtr<LControl> remove = SkinsPanel()->GetChild(WString(u"buttonRemoveSkin"));
             const ::testing::AssertionResult raised = Raise(*editor);
             if (!raised) {
                 return raised;
             }
             const ::testing::AssertionResult chosen = SelectSkinRow(u"Night", u"buttonRemoveSkin");
             return chosen ? ClickWhenHovered(modal, *remove) : chosen;
         },
         [&] { return SkinList()->GetRowCount() == skins && SkinList()->FindRow(WString(u"Night"), 0, true) >= 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionBoxPerson person(c.caption, XK_Return);
        if (const ::testing::AssertionResult asked = c.ask(); !asked) {
            ADD_FAILURE() << asked.message();
            continue;
        }
        EXPECT_EQ(person.Wait(), 1) << "no box \"" << c.caption << "\" came, or Return did not end it";
        EXPECT_TRUE(c.kept());
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
}

// The questions asked in the box a person sees, passed to the dialog
// program; the text of each is kept.
class RecordedRealQuestions final : public Platform::IFileDialogRunner {
public:
    Platform::ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        Record(arguments);
        return mProgram.Run(arguments);
    }
    std::unique_ptr<Platform::IRunningFileDialog> Start(const std::vector<std::string>& arguments) override
    {
        Record(arguments);
        return mProgram.Start(arguments);
    }
    std::vector<std::string> Texts() const
    {
        const std::lock_guard hold(mLock);
        return mTexts;
    }

private:
    void Record(const std::vector<std::string>& arguments)
    {
        const std::lock_guard hold(mLock);
        for (const std::string& argument : arguments) {
            if (argument.starts_with("--text=")) {
                mTexts.push_back(argument.substr(7));
            }
        }
    }
    mutable std::mutex mLock;
    std::vector<std::string> mTexts;
    Platform::SystemFileDialogRunner mProgram;
};

// A control the application's window needs (the control its main window is
// made from, a child its main control needs, by the list the updater checks
// too) is removed only after a question that says so, No having the
// keyboard: Return keeps it. A control it does not need is asked about as
// before. Once one is removed, the export asks before it writes the
// description the application cannot start from: No writes nothing, Yes
// writes it.
TEST_F(SkinEditorWorkflowGuiTest, ARemovalTheWindowCannotLoseIsAskedAboutWithWhyAndTheExportAsksBeforeItWrites)
{
    ConstCastRCPtr(app->GetControlFactory())
        ->SetRequiredChildren(WString(Updater::kMainControlClass), Updater::kMainControlRequiredChildren);
    app->SetMessageBoxAnswer(nullptr);
    const auto questions = std::make_shared<RecordedRealQuestions>();
    Platform::SetFileDialogRunner(questions);
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    // The two editors side by side, each title bar clear.
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControlEditStringPropertyPanel> mainChildren = ShowChildView(*mainEditor);
    ASSERT_TRUE(mainChildren);
    const RCPtr<LMultiColumnListBox> childList = mainChildren->GetList();
    const RCPtr<LControl> appChildren = editor->GetChild(WString(u"panelAppChildren"));
    const RCPtr<LMultiColumnListBox> appChildList =
        RCPtr<LMultiColumnListBox>::Downcast(appChildren->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(childList && appChildList);
    const std::int32_t children = childList->GetRowCount();
    const std::int32_t topLevel = appChildList->GetRowCount();

    ModalGui modal(*app, *mInput);
    const auto removeRow = [&](const LControl& window, LMultiColumnListBox& list, const LControl& remove,
                               const char16_t* name) {
        const ::testing::AssertionResult raised = Raise(window);
        if (!raised) {
            return raised;
        }
        const ::testing::AssertionResult chosen = SelectChildRow(list, list.FindRow(WString(name), 1, true));
        return chosen ? ClickWhenHovered(modal, remove) : chosen;
    };
    // A rename through Edit... takes the old name away as a removal does.
    const auto renameRow = [&](const LControl& window, LMultiColumnListBox& list, const LControl& edit,
                               const char16_t* name) {
        const ::testing::AssertionResult raised = Raise(window);
        if (!raised) {
            return raised;
        }
        if (const ::testing::AssertionResult chosen = SelectChildRow(list, list.FindRow(WString(name), 1, true));
            !chosen) {
            return chosen;
        }
        const std::string renamed = Narrow(WString(name)) + "x";
        return modal.Answer<LAddEditControlDlg>(
            [&] { EXPECT_TRUE(ClickWhenHovered(modal, edit)); },
            [&](LAddEditControlDlg& dialog) {
                const RCPtr<LControl> box = dialog.GetChild(WString(u"textBoxControlName"));
                const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
                ASSERT_TRUE(box && ok);
                ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
                ASSERT_TRUE(modal.TypeOver(*box, {XK_End, XK_x}));
                ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == renamed; }));
                ASSERT_TRUE(modal.ClickOn(*ok));
            });
    };
    const std::string question = "Are you sure you want to remove Control: ";
    const std::string renaming = "Are you sure you want to rename Control: ";
    const std::string childNeeded =
        "labelDeviceFirmwareVersion\n\nThe application's window needs this control: the class Brannix.MainControl of "
        "mainControl needs a child labelDeviceFirmwareVersion of the class Framework.Label. Without it, an export "
        "writes a description the application cannot start from.";
    const std::string mainNeeded = "mainControl\n\nThe application's main window is made from mainControl: without "
                                   "it, an export writes a description that neither the application nor the editor "
                                   "can start from.";
    const struct {
        const char* what;
        const char* caption;
        std::function<::testing::AssertionResult()> ask;
        std::string text;
    } cases[] = {
        {"a child the main control needs", "Remove Control",
         [&] {
             return removeRow(*mainEditor, *childList, *mainChildren->GetChild(WString(u"buttonRemoveChild")),
                              u"labelDeviceFirmwareVersion");
         },
         question + childNeeded},
        {"a child it does not need", "Remove Control",
         [&] {
             return removeRow(*mainEditor, *childList, *mainChildren->GetChild(WString(u"buttonRemoveChild")),
                              u"labelTitle");
         },
         question + "labelTitle"},
        {"the main control", "Remove Control",
         [&] {
             return removeRow(*editor, *appChildList, *appChildren->GetChild(WString(u"buttonRemoveChild")),
                              u"mainControl");
         },
         question + mainNeeded},
        {"a rename of a child the main control needs", "Edit Control",
         [&] {
             return renameRow(*mainEditor, *childList, *mainChildren->GetChild(WString(u"buttonEditChild")),
                              u"labelDeviceFirmwareVersion");
         },
         renaming + childNeeded},
        {"a rename of the main control", "Edit Control",
         [&] {
             return renameRow(*editor, *appChildList, *appChildren->GetChild(WString(u"buttonEditChild")),
                              u"mainControl");
         },
         renaming + mainNeeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t asked = questions->Texts().size();
        QuestionBoxPerson person(c.caption, XK_Return);
        if (const ::testing::AssertionResult done = c.ask(); !done) {
            ADD_FAILURE() << done.message();
            continue;
        }
        EXPECT_EQ(person.Wait(), 1) << "no box came, or Return did not end it";
        const std::vector<std::string> texts = questions->Texts();
        ASSERT_EQ(texts.size(), asked + 1);
        EXPECT_EQ(texts.back(), c.text);
        EXPECT_EQ(childList->GetRowCount(), children);
        EXPECT_EQ(appChildList->GetRowCount(), topLevel);
        EXPECT_GE(childList->FindRow(WString(u"labelDeviceFirmwareVersion"), 1, true), 0);
        EXPECT_GE(appChildList->FindRow(WString(u"mainControl"), 1, true), 0);
    }
    EXPECT_TRUE(reports.empty()) << reports.front();

    // Yes removes the child; the export then asks, and No writes nothing.
    std::vector<std::string> asked;
    bool exportYes = false;
    app->SetMessageBoxAnswer([&](const WString& text, const WString& caption, std::uint32_t) {
        asked.push_back(Narrow(caption) + ": " + Narrow(text));
        if (Narrow(caption) == "Export Skin Files" && Narrow(text).ends_with("Export it anyway?")) {
            return exportYes ? LAppEditDlg::kAnswerYes : LApplicationBaseCore::kMessageBoxNo;
        }
        return Narrow(caption).starts_with("Remove ") ? LAppEditDlg::kAnswerYes : 1;
    });
    ASSERT_TRUE(removeRow(*mainEditor, *childList, *mainChildren->GetChild(WString(u"buttonRemoveChild")),
                          u"labelDeviceFirmwareVersion"));
    ASSERT_TRUE(RunUntil([&] { return childList->GetRowCount() == children - 1; }));
    const fs::path exported = mFolder.Path() / "AppSkins" / "Application.dsc";
    const std::string before = ReadTextFile(exported);
    const std::string refusal =
        "Export Skin Files: The description this export writes to " + exported.string() +
        " cannot start the application: the control \"Skin1/mainControl\" has no child control "
        "\"labelDeviceFirmwareVersion\" of the class \"Framework.Label\", which its class \"Brannix.MainControl\" "
        "needs.\n\nExport it anyway?";
    asked.clear();
    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), 0, {0}));
    ASSERT_TRUE(RunUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0], refusal);
    EXPECT_EQ(asked[1], "Export Skin Files: Nothing was exported: the edits stay marked as not exported.");
    EXPECT_EQ(ReadTextFile(exported), before);
    EXPECT_EQ(mExported->count, 0);
    EXPECT_NE(Title().find("(*)"), std::string::npos) << Title();

    // Yes writes it as it is.
    exportYes = true;
    asked.clear();
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), 0, {0}));
    ASSERT_TRUE(RunUntil([&] { return mExported->count == 1; }));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], refusal);
    EXPECT_EQ(ReadTextFile(exported).find("labelDeviceFirmwareVersion"), std::string::npos);
}

// What the person removes in the application editor while Night's main
// control and one of its children are open in editors reached through
// Night: Night itself, or Night's main control.
class RemovedFromNightWorkflowGuiTest : public SkinEditorTwoSkinsWorkflowGuiTest,
                                        public ::testing::WithParamInterface<bool> {
protected:
    bool RemovesTheSkin() const { return GetParam(); }
};

TEST_P(RemovedFromNightWorkflowGuiTest, ClosesTheEditorsReachedThroughItAndLeavesTheRunningSkinsEditorWithItsEdit)
{
    // The running main control's editor, with a larger font typed.
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return Narrow(mainEditor->GetText()).starts_with("(*1) "); }))
        << Narrow(mainEditor->GetText());
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());

    // Night chosen in the skins page: its main control's editor, on its
    // description, and from there the editor of a child of it.
    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(SelectSkinRow(u"Night", u"buttonRemoveSkin"));
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 2; }));
    const RCPtr<LControlEditDlg> nightEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(1));
    ASSERT_FALSE(nightEditor->GetRuntimeControl());
    ASSERT_EQ(nightEditor->GetAncestorPath().GetCount(), 1u);
    EXPECT_EQ(Narrow(*nightEditor->GetAncestorPath().ItemAt(0)), "Night");
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*nightEditor)->HasFocus(); }));
    PlaceLeft(*nightEditor);
    const RCPtr<LControlEditDlg> childEditor = OpenThroughGoTo(*nightEditor, {1, 2});
    ASSERT_TRUE(childEditor);
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 3u);
    EXPECT_EQ(Narrow(childEditor->GetWorkingDescriptor()->GetName()), "labelDeviceCaption");
    PlaceAt(*childEditor, 0, 200);
    ASSERT_FALSE(HasFatalFailure());

    // The removal, Yes answered.
    AnswerYesToRemovals();
    ASSERT_TRUE(Raise(*editor));
    ModalGui modal(*app, *mInput);
    if (RemovesTheSkin()) {
        ASSERT_TRUE(SelectSkinRow(u"Night", u"buttonRemoveSkin"));
        ASSERT_TRUE(ClickWhenHovered(modal, *SkinsPanel()->GetChild(WString(u"buttonRemoveSkin"))));
        ASSERT_TRUE(RunUntil([&] { return SkinList()->FindRow(WString(u"Night"), 0, true) < 0; }));
    } else {
        const RCPtr<LControl> panel = editor->GetChild(WString(u"panelAppChildren"));
        const RCPtr<LMultiColumnListBox> list =
            RCPtr<LMultiColumnListBox>::Downcast(panel->GetChild(WString(u"multiColumnListBox")));
        ASSERT_TRUE(list && list->GetCurrentRow() == 0);
        ASSERT_EQ(Narrow(list->GetCellText(1, 0)), "mainControl");
        ASSERT_TRUE(ClickWhenHovered(modal, *panel->GetChild(WString(u"buttonRemoveChild"))));
        ASSERT_TRUE(RunUntil([&] { return list->FindRow(WString(u"mainControl"), 1, true) < 0; }));
    }
    EXPECT_EQ(removalQuestions, 1);

    EXPECT_TRUE(OnlyTheseEditorsOpen({mainEditor}, {nightEditor, childEditor}));
    EXPECT_TRUE(Narrow(mainEditor->GetText()).starts_with("(*1) ")) << Narrow(mainEditor->GetText());
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    // The export writes the running skin's edit, and Night as it is left.
    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    EXPECT_EQ(exported["skins"][0]["subControls"][0]["font"].value("size", 0.0), 16.0);
    std::vector<std::string> skins;
    for (const nlohmann::json& skin : exported["skins"]) {
        skins.push_back(skin.value("name", ""));
    }
    if (RemovesTheSkin()) {
        EXPECT_EQ(skins, std::vector<std::string>{"Skin1"});
    } else {
        ASSERT_EQ(skins, (std::vector<std::string>{"Skin1", "Night"}));
        EXPECT_EQ(NamesOf(exported["skins"][1]["subControls"]), std::vector<std::string>{"toolTip"});
    }
}

INSTANTIATE_TEST_SUITE_P(What, RemovedFromNightWorkflowGuiTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TheSkin") : std::string("ItsMainControl");
                         });

// Night renamed Dusk after an editor opened on Night's main control: the
// editor follows its skin under the new name and keeps taking edits, which
// the export writes into Dusk alone. The editor was opened on Night's
// description, or on the running main control while Night ran.
class RenamedSkinWorkflowGuiTest : public SkinEditorTwoSkinsWorkflowGuiTest,
                                   public ::testing::WithParamInterface<bool> {
protected:
    bool OpenedOnTheRunningControl() const { return GetParam(); }
};

TEST_P(RenamedSkinWorkflowGuiTest, AnEditorFollowsARenameOfItsSkinAndKeepsTakingEdits)
{
    RCPtr<LControlEditDlg> nightEditor;
    if (OpenedOnTheRunningControl()) {
        ASSERT_TRUE(LoadSkin(u"Night"));
        nightEditor = OpenMainControlEditor();
        ASSERT_TRUE(nightEditor);
        PlaceAt(*editor, 968, 386);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Raise(*editor));
        ASSERT_TRUE(LoadSkin(u"Skin1"));
    } else {
        ASSERT_TRUE(SelectSkinRow(u"Night", u"buttonEditSkin"));
        ASSERT_TRUE(
            ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
        ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; }));
        nightEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
        ASSERT_TRUE(RunUntil([&] { return WindowOf(*nightEditor)->HasFocus(); }));
        PlaceAt(*nightEditor, 0, 30);
        PlaceAt(*editor, 968, 386);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(Narrow(nightEditor->GetEditorKey()), "ROOT|Night|mainControl");

    // Night renamed Dusk in its dialog.
    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(SelectSkinRow(u"Night", u"buttonEditSkin"));
    ASSERT_TRUE(NameSkin(u"buttonEditSkin", "Dusk"));
    ASSERT_TRUE(RunUntil([&] { return SkinList()->FindRow(WString(u"Dusk"), 0, true) >= 0; }));
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    EXPECT_EQ(Narrow(nightEditor->GetEditorKey()), "ROOT|Dusk|mainControl");
    EXPECT_FALSE(Narrow(nightEditor->GetText()).starts_with("(*")) << Narrow(nightEditor->GetText());

    // A larger font typed in the editor is taken, and the editor stays.
    ASSERT_TRUE(Raise(*nightEditor));
    ASSERT_TRUE(TypeFontSize(*nightEditor, {XK_1, XK_6, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return Narrow(nightEditor->GetText()).starts_with("(*"); }))
        << Narrow(nightEditor->GetText());
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    EXPECT_TRUE(OnlyTheseEditorsOpen({nightEditor}, {}));

    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    ASSERT_EQ(exported["skins"].size(), 2u);
    EXPECT_EQ(exported["skins"][1].value("name", ""), "Dusk");
    EXPECT_EQ(exported["skins"][1]["subControls"][0]["font"].value("size", 0.0), 16.0);
    EXPECT_EQ(exported["skins"][0]["subControls"][0]["font"].value("size", 0.0), 8.25);
}

INSTANTIATE_TEST_SUITE_P(Opened, RenamedSkinWorkflowGuiTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OnTheRunningControl") : std::string("OnTheDescription");
                         });

// A skin copied from the editor's own (no main control) is loaded while the
// main control's editor is open: a box says why it is not, the application
// keeps Skin1 (its window drawn, the stored index kept), and the editor is
// neither marked nor changed; the export writes Skin1's main control whole.
TEST_F(SkinEditorWorkflowGuiTest, ASkinThatCannotMakeTheMainWindowIsNotLoadedAndTheOpenEditorKeepsItsControl)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());
    ShowPage(*mainEditor, u"layout");
    const RCPtr<LNumericUpDown> fontSize = FontSize(*mainEditor);
    ASSERT_TRUE(fontSize && fontSize->GetTextBox());
    const std::string sizeShown = Narrow(fontSize->GetTextBox()->GetText());
    const std::string mainTitle = Narrow(mainEditor->GetText());
    const std::int32_t storedIndex = app->GetCurrentSkinIndex();

    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(SelectSkinRow(u"Framework.Skinning", u"buttonAddSkin"));
    ASSERT_TRUE(NameSkin(u"buttonAddSkin", "Day"));
    ASSERT_TRUE(RunUntil([&] { return SkinList()->FindRow(WString(u"Day"), 0, true) >= 0; }));
    ASSERT_TRUE(SelectSkinRow(u"Day", u"buttonLoadSelectedSkin"));
    ASSERT_TRUE(ClickLoad());
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<std::string>{"Load Skin: The skin Day cannot be loaded: it has no top-level "
                                                  "control mainControl, which the application's window shows. The "
                                                  "application keeps the skin Skin1."});
    mMessages.clear();
    EXPECT_EQ(RunningSkin(), "Skin1");
    EXPECT_EQ(app->GetCurrentSkinIndex(), storedIndex);

    // The editor still shows and edits the running main control as it was.
    EXPECT_EQ(Narrow(mainEditor->GetText()), mainTitle);
    EXPECT_EQ(Narrow(fontSize->GetTextBox()->GetText()), sizeShown);
    EXPECT_EQ(mainEditor->GetRuntimeControl().Get(), mainControl.Get());
    EXPECT_EQ(ControlInfo(*mainEditor).find("No Runtime Control"), std::string::npos) << ControlInfo(*mainEditor);
    // The main window still draws Skin1: its title in white.
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    EXPECT_TRUE(MainWindowShows([&] { return PixelsOf(*title, 0xFFFFFF) > 20; }));

    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    const nlohmann::json original = ReadJson(kUpdaterSkin / "Application.dsc");
    ASSERT_FALSE(exported.is_discarded());
    EXPECT_EQ(exported["skins"][0].value("name", ""), "Skin1");
    EXPECT_EQ(exported["skins"][0]["subControls"][0]["layout"], original["skins"][0]["subControls"][0]["layout"]);
    EXPECT_EQ(exported["skins"][0]["subControls"][0]["font"], original["skins"][0]["subControls"][0]["font"]);
}

// Right after an Add (here of a copy of the editor's own skin), the pages
// show the skin of the row the list highlights, whichever skin was copied.
TEST_F(SkinEditorWorkflowGuiTest, AfterAnAddThePagesShowTheSkinOfTheHighlightedRow)
{
    ASSERT_TRUE(SelectSkinRow(u"Framework.Skinning", u"buttonAddSkin"));
    ASSERT_TRUE(NameSkin(u"buttonAddSkin", "Day"));
    ASSERT_TRUE(RunUntil([&] { return SkinList()->FindRow(WString(u"Day"), 0, true) >= 0; }));
    ConstRCPtr<LAppSkin> highlighted;
    ASSERT_TRUE(SUCCEEDED(SkinsPanel()->GetSelectedAppSkin(highlighted)));
    const RCPtr<LControlEditStringPropertyPanel> strings =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")));
    ASSERT_TRUE(strings);
    EXPECT_TRUE(RunUntil([&] { return strings->GetAppSkin().Get() == highlighted.Get(); }))
        << Narrow(highlighted->GetName().ToString());
    std::vector<std::string> children;
    for (std::uint32_t i = 0; i < editor->GetChildNames().GetCount(); ++i) {
        children.push_back(Narrow(*editor->GetChildNames().ItemAt(i)));
    }
    std::vector<std::string> expected;
    for (std::uint32_t i = 0; i < highlighted->GetControls().GetCount(); ++i) {
        expected.push_back(Narrow((*highlighted->GetControls().GetAt(i))->GetName()));
    }
    EXPECT_EQ(children, expected);
}

// Two skins of one name (Skin1 added as a copy of Skin1): each row's font is
// its own, shown when its row is chosen and exported as it was set.
TEST_F(SkinEditorWorkflowGuiTest, TwoSkinsOfOneNameEachKeepTheirOwnFont)
{
    std::int32_t second = -1;
    ASSERT_TRUE(AddSecondSkin1(second));
    const RCPtr<LNumericUpDown> size = SkinFontSize();
    ASSERT_TRUE(size && size->GetTextBox());

    ASSERT_TRUE(SelectSkinRowAt(second, u"buttonRemoveSkin"));
    ASSERT_TRUE(TypeSkinFontSize({XK_1, XK_1, XK_Return}, "11.00"));
    ASSERT_TRUE(SelectSkinRowAt(0, u"buttonLoadSelectedSkin"));
    EXPECT_TRUE(RunUntil([&] { return Narrow(size->GetTextBox()->GetText()) == "8.25"; }))
        << Narrow(size->GetTextBox()->GetText());
    ASSERT_TRUE(SelectSkinRowAt(second, u"buttonRemoveSkin"));
    EXPECT_TRUE(RunUntil([&] { return Narrow(size->GetTextBox()->GetText()) == "11.00"; }))
        << Narrow(size->GetTextBox()->GetText());

    ExpectTwoSkinsExported("Skin1", 8.25, "Skin1", 11.0);
}

// After an Add or an Edit..., the list highlights the skin just added or
// renamed (not the running one), the pages show it, and the next edit of
// the pages lands in it.
TEST_F(SkinEditorWorkflowGuiTest, TheSkinJustAddedOrRenamedStaysHighlightedAndShownInThePages)
{
    std::int32_t second = -1;
    ASSERT_TRUE(AddSecondSkin1(second));
    const RCPtr<LMultiColumnListBox> list = SkinList();
    const RCPtr<LControlEditStringPropertyPanel> strings =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")));
    const RCPtr<LNumericUpDown> size = SkinFontSize();
    ASSERT_TRUE(list && strings && size && size->GetTextBox());
    const auto skinOfRow = [&](std::int32_t row) {
        return ConstRCPtr<LAppSkin>::DynamicCast(list->GetCellData(0, row));
    };
    EXPECT_EQ(list->GetCurrentRow(), second) << "the added skin is not highlighted";
    EXPECT_TRUE(RunUntil([&] { return strings->GetAppSkin().Get() == skinOfRow(second).Get(); }))
        << "the pages do not show the added skin";

    ASSERT_TRUE(SelectSkinRowAt(second, u"buttonEditSkin"));
    ASSERT_TRUE(TypeSkinFontSize({XK_1, XK_1, XK_Return}, "11.00"));
    ASSERT_TRUE(NameSkin(u"buttonEditSkin", "Dusk"));
    ASSERT_TRUE(RunUntil([&] { return Narrow(list->GetCellText(0, second)) == "Dusk"; }));
    EXPECT_EQ(list->GetCurrentRow(), second) << "the renamed skin is not highlighted";
    EXPECT_TRUE(RunUntil([&] { return Narrow(size->GetTextBox()->GetText()) == "11.00"; }))
        << "the font page shows " << Narrow(size->GetTextBox()->GetText());
    EXPECT_EQ(strings->GetAppSkin().Get(), skinOfRow(second).Get()) << "the pages do not show the renamed skin";

    // The next edit is the renamed skin's.
    ASSERT_TRUE(TypeSkinFontSize({XK_1, XK_2, XK_Return}, "12.00"));
    ExpectTwoSkinsExported("Skin1", 8.25, "Dusk", 12.0);
}

// Of two skins of one name, the one an editor was opened through is removed:
// the editor closes (its skin is gone, though a skin of that name is still
// there), and the other skin's main control is exported as it was.
TEST_F(SkinEditorTwoSkinsWorkflowGuiTest, AnEditorOfTheRemovedOneOfTwoSkinsOfOneNameCloses)
{
    std::int32_t second = -1;
    ASSERT_TRUE(AddSecondSkin1(second));
    // Night runs, so that neither Skin1 is in use.
    ASSERT_TRUE(LoadSkin(u"Night"));

    ASSERT_TRUE(SelectSkinRowAt(second, u"buttonRemoveSkin"));
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; }));
    const RCPtr<LControlEditDlg> copyEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*copyEditor)->HasFocus(); }));
    PlaceAt(*copyEditor, 0, 30);
    PlaceAt(*editor, 968, 386);
    ASSERT_FALSE(HasFatalFailure());

    AnswerYesToRemovals();
    ASSERT_TRUE(Raise(*editor));
    ASSERT_TRUE(SelectSkinRowAt(second, u"buttonRemoveSkin"));
    ModalGui modal(*app, *mInput);
    ASSERT_TRUE(ClickWhenHovered(modal, *SkinsPanel()->GetChild(WString(u"buttonRemoveSkin"))));
    ASSERT_TRUE(RunUntil([&] { return SkinList()->GetRowCount() == second; }));
    EXPECT_EQ(removalQuestions, 1);
    EXPECT_TRUE(OnlyTheseEditorsOpen({}, {copyEditor}));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    const nlohmann::json original = ReadJson(kUpdaterSkin / "Application.dsc");
    ASSERT_FALSE(exported.is_discarded());
    ASSERT_EQ(exported["skins"].size(), 2u);
    EXPECT_EQ(exported["skins"][0]["subControls"][0]["font"], original["skins"][0]["subControls"][0]["font"]);
}

TEST_F(SkinEditorWorkflowGuiTest,
       UnderAGermanLocaleAFontSizeIsTypedWithACommaStoredWithAPointAndAnAmbiguousOrLetteredOneRefused)
{
    const ScopedVariable locale("LC_ALL", "de_DE.UTF-8");
    ASSERT_EQ(static_cast<std::uint32_t>(Platform::GetUserNumberSeparators().decimal), static_cast<std::uint32_t>(U','))
        << "de_DE.UTF-8 is not installed (scripts/setup.sh makes it)";
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControl> page = ShowPage(*mainEditor, u"layout");
    const RCPtr<LFontSelectionPanel> font =
        page ? RCPtr<LFontSelectionPanel>::Downcast(page->GetChild(WString(u"font"))) : nullptr;
    const RCPtr<LNumericUpDown> size =
        font ? RCPtr<LNumericUpDown>::Downcast(font->GetChild(WString(u"numericUpDownFontSize"))) : nullptr;
    ASSERT_TRUE(size);
    const auto storedSize = [&] {
        const ConstRCPtr<LFontDescriptor>& stored = mainControl->GetDescriptor()->GetFont();
        return stored ? stored->size : 0.0f;
    };

    // "2,5" is 2.5, shown as the locale writes it.
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_2, XK_comma, XK_5, XK_Return}));
    EXPECT_TRUE(RunUntil([&] { return storedSize() == 2.5f; })) << storedSize();
    EXPECT_EQ(Narrow(size->GetTextBox()->GetText()), "2,50");

    // The description stores it with a point.
    ASSERT_TRUE(Export(mainEditor.Get()));
    const std::string exported = ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc");
    EXPECT_NE(exported.find("\"size\": 2.5"), std::string::npos);
    EXPECT_EQ(exported.find("2,5"), std::string::npos);

    // "1.000" could be 1000 or 1, and "2x5" is no number (its letter is not
    // dropped on the way in, which would make it 25): each stays as typed,
    // nothing changes, and a box says why.
    const struct {
        std::initializer_list<unsigned long> keys;
        const char* typed;
        const char* said;
    } refusals[] = {
        {{XK_1, XK_period, XK_0, XK_0, XK_0, XK_Return}, "1.000", "Number: \"1.000\" could be read two ways"},
        {{XK_2, XK_x, XK_5, XK_Return}, "2x5", "Number: \"2x5\" is not a number"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.typed);
        mMessages.clear();
        ASSERT_TRUE(TypeFontSize(*mainEditor, refusal.keys));
        ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
        EXPECT_EQ(mMessages.back().rfind(refusal.said, 0), 0u) << mMessages.back();
        EXPECT_EQ(Narrow(size->GetTextBox()->GetText()), refusal.typed);
        EXPECT_EQ(storedSize(), 2.5f);
    }
}

TEST_F(SkinEditorWorkflowGuiTest, ASizeTypedInTheMainControlsFontPanelEnlargesTheRunningTexts)
{
    const RCPtr<LControl> version = ConstCastRCPtr(mainControl->GetChildAt(kVersionLabel));
    ASSERT_TRUE(version);
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = InkHeight(*version)) > 0; }));

    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControl> page = ShowPage(*mainEditor, u"layout");
    ASSERT_TRUE(page);
    const RCPtr<LFontSelectionPanel> font = RCPtr<LFontSelectionPanel>::Downcast(page->GetChild(WString(u"font")));
    ASSERT_TRUE(font);
    const RCPtr<LNumericUpDown> size =
        RCPtr<LNumericUpDown>::Downcast(font->GetChild(WString(u"numericUpDownFontSize")));
    ASSERT_TRUE(size && size->GetTextBox());
    ASSERT_TRUE(size->IsEnabled()) << "the main control's font sets its size";
    ASSERT_TRUE(TypeOver(*size->GetTextBox(), {XK_1, XK_6, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return size->GetValue() == 16.0; })) << size->GetValue();

    EXPECT_TRUE(MainWindowShows([&] { return InkHeight(*version) > before + 3; }))
        << before << " -> " << InkHeight(*version);

    ASSERT_TRUE(Export(mainEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const nlohmann::json& main = exported["skins"][0]["subControls"][0];
    EXPECT_EQ(main.value("name", ""), "mainControl");
    EXPECT_EQ(main["font"].value("size", 0.0), 16.0) << main["font"].dump();
}

// A size typed in a control editor, neither Return nor Tab pressed, and the
// editor closed: the size is an edit like any other.
TEST_F(SkinEditorWorkflowGuiTest, ASizeTypedWithoutReturnIsTakenWhenTheControlEditorsCloseBoxIsClicked)
{
    const RCPtr<LControl> version = ConstCastRCPtr(mainControl->GetChildAt(kVersionLabel));
    ASSERT_TRUE(version);
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = InkHeight(*version)) > 0; }));
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6}));
    const RCPtr<LTextBox> typed = FontSize(*mainEditor)->GetTextBox();
    ASSERT_TRUE(RunUntil([&] { return typed->GetText() == WString(u"16"); })) << Narrow(typed->GetText());
    ASSERT_NE(MainFontSize(), 16.0f);

    ClickCloseBox(*mainEditor);
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 0; })) << "the editor stayed";
    EXPECT_EQ(MainFontSize(), 16.0f);
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater(*)");
    EXPECT_TRUE(MainWindowShows([&] { return InkHeight(*version) > before + 3; }))
        << before << " -> " << InkHeight(*version);
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
}

TEST_F(SkinEditorWorkflowGuiTest, ASizeTypedInAControlEditorIsTakenAndAskedAboutWhenTheApplicationEditorCloses)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6}));
    const RCPtr<LTextBox> typed = FontSize(*mainEditor)->GetTextBox();
    ASSERT_TRUE(RunUntil([&] { return typed->GetText() == WString(u"16"); })) << Narrow(typed->GetText());
    ASSERT_EQ(Title(), "Edit Application: Firmware Updater");

    ASSERT_TRUE(AskEditorToClose());
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages.front().find("not exported"), std::string::npos) << mMessages.front();
    // Answered No: the editors stay, the size taken.
    EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    EXPECT_EQ(MainFontSize(), 16.0f);
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater(*)");
}

// Refuses every text but the one its box had: a field whose value does not
// validate.
class RefusingField : public LNotificationReceiver {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        if (const auto* params = dynamic_cast<const LTextValidationParams*>(notificationRCPtr->GetData().Get())) {
            params->SetAccept(params->GetText() == params->GetPreviousText());
        }
    }
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }
};

TEST_F(SkinEditorWorkflowGuiTest, ATypedTextItsFieldRefusesKeepsTheEditorsOpenAndSaysWhy)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LNumericUpDown> size = FontSize(*mainEditor);
    ASSERT_TRUE(size);
    const WString shown = size->GetTextBox()->GetText();
    const RCPtr<RefusingField> refusing(new RefusingField());
    ASSERT_EQ(size->RegisterClient(refusing, u"NID_TEXTBOX_VALIDATING", 0), S_OK);
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6}));
    ASSERT_TRUE(RunUntil([&] { return size->GetTextBox()->GetText() == WString(u"16"); }));

    // Neither editor closes over the refused size, and each says why.
    const std::string why = "Edit Control: The editor stays open: one of its fields holds \"16\", which it does not "
                            "accept. Correct the text, or put back \"" +
                            Narrow(shown) + "\", and close the editor again.";
    ASSERT_TRUE(AskEditorToClose());
    EXPECT_EQ(mMessages, std::vector<std::string>{why});
    ASSERT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    mMessages.clear();
    ClickCloseBox(*mainEditor);
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); })) << "the control editor said nothing";
    EXPECT_EQ(mMessages, std::vector<std::string>{why});
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    // The size stays as typed, not taken; the keyboard is in its field.
    EXPECT_EQ(size->GetTextBox()->GetText(), WString(u"16"));
    EXPECT_NE(MainFontSize(), 16.0f);
    EXPECT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus() && size->GetTextBox()->HasFocus(); }));
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater");

    // Accepted, the size goes with the editor.
    size->UnregisterClient(refusing, u"NID_TEXTBOX_VALIDATING");
    mMessages.clear();
    ClickCloseBox(*mainEditor);
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 0; }));
    EXPECT_EQ(MainFontSize(), 16.0f);
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
}

// A size that is no whole number ("6x4"), typed in the main control's editor
// without Return while its child's editor is open too, and the editor asked
// to close by its close box or by the application editor's: one box says
// what the field takes and that the editor stays open, and once it is
// closed the keyboard is back in the field, where the size is typed again.
TEST_F(SkinEditorWorkflowGuiTest, ASizeRefusedOnCloseIsSaidInOneBoxAndLeavesTheKeyboardInItsField)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    ASSERT_TRUE(OpenChildControlEditor(*mainEditor, kTitleLabel));
    ASSERT_TRUE(BringToFront(*mainEditor));
    const RCPtr<LControl> page = ShowPage(*mainEditor, u"layout");
    const RCPtr<LControl> width = page ? page->GetChild(WString(u"xSizeToControl")) : nullptr;
    const RCPtr<LControl> offsets = width ? width->GetChild(WString(u"relativeAbsolutePanel")) : nullptr;
    const RCPtr<LNumericUpDown> size =
        offsets ? RCPtr<LNumericUpDown>::Downcast(offsets->GetChild(WString(u"numericUpDownAbsSize"))) : nullptr;
    ASSERT_TRUE(size && size->GetTextBox());
    ASSERT_EQ(size->GetDecimalPlaces(), 0);
    const RCPtr<LTextBox> field = size->GetTextBox();
    const std::string shown = Narrow(field->GetText());
    // A text of two digits around an "x" typed over the size; what the box
    // says about it.
    const auto typeRefusedSize = [&](const std::string& text) {
        ASSERT_TRUE(TypeOver(*field, {static_cast<unsigned long>(XK_0 + (text[0] - '0')), XK_x,
                                      static_cast<unsigned long>(XK_0 + (text[2] - '0'))}));
        ASSERT_TRUE(RunUntil([&] { return Narrow(field->GetText()) == text; })) << Narrow(field->GetText());
    };
    const auto said = [&](const std::string& text) {
        return "Edit Control: \"" + text +
               "\" is not a number: this field takes whole numbers; type digits only. The editor stays open: "
               "correct the text, or put back \"" +
               shown + "\", and close the editor again.";
    };
    const auto askAppEditorToClose = [&] {
        Gui::SendWindowManagerProtocol(*mX, static_cast<Gui::XWindowId>(WindowOf(*editor)->GetSystemWindowId()),
                                       "WM_DELETE_WINDOW");
        Gui::Sync(*mX);
    };
    // As a person does: the application editor brought over the control
    // editor, the keyboard leaving the field, and its Close button clicked.
    const RCPtr<LControl> closeButton = editor->GetChild(WString(u"buttonCancel"));
    ASSERT_TRUE(closeButton);
    const auto clickAppEditorsClose = [&] {
        ASSERT_TRUE(BringToFront(*editor));
        ClickOn(*closeButton);
    };
    // Each way with a text of its own: a field says a text once.
    const struct {
        const char* way;
        std::function<void()> close;
        std::string heard;
        std::string seen;
    } ways[] = {
        {"the control editor's close box", [&] { ClickCloseBox(*mainEditor); }, "6x4", "8x6"},
        {"the application editor's close box", askAppEditorToClose, "7x5", "9x7"},
        {"the application editor's Close button", clickAppEditorsClose, "5x3", "3x1"},
    };

    // What the box says: the field's reason, then the editor's.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        mMessages.clear();
        typeRefusedSize(way.heard);
        way.close();
        ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); })) << "nothing was said";
        app->OnIdle(true);
        EXPECT_EQ(mMessages, std::vector<std::string>{said(way.heard)});
        EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
        EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);
        ASSERT_TRUE(BringToFront(*mainEditor));
    }

    // The box a person sees: one, over the editor; Return closes it, and
    // the keys typed next go into the field.
    app->SetMessageBoxAnswer(nullptr);
    Platform::Window::SetMessageBoxPresenter(nullptr);
    struct Presenter {
        std::vector<std::string>& reports;
        ~Presenter()
        {
            Platform::Window::SetMessageBoxPresenter(
                [&kept = reports](const Platform::Window::MessageBoxRequest& request,
                                  std::string&) -> std::optional<std::int32_t> {
                    kept.push_back(request.title + ": " + request.text);
                    return Platform::Window::kOkButtonId;
                });
        }
    } const restored{reports};
    int retyped = 640;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        typeRefusedSize(way.seen);
        QuestionBoxPerson numberBox("Number", XK_Return);
        QuestionBoxPerson editorBox("Edit Control", XK_Return);
        way.close();
        ASSERT_TRUE(RunUntil([&] { return editorBox.Answered() == 1; })) << "no box came, or Return did not end it";
        ASSERT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus() && field->HasFocus(); }))
            << "the keyboard is not back in the field";
        EXPECT_EQ(numberBox.Wait(), 0) << "a box of the field's own came first";
        EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
        EXPECT_EQ(Narrow(field->GetText()), way.seen);
        for (int i = 0; i < 3; ++i) {
            mInput->TapKey(XK_BackSpace);
        }
        for (const char c : std::to_string(retyped)) {
            mInput->TapKey(XK_0 + (c - '0'));
        }
        mInput->TapKey(XK_Return);
        EXPECT_TRUE(RunUntil([&] { return size->GetValue() == retyped; }))
            << "the field holds " << Narrow(field->GetText());
        EXPECT_EQ(editorBox.Wait(), 1);
        retyped += 10;
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// An export that cannot write into the folder of a file it changes writes
// none of its files: not those of the folders it could write, nor those
// whose bytes would not change; the box names the file and the cause. A
// folder it has nothing to write into (the shared skin's, the generated
// code's: the edit changes neither) may stay read-only: the export writes
// the edit and leaves the files there as they were.
TEST_F(SkinEditorWorkflowGuiTest, AnExportThatCannotWriteOneOfItsFoldersLeavesEveryFileAsItWas)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    ASSERT_TRUE(Export(mainEditor.Get()));
    ASSERT_TRUE(fs::exists(mFolder.Path() / "SharedComponents" / "Skins" / "Framework.Skinning.appskin"));
    // An edit the next export writes.
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return MainFontSize() == 16.0f; })) << MainFontSize();
    const std::map<std::string, EntryState> before = TreeState(mFolder.Path());
    // The control editor's File > Export.
    const RCPtr<LMainMenu> menu = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(menu);
    // Chooses the export with the folders locked, and unlocks them; false
    // when the export said nothing and did not end.
    const auto exportLocked = [&](std::initializer_list<const char*> folders) {
        // Root, as the tests may run, is bound by the permissions too.
        const FilePermissionsBind bound;
        for (const char* folder : folders) {
            fs::permissions(mFolder.Path() / folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const int exports = mExported->count;
        const ::testing::AssertionResult chosen = ChooseFromMenuBar(*menu, 0, {0});
        const bool ended = chosen && RunUntil([&] { return !mMessages.empty() || mExported->count > exports; });
        for (const char* folder : folders) {
            fs::permissions(mFolder.Path() / folder, fs::perms::owner_all);
        }
        return ended;
    };

    mMessages.clear();
    ASSERT_TRUE(exportLocked({"AppSkins"})) << "the export said nothing";
    app->OnIdle(true);
    const std::string cause =
        (mFolder.Path() / "AppSkins" / "Application.dsc").string() + " could not be written: permission is denied.";
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_TRUE(mMessages.front().ends_with(cause)) << mMessages.front();
    EXPECT_EQ(ChangedEntries(before, TreeState(mFolder.Path())), std::vector<std::string>{});
    EXPECT_EQ(mExported->count, 1);
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater(*)");

    mMessages.clear();
    ASSERT_TRUE(exportLocked({"SharedComponents/Skins", "GeneratedCode"})) << "the export did not end";
    app->OnIdle(true);
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    EXPECT_EQ(mExported->count, 2);
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater");
    EXPECT_EQ(Exported()["skins"][0]["subControls"][0]["font"].value("size", 0.0), 16.0);
    const std::map<std::string, EntryState> after = TreeState(mFolder.Path());
    for (const auto& [path, state] : before) {
        if (path.find("/SharedComponents/Skins/") != std::string::npos ||
            path.find("/GeneratedCode/") != std::string::npos) {
            EXPECT_TRUE(after.count(path) != 0 && after.at(path) == state) << path << " was written";
        }
    }
}

TEST_F(SkinEditorWorkflowGuiTest, AGermanTextEditedThroughTheEntryDialogIsExported)
{
    const RCPtr<LControlEditStringPropertyPanel> strings =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(editor->GetChild(WString(u"panelStringTable")));
    ASSERT_TRUE(strings && strings->GetList() && strings->GetLanguageBox());
    const RCPtr<LMultiColumnListBox> list = strings->GetList();
    const RCPtr<LButton> edit = RCPtr<LButton>::Downcast(strings->GetChild(WString(u"buttonEditStringTableEntry")));
    ASSERT_TRUE(edit);

    // German (the fourth language) shown, then the row of the file dialog's
    // title chosen.
    ModalGui modal(*app, *mInput);
    ASSERT_TRUE(modal.ChooseRow(*strings->GetLanguageBox(), 3));
    const std::int32_t row = list->FindRow(WString(u"SELECT_FIRMWARE_FILE_DIALOG_TITLE"), 0, true);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(RunUntil([&] { return Narrow(list->GetCellText(1, row)) == "Firmware-Datei auswählen"; }))
        << Narrow(list->GetCellText(1, row));
    // The table is longer than the page: the row is scrolled into view.
    list->GetColumn(0)->EnsureVisible(row);
    RCPtr<LControl> shown;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(shown = ShownRowControl(*list->GetColumn(0), row)); }));
    ClickOn(*shown);
    ASSERT_TRUE(RunUntil([&] { return list->GetCurrentRow() == row; }));

    ASSERT_TRUE(modal.Answer<LAddEditStringTableEntryDlg>(
        [&] { ClickOn(*edit); },
        [&](LAddEditStringTableEntryDlg& dialog) {
            const RCPtr<LControl> value = dialog.GetChild(WString(u"textBoxStringTableEntryValue"));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(value && ok);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            ASSERT_TRUE(modal.TypeOver(*value, {}));
            mInput->TapKey(XK_d, Gui::kShift);
            for (const unsigned long key :
                 {XK_a, XK_t, XK_e, XK_i, XK_space, XK_o, XK_e, XK_f, XK_f, XK_n, XK_e, XK_n}) {
                mInput->TapKey(key);
            }
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(value->GetText()) == "Datei oeffnen"; }))
                << Narrow(value->GetText());
            ASSERT_TRUE(modal.ClickOn(*ok));
        }));
    // The panel shows the application's language again after a command;
    // the skin holds the German text, the English one as it was.
    LStringTable::StringEntry entry;
    ASSERT_TRUE((*editor->GetEditedDescriptor()->GetAppSkins().GetAt(0))
                    ->GetStringTable()
                    ->GetEntry(u"SELECT_FIRMWARE_FILE_DIALOG_TITLE", entry));
    EXPECT_EQ(Narrow(entry.texts[7]), "Datei oeffnen");
    EXPECT_EQ(Narrow(entry.texts[LStringTable::kEnglish]), "Select Firmware File");

    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const nlohmann::json& table = exported["skins"][0]["stringTable"];
    EXPECT_EQ(StoredText(table, "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 7), "Datei oeffnen");
    EXPECT_EQ(StoredText(table, "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 9), "Select Firmware File");
}

// The title label's look part, "P.clear", renamed "P.clearing" in the
// label's control editor through the part's name box menu and the rename
// dialog, as a person does it.
class PartRenameWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    void RenameTitlePart(LControlEditDlg& labelEditor, LPartEditPanel& part)
    {
        ASSERT_TRUE(part.GetNameBox());
        ASSERT_TRUE(RunUntil([&] { return part.GetNameBox()->IsVisible(); }));
        ASSERT_EQ(Narrow(part.GetNameBox()->GetText()), "P.clear");

        // A right click on the name box opens a menu over it with the item that
        // asks for the new name.
        PointAt(*part.GetNameBox());
        mInput->Click(3);
        RCPtr<LPopupMenu> menu;
        ASSERT_TRUE(RunUntil([&] { return (menu = OpenContextMenuBelow(labelEditor)) && menu->GetMenu(); }))
            << "no context menu opened";
        std::vector<std::string> items;
        std::int32_t rename = -1;
        for (std::uint32_t i = 0; i < menu->GetMenu()->GetItemCount(); ++i) {
            items.push_back(Narrow(menu->GetMenu()->GetItem(i)->GetLabel()));
            rename = items.back() == "Rename Part..." ? static_cast<std::int32_t>(i) : rename;
        }
        ASSERT_GE(rename, 0) << "the menu holds " << ::testing::PrintToString(items);
        RCPtr<LControl> item;
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(item = ShownRowControl(*menu, rename)); }));
        PointAt(*item);
        ASSERT_TRUE(RunUntil([&] { return menu->IsItemSelected(rename); }));
        ModalGui modal(*app, *mInput);
        ASSERT_TRUE(modal.Answer<LRenameSkinDlg>([&] { mInput->Click(); },
                                                 [&](LRenameSkinDlg& dialog) {
                                                     const RCPtr<LControl> box =
                                                         dialog.GetChild(WString(u"textBoxNewSkinName"));
                                                     const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
                                                     ASSERT_TRUE(box && ok);
                                                     ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
                                                     ASSERT_TRUE(modal.TypeOver(*box, {}));
                                                     mInput->TapKey(XK_p, Gui::kShift);
                                                     for (const unsigned long key :
                                                          {XK_period, XK_c, XK_l, XK_e, XK_a, XK_r, XK_i, XK_n, XK_g}) {
                                                         mInput->TapKey(key);
                                                     }
                                                     ASSERT_TRUE(modal.ClickOn(*ok));
                                                 }));
        EXPECT_TRUE(RunUntil([&] { return Narrow(part.GetNameBox()->GetText()) == "P.clearing"; }))
            << Narrow(part.GetNameBox()->GetText());
    }

    // The label editor's look part panel, once shown.
    RCPtr<LPartEditPanel> TitlePartPanel(LControlEditDlg& labelEditor)
    {
        const RCPtr<LLookEditPanel> look = OriginalLookPanel(labelEditor);
        return look ? RCPtr<LPartEditPanel>::Downcast(
                          look->GetChild(WString(u"panelClientAreaDefinition"))->GetChild(WString(u"panelPart")))
                    : nullptr;
    }
};

TEST_F(PartRenameWorkflowGuiTest, APartRenamedFromItsNameBoxMenuIsExportedUnderItsNewName)
{
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    const RCPtr<LPartEditPanel> part = TitlePartPanel(*labelEditor);
    ASSERT_TRUE(part);
    RenameTitlePart(*labelEditor, *part);
    ASSERT_FALSE(HasFatalFailure());

    // Exported under the new name, and every look that used it with it.
    ASSERT_TRUE(Export(labelEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const std::vector<const nlohmann::json*> renamed = Named(exported["parts"], "P.clearing");
    EXPECT_EQ(renamed.size(), 1u);
    const std::vector<const nlohmann::json*> old = Named(exported, "P.clear");
    EXPECT_TRUE(old.empty()) << old.front()->dump();
    for (const nlohmann::json& entry : exported["looks"]) {
        if (entry.value("name", "") == "L.labelTitle") {
            EXPECT_EQ(entry["clientPart"].value("name", ""), "P.clearing");
        }
    }
}

TEST_F(PartRenameWorkflowGuiTest, APartRenamedAloneIsAskedAboutBeforeTheApplicationEditorCloses)
{
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    const RCPtr<LPartEditPanel> part = TitlePartPanel(*labelEditor);
    ASSERT_TRUE(part);
    ASSERT_FALSE(Title().ends_with("(*)")) << Title();
    RenameTitlePart(*labelEditor, *part);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RunUntil([&] { return Title().ends_with("(*)"); })) << Title();

    // Escape on the application editor asks before the rename could be
    // dropped; the answer No keeps the editors open.
    OSWindow* window = WindowOf(*editor);
    window->BringToTop();
    ASSERT_TRUE(RunUntil([&] { return window->HasFocus(); }));
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); })) << "closed without a question";
    EXPECT_NE(mMessages.front().find("not exported"), std::string::npos) << mMessages.front();
    EXPECT_EQ(LAppEditDlg::GetOpenAppEditor(), editor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    mMessages.clear();

    // The export takes the rename, and with it the mark. The label's editor
    // comes back in front of the application editor first.
    OSWindow* labelWindow = WindowOf(*labelEditor);
    labelWindow->BringToTop();
    ASSERT_TRUE(RunUntil([&] { return labelWindow->HasFocus(); }));
    ASSERT_TRUE(Export(labelEditor.Get()));
    EXPECT_FALSE(Title().ends_with("(*)")) << Title();
    const std::vector<const nlohmann::json*> renamed = Named(Exported()["parts"], "P.clearing");
    EXPECT_EQ(renamed.size(), 1u);
}

// The title's class renamed as a designer renames it: the title's editor
// through Go To, its class page, Rename Class..., the new name and Return.
class ClassRenameWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    static constexpr const char* kQuestion = "Rename Class";

    // The title's editor, once its class page shows.
    RCPtr<LControlEditDlg> OpenTitleClassPage()
    {
        const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
        if (!labelEditor || !ShowPage(*labelEditor, u"class")) {
            ADD_FAILURE() << "no class page of the title's editor";
            return nullptr;
        }
        return labelEditor;
    }

    // Rename Class... clicked on the class page of labelEditor, the name
    // Brannix.TitleLabel typed over the old one and Return pressed.
    void RenameTitleClass(LControlEditDlg& labelEditor)
    {
        const RCPtr<LControl> button = ClassPageChild(labelEditor, u"renameClassButton");
        ASSERT_TRUE(button);
        ModalGui modal(*app, *mInput);
        const auto click = [&] {
            const ConstRCPtr<LRootWindow> root = labelEditor.GetRootWindow();
            ASSERT_TRUE(modal.PointAt(*button));
            ASSERT_TRUE(
                RunUntil([&] { return root->GetHoverControl().Get() == button.Get() && !root->GetCaptureControl(); }));
            EXPECT_TRUE(modal.ClickOn(*button));
        };
        ASSERT_TRUE(modal.Answer<LRenameSkinDlg>(click, [&](LRenameSkinDlg& dialog) {
            const RCPtr<LControl> box = dialog.GetChild(WString(u"textBoxNewSkinName"));
            ASSERT_TRUE(box);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            ASSERT_TRUE(modal.TypeOver(*box, {}));
            const std::pair<unsigned long, unsigned> keys[] = {
                {XK_b, Gui::kShift}, {XK_r, 0},           {XK_a, 0},           {XK_n, 0}, {XK_n, 0}, {XK_i, 0},
                {XK_x, 0},           {XK_period, 0},      {XK_t, Gui::kShift}, {XK_i, 0}, {XK_t, 0}, {XK_l, 0},
                {XK_e, 0},           {XK_l, Gui::kShift}, {XK_a, 0},           {XK_b, 0}, {XK_e, 0}, {XK_l, 0},
            };
            for (const auto& [key, modifiers] : keys) {
                mInput->TapKey(key, modifiers);
            }
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == "Brannix.TitleLabel"; }))
                << Narrow(box->GetText());
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(modal.RunUntil([&] { return dialog.IsEnded(); }));
        }));
    }

    RCPtr<LControl> ClassPageChild(const LControlEditDlg& dialog, const char16_t* name) const
    {
        const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(dialog.GetChild(WString(u"tabControl")));
        const RCPtr<LControl> page = tabs ? tabs->GetPage(WString(u"class")) : nullptr;
        return page ? page->GetChild(WString(name)) : nullptr;
    }

    std::string ClassBoxText(const LControlEditDlg& dialog) const
    {
        const RCPtr<LControl> box = ClassPageChild(dialog, u"textBoxClassName");
        return box ? Narrow(box->GetText()) : std::string("(no class box)");
    }
};

// The question comes before anything is written, in the box a person sees;
// Return answers No, which has the keyboard: the description on disk, the
// editor and the running window keep the class.
TEST_F(ClassRenameWorkflowGuiTest, ReturnOnTheQuestionBeforeAClassRenameKeepsTheDescriptionAsItIs)
{
    app->SetMessageBoxAnswer(nullptr);
    const std::string stored = ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc");
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    const RCPtr<LControlEditDlg> labelEditor = OpenTitleClassPage();
    ASSERT_TRUE(labelEditor);
    ASSERT_EQ(ClassBoxText(*labelEditor), "Framework.Label");
    {
        QuestionBoxPerson person(kQuestion, XK_Return);
        RenameTitleClass(*labelEditor);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(person.Wait(), 1) << "no box \"" << kQuestion << "\" came, or Return did not end it";
    }
    EXPECT_EQ(ReadTextFile(mFolder.Path() / "AppSkins" / "Application.dsc"), stored);
    EXPECT_FALSE(fs::exists(mFolder.Path() / "AppSkins" / "Application.classes"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "AppSkins" / "SkeletonSources"));
    EXPECT_EQ(ClassBoxText(*labelEditor), "Framework.Label");
    EXPECT_EQ(Narrow(labelEditor->GetWorkingDescriptor()->GetClassName()), "Framework.Label");
    EXPECT_EQ(Narrow(title->GetDescriptor()->GetClassName()), "Framework.Label");
    EXPECT_FALSE(Title().ends_with("(*)")) << Title();
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Yes renames the class of every control that had it, as before, and the
// export writes it at once; the question said how many controls and that
// this program has no code for the new class.
TEST_F(ClassRenameWorkflowGuiTest, YesOnTheQuestionRenamesEveryControlOfTheClassAndExportsIt)
{
    std::vector<std::string> questions;
    app->SetMessageBoxAnswer([&](const WString& text, const WString& caption, std::uint32_t flags) {
        if (Narrow(caption) == kQuestion) {
            questions.push_back(Narrow(text));
            EXPECT_EQ(flags, LAppEditDlg::kYesNo | LAppEditDlg::kSecondDefault);
            return LAppEditDlg::kAnswerYes;
        }
        mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
        return 1;
    });
    const nlohmann::json before = ReadJson(mFolder.Path() / "AppSkins" / "Application.dsc");
    const std::string labels = before.dump();
    const RCPtr<LControlEditDlg> labelEditor = OpenTitleClassPage();
    ASSERT_TRUE(labelEditor);
    const int exports = mExported->count;
    RenameTitleClass(*labelEditor);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(questions.size(), 1u);
    // The number is of the description's controls (the objects with a name;
    // the others are skins of the class), not of the editor's own labels.
    std::size_t controls = 0;
    const auto countControls = [&](const auto& self, const nlohmann::json& node) -> void {
        if (node.is_object() && node.value("class", "") == "Framework.Label" && node.contains("name")) {
            ++controls;
        }
        if (node.is_structured()) {
            for (const nlohmann::json& value : node) {
                self(self, value);
            }
        }
    };
    countControls(countControls, before);
    EXPECT_TRUE(questions.front().starts_with("Rename the class Framework.Label to Brannix.TitleLabel? " +
                                              std::to_string(controls) + " controls of the application have it"))
        << questions.front();
    EXPECT_NE(questions.front().find(" controls of the application have it: all of them get the new class, and the "
                                     "export that follows writes the change at once."),
              std::string::npos)
        << questions.front();
    EXPECT_NE(questions.front().find("This program has no code for the class Brannix.TitleLabel: the exported "
                                     "description then starts only in a program built with code for that class "
                                     "(the export lists the class in AppSkins/Application.classes and "
                                     "GeneratedCode/ControlClassRegistrations.h). A program without that code, this "
                                     "one included, refuses the description until the class Brannix.TitleLabel is "
                                     "edited back to Framework.Label by hand in " +
                                     (mFolder.Path() / "AppSkins" / "Application.dsc").string()),
              std::string::npos)
        << questions.front();
    ASSERT_TRUE(RunUntil([&] { return mExported->count == exports + 1; })) << "no export followed";
    EXPECT_EQ(ClassBoxText(*labelEditor), "Brannix.TitleLabel");

    // Every label of the description has the new class in the export.
    const std::string exported = Exported().dump();
    EXPECT_EQ(exported.find("\"Framework.Label\""), std::string::npos);
    std::size_t renamed = 0;
    std::size_t labelsBefore = 0;
    for (std::size_t at = exported.find("\"Brannix.TitleLabel\""); at != std::string::npos;
         at = exported.find("\"Brannix.TitleLabel\"", at + 1)) {
        ++renamed;
    }
    for (std::size_t at = labels.find("\"Framework.Label\""); at != std::string::npos;
         at = labels.find("\"Framework.Label\"", at + 1)) {
        ++labelsBefore;
    }
    EXPECT_GT(labelsBefore, 1u);
    EXPECT_EQ(renamed, labelsBefore);
}

TEST_F(SkinEditorWorkflowGuiTest, AChildReorderedByItsOrderCellIsExportedInItsNewPlace)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const std::int32_t row = list->FindRow(WString(u"labelTitle"), 1, true);
    ASSERT_GE(row, 0);
    ASSERT_EQ(Narrow(list->GetCellText(2, row)), "0");

    // The layout-order cell: a click on it opens its number editor, a number
    // is typed and Enter. The click makes the row current and, once the row
    // has the focus, puts it into the editor; a window manager that takes the
    // focus away and gives it back meanwhile (under load) leaves it on the
    // page, and a second click then edits, as it would for a person.
    RCPtr<LControl> cell;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(cell = ShownRowControl(*list->GetColumn(2), row)); }));
    const ConstRCPtr<LRootWindow> root = mainEditor->GetRootWindow();
    const auto editing = [&] {
        for (const LControl* c = root->GetFocusControl().Get(); c; c = c->GetParent().Get()) {
            if (dynamic_cast<const LNumericUpDown*>(c)) {
                return true;
            }
        }
        return false;
    };
    ClickOn(*cell);
    ASSERT_TRUE(RunUntil([&] { return list->GetCurrentRow() == row; }));
    if (!RunUntil(editing)) {
        ClickOn(*cell);
    }
    ASSERT_TRUE(RunUntil(editing)) << "no number editor took the keyboard";
    mInput->TapKey(XK_Home);
    mInput->TapKey(XK_End, Gui::kShift);
    for (const unsigned long key : {XK_3, XK_Return}) {
        mInput->TapKey(key);
    }
    // The children are listed in their order: the row is found by its name again.
    const auto shownOrder = [&] {
        return Narrow(list->GetCellText(2, list->FindRow(WString(u"labelTitle"), 1, true)));
    };
    ASSERT_TRUE(RunUntil([&] { return shownOrder() == "3"; })) << shownOrder();
    EXPECT_TRUE(RunUntil([&] {
        const RCPtr<LControl> title = mainControl->GetChild(WString(u"labelTitle"));
        return title && title->GetDescriptor()->GetLayout()->layoutOrder == 3;
    }));
    // The new order is an edit of this editor not yet exported, marked in
    // its title as in the application editor's.
    const auto mainTitle = [&] { return Narrow(mainEditor->GetText()); };
    EXPECT_TRUE(RunUntil([&] { return mainTitle().starts_with("(*"); })) << mainTitle();
    EXPECT_TRUE(Title().ends_with("(*)")) << Title();

    ASSERT_TRUE(Export(mainEditor.Get()));
    EXPECT_TRUE(RunUntil([&] { return !mainTitle().starts_with("(*"); })) << mainTitle();
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const std::vector<const nlohmann::json*> found = Named(exported, "labelTitle");
    ASSERT_FALSE(found.empty());
    for (const nlohmann::json* child : found) {
        EXPECT_EQ((*child)["layout"].value("lOrder", -1), 3) << (*child)["layout"].dump();
    }
}

// The main control's children in its control editor, and the number
// editors of their order cells.
class OrderCellWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    void SetUp() override
    {
        SkinEditorWorkflowGuiTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        mainEditor = OpenMainControlEditor();
        ASSERT_TRUE(mainEditor);
        const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
        ASSERT_TRUE(children);
        list = children->GetList();
    }

    void TearDown() override
    {
        list = nullptr;
        mainEditor = nullptr;
        SkinEditorWorkflowGuiTest::TearDown();
    }

    // The row of the child named name (rows move as their orders change).
    std::int32_t RowOf(const char16_t* name) const { return list->FindRow(WString(name), 1, true); }

    std::string Cell(std::int32_t column, const char16_t* name) const
    {
        return Narrow(list->GetCellText(column, RowOf(name)));
    }

    // The row control that the number editor holding the keyboard is on;
    // null when the keyboard is in none.
    const LControl* EditedRowControl() const
    {
        for (const LControl* c = mainEditor->GetRootWindow()->GetFocusControl().Get(); c; c = c->GetParent().Get()) {
            if (dynamic_cast<const LNumericUpDown*>(c)) {
                return c->GetParent().Get();
            }
        }
        return nullptr;
    }

    // The number editor of column's cell of the child named name, holding
    // the keyboard; opened with clicks as a person opens it when it is not.
    // The click makes the row current and, once the row has the focus, puts
    // it into the editor; a window manager that takes the focus away and
    // gives it back meanwhile (under load) leaves it on the page, and a
    // second click then edits, as it would for a person.
    RCPtr<LNumericUpDown> CellEditor(std::int32_t column, const char16_t* name)
    {
        const auto open = [&]() -> RCPtr<LNumericUpDown> {
            const RCPtr<LControl> cell = ShownRowControl(*list->GetColumn(column), RowOf(name));
            const LControl* edited = EditedRowControl();
            if (!cell || edited != cell.Get()) {
                return nullptr;
            }
            return RCPtr<LNumericUpDown>::Downcast(RCPtr<LListBoxItem>::Downcast(cell)->GetEditor());
        };
        if (RCPtr<LNumericUpDown> editor = open()) {
            return editor;
        }
        RCPtr<LControl> cell;
        if (!RunUntil(
                [&] { return static_cast<bool>(cell = ShownRowControl(*list->GetColumn(column), RowOf(name))); })) {
            ADD_FAILURE() << "the row is not shown";
            return nullptr;
        }
        ClickOn(*cell);
        EXPECT_TRUE(RunUntil([&] { return list->GetCurrentRow() == RowOf(name); }));
        if (!RunUntil([&] { return static_cast<bool>(open()); })) {
            ClickOn(*cell);
        }
        RCPtr<LNumericUpDown> editor;
        EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(editor = open()); })) << "no number editor";
        return editor;
    }

    // Opens the title's order cell editor and types key over its number,
    // until the editor shows typed; null (a failure) when it does not.
    RCPtr<LNumericUpDown> TypeInTitleOrderCell(unsigned long key, int typed)
    {
        list->GetColumn(3)->EnsureVisible(RowOf(u"labelTitle"));
        const RCPtr<LNumericUpDown> editor = CellEditor(3, u"labelTitle");
        if (!editor) {
            return nullptr;
        }
        mInput->TapKey(XK_Home);
        mInput->TapKey(XK_End, Gui::kShift);
        mInput->TapKey(key);
        if (!RunUntil([&] { return Narrow(editor->GetTextBox()->GetText()) == std::to_string(typed); })) {
            ADD_FAILURE() << "the editor shows " << Narrow(editor->GetTextBox()->GetText());
            return nullptr;
        }
        return editor;
    }

    RCPtr<LControlEditDlg> mainEditor;
    RCPtr<LMultiColumnListBox> list;
};

TEST_F(OrderCellWorkflowGuiTest, AnOrderCellStepsWithTheKeysAndItsArrows)
{
    ASSERT_EQ(Cell(2, u"labelTitle"), "0");
    const struct {
        const char* how;
        std::function<void(LNumericUpDown&)> step;
        int order;
    } cases[] = {
        {"Up", [&](LNumericUpDown&) { mInput->TapKey(XK_Up); }, 1},
        {"the up arrow", [&](LNumericUpDown& editor) { ClickOn(*editor.GetUpButton()); }, 2},
        {"Down", [&](LNumericUpDown&) { mInput->TapKey(XK_Down); }, 1},
        {"the down arrow", [&](LNumericUpDown& editor) { ClickOn(*editor.GetDownButton()); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const RCPtr<LNumericUpDown> editor = CellEditor(2, u"labelTitle");
        ASSERT_TRUE(editor);
        c.step(*editor);
        // One step, shown in the cell and given to the running control; the
        // editor goes on with the row where the new order moved it.
        EXPECT_TRUE(RunUntil([&] { return Cell(2, u"labelTitle") == std::to_string(c.order); }))
            << Cell(2, u"labelTitle");
        EXPECT_TRUE(RunUntil([&] {
            const RCPtr<LControl> title = mainControl->GetChild(WString(u"labelTitle"));
            return title && title->GetDescriptor()->GetLayout()->layoutOrder == c.order;
        }));
    }
}

TEST_F(OrderCellWorkflowGuiTest, ScrollingTheListEndsAnOrderCellsEditWithWhatWasTyped)
{
    const RCPtr<LScrollbar> bar = RCPtr<LScrollbar>::Downcast(list->GetChild(WString(u"vBar")));
    ASSERT_TRUE(bar && bar->GetThumb());
    const struct {
        const char* how;
        std::function<void()> scroll;
        unsigned long key;
        int typed;
    } cases[] = {
        {"the wheel",
         [&] {
             PointAt(*list);
             mInput->Scroll(Gui::Wheel::kDown, 3);
         },
         XK_7, 7},
        // A click in the bar's channel beside the thumb pages the rows.
        {"a click on the bar",
         [&] {
             const PointDouble at = bar->GetPositionInRoot();
             const RectDouble& thumb = bar->GetThumb()->GetRect();
             const double y = thumb.y + thumb.height + 8 < bar->GetRect().height ? bar->GetRect().height - 4 : 4;
             const Gui::PixelRect point =
                 Gui::InClientArea(*WindowOf(*bar), {static_cast<int>(at.x + bar->GetRect().width / 2),
                                                     static_cast<int>(at.y + y), 1, 1});
             mInput->MoveTo(point.x, point.y);
             mInput->Click();
         },
         XK_5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const RCPtr<LNumericUpDown> editor = TypeInTitleOrderCell(c.key, c.typed);
        ASSERT_TRUE(editor);

        // The rows move under the row controls: the edit ends with the typed
        // number, and no editor stays over a row it does not edit.
        const double before = list->GetScrollOffset().y;
        c.scroll();
        ASSERT_TRUE(RunUntil([&] { return list->GetScrollOffset().y != before; }));
        EXPECT_TRUE(RunUntil([&] { return Cell(3, u"labelTitle") == std::to_string(c.typed); }))
            << Cell(3, u"labelTitle");
        EXPECT_TRUE(RunUntil([&] {
            const RCPtr<LControl> title = mainControl->GetChild(WString(u"labelTitle"));
            return title && title->GetDescriptor()->GetLayout()->tabStop == c.typed;
        }));
        const LControl* edited = EditedRowControl();
        EXPECT_TRUE(edited == nullptr ||
                    list->GetColumn(3)->GetRowOfControl(ConstRCPtr<LControl>(edited)) == RowOf(u"labelTitle"))
            << "an editor stays over row " << list->GetColumn(3)->GetRowOfControl(ConstRCPtr<LControl>(edited));
    }
}

TEST_F(OrderCellWorkflowGuiTest, AnEndedEditStaysEndedWhenTheWindowGetsTheKeyboardBack)
{
    // The application editor beside the control editor, where a click
    // reaches it.
    PlaceAt(*mainEditor, 1920 - static_cast<std::int32_t>(mainEditor->GetRect().width), 30);
    ASSERT_FALSE(HasFatalFailure());
    // Every row's cells by the child's name, and each running child's
    // orders.
    const auto cells = [&] {
        std::map<std::string, std::vector<std::string>> rows;
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row) {
            for (std::int32_t column = 0; column < list->GetColumnCount(); ++column) {
                rows[Narrow(list->GetCellText(1, row))].push_back(Narrow(list->GetCellText(column, row)));
            }
        }
        return rows;
    };
    const auto running = [&] {
        std::map<std::string, std::pair<int, int>> orders;
        for (std::uint32_t i = 0; i < mainControl->GetChildCount(); ++i) {
            const ConstRCPtr<LControl> child = mainControl->GetChildAt(i);
            const ConstRCPtr<LLayoutDescriptor> layout =
                child->GetDescriptor() ? child->GetDescriptor()->GetLayout() : nullptr;
            if (layout) {
                orders[Narrow(child->GetName())] = {layout->layoutOrder, layout->tabStop};
            }
        }
        return orders;
    };
    // The row controls whose editor shows, as "column/row".
    const auto openEditors = [&] {
        std::vector<std::string> open;
        for (std::int32_t column = 0; column < list->GetColumnCount(); ++column) {
            const RCPtr<LListBox> rows = list->GetColumn(column);
            for (std::int32_t k = 0; k < rows->GetItemControlCount(); ++k) {
                const RCPtr<LListBoxItem> control = rows->GetItemControl(k);
                if (control->IsEditorShowing()) {
                    open.push_back(std::to_string(column) + "/" +
                                   std::to_string(rows->GetRowOfControl(ConstRCPtr<LControl>(control.Get()))));
                }
            }
        }
        return open;
    };
    const struct {
        const char* how;
        std::function<void()> end;
        unsigned long key;
        int typed;
    } cases[] = {
        // The pointer stays on the cell: the wheel over its editor scrolls
        // the list.
        {"the wheel", [&] { mInput->Scroll(Gui::Wheel::kDown, 1); }, XK_3, 3},
        {"Escape", [&] { mInput->TapKey(XK_Escape); }, XK_4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const RCPtr<LNumericUpDown> cellEditor = TypeInTitleOrderCell(c.key, c.typed);
        ASSERT_TRUE(cellEditor);
        c.end();
        ASSERT_TRUE(RunUntil([&] { return Cell(3, u"labelTitle") == std::to_string(c.typed); }))
            << Cell(3, u"labelTitle");
        // The edit ended with what was typed; no editor is open.
        EXPECT_EQ(openEditors(), std::vector<std::string>());
        const auto cellsBefore = cells();
        const auto runningBefore = running();

        // A click on the application editor, and one on the control
        // editor's title bar.
        const Gui::PixelRect away = Gui::InClientArea(*WindowOf(*editor), kEditorBackground);
        mInput->MoveTo(away.x, away.y);
        mInput->Click();
        ASSERT_TRUE(RunUntil([&] { return WindowOf(*editor)->HasFocus(); }));
        const auto id = static_cast<Gui::XWindowId>(WindowOf(*mainEditor)->GetSystemWindowId());
        const Gui::PixelRect frame = Gui::FrameArea(*mX, id);
        const Gui::PixelRect client = Gui::ClientArea(*mX, id);
        mInput->MoveTo(client.x + client.width / 2, (frame.y + client.y) / 2);
        mInput->Click();
        ASSERT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus(); }));

        // No editor opens, and the keys typed next change no row. A click
        // on another row's class cell, once it selects that row, says that
        // the keys before it were taken.
        EXPECT_EQ(openEditors(), std::vector<std::string>());
        mInput->TapKey(XK_5);
        mInput->TapKey(XK_Return);
        const RCPtr<LListBox> classes = list->GetColumn(0);
        const std::int32_t other =
            classes->GetRowOfControl(ConstRCPtr<LControl>(classes->GetItemControl(0).Get())) == list->GetCurrentRow()
                ? 1
                : 0;
        const std::int32_t otherRow =
            classes->GetRowOfControl(ConstRCPtr<LControl>(classes->GetItemControl(other).Get()));
        ClickOn(*classes->GetItemControl(other));
        EXPECT_TRUE(RunUntil([&] { return list->GetCurrentRow() == otherRow; })) << list->GetCurrentRow();
        EXPECT_EQ(openEditors(), std::vector<std::string>());
        EXPECT_EQ(cells(), cellsBefore);
        EXPECT_EQ(running(), runningBefore);
    }
}

TEST_F(SkinEditorWorkflowGuiTest, TheControlEditorsMenuRowsDrawTheirTextRightOfTheirCheckBoxes)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    const OSWindow* window = WindowOf(*mainEditor);
    ASSERT_TRUE(window);
    // File and Go To: every row's text ink (the dark text colour) starts
    // right of its check box with a gap; text running under the box shows
    // its first ink at the box's very edge.
    for (std::uint32_t menu = 0; menu < 2; ++menu) {
        SCOPED_TRACE(menu);
        const RCPtr<LComboMenu> entry = bar->GetMenu(menu);
        ASSERT_TRUE(entry);
        ClickOn(*entry);
        const RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(entry);
        ASSERT_TRUE(popup && RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 0; }));
        for (std::int32_t row = 0; row < popup->GetItemCount(); ++row) {
            SCOPED_TRACE(row);
            RCPtr<LControl> shown;
            ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(shown = ShownRowControl(*popup, row)); }));
            const RCPtr<LMenuListBoxItem> item = RCPtr<LMenuListBoxItem>::Downcast(shown);
            ASSERT_TRUE(item && item->GetCheckBox());
            const PointDouble at = item->GetPositionInRoot();
            const Gui::PixelRect box{static_cast<int>(at.x), static_cast<int>(at.y),
                                     static_cast<int>(item->GetRect().width), static_cast<int>(item->GetRect().height)};
            const int checkBoxRight =
                static_cast<int>(item->GetCheckBox()->GetRect().x + item->GetCheckBox()->GetRect().width);
            int inkStart = -1;
            ASSERT_TRUE(RunUntil([&] {
                const std::optional<Gui::PixelImage> image =
                    Gui::PixelImage::Read(*mX, static_cast<Gui::XWindowId>(window->GetSystemWindowId()), box);
                inkStart = -1;
                for (int x = 0; image && x < image->Width() && inkStart < 0; ++x) {
                    for (int y = 0; y < image->Height(); ++y) {
                        const Gui::Rgb p = image->At(x, y);
                        if (p.r < 0x80 && p.g < 0x80 && p.b < 0x80) {
                            inkStart = x;
                            break;
                        }
                    }
                }
                return inkStart >= 0;
            })) << "no text drawn";
            EXPECT_GT(inkStart, checkBoxRight + 2) << Narrow(popup->GetMenu()->GetItem(row)->GetLabel());
        }
        mInput->TapKey(XK_Escape);
        ASSERT_TRUE(RunUntil([&] { return !popup->IsVisible(); }));
    }
}

// Whether control shows whole: shown, and within every ancestor that clips.
bool ShowsWhole(const LControl& control)
{
    if (!control.IsShown()) {
        return false;
    }
    const PointDouble at = control.GetPositionInRoot();
    for (const LControl* a = control.GetParent().Get(); a; a = a->GetParent().Get()) {
        const PointDouble origin = a->GetPositionInRoot();
        if (a->IsClipped() &&
            (at.x < origin.x || at.y < origin.y || at.x + control.GetRect().width > origin.x + a->GetRect().width ||
             at.y + control.GetRect().height > origin.y + a->GetRect().height)) {
            return false;
        }
    }
    return true;
}

// The combo boxes below control that show whole on the screen.
void CollectShownComboBoxes(const LControl& control, std::vector<RCPtr<LComboBox>>& found)
{
    for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
        const RCPtr<LControl> child = ConstCastRCPtr(control.GetChildAt(i));
        if (!child || !child->IsShown()) {
            continue;
        }
        if (const RCPtr<LComboBox> combo = RCPtr<LComboBox>::Downcast(child); combo && ShowsWhole(*combo)) {
            found.push_back(combo);
        }
        CollectShownComboBoxes(*child, found);
    }
}

TEST_F(SkinEditorWorkflowGuiTest, TheControlEditorsComboBoxesShowAnArrowAndItsMenusAFrame)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const Gui::XWindowId window = static_cast<Gui::XWindowId>(WindowOf(*mainEditor)->GetSystemWindowId());
    // Pixels of a control's box in the editor's window: how many pass test.
    const auto count = [&](const LControl& control, Gui::PixelRect part, const auto& test) {
        const PointDouble at = control.GetPositionInRoot();
        part.x += static_cast<int>(at.x);
        part.y += static_cast<int>(at.y);
        const std::optional<Gui::PixelImage> image = Gui::PixelImage::Read(*mX, window, part);
        int passed = 0;
        for (int y = 0; image && y < image->Height(); ++y) {
            for (int x = 0; x < image->Width(); ++x) {
                passed += test(image->At(x, y));
            }
        }
        return passed;
    };
    const auto dark = [](int limit) {
        return [limit](const Gui::Rgb& p) { return p.r < limit && p.g < limit && p.b < limit; };
    };

    // Every combo box of the pages: the drop area at its right holds the
    // arrow's ink, darker than its frame and face.
    constexpr int kDropArea = 18;
    for (const char16_t* name : {u"class", u"layout", u"looklist"}) {
        SCOPED_TRACE(Narrow(WString(name)));
        const RCPtr<LControl> page = ShowPage(*mainEditor, name);
        ASSERT_TRUE(page);
        std::vector<RCPtr<LComboBox>> combos;
        CollectShownComboBoxes(*page, combos);
        ASSERT_FALSE(combos.empty());
        for (const RCPtr<LComboBox>& combo : combos) {
            SCOPED_TRACE(Narrow(combo->GetName()));
            const int width = static_cast<int>(combo->GetRect().width);
            const int height = static_cast<int>(combo->GetRect().height);
            EXPECT_TRUE(RunUntil(
                [&] { return count(*combo, {width - kDropArea + 1, 1, kDropArea - 2, height - 2}, dark(0xB0)) >= 4; }));
        }
    }

    // The context menu of the children's list, over the list's white: a
    // frame of a darker colour all round.
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    RCPtr<LControl> cell;
    ASSERT_TRUE(
        RunUntil([&] { return static_cast<bool>(cell = ShownRowControl(*children->GetList()->GetColumn(1), 1)); }));
    PointAt(*cell);
    mInput->Click(3);
    RCPtr<LPopupMenu> menu;
    ASSERT_TRUE(RunUntil([&] { return (menu = OpenContextMenuBelow(*mainEditor)) && menu->GetRect().width > 0; }));
    const int width = static_cast<int>(menu->GetRect().width);
    const int height = static_cast<int>(menu->GetRect().height);
    const struct {
        const char* edge;
        Gui::PixelRect line;
        int length;
    } edges[] = {{"left", {0, 0, 1, height}, height},
                 {"right", {width - 1, 0, 1, height}, height},
                 {"top", {0, 0, width, 1}, width},
                 {"bottom", {0, height - 1, width, 1}, width}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.edge);
        EXPECT_TRUE(RunUntil([&] { return count(*menu, e.line, dark(0xC0)) == e.length; }));
    }
    mInput->TapKey(XK_Escape);
}

TEST_F(SkinEditorWorkflowGuiTest, TheUpdatersIdsShowWholeAndACutCellsToolTipShowsItWhole)
{
    const RCPtr<LMultiColumnListBox> list = StringList();
    ASSERT_TRUE(list);
    // Every id of the updater's string table fits its column.
    for (std::int32_t row = 0; row < list->GetRowCount(); ++row) {
        // The table is longer than the page: each row is scrolled into view.
        list->GetColumn(0)->EnsureVisible(row);
        RCPtr<LControl> cell;
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(cell = ShownRowControl(*list->GetColumn(0), row)); }));
        EXPECT_FALSE(cell->IsLabelTextClipped()) << Narrow(list->GetCellText(0, row));
    }

    // A text too long for its column shows whole in the tool tip that the
    // pointer resting on it opens.
    const std::int32_t cut = FirstCutValue(*list);
    ASSERT_GE(cut, 0) << "no text is cut";
    const RCPtr<LControl> cell = ShownRowControl(*list->GetColumn(1), cut);
    PointAt(*cell);
    RCPtr<LControl> tip;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(tip = ShownTipOf(*cell)); })) << "no tool tip";
    EXPECT_EQ(Narrow(tip->GetText()), Narrow(list->GetCellText(1, cut)));
    EXPECT_FALSE(tip->IsLabelTextClipped()) << tip->GetRect().width;

    // Every class and name of the main control's children fits its column
    // in the list of its control editor.
    {
        const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
        ASSERT_TRUE(mainEditor);
        const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
        ASSERT_TRUE(children);
        const RCPtr<LMultiColumnListBox> table = children->GetList();
        for (std::int32_t row = 0; row < table->GetRowCount(); ++row) {
            for (const std::int32_t column : {0, 1}) {
                RCPtr<LControl> shown;
                table->GetColumn(column)->EnsureVisible(row);
                ASSERT_TRUE(RunUntil(
                    [&] { return static_cast<bool>(shown = ShownRowControl(*table->GetColumn(column), row)); }));
                EXPECT_FALSE(shown->IsLabelTextClipped()) << Narrow(table->GetCellText(column, row));
            }
        }
    }
}

// The updater's description with the dialog title's English text too long
// for its column, so that two texts near the top of the list are cut.
class TwoCutTextsWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    std::string Description() const override
    {
        nlohmann::json description = ReadJson(kUpdaterSkin / "Application.dsc");
        for (nlohmann::json& entry : description["skins"][0]["stringTable"]) {
            if (entry["id"] == "SELECT_FIRMWARE_FILE_DIALOG_TITLE") {
                for (nlohmann::json& text : entry["strings"]) {
                    if (text["lcid"] == 9) {
                        text["text"] = "Select the firmware file that the device is to be updated with";
                    }
                }
            }
        }
        return description.dump(1, '\t');
    }
};

// The tool tip of a cut cell shows next to the pointer, drawn there, each
// time the pointer comes to rest on a cut cell: on a second cut cell, and on
// the first again after a cell that is not cut.
TEST_F(TwoCutTextsWorkflowGuiTest, ACutCellsToolTipShowsNextToThePointerEveryTimeThePointerRestsOnTheCell)
{
    const RCPtr<LMultiColumnListBox> list = StringList();
    ASSERT_TRUE(list);
    std::vector<RCPtr<LControl>> cut;
    for (std::int32_t row = 0; row < list->GetRowCount() && cut.size() < 2; ++row) {
        const RCPtr<LControl> cell = ShownRowControl(*list->GetColumn(1), row);
        if (cell && cell->IsLabelTextClipped()) {
            cut.push_back(cell);
        }
    }
    ASSERT_EQ(cut.size(), 2u) << "fewer than two texts are cut";
    const RCPtr<LControl> whole = ShownRowControl(*list->GetColumn(0), 0);
    ASSERT_TRUE(whole && !whole->IsLabelTextClipped());

    const OSWindow* window = WindowOf(*editor);
    // The tips run on the test's clock: a tip shows when the clock passes its
    // delay and stays until the test moves the pointer.
    app->now = 100000;
    const struct {
        const char* step;
        const LControl* cell;
        // Where the pointer rests, as a part of the cell's width.
        double across;
    } steps[] = {
        {"the first cut cell", cut[0].Get(), 0.25},
        {"the second cut cell", cut[1].Get(), 0.9},
        {"a cell that is not cut", whole.Get(), 0.5},
        {"the first cut cell again", cut[0].Get(), 0.75},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const PointDouble at = s.cell->GetPositionInRoot();
        const Gui::PixelRect pointer =
            Gui::InClientArea(*window, {static_cast<int>(at.x + s.cell->GetRect().width * s.across),
                                        static_cast<int>(at.y + s.cell->GetRect().height / 2), 1, 1});
        mInput->MoveTo(pointer.x, pointer.y);
        if (s.cell == whole.Get()) {
            EXPECT_TRUE(RunUntil([&] { return !app->GetToolTipWindow(); })) << "a tip stays";
            // The pointer rests here long enough for the next tip to wait its
            // whole delay.
            *app->now += 1000;
            continue;
        }
        // The pointer reached the cell when its tip is made; it shows at once
        // after another tip, else when its delay is over.
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(s.cell->GetChild(WString(u"toolTip"))); }))
            << "no tool tip";
        if (!ShownTipOf(*s.cell)) {
            *app->now += LToolTip::kShowDelay + 1;
        }
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(ShownTipOf(*s.cell)); })) << "the tool tip never shows";
        // Beside the pointer, within a few pixels of it, but not under it:
        // the tip may move to stay on the screen, never away from the pointer.
        const Gui::PixelRect rect =
            Gui::ClientArea(*mX, static_cast<Gui::XWindowId>(app->GetToolTipWindow()->GetSystemWindowId()));
        const int dx = std::max({rect.x - pointer.x, 0, pointer.x - (rect.x + rect.width - 1)});
        const int dy = std::max({rect.y - pointer.y, 0, pointer.y - (rect.y + rect.height - 1)});
        const std::string where = "pointer " + std::to_string(pointer.x) + "," + std::to_string(pointer.y) + ", tip " +
                                  std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                  std::to_string(rect.width) + "x" + std::to_string(rect.height);
        EXPECT_TRUE(dx > 0 || dy > 0) << "the tip covers the pointer: " << where;
        EXPECT_LE(std::max(dx, dy), 32) << where;
        // And drawn where it is: its top row in the tip's colour.
        const Gui::PixelRect edge{rect.x, rect.y, rect.width, 1};
        EXPECT_TRUE(RunUntil([&] {
            return static_cast<bool>(Gui::IsSolidColour(*mX, mX->Root(), edge, Gui::Rgb::FromHex(0x1D2733)));
        })) << Gui::IsSolidColour(*mX, mX->Root(), edge, Gui::Rgb::FromHex(0x1D2733)).message()
            << " " << where;
    }
}

TEST_F(SkinEditorWorkflowGuiTest, AChildOfTheMainControlsOwnClassIsRefusedAndTheEditorGoesOn)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LControl> add = children->GetChild(WString(u"buttonAddChild"));
    ASSERT_TRUE(add);
    // Clicks Add once the window has seen the pointer over it (a press is
    // given to the control the pointer was last seen over: the tab).
    ModalGui modal(*app, *mInput);
    const auto clickAdd = [&] {
        const ConstRCPtr<LRootWindow> root = mainEditor->GetRootWindow();
        ASSERT_TRUE(modal.PointAt(*add));
        ASSERT_TRUE(RunUntil([&] { return root->GetHoverControl().Get() == add.Get() && !root->GetCaptureControl(); }));
        EXPECT_TRUE(modal.ClickOn(*add));
    };
    const WString ownClass = mainControl->GetDescriptor()->GetClassName();
    const std::uint32_t runningChildren = mainControl->GetChildCount();
    const std::int32_t listedChildren = children->GetList()->GetRowCount();

    // The class the dialog offers is left as it is: not the main control's
    // own; the child is added.
    std::string offered;
    ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(clickAdd, [&](LAddEditControlDlg& dialog) {
        const RCPtr<LControl> name = dialog.GetChild(WString(u"textBoxControlName"));
        const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
        ASSERT_TRUE(name && ok);
        ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
        offered =
            Narrow(RCPtr<LComboBox>::Downcast(dialog.GetChild(WString(u"comboTextBoxControlClassName")))->GetText());
        ASSERT_TRUE(modal.TypeOver(*name, {XK_o, XK_n, XK_e}));
        ASSERT_TRUE(modal.ClickOn(*ok));
    }));
    EXPECT_FALSE(offered.empty());
    EXPECT_NE(offered, Narrow(ownClass));
    ASSERT_TRUE(RunUntil([&] { return children->GetList()->GetRowCount() == listedChildren + 1; }));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    // The main control's own class, chosen: refused with a word, nothing
    // changed. The word is the window layer's box, over the editor that
    // asked (its dialog has just closed), not over the running window.
    app->SetMessageBoxAnswer(nullptr);
    ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(
        clickAdd, [&](LAddEditControlDlg& dialog) { AnswerAddControl(modal, dialog, ownClass, {XK_t, XK_w, XK_o}); }));
    ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports.back(), "Add Control: A control of class " + Narrow(ownClass) + " with the skin " +
                                  Narrow(mainControl->GetDescriptor()->GetSkin()->GetSkinName()) +
                                  " cannot be placed here: it would contain itself, directly or through its "
                                  "children. Nothing was changed; choose another class or skin.");
    EXPECT_EQ(reportOwners, std::vector<std::uint64_t>{WindowOf(*mainEditor)->GetWindowHandle()})
        << "the running window is " << WindowOf(*mainControl)->GetWindowHandle();
    EXPECT_EQ(children->GetList()->FindRow(WString(u"two"), 1, true), -1);
    EXPECT_EQ(children->GetList()->GetRowCount(), listedChildren + 1);
    EXPECT_TRUE(RunUntil([&] { return mainControl->GetChildCount() == runningChildren + 1; }));
    EXPECT_FALSE(mainControl->GetChild(WString(u"two")));
}

// The editor's small dialogs open centred on the editor window they were
// opened from, inside the work area, and Return typed in a text box presses
// OK: Add Skin and Add String Table Entry from the application editor, Add
// Child Control from the main control's editor lying over it.
TEST_F(SkinEditorWorkflowGuiTest, TheSmallDialogsOpenCentredOnTheirEditorAndReturnPressesOK)
{
    ModalGui modal(*app, *mInput);
    const Gui::PixelRect work = Gui::WorkArea(*mX);
    // Clicks opener in owner's window and, in the dialog named dialogName
    // it runs, checks where the dialog is, does fill (leaving the keyboard
    // in a text box) and presses Return.
    const auto check = [&](const LControl& owner, const LControl& opener, const char* dialogName,
                           const std::function<void(LDialog&)>& fill) {
        SCOPED_TRACE(dialogName);
        const auto ownerId = static_cast<Gui::XWindowId>(WindowOf(owner)->GetSystemWindowId());
        const Gui::PixelRect under = Gui::FrameArea(*mX, ownerId);
        const auto open = [&] {
            // The press goes to the control the pointer was last seen over.
            ASSERT_TRUE(modal.PointAt(opener));
            ASSERT_TRUE(RunUntil([&] { return opener.GetRootWindow()->GetHoverControl().Get() == &opener; }));
            EXPECT_TRUE(modal.ClickOn(opener));
        };
        const auto steps = [&](LDialog& dialog) {
            ASSERT_EQ(Narrow(dialog.GetName()), dialogName);
            const Gui::PixelRect shown = PlacedFrame(dialog);
            EXPECT_NEAR(shown.x + shown.width / 2.0, under.x + under.width / 2.0, 1.0) << shown << " over " << under;
            EXPECT_NEAR(shown.y + shown.height / 2.0, under.y + under.height / 2.0, 1.0) << shown << " over " << under;
            EXPECT_TRUE(Gui::LiesInside(shown, work)) << shown << " in " << work;
            fill(dialog);
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(modal.RunUntil([&] { return dialog.IsEnded(); })) << "Return did not end the dialog";
            EXPECT_EQ(dialog.GetDialogResult(), LDialog::kResultOK);
        };
        ASSERT_TRUE(modal.Answer<LDialog>(open, steps));
    };
    // Types keys over the text box named name of dialog (of the combo box
    // named name when it is one) and waits until it shows text.
    const auto typeInto = [&](LDialog& dialog, const char16_t* name, std::initializer_list<unsigned long> keys,
                              const char* text) {
        RCPtr<LControl> box = dialog.GetChild(WString(name));
        if (const RCPtr<LComboBox> combo = RCPtr<LComboBox>::Downcast(box)) {
            box = combo->GetTextBox();
        }
        ASSERT_TRUE(box);
        ASSERT_TRUE(modal.TypeOver(*box, keys));
        ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == text; })) << Narrow(box->GetText());
    };

    const RCPtr<LControl> addSkin = SkinsPanel()->GetChild(WString(u"buttonAddSkin"));
    ASSERT_TRUE(addSkin);
    check(*editor, *addSkin, "dialogAddEditSkin",
          [&](LDialog& dialog) { typeInto(dialog, u"textBoxSkinName", {XK_d, XK_u, XK_s, XK_k}, "dusk"); });
    EXPECT_TRUE(RunUntil([&] { return SkinList()->FindRow(WString(u"dusk"), 0, true) >= 0; }));

    const RCPtr<LControl> strings = editor->GetChild(WString(u"panelStringTable"));
    const RCPtr<LControl> addEntry = strings ? strings->GetChild(WString(u"buttonAddStringTableEntry")) : nullptr;
    ASSERT_TRUE(addEntry);
    check(*editor, *addEntry, "dialogAddEditStringTableEntry", [&](LDialog& dialog) {
        typeInto(dialog, u"comboTextBoxStringTableEntryID", {XK_z, XK_z}, "zz");
        typeInto(dialog, u"textBoxStringTableEntryValue", {XK_h, XK_i}, "hi");
    });

    // The pages show the skin just added: with the running one chosen again,
    // Go To opens the running main control's editor.
    ASSERT_TRUE(SelectSkinRow(u"Skin1", u"buttonLoadSelectedSkin"));
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LControl> addChild = children->GetChild(WString(u"buttonAddChild"));
    ASSERT_TRUE(addChild);
    const std::int32_t listedChildren = children->GetList()->GetRowCount();
    check(*mainEditor, *addChild, "dialogAddEditChildControl",
          [&](LDialog& dialog) { typeInto(dialog, u"textBoxControlName", {XK_o, XK_n, XK_e}, "one"); });
    EXPECT_TRUE(RunUntil([&] { return children->GetList()->GetRowCount() == listedChildren + 1; }));

    // Return from the text of an editable combo box presses OK too.
    const RCPtr<LControlEditStringPropertyPanel> params = RCPtr<LControlEditStringPropertyPanel>::Downcast(
        ShowPage(*mainEditor, u"class")->GetChild(WString(u"createParamsEditPanel")));
    const RCPtr<LControl> addParam = params ? params->GetChild(WString(u"buttonAddCreateParam")) : nullptr;
    ASSERT_TRUE(addParam && params->GetList());
    check(*mainEditor, *addParam, "dialogAddEditCreateParam",
          [&](LDialog& dialog) { typeInto(dialog, u"comboTextBoxParamID", {XK_x}, "x"); });
    EXPECT_TRUE(RunUntil([&] { return params->GetList()->FindRow(WString(u"X"), 0, true) >= 0; }));
}

// A name a dialog refuses, typed and confirmed with Return and with a click
// on OK, as a person does: the dialog stays, its line says which rule the
// name breaks, and the keyboard stays in (or comes back to) the field, where
// the person types on. Add Skin with "../evil", Rename Class with the name
// of a class there is, Add Child Control with the name of a child there is.
TEST_F(SkinEditorWorkflowGuiTest, EachDialogSaysWhyItRefusesANameAndTheKeyboardStaysInTheField)
{
    ModalGui modal(*app, *mInput);
    // Clicks opener once its window has seen the pointer over it.
    const auto opening = [&](const LControl& opener) { return [&] { EXPECT_TRUE(ClickWhenHovered(modal, opener)); }; };
    // In dialog: the refusal line says says, the dialog still runs and the
    // field has the keyboard; then key typed there shows in it as shows.
    const auto refusedKeepingTheField = [&](LDialog& dialog, const LControl& field, const std::string& says,
                                            unsigned long key, const std::string& shows) {
        const RCPtr<LControl> line = dialog.GetChild(WString(u"labelRefusal"));
        ASSERT_TRUE(line);
        ASSERT_TRUE(modal.RunUntil([&] { return field.HasFocus() && WindowOf(field)->HasFocus(); }))
            << "the keyboard left the field";
        EXPECT_EQ(Narrow(line->GetText()), says);
        EXPECT_FALSE(dialog.IsEnded());
        mInput->TapKey(key);
        ASSERT_TRUE(modal.RunUntil([&] { return Narrow(field.GetText()) == shows; })) << Narrow(field.GetText());
    };
    const auto escape = [&](LDialog& dialog) {
        mInput->TapKey(XK_Escape);
        ASSERT_TRUE(modal.RunUntil([&] { return dialog.IsEnded(); }));
        EXPECT_EQ(dialog.GetDialogResult(), LDialog::kResultCancel);
    };
    // In dialog: typed over the field named fieldName, OK stays disabled and
    // Return is refused as refusedKeepingTheField checks; once key is typed
    // the name is free and OK is enabled again.
    const auto typedAndRefused = [&](LDialog& dialog, const char16_t* fieldName, const std::string& typed,
                                     const std::string& says, unsigned long key, const std::string& shows) {
        const RCPtr<LControl> name = dialog.GetChild(WString(fieldName));
        const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
        ASSERT_TRUE(name && ok);
        ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
        ASSERT_TRUE(modal.TypeOver(*name, {}));
        TypeText(typed);
        ASSERT_TRUE(modal.RunUntil([&] { return Narrow(name->GetText()) == typed; }));
        EXPECT_FALSE(ok->IsEnabled());
        mInput->TapKey(XK_Return);
        refusedKeepingTheField(dialog, *name, says, key, shows);
        ASSERT_TRUE(modal.RunUntil([&] { return ok->IsEnabled(); }));
    };

    const std::int32_t skins = SkinList()->GetRowCount();
    ASSERT_TRUE(modal.Answer<LAddEditAppSkinDlg>(
        opening(*SkinsPanel()->GetChild(WString(u"buttonAddSkin"))), [&](LAddEditAppSkinDlg& dialog) {
            const RCPtr<LControl> name = dialog.GetChild(WString(u"textBoxSkinName"));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(name && ok);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            ASSERT_TRUE(modal.TypeOver(*name, {XK_period, XK_period, XK_slash, XK_e, XK_v, XK_i, XK_l}));
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(name->GetText()) == "../evil"; }));
            const std::string says = "The skin name cannot hold \"/\": files are named after it.";
            // Return presses OK, which shows itself pressed for a moment
            // (holding the keyboard) before the dialog is asked to close: the
            // next key is typed once the close was refused.
            const RCPtr<NotificationCounter> closings(new NotificationCounter());
            ASSERT_EQ(dialog.RegisterClient(closings, u"NID_DIALOG_CLOSING", 0), S_OK);
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(modal.RunUntil([&] { return closings->count == 1; }));
            refusedKeepingTheField(dialog, *name, says, XK_x, "../evilx");
            ASSERT_TRUE(modal.ClickOn(*ok));
            ASSERT_TRUE(modal.RunUntil([&] { return closings->count == 2; }));
            refusedKeepingTheField(dialog, *name, says, XK_y, "../evilxy");
            dialog.UnregisterClientFromAll(closings);
            escape(dialog);
        }));
    EXPECT_EQ(SkinList()->GetRowCount(), skins) << "no skin was added";

    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControl> page = ShowPage(*mainEditor, u"class");
    ASSERT_TRUE(page);
    ASSERT_TRUE(modal.Answer<LRenameSkinDlg>(
        opening(*page->GetChild(WString(u"renameClassButton"))), [&](LRenameSkinDlg& dialog) {
            typedAndRefused(
                dialog, u"textBoxNewSkinName", "Framework.Button",
                "A control class named \"Framework.Button\" is there already: each needs a name of its own.", XK_x,
                "Framework.Buttonx");
            EXPECT_EQ(Narrow(dialog.GetChild(WString(u"labelRefusal"))->GetText()), "") << "the name is free";
            escape(dialog);
        }));
    EXPECT_EQ(Narrow(mainControl->GetDescriptor()->GetClassName()), "Brannix.MainControl");

    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const std::int32_t listed = children->GetList()->GetRowCount();
    ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(
        opening(*children->GetChild(WString(u"buttonAddChild"))), [&](LAddEditControlDlg& dialog) {
            typedAndRefused(
                dialog, u"textBoxControlName", "LABELTITLE",
                "Another control here is named \"labelTitle\" (letter case aside): each needs a name of its own.", XK_2,
                "LABELTITLE2");
            escape(dialog);
        }));
    EXPECT_EQ(children->GetList()->GetRowCount(), listed) << "no child was added";
}

// A child added with what Add Child Control chose for the person: the
// application's own "Std" skin of the class, not the editor's (the editor's
// skins of the class are offered after the application's, noted), so the
// export writes nothing of the editor's looks, parts or colours.
TEST_F(SkinEditorWorkflowGuiTest, AChildAddedWithTheChosenSkinBringsNothingOfTheEditorsSkinIntoTheExport)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LControl> add = children->GetChild(WString(u"buttonAddChild"));
    ASSERT_TRUE(add);
    ModalGui modal(*app, *mInput);
    std::vector<std::string> offered;
    WString chosen;
    ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(
        [&] { EXPECT_TRUE(ClickWhenHovered(modal, *add)); },
        [&](LAddEditControlDlg& dialog) {
            const RCPtr<LComboBox> classes =
                RCPtr<LComboBox>::Downcast(dialog.GetChild(WString(u"comboTextBoxControlClassName")));
            const RCPtr<LListBox> skins = RCPtr<LListBox>::Downcast(dialog.GetChild(WString(u"listBoxSkinName")));
            ASSERT_TRUE(classes && skins);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            // The class typed is taken when the keyboard moves on to the name.
            ASSERT_TRUE(modal.TypeOver(*classes->GetTextBox(), {}));
            TypeText("Framework.Button");
            ASSERT_TRUE(modal.TypeOver(*dialog.GetChild(WString(u"textBoxControlName")), {}));
            TypeText("extra");
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(classes->GetText()) == "Framework.Button"; }))
                << Narrow(classes->GetText());
            for (std::int32_t row = 0; row < skins->GetItemCount(); ++row) {
                offered.push_back(Narrow(skins->GetItemData(row)->ToString()));
            }
            dialog.GetSelectedSkinName(chosen);
            mInput->TapKey(XK_Return);
            ASSERT_TRUE(modal.RunUntil([&] { return dialog.IsEnded(); }));
        }));
    EXPECT_EQ(Narrow(chosen), "Std");
    // The updater's button skins first; the editor's after them, noted.
    ASSERT_GE(offered.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + 4),
              (std::vector<std::string>{"Link", "MenuCheck", "Primary", "Std"}));
    EXPECT_TRUE(std::all_of(offered.begin() + 4, offered.end(),
                            [](const std::string& row) { return row.ends_with(" (editor skin)"); }));
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(mainControl->GetChild(WString(u"extra"))); }));

    ASSERT_TRUE(Export(mainEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    for (const char* table : {"colorizers", "parts", "nonClientLists", "looks"}) {
        for (const std::string& name : NamesOf(exported[table])) {
            EXPECT_FALSE(name.starts_with("FS.")) << table << " " << name << " is the editor's";
        }
    }
    const std::vector<const nlohmann::json*> extra = Named(exported, "extra");
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ((*extra[0]).value("skin", ""), "Std");
}

// Escape in the small dialogs whose first field is an editable combo box,
// with the keyboard in that field: the dialog is cancelled, and what was
// typed goes with it. With the field's list open, the first Escape closes
// the list and the next one cancels.
TEST_F(SkinEditorWorkflowGuiTest, EscapeInAComboBoxFieldCancelsTheDialogAndWhatWasTypedThere)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControl> page = ShowPage(*mainEditor, u"class");
    ASSERT_TRUE(page);
    const auto panel = [&](const char16_t* name) {
        return RCPtr<LControlEditStringPropertyPanel>::Downcast(page->GetChild(WString(name)));
    };
    const std::string mainTitle = Narrow(mainEditor->GetText());
    ModalGui modal(*app, *mInput);
    struct Case {
        const char* dialog;
        const char16_t* panel;
        const char16_t* opener;
        const char16_t* field;
        bool listOpen;
    };
    const Case cases[] = {
        {"dialogAddEditChildControl", u"panelViewChildren", u"buttonAddChild", u"comboTextBoxControlClassName", false},
        {"dialogAddEditChildControl", u"panelViewChildren", u"buttonEditChild", u"comboTextBoxControlClassName", true},
        {"dialogAddEditStringTableEntry", u"strings", u"buttonEditStringTableEntry", u"comboTextBoxStringTableEntryID",
         false},
        {"dialogAddEditCreateParam", u"createParamsEditPanel", u"buttonAddCreateParam", u"comboTextBoxParamID", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " from " + Narrow(WString(c.opener)) + (c.listOpen ? ", list open" : ""));
        const RCPtr<LControlEditStringPropertyPanel> owner = panel(c.panel);
        const RCPtr<LControl> opener = owner ? owner->GetChild(WString(c.opener)) : nullptr;
        ASSERT_TRUE(opener && owner->GetList());
        const std::int32_t rows = owner->GetList()->GetRowCount();
        ASSERT_TRUE(RunUntil([&] { return opener->IsEnabled() && WindowOf(*mainEditor)->HasFocus(); }));
        const auto open = [&] {
            ASSERT_TRUE(modal.PointAt(*opener));
            ASSERT_TRUE(RunUntil([&] { return opener->GetRootWindow()->GetHoverControl().Get() == opener.Get(); }));
            EXPECT_TRUE(modal.ClickOn(*opener));
        };
        ASSERT_TRUE(modal.Answer<LDialog>(open, [&](LDialog& dialog) {
            ASSERT_EQ(Narrow(dialog.GetName()), c.dialog);
            const RCPtr<LComboBox> combo = RCPtr<LComboBox>::Downcast(dialog.GetChild(WString(c.field)));
            ASSERT_TRUE(combo && combo->GetTextBox());
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            ASSERT_TRUE(modal.TypeOver(*combo->GetTextBox(), {XK_z, XK_q}));
            ASSERT_TRUE(modal.RunUntil([&] { return combo->GetTextBox()->GetText() == WString(u"zq"); }));
            if (c.listOpen) {
                // A click on the arrow at the combo's right end.
                const PointDouble at = combo->GetPositionInRoot();
                mInput->MoveTo(static_cast<Gui::XWindowId>(WindowOf(dialog)->GetSystemWindowId()),
                               static_cast<int>(at.x + combo->GetRect().width - 6),
                               static_cast<int>(at.y + combo->GetRect().height / 2));
                mInput->Click();
                ASSERT_TRUE(modal.RunUntil([&] { return combo->IsDropDownShown(); })) << "the list did not open";
                mInput->TapKey(XK_Escape);
                ASSERT_TRUE(modal.RunUntil([&] { return !combo->IsDropDownShown(); })) << "the list stayed open";
                EXPECT_FALSE(dialog.IsEnded());
            }
            mInput->TapKey(XK_Escape);
            ASSERT_TRUE(modal.RunUntil([&] { return dialog.IsEnded(); })) << "Escape did not end the dialog";
            EXPECT_EQ(dialog.GetDialogResult(), LDialog::kResultCancel);
        }));
        // Nothing was added or changed.
        EXPECT_EQ(owner->GetList()->GetRowCount(), rows);
        EXPECT_EQ(Narrow(mainEditor->GetText()), mainTitle);
        EXPECT_EQ(Title(), "Edit Application: Firmware Updater");
    }
}

// The family the skin and the main control name, "Arial", drawn here with
// its metric-compatible face: each font panel shows it with a word on the
// face that draws it, and offers the installed families; a family chosen
// there replaces it.
TEST_F(SkinEditorWorkflowGuiTest, TheFontPanelsShowTheStoredFamilyAndOfferTheInstalledOnes)
{
    WStringArray installed;
    ASSERT_EQ(LFontSelectionPanel::GetFontFamilyNames(installed), S_OK);
    std::vector<std::string> families;
    for (std::uint32_t i = 0; i < installed.GetCount(); ++i) {
        families.push_back(Narrow(*installed.GetAt(i)));
    }

    ModalGui modal(*app, *mInput);
    const auto check = [&](LFontSelectionPanel& panel) {
        const RCPtr<LComboBox> family = RCPtr<LComboBox>::Downcast(panel.GetChild(WString(u"comboBoxFont")));
        const RCPtr<LControl> note = panel.GetChild(WString(u"labelFontSubstitute"));
        ASSERT_TRUE(family && note);
        ASSERT_TRUE(RunUntil([&] { return IsOnScreen(*family); }));
        EXPECT_EQ(Narrow(family->GetText()), "Arial");
        EXPECT_EQ(Narrow(note->GetText()), "drawn with Liberation Sans");
        EXPECT_TRUE(RunUntil([&] { return InkHeight(*note) > 0; })) << "the note is not drawn";

        // The list the box drops down: the installed families.
        std::vector<std::string> rows;
        const RCPtr<LListBox> list = family->GetListBox();
        for (std::int32_t i = 0; list && i < list->GetItemCount(); ++i) {
            rows.push_back(Narrow(list->GetItemData(i)->ToString()));
        }
        EXPECT_EQ(rows, families);
        for (const char* face : {"DejaVu Sans", "Liberation Sans"}) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), face), rows.end()) << face;
        }

        // Liberation Sans chosen with clicks replaces it.
        const std::int32_t row = list->FindItem(WString(u"Liberation Sans"), true);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(modal.ChooseRow(*family, row));
        ASSERT_TRUE(RunUntil([&] { return Narrow(family->GetText()) == "Liberation Sans"; }))
            << Narrow(family->GetText());
        EXPECT_EQ(Narrow(note->GetText()), "");
        ConstRCPtr<LFontDescriptor> font;
        bool inherits = false;
        ASSERT_EQ(panel.GetFontDescriptor(font, inherits), S_OK);
        EXPECT_EQ(Narrow(font->family), "Liberation Sans");
    };

    {
        SCOPED_TRACE("the skin's font");
        const RCPtr<LFontSelectionPanel> panel = RCPtr<LFontSelectionPanel>::Downcast(
            editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelFont")));
        ASSERT_TRUE(panel);
        check(*panel);
    }
    {
        SCOPED_TRACE("the main control's font");
        const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
        ASSERT_TRUE(mainEditor);
        const RCPtr<LControl> layout = ShowPage(*mainEditor, u"layout");
        const RCPtr<LFontSelectionPanel> panel =
            layout ? RCPtr<LFontSelectionPanel>::Downcast(layout->GetChild(WString(u"font"))) : nullptr;
        ASSERT_TRUE(panel);
        check(*panel);
    }
}

// A control editor opens on its class page, and that page's tab is drawn
// as the skin draws the selected tab, as the layout tab is once clicked.
TEST_F(SkinEditorWorkflowGuiTest, AFreshControlEditorDrawsItsClassTabAsTheSelectedOne)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(mainEditor->GetChild(WString(u"tabControl")));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(Narrow(tabs->GetSelectedTabName()), "class");
    const RCPtr<LControl> classTab = tabs->GetTabButton(WString(u"class"));
    const RCPtr<LControl> layoutTab = tabs->GetTabButton(WString(u"layout"));
    ASSERT_TRUE(classTab && layoutTab);
    // A tab's background, by a corner inside its frame, with the pointer
    // away from the tabs.
    const auto background = [&](const LControl& tab) {
        const std::optional<Gui::PixelImage> image = ReadChild(tab);
        return image ? image->At(4, 4) : Gui::Rgb{};
    };
    const auto pointAway = [&] {
        const Gui::PixelRect away = Gui::InClientArea(*WindowOf(*mainEditor), {2, 200, 1, 1});
        mInput->MoveTo(away.x, away.y);
    };
    pointAway();
    Gui::Rgb selected;
    Gui::Rgb other;
    ASSERT_TRUE(RunUntil([&] {
        selected = background(*classTab);
        other = background(*layoutTab);
        return !(selected == other);
    })) << "the class tab is drawn as "
        << selected << ", as the others";

    // The layout tab clicked: drawn as the class tab was, and the class tab
    // as the layout tab was.
    ClickOn(*layoutTab);
    ASSERT_TRUE(RunUntil([&] { return tabs->GetSelectedTabName() == WString(u"layout"); }));
    pointAway();
    EXPECT_TRUE(RunUntil([&] { return background(*layoutTab) == selected && background(*classTab) == other; }))
        << background(*layoutTab) << " " << background(*classTab);
}

TEST_F(SkinEditorWorkflowGuiTest, RefusalsAndTheChildMenuInQuickSuccessionLeaveTheEditorRunningWithItsEdit)
{
    const RCPtr<LControl> version = ConstCastRCPtr(mainControl->GetChildAt(kVersionLabel));
    ASSERT_TRUE(version);
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = InkHeight(*version)) > 0; }));
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);

    // The edit that must survive: the main control's font size.
    ASSERT_TRUE(TypeFontSize(*mainEditor, {XK_1, XK_6, XK_Return}));
    const RCPtr<LNumericUpDown> size = RCPtr<LNumericUpDown>::Downcast(
        ShowPage(*mainEditor, u"layout")->GetChild(WString(u"font"))->GetChild(WString(u"numericUpDownFontSize")));
    ASSERT_TRUE(RunUntil([&] { return size->GetValue() == 16.0; })) << size->GetValue();

    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LControl> add = children->GetChild(WString(u"buttonAddChild"));
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
    const RCPtr<LComboMenu> goTo = bar ? bar->GetMenu(1) : nullptr;
    ASSERT_TRUE(add && goTo);
    const WString ownClass = mainControl->GetDescriptor()->GetClassName();
    const std::uint32_t runningChildren = mainControl->GetChildCount();
    const std::int32_t listedChildren = children->GetList()->GetRowCount();
    const ConstRCPtr<LRootWindow> root = mainEditor->GetRootWindow();
    ModalGui modal(*app, *mInput);

    // The refusal is the real box, shown by the window layer. A box about a
    // failure of the event loop would be one too: it is closed as well and
    // told below.
    const std::string refusal = "Add Control";
    // The background of the window layer's box.
    constexpr std::uint32_t kBoxBackground = 0x383635;
    const std::string failure = Narrow(app->GetFrameworkString(LFrameworkApp::kStartupErrorCaptionId));
    Platform::Window::SetMessageBoxPresenter(nullptr);
    app->SetMessageBoxAnswer(nullptr);

    // The person closes every box with Return while the program waits in
    // it; the editor's own dialogs (which may bear the box's caption) are
    // left to the steps below.
    std::mutex held;
    std::vector<Gui::XWindowId> dialogs;
    std::vector<std::string> closedBoxes;
    std::atomic<bool> stop{false};
    std::thread person([&] {
        Gui::XConnection x;
        Gui::XTestInput input(x);
        // A box may go between a look-up and a request about it.
        const Gui::XErrorTrap trap(x);
        const auto viewable = [&](Gui::XWindowId window) { return Gui::IsWindowViewable(x, window); };
        std::string caption;
        const auto isBox = [&](Gui::XWindowId window) {
            const auto name = Gui::ReadProperty(x, window, "WM_NAME");
            if (!name || (name->bytes != refusal && name->bytes != failure) || !viewable(window)) {
                return false;
            }
            const std::lock_guard lock(held);
            caption = name->bytes;
            return std::find(dialogs.begin(), dialogs.end(), window) == dialogs.end();
        };
        while (!stop) {
            const Gui::XWindowId box = Gui::FindWindowBelow(x, x.Root(), isBox);
            if (box == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Return once the box is painted (it has the keyboard then);
            // again only when it did not take it.
            const Gui::PixelRect area = Gui::ClientArea(x, box);
            Gui::Eventually([&] {
                return stop || !viewable(box) ||
                       Gui::IsSolidColour(x, x.Root(), {area.x + 2, area.y + 2, 6, 6},
                                          Gui::Rgb::FromHex(kBoxBackground));
            });
            while (!stop && viewable(box)) {
                input.Focus(box);
                input.TapKey(XK_Return);
                Gui::Sync(x);
                const auto retry = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                while (viewable(box) && std::chrono::steady_clock::now() < retry) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            const std::lock_guard lock(held);
            closedBoxes.push_back(caption);
        }
    });
    // However the test ends, the person goes and boxes are kept again.
    struct Done {
        std::atomic<bool>& stop;
        std::thread& thread;
        std::vector<std::string>& reports;
        ~Done()
        {
            stop = true;
            thread.join();
            Platform::Window::SetMessageBoxPresenter([this](const Platform::Window::MessageBoxRequest& request,
                                                            std::string&) -> std::optional<std::int32_t> {
                reports.push_back(request.title + ": " + request.text);
                return Platform::Window::kOkButtonId;
            });
        }
    } const done{stop, person, reports};

    // Add..., the main control's own class, OK; OK on the refusal; at once
    // Go To > Child Control, its submenu shown and the menu closed again.
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto clickAdd = [&] {
            ASSERT_TRUE(modal.PointAt(*add));
            ASSERT_TRUE(
                RunUntil([&] { return root->GetHoverControl().Get() == add.Get() && !root->GetCaptureControl(); }));
            EXPECT_TRUE(modal.ClickOn(*add));
        };
        ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(clickAdd, [&](LAddEditControlDlg& dialog) {
            {
                const std::lock_guard lock(held);
                dialogs.push_back(WindowOf(dialog)->GetSystemWindowId());
            }
            AnswerAddControl(modal, dialog, ownClass, {XK_t, XK_w, XK_o});
        }));
        ASSERT_TRUE(RunUntil([&] {
            const std::lock_guard lock(held);
            return closedBoxes.size() == static_cast<std::size_t>(round + 1);
        })) << "the refusal was not shown";

        ClickOn(*goTo);
        const RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(goTo);
        ASSERT_TRUE(popup && RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 1; }));
        RCPtr<LControl> row;
        ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(row = ShownRowControl(*popup, 1)); }));
        ClickOn(*row);
        ASSERT_TRUE(RunUntil([&] {
            const RCPtr<LPopupMenu>& submenu = popup->GetOpenSubmenu();
            return submenu && submenu->IsVisible() && submenu->GetItemCount() > 0;
        }));
        mInput->TapKey(XK_Escape);
        ASSERT_TRUE(RunUntil([&] { return !popup->IsVisible(); }));
    }
    {
        const std::lock_guard lock(held);
        EXPECT_EQ(closedBoxes, std::vector<std::string>(kRounds, refusal));
    }

    // Still running, nothing added, and the edit intact: shown by the
    // running window and exported.
    app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
        mMessages.push_back(Narrow(caption) + ": " + Narrow(text));
        return 1;
    });
    EXPECT_EQ(children->GetList()->GetRowCount(), listedChildren);
    EXPECT_EQ(mainControl->GetChildCount(), runningChildren);
    EXPECT_EQ(size->GetValue(), 16.0);
    EXPECT_TRUE(MainWindowShows([&] { return InkHeight(*version) > before + 3; }))
        << before << " -> " << InkHeight(*version);
    ASSERT_TRUE(Export(mainEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const nlohmann::json& main = exported["skins"][0]["subControls"][0];
    EXPECT_EQ(main["font"].value("size", 0.0), 16.0) << main["font"].dump();
    const std::vector<const nlohmann::json*> refused = Named(exported, "two");
    EXPECT_TRUE(refused.empty());
}

TEST_F(SkinEditorWorkflowGuiTest, TheChildEditedThroughEditStaysSelectedForTheNextCommand)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const RCPtr<LControl> edit = children->GetChild(WString(u"buttonEditChild"));
    ASSERT_TRUE(edit);
    ASSERT_GE(list->GetRowCount(), 2);
    ModalGui modal(*app, *mInput);
    const auto current = [&] {
        return list->GetCurrentRow() < 0 ? std::string() : Narrow(list->GetCellText(1, list->GetCurrentRow()));
    };

    // The last child (where the fault showed), then one in the middle; once
    // kept as it is, once renamed. After OK the edited child is still the
    // current row, and the next Edit... opens on it.
    const struct {
        bool last;
        const char* suffix;
    } cases[] = {{true, ""}, {true, "x"}, {false, ""}, {false, "y"}};
    for (const auto& c : cases) {
        // The row is reached as a person reaches it: a click on a shown row,
        // then Up or Down.
        const std::int32_t row = c.last ? list->GetRowCount() - 1 : 1;
        const std::string name = Narrow(list->GetCellText(1, row));
        const std::string expected = name + c.suffix;
        SCOPED_TRACE(expected);
        ASSERT_TRUE(SelectChildRow(*list, row));
        ASSERT_TRUE(RunUntil([&] { return current() == name; })) << current();

        const auto clickEdit = [&] { EXPECT_TRUE(ClickWhenHovered(modal, *edit)); };
        ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(clickEdit, [&](LAddEditControlDlg& dialog) {
            const RCPtr<LTextBox> box = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxControlName")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(box && ok);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            EXPECT_EQ(Narrow(box->GetText()), name);
            if (*c.suffix != 0) {
                ASSERT_TRUE(modal.TypeOver(*box, {XK_End, static_cast<unsigned long>(XK_a + (*c.suffix - 'a'))}));
                ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == expected; }))
                    << Narrow(box->GetText());
            }
            ASSERT_TRUE(modal.ClickOn(*ok));
        }));
        ASSERT_TRUE(RunUntil([&] { return list->FindRow(WString(expected.c_str()), 1, true) >= 0; }));
        EXPECT_EQ(current(), expected);

        std::string offered;
        ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(clickEdit, [&](LAddEditControlDlg& dialog) {
            const RCPtr<LTextBox> box = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxControlName")));
            const RCPtr<LControl> cancel = dialog.GetChild(WString(u"buttonCancel"));
            ASSERT_TRUE(box && cancel);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            offered = Narrow(box->GetText());
            ASSERT_TRUE(modal.ClickOn(*cancel));
        }));
        EXPECT_EQ(offered, expected);
    }
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
}

// A child renamed in its parent's editor keeps the editor open on it: the
// editor takes the new name and its next edit is taken and exported under it.
TEST_F(SkinEditorWorkflowGuiTest, AChildRenamedInItsParentsEditorKeepsItsEditorWhichTakesEditsUnderTheNewName)
{
    const RCPtr<LControlEditDlg> titleEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(titleEditor);
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    PlaceAt(*titleEditor, 0, 160);
    ASSERT_FALSE(HasFatalFailure());
    const std::string name = Narrow(titleEditor->GetWorkingDescriptor()->GetName());
    const std::string renamed = name + "x";

    ASSERT_TRUE(Raise(*mainEditor));
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const RCPtr<LControl> edit = children->GetChild(WString(u"buttonEditChild"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(SelectChildRow(*list, list->FindRow(WString(name.c_str()), 1, true)));
    ModalGui modal(*app, *mInput);
    ASSERT_TRUE(modal.Answer<LAddEditControlDlg>(
        [&] { EXPECT_TRUE(ClickWhenHovered(modal, *edit)); },
        [&](LAddEditControlDlg& dialog) {
            const RCPtr<LTextBox> box = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxControlName")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(box && ok);
            ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
            ASSERT_TRUE(modal.TypeOver(*box, {XK_End, XK_x}));
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(box->GetText()) == renamed; })) << Narrow(box->GetText());
            ASSERT_TRUE(modal.ClickOn(*ok));
        }));
    ASSERT_TRUE(RunUntil([&] { return list->FindRow(WString(renamed.c_str()), 1, true) >= 0; }));
    ASSERT_TRUE(RunUntil([&] { return Narrow(titleEditor->GetEditorKey()).ends_with("|" + renamed); }))
        << Narrow(titleEditor->GetEditorKey());
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);

    // Its window lies under the main control's editor, title bar and all.
    ASSERT_TRUE(BringToFront(*titleEditor));
    ASSERT_TRUE(TypeFontSize(*titleEditor, {XK_1, XK_6, XK_Return}));
    ASSERT_TRUE(RunUntil([&] { return Narrow(titleEditor->GetText()).starts_with("(*"); }))
        << Narrow(titleEditor->GetText());
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
    EXPECT_TRUE(OnlyTheseEditorsOpen({mainEditor, titleEditor}, {}));

    ASSERT_TRUE(Export(titleEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const std::vector<const nlohmann::json*> found = Named(exported, renamed);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->value("font", nlohmann::json::object()).value("size", 0.0), 16.0) << found.front()->dump();
    EXPECT_TRUE(Named(exported, name).empty());
}

// A child removed in its parent's editor takes the editors open on it and
// on its children with it; the other editors stay with their edits, which
// the export writes.
TEST_F(SkinEditorWorkflowGuiTest, RemovingAChildClosesTheEditorsOfItAndItsChildrenAndLeavesTheOthersWithTheirEdits)
{
    // The title's editor, with red typed as its text colour.
    const RCPtr<LControlEditDlg> titleEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(titleEditor);
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    ASSERT_TRUE(TypeTextColour(*titleEditor, "FFFF0000"));
    ASSERT_TRUE(RunUntil([&] { return Narrow(titleEditor->GetText()).starts_with("(*1) "); }))
        << Narrow(titleEditor->GetText());
    // The editors opened below lie lower down, clear of the main control's
    // editor's menu bar and title bar.
    PlaceAt(*titleEditor, 0, 160);
    ASSERT_FALSE(HasFatalFailure());

    // The progress bar's first child's editor, through Go To > Child
    // Control, and the progress bar's own, through that one's Go To >
    // Parent Control.
    const std::int32_t progressBar = mainEditor->GetChildNames().Find(WString(u"progressBar"), true, 0);
    ASSERT_GE(progressBar, 0);
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    const RCPtr<LControlEditDlg> overlayEditor = OpenThroughGoTo(*mainEditor, {1, progressBar, 0});
    ASSERT_TRUE(overlayEditor);
    PlaceAt(*overlayEditor, 0, 160);
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControlEditDlg> barEditor = OpenThroughGoTo(*overlayEditor, {0});
    ASSERT_TRUE(barEditor);
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 4u);
    EXPECT_EQ(Narrow(barEditor->GetWorkingDescriptor()->GetName()), "progressBar");
    PlaceAt(*barEditor, 0, 160);
    ASSERT_FALSE(HasFatalFailure());

    // The progress bar removed in the main control's editor, Yes answered.
    AnswerYesToRemovals();
    ASSERT_TRUE(Raise(*mainEditor));
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const RCPtr<LControl> remove = children->GetChild(WString(u"buttonRemoveChild"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(SelectChildRow(*list, list->FindRow(WString(u"progressBar"), 1, true)));
    ModalGui modal(*app, *mInput);
    ASSERT_TRUE(ClickWhenHovered(modal, *remove));
    ASSERT_TRUE(RunUntil([&] { return list->FindRow(WString(u"progressBar"), 1, true) < 0; }));
    EXPECT_EQ(removalQuestions, 1);

    EXPECT_TRUE(OnlyTheseEditorsOpen({mainEditor, titleEditor}, {overlayEditor, barEditor}));
    EXPECT_FALSE(mainControl->GetChild(WString(u"progressBar")));
    EXPECT_TRUE(Narrow(titleEditor->GetText()).starts_with("(*1) ")) << Narrow(titleEditor->GetText());
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();

    ASSERT_TRUE(Export(mainEditor.Get()));
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    EXPECT_NE(exported.dump().find("#FF0000FF"), std::string::npos);
    const std::vector<const nlohmann::json*> removed = Named(exported, "progressBar");
    EXPECT_TRUE(removed.empty());
}

// A child removed while its editor runs a dialog of its own (the look list):
// the dialog ends as cancelled and the editor closes with it.
TEST_F(SkinEditorWorkflowGuiTest, AChildRemovedWhileItsEditorRunsADialogTakesTheDialogAndTheEditorWithIt)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const WStringArray& names = mainEditor->GetChildNames();
    const std::int32_t device = names.Find(WString(u"labelDeviceCaption"), true, 0);
    ASSERT_GE(device, 0);
    const RCPtr<LControlEditDlg> deviceEditor = OpenChildControlEditor(*mainEditor, device);
    ASSERT_TRUE(deviceEditor);
    // Beside the main control's editor, whose list and Remove button stay
    // in sight.
    PlaceAt(*deviceEditor, 860, 30);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(Raise(*mainEditor));
    const RCPtr<LControlEditStringPropertyPanel> children = ShowChildView(*mainEditor);
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    const RCPtr<LControl> remove = children->GetChild(WString(u"buttonRemoveChild"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(SelectChildRow(*list, list->FindRow(WString(u"labelDeviceCaption"), 1, true)));

    // The look list dialog of the caption's editor runs; the person removes
    // the caption in the main control's editor meanwhile.
    AnswerYesToRemovals();
    ASSERT_TRUE(Raise(*deviceEditor));
    const RCPtr<LControl> page = ShowPage(*deviceEditor, u"looklist");
    const RCPtr<LControl> panel = page ? page->GetChild(WString(u"panelAddRemoveSelectLook")) : nullptr;
    const RCPtr<LControl> editLooks = panel ? panel->GetChild(WString(u"buttonEditLookList")) : nullptr;
    ASSERT_TRUE(editLooks);
    ModalGui modal(*app, *mInput);
    bool removed = false;
    ASSERT_TRUE(modal.Answer<LEditLookListDlg>([&] { EXPECT_TRUE(ClickWhenHovered(modal, *editLooks)); },
                                               [&](LEditLookListDlg& dialog) {
                                                   ASSERT_TRUE(modal.RunUntil([&] { return IsOnScreen(dialog); }));
                                                   ASSERT_TRUE(Raise(*mainEditor));
                                                   ASSERT_TRUE(ClickWhenHovered(modal, *remove));
                                                   removed = modal.RunUntil([&] { return dialog.IsEnded(); });
                                               }));
    EXPECT_TRUE(removed) << "the look list dialog still runs";
    EXPECT_EQ(removalQuestions, 1);
    EXPECT_TRUE(OnlyTheseEditorsOpen({mainEditor}, {deviceEditor}));
    EXPECT_FALSE(mainControl->GetChild(WString(u"labelDeviceCaption")));
    EXPECT_TRUE(mMessages.empty()) << mMessages.front();
}

TEST_F(SkinEditorWorkflowGuiTest, AClickOnChildControlOpensItsSubmenuAndAClickThereOpensTheChildsEditor)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    // Opens the Go To menu of editor with a click; its popup once shown.
    const auto openGoTo = [&](const LControlEditDlg& dialog) -> RCPtr<LPopupMenu> {
        const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(dialog.GetChild(WString(u"mainMenu")));
        const RCPtr<LComboMenu> entry = bar ? bar->GetMenu(1) : nullptr;
        if (!entry) {
            return nullptr;
        }
        ClickOn(*entry);
        const RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(entry);
        return popup && RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 1; }) ? popup : nullptr;
    };
    const RCPtr<LPopupMenu> popup = openGoTo(*mainEditor);
    ASSERT_TRUE(popup);

    // A click on Child Control: the menu stays and its submenu of the
    // children shows.
    RCPtr<LControl> row;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(row = ShownRowControl(*popup, 1)); }));
    ClickOn(*row);
    RCPtr<LPopupMenu> children;
    ASSERT_TRUE(RunUntil([&] {
        children = popup->GetOpenSubmenu();
        return popup->IsVisible() && children && children->IsVisible() && children->GetItemCount() > 0;
    })) << "the menu "
        << (popup->IsVisible() ? "stayed without a submenu" : "closed");
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    ASSERT_EQ(Narrow(children->GetMenuItem(kTitleLabel)->GetLabel()), "labelTitle");

    // A click on a child there opens its editor; that child has no children
    // of its own, and its Child Control stays disabled.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(row = ShownRowControl(*children, kTitleLabel)); }));
    ClickOn(*row);
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 2; }));
    const RCPtr<LControlEditDlg> titleEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(1));
    EXPECT_EQ(titleEditor->GetRuntimeControl().Get(), mainControl->GetChildAt(kTitleLabel).Get());
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*titleEditor)->HasFocus(); }));
    PlaceLeft(*titleEditor);
    const RCPtr<LPopupMenu> titleGoTo = openGoTo(*titleEditor);
    ASSERT_TRUE(titleGoTo);
    EXPECT_FALSE(titleGoTo->GetMenuItem(1)->IsEnabled());
    EXPECT_FALSE(titleGoTo->GetMenuItem(1)->HasItems());
}

TEST_F(SkinEditorWorkflowGuiTest, TheEditorsOwnUtf8SheetIsImportedAndASheetWithANulIsRefusedWithAWord)
{
    const SkinTestFolder sheets;
    const fs::path sheet = sheets.Path() / "Updater.ts8";
    auto runner = AnswerFileDialog(sheet);
    ASSERT_TRUE(ChooseMenuItem(kExportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return runner->asked.size() == 1u && fs::file_size(sheet) > 0; }));
    ASSERT_TRUE(mMessages.empty()) << mMessages.front();

    // The German title of the file dialog translated anew in the UTF-8 file
    // itself, its byte order mark kept.
    const std::vector<std::string> lines = SheetLines(ReadTextFile(sheet));
    std::string edited = "\xEF\xBB\xBF";
    std::size_t editedLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> cells = SplitCells(lines[i]);
        if (cells.size() > 6 && cells[3] == "SELECT_FIRMWARE_FILE_DIALOG_TITLE" && cells[1] == "-App-:-Root-") {
            cells[6] = "\"Datei w\xC3\xA4hlen\"";
            editedLine = i;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            edited += (c == 0 ? "" : "\t") + cells[c];
        }
        edited += "\n";
    }
    ASSERT_GT(editedLine, 0u);
    sheets.Write("Updater.ts8", edited);
    AnswerFileDialog(sheet);
    ASSERT_TRUE(ChooseMenuItem(kImportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<std::string>{"Localization Spreadsheet: " + std::to_string(lines.size() - 1) +
                                                  " rows were imported, 0 rows were skipped."});
    const auto german = [&] {
        LStringTable::StringEntry entry;
        (*editor->GetEditedDescriptor()->GetAppSkins().GetAt(0))
            ->GetStringTable()
            ->GetEntry(u"SELECT_FIRMWARE_FILE_DIALOG_TITLE", entry);
        return Narrow(entry.texts[7]);
    };
    EXPECT_EQ(german(), "Datei w\xC3\xA4hlen");

    // A NUL in the line before the edited one: the whole sheet is refused.
    mMessages.clear();
    std::string withNul = edited;
    std::size_t at = 0;
    for (std::size_t line = 0; line + 1 < editedLine; ++line) {
        at = withNul.find('\n', at) + 1;
    }
    withNul.insert(at + 1, 1, '\0');
    const std::string translated = "Datei w\xC3\xA4hlen";
    withNul.replace(withNul.find(translated), translated.size(), "Nicht gelesen");
    sheets.Write("Nul.ts8", withNul);
    AnswerFileDialog(sheets.Path() / "Nul.ts8");
    ASSERT_TRUE(ChooseMenuItem(kImportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<std::string>{"Localization Spreadsheet: " + (sheets.Path() / "Nul.ts8").string() +
                                                  " holds a NUL character on line " + std::to_string(editedLine) +
                                                  ": nothing was imported."});
    EXPECT_EQ(german(), "Datei w\xC3\xA4hlen");
}

TEST_F(SkinEditorWorkflowGuiTest, ASheetSavedByASpreadsheetProgramIsImportedWholeAndExportsAgainAsImported)
{
    // The description as the editor writes it, before any change.
    ASSERT_TRUE(Export());
    const nlohmann::json before = Exported();
    ASSERT_FALSE(before.is_discarded());

    // The project's own sheet.
    const SkinTestFolder sheets;
    const fs::path first = sheets.Path() / "Updater.ts8";
    auto runner = AnswerFileDialog(first);
    ASSERT_TRUE(ChooseMenuItem(kExportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return runner->asked.size() == 1u && fs::file_size(first) > 0; }));
    ASSERT_TRUE(mMessages.empty()) << mMessages.front();
    const std::string exportedSheet = ReadTextFile(first);
    const std::vector<std::string> lines = SheetLines(exportedSheet);
    ASSERT_GT(lines.size(), 10u);
    const std::vector<std::string> header = SplitCells(lines[0]);
    ASSERT_EQ(header.size(), 7u) << lines[0];
    EXPECT_EQ(header[5], "LOCALE 0009");
    EXPECT_EQ(header[6], "LOCALE 0007");

    // Opened in a spreadsheet program, translated and saved as Unicode
    // text: the German title of the file dialog gets quotes, the English
    // one a line break; cells are quoted only where they need it.
    std::vector<std::vector<std::string>> rows;
    std::size_t edited = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> row;
        for (const std::string& cell : SplitCells(line)) {
            row.push_back(Unquoted(cell));
        }
        if (row.size() > 6 && row[3] == "SELECT_FIRMWARE_FILE_DIALOG_TITLE" && row[1] == "-App-:-Root-") {
            row[5] = "Select the\nfirmware file";
            row[6] = "\"Firmware\"-Datei w\xC3\xA4hlen";
            edited = rows.size();
        }
        rows.push_back(row);
    }
    ASSERT_GT(edited, 0u);
    const std::string saved = UnicodeText(rows);
    ASSERT_NE(saved.find(std::string("\r\0\n\0", 4)), std::string::npos);
    sheets.Write("Updater.txt", saved);

    AnswerFileDialog(sheets.Path() / "Updater.txt");
    ASSERT_TRUE(ChooseMenuItem(kImportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<std::string>{"Localization Spreadsheet: " + std::to_string(lines.size() - 1) +
                                                  " rows were imported, 0 rows were skipped."});
    mMessages.clear();
    EXPECT_EQ(Title(), "Edit Application: Firmware Updater(*)");

    // The description's texts are the sheet's; nothing else changed.
    ASSERT_TRUE(Export());
    const nlohmann::json exported = Exported();
    ASSERT_FALSE(exported.is_discarded());
    const nlohmann::json& table = exported["skins"][0]["stringTable"];
    EXPECT_EQ(StoredText(table, "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 9), "Select the\nfirmware file");
    EXPECT_EQ(StoredText(table, "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 7), "\"Firmware\"-Datei w\xC3\xA4hlen");
    nlohmann::json expected = before;
    SetStoredText(expected["skins"][0]["stringTable"], "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 9,
                  "Select the\nfirmware file");
    SetStoredText(expected["skins"][0]["stringTable"], "SELECT_FIRMWARE_FILE_DIALOG_TITLE", 7,
                  "\"Firmware\"-Datei w\xC3\xA4hlen");
    EXPECT_EQ(exported, expected) << "the export changed more than the sheet's texts";

    // Exported again, the sheet differs from the first only in the two
    // cells, written the project's way.
    const fs::path second = sheets.Path() / "Again.ts8";
    runner = AnswerFileDialog(second);
    ASSERT_TRUE(ChooseMenuItem(kExportSheetItem));
    ASSERT_TRUE(
        RunUntil([&] { return runner->asked.size() == 1u && fs::exists(second) && fs::file_size(second) > 0; }));
    std::vector<std::string> expectedLines = lines;
    std::vector<std::string> cells = SplitCells(lines[edited]);
    cells[5] = "\"Select the\\nfirmware file\"";
    cells[6] = "\"\"\"Firmware\"\"-Datei w\xC3\xA4hlen\"";
    expectedLines[edited].clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        expectedLines[edited] += (i == 0 ? "" : "\t") + cells[i];
    }
    EXPECT_EQ(SheetLines(ReadTextFile(second)), expectedLines);
}

TEST_F(SkinEditorWorkflowGuiTest, ALabelTextEditedOnTheControlEditorsStringPageShowsInTheRunningWindowAtOnce)
{
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = PixelsOf(*title, 0xFFFFFF)) > 100; }))
        << "the title shows its white text";
    ASSERT_EQ(Narrow(title->GetText()), "TAVIK MORVEX DOVRA Firmware Updater");

    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    ASSERT_TRUE(EditStringEntry(*labelEditor, u"LABEL", "Hi"));

    // The running title shows the two letters, and much less white.
    EXPECT_TRUE(MainWindowShows([&] {
        const int white = PixelsOf(*title, 0xFFFFFF);
        return Narrow(title->GetText()) == "Hi" && white > 0 && white * 4 < before;
    })) << Narrow(title->GetText())
        << ": " << PixelsOf(*title, 0xFFFFFF) << " white of " << before;
}

// A TOOLTIP given on the string page of a control's editor, first to the
// main control, then to its Exit button, shows in the running window
// wherever the pointer rests on that control: 20 pixels below the pointer
// (moved left only as far as the screen's edge needs), whole, and in front
// of every window, while the editor keeps the keyboard.
TEST_F(SkinEditorWorkflowGuiTest, ATipGivenToAControlOfTheRunningWindowShowsByThePointerWholeAndInFront)
{
    std::int32_t exitIndex = -1;
    for (std::uint32_t i = 0; i < mainControl->GetChildCount(); ++i) {
        if (mainControl->GetChildAt(i)->GetName() == WString(u"buttonExit")) {
            exitIndex = static_cast<std::int32_t>(i);
        }
    }
    ASSERT_GE(exitIndex, 0);
    const RCPtr<LControl> exit = ConstCastRCPtr(mainControl->GetChildAt(exitIndex));
    const ConstRCPtr<LRootWindow> running = mainControl->GetRootWindow();
    const OSWindow* runningWindow = WindowOf(*mainControl);
    const Gui::PixelRect work = Gui::WorkArea(*mX);

    // Places in the running window (client coordinates) where the pointer
    // is over control itself, not over a child of it: on a row through its
    // middle, from its left to its right.
    const auto placesOn = [&](const LControl& control) {
        const PointDouble at = control.GetPositionInRoot();
        const RectDouble& rect = control.GetRect();
        std::vector<PointLong> places;
        for (const double across : {0.02, 0.25, 0.5, 0.75, 0.98}) {
            for (double down = 0.5; down < 1.0; down += 0.05) {
                const PointLong place(static_cast<std::int32_t>(at.x + rect.width * across),
                                      static_cast<std::int32_t>(at.y + rect.height * down));
                PointLong local;
                if (ConstCastRawPointer(running)->HitTest(place, local, false).Get() == &control) {
                    places.push_back(place);
                    break;
                }
            }
        }
        return places;
    };

    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    const struct {
        const char* step;
        LControl* owner;
        const char* text;
    } steps[] = {
        {"the main control", mainControl.Get(), "Updates the firmware"},
        {"the Exit button", exit.Get(), "Leaves the updater"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The editors' menus and sections open on the system's clock; the
        // tips run on the test's, stopped where the system's is.
        app->now.reset();
        const RCPtr<LControlEditDlg> ownerEditor =
            step.owner == mainControl.Get() ? mainEditor : OpenChildControlEditor(*mainEditor, exitIndex);
        ASSERT_TRUE(ownerEditor);
        ASSERT_TRUE(AddStringEntry(*ownerEditor, "TOOLTIP", step.text));
        app->now = app->GetTimeInMilliseconds();
        ASSERT_TRUE(RunUntil([&] { return Narrow(step.owner->GetToolTipText()) == step.text; }))
            << Narrow(step.owner->GetToolTipText());
        const std::vector<PointLong> places = placesOn(*step.owner);
        ASSERT_GE(places.size(), 3u) << "the control lies under its children";
        for (const PointLong& place : places) {
            const Gui::PixelRect pointer = Gui::InClientArea(*runningWindow, {place.x, place.y, 1, 1});
            SCOPED_TRACE("pointer at " + std::to_string(pointer.x) + "," + std::to_string(pointer.y));
            mInput->MoveTo(pointer.x, pointer.y);
            ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(step.owner->GetChild(WString(u"toolTip"))); }))
                << "the running window heard no pointer";
            *app->now += LToolTip::kShowDelay + 1;
            RCPtr<LControl> tip;
            ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(tip = ShownTipOf(*step.owner)); }))
                << "the tool tip never shows";
            EXPECT_EQ(Narrow(tip->GetText()), step.text);
            const auto tipId = static_cast<Gui::XWindowId>(app->GetToolTipWindow()->GetSystemWindowId());

            // By the pointer, whole: 20 pixels below it, from the pointer on
            // unless the screen ends first, at the size its text asks.
            const Gui::PixelRect shown = Gui::ClientArea(*mX, tipId);
            EXPECT_EQ(shown.y, pointer.y + 20) << shown;
            EXPECT_EQ(shown.x, std::min(pointer.x, work.x + work.width - shown.width)) << shown;
            EXPECT_EQ(shown.width, static_cast<int>(tip->GetRect().width)) << shown;
            EXPECT_FALSE(tip->IsLabelTextClipped()) << shown;
            EXPECT_TRUE(Gui::LiesInside(shown, work)) << shown;

            // In front of every window, its whole top row drawn in the tip's
            // colour; the editor keeps the keyboard.
            EXPECT_EQ(Gui::ChildWindows(*mX, mX->Root()).back(), tipId);
            const Gui::PixelRect edge{shown.x, shown.y, shown.width, 1};
            EXPECT_TRUE(RunUntil([&] {
                return static_cast<bool>(Gui::IsSolidColour(*mX, mX->Root(), edge, Gui::Rgb::FromHex(0x1D2733)));
            })) << Gui::IsSolidColour(*mX, mX->Root(), edge, Gui::Rgb::FromHex(0x1D2733)).message();
            EXPECT_TRUE(WindowOf(*ownerEditor)->HasFocus());

            // The pointer off every window: the tip goes, and the next one
            // waits its whole delay.
            mInput->MoveTo(work.x + work.width - 2, work.y + work.height - 2);
            ASSERT_TRUE(RunUntil([&] { return !app->GetToolTipWindow(); })) << "the tip stays";
            *app->now += 1000;
        }
    }
}

// The updater's description run in German, as a German desktop runs it.
class GermanWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    std::uint32_t Language() const override { return 7; }
};

TEST_F(GermanWorkflowGuiTest, TextsImportedFromASheetShowInTheRunningWindowInItsLanguageAndStayThroughLaterEdits)
{
    const RCPtr<LControl> title = ConstCastRCPtr(mainControl->GetChildAt(kTitleLabel));
    ASSERT_TRUE(title);
    ASSERT_EQ(Narrow(title->GetText()), "TAVIK MORVEX DOVRA Firmware-Aktualisierung");
    int before = 0;
    ASSERT_TRUE(MainWindowShows([&] { return (before = PixelsOf(*title, 0xFFFFFF)) > 100; }));

    // The project's sheet with the title translated anew: a short German
    // text, the English one left as it was.
    const SkinTestFolder sheets;
    const fs::path sheet = sheets.Path() / "Updater.ts8";
    auto runner = AnswerFileDialog(sheet);
    ASSERT_TRUE(ChooseMenuItem(kExportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return runner->asked.size() == 1u && fs::file_size(sheet) > 0; }));
    std::string edited = "\xEF\xBB\xBF";
    bool found = false;
    for (const std::string& line : SheetLines(ReadTextFile(sheet))) {
        std::vector<std::string> cells = SplitCells(line);
        if (cells.size() > 6 && cells[1].ends_with(":labelTitle") && cells[3] == "LABEL") {
            cells[6] = "\"Neu\"";
            found = true;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            edited += (c == 0 ? "" : "\t") + cells[c];
        }
        edited += "\n";
    }
    ASSERT_TRUE(found) << "no row of the title's LABEL";
    sheets.Write("Updater.ts8", edited);

    // The title's editor is open while the sheet comes in; the application
    // editor moves right of it, its menu bar in sight.
    const RCPtr<LControlEditDlg> labelEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(labelEditor);
    PlaceAt(*editor, 1070, 386);
    ASSERT_FALSE(HasFatalFailure());
    AnswerFileDialog(sheet);
    ASSERT_TRUE(ChooseMenuItem(kImportSheetItem));
    ASSERT_TRUE(RunUntil([&] { return !mMessages.empty(); }));
    ASSERT_NE(mMessages.front().find(" rows were imported, 0 rows were skipped."), std::string::npos)
        << mMessages.front();
    mMessages.clear();

    // The running title shows the German text at once.
    const auto showsImported = [&] {
        const int white = PixelsOf(*title, 0xFFFFFF, 100) + PixelsOf(*title, 0xFF0000, 100);
        return Narrow(title->GetText()) == "Neu" && white > 0 && white * 4 < before;
    };
    EXPECT_TRUE(MainWindowShows(showsImported))
        << Narrow(title->GetText()) << ": " << PixelsOf(*title, 0xFFFFFF) << " white of " << before;

    // An edit in the title's editor afterwards keeps the imported text.
    ASSERT_TRUE(TypeTextColour(*labelEditor, "FFFF0000"));
    EXPECT_TRUE(MainWindowShows([&] { return showsImported() && PixelsOf(*title, 0xFF0000) > 0; }))
        << Narrow(title->GetText()) << ": " << PixelsOf(*title, 0xFF0000) << " red";
    // The description the export writes holds it too.
    const ConstRCPtr<LStringTable> stored = title->GetDescriptor()->GetStringTable();
    LStringTable::StringEntry entry;
    ASSERT_TRUE(stored && stored->GetEntry(u"LABEL", entry));
    EXPECT_EQ(Narrow(entry.texts[7]), "Neu");
    EXPECT_EQ(Narrow(entry.texts[LStringTable::kEnglish]), "TAVIK MORVEX DOVRA Firmware Updater");
}

// The tool's windows as they open, the main window at the top left of the
// screen as on a first start.
class EditorPlacementWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    bool ArrangesWindows() const override { return false; }
};

std::int64_t OverlapOf(const Gui::PixelRect& a, const Gui::PixelRect& b)
{
    const std::int64_t width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const std::int64_t height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

TEST_F(EditorPlacementWorkflowGuiTest, TheEditorsOpenBesideTheRunningWindowInsideTheWorkArea)
{
    const Gui::PixelRect work = Gui::WorkArea(*mX);
    const Gui::PixelRect running = PlacedFrame(*mainControl);
    const Gui::PixelRect applicationEditor = PlacedFrame(*editor);
    EXPECT_TRUE(Gui::LiesInside(applicationEditor, work)) << applicationEditor << " in " << work;
    EXPECT_EQ(OverlapOf(applicationEditor, running), 0) << applicationEditor << " over " << running;

    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; }));
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    const Gui::PixelRect controlEditor = PlacedFrame(*mainEditor);
    EXPECT_TRUE(Gui::LiesInside(controlEditor, work)) << controlEditor << " in " << work;
    EXPECT_EQ(OverlapOf(controlEditor, running), 0) << controlEditor << " over " << running;
    // It does not hide the application editor's title bar either.
    EXPECT_GE(controlEditor.y - applicationEditor.y, SkinEditor::kCascadeStep - 1)
        << controlEditor << " over " << applicationEditor;
}

TEST_F(EditorPlacementWorkflowGuiTest, EditorsOpenedAfterTheCascadeIsFullOpenClearOfTheOthersInsideTheWorkArea)
{
    const Gui::PixelRect work = Gui::WorkArea(*mX);
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; }));
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    PlacedFrame(*mainEditor);
    // The editor of the main control's child number child, opened through
    // the main control's editor's Go To > Child Control menu, once placed.
    const auto openChild = [&](std::int32_t child, const char* name) -> RCPtr<LControlEditDlg> {
        const std::uint32_t before = LControlEditDlg::GetOpenEditorCount();
        const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
        EXPECT_TRUE(bar && ChooseFromMenuBar(*bar, LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, child}));
        if (!RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == before + 1; })) {
            ADD_FAILURE() << "no editor of " << name << " opened";
            return nullptr;
        }
        const RCPtr<LControlEditDlg> opened = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(before));
        EXPECT_EQ(Narrow(opened->GetRuntimeControl()->GetName()), name);
        PlacedFrame(*opened);
        return opened;
    };
    const RCPtr<LControlEditDlg> title = openChild(kTitleLabel, "labelTitle");
    ASSERT_TRUE(title);
    // The main control's editor is moved out of the way, to the left.
    PlaceAt(*mainEditor, 100, 80);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<RCPtr<LControl>> shown = {editor, mainEditor, title};
    for (const auto& [child, name] : {std::pair<std::int32_t, const char*>{2, "labelDeviceCaption"},
                                      std::pair<std::int32_t, const char*>{6, "labelFileCaption"}}) {
        SCOPED_TRACE(name);
        const RCPtr<LControlEditDlg> opened = openChild(child, name);
        ASSERT_TRUE(opened);
        const Gui::PixelRect frame = PlacedFrame(*opened);
        EXPECT_TRUE(Gui::LiesInside(frame, work)) << frame << " in " << work;
        for (const RCPtr<LControl>& other : shown) {
            const Gui::PixelRect otherFrame = PlacedFrame(*other);
            EXPECT_FALSE(std::abs(frame.x - otherFrame.x) < SkinEditor::kCascadeStep &&
                         std::abs(frame.y - otherFrame.y) < SkinEditor::kCascadeStep)
                << frame << " over " << otherFrame;
        }
        shown.push_back(opened);
    }
}

// The editors as a person brings them forward and back with clicks.
class EditorStackingWorkflowGuiTest : public SkinEditorWorkflowGuiTest {
protected:
    // The height of the window manager's frame above the client area of
    // control's window.
    int FrameTop(const LControl& control) const
    {
        const auto id = static_cast<Gui::XWindowId>(WindowOf(control)->GetSystemWindowId());
        return Gui::ClientArea(*mX, id).y - Gui::FrameArea(*mX, id).y;
    }

    // Whether the screen shows the dark frame of the open popup all round
    // it, where it opened.
    bool ScreenShowsFrameOf(const LPopupMenu& popup) const
    {
        const PointDouble at = popup.GetPositionInRoot();
        const int width = static_cast<int>(popup.GetRect().width);
        const int height = static_cast<int>(popup.GetRect().height);
        const Gui::PixelRect box =
            Gui::InClientArea(*WindowOf(popup), {static_cast<int>(at.x), static_cast<int>(at.y), width, height});
        const Gui::PixelRect edges[] = {{box.x, box.y, 1, height},
                                        {box.x + width - 1, box.y, 1, height},
                                        {box.x, box.y, width, 1},
                                        {box.x, box.y + height - 1, width, 1}};
        for (const Gui::PixelRect& edge : edges) {
            const std::optional<Gui::PixelImage> image = Gui::PixelImage::Read(*mX, mX->Root(), edge);
            for (int y = 0; image && y < image->Height(); ++y) {
                for (int x = 0; x < image->Width(); ++x) {
                    const Gui::Rgb p = image->At(x, y);
                    if (p.r >= 0xC0 || p.g >= 0xC0 || p.b >= 0xC0) {
                        return false;
                    }
                }
            }
            if (!image) {
                return false;
            }
        }
        return width > 0 && height > 0;
    }

    // Gives the application editor the keyboard without bringing it in
    // front of over, as when a window it opened closes.
    void GiveApplicationEditorTheKeyboardBehind(const LControl& over)
    {
        OSWindow* window = WindowOf(*editor);
        window->SetFocus();
        ASSERT_TRUE(RunUntil([&] { return window->HasFocus(); }));
        ASSERT_GT(StackingPlace(over), StackingPlace(*editor));
    }

    // Clicks the Go To entry of bar, in the part of behind's window that
    // over leaves in sight: behind comes in front of over, and its Go To
    // menu shows whole on the screen.
    void ClickGoToBringsInFront(const LControl& behind, const LMainMenu& bar, const LControl& over)
    {
        ASSERT_TRUE(RunUntil([&] { return StackingPlace(over) > StackingPlace(behind) && StackingPlace(behind) >= 0; }))
            << StackingPlace(behind) << " " << StackingPlace(over);
        const RCPtr<LComboMenu> entry = bar.GetMenu(LAppEditDlg::kGotoMenu);
        ASSERT_TRUE(entry);
        ClickOn(*entry);
        const RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(entry);
        ASSERT_TRUE(popup && RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 0; }));
        EXPECT_TRUE(RunUntil([&] { return StackingPlace(behind) > StackingPlace(over); }))
            << StackingPlace(behind) << " " << StackingPlace(over);
        EXPECT_TRUE(RunUntil([&] { return ScreenShowsFrameOf(*popup); }));
        mInput->TapKey(XK_Escape);
        EXPECT_TRUE(RunUntil([&] { return !popup->IsVisible(); }));
    }
};

TEST_F(EditorStackingWorkflowGuiTest, AClickOnTheApplicationEditorBringsItAndItsGoToMenuInFrontOfAControlEditor)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    // The control editor over the application editor, below its menu bar.
    const RCPtr<LMainMenu> bar = editor->GetMainMenu();
    const int barBottom = static_cast<int>(bar->GetPositionInRoot().y + bar->GetRect().height);
    PlaceAt(*mainEditor, 0, 30 + barBottom + FrameTop(*mainEditor) + 4);
    ASSERT_FALSE(HasFatalFailure());
    ClickGoToBringsInFront(*editor, *bar, *mainEditor);
}

TEST_F(EditorStackingWorkflowGuiTest, AClickOnAControlEditorBringsItAndItsGoToMenuInFrontOfTheChildEditorItOpened)
{
    const RCPtr<LControlEditDlg> childEditor = OpenChildControlEditor(kTitleLabel);
    ASSERT_TRUE(childEditor);
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    // The child's editor over its parent's, right of the parent's menus.
    const RCPtr<LComboMenu> gotoEntry = bar->GetMenu(LAppEditDlg::kGotoMenu);
    ASSERT_TRUE(gotoEntry);
    PlaceAt(*childEditor, static_cast<int>(gotoEntry->GetPositionInRoot().x + gotoEntry->GetRect().width) + 200, 30);
    ASSERT_FALSE(HasFatalFailure());
    ClickGoToBringsInFront(*mainEditor, *bar, *childEditor);
}

TEST_F(EditorStackingWorkflowGuiTest, AToolTipOfTheApplicationEditorBehindAControlEditorShowsWholeByThePointerInFront)
{
    const RCPtr<LMultiColumnListBox> list = StringList();
    ASSERT_TRUE(list);
    const std::int32_t cut = FirstCutValue(*list);
    ASSERT_GE(cut, 0) << "no text is cut";
    const RCPtr<LControl> cell = ShownRowControl(*list->GetColumn(1), cut);
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    // The control editor, which has the keyboard, over the application
    // editor from just below the cut cell, where the cell's tip opens.
    const int cellBottom = static_cast<int>(cell->GetPositionInRoot().y + cell->GetRect().height);
    PlaceAt(*mainEditor, 0, 30 + cellBottom + FrameTop(*mainEditor) + 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus(); }));
    ASSERT_LT(StackingPlace(*editor), StackingPlace(*mainEditor));

    // The tip shows when the test's clock passes its delay.
    Gui::MappingWatch watch;
    app->now = 100000;
    PointAt(*cell);
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(cell->GetChild(WString(u"toolTip"))); }))
        << "the editor behind heard no pointer";
    *app->now += LToolTip::kShowDelay + 1;
    OSWindow* tipWindow = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        tipWindow = app->GetToolTipWindow();
        return tipWindow && IsOnScreen(*tipWindow->GetRootWindow()->GetRootControl());
    })) << "the tool tip never shows";
    const RCPtr<LControl> tip = cell->GetChild(WString(u"toolTip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(Narrow(tipWindow->GetRootWindow()->GetRootControl()->GetText()), Narrow(cell->GetText()));

    // By the pointer: 20 pixels below it, as wide as its text asks (wider
    // than the application editor), inside the screen.
    const auto tipId = static_cast<Gui::XWindowId>(tipWindow->GetSystemWindowId());
    Gui::PixelRect shown;
    EXPECT_TRUE(RunUntil([&] {
        shown = Gui::ClientArea(*mX, tipId);
        return shown.width == static_cast<int>(tip->GetRect().width);
    })) << shown;
    const Gui::PixelRect pointer = Gui::InClientArea(
        *WindowOf(*cell),
        {static_cast<int>(std::lround(cell->GetPositionInRoot().x + cell->GetRect().width / 2)),
         static_cast<int>(std::lround(cell->GetPositionInRoot().y + cell->GetRect().height / 2)), 1, 1});
    EXPECT_EQ(shown.y, pointer.y + 20) << shown;
    EXPECT_LE(shown.x, pointer.x) << shown;
    RectT<std::int32_t> editorClient;
    ASSERT_EQ(WindowOf(*editor)->GetClientRect(editorClient), S_OK);
    EXPECT_GT(shown.width, editorClient.width - static_cast<int>(cell->GetPositionInRoot().x));
    EXPECT_TRUE(Gui::LiesInside(shown, Gui::WorkArea(*mX))) << shown;
    // So from its first moment on: its window was mapped there at that
    // size, not at a width its description gives.
    EXPECT_EQ(watch.PlaceWhenMapped(tipId), std::optional<Gui::PixelRect>(shown));

    // In front of every window, the screen showing its whole top row in the
    // tip's colour; the application editor stays behind the control editor,
    // which keeps the keyboard.
    const std::vector<Gui::XWindowId> stack = Gui::ChildWindows(*mX, mX->Root());
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.back(), tipId);
    EXPECT_TRUE(RunUntil([&] {
        return static_cast<bool>(
            Gui::IsSolidColour(*mX, mX->Root(), {shown.x, shown.y, shown.width, 1}, Gui::Rgb::FromHex(0x1D2733)));
    })) << Gui::IsSolidColour(*mX, mX->Root(), {shown.x, shown.y, shown.width, 1}, Gui::Rgb::FromHex(0x1D2733))
               .message();
    EXPECT_LT(StackingPlace(*editor), StackingPlace(*mainEditor));
    EXPECT_TRUE(WindowOf(*mainEditor)->HasFocus());

    // The pointer on the row's id, which shows whole: the tip and its window
    // go.
    const RCPtr<LControl> id = ShownRowControl(*list->GetColumn(0), cut);
    ASSERT_TRUE(id && !id->IsLabelTextClipped());
    PointAt(*id);
    EXPECT_TRUE(RunUntil([&] { return !app->GetToolTipWindow() && !Gui::IsWindowViewable(*mX, tipId); }));
}

TEST_F(EditorStackingWorkflowGuiTest, AMenuOpenedWithAKeyInTheApplicationEditorBehindAControlEditorShowsInFront)
{
    const RCPtr<LControlEditDlg> mainEditor = OpenMainControlEditor();
    ASSERT_TRUE(mainEditor);
    GiveApplicationEditorTheKeyboardBehind(*mainEditor);
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LComboMenu> entry = editor->GetMainMenu()->GetMenu(LAppEditDlg::kGotoMenu);
    ASSERT_TRUE(entry);
    entry->RequestFocus(true);
    ASSERT_TRUE(RunUntil([&] { return entry->HasFocus(); }));
    mInput->TapKey(XK_Down);
    const RCPtr<LPopupMenu> popup = LMainMenu::GetPopupMenu(entry);
    ASSERT_TRUE(popup && RunUntil([&] { return popup->IsVisible() && popup->GetItemCount() > 0; }));
    EXPECT_TRUE(RunUntil([&] { return StackingPlace(*editor) > StackingPlace(*mainEditor); }))
        << StackingPlace(*editor) << " " << StackingPlace(*mainEditor);
    EXPECT_TRUE(RunUntil([&] { return ScreenShowsFrameOf(*popup); }));
    mInput->TapKey(XK_Escape);
    EXPECT_TRUE(RunUntil([&] { return !popup->IsVisible(); }));
}

} // namespace
} // namespace ZEK::Testing
