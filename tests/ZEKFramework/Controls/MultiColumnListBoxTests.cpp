// The multi-column list, built by the control factory from a small skin (two
// header buttons over two list-box columns and a vertical bar) and driven
// through the root window's input records: sorting by header clicks, the
// columns kept in step (selection, hover, scrolling, inserted rows), the
// columns' item notifications raised again with (column, row), and the row
// operations' results.
#include "ZEKFramework/Controls/MultiColumnListBox.h"

#include "SkinText.h"
#include "SkinnedWindow.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;

// Headers 20 high over columns 100 wide; rows 20 high, five to a column.
constexpr int kTableRowHeight = 20;
// The table's place in the window. Build positions the control here, and Cell and Header add the
// same offsets to aim clicks, so all three have to agree.
constexpr int kTableX = 10;
constexpr int kTableY = 10;
constexpr int kHeaderHeight = 20;
constexpr int kColumnWidth = 100;

namespace TextSkins = Testing::SkinText;

// One axis of a layout: at position from the client area's start, size long.
std::string Axis(int position, int size)
{
    // The trailing "client" makes the span relative to the parent's client area, so children of a
    // table are placed from the table's own corner rather than the window's.
    return TextSkins::Span(position, size, "client");
}

// A table skin with `headers` header buttons and `columns` columns, each
// `width` wide, and a vertical bar at its right edge.
std::string TableSkin(const std::string& skin, int headers, int columns, int width)
{
    // Children are numbered from 1 in their names, while the tests address columns and headers
    // from 0: buttonColumnHeader2 is GetHeader(1). Each child text ends with a separator, so the
    // bar can follow directly even when a loop adds nothing.
    std::string children;
    for (int n = 1; n <= headers; ++n) {
        children += TextSkins::Child("buttonColumnHeader" + std::to_string(n), "Framework.Button",
                                     Axis((n - 1) * width, width), Axis(0, kHeaderHeight), -1) +
                    ", ";
    }
    for (int n = 1; n <= columns; ++n) {
        // A column starts right under its header and is exactly five rows high: 5 * 20 = 100. The
        // expected views in the scrolling tests depend on this. For n = 2 and width 100 the
        // horizontal span starts at 100.
        children += TextSkins::Child("listboxNoScroll" + std::to_string(n), "Framework.listboxNoScroll",
                                     Axis((n - 1) * width, width), Axis(kHeaderHeight, 5 * kTableRowHeight)) +
                    ", ";
    }
    return TextSkins::Class("Framework.listbox2ColumnSortable", TextSkins::Looks(1),
                            children + TextSkins::VerticalBar(-1), skin);
}

std::string ListClasses()
{
    // "ExtraHeader" has three headers over two columns, each 50 wide, which gives the tests a
    // header without a column behind it.
    return TableSkin("Std", 2, 2, kColumnWidth) + ", " + TableSkin("ExtraHeader", 3, 2, 50) + ", " +
           TextSkins::Class("Framework.listboxNoScroll", TextSkins::Looks(1),
                            TextSkins::TemplateRow("Framework.ListBoxItem", kTableRowHeight, -1)) +
           ", " + TextSkins::Class("Framework.ListBoxItem", TextSkins::Looks(14)) + ", " +
           TextSkins::Class("Framework.Button", TextSkins::Looks(14)) + ", " +
           TextSkins::Class("Framework.ScrollBar", TextSkins::Looks(1));
}

// Records the table's notifications, with the (column, row) pair of the
// item notifications ("NID_ITEM_ACTIVATED:0,3").
class TableLog : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string entry = Testing::Narrow(notification.GetName());
        // The cast gives null for data of another type, so such a notification is logged by name
        // alone. That is why a selection change has no numbers in the expected logs.
        if (const auto cell = ConstRCPtr<LMultiColumnListBox::CellParam>::DynamicCast(notification.GetData())) {
            entry.append(":").append(std::to_string(cell->first)).append(",").append(std::to_string(cell->second));
        }
        return entry;
    }
};

class MultiColumnListBoxTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        // "table" covers x from 10 to 225 and "extra" starts at 230, so a click meant for one
        // cannot land on the other. Both widths are the columns plus 15 for the bar: 2 * 100 + 15
        // and 3 * 50 + 15.
        Build(ListClasses(),
              Control("table", "Framework.listbox2ColumnSortable", "Std", kTableX, kTableY, 2 * kColumnWidth + 15,
                      kHeaderHeight + 5 * kTableRowHeight) +
                  ", " + Control("extra", "Framework.listbox2ColumnSortable", "ExtraHeader", 230, 10, 165, 120));
        mTable = Find<LMultiColumnListBox>("table");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use mTable
        // without checking it again.
        ASSERT_TRUE(mTable);
        ASSERT_EQ(mTable->GetColumnCount(), 2);
        ASSERT_EQ(mTable->GetHeaderCount(), 2);
        // This idle pass runs before the log is registered, so nothing raised while the window
        // settles ends up in a test's expected log.
        mWindow->ProcessIdle(true);
        mLog = new TableLog();
        for (const WChar* id : {u"NID_SELECTION_CHANGE", u"NID_ITEM_ACTIVATED", u"NID_ITEM_DOUBLE_CLICKED",
                                u"NID_ITEM_RIGHT_CLICK", u"NID_ITEM_EDITED", u"NID_CLIENT_EXTENT_CHANGE"}) {
            // The extent change is recorded too, so tests that add rows and then compare the log
            // first empty it with Take().
            ASSERT_EQ(mTable->RegisterClient(mLog, id, 0), S_OK);
        }
    }

    void TearDown() override
    {
        // The fixture's reference is dropped before the base class takes the window down, so the
        // table is not kept alive by it past that point.
        mTable = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    static ConstRCPtr<LRefCountedObject> Text(const char* text)
    {
        // A null text becomes a null cell, which is different from a cell holding an empty string.
        // Column prints the null one as "-".
        return text ? ConstRCPtr<LRefCountedObject>(LStringableString::Create(WString(text)))
                    : ConstRCPtr<LRefCountedObject>();
    }
    static std::int32_t Insert(LMultiColumnListBox& table, std::int32_t row, const char* first, const char* second)
    {
        // InsertRow takes one cell for each column, in column order. Its result is passed on
        // unchanged: the row inserted at, or a negative error code.
        Array<ConstRCPtr<LRefCountedObject>> cells;
        cells.Add(Text(first));
        cells.Add(Text(second));
        return table.InsertRow(row, cells);
    }
    void Rows(LMultiColumnListBox& table, const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& [first, second] : rows) {
            // The row count is read again for each row, so every insert is an append. A failed
            // ASSERT here leaves this helper but not the calling test.
            ASSERT_GE(Insert(table, table.GetRowCount(), first, second), 0);
        }
        mWindow->ProcessIdle(true);
    }
    void Numbered(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string first = std::string("a").append(std::to_string(i));
            const std::string second = std::string("b").append(std::to_string(i));
            // Expects an empty table, since row i is inserted at i and has to come back as i. Row
            // i then holds "a" and "b" followed by i, the pattern ExpectInStep uses to compare the
            // two columns.
            ASSERT_EQ(Insert(*mTable, i, first.c_str(), second.c_str()), i);
        }
        mWindow->ProcessIdle(true);
    }

    // One column's texts in row order ("-" for a cell without data).
    static std::string Column(const LMultiColumnListBox& table, int column)
    {
        std::string text;
        // Reads the stored cells through the table, so rows outside the view are included. Shown,
        // by contrast, reads the row controls.
        for (int row = 0; row < table.GetRowCount(); ++row) {
            const ConstRCPtr<LRefCountedObject> data = table.GetCellData(column, row);
            text += row ? "," : "";
            text += data ? Testing::Narrow(data->ToString()) : std::string("-");
        }
        return text;
    }
    // A column's selected rows.
    static std::string Selected(LListBox& list)
    {
        std::string text;
        const Array<std::uint32_t>& rows = list.GetSelectedItems();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            text += i ? "," : "";
            text += std::to_string(*rows.GetAt(i));
        }
        return text;
    }
    // What a column's row controls show, top to bottom.
    static std::string Shown(LListBox& list)
    {
        std::string text;
        // Walks the row controls rather than the items: with 100 rows in a five-row view it
        // returns five texts, starting at the first shown row.
        for (int k = 0; k < list.GetItemControlCount(); ++k) {
            text += k ? "|" : "";
            text += Testing::Narrow(list.GetItemControl(k)->GetText());
        }
        return text;
    }

    // Window coordinates of the middle of row control k of a column, and of
    // a header.
    static PointLong Cell(int column, int k)
    {
        // k counts from the top of the view, so it equals the row number only while the list is
        // not scrolled. Cell(1, 2) is x = 10 + 100 + 50 = 160 and y = 10 + 20 + 40 + 10 = 80.
        return PointLong(kTableX + column * kColumnWidth + 50, kTableY + kHeaderHeight + k * kTableRowHeight + 10);
    }
    static PointLong Header(int column) { return PointLong(kTableX + column * kColumnWidth + 50, kTableY + 10); }

    void Press(const PointLong& p, std::uint32_t modifiers = 0, bool doubleClick = false, std::int32_t button = 1)
    {
        Click(p, modifiers, doubleClick, button);
        // Work left for idle time is done before the caller looks at the result.
        mWindow->ProcessIdle(true);
    }
    void Move(const PointLong& p)
    {
        // The services' pointer and the event get the same point, so code that asks for the
        // pointer agrees with code that uses the event. There is no idle pass, so hover is checked
        // straight after the move.
        mServices->pointer = PointT<std::int32_t>(p.x, p.y);
        mWindow->OnPointerMove(p, 0, 0);
    }
    void Key(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, modifiers)));
        mWindow->ProcessIdle(true);
    }

    LListBox& Col(int column) { return *mTable->GetColumn(column); }

    // Both columns show the same rows and stand at the table's offset.
    void ExpectInStep(const char* firstShown)
    {
        // These are EXPECTs, so one call reports every mismatch between the columns and the table
        // instead of stopping at the first.
        EXPECT_EQ(Shown(Col(0)), firstShown);
        EXPECT_EQ(Col(0).GetFirstShownRow(), Col(1).GetFirstShownRow());
        EXPECT_EQ(Col(0).GetScrollOffset().y, mTable->GetScrollOffset().y);
        EXPECT_EQ(Col(1).GetScrollOffset().y, mTable->GetScrollOffset().y);
        std::string second = Shown(Col(1));
        // Turns "b13|b14" into "a13|a14" so that both columns can be compared with one expected
        // text. Rows whose two texts are equal, such as "new", also work as long as they contain
        // no "b".
        for (char& c : second) {
            c = c == 'b' ? 'a' : c;
        }
        EXPECT_EQ(second, firstShown) << "column 1 shows the same rows";
    }

    RCPtr<LMultiColumnListBox> mTable;
    RCPtr<TableLog> mLog;
};

TEST_F(MultiColumnListBoxTest, HeaderClicksSortAllRowsByThatColumnOneWayThenTheOther)
{
    Rows(*mTable, {{"b", "2"}, {"a", "1"}, {"C", "3"}});
    // Discards what inserting the rows raised, so the later check covers the five header clicks
    // alone.
    mLog->Take();
    EXPECT_TRUE(mTable->IsNextSortAscending(0));
    struct Step {
        int header;
        const char* first;
        const char* second;
    };
    // The steps run on one table and build on each other. Header 1 sorts ascending on its first
    // click although header 0 was clicked three times before, so a direction shared by the columns
    // would fail the fourth step.
    const Step steps[] = {
        {0, "a,b,C", "1,2,3"},                        // case-insensitive, ascending first
        {0, "C,b,a", "3,2,1"},                        // the same header again: descending
        {0, "a,b,C", "1,2,3"}, {1, "a,b,C", "1,2,3"}, // the other column has its own direction
        {1, "C,b,a", "3,2,1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("header " + std::to_string(step.header));
        Press(Header(step.header));
        EXPECT_EQ(Column(*mTable, 0), step.first);
        EXPECT_EQ(Column(*mTable, 1), step.second);
        EXPECT_EQ(mTable->GetLastSortColumn(), step.header);
        // Builds "a|b|C" from "a,b,C" by taking characters 0, 2 and 4, so the texts must be one
        // character long. Comparing five characters leaves open what any row controls below the
        // three rows show.
        EXPECT_EQ(Shown(Col(0)).substr(0, 5), std::string(step.first).substr(0, 1) + "|" +
                                                  std::string(step.first).substr(2, 1) + "|" +
                                                  std::string(step.first).substr(4, 1));
    }
    EXPECT_EQ(mLog->Take(), "") << "a sort raises nothing";
    // The direction can be set.
    EXPECT_EQ(mTable->SetColumnSortAscending(1, true), S_OK);
    // The last click left 3,2,1, so this order shows that setting the direction also sorts at
    // once. The next sort of the column then goes the other way.
    EXPECT_EQ(Column(*mTable, 1), "1,2,3");
    EXPECT_FALSE(mTable->IsNextSortAscending(1));
}

TEST_F(MultiColumnListBoxTest, SortingKeepsSelectionAndAlternateWithTheirRowsAndEmptyCellsFirst)
{
    Rows(*mTable, {{"b", "2"}, {"a", "1"}, {"C", "3"}, {nullptr, "4"}});
    Press(Cell(1, 0)); // row 0, "b"
    // The click was in column 1 and the check is on column 0, so the selection has already been
    // mirrored before the sort.
    ASSERT_EQ(Selected(Col(0)), "0");
    ASSERT_EQ(mTable->SetRowAlternate(2, true), S_OK); // "C"
    mLog->Take();

    Press(Header(0));
    // The row without data comes before every text. The rows move from b, a, C, - to -, a, b, C,
    // which takes the selected "b" from row 0 to 2 and the alternate "C" from row 2 to 3.
    EXPECT_EQ(Column(*mTable, 0), "-,a,b,C");
    EXPECT_EQ(Column(*mTable, 1), "4,1,2,3");
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_EQ(Selected(Col(c)), "2") << "\"b\" stays selected";
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(Col(c).IsItemAlternate(row), row == 3) << "row " << row;
        }
    }
    EXPECT_EQ(mLog->Take(), "") << "no selection change from a sort";
    // The columns' selection is mirrored again after the sort.
    Press(Cell(0, 1));
    EXPECT_EQ(Selected(Col(1)), "1");
    // Both columns changed their selection, yet the table raises a single notification.
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE");
}

TEST_F(MultiColumnListBoxTest, RowsWithEqualTextsKeepTheirOrderInEitherDirection)
{
    // Many rows with few distinct texts (in either case): an unstable sort
    // reorders equal rows. Column 1 holds each row's original place.
    const char* const keys[] = {"k", "J", "K", "j", "m", "M"};
    // The index (i * 7) % 6 runs through all six keys in turn, so each appears 10 times. With case
    // ignored that leaves three groups, j, k and m, of 20 equal rows each.
    constexpr int kRows = 60;
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        // The result is 1 on the first pass too, when the table is still empty, so it is not the
        // number of rows removed.
        ASSERT_EQ(mTable->RemoveAllRows(), 1);
        for (int i = 0; i < kRows; ++i) {
            const std::string place = std::to_string(i);
            ASSERT_EQ(Insert(*mTable, i, keys[(i * 7) % 6], place.c_str()), i);
        }
        ASSERT_EQ(mTable->SetColumnSortAscending(0, ascending), S_OK);
        std::string previousKey;
        int previousPlace = -1;
        for (int row = 0; row < kRows; ++row) {
            std::string key = Testing::Narrow(mTable->GetCellText(0, row));
            // The sort ignores case, so "k" and "K" have to count as the same key when the groups
            // are checked.
            key[0] = static_cast<char>(std::tolower(key[0]));
            const int place = std::stoi(Testing::Narrow(mTable->GetCellText(1, row)));
            if (key == previousKey) {
                // Holds for the descending pass as well: reversing an ascending result would turn
                // the places inside each group around and fail here.
                EXPECT_GT(place, previousPlace) << "row " << row << " of the \"" << key << "\" rows";
            } else if (!previousKey.empty()) {
                // Where the key changes, it has to grow when ascending and shrink when descending.
                // The first row has no predecessor and is skipped.
                EXPECT_EQ(key < previousKey, !ascending) << "row " << row;
            }
            previousKey = key;
            previousPlace = place;
        }
    }
}

TEST_F(MultiColumnListBoxTest, ASortColumnThatIsNoColumnChangesNothing)
{
    const RCPtr<LMultiColumnListBox> extra = Find<LMultiColumnListBox>("extra");
    ASSERT_TRUE(extra);
    ASSERT_EQ(extra->GetHeaderCount(), 3);
    ASSERT_EQ(extra->GetColumnCount(), 2);
    Rows(*extra, {{"b", "2"}, {"a", "3"}, {"c", "1"}});

    // The third header has no column.
    const PointLong third(230 + 125, 20);
    // The third header spans 100 to 150 from the table's left edge at 230, so its middle is at 230
    // + 125.
    Press(third);
    EXPECT_EQ(Column(*extra, 0), "b,a,c");
    EXPECT_EQ(Column(*extra, 1), "2,3,1");
    // -1 means no column has been sorted yet; the click on the third header must not record its
    // index 2.
    EXPECT_EQ(extra->GetLastSortColumn(), -1);
    // 2 is the first index past the columns, though a header with that index exists; -1 and 1000
    // are out of range for both.
    for (const int column : {2, -1, 1000}) {
        SCOPED_TRACE("column " + std::to_string(column));
        EXPECT_EQ(extra->PerformSort(column), E_INVALIDARG);
        EXPECT_EQ(extra->SetColumnSortAscending(column, false), E_INVALIDARG);
        EXPECT_FALSE(extra->IsNextSortAscending(column));
        EXPECT_FALSE(extra->GetCellData(column, 0));
        EXPECT_EQ(extra->FindRow(WString(u"a"), column, false), -1);
    }
    EXPECT_EQ(Column(*extra, 0), "b,a,c");
    EXPECT_EQ(extra->GetLastSortColumn(), -1);
    // The headers that have columns still sort.
    Press(PointLong(230 + 75, 20));
    // The rows (b,2), (a,3), (c,1) sorted by the second column become (c,1), (b,2), (a,3).
    EXPECT_EQ(Column(*extra, 1), "1,2,3");
    EXPECT_EQ(Column(*extra, 0), "c,b,a");
    EXPECT_EQ(extra->GetLastSortColumn(), 1);
}

TEST_F(MultiColumnListBoxTest, ASelectionInOneColumnIsMirroredWholeInTheOthers)
{
    Numbered(20);
    mLog->Take();
    // A click selects its row alone; ranges and additions are the owner's.
    Press(Cell(1, 1));
    EXPECT_EQ(Selected(Col(0)), "1");
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE");
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* selected;
    };
    // Each step starts from the selection the previous one left. An end of -1 selects the single
    // start row, and the last argument decides whether the old selection is replaced (true) or
    // kept (false): {1,3,4} becomes {2,3} in the third step.
    const Step steps[] = {
        {"row 3 added in column 0", [&] { Col(0).SelectRange(3, -1, false); }, "1,3"},
        {"row 4 added in column 1", [&] { Col(1).SelectRange(4, -1, false); }, "1,3,4"},
        {"rows 2 to 3 alone in column 0", [&] { Col(0).SelectRange(2, 3, true); }, "2,3"},
        {"rows 5 to 6 added in column 1", [&] { Col(1).SelectRange(5, 6, false); }, "2,3,5,6"},
        {"row 3 taken out in column 1", [&] { Col(1).DeselectItem(3); }, "2,5,6"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(Selected(Col(0)), step.selected);
        EXPECT_EQ(Selected(Col(1)), step.selected);
        // One entry for each change, whichever column it began in. Mirroring into the other column
        // must not raise a second one or bounce back.
        EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE");
    }
    std::string rows;
    const Array<std::uint32_t>& selected = mTable->GetSelectedRows();
    for (std::uint32_t i = 0; i < selected.GetCount(); ++i) {
        // Written without separators, so rows 2, 5 and 6 give "256".
        rows += std::to_string(*selected.GetAt(i));
    }
    EXPECT_EQ(rows, "256");
    // The current row is the start of the last range selected, 5 to 6, and not the row 3 that was
    // deselected after it.
    EXPECT_EQ(mTable->GetCurrentRow(), 5);
    // Rows selected through the table.
    EXPECT_EQ(mTable->SelectRows(5, 7, true), 5);
    EXPECT_EQ(Selected(Col(0)), "5,6,7");
    EXPECT_EQ(Selected(Col(1)), "5,6,7");
    // With 20 rows the last valid row is 19.
    EXPECT_EQ(mTable->SelectRows(20, -1, true), E_INVALIDARG);
}

TEST_F(MultiColumnListBoxTest, TheColumnsScrollTogetherUnderTheHeaders)
{
    Numbered(100);
    ASSERT_TRUE(mTable->IsBarShown(LScrollView::kVertical));
    // The extent is the width of the two columns, 200, without the bar. Its height counts all 100
    // rows and not just the five in view.
    EXPECT_EQ(mTable->GetClientExtent().x, 2.0 * kColumnWidth);
    EXPECT_EQ(mTable->GetClientExtent().y, 100.0 * kTableRowHeight);
    ExpectInStep("a0|a1|a2|a3|a4");

    // Keys in column 0: the selection moves down past the view.
    Press(Cell(0, 0));
    ASSERT_EQ(mWindow->GetFocusControl().Get(), &Col(0));
    // Seven presses take the selection from row 0 to 7. The view moves only as far as needed, so
    // row 7 becomes the last of five and the first shown is 7 - 4 = 3.
    for (int i = 0; i < 7; ++i) {
        Key(0x28);
    }
    EXPECT_EQ(mTable->GetCurrentRow(), 7);
    ExpectInStep("a3|a4|a5|a6|a7");
    EXPECT_EQ(Selected(Col(1)), "7");

    // The wheel over column 1 moves the table's bar and both columns.
    for (int i = 0; i < 10; ++i) {
        mWindow->OnMouseWheel(Cell(1, 2), 0, LMouseWheelParam::kDown);
        mWindow->ProcessIdle(true);
    }
    ExpectInStep("a13|a14|a15|a16|a17");
    // Ten wheel steps of one row each lead from first row 3 to 13. The bar's value counts rows, so
    // it equals the first shown row.
    EXPECT_EQ(mTable->GetVerticalBar()->GetValue(), 13.0);
    // A range from far above the view: the rows the other column selects
    // to mirror it do not scroll that column away.
    ASSERT_EQ(Col(0).SelectRange(7, 15, true), 7);
    EXPECT_EQ(Selected(Col(1)), "7,8,9,10,11,12,13,14,15");
    ExpectInStep("a13|a14|a15|a16|a17");

    // A click on a row of column 1 brings it into view in every column.
    const RCPtr<LScrollbar> bar = mTable->GetVerticalBar();
    // The bar is set by a normalized value, so row 90 is converted first. It is below the last
    // possible first row, 95, and is therefore reached exactly.
    bar->SetNormalizedValue(bar->ValueToNormalized(90.0));
    mWindow->ProcessIdle(true);
    ExpectInStep("a90|a91|a92|a93|a94");
    // Row 50 lies above the view of 90 to 94, so it comes in at the top. In the key presses
    // before, the row came from below and ended up at the bottom.
    ASSERT_EQ(Col(1).SelectRange(50, -1, true), 50);
    mWindow->ProcessIdle(true);
    ExpectInStep("a50|a51|a52|a53|a54");
    EXPECT_EQ(Selected(Col(0)), "50");

    // Inserting and removing rows keeps them in step.
    ASSERT_EQ(Insert(*mTable, 51, "new", "new"), 51);
    mWindow->ProcessIdle(true);
    // The first shown row stays 50. The new row takes place 51 and pushes the old row 51 and those
    // after it down by one.
    ExpectInStep("a50|new|a51|a52|a53");
    EXPECT_EQ(mTable->GetClientExtent().y, 101.0 * kTableRowHeight);
    // Returns the new row count, 100. The view still starts at row 50, which is now the inserted
    // "new".
    ASSERT_EQ(mTable->RemoveRow(50), 100);
    mWindow->ProcessIdle(true);
    ExpectInStep("new|a51|a52|a53|a54");

    // The headers stay on top.
    EXPECT_EQ(mTable->GetHeader(1)->GetPositionInRoot().y, kTableY);
    EXPECT_EQ(mTable->GetHeader(1)->GetPositionInRoot().x, kTableX + kColumnWidth);
}

TEST_F(MultiColumnListBoxTest, RowsScrollingKeepTheTablesSidewaysOffset)
{
    Numbered(30);
    mTable->SetScrollOffset(PointDouble(30, 0));
    // Row 20 enters from below, which makes 20 - 4 = 16 the first shown row. No idle pass follows,
    // so both columns and the table have to agree as soon as the selection returns.
    ASSERT_EQ(Col(0).SelectRange(20, -1, true), 20);
    ExpectInStep("a16|a17|a18|a19|a20");
    EXPECT_EQ(mTable->GetScrollOffset().x, 30.0);
}

TEST_F(MultiColumnListBoxTest, TheColumnsItemNotificationsComeFromTheTableWithColumnAndRow)
{
    Numbered(20);
    mLog->Take();
    Press(Cell(1, 2), 0, true);
    // The order counts: the row is selected before the double click is reported.
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_DOUBLE_CLICKED:1,2");
    Press(Cell(0, 4), 0, false, LMouseButtonParam::kRight);
    // A right click on row 4 leaves the selection on row 2, so no selection change is logged.
    EXPECT_EQ(mLog->Take(), "NID_ITEM_RIGHT_CLICK:0,4");
    Press(Cell(0, 3));
    // Drops the selection change of the click, leaving the activation by key alone in the log.
    mLog->Take();
    Key(0x0D);
    EXPECT_EQ(mLog->Take(), "NID_ITEM_ACTIVATED:0,3");
    // Data that is no row number gives row -1.
    Col(1).Distribute(LNotification::Create(u"NID_ITEM_EDITED", Text("x")));
    // The column is still known, because it is the sender; the row alone falls back to -1.
    EXPECT_EQ(mLog->Take(), "NID_ITEM_EDITED:1,-1");
}

TEST_F(MultiColumnListBoxTest, HoverOverARowShowsOnTheWholeRow)
{
    Numbered(20);
    Move(Cell(0, 1));
    EXPECT_EQ(mTable->GetHoveredRow(), 1);
    // The pointer is over column 0 and the check is on column 1, so the hover has been passed
    // across the row. The row below must stay without it.
    EXPECT_NE(Col(1).GetItemControl(1)->GetConditions() & LControl::kHoverOrForced, 0u);
    EXPECT_EQ(Col(1).GetItemControl(2)->GetConditions() & LControl::kHoverOrForced, 0u);
    // This point is below both tables, which end at y = 130.
    Move(PointLong(300, 250));
    EXPECT_EQ(mTable->GetHoveredRow(), -1);
    EXPECT_EQ(Col(1).GetItemControl(1)->GetConditions() & LControl::kHoverOrForced, 0u);
}

TEST_F(MultiColumnListBoxTest, RowOperationsCheckTheirArgumentsAndChangeEveryColumn)
{
    Array<ConstRCPtr<LRefCountedObject>> one;
    one.Add(Text("x"));
    EXPECT_EQ(mTable->InsertRow(0, one), E_INVALIDARG) << "one cell for two columns";
    EXPECT_EQ(Insert(*mTable, 1, "a", "b"), E_INVALIDARG) << "past the end";
    EXPECT_EQ(Insert(*mTable, -1, "a", "b"), E_INVALIDARG);
    // None of the refused inserts may leave a cell behind in one of the columns.
    EXPECT_EQ(mTable->GetRowCount(), 0);
    EXPECT_EQ(mTable->GetCurrentRow(), -1);

    EXPECT_EQ(Insert(*mTable, 0, "a", "1"), 0);
    EXPECT_EQ(Insert(*mTable, 1, "c", "3"), 1) << "at the count: appended";
    // Inserting in the middle moves "c" from row 1 to row 2 in both columns.
    EXPECT_EQ(Insert(*mTable, 1, "b", "2"), 1);
    EXPECT_EQ(Column(*mTable, 0), "a,b,c");
    EXPECT_EQ(Column(*mTable, 1), "1,2,3");
    EXPECT_EQ(Testing::Narrow(mTable->GetCellText(1, 2)), "3");
    // A row past the end gives an empty text rather than an error.
    EXPECT_EQ(Testing::Narrow(mTable->GetCellText(1, 3)), "");
    EXPECT_EQ(mTable->FindRow(WString(u"B"), 0, false), 1);
    // The last argument asks for an exact match of case, so "B" no longer finds "b".
    EXPECT_EQ(mTable->FindRow(WString(u"B"), 0, true), -1);

    Array<ConstRCPtr<LRefCountedObject>> cells;
    cells.Add(Text("B"));
    cells.Add(nullptr);
    EXPECT_EQ(mTable->SetRowData(1, cells), S_OK);
    EXPECT_EQ(Column(*mTable, 0), "a,B,c");
    EXPECT_EQ(Column(*mTable, 1), "1,-,3");
    // The row count itself is a valid place for InsertRow, where it appends, but not for
    // SetRowData, which needs an existing row.
    EXPECT_EQ(mTable->SetRowData(3, cells), E_INVALIDARG);
    EXPECT_EQ(mTable->SetRowData(0, one), E_INVALIDARG);

    EXPECT_EQ(mTable->RemoveRow(3), E_INVALIDARG);
    EXPECT_EQ(mTable->RemoveRow(0), 2) << "the new row count";
    EXPECT_EQ(Column(*mTable, 1), "-,3");
    // Growing from two rows to four returns the new count and has to reach both columns and the
    // extent, 4 * 20 = 80.
    EXPECT_EQ(mTable->SetRowCount(4), 4);
    EXPECT_EQ(Col(1).GetItemCount(), 4);
    EXPECT_EQ(mTable->GetClientExtent().y, 4.0 * kTableRowHeight);
    // Four rows are removed and the result is still 1, unlike RemoveRow, which returns the
    // remaining count.
    EXPECT_EQ(mTable->RemoveAllRows(), 1);
    EXPECT_EQ(Col(0).GetItemCount(), 0);
    EXPECT_EQ(Col(1).GetItemCount(), 0);

    EXPECT_EQ(mTable->SetColumnHeaderText(1, WString(u"Size")), S_OK);
    EXPECT_EQ(Testing::Narrow(mTable->GetHeader(1)->GetText()), "Size");
    EXPECT_EQ(mTable->SetColumnHeaderText(2, WString(u"None")), E_INVALIDARG);
}

} // namespace
} // namespace ZEK
