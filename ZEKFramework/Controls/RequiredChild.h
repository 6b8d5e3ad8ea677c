// The children a control cannot work without, looked up in its Initialize.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <source_location>
#include <string>

namespace ZEK {

// The direct child name of class T; throws "Null Pointer" ("<owner>
// couldn't find <name>", from ZEK::<owner>::Initialize at the caller's line)
// when it is missing or of another class.
template <class T>
RCPtr<T> RequiredChild(const LControl& control, const WChar* name, const char* owner,
                       std::source_location where = std::source_location::current())
{
    RCPtr<T> child(dynamic_cast<T*>(control.GetChild(WString(name)).Get()));
    if (!child) {
        const std::string message =
            std::string(owner) + " couldn't find " + std::string(AString(WString(name)).GetString());
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Null Pointer", message},
                                        "ZEK::" + std::string(owner) + "::Initialize", where));
    }
    return child;
}

} // namespace ZEK
