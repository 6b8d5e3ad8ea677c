// The children a control cannot work without, looked up in its Initialize,
// and the rules that name them once for the control and for the checks that
// tell, before any control is made, why a description cannot start.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>

namespace ZEK {

// Throws "Null Pointer" ("<owner> couldn't find <name>", from
// ZEK::<owner>::Initialize at where) for a child that is missing or of
// another class.
[[noreturn]] inline void ThrowMissingChild(const WChar* name, const char* owner, const std::source_location& where)
{
    const std::string message =
        std::string(owner) + " couldn't find " + std::string(AString(WString(name)).GetString());
    ThrowRuntimeError(ExceptionText("Runtime Error", {"Null Pointer", message},
                                    "ZEK::" + std::string(owner) + "::Initialize", where));
}

// The direct child name of class T; throws as ThrowMissingChild says when it
// is missing or of another class.
template <class T>
RCPtr<T> RequiredChild(const LControl& control, const WChar* name, const char* owner,
                       std::source_location where = std::source_location::current())
{
    RCPtr<T> child(dynamic_cast<T*>(control.GetChild(WString(name)).Get()));
    if (!child) {
        ThrowMissingChild(name, owner, where);
    }
    return child;
}

// The rule for a child name that must be a T, given to a person as the skin
// class className.
template <class T>
constexpr RequiredChildRule RequiredChildOf(const char16_t* name, const char16_t* className)
{
    return {
        name, className,
        [](const LControlFactory& factory, const WString& skinClass) { return factory.IsControlClassOf<T>(skinClass); },
        [](const LControl& control) { return dynamic_cast<const T*>(&control) != nullptr; }};
}

// Looks up every child the rules name, in their order, as RequiredChild does:
// the first that is missing or of another kind throws its "Null Pointer".
template <std::size_t N>
void CheckRequiredChildren(const LControl& control, const RequiredChildRule (&rules)[N], const char* owner,
                           std::source_location where = std::source_location::current())
{
    for (const RequiredChildRule& rule : rules) {
        const RCPtr<LControl> child = control.GetChild(WString(rule.name));
        if (!child || !rule.isKind(*child)) {
            ThrowMissingChild(rule.name, owner, where);
        }
    }
}

// The name of rules whose name is name; a name none of the rules has does not
// compile where a constant is asked for, so a control looks up only the
// children its rules name.
template <std::size_t N>
consteval const char16_t* RequiredChildName(const RequiredChildRule (&rules)[N], std::u16string_view name)
{
    for (const RequiredChildRule& rule : rules) {
        if (std::u16string_view(rule.name) == name) {
            return rule.name;
        }
    }
    throw "no rule names this child";
}

} // namespace ZEK
