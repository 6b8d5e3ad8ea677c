// A plain Xlib window on a connection of its own, standing in for the
// application's window in the tests of the GUI test support.
#pragma once

#include "Support/Gui/XConnection.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace ZEK::Test {

class TestWindow {
public:
    // Maps a window at the root point (x, y) filled with background (0xRRGGBB
    // on the 24-bit true-colour screen) and waits until it is exposed.
    TestWindow(int x, int y, int width, int height, unsigned long background, bool map = true)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = background;
        attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                                KeyPressMask | KeyReleaseMask | FocusChangeMask;
        m_window = XCreateWindow(m_connection, m_connection.Root(), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWEventMask, &attributes);
        if (map) {
            XMapWindow(m_connection, m_window);
            XEvent event;
            m_exposed = NextEventWhere(m_connection, event, [this](const XEvent& e) {
                return e.type == Expose && e.xexpose.window == m_window && e.xexpose.count == 0;
            });
        }
    }
    ~TestWindow() { XDestroyWindow(m_connection, m_window); }

    Display* Connection() const { return m_connection; }
    Window Id() const { return m_window; }
    bool Exposed() const { return m_exposed; }

    // Fills rect with rgb (0xRRGGBB) and waits until the server has drawn it.
    void Fill(int x, int y, int width, int height, unsigned long rgb)
    {
        GC gc = XCreateGC(m_connection, m_window, 0, nullptr);
        XSetForeground(m_connection, gc, rgb);
        XFillRectangle(m_connection, m_window, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreeGC(m_connection, gc);
        XSync(m_connection, False);
    }

    // The next event of the window's connection of type, waiting with a bound.
    bool Next(int type, XEvent& event)
    {
        return NextEventWhere(m_connection, event, [type](const XEvent& e) { return e.type == type; });
    }

private:
    XConnection m_connection;
    Window m_window = None;
    bool m_exposed = false;
};

} // namespace ZEK::Test
