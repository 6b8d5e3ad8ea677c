/*
 * Builds font descriptors from plain value rows and checks the text form, equality, ordering, null
 * handling and cloning of LFontDescriptor. FontValues rows pass through Make, which fills a new
 * descriptor and hands it back read-only, so a case table states a whole font in one line. The
 * tests that need the unset state take descriptors straight from Create or GetDefault. Nothing
 * here changes the shared default descriptor, and each test builds what it compares.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Ptr = ConstRCPtr<LFontDescriptor>;

using ZEK::Testing::Narrow;

// The defaults repeat the values of a newly created descriptor, so {u"Arial", 1} means a font
// whose later fields are unset. The field order is that of the text form, and the rows below rely
// on it through positional initialisation.
struct FontValues {
    const char16_t* family = u"";
    std::int32_t style = -1;
    float size = 0.0f;
    bool relative = false;
    const char16_t* decoration = u"";
    std::int32_t xOverflow = -1;
    std::int32_t yOverflow = -1;
};

Ptr Make(const FontValues& v)
{
    // Create hands out a pointer to const, so constness is cast away here to fill the fields in.
    // This object has no other user yet, and it is const again once returned.
    const RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
    font->family = WString(v.family);
    font->style = v.style;
    font->size = v.size;
    font->sizeIsRelative = v.relative;
    font->textDecoration = WString(v.decoration);
    font->xOverflow = v.xOverflow;
    font->yOverflow = v.yOverflow;
    return font;
}

TEST(FontDescriptorTest, NewDescriptorIsUnsetAndEqualsTheDefault)
{
    const Ptr font = LFontDescriptor::Create();
    EXPECT_TRUE(font->family.IsEmpty());
    EXPECT_EQ(font->style, -1);
    EXPECT_EQ(font->size, 0.0f);
    EXPECT_FALSE(font->sizeIsRelative);
    EXPECT_TRUE(font->textDecoration.IsEmpty());
    EXPECT_EQ(font->xOverflow, -1);
    EXPECT_EQ(font->yOverflow, -1);
    EXPECT_TRUE(font->IsEqual(LFontDescriptor::GetDefault()));
    // Equal in value but a different object: writing to a new descriptor, as Make does, must not
    // reach the shared default.
    EXPECT_NE(font.Get(), LFontDescriptor::GetDefault().Get());
    EXPECT_EQ(LFontDescriptor::GetDefault().Get(), LFontDescriptor::GetDefault().Get());
}

TEST(FontDescriptorTest, TextForms)
{
    struct Case {
        FontValues values;
        const char* text;
    };
    // The parts are family, style, size, relative flag, decoration, x overflow and y overflow,
    // joined by colons. An empty decoration still keeps its place, which gives the double colon in
    // "Arial:1:10.5:0::0:2".
    const Case cases[] = {
        {{}, ":-1:0:0::-1:-1"},
        {{u"Arial", 1, 10.5f, false, u"", 0, 2}, "Arial:1:10.5:0::0:2"},
        // The single-precision value widened to double, not the decimal text it came from.
        {{u"Arial", 0, 0.1f}, "Arial:0:0.10000000149011611938:0::-1:-1"},
        {{u"Segoe UI", 3, 1.25f, true, u"underline", 1, 0}, "Segoe UI:3:1.25:1:underline:1:0"},
        {{u"", -1, 1e21f}, ":-1:1.0000000200408773427e+21:0::-1:-1"},
        {{u"\u00c4rial", -1, 0.0f, true}, "\xc3\x84rial:-1:0:1::-1:-1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(Make(c.values)->ToString()), c.text);
    }
}

TEST(FontDescriptorTest, EqualityAndOrder)
{
    struct Case {
        const char* what;
        FontValues a;
        FontValues b;
        bool equal;
        bool aBeforeB;
        bool bBeforeA;
    };
    // Fields are compared in declaration order and the first difference decides: x overflow 0 with
    // y 2 comes before x 1 with y 0. Size is weighed before the relative flag, so a relative 8
    // precedes a plain 9. Text compares by code unit, which puts "Arial" before "arial".
    const Case cases[] = {
        {"same values", {u"Arial", 1, 12.0f}, {u"Arial", 1, 12.0f}, true, false, false},
        {"relative flag ignored at size 0", {u"Arial", 1, 0.0f, false}, {u"Arial", 1, 0.0f, true}, true, false, false},
        {"relative flag counts at size 12",
         {u"Arial", 1, 12.0f, false},
         {u"Arial", 1, 12.0f, true},
         false,
         true,
         false},
        {"family is case-sensitive", {u"Arial"}, {u"arial"}, false, true, false},
        {"family decides first", {u"Arial", 9, 20.0f}, {u"Verdana", 1, 8.0f}, false, true, false},
        {"style", {u"Arial", 1, 20.0f}, {u"Arial", 2, 8.0f}, false, true, false},
        {"unset style first", {u"Arial", -1}, {u"Arial", 0}, false, true, false},
        {"size", {u"Arial", 1, 8.0f, true}, {u"Arial", 1, 9.0f, false}, false, true, false},
        {"decoration", {u"A", 1, 8.0f, false, u"Over"}, {u"A", 1, 8.0f, false, u"over"}, false, true, false},
        {"x overflow", {u"A", 1, 8.0f, false, u"", 0, 2}, {u"A", 1, 8.0f, false, u"", 1, 0}, false, true, false},
        {"y overflow", {u"A", 1, 8.0f, false, u"", 1, 0}, {u"A", 1, 8.0f, false, u"", 1, 2}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr a = Make(c.a);
        const Ptr b = Make(c.b);
        // Both directions are checked, so a comparison that is not symmetric, or an order that
        // holds both ways, shows up.
        EXPECT_EQ(a->IsEqual(b), c.equal);
        EXPECT_EQ(b->IsEqual(a), c.equal);
        EXPECT_EQ(a->IsLess(b), c.aBeforeB);
        EXPECT_EQ(b->IsLess(a), c.bBeforeA);
    }
}

TEST(FontDescriptorTest, NullIsNeitherEqualNorOrdered)
{
    const Ptr font = LFontDescriptor::Create();
    EXPECT_FALSE(font->IsEqual(nullptr));
    EXPECT_FALSE(font->IsLess(nullptr));
}

TEST(FontDescriptorTest, CloneCopiesEveryField)
{
    // At size 0 the relative flag does not take part in equality, so it is
    // checked on its own.
    const Ptr original = Make({u"Tahoma", 2, 0.0f, true, u"strike", 2, 1});
    const Ptr clone = original->Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), original.Get());
    EXPECT_TRUE(clone->IsEqual(original));
    // The fixture uses size 0, where IsEqual would not notice a lost flag.
    EXPECT_TRUE(clone->sizeIsRelative);
    EXPECT_EQ(Narrow(clone->ToString()), Narrow(original->ToString()));
}

} // namespace
} // namespace ZEK
