// The desktop's start-up feedback for a program it started (X11 start-up
// notification): a desktop that starts the program from an entry with
// StartupNotify=true passes an id in DESKTOP_STARTUP_ID and shows that the
// program is starting until the program says, for that id, that it has
// started ("remove"), or its own time-out passes. The id is taken out of the
// environment as the process starts, before any thread or child exists, so
// that the programs it starts (a file dialog, a browser, a box process) never
// take it for theirs; the first top-level window shown ends it, and a process
// that ends without one ends it as it exits.
#pragma once

struct SDL_Window;

namespace ZEK::Platform::Window {

// Ends the start-up notification of the id the process was started with,
// once: the "remove" message for it, broadcast to the root window over the
// X connection of window, a top-level window just mapped. Nothing when the
// process was started without an id, or it was ended already. UI thread.
void EndX11StartupNotification(SDL_Window* window);

} // namespace ZEK::Platform::Window
