// Notification handlers: a class T that is an LNotificationClient binds each
// (distributor, notification id) pair to one of its member functions instead
// of decoding ids in one receive operation.
//
// The owner creates its handler object when it initialises, keeps it, and
// completes the mechanism with two overrides:
//
//     void ReceiveNotification(const ConstNotificationDistributorRCPtr& d,
//                              const ConstNotificationRCPtr& n) override
//     {
//         mNotificationHandlerRCPtr->HandleNotification(d, n);
//     }
//     ZEKRESULT UnregisterForNotification(const ConstNotificationDistributorRCPtr& d,
//                                         NotificationID id) override
//     {
//         mNotificationHandlerRCPtr->RemoveNotificationHandler(d, id);
//         return LNotificationClient::UnregisterForNotification(d, id);
//     }
//
// CAutoNotificationDisabler<T> suspends one binding for the length of a scope;
// it reaches the owner's handler object through T::GetNotificationHandler().
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <cstdint>
#include <exception>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ZEK {

template <class T>
class LNotificationHandler : public virtual LRefCountedObject {
public:
    // A member function of T that handles one (distributor, id) pair.
    using Handler = ZEKRESULT (T::*)(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr);

    explicit LNotificationHandler(T* owner) : mOwner(owner) {}
    LNotificationHandler(const LNotificationHandler&) = delete;
    LNotificationHandler& operator=(const LNotificationHandler&) = delete;
    ~LNotificationHandler() override
    {
        Mutex::Locker locker(mLock);
        mOwner = nullptr;
        mBindings.clear();
    }

    // Registers the owner with the distributor for the id and binds the pair
    // to handler (a pair bound already keeps its handler). E_INVALIDARG for a
    // null distributor, E_FAIL when the registration gives no id, else 0.
    ZEKRESULT RegisterForNotification(Handler handler, const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const WChar* id, std::uint32_t flags = 0) const
    {
        if (!distributorRCPtr) {
            return E_INVALIDARG;
        }
        T* owner = GetOwner();
        if (!owner) {
            return E_FAIL;
        }
        const NotificationID interned =
            owner->LNotificationClient::RegisterForNotification(distributorRCPtr, id, flags);
        if (!interned) {
            return E_FAIL;
        }
        Mutex::Locker locker(mLock);
        mBindings.emplace(Key(distributorRCPtr.Get(), interned), handler);
        return S_OK;
    }

    // Binds (no distributor, interned id) to handler without registering
    // anywhere: a notification handed straight to the owner's receiver with
    // no distributor reaches it. E_FAIL for a null id; else 0.
    ZEKRESULT AddDirectHandler(Handler handler, NotificationID interned) const
    {
        if (!interned) {
            return E_FAIL;
        }
        Mutex::Locker locker(mLock);
        mBindings.emplace(Key(nullptr, interned), handler);
        return S_OK;
    }

    // Removes the binding of (distributor, id); false when there was none.
    // The owner stays registered.
    bool RemoveNotificationHandler(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const WChar* id) const
    {
        const NotificationID interned = LNotification::RegisterNotificationID(id);
        if (!interned) {
            return false;
        }
        Mutex::Locker locker(mLock);
        return mBindings.erase(Key(distributorRCPtr.Get(), interned)) > 0;
    }

    // The handler bound to (distributor, id), or null.
    Handler FindNotificationHandler(const LNotificationDistributor* distributor, const WChar* id) const
    {
        const NotificationID interned = LNotification::RegisterNotificationID(id);
        if (!interned) {
            return nullptr;
        }
        Mutex::Locker locker(mLock);
        const auto found = mBindings.find(Key(distributor, interned));
        return found == mBindings.end() ? nullptr : found->second;
    }

    // Calls the handler bound to the notification's (distributor, id) on the
    // owner; false when there is none. result, when given, receives the
    // handler's result.
    bool HandleNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr, ZEKRESULT* result = nullptr) const
    {
        if (!notificationRCPtr) {
            return false;
        }
        T* owner = GetOwner();
        const Handler handler = FindNotificationHandler(distributorRCPtr.Get(), notificationRCPtr->GetID());
        if (!owner || !handler) {
            return false;
        }
        // The map's lock is not held while the handler runs: it may change
        // the bindings.
        const ZEKRESULT handled = (owner->*handler)(distributorRCPtr, notificationRCPtr);
        if (result) {
            *result = handled;
        }
        return true;
    }

    T* GetOwner() const
    {
        Mutex::Locker locker(mLock);
        return mOwner;
    }

private:
    using Key = std::pair<const LNotificationDistributor*, NotificationID>;

    // The bindings are changed on the owner's thread and read on whichever
    // thread distributes to the owner, so they have a lock.
    mutable Mutex mLock;
    T* mOwner;
    mutable std::map<Key, Handler> mBindings;
};

// Suspends the owner's registration and binding for (distributor, id) for
// the length of a scope and restores both at its end, with the flags they
// had. T needs GetNotificationHandler(), giving its LNotificationHandler<T>.
template <class T>
class CAutoNotificationDisabler {
public:
    using Handler = typename LNotificationHandler<T>::Handler;

    // Throws "Failed Result" when the pair has no binding or registration
    // or cannot be unregistered.
    CAutoNotificationDisabler(const ConstRCPtr<T>& ownerRCPtr,
                              const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const WChar* id)
        : mOwnerRCPtr(ownerRCPtr), mDistributorRCPtr(distributorRCPtr), mID(LNotification::RegisterNotificationID(id))
    {
        T* owner = ConstCastRawPointer(mOwnerRCPtr);
        const auto* handlerObject = owner ? HandlerObject(*owner) : nullptr;
        if (handlerObject && mDistributorRCPtr) {
            mHandler = handlerObject->FindNotificationHandler(mDistributorRCPtr.Get(), mID);
        }
        if (!mHandler) {
            Throw(E_FAIL, false);
        }
        const ZEKRESULT data = mDistributorRCPtr->GetRegistrationData(owner, mID, mFlags);
        if (FAILED(data)) {
            Throw(data, false);
        }
        const ZEKRESULT unregistered = owner->LNotificationClient::UnregisterForNotification(mDistributorRCPtr, mID);
        if (!handlerObject->RemoveNotificationHandler(mDistributorRCPtr, mID)) {
            Throw(E_FAIL, false);
        }
        if (FAILED(unregistered)) {
            Throw(unregistered, false);
        }
    }

    // Registers the saved handler again with the saved flags. A destructor
    // must not throw: a failure is written to the debug stream instead.
    ~CAutoNotificationDisabler()
    {
        try {
            ZEKRESULT result = E_FAIL;
            try {
                const auto* handlerObject = HandlerObject(*ConstCastRawPointer(mOwnerRCPtr));
                if (handlerObject) {
                    result = handlerObject->RegisterForNotification(mHandler, mDistributorRCPtr, mID, mFlags);
                }
            } catch (const std::exception&) {
                result = E_FAIL;
            }
            if (FAILED(result)) {
                const std::string text = ExceptionText("Failed Result", {FormatResultCode(result)}, FunctionName(true));
                DebugOutput::Narrow() << text << std::endl;
            }
        } catch (...) {
            // Nothing can be reported without memory; the binding stays lost.
        }
    }

    CAutoNotificationDisabler(const CAutoNotificationDisabler&) = delete;
    CAutoNotificationDisabler& operator=(const CAutoNotificationDisabler&) = delete;

private:
    static const LNotificationHandler<T>* HandlerObject(T& owner) { return owner.GetNotificationHandler().Get(); }

    static std::string FunctionName(bool destructor)
    {
        return "ZEK::CAutoNotificationDisabler<" + TypeName(typeid(T)) + ">::" + (destructor ? "~" : "") +
               "CAutoNotificationDisabler";
    }

    [[noreturn]] static void Throw(ZEKRESULT result, bool destructor,
                                   std::source_location where = std::source_location::current())
    {
        ThrowFailedResult(ExceptionText("Failed Result", {FormatResultCode(result)}, FunctionName(destructor), where));
    }

    ConstRCPtr<T> mOwnerRCPtr;
    ConstRCPtr<LNotificationDistributor> mDistributorRCPtr;
    NotificationID mID;
    std::uint32_t mFlags = 0;
    Handler mHandler = nullptr;
};

} // namespace ZEK
