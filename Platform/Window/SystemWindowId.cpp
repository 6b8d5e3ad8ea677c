#include "Platform/Window/SystemWindowId.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xutil.h>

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

bool SetX11WindowClass(SDL_Window* window, const std::string& instanceName, const std::string& className)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // Xlib copies the strings; it only wants them writable by type.
    std::string instance = instanceName;
    std::string name = className;
    XClassHint hint{instance.data(), name.data()};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
    XFlush(info.info.x11.display);
    return true;
}

} // namespace ZEK::Platform::Window
