// The user's locale as a Windows locale id (LCID), taken from the environment
// the way POSIX programs choose their message language, and how it writes
// numbers.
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

// How a locale writes numbers: the character before the decimals and the one
// between groups of thousands (0 for none).
struct NumberSeparators {
    char32_t decimal = U'.';
    char32_t grouping = 0;
    bool operator==(const NumberSeparators&) const = default;
};

// The separators of the locale the C library finds for numbers in the
// environment (LC_ALL, LC_NUMERIC, LANG: the first set and not empty); "."
// and no grouping where it finds none or cannot load it (a locale not installed is
// written as "C" writes it, as by every program of the desktop).
NumberSeparators GetUserNumberSeparators();

} // namespace ZEK::Platform
