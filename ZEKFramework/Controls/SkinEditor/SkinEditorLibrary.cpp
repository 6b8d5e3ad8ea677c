#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <vector>

namespace ZEK {

namespace {

// One line per skin class name of an editor dialog or panel.
struct EditorClass {
    const WChar* name;
    ControlCreateFunction create;
};

// The editor's classes, one row per name, grouped by class.
const std::vector<EditorClass>& EditorClasses()
{
    static const std::vector<EditorClass> classes = {};
    return classes;
}

} // namespace

ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory)
{
    for (const EditorClass& entry : EditorClasses()) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(entry.name), entry.create);
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

WStringArray GetSkinEditorClassNames()
{
    WStringArray names;
    for (const EditorClass& entry : EditorClasses()) {
        names.Add(WString(entry.name));
    }
    return names;
}

void InstallSkinEditorLibrary()
{
    LFrameworkApp::AddControlLibrary(&RegisterSkinEditorLibrary);
}

} // namespace ZEK
