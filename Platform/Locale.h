// The user's locale as a Windows locale id (LCID), taken from the environment
// the way POSIX programs choose their message language.
#pragma once

#include <cstdint>
#include <string_view>

namespace ZEK::Platform {

// English (United States), the id for "C", "POSIX" and unknown languages.
inline constexpr std::uint32_t kDefaultLcid = 0x0409;

// The locale id of a POSIX locale name such as "de_AT.UTF-8" or "fr@euro": the
// exact language and country when known, else the language's default
// country, else kDefaultLcid.
std::uint32_t LcidFromLocaleName(std::string_view name);

// The locale id of the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty.
std::uint32_t GetUserDefaultLcid();

} // namespace ZEK::Platform
