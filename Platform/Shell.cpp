/*
 * Checks a target and then passes it to an opener program through RunProcess as a single argument.
 * The check yields a reason for refusal or an empty string, and nothing is started unless it is
 * empty. The outcome of the run is then turned into opened or an error text.
 */
#include "Platform/Shell.h"

#include "Platform/Process.h"

#include <sys/stat.h>

#include <cctype>
#include <vector>

namespace ZEK::Platform {

namespace {

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// C0 controls, DEL, and the C1 controls in their UTF-8 form (C2 80 .. C2 9F).
bool HasControlCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::string CheckShellOpenTarget(std::string_view target)
{
    if (target.empty()) {
        return "the target is empty";
    }
    // The opener would read such a target as an option instead of something to open.
    if (target.front() == '-') {
        return "the target starts with \"-\"";
    }
    if (HasControlCharacter(target)) {
        return "the target holds a control character";
    }
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(target, scheme)) {
            return target.size() > scheme.size() ? std::string() : std::string("the address names no host");
        }
    }
    if (target.front() != '/') {
        return "the target is neither an http or https address nor an absolute path";
    }
    struct stat info{};
    const std::string path(target);
    // The control character test above has already refused null bytes, so stat sees the whole
    // target. Devices, sockets and pipes are turned away even though they exist.
    if (::stat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        return "no file or folder exists at the path";
    }
    return {};
}

ShellOpenResult OpenWithShell(std::string_view target, std::string_view opener, std::int32_t timeoutMilliseconds)
{
    ShellOpenResult result;
    result.error = CheckShellOpenTarget(target);
    if (!result.error.empty()) {
        return result;
    }
    RunOptions options;
    options.timeoutMilliseconds = timeoutMilliseconds;
    const ProcessResult run = RunProcess({std::string(opener), std::string(target)}, options);
    switch (run.status) {
    case ProcessResult::Status::kExited:
        if (run.exitCode == 0) {
            result.opened = true;
        } else {
            result.error = std::string(opener) + " failed with exit status " + std::to_string(run.exitCode);
        }
        break;
    case ProcessResult::Status::kSignalled:
        // For this status exitCode carries the signal number, not an exit status.
        result.error = std::string(opener) + " ended by signal " + std::to_string(run.exitCode);
        break;
    // An opener may stay in the foreground as long as the document is open, so reaching the
    // timeout counts as success.
    case ProcessResult::Status::kStillRunning:
        result.opened = true;
        break;
    case ProcessResult::Status::kNotStarted:
        result.error = run.error;
        break;
    }
    return result;
}

} // namespace ZEK::Platform
