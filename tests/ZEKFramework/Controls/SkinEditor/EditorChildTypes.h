// Whether an editor window built from the editor skin has each named child
// with the exact C++ class a table gives.
#pragma once

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <typeinfo>

namespace ZEK::Testing {

struct ChildType {
    const char16_t* name;
    const std::type_info& type;
};

inline ::testing::AssertionResult HasChildTypes(const LControl& parent, std::initializer_list<ChildType> children)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool ok = true;
    ::testing::Message problems;
    for (const ChildType& child : children) {
        const RCPtr<LControl> control = parent.GetChild(WString(child.name));
        if (!control) {
            ok = false;
            problems << Narrow(WString(child.name)) << " missing; ";
            continue;
        }
        const LControl& made = *control;
        if (typeid(made) != child.type) {
            ok = false;
            problems << Narrow(WString(child.name)) << " is " << TypeName(typeid(made)) << "; ";
        }
    }
    return ok ? result : ::testing::AssertionFailure() << problems;
}

} // namespace ZEK::Testing
