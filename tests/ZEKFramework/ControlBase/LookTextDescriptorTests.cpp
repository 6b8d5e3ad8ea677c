/*
 * Checks the text form, ownership, equality and order of look text descriptors, each made of a
 * placement, an optional visual part and a font. The text form is the placement as base64, a
 * colon, the part's name and, for a font that differs from the default, a further colon and the
 * font's text. Comparison goes through placement, part and font in that order. The two base64
 * constants pin down the byte layout of the placement, so reordering or resizing its members
 * breaks these tests.
 */
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using TextPtr = ConstRCPtr<LLookTextDescriptor>;
using PartPtr = ConstRCPtr<LVisualPartDescriptor>;

using ZEK::Testing::Narrow;

PartPtr FillPart(const char16_t* name, float red)
{
    const ConstRCPtr<LColorizer> colorizer =
        LColorizer::GetGenerated(ColorT<float>(red, 0.0f, 0.0f, 1.0f), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    return LVisualPartDescriptor::GetOrCreateFill(WString(name), colorizer, 10, 10, kResizeStretch, 1.0f,
                                                  LImageLocation());
}

// Each call builds a new font, and the const is cast away to fill it in. The fields left alone
// show up in the expected texts as the tail 0::-1:-1.
ConstRCPtr<LFontDescriptor> BoldArial()
{
    const RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
    font->family = WString(u"Arial");
    font->style = 1;
    font->size = 10.5f;
    return font;
}

// Every value different from its neighbours, negative integers included.
constexpr LookTextPlacement kMixed{0.5f, -3, 1.0f, 7, 0.25f, 0.0f, 2, 1.0f, -1, 1.0f};
// The base64 text of kMixed's 40 little-endian bytes.
constexpr const char* kMixedBase64 = "AAAAP/3///8AAIA/BwAAAAAAgD4AAAAAAgAAAAAAgD//////AACAPw==";
// 40 bytes are 13 groups of three and one byte over, which makes 14 groups of four characters, 56
// in all, ending in two padding signs.
constexpr const char* kZeroBase64 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";

TEST(LookTextDescriptorTest, TextForms)
{
    const PartPtr part = FillPart(u"LookTextLabel", 0.1f);
    ASSERT_TRUE(part);
    struct Case {
        const char* what;
        LookTextPlacement placement;
        PartPtr part;
        ConstRCPtr<LFontDescriptor> font;
        std::string text;
    };
    // An unset font, whether null or passed explicitly, adds nothing, not even a colon. A missing
    // part leaves its place empty but keeps its colon, so a font after it follows two colons in a
    // row.
    const Case cases[] = {
        {"zero placement, default font", {}, part, nullptr, std::string(kZeroBase64) + ":LookTextLabel"},
        {"unset font given explicitly", kMixed, part, LFontDescriptor::Create(),
         std::string(kMixedBase64) + ":LookTextLabel"},
        {"other font", kMixed, part, BoldArial(), std::string(kMixedBase64) + ":LookTextLabel:Arial:1:10.5:0::-1:-1"},
        {"no part", kMixed, nullptr, nullptr, std::string(kMixedBase64) + ":"},
        {"no part, other font", {}, nullptr, BoldArial(), std::string(kZeroBase64) + "::Arial:1:10.5:0::-1:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Narrow(LLookTextDescriptor::Create(c.placement, c.part, c.font)->ToString());
        EXPECT_EQ(text, c.text);
        // The placement has a fixed width and base64 has no colon, so the first colon is always at
        // index 56, with or without a part.
        EXPECT_EQ(text.find(':'), 56u);
    }
}

TEST(LookTextDescriptorTest, HoldsACloneOfTheFontOrANewUnsetOne)
{
    const ConstRCPtr<LFontDescriptor> font = BoldArial();
    const TextPtr withFont = LLookTextDescriptor::Create(kMixed, nullptr, font);
    ASSERT_TRUE(withFont->GetFont());
    // The descriptor keeps a clone, equal in value but at another address, so it does not share
    // the caller's font object.
    EXPECT_NE(withFont->GetFont().Get(), font.Get());
    EXPECT_TRUE(withFont->GetFont()->IsEqual(font));

    const TextPtr withoutFont = LLookTextDescriptor::Create(kMixed, nullptr, nullptr);
    ASSERT_TRUE(withoutFont->GetFont());
    // With no font given it gets an unset one of its own, equal to the shared default but not that
    // object.
    EXPECT_NE(withoutFont->GetFont().Get(), LFontDescriptor::GetDefault().Get());
    EXPECT_TRUE(withoutFont->GetFont()->IsEqual(LFontDescriptor::GetDefault()));
}

TEST(LookTextDescriptorTest, SharedEmptyOneHasZeroPlacementAndNoPart)
{
    const TextPtr& empty = LLookTextDescriptor::GetEmpty();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Get(), LLookTextDescriptor::GetEmpty().Get());
    EXPECT_FALSE(empty->GetPart());
    // The shared object is equal by value to one built from a zero placement without part or font,
    // though the two are separate objects.
    EXPECT_TRUE(empty->IsEqual(LLookTextDescriptor::Create({}, nullptr, nullptr)));
    EXPECT_EQ(Narrow(empty->ToString()), std::string(kZeroBase64) + ":");
}

TEST(LookTextDescriptorTest, EqualityAndOrder)
{
    const PartPtr first = FillPart(u"LookTextOrderA", 0.2f);
    const PartPtr second = FillPart(u"LookTextOrderB", 0.3f);
    ASSERT_TRUE(first && second);
    // A precondition for the table: the cases that set one part against the other rely on first
    // sorting before second.
    ASSERT_TRUE(first->IsLess(second));

    LookTextPlacement lowerY = kMixed;
    // yAlignment is the last placement member, so 0.5 against 1.0 decides only after the other
    // nine compared equal.
    lowerY.yAlignment = 0.5f;
    LookTextPlacement lowerXAbs = kMixed;
    // -4 against the -3 in kMixed. Its case pairs this lower placement with the later part, so the
    // result is right only if the placement is compared first.
    lowerXAbs.xAbsStart = -4;

    struct Case {
        const char* what;
        TextPtr a;
        TextPtr b;
        bool equal;
        bool aBeforeB;
        bool bBeforeA;
    };
    // In the unequal cases a is the one expected first. Nothing sorts before a part, and an unset
    // font sorts before Arial.
    const Case cases[] = {
        {"equal values", LLookTextDescriptor::Create(kMixed, first, BoldArial()),
         LLookTextDescriptor::Create(kMixed, first, BoldArial()), true, false, false},
        {"only the y alignment differs", LLookTextDescriptor::Create(lowerY, first, nullptr),
         LLookTextDescriptor::Create(kMixed, first, nullptr), false, true, false},
        {"a negative absolute start", LLookTextDescriptor::Create(lowerXAbs, second, nullptr),
         LLookTextDescriptor::Create(kMixed, first, nullptr), false, true, false},
        {"placement decides before the part", LLookTextDescriptor::Create(lowerY, second, nullptr),
         LLookTextDescriptor::Create(kMixed, first, nullptr), false, true, false},
        {"no part first", LLookTextDescriptor::Create(kMixed, nullptr, nullptr),
         LLookTextDescriptor::Create(kMixed, first, nullptr), false, true, false},
        {"parts by their order", LLookTextDescriptor::Create(kMixed, first, nullptr),
         LLookTextDescriptor::Create(kMixed, second, nullptr), false, true, false},
        {"fonts by their order", LLookTextDescriptor::Create(kMixed, first, nullptr),
         LLookTextDescriptor::Create(kMixed, first, BoldArial()), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asking both ways round shows that equality is symmetric and that the order never holds
        // in both directions; for equal values it holds in neither.
        EXPECT_EQ(c.a->IsEqual(c.b), c.equal);
        EXPECT_EQ(c.b->IsEqual(c.a), c.equal);
        EXPECT_EQ(c.a->IsLess(c.b), c.aBeforeB);
        EXPECT_EQ(c.b->IsLess(c.a), c.bBeforeA);
    }
    const TextPtr text = LLookTextDescriptor::Create(kMixed, first, nullptr);
    EXPECT_FALSE(text->IsEqual(nullptr));
    EXPECT_FALSE(text->IsLess(nullptr));
}

} // namespace
} // namespace ZEK
