// Registers the control library's classes with a control factory under
// their skin class names ("Framework.Button" ...), and names the framework's
// own control classes for the skin editor's source generator.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

class LControlFactory;

// Registers every class of the library; the first failure is returned, else
// 0. With frameworkClasses, the name of each framework control class
// ("LButton" ...) is appended after its skin names, once, in the order the
// classes are first registered.
ZEKRESULT RegisterControlsLibrary(LControlFactory& factory, WStringArray* frameworkClasses = nullptr);

} // namespace ZEK
