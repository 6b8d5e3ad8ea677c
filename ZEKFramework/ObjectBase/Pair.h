// A plain pair, its reference-counted and taggable form whose text is a
// function of the key, and the free ZEK::ToString key-to-text functions over
// shared pointers and wide strings.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <type_traits>
#include <utility>

namespace ZEK {

namespace Detail {
template <class T>
struct IsSharedPointer : std::false_type {};
template <class U>
struct IsSharedPointer<ConstRCPtr<U>> : std::true_type {};
template <class U>
struct IsSharedPointer<RCPtr<U>> : std::true_type {};
} // namespace Detail

// The text of a shared pointer's object (empty for an empty pointer), or a
// wide string itself.
template <class T>
WString ToString(const T& value)
{
    if constexpr (Detail::IsSharedPointer<T>::value) {
        return value.Get() ? value.Get()->ToString() : WString();
    } else {
        static_assert(std::is_same_v<T, WString>, "ZEK::ToString takes a shared pointer or a wide string");
        return value;
    }
}

// A key (first) and a value (second).
template <class A, class B>
struct Pair {
    A first{};
    B second{};

    Pair() = default;
    Pair(const A& a, const B& b) : first(a), second(b) {}

    // Ordered by first, then by second.
    friend bool operator<(const Pair& x, const Pair& y)
    {
        return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
    }
    friend bool operator==(const Pair& x, const Pair& y) { return x.first == y.first && x.second == y.second; }
};

// A reference-counted, taggable pair whose text is F applied to first.
template <class A, class B, auto F, class Base = LTaggableObject>
class LPair : public Pair<A, B>, public virtual Base {
public:
    LPair() = default;
    LPair(const A& a, const B& b) : Pair<A, B>(a, b) {}
    LPair(const LPair&) = delete;
    LPair& operator=(const LPair&) = delete;
    ~LPair() override = default;

    WString ToString() const override { return F(this->first); }
};

} // namespace ZEK
