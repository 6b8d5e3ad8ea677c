/*
 * Exercises the application object that a process holds once: its clock, its list of root windows,
 * pointer and mouse state, hot keys and exit handling. A test subclass stands in for the system in
 * much of this, with time, active windows, pointers and key states set as plain data before a
 * call. A key press goes through the application's hot key manager into the default notification
 * centre's queue and reaches the recording client on an explicit dispatch. The current
 * application, that centre and the renderer and application services are process-wide, so tests
 * release their application and put back what they installed before the next one runs.
 */
#include "Platform/Clock.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/FakeRenderer.h"
#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace ZEK;

namespace {

std::string Narrow(const WString& text)
{
    // The characters are copied into the returned string within this one expression, so the result
    // does not depend on how long the converted text lives.
    return std::string(text.ToNarrow().GetString());
}

using TestApp = Testing::TestApplication;

// Window services whose screen lies at an offset from the client area.
class OffsetWindowServices : public IWindowOSServices {
public:
    explicit OffsetWindowServices(PointLong offset) : mOffset(offset) {}
    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override
    {
        // Reports an empty client area with success; the pointer test needs nothing but the
        // offset.
        out = RectT<std::int32_t>{};
        return S_OK;
    }
    PointLong ClientToScreen(const PointLong& point) const override
    {
        // With an offset of {100, 200}, the client point {3, 4} becomes {103, 204} on the screen,
        // the value the pointer test expects.
        return {point.x + mOffset.x, point.y + mOffset.y};
    }
    ZEKRESULT GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const override
    {
        dpiX = dpiY = 96;
        return S_OK;
    }

private:
    PointLong mOffset;
};

TEST(FrameworkApp, IsTheOneApplicationOfTheProcessWhileItLives)
{
    // Holds only if no application is alive from an earlier test, which is why the tests keep
    // theirs in local reference-counted pointers.
    EXPECT_EQ(LFrameworkApp::GetApplication(), nullptr);
    {
        const RCPtr<TestApp> app(new TestApp());
        EXPECT_EQ(LFrameworkApp::GetApplication(), app.Get());
        EXPECT_TRUE(app->GetHotKeyManager());
        EXPECT_FALSE(app->GetControlFactory());

        // A second one is refused and leaves the first in place.
        const std::string thrown = ZEK::Test::ThrownText([] { RCPtr<TestApp> second(new TestApp()); });
        EXPECT_TRUE(ZEK::Test::IsExceptionText(thrown, "Runtime Error", {"An application object exists already"},
                                               "ZEK::LFrameworkApp::LFrameworkApp",
                                               "ZEKFramework/Application/FrameworkApp.cpp"));
        EXPECT_EQ(LFrameworkApp::GetApplication(), app.Get());
    }
    EXPECT_EQ(LFrameworkApp::GetApplication(), nullptr);
}

TEST(FrameworkApp, SecondsAddUpTheMillisecondsFromCallToCall)
{
    // An application reads the clock once per entry of readings; seconds holds the total expected
    // after that reading. A negative entry means the total is not compared there.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> readings;
        std::vector<double> seconds;
    };
    // The total grows by the unsigned 32-bit difference between two readings, so a wrap needs no
    // special case. From 0xFFFFFF00 to 0xFFFFFFFF is 255 ms, one more to 0 makes 256, and 0x164
    // adds 356 for 612 ms, or 0.612 s. Going from 1 to 0 likewise counts as 4294967295 ms forward,
    // not as 1 ms back.
    const Case cases[] = {
        {"starts at 0 at the first call", {123456, 123456, 124456, 125956}, {0.0, 0.0, 1.0, 2.5}},
        {"across the wrap of the count",
         {0xFFFFFF00u, 0xFFFFFFFFu, 0x00000000u, 0x00000164u},
         {0.0, 0.255, 0.256, 0.612}},
        {"a whole 2^32 - 1 step", {1, 0}, {0.0, 4294967.295}},
        {"many small steps stay exact", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The total belongs to the application, so each case takes a new one to start again from
        // 0.
        const RCPtr<TestApp> app(new TestApp());
        std::vector<std::uint32_t> readings = c.readings;
        std::vector<double> seconds = c.seconds;
        if (readings.empty()) {
            // 100000 steps of 1 ms, wrapping halfway.
            for (std::uint32_t i = 0; i <= 100000; ++i) {
                // Reading 50000 is 0xFFFFFFFF and reading 50001 is 0, so the wrap falls in the
                // middle of the run.
                readings.push_back(0xFFFFFFFFu - 50000u + i);
            }
            // Marks the intermediate totals as unchecked; the last alone is compared, where 100000
            // steps of 0.001 s must give 100. Rounding errors gathered on the way would show up
            // there.
            seconds.assign(readings.size(), -1.0);
            seconds.back() = 100.0;
        }
        for (std::size_t i = 0; i < readings.size(); ++i) {
            app->now = readings[i];
            EXPECT_EQ(app->GetTimeInMilliseconds(), readings[i]);
            // Called at each reading, even where the value is not compared, because the total
            // advances by the time since the previous call.
            const double value = app->GetTimeInSeconds();
            if (seconds[i] >= 0.0) {
                EXPECT_DOUBLE_EQ(value, seconds[i]) << "reading " << i;
            }
        }
    }
}

TEST(FrameworkApp, TheClockIsTheSystemTickUnlessReplaced)
{
    // Uses the framework class itself, not the test subclass, so that the real clock answers.
    const RCPtr<LFrameworkApp> app(new LFrameworkApp(nullptr));
    const std::uint32_t before = Platform::GetTickCount();
    const std::uint32_t reading = app->GetTimeInMilliseconds();
    const std::uint32_t after = Platform::GetTickCount();
    // Compares distances from the first tick instead of the ticks themselves, so the check also
    // holds when the tick count wraps between the calls. A reading earlier than the first tick
    // would turn into a huge unsigned distance and fail.
    EXPECT_LE(reading - before, after - before);
}

TEST(FrameworkApp, RootWindowsAreListedOnceInTheOrderAdded)
{
    const RCPtr<TestApp> app(new TestApp());
    const ConstRCPtr<LRootWindow> main = LRootWindow::Create();
    const ConstRCPtr<LRootWindow> second = LRootWindow::Create();
    const ConstRCPtr<LRootWindow> third = LRootWindow::Create();
    const ConstRCPtr<LRootWindow> stranger = LRootWindow::Create();
    // Rebuilds the list through the public count and index calls, as raw pointers, so that one
    // comparison covers members, order and length.
    const auto listed = [&app] {
        std::vector<const LRootWindow*> windows;
        for (std::uint32_t i = 0; i < app->GetRootWindowCount(); ++i) {
            windows.push_back(app->GetRootWindowAt(i).Get());
        }
        return windows;
    };

    // The meaning of result depends on the action: adding gives the window's index, removing gives
    // the number of windows left. Adding the second window again therefore gives 1, its existing
    // index, while removing it from three gives 2. Null or unlisted windows give E_INVALIDARG and
    // leave the list as it was.
    struct Step {
        const char* name;
        bool add;
        ConstRCPtr<LRootWindow> window;
        std::int32_t result;
        std::vector<const LRootWindow*> after;
    };
    // The steps build on one another in a single application, so their order matters; a step put
    // in between changes the list expected after the later ones.
    const Step steps[] = {
        {"add the main window", true, main, 0, {main.Get()}},
        {"add a second", true, second, 1, {main.Get(), second.Get()}},
        {"add a third", true, third, 2, {main.Get(), second.Get(), third.Get()}},
        {"add the second again", true, second, 1, {main.Get(), second.Get(), third.Get()}},
        {"add nothing", true, nullptr, E_INVALIDARG, {main.Get(), second.Get(), third.Get()}},
        {"remove one not listed", false, stranger, E_INVALIDARG, {main.Get(), second.Get(), third.Get()}},
        {"remove nothing", false, nullptr, E_INVALIDARG, {main.Get(), second.Get(), third.Get()}},
        {"remove the second", false, second, 2, {main.Get(), third.Get()}},
        {"remove it again", false, second, E_INVALIDARG, {main.Get(), third.Get()}},
        {"remove the main window", false, main, 1, {third.Get()}},
        {"remove the last", false, third, 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::int32_t result = step.add ? app->AddRootWindow(step.window) : app->RemoveRootWindow(step.window);
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(listed(), step.after);
        // The count is one past the last index, and asking for it must give null, also when the
        // list is empty.
        EXPECT_FALSE(app->GetRootWindowAt(app->GetRootWindowCount()));
    }
}

TEST(FrameworkApp, TheActiveRootWindowIsTheLastActiveOne)
{
    const RCPtr<TestApp> app(new TestApp());
    const ConstRCPtr<LRootWindow> windows[] = {LRootWindow::Create(), LRootWindow::Create(), LRootWindow::Create()};
    struct Case {
        const char* name;
        std::vector<int> active;
        int expected; // -1: none
    };
    const Case cases[] = {
        {"none active", {}, -1},      {"the main window", {0}, 0},
        {"the middle one", {1}, 1},   {"two active: the later one", {0, 2}, 2},
        {"all active", {0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->active.clear();
        for (int index : c.active) {
            app->active.insert(windows[index].Get());
        }
        // The windows are already marked active here but not yet listed; being active does not
        // count until a window has been added.
        EXPECT_FALSE(app->GetActiveRootWindow()) << "without listed windows";
        for (const auto& window : windows) {
            app->AddRootWindow(window);
        }
        const ConstRCPtr<LRootWindow> found = app->GetActiveRootWindow();
        EXPECT_EQ(found.Get(), c.expected < 0 ? nullptr : windows[c.expected].Get());
        // The application is shared by the cases, so the list is emptied again; otherwise the
        // check for no listed windows would fail in the next round.
        for (const auto& window : windows) {
            app->RemoveRootWindow(window);
        }
    }
}

TEST(FrameworkApp, ThePointerComesFromTheActiveWindowElseFromTheSystem)
{
    const RCPtr<TestApp> app(new TestApp());
    const ConstRCPtr<LRootWindow> withServices =
        LRootWindow::Create(ConstRCPtr<IWindowOSServices>(new OffsetWindowServices({100, 200})));
    const ConstRCPtr<LRootWindow> withoutServices = LRootWindow::Create();
    app->AddRootWindow(withServices);
    app->AddRootWindow(withoutServices);
    app->pointers[withServices.Get()] = {3, 4};
    app->pointers[withoutServices.Get()] = {8, 9};
    app->systemPointer = {-5, 7};

    struct Case {
        const char* name;
        const LRootWindow* active;
        bool systemPointerKnown;
        ZEKRESULT result;
        PointLong expected;
    };
    // A point that no case produces, so the failing case can show that the caller's value was left
    // alone.
    const PointLong untouched{-1000, -1000};
    // The flag for the system pointer is set against the expected source where a window is active.
    // It is false where {3, 4} plus the offset gives {103, 204}, so success there cannot come from
    // the system, and true where the window without services gives {8, 9} unconverted, so the
    // window has to win over {-5, 7}.
    const Case cases[] = {
        {"no window active: the system pointer", nullptr, true, S_OK, {-5, 7}},
        {"no window active, no system pointer", nullptr, false, E_FAIL, untouched},
        {"active window: its pointer on the screen", withServices.Get(), false, S_OK, {103, 204}},
        {"active window without services: its pointer as it is", withoutServices.Get(), true, S_OK, {8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->active.clear();
        if (c.active) {
            app->active.insert(c.active);
        }
        app->systemPointerKnown = c.systemPointerKnown;
        PointLong point = untouched;
        EXPECT_EQ(app->GetPointerScreenPosition(point), c.result);
        EXPECT_EQ(point, c.expected);
    }
}

TEST(FrameworkApp, WithoutAWindowLayerWindowsAnswerThroughTheirServicesAndNothingElseIsKnown)
{
    // The framework class is used directly, so the answers are its own defaults and not the data
    // of the test subclass.
    const RCPtr<LFrameworkApp> app(new LFrameworkApp(nullptr));
    const ConstRCPtr<LRootWindow> window = LRootWindow::Create();
    app->AddRootWindow(window);
    EXPECT_FALSE(app->GetActiveRootWindow());
    EXPECT_FALSE(app->GetMeasurementRenderer());
    PointLong point{1, 2};
    EXPECT_EQ(app->GetPointerScreenPosition(point), E_FAIL);
    EXPECT_EQ(point, PointLong(1, 2));
    // Both start as true to show that the failing call clears them. The failed pointer query above
    // behaves differently and keeps the caller's point.
    bool down = true;
    bool toggled = true;
    EXPECT_EQ(app->GetKeyState(0x14, down, toggled), E_FAIL);
    EXPECT_FALSE(down);
    EXPECT_FALSE(toggled);
    EXPECT_EQ(app->GetMouseButtonState(), 0u);
    EXPECT_EQ(app->OnMonitorChanged(window, RectLong(), RectLong(0, 0, 800, 600)), S_OK);

    // A window with services tells whether it is active and where the pointer is.
    const RCPtr<Testing::FakeWindowServices> services(new Testing::FakeWindowServices());
    services->pointer = {3, 4};
    services->active = false;
    const ConstRCPtr<LRootWindow> withServices = LRootWindow::Create(services);
    // The window without services stays listed in front, so the search has to pass over it to find
    // this one.
    app->AddRootWindow(withServices);
    EXPECT_FALSE(app->GetActiveRootWindow());
    // Changing the services is enough: the application asks again at the next call, and the window
    // need not be added anew.
    services->active = true;
    EXPECT_EQ(app->GetActiveRootWindow().Get(), withServices.Get());
    EXPECT_EQ(app->GetPointerScreenPosition(point), S_OK);
    EXPECT_EQ(point, PointLong(103, 54)) << "the client origin lies at 100, 50";
    app->RemoveRootWindow(withServices);
    app->RemoveRootWindow(window);
}

// A client of the default notification centre that keeps what it receives.
class Recorder : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        received.push_back(Narrow(notificationRCPtr->GetName()));
        // The cast gives null when the notification has no key data, and then the name alone is
        // recorded.
        if (const auto param = ConstRCPtr<LKeyParam>::DynamicCast(notificationRCPtr->GetData())) {
            keys.push_back(param->GetKeyCode());
        }
    }

    std::vector<std::string> received;
    // Grows independently of the names: Press empties the names but not the keys, so a test that
    // counts keys has to clear them itself between presses.
    std::vector<KeyCode> keys;
};

class AppHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        center = LNotificationCenterManager::GetDefaultNotificationCenter();
        recorder = RCPtr<Recorder>(new Recorder());
        // Registers for the two commands that the tables in these tests bind; a further command
        // needs an entry here before it can be recorded.
        for (const char16_t* id : {u"NID_APP_EXIT_REQ", u"NID_TEST_OTHER"}) {
            recorder->RegisterForNotification(center, id);
        }
    }
    void TearDown() override
    {
        // The default centre outlives the test, so what is still queued is dropped before the
        // recorder signs off and cannot be delivered in a later test.
        center->DiscardQueued();
        recorder->ShutdownNotificationClient();
    }

    // Builds a string table from id and text pairs, with English texts alone. An id given twice
    // keeps its last text, and an empty list gives an empty table, which is still accepted as a
    // hot key table.
    static ConstRCPtr<LStringTable> Table(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        LStringTable::EntryMap map;
        for (const auto& [id, text] : entries) {
            map[WString(id)].texts[LStringTable::kEnglish] = WString(text);
        }
        return LStringTable::Create(map);
    }

    // Presses the key through the application's manager and delivers what
    // the default centre queued: the answer and the commands delivered.
    std::pair<ZEKRESULT, std::vector<std::string>> Press(const TestApp& app, const KeyCode& key)
    {
        recorder->received.clear();
        const ZEKRESULT result = app.GetHotKeyManager()->DispatchHotKey(key);
        // Nothing reaches the handlers before the idle pass.
        EXPECT_TRUE(recorder->received.empty());
        LNotificationCenterManager::DispatchAll(false);
        // The names are copied into the result, so a later press that clears the recorder does not
        // change an answer already held.
        return {result, recorder->received};
    }

    RCPtr<LNotificationCenter> center;
    RCPtr<Recorder> recorder;
};

// Holds the right Alt flag besides the general one, so the presses below also require a binding
// written as plain Alt to match the right-hand key.
constexpr std::int32_t kAlt = Modifier::kAlt | Modifier::kRightAlt;

TEST_F(AppHotKeyTest, TheExitKeyIsBoundOnlyWhenFree)
{
    using Commands = std::vector<std::string>;
    // bindResult is S_OK when the exit key could be bound and S_FALSE when the key was taken
    // before. The two lists are the commands expected from each key press, empty where the key has
    // no global binding.
    struct Case {
        const char* name;
        ConstRCPtr<LStringTable> table;
        ZEKRESULT bindResult;
        Commands altF4;
        Commands ctrlQ;
    };
    // What counts is whether Alt+F4 is taken, not whether the exit command already has a key. With
    // the exit command on Ctrl+Q, Alt+F4 is bound as well and both keys post it. A table that
    // gives Alt+F4 to another command keeps it, and an LHK entry does not occupy the key.
    const Case cases[] = {
        {"an empty table", Table({}), S_OK, {"NID_APP_EXIT_REQ"}, {}},
        {"Alt+F4 bound to another command",
         Table({{"GHK.NID_TEST_OTHER", "Alt+VKEY_F4"}}),
         S_FALSE,
         {"NID_TEST_OTHER"},
         {}},
        {"the exit command on another key",
         Table({{"GHK.NID_APP_EXIT_REQ", "Ctrl+VKEY_Q"}}),
         S_OK,
         {"NID_APP_EXIT_REQ"},
         {"NID_APP_EXIT_REQ"}},
        {"local bindings do not count", Table({{"LHK.NID_TEST_OTHER", "Alt+VKEY_F4"}}), S_OK, {"NID_APP_EXIT_REQ"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<TestApp> app(new TestApp());
        // The table has to be added before the exit key is bound, since binding gives way to the
        // entries it finds at that moment.
        EXPECT_EQ(app->AddHotKeyTable(c.table), S_OK);
        EXPECT_EQ(app->BindExitKey(), c.bindResult);
        // Binding again finds the key taken.
        EXPECT_EQ(app->BindExitKey(), S_FALSE);

        const KeyCode altF4(0x73, true, 0, kAlt);
        const auto [altF4Result, altF4Commands] = Press(*app, altF4);
        EXPECT_EQ(altF4Result, S_OK);
        EXPECT_EQ(altF4Commands, c.altF4);
        // Stops the test here unless exactly one key arrived, because the next line reads the
        // first element.
        ASSERT_EQ(recorder->keys.size(), 1u);
        // The command carries the key that caused it, with its modifiers, so a handler can see
        // what was pressed.
        EXPECT_EQ(recorder->keys[0], altF4);
        recorder->keys.clear();

        const auto [ctrlQResult, ctrlQCommands] = Press(*app, KeyCode(0x51, true, 0, Modifier::kCtrl));
        // A key without a binding is answered with S_FALSE, which is no error but tells that
        // nothing was posted.
        EXPECT_EQ(ctrlQResult, c.ctrlQ.empty() ? S_FALSE : S_OK);
        EXPECT_EQ(ctrlQCommands, c.ctrlQ);
        recorder->keys.clear();
    }
}

TEST_F(AppHotKeyTest, TheReleaseOfAltF4PostsNothing)
{
    const RCPtr<TestApp> app(new TestApp());
    ASSERT_EQ(app->BindExitKey(), S_OK);
    // The same key and modifiers as a press that would match, but with the pressed flag false; the
    // binding reacts to the press alone, so one stroke does not post the command twice.
    const auto [result, commands] = Press(*app, KeyCode(0x73, false, 1, kAlt));
    EXPECT_EQ(result, S_FALSE);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(app->AddHotKeyTable(nullptr), E_INVALIDARG);
}

TEST(FrameworkApp, TheRendererServicesAnswerFromTheApplicationWhileItLives)
{
    const ConstRCPtr<LMeasurementRenderer> standIn(new Testing::FakeMeasurementRenderer());
    const ConstRCPtr<LMeasurementRenderer> mainRenderer(new Testing::FakeMeasurementRenderer());
    const ConstRCPtr<LMeasurementRenderer> otherRenderer(new Testing::FakeMeasurementRenderer());
    // Installs fallbacks first, with values the application does not give, so that each later
    // answer shows which source it came from.
    RendererServices::SetMeasurementRenderer(standIn);
    RendererServices::SetTimeSource([] { return 77u; });
    {
        const RCPtr<TestApp> app(new TestApp());
        app->now = 5000;
        EXPECT_EQ(RendererServices::GetTime(), 5000u);
        app->now = 0xFFFFFFF0u;
        EXPECT_EQ(RendererServices::GetTime(), 0xFFFFFFF0u);
        // Without root windows there is no measurement renderer, whatever the stand-in.
        EXPECT_FALSE(RendererServices::GetMeasurementRenderer());

        const ConstRCPtr<LRootWindow> main = LRootWindow::Create();
        const ConstRCPtr<LRootWindow> other = LRootWindow::Create();
        app->renderers[main.Get()] = mainRenderer;
        app->renderers[other.Get()] = otherRenderer;
        app->AddRootWindow(main);
        app->AddRootWindow(other);
        app->active.insert(other.Get());
        // The first window's renderer, not the active one's.
        EXPECT_EQ(RendererServices::GetMeasurementRenderer(), mainRenderer);
        EXPECT_EQ(app->GetMeasurementRenderer(), mainRenderer);
        app->RemoveRootWindow(main);
        // With the main window removed the other one moves to the front of the list, and its
        // renderer takes over without being set anywhere.
        EXPECT_EQ(RendererServices::GetMeasurementRenderer(), otherRenderer);
    }
    // The stand-ins answer again once the application is gone.
    EXPECT_EQ(RendererServices::GetTime(), 77u);
    EXPECT_EQ(RendererServices::GetMeasurementRenderer(), standIn);
    // The fallbacks are process-wide and would outlast this test, so both are taken out again.
    RendererServices::SetTimeSource({});
    RendererServices::SetMeasurementRenderer(nullptr);
}

TEST(FrameworkApp, IsTheInstalledApplicationServicesWhileItLives)
{
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Factory")));
    const ConstRCPtr<LApplicationDescriptor> own =
        LApplicationDescriptor::Create(WString(u"Own"), LApplicationDescriptor::AppSkinList());
    factory->SetApplicationDescriptor(own);
    {
        const RCPtr<TestApp> app(new TestApp(factory));
        // Creating the application installs it as the services; no separate call is needed, and
        // releasing it takes it out again.
        EXPECT_EQ(ApplicationServices::Get(), app.Get());
        app->now = 1234;
        EXPECT_EQ(ApplicationServices::GetMilliseconds(), 1234u);
        // The description is the application factory's, whichever another
        // factory loaded later.
        const RCPtr<LControlFactory> other(new LControlFactory(WString(u"Other")));
        other->SetApplicationDescriptor(
            LApplicationDescriptor::Create(WString(u"Other"), LApplicationDescriptor::AppSkinList()));
        EXPECT_EQ(ApplicationServices::GetApplicationDescriptor(), own);
        // No default font of its own: controls keep theirs.
        WString family;
        float size = 0.0f;
        std::int32_t style = 0;
        EXPECT_EQ(ApplicationServices::GetDefaultFont(family, size, style), E_FAIL);
    }
    EXPECT_EQ(ApplicationServices::Get(), nullptr);
    // Without a factory of its own it has no description, whatever a factory
    // loaded.
    factory->SetApplicationDescriptor(own);
    // With no application alive the description set through a factory is returned. This has to
    // hold first, or the null answer below would prove nothing about the application.
    ASSERT_EQ(ApplicationServices::GetApplicationDescriptor(), own);
    const RCPtr<TestApp> app(new TestApp());
    // The application is now the one that answers, and its missing factory gives null instead of
    // falling back to the description set above.
    EXPECT_FALSE(ApplicationServices::GetApplicationDescriptor());
}

} // namespace

namespace {

TEST(FrameworkApp, TheExitRequestClosesEveryWindowButTheMainOne)
{
    // One window covers the case with nothing to close besides the main window; three show that
    // the request reaches past the second.
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(count);
        const RCPtr<TestApp> app(new TestApp());
        std::vector<ConstRCPtr<LRootWindow>> windows;
        for (std::size_t i = 0; i < count; ++i) {
            windows.push_back(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(new Testing::FakeWindowServices())));
            app->AddRootWindow(windows.back());
        }
        // Another notification changes nothing.
        app->ReceiveNotification(nullptr, LNotification::Create(u"NID_TEST_OTHER"));
        EXPECT_FALSE(app->IsExiting());

        // The request is handed straight to the application without the notification centre, so
        // its effect is visible at once and needs no dispatch.
        app->ReceiveNotification(nullptr, LNotification::Create(LFrameworkApp::kExitCommand));
        EXPECT_TRUE(app->IsExiting());
        EXPECT_FALSE(windows[0]->IsClosePending()) << "the main window is left to the application base";
        for (std::size_t i = 1; i < count; ++i) {
            EXPECT_TRUE(windows[i]->IsClosePending()) << i;
        }
        // No idle pass runs while exiting.
        EXPECT_FALSE(app->RunIdle(0));
        for (const auto& window : windows) {
            app->RemoveRootWindow(window);
        }
    }
}

TEST(FrameworkApp, WithoutAnActiveWindowTheMouseButtonsComeFromTheButtonKeys)
{
    const RCPtr<TestApp> app(new TestApp());
    // The button bits do not follow the key numbers: key 0x04 gives 2, and keys 0x01 and 0x02
    // together give 5. Combining the key numbers directly would give 4 and 3 instead, so the keys
    // have to be translated one by one.
    const struct {
        const char* name;
        std::vector<std::uint8_t> down;
        std::uint32_t buttons;
    } cases[] = {
        {"none", {}, 0u},
        {"left and right", {0x01, 0x02}, 5u},
        {"middle", {0x04}, 2u},
        {"all three", {0x01, 0x02, 0x04}, 7u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one application, so keys held down in the previous case are released
        // first.
        app->keyStates.clear();
        for (const std::uint8_t key : c.down) {
            app->keyStates[key].down = true;
        }
        EXPECT_EQ(app->GetMouseButtons(), c.buttons);
    }
}

} // namespace
