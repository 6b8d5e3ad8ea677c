// Intrusive reference counting with internal references (cycle breaking) and
// copy on share, and the two smart pointers every shared object is held by.
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/Types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ZEK {

class IStringable {
public:
    virtual ~IStringable() = default;
    virtual WString ToString() const = 0;
};

class IUndoable : public IStringable {
public:
    virtual void Undo() = 0;
};

template <class T>
class ConstRCPtr;

class LRefCountedObject : public IUndoable {
public:
    LRefCountedObject() = default;
    LRefCountedObject(const LRefCountedObject&) : LRefCountedObject() {}
    LRefCountedObject& operator=(const LRefCountedObject&) { return *this; }

    WString ToString() const override;
    void Undo() override;
    virtual int AddRef() const;
    virtual int Release() const;
    virtual ZEKRESULT ReleaseCircularReferences();
    virtual ConstRCPtr<LRefCountedObject> CreateCopy() const;
    ~LRefCountedObject() override = default;

    // Marks the object unshareable (only while held at most once) or shareable again.
    void SetUnshareable(bool unshareable);
    // Adds delta to the count of references the object's own parts hold back to it.
    void AdjustInternalReferences(int delta) const { mInternalRefs.fetch_add(delta, std::memory_order_acq_rel); }

    int GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }
    int GetInternalRefCount() const { return mInternalRefs.load(std::memory_order_acquire); }
    bool IsShareable() const { return mShareable; }

protected:
    // The test every ReleaseCircularReferences override ends with.
    ZEKRESULT CircularReferencesReleased() const
    {
        return GetInternalRefCount() == 0 && GetRefCount() == 1 ? S_OK : E_FAIL;
    }

private:
    mutable std::atomic<std::int32_t> mRefCount{0};
    mutable std::atomic<std::int32_t> mInternalRefs{0};
    mutable std::atomic<std::int32_t> mReleasing{0};
    bool mShareable = true;
};

namespace Detail {
[[noreturn]] void ThrowUnshareFailure(const std::type_info& type,
                                      std::source_location where = std::source_location::current());
} // namespace Detail

// A shared pointer with read-only access. Every store adds a reference and
// applies copy on share (Unshare). Nothing reached through it is modifiable:
// a writer that owns the right to change an object it holds read-only (its
// creator, or the object's own code) says so with ConstCastRCPtr or
// ConstCastRawPointer below.
template <class T>
class ConstRCPtr {
public:
    using element_type = T;

    ConstRCPtr() noexcept = default;
    ConstRCPtr(std::nullptr_t) noexcept {}
    ConstRCPtr(const T* object) : mPtr(const_cast<T*>(object)) { ConstructUnshare(); }
    ConstRCPtr(const ConstRCPtr& other) : mPtr(other.mPtr) { ConstructUnshare(); }
    ConstRCPtr(ConstRCPtr&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ConstRCPtr(const ConstRCPtr<U>& other) : mPtr(other.mPtr)
    {
        ConstructUnshare();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ConstRCPtr(ConstRCPtr<U>&& other) noexcept : mPtr(other.DetachRaw())
    {
    }

    ~ConstRCPtr()
    {
        if (mPtr) {
            mPtr->Release();
        }
    }

    ConstRCPtr& operator=(const ConstRCPtr& other)
    {
        Store(other.mPtr);
        return *this;
    }
    ConstRCPtr& operator=(ConstRCPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(mPtr, std::exchange(other.mPtr, nullptr));
            if (old) {
                old->Release();
            }
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ConstRCPtr& operator=(const ConstRCPtr<U>& other)
    {
        Store(other.mPtr);
        return *this;
    }
    ConstRCPtr& operator=(const T* object)
    {
        Store(const_cast<T*>(object));
        return *this;
    }
    ConstRCPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    void Reset()
    {
        if (T* old = std::exchange(mPtr, nullptr)) {
            old->Release();
        }
    }

    const T* Get() const { return mPtr; }
    const T* operator->() const { return mPtr; }
    const T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool IsNull() const { return mPtr == nullptr; }

    // The cache key of a held object: its address, stable while it lives.
    static std::uintptr_t GetHandle(const ConstRCPtr& p)
    {
        return reinterpret_cast<std::uintptr_t>(static_cast<const LRefCountedObject*>(p.mPtr));
    }

    // A pointer to the same object seen as T, empty when it is no T.
    template <class U>
    static ConstRCPtr DynamicCast(const ConstRCPtr<U>& p)
    {
        return ConstRCPtr(dynamic_cast<const T*>(p.Get()));
    }

    // The held object, read-only (the same as Get).
    const T* RawPointer() const { return mPtr; }

protected:
    // Gives up the held object without releasing it (for moves between pointer types).
    T* DetachRaw() noexcept { return std::exchange(mPtr, nullptr); }

    void Store(T* object)
    {
        if (object == mPtr) {
            return;
        }
        T* old = std::exchange(mPtr, object);
        struct ReleaseOld {
            T* p;
            ~ReleaseOld()
            {
                if (p) {
                    p->Release();
                }
            }
        } releaseOld{old};
        Unshare();
    }

    // Unshare for a constructor: a pointer whose construction throws is never
    // destroyed, so it gives back the reference it took before rethrowing.
    void ConstructUnshare()
    {
        try {
            Unshare();
        } catch (...) {
            Reset();
            throw;
        }
    }

    // Adds this pointer's reference; an unshareable object already held
    // elsewhere is replaced by its copy.
    void Unshare()
    {
        T* p = mPtr;
        if (!p) {
            return;
        }
        p->AddRef();
        if (p->IsShareable() || p->GetRefCount() <= 1) {
            return;
        }
        ConstRCPtr<LRefCountedObject> copy = p->CreateCopy();
        T* converted = nullptr;
        if constexpr (std::is_same_v<T, LRefCountedObject>) {
            converted = copy.mPtr;
        } else {
            converted = dynamic_cast<T*>(copy.mPtr);
        }
        ConstRCPtr held(converted);
        if (held.mPtr != p) {
            mPtr = held.mPtr;
            if (mPtr) {
                mPtr->AddRef();
            }
            p->Release();
        }
        if (!mPtr) {
            Detail::ThrowUnshareFailure(typeid(T));
        }
    }

    T* mPtr = nullptr;

    template <class U>
    friend class ConstRCPtr;
};

// A shared pointer with modifiable access.
template <class T>
class RCPtr : public ConstRCPtr<T> {
    using Base = ConstRCPtr<T>;

public:
    RCPtr() noexcept = default;
    RCPtr(std::nullptr_t) noexcept {}
    RCPtr(T* object) : Base(object) {}
    RCPtr(const RCPtr& other) : Base(other) {}
    RCPtr(RCPtr&& other) noexcept : Base(std::move(other)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr(const RCPtr<U>& other) : Base(other)
    {
    }

    RCPtr& operator=(const RCPtr& other)
    {
        Base::operator=(other);
        return *this;
    }
    RCPtr& operator=(RCPtr&& other) noexcept
    {
        Base::operator=(std::move(other));
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr& operator=(const RCPtr<U>& other)
    {
        Base::operator=(other);
        return *this;
    }
    RCPtr& operator=(T* object)
    {
        Base::operator=(object);
        return *this;
    }
    RCPtr& operator=(std::nullptr_t)
    {
        Base::Reset();
        return *this;
    }

    T* Get() const { return this->mPtr; }
    T* operator->() const { return this->mPtr; }
    T& operator*() const { return *this->mPtr; }

    // The run-time cast of p's object to T; empty when p is empty or no T.
    template <class U>
    static RCPtr Downcast(const RCPtr<U>& p)
    {
        return RCPtr(dynamic_cast<T*>(p.Get()));
    }
};

// The one way from read-only to modifiable access, for a writer that owns the
// right to change an object it holds through a read-only pointer: the
// object's creator (Create operations hand their objects out read-only) or
// the object's own code. Every use is a deliberate exception to read-only
// access, so they are easy to find.
template <class T>
T* ConstCastRawPointer(const ConstRCPtr<T>& p)
{
    return const_cast<T*>(p.Get());
}

template <class T>
RCPtr<T> ConstCastRCPtr(const ConstRCPtr<T>& p)
{
    return RCPtr<T>(ConstCastRawPointer(p));
}

template <class T, class U>
bool operator==(const ConstRCPtr<T>& a, const ConstRCPtr<U>& b)
{
    return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get()) ||
           (a.Get() && b.Get() &&
            static_cast<const LRefCountedObject*>(a.Get()) == static_cast<const LRefCountedObject*>(b.Get()));
}
template <class T>
bool operator==(const ConstRCPtr<T>& a, std::nullptr_t)
{
    return a.Get() == nullptr;
}
template <class T>
bool operator==(const ConstRCPtr<T>& a, const T* b)
{
    return a.Get() == b;
}

using RefCountedObjectRCPtr = RCPtr<LRefCountedObject>;
using ConstRefCountedObjectRCPtr = ConstRCPtr<LRefCountedObject>;

} // namespace ZEK
