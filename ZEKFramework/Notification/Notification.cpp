#include "ZEKFramework/Notification/Notification.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

#include <utility>
#include <vector>

namespace ZEK {

namespace Detail {

constinit std::atomic<bool> gNotificationPooling{false};

NotificationStatics::~NotificationStatics()
{
    std::vector<ConstRCPtr<LNotification>> pooled;
    {
        Mutex::Locker locker(notificationLock);
        gNotificationPooling.store(false, std::memory_order_release);
        RCPtr<LNotification> item;
        while (pool.TakeLast(item) >= 0)
            pooled.push_back(std::move(item));
    }
    pooled.clear();
    activeDistributors.SetCount(0);
}

NotificationStatics& GetNotificationStatics()
{
    static NotificationStatics statics;
    return statics;
}

} // namespace Detail

namespace {

using Detail::gNotificationPooling;

// The locks exist from static initialisation on.
[[maybe_unused]] const bool gNotificationStaticsReady = (Detail::GetNotificationStatics(), true);

// Moves every pooled notification into out (under the notification lock).
void TakePooled(std::vector<ConstRCPtr<LNotification>>& out)
{
    auto& pool = Detail::GetNotificationStatics().pool;
    out.reserve(out.size() + pool.GetCount());
    RCPtr<LNotification> item;
    while (pool.TakeLast(item) >= 0)
        out.push_back(std::move(item));
}

// The interned id of a non-empty text (under the notification lock).
NotificationID InternLocked(StringArrayT<WChar, char>& table, const WChar* text)
{
    const std::uint32_t count = table.GetCount();
    const WString* entries = table.GetData();
    // An id already: its characters are those of an entry.
    for (std::uint32_t i = count; i-- > 0;) {
        if (entries[i].GetString() == text)
            return text;
    }
    for (std::uint32_t i = count; i-- > 0;) {
        if (entries[i].IsEqual(text))
            return entries[i].GetString();
    }
    // A new entry owns a copy of the text. Its characters never move: growing
    // the table copies the string objects, which share their buffers.
    table.Add(WString(text));
    return table.GetData()[count].GetString();
}

} // namespace

LNotification::LNotification(NotificationID id, const ConstRCPtr<LRefCountedObject>& data) : mID(id), mData(data) {}

Mutex& LNotification::GetNotificationLock()
{
    return Detail::GetNotificationStatics().notificationLock;
}

StringArrayT<WChar, char>& LNotification::GetNotificationIDTable()
{
    return Detail::GetNotificationStatics().idTable;
}

NotificationID LNotification::RegisterNotificationID(const WChar* text)
{
    if (!text || !*text)
        return nullptr;
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    return InternLocked(statics.idTable, text);
}

WString LNotification::GetName() const
{
    if (!mID)
        return WString();
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    const WString* entries = statics.idTable.GetData();
    for (std::uint32_t i = statics.idTable.GetCount(); i-- > 0;) {
        if (entries[i].GetString() == mID)
            return entries[i];
    }
    return WString();
}

ConstRCPtr<LNotification> LNotification::Create(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    // An empty id makes no notification, pooled or not: a recycled one would
    // otherwise go out with the id of its previous use.
    if (!id || !*id)
        return ConstRCPtr<LNotification>();
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    NotificationID interned;
    RCPtr<LNotification> pooled;
    {
        // One hold of the lock for the id and the pool.
        Mutex::Locker locker(statics.notificationLock);
        interned = InternLocked(statics.idTable, id);
        if (gNotificationPooling.load(std::memory_order_relaxed) && statics.pool.GetCount() > 0)
            statics.pool.TakeLast(pooled);
    }
    if (pooled) {
        // Out of the pool the notification is ours alone.
        pooled->mID = interned;
        pooled->mData = data;
        return pooled;
    }
    return ConstRCPtr<LNotification>(new LNotification(interned, data));
}

void LNotification::EnablePooling(bool enable)
{
    std::vector<ConstRCPtr<LNotification>> released;
    {
        Mutex::Locker locker(GetNotificationLock());
        gNotificationPooling.store(enable, std::memory_order_release);
        if (!enable)
            TakePooled(released);
    }
    // The pooled notifications are destroyed here, outside the lock.
}

bool LNotification::IsPoolingEnabled()
{
    return gNotificationPooling.load(std::memory_order_acquire);
}

std::uint32_t LNotification::GetPooledCount()
{
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    return statics.pool.GetCount();
}

void LNotification::ReleaseAll(ConstRCPtr<LNotification>* items, int count)
{
    constexpr int kChunk = 32;
    for (int first = 0; first < count; first += kChunk) {
        const int end = count - first < kChunk ? count : first + kChunk;
        int recycled[kChunk];
        int recycledCount = 0;
        if (gNotificationPooling.load(std::memory_order_acquire)) {
            // The recycling step of Release for every notification held only
            // here: its data goes first, outside the lock.
            ConstRCPtr<LRefCountedObject> data[kChunk];
            for (int i = first; i < end; ++i) {
                const LNotification* notification = items[i].Get();
                if (notification && !notification->mRecycling && notification->GetRefCount() == 1) {
                    notification->mRecycling = true;
                    data[recycledCount] = std::move(notification->mData);
                    recycled[recycledCount++] = i;
                }
            }
            for (int k = 0; k < recycledCount; ++k)
                data[k].Reset();
            Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
            Mutex::Locker locker(statics.notificationLock);
            for (int k = 0; k < recycledCount; ++k)
                items[recycled[k]]->mRecycling = false;
            const std::uint32_t pooled = statics.pool.GetCount();
            if (gNotificationPooling.load(std::memory_order_relaxed) &&
                statics.pool.SetCount(pooled + recycledCount) == static_cast<ZEKRESULT>(pooled + recycledCount)) {
                // The references move into the pool as they are.
                ConstRCPtr<LNotification>* slots =
                    static_cast<ConstRCPtrArray<LNotification, 256, 256>&>(statics.pool).GetData() + pooled;
                for (int k = 0; k < recycledCount; ++k)
                    slots[k] = std::move(items[recycled[k]]);
            }
        }
        // Whatever was not pooled is released as usual.
        for (int i = first; i < end; ++i)
            items[i].Reset();
    }
}

int LNotification::Release() const
{
    // A count of 1 means this release would destroy it and that nobody else
    // holds it, so its fields are ours to change.
    if (!mRecycling && GetRefCount() == 1) {
        mRecycling = true;
        ConstRCPtr<LRefCountedObject> data = std::move(mData);
        data.Reset();
        if (gNotificationPooling.load(std::memory_order_acquire)) {
            Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
            Mutex::Locker locker(statics.notificationLock);
            if (gNotificationPooling.load(std::memory_order_relaxed))
                statics.pool.Add(RCPtr<LNotification>(const_cast<LNotification*>(this)));
            // Cleared under the lock: a thread that takes it from the pool
            // next sees it cleared.
            mRecycling = false;
        } else {
            mRecycling = false;
        }
    }
    return LRefCountedObject::Release();
}

} // namespace ZEK
