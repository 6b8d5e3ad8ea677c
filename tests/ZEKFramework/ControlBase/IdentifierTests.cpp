/*
 * Checks that skin and control identifiers are interned: equal strings give the same object, held
 * in a registry sorted by text for as long as someone outside holds it. Create adds an entry or
 * finds the existing one, a control identifier also holds the identifier of its skin, and
 * releasing the last outside reference removes the entry. The registries are shared by all tests
 * in the process, so the tests use names of their own and compare counts with a value read at the
 * start.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

WString IdentifierW(const char* text)
{
    return WString(text);
}

// Copies the texts in registry order. The copy stays as it is when entries come or go later.
template <class T>
std::vector<std::string> RegistryTexts()
{
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < T::GetRegistryCount(); ++i) {
        texts.push_back(Narrow(T::GetRegistryEntry(i)->ToString()));
    }
    return texts;
}

// Compares addresses and never follows the pointer, so it may be given one whose object has
// possibly been released.
template <class T>
bool IsRegistered(const T* object)
{
    for (std::uint32_t i = 0; i < T::GetRegistryCount(); ++i) {
        if (T::GetRegistryEntry(i).Get() == object) {
            return true;
        }
    }
    return false;
}

// Looks by text, which suits an identifier that should be gone: its address could already belong
// to a newer object.
template <class T>
bool IsRegisteredText(const std::string& text)
{
    for (const auto& entry : RegistryTexts<T>()) {
        if (entry == text) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(SkinIdentifier, TextForms)
{
    // An empty class name is written as "-App-", yet GetClassName still returns what was passed.
    // Nothing is escaped, so a colon inside a class name stays: "A:b" and "c" give "A:b:c". The
    // two application rows use different skin names because both spellings of the class lead to
    // the same entry.
    const struct {
        const char* className;
        const char* skinName;
        const char* text;
    } cases[] = {
        {"Framework.Button", "Skin1", "Framework.Button:Skin1"},
        {"", "TextSkin", "-App-:TextSkin"},
        {"-App-", "TextSkin2", "-App-:TextSkin2"},
        {"TextClass", "", "TextClass:"},
        {"A:b", "c", "A:b:c"},
    };
    for (const auto& c : cases) {
        const auto id = LSkinIdentifier::Create(IdentifierW(c.className), IdentifierW(c.skinName));
        ASSERT_TRUE(id);
        EXPECT_EQ(Narrow(id->ToString()), c.text);
        EXPECT_EQ(Narrow(id->GetClassName()), c.className);
        EXPECT_EQ(Narrow(id->GetSkinName()), c.skinName);
    }
}

TEST(ControlIdentifier, TextForms)
{
    const auto button =
        LControlIdentifier::Create(IdentifierW("Framework.Button"), IdentifierW("Skin1"), IdentifierW("buttonOK"));
    EXPECT_EQ(Narrow(button->ToString()), "Framework.Button:Skin1:buttonOK");
    const auto main = LControlIdentifier::Create(IdentifierW(""), IdentifierW("Skin1"), IdentifierW("mainControl"));
    EXPECT_EQ(Narrow(main->ToString()), "-App-:Skin1:mainControl");
    const auto root = LControlIdentifier::Create(IdentifierW(LSkinIdentifier::kAppClassName), IdentifierW("Skin1--x_y"),
                                                 IdentifierW(LControlIdentifier::kRootControlName));
    EXPECT_EQ(Narrow(root->ToString()), "-App-:Skin1--x_y:-Root-");
    // The root was made with the explicit application class name and this skin with an empty one.
    // Both have the same text and so are the same object.
    EXPECT_EQ(root->GetSkinIdentifier().Get(),
              LSkinIdentifier::Create(IdentifierW(""), IdentifierW("Skin1--x_y")).Get());
}

TEST(ControlIdentifier, SameStringsGiveTheSameObject)
{
    // Other tests may have left entries behind, so the expectations below are differences from
    // these two counts.
    const std::uint32_t controls = LControlIdentifier::GetRegistryCount();
    const std::uint32_t skins = LSkinIdentifier::GetRegistryCount();
    const auto first =
        LControlIdentifier::Create(IdentifierW("Same.Class"), IdentifierW("SameSkin"), IdentifierW("same"));
    const auto second =
        LControlIdentifier::Create(IdentifierW("Same.Class"), IdentifierW("SameSkin"), IdentifierW("same"));
    EXPECT_EQ(first.Get(), second.Get());
    // Two Create calls for the same control add one control entry and one skin entry between them.
    EXPECT_EQ(LControlIdentifier::GetRegistryCount(), controls + 1);
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), skins + 1);

    const auto other =
        LControlIdentifier::Create(IdentifierW("Same.Class"), IdentifierW("SameSkin"), IdentifierW("other"));
    EXPECT_NE(other.Get(), first.Get());
    // A second control under the same skin refers to the existing skin identifier, so the control
    // registry grows and the skin registry does not.
    EXPECT_EQ(other->GetSkinIdentifier().Get(), first->GetSkinIdentifier().Get());
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), skins + 1);
}

// Texts longer than the identifiers join in place (over a hundred characters)
// read and intern like short ones.
TEST(ControlIdentifier, LongTextsAreJoinedAndInternedLikeShortOnes)
{
    // The class name has 11 + 90 = 101 characters, the skin name 44 and the control name 34. With
    // the two colons the control text is 181 long and the skin text 146, so both go beyond a
    // hundred.
    const std::string className = "Long.Class." + std::string(90, 'c');
    const std::string skinName = "Skin" + std::string(40, 's');
    const std::string name = "name" + std::string(30, 'n');
    const auto first = LControlIdentifier::Create(IdentifierW(className.c_str()), IdentifierW(skinName.c_str()),
                                                  IdentifierW(name.c_str()));
    ASSERT_TRUE(first);
    EXPECT_EQ(Narrow(first->ToString()), className + ":" + skinName + ":" + name);
    EXPECT_EQ(Narrow(first->GetSkinIdentifier()->ToString()), className + ":" + skinName);
    const auto second = LControlIdentifier::Create(IdentifierW(className.c_str()), IdentifierW(skinName.c_str()),
                                                   IdentifierW(name.c_str()));
    EXPECT_EQ(first.Get(), second.Get());
    // Find gets its own freshly built strings, so a match has to come from the contents and not
    // from shared string storage.
    EXPECT_EQ(LControlIdentifier::Find(IdentifierW(className.c_str()), IdentifierW(skinName.c_str()),
                                       IdentifierW(name.c_str()))
                  .Get(),
              first.Get());
}

TEST(SkinIdentifier, EmptyAndAppClassNamesShareOneEntry)
{
    const auto empty = LSkinIdentifier::Create(IdentifierW(""), IdentifierW("ShareSkin"));
    const auto app = LSkinIdentifier::Create(IdentifierW("-App-"), IdentifierW("ShareSkin"));
    EXPECT_EQ(empty.Get(), app.Get());
    // The shared entry keeps the class name it was first created with, here the empty one, even
    // when asked for by "-App-".
    EXPECT_TRUE(app->GetClassName().IsEmpty());
}

TEST(SkinIdentifier, IsEqualComparesTexts)
{
    const auto id = LSkinIdentifier::Create(IdentifierW("Eq.Class"), IdentifierW("EqSkin"));
    EXPECT_TRUE(id->IsEqual(id));
    EXPECT_FALSE(id->IsEqual(nullptr));
    // Differs in the case of one letter, which is enough to make it another identifier.
    EXPECT_FALSE(id->IsEqual(LSkinIdentifier::Create(IdentifierW("Eq.Class"), IdentifierW("eqSkin"))));
}

TEST(ControlIdentifier, EmptyNameGivesNullAndInternsNothing)
{
    const std::uint32_t skins = LSkinIdentifier::GetRegistryCount();
    // An empty control name is refused with null, and the skin named in the same call must not
    // stay registered either.
    EXPECT_FALSE(LControlIdentifier::Create(IdentifierW("Null.Class"), IdentifierW("NullSkin"), IdentifierW("")));
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), skins);
    EXPECT_FALSE(IsRegisteredText<LSkinIdentifier>("Null.Class:NullSkin"));
}

TEST(Identifier, RegistriesAreSortedByOrdinalText)
{
    // The vectors keep these identifiers alive while the registries are read; without a holder
    // they would have left again. They are created out of order on purpose, so that sorting has
    // something to do.
    const std::vector<ConstSkinIdentifierRCPtr> skins = {
        LSkinIdentifier::Create(IdentifierW("Order.Button"), IdentifierW("skin1")),
        LSkinIdentifier::Create(IdentifierW("Order.Button"), IdentifierW("Skin1")),
        LSkinIdentifier::Create(IdentifierW("A"), IdentifierW("b:c")),
        LSkinIdentifier::Create(IdentifierW("A"), IdentifierW("b")),
        LSkinIdentifier::Create(IdentifierW("A"), IdentifierW("b\xc3\xa9")),
    };
    const std::vector<ConstControlIdentifierRCPtr> controls = {
        LControlIdentifier::Create(IdentifierW("Order"), IdentifierW("S"), IdentifierW("z")),
        LControlIdentifier::Create(IdentifierW("Order"), IdentifierW("S"), IdentifierW("Z")),
        LControlIdentifier::Create(IdentifierW("Order"), IdentifierW("S"), IdentifierW("a")),
    };
    const auto skinTexts = RegistryTexts<LSkinIdentifier>();
    for (std::size_t i = 1; i < skinTexts.size(); ++i) {
        // Turned back into WString because the registry order is that of WString's comparison. The
        // strict less-than also rules out two neighbours with the same text.
        const WString before(skinTexts[i - 1].c_str());
        const WString after(skinTexts[i].c_str());
        EXPECT_TRUE(before < after) << skinTexts[i - 1] << " / " << skinTexts[i];
    }
    const auto controlTexts = RegistryTexts<LControlIdentifier>();
    for (std::size_t i = 1; i < controlTexts.size(); ++i) {
        const WString before(controlTexts[i - 1].c_str());
        const WString after(controlTexts[i].c_str());
        EXPECT_TRUE(before < after) << controlTexts[i - 1] << " / " << controlTexts[i];
    }

    auto indexOf = [&](const char* text) {
        for (std::size_t i = 0; i < skinTexts.size(); ++i) {
            if (skinTexts[i] == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // Upper case sorts before lower case (S is 0x53, s is 0x73), a text before any longer one it
    // begins, and ':' (0x3A) before the accented e (0xE9). A locale-aware comparison could order
    // these differently.
    EXPECT_LT(indexOf("Order.Button:Skin1"), indexOf("Order.Button:skin1"));
    EXPECT_LT(indexOf("A:b"), indexOf("A:b:c"));
    EXPECT_LT(indexOf("A:b:c"), indexOf("A:b\xc3\xa9"));
}

TEST(Identifier, LastOutsideReleaseLeavesTheRegistry)
{
    const std::uint32_t controls = LControlIdentifier::GetRegistryCount();
    const std::uint32_t skins = LSkinIdentifier::GetRegistryCount();
    auto control = LControlIdentifier::Create(IdentifierW("Gone.Class"), IdentifierW("GoneSkin"), IdentifierW("gone"));
    const LControlIdentifier* raw = control.Get();
    // The registry's own reference is the internal one. The total of 2 is that reference plus the
    // one held here, so an entry is due to leave when the total falls back to the internal count.
    EXPECT_EQ(control->GetInternalRefCount(), 1);
    EXPECT_EQ(control->GetRefCount(), 2);
    auto again = LControlIdentifier::Create(IdentifierW("Gone.Class"), IdentifierW("GoneSkin"), IdentifierW("gone"));

    // One outside holder left: still registered.
    control.Reset();
    // The second holder got the same object, so dropping the first reference removes nothing.
    EXPECT_TRUE(IsRegistered<LControlIdentifier>(raw));

    // The last one: the control leaves, and with it the only holder of its skin.
    again.Reset();
    // The skin was never held directly here, so its count falls back only because the leaving
    // control lets go of it.
    EXPECT_EQ(LControlIdentifier::GetRegistryCount(), controls);
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), skins);
    EXPECT_FALSE(IsRegisteredText<LControlIdentifier>("Gone.Class:GoneSkin:gone"));
    EXPECT_FALSE(IsRegisteredText<LSkinIdentifier>("Gone.Class:GoneSkin"));

    // A later request builds and registers a new object.
    const auto fresh =
        LControlIdentifier::Create(IdentifierW("Gone.Class"), IdentifierW("GoneSkin"), IdentifierW("gone"));
    // Counts 1 and 2 again, as on first creation: nothing is carried over from the released
    // object.
    EXPECT_EQ(LControlIdentifier::GetRegistryCount(), controls + 1);
    EXPECT_EQ(fresh->GetInternalRefCount(), 1);
    EXPECT_EQ(fresh->GetRefCount(), 2);
}

TEST(Identifier, SkinStaysWhileAControlUnderItLives)
{
    auto skin = LSkinIdentifier::Create(IdentifierW("Kept.Class"), IdentifierW("KeptSkin"));
    const LSkinIdentifier* raw = skin.Get();
    const auto control =
        LControlIdentifier::Create(IdentifierW("Kept.Class"), IdentifierW("KeptSkin"), IdentifierW("kept"));
    // Drops the direct reference to the skin, leaving the control as its holder outside the
    // registry.
    skin.Reset();
    EXPECT_TRUE(IsRegistered<LSkinIdentifier>(raw));
    // Asking again finds the same object, so an identifier kept alive by a control alone is still
    // shared with new callers.
    EXPECT_EQ(LSkinIdentifier::Create(IdentifierW("Kept.Class"), IdentifierW("KeptSkin")).Get(), raw);
    EXPECT_EQ(control->GetSkinIdentifier().Get(), raw);
}

TEST(Identifier, ReleasingOneEntryKeepsTheOthersInOrder)
{
    std::vector<ConstSkinIdentifierRCPtr> ids;
    for (const char* name : {"r1", "r2", "r3", "r4"}) {
        ids.push_back(LSkinIdentifier::Create(IdentifierW("Release.Order"), IdentifierW(name)));
    }
    const std::uint32_t count = LSkinIdentifier::GetRegistryCount();
    // Takes out r2, which has neighbours from this test on both sides, so a removal that disturbed
    // the entries around it would show below.
    ids[1].Reset();
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), count - 1);
    for (std::size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(IsRegistered<LSkinIdentifier>(ids[i].Get()));
        // Each remaining text must still lead to its old object. A lookup that missed it would
        // register a second one, which the count after the loop would reveal as well.
        EXPECT_EQ(LSkinIdentifier::Create(IdentifierW("Release.Order"), ids[i]->GetSkinName()).Get(), ids[i].Get());
    }
    EXPECT_EQ(LSkinIdentifier::GetRegistryCount(), count - 1);
}
