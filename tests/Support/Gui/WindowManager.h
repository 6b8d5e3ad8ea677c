// A window manager on the test program's own X server, for the tests whose
// behaviour depends on one (focus, grabs, placement, decoration, iconic
// windows, another program's window on top): openbox, started after Xvfb on
// DISPLAY with its default configuration (the user's own is not read) and
// ended by its process id. Windows it managed stay on the server, undecorated,
// when it ends.
#pragma once

#include "Support/Gui/ChildProcess.h"

#include <string>

namespace ZEK::Test {

class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts openbox and waits until it manages the screen (it has named its
    // check window on the root window). Empty on success, otherwise what
    // went wrong, with openbox's own output.
    std::string Start();
    // Ends it and waits until it has let the screen go.
    void Stop();
    bool Running() const { return mProcess.Running(); }

private:
    ChildProcess mProcess;
    std::string mFolder;
};

} // namespace ZEK::Test
