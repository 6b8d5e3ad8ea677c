// The frame around a top-level window of the window layer on a real X
// server (the program's own Xvfb, registered by WindowGuiTests.cpp): under a
// window manager that decorates it (openbox) the window knows its frame
// before it is shown, as the window manager then draws it, asking for it
// moves nothing, and the window appears right where it is to be, without a
// jump after; without a window manager the frame is the client area.
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/WindowManager.h"

#include <memory>
#include <optional>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

TEST(WindowFrameGui, AWindowKnowsItsFrameBeforeItIsShownAndItsClientAreaLandsWhereAsked)
{
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "without a window manager");
        Gui::WindowManager manager;
        if (managed) {
            ASSERT_EQ(manager.Start(), "");
        }
        Gui::MappingWatch watch;
        const std::unique_ptr<Win::Backend> backend = Win::CreateDisplayBackend();
        ASSERT_TRUE(backend);
        Win::WindowParams params;
        params.title = "zek-window-frame-gui";
        params.client = {300, 200, 200, 100};
        const std::unique_ptr<Win::Window> window = backend->CreateWindow(params);
        ASSERT_TRUE(window);

        const Win::Rect expected = window->GetFrameRect();
        // The window manager's answer moved nothing: every event it brought
        // is handled by now.
        Win::Event event;
        while (backend->WaitEvent(event, 0)) {
        }
        EXPECT_EQ(window->GetClientRect(), params.client);
        if (managed) {
            // A title bar above, a border on each side.
            EXPECT_GT(params.client.y - expected.y, 0);
            EXPECT_GT(params.client.x - expected.x, 0);
            EXPECT_GT(expected.width, params.client.width);
        } else {
            EXPECT_EQ(expected, params.client);
        }

        window->Show(true);
        EXPECT_TRUE(Gui::RunWindowLoopUntil(
            *backend, [&] { return window->GetClientRect() == params.client && window->GetFrameRect() == expected; }))
            << window->GetFrameRect().x << "," << window->GetFrameRect().y << " expected " << expected.x << ","
            << expected.y;
        // It was there as it appeared.
        const std::optional<Gui::PixelRect> mapped = watch.PlaceWhenMapped(window->GetSystemId());
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(mapped->x, expected.x);
        EXPECT_EQ(mapped->y, expected.y);
    }
}

} // namespace
} // namespace ZEK
