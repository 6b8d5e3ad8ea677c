// The display decision and the in-memory backend: events of gone windows and
// drops on windows that do not take them never come out, a wake from another
// thread ends a wait, and frames reach the screen only when presented.
#include "Platform/Window/HeadlessBackend.h"
#include "Platform/Window/Window.h"

#include "Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace ZEK::Platform::Window {
namespace {

using Testing::ScopedVariable;

TEST(DisplayBackendTest, WithoutDisplayThereIsNoWindowEvenWhereAnOffscreenDriverWouldDo)
{
    for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedVariable noDisplay("DISPLAY", display);
        ScopedVariable offscreen("SDL_VIDEODRIVER", "offscreen");
        EXPECT_FALSE(HasDisplay());
        EXPECT_EQ(CreateDisplayBackend(), nullptr);
    }
}

// Why no window can be had: no display set, or the one named not answering.
TEST(DisplayBackendTest, TheMissingDisplayIsDescribedAsNotSetOrNotAnswering)
{
    struct Case {
        std::optional<std::string> display;
        const char* described;
    };
    const Case cases[] = {
        {std::nullopt, "no display is set (DISPLAY is not set)"},
        {"", "no display is set (DISPLAY is empty)"},
        {":97", "the display \":97\" that DISPLAY names does not answer"},
    };
    for (const Case& c : cases) {
        ScopedVariable display("DISPLAY", c.display);
        EXPECT_EQ(DescribeMissingDisplay(), c.described);
    }
}

TEST(HeadlessBackendTest, EventsOfGoneWindowsAndRefusedDropsAreNotDelivered)
{
    HeadlessBackend backend;
    auto kept = backend.CreateWindow({});
    auto gone = backend.CreateWindow({});
    const std::uint32_t goneId = gone->GetId();
    Event event;
    event.type = EventType::Expose;
    event.window = goneId;
    backend.Post(event);
    gone.reset();
    event.type = EventType::DropFile;
    event.window = kept->GetId();
    event.paths = {"/tmp/refused"};
    backend.Post(event);
    Event out;
    EXPECT_FALSE(backend.WaitEvent(out, 0));
    kept->SetAcceptDrops(true);
    event.paths = {"/tmp/taken"};
    backend.Post(event);
    ASSERT_TRUE(backend.WaitEvent(out, 0));
    EXPECT_EQ(out.type, EventType::DropFile);
    EXPECT_EQ(out.paths, std::vector<std::string>{"/tmp/taken"});
    EXPECT_FALSE(backend.WaitEvent(out, 0));
}

TEST(HeadlessBackendTest, AWakeFromAnotherThreadEndsAWait)
{
    HeadlessBackend backend;
    std::thread waker([&] { backend.Wake(); });
    Event out;
    // A timeout far longer than any test: only the wake ends it.
    ASSERT_TRUE(backend.WaitEvent(out, 600000));
    EXPECT_EQ(out.type, EventType::Wake);
    waker.join();
}

TEST(HeadlessBackendTest, FramesReachTheScreenWhenPresented)
{
    HeadlessBackend backend;
    WindowParams params;
    params.client = {0, 0, 4, 3};
    auto window = backend.CreateWindow(params);
    auto& headless = *backend.Find(window->GetId());
    // A 4 x 3 frame in premultiplied ARGB (blue, green, red, alpha in memory).
    std::uint8_t frame[3][16] = {};
    for (auto& row : frame) {
        for (int x = 0; x < 4; ++x) {
            row[x * 4 + 0] = 0x30;
            row[x * 4 + 1] = 0x20;
            row[x * 4 + 2] = 0x10;
            row[x * 4 + 3] = 0xFF;
        }
    }
    window->CopyFromFrame(&frame[0][0], 16, 4, 3, 1, 1, 2, 5);
    EXPECT_EQ(headless.GetScreenPixel(1, 1), 0u);
    window->Present();
    EXPECT_EQ(headless.GetScreenPixel(1, 1), 0x102030u);
    EXPECT_EQ(headless.GetScreenPixel(2, 2), 0x102030u);
    EXPECT_EQ(headless.GetScreenPixel(0, 1), 0u);
    EXPECT_EQ(headless.GetScreenPixel(3, 1), 0u);
    // The rectangle was cut to the frame.
    EXPECT_EQ(headless.GetPresents().back(), (std::vector<Rect>{{1, 1, 2, 2}}));
}

TEST(HeadlessBackendTest, AShownWindowTakesTheFocus)
{
    HeadlessBackend backend;
    auto first = backend.CreateWindow({});
    auto second = backend.CreateWindow({});
    first->Show(true);
    EXPECT_TRUE(first->HasFocus());
    second->Show(true);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
    second.reset();
    EXPECT_EQ(backend.GetFocusWindow(), 0u);
}

} // namespace
} // namespace ZEK::Platform::Window
