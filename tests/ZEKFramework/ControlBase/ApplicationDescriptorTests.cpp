/*
 * Builds small application descriptions in memory and checks how they are named, searched,
 * compared and switched between locales. The helpers work from the inside out: string tables,
 * fonts and controls go into a skin through MakeSkin, and skins go into a description through
 * MakeApplication. The tests often compare pointers, to tell a shared object from an equal copy.
 * Putting a control into a skin gives it a new identifier, so identifiers are read after the skin
 * has been made. Tests that set the process-wide loaded description derive from a fixture that
 * clears it again.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

using namespace ZEK;

namespace {

using ControlList = RCPtrArray<LControlDescriptor, 1, 0>;
using SkinList = RCPtrArray<LAppSkin, 1, 0>;

using ZEK::Testing::Narrow;

// Keeps the order and any repeats of the texts, both of which matter when the suffixes of two skin
// names are compared.
WStringArray Strings(std::initializer_list<const char*> texts)
{
    WStringArray array;
    for (const char* text : texts) {
        array.Add(WString(text));
    }
    return array;
}

// A table of (id, English text) entries.
ConstRCPtr<LStringTable> MakeTable(std::initializer_list<std::pair<const char*, const char*>> texts)
{
    LStringTable::EntryMap entries;
    for (const auto& [id, text] : texts) {
        entries[WString(id)].texts[LStringTable::kEnglish] = WString(text);
    }
    return LStringTable::Create(entries);
}

// Each call makes a new object with the same default values, so two fonts from here are equal by
// value but differ by pointer. The const is cast away just to fill in the fields.
ConstRCPtr<LFontDescriptor> MakeFont(const char* family = "Arial", float size = 8.25f)
{
    RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
    font->family = WString(family);
    font->style = 0;
    font->size = size;
    return font;
}

// An application-level descriptor of a skin still to be made; the skin it is
// put into identifies it anew.
ConstRCPtr<LControlDescriptor> MakeAppControl(const char* name)
{
    return LControlDescriptor::Create(WString("Brannix.MainControl"), WString(name), WString(""),
                                      WString("Unassigned"));
}

// A sub-control of the main control's skin.
ConstRCPtr<LControlDescriptor> MakeSubControl(const char* name)
{
    // The third and fourth arguments name the class and skin of the owner. They match the main
    // control's class, under which the tests insert this control.
    return LControlDescriptor::Create(WString("Framework.Button"), WString(name), WString("Brannix.MainControl"),
                                      WString("Default"));
}

// Takes const handles for the tests' convenience and casts them for the list. LAppSkin::Create
// changes the given descriptors themselves, giving them the new skin as owner, so a descriptor
// passed in here does not keep its former identifier.
ConstRCPtr<LAppSkin> MakeSkin(const char* name, std::initializer_list<const char*> suffixes,
                              const ConstRCPtr<LFontDescriptor>& font, const ConstRCPtr<LStringTable>& table,
                              std::initializer_list<ConstRCPtr<LControlDescriptor>> controls = {})
{
    ControlList list;
    for (const auto& control : controls) {
        list.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(control)));
    }
    return LAppSkin::Create(AppSkinName(WString(name), Strings(suffixes)), font, table, list);
}

// The skins are shared and not copied: a test that holds a skin sees what the description later
// does to its tables.
ConstRCPtr<LApplicationDescriptor> MakeApplication(const char* name, std::initializer_list<ConstRCPtr<LAppSkin>> skins)
{
    SkinList list;
    for (const auto& skin : skins) {
        list.Add(RCPtr<LAppSkin>(ConstCastRCPtr(skin)));
    }
    return LApplicationDescriptor::Create(WString(name), list);
}

// Gives the raw pointers in list order, so comparing two results checks identity and order, not
// equal values. The pointers own nothing and are good only while the descriptors are held
// elsewhere.
std::vector<const LControlDescriptor*> Objects(const ControlList& list)
{
    std::vector<const LControlDescriptor*> objects;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        objects.push_back(list.GetAt(i)->Get());
    }
    return objects;
}

} // namespace

// Every test leaves the process-wide loaded description as it found it: none.
// (Outside the unnamed namespace: test fixtures derive from it.)
class LoadedDescriptionGuard : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed ASSERT has left the test body early, so one failing
    // test does not hand its description on to the next.
    void TearDown() override { ApplicationServices::SetLoadedApplicationDescriptor(nullptr); }
};

TEST(AppSkinName, TextIsTheNameThenTheSuffixes)
{
    // Two dashes part the name from the suffixes and an underscore parts the suffixes: Skin1 with
    // A, B and C gives Skin1--A_B_C. Without suffixes the dashes are left out, while an empty name
    // keeps them, giving --A.
    const struct {
        const char* name;
        std::initializer_list<const char*> suffixes;
        const char* expected;
    } cases[] = {
        {"Skin1", {}, "Skin1"},
        {"Skin1", {"A", "B", "C"}, "Skin1--A_B_C"},
        {"Skin1", {"Large", "Dark"}, "Skin1--Large_Dark"},
        {"Skin1", {"Large"}, "Skin1--Large"},
        {"", {"A"}, "--A"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const AppSkinName name(WString(c.name), Strings(c.suffixes));
        EXPECT_EQ(Narrow(name.ToString()), c.expected) << c.name;
        // A copy carries the suffixes along.
        const AppSkinName copy(name);
        EXPECT_EQ(Narrow(copy.ToString()), c.expected) << c.name;
    }
}

TEST(AppSkinName, EqualNamesHaveTheSameSuffixesIgnoringCase)
{
    // Suffixes are compared by position and count, not as a set: Dark, Large is not equal to
    // Large, Dark, and a repeated Dark at the end makes another name. Case is ignored in the name
    // and in the suffixes.
    const struct {
        const char* name;
        std::initializer_list<const char*> suffixes;
        bool equal; // to Skin1--Large_Dark
    } cases[] = {
        {"Skin1", {"Large", "Dark"}, true},          {"SKIN1", {"large", "DARK"}, true},
        {"Skin1", {"Dark", "Large"}, false},         {"Skin1", {"Large"}, false},
        {"Skin1", {"Large", "Dark", "Dark"}, false}, {"Skin2", {"Large", "Dark"}, false},
        {"Skin1", {"Large", "Darker"}, false},
    };
    const AppSkinName reference(WString("Skin1"), Strings({"Large", "Dark"}));
    for (const auto& c : cases) {
        const AppSkinName name(WString(c.name), Strings(c.suffixes));
        EXPECT_EQ(name.IsEqual(reference), c.equal) << Narrow(name.ToString());
        // Asked from both sides, because a comparison that walks just one list would take
        // Skin1--Large for the start of Skin1--Large_Dark.
        EXPECT_EQ(reference.IsEqual(name), c.equal) << Narrow(name.ToString());
    }
}

// Follows two control descriptors into a skin and checks three things: what the skin copies, what
// it shares, and how it renames the controls it is given.
TEST(AppSkin, CreateIdentifiesTheControlsUnderTheSkinText)
{
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    const ConstRCPtr<LControlDescriptor> toolTip = MakeAppControl("toolTip");
    // The owner skin before the skin is made; the same descriptor answers Skin1--Large further
    // down.
    EXPECT_EQ(Narrow(main->GetOwnerSkinName()), "Unassigned");

    AppSkinName name(WString("Skin1"), Strings({"Large"}));
    const ConstRCPtr<LFontDescriptor> font = MakeFont();
    const ConstRCPtr<LStringTable> table = MakeTable({{"TITLE", "Updater"}});
    ControlList controls;
    controls.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(main)));
    controls.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(toolTip)));
    const ConstRCPtr<LAppSkin> skin = LAppSkin::Create(name, font, table, controls);

    // The skin holds copies of the name and the list, and the given objects.
    name.suffixes.Add(WString("Dark"));
    controls.SetCount(0);
    EXPECT_EQ(Narrow(skin->GetName().ToString()), "Skin1--Large");
    // The skin's own text is the bare name. The form with suffixes, which identifiers are built
    // from, comes from GetName.
    EXPECT_EQ(Narrow(skin->ToString()), "Skin1");
    EXPECT_EQ(skin->GetFont().Get(), font.Get());
    EXPECT_EQ(skin->GetStringTable().Get(), table.Get());
    EXPECT_EQ(Objects(skin->GetControls()), (std::vector<const LControlDescriptor*>{main.Get(), toolTip.Get()}));

    ASSERT_TRUE(main->GetIdentifier());
    // The identifier reads owner, skin and control name. An application-level control has no
    // owning class, so -App- stands in that place, followed by the full skin text with its
    // suffixes.
    EXPECT_EQ(Narrow(main->GetIdentifier()->ToString()), "-App-:Skin1--Large:mainControl");
    EXPECT_EQ(Narrow(toolTip->GetOwnerSkinName()), "Skin1--Large");

    const ConstRCPtr<LControlIdentifier> root = skin->GetRootControlIdentifier();
    // The root identifier stands for the skin itself and has -Root- where a control name would be.
    // It is the key under which the skin's own string table is collected and found.
    EXPECT_EQ(Narrow(root->ToString()), "-App-:Skin1--Large:-Root-");
    // A second call returns the same object, not a new one with equal text.
    EXPECT_EQ(skin->GetRootControlIdentifier().Get(), root.Get());

    // A skin may be made without font and table.
    const ConstRCPtr<LAppSkin> bare = MakeSkin("Bare", {}, nullptr, nullptr);
    EXPECT_FALSE(bare->GetFont());
    EXPECT_FALSE(bare->GetStringTable());
    EXPECT_EQ(bare->GetControls().GetCount(), 0u);
}

// mainControl is at positions 0 and 2, and the answer is 2. The comparison is case-sensitive,
// unlike that of skin names, and a name that is not there gives -1.
TEST(AppSkin, IndexOfControlFindsTheLastExactName)
{
    const ConstRCPtr<LControlDescriptor> first = MakeAppControl("mainControl");
    const ConstRCPtr<LControlDescriptor> toolTip = MakeAppControl("toolTip");
    const ConstRCPtr<LControlDescriptor> second = MakeAppControl("mainControl");
    const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {}, MakeFont(), nullptr, {first, toolTip, second});

    EXPECT_EQ(skin->IndexOfControl(WString("mainControl")), 2);
    EXPECT_EQ(skin->IndexOfControl(WString("toolTip")), 1);
    EXPECT_EQ(skin->IndexOfControl(WString("MainControl")), -1);
    EXPECT_EQ(skin->IndexOfControl(WString("")), -1);
}

TEST(StringTableEntries, EqualEntriesCompareIdsHelpAndEveryText)
{
    // Two ids, one of them with a help text and two locales, so that a case below can change a
    // single part and leave the rest equal.
    LStringTable::EntryMap base;
    base[WString("LABEL")].help = WString("the label");
    base[WString("LABEL")].texts[9] = WString("Label");
    base[WString("LABEL")].texts[7] = WString("Beschriftung");
    base[WString("TITLE")].texts[9] = WString("Title");
    const ConstRCPtr<LStringTable> table = LStringTable::Create(base);

    // Each change works on a fresh copy of base. Ids, help and texts are all compared with case,
    // and an added id counts even when its help is empty and it has no text.
    const struct {
        const char* what;
        void (*change)(LStringTable::EntryMap&);
        bool equal;
    } cases[] = {
        {"same entries", [](LStringTable::EntryMap&) {}, true},
        {"other help", [](LStringTable::EntryMap& m) { m[WString("LABEL")].help = WString("The label"); }, false},
        {"other text", [](LStringTable::EntryMap& m) { m[WString("TITLE")].texts[9] = WString("title"); }, false},
        {"extra locale", [](LStringTable::EntryMap& m) { m[WString("TITLE")].texts[7] = WString("Titel"); }, false},
        {"locale moved",
         [](LStringTable::EntryMap& m) {
             // One locale goes and another comes with the same text, so the number of locales
             // stays two; comparing counts and texts without the locale ids would miss it.
             m[WString("LABEL")].texts.erase(7);
             m[WString("LABEL")].texts[10] = WString("Beschriftung");
         },
         false},
        {"id case",
         [](LStringTable::EntryMap& m) {
             // The entry is copied under the new id before the old one is erased, so the count
             // stays two and the ids differ in case alone.
             m[WString("title")] = m[WString("TITLE")];
             m.erase(WString("TITLE"));
         },
         false},
        {"missing id", [](LStringTable::EntryMap& m) { m.erase(WString("TITLE")); }, false},
        {"extra id", [](LStringTable::EntryMap& m) { m[WString("ZZZ")].help = WString(""); }, false},
    };
    for (const auto& c : cases) {
        LStringTable::EntryMap entries = base;
        c.change(entries);
        const ConstRCPtr<LStringTable> other = LStringTable::Create(entries);
        EXPECT_EQ(table->HasEqualEntries(other), c.equal) << c.what;
        // Both directions are checked, since an extra id is seen from one side and a missing one
        // from the other.
        EXPECT_EQ(other->HasEqualEntries(table), c.equal) << c.what;
    }

    // The locale settings are not part of the entries.
    RCPtr<LStringTable> relocated(ConstCastRCPtr(LStringTable::Create(base)));
    relocated->SetCurrentLocale(7);
    relocated->SetSecondaryLocale(10);
    EXPECT_TRUE(table->HasEqualEntries(relocated));
    EXPECT_TRUE(table->HasEqualEntries(table));
    // Null is a valid argument and equals no table, not even by accident of being empty.
    EXPECT_FALSE(table->HasEqualEntries(nullptr));
}

TEST(ApplicationDescriptor, NewDescriptionHasEnglishOnly)
{
    const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {}, MakeFont(), nullptr);
    SkinList skins;
    skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(skin)));
    const ConstRCPtr<LApplicationDescriptor> application = LApplicationDescriptor::Create(WString("App"), skins);
    // Added after the description was made, to show that its own list still has one skin.
    skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(skin)));

    EXPECT_EQ(Narrow(application->GetName()), "App");
    ASSERT_EQ(application->GetLocales().GetCount(), 1u);
    // 9 is the Windows language id for English without a region, and a new description lists just
    // that one.
    EXPECT_EQ(*application->GetLocales().GetAt(0), 9u);
    EXPECT_EQ(application->GetCurrentLocale(), 9u);
    EXPECT_FALSE(application->GetDefaultFont());
    // The description keeps a list of its own.
    ASSERT_EQ(application->GetAppSkins().GetCount(), 1u);
    EXPECT_EQ(application->GetAppSkins().GetAt(0)->Get(), skin.Get());
}

// Sets both locales on a description and reads them back from a skin, its control and a
// sub-control. Each table has to receive the values, whichever level it belongs to.
TEST(ApplicationDescriptor, SetLocaleChoosesListedLocalesAndFallsBackToEnglish)
{
    // A listed locale is taken as it is; otherwise its region is dropped and the bare language is
    // tried. 0x0411 becomes 0x11, which is 17: listed in the first case, not in the second, which
    // falls back to 9 with E_FAIL. 0x0807 and 0x0407 both become 7. Where 9 and 0x0409 are both
    // listed, 0x0409 stays. The last case falls back to 9 although the list holds just 17.
    const struct {
        std::initializer_list<std::uint32_t> locales;
        std::uint32_t locale;
        std::uint32_t secondary;
        std::uint32_t expectedCurrent;
        std::uint32_t expectedSecondary;
        ZEKRESULT expectedResult;
    } cases[] = {
        {{9, 17}, 0x0411, 9, 17, 9, S_OK},
        {{9}, 0x0411, 9, 9, 9, E_FAIL},
        {{9}, 0x0411, 0x0409, 9, 9, E_FAIL},
        {{9, 7}, 0x0807, 0x0407, 7, 7, S_OK},
        {{9, 0x0407}, 0x0407, 0x0409, 0x0407, 9, S_OK},
        {{9, 0x0409}, 0x0409, 0x0409, 0x0409, 0x0409, S_OK},
        {{17}, 9, 17, 9, 17, E_FAIL},
    };
    for (const auto& c : cases) {
        const ConstRCPtr<LControlDescriptor> button = MakeSubControl("buttonExit");
        RCPtr<LControlDescriptor>(ConstCastRCPtr(button))->SetStringTable(MakeTable({{"EXIT", "Exit"}}));
        const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
        RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->SetStringTable(MakeTable({{"LABEL", "Label"}}));
        // Inserted before the skin is made, so the sub-control is already part of the tree. A
        // result of 0 or more means that it was accepted.
        ASSERT_GE(RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->InsertSubControl(button), 0);
        const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {}, MakeFont(), MakeTable({{"TITLE", "T"}}), {main});

        RCPtr<LApplicationDescriptor> application(ConstCastRCPtr(MakeApplication("App", {skin})));
        Array<std::uint32_t> locales;
        for (std::uint32_t locale : c.locales) {
            locales.Add(locale);
        }
        // The list has to be in place before SetLocale, which chooses from it.
        application->SetLocales(locales);

        const std::string label = std::to_string(c.locale) + "/" + std::to_string(c.secondary);
        EXPECT_EQ(application->SetLocale(c.locale, c.secondary), c.expectedResult) << label;
        EXPECT_EQ(application->GetCurrentLocale(), c.expectedCurrent) << label;
        // Checked for the E_FAIL cases too: a failing result still means that the fallback locale
        // was set on each of these tables.
        for (const LStringTable* table :
             {skin->GetStringTable().Get(), main->GetStringTable().Get(), button->GetStringTable().Get()}) {
            EXPECT_EQ(table->GetCurrentLocale(), c.expectedCurrent) << label;
            EXPECT_EQ(table->GetSecondaryLocale(), c.expectedSecondary) << label;
        }
    }
}

TEST(ApplicationDescriptor, CollectDescriptorsLeavesOutTheReservedSkinByNameOnly)
{
    // The name is compared without its suffixes and with case. Framework.Skinning is therefore
    // left out with any of the suffix lists here, while Framework.Skin with the suffix ning, whose
    // text is Framework.Skin--ning, is collected, and so is the lower-case name.
    const struct {
        const char* name;
        std::initializer_list<const char*> suffixes;
        bool collected;
    } cases[] = {
        {"Framework.Skinning", {}, false},
        {"Framework.Skinning", {"Large"}, false},
        {"Framework.Skinning", {"Large", "Dark"}, false},
        {"Framework.Skinning2", {}, true},
        {"Framework.Skin", {}, true},
        {"Framework.Skin", {"ning"}, true},
        {"framework.skinning", {}, true},
        {"", {}, true},
    };
    for (const auto& c : cases) {
        const ConstRCPtr<LStringTable> table = MakeTable({{"TITLE", "T"}});
        const ConstRCPtr<LAppSkin> skin = MakeSkin(c.name, c.suffixes, MakeFont(), table);
        RCPtr<LApplicationDescriptor> application(ConstCastRCPtr(MakeApplication("App", {skin})));

        StringTableMap map;
        // Just one table at most is met, so no identifier comes up twice and the result is 0.
        EXPECT_EQ(application->CollectDescriptors(map, true), 0) << c.name;
        ASSERT_EQ(map.size(), c.collected ? 1u : 0u) << c.name;
        if (c.collected) {
            EXPECT_EQ(map.begin()->second.Get(), table.Get()) << c.name;
        }
        // The table look-up skips the same skins.
        EXPECT_EQ(application->FindStringTable(skin->GetRootControlIdentifier()).Get(),
                  c.collected ? table.Get() : nullptr)
            << c.name;
    }
}

// Two controls of one skin have the same name and so the same identifier, but each has a table
// object of its own. The test shows when the second control is switched over to the first one's
// table.
TEST(ApplicationDescriptor, CollectDescriptorsSharesEqualTablesOfOneIdentifier)
{
    // The table is replaced when sharing is asked for and the entries are equal; if either is
    // missing, the second control keeps its own table.
    const struct {
        const char* what;
        bool share;
        bool equalEntries;
        bool shared;
    } cases[] = {
        {"equal, sharing", true, true, true},
        {"equal, not sharing", false, true, false},
        {"different, sharing", true, false, false},
    };
    for (const auto& c : cases) {
        const ConstRCPtr<LStringTable> first = MakeTable({{"LABEL", "Label"}});
        const ConstRCPtr<LStringTable> second = MakeTable({{"LABEL", c.equalEntries ? "Label" : "Other"}});
        const ConstRCPtr<LControlDescriptor> a = MakeAppControl("mainControl");
        const ConstRCPtr<LControlDescriptor> b = MakeAppControl("mainControl");
        RCPtr<LControlDescriptor>(ConstCastRCPtr(a))->SetStringTable(first);
        RCPtr<LControlDescriptor>(ConstCastRCPtr(b))->SetStringTable(second);
        const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {}, MakeFont(), nullptr, {a, b});
        RCPtr<LApplicationDescriptor> application(ConstCastRCPtr(MakeApplication("App", {skin})));

        StringTableMap map;
        map[skin->GetRootControlIdentifier()] = first; // emptied first
        // The result is 1 in all three cases, also where nothing is shared, so it counts
        // identifiers met again and not tables replaced.
        EXPECT_EQ(application->CollectDescriptors(map, c.share), 1) << c.what;
        ASSERT_EQ(map.size(), 1u) << c.what;
        // The map keeps the table met first, even when the second one has other entries.
        EXPECT_EQ(map.at(a->GetIdentifier()).Get(), first.Get()) << c.what;
        EXPECT_EQ(a->GetStringTable().Get(), first.Get()) << c.what;
        EXPECT_EQ(b->GetStringTable().Get(), c.shared ? first.Get() : second.Get()) << c.what;
    }
}

TEST(ApplicationDescriptor, CollectDescriptorsOverSkinsWithOwnIdentifiers)
{
    // Two skins with equal tables but different root identifiers: nothing to share.
    const ConstRCPtr<LStringTable> table1 = MakeTable({{"TITLE", "T"}});
    const ConstRCPtr<LStringTable> table2 = MakeTable({{"TITLE", "T"}});
    const ConstRCPtr<LAppSkin> skin1 = MakeSkin("Skin1", {}, MakeFont(), table1);
    // The suffix is part of the identifier: the roots are -App-:Skin1:-Root- and
    // -App-:Skin1--Large:-Root-, so each table gets its own place in the map.
    const ConstRCPtr<LAppSkin> skin2 = MakeSkin("Skin1", {"Large"}, MakeFont(), table2);
    RCPtr<LApplicationDescriptor> application(ConstCastRCPtr(MakeApplication("App", {skin1, skin2})));

    StringTableMap map;
    EXPECT_EQ(application->CollectDescriptors(map, true), 0);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(skin2->GetStringTable().Get(), table2.Get());
}

TEST(ApplicationDescriptor, CollectDescriptorsKeepsTheTextsOfASkinWithARepeatedName)
{
    // Skins with the same name text share one root identifier; only a table
    // with the same entries is shared, another keeps the skin's texts.
    for (const bool equalEntries : {true, false}) {
        const ConstRCPtr<LStringTable> first = MakeTable({{"TITLE", "T"}});
        const ConstRCPtr<LStringTable> second = MakeTable({{"TITLE", equalEntries ? "T" : "Other"}});
        const ConstRCPtr<LAppSkin> skin1 = MakeSkin("Skin1", {}, MakeFont(), first);
        // Same name and no suffixes, so both roots read -App-:Skin1:-Root- and the second table
        // meets a place already taken.
        const ConstRCPtr<LAppSkin> skin2 = MakeSkin("Skin1", {}, MakeFont(), second);
        RCPtr<LApplicationDescriptor> application(ConstCastRCPtr(MakeApplication("App", {skin1, skin2})));

        StringTableMap map;
        EXPECT_EQ(application->CollectDescriptors(map, true), 1) << equalEntries;
        EXPECT_EQ(map.size(), 1u) << equalEntries;
        // A table with other entries is left alone: replacing it by the first would turn the
        // second skin's text from Other into T.
        EXPECT_EQ(skin2->GetStringTable().Get(), equalEntries ? first.Get() : second.Get()) << equalEntries;
    }
}

// Gathers the ids from a skin, its controls, a sub-control and the reserved skin into one set. An
// id used in several tables, such as TITLE here, comes out once.
TEST(ApplicationDescriptor, CollectStringTableIdsGathersEveryTable)
{
    const ConstRCPtr<LControlDescriptor> button = MakeSubControl("buttonExit");
    RCPtr<LControlDescriptor>(ConstCastRCPtr(button))->SetStringTable(MakeTable({{"EXIT", "x"}}));
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->SetStringTable(MakeTable({{"LABEL", "x"}, {"TITLE", "x"}}));
    ASSERT_GE(RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->InsertSubControl(button), 0);
    // A second control with the same identifier and a table of its own.
    const ConstRCPtr<LControlDescriptor> twin = MakeAppControl("mainControl");
    RCPtr<LControlDescriptor>(ConstCastRCPtr(twin))->SetStringTable(MakeTable({{"TWIN", "x"}}));
    const ConstRCPtr<LAppSkin> skin =
        MakeSkin("Skin1", {}, MakeFont(), MakeTable({{"TITLE", "x"}, {"app", "x"}}), {main, twin});
    // The reserved skin's texts count here.
    const ConstRCPtr<LAppSkin> framework =
        MakeSkin("Framework.Skinning", {}, MakeFont(), MakeTable({{"FRAMEWORK", "x"}}));
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication("App", {skin, framework});

    std::set<WString> ids;
    // Unlike the map of CollectDescriptors, the set is added to and not emptied first, so ids from
    // several descriptions can be gathered in one set.
    ids.insert(WString("KEPT"));
    std::set<WString>& result = application->CollectStringTableIds(ids);
    EXPECT_EQ(&result, &ids);
    std::vector<std::string> texts;
    for (const WString& id : ids) {
        texts.push_back(Narrow(id));
    }
    // The set orders upper-case letters before lower-case ones, which puts app last.
    EXPECT_EQ(texts, (std::vector<std::string>{"EXIT", "FRAMEWORK", "KEPT", "LABEL", "TITLE", "TWIN", "app"}));
    // Collecting the ids changes no table.
    EXPECT_NE(twin->GetStringTable().Get(), main->GetStringTable().Get());
}

TEST(ApplicationDescriptor, FindStringTableSearchesSkinsAndControls)
{
    const ConstRCPtr<LStringTable> skinTable = MakeTable({{"TITLE", "x"}});
    const ConstRCPtr<LStringTable> buttonTable = MakeTable({{"EXIT", "x"}});
    const ConstRCPtr<LControlDescriptor> button = MakeSubControl("buttonExit");
    RCPtr<LControlDescriptor>(ConstCastRCPtr(button))->SetStringTable(buttonTable);
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    ASSERT_GE(RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->InsertSubControl(button), 0);
    const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {}, MakeFont(), skinTable, {main});
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication("App", {skin});

    EXPECT_EQ(application->FindStringTable(skin->GetRootControlIdentifier()).Get(), skinTable.Get());
    // The sub-control is found by its identifier alone, without going through its owner first.
    EXPECT_EQ(application->FindStringTable(button->GetIdentifier()).Get(), buttonTable.Get());
    // A control without a table, an unknown identifier and null give the null table.
    EXPECT_FALSE(application->FindStringTable(main->GetIdentifier()));
    // Class and skin are those of the sub-control's owner, so it is the control name that finds no
    // match.
    EXPECT_FALSE(application->FindStringTable(
        LControlIdentifier::Create(WString("Brannix.MainControl"), WString("Default"), WString("missing"))));
    EXPECT_FALSE(application->FindStringTable(nullptr));
}

// FindControlDescriptorByPath is static and searches the loaded description, so these tests have
// to load one and rely on the base class to clear it.
class FindControlDescriptorByPath : public LoadedDescriptionGuard {};

TEST_F(FindControlDescriptorByPath, WalksSkinControlAndSubControls)
{
    const ConstRCPtr<LControlDescriptor> button = MakeSubControl("buttonExit");
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    ASSERT_GE(RCPtr<LControlDescriptor>(ConstCastRCPtr(main))->InsertSubControl(button), 0);
    // Has the same name as the control of the other skin, so the first part of the path alone
    // decides which of the two is found.
    const ConstRCPtr<LControlDescriptor> largeMain = MakeAppControl("mainControl");
    const ConstRCPtr<LAppSkin> skin1 = MakeSkin("Skin1", {}, MakeFont(), nullptr, {main});
    const ConstRCPtr<LAppSkin> large = MakeSkin("Skin1", {"Large"}, MakeFont(), nullptr, {largeMain});
    ApplicationServices::SetLoadedApplicationDescriptor(MakeApplication("App", {skin1, large}));

    // A path needs a skin and at least one control, otherwise the result is E_INVALIDARG. The list
    // receives the controls passed on the way, outermost first, and keeps them when a later part
    // fails: Skin1, mainControl, missing gives E_FAIL with main in the list. The skin part is the
    // full text with suffixes, and the parts are compared with case.
    const struct {
        std::initializer_list<const char*> path;
        ZEKRESULT result;
        std::vector<const LControlDescriptor*> found;
    } cases[] = {
        {{"Skin1", "mainControl", "buttonExit"}, S_OK, {main.Get(), button.Get()}},
        {{"Skin1", "mainControl"}, S_OK, {main.Get()}},
        {{"Skin1--Large", "mainControl"}, S_OK, {largeMain.Get()}},
        {{"Skin1"}, E_INVALIDARG, {}},
        {{}, E_INVALIDARG, {}},
        {{"Skin1", "mainControl", "missing"}, E_FAIL, {main.Get()}},
        {{"Skin1", "mainControl", "buttonExit", "deeper"}, E_FAIL, {main.Get(), button.Get()}},
        {{"Skin1", "missing", "buttonExit"}, E_FAIL, {}},
        {{"Skin2", "mainControl"}, E_FAIL, {}},
        {{"skin1", "mainControl"}, E_FAIL, {}},
        {{"Skin1", "MainControl"}, E_FAIL, {}},
    };
    for (const auto& c : cases) {
        ControlList out;
        out.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(largeMain))); // emptied first
        const WStringArray path = Strings(c.path);
        std::string label;
        for (std::uint32_t i = 0; i < path.GetCount(); ++i) {
            label += "/" + Narrow(*path.GetAt(i));
        }
        EXPECT_EQ(LApplicationDescriptor::FindControlDescriptorByPath(path, out), c.result) << label;
        EXPECT_EQ(Objects(out), c.found) << label;
    }
}

// Without a description the call fails with E_FAIL and an empty list, although the path itself is
// well formed.
TEST_F(FindControlDescriptorByPath, FailsWithoutALoadedDescription)
{
    // Holds just because earlier tests cleared what they loaded; if one did not, this stops the
    // test before it gives a misleading answer.
    ASSERT_FALSE(ApplicationServices::GetApplicationDescriptor());
    ControlList out;
    EXPECT_EQ(LApplicationDescriptor::FindControlDescriptorByPath(Strings({"Skin1", "mainControl"}), out), E_FAIL);
    EXPECT_EQ(out.GetCount(), 0u);
}

TEST(ApplicationDescriptor, FindAppSkinTakesTheLastMatchingName)
{
    const ConstRCPtr<LAppSkin> first = MakeSkin("Skin1", {"Large"}, MakeFont(), nullptr);
    const ConstRCPtr<LAppSkin> later = MakeSkin("skin1", {"LARGE"}, MakeFont(), nullptr);
    const ConstRCPtr<LAppSkin> plain = MakeSkin("Skin1", {}, MakeFont(), nullptr);
    // The first two names are equal when case is ignored, so the search for Skin1 with Large has
    // two candidates and takes the later one. The third has no suffix and is no match for it,
    // although it comes last.
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication("App", {first, later, plain});

    EXPECT_EQ(application->FindAppSkin(AppSkinName(WString("Skin1"), Strings({"Large"}))).Get(), later.Get());
    EXPECT_EQ(application->FindAppSkin(AppSkinName(WString("SKIN1"), Strings({}))).Get(), plain.Get());
    // The suffixes have to match as well; there is no fallback to the plain Skin1.
    EXPECT_FALSE(application->FindAppSkin(AppSkinName(WString("Skin1"), Strings({"Small"}))));
}

class EditorSkinLookUp : public LoadedDescriptionGuard {};

// Goes through three states: nothing loaded, a skin that has the name but also a suffix, and one
// with the bare name. The first two give null.
TEST_F(EditorSkinLookUp, TheEditorSkinIsFoundByItsNameWithoutSuffixes)
{
    EXPECT_FALSE(GetFrameworkSkinningAppSkin()) << "no description loaded";
    const ConstRCPtr<LAppSkin> suffixed = MakeSkin("Framework.Skinning", {"Dark"}, MakeFont(), nullptr);
    ApplicationServices::SetLoadedApplicationDescriptor(
        MakeApplication("App", {MakeSkin("Skin1", {}, MakeFont(), nullptr), suffixed}));
    EXPECT_FALSE(GetFrameworkSkinningAppSkin()) << "only a skin with a suffix";

    // In lower case on purpose: this look-up ignores case, whereas CollectDescriptors compares the
    // reserved name with case.
    const ConstRCPtr<LAppSkin> editor = MakeSkin("framework.skinning", {}, MakeFont(), nullptr);
    // The suffixed skin comes last, so taking the last skin of that name without looking at its
    // suffixes would give the wrong one.
    ApplicationServices::SetLoadedApplicationDescriptor(MakeApplication("App", {editor, suffixed}));
    EXPECT_EQ(GetFrameworkSkinningAppSkin().Get(), editor.Get());
}

TEST(ApplicationDescriptorIsEqual, SameSkinsAndControlsAreEqual)
{
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    const ConstRCPtr<LAppSkin> skin = MakeSkin("Skin1", {"Large"}, MakeFont(), MakeTable({{"TITLE", "T"}}), {main});
    const ConstRCPtr<LApplicationDescriptor> application = MakeApplication("App", {skin});

    EXPECT_TRUE(application->IsEqual(application));
    // A different description object that holds the same skin, so equality does not depend on the
    // description being the same object.
    EXPECT_TRUE(application->IsEqual(MakeApplication("App", {skin})));
    EXPECT_FALSE(application->IsEqual(nullptr));
    // The same skin listed twice: the number of skins counts, not just which ones occur.
    EXPECT_FALSE(application->IsEqual(MakeApplication("App", {skin, skin})));
}

// Compares a fixed description named App with one that differs in a single respect per case, so a
// failing case points to the value that was compared wrongly.
TEST(ApplicationDescriptorIsEqual, ComparesNamesLocalesAndSkinValues)
{
    const ConstRCPtr<LControlDescriptor> main = MakeAppControl("mainControl");
    const ConstRCPtr<LControlDescriptor> toolTip = MakeAppControl("toolTip");
    const ConstRCPtr<LStringTable> table = MakeTable({{"TITLE", "T"}});
    const ConstRCPtr<LFontDescriptor> font = MakeFont();
    const ConstRCPtr<LAppSkin> base = MakeSkin("Skin1", {"Large", "Dark"}, font, table, {main, toolTip});

    // Clones the base font and changes one field, which leaves the base skin's own font as it was.
    // The name, table and controls are those of the base skin.
    const auto withFont = [&](void (*change)(LFontDescriptor&)) {
        RCPtr<LFontDescriptor> changed(ConstCastRCPtr(font->Clone()));
        change(*changed.Get());
        return MakeSkin("Skin1", {"Large", "Dark"}, changed, table, {main, toolTip});
    };
    const auto locales = [](std::initializer_list<std::uint32_t> list) {
        Array<std::uint32_t> array;
        for (std::uint32_t locale : list) {
            array.Add(locale);
        }
        return array;
    };

    // Skin names ignore case but the application name does not, and the order of locales is free
    // while that of suffixes and controls is not. Fonts and tables are compared by value; controls
    // are compared by object, so a new toolTip descriptor with equal values makes the skins
    // differ.
    const struct {
        const char* what;
        const char* otherName;
        ConstRCPtr<LAppSkin> otherSkin;
        Array<std::uint32_t> leftLocales;
        Array<std::uint32_t> rightLocales;
        bool equal;
    } cases[] = {
        {"equal values in new objects", "App",
         MakeSkin("Skin1", {"Large", "Dark"}, MakeFont(), MakeTable({{"TITLE", "T"}}), {main, toolTip}), locales({9}),
         locales({9}), true},
        {"skin names differ in case", "App", MakeSkin("SKIN1", {"LARGE", "dark"}, font, table, {main, toolTip}),
         locales({9}), locales({9}), true},
        {"application names differ in case", "APP", base, locales({9}), locales({9}), false},
        {"locales in another order", "App", base, locales({9, 17}), locales({17, 9}), true},
        {"other locale count", "App", base, locales({9}), locales({9, 17}), false},
        {"other locale", "App", base, locales({9, 17}), locales({9, 7}), false},
        {"other skin name", "App", MakeSkin("Skin2", {"Large", "Dark"}, font, table, {main, toolTip}), locales({9}),
         locales({9}), false},
        {"suffixes in another order", "App", MakeSkin("Skin1", {"Dark", "Large"}, font, table, {main, toolTip}),
         locales({9}), locales({9}), false},
        {"fewer suffixes", "App", MakeSkin("Skin1", {"Large"}, font, table, {main, toolTip}), locales({9}),
         locales({9}), false},
        {"no font", "App", MakeSkin("Skin1", {"Large", "Dark"}, nullptr, table, {main, toolTip}), locales({9}),
         locales({9}), false},
        {"family case", "App", withFont([](LFontDescriptor& f) { f.family = WString("arial"); }), locales({9}),
         locales({9}), false},
        {"style", "App", withFont([](LFontDescriptor& f) { f.style = 1; }), locales({9}), locales({9}), false},
        {"size", "App", withFont([](LFontDescriptor& f) { f.size = 9.0f; }), locales({9}), locales({9}), false},
        {"relative size", "App", withFont([](LFontDescriptor& f) { f.sizeIsRelative = true; }), locales({9}),
         locales({9}), false},
        {"decoration", "App", withFont([](LFontDescriptor& f) { f.textDecoration = WString("underline"); }),
         locales({9}), locales({9}), false},
        {"x overflow", "App", withFont([](LFontDescriptor& f) { f.xOverflow = 2; }), locales({9}), locales({9}), false},
        {"y overflow", "App", withFont([](LFontDescriptor& f) { f.yOverflow = 2; }), locales({9}), locales({9}), false},
        {"no table", "App", MakeSkin("Skin1", {"Large", "Dark"}, font, nullptr, {main, toolTip}), locales({9}),
         locales({9}), false},
        {"other texts", "App", MakeSkin("Skin1", {"Large", "Dark"}, font, MakeTable({{"TITLE", "t"}}), {main, toolTip}),
         locales({9}), locales({9}), false},
        {"fewer controls", "App", MakeSkin("Skin1", {"Large", "Dark"}, font, table, {main}), locales({9}), locales({9}),
         false},
        {"controls in another order", "App", MakeSkin("Skin1", {"Large", "Dark"}, font, table, {toolTip, main}),
         locales({9}), locales({9}), false},
        {"equal but different control", "App",
         MakeSkin("Skin1", {"Large", "Dark"}, font, table, {main, MakeAppControl("toolTip")}), locales({9}),
         locales({9}), false},
    };
    for (const auto& c : cases) {
        RCPtr<LApplicationDescriptor> left(ConstCastRCPtr(MakeApplication("App", {base})));
        RCPtr<LApplicationDescriptor> right(ConstCastRCPtr(MakeApplication(c.otherName, {c.otherSkin})));
        // Set on each side separately, so that a case can vary the locales while both descriptions
        // hold the same skin.
        left->SetLocales(c.leftLocales);
        right->SetLocales(c.rightLocales);
        EXPECT_EQ(left->IsEqual(right), c.equal) << c.what;
        // Equality has to hold or fail the same way from both sides, notably where one side has no
        // font or no table.
        EXPECT_EQ(right->IsEqual(left), c.equal) << c.what;
    }
}

// A size of 0 means that the font sets none, so its relative flag has no effect and is ignored;
// with a size of 2 the same difference in the flag makes the skins unequal.
TEST(ApplicationDescriptorIsEqual, RelativeSizeCountsOnlyForASize)
{
    const ConstRCPtr<LStringTable> table = MakeTable({{"TITLE", "T"}});
    // Each call makes a new font but uses the one table, so two skins from here can differ in size
    // and flag alone.
    const auto skinWith = [&](float size, bool relative) {
        RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
        font->size = size;
        font->sizeIsRelative = relative;
        return MakeSkin("Skin1", {}, font, table);
    };
    EXPECT_TRUE(
        MakeApplication("App", {skinWith(0.0f, false)})->IsEqual(MakeApplication("App", {skinWith(0.0f, true)})));
    EXPECT_FALSE(
        MakeApplication("App", {skinWith(2.0f, false)})->IsEqual(MakeApplication("App", {skinWith(2.0f, true)})));
}
