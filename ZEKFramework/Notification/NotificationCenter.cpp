/*
 * Makes notification centres and keeps them by name in one process-wide list. A centre is both
 * queue and distributor, and its queue is attached to the centre itself, so a notification posted
 * to it comes out at the clients registered with the same object. Lookups in the manager run under
 * the list's lock; DispatchAll takes one centre at a time from the list, lets the lock go and then
 * has that centre deliver. The reference a centre holds on itself through its queue lasts until
 * ReleaseCircularReferences breaks it.
 */
#include "ZEKFramework/Notification/NotificationCenter.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

namespace ZEK {

namespace {

const WString& DefaultCenterName()
{
    static const WString name(u"application");
    return name;
}

} // namespace

// ---------------------------------------------------------------------------
// LNotificationCenter

ConstRCPtr<LNotificationCenter> LNotificationCenter::Create(const WString& name)
{
    ConstRCPtr<LNotificationCenter> centerRCPtr(new LNotificationCenter(name));
    LNotificationCenter* center = ConstCastRawPointer(centerRCPtr);
    // The queue's reference to its own centre is internal.
    if (SUCCEEDED(center->AttachDistributor(centerRCPtr))) {
        center->AdjustInternalReferences(1);
    }
    return centerRCPtr;
}

ZEKRESULT LNotificationCenter::PostNotification(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    return LNotificationQueue::PostNotification(LNotification::Create(id, data));
}

ZEKRESULT LNotificationCenter::PostLevelNotification(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    return LNotificationQueue::PostLevelNotification(LNotification::Create(id, data));
}

ZEKRESULT LNotificationCenter::ReleaseCircularReferences()
{
    // The holds that come from the centre's own workings go first, the registrations' and then the
    // queue's. The result is asked for last, so that it reflects only what others still hold.
    DisconnectAllClients();
    Detach(true);
    return CircularReferencesReleased();
}

// ---------------------------------------------------------------------------
// LNotificationCenterManager

const ConstRCPtr<LNotificationCenterManager>& LNotificationCenterManager::GetInstance()
{
    // Made after the notification statics, so it is destroyed before them.
    static const ConstRCPtr<LNotificationCenterManager> instance = [] {
        Detail::GetNotificationStatics();
        // Called only to build the name now: function statics are destroyed in reverse order of
        // their construction, so the name outlives the manager.
        DefaultCenterName();
        return ConstRCPtr<LNotificationCenterManager>(new LNotificationCenterManager());
    }();
    return instance;
}

// The caller holds mLock, as the list's storage is read through a raw pointer.
RCPtr<LNotificationCenter> LNotificationCenterManager::Find(const WString& name) const
{
    const RCPtr<LNotificationCenter>* centers = mCenters.GetData();
    const std::uint32_t count = mCenters.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const WString& centerName = centers[i]->GetName();
        // Same buffer, or the same text (case-sensitive), or both empty.
        if (centerName.GetBuffer() == name.GetBuffer() || centerName.IsEqual(name)) {
            return centers[i];
        }
    }
    return RCPtr<LNotificationCenter>();
}

RCPtr<LNotificationCenter> LNotificationCenterManager::GetNotificationCenter(const WString& name)
{
    if (name.IsEmpty()) {
        return RCPtr<LNotificationCenter>();
    }
    LNotificationCenterManager* manager = ConstCastRawPointer(GetInstance());
    // One lock spans the lookup and the addition, so two threads asking for the same new name get
    // the same centre.
    Mutex::Locker locker(manager->mLock);
    RCPtr<LNotificationCenter> centerRCPtr = manager->Find(name);
    if (!centerRCPtr) {
        centerRCPtr = RCPtr<LNotificationCenter>(ConstCastRCPtr(LNotificationCenter::Create(name)));
        manager->mCenters.Add(centerRCPtr);
    }
    return centerRCPtr;
}

RCPtr<LNotificationCenter> LNotificationCenterManager::FindNotificationCenter(const WString& name)
{
    const LNotificationCenterManager* manager = GetInstance().Get();
    Mutex::Locker locker(manager->mLock);
    return manager->Find(name);
}

RCPtr<LNotificationCenter> LNotificationCenterManager::GetDefaultNotificationCenter()
{
    return GetNotificationCenter(DefaultCenterName());
}

bool LNotificationCenterManager::DispatchAll(bool idle)
{
    const LNotificationCenterManager* manager = GetInstance().Get();
    // Centres are never removed; the walk covers those that exist when it
    // starts. The list's lock is not held while a centre delivers, and a
    // centre with nothing queued is passed over without being taken (unless
    // idle, when every centre delivers "NID_IDLE").
    int next = -1;
    bool remaining = false;
    for (;;) {
        RCPtr<LNotificationCenter> centerRCPtr;
        {
            Mutex::Locker locker(manager->mLock);
            // -1 means the count has not been read yet. With three centres next becomes 3 and the
            // walk tries 2, 1 and 0; a centre made meanwhile lands at 3 and waits for the next
            // call.
            if (next < 0) {
                next = static_cast<int>(manager->mCenters.GetCount());
            }
            while (next > 0 && !centerRCPtr) {
                // The storage is read anew under each lock, since adding a centre may move it.
                const RCPtr<LNotificationCenter>& center = manager->mCenters.GetData()[--next];
                if (idle || center->GetQueuedCount() > 0) {
                    centerRCPtr = center;
                }
            }
        }
        if (!centerRCPtr) {
            return remaining;
        }
        if (centerRCPtr->DispatchQueued(idle)) {
            remaining = true;
        }
    }
}

} // namespace ZEK
