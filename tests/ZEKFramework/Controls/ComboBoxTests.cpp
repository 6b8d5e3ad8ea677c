// The combo box built by the control factory from a small skin and driven
// through the root window's input records: where the list opens, how it
// opens and closes, the selection and the texts kept in step, typed text.
#include "ZEKFramework/Controls/ComboBox.h"

#include "ComboSkin.h"
#include "SkinnedWindow.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;
using Testing::SkinText::Param;
namespace Skin = Testing::ComboSkin;

using VirtualKey::kDown;
using VirtualKey::kEscape;
using VirtualKey::kReturn;
constexpr std::uint8_t kF2 = 0x71;

// Records notification names with their sender ("combo:NID_SELECTION_CHANGE").
class Log : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>& distributor,
                         const LNotification& notification) override
    {
        const LControl* sender = dynamic_cast<const LControl*>(distributor.Get());
        return (sender ? Narrow(sender->GetName()) : std::string("?")) + ":" + Narrow(notification.GetName());
    }
};

class ComboBoxTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override { BuildWith(""); }

    void BuildWith(const std::string& extra)
    {
        Build(Skin::Classes(), Control("combo", "Framework.ComboBox", "Std", 10, 20, 120, 20) + ", " +
                                   Control("low", "Framework.ComboBox", "Std", 150, 260, 120, 20) + ", " +
                                   Control("edit", "Framework.ComboTextBox", "Std", 270, 20, 120, 20) + extra);
        mCombo = Find<LComboBox>("combo");
        ASSERT_TRUE(mCombo);
        mLog = new Log();
        for (const char* name : {"combo", "low", "edit"}) {
            if (const RCPtr<LComboBox> combo = Find<LComboBox>(name)) {
                for (const WChar* id : {u"NID_DROPDOWN_OPENING", u"NID_SELECTION_CHANGE", u"NID_TEXTBOX_VALIDATED"}) {
                    ASSERT_EQ(combo->RegisterClient(mLog, id, 0), S_OK);
                }
            }
        }
        mWindow->ProcessIdle(true);
    }

    void TearDown() override
    {
        mCombo = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    static void Fill(LComboBox& combo, int count)
    {
        WStringArray texts;
        for (int i = 0; i < count; ++i) {
            texts.Add(WString(("row " + std::to_string(i)).c_str()));
        }
        ASSERT_EQ(combo.SetItemsFromStrings(texts), S_OK);
    }

    // The pointer moves only when it goes somewhere else.
    void Move(std::int32_t x, std::int32_t y)
    {
        if (mServices->pointer == PointT<std::int32_t>(x, y)) {
            return;
        }
        PointerTo(PointLong(x, y));
    }
    void Press(std::int32_t x, std::int32_t y)
    {
        Move(x, y);
        LeftButton(true, PointLong(x, y));
    }
    void Release(std::int32_t x, std::int32_t y)
    {
        Move(x, y);
        LeftButton(false, PointLong(x, y));
    }
    void Click(std::int32_t x, std::int32_t y)
    {
        Press(x, y);
        Release(x, y);
        mWindow->ProcessIdle(true);
    }
    void Key(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, true, 0, modifiers)));
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            mWindow->OnKey(LKeyParam::Create(KeyCode(static_cast<WChar>(*c), 0)));
        }
    }
    // The list's rectangle in window coordinates.
    static RectDouble ListInWindow(const LComboBox& combo)
    {
        const RCPtr<LListBox> list = combo.GetListBox();
        const PointDouble at = list->GetPositionInRoot();
        return RectDouble(at.x, at.y, list->GetRect().width, list->GetRect().height);
    }
    std::string Events() { return mLog->Take(); }

    RCPtr<LComboBox> mCombo;
    RCPtr<Log> mLog;
};

TEST(ComboBoxPlacement, TheListOpensOnTheSideWithRoomWithinTheMargin)
{
    // Combo 20 high; rows of 20.
    const struct {
        const char* name;
        double top, root, rows, skinMax, currentMax;
        bool below;
        double available, maxHeight, height;
    } cases[] = {
        {"rows fit below", 100, 300, 100, 0, 0, true, 175, 0, 100},
        {"more room below than rows", 20, 300, 400, 0, 0, true, 255, 255, 255},
        {"equal room opens below", 137.5, 300, 400, 0, 0, true, 137.5, 137.5, 137.5},
        {"near the bottom opens above", 260, 300, 100, 0, 0, false, 255, 0, 100},
        {"above, limited to the room", 260, 300, 400, 0, 0, false, 255, 255, 255},
        {"skin maximum that fits below", 200, 300, 400, 60, 60, true, 75, 60, 75},
        {"skin maximum fits above only", 200, 300, 400, 100, 100, false, 195, 100, 195},
        {"skin maximum fits nowhere", 140, 300, 400, 200, 200, true, 135, 135, 135},
        {"no present maximum: the rows decide the side", 200, 300, 150, 60, 0, false, 195, 60, 150},
        // A window lower than the combo leaves no room on either side, not
        // less than none: the list is not given a negative size.
        {"no room anywhere", 0, 20, 100, 0, 0, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LComboBox::ListPlacement placement =
            LComboBox::PlaceList(c.top, 20, c.root, c.rows, c.skinMax, c.currentMax);
        EXPECT_EQ(placement.below, c.below);
        EXPECT_EQ(placement.available, c.available);
        EXPECT_EQ(placement.maxHeight, c.maxHeight);
        EXPECT_EQ(placement.height, c.height);
    }
}

TEST_F(ComboBoxTest, APressOpensTheListBelowWithTheShownRowSelectedAndFocused)
{
    Fill(*mCombo, 20);
    ASSERT_EQ(mCombo->SetSelectedIndex(7), 7);
    Events();
    EXPECT_FALSE(mCombo->IsDropDownShown());

    Click(50, 30);
    ASSERT_TRUE(mCombo->IsDropDownShown());
    EXPECT_EQ(Events(), "combo:NID_DROPDOWN_OPENING");
    const RectDouble list = ListInWindow(*mCombo);
    EXPECT_EQ(list.y, 40);                                          // on the combo's bottom edge
    EXPECT_LE(list.y + list.height, 300 - 5);                       // inside the margin
    EXPECT_EQ(static_cast<int>(list.height) % Skin::kRowHeight, 0); // whole rows
    const RCPtr<LListBox> rows = mCombo->GetListBox();
    EXPECT_TRUE(rows->IsItemSelected(7));
    EXPECT_EQ(rows->GetSelectedCount(), 1);
    EXPECT_GE(rows->GetControlIndexOfRow(7), 0); // in view
    EXPECT_TRUE(rows->HasFocus());
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), LComboBox::kLookOpenFocused + 1); // open, pointer over

    // The next press closes it and it stays closed; the one after opens it.
    Click(50, 30);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    Click(50, 30);
    EXPECT_TRUE(mCombo->IsDropDownShown());
    EXPECT_EQ(Events(), "combo:NID_DROPDOWN_OPENING");
}

TEST_F(ComboBoxTest, AClosedListHasOneRowControlAndOpensWithTheRowsItShows)
{
    Fill(*mCombo, 200);
    ASSERT_EQ(mCombo->SetSelectedIndex(150), 150);
    const RCPtr<LListBox> rows = mCombo->GetListBox();
    EXPECT_EQ(rows->GetItemControlCount(), 1);

    Click(50, 30);
    ASSERT_TRUE(mCombo->IsDropDownShown());
    const int inView = static_cast<int>(rows->GetRect().height) / Skin::kRowHeight;
    ASSERT_GT(inView, 1);
    EXPECT_LE(rows->GetItemControlCount(), inView + 1);
    // The chosen row is the last of those shown, and shows its text.
    ASSERT_EQ(rows->GetControlIndexOfRow(150), inView - 1);
    EXPECT_EQ(Narrow(rows->GetItemControl(inView - 1)->GetText()), "row 150");
    EXPECT_EQ(Narrow(rows->GetItemControl(0)->GetText()), "row " + std::to_string(151 - inView));
}

TEST_F(ComboBoxTest, NearTheBottomTheListOpensAboveLimitedToTheRoomLeft)
{
    const RCPtr<LComboBox> low = Find<LComboBox>("low");
    Fill(*low, 20);
    Click(200, 270);
    ASSERT_TRUE(low->IsDropDownShown());
    const RectDouble list = ListInWindow(*low);
    EXPECT_EQ(list.y + list.height, 260); // bottom edge on the combo's top edge
    EXPECT_GE(list.y, 5);                 // 5 pixels from the window's edge
    EXPECT_GT(list.height, 200);
    EXPECT_EQ(static_cast<int>(list.height) % Skin::kRowHeight, 0);
    // With no text row 0 is selected and shown.
    EXPECT_TRUE(low->GetListBox()->IsItemSelected(0));

    // Few rows open above too (no room below), as high as the rows.
    Click(200, 270);
    ASSERT_EQ(low->SetItemCount(3), 3);
    Click(200, 270);
    ASSERT_TRUE(low->IsDropDownShown());
    const RectDouble few = ListInWindow(*low);
    EXPECT_EQ(few.y + few.height, 260);
    EXPECT_EQ(few.height, 3 * Skin::kRowHeight);
}

TEST_F(ComboBoxTest, PressingDraggingIntoTheListAndReleasingOnARowSelectsItAndCloses)
{
    Fill(*mCombo, 20);
    ASSERT_EQ(mCombo->SetSelectedIndex(2), 2);
    Events();
    Press(50, 30);
    ASSERT_TRUE(mCombo->IsDropDownShown());
    EXPECT_EQ(mWindow->GetCaptureControl().Get(), mCombo->GetListBox().Get());
    Move(50, 40 + 4 * Skin::kRowHeight + 10);
    Release(50, 40 + 4 * Skin::kRowHeight + 10);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    EXPECT_EQ(mCombo->GetSelectedIndex(), 4);
    EXPECT_EQ(Narrow(mCombo->GetText()), "row 4");
    EXPECT_EQ(Events(), "combo:NID_DROPDOWN_OPENING combo:NID_SELECTION_CHANGE");
    // The closed list keeps neither the focus nor the capture.
    EXPECT_TRUE(mCombo->HasFocus());
    EXPECT_FALSE(mCombo->GetListBox()->HasFocus());
    EXPECT_FALSE(mWindow->GetCaptureControl());

    // Opened by a click, closed by a click on a row; the row already
    // selected raises nothing.
    Click(50, 30);
    ASSERT_TRUE(mCombo->IsDropDownShown());
    Click(50, 40 + 4 * Skin::kRowHeight + 10);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    EXPECT_EQ(mCombo->GetSelectedIndex(), 4);
    EXPECT_EQ(Events(), "combo:NID_DROPDOWN_OPENING");
}

TEST_F(ComboBoxTest, SelectionAndTextStayInStep)
{
    Fill(*mCombo, 5);
    EXPECT_EQ(mCombo->SetSelectedIndex(3), 3);
    EXPECT_EQ(Narrow(mCombo->GetText()), "row 3");
    EXPECT_EQ(Events(), "combo:NID_SELECTION_CHANGE");
    // The same row again raises nothing; a row beyond the rows changes nothing.
    EXPECT_EQ(mCombo->SetSelectedIndex(3), 3);
    EXPECT_EQ(mCombo->SetSelectedIndex(9), -1);
    EXPECT_EQ(Narrow(mCombo->GetText()), "row 3");
    // -1 clears the list's selection and keeps the text.
    EXPECT_EQ(mCombo->SetSelectedIndex(3), 3);
    EXPECT_EQ(mCombo->SetSelectedIndex(-1), -1);
    EXPECT_EQ(mCombo->GetListBox()->GetSelectedCount(), 0);
    EXPECT_EQ(Narrow(mCombo->GetText()), "row 3");
    Events();

    // Setting the text selects the row showing it (the last such row).
    EXPECT_EQ(mCombo->SetTextIfChanged(WString(u"row 1")), S_OK);
    EXPECT_EQ(mCombo->GetSelectedIndex(), 1);
    EXPECT_EQ(mCombo->SetTextIfChanged(WString(u"row 1")), 1);
    EXPECT_EQ(mCombo->SetTextIfChanged(WString(u"none")), S_OK);
    EXPECT_EQ(mCombo->GetSelectedIndex(), -1);
    EXPECT_EQ(Narrow(mCombo->GetText()), "none");

    // A row inserted at or above the selected one keeps the same row selected.
    EXPECT_EQ(mCombo->SetSelectedIndex(2), 2);
    EXPECT_EQ(mCombo->InsertItem(1, LStringableString::Create(WString(u"new"))), 1);
    EXPECT_EQ(mCombo->GetSelectedIndex(), 3);
    EXPECT_EQ(Narrow(mCombo->GetItemData(3)->ToString()), "row 2");
    // Appending the combo's text while nothing is selected selects it.
    mCombo->SetSelectedIndex(-1);
    mCombo->SetTextIfChanged(WString(u"later"));
    EXPECT_EQ(mCombo->AddItemText(WString(u"later")), 6);
    EXPECT_EQ(mCombo->GetSelectedIndex(), 6);
    EXPECT_EQ(mCombo->InsertItem(0, ConstRCPtr<LRefCountedObject>()), E_INVALIDARG);

    // Fewer rows than the selected one clears the selection.
    ASSERT_EQ(mCombo->SetItemCount(6), 6);
    EXPECT_EQ(mCombo->GetSelectedIndex(), -1);
    EXPECT_FALSE(mCombo->GetItemData(6));

    // New rows select the row named by the array's tag.
    const RCPtr<LComboBox::ItemArray> items(new LComboBox::ItemArray());
    for (const WChar* text : {u"a", u"b", u"c"}) {
        items->Add(RCPtr<LTaggableObject>(ConstCastRawPointer(LStringableString::Create(WString(text)))));
    }
    items->SetTag(LStringableString::Create(WString(u"b")));
    EXPECT_EQ(mCombo->SetItems(ConstRCPtr<LComboBox::ItemArray>(items.Get())), S_OK);
    EXPECT_EQ(mCombo->GetSelectedIndex(), 1);
    EXPECT_EQ(Narrow(mCombo->GetText()), "b");
    EXPECT_EQ(mCombo->SetItems(ConstRCPtr<LComboBox::ItemArray>()), E_INVALIDARG);
}

TEST_F(ComboBoxTest, TypedTextSelectsItsRowInAnyCaseOrBecomesANewRow)
{
    const RCPtr<LComboBox> edit = Find<LComboBox>("edit");
    ASSERT_TRUE(edit->HasTextBox());
    EXPECT_FALSE(mCombo->HasTextBox());
    EXPECT_EQ(mCombo->SetReadOnly(true), E_FAIL);
    Fill(*edit, 4);
    EXPECT_EQ(edit->SetSelectedIndex(0), 0);
    EXPECT_EQ(Narrow(edit->GetTextBox()->GetText()), "row 0");
    Events();

    const RCPtr<LTextBox> box = edit->GetTextBox();
    // Focusing a text box again commits its text: it is focused once.
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    const auto typeAndCommit = [&](const char* text) {
        box->SetText(WString());
        Type(text);
        Key(kReturn);
    };
    typeAndCommit("ROW 2");
    EXPECT_EQ(edit->GetSelectedIndex(), 2);
    EXPECT_EQ(Narrow(edit->GetText()), "row 2");
    EXPECT_EQ(Events(), "edit:NID_SELECTION_CHANGE edit:NID_TEXTBOX_VALIDATED");

    typeAndCommit("pear");
    EXPECT_EQ(edit->GetSelectedIndex(), -1);
    EXPECT_EQ(edit->GetListBox()->GetItemCount(), 4);

    edit->SetAddTypedText(true);
    typeAndCommit("plum");
    EXPECT_EQ(edit->GetListBox()->GetItemCount(), 5);
    EXPECT_EQ(edit->GetSelectedIndex(), 4);
    EXPECT_EQ(Narrow(edit->GetText()), "plum");

    // With matchCase another case is another text.
    edit->SetAddTypedText(false);
    edit->SetMatchCase(true);
    typeAndCommit("PLUM");
    EXPECT_EQ(edit->GetSelectedIndex(), -1);
}

TEST_F(ComboBoxTest, KeysOpenAndCloseAndGoNoFurtherThanTheCombo)
{
    Fill(*mCombo, 5);
    ASSERT_EQ(mCombo->RequestFocus(true), S_OK);
    ASSERT_TRUE(mCombo->HasFocus());
    Key(kDown);
    EXPECT_TRUE(mCombo->IsDropDownShown());
    EXPECT_TRUE(mCombo->GetListBox()->HasFocus());
    // Escape from the list comes up to the combo and closes it.
    Key(kEscape);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    mCombo->RequestFocus(true);
    Key(kReturn);
    EXPECT_TRUE(mCombo->IsDropDownShown());
    EXPECT_EQ(mCombo->OnKeyDown(LKeyParam::Create(KeyCode(kEscape, 0))), S_OK);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    // A held modifier makes another key.
    EXPECT_EQ(mCombo->OnKeyDown(LKeyParam::Create(KeyCode(kDown, Modifier::kShift))), 1);
    EXPECT_FALSE(mCombo->IsDropDownShown());
    EXPECT_EQ(mCombo->OnKeyDown(LKeyParam::Create(KeyCode(kF2, 0))), 1);

    // The focus leaving the combo closes the list.
    Key(kDown);
    ASSERT_TRUE(mCombo->IsDropDownShown());
    Find<LComboBox>("low")->RequestFocus(true);
    EXPECT_FALSE(mCombo->IsDropDownShown());
}

// The keys that reach the combos' parent, "main", as a dialog there would
// see them (its Escape cancels, its Return presses OK).
class ParentKeys : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        const auto* key = dynamic_cast<const LSiblingKeyParam*>(notification.GetData().Get());
        const std::uint8_t virtualKey = key ? KeyCode::GetVirtualKey(key->GetKeyCode().code) : 0;
        return virtualKey == kEscape ? "Escape" : virtualKey == kReturn ? "Return" : std::to_string(virtualKey);
    }
};

TEST_F(ComboBoxTest, EscapeAndReturnFromTheTextBoxGoOnToTheParentWhileTheListIsClosed)
{
    const RCPtr<LComboBox> edit = Find<LComboBox>("edit");
    Fill(*edit, 3);
    const RCPtr<ParentKeys> parent(new ParentKeys());
    ASSERT_EQ(ConstCastRawPointer(mWindow->GetRootControl())->RegisterClient(parent, u"NID_SIBLING_KEY", 0), S_OK);
    ASSERT_EQ(edit->GetTextBox()->RequestFocus(true), S_OK);

    // The list closed: the box's Escape and Return go on, other keys it
    // leaves end at the combo.
    Key(kEscape);
    Key(kReturn);
    Key(kDown);
    Key(kF2);
    EXPECT_EQ(parent->Take(), "Escape Return");
    EXPECT_TRUE(edit->GetTextBox()->HasFocus());

    // The list open: the first Escape closes it and goes no further, the next
    // one goes on.
    ASSERT_EQ(edit->ShowDropDown(true), S_OK);
    ASSERT_TRUE(edit->GetListBox()->HasFocus());
    Key(kEscape);
    EXPECT_FALSE(edit->IsDropDownShown());
    EXPECT_EQ(parent->Take(), "");
    Key(kEscape);
    EXPECT_EQ(parent->Take(), "Escape");
}

TEST_F(ComboBoxTest, TheInitialRowComesFromTheStringTableAndTheCreateParameter)
{
    const std::string rows = Entry("ITEM.0", "zero") + ", " + Entry("ITEM.1", "one") + ", " + Entry("ITEM.2", "two");
    TearDown();
    BuildWith(", " + Control("plain", "Framework.ComboBox", "Std", 10, 100, 120, 20, rows) + ", " +
              Control("second", "Framework.ComboBox", "Std", 10, 130, 120, 20, rows,
                      Param("INITIAL_SELECTED_INDEX", "2", "integer")) +
              ", " +
              Control("beyond", "Framework.ComboBox", "Std", 10, 160, 120, 20, rows,
                      Param("INITIAL_SELECTED_INDEX", "3", "integer")));
    const struct {
        const char* name;
        int selected;
        const char* text;
    } cases[] = {{"plain", 0, "zero"}, {"second", 2, "two"}, {"beyond", -1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LComboBox> combo = Find<LComboBox>(c.name);
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->GetListBox()->GetItemCount(), 3);
        EXPECT_EQ(combo->GetSelectedIndex(), c.selected);
        EXPECT_EQ(Narrow(combo->GetText()), c.text);
        EXPECT_FALSE(combo->IsDropDownShown());
    }
    // Nothing was raised while they were built.
    EXPECT_EQ(Events(), "");
}

TEST_F(ComboBoxTest, LooksFollowFocusPointerAndTheList)
{
    Fill(*mCombo, 5);
    EXPECT_EQ(Narrow(mCombo->GetLookName(4)), "COMBO_OPEN_FOCUSED");
    EXPECT_EQ(Narrow(mCombo->GetLookName(7)), "Undefined Look Index 07:");
    Find<LComboBox>("low")->RequestFocus(true);
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 0);
    Move(50, 30);
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 2);
    Click(50, 30);
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 5);
    Move(200, 150);
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 4);
    Key(kEscape);
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 1);
    mCombo->SetEnabled(false);
    mCombo->UpdateLook();
    EXPECT_EQ(mCombo->GetFirstWeightedLookIndex(), 6);
}

// A list whose rows are edited with a combo box.
class ComboEditorTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        const std::string row =
            Skin::Class("Framework.ListBoxItem", Skin::Looks(14),
                        Skin::Child("editable", "Framework.ComboBox",
                                    Skin::Axis(Skin::Ref("parent", 0, 0, 0), Skin::Ref("self", 0, 100)),
                                    Skin::Axis(Skin::Ref("parent", 0, 0, 0), Skin::Ref("parent", 1, 0))),
                        "EditCombo");
        Build(Skin::Classes() + ", " +
                  Skin::ListClass("Framework.ListBox", "Framework.ListBoxItem", "EditCombo", 1, "T.grey", "EditCombo") +
                  ", " + row,
              Control("list", "Framework.ListBox", "EditCombo", 10, 10, 200, 100));
        mList = Find<LListBox>("list");
        ASSERT_TRUE(mList);
        mWindow->ProcessIdle(true);
    }
    void TearDown() override
    {
        mList = nullptr;
        Testing::SkinnedWindow::TearDown();
    }
    RCPtr<LListBox> mList;
};

TEST_F(ComboEditorTest, TheComboEditorLoadsItsRowsWhenEditedAndCommitsTheChosenRow)
{
    const RCPtr<ListItemEntries> colours(new ListItemEntries());
    for (const WChar* text : {u"red", u"green", u"blue"}) {
        colours->Add(RCPtr<LTaggableObject>(ConstCastRawPointer(LStringableString::Create(WString(text)))));
    }
    colours->SetTag(LStringableString::Create(WString(u"green")));
    ASSERT_EQ(mList->SetItemCount(2), 2);
    mWindow->ProcessIdle(true);
    ASSERT_EQ(mList->SetItemData(0, ConstRCPtr<LRefCountedObject>(colours.Get())), S_OK);
    ASSERT_EQ(mList->SetItemData(1, LStringableString::Create(WString(u"plain"))), S_OK);
    mWindow->ProcessIdle(true);

    const RCPtr<LListBoxItem> first = mList->GetItemControl(0);
    ASSERT_TRUE(first->IsComboEditor());
    const RCPtr<LComboBox> combo(dynamic_cast<LComboBox*>(first->GetChild(WString(u"editable")).Get()));
    ASSERT_TRUE(combo);
    // The rows load when the row takes the focus (not the one the window
    // placed there, which opens no edit).
    mWindow->ResetFocus();
    ASSERT_GE(first->RequestFocus(true), 0);
    EXPECT_FALSE(first->AreListItemsPending());
    EXPECT_EQ(combo->GetListBox()->GetItemCount(), 3);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(Narrow(combo->GetText()), "green");

    // Choosing a row commits its text: the row's entries now name it.
    ASSERT_EQ(combo->SetSelectedIndex(2), 2);
    const auto entries = ConstRCPtr<ListItemEntries>::DynamicCast(mList->GetItemData(0));
    ASSERT_TRUE(entries);
    ASSERT_TRUE(entries->GetTag());
    EXPECT_EQ(Narrow(entries->GetTag()->ToString()), "blue");
    EXPECT_EQ(Narrow(mList->GetItemData(0)->ToString()), "blue") << "the row shows the chosen text";
    EXPECT_EQ(Narrow(first->GetText()), "blue");

    // Writing a text selects its row without committing; an unknown text none.
    EXPECT_EQ(first->SetEditorText(WString(u"red")), S_OK);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    EXPECT_EQ(Narrow(entries->GetTag()->ToString()), "blue");
    EXPECT_EQ(first->SetEditorText(WString(u"purple")), S_OK);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);

    // A row of plain text gives its combo no rows and shows the text.
    const RCPtr<LListBoxItem> second = mList->GetItemControl(1);
    const RCPtr<LComboBox> plain(dynamic_cast<LComboBox*>(second->GetChild(WString(u"editable")).Get()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetListBox()->GetItemCount(), 0);
    EXPECT_EQ(Narrow(plain->GetText()), "plain");
}

} // namespace
} // namespace ZEK
