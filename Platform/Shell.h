// Opening a web address or a file or folder with the desktop's default
// handler (xdg-open), started with an argument vector, never through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ZEK::Platform {

// Why target may not be handed to the desktop's opener, or empty when it may:
// an http or https address, or the absolute path of an existing file or
// folder; never empty, never starting with "-", never holding a control
// character.
std::string CheckShellOpenTarget(std::string_view target);

struct ShellOpenResult {
    bool opened = false;
    std::string error;
};

// Checks target (CheckShellOpenTarget) and runs opener with it as its one
// argument, waiting for the opener's end up to timeout (it usually hands the
// target on and ends; one still running then counts as started and is reaped
// when it ends). A refused target, a missing opener and an opener that fails
// give opened false with the reason.
ShellOpenResult OpenWithShell(std::string_view target, std::string_view opener = "xdg-open",
                              std::int32_t timeoutMilliseconds = 10000);

} // namespace ZEK::Platform
