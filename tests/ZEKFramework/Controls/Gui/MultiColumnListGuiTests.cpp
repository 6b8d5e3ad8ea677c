// A multi-column list in a window on the program's Xvfb, sorted by real
// clicks on its header buttons through XTEST: the rows of both columns take
// the new order, and the selected row's colour moves with its row. The window
// comes from fixtures/MultiColumnList/Application.dsc, whose looks are solid
// colours. The program's other source registers the Xvfb server.
#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <string>
#include <utility>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

// The colours of the fixture's looks.
constexpr std::uint32_t kMultiColumnListGuiGrey = 0x404040;     // the window
constexpr std::uint32_t kMultiColumnListGuiRow = 0xE0E0E0;      // a row, not selected
constexpr std::uint32_t kMultiColumnListGuiSelected = 0xC00000; // a selected row

// The table is at (20, 20) of the 300 x 160 window: two header buttons 100 x
// 20 over two columns 100 wide of rows 20 high.
constexpr Gui::PixelRect kMultiColumnListGuiBackground{10, 145, 280, 10};
constexpr Gui::PixelRect kFirstHeader{70, 30, 1, 1};

// Row row of column column, inset from its edges.
constexpr Gui::PixelRect Cell(int column, int row)
{
    return Gui::PixelRect{25 + 100 * column, 43 + 20 * row, 90, 14};
}

class MultiColumnListGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"MultiColumnList", {u"Gui.Window"}, 300, 160);
        ASSERT_FALSE(HasFatalFailure());
        mTable = Child<LMultiColumnListBox>("table");
        ASSERT_TRUE(mTable);
        ASSERT_EQ(mTable->GetHeaderCount(), 2);
        for (const auto& [first, second] : {std::pair{u"b", u"2"}, std::pair{u"a", u"1"}, std::pair{u"c", u"3"}}) {
            Array<ConstRCPtr<LRefCountedObject>> cells;
            cells.Add(ConstRCPtr<LRefCountedObject>(LStringableString::Create(WString(first))));
            cells.Add(ConstRCPtr<LRefCountedObject>(LStringableString::Create(WString(second))));
            ASSERT_GE(mTable->InsertRow(mTable->GetRowCount(), cells), 0);
        }
        ASSERT_GE(mTable->SelectRows(1, -1, true), 0);
        ASSERT_TRUE(ShowAndWait(
            [&] { return Solid(kMultiColumnListGuiBackground, kMultiColumnListGuiGrey) && SelectedShownAt(1); }));
    }
    void TearDown() override
    {
        mTable = nullptr;
        FixtureWindowTest::TearDown();
    }

    // A column's texts in row order.
    std::string Column(int column) const
    {
        std::string text;
        for (int row = 0; row < mTable->GetRowCount(); ++row) {
            text += Testing::Narrow(mTable->GetCellText(column, row));
        }
        return text;
    }
    // Row row of both columns shows the selection, the other rows do not.
    bool SelectedShownAt(int row) const
    {
        for (int r = 0; r < 3; ++r) {
            for (int column = 0; column < 2; ++column) {
                if (!Solid(Cell(column, r), r == row ? kMultiColumnListGuiSelected : kMultiColumnListGuiRow)) {
                    return false;
                }
            }
        }
        return true;
    }
    std::int32_t SelectedRow()
    {
        const Array<std::uint32_t>& rows = mTable->GetSelectedRows();
        return rows.GetCount() == 1 ? static_cast<std::int32_t>(*rows.GetAt(0)) : -1;
    }

    RCPtr<LMultiColumnListBox> mTable;
};

TEST_F(MultiColumnListGuiTest, ClickingAHeaderSortsTheRowsAndAgainReversesThem)
{
    EXPECT_EQ(Column(0), "bac");

    MoveTo(kFirstHeader);
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return Column(0) == "abc" && SelectedShownAt(0); })) << Column(0);
    EXPECT_EQ(Column(1), "123") << "the second column's rows move with the first's";
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(mTable->GetLastSortColumn(), 0);

    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return Column(0) == "cba" && SelectedShownAt(2); })) << Column(0);
    EXPECT_EQ(Column(1), "321");
    EXPECT_EQ(SelectedRow(), 2);
}

} // namespace
} // namespace ZEK
