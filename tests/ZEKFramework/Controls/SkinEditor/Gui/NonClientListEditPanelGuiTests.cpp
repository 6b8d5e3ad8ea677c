// The non-client list edit panel edited by real input: the editor opened by
// its expand switch, the second docked part chosen from the drop-down, docked
// to the right as well by a click, a top offset typed, and a docked part added
// by the "+" button; the list read back is the one described.
#include "EditorGuiWindow.h"

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace ZEK {
namespace {

// Indexes for GetDockingValue and GetDockingSwitch, not edge bits: the test expects the switch at
// index 3 to add bit 4 to the placement's edges.
constexpr std::size_t kDockTop = 0;
constexpr std::size_t kDockRight = 3;

// A blue fill docked by edges (a colour the panel's 8-bit editors keep).
ConstRCPtr<LDockedPart> BlueDocked(std::int32_t edges, std::int32_t top, std::int32_t bottom)
{
    const ConstRCPtr<LColorizer> blue =
        LColorizer::GetGenerated(ColorT<float>(0, 0, 1, 1), LColorizer::kSolid, ColorT<float>(0, 0, 0, 0), 0, 0, 0, 0);
    DockPlacement placement;
    placement.edges = edges;
    placement.offsetTop = top;
    placement.offsetBottom = bottom;
    // The test compares lists built by separate calls with ==, so equal arguments here have to
    // lead to parts that compare equal.
    return LDockedPart::GetOrCreate(
        LVisualPartDescriptor::GetGeneratedForFill(blue, 3, 2, kResizeStretch, 1.0f, LImageLocation()), placement);
}

// Keeps the order given, which the comparisons rely on: the part at index 1 is the one the test
// picks as row 1 of the drop-down.
ConstRCPtr<LNonClientList> DockedList(std::initializer_list<ConstRCPtr<LDockedPart>> parts)
{
    LNonClientList::DockedPartArray array;
    for (const ConstRCPtr<LDockedPart>& part : parts) {
        array.Add(part);
    }
    return LNonClientList::GetGenerated(array);
}

class NonClientListEditPanelGuiTest : public Testing::EditorGuiWindow {
protected:
    void SetUp() override
    {
        OpenWindow("nonClientPanel", "Framework.NonClientListPanel", 320, 740);
        // A fatal failure inside OpenWindow only leaves that function, so SetUp has to stop here
        // itself before it uses the window's content.
        ASSERT_FALSE(HasFatalFailure());
        panel = RCPtr<LNonClientListEditPanel>::Downcast(Top());
        ASSERT_TRUE(panel);
    }
    void TearDown() override
    {
        // Lets go of the panel before the base class tears down, so the fixture does not hold it
        // through that.
        panel = nullptr;
        EditorGuiWindow::TearDown();
    }

    // Null when the panel gives no list, so a wait that compares the result just goes on until a
    // list is there.
    ConstRCPtr<LNonClientList> Read() const
    {
        ConstRCPtr<LNonClientList> list;
        return panel->GetNonClientList(list) == S_OK ? list : nullptr;
    }
    // Text for failure messages; the assertions evaluate it only once they have failed, so it
    // tells the list at that moment.
    std::string Shown() const
    {
        const ConstRCPtr<LNonClientList> list = Read();
        return list ? AString(list->ToString()).GetString() : std::string("no list");
    }

    RCPtr<LNonClientListEditPanel> panel;
};

TEST_F(NonClientListEditPanelGuiTest, ADockedPartChosenPlacedAndAddedByClicksAndKeys)
{
    constexpr std::int32_t kLeftEdges = 1 | 2 | 8;
    const ConstRCPtr<LDockedPart> top = BlueDocked(1 | 2 | 4, 0, 0);
    // The offsets differ from each other and from 0, so a change to the wrong one, or a reset,
    // would show in the comparisons below.
    const ConstRCPtr<LDockedPart> left = BlueDocked(kLeftEdges, 5, 6);
    panel->SetNonClientList(DockedList({top, left}), false, false);
    const RCPtr<LComboBox> docked = panel->GetDockedPartBox();
    const RCPtr<LButton> right = panel->GetDockingSwitch(kDockRight);
    const RCPtr<LNumericUpDown> topOffset = panel->GetDockingValue(kDockTop);
    ASSERT_TRUE(docked && right && topOffset);

    ASSERT_TRUE(ClickOn(*panel->GetExpandButton()));
    // Both controls need a height before there is anything to click.
    ASSERT_TRUE(RunUntil([&] { return docked->GetRect().height > 0 && right->GetRect().height > 0; }));

    // Row 1 is left; the edits below must change that part and leave top as it was.
    ASSERT_TRUE(ChooseRow(*docked, 1));

    ASSERT_TRUE(ClickOn(*right));
    // Edges 1 | 2 | 8 are 11, and with the right edge's 4 they become 15; the offsets 5 and 6 must
    // survive the click.
    const ConstRCPtr<LDockedPart> leftAndRight = BlueDocked(kLeftEdges | 4, 5, 6);
    ASSERT_TRUE(RunUntil([&] { return Read() == DockedList({top, leftAndRight}); })) << Shown();

    // The keys replace the 5 in the field with -12, so only the top offset may differ in the next
    // comparison.
    ASSERT_TRUE(TypeOver(*topOffset->GetTextBox(), {XK_minus, XK_1, XK_2, XK_Return}));
    const ConstRCPtr<LDockedPart> placed = BlueDocked(kLeftEdges | 4, -12, 6);
    ASSERT_TRUE(RunUntil([&] { return Read() == DockedList({top, placed}); })) << Shown();

    // "+" repeats the last docked part.
    ASSERT_TRUE(ClickOn(*panel->GetAddButton()));
    // The new part comes last and carries the edited placement, edges 15 and offsets -12 and 6,
    // not the one the test began with.
    EXPECT_TRUE(RunUntil([&] { return Read() == DockedList({top, placed, placed}); })) << Shown();
    EXPECT_EQ(docked->GetListBox()->GetItemCount(), 3);
    EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
}

} // namespace
} // namespace ZEK
