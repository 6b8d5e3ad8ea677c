#include "ZEKFramework/Notification/Notification.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

#include <utility>
#include <vector>

namespace ZEK {

namespace Detail {

constinit std::atomic<bool> gNotificationPooling{false};

bool NotificationPool::Take(RCPtr<LNotification>& out)
{
    if (count == 0)
        return false;
    out = std::move(slots.GetData()[--count]);
    return true;
}

bool NotificationPool::Put(ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (count == slots.GetCount() && slots.SetCount(count + 1) != static_cast<ZEKRESULT>(count + 1))
        return false;
    static_cast<ConstRCPtrArray<LNotification, 256, 256>&>(slots).GetData()[count++] = std::move(notificationRCPtr);
    return true;
}

void NotificationPool::TakeAll(std::vector<ConstRCPtr<LNotification>>& out)
{
    out.reserve(out.size() + count);
    RCPtr<LNotification> item;
    while (Take(item))
        out.push_back(std::move(item));
    // The empty slots go from the last: removing from the front would move
    // the whole array once per slot.
    while (slots.GetCount() > 0)
        slots.TakeLast(item);
}

NotificationStatics::~NotificationStatics()
{
    std::vector<ConstRCPtr<LNotification>> pooled;
    {
        Mutex::Locker locker(notificationLock);
        gNotificationPooling.store(false, std::memory_order_release);
        pool.TakeAll(pooled);
    }
    pooled.clear();
    RCPtr<LNotificationDistributor> active;
    while (activeDistributors.GetCount() > 0)
        activeDistributors.TakeLast(active);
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

// Indexes the entries of the id table that the index does not know yet; from
// scratch when the table was changed other than by appending.
void UpdateIndexLocked(Detail::NotificationStatics& statics)
{
    Detail::NotificationIDIndex& index = statics.idIndex;
    const std::uint32_t count = statics.idTable.GetCount();
    if (count == index.indexedCount)
        return;
    if (count < index.indexedCount) {
        index.addresses.clear();
        index.byText.clear();
        index.indexedCount = 0;
    }
    const WString* entries = statics.idTable.GetData();
    for (std::uint32_t i = index.indexedCount; i < count; ++i) {
        const WChar* characters = entries[i].GetString();
        index.addresses.insert(characters);
        // The first entry of a text is its id, as a scan from the start of
        // the table would find it.
        index.byText.emplace(std::u16string_view(characters), characters);
    }
    index.indexedCount = count;
}

// The interned id of a non-empty text (under the notification lock): text
// itself when it is an id already, else the entry with the same text, made
// when there is none.
NotificationID InternLocked(Detail::NotificationStatics& statics, const WChar* text)
{
    UpdateIndexLocked(statics);
    Detail::NotificationIDIndex& index = statics.idIndex;
    if (index.addresses.count(text) > 0)
        return text;
    const auto found = index.byText.find(std::u16string_view(text));
    if (found != index.byText.end())
        return found->second;
    // A new entry owns a copy of the text. Its characters never move: growing
    // the table copies the string objects, which share their buffers.
    StringArrayT<WChar, char>& table = statics.idTable;
    const std::uint32_t count = table.GetCount();
    table.Add(WString(text));
    UpdateIndexLocked(statics);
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
    return InternLocked(statics, text);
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
        interned = InternLocked(statics, id);
        if (gNotificationPooling.load(std::memory_order_relaxed))
            statics.pool.Take(pooled);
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
        Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
        Mutex::Locker locker(statics.notificationLock);
        gNotificationPooling.store(enable, std::memory_order_release);
        if (!enable)
            statics.pool.TakeAll(released);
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
    return statics.pool.count;
}

void LNotification::ReleaseAll(ConstRCPtr<LNotification>* items, int count)
{
    constexpr int kChunk = 32;
    for (int first = 0; first < count; first += kChunk) {
        const int end = count - first < kChunk ? count : first + kChunk;
        if (gNotificationPooling.load(std::memory_order_acquire)) {
            // The recycling step of Release for every notification held only
            // here: its data goes first, outside the lock.
            int recycled[kChunk];
            int recycledCount = 0;
            {
                ConstRCPtr<LRefCountedObject> data[kChunk];
                for (int i = first; i < end; ++i) {
                    const LNotification* notification = items[i].Get();
                    if (notification && !notification->mRecycling && notification->GetRefCount() == 1) {
                        notification->mRecycling = true;
                        data[recycledCount] = std::move(notification->mData);
                        recycled[recycledCount++] = i;
                    }
                }
            }
            Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
            Mutex::Locker locker(statics.notificationLock);
            for (int k = 0; k < recycledCount; ++k) {
                items[recycled[k]]->mRecycling = false;
                // The reference moves into the pool as it is.
                if (gNotificationPooling.load(std::memory_order_relaxed))
                    statics.pool.Put(items[recycled[k]]);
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
            // Cleared under the lock: a thread that takes it from the pool
            // next sees it cleared.
            mRecycling = false;
            if (gNotificationPooling.load(std::memory_order_relaxed)) {
                ConstRCPtr<LNotification> pooledRCPtr(this);
                statics.pool.Put(pooledRCPtr);
            }
        } else {
            mRecycling = false;
        }
    }
    return LRefCountedObject::Release();
}

} // namespace ZEK
