// Combo boxes in a window on the program's Xvfb, clicked with the real
// pointer through XTEST: a click opens the list below the combo, or above it
// near the window's bottom edge, and a click on a row selects that row and
// closes the list. The window comes from fixtures/ComboBox/Application.dsc,
// whose looks are solid colours. The program's other source registers the
// Xvfb server.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/ComboBox.h"

#include <memory>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

// The colours of the fixture's looks.
constexpr std::uint32_t kGrey = 0x404040; // the window
constexpr std::uint32_t kFace = 0x00C000; // the combos' faces
constexpr std::uint32_t kRow = 0x0000C0;  // a row not selected

// In the 300 x 200 window, "top" is at (20, 20, 120, 20) and "low" at (160,
// 170, 120, 20); each has four rows 20 high.
constexpr Gui::PixelRect kTop{60, 30, 1, 1};
constexpr Gui::PixelRect kTopFace{22, 22, 116, 16};
constexpr Gui::PixelRect kBelowTop{22, 42, 116, 76};         // where the list opens below "top"
constexpr Gui::PixelRect kLastRowBelowTop{22, 102, 116, 16}; // its fourth row
constexpr Gui::PixelRect kThirdRowBelowTop{60, 90, 1, 1};
constexpr Gui::PixelRect kLow{200, 180, 1, 1};
constexpr Gui::PixelRect kAboveLow{162, 92, 116, 76}; // where the list opens above "low"
constexpr Gui::PixelRect kLastRowAboveLow{162, 152, 116, 16};

class ComboBoxGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"ComboBox", {u"Gui.Window"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        mTop = Child<LComboBox>("top");
        mLow = Child<LComboBox>("low");
        ASSERT_TRUE(mTop && mLow);
        WStringArray rows;
        for (const WChar* text : {u"row 0", u"row 1", u"row 2", u"row 3"}) {
            rows.Add(WString(text));
        }
        ASSERT_EQ(mTop->SetItemsFromStrings(rows), S_OK);
        ASSERT_EQ(mLow->SetItemsFromStrings(rows), S_OK);
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kTopFace, kFace) && Solid(kBelowTop, kGrey); }));
    }
    void TearDown() override
    {
        mTop = nullptr;
        mLow = nullptr;
        FixtureWindowTest::TearDown();
    }

    void ClickAt(Gui::PixelRect point)
    {
        MoveTo(point);
        mInput->Click();
    }

    RCPtr<LComboBox> mTop;
    RCPtr<LComboBox> mLow;
};

TEST_F(ComboBoxGuiTest, AClickOpensTheListBelowAndAClickOnARowSelectsItAndClosesIt)
{
    RCPtr<Testing::NotificationCounter> changes(new Testing::NotificationCounter());
    ASSERT_EQ(mTop->RegisterClient(changes, u"NID_SELECTION_CHANGE", 0), S_OK);

    ClickAt(kTop);
    ASSERT_TRUE(RunUntil([&] { return mTop->IsDropDownShown() && Solid(kLastRowBelowTop, kRow); }));
    EXPECT_TRUE(mTop->GetListBox()->HasFocus());

    ClickAt(kThirdRowBelowTop);
    EXPECT_TRUE(RunUntil([&] { return !mTop->IsDropDownShown() && Solid(kBelowTop, kGrey); }));
    EXPECT_EQ(mTop->GetSelectedIndex(), 2);
    EXPECT_EQ(mTop->GetText(), WString(u"row 2"));
    EXPECT_EQ(changes->count, 1);
    mTop->UnregisterClientFromAll(changes);
}

TEST_F(ComboBoxGuiTest, NearTheWindowsBottomEdgeAClickOpensTheListAbove)
{
    ClickAt(kLow);
    ASSERT_TRUE(RunUntil([&] { return mLow->IsDropDownShown() && Solid(kLastRowAboveLow, kRow); }));
    // The list's bottom edge is on the combo's top edge; nothing opened below.
    EXPECT_EQ(mLow->GetListBox()->GetRect().y + mLow->GetListBox()->GetRect().height, 0);
    EXPECT_TRUE(Solid(kBelowTop, kGrey));

    // A second click on the combo closes it.
    ClickAt(kLow);
    EXPECT_TRUE(RunUntil([&] { return !mLow->IsDropDownShown() && Solid(kAboveLow, kGrey); }));
}

} // namespace
} // namespace ZEK
