// The list box, its row controls and the checked list, built by the control
// factory from a small skin and driven through the root window's input
// records: rows shown through a handful of reused row controls, selection by
// click, keys, activation, search, sorting, rows from a string
// table, and check boxes.
#include "ZEKFramework/Controls/ListBox.h"

#include "SkinText.h"
#include "SkinnedWindow.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::SkinText::Class;
using Testing::SkinText::Looks;

// Row controls are 20 high; a list 200 x 100 shows five rows beside its
// 15-pixel vertical bar.
constexpr int kRowHeight = 20;
constexpr int kListX = 10;
constexpr int kListY = 10;

// A row as wide as the list's client area and kRowHeight high.
std::string TemplateRow(const std::string& className, const std::string& skin = "Std")
{
    return Testing::SkinText::TemplateRow(className, kRowHeight, -1, skin);
}

// A child kept out of the focus at x, y of width x height.
std::string Fixed(const char* name, const std::string& className, int x, int y, int width, int height)
{
    return Testing::SkinText::Fixed(name, className, x, y, width, height, -1);
}

// A row skin whose child "editable" is an editor of editorClass.
std::string EditableRowSkin(const std::string& skin, const std::string& editorClass)
{
    return Class("Framework.ListBoxItem", Looks(14), Fixed("editable", editorClass, 0, 0, 100, kRowHeight), skin);
}

std::string VerticalBar()
{
    return Testing::SkinText::VerticalBar(-1);
}

std::string ListBoxClasses()
{
    const std::string checkBox = Fixed("checkBox", "Framework.Button", 2, 2, 16, 16);
    return Class("Framework.ListBox", Looks(1), TemplateRow("Framework.ListBoxItem") + ", " + VerticalBar()) + ", " +
           Class("Framework.CheckedListBox", Looks(1),
                 TemplateRow("Framework.CheckedListBoxItem") + ", " + VerticalBar()) +
           ", " + Class("Framework.ListBoxWithIcons", Looks(4), TemplateRow("Framework.CheckedListBoxItem")) + ", " +
           Class("Test.DerivedCheckedList", Looks(4), TemplateRow("Framework.CheckedListBoxItem")) + ", " +
           Class("Framework.ListBoxItem", Looks(14)) + ", " +
           Class("Framework.CheckedListBoxItem", Looks(14), checkBox) + ", " + Class("Framework.Button", Looks(14)) +
           ", " + Class("Framework.ScrollBar", Looks(1)) + ", " +
           Class("Framework.ListBox", Looks(1), TemplateRow("Framework.ListBoxItem", "EditText"), "EditText") + ", " +
           Class("Framework.ListBox", Looks(1), TemplateRow("Framework.ListBoxItem", "EditNumber"), "EditNumber") +
           ", " + EditableRowSkin("EditText", "Framework.TextBox") + ", " +
           EditableRowSkin("EditNumber", "Framework.NumericUpDown") + ", " + Class("Framework.TextBox", Looks(1)) +
           ", " +
           Class("Framework.NumericUpDown", Looks(1),
                 Fixed("textBox", "Framework.TextBox", 0, 0, 60, kRowHeight) + ", " +
                     Fixed("buttonUp", "Framework.Button", 60, 0, 20, 10) + ", " +
                     Fixed("buttonDown", "Framework.Button", 60, 10, 20, 10));
}

// A checked list of another class whose run-time name still contains
// "LCheckedListBox", as the popup menu's and the tree view's do.
class LCheckedListBoxInAMenu : public LCheckedListBox {
public:
    using LCheckedListBox::LCheckedListBox;
};

// A list measuring its rows' texts at a fixed width per character, beside
// the template's width (the tests draw no text).
class LMeasuredListBox : public LListBox {
public:
    static constexpr std::int32_t kCharacterWidth = 6;
    using LListBox::LListBox;
    std::int32_t MeasureRowWidth(std::int32_t row) const override
    {
        const ConstRCPtr<LRefCountedObject> data = GetItemData(row);
        return GetExtraRowWidth() +
               (data ? static_cast<std::int32_t>(data->ToString().GetLength()) : 0) * kCharacterWidth;
    }
};

// Records the list's notifications: "NID_SELECTION_CHANGE", and for the
// ones with a row its number ("NID_ITEM_EDITED:3").
class ListLog : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string entry = Testing::Narrow(notification.GetName());
        if (const auto row = ConstRCPtr<LHolder<int>>::DynamicCast(notification.GetData())) {
            entry += ":" + std::to_string(row->GetValue());
        }
        if (const auto check = ConstRCPtr<LIndexedDataWithValueParam>::DynamicCast(notification.GetData())) {
            entry += ":" + std::to_string(check->GetIndex()) + "=" + std::to_string(check->GetValue()).substr(0, 3);
        }
        return entry;
    }
};

class ListBoxTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override { BuildWith(""); }

    void BuildWith(const std::string& strings)
    {
        Build(ListBoxClasses(), Control("list", "Framework.ListBox", "Std", kListX, kListY, 200, 100, strings) + ", " +
                                    Control("checked", "Framework.CheckedListBox", "Std", 220, 10, 150, 100));
        mList = Find<LListBox>("list");
        ASSERT_TRUE(mList);
        mWindow->ProcessIdle(true);
        mLog = new ListLog();
        for (const WChar* id :
             {u"NID_SELECTION_CHANGE", u"NID_ITEM_ACTIVATED", u"NID_ITEM_DOUBLE_CLICKED", u"NID_ITEM_RIGHT_CLICK",
              u"NID_ITEM_EDITED", u"NID_ITEM_CHECK_CHANGE", u"NID_ITEM_CHECKBOX_CLICKED"}) {
            ASSERT_EQ(mList->RegisterClient(mLog, id, 0), S_OK);
            ASSERT_EQ(Find<LControl>("checked")->RegisterClient(mLog, id, 0), S_OK);
        }
    }

    void TearDown() override
    {
        mList = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    void Fill(LListBox& list, int count, const char* prefix = "row ")
    {
        WStringArray strings;
        for (int i = 0; i < count; ++i) {
            strings.Add(WString((prefix + std::to_string(i)).c_str()));
        }
        ASSERT_EQ(list.SetItemsFromStrings(strings), S_OK);
        mWindow->ProcessIdle(true);
    }
    void Texts(LListBox& list, const std::vector<const char*>& texts)
    {
        WStringArray strings;
        for (const char* t : texts) {
            strings.Add(WString(t));
        }
        ASSERT_EQ(list.SetItemsFromStrings(strings), S_OK);
        mWindow->ProcessIdle(true);
    }

    // The rows' texts in order.
    static std::string Rows(const LListBox& list)
    {
        std::string text;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const ConstRCPtr<LRefCountedObject> data = list.GetItemData(row);
            text += (row ? "," : "") + (data ? Testing::Narrow(data->ToString()) : std::string("-"));
        }
        return text;
    }
    static std::string Selected(LListBox& list)
    {
        std::string text;
        const Array<std::uint32_t>& rows = list.GetSelectedItems();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            text += (i ? "," : "") + std::to_string(*rows.GetAt(i));
        }
        return text;
    }
    // What the row controls show, top to bottom ("row 3|row 4|...").
    static std::string Shown(LListBox& list)
    {
        std::string text;
        for (int k = 0; k < list.GetItemControlCount(); ++k) {
            text += (k ? "|" : "") + Testing::Narrow(list.GetItemControl(k)->GetText());
        }
        return text;
    }

    // Window coordinates of the middle of the k-th row control.
    static PointLong RowPoint(int k) { return PointLong(kListX + 50, kListY + k * kRowHeight + kRowHeight / 2); }

    void Key(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, modifiers)));
    }
    void Wheel(const PointLong& p, std::int32_t direction)
    {
        mWindow->OnMouseWheel(p, 0, direction);
        mWindow->ProcessIdle(true);
    }

    RCPtr<LListBox> mList;
    RCPtr<ListLog> mLog;
};

TEST_F(ListBoxTest, AThousandRowsShowThroughAHandfulOfReusedRowControls)
{
    Fill(*mList, 1000);
    ASSERT_EQ(mList->GetItemCount(), 1000);
    EXPECT_EQ(mList->GetRowHeight(), kRowHeight);
    // Five rows fill the 100-pixel area; the template itself is not shown.
    ASSERT_EQ(mList->GetItemControlCount(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Testing::Narrow(mList->GetItemControl(k)->GetName()), "ItemControl" + std::to_string(k + 1));
    }
    EXPECT_FALSE(mList->GetChild(WString(u"templateItem")));
    EXPECT_EQ(Shown(*mList), "row 0|row 1|row 2|row 3|row 4");
    ASSERT_TRUE(mList->IsBarShown(LScrollView::kVertical));
    EXPECT_EQ(mList->GetClientExtent().y, 1000.0 * kRowHeight);

    // The wheel moves one row per step and makes no new row control.
    for (int i = 0; i < 30; ++i) {
        Wheel(RowPoint(2), LMouseWheelParam::kDown);
    }
    EXPECT_EQ(mList->GetFirstShownRow(), 30);
    EXPECT_EQ(mList->GetItemControlCount(), 5);
    EXPECT_EQ(Shown(*mList), "row 30|row 31|row 32|row 33|row 34");
    for (int i = 0; i < 2000; ++i) {
        Wheel(RowPoint(2), LMouseWheelParam::kDown);
    }
    EXPECT_EQ(mList->GetFirstShownRow(), 995) << "the last five rows fill the view";
    EXPECT_EQ(Shown(*mList), "row 995|row 996|row 997|row 998|row 999");
    Wheel(RowPoint(2), LMouseWheelParam::kUp);
    EXPECT_EQ(Shown(*mList), "row 994|row 995|row 996|row 997|row 998");
    EXPECT_EQ(mList->GetItemControlCount(), 5);

    // An offset between rows shows from the row at the truncated position;
    // hidden rows above are skipped.
    mList->SetScrollOffset(PointDouble(0, 45));
    EXPECT_EQ(mList->GetFirstShownRow(), 2);
    mList->SetScrollOffset(PointDouble(0, 0));
    ASSERT_EQ(mList->SetItemHidden(1, true), S_OK);
    mList->SetScrollOffset(PointDouble(0, 45));
    EXPECT_EQ(mList->GetFirstShownRow(), 3);
    // Unhidden again, or the hidden row removed, no row is skipped.
    mList->SetScrollOffset(PointDouble(0, 0));
    ASSERT_EQ(mList->SetItemHidden(1, false), S_OK);
    mList->SetScrollOffset(PointDouble(0, 45));
    EXPECT_EQ(mList->GetFirstShownRow(), 2);
    mList->SetScrollOffset(PointDouble(0, 0));
    ASSERT_EQ(mList->SetItemHidden(0, true), S_OK);
    ASSERT_FALSE(FAILED(mList->RemoveItem(0)));
    mList->SetScrollOffset(PointDouble(0, 45));
    EXPECT_EQ(mList->GetFirstShownRow(), 2);
    EXPECT_EQ(Shown(*mList).substr(0, 5), "row 3");
}

TEST_F(ListBoxTest, AHiddenListMakesOneRowControlAndScrollsAsWhenShown)
{
    Fill(*mList, 1000);
    ASSERT_EQ(mList->SetItemHidden(498, true), S_OK);
    // Each row selected in turn scrolls the list alike, shown or hidden
    // while it is selected: a row below comes in as the last of the five, a
    // row above as the first, a row in view scrolls nothing.
    struct Step {
        int row;
        const char* shown;
    };
    const Step steps[] = {
        {500, "row 495|row 496|row 497|row 499|row 500"},
        {20, "row 20|row 21|row 22|row 23|row 24"},
        {22, "row 20|row 21|row 22|row 23|row 24"},
        {999, "row 995|row 996|row 997|row 998|row 999"},
        {0, "row 0|row 1|row 2|row 3|row 4"},
    };
    for (const bool hidden : {false, true}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(step.row) + (hidden ? " hidden" : " shown"));
            mList->SetVisible(!hidden);
            ASSERT_EQ(mList->SelectRange(step.row, -1, true), step.row);
            mList->SetVisible(true);
            mWindow->ProcessIdle(true);
            EXPECT_EQ(Shown(*mList), step.shown);
        }
    }

    // A list filled while hidden makes its first row control only (it
    // measures the rows), and the others once shown.
    TearDown();
    BuildWith("");
    mList->SetVisible(false);
    Fill(*mList, 1000);
    EXPECT_EQ(mList->GetItemControlCount(), 1);
    ASSERT_EQ(mList->SelectRange(300, -1, true), 300);
    EXPECT_EQ(mList->GetItemControlCount(), 1);
    mList->SetVisible(true);
    mWindow->ProcessIdle(true);
    EXPECT_EQ(mList->GetItemControlCount(), 5);
    EXPECT_EQ(Shown(*mList), "row 296|row 297|row 298|row 299|row 300");
}

TEST_F(ListBoxTest, RowsSizedToTheirTextAreAsWideAsTheWidestRowWhenEverMade)
{
    using Testing::SkinText::Axis;
    using Testing::SkinText::Ref;
    // The template sizes its own width: each row control is as wide as the
    // widest row, also those a hidden list makes once it is shown.
    const std::string row = Testing::SkinText::Child("templateItem", "Framework.ListBoxItem",
                                                     Axis(Ref("client", 0, 0, 0), Ref("self", 0, 30)),
                                                     Axis(Ref("client", 0, 0, 0), Ref("self", 0, kRowHeight)), -1);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "filled hidden" : "filled shown");
        TearDown();
        Build(ListBoxClasses() + ", " + Class("Test.MeasuredList", Looks(1), row + ", " + VerticalBar()), "",
              Control("list", "Test.MeasuredList", "Std", kListX, kListY, 200, 100));
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.MeasuredList"), &LControl::Create<LMeasuredListBox>),
                  S_OK);
        mList = RCPtr<LListBox>(dynamic_cast<LListBox*>(ConstCastRawPointer(
            mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"list")), mWindow->GetRootControl()))));
        ASSERT_TRUE(mList);
        mList->SetVisible(!hidden);
        mWindow->ProcessIdle(true);
        Texts(*mList, {"a", "b", "a row wider than the template", "c", "d", "e", "f"});
        mList->SetVisible(true);
        mWindow->ProcessIdle(true);
        ASSERT_EQ(mList->GetItemControlCount(), 5);
        ASSERT_EQ(mList->GetWidestRowWidth(), 30 + 29 * LMeasuredListBox::kCharacterWidth);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(mList->GetItemControl(k)->GetRect().width, mList->GetWidestRowWidth()) << k;
        }
    }
}

TEST_F(ListBoxTest, RowRecordsFollowTheirRowsNotTheRowControls)
{
    Fill(*mList, 1000);
    ASSERT_EQ(mList->SelectRange(2, -1, true), 2);
    ASSERT_EQ(mList->SetItemAlternate(3, true), 1);
    for (int i = 0; i < 10; ++i) {
        Wheel(RowPoint(0), LMouseWheelParam::kDown);
    }
    // The control that showed row 2 shows row 12 now, unselected.
    const RCPtr<LListBoxItem> first = mList->GetItemControl(0);
    EXPECT_EQ(Testing::Narrow(first->GetText()), "row 10");
    EXPECT_FALSE(first->GetRecord().value >= 0.5);
    EXPECT_EQ(first->GetFirstWeightedLookIndex(), static_cast<std::int32_t>(LListBoxItem::kLookUnselected));
    for (int i = 0; i < 10; ++i) {
        Wheel(RowPoint(0), LMouseWheelParam::kUp);
    }
    EXPECT_EQ(mList->GetItemControl(2)->GetFirstWeightedLookIndex(),
              static_cast<std::int32_t>(LListBoxItem::kLookSelected));
    EXPECT_EQ(mList->GetItemControl(3)->GetFirstWeightedLookIndex(), 3) << "alternate";
    EXPECT_EQ(mList->GetRowOfControl(ConstRCPtr<LControl>(mList->GetItemControl(3).Get())), 3);
    EXPECT_EQ(mList->GetControlIndexOfRow(3), 3);
    EXPECT_EQ(mList->GetControlIndexOfRow(30), -1);

    // A separator shows look 13, no text, and is disabled whatever its value.
    ASSERT_EQ(mList->SetItemSeparator(2, true), 1);
    const RCPtr<LListBoxItem> separator = mList->GetItemControl(2);
    EXPECT_EQ(separator->GetFirstWeightedLookIndex(), 13);
    EXPECT_TRUE(separator->GetText().IsEmpty());
    EXPECT_FALSE(separator->IsEnabled());
}

TEST_F(ListBoxTest, TheRecordOfARowOutsideTheRowsIsAnErrorNotAnotherRow)
{
    Fill(*mList, 3);
    EXPECT_EQ(Testing::Narrow(mList->GetItemRecord(2).data->ToString()), "row 2");
    for (const int row : {3, -1, INT_MAX}) {
        std::string text = "(nothing thrown)";
        try {
            mList->GetItemRecord(row);
        } catch (const std::exception& error) {
            text = error.what();
        }
        EXPECT_TRUE(::ZEK::Test::IsExceptionText(text, "Out of Range", {"row " + std::to_string(row) + " of 3"},
                                                 "ZEK::LListBox::GetItemRecord", "ZEKFramework/Controls/ListBox.cpp"));
    }
    EXPECT_FALSE(mList->GetItemData(3));
    EXPECT_EQ(mList->RemoveItem(3), E_INVALIDARG);
    EXPECT_EQ(mList->EnsureVisible(3), E_INVALIDARG);
    EXPECT_EQ(mList->SelectRange(3, -1, true), E_INVALIDARG);
}

TEST_F(ListBoxTest, ClicksSelectOneRowWhateverModifierIsHeld)
{
    Fill(*mList, 20);
    struct Step {
        int control;
        std::uint32_t modifiers;
        const char* selected;
        const char* events;
    };
    const Step steps[] = {
        {1, 0, "1", "NID_SELECTION_CHANGE"},
        {1, 0, "1", ""}, // the only selected row again: nothing
        {3, LRootWindow::kModifierShift, "3", "NID_SELECTION_CHANGE"},
        {4, LRootWindow::kModifierCtrl, "4", "NID_SELECTION_CHANGE"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("control " + std::to_string(step.control) + " modifiers " + std::to_string(step.modifiers));
        Click(RowPoint(step.control), step.modifiers);
        EXPECT_EQ(Selected(*mList), step.selected);
        EXPECT_EQ(mList->GetSelectedCount(), 1);
        EXPECT_EQ(mList->GetAnchorRow(), step.control);
        EXPECT_EQ(mList->GetCurrentRow(), step.control);
        EXPECT_EQ(mLog->Take(), step.events);
    }
    // A range is the owner's; a click then selects one row again.
    EXPECT_EQ(mList->SelectRange(1, 3, true), 1);
    EXPECT_EQ(Selected(*mList), "1,2,3");
    mLog->Take();
    Click(RowPoint(2), 0);
    EXPECT_EQ(Selected(*mList), "2");
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE");
    // A double click selects, then reports; a right click reports the row
    // and leaves the selection; a right double click reports nothing.
    Click(RowPoint(3), 0, true);
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_DOUBLE_CLICKED");
    EXPECT_EQ(Selected(*mList), "3");
    Click(RowPoint(1), 0, false, LMouseButtonParam::kRight);
    EXPECT_EQ(mLog->Take(), "NID_ITEM_RIGHT_CLICK:1");
    Click(RowPoint(1), 0, true, LMouseButtonParam::kRight);
    EXPECT_EQ(mLog->Take(), "");
    EXPECT_EQ(Selected(*mList), "3");
}

TEST_F(ListBoxTest, KeysMoveTheSelectionScrollAndActivate)
{
    Fill(*mList, 20);
    mList->SetNotFocusable(false);
    ASSERT_EQ(mList->RequestFocus(true), S_OK);
    ASSERT_EQ(mWindow->GetFocusControl().Get(), mList.Get());
    struct Step {
        std::uint8_t key;
        std::int32_t modifiers;
        int current;
        int firstShown;
        const char* events;
    };
    const Step steps[] = {
        {0x26, 0, -1, 0, ""},                    // Up without a current row: nothing
        {0x28, 0, 0, 0, "NID_SELECTION_CHANGE"}, // Down: the first row
        {0x28, Modifier::kShift, 1, 0, "NID_SELECTION_CHANGE"},
        {0x26, 0, 0, 0, "NID_SELECTION_CHANGE"},
        {0x26, 0, 0, 0, ""},                   // Up on the first row
        {0x22, 0, 0, 5, ""},                   // Page Down scrolls a page
        {0x23, 0, 0, 15, ""},                  // End: the last page
        {0x24, 0, 0, 0, ""},                   // Home
        {0x0D, 0, 0, 0, "NID_ITEM_ACTIVATED"}, // Enter
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key) + " modifiers " + std::to_string(step.modifiers));
        Key(step.key, step.modifiers);
        EXPECT_EQ(mList->GetCurrentRow(), step.current);
        EXPECT_EQ(mList->GetFirstShownRow(), step.firstShown);
        EXPECT_EQ(mLog->Take(), step.events);
    }
    // Down on the last row changes nothing; Down below the view scrolls it in.
    ASSERT_EQ(mList->SelectRange(19, -1, true), 19);
    mLog->Take();
    Key(0x28);
    EXPECT_EQ(mList->GetCurrentRow(), 19);
    EXPECT_EQ(mLog->Take(), "");
    ASSERT_EQ(mList->SelectRange(0, -1, true), 0);
    for (int i = 0; i < 6; ++i) {
        Key(0x28);
    }
    EXPECT_EQ(mList->GetCurrentRow(), 6);
    EXPECT_EQ(mList->GetFirstShownRow(), 2) << "row 6 at the bottom of the view";
}

TEST_F(ListBoxTest, RangesAndDeselectionKeepAnchorAndCurrentRow)
{
    Fill(*mList, 10);
    EXPECT_EQ(mList->SelectRange(5, 2, true), 5);
    EXPECT_EQ(Selected(*mList), "2,3,4,5");
    EXPECT_EQ(mList->GetAnchorRow(), 5);
    EXPECT_EQ(mList->GetCurrentRow(), 2);
    EXPECT_EQ(mList->SelectRange(8, -1, false), 8);
    EXPECT_EQ(Selected(*mList), "2,3,4,5,8");
    EXPECT_EQ(mList->SelectRange(2, 4, false), 2);
    EXPECT_EQ(mList->GetCurrentRow(), 4);
    EXPECT_EQ(mList->DeselectItem(4), S_OK);
    EXPECT_EQ(mList->GetCurrentRow(), 5) << "the next row is selected";
    EXPECT_EQ(mList->DeselectItem(5), S_OK);
    EXPECT_EQ(mList->GetCurrentRow(), 2) << "neither neighbour is selected: back to the anchor";
    EXPECT_EQ(mList->DeselectItem(4), 1);
    mList->SelectRange(2, 4, true);
    mList->SelectRange(4, -1, false);
    mList->SelectRange(3, 4, true);
    ASSERT_EQ(mList->GetCurrentRow(), 4);
    // Removing a row above both ends moves them up; between them clears both.
    ASSERT_EQ(mList->RemoveItem(0), 9);
    EXPECT_EQ(mList->GetAnchorRow(), 2);
    EXPECT_EQ(mList->GetCurrentRow(), 3);
    mList->SelectRange(3, 1, true);
    ASSERT_EQ(mList->RemoveItem(2), 8);
    EXPECT_EQ(mList->GetAnchorRow(), -1);
    EXPECT_EQ(mList->GetCurrentRow(), -1);
    EXPECT_EQ(mList->GetSelectedCount(), 2);
    mList->DeselectAll();
    EXPECT_EQ(mList->GetSelectedCount(), 0);
    EXPECT_EQ(Selected(*mList), "");
}

TEST_F(ListBoxTest, SortingIsStableKeepsSelectionWithItsRowsAndStaysInsideTheRows)
{
    // "A" and "a" compare equal and keep their order; a row without data
    // sorts as the empty text, first.
    Texts(*mList, {"b", "A", "B", "a", "c", "b2", "a"});
    mList->SetItemData(6, nullptr);
    ASSERT_EQ(mList->SelectRange(3, -1, true), 3);
    ASSERT_EQ(mList->SortItems(0, 7), S_OK);
    EXPECT_EQ(Rows(*mList), "-,A,a,b,B,b2,c");
    EXPECT_EQ(mList->GetCurrentRow(), 2) << "the row \"a\" moved to 2";
    EXPECT_EQ(Selected(*mList), "2");
    for (const char* order : {"B,b,A,a", "b,B,a,A"}) {
        SCOPED_TRACE(order);
        WStringArray strings = WString(order).Split(u",");
        ASSERT_EQ(mList->SetItemsFromStrings(strings), S_OK);
        ASSERT_TRUE(mList->SortAllItems());
        const std::string expected = std::string(order) == "B,b,A,a" ? "A,a,B,b" : "a,A,b,B";
        EXPECT_EQ(Rows(*mList), expected);
    }

    // Many equal texts (a sort that is not stable mixes them up): within
    // each letter the rows keep the order of their cases.
    WStringArray many;
    std::string expected[3];
    for (int i = 0; i < 90; ++i) {
        const char letter = "cab"[i % 3];
        const bool upper = (i * 7) % 5 < 2;
        const char text[2] = {static_cast<char>(upper ? letter - 32 : letter), 0};
        many.Add(WString(text));
        expected[letter - 'a'] += text;
    }
    ASSERT_EQ(mList->SetItemsFromStrings(many), S_OK);
    ASSERT_TRUE(mList->SortAllItems());
    std::string sorted;
    for (int row = 0; row < mList->GetItemCount(); ++row) {
        sorted += Testing::Narrow(mList->GetItemData(row)->ToString());
    }
    EXPECT_EQ(sorted, expected[0] + expected[1] + expected[2]);

    // A part of the rows only; ranges outside the rows change nothing.
    Texts(*mList, {"g", "f", "e", "d", "c", "b", "a"});
    EXPECT_EQ(mList->SortItems(2, 3), S_OK);
    EXPECT_EQ(Rows(*mList), "g,f,c,d,e,b,a");
    EXPECT_EQ(mList->SortItems(3, 0), 1);
    for (const auto& [first, count] : std::vector<std::pair<int, int>>{{5, 3}, {-1, 3}, {0, -2}, {INT_MAX, 2}}) {
        SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(count));
        EXPECT_EQ(mList->SortItems(first, count), E_INVALIDARG);
        EXPECT_EQ(Rows(*mList), "g,f,c,d,e,b,a");
    }
}

TEST_F(ListBoxTest, FindingRowsByText)
{
    Texts(*mList, {"x", "Match", "y", "z", "w", "match", "v"});
    EXPECT_EQ(mList->FindItem(WString(u"match"), false), 5) << "the last match";
    EXPECT_EQ(mList->FindItem(WString(u"Match"), true), 1);
    EXPECT_EQ(mList->FindItem(WString(u"none"), false), -1);
    EXPECT_EQ(mList->SelectItemByText(WString(u"MATCH"), 3, false), 5) << "after the start first";
    EXPECT_EQ(mList->SelectItemByText(WString(u"MATCH"), 5, false), 1) << "wrapping round";
    EXPECT_EQ(mList->SelectItemByText(WString(u"MATCH"), 99, true), -1);
    EXPECT_EQ(Selected(*mList), "1");
}

TEST_F(ListBoxTest, RowsFromTheStringTable)
{
    struct Case {
        const char* name;
        std::string strings;
        const char* rows;
        bool warned;
    };
    const Case cases[] = {
        {"numbered with a gap", Entry("ITEM.0", "zero") + ", " + Entry("ITEM.2", "two"), "zero,,two", false},
        {"other ids ignored", Entry("XITEM.1", "no") + ", " + Entry("ITEM.1", "one") + ", " + Entry("LABEL", "l"),
         ",one", false},
        // A number past any sensible list would make billions of rows.
        {"too large", Entry("ITEM.0", "zero") + ", " + Entry("ITEM.2000000000", "far"), "zero", true},
        {"negative", Entry("ITEM.-3", "minus") + ", " + Entry("ITEM.1", "one"), ",one", true},
        {"the largest", Entry("ITEM.100000", "last"), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        testing::internal::CaptureStderr();
        BuildWith(c.strings);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.rows) {
            std::string rows;
            for (int row = 0; row < mList->GetItemCount(); ++row) {
                rows += (row ? "," : "") + Testing::Narrow(mList->GetItemData(row)->ToString());
            }
            EXPECT_EQ(rows, c.rows);
        } else {
            EXPECT_EQ(mList->GetItemCount(), LListBox::kMaxStringTableRow + 1);
            EXPECT_EQ(Testing::Narrow(mList->GetItemData(100000)->ToString()), "last");
        }
        EXPECT_EQ(errors.find("ignored") != std::string::npos, c.warned) << errors;
    }
}

TEST_F(ListBoxTest, ChangingTheCountAndInsertingRowsRefreshesTheShownRows)
{
    Fill(*mList, 5);
    EXPECT_EQ(mList->SetItemCount(2), 2);
    EXPECT_EQ(Rows(*mList), "row 0,row 1");
    EXPECT_EQ(Shown(*mList), "row 0|row 1|||");
    EXPECT_FALSE(mList->GetItemControl(2)->IsEnabled());
    EXPECT_EQ(mList->SetItemCount(5), 5);
    EXPECT_EQ(Rows(*mList), "row 0,row 1,-,-,-");
    EXPECT_EQ(mList->InsertItem(0, WString(u"new")), 0);
    EXPECT_EQ(Shown(*mList), "new|row 0|row 1||");
    Fill(*mList, 30);
    mList->SetScrollOffset(PointDouble(0, 10 * kRowHeight));
    ASSERT_EQ(mList->GetFirstShownRow(), 10);
    // A row inserted above the view moves the shown rows down by one.
    EXPECT_EQ(mList->InsertItem(2, WString(u"above")), 2);
    EXPECT_EQ(Shown(*mList), "row 9|row 10|row 11|row 12|row 13");
}

TEST_F(ListBoxTest, ACheckBoxClickChecksSelectsAndReportsTheRow)
{
    const RCPtr<LCheckedListBox> list = Find<LCheckedListBox>("checked");
    ASSERT_TRUE(list);
    Fill(*list, 50);
    ASSERT_EQ(list->GetItemControlCount(), 5);
    const auto checkBoxPoint = [](int k) { return PointLong(220 + 8, 10 + k * kRowHeight + 8); };
    {
        PointLong local;
        const RCPtr<LControl> hit = mWindow->HitTest(checkBoxPoint(3), local, false);
        ASSERT_TRUE(hit);
        EXPECT_EQ(Testing::Narrow(hit->GetName()), "checkBox") << Testing::Narrow(hit->GetParent()->GetName());
    }
    Click(checkBoxPoint(3));
    EXPECT_TRUE(list->GetRowControl(3)->GetCheckBox()->IsOn());
    EXPECT_TRUE(list->GetRowControl(3)->GetCheckBox()->GetAutoValueSet());
    EXPECT_TRUE(list->IsItemChecked(3));
    EXPECT_EQ(list->GetCheckedCount(), 1);
    EXPECT_EQ(Selected(*list), "3");
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_CHECK_CHANGE:3=1.0");
    Click(checkBoxPoint(3));
    EXPECT_FALSE(list->IsItemChecked(3));
    EXPECT_EQ(list->GetCheckedCount(), 0);
    EXPECT_EQ(mLog->Take(), "NID_ITEM_CHECK_CHANGE:3=0.0");

    // Scrolling reuses the row controls; each shows its own row's state and
    // nothing is reported.
    list->SetItemChecked(7, true);
    list->SetItemChecked(7, true);
    EXPECT_EQ(list->GetCheckedCount(), 1);
    for (int i = 0; i < 5; ++i) {
        Wheel(checkBoxPoint(1), LMouseWheelParam::kDown);
    }
    ASSERT_EQ(list->GetFirstShownRow(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(list->GetRowControl(k)->GetCheckBox()->IsOn(), k == 2) << "control " << k;
    }
    EXPECT_EQ(mLog->Take(), "");

    // Without auto value the click is only reported; the owner decides.
    list->SetCheckBoxAutoValue(false);
    Click(checkBoxPoint(0));
    EXPECT_FALSE(list->IsItemChecked(5));
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_CHECKBOX_CLICKED:5=0.0");

    // Checks move with their rows when sorting; a row control past the rows
    // shows no check box.
    Texts(*list, {"c", "a", "b"});
    list->SetItemChecked(0, true);
    ASSERT_TRUE(list->SortAllItems());
    EXPECT_TRUE(list->IsItemChecked(2));
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_FALSE(list->GetRowControl(4)->GetCheckBox()->IsVisible());
    EXPECT_TRUE(list->GetRowControl(2)->GetCheckBox()->IsOn());
}

TEST_F(ListBoxTest, APopupListSelectsUnderThePointerAndActivatesOnRelease)
{
    Fill(*mList, 20);
    ASSERT_EQ(mList->SetPopupMode(true), S_OK);
    EXPECT_TRUE(mList->GetItemControl(0)->ForwardsCapture());
    // A press on a row passes the capture to the list; dragging selects the
    // row under the pointer, off the rows nothing; no selection notification.
    const PointLong start = RowPoint(0);
    mServices->pointer = PointT<std::int32_t>(start.x, start.y);
    mWindow->OnPointerMove(start, 0, 0);
    mServices->buttons = 1;
    mWindow->OnMouseButton(LRootWindow::kButtonPress, 1, 0, start, 0);
    EXPECT_EQ(mWindow->GetCaptureControl().Get(), mList.Get());
    struct Step {
        PointLong point;
        const char* selected;
    };
    const Step steps[] = {
        {RowPoint(2), "2"}, {RowPoint(3), "3"}, {PointLong(kListX + 50, 250), ""}, {RowPoint(1), "1"}};
    for (const Step& step : steps) {
        mServices->pointer = PointT<std::int32_t>(step.point.x, step.point.y);
        mWindow->OnPointerMove(step.point, 0, 0);
        EXPECT_EQ(Selected(*mList), step.selected) << step.point.y;
    }
    EXPECT_EQ(mLog->Take(), "");
    // Releasing over a row activates it and closes the list.
    mServices->buttons = 0;
    mWindow->OnMouseButton(LRootWindow::kButtonRelease, 1, 0, RowPoint(1), 0);
    EXPECT_EQ(mLog->Take(), "NID_ITEM_ACTIVATED");
    EXPECT_FALSE(mList->IsVisible());
}

TEST_F(ListBoxTest, SnappingTheHeightToWholeRows)
{
    // The list's look has no border: whole rows of 20 pixels, at least one.
    struct Case {
        double maximum;
        double size;
        double snappedMaximum;
        double snappedSize;
    };
    const Case cases[] = {{55, 100, 40, 100}, {60, 100, 60, 100}, {0, 10, 0, 20}, {0, 45, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + " / " + std::to_string(c.size));
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        ASSERT_EQ(mList->GetMinMaxSize(1, minimum, maximum), S_OK);
        maximum.absOffset = c.maximum;
        mList->SetMinMaxSize(1, minimum, maximum);
        LayoutAxisPosition position;
        LayoutAxisValue size;
        ASSERT_EQ(mList->GetPlacement(1, position, size), S_OK);
        size.absOffset = c.size;
        mList->SetPlacement(1, position, size);
        mList->SnapHeightToRows();
        ASSERT_EQ(mList->GetMinMaxSize(1, minimum, maximum), S_OK);
        ASSERT_EQ(mList->GetPlacement(1, position, size), S_OK);
        EXPECT_EQ(maximum.absOffset, c.snappedMaximum);
        EXPECT_EQ(size.absOffset, c.snappedSize);
    }
}

TEST_F(ListBoxTest, AnEditableRowEditsInPlaceAndReportsTheEdit)
{
    TearDown();
    Build(ListBoxClasses(), "",
          Control("texts", "Framework.ListBox", "EditText", 10, 10, 200, 100) + ", " +
              Control("numbers", "Framework.ListBox", "EditNumber", 220, 10, 150, 100, "",
                      Testing::SkinText::Param("LIST_ITEM_RANGE_MAX", "100", "real")));
    const auto make = [&](const char* name) {
        return RCPtr<LListBox>(dynamic_cast<LListBox*>(ConstCastRawPointer(
            mFactory->CreateControl(mFactory->FindControlDescriptor(WString(name)), mWindow->GetRootControl()))));
    };
    const RCPtr<LListBox> texts = make("texts");
    const RCPtr<LListBox> numbers = make("numbers");
    ASSERT_TRUE(texts && numbers);
    mWindow->ProcessIdle(true);
    RCPtr<ListLog> log(new ListLog());
    ASSERT_EQ(texts->RegisterClient(log, u"NID_ITEM_EDITED", 0), S_OK);
    ASSERT_EQ(numbers->RegisterClient(log, u"NID_ITEM_EDITED", 0), S_OK);
    Texts(*texts, {"a", "b", "c"});
    EXPECT_TRUE(texts->AreRowsEditable());

    // The editor shows when its row takes the focus, holding the row text.
    const RCPtr<LListBoxItem> row = texts->GetItemControl(1);
    const RCPtr<LControl> editor = row->GetEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(row->GetEditorKind(), LListBoxItem::EditorKind::kTextBox);
    // No row holds the focus: no editor shows. A text box validates its
    // text when it gives the focus up; an unchanged text is no edit.
    mWindow->ResetFocus();
    EXPECT_EQ(log->Take(), "");
    for (int k = 0; k < texts->GetItemControlCount(); ++k) {
        EXPECT_FALSE(texts->GetItemControl(k)->GetEditor()->IsVisible()) << "row control " << k;
    }
    ASSERT_EQ(row->RequestFocus(true), S_OK);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_EQ(Testing::Narrow(editor->GetText()), "b");
    // Writing a row's data into its editor reports no edit.
    ASSERT_EQ(texts->SetItemData(0, LStringableString::Create(WString(u"zz"))), S_OK);
    EXPECT_EQ(Testing::Narrow(texts->GetItemControl(0)->GetEditor()->GetText()), "zz");
    EXPECT_EQ(log->Take(), "");

    // A committed edit becomes the row's data and is reported with the row.
    ASSERT_EQ(editor->RequestFocus(true), S_OK);
    EXPECT_TRUE(editor->IsVisible()) << "the focus moved into the editor";
    auto* textBox = dynamic_cast<LTextBox*>(editor.Get());
    ASSERT_TRUE(textBox);
    ASSERT_EQ(textBox->ReplaceText(WString(u"edited"), true), S_OK);
    textBox->Validate();
    EXPECT_EQ(log->Take(), "NID_ITEM_EDITED:1");
    EXPECT_EQ(Rows(*texts), "zz,edited,c");
    // Escape hands the focus back to the row, which hides the editor; Shift+
    // Escape is not Escape.
    Key(0x1B, Modifier::kShift);
    EXPECT_EQ(mWindow->GetFocusControl().Get(), editor.Get());
    Key(0x1B);
    EXPECT_EQ(mWindow->GetFocusControl().Get(), row.Get());
    EXPECT_FALSE(editor->IsVisible());

    // A numeric editor takes the list's "LIST_ITEM_" range and commits whole
    // numbers.
    Texts(*numbers, {"1", "2"});
    const RCPtr<LControl> number = numbers->GetItemControl(0)->GetEditor();
    ASSERT_TRUE(number);
    EXPECT_EQ(number->GetMaximum(), 100.0);
    number->SetNormalizedValue(number->ValueToNormalized(2.6));
    EXPECT_EQ(log->Take(), "NID_ITEM_EDITED:0");
    EXPECT_EQ(Rows(*numbers), "3,2");
    texts->UnregisterClientFromAll(log);
    numbers->UnregisterClientFromAll(log);
}

TEST_F(ListBoxTest, OnlyAListOfExactlyTheCheckedListClassTakesTheIconLook)
{
    // Both lists have four looks; the derived class's name contains
    // "LCheckedListBox" too, yet it is another class.
    TearDown();
    Build(ListBoxClasses(), Control("icons", "Framework.ListBoxWithIcons", "Std", 10, 10, 150, 100),
          Control("derived", "Test.DerivedCheckedList", "Std", 200, 10, 150, 100));
    ASSERT_EQ(
        mFactory->RegisterControlClass(WString(u"Test.DerivedCheckedList"), &LControl::Create<LCheckedListBoxInAMenu>),
        S_OK);
    const RCPtr<LCheckedListBox> icons = Find<LCheckedListBox>("icons");
    ASSERT_TRUE(icons);
    const RCPtr<LCheckedListBox> derived(dynamic_cast<LCheckedListBox*>(ConstCastRawPointer(
        mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"derived")), mWindow->GetRootControl()))));
    ASSERT_TRUE(derived);
    ASSERT_TRUE(dynamic_cast<LCheckedListBoxInAMenu*>(derived.Get()));
    mWindow->ProcessIdle(true);
    Fill(*icons, 3);
    Fill(*derived, 3);
    EXPECT_TRUE(icons->AreCheckBoxesDisplayOnly());
    EXPECT_TRUE(icons->GetRowControl(0)->GetCheckBox()->IsDisplayOnly());
    EXPECT_FALSE(derived->AreCheckBoxesDisplayOnly());
    EXPECT_FALSE(derived->GetRowControl(0)->GetCheckBox()->IsDisplayOnly());
}

} // namespace
} // namespace ZEK
