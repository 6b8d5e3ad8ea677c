#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"

namespace ZEK {

namespace {

struct EditorClass {
    const WChar* name;
    ControlCreateFunction create;
};

// One line per skin class name.
const EditorClass kEditorClasses[] = {
    {LFontSelectionPanel::kClassName, &LControl::Create<LFontSelectionPanel>},
    {LSizeOrPositionPanel::kPositionClassName, &LControl::Create<LSizeOrPositionPanel>},
    {LSizeOrPositionPanel::kSizeClassName, &LControl::Create<LSizeOrPositionPanel>},
    {LSizeOrPositionPanel::kSizeLimitClassName, &LControl::Create<LSizeOrPositionPanel>},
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
