// The value formats of the XML description's attributes.
#pragma once

#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK::XmlValueFormats {

// True only for exactly "True".
bool ReadFlag(const WString& text);
// The leading decimal number (optional white space and sign, digits with an
// optional point, an optional exponent); 0 without one. Held to the float range.
float ReadFloat(const WString& text);
// Optional white space and sign, then decimal digits up to the first other
// character; 0 without digits. Held to the 32-bit range.
std::int32_t ReadDecimalInteger(const WString& text);
// "0x" (lower-case x) and at most four hexadecimal digits as an unsigned value;
// otherwise the decimal integer.
std::int32_t ReadInteger(const WString& text);
// A text longer than two characters beginning with "0x" or "0X": the rest in
// base 16; otherwise base 10. An optional "-", then the digits of the base up
// to the first other character; no digit or a value outside the 32-bit signed
// range gives 0.
std::int32_t ReadLocaleNumber(const WString& text);
// The colour that ColorT<float>::FromString makes of the text from all
// channels 0: two hexadecimal digits set alpha, six red, green and blue, eight
// all four, with or without "0x"; other lengths leave it all 0.
ColorT<float> ReadColor(const WString& text);

} // namespace ZEK::XmlValueFormats
