#include "Platform/Window/SystemWindowId.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace ZEK::Platform::Window {

std::uint64_t GetX11WindowId(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.info.x11.window);
}

} // namespace ZEK::Platform::Window
