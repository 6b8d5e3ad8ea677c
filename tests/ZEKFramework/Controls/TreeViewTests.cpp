// The tree view built by the control factory from a small skin and driven
// through the root window's input records: expanding and collapsing through
// the rows' check boxes and the arrow keys, indentation by depth, inserting
// and removing rows with their parent indexes, selection and check counts
// kept right, and moving whole subtrees.
#include "ZEKFramework/Controls/TreeView.h"

#include "SkinText.h"
#include "SkinnedWindow.h"
#include "Support/ExceptionTextCheck.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;

// The tree at (10, 10), 200 x 100, beside a 15-pixel bar: five row controls
// of 20; each row's check box is 16 wide at its left edge.
constexpr int kTreeRowHeight = 20;
constexpr int kTreeX = 10;
constexpr int kTreeY = 10;
constexpr int kCheckBoxWidth = 16;

constexpr std::uint8_t kKeyLeft = 0x25;
constexpr std::uint8_t kKeyUp = 0x26;
constexpr std::uint8_t kKeyRight = 0x27;
constexpr std::uint8_t kKeyDown = 0x28;

namespace TextSkins = Testing::SkinText;

std::string TreeClasses()
{
    const std::string checkBox = TextSkins::Fixed("checkBox", "Framework.Button", 0, 2, kCheckBoxWidth, 16, -1);
    return TextSkins::Class("Framework.TreeView", TextSkins::Looks(1),
                            TextSkins::TemplateRow("Framework.TreeViewItem", kTreeRowHeight, -1) + ", " +
                                TextSkins::VerticalBar(-1)) +
           ", " + TextSkins::Class("Framework.TreeViewItem", TextSkins::Looks(14), checkBox) + ", " +
           TextSkins::Class("Framework.Button", TextSkins::Looks(14)) + ", " +
           TextSkins::Class("Framework.ScrollBar", TextSkins::Looks(1));
}

// Records the tree's notifications; the check reports with their row and
// value ("NID_ITEM_CHECK_CHANGE:0=1.0").
class TreeLog : public Testing::NotificationRecorder {
protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string entry = Testing::Narrow(notification.GetName());
        if (const auto check = ConstRCPtr<LIndexedDataWithValueParam>::DynamicCast(notification.GetData())) {
            entry += ":" + std::to_string(check->GetIndex()) + "=" + std::to_string(check->GetValue()).substr(0, 3);
        }
        return entry;
    }
};

// A row of a tree to build: its text and its parent's index.
struct TreeNode {
    const char* text;
    int parent;
};

class TreeViewTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(TreeClasses(), Control("tree", "Framework.TreeView", "Std", kTreeX, kTreeY, 200, 100));
        mTree = Find<LTreeView>("tree");
        ASSERT_TRUE(mTree);
        mTree->SetNotFocusable(false);
        mWindow->ProcessIdle(true);
        mLog = new TreeLog();
        for (const WChar* id : {u"NID_SELECTION_CHANGE", u"NID_ITEM_CHECK_CHANGE", u"NID_ITEM_CHECKBOX_CLICKED"}) {
            ASSERT_EQ(mTree->RegisterClient(mLog, id, 0), S_OK);
        }
    }

    void TearDown() override
    {
        mTree->UnregisterClientFromAll(mLog);
        mTree = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // Appends the nodes (in depth-first order) and moves each under its
    // parent; every parent ends expanded, nothing selected.
    void Grow(const std::vector<TreeNode>& nodes)
    {
        for (const TreeNode& node : nodes) {
            ASSERT_GE(mTree->InsertItem(mTree->GetItemCount(), WString(node.text)), 0);
        }
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
            if (nodes[static_cast<std::size_t>(i)].parent >= 0) {
                ASSERT_EQ(mTree->ReparentItem(i, nodes[static_cast<std::size_t>(i)].parent), i);
            }
        }
        mTree->DeselectAll();
        mWindow->ProcessIdle(true);
        mLog->Take();
    }

    // The rows in order, each with "<parent" when it has one: "A B<0 C<1 D".
    std::string Rows() const
    {
        std::string text;
        for (int row = 0; row < mTree->GetItemCount(); ++row) {
            const ConstRCPtr<LRefCountedObject> data = mTree->GetItemData(row);
            text += (row ? " " : "") + (data ? Testing::Narrow(data->ToString()) : std::string("-"));
            if (mTree->GetItemParent(row) >= 0) {
                text += "<" + std::to_string(mTree->GetItemParent(row));
            }
        }
        return text;
    }
    // What the row controls show, top to bottom ("A|B|C|D|").
    std::string Shown() const
    {
        std::string text;
        for (int k = 0; k < mTree->GetItemControlCount(); ++k) {
            text += (k ? "|" : "") + Testing::Narrow(mTree->GetItemControl(k)->GetText());
        }
        return text;
    }
    std::string Selected() const
    {
        std::string text;
        const Array<std::uint32_t>& rows = mTree->GetSelectedItems();
        for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
            text += (i ? "," : "") + std::to_string(*rows.GetAt(i));
        }
        return text;
    }

    // The check box of the k-th row control, wherever its row's indent puts it.
    PointLong CheckBoxPoint(int k) const
    {
        const RCPtr<LTreeViewItem> row = mTree->GetTreeRow(k);
        return PointLong(kTreeX + static_cast<std::int32_t>(row->GetRect().x) + kCheckBoxWidth / 2,
                         kTreeY + k * kTreeRowHeight + 10);
    }
    static PointLong TextPoint(int k) { return PointLong(kTreeX + 150, kTreeY + k * kTreeRowHeight + 10); }

    void Press(const PointLong& p, std::uint32_t modifiers = 0)
    {
        Click(p, modifiers);
        mWindow->ProcessIdle(true);
    }
    void Key(std::uint8_t virtualKey)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, 0)));
        mWindow->ProcessIdle(true);
    }

    RCPtr<LTreeView> mTree;
    RCPtr<TreeLog> mLog;
};

TEST_F(TreeViewTest, DepthsDescendantsAndRemovingASubtree)
{
    Grow({{"A", -1}, {"B", 0}, {"C", 1}, {"D", -1}});
    ASSERT_EQ(Rows(), "A B<0 C<1 D");
    EXPECT_EQ(mTree->GetItemDepth(2), 2);
    EXPECT_EQ(mTree->GetDescendantCount(0), 2);
    EXPECT_EQ(mTree->GetDescendantCount(1), 1);
    EXPECT_EQ(mTree->GetDescendantCount(3), 0);
    EXPECT_TRUE(mTree->IsAncestorItem(0, 2));
    EXPECT_FALSE(mTree->IsAncestorItem(2, 2));
    EXPECT_FALSE(mTree->IsAncestorItem(3, 2));
    // Out of range: -1, 0 and false.
    EXPECT_EQ(mTree->GetItemParent(4), -1);
    EXPECT_EQ(mTree->GetItemDepth(-1), 0);
    EXPECT_EQ(mTree->GetDescendantCount(4), 0);
    EXPECT_FALSE(mTree->IsAncestorItem(0, 4));
    EXPECT_EQ(mTree->GetTreeItemInfo(2).parent, 1);
    EXPECT_TRUE(::ZEK::Test::IsExceptionText(::ZEK::Test::ThrownText([&] { mTree->GetTreeItemInfo(4); }),
                                             "Out of Range", {"row 4 of 4"}, "ZEK::LTreeView::GetTreeItemInfo",
                                             "ZEKFramework/Controls/TreeView.cpp"));
    // A tree is not sorted.
    EXPECT_FALSE(mTree->SortAllItems());
    EXPECT_EQ(mTree->SortItems(0, 4), E_NOTIMPL);
    EXPECT_EQ(Rows(), "A B<0 C<1 D");

    EXPECT_EQ(mTree->GetCheckedCount(), 2) << "A and B are expanded";
    EXPECT_EQ(mTree->RemoveItem(0), 1);
    EXPECT_EQ(Rows(), "D");
    EXPECT_EQ(mTree->GetCheckedCount(), 0);
    EXPECT_EQ(Shown(), "D||||");
    EXPECT_EQ(mTree->RemoveItem(1), E_INVALIDARG);
}

TEST_F(TreeViewTest, TheCheckBoxExpandsAndCollapsesAndTheRowsAreIndentedByDepth)
{
    Grow({{"A", -1}, {"B", 0}, {"C", 1}, {"E", 2}, {"D", -1}});
    ASSERT_EQ(Shown(), "A|B|C|E|D");
    // Indented by depth; only rows with children have a working check box.
    const double left = mTree->GetTreeRow(0)->GetRect().x;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("row control " + std::to_string(k));
        const int depth = k == 4 ? 0 : k;
        EXPECT_EQ(mTree->GetTreeRow(k)->GetRect().x - left, depth * kCheckBoxWidth);
        EXPECT_EQ(mTree->GetTreeRow(k)->GetCheckBox()->IsEnabled(), k < 3);
    }

    // Collapsing B hides C and E; collapsing A hides B too.
    Press(CheckBoxPoint(1));
    EXPECT_FALSE(mTree->IsItemChecked(1));
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_CHECK_CHANGE:1=0.0");
    EXPECT_EQ(Selected(), "1");
    EXPECT_EQ(Shown(), "A|B|D||");
    // B, hidden now, is deselected before A is selected.
    Press(CheckBoxPoint(0));
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_SELECTION_CHANGE NID_ITEM_CHECK_CHANGE:0=0.0");
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(Shown(), "A|D|||");
    EXPECT_EQ(mTree->GetCheckedCount(), 1) << "C stays expanded under collapsed rows";
    EXPECT_EQ(mTree->GetClientExtent().y, 2.0 * kTreeRowHeight);

    // Expanding A again shows B but not B's collapsed subtree.
    Press(CheckBoxPoint(0));
    EXPECT_EQ(mLog->Take(), "NID_ITEM_CHECK_CHANGE:0=1.0");
    EXPECT_EQ(Shown(), "A|B|D||");
    Press(CheckBoxPoint(1));
    EXPECT_EQ(Shown(), "A|B|C|E|D");
    EXPECT_EQ(mTree->GetCheckedCount(), 3);
    mLog->Take();

    // A leaf's check box is disabled: a click on it changes nothing.
    Press(CheckBoxPoint(3));
    EXPECT_FALSE(mTree->IsItemChecked(3));
    EXPECT_EQ(mLog->Take(), "");

    // Showing records in the row controls reports no check change.
    mTree->SetItemChecked(2, false);
    mTree->LayoutRowsFrom(0);
    EXPECT_EQ(mLog->Take(), "");
}

TEST_F(TreeViewTest, KeysExpandCollapseAndSkipCollapsedRows)
{
    Grow({{"A", -1}, {"B", 0}, {"C", 0}, {"D", -1}});
    ASSERT_EQ(mTree->RequestFocus(true), S_OK);
    struct Step {
        std::uint8_t key;
        int current;
        const char* shown;
        const char* events;
    };
    const Step steps[] = {
        {kKeyDown, 0, "A|B|C|D|", "NID_SELECTION_CHANGE"},
        {kKeyLeft, 0, "A|D|||", "NID_ITEM_CHECK_CHANGE:0=0.0"},
        {kKeyLeft, 0, "A|D|||", ""},                     // already collapsed
        {kKeyDown, 3, "A|D|||", "NID_SELECTION_CHANGE"}, // over the hidden rows
        {kKeyRight, 3, "A|D|||", ""},                    // D has no children
        {kKeyUp, 0, "A|D|||", "NID_SELECTION_CHANGE"},
        {kKeyRight, 0, "A|B|C|D|", "NID_ITEM_CHECK_CHANGE:0=1.0"},
        {kKeyDown, 1, "A|B|C|D|", "NID_SELECTION_CHANGE"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key));
        Key(step.key);
        EXPECT_EQ(mTree->GetCurrentRow(), step.current);
        EXPECT_EQ(Selected(), std::to_string(step.current));
        EXPECT_EQ(Shown(), step.shown);
        EXPECT_EQ(mLog->Take(), step.events);
    }
    // Collapsing the row's parent deselects the hidden row.
    Press(CheckBoxPoint(0));
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(mTree->GetSelectedCount(), 1);
}

TEST_F(TreeViewTest, WithoutAutoValueClicksAreOnlyReportedAndExpandingStillWorks)
{
    Grow({{"A", -1}, {"B", 0}, {"D", -1}});
    mTree->SetCheckBoxAutoValue(false);
    Press(CheckBoxPoint(0));
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE NID_ITEM_CHECKBOX_CLICKED:0=1.0");
    EXPECT_TRUE(mTree->IsItemChecked(0));
    EXPECT_EQ(Shown(), "A|B|D||");

    // The owner collapses and expands; the check box notification path is
    // not bound, so the tree changes its records itself.
    mTree->SetItemChecked(0, false);
    mTree->UpdateDescendantVisibility(0);
    mTree->LayoutRowsFrom(0);
    EXPECT_EQ(Shown(), "A|D|||");
    mTree->ExpandItem(0);
    EXPECT_TRUE(mTree->IsItemChecked(0));
    EXPECT_EQ(Shown(), "A|B|D||");
    EXPECT_EQ(mLog->Take(), "");

    // Back to auto value: a click changes the state and reports it.
    mTree->SetCheckBoxAutoValue(true);
    Press(CheckBoxPoint(0));
    EXPECT_EQ(mLog->Take(), "NID_ITEM_CHECK_CHANGE:0=0.0");
    EXPECT_EQ(Shown(), "A|D|||");
}

TEST_F(TreeViewTest, InsertingRenumbersTheParentsOfLaterRows)
{
    Grow({{"A", -1}, {"B", 0}, {"C", 1}, {"D", -1}, {"E", 3}});
    struct Step {
        int row;
        const char* text;
        const char* rows;
    };
    const Step steps[] = {
        {0, "N", "N A B<1 C<2 D E<4"},           // before everything: top level
        {3, "M", "N A B<1 M<2 C<2 D E<5"},       // before C: B's child
        {2, "L", "N A L<1 B<1 M<3 C<3 D E<6"},   // before B: A's child
        {8, "Z", "N A L<1 B<1 M<3 C<3 D E<6 Z"}, // at the end: top level
        {7, "Y", "N A L<1 B<1 M<3 C<3 D Y<6 E<6 Z"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(mTree->InsertItem(step.row, WString(step.text)), step.row);
        EXPECT_EQ(Rows(), step.rows);
    }
    EXPECT_EQ(mTree->GetDescendantCount(1), 4);
    EXPECT_EQ(mTree->InsertItem(11, WString(u"X")), E_INVALIDARG);

    // A row inserted under a collapsed row is hidden with its siblings.
    Press(CheckBoxPoint(1));
    ASSERT_EQ(Shown(), "N|A|D|Y|E");
    ASSERT_EQ(mTree->InsertItem(3, WString(u"K")), 3);
    EXPECT_TRUE(mTree->IsItemHidden(3));
    EXPECT_EQ(Shown(), "N|A|D|Y|E");
}

TEST_F(TreeViewTest, RemovingASubtreeKeepsTheSelectionAndCheckCountsRight)
{
    Grow({{"A", -1}, {"B", 0}, {"C", 1}, {"D", -1}, {"E", -1}});
    // B, C and E selected by the owner; E last, so it is the anchor and
    // current row.
    mTree->SelectRange(1, 2, true);
    mTree->SelectRange(4, 4, false);
    ASSERT_EQ(Selected(), "1,2,4");
    ASSERT_EQ(mTree->GetCurrentRow(), 4);

    EXPECT_EQ(mTree->RemoveItem(0), 2);
    EXPECT_EQ(Rows(), "D E");
    EXPECT_EQ(Selected(), "1");
    EXPECT_EQ(mTree->GetSelectedCount(), 1);
    EXPECT_EQ(mTree->GetAnchorRow(), 1);
    EXPECT_EQ(mTree->GetCurrentRow(), 1);
    EXPECT_EQ(mTree->GetCheckedCount(), 0);
    // The keys go on from the right row.
    mLog->Take();
    Key(kKeyUp);
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(mLog->Take(), "NID_SELECTION_CHANGE");

    // A record erased directly takes its subtree along and renumbers the rest.
    ASSERT_EQ(mTree->InsertItem(2, WString(u"F")), 2);
    ASSERT_EQ(mTree->InsertItem(3, WString(u"G")), 3);
    ASSERT_EQ(mTree->ReparentItem(2, 1), 2);
    ASSERT_EQ(mTree->ReparentItem(3, 2), 3);
    ASSERT_EQ(Rows(), "D E F<1 G<2");
    ASSERT_EQ(mTree->InsertItem(0, WString(u"H")), 0);
    ASSERT_EQ(Rows(), "H D E F<2 G<3");
    EXPECT_EQ(mTree->EraseItemRecord(3), S_OK);
    EXPECT_EQ(Rows(), "H D E");
    EXPECT_EQ(mTree->EraseItemRecord(3), E_INVALIDARG);
}

TEST_F(TreeViewTest, ReparentingMovesWholeSubtrees)
{
    const std::vector<TreeNode> tree = {{"A", -1}, {"B", 0}, {"C", 1}, {"D", -1}, {"E", 3}};
    struct Case {
        int item;
        int parent;
        int result;
        const char* rows;
    };
    const Case cases[] = {
        {1, 3, 3, "A D E<1 B<1 C<3"},   // B with C under a later row
        {3, 0, 3, "A B<0 C<1 D<0 E<3"}, // D with E under the row above
        {1, -1, 3, "A D E<1 B C<3"},    // B with C to the top level
        {2, 0, 2, "A B<0 C<0 D E<3"},   // C up a level: A's last child
        {4, 0, 3, "A B<0 C<1 E<0 D"},   // a leaf moves up behind A's subtree
        {0, 3, 0, "A B<0 C<1 D E<3"},   // the first row stays
        {1, 0, 1, "A B<0 C<1 D E<3"},   // already there
        // A row under itself or its own descendant, indexes out of range.
        {1, 1, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {0, 2, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {1, 2, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {5, 0, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {-1, 0, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {1, 5, E_INVALIDARG, "A B<0 C<1 D E<3"},
        {1, -2, E_INVALIDARG, "A B<0 C<1 D E<3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item) + " under " + std::to_string(c.parent));
        mTree->RemoveAllItems();
        Grow(tree);
        // The new parent starts collapsed and ends expanded.
        if (c.parent == 3) {
            mTree->SetItemChecked(3, false);
            mTree->UpdateDescendantVisibility(3);
        }
        EXPECT_EQ(mTree->ReparentItem(c.item, c.parent), c.result);
        EXPECT_EQ(Rows(), c.rows);
        if (c.result >= 0 && c.parent >= 0 && c.result != c.item) {
            EXPECT_TRUE(mTree->IsItemChecked(mTree->GetItemParent(c.result)));
        }
        // Every row is shown (all parents are expanded) but E when D, left
        // alone, stays collapsed.
        const bool collapsedD = c.parent == 3 && (c.result == E_INVALIDARG || c.item == 0);
        for (int row = 0; row < mTree->GetItemCount(); ++row) {
            EXPECT_EQ(mTree->IsItemHidden(row), collapsedD && row == 4) << row;
        }
    }
    // Selection and check states move with their rows.
    mTree->RemoveAllItems();
    Grow(tree);
    ASSERT_EQ(mTree->SelectRange(2, -1, true), 2);
    ASSERT_EQ(mTree->ReparentItem(1, -1), 3);
    EXPECT_EQ(Selected(), "4");
    EXPECT_TRUE(mTree->IsItemChecked(3));
    EXPECT_EQ(mTree->GetCheckedCount(), 3);
    EXPECT_EQ(Shown(), "A|D|E|B|C");
}

} // namespace
} // namespace ZEK
