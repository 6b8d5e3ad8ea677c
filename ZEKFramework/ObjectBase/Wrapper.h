// Wrappers that give any class the reference counting of LRefCountedObject:
// LWrapper keeps the base text, LWrapperStringable takes its text from a
// function of the wrapped value. The wrapped string (a WString that is a
// tagged shared object) is the data of list rows and posted texts.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <type_traits>
#include <utility>

namespace ZEK {

// The text function of the wrapped string: the string itself.
inline WString StringToString(const WString& text)
{
    return text;
}

// T made reference-counted through the virtual base Base. The counting
// operations are taken from Base, so a T with members of the same names
// does not make them ambiguous.
template <class T, class Base = LRefCountedObject>
class LWrapper : public T, public virtual Base {
public:
    template <class... Args>
        requires std::is_constructible_v<T, Args...>
    explicit LWrapper(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
    LWrapper(const LWrapper&) = delete;
    LWrapper& operator=(const LWrapper&) = delete;
    // Not inlined, for the reason given at LWrapperStringable's destructor.
    [[gnu::noinline]] ~LWrapper() override {}

    using LRefCountedObject::AddRef;
    using LRefCountedObject::CreateCopy;
    using LRefCountedObject::GetRefCount;
    using LRefCountedObject::IsShareable;
    using LRefCountedObject::Release;
    using LRefCountedObject::ToString;
};

// T made reference-counted and taggable, whose text is F applied to the
// wrapped value.
template <class T, auto F = &StringToString, class Base = LTaggableObject>
class LWrapperStringable : public T, public virtual Base {
public:
    template <class... Args>
        requires std::is_constructible_v<T, Args...>
    explicit LWrapperStringable(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
    LWrapperStringable(const LWrapperStringable&) = delete;
    LWrapperStringable& operator=(const LWrapperStringable&) = delete;
    // Not inlined: destroying a plain T (a string in a vector) may be
    // devirtualised speculatively to this destructor, and its inlined body
    // then draws false array-bounds warnings from GCC.
    [[gnu::noinline]] ~LWrapperStringable() override {}

    // A new wrapper holding a copy of value.
    static ConstRCPtr<LWrapperStringable> Create(const T& value)
    {
        return ConstRCPtr<LWrapperStringable>(new LWrapperStringable(value));
    }

    WString ToString() const override { return F(static_cast<const T&>(*this)); }

    using LRefCountedObject::AddRef;
    using LRefCountedObject::CreateCopy;
    using LRefCountedObject::GetRefCount;
    using LRefCountedObject::IsShareable;
    using LRefCountedObject::Release;
};

// The wrapped string.
using LStringableString = LWrapperStringable<WString, &StringToString, LTaggableObject>;
using StringableStringRCPtr = RCPtr<LStringableString>;
using ConstStringableStringRCPtr = ConstRCPtr<LStringableString>;

} // namespace ZEK
