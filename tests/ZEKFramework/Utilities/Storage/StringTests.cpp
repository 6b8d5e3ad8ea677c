/*
 * Fixes the behaviour of the wide and narrow string classes, above all who holds the text buffer
 * and when. An unlocked string shares its buffer with its copies, and empty results mostly point
 * to one global empty buffer. Lock gives a string a writable buffer of its own, which assignments
 * then fill in place until Unlock trims it to the text and makes it shareable again. Many tests
 * therefore compare buffer identity as well as text. The later tests cover comparison, searching,
 * editing, case mapping, tokenizing and number parsing, largely through tables of inputs and
 * expected results.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

using namespace ZEK;

namespace {

// Gives the text as UTF-8, which GoogleTest can print when a check fails. The std::string makes
// its own copy, so it does not depend on the narrow string behind the pointer.
std::string U8(const WString& s)
{
    return s.ToNarrow().GetString();
}

// Buffer size in characters.
std::uint32_t BufferChars(const WString& s)
{
    return s.GetBuffer()->GetSize() / sizeof(char16_t);
}

// Describes the state a finished string should be in: not locked, and with no spare room, so "abc"
// has a buffer of exactly four characters, the terminator included.
bool IsExactAndShareable(const WString& s)
{
    return s.GetBuffer()->IsShareable() && BufferChars(s) == static_cast<std::uint32_t>(s.GetLength() + 1);
}

} // namespace

TEST(StringTest, DefaultAndEmptyResultsShareTheGlobalEmptyBuffer)
{
    WString a;
    AString n;
    EXPECT_EQ(a.GetBuffer(), WString::GetEmptyString().GetBuffer());
    EXPECT_EQ(n.GetBuffer(), AString::GetEmptyString().GetBuffer());
    EXPECT_EQ(g_EmptyWString.GetBuffer(), WString::GetEmptyString().GetBuffer());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetLength(), 0);

    WString b(u"");
    // A start past the end gives an empty result, and that too must use the global buffer instead
    // of allocating one.
    WString c = WString(u"abc").Mid(5);
    EXPECT_EQ(b.GetBuffer(), a.GetBuffer());
    EXPECT_EQ(c.GetBuffer(), a.GetBuffer());

    // The zero character makes a buffer of its own.
    WString z(u'\0');
    EXPECT_TRUE(z.IsEmpty());
    EXPECT_NE(z.GetBuffer(), a.GetBuffer());
}

TEST(StringTest, CopiesShareAShareableBufferAndCompareEqualWithoutScanning)
{
    WString a(u"hello");
    WString b(a);
    WString c;
    c = a;
    EXPECT_EQ(b.GetBuffer(), a.GetBuffer());
    EXPECT_EQ(c.GetBuffer(), a.GetBuffer());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(IsExactAndShareable(a));
}

// A move hands the buffer over without a reference-count change, neither on the
// moved buffer nor on the global empty one; the strings moved from read as
// empty and stay usable.
TEST(StringTest, MoveHandsTheBufferOverWithoutTouchingAReferenceCount)
{
    // Raw pointers are kept here because a counted pointer would itself raise the counts being
    // measured.
    const LIBuffer* empty = WString::GetEmptyString().GetBuffer().Get();
    const int emptyCount = empty->GetRefCount();

    WString source(u"moved text");
    const LIBuffer* buffer = source.GetBuffer().Get();
    WString constructed(std::move(source));
    EXPECT_EQ(constructed.GetBuffer().Get(), buffer);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    EXPECT_EQ(empty->GetRefCount(), emptyCount);

    WString assigned(u"old text");
    // This extra reference keeps the old buffer alive past the assignment so its count can be
    // read. The 1 expected below is this reference alone.
    const ConstRCPtr<LIBuffer> oldBuffer = assigned.GetBuffer();
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.GetBuffer().Get(), buffer);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    EXPECT_EQ(oldBuffer->GetRefCount(), 1); // the old text was let go
    EXPECT_EQ(empty->GetRefCount(), emptyCount);
    EXPECT_EQ(U8(assigned), "moved text");

    // Reading the moved-from strings is intended: they must behave as ordinary empty strings, on
    // the global buffer, and not merely be destructible.
    for (const WString* from : {&source, &constructed}) {
        EXPECT_TRUE(from->IsEmpty());
        EXPECT_EQ(from->GetLength(), 0);
        EXPECT_EQ(from->GetBuffer(), WString::GetEmptyString().GetBuffer());
        EXPECT_TRUE(*from == WString());
        EXPECT_EQ(from->Find(WString(u"x")), -1);
        EXPECT_EQ(WString(*from).GetBuffer(), WString::GetEmptyString().GetBuffer());
    }
    source += WString(u"new");
    EXPECT_EQ(U8(source), "new");
    constructed = WString(u"again");
    EXPECT_EQ(U8(constructed), "again");
    AString narrow("bytes");
    AString narrowTarget(std::move(narrow));
    EXPECT_TRUE(narrow.IsEmpty());
    EXPECT_STREQ(narrowTarget.GetString(), "bytes");
}

// A locked string moves with its lock (the buffer still has one holder); moved
// into a locked string, the text is written in place and cut to the room.
TEST(StringTest, MoveOfALockedStringTakesTheLockAlong)
{
    WString source;
    char16_t* data = source.Lock(8);
    // Four units are copied so that the terminator goes along with the three letters.
    std::char_traits<char16_t>::copy(data, u"abc", 4);
    WString target(std::move(source));
    // The pointer handed out by Lock stays valid across the move, since the buffer itself changes
    // hands and is not copied.
    EXPECT_EQ(target.GetString(), data);
    EXPECT_FALSE(target.GetBuffer()->IsShareable());
    // The source is left on the shareable empty buffer, so there is no lock to release and it
    // reports S_FALSE; the lock is now the target's to end.
    EXPECT_EQ(source.Unlock(), S_FALSE);
    EXPECT_EQ(target.Unlock(), S_OK);
    EXPECT_EQ(U8(target), "abc");
    EXPECT_TRUE(IsExactAndShareable(target));

    WString locked(u"xyz");
    // A size of 0 asks for just the room the present text needs, here four units. That is why
    // "abcdef" is cut to "abc" when it is moved in below.
    locked.Lock(0);
    const void* buffer = locked.GetBuffer().Get();
    WString text(u"abcdef");
    locked = std::move(text);
    EXPECT_EQ(locked.GetBuffer().Get(), buffer);
    // The source is emptied although its buffer could not be handed over and its text was copied.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(locked.Unlock(), S_OK);
    EXPECT_EQ(U8(locked), "abc");
}

TEST(StringTest, LockOnACopyLeavesTheOriginalAlone)
{
    WString a(u"abc");
    WString b(a);
    // The buffer is shared with the original at this point, so Lock must first give this string
    // its own copy; writing through the pointer would otherwise change both.
    char16_t* p = b.Lock(0);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(b.GetBuffer(), a.GetBuffer());
    p[0] = u'x';
    EXPECT_EQ(b.Unlock(), S_OK);
    EXPECT_EQ(U8(a), "abc");
    EXPECT_EQ(U8(b), "xbc");
}

TEST(StringTest, LockUnlockCycle)
{
    WString s(u"abc");
    char16_t* p = s.Lock(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BufferChars(s), 4u); // room for the text and the terminator
    EXPECT_EQ(std::u16string(p), u"abc");
    EXPECT_EQ(s.Lock(0), nullptr); // locked once only
    p[0] = u'a';
    p[1] = u'b';
    p[2] = 0;
    // The length follows a terminator written through the pointer even before Unlock. The buffer
    // shrinks from four units to three only when Unlock is called.
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s.Unlock(), S_OK);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(BufferChars(s), 3u);
    EXPECT_TRUE(IsExactAndShareable(s));
    EXPECT_EQ(s.Unlock(), S_FALSE); // not locked any more
}

TEST(StringTest, LockShorterThanTheTextCutsIt)
{
    WString s(u"abc");
    // The size includes the terminator, so room for two units leaves one character of the old
    // text.
    ASSERT_NE(s.Lock(2), nullptr);
    s.Unlock();
    EXPECT_EQ(U8(s), "a");
}

TEST(StringTest, UnlockWithEmptyTextSharesTheGlobalEmptyBuffer)
{
    WString s(u"abc");
    char16_t* p = s.Lock(10);
    p[0] = 0;
    EXPECT_EQ(s.Unlock(), S_OK);
    EXPECT_EQ(s.GetBuffer(), WString::GetEmptyString().GetBuffer());
}

TEST(StringTest, UnlockTerminatesTextThatFillsTheWholeLockedBuffer)
{
    WString s;
    char16_t* p = s.Lock(3);
    p[0] = u'x';
    p[1] = u'y';
    p[2] = u'z'; // overwrites the terminator Lock wrote
    // The text uses all three units, so Unlock has to provide a fourth for the terminator and must
    // not look for the end beyond the buffer.
    EXPECT_EQ(s.Unlock(), S_OK);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetString()[3], 0);
    EXPECT_EQ(U8(s), "xyz");
}

TEST(StringTest, LockedStringIsCopiedNotShared)
{
    WString s(u"abc");
    s.Lock(0);
    // While locked, the text can change at any moment through the raw pointer. Sharing would carry
    // such changes into the copies, so both copy and assignment make buffers of their own.
    WString copy(s);
    WString assigned;
    assigned = s;
    EXPECT_NE(copy.GetBuffer(), s.GetBuffer());
    EXPECT_NE(assigned.GetBuffer(), s.GetBuffer());
    EXPECT_TRUE(IsExactAndShareable(copy));
    EXPECT_EQ(U8(assigned), "abc");
    s.Unlock();
}

TEST(StringTest, AssignIntoLockedBufferStaysInPlaceAndCutsToTheRoom)
{
    WString s;
    s.Lock(4);
    const void* buffer = s.GetBuffer().Get();
    s.Assign(u"ab");
    EXPECT_EQ(s.GetBuffer().Get(), buffer);
    EXPECT_EQ(U8(s), "ab");
    s.Assign(u"abcdefgh"); // only three characters fit
    EXPECT_EQ(U8(s), "abc");
    // An empty text normally switches to the global buffer, as the unlocked string below shows. A
    // locked string keeps its own buffer and only becomes empty, because the pointer from Lock is
    // still in use.
    s.Assign(u"");
    EXPECT_EQ(s.GetBuffer().Get(), buffer);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.GetBuffer()->IsShareable());
    s.Unlock();

    WString t(u"xyz");
    t.Assign(u"");
    EXPECT_EQ(t.GetBuffer(), WString::GetEmptyString().GetBuffer());
}

TEST(StringTest, AssignHonoursTheLimit)
{
    WString s;
    s.Assign(u"abcdef", 3);
    EXPECT_EQ(U8(s), "abc");
    EXPECT_TRUE(IsExactAndShareable(s));
    s.Assign(u"abcdef", 0);
    EXPECT_TRUE(s.IsEmpty());
    s.Assign(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringTest, AssignFromOwnTextIsSafe)
{
    WString s(u"abcdef");
    // The source lies inside the buffer being replaced, so the characters must be taken before
    // that buffer is let go.
    s.Assign(s.GetString() + 2);
    EXPECT_EQ(U8(s), "cdef");
    s.Lock(0);
    // While locked, the text moves down within one buffer, so source and destination overlap:
    // "cdef" from its second character becomes "def".
    s.Assign(s.GetString() + 1);
    s.Unlock();
    EXPECT_EQ(U8(s), "def");
}

TEST(StringTest, EmptyOnLockedStringKeepsTheLock)
{
    WString s(u"abc");
    s.Lock(0);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.GetBuffer()->IsShareable());
    s.Unlock();
    s = WString(u"abc");
    s.Empty();
    EXPECT_EQ(s.GetBuffer(), WString::GetEmptyString().GetBuffer());
}

TEST(StringTest, SetCharAtOnNarrowString)
{
    AString a("abc");
    AString shared(a);
    // Writing to a shared buffer separates the string first, so the other holder still reads
    // "abc".
    a.SetCharAt(1, 'X');
    EXPECT_STREQ(a.GetString(), "aXc");
    EXPECT_STREQ(shared.GetString(), "abc");
    EXPECT_TRUE(a.GetBuffer()->IsShareable());

    const void* before = a.GetBuffer().Get();
    a.SetCharAt(0, 'a'); // the same character: nothing changes
    EXPECT_EQ(a.GetBuffer().Get(), before);

    try {
        // Index 3 is the position of the terminator. Only indexes below the length are accepted,
        // and a rejected call leaves the text unchanged.
        a.SetCharAt(3, 'y');
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(e.what(), "Runtime Error", {}, "ZEK::StringT<char,wchar_t>::SetCharAt",
                                               "ZEKFramework/Utilities/Storage/String.cpp"));
    }
    EXPECT_STREQ(a.GetString(), "aXc");

    a.Lock(0);
    a.SetCharAt(2, 'Z');
    EXPECT_FALSE(a.GetBuffer()->IsShareable()); // stays locked
    a.Unlock();
    EXPECT_STREQ(a.GetString(), "aXZ");
}

TEST(StringTest, NarrowConstructorFromBufferCutsAtTheFirstZero)
{
    // The buffer holds raw bytes with a zero in the middle and none at the end. The string keeps
    // "ab" and ends with a three-byte buffer, terminator included.
    ConstRCPtr<LIBuffer> file = CreateStringBuffer(6);
    std::memcpy(file->GetData(), "ab\0cd!", 6);
    AString s(std::move(file));
    EXPECT_STREQ(s.GetString(), "ab");
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s.GetBuffer()->GetSize(), 3u);

    // Without any zero the text is the whole buffer.
    ConstRCPtr<LIBuffer> whole = CreateStringBuffer(3);
    std::memcpy(whole->GetData(), "xyz", 3);
    AString t(std::move(whole));
    EXPECT_STREQ(t.GetString(), "xyz");
    EXPECT_EQ(t.GetLength(), 3);
}

TEST(StringTest, NarrowConstructorFromABufferStillHeldLeavesThatBufferAlone)
{
    ConstRCPtr<LIBuffer> file = CreateStringBuffer(5);
    std::memcpy(file->GetData(), "ab\0cd", 5);
    // The buffer is passed without a move, so the caller still holds it. Cutting it in place would
    // change the caller's data, so the string has to work on another buffer.
    AString s(file);
    EXPECT_STREQ(s.GetString(), "ab");
    EXPECT_EQ(file->GetSize(), 5u);
    EXPECT_EQ(std::memcmp(file->GetData(), "ab\0cd", 5), 0);
}

TEST(StringTest, EqualityAndIsEqual)
{
    WString abc(u"abc");
    WString empty;
    EXPECT_TRUE(abc == WString(u"abc"));
    EXPECT_FALSE(abc == WString(u"abd"));
    EXPECT_FALSE(abc == WString(u"ab"));
    EXPECT_TRUE(abc != WString(u"ab"));
    EXPECT_TRUE(abc == u"abc");
    // Narrow text is compared as UTF-8 with the wide string, which the accented case at the end of
    // this test depends on.
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(empty.IsEqual(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(empty.IsEqual(u""));
    EXPECT_FALSE(abc.IsEqual(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(WString(u"\u00e9t\u00e9") == "\xc3\xa9t\xc3\xa9");
}

TEST(StringTest, OrdinalOrderComparesUnsignedCodeUnits)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool less;
    };
    // The order goes by the numeric value of the code units, with no language rules: "Z" (0x5A)
    // comes before "a" (0x61), and 0xFFFF comes last instead of counting as negative. A shorter
    // text sorts before a longer one that begins with it.
    const Case cases[] = {
        {u"a", u"b", true},      {u"b", u"a", false},          {u"ab", u"abc", true}, {u"abc", u"ab", false},
        {u"", u"a", true},       {u"a", u"a", false},          {u"Z", u"a", true},    {u"\uffff", u"a", false},
        {u"a", u"\u00e9", true}, {u"\xd800", u"\xe000", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WString(c.a) < WString(c.b), c.less) << U8(WString(c.a)) << " < " << U8(WString(c.b));
    }

    AString hi("\xc3"), lo("a");
    EXPECT_TRUE(lo < hi); // bytes compare unsigned too

    // The map relies on operator< being a consistent order; "B" (0x42) comes first because
    // capitals have lower values than small letters.
    std::map<WString, int> byName;
    byName[WString(u"b")] = 2;
    byName[WString(u"a")] = 1;
    byName[WString(u"B")] = 0;
    EXPECT_EQ(U8(byName.begin()->first), "B");
    EXPECT_EQ(byName.at(WString(u"b")), 2);
}

TEST(StringTest, CompareCaseSensitiveAndNot)
{
    const WString abc(u"abc");
    EXPECT_EQ(abc.Compare(WString(u"ABC"), false), 0);
    // The sign follows the first differing unit, 'a' (0x61) against 'A' (0x41), and the result is
    // exactly 1 or -1 in the case-sensitive form.
    EXPECT_EQ(abc.Compare(WString(u"ABC"), true), 1);
    EXPECT_EQ(abc.Compare(WString(u"abd"), true), -1);
    EXPECT_EQ(abc.Compare(WString(u"ab"), true), 1);
    EXPECT_EQ(abc.Compare(WString(u"abc"), true), 0);
    EXPECT_LT(abc.Compare(WString(u"ABD"), false), 0);
    EXPECT_GT(abc.Compare(WString(u"AB"), false), 0);
    // Folding is to lower case: '_' (0x5F) lies between 'Z' and 'a', so it sorts before 'A'.
    EXPECT_LT(WString(u"_").Compare(WString(u"A"), false), 0);
    EXPECT_EQ(WString(u"\u00c9T\u00c9").Compare(WString(u"\u00e9t\u00e9"), false), 0);
    EXPECT_EQ(WString(u"\u0416").Compare(WString(u"\u0436"), false), 0);
}

TEST(StringTest, StartsWithAndEndsWith)
{
    const WString s(u"hello");
    EXPECT_TRUE(s.StartsWith(WString(u"he")));
    EXPECT_TRUE(s.StartsWith(WString()));
    EXPECT_TRUE(WString().StartsWith(WString()));
    EXPECT_FALSE(s.StartsWith(WString(u"hello!")));
    EXPECT_FALSE(s.StartsWith(WString(u"He")));
    EXPECT_TRUE(s.EndsWith(WString(u"llo")));
    EXPECT_TRUE(s.EndsWith(s));
    EXPECT_TRUE(s.EndsWith(WString()));
    EXPECT_FALSE(s.EndsWith(WString(u"xhello")));
    EXPECT_FALSE(s.EndsWith(WString(u"ll")));
}

TEST(StringTest, Searches)
{
    const WString s(u"abcabc");
    EXPECT_EQ(s.Find(WString(u"ca")), 2);
    EXPECT_EQ(s.Find(WString(u"abc"), 1), 3);
    EXPECT_EQ(s.Find(WString(u"x")), -1);
    // An empty search text is found at the start, while a start position past the end gives -1 and
    // is not an error.
    EXPECT_EQ(s.Find(WString()), 0);
    EXPECT_EQ(s.Find(WString(u"c"), 10), -1);
    EXPECT_EQ(s.Find('b', 0), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('z', 0), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    // A byte that is no whole UTF-8 character, and the zero byte, are never found.
    EXPECT_EQ(WString(u"\u00e9").Find('\xe9', 0), -1);
    EXPECT_EQ(s.Find('\0', 0), -1);
    EXPECT_EQ(s.ReverseFind('\0'), -1);

    const AString n("key=value;x");
    EXPECT_EQ(n.Find(AString("value")), 4);
    // Results are positions in the whole text even when the search starts later: from index 2, the
    // next "e" in "key=value;x" is at 8.
    EXPECT_EQ(n.Find(AString("e"), 2), 8);
    EXPECT_EQ(n.FindOneOf("=;"), 3);
    EXPECT_EQ(n.FindOneOf("=;", 4), 9);
    EXPECT_EQ(n.FindOneOf("#"), -1);
}

TEST(StringTest, AppendAndConcatenate)
{
    WString a(u"ab");
    WString shared(a);
    a += WString(u"cd");
    EXPECT_EQ(U8(a), "abcd");
    EXPECT_EQ(U8(shared), "ab");
    EXPECT_TRUE(IsExactAndShareable(a));

    const void* before = a.GetBuffer().Get();
    // Appending nothing must not allocate or change buffers.
    a += WString();
    EXPECT_EQ(a.GetBuffer().Get(), before);

    // The source and the target are the same string, so the old text must stay readable until both
    // halves of the result are written.
    a += a;
    EXPECT_EQ(U8(a), "abcdabcd");

    WString e;
    e += WString(u"x");
    EXPECT_EQ(U8(e), "x");
    EXPECT_TRUE(WString::GetEmptyString().IsEmpty());

    EXPECT_EQ(U8(WString(u"x") + WString(u"y") + u"z"), "xyz");

    WString locked(u"ab");
    locked.Lock(0);
    // Unlike Assign, which cuts to the room, an append may replace a locked buffer by a larger
    // one. A pointer obtained from the earlier Lock must not be used after it.
    locked += WString(u"cdef"); // a locked buffer grows for an append
    EXPECT_FALSE(locked.GetBuffer()->IsShareable());
    EXPECT_EQ(locked.GetLength(), 6);
    locked.Unlock();
    EXPECT_EQ(U8(locked), "abcdef");
}

TEST(StringTest, MidTable)
{
    struct Case {
        int start;
        std::uint32_t count;
        const char* expected;
    };
    // A negative start counts from the end, so -2 begins at "lo". If it reaches before the text,
    // the positions in front use up the count: -7 with 3 loses two and gives "h", and -10 needs a
    // count of 6 to reach the first letter. The largest count must not overflow when added to the
    // start.
    const Case cases[] = {
        {0, 5, "hello"},       {1, 3, "ell"}, {-2, 5, "lo"}, {-7, 3, "h"}, {5, 1, ""},
        {1, 100, "ello"},      {0, 0, ""},    {-10, 3, ""},  {-10, 5, ""}, {-10, 6, "h"},
        {4, 0xFFFFFFFFu, "o"}, {-5, 2, "he"}, {6, 1, ""},
    };
    const WString s(u"hello");
    for (const Case& c : cases) {
        EXPECT_EQ(U8(s.Mid(c.start, c.count)), c.expected) << c.start << "," << c.count;
    }
    EXPECT_EQ(U8(s.Mid(3)), "lo");
    EXPECT_EQ(U8(s.Mid(-1)), "o");
    EXPECT_EQ(U8(s.Mid(9)), "");
    EXPECT_TRUE(IsExactAndShareable(s.Mid(1, 2)));
}

TEST(StringTest, InsertTable)
{
    struct Case {
        const char16_t* text;
        int pos;
        const char16_t* insert;
        ZEKRESULT result;
        const char* expected;
    };
    // Positions from 0 up to and including the length are valid, so 3 appends to "abc" while 4 and
    // -1 fail with E_INVALIDARG and leave the text as it was.
    const Case cases[] = {
        {u"abc", 3, u"x", S_OK, "abcx"},   {u"abc", 4, u"x", E_INVALIDARG, "abc"},  {u"abc", 0, u"x", S_OK, "xabc"},
        {u"abc", 1, u"xy", S_OK, "axybc"}, {u"abc", -1, u"x", E_INVALIDARG, "abc"}, {u"", 0, u"x", S_OK, "x"},
        {u"abc", 2, u"", S_OK, "abc"},
    };
    for (const Case& c : cases) {
        WString s(c.text);
        EXPECT_EQ(s.Insert(c.pos, WString(c.insert)), c.result);
        EXPECT_EQ(U8(s), c.expected);
    }
    WString s(u"ad");
    EXPECT_EQ(s.Insert(1, u"bcX", 2), S_OK);
    EXPECT_EQ(U8(s), "abcd");
    EXPECT_EQ(s.Insert(4, "\xc3\xa9!", 2), S_OK); // the limit counts bytes of the UTF-8 text
    EXPECT_EQ(U8(s), "abcd\xc3\xa9");
    AString n("ac");
    EXPECT_EQ(n.Insert(1, u"b", AString::kUnlimited), S_OK);
    EXPECT_STREQ(n.GetString(), "abc");
}

TEST(StringTest, RemoveTable)
{
    struct Case {
        int pos;
        int count;
        bool result;
        const char* expected;
    };
    // The whole range must lie in the text and is not cut to fit: removing two from position 3 of
    // "abcd" fails. Position 4 fails even with a count of 0, although the same count at position 1
    // succeeds.
    const Case cases[] = {
        {1, 2, true, "ad"},    {4, 0, false, "abcd"},  {1, 0, true, "abcd"},   {0, 4, true, ""},
        {3, 2, false, "abcd"}, {-1, 1, false, "abcd"}, {1, -1, false, "abcd"},
    };
    for (const Case& c : cases) {
        WString s(u"abcd");
        EXPECT_EQ(s.Remove(c.pos, c.count), c.result) << c.pos << "," << c.count;
        EXPECT_EQ(U8(s), c.expected);
    }
}

TEST(StringTest, CaseMapping)
{
    EXPECT_EQ(U8(WString(u"Hello, World 1").ToUpper()), "HELLO, WORLD 1");
    EXPECT_EQ(U8(WString(u"Hello, World 1").ToLower()), "hello, world 1");
    // The last character, the division sign, lies among the Latin letters but has no case, so a
    // plain offset on that range would corrupt it. The small y with diaeresis maps out of its
    // block to U+0178.
    EXPECT_EQ(WString(u"\u00e9\u00ff\u0101\u03b1\u0436\u00f7").ToUpper(), u"\u00c9\u0178\u0100\u0391\u0416\u00f7");
    EXPECT_EQ(WString(u"\u00c9\u0178\u0100\u0391\u0416\u00d7").ToLower(), u"\u00e9\u00ff\u0101\u03b1\u0436\u00d7");
    EXPECT_STREQ(AString("abc\xc3\xa9").ToUpper().GetString(), "ABC\xc3\xa9"); // bytes: ASCII only
    EXPECT_STREQ(AString("ABC").ToLower().GetString(), "abc");

    for (char16_t c = 0; c < 0x500; ++c) {
        const char16_t upper = SimpleToUpper(c);
        // The four exceptions share their capital with another small letter, so lowering cannot
        // lead back to them: dotless i, for example, becomes "I" and then a dotted "i".
        if (upper != c && c != 0x131 && c != 0x17F && c != 0xB5 && c != 0x3C2) {
            EXPECT_EQ(SimpleToLower(upper), c) << std::hex << static_cast<int>(c);
        }
    }
}

TEST(StringTest, ReplaceChars)
{
    WString s(u"a,b;c");
    s.ReplaceChars(u",;", u' ');
    EXPECT_EQ(U8(s), "a b c");
    // A replacement of zero leaves the text alone; written into it, the zero would end the string
    // at the first match.
    s.ReplaceChars(u" ", 0);
    EXPECT_EQ(U8(s), "a b c");
    s.Lock(0);
    const void* buffer = s.GetBuffer().Get();
    s.ReplaceChars(u"abc", u'x');
    EXPECT_EQ(s.GetBuffer().Get(), buffer); // in place while locked
    s.Unlock();
    EXPECT_EQ(U8(s), "x x x");
}

TEST(StringTest, Trimming)
{
    EXPECT_EQ(U8(WString(u"  x ").TrimLeft()), "x ");
    EXPECT_EQ(U8(WString(u"\t\r\nx").TrimLeft()), "x");
    // Text made up of blanks alone comes back unchanged from TrimLeft, while TrimRight reduces
    // text made up of its trim characters to nothing.
    EXPECT_EQ(U8(WString(u"   ").TrimLeft()), "   ");
    EXPECT_EQ(U8(WString().TrimLeft()), "");
    EXPECT_EQ(U8(WString(u"x;; ").TrimRight(u" ;")), "x");
    EXPECT_EQ(U8(WString(u";;").TrimRight(u";")), "");
    EXPECT_EQ(U8(WString(u"x").TrimRight(u";")), "x");
}

TEST(StringTest, TokenizeTable)
{
    struct Case {
        const char16_t* text;
        const char* token;
        const char* rest;
    };
    // Leading delimiters are skipped and just one is consumed after the token: "ab,,cd" leaves
    // ",cd" as the rest, and a later call skips the remaining comma.
    const Case cases[] = {
        {u",,ab,cd", "ab", "cd"}, {u"ab", "ab", ""}, {u",,,", "", ""},
        {u"ab,,cd", "ab", ",cd"}, {u"", "", ""},     {u"ab,", "ab", ""},
    };
    for (const Case& c : cases) {
        WString s(c.text);
        // The string itself is cut down to the token and the remainder is returned, so a loop has
        // to carry on with the returned string.
        const WString rest = s.Tokenize(u",");
        EXPECT_EQ(U8(s), c.token) << U8(WString(c.text));
        EXPECT_EQ(U8(rest), c.rest) << U8(WString(c.text));
    }
}

TEST(StringTest, NumbersFromText)
{
    struct Case {
        const char16_t* text;
        int i;
        double d;
    };
    // Parsing skips leading blanks, takes at most one sign and stops at the first character that
    // does not fit. ToInt knows no exponent, so "1e3" is 1, and values out of range stop at the
    // int limits. A second sign or a blank after the sign gives 0.
    const Case cases[] = {
        {u"42", 42, 42.0},
        {u"  -17xyz", -17, -17.0},
        {u"+3.75", 3, 3.75},
        {u"abc", 0, 0.0},
        {u"", 0, 0.0},
        {u"1e3", 1, 1000.0},
        {u"99999999999", 2147483647, 99999999999.0},
        {u"-99999999999", -2147483647 - 1, -99999999999.0},
        {u".5", 0, 0.5},
        {u"--5", 0, 0.0},
        {u"+-5", 0, 0.0},
        {u"-+5", 0, 0.0},
        {u" - 5", 0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WString(c.text).ToInt(), c.i) << U8(WString(c.text));
        EXPECT_DOUBLE_EQ(WString(c.text).ToDouble(), c.d) << U8(WString(c.text));
    }
    // Beyond the range of a double, a large value becomes infinity and a tiny one becomes zero.
    EXPECT_TRUE(std::isinf(WString(u"1e999").ToDouble()));
    EXPECT_EQ(WString(u"1e-999").ToDouble(), 0.0);
}

TEST(StringTest, StandardViewsStopAtTheirEnd)
{
    // The view covers three characters of a longer literal and has no terminator at its end, so
    // the constructor must go by the view's size.
    const std::u16string_view view(u"abcdef", 3);
    EXPECT_EQ(U8(WString(view)), "abc");
    EXPECT_EQ(U8(WString(std::string_view("h\xc3\xa9llo", 3))), "h\xc3\xa9");
    EXPECT_STREQ(AString(std::string_view("xyz", 2)).GetString(), "xy");
    EXPECT_STREQ(AString(std::u16string_view(u"\u00e9x", 1)).GetString(), "\xc3\xa9");
}
