#include "ZEKFramework/Notification/Notification.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

#include <utility>
#include <vector>

namespace ZEK {

namespace Detail {

constinit std::atomic<bool> gNotificationPooling{false};

void NotificationPool::ReleaseChain(const LNotification* chain)
{
    while (chain) {
        // Read first: a released notification may go straight back into the
        // pool when pooling is on again.
        const LNotification* next = chain->mNext;
        chain->mNext = nullptr;
        NotificationReference::Adopt(chain).Reset();
        chain = next;
    }
}

void NotificationPool::Put(const LNotification* notification)
{
    PutChain(notification, notification, 1);
}

void NotificationPool::PutChain(const LNotification* first, const LNotification* last, std::uint32_t added)
{
    returnedCount.fetch_add(added, std::memory_order_relaxed);
    // Only whole lists are ever taken off the returned list, so a head cannot
    // be taken and pushed again while a push replaces it.
    const LNotification* head = returned.load(std::memory_order_relaxed);
    do {
        last->mNext = head;
    } while (!returned.compare_exchange_weak(head, first, std::memory_order_seq_cst, std::memory_order_relaxed));
}

const LNotification*& NotificationPool::LastLink(const LNotification* chain)
{
    while (chain->mNext) {
        chain = chain->mNext;
    }
    return chain->mNext;
}

ConstRCPtr<LNotification> NotificationPool::TakeLocked()
{
    if (returned.load(std::memory_order_relaxed)) {
        // Handed back after everything resting here: they go first, as a
        // list of their own (the slot made first, so that a failed
        // allocation loses nothing).
        resting.push_back(nullptr);
        resting.back() = returned.exchange(nullptr, std::memory_order_acquire);
        if (!resting.back()) {
            resting.pop_back();
        }
    }
    if (resting.empty()) {
        return ConstRCPtr<LNotification>();
    }
    const LNotification* taken = resting.back();
    resting.back() = taken->mNext;
    taken->mNext = nullptr;
    if (resting.back()) {
        // The next one to take most likely sits in the releasing thread's
        // cache: fetched now, it arrives while this one is filled in and
        // posted.
        __builtin_prefetch(resting.back(), 1);
    } else {
        // No emptied list stays behind: a run of takes, each after a hand-back,
        // would otherwise grow the lists without end.
        resting.pop_back();
    }
    ++takenCount;
    return NotificationReference::Adopt(taken);
}

const LNotification* NotificationPool::TakeAllLocked()
{
    // In one order with the switch and the pushes: see EmptyPoolIfPoolingOff.
    const LNotification* chain = returned.exchange(nullptr, std::memory_order_seq_cst);
    // The resting lists follow, the newest first, joined into one.
    for (auto list = resting.rbegin(); list != resting.rend(); ++list) {
        if (!*list) {
            continue;
        }
        if (chain) {
            LastLink(chain) = *list;
        } else {
            chain = *list;
        }
    }
    resting.clear();
    for (const LNotification* n = chain; n; n = n->mNext) {
        ++takenCount;
    }
    return chain;
}

std::uint32_t NotificationPool::GetCountLocked() const
{
    return returnedCount.load(std::memory_order_acquire) - takenCount;
}

NotificationStatics::~NotificationStatics()
{
    gNotificationPooling.store(false, std::memory_order_seq_cst);
    const LNotification* pooled;
    {
        Mutex::Locker locker(notificationLock);
        pooled = pool.TakeAllLocked();
    }
    NotificationPool::ReleaseChain(pooled);
    RCPtr<LNotificationDistributor> active;
    while (activeDistributors.GetCount() > 0) {
        activeDistributors.TakeLast(active);
    }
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
    if (count == index.indexedCount) {
        return;
    }
    if (count < index.indexedCount) {
        index.addresses.clear();
        index.byText.clear();
        index.indexedCount = 0;
        index.duplicates = false;
        index.lastID = nullptr;
    }
    const WString* entries = statics.idTable.GetData();
    for (std::uint32_t i = index.indexedCount; i < count; ++i) {
        const WChar* characters = entries[i].GetString();
        index.addresses.insert(characters);
        // The first entry of a text is its id, as a scan from the start of
        // the table would find it.
        if (!index.byText.emplace(std::u16string_view(characters), characters).second) {
            index.duplicates = true;
        }
    }
    index.indexedCount = count;
}

bool SameText(const WChar* a, const WChar* b)
{
    for (; *a == *b; ++a, ++b) {
        if (!*a) {
            return true;
        }
    }
    return false;
}

// The interned id of a non-empty text (under the notification lock): text
// itself when it is an id already, else the entry with the same text, made
// when there is none.
NotificationID InternLocked(Detail::NotificationStatics& statics, const WChar* text)
{
    UpdateIndexLocked(statics);
    Detail::NotificationIDIndex& index = statics.idIndex;
    // Without duplicates each text has one entry: the id found last answers
    // a repeated text without a look-up.
    if (index.lastID && !index.duplicates && SameText(text, index.lastID)) {
        return index.lastID;
    }
    // Every entry's text is in byText, so a text found there is either the
    // first entry of that text or, when the table holds the text more than
    // once, possibly another entry.
    const auto found = index.byText.find(std::u16string_view(text));
    if (found != index.byText.end()) {
        if (found->second == text || !index.duplicates || index.addresses.count(text) == 0) {
            return index.lastID = found->second;
        }
        return text;
    }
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
    if (!text || !*text) {
        return nullptr;
    }
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    return InternLocked(statics, text);
}

WString LNotification::GetName() const
{
    if (!mID) {
        return WString();
    }
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    const WString* entries = statics.idTable.GetData();
    for (std::uint32_t i = statics.idTable.GetCount(); i-- > 0;) {
        if (entries[i].GetString() == mID) {
            return entries[i];
        }
    }
    return WString();
}

ConstRCPtr<LNotification> LNotification::Create(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    // An empty id makes no notification, pooled or not: a recycled one would
    // otherwise go out with the id of its previous use.
    if (!id || !*id) {
        return ConstRCPtr<LNotification>();
    }
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    NotificationID interned;
    ConstRCPtr<LNotification> pooledRCPtr;
    {
        // One hold of the lock for the id and the pool.
        Mutex::Locker locker(statics.notificationLock);
        interned = InternLocked(statics, id);
        if (gNotificationPooling.load(std::memory_order_relaxed)) {
            pooledRCPtr = statics.pool.TakeLocked();
        }
    }
    if (pooledRCPtr) {
        // Out of the pool the notification is ours alone.
        LNotification* pooled = const_cast<LNotification*>(pooledRCPtr.Get());
        pooled->mID = interned;
        pooled->mData = data;
        return pooledRCPtr;
    }
    return ConstRCPtr<LNotification>(new LNotification(interned, data));
}

void LNotification::EnablePooling(bool enable)
{
    gNotificationPooling.store(enable, std::memory_order_seq_cst);
    if (enable) {
        return;
    }
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    const LNotification* pooled;
    {
        Mutex::Locker locker(statics.notificationLock);
        pooled = statics.pool.TakeAllLocked();
    }
    // The pooled notifications are destroyed here, outside the lock.
    Detail::NotificationPool::ReleaseChain(pooled);
}

bool LNotification::IsPoolingEnabled()
{
    return gNotificationPooling.load(std::memory_order_acquire);
}

std::uint32_t LNotification::GetPooledCount()
{
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.notificationLock);
    return statics.pool.GetCountLocked();
}

namespace {

// Notifications handed back while pooling was being switched off may have
// missed the switch's emptying of the pool: the thread that sees the switch
// off after its hand-back empties the pool itself.
void EmptyPoolIfPoolingOff(Detail::NotificationStatics& statics)
{
    if (gNotificationPooling.load(std::memory_order_seq_cst)) {
        return;
    }
    const LNotification* pooled;
    {
        Mutex::Locker locker(statics.notificationLock);
        pooled = statics.pool.TakeAllLocked();
    }
    Detail::NotificationPool::ReleaseChain(pooled);
}

} // namespace

void LNotification::ReleaseAll(ConstRCPtr<LNotification>* items, int count)
{
    constexpr int kChunk = 32;
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    for (int first = 0; first < count; first += kChunk) {
        const int end = count - first < kChunk ? count : first + kChunk;
        if (gNotificationPooling.load(std::memory_order_acquire)) {
            // The recycling step of Release for every notification held only
            // here: the data goes first, then the notifications go to the
            // pool as one chain, each with the reference it had here.
            {
                ConstRCPtr<LRefCountedObject> data[kChunk];
                for (int i = first; i < end; ++i) {
                    const LNotification* notification = items[i].Get();
                    if (notification && !notification->mRecycling && notification->GetRefCount() == 1) {
                        notification->mRecycling = true;
                        data[i - first] = std::move(notification->mData);
                    }
                }
            }
            const LNotification* chainFirst = nullptr;
            const LNotification* chainLast = nullptr;
            std::uint32_t chained = 0;
            for (int i = first; i < end; ++i) {
                const LNotification* notification = items[i].Get();
                if (!notification || !notification->mRecycling) {
                    continue;
                }
                notification->mRecycling = false;
                Detail::NotificationReference::Leave(items[i]);
                notification->mNext = nullptr;
                if (chainLast) {
                    chainLast->mNext = notification;
                } else {
                    chainFirst = notification;
                }
                chainLast = notification;
                ++chained;
            }
            if (chainFirst) {
                statics.pool.PutChain(chainFirst, chainLast, chained);
                EmptyPoolIfPoolingOff(statics);
            }
        }
        // Whatever was not pooled is released as usual.
        for (int i = first; i < end; ++i) {
            items[i].Reset();
        }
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
            // The released reference becomes the pool's.
            mRecycling = false;
            Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
            statics.pool.Put(this);
            EmptyPoolIfPoolingOff(statics);
            return 1;
        }
        mRecycling = false;
    }
    return LRefCountedObject::Release();
}

} // namespace ZEK
