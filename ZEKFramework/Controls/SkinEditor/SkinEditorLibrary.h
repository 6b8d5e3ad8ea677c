// The skin editor's dialogs and panels, registered with a control factory
// under the skin class names of the editor's application skin.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LControlFactory;

ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory);

} // namespace ZEK
