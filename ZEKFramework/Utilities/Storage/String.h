// The framework's string: a small value object over a shared, reference-counted
// character buffer. StringT<char16_t,char> (WString) holds UTF-16 text,
// StringT<char,char16_t> (AString) UTF-8 or plain byte text. Copies share the
// buffer until one of them writes.
//
// The buffer's shareable flag is the string's lock state. A shareable buffer
// holds exactly length + 1 characters and is never written; Lock makes it
// unshareable (copying it first when others hold it) so that its one holder may
// write into it, and Unlock makes it exact and shareable again.
//
// A move hands the buffer over, lock and all, without touching a reference
// count: a buffer never gains a second holder that way. The string moved from
// holds no buffer and reads as the empty string until it is given new text.
//
// Case-insensitive comparison and ToUpper/ToLower of the wide form use the
// framework's own simple one-to-one case mapping of UTF-16 code units (see
// SimpleToLower); the narrow form maps ASCII letters only.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/Types.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZEK {

template <class C, class O>
class StringArrayT;

// Simple one-to-one case mapping of a UTF-16 code unit: ASCII, Latin-1,
// Latin Extended-A, basic Greek and Cyrillic (with the Cyrillic Ie/Io block).
// Every other code unit maps to itself.
char16_t SimpleToLower(char16_t c);
char16_t SimpleToUpper(char16_t c);

// The number of UTF-8 bytes of code point c (at most 0x10FFFF).
constexpr int Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The framework's one UTF-8 encoder: writes code point c (at most 0x10FFFF) at
// out, which has room for Utf8Length(c) bytes, and returns that length. A
// surrogate value is written as the 3-byte form of its own value, which is how
// the lenient conversions write an unpaired surrogate.
inline int EncodeUtf8(char32_t c, char* out)
{
    const int length = Utf8Length(c);
    switch (length) {
    case 1:
        out[0] = static_cast<char>(c);
        break;
    case 2:
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        break;
    case 3:
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        break;
    default:
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        break;
    }
    return length;
}

template <class C, class O>
class StringT {
    static_assert((sizeof(C) == 2 && sizeof(O) == 1) || (sizeof(C) == 1 && sizeof(O) == 2),
                  "a string is either the UTF-16 or the byte form");

public:
    using CharType = C;
    using OtherCharType = O;
    using OtherString = StringT<O, C>;

    // True for the UTF-16 form.
    static constexpr bool kWide = sizeof(C) == 2;
    // The character limit that means "no limit".
    static constexpr int kUnlimited = 0x7ffffffe;
    // Formatting results hold at most this many characters (the buffer holds one more).
    static constexpr int kFormatBufferSize = 16384;

    // The empty string; it holds no buffer (see Held).
    StringT();
    // Shares a shareable source's buffer; copies a locked source's text.
    StringT(const StringT& other);
    // Takes the other's buffer (locked or not); the other is left empty.
    StringT(StringT&& other) noexcept : mBuffer(std::move(other.mBuffer)) {}
    // Assign(text, unlimited).
    StringT(const C* text);
    // Converts text of the other form (UTF-8 to UTF-16 or back), leniently.
    StringT(const O* text);
    // Text of a standard view (not necessarily zero-terminated; stops at a zero).
    explicit StringT(std::basic_string_view<C> text);
    // Converts a standard view of the other form (stops at a zero).
    explicit StringT(std::basic_string_view<O> text);
    // One character; 0 gives a new buffer of one zero character.
    explicit StringT(C c);
    // Wide: one byte taken as UTF-8 text of length 1 (bytes from 0x80 give the empty string).
    explicit StringT(char c)
        requires(kWide);
    // Narrow: the text of a wide string as UTF-8.
    explicit StringT(const OtherString& other)
        requires(!kWide);
    // Narrow: takes a byte buffer and cuts it after its first zero byte. A locked
    // buffer, or one that others still hold, is copied rather than changed.
    explicit StringT(ConstRCPtr<LIBuffer> buffer)
        requires(!kWide);
    // Wide: decimal text of value, zero-padded to width characters when width >= 0.
    explicit StringT(std::int32_t value, int width = -1)
        requires(kWide);
    explicit StringT(std::uint32_t value, int width = -1)
        requires(kWide);
    // Wide: "%Lf" text of value, or with the given number of decimals when precision >= 0.
    explicit StringT(double value, int precision = -1)
        requires(kWide);
    // Narrow: bytes as text; encoding 0 upper-case hex, 1 base64, any other the empty string.
    StringT(int encoding, const void* data, std::uint32_t size)
        requires(!kWide);
    virtual ~StringT();

    // Shares the other buffer when both are shareable, else copies the characters.
    StringT& operator=(const StringT& other);
    // Takes the other's buffer, or, when this string is locked, its text in
    // place (cut to the locked buffer); the other is left empty either way.
    StringT& operator=(StringT&& other) noexcept;
    // Wide: AssignNarrow(text, unlimited); null or empty text empties the string.
    StringT& operator=(const char* text)
        requires(kWide);
    // Sets the text to at most max characters of text (in place when locked).
    void Assign(const C* text, int max = kUnlimited);
    // Shareable: drops the buffer (the empty text); locked: writes a zero at the first character.
    void Empty();

    // The characters, zero-terminated; valid until the string changes.
    const C* GetString() const { return static_cast<const C*>(Held().GetData()); }
    // The number of characters before the terminator.
    int GetLength() const
    {
        const LIBuffer& buffer = Held();
        if (buffer.IsShareable()) {
            return static_cast<int>(buffer.GetSize() / sizeof(C)) - 1;
        }
        return LockedLength();
    }
    bool IsEmpty() const { return GetString()[0] == 0; }
    // The characters before the terminator as a standard view; valid until the string changes.
    std::basic_string_view<C> View() const { return {GetString(), static_cast<std::size_t>(GetLength())}; }
    // The character at index; index must lie below the length.
    C GetAt(int index) const { return GetString()[index]; }
    // Narrow: replaces the character at index; throws for an index at or past the length.
    void SetCharAt(int index, C c)
        requires(!kWide);
    // The buffer (for sharing tests and the buffer-level conversions); the
    // global empty buffer for a string whose text was moved away.
    const ConstRCPtr<LIBuffer>& GetBuffer() const { return mBuffer ? mBuffer : GetEmptyString().mBuffer; }

    // A writable address for n characters (0: length + 1); null when already locked.
    C* Lock(int n = 0);
    // Ends a lock: 0, or 1 when the string was not locked.
    ZEKRESULT Unlock();

    // Comparisons.
    bool operator==(const StringT& other) const;
    bool operator==(const C* text) const { return IsEqual(text); }
    // Wide: the UTF-8 text is converted first.
    bool operator==(const char* text) const
        requires(kWide);
    bool IsEqual(const C* text) const;
    bool IsEqual(const StringT& other) const;
    // Ordinal order of code units as unsigned numbers; a proper prefix is smaller.
    bool operator<(const StringT& other) const;
    // -1, 0 or 1; not case-sensitive: the simple case mapping of both sides is compared.
    int Compare(const StringT& other, bool caseSensitive) const;
    bool StartsWith(const StringT& prefix) const;
    bool EndsWith(const StringT& suffix) const;

    // Searches; each returns a character index or -1. A negative start counts as
    // 0, a start past the end finds nothing.
    int Find(const StringT& text, int start = 0) const;
    // Wide: c is taken as one UTF-8 code unit; bytes from 0x80 and the zero
    // byte find nothing. A negative start counts as 0.
    int Find(char c, int start) const
        requires(kWide);
    int ReverseFind(char c) const
        requires(kWide);
    // Narrow: the first character from start that occurs in set.
    int FindOneOf(const C* set, int start = 0) const
        requires(!kWide);

    // Building and changing text.
    StringT& operator+=(const StringT& other);
    StringT operator+(const StringT& other) const;
    // count characters from start; a negative start counts from the end.
    StringT Mid(int start, std::uint32_t count) const;
    StringT Mid(int start) const;
    // 0, or E_INVALIDARG when pos lies past the end.
    ZEKRESULT Insert(int pos, const StringT& text);
    ZEKRESULT Insert(int pos, const C* text, int max);
    ZEKRESULT Insert(int pos, const O* text, int max);
    // Wide: removes count characters at pos; false when the range leaves the text.
    bool Remove(int pos, int count)
        requires(kWide);
    StringT ToUpper() const;
    StringT ToLower() const;
    // Wide: every character that occurs in set becomes c (c = 0 changes nothing).
    void ReplaceChars(const C* set, C c)
        requires(kWide);
    // Wide: replaces occurrences of find by replacement from left to right,
    // at most count of them (-1: all); text a replacement inserted is never
    // searched again. Nothing changes for count 0 or an empty find or
    // replacement. Returns the number of replacements.
    int Replace(const StringT& find, const StringT& replacement, int count = -1)
        requires(kWide);
    // Wide: without the leading " \t\r\n" (a text made only of them is returned whole).
    StringT TrimLeft() const
        requires(kWide);
    // Wide: without the trailing characters that occur in set.
    StringT TrimRight(const C* set) const
        requires(kWide);
    // Wide: this string becomes its first token; returns the text after the token's delimiter.
    StringT Tokenize(const C* delimiters)
        requires(kWide);
    // Wide: the fields between separator characters; a text without separators
    // is one field, a trailing separator gives a trailing empty field. Callers
    // include StringArray.h.
    StringArrayT<C, O> Split(const C* separators) const
        requires(kWide);
    // As Split, into array (replacing its contents); returns the number of fields.
    int SplitInto(StringArrayT<C, O>& array, const C* separators) const
        requires(kWide);
    // Wide: the leading decimal number of the text; 0 when there is none.
    double ToDouble() const
        requires(kWide);
    int ToInt() const
        requires(kWide);

    // Conversions between the forms. Both return 0, or E_FAIL when the input ends
    // inside a character or holds an illegal sequence (the text converted before
    // that place is kept). len counts source units; negative means up to and
    // including the terminator.
    static ZEKRESULT AssignFromWide(ConstRCPtr<LIBuffer>& buffer, const char16_t* text, int len)
        requires(!kWide);
    static ZEKRESULT AssignFromNarrow(ConstRCPtr<LIBuffer>& buffer, const char* text, int len)
        requires(kWide);
    // Wide: at most len bytes of UTF-8 text.
    void AssignNarrow(const char* text, int len)
        requires(kWide);
    // Narrow: at most len UTF-16 code units.
    void AssignWide(const char16_t* text, int len)
        requires(!kWide);
    // Wide: the text as UTF-8.
    OtherString ToNarrow() const
        requires(kWide);

    // printf-style formatting, limited to 16383 characters (a longer result is cut).
    // In a wide format "%s" takes a const char16_t*, "%S" a const char*; in a narrow
    // format the other way round. "%hs"/"%hc" always take narrow, "%ls"/"%lc"/"%ws"
    // always wide arguments. Numbers are written in the C locale.
    static StringT Format(const C* format, ...);
    static StringT FormatArgs(const C* format, va_list args);
    // Wide: formats on the stack, then Assign (in place when locked).
    void AssignFormat(const C* format, ...)
        requires(kWide);

    // The shared empty string of the form (holds the global empty buffer).
    static const StringT& GetEmptyString();

private:
    // The buffer, or the global empty one for an empty string that holds none
    // (made empty, or its text moved away).
    const LIBuffer& Held() const { return mBuffer ? *mBuffer : *GetEmptyString().mBuffer; }
    int LockedLength() const;
    void SetBuffer(const ConstRCPtr<LIBuffer>& buffer) { mBuffer = buffer; }
    void ShareEmpty();
    template <class Map>
    StringT MappedCopy(Map map) const;
    void AssignExact(const C* text, int len);
    C* MutableData() const { return static_cast<C*>(mBuffer->GetData()); }
    bool IsLockedBuffer() const { return mBuffer && !mBuffer->IsShareable(); }

    ConstRCPtr<LIBuffer> mBuffer;

    template <class, class>
    friend class StringT;
};

// The characters of a C text before its terminator.
template <class C>
inline int TextLength(const C* text)
{
    if (!text) {
        return 0;
    }
    const C* p = text;
    while (*p) {
        ++p;
    }
    return static_cast<int>(p - text);
}

extern template class StringT<char16_t, char>;
extern template class StringT<char, char16_t>;

// The text of a wide string as UTF-8, for the standard library and the
// platform layers (the same text ToNarrow gives).
std::string ToUtf8(const WString& text);
// UTF-8 text as a wide string, up to its first zero byte; each byte sequence
// that is no UTF-8 text becomes U+FFFD (the conversion never cuts the text).
// A path or name a person gives that must be used as it is is checked with
// IsUtf8 first.
inline WString FromUtf8(std::string_view text)
{
    return WString(text);
}

// Whether the bytes are UTF-8 text, so that a wide string holds them whole: no
// over-long forms, surrogates, values above U+10FFFF or stray bytes. A zero
// byte counts as text.
bool IsUtf8(std::string_view text);

// The bytes as a person can read them in a message: bytes that are no UTF-8
// text and control characters are written as "\xHH" (upper-case hex), a
// backslash as "\\"; everything else as it is.
std::string EscapeForDisplay(std::string_view text);

// The empty wide string made at start-up; it holds the global empty buffer.
// Static initialisers of other files use WString::GetEmptyString() instead,
// which is ready whatever the order of initialisation.
extern const WString g_EmptyWString;

} // namespace ZEK
