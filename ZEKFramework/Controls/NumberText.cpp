/*
 * Converts between numbers and the text a person sees or types in a number field.
 * GetUserSeparators supplies the locale's characters, and the caller passes them to both Format
 * and Parse, so that a shown number can be read back. Parse copies the typed characters into a
 * plain ASCII number with "." as its mark, refuses doubtful forms along the way, and converts the
 * copy at the end. Nothing is kept between calls.
 */
#include "ZEKFramework/Controls/NumberText.h"

#include "Platform/Locale.h"

#include <charconv>
#include <string>

namespace ZEK::NumberText {

namespace {

bool IsDigit(WChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsBlank(WChar c)
{
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x202F;
}

WString Quoted(const WString& text)
{
    return WString(u"\"") + text + WString(u"\"");
}

WString Character(WChar c)
{
    return WString(c);
}

// What the field takes and how it is typed, for a refusal.
WString HowToType(const Separators& separators, bool wholeOnly)
{
    if (wholeOnly) {
        return WString(u"this field takes whole numbers; type digits only");
    }
    if (separators.decimal == u'.') {
        return WString(u"type digits, with \".\" before the decimals");
    }
    return WString(u"type digits, with \"") + Character(separators.decimal) +
           WString(u"\" (or \".\") before the decimals");
}

} // namespace

Separators GetUserSeparators()
{
    const Platform::NumberSeparators user = Platform::GetUserNumberSeparators();
    Separators separators;
    // A digit as decimal separator would make typed numbers unreadable, so such a value leaves the
    // defaults, "." and no grouping. The grouping is taken only together with a usable decimal
    // separator.
    if (user.decimal > 0 && user.decimal < 0x10000 && !(user.decimal >= u'0' && user.decimal <= u'9')) {
        separators.decimal = static_cast<WChar>(user.decimal);
        separators.grouping = user.grouping < 0x10000 ? static_cast<WChar>(user.grouping) : 0;
    }
    return separators;
}

WString Format(double value, std::int32_t places, const Separators& separators)
{
    // No grouping is written, so the only "." to replace is the decimal one: 1234.5 with 2 places
    // and a "," locale becomes "1234,50".
    WString text = WString::Format(u"%.*f", static_cast<int>(places), value);
    if (separators.decimal != u'.') {
        text.Replace(WString(u"."), Character(separators.decimal));
    }
    return text;
}

Reading Parse(const WString& text, const Separators& separators, bool wholeOnly)
{
    Reading reading;
    const int length = text.GetLength();
    int begin = 0;
    int end = length;
    while (begin < end && IsBlank(text.GetAt(begin))) {
        ++begin;
    }
    while (end > begin && IsBlank(text.GetAt(end - 1))) {
        --end;
    }
    if (begin == end) {
        return reading;
    }
    const WString notANumber = Quoted(text) + WString(u" is not a number: ") + HowToType(separators, wholeOnly) + u".";
    std::string number;
    int i = begin;
    // A plus sign is skipped and not copied, because std::from_chars does not accept one.
    if (text.GetAt(i) == u'-' || text.GetAt(i) == u'+') {
        if (text.GetAt(i) == u'-') {
            number += '-';
        }
        ++i;
    }
    int whole = 0;
    int decimals = 0;
    int markAt = -1;
    bool nonZeroDecimal = false;
    for (; i < end; ++i) {
        const WChar c = text.GetAt(i);
        if (IsDigit(c)) {
            number += static_cast<char>(c);
            if (markAt < 0) {
                ++whole;
            } else {
                ++decimals;
                nonZeroDecimal = nonZeroDecimal || c != u'0';
            }
            continue;
        }
        const bool mark = c == separators.decimal || c == u'.';
        // A second mark is refused as well, so "1.000.000" is not a number here even where "."
        // groups thousands.
        if (!mark || markAt >= 0) {
            reading.reason = notANumber;
            return reading;
        }
        markAt = i;
        number += '.';
    }
    // Catches a lone sign or a lone mark, such as "-" or ".", while "5." and ".5" pass.
    if (whole + decimals == 0) {
        reading.reason = notANumber;
        return reading;
    }
    // With "," for decimals and "." for grouping, "1.000" is refused and the reason offers "1,000"
    // or "1000". "1.25" has two decimals, "1234.567" four leading digits and "0.125" a leading 0,
    // so none of them can be a grouped number and all are read as decimals.
    if (markAt >= 0 && text.GetAt(markAt) == u'.' && separators.decimal != u'.' && separators.grouping == u'.' &&
        decimals == 3 && whole >= 1 && whole <= 3 && text.GetAt(markAt - whole) != u'0') {
        const WString digits = text.Mid(markAt - whole, whole) + text.Mid(markAt + 1, 3);
        reading.reason = Quoted(text) + WString(u" could be read two ways: type \"") + text.Mid(markAt - whole, whole) +
                         Character(separators.decimal) + text.Mid(markAt + 1, 3) + WString(u"\" for decimals, or \"") +
                         digits + WString(u"\" for a whole number.");
        return reading;
    }
    // Only the digits after the mark count: "5.0" passes as 5 and "5.5" is refused.
    if (wholeOnly && nonZeroDecimal) {
        reading.reason = Quoted(text) + WString(u" is not a whole number: this field takes whole numbers only.");
        return reading;
    }
    double value = 0.0;
    // std::from_chars ignores the C locale, which is why the copy uses "." throughout. It reports
    // an error for a number that a double cannot hold, such as a 1 followed by 400 zeros.
    const char* first = number.data();
    const auto [last, error] = std::from_chars(first, first + number.size(), value);
    if (error != std::errc() || last != first + number.size()) {
        reading.reason = Quoted(text) + WString(u" is too large a number.");
        return reading;
    }
    reading.value = value;
    return reading;
}

} // namespace ZEK::NumberText
