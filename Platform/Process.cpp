#include "Platform/Process.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace ZEK::Platform {

namespace {

std::atomic<std::int32_t> g_exitCode{0};

std::string QuoteArgument(const std::string& argument)
{
    if (argument.find(' ') == std::string::npos)
        return argument;
    const std::size_t equals = argument.find('=');
    if (!argument.empty() && argument[0] == '-' && equals != std::string::npos)
        return argument.substr(0, equals + 1) + '"' + argument.substr(equals + 1) + '"';
    return '"' + argument + '"';
}

} // namespace

std::string GetExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetExecutableFolder()
{
    const std::string path = GetExecutablePath();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string GetCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return JoinCommandLine(arguments);
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += QuoteArgument(arguments[i]);
    }
    return line;
}

std::int32_t GetExitCode() { return g_exitCode.load(std::memory_order_acquire); }

void SetExitCode(std::int32_t code) { g_exitCode.store(code, std::memory_order_release); }

} // namespace ZEK::Platform
