// Synchronous delivery of notifications. A distributor keeps, per notification
// id, the receivers registered for it and delivers to them on the caller's
// thread, the most recent registration first. A client registers with any
// number of distributors and receives through ReceiveNotification.
//
// Each registration counts as an internal reference of the client (the
// registration holds the client) and of the distributor (the distributor holds
// itself while anybody is registered), so an object that still has
// registrations when its last outside holder lets it go is asked to break them
// in ReleaseCircularReferences.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <atomic>
#include <cstdint>

namespace ZEK {

class LNotificationDistributor;

// The receiving side of notifications.
class LNotificationReceiver : public virtual LRefCountedObject {
public:
    virtual void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr) = 0;
    // Called by a distributor on every registered receiver when it
    // disconnects them.
    virtual ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id) = 0;
};

// A receiver that keeps track of its own registrations.
class LNotificationClient : public LNotificationReceiver {
public:
    LNotificationClient() = default;
    LNotificationClient(const LNotificationClient&) = delete;
    LNotificationClient& operator=(const LNotificationClient&) = delete;
    ~LNotificationClient() override;

    // Does nothing; owners override it.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    // 1 when the client has no registration at all; E_INVALIDARG for a null
    // distributor or id; otherwise the distributor's UnregisterClient result.
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // Unregisters from everything, then the base test.
    ZEKRESULT ReleaseCircularReferences() override;

    // Registers with the distributor for the id (flags: see
    // LNotificationDistributor::kCoalescing); the interned id, or null for a
    // null distributor or an empty id.
    NotificationID RegisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const WChar* id, std::uint32_t flags = 0);
    // Removes every registration; returns how many were removed.
    int UnregisterFromAll();
    // UnregisterFromAll, then 0 when nothing else holds the client, else E_FAIL.
    ZEKRESULT ShutdownNotificationClient();

    // The number of registrations over all distributors.
    int GetRegistrationCount() const { return mRegistrationCount; }

private:
    std::int32_t mRegistrationCount = 0;
    // Each distributor once, in order of first registration; not owning (the
    // registrations keep the distributors alive).
    Array<LNotificationDistributor*> mDistributors;
};

class LNotificationDistributor : public virtual LRefCountedObject {
public:
    // Registration flag: the registration receives only the latest of the
    // notifications of its id posted to a queue and still waiting there.
    static constexpr std::uint32_t kCoalescing = 0x1;

    // One registration: the receiver (owning), the notification a coalescing
    // registration waits for, and the flags.
    class LNotificationRegisteredClientInfo : public LRefCountedObject {
    public:
        LNotificationRegisteredClientInfo(const ConstRCPtr<LNotificationReceiver>& clientRCPtr, std::uint32_t flags)
            : mClientRCPtr(clientRCPtr), mFlags(flags)
        {
        }

        const ConstRCPtr<LNotificationReceiver>& GetClient() const { return mClientRCPtr; }

    private:
        ConstRCPtr<LNotificationReceiver> mClientRCPtr;
        ConstRCPtr<LNotification> mPendingRCPtr;
        std::uint32_t mFlags;

        friend class LNotificationDistributor;
    };

    // The registrations of one id, in order of registration.
    class LNotificationClientPool : public LRefCountedObject {
    public:
        explicit LNotificationClientPool(NotificationID id) : mID(id) {}

        // Registers client or updates its flags: E_INVALIDARG for null, else 0.
        ZEKRESULT AddClient(const ConstRCPtr<LNotificationReceiver>& clientRCPtr, std::uint32_t flags);
        // The index of the client's registration (searched from the last), or -1.
        int FindClient(const LNotificationReceiver* client) const;
        // Delivers to the registration at index and returns the index
        // afterwards (lowered by registrations removed before it meanwhile;
        // the registration count when index lies past the end).
        int NotifyClient(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, int index,
                         const ConstRCPtr<LNotification>& notificationRCPtr) const;
        // Delivers to every registration, the most recent first: 1 when there
        // is none, else 0.
        ZEKRESULT NotifyClients(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr) const;

        NotificationID GetID() const { return mID; }
        std::uint32_t GetFlags() const;
        int GetClientCount() const;
        // The receiver of the registration at index, or null.
        ConstRCPtr<LNotificationReceiver> GetClient(int index) const;

    private:
        // The place of one running delivery in the registrations. Every
        // delivery has its own, so nested and concurrent deliveries of the
        // same id do not disturb each other; removals correct all of them.
        struct Cursor {
            int index = 0;
            Cursor* next = nullptr;
        };
        class CursorScope;

        // Takes the registration at cursor.index for delivery; false when it
        // is to be skipped. Under the lock.
        bool TakeForDeliveryLocked(Cursor& cursor, const LNotification* notification,
                                   ConstRCPtr<LNotificationReceiver>& clientRCPtr,
                                   ConstRCPtr<LNotification>& pendingRCPtr) const;
        // Removes the client's registration into removed; false when absent.
        bool RemoveClient(const LNotificationReceiver* client,
                          ConstRCPtr<LNotificationRegisteredClientInfo>& removedRCPtr);
        // Makes notification the pending one of every coalescing registration.
        void SetPending(const ConstRCPtr<LNotification>& notificationRCPtr);
        bool FindRegistrationFlags(const LNotificationReceiver* client, std::uint32_t& flags) const;

        // Changed under the lock; read without it to skip pools that have no
        // coalescing registration.
        std::atomic<std::uint32_t> mFlags{0};
        NotificationID mID;
        RCPtrArray<LNotificationRegisteredClientInfo, 1, 0> mRegistrations;
        mutable Cursor* mCursors = nullptr;
        mutable Mutex mLock;

        friend class LNotificationDistributor;
        friend class LNotificationQueue;
    };

    LNotificationDistributor() = default;
    LNotificationDistributor(const LNotificationDistributor&) = delete;
    LNotificationDistributor& operator=(const LNotificationDistributor&) = delete;
    // Releases the pools without disconnecting anybody.
    ~LNotificationDistributor() override;

    // Delivers synchronously on this thread. E_INVALIDARG for null; 1 when
    // nobody is registered for the id; else 0.
    ZEKRESULT Distribute(const ConstRCPtr<LNotification>& notificationRCPtr);
    // E_INVALIDARG for a null client; 1 for an empty id or when the client was
    // registered for the id already (its flags are updated); 0 when new.
    ZEKRESULT RegisterClient(const ConstRCPtr<LNotificationReceiver>& clientRCPtr, const WChar* id,
                             std::uint32_t flags);
    // E_INVALIDARG for a null client or an empty id; 1 when not registered;
    // 0 when removed.
    ZEKRESULT UnregisterClient(const ConstRCPtr<LNotificationReceiver>& clientRCPtr, const WChar* id);
    // E_INVALIDARG for null; else the number of registrations removed.
    ZEKRESULT UnregisterClientFromAll(const ConstRCPtr<LNotificationReceiver>& clientRCPtr);
    // Registered for any id.
    bool IsClientRegistered(const LNotificationReceiver* client) const;
    // The registration's flags: 0, or E_FAIL for an empty id or no registration.
    ZEKRESULT GetRegistrationData(const LNotificationReceiver* client, const WChar* id, std::uint32_t& flags) const;
    // The pool of an (interned) id, or null.
    ConstRCPtr<LNotificationClientPool> FindClientPool(NotificationID id) const;
    // Asks every registered receiver to unregister; what a receiver leaves
    // registered is removed. Returns 0.
    ZEKRESULT DisconnectAllClients();

    // The number of registrations over all ids.
    int GetRegistrationCount() const;

protected:
    // Sets the notification as pending on the coalescing registrations of its
    // id (posting to a queue attached to this distributor).
    void MarkPending(const ConstRCPtr<LNotification>& notificationRCPtr);
    // Distribute by a caller that holds a reference to this distributor.
    // poolCache, when given, keeps the last pool found between calls: an
    // id's pool, once made, stays the same for the distributor's life.
    ZEKRESULT DistributeHeld(const ConstRCPtr<LNotificationDistributor>& selfRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr,
                             ConstRCPtr<LNotificationClientPool>* poolCache = nullptr);

private:
    ConstRCPtr<LNotificationClientPool> FindPoolLocked(NotificationID id) const;

    mutable Mutex mLock;
    RCPtrArray<LNotificationClientPool, 1, 0> mClientPools;
    std::int32_t mRegistrationCount = 0;
    // Set for good once any registration coalesces: until then posting needs
    // no look-up of pending registrations.
    std::atomic<bool> mHasCoalescing{false};

    friend class LNotificationQueue;
};

using NotificationReceiverRCPtr = RCPtr<LNotificationReceiver>;
using ConstNotificationReceiverRCPtr = ConstRCPtr<LNotificationReceiver>;
using NotificationClientRCPtr = RCPtr<LNotificationClient>;
using ConstNotificationClientRCPtr = ConstRCPtr<LNotificationClient>;
using NotificationDistributorRCPtr = RCPtr<LNotificationDistributor>;
using ConstNotificationDistributorRCPtr = ConstRCPtr<LNotificationDistributor>;

} // namespace ZEK
