/*
 * Exercises the part descriptor as an interned value: a factory request is answered with the
 * registered object that already has the same values, or with a new entry in a sorted registry.
 * Small helpers build colorizers, image locations and fills, so that a test states just the values
 * it is about. The registry outlives the single test, so its count is compared with one taken
 * beforehand, and handles are kept in locals because an entry goes when its last outside holder
 * does. Tests that insert, rename or cache check afterwards that neighbouring entries still follow
 * the class's own order. The fixture near the end adds a real image file, for bitmaps that have a
 * path.
 */
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include "VisualPartTestSupport.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::FakeSkinFileSource;
using Testing::Narrow;
using Testing::RegistryIsSorted;
using Part = ConstRCPtr<LVisualPartDescriptor>;

// Passed where the colorizer factories take a second colour; the solid colorizers built here have
// just one colour to give.
constexpr ColorT<float> kVisualPartDescriptorNone{};

// Gives the colorizer a fixed name, so that it can stand literally in an expected text: "Black"
// becomes the colorizer field of ":0:0:0:0:4:4:0:Black:1::0:0:0:0".
ConstRCPtr<LColorizer> VisualPartDescriptorNamedSolid(const char* name, const ColorT<float>& color)
{
    return LColorizer::GetOrCreate(WString(name), color, LColorizer::kSolid, kVisualPartDescriptorNone, 0, 0, 0, 0);
}

// Here the name is derived from the values instead, so the colour 0xff4d4d4d turns up in a part's
// text as "*0:0xff4d4d4d:1" with the alpha modifier behind it.
ConstRCPtr<LColorizer> VisualPartDescriptorSolid(const ColorT<float>& color)
{
    return LColorizer::GetGenerated(color, LColorizer::kSolid, kVisualPartDescriptorNone, 0, 0, 0, 0);
}

// The arguments go x, y, width, height, whereas ToString writes top, left, bottom, right. Numbers
// cannot be copied from one to the other in the same order: 6, 3, 64, 3 reads back as 3:6:6:70.
LImageLocation Location(const char* name, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    LImageLocation location;
    location.name = WString(name);
    location.x = x;
    location.y = y;
    location.width = width;
    location.height = height;
    return location;
}

// Stretch and an empty mask are fixed, so two calls with equal arguments ask for the same registry
// entry. The size has to be passed because a fill has no image to take it from.
Part Fill(const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height, float alpha = 1.0f)
{
    return LVisualPartDescriptor::GetGeneratedForFill(colorizer, width, height, kResizeStretch, alpha, {});
}

// The same request under a name. The handle can come back empty, for instance when the name
// already belongs to a part with other values.
Part NamedFill(const char* name, const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height,
               float alpha = 1.0f)
{
    return LVisualPartDescriptor::GetOrCreateFill(WString(name), colorizer, width, height, kResizeStretch, alpha, {});
}

// The last two numbers are sums, not the size: 3 + 3 = 6 for the bottom and 6 + 64 = 70 for the
// right. A negative x is written as it is, and a size of 0 repeats the top left corner, as in
// 5:-2:5:-2.
TEST(ImageLocationTest, TextShowsTopLeftBottomRight)
{
    EXPECT_EQ(Narrow(Location("a.png", 6, 3, 64, 3).ToString()), "a.png:3:6:6:70");
    EXPECT_EQ(Narrow(LImageLocation().ToString()), ":0:0:0:0");
    EXPECT_EQ(Narrow(Location("b.png", -2, 5, 0, 0).ToString()), "b.png:5:-2:5:-2");
}

// The last three rows worked out: 2 x 2 has area 4 and goes before 3 x 2 with area 6, although it
// lies at (9, 9). 2 x 6 and 3 x 4 tie at area 12, so width 2 goes before width 3. 0 x 5 and 0 x 7
// tie on area and width, which leaves the height to decide.
TEST(ImageLocationTest, ComparisonTable)
{
    struct Case {
        LImageLocation a;
        LImageLocation b;
        bool equal;
        bool aLess;
        bool bLess;
    };
    const Case cases[] = {
        // Names compare ignoring case; empty names are equal whatever the rectangles.
        {Location("A.png", 1, 2, 3, 4), Location("a.PNG", 1, 2, 3, 4), true, false, false},
        {Location("", 1, 2, 3, 4), Location("", 9, 9, 9, 9), true, false, false},
        {Location("a.png", 0, 0, 9, 9), Location("b.png", 0, 0, 1, 1), false, true, false},
        {Location("", 0, 0, 0, 0), Location("a.png", 0, 0, 0, 0), false, true, false},
        // Same size: x decides, then y.
        {Location("a.png", 1, 9, 4, 4), Location("a.png", 2, 0, 4, 4), false, true, false},
        {Location("a.png", 1, 1, 4, 4), Location("a.png", 1, 2, 4, 4), false, true, false},
        // Other sizes: area, then width, then height; the position plays no part.
        {Location("a.png", 9, 9, 2, 2), Location("a.png", 0, 0, 3, 2), false, true, false},
        {Location("a.png", 9, 9, 2, 6), Location("a.png", 0, 0, 3, 4), false, true, false},
        {Location("a.png", 0, 0, 0, 5), Location("a.png", 0, 0, 0, 7), false, true, false},
    };
    // Each pair is asked in both directions, so an equality that is not symmetric, or an order
    // that puts both sides first, fails here.
    for (const Case& c : cases) {
        const std::string label = Narrow(c.a.ToString()) + " vs " + Narrow(c.b.ToString());
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << label;
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal) << label;
        EXPECT_EQ(c.a.IsLess(c.b), c.aLess) << label;
        EXPECT_EQ(c.b.IsLess(c.a), c.bLess) << label;
    }
}

// The text joins with colons the image location, width, height, resize type, colorizer name, alpha
// modifier and mask location. An absent image or mask still writes ":0:0:0:0", and an absent
// colorizer leaves an empty field. The alpha 0.56 is written with 20 decimals of the stored float,
// so that nearly equal modifiers still give different names.
TEST(VisualPartDescriptorTest, GeneratedNamesAreTheValueText)
{
    const ConstRCPtr<LColorizer> black = VisualPartDescriptorNamedSolid("Black", ColorT<float>(0.0f, 0.0f, 0.0f, 1.0f));
    const ConstRCPtr<LColorizer> grey = VisualPartDescriptorSolid(ColorT<float>(0xff4d4d4du));
    ASSERT_TRUE(black && grey);

    struct Case {
        Part part;
        const char* text;
    };
    const Case cases[] = {
        {Fill(black, 4, 4), ":0:0:0:0:4:4:0:Black:1::0:0:0:0"},
        {LVisualPartDescriptor::GetGeneratedForFill(grey, 64, 37, kResizeTile, 1.0f, {}),
         ":0:0:0:0:64:37:1:*0:0xff4d4d4d:1::0:0:0:0"},
        {LVisualPartDescriptor::GetGeneratedForImage(Location("UpdaterBackground.png", 0, 0, 1600, 1260),
                                                     kResizeStretch, nullptr, 1.0f, {}),
         "UpdaterBackground.png:0:0:1260:1600:1600:1260:0::1::0:0:0:0"},
        {LVisualPartDescriptor::GetGeneratedForImage(Location("a.png", 6, 3, 64, 3), kResizeCenter, black, 0.56f,
                                                     Location("m.png", 1, 2, 64, 3)),
         "a.png:3:6:6:70:64:3:2:Black:0.56000000238418579102:m.png:2:1:5:65"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.part) << c.text;
        EXPECT_EQ(Narrow(c.part->ToString()), c.text);
        EXPECT_EQ(Narrow(c.part->GetName()), std::string("*") + c.text);
    }
}

// The size arguments count only when there is no image: 99 x 99 gives way to the location's 10 x
// 20, while the fill keeps its 99 x 98. The fill's sides differ so that a swap of width and height
// would show.
TEST(VisualPartDescriptorTest, ImagePartTakesItsSizeFromTheLocation)
{
    const LVisualPartDescriptor part(WString("P"), Location("a.png", 0, 0, 10, 20), kResizeStretch, nullptr, 99, 99,
                                     1.0f, {});
    EXPECT_EQ(part.GetWidth(), 10);
    EXPECT_EQ(part.GetHeight(), 20);
    const LVisualPartDescriptor fill(WString("F"), {}, kResizeStretch, nullptr, 99, 98, 1.0f, {});
    EXPECT_EQ(fill.GetWidth(), 99);
    EXPECT_EQ(fill.GetHeight(), 98);
}

// The registry's own reference is the internal one and does not keep an entry alive: dropping the
// single outside handle is enough to remove the part and its name.
TEST(VisualPartDescriptorTest, EqualValuesShareOneObjectUntilReleased)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.1f, 0.2f, 0.3f, 1.0f));
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
    Part first = Fill(colorizer, 7, 5);
    // Copied out while the part exists, because the lookup further down needs the name after the
    // handle has been reset.
    const WString name = first->GetName();
    // The handle returned here is a temporary that ends with the statement, so from the next line
    // on "first" is again the single outside holder.
    EXPECT_EQ(Fill(colorizer, 7, 5).Get(), first.Get());
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1);
    EXPECT_EQ(first->GetInternalRefCount(), 1);
    EXPECT_EQ(LVisualPartDescriptor::FindByName(name, false).Get(), first.Get());

    first.Reset();
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before);
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(name, false));

    const Part again = Fill(colorizer, 7, 5);
    // The total count is the outside handles plus the internal references, so with one handle it
    // must be exactly one more than the internal count.
    EXPECT_EQ(again->GetRefCount(), 1 + again->GetInternalRefCount());
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1);
}

// Floats just above 0.5 lie about 6e-8 apart, so 0.5 + 1e-7 is stored as a different number. That
// both requests give one object is therefore the work of the tolerance and not of rounding. A
// difference of 1e-5 is outside it and gets an entry of its own.
TEST(VisualPartDescriptorTest, AlphaModifiersWithinToleranceAreEqual)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.4f, 0.2f, 0.3f, 1.0f));
    const Part base = Fill(colorizer, 3, 3, 0.5f);
    EXPECT_EQ(Fill(colorizer, 3, 3, 0.5f + 1e-7f).Get(), base.Get());
    const Part other = Fill(colorizer, 3, 3, 0.5f + 1e-5f);
    EXPECT_NE(other.Get(), base.Get());
    EXPECT_TRUE(base->HasEqualValues(Fill(colorizer, 3, 3, 0.5f + 1e-7f)));
    EXPECT_FALSE(base->HasEqualValues(other));
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
}

// A refused request answers with an empty handle. Refused are an empty name, a name that starts
// with "*" as generated names do, an image request without an image, a fill without a colorizer
// and a null bitmap.
TEST(VisualPartDescriptorTest, FactoriesRefuseIncompleteRequests)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.5f, 0.5f, 0.5f, 1.0f));
    const LImageLocation image = Location("refuse.png", 0, 0, 4, 4);
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
    const Part refused[] = {
        LVisualPartDescriptor::GetOrCreate(WString(), image, kResizeStretch, nullptr, 1.0f, {}),
        LVisualPartDescriptor::GetOrCreate(WString("*x"), image, kResizeStretch, nullptr, 1.0f, {}),
        LVisualPartDescriptor::GetOrCreate(WString("Named"), LImageLocation(), kResizeStretch, colorizer, 1.0f, {}),
        LVisualPartDescriptor::GetOrCreateFill(WString("Named"), nullptr, 4, 4, kResizeStretch, 1.0f, {}),
        LVisualPartDescriptor::GetOrCreateFill(WString(), colorizer, 4, 4, kResizeStretch, 1.0f, {}),
        LVisualPartDescriptor::GetOrCreateFill(WString("*y"), colorizer, 4, 4, kResizeStretch, 1.0f, {}),
        LVisualPartDescriptor::GetGeneratedForImage(LImageLocation(), kResizeStretch, colorizer, 1.0f, {}),
        LVisualPartDescriptor::GetGeneratedForFill(nullptr, 4, 4, kResizeStretch, 1.0f, {}),
        LVisualPartDescriptor::GetForBitmap(nullptr, kResizeStretch, 1.0f, {}),
    };
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_FALSE(refused[i]) << "request " << i;
    }
    // The count shows that a refusal leaves nothing behind, which the empty handles alone would
    // not prove.
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before);
}

// A name stays bound to the values it was registered with. Repeating the request gives the same
// object, but another resize type, or a fill under that name, gets an empty handle rather than a
// part that would draw something else.
TEST(VisualPartDescriptorTest, FirstRegistrationOfANameWins)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.6f, 0.1f, 0.1f, 1.0f));
    const LImageLocation image = Location("first.png", 0, 0, 8, 8);
    const Part named =
        LVisualPartDescriptor::GetOrCreate(WString("First.Part"), image, kResizeStretch, colorizer, 1.0f, {});
    ASSERT_TRUE(named);
    EXPECT_EQ(
        LVisualPartDescriptor::GetOrCreate(WString("First.Part"), image, kResizeStretch, colorizer, 1.0f, {}).Get(),
        named.Get());
    EXPECT_FALSE(LVisualPartDescriptor::GetOrCreate(WString("First.Part"), image, kResizeTile, colorizer, 1.0f, {}));
    EXPECT_FALSE(NamedFill("First.Part", colorizer, 8, 8));
    // A generated request with the same values reuses the named part.
    EXPECT_EQ(LVisualPartDescriptor::GetGeneratedForImage(image, kResizeStretch, colorizer, 1.0f, {}).Get(),
              named.Get());
}

TEST(VisualPartDescriptorTest, NamedPartAdoptsGeneratedOneOnEitherSide)
{
    // "!" sorts before the generated "*" name and "~" after it.
    const char* const names[] = {"!Adopted", "~Adopted"};
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.7f, 0.3f, 0.1f, 1.0f));
    for (const char* name : names) {
        const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();
        // The handles of one round end with the loop body, so this starts without an entry of
        // these values. Were the part from the first round still alive, Fill would return it under
        // its "!" name and nothing would be left to adopt.
        const Part generated = Fill(colorizer, 12, 6);
        // Taken before the adoption, which changes the name on this very object. Afterwards the
        // old name must find nothing.
        const WString generatedName = generated->GetName();
        const Part named = NamedFill(name, colorizer, 12, 6);
        // Same object, new name: a handle given out before the adoption sees the name change too,
        // as the next check on "generated" shows.
        EXPECT_EQ(named.Get(), generated.Get()) << name;
        EXPECT_EQ(Narrow(generated->GetName()), name);
        EXPECT_EQ(LVisualPartDescriptor::FindByName(WString(name), false).Get(), named.Get()) << name;
        EXPECT_FALSE(LVisualPartDescriptor::FindByName(generatedName, false)) << name;
        EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 1) << name;
        EXPECT_EQ(Fill(colorizer, 12, 6).Get(), named.Get()) << name;
        EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>()) << name;
    }
}

// Upper-case letters have the smaller codes, so "CASE.PART" goes before "case.part" although
// IsEqual holds for the pair. "Not less either way" and "equal" are thus different questions, and
// code that needs one must not use the other. The two spellings are separate entries, and a null
// argument is neither equal to a part nor greater than it.
TEST(VisualPartDescriptorTest, EqualityIgnoresNameCaseButOrderDoesNot)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.2f, 0.7f, 0.1f, 1.0f));
    const Part lower = NamedFill("case.part", colorizer, 5, 5);
    const Part upper = NamedFill("CASE.PART", colorizer, 5, 5);
    ASSERT_TRUE(lower && upper);
    EXPECT_NE(lower.Get(), upper.Get());
    EXPECT_TRUE(lower->IsEqual(upper));
    EXPECT_TRUE(upper->IsLess(lower));
    EXPECT_FALSE(lower->IsLess(upper));
    EXPECT_FALSE(lower->IsLess(nullptr));
    EXPECT_FALSE(lower->IsEqual(nullptr));
    EXPECT_FALSE(lower->HasEqualValues(nullptr));
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
}

TEST(VisualPartDescriptorTest, RegistryStaysSortedWhereEqualityIsLooserThanOrder)
{
    // Equal ignoring name case and within the alpha tolerance, yet the order
    // puts the second part first: it must be inserted before the first one.
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.3f, 0.3f, 0.9f, 1.0f));
    // Stored as roughly 0.75000012. The order looks at the alpha before the name, so this part
    // goes last even though "L" by itself sorts before "l".
    const Part later = NamedFill("Loose", colorizer, 6, 6, 0.75f + 1e-7f);
    const Part earlier = NamedFill("loose", colorizer, 6, 6, 0.75f);
    ASSERT_TRUE(later && earlier);
    EXPECT_TRUE(earlier->IsLess(later));
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
    // This spelling is equal to both entries under the loose comparison, yet by its name it
    // belongs in front of "loose". The place of insertion has to come from the order, not from the
    // first equal entry met.
    const Part third = NamedFill("LOOSE", colorizer, 6, 6, 0.75f);
    ASSERT_TRUE(third);
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
}

// The second argument says whether the skin source may be asked when the registry has no such
// name. The comparison is exact, so "find.me" does not find "Find.Me".
TEST(VisualPartDescriptorTest, FindByNameIsExactAndMayAskTheSkinFolder)
{
    FakeSkinFileSource source;
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.9f, 0.9f, 0.1f, 1.0f));
    const Part registered = NamedFill("Find.Me", colorizer, 2, 2);
    const Part stored = NamedFill("Stored.Elsewhere", colorizer, 3, 2);
    // The part is registered under another name than the one it is stored by, so "Loaded.Part" can
    // be found only by loading it.
    source.parts["Loaded.Part"] = stored;

    EXPECT_EQ(LVisualPartDescriptor::FindByName(WString("Find.Me"), true).Get(), registered.Get());
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString("find.me"), false));
    // Still 0 although the first lookup allowed loading: a hit in the registry did not reach the
    // source.
    EXPECT_EQ(source.partLoads, 0);
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString("Loaded.Part"), false));
    EXPECT_EQ(LVisualPartDescriptor::FindByName(WString("Loaded.Part"), true).Get(), stored.Get());
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString("Missing"), true));
    // One load for "Loaded.Part" and one for "Missing". The lookup that passed false added none,
    // and a miss counts like a hit.
    EXPECT_EQ(source.partLoads, 2);
}

TEST(VisualPartDescriptorTest, GetAllNamesMergesStoredNamesInOrdinalOrder)
{
    FakeSkinFileSource source;
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.15f, 0.25f, 0.35f, 1.0f));
    const Part a = NamedFill("aNames", colorizer, 1, 2);
    const Part b = NamedFill("BNames", colorizer, 1, 3);
    const Part generated = Fill(colorizer, 1, 4);
    // "aNames" is now both registered and stored and must be listed once. "CNames" is only stored
    // and must be listed although no part of that name has been loaded.
    source.partNames.Add(WString("aNames"));
    source.partNames.Add(WString("CNames"));

    WStringArray names;
    // With false the generated names stay out of the list, and the return value is the number of
    // names in the array.
    const std::uint32_t count = LVisualPartDescriptor::GetAllNames(names, false);
    EXPECT_EQ(count, names.GetCount());
    std::vector<std::string> listed;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        listed.push_back(Narrow(*names.GetAt(i)));
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "aNames"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "CNames"), 1);
    const auto bPos = std::find(listed.begin(), listed.end(), "BNames");
    const auto aPos = std::find(listed.begin(), listed.end(), "aNames");
    EXPECT_LT(bPos, aPos); // upper-case B before lower-case a
    EXPECT_EQ(std::find(listed.begin(), listed.end(), Narrow(generated->GetName())), listed.end());

    // With true the generated name is listed as well. Find answers an index, so 0 also means
    // found.
    LVisualPartDescriptor::GetAllNames(names, true);
    EXPECT_GE(names.Find(generated->GetName(), true), 0);
}

TEST(VisualPartDescriptorTest, RenameResults)
{
    FakeSkinFileSource source;
    source.partNames.Add(WString("Stored.Only"));
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.45f, 0.55f, 0.65f, 1.0f));
    const Part part = NamedFill("Rename.Old", colorizer, 9, 1);
    const Part other = NamedFill("Rename.Other", colorizer, 9, 2);

    struct Case {
        const char* oldName;
        const char* newName;
        ZEKRESULT result;
    };
    // The rows run in this order on the same parts: the six refusals must leave "Rename.Old" in
    // place, or the last row could not succeed. E_INVALIDARG answers a new name that is generated,
    // empty, registered or stored. E_FAIL answers an old name that no entry has exactly, which
    // includes one in the wrong case.
    const Case cases[] = {
        {"Rename.Old", "*Generated", E_INVALIDARG},   {"Rename.Old", "", E_INVALIDARG},
        {"Rename.Old", "Rename.Other", E_INVALIDARG}, {"Rename.Old", "Stored.Only", E_INVALIDARG},
        {"Not.Registered", "Rename.Fresh", E_FAIL},   {"rename.old", "Rename.Fresh", E_FAIL},
        {"Rename.Old", "Rename.New", S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LVisualPartDescriptor::Rename(WString(c.oldName), WString(c.newName)), c.result)
            << c.oldName << " -> " << c.newName;
    }
    // The handle taken before the rename shows the new name, so the object was renamed in place
    // and not replaced.
    EXPECT_EQ(Narrow(part->GetName()), "Rename.New");
    EXPECT_EQ(LVisualPartDescriptor::FindByName(WString("Rename.New"), false).Get(), part.Get());
    EXPECT_FALSE(LVisualPartDescriptor::FindByName(WString("Rename.Old"), false));
    // Another case of a registered name is a different name.
    EXPECT_EQ(LVisualPartDescriptor::Rename(WString("Rename.Other"), WString("RENAME.NEW")), S_OK);
}

// With equal values only the names order the two parts. "Twin.D" is free, but it would carry the
// first part past "Twin.C" and is refused, with the old name kept. "Twin.B" still lies before
// "Twin.C" and is accepted.
TEST(VisualPartDescriptorTest, RenameNeverMovesAPartPastOneWithTheSameValues)
{
    const ConstRCPtr<LColorizer> colorizer = VisualPartDescriptorSolid(ColorT<float>(0.05f, 0.95f, 0.5f, 1.0f));
    const Part a = NamedFill("Twin.A", colorizer, 4, 4);
    const Part c = NamedFill("Twin.C", colorizer, 4, 4);
    ASSERT_TRUE(a && c);
    ASSERT_NE(a.Get(), c.Get());
    EXPECT_EQ(LVisualPartDescriptor::Rename(WString("Twin.A"), WString("Twin.D")), E_INVALIDARG);
    EXPECT_EQ(Narrow(a->GetName()), "Twin.A");
    EXPECT_EQ(LVisualPartDescriptor::Rename(WString("Twin.A"), WString("Twin.B")), S_OK);
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
}

// Both bitmaps have the same size and the same pixels, so nothing but the identity of the bitmap
// object can tell their parts apart.
TEST(VisualPartDescriptorTest, MemoryBitmapsIdentifyTheirParts)
{
    const ConstRCPtr<LBitmap> first = LBitmap::CreateFilledBitmap(4, 3, ColorT<float>(1.0f, 0.0f, 0.0f, 1.0f));
    const ConstRCPtr<LBitmap> second = LBitmap::CreateFilledBitmap(4, 3, ColorT<float>(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(first && second);
    const std::uint32_t before = LVisualPartDescriptor::GetRegistryCount();

    const Part part = LVisualPartDescriptor::GetForBitmap(first, kResizeStretch, 1.0f, {});
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->IsMemoryBitmap());
    EXPECT_EQ(part->GetBitmap().Get(), first.Get());
    EXPECT_EQ(part->GetWidth(), 4);
    EXPECT_EQ(part->GetHeight(), 3);
    char address[32];
    // In the name of such a part the bitmap's address, in upper-case hex without prefix, takes the
    // place of the image location; the size 4:3 and the other fields follow as usual. The cast
    // fits the argument to %llX where uintptr_t is a narrower type.
    std::snprintf(address, sizeof address, "%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(first.Get())));
    EXPECT_EQ(Narrow(part->GetName()), std::string("*") + address + ":4:3:0::1::0:0:0:0");

    EXPECT_EQ(LVisualPartDescriptor::GetForBitmap(first, kResizeStretch, 1.0f, {}).Get(), part.Get());
    const Part secondPart = LVisualPartDescriptor::GetForBitmap(second, kResizeStretch, 1.0f, {});
    ASSERT_TRUE(secondPart);
    EXPECT_NE(secondPart.Get(), part.Get());
    EXPECT_FALSE(part->HasEqualValues(secondPart));
    EXPECT_EQ(LVisualPartDescriptor::GetRegistryCount(), before + 2);
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
}

// A small PNG image written to a temporary file for as long as the fixture lives.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
            0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7f,
            0xa8, 0x7d, 0x63, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
            0xcf, 0xc0, 0xf0, 0x1f, 0x19, 0x33, 0xa0, 0x0b, 0x00, 0x00, 0x0f, 0x21, 0x0f, 0xf1, 0x04,
            0x37, 0xc6, 0x9f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The name of the running test is part of the file name, so the tests of this fixture do
        // not write to or remove each other's file.
        mPath = std::filesystem::temp_directory_path() /
                ("zek-part-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the test body loads it. Binary mode keeps the 0x0a bytes as they are on
        // platforms that would otherwise turn them into two characters.
        std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    void TearDown() override { std::filesystem::remove(mPath); }

    WString Path() const { return WString(mPath.string().c_str()); }

private:
    std::filesystem::path mPath;
};

TEST_F(ImageFileTest, BitmapWithPathGivesTheImagePartAndCachesTheBitmapThere)
{
    const ConstRCPtr<LBitmap> image = LBitmap::Load(Path());
    ASSERT_TRUE(image) << "the test image did not load";
    // The region starts at x = 1, so the part's location must carry the offset as well as the
    // size. A part that took only the file's name would not match the location checked below.
    const ConstRCPtr<LBitmap> region = image->CreateRegion(1, 0, 2, 2);
    ASSERT_TRUE(region);

    const Part part = LVisualPartDescriptor::GetForBitmap(region, kResizeTile, 1.0f, {});
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->IsMemoryBitmap());
    EXPECT_EQ(part->GetBitmap().Get(), region.Get());
    EXPECT_TRUE(part->GetImage().IsEqual(Location(Narrow(Path()).c_str(), 1, 0, 2, 2)));
    // Asking by location instead of by bitmap leads to the same entry, so both ways build the same
    // values from the path and the rectangle.
    EXPECT_EQ(LVisualPartDescriptor::GetGeneratedForImage(Location(Narrow(Path()).c_str(), 1, 0, 2, 2), kResizeTile,
                                                          nullptr, 1.0f, {})
                  .Get(),
              part.Get());
    // The whole image: a root bitmap gives its full region.
    const Part whole = LVisualPartDescriptor::GetForBitmap(image, kResizeTile, 1.0f, {});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetWidth(), 4);
    EXPECT_EQ(whole->GetHeight(), 2);
}

TEST_F(ImageFileTest, CachingTheBitmapOfAnImagePartLeavesTheOrderAlone)
{
    // Two named parts of the same values differ only by name; the first one
    // receives the bitmap, which must not move it past the second.
    const LImageLocation location = Location(Narrow(Path()).c_str(), 0, 0, 4, 2);
    const Part first =
        LVisualPartDescriptor::GetOrCreate(WString("Cached.A"), location, kResizeStretch, nullptr, 1.0f, {});
    const Part second =
        LVisualPartDescriptor::GetOrCreate(WString("Cached.B"), location, kResizeStretch, nullptr, 1.0f, {});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->IsLess(second));

    const ConstRCPtr<LBitmap> image = LBitmap::Load(Path());
    ASSERT_TRUE(image) << "the test image did not load";
    // The request matches both named parts and is answered with the one that comes first in the
    // order; that part then holds the bitmap.
    const Part cached = LVisualPartDescriptor::GetForBitmap(image, kResizeStretch, 1.0f, {});
    EXPECT_EQ(cached.Get(), first.Get());
    EXPECT_EQ(first->GetBitmap().Get(), image.Get());
    EXPECT_TRUE(first->IsLess(second));
    EXPECT_FALSE(second->IsLess(first));
    EXPECT_TRUE(RegistryIsSorted<LVisualPartDescriptor>());
    // With the bitmap cached, a lookup by location must still end at the same part, so the cached
    // bitmap may not count as one of the compared values.
    EXPECT_EQ(LVisualPartDescriptor::GetGeneratedForImage(location, kResizeStretch, nullptr, 1.0f, {}).Get(),
              first.Get());
}

} // namespace
} // namespace ZEK
