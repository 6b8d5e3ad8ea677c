// Registers the skin editor's dialogs and panels with a control factory
// under their skin class names.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LControlFactory;

// Registers every class of the editor; the first failure is returned, else 0.
ZEKRESULT RegisterSkinEditorLibrary(LControlFactory& factory);

} // namespace ZEK
