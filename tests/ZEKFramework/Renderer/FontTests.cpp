/*
 * Exercises two lookups that sit behind a font request: the process-wide cache that hands out
 * shared font objects, and the list of family names installed on the machine. The cache tests use
 * family names of their own, because fonts stay in the cache for the rest of the process and would
 * otherwise leak from one test into the next. The list tests put a counting source behind the
 * list, so they can tell a remembered answer from a fresh read.
 */
#include "ZEKFramework/Renderer/Font.h"

#include "Support/Narrow.h"
#include "ZEKFramework/Renderer/InstalledFamilyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using ZEK::Testing::Narrow;

TEST(FontTest, SameRequestGivesTheCachedFontWhateverTheCaseOfTheFamily)
{
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"FontTestSans"), 12.0f, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(LFont::GetFont(WString(u"FontTestSans"), 12.0f, 0).Get(), font.Get());
    const ConstRCPtr<LFont> upper = LFont::GetFont(WString(u"FONTTESTSANS"), 12.0f, 0);
    EXPECT_EQ(upper.Get(), font.Get());
    // The upper-case request found the font made above, so the family keeps the spelling of the
    // request that created it.
    EXPECT_EQ(Narrow(upper->GetFamily()), "FontTestSans");
    EXPECT_EQ(font->GetSize(), 12.0f);
    EXPECT_EQ(font->GetStyle(), 0);
}

TEST(FontTest, OtherSizeOrStyleGivesAnotherFont)
{
    const ConstRCPtr<LFont> plain = LFont::GetFont(WString(u"FontTestSerif"), 12.0f, 0);
    const ConstRCPtr<LFont> bold = LFont::GetFont(WString(u"FontTestSerif"), 12.0f, 1);
    // Half a point is enough for a separate font, so the size is not rounded to a whole number
    // before it is compared.
    const ConstRCPtr<LFont> larger = LFont::GetFont(WString(u"FontTestSerif"), 12.5f, 0);
    const ConstRCPtr<LFont> other = LFont::GetFont(WString(u"FontTestSerif2"), 12.0f, 0);
    EXPECT_NE(plain.Get(), bold.Get());
    EXPECT_NE(plain.Get(), larger.Get());
    EXPECT_NE(bold.Get(), larger.Get());
    EXPECT_NE(plain.Get(), other.Get());
    EXPECT_EQ(bold->GetStyle(), 1);
    EXPECT_EQ(larger->GetSize(), 12.5f);
}

TEST(FontTest, UniqueIdsCountTheFontsMade)
{
    // A family of its own on every run, so that repeated runs make new fonts.
    static int run = 0;
    const WString family = WString::Format(u"FontTestIds%d", ++run);
    // Other tests may have filled the cache already, so the ids are checked relative to this count
    // and not as absolute numbers.
    const std::uint32_t before = LFont::GetCacheCount();
    const ConstRCPtr<LFont> first = LFont::GetFont(family, 9.0f, 2);
    const ConstRCPtr<LFont> second = LFont::GetFont(family, 9.0f, 4);
    // Fonts are never removed, so a font's id is its place in creation order.
    EXPECT_EQ(LFont::GetUniqueID(first), static_cast<std::int32_t>(before + 1));
    EXPECT_EQ(LFont::GetUniqueID(second), static_cast<std::int32_t>(before + 2));
    EXPECT_EQ(LFont::GetUniqueID(LFont::GetFont(WString::Format(u"fonttestids%d", run), 9.0f, 2)),
              LFont::GetUniqueID(first));
    // Three requests were made, but the lower-case one matched the first font, so the count grew
    // by two.
    EXPECT_EQ(LFont::GetCacheCount(), before + 2);
    EXPECT_EQ(LFont::GetUniqueID(nullptr), 0);
}

TEST(FontTest, FontOutlivesItsHoldersWithItsId)
{
    std::int32_t id = 0;
    // A bare pointer holds no reference, so after the inner scope only the cache can keep the font
    // alive. The id is compared as well, because a font made anew could land on the same address
    // but would get a new id.
    const LFont* address = nullptr;
    {
        const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"FontTestKept"), 30.0f, 8);
        id = LFont::GetUniqueID(font);
        address = font.Get();
    }
    const ConstRCPtr<LFont> again = LFont::GetFont(WString(u"FontTestKept"), 30.0f, 8);
    EXPECT_EQ(again.Get(), address);
    EXPECT_EQ(LFont::GetUniqueID(again), id);
}

// A family list over a fake source that counts its reads.
struct CountedFamilies {
    // Members are initialised in declaration order, so the names and the counter are ready before
    // the list gets its source. The lambda captures this, so a copied or moved object would still
    // read the old one.
    explicit CountedFamilies(std::vector<std::string> installed)
        : names(std::move(installed)), list([this] {
              ++reads;
              return names;
          })
    {
    }

    std::vector<std::string> names;
    int reads = 0;
    LInstalledFamilyList list;
};

TEST(InstalledFamilyListTest, MatchesFullNamesIgnoringCaseWithMontserratRenamed)
{
    CountedFamilies families({"Liberation Sans", "Liberation Sans Bold", "Montserrat Regular", "", "DejaVu Sans"});
    struct Case {
        const char16_t* name;
        bool installed;
    };
    const Case cases[] = {
        {u"Montserrat", true},
        {u"montserrat", true},
        {u"Montserrat Regular", false},
        {u"LIBERATION SANS", true},
        {u"Liberation Sans Bold", true},
        {u"Liberation", false},
        {u"Arial", false},
        // The source listed an empty name.
        {u"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(families.list.Contains(WString(c.name)), c.installed) << Narrow(WString(c.name));
    }
    EXPECT_EQ(families.reads, 1);
    // The renamed entry and the empty name both stay in the list, hence five names for five
    // installed ones.
    EXPECT_EQ(families.list.GetNames().GetCount(), 5u);
}

TEST(InstalledFamilyListTest, OnlyTheExactFullNameIsRenamed)
{
    // The rename compares case exactly while the lookup ignores it: "montserrat regular" keeps its
    // name and is then found as "Montserrat Regular".
    CountedFamilies families({"montserrat regular", "Montserrat Regular Italic", "Montserrat Bold"});
    EXPECT_FALSE(families.list.Contains(WString(u"Montserrat")));
    EXPECT_TRUE(families.list.Contains(WString(u"Montserrat Regular")));
    EXPECT_TRUE(families.list.Contains(WString(u"Montserrat Bold")));
}

TEST(InstalledFamilyListTest, AnEmptyEnumerationIsReadAgainLater)
{
    CountedFamilies families({});
    EXPECT_FALSE(families.list.Contains(WString(u"Arial")));
    // An empty name is found only if the source listed one, and here the list has no names.
    EXPECT_FALSE(families.list.Contains(WString(u"")));
    EXPECT_EQ(families.reads, 2);
    // Installed since: seen by the next call, and only read once more.
    families.names = {"Arial"};
    EXPECT_TRUE(families.list.Contains(WString(u"arial")));
    families.names = {"Other"};
    // The first read that is not empty settles the list: the later change to the source goes
    // unseen and the counter stays at 3.
    EXPECT_FALSE(families.list.Contains(WString(u"Other")));
    EXPECT_EQ(families.reads, 3);
}

TEST(FontTest, IsFamilyInstalledLooksAtTheInstalledFonts)
{
    // DejaVu Sans is on every machine the project runs on.
    EXPECT_TRUE(LFont::IsFamilyInstalled(WString(u"DejaVu Sans")));
    EXPECT_TRUE(LFont::IsFamilyInstalled(WString(u"dejavu sans")));
    EXPECT_FALSE(LFont::IsFamilyInstalled(WString(u"No Such Family 4711")));
    EXPECT_FALSE(LFont::IsFamilyInstalled(WString(u"")));
}

} // namespace
} // namespace ZEK
