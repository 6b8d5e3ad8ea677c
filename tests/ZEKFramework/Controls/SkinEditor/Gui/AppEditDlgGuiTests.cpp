// The application editor on the program's own X server, opened as the
// application's request opens it and edited with real input, as a person
// edits an application: the application renamed by typed keys and a skin
// chosen with a click; a skin added through its modal dialog; the main
// window's label reached through the editors' Go To menus and recoloured in
// its look panel while the running window shows it; and the control editors'
// navigation to the parent and back to a child.
#include "AppEditDlgGuiTest.h"
#include "ListRows.h"
#include "ModalGui.h"

#include "Support/Gui/Pixels.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

class AppEditDlgJourneyGuiTest : public AppEditDlgGuiTest {
protected:
    // Whether the window of above lies above the window of below on the
    // screen.
    bool IsAbove(const LControl& above, const LControl& below) const
    {
        const auto aboveId = static_cast<ZEK::Test::XWindowId>(WindowOf(above)->GetSystemWindowId());
        const auto belowId = static_cast<ZEK::Test::XWindowId>(WindowOf(below)->GetSystemWindowId());
        // Bottom to top.
        const std::vector<ZEK::Test::XWindowId> children = ZEK::Test::ChildWindows(*mX, mX->Root());
        int abovePlace = -1;
        int belowPlace = -1;
        for (std::size_t i = 0; i < children.size(); ++i) {
            abovePlace = children[i] == aboveId ? static_cast<int>(i) : abovePlace;
            belowPlace = children[i] == belowId ? static_cast<int>(i) : belowPlace;
        }
        return belowPlace >= 0 && abovePlace > belowPlace;
    }

    // Whether the pixels of rect of control's window are all colour.
    ::testing::AssertionResult IsSolid(const LControl& control, ZEK::Test::PixelRect rect, std::uint32_t colour) const
    {
        return ZEK::Test::IsSolidColour(*mX, static_cast<ZEK::Test::XWindowId>(WindowOf(control)->GetSystemWindowId()),
                                        rect, ZEK::Test::Rgb::FromHex(colour));
    }
};

TEST_F(AppEditDlgGuiTest, TheApplicationIsRenamedByKeysAndASkinChosenByAClick)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LTextBox> name =
        RCPtr<LTextBox>::Downcast(editor->GetChild(WString(u"panelAppName"))->GetChild(WString(u"textBox")));
    ASSERT_TRUE(name);

    ClickOn(*name);
    ASSERT_TRUE(RunUntil([&] { return name->HasFocus(); }));
    mInput->TapKey(XK_End);
    for (const unsigned long key : {XK_2, XK_Return}) {
        mInput->TapKey(key);
    }
    ASSERT_TRUE(RunUntil([&] { return Narrow(editor->GetEditedDescriptor()->GetName()) == "Demo2"; }))
        << Narrow(editor->GetEditedDescriptor()->GetName());
    EXPECT_EQ(Narrow(editor->GetTitleText()), "Edit Application: Demo2(*)");
    EXPECT_TRUE(editor->HasUnexportedChanges());

    const RCPtr<LAppSkinsPanel> skins = RCPtr<LAppSkinsPanel>::Downcast(
        editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins")));
    ASSERT_TRUE(skins);
    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LMultiColumnListBox>::Downcast(skins->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(list);
    const std::int32_t other = skins->GetSelectedIndex() == 0 ? 1 : 0;
    const RCPtr<LControl> row = ShownRowControl(*list->GetColumn(0), other);
    ASSERT_TRUE(row);
    ClickOn(*row);
    EXPECT_TRUE(RunUntil([&] { return skins->GetSelectedIndex() == other; }));
}

TEST_F(AppEditDlgJourneyGuiTest, ASkinIsAddedThroughItsModalDialogByKeysAndClicks)
{
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LAppSkinsPanel> skins = RCPtr<LAppSkinsPanel>::Downcast(
        editor->GetChild(WString(u"panelSkinAndFont"))->GetChild(WString(u"panelSkins")));
    ASSERT_TRUE(skins);
    const RCPtr<LButton> add = RCPtr<LButton>::Downcast(skins->GetChild(WString(u"buttonAddSkin")));
    const RCPtr<LMultiColumnListBox> list =
        RCPtr<LMultiColumnListBox>::Downcast(skins->GetChild(WString(u"multiColumnListBox")));
    ASSERT_TRUE(add && list);
    const std::uint32_t before = editor->GetEditedDescriptor()->GetAppSkins().GetCount();
    ASSERT_EQ(list->GetRowCount(), static_cast<std::int32_t>(before));

    // The dialog runs its loop inside the click's handler; the person's part
    // is played inside that loop.
    ModalGui modal(*app, *mInput);
    ASSERT_TRUE(modal.Answer<LAddEditAppSkinDlg>(
        [&] { ClickOn(*add); },
        [&](LAddEditAppSkinDlg& dialog) {
            const RCPtr<LTextBox> name = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxSkinName")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(name && ok);
            ASSERT_TRUE(modal.TypeOver(*name, {}));
            mInput->TapKey(XK_n, ZEK::Test::kShift);
            for (const unsigned long key : {XK_i, XK_g, XK_h, XK_t}) {
                mInput->TapKey(key);
            }
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(name->GetText()) == "Night"; })) << Narrow(name->GetText());
            ASSERT_TRUE(modal.ClickOn(*ok));
        }));
    const AppSkinName night(WString(u"Night"), WStringArray());
    ASSERT_TRUE(editor->GetEditedDescriptor()->FindAppSkin(night));

    // In the model beside the others (the application's too) and listed
    // with them.
    EXPECT_EQ(editor->GetEditedDescriptor()->GetAppSkins().GetCount(), before + 1);
    EXPECT_TRUE(app->GetControlFactory()->GetApplicationDescriptor()->FindAppSkin(night));
    ASSERT_EQ(list->GetRowCount(), static_cast<std::int32_t>(before + 1));
    std::int32_t row = -1;
    for (std::int32_t r = 0; r < list->GetRowCount(); ++r) {
        if (Narrow(list->GetCellText(0, r)) == "Night") {
            row = r;
        }
    }
    EXPECT_GE(row, 0) << "no row shows the new skin";
    EXPECT_TRUE(editor->HasUnexportedChanges());
    EXPECT_EQ(Narrow(editor->GetTitleText()), "Edit Application: Demo(*)");
}

TEST_F(AppEditDlgJourneyGuiTest, TheMainWindowsLabelIsRecolouredInItsEditorAndTheEditorsGoToParentAndChild)
{
    // The main window below the editors' menus, tabs and colour panel.
    ShowMainWindow(0, 560);
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControl> mainControl = ConstCastRCPtr(app->GetFirstRootWindow()->GetRootControl());
    const RCPtr<LControl> label = mainControl->GetChild(WString(u"label"));
    ASSERT_TRUE(label && mainControl->GetChild(WString(u"status")));
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());

    // Go To > Top-Level Control > mainControl: the editor of the running main
    // control, as the application shows its own skin.
    ASSERT_TRUE(ChooseFromMenuBar(*editor->GetMainMenu(), LAppEditDlg::kGotoMenu, {LAppEditDlg::kGotoChildItem, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 1; }));
    const RCPtr<LControlEditDlg> mainEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(0));
    EXPECT_EQ(mainEditor->GetRuntimeControl().Get(), mainControl.Get());
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus(); }));

    // Its Go To > Child Control > label.
    const RCPtr<LMainMenu> mainEditorMenu = RCPtr<LMainMenu>::Downcast(mainEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(mainEditorMenu);
    ASSERT_TRUE(ChooseFromMenuBar(*mainEditorMenu, 1, {1, 0}));
    ASSERT_TRUE(RunUntil([&] { return LControlEditDlg::GetOpenEditorCount() == 2; }));
    const RCPtr<LControlEditDlg> labelEditor = ConstCastRCPtr(LControlEditDlg::GetOpenEditor(1));
    EXPECT_EQ(labelEditor->GetRuntimeControl().Get(), label.Get());
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*labelEditor)->HasFocus(); }));

    // The skin and looks page; its look panel's text section opens.
    const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(labelEditor->GetChild(WString(u"tabControl")));
    ASSERT_TRUE(tabs);
    const RCPtr<LControl> looksTab = tabs->GetTabButton(WString(u"looklist"));
    ASSERT_TRUE(looksTab);
    ClickOn(*looksTab);
    ASSERT_TRUE(RunUntil([&] { return Narrow(tabs->GetSelectedTabName()) == "looklist"; }));
    const RCPtr<LTabControl> lookTabs =
        RCPtr<LTabControl>::Downcast(tabs->GetPage(WString(u"looklist"))->GetChild(WString(u"tabControl")));
    ASSERT_TRUE(lookTabs);
    const RCPtr<LControl> textSection = lookTabs->GetPage(WString(u"originalLook"))
                                            ->GetChild(WString(u"panelTextDescriptor"))
                                            ->GetChild(WString(u"panelEditTextDescriptor"));
    ASSERT_TRUE(textSection);
    const RCPtr<LColorizerColorSelectorPanel> colour = RCPtr<LColorizerColorSelectorPanel>::Downcast(
        textSection->GetChild(WString(u"colorSelectorPanelFontPartColorizor")));
    ASSERT_TRUE(colour && colour->GetComboBox());
    ASSERT_TRUE(RunUntil([&] { return colour->IsVisible() && !textSection->IsExpanding(1); }));

    // The running window in front of the editors: the middle of the label's
    // text (full blocks) shows the look's text colour.
    const PointDouble labelAt = label->GetPositionInRoot();
    const ZEK::Test::PixelRect inText{static_cast<int>(labelAt.x + label->GetRect().width / 2) - 3,
                                      static_cast<int>(labelAt.y + label->GetRect().height / 2) - 3, 6, 6};
    ASSERT_EQ(app->GetMainWindow()->BringToTop(), S_OK);
    ASSERT_TRUE(RunUntil([&] { return IsSolid(*label, inText, 0x202020); }))
        << IsSolid(*label, inText, 0x202020).message();

    // Aqua, the third named colour, chosen for the text: the running label
    // shows it at once, and both editors count the edit.
    const RCPtr<LComboBox> named = colour->GetComboBox();
    ClickOn(*named);
    ASSERT_TRUE(RunUntil([&] { return named->IsDropDownShown(); }));
    RCPtr<LControl> aqua;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(aqua = ShownRowControl(*named->GetListBox(), 2)); }));
    ClickOn(*aqua);
    // The list opened with its editor in front of the running window, which
    // comes back in front to be read.
    ASSERT_TRUE(RunUntil([&] { return !named->IsDropDownShown(); }));
    ASSERT_EQ(app->GetMainWindow()->BringToTop(), S_OK);
    EXPECT_TRUE(RunUntil([&] { return IsSolid(*label, inText, 0x00FFFF); }))
        << IsSolid(*label, inText, 0x00FFFF).message();
    EXPECT_EQ(Narrow(labelEditor->GetText()).rfind("(*1) ", 0), 0u) << Narrow(labelEditor->GetText());
    EXPECT_TRUE(editor->HasUnexportedChanges());

    // Go To > Parent Control: the open editor of the running main control
    // comes forward; no other opens.
    const RCPtr<LMainMenu> labelEditorMenu = RCPtr<LMainMenu>::Downcast(labelEditor->GetChild(WString(u"mainMenu")));
    ASSERT_TRUE(labelEditorMenu);
    ASSERT_TRUE(ChooseFromMenuBar(*labelEditorMenu, 1, {0}));
    ASSERT_TRUE(RunUntil([&] { return IsAbove(*mainEditor, *labelEditor); }));
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_EQ(mainEditor->GetRuntimeControl().Get(), mainControl.Get());

    // Raising a window asks the window manager to activate it; with none on
    // this server, the test gives it the keyboard as a window manager would.
    mInput->Focus(static_cast<ZEK::Test::XWindowId>(WindowOf(*mainEditor)->GetSystemWindowId()));
    ASSERT_TRUE(RunUntil([&] { return WindowOf(*mainEditor)->HasFocus(); }));

    // And back down: Go To > Child Control > label brings the label's open
    // editor forward again, the first child of two chosen.
    ASSERT_TRUE(ChooseFromMenuBar(*mainEditorMenu, 1, {1, 0}));
    ASSERT_TRUE(RunUntil([&] { return IsAbove(*labelEditor, *mainEditor); }));
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_EQ(labelEditor->GetRuntimeControl().Get(), label.Get());
}

TEST_F(AppEditDlgJourneyGuiTest, ValuesTypedOnTheControlEditorsPagesReachTheFieldsAndTheRunningControl)
{
    ShowMainWindow(0, 560);
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControl> label =
        ConstCastRCPtr(app->GetFirstRootWindow()->GetRootControl())->GetChild(WString(u"label"));
    ASSERT_TRUE(label);
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const RCPtr<LControlEditDlg> labelEditor = ConstCastRCPtr(LControlEditDlg::OpenControlEditorForControl(label));
    ASSERT_TRUE(labelEditor);
    ASSERT_TRUE(ShowWithFocus(*labelEditor));
    const RCPtr<LTabControl> tabs = RCPtr<LTabControl>::Downcast(labelEditor->GetChild(WString(u"tabControl")));
    ASSERT_TRUE(tabs);

    // The middle of the label's text (full blocks) in the running window.
    const auto textShows = [&](std::uint32_t colour) {
        const PointDouble at = label->GetPositionInRoot();
        const ZEK::Test::PixelRect inText{static_cast<int>(at.x + label->GetRect().width / 2) - 3,
                                          static_cast<int>(at.y + label->GetRect().height / 2) - 3, 6, 6};
        return IsSolid(*label, inText, colour);
    };
    const auto page = [&](const char16_t* name) { return tabs->GetPage(WString(name)); };
    // The text colour's selector in the original look's text section.
    const auto textColour = [&] {
        const RCPtr<LTabControl> lookTabs =
            RCPtr<LTabControl>::Downcast(page(u"looklist")->GetChild(WString(u"tabControl")));
        const RCPtr<LControl> section = lookTabs ? lookTabs->GetPage(WString(u"originalLook"))
                                                       ->GetChild(WString(u"panelTextDescriptor"))
                                                       ->GetChild(WString(u"panelEditTextDescriptor"))
                                                 : RCPtr<LControl>();
        return section ? RCPtr<LColorizerColorSelectorPanel>::Downcast(
                             section->GetChild(WString(u"colorSelectorPanelFontPartColorizor")))
                       : RCPtr<LColorizerColorSelectorPanel>();
    };
    // The left offset of the original look's client area.
    const auto clientOffsetLeft = [&] {
        const RCPtr<LTabControl> lookTabs =
            RCPtr<LTabControl>::Downcast(page(u"looklist")->GetChild(WString(u"tabControl")));
        return lookTabs ? RCPtr<LNumericUpDown>::Downcast(lookTabs->GetPage(WString(u"originalLook"))
                                                              ->GetChild(WString(u"panelClientAreaDefinition"))
                                                              ->GetChild(WString(u"panelClientPosition"))
                                                              ->GetChild(WString(u"panelEditPosition"))
                                                              ->GetChild(WString(u"numericUpDownClientOffsetLeft")))
                        : RCPtr<LNumericUpDown>();
    };
    const auto textBoxOf = [](const RCPtr<LControl>& field) {
        const RCPtr<LNumericUpDown> upDown = RCPtr<LNumericUpDown>::Downcast(field);
        return upDown ? RCPtr<LControl>(upDown->GetTextBox().Get()) : field;
    };

    struct Key {
        unsigned long symbol;
        unsigned modifiers;
    };
    const Key F{XK_f, ZEK::Test::kShift};
    const struct {
        const char* what;
        const char16_t* tab;
        std::function<RCPtr<LControl>()> field;
        std::vector<Key> keys;
        std::string shown;
        std::function<::testing::AssertionResult()> applied;
    } cases[] = {
        {"the layout's absolute x size",
         u"layout",
         [&] {
             return textBoxOf(page(u"layout")
                                  ->GetChild(WString(u"xSizeToControl"))
                                  ->GetChild(WString(u"relativeAbsolutePanel"))
                                  ->GetChild(WString(u"numericUpDownAbsSize")));
         },
         {{XK_1, 0}, {XK_2, 0}, {XK_3, 0}, {XK_Tab, 0}},
         "123",
         [&] {
             return label->GetRect().width == 123.0
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "the label is " << label->GetRect().width << " wide";
         }},
        {"the text colour's hex box",
         u"looklist",
         [&] { return RCPtr<LControl>(textColour()->GetHexTextBox().Get()); },
         {F, F, {XK_0, 0}, {XK_0, 0}, F, F, {XK_0, 0}, {XK_0, 0}, {XK_Return, 0}},
         "FF00FF00",
         [&] { return textShows(0x00FF00); }},
        {"the text colour's red",
         u"looklist",
         [&] { return textBoxOf(textColour()->GetChannel(0)); },
         {{XK_2, 0}, {XK_5, 0}, {XK_5, 0}, {XK_Tab, 0}},
         "255",
         [&] { return textShows(0xFFFF00); }},
        {"the look's left client offset",
         u"looklist",
         [&] { return textBoxOf(clientOffsetLeft()); },
         {{XK_4, 0}, {XK_Tab, 0}},
         "4",
         [&] {
             const RCPtr<LNumericUpDown> field = clientOffsetLeft();
             return field && field->GetValue() == 4.0 ? ::testing::AssertionSuccess()
                                                      : ::testing::AssertionFailure() << "the offset did not take 4";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The editor in front with the keyboard, given as a window manager
        // would (none runs on this server).
        ASSERT_EQ(WindowOf(*labelEditor)->BringToTop(), S_OK);
        mInput->Focus(static_cast<ZEK::Test::XWindowId>(WindowOf(*labelEditor)->GetSystemWindowId()));
        ASSERT_TRUE(RunUntil([&] { return WindowOf(*labelEditor)->HasFocus(); }));
        const RCPtr<LControl> tab = tabs->GetTabButton(WString(c.tab));
        ASSERT_TRUE(tab);
        ClickOn(*tab);
        ASSERT_TRUE(RunUntil([&] { return tabs->GetSelectedTabName() == WString(c.tab); }));
        RCPtr<LControl> field;
        ASSERT_TRUE(RunUntil([&] {
            field = c.field();
            return field && field->IsShown() && field->GetRect().width > 0;
        }));
        ClickOn(*field);
        ASSERT_TRUE(RunUntil([&] { return field->HasFocus(); })) << "the field did not take the keyboard";
        mInput->TapKey(XK_Home);
        mInput->TapKey(XK_End, ZEK::Test::kShift);
        for (const Key& key : c.keys) {
            mInput->TapKey(key.symbol, key.modifiers);
        }
        EXPECT_TRUE(RunUntil([&] { return Narrow(field->GetText()) == c.shown; })) << Narrow(field->GetText());
        // The running window in front shows the edit.
        ASSERT_EQ(app->GetMainWindow()->BringToTop(), S_OK);
        EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(c.applied()); })) << c.applied().message();
    }
    EXPECT_EQ(Narrow(labelEditor->GetText()).rfind("(*", 0), 0u) << Narrow(labelEditor->GetText());
    EXPECT_TRUE(editor->HasUnexportedChanges());
}

} // namespace
} // namespace ZEK::Testing
