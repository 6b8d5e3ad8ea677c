#include "ZEKFramework/Controls/ControlsLibrary.h"

#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/ProgressBar.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/StatusBar.h"
#include "ZEKFramework/Controls/ToolTip.h"

namespace ZEK {

namespace {

struct ControlClass {
    const WChar* name;
    ControlCreateFunction create;
};

// One line per class.
const ControlClass kControlClasses[] = {
    {u"Framework.Button", &LControl::Create<LButton>},
    {u"Framework.ScrollBar", &LControl::Create<LScrollbar>},
    {u"Framework.ScrollView", &LControl::Create<LScrollView>},
    {LToolTip::kClassName, &LControl::Create<LToolTip>},
    {LLabel::kClassName, &LControl::Create<LLabel>},
    {LProgressBar::kClassName, &LControl::Create<LProgressBar>},
    {LStatusBar::kClassName, &LControl::Create<LStatusBar>},
};

} // namespace

ZEKRESULT RegisterControlsLibrary(LControlFactory& factory)
{
    for (const ControlClass& entry : kControlClasses) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(entry.name), entry.create);
        if (FAILED(result)) {
            return result;
        }
    }
    // One creator serves the panel's many names.
    for (const WChar* name : LPanel::GetRegisteredClassNames()) {
        const ZEKRESULT result = factory.RegisterControlClass(WString(name), &LControl::Create<LPanel>);
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

} // namespace ZEK
