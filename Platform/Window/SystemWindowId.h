// The X11 side of an SDL window, kept apart from the rest of the layer: the
// X11 headers it needs define macros (FocusIn, Expose, None) that clash with
// the layer's own names.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace ZEK::Platform::Window {

// The X11 window behind an SDL window; 0 when it is not an X11 window.
std::uint64_t GetX11WindowId(SDL_Window* window);

// Gives an X11 window the class by which a desktop matches it to its
// program's entry (WM_CLASS: instance name, class name); false when it is
// not an X11 window. Set before the window is shown: window managers read it
// when the window is mapped.
bool SetX11WindowClass(SDL_Window* window, const std::string& instanceName, const std::string& className);

} // namespace ZEK::Platform::Window
