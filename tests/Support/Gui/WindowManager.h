// A window manager on the test program's own X server, for the tests whose
// behaviour depends on one (focus, grabs, placement, decoration, iconic
// windows, another program's window on top): openbox, or twm (which says
// nothing of its frames: no _NET_FRAME_EXTENTS, no _NET_SUPPORTED), started
// after Xvfb on DISPLAY with a configuration of the test's own (the user's is
// not read) and ended by its process id. Windows it managed stay on the
// server, undecorated, when it ends.
#pragma once

#include "Support/Gui/ChildProcess.h"

#include <string>

namespace ZEK::Test {

enum class WindowManagerKind { kOpenbox, kTwm };

class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts the window manager and waits until it manages the screen (it
    // frames a window mapped then; openbox has named its check window on the
    // root window too). Empty on success, otherwise what went wrong, with the
    // window manager's own output.
    std::string Start(WindowManagerKind kind = WindowManagerKind::kOpenbox);
    // Ends it and waits until it has let the screen go.
    void Stop();
    bool Running() const { return mProcess.Running(); }

private:
    ChildProcess mProcess;
    std::string mFolder;
};

} // namespace ZEK::Test
