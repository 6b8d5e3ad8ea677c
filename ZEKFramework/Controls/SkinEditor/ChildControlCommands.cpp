/*
 * Carries the add or edit of a child control from the dialog to the skin the child will wear. The
 * results feed one another: CollectChildNames gives the names and skin that AskChildControl takes,
 * its answer goes to MakeChildSkin, and RefuseSelfContainingChild tests that skin against the list
 * it is meant for; the placing itself is left to the caller. Questions about worn skins are
 * answered by walking the running application's description anew on each call, so nothing is kept
 * between calls. The recursive walks carry sets of what they have visited, because controls and
 * sub-control lists can be shared.
 */
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/System/FileDialog.h"

#include <algorithm>
#include <set>
#include <vector>

namespace ZEK::SkinEditor {

namespace {

constexpr std::int32_t kMessageBoxYesNo = 4;
// With kMessageBoxYesNo: No has the keyboard when the box opens.
constexpr std::int32_t kMessageBoxNoFirst = 0x100;
constexpr std::int32_t kAnswerYes = 6;

// Builds the fallback skin of MakeChildSkin: class "Button" and name "ok" give the identifier
// "Button:ok". The look list has its one slot from the start; without a known look name the slot
// stays as CreateLookList left it, and ItemAt(0) is not reached on an empty array.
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

// Returns null both without a running application and when the window could not be made, so
// callers need a single test. The window is placed before its root control is handed out, and so
// before a caller can run it.
RCPtr<LControl> CreateEditorDialogControl(const WChar* descriptorName)
{
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    if (!app) {
        return nullptr;
    }
    const ConstRCPtr<LRootWindow> window =
        app->CreateRootWindow(WString(descriptorName), GetFrameworkSkinningAppSkin(), false, true, false, false);
    if (!window) {
        return nullptr;
    }
    PlaceDialogOverOwner(*window);
    return RCPtr<LControl>(ConstCastRCPtr(window->GetRootControl()));
}

// Does nothing for a control that has no root window.
void CloseEditorDialog(LControl& control)
{
    if (const ConstRCPtr<LRootWindow> window = control.GetRootWindow()) {
        ConstCastRawPointer(window)->Close();
    }
}

// Without a running application nobody can be asked and the answer is false, so the removal does
// not go ahead. The one way to true without a Yes is onlyWithWarning together with an empty
// warning.
bool ConfirmRemoval(const WChar* caption, const WChar* format, const WString& name, const WString& warning,
                    bool onlyWithWarning)
{
    if (onlyWithWarning && warning.IsEmpty()) {
        return true;
    }
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const WString question = FormatEditorText(WString(format), {name});
    // Yes removes: No has the keyboard, so Return removes nothing.
    return app && app->MessageBox(warning.IsEmpty() ? question : question + WString(u"\n\n") + warning,
                                  WString(caption), kMessageBoxYesNo | kMessageBoxNoFirst) == kAnswerYes;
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
        // Each control adds one name, a null one an empty name, so an index in names is also the
        // index in controls until the removal after the loop.
        names.Add(name);
        if (!editedName.IsEmpty() && name == editedName) {
            edited = static_cast<std::int32_t>(names.GetCount()) - 1;
            // control cannot be null here: a null one has an empty name, and an empty editedName
            // matches nothing.
            if (control->GetClassName() == editedClass && control->GetSkin()) {
                editedSkin = control->GetSkin()->GetSkinName();
            }
        }
    }
    // Removing after the loop takes out the last match alone: for "ok", "cancel", "ok" and
    // editedName "ok", edited ends at 2 and "ok", "cancel" remain.
    if (edited >= 0) {
        names.RemoveAt(static_cast<std::uint32_t>(edited), 1);
    }
}

namespace {

// Adds the skin of control and of every control below it to worn, each
// (class, skin) once; seen keeps the controls walked.
void CollectWorn(const ConstRCPtr<LControlDescriptor>& control, std::set<const LControlDescriptor*>& seen,
                 WornSkins& worn)
{
    // The control is marked before its children are walked, so a shared control is walked once and
    // a cycle ends here.
    if (!control || !seen.insert(control.Get()).second) {
        return;
    }
    if (const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin()) {
        // emplace leaves an existing key as it is, which makes the first wearer found win;
        // assigning through the key would let the last one win.
        worn.emplace(std::make_pair(skin->GetClassName(), skin->GetSkinName()), skin);
    }
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        CollectWorn(*children->GetAt(i), seen, worn);
    }
}

// The top-level controls of the loaded description's skins of one side.
template <class Visit>
void ForEachTopLevelControl(bool editorSkin, const Visit& visit)
{
    // Each step passes a null on to the next, so without an application or a description the loop
    // simply does not run. description holds its reference through the whole walk because skins is
    // a plain pointer into it.
    LFrameworkApp* app = LFrameworkApp::GetApplication();
    const ConstRCPtr<LApplicationDescriptor> description = app ? app->GetApplicationDescriptor() : nullptr;
    const LApplicationDescriptor::AppSkinList* skins = description ? &description->GetAppSkins() : nullptr;
    for (std::uint32_t i = 0; skins && i < skins->GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins->GetAt(i);
        if (!skin || skin->IsFrameworkSkinning() != editorSkin) {
            continue;
        }
        const LAppSkin::ControlList& controls = skin->GetControls();
        for (std::uint32_t k = 0; k < controls.GetCount(); ++k) {
            visit(ConstRCPtr<LControlDescriptor>(*controls.GetAt(k)));
        }
    }
}

// Whether wanted is control or lies below it; seen keeps the controls walked.
bool Contains(const ConstRCPtr<LControlDescriptor>& control, const LControlDescriptor* wanted,
              std::set<const LControlDescriptor*>& seen)
{
    // False for a control already seen is no wrong answer: its own walk either ended without a hit
    // or is still running further up and will report one.
    if (!control || !seen.insert(control.Get()).second) {
        return false;
    }
    if (control.Get() == wanted) {
        return true;
    }
    const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        if (Contains(*children->GetAt(i), wanted, seen)) {
            return true;
        }
    }
    return false;
}

} // namespace

WornSkins CollectWornSkins(bool editorSkin)
{
    WornSkins worn;
    // One set serves all the top-level controls, so a control reached from two of them is walked
    // once.
    std::set<const LControlDescriptor*> seen;
    ForEachTopLevelControl(editorSkin,
                           [&](const ConstRCPtr<LControlDescriptor>& control) { CollectWorn(control, seen, worn); });
    return worn;
}

bool IsOfEditorSkin(const ConstRCPtr<LControlDescriptor>& control)
{
    // Contains compares addresses, so an editor's copy must first be traced to the description's
    // own control. When FindCurrent gives none, control itself is looked for.
    const ConstRCPtr<LControlDescriptor> current = LControlDescriptor::FindCurrent(control);
    const LControlDescriptor* wanted = current ? current.Get() : control.Get();
    bool found = false;
    std::set<const LControlDescriptor*> seen;
    ForEachTopLevelControl(
        true, [&](const ConstRCPtr<LControlDescriptor>& top) { found = found || Contains(top, wanted, seen); });
    return wanted && found;
}

bool AskChildControl(bool edit, const WString& editedClass, const WString& editedName, const WString& editedSkin,
                     const WStringArray& existingNames, const WString& parentClass, bool editorSide,
                     ChildControlAnswer& answer)
{
    const RCPtr<LAddEditControlDlg> dialog = CreateEditorDialog<LAddEditControlDlg>(u"dialogAddEditChildControl");
    if (!dialog) {
        return false;
    }
    // The side's own classes and skins come first and its "Std" is chosen:
    // a default accepted never brings the other side's looks into it.
    LAddEditControlDlg::OwnSkins sides[2];
    for (const bool editor : {false, true}) {
        for (const auto& [key, skin] : CollectWornSkins(editor)) {
            // Index 0 is the side the child is made for. With editorSide true the editor's skins
            // go to sides[0] and the application's to sides[1]; with false it is the other way
            // round.
            sides[editor == editorSide ? 0 : 1][key.first].insert(key.second);
        }
    }
    dialog->SetOwnSkins(sides[0], sides[1], WString(editorSide ? u" (application skin)" : u" (editor skin)"));
    if (edit) {
        dialog->SetClassAndName(editedClass, editedName);
        dialog->SelectSkin(editedSkin);
    } else {
        WStringArray avoided;
        avoided.Add(parentClass);
        dialog->AvoidClasses(avoided);
    }
    dialog->SetExistingNames(existingNames);
    if (dialog->DoModal() != LDialog::kResultOK) {
        return false;
    }
    // Filled apart from answer, so the caller's answer stays untouched when one of the two reads
    // fails.
    ChildControlAnswer given;
    if (FAILED(dialog->GetClassAndName(given.className, given.name)) ||
        FAILED(dialog->GetSelectedSkinName(given.skinName))) {
        return false;
    }
    answer = given;
    return true;
}

namespace {

using SubControlList = LSkinDescriptor::SubControlList;

// Whether the sub-controls of list, at any depth, lead to into or round to a
// list on the way there (onTheWay: the lists walked down to list). Skins
// share sub-control lists, so a list reached twice on different ways is no
// loop; done keeps those already walked.
bool LeadsBack(const SubControlList* list, const SubControlList* into, std::vector<const SubControlList*>& onTheWay,
               std::set<const SubControlList*>& done)
{
    // A depth-first walk through the skins of the controls. If list A holds a control whose skin
    // has list B, and B one whose skin has A, A is met again on the way and the result is true. If
    // B and C both lead to D, D is in done at the second visit and counts as no loop.
    if (!list || done.count(list) != 0) {
        return false;
    }
    if (list == into || std::find(onTheWay.begin(), onTheWay.end(), list) != onTheWay.end()) {
        return true;
    }
    onTheWay.push_back(list);
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& control = *list->GetAt(i);
        if (control && control->GetSkin() &&
            LeadsBack(control->GetSkin()->GetSubControls().Get(), into, onTheWay, done)) {
            return true;
        }
    }
    // The list leaves the way only when everything below it is finished. On a hit the way is left
    // as it stands, since each caller above returns true at once.
    onTheWay.pop_back();
    done.insert(list);
    return false;
}

} // namespace

bool RefuseSelfContainingChild(const ChildControlAnswer& answer, const ConstRCPtr<LSkinDescriptor>& skin,
                               const SubControlList* into, const WChar* caption, const LControl& asker)
{
    // With into null no list can equal it, so only a loop within the skin's own sub-controls is
    // found. A skin without sub-controls is never refused.
    std::vector<const SubControlList*> onTheWay;
    std::set<const SubControlList*> done;
    if (!skin || !LeadsBack(skin->GetSubControls().Get(), into, onTheWay, done)) {
        return false;
    }
    // The refusal does not depend on the box: without an application the result is still true.
    if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
        // The dialog that asked has just closed: the desktop may not have
        // given the asker's window the keyboard back yet.
        const ScopedBoxOwner owner(asker.GetRootWindow());
        app->MessageBox(FormatEditorText(WString(u"A control of class %s with the skin %s cannot be placed here: it "
                                                 u"would contain itself, directly or through its children. Nothing "
                                                 u"was changed; choose another class or skin."),
                                         {answer.className, answer.skinName}),
                        WString(caption), 0);
    }
    return true;
}

ConstRCPtr<LSkinDescriptor> MakeChildSkin(const WString& className, const WString& name, const WString& skinName,
                                          bool editorSide)
{
    if (!skinName.IsEmpty()) {
        // The worn skins are asked before the registered ones because both sides may use the same
        // class and skin name, and a lookup by these two alone cannot tell the sides apart.
        const WornSkins worn = CollectWornSkins(editorSide);
        if (const auto own = worn.find(std::make_pair(className, skinName)); own != worn.end() && own->second) {
            return own->second->Duplicate(WString(), false);
        }
        if (const ConstRCPtr<LSkinDescriptor> copy = SkinUtils::CopySkinDescriptor(className, skinName)) {
            return copy;
        }
    }
    // Reached with an empty skinName, and also when neither the worn nor the registered skins gave
    // a copy, so the child still gets a skin of its class.
    return MakePrivateSkin(className, name);
}

} // namespace ZEK::SkinEditor
