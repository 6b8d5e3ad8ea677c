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

// The notification pool: a stack of idle notifications, used last in, first
// out. Slots from count on are empty and kept, so that taking and returning
// notifications does not resize the array. Used under the notification lock.
struct NotificationPool {
    // Moves the most recently pooled notification to out; false when empty.
    bool Take(RCPtr<LNotification>& out);
    // Takes over the reference; false (reference kept) when the array cannot grow.
    bool Put(ConstRCPtr<LNotification>& notificationRCPtr);
    // Moves every pooled notification to out.
    void TakeAll(std::vector<ConstRCPtr<LNotification>>& out);

    RCPtrArray<LNotification, 256, 256> slots;
    std::uint32_t count = 0;
};

// Finds ids without a scan: the ids by address and by text, built from the
// id table and rebuilt whenever the table was changed behind it.
struct NotificationIDIndex {
    std::unordered_set<const WChar*> addresses;
    std::unordered_map<std::u16string_view, const WChar*> byText;
    std::uint32_t indexedCount = 0;
};

struct NotificationStatics {
    NotificationStatics() = default;
    NotificationStatics(const NotificationStatics&) = delete;
    NotificationStatics& operator=(const NotificationStatics&) = delete;
    // Switches pooling off, then empties the pool and the lists.
    ~NotificationStatics();

    // Guards the id table, its index and the notification pool.
    Mutex notificationLock;
    StringArrayT<WChar, char> idTable;
    NotificationIDIndex idIndex;
    NotificationPool pool;
    // Distributors that have registrations (one internal reference each).
    Mutex activeLock;
    RCPtrArray<LNotificationDistributor, 1, 0> activeDistributors;
};

NotificationStatics& GetNotificationStatics();

// A plain flag, valid to the very end of the process, so that a notification
// released by a late static destructor still finds it switched off.
extern constinit std::atomic<bool> gNotificationPooling;

} // namespace ZEK::Detail
