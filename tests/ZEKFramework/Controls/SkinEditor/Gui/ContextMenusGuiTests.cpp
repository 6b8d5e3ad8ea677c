// The editor's context menus with real input over an application whose own
// skin has none: a right click on a row or a name box opens the editor
// skin's menu at the pointer over the row clicked, and its item, clicked,
// does its work: the application editor's and the child view's open the
// control editor of the row's control, the part and non-client list panels'
// rename through the rename dialog answered with typed keys.
#include "AppEditDlgGuiTest.h"
#include "ListRows.h"
#include "ModalGui.h"

#include "Support/DockPlacements.h"
#include "Support/Gui/Pixels.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

// Only the keysym names; Xlib's macros would break the headers above.
#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

// The editor skin's menu rows: plain and highlighted.
constexpr std::uint32_t kMenuRow = 0xFFFFFF;
constexpr std::uint32_t kMenuRowHighlighted = 0xCFE0F7;

// The open control editor of the control named name; null for none.
ConstRCPtr<LControlEditDlg> OpenEditorOf(const char* name)
{
    for (std::uint32_t i = 0; i < LControlEditDlg::GetOpenEditorCount(); ++i) {
        const ConstRCPtr<LControlEditDlg> editor = LControlEditDlg::GetOpenEditor(i);
        if (editor && editor->GetWorkingDescriptor() && Narrow(editor->GetWorkingDescriptor()->GetName()) == name) {
            return editor;
        }
    }
    return nullptr;
}

// The context menu of owner that is open (not closed yet); null for none.
RCPtr<LPopupMenu> OpenPopupOf(const LControl& owner)
{
    for (std::uint32_t i = 0; i < owner.GetChildCount(); ++i) {
        const RCPtr<LPopupMenu> popup = RCPtr<LPopupMenu>::Downcast(ConstCastRCPtr(owner.GetChildAt(i)));
        if (popup && popup->GetName() == WString(u"contextMenu") && !popup->IsClosed()) {
            return popup;
        }
    }
    return nullptr;
}

class ContextMenusGuiTest : public AppEditDlgGuiTest {
protected:
    // The middle of control in its window's client area.
    static PointLong Middle(const LControl& control)
    {
        const PointDouble origin = control.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(std::lround(origin.x + control.GetRect().width / 2)),
                         static_cast<std::int32_t>(std::lround(origin.y + control.GetRect().height / 2)));
    }

    // Right-clicks the middle of control and waits for the popup "contextMenu"
    // of owner, shown with its rows drawn; null when none came. The popup's
    // corner lies at the pointer; its first row is in the menu's colours.
    RCPtr<LPopupMenu> OpenMenu(const LControl& control, const LControl& owner)
    {
        const PointLong at = Middle(control);
        PointAt(control);
        mInput->Click(3);
        RCPtr<LPopupMenu> popup;
        const bool shown = RunUntil([&] {
            popup = OpenPopupOf(owner);
            return popup && popup->IsVisible() && RowIsDrawn(*popup, 0);
        });
        EXPECT_TRUE(shown) << "no context menu came";
        if (!shown) {
            return nullptr;
        }
        EXPECT_TRUE(RunUntil([&] { return popup->HasFocus(); })) << "the menu takes the keys";
        const PointDouble corner = popup->GetPositionInRoot();
        EXPECT_EQ(static_cast<std::int32_t>(corner.x), at.x);
        EXPECT_EQ(static_cast<std::int32_t>(corner.y), at.y);
        return popup;
    }

    // Whether the blank start of the popup's row (left of its text) shows a
    // menu row's colour, plain or highlighted.
    bool RowIsDrawn(const LPopupMenu& popup, std::int32_t row) const
    {
        const RCPtr<LControl> item = ShownRowControl(popup, row);
        OSWindow* window = item ? WindowOf(*item) : nullptr;
        if (!window || item->GetRect().height <= 4) {
            return false;
        }
        const PointDouble origin = item->GetPositionInRoot();
        // The row's start, left of its text (12 pixels in).
        const ZEK::Test::PixelRect strip{static_cast<int>(origin.x) + 2, static_cast<int>(origin.y) + 3, 8,
                                         static_cast<int>(item->GetRect().height) - 6};
        const auto id = static_cast<ZEK::Test::XWindowId>(window->GetSystemWindowId());
        return ZEK::Test::IsSolidColour(*mX, id, strip, ZEK::Test::Rgb::FromHex(kMenuRow)) ||
               ZEK::Test::IsSolidColour(*mX, id, strip, ZEK::Test::Rgb::FromHex(kMenuRowHighlighted));
    }

    // Clicks the popup's row: moved onto it, the row highlighted, then a
    // click; true once the popup has closed.
    bool ChooseItem(const LPopupMenu& popup, std::int32_t row)
    {
        const RCPtr<LControl> item = ShownRowControl(popup, row);
        if (!item) {
            return false;
        }
        PointAt(*item);
        if (!RunUntil([&] { return popup.GetCurrentRow() == row; })) {
            return false;
        }
        mInput->Click();
        return RunUntil([&] { return popup.IsClosed(); });
    }

    // Right-clicks the name box of a panel, chooses its rename item and
    // answers the rename dialog with newName typed and OK clicked.
    void RenameThroughTheMenu(const LComboBox& nameBox, const char* itemLabel,
                              std::initializer_list<unsigned long> keys)
    {
        const RCPtr<LPopupMenu> popup = OpenMenu(*nameBox.GetTextBox(), nameBox);
        ASSERT_TRUE(popup);
        ASSERT_EQ(popup->GetItemCount(), 1);
        EXPECT_EQ(Narrow(popup->GetMenu()->GetItem(0)->GetLabel()), itemLabel);
        ModalGui modal(*app, *mInput);
        EXPECT_TRUE(modal.Answer<LRenameSkinDlg>([&] { ASSERT_TRUE(ChooseItem(*popup, 0)); },
                                                 [&](LRenameSkinDlg& dialog) {
                                                     const RCPtr<LControl> field =
                                                         dialog.GetChild(WString(u"textBoxNewSkinName"));
                                                     const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
                                                     ASSERT_TRUE(field && ok);
                                                     ASSERT_TRUE(modal.TypeOver(*field, keys));
                                                     ASSERT_TRUE(modal.ClickOn(*ok));
                                                 }));
    }
};

TEST_F(ContextMenusGuiTest, TheChildrenMenuOfTheApplicationEditorOpensTheRightClickedRowsEditor)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LAppChildrenPanel> panel =
        RCPtr<LAppChildrenPanel>::Downcast(FindDescendant(*editor, WString(u"panelAppChildren")));
    ASSERT_TRUE(panel);
    const RCPtr<LMultiColumnListBox> list = panel->GetList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCurrentRow(), 0);
    ASSERT_EQ(Narrow(list->GetCellText(1, 1)), "dialogAbout");
    const RCPtr<LControl> row = ShownRowControl(*list->GetColumn(1), 1);
    ASSERT_TRUE(row);

    const RCPtr<LPopupMenu> popup = OpenMenu(*row, *panel);
    ASSERT_TRUE(popup);
    EXPECT_EQ(list->GetCurrentRow(), 1) << "the row clicked is the menu's";
    ASSERT_EQ(popup->GetItemCount(), 2);
    ASSERT_TRUE(ChooseItem(*popup, 0));
    EXPECT_TRUE(RunUntil([] { return static_cast<bool>(OpenEditorOf("dialogAbout")); }));
    EXPECT_FALSE(OpenEditorOf("mainControl"));
}

TEST_F(ContextMenusGuiTest, TheChildViewsMenuOpensTheRightClickedChildsEditor)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LAppChildrenPanel> panel =
        RCPtr<LAppChildrenPanel>::Downcast(FindDescendant(*editor, WString(u"panelAppChildren")));
    ASSERT_TRUE(panel);
    const RCPtr<LControl> mainRow = ShownRowControl(*panel->GetList()->GetColumn(1), 0);
    ASSERT_TRUE(mainRow);
    const RCPtr<LPopupMenu> appMenu = OpenMenu(*mainRow, *panel);
    ASSERT_TRUE(appMenu);
    ASSERT_TRUE(ChooseItem(*appMenu, 0));
    RCPtr<LControlEditDlg> mainEditor;
    ASSERT_TRUE(RunUntil([&] {
        mainEditor = ConstCastRCPtr(OpenEditorOf("mainControl"));
        return static_cast<bool>(mainEditor);
    }));
    ASSERT_TRUE(ShowWithFocus(*mainEditor));

    const RCPtr<LControlEditStringPropertyPanel> children =
        RCPtr<LControlEditStringPropertyPanel>::Downcast(FindDescendant(*mainEditor, WString(u"panelViewChildren")));
    ASSERT_TRUE(children);
    const RCPtr<LMultiColumnListBox> list = children->GetList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetRowCount(), 2);
    const std::int32_t statusRow = Narrow(list->GetCellText(1, 0)) == "status" ? 0 : 1;
    ASSERT_EQ(Narrow(list->GetCellText(1, statusRow)), "status");
    const RCPtr<LControl> row = ShownRowControl(*list->GetColumn(1), statusRow);
    ASSERT_TRUE(RunUntil([&] { return row->GetRect().height > 0; }));

    // Escape closes the menu and leaves the editor open.
    const RCPtr<LPopupMenu> dismissed = OpenMenu(*row, *children);
    ASSERT_TRUE(dismissed);
    mInput->TapKey(XK_Escape);
    ASSERT_TRUE(RunUntil([&] { return dismissed->IsClosed(); }));
    EXPECT_FALSE(mainEditor->IsEnded());
    EXPECT_EQ(OpenEditorOf("mainControl").Get(), mainEditor.Get());

    // Clicked in the row's other cell, far enough not to make a double click.
    const RCPtr<LControl> classCell = ShownRowControl(*list->GetColumn(0), statusRow);
    ASSERT_TRUE(classCell);
    const RCPtr<LPopupMenu> popup = OpenMenu(*classCell, *children);
    ASSERT_TRUE(popup);
    EXPECT_EQ(list->GetCurrentRow(), statusRow);
    ASSERT_EQ(popup->GetItemCount(), 1);
    EXPECT_EQ(Narrow(popup->GetMenu()->GetItem(0)->GetLabel()), "Edit Child Control");
    ASSERT_TRUE(ChooseItem(*popup, 0));
    EXPECT_TRUE(RunUntil([] { return static_cast<bool>(OpenEditorOf("status")); }));
    EXPECT_FALSE(OpenEditorOf("label"));
}

TEST_F(ContextMenusGuiTest, ThePartPanelsNameBoxMenuRenamesThePartWithTypedKeys)
{
    const ConstRCPtr<LColorizer> red =
        LColorizer::GetGenerated(ColorT<float>(1, 0, 0, 1), LColorizer::kSolid, ColorT<float>(0, 0, 0, 0), 0, 0, 0, 0);
    const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::GetOrCreateFill(
        WString(u"Test.Menu.Before"), red, 4, 4, kResizeStretch, 1.0f, LImageLocation());
    ASSERT_TRUE(part);
    const RCPtr<LPartEditPanel> panel =
        RCPtr<LPartEditPanel>::Downcast(CreateEditorPanel(WString(LPartEditPanel::kClassName), 320, 520));
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetPart(part), S_OK);
    ASSERT_TRUE(ShowWithFocus(*panel));

    RenameThroughTheMenu(*panel->GetNameBox(), "Rename Part...", {XK_t, XK_e, XK_a, XK_l});
    EXPECT_EQ(Narrow(part->GetName()), "teal");
    EXPECT_EQ(LVisualPartDescriptor::FindByName(WString(u"teal"), false), part);
    EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), "teal");
}

TEST_F(ContextMenusGuiTest, TheNonClientListPanelsNameBoxMenuRenamesTheListWithTypedKeys)
{
    const ConstRCPtr<LColorizer> grey = LColorizer::GetGenerated(ColorT<float>(0.5f, 0.5f, 0.5f, 1), LColorizer::kSolid,
                                                                 ColorT<float>(0, 0, 0, 0), 0, 0, 0, 0);
    LNonClientList::DockedPartArray edges;
    edges.Add(LDockedPart::GetOrCreate(
        LVisualPartDescriptor::GetGeneratedForFill(grey, 1, 1, kResizeStretch, 1.0f, LImageLocation()),
        ZEK::Test::Placement(1 | 2 | 4, 0, 0, 0, 0, std::nullopt, 1)));
    const ConstRCPtr<LNonClientList> list = LNonClientList::GetOrCreate(WString(u"Test.Menu.Frame"), edges);
    ASSERT_TRUE(list);
    const RCPtr<LNonClientListEditPanel> panel = RCPtr<LNonClientListEditPanel>::Downcast(
        CreateEditorPanel(WString(LNonClientListEditPanel::kClassName), 320, 700));
    ASSERT_TRUE(panel);
    panel->SetNonClientList(list, false, false);
    ASSERT_TRUE(ShowWithFocus(*panel));

    RenameThroughTheMenu(*panel->GetNameBox(), "Rename NonClientList...", {XK_f, XK_r, XK_a, XK_m, XK_e});
    EXPECT_EQ(Narrow(list->GetName()), "frame");
    EXPECT_EQ(Narrow(panel->GetNameBox()->GetText()), "frame");
}

} // namespace
} // namespace ZEK::Testing
