#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"

namespace ZEK {

namespace {

// One line per skin class name: the name and the create function.
struct EditorClass {
    const WChar* name;
    ControlCreateFunction create;
};

const EditorClass kEditorClasses[] = {
    {LColorizerColorSelectorPanel::kClassName, &LControl::Create<LColorizerColorSelectorPanel>},
    {LColorizerEditPanel::kClassName, &LControl::Create<LColorizerEditPanel>},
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
