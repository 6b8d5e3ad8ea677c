/*
 * Makes the control library's classes known to a control factory under the class names skins use.
 * A constant table pairs each skin name with what the factory needs to create that kind of
 * control, and Of derives the create function and the kind probe of a row from one type so that
 * they match. RegisterControlsLibrary walks the table from top to bottom and then registers the
 * names LPanel lists for itself. It stops at the first failure without taking back earlier
 * registrations. When the caller passes an array, the distinct framework class names are gathered
 * in it along the way.
 */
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
    // The row keeps only the pointer, and the text becomes a WString when the row is registered.
    const WChar* name;
    // Handed on to the factory as it is; filling the table or walking it here creates no control.
    ControlCreateFunction create;
    // Several rows may name the same class, as "Framework.OverlayButton" and
    // "Framework.ListBoxItem" both do with LListBoxItem. Null keeps a row out of the caller's
    // class list, while its skin name is registered all the same.
    const WChar* frameworkClass = nullptr;
    // Comes from the same T as create. The null default matters only to a row written without Of.
    ControlKindProbe kind = nullptr;
};

// The line of a skin class whose controls are T.
template <class T>
constexpr ControlClass Of(const WChar* name, const WChar* frameworkClass = nullptr)
{
    // The compiler ties the create function and the probe to T, but nothing ties the
    // frameworkClass text to it. A new row such as Of<LSlider>(LSlider::kClassName, u"LSlider")
    // must therefore spell the class name to match T by hand.
    return {name, &LControl::Create<T>, frameworkClass, &ThrowControlKind<T>};
}

// The framework's controls first, then the skin editor's names, each class
// where it is first registered.
const ControlClass kControlClasses[] = {
    Of<LButton>(u"Framework.Button", u"LButton"),
    // "Framework.OverlayButton" is a list row, not a button.
    Of<LListBoxItem>(u"Framework.OverlayButton", u"LListBoxItem"),
    Of<LListBoxItem>(u"Framework.ListBoxItem", u"LListBoxItem"),
    Of<LListBox>(u"Framework.ListBox", u"LListBox"),
    Of<LListBox>(u"Framework.listboxNoScroll", u"LListBox"),
    Of<LCheckedListBox>(u"Framework.CheckedListBox", u"LCheckedListBox"),
    Of<LCheckedListBox>(u"Framework.ListBoxWithIcons", u"LCheckedListBox"),
    Of<LCheckedListBoxItem>(u"Framework.CheckedListBoxItem", u"LCheckedListBoxItem"),
    Of<LCheckedListBoxItem>(u"Framework.ListBoxItemWithIcons", u"LCheckedListBoxItem"),
    Of<LMultiColumnListBox>(u"Framework.listbox2ColumnSortable", u"LMultiColumnListBox"),
    Of<LScrollbar>(u"Framework.ScrollBar", u"LScrollbar"),
    // The panel's other names follow from its own list below.
    Of<LPanel>(u"Framework.Panel", u"LPanel"),
    Of<LComboBox>(LComboBox::kClassName, u"LComboBox"),
    // The editable form differs only by its skin's "textBox" child.
    Of<LComboBox>(LComboBox::kTextClassName, u"LComboBox"),
    Of<LComboView>(LComboView::kClassName, u"LComboView"),
    Of<LCheckedComboBox>(LCheckedComboBox::kClassName, u"LCheckedComboBox"),
    // The icon form differs by its skin's list of the icon kind.
    Of<LCheckedComboBox>(LCheckedComboBox::kIconClassName, u"LCheckedComboBox"),
    Of<LComboSlider>(LComboSlider::kClassName, u"LComboSlider"),
    Of<LSlider>(LSlider::kClassName, u"LSlider"),
    Of<LCenteredSlider>(LCenteredSlider::kClassName, u"LCenteredSlider"),
    Of<LKnob>(LKnob::kClassName, u"LKnob"),
    Of<LTabControl>(u"Framework.TabControl", u"LTabControl"),
    Of<LLabel>(LLabel::kClassName, u"LLabel"),
    Of<LTextBox>(LTextBox::kClassName, u"LTextBox"),
    Of<LNumericUpDown>(LNumericUpDown::kClassName, u"LNumericUpDown"),
    Of<LToolTip>(LToolTip::kClassName, u"LToolTip"),
    Of<LPopupMenu>(LPopupMenu::kClassName, u"LPopupMenu"),
    Of<LMenuListBoxItem>(LMenuListBoxItem::kClassName, u"LMenuListBoxItem"),
    Of<LComboMenu>(LComboMenu::kClassName, u"LComboMenu"),
    Of<LMainMenu>(LMainMenu::kClassName, u"LMainMenu"),
    Of<LFileDropper>(LFileDropper::kClassName, u"LFileDropper"),
    Of<LStatusBar>(LStatusBar::kClassName, u"LStatusBar"),
    Of<LSplitterH>(LSplitterH::kClassName, u"LSplitterH"),
    Of<LSplitterV>(LSplitterV::kClassName, u"LSplitterV"),
    Of<LLevelMeter>(LLevelMeter::kClassName, u"LLevelMeter"),
    Of<LProgressBar>(LProgressBar::kClassName, u"LProgressBar"),
    Of<LTreeView>(u"Framework.TreeView", u"LTreeView"),
    Of<LTreeViewItem>(u"Framework.TreeViewItem", u"LTreeViewItem"),
    Of<LDropper>(LDropper::kClassName, u"LDropper"),
    Of<LScrollView>(u"Framework.ScrollView", u"LScrollView"),
    Of<LDialog>(u"Framework.Dialog", u"LDialog"),
    Of<LRadioButtonPanel>(LRadioButtonPanel::kClassName, u"LRadioButtonPanel"),
    Of<LGraph>(LGraph::kClassName, u"LGraph"),
    Of<LMultiStateButton>(u"Framework.MultiStateButton", u"LMultiStateButton"),
    Of<LTabControl>(u"Framework.ControlEditorDialog.TabControl"),
    Of<LTabControl>(u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.TabControl.ButtonHolder"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.TabControl.PageHolder"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl.ButtonHolder"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl.PageHolder"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.LayoutEditPanel"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.LookListEditorPanel"),
    Of<LScrollView>(u"Framework.ControlEditorDialog.ClassEditPanel"),
    Of<LMultiColumnListBox>(u"Framework.ListBox2ColumnSortableEditable"),
    Of<LMultiColumnListBox>(u"Framework.ControlEditorDialog.ChildViewPanel.ChildViewMultiColumnListBox"),
    Of<LMultiColumnListBox>(u"Framework.AppChildrenPanel.MultiColumnListBox2ndColumnTextBoxEditable"),
    Of<LMultiColumnListBox>(u"Framework.AppChildrenPanel.MultiColumnListBox2ndColumnComboBoxEditable"),
    Of<LListBox>(u"Framework.ListBox.NoScrollEditableText"),
    Of<LListBox>(u"Framework.listboxNoScrollEditable"),
    Of<LListBox>(u"Framework.ListBox.NoScrollEditableComboBox"),
    Of<LListBoxItem>(u"Framework.EditableListBoxItem"),
    Of<LListBoxItem>(u"Framework.TextBoxEditableListBoxItem"),
    Of<LListBoxItem>(u"Framework.ComboBoxEditableListBoxItem"),
};

} // namespace

// The array is added to, not cleared, so names the caller already put there stay in front and are
// not added a second time.
ZEKRESULT RegisterControlsLibrary(LControlFactory& factory, WStringArray* frameworkClasses)
{
    // Row order matters beyond registration: a class takes its place in frameworkClasses from its
    // first row, so moving a row can reorder the caller's list.
    for (const ControlClass& entry : kControlClasses) {
        // A row without a framework class passes an empty WString, so the null pointer itself does
        // not reach the WString constructor.
        const ZEKRESULT result =
            factory.RegisterControlClass(WString(entry.name), entry.create,
                                         entry.frameworkClass ? WString(entry.frameworkClass) : WString(), entry.kind);
        // Tested with FAILED rather than compared with S_OK, so another success code from the
        // factory does not end the walk.
        if (FAILED(result)) {
            // Rows handled before this one stay registered and their names stay in the array, so
            // after a failure the caller holds a partly filled factory. The failing row's own
            // class name has not been added yet.
            return result;
        }
        // The array is optional, and the skin editor's rows carry no class name to add.
        if (frameworkClasses && entry.frameworkClass) {
            const WString className(entry.frameworkClass);
            // A negative index means the name is not there yet. Starting from an empty array, the
            // first four rows give LButton, LListBoxItem and LListBox: the third row repeats
            // LListBoxItem and adds nothing.
            if (frameworkClasses->Find(className, true) < 0) {
                frameworkClasses->Add(className);
            }
        }
    }
    // One creator serves the panel's many names.
    for (const WChar* name : LPanel::GetRegisteredClassNames()) {
        // Nothing is added to frameworkClasses here, because the "Framework.Panel" row of the
        // table has already put LPanel there. The class name and probe are the ones that row uses,
        // so a panel counts as the same class under each of its names.
        const ZEKRESULT result = factory.RegisterControlClass(WString(name), &LControl::Create<LPanel>, u"LPanel",
                                                              &ThrowControlKind<LPanel>);
        if (FAILED(result)) {
            return result;
        }
    }
    // A success code other than S_OK from the factory is not passed on.
    return S_OK;
}

} // namespace ZEK
