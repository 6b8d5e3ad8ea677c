// The control editor over a running application whose main window holds a
// title label and a group with a status label: its children, one editor per
// control, the edit that reaches the running window and the model, the
// dirty mark and the baseline, navigation, and the skin and looks page.
#include "EditorSkinTestSupport.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Expect;

std::string EditorText(const WString& text)
{
    return AString(text).GetString();
}

class ControlEditDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        StartApplication(WString(ZEK_SKIN_EDITOR_FIXTURES "/ControlEditorHost"));
        // The main window's controls, as the program makes them.
        ASSERT_EQ(ConstCastRCPtr(app->GetFirstRootWindow())->CreateRootControl(WString(u"mainControl")), S_OK);
    }

    void TearDown() override
    {
        // Whatever a test left open goes with its windows.
        for (std::uint32_t i = LControlEditDlg::GetOpenEditorCount(); i > 0; --i) {
            ConstCastRCPtr(LControlEditDlg::GetOpenEditor(i - 1))->EndDialog(0);
        }
        EditorSkinTest::TearDown();
        EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
    }

    // The main window's control at a path of names below its root control
    // ("" for the root control itself).
    ConstRCPtr<LControl> Running(std::initializer_list<const char16_t*> path) const
    {
        ConstRCPtr<LControl> control = app->GetRootWindowAt(0)->GetRootControl();
        for (const char16_t* name : path) {
            control = control ? control->FindChild(WString(name)) : nullptr;
        }
        return control;
    }

    static RCPtr<LControlEditDlg> Open(const ConstRCPtr<LControl>& control)
    {
        return ConstCastRCPtr(LControlEditDlg::OpenControlEditorForControl(control));
    }

    static void DispatchPosted() { LNotificationCenterManager::DispatchAll(false); }

    template <class T>
    static RCPtr<T> Below(const LControl* control, std::initializer_list<const char16_t*> path)
    {
        RCPtr<LControl> current(const_cast<LControl*>(control));
        for (const char16_t* name : path) {
            current = current ? current->GetChild(WString(name)) : nullptr;
        }
        return RCPtr<T>::Downcast(current);
    }

    static RCPtr<LControl> Page(const LControlEditDlg& editor, const char16_t* tab)
    {
        return Below<LTabControl>(&editor, {u"tabControl"})->GetPage(WString(tab));
    }

    static RCPtr<LTabControl> LookTabs(const LControlEditDlg& editor)
    {
        return Below<LTabControl>(Page(editor, u"looklist").Get(), {u"tabControl"});
    }

    static RCPtr<LLookEditPanel> LookPanel(const LControlEditDlg& editor, const char16_t* page)
    {
        return RCPtr<LLookEditPanel>::Downcast(LookTabs(editor)->GetPage(WString(page)));
    }

    // The horizontal text alignment field of a look panel.
    static RCPtr<LNumericUpDown> HAlignment(const LLookEditPanel& panel)
    {
        return Below<LNumericUpDown>(&panel,
                                     {u"panelTextDescriptor", u"panelEditTextDescriptor", u"numericUpDownHAlignment"});
    }

    // The horizontal text alignment a look draws with.
    static float LookAlignment(const ConstRCPtr<LLookDescriptor>& look)
    {
        const ConstRCPtr<LLookTextDescriptor>& text = look->GetText() ? look->GetText() : look->GetBase()->GetText();
        return text ? text->GetPlacement().xAlignment : -1.0f;
    }
};

TEST_F(ControlEditDlgTest, TheEditorSkinGivesEveryChildWithItsClass)
{
    const RCPtr<LControlEditDlg> editor = Open(Running({u"title"}));
    ASSERT_TRUE(editor);
    const std::u16string classPage = u"tabControl/pageHolder/class/";
    const std::u16string layoutPage = u"tabControl/pageHolder/layout/";
    const std::u16string lookPage = u"tabControl/pageHolder/looklist/";
    const std::u16string selection = lookPage + u"panelAddRemoveSelectLook/";
    const std::u16string looks = lookPage + u"tabControl/pageHolder/";
    const std::u16string names[] = {
        classPage + u"panelViewChildren",
        layoutPage + u"appearance/buttonClipToParent",
        layoutPage + u"appearance/buttonIsVisible",
        layoutPage + u"appearance/buttonIsEnabled",
        layoutPage + u"appearance/buttonIsScaled",
        layoutPage + u"font",
        layoutPage + u"xMinSizeToControl",
        layoutPage + u"xMaxSizeToControl",
        layoutPage + u"xSizeToControl",
        layoutPage + u"xPosition",
        layoutPage + u"yMinSizeToControl",
        layoutPage + u"yMaxSizeToControl",
        layoutPage + u"ySizeToControl",
        layoutPage + u"yPosition",
        classPage + u"textBoxClassName",
        classPage + u"renameClassButton",
        classPage + u"createParamsEditPanel",
        classPage + u"strings",
        lookPage + u"comboTextBoxSkin",
        lookPage + u"comboBoxShowActiveSuffixes",
        lookPage + u"buttonIsExternalFile",
        lookPage + u"panelAddRemoveSelectLook",
        selection + u"labelNumLooks",
        selection + u"comboBoxSelectedLook",
        selection + u"comboBoxLookName",
        selection + u"buttonEditLookList",
        selection + u"labelEditLookListHeader",
        lookPage + u"buttonRenameSkin",
        lookPage + u"tabControl",
        looks + u"originalLook",
        looks + u"overrideLook",
    };
    // The pages are made when first asked for.
    for (const char16_t* tab : {u"class", u"layout", u"looklist"}) {
        ASSERT_TRUE(Page(*editor, tab)) << EditorText(WString(tab));
    }
    ASSERT_TRUE(LookTabs(*editor) && LookTabs(*editor)->GetPage(WString(u"overrideLook")));
    EXPECT_TRUE(Testing::HasChildren(*editor, {Expect<LMainMenu>(u"mainMenu"),
                                               Expect<LTabControl>(u"tabControl"),
                                               Expect<LLabel>(u"controlInfoLabel"),
                                               Expect<LScrollView>(u"tabControl/pageHolder/class"),
                                               Expect<LScrollView>(u"tabControl/pageHolder/layout"),
                                               Expect<LScrollView>(u"tabControl/pageHolder/looklist"),
                                               Expect<LPanel>(names[0].c_str()),
                                               Expect<LControlEditStringPropertyPanel>(names[0].c_str()),
                                               Expect<LButton>(names[1].c_str()),
                                               Expect<LButton>(names[2].c_str()),
                                               Expect<LButton>(names[3].c_str()),
                                               Expect<LButton>(names[4].c_str()),
                                               Expect<LFontSelectionPanel>(names[5].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[6].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[7].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[8].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[9].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[10].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[11].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[12].c_str()),
                                               Expect<LSizeOrPositionPanel>(names[13].c_str()),
                                               Expect<LTextBox>(names[14].c_str()),
                                               Expect<LButton>(names[15].c_str()),
                                               Expect<LControlEditStringPropertyPanel>(names[16].c_str()),
                                               Expect<LControlEditStringPropertyPanel>(names[17].c_str()),
                                               Expect<LComboBox>(names[18].c_str()),
                                               Expect<LComboBox>(names[19].c_str()),
                                               Expect<LButton>(names[20].c_str()),
                                               Expect<LControl>(names[21].c_str()),
                                               Expect<LLabel>(names[22].c_str()),
                                               Expect<LComboBox>(names[23].c_str()),
                                               Expect<LComboBox>(names[24].c_str()),
                                               Expect<LButton>(names[25].c_str()),
                                               Expect<LLabel>(names[26].c_str()),
                                               Expect<LButton>(names[27].c_str()),
                                               Expect<LTabControl>(names[28].c_str()),
                                               Expect<LLookEditPanel>(names[29].c_str()),
                                               Expect<LLookEditPanel>(names[30].c_str())}));
    // Each property panel found its role in the skin.
    EXPECT_EQ(Below<LControlEditStringPropertyPanel>(Page(*editor, u"class").Get(), {u"panelViewChildren"})->GetRole(),
              LControlEditStringPropertyPanel::kChildView);
    EXPECT_EQ(Below<LControlEditStringPropertyPanel>(Page(*editor, u"class").Get(), {u"strings"})->GetRole(),
              LControlEditStringPropertyPanel::kStringTable);
    EXPECT_EQ(
        Below<LControlEditStringPropertyPanel>(Page(*editor, u"class").Get(), {u"createParamsEditPanel"})->GetRole(),
        LControlEditStringPropertyPanel::kCreateParams);
}

TEST_F(ControlEditDlgTest, EachControlHasOneEditorAndClosingAllStopsAtTheNewestWithEdits)
{
    const ConstRCPtr<LControl> title = Running({u"title"});
    const ConstRCPtr<LControl> main = Running({});
    ASSERT_TRUE(title && main);

    const RCPtr<LControlEditDlg> titleEditor = Open(title);
    ASSERT_TRUE(titleEditor);
    EXPECT_EQ(EditorText(titleEditor->GetEditorKey()), "Framework.PanelMain|title");
    // The same control again, and its descriptor, give the same editor.
    EXPECT_EQ(Open(title), titleEditor);
    EXPECT_EQ(LControlEditDlg::OpenControlEditor(title->GetDescriptor(), WStringArray()), titleEditor);
    EXPECT_EQ(LControlEditDlg::FindControlEditor(title), titleEditor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);

    const RCPtr<LControlEditDlg> mainEditor = Open(main);
    ASSERT_TRUE(mainEditor);
    EXPECT_EQ(EditorText(mainEditor->GetEditorKey()), "ROOT|Skin1|mainControl");
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_EQ(LControlEditDlg::OpenControlEditor(nullptr, WStringArray()), nullptr);
    EXPECT_EQ(LControlEditDlg::OpenControlEditorForControl(nullptr), nullptr);

    // The older editor has edits not yet exported: the newer one closes,
    // the older one stays and says no.
    titleEditor->RequestUpdate(false);
    Below<LButton>(Page(*titleEditor, u"layout").Get(), {u"appearance", u"buttonIsVisible"})->SetOn(false);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 2u);
    EXPECT_FALSE(LControlEditDlg::CloseAllControlEditors());
    ASSERT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    EXPECT_EQ(LControlEditDlg::GetOpenEditor(0), titleEditor);

    // After an export the editor closes too; opening the control again makes
    // a new editor.
    LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(u"NID_APP_EDITS_EXPORTED");
    DispatchPosted();
    EXPECT_TRUE(LControlEditDlg::CloseAllControlEditors());
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
    EXPECT_TRUE(LControlEditDlg::CloseAllControlEditors());
    const RCPtr<LControlEditDlg> again = Open(title);
    EXPECT_TRUE(again);
    EXPECT_NE(again, titleEditor);
}

} // namespace
} // namespace ZEK
