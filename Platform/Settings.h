// The application's settings: named byte values in sections, kept in one
// small file under the user's configuration folder
// ($XDG_CONFIG_HOME/<application>/settings, or ~/.config when that variable
// is unset or not absolute). The file is text: "[section]" lines, then
// "name=<hex bytes>" lines. Every write replaces the whole file through a
// temporary file renamed into place, so a failed write leaves the old one; the
// file is its owner's only (0600) and the folders made for it too (0700).
//
// A file that is there but cannot be used (a symbolic link, which is never
// followed, no regular file, unreadable, or larger than 1 MiB) is left as it
// is: reads find nothing in it, writes are refused, and standard error says
// so once per file and run.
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

// Stores a value, creating the file and its folders as needed. False when a
// section or name is empty or holds a control character, "[", "]" or "=",
// when the file is left alone, or when it cannot be written.
bool WriteBinary(const std::string& path, std::string_view section, std::string_view name,
                 std::span<const std::uint8_t> value);

} // namespace ZEK::Platform::Settings
