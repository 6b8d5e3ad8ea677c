// The application base over the in-memory window layer: folders from the
// XDG variables, the exit request and its Alt+F4 binding, the main window's
// frame and placement, the skin selection kept in the user's settings file,
// the wait cursor and the settings written when the application ends.
#include "Platform/FileDialog.h"
#include "Platform/Process.h"
#include "Platform/Window/HeadlessBackend.h"
#include "Platform/Window/MessageBox.h"
#include "Support/DebugCapture.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/FileAccess.h"
#include "Support/Narrow.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/Application/ApplicationCursors.h"
#include "ZEKFramework/Application/WaitCursor.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CursorIds.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace fs = std::filesystem;
using Testing::Narrow;

using LayoutSetter = std::function<void(LLayoutDescriptor&)>;

// One skin: "mainControl" with a layout, and a string table.
struct SkinRecipe {
    // May be empty, and MakeSkin() then keeps its own size of 300 x 200. When it is set it runs
    // after those defaults, so it can override the size or add a position and limits.
    LayoutSetter layout;
    // Pairs of string id and English text; a repeated id keeps the last text. An id like
    // "GHK.NID_OTHER_REQ" with the text "Alt+VKEY_F4" binds that key to the command after the
    // prefix, which the Alt+F4 test relies on.
    std::vector<std::pair<const char*, const char*>> strings;
};

// The index only makes the name: index 0 gives "Skin0". Expected messages below quote these names,
// such as "Skin0/mainControl", so a change of the naming here changes them too.
ConstRCPtr<LAppSkin> MakeSkin(const SkinRecipe& recipe, int index)
{
    // The control must be called "mainControl": the application looks for a top-level control of
    // that name to make its main window from, and refuses to make one when a skin lacks it.
    ConstRCPtr<LControlDescriptor> main = LControlDescriptor::Create(
        WString(u"Framework.Panel"), WString(u"mainControl"), WString(u"Test.Owner"), WString(u"Std"));
    // Create() hands out a pointer to const, so constness is cast away here to fill the layout in
    // before the descriptor takes it.
    RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    layout->xSize.absOffset = 300;
    layout->ySize.absOffset = 200;
    // Calling an empty std::function throws std::bad_function_call, so recipes without a setter,
    // such as those of TwoSkins(), have to skip this step.
    if (recipe.layout) {
        recipe.layout(*layout);
    }
    ConstCastRawPointer(main)->SetLayoutDescriptor(layout);
    LStringTable::EntryMap entries;
    for (const auto& [id, text] : recipe.strings) {
        entries[WString(id)].texts[LStringTable::kEnglish] = WString(text);
    }
    LAppSkin::ControlList controls;
    controls.Add(ConstCastRCPtr(main));
    return LAppSkin::Create(AppSkinName(WString(("Skin" + std::to_string(index)).c_str()), WStringArray()), nullptr,
                            LStringTable::Create(entries), controls);
}

// No recipes gives a factory without any application description, which is how the tests reach the
// "nothing under skins" cases. Otherwise skin i of the description is made from recipe i, and the
// first one is current.
RCPtr<LControlFactory> MakeFactory(const std::vector<SkinRecipe>& recipes)
{
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"ApplicationBaseTests")));
    if (recipes.empty()) {
        return factory;
    }
    LApplicationDescriptor::AppSkinList skins;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        skins.Add(ConstCastRCPtr(MakeSkin(recipes[i], static_cast<int>(i))));
    }
    // The description is set before the current skin is chosen, because index 0 refers to an entry
    // of this description's list.
    factory->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"ApplicationBaseTests"), skins));
    factory->SetCurrentAppSkin(0);
    return factory;
}

// The program's application class in small: it says whether it may end and
// makes its windows in memory.
class TestApp : public LApplicationBase<TestApp> {
public:
    explicit TestApp(const ConstRCPtr<LControlFactory>& factory) : LApplicationBase<TestApp>(factory) {}

    // The answer to an exit request. Each question is counted, so a test can tell a request that
    // was refused from one that never arrived here.
    bool CanExit() override
    {
        ++exitQuestions;
        return canExit;
    }
    void GetCompanyName(WString& out) const override { out = company; }
    void GetProductName(WString& out) const override { out = product; }

    // The cast holds because CreateWindowBackend() below makes nothing but a HeadlessBackend. The
    // call also has an effect the cursor and work area tests use: the first request for the
    // backend opens the window layer.
    Win::HeadlessBackend* Backend() { return static_cast<Win::HeadlessBackend*>(GetWindowBackend()); }
    // Gives null while there is no main window. Otherwise the in-memory window is found by the
    // platform window's id, so tests can read its frame, rectangle and cursor or move it as a user
    // would.
    Win::HeadlessWindow* MainWindow()
    {
        return GetMainWindow() ? Backend()->Find(GetMainWindow()->GetPlatformWindow()->GetId()) : nullptr;
    }

    bool canExit = true;
    int exitQuestions = 0;
    // Company and product become the last two folders of the settings path. SettingsFolder() of
    // the fixture spells out these two defaults, so a test that changes one of them must build its
    // expected path itself.
    WString company{u"Test Company"};
    WString product{u"Test Product"};
    // One display of 1024 x 768 unless a test says otherwise; the placement tests' expected
    // positions are worked out from this size.
    std::vector<Win::Rect> displays{{0, 0, 1024, 768}};
    // The desktop's work area; none: the first display.
    std::optional<Win::Rect> workArea;

protected:
    // The displays and the work area are copied into the backend once, when it is made. A test
    // that wants other values has to set them before the first Backend() or CreateMainWindow()
    // call; later changes must go to the backend itself.
    std::unique_ptr<Win::Backend> CreateWindowBackend() override
    {
        auto backend = std::make_unique<Win::HeadlessBackend>();
        backend->displays = displays;
        backend->workArea = workArea;
        return backend;
    }
};

// A fresh home with the XDG variables pointing into it.
class ApplicationBaseTest : public ::testing::Test {
protected:
    // Runs before each test, so none sees settings stored by another one or by the person running
    // the tests.
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/appbase-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        mRoot = pattern;
        // HOME points into the root as well, because the settings and documents folders fall back
        // to it when their own variables are unset or, for the settings, relative.
        mHome.emplace("HOME", mRoot + "/home");
        mConfig.emplace("XDG_CONFIG_HOME", mRoot + "/config");
        // Unset, so that a value from the surrounding session cannot decide where the documents
        // folder is.
        mDocuments.emplace("XDG_DOCUMENTS_DIR", std::nullopt);
    }
    void TearDown() override
    {
        // The default notification center is shared by the whole process. A notification still
        // queued at the end of one test would otherwise be delivered in the idle step of a later
        // one.
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mConfig.reset();
        mHome.reset();
        mDocuments.reset();
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    // Without an argument the application has one plain skin, "Skin0", whose main control is 300 x
    // 200 and has no limits. The window rectangles expected in the placement tests start from that
    // size.
    RCPtr<TestApp> MakeApp(const std::vector<SkinRecipe>& recipes = {SkinRecipe{}})
    {
        return RCPtr<TestApp>(new TestApp(MakeFactory(recipes)));
    }

    // Holds as long as XDG_CONFIG_HOME keeps the fixture's value and the company and product keep
    // their defaults.
    std::string SettingsFolder() const { return mRoot + "/config/Test Company/Test Product"; }

    // A file that cannot be opened reads as empty text, so a missing settings file shows up as a
    // failed search for its contents.
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string mRoot;
    // The variables are optionals because their values need mRoot, which SetUp() fills in only
    // after the members have been constructed.
    std::optional<Testing::ScopedVariable> mHome;
    std::optional<Testing::ScopedVariable> mConfig;
    std::optional<Testing::ScopedVariable> mDocuments;
};

// ---------------------------------------------------------------------------
// Folders

TEST_F(ApplicationBaseTest, FoldersFollowTheXdgVariables)
{
    struct Case {
        const char* what;
        std::optional<std::string> config;    // below the root; nullopt: unset
        std::optional<std::string> documents; // the same
        const char* company;
        std::int32_t id;
        std::string expected; // "<root>" stands for the test's root
    };
    // Id 1 is the skin's path, 2 and 3 share the settings folder, and 4 is the documents folder.
    // The two odd company names show how a name is made fit for one path component: "A:B" becomes
    // "A_B" and ".." becomes "_", so the result stays below the configuration folder.
    const Case cases[] = {
        {"user data", "/config", std::nullopt, "Test Company", 3, "<root>/config/Test Company/Test Product"},
        {"common data shares the user's folder", "/config", std::nullopt, "Test Company", 2,
         "<root>/config/Test Company/Test Product"},
        {"no config variable: below HOME", std::nullopt, std::nullopt, "Test Company", 3,
         "<root>/home/.config/Test Company/Test Product"},
        {"a relative config variable is ignored", "relative", std::nullopt, "Test Company", 3,
         "<root>/home/.config/Test Company/Test Product"},
        {"trailing separators go", "/config//", std::nullopt, "Test Company", 3,
         "<root>/config/Test Company/Test Product"},
        {"a company with a colon", "/config", std::nullopt, "A:B", 3, "<root>/config/A_B/Test Product"},
        {"a company that would climb out", "/config", std::nullopt, "..", 3, "<root>/config/_/Test Product"},
        {"documents variable", "/config", "/docs", "Test Company", 4, "<root>/docs"},
        {"documents below HOME", "/config", std::nullopt, "Test Company", 4, "<root>/home/Documents"},
        {"the skin is built in", "/config", std::nullopt, "Test Company", 1, "::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that starts with a slash is put below the test's root, so "/config//" becomes
        // the root followed by "/config//". Any other value is passed on as it is, which lets
        // "relative" reach the application as a relative path, and nullopt leaves the variable
        // unset.
        const auto absolute = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v) {
                return std::nullopt;
            }
            return (*v)[0] == '/' ? mRoot + *v : *v;
        };
        // These replace the fixture's values for one case. They are set before the application
        // exists, so nothing it does can see the previous case's folders.
        Testing::ScopedVariable config("XDG_CONFIG_HOME", absolute(c.config));
        Testing::ScopedVariable documents("XDG_DOCUMENTS_DIR", absolute(c.documents));
        const RCPtr<TestApp> app = MakeApp();
        // The company has to be in place before GetFolder() is called, since the path is built
        // from it.
        app->company = WString(c.company);
        std::string expected = c.expected;
        // The marker "<root>" is six characters long and is swapped for the real folder, whose
        // name differs in each run. "::" has no marker and is compared as it stands.
        if (expected.starts_with("<root>")) {
            expected = mRoot + expected.substr(6);
        }
        const std::string folder = Narrow(app->GetFolder(c.id));
        EXPECT_EQ(folder, expected);
        // Asking for the settings folder also creates it. The table's other ids are not expected
        // to have that side effect.
        if (c.id == 2 || c.id == 3) {
            EXPECT_TRUE(fs::is_directory(folder)) << "the settings folder is made";
        }
    }
}

// The valid ids run from 0 to 4, so 5 and -1 are the nearest values outside on either side. They
// must throw std::out_of_range and not give an empty path.
TEST_F(ApplicationBaseTest, TheProgramFolderIsTheExecutablesAndOtherIdsAreRefused)
{
    const RCPtr<TestApp> app = MakeApp();
    EXPECT_EQ(Narrow(app->GetFolder(0)), Platform::GetExecutableFolder());
    for (const std::int32_t id : {5, -1}) {
        try {
            app->GetFolder(id);
            ADD_FAILURE() << "no exception for " << id;
        } catch (const std::out_of_range& e) {
            // The expected text contains the full name of the function with its template argument,
            // including the anonymous namespace. Renaming TestApp or moving it to another
            // namespace changes this text.
            EXPECT_TRUE(
                ::ZEK::Test::IsExceptionText(e.what(), "Out of Range", {"Unknown Path ID."},
                                             "ZEK::LApplicationBase<ZEK::(anonymous namespace)::TestApp>::GetFolder",
                                             "ZEKFramework/Application/ApplicationBase.cpp"));
        }
    }
}

// With neither variable set there is no base for the settings folder. The folder is then an empty
// string and the file handle is 0, which means no file, while SetSkin() still returns 0 for
// success.
TEST_F(ApplicationBaseTest, WithoutAHomeTheSettingsFilesAreNotOpened)
{
    Testing::ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    Testing::ScopedVariable home("HOME", std::nullopt);
    const RCPtr<TestApp> app = MakeApp();
    EXPECT_EQ(Narrow(app->GetFolder(3)), "");
    EXPECT_EQ(app->OpenSettingsFiles(1), 0u);
    // The skin is still applied, only not stored.
    EXPECT_EQ(app->SetSkin(0), 0);
}

// ---------------------------------------------------------------------------
// Start-up and the exit request

TEST_F(ApplicationBaseTest, TheExitRequestIsRefusedWhileTheProgramSaysNoAndCarriedOutAfter)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    app->canExit = false;
    const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter();
    // Posting alone does not ask the question; the idle step that follows carries the request to
    // CanExit(). Each post is therefore paired with an OnIdle() call here.
    center->PostNotification(LFrameworkApp::kExitCommand);
    app->OnIdle(true);
    EXPECT_EQ(app->exitQuestions, 1);
    EXPECT_FALSE(app->IsExiting());
    EXPECT_NE(app->GetMainWindow(), nullptr);
    EXPECT_EQ(app->GetRootWindowCount(), 1u);
    Win::Event event;
    // A timeout of 0 makes this a plain look into the queue: a refused exit must not have left a
    // Quit event there.
    EXPECT_FALSE(app->Backend()->WaitEvent(event, 0)) << "nothing is asked of the window layer";

    app->canExit = true;
    center->PostNotification(LFrameworkApp::kExitCommand);
    app->OnIdle(true);
    // The counter goes from 1 to 2: the second request asks once more, and the refused first one
    // is not repeated.
    EXPECT_EQ(app->exitQuestions, 2);
    EXPECT_TRUE(app->IsExiting());
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    EXPECT_EQ(app->GetRootWindowCount(), 0u);
    bool quit = false;
    // Ending the windows may queue other events too, so the whole queue is read and a Quit event
    // anywhere in it counts.
    while (app->Backend()->WaitEvent(event, 0)) {
        quit = quit || event.type == Win::EventType::Quit;
    }
    EXPECT_TRUE(quit);
}

TEST_F(ApplicationBaseTest, AltF4RequestsTheExitUnlessTheSkinBindsIt)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> strings;
        const char* command;
    };
    // The exit command takes Alt+F4 only when the skin has left the key free. A skin that binds it
    // to NID_OTHER_REQ keeps its binding, and the exit command does not replace it.
    const Case cases[] = {
        {"free key", {}, "NID_APP_EXIT_REQ"},
        {"bound by the skin", {{"GHK.NID_OTHER_REQ", "Alt+VKEY_F4"}}, "NID_OTHER_REQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RCPtr<TestApp> app = MakeApp({SkinRecipe{nullptr, c.strings}});
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        // The key's text is turned into a code by the parser the framework itself provides, so the
        // lookup does not depend on how a code is put together.
        const KeyCode altF4 = KeyCode::FromString(WString(LFrameworkApp::kExitKey));
        EXPECT_EQ(Narrow(app->GetHotKeyManager()->GetKeyBindings().FindCommand(altF4.code)), c.command);
    }
}

// ---------------------------------------------------------------------------
// The main window

TEST_F(ApplicationBaseTest, TheMainWindowsFrameFollowsTheSizeLimits)
{
    // A limit with a named reference is measured from another control, so its offset alone says
    // nothing about the window's size. The layout setters below hold this lambda by reference and
    // must not outlive the test.
    const auto limit = [](LayoutAxisLimit& l, bool named, double value) {
        l.namedReference = named;
        l.referenceName = named ? WString(u"other") : WString();
        l.absOffset = value;
    };
    struct Case {
        const char* what;
        LayoutSetter layout;
        bool resizable;
    };
    // Equal minimum and maximum in one axis is enough for a fixed frame: 800 and 800 in width
    // alone gives false. A maximum without a minimum leaves the window resizable. Limits that all
    // refer to another control give a fixed frame, though their offsets 1 to 4 differ.
    const Case cases[] = {
        {"no limits", nullptr, true},
        {"minimum equals maximum",
         [&](LLayoutDescriptor& l) {
             limit(l.xMinSize, false, 800);
             limit(l.yMinSize, false, 630);
             limit(l.xMaxSize, false, 800);
             limit(l.yMaxSize, false, 630);
         },
         false},
        {"minimum below maximum",
         [&](LLayoutDescriptor& l) {
             limit(l.xMinSize, false, 100);
             limit(l.yMinSize, false, 100);
             limit(l.xMaxSize, false, 800);
             limit(l.yMaxSize, false, 600);
         },
         true},
        {"only a maximum",
         [&](LLayoutDescriptor& l) {
             limit(l.xMaxSize, false, 800);
             limit(l.yMaxSize, false, 600);
         },
         true},
        {"every limit refers to another control",
         [&](LLayoutDescriptor& l) {
             limit(l.xMinSize, true, 1);
             limit(l.yMinSize, true, 2);
             limit(l.xMaxSize, true, 3);
             limit(l.yMaxSize, true, 4);
         },
         false},
        {"only the width fixed",
         [&](LLayoutDescriptor& l) {
             limit(l.xMinSize, false, 800);
             limit(l.xMaxSize, false, 800);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RCPtr<TestApp> app = MakeApp({SkinRecipe{c.layout, {}}});
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        ASSERT_NE(app->MainWindow(), nullptr);
        EXPECT_EQ(app->MainWindow()->IsResizable(), c.resizable);
    }
}

TEST_F(ApplicationBaseTest, TheMainWindowStartsAtTheSkinsRectangleInsideTheWorkArea)
{
    struct Case {
        const char* what;
        double x, y, width, height;
        Win::Rect expected;
    };
    // Size is settled before position. At 900, 700 a 300 x 200 window would end at 1200, 900, so
    // it moves to 1024 - 300 = 724 and 768 - 200 = 568. A size of 3000 x 2000 is cut to 1024 x
    // 768. In the last case the width 16384 is cut to 1024, the height 1.5 is cut toward zero to
    // 1, and the far-off position ends at 0, 0.
    const Case cases[] = {
        {"inside", 10, 20, 300, 200, {10, 20, 300, 200}},
        {"left of and above the screen", -50, -60, 300, 200, {0, 0, 300, 200}},
        {"beyond the right and bottom edges", 900, 700, 300, 200, {724, 568, 300, 200}},
        {"larger than the screen: cut to it", 0, 0, 3000, 2000, {0, 0, 1024, 768}},
        {"the largest window, far off", 1e12, -1e12, 16384, 1.5, {0, 0, 1024, 1}},
    };
    // An application stores its window's placement when it ends. Without a configuration folder of
    // its own, each case after the first would start from the previous case's rectangle and not
    // from the skin's.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A first start each time: no placement stored.
        Testing::ScopedVariable config("XDG_CONFIG_HOME", mRoot + "/run" + std::to_string(++run));
        const RCPtr<TestApp> app = MakeApp({SkinRecipe{[&](LLayoutDescriptor& l) {
                                                           l.xPosition.absOffset = c.x;
                                                           l.yPosition.absOffset = c.y;
                                                           l.xSize.absOffset = c.width;
                                                           l.ySize.absOffset = c.height;
                                                       },
                                                       {}}});
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        EXPECT_EQ(app->MainWindow()->GetClientRect(), c.expected);
    }
}

// A main control of a size the window system cannot make (each side 1 to
// 16384 pixels, cut toward zero) is refused before a window is made, naming
// the control and its size; no window of another size stands in for it.
TEST_F(ApplicationBaseTest, AMainControlOfASizeNoWindowCanHaveIsRefusedNamingItsSize)
{
    const std::string limits = " pixels, a size the window system cannot make for the main window: a window is 1 to "
                               "16384 pixels wide and 1 to 16384 pixels high";
    // The sizes are tested around both limits: 0.25 would be cut to 0 pixels and is refused, while
    // 16384.9 is cut to 16384 and accepted. The values 1e300 and NaN have no integer counterpart,
    // and converting them is undefined in C++, so the check has to work on the doubles. The
    // message shows the number as the skin gave it.
    const struct {
        double width, height;
        std::string says; // empty: the window is made
    } cases[] = {
        {-800, 630, "is -800 x 630" + limits},
        {800, 0.25, "is 800 x 0.25" + limits},
        {40000, 630, "is 40000 x 630" + limits},
        {1e9, 630, "is 1000000000 x 630" + limits},
        {1e300, 630, "is 1e+300 x 630" + limits},
        {std::nan(""), 630, "is nan x 630" + limits},
        {16384.9, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const RCPtr<TestApp> app = MakeApp({SkinRecipe{[&](LLayoutDescriptor& l) {
                                                           l.xSize.absOffset = c.width;
                                                           l.ySize.absOffset = c.height;
                                                       },
                                                       {}}});
        const std::string expected = c.says.empty() ? "" : "the control \"Skin0/mainControl\" " + c.says;
        // The problem can be asked for without making a window. The text is the same one
        // CreateMainWindow() throws, and it is empty when the window can be made.
        EXPECT_EQ(app->DescribeMainWindowProblem(), expected);
        if (expected.empty()) {
            EXPECT_EQ(app->CreateMainWindow(1), S_OK);
            continue;
        }
        try {
            app->CreateMainWindow(1);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), expected);
        }
        // The refusal must leave nothing behind: no main window exists after the exception.
        EXPECT_EQ(app->MainWindow(), nullptr);
    }
}

TEST_F(ApplicationBaseTest, AMissingMainControlIsNamedWithTheSkinThatLacksIt)
{
    // Built by hand because MakeSkin() gives every skin a "mainControl", which is just what has to
    // be absent here.
    LApplicationDescriptor::AppSkinList bare;
    bare.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Bare"), WStringArray()), nullptr, nullptr, LAppSkin::ControlList())));
    const RCPtr<LControlFactory> withBareSkin(new LControlFactory(WString(u"ApplicationBaseTests")));
    withBareSkin->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"ApplicationBaseTests"), bare));
    withBareSkin->SetCurrentAppSkin(0);
    // The two causes have different messages. A factory without a description has no skin to name,
    // whereas the bare skin is named so that the person editing it can find it.
    const struct {
        RCPtr<LControlFactory> factory;
        const char* says;
    } cases[] = {
        {MakeFactory({}), "the application description has nothing under \"skins\", and the main window is made "
                          "from a skin"},
        {withBareSkin,
         "the skin \"Bare\" has no top-level control \"mainControl\", which the main window is made from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const RCPtr<TestApp> app = RCPtr<TestApp>(new TestApp(c.factory));
        try {
            app->CreateMainWindow(1);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.says);
        }
    }
}

// KeepInside() is tested on its own, without an application. Unlike the first placement from a
// skin, it changes the position only and returns the size as it was given.
TEST(ApplicationBaseKeepInside, MovesWithoutResizing)
{
    struct Case {
        Win::Rect rect;
        RectLong area;
        Win::Rect expected;
    };
    // With an area of 800 x 600, x 750 moves to 800 - 100 = 700 and y 580 to 600 - 50 = 550. A
    // width of 900 cannot fit, so the left edge goes to the area's own. The area from -1920 ends
    // at 0, which gives x = -100. For 2147483000 + 700 the right edge passes the largest 32-bit
    // integer, so it must not be added up in 32 bits; the result is 100, 100. An empty area moves
    // nothing.
    const Case cases[] = {
        {{10, 10, 100, 50}, RectLong(0, 0, 800, 600), {10, 10, 100, 50}},
        {{-30, -5, 100, 50}, RectLong(0, 0, 800, 600), {0, 0, 100, 50}},
        {{750, 580, 100, 50}, RectLong(0, 0, 800, 600), {700, 550, 100, 50}},
        {{500, 10, 900, 50}, RectLong(0, 0, 800, 600), {0, 10, 900, 50}},
        {{10, 10, 100, 50}, RectLong(-1920, 100, 1920, 1080), {-100, 100, 100, 50}},
        {{2147483000, 2147483000, 700, 500}, RectLong(0, 0, 800, 600), {100, 100, 700, 500}},
        {{10, 10, 100, 50}, RectLong(0, 0, 0, 0), {10, 10, 100, 50}},
    };
    for (const Case& c : cases) {
        const Win::Rect kept = LApplicationBaseCore::KeepInside(c.rect, c.area);
        EXPECT_EQ(kept, c.expected) << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    }
}

TEST_F(ApplicationBaseTest, ThePlacementComesBackInTheNextRunAndOffScreenOnesAreIgnored)
{
    {
        // The inner block matters: the placement is written when the application ends, so the file
        // is looked for after the closing brace.
        const RCPtr<TestApp> app = MakeApp();
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        app->MainWindow()->SetClientRect({120, 90, 300, 200});
    }
    EXPECT_TRUE(fs::exists(SettingsFolder() + "/settings"));
    {
        const RCPtr<TestApp> app = MakeApp();
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        EXPECT_EQ(app->MainWindow()->GetClientRect(), (Win::Rect{120, 90, 300, 200}));
        // Moved to a display that the next run will not have.
        app->MainWindow()->SetClientRect({2000, 90, 300, 200});
    }
    {
        const RCPtr<TestApp> app = MakeApp();
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        // At x = 2000 no part of the window lies on the 1024 wide display, so the stored rectangle
        // is dropped as a whole. The window is not pulled back to the edge, as it is when a part
        // of it still shows.
        EXPECT_EQ(app->MainWindow()->GetClientRect(), (Win::Rect{0, 0, 300, 200})) << "the skin's rectangle";
    }
}

TEST_F(ApplicationBaseTest, AFirstStartPutsTheMainWindowAtTheWorkAreasCorner)
{
    struct Case {
        const char* name;
        std::optional<Win::Rect> workArea;
        Win::Rect expected;
    };
    // The skin asks for 0, 0, which lies under the panel in the last two cases. The window is
    // moved just far enough to lie in the work area: down to y = 30, or right to x = 48, with its
    // size unchanged.
    const Case cases[] = {
        {"the whole display", std::nullopt, {0, 0, 300, 200}},
        {"a panel along the top", Win::Rect{0, 30, 1024, 738}, {0, 30, 300, 200}},
        {"a panel on the left", Win::Rect{48, 0, 976, 768}, {48, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No placement stored by the case before.
        fs::remove_all(SettingsFolder());
        const RCPtr<TestApp> app = MakeApp();
        // Set before CreateMainWindow(), because the backend takes its copy of the work area when
        // it is made.
        app->workArea = c.workArea;
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        EXPECT_EQ(app->MainWindow()->GetClientRect(), c.expected);
    }
}

TEST_F(ApplicationBaseTest, AStoredPlacementPartlyOffTheScreenIsMovedBackWithItsSize)
{
    {
        const RCPtr<TestApp> app = MakeApp();
        // The second display makes 900, 700 a position the first run can have. The next run has
        // only the first display, on which a part of the window still shows, so it keeps the
        // placement and moves it to 1024 - 300 = 724 and 768 - 200 = 568.
        app->displays = {{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        app->MainWindow()->SetClientRect({900, 700, 300, 200});
    }
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    EXPECT_EQ(app->MainWindow()->GetClientRect(), (Win::Rect{724, 568, 300, 200}));
}

// ---------------------------------------------------------------------------
// Skin selection and settings

std::vector<SkinRecipe> TwoSkins()
{
    // The same id "TITLE" has a different text in each skin, so reading it tells which skin's
    // string table is in use.
    return {SkinRecipe{nullptr, {{"TITLE", "first"}}}, SkinRecipe{nullptr, {{"TITLE", "second"}}}};
}

TEST_F(ApplicationBaseTest, TheSkinIndexIsStoredAtExitAndSelectedAtTheNextStart)
{
    {
        // The block ends the first run. The index is kept in memory until then, and the file is
        // read only after the application is gone.
        const RCPtr<TestApp> app = MakeApp(TwoSkins());
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(app->GetCurrentSkinIndex(), 0);
        EXPECT_EQ(app->SetSkin(1), 0);
        EXPECT_EQ(app->GetCurrentSkinIndex(), 1);
        EXPECT_EQ(Narrow(app->GetApplicationString(u"TITLE")), "second") << "the string table follows the skin";
        EXPECT_FALSE(fs::exists(SettingsFolder() + "/UserSettings.ini")) << "written only at the end";
    }
    const std::string written = ReadAll(SettingsFolder() + "/UserSettings.ini");
    EXPECT_NE(written.find("<key>CurrentSkinIndex</key>"), std::string::npos) << written;
    EXPECT_NE(written.find("<integer>1</integer>"), std::string::npos) << written;

    // A second application on the same settings folder stands for the next start. Its factory
    // begins at skin 0, so a current skin of 1 can come only from the file.
    const RCPtr<TestApp> app = MakeApp(TwoSkins());
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 1);
    EXPECT_EQ(Narrow(app->GetApplicationString(u"TITLE")), "second");
}

TEST_F(ApplicationBaseTest, AStoredSkinIndexThatCannotStartTheProgramGivesWayToTheFirstSkinAndIsReplaced)
{
    // Two skins of the program and, last, one without a main control (as
    // the skin editor's own skin is).
    const auto factory = [] {
        const RCPtr<LControlFactory> made(new LControlFactory(WString(u"ApplicationBaseTests")));
        LApplicationDescriptor::AppSkinList skins;
        const std::vector<SkinRecipe> recipes = TwoSkins();
        for (std::size_t i = 0; i < recipes.size(); ++i) {
            skins.Add(ConstCastRCPtr(MakeSkin(recipes[i], static_cast<int>(i))));
        }
        skins.Add(ConstCastRCPtr(LAppSkin::Create(AppSkinName(WString(u"Framework.Skinning"), WStringArray()), nullptr,
                                                  nullptr, LAppSkin::ControlList())));
        made->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"ApplicationBaseTests"), skins));
        made->SetCurrentAppSkin(0);
        return made;
    };
    struct Case {
        const char* stored; // the settings file's value of CurrentSkinIndex
        std::int32_t selected;
        const char* says; // the one line on standard error; none when null
    };
    // Only 1 is usable. Index 2 exists but has no main control, and 7 and -1 lie outside 0 to 2;
    // these start the first skin with a line that gives the reason. A value that is no integer
    // also starts the first skin, but without a line.
    const Case cases[] = {
        {"<integer>1</integer>", 1, nullptr},
        {"<integer>2</integer>", 0,
         "The stored skin index 2 names the skin \"Framework.Skinning\", which has no top-level control "
         "\"mainControl\" to make the main window from: the program starts with the first skin, \"Skin0\".\n"},
        {"<integer>7</integer>", 0,
         "The stored skin index 7 names no skin of the description (it has 3): the program starts with the first "
         "skin, \"Skin0\".\n"},
        {"<integer>-1</integer>", 0,
         "The stored skin index -1 names no skin of the description (it has 3): the program starts with the first "
         "skin, \"Skin0\".\n"},
        {"<string>garbage</string>", 0, nullptr},
    };
    const std::string path = SettingsFolder() + "/UserSettings.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        fs::create_directories(SettingsFolder());
        // The file is written by hand in the property-list form that the application reads. The
        // stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before the application starts.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                               "<key>Application</key><string>Test Product</string>\n<key>1_0_0</key><dict>"
                            << "<key>CurrentSkinIndex</key>" << c.stored << "</dict>\n</dict>\n</plist>\n";
        {
            ::ZEK::Test::StderrCapture capture;
            const RCPtr<TestApp> app = RCPtr<TestApp>(new TestApp(factory()));
            ASSERT_EQ(app->RunApplicationStartup(), S_OK);
            EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), c.selected);
            EXPECT_EQ(app->GetCurrentSkinIndex(), c.selected) << "the applied index is stored";
            EXPECT_EQ(app->CreateMainWindow(1), S_OK);
            // Read while the application is still running, so this covers the start and the making
            // of the window, not what may be said at the end. The line must appear once, although
            // both steps need a skin.
            EXPECT_EQ(capture.Text(), c.says ? c.says : "");
        }
        // The application has ended here, so the file holds what this run stored: the skin it
        // really used.
        const std::string written = ReadAll(path);
        EXPECT_NE(written.find("<integer>" + std::to_string(c.selected) + "</integer>"), std::string::npos) << written;
        // The original value survives only in the case where it was used. In the others it must be
        // gone, so that the next start does not complain about the same index again.
        EXPECT_EQ(written.find(c.stored) != std::string::npos, c.selected == 1) << written;
    }
}

// A factory whose description has skins of these names: each with a
// "mainControl", but "Framework.Skinning" (the skin editor's own) without.
RCPtr<LControlFactory> MakeNamedSkinsFactory(const std::vector<const char*>& names)
{
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"ApplicationBaseTests")));
    LApplicationDescriptor::AppSkinList skins;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const AppSkinName name{WString(names[i]), WStringArray()};
        if (name.name == WString(LAppSkin::kFrameworkSkinningName)) {
            skins.Add(ConstCastRCPtr(LAppSkin::Create(name, nullptr, nullptr, LAppSkin::ControlList())));
            continue;
        }
        // MakeSkin() can only name a skin after its index. Its string table and controls are
        // therefore taken over into a second skin that carries the wanted name.
        const ConstRCPtr<LAppSkin> made = MakeSkin(SkinRecipe{}, static_cast<int>(i));
        skins.Add(ConstCastRCPtr(LAppSkin::Create(name, nullptr, made->GetStringTable(), made->GetControls())));
    }
    factory->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"ApplicationBaseTests"), skins));
    factory->SetCurrentAppSkin(0);
    return factory;
}

// A skin applied in one run (the skin editor's: its own skin "Framework.
// Skinning" sits where the start or an Add put it) is the one the next start
// runs, however the description read then lists the skins: an export writes
// the editor's skin to a file of its own, which a start adds last. A skin
// that is not in the description read then gives way to the first skin,
// with a line.
TEST_F(ApplicationBaseTest, TheSkinThatRanIsTheOneTheNextStartRunsWhereverTheSkinsStand)
{
    const char* const kEditor = "Framework.Skinning";
    const std::string first = ": the program starts with the first skin, \"Skin1\".\n";
    struct Case {
        const char* name;
        std::vector<const char*> ran;  // the skins of the run
        std::int32_t applied;          // the skin applied in it
        std::vector<const char*> next; // the skins the next start reads
        std::int32_t selected;
        std::string says; // the line of the next start; none when empty
    };
    // The stored index leaves the editor's skin out: in {Skin1, editor, A} skin 2 is stored as 1,
    // as the messages show. The name is stored with it. When the index no longer leads to that
    // name, the skin is looked for by name, so "B" is found at 2 behind an added "X". Of two skins
    // named "Twin" the index decides: 3 is stored as 2, and the next list has the second twin
    // there.
    const Case cases[] = {
        {"added after the editor's skin and exported",
         {"Skin1", kEditor, "A", "B", "C"},
         3,
         {"Skin1", "A", "B", "C", kEditor},
         2,
         ""},
        {"the second of two of one name",
         {"Skin1", kEditor, "Twin", "Twin"},
         3,
         {"Skin1", "Twin", "Twin", kEditor},
         2,
         ""},
        {"the same description", {"Skin1", "Night", kEditor}, 1, {"Skin1", "Night", kEditor}, 1, ""},
        {"the editor's skin written between the description's own",
         {"Skin1", kEditor, "Night"},
         2,
         {"Skin1", kEditor, "Night"},
         2,
         ""},
        {"a skin before it removed and not exported", {"Skin1", "B", kEditor}, 1, {"Skin1", "X", "B", kEditor}, 2, ""},
        {"added and not exported",
         {"Skin1", kEditor, "A"},
         2,
         {"Skin1", kEditor},
         0,
         "The stored skin index 1 names the skin \"Framework.Skinning\", not \"A\", the skin that ran last" + first},
        {"added in place of a skin and not exported",
         {"Skin1", "B", kEditor},
         1,
         {"Skin1", "X", kEditor},
         0,
         "The stored skin index 1 names the skin \"X\", not \"B\", the skin that ran last" + first},
        {"added and not exported, the description shorter",
         {"Skin1", "A", "B", kEditor},
         2,
         {"Skin1", kEditor},
         0,
         "The stored skin index 2 names no skin of the description (it has 2)" + first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before stored, so that the first start of each case has no skin to
        // remember.
        fs::remove_all(mRoot + "/config");
        {
            const RCPtr<TestApp> app = RCPtr<TestApp>(new TestApp(MakeNamedSkinsFactory(c.ran)));
            ASSERT_EQ(app->RunApplicationStartup(), S_OK);
            ASSERT_EQ(app->SetSkin(c.applied), 0);
            // Although the stored number may leave out the editor's skin, the application answers
            // with an index into the list it is running with, the same one SetSkin() was given.
            EXPECT_EQ(app->GetCurrentSkinIndex(), c.applied) << "the stored skin, in this run's list";
        }
        ::ZEK::Test::StderrCapture capture;
        // The capture begins after the first run has ended, so the text compared below belongs to
        // the second start alone.
        const RCPtr<TestApp> app = RCPtr<TestApp>(new TestApp(MakeNamedSkinsFactory(c.next)));
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), c.selected);
        EXPECT_EQ(capture.Text(), c.says);
    }
}

TEST_F(ApplicationBaseTest, AnIndexOutsideTheSkinsIsRefusedAndNotStored)
{
    const RCPtr<TestApp> app = MakeApp(TwoSkins());
    // With two skins the valid indexes are 0 and 1, and these are the nearest values outside. A
    // refused index must leave both the current skin and the settings untouched, or the next start
    // would read a bad value.
    for (const std::int32_t index : {2, -1}) {
        EXPECT_EQ(app->SetSkin(index), E_INVALIDARG);
        EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 0);
        EXPECT_FALSE(app->GetSettingsManager()->KeyExists(app->OpenSettingsFiles(1), WString(u"CurrentSkinIndex")));
    }
}

// A factory without a description is no error at start-up. No index may be stored either, since it
// would name a skin that does not exist.
TEST_F(ApplicationBaseTest, WithoutSkinsNothingIsAppliedAtStart)
{
    const RCPtr<TestApp> app = RCPtr<TestApp>(new TestApp(MakeFactory({})));
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    EXPECT_FALSE(app->GetSettingsManager()->KeyExists(app->OpenSettingsFiles(1), WString(u"CurrentSkinIndex")));
}

// A handle of 0 means that there is no file. Ids 0 and 1 have a file each, and a repeated request
// gives the handle already open, so callers can ask whenever they need it without opening the file
// twice.
TEST_F(ApplicationBaseTest, TheSettingsFilesAreOpenedOncePerIdAndOtherIdsGiveNone)
{
    const RCPtr<TestApp> app = MakeApp();
    const IniFileHandle common = app->OpenSettingsFiles(0);
    const IniFileHandle user = app->OpenSettingsFiles(1);
    EXPECT_NE(common, 0u);
    EXPECT_NE(user, 0u);
    EXPECT_NE(common, user);
    EXPECT_EQ(app->OpenSettingsFiles(1), user);
    EXPECT_EQ(app->OpenSettingsFiles(2), 0u);
    // Both getters must lead to one object, because handles got through the one are used with the
    // other.
    EXPECT_EQ(app->GetIniFileManager().Get(), app->GetSettingsManager().Get());
}

TEST_F(ApplicationBaseTest, ASettingsFolderThatCannotBeMadeIsSaidInOneLineWithItsCause)
{
    struct Case {
        const char* name;
        // Where XDG_CONFIG_HOME points, below the test's root.
        const char* config;
        // Where the making stopped, when above the folder itself.
        const char* where;
    };
    const Case cases[] = {
        {"a file where the company's folder belongs", "/config", nullptr},
        {"the configuration home below a file", "/config/below", "/config/below/Test Company"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mRoot + "/config");
        fs::create_directories(mRoot + "/config");
        // Places an ordinary file where a folder is needed: at the company's folder in the first
        // case, and at the configuration home itself in the second. Comparing with a std::string
        // compares the characters and not the two pointers.
        std::ofstream(mRoot + (c.config == std::string("/config") ? "/config/Test Company" : "/config/below"))
            << "in the way";
        const Testing::ScopedVariable config("XDG_CONFIG_HOME", mRoot + c.config);
        std::string said;
        {
            ::ZEK::Test::StderrCapture capture;
            {
                // The application lives in a block inside the capture, so that anything said while
                // it ends is in the text as well. This is what makes the check for a single line
                // cover the whole run.
                const RCPtr<TestApp> app = MakeApp(TwoSkins());
                ASSERT_EQ(app->CreateMainWindow(1), S_OK);
                // Nothing could be stored: no file is opened.
                EXPECT_EQ(app->OpenSettingsFiles(1), 0u);
                ASSERT_EQ(app->SetSkin(1), 0);
                // The chosen skin still holds for the run itself, even though it cannot be stored.
                EXPECT_EQ(app->GetCurrentSkinIndex(), 1);
            }
            said = capture.Text();
        }
        // Asked for again and again, made at start, used at the end: one
        // line, in words, for the one cause.
        EXPECT_EQ(said, "The settings folder \"" + mRoot + c.config + "/Test Company/Test Product\" cannot be made: " +
                            (c.where ? "at \"" + mRoot + c.where + "\", " : std::string()) +
                            "a part of the path is a file, not a folder; this run's settings are not stored.\n");
    }
}

TEST_F(ApplicationBaseTest, SettingsThatCannotBeWrittenAtTheEndAreSaidOnceWithTheFileAndTheCause)
{
    std::string said;
    {
        ::ZEK::Test::StderrCapture capture;
        {
            const RCPtr<TestApp> app = MakeApp(TwoSkins());
            // Choosing another skin gives the application something to write at its end and makes
            // it set up the settings folder, which is then taken away.
            ASSERT_EQ(app->SetSkin(1), 0);
            // The folder goes while the program runs, and a file takes its
            // place.
            fs::remove_all(SettingsFolder());
            std::ofstream(SettingsFolder()) << "in the way";
        }
        // Read after the application has ended, since the failed write happens only then.
        said = capture.Text();
    }
    EXPECT_EQ(said, SettingsFolder() +
                        "/UserSettings.ini: the settings could not be written: a part of the path is a file, "
                        "not a folder; the file on the disk is left as it was\n");
}

TEST_F(ApplicationBaseTest, TheSettingsFoldersAndFilesAreMadeForTheUserOnly)
{
    {
        // With a umask of 0 the system takes no permission bits away. The modes found below are
        // then the ones the application asked for, and not the effect of the tester's own umask.
        Testing::ScopedUmask umask(0);
        const RCPtr<TestApp> app = MakeApp(TwoSkins());
        // The window's placement goes to the file "settings" and the skin's index to
        // "UserSettings.ini", so both steps are needed for both files to exist.
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        ASSERT_EQ(app->SetSkin(1), 0);
    }
    for (const std::string made :
         {"/config", "/config/Test Company", "/config/Test Company/Test Product",
          "/config/Test Company/Test Product/UserSettings.ini", "/config/Test Company/Test Product/settings"}) {
        struct stat status{};
        ASSERT_EQ(::stat((mRoot + made).c_str(), &status), 0) << made;
        // The mask 07777 keeps the set-id and sticky bits along with the permissions, so an extra
        // bit of any of these kinds fails the test too. Folders need the execute bit to be
        // entered, hence 0700 against 0600 for files.
        EXPECT_EQ(status.st_mode & 07777, S_ISDIR(status.st_mode) ? 0700u : 0600u) << made;
    }
}

TEST_F(ApplicationBaseTest, SettingsFilesThatAreLinksAreNeitherFollowedNorReplaced)
{
    // Links where the settings files belong, to a file of someone else's.
    fs::create_directories(SettingsFolder());
    std::ofstream(mRoot + "/elsewhere") << "<dict><key>Secret</key><string>kept</string></dict>";
    fs::create_symlink(mRoot + "/elsewhere", SettingsFolder() + "/UserSettings.ini");
    fs::create_symlink(mRoot + "/elsewhere", SettingsFolder() + "/settings");
    // Taken before the application runs and compared after it has ended, so a link that was
    // replaced by a real file, or a temporary file left beside it, would show.
    const std::vector<std::string> before = Testing::FolderSnapshot(SettingsFolder());
    ::ZEK::Test::StderrCapture capture;
    {
        const RCPtr<TestApp> app = MakeApp(TwoSkins());
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        ASSERT_EQ(app->SetSkin(1), 0);
    }
    const std::string messages = capture.Text();
    EXPECT_EQ(Testing::FolderSnapshot(SettingsFolder()), before);
    EXPECT_EQ(ReadAll(mRoot + "/elsewhere"), "<dict><key>Secret</key><string>kept</string></dict>");
    // Both links must be reported, each with its own path and once only: the second search starts
    // one character after the first match and has to find nothing.
    for (const char* name : {"/UserSettings.ini", "/settings"}) {
        const std::string line = SettingsFolder() + name +
                                 ": the settings file is a symbolic link; it is left as it "
                                 "is, and this run's settings are not stored in it\n";
        const std::size_t first = messages.find(line);
        EXPECT_NE(first, std::string::npos) << messages;
        EXPECT_EQ(messages.find(line, first + 1), std::string::npos) << "said once: " << messages;
    }
    EXPECT_EQ(messages.find("could not be saved"), std::string::npos) << messages;
}

// ---------------------------------------------------------------------------
// Root windows

TEST_F(ApplicationBaseTest, ARootWindowAroundAControlSitsAtItsPlaceOnTheOwnerAndRunsModally)
{
    const RCPtr<TestApp> app = MakeApp({SkinRecipe{[](LLayoutDescriptor& l) {
                                                       l.xPosition.absOffset = 100;
                                                       l.yPosition.absOffset = 50;
                                                   },
                                                   {}}});
    const RCPtr<LControl> control(new LControl(WString(u"dialog")));
    // A window for a control is placed relative to an owner, so before the main window exists the
    // call fails with E_FAIL and makes nothing.
    EXPECT_EQ(app->CreateRootWindow(control, false, true, false, false), E_FAIL) << "no owner yet";
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    control->SetRect(RectDouble(20, 10, 120, 80));
    const std::int32_t index = app->CreateRootWindow(control, false, true, false, false);
    // The main window has index 0, so the first further window is 1. The same number is used to
    // fetch it in the next line.
    ASSERT_EQ(index, 1);
    const ConstRCPtr<LRootWindow> root = app->GetRootWindowAt(1);
    EXPECT_EQ(root->GetRootControl().Get(), control.Get());
    // The root window knows its window only through the services interface; the platform window
    // and its id are available on OSWindow.
    const auto* window = dynamic_cast<const OSWindow*>(root->GetWindowServices().Get());
    ASSERT_NE(window, nullptr);
    Win::HeadlessWindow* made = app->Backend()->Find(window->GetPlatformWindow()->GetId());
    // The control's place is counted from the owner's client area: 100 + 20 = 120 and 50 + 10 =
    // 60. The size is the control's own, 120 x 80.
    EXPECT_EQ(made->GetClientRect(), (Win::Rect{120, 60, 120, 80}));
    EXPECT_EQ(made->GetOwner(), app->MainWindow()->GetId());
    EXPECT_FALSE(made->IsResizable());

    // The modal run ends when its window is closed; the next window made gets the next id.
    const RCPtr<LControl> modal(new LControl(WString(u"modal")));
    modal->SetRect(RectDouble(0, 0, 50, 40));
    // RunModalRootWindow() does not return until its window is closed, so the closing event has to
    // be queued beforehand for a window that does not exist yet. No other window may be made
    // between here and that call, or the id would be wrong.
    Win::Event close;
    close.type = Win::EventType::Close;
    close.window = made->GetId() + 1;
    app->Backend()->Post(close);
    EXPECT_EQ(app->RunModalRootWindow(modal, true), 0);
    EXPECT_EQ(app->GetRootWindowCount(), 2u) << "the modal window is gone";
    EXPECT_EQ(app->GetFirstRootWindow()->GetModalChild(), nullptr);
}

TEST_F(ApplicationBaseTest, ARootWindowForADescriptionIsOwnedOrEndsAtOnceWhenTopLevel)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    // Unlike the overload that takes a control and returns an index, this one reports failure with
    // a null pointer, both without an owner and for a name the skin does not have.
    EXPECT_EQ(app->CreateRootWindow(WString(u"mainControl"), false, true, false, false), nullptr) << "no owner yet";
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    EXPECT_EQ(app->CreateRootWindow(WString(u"noSuchControl"), false, true, false, false), nullptr);

    const ConstRCPtr<LRootWindow> owned = app->CreateRootWindow(WString(u"mainControl"), false, true, false, false);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(owned->GetRootControl(), nullptr);
    EXPECT_EQ(Narrow(owned->GetRootControl()->GetName()), "mainControl");
    EXPECT_EQ(app->GetRootWindowCount(), 2u);

    // The null result does not mean failure here. The window is made and counted, which is why the
    // count is 3, and it is removed at the next idle step.
    EXPECT_EQ(app->CreateRootWindow(WString(u"mainControl"), true, true, true, true), nullptr);
    EXPECT_EQ(app->GetRootWindowCount(), 3u);
    app->OnIdle(true);
    EXPECT_EQ(app->GetRootWindowCount(), 2u) << "the top-level window ended at the idle step";

    try {
        // The typed null pointer picks the overload that takes a descriptor. That overload throws,
        // whereas an unknown name merely gives null.
        app->CreateRootWindow(ConstRCPtr<LControlDescriptor>(), false, true, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(
            ::ZEK::Test::IsExceptionText(e.what(), "Runtime Error", {"Control descriptor is null"},
                                         "ZEK::LApplicationBase<ZEK::(anonymous namespace)::TestApp>::CreateRootWindow",
                                         "ZEKFramework/Application/ApplicationBase.cpp"));
    }
}

// A control without a font of its own draws with the application's default
// font: the system's interface font, at 9 points.
TEST_F(ApplicationBaseTest, AControlWithoutAFontOfItsOwnTakesTheSystemsInterfaceFont)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    WString family;
    float size = 0.0f;
    // Starts at a value different from an ordinary style, so the comparison further down would
    // show a call that left it unset.
    std::int32_t style = -1;
    ASSERT_EQ(ApplicationServices::GetDefaultFont(family, size, style), S_OK);
    WString systemFamily;
    float systemSize = 0.0f;
    std::int32_t systemStyle = -1;
    ASSERT_EQ(app->GetSystemFont(systemFamily, systemSize, systemStyle), S_OK);
    EXPECT_FALSE(family.IsEmpty());
    EXPECT_EQ(Narrow(family), Narrow(systemFamily));
    EXPECT_EQ(size, systemSize);
    EXPECT_EQ(style, systemStyle);

    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    const ConstRCPtr<LRootWindow> root = app->GetFirstRootWindow();
    ASSERT_TRUE(root);
    // The root window has no control to ask until this call makes one from the current skin. The
    // skin's description names no font, so GetFont() has to come from the default.
    ASSERT_EQ(ConstCastRawPointer(root)->CreateRootControl(WString(u"mainControl")), S_OK);
    const ConstRCPtr<LFont>& font = root->GetRootControl()->GetFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(Narrow(font->GetFamily()), Narrow(systemFamily));
    EXPECT_EQ(font->GetStyle(), systemStyle);
    EXPECT_EQ(font->GetSize(), 9.0f);
}

// ---------------------------------------------------------------------------
// Cursors

TEST_F(ApplicationBaseTest, WaitCursorsShowTheWaitCursorAndPutBackWhatWasThereInReverseOrder)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    Win::HeadlessBackend& backend = *app->Backend();
    Win::HeadlessWindow& window = *app->MainWindow();
    const LRootWindow* root = app->GetFirstRootWindow().Get();
    const IWindowOSServices::CursorHandle hand = app->GetCursor(CursorId::kHand);
    // A cursor other than the wait cursor is set first; without it the test could not tell that
    // the previous cursor was put back.
    ConstCastRawPointer(app->GetFirstRootWindow())->SetCursor(hand);
    const Win::CursorHandle wait = backend.GetCursor(Win::Cursor::Wait);
    {
        // Each wait cursor remembers what it found when it was made and puts it back when its
        // scope ends. The inner one found the wait cursor and restores that; only the outer one
        // brings back the hand. They must therefore end in reverse order, which nested scopes
        // ensure.
        WaitCursor outer{WString(u"outer")};
        EXPECT_EQ(window.GetCursor(), wait);
        {
            WaitCursor inner{WString(u"inner")};
            EXPECT_EQ(window.GetCursor(), wait);
        }
        EXPECT_EQ(window.GetCursor(), wait) << "the outer one still waits";
    }
    EXPECT_EQ(window.GetCursor(), hand);
    EXPECT_EQ(app->GetFirstRootWindow().Get(), root);
}

TEST_F(ApplicationBaseTest, WithoutAnyWindowTheWaitCursorChangesNothing)
{
    const RCPtr<TestApp> app = MakeApp();
    // Neither making nor ending a wait cursor may depend on a window being there, since work can
    // begin before the main window exists.
    WaitCursor waitCursor{WString(u"busy")};
    EXPECT_EQ(app->GetRootWindowCount(), 0u);
    EXPECT_EQ(app->SetStatusText(WString(u"busy"), true), E_FAIL);
}

TEST_F(ApplicationBaseTest, CursorIdsMapToTheWindowLayersCursors)
{
    const RCPtr<TestApp> app = MakeApp();
    // Asking for a cursor does not open the window layer, and the answer is 0 until something
    // does. The Backend() call in the next line opens it, so the order of these two lines matters.
    EXPECT_EQ(app->GetCursor(CursorId::kHelp), 0u) << "no window layer yet";
    Win::HeadlessBackend& backend = *app->Backend();
    EXPECT_EQ(app->GetApplicationCursor(CursorId::kIBeam), backend.GetCursor(Win::Cursor::IBeam));
    // The help cursor has no picture of its own in this mapping and is shown as the arrow, and so
    // is an unknown name. Neither may give 0 once the window layer is open.
    EXPECT_EQ(app->GetCursor(CursorId::kHelp), backend.GetCursor(Win::Cursor::Arrow));
    EXPECT_EQ(app->GetCursor(WString(u"UI_CURSOR_NONSENSE")), backend.GetCursor(Win::Cursor::Arrow));
}

// ---------------------------------------------------------------------------
// Other services

// The window layer's boxes a test asks for, recorded in place of the
// display library's; the display is named, so that boxes are shown.
class RecordedBoxes {
public:
    // The presenter keeps a pointer to this object, so the object must live as long as the
    // presenter is installed; the destructor removes it. Returning a value tells the caller that a
    // box was shown and which button ended it.
    RecordedBoxes()
    {
        Win::SetMessageBoxPresenter([this](const Win::MessageBoxRequest& request, std::string&) {
            shown.push_back(request);
            return std::optional<std::int32_t>(answer);
        });
    }
    ~RecordedBoxes()
    {
        Win::SetMessageBoxPresenter(nullptr);
        // Put back here and not in the test that sets it, so that it is reset even when an
        // assertion ends that test early.
        Win::SetUnattendedRun(false);
    }
    // A copy would not be the object the presenter records into, and its destructor would remove
    // the presenter while the original still needs it.
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<Win::MessageBoxRequest> shown;
    // The button the person presses.
    std::int32_t answer = Win::kOkButtonId;

private:
    Testing::ScopedVariable mDisplay{"DISPLAY", ":7"};
};

TEST_F(ApplicationBaseTest, AMessageBoxGoesToStandardErrorAndToABoxOverTheActiveWindow)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    app->GetMainWindow()->Show(true);
    const std::uint32_t mainWindow = app->GetMainWindow()->GetPlatformWindow()->GetId();
    // The box's owner is the window with the focus, so the main window has to be given it; its id
    // is then expected in each request.
    app->Backend()->SetFocusWindow(mainWindow);
    RecordedBoxes boxes;
    struct Case {
        std::uint32_t flags;
        Win::MessageBoxIcon icon;
    };
    // The flags select the icon, and flags of 0 get the information icon as well, so a box is
    // never without one.
    const Case cases[] = {
        {0x10, Win::MessageBoxIcon::kError},
        {0x30, Win::MessageBoxIcon::kWarning},
        {0x40, Win::MessageBoxIcon::kInformation},
        {0, Win::MessageBoxIcon::kInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        boxes.shown.clear();
        ::ZEK::Test::StderrCapture error;
        EXPECT_EQ(app->ShowMessageBox(WString(u"Die Datei fehlt."), WString(u"Fehler"), c.flags),
                  LApplicationBaseCore::kMessageBoxOk);
        // The line on standard error has the form "caption: text" and is written whether or not a
        // box is shown, as the unattended part below confirms.
        EXPECT_EQ(error.Text(), "Fehler: Die Datei fehlt.\n");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "Fehler");
        EXPECT_EQ(boxes.shown[0].text, "Die Datei fehlt.");
        EXPECT_EQ(boxes.shown[0].icon, c.icon);
        EXPECT_EQ(boxes.shown[0].ownerWindow, mainWindow);
    }

    // An unattended run: standard error only.
    boxes.shown.clear();
    Win::SetUnattendedRun(true);
    ::ZEK::Test::StderrCapture error;
    // With nobody to press a button the call still returns the OK answer and does not wait. The
    // flags are those of an error, so even errors show no box in such a run.
    EXPECT_EQ(app->ShowMessageBox(WString(u"text"), WString(u"caption"), 0x10), LApplicationBaseCore::kMessageBoxOk);
    EXPECT_EQ(error.Text(), "caption: text\n");
    EXPECT_TRUE(boxes.shown.empty());
}

// The dialog program in place of zenity: it records each start and ends as
// told.
class QuestionRunner final : public Platform::IFileDialogRunner {
public:
    // Nothing is started. The test sets the end result beforehand and reads the recorded command
    // lines afterwards, so it can check both directions of the exchange.
    Platform::ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        starts.push_back(arguments);
        return end;
    }
    std::vector<std::vector<std::string>> starts;
    Platform::ProcessResult end;
};

TEST_F(ApplicationBaseTest, AQuestionShowsABoxOverTheActiveWindowAndAnswersYesOnlyForYes)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    app->GetMainWindow()->Show(true);
    app->Backend()->SetFocusWindow(app->GetMainWindow()->GetPlatformWindow()->GetId());
    const auto runner = std::make_shared<QuestionRunner>();
    // The runner is set for the whole process and has to be taken out again at the end of the
    // test. It is a shared pointer so that the test can go on changing its result while it is
    // installed.
    Platform::SetFileDialogRunner(runner);
    using Status = Platform::ProcessResult::Status;
    struct Case {
        const char* what;
        Status status;
        int exitCode;
        std::int32_t answer;
    };
    // Among these results only a normal exit with code 0 counts as Yes. A program that was ended,
    // failed or never started must not be taken as consent to a question such as a removal.
    const Case cases[] = {
        {"Yes", Status::kExited, 0, LApplicationBaseCore::kMessageBoxYes},
        {"No, Escape or closed", Status::kExited, 1, LApplicationBaseCore::kMessageBoxNo},
        {"ended otherwise", Status::kSignalled, 15, LApplicationBaseCore::kMessageBoxNo},
        {"no program to show it", Status::kNotStarted, -1, LApplicationBaseCore::kMessageBoxNo},
        {"a program that failed", Status::kExited, 255, LApplicationBaseCore::kMessageBoxNo},
    };
    // The dialog program is a separate process, so it is given the window system's id of the main
    // window, not the id that the window layer uses internally.
    const std::string owner = std::to_string(app->GetMainWindow()->GetSystemWindowId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner->starts.clear();
        runner->end.status = c.status;
        runner->end.exitCode = c.exitCode;
        // The text holds markup characters on purpose: the person must see them as typed, which is
        // why the command line below has "--no-markup" and the text unchanged.
        EXPECT_EQ(app->MessageBox(WString(u"Remove <b>it</b>?"), WString(u"Remove"), 4), c.answer);
        ASSERT_EQ(runner->starts.size(), 1u);
        EXPECT_EQ(
            runner->starts.front(),
            (std::vector<std::string>{"zenity", "--question", "--no-markup", "--ok-label=Yes", "--cancel-label=No",
                                      "--attach=" + owner, "--title=Remove", "--text=Remove <b>it</b>?"}));
    }

    // Other kinds are no questions: no box.
    runner->starts.clear();
    EXPECT_EQ(app->MessageBox(WString(u"Done"), WString(u"Note"), 0x40), LApplicationBaseCore::kMessageBoxOk);
    EXPECT_TRUE(runner->starts.empty());

    // An answer set for the person: no box either.
    std::vector<std::string> asked;
    // Once an answer function is set it takes the place of the person. It receives text, caption
    // and flags, and what it returns becomes the result without the dialog program being started.
    app->SetMessageBoxAnswer([&](const WString& text, const WString& caption, std::uint32_t flags) {
        asked.push_back(Narrow(caption) + ": " + Narrow(text) + " " + std::to_string(flags));
        return LApplicationBaseCore::kMessageBoxYes;
    });
    EXPECT_EQ(app->MessageBox(WString(u"Remove it?"), WString(u"Remove"), 4), LApplicationBaseCore::kMessageBoxYes);
    EXPECT_EQ(asked, std::vector<std::string>{"Remove: Remove it? 4"});
    EXPECT_TRUE(runner->starts.empty());
    Platform::SetFileDialogRunner(nullptr);
}

TEST_F(ApplicationBaseTest, AQuestionTheDialogProgramCannotAskIsAskedInTheWindowLayersBox)
{
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    app->GetMainWindow()->Show(true);
    const std::uint32_t mainWindow = app->GetMainWindow()->GetPlatformWindow()->GetId();
    app->Backend()->SetFocusWindow(mainWindow);
    const auto runner = std::make_shared<QuestionRunner>();
    Platform::SetFileDialogRunner(runner);
    RecordedBoxes boxes;
    using Status = Platform::ProcessResult::Status;
    struct Case {
        const char* what;
        Status status;
        int exitCode;
        // The button pressed in the box; none: no box is shown.
        std::optional<std::int32_t> pressed;
        std::int32_t answer;
    };
    // Exit codes 0 and 1 are answers the program got from the person, so no second box may follow.
    // A program that did not start, exited with 255 or was ended by a signal asked nothing, and
    // the box decides: button 6 gives Yes and 7 gives No.
    const Case cases[] = {
        {"no program, Yes in the box", Status::kNotStarted, -1, 6, LApplicationBaseCore::kMessageBoxYes},
        {"no program, No in the box", Status::kNotStarted, -1, 7, LApplicationBaseCore::kMessageBoxNo},
        {"the program failed", Status::kExited, 255, 6, LApplicationBaseCore::kMessageBoxYes},
        {"the program was ended", Status::kSignalled, 9, 7, LApplicationBaseCore::kMessageBoxNo},
        {"the program's Yes", Status::kExited, 0, std::nullopt, LApplicationBaseCore::kMessageBoxYes},
        {"the program's No", Status::kExited, 1, std::nullopt, LApplicationBaseCore::kMessageBoxNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        // The 0 is only a filler for cases in which no box may appear; the size check below would
        // catch a box that did.
        boxes.answer = c.pressed.value_or(0);
        runner->end.status = c.status;
        runner->end.exitCode = c.exitCode;
        std::string told;
        {
            ::ZEK::Test::StderrCapture error;
            EXPECT_EQ(app->MessageBox(WString(u"Remove <b>it</b>?"), WString(u"Remove"), 4), c.answer);
            told = error.Text();
        }
        // Why the program did not ask is said at once, not with a later line.
        EXPECT_EQ(told.find("Question: ") != std::string::npos, c.pressed.has_value()) << told;
        // An assertion and not an expectation, because the first entry is read right after it and
        // would not exist in an empty list.
        ASSERT_EQ(boxes.shown.size(), c.pressed ? 1u : 0u);
        if (!c.pressed) {
            continue;
        }
        const Win::MessageBoxRequest& box = boxes.shown[0];
        EXPECT_EQ(box.title, "Remove");
        EXPECT_EQ(box.text, "Remove <b>it</b>?");
        EXPECT_EQ(box.ownerWindow, mainWindow);
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].label, "Yes");
        EXPECT_EQ(box.buttons[0].id, LApplicationBaseCore::kMessageBoxYes);
        // Return presses the default button and Escape the cancel button, so closing the box
        // without a choice leads to No, the same result as in the dialog program.
        EXPECT_TRUE(box.buttons[0].isDefault);
        EXPECT_FALSE(box.buttons[0].isCancel);
        EXPECT_EQ(box.buttons[1].label, "No");
        EXPECT_EQ(box.buttons[1].id, LApplicationBaseCore::kMessageBoxNo);
        EXPECT_FALSE(box.buttons[1].isDefault);
        EXPECT_TRUE(box.buttons[1].isCancel);
    }
    Platform::SetFileDialogRunner(nullptr);
}

TEST_F(ApplicationBaseTest, TheLocalTimeIsAPlausibleDate)
{
    const RCPtr<TestApp> app = MakeApp();
    std::array<std::int32_t, 8> now{};
    ASSERT_EQ(app->GetLocalDateTime(now), S_OK);
    // The values are checked against ranges, since the clock differs in each run. The month at
    // index 1 counts from 1 and the day of the week at index 2 from 0; the last value, at index 7,
    // stays below 1000.
    EXPECT_GE(now[0], 2024);
    EXPECT_TRUE(now[1] >= 1 && now[1] <= 12);
    EXPECT_TRUE(now[2] >= 0 && now[2] <= 6);
    EXPECT_TRUE(now[3] >= 1 && now[3] <= 31);
    EXPECT_TRUE(now[7] >= 0 && now[7] <= 999);
}

TEST_F(ApplicationBaseTest, TheWorkAreaIsTheDesktopsOnTheFirstDisplay)
{
    const RCPtr<TestApp> app = MakeApp();
    app->displays = {{100, 0, 800, 600}, {-1280, 0, 1280, 1024}};
    RectLong area;
    app->GetWorkArea(area);
    EXPECT_EQ(area, RectLong()) << "no window layer opened yet";
    // Called only for its effect: it opens the window layer, and the displays set above are copied
    // into it at this moment.
    app->Backend();
    app->GetWorkArea(area);
    EXPECT_EQ(area, RectLong(100, 0, 800, 600));
    // Set on the backend and not on the application, whose own field was already copied when the
    // backend was made. With a work area from the desktop the display's full rectangle is no
    // longer used.
    app->Backend()->workArea = Win::Rect{100, 24, 800, 576};
    app->GetWorkArea(area);
    EXPECT_EQ(area, RectLong(100, 24, 800, 576)) << "the desktop's, without its panel";
    RectLong screen;
    app->GetVirtualScreenRect(screen);
    // The rectangle around both displays: it runs from x = -1280 to 100 + 800 = 900, which is 2180
    // wide, and its height is that of the taller display, 1024.
    EXPECT_EQ(screen, RectLong(-1280, 0, 2180, 1024));
}

} // namespace
} // namespace ZEK
