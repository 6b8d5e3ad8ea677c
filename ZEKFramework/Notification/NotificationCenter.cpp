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
    if (SUCCEEDED(center->AttachDistributor(centerRCPtr)))
        center->AdjustInternalReferences(1);
    return centerRCPtr;
}

ZEKRESULT LNotificationCenter::PostNotification(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    return LNotificationQueue::PostNotification(LNotification::Create(id, data));
}

ZEKRESULT LNotificationCenter::ReleaseCircularReferences()
{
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
        DefaultCenterName();
        return ConstRCPtr<LNotificationCenterManager>(new LNotificationCenterManager());
    }();
    return instance;
}

RCPtr<LNotificationCenter> LNotificationCenterManager::Find(const WString& name) const
{
    const RCPtr<LNotificationCenter>* centers = mCenters.GetData();
    const std::uint32_t count = mCenters.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const WString& centerName = centers[i]->GetName();
        // Same buffer, or the same text (case-sensitive), or both empty.
        if (centerName.GetBuffer() == name.GetBuffer() || centerName.IsEqual(name))
            return centers[i];
    }
    return RCPtr<LNotificationCenter>();
}

RCPtr<LNotificationCenter> LNotificationCenterManager::CenterAt(int index) const
{
    Mutex::Locker locker(mLock);
    if (index < 0 || static_cast<std::uint32_t>(index) >= mCenters.GetCount())
        return RCPtr<LNotificationCenter>();
    return mCenters.GetData()[index];
}

RCPtr<LNotificationCenter> LNotificationCenterManager::GetNotificationCenter(const WString& name)
{
    if (name.IsEmpty())
        return RCPtr<LNotificationCenter>();
    LNotificationCenterManager* manager = ConstCastRawPointer(GetInstance());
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
    int count;
    {
        Mutex::Locker locker(manager->mLock);
        count = static_cast<int>(manager->mCenters.GetCount());
    }
    // Centres are never removed, so an index stays valid; the list's lock is
    // not held while a centre delivers.
    bool remaining = false;
    for (int i = count; i-- > 0;) {
        const RCPtr<LNotificationCenter> centerRCPtr = manager->CenterAt(i);
        if (centerRCPtr && centerRCPtr->DispatchQueued(idle))
            remaining = true;
    }
    return remaining;
}

} // namespace ZEK
