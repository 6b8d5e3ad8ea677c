// Notifications: an interned id that says what happened and a shared data
// object that says the details. Ids are wide texts ("NID_IDLE") interned in a
// process-wide table, so the address of the interned characters is the id and
// ids compare as pointers. While pooling is on, released notifications are
// kept in a process-wide pool and handed out again by Create.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Types.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <atomic>
#include <cstdint>

namespace ZEK {

template <class C, class O>
class StringArrayT;

namespace Detail {
struct NotificationPool;
}

// A notification id: the characters of an entry of the id table. Equal texts
// give the same pointer; null is no id. Valid for the life of the process.
using NotificationID = const WChar*;

// A notification takes one cache line, so that handing it to another thread
// moves one line.
class alignas(64) LNotification : public virtual LRefCountedObject {
public:
    // The interned id of text: null for a null or empty text. Passing an id
    // that is already interned returns it after a scan by address only.
    static NotificationID RegisterNotificationID(const WChar* text);
    // The id table. Read or change it only under the notification lock.
    static StringArrayT<WChar, char>& GetNotificationIDTable();
    // The process-wide lock of the id table (makers also take pooled
    // notifications under it).
    static Mutex& GetNotificationLock();

    // A notification with the interned id and a reference to data (may be
    // null); taken from the pool while pooling is on. Null for an empty id.
    static ConstRCPtr<LNotification> Create(const WChar* id, const ConstRCPtr<LRefCountedObject>& data = nullptr);
    // Switches pooling; switching it off destroys every pooled notification.
    static void EnablePooling(bool enable);
    static bool IsPoolingEnabled();
    // The number of notifications resting in the pool.
    static std::uint32_t GetPooledCount();

    // The id's text from the id table; empty when the id is not in it.
    WString GetName() const;
    NotificationID GetID() const { return mID; }
    // The payload; receivers cast it to the class they expect for the id.
    const ConstRCPtr<LRefCountedObject>& GetData() const { return mData; }
    // Set while the notification waits in a notification queue.
    bool IsQueued() const { return mQueued.load(std::memory_order_acquire); }

    // Releasing the last reference with pooling on puts the notification into
    // the pool (its data released) instead of destroying it.
    int Release() const override;

private:
    LNotification(NotificationID id, const ConstRCPtr<LRefCountedObject>& data);

    // Empties the count pointers of items as their releases would; the
    // notifications they held last go into the pool in one hand-back.
    static void ReleaseAll(ConstRCPtr<LNotification>* items, int count);

    NotificationID mID;
    // The next notification while this one rests in the pool or waits in a
    // queue's intake (never both at once). Either holds the notification's
    // reference itself, with no pointer object.
    mutable const LNotification* mNext = nullptr;
    mutable ConstRCPtr<LRefCountedObject> mData;
    mutable std::atomic<bool> mQueued{false};
    mutable bool mRecycling = false;

    friend class LNotificationQueue;
    friend struct Detail::NotificationPool;
};

using NotificationRCPtr = RCPtr<LNotification>;
using ConstNotificationRCPtr = ConstRCPtr<LNotification>;

} // namespace ZEK
