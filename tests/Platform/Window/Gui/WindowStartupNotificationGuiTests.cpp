// The desktop's start-up feedback as a desktop follows it: the window
// layer's probe program (StartupProbe.cpp) started with DESKTOP_STARTUP_ID as
// a desktop starts a program, the start-up messages it broadcasts on the root
// window put together from their 20-byte pieces and read as a desktop's
// receiver reads them. The id's "remove" comes once, after the first window
// is mapped, and no program the probe starts finds the id.
#include <gtest/gtest.h>

#include "Platform/Window/StartupProbe/StartupMessages.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/XConnection.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>

namespace {

namespace Gui = ZEK::Test;

// A start-up message put together from its pieces, and whether the probe's
// first window had been mapped before its first piece came.
struct SentMessage {
    std::string text;
    bool afterMap = false;
};

// What a run of the probe showed and said.
struct ProbeRun {
    std::optional<int> status;
    std::string output;
    std::vector<SentMessage> messages;
    // The X id of its first window, and what a program it started found in
    // DESKTOP_STARTUP_ID before and after its windows were shown.
    std::string window;
    std::string variableBefore;
    std::string variableAfter;
};

// Runs the probe to its end, with DESKTOP_STARTUP_ID set to id (unset
// without one), showing its windows unless withWindow is false, and takes the
// start-up messages the root window got meanwhile. The probe ends once the server has handled all it sent, so
// that one round trip of ours brings every event its requests made.
ProbeRun RunProbe(const std::optional<std::string>& id, bool withWindow = true)
{
    ProbeRun run;
    Gui::XConnection x;
    Display* display = x;
    XSelectInput(display, x.Root(), PropertyChangeMask | SubstructureNotifyMask);
    Gui::Sync(display);

    ::unsetenv("DESKTOP_STARTUP_ID");
    std::vector<std::string> environment;
    if (id) {
        environment.push_back("DESKTOP_STARTUP_ID=" + *id);
    }
    Gui::ChildProcess probe;
    std::vector<std::string> command{WINDOW_STARTUP_PROBE};
    if (!withWindow) {
        command.emplace_back("--no-window");
    }
    const std::string started = probe.Start(command, "", environment);
    if (!started.empty()) {
        ADD_FAILURE() << started;
        return run;
    }
    // Bounds a probe that hangs; it ends as soon as its windows are shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(run.status = probe.Ended()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!run.status) {
        run.status = probe.Stop();
        ADD_FAILURE() << "the probe did not end within 60 s";
    }
    run.output = probe.Output();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        for (auto [prefix, value] : {std::pair{"window=", &run.window}, std::pair{"before=", &run.variableBefore},
                                     std::pair{"after=", &run.variableAfter}}) {
            if (line.starts_with(prefix)) {
                *value = line.substr(std::string_view(prefix).size());
            }
        }
    }

    Gui::Sync(display);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    ZEK::Testing::StartupMessageAssembler assembler;
    bool mapped = false;
    // Whether the probe's window had been mapped before the first piece of
    // each message, by the window that names its sender.
    std::map<::Window, bool> mappedAtBegin;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && std::to_string(event.xmap.window) == run.window) {
            mapped = true;
        }
        if (event.type != ClientMessage || event.xclient.format != 8 ||
            (event.xclient.message_type != begin && event.xclient.message_type != more)) {
            continue;
        }
        const bool begins = event.xclient.message_type == begin;
        if (begins) {
            mappedAtBegin[event.xclient.window] = mapped;
        }
        if (std::optional<std::string> text = assembler.Add(
                event.xclient.window, begins, std::string_view(event.xclient.data.b, sizeof event.xclient.data.b))) {
            run.messages.push_back(SentMessage{std::move(*text), mappedAtBegin[event.xclient.window]});
        }
    }
    EXPECT_EQ(assembler.Incomplete(), "") << "messages without their nul byte";
    EXPECT_EQ(assembler.Stray(), 0u) << "pieces of messages that did not begin";
    EXPECT_EQ(mapped, withWindow) << "the probe's first window " << run.window;
    return run;
}

TEST(StartupNotificationGuiTest, TheFirstWindowShownEndsTheIdTheProgramWasStartedWithOnce)
{
    const std::string twoWholePieces = "two-whole-pieces-and-its-nul-";
    ASSERT_EQ(std::string("remove: ID=").size() + twoWholePieces.size(), 40u);
    // An id of a desktop; one of several pieces with every byte the
    // protocol escapes, and bytes beyond ASCII; one whose message fills two
    // pieces, so that its nul byte comes in a third.
    for (const std::string& id :
         {std::string("firmware-updater-1234-host_TIME4711"),
          std::string("with blank \"quoted\" back\\slash Gr\u00fc\u00dfe_TIME9"), twoWholePieces}) {
        SCOPED_TRACE(id);
        const ProbeRun run = RunProbe(id);
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_EQ(run.messages.size(), 1u) << "messages: " << run.messages.size();
        const ZEK::Testing::StartupMessage read = ZEK::Testing::ReadStartupMessage(run.messages[0].text);
        EXPECT_EQ(read.type, "remove") << run.messages[0].text;
        EXPECT_EQ(read.values, (std::map<std::string, std::string>{{"ID", id}})) << run.messages[0].text;
        EXPECT_TRUE(run.messages[0].afterMap) << "sent before the window was mapped";
        // Taken out of the environment as the program started: neither a
        // program it starts before its window nor one after finds it.
        EXPECT_EQ(run.variableBefore, "unset");
        EXPECT_EQ(run.variableAfter, "unset");
    }
}

// A second start that hands its command line over, or one that fails before
// its window, ends too: the desktop's feedback does not wait for its
// time-out.
TEST(StartupNotificationGuiTest, AProcessThatEndsWithoutAWindowEndsItsIdAsItExits)
{
    const std::string id = "handed-over_TIME815";
    const ProbeRun run = RunProbe(id, false);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.messages.size(), 1u) << "messages: " << run.messages.size();
    const ZEK::Testing::StartupMessage read = ZEK::Testing::ReadStartupMessage(run.messages[0].text);
    EXPECT_EQ(read.type, "remove") << run.messages[0].text;
    EXPECT_EQ(read.values, (std::map<std::string, std::string>{{"ID", id}})) << run.messages[0].text;
    EXPECT_EQ(run.variableBefore, "unset");
}

TEST(StartupNotificationGuiTest, AStartWithoutAnIdSendsNothing)
{
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(id ? "empty id" : "no variable");
        const ProbeRun run = RunProbe(id);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.messages.empty()) << run.messages[0].text;
        EXPECT_EQ(run.variableAfter, "unset");
    }
}

} // namespace
