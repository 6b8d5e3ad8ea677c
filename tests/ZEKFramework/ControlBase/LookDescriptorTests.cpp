/*
 * Checks how looks are shared, named, ordered and copied. A base joins a client part with an
 * optional non-client list and optional text, and sits in a process-wide registry sorted by those
 * values and then by name. A look wraps one base and may carry replacement parts. The helpers
 * build inputs by value and read the registry back by index, while the fixture puts a fake skin
 * source behind name lookups and listings. The registry outlives a test but does not keep a base
 * alive, so tests use names of their own, hold their bases in local pointers and compare counts
 * with an earlier reading.
 */
#include "ZEKFramework/ControlBase/LookDescriptor.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using BasePtr = ConstRCPtr<LLookDescriptorBase>;
using LookPtr = ConstRCPtr<LLookDescriptor>;
using DockedPtr = ConstRCPtr<LDockedPart>;

using ZEK::Testing::Narrow;

WString WideOf(const std::string& text)
{
    return WString(text.c_str());
}

// A docked fill part of its own per name, so that tests do not meet each
// other's looks in the process-wide registry.
DockedPtr Docked(const char* partName, std::int32_t edges = 15)
{
    // Colour, size and resize mode are the same for every part made here, so the name and the
    // docking edges are what tell two results apart.
    const ConstRCPtr<LColorizer> colorizer = LColorizer::GetGenerated(ColorT<float>(0.25f, 0.5f, 0.75f, 1.0f),
                                                                      LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::GetOrCreateFill(
        WideOf(partName), colorizer, 4, 4, kResizeStretch, 1.0f, LImageLocation());
    DockPlacement placement;
    placement.edges = edges;
    return LDockedPart::GetOrCreate(part, placement);
}

ConstRCPtr<LNonClientList> List(const char* name, const DockedPtr& docked)
{
    LNonClientList::DockedPartArray parts;
    parts.Add(docked);
    return LNonClientList::GetOrCreate(WideOf(name), parts);
}

ConstRCPtr<LLookTextDescriptor> Text(float yAlignment)
{
    // Only yAlignment varies, so Text(0.0f) and Text(0.5f) differ in value, while two calls with
    // 0.5f give separate objects that compare equal.
    LookTextPlacement placement;
    placement.xRelEnd = 1.0f;
    placement.yRelEnd = 1.0f;
    placement.yAlignment = yAlignment;
    return LLookTextDescriptor::Create(placement, nullptr, nullptr);
}

// Every neighbouring pair of the registry in order, with the names for the
// failure text.
::testing::AssertionResult RegistryIsSorted()
{
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();
    // Starting at 1 keeps i - 1 in range and lets a registry of zero or one entry pass.
    for (std::uint32_t i = 1; i < count; ++i) {
        const BasePtr before = LLookDescriptorBase::GetRegistryEntry(i - 1);
        const BasePtr after = LLookDescriptorBase::GetRegistryEntry(i);
        // Both directions are asked. The first half requires that before is not after its
        // neighbour; the second rejects a relation that would also put after in front of before.
        if (!before->IsLessOrSame(after) || after->IsLess(before)) {
            return ::testing::AssertionFailure() << "\"" << Narrow(before->GetName()) << "\" is before \""
                                                 << Narrow(after->GetName()) << "\" at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// The registry index of base, or -1.
int RegistryIndex(const BasePtr& base)
{
    // Compares addresses, not values, because several bases may hold equal parts under different
    // names. The index is good only until the registry next changes.
    for (std::uint32_t i = 0; i < LLookDescriptorBase::GetRegistryCount(); ++i) {
        if (LLookDescriptorBase::GetRegistryEntry(i).Get() == base.Get()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<std::string> Names(const WStringArray& names)
{
    std::vector<std::string> result;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        result.push_back(Narrow(*names.GetAt(i)));
    }
    return result;
}

// Stored looks: a name list and, for some names, the look a load gives.
class FakeLookSource : public ISkinFileSource {
public:
    ConstRCPtr<LVisualPartDescriptor> LoadVisualPart(const WString&) override { return nullptr; }
    ConstRCPtr<LNonClientList> LoadNonClientList(const WString&) override { return nullptr; }
    ConstRCPtr<LLookDescriptorBase> LoadLook(const WString& name) override
    {
        // Counted before the lookup, so a name with no stored look counts as a load too.
        ++loads;
        const auto found = looks.find(Narrow(name));
        return found == looks.end() ? nullptr : found->second;
    }
    void GetPartNames(WStringArray&) override {}
    void GetNonClientListNames(WStringArray&) override {}
    void GetLookNames(WStringArray& names) override
    {
        // Names go out in the order the test gave them, duplicates included, so sorting and
        // merging are left to the caller.
        for (const std::string& name : lookNames) {
            names.Add(WideOf(name));
        }
    }

    // The list and the map are independent: a name can be listed without being loadable, or
    // loadable without being listed. A key in looks need not match the name of the base it yields.
    std::vector<std::string> lookNames;
    std::map<std::string, BasePtr> looks;
    int loads = 0;
};

// SetUp hands out the address of a member, so it must be withdrawn before the fixture is
// destroyed. gtest runs TearDown even when an ASSERT has ended the test body early, so neither the
// source nor a pending look carries over into the next test.
class LookDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override { SetSkinFileSource(&source); }
    void TearDown() override
    {
        SetSkinFileSource(nullptr);
        XmlPendingLook() = nullptr;
    }

    FakeLookSource source;
};

TEST_F(LookDescriptorTest, FindOrCreateInternsByValueUnderAGeneratedName)
{
    const DockedPtr client = Docked("LookInternClient");
    const ConstRCPtr<LNonClientList> list = List("LookInternFrame", Docked("LookInternEdge", 2));
    // Text descriptors are not interned: two objects with equal values.
    const BasePtr first = LLookDescriptorBase::FindOrCreate(client, list, Text(0.5f));
    const BasePtr second = LLookDescriptorBase::FindOrCreate(client, list, Text(0.5f));
    ASSERT_TRUE(first);
    EXPECT_EQ(second.Get(), first.Get());

    // The text form is client, list name and text joined by colons. A generated name is that same
    // text behind a '*', so it follows from the values alone.
    const std::string text = Narrow(client->ToString()) + ":LookInternFrame:" + Narrow(Text(0.5f)->ToString());
    EXPECT_EQ(Narrow(first->ToString()), text);
    EXPECT_EQ(Narrow(first->GetName()), "*" + text);

    // Changing the text or dropping the optional parts gives another base. The comparison by
    // address is sound because first is still held, so a new base cannot reuse its memory.
    EXPECT_NE(LLookDescriptorBase::FindOrCreate(client, list, Text(1.0f)).Get(), first.Get());
    EXPECT_NE(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr).Get(), first.Get());
    // The client part is the one mandatory value: without it there is no base, even with a list
    // and a text.
    EXPECT_FALSE(LLookDescriptorBase::FindOrCreate(nullptr, list, Text(0.5f)));
    EXPECT_TRUE(RegistryIsSorted());
}

TEST_F(LookDescriptorTest, CreateAdoptsTheGeneratedBaseOfItsValues)
{
    const DockedPtr client = Docked("LookAdoptClient");
    const BasePtr generated = LLookDescriptorBase::FindOrCreate(client, nullptr, Text(0.0f));
    ASSERT_TRUE(generated);
    // A copy is taken because the Create below renames this very object, after which its old name
    // could no longer be read from it.
    const WString generatedName = generated->GetName();
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();

    // The registry already has a base with these values under a '*' name, so Create gives that
    // object the requested name instead of inserting a second one. That is why the address and the
    // count stay the same.
    const BasePtr pressed = LLookDescriptorBase::Create(WString(u"LookAdoptPressed"), client, nullptr, Text(0.0f));
    EXPECT_EQ(pressed.Get(), generated.Get());
    EXPECT_FALSE(LLookDescriptorBase::FindByName(generatedName, false));
    EXPECT_EQ(Narrow(pressed->GetName()), "LookAdoptPressed");
    EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count);
    // Once adopted, the base is still what a search by value returns, and asking again for the
    // same name with the same values yields it rather than a refusal.
    EXPECT_EQ(LLookDescriptorBase::FindOrCreate(client, nullptr, Text(0.0f)).Get(), pressed.Get());
    EXPECT_EQ(LLookDescriptorBase::Create(WString(u"LookAdoptPressed"), client, nullptr, Text(0.0f)).Get(),
              pressed.Get());
    EXPECT_TRUE(RegistryIsSorted());
}

TEST_F(LookDescriptorTest, CreateRefusesUnusableNamesAndTakenNames)
{
    const DockedPtr client = Docked("LookRefuseClient");
    const DockedPtr other = Docked("LookRefuseOther");
    const BasePtr pressed = LLookDescriptorBase::Create(WString(u"LookRefusePressed"), client, nullptr, nullptr);
    ASSERT_TRUE(pressed);
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();

    // A taken name is refused when the values differ in any part, here first the client and then
    // the text. Next come a leading '*', which is kept for generated names, an empty name and a
    // missing client.
    EXPECT_FALSE(LLookDescriptorBase::Create(WString(u"LookRefusePressed"), other, nullptr, nullptr));
    EXPECT_FALSE(LLookDescriptorBase::Create(WString(u"LookRefusePressed"), client, nullptr, Text(0.0f)));
    EXPECT_FALSE(LLookDescriptorBase::Create(WString(u"*LookRefuse"), client, nullptr, nullptr));
    EXPECT_FALSE(LLookDescriptorBase::Create(WString(), client, nullptr, nullptr));
    EXPECT_FALSE(LLookDescriptorBase::Create(WString(u"LookRefuseNoClient"), nullptr, nullptr, nullptr));
    // A refusal must not leave a half-made entry behind.
    EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count);
}

TEST_F(LookDescriptorTest, EqualValuesAreOrderedByName)
{
    const DockedPtr client = Docked("LookOrderClient");
    // B is created before A so that the expected order cannot come from insertion order. B already
    // has a name of its own, so creating A does not adopt it and a second base with equal values
    // appears.
    const BasePtr b = LLookDescriptorBase::Create(WString(u"LookOrderB"), client, nullptr, nullptr);
    const BasePtr a = LLookDescriptorBase::Create(WString(u"LookOrderA"), client, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    // IsEqual looks at the parts and ignores the name, while IsLess falls back to the name when
    // the parts are equal. Two bases can therefore be equal and still have a strict order.
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_TRUE(a->IsLess(b));
    EXPECT_FALSE(b->IsLess(a));
    EXPECT_TRUE(a->IsLessOrSame(a));
    EXPECT_FALSE(a->IsLess(a));
    // A null argument makes all three comparisons false, so a false IsLess does not imply that the
    // reverse order holds.
    EXPECT_FALSE(a->IsLess(nullptr));
    EXPECT_FALSE(a->IsLessOrSame(nullptr));
    EXPECT_FALSE(a->IsEqual(nullptr));
    // The two are direct neighbours because no other base uses this client part.
    EXPECT_EQ(RegistryIndex(b), RegistryIndex(a) + 1);
    // The first in name order is the one found by value.
    EXPECT_EQ(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr).Get(), a.Get());
}

TEST_F(LookDescriptorTest, PartsDecideTheOrderBeforeTheName)
{
    const DockedPtr client = Docked("LookPartsClient");
    const ConstRCPtr<LNonClientList> list = List("LookPartsFrame", Docked("LookPartsEdge", 4));
    // The names run against the expected order: the base without list or text is called Z, yet has
    // to come before A and B. An absent list or text sorts before a present one.
    const BasePtr bare = LLookDescriptorBase::Create(WString(u"LookPartsZ"), client, nullptr, nullptr);
    const BasePtr framed = LLookDescriptorBase::Create(WString(u"LookPartsA"), client, list, nullptr);
    const BasePtr labelled = LLookDescriptorBase::Create(WString(u"LookPartsB"), client, nullptr, Text(0.0f));
    ASSERT_TRUE(bare && framed && labelled);
    EXPECT_TRUE(bare->IsLess(framed));
    EXPECT_TRUE(bare->IsLess(labelled));
    EXPECT_FALSE(bare->IsEqual(framed));
    EXPECT_FALSE(framed->IsEqual(labelled));
    EXPECT_LT(RegistryIndex(bare), RegistryIndex(framed));
    EXPECT_TRUE(RegistryIsSorted());
}

TEST_F(LookDescriptorTest, ReleasingTheLastHolderLeavesTheRegistry)
{
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();
    {
        // The registry entry lasts as long as some holder does. Both base and look hold the
        // object, so the entry goes when the inner scope ends and the count returns to its first
        // value.
        const BasePtr base =
            LLookDescriptorBase::Create(WString(u"LookReleased"), Docked("LookReleasedClient"), nullptr, nullptr);
        ASSERT_TRUE(base);
        EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count + 1);
        const LookPtr look = LLookDescriptor::Create(base);
        EXPECT_EQ(LLookDescriptorBase::FindByName(WString(u"LookReleased"), false).Get(), base.Get());
    }
    EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count);
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"LookReleased"), false));
}

TEST_F(LookDescriptorTest, FindByNameIsExactAndLoadsOnlyWhenAsked)
{
    const DockedPtr client = Docked("LookFindClient");
    const BasePtr found = LLookDescriptorBase::Create(WString(u"LookFind"), client, nullptr, nullptr);
    const BasePtr stored = LLookDescriptorBase::Create(WString(u"LookFindStored"), client, nullptr, Text(0.0f));
    // The key differs from the stored base's own name, so getting this base back for LookFindFile
    // shows that it came through the source and not from a registered name.
    source.looks["LookFindFile"] = stored;

    // A registered name is answered from the registry even when loading is allowed, so the load
    // counter stays at zero. Matching is case-sensitive, as the lower-case form shows.
    EXPECT_EQ(LLookDescriptorBase::FindByName(WString(u"LookFind"), true).Get(), found.Get());
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"lookfind"), false));
    EXPECT_EQ(source.loads, 0);
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"LookFindFile"), false));
    EXPECT_EQ(source.loads, 0);
    EXPECT_EQ(LLookDescriptorBase::FindByName(WString(u"LookFindFile"), true).Get(), stored.Get());
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"LookFindMissing"), true));
    // The two loads are LookFindFile and LookFindMissing; the failed one counts as well. The
    // lookups with false never reached the source.
    EXPECT_EQ(source.loads, 2);

    SetSkinFileSource(nullptr);
    // Without a source, permission to load changes nothing and the result is null.
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"LookFindFile"), true));
}

TEST_F(LookDescriptorTest, GetAllNamesListsRegisteredAndStoredNamesOnce)
{
    const DockedPtr client = Docked("LookNamesClient");
    const BasePtr generated = LLookDescriptorBase::FindOrCreate(client, nullptr, Text(0.25f));
    const BasePtr named = LLookDescriptorBase::Create(WString(u"LookNamesB"), client, nullptr, nullptr);
    // The names are given in falling order, and LookNamesB is also registered, so the listing has
    // to sort them and merge the two origins.
    source.lookNames = {"LookNamesC", "LookNamesB", "LookNamesA"};

    WStringArray names;
    // The output array starts with an entry to show that GetAllNames replaces the content instead
    // of appending to it.
    names.Add(WString(u"left over"));
    const std::uint32_t count = LLookDescriptorBase::GetAllNames(names, false);
    const std::vector<std::string> listed = Names(names);
    EXPECT_EQ(count, listed.size());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "LookNamesB"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "LookNamesA"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "LookNamesC"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "left over"), 0);
    for (const std::string& name : listed) {
        EXPECT_NE(name.front(), '*') << name;
    }

    // The flag adds the generated names. The same array is passed again, so a call that did not
    // clear it would count names twice.
    LLookDescriptorBase::GetAllNames(names, true);
    const std::vector<std::string> all = Names(names);
    EXPECT_EQ(std::count(all.begin(), all.end(), Narrow(generated->GetName())), 1);
    const auto generatedNames =
        std::count_if(all.begin(), all.end(), [](const std::string& name) { return name.front() == '*'; });
    // The longer listing may exceed the shorter one by the '*' names and nothing else.
    EXPECT_EQ(all.size(), listed.size() + static_cast<std::size_t>(generatedNames));
}

TEST_F(LookDescriptorTest, RenameRefusesUnusableNamesAndUnknownLooks)
{
    const DockedPtr client = Docked("LookRenameClient");
    const BasePtr base = LLookDescriptorBase::Create(WString(u"LookRename"), client, nullptr, nullptr);
    const BasePtr other = LLookDescriptorBase::Create(WString(u"LookRenameOther"), client, nullptr, Text(0.0f));
    // This name exists in the source's list alone, with no look behind it. It serves below both as
    // a taken new name and as an old name that is not registered.
    source.lookNames = {"LookRenameStored"};

    struct Case {
        const char16_t* oldName;
        const char16_t* newName;
        ZEKRESULT result;
    };
    // E_INVALIDARG stands for a bad new name: registered, listed by the source, unchanged, empty
    // or starting with '*'. E_FAIL means that no registered base has the old name, even if the
    // source lists it.
    const Case cases[] = {
        {u"LookRename", u"LookRenameOther", E_INVALIDARG}, {u"LookRename", u"LookRenameStored", E_INVALIDARG},
        {u"LookRename", u"LookRename", E_INVALIDARG},      {u"LookRename", u"", E_INVALIDARG},
        {u"LookRename", u"*LookRename", E_INVALIDARG},     {u"LookRenameMissing", u"LookRenameNew", E_FAIL},
        {u"LookRenameStored", u"LookRenameNew", E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.newName)));
        EXPECT_EQ(LLookDescriptorBase::Rename(WString(c.oldName), WString(c.newName)), c.result);
    }
    // None of the refused calls may have touched the name.
    EXPECT_EQ(Narrow(base->GetName()), "LookRename");

    // A rename changes the object in place, so existing holders see the new name and the old one
    // stops resolving.
    EXPECT_EQ(LLookDescriptorBase::Rename(WString(u"LookRename"), WString(u"LookRenamed")), S_OK);
    EXPECT_EQ(Narrow(base->GetName()), "LookRenamed");
    EXPECT_EQ(LLookDescriptorBase::FindByName(WString(u"LookRenamed"), false).Get(), base.Get());
    EXPECT_FALSE(LLookDescriptorBase::FindByName(WString(u"LookRename"), false));
}

TEST_F(LookDescriptorTest, RenameKeepsTheRegistrySorted)
{
    // Equal values: the name alone orders the three, so each rename below
    // moves a base past the others.
    const DockedPtr client = Docked("LookResortClient");
    const BasePtr a = LLookDescriptorBase::Create(WString(u"LookResortA"), client, nullptr, nullptr);
    const BasePtr b = LLookDescriptorBase::Create(WString(u"LookResortB"), client, nullptr, nullptr);
    const BasePtr c = LLookDescriptorBase::Create(WString(u"LookResortC"), client, nullptr, nullptr);
    const BasePtr generated = LLookDescriptorBase::FindOrCreate(Docked("LookResortOther"), nullptr, nullptr);
    ASSERT_TRUE(a && b && c && generated);
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();

    // The order goes from A, B, C to B, C, D. The object held in a is now D and must stand
    // directly after c.
    ASSERT_EQ(LLookDescriptorBase::Rename(WString(u"LookResortA"), WString(u"LookResortD")), S_OK);
    EXPECT_TRUE(RegistryIsSorted());
    EXPECT_EQ(RegistryIndex(c), RegistryIndex(b) + 1);
    EXPECT_EQ(RegistryIndex(a), RegistryIndex(c) + 1);

    // C becomes 0, which sorts before the letters, so the order is now 0, B, D, held in c, b and
    // a.
    ASSERT_EQ(LLookDescriptorBase::Rename(WString(u"LookResortC"), WString(u"LookResort0")), S_OK);
    EXPECT_TRUE(RegistryIsSorted());
    EXPECT_EQ(RegistryIndex(b), RegistryIndex(c) + 1);

    // A generated name is accepted as the old name, so a base can gain a proper name this way. The
    // entry is moved, not added, and the count stays put.
    ASSERT_EQ(LLookDescriptorBase::Rename(generated->GetName(), WString(u"LookResortNamed")), S_OK);
    EXPECT_TRUE(RegistryIsSorted());
    EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count);

    // Lookups by value rely on the order: the first in name order is found,
    // and a new name for the same values lands after its neighbours.
    EXPECT_EQ(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr).Get(), c.Get());
    const BasePtr e = LLookDescriptorBase::Create(WString(u"LookResortE"), client, nullptr, nullptr);
    EXPECT_EQ(RegistryIndex(e), RegistryIndex(a) + 1);
    EXPECT_TRUE(RegistryIsSorted());
}

TEST_F(LookDescriptorTest, RegisterInsertsAHandBuiltBaseOnce)
{
    const DockedPtr client = Docked("LookRegisterClient");
    const BasePtr before = LLookDescriptorBase::Create(WString(u"LookRegisterB"), client, nullptr, nullptr);
    const std::uint32_t count = LLookDescriptorBase::GetRegistryCount();
    {
        // Calling the constructor directly gives an unregistered base, here still without a client
        // part, and a look can already be made on it.
        const RCPtr<LLookDescriptorBase> built(
            new LLookDescriptorBase(WString(u"LookRegisterA"), nullptr, nullptr, nullptr));
        const LookPtr pending = LLookDescriptor::Create(built);
        // The client has to be set before Register, because the parts decide the sorted position.
        // Set afterwards, it would leave the entry where its values no longer belong.
        built->SetClientPart(client);
        LLookDescriptorBase::Register(built);
        // Registering the same object again and registering null are both without effect, so the
        // three calls add one entry.
        LLookDescriptorBase::Register(built);
        LLookDescriptorBase::Register(nullptr);
        EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count + 1);
        EXPECT_EQ(LLookDescriptorBase::FindByName(WString(u"LookRegisterA"), false).Get(), built.Get());
        EXPECT_EQ(RegistryIndex(before), RegistryIndex(built) + 1);
        EXPECT_TRUE(RegistryIsSorted());
    }
    // A base that came in through Register leaves the registry with its last holder, just like one
    // made by Create.
    EXPECT_EQ(LLookDescriptorBase::GetRegistryCount(), count);
}

TEST_F(LookDescriptorTest, LookDescriptorCarriesReplacementParts)
{
    const DockedPtr client = Docked("LookUseClient");
    const BasePtr base = LLookDescriptorBase::Create(WString(u"LookUse"), client, nullptr, Text(0.0f));
    EXPECT_FALSE(LLookDescriptor::Create(nullptr));

    const LookPtr look = LLookDescriptor::Create(base);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->GetBase().Get(), base.Get());
    // The getters report replacements only. They are null here although the base has a client part
    // and a text, so null means that the base's own part is not replaced.
    EXPECT_FALSE(look->GetClientPart());
    EXPECT_FALSE(look->GetNonClientList());
    EXPECT_FALSE(look->GetText());
    EXPECT_EQ(Narrow(look->ToString()), Narrow(base->ToString()));

    const DockedPtr replacement = Docked("LookUseReplacement");
    const ConstRCPtr<LNonClientList> list = List("LookUseFrame", Docked("LookUseEdge", 8));
    // Both pointers refer to one object, so changes made through editable are visible through
    // look.
    const RCPtr<LLookDescriptor> editable(ConstCastRCPtr(look));
    // The shared empty text is a real replacement and differs from null, which stands for no
    // replacement.
    EXPECT_EQ(editable->SetParts(replacement, list, LLookTextDescriptor::GetEmpty()), S_OK);
    EXPECT_EQ(look->GetClientPart().Get(), replacement.Get());
    EXPECT_EQ(look->GetNonClientList().Get(), list.Get());
    EXPECT_EQ(look->GetText().Get(), LLookTextDescriptor::GetEmpty().Get());
    // SetParts sets the three together; null clears an earlier replacement instead of keeping it.
    EXPECT_EQ(editable->SetParts(nullptr, nullptr, nullptr), S_OK);
    EXPECT_FALSE(look->GetClientPart());
    EXPECT_FALSE(look->GetText());
}

TEST_F(LookDescriptorTest, CreateLookListHasEmptyEntriesToFill)
{
    // A count of zero still gives a list object, just one without entries.
    EXPECT_EQ(CreateLookList(0)->GetCount(), 0u);
    const RCPtr<LookList> looks = CreateLookList(3);
    ASSERT_EQ(looks->GetCount(), 3u);
    for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
        EXPECT_FALSE(*looks->GetAt(i));
    }
    const BasePtr base =
        LLookDescriptorBase::Create(WString(u"LookListEntry"), Docked("LookListEntryClient"), nullptr, nullptr);
    *looks->GetAt(1) = RCPtr<LLookDescriptor>(ConstCastRCPtr(LLookDescriptor::CreateFromBase(base)));
    EXPECT_EQ((*looks->GetAt(1))->GetBase().Get(), base.Get());
    EXPECT_FALSE(LLookDescriptor::CreateFromBase(nullptr));
    // Both temporaries live until the end of the full expression, so the two lists exist at once
    // and different addresses prove different objects.
    EXPECT_NE(CreateLookList(1).Get(), CreateLookList(1).Get()) << "a new list each time";
}

TEST_F(LookDescriptorTest, CopyWithAndWithoutParts)
{
    const DockedPtr client = Docked("LookCopyClient");
    const BasePtr base = LLookDescriptorBase::Create(WString(u"LookCopy"), client, nullptr, nullptr);
    const RCPtr<LLookDescriptor> look(ConstCastRCPtr(LLookDescriptor::Create(base)));
    const DockedPtr replacement = Docked("LookCopyReplacement");
    const ConstRCPtr<LLookTextDescriptor> text = Text(0.75f);
    look->SetParts(replacement, nullptr, text);
    // The tag is set only to show that neither kind of copy takes it over.
    look->SetTag(LLookDescriptor::Create(base));

    // With false the copy is a new look that shares the base and the replacement parts by pointer;
    // an unset list stays unset.
    const LookPtr full = look->Copy(false);
    ASSERT_TRUE(full);
    EXPECT_NE(full.Get(), look.Get());
    EXPECT_EQ(full->GetBase().Get(), base.Get());
    EXPECT_EQ(full->GetClientPart().Get(), replacement.Get());
    EXPECT_FALSE(full->GetNonClientList());
    EXPECT_EQ(full->GetText().Get(), text.Get());
    EXPECT_FALSE(full->GetTag());

    // With true the replacements are dropped and only the base is carried over.
    const LookPtr bare = look->Copy(true);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetBase().Get(), base.Get());
    EXPECT_FALSE(bare->GetClientPart());
    EXPECT_FALSE(bare->GetText());
    EXPECT_FALSE(bare->GetTag());

    // Create refuses a null base, so the constructor is the way to reach this state, and held
    // takes ownership of the raw pointer. Such a look has an empty text form and cannot be copied.
    const LLookDescriptor* withoutBase = new LLookDescriptor(nullptr);
    const LookPtr held(withoutBase);
    EXPECT_FALSE(held->Copy(false));
    EXPECT_EQ(Narrow(held->ToString()), "");
}

TEST_F(LookDescriptorTest, CopyIsNullWhileTheXmlReaderHoldsAPendingLook)
{
    const BasePtr base =
        LLookDescriptorBase::Create(WString(u"LookPending"), Docked("LookPendingClient"), nullptr, nullptr);
    const LookPtr look = LLookDescriptor::Create(base);
    // XmlPendingLook gives access to a shared slot. The look put there is a different object from
    // the one copied, so Copy is blocked by the slot being filled, whichever look is in it, and
    // works again once it is cleared.
    XmlPendingLook() = LLookDescriptor::Create(base);
    EXPECT_FALSE(look->Copy(false));
    EXPECT_FALSE(look->Copy(true));
    XmlPendingLook() = nullptr;
    EXPECT_TRUE(look->Copy(false));
}

} // namespace
} // namespace ZEK
