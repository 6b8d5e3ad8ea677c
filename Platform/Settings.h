// The application's settings: named byte values in sections, kept in one
// small file under the user's configuration folder
// ($XDG_CONFIG_HOME/<application>/settings, or ~/.config when that variable
// is unset or not absolute). The file is text: "[section]" lines, then
// "name=<hex bytes>" lines. Every write replaces the whole file through a
// temporary file renamed into place, so a failed write leaves the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform::Settings {

// The settings file of an application; empty when the application name is
// not a plain folder name or no configuration folder is known.
std::string GetSettingsPath(std::string_view application);

// The value stored under section and name in the file at path; nothing when
// the file, the section or the name is missing or the value is malformed.
std::optional<std::vector<std::uint8_t>> ReadBinary(const std::string& path, std::string_view section,
                                                    std::string_view name);

// Stores a value, creating the file and its folders (mode 0700) as needed.
// False when a section or name is empty or holds a control character, "[",
// "]" or "=", or when the file cannot be written.
bool WriteBinary(const std::string& path, std::string_view section, std::string_view name,
                 std::span<const std::uint8_t> value);

} // namespace ZEK::Platform::Settings
