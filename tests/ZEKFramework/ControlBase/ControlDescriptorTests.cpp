/*
 * Exercises control descriptors, from their identity and naming through layout order, skins,
 * duplication and fonts to the operations that reach across the registry of live descriptors or
 * down a tree. Small builders at the top make controls named under Test.Panel:SkinA and a panel
 * wearing that skin, so that sub-controls and panel fit together in the tests. Many checks compare
 * addresses, because whether an object is shared, copied or interned is part of the behaviour
 * under test. The registry and the loaded application description are process-wide state, so a
 * test has to release its descriptors, break up cycles and clear the description before later
 * tests run.
 */
#include "ZEKFramework/ControlBase/ControlDescriptor.h"

#include "Support/Narrow.h"
#include "Support/StandInApplicationServices.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Renderer/Font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using ControlPtr = ConstRCPtr<LControlDescriptor>;
using MutableControl = RCPtr<LControlDescriptor>;
using SkinPtr = ConstRCPtr<LSkinDescriptor>;
using ControlArray = RCPtrArray<LControlDescriptor, 1, 0>;

using ZEK::Testing::Narrow;

WString W(const char* text)
{
    return WString(text);
}

// Scans the registry and compares addresses without dereferencing the argument. The caller may
// therefore ask about an object that has already been released, as the registry test does with a
// plain pointer.
bool IsRegistered(const LControlDescriptor* descriptor)
{
    for (std::uint32_t i = 0; i < LControlDescriptor::GetRegistryCount(); ++i) {
        if (LControlDescriptor::GetRegistryEntry(i).Get() == descriptor) {
            return true;
        }
    }
    return false;
}

// Makes a fresh layout with just the order set. Two calls with the same number give objects equal
// in value but different in address, which the SetLayoutDescriptor test uses to tell keeping a
// layout from replacing it.
ConstRCPtr<LLayoutDescriptor> Layout(std::int32_t layoutOrder)
{
    const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    layout->layoutOrder = layoutOrder;
    return layout;
}

// A sub-control of the skin Test.Panel:SkinA.
MutableControl Sub(const char* name, const ConstRCPtr<LLayoutDescriptor>& layout = nullptr)
{
    const MutableControl control(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W(name), W("Test.Panel"), W("SkinA"))));
    // SetLayoutDescriptor answers null with E_INVALIDARG, so a missing layout is left out here.
    // Such a control has no layout at all and sorts behind the ones that have one.
    if (layout) {
        control->SetLayoutDescriptor(layout);
    }
    return control;
}

// A control of class Test.Panel wearing a skin SkinA of its own.
MutableControl Panel(const char* name = "panel")
{
    const MutableControl panel(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Panel"), W(name), W("Test.Window"), W("Main"))));
    // The panel already has an identifier, so it wears a copy of this skin that names the panel as
    // its owner. Later calls must go through panel->GetSkin() to reach the skin in use.
    panel->SetSkin(LSkinDescriptor::Create(W("SkinA"), W("Test.Panel")));
    return panel;
}

// Lists the names in the order of the stored list, unsorted, so that comparing the result checks
// positions as well as membership. GetAt yields a pointer to the smart pointer, hence the extra
// dereference.
std::vector<std::string> Names(const LControlDescriptor& control)
{
    std::vector<std::string> names;
    const auto& list = control.GetSubControls();
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
        names.push_back(Narrow((*list->GetAt(i))->GetName()));
    }
    return names;
}

// A shared array of controls (pass *ControlDescriptorArray(...) where an array is taken).
RCPtr<LSkinDescriptor::SubControlList> ControlDescriptorArray(const std::vector<ControlPtr>& controls)
{
    // The controls are added in the order given, with no sorting by layout. Tests use this to set
    // up lists that are deliberately out of order, such as b, a, c with orders 3, 1 and none.
    const RCPtr<LSkinDescriptor::SubControlList> array(new LSkinDescriptor::SubControlList());
    for (const ControlPtr& control : controls) {
        array->Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(control)));
    }
    return array;
}

// Empties the sub-control lists of controls, so that trees with cycles are
// released.
void Untangle(const std::vector<ControlPtr>& controls)
{
    // Reference counts in a cycle do not reach zero by themselves. Descriptors left over would
    // stay in the registry and could be counted by later tests, for example where RenameClass
    // expects exactly one match for Test.Panel.
    for (const ControlPtr& control : controls) {
        if (control->GetSkin()) {
            RCPtr<LSkinDescriptor>(ConstCastRCPtr(control->GetSkin()))->SetSubControls(ControlArray());
        }
    }
}

// Builds a table with one entry holding one text under key 9. Calls with the same arguments give
// separate tables with equal entries, so a test can tell sharing a table from merely having the
// same content.
ConstRCPtr<LStringTable> Table(const char* id, const char* text)
{
    LStringTable::EntryMap entries;
    entries[W(id)].texts[9] = W(text);
    return LStringTable::Create(entries);
}

TEST(ControlDescriptor, ConstructionAndIdentity)
{
    const ControlPtr control = LControlDescriptor::Create(W("Test.Button"), W("ok"), W("Test.Panel"), W("SkinA"));
    ASSERT_TRUE(control->GetIdentifier());
    EXPECT_EQ("Test.Panel:SkinA:ok", Narrow(control->GetIdentifier()->ToString()));
    EXPECT_EQ("ok", Narrow(control->GetName()));
    EXPECT_EQ("Test.Button", Narrow(control->GetClassName()));
    EXPECT_EQ("Test.Panel", Narrow(control->GetOwnerClassName()));
    EXPECT_EQ("SkinA", Narrow(control->GetOwnerSkinName()));
    EXPECT_FALSE(control->GetSkin());
    EXPECT_FALSE(control->GetLayout());
    EXPECT_FALSE(control->GetCreateParams());
    EXPECT_FALSE(control->GetStringTable());
    EXPECT_EQ(nullptr, control->GetCreateFunction());
    // A font descriptor is present from the start, unlike skin, layout, create parameters and
    // string table. Its style of -1 means unset: CreateFont then takes the style of the
    // application's default font.
    ASSERT_TRUE(control->GetFont());
    EXPECT_EQ(0, control->GetFont()->xOverflow);
    EXPECT_EQ(0, control->GetFont()->yOverflow);
    EXPECT_EQ(-1, control->GetFont()->style);

    // An owner class without an owner skin name is not enough for an identifier. Name, owner class
    // and owner skin then read back empty, although "ok" and "Test.Panel" were passed in.
    const ControlPtr unowned = LControlDescriptor::Create(W("Test.Button"), W("ok"), W("Test.Panel"), WString());
    EXPECT_FALSE(unowned->GetIdentifier());
    EXPECT_TRUE(unowned->GetName().IsEmpty());
    EXPECT_TRUE(unowned->GetOwnerClassName().IsEmpty());
    EXPECT_TRUE(unowned->GetOwnerSkinName().IsEmpty());

    WStringArray suffixes;
    suffixes.Add(W("x"));
    const ConstRCPtr<LAppSkin> appSkin =
        LAppSkin::Create(AppSkinName(W("Skin1"), suffixes), nullptr, nullptr, ControlArray());
    const ControlPtr appLevel = LControlDescriptor::Create(W("Test.Main"), W("main"), appSkin);
    // At the application level "-App-" stands where the owner class would be, and the suffix is
    // joined to the skin name: Skin1 with suffix x gives "Skin1--x".
    EXPECT_EQ("-App-:Skin1--x:main", Narrow(appLevel->GetIdentifier()->ToString()));
    EXPECT_TRUE(appLevel->GetOwnerClassName().IsEmpty());
}

TEST(ControlDescriptor, SetClassNameRenamesTheSkinItWears)
{
    const struct {
        const char* className;
        ZEKRESULT result;
        const char* classAfter;
    } cases[] = {
        {"", E_INVALIDARG, "Test.Panel"},
        {"Test.Panel", S_FALSE, "Test.Panel"},
        {"test.panel", S_OK, "test.panel"}, // case-sensitive: a new class
        {"Test.Frame", S_OK, "Test.Frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const MutableControl panel = Panel();
        // Plain addresses taken before the call let the checks below tell a rename in place from a
        // replacement by a new skin or identifier object.
        const LSkinDescriptor* skin = panel->GetSkin().Get();
        const LControlIdentifier* identifier = panel->GetIdentifier().Get();
        EXPECT_EQ(c.result, panel->SetClassName(W(c.className)));
        EXPECT_EQ(c.classAfter, Narrow(panel->GetClassName()));
        // The same skin object, now identified under the class, keeping its name.
        EXPECT_EQ(skin, panel->GetSkin().Get());
        // Identifiers are interned, so creating one from the same class and skin name returns the
        // existing object. Comparing addresses is therefore a full comparison of identity.
        EXPECT_EQ(LSkinIdentifier::Create(W(c.classAfter), W("SkinA")).Get(), skin->GetIdentifier().Get());
        EXPECT_EQ(identifier, panel->GetIdentifier().Get()) << "the control keeps its identity";
    }

    const MutableControl bare(ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W("ok"), W(""), W(""))));
    EXPECT_EQ(S_OK, bare->SetClassName(W("Test.Label")));
    EXPECT_EQ("Test.Label", Narrow(bare->GetClassName()));
    EXPECT_FALSE(bare->GetSkin()) << "no skin is made for the rename";
}

TEST(ControlDescriptor, SetNameKeepsTheOwnerSkin)
{
    const struct {
        const char* name;
        ZEKRESULT result;
        const char* identifierAfter;
    } cases[] = {
        {"", E_INVALIDARG, "Test.Window:Main:panel"},
        {"panel", S_FALSE, "Test.Window:Main:panel"},
        {"Panel", S_OK, "Test.Window:Main:Panel"}, // case-sensitive: a new name
        {"sidebar", S_OK, "Test.Window:Main:sidebar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new panel for each case keeps a rename from leaking into the next one. Otherwise the
        // S_FALSE case, which needs the name to be "panel" still, would depend on the order of the
        // table.
        const MutableControl panel = Panel();
        const ControlPtr child = Sub("child");
        panel->InsertSubControl(child);
        EXPECT_EQ(c.result, panel->SetName(W(c.name)));
        ASSERT_TRUE(panel->GetIdentifier());
        EXPECT_EQ(c.identifierAfter, Narrow(panel->GetIdentifier()->ToString()));
        EXPECT_EQ(panel->GetIdentifier().Get(),
                  LControlIdentifier::Create(W("Test.Window"), W("Main"), panel->GetName()).Get())
            << "the interned identifier";
        EXPECT_EQ(panel->GetIdentifier().Get(), panel->GetSkin()->GetOwner().Get()) << "the skin follows";
        EXPECT_EQ("Test.Panel:SkinA:child", Narrow(child->GetIdentifier()->ToString()))
            << "sub-controls are named in the skin, not under the control";
    }

    const MutableControl unnamed(ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W(""), W(""), W(""))));
    // SetName builds the new identifier from the owner names of the old one. With no identifier
    // there is nothing to build on, so the call fails and does not invent an owner.
    EXPECT_EQ(E_FAIL, unnamed->SetName(W("ok")));
    EXPECT_FALSE(unnamed->GetIdentifier());

    // An application-level control stays at the application level.
    const ConstRCPtr<LAppSkin> appSkin =
        LAppSkin::Create(AppSkinName(W("Skin1"), WStringArray()), nullptr, nullptr, ControlArray());
    const MutableControl main(ConstCastRCPtr(LControlDescriptor::Create(W("Test.Main"), W("main"), appSkin)));
    EXPECT_EQ(S_OK, main->SetName(W("mainWindow")));
    // A control created afresh under the new name for the same application skin must share the
    // interned identifier, which shows that the rename kept the application-level owner.
    EXPECT_EQ(main->GetIdentifier().Get(),
              LControlDescriptor::Create(W("Test.Main"), W("mainWindow"), appSkin)->GetIdentifier().Get());
}

TEST(ControlDescriptor, RegistryKeepsCreationOrderAndLosesReleasedDescriptors)
{
    // Counts are taken relative to this value, since the registry spans the process and may hold
    // descriptors from elsewhere. Creating z before a shows that entries follow creation and not
    // the alphabet.
    const std::uint32_t before = LControlDescriptor::GetRegistryCount();
    ControlPtr z = Sub("z");
    ControlPtr a = Sub("a");
    EXPECT_EQ(before + 2, LControlDescriptor::GetRegistryCount());
    EXPECT_EQ(z.Get(), LControlDescriptor::GetRegistryEntry(before).Get());
    EXPECT_EQ(a.Get(), LControlDescriptor::GetRegistryEntry(before + 1).Get());

    // A descriptor held by a skin's list stays registered until the list lets go.
    MutableControl panel = Panel();
    panel->InsertSubControl(z);
    // A plain pointer holds no reference, so after z.Reset() the panel's list is the sole owner.
    // Releasing the panel then releases z as well, and the address serves purely for the lookup.
    const LControlDescriptor* zObject = z.Get();
    z.Reset();
    EXPECT_TRUE(IsRegistered(zObject));
    panel.Reset();
    EXPECT_FALSE(IsRegistered(zObject));
    a.Reset();
    EXPECT_EQ(before, LControlDescriptor::GetRegistryCount());
}

TEST(ControlDescriptor, InsertSubControlKeepsSubControlOrder)
{
    // The value returned is the index at which the control landed. In turn the list becomes b; z
    // b; z a b; z a b free; z a b c free; A z a b c free; and finally A z a ab b c free, where ab
    // lands at 3 between a and b, all three of order 2.
    const MutableControl panel = Panel();
    EXPECT_EQ(0, panel->InsertSubControl(Sub("b", Layout(2))));
    EXPECT_EQ(0, panel->InsertSubControl(Sub("z", Layout(1))));
    EXPECT_EQ(1, panel->InsertSubControl(Sub("a", Layout(2))));
    EXPECT_EQ(3, panel->InsertSubControl(Sub("free")));
    // After everything with a layout, before everything without.
    EXPECT_EQ(3, panel->InsertSubControl(Sub("c", Layout(7))));
    EXPECT_EQ(0, panel->InsertSubControl(Sub("A", Layout(1))));
    // Equal orders: by name.
    EXPECT_EQ(3, panel->InsertSubControl(Sub("ab", Layout(2))));
    EXPECT_EQ((std::vector<std::string>{"A", "z", "a", "ab", "b", "c", "free"}), Names(*panel));
    EXPECT_EQ(E_INVALIDARG, panel->InsertSubControl(nullptr));
}

TEST(ControlDescriptor, SetSubControlOrdersResortsOrFailsForUnknownNames)
{
    const MutableControl panel = Panel();
    // SetSubControls takes the list as it stands, so the panel starts out unsorted as b, a, c. The
    // failing call below must leave that order alone, while the successful one sorts the whole
    // list.
    RCPtr<LSkinDescriptor>(ConstCastRCPtr(panel->GetSkin()))
        ->SetSubControls(*ControlDescriptorArray({Sub("b", Layout(3)), Sub("a", Layout(1)), Sub("c")}));

    EXPECT_EQ(E_FAIL, panel->SetSubControlOrders(W("nobody"), 0, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), Names(*panel));

    // The control c had no layout and receives one with order 2. Sorting gives a (1), c (2), b
    // (3), so c is found at index 1 afterwards. The three numbers are layout order, tab stop and
    // z-order.
    EXPECT_EQ(S_OK, panel->SetSubControlOrders(W("c"), 2, 4, 6));
    EXPECT_EQ((std::vector<std::string>{"a", "c", "b"}), Names(*panel));
    const ConstRCPtr<LLayoutDescriptor>& layout = (*panel->GetSubControls()->GetAt(1))->GetLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ(2, layout->layoutOrder);
    EXPECT_EQ(4, layout->tabStop);
    EXPECT_EQ(6, layout->zOrder);
}

TEST(ControlDescriptor, SetSubControlOrdersLeavesASharedLayoutAlone)
{
    const MutableControl panel = Panel();
    const MutableControl b = Sub("b", Layout(1));
    panel->InsertSubControl(b);
    // Duplicate hands on the same layout object, which the next line asserts as the starting
    // condition. Changing the orders of b must then give b a different layout object, since a
    // write to the shared one would turn the twin's order from 1 into 5 as well.
    const ControlPtr twin = b->Duplicate(WString());
    ASSERT_EQ(b->GetLayout().Get(), twin->GetLayout().Get());

    EXPECT_EQ(S_OK, panel->SetSubControlOrders(W("b"), 5, 0, 0));
    EXPECT_EQ(5, b->GetLayout()->layoutOrder);
    EXPECT_EQ(1, twin->GetLayout()->layoutOrder);
}

TEST(ControlDescriptor, TakeSubControlAt)
{
    const MutableControl panel = Panel();
    const MutableControl a = Sub("a", Layout(1));
    panel->InsertSubControl(a);
    panel->InsertSubControl(Sub("b", Layout(2)));

    ControlPtr taken;
    EXPECT_EQ(1, panel->TakeSubControlAt(0, taken));
    EXPECT_EQ(a.Get(), taken.Get());
    EXPECT_EQ((std::vector<std::string>{"b"}), Names(*panel));
    // One control is left, so index 1 is just past the end. A bad index is reported by an
    // exception here, unlike the bad arguments elsewhere that come back as a result code.
    EXPECT_THROW(panel->TakeSubControlAt(1, taken), std::out_of_range);
}

TEST(ControlDescriptor, DescriptorWithoutSkin)
{
    const MutableControl bare = Sub("bare");
    // GetSubControls returns an empty list and not null for a control without a skin, so callers
    // can ask for the count without checking first.
    EXPECT_EQ(0u, bare->GetSubControls()->GetCount());
    EXPECT_EQ(E_FAIL, bare->SetSubControlOrders(W("x"), 1, 1, 1));
    EXPECT_FALSE(bare->Duplicate(W("copy"))->GetSkin());
    // An empty skin name does not match a control that wears no skin, even though the class is
    // right.
    EXPECT_FALSE(bare->FindByClassAndSkin(W("Test.Button"), WString()));

    // Adding a sub-control gives it an empty skin of its class, owned by it.
    EXPECT_EQ(0, bare->AddSubControlCopy(Sub("child", Layout(1))));
    ASSERT_TRUE(bare->GetSkin());
    EXPECT_EQ("Test.Button", Narrow(bare->GetSkin()->GetClassName()));
    EXPECT_TRUE(bare->GetSkin()->GetSkinName().IsEmpty());
    EXPECT_EQ(bare->GetIdentifier().Get(), bare->GetSkin()->GetOwner().Get());
    // The two colons in a row come from the empty name of the skin just made: class Test.Button,
    // no skin name, then child. The copy is identified under this skin and not under
    // Test.Panel:SkinA, where Sub had placed the original.
    EXPECT_EQ("Test.Button::child", Narrow((*bare->GetSubControls()->GetAt(0))->GetIdentifier()->ToString()));
}

TEST(ControlDescriptor, SetLayoutDescriptor)
{
    const MutableControl control = Sub("c");
    EXPECT_EQ(E_INVALIDARG, control->SetLayoutDescriptor(nullptr));
    EXPECT_FALSE(control->GetLayout());
    const ConstRCPtr<LLayoutDescriptor> first = Layout(3);
    EXPECT_EQ(S_OK, control->SetLayoutDescriptor(first));
    // A layout equal in value returns 1, which is S_FALSE, and the control keeps the object it
    // has. The address check that follows proves that the second layout was dropped.
    EXPECT_EQ(1, control->SetLayoutDescriptor(Layout(3)));
    EXPECT_EQ(first.Get(), control->GetLayout().Get());
    EXPECT_EQ(S_OK, control->SetLayoutDescriptor(Layout(4)));
    EXPECT_EQ(4, control->GetLayout()->layoutOrder);
}

TEST(ControlDescriptor, SetSkinGivesEachControlASkinItOwns)
{
    const ConstRCPtr<LControlIdentifier> stranger =
        LControlIdentifier::Create(W("Test.Window"), W("Main"), W("stranger"));
    // This skin already belongs to another control. Putting it on must neither take it away from
    // that owner nor let two controls share one skin object, because a skin records a single
    // owner.
    const SkinPtr table = LSkinDescriptor::Create(W("Blue"), W("Test.Slider"), stranger);
    const MutableControl control(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W("s"), W("Test.Window"), W("Main"))));

    EXPECT_EQ(S_OK, control->SetSkin(table));
    // The class follows the skin: the control was created as Test.Button and becomes Test.Slider
    // by wearing a skin of that class.
    EXPECT_EQ("Test.Slider", Narrow(control->GetClassName()));
    const SkinPtr own = control->GetSkin();
    EXPECT_NE(table.Get(), own.Get());
    EXPECT_EQ(table->GetIdentifier().Get(), own->GetIdentifier().Get());
    EXPECT_EQ(control->GetIdentifier().Get(), own->GetOwner().Get());
    EXPECT_EQ(stranger.Get(), table->GetOwner().Get());
    // The skin object is new, but the list of sub-controls is handed on by pointer. Compare the
    // panel test below, where changing from one skin to another copies the sub-controls too.
    EXPECT_EQ(table->GetSubControls().Get(), own->GetSubControls().Get());

    // Setting the skin that the control already wears makes no second copy. Null is also answered
    // with S_OK but leaves the skin on, so it cannot be used to take a skin off.
    EXPECT_EQ(S_OK, control->SetSkin(own));
    EXPECT_EQ(own.Get(), control->GetSkin().Get());
    EXPECT_EQ(S_OK, control->SetSkin(nullptr));
    EXPECT_EQ(own.Get(), control->GetSkin().Get());

    // Without identifier there is no owner to give: the skin is worn as it is.
    const MutableControl anonymous(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Slider"), W("x"), WString(), WString())));
    anonymous->SetSkin(table);
    EXPECT_EQ(table.Get(), anonymous->GetSkin().Get());
}

TEST(ControlDescriptor, SetSkinCopiesSubControlsOfAnotherSkin)
{
    const MutableControl panel = Panel();
    const SkinPtr other = LSkinDescriptor::Create(W("SkinB"), W("Test.Panel"));
    const MutableControl second(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W("two"), W("Test.Panel"), W("SkinB"))));
    const MutableControl first(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Button"), W("one"), W("Test.Panel"), W("SkinB"))));
    second->SetLayoutDescriptor(Layout(2));
    first->SetLayoutDescriptor(Layout(1));
    // The list is stored as two, one, against their layout orders 2 and 1. The source must still
    // have "two" at index 0 afterwards, while the panel's copies come out sorted as one, two.
    RCPtr<LSkinDescriptor>(ConstCastRCPtr(other))->SetSubControls(*ControlDescriptorArray({second, first}));

    EXPECT_EQ(S_OK, panel->SetSkin(other));
    const SkinPtr& own = panel->GetSkin();
    EXPECT_NE(other.Get(), own.Get());
    EXPECT_EQ("SkinB", Narrow(own->GetSkinName()));
    EXPECT_NE(other->GetSubControls().Get(), own->GetSubControls().Get());
    EXPECT_EQ(2u, other->GetSubControls()->GetCount());
    EXPECT_EQ(second.Get(), other->GetSubControls()->GetAt(0)->Get());
    // Copies, identified under the panel's class and the skin's name, in order.
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), Names(*panel));
    const MutableControl& copy = *own->GetSubControls()->GetAt(0);
    EXPECT_NE(first.Get(), copy.Get());
    EXPECT_EQ("Test.Panel:SkinB:one", Narrow(copy->GetIdentifier()->ToString()));
}

TEST(ControlDescriptor, DuplicateStaysInTheOwnerSkin)
{
    const MutableControl original = Sub("ok", Layout(1));
    const RCPtr<LSkinDescriptor> skin(ConstCastRCPtr(LSkinDescriptor::Create(W("Flat"), W("Test.Button"))));
    skin->SetSubControls(*ControlDescriptorArray({Sub("inner")}));
    original->SetSkin(skin);
    original->SetStringTable(Table("T", "text"));
    original->SetFontInherits(true);

    // A new name changes the last part of the identifier alone; owner class and owner skin stay
    // Test.Panel and SkinA. An empty name, used further down, keeps the old name and so yields the
    // very same identifier.
    const ControlPtr copy = original->Duplicate(W("cancel"));
    EXPECT_EQ("Test.Panel:SkinA:cancel", Narrow(copy->GetIdentifier()->ToString()));
    EXPECT_EQ("Test.Button", Narrow(copy->GetClassName()));
    ASSERT_TRUE(copy->GetSkin());
    // The copy needs a skin object of its own because the skin's owner is now the copy.
    // Sub-control list, layout, string table and font are shared by pointer, so anyone changing
    // one of these in place changes it for the original too.
    EXPECT_NE(original->GetSkin().Get(), copy->GetSkin().Get());
    EXPECT_EQ("Flat", Narrow(copy->GetSkin()->GetSkinName()));
    EXPECT_EQ(copy->GetIdentifier().Get(), copy->GetSkin()->GetOwner().Get());
    EXPECT_EQ(original->GetSubControls().Get(), copy->GetSubControls().Get());
    EXPECT_EQ(original->GetLayout().Get(), copy->GetLayout().Get());
    EXPECT_EQ(original->GetStringTable().Get(), copy->GetStringTable().Get());
    EXPECT_EQ(original->GetFont().Get(), copy->GetFont().Get());
    EXPECT_TRUE(copy->GetFontInherits());

    EXPECT_EQ(original->GetIdentifier().Get(), original->Duplicate(WString())->GetIdentifier().Get());
    skin->SetSubControls(ControlArray());
}

TEST(ControlDescriptor, DuplicateOfAnApplicationLevelControlWithoutLoadedDescription)
{
    // The loaded description is process-wide, so it is cleared explicitly. The duplicate still
    // gets the application-level identifier, but with no description loaded there is no
    // application skin to be found for it.
    ApplicationServices::SetLoadedApplicationDescriptor(nullptr);
    const ConstRCPtr<LAppSkin> appSkin =
        LAppSkin::Create(AppSkinName(W("Skin1"), WStringArray()), nullptr, nullptr, ControlArray());
    const ControlPtr main = LControlDescriptor::Create(W("Test.Main"), W("main"), appSkin);
    const ControlPtr copy = main->Duplicate(WString());
    EXPECT_EQ(main->GetIdentifier().Get(), copy->GetIdentifier().Get());
    EXPECT_FALSE(copy->GetAppSkin());
}

TEST(ControlDescriptor, IsEqual)
{
    const MutableControl original = Sub("ok", Layout(1));
    original->SetSkin(LSkinDescriptor::Create(W("Flat"), W("Test.Button")));
    EXPECT_TRUE(original->IsEqual(original->Duplicate(WString())));
    EXPECT_FALSE(original->IsEqual(nullptr));

    // Each entry changes one property of a fresh duplicate that was equal to the original. If
    // IsEqual stopped looking at a property, the entry for it would fail, with its name in the
    // trace.
    const struct {
        const char* what;
        void (*change)(LControlDescriptor&);
    } changes[] = {
        {"name",
         [](LControlDescriptor& c) {
             c.SetIdentifier(LControlIdentifier::Create(W("Test.Panel"), W("SkinA"), W("no")));
         }},
        {"layout", [](LControlDescriptor& c) { c.SetLayoutDescriptor(Layout(9)); }},
        {"create parameters",
         [](LControlDescriptor& c) { c.SetCreateParams(LCreateParamTable::Create(LCreateParamTable::ParamMap())); }},
        {"string table", [](LControlDescriptor& c) { c.SetStringTable(Table("T", "x")); }},
        {"font", [](LControlDescriptor& c) { c.SetFont(LFontDescriptor::Create()); }},
        {"font inherits", [](LControlDescriptor& c) { c.SetFontInherits(true); }},
        {"skin", [](LControlDescriptor& c) { c.SetSkin(LSkinDescriptor::Create(W("Round"), W("Test.Button"))); }},
        {"looks",
         [](LControlDescriptor& c) {
             // Writing to the skin in place is possible here because Duplicate gave the copy its
             // own skin object. The original's looks stay as they were.
             RCPtr<LSkinDescriptor>(ConstCastRCPtr(c.GetSkin()))->SetLookList(RCPtr<LookList>(new LookList(1)));
         }},
        {"sub-controls",
         [](LControlDescriptor& c) {
             // The duplicate shares its sub-control list with the original. Dropping that list
             // first makes the child go into a separate one; added to the shared list, it could
             // appear on both sides and leave the two equal.
             RCPtr<LSkinDescriptor>(ConstCastRCPtr(c.GetSkin()))->SetSubControlList(nullptr);
             c.InsertSubControl(Sub("child"));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const MutableControl copy(ConstCastRCPtr(original->Duplicate(WString())));
        c.change(*copy);
        // The comparison is made in both directions, since a property missing on one side might be
        // noticed from that side alone.
        EXPECT_FALSE(original->IsEqual(copy));
        EXPECT_FALSE(copy->IsEqual(original));
    }

    // What is missing on both sides is equal; on one side only, it differs.
    const ControlPtr bare = LControlDescriptor::Create(W("Test.Button"), W("x"), WString(), WString());
    // The names x and y differ, yet the two are equal: without an owner there is no identifier, so
    // neither name is kept.
    EXPECT_TRUE(bare->IsEqual(LControlDescriptor::Create(W("Test.Button"), W("y"), WString(), WString())));
    EXPECT_FALSE(bare->IsEqual(Sub("x")));
    EXPECT_FALSE(Sub("ok", Layout(1))->IsEqual(original));
}

// Window services of a window on a monitor of a given DPI, counting the DPI
// queries.
class StubWindowServices : public IWindowOSServices {
public:
    StubWindowServices(std::uint32_t dpiX, std::uint32_t dpiY) : mDpiX(dpiX), mDpiY(dpiY) {}

    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override
    {
        out = RectT<std::int32_t>{0, 0, 640, 480};
        return S_OK;
    }
    PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const override { return point; }
    ZEKRESULT GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const override
    {
        ++queries;
        dpiX = mDpiX;
        dpiY = mDpiY;
        return S_OK;
    }

    // Mutable because GetDpi is const and still has to count. The count lets a test see whether
    // the window asks again or uses the DPI it has cached.
    mutable int queries = 0;

private:
    std::uint32_t mDpiX;
    std::uint32_t mDpiY;
};

class CreateFontTest : public ::testing::Test {
protected:
    // Family and style of this default turn up in the fonts made below, but the 30 appears in no
    // expected size: those start from 9 points.
    void SetUp() override { mServices.defaultFont = {W("Test Sans"), 30.0f, 2}; }

    // The empty family and the style -1 given as defaults mean "not set", so CreateFont fills them
    // from the application's default font. A size of 0 likewise stands for the base size.
    ConstRCPtr<LFont> FontFor(float size, bool relative, const ConstRCPtr<LRootWindow>& window, const char* family = "",
                              std::int32_t style = -1)
    {
        const MutableControl control = Sub("label");
        const RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
        font->size = size;
        font->sizeIsRelative = relative;
        font->family = W(family);
        font->style = style;
        control->SetFont(font);
        return control->CreateFont(window);
    }

    // The application's default font.
    Testing::StandInApplicationServices mServices;
};

TEST_F(CreateFontTest, ScalesTheBaseSizeByTheWindowDpi)
{
    const RCPtr<StubWindowServices> services(new StubWindowServices(144, 144));
    const ConstRCPtr<LRootWindow> window = LRootWindow::Create(services);
    // At 144 DPI the base is 9 * 144 / 96 = 13.5. A relative 2 gives 27, an absolute 2 stays 2
    // without scaling, and an absolute 0 falls back to 13.5. A relative 0.5 also gives 13.5 and
    // not 6.75, so it does not shrink the font below the base.
    const struct {
        float size;
        bool relative;
        float expected;
    } cases[] = {
        {2.0f, true, 27.0f},
        {2.0f, false, 2.0f},
        {0.5f, true, 13.5f},
        {0.0f, false, 13.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.relative);
        const ConstRCPtr<LFont> font = FontFor(c.size, c.relative, window);
        EXPECT_FLOAT_EQ(c.expected, font->GetSize());
        EXPECT_EQ("Test Sans", Narrow(font->GetFamily()));
        EXPECT_EQ(2, font->GetStyle());
    }
    // Asked once, then cached.
    EXPECT_EQ(1, services->queries);
    EXPECT_EQ(144u, window->GetCachedDpiX());
}

TEST_F(CreateFontTest, DefaultsAndOwnValues)
{
    // No root window, or one without window services: 9 points.
    EXPECT_FLOAT_EQ(18.0f, FontFor(2.0f, true, nullptr)->GetSize());
    EXPECT_FLOAT_EQ(9.0f, FontFor(0.0f, false, LRootWindow::Create())->GetSize());
    // Window services that cannot tell the DPI count as 96.
    const ConstRCPtr<LRootWindow> unknownDpi =
        LRootWindow::Create(RCPtr<IWindowOSServices>(new StubWindowServices(0, 0)));
    // A DPI of 0 taken literally would scale the font to nothing. Counted as 96 the factor is 1,
    // which leaves the 9 points unchanged.
    EXPECT_FLOAT_EQ(9.0f, FontFor(0.0f, false, unknownDpi)->GetSize());

    const ConstRCPtr<LFont> own = FontFor(0.0f, false, nullptr, "Own Serif", 1);
    EXPECT_EQ("Own Serif", Narrow(own->GetFamily()));
    EXPECT_EQ(1, own->GetStyle());

    // With no default font there is nothing to fill in, so the family stays empty and the style
    // stays -1. The size is still 9, as the base does not come from the default font.
    mServices.defaultFont.reset();
    const ConstRCPtr<LFont> unset = FontFor(0.0f, false, nullptr);
    EXPECT_TRUE(unset->GetFamily().IsEmpty());
    EXPECT_EQ(-1, unset->GetStyle());
    EXPECT_FLOAT_EQ(9.0f, unset->GetSize());
}

class RegistryWideTest : public ::testing::Test {
protected:
    // An empty exclusion list for calls that should reach all matching descriptors.
    ControlArray none;
};

TEST_F(RegistryWideTest, GetAllClassNamesIsSortedAndDistinct)
{
    // The array keeps the four descriptors alive, and thus registered, during the call. They cover
    // a class used twice, creation out of alphabetical order, and an empty class name that must
    // not be reported.
    const ControlPtr controls[] = {
        LControlDescriptor::Create(W("Test.b"), W("1"), WString(), WString()),
        LControlDescriptor::Create(W("Test.a"), W("2"), WString(), WString()),
        LControlDescriptor::Create(W("Test.b"), W("3"), WString(), WString()),
        LControlDescriptor::Create(WString(), W("4"), WString(), WString()),
    };
    WStringArray names;
    // The array goes in with an entry already present. The count check would fail if the call
    // appended to it without clearing it first.
    names.Add(W("stale"));
    const std::uint32_t count = LControlDescriptor::GetAllClassNames(names);
    ASSERT_EQ(names.GetCount(), count);
    std::vector<std::string> mine;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = Narrow(*names.GetAt(i));
        EXPECT_FALSE(name.empty());
        if (i > 0) {
            // Strictly less covers both promises at once: a wrong order fails, and so does a name
            // listed twice.
            EXPECT_LT(Narrow(*names.GetAt(i - 1)), name);
        }
        // Descriptors of other classes may be registered, so the exact comparison is limited to
        // names that begin with "Test.".
        if (name.rfind("Test.", 0) == 0) {
            mine.push_back(name);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Test.a", "Test.b"}), mine);
}

TEST_F(RegistryWideTest, RenameClass)
{
    const MutableControl panel = Panel();
    const MutableControl inner = Sub("inner");
    panel->InsertSubControl(inner);
    const MutableControl excluded = Panel("excluded");
    const auto excludedList = ControlDescriptorArray({excluded});

    // An empty new name counts the match but renames nothing.
    EXPECT_EQ(1u, LControlDescriptor::RenameClass(W("Test.Panel"), WString(), *excludedList));
    EXPECT_EQ("Test.Panel", Narrow(panel->GetClassName()));
    EXPECT_EQ("Test.Panel:SkinA:inner", Narrow(inner->GetIdentifier()->ToString()));

    // The count is 1 because the excluded panel is not included, though its class matches. The
    // rename runs from the panel to its skin's identifier and on to the sub-controls in that skin,
    // whose identifiers carry the class as their owner part.
    EXPECT_EQ(1u, LControlDescriptor::RenameClass(W("Test.Panel"), W("Test.Frame"), *excludedList));
    EXPECT_EQ("Test.Frame", Narrow(panel->GetClassName()));
    EXPECT_EQ("Test.Frame:SkinA", Narrow(panel->GetSkin()->GetIdentifier()->ToString()));
    EXPECT_EQ("Test.Frame:SkinA:inner", Narrow(inner->GetIdentifier()->ToString()));
    EXPECT_EQ("Test.Panel", Narrow(excluded->GetClassName()));
    EXPECT_EQ("Test.Panel:SkinA", Narrow(excluded->GetSkin()->GetIdentifier()->ToString()));
}

TEST_F(RegistryWideTest, RenameSkin)
{
    const MutableControl panel = Panel();
    const MutableControl inner = Sub("inner");
    inner->SetSkin(LSkinDescriptor::Create(W("Flat"), W("Test.Button")));
    panel->InsertSubControl(inner);
    // Holds its own reference to the old identifier, because the panel's skin switches to another
    // identifier object during the rename.
    const ConstRCPtr<LSkinIdentifier> old = panel->GetSkin()->GetIdentifier();

    EXPECT_EQ(1u, LControlDescriptor::RenameSkin(old, W("SkinZ"), none));
    EXPECT_EQ("Test.Panel:SkinZ", Narrow(panel->GetSkin()->GetIdentifier()->ToString()));
    EXPECT_EQ("Test.Panel:SkinZ:inner", Narrow(inner->GetIdentifier()->ToString()));
    // The new identifier of the sub-control must also reach the skin that it wears. Otherwise that
    // skin would still name an owner under the old skin name.
    EXPECT_EQ(inner->GetIdentifier().Get(), inner->GetSkin()->GetOwner().Get());
    EXPECT_EQ(0u, LControlDescriptor::RenameSkin(nullptr, W("SkinZ"), none));
}

TEST_F(RegistryWideTest, ApplyToInstances)
{
    const MutableControl source = Sub("shared", Layout(4));
    const RCPtr<LStringTable> table(ConstCastRCPtr(Table("T", "source")));
    table->SetCurrentLocale(7);
    table->SetSecondaryLocale(8);
    source->SetStringTable(table);
    LCreateParamTable::ParamMap params;
    params[W("max")] = LCreateParamTable::Param(W("5"), W("Integer"));
    source->SetCreateParams(LCreateParamTable::Create(params));
    const RCPtr<LFontDescriptor> font(ConstCastRCPtr(LFontDescriptor::Create()));
    font->size = 12.0f;
    source->SetFont(font);
    source->SetFontInherits(true);
    source->SetSkin(LSkinDescriptor::Create(W("Flat"), W("Test.Button")));

    const MutableControl instance = Sub("shared");
    const MutableControl excluded = Sub("shared");
    const MutableControl stranger = Sub("other");
    // The source carries the identifier being searched for and would count as an instance of
    // itself. Excluding it leaves one match, so the expected count of 1 stands for the instance
    // alone.
    const auto excludedList = ControlDescriptorArray({excluded, source});

    EXPECT_EQ(1u, LControlDescriptor::ApplyToInstances(source->GetIdentifier(), source, *excludedList));

    ASSERT_TRUE(instance->GetStringTable());
    // Unlike Duplicate, this operation gives the instance copies: string table, create parameters,
    // layout, font and skin are equal in content but separate objects. Later edits to the source
    // therefore do not show in the instance.
    EXPECT_NE(table.Get(), instance->GetStringTable().Get());
    EXPECT_TRUE(instance->GetStringTable()->HasEqualEntries(table));
    // The current locale is carried over as 7, but the secondary locale of the source is not: the
    // instance reads 9, where the source was set to 8.
    EXPECT_EQ(7u, instance->GetStringTable()->GetCurrentLocale());
    EXPECT_EQ(9u, instance->GetStringTable()->GetSecondaryLocale());
    ASSERT_TRUE(instance->GetCreateParams());
    EXPECT_NE(source->GetCreateParams().Get(), instance->GetCreateParams().Get());
    EXPECT_TRUE(instance->GetCreateParams()->GetParams() == params);
    ASSERT_TRUE(instance->GetLayout());
    EXPECT_NE(source->GetLayout().Get(), instance->GetLayout().Get());
    EXPECT_TRUE(instance->GetLayout()->IsEqual(*source->GetLayout()));
    EXPECT_NE(font.Get(), instance->GetFont().Get());
    EXPECT_TRUE(instance->GetFont()->IsEqual(font));
    EXPECT_TRUE(instance->GetFontInherits());
    ASSERT_TRUE(instance->GetSkin());
    EXPECT_EQ("Test.Button:Flat", Narrow(instance->GetSkin()->GetIdentifier()->ToString()));
    EXPECT_EQ(instance->GetIdentifier().Get(), instance->GetSkin()->GetOwner().Get());
    EXPECT_NE(source->GetSkin().Get(), instance->GetSkin().Get());

    EXPECT_FALSE(excluded->GetStringTable());
    EXPECT_FALSE(excluded->GetSkin());
    // The stranger differs from the source by name alone, which shows that sharing owner class and
    // skin is not enough to be an instance.
    EXPECT_FALSE(stranger->GetStringTable());
}

TEST(ControlDescriptorTree, SearchesAndStringTables)
{
    const MutableControl panel = Panel();
    const MutableControl inner = Sub("inner", Layout(1));
    inner->SetSkin(LSkinDescriptor::Create(W("Flat"), W("Test.Button")));
    // The owner names repeat the class and skin worn by inner, so the tree is consistent: panel
    // holds inner, and inner's skin Test.Button:Flat holds deep.
    const MutableControl deep(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Label"), W("deep"), W("Test.Button"), W("Flat"))));
    inner->InsertSubControl(deep);
    panel->InsertSubControl(inner);
    panel->SetStringTable(Table("P", "panel"));
    deep->SetStringTable(Table("D", "deep"));

    // The search begins with the control it is called on, so the panel can find itself. Skin names
    // are compared with case, which is why "flat" finds nothing.
    EXPECT_EQ(panel.Get(), panel->FindByClassAndSkin(W("Test.Panel"), W("SkinA")).Get());
    EXPECT_EQ(inner.Get(), panel->FindByClassAndSkin(W("Test.Button"), W("Flat")).Get());
    EXPECT_FALSE(panel->FindByClassAndSkin(W("Test.Button"), W("flat")));
    EXPECT_EQ(deep.Get(), panel->FindByIdentifier(deep->GetIdentifier()).Get());
    EXPECT_FALSE(panel->FindByIdentifier(nullptr));

    // The locales are set through the whole tree. The control inner has no string table, and the
    // walk must still pass through it to reach deep.
    EXPECT_EQ(S_OK, panel->SetStringTableLocales(7, 1033));
    EXPECT_EQ(7u, deep->GetStringTable()->GetCurrentLocale());
    EXPECT_EQ(1033u, panel->GetStringTable()->GetSecondaryLocale());

    // A second descriptor of the same identity with an equal table shares the mapped one.
    StringTableMap map;
    std::int32_t conflicts = 0;
    panel->CollectStringTables(map, conflicts, true);
    EXPECT_EQ(0, conflicts);
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("Test.Button:Flat:deep", Narrow(map.begin()->first->ToString()));
    const MutableControl twin(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Label"), W("deep"), W("Test.Button"), W("Flat"))));
    twin->SetStringTable(Table("D", "deep"));
    twin->CollectStringTables(map, conflicts, true);
    // The counter adds up over calls and rises for any second table under a known identifier, even
    // one with equal entries. An equal table is replaced by the mapped one, while a differing one
    // stays with its control, as the next case shows.
    EXPECT_EQ(1, conflicts);
    EXPECT_EQ(deep->GetStringTable().Get(), twin->GetStringTable().Get());
    const MutableControl different(
        ConstCastRCPtr(LControlDescriptor::Create(W("Test.Label"), W("deep"), W("Test.Button"), W("Flat"))));
    const ConstRCPtr<LStringTable> differentTable = Table("D", "other");
    different->SetStringTable(differentTable);
    different->CollectStringTables(map, conflicts, true);
    EXPECT_EQ(2, conflicts);
    EXPECT_EQ(differentTable.Get(), different->GetStringTable().Get());
}

TEST(ControlDescriptorTree, CyclicTreesEndTheWalks)
{
    const MutableControl panel = Panel();
    const MutableControl inner = Sub("inner", Layout(1));
    inner->SetSkin(LSkinDescriptor::Create(W("Flat"), W("Test.Button")));
    // The next inserts build two cycles: panel to inner and back, and panel directly into itself.
    // A walk that did not remember where it had been would not end.
    panel->InsertSubControl(inner);
    inner->InsertSubControl(panel);
    panel->InsertSubControl(panel);
    inner->SetStringTable(Table("I", "inner"));

    EXPECT_FALSE(panel->FindByClassAndSkin(W("Test.Nothing"), W("None")));
    EXPECT_FALSE(panel->FindByIdentifier(LControlIdentifier::Create(W("Test.Nothing"), W("None"), W("n"))));
    EXPECT_EQ(inner.Get(), panel->FindByIdentifier(inner->GetIdentifier()).Get());
    EXPECT_EQ(S_OK, panel->SetStringTableLocales(7, 9));
    EXPECT_EQ(7u, inner->GetStringTable()->GetCurrentLocale());
    StringTableMap map;
    std::int32_t conflicts = 0;
    panel->CollectStringTables(map, conflicts, false);
    // The table of inner is the sole one in the tree. Although inner can be reached repeatedly
    // through the cycles, it is collected once and must not be reported as a conflict with itself.
    EXPECT_EQ(1u, map.size());
    EXPECT_EQ(0, conflicts);

    Untangle({panel, inner});
}

// A loaded description with one application skin holding a panel.
class LoadedDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel starts out as Test.Window:Main:main. Being placed in the application skin
        // below moves its identity to "-App-:Skin1:main", which the test checks first.
        panel = Panel("main");
        inner = Sub("inner", Layout(1));
        panel->InsertSubControl(inner);
        appSkin = LAppSkin::Create(AppSkinName(W("Skin1"), WStringArray()), nullptr, nullptr,
                                   *ControlDescriptorArray({panel}));
        LApplicationDescriptor::AppSkinList skins;
        skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(appSkin)));
        ApplicationServices::SetLoadedApplicationDescriptor(LApplicationDescriptor::Create(W("Test"), skins));
    }

    // Clears the process-wide description so that the next test does not find this one still
    // loaded, and drops the reference it holds to the controls.
    void TearDown() override { ApplicationServices::SetLoadedApplicationDescriptor(nullptr); }

    MutableControl panel;
    MutableControl inner;
    ConstRCPtr<LAppSkin> appSkin;
};

TEST_F(LoadedDescriptionTest, FindsSkinsParentsAndCurrentDescriptors)
{
    EXPECT_EQ("-App-:Skin1:main", Narrow(panel->GetIdentifier()->ToString()));
    EXPECT_EQ(appSkin.Get(), panel->GetAppSkin().Get());
    // An application skin belongs to application-level controls. The control inner is part of the
    // panel's own skin, so it has none, but it does have a parent; for the panel it is the other
    // way round.
    EXPECT_FALSE(inner->GetAppSkin());
    EXPECT_EQ(panel.Get(), inner->FindParentDescriptor().Get());
    EXPECT_FALSE(panel->FindParentDescriptor());

    // The duplicate has the same identifier but is a different object outside the loaded
    // description. FindCurrent leads from it back to the loaded one, and gives null when the name,
    // here "gone", does not occur there.
    EXPECT_EQ(inner.Get(), LControlDescriptor::FindCurrent(inner->Duplicate(WString())).Get());
    EXPECT_EQ(panel.Get(), LControlDescriptor::FindCurrent(panel->Duplicate(WString())).Get());
    EXPECT_FALSE(LControlDescriptor::FindCurrent(inner->Duplicate(W("gone"))));
    EXPECT_FALSE(LControlDescriptor::FindCurrent(nullptr));

    // The duplicate of an application-level control is made for its skin.
    EXPECT_EQ(panel->GetIdentifier().Get(), panel->Duplicate(WString())->GetIdentifier().Get());
}

} // namespace
} // namespace ZEK
