/*
 * Exercises LControl from outside and pins down how a control tree orders, names, counts and frees
 * its children, and how it is built from descriptors, shows text and passes on notifications. Some
 * tests build controls directly through MakeCounted; others let a LControlFactory turn a
 * LControlDescriptor with its sub-controls into a tree. The ControlCreationTest fixture adds that
 * factory and an application on top of the ControlTest fixture. Counters such as gDestroyed and
 * gInitialized are globals, so they must be reset before a test reads them. Several tests run a
 * table of rows against one object, and there the order of the rows is part of the test.
 */
#include "ZEKFramework/ControlBase/Control.h"

#include "Support/ExceptionTextCheck.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace ZEK {
namespace {

WString WideText(const char* text)
{
    return WString(text);
}

// Narrows one code unit at a time with a cast to char, so the result is faithful for ASCII text
// alone. The texts expected in these tests keep to that range.
std::string N(const WString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        out += static_cast<char>(text.GetString()[i]);
    }
    return out;
}

// A control that counts its destructions.
int gDestroyed = 0;
// The destructor is the one place that raises gDestroyed, so the lifetime checks see objects made
// through MakeCounted and no other control class.
class CountedControl : public LControl {
public:
    using LControl::LControl;
    ~CountedControl() override { ++gDestroyed; }
};

// With a parent given, the constructor asks that parent to take the control in, which can be
// refused for a name already in use. Some callers drop the returned pointer at once and rely on
// the parent's own reference to keep the child alive.
RCPtr<LControl> MakeCounted(const char* name, const ConstRCPtr<LControl>& parent = nullptr)
{
    return RCPtr<LControl>(new CountedControl(parent, WideText(name)));
}

// Casts away const to write straight into the layout, past setters such as SetClip. A plain write
// tells nobody, so a test that reads the sorted orders afterwards has to call Touch on the child
// list itself.
LLayoutDescriptor& LayoutOf(const RCPtr<LControl>& control)
{
    return *ConstCastRawPointer(control->GetLayout());
}

// The loop index is a position within the requested order, not an insertion index. Joining the
// names with blanks lets a test compare a complete order as one string.
std::string Names(LControl& parent, std::uint32_t order)
{
    std::string names;
    for (std::uint32_t i = 0; i < parent.GetChildCount(); ++i) {
        names += (names.empty() ? "" : " ") + N(parent.GetChildren().GetAt(i, order)->GetName());
    }
    return names;
}

class ControlTest : public ::testing::Test {
protected:
    // The counter outlives a single test, so without the reset the destructions of earlier tests
    // in the same process would be added to the expected numbers.
    void SetUp() override { gDestroyed = 0; }
};

TEST_F(ControlTest, PaintAndTabOrdersFollowTheirKeys)
{
    // name, clip, x docked, y docked, z-order, tab stop
    struct Child {
        const char* name;
        bool clip;
        bool xDocked;
        bool yDocked;
        std::int32_t z;
        std::int32_t tab;
    };
    // The rows let each sort key decide somewhere. In paint order plain and plain2 tie on
    // everything, high differs from them by z-order 5 alone, one and both have one and two docked
    // axes, and free is the single unclipped child. The tab stops hold two ties: -2 for high and
    // plain2, 1 for both and plain.
    const Child children[] = {
        {"free", false, false, false, 0, 3}, {"both", true, true, true, 0, 1}, {"high", true, false, false, 5, -2},
        {"plain", true, false, false, 0, 1}, {"one", true, true, false, 0, 0}, {"plain2", true, false, false, 0, -2},
    };
    RCPtr<LControl> parent = MakeCounted("parent");
    for (const Child& c : children) {
        RCPtr<LControl> child = MakeCounted(c.name, parent);
        LayoutOf(child).clip = c.clip;
        LayoutOf(child).xDocked = c.xDocked;
        LayoutOf(child).yDocked = c.yDocked;
        LayoutOf(child).zOrder = c.z;
        LayoutOf(child).tabStop = c.tab;
    }
    // The sort keys were written through LayoutOf after the children had joined, so the list must
    // be told before its orders are read.
    parent->GetChildren().Touch();
    EXPECT_EQ(Names(*parent, LControl::kInsertionOrder), "free both high plain one plain2");
    // Clipped first; fewer docked axes first; then z-order; ties by insertion.
    EXPECT_EQ(Names(*parent, LControl::kPaintOrder), "plain plain2 high one both free");
    // Tab stop ascending (negative first); ties by insertion.
    EXPECT_EQ(Names(*parent, LControl::kTabOrder), "high plain2 one both plain free");
    EXPECT_EQ(parent->IndexOfChild(parent->GetChild(WideText("high")).Get(), LControl::kPaintOrder), 2);

    // Turning clipping on moves a child into the first group at the next access.
    parent->GetChild(WideText("free"))->SetClip(true);
    EXPECT_EQ(Names(*parent, LControl::kPaintOrder), "free plain plain2 high one both");
}

TEST_F(ControlTest, GetAtRefusesBadIndexAndOrder)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    const ConstRCPtr<LControl> constParent = parent;
    struct Case {
        std::uint32_t index;
        std::uint32_t order;
    };
    // The first two rows run on an empty parent, where index 0 is already out of range. The row
    // with index 1 adds a single child first, so 1 is just past the end. That child also makes
    // index 0 valid for the last row, so order 3 is what gets refused there. The rows can't be
    // swapped freely.
    for (const Case c : {Case{0, 1}, Case{0, 0}, Case{1, 2}, Case{0, 3}}) {
        if (c.index == 1) {
            MakeCounted("only", parent);
        }
        const std::string text = ::ZEK::Test::ThrownText([&] { parent->GetChildren().GetAt(c.index, c.order); });
        EXPECT_TRUE(::ZEK::Test::IsExceptionText(text, "Runtime Error", {}, "ZEK::LControl::ChildControlList::GetAt",
                                                 "ZEKFramework/ControlBase/Control.cpp"))
            << text;
    }
    // The same refusal is required when the list is reached through a const reference. It holds
    // one child by now, so 5 is out of range.
    EXPECT_THROW(static_cast<const LControl::ChildControlList&>(parent->GetChildren()).GetAt(5, 0), std::runtime_error);
}

TEST_F(ControlTest, DuplicateNameIsRefusedAndTreeStaysUnchanged)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    RCPtr<LControl> first = MakeCounted("item", parent);

    // Constructed under a parent that has the name: refused, no parent link.
    RCPtr<LControl> second = MakeCounted("item", parent);
    EXPECT_FALSE(second->GetParent());
    EXPECT_EQ(parent->GetChildCount(), 1u);
    EXPECT_EQ(parent->GetChild(WideText("item")), first);

    // Added, or moved from another parent: refused and left where it was.
    EXPECT_EQ(parent->AddChild(second), E_FAIL);
    RCPtr<LControl> other = MakeCounted("other");
    RCPtr<LControl> moved = MakeCounted("item", other);
    // A move touches two parents. The refusal has to come before the old link is cut, or moved
    // would end up with no parent at all; the counts on both sides check that neither list
    // changed.
    EXPECT_EQ(moved->SetParent(parent), E_FAIL);
    EXPECT_EQ(moved->GetParent(), other);
    EXPECT_EQ(other->GetChildCount(), 1u);
    EXPECT_EQ(parent->GetChildCount(), 1u);

    // Two unnamed children cannot share a parent either.
    RCPtr<LControl> unnamed = MakeCounted("", parent);
    EXPECT_EQ(parent->AddChild(MakeCounted("")), E_FAIL);
    EXPECT_EQ(parent->GetChildCount(), 2u);
    // A null child gives a different code from a name clash, so callers can tell a bad argument
    // from a refusal.
    EXPECT_EQ(parent->AddChild(nullptr), E_INVALIDARG);
}

TEST_F(ControlTest, UnclippedCountsFollowAddRemoveAndClip)
{
    RCPtr<LControl> top = MakeCounted("top");
    RCPtr<LControl> panel = MakeCounted("panel");
    RCPtr<LControl> a = MakeCounted("a", panel);
    RCPtr<LControl> b = MakeCounted("b", panel);
    a->SetClip(false);
    b->SetClip(false);
    // The count covers descendants and leaves out the control itself: a and b make 2, whatever the
    // clip state of panel is.
    EXPECT_EQ(panel->GetUnclippedCount(), 2);

    // A clipped child with two unclipped grandchildren raises the parent by two.
    EXPECT_EQ(top->AddChild(panel), S_OK);
    EXPECT_EQ(top->GetUnclippedCount(), 2);
    // A change of clipping travels up to the ancestors. When panel turns unclipped, top gains one,
    // 2 + 1 = 3. When a turns clipped, both panel and top lose one, which leaves 1 (b) and 2
    // (panel and b).
    panel->SetClip(false);
    EXPECT_EQ(top->GetUnclippedCount(), 3);
    a->SetClip(true);
    EXPECT_EQ(top->GetUnclippedCount(), 2);
    EXPECT_EQ(panel->GetUnclippedCount(), 1);

    // Removing restores; removing a stranger changes nothing.
    RCPtr<LControl> stranger = MakeCounted("stranger");
    EXPECT_EQ(top->GetChildren().Remove(stranger.Get()), -1);
    EXPECT_EQ(top->GetUnclippedCount(), 2);
    // The whole subtree leaves with panel, so top must give up panel and b together, 2 - 2 = 0.
    // Subtracting only the removed child would leave a count of 1 behind.
    EXPECT_EQ(top->GetChildren().Remove(panel.Get()), 0);
    EXPECT_EQ(top->GetUnclippedCount(), 0);
    EXPECT_FALSE(panel->GetParent());
}

TEST_F(ControlTest, RenameChildRewritesLaterSiblingsReferences)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    RCPtr<LControl> before = MakeCounted("before", parent);
    RCPtr<LControl> target = MakeCounted("target", parent);
    RCPtr<LControl> after = MakeCounted("after", parent);
    for (const RCPtr<LControl>& c : {before, after}) {
        LayoutOf(c).xPosition.referenceName = WideText("target");
        LayoutOf(c).ySize.referenceName = WideText("target");
        LayoutOf(c).xMinSize.referenceName = WideText("target");
    }
    LControl::ChildControlList& list = parent->GetChildren();
    const RCPtr<LControl> stranger = MakeCounted("stranger");
    // The result 1 means that the child already has this name and nothing had to be done. The
    // first three rows must leave target under its old name, because the last row checks the step
    // from "target" to "renamed". Putting that row earlier would break the same-name case.
    const struct {
        LControl* child;
        const char* name;
        ZEKRESULT result;
    } cases[] = {
        {target.Get(), "target", 1},
        {target.Get(), "before", E_FAIL},
        {stranger.Get(), "free", E_INVALIDARG},
        {target.Get(), "renamed", S_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.RenameChild(c.child, WideText(c.name)), c.result) << c.name;
    }
    EXPECT_EQ(N(target->GetName()), "renamed");
    EXPECT_EQ(N(LayoutOf(after).xPosition.referenceName), "renamed");
    EXPECT_EQ(N(LayoutOf(after).ySize.referenceName), "renamed");
    // Of the fields set above, xMinSize keeps the old name even in a later sibling, and xPosition
    // keeps it in a sibling inserted before the renamed child. Code that renames a child can't
    // count on every reference following.
    EXPECT_EQ(N(LayoutOf(after).xMinSize.referenceName), "target");
    EXPECT_EQ(N(LayoutOf(before).xPosition.referenceName), "target");
}

TEST_F(ControlTest, LastOutsideReferenceTearsTheTreeDown)
{
    {
        RCPtr<LControl> top = MakeCounted("top");
        RCPtr<LControl> child = MakeCounted("child", top);
        MakeCounted("grandchild", child);
        // Teardown has to work with this object attached as well. Anything in it that kept top
        // alive would leave gDestroyed at 0 after the block.
        top->CreateMenuItemUpdater();
        // Gives up the local reference first, so that child lives on through top alone. It must
        // not be destroyed yet.
        child = nullptr;
        EXPECT_EQ(gDestroyed, 0);
    }
    EXPECT_EQ(gDestroyed, 3);

    // A child that somebody still holds survives its parent, without parent.
    RCPtr<LControl> kept;
    {
        RCPtr<LControl> top = MakeCounted("top");
        kept = MakeCounted("kept", top);
    }
    // Only top is added to the 3 from the first block, because the outer pointer still holds kept.
    EXPECT_EQ(gDestroyed, 4);
    EXPECT_FALSE(kept->GetParent());
}

TEST_F(ControlTest, RemovalQueueDetachesOnProcessing)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    RCPtr<LControl> child = MakeCounted("child", parent);
    EXPECT_EQ(parent->QueueChildForRemoval(MakeCounted("stranger")), E_INVALIDARG);
    // Removal has two stages. Queueing hides the child and raises one idle request at once, but
    // the child stays in the list and is still counted. ProcessRemovalQueue then cuts the parent
    // link and gives the idle request back.
    EXPECT_EQ(parent->QueueChildForRemoval(child), S_OK);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(parent->GetIdleRequestCount(), 1);
    EXPECT_EQ(parent->GetChildCount(), 1u);
    EXPECT_EQ(parent->ProcessRemovalQueue(), S_OK);
    EXPECT_EQ(parent->GetChildCount(), 0u);
    EXPECT_EQ(parent->GetIdleRequestCount(), 0);
    EXPECT_FALSE(child->GetParent());
}

TEST_F(ControlTest, ConditionsPackEnabledAndShownThroughAncestors)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    RCPtr<LControl> child = MakeCounted("child", parent);
    // A fresh control is enabled but has no area yet, so kShown is missing until the rectangles
    // below are set.
    EXPECT_EQ(child->GetConditions(), LControl::kEnabled);
    parent->SetRect(RectDouble(0, 0, 10, 10));
    child->SetRect(RectDouble(0, 0, 5, 5));
    EXPECT_EQ(child->GetConditions(), LControl::kEnabled | LControl::kShown);
    child->SetHoverForced(true);
    EXPECT_EQ(child->GetConditions(), LControl::kEnabled | LControl::kShown | LControl::kHoverOrForced);
    // The parameter object has to carry the same bits as the direct getter.
    EXPECT_EQ(child->GetConditionsParam()->GetConditions(), child->GetConditions());
    parent->SetEnabled(false);
    parent->SetVisible(false);
    // The child's own enabled and visible flags were never touched: both bits go because the
    // parent lost them. The forced hover belongs to the child itself and therefore stays.
    EXPECT_EQ(child->GetConditions(), LControl::kHoverOrForced);
}

TEST_F(ControlTest, EditOperationsOfTheBase)
{
    RCPtr<LControl> control = MakeCounted("control");
    EXPECT_FALSE(control->GetEditTarget());
    EXPECT_FALSE(control->CanPerformEdit(LControl::kEditPaste));
    // The base answers false to CanPerformEdit and throws from PerformEdit instead of ignoring the
    // call. A class that reports an edit as possible must override PerformEdit too.
    const std::string text = ::ZEK::Test::ThrownText([&] { control->PerformEdit(LControl::kEditCopy); });
    EXPECT_TRUE(::ZEK::Test::IsExceptionText(text, "Logic Error", {"LControl::PerformEdit must be overridden"},
                                             "ZEK::LControl::PerformEdit", "ZEKFramework/ControlBase/Control.cpp"))
        << text;
}

// ---------------------------------------------------------------------------
// Creation

int gInitialized = 0;
// Counts the calls of Initialize and passes them on to the base. A test can compare gInitialized
// with the number of controls it expects to have been fully created, and so notice one that was
// built although its parent refused it.
class RecordingControl : public LControl {
public:
    using LControl::LControl;
    ZEKRESULT Initialize() override
    {
        ++gInitialized;
        return LControl::Initialize();
    }
};

// The parameter table and the string table are attached just when their argument is non-empty, so
// a descriptor made from a name alone gets neither from here. Create returns a pointer to const,
// hence the cast before the tables are set.
ConstRCPtr<LControlDescriptor> Descriptor(const char* name, const LCreateParamTable::ParamMap& params = {},
                                          const std::vector<std::pair<const char*, const char*>>& strings = {})
{
    ConstRCPtr<LControlDescriptor> d =
        LControlDescriptor::Create(WideText("Test.Control"), WideText(name), WideText("Test.Owner"), WideText("Std"));
    LControlDescriptor& descriptor = *ConstCastRawPointer(d);
    if (!params.empty()) {
        descriptor.SetCreateParams(LCreateParamTable::Create(params));
    }
    if (!strings.empty()) {
        LStringTable::EntryMap entries;
        for (const auto& [id, text] : strings) {
            entries[WideText(id)].texts[LStringTable::kEnglish] = WideText(text);
        }
        RCPtr<LStringTable> table(new LStringTable(entries));
        table->SetCurrentLocale(LStringTable::kEnglish);
        descriptor.SetStringTable(table);
    }
    return d;
}

LCreateParamTable::Param Param(const char* value)
{
    LCreateParamTable::Param p;
    p.first = WideText(value);
    // The second half of the pair reads "Boolean" for every value. INITIAL_VALUE with "0.25" still
    // arrives as a number below, so this text does not decide how that parameter is read.
    p.second = WideText("Boolean");
    return p;
}

class ControlCreationTest : public ControlTest {
protected:
    void SetUp() override
    {
        // The test framework calls just the most derived SetUp, so the base's reset of gDestroyed
        // has to be called by hand.
        ControlTest::SetUp();
        gInitialized = 0;
        mFactory = new LControlFactory(WideText("ControlTests"));
        // Descriptor names its class "Test.Control", so this registration has to be in place
        // before a test asks the factory for such a control.
        mFactory->RegisterControlClass(WideText("Test.Control"), &LControl::Create<RecordingControl>);
        mApplication = new Testing::TestApplication(mFactory);
    }
    // Drops the fixture's reference to the application while mFactory is still held, so an
    // application that ends here does so with its factory alive.
    void TearDown() override { mApplication = nullptr; }

    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApplication;
};

TEST_F(ControlCreationTest, BooleanParametersAreTrimmedAndLowerCased)
{
    // Blanks, tabs and line ends around the word are removed and case is ignored; after that the
    // text must be exactly "true". So "1" and "yes" give false, "truee" shows that a matching
    // start isn't enough, and "t rue" shows that inner blanks are kept.
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"true", true}, {" TRUE\t", true}, {"\r\nTrue \n", true}, {"yes", false},
                 {"1", false},   {"", false},       {"truee", false},      {"t rue", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LControl::ParseBoolean(WideText(c.text)), c.value) << '"' << c.text << '"';
    }
}

TEST_F(ControlTest, CreateParametersAndStringTableOfTheBase)
{
    // Uses a factory of its own that makes plain LControl objects, so the results below come from
    // the base class alone and need no application.
    RCPtr<LControlFactory> factory(new LControlFactory(WideText("ControlTests")));
    factory->RegisterControlClass(WideText("Test.Control"), &LControl::Create<LControl>);
    const ConstRCPtr<LControlDescriptor> d =
        Descriptor("knob",
                   {{WideText("INITIAL_VALUE"), Param("0.25")},
                    {WideText("NOT_FOCUSABLE"), Param(" TRUE\t")},
                    {WideText("USE_PARENT_TOOLTIP"), Param("true")},
                    {WideText("WANTS_TAB"), Param("yes")}},
                   {{"LABEL", "Volume"}, {"TOOLTIP", "Turn me"}, {"LHK.NID_MUTE", "Ctrl+M"}});
    const ConstRCPtr<LControl> knob = factory->CreateControl(d, nullptr);
    ASSERT_TRUE(knob);
    EXPECT_TRUE(knob->IsCreated());
    // Each parameter is read back through its own getter. INITIAL_VALUE gives 0.25, " TRUE\t" is
    // trimmed and counts as true, and "yes" is not accepted as true, so WantsTab stays false.
    EXPECT_EQ(knob->GetNormalizedValue(), 0.25);
    EXPECT_TRUE(knob->IsNotFocusable());
    EXPECT_TRUE(knob->UsesParentToolTip());
    EXPECT_FALSE(knob->WantsTab());
    EXPECT_EQ(N(knob->GetText()), "Volume");
    EXPECT_EQ(N(knob->GetToolTipText()), "Turn me");
    // A string whose id starts with "LHK." becomes a key binding under the rest of the id, so
    // LHK.NID_MUTE is found as NID_MUTE. Asking for an id without a binding is no error: it gives
    // the code 0x80000000.
    EXPECT_TRUE(knob->HasKeyBinding(WideText("NID_MUTE")));
    EXPECT_EQ(knob->GetFirstKeyCode(WideText("NID_OTHER")).code, 0x80000000u);
    // The control's table is its own copy, with English as the secondary locale.
    ASSERT_TRUE(knob->GetStringTable());
    EXPECT_NE(knob->GetStringTable(), d->GetStringTable());
    EXPECT_EQ(knob->GetStringTable()->GetSecondaryLocale(), LStringTable::kEnglish);

    // Without parameters, a negative tab stop makes the control not focusable.
    const ConstRCPtr<LControlDescriptor> plain = Descriptor("plain");
    ConstRCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    ConstCastRawPointer(layout)->tabStop = -15;
    ConstCastRawPointer(plain)->SetLayoutDescriptor(layout);
    EXPECT_TRUE(factory->CreateControl(plain, nullptr)->IsNotFocusable());
    ConstCastRawPointer(layout)->tabStop = 0;
    EXPECT_FALSE(factory->CreateControl(Descriptor("zero"), nullptr)->IsNotFocusable());
}

TEST_F(ControlCreationTest, ChildrenAreCreatedInOrderAndDeferredOnesOnRequest)
{
    const ConstRCPtr<LControlDescriptor> top = Descriptor("top");
    // Only late carries DEFER_CREATE, with a trailing blank that the Boolean parsing trims.
    // Creating top makes a and b and passes over late, but its descriptor remains available for a
    // later request.
    for (const char* name : {"a", "b", "late"}) {
        ConstCastRawPointer(top)->InsertSubControl(Descriptor(
            name, std::string(name) == "late" ? LCreateParamTable::ParamMap{{WideText("DEFER_CREATE"), Param("True ")}}
                                              : LCreateParamTable::ParamMap{}));
    }
    const ConstRCPtr<LControl> control = mFactory->CreateControl(top, nullptr);
    ASSERT_TRUE(control);
    RCPtr<LControl> c = ConstCastRCPtr(control);
    EXPECT_EQ(Names(*c, LControl::kInsertionOrder), "a b");
    // Three initialisations stand for top, a and b.
    EXPECT_EQ(gInitialized, 3);
    EXPECT_FALSE(c->GetChild(WideText("late")));
    // GetChild never creates, as the check above shows, while GetOrCreateChild builds the deferred
    // control on the first request and returns that same object afterwards. A name without a
    // descriptor gives null. The late control joins at the end of the insertion order.
    const RCPtr<LControl> late = c->GetOrCreateChild(WideText("late"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->GetParent(), control);
    EXPECT_EQ(c->GetOrCreateChild(WideText("late")), late);
    EXPECT_FALSE(c->GetOrCreateChild(WideText("missing")));
    EXPECT_EQ(Names(*c, LControl::kInsertionOrder), "a b late");
}

TEST_F(ControlCreationTest, DuplicateSubControlNameCreatesNoOrphan)
{
    const ConstRCPtr<LControlDescriptor> top = Descriptor("top");
    ConstCastRawPointer(top)->InsertSubControl(Descriptor("twin"));
    ConstCastRawPointer(top)->InsertSubControl(Descriptor("twin"));
    const ConstRCPtr<LControl> control = mFactory->CreateControl(top, nullptr);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->GetChildCount(), 1u);
    // The refused control was neither initialised nor handed out.
    EXPECT_EQ(gInitialized, 2);
    const ConstRCPtr<LControl> first = control->GetChildAt(0);
    // A direct request for another twin under the same parent gives null, and the child already
    // there stays the same object instead of being replaced.
    EXPECT_FALSE(mFactory->CreateControl(Descriptor("twin"), control));
    EXPECT_EQ(control->GetChildAt(0), first);
    EXPECT_EQ(control->GetChildCount(), 1u);
}

TEST_F(ControlCreationTest, ReapplyingKeepsMatchingChildrenAndRunsSetVisibleOnce)
{
    const ConstRCPtr<LControlDescriptor> first = Descriptor("top");
    for (const char* name : {"keep", "drop"}) {
        ConstCastRawPointer(first)->InsertSubControl(Descriptor(name));
    }
    RCPtr<LControl> control = ConstCastRCPtr(mFactory->CreateControl(first, nullptr));
    const RCPtr<LControl> kept = control->GetChild(WideText("keep"));
    // Holding a reference keeps this control alive past its removal, so that its parent can still
    // be asked for below.
    const RCPtr<LControl> dropped = control->GetChild(WideText("drop"));

    const ConstRCPtr<LControlDescriptor> second = Descriptor("top");
    // The existing child is listed second on purpose: the expected "new keep" shows that the order
    // follows the new descriptor and not the age of the children.
    for (const char* name : {"new", "keep"}) {
        ConstCastRawPointer(second)->InsertSubControl(Descriptor(name));
    }
    ConstRCPtr<LLayoutDescriptor> hidden = LLayoutDescriptor::Create();
    ConstCastRawPointer(hidden)->visible = false;
    ConstCastRawPointer(second)->SetLayoutDescriptor(hidden);
    // Children are matched by name. The control keep is carried over as the same object, new is
    // created, and drop, which the second descriptor doesn't list, loses its parent.
    EXPECT_EQ(control->CreateFromDescriptor(second), S_OK);
    EXPECT_EQ(Names(*control, LControl::kInsertionOrder), "new keep");
    EXPECT_EQ(control->GetChild(WideText("keep")), kept);
    EXPECT_FALSE(dropped->GetParent());
    EXPECT_FALSE(control->IsVisible());
}

TEST_F(ControlCreationTest, TopControlOfAWindowIsAlwaysVisible)
{
    const ConstRCPtr<LControlDescriptor> d = Descriptor("window", {}, {{"LABEL", "Title"}});
    ConstRCPtr<LLayoutDescriptor> hidden = LLayoutDescriptor::Create();
    ConstCastRawPointer(hidden)->visible = false;
    ConstCastRawPointer(d)->SetLayoutDescriptor(hidden);
    const ConstRCPtr<LRootWindow> root = LRootWindow::Create();
    // The layout asks for a hidden control, but as the top control of a window it is shown anyway,
    // and its label becomes the window's caption.
    const ConstRCPtr<LControl> top = mFactory->CreateRootControl(d, root);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->IsVisible());
    EXPECT_EQ(top->GetRootWindow(), root);
    EXPECT_EQ(N(root->GetCaption()), "Title");
    EXPECT_EQ(ConstCastRawPointer(top)->SetRootWindow(root), S_OK);

    // Applied again, it stays shown and fills the window's client area.
    EXPECT_EQ(ConstCastRawPointer(top)->CreateFromDescriptor(d), S_OK);
    EXPECT_TRUE(top->IsVisible());
    // Each axis starts at offset 0 from the client area and has 1.0 times its size. In a client
    // area of 200 by 100 that gives a control of 200 by 100 at 0, 0.
    const LLayoutDescriptor& layout = *top->GetLayout();
    for (const LayoutAxisPosition* p : {&layout.xPosition, &layout.yPosition}) {
        EXPECT_EQ(p->referenceKind, kLayoutReferenceClient);
        EXPECT_EQ(p->absOffset, 0.0);
    }
    for (const LayoutAxisValue* v : {&layout.xSize, &layout.ySize}) {
        EXPECT_EQ(v->referenceKind, kLayoutReferenceClient);
        EXPECT_EQ(v->relOffset, 1.0f);
    }
    const ConstRCPtr<LControl> child = MakeCounted("child", top);
    EXPECT_EQ(child->GetRootWindow(), root);
    // A child gets its window through its parent, without being told. Setting one on it directly
    // is refused even when it is the same window, whereas the top control accepts its own window
    // again.
    EXPECT_EQ(ConstCastRawPointer(child)->SetRootWindow(root), E_FAIL);
}

// A descriptor whose table holds, per id, an English and a German text,
// German current.
ConstRCPtr<LControlDescriptor> GermanDescriptor(
    const std::vector<std::tuple<const char*, const char*, const char*>>& strings)
{
    const ConstRCPtr<LControlDescriptor> d = Descriptor("label");
    // An empty list leaves the descriptor with no table at all, not with an empty one. The "a
    // first table" case needs a control that starts out that way.
    if (strings.empty()) {
        return d;
    }
    LStringTable::EntryMap entries;
    for (const auto& [id, english, german] : strings) {
        entries[WideText(id)].texts[LStringTable::kEnglish] = WideText(english);
        // The German texts are stored under locale 7, and SetCurrentLocale below must use the same
        // key.
        entries[WideText(id)].texts[7] = WideText(german);
    }
    RCPtr<LStringTable> table(new LStringTable(entries));
    table->SetCurrentLocale(7);
    ConstCastRawPointer(d)->SetStringTable(table);
    return d;
}

TEST_F(ControlCreationTest, ReappliedTextsShowTheNewTextOfTheIdTheControlShowedInItsLanguage)
{
    using Strings = std::vector<std::tuple<const char*, const char*, const char*>>;
    const Strings before = {
        {"LABEL", "Title", "Titel"}, {"STATE_BUSY", "Busy", "Belegt"}, {"TOOLTIP", "Help", "Hilfe"}};
    const Strings after = {
        {"LABEL", "Heading", "Kopf"}, {"STATE_BUSY", "Working", "Arbeitet"}, {"TOOLTIP", "More help", "Mehr Hilfe"}};
    // Applying a descriptor again has to tell texts that came from the string table from texts the
    // program set. A shown text that equals an old entry is replaced by the new text of the same
    // id: "Belegt" is STATE_BUSY, so it becomes "Arbeitet". "Fertig" matches no old entry and
    // stays. With nothing set the control shows LABEL, so "Titel" becomes "Kopf".
    const struct {
        const char* what;
        Strings first;
        // What the program shows meanwhile: empty for nothing set.
        const char* text;
        const char* toolTip;
        // The second descriptor's current locale, as an editor browsing
        // another language leaves it.
        std::uint32_t locale;
        const char* wantText;
        const char* wantToolTip;
    } cases[] = {
        {"the label's own text", before, "", "", 7, "Kopf", "Mehr Hilfe"},
        {"another id's text", before, "Belegt", "", 7, "Arbeitet", "Mehr Hilfe"},
        {"texts the program set", before, "Fertig", "Zeigen", 7, "Fertig", "Zeigen"},
        {"an English table given", before, "", "", LStringTable::kEnglish, "Kopf", "Mehr Hilfe"},
        {"a first table", {}, "", "", 7, "Kopf", "Mehr Hilfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RCPtr<LControl> control = ConstCastRCPtr(mFactory->CreateControl(GermanDescriptor(c.first), nullptr));
        ASSERT_TRUE(control);
        if (*c.text) {
            control->SetTextIfChanged(WideText(c.text));
        }
        if (*c.toolTip) {
            control->SetToolTipText(WideText(c.toolTip));
        }
        const ConstRCPtr<LControlDescriptor> edited = GermanDescriptor(after);
        // Changes the language of the given table, not of the control. A control that already
        // shows German must stay with it, so the row with English current still expects "Kopf" and
        // not "Heading".
        ConstCastRawPointer(edited->GetStringTable())->SetCurrentLocale(c.locale);
        EXPECT_EQ(control->CreateFromDescriptor(edited), S_OK);
        EXPECT_EQ(N(control->GetText()), c.wantText);
        EXPECT_EQ(N(control->GetToolTipText()), c.wantToolTip);
        ASSERT_TRUE(control->GetStringTable());
        EXPECT_NE(control->GetStringTable(), edited->GetStringTable());
        // A lookup by id doesn't depend on the text the control shows, so this result is the same
        // for each row.
        EXPECT_EQ(N(control->GetStringTableText(u"STATE_BUSY")), "Arbeitet");
    }
}

// ---------------------------------------------------------------------------
// Handlers and notifications

int gValueChanges = 0;
double gLastValue = 0.0;
class ListeningControl : public LControl {
public:
    using LControl::LControl;
    ZEKRESULT OnValue(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& notification)
    {
        ++gValueChanges;
        // The cast to a reference throws when the notification carries some other kind of data, so
        // a wrong payload fails the test instead of being misread.
        gLastValue = dynamic_cast<const LValueParam&>(*notification->GetData()).GetMappedValue();
        return S_OK;
    }
};

// Takes the arguments of a creation function, so a ListeningControl can be made without
// registering its class. The result is written to the first argument and also returned, so a
// caller may ignore the return value.
ConstRCPtr<LControl>& CreateListening(ConstRCPtr<LControl>& result, const ConstRCPtr<LControl>& parent,
                                      const ConstRCPtr<LControlDescriptor>& descriptor,
                                      const ConstRCPtr<LRootWindow>& rootWindow)
{
    return LControl::Create<ListeningControl>(result, parent, descriptor, rootWindow);
}

TEST_F(ControlCreationTest, ValueChangesReachRegisteredHandlersOnce)
{
    gValueChanges = 0;
    ConstRCPtr<LControl> listenerControl;
    CreateListening(listenerControl, nullptr, Descriptor("listener"), nullptr);
    ListeningControl& listener = dynamic_cast<ListeningControl&>(*ConstCastRawPointer(listenerControl));
    RCPtr<LControl> slider = ConstCastRCPtr(mFactory->CreateControl(Descriptor("slider"), nullptr));
    // The cast turns a pointer to a ListeningControl member into the handler type of the base.
    // That is valid only while the handler is called on an object that really is a
    // ListeningControl, as listener is.
    ASSERT_EQ(listener.GetNotificationHandler()->RegisterForNotification(
                  static_cast<LControl::NotificationHandler::Handler>(&ListeningControl::OnValue),
                  ConstRCPtr<LNotificationDistributor>(slider.Get()), u"NID_VALUE_CHANGE"),
              S_OK);
    // Registration here needs a distributor to listen to. A handler without one goes through
    // AddHandler instead, as further down.
    EXPECT_EQ(listener.GetNotificationHandler()->RegisterForNotification(
                  static_cast<LControl::NotificationHandler::Handler>(&ListeningControl::OnValue), nullptr,
                  u"NID_VALUE_CHANGE"),
              E_INVALIDARG);
    ASSERT_EQ(slider->SetValueRange(0, 10, LControl::kLinearScale), S_OK);

    // input, stored value, notifications so far
    const struct {
        double input;
        double stored;
        int changes;
    } cases[] = {
        {0.5, 0.5, 1}, {1.7, 1.0, 2}, {1.0, 1.0, 2}, {std::numeric_limits<double>::quiet_NaN(), 1.0, 2}, {-3, 0.0, 3},
    };
    // The rows build on each other. 0.5 is stored; 1.7 is cut to 1.0; another 1.0 changes nothing
    // and stays silent; NaN is dropped and the stored 1.0 kept; -3 is cut to 0.0. The last column
    // is a running total, so a row can't be moved or removed alone.
    for (const auto& c : cases) {
        EXPECT_EQ(slider->SetNormalizedValue(c.input), c.stored) << c.input;
        EXPECT_EQ(slider->GetNormalizedValue(), c.stored) << c.input;
        EXPECT_EQ(gValueChanges, c.changes) << c.input;
    }
    EXPECT_EQ(gLastValue, 0.0);

    // A direct delivery reaches only a handler added without distributor.
    const ConstRCPtr<LNotification> direct = LNotification::Create(u"NID_VALUE_CHANGE", LValueParam::Create(1, 7));
    listener.ReceiveNotification(nullptr, direct);
    EXPECT_EQ(gValueChanges, 3); // the creator marked it created: bound pairs only
    // AddHandler fails for a notification name that has not been interned, so this literal must
    // not be used to create a notification anywhere else in the test program.
    EXPECT_EQ(listener.AddHandler(static_cast<LControl::NotificationHandler::Handler>(&ListeningControl::OnValue),
                                  u"NID_NEVER_INTERNED_BY_ANYONE"),
              E_FAIL);
    EXPECT_EQ(listener.AddHandler(static_cast<LControl::NotificationHandler::Handler>(&ListeningControl::OnValue),
                                  u"NID_VALUE_CHANGE"),
              S_OK);
    // The parameter was created from 1 and 7, and the handler reads the mapped value, so
    // gLastValue becomes 7.
    listener.ReceiveNotification(nullptr, direct);
    EXPECT_EQ(gValueChanges, 4);
    EXPECT_EQ(gLastValue, 7.0);
    // Undoes the registrations while both listener and slider still exist; their pointers go away
    // when the test ends.
    listener.UnregisterFromAll();
}

// ---------------------------------------------------------------------------
// Value, visibility, text

TEST_F(ControlTest, ValueRangesAndMappings)
{
    RCPtr<LControl> c = MakeCounted("value");
    // A logarithmic scale needs both ends above zero, because zero and negative numbers have no
    // logarithm. The second call fails for its scale kind, since the range 1 to 10 would be fine.
    EXPECT_EQ(c->SetValueRange(0, 10, LControl::kLogarithmicScale), E_INVALIDARG);
    EXPECT_EQ(c->SetValueRange(1, 10, 2), E_INVALIDARG);
    EXPECT_EQ(c->SetValueRange(1, -10, LControl::kLogarithmicScale), E_INVALIDARG);
    // The maximum is neither 10 nor -10, so a refused range stores nothing.
    EXPECT_EQ(c->GetMaximum(), 0.0);

    // minimum, maximum, kind, normalised -> value, value -> normalised
    const struct {
        double minimum;
        double maximum;
        std::int32_t kind;
        double t;
        double value;
        double x;
        double normalized;
    } cases[] = {
        {1, 1000, 1, 0.5, 31.622776601683793, 10, 1.0 / 3.0},
        {0, 10, 0, 0.25, 2.5, 12, 1.0},
        {5, 5, 0, 0.5, 5, 7, 0.0},
        {10, 0, 0, 0.0, 10, 12, 0.0},
        {10, 0, 0, 1.0, 0, -4, 1.0},
    };
    // On the logarithmic range 1 to 1000, 0.5 gives the square root of 1000, about 31.62, and 10
    // lies a third of the way up. On 0 to 10, the value 12 is cut to 1. The range 5 to 5 has no
    // width, so the way back gives 0 instead of dividing by zero. The range 10 to 0 runs
    // backwards: 12 lies before its start and gives 0, -4 lies past its end and gives 1.
    for (const auto& k : cases) {
        ASSERT_EQ(c->SetValueRange(k.minimum, k.maximum, k.kind), S_OK);
        EXPECT_NEAR(c->NormalizedToValue(k.t), k.value, 1e-9) << k.minimum << ".." << k.maximum;
        EXPECT_NEAR(c->ValueToNormalized(k.x), k.normalized, 1e-12) << k.minimum << ".." << k.maximum;
    }
    // Setting a range leaves the normalised value alone.
    c->SetNormalizedValue(0.75);
    c->SetValueRange(0, 2, LControl::kLinearScale);
    EXPECT_EQ(c->GetNormalizedValue(), 0.75);
    // The value is derived from the new range: 0 + 0.75 * (2 - 0) = 1.5.
    EXPECT_EQ(c->GetValue(), 1.5);
}

TEST_F(ControlTest, TextAndVisibilityRedrawOnlyOnChange)
{
    const RCPtr<LRootWindow> root = ConstCastRCPtr(LRootWindow::Create());
    root->SetClientRect(RectLong(0, 0, 200, 100));
    RCPtr<LControl> top = MakeCounted("top");
    top->SetRect(RectDouble(0, 0, 200, 100));
    ASSERT_EQ(top->SetRootWindow(root), S_OK);
    RCPtr<LControl> label = MakeCounted("label", top);
    label->SetRect(RectDouble(10, 20, 30, 10));
    // Throws away what the setup invalidated, so the next region shows the effect of SetText
    // alone.
    root->TakeInvalidRegion();

    EXPECT_TRUE(label->SetText(WideText("Hello")));
    RectList::Rect bounds;
    const RectList region = root->TakeInvalidRegion();
    // The rectangle is given as position and size, so label covers 10 to 40 across and 20 to 30
    // down. With the extra pixel that makes 9, 19, 41 and 31.
    ASSERT_TRUE(region.GetBounds(bounds));
    // The control's area grown by one pixel on every side.
    EXPECT_EQ(bounds.left, 9);
    EXPECT_EQ(bounds.top, 19);
    EXPECT_EQ(bounds.right, 41);
    EXPECT_EQ(bounds.bottom, 31);

    EXPECT_FALSE(label->SetText(WideText("Hello")));
    // The two setters report differently. SetText gives false for an unchanged text, while
    // SetTextIfChanged gives 1 for unchanged and S_OK, which is 0, for changed, so its result must
    // not be read as a yes or no.
    EXPECT_EQ(label->SetTextIfChanged(WideText("Hello")), 1);
    EXPECT_FALSE(root->TakeInvalidRegion().GetBounds(bounds));
    EXPECT_EQ(label->SetTextIfChanged(WideText("Bye")), S_OK);
    EXPECT_EQ(N(label->GetText()), "Bye");

    // The top control's text is the window's caption.
    top->SetText(WideText("Caption"));
    EXPECT_EQ(N(root->GetCaption()), "Caption");

    root->TakeInvalidRegion();
    // The result matches the state after the call and does not tell whether anything changed: it
    // is false for the first hiding and for the repeated one. Only the invalid region tells the
    // two apart.
    EXPECT_FALSE(label->SetVisible(false));
    EXPECT_TRUE(root->TakeInvalidRegion().GetBounds(bounds));
    EXPECT_FALSE(label->SetVisible(false));
    EXPECT_FALSE(root->TakeInvalidRegion().GetBounds(bounds));
    EXPECT_TRUE(label->SetVisible(true));
    EXPECT_EQ(label->GetConditions() & LControl::kShown, LControl::kShown);
}

TEST_F(ControlTest, LookNamesAndWeights)
{
    RCPtr<LControl> c = MakeCounted("looks");
    c->AddLook(nullptr);
    c->AddLook(nullptr);
    // Two looks were added, so indexes 0 and 1 exist. A higher index still gets a name, marked as
    // undefined, and no error.
    EXPECT_EQ(N(c->GetLookName(1)), "Look Index 01:");
    EXPECT_EQ(N(c->GetLookName(3)), "Undefined Look Index 03:");
    EXPECT_EQ(c->SetLookWeight(2, 1.0f, false), E_INVALIDARG);
    // The weight 1.5 is answered with S_OK, yet the weight reads 0 afterwards, so the result is no
    // proof that the given weight was stored. A bad index, in contrast, is refused.
    EXPECT_EQ(c->SetLookWeight(0, 1.5f, false), S_OK);
    EXPECT_EQ(c->GetLookWeight(0), 0.0f);
    c->SetLookWeight(0, 0.25f, false);
    // With true as the last argument the other look loses its weight: the 0.25 on look 0 falls
    // back to 0 while look 1 gets 0.75.
    c->SetLookWeight(1, 0.75f, true);
    EXPECT_EQ(c->GetLookWeight(0), 0.0f);
    EXPECT_EQ(c->GetLookWeight(1), 0.75f);
}

TEST_F(ControlCreationTest, ToolTipNeedsTextAndADescriptor)
{
    RCPtr<LControl> c = MakeCounted("tipped");
    EXPECT_EQ(c->SetToolTipProperty(true), S_OK);
    c->SetToolTipText(WideText("Help"));
    // There is text by now, but a control from MakeCounted was not created from a descriptor, so
    // no toolTip child appears. Both the missing text and the missing descriptor still end in
    // S_OK.
    EXPECT_EQ(c->SetToolTipProperty(true), S_OK);
    EXPECT_FALSE(c->GetChild(WideText("toolTip")));
    EXPECT_EQ(c->SetToolTipProperty(false), S_OK);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

class FileTaker : public LControl {
public:
    using LControl::LControl;
    bool CanAcceptFiles(const WStringArray&) const override { return true; }
    ZEKRESULT AcceptFiles(const WStringArray& files) override { return static_cast<ZEKRESULT>(files.GetCount()); }
};

TEST_F(ControlTest, FilesClimbToTheParentAndHoverSetsConditions)
{
    RCPtr<LControl> lonely = MakeCounted("lonely");
    WStringArray files;
    files.Add(WideText("a.bin"));
    EXPECT_FALSE(lonely->CanAcceptFiles(files));
    EXPECT_EQ(lonely->AcceptFiles(files), 1);
    RCPtr<LControl> dropper(new FileTaker(nullptr, WideText("dropper")));
    RCPtr<LControl> child = MakeCounted("child", dropper);
    // The child overrides neither method, so the answer can come from dropper alone: the base
    // passes the question on to the parent.
    EXPECT_TRUE(child->CanAcceptFiles(files));
    EXPECT_EQ(child->AcceptFiles(files), 1);

    // Only a shown control takes the capture.
    dropper->SetRect(RectDouble(0, 0, 10, 10));
    child->SetRect(RectDouble(0, 0, 10, 10));
    child->BeginHover();
    child->BeginCapture(0, 0, 0);
    // The two masked bits depend on state other than the pointer. What remains shows that hovering
    // sets kHoverOrForced together with kHover.
    EXPECT_EQ(child->GetConditions() & ~(LControl::kEnabled | LControl::kShown),
              LControl::kHover | LControl::kCapture | LControl::kHoverOrForced);
    EXPECT_EQ(dropper->QueueChildForRemoval(child), S_OK);
    // Queueing hides the child, and the capture is given up at that moment, not when the queue is
    // processed.
    EXPECT_FALSE(child->HasCapture());
    child->EndHover();
    // This time kShown is not masked out. The queued child is hidden, so nothing but kEnabled may
    // remain once the hover has ended.
    EXPECT_EQ(child->GetConditions() & ~LControl::kEnabled, 0u);
}

TEST_F(ControlTest, HidingRedrawsUnclippedDescendantsOutsideTheControl)
{
    const RCPtr<LRootWindow> root = ConstCastRCPtr(LRootWindow::Create());
    root->SetClientRect(RectLong(0, 0, 400, 400));
    RCPtr<LControl> top = MakeCounted("top");
    top->SetRect(RectDouble(0, 0, 400, 400));
    top->SetRootWindow(root);
    RCPtr<LControl> panel = MakeCounted("panel", top);
    panel->SetRect(RectDouble(10, 10, 20, 20));
    RCPtr<LControl> popup = MakeCounted("popup", panel);
    popup->SetClip(false);
    LayoutOf(popup).zOrder = 7;
    popup->SetRect(RectDouble(100, 100, 50, 50));
    // The unclipped popup answers with its own z-order. The clipped panel answers INT_MIN, so no
    // real z-order can sort below it.
    EXPECT_EQ(popup->GetEffectiveZOrder(), 7);
    EXPECT_EQ(panel->GetEffectiveZOrder(), INT_MIN);

    std::vector<RCPtr<LControl>> list;
    EXPECT_EQ(top->CollectUnclipped(list, true, false), 1u);
    root->TakeInvalidRegion();
    panel->SetVisible(false);
    RectList::Rect bounds;
    // A child's rectangle is relative to its parent, so popup starts at 10 + 100 = 110 and ends at
    // 160 on both axes. The panel covers 10 to 30. One extra pixel around both gives bounds from 9
    // to 161.
    ASSERT_TRUE(root->TakeInvalidRegion().GetBounds(bounds));
    // The panel's own area and the popup's, far outside it.
    EXPECT_EQ(bounds.left, 9);
    EXPECT_EQ(bounds.top, 9);
    EXPECT_EQ(bounds.right, 161);
    EXPECT_EQ(bounds.bottom, 161);
    list.clear();
    // With true as the second argument, controls that aren't shown are left out, so popup
    // disappears with its hidden parent although its own flag never changed. With false it is
    // still found.
    EXPECT_EQ(top->CollectUnclipped(list, true, false), 0u);
    EXPECT_EQ(top->CollectUnclipped(list, false, false), 1u);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlTest, ChildrenBoundsSkipDockedChildrenAndAreEmptyWithoutCountedOnes)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    EXPECT_EQ(parent->GetChildrenBounds(), RectLong(0, 0, 0, 0));
    RCPtr<LControl> docked = MakeCounted("docked", parent);
    // One docked axis is enough to leave a child out, or its 500 by 500 rectangle would swallow
    // the others.
    LayoutOf(docked).yDocked = true;
    docked->SetRect(RectDouble(-50, -50, 500, 500));
    EXPECT_EQ(parent->GetChildrenBounds(), RectLong(0, 0, 0, 0));
    MakeCounted("a", parent)->SetRect(RectDouble(10.5, 20, 30, 10));
    MakeCounted("b", parent)->SetRect(RectDouble(-5, 40, 10, 10.4));
    // Together a and b reach from -5 to 40.5 across and from 20 to 50.4 down. The width 45.5 and
    // height 30.4 come out as 46 and 30, so sizes are rounded to the nearest whole number and not
    // always up or down.
    EXPECT_EQ(parent->GetChildrenBounds(), RectLong(-5, 20, 46, 30));
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

int gSiblingKeys = 0;
// Replaces the base's reaction to a sibling's key with a count, so a test sees exactly which
// deliveries reached a control.
class KeyedControl : public LControl {
public:
    using LControl::LControl;
    ZEKRESULT OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
    {
        ++gSiblingKeys;
        return S_OK;
    }
};

TEST_F(ControlCreationTest, ControlsWithKeyBindingsListenForSiblingKeysOfTheirParent)
{
    gSiblingKeys = 0;
    mFactory->RegisterControlClass(WideText("Test.Keyed"), &LControl::Create<KeyedControl>);
    const ConstRCPtr<LControlDescriptor> top = Descriptor("top");
    // The "LHK." string gives this control a key binding. Its sibling below has a string table as
    // well, but with just a label, which shows that the table alone does not make a control
    // listen.
    const ConstRCPtr<LControlDescriptor> bound = Descriptor("bound", {}, {{"LHK.NID_PLAY", "VKEY_SPACE"}});
    // The descriptor names "Test.Control", which the fixture maps to RecordingControl. The create
    // function set here makes a KeyedControl instead.
    ConstCastRawPointer(bound)->SetCreateFunction(&LControl::Create<KeyedControl>);
    const ConstRCPtr<LControlDescriptor> unbound = Descriptor("unbound", {}, {{"LABEL", "x"}});
    ConstCastRawPointer(unbound)->SetCreateFunction(&LControl::Create<KeyedControl>);
    ConstCastRawPointer(top)->InsertSubControl(bound);
    ConstCastRawPointer(top)->InsertSubControl(unbound);
    RCPtr<LControl> control = ConstCastRCPtr(mFactory->CreateControl(top, nullptr));
    ASSERT_EQ(control->GetChildCount(), 2u);

    // From the parent's distributor, and handed straight to the control.
    const ConstRCPtr<LNotification> key =
        LNotification::Create(u"NID_SIBLING_KEY", LSiblingKeyParam::Create(KeyCode(u'a', 0), control));
    // Both children would count the key, so a total of 1 shows that only bound is registered with
    // the parent.
    EXPECT_EQ(control->Distribute(key), S_OK);
    EXPECT_EQ(gSiblingKeys, 1);
    // Without a distributor the key goes straight to each control. It raises the total to 2
    // through bound and does nothing in unbound, which has no handler for it.
    control->GetChild(WideText("bound"))->ReceiveNotification(nullptr, key);
    control->GetChild(WideText("unbound"))->ReceiveNotification(nullptr, key);
    EXPECT_EQ(gSiblingKeys, 2);
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

TEST_F(ControlCreationTest, ReapplyingAChildsDescriptorResortsItsParentsOrders)
{
    RCPtr<LControl> parent = MakeCounted("parent");
    mFactory->CreateControl(Descriptor("a"), parent);
    const ConstRCPtr<LControlDescriptor> b = Descriptor("b");
    mFactory->CreateControl(b, parent);
    EXPECT_EQ(Names(*parent, LControl::kPaintOrder), "a b");
    EXPECT_EQ(Names(*parent, LControl::kTabOrder), "a b");

    ConstRCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    ConstCastRawPointer(layout)->zOrder = -1;
    ConstCastRawPointer(b)->SetLayoutDescriptor(layout);
    // No Touch follows, so applying the descriptor must itself tell the parent that a sort key
    // changed. With z-order -1, b moves ahead of a, which stays at 0; before that the tie was
    // settled by insertion.
    parent->GetChild(WideText("b"))->CreateFromDescriptor(b);
    EXPECT_EQ(Names(*parent, LControl::kPaintOrder), "b a");
}

} // namespace
} // namespace ZEK
