// The checked combo box built by the control factory from a small skin: the
// look half that says whether a row is checked, the face check box that
// shows the selected row or, with three states, all rows.
#include "ZEKFramework/Controls/CheckedComboBox.h"

#include "ComboSkin.h"
#include "SkinnedWindow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/MultiStateButton.h"
#include "ZEKFramework/Notification/Notification.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
namespace Skin = Testing::ComboSkin;

// The check box child, used both for the face of a combo and for the rows of its list, always
// under the name "checkBox". The extra text carries create parameters, such as the number of
// states.
std::string CheckBox(const char* className, const std::string& extra = "")
{
    return Skin::Fixed("checkBox", className, 2, 2, 16, 16, 0, "Std", extra);
}

// Three skins of the combo differ in two parts: "Std" has a two-state face box, "Tri" a
// three-state one, and "Plain" has no face box and an ordinary list. A look count is seven per
// state, so 14 for the button and 21 for the three-state button. The rows keep a two-state box
// even under "Tri".
std::string Classes()
{
    const std::string list = Skin::List("Framework.CheckedListBox");
    const std::string threeStates = Skin::CreateParams(Skin::Param("NUMBER_OF_STATES", "3", "integer"));
    return Skin::Classes() + ", " +
           Skin::Class("Framework.CheckedComboBox", Skin::Looks(14), list + ", " + CheckBox("Framework.Button")) +
           ", " +
           Skin::Class("Framework.CheckedComboBox", Skin::Looks(14),
                       list + ", " + CheckBox("Framework.MultiStateButton", threeStates), "Tri") +
           ", " + Skin::Class("Framework.CheckedComboBox", Skin::Looks(14), Skin::List(), "Plain") + ", " +
           Skin::ListClass("Framework.CheckedListBox", "Framework.CheckedListBoxItem", "Combo") + ", " +
           Skin::Class("Framework.CheckedListBoxItem", Skin::Looks(14), CheckBox("Framework.Button")) + ", " +
           Skin::Class("Framework.Button", Skin::Looks(14)) + ", " +
           Skin::Class("Framework.MultiStateButton", Skin::Looks(21));
}

// Holds one combo with a two-state face box and one with three states, each filled with four
// unchecked rows. "plain" is left without rows and is fetched by the test that needs it.
class CheckedComboBoxTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(Classes(), Control("two", "Framework.CheckedComboBox", "Std", 10, 20, 120, 20) + ", " +
                             Control("tri", "Framework.CheckedComboBox", "Tri", 150, 20, 120, 20) + ", " +
                             Control("plain", "Framework.CheckedComboBox", "Plain", 150, 200, 120, 20));
        mTwo = Find<LCheckedComboBox>("two");
        mTri = Find<LCheckedComboBox>("tri");
        ASSERT_TRUE(mTwo && mTri);
        ASSERT_TRUE(mTwo->GetCheckedList());
        ASSERT_TRUE(mTri->HasMultiStateCheckBox());
        // Raw pointers are enough for this loop, since the two members keep the combos alive.
        for (LCheckedComboBox* combo : {mTwo.Get(), mTri.Get()}) {
            WStringArray rows;
            for (const WChar* text : {u"a", u"b", u"c", u"d"}) {
                rows.Add(WString(text));
            }
            ASSERT_EQ(combo->SetItemsFromStrings(rows), S_OK);
        }
        // With focus and pointer elsewhere the look is exactly 0 or 7. Focus or hover would shift
        // it within its half and break the exact comparisons in the tests.
        mWindow->ProcessIdle(true);
        // Neither combo has the focus or the pointer.
        Find<LControl>("plain")->RequestFocus(true);
    }
    // The references are dropped before the base takes the window down, so the fixture does not
    // keep controls alive past their window.
    void TearDown() override
    {
        mTwo = nullptr;
        mTri = nullptr;
        Testing::SkinnedWindow::TearDown();
    }
    static std::uint32_t Look(const LControl& control) { return control.GetFirstWeightedLookIndex(); }

    RCPtr<LCheckedComboBox> mTwo;
    RCPtr<LCheckedComboBox> mTri;
};

TEST_F(CheckedComboBoxTest, ANonCheckedListIsNoCheckedCombo)
{
    // "plain" has a list box of the plain class: it is built without a
    // checked list and works as far as a combo box does.
    const RCPtr<LCheckedComboBox> plain = Find<LCheckedComboBox>("plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->GetCheckedList());
    plain->SetItemChecked(0, true);
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The call fails because there is no checked list to ask, yet it still overwrites the 0 with a
    // width of 16. This skin has no check box, so the 16 is a default and not a measured size.
    EXPECT_EQ(plain->GetCheckBoxSize(width, height), E_FAIL);
    EXPECT_EQ(width, 16);
}

// The combo moves to the upper half of its looks with the first checked row and stays there for
// the second. Once both are cleared it returns to 0.
TEST_F(CheckedComboBoxTest, TheLookHalfSaysWhetherARowIsChecked)
{
    EXPECT_EQ(Look(*mTwo), 0u);
    mTwo->SetItemChecked(0, true);
    EXPECT_EQ(Look(*mTwo), 7u);
    mTwo->SetItemChecked(1, true);
    EXPECT_EQ(Look(*mTwo), 7u);
    mTwo->SetItemChecked(0, false);
    mTwo->SetItemChecked(1, false);
    EXPECT_EQ(Look(*mTwo), 0u);

    // Checking a row with its present state changes nothing and raises nothing.
    RCPtr<Testing::NotificationCounter> log(new Testing::NotificationCounter());
    // The counter is registered after the four real changes, so a count of 0 speaks for the
    // repeated state alone.
    ASSERT_EQ(mTwo->RegisterClient(log, u"NID_ITEM_CHECK_CHANGE", 0), S_OK);
    mTwo->SetItemChecked(2, false);
    EXPECT_EQ(Look(*mTwo), 0u);
    EXPECT_EQ(mTwo->GetCheckedList()->GetCheckedCount(), 0);
    EXPECT_EQ(log->count, 0);
    mTwo->UnregisterClientFromAll(log);
}

// With two states the face box copies the check of the selected row: 1.0 for the checked row 1 and
// 0.0 for row 2.
TEST_F(CheckedComboBoxTest, TheFaceCheckBoxShowsTheSelectedRow)
{
    const RCPtr<LButton> face = mTwo->GetCheckBoxButton();
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->UsesParentToolTip());
    mTwo->SetItemChecked(1, true);
    EXPECT_EQ(mTwo->SetSelectedIndex(1), 1);
    EXPECT_EQ(face->GetNormalizedValue(), 1.0);
    EXPECT_EQ(mTwo->SetSelectedIndex(2), 2);
    EXPECT_EQ(face->GetNormalizedValue(), 0.0);
    // Row 1 is selected again so that the box is ticked before the selection goes. A box that was
    // cleared by mistake would then read 0.0, not 1.0.
    EXPECT_EQ(mTwo->SetSelectedIndex(1), 1);
    // No selection leaves the tick as it was.
    EXPECT_EQ(mTwo->SetSelectedIndex(-1), -1);
    EXPECT_EQ(face->GetNormalizedValue(), 1.0);
}

// With three states the face box sums up the list: 0.0 for no checked row, 1.0 for four of four,
// and 0.5 for anything between. The steps climb from one to four rows and go back down in another
// order, so the result depends on the count and not on which row changed.
TEST_F(CheckedComboBoxTest, AThreeStateCheckBoxShowsWhetherNoneSomeOrAllRowsAreChecked)
{
    const RCPtr<LButton> face = mTri->GetCheckBoxButton();
    const struct {
        int row;
        bool checked;
        double shown;
    } steps[] = {{0, true, 0.5},  {2, true, 0.5},  {1, true, 0.5},  {3, true, 1.0},
                 {3, false, 0.5}, {0, false, 0.5}, {1, false, 0.5}, {2, false, 0.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        mTri->SetItemChecked(step.row, step.checked);
        EXPECT_EQ(face->GetNormalizedValue(), step.shown);
    }
    // Selecting a row keeps showing every row, not the row alone.
    mTri->SetItemChecked(0, true);
    ASSERT_EQ(mTri->SetSelectedIndex(1), 1);
    EXPECT_EQ(face->GetNormalizedValue(), 0.5);
    mTri->SetItemChecked(1, true);
    mTri->SetItemChecked(2, true);
    mTri->SetItemChecked(3, true);
    ASSERT_EQ(mTri->SetSelectedIndex(2), 2);
    EXPECT_EQ(face->GetNormalizedValue(), 1.0);
}

// Follows a real click from a row in the open list up to the combo. The counter listens to the
// combo, so its count of 1 shows that the list's notification is passed on once.
TEST_F(CheckedComboBoxTest, AClickOnARowsCheckBoxChecksItAndIsPassedOn)
{
    RCPtr<Testing::NotificationCounter> log(new Testing::NotificationCounter());
    ASSERT_EQ(mTri->RegisterClient(log, u"NID_ITEM_CHECK_CHANGE", 0), S_OK);
    const RCPtr<LCheckedListBox> list = mTri->GetCheckedList();
    ASSERT_EQ(mTri->ShowDropDown(true), S_OK);
    // The idle pass comes before the row's box is looked up, so that its position is read from the
    // list as it is shown.
    mWindow->ProcessIdle(true);
    ASSERT_TRUE(mTri->IsDropDownShown());
    // Row 1's check box, in window coordinates.
    const RCPtr<LButton> box = list->GetRowControl(1)->GetCheckBox();
    ASSERT_TRUE(box);
    const PointDouble at = box->GetPositionInRoot();
    // The box is 16 by 16, so 8 added to its corner aims at the middle.
    const PointLong point(static_cast<std::int32_t>(at.x) + 8, static_cast<std::int32_t>(at.y) + 8);
    Click(point);
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_EQ(log->count, 1);
    EXPECT_EQ(mTri->GetCheckBoxButton()->GetNormalizedValue(), 0.5);
    // Just the half is checked here. The click and the open list may leave focus or hover looks in
    // play, which move the index within 7 and above.
    EXPECT_GE(Look(*mTri), 7u);
    mTri->UnregisterClientFromAll(log);
}

} // namespace
} // namespace ZEK
