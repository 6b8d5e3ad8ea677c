// The property panel built from the editor skin in each of its roles, filled
// from small model fixtures: the rows it shows, the language box, and its
// reactions to selection, right clicks, in-place edits and the languages.
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"

#include "EditorSkinTestSupport.h"

#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using Panel = LControlEditStringPropertyPanel;

using PanelRows = std::vector<std::vector<std::string>>;

// Reads the list into plain strings, one inner vector for each row with its cells in column order,
// so that a whole table can be compared in a single expectation. Rows keep the order of the list's
// row indices, so such a comparison checks the sorting as well, and a list without rows gives an
// empty result. GetCellText takes the column before the row, the reverse of the loop nesting here.
PanelRows PanelTable(const LMultiColumnListBox& list)
{
    PanelRows rows;
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row) {
        std::vector<std::string> cells;
        for (std::int32_t column = 0; column < list.GetColumnCount(); ++column) {
            cells.push_back(Narrow(list.GetCellText(column, row)));
        }
        rows.push_back(cells);
    }
    return rows;
}

// Gives the text of the language rows in the order of the box's list; with checkedOnly, rows
// without a check mark are skipped. The text comes from each row's item data, which is used
// without a null check, so the rows must carry data.
std::vector<std::string> LanguageRows(const LCheckedComboBox& box, bool checkedOnly = false)
{
    std::vector<std::string> rows;
    const RCPtr<LCheckedListBox>& list = box.GetCheckedList();
    for (std::int32_t row = 0; row < list->GetItemCount(); ++row) {
        if (!checkedOnly || list->IsItemChecked(row)) {
            rows.push_back(Narrow(list->GetItemData(row)->ToString()));
        }
    }
    return rows;
}

// Builds one string table entry from pairs of locale id and text. For example {{9, "Hello"}, {7,
// "Hallo"}} gives an entry with an English and a German text and nothing for other locales, which
// is how the tests set up a missing translation.
LStringTable::StringEntry PanelEntry(std::initializer_list<std::pair<std::uint32_t, const char*>> texts)
{
    LStringTable::StringEntry entry;
    for (const auto& [locale, text] : texts) {
        entry.texts[locale] = WString(text);
    }
    return entry;
}

// Shared ground for the panel tests. A test calls Make first, which fills mList and mValueChanges,
// and then hands the panel a model, often one from Host. RaiseCellEdit relies on mList and
// SubLayout on mHost, so neither may be called before the step that sets its field.
class PropertyPanelTest : public Testing::EditorSkinTest {
protected:
    void TearDown() override
    {
        // The host is told to let go of its circular references while mHost still points to it,
        // since reference counting alone does not free objects that hold each other. This comes
        // before the base class takes down its environment. Tests that never call Host leave mHost
        // null and skip the step.
        if (mHost) {
            ConstCastRawPointer(mHost)->ReleaseCircularReferences();
            mHost = nullptr;
        }
        EditorSkinTest::TearDown();
    }

    // The panel of class cls, from the editor skin or, when given, from a
    // changed copy of its document.
    RCPtr<Panel> Make(const char16_t* cls, const nlohmann::json* document = nullptr)
    {
        // Without a document the panel comes from the unchanged editor skin; with one, the same
        // class is made from that JSON instead. Both ways use the same size, so a difference in
        // the result comes from the document.
        const RCPtr<Panel> panel =
            RCPtr<Panel>::Downcast(document ? CreateEditorPanelFrom(*document, WString(cls), 460, 260)
                                            : CreateEditorPanel(WString(cls), 460, 260));
        if (panel) {
            // List and counter always belong to the panel made last. The counter is a new object
            // for each panel, so counts start at zero, and it is registered before any model is
            // set, so that a notification raised by a setter would be counted too. If no panel was
            // made, both fields keep their former values.
            mList = panel->GetList();
            mValueChanges = new Testing::NotificationCounter();
            panel->RegisterClient(mValueChanges, u"NID_VALUE_CHANGE", 0);
        }
        return panel;
    }

    // Finds a button of the panel by its child name. Callers use the result without a check, so
    // the name has to be one that the skin of the panel's role contains.
    RCPtr<LButton> Button(const RCPtr<Panel>& panel, const char16_t* name) const
    {
        return RCPtr<LButton>::Downcast(panel->GetChild(WString(name)));
    }

    // A host control of class Test.Host with sub-controls (class, name,
    // layout order, tab stop, z order); an empty name gives a sub-control
    // without identifier.
    ConstRCPtr<LControlDescriptor> Host(std::initializer_list<Testing::HostSub> subs)
    {
        const ConstRCPtr<LControlDescriptor> host = Testing::MakeHostDescriptor(subs);
        // The host is kept so that SubLayout can look into it and TearDown can release it. Just
        // one is remembered: a second call in the same test replaces the first, which then misses
        // the release in TearDown.
        mHost = host;
        return host;
    }

    // Looks the sub-control up by name on every call instead of by a remembered index, because an
    // edited order sorts the list again. In the order test "second" moves from index 1 to index 0
    // and is still found. The first match wins, and an unknown name gives null.
    ConstRCPtr<LLayoutDescriptor> SubLayout(const char16_t* name) const
    {
        const ConstRCPtr<LControlDescriptor::SubControlList> subs = mHost->GetSubControls();
        for (std::uint32_t i = 0; i < subs->GetCount(); ++i) {
            if ((*subs->ItemAt(i))->GetName() == WString(name)) {
                return (*subs->ItemAt(i))->GetLayout();
            }
        }
        return nullptr;
    }

    // The list raises an in-place edit of a cell, as its column does.
    void RaiseCellEdit(std::int32_t column, std::int32_t row)
    {
        // The notification carries only the column and row, not the new text. The cell must
        // therefore hold its new content before this is raised, or the panel would read the old
        // value.
        mList->Distribute(LNotification::Create(
            u"NID_ITEM_EDITED", ConstRCPtr<LRefCountedObject>(new LMultiColumnListBox::CellParam(column, row))));
    }

    // The host built last, null until Host is called. It is held as const, as the panel takes it,
    // and tests cast the const away where they change the model behind the panel's back.
    ConstRCPtr<LControlDescriptor> mHost;
    // The list inside the panel made last, through which the tests read rows and raise events.
    RCPtr<LMultiColumnListBox> mList;
    // Counts the NID_VALUE_CHANGE notifications of the panel made last. Tests use it to tell
    // edits, which must raise one, from setters and language choices, which must not.
    RCPtr<Testing::NotificationCounter> mValueChanges;
};

// ---------------------------------------------------------------------------
// Roles and children

TEST_F(PropertyPanelTest, EachSkinClassGivesTheChildrenOfItsRole)
{
    // Each case gives a skin class, the role expected from it, its children by name and exact
    // type, and the header texts in column order. The number of headers is also the expected
    // number of columns, so a new column in the skin needs a new header here.
    const struct Case {
        const char16_t* cls;
        std::int32_t role;
        std::vector<std::pair<const char16_t*, const std::type_info*>> children;
        std::vector<std::string> headers;
    } cases[] = {
        {Panel::kChildViewClassName,
         Panel::kChildView,
         {{u"buttonAddChild", &typeid(LButton)},
          {u"buttonEditChild", &typeid(LButton)},
          {u"buttonRemoveChild", &typeid(LButton)},
          {u"childViewMultiColumnListBox", &typeid(LMultiColumnListBox)}},
         {"CHILD CLASS", "CHILD NAME", "Layout", "Tab", "Z"}},
        {Panel::kStringEditClassName,
         Panel::kStringTable,
         {{u"buttonAddStringTableEntry", &typeid(LButton)},
          {u"buttonEditStringTableEntry", &typeid(LButton)},
          {u"buttonRemoveStringTableEntry", &typeid(LButton)},
          {u"listBox2ColumnSortableStringTable", &typeid(LMultiColumnListBox)},
          {u"checkedComboBoxLanguage", &typeid(LCheckedComboBox)}},
         {"STRING ID", "VALUE"}},
        {Panel::kCreateParamsClassName,
         Panel::kCreateParams,
         {{u"buttonAddCreateParam", &typeid(LButton)},
          {u"buttonEditCreateParam", &typeid(LButton)},
          {u"buttonRemoveCreateParam", &typeid(LButton)},
          {u"listBox2ColumnSortableCreateParams", &typeid(LMultiColumnListBox)}},
         {"CREATE PARAM ID", "VALUE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(WString(c.cls)));
        const RCPtr<Panel> panel = Make(c.cls);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetRole(), c.role);
        for (const auto& [name, type] : c.children) {
            const RCPtr<LControl> child = panel->GetChild(WString(name));
            ASSERT_TRUE(child) << Narrow(WString(name));
            // Taken through a reference to the base class, typeid gives the type of the object
            // actually made. The comparison is exact: a class derived from the expected one would
            // fail it, which a cast would let pass.
            const LControl& made = *child;
            EXPECT_EQ(typeid(made), *type) << Narrow(WString(name));
        }
        ASSERT_TRUE(mList);
        ASSERT_EQ(mList->GetColumnCount(), static_cast<std::int32_t>(c.headers.size()));
        for (std::size_t column = 0; column < c.headers.size(); ++column) {
            EXPECT_EQ(Narrow(mList->GetHeader(static_cast<std::int32_t>(column))->GetText()), c.headers[column]);
        }
        // Only the string table role has a language box; the other two must return an empty
        // pointer, not a hidden box.
        EXPECT_EQ(static_cast<bool>(panel->GetLanguageBox()), c.role == Panel::kStringTable);
    }
}

// Shows that the child names decide the role. The string table panel keeps all its own children
// and gains one button, which is enough to turn it into a create-parameter panel, so that button
// outranks the string table's children. The create-parameter panel loses the name and falls back
// to the child view.
TEST_F(PropertyPanelTest, TheChildrenTheSkinGivesChooseTheRoleNotTheClassName)
{
    // The string-table panel's skin given a create-parameter add button too,
    // and the create-parameter panel's skin without its add button.
    nlohmann::json document = Testing::EditorSkinJson();
    for (nlohmann::json& control : document["controls"]) {
        if (control["class"] == "Framework.ControlEditorDialog.StringEditPanel") {
            // Copying an existing sub-control brings along the fields a sub-control needs, such as
            // its layout, and only what must differ is overwritten. The copied string table is
            // removed so that the new button does not take over texts meant for the first child.
            nlohmann::json extra = control["subControls"].at(0);
            extra["name"] = "buttonAddCreateParam";
            extra["class"] = "Framework.Button";
            extra["skin"] = "Std";
            extra.erase("stringTable");
            control["subControls"].push_back(extra);
        }
        if (control["class"] == "Framework.ControlEditorDialog.CreateParamsEditPanel") {
            for (nlohmann::json& sub : control["subControls"]) {
                if (sub["name"] == "buttonAddCreateParam") {
                    // A new name is enough to hide the button from the choice of role; the control
                    // itself stays in the skin.
                    sub["name"] = "buttonNew";
                }
            }
        }
    }
    EXPECT_EQ(Make(Panel::kStringEditClassName, &document)->GetRole(), Panel::kCreateParams);
    EXPECT_EQ(Make(Panel::kCreateParamsClassName, &document)->GetRole(), Panel::kChildView);
}

// ---------------------------------------------------------------------------
// Child view

TEST_F(PropertyPanelTest, TheChildViewListsTheSubControlsWithTheirOrders)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->SetControlDescriptor(nullptr), E_INVALIDARG);
    const ConstRCPtr<LControlDescriptor> host = Host({{u"Framework.Button", u"buttonA", 1, 0, 2},
                                                      {u"Framework.Label", u"", 2, -1, 0},
                                                      {u"Framework.TextBox", u"textB", 3, 1, -4}});
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    // The cells are class, name, layout order, tab stop and z order. The label has no identifier
    // and still gets a row, with an empty name cell, and negative orders are shown with their
    // sign.
    EXPECT_EQ(PanelTable(*mList), (PanelRows{{"Framework.Button", "buttonA", "1", "0", "2"},
                                             {"Framework.Label", "", "2", "-1", "0"},
                                             {"Framework.TextBox", "textB", "3", "1", "-4"}}));
    EXPECT_EQ(mList->GetCurrentRow(), 0);
    EXPECT_TRUE(Button(panel, u"buttonEditChild")->IsEnabled());
    EXPECT_TRUE(Button(panel, u"buttonRemoveChild")->IsEnabled());
    EXPECT_EQ(mValueChanges->count, 0) << "a setter raises nothing";
    // The call fails because the panel has the child-view role, but it is not without effect: the
    // descriptor set before is gone afterwards. A caller must not read E_FAIL as "nothing
    // changed".
    EXPECT_EQ(panel->SetCreateParams(LCreateParamTable::Create({})), E_FAIL);
    EXPECT_FALSE(panel->GetControlDescriptor()) << "a setter of another role empties the descriptor";
}

// Follows an edit from the row to the model: the new cells are put into the list, the edit is
// raised, and the panel writes the orders into the sub-control's layout, sorts the sub-controls
// and raises one change of its own.
TEST_F(PropertyPanelTest, AnEditedOrderCellIsWrittenToItsSubControlAndRaisedAsAChange)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetControlDescriptor(
                  Host({{u"Framework.Button", u"first", 1, 0, 0}, {u"Framework.Button", u"second", 2, 1, 0}})),
              S_OK);
    // The texts show how a cell becomes a number: leading digits with an optional sign count and
    // the rest is dropped, so "12abc" gives 12 and "+4" gives 4, while "none", "x1" and an empty
    // text give 0. The last field follows from the layout order against the 1 of "first": 5 and 12
    // leave "first" in front, 0 puts "second" there.
    const struct {
        const char16_t* layoutOrder;
        const char16_t* tabStop;
        const char16_t* zOrder;
        std::int32_t expected[3];
        const char* firstSubControl;
    } cases[] = {
        {u"5", u"-3", u"7", {5, -3, 7}, "first"},
        {u"none", u"x1", u"", {0, 0, 0}, "second"},
        {u"12abc", u"-2", u"+4", {12, -2, 4}, "first"},
    };
    int changes = 0;
    for (const auto& c : cases) {
        // The row is searched by name, in column 1, on every pass, because the edit of the pass
        // before may have moved it.
        const std::int32_t row = mList->FindRow(WString(u"second"), 1, true);
        ASSERT_GE(row, 0);
        Array<ConstRCPtr<LRefCountedObject>> cells;
        // SetRowData takes a complete row, so the class and name cells are carried over as they
        // are and the three order cells are added behind them, in column order.
        for (std::int32_t column = 0; column < 2; ++column) {
            cells.Add(mList->GetCellData(column, row));
        }
        for (const char16_t* text : {c.layoutOrder, c.tabStop, c.zOrder}) {
            cells.Add(LStringableString::Create(WString(text)));
        }
        ASSERT_EQ(mList->SetRowData(row, cells), S_OK);
        // Only column 2 is named, yet all three orders are expected in the layout below. The panel
        // therefore takes the whole row on an edit, whichever order cell was changed.
        RaiseCellEdit(2, row);
        const ConstRCPtr<LLayoutDescriptor> layout = SubLayout(u"second");
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->layoutOrder, c.expected[0]) << Narrow(WString(c.layoutOrder));
        EXPECT_EQ(layout->tabStop, c.expected[1]) << Narrow(WString(c.tabStop));
        EXPECT_EQ(layout->zOrder, c.expected[2]) << Narrow(WString(c.zOrder));
        // The counter runs on over the cases, so the expected number rises by one each time. An
        // edit that raised two changes, or none, would fail here even though the layout is right.
        EXPECT_EQ(mValueChanges->count, ++changes);
        // The sub-controls are sorted again by the new orders.
        EXPECT_EQ(Narrow((*mHost->GetSubControls()->ItemAt(0))->GetName()), c.firstSubControl);
    }
}

// Takes the same path as the test before, but starts at the number editor inside the row, so that
// the link from the editor to the cell and on to the panel is covered without a notification
// raised by hand.
TEST_F(PropertyPanelTest, AnOrderTypedIntoTheRowsNumberEditorReachesTheSubControl)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetControlDescriptor(Host({{u"Framework.Button", u"only", 1, 0, 0}})), S_OK);
    const RCPtr<LListBox> tabColumn = mList->GetColumn(3);
    ASSERT_TRUE(tabColumn);
    ASSERT_GT(tabColumn->GetItemControlCount(), 0);
    // Item controls are counted apart from rows, so the row number is first turned into the index
    // of the control that shows it.
    const RCPtr<LListBoxItem> row = tabColumn->GetItemControl(tabColumn->GetControlIndexOfRow(0));
    ASSERT_TRUE(row);
    const auto editor = RCPtr<LNumericUpDown>::Downcast(row->GetEditor());
    ASSERT_TRUE(editor);
    editor->GetTextBox()->ReplaceText(WString(u"-7"), true);
    // The typed -7 lies inside the tab column's range of -999 to 999, so validating keeps it as it
    // is. By the time Validate returns, the cell, the layout and the change count are all expected
    // to be up to date.
    editor->GetTextBox()->Validate();
    EXPECT_EQ(Narrow(mList->GetCellText(3, 0)), "-7");
    ASSERT_TRUE(SubLayout(u"only"));
    EXPECT_EQ(SubLayout(u"only")->tabStop, -7);
    EXPECT_EQ(mValueChanges->count, 1);
}

TEST_F(PropertyPanelTest, TheOrderColumnsEditorsTakeTheirRangesWithoutRepeat)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetControlDescriptor(Host({{u"Framework.Button", u"one", 1, 0, 0}})), S_OK);
    // The layout order may not go below 0, while tab stop and z order also take negative values.
    // Columns are counted from 0, behind class and name.
    const struct {
        std::int32_t column;
        double minimum;
        double maximum;
    } ranges[] = {{2, 0.0, 999.0}, {3, -999.0, 999.0}, {4, -999.0, 999.0}};
    for (const auto& range : ranges) {
        const RCPtr<LListBox> column = mList->GetColumn(range.column);
        ASSERT_TRUE(column);
        ASSERT_GT(column->GetItemControlCount(), 0) << range.column;
        // Each item control has an editor of its own, so all of them are checked and not just the
        // one showing the single row.
        for (std::int32_t i = 0; i < column->GetItemControlCount(); ++i) {
            const auto editor = RCPtr<LNumericUpDown>::Downcast(column->GetItemControl(i)->GetEditor());
            ASSERT_TRUE(editor) << range.column;
            EXPECT_EQ(editor->GetMinimum(), range.minimum) << range.column;
            EXPECT_EQ(editor->GetMaximum(), range.maximum) << range.column;
            EXPECT_FALSE(editor->GetUpButton()->GetAutoRepeat());
            EXPECT_FALSE(editor->GetDownButton()->GetAutoRepeat());
        }
    }
    // The name column has no number editor.
    const RCPtr<LListBox> names = mList->GetColumn(1);
    ASSERT_GT(names->GetItemControlCount(), 0);
    EXPECT_FALSE(RCPtr<LNumericUpDown>::Downcast(names->GetItemControl(0)->GetEditor()));
}

// Refills the panel three times with the same host, changed in between. The selection is kept by
// the child's name if it is still there, otherwise by the row's place, and if that place is gone
// too, by the last row.
TEST_F(PropertyPanelTest, ARefillKeepsTheSortAndTheChildSelectedByNameOrItsPlace)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    const ConstRCPtr<LControlDescriptor> host = Host({{u"Framework.Button", u"alpha", 1, 0, 0},
                                                      {u"Framework.Label", u"bravo", 2, 0, 0},
                                                      {u"Framework.Button", u"charlie", 3, 0, 0},
                                                      {u"Framework.Label", u"delta", 4, 0, 0}});
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    // Sorted by name, descending (the second click on its header).
    mList->SetColumnSortAscending(1, false);
    // The row is looked up after sorting, since descending order puts "bravo" at row 2 and not at
    // its original row 1.
    mList->SelectRows(mList->FindRow(WString(u"bravo"), 1, true), -1, true);
    // The new layout order moves "bravo" to the end of the sub-controls, while sorting by name
    // leaves it in row 2. A refill that lost the sort, or kept the selection by model index, would
    // show here.
    ConstCastRawPointer(host)->SetSubControlOrders(WString(u"bravo"), 9, 0, 0);
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    const auto names = [this] {
        std::vector<std::string> column;
        for (const auto& row : PanelTable(*mList)) {
            column.push_back(row[1]);
        }
        return column;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"delta", "charlie", "bravo", "alpha"}));
    EXPECT_EQ(Narrow(mList->GetCellText(1, mList->GetCurrentRow())), "bravo");

    // The selected child gone: the row at its place.
    ConstRCPtr<LControlDescriptor> taken;
    // The sub-control is removed by its index in the skin, not by its list row, as the two differ
    // once the list is sorted. The name has to exist, because the index is cast to unsigned.
    ConstCastRawPointer(host)->TakeSubControlAt(
        static_cast<std::uint32_t>(host->GetSkin()->IndexOfSubControl(WString(u"bravo"))), taken);
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    // Before, the rows were delta, charlie, bravo, alpha with row 2 selected. Without "bravo", row
    // 2 is "alpha".
    EXPECT_EQ(Narrow(mList->GetCellText(1, mList->GetCurrentRow())), "alpha");
    EXPECT_EQ(mList->GetCurrentRow(), 2);

    // The last row selected and gone: the new last row.
    ConstCastRawPointer(host)->TakeSubControlAt(
        static_cast<std::uint32_t>(host->GetSkin()->IndexOfSubControl(WString(u"alpha"))), taken);
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    // With "alpha" gone only rows 0 and 1 are left, so the selected place 2 no longer exists and
    // the selection goes to row 1, "charlie".
    EXPECT_EQ(Narrow(mList->GetCellText(1, mList->GetCurrentRow())), "charlie");
}

TEST_F(PropertyPanelTest, TheChildViewTakesItsContextMenuFromItsHostsTexts)
{
    const RCPtr<Panel> bare = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(bare);
    // Either no menu at all or a menu without items is accepted here.
    EXPECT_FALSE(bare->GetContextMenu() && bare->GetContextMenu()->HasItems()) << "a host without texts gives none";

    // The child view as a host places it, with the menu's texts.
    const ConstRCPtr<LControlDescriptor> host =
        MakeEditorPanelHost(WString(Panel::kChildViewClassName), 460, 260, WString(u"childViewWithMenu"));
    ASSERT_TRUE(host);
    LStringTable::EntryMap texts;
    // The key carries the menu item: its last part becomes the notification id of the item, and
    // the entry's text its label, as the expectations below show.
    texts[WString(u"CONTEXT_MENU.00.NID_MENU_GOTO_CHILD")] = PanelEntry({{9, "Edit Child Control"}});
    // The panel is the first sub-control of the host, and the texts are put into its descriptor
    // before the window is made, so that the panel finds them while it is being built.
    ConstCastRawPointer(*host->GetSubControls()->GetAt(0))->SetStringTable(LStringTable::Create(texts));
    const RCPtr<LControl> made = CreatePanelWindow(host);
    ASSERT_TRUE(made);
    const auto panel = ConstRCPtr<Panel>::DynamicCast(made);
    ASSERT_TRUE(panel);
    const RCPtr<LMenuDescriptor> menu = panel->GetContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 1u);
    EXPECT_EQ(Narrow(menu->GetItem(0)->GetNotificationId()), "NID_MENU_GOTO_CHILD");
    EXPECT_EQ(Narrow(menu->GetItem(0)->GetLabel()), "Edit Child Control");
    // An item in the menu is of no use unless the panel also answers it, so a handler for the
    // item's notification is expected as well.
    EXPECT_TRUE(panel->GetNotificationHandler()->FindNotificationHandler(nullptr, u"NID_MENU_GOTO_CHILD"));
}

TEST_F(PropertyPanelTest, ARightClickOnARowSelectsIt)
{
    const RCPtr<Panel> panel = Make(Panel::kChildViewClassName);
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetControlDescriptor(Host({{u"Framework.Button", u"one", 1, 0, 0},
                                                {u"Framework.Button", u"two", 2, 0, 0},
                                                {u"Framework.Button", u"three", 3, 0, 0}})),
              S_OK);
    ASSERT_EQ(mList->GetCurrentRow(), 0);
    // CellParam takes column and row, so this is column 3 of the third row. The column plays no
    // part in the outcome.
    mList->Distribute(LNotification::Create(u"NID_ITEM_RIGHT_CLICK",
                                            ConstRCPtr<LRefCountedObject>(new LMultiColumnListBox::CellParam(3, 2))));
    EXPECT_EQ(mList->GetCurrentRow(), 2);
    // The clicked row replaces the earlier selection of row 0 and is not added to it.
    EXPECT_EQ(mList->GetSelectedRows().GetCount(), 1u);
}

// ---------------------------------------------------------------------------
// String table

class StringPanelTest : public PropertyPanelTest {
protected:
    void SetUp() override
    {
        PropertyPanelTest::SetUp();
        LStringTable::EntryMap entries;
        // The entries differ in what they lack: GREETING has all three languages, FAREWELL has no
        // text for 1046, and ONLY_ENGLISH has English alone. The table is not given to the panel
        // here, because each test first sets the languages of the application it needs.
        entries[WString(u"GREETING")] = PanelEntry({{9, "Hello"}, {7, "Hallo"}, {1046, "Ola"}});
        entries[WString(u"FAREWELL")] = PanelEntry({{9, "Goodbye"}, {7, "Tschuss"}});
        entries[WString(u"ONLY_ENGLISH")] = PanelEntry({{9, "Plain"}});
        mTable = LStringTable::Create(entries);
        mPanel = Make(Panel::kStringEditClassName);
        ASSERT_TRUE(mPanel);
        mLanguages = mPanel->GetLanguageBox();
        ASSERT_TRUE(mLanguages);
    }

    // The descriptor of the running application, with const cast away so that a test can change
    // its languages. The tests do this before SetStringTable, which is when the panel takes the
    // languages over.
    RCPtr<LApplicationDescriptor> Application() const
    {
        return RCPtr<LApplicationDescriptor>(ConstCastRCPtr(app->GetControlFactory()->GetApplicationDescriptor()));
    }

    // Puts the ids into a locale list in the order given.
    static LApplicationDescriptor::LocaleList Locales(std::initializer_list<std::uint32_t> ids)
    {
        LApplicationDescriptor::LocaleList locales;
        for (const std::uint32_t id : ids) {
            locales.Add(id);
        }
        return locales;
    }

    // The name of the chosen language, or an empty string when no row is selected, so that a
    // missing selection shows up as a plain mismatch.
    std::string SelectedLanguage() const
    {
        const std::int32_t row = mLanguages->GetSelectedIndex();
        return row < 0 ? std::string() : Narrow(mLanguages->GetCheckedList()->GetItemData(row)->ToString());
    }

    // Chooses a language by the text of its row. The name must be spelled exactly as in the list,
    // odd spellings included.
    void SelectLanguage(const char* name)
    {
        mLanguages->SetSelectedIndex(mLanguages->GetListBox()->FindItem(WString(name), true));
    }

    // The panel works on this very object: a language chosen in the box can be read from the
    // table's current locale.
    ConstRCPtr<LStringTable> mTable;
    RCPtr<Panel> mPanel;
    RCPtr<LCheckedComboBox> mLanguages;
};

TEST_F(StringPanelTest, AControlsTableFollowsTheApplicationsLanguagesAndShowsTheCurrentOne)
{
    // Before any table is set, the box still lists all its languages; setting a control's table
    // cuts it down to those of the application.
    EXPECT_EQ(LanguageRows(*mLanguages).size(), 15u);
    EXPECT_EQ(mPanel->SetStringTable(nullptr), E_INVALIDARG);
    // German comes after rows that go: it is selected by its language, not
    // by the place it had before they went.
    Application()->SetLocales(Locales({9, 7}));
    // German is current with English behind it. ONLY_ENGLISH has no German text, so the rows below
    // show its English one.
    Application()->SetLocale(7, 9);
    ASSERT_EQ(mPanel->SetStringTable(mTable), S_OK);
    EXPECT_EQ(LanguageRows(*mLanguages), (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(LanguageRows(*mLanguages, true), (std::vector<std::string>{"English", "German"}));
    // The check marks only report which languages the application has, so the person cannot change
    // them while a control's table is edited.
    EXPECT_TRUE(mLanguages->GetCheckedList()->AreCheckBoxesDisplayOnly());
    EXPECT_TRUE(mLanguages->GetCheckBoxButton()->IsDisplayOnly());
    EXPECT_EQ(SelectedLanguage(), "German");
    EXPECT_EQ(PanelTable(*mList),
              (PanelRows{{"FAREWELL", "Tschuss"}, {"GREETING", "Hallo"}, {"ONLY_ENGLISH", "Plain"}}));
    EXPECT_EQ(mValueChanges->count, 0);
}

// A choice in the box sets the current locale of the table and fills the list again, with English
// as the second choice for entries that lack the language. It is a change of view, so no value
// change is raised.
TEST_F(StringPanelTest, ChoosingALanguageListsTheTableInItWithEnglishBehind)
{
    Application()->SetLocales(Locales({9, 7, 1046}));
    Application()->SetLocale(9, 9);
    ASSERT_EQ(mPanel->SetStringTable(mTable), S_OK);
    EXPECT_EQ(SelectedLanguage(), "English");
    EXPECT_EQ(PanelTable(*mList),
              (PanelRows{{"FAREWELL", "Goodbye"}, {"GREETING", "Hello"}, {"ONLY_ENGLISH", "Plain"}}));

    SelectLanguage("Brazilian Portugese");
    EXPECT_EQ(mTable->GetCurrentLocale(), 1046u);
    EXPECT_EQ(mTable->GetSecondaryLocale(), 9u);
    // Only GREETING has a text for 1046 and changes to "Ola"; the other two fall back to English.
    EXPECT_EQ(PanelTable(*mList), (PanelRows{{"FAREWELL", "Goodbye"}, {"GREETING", "Ola"}, {"ONLY_ENGLISH", "Plain"}}));
    EXPECT_EQ(mList->GetCurrentRow(), 0);
    EXPECT_TRUE(Button(mPanel, u"buttonEditStringTableEntry")->IsEnabled());
    EXPECT_EQ(mValueChanges->count, 0) << "choosing a language changes no entry";
}

// When an application's skin is edited, the box does double duty: its selection chooses the
// language shown, and its check marks are the application's list of languages. The test uses an
// application of its own, so the running one is left alone.
TEST_F(StringPanelTest, InTheApplicationEditorTheCheckedLanguagesAreTheApplications)
{
    LAppSkin::ControlList controls;
    LApplicationDescriptor::AppSkinList skins;
    skins.Add(
        ConstCastRCPtr(LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, mTable, controls)));
    const RCPtr<LApplicationDescriptor> application(
        ConstCastRCPtr(LApplicationDescriptor::Create(WString(u"PanelApp"), skins)));
    // No entry has a text for French, 12, so the list is expected to show English in all rows
    // although French is the selected language.
    application->SetLocales(Locales({9, 12}));
    application->SetLocale(12, 9);

    EXPECT_EQ(mPanel->SetApplicationSkin(nullptr, AppSkinName()), E_INVALIDARG);
    ASSERT_EQ(mPanel->SetApplicationSkin(application, AppSkinName(WString(u"MAIN"), WStringArray())), S_OK);
    EXPECT_EQ(mPanel->GetEditedStringTable().Get(), mTable.Get()) << "the skin is found ignoring case";
    EXPECT_EQ(LanguageRows(*mLanguages).size(), 15u) << "every language can be chosen";
    EXPECT_EQ(LanguageRows(*mLanguages, true), (std::vector<std::string>{"English", "French"}));
    EXPECT_FALSE(mLanguages->GetCheckedList()->AreCheckBoxesDisplayOnly());
    EXPECT_TRUE(mLanguages->GetCheckBoxButton()->IsDisplayOnly());
    EXPECT_EQ(SelectedLanguage(), "French");
    EXPECT_EQ(PanelTable(*mList),
              (PanelRows{{"FAREWELL", "Goodbye"}, {"GREETING", "Hello"}, {"ONLY_ENGLISH", "Plain"}}));

    // The person checks languages: they become the application's, last row first.
    const RCPtr<LCheckedListBox>& rows = mLanguages->GetCheckedList();
    // Clears all check marks, sets those for the given names, raises the check change by hand once
    // the marks are final, and returns the locales the application has afterwards.
    const auto check = [&](std::initializer_list<const char*> names) {
        for (std::int32_t row = 0; row < rows->GetItemCount(); ++row) {
            rows->SetItemChecked(row, false);
        }
        for (const char* name : names) {
            rows->SetItemChecked(rows->FindItem(WString(name), true), true);
        }
        rows->Distribute(LNotification::Create(u"NID_ITEM_CHECK_CHANGE", nullptr));
        std::vector<std::uint32_t> locales;
        for (std::uint32_t i = 0; i < application->GetLocales().GetCount(); ++i) {
            locales.push_back(*application->GetLocales().ItemAt(i));
        }
        return locales;
    };
    // The order comes from the rows and not from the order of the names passed in: read from the
    // last row up, that is Swedish 29, German 7, English 9.
    EXPECT_EQ(check({"German", "Swedish", "English"}), (std::vector<std::uint32_t>{29, 7, 9}));
    // Without any check mark the application does not end up with an empty list but keeps English.
    EXPECT_EQ(check({}), (std::vector<std::uint32_t>{9}));
    EXPECT_EQ(mValueChanges->count, 0);

    // A skin name that matches none: no table, an empty list.
    ASSERT_EQ(mPanel->SetApplicationSkin(application, AppSkinName(WString(u"Other"), WStringArray())), S_OK);
    // A name that matches no skin is not an error, since the setter returned S_OK above. It clears
    // the skin, the table and the rows, and with no row left the remove button is disabled.
    EXPECT_FALSE(mPanel->GetAppSkin());
    EXPECT_FALSE(mPanel->GetEditedStringTable());
    EXPECT_EQ(mList->GetRowCount(), 0);
    EXPECT_FALSE(Button(mPanel, u"buttonRemoveStringTableEntry")->IsEnabled());
}

TEST_F(StringPanelTest, ASetterOfAnotherRoleFailsButHasReplacedTheStoredObjects)
{
    Application()->SetLocales(Locales({9}));
    ASSERT_EQ(mPanel->SetStringTable(mTable), S_OK);
    const PanelRows shown = PanelTable(*mList);
    const ConstRCPtr<LCreateParamTable> params = LCreateParamTable::Create({});
    // The call reports failure, but the parameters are stored and the string table is dropped,
    // while the visible rows stay. List and stored objects disagree from here on, so code that
    // reads the stored table must expect null.
    EXPECT_EQ(mPanel->SetCreateParams(params), E_FAIL);
    EXPECT_EQ(PanelTable(*mList), shown);
    EXPECT_EQ(mPanel->GetCreateParams().Get(), params.Get());
    EXPECT_FALSE(mPanel->GetEditedStringTable());
    EXPECT_EQ(mPanel->SetControlDescriptor(Host({})), E_FAIL);
    EXPECT_FALSE(mPanel->GetControlDescriptor());
    EXPECT_EQ(mPanel->GetCreateParams().Get(), params.Get()) << "the child-view setter stores nothing";
}

// ---------------------------------------------------------------------------
// Create parameters

TEST_F(PropertyPanelTest, CreateParametersAreListedByNameWithTheirValueAndType)
{
    const RCPtr<Panel> panel = Make(Panel::kCreateParamsClassName);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->SetCreateParams(nullptr), E_INVALIDARG);
    LCreateParamTable::ParamMap map;
    // The map holds name to value and type, both as text. The names are added out of alphabetical
    // order on purpose of the check below, which expects them sorted.
    map[WString(u"RANGE_MIN")] = LCreateParamTable::Param(WString(u"-5"), WString(u"Integer"));
    map[WString(u"AUTO_VALUE_SET")] = LCreateParamTable::Param(WString(u"True"), WString(u"Boolean"));
    map[WString(u"CUE")] = LCreateParamTable::Param(WString(u"Type here"), WString(u"String"));
    ASSERT_EQ(panel->SetCreateParams(LCreateParamTable::Create(map)), S_OK);
    EXPECT_EQ(PanelTable(*mList), (PanelRows{{"AUTO_VALUE_SET", "True"}, {"CUE", "Type here"}, {"RANGE_MIN", "-5"}}));
    // The value cell shows only the value, but its data is the pair of value and type, so the type
    // can be had from the row. Row 2 is RANGE_MIN after sorting.
    const auto value = ConstRCPtr<Panel::ParamPair>::DynamicCast(mList->GetCellData(1, 2));
    ASSERT_TRUE(value);
    EXPECT_EQ(Narrow(value->second), "Integer");
    EXPECT_EQ(mList->GetCurrentRow(), 0);
    EXPECT_TRUE(Button(panel, u"buttonEditCreateParam")->IsEnabled());

    // An empty table is valid input, unlike null, and empties the list. Adding stays possible, as
    // it needs no selected row.
    ASSERT_EQ(panel->SetCreateParams(LCreateParamTable::Create({})), S_OK);
    EXPECT_EQ(mList->GetRowCount(), 0);
    EXPECT_FALSE(Button(panel, u"buttonEditCreateParam")->IsEnabled()) << "no row, nothing to edit";
    EXPECT_FALSE(Button(panel, u"buttonRemoveCreateParam")->IsEnabled());
    EXPECT_TRUE(Button(panel, u"buttonAddCreateParam")->IsEnabled());
    EXPECT_EQ(mValueChanges->count, 0);
}

} // namespace
} // namespace ZEK
