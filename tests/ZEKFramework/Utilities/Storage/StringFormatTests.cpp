/*
 * Checks the printf-like formatting of the wide and narrow string classes. For directives that
 * share their meaning with C, a template helper sends the same arguments through snprintf and
 * through both string forms and compares the three results. Where the rules are the strings' own,
 * such as text of the other width, Windows length modifiers, odd directives and the length limit,
 * the expected text is written out instead. The remaining tests format under another locale, into
 * a locked string, through a va_list and from several threads at once.
 */
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ZEK;

namespace {

// Builds the copy from the stored length and not from the terminator, so a wrong GetLength shows
// up as a mismatch even when the characters before the terminator are right.
std::u16string StringFormatUnits(const WString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// Turns each byte into one code unit without decoding, which is right for ASCII only; format
// strings and reference output passed through here must stay in that range.
std::u16string Widen(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Formats with both string forms and with the C library, which serves as the
// reference for every directive whose meaning the two share.
template <class... A>
void ExpectLikePrintf(const char* format, A... args)
{
    // snprintf cuts at this size, so a longer reference text would no longer match. The longest
    // case here, 1e300 with "%f", takes 308 characters: 301 digits, the point and six decimals.
    char expected[1024];
    std::snprintf(expected, sizeof expected, format, args...);
    EXPECT_STREQ(AString::Format(format, args...).GetString(), expected) << "format " << format;
    const std::u16string wideFormat = Widen(format);
    EXPECT_EQ(StringFormatUnits(WString::Format(wideFormat.c_str(), args...)), Widen(expected))
        << "wide format " << format;
}

// Supplies a real va_list, which can only come from a variadic function. The result is held in a
// local so that va_end runs before the return.
WString CallFormatArgs(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WString result = WString::FormatArgs(format, args);
    va_end(args);
    return result;
}

} // namespace

TEST(StringFormatTest, IntegersLikePrintf)
{
    ExpectLikePrintf("%d|%i|%u", 42, -42, 42u);
    ExpectLikePrintf("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42);
    // Precision on an integer is a minimum digit count: 7 with "%.3d" gives "007", 0 with "%.0d"
    // gives no digits at all, and -7 with "%5.3d" gives " -007".
    ExpectLikePrintf("%.3d|%.0d|%5.3d|%-+6d|", 7, 0, -7, 7);
    ExpectLikePrintf("%x|%X|%#x|%#X|%#x|%o|%#o|%#o", 255u, 255u, 255u, 255u, 0u, 8u, 8u, 0u);
    ExpectLikePrintf("%08.3x|%#010x|%-#10o|", 0xabu, 0xabu, 8u);
    // The length modifier narrows the promoted int before printing: 70000 as a short is 4464, 300
    // as a char is 44, and 0x12345 with "%hx" prints 2345.
    ExpectLikePrintf("%hd|%hu|%hhd|%hhu|%hx", 70000, 70000, 300, 300, 0x12345);
    ExpectLikePrintf("%ld|%lu|%lld|%llu|%llx", -5L, 5UL, -9000000000LL, 18446744073709551615ULL, 0xdeadbeefcafeULL);
    ExpectLikePrintf("%zu|%zd|%jd|%td", std::size_t{123}, std::ptrdiff_t{-4}, std::intmax_t{-99}, std::ptrdiff_t{7});
    ExpectLikePrintf("%d|%d", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ExpectLikePrintf("%lld", std::numeric_limits<long long>::min());
    // A negative width taken from an argument means left alignment with its absolute value, so -6
    // and 3 give "3" followed by five spaces.
    ExpectLikePrintf("%*d|%-*d|%*d|%.*d", 6, 1, 6, 2, -6, 3, 4, 5);
    ExpectLikePrintf("100%% %c%c", 'o', 'k');
}

TEST(StringFormatTest, FloatingPointLikePrintf)
{
    ExpectLikePrintf("%f|%.2f|%10.3f|%-10.1f|%+f|% f", 3.14159, 3.14159, -3.14159, 2.5, 1.0, 1.0);
    // Exact halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. The "#"
    // flag keeps the point with no decimals after it, as in "3.".
    ExpectLikePrintf("%.0f|%.0f|%.0f|%#.0f", 0.5, 1.5, 2.5, 3.0);
    ExpectLikePrintf("%e|%.3E|%.0e|%#.0e|%12.4e", 12345.678, 0.000123, 5.0, 5.0, -1.5);
    ExpectLikePrintf("%g|%g|%g|%g|%G", 100000.0, 1000000.0, 0.0001, 0.00001, 1e-10);
    ExpectLikePrintf("%.20g|%.3g|%#g|%#.3g|%g", 0.1, 3.14159, 1.0, 100.0, 0.0);
    ExpectLikePrintf("%010.3f|%-010.3f|%+08.2f|%08.2e", -3.5, 3.5, 3.5, 3.5);
    ExpectLikePrintf("%f|%e|%g", 1e300, 1e-300, 1e300);
    ExpectLikePrintf("%f|%F|%e|%G|%5f|%05f", HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL);
    ExpectLikePrintf("%f|%F", std::nan(""), std::nan(""));
    ExpectLikePrintf("%f|%g|%e", -0.0, -0.0, -0.0);
    ExpectLikePrintf("%a|%A|%.2a", 1.5, 0.75, 1.0);
    ExpectLikePrintf("%Lf|%.3Le|%Lg", 1.25L, 1.25L, 1.25L);
    // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1.00. 9.96
    // rounds up to 10.0 and gains a digit, which the padding to width 8 must take into account.
    ExpectLikePrintf("%.*f|%*.*f", 2, 1.005, 8, 1, 9.96);
}

TEST(StringFormatTest, NumbersIgnoreTheProcessLocale)
{
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // The text is formatted while the comma locale is in force. The locale belongs to the whole
    // process, so it is put back before the check, and later tests see the "C" rules again.
    const WString text = WString::Format(u"%.2f|%g", 1.5, 2.25);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(StringFormatUnits(text), u"1.50|2.25");
}

TEST(StringFormatTest, StringsOfBothWidths)
{
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%s]", u"wide")), u"[wide]");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%S]", "n\xc3\xa4rrow")), u"[n\u00e4rrow]");
    // Bytes that are no UTF-8 text stand as U+FFFD; the rest is kept.
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%S]", "/d/\xff\xfe.bin")), u"[/d/\ufffd\ufffd.bin]");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%hs|%ls|%ws]", "a", u"b", u"c")), u"[a|b|c]");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%6s|%-6s|%.2s]", u"ab", u"ab", u"abcdef")), u"[    ab|ab    |ab]");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%s]", static_cast<const char16_t*>(nullptr))), u"[(null)]");
    const char* none = nullptr;
    // A null string stands as "(null)" only when the precision has room for all six characters: a
    // limit of 3 prints nothing instead of a fragment, a limit of 6 prints it whole.
    EXPECT_STREQ(AString::Format("[%s|%8s|%.3s|%.6s]", none, none, none, none).GetString(),
                 "[(null)|  (null)||(null)]");
    EXPECT_STREQ(AString::Format("[%s|%S|%ls|%hs]", "n", u"\u00e9", u"w", "h").GetString(), "[n|\xc3\xa9|w|h]");
    EXPECT_STREQ(AString::Format("[%-*s]", 6, "ab").GetString(), "[ab    ]");

    // Precision counts output units and never splits a character.
    EXPECT_STREQ(AString::Format("[%.2S]", u"\u00e9\u00e9").GetString(), "[\xc3\xa9]");
    // This character takes two UTF-16 units. A precision of 1 would leave half a surrogate pair,
    // so nothing is written; a precision of 2 lets it through.
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%.1S]", "\xf0\x9f\x98\x80")), u"[]");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"[%.2S]", "\xf0\x9f\x98\x80")), u"[\U0001F600]");

    // "%c" takes the format's own width; "%C" the other one.
    EXPECT_EQ(StringFormatUnits(WString::Format(u"%c%C%C", u'\u00e9', 'x', '\xe9')), u"\u00e9x");
    EXPECT_STREQ(AString::Format("%c%C%3c", 'x', u'\u00e9', 'y').GetString(), "x\xc3\xa9  y");
}

// With a precision, a string argument of the other width need not be
// terminated: the formatter reads only the characters the precision reaches.
// Each argument is an exact heap array, so a read past it is caught by the
// address sanitizer.
TEST(StringFormatTest, PrecisionBoundsTheReadOfAnUnterminatedArgument)
{
    struct WideCase {
        std::u16string units;
        const char* format;
        const char* expected;
    };
    // The precision counts UTF-8 bytes of output, not units read. Two accented letters need four
    // bytes, so a limit of 3 keeps one; "a" and the four-byte character need five, so a limit of 3
    // keeps only "a".
    const WideCase wideCases[] = {
        {u"abc", "[%.3ls]", "[abc]"},         {u"abc", "[%.3S]", "[abc]"},
        {u"abc", "[%.2ws]", "[ab]"},          {u"\u00e9\u00e9", "[%.3ls]", "[\xc3\xa9]"},
        {u"\u00e9", "[%.2ls]", "[\xc3\xa9]"}, {u"\U0001F600", "[%.4ls]", "[\xf0\x9f\x98\x80]"},
        {u"a\U0001F600", "[%.3ls]", "[a]"},
    };
    for (const WideCase& c : wideCases) {
        const std::unique_ptr<char16_t[]> argument(new char16_t[c.units.size()]);
        std::copy(c.units.begin(), c.units.end(), argument.get());
        EXPECT_STREQ(AString::Format(c.format, argument.get()).GetString(), c.expected) << c.format;
    }

    struct NarrowCase {
        std::string bytes;
        const char16_t* format;
        std::u16string expected;
    };
    // Here the precision counts UTF-16 units while the argument is in bytes: the three-byte euro
    // sign is one unit and fits a limit of 1, so the formatter must read more bytes than the
    // precision says.
    const NarrowCase narrowCases[] = {
        {"abc", u"[%.3S]", u"[abc]"},
        {"abc", u"[%.2hs]", u"[ab]"},
        {"\xc3\xa9\xc3\xa9", u"[%.2S]", u"[\u00e9\u00e9]"},
        {"\xe2\x82\xac", u"[%.1S]", u"[\u20ac]"},
        {"\xf0\x9f\x98\x80", u"[%.2S]", u"[\U0001F600]"},
        {"x\xf0\x9f\x98\x80", u"[%.2S]", u"[x]"},
    };
    for (const NarrowCase& c : narrowCases) {
        const std::unique_ptr<char[]> argument(new char[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), argument.get());
        EXPECT_EQ(StringFormatUnits(WString::Format(c.format, argument.get())), c.expected) << c.bytes;
    }
}

TEST(StringFormatTest, WindowsLengthModifiersAndPointers)
{
    EXPECT_EQ(StringFormatUnits(WString::Format(u"%I64X|%I64d|%I32u|%Iu", 0xABCDEF0123ULL, -5LL, 7u, std::size_t{9})),
              u"ABCDEF0123|-5|7|9");
    int x = 0;
    char expected[64];
    // How a pointer, and a null one above all, is printed depends on the C library, so the
    // expected text is taken from it at run time.
    std::snprintf(expected, sizeof expected, "%p|%p", static_cast<void*>(&x), static_cast<void*>(nullptr));
    EXPECT_STREQ(AString::Format("%p|%p", static_cast<void*>(&x), static_cast<void*>(nullptr)).GetString(), expected);
}

TEST(StringFormatTest, OddDirectives)
{
    // "%n" writes nothing through its argument; unknown and cut directives are written as they stand.
    int count = 12345;
    // The pointer is still taken from the argument list. Otherwise "%d" would read it in place of
    // the 5.
    EXPECT_EQ(StringFormatUnits(WString::Format(u"a%nb%d", &count, 5)), u"ab5");
    EXPECT_EQ(count, 12345);
    EXPECT_EQ(StringFormatUnits(WString::Format(u"%y|%5k|%")), u"%y|%5k|%");
    EXPECT_EQ(StringFormatUnits(WString::Format(u"%c|after", 0)), u""); // the zero character ends the text
    EXPECT_TRUE(WString::Format(nullptr).IsEmpty());
    EXPECT_EQ(WString::Format(u"").GetBuffer(), WString::GetEmptyString().GetBuffer());
}

TEST(StringFormatTest, OutputIsLimitedTo16383Characters)
{
    const std::u16string exact(16383, u'x');
    const WString full = WString::Format(u"%s", exact.c_str());
    EXPECT_EQ(full.GetLength(), 16383);
    // The size is in bytes: 16383 characters and the terminator, at two bytes each.
    EXPECT_EQ(full.GetBuffer()->GetSize(), 16384u * 2);

    const std::u16string tooLong(20000, u'y');
    const WString cut = WString::Format(u"ab%s", tooLong.c_str());
    EXPECT_EQ(cut.GetLength(), 16383);
    EXPECT_EQ(cut.GetAt(0), u'a');
    EXPECT_EQ(cut.GetAt(16382), u'y');

    // Padding and decimals count towards the limit just as text from arguments does.
    EXPECT_EQ(AString::Format("%20000d", 1).GetLength(), 16383);
    EXPECT_EQ(WString::Format(u"%.100000f", 1.0).GetLength(), 16383);

    // The lock was released: formatting goes on working.
    EXPECT_EQ(StringFormatUnits(WString::Format(u"%d", 1)), u"1");
    EXPECT_STREQ(AString::Format("%d", 2).GetString(), "2");

    WString assigned;
    assigned.AssignFormat(u"%s%s", tooLong.c_str(), u"z");
    EXPECT_EQ(assigned.GetLength(), 16383);
}

TEST(StringFormatTest, FormatArgsAndAssignFormat)
{
    EXPECT_EQ(StringFormatUnits(CallFormatArgs(u"%s=%d", u"n", 3)), u"n=3");

    WString s;
    s.AssignFormat(u"%03d-%s", 7, u"x");
    EXPECT_EQ(StringFormatUnits(s), u"007-x");
    EXPECT_TRUE(s.GetBuffer()->IsShareable());

    WString locked;
    // Room for four units means three characters and the terminator, so 123456 is cut to "123" in
    // the same buffer; a locked string's buffer must not be swapped under the holder of its
    // pointer.
    locked.Lock(4);
    const void* buffer = locked.GetBuffer().Get();
    locked.AssignFormat(u"%d", 123456);
    EXPECT_EQ(locked.GetBuffer().Get(), buffer);
    EXPECT_EQ(StringFormatUnits(locked), u"123");
    locked.Unlock();
}

TEST(StringFormatTest, ConcurrentFormattingGivesEveryThreadItsOwnResult)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // One slot per thread: no two threads write the same element, so no lock is needed, and the
    // counts are read only after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kRounds; ++i) {
                const WString w = WString::Format(u"thread %d round %d %s", t, i, u"wide");
                const AString a = AString::Format("thread %d round %d", t, i);
                const std::string expected = "thread " + std::to_string(t) + " round " + std::to_string(i);
                if (StringFormatUnits(w) != Widen(expected + " wide") || a.GetString() != expected) {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
    }
}
