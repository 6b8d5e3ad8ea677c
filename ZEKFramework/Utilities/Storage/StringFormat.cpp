// The framework's printf-style formatter for both string forms, the formatting
// operations of the strings and the number constructors. Numbers are always
// written in the C locale, whatever locale the process has set.
#include "ZEKFramework/Utilities/Storage/String.h"

#include "ZEKFramework/Threading/EventLock.h"
#include "ZEKFramework/Utilities/Storage/StringDetail.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace ZEK {

namespace Detail {

namespace {

// Collects output up to a fixed limit; everything past it is dropped.
template <class C>
class Sink {
public:
    // One place of the capacity is kept back for the terminator that Finish writes, so capacity
    // must be at least 1. With 16 places, 15 characters fit.
    Sink(C* buffer, int capacity) : mBuffer(buffer), mLimit(capacity - 1) {}

    // The loops below and in Format stop on this, so a huge width or precision costs no more
    // output steps than the buffer has places.
    bool Full() const { return mCount >= mLimit; }
    void Put(C c)
    {
        if (mCount < mLimit) {
            mBuffer[mCount++] = c;
        }
    }
    void Repeat(C c, long long n)
    {
        // A count of zero or less writes nothing, which lets EmitPadded pass its padding without
        // clamping it first.
        for (; n > 0 && !Full(); --n) {
            Put(c);
        }
    }
    template <class T>
    void Write(const T* text, std::size_t n)
    {
        // Where T is narrower than C, the callers pass only ASCII (prefixes, digits, "(null)"), so
        // the plain cast gives the right wide character. Other text has to be converted before it
        // comes here.
        for (std::size_t i = 0; i < n && !Full(); ++i) {
            Put(static_cast<C>(text[i]));
        }
    }
    int Finish()
    {
        mBuffer[mCount] = 0;
        return mCount;
    }

private:
    C* mBuffer;
    int mLimit;
    int mCount = 0;
};

// One parsed "%" directive, filled by Format from left to right and then only read by the Emit
// functions. Flags that exclude each other may both be set here; the Emit functions decide which
// one wins.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1; // -1: none given
};

enum class Length { None, HH, H, L, LL, BigL, J, Z, T, I32, I64, W };

// Upper limit for width and precision, whether written in the format or passed through "*". It
// keeps ParseNumber from overflowing and bounds the temporary strings that EmitInteger and
// FloatBody allocate.
constexpr int kMaxNumber = 1 << 20;

// Pads a finished body (sign/prefix, then digits) to the field width.
template <class C, class T>
void EmitPadded(Sink<C>& out, const Directive& directive, const char* prefix, const T* body, std::size_t bodyLength,
                bool zeroPad)
{
    const std::size_t prefixLength = std::strlen(prefix);
    // Computed as signed, since a body longer than the field gives a negative pad: width 2 with
    // five characters gives -3, and nothing is added or cut.
    const long long pad = static_cast<long long>(directive.width) - static_cast<long long>(prefixLength + bodyLength);
    if (!directive.left && !zeroPad) {
        out.Repeat(C(' '), pad);
    }
    // Spaces go before the prefix but zeros after it, so the sign stays in front. For "%06d" of
    // -42 the prefix is "-", the body "42" and the pad 3, which gives "-00042".
    out.Write(prefix, prefixLength);
    if (!directive.left && zeroPad) {
        out.Repeat(C('0'), pad);
    }
    out.Write(body, bodyLength);
    if (directive.left) {
        out.Repeat(C(' '), pad);
    }
}

// Writes an integer given as magnitude and sign. The digits are built as narrow text for both
// widths; Sink widens them on output.
template <class C>
void EmitInteger(Sink<C>& out, const Directive& directive, char conversion, unsigned long long magnitude, bool negative)
{
    const bool isSigned = conversion == 'd' || conversion == 'i';
    const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    // Filled with the lowest digit first and read backwards below. The longest case, a 64-bit
    // value in octal, needs 22 places. A magnitude of 0 leaves n at 0.
    char digits[80];
    int n = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base) {
        digits[n++] = digitSet[v % base];
    }
    std::string body;
    const int precision = std::min(directive.precision, kMaxNumber);
    // Without a precision at least one digit is due, so 0 is written as "0". With "%.0d" the
    // minimum is 0 and the value 0 has an empty body.
    int minDigits = directive.precision < 0 ? 1 : precision;
    // Adds a zero only where the precision has not already forced one. "%#o" of 8 has the digits
    // "10", so minDigits becomes 3 and the body "010"; for 0 the body is already "0" and stays so.
    if (base == 8 && directive.alt && minDigits <= n) {
        minDigits = n + 1; // "#o" begins with a zero
    }
    if (n < minDigits) {
        body.assign(static_cast<std::size_t>(minDigits - n), '0');
    }
    for (int i = n - 1; i >= 0; --i) {
        body.push_back(digits[i]);
    }

    char prefix[3] = {};
    // A sign belongs to signed conversions only, and "+" wins over a space. Unsigned conversions
    // ignore both flags.
    if (isSigned) {
        if (negative) {
            prefix[0] = '-';
        } else if (directive.plus) {
            prefix[0] = '+';
        } else if (directive.space) {
            prefix[0] = ' ';
        }
    } else if (base == 16 && directive.alt && magnitude != 0) {
        prefix[0] = '0';
        prefix[1] = conversion;
    }
    // The zero flag gives way to "-" and to any given precision: "%05.2d" of 7 is padded with
    // spaces to "   07".
    EmitPadded(out, directive, prefix, body.data(), body.size(),
               directive.zero && !directive.left && directive.precision < 0);
}

// The text of a finite or infinite floating value without sign, as printf writes it.
template <class F>
std::string FloatBody(F value, char conversion, const Directive& directive)
{
    // OR-ing 0x20 turns an ASCII capital into its small letter, so each pair such as 'e' and 'E'
    // shares one case below. The capital form is restored at the end.
    const bool upper = conversion == 'E' || conversion == 'G' || conversion == 'A' || conversion == 'F';
    const char lower = static_cast<char>(conversion | 0x20);
    std::string text;
    if (std::isinf(value)) {
        text = "inf";
    } else if (std::isnan(value)) {
        text = "nan";
    } else {
        int precision = std::min(directive.precision, kMaxNumber);
        // The largest 80-bit long double has 4933 digits before the point; the rest of 5100 covers
        // the point, the exponent and the default precision of 6. The results' error codes are not
        // looked at, so the buffer has to be large enough for every value and precision.
        std::string buffer(static_cast<std::size_t>(5100 + std::max(precision, 0)), '\0');
        char* first = buffer.data();
        char* last = first + buffer.size();
        std::to_chars_result r{};
        switch (lower) {
        case 'f':
            if (precision < 0) {
                precision = 6;
            }
            // std::to_chars does not consult the locale, so the decimal point is a '.' whatever
            // the process has set.
            r = std::to_chars(first, last, value, std::chars_format::fixed, precision);
            text.assign(first, r.ptr);
            if (directive.alt && precision == 0) {
                text.push_back('.');
            }
            break;
        case 'e':
            if (precision < 0) {
                precision = 6;
            }
            r = std::to_chars(first, last, value, std::chars_format::scientific, precision);
            text.assign(first, r.ptr);
            if (directive.alt && precision == 0) {
                text.insert(text.find('e'), 1, '.');
            }
            break;
        case 'g': {
            if (precision < 0) {
                precision = 6;
            }
            // For 'g' the precision counts significant digits, of which there is at least one.
            if (precision == 0) {
                precision = 1;
            }
            if (!directive.alt) {
                // The general form drops trailing zeros by itself, which is what "%g" wants and
                // "%#g" does not.
                r = std::to_chars(first, last, value, std::chars_format::general, precision);
                text.assign(first, r.ptr);
                break;
            }
            // "#g" keeps trailing zeros: pick the style from the decimal exponent.
            r = std::to_chars(first, last, value, std::chars_format::scientific, precision - 1);
            // The exponent is read from the rounded text, because rounding can raise it. 9.9996 at
            // precision 4 becomes "1.000e+01", so the exponent is 1 and the fixed form takes 4 - 1
            // - 1 = 2 decimals: "10.00".
            const std::string scientific(first, r.ptr);
            const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
            if (exponent < precision && exponent >= -4) {
                r = std::to_chars(first, last, value, std::chars_format::fixed, precision - 1 - exponent);
                text.assign(first, r.ptr);
            } else {
                text = scientific;
            }
            // With one significant digit there is no point yet, and "#" demands one: 3 at "%#.1g"
            // becomes "3.", and in the scientific style the point goes before the 'e'.
            if (text.find('.') == std::string::npos) {
                const std::size_t e = text.find('e');
                text.insert(e == std::string::npos ? text.size() : e, 1, '.');
            }
            break;
        }
        default: // 'a'
            // Without a precision the hexadecimal form has as many digits as the exact value
            // needs. std::to_chars writes no "0x"; EmitFloat adds it.
            if (precision < 0) {
                r = std::to_chars(first, last, value, std::chars_format::hex);
            } else {
                r = std::to_chars(first, last, value, std::chars_format::hex, precision);
            }
            text.assign(first, r.ptr);
            if (directive.alt && text.find('.') == std::string::npos) {
                text.insert(text.find('p'), 1, '.');
            }
            break;
        }
    }
    // Raises the exponent letter, hexadecimal digits and the words "inf" and "nan" alike. Digits,
    // signs and the point are outside the range and stay.
    if (upper) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 32);
            }
        }
    }
    return text;
}

template <class C, class F>
void EmitFloat(Sink<C>& out, const Directive& directive, char conversion, F value)
{
    // signbit also sees the sign of -0.0 and of a NaN, which a comparison with 0 would miss. The
    // value is made positive here because FloatBody must not write a sign of its own.
    const bool negative = std::signbit(value);
    if (negative) {
        value = -value;
    }
    const bool finite = std::isfinite(value);
    const std::string body = FloatBody(value, conversion, directive);
    char prefix[4] = {};
    int p = 0;
    if (negative) {
        prefix[p++] = '-';
    } else if (directive.plus) {
        prefix[p++] = '+';
    } else if (directive.space) {
        prefix[p++] = ' ';
    }
    const char lower = static_cast<char>(conversion | 0x20);
    // "0x" goes into the prefix so that zero padding lands behind it: "%010a" of 1.0 has the body
    // "1p+0" and a pad of 4, giving "0x00001p+0".
    if (lower == 'a' && finite) {
        prefix[p++] = '0';
        prefix[p++] = conversion == 'A' ? 'X' : 'x';
    }
    // Infinity and NaN are padded with spaces even under the zero flag, since zeros would make no
    // sense before a word.
    EmitPadded(out, directive, prefix, body.data(), body.size(), directive.zero && !directive.left && finite);
}

// The bytes of the leading characters of a UTF-8 text that make at most units
// UTF-16 code units (a surrogate pair may overshoot by one), stopping at the
// terminator. Only the bytes of those characters are read.
std::size_t Utf8PrefixLength(const char* text, int units)
{
    std::size_t n = 0;
    for (int made = 0; made < units && text[n];) {
        const auto lead = static_cast<unsigned char>(text[n++]);
        // The lead byte tells how many bytes should follow. The loop below takes them only while
        // they are continuation bytes, so a sequence cut short by the terminator does not carry
        // the reading past it.
        int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        while (trailing-- > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            ++n;
        }
        // Lead bytes from 0xF0 stand for characters beyond the 16-bit range, which take a
        // surrogate pair in UTF-16. Everything else counts as one unit.
        made += lead >= 0xF0 ? 2 : 1;
    }
    return n;
}

// The code units of the leading characters of a UTF-16 text that make at most
// bytes bytes of UTF-8 (the last one may overshoot), stopping at the
// terminator. Only the units of those characters are read; a high surrogate's
// partner is part of its character.
std::size_t Utf16PrefixLength(const char16_t* text, int bytes)
{
    std::size_t n = 0;
    for (int made = 0; made < bytes && text[n];) {
        const char16_t c = text[n++];
        if (c < 0x80) {
            made += 1;
        } else if (c < 0x800) {
            // The next unit is looked at only after a high surrogate, and at worst it is the
            // terminator. A surrogate without a partner falls to the last case and counts as three
            // bytes.
            made += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && text[n] >= 0xDC00 && text[n] <= 0xDFFF) {
            ++n;
            made += 4;
        } else {
            made += 3;
        }
    }
    return n;
}

// The units of a wide text as UTF-8, or of a UTF-8 text as UTF-16, for "%s" of the other width.
std::string WideToUtf8(const char16_t* text, int precision)
{
    // With a precision the text need not be terminated, so its full length must not be measured;
    // only the units that can matter are counted.
    const std::size_t n = precision < 0 ? std::char_traits<char16_t>::length(text) : Utf16PrefixLength(text, precision);
    // One unit gives at most three bytes, and a surrogate pair four for its two units, so three
    // per unit is enough.
    std::string converted(n * 3 + 3, '\0');
    const char16_t* s = text;
    char* t = converted.data();
    ConversionResult r = ConvertUtf16ToUtf8(s, text + n, t, converted.data() + converted.size());
    if (r == kSourceExhausted) {
        // A trailing high surrogate is written on its own, as when its terminator follows.
        t += EncodeUtf8(*s, t);
    }
    converted.resize(static_cast<std::size_t>(t - converted.data()));
    // The counted prefix may be too long by part of its last character. For a two-byte character
    // at precision 1, converted[1] is a continuation byte, so the cut moves back to 0 and the
    // result is empty.
    if (precision >= 0 && converted.size() > static_cast<std::size_t>(precision)) {
        // Cut without splitting a character.
        std::size_t cut = static_cast<std::size_t>(precision);
        while (cut > 0 && (static_cast<unsigned char>(converted[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        converted.resize(cut);
    }
    return converted;
}

std::u16string Utf8ToWide(const char* text, int precision)
{
    const std::size_t n = precision < 0 ? std::strlen(text) : Utf8PrefixLength(text, precision);
    // No UTF-8 byte gives more than one UTF-16 unit, so the byte count is room enough.
    std::u16string converted(n + 1, u'\0');
    const char* s = text;
    char16_t* t = converted.data();
    ConvertUtf8ToUtf16(s, text + n, t, converted.data() + converted.size());
    converted.resize(static_cast<std::size_t>(t - converted.data()));
    // A four-byte character at precision 1 arrives here as two units; the cut at 1 would fall
    // between them and moves to 0. At precision 0 no bytes were taken, so cut - 1 is not reached
    // with a cut of 0.
    if (precision >= 0 && converted.size() > static_cast<std::size_t>(precision)) {
        std::size_t cut = static_cast<std::size_t>(precision);
        if (converted[cut] >= 0xDC00 && converted[cut] <= 0xDFFF && converted[cut - 1] >= 0xD800 &&
            converted[cut - 1] <= 0xDBFF) {
            --cut; // keep a surrogate pair together
        }
        converted.resize(cut);
    }
    return converted;
}

template <class C, class T>
void EmitText(Sink<C>& out, const Directive& directive, const T* text, int precision)
{
    std::size_t n = 0;
    // The precision is tested before the character is read, so an array without a terminator can
    // be written with "%.*s".
    while ((precision < 0 || n < static_cast<std::size_t>(precision)) && text[n]) {
        ++n;
    }
    // The text length already honours the precision. The zero flag is ignored for text, hence the
    // fixed false.
    EmitPadded(out, directive, "", text, n, false);
}

// One "%s": own-width text, or other-width text converted.
template <class C>
void EmitString(Sink<C>& out, const Directive& directive, bool wideArgument, va_list* args)
{
    // The argument is fetched once as an untyped pointer and given its character type below,
    // according to wideArgument.
    const void* p = va_arg(*args, const void*);
    if (!p) {
        // As the C library does: a precision too small for the whole text gives nothing.
        EmitText(out, directive, "(null)", directive.precision >= 0 && directive.precision < 6 ? 0 : -1);
        return;
    }
    if constexpr (sizeof(C) == 2) {
        if (wideArgument) {
            EmitText(out, directive, static_cast<const char16_t*>(p), directive.precision);
        } else {
            // The precision was used up in the conversion, where it counts units of the output
            // width, so the result goes straight to the padding.
            const std::u16string text = Utf8ToWide(static_cast<const char*>(p), directive.precision);
            EmitPadded(out, directive, "", text.data(), text.size(), false);
        }
    } else {
        if (!wideArgument) {
            EmitText(out, directive, static_cast<const char*>(p), directive.precision);
        } else {
            const std::string text = WideToUtf8(static_cast<const char16_t*>(p), directive.precision);
            EmitPadded(out, directive, "", text.data(), text.size(), false);
        }
    }
}

// One "%c": a character of either width.
template <class C>
void EmitChar(Sink<C>& out, const Directive& directive, bool wideArgument, va_list* args)
{
    // Character arguments narrower than int are promoted when passed through "...", so int is the
    // type to read for both widths.
    const int value = va_arg(*args, int);
    if constexpr (sizeof(C) == 2) {
        if (wideArgument) {
            const char16_t c = static_cast<char16_t>(value);
            EmitPadded(out, directive, "", &c, 1, false);
        } else {
            // A byte is taken as UTF-8 text of length 1: only ASCII gives a character.
            const auto b = static_cast<unsigned char>(value);
            const char16_t c = b;
            EmitPadded(out, directive, "", &c, b < 0x80 ? 1 : 0, false);
        }
    } else {
        if (!wideArgument) {
            const char c = static_cast<char>(value);
            // The length is given as 1 and not measured, so a zero character is written too.
            EmitPadded(out, directive, "", &c, 1, false);
        } else {
            // The second element is the terminator that WideToUtf8 measures up to. A value of 0
            // therefore gives an empty text, and only padding is written.
            const char16_t wide[2] = {static_cast<char16_t>(value), 0};
            const std::string text = WideToUtf8(wide, -1);
            EmitPadded(out, directive, "", text.data(), text.size(), false);
        }
    }
}

template <class C>
bool IsDigit(C c)
{
    return c >= C('0') && c <= C('9');
}

// Reads digits and leaves f on the first character after them. With no digits it returns 0, so the
// bare point in "%.f" means precision 0.
template <class C>
int ParseNumber(const C*& f)
{
    long long n = 0;
    while (IsDigit(*f)) {
        n = n * 10 + (*f - C('0'));
        // Clamping inside the loop keeps n small while the remaining digits are still consumed:
        // 99999999 passes the limit at its seventh digit and ends as 1048576.
        if (n > kMaxNumber) {
            n = kMaxNumber;
        }
        ++f;
    }
    return static_cast<int>(n);
}

// The argument list comes as a pointer so that what EmitString and EmitChar take from it is also
// gone for the next directive. Arguments are taken strictly in format order: width, precision,
// value.
template <class C>
int Format(C* buffer, int capacity, const C* format, va_list* args)
{
    Sink<C> out(buffer, capacity);
    const C* f = format;
    // Once the buffer is full the rest of the format is not parsed and its arguments stay unread.
    while (*f && !out.Full()) {
        if (*f != C('%')) {
            out.Put(*f++);
            continue;
        }
        const C* directiveStart = f++;
        Directive directive;
        // Flags may come in any order and repeat. A leading '0' is always taken here as a flag, so
        // "%08d" gives the zero flag and width 8.
        for (;; ++f) {
            if (*f == C('-')) {
                directive.left = true;
            } else if (*f == C('+')) {
                directive.plus = true;
            } else if (*f == C(' ')) {
                directive.space = true;
            } else if (*f == C('#')) {
                directive.alt = true;
            } else if (*f == C('0')) {
                directive.zero = true;
            } else {
                break;
            }
        }
        if (*f == C('*')) {
            ++f;
            const int w = va_arg(*args, int);
            // A negative width argument means left alignment with its absolute value: -5 acts like
            // "-5" in the format. INT_MIN is handled apart because negating it overflows an int.
            if (w < 0) {
                directive.left = true;
                directive.width = w == INT_MIN ? kMaxNumber : std::min(-w, kMaxNumber);
            } else {
                directive.width = std::min(w, kMaxNumber);
            }
        } else {
            directive.width = ParseNumber(f);
        }
        if (*f == C('.')) {
            ++f;
            if (*f == C('*')) {
                ++f;
                const int p = va_arg(*args, int);
                // A negative precision argument counts as no precision at all, so each conversion
                // falls back on its default.
                directive.precision = p < 0 ? -1 : std::min(p, kMaxNumber);
            } else {
                directive.precision = ParseNumber(f);
            }
        }
        Length length = Length::None;
        switch (*f) {
        case C('h'):
            ++f;
            length = Length::H;
            if (*f == C('h')) {
                ++f;
                length = Length::HH;
            }
            break;
        case C('l'):
            ++f;
            length = Length::L;
            if (*f == C('l')) {
                ++f;
                length = Length::LL;
            }
            break;
        case C('L'):
            ++f;
            length = Length::BigL;
            break;
        case C('q'):
            ++f;
            length = Length::LL;
            break;
        case C('j'):
            ++f;
            length = Length::J;
            break;
        case C('z'):
            ++f;
            length = Length::Z;
            break;
        case C('t'):
            ++f;
            length = Length::T;
            break;
        case C('w'):
            ++f;
            length = Length::W;
            break;
        case C('I'):
            ++f;
            // f[1] is read only if f[0] matched, so a format that ends right after the 'I' is not
            // read past its terminator.
            if (f[0] == C('6') && f[1] == C('4')) {
                f += 2;
                length = Length::I64;
            } else if (f[0] == C('3') && f[1] == C('2')) {
                f += 2;
                length = Length::I32;
            } else {
                length = Length::Z; // pointer-sized
            }
            break;
        default:
            break;
        }
        const C conversion = *f;
        if (conversion == 0) {
            // A directive cut by the end of the format is written as it stands.
            for (const C* p = directiveStart; p < f; ++p) {
                out.Put(*p);
            }
            break;
        }
        // Stepping over the conversion here makes the copy loop for unknown conversions include
        // that character.
        ++f;
        switch (conversion) {
        case C('%'):
            out.Put(C('%'));
            break;
        case C('d'):
        case C('i'): {
            long long v;
            switch (length) {
            // Short types arrive promoted to int, and the cast brings back their own range: 300
            // under "%hhd" is written as 44.
            case Length::HH:
                v = static_cast<signed char>(va_arg(*args, int));
                break;
            case Length::H:
                v = static_cast<short>(va_arg(*args, int));
                break;
            case Length::L:
                v = va_arg(*args, long);
                break;
            case Length::LL:
            case Length::BigL:
            case Length::I64:
                v = va_arg(*args, long long);
                break;
            case Length::J:
                v = va_arg(*args, std::intmax_t);
                break;
            case Length::Z:
            case Length::T:
                v = va_arg(*args, std::ptrdiff_t);
                break;
            default:
                v = va_arg(*args, int);
                break;
            }
            // The magnitude is formed in unsigned arithmetic, because the lowest long long has no
            // positive counterpart and negating it would overflow.
            const bool negative = v < 0;
            const unsigned long long magnitude =
                negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            EmitInteger(out, directive, static_cast<char>(conversion), magnitude, negative);
            break;
        }
        case C('u'):
        case C('o'):
        case C('x'):
        case C('X'): {
            unsigned long long v;
            switch (length) {
            case Length::HH:
                // The cast drops the sign extension of a promoted value, so -1 under "%hhx" gives
                // "ff".
                v = static_cast<unsigned char>(va_arg(*args, unsigned));
                break;
            case Length::H:
                v = static_cast<unsigned short>(va_arg(*args, unsigned));
                break;
            case Length::L:
                v = va_arg(*args, unsigned long);
                break;
            case Length::LL:
            case Length::BigL:
            case Length::I64:
                v = va_arg(*args, unsigned long long);
                break;
            case Length::J:
                v = va_arg(*args, std::uintmax_t);
                break;
            case Length::Z:
            case Length::T:
                v = va_arg(*args, std::size_t);
                break;
            default:
                v = va_arg(*args, unsigned);
                break;
            }
            EmitInteger(out, directive, static_cast<char>(conversion), v, false);
            break;
        }
        case C('f'):
        case C('F'):
        case C('e'):
        case C('E'):
        case C('g'):
        case C('G'):
        case C('a'):
        case C('A'):
            // A long double is passed differently from a double, so reading the wrong type would
            // also spoil the arguments after it. A float arrives as a double.
            if (length == Length::BigL) {
                EmitFloat(out, directive, static_cast<char>(conversion), va_arg(*args, long double));
            } else {
                EmitFloat(out, directive, static_cast<char>(conversion), va_arg(*args, double));
            }
            break;
        case C('s'):
        case C('S'): {
            // Plain "%s" takes the format's own width, "%S" the other one;
            // "h" always means narrow and "l"/"w" always wide.
            bool wide = (sizeof(C) == 2) == (conversion == C('s'));
            if (length == Length::H) {
                wide = false;
            } else if (length == Length::L || length == Length::W) {
                wide = true;
            }
            EmitString(out, directive, wide, args);
            break;
        }
        case C('c'):
        case C('C'): {
            // Same rule as for strings: in a wide format both sides of the comparison are true for
            // 'c', giving wide; in a narrow format "%C" compares false with false and is wide as
            // well.
            bool wide = (sizeof(C) == 2) == (conversion == C('c'));
            if (length == Length::H) {
                wide = false;
            } else if (length == Length::L || length == Length::W) {
                wide = true;
            }
            EmitChar(out, directive, wide, args);
            break;
        }
        case C('p'): {
            const void* p = va_arg(*args, const void*);
            if (!p) {
                EmitText(out, directive, "(nil)", -1);
                break;
            }
            // Works on a copy with "#" set, which always yields "0x" as the pointer is not null
            // here. Dropping the precision lets width and zero flag still apply.
            Directive pointerSpec = directive;
            pointerSpec.alt = true;
            pointerSpec.precision = -1;
            EmitInteger(out, pointerSpec, 'x', reinterpret_cast<std::uintptr_t>(p), false);
            break;
        }
        // The argument is still taken, so that the directives after it read their own values.
        case C('n'):
            // Writing the count through an argument is not supported; the pointer is skipped.
            (void)va_arg(*args, void*);
            break;
        // No value argument is taken for an unknown conversion, but those used by a "*" in it are
        // already gone.
        default:
            // Unknown conversions are written as they stand.
            for (const C* p = directiveStart; p < f; ++p) {
                out.Put(*p);
            }
            break;
        }
    }
    return out.Finish();
}

} // namespace

// Returns the number of characters written without the terminator, which is always added. The
// capacity includes the terminator, and args is left behind the last argument read.
int FormatInto(char16_t* buffer, int capacity, const char16_t* format, va_list* args)
{
    return Format(buffer, capacity, format, args);
}

int FormatInto(char* buffer, int capacity, const char* format, va_list* args)
{
    return Format(buffer, capacity, format, args);
}

} // namespace Detail

namespace {

// The shared formatting buffer of each width, used under its formatting lock.
template <class C>
C* FormatBuffer()
{
    // Each width has its own buffer, as each instantiation has its own static. kFormatBufferSize,
    // which FormatArgs passes as the capacity, must not exceed this length.
    static C buffer[16384];
    return buffer;
}

// The formatting lock of one width, made on first use.
template <class C>
EventLock& FormatLock()
{
    // Each width has its own lock, so narrow and wide formatting do not wait for each other. The
    // language makes the first initialisation happen once even when threads race to it.
    static EventLock* const lock = new EventLock; // never destroyed: formatting works until the process ends
    return *lock;
}

} // namespace

template <class C, class O>
StringT<C, O> StringT<C, O>::FormatArgs(const C* format, va_list args)
{
    // A null or empty format gives an empty string without taking the lock.
    if (!format || !*format) {
        return StringT();
    }
    // Released also when the copy of the result throws.
    EventLock::Locker guard(FormatLock<C>());
    C* buffer = FormatBuffer<C>();
    buffer[0] = 0;
    va_list copy;
    // On platforms where va_list is an array type, the parameter is really a pointer, and its
    // address would not be a va_list*. The local copy has the right type, and the caller's list is
    // not advanced through it.
    va_copy(copy, args);
    Detail::FormatInto(buffer, kFormatBufferSize, format, &copy);
    va_end(copy);
    // The text must be copied out before the guard releases the lock, as the next formatting call
    // overwrites the buffer.
    StringT result;
    result.Assign(buffer, kUnlimited);
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Format(const C* format, ...)
{
    va_list args;
    va_start(args, format);
    // Ends the argument list on every way out, including an exception from FormatArgs.
    struct End {
        va_list& a;
        ~End() { va_end(a); }
    } end{args};
    return FormatArgs(format, args);
}

template <class C, class O>
void StringT<C, O>::AssignFormat(const C* format, ...)
    requires(kWide)
{
    // Uses a buffer on the stack instead of the shared one, so this path takes no formatting lock
    // but needs that much stack space.
    C buffer[kFormatBufferSize];
    buffer[0] = 0;
    // A null format leaves the buffer empty, so the string becomes empty instead of keeping its
    // old text.
    if (format) {
        va_list args;
        va_start(args, format);
        Detail::FormatInto(buffer, kFormatBufferSize, format, &args);
        va_end(args);
    }
    // The string changes only after all arguments have been read, so its own text may be among
    // them.
    Assign(buffer, kUnlimited);
}

template <class C, class O>
StringT<C, O>::StringT(std::int32_t value, int width)
    requires(kWide)
    : StringT()
{
    // A negative width means no padding; otherwise the number is filled with zeros to the width,
    // sign included. 5 at width 3 gives "005" and -5 at width 4 gives "-005".
    if (width < 0) {
        *this = Format(u"%lld", static_cast<long long>(value));
    } else {
        *this = Format(u"%0*lld", width, static_cast<long long>(value));
    }
}

template <class C, class O>
StringT<C, O>::StringT(std::uint32_t value, int width)
    requires(kWide)
    : StringT()
{
    // Same padding rule as for signed numbers. The value is widened as unsigned, so the upper half
    // of the range does not turn negative.
    if (width < 0) {
        *this = Format(u"%llu", static_cast<unsigned long long>(value));
    } else {
        *this = Format(u"%0*llu", width, static_cast<unsigned long long>(value));
    }
}

template <class C, class O>
StringT<C, O>::StringT(double value, int precision)
    requires(kWide)
    : StringT()
{
    // A negative precision gives the six decimals of plain "%f": 2.5 becomes "2.500000", and at
    // precision 2 "2.50". The cast to long double is required because the 'L' makes Format read
    // that type.
    if (precision < 0) {
        *this = Format(u"%Lf", static_cast<long double>(value));
    } else {
        *this = Format(u"%.*Lf", precision, static_cast<long double>(value));
    }
}

// The templates are defined in this source file, so each form used elsewhere must be instantiated
// here or linking fails. AssignFormat and the number constructors require kWide and are listed for
// WString only.
template WString WString::FormatArgs(const char16_t*, va_list);
template AString AString::FormatArgs(const char*, va_list);
template WString WString::Format(const char16_t*, ...);
template AString AString::Format(const char*, ...);
template void WString::AssignFormat(const char16_t*, ...);
template WString::StringT(std::int32_t, int);
template WString::StringT(std::uint32_t, int);
template WString::StringT(double, int);

} // namespace ZEK
