// The process-wide state of the notification system, kept in one object so
// that it is built and destroyed in one known order: made at static
// initialisation (or on first use, whichever comes first), destroyed at exit
// after everything that was made after it, such as the centre manager.
// Internal to the notification system.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ZEK::Detail {

// Moves a notification's reference between a pointer object and a bare link
// (the pool's and the queue intakes' lists) without changing its count: the
// count line stays where it is, and a list holds exactly one reference.
struct NotificationReference : ConstRCPtr<LNotification> {
    // The notification that held held; its reference is the caller's now and
    // held is left empty.
    static const LNotification* Leave(ConstRCPtr<LNotification>& held)
    {
        return (held.*&NotificationReference::DetachRaw)();
    }
    // A pointer that takes over a reference the caller had in a link.
    static ConstRCPtr<LNotification> Adopt(const LNotification* notification)
    {
        ConstRCPtr<LNotification> held;
        held.*& NotificationReference::mPtr = const_cast<LNotification*>(notification);
        return held;
    }
};

// The notification pool: idle notifications, used last in, first out, the
// pool holding each one's last reference. A notification is handed back
// without a lock, pushed onto the returned list with one compare-and-swap, so
// the thread that releases notifications never waits for the threads that
// make them. Taking happens under the notification lock, which the makers
// hold anyway for the id: a take moves the returned list, newest first, on top
// of the resting lists, without walking it, and takes the first of the top
// list. The returned list has a cache line of its own, apart from what the
// makers use.
struct alignas(64) NotificationPool {
    // Pushes a notification whose reference the pool takes over.
    void Put(const LNotification* notification);
    // The same for a chain linked through mNext, first to last.
    void PutChain(const LNotification* first, const LNotification* last, std::uint32_t added);
    // The most recently pooled notification, with the pool's reference, or
    // null. Under the notification lock.
    ConstRCPtr<LNotification> TakeLocked();
    // Empties the pool: every pooled notification as a chain linked through
    // mNext. Under the notification lock.
    const LNotification* TakeAllLocked();
    // The number resting in the pool. Under the notification lock.
    std::uint32_t GetCountLocked() const;
    // Gives up the pool's references of a chain taken off the pool; with
    // pooling off this destroys the notifications.
    static void ReleaseChain(const LNotification* chain);
    // The link at the end of a non-empty chain.
    static const LNotification*& LastLink(const LNotification* chain);

    std::atomic<const LNotification*> returned{nullptr};
    // Notifications handed back and taken so far (both wrap around).
    std::atomic<std::uint32_t> returnedCount{0};
    // Under the notification lock: the count taken and the resting lists,
    // the newest last, each linked through mNext and none empty.
    alignas(64) std::uint32_t takenCount = 0;
    std::vector<const LNotification*> resting;
};

// Finds ids without a scan: the ids by address and by text, built from the
// id table and rebuilt whenever the table was changed behind it.
struct NotificationIDIndex {
    std::unordered_set<const WChar*> addresses;
    std::unordered_map<std::u16string_view, const WChar*> byText;
    std::uint32_t indexedCount = 0;
    // Whether some text has more than one entry (the table was changed
    // behind the index): only then can an id differ from the first entry of
    // its text.
    bool duplicates = false;
    // The id last found by text.
    const WChar* lastID = nullptr;
};

using ActiveDistributorList = RCPtrArray<LNotificationDistributor, 1024, 0>;

struct NotificationStatics {
    NotificationStatics() = default;
    NotificationStatics(const NotificationStatics&) = delete;
    NotificationStatics& operator=(const NotificationStatics&) = delete;
    // Switches pooling off, then empties the pool and the lists.
    ~NotificationStatics();

    // Guards the id table, its index and taking from the notification pool.
    Mutex notificationLock;
    StringArrayT<WChar, char> idTable;
    NotificationIDIndex idIndex;
    NotificationPool pool;
    // Distributors that have registrations (one internal reference each).
    // Every control with a handler is one, so a window adds thousands: the
    // list grows by a thousand entries at a time, not by one.
    Mutex activeLock;
    ActiveDistributorList activeDistributors;
};

NotificationStatics& GetNotificationStatics();

// A plain flag, valid to the very end of the process, so that a notification
// released by a late static destructor still finds it switched off.
extern constinit std::atomic<bool> gNotificationPooling;

} // namespace ZEK::Detail
