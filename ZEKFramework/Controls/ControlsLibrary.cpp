#include "ZEKFramework/Controls/ControlsLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CenteredSlider.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ComboSlider.h"
#include "ZEKFramework/Controls/ComboView.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/Dropper.h"
#include "ZEKFramework/Controls/Graph.h"
#include "ZEKFramework/Controls/Knob.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/LevelMeter.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/MultiStateButton.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/ProgressBar.h"
#include "ZEKFramework/Controls/RadioButtonPanel.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Controls/Splitter.h"
#include "ZEKFramework/Controls/StatusBar.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Controls/ToolTip.h"
#include "ZEKFramework/Controls/TreeView.h"

namespace ZEK {

namespace {

// One line per skin class name: the name, the create function and, for the
// framework's own controls, the class's name in the framework class list
// (none for the skin editor's names).
struct ControlClass {
    const WChar* name;
    ControlCreateFunction create;
    const WChar* frameworkClass = nullptr;
};

// The framework's controls first, then the skin editor's names, each class
// where it is first registered.
const ControlClass kControlClasses[] = {
    {u"Framework.Button", &LControl::Create<LButton>, u"LButton"},
    // "Framework.OverlayButton" is a list row, not a button.
    {u"Framework.OverlayButton", &LControl::Create<LListBoxItem>, u"LListBoxItem"},
    {u"Framework.ListBoxItem", &LControl::Create<LListBoxItem>, u"LListBoxItem"},
    {u"Framework.ListBox", &LControl::Create<LListBox>, u"LListBox"},
    {u"Framework.listboxNoScroll", &LControl::Create<LListBox>, u"LListBox"},
    {u"Framework.CheckedListBox", &LControl::Create<LCheckedListBox>, u"LCheckedListBox"},
    {u"Framework.ListBoxWithIcons", &LControl::Create<LCheckedListBox>, u"LCheckedListBox"},
    {u"Framework.CheckedListBoxItem", &LControl::Create<LCheckedListBoxItem>, u"LCheckedListBoxItem"},
    {u"Framework.ListBoxItemWithIcons", &LControl::Create<LCheckedListBoxItem>, u"LCheckedListBoxItem"},
    {u"Framework.listbox2ColumnSortable", &LControl::Create<LMultiColumnListBox>, u"LMultiColumnListBox"},
    {u"Framework.ScrollBar", &LControl::Create<LScrollbar>, u"LScrollbar"},
    // The panel's other names follow from its own list below.
    {u"Framework.Panel", &LControl::Create<LPanel>, u"LPanel"},
    {LComboBox::kClassName, &LControl::Create<LComboBox>, u"LComboBox"},
    // The editable form differs only by its skin's "textBox" child.
    {LComboBox::kTextClassName, &LControl::Create<LComboBox>, u"LComboBox"},
    {LComboView::kClassName, &LControl::Create<LComboView>, u"LComboView"},
    {LCheckedComboBox::kClassName, &LControl::Create<LCheckedComboBox>, u"LCheckedComboBox"},
    // The icon form differs by its skin's list of the icon kind.
    {LCheckedComboBox::kIconClassName, &LControl::Create<LCheckedComboBox>, u"LCheckedComboBox"},
    {LComboSlider::kClassName, &LControl::Create<LComboSlider>, u"LComboSlider"},
    {LSlider::kClassName, &LControl::Create<LSlider>, u"LSlider"},
    {LCenteredSlider::kClassName, &LControl::Create<LCenteredSlider>, u"LCenteredSlider"},
    {LKnob::kClassName, &LControl::Create<LKnob>, u"LKnob"},
    {u"Framework.TabControl", &LControl::Create<LTabControl>, u"LTabControl"},
    {LLabel::kClassName, &LControl::Create<LLabel>, u"LLabel"},
    {LTextBox::kClassName, &LControl::Create<LTextBox>, u"LTextBox"},
    {LNumericUpDown::kClassName, &LControl::Create<LNumericUpDown>, u"LNumericUpDown"},
    {LToolTip::kClassName, &LControl::Create<LToolTip>, u"LToolTip"},
    {LPopupMenu::kClassName, &LControl::Create<LPopupMenu>, u"LPopupMenu"},
    {LMenuListBoxItem::kClassName, &LControl::Create<LMenuListBoxItem>, u"LMenuListBoxItem"},
    {LComboMenu::kClassName, &LControl::Create<LComboMenu>, u"LComboMenu"},
    {LMainMenu::kClassName, &LControl::Create<LMainMenu>, u"LMainMenu"},
    {LFileDropper::kClassName, &LControl::Create<LFileDropper>, u"LFileDropper"},
    {LStatusBar::kClassName, &LControl::Create<LStatusBar>, u"LStatusBar"},
    {LSplitterH::kClassName, &LControl::Create<LSplitterH>, u"LSplitterH"},
    {LSplitterV::kClassName, &LControl::Create<LSplitterV>, u"LSplitterV"},
    {LLevelMeter::kClassName, &LControl::Create<LLevelMeter>, u"LLevelMeter"},
    {LProgressBar::kClassName, &LControl::Create<LProgressBar>, u"LProgressBar"},
    {u"Framework.TreeView", &LControl::Create<LTreeView>, u"LTreeView"},
    {u"Framework.TreeViewItem", &LControl::Create<LTreeViewItem>, u"LTreeViewItem"},
    {LDropper::kClassName, &LControl::Create<LDropper>, u"LDropper"},
    {u"Framework.ScrollView", &LControl::Create<LScrollView>, u"LScrollView"},
    {u"Framework.Dialog", &LControl::Create<LDialog>, u"LDialog"},
    {LRadioButtonPanel::kClassName, &LControl::Create<LRadioButtonPanel>, u"LRadioButtonPanel"},
    {LGraph::kClassName, &LControl::Create<LGraph>, u"LGraph"},
    {u"Framework.MultiStateButton", &LControl::Create<LMultiStateButton>, u"LMultiStateButton"},
    {u"Framework.ControlEditorDialog.TabControl", &LControl::Create<LTabControl>},
    {u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl", &LControl::Create<LTabControl>},
    {u"Framework.ControlEditorDialog.TabControl.ButtonHolder", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.TabControl.PageHolder", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl.ButtonHolder", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl.PageHolder", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.LayoutEditPanel", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.LookListEditorPanel", &LControl::Create<LScrollView>},
    {u"Framework.ControlEditorDialog.ClassEditPanel", &LControl::Create<LScrollView>},
    {u"Framework.ListBox2ColumnSortableEditable", &LControl::Create<LMultiColumnListBox>},
    {u"Framework.ControlEditorDialog.ChildViewPanel.ChildViewMultiColumnListBox",
     &LControl::Create<LMultiColumnListBox>},
    {u"Framework.AppChildrenPanel.MultiColumnListBox2ndColumnTextBoxEditable", &LControl::Create<LMultiColumnListBox>},
    {u"Framework.AppChildrenPanel.MultiColumnListBox2ndColumnComboBoxEditable", &LControl::Create<LMultiColumnListBox>},
    {u"Framework.ListBox.NoScrollEditableText", &LControl::Create<LListBox>},
    {u"Framework.listboxNoScrollEditable", &LControl::Create<LListBox>},
    {u"Framework.ListBox.NoScrollEditableComboBox", &LControl::Create<LListBox>},
    {u"Framework.EditableListBoxItem", &LControl::Create<LListBoxItem>},
    {u"Framework.TextBoxEditableListBoxItem", &LControl::Create<LListBoxItem>},
    {u"Framework.ComboBoxEditableListBoxItem", &LControl::Create<LListBoxItem>},
};

} // namespace

ZEKRESULT RegisterControlsLibrary(LControlFactory& factory, WStringArray* frameworkClasses)
{
    for (const ControlClass& entry : kControlClasses) {
        const ZEKRESULT result = factory.RegisterControlClass(
            WString(entry.name), entry.create, entry.frameworkClass ? WString(entry.frameworkClass) : WString());
        if (FAILED(result)) {
            return result;
        }
        if (frameworkClasses && entry.frameworkClass) {
            const WString className(entry.frameworkClass);
            if (frameworkClasses->Find(className, true) < 0) {
                frameworkClasses->Add(className);
            }
        }
    }
    // One creator serves the panel's many names.
    for (const WChar* name : LPanel::GetRegisteredClassNames()) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(name), &LControl::Create<LPanel>, u"LPanel");
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

} // namespace ZEK
