#include "Support/Gui/KeyboardLayout.h"

#include "Support/Gui/ChildProcess.h"

#include <sys/wait.h>

namespace ZEK::Test {

namespace {

// Runs setxkbmap for layout to its end; empty on success.
std::string SetLayout(const std::string& layout)
{
    ChildProcess setxkbmap;
    const std::string started = setxkbmap.Start({"setxkbmap", layout}, "x11-xkb-utils");
    if (!started.empty()) {
        return started;
    }
    const std::optional<int> status = setxkbmap.Wait();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return "setxkbmap " + layout + " " + ChildProcess::ExitText(status.value_or(0)) + ": " + setxkbmap.Output();
    }
    return {};
}

} // namespace

KeyboardLayout::KeyboardLayout(const std::string& layout) : mError(SetLayout(layout)) {}

KeyboardLayout::~KeyboardLayout()
{
    SetLayout("us");
}

} // namespace ZEK::Test
