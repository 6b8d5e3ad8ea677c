// Helpers of the GUI tests that drive a system window on the program's own
// X server: its event loop run until a condition holds, and areas of its
// client area in screen coordinates.
#pragma once

#include "Support/Gui/Pixels.h"
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <chrono>

namespace ZEK::Test {

// Runs the event loop until done says so; false after 10 s.
template <class Done>
bool RunWindowLoopUntil(Platform::Window::Backend& backend, const Done& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        OSWindow::RunEventLoopOnce(backend);
    }
    return true;
}

// area of window's client area in screen coordinates.
inline PixelRect InClientArea(const OSWindow& window, PixelRect area)
{
    const Platform::Window::Rect client = window.GetPlatformWindow()->GetClientRect();
    return {client.x + area.x, client.y + area.y, area.width, area.height};
}

} // namespace ZEK::Test
