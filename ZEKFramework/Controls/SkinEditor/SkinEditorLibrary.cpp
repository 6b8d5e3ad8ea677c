/*
 * One table pairs skin class names with create functions, and both the registration with a control
 * factory and the list of names walk it, so the two cannot drift apart. Installing hands the
 * framework application a registration callback plus two hooks, one that opens the application
 * editor and one that asks it to close. Separately, a factory's application description can be
 * searched for control class names, which are then registered as plain panels. That step belongs
 * after the real libraries have registered, because the first class registered under a name stays.
 */
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <optional>
#include <set>

namespace ZEK {

namespace {

// One line per skin class name of an editor dialog or panel.
struct EditorClass {
    // Points at text that must outlive the table, such as a literal or a class's static name; a
    // WString is made from it at each use.
    const WChar* name;
    ControlCreateFunction create;
};

// Several names may share one C++ class: "Framework.LookEditorPanel" and
// "Framework.ControlEditorDialog.LookEditorPanel" both build an LLookEditPanel. A new dialog or
// panel needs just a row here to be both registered and listed.
const EditorClass kEditorClasses[] = {
    {u"Framework.Skinning.DialogRenameSkin", &LControl::Create<LRenameSkinDlg>},
    {LColorizerColorSelectorPanel::kClassName, &LControl::Create<LColorizerColorSelectorPanel>},
    {LColorizerEditPanel::kClassName, &LControl::Create<LColorizerEditPanel>},
    {LFontSelectionPanel::kClassName, &LControl::Create<LFontSelectionPanel>},
    {LSizeOrPositionPanel::kPositionClassName, &LControl::Create<LSizeOrPositionPanel>},
    {LSizeOrPositionPanel::kSizeClassName, &LControl::Create<LSizeOrPositionPanel>},
    {LSizeOrPositionPanel::kSizeLimitClassName, &LControl::Create<LSizeOrPositionPanel>},
    {u"Framework.LookEditorPanel", &LControl::Create<LLookEditPanel>},
    {u"Framework.ControlEditorDialog.LookEditorPanel", &LControl::Create<LLookEditPanel>},
    {LControlEditStringPropertyPanel::kChildViewClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LControlEditStringPropertyPanel::kStringEditClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LControlEditStringPropertyPanel::kCreateParamsClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LAddEditStringTableEntryDlg::kClassName, &LControl::Create<LAddEditStringTableEntryDlg>},
    {LAddEditCreateParamEntryDlg::kClassName, &LControl::Create<LAddEditCreateParamEntryDlg>},
    {LAddEditControlDlg::kClassName, &LControl::Create<LAddEditControlDlg>},
    {LPartEditPanel::kClassName, &LControl::Create<LPartEditPanel>},
    {LNonClientListEditPanel::kClassName, &LControl::Create<LNonClientListEditPanel>},
    {u"Framework.Skinning.DialogAddEditSkin", &LControl::Create<LAddEditAppSkinDlg>},
    {LAppEditDlg::kClassName, &LControl::Create<LAppEditDlg>},
    {LAppChildrenPanel::kClassName, &LControl::Create<LAppChildrenPanel>},
    {LAppSkinsPanel::kClassName, &LControl::Create<LAppSkinsPanel>},
    {LEditLookListDlg::kClassName, &LControl::Create<LEditLookListDlg>},
    {LControlEditDlg::kClassName, &LControl::Create<LControlEditDlg>},
};

// The framework application's editor request.
void OpenAppEditorOnRequest()
{
    LAppEditDlg::OpenAppEditor();
}

// The framework application's exit: an application editor is asked to close.
std::optional<bool> CloseIfAppEditor(LControl& root)
{
    // The cast yields null for any other kind of root. The temporary RCPtr holds a reference
    // during the call, so the editor outlives its own closing even if other references are dropped
    // meanwhile.
    if (auto* editor = dynamic_cast<LAppEditDlg*>(&root)) {
        return RCPtr<LAppEditDlg>(editor)->CloseEditor();
    }
    // An empty answer means that root is no application editor, which differs from false, an
    // answer given by an editor.
    return std::nullopt;
}

// Every control class below control, itself included.
void CollectClasses(const ConstRCPtr<LControlDescriptor>& control, std::set<WString>& classes)
{
    if (!control || !classes.insert(control->GetClassName()).second) {
        return;
    }
    const auto& children = control->GetSubControls();
    // A control without a sub-control list has null children, so the pointer is tested ahead of
    // GetCount.
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        CollectClasses(*children->GetAt(i), classes);
    }
}

} // namespace

void RegisterStandInsForUnknownClasses(LControlFactory& factory)
{
    // The description has to be in the factory before this call; without one nothing is
    // registered.
    const ConstRCPtr<LApplicationDescriptor> description = factory.GetApplicationDescriptor();
    if (!description) {
        return;
    }
    // One set is shared by all skins, so a class named in two skins is registered once.
    std::set<WString> classes;
    const auto& skins = description->GetAppSkins();
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const auto& controls = (*skins.GetAt(s))->GetControls();
        for (std::uint32_t c = 0; c < controls.GetCount(); ++c) {
            CollectClasses(*controls.GetAt(c), classes);
        }
    }
    for (const WString& name : classes) {
        // The result is ignored, so one name the factory does not take leaves the remaining names
        // to be tried.
        factory.RegisterControlClass(name, &LControl::Create<LPanel>);
    }
}

ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory)
{
    for (const EditorClass& entry : kEditorClasses) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(entry.name), entry.create);
        // Rows registered before a failing one stay in the factory; nothing is rolled back.
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

WStringArray GetSkinEditorClassNames()
{
    WStringArray names;
    for (const EditorClass& entry : kEditorClasses) {
        names.Add(WString(entry.name));
    }
    return names;
}

void InstallSkinEditorLibrary()
{
    // Only the function's address is passed here. The table is read when the callback runs with a
    // factory.
    LFrameworkApp::AddControlLibrary(&RegisterSkinEditorLibrary);
    LFrameworkApp::SetAppEditorHooks({&OpenAppEditorOnRequest, &CloseIfAppEditor});
}

} // namespace ZEK
