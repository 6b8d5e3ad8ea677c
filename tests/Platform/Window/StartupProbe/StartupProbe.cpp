// A program of the window layer alone, for the start-up notification tests:
// it shows a top-level window through the display backend, as the programs
// show their main window, then a second one, as they show a dialog. It writes
// on standard output the lines "window=" and the X id of the first window,
// and "before=" and "after=" and what a program it starts finds in
// DESKTOP_STARTUP_ID before the first window and after both ("unset" when the
// variable is not there), then ends with 0 once the backend is closed (the
// server has handled every request it sent). Given "--no-window" it shows
// none and ends at once, as a start that hands its command line to another
// instance or fails before its window.
#include "Platform/Process.h"
#include "Platform/Window/Window.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

namespace Win = ZEK::Platform::Window;

std::string VariableInChild()
{
    ZEK::Platform::RunOptions options;
    options.captureOutput = true;
    const ZEK::Platform::ProcessResult result =
        ZEK::Platform::RunProcess({"sh", "-c", "printf %s \"${DESKTOP_STARTUP_ID-unset}\""}, options);
    return result.Succeeded() ? result.output : "the child failed: " + result.error;
}

std::unique_ptr<Win::Window> ShowWindow(Win::Backend& backend, const char* title, std::int32_t x)
{
    Win::WindowParams params;
    params.title = title;
    params.client = {x, 0, 120, 80};
    std::unique_ptr<Win::Window> window = backend.CreateWindow(params);
    if (window) {
        window->Show(true);
    }
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string before = VariableInChild();
    if (argc > 1 && std::string(argv[1]) == "--no-window") {
        std::cout << "before=" << before << "\n";
        return 0;
    }
    std::unique_ptr<Win::Backend> backend = Win::CreateDisplayBackend();
    if (!backend) {
        std::cerr << "startup-probe: no display\n";
        return 2;
    }
    std::unique_ptr<Win::Window> main = ShowWindow(*backend, "startup-probe-main", 0);
    std::unique_ptr<Win::Window> dialog = ShowWindow(*backend, "startup-probe-dialog", 200);
    if (!main || !dialog || !main->IsVisible() || !dialog->IsVisible()) {
        std::cerr << "startup-probe: the windows were not shown\n";
        return 3;
    }
    std::cout << "window=" << main->GetSystemId() << "\nbefore=" << before << "\nafter=" << VariableInChild() << "\n";
    dialog.reset();
    main.reset();
    backend.reset();
    return 0;
}
