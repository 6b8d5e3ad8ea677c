// Registers the control library's classes with a control factory under
// their skin class names ("Framework.Button" ...).
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LControlFactory;

// Registers every class of the library; the first failure is returned, else 0.
ZEKRESULT RegisterControlsLibrary(LControlFactory& factory);

} // namespace ZEK
