// The editor skin's skins of the framework controls its windows use, built
// through the control factory as the editor's windows build them: each finds
// the inner children its class needs, has a look for every look index the
// class selects, and its lists scroll and drop down.

#include "EditorSkinTestSupport.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

// Builds controls from the editor skin and reads back what the skin gave them: inner children,
// look counts, colours and geometry. Single controls come from CreateEditorPanel, while the menu
// tests open the window dialogAppSkinEditor and take its mainMenu child. The result is then
// downcast and asserted before use, so a missing or wrong skin ends the test instead of
// dereferencing null. Colours are sampled by fetching a look, giving it a size and reading one
// point, and they are compared with each other rather than with fixed values. The fixture adds no
// state to EditorSkinTest.
class EditorBaseSkinTest : public EditorSkinTest {};

TEST_F(EditorBaseSkinTest, TheEditorSkinIsFoundBesideTheApplicationsOwn)
{
    const ConstRCPtr<LAppSkin> editor = GetFrameworkSkinningAppSkin();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetName().name, WString(u"Framework.Skinning"));
    // The application's own skin stays first, so its stored index still holds.
    const ConstRCPtr<LApplicationDescriptor> description = app->GetControlFactory()->GetApplicationDescriptor();
    // Two is the application's one skin plus the editor's. The assertion also guards the next
    // line, which dereferences the first element.
    ASSERT_EQ(description->GetAppSkins().GetCount(), 2u);
    EXPECT_EQ((*description->GetAppSkins().GetAt(0))->GetName().name, WString(u"Skin1"));
}

TEST_F(EditorBaseSkinTest, EachControlSkinHasTheChildrenAndLooksItsClassUses)
{
    // One class and skin pairing per row. Child paths are separated by slashes, so
    // "vBar/channel/thumb" is reached through two nested children.
    struct Case {
        const char16_t* className;
        const char16_t* skin;
        // A plain function pointer lets rows for different C++ classes share one array, each
        // pointing at its own IsA instantiation.
        bool (*hasType)(const LControl&);
        std::uint32_t looks; // the highest look index the class selects, plus one
        std::vector<ExpectedChild> children;
    };
    // Look constants that name an index get one added to become a count, whereas kLookCount
    // already is one. A class appears twice where its skins need different children: the Editable
    // combo box must have a text box, and the column lists name their header and inner list after
    // their column count.
    const Case cases[] = {
        {u"Framework.TextBox", u"Std", &IsA<LTextBox>, LTextBox::kLookSelectionHover + 1, {}},
        {u"Framework.NumericUpDown",
         u"Std",
         &IsA<LNumericUpDown>,
         1,
         {Expect<LTextBox>(u"textBox"), Expect<LButton>(u"buttonUp"), Expect<LButton>(u"buttonDown")}},
        {u"Framework.ComboBox",
         u"Std",
         &IsA<LComboBox>,
         LComboBox::kLookCount,
         {Expect<LListBox>(u"listBox"), Expect<LScrollbar>(u"listBox/vBar")}},
        {u"Framework.ComboBox",
         u"Editable",
         &IsA<LComboBox>,
         LComboBox::kLookCount,
         {Expect<LListBox>(u"listBox"), Expect<LTextBox>(u"textBox")}},
        {u"Framework.ListBox",
         u"Std",
         &IsA<LListBox>,
         LListBox::kLookFocused + 1,
         {Expect<LScrollbar>(u"vBar"), Expect<LButton>(u"vBar/channel/thumb")}},
        {u"Framework.CheckedListBox",
         u"Std",
         &IsA<LCheckedListBox>,
         LListBox::kLookFocused + 1,
         {Expect<LScrollbar>(u"vBar")}},
        {u"Framework.Slider", u"Std", &IsA<LSlider>, LSlider::kLookDisabled + 1, {Expect<LButton>(u"thumb")}},
        {u"Framework.listbox2ColumnSortable",
         u"Columns2",
         &IsA<LMultiColumnListBox>,
         LListBox::kLookFocused + 1,
         {Expect<LButton>(u"buttonColumnHeader2"), Expect<LListBox>(u"listboxNoScroll2"), Expect<LScrollbar>(u"vBar")}},
        {u"Framework.listbox2ColumnSortable",
         u"Columns4",
         &IsA<LMultiColumnListBox>,
         LListBox::kLookFocused + 1,
         {Expect<LButton>(u"buttonColumnHeader4"), Expect<LListBox>(u"listboxNoScroll4")}},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(AString(WString(c.className)).GetString()) + "/" + AString(WString(c.skin)).GetString();
        SCOPED_TRACE(what);
        const RCPtr<LControl> control = CreateEditorPanel(WString(c.className), 300, 200, WString(c.skin));
        ASSERT_TRUE(control);
        EXPECT_TRUE(c.hasType(*control));
        // At least, not exactly: a skin may carry more looks than its class selects. The loop
        // below then fetches each index, because a sufficient count alone would not show that
        // every look exists.
        EXPECT_GE(control->GetLookCount(), c.looks);
        for (std::uint32_t look = 0; look < c.looks; ++look) {
            EXPECT_TRUE(control->GetLook(static_cast<std::int32_t>(look))) << "look " << look;
        }
        // Children are checked one per call, and with EXPECT, so one missing child does not keep
        // the others in the row from being checked.
        for (const ExpectedChild& child : c.children) {
            EXPECT_TRUE(HasChildren(*control, {child}));
        }
    }
}

TEST_F(EditorBaseSkinTest, SortableListsHaveOneColumnPerHeader)
{
    for (const std::int32_t columns : {2, 3, 4}) {
        SCOPED_TRACE(columns);
        // The skin's name is made from the count, so 3 asks for "Columns3". A skin added for
        // another count must follow the same naming to be covered by this loop.
        const RCPtr<LMultiColumnListBox> list = RCPtr<LMultiColumnListBox>::Downcast(
            CreateEditorPanel(WString(u"Framework.listbox2ColumnSortable"), 400, 200,
                              WString(("Columns" + std::to_string(columns)).c_str())));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->GetColumnCount(), columns);
        EXPECT_EQ(list->GetHeaderCount(), columns);
        // Side by side, none empty.
        for (std::int32_t c = 1; c < columns; ++c) {
            // Starts at column 1 because each column is compared with its left neighbour; three
            // columns give the pairs 1-0 and 2-1. The strict comparison also rejects two columns
            // stacked at the same x.
            EXPECT_GT(list->GetColumn(c)->GetRect().x, list->GetColumn(c - 1)->GetRect().x);
            EXPECT_GT(list->GetColumn(c)->GetRect().width, 0);
        }
    }
}

TEST_F(EditorBaseSkinTest, ListsShowTheirBarOnlyWhenTheRowsOverflow)
{
    struct Case {
        const char16_t* className;
        const char16_t* skin;
        std::int32_t rows;
        bool barShown;
    };
    // The controls are 200 high, so 40 rows would fit only at 5 pixels or less each, while 3 rows
    // fit at up to 66 (headers left aside). Changing the panel height or the row height in the
    // skin can move a case across that limit.
    const Case cases[] = {
        {u"Framework.ListBox", u"Std", 3, false},
        {u"Framework.ListBox", u"Std", 40, true},
        {u"Framework.CheckedListBox", u"Std", 40, true},
        {u"Framework.listbox2ColumnSortable", u"Columns3", 3, false},
        {u"Framework.listbox2ColumnSortable", u"Columns3", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(AString(WString(c.className)).GetString()) + " rows " + std::to_string(c.rows));
        const RCPtr<LControl> control = CreateEditorPanel(WString(c.className), 300, 200, WString(c.skin));
        ASSERT_TRUE(control);
        // The downcast doubles as the type test: the column list takes its rows through
        // SetRowCount, the other two classes through SetItemCount. CheckedListBox needs no branch
        // of its own because it is handled as an LListBox.
        if (const RCPtr<LMultiColumnListBox> table = RCPtr<LMultiColumnListBox>::Downcast(control)) {
            table->SetRowCount(c.rows);
            EXPECT_EQ(table->IsBarShown(1), c.barShown);
        } else {
            const RCPtr<LListBox> list = RCPtr<LListBox>::Downcast(control);
            ASSERT_TRUE(list);
            list->SetItemCount(c.rows);
            EXPECT_EQ(list->IsBarShown(1), c.barShown);
        }
    }
}

TEST_F(EditorBaseSkinTest, CheckedListRowsCarryCheckBoxesThatTakeInput)
{
    const RCPtr<LCheckedListBox> list =
        RCPtr<LCheckedListBox>::Downcast(CreateEditorPanel(WString(u"Framework.CheckedListBox"), 300, 200));
    ASSERT_TRUE(list);
    // Rows must exist before the control of row 0 is asked for below.
    list->SetItemCount(2);
    // A fourth look would be read as the list's icons and make the boxes
    // display-only.
    EXPECT_FALSE(list->AreCheckBoxesDisplayOnly());
    const RCPtr<LCheckedListBoxItem> row = RCPtr<LCheckedListBoxItem>::Downcast(list->GetItemControl(0));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->GetCheckBox());
}

TEST_F(EditorBaseSkinTest, CheckButtonsDrawABoxThatShowsOnOffFocusAndDisabledAndTheTextFollowsIt)
{
    constexpr std::int32_t kWidth = 120;
    constexpr std::int32_t kHeight = 20;
    const RCPtr<LControl> check = CreateEditorPanel(WString(u"Framework.Button"), kWidth, kHeight, WString(u"Check"));
    ASSERT_TRUE(check);
    // Seven off looks and seven on looks make indices 0 to 13. Asserted first, since the samples
    // below index up to 13.
    ASSERT_GE(check->GetLookCount(), 14u);
    // A missing look is reported with EXPECT and answered with 0, because ASSERT cannot be used in
    // a function that returns a value. The size is set before sampling so that the point refers to
    // a 120 x 20 face.
    const auto colour = [&](std::uint32_t index, PointLong point) {
        const RCPtr<LLook> look = check->GetLook(static_cast<std::int32_t>(index));
        EXPECT_TRUE(look);
        if (!look) {
            return 0u;
        }
        look->SetSize(kWidth, kHeight);
        return look->GetColorAtPoint(point);
    };
    // Looks 0 .. 6 are off (plain, hover, pressed, focused, ..., disabled), 7 .. 13 on.
    constexpr std::uint32_t kOff = 0;
    constexpr std::uint32_t kOffFocused = 3;
    constexpr std::uint32_t kOffDisabled = 6;
    // An on look sits seven after its off counterpart: plain 0 becomes 7, disabled 6 becomes 13.
    constexpr std::uint32_t kOn = 7;
    constexpr std::uint32_t kOnDisabled = 13;
    // The three samples lie on the middle line, at (10, 10), (4, 10) and (116, 10): within the
    // box, on its border, and far right of it. They depend on where the skin places the box, so
    // moving or resizing it means moving them too.
    const PointLong inside{10, kHeight / 2};
    const PointLong edge{4, kHeight / 2};
    const PointLong beside{kWidth - 4, kHeight / 2};
    // Border against background within one look proves that a box is drawn at all. The later pairs
    // each change one state and sample where that state must show: focus on the border, on and
    // disabled in the middle.
    EXPECT_NE(colour(kOff, edge), colour(kOff, beside)) << "no box";
    EXPECT_NE(colour(kOff, inside), colour(kOn, inside)) << "on looks as off";
    EXPECT_NE(colour(kOff, edge), colour(kOffFocused, edge)) << "the focus does not show";
    EXPECT_NE(colour(kOff, inside), colour(kOffDisabled, inside)) << "disabled looks as enabled";
    EXPECT_NE(colour(kOn, inside), colour(kOnDisabled, inside)) << "disabled looks as enabled";
    // The text starts after the box and may use the rest of the width.
    const RCPtr<LLook> look = check->GetLook(kOff);
    const RectFloat text = look->GetTextRect(static_cast<float>(kWidth), static_cast<float>(kHeight));
    EXPECT_GE(text.x, 18.0f);
    // The right end must be exactly 120: text starting at 18, for example, has to be 102 wide.
    EXPECT_EQ(text.x + text.width, static_cast<float>(kWidth));
}

TEST_F(EditorBaseSkinTest, ComboBoxListDropsBelowItsFace)
{
    for (const char16_t* skin : {u"Std", u"Editable"}) {
        SCOPED_TRACE(AString(WString(skin)).GetString());
        const RCPtr<LComboBox> combo =
            RCPtr<LComboBox>::Downcast(CreateEditorPanel(WString(u"Framework.ComboBox"), 200, 22, WString(skin)));
        ASSERT_TRUE(combo);
        // Both sides are wrapped in WString so that the texts are compared; comparing the bare
        // char16_t pointers would compare addresses.
        EXPECT_EQ(combo->HasTextBox(), WString(skin) == WString(u"Editable"));
        combo->AddItemText(WString(u"one"));
        combo->AddItemText(WString(u"two"));
        EXPECT_FALSE(combo->IsDropDownShown());
        ASSERT_GE(combo->ShowDropDown(true), 0);
        EXPECT_TRUE(combo->IsDropDownShown());
        // Selects while the list is still dropped down. Indices start at zero, so 1 is the second
        // item added, and the face must take over its text.
        EXPECT_EQ(combo->SetSelectedIndex(1), 1);
        EXPECT_EQ(combo->GetText(), WString(u"two"));
    }
}

TEST_F(EditorBaseSkinTest, APointerOnAMenuBarEntryFindsTheEntryNotTheBar)
{
    const RCPtr<LControl> dialog = CreateEditorWindow(WString(u"dialogAppSkinEditor"));
    ASSERT_TRUE(dialog);
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(dialog->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    // Without this, an empty menu bar would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_GT(bar->GetMenuCount(), 0u);
    LRootWindow* root = ConstCastRawPointer(dialog->GetRootWindow());
    for (std::uint32_t i = 0; i < bar->GetMenuCount(); ++i) {
        const RCPtr<LComboMenu> entry = bar->GetMenu(i);
        SCOPED_TRACE(AString(entry->GetName()).GetString());
        // Beside the caption's text, where a clear look lets the press through.
        const PointDouble at = entry->GetPositionInRoot();
        // Two probes per entry: 2 pixels in from its left edge, and its centre. An entry at x 50
        // that is 40 wide is probed at 52 and 70, both at half its height.
        for (const double x : {at.x + 2, at.x + entry->GetRect().width / 2}) {
            PointLong local;
            const RCPtr<LControl> hit = root->HitTest(
                PointLong(static_cast<std::int32_t>(x), static_cast<std::int32_t>(at.y + entry->GetRect().height / 2)),
                local, false);
            // Compares the pointers themselves, so a hit on the bar or on a child inside the entry
            // fails as well.
            EXPECT_EQ(hit.Get(), entry.Get())
                << "x " << x << " hit " << (hit ? AString(hit->GetName()).GetString() : "");
        }
    }
}

TEST_F(EditorBaseSkinTest, AMenuIsWideEnoughForTheTextOfEachOfItsRows)
{
    const RCPtr<LControl> dialog = CreateEditorWindow(WString(u"dialogAppSkinEditor"));
    ASSERT_TRUE(dialog);
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(dialog->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    const ConstRCPtr<LMeasurementRenderer> renderer = app->GetMeasurementRenderer();
    ASSERT_TRUE(renderer);
    for (std::uint32_t m = 0; m < bar->GetMenuCount(); ++m) {
        const RCPtr<LComboMenu> entry = bar->GetMenu(m);
        // The Down key opens the entry's menu. The popup and its rows are read only after that,
        // while the menu is shown.
        ASSERT_EQ(entry->OnKeyDown(LKeyParam::Create(KeyCode(VirtualKey::kDown, 0))), S_OK);
        const RCPtr<LPopupMenu> popup = entry->GetPopupMenu();
        ASSERT_TRUE(popup && entry->IsDropDownShown());
        for (std::int32_t i = 0; i < popup->GetItemCount(); ++i) {
            const RCPtr<LMenuListBoxItem> row = popup->GetRow(i);
            const RCPtr<LMenuItemDescriptor> item = popup->GetMenuItem(i);
            ASSERT_TRUE(row && item && row->GetFont());
            const RCPtr<LLook> look = row->GetLook(-1);
            ASSERT_TRUE(look);
            // The look's text area is what counts, not the row's width, as the look may keep room
            // beside the text. A label measuring 80 needs a text area of at least 80, even in a
            // row that is 100 wide.
            const RectFloat box =
                look->GetTextRect(static_cast<float>(row->GetRect().width), static_cast<float>(row->GetRect().height));
            EXPECT_GE(box.width, renderer->MeasureText(item->GetLabel(), row->GetFont()).width)
                << AString(item->GetLabel()).GetString() << " is cut";
        }
        // Goes to the same entry that took the Down key, before the next entry's menu is opened.
        entry->OnKeyDown(LKeyParam::Create(KeyCode(VirtualKey::kEscape, 0)));
    }
}

TEST_F(EditorBaseSkinTest, TheMenuRowTheKeysSelectIsHighlightedAsThePointersRowIs)
{
    const RCPtr<LControl> dialog = CreateEditorWindow(WString(u"dialogAppSkinEditor"));
    ASSERT_TRUE(dialog);
    const RCPtr<LMainMenu> bar = RCPtr<LMainMenu>::Downcast(dialog->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(bar);
    ASSERT_GT(bar->GetMenuCount(), 0u);
    const RCPtr<LComboMenu> entry = bar->GetMenu(0);
    // Down on the entry opens its menu with the first row selected.
    ASSERT_EQ(entry->OnKeyDown(LKeyParam::Create(KeyCode(VirtualKey::kDown, 0))), S_OK);
    const RCPtr<LPopupMenu> popup = entry->GetPopupMenu();
    ASSERT_TRUE(popup && entry->IsDropDownShown());
    const std::int32_t selected = popup->GetCurrentRow();
    // The row number is used as an index right below, so a negative one must stop the test here.
    ASSERT_GE(selected, 0);
    ASSERT_TRUE(popup->IsItemSelected(selected));
    const RCPtr<LMenuListBoxItem> row = popup->GetRow(selected);
    ASSERT_TRUE(row);
    const auto width = static_cast<std::int32_t>(row->GetRect().width);
    const auto height = static_cast<std::int32_t>(row->GetRect().height);
    // The colour of a look of the row left of its text.
    const auto colour = [&](std::uint32_t index) {
        const RCPtr<LLook> look = row->GetLook(static_cast<std::int32_t>(index));
        EXPECT_TRUE(look);
        if (!look) {
            return 0u;
        }
        look->SetSize(width, height);
        return look->GetColorAtPoint({2, height / 2});
    };
    // Asks the row which look it is showing after the key press, instead of assuming an index.
    const std::uint32_t shown = colour(static_cast<std::uint32_t>(row->GetFirstWeightedLookIndex()));
    // Compares colours, not look indices, so different looks that paint alike are accepted. The
    // check after it is needed too: a skin painting all its rows the same would satisfy this one
    // with no visible highlight.
    EXPECT_EQ(shown, colour(LListBoxItem::kLookSelected + 1)) << "not as under the pointer";
    EXPECT_NE(shown, colour(LListBoxItem::kLookUnselected)) << "not highlighted";
    // The row the pointer rests on once the keys moved on is plain.
    EXPECT_EQ(colour(LListBoxItem::kLookUnselectedHover), colour(LListBoxItem::kLookUnselected));
}

} // namespace
} // namespace ZEK::Testing
