// The bare window of the start-up benchmark, its baseline, started as its own
// process: one 800 x 630 SDL window made with the window layer's hints, a
// Cairo image surface filled with the skin's panel colour, copied into the
// window's surface and presented. Benchmark code: it calls SDL and Cairo
// directly.
//
//   BareWindow <fd> exit|idle
//
// Writes one byte to <fd> once the frame is presented (SDL's present waits
// for the X server), then exits, or with "idle" keeps waiting for events as
// the framework's event loop does (a wait ended at least every 33 ms) until
// the process is ended.
#include <SDL2/SDL.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 630;
// Beside the skinned window on a screen wide enough for both.
constexpr int kLeft = 850;
// The framework event loop's tick.
constexpr int kTickMilliseconds = 33;
// The skin's panel colour (C.panel).
constexpr double kRed = 0x28 / 255.0;
constexpr double kGreen = 0x2C / 255.0;
constexpr double kBlue = 0x34 / 255.0;

int Fail(const char* what)
{
    std::fprintf(stderr, "BareWindow: %s: %s\n", what, SDL_GetError());
    return 1;
}

int Run(int signalFd, bool idle)
{
    // The hints the window layer sets.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Fail("no display");
    }
    SDL_Window* window = SDL_CreateWindow("Bare", kLeft, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_Quit();
        return Fail("no window");
    }
    SDL_ShowWindow(window);

    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cairo = cairo_create(frame);
    cairo_set_source_rgb(cairo, kRed, kGreen, kBlue);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(frame);

    int result = 0;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface ||
        SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(frame),
                          cairo_image_surface_get_stride(frame), surface->format->format, surface->pixels,
                          surface->pitch) != 0 ||
        SDL_UpdateWindowSurface(window) != 0) {
        result = Fail("the frame could not be presented");
    } else {
        const char presented = 1;
        if (write(signalFd, &presented, 1) != 1) {
            result = Fail("the frame could not be signalled");
        }
    }
    cairo_surface_destroy(frame);

    SDL_Event event;
    bool running = idle && result == 0;
    while (running) {
        if (SDL_WaitEventTimeout(&event, kTickMilliseconds) && event.type == SDL_QUIT) {
            running = false;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return result;
}

} // namespace

// SDL's D-Bus connection keeps memory the library only frees at its own
// shutdown; the leak checker of a sanitized build leaves it alone.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[2]) != "exit" && std::string(argv[2]) != "idle")) {
        std::fprintf(stderr, "usage: BareWindow <fd> exit|idle\n");
        return 2;
    }
    return Run(std::atoi(argv[1]), std::string(argv[2]) == "idle");
}
