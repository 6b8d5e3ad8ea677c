#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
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
    {u"Framework.Skinning.DialogAddEditSkin", &LControl::Create<LAddEditAppSkinDlg>},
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
