/*
 * Answers questions about the running process from /proc, converts between an argument list and
 * one line of text, and keeps the process's exit code. The folder functions all derive from
 * GetExecutablePath, so an unreadable link gives empty results throughout. JoinCommandLine and
 * SplitCommandLine are inverses and must change together: what QuoteArgument escapes, the splitter
 * has to undo.
 */
#include "Platform/Process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace ZEK::Platform {

namespace {

std::atomic<std::int32_t> g_exitCode{0};

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text a "b becomes "a \"b" with its outer quotation marks. An empty argument becomes "", as
// otherwise it would vanish between two blanks.
std::string QuoteArgument(const std::string& argument)
{
    const bool plain = !argument.empty() && std::none_of(argument.begin(), argument.end(), [](char c) {
        return IsWhiteSpace(c) || c == '"' || c == '\\';
    });
    if (plain) {
        return argument;
    }
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

std::string GetExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        // readlink cuts a long path short without an error and adds no terminating null. A result
        // that fills the buffer may therefore be cut, so it is read again with twice the room.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetExecutableFolder()
{
    const std::string path = GetExecutablePath();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    // An executable directly in the root has its only slash at 0; keeping one character gives "/"
    // and not an empty text.
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string GetDataFolder()
{
    const std::string path = GetExecutablePath();
    const std::filesystem::path executable(path);
    const std::filesystem::path folder = executable.parent_path();
    // For /usr/bin/name this tries /usr/share/name. The error_code overload makes a failed check
    // count as "no such folder" without throwing.
    if (folder.filename() == "bin") {
        const std::filesystem::path data = folder.parent_path() / "share" / executable.filename();
        std::error_code error;
        if (std::filesystem::is_directory(data, error)) {
            return data.string();
        }
    }
    return GetExecutableFolder();
}

std::string GetCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Each argument ends with a null character, so two in a row yield an empty argument, which is
    // kept.
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return JoinCommandLine(arguments);
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += QuoteArgument(arguments[i]);
    }
    return line;
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsWhiteSpace(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            return arguments;
        }
        std::string argument;
        bool quoted = false;
        // Quotation marks only switch the state and do not end the argument: "a b"c is the single
        // argument a bc. A quotation mark left open runs to the end of the line.
        for (; i < line.size() && (quoted || !IsWhiteSpace(line[i])); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                argument += line[++i];
            } else {
                argument += c;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

void OpenMissingStandardDescriptors()
{
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means the descriptor is closed; on any other outcome it is left as it is.
        if (::fcntl(standard, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lowest free number: the closed one, as those below it are open.
        const int opened = ::open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != standard) {
            ::dup2(opened, standard);
            ::close(opened);
        }
    }
}

std::int32_t GetExitCode()
{
    return g_exitCode.load(std::memory_order_acquire);
}

void SetExitCode(std::int32_t code)
{
    // Release here pairs with acquire in GetExitCode: a thread that reads this code also sees what
    // was written before it was set.
    g_exitCode.store(code, std::memory_order_release);
}

void EndProcessNow(std::int32_t code)
{
    ::_exit(code);
}

} // namespace ZEK::Platform
