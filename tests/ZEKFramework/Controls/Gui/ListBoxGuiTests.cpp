// The list box on a real X server with real input injected through XTEST:
// a click selects its row alone, Shift held or not, a double click reports
// its row, the wheel scrolls a list of 1,000 rows through its five reused
// row controls, and a checked list in its icon form shows the skin's icon in
// its check boxes.
// The window comes from fixtures/ListBox/Application.dsc, whose looks are
// solid colours (rows white, selected rows blue), so rows can be read off the
// screen.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ListBox.h"

#include <memory>
#include <string>

#include <X11/keysym.h>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kWindowGrey = 0x404040;
constexpr std::uint32_t kListBoxGuiRow = 0xFFFFFF;
constexpr std::uint32_t kSelected = 0x0000C0;
constexpr std::uint32_t kIcon = 0xC000C0;

// "list" is at (10, 10), 200 x 100 with a 15-pixel bar: five rows of 20.
constexpr int kRowHeight = 20;
Gui::PixelRect RowPoint(int control)
{
    return {60, 10 + control * kRowHeight + kRowHeight / 2, 1, 1};
}
// Inside the k-th row control, away from its edges.
Gui::PixelRect RowInside(int control)
{
    return {20, 10 + control * kRowHeight + 3, 150, kRowHeight - 6};
}
constexpr Gui::PixelRect kListBoxGuiBackground{10, 150, 280, 40};

class ListBoxGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"ListBox", {u"ListGui.Window"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        mList = Child<LListBox>("list");
        ASSERT_TRUE(mList);
        WStringArray rows;
        for (int i = 0; i < 1000; ++i) {
            rows.Add(WString(("row " + std::to_string(i)).c_str()));
        }
        ASSERT_EQ(mList->SetItemsFromStrings(rows), S_OK);
        ASSERT_TRUE(ShowAndWait(
            [&] { return Solid(kListBoxGuiBackground, kWindowGrey) && Solid(RowInside(0), kListBoxGuiRow); }));
    }
    void TearDown() override
    {
        mList = nullptr;
        FixtureWindowTest::TearDown();
    }

    std::string Selected()
    {
        std::string text;
        const Array<std::uint32_t>& rows = mList->GetSelectedItems();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            text += (i ? "," : "") + std::to_string(*rows.GetAt(i));
        }
        return text;
    }
    // Whether the five row controls show selected (blue) exactly where
    // pattern has an 'x'.
    bool RowsShow(const char* pattern)
    {
        for (int k = 0; k < 5; ++k) {
            if (!Solid(RowInside(k), pattern[k] == 'x' ? kSelected : kListBoxGuiRow)) {
                return false;
            }
        }
        return true;
    }

    RCPtr<LListBox> mList;
};

TEST_F(ListBoxGuiTest, AClickWithShiftHeldSelectsItsRowAlone)
{
    MoveTo(RowPoint(1));
    mInput->Click();
    ASSERT_TRUE(RunUntil([&] { return Selected() == "1" && RowsShow(".x..."); })) << Selected();
    // A range the owner selects shows on the rows.
    ASSERT_EQ(mList->SelectRange(1, 3, true), 1);
    ASSERT_TRUE(RunUntil([&] { return RowsShow(".xxx."); })) << Selected();
    // Shift stays down until the click has arrived, as a hand holds it; the
    // click still selects one row.
    MoveTo(RowPoint(4));
    mInput->PressKey(XK_Shift_L);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return Selected() == "4" && RowsShow("....x"); })) << Selected();
    mInput->ReleaseKey(XK_Shift_L);
    EXPECT_EQ(mList->GetAnchorRow(), 4);
    EXPECT_EQ(mList->GetCurrentRow(), 4);
}

TEST_F(ListBoxGuiTest, ADoubleClickReportsItsRowOnce)
{
    RCPtr<Testing::NotificationCounter> doubles(new Testing::NotificationCounter());
    RCPtr<Testing::NotificationCounter> changes(new Testing::NotificationCounter());
    ASSERT_EQ(mList->RegisterClient(doubles, u"NID_ITEM_DOUBLE_CLICKED", 0), S_OK);
    ASSERT_EQ(mList->RegisterClient(changes, u"NID_SELECTION_CHANGE", 0), S_OK);
    MoveTo(RowPoint(2));
    mInput->Click();
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return doubles->count == 1 && RowsShow("..x.."); }));
    EXPECT_EQ(doubles->count, 1);
    EXPECT_EQ(changes->count, 1) << "the second press selects nothing new";
    EXPECT_EQ(Selected(), "2");
    mList->UnregisterClientFromAll(doubles);
    mList->UnregisterClientFromAll(changes);
}

TEST_F(ListBoxGuiTest, TheWheelScrollsAThousandRowsThroughTheSameRowControls)
{
    ASSERT_EQ(mList->GetItemControlCount(), 5);
    ASSERT_EQ(mList->SelectRange(3, -1, true), 3);
    MoveTo(RowPoint(2));
    struct Step {
        Gui::Wheel wheel;
        int steps;
        int firstShown;
        const char* rows; // 'x' where a row control shows row 3 selected
    };
    const Step steps[] = {
        {Gui::Wheel::kDown, 1, 1, "..x.."},
        {Gui::Wheel::kDown, 10, 11, "....."},
        {Gui::Wheel::kUp, 9, 2, ".x..."},
        {Gui::Wheel::kDown, 1000, 995, "....."}, // held at the last page
    };
    for (const Step& step : steps) {
        mInput->Scroll(step.wheel, step.steps);
        EXPECT_TRUE(RunUntil([&] { return mList->GetFirstShownRow() == step.firstShown && RowsShow(step.rows); }))
            << "first shown row " << mList->GetFirstShownRow() << ", expected " << step.firstShown;
    }
    EXPECT_EQ(Testing::Narrow(mList->GetItemControl(4)->GetText()), "row 999");
    EXPECT_EQ(mList->GetItemControlCount(), 5) << "scrolling makes no row control";
}

TEST_F(ListBoxGuiTest, TheIconListShowsTheSkinsIconInItsCheckBoxes)
{
    const RCPtr<LCheckedListBox> icons = Child<LCheckedListBox>("icons");
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->GetIcons().GetCount(), 1u);
    EXPECT_TRUE(icons->AreCheckBoxesDisplayOnly());
    WStringArray rows;
    rows.Add(WString(u"one"));
    rows.Add(WString(u"two"));
    ASSERT_EQ(icons->SetItemsFromStrings(rows), S_OK);
    // The check box sits at (2, 2) in each row, 16 x 16; the list at (220, 10).
    const Gui::PixelRect firstBox{226, 16, 8, 8};
    const Gui::PixelRect secondBox{226, 36, 8, 8};
    EXPECT_TRUE(RunUntil([&] { return Solid(firstBox, kIcon) && Solid(secondBox, kIcon); }));
    EXPECT_TRUE(Solid(firstBox, kIcon));
    // A row control past the rows shows no check box.
    EXPECT_TRUE(Solid(Gui::PixelRect{226, 56, 8, 8}, kListBoxGuiRow));
}

} // namespace
} // namespace ZEK
