/*
 * Checks shared, immutable-looking colour objects kept in one sorted registry, where asking for
 * equal values gives back the same object. Solid asks by value and gets an entry whose name is "*"
 * plus its text form, unless an equal one exists; NamedSolid asks by name and may take over such a
 * generated entry by renaming it. An entry lives as long as someone outside the registry holds it,
 * so tests keep pointers in locals and compare registry counts with the count taken at their
 * start.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Ptr = ConstRCPtr<LColorizer>;

// The end colour passed for solid colorizers, which have no gradient.
constexpr ColorT<float> kNone{};
constexpr ColorT<float> kOpaqueRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr ColorT<float> kOpaqueBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr ColorT<float> kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr ColorT<float> kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

using ZEK::Testing::Narrow;

// Returns the registered colorizer with these values, whatever its name, and makes a generated one
// if there is none.
Ptr Solid(const ColorT<float>& color)
{
    return LColorizer::GetGenerated(color, LColorizer::kSolid, kNone, 0, 0, 0, 0);
}

// Gives null if the name is refused or already belongs to other values.
Ptr NamedSolid(const char* name, const ColorT<float>& color)
{
    return LColorizer::GetOrCreate(WString(name), color, LColorizer::kSolid, kNone, 0, 0, 0, 0);
}

TEST(ColorizerTest, TextFormsAndGeneratedNames)
{
    struct Case {
        std::int32_t type;
        ColorT<float> color;
        ColorT<float> end;
        float sx, sy, ex, ey;
        const char* text;
    };
    // The text is the type, then the packed colour as alpha, red, green, blue in hex. Gradients
    // add the end colour and the four coordinates with six decimals. Opaque red, for example, is
    // 0xffff0000.
    const Case cases[] = {
        {0, kOpaqueWhite, kNone, 0, 0, 0, 0, "0:0xffffffff"},
        {0, ColorT<float>(0xff4d4d4du), kNone, 0, 0, 0, 0, "0:0xff4d4d4d"},
        {1, kOpaqueBlack, kOpaqueWhite, 0, 0, 0, 1, "1:0xff000000:0xffffffff:0.000000:0.000000:0.000000:1.000000"},
        {2, ColorT<float>(0.0f, 0.0f, 0.0f, 0.0f), kOpaqueRed, 0.5f, 0.25f, 1, 0.125f,
         "2:0x00000000:0xffff0000:0.500000:0.250000:1.000000:0.125000"},
    };
    for (const Case& c : cases) {
        const Ptr colorizer = LColorizer::GetGenerated(c.color, c.type, c.end, c.sx, c.sy, c.ex, c.ey);
        ASSERT_TRUE(colorizer);
        EXPECT_EQ(Narrow(colorizer->ToString()), c.text);
        EXPECT_EQ(Narrow(colorizer->name), std::string("*") + c.text);
    }
}

// A leading "*" marks generated names, so callers may not ask for one, not even for the name that
// fits the values exactly. A refused call leaves the registry as it was.
TEST(ColorizerTest, GetOrCreateRefusesEmptyAndGeneratedNames)
{
    // Counts are compared with a starting value because the registry is shared by the process and
    // may hold entries from elsewhere.
    const std::uint32_t before = LColorizer::GetRegistryCount();
    EXPECT_FALSE(NamedSolid("", kOpaqueRed));
    EXPECT_FALSE(NamedSolid("*0:0xffff0000", kOpaqueRed));
    EXPECT_FALSE(NamedSolid("*", kOpaqueRed));
    EXPECT_EQ(LColorizer::GetRegistryCount(), before);
}

TEST(ColorizerTest, FirstRegistrationOfANameWins)
{
    const std::uint32_t before = LColorizer::GetRegistryCount();
    const Ptr red = NamedSolid("Red", kOpaqueRed);
    ASSERT_TRUE(red);
    EXPECT_EQ(NamedSolid("Red", kOpaqueRed).Get(), red.Get());
    // A name in use is never given new values: the call returns null, and the existing colorizer
    // stays as it is.
    EXPECT_FALSE(NamedSolid("Red", kOpaqueBlue));
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
    EXPECT_TRUE(red->HasEqualValues(Solid(kOpaqueRed)));
}

TEST(ColorizerTest, NamedColorizerAdoptsGeneratedOneWithEqualValues)
{
    const std::uint32_t before = LColorizer::GetRegistryCount();
    // Gets the generated name only because no equal colorizer is alive here. If a "Red" were still
    // held elsewhere, this call would return that one.
    const Ptr generated = Solid(kOpaqueRed);
    EXPECT_EQ(Narrow(generated->name), "*0:0xffff0000");
    // No second object is made. The generated one is renamed, so the pointer taken earlier sees
    // the new name too, and the count stays at one more than before.
    const Ptr red = NamedSolid("Red", kOpaqueRed);
    EXPECT_EQ(red.Get(), generated.Get());
    EXPECT_EQ(Narrow(generated->name), "Red");
    EXPECT_EQ(Solid(kOpaqueRed).Get(), red.Get());
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
    // Found by its new name from then on.
    EXPECT_EQ(NamedSolid("Red", kOpaqueRed).Get(), red.Get());
    EXPECT_FALSE(NamedSolid("Red", kOpaqueBlue));
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
}

TEST(ColorizerTest, AdoptsGeneratedNeighbourOnEitherSide)
{
    // "!" sorts before the generated "*" name and "~" after it, so the
    // generated entry lies after, respectively before, the insertion place.
    const char* const names[] = {"!Alarm", "~Tilde"};
    for (const char* name : names) {
        const std::uint32_t before = LColorizer::GetRegistryCount();
        // Both pointers go at the end of the loop body, which empties the registry of this colour,
        // so the second name also meets a newly generated entry.
        const Ptr generated = Solid(kOpaqueBlue);
        const Ptr named = NamedSolid(name, kOpaqueBlue);
        EXPECT_EQ(named.Get(), generated.Get()) << name;
        EXPECT_EQ(Narrow(named->name), name);
        EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1) << name;
    }
}

TEST(ColorizerTest, GetGeneratedReturnsFirstEqualInNameOrder)
{
    const ColorT<float> color(0.2f, 0.3f, 0.4f, 1.0f);
    const Ptr bravo = NamedSolid("Bravo", color);
    // Bravo has equal values but a name of its own, so it is not taken over and a second entry is
    // made. Look-up by value then has two candidates and returns Alpha, the first by name,
    // although Bravo was registered earlier.
    const Ptr alpha = NamedSolid("Alpha", color);
    ASSERT_TRUE(bravo && alpha);
    EXPECT_NE(alpha.Get(), bravo.Get());
    EXPECT_EQ(Solid(color).Get(), alpha.Get());
}

TEST(ColorizerTest, SolidColorizerDropsGradientData)
{
    const ColorT<float> color(0.1f, 0.6f, 0.7f, 1.0f);
    // For a solid type the end colour and coordinates are reset to zero. If they were kept, this
    // object would differ from a plain Solid of the same colour and the two would not be shared.
    const Ptr withJunk = LColorizer::GetGenerated(color, LColorizer::kSolid, kOpaqueRed, 0.5f, 0.5f, 1, 1);
    EXPECT_EQ(withJunk->gradientEndColor, kNone);
    EXPECT_EQ(withJunk->gradientStartX, 0.0f);
    EXPECT_EQ(withJunk->gradientStartY, 0.0f);
    EXPECT_EQ(withJunk->gradientEndX, 0.0f);
    EXPECT_EQ(withJunk->gradientEndY, 0.0f);
    // Shows how channels are packed: 0.1 * 255 = 25.5 becomes 0x19 (25) and 0.7 * 255 = 178.5
    // becomes 0xb2 (178), so both halves go down.
    EXPECT_EQ(Narrow(withJunk->ToString()), "0:0xff1999b2");
    EXPECT_EQ(Solid(color).Get(), withJunk.Get());
}

TEST(ColorizerTest, ColoursCompareExactly)
{
    // The next float after 0.5. Both red values pack to 0x7f, but the values themselves are
    // compared when an equal colorizer is sought, so two entries arise. Generated names are
    // therefore not unique.
    const float above = std::nextafter(0.5f, 1.0f);
    const Ptr half = Solid(ColorT<float>(0.5f, 0.0f, 0.0f, 1.0f));
    const Ptr justAbove = Solid(ColorT<float>(above, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(half.Get(), justAbove.Get());
    EXPECT_FALSE(half->HasEqualValues(justAbove));
    // Both pack and print alike, so neither orders before the other.
    EXPECT_EQ(Narrow(half->name), Narrow(justAbove->name));
    EXPECT_FALSE(half->IsLess(justAbove));
    EXPECT_FALSE(justAbove->IsLess(half));
}

// Sets the caller's flag when it is destroyed. It keeps a reference to that flag, so the flag must
// outlive the tag.
struct ProbeTag : LRefCountedObject {
    explicit ProbeTag(bool& destroyed) : mDestroyed(destroyed) {}
    ~ProbeTag() override { mDestroyed = true; }
    bool& mDestroyed;
};

TEST(ColorizerTest, LastOutsideReleaseRemovesAndDestroys)
{
    const ColorT<float> color(0.9f, 0.1f, 0.3f, 0.5f);
    const std::uint32_t before = LColorizer::GetRegistryCount();
    // Declared before the pointers, so it is still there if they are the ones to destroy the tag
    // at the end of the test.
    bool destroyed = false;
    Ptr colorizer = Solid(color);
    // The tag belongs to the colorizer from here on, so the flag reports the colorizer's own end.
    // The temporary pointer needed for the non-const call is gone after this statement and does
    // not disturb the counts below.
    RCPtr<LColorizer>(ConstCastRCPtr(colorizer))->SetTag(ConstRCPtr<LRefCountedObject>(new ProbeTag(destroyed)));
    Ptr second = Solid(color);
    EXPECT_EQ(second.Get(), colorizer.Get());
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
    // Two outside pointers exist, yet the internal count is 1: it counts the registry's reference
    // apart from those of callers.
    EXPECT_EQ(colorizer->GetInternalRefCount(), 1);

    colorizer.Reset();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
    second.Reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(LColorizer::GetRegistryCount(), before);

    const Ptr again = Solid(color);
    EXPECT_EQ(again->GetInternalRefCount(), 1);
    // The total of 2 is the registry's reference plus the one held by again. An entry whose total
    // falls to its internal count has no outside holder left.
    EXPECT_EQ(again->GetRefCount(), 2);
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + 1);
}

// HasEqualValues ignores the name while IsEqual takes it into account, with case. "red" and "Red"
// are thus two entries with equal values. Each comparison with null is false.
TEST(ColorizerTest, EqualityAndNullArguments)
{
    const ColorT<float> color(0.3f, 0.3f, 0.9f, 1.0f);
    const Ptr lower = NamedSolid("red", color);
    const Ptr upper = NamedSolid("Red", color);
    ASSERT_TRUE(lower && upper);
    EXPECT_TRUE(lower->HasEqualValues(upper));
    EXPECT_FALSE(lower->IsEqual(upper));
    EXPECT_TRUE(lower->IsEqual(lower));
    EXPECT_TRUE(upper->IsLess(lower)); // 'R' < 'r'
    EXPECT_TRUE(upper->IsLessOrEqual(lower));
    EXPECT_FALSE(lower->IsLessOrEqual(upper));
    EXPECT_FALSE(lower->IsLess(nullptr));
    EXPECT_FALSE(lower->HasEqualValues(nullptr));
    EXPECT_FALSE(lower->IsEqual(nullptr));
    EXPECT_FALSE(lower->IsLessOrEqual(nullptr));
}

TEST(ColorizerTest, OrderByTypeColourGradientThenName)
{
    struct Case {
        const char* what;
        Ptr less;
        Ptr greater;
    };
    // The sort keys are type, colour, end colour, start x, start y, end x, end y and name. In the
    // "start x" row the smaller side has larger later keys, 1 against 0, so the row fails if a
    // later key is compared first. As signed numbers 0xffffffff is -1, below the 0 of transparent
    // black.
    const ColorT<float> grey(0.5f, 0.5f, 0.5f, 1.0f);
    const auto linear = [&](const ColorT<float>& end, float sx, float sy, float ex, float ey) {
        return LColorizer::GetGenerated(grey, LColorizer::kLinearGradient, end, sx, sy, ex, ey);
    };
    const Case cases[] = {
        {"type", Solid(kOpaqueWhite), linear(kOpaqueBlack, 0, 0, 0, 0)},
        // Packed colours compare signed: opaque (alpha 0xff) is below transparent.
        {"signed packed colour", Solid(kOpaqueWhite), Solid(ColorT<float>(0.0f, 0.0f, 0.0f, 0.0f))},
        {"packed colour", Solid(kOpaqueBlack), Solid(kOpaqueBlue)},
        {"end colour", linear(kOpaqueBlack, 0, 0, 0, 0), linear(kOpaqueRed, 0, 0, 0, 0)},
        {"start x", linear(kOpaqueBlack, 0, 1, 1, 1), linear(kOpaqueBlack, 0.5f, 0, 0, 0)},
        {"start y", linear(kOpaqueBlack, 0, 0, 1, 1), linear(kOpaqueBlack, 0, 0.5f, 0, 0)},
        {"end x", linear(kOpaqueBlack, 0, 0, 0, 1), linear(kOpaqueBlack, 0, 0, 0.5f, 0)},
        {"end y", linear(kOpaqueBlack, 0, 0, 0, 0.25f), linear(kOpaqueBlack, 0, 0, 0, 0.5f)},
        {"name", NamedSolid("Alpha", grey), NamedSolid("Beta", grey)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.less && c.greater) << c.what;
        EXPECT_TRUE(c.less->IsLess(c.greater)) << c.what;
        EXPECT_FALSE(c.greater->IsLess(c.less)) << c.what;
        EXPECT_FALSE(c.less->IsLess(c.less)) << c.what;
    }
}

TEST(ColorizerTest, ManyColorizersStaySortedAndFindable)
{
    std::vector<ColorT<float>> colours;
    for (int i = 0; i < 200; ++i) {
        // The pair i % 17 and i / 17 differs for each i, so the 200 colours are distinct and each
        // needs an entry of its own. For i = 18 red and green are both 1/16.
        colours.emplace_back(static_cast<float>(i % 17) / 16.0f, static_cast<float>(i / 17) / 16.0f,
                             static_cast<float>(i % 5) / 4.0f, static_cast<float>(i % 3) / 2.0f);
    }
    // A fixed seed repeats the same order on each run. The shuffle makes entries go in at
    // scattered places instead of in one direction.
    std::mt19937 random(7);
    std::shuffle(colours.begin(), colours.end(), random);

    const std::uint32_t before = LColorizer::GetRegistryCount();
    std::vector<Ptr> held;
    for (const ColorT<float>& colour : colours) {
        held.push_back(Solid(colour));
    }
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + held.size());
    std::shuffle(colours.begin(), colours.end(), random);
    for (const ColorT<float>& colour : colours) {
        const Ptr found = Solid(colour);
        const auto it = std::find_if(held.begin(), held.end(), [&](const Ptr& p) { return p.Get() == found.Get(); });
        // The look-up must return one of the held objects; a wrong search would make a new entry
        // instead.
        EXPECT_NE(it, held.end());
    }
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + held.size());

    // Release every other one, then the rest: each release takes exactly its own entry out.
    for (std::size_t i = 0; i < held.size(); i += 2) {
        held[i].Reset();
    }
    // Reset leaves null pointers in the vector, so its size is still 200 while 100 entries are
    // gone.
    EXPECT_EQ(LColorizer::GetRegistryCount(), before + held.size() / 2);
    held.clear();
    EXPECT_EQ(LColorizer::GetRegistryCount(), before);
}

} // namespace
} // namespace ZEK
