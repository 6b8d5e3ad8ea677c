// The X11 id of an SDL window, kept apart from the rest of the layer: the
// X11 headers it needs define macros (FocusIn, Expose, None) that clash with
// the layer's own names.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace ZEK::Platform::Window {

// The X11 window behind an SDL window; 0 when it is not an X11 window.
std::uint64_t GetX11WindowId(SDL_Window* window);

} // namespace ZEK::Platform::Window
