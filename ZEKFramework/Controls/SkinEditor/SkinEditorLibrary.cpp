#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"

namespace ZEK {

namespace {

struct EditorClass {
    const WChar* name;
    ControlCreateFunction create;
};

// One line per skin class name.
const EditorClass kEditorClasses[] = {
    {u"Framework.Skinning.DialogRenameSkin", &LControl::Create<LRenameSkinDlg>},
    {LControlEditStringPropertyPanel::kChildViewClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LControlEditStringPropertyPanel::kStringEditClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LControlEditStringPropertyPanel::kCreateParamsClassName, &LControl::Create<LControlEditStringPropertyPanel>},
    {LAddEditStringTableEntryDlg::kClassName, &LControl::Create<LAddEditStringTableEntryDlg>},
    {LAddEditCreateParamEntryDlg::kClassName, &LControl::Create<LAddEditCreateParamEntryDlg>},
    {LAddEditControlDlg::kClassName, &LControl::Create<LAddEditControlDlg>},
};

} // namespace

ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory)
{
    for (const EditorClass& entry : kEditorClasses) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(entry.name), entry.create);
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

} // namespace ZEK
