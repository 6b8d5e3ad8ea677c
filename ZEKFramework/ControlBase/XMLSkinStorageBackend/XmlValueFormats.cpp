/*
 * Turns attribute text into flags, numbers and colours. The number readers walk the text character
 * by character and stop at the first one that does not fit, so "12px" reads as 12, and they rely
 * on the terminating null to end the walk. None of them reports an error: text without digits
 * gives 0, and a value out of range is held at the limit or becomes 0, depending on the reader. No
 * state is kept between calls.
 */
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlValueFormats.h"

#include <cfloat>
#include <charconv>
#include <limits>
#include <string>

namespace ZEK::XmlValueFormats {

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The value of c as a digit of base, or -1.
int DigitValue(char16_t c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    // The comparison also rejects letters in base 10, where 'a' would give 10, and passes on the
    // -1 of a character that is no digit.
    return value < base ? value : -1;
}

} // namespace

bool ReadFlag(const WString& text)
{
    return text == u"True";
}

// Copies the accepted characters into a narrow buffer and converts that, so std::from_chars sees
// just the number and the result does not depend on the C locale.
float ReadFloat(const WString& text)
{
    const char16_t* p = text.GetString();
    while (IsSpace(*p)) {
        ++p;
    }
    std::string number;
    // A plus sign is dropped because std::from_chars does not accept a leading one.
    if (*p == u'+' || *p == u'-') {
        if (*p == u'-') {
            number += '-';
        }
        ++p;
    }
    bool hasDigits = false;
    for (; IsDigit(*p); ++p, hasDigits = true) {
        number += static_cast<char>(*p);
    }
    if (*p == u'.') {
        number += '.';
        for (++p; IsDigit(*p); ++p, hasDigits = true) {
            number += static_cast<char>(*p);
        }
    }
    if (!hasDigits) {
        return 0.0f;
    }
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-') {
            exponent += static_cast<char>(*q++);
        }
        // The exponent is taken over only when a digit follows, so "1.5em" still reads as 1.5.
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q) {
                exponent += static_cast<char>(*q);
            }
            number += exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large a magnitude is held at the limit; too small a one is 0.
        const bool negative = number[0] == '-';
        const std::size_t exponentAt = number.find('e');
        const bool tiny = exponentAt != std::string::npos && number[exponentAt + 1] == '-';
        value = tiny ? 0.0 : (negative ? -DBL_MAX : DBL_MAX);
    } else if (error != std::errc()) {
        return 0.0f;
    }
    // The double is held before the cast, since converting a value outside the float range is
    // undefined; "1e39" gives FLT_MAX.
    if (value > FLT_MAX) {
        return FLT_MAX;
    }
    if (value < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

std::int32_t ReadDecimalInteger(const WString& text)
{
    const char16_t* p = text.GetString();
    while (IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p++ == u'-';
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; IsDigit(*p); ++p) {
        // Digits stop counting once the value has passed the limit, which keeps the 64-bit sum
        // from overflowing; "-3000000000" ends as -2147483648.
        if (value <= kLimit) {
            value = value * 10 + (*p - u'0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadInteger(const WString& text)
{
    if (!text.StartsWith(WString(u"0x"))) {
        return ReadDecimalInteger(text);
    }
    std::int32_t value = 0;
    const char16_t* p = text.GetString() + 2;
    // Further digits are ignored: "0x1F2A9" gives 0x1F2A, which is 7978. Four digits reach at most
    // 65535, so the result is never negative.
    for (int count = 0; count < 4 && DigitValue(*p, 16) >= 0; ++count, ++p) {
        value = value * 16 + DigitValue(*p, 16);
    }
    return value;
}

std::int32_t ReadLocaleNumber(const WString& text)
{
    const char16_t* p = text.GetString();
    int base = 10;
    if (text.GetLength() > 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    }
    const bool negative = *p == u'-';
    if (negative) {
        ++p;
    }
    if (DigitValue(*p, base) < 0) {
        return 0;
    }
    std::int64_t value = 0;
    for (; DigitValue(*p, base) >= 0; ++p) {
        value = value * base + DigitValue(*p, base);
        // One more than the largest positive value is let through here so that "-2147483648" can
        // be read; the check after the sign refuses it when positive.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

ColorT<float> ReadColor(const WString& text)
{
    ColorT<float> color;
    color.FromString(text.ToNarrow().GetString());
    return color;
}

} // namespace ZEK::XmlValueFormats
