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

namespace ZEK::Detail {

// The notification pool's array. It grows and keeps slack in steps of 256, so
// that taking and returning notifications does not reallocate it each time.
using NotificationPoolArray = RCPtrArray<LNotification, 256, 256>;

struct NotificationStatics {
    NotificationStatics() = default;
    NotificationStatics(const NotificationStatics&) = delete;
    NotificationStatics& operator=(const NotificationStatics&) = delete;
    // Switches pooling off, then empties the pool and the lists.
    ~NotificationStatics();

    // Guards the id table and the notification pool.
    Mutex notificationLock;
    StringArrayT<WChar, char> idTable;
    // Idle notifications, used last in, first out.
    NotificationPoolArray pool;
    // Distributors that have registrations (one internal reference each).
    Mutex activeLock;
    RCPtrArray<LNotificationDistributor, 1, 0> activeDistributors;
    // The one lock of every notification queue.
    Mutex queueLock;
};

NotificationStatics& GetNotificationStatics();

// A plain flag, valid to the very end of the process, so that a notification
// released by a late static destructor still finds it switched off.
extern constinit std::atomic<bool> gNotificationPooling;

} // namespace ZEK::Detail
