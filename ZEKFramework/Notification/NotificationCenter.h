// Notification centres: a named distributor and queue in one object, whose
// queue delivers to the centre itself, and the process-wide registry of
// centres. Worker threads post to a centre (normally the default one,
// "application"); the user-interface thread's idle processing calls
// DispatchAll, so every posted notification is delivered on that thread.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Notification/NotificationQueue.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LNotificationCenter : public LNotificationDistributor, public LNotificationQueue {
public:
    // A new centre whose queue has the centre's own distributor attached.
    static ConstRCPtr<LNotificationCenter> Create(const WString& name);

    using LNotificationQueue::PostNotification;
    // Makes a notification (LNotification::Create) and posts it; the post's
    // result (E_INVALIDARG when no notification could be made).
    ZEKRESULT PostNotification(const WChar* id, const ConstRCPtr<LRefCountedObject>& data = nullptr);
    // The same with PostLevelNotification.
    ZEKRESULT PostLevelNotification(const WChar* id, const ConstRCPtr<LRefCountedObject>& data = nullptr);

    // Disconnects every client, discards what is queued and detaches the
    // queue from the centre; then 0 when nothing else holds it, else E_FAIL.
    ZEKRESULT ReleaseCircularReferences() override;

    const WString& GetName() const { return mName; }

private:
    explicit LNotificationCenter(const WString& name) : mName(name) {}

    WString mName;
};

using NotificationCenterRCPtr = RCPtr<LNotificationCenter>;
using ConstNotificationCenterRCPtr = ConstRCPtr<LNotificationCenter>;

// The process-wide registry of centres, made on first use. Its operations
// are static and work on the one instance; any thread may call them.
class LNotificationCenterManager : public virtual LRefCountedObject {
public:
    static const ConstRCPtr<LNotificationCenterManager>& GetInstance();

    // The centre of that name (case-sensitive), made and kept when absent;
    // null for an empty name.
    static RCPtr<LNotificationCenter> GetNotificationCenter(const WString& name);
    // The centre of that name, or null.
    static RCPtr<LNotificationCenter> FindNotificationCenter(const WString& name);
    // The centre "application".
    static RCPtr<LNotificationCenter> GetDefaultNotificationCenter();
    // Dispatches every centre's queue, the last made first (idle: each centre
    // also delivers "NID_IDLE"); true when any queue still holds items.
    static bool DispatchAll(bool idle);

    LNotificationCenterManager(const LNotificationCenterManager&) = delete;
    LNotificationCenterManager& operator=(const LNotificationCenterManager&) = delete;

private:
    LNotificationCenterManager() = default;

    RCPtr<LNotificationCenter> Find(const WString& name) const;

    // Guards the centre list: centres are asked for on worker threads too.
    mutable Mutex mLock;
    RCPtrArray<LNotificationCenter, 1, 0> mCenters;
};

using ConstNotificationCenterManagerRCPtr = ConstRCPtr<LNotificationCenterManager>;

} // namespace ZEK
