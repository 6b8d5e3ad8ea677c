// Conversions between the UTF-16 and UTF-8 forms, number parsing, and bytes as
// hex or base64 text.
#include "ZEKFramework/Utilities/Storage/String.h"

#include "ZEKFramework/Utilities/Storage/StringDetail.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <source_location>

namespace ZEK {

namespace Detail {

namespace {

// The UTF-8 sequence at s, before end: length is the bytes of one well-formed
// character (1 to 4), or, when whole is false, of the longest start of one the
// bytes hold (at least the first byte), which stands for one replaced
// character; cut tells that the input ends inside that start. Over-long forms,
// surrogate code points, values above U+10FFFF, stray continuation bytes and the
// lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF begin no character.
struct Utf8Sequence {
    int length;
    bool whole;
    bool cut;
};

// Needs s below end, since the lead byte is read at once. The lead byte fixes the length and
// narrows the range of the second byte, so bad values are refused without decoding them.
inline Utf8Sequence ScanUtf8(const unsigned char* s, const unsigned char* end)
{
    const unsigned lead = *s;
    int needed;
    // The range of the second byte; the later ones are 0x80 to 0xBF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // over-long forms
        high = lead == 0xED ? 0x9F : 0xBF; // surrogate code points
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // over-long forms
        high = lead == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
    } else {
        // Bytes below 0x80 would land here too, so callers handle ASCII before they call.
        return {1, false, false};
    }
    // k counts the bytes accepted so far and becomes the length on failure. The byte that broke
    // the sequence is not included: E2 82 41 gives length 2, and 41 is then read as a character of
    // its own. The result is at least 1, so callers always move forward.
    for (int k = 1; k < needed; ++k) {
        if (s + k >= end) {
            return {k, false, true};
        }
        if (s[k] < low || s[k] > high) {
            return {k, false, false};
        }
        // The narrowed range holds for the second byte only; the third and fourth take any
        // continuation byte.
        low = 0x80;
        high = 0xBF;
    }
    return {needed, true, false};
}

// Masks that are non-zero against a loaded word when one of its eight bytes, or one of its four
// code units, is 0x80 or above.
constexpr std::uint64_t kHighBits8 = 0x8080808080808080ull;
constexpr std::uint64_t kHighBits16 = 0xFF80FF80FF80FF80ull;

// Copying through memcpy lets p have any alignment, which a cast to a 64-bit pointer would not.
inline std::uint64_t Load64(const void* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

} // namespace

// A bad sequence is recorded in result but does not end the loop, and later ones do not replace
// the first. A full target overrides either, because it is the one case in which source stops
// short of sourceEnd.
ConversionResult ConvertUtf8ToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd)
{
    const auto* s = reinterpret_cast<const unsigned char*>(source);
    const auto* end = reinterpret_cast<const unsigned char*>(sourceEnd);
    char16_t* t = target;
    ConversionResult result = kConversionOK;
    while (s < end) {
        if (*s < 0x80) {
            // Runs of ASCII, eight bytes at a time.
            while (end - s >= 8 && targetEnd - t >= 8) {
                const std::uint64_t v = Load64(s);
                if (v & kHighBits8) {
                    break;
                }
                // The lowest byte of v becomes t[0], so this unpacking relies on a little-endian
                // load.
                for (int i = 0; i < 8; ++i) {
                    t[i] = static_cast<char16_t>((v >> (8 * i)) & 0xFF);
                }
                s += 8;
                t += 8;
            }
            // Takes the ASCII bytes the block loop left: fewer than eight, or those in front of a
            // non-ASCII byte. At least one byte is consumed or the target is full, so the outer
            // loop cannot stall.
            while (s < end && *s < 0x80) {
                if (t >= targetEnd) {
                    result = kTargetExhausted;
                    // A break would leave only the inner loop; the jump still reaches the code
                    // that hands the positions back.
                    goto done;
                }
                *t++ = *s++;
            }
            continue;
        }
        const Utf8Sequence sequence = ScanUtf8(s, end);
        std::uint32_t ch;
        if (!sequence.whole) {
            ch = kReplacementCharacter;
            // Only the first bad sequence sets the result. A cut one can only be the last, as it
            // reaches the end of the input.
            if (result == kConversionOK) {
                result = sequence.cut ? kSourceExhausted : kSourceIllegal;
            }
        } else if (sequence.length == 2) {
            // Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            ch = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
        } else if (sequence.length == 3) {
            ch = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
        } else {
            ch = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
        }
        if (ch <= 0xFFFF) {
            if (t >= targetEnd) {
                result = kTargetExhausted;
                break;
            }
            *t++ = static_cast<char16_t>(ch);
        } else {
            // Both halves must fit before either is written, so the target never ends in half a
            // pair.
            if (targetEnd - t < 2) {
                result = kTargetExhausted;
                break;
            }
            // Example: F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, whose upper
            // ten bits give D83D and lower ten bits DE00.
            ch -= 0x10000;
            *t++ = static_cast<char16_t>(0xD800 + (ch >> 10));
            *t++ = static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
        }
        // Advancing only after the write leaves source at the character that did not fit when the
        // target is full.
        s += sequence.length;
    }
done:
    source = reinterpret_cast<const char*>(s);
    target = t;
    return result;
}

// Works like the opposite conversion, except that it stops at a high surrogate in the last place
// and leaves it unread, so that the caller can decide whether more text follows.
ConversionResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd)
{
    const char16_t* s = source;
    char* t = target;
    ConversionResult result = kConversionOK;
    while (s < sourceEnd) {
        std::uint32_t ch = *s;
        if (ch < 0x80) {
            // Runs of ASCII, four code units at a time.
            while (sourceEnd - s >= 4 && targetEnd - t >= 4) {
                const std::uint64_t v = Load64(s);
                if (v & kHighBits16) {
                    break;
                }
                // All four units are known to be below 0x80 here, so each one is a single byte of
                // output. The lowest unit goes first, which again relies on a little-endian load.
                t[0] = static_cast<char>(v & 0x7F);
                t[1] = static_cast<char>((v >> 16) & 0x7F);
                t[2] = static_cast<char>((v >> 32) & 0x7F);
                t[3] = static_cast<char>((v >> 48) & 0x7F);
                s += 4;
                t += 4;
            }
            while (s < sourceEnd && *s < 0x80) {
                if (t >= targetEnd) {
                    result = kTargetExhausted;
                    goto done;
                }
                *t++ = static_cast<char>(*s++);
            }
            continue;
        }
        // Remembers the first unit, so that source can be set back to it when the character cannot
        // be finished.
        const char16_t* start = s++;
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (s >= sourceEnd) {
                s = start;
                result = kSourceExhausted;
                break;
            }
            const std::uint32_t low = *s;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. If the next
                // unit is no low surrogate it is not consumed, and the next round handles it.
                ch = ((ch - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                ++s;
            }
            // Otherwise the high surrogate is written on its own.
        }
        // s may already be past both halves of a pair; going back to start keeps the pair together
        // for a later call.
        if (targetEnd - t < Utf8Length(ch)) {
            s = start;
            result = kTargetExhausted;
            break;
        }
        t += EncodeUtf8(ch, t);
    }
done:
    source = s;
    target = t;
    return result;
}

// Folds and compares one code unit at a time, so the halves of a surrogate pair are compared
// separately. The loop goes on only while the folded units are equal and not zero, which keeps
// both pointers inside their texts.
int CompareNoCase(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        const char16_t x = SimpleToLower(*a);
        const char16_t y = SimpleToLower(*b);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

// Folds only A to Z; other bytes, including those of multi-byte UTF-8 characters, must match
// exactly. They are compared as unsigned, so bytes from 0x80 sort after ASCII. A text that is the
// start of the other sorts first: "ab" against "abc" compares 0 with 'c' and gives -1.
int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y + 32);
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

namespace {

bool IsBlank(char16_t c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

double ParseDouble(const char16_t* text)
{
    while (IsBlank(*text)) {
        ++text;
    }
    // The characters a decimal number can be made of, narrowed for from_chars.
    char digits[512];
    // Counts the characters copied. At most 511 are taken, and digits is not terminated because
    // from_chars gets an explicit end.
    int n = 0;
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = *text++ == u'-';
    }
    // One sign only: from_chars would take a second minus as the number's own.
    if (*text == u'+' || *text == u'-') {
        return 0.0;
    }
    while (n < static_cast<int>(sizeof(digits)) - 1) {
        const char16_t c = text[n];
        // Letters are let through so that from_chars can see "inf" and "nan". Copying too much
        // does no harm, as from_chars stops at the first character that does not fit: "12px" gives
        // 12. The terminator is not allowed and so ends the loop.
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' ||
                             c == u'-' || (c < 0x80 && ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'));
        if (!allowed) {
            break;
        }
        digits[n] = static_cast<char>(c);
        ++n;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(digits, digits + n, value, std::chars_format::general);
    // from_chars leaves value unchanged for a number out of range, so the result has to be chosen
    // here; ptr still marks the end of the number.
    if (ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as strtod does.
        const char* e = digits;
        while (e < ptr && *e != 'e' && *e != 'E') {
            ++e;
        }
        value = (e + 1 < ptr && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    // The sign was taken off before the copy, so it is applied last and also reaches zero and
    // infinity: "-0" gives -0.0.
    return negative ? -value : value;
}

int ParseInt(const char16_t* text)
{
    while (IsBlank(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = *text++ == u'-';
    }
    std::int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        // Clamping after each digit keeps the 64-bit value from overflowing however many digits
        // follow. The limit is INT_MAX + 1 rather than INT_MAX because its negative is INT_MIN, so
        // "-2147483648" comes out exactly.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
            value = static_cast<std::int64_t>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    // The clamped value is one too large for a positive int: "99999999999" is held at 2147483648
    // and returned as 2147483647.
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace Detail

namespace {

using Detail::ConversionResult;

// Index of the first zero in n code units, or n.
std::size_t FindZero(const char16_t* s, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t v;
        std::memcpy(&v, s + i, 8);
        // Tests four units at once. Taking 1 from a zero unit sets its top bit, and ~v drops units
        // that had that bit already: 0x0000 becomes 0xFFFF and is found, 0x0041 becomes 0x0040 and
        // is not. A borrow can mark a unit above a zero one by mistake, so this tells only that
        // the block holds a zero, not where.
        if (((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) != 0) {
            break;
        }
    }
    // Finds the exact place in the block that stopped the loop above, or checks the last three
    // units at most.
    for (; i < n; ++i) {
        if (s[i] == 0) {
            return i;
        }
    }
    return n;
}

std::size_t FindZero(const char* s, std::size_t n)
{
    // memchr needs a valid pointer even for a length of zero, so it is not called then.
    const void* z = n ? std::memchr(s, 0, n) : nullptr;
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - s) : n;
}

// A character count for Lock; counts beyond the string limit fail like an allocation.
int CheckedCount(std::uint64_t count, std::source_location where = std::source_location::current())
{
    // The count arrives as 64 bits so that the callers' sums cannot wrap before this test; past
    // it, the cast to int keeps the value. The default argument records the place of the call, not
    // this function.
    if (count > 0x7ffffffeull) {
        ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::StringT", where).c_str());
    }
    return static_cast<int>(count);
}

template <class C>
std::uint32_t BufferBytes(std::uint64_t units, std::source_location where = std::source_location::current())
{
    // Multiplied in 64 bits, since the buffer size is 32 bits wide: 0x80000000 units of char16_t
    // would otherwise wrap to 0 bytes.
    const std::uint64_t bytes = units * sizeof(C);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::StringT", where).c_str());
    }
    return static_cast<std::uint32_t>(bytes);
}

// Converts n UTF-16 code units (followed by a terminator when terminated) into a
// new exact buffer stored in buffer; the text is cut at its first zero. E_FAIL
// when the text ends in a high surrogate and is not terminated; the surrogate
// is kept all the same.
ZEKRESULT WideToNarrow(ConstRCPtr<LIBuffer>& buffer, const char16_t* text, std::size_t n, bool terminated)
{
    // Three bytes per unit is the worst case, as a surrogate pair makes four bytes from two units.
    // The target therefore cannot run out, and the extra byte is for the terminator.
    ConstRCPtr<LIBuffer> out = CreateStringBuffer(BufferBytes<char>(static_cast<std::uint64_t>(n) * 3 + 1));
    char* const begin = static_cast<char*>(out->GetData());
    char* t = begin;
    char* const tEnd = begin + n * 3;
    const char16_t* s = text;
    const std::size_t zero = FindZero(text, n);
    // The text before the first zero is what the string keeps; the rest is still
    // converted for the result.
    ConversionResult result = Detail::ConvertUtf16ToUtf8(s, text + zero, t, tEnd);
    if (result == Detail::kSourceExhausted) {
        // A high surrogate as the last unit is written on its own, as one
        // without its partner is anywhere else, so that no text is lost. Only
        // at the end of a text of explicit length does the conversion fail.
        t += EncodeUtf8(*s++, t);
        // When a zero follows the surrogate, it was not the last unit of the input, so the
        // conversion may go on to the rest.
        if (zero < n || terminated) {
            result = Detail::kConversionOK;
        }
    }
    // Taken before the rest is converted, because t moves on while the kept text stays in front of
    // it.
    const std::size_t kept = static_cast<std::size_t>(t - begin);
    if (result == Detail::kConversionOK && zero < n) {
        // Only the result of this pass matters; its output lies behind the kept text and is cut
        // off below. So "ab", a zero and a final high surrogate keep "ab" but give E_FAIL.
        result = Detail::ConvertUtf16ToUtf8(s, text + n, t, tEnd);
    }
    if (kept == 0) {
        // An empty result shares the buffer of the empty string, and the large work buffer is
        // released with out.
        buffer = AString::GetEmptyString().GetBuffer();
    } else {
        // The buffer was created here and has no other owner yet, so changing it through the const
        // pointer affects nobody else. The data pointer is fetched again after Resize instead of
        // relying on begin.
        LIBuffer* raw = ConstCastRawPointer(out);
        raw->Resize(static_cast<std::uint32_t>(kept + 1));
        static_cast<char*>(raw->GetData())[kept] = 0;
        buffer = std::move(out);
    }
    return result == Detail::kConversionOK ? S_OK : E_FAIL;
}

// Converts n UTF-8 bytes into a new exact buffer stored in buffer; the text is
// cut at its first zero. Bytes that are no UTF-8 text (also a character cut by
// the end of the input, whether or not a terminator follows) become U+FFFD and
// give E_FAIL; the text around them is kept whole.
ZEKRESULT NarrowToWide(ConstRCPtr<LIBuffer>& buffer, const char* text, std::size_t n)
{
    // One unit per input byte is enough: four bytes make at most two units, and a bad sequence of
    // one or more bytes makes one. tEnd leaves the last unit free for the terminator.
    ConstRCPtr<LIBuffer> out = CreateStringBuffer(BufferBytes<char16_t>(static_cast<std::uint64_t>(n) + 1));
    char16_t* const begin = static_cast<char16_t*>(out->GetData());
    char16_t* t = begin;
    char16_t* const tEnd = begin + n;
    const char* s = text;
    const std::size_t zero = FindZero(text, n);
    ConversionResult result = Detail::ConvertUtf8ToUtf16(s, text + zero, t, tEnd);
    const std::size_t kept = static_cast<std::size_t>(t - begin);
    // As in WideToNarrow, the text after the first zero is converted only to learn whether it is
    // well formed. After an earlier failure the result is settled and this is skipped.
    if (result == Detail::kConversionOK && zero < n) {
        result = Detail::ConvertUtf8ToUtf16(s, text + n, t, tEnd);
    }
    if (kept == 0) {
        buffer = WString::GetEmptyString().GetBuffer();
    } else {
        LIBuffer* raw = ConstCastRawPointer(out);
        raw->Resize(BufferBytes<char16_t>(kept + 1));
        static_cast<char16_t*>(raw->GetData())[kept] = 0;
        buffer = std::move(out);
    }
    return result == Detail::kConversionOK ? S_OK : E_FAIL;
}

template <class C>
std::size_t BoundedLength(const C* text, std::size_t max)
{
    std::size_t n = 0;
    // The bound is tested before the unit is read, so text of max units needs no terminator.
    while (n < max && text[n]) {
        ++n;
    }
    return n;
}

// The standard base64 alphabet (RFC 4648).
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// A negative len means zero-terminated text. The flag passed on matters for a final high
// surrogate: terminated text accepts it, text of explicit length reports E_FAIL. In both cases
// buffer receives the converted text.
template <class C, class O>
ZEKRESULT StringT<C, O>::AssignFromWide(ConstRCPtr<LIBuffer>& buffer, const char16_t* text, int len)
    requires(!kWide)
{
    if (!text || !*text) {
        buffer = GetEmptyString().mBuffer;
        return S_OK;
    }
    if (len < 0) {
        return WideToNarrow(buffer, text, std::char_traits<char16_t>::length(text), true);
    }
    return WideToNarrow(buffer, text, static_cast<std::size_t>(len), false);
}

template <class C, class O>
ZEKRESULT StringT<C, O>::AssignFromNarrow(ConstRCPtr<LIBuffer>& buffer, const char* text, int len)
    requires(kWide)
{
    if (!text || !*text) {
        buffer = GetEmptyString().mBuffer;
        return S_OK;
    }
    // No flag for terminated text is needed here, since a character cut by the end fails either
    // way.
    const std::size_t n = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);
    return NarrowToWide(buffer, text, n);
}

template <class C, class O>
void StringT<C, O>::AssignNarrow(const char* text, int len)
    requires(kWide)
{
    // Here a len of zero or less empties the string, whereas AssignFromNarrow reads a negative len
    // as zero-terminated.
    if (!text || !*text || len <= 0) {
        Empty();
        return;
    }
    const std::size_t n = BoundedLength(text, static_cast<std::size_t>(len));
    // NarrowToWide puts a new buffer in place of the old one. For a locked buffer the text is
    // converted into a temporary string first, and Assign takes it from there.
    if (IsLockedBuffer()) {
        StringT converted;
        NarrowToWide(converted.mBuffer, text, n);
        Assign(converted.GetString(), kUnlimited);
    } else {
        NarrowToWide(mBuffer, text, n);
    }
}

template <class C, class O>
void StringT<C, O>::AssignWide(const char16_t* text, int len)
    requires(!kWide)
{
    if (!text || !*text || len <= 0) {
        Empty();
        return;
    }
    const std::size_t n = BoundedLength(text, static_cast<std::size_t>(len));
    if (IsLockedBuffer()) {
        StringT converted;
        WideToNarrow(converted.mBuffer, text, n, true);
        Assign(converted.GetString(), kUnlimited);
    } else {
        // The result is dropped, as in AssignNarrow; a final high surrogate is still written.
        WideToNarrow(mBuffer, text, n, true);
    }
}

template <class C, class O>
StringT<C, O>::StringT(const O* text) : StringT()
{
    // Only the branch for this character type is compiled, so each may call a method that exists
    // for that type alone. The result code is dropped, and malformed UTF-8 shows only as U+FFFD in
    // the text.
    if constexpr (kWide) {
        AssignFromNarrow(mBuffer, text, -1);
    } else {
        AssignFromWide(mBuffer, text, -1);
    }
}

template <class C, class O>
StringT<C, O>::StringT(std::basic_string_view<O> text) : StringT()
{
    // Limits the size before the cast, since a size_t may not fit an int.
    const int len = text.size() > static_cast<std::size_t>(kUnlimited) ? kUnlimited : static_cast<int>(text.size());
    if constexpr (kWide) {
        AssignNarrow(text.data(), len);
    } else {
        AssignWide(text.data(), len);
    }
}

template <class C, class O>
StringT<C, O>::StringT(char c)
    requires(kWide)
    : StringT()
{
    // A byte from 0x80 up is only a part of a UTF-8 character, so it leaves the string empty, as
    // zero does. The unsigned cast makes the test work where char is signed.
    const auto u = static_cast<unsigned char>(c);
    if (u != 0 && u < 0x80) {
        *this = StringT(static_cast<C>(u));
    }
}

template <class C, class O>
StringT<C, O>::StringT(const OtherString& other)
    requires(!kWide)
    : StringT()
{
    AssignFromWide(mBuffer, other.GetString(), -1);
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator=(const char* text)
    requires(kWide)
{
    AssignNarrow(text, kUnlimited);
    return *this;
}

template <class C, class O>
typename StringT<C, O>::OtherString StringT<C, O>::ToNarrow() const
    requires(kWide)
{
    return OtherString(*this);
}

std::string ToUtf8(const WString& text)
{
    // The named string keeps its buffer alive while the bytes are copied out.
    const AString narrow = text.ToNarrow();
    return std::string(narrow.GetString(), static_cast<std::size_t>(narrow.GetLength()));
}

bool IsUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = s + text.size();
    while (s < end) {
        if (*s < 0x80) {
            ++s;
            continue;
        }
        const Detail::Utf8Sequence sequence = Detail::ScanUtf8(s, end);
        // Uses the same scan as the conversion, so the answer is true exactly when
        // ConvertUtf8ToUtf16 would replace nothing. Empty text and zero bytes pass.
        if (!sequence.whole) {
            return false;
        }
        s += sequence.length;
    }
    return true;
}

std::string EscapeForDisplay(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    // Writes one byte as a backslash, an x and two hex digits: 0x0A becomes \x0A.
    const auto escape = [&shown](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
    };
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = s + text.size();
    while (s < end) {
        if (*s < 0x20 || *s == 0x7F) {
            escape(*s++);
        } else if (*s == '\\') {
            // Doubling the backslash keeps a literal \x41 in the text distinct from an escaped
            // byte.
            shown += "\\\\";
            ++s;
        } else if (*s < 0x80) {
            shown += static_cast<char>(*s++);
        } else {
            const Detail::Utf8Sequence sequence = Detail::ScanUtf8(s, end);
            // A whole character is copied as it is, while a broken one has each of its bytes
            // escaped: C3 A9 FF shows the first two bytes unchanged, then \xFF.
            for (int k = 0; k < sequence.length; ++k) {
                if (sequence.whole) {
                    shown += static_cast<char>(s[k]);
                } else {
                    escape(s[k]);
                }
            }
            s += sequence.length;
        }
    }
    return shown;
}

template <class C, class O>
StringT<C, O>::StringT(int encoding, const void* data, std::uint32_t size)
    requires(!kWide)
    : StringT()
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Encoding 0 writes hex and 1 writes base64. Any other value, null data or a size of zero
    // leaves the string empty.
    if (!bytes || size == 0 || (encoding != 0 && encoding != 1)) {
        return;
    }
    if (encoding == 0) {
        // Two digits per byte plus the terminator, computed in 64 bits because doubling a 32-bit
        // size can wrap.
        char* out = Lock(CheckedCount(static_cast<std::uint64_t>(size) * 2 + 1));
        for (std::uint32_t i = 0; i < size; ++i) {
            const unsigned hi = bytes[i] >> 4;
            const unsigned lo = bytes[i] & 15;
            out[2 * i] = static_cast<char>(hi < 10 ? '0' + hi : 'A' + hi - 10);
            out[2 * i + 1] = static_cast<char>(lo < 10 ? '0' + lo : 'A' + lo - 10);
        }
        out[2 * static_cast<std::size_t>(size)] = 0;
        Unlock();
        return;
    }
    const char* alphabet = kBase64Alphabet;
    // Every started group of three bytes gives four characters: a size of 4 gives (4 + 2) / 3 * 4
    // = 8.
    const std::uint64_t chars = (static_cast<std::uint64_t>(size) + 2) / 3 * 4;
    char* out = Lock(CheckedCount(chars + 1));
    std::size_t o = 0;
    std::uint32_t i = 0;
    // The count check above has already limited size, so i + 3 cannot wrap.
    for (; i + 3 <= size; i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        // Splits 24 bits into four indexes of six bits: the bytes 01 02 03 give 0, 16, 8 and 3,
        // which is "AQID".
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 << 4) & 63) | (b1 >> 4)];
        out[o++] = alphabet[((b1 << 2) & 63) | (b2 >> 6)];
        out[o++] = alphabet[b2 & 63];
    }
    // One or two bytes are left. The missing bits count as zero and '=' fills the group: 01 gives
    // "AQ==" and 01 02 gives "AQI=".
    if (i < size) {
        const unsigned b0 = bytes[i];
        const unsigned b1 = i + 1 < size ? bytes[i + 1] : 0;
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 << 4) & 63) | (b1 >> 4)];
        out[o++] = i + 1 < size ? alphabet[(b1 << 2) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = 0;
    Unlock();
}

// The template bodies are visible only in this source file, so these instantiations provide the
// code that other files link against. A new conversion member defined here needs its own line, for
// the one string type its requires clause admits.
template ZEKRESULT WString::AssignFromNarrow(ConstRCPtr<LIBuffer>&, const char*, int);
template ZEKRESULT AString::AssignFromWide(ConstRCPtr<LIBuffer>&, const char16_t*, int);
template void WString::AssignNarrow(const char*, int);
template void AString::AssignWide(const char16_t*, int);
template WString::StringT(const char*);
template AString::StringT(const char16_t*);
template WString::StringT(std::basic_string_view<char>);
template AString::StringT(std::basic_string_view<char16_t>);
template WString::StringT(char);
template AString::StringT(const WString&);
template WString& WString::operator=(const char*);
template AString WString::ToNarrow() const;
template AString::StringT(int, const void*, std::uint32_t);

} // namespace ZEK
