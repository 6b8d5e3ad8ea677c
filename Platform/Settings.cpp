#include "Platform/Settings.h"

#include "Platform/File.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ZEK::Platform::Settings {

namespace {

bool IsKey(std::string_view key)
{
    if (key.empty()) {
        return false;
    }
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '[' || c == ']' || c == '=') {
            return false;
        }
    }
    return true;
}

// Creates every missing folder of path (the last component included).
bool MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return GetPathKind(path) == PathKind::Directory;
        }
    }
}

std::optional<std::string> ReadText(const std::string& path)
{
    const int descriptor = OpenFile(path, false, false, false);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::int64_t got = ReadFile(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            CloseFile(descriptor);
            if (got < 0) {
                return std::nullopt;
            }
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // A settings file is small; anything far larger is not ours.
        if (text.size() > (1u << 20)) {
            CloseFile(descriptor);
            return std::nullopt;
        }
    }
}

struct Line {
    std::string section;
    std::string name;
    std::string text;
};

// The file's lines, each with the section it belongs to and, for a value
// line, its name.
std::vector<Line> ParseLines(const std::string& text)
{
    std::vector<Line> lines;
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        Line line;
        line.text = text.substr(start, end - start);
        if (line.text.size() >= 2 && line.text.front() == '[' && line.text.back() == ']') {
            section = line.text.substr(1, line.text.size() - 2);
        } else if (const std::size_t equals = line.text.find('='); equals != std::string::npos) {
            line.name = line.text.substr(0, equals);
        }
        line.section = section;
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string GetSettingsPath(std::string_view application)
{
    if (!IsKey(application) || application == "." || application == ".." ||
        application.find('/') != std::string_view::npos) {
        return {};
    }
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/" + std::string(application) + "/settings";
}

std::optional<std::vector<std::uint8_t>> ReadBinary(const std::string& path, std::string_view section,
                                                    std::string_view name)
{
    const std::optional<std::string> text = ReadText(path);
    if (!text) {
        return std::nullopt;
    }
    for (const Line& line : ParseLines(*text)) {
        if (line.section != section || line.name.empty() || line.name != name) {
            continue;
        }
        const std::string_view hex = std::string_view(line.text).substr(line.name.size() + 1);
        if (hex.size() % 2 != 0) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> value;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            std::uint8_t byte = 0;
            const char* end = hex.data() + i + 2;
            const auto [stop, error] = std::from_chars(hex.data() + i, end, byte, 16);
            if (error != std::errc() || stop != end) {
                return std::nullopt;
            }
            value.push_back(byte);
        }
        return value;
    }
    return std::nullopt;
}

bool WriteBinary(const std::string& path, std::string_view section, std::string_view name,
                 std::span<const std::uint8_t> value)
{
    if (!IsKey(section) || !IsKey(name) || path.empty()) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string entry = std::string(name) + "=";
    for (const std::uint8_t byte : value) {
        entry += kDigits[byte >> 4];
        entry += kDigits[byte & 0xF];
    }

    std::vector<Line> lines = ParseLines(ReadText(path).value_or(std::string()));
    // Replace the entry where it stands, or add it at the end of its section,
    // or add the section.
    bool stored = false;
    std::size_t sectionEnd = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section) {
            continue;
        }
        if (lines[i].name == name) {
            lines[i].text = entry;
            stored = true;
            break;
        }
        sectionEnd = i + 1;
    }
    if (!stored) {
        Line line{std::string(section), std::string(name), entry};
        if (sectionEnd != std::string::npos) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), std::move(line));
        } else {
            lines.push_back({std::string(section), {}, "[" + std::string(section) + "]"});
            lines.push_back(std::move(line));
        }
    }
    std::string text;
    for (const Line& line : lines) {
        text += line.text;
        text += '\n';
    }
    return ReplaceFile(path, text.data(), text.size());
}

} // namespace ZEK::Platform::Settings
