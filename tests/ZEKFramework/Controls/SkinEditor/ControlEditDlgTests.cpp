// The control editor over a running application whose main window holds a
// title label and a group with a status label: its children, one editor per
// control, the edit that reaches the running window and the model, the
// dirty mark and the baseline, navigation, the skin and looks page, and a
// child the running window cannot build.
#include "EditorSkinTestSupport.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Expect;

std::string Utf8Of(const WString& text)
{
    return AString(text).GetString();
}

class ControlEditDlgTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        StartApplication(HostFolder());
        // The main window's controls, as the program makes them.
        ASSERT_EQ(ConstCastRCPtr(app->GetFirstRootWindow())->CreateRootControl(WString(u"mainControl")), S_OK);
    }

    // The folder of the host's description.
    virtual WString HostFolder() const { return WString(ZEK_SKIN_EDITOR_FIXTURES "/ControlEditorHost"); }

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

    // The red channel of a look panel's text colour.
    static RCPtr<LNumericUpDown> TextRed(const LLookEditPanel& panel)
    {
        const RCPtr<LColorizerColorSelectorPanel> colour = Below<LColorizerColorSelectorPanel>(
            &panel, {u"panelTextDescriptor", u"panelEditTextDescriptor", u"colorSelectorPanelFontPartColorizor"});
        return colour ? colour->GetChannel(0) : nullptr;
    }

    // The colour a look draws its text with (ARGB); 0 without a text part.
    static std::uint32_t TextColour(const ConstRCPtr<LLookDescriptor>& look)
    {
        const ConstRCPtr<LLookTextDescriptor>& text = look->GetText() ? look->GetText() : look->GetBase()->GetText();
        const ConstRCPtr<LVisualPartDescriptor> part = text ? text->GetPart() : nullptr;
        return part && part->GetColorizer() ? part->GetColorizer()->color.ToARGB() : 0u;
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
        ASSERT_TRUE(Page(*editor, tab)) << Utf8Of(WString(tab));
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
    EXPECT_EQ(Utf8Of(titleEditor->GetEditorKey()), "Framework.PanelMain|title");
    // The same control again, and its descriptor, give the same editor.
    EXPECT_EQ(Open(title), titleEditor);
    EXPECT_EQ(LControlEditDlg::OpenControlEditor(title->GetDescriptor(), WStringArray()), titleEditor);
    EXPECT_EQ(LControlEditDlg::FindControlEditor(title), titleEditor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);

    const RCPtr<LControlEditDlg> mainEditor = Open(main);
    ASSERT_TRUE(mainEditor);
    EXPECT_EQ(Utf8Of(mainEditor->GetEditorKey()), "ROOT|Skin1|mainControl");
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
    // ...unless it runs a modal sub-dialog.
    const RCPtr<LRootWindow> window = ConstCastRCPtr(titleEditor->GetRootWindow());
    window->SetModalChild(app->GetFirstRootWindow());
    EXPECT_FALSE(LControlEditDlg::CloseAllControlEditors());
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    window->SetModalChild(nullptr);
    EXPECT_TRUE(LControlEditDlg::CloseAllControlEditors());
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 0u);
    EXPECT_TRUE(LControlEditDlg::CloseAllControlEditors());
    const RCPtr<LControlEditDlg> again = Open(title);
    EXPECT_TRUE(again);
    EXPECT_NE(again, titleEditor);
}

TEST_F(ControlEditDlgTest, ALookEditReachesTheRunningControlTheModelAndTheOtherEditors)
{
    const ConstRCPtr<LControl> title = Running({u"title"});
    const RCPtr<LControlEditDlg> other = Open(Running({u"group"}));
    const RCPtr<LControlEditDlg> editor = Open(title);
    ASSERT_TRUE(editor && other);
    EXPECT_EQ(Utf8Of(editor->GetText()), "Framework.Panel:Main : Framework.Label : title");
    const ConstRCPtr<LControlDescriptor> otherBefore = other->GetWorkingDescriptor();

    // The look panel shows slot 0 of the label's skin; its text is
    // recoloured.
    const RCPtr<LLookEditPanel> look = LookPanel(*editor, u"originalLook");
    ASSERT_TRUE(look && TextRed(*look));
    ASSERT_EQ(TextColour(title->GetLook(0)->GetDescriptor()), 0xFF202020u);
    TextRed(*look)->SetNormalizedValue(TextRed(*look)->ValueToNormalized(0xC0));

    // The running label draws the new colour at once...
    const ConstRCPtr<LControl> redrawn = Running({u"title"});
    ASSERT_TRUE(redrawn && redrawn->GetLook(0));
    EXPECT_EQ(TextColour(redrawn->GetLook(0)->GetDescriptor()), 0xFFC02020u);
    // ...the model's descriptor holds it...
    const ConstRCPtr<LControlDescriptor> model = LControlDescriptor::FindCurrent(title->GetDescriptor());
    ASSERT_TRUE(model && model->GetSkin()->GetLookList());
    EXPECT_EQ(TextColour(*model->GetSkin()->GetLookList()->GetAt(0)), 0xFFC02020u);
    // ...and the title is marked with the number of other descriptors changed.
    EXPECT_EQ(Utf8Of(editor->GetText()).rfind("(*", 0), 0u) << Utf8Of(editor->GetText());
    EXPECT_EQ(Utf8Of(editor->GetText()).find("(*0)"), std::string::npos);

    // The other editors reload when the posted notice arrives.
    EXPECT_EQ(other->GetWorkingDescriptor(), otherBefore);
    DispatchPosted();
    EXPECT_NE(other->GetWorkingDescriptor(), otherBefore);
    EXPECT_EQ(Utf8Of(other->GetText()).rfind("(*", 0), std::string::npos);

    // An export takes a new baseline: no mark.
    LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(u"NID_APP_EDITS_EXPORTED");
    DispatchPosted();
    EXPECT_EQ(Utf8Of(editor->GetText()), "Framework.Panel:Main : Framework.Label : title");
}

TEST_F(ControlEditDlgTest, LoadingShowsTheDescriptorAndIgnoresChanges)
{
    const RCPtr<LControlEditDlg> editor = Open(Running({}));
    ASSERT_TRUE(editor);
    const RCPtr<LControl> layout = Page(*editor, u"layout");
    // A top-level control's font inherits from the application, not a parent.
    const RCPtr<LFontSelectionPanel> font = Below<LFontSelectionPanel>(layout.Get(), {u"font"});
    ASSERT_TRUE(font);
    ConstRCPtr<LFontDescriptor> shown;
    bool inherits = true;
    font->GetFontDescriptor(shown, inherits);
    EXPECT_FALSE(inherits);
    EXPECT_EQ(Utf8Of(Below<LTextBox>(Page(*editor, u"class").Get(), {u"textBoxClassName"})->GetText()),
              "Framework.Panel");
    const RCPtr<LControl> info = Below<LControl>(editor.Get(), {u"controlInfoLabel"});
    EXPECT_NE(Utf8Of(info->GetText()).find("mainControl"), std::string::npos) << Utf8Of(info->GetText());
    // The running control's class by its C++ name, not the compiler's mangled one.
    EXPECT_NE(Utf8Of(info->GetText()).find("Framework.Panel  {ZEK::LPanel}"), std::string::npos)
        << Utf8Of(info->GetText());

    // A change while the dialog loads is not an edit.
    const ConstRCPtr<LControlDescriptor> working = editor->GetWorkingDescriptor();
    editor->SetControlDescriptor(nullptr);
    EXPECT_FALSE(editor->IsLoading());
    EXPECT_EQ(editor->SetControlDescriptor(LControlDescriptor::Create(WString(u"Framework.Panel"), WString(u"gone"),
                                                                      WString(u"Framework.Panel"), WString(u"None"))),
              E_FAIL);
    EXPECT_TRUE(editor->IsLoading());
    Below<LButton>(layout.Get(), {u"appearance", u"buttonIsVisible"})->SetOn(false);
    EXPECT_EQ(editor->GetWorkingDescriptor(), working);
    EXPECT_TRUE(editor->GetWorkingDescriptor()->IsEqual(editor->GetBaselineDescriptor()));

    // A table the user left empty is stored as none.
    ASSERT_EQ(editor->SetControlDescriptor(working), S_OK);
    EXPECT_FALSE(editor->IsLoading());
    editor->RequestUpdate(false);
    EXPECT_FALSE(editor->GetWorkingDescriptor()->GetStringTable());
    EXPECT_FALSE(editor->GetWorkingDescriptor()->GetCreateParams());

    // Without an application editor the export item does nothing; going up
    // from a top-level control opens the application editor.
    EXPECT_EQ(editor->OnExportMenu(nullptr, nullptr), 0);
    EXPECT_FALSE(LAppEditDlg::GetOpenAppEditor());
    const RCPtr<LMenuDescriptor> goTo = Below<LMainMenu>(editor.Get(), {u"mainMenu"})->GetMenuDescriptor(1);
    editor->OnGotoMenu(
        nullptr, LNotification::Create(u"NID_MENU_GOTO_PARENT",
                                       LMenuActivationParam::Create(ConstRCPtr<LRefCountedObject>(goTo.Get()), 0)));
    EXPECT_TRUE(LAppEditDlg::GetOpenAppEditor());
}

TEST_F(ControlEditDlgTest, EachGroupOfLayoutFieldsIsCaptionedWithItsAxis)
{
    const RCPtr<LControlEditDlg> editor = Open(Running({}));
    ASSERT_TRUE(editor);
    const RCPtr<LControl> layout = Page(*editor, u"layout");
    const struct {
        const char16_t* panel;
        const char16_t* label;
        const char* caption;
    } groups[] = {
        {u"xPosition", u"labelPositionToControl", "X Position"},
        {u"xSizeToControl", u"labelSizeToControl", "X Size To Control"},
        {u"xMinSizeToControl", u"labelSizeToControl", "X Min Size To Control"},
        {u"xMaxSizeToControl", u"labelSizeToControl", "X Max Size To Control"},
        {u"yPosition", u"labelPositionToControl", "Y Position"},
        {u"ySizeToControl", u"labelSizeToControl", "Y Size To Control"},
        {u"yMinSizeToControl", u"labelSizeToControl", "Y Min Size To Control"},
        {u"yMaxSizeToControl", u"labelSizeToControl", "Y Max Size To Control"},
    };
    for (const auto& group : groups) {
        const RCPtr<LControl> caption = Below<LControl>(layout.Get(), {group.panel, group.label});
        ASSERT_TRUE(caption) << group.caption;
        EXPECT_EQ(Utf8Of(caption->GetText()), group.caption);
        EXPECT_TRUE(caption->IsVisible()) << group.caption;
    }
}

TEST_F(ControlEditDlgTest, NavigationOpensTheParentAndTheChildrenRunningOrByDescriptor)
{
    const RCPtr<LControlEditDlg> main = Open(Running({}));
    ASSERT_TRUE(main);
    // The go-to-child item holds the children, a child's children as its submenu.
    const RCPtr<LMainMenu> menuBar = Below<LMainMenu>(main.Get(), {u"mainMenu"});
    ASSERT_TRUE(menuBar);
    const RCPtr<LMenuDescriptor> goTo = menuBar->GetMenuDescriptor(1);
    ASSERT_TRUE(goTo && goTo->GetItem(1));
    const RCPtr<LMenuItemDescriptor> children = goTo->GetItem(1);
    ASSERT_EQ(children->GetItemCount(), 2u);
    EXPECT_EQ(Utf8Of(children->GetItem(0)->GetLabel()), "title");
    const RCPtr<LMenuItemDescriptor> group = children->GetItem(1);
    ASSERT_EQ(group->GetItemCount(), 1u);
    const RCPtr<LMenuItemDescriptor> status = group->GetItem(0);
    EXPECT_EQ(Utf8Of(status->GetNotificationId()), "NID_MENU_GOTO_CHILD");

    // The child view's "edit child" item opens the editor of the child in
    // the current row.
    const RCPtr<LControlEditStringPropertyPanel> childView =
        Below<LControlEditStringPropertyPanel>(Page(*main, u"class").Get(), {u"panelViewChildren"});
    ASSERT_TRUE(childView && childView->GetList() && childView->GetContextMenu());
    const RCPtr<LMultiColumnListBox>& rows = childView->GetList();
    rows->SelectRows(rows->FindRow(WString(u"group"), 1, true), -1, true);
    childView->OnContextMenuNotification(
        nullptr, LNotification::Create(u"NID_MENU_GOTO_CHILD",
                                       LMenuActivationParam::Create(
                                           ConstRCPtr<LRefCountedObject>(childView->GetContextMenu().Get()), 0)));
    const ConstRCPtr<LControlEditDlg> groupEditor = LControlEditDlg::FindControlEditor(Running({u"group"}));
    ASSERT_TRUE(groupEditor);
    EXPECT_EQ(groupEditor->GetRuntimeControl(), Running({u"group"}));

    // A grandchild from the submenu: the running one.
    const RCPtr<LControlEditDlg> runningStatus = ConstCastRCPtr(main->OpenChildEditorFromMenu(status));
    ASSERT_TRUE(runningStatus);
    EXPECT_EQ(runningStatus->GetRuntimeControl(), Running({u"group", u"status"}));
    // The go-to-child item is enabled exactly for a control with children.
    MenuItemState state;
    main->UpdateMenuItem(goTo, 1, WString(u"NID_MENU_GOTO_CHILD"), state);
    EXPECT_TRUE(state.enabled);
    runningStatus->UpdateMenuItem(goTo, 1, WString(u"NID_MENU_GOTO_CHILD"), state);
    EXPECT_FALSE(state.enabled);
    // Its parent: the running group's editor, brought forward.
    const ConstRCPtr<LNotification> parentItem = LNotification::Create(
        u"NID_MENU_GOTO_PARENT", LMenuActivationParam::Create(ConstRCPtr<LRefCountedObject>(goTo.Get()), 0));
    runningStatus->OnGotoMenu(nullptr, parentItem);
    EXPECT_EQ(LControlEditDlg::GetOpenEditor(LControlEditDlg::GetOpenEditorCount() - 1), runningStatus);
    EXPECT_EQ(LControlEditDlg::FindControlEditor(Running({u"group"})), groupEditor);
    // A running child by name: the same editor.
    EXPECT_EQ(main->OpenChildEditor(WString(u"group")), groupEditor);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 3u);
    ASSERT_TRUE(LControlEditDlg::CloseAllControlEditors());

    // Without running controls the descriptors are opened, with the path
    // that leads to them.
    WStringArray path;
    path.Add(WString(u"Skin1"));
    const RCPtr<LControlEditDlg> byDescriptor =
        ConstCastRCPtr(LControlEditDlg::OpenControlEditor(Running({})->GetDescriptor(), path));
    ASSERT_TRUE(byDescriptor);
    EXPECT_FALSE(byDescriptor->GetRuntimeControl());
    const RCPtr<LMenuItemDescriptor> descriptorStatus =
        Below<LMainMenu>(byDescriptor.Get(), {u"mainMenu"})->GetMenuDescriptor(1)->GetItem(1)->GetItem(1)->GetItem(0);
    const RCPtr<LControlEditDlg> statusEditor = ConstCastRCPtr(byDescriptor->OpenChildEditorFromMenu(descriptorStatus));
    ASSERT_TRUE(statusEditor);
    EXPECT_FALSE(statusEditor->GetRuntimeControl());
    EXPECT_EQ(Utf8Of(statusEditor->GetEditorKey()), "Framework.PanelGroup|status");
    ASSERT_EQ(statusEditor->GetAncestorPath().GetCount(), 3u);
    EXPECT_EQ(Utf8Of(*statusEditor->GetAncestorPath().ItemAt(1)), "mainControl");
    EXPECT_EQ(Utf8Of(*statusEditor->GetAncestorPath().ItemAt(2)), "group");
    // Up again: the group's descriptor, one name shorter.
    statusEditor->OnGotoMenu(nullptr, parentItem);
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 3u);
    const ConstRCPtr<LControlEditDlg> groupByDescriptor = LControlEditDlg::GetOpenEditor(2);
    EXPECT_EQ(Utf8Of(groupByDescriptor->GetEditorKey()), "Framework.PanelMain|group");
    EXPECT_EQ(groupByDescriptor->GetAncestorPath().GetCount(), 2u);
    // A name the model does not hold opens nothing.
    EXPECT_FALSE(byDescriptor->OpenChildEditor(WString(u"missing")));
}

TEST_F(ControlEditDlgTest, TheLooksPageFollowsTheSkinAndItsLookList)
{
    const ConstRCPtr<LControl> title = Running({u"title"});
    const RCPtr<LControlEditDlg> editor = Open(title);
    ASSERT_TRUE(editor);
    const RCPtr<LControl> page = Page(*editor, u"looklist");
    const RCPtr<LComboBox> slots = Below<LComboBox>(page.Get(), {u"panelAddRemoveSelectLook", u"comboBoxSelectedLook"});
    const RCPtr<LComboBox> names = Below<LComboBox>(page.Get(), {u"panelAddRemoveSelectLook", u"comboBoxLookName"});
    const RCPtr<LComboBox> suffixes = Below<LComboBox>(page.Get(), {u"comboBoxShowActiveSuffixes"});
    ASSERT_TRUE(slots && names && suffixes);
    EXPECT_EQ(Utf8Of(Below<LControl>(page.Get(), {u"panelAddRemoveSelectLook", u"labelNumLooks"})->GetText()),
              "2 looks, showing:");
    ASSERT_EQ(slots->GetListBox()->GetItemCount(), 2);
    EXPECT_EQ(Utf8Of(slots->GetListBox()->GetItemData(1)->ToString()), Utf8Of(title->GetLookName(1)));
    EXPECT_EQ(slots->GetSelectedIndex(), 0);
    EXPECT_EQ(Utf8Of(names->GetText()), "L.text");
    EXPECT_EQ(Utf8Of(Below<LComboBox>(page.Get(), {u"comboTextBoxSkin"})->GetText()), "Title");
    EXPECT_EQ(Utf8Of(suffixes->GetText()), "No Active Suffixes");
    EXPECT_FALSE(suffixes->IsEnabled());
    // Where the description keeps the skin is shown, not changed: the box
    // is disabled and its tip says so.
    const RCPtr<LButton> external = Below<LButton>(page.Get(), {u"buttonIsExternalFile"});
    ASSERT_TRUE(external);
    EXPECT_FALSE(external->IsEnabled());
    EXPECT_NE(Utf8Of(external->GetToolTipText()).find("change it in the description by hand"), std::string::npos);

    // The override page turns the look name and the look list button off.
    const RCPtr<LButton> editList = Below<LButton>(page.Get(), {u"panelAddRemoveSelectLook", u"buttonEditLookList"});
    const RCPtr<LControl> header =
        Below<LControl>(page.Get(), {u"panelAddRemoveSelectLook", u"labelEditLookListHeader"});
    ASSERT_EQ(LookTabs(*editor)->SelectTab(WString(u"overrideLook")), S_OK);
    EXPECT_FALSE(names->IsEnabled());
    EXPECT_FALSE(editList->IsEnabled());
    EXPECT_EQ(Utf8Of(header->GetText()), "Overrides of look:");
    ASSERT_EQ(LookTabs(*editor)->SelectTab(WString(u"originalLook")), S_OK);
    EXPECT_TRUE(names->IsEnabled());
    EXPECT_EQ(Utf8Of(header->GetText()), "Look:");

    // Copying the text placement from the override page changes only the
    // looks' overrides.
    const ConstRCPtr<LSkinDescriptor::LookListType> looks = editor->GetWorkingDescriptor()->GetSkin()->GetLookList();
    const ConstRCPtr<LLookDescriptorBase> base = (*looks->GetAt(1))->GetBase();
    const RCPtr<LLookEditPanel> overrides = LookPanel(*editor, u"overrideLook");
    editor->OnCopyTextDescriptor(ConstRCPtr<LNotificationDistributor>(overrides.Get()), nullptr);
    EXPECT_EQ((*looks->GetAt(1))->GetBase(), base);
    EXPECT_EQ((*looks->GetAt(1))->GetText(), overrides->GetTextDescriptor());
}

TEST_F(ControlEditDlgTest, RenamingBranchingAndChoosingASkinKeepTheModelInStep)
{
    const ConstRCPtr<LControl> title = Running({u"title"});
    const RCPtr<LControlEditDlg> editor = Open(title);
    ASSERT_TRUE(editor);
    const RCPtr<LControl> page = Page(*editor, u"looklist");
    const RCPtr<LButton> renameSkin = Below<LButton>(page.Get(), {u"buttonRenameSkin"});
    const RCPtr<LComboBox> skinBox = Below<LComboBox>(page.Get(), {u"comboTextBoxSkin"});
    ASSERT_TRUE(renameSkin && skinBox);
    const auto answer = [](const char16_t* name, const char16_t* mode) {
        LDialog::SetModalAnswer([name, mode](LDialog& dialog) {
            Below<LTextBox>(&dialog, {u"textBoxNewSkinName"})->ReplaceText(WString(name), true);
            Below<LButton>(&dialog, {mode})->SetOn(true);
            return LDialog::kResultOK;
        });
    };
    const auto click = [](const RCPtr<LButton>& button) {
        button->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    };
    const auto modelSkin = [&title]() {
        return Utf8Of(LControlDescriptor::FindCurrent(title->GetDescriptor())->GetSkin()->GetSkinName());
    };

    // Renamed everywhere: the model, the editor and the running control wear
    // the new name, and a later edit does not bring the old one back.
    answer(u"Heading", u"buttonRenameAllInstances");
    click(renameSkin);
    EXPECT_EQ(modelSkin(), "Heading");
    EXPECT_EQ(Utf8Of(editor->GetWorkingDescriptor()->GetSkin()->GetSkinName()), "Heading");
    EXPECT_EQ(Utf8Of(skinBox->GetText()), "Heading");
    editor->RequestUpdate(false);
    EXPECT_EQ(modelSkin(), "Heading");
    EXPECT_EQ(Utf8Of(Running({u"title"})->GetDescriptor()->GetSkin()->GetSkinName()), "Heading");

    // A branch moves this control onto a new skin and leaves the others of
    // the old one (the status label) as they are.
    const auto statusSkin = [this]() {
        const ConstRCPtr<LControl> status = Running({u"group", u"status"});
        return Utf8Of(LControlDescriptor::FindCurrent(status->GetDescriptor())->GetSkin()->GetSkinName());
    };
    EXPECT_EQ(statusSkin(), "Heading");
    answer(u"Branch", u"buttonBranchToNewSkin");
    click(renameSkin);
    EXPECT_EQ(modelSkin(), "Branch");
    EXPECT_EQ(statusSkin(), "Heading");
    WStringArray skins;
    LSkinDescriptor::GetSkinNamesForClass(WString(u"Framework.Label"), skins);
    EXPECT_GE(skins.Find(WString(u"Branch"), true, 0), 0);

    // Choosing the old skin again moves the control back onto it.
    skinBox->SetSelectedIndex(skinBox->GetListBox()->FindItem(WString(u"Heading"), true));
    EXPECT_EQ(modelSkin(), "Heading");
    EXPECT_EQ(Utf8Of(skinBox->GetText()), "Heading");

    // A name that is taken or generated changes nothing.
    answer(u"*generated", u"buttonRenameAllInstances");
    click(renameSkin);
    answer(u"Branch", u"buttonRenameAllInstances");
    click(renameSkin);
    EXPECT_EQ(modelSkin(), "Heading");
}

TEST_F(ControlEditDlgTest, AShorterLookListSelectsItsLastSlotAndReachesTheModel)
{
    const ConstRCPtr<LControl> title = Running({u"title"});
    const RCPtr<LControlEditDlg> editor = Open(title);
    ASSERT_TRUE(editor);
    const RCPtr<LControl> selection = Below<LControl>(Page(*editor, u"looklist").Get(), {u"panelAddRemoveSelectLook"});
    const RCPtr<LComboBox> slots = Below<LComboBox>(selection.Get(), {u"comboBoxSelectedLook"});
    const RCPtr<LButton> editList = Below<LButton>(selection.Get(), {u"buttonEditLookList"});
    ASSERT_TRUE(slots && editList);
    slots->SetSelectedIndex(1);

    // The person removes the second look and confirms; then the same again
    // but cancels.
    const auto removeLastLook = [](std::int32_t result) {
        LDialog::SetModalAnswer([result](LDialog& dialog) {
            const RCPtr<LMultiColumnListBox> rows =
                Below<LMultiColumnListBox>(&dialog, {u"multiColumnListBoxLooksLookNames"});
            rows->SelectRows(rows->GetRowCount() - 1, -1, true);
            Below<LButton>(&dialog, {u"buttonRemoveLook"})->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
            return result;
        });
    };
    removeLastLook(LDialog::kResultOK);
    editList->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    EXPECT_EQ(slots->GetListBox()->GetItemCount(), 1);
    EXPECT_EQ(slots->GetSelectedIndex(), 0);
    const ConstRCPtr<LControlDescriptor> model = LControlDescriptor::FindCurrent(title->GetDescriptor());
    EXPECT_EQ(model->GetSkin()->GetLookList()->GetCount(), 1u);
    EXPECT_EQ(Utf8Of(Below<LControl>(selection.Get(), {u"labelNumLooks"})->GetText()), "1 looks, showing:");

    removeLastLook(LDialog::kResultCancel);
    editList->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    EXPECT_EQ(model->GetSkin()->GetLookList()->GetCount(), 1u);
    EXPECT_EQ(slots->GetListBox()->GetItemCount(), 1);
}

TEST_F(ControlEditDlgTest, AChildTheRunningWindowCannotBuildIsReportedAndTheEditGoesOn)
{
    const RCPtr<LControlEditDlg> editor = Open(Running({u"group"}));
    ASSERT_TRUE(editor);
    std::vector<std::string> told;
    app->SetMessageBoxAnswer([&](const WString& text, const WString&, std::uint32_t) {
        told.push_back(Utf8Of(text));
        return 1;
    });
    // A centred slider added without a skin to copy has no thumb: it cannot
    // be built.
    const RCPtr<LControlDescriptor> working = ConstCastRCPtr(editor->GetWorkingDescriptor());
    const RCPtr<LControlDescriptor> slider(ConstCastRCPtr(LControlDescriptor::Create(
        WString(u"Framework.CenteredSlider"), WString(u"slider"), working->GetClassName(), WString(u"Group"))));
    // Placed before the group's label, which the window still builds.
    const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    layout->layoutOrder = -1;
    slider->SetLayoutDescriptor(layout);
    slider->SetSkin(
        SkinEditor::MakeChildSkin(WString(u"Framework.CenteredSlider"), WString(u"slider"), WString(), false));
    ASSERT_GE(working->InsertSubControl(slider), 0);
    ASSERT_EQ((*working->GetSubControls()->GetAt(0))->GetName(), WString(u"slider"));

    EXPECT_EQ(editor->RequestUpdate(false), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Thumb Child was not created."), std::string::npos) << told[0];
    // The running group keeps what it could build; the edit stays.
    EXPECT_FALSE(Running({u"group", u"slider"}));
    EXPECT_TRUE(Running({u"group", u"status"}));
    EXPECT_EQ(LControlEditDlg::GetOpenEditorCount(), 1u);
    EXPECT_EQ(editor->GetWorkingDescriptor()->GetSubControls()->GetCount(), 2u);
}

// The host with its labels in the skin Caption, the skin the captions of the
// editor's own windows wear too.
class SharedSkinNameTest : public ControlEditDlgTest {
public:
    // Types red 0xC0 into the text colour of the editor's look.
    static void RecolourText(LControlEditDlg& editor)
    {
        const RCPtr<LLookEditPanel> look = LookPanel(editor, u"originalLook");
        const RCPtr<LNumericUpDown> red = look ? TextRed(*look) : nullptr;
        ASSERT_TRUE(red);
        red->SetNormalizedValue(red->ValueToNormalized(0xC0));
    }

    // Answers the rename dialog with name (and mode, when given) and clicks
    // button of the editor's page.
    static void Rename(LControlEditDlg& editor, const char16_t* page, const char16_t* button, const char16_t* name,
                       const char16_t* mode)
    {
        LDialog::SetModalAnswer([name, mode](LDialog& dialog) {
            Below<LTextBox>(&dialog, {u"textBoxNewSkinName"})->ReplaceText(WString(name), true);
            if (mode) {
                Below<LButton>(&dialog, {mode})->SetOn(true);
            }
            return LDialog::kResultOK;
        });
        const RCPtr<LButton> clicked = Below<LButton>(Page(editor, page).Get(), {button});
        ASSERT_TRUE(clicked);
        clicked->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    }

protected:
    static constexpr std::uint32_t kEditorAccent = 0xFF1F6FD1u;

    WString HostFolder() const override { return mFolder.Folder(); }

    void SetUp() override
    {
        std::ifstream file(ZEK_SKIN_EDITOR_FIXTURES "/ControlEditorHost/Application.dsc");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string from = "\"skin\": \"Title\"";
        std::size_t replaced = 0;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), "\"skin\": \"Caption\"");
            ++replaced;
        }
        ASSERT_EQ(replaced, 3u);
        mFolder.Write("Application.dsc", text);
        ControlEditDlgTest::SetUp();
    }

    // The running title's description in the model.
    ConstRCPtr<LControlDescriptor> ModelTitle() const
    {
        return LControlDescriptor::FindCurrent(Running({u"title"})->GetDescriptor());
    }

    // The "Children" caption of a control editor window opened now.
    RCPtr<LControl> NewWindowsCaption() const
    {
        const RCPtr<LControl> dialog = CreateEditorWindow(WString(u"dialogControlEditor"));
        const RCPtr<LControl> page = dialog ? Page(*RCPtr<LControlEditDlg>::Downcast(dialog), u"class") : nullptr;
        return page ? page->GetChild(WString(u"labelChildren")) : nullptr;
    }

    Testing::SkinTestFolder mFolder;
};

// An edit that reaches past the edited control: to every user of its skin,
// every control wearing its skin's name or every control of its class.
struct SpreadingEdit {
    const char* name;
    void (*edit)(LControlEditDlg& editor);
    // The model title's class, skin and text colour afterwards.
    const char* className;
    const char* skinName;
    std::uint32_t colour;
};

void PrintTo(const SpreadingEdit& edit, std::ostream* out)
{
    *out << edit.name;
}

class SpreadingEditTest : public SharedSkinNameTest, public ::testing::WithParamInterface<SpreadingEdit> {};

const SpreadingEdit kSpreadingEdits[] = {
    {"TextColour", &SharedSkinNameTest::RecolourText, "Framework.Label", "Caption", 0xFFC02020u},
    {"SkinRenamedEverywhere",
     [](LControlEditDlg& editor) {
         SharedSkinNameTest::Rename(editor, u"looklist", u"buttonRenameSkin", u"Heading", u"buttonRenameAllInstances");
     },
     "Framework.Label", "Heading", 0xFF202020u},
    {"ClassRenamed",
     [](LControlEditDlg& editor) {
         // Yes to the question the rename asks first.
         LFrameworkApp::GetApplication()->SetMessageBoxAnswer(
             [](const WString&, const WString& caption, std::uint32_t) {
                 return caption == WString(u"Rename Class") ? LAppEditDlg::kAnswerYes : 0;
             });
         SharedSkinNameTest::Rename(editor, u"class", u"renameClassButton", u"Test.Label", nullptr);
     },
     "Test.Label", "Caption", 0xFF202020u},
};

TEST_P(SpreadingEditTest, ReachesTheApplicationAndLeavesTheEditorsOwnSkinAsRead)
{
    const RCPtr<LControlEditDlg> editor = Open(Running({u"title"}));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(Testing::EditorSkinIsAsRead());
    GetParam().edit(*editor);
    ASSERT_FALSE(HasFatalFailure());

    // The application's title takes the edit...
    const ConstRCPtr<LControlDescriptor> title = ModelTitle();
    ASSERT_TRUE(title && title->GetSkin() && title->GetSkin()->GetLookList());
    EXPECT_EQ(Utf8Of(title->GetClassName()), GetParam().className);
    EXPECT_EQ(Utf8Of(title->GetSkin()->GetSkinName()), GetParam().skinName);
    EXPECT_EQ(TextColour(*title->GetSkin()->GetLookList()->GetAt(0)), GetParam().colour);
    // ...and the editor's skin stays as it was read: a window opened now
    // has its blue caption.
    EXPECT_TRUE(Testing::EditorSkinIsAsRead());
    const RCPtr<LControl> caption = NewWindowsCaption();
    ASSERT_TRUE(caption && dynamic_cast<LLabel*>(caption.Get()) && caption->GetLook(0));
    EXPECT_EQ(TextColour(caption->GetLook(0)->GetDescriptor()), kEditorAccent);
}

INSTANTIATE_TEST_SUITE_P(Edits, SpreadingEditTest, ::testing::ValuesIn(kSpreadingEdits),
                         [](const ::testing::TestParamInfo<SpreadingEdit>& info) { return info.param.name; });

// Both sides have a Caption skin of the labels: a child made for the
// application copies the application's (its text dark), one made for the
// editor's own skin the editor's (its text the editor's blue), whichever was
// read first; the side's skins are the ones its controls wear.
TEST_F(SharedSkinNameTest, AChildTakesTheCaptionSkinOfTheSideItIsMadeFor)
{
    const struct {
        bool editorSide;
        std::uint32_t colour;
    } sides[] = {{false, 0xFF202020u}, {true, kEditorAccent}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.editorSide ? "editor" : "application");
        const SkinEditor::WornSkins worn = SkinEditor::CollectWornSkins(side.editorSide);
        EXPECT_EQ(worn.count({WString(u"Framework.Label"), WString(u"Caption")}), 1u);
        EXPECT_EQ(worn.count({WString(u"Framework.Skinning.ControlEditorDialog"), WString(u"Std")}),
                  side.editorSide ? 1u : 0u);
        const ConstRCPtr<LSkinDescriptor> skin = SkinEditor::MakeChildSkin(
            WString(u"Framework.Label"), WString(u"heading"), WString(u"Caption"), side.editorSide);
        ASSERT_TRUE(skin && skin->GetLookList() && skin->GetLookList()->GetCount() > 0);
        EXPECT_EQ(Utf8Of(skin->GetSkinName()), "Caption");
        EXPECT_EQ(TextColour(*skin->GetLookList()->GetAt(0)), side.colour);
    }
    // Which side a control is of.
    EXPECT_FALSE(SkinEditor::IsOfEditorSkin(ModelTitle()));
    const ConstRCPtr<LAppSkin> editorSkin = GetFrameworkSkinningAppSkin();
    ASSERT_TRUE(editorSkin && editorSkin->GetControls().GetCount() > 0);
    EXPECT_TRUE(SkinEditor::IsOfEditorSkin(ConstRCPtr<LControlDescriptor>(*editorSkin->GetControls().GetAt(0))));
}

// The editor's own skin is edited on its own side too: a colour typed for
// one of its captions leaves the application's captions as they are.
TEST_F(SharedSkinNameTest, AColourOfTheEditorsOwnCaptionLeavesTheApplicationsCaptions)
{
    // The first caption of the control editor dialog, and the path of the
    // controls above it.
    WStringArray path;
    path.Add(WString(u"Framework.Skinning"));
    ConstRCPtr<LControlDescriptor> found;
    const std::function<bool(const ConstRCPtr<LControlDescriptor>&)> find =
        [&](const ConstRCPtr<LControlDescriptor>& descriptor) {
            if (descriptor->GetClassName() == WString(u"Framework.Label") && descriptor->GetSkin() &&
                descriptor->GetSkin()->GetSkinName() == WString(u"Caption")) {
                found = descriptor;
                return true;
            }
            path.Add(descriptor->GetName());
            const ConstRCPtr<LControlDescriptor::SubControlList>& subs = descriptor->GetSubControls();
            for (std::uint32_t i = 0; subs && i < subs->GetCount(); ++i) {
                if (find(*subs->GetAt(i))) {
                    return true;
                }
            }
            path.SetCount(path.GetCount() - 1);
            return false;
        };
    const LAppSkin::ControlList& tops = GetFrameworkSkinningAppSkin()->GetControls();
    const std::int32_t dialog = GetFrameworkSkinningAppSkin()->IndexOfControl(WString(u"dialogControlEditor"));
    ASSERT_GE(dialog, 0);
    ASSERT_TRUE(find(*tops.GetAt(static_cast<std::uint32_t>(dialog))));

    const RCPtr<LControlEditDlg> editor = ConstCastRCPtr(LControlEditDlg::OpenControlEditor(found, path));
    ASSERT_TRUE(editor && editor->GetWorkingDescriptor());
    RecolourText(*editor);
    ASSERT_FALSE(HasFatalFailure());

    // The editor skin's caption takes it; the application's title, model and
    // running, keeps its colour.
    const ConstRCPtr<LControlDescriptor> edited = LControlDescriptor::FindCurrent(editor->GetWorkingDescriptor());
    ASSERT_TRUE(edited && edited->GetSkin()->GetLookList());
    EXPECT_EQ(TextColour(*edited->GetSkin()->GetLookList()->GetAt(0)), 0xFFC06FD1u);
    EXPECT_EQ(TextColour(*ModelTitle()->GetSkin()->GetLookList()->GetAt(0)), 0xFF202020u);
    EXPECT_EQ(TextColour(Running({u"title"})->GetLook(0)->GetDescriptor()), 0xFF202020u);
}

} // namespace
} // namespace ZEK
