/*
 * Implements a reference-counted string for UTF-16 and for byte text, with a simple case mapping
 * for the former. Copies share one buffer until a change needs a private one, and an empty string
 * normally holds no buffer. Text is changed either through AssignExact, which builds a fresh
 * buffer, or between Lock and Unlock, which mark a private buffer unshareable while it is written
 * and then trim it. While that mark is set, copying duplicates the characters and assigning writes
 * into the locked buffer. Lengths and positions count code units, not characters.
 */
#include "ZEKFramework/Utilities/Storage/String.h"

#include "ZEKFramework/Utilities/Storage/StringDetail.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace ZEK {

namespace {

// The scan ends at the set's own zero, so a c of zero is never found. The set must not be null;
// callers that accept a null set deal with it first.
template <class C>
bool InSet(const C* set, C c)
{
    for (; *set; ++set) {
        if (*set == c) {
            return true;
        }
    }
    return false;
}

template <class C>
int BoundedLength(const C* text, int max)
{
    int n = 0;
    while (n < max && text[n]) {
        ++n;
    }
    return n;
}

// Ordinal three-way comparison of n code units as unsigned numbers.
template <class C>
int CompareUnits(const C* a, const C* b, int n)
{
    // memcmp compares bytes as unsigned even where char is signed, so 0xC3 sorts after 'z'. Wide
    // units go one by one, because memcmp would follow their byte layout: on a little-endian
    // machine 0x0100 would come before 0x0041.
    if constexpr (sizeof(C) == 1) {
        const int r = n > 0 ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    } else {
        for (int i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return static_cast<std::uint16_t>(a[i]) < static_cast<std::uint16_t>(b[i]) ? -1 : 1;
            }
        }
        return 0;
    }
}

template <class C>
bool EqualUnits(const C* a, const C* b, int n)
{
    return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(C)) == 0;
}

// Byte text is mapped for ASCII letters only; bytes from 0x80 up stay, which keeps multi-byte
// UTF-8 sequences whole.
template <class C>
C MapLower(C c)
{
    if constexpr (sizeof(C) == 1) {
        return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + ('a' - 'A')) : c;
    } else {
        return SimpleToLower(c);
    }
}

template <class C>
C MapUpper(C c)
{
    if constexpr (sizeof(C) == 1) {
        return (c >= 'a' && c <= 'z') ? static_cast<C>(c - ('a' - 'A')) : c;
    } else {
        return SimpleToUpper(c);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Simple case mapping of UTF-16 code units.

char16_t SimpleToLower(char16_t c)
{
    // The branches go up by code range, and a unit without a rule comes back unchanged, surrogates
    // included. One unit always gives one unit, so MappedCopy can write in place.
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    if (c < 0x100) {
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 32) : c;
    }
    if (c < 0x180) {
        // Latin Extended-A: pairs of capital and small letters.
        if (c == 0x130) {
            return u'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        // In these runs the capital has the even code: 0x100 gives 0x101, and 0x101 stays.
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            return (c & 1) ? c : static_cast<char16_t>(c + 1);
        }
        // Here the parity is reversed: 0x139 gives 0x13A. 0x138, 0x149 and 0x17F belong to no run
        // and stay.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        }
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return static_cast<char16_t>(c + 32); // Greek capitals
    }
    if (c == 0x386) {
        return 0x3AC;
    }
    if (c >= 0x388 && c <= 0x38A) {
        return static_cast<char16_t>(c + 37);
    }
    if (c == 0x38C) {
        return 0x3CC;
    }
    if (c == 0x38E || c == 0x38F) {
        return static_cast<char16_t>(c + 63);
    }
    if (c >= 0x400 && c <= 0x40F) {
        return static_cast<char16_t>(c + 80); // Cyrillic Io .. Dzhe
    }
    if (c >= 0x410 && c <= 0x42F) {
        return static_cast<char16_t>(c + 32); // Cyrillic A .. Ya
    }
    return c;
}

// Not an exact inverse of SimpleToLower, since several small letters share a capital. The micro
// sign 0xB5 becomes 0x39C, which SimpleToLower turns into 0x3BC, and the long s 0x17F becomes a
// plain S.
char16_t SimpleToUpper(char16_t c)
{
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    if (c < 0x100) {
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            return static_cast<char16_t>(c - 32);
        }
        if (c == 0xFF) {
            return 0x178;
        }
        if (c == 0xB5) {
            return 0x39C; // micro sign to Greek capital Mu
        }
        return c;
    }
    if (c < 0x180) {
        if (c == 0x131) {
            return u'I';
        }
        if (c == 0x17F) {
            return u'S';
        }
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            return (c & 1) ? static_cast<char16_t>(c - 1) : c;
        }
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c & 1) ? c : static_cast<char16_t>(c - 1);
        }
        return c;
    }
    // The final sigma is left out because subtracting 32 would give the unassigned code 0x3A2; the
    // next branch gives it the capital of the ordinary sigma.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) {
        return static_cast<char16_t>(c - 32); // Greek smalls
    }
    if (c == 0x3C2) {
        return 0x3A3; // final sigma
    }
    if (c == 0x3AC) {
        return 0x386;
    }
    if (c >= 0x3AD && c <= 0x3AF) {
        return static_cast<char16_t>(c - 37);
    }
    if (c == 0x3CC) {
        return 0x38C;
    }
    if (c == 0x3CD || c == 0x3CE) {
        return static_cast<char16_t>(c - 63);
    }
    if (c >= 0x430 && c <= 0x44F) {
        return static_cast<char16_t>(c - 32);
    }
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 80);
    }
    return c;
}

// ---------------------------------------------------------------------------
// Construction and destruction.

template <class C, class O>
const StringT<C, O>& StringT<C, O>::GetEmptyString()
{
    // Never destroyed, so that strings made or released during static
    // destruction still find it.
    static const StringT* const empty = new StringT(C(0));
    return *empty;
}

// No buffer stands for the empty text (see Held): the global empty buffer is
// not referenced, so that making and dropping empty strings costs no
// reference counting.
template <class C, class O>
StringT<C, O>::StringT() = default;

template <class C, class O>
StringT<C, O>::StringT(const StringT& other)
{
    // A locked buffer may still be written through the pointer from Lock, so its present text is
    // copied rather than shared.
    if (!other.IsLockedBuffer()) {
        mBuffer = other.mBuffer;
    } else {
        AssignExact(other.GetString(), other.GetLength());
    }
}

template <class C, class O>
StringT<C, O>::StringT(const C* text) : StringT()
{
    Assign(text, kUnlimited);
}

template <class C, class O>
StringT<C, O>::StringT(std::basic_string_view<C> text) : StringT()
{
    // Cut before the cast, which could otherwise make a huge size negative. Assign also stops at
    // the first zero, so "ab", a zero and "cd" give "ab".
    if (text.size() > static_cast<std::size_t>(kUnlimited)) {
        text = text.substr(0, kUnlimited);
    }
    Assign(text.data(), static_cast<int>(text.size()));
}

template <class C, class O>
StringT<C, O>::StringT(C c)
{
    // Zero builds a real buffer of one unit, unlike the default constructor; GetEmptyString uses
    // this. Other characters get two units, of which only the first is written here, so the
    // closing zero must come from the buffer's creation.
    if (c == 0) {
        mBuffer = CreateStringBuffer(sizeof(C), 0, true);
    } else {
        mBuffer = CreateStringBuffer(2 * sizeof(C), 0, true);
        MutableData()[0] = c;
    }
}

template <class C, class O>
StringT<C, O>::StringT(ConstRCPtr<LIBuffer> buffer)
    requires(!kWide)
{
    if (!buffer) {
        ShareEmpty();
        return;
    }
    if (buffer->IsShareable()) {
        mBuffer = std::move(buffer);
    } else {
        mBuffer = ConstRCPtr<LIBuffer>::DynamicCast(buffer->CreateCopy());
    }
    if (!mBuffer) {
        ShareEmpty();
        return;
    }
    const std::uint32_t size = mBuffer->GetSize();
    // The text ends at the first zero byte, or at the buffer's end if there is none. Eight bytes
    // starting with "abc" and a zero are cut to 4; five bytes without a zero grow to 6 to fit the
    // terminator.
    const void* zero = size ? std::memchr(mBuffer->GetData(), 0, size) : nullptr;
    const std::uint32_t textBytes =
        zero ? static_cast<std::uint32_t>(static_cast<const char*>(zero) - static_cast<const char*>(mBuffer->GetData()))
             : size;
    if (mBuffer->GetRefCount() > 1) {
        // Others still hold the buffer: cut a copy instead of resizing theirs.
        ConstRCPtr<LIBuffer> copy;
        mBuffer->CreateResizedCopy(copy, textBytes + 1, 0);
        mBuffer = std::move(copy);
    } else {
        ConstCastRawPointer(mBuffer)->Resize(textBytes + 1);
    }
    MutableData()[textBytes] = 0;
}

template <class C, class O>
StringT<C, O>::~StringT() = default;

template <class C, class O>
void StringT<C, O>::ShareEmpty()
{
    mBuffer.Reset();
}

template <class C, class O>
void StringT<C, O>::AssignExact(const C* text, int len)
{
    // The new buffer is filled before the old one is let go, so text may point into this string's
    // own characters. It needs no terminator, as len bounds the copy: three wide units take (3 +
    // 1) * 2 = 8 bytes.
    if (len <= 0) {
        ShareEmpty();
        return;
    }
    ConstRCPtr<LIBuffer> buffer = CreateStringBuffer(static_cast<std::uint32_t>(len + 1) * sizeof(C));
    C* data = static_cast<C*>(buffer->GetData());
    std::memcpy(data, text, static_cast<std::size_t>(len) * sizeof(C));
    data[len] = 0;
    mBuffer = std::move(buffer);
}

// ---------------------------------------------------------------------------
// Assignment, access and writing.

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator=(const StringT& other)
{
    if (this == &other) {
        return *this;
    }
    // Buffers are shared only when neither side is locked. Otherwise the characters are copied,
    // and a locked target keeps its buffer, so the pointer Lock gave out stays valid.
    if (!IsLockedBuffer() && !other.IsLockedBuffer()) {
        mBuffer = other.mBuffer;
    } else {
        Assign(other.GetString(), kUnlimited);
    }
    return *this;
}

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator=(StringT&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    if (IsLockedBuffer()) {
        // In place: the locked buffer is written, never reallocated.
        Assign(other.GetString(), kUnlimited);
        other.mBuffer.Reset();
    } else {
        mBuffer = std::move(other.mBuffer);
    }
    return *this;
}

template <class C, class O>
void StringT<C, O>::Assign(const C* text, int max)
{
    if (!text || !*text || max <= 0) {
        Empty();
        return;
    }
    const int len = BoundedLength(text, max);
    if (IsLockedBuffer()) {
        // In place; text that does not fit the locked buffer is cut.
        const int room = static_cast<int>(mBuffer->GetSize() / sizeof(C)) - 1;
        // One unit is kept for the terminator: 8 bytes of wide text have room for 3, so "hello"
        // becomes "hel". A buffer smaller than one unit gives room -1, and nothing is written.
        const int n = std::min(len, room);
        C* data = MutableData();
        if (n > 0) {
            std::memmove(data, text, static_cast<std::size_t>(n) * sizeof(C));
        }
        if (room >= 0) {
            data[n] = 0;
        }
        return;
    }
    AssignExact(text, len);
}

template <class C, class O>
void StringT<C, O>::Empty()
{
    if (IsLockedBuffer()) {
        if (mBuffer->GetSize() >= sizeof(C)) {
            MutableData()[0] = 0;
        }
    } else {
        ShareEmpty();
    }
}

template <class C, class O>
int StringT<C, O>::LockedLength() const
{
    // The writer may have overwritten the terminator, so the search for a zero stops at the
    // buffer's end.
    const int capacity = static_cast<int>(mBuffer->GetSize() / sizeof(C));
    return BoundedLength(GetString(), capacity);
}

template <class C, class O>
void StringT<C, O>::SetCharAt(int index, C c)
    requires(!kWide)
{
    if (index < 0 || index >= GetLength()) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::StringT<char,wchar_t>::SetCharAt"));
    }
    if (GetString()[index] == c) {
        return;
    }
    const bool wasLocked = IsLockedBuffer();
    // Lock(0) makes the buffer private, so strings that shared it keep their text. Unlock then
    // trims: a zero written at index 2 of "abcd" leaves "ab".
    if (!wasLocked) {
        Lock(0);
    }
    MutableData()[index] = c;
    if (!wasLocked) {
        Unlock();
    }
}

// Gives a private, writable buffer of n units, terminator included, that keeps the present text as
// far as it fits; n of zero or less means the present length plus one. Locks do not nest: a second
// call returns null. The pointer holds until Unlock or until operator+= resizes the buffer.
template <class C, class O>
C* StringT<C, O>::Lock(int n)
{
    if (IsLockedBuffer()) {
        return nullptr;
    }
    if (n <= 0) {
        n = GetLength() + 1;
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(n) * sizeof(C);
    if (!mBuffer) {
        mBuffer = CreateStringBuffer(bytes, 0, true);
    } else if (mBuffer->GetRefCount() > 1) {
        ConstRCPtr<LIBuffer> copy;
        mBuffer->CreateResizedCopy(copy, bytes, 0);
        if (!copy) {
            ThrowRuntimeError(ExceptionText(
                "Runtime Error", {}, kWide ? "ZEK::StringT<wchar_t,char>::Lock" : "ZEK::StringT<char,wchar_t>::Lock"));
        }
        mBuffer = std::move(copy);
    }
    // The mark is set before the pointer is handed out, so that copies made meanwhile duplicate
    // the characters. The data pointer is fetched after the resize, which may move the block.
    LIBuffer* raw = ConstCastRawPointer(mBuffer);
    raw->SetUnshareable(true);
    raw->Resize(bytes);
    C* data = MutableData();
    data[n - 1] = 0;
    return data;
}

template <class C, class O>
ZEKRESULT StringT<C, O>::Unlock()
{
    if (!mBuffer || mBuffer->IsShareable()) {
        return S_FALSE;
    }
    // Counts up to the first zero or the buffer's end. If a writer filled all 4 units of a 4-unit
    // buffer, len is 4 and the buffer grows to 5 for the terminator.
    const int len = LockedLength();
    LIBuffer* raw = ConstCastRawPointer(mBuffer);
    raw->SetUnshareable(false);
    if (len > 0) {
        raw->Resize(static_cast<std::uint32_t>(len + 1) * sizeof(C));
        MutableData()[len] = 0; // the writer may have overwritten the last zero
    } else {
        ShareEmpty();
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Comparison.

template <class C, class O>
bool StringT<C, O>::operator==(const StringT& other) const
{
    return IsEqual(other);
}

template <class C, class O>
bool StringT<C, O>::operator==(const char* text) const
    requires(kWide)
{
    return IsEqual(StringT(text));
}

template <class C, class O>
bool StringT<C, O>::IsEqual(const C* text) const
{
    if (!text || !*text) {
        return IsEmpty();
    }
    const C* s = GetString();
    for (;; ++s, ++text) {
        if (*s != *text) {
            return false;
        }
        if (*s == 0) {
            return true;
        }
    }
}

template <class C, class O>
bool StringT<C, O>::IsEqual(const StringT& other) const
{
    // Strings that share a buffer, or that both have none, are equal without a look at the text.
    // An empty string with a buffer still matches one without through the lengths.
    if (mBuffer == other.mBuffer) {
        return true;
    }
    const int len = GetLength();
    return len == other.GetLength() && EqualUnits(GetString(), other.GetString(), len);
}

template <class C, class O>
bool StringT<C, O>::operator<(const StringT& other) const
{
    if (mBuffer == other.mBuffer) {
        return false;
    }
    const int a = GetLength();
    const int b = other.GetLength();
    // The common part decides first and the length second, so "ab" sorts before "abc" and "b"
    // after both.
    const int r = CompareUnits(GetString(), other.GetString(), std::min(a, b));
    return r < 0 || (r == 0 && a < b);
}

template <class C, class O>
int StringT<C, O>::Compare(const StringT& other, bool caseSensitive) const
{
    if (mBuffer == other.mBuffer) {
        return 0;
    }
    const int a = GetLength();
    const int b = other.GetLength();
    if (caseSensitive) {
        const int r = CompareUnits(GetString(), other.GetString(), std::min(a, b));
        if (r != 0) {
            return r;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return Detail::CompareNoCase(GetString(), other.GetString());
}

template <class C, class O>
bool StringT<C, O>::StartsWith(const StringT& prefix) const
{
    const int n = prefix.GetLength();
    if (n == 0 || mBuffer == prefix.mBuffer) {
        return true;
    }
    return n <= GetLength() && EqualUnits(GetString(), prefix.GetString(), n);
}

template <class C, class O>
bool StringT<C, O>::EndsWith(const StringT& suffix) const
{
    const int n = suffix.GetLength();
    if (n == 0 || mBuffer == suffix.mBuffer) {
        return true;
    }
    const int len = GetLength();
    return n <= len && EqualUnits(GetString() + (len - n), suffix.GetString(), n);
}

// ---------------------------------------------------------------------------
// Search.

template <class C, class O>
int StringT<C, O>::Find(const StringT& text, int start) const
{
    const int len = GetLength();
    if (start < 0) {
        start = 0;
    }
    if (start > len) {
        return -1;
    }
    const int n = text.GetLength();
    if (n == 0) {
        return start;
    }
    const C* s = GetString();
    const C* t = text.GetString();
    // The last position tried is len - n: looking for "bc" in "abcabc" from 2 tries 2, 3 and 4 and
    // returns 4.
    for (int i = start; i + n <= len; ++i) {
        if (s[i] == t[0] && EqualUnits(s + i, t, n)) {
            return i;
        }
    }
    return -1;
}

template <class C, class O>
int StringT<C, O>::Find(char c, int start) const
    requires(kWide)
{
    // Only a byte that is a whole UTF-8 character can be found; the terminator never is.
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u >= 0x80) {
        return -1;
    }
    const int len = GetLength();
    const C* s = GetString();
    for (int i = std::max(start, 0); i < len; ++i) {
        if (s[i] == u) {
            return i;
        }
    }
    return -1;
}

template <class C, class O>
int StringT<C, O>::ReverseFind(char c) const
    requires(kWide)
{
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u >= 0x80) {
        return -1;
    }
    const C* s = GetString();
    for (int i = GetLength() - 1; i >= 0; --i) {
        if (s[i] == u) {
            return i;
        }
    }
    return -1;
}

template <class C, class O>
int StringT<C, O>::FindOneOf(const C* set, int start) const
    requires(!kWide)
{
    if (!set) {
        return -1;
    }
    const int len = GetLength();
    const C* s = GetString();
    for (int i = std::max(start, 0); i < len; ++i) {
        if (InSet(set, s[i])) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Building and changing text.

template <class C, class O>
StringT<C, O>& StringT<C, O>::operator+=(const StringT& other)
{
    if (other.IsEmpty()) {
        return *this;
    }
    // Both lengths are read before the buffer changes, because other may be this string. For "ab"
    // and "cde" total is 2 + 3 + 1 = 6: the copy starts at unit 2 and the zero goes to unit 5.
    const int len = GetLength();
    const int slen = other.GetLength();
    const std::uint32_t total = static_cast<std::uint32_t>(len) + static_cast<std::uint32_t>(slen) + 1;
    if (IsLockedBuffer()) {
        // A locked buffer grows here, where Assign would cut the text, and it stays locked.
        ConstCastRawPointer(mBuffer)->Resize(total * sizeof(C));
        C* data = MutableData();
        // other may be this very string, whose characters moved with the resize
        const C* src = (&other == this) ? data : other.GetString();
        std::memmove(data + len, src, static_cast<std::size_t>(slen) * sizeof(C));
        data[len + slen] = 0;
        return *this;
    }
    C* data = Lock(static_cast<int>(total));
    // A different string that shared the buffer still reads the old one, since Lock made a copy
    // for this string.
    const C* src = (&other == this) ? data : other.GetString();
    std::memmove(data + len, src, static_cast<std::size_t>(slen) * sizeof(C));
    data[len + slen] = 0;
    Unlock();
    return *this;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::operator+(const StringT& other) const
{
    StringT result(*this);
    result += other;
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Mid(int start, std::uint32_t count) const
{
    // 64 bits keep a huge count or a negative start from overflowing. A negative start counts from
    // the end: for 5 units, start -2 and count 10 give first 3 and n 2.
    const std::int64_t len = GetLength();
    std::int64_t first = start;
    std::int64_t n = count;
    if (first < 0) {
        first += len;
        // With 5 units, start -7 and count 4, first is still -2 here, so n drops to 2 and the
        // first two units are returned.
        if (first < 0) {
            // The part before the text is dropped from the count.
            n += first;
            first = 0;
            if (n <= 0) {
                return StringT();
            }
        }
    }
    if (first >= len || n == 0) {
        return StringT();
    }
    if (first + n > len) {
        n = len - first;
    }
    StringT result;
    result.AssignExact(GetString() + first, static_cast<int>(n));
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::Mid(int start) const
{
    const int len = GetLength();
    // A negative start makes the count too large, and the other Mid cuts it: 5 units and start -2
    // ask for 7 and get the last 2.
    const std::int64_t count = static_cast<std::int64_t>(len) - start;
    if (count <= 0) {
        return StringT();
    }
    return Mid(start, static_cast<std::uint32_t>(count));
}

template <class C, class O>
ZEKRESULT StringT<C, O>::Insert(int pos, const StringT& text)
{
    const int len = GetLength();
    if (pos < 0 || pos > len) {
        return E_INVALIDARG;
    }
    // The new text is complete before it is assigned, and += copes with its own string, so text
    // may be this very string.
    if (pos == len) {
        *this += text;
    } else if (pos == 0) {
        *this = text + *this;
    } else {
        *this = Mid(0, static_cast<std::uint32_t>(pos)) + text + Mid(pos);
    }
    return S_OK;
}

template <class C, class O>
ZEKRESULT StringT<C, O>::Insert(int pos, const C* text, int max)
{
    StringT part;
    part.Assign(text, max);
    return Insert(pos, part);
}

template <class C, class O>
ZEKRESULT StringT<C, O>::Insert(int pos, const O* text, int max)
{
    StringT part;
    if constexpr (kWide) {
        part.AssignNarrow(text, max);
    } else {
        part.AssignWide(text, max);
    }
    return Insert(pos, part);
}

template <class C, class O>
bool StringT<C, O>::Remove(int pos, int count)
    requires(kWide)
{
    const int len = GetLength();
    // The whole range must lie in the text, or nothing is removed; the 64-bit sum cannot overflow.
    // Removing 2 units at 1 from "abcdef" joins "a" and "def".
    if (pos < 0 || count < 0 || pos >= len || static_cast<std::int64_t>(pos) + count > len) {
        return false;
    }
    if (count > 0) {
        *this = Mid(0, static_cast<std::uint32_t>(pos)) + Mid(pos + count);
    }
    return true;
}

// A copy with an exact buffer of its own, each character mapped.
template <class C, class O>
template <class Map>
StringT<C, O> StringT<C, O>::MappedCopy(Map map) const
{
    StringT result;
    const int len = GetLength();
    result.AssignExact(GetString(), len);
    if (len > 0) {
        C* data = result.MutableData();
        for (int i = 0; i < len; ++i) {
            data[i] = map(data[i]);
        }
    }
    return result;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::ToUpper() const
{
    return MappedCopy([](C c) { return MapUpper(c); });
}

template <class C, class O>
StringT<C, O> StringT<C, O>::ToLower() const
{
    return MappedCopy([](C c) { return MapLower(c); });
}

template <class C, class O>
void StringT<C, O>::ReplaceChars(const C* set, C c)
    requires(kWide)
{
    if (c == 0 || !set || !*set) {
        return;
    }
    const int len = GetLength();
    if (len == 0) {
        return;
    }
    std::basic_string<C> copy(GetString(), static_cast<std::size_t>(len));
    for (C& ch : copy) {
        if (InSet(set, ch)) {
            ch = c;
        }
    }
    // Assign leaves strings that share the old buffer untouched and fills a locked buffer in
    // place.
    Assign(copy.c_str(), kUnlimited);
}

template <class C, class O>
int StringT<C, O>::Replace(const StringT& find, const StringT& replacement, int count)
    requires(kWide)
{
    // An empty replacement changes nothing, so this cannot delete text. A negative count sets no
    // limit, as made never equals it.
    if (count == 0 || find.IsEmpty() || replacement.IsEmpty()) {
        return 0;
    }
    std::basic_string<C> text(GetString(), static_cast<std::size_t>(GetLength()));
    const std::basic_string_view<C> from(find.GetString(), static_cast<std::size_t>(find.GetLength()));
    const std::basic_string_view<C> to(replacement.GetString(), static_cast<std::size_t>(replacement.GetLength()));
    int made = 0;
    // The search goes on after the inserted text, so a replacement containing the searched text
    // does not loop: "a" to "aa" in "aba" gives "aabaa" with made at 2.
    for (std::size_t at = text.find(from); at != std::basic_string<C>::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        if (++made == count) {
            break;
        }
    }
    if (made > 0) {
        Assign(text.c_str(), kUnlimited);
    }
    return made;
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimLeft() const
    requires(kWide)
{
    static constexpr C kBlanks[] = {C(' '), C('\t'), C('\r'), C('\n'), C(0)};
    const int len = GetLength();
    const C* s = GetString();
    int i = 0;
    while (i < len && InSet(kBlanks, s[i])) {
        ++i;
    }
    // Blanks are cut only if another character follows them: two spaces and "ab" give Mid(2),
    // which is "ab".
    if (i == len) {
        return *this;
    }
    return Mid(i);
}

template <class C, class O>
StringT<C, O> StringT<C, O>::TrimRight(const C* set) const
    requires(kWide)
{
    int n = GetLength();
    const C* s = GetString();
    if (set) {
        while (n > 0 && InSet(set, s[n - 1])) {
            --n;
        }
    }
    return Mid(0, static_cast<std::uint32_t>(n));
}

// Leaves the first token in this string and returns what follows it. Splitting ",a,b,c" at commas
// gives first 1 and end 2: the string becomes "a" and "b,c" is returned. Null delimiters make the
// whole text one token.
template <class C, class O>
StringT<C, O> StringT<C, O>::Tokenize(const C* delimiters)
    requires(kWide)
{
    static constexpr C kNone[] = {C(0)};
    const C* set = delimiters ? delimiters : kNone;
    const StringT text(*this);
    const int len = text.GetLength();
    const C* s = text.GetString();
    int first = 0;
    while (first < len && InSet(set, s[first])) {
        ++first;
    }
    int end = first;
    while (end < len && !InSet(set, s[end])) {
        ++end;
    }
    StringT rest;
    if (end < len) {
        // Only the delimiter at end is dropped; any that follow it open the rest, where another
        // call with the same set skips them.
        rest = text.Mid(end + 1);
    }
    *this = text.Mid(first, static_cast<std::uint32_t>(end - first));
    return rest;
}

template <class C, class O>
double StringT<C, O>::ToDouble() const
    requires(kWide)
{
    return Detail::ParseDouble(GetString());
}

template <class C, class O>
int StringT<C, O>::ToInt() const
    requires(kWide)
{
    return Detail::ParseInt(GetString());
}

// The member bodies are in this source file, so only these two specialisations can be linked
// against, and the definitions must stand above this point. Members with a requires clause are
// made only for the type that meets it.
template class StringT<char16_t, char>;
template class StringT<char, char16_t>;

// Shares the buffer of the string that GetEmptyString builds on first use; code that may run
// before this initialiser can call that function instead.
const WString g_EmptyWString(WString::GetEmptyString());

} // namespace ZEK
