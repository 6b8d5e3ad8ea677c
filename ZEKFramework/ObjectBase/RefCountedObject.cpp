#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

WString LRefCountedObject::ToString() const
{
    std::string text = "LRefCountedObject::ToString() not overridden. Returning TypeName: ";
    text += TypeName(typeid(*this));
    return WString(text.c_str());
}

void LRefCountedObject::Undo()
{
    ThrowLogicError(
        ExceptionText("Logic Error", {"Undo() not implemented for RefCountedObject"}, "ZEK::LRefCountedObject::Undo"));
}

int LRefCountedObject::AddRef() const
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int LRefCountedObject::Release() const
{
    // A release that is not the last outside one decrements with a
    // compare-and-swap: when two threads release at once, the one that loses
    // sees the other's decrement and takes the cycle-breaking path below.
    int count = mRefCount.load(std::memory_order_acquire);
    for (;;) {
        const int internal = mInternalRefs.load(std::memory_order_acquire);
        // The two counters change one after the other (a registration adds
        // its reference, then counts it as internal): a pair read across such
        // a change could take a holder's reference for an internal one, so it
        // is read again.
        const int recount = mRefCount.load(std::memory_order_acquire);
        if (recount != count || mInternalRefs.load(std::memory_order_acquire) != internal) {
            count = recount;
            continue;
        }
        if (count - internal == 1) {
            break;
        }
        if (mRefCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            if (count == 1) {
                delete this;
            }
            return count - 1;
        }
    }
    {
        std::int32_t expected = 0;
        if (mReleasing.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            if (mInternalRefs.load(std::memory_order_acquire) > 0) {
                const_cast<LRefCountedObject*>(this)->ReleaseCircularReferences();
            }
            if (mRefCount.load(std::memory_order_acquire) != 1) {
                expected = 1;
                mReleasing.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
            }
        }
    }
    const int remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        delete this;
    }
    return remaining;
}

ZEKRESULT LRefCountedObject::ReleaseCircularReferences()
{
    return CircularReferencesReleased();
}

ConstRCPtr<LRefCountedObject> LRefCountedObject::CreateCopy() const
{
    ThrowLogicError(ExceptionText("Logic Error", {"CreateCopy() not implemented for RefCountedObject"},
                                  "ZEK::LRefCountedObject::CreateCopy"));
}

void LRefCountedObject::SetUnshareable(bool unshareable)
{
    if (unshareable && GetRefCount() > 1) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LRefCountedObject::SetUnshareable"));
    }
    mShareable = !unshareable;
}

namespace Detail {
void ThrowUnshareFailure(const std::type_info& type, std::source_location where)
{
    const std::string name = TypeName(type);
    const std::string function = "ZEK::ConstRCPtr<" + name + "," + name + " *>::Unshare";
    ThrowLogicError(ExceptionText("Logic Error", {name}, function, where));
}
} // namespace Detail

} // namespace ZEK
