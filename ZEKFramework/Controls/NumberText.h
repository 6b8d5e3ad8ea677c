// Numbers as a person reads and types them in a number field: shown with the
// decimal separator of the user's locale, and read back from that form or
// with "." (which many type whatever their locale writes), refusing with a
// reason whatever would have to be guessed at. Descriptions and other stored
// files never see these texts: they keep ".".
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <optional>

namespace ZEK::NumberText {

// How numbers are written: the character before the decimals and the one
// between groups of thousands (0 for none).
struct Separators {
    WChar decimal = u'.';
    WChar grouping = 0;
};

// The user's locale's separators (Platform::GetUserNumberSeparators); a
// separator beyond the 16-bit characters counts as the "C" locale's.
Separators GetUserSeparators();

// value with places digits after the decimal separator, rounded as printf
// rounds; no grouping.
WString Format(double value, std::int32_t places, const Separators& separators);

// What a typed text means: the number, or why it is refused (a sentence
// that names the text).
struct Reading {
    std::optional<double> value;
    WString reason;
};

// Reads a typed number: blanks around it, one sign ("-" or "+"), digits with
// at most one decimal separator, which is the locale's or ".". A "." where
// the locale groups thousands with "." is refused when it could be either
// (one to three digits, not starting with 0, then "." and three digits:
// "1.000"); so is a decimal separator of another locale (a "," where the
// locale writes "."). wholeOnly refuses decimals other than zeros, and a
// refusal then says that the field takes whole numbers. An empty
// text has neither value nor reason.
Reading Parse(const WString& text, const Separators& separators, bool wholeOnly);

} // namespace ZEK::NumberText
