// The steps the editor's commands on child controls share: making one of the
// editor's modal dialogs, the Yes/No question before a removal, the run of
// the add or edit child dialog and the skin a new or edited child wears. The
// property panel's child view (a control's sub-controls) and the application
// children panel (an application skin's top-level controls) both use them.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <map>
#include <utility>

namespace ZEK::SkinEditor {

// The root control of a new window made from the editor skin's top-level
// descriptor descriptorName (owned by the active window, system menu, no
// minimise or maximise box), centred on its owner; null when no window was
// made. The caller runs it with DoModal, which ends the window.
RCPtr<LControl> CreateEditorDialogControl(const WChar* descriptorName);
// Ends the window of a dialog that will not run.
void CloseEditorDialog(LControl& control);

// The same as a T; null (and the window closed) when its root control is no T.
template <class T>
RCPtr<T> CreateEditorDialog(const WChar* descriptorName)
{
    const RCPtr<LControl> control = CreateEditorDialogControl(descriptorName);
    const RCPtr<T> dialog = RCPtr<T>::Downcast(control);
    if (control && !dialog) {
        CloseEditorDialog(*control);
    }
    return dialog;
}

// Asks the person with a Yes/No message box (caption; format with its "%s"
// filled with name, then warning in a paragraph of its own when there is
// one), No having the keyboard first: true on Yes. onlyWithWarning: asks
// nothing, and answers true, without a warning (a rename, which loses
// nothing unless something needs the old name).
bool ConfirmRemoval(const WChar* caption, const WChar* format, const WString& name, const WString& warning = WString(),
                    bool onlyWithWarning = false);

// What the add or edit child dialog gave back; skinName is empty when no
// skin was chosen.
struct ChildControlAnswer {
    WString className;
    WString name;
    WString skinName;
};

// The names of controls (empty for one without identifier) that a new or
// renamed control may not take: every name but the edited control's own (the
// last control named editedName, when editedName is not empty), so that an
// edit can keep the name. editedSkin becomes the skin name of the last
// control named editedName of class editedClass (empty when none).
void CollectChildNames(const RCPtrArray<LControlDescriptor, 1, 0>& controls, const WString& editedClass,
                       const WString& editedName, WStringArray& names, WString& editedSkin);

// The skins worn by the controls (at any depth) of one side of the loaded
// description: the application's own skins (editorSkin false) or the
// editor's own skin "Framework.Skinning" (true); by class and skin name, the
// skin of the first control found wearing it (skin order, depth first).
using WornSkins = std::map<std::pair<WString, WString>, ConstRCPtr<LSkinDescriptor>>;
WornSkins CollectWornSkins(bool editorSkin);

// Whether control (a control editor's copy or the description's own) lies in
// the editor's own skin "Framework.Skinning" of the loaded description.
bool IsOfEditorSkin(const ConstRCPtr<LControlDescriptor>& control);

// Runs the editor's "dialogAddEditChildControl" with the names the control
// may not take, offering the skins of the side the control is made for
// first (the editor's own skin's with editorSide, else the application's),
// the other side's after them, noted; for an edit it shows editedClass and
// editedName and pre-selects editedSkin first; for an addition it does not
// offer parentClass as its first choice. True with answer filled when the
// dialog ended with OK and gave a class, a name and the skin choice; false
// otherwise (also when the dialog could not be made).
bool AskChildControl(bool edit, const WString& editedClass, const WString& editedName, const WString& editedSkin,
                     const WStringArray& existingNames, const WString& parentClass, bool editorSide,
                     ChildControlAnswer& answer);

// Whether the control answer asks for, wearing skin and put into the
// sub-control list into (null for none), would contain itself: the
// sub-controls of its skin, at any depth, lead back to into or round to
// themselves (copies of a registered skin share its sub-controls). Then the
// person is told so under caption, in a box over the window of asker (the
// panel whose command asked), and true is returned; nothing is changed.
bool RefuseSelfContainingChild(const ChildControlAnswer& answer, const ConstRCPtr<LSkinDescriptor>& skin,
                               const LSkinDescriptor::SubControlList* into, const WChar* caption,
                               const LControl& asker);

// The skin a child of class className named name wears. With no skinName: a
// private skin "className:name" of the class, with one look over the first
// look name known (none when there is none). Otherwise a copy of the skin
// (className, skinName) as the side the child is made for wears it (the
// editor's own skin with editorSide, else the application's: both may have
// a skin of that name), else of the registered one, or the private skin when
// that skin is no longer registered.
ConstRCPtr<LSkinDescriptor> MakeChildSkin(const WString& className, const WString& name, const WString& skinName,
                                          bool editorSide);

} // namespace ZEK::SkinEditor
