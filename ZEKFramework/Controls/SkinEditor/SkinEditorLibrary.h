// Registration of the skin editor's control classes with a control factory,
// under the skin class names the editor's skin uses for them.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LControlFactory;

ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory);

} // namespace ZEK
