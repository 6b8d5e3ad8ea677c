/*
 * Exercises LSkinDescriptor: creation and registration, duplication, sub-control lists, order
 * maxima, look lists, lookups, and pushing one skin onto the controls that use it. The helpers
 * build small looks, controls and lists; the descriptor factories hand out const handles, so a
 * change goes through a const-cast handle to the very same object. Many checks compare addresses
 * rather than contents, because what is shared and what is copied is the point. The skin registry
 * outlives a single test, and skins leave it when released, so the tests either count from a
 * baseline or use class names of their own, and hold handles for as long as a lookup must succeed.
 */
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using SkinPtr = ConstRCPtr<LSkinDescriptor>;
using ControlPtr = ConstRCPtr<LControlDescriptor>;
using ControlArray = RCPtrArray<LControlDescriptor, 1, 0>;

using ZEK::Testing::Narrow;

WString WideName(const char* text)
{
    return WString(text);
}

// Turns the names into plain strings so that one EXPECT_EQ checks count, order and spelling
// together.
std::vector<std::string> Texts(const WStringArray& names)
{
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        texts.push_back(Narrow(*names.GetAt(i)));
    }
    return texts;
}

// Compares addresses only and never dereferences the argument, so it may be called with the
// address of a skin that has already been released.
bool IsRegistered(const LSkinDescriptor* skin)
{
    for (std::uint32_t i = 0; i < LSkinDescriptor::GetRegistryCount(); ++i) {
        if (LSkinDescriptor::GetRegistryEntry(i).Get() == skin) {
            return true;
        }
    }
    return false;
}

// A look over a base of its own (not interned: only its identity matters here).
ConstRCPtr<LLookDescriptor> Look(const char* baseName)
{
    const ConstRCPtr<LLookDescriptorBase> base(new LLookDescriptorBase(WideName(baseName), nullptr, nullptr, nullptr));
    return LLookDescriptor::Create(base);
}

// A text descriptor used as a recognisable replacement part.
ConstRCPtr<LLookTextDescriptor> Marker(float alignment)
{
    LookTextPlacement placement;
    placement.xAlignment = alignment;
    return LLookTextDescriptor::Create(placement, nullptr, nullptr);
}

// The list holds the same look objects as the argument, not copies, so a test can watch changes
// made through a skin by looking at its own handles. Null handles become null entries at the same
// index.
ConstRCPtr<LookList> Looks(const std::vector<ConstRCPtr<LLookDescriptor>>& looks)
{
    const RCPtr<LookList> list(new LookList(static_cast<std::uint32_t>(looks.size())));
    for (std::uint32_t i = 0; i < looks.size(); ++i) {
        *list->GetAt(i) = RCPtr<LLookDescriptor>(ConstCastRCPtr(looks[i]));
    }
    return list;
}

// Gives write access to the same skin, not to a copy: a change is seen through each other handle
// to it.
RCPtr<LSkinDescriptor> Modifiable(const SkinPtr& skin)
{
    return RCPtr<LSkinDescriptor>(ConstCastRCPtr(skin));
}

// Without a layout argument SetLayoutDescriptor is not called at all, which is how the
// GetMaxOrders cases get controls that have no layout.
ControlPtr Control(const char* name, const ConstRCPtr<LLayoutDescriptor>& layout = nullptr)
{
    const RCPtr<LControlDescriptor> control(ConstCastRCPtr(LControlDescriptor::Create(
        WideName("Test.Button"), WideName(name), WideName("Test.Panel"), WideName("SkinA"))));
    if (layout) {
        control->SetLayoutDescriptor(layout);
    }
    return control;
}

ConstRCPtr<LLayoutDescriptor> Layout(std::int32_t layoutOrder, std::int32_t tabStop, std::int32_t zOrder)
{
    const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    layout->layoutOrder = layoutOrder;
    layout->tabStop = tabStop;
    layout->zOrder = zOrder;
    return layout;
}

// A shared array of controls (pass *Array(...) where an array is taken).
RCPtr<LSkinDescriptor::SubControlList> Array(const std::vector<ControlPtr>& controls)
{
    const RCPtr<LSkinDescriptor::SubControlList> array(new LSkinDescriptor::SubControlList());
    for (const ControlPtr& control : controls) {
        array->Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(control)));
    }
    return array;
}

// Raw addresses in list order, for comparing identity and order at once. They hold no reference,
// so they are good only while something else keeps the controls alive.
std::vector<const LControlDescriptor*> Members(const LSkinDescriptor& skin)
{
    std::vector<const LControlDescriptor*> members;
    for (std::uint32_t i = 0; i < skin.GetSubControls()->GetCount(); ++i) {
        members.push_back(skin.GetSubControls()->GetAt(i)->Get());
    }
    return members;
}

TEST(SkinDescriptor, ConstructionSharesTheIdentifierButRegistersEachSkin)
{
    // Other skins may already be registered, so both the expected count and the expected positions
    // are taken relative to this value.
    const std::uint32_t before = LSkinDescriptor::GetRegistryCount();
    const ConstRCPtr<LControlIdentifier> owner =
        LControlIdentifier::Create(WideName("Test.Panel"), WideName("SkinA"), WideName("ok"));
    SkinPtr first = LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"), owner);
    SkinPtr second = LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"));

    // The identifier depends on class and skin name only: the two skins share it although just one
    // of them has an owner.
    EXPECT_EQ(first->GetIdentifier().Get(), second->GetIdentifier().Get());
    EXPECT_EQ("Test.Button:Skin1", Narrow(first->GetIdentifier()->ToString()));
    EXPECT_EQ(owner.Get(), first->GetOwner().Get());
    EXPECT_FALSE(second->GetOwner());
    EXPECT_FALSE(first->GetLookList());
    ASSERT_TRUE(first->GetSubControls());
    EXPECT_EQ(0u, first->GetSubControls()->GetCount());
    // A new skin has an empty sub-control list rather than none, and each skin starts with a list
    // of its own.
    EXPECT_NE(first->GetSubControls().Get(), second->GetSubControls().Get());
    EXPECT_FALSE(first->IsStoredExternally());
    EXPECT_EQ(0u, first->GetSuffixes().GetCount());
    EXPECT_EQ(before + 2, LSkinDescriptor::GetRegistryCount());
    // Creation order, not sorted.
    EXPECT_EQ(first.Get(), LSkinDescriptor::GetRegistryEntry(before).Get());
    EXPECT_EQ(second.Get(), LSkinDescriptor::GetRegistryEntry(before + 1).Get());

    // Kept as a bare address, since a second handle would keep the skin alive and therefore
    // registered.
    const LSkinDescriptor* firstObject = first.Get();
    // This was the last handle, so the skin goes away and takes its registry entry with it; the
    // registry itself does not keep skins alive.
    first.Reset();
    EXPECT_FALSE(IsRegistered(firstObject));
    second.Reset();
    EXPECT_EQ(before, LSkinDescriptor::GetRegistryCount());
}

TEST(SkinDescriptor, CreateWithIdentifierOwnsTheSkinOnlyWithAnOwnerSkin)
{
    // The arguments are skin name and class, then class, skin and name for the owner.
    const SkinPtr owned = LSkinDescriptor::CreateWithIdentifier(
        WideName("Test.Button:ok"), WideName("Test.Button"), WideName("Test.Panel"), WideName("SkinA"), WideName("ok"));
    // The text is class, colon, skin name. The skin name here already contains a colon, so class
    // "Test.Button" and name "Test.Button:ok" give "Test.Button:Test.Button:ok".
    EXPECT_EQ("Test.Button:Test.Button:ok", Narrow(owned->GetIdentifier()->ToString()));
    // Creating an identifier from the same three texts again yields the same object, which is why
    // comparing pointers is enough.
    EXPECT_EQ(LControlIdentifier::Create(WideName("Test.Panel"), WideName("SkinA"), WideName("ok")).Get(),
              owned->GetOwner().Get());
    EXPECT_TRUE(IsRegistered(owned.Get()));

    // The private skin of a new child: no owner texts, no owner.
    const SkinPtr unowned = LSkinDescriptor::CreateWithIdentifier(WideName("Test.Button:ok"), WideName("Test.Button"),
                                                                  WideName(""), WideName(""), WideName(""));
    EXPECT_EQ(owned->GetIdentifier().Get(), unowned->GetIdentifier().Get());
    EXPECT_FALSE(unowned->GetOwner());
    EXPECT_FALSE(unowned->GetLookList());
    EXPECT_EQ(0u, unowned->GetSubControls()->GetCount());
}

TEST(SkinDescriptor, SetOwnerRefusesNull)
{
    const ConstRCPtr<LControlIdentifier> owner =
        LControlIdentifier::Create(WideName("Test.Panel"), WideName("SkinA"), WideName("ok"));
    const RCPtr<LSkinDescriptor> skin(
        ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"), owner)));
    // A refused call must leave the earlier owner in place, so an owner can be replaced this way
    // but not removed.
    EXPECT_EQ(E_INVALIDARG, skin->SetOwner(nullptr));
    EXPECT_EQ(owner.Get(), skin->GetOwner().Get());
    const ConstRCPtr<LControlIdentifier> other =
        LControlIdentifier::Create(WideName("Test.Panel"), WideName("SkinA"), WideName("no"));
    EXPECT_EQ(S_OK, skin->SetOwner(other));
    EXPECT_EQ(other.Get(), skin->GetOwner().Get());
}

TEST(SkinDescriptor, DuplicateCopiesLooksAndSharesSubControls)
{
    const ConstRCPtr<LControlIdentifier> owner =
        LControlIdentifier::Create(WideName("Test.Panel"), WideName("SkinA"), WideName("ok"));
    const RCPtr<LSkinDescriptor> skin(
        ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"), owner)));
    const ConstRCPtr<LLookDescriptor> look = Look("normal");
    const ConstRCPtr<LLookTextDescriptor> marker = Marker(0.5f);
    // The look gets a replacement text so that the two duplicates below can be told apart: the
    // first keeps it, the second drops it.
    RCPtr<LLookDescriptor>(ConstCastRCPtr(look))->SetParts(nullptr, nullptr, marker);
    // The null second entry checks that gaps survive duplication with their index unchanged.
    skin->SetLookList(Looks({look, nullptr}));
    // The storage flag and the suffixes are set to something other than their defaults, otherwise
    // the checks that a copy does not inherit them would prove nothing.
    skin->SetStoredExternally(true);
    WStringArray suffixes;
    suffixes.Add(WideName("dark"));
    skin->SetSuffixes(suffixes);

    // An empty name means keep the current one, so the copy ends up with the same identifier
    // object.
    const SkinPtr copy = skin->Duplicate(WString(), false);
    EXPECT_EQ("Skin1", Narrow(copy->GetSkinName()));
    EXPECT_EQ(skin->GetIdentifier().Get(), copy->GetIdentifier().Get());
    EXPECT_EQ(owner.Get(), copy->GetOwner().Get());
    EXPECT_EQ(skin->GetSubControls().Get(), copy->GetSubControls().Get());
    EXPECT_FALSE(copy->IsStoredExternally());
    EXPECT_EQ(0u, copy->GetSuffixes().GetCount());
    ASSERT_TRUE(copy->GetLookList());
    EXPECT_NE(skin->GetLookList().Get(), copy->GetLookList().Get());
    ASSERT_EQ(2u, copy->GetLookList()->GetCount());
    const RCPtr<LLookDescriptor>& copied = *copy->GetLookList()->GetAt(0);
    ASSERT_TRUE(copied);
    // The copied look is a new object, yet it refers to the same base and the same text part:
    // looks are duplicated one level deep.
    EXPECT_NE(look.Get(), copied.Get());
    EXPECT_EQ(look->GetBase().Get(), copied->GetBase().Get());
    EXPECT_EQ(marker.Get(), copied->GetText().Get());
    EXPECT_FALSE(*copy->GetLookList()->GetAt(1));

    // Passing true leaves the replacement parts out of the copied looks, while the new name leads
    // to a different identifier.
    const SkinPtr renamed = skin->Duplicate(WideName("Skin2"), true);
    EXPECT_EQ("Test.Button:Skin2", Narrow(renamed->GetIdentifier()->ToString()));
    EXPECT_FALSE((*renamed->GetLookList()->GetAt(0))->GetText());
}

TEST(SkinDescriptor, SetSubControlsChangesTheSharedList)
{
    const RCPtr<LSkinDescriptor> skin(
        ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"))));
    // Taken before any controls are set, so whatever it shows later can only have arrived through
    // the shared list.
    const SkinPtr sharing = skin->Duplicate(WString(), false);
    const ControlPtr a = Control("a");
    const ControlPtr b = Control("b");
    skin->SetSubControls(*Array({a}));

    // Replaces the contents instead of appending: [a] becomes [b, a], and the order given is kept.
    // The list object stays the same, which is why the duplicate sees the change.
    EXPECT_EQ(S_OK, skin->SetSubControls(*Array({b, a})));
    const std::vector<const LControlDescriptor*> expected{b.Get(), a.Get()};
    EXPECT_EQ(expected, Members(*sharing));

    // Handing the skin its own list keeps the contents.
    EXPECT_EQ(S_OK, skin->SetSubControls(*skin->GetSubControls()));
    EXPECT_EQ(expected, Members(*skin));
    // Works in place like the calls above, so the duplicate's list is emptied too.
    skin->SetSubControls(ControlArray());
}

TEST(SkinDescriptor, IndexOfSubControlFindsTheLast)
{
    const RCPtr<LSkinDescriptor> skin(
        ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"))));
    // Created with empty owner texts, this control is found under the empty name and not under
    // "x".
    const ControlPtr unnamed = LControlDescriptor::Create(WideName("Test.Button"), WideName("x"), WString(), WString());
    skin->SetSubControls(*Array({Control("same"), unnamed, Control("other"), Control("same")}));

    // "same" sits at 0 and 3, and the later position wins. Names are compared with case, so "Same"
    // below gives -1.
    EXPECT_EQ(3, skin->IndexOfSubControl(WideName("same")));
    EXPECT_EQ(2, skin->IndexOfSubControl(WideName("other")));
    EXPECT_EQ(1, skin->IndexOfSubControl(WString()));
    EXPECT_EQ(-1, skin->IndexOfSubControl(WideName("Same")));
    skin->SetSubControls(ControlArray());
}

TEST(SkinDescriptor, GetMaxOrders)
{
    // Each row lists the sub-controls' orders and then the three expected maxima. The maxima are
    // independent: in "largest of each", layout order 3 comes from the second control, while tab
    // stop 5 and z-order -2 come from the first.
    const struct {
        const char* what;
        std::vector<std::vector<std::int32_t>> orders; // layout order, tab stop, z-order; {} = no layout
        // Tab stops never report below 0, but layout order and z-order can be negative. They fall
        // back to 0 only when no control has a layout; a control without one does not count as 0,
        // so {} with {-3, 1, -3} still gives -3.
        std::int32_t layoutOrder, tabStop, zOrder;
    } cases[] = {
        {"no sub-controls", {}, 0, 0, 0},
        {"largest of each", {{1, 5, -2}, {3, 2, -7}}, 3, 5, -2},
        {"negative tab stops report 0", {{0, -1, 0}, {0, -3, 0}}, 0, 0, 0},
        {"negative layout orders stay", {{-2, 0, -4}, {-5, 0, -1}}, -2, 0, -1},
        {"without layout ignored", {{}, {-3, 1, -3}}, -3, 1, -3},
        {"only without layout", {{}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RCPtr<LSkinDescriptor> skin(
            ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"))));
        std::vector<ControlPtr> controls;
        for (const auto& o : c.orders) {
            controls.push_back(Control("c", o.empty() ? nullptr : Layout(o[0], o[1], o[2])));
        }
        skin->SetSubControls(*Array(controls));
        // A value none of the rows expects, so an output that GetMaxOrders fails to write is
        // noticed, even where 0 is the right answer.
        std::int32_t layoutOrder = 99, tabStop = 99, zOrder = 99;
        EXPECT_EQ(S_OK, skin->GetMaxOrders(layoutOrder, tabStop, zOrder));
        EXPECT_EQ(c.layoutOrder, layoutOrder);
        EXPECT_EQ(c.tabStop, tabStop);
        EXPECT_EQ(c.zOrder, zOrder);
        skin->SetSubControls(ControlArray());
    }
}

TEST(SkinDescriptor, CopyLookPartsTouchesEverySecondLook)
{
    const RCPtr<LSkinDescriptor> skin(
        ConstCastRCPtr(LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Button"))));
    // All five looks start with this same part, so an untouched look is recognised by still
    // pointing to it.
    const ConstRCPtr<LLookTextDescriptor> kept = Marker(0.1f);
    std::vector<ConstRCPtr<LLookDescriptor>> mine;
    for (int i = 0; i < 5; ++i) {
        mine.push_back(Look("mine"));
        RCPtr<LLookDescriptor>(ConstCastRCPtr(mine.back()))->SetParts(nullptr, nullptr, kept);
    }
    skin->SetLookList(Looks(mine));
    // Three entries against five looks: indices 0 and 2 have a counterpart, while index 4 lies
    // beyond the end.
    std::vector<ConstRCPtr<LLookTextDescriptor>> markers{Marker(0.2f), Marker(0.3f), Marker(0.4f)};
    std::vector<ConstRCPtr<LLookDescriptor>> theirs;
    for (const auto& marker : markers) {
        theirs.push_back(Look("theirs"));
        RCPtr<LLookDescriptor>(ConstCastRCPtr(theirs.back()))->SetParts(nullptr, nullptr, marker);
    }

    EXPECT_EQ(E_INVALIDARG, skin->CopyLookParts(nullptr));
    // Only even indices are written. Looks 0 and 2 take markers 0 and 2, looks 1 and 3 keep their
    // part although marker 1 exists, and look 4 loses its part.
    EXPECT_EQ(S_OK, skin->CopyLookParts(Looks(theirs)));
    EXPECT_EQ(markers[0].Get(), mine[0]->GetText().Get());
    EXPECT_EQ(kept.Get(), mine[1]->GetText().Get());
    EXPECT_EQ(markers[2].Get(), mine[2]->GetText().Get());
    EXPECT_EQ(kept.Get(), mine[3]->GetText().Get());
    // Past the other list's end: no parts.
    EXPECT_FALSE(mine[4]->GetText());
}

TEST(SkinDescriptor, FindByIdentifierGivesTheFirstRegistered)
{
    const SkinPtr first = LSkinDescriptor::Create(WideName("FindMe"), WideName("Test.Finder"));
    const SkinPtr second = LSkinDescriptor::Create(WideName("FindMe"), WideName("Test.Finder"));
    // Both skins share one identifier, so asking with the second skin's still finds the one
    // created earlier.
    EXPECT_EQ(first.Get(), LSkinDescriptor::FindByIdentifier(second->GetIdentifier()).Get());
    // The class name comes first here, whereas LSkinDescriptor::Create takes it second. An
    // identifier that no skin uses gives a null handle, not an error.
    EXPECT_FALSE(
        LSkinDescriptor::FindByIdentifier(LSkinIdentifier::Create(WideName("Test.Finder"), WideName("Nobody"))));
}

TEST(SkinDescriptor, GetSkinNamesForClassIsSortedAndDistinct)
{
    // The array keeps the skins registered during the query. "Skin2" appears twice to test
    // merging, and "Test.names" differs only in case, so its "Skin0" must not show up.
    const SkinPtr skins[] = {
        LSkinDescriptor::Create(WideName("Skin2"), WideName("Test.Names")),
        LSkinDescriptor::Create(WideName("Skin1"), WideName("Test.Names")),
        LSkinDescriptor::Create(WideName("Skin2"), WideName("Test.Names")),
        LSkinDescriptor::Create(WideName("Skin0"), WideName("Test.names")),
    };
    WStringArray names;
    // Left over on purpose: the call must replace the array's contents, not add to them.
    names.Add(WideName("stale"));
    EXPECT_EQ(2u, LSkinDescriptor::GetSkinNamesForClass(WideName("Test.Names"), names));
    EXPECT_EQ((std::vector<std::string>{"Skin1", "Skin2"}), Texts(names));
}

// Three users of one skin identifier (one excluded) and one of another skin.
class ApplyToUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"first", "second", "excluded"}) {
            const RCPtr<LControlDescriptor> user(ConstCastRCPtr(LControlDescriptor::Create(
                WideName("Test.Apply"), WideName(name), WideName("Test.Panel"), WideName("SkinA"))));
            // Each user gets a separate skin object, but the equal name and class give all three
            // the same identifier, and that is what ApplyToUsers matches on.
            user->SetSkin(LSkinDescriptor::Create(WideName("Shared"), WideName("Test.Apply")));
            users.push_back(user);
        }
        other = LControlDescriptor::Create(WideName("Test.Apply"), WideName("other"), WideName("Test.Panel"),
                                           WideName("SkinA"));
        RCPtr<LControlDescriptor>(ConstCastRCPtr(other))
            ->SetSkin(LSkinDescriptor::Create(WideName("Other"), WideName("Test.Apply")));

        // The first user's look 0 carries a replacement part, and it has a
        // look at 2 that the source's null entry replaces.
        ownPart = Marker(0.7f);
        const ConstRCPtr<LLookDescriptor> ownLook = Look("old");
        RCPtr<LLookDescriptor>(ConstCastRCPtr(ownLook))->SetParts(nullptr, nullptr, ownPart);
        Modifiable(users[0]->GetSkin())->SetLookList(Looks({ownLook, nullptr, Look("old")}));

        // Carries the users' identifier as well, but is not assigned to a control, so it does not
        // add to the count of users.
        source = LSkinDescriptor::Create(WideName("Shared"), WideName("Test.Apply"));
        sourceLooks = {Look("normal"), Look("hot"), nullptr};
        Modifiable(source)->SetLookList(Looks(sourceLooks));
        Modifiable(source)->SetSubControls(*Array({Control("child")}));
        excluded.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(users[2])));
    }

    // After ApplyToUsers the first two users share this list with the source, so clearing it in
    // place empties it for them too.
    void TearDown() override { Modifiable(source)->SetSubControls(ControlArray()); }

    std::vector<ControlPtr> users;
    ControlPtr other;
    ConstRCPtr<LLookTextDescriptor> ownPart;
    SkinPtr source;
    // Handles to the source's own looks, kept so a test can show that users receive new look
    // objects over the same bases.
    std::vector<ConstRCPtr<LLookDescriptor>> sourceLooks;
    ControlArray excluded;
};

TEST_F(ApplyToUsersTest, GivesUsersTheSourceLooksAndSubControls)
{
    // Taken before the call for comparison afterwards. The excluded user was never given looks, so
    // this one is null and has to stay null.
    const ConstRCPtr<LookList> excludedLooks = users[2]->GetSkin()->GetLookList();
    const ConstRCPtr<LSkinDescriptor::SubControlList> excludedList = users[2]->GetSkin()->GetSubControls();

    // Three controls use the identifier and one is excluded, leaving 2.
    EXPECT_EQ(2u, LSkinDescriptor::ApplyToUsers(users[0]->GetSkin()->GetIdentifier(), source, excluded));

    for (int u = 0; u < 2; ++u) {
        SCOPED_TRACE(u);
        const ConstRCPtr<LSkinDescriptor>& skin = users[u]->GetSkin();
        // Sub-controls are shared with the source, unlike the looks, which are copied for each
        // user.
        EXPECT_EQ(source->GetSubControls().Get(), skin->GetSubControls().Get());
        const ConstRCPtr<LookList>& looks = skin->GetLookList();
        ASSERT_TRUE(looks);
        ASSERT_EQ(3u, looks->GetCount());
        for (int i = 0; i < 2; ++i) {
            const RCPtr<LLookDescriptor>& look = *looks->GetAt(i);
            ASSERT_TRUE(look);
            EXPECT_NE(sourceLooks[i].Get(), look.Get());
            EXPECT_EQ(sourceLooks[i]->GetBase().Get(), look->GetBase().Get());
        }
        // A null source entry wins over what the user had: the first user's old look at index 2 is
        // gone, and the second user, who had no list, gets one of full length.
        EXPECT_FALSE(*looks->GetAt(2));
    }
    // The first user keeps its replacement part at the same index.
    EXPECT_EQ(ownPart.Get(), (*users[0]->GetSkin()->GetLookList()->GetAt(0))->GetText().Get());
    EXPECT_FALSE((*users[1]->GetSkin()->GetLookList()->GetAt(0))->GetText());

    EXPECT_EQ(excludedLooks.Get(), users[2]->GetSkin()->GetLookList().Get());
    EXPECT_EQ(excludedList.Get(), users[2]->GetSkin()->GetSubControls().Get());
    EXPECT_NE(source->GetSubControls().Get(), other->GetSkin()->GetSubControls().Get());
}

TEST_F(ApplyToUsersTest, PendingXmlLookGivesNullLooks)
{
    XmlPendingLook() = Look("pending");
    const std::uint32_t count = LSkinDescriptor::ApplyToUsers(users[0]->GetSkin()->GetIdentifier(), source, excluded);
    // Reset before the first check, because a failing ASSERT leaves the test at once and the
    // pending look would then affect later tests.
    XmlPendingLook() = nullptr;

    // The users are still counted and still get a list as long as the source's; only its entries
    // are null.
    EXPECT_EQ(2u, count);
    const ConstRCPtr<LookList>& looks = users[0]->GetSkin()->GetLookList();
    ASSERT_TRUE(looks);
    ASSERT_EQ(3u, looks->GetCount());
    for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
        EXPECT_FALSE(*looks->GetAt(i));
    }
}

TEST_F(ApplyToUsersTest, NullArgumentsChangeNothing)
{
    // A null identifier or a null source is answered with a count of zero.
    EXPECT_EQ(0u, LSkinDescriptor::ApplyToUsers(nullptr, source, excluded));
    EXPECT_EQ(0u, LSkinDescriptor::ApplyToUsers(users[0]->GetSkin()->GetIdentifier(), nullptr, excluded));
}

} // namespace
} // namespace ZEK
