/*
 * Checks conversion between UTF-8 and UTF-16 strings, from the static functions that fill a buffer
 * and return a result code up to the constructors and assignments that report nothing. A failed
 * conversion still produces text: bad bytes become U+FFFD and surrogates without a partner are
 * written in three-byte form. Output stops at the first zero, but input behind it still decides
 * success. The later tests cover locked strings, number formatting, and bytes written as hex or
 * Base64.
 */
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace ZEK;

namespace {

// Built from the stored length, not up to a terminator, so a wrong length or a stray zero in the
// string shows in the comparison.
std::u16string Units(const WString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

std::string Bytes(const AString& s)
{
    return std::string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

struct NarrowCase {
    const char* name;
    // Rows with an embedded zero build the string with a length, since a plain literal would end
    // at the zero.
    std::string bytes; // converted with this explicit length
    ZEKRESULT result;
    std::u16string expected;
};

} // namespace

TEST(StringConvertTest, Utf8ToUtf16Table)
{
    const NarrowCase cases[] = {
        {"ascii", "abc", S_OK, u"abc"},
        {"two-byte", "\xc3\xa9", S_OK, u"\u00e9"},
        {"three-byte", "\xe2\x82\xac", S_OK, u"\u20ac"},
        {"four-byte to a pair", "\xf0\x9f\x98\x80", S_OK, u"\U0001F600"},
        {"largest code point", "\xf4\x8f\xbf\xbf", S_OK, u"\U0010FFFF"},
        // Bytes that are no character: each longest start of one (at least
        // one byte) becomes U+FFFD, and the text around it is kept whole.
        {"bad trailing byte", "\xc3\x28", E_FAIL, u"\ufffd("},
        {"cut after lead bytes", "ab\xe2\x82", E_FAIL, u"ab\ufffd"},
        {"cut lead bytes before more text", "ab\xe2\x82z\xc3\xa9", E_FAIL, u"ab\ufffdz\u00e9"},
        {"stray continuation byte", "a\x80z", E_FAIL, u"a\ufffdz"},
        {"over-long two-byte", "\xc0\xaf", E_FAIL, u"\ufffd\ufffd"},
        {"over-long three-byte", "\xe0\x80\xaf", E_FAIL, u"\ufffd\ufffd\ufffd"},
        {"over-long four-byte", "\xf0\x80\x80\xaf", E_FAIL, u"\ufffd\ufffd\ufffd\ufffd"},
        {"surrogate code point", "x\xed\xa0\x80y", E_FAIL, u"x\ufffd\ufffd\ufffdy"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", E_FAIL, u"\ufffd\ufffd\ufffd\ufffd"},
        {"lead byte F5", "\xf5\x80\x80\x80", E_FAIL, u"\ufffd\ufffd\ufffd\ufffd"},
        {"five-byte form", "\xf8\x88\x80\x80\x80", E_FAIL, u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"lead byte FF last", "ok\xff", E_FAIL, u"ok\ufffd"},
        {"two bytes of a path", "/d/\xff\xfe.bin", E_FAIL, u"/d/\ufffd\ufffd.bin"},
        {"three of four bytes", "\xf0\x9f\x98-", E_FAIL, u"\ufffd-"},
        {"U+FFFD itself is text", "\xef\xbf\xbd", S_OK, u"\ufffd"},
        {"embedded zero keeps the text before it", std::string("ab\0cd", 5), S_OK, u"ab"},
        {"an error after a zero still fails", std::string("ab\0\xff", 4), E_FAIL, u"ab"},
        {"long ascii run", std::string(37, 'q') + "\xc3\xa9" + std::string(9, 'r'), S_OK,
         std::u16string(37, u'q') + u"\u00e9" + std::u16string(9, u'r')},
    };
    // The checks on the buffer run for E_FAIL rows too, because a failed conversion must still
    // leave usable text. An error behind an embedded zero fails although the text kept, "ab", is
    // without fault.
    for (const NarrowCase& c : cases) {
        ConstRCPtr<LIBuffer> buffer = WString::GetEmptyString().GetBuffer();
        EXPECT_EQ(WString::AssignFromNarrow(buffer, c.bytes.data(), static_cast<int>(c.bytes.size())), c.result)
            << c.name;
        const auto* text = static_cast<const char16_t*>(buffer->GetData());
        EXPECT_EQ(std::u16string(text), c.expected) << c.name;
        // The buffer is exact: the text and one terminator.
        EXPECT_EQ(buffer->GetSize(), (c.expected.size() + 1) * 2) << c.name;
    }
}

TEST(StringConvertTest, Utf16ToUtf8Table)
{
    struct Case {
        const char* name;
        std::u16string units; // converted with this explicit length
        ZEKRESULT result;
        std::string expected;
    };
    const Case cases[] = {
        {"ascii", u"abc", S_OK, "abc"},
        {"latin", u"\u00e9", S_OK, "\xc3\xa9"},
        {"cjk", u"\u4e2d\u6587", S_OK, "\xe4\xb8\xad\xe6\x96\x87"},
        {"pair", u"\U0001F600", S_OK, "\xf0\x9f\x98\x80"},
        {"high surrogate then A",
         u"\xd83d"
         u"A",
         S_OK,
         "\xed\xa0\xbd"
         "A"},
        {"lone low surrogate", u"a\xde00", S_OK, "a\xed\xb8\x80"},
        // Written on its own all the same; only the result tells.
        {"high surrogate last", u"ab\xd83d", E_FAIL, "ab\xed\xa0\xbd"},
        {"embedded zero", std::u16string(u"ab\0cd", 5), S_OK, "ab"},
        {"high surrogate before an embedded zero", std::u16string(u"a\xd83d\0b", 4), S_OK, "a\xed\xa0\xbd"},
        {"error after an embedded zero", std::u16string(u"a\0b\xd83d", 4), E_FAIL, "a"},
    };
    // A high surrogate fails only as the very last unit of the input. Before another unit, even a
    // zero, it converts with S_OK, and so does a lone low surrogate.
    for (const Case& c : cases) {
        ConstRCPtr<LIBuffer> buffer = AString::GetEmptyString().GetBuffer();
        EXPECT_EQ(AString::AssignFromWide(buffer, c.units.data(), static_cast<int>(c.units.size())), c.result)
            << c.name;
        EXPECT_EQ(std::string(static_cast<const char*>(buffer->GetData())), c.expected) << c.name;
        // For "ab" and a final high surrogate this is 2 + 3 + 1 = 6 bytes, although the result was
        // E_FAIL.
        EXPECT_EQ(buffer->GetSize(), c.expected.size() + 1) << c.name;
    }
}

TEST(StringConvertTest, Utf8EncoderAtTheLengthBoundaries)
{
    struct Case {
        char32_t codePoint;
        std::string expected;
    };
    // The values sit on both sides of each change in length: 0x7F takes one byte and 0x80 two,
    // 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four.
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xD83D, "\xed\xa0\xbd"}, // a surrogate value as its own 3-byte form
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const Case& c : cases) {
        // Four bytes is the longest form. No terminator is relied on; the returned length says how
        // many bytes to compare.
        char bytes[4] = {};
        const int length = EncodeUtf8(c.codePoint, bytes);
        // The two functions must agree, or a buffer sized with one and filled with the other would
        // not fit.
        EXPECT_EQ(length, Utf8Length(c.codePoint)) << std::hex << static_cast<std::uint32_t>(c.codePoint);
        EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(length)), c.expected)
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
    }
}

TEST(StringConvertTest, StandardStringsInAndOut)
{
    const WString wide(u"\u00e9t\u00e9 \U0001F600 \xd83d");
    EXPECT_EQ(ToUtf8(wide), Bytes(wide.ToNarrow()));
    // The text ends in a high surrogate, which the table above reports as a failure. Here no
    // result is returned, and the three bytes are simply there.
    EXPECT_EQ(ToUtf8(wide), "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80 \xed\xa0\xbd");
    EXPECT_EQ(ToUtf8(WString()), "");
    EXPECT_EQ(Units(FromUtf8(std::string("ab\0cd", 5))), u"ab");
    EXPECT_EQ(Units(FromUtf8("\xe4\xb8\xad")), u"\u4e2d");
}

TEST(StringConvertTest, BytesThatAreNoTextAreFoundAndShownEscaped)
{
    struct Case {
        std::string bytes;
        bool utf8;
        const char* shown;
    };
    const Case cases[] = {
        {"", true, ""},
        {"/tmp/\xc3\x9c"
         "berspielung.bin",
         true,
         "/tmp/\xc3\x9c"
         "berspielung.bin"},
        {"\xf0\x9f\x98\x80 \xef\xbf\xbd", true, "\xf0\x9f\x98\x80 \xef\xbf\xbd"},
        {std::string("a\0b", 3), true, "a\\x00b"},
        {"/tmp/image.bin\xff", false, "/tmp/image.bin\\xFF"},
        {"/d/\xff\xfe.bin", false, "/d/\\xFF\\xFE.bin"},
        {"caf\xe9", false, "caf\\xE9"},
        {"ab\xe2\x82", false, "ab\\xE2\\x82"},
        {"\xed\xa0\x80", false, "\\xED\\xA0\\x80"},
        {"\xc0\xaf", false, "\\xC0\\xAF"},
        {"\xf4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},
        // Control characters and the backslash are shown unambiguously too.
        {"line\nbreak\x1b[0m \\xFF", true, "line\\x0Abreak\\x1B[0m \\\\xFF"},
    };
    // Three views of the same bytes must agree: the check, the result code of the conversion, and
    // whether a round trip gives the text back.
    for (const Case& c : cases) {
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.shown;
        EXPECT_EQ(EscapeForDisplay(c.bytes), c.shown);
        // Exactly the texts the conversion keeps unchanged.
        ConstRCPtr<LIBuffer> buffer;
        // Conversion stops at a zero, so only the part before it can come back. Without a zero,
        // find returns npos and substr takes the whole string.
        const std::string beforeZero = c.bytes.substr(0, c.bytes.find('\0'));
        EXPECT_EQ(SUCCEEDED(WString::AssignFromNarrow(buffer, c.bytes.data(), static_cast<int>(c.bytes.size()))),
                  c.utf8)
            << c.shown;
        // A replaced byte cannot survive the trip: "caf\xe9" comes back ending in the three bytes
        // of U+FFFD.
        EXPECT_EQ(ToUtf8(FromUtf8(c.bytes)) == beforeZero, c.utf8) << c.shown;
    }
}

TEST(StringConvertTest, TerminatedInputIncludesTheTerminator)
{
    // A high surrogate followed by the terminator converts leniently.
    const char16_t units[] = {u'a', 0xD83D, 0};
    ConstRCPtr<LIBuffer> buffer;
    // A length of -1 reads up to and including the terminator, which then counts as the unit after
    // the surrogate. With an explicit length that stops at the surrogate, the same text fails.
    EXPECT_EQ(AString::AssignFromWide(buffer, units, -1), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer->GetData())), "a\xed\xa0\xbd");
    EXPECT_EQ(Bytes(AString(units)), "a\xed\xa0\xbd");

    // A UTF-8 character cut by the terminator fails, and stands as U+FFFD.
    ConstRCPtr<LIBuffer> wide;
    // The terminator does not continue the character, so the two lead bytes are an error here,
    // unlike the surrogate above.
    EXPECT_EQ(WString::AssignFromNarrow(wide, "xy\xe2\x82", -1), E_FAIL);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(wide->GetData())), u"xy\ufffd");
}

TEST(StringConvertTest, EmptyInputGivesTheGlobalEmptyBuffer)
{
    ConstRCPtr<LIBuffer> wide;
    EXPECT_EQ(WString::AssignFromNarrow(wide, "", -1), S_OK);
    EXPECT_EQ(wide, WString::GetEmptyString().GetBuffer());
    // A null pointer counts as empty text whatever length comes with it, and is no failure.
    EXPECT_EQ(WString::AssignFromNarrow(wide, nullptr, 5), S_OK);
    EXPECT_EQ(wide, WString::GetEmptyString().GetBuffer());
    ConstRCPtr<LIBuffer> narrow;
    EXPECT_EQ(AString::AssignFromWide(narrow, u"", -1), S_OK);
    EXPECT_EQ(narrow, AString::GetEmptyString().GetBuffer());
}

TEST(StringConvertTest, RoundTripOfMixedText)
{
    const std::string utf8 = "plain \xc3\xa9t\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 "
                             "\xce\xb1\xce\xb2 end";
    const WString wide(utf8.c_str());
    EXPECT_EQ(Units(wide), u"plain \u00e9t\u00e9 \u4e2d\u6587 \U0001F600 \u03b1\u03b2 end");
    // Both ways back, the method and the constructor, must give the original bytes.
    EXPECT_EQ(Bytes(wide.ToNarrow()), utf8);
    EXPECT_EQ(Bytes(AString(wide)), utf8);
}

TEST(StringConvertTest, ConstructorsAndAssignmentsFromTheOtherForm)
{
    // The conversion's failure is not reported; nothing after it is lost.
    EXPECT_EQ(Units(WString("\xc3\x28")), u"\ufffd(");
    EXPECT_EQ(Units(WString("ab\xe2\x82")), u"ab\ufffd");
    // The bad byte costs only itself: the option after it is still there.
    EXPECT_EQ(Units(WString(std::string_view("-SILENT\xff -ALWAYS_UPDATE"))), u"-SILENT\ufffd -ALWAYS_UPDATE");
    EXPECT_EQ(Units(FromUtf8("/tmp/image.bin\xff")), u"/tmp/image.bin\ufffd");
    EXPECT_EQ(Units(WString(static_cast<const char*>(nullptr))), u"");

    EXPECT_EQ(Units(WString('A')), u"A");
    // A single byte that is no character on its own gives an empty string, not U+FFFD as it would
    // inside a longer text.
    EXPECT_EQ(Units(WString('\xe9')), u"");
    EXPECT_EQ(Units(WString('\0')), u"");

    WString w(u"old");
    w = "n\xc3\xa9w";
    EXPECT_EQ(Units(w), u"n\u00e9w");
    EXPECT_TRUE(w.GetBuffer()->IsShareable());
    // Three UTF-16 units and the terminator at two bytes each, though the source has four bytes of
    // text.
    EXPECT_EQ(w.GetBuffer()->GetSize(), 8u);
    w = "";
    EXPECT_EQ(w.GetBuffer(), WString::GetEmptyString().GetBuffer());
    w = static_cast<const char*>(nullptr);
    EXPECT_TRUE(w.IsEmpty());

    w.AssignNarrow("\xc3\xa9\xc3\xa8", 2); // at most two bytes
    EXPECT_EQ(Units(w), u"\u00e9");
    w.AssignNarrow("abc", 0);
    EXPECT_TRUE(w.IsEmpty());

    AString a;
    // The limit counts UTF-16 units of the input, not bytes of the output: two units are taken and
    // become three bytes.
    a.AssignWide(u"\u00e9xyz", 2);
    EXPECT_EQ(Bytes(a), "\xc3\xa9x");
}

TEST(StringConvertTest, ConversionIntoALockedStringStaysInPlace)
{
    WString w;
    w.Lock(4);
    // Only the bare address is kept, so the test adds no reference of its own to the locked
    // buffer.
    const void* buffer = w.GetBuffer().Get();
    // kUnlimited sets no limit on the input, so the locked room alone decides. Three of the five
    // characters stay after Lock(4), one fewer than the number passed.
    w.AssignNarrow("\xc3\xa9t\xc3\xa9s!", WString::kUnlimited);
    EXPECT_EQ(w.GetBuffer().Get(), buffer);
    EXPECT_EQ(Units(w), u"\u00e9t\u00e9"); // cut to the locked room
    w.Unlock();
    EXPECT_EQ(Units(w), u"\u00e9t\u00e9");

    AString a;
    a.Lock(10);
    const void* narrowBuffer = a.GetBuffer().Get();
    a.AssignWide(u"\u00e9!", AString::kUnlimited);
    EXPECT_EQ(a.GetBuffer().Get(), narrowBuffer);
    // The buffer must stay unshareable while locked; an assignment in between does not lift that.
    EXPECT_FALSE(a.GetBuffer()->IsShareable());
    a.Unlock();
    EXPECT_EQ(Bytes(a), "\xc3\xa9!");
}

TEST(StringConvertTest, NumberConstructors)
{
    struct Case {
        WString value;
        std::u16string expected;
    };
    const Case cases[] = {
        {WString(std::int32_t{-5}, 3), u"-05"},
        {WString(std::int32_t{-5}, -1), u"-5"},
        {WString(std::int32_t{-5}), u"-5"},
        {WString(std::int32_t{42}, 0), u"42"},
        {WString(std::int32_t{-2147483647 - 1}), u"-2147483648"},
        {WString(std::uint32_t{7}, 3), u"007"},
        {WString(std::uint32_t{4294967295u}), u"4294967295"},
        {WString(1.5, -1), u"1.500000"},
        {WString(1.5, 2), u"1.50"},
        {WString(2.0 / 3.0, 3), u"0.667"},
        {WString(-0.25, 0), u"-0"},
        {WString(1e20, 1), u"100000000000000000000.0"},
    };
    // For integers the second argument is a least width that includes the sign, so -5 with 3 gives
    // "-05". For floating point it is the number of decimals, where -1 gives six, and a value
    // rounded to zero keeps its minus sign.
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.value), c.expected);
        EXPECT_EQ(c.value.GetBuffer()->GetSize(), (c.expected.size() + 1) * 2);
    }
}

TEST(StringConvertTest, BytesAsHexAndBase64)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0xFF};
    // The first argument picks the form: 0 is upper-case hex and 1 is Base64. Any number of bytes
    // under the unknown value 2 gives an empty string, as do zero bytes under 0 and 1.
    EXPECT_EQ(Bytes(AString(0, bytes, 3)), "00ABFF");
    EXPECT_EQ(Bytes(AString(1, "abc", 3)), "YWJj");
    // Base64 turns three bytes into four characters; a last group of two bytes ends in one equals
    // sign, and one of a single byte in two.
    EXPECT_EQ(Bytes(AString(1, "ab", 2)), "YWI=");
    EXPECT_EQ(Bytes(AString(1, "a", 1)), "YQ==");
    EXPECT_EQ(Bytes(AString(1, "foobar", 6)), "Zm9vYmFy");
    EXPECT_EQ(Bytes(AString(1, bytes, 3)), "AKv/");
    EXPECT_EQ(Bytes(AString(2, "abc", 3)), "");
    EXPECT_EQ(Bytes(AString(0, "abc", 0)), "");
    EXPECT_EQ(Bytes(AString(1, "abc", 0)), "");

    // Running through all byte values covers those above 0x7F, which are negative where plain char
    // is signed.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    }
    const AString hex(0, all.data(), 256);
    EXPECT_EQ(hex.GetLength(), 512);
    // Each byte takes two characters, so byte 0x7F starts at 254, and six characters show it and
    // the two after it.
    EXPECT_EQ(Bytes(hex.Mid(0x7F * 2, 6)), "7F8081");
    const AString b64(1, all.data(), 256);
    // 256 bytes make 86 groups of three, the last one padded, and 86 * 4 = 344. The buffer adds
    // one byte for the terminator.
    EXPECT_EQ(b64.GetLength(), 344);
    EXPECT_TRUE(b64.GetBuffer()->IsShareable());
    EXPECT_EQ(b64.GetBuffer()->GetSize(), 345u);
}
