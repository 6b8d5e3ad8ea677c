/*
 * Pins down the default values, equality and cloning of LLayoutDescriptor. Two helpers supply the
 * objects: one returns an editable descriptor at its defaults, the other fills it with values that
 * differ from them. The equality tests change one field at a time and compare in both directions,
 * and the clone tests use the filled descriptor so that a field left uncopied would show. The
 * scale flag needs its own checks, because IsEqual ignores it while Clone copies it.
 */
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace ZEK;

namespace {

// Create hands out a pointer to a const descriptor. The cast makes it writable, which suits these
// tests because each call returns a new object that nobody else holds.
RCPtr<LLayoutDescriptor> NewLayout()
{
    return RCPtr<LLayoutDescriptor>(ConstCastRCPtr(LLayoutDescriptor::Create()));
}

// A descriptor with every field away from its default and every name set.
RCPtr<LLayoutDescriptor> FilledLayout()
{
    // The flags that start true are set to false and the docking flags the other way round, so a
    // clone that kept its defaults would differ from this one. A new field should get a value here
    // too.
    RCPtr<LLayoutDescriptor> layout = NewLayout();
    layout->layoutOrder = 3;
    layout->tabStop = -1;
    layout->zOrder = 7;
    layout->clip = false;
    layout->visible = false;
    layout->enabled = false;
    layout->scaled = false;
    layout->xDocked = true;
    layout->yDocked = true;
    layout->xPosition.anchor = 0.5f;
    layout->xPosition.referenceKind = kLayoutReferenceNamed;
    layout->xPosition.referenceName = "left";
    layout->xPosition.relOffset = 1.0f;
    layout->xPosition.absOffset = 2.5;
    // Copies the whole record and then changes only the name, so the two positions differ in
    // nothing else and mixing up the axes shows in the name.
    layout->yPosition = layout->xPosition;
    layout->yPosition.referenceName = "top";
    layout->xSize.referenceKind = kLayoutReferenceNamedWidth;
    layout->xSize.referenceName = "wide";
    layout->xSize.relOffset = 0.25f;
    layout->xSize.absOffset = 100.0;
    layout->ySize.referenceKind = kLayoutReferenceNamedHeight;
    layout->ySize.referenceName = "tall";
    layout->ySize.relOffset = 0.75f;
    layout->ySize.absOffset = 50.0;
    // The loop goes over pointers, so the assignments reach the limits inside the descriptor and
    // not copies of them.
    for (LayoutAxisLimit* limit : {&layout->xMinSize, &layout->yMinSize, &layout->xMaxSize, &layout->yMaxSize}) {
        limit->namedReference = true;
        limit->referenceName = "Children";
        limit->relOffset = 1.0f;
        limit->absOffset = 4.0;
    }
    // Gives one limit a name of its own, so that the four are not all alike.
    layout->yMaxSize.referenceName = "other";
    return layout;
}

} // namespace

TEST(LayoutDescriptor, StartsAtTheDefaults)
{
    ConstRCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    // The returned pointer is the only owner; creating a descriptor leaves no further reference
    // behind.
    EXPECT_EQ(layout->GetRefCount(), 1);
    EXPECT_EQ(layout->layoutOrder, 0);
    EXPECT_EQ(layout->tabStop, 0);
    EXPECT_EQ(layout->zOrder, 0);
    EXPECT_TRUE(layout->clip);
    EXPECT_TRUE(layout->visible);
    EXPECT_TRUE(layout->enabled);
    EXPECT_TRUE(layout->scaled);
    EXPECT_FALSE(layout->xDocked);
    EXPECT_FALSE(layout->yDocked);

    // Both axes share the same position defaults, and the exact floating-point comparisons are
    // fine because the values are stored and not computed.
    for (const LayoutAxisPosition* position : {&layout->xPosition, &layout->yPosition}) {
        EXPECT_EQ(position->anchor, 0.0f);
        EXPECT_EQ(position->referenceKind, kLayoutReferenceClient);
        EXPECT_TRUE(position->referenceName.IsEmpty());
        EXPECT_EQ(position->relOffset, 0.0f);
        EXPECT_EQ(position->absOffset, 0.0);
    }
    // The two sizes differ only in the absolute offset, 16 across and 40 down, so swapped axes
    // would be noticed here.
    EXPECT_EQ(layout->xSize.referenceKind, kLayoutReferenceSelf);
    EXPECT_EQ(layout->xSize.absOffset, 16.0);
    EXPECT_EQ(layout->ySize.referenceKind, kLayoutReferenceSelf);
    EXPECT_EQ(layout->ySize.absOffset, 40.0);
    for (const LayoutAxisValue* size : {&layout->xSize, &layout->ySize}) {
        EXPECT_TRUE(size->referenceName.IsEmpty());
        EXPECT_EQ(size->relOffset, 0.0f);
    }
    for (const LayoutAxisLimit* limit : {&layout->xMinSize, &layout->yMinSize, &layout->xMaxSize, &layout->yMaxSize}) {
        EXPECT_FALSE(limit->namedReference);
        EXPECT_TRUE(limit->referenceName.IsEmpty());
        EXPECT_EQ(limit->relOffset, 0.0f);
        EXPECT_EQ(limit->absOffset, 0.0);
    }
}

TEST(LayoutDescriptor, RecordsStartWithAnEmptyNameAndZeroValues)
{
    // A const object without an initialiser compiles only if its type has a constructor or default
    // member values. Outside a descriptor a size starts with offset 0, so the 16 and 40 of a new
    // layout are set by the descriptor and not by the record.
    const LayoutAxisPosition position;
    EXPECT_TRUE(position.referenceName.IsEmpty());
    EXPECT_EQ(position.referenceKind, 0);
    EXPECT_EQ(position.absOffset, 0.0);
    const LayoutAxisValue size;
    EXPECT_TRUE(size.referenceName.IsEmpty());
    EXPECT_EQ(size.referenceKind, 0);
    EXPECT_EQ(size.absOffset, 0.0);
}

TEST(LayoutDescriptor, NewDescriptorsAreEqualAndTheScaleFlagIsNotCompared)
{
    RCPtr<LLayoutDescriptor> a = NewLayout();
    RCPtr<LLayoutDescriptor> b = NewLayout();
    EXPECT_TRUE(a->IsEqual(*b));
    EXPECT_TRUE(a->IsEqual(*a));
    // The flag is true by default, so from here on the two objects really differ, and both
    // directions must still report equality.
    b->scaled = false;
    EXPECT_TRUE(a->IsEqual(*b));
    EXPECT_TRUE(b->IsEqual(*a));
}

// Every compared field, changed alone in one of two equal descriptors, makes
// them different in both directions.
TEST(LayoutDescriptor, AnySingleComparedFieldMakesADifference)
{
    // One row for each field that IsEqual compares; a newly compared field needs a row as well.
    // Flags are flipped, numbers are raised, and names get a text that neither helper uses, so the
    // change has an effect on a default and on a filled descriptor alike. For example, tabStop
    // goes from 0 to 1 in the first and from -1 to 0 in the second.
    const struct {
        const char* field;
        std::function<void(LLayoutDescriptor&)> change;
    } cases[] = {
        {"layoutOrder", [](LLayoutDescriptor& l) { l.layoutOrder += 1; }},
        {"tabStop", [](LLayoutDescriptor& l) { l.tabStop += 1; }},
        {"zOrder", [](LLayoutDescriptor& l) { l.zOrder += 1; }},
        {"clip", [](LLayoutDescriptor& l) { l.clip = !l.clip; }},
        {"visible", [](LLayoutDescriptor& l) { l.visible = !l.visible; }},
        {"enabled", [](LLayoutDescriptor& l) { l.enabled = !l.enabled; }},
        {"xDocked", [](LLayoutDescriptor& l) { l.xDocked = !l.xDocked; }},
        {"yDocked", [](LLayoutDescriptor& l) { l.yDocked = !l.yDocked; }},
        {"xPosition.anchor", [](LLayoutDescriptor& l) { l.xPosition.anchor += 0.5f; }},
        {"xPosition.referenceKind", [](LLayoutDescriptor& l) { l.xPosition.referenceKind += 1; }},
        {"xPosition.referenceName", [](LLayoutDescriptor& l) { l.xPosition.referenceName = "other name"; }},
        {"xPosition.relOffset", [](LLayoutDescriptor& l) { l.xPosition.relOffset += 0.5f; }},
        {"xPosition.absOffset", [](LLayoutDescriptor& l) { l.xPosition.absOffset += 1.0; }},
        {"yPosition.anchor", [](LLayoutDescriptor& l) { l.yPosition.anchor += 0.5f; }},
        {"yPosition.referenceKind", [](LLayoutDescriptor& l) { l.yPosition.referenceKind += 1; }},
        {"yPosition.referenceName", [](LLayoutDescriptor& l) { l.yPosition.referenceName = "other name"; }},
        {"yPosition.relOffset", [](LLayoutDescriptor& l) { l.yPosition.relOffset += 0.5f; }},
        {"yPosition.absOffset", [](LLayoutDescriptor& l) { l.yPosition.absOffset += 1.0; }},
        {"xSize.referenceKind", [](LLayoutDescriptor& l) { l.xSize.referenceKind += 1; }},
        {"xSize.referenceName", [](LLayoutDescriptor& l) { l.xSize.referenceName = "other name"; }},
        {"xSize.relOffset", [](LLayoutDescriptor& l) { l.xSize.relOffset += 0.5f; }},
        {"xSize.absOffset", [](LLayoutDescriptor& l) { l.xSize.absOffset += 1.0; }},
        {"ySize.referenceKind", [](LLayoutDescriptor& l) { l.ySize.referenceKind += 1; }},
        {"ySize.referenceName", [](LLayoutDescriptor& l) { l.ySize.referenceName = "other name"; }},
        {"ySize.relOffset", [](LLayoutDescriptor& l) { l.ySize.relOffset += 0.5f; }},
        {"ySize.absOffset", [](LLayoutDescriptor& l) { l.ySize.absOffset += 1.0; }},
        {"xMinSize.namedReference",
         [](LLayoutDescriptor& l) { l.xMinSize.namedReference = !l.xMinSize.namedReference; }},
        {"xMinSize.referenceName", [](LLayoutDescriptor& l) { l.xMinSize.referenceName = "other name"; }},
        {"xMinSize.relOffset", [](LLayoutDescriptor& l) { l.xMinSize.relOffset += 0.5f; }},
        {"xMinSize.absOffset", [](LLayoutDescriptor& l) { l.xMinSize.absOffset += 1.0; }},
        {"yMinSize.namedReference",
         [](LLayoutDescriptor& l) { l.yMinSize.namedReference = !l.yMinSize.namedReference; }},
        {"yMinSize.referenceName", [](LLayoutDescriptor& l) { l.yMinSize.referenceName = "other name"; }},
        {"yMinSize.relOffset", [](LLayoutDescriptor& l) { l.yMinSize.relOffset += 0.5f; }},
        {"yMinSize.absOffset", [](LLayoutDescriptor& l) { l.yMinSize.absOffset += 1.0; }},
        {"xMaxSize.namedReference",
         [](LLayoutDescriptor& l) { l.xMaxSize.namedReference = !l.xMaxSize.namedReference; }},
        {"xMaxSize.referenceName", [](LLayoutDescriptor& l) { l.xMaxSize.referenceName = "other name"; }},
        {"xMaxSize.relOffset", [](LLayoutDescriptor& l) { l.xMaxSize.relOffset += 0.5f; }},
        {"xMaxSize.absOffset", [](LLayoutDescriptor& l) { l.xMaxSize.absOffset += 1.0; }},
        {"yMaxSize.namedReference",
         [](LLayoutDescriptor& l) { l.yMaxSize.namedReference = !l.yMaxSize.namedReference; }},
        {"yMaxSize.referenceName", [](LLayoutDescriptor& l) { l.yMaxSize.referenceName = "other name"; }},
        {"yMaxSize.relOffset", [](LLayoutDescriptor& l) { l.yMaxSize.relOffset += 0.5f; }},
        {"yMaxSize.absOffset", [](LLayoutDescriptor& l) { l.yMaxSize.absOffset += 1.0; }},
    };
    for (const auto& c : cases) {
        // Adds the field name to each failure message, as the checks below are the same lines for
        // every row.
        SCOPED_TRACE(c.field);
        // New objects for every row keep the change of one row from hiding a missing comparison in
        // the next.
        RCPtr<LLayoutDescriptor> a = NewLayout();
        RCPtr<LLayoutDescriptor> b = NewLayout();
        c.change(*b);
        EXPECT_FALSE(a->IsEqual(*b));
        EXPECT_FALSE(b->IsEqual(*a));
        // Also against a fully filled descriptor, so that no comparison only
        // works because the other fields happen to be at their defaults.
        RCPtr<LLayoutDescriptor> filled = FilledLayout();
        // The clone starts out equal to the filled descriptor, so the one change made to it is the
        // only possible cause of a difference.
        RCPtr<LLayoutDescriptor> changed = RCPtr<LLayoutDescriptor>(ConstCastRCPtr(filled->Clone()));
        c.change(*changed);
        EXPECT_FALSE(filled->IsEqual(*changed));
    }
}

TEST(LayoutDescriptor, ReferenceNamesCompareCaseSensitively)
{
    RCPtr<LLayoutDescriptor> a = NewLayout();
    RCPtr<LLayoutDescriptor> b = NewLayout();
    // The names differ only in the first letter's case, and that alone must make the descriptors
    // unequal.
    a->xPosition.referenceName = "Sibling";
    b->xPosition.referenceName = "sibling";
    EXPECT_FALSE(a->IsEqual(*b));
    // This name is built from a UTF-16 literal and the other from a narrow one. Equality depends
    // on the characters, not on how the string was made.
    b->xPosition.referenceName = WString(u"Sibling");
    EXPECT_TRUE(a->IsEqual(*b));
}

TEST(LayoutDescriptor, FloatingPointFieldsCompareNumerically)
{
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();

    RCPtr<LLayoutDescriptor> a = NewLayout();
    RCPtr<LLayoutDescriptor> b = NewLayout();
    // Zero and negative zero have different bits but compare equal as numbers. Comparing the raw
    // memory of the descriptors would fail here.
    a->xPosition.absOffset = 0.0;
    b->xPosition.absOffset = -0.0;
    a->ySize.relOffset = 0.0f;
    b->ySize.relOffset = -0.0f;
    EXPECT_TRUE(a->IsEqual(*b));

    // Takes one field from each kind of record, a position, a size and a limit, covering both
    // float and double.
    const struct {
        const char* field;
        std::function<void(LLayoutDescriptor&)> makeNaN;
    } cases[] = {
        {"anchor", [nanF](LLayoutDescriptor& l) { l.yPosition.anchor = nanF; }},
        {"size relOffset", [nanF](LLayoutDescriptor& l) { l.xSize.relOffset = nanF; }},
        {"limit absOffset", [nanD](LLayoutDescriptor& l) { l.yMaxSize.absOffset = nanD; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        RCPtr<LLayoutDescriptor> layout = NewLayout();
        // NaN is unequal to everything, itself included. The self-comparison below therefore rules
        // out a shortcut in IsEqual that returns true when both sides are the same object.
        c.makeNaN(*layout);
        // Not even equal to itself or to its clone.
        EXPECT_FALSE(layout->IsEqual(*layout));
        EXPECT_FALSE(layout->IsEqual(*layout->Clone()));
    }
}

TEST(LayoutDescriptor, CloneCopiesEveryFieldIntoANewObject)
{
    // The filled descriptor is needed here: with default values, a field that Clone forgot would
    // still look right.
    RCPtr<LLayoutDescriptor> source = FilledLayout();
    ConstRCPtr<LLayoutDescriptor> clone = source->Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.Get(), source.Get());
    // The clone has one owner, and cloning does not leave an extra reference on the source.
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_EQ(source->GetRefCount(), 1);
    EXPECT_TRUE(clone->IsEqual(*source));
    EXPECT_TRUE(source->IsEqual(*clone));

    // The flag IsEqual leaves out is copied too.
    EXPECT_FALSE(clone->scaled);

    // The eight reference names are copied and share their buffers.
    const std::pair<const WString*, const WString*> names[] = {
        {&source->xPosition.referenceName, &clone->xPosition.referenceName},
        {&source->yPosition.referenceName, &clone->yPosition.referenceName},
        {&source->xSize.referenceName, &clone->xSize.referenceName},
        {&source->ySize.referenceName, &clone->ySize.referenceName},
        {&source->xMinSize.referenceName, &clone->xMinSize.referenceName},
        {&source->yMinSize.referenceName, &clone->yMinSize.referenceName},
        {&source->xMaxSize.referenceName, &clone->xMaxSize.referenceName},
        {&source->yMaxSize.referenceName, &clone->yMaxSize.referenceName},
    };
    // Equal text alone would also hold for a deep copy. Comparing the buffer addresses shows that
    // the characters themselves are not duplicated.
    for (const auto& [original, copy] : names) {
        EXPECT_TRUE(*original == *copy);
        EXPECT_EQ(original->GetBuffer().Get(), copy->GetBuffer().Get());
    }
}

TEST(LayoutDescriptor, ChangingACloneLeavesTheSourceAlone)
{
    RCPtr<LLayoutDescriptor> source = FilledLayout();
    // The clone's names share their buffers with the source, so assigning a new name must replace
    // the clone's buffer and not write into the shared one. The three changes cover a name, a
    // number and a flag.
    RCPtr<LLayoutDescriptor> clone(ConstCastRCPtr(source->Clone()));
    clone->xPosition.referenceName = "moved";
    clone->ySize.absOffset = 1.0;
    clone->yMaxSize.namedReference = false;

    EXPECT_TRUE(source->xPosition.referenceName == "left");
    EXPECT_EQ(source->ySize.absOffset, 50.0);
    EXPECT_TRUE(source->yMaxSize.namedReference);
    EXPECT_FALSE(source->IsEqual(*clone));
    // Comparing with a newly filled descriptor checks every compared field of the source, not just
    // the three that were changed in the clone.
    EXPECT_TRUE(source->IsEqual(*FilledLayout()));
}
