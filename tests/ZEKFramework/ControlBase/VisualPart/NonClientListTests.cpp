/*
 * Tests two linked kinds of shared object: a docked part, which joins a visual part to a
 * placement, and a list of docked parts. Both are kept in sorted registries that return the
 * existing object for an equal request and drop it when its last outside holder lets go. Data
 * flows one way: Fill makes a part, LDockedPart::GetOrCreate docks it, and Parts passes the docked
 * parts to the list functions, which sort them. Because the list registry is ordered by docked
 * parts and then name, stable order at each lower level is what makes look-up and renaming work.
 */
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"

#include "VisualPartTestSupport.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"

#include "Support/DockPlacements.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace ZEK {
namespace {

using ZEK::Test::Placement;

using Testing::FakeSkinFileSource;
using Testing::Narrow;
using Testing::RegistryIsSorted;
using Part = ConstRCPtr<LVisualPartDescriptor>;
using Docked = ConstRCPtr<LDockedPart>;
using List = ConstRCPtr<LNonClientList>;

// Passed as the end colour of solid colorizers, which have no gradient.
constexpr ColorT<float> kNonClientListNone{};

ConstRCPtr<LColorizer> Solid(std::uint32_t argb)
{
    return LColorizer::GetGenerated(ColorT<float>(argb), LColorizer::kSolid, kNonClientListNone, 0, 0, 0, 0);
}

// Makes a part that differs from others by colour and size alone. The tests pick their own colours
// and sizes, so a count or look-up in one does not meet a part meant for another.
Part Fill(std::uint32_t argb, std::int32_t width, std::int32_t height)
{
    return LVisualPartDescriptor::GetGeneratedForFill(Solid(argb), width, height, kResizeStretch, 1.0f, {});
}

// A docked-part array written in place: Parts({a, b}).
class Parts {
public:
    // Takes the docked parts as given, nulls and duplicates included, so that dropping and sorting
    // are left to the list under test.
    Parts(std::initializer_list<Docked> parts)
    {
        for (const Docked& part : parts) {
            mArray.Add(part);
        }
    }
    // Lets a Parts object be written straight into a call. The reference points into that
    // temporary and is good only until the end of the statement.
    operator const LNonClientList::DockedPartArray&() const { return mArray; }

private:
    LNonClientList::DockedPartArray mArray;
};

// A docked part's text is its placement text, a colon and the name of its part.
TEST(DockedPartTest, TextForms)
{
    const Part grey = LVisualPartDescriptor::GetGeneratedForFill(Solid(0xff4d4d4du), 64, 37, kResizeTile, 1.0f, {});
    ASSERT_TRUE(grey);
    struct Case {
        DockPlacement placement;
        const char* placementText;
    };
    // Five numbers come first, then W and H, which appear only if set. With height 7 and no width
    // the text ends in ":H7", with no gap left for the width.
    const Case cases[] = {
        {Placement(11, 0, 0, 0, 0, 1), "11:0:0:0:0:W1"},
        {Placement(5, 1, -2, 3, 4, std::nullopt, 7), "5:1:-2:3:4:H7"},
        {Placement(0, 0, 0, 0, 0, 2, 3), "0:0:0:0:0:W2:H3"},
        {Placement(15, -1, -2, -3, -4), "15:-1:-2:-3:-4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(c.placement.ToString()), c.placementText);
        const Docked docked = LDockedPart::GetOrCreate(grey, c.placement);
        ASSERT_TRUE(docked);
        EXPECT_EQ(Narrow(docked->ToString()), std::string(c.placementText) + ":" + Narrow(grey->GetName()));
    }
    // Spelled out in full once, since the rows above take the part's name from the part itself.
    // The colorizer's generated name, "*0:0xff4d4d4d", is embedded in the part's name.
    EXPECT_EQ(Narrow(LDockedPart::GetOrCreate(grey, Placement(11, 0, 0, 0, 0, 1))->ToString()),
              "11:0:0:0:0:W1:*:0:0:0:0:64:37:1:*0:0xff4d4d4d:1::0:0:0:0");
}

TEST(DockedPartTest, PlacementOrderTable)
{
    struct Case {
        DockPlacement a;
        DockPlacement b;
        bool aLess;
        bool equal;
    };
    // The five numbers are compared in turn, then width, then height. Width 1 with height 9 comes
    // before width 2 without height, because the width decides before the height is looked at. An
    // absent width is less than a width of 0, so the two are different placements.
    const Case cases[] = {
        {Placement(1), Placement(2), true, false},
        {Placement(3, 0, 5), Placement(3, 1, 0), true, false},
        {Placement(3, 0, 0, 0, -1), Placement(3, 0, 0, 0, 0), true, false},
        {Placement(3), Placement(3, 0, 0, 0, 0, 0), true, false}, // absent width first
        {Placement(3, 0, 0, 0, 0, 9), Placement(3, 0, 0, 0, 0, 9, 1), true, false},
        {Placement(3, 0, 0, 0, 0, 1, 9), Placement(3, 0, 0, 0, 0, 2), true, false},
        {Placement(3, 0, 0, 0, 0, 4, 4), Placement(3, 0, 0, 0, 0, 4, 4), false, true},
    };
    for (const Case& c : cases) {
        const std::string label = Narrow(c.a.ToString()) + " vs " + Narrow(c.b.ToString());
        EXPECT_EQ(c.a.IsLess(c.b), c.aLess) << label;
        // Holds for each row: either a is less or the two are equal, so b must never be less than
        // a.
        EXPECT_FALSE(c.b.IsLess(c.a)) << label;
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << label;
    }
}

TEST(DockedPartTest, InternedPerPartInstanceAndPlacement)
{
    const Part part = Fill(0xff102030u, 3, 3);
    const std::uint32_t before = LDockedPart::GetRegistryCount();
    Docked docked = LDockedPart::GetOrCreate(part, Placement(2, 1));
    ASSERT_TRUE(docked);
    EXPECT_EQ(LDockedPart::GetOrCreate(part, Placement(2, 1)).Get(), docked.Get());
    // The second docked part lives only in this statement. It is a different object while it
    // exists, and it has left the registry again by the time the count is taken below.
    EXPECT_NE(LDockedPart::GetOrCreate(part, Placement(2, 1, 0, 0, 0, 3)).Get(), docked.Get());
    EXPECT_EQ(LDockedPart::GetRegistryCount(), before + 1);
    EXPECT_EQ(docked->GetPart().Get(), part.Get());
    EXPECT_TRUE(docked->GetPlacement().IsEqual(Placement(2, 1)));
    EXPECT_FALSE(docked->IsLess(nullptr));
    EXPECT_FALSE(docked->IsEqual(nullptr));

    // The last outside pointer goes, and the entry leaves the registry at once. The part itself
    // stays, as the test still holds it.
    docked.Reset();
    EXPECT_EQ(LDockedPart::GetRegistryCount(), before);
    // Asked for again once gone, it is made again.
    const Docked again = LDockedPart::GetOrCreate(part, Placement(2, 1));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->GetPlacement().IsEqual(Placement(2, 1)));
    EXPECT_EQ(LDockedPart::GetRegistryCount(), before + 1);
}

// A stored look whose part file is missing still docks a client part without
// part descriptor: it is interned, sorts before every part and names no part.
TEST(DockedPartTest, PartlessDockedPartIsInternedFirst)
{
    const Part part = Fill(0xff203040u, 2, 2);
    // Both get placement 15, so nothing but the presence of a part can decide their order.
    const Docked withPart = LDockedPart::GetOrCreate(part, Placement(15));
    const Docked partless = LDockedPart::GetOrCreate(nullptr, Placement(15));
    ASSERT_TRUE(partless);
    EXPECT_EQ(LDockedPart::GetOrCreate(nullptr, Placement(15)).Get(), partless.Get());
    EXPECT_TRUE(partless->IsLess(withPart));
    EXPECT_FALSE(withPart->IsLess(partless));
    // The text keeps its last colon and has nothing after it, since there is no part whose name
    // could follow.
    EXPECT_EQ(partless->ToString(), WString(u"15:0:0:0:0:"));
}

TEST(DockedPartTest, RegistryIsSortedByPartThenPlacement)
{
    const Part small = Fill(0xff203040u, 2, 2);
    const Part large = Fill(0xff203040u, 9, 9);
    // Made in mixed order, so new entries must be put in at the start, in the middle and at the
    // end. The array also keeps all five alive while the registry is checked.
    const Docked items[] = {
        LDockedPart::GetOrCreate(large, Placement(1)),
        LDockedPart::GetOrCreate(small, Placement(8)),
        LDockedPart::GetOrCreate(small, Placement(1)),
        LDockedPart::GetOrCreate(large, Placement(0)),
        LDockedPart::GetOrCreate(small, Placement(4, 0, 0, 0, 0, 5)),
    };
    for (const Docked& item : items) {
        ASSERT_TRUE(item);
    }
    // Same part, so the placement decides: 1 before 8.
    EXPECT_TRUE(items[2]->IsLess(items[1]));
    EXPECT_TRUE(items[1]->IsLess(items[0])); // the smaller part first, whatever the placement
    EXPECT_TRUE(RegistryIsSorted<LDockedPart>());
    // Each is found again wherever it lies, and nothing is added.
    const std::uint32_t count = LDockedPart::GetRegistryCount();
    for (const Docked& item : items) {
        // Asking again with the parts and placement read from the object must lead back to that
        // object. A registry out of order could miss it and make a second one.
        EXPECT_EQ(LDockedPart::GetOrCreate(item->GetPart(), item->GetPlacement()).Get(), item.Get())
            << Narrow(item->ToString());
    }
    EXPECT_EQ(LDockedPart::GetRegistryCount(), count);
}

TEST(DockedPartTest, OrderStaysOneOrderWherePartsAreEqualButOrdered)
{
    // Equal ignoring name case and within the alpha tolerance, but ordered by
    // alpha: docked parts of them must order by part, not by placement.
    const ConstRCPtr<LColorizer> colorizer = Solid(0xff405060u);
    const Part lower =
        LVisualPartDescriptor::GetOrCreateFill(WString("Docked.Loose"), colorizer, 5, 5, kResizeStretch, 0.5f, {});
    // Floats just above 0.5 lie about 6e-8 apart, so adding 1e-7 gives a different value that is
    // still close enough for IsEqual.
    const Part higher = LVisualPartDescriptor::GetOrCreateFill(WString("docked.loose"), colorizer, 5, 5, kResizeStretch,
                                                               0.5f + 1e-7f, {});
    ASSERT_TRUE(lower && higher);
    ASSERT_NE(lower.Get(), higher.Get());
    ASSERT_TRUE(lower->IsEqual(higher));
    ASSERT_TRUE(lower->IsLess(higher));

    // The placements run against the part order: 8 goes with the lower part and 1 with the higher.
    // If parts that are equal under IsEqual were skipped and placements compared next, b would
    // come first and the check below would fail.
    const Docked a = LDockedPart::GetOrCreate(lower, Placement(8));
    const Docked b = LDockedPart::GetOrCreate(higher, Placement(1));
    EXPECT_TRUE(a->IsLess(b));
    EXPECT_FALSE(b->IsLess(a));
    EXPECT_TRUE(RegistryIsSorted<LDockedPart>());

    // So a list of them is the same list whatever order it is given in.
    const List forward = LNonClientList::GetGenerated(Parts({a, b}));
    const List backward = LNonClientList::GetGenerated(Parts({b, a}));
    EXPECT_EQ(forward.Get(), backward.Get());
}

TEST(NonClientListTest, ConstructionSortsSkipsNullsAndKeepsDuplicates)
{
    const Part part = Fill(0xff304050u, 4, 4);
    const Docked right = LDockedPart::GetOrCreate(part, Placement(4));
    const Docked left = LDockedPart::GetOrCreate(part, Placement(1));
    // Four items go in and three stay: the null is dropped, and right is kept twice. Sorted by
    // placement the result is 1, 4, 4.
    const LNonClientList list(WString("Unregistered"), Parts({right, nullptr, left, right}));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetAt(0).Get(), left.Get());
    EXPECT_EQ(list.GetAt(1).Get(), right.Get());
    EXPECT_EQ(list.GetAt(2).Get(), right.Get());
}

// Two orders exist side by side. The list holds its docked parts by number, 7 before 11, but its
// text joins their texts in ordinal order, where "11:" comes before "7:" because '1' is less than
// '7'.
TEST(NonClientListTest, GeneratedNameSortsDockedPartTextsOrdinally)
{
    const Part part = Fill(0xff506070u, 2, 1);
    const Docked seven = LDockedPart::GetOrCreate(part, Placement(7));
    const Docked eleven = LDockedPart::GetOrCreate(part, Placement(11));
    const List list = LNonClientList::GetGenerated(Parts({seven, eleven}));
    ASSERT_TRUE(list);
    // The list's own order is numeric, its text ordinal.
    EXPECT_EQ(list->GetAt(0).Get(), seven.Get());
    const std::string partName = Narrow(part->GetName());
    // The texts follow one another with no separator between them.
    const std::string text = "11:0:0:0:0:" + partName + "7:0:0:0:0:" + partName;
    EXPECT_EQ(Narrow(list->ToString()), text);
    EXPECT_EQ(Narrow(list->GetName()), "*" + text);
    // The order in which the parts are given has no effect, so both calls lead to one list.
    EXPECT_EQ(LNonClientList::GetGenerated(Parts({eleven, seven})).Get(), list.Get());
}

TEST(NonClientListTest, EmptyListsAndRefusals)
{
    const Part part = Fill(0xff607080u, 3, 1);
    const Docked docked = LDockedPart::GetOrCreate(part, Placement(2));
    // Taken before the empty list is fetched: neither that nor the refused calls below may change
    // the count.
    const std::uint32_t before = LNonClientList::GetRegistryCount();

    const List& empty = LNonClientList::GetEmpty();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetName().IsEmpty());
    EXPECT_EQ(empty->GetCount(), 0u);
    EXPECT_EQ(LNonClientList::GetOrCreate(WString(), Parts({})).Get(), empty.Get());
    // The empty name belongs to the list without parts, so it is refused together with a docked
    // part.
    EXPECT_FALSE(LNonClientList::GetOrCreate(WString(), Parts({docked})));
    EXPECT_FALSE(LNonClientList::GetOrCreate(WString("*x"), Parts({docked})));
    // A name starting with "*" is refused even though the generated empty list is called exactly
    // that.
    EXPECT_FALSE(LNonClientList::GetOrCreate(WString("*"), Parts({})));
    EXPECT_EQ(LNonClientList::GetRegistryCount(), before);

    const List generatedEmpty = LNonClientList::GetGenerated(Parts({}));
    ASSERT_TRUE(generatedEmpty);
    // Two lists without parts exist and are not the same object: the fixed one has an empty name,
    // while the generated one is named "*" and adds an entry to the registry.
    EXPECT_NE(generatedEmpty.Get(), empty.Get());
    EXPECT_EQ(Narrow(generatedEmpty->GetName()), "*");
    EXPECT_EQ(LNonClientList::GetRegistryCount(), before + 1);
}

TEST(NonClientListTest, NamedListAdoptsGeneratedOneAndKeepsItsParts)
{
    const Part part = Fill(0xff708090u, 5, 2);
    const Docked top = LDockedPart::GetOrCreate(part, Placement(2));
    const Docked bottom = LDockedPart::GetOrCreate(part, Placement(8));
    const std::uint32_t before = LNonClientList::GetRegistryCount();

    const List generated = LNonClientList::GetGenerated(Parts({top, bottom}));
    // A copy, taken now because the next call changes the name of this very object.
    const WString generatedName = generated->GetName();
    // The parts are given in the opposite order and still match the generated list, which is
    // renamed instead of a new one being made.
    const List named = LNonClientList::GetOrCreate(WString("Borders"), Parts({bottom, top}));
    EXPECT_EQ(named.Get(), generated.Get());
    // After the renaming the old generated name leads nowhere; the false keeps the search to the
    // registry.
    EXPECT_FALSE(LNonClientList::FindByName(generatedName, false));
    EXPECT_EQ(Narrow(generated->GetName()), "Borders");
    EXPECT_EQ(LNonClientList::GetRegistryCount(), before + 1);
    EXPECT_EQ(LNonClientList::GetOrCreate(WString("Borders"), Parts({top, bottom})).Get(), named.Get());
    // The name is taken by a list with two docked parts, so asking for it with one gives null and
    // leaves the list unchanged.
    EXPECT_FALSE(LNonClientList::GetOrCreate(WString("Borders"), Parts({top})));
    EXPECT_EQ(LNonClientList::GetGenerated(Parts({top, bottom})).Get(), named.Get());
    EXPECT_TRUE(RegistryIsSorted<LNonClientList>());
}

TEST(NonClientListTest, ComparisonsTable)
{
    const Part part = Fill(0xff8090a0u, 6, 2);
    const Docked first = LDockedPart::GetOrCreate(part, Placement(1));
    const Docked second = LDockedPart::GetOrCreate(part, Placement(2));
    // Made with new, so the names and parts can be set freely: "b" and "B" with the same parts are
    // wanted here. The names are chosen to oppose the keys that come before them.
    const List one(new LNonClientList(WString("b"), Parts({second})));
    const List two(new LNonClientList(WString("a"), Parts({first, second})));
    const List lowerFirst(new LNonClientList(WString("x"), Parts({first})));
    const List upperName(new LNonClientList(WString("B"), Parts({second})));
    const List laterName(new LNonClientList(WString("c"), Parts({second})));

    // One against two docked parts decides, although the name "b" and placement 2 would both put
    // this list later.
    EXPECT_TRUE(one->IsLess(two)); // fewer docked parts first
    EXPECT_FALSE(two->IsLess(one));
    // Equal counts, so placement 1 against 2 decides, although the name "x" comes after "b".
    EXPECT_TRUE(lowerFirst->IsLess(one)); // then the docked parts
    EXPECT_FALSE(one->IsLess(lowerFirst));
    // IsEqual and IsLess agree here: lists that differ only in the case of their names are equal,
    // and neither is less.
    EXPECT_TRUE(one->IsEqual(upperName)); // names ignore case
    EXPECT_FALSE(one->IsLess(upperName));
    EXPECT_FALSE(upperName->IsLess(one));
    EXPECT_TRUE(upperName->IsLess(laterName));
    // Looks at the docked parts alone, so the names "b" and "c" do not matter.
    EXPECT_TRUE(one->HasSameDockedParts(laterName));
    EXPECT_FALSE(one->IsEqual(laterName));
    EXPECT_FALSE(one->HasSameDockedParts(lowerFirst));
    EXPECT_FALSE(one->IsLess(nullptr));
    EXPECT_FALSE(one->IsEqual(nullptr));
    EXPECT_FALSE(one->HasSameDockedParts(nullptr));
}

TEST(NonClientListTest, ReleaseLeavesTheRegistry)
{
    const Part part = Fill(0xff90a0b0u, 7, 2);
    const std::uint32_t before = LNonClientList::GetRegistryCount();
    const std::uint32_t dockedBefore = LDockedPart::GetRegistryCount();
    List list =
        LNonClientList::GetOrCreate(WString("Released.List"), Parts({LDockedPart::GetOrCreate(part, Placement(4))}));
    ASSERT_TRUE(list);
    EXPECT_EQ(LNonClientList::GetRegistryCount(), before + 1);
    EXPECT_EQ(LDockedPart::GetRegistryCount(), dockedBefore + 1);
    list.Reset();
    EXPECT_EQ(LNonClientList::GetRegistryCount(), before);
    EXPECT_EQ(LDockedPart::GetRegistryCount(), dockedBefore);
    EXPECT_FALSE(LNonClientList::FindByName(WString("Released.List"), false));
}

TEST(NonClientListTest, NamesAreExactInLookUpAndRename)
{
    // Passed to no call, yet the look-ups below reach it, as its load counter shows. It must
    // therefore live until the end of the test.
    FakeSkinFileSource source;
    const Part part = Fill(0xffa0b0c0u, 8, 2);
    const Docked left = LDockedPart::GetOrCreate(part, Placement(1));
    const Docked right = LDockedPart::GetOrCreate(part, Placement(4));
    const List frame = LNonClientList::GetOrCreate(WString("Frame"), Parts({left}));
    const List other = LNonClientList::GetOrCreate(WString("Other"), Parts({right}));
    const List stored = LNonClientList::GetOrCreate(WString("Stored.List"), Parts({left, right}));
    ASSERT_TRUE(frame && other && stored);
    // The file name and the list's own name differ on purpose, so finding it by "From.File" can
    // only have come through the source.
    source.lists["From.File"] = stored;
    source.listNames.Add(WString("From.File"));
    source.listNames.Add(WString("Frame"));

    EXPECT_EQ(LNonClientList::FindByName(WString("Frame"), true).Get(), frame.Get());
    EXPECT_FALSE(LNonClientList::FindByName(WString("FRAME"), false));
    EXPECT_EQ(LNonClientList::FindByName(WString("From.File"), true).Get(), stored.Get());
    EXPECT_FALSE(LNonClientList::FindByName(WString("From.File"), false));
    // One load in all: "Frame" was found in the registry without asking the source, and the
    // look-ups with false do not load.
    EXPECT_EQ(source.listLoads, 1);

    struct Case {
        const char* oldName;
        const char* newName;
        ZEKRESULT result;
    };
    // A new name is refused if it is empty, starts with "*", or is in use in the registry or in
    // the source. An unknown old name gives E_FAIL, and "OTHER" is unknown because case counts.
    // The row that succeeds must be last, since afterwards no list is called "Other" any more.
    const Case cases[] = {
        {"Other", "*Frame", E_INVALIDARG}, {"Other", "", E_INVALIDARG},
        {"Other", "Frame", E_INVALIDARG},  {"Other", "From.File", E_INVALIDARG},
        {"Missing", "Fresh", E_FAIL},      {"OTHER", "Fresh", E_FAIL},
        {"Other", "FRAME", S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LNonClientList::Rename(WString(c.oldName), WString(c.newName)), c.result)
            << c.oldName << " -> " << c.newName;
    }
    EXPECT_EQ(Narrow(other->GetName()), "FRAME");
    EXPECT_EQ(LNonClientList::FindByName(WString("FRAME"), false).Get(), other.Get());
    EXPECT_TRUE(RegistryIsSorted<LNonClientList>());

    WStringArray names;
    const std::uint32_t count = LNonClientList::GetAllNames(names, false);
    EXPECT_EQ(count, names.GetCount());
    // The true asks for an exact match with case; otherwise both searches would stop at the same
    // place.
    const int lower = names.Find(WString("Frame"), true);
    const int upper = names.Find(WString("FRAME"), true);
    ASSERT_GE(lower, 0);
    ASSERT_GE(upper, 0);
    // "Frame" is both in the registry and in the source's names, so it would be listed twice if
    // the two were simply joined. The search starts just after the first hit and must find
    // nothing.
    EXPECT_EQ(names.Find(WString("Frame"), true, static_cast<std::uint32_t>(lower) + 1), -1); // listed once
    EXPECT_GE(names.Find(WString("From.File"), true), 0);
    EXPECT_LT(upper, lower); // ordinal: "FRAME" before "Frame"
}

// Generated names start with "*" and are left out unless the second argument is true. The list is
// held throughout, so the flag alone makes the difference.
TEST(NonClientListTest, GetAllNamesListsGeneratedNamesOnlyWhenAsked)
{
    const Part part = Fill(0xffb0c0d0u, 9, 2);
    const List generated = LNonClientList::GetGenerated(Parts({LDockedPart::GetOrCreate(part, Placement(3))}));
    WStringArray names;
    LNonClientList::GetAllNames(names, false);
    EXPECT_LT(names.Find(generated->GetName(), true), 0);
    LNonClientList::GetAllNames(names, true);
    EXPECT_GE(names.Find(generated->GetName(), true), 0);
}

TEST(NonClientListTest, RenameNeverMovesAListPastOneWithTheSameParts)
{
    const Part part = Fill(0xffc0d0e0u, 10, 2);
    const Docked docked = LDockedPart::GetOrCreate(part, Placement(6));
    const List a = LNonClientList::GetOrCreate(WString("Same.A"), Parts({docked}));
    // Same.A is not taken over, as it has a name of its own. The two lists have equal docked
    // parts, so their order in the registry rests on the names.
    const List c = LNonClientList::GetOrCreate(WString("Same.C"), Parts({docked}));
    ASSERT_TRUE(a && c);
    ASSERT_NE(a.Get(), c.Get());
    // "Same.D" would have to stand after "Same.C", so the rename is refused and the old name
    // stays. "Same.B" still comes before "Same.C", so it is accepted and the registry remains
    // sorted.
    EXPECT_EQ(LNonClientList::Rename(WString("Same.A"), WString("Same.D")), E_INVALIDARG);
    EXPECT_EQ(Narrow(a->GetName()), "Same.A");
    EXPECT_EQ(LNonClientList::Rename(WString("Same.A"), WString("Same.B")), S_OK);
    EXPECT_TRUE(RegistryIsSorted<LNonClientList>());
}

} // namespace
} // namespace ZEK
