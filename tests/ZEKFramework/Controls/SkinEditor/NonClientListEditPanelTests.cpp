// The non-client list edit panel built from the editor skin: lists shown and
// read back as the interned lists, docked parts added, removed and placed on
// edges through its children, and the override switch.

#include "EditorSkinTestSupport.h"
#include "Support/DockPlacements.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace ZEK::Testing {
namespace {

// Indexes of the docking children.
constexpr std::size_t kTop = 0;
// The indexes run top, left, bottom, right, while the edge flags passed to Placement run left 1,
// top 2, right 4, bottom 8. Shifting 1 by an index therefore gives the wrong edge: 1 << kTop is 1,
// which is the left flag.
constexpr std::size_t kLeft = 1;
constexpr std::size_t kBottom = 2;
constexpr std::size_t kRight = 3;
// Width and height are no edges and have no flag. Their switches tell whether the placement holds
// a size of its own, passed to Placement as the optional last two arguments.
constexpr std::size_t kWidth = 4;
constexpr std::size_t kHeight = 5;

// An image part stands for the docked parts' parts: it needs no colorizer.
ConstRCPtr<LVisualPartDescriptor> Line(std::int32_t x, std::int32_t width, std::int32_t height)
{
    const LImageLocation location{SkinUtils::ResolveImagePath(WString(u"sheet.png")), x, 0, width, height};
    return LVisualPartDescriptor::GetGeneratedForImage(location, kResizeStretch, nullptr, 1.0f, LImageLocation());
}

using Test::Placement;

// The list of these docked parts (a generated name unless one is given).
ConstRCPtr<LNonClientList> List(std::initializer_list<ConstRCPtr<LDockedPart>> parts, const WString& name = WString())
{
    // Order and duplicates matter here: the tests compare a list read from the panel directly with
    // one built here, and List({top, top}) is a valid expectation with two entries.
    LNonClientList::DockedPartArray array;
    for (const ConstRCPtr<LDockedPart>& part : parts) {
        array.Add(part);
    }
    // An empty name asks for a generated list, whose name starts with "*". A given name goes
    // through GetOrCreate, which is how frame gets a row in the name box that tests can select.
    return name.IsEmpty() ? LNonClientList::GetGenerated(array) : LNonClientList::GetOrCreate(name, array);
}

// Fixture with a fresh panel for each test and a named two-part list to show in it. The docked
// parts differ in edges, offsets and sizes, so a test can tell from the controls which of them is
// selected.
class NonClientListEditPanelTest : public EditPanelTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the panel is then made with the helper that the tests
        // rely on for counting changes.
        EditPanelTest::SetUp();
        panel = MakeWatchedPanel<LNonClientListEditPanel>(LNonClientListEditPanel::kClassName, 320, 900);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use panel
        // without checking it for null.
        ASSERT_TRUE(panel);
        // Docked left, top and right (1 | 2 | 4) with no offsets. It has no width of its own but a
        // height of 2, so the height switch is on and the width and bottom switches are off.
        top = LDockedPart::GetOrCreate(Line(0, 1, 2), Placement(1 | 2 | 4, 0, 0, 0, 0, std::nullopt, 2));
        // Docked left, top and bottom (1 | 2 | 8), 5 from the top and 6 from the bottom. No size
        // is given, so the width shown for it is the 3 of its image part.
        left = LDockedPart::GetOrCreate(Line(4, 3, 1), Placement(1 | 2 | 8, 0, 5, 0, 6));
        frame = List({top, left}, WString(u"Test.NonClient.Frame"));
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        // The fixture gives up its reference before the base tears down, so it does not keep the
        // panel alive through that step.
        panel = nullptr;
        EditPanelTest::TearDown();
    }

    // Null is a valid result and means that the panel holds no list; the call must still return
    // S_OK. The check is EXPECT_EQ because GoogleTest's fatal assertions cannot be used in a
    // function that returns a value.
    ConstRCPtr<LNonClientList> Read() const
    {
        ConstRCPtr<LNonClientList> list;
        EXPECT_EQ(panel->GetNonClientList(list), S_OK);
        return list;
    }
    // A click as the button reports one.
    static void Click(const RCPtr<LButton>& button) { button->Distribute(LNotification::Create(u"NID_LEFT_CLICK")); }
    std::int32_t DockedRows() const { return panel->GetDockedPartBox()->GetListBox()->GetItemCount(); }

    RCPtr<LNonClientListEditPanel> panel;
    ConstRCPtr<LDockedPart> top;
    ConstRCPtr<LDockedPart> left;
    ConstRCPtr<LNonClientList> frame;
};

TEST_F(NonClientListEditPanelTest, TheEditorSkinGivesEveryChildWithItsClass)
{
    // A path names a child through its parents, separated by slashes and starting below the panel,
    // so moving a control to another parent in the skin breaks this test as much as renaming it.
    EXPECT_TRUE(HasChildren(
        *panel, {
                    Expect<LPanel>(u"panelHeader"),
                    Expect<LPanel>(u"panelNameCollapseButton"),
                    Expect<LButton>(u"panelHeader/buttonOverrideNonClientList"),
                    Expect<LComboBox>(u"panelNameCollapseButton/comboTextBoxName"),
                    Expect<LButton>(u"panelNameCollapseButton/buttonExpandCollapse"),
                    Expect<LPanel>(u"panelDockedPartSelection"),
                    Expect<LPanel>(u"panelEditNonClientList"),
                    Expect<LButton>(u"panelDockedPartSelection/buttonAddDockedPart"),
                    Expect<LComboBox>(u"panelDockedPartSelection/comboBoxShowDockedPart"),
                    Expect<LLabel>(u"panelDockedPartSelection/labelNumberDockedParts"),
                    Expect<LButton>(u"panelDockedPartSelection/buttonRemoveDockedPart"),
                    Expect<LPanel>(u"panelEditNonClientList/panelDocking"),
                    Expect<LPartEditPanel>(u"panelEditNonClientList/panelPart"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledBottom"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledHeight"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledLeft"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledRight"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledTop"),
                    Expect<LButton>(u"panelEditNonClientList/panelDocking/buttonEnabledWidth"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingBottom"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingHeight"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingLeft"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingRight"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingTop"),
                    Expect<LNumericUpDown>(u"panelEditNonClientList/panelDocking/numericUpDownDockingWidth"),
                    Expect<LControl>(u"panelEditNonClientList/panelDocking/labelTopOffset"),
                    Expect<LControl>(u"panelEditNonClientList/panelDocking/labelLeftOffset"),
                    Expect<LControl>(u"panelEditNonClientList/panelDocking/labelBottomOffset"),
                    Expect<LControl>(u"panelEditNonClientList/panelDocking/labelRightOffset"),
                }));
}

TEST_F(NonClientListEditPanelTest, AListShownReadsBackAsItselfWithItsDockedPartsListed)
{
    // The second argument turns override mode on and the third says whether the override is
    // present. With the mode off the third does not hold the list back: the switch shows on and
    // the list reads back.
    panel->SetNonClientList(frame, false, false);
    EXPECT_EQ(Read(), frame);
    EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(WString(u"Test.NonClient.Frame")));
    // Row 0 of the name box stands for no list, so a named list has to be found at a row above it.
    EXPECT_GT(panel->GetNameBox()->GetSelectedIndex(), 0);
    ASSERT_EQ(DockedRows(), 2);
    // Rows count from 0 but their texts from 1, so row 1 reads "Docked Part 2".
    EXPECT_EQ(Narrow(panel->GetDockedPartBox()->GetItemData(1)->ToString()), Narrow(WString(u"Docked Part 2")));
    EXPECT_EQ(panel->GetDockedPartBox()->GetSelectedIndex(), 0);
    EXPECT_EQ(Narrow(panel->GetCountLabel()->GetText()), Narrow(WString(u"2 parts")));
    EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
    EXPECT_TRUE(panel->GetOverrideButton()->IsOn());
    // The first docked part is in the docking controls and the part panel.
    EXPECT_TRUE(panel->GetDockingSwitch(kTop)->IsOn());
    EXPECT_FALSE(panel->GetDockingSwitch(kBottom)->IsOn());
    EXPECT_TRUE(panel->GetDockingSwitch(kHeight)->IsOn());
    // The number box of an edge is hidden while its switch is off; top has no bottom flag.
    EXPECT_FALSE(panel->GetDockingValue(kBottom)->IsVisible());
    ConstRCPtr<LVisualPartDescriptor> part;
    panel->GetPartPanel()->GetPart(part);
    EXPECT_EQ(part, top->GetPart());
    // Showing a list from code is not an edit and must not be reported to the owner.
    EXPECT_EQ(changes->count, 0);
}

TEST_F(NonClientListEditPanelTest, NoListAnEmptyListAndTheSharedEmptyListAllShowNoList)
{
    const ConstRCPtr<LNonClientList> unnamedEmpty = List({});
    const struct {
        const char* name;
        ConstRCPtr<LNonClientList> list;
    } cases[] = {
        {"none", nullptr}, {"the shared empty list", LNonClientList::GetEmpty()}, {"no docked parts", unnamedEmpty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing frame first fills the controls, so each case proves that they are cleared again
        // and does not pass on the state left by the case before.
        panel->SetNonClientList(frame, false, false);
        panel->SetNonClientList(c.list, false, false);
        EXPECT_EQ(panel->GetNameBox()->GetSelectedIndex(), 0);
        EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(WString(LNonClientListEditPanel::kNoListText)));
        EXPECT_EQ(panel->GetDockedPartBox()->GetSelectedIndex(), -1);
        EXPECT_FALSE(panel->GetExpandButton()->IsOn());
        EXPECT_FALSE(panel->GetExpandButton()->IsVisible());
        // Outside override mode even the shared empty list reads back as null. In override mode
        // the two differ, since an empty list there is an override with nothing in it.
        EXPECT_FALSE(Read());
    }
    EXPECT_EQ(changes->count, 0);
}

TEST_F(NonClientListEditPanelTest, InOverrideModeTheSwitchDecidesWhetherThereIsAList)
{
    // Override mode with the override absent: the list passed in is held back, and Read gives null
    // until the switch is turned on.
    panel->SetNonClientList(frame, true, false);
    EXPECT_FALSE(panel->GetOverrideButton()->IsOn());
    EXPECT_FALSE(Read());

    panel->SetNonClientList(nullptr, true, false);
    // The count is cleared after the list is set, so that what follows counts the switch alone.
    changes->count = 0;
    panel->GetOverrideButton()->SetOn(true);
    // With no list to fall back on, switching the override on gives the shared empty list, not
    // null. Null is kept for an override that is off, as the next step shows.
    EXPECT_EQ(Read(), LNonClientList::GetEmpty());
    EXPECT_EQ(changes->count, 1);

    changes->count = 0;
    panel->GetOverrideButton()->SetOn(false);
    EXPECT_FALSE(Read());
    EXPECT_EQ(changes->count, 1);

    // A list given with the override present shows as it is.
    panel->SetNonClientList(frame, true, true);
    EXPECT_EQ(Read(), frame);
}

TEST_F(NonClientListEditPanelTest, AddingDuplicatesTheLastDockedPartAndRemovingTakesTheSelectedOne)
{
    const ConstRCPtr<LNonClientList> single = List({top});
    panel->SetNonClientList(single, false, false);
    // The last docked part cannot be removed, so the button is disabled at one part and enabled
    // again at two.
    EXPECT_FALSE(panel->GetRemoveButton()->IsEnabled());
    Click(panel->GetAddButton());
    EXPECT_EQ(Read(), List({top, top}));
    EXPECT_TRUE(panel->GetRemoveButton()->IsEnabled());
    EXPECT_EQ(DockedRows(), 2);

    panel->SetNonClientList(frame, false, false);
    // With row 0 selected, removal must leave left. Had it taken the last part, as adding copies
    // the last one, top would remain instead.
    panel->GetDockedPartBox()->SetSelectedIndex(0);
    Click(panel->GetRemoveButton());
    EXPECT_EQ(Read(), List({left}));
    EXPECT_FALSE(panel->GetRemoveButton()->IsEnabled());
    // Neither tells the owner at once.
    EXPECT_EQ(changes->count, 0);
}

TEST_F(NonClientListEditPanelTest, DockingEditsPlaceTheSelectedPartAndGiveAGeneratedList)
{
    // Each case starts from left, with flags 1 | 2 | 8 = 11, and changes one thing. Switching the
    // right edge on adds 4 and gives 15; switching the left edge off takes 1 away and gives 10.
    // The offsets stay as they were, and a width switched on starts from the part's own width, 3.
    const struct {
        const char* name;
        std::function<void(LNonClientListEditPanel&)> edit;
        DockPlacement expected;
    } cases[] = {
        {"docked to the right as well", [](LNonClientListEditPanel& p) { p.GetDockingSwitch(kRight)->SetOn(true); },
         Placement(1 | 2 | 8 | 4, 0, 5, 0, 6)},
        {"left edge off", [](LNonClientListEditPanel& p) { p.GetDockingSwitch(kLeft)->SetOn(false); },
         Placement(2 | 8, 0, 5, 0, 6)},
        {"top offset typed", [](LNonClientListEditPanel& p) { p.GetDockingValue(kTop)->SetText(WString(u"-12")); },
         Placement(1 | 2 | 8, 0, -12, 0, 6)},
        {"a width of its own", [](LNonClientListEditPanel& p) { p.GetDockingSwitch(kWidth)->SetOn(true); },
         Placement(1 | 2 | 8, 0, 5, 0, 6, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetNonClientList(frame, false, false);
        // Row 1 is left. Selecting it comes before the count is cleared, so the single change
        // expected below belongs to the edit.
        panel->GetDockedPartBox()->SetSelectedIndex(1);
        changes->count = 0;
        c.edit(*panel);
        EXPECT_EQ(changes->count, 1);
        const ConstRCPtr<LNonClientList> list = Read();
        ASSERT_TRUE(list);
        // The edit must replace the selected docked part in its place: top stays first and the
        // part drawn by left is kept, with a new placement.
        EXPECT_EQ(list, List({top, LDockedPart::GetOrCreate(left->GetPart(), c.expected)}))
            << AString(list->ToString()).GetString();
        // Editing a named list does not alter it. The panel moves on to a generated list, which
        // has no row in the name box; the selection is then -1, unlike row 0 for no list.
        EXPECT_TRUE(list->GetName().StartsWith(WString(u"*")));
        EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), Narrow(list->GetName()));
        EXPECT_EQ(panel->GetNameBox()->GetSelectedIndex(), -1);
    }
}

TEST_F(NonClientListEditPanelTest, WithoutAWidthOfItsOwnTheDockedPartShowsThePartsWidth)
{
    panel->SetNonClientList(frame, false, false);
    panel->GetDockedPartBox()->SetSelectedIndex(1);
    EXPECT_FALSE(panel->GetDockingSwitch(kWidth)->IsOn());
    EXPECT_FALSE(panel->GetDockingValue(kWidth)->IsVisible());
    // The box is hidden but still holds the width of the image part, Line(4, 3, 1), which is the
    // value that switching the width on starts from.
    EXPECT_EQ(panel->GetDockingValue(kWidth)->GetValue(), 3);
    panel->GetDockedPartBox()->SetSelectedIndex(0);
    // Row 0 is top, whose placement has a height of 2, so here the box is visible as well as
    // filled.
    EXPECT_EQ(panel->GetDockingValue(kHeight)->GetValue(), 2);
    EXPECT_TRUE(panel->GetDockingValue(kHeight)->IsVisible());
}

TEST_F(NonClientListEditPanelTest, AnEditOfThePartPanelReplacesTheSelectedDockedPartsPart)
{
    panel->SetNonClientList(frame, false, false);
    panel->GetDockedPartBox()->SetSelectedIndex(0);
    changes->count = 0;
    panel->GetPartPanel()->GetWidthBox()->SetText(WString(u"7"));
    EXPECT_EQ(changes->count, 1);
    // Only the width of the image changes, from 1 to 7. The docked part keeps its placement and
    // its position before left.
    EXPECT_EQ(Read(), List({LDockedPart::GetOrCreate(Line(0, 7, 2), top->GetPlacement()), left}));
}

TEST_F(NonClientListEditPanelTest, TwoEditsThatGiveEqualDockedPartsGiveTheSameList)
{
    panel->SetNonClientList(frame, false, false);
    panel->GetDockedPartBox()->SetSelectedIndex(1);
    panel->GetDockingValue(kBottom)->SetText(WString(u"9"));
    const ConstRCPtr<LNonClientList> first = Read();
    // Going to 10 and back makes the panel leave the first list, so the final check shows that
    // equal contents lead to the same list again.
    panel->GetDockingValue(kBottom)->SetText(WString(u"10"));
    panel->GetDockingValue(kBottom)->SetText(WString(u"9"));
    EXPECT_EQ(Read(), first);
}

TEST_F(NonClientListEditPanelTest, ChoosingANameShowsThatListAndTellsTheOwner)
{
    // The panel starts on a generated list with one docked part, so choosing frame is a real
    // change and the row count must go from 1 to 2.
    panel->SetNonClientList(List({top}), false, false);
    changes->count = 0;
    const std::int32_t row = panel->GetNameBox()->GetListBox()->FindItem(frame->GetName(), true);
    ASSERT_GT(row, 0);
    panel->GetNameBox()->SetSelectedIndex(row);
    EXPECT_EQ(Read(), frame);
    EXPECT_EQ(changes->count, 1);
    EXPECT_EQ(DockedRows(), 2);

    changes->count = 0;
    // Choosing row 0 clears the list and counts as an edit, unlike passing null to
    // SetNonClientList.
    panel->GetNameBox()->SetSelectedIndex(0);
    EXPECT_FALSE(Read());
    EXPECT_EQ(changes->count, 1);
}

TEST_F(NonClientListEditPanelTest, TheNameBoxMenuRenamesTheListThroughTheRenameDialog)
{
    panel->SetNonClientList(frame, false, false);
    RenameThroughTheMenu(*panel, *panel->GetNameBox(), u"Test.NonClient.Renamed");
    // The rename acts on the list object itself: the pointer held by the fixture sees the new
    // name, and the panel still reads back the same object. As the list is the same, the owner is
    // told of no change.
    EXPECT_EQ(Narrow(frame->GetName()), "Test.NonClient.Renamed");
    EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), "Test.NonClient.Renamed");
    EXPECT_GT(panel->GetNameBox()->GetSelectedIndex(), 0);
    EXPECT_EQ(Read(), frame);
    EXPECT_EQ(changes->count, 0);
}

} // namespace
} // namespace ZEK::Testing
