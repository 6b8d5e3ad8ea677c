// The tree view on a real X server with a real click injected through XTEST:
// a click on a collapsed row's check box (its expander) shows the row's
// children, indented by one check box. The window comes from
// fixtures/TreeView/Application.dsc, whose looks are solid colours (rows
// white, check boxes red when off and green when on), so the rows can be read
// off the screen.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/TreeView.h"

#include <memory>
#include <string>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kTreeWindowGrey = 0x404040;
constexpr std::uint32_t kTreeRow = 0xFFFFFF;
constexpr std::uint32_t kBoxOff = 0xC00000;
constexpr std::uint32_t kBoxOn = 0x00C000;

// "tree" is at (10, 10), 200 x 100: five rows of 20. A row's check box sits
// at (2, 2) in the row, 16 x 16; a child row is moved right by 16.
constexpr int kTreeRowHeight = 20;
// Inside the check box of row control k at depth.
Gui::PixelRect CheckBox(int control, int depth)
{
    return {10 + depth * 16 + 5, 10 + control * kTreeRowHeight + 5, 10, 10};
}
// Between the row's left edge and its check box at depth 1.
Gui::PixelRect IndentGap(int control)
{
    return {10, 10 + control * kTreeRowHeight + 3, 6, kTreeRowHeight - 6};
}
constexpr Gui::PixelRect kTreeBackground{10, 150, 280, 40};

class TreeViewGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"TreeView", {u"TreeGui.Window"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        mTree = Child<LTreeView>("tree");
        ASSERT_TRUE(mTree);
        // A with the children B and C, then D; A collapsed.
        for (const char16_t* text : {u"A", u"B", u"C", u"D"}) {
            ASSERT_GE(mTree->InsertItem(mTree->GetItemCount(), WString(text)), 0);
        }
        ASSERT_EQ(mTree->ReparentItem(1, 0), 1);
        ASSERT_EQ(mTree->ReparentItem(2, 0), 2);
        mTree->SetItemChecked(0, false);
        mTree->UpdateDescendantVisibility(0);
        mTree->LayoutRowsFrom(0);
        mTree->DeselectAll();
        ASSERT_TRUE(
            ShowAndWait([&] { return Solid(kTreeBackground, kTreeWindowGrey) && Solid(CheckBox(0, 0), kBoxOff); }));
    }
    void TearDown() override
    {
        mTree = nullptr;
        FixtureWindowTest::TearDown();
    }

    // What the row controls show, top to bottom ("A|D|||").
    std::string Shown() const
    {
        std::string text;
        for (int k = 0; k < mTree->GetItemControlCount(); ++k) {
            text += (k ? "|" : "") + Testing::Narrow(mTree->GetItemControl(k)->GetText());
        }
        return text;
    }

    RCPtr<LTreeView> mTree;
};

TEST_F(TreeViewGuiTest, AClickOnACollapsedRowsExpanderShowsItsChildren)
{
    ASSERT_EQ(Shown(), "A|D|||");
    // D's box shows at the second row, no row at the third.
    ASSERT_TRUE(Solid(CheckBox(1, 0), kBoxOff));
    ASSERT_TRUE(Solid(CheckBox(2, 0), kTreeRow));

    const Gui::PixelRect expander = Gui::InClientArea(*mWindow, CheckBox(0, 0));
    mInput->MoveTo(expander.x + 5, expander.y + 5);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] {
        return mTree->IsItemChecked(0) && Solid(CheckBox(0, 0), kBoxOn) && Solid(CheckBox(1, 1), kBoxOff) &&
               Solid(CheckBox(2, 1), kBoxOff) && Solid(IndentGap(1), kTreeRow) && Solid(CheckBox(3, 0), kBoxOff);
    })) << Shown();
    EXPECT_EQ(Shown(), "A|B|C|D|");
    EXPECT_EQ(mTree->GetCurrentRow(), 0) << "the expanded row is selected";
}

} // namespace
} // namespace ZEK
