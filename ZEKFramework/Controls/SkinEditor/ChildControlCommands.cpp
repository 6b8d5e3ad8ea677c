#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"

#include <set>
#include <vector>

namespace ZEK::SkinEditor {

namespace {

constexpr std::int32_t kMessageBoxYesNo = 4;
constexpr std::int32_t kAnswerYes = 6;

ConstRCPtr<LSkinDescriptor> MakePrivateSkin(const WString& className, const WString& name)
{
    const ConstRCPtr<LSkinDescriptor> skin = LSkinDescriptor::CreateWithIdentifier(
        className + WString(u":") + name, className, WString(), WString(), WString());
    const RCPtr<LookList> looks = CreateLookList(1);
    WStringArray lookNames;
    if (LLookDescriptorBase::GetAllNames(lookNames, false) > 0) {
        *looks->GetAt(0) = RCPtr<LLookDescriptor>(ConstCastRCPtr(
            LLookDescriptor::CreateFromBase(LLookDescriptorBase::FindByName(*lookNames.ItemAt(0), true))));
    }
    ConstCastRawPointer(skin)->SetLookList(looks);
    return skin;
}

} // namespace

RCPtr<LControl> CreateEditorDialogControl(const WChar* descriptorName)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!app) {
        return nullptr;
    }
    const ConstRCPtr<LRootWindow> window =
        app->CreateRootWindow(WString(descriptorName), GetFrameworkSkinningAppSkin(), false, true, false, false);
    return window ? RCPtr<LControl>(ConstCastRCPtr(window->GetRootControl())) : nullptr;
}

void CloseEditorDialog(LControl& control)
{
    if (const ConstRCPtr<LRootWindow> window = control.GetRootWindow()) {
        ConstCastRawPointer(window)->Close();
    }
}

bool ConfirmRemoval(const WChar* caption, const WChar* format, const WString& name)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    return app &&
           app->MessageBox(FormatEditorText(WString(format), {name}), WString(caption), kMessageBoxYesNo) == kAnswerYes;
}

void CollectChildNames(const RCPtrArray<LControlDescriptor, 1, 0>& controls, const WString& editedClass,
                       const WString& editedName, WStringArray& names, WString& editedSkin)
{
    names.Clear();
    editedSkin = WString();
    std::int32_t edited = -1;
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        const RCPtr<LControlDescriptor>& control = *controls.GetAt(i);
        const WString name = control ? control->GetName() : WString();
        names.Add(name);
        if (!editedName.IsEmpty() && name == editedName) {
            edited = static_cast<std::int32_t>(names.GetCount()) - 1;
            if (control->GetClassName() == editedClass && control->GetSkin()) {
                editedSkin = control->GetSkin()->GetSkinName();
            }
        }
    }
    if (edited >= 0) {
        names.RemoveAt(static_cast<std::uint32_t>(edited), 1);
    }
}

bool AskChildControl(bool edit, const WString& editedClass, const WString& editedName, const WString& editedSkin,
                     const WStringArray& existingNames, const WStringArray& enclosingClasses,
                     ChildControlAnswer& answer)
{
    const RCPtr<LAddEditControlDlg> dialog = CreateEditorDialog<LAddEditControlDlg>(u"dialogAddEditChildControl");
    if (!dialog) {
        return false;
    }
    if (edit) {
        dialog->SetClassAndName(editedClass, editedName);
        dialog->SelectSkin(editedSkin);
    } else {
        dialog->AvoidClasses(enclosingClasses);
    }
    dialog->SetExistingNames(existingNames);
    if (dialog->DoModal() != LDialog::kResultOK) {
        return false;
    }
    ChildControlAnswer given;
    if (FAILED(dialog->GetClassAndName(given.className, given.name)) ||
        FAILED(dialog->GetSelectedSkinName(given.skinName))) {
        return false;
    }
    answer = given;
    return true;
}

WStringArray EnclosingClasses(const LControlDescriptor& parent)
{
    WStringArray classes;
    if (!parent.GetClassName().IsEmpty()) {
        classes.Add(parent.GetClassName());
    }
    const ConstRCPtr<LControlIdentifier>& identifier = parent.GetIdentifier();
    if (identifier && identifier->GetSkinIdentifier() && !identifier->GetSkinIdentifier()->GetClassName().IsEmpty()) {
        classes.Add(identifier->GetSkinIdentifier()->GetClassName());
    }
    return classes;
}

bool RefuseSelfContainingChild(const WString& className, const ConstRCPtr<LSkinDescriptor>& skin,
                               const WStringArray& enclosingClasses, const LSkinDescriptor::SubControlList* into,
                               const WChar* caption)
{
    const auto enclosing = [&](const WString& name) {
        return name == className || enclosingClasses.Find(name, true, 0) >= 0;
    };
    bool contains = enclosingClasses.Find(className, true, 0) >= 0;
    // Skins share sub-control lists: each list is walked once.
    std::vector<const LSkinDescriptor::SubControlList*> pending{skin ? skin->GetSubControls().Get() : nullptr};
    std::set<const LSkinDescriptor::SubControlList*> walked;
    while (!contains && !pending.empty()) {
        const LSkinDescriptor::SubControlList* list = pending.back();
        pending.pop_back();
        if (!list || !walked.insert(list).second) {
            continue;
        }
        contains = list == into;
        for (std::uint32_t i = 0; !contains && i < list->GetCount(); ++i) {
            const ConstRCPtr<LControlDescriptor>& control = *list->GetAt(i);
            if (!control) {
                continue;
            }
            contains = enclosing(control->GetClassName());
            if (control->GetSkin()) {
                pending.push_back(control->GetSkin()->GetSubControls().Get());
            }
        }
    }
    if (contains) {
        if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
            app->MessageBox(FormatEditorText(WString(u"A control of class %s cannot be placed here: it would contain "
                                                     u"itself, directly or through its children. Nothing was "
                                                     u"changed; choose another class."),
                                             {className}),
                            WString(caption), 0);
        }
    }
    return contains;
}

ConstRCPtr<LSkinDescriptor> MakeChildSkin(const WString& className, const WString& name, const WString& skinName)
{
    if (!skinName.IsEmpty()) {
        if (const ConstRCPtr<LSkinDescriptor> copy = SkinUtils::CopySkinDescriptor(className, skinName)) {
            return copy;
        }
    }
    return MakePrivateSkin(className, name);
}

} // namespace ZEK::SkinEditor
