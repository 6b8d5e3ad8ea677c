// The size-or-position panels built from the editor skin: their children
// and modes, the reference rows of each setting, records shown and read
// back, the sibling-type buttons of the size panel and the notifications
// sent upward.
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"

#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using EditorPanels::FindChildAs;
using Testing::Narrow;
using SizePos = LSizeOrPositionPanel;

// The order matters: the panel lists siblings after its fixed rows in this order, and the tests
// expect row numbers derived from it.
WStringArray Siblings(std::initializer_list<const WChar*> names)
{
    WStringArray out;
    for (const WChar* name : names) {
        out.Add(WString(name));
    }
    return out;
}

// The helpers search the present panel on every call and keep no child pointers, so one test can
// build several panels in turn. The panel and the change counter come from the base fixture.
class SizePanelTest : public Testing::EditorPanelTest<LSizeOrPositionPanel> {
protected:
    // The optional edit receives the skin's JSON controls and may alter them, which lets a test
    // build a panel from a damaged skin.
    void Build(const WChar* panelClass, const std::function<void(nlohmann::json&)>& edit = nullptr)
    {
        BuildPanel(panelClass, nullptr, edit);
    }

    // With a holder named, the search takes two steps, first the holder in the panel and then the
    // child in that holder. Without one the panel itself is the holder.
    template <class T>
    RCPtr<T> Child(const WChar* name, const WChar* inside = nullptr) const
    {
        const RCPtr<LControl> holder = inside ? FindChildAs<LControl>(panel.Get(), inside) : RCPtr<LControl>(panel);
        return FindChildAs<T>(holder.Get(), name);
    }
    // The position panel and the size panels name their reference box differently. Trying one name
    // and then the other lets Rows and Choose serve all three panel classes.
    RCPtr<LComboBox> Reference() const
    {
        const RCPtr<LComboBox> position = Child<LComboBox>(u"comboBoxPositionToControl");
        return position ? position : Child<LComboBox>(u"comboBoxSizeToControl");
    }
    RCPtr<LNumericUpDown> Field(const WChar* name) const
    {
        // The string_view makes this compare characters; two plain pointers would compare
        // addresses. The anchor field lies directly in the panel, while both offset fields lie in
        // relativeAbsolutePanel.
        return name == std::u16string_view(u"numericUpDownAnchor")
                   ? Child<LNumericUpDown>(name)
                   : Child<LNumericUpDown>(name, u"relativeAbsolutePanel");
    }
    RCPtr<LButton> SiblingType(const WChar* name) const { return Child<LButton>(name, u"sizeToSibTypePanel"); }
    RCPtr<LPanel> SiblingTypes() const { return Child<LPanel>(u"sizeToSibTypePanel"); }

    // Reads the data of the list's items in list order, so a test checks the rows and their order
    // at once.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        const RCPtr<LListBox> list = Reference()->GetListBox();
        for (std::int32_t i = 0; i < list->GetItemCount(); ++i) {
            out.push_back(Narrow(list->GetItemData(i)->ToString()));
        }
        return out;
    }
    // Stands for a person's choice: the selection goes through the combo box and not through a
    // panel setter, so it is reported as a change.
    void Choose(const WChar* row) const
    {
        Reference()->SetSelectedIndex(Reference()->GetListBox()->FindItem(WString(row), true));
    }
};

TEST_F(SizePanelTest, EachClassFindsItsChildrenAndStartsInItsMode)
{
    enum Kind { kButton, kCombo, kNumeric, kPanel };
    struct Expected {
        const WChar* name;
        const WChar* inside;
        Kind kind;
    };
    const Expected offsets[] = {{u"relativeAbsolutePanel", nullptr, kPanel},
                                {u"numericUpDownAbsSize", u"relativeAbsolutePanel", kNumeric},
                                {u"numericUpDownRelativeSize", u"relativeAbsolutePanel", kNumeric}};
    struct Row {
        const WChar* panelClass;
        std::int32_t mode;
        std::vector<Expected> children;
    };
    // The limit class starts in kModeSize as well. Its panel enters kModeSizeLimit only when
    // SetSizeLimit is called.
    const Row rows[] = {
        {SizePos::kPositionClassName,
         SizePos::kModePosition,
         {{u"comboBoxPositionToControl", nullptr, kCombo},
          {u"buttonIsDocked", nullptr, kButton},
          {u"numericUpDownAnchor", nullptr, kNumeric}}},
        {SizePos::kSizeClassName,
         SizePos::kModeSize,
         {{u"comboBoxSizeToControl", nullptr, kCombo},
          {u"sizeToSibTypePanel", nullptr, kPanel},
          {u"toSibLayout", u"sizeToSibTypePanel", kButton},
          {u"toSibWidth", u"sizeToSibTypePanel", kButton},
          {u"toSibHeight", u"sizeToSibTypePanel", kButton}}},
        {SizePos::kSizeLimitClassName, SizePos::kModeSize, {{u"comboBoxSizeToControl", nullptr, kCombo}}},
    };
    for (const Row& row : rows) {
        Build(row.panelClass);
        // A fatal assertion returns only from the function it stands in, so a failure inside Build
        // must be asked for here before the panel is used.
        ASSERT_FALSE(HasFatalFailure());
        const std::string name = Narrow(WString(row.panelClass));
        EXPECT_EQ(panel->GetMode(), row.mode) << name;
        std::vector<Expected> children(std::begin(offsets), std::end(offsets));
        children.insert(children.end(), row.children.begin(), row.children.end());
        for (const Expected& child : children) {
            const RCPtr<LControl> found = Child<LControl>(child.name, child.inside);
            // dynamic_cast gives null for a null pointer as well as for a wrong class, so a
            // missing child fails the expectation below instead of crashing the test. Derived
            // classes are accepted.
            const bool ok = child.kind == kButton    ? dynamic_cast<LButton*>(found.Get()) != nullptr
                            : child.kind == kCombo   ? dynamic_cast<LComboBox*>(found.Get()) != nullptr
                            : child.kind == kNumeric ? dynamic_cast<LNumericUpDown*>(found.Get()) != nullptr
                                                     : dynamic_cast<LPanel*>(found.Get()) != nullptr;
            EXPECT_TRUE(ok) << name << " " << Narrow(WString(child.name));
        }
        // The fields' fixed ranges, decimal places and steps.
        const RCPtr<LNumericUpDown> absolute = Field(u"numericUpDownAbsSize");
        EXPECT_EQ(absolute->GetMinimum(), -9999.0);
        EXPECT_EQ(absolute->GetMaximum(), 9999.0);
        EXPECT_EQ(absolute->GetIncrement(), 1.0);
        const RCPtr<LNumericUpDown> relative = Field(u"numericUpDownRelativeSize");
        // The limits carry the same four decimal places as the field, so the end values can be
        // shown in full.
        EXPECT_EQ(relative->GetMinimum(), -999.9999);
        EXPECT_EQ(relative->GetMaximum(), 999.9999);
        EXPECT_EQ(relative->GetDecimalPlaces(), 4);
        EXPECT_EQ(relative->GetIncrement(), 0.05);
        if (row.mode == SizePos::kModePosition) {
            const RCPtr<LNumericUpDown> anchor = Field(u"numericUpDownAnchor");
            EXPECT_EQ(anchor->GetMinimum(), 0.0);
            EXPECT_EQ(anchor->GetMaximum(), 1.0);
            EXPECT_EQ(anchor->GetDecimalPlaces(), 4);
            EXPECT_EQ(anchor->GetIncrement(), 0.05);
        } else if (SiblingTypes()) {
            // The size and limit panels share kModeSize here, but only the size panel has the
            // sibling types. The condition above tells them apart, and the layout button must be
            // the one on at the start.
            EXPECT_TRUE(SiblingType(u"toSibLayout")->IsOn());
        }
    }
}

TEST_F(SizePanelTest, ASiblingTypePanelWithoutItsThreeButtonsFailsToInitialise)
{
    Build(SizePos::kSizeClassName, [](nlohmann::json& controls) {
        for (nlohmann::json& entry : controls) {
            // The entry is found by its class, and its last child is removed while the other
            // buttons stay.
            if (entry.at("class") == "Framework.ControlEditorDialog.LayoutEditPanel.SizeToSibTypePanel") {
                nlohmann::json& children = entry.at("subControls");
                children.erase(children.end() - 1);
            }
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    // Confirms that the child removed was toSibHeight, so the failure checked next is due to a
    // missing button.
    ASSERT_FALSE(SiblingType(u"toSibHeight"));
    // Initialize is called directly because its return value is what the test is about.
    EXPECT_EQ(panel->Initialize(), E_FAIL);
}

TEST_F(SizePanelTest, GettersAndSettersOfAnotherModeFail)
{
    const WStringArray none;
    SizePos::PositionRecord position;
    SizePos::SizeRecord size;
    SizePos::SizeLimitRecord limit;
    Build(SizePos::kPositionClassName);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(panel->GetSize(size), E_FAIL);
    EXPECT_EQ(panel->GetSizeLimit(limit), E_FAIL);
    EXPECT_EQ(panel->SetSize(size, none, false), E_FAIL);
    EXPECT_EQ(panel->SetSizeLimit(limit, none), E_FAIL);
    // The refused setters must leave the mode alone, which the successful GetPosition after this
    // confirms.
    EXPECT_EQ(panel->GetMode(), SizePos::kModePosition);
    EXPECT_EQ(panel->GetPosition(position), S_OK);

    Build(SizePos::kSizeClassName);
    ASSERT_FALSE(HasFatalFailure());
    // A size panel can change between size and limit mode, but it never takes a position.
    EXPECT_EQ(panel->SetPosition(position, none, false), E_FAIL);
    EXPECT_EQ(panel->GetPosition(position), E_FAIL);
    EXPECT_EQ(panel->GetSizeLimit(limit), E_FAIL);
    // A size panel becomes a minimum/maximum panel and back.
    EXPECT_EQ(panel->SetSizeLimit(limit, none), S_OK);
    // The getters go by the mode the last setter left, not by the class the panel was built from,
    // so the size is refused until SetSize switches back.
    EXPECT_EQ(panel->GetSize(size), E_FAIL);
    EXPECT_EQ(panel->SetSize(size, none, false), S_OK);
    EXPECT_EQ(panel->GetMode(), SizePos::kModeSize);
}

TEST_F(SizePanelTest, PositionRowsAndRecordsOfTopLevelAndChildControls)
{
    Build(SizePos::kPositionClassName);
    ASSERT_FALSE(HasFatalFailure());
    const WStringArray siblings = Siblings({u"a", u"b"});
    const RCPtr<LButton> docked = Child<LButton>(u"buttonIsDocked");

    SizePos::PositionRecord record;
    record.referenceIndex = 0;
    ASSERT_EQ(panel->SetPosition(record, siblings, true), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"SCREEN", "ACTIVE_WINDOW", "MOUSE_POSITION"}));
    // Docking needs a parent, so the button is disabled for a top-level control; the child records
    // below enable it again.
    EXPECT_FALSE(docked->IsEnabled());
    Choose(u"MOUSE_POSITION");
    SizePos::PositionRecord back;
    ASSERT_EQ(panel->GetPosition(back), S_OK);
    EXPECT_EQ(back.referenceIndex, 2);
    EXPECT_EQ(Narrow(back.referenceName), "MOUSE_POSITION");
    // Moves the selection away from row 2, so that writing the record read above has to bring it
    // back.
    Choose(u"SCREEN");
    // Each choice a person makes reports once; the setters below report nothing.
    EXPECT_EQ(changes.Count(), 2);
    ASSERT_EQ(panel->SetPosition(back, siblings, true), S_OK);
    EXPECT_EQ(Reference()->GetSelectedIndex(), 2);

    struct Row {
        std::int32_t index;
        const char* name;
        std::int32_t row;
    };
    // Rows PARENT, CLIENT, a, b: a name that matches none selects PARENT.
    for (const Row& row : {Row{0, "", 0}, Row{1, "", 1}, Row{2, "b", 3}, Row{2, "a", 2}, Row{2, "zz", 0}}) {
        SizePos::PositionRecord shown;
        // 0.25 and 0.5 are exact in binary and fit the fields' decimal places, so they can be
        // compared for equality after the trip through the fields.
        shown.anchor = 0.25f;
        shown.referenceIndex = row.index;
        shown.referenceName = WString(row.name);
        shown.relOffset = 0.5f;
        shown.absOffset = -12.0;
        shown.docked = true;
        ASSERT_EQ(panel->SetPosition(shown, siblings, false), S_OK);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"PARENT", "CLIENT", "a", "b"}));
        EXPECT_EQ(Reference()->GetSelectedIndex(), row.row) << row.name;
        EXPECT_TRUE(docked->IsEnabled());
        SizePos::PositionRecord read;
        ASSERT_EQ(panel->GetPosition(read), S_OK);
        // Rows 0 and 1 read back as their own index, and every sibling row as 2 with the name
        // telling which. "b" on row 3 gives 2 and "b"; the unknown "zz" has fallen to row 0 and
        // gives 0 and no name.
        EXPECT_EQ(read.referenceIndex, std::min(row.row, 2)) << row.name;
        EXPECT_EQ(Narrow(read.referenceName), row.row >= 2 ? row.name : "") << row.name;
        EXPECT_EQ(read.anchor, 0.25f);
        EXPECT_EQ(read.relOffset, 0.5f);
        EXPECT_EQ(read.absOffset, -12.0);
        EXPECT_TRUE(read.docked);
    }
    // Still the two reports from the choices made above: none of the setter calls since then added
    // one.
    EXPECT_EQ(changes.Count(), 2);
}

TEST_F(SizePanelTest, OffsetsReadBackWithTheAbsoluteOneRoundedHalfAwayFromZero)
{
    Build(SizePos::kSizeClassName);
    ASSERT_FALSE(HasFatalFailure());
    // The field's decimal places are the skin's (whole numbers in the
    // editor's); with one place it holds the halves the reading rounds.
    Field(u"numericUpDownAbsSize")->SetDecimalPlaces(1);
    struct Row {
        double absolute;
        double expected;
        float relative;
    };
    // 2.5 becomes 3 and -2.5 becomes -3, where rounding halves to even would give 2 and -2; 2.4
    // goes down to 2. The relative values are exact in binary and need at most four decimal
    // places, so they return unchanged.
    for (const Row& row : {Row{2.5, 3.0, 0.125f}, Row{-2.5, -3.0, -1.5f}, Row{2.4, 2.0, 0.0625f}}) {
        SizePos::SizeRecord record;
        // Kind 2 is the fixed SELF row, which needs no sibling, so an empty list will do.
        record.kind = 2;
        record.absOffset = row.absolute;
        record.relOffset = row.relative;
        ASSERT_EQ(panel->SetSize(record, Siblings({}), false), S_OK);
        SizePos::SizeRecord back;
        ASSERT_EQ(panel->GetSize(back), S_OK);
        EXPECT_EQ(back.absOffset, row.expected) << row.absolute;
        EXPECT_EQ(back.relOffset, row.relative) << row.absolute;
        EXPECT_EQ(back.kind, 2);
    }
}

TEST_F(SizePanelTest, ASiblingSizeOpensTheSiblingTypesAndTheButtonOnSetsTheKind)
{
    Build(SizePos::kSizeClassName);
    ASSERT_FALSE(HasFatalFailure());
    const WStringArray siblings = Siblings({u"a", u"b"});
    SizePos::SizeRecord record;
    // Kinds 3, 4 and 5 all mean a sibling and differ in the button that is on: layout, width or
    // height. The name picks the row: three fixed rows come first, so "b", second in the list, is
    // row 4.
    record.kind = 5;
    record.referenceName = WString(u"b");
    ASSERT_EQ(panel->SetSize(record, siblings, false), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PARENT", "CLIENT", "SELF", "a", "b"}));
    EXPECT_EQ(Reference()->GetSelectedIndex(), 4);
    EXPECT_TRUE(SiblingTypes()->IsExpanding(1));
    EXPECT_TRUE(SiblingType(u"toSibHeight")->IsOn());
    EXPECT_FALSE(SiblingType(u"toSibLayout")->IsOn());
    SizePos::SizeRecord back;
    ASSERT_EQ(panel->GetSize(back), S_OK);
    EXPECT_EQ(back.kind, 5);
    EXPECT_EQ(Narrow(back.referenceName), "b");
    // Filling the panel from a record switches rows and buttons without reporting, or showing a
    // control would count as editing it.
    EXPECT_EQ(changes.Count(), 0);

    // Switching the type reports once, for the button that turns on.
    SiblingType(u"toSibWidth")->SetOn(true);
    EXPECT_EQ(changes.Count(), 1);
    ASSERT_EQ(panel->GetSize(back), S_OK);
    EXPECT_EQ(back.kind, 4);
    SiblingType(u"toSibLayout")->SetOn(true);
    EXPECT_EQ(changes.Count(), 2);
    ASSERT_EQ(panel->GetSize(back), S_OK);
    EXPECT_EQ(back.kind, 3);

    // A fixed reference closes them, and reads back without a name.
    Choose(u"SELF");
    EXPECT_EQ(changes.Count(), 3);
    EXPECT_TRUE(SiblingTypes()->IsCollapsing(1));
    ASSERT_EQ(panel->GetSize(back), S_OK);
    // The kind now comes from the row alone. The layout button was the last one turned on, but it
    // no longer counts.
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(Narrow(back.referenceName), "");

    // A top-level control offers its own rows and never the sibling types.
    record.kind = 1;
    // The record still names "b", but kind 1 is a fixed row, so the name is ignored and
    // ACTIVE_WINDOW on row 1 is selected.
    ASSERT_EQ(panel->SetSize(record, siblings, true), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"SCREEN", "ACTIVE_WINDOW", "SELF"}));
    EXPECT_EQ(Reference()->GetSelectedIndex(), 1);
}

TEST_F(SizePanelTest, LimitsAgainstTheControlOrItsChildren)
{
    Build(SizePos::kSizeLimitClassName);
    ASSERT_FALSE(HasFatalFailure());
    struct Row {
        bool byReference;
        const char* name;
        std::int32_t row;
    };
    // "Children" is selected only when byReference is set and the name matches. An unknown name,
    // or the right name without the flag, falls back to SELF on row 0.
    for (const Row& row : {Row{true, "Children", 1}, Row{true, "Nothing", 0}, Row{false, "Children", 0}}) {
        SizePos::SizeLimitRecord record;
        record.byReference = row.byReference;
        record.referenceName = WString(row.name);
        record.absOffset = 40.0;
        ASSERT_EQ(panel->SetSizeLimit(record, Siblings({u"a"})), S_OK);
        EXPECT_EQ(panel->GetMode(), SizePos::kModeSizeLimit);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"SELF", "Children"}));
        EXPECT_EQ(Reference()->GetSelectedIndex(), row.row) << row.name;
        SizePos::SizeLimitRecord back;
        ASSERT_EQ(panel->GetSizeLimit(back), S_OK);
        // The flag is read from the selected row, not remembered from the record: "Nothing" goes
        // in with true and comes back as false with an empty name.
        EXPECT_EQ(back.byReference, row.row == 1) << row.name;
        EXPECT_EQ(Narrow(back.referenceName), row.row == 1 ? "Children" : "") << row.name;
        EXPECT_EQ(back.absOffset, 40.0);
    }
    // The three setter calls in the loop reported nothing, so the counts below start from zero.
    EXPECT_EQ(changes.Count(), 0);
    Choose(u"Children");
    EXPECT_EQ(changes.Count(), 1);
    // The value is set through the field's normalized form, which reports a change as a person's
    // edit does. The field itself converts 7.0, so the test need not know its range.
    Field(u"numericUpDownAbsSize")->SetNormalizedValue(Field(u"numericUpDownAbsSize")->ValueToNormalized(7.0));
    EXPECT_EQ(changes.Count(), 2);
}

} // namespace
} // namespace ZEK
