/*
 * Stores byte values as hex text in a sectioned file and reads them back. Both directions load the
 * whole file through ReadText and split it with ParseLines. A read then decodes the first matching
 * line, while a write changes or adds one line and puts the joined text back with ReplaceFile.
 * Lines that a write does not concern, including ones with no "=", are carried through by their
 * text.
 */
#include "Platform/Settings.h"

#include "Platform/Debug.h"
#include "Platform/File.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>

namespace ZEK::Platform::Settings {

namespace {

// Refuses the characters that give a line its structure. A name holding "=" or a line break would
// be split differently when read back, and so would not be found again.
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

// A settings file is small; anything far larger is not ours.
constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Says once per path, on standard error, that a settings file is left alone.
void ReportLeftAlone(const std::string& path, const std::string& problem)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        const std::lock_guard guard(lock);
        // insert reports whether the path was new, so the test and the recording are one step
        // under the lock and two threads cannot both report it.
        if (!reported.insert(path).second) {
            return;
        }
    }
    WriteDebuggerOutput(path + ": the settings file " + problem +
                        "; it is left as it is, and this run's settings are not stored in it\n");
}

// The text of the file at path: empty when there is no file; nothing (and
// the file reported) when something is there that cannot be used as the
// settings file: a link, no regular file, unreadable or too large. Such a
// file is never replaced.
std::optional<std::string> ReadText(const std::string& path)
{
    std::string text;
    std::string problem;
    switch (ReadSmallFile(path, kMaxFileSize, text, problem)) {
    case SmallFile::Read:
        return text;
    case SmallFile::Missing:
        return std::string();
    default:
        ReportLeftAlone(path, problem);
        return std::nullopt;
    }
}

// text is the whole line without its line break. name stays empty for a section header or a line
// without "=".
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
        // Headers are tested first, so "[a=b]" opens a section and is not taken as a value. The
        // header line itself is counted as part of the section it opens, which WriteBinary relies
        // on to find a section without entries.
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
    // Beyond the key rules, ".", ".." and names with "/" are refused because they would lead
    // outside a folder of the application's own.
    if (!IsKey(application) || application == "." || application == ".." ||
        application.find('/') != std::string_view::npos) {
        return {};
    }
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead, so the path does not depend
    // on the current folder.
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
        // Header lines have an empty name; without the middle test a request for an empty name
        // would match one.
        if (line.section != section || line.name.empty() || line.name != name) {
            continue;
        }
        // Skips the name and its "=": for "pos=0aff" the value starts at 4 and decodes to the
        // bytes 10 and 255. An empty rest gives an empty value, which is different from nothing.
        const std::string_view hex = std::string_view(line.text).substr(line.name.size() + 1);
        if (hex.size() % 2 != 0) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> value;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            std::uint8_t byte = 0;
            const char* end = hex.data() + i + 2;
            const auto [stop, error] = std::from_chars(hex.data() + i, end, byte, 16);
            // from_chars stops quietly at the first character that is no digit, so "1g" would pass
            // as 1; requiring it to reach end rejects the pair.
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
    // A path without a slash, or with its only slash at the front, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolders(path.substr(0, slash))) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string entry = std::string(name) + "=";
    for (const std::uint8_t byte : value) {
        // The high half comes first, as ReadBinary expects: 0x2F is written as "2f".
        entry += kDigits[byte >> 4];
        entry += kDigits[byte & 0xF];
    }

    const std::optional<std::string> old = ReadText(path);
    if (!old) {
        return false;
    }
    std::vector<Line> lines = ParseLines(*old);
    // Replace the entry where it stands, or add it at the end of its section,
    // or add the section.
    bool stored = false;
    // Becomes the index after the last line seen in the section, or stays npos when the section
    // does not exist. With the lines "[a]", "x=01", "[b]", a new name in a goes in at index 2,
    // just before "[b]".
    std::size_t sectionEnd = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].section != section) {
            continue;
        }
        if (lines[i].name == name) {
            // Stopping at the first match agrees with ReadBinary, which also takes the first; a
            // later duplicate line stays but is not read.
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
        // Each line gets a line break, so a file whose last line lacked one gains it on the first
        // write.
        text += line.text;
        text += '\n';
    }
    return ReplaceFile(path, text.data(), text.size(), FileAccess::OwnerOnly);
}

} // namespace ZEK::Platform::Settings
