/*
 * Delivers notifications to registered clients and keeps the references between both sides
 * balanced. A distributor has one pool per id, and a pool holds that id's registrations; delivery
 * finds the pool by id and walks it from the newest registration to the oldest, with no lock of
 * its own held while a client runs. Clients may therefore register or unregister during a
 * delivery, and linked cursors keep the walks in step. Each registration holds both client and
 * distributor, and those holds are counted as internal, so they must be adjusted before the
 * matching reference is released. Locks are taken in the order distributor, then pool or active
 * list.
 */
#include "ZEKFramework/Notification/NotificationDistributor.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

#include <utility>
#include <vector>

namespace ZEK {

namespace {

// Adds the distributor to the active-distributor list (one reference, counted
// internal). The list has a lock of its own: distributors change it under
// their own, different locks.
void AddActive(LNotificationDistributor* distributor)
{
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.activeLock);
    Detail::ActiveDistributorList& list = statics.activeDistributors;
    const std::uint32_t count = list.GetCount();
    // SetCount answers with the new count, so any other value means that the slot was not made:
    // with 2 entries it must answer 3, and the new slot is index 2.
    if (list.SetCount(count + 1) != static_cast<ZEKRESULT>(count + 1)) {
        Detail::ThrowBufferAllocationFailure();
    }
    // Stored straight into the slot: no temporary reference whose release
    // could be taken for the last outside one.
    list.GetData()[count] = distributor;
    distributor->AdjustInternalReferences(1);
}

// Takes the distributor out of the list; its reference moves to removed, to
// be released by the caller once it holds no lock.
void RemoveActive(const LNotificationDistributor* distributor, ConstRCPtr<LNotificationDistributor>& removed)
{
    Detail::NotificationStatics& statics = Detail::GetNotificationStatics();
    Mutex::Locker locker(statics.activeLock);
    Detail::ActiveDistributorList& list = statics.activeDistributors;
    const RCPtr<LNotificationDistributor>* items = list.GetData();
    for (std::uint32_t i = list.GetCount(); i-- > 0;) {
        if (items[i].Get() == distributor) {
            RCPtr<LNotificationDistributor> taken;
            list.RemoveItem(i, taken);
            // The internal count drops while the list's reference still exists, so its later
            // release by the caller is an ordinary one.
            distributor->AdjustInternalReferences(-1);
            removed = std::move(taken);
            return;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// LNotificationClient

LNotificationClient::~LNotificationClient() = default;

// Does nothing by default: a client that does not override it ignores whatever it is registered
// for.
void LNotificationClient::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&)
{
}

// Registers through the distributor and books the outcome. S_OK is a new registration, whose
// reference to this client is counted as internal; S_FALSE means that the client already had the
// id and only its flags were set, so nothing is counted twice. The interned id is returned for use
// with UnregisterForNotification; a null distributor or an empty id gives null.
NotificationID LNotificationClient::RegisterForNotification(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const WChar* id, std::uint32_t flags)
{
    if (!distributorRCPtr || !id || !*id) {
        return nullptr;
    }
    LNotificationDistributor* distributor = ConstCastRawPointer(distributorRCPtr);
    const ZEKRESULT result = distributor->RegisterClient(ConstRCPtr<LNotificationReceiver>(this), id, flags);
    if (result == S_OK) {
        AdjustInternalReferences(1);
        ++mRegistrationCount;
    }
    if (result == S_OK || result == S_FALSE) {
        // A distributor is listed once however many ids are registered with it, since
        // UnregisterFromAll clears all of them with one call.
        if (mDistributors.FindItem(distributor) < 0) {
            mDistributors.Add(distributor);
        }
    }
    return LNotification::RegisterNotificationID(id);
}

ZEKRESULT LNotificationClient::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                         NotificationID id)
{
    // Tested before the arguments, so a client without registrations gets S_FALSE even for a null
    // distributor.
    if (mRegistrationCount == 0) {
        return S_FALSE;
    }
    if (!distributorRCPtr || !id) {
        return E_INVALIDARG;
    }
    LNotificationDistributor* distributor = ConstCastRawPointer(distributorRCPtr);
    // The registration's reference may be the last one besides this, and members are still used
    // after it has gone.
    const ConstRCPtr<LNotificationClient> selfRCPtr(this);
    // The registration's internal count goes before its reference does, so
    // that the release cannot be taken for the last outside one.
    AdjustInternalReferences(-1);
    const ZEKRESULT result = distributor->UnregisterClient(ConstRCPtr<LNotificationReceiver>(this), id);
    if (result != S_OK) {
        // Nothing was removed, so the registration still exists and gets its internal count back.
        AdjustInternalReferences(1);
        return result;
    }
    --mRegistrationCount;
    // The distributor stays listed until the client's last id there is gone; otherwise
    // UnregisterFromAll would miss the remaining ones.
    if (!distributor->IsClientRegistered(this)) {
        const ZEKRESULT index = mDistributors.FindItem(distributor);
        if (index >= 0) {
            mDistributors.RemoveAt(static_cast<std::uint32_t>(index), 1);
        }
    }
    return result;
}

int LNotificationClient::UnregisterFromAll()
{
    if (mRegistrationCount < 1) {
        return 0;
    }
    // All registrations are about to go, so their internal counts come off in one step, ahead of
    // the releases: with three registrations the adjustment is -3.
    AdjustInternalReferences(-mRegistrationCount);
    const ConstRCPtr<LNotificationClient> selfRCPtr(this);
    const ConstRCPtr<LNotificationReceiver> receiverRCPtr(this);
    int total = 0;
    while (mDistributors.GetCount() > 0) {
        const std::uint32_t last = mDistributors.GetCount() - 1;
        LNotificationDistributor* distributor = mDistributors.GetData()[last];
        // Taken off the list before the call, so the loop ends whatever the distributor answers.
        mDistributors.RemoveAt(last, 1);
        const ZEKRESULT removed = distributor->UnregisterClientFromAll(receiverRCPtr);
        // A negative value is an error code, not a number of registrations.
        if (removed > 0) {
            total += removed;
        }
    }
    mRegistrationCount = 0;
    return total;
}

ZEKRESULT LNotificationClient::ShutdownNotificationClient()
{
    UnregisterFromAll();
    return CircularReferencesReleased();
}

ZEKRESULT LNotificationClient::ReleaseCircularReferences()
{
    return ShutdownNotificationClient();
}

// ---------------------------------------------------------------------------
// LNotificationDistributor::LNotificationClientPool

// Keeps a cursor linked into the pool for the length of one delivery; the
// link is made and ended under the pool lock.
class LNotificationDistributor::LNotificationClientPool::CursorScope {
public:
    // Links cursor (under the lock, which the caller holds).
    CursorScope(const LNotificationClientPool& pool, Cursor& cursor) : mPool(pool), mCursor(cursor)
    {
        mCursor.next = mPool.mCursors;
        mPool.mCursors = &mCursor;
    }
    // Still linked here only when the delivery was left early, as by a client that throws. The
    // pool lock is free while a client runs, so it is taken for the unlinking.
    ~CursorScope()
    {
        if (mLinked) {
            Mutex::Locker locker(mPool.mLock);
            UnlinkLocked();
        }
    }
    CursorScope(const CursorScope&) = delete;
    CursorScope& operator=(const CursorScope&) = delete;

    // The caller holds the pool lock. The cursor need not be the head of the list: deliveries on
    // other threads, or one started from inside a client, link theirs in front and may end in a
    // different order. Walking the links themselves treats the head and a middle entry alike.
    void UnlinkLocked()
    {
        for (Cursor** link = &mPool.mCursors; *link; link = &(*link)->next) {
            if (*link == &mCursor) {
                *link = mCursor.next;
                break;
            }
        }
        mLinked = false;
    }

private:
    const LNotificationClientPool& mPool;
    Cursor& mCursor;
    bool mLinked = true;
};

// Adds a registration or, for a client already in the pool, replaces its flags, so a client is in
// a pool at most once. The caller has to tell the two cases apart beforehand, as both return S_OK.
ZEKRESULT LNotificationDistributor::LNotificationClientPool::AddClient(
    const ConstRCPtr<LNotificationReceiver>& clientRCPtr, std::uint32_t flags)
{
    if (!clientRCPtr) {
        return E_INVALIDARG;
    }
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationRegisteredClientInfo>* items = mRegistrations.GetData();
    const std::uint32_t count = mRegistrations.GetCount();
    for (std::uint32_t i = count; i-- > 0;) {
        LNotificationRegisteredClientInfo* info = items[i].Get();
        if (info->mClientRCPtr.Get() != clientRCPtr.Get()) {
            continue;
        }
        if (info->mFlags == flags) {
            return S_OK;
        }
        info->mFlags = flags;
        // The client's flags were replaced, not combined, so the union is rebuilt: a flag that
        // this client gave up stays only if another registration has it.
        std::uint32_t all = 0;
        for (std::uint32_t k = 0; k < count; ++k) {
            all |= items[k]->mFlags;
        }
        mFlags.store(all, std::memory_order_release);
        return S_OK;
    }
    mRegistrations.Add(
        RCPtr<LNotificationRegisteredClientInfo>(new LNotificationRegisteredClientInfo(clientRCPtr, flags)));
    // A new registration can only widen the union, so no rebuild is needed. RemoveClient leaves
    // the union as it is, so it may name flags that no registration has any more; the flags of the
    // single registration decide.
    mFlags.fetch_or(flags, std::memory_order_acq_rel);
    return S_OK;
}

// The index is good only until the pool changes, because a removal shifts the later registrations
// down. -1 when the client is not in the pool.
int LNotificationDistributor::LNotificationClientPool::FindClient(const LNotificationReceiver* client) const
{
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationRegisteredClientInfo>* items = mRegistrations.GetData();
    for (std::uint32_t i = mRegistrations.GetCount(); i-- > 0;) {
        if (items[i]->mClientRCPtr.Get() == client) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Writes flags only when the client is found.
bool LNotificationDistributor::LNotificationClientPool::FindRegistrationFlags(const LNotificationReceiver* client,
                                                                              std::uint32_t& flags) const
{
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationRegisteredClientInfo>* items = mRegistrations.GetData();
    for (std::uint32_t i = mRegistrations.GetCount(); i-- > 0;) {
        if (items[i]->mClientRCPtr.Get() == client) {
            flags = items[i]->mFlags;
            return true;
        }
    }
    return false;
}

std::uint32_t LNotificationDistributor::LNotificationClientPool::GetFlags() const
{
    return mFlags.load(std::memory_order_acquire);
}

int LNotificationDistributor::LNotificationClientPool::GetClientCount() const
{
    Mutex::Locker locker(mLock);
    return static_cast<int>(mRegistrations.GetCount());
}

// Returns a counted reference, so the client stays alive once the lock is gone. An index outside
// the pool gives null, which DisconnectAllClients meets when registrations vanish during its walk.
ConstRCPtr<LNotificationReceiver> LNotificationDistributor::LNotificationClientPool::GetClient(int index) const
{
    Mutex::Locker locker(mLock);
    if (index < 0 || static_cast<std::uint32_t>(index) >= mRegistrations.GetCount()) {
        return ConstRCPtr<LNotificationReceiver>();
    }
    return mRegistrations.GetData()[index]->mClientRCPtr;
}

// Hands the registration to the caller instead of releasing it here: the release may destroy the
// client, and that must not happen under the pool lock.
bool LNotificationDistributor::LNotificationClientPool::RemoveClient(
    const LNotificationReceiver* client, ConstRCPtr<LNotificationRegisteredClientInfo>& removedRCPtr)
{
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationRegisteredClientInfo>* items = mRegistrations.GetData();
    for (std::uint32_t i = mRegistrations.GetCount(); i-- > 0;) {
        if (items[i]->mClientRCPtr.Get() != client) {
            continue;
        }
        RCPtr<LNotificationRegisteredClientInfo> taken;
        mRegistrations.RemoveItem(i, taken);
        removedRCPtr = std::move(taken);
        // Deliveries past the removed registration move down with the rest.
        for (Cursor* cursor = mCursors; cursor; cursor = cursor->next) {
            // Say A, B and C sit at 0, 1 and 2 and B is running, cursor at 1. If A goes, B moves
            // to 0 and the cursor follows; left at 1, it would step to 0 and run B twice. If B
            // removes itself, the cursor stays at 1 and steps on to A.
            if (static_cast<int>(i) < cursor->index) {
                --cursor->index;
            }
        }
        return true;
    }
    return false;
}

void LNotificationDistributor::LNotificationClientPool::SetPending(const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The replaced pending notifications are released after the lock.
    ConstRCPtr<LNotification> replaced[4];
    std::uint32_t replacedCount = 0;
    std::vector<ConstRCPtr<LNotification>> moreReplaced;
    // Spares the lock for a pool without coalescing registrations.
    if (!(mFlags.load(std::memory_order_acquire) & kCoalescing)) {
        return;
    }
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationRegisteredClientInfo>* items = mRegistrations.GetData();
    for (std::uint32_t i = mRegistrations.GetCount(); i-- > 0;) {
        LNotificationRegisteredClientInfo* info = items[i].Get();
        if (!(info->mFlags & kCoalescing)) {
            continue;
        }
        ConstRCPtr<LNotification> previous = std::exchange(info->mPendingRCPtr, notificationRCPtr);
        if (!previous) {
            continue;
        }
        // Up to four replaced references need no allocation; from the fifth on they go into the
        // vector. Both containers are declared before the locker and so are destroyed after it has
        // unlocked.
        if (replacedCount < 4) {
            replaced[replacedCount++] = std::move(previous);
        } else {
            moreReplaced.push_back(std::move(previous));
        }
    }
}

// Decides whether the registration at the cursor gets the notification, and hands out references
// so that the client can run unlocked; the caller holds the pool lock. Example for a coalescing
// client: N1 and then N2 are marked pending. When N1 is delivered the slot holds N2, so the client
// is skipped; N2 matches and empties the slot; a second delivery of N2 finds it empty and is
// skipped too.
bool LNotificationDistributor::LNotificationClientPool::TakeForDeliveryLocked(
    Cursor& cursor, const LNotification* notification, ConstRCPtr<LNotificationReceiver>& clientRCPtr,
    ConstRCPtr<LNotification>& pendingRCPtr) const
{
    const std::uint32_t count = mRegistrations.GetCount();
    if (cursor.index < 0) {
        return false;
    }
    // An index past the end is pulled back to the count, so a caller stepping down comes to the
    // last registration next: with three registrations 9 becomes 3, and then 2.
    if (static_cast<std::uint32_t>(cursor.index) >= count) {
        cursor.index = static_cast<int>(count);
        return false;
    }
    LNotificationRegisteredClientInfo* info = mRegistrations.GetData()[cursor.index].Get();
    if (info->mFlags & kCoalescing) {
        // Only the latest notification posted for the id reaches it, once.
        if (info->mPendingRCPtr.Get() != notification) {
            return false;
        }
        pendingRCPtr = std::move(info->mPendingRCPtr);
    }
    clientRCPtr = info->mClientRCPtr;
    return true;
}

// Delivers to the registration at index only. The result is the index corrected for removals made
// while the client ran, so a caller walking down the pool continues from the result minus one, not
// from the index it passed.
int LNotificationDistributor::LNotificationClientPool::NotifyClient(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, int index,
    const ConstRCPtr<LNotification>& notificationRCPtr) const
{
    // Released after the lock: the client, then the pending reference.
    ConstRCPtr<LNotification> pendingRCPtr;
    ConstRCPtr<LNotificationReceiver> clientRCPtr;
    Cursor cursor;
    cursor.index = index;
    mLock.Lock();
    CursorScope scope(*this, cursor);
    const bool deliver = TakeForDeliveryLocked(cursor, notificationRCPtr.Get(), clientRCPtr, pendingRCPtr);
    mLock.Unlock();
    // No lock is held while the client runs.
    if (deliver) {
        ConstCastRawPointer(clientRCPtr)->ReceiveNotification(distributorRCPtr, notificationRCPtr);
    }
    Mutex::Locker locker(mLock);
    scope.UnlinkLocked();
    return cursor.index;
}

// Delivers to the whole pool. The lock is held from the step to the next index until that
// registration has been read, so the two cannot disagree. A client registered during the walk is
// added above the cursor and does not get this notification. S_FALSE when the pool is empty.
ZEKRESULT LNotificationDistributor::LNotificationClientPool::NotifyClients(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
    const ConstRCPtr<LNotification>& notificationRCPtr) const
{
    Cursor cursor;
    mLock.Lock();
    const std::uint32_t count = mRegistrations.GetCount();
    if (count == 0) {
        mLock.Unlock();
        return S_FALSE;
    }
    // The walk starts at the most recent registration. Removals, also on
    // other threads, correct the cursor under the lock.
    cursor.index = static_cast<int>(count) - 1;
    CursorScope scope(*this, cursor);
    for (;;) {
        ConstRCPtr<LNotification> pendingRCPtr;
        ConstRCPtr<LNotificationReceiver> clientRCPtr;
        const bool deliver = TakeForDeliveryLocked(cursor, notificationRCPtr.Get(), clientRCPtr, pendingRCPtr);
        mLock.Unlock();
        // No lock is held while the client runs.
        if (deliver) {
            ConstCastRawPointer(clientRCPtr)->ReceiveNotification(distributorRCPtr, notificationRCPtr);
        }
        // Dropped before the lock is taken again, since either release may be the last and run a
        // destructor.
        clientRCPtr.Reset();
        pendingRCPtr.Reset();
        mLock.Lock();
        if (--cursor.index < 0) {
            break;
        }
    }
    scope.UnlinkLocked();
    mLock.Unlock();
    return S_OK;
}

// ---------------------------------------------------------------------------
// LNotificationDistributor

LNotificationDistributor::~LNotificationDistributor() = default;

// The caller holds mLock. Ids are interned, so comparing addresses is enough.
ConstRCPtr<LNotificationDistributor::LNotificationClientPool> LNotificationDistributor::FindPoolLocked(
    NotificationID id) const
{
    const RCPtr<LNotificationClientPool>* pools = mClientPools.GetData();
    for (std::uint32_t i = mClientPools.GetCount(); i-- > 0;) {
        if (pools[i]->mID == id) {
            return pools[i];
        }
    }
    return ConstRCPtr<LNotificationClientPool>();
}

ConstRCPtr<LNotificationDistributor::LNotificationClientPool> LNotificationDistributor::FindClientPool(
    NotificationID id) const
{
    Mutex::Locker locker(mLock);
    return FindPoolLocked(id);
}

int LNotificationDistributor::GetRegistrationCount() const
{
    Mutex::Locker locker(mLock);
    return mRegistrationCount;
}

ZEKRESULT LNotificationDistributor::Distribute(const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return E_INVALIDARG;
    }
    ConstRCPtr<LNotificationClientPool> poolRCPtr;
    {
        // The lock covers the lookup only. The reference in poolRCPtr keeps the pool alive while
        // its clients run.
        Mutex::Locker locker(mLock);
        poolRCPtr = FindPoolLocked(notificationRCPtr->GetID());
    }
    if (!poolRCPtr || poolRCPtr->GetClientCount() == 0) {
        return S_FALSE;
    }
    // The distributor stays alive while its clients run. (It is taken only
    // when there is somebody to deliver to: registrations hold it, so it is
    // not in its destructor.)
    const ConstRCPtr<LNotificationDistributor> selfRCPtr(this);
    return poolRCPtr->NotifyClients(selfRCPtr, notificationRCPtr);
}

// Distribute for a caller that already holds the distributor, so no reference is taken here.
// poolCache, which may be null, keeps the pool used last, and a run of notifications with the same
// id then skips both the lock and the search.
ZEKRESULT LNotificationDistributor::DistributeHeld(const ConstRCPtr<LNotificationDistributor>& selfRCPtr,
                                                   const ConstRCPtr<LNotification>& notificationRCPtr,
                                                   ConstRCPtr<LNotificationClientPool>* poolCache)
{
    if (!notificationRCPtr) {
        return E_INVALIDARG;
    }
    const NotificationID id = notificationRCPtr->GetID();
    // The match is on the id alone, so a cache must not be carried over to another distributor.
    if (poolCache && *poolCache && (*poolCache)->mID == id) {
        return (*poolCache)->NotifyClients(selfRCPtr, notificationRCPtr);
    }
    ConstRCPtr<LNotificationClientPool> poolRCPtr;
    {
        Mutex::Locker locker(mLock);
        poolRCPtr = FindPoolLocked(id);
    }
    if (!poolRCPtr) {
        return S_FALSE;
    }
    if (poolCache) {
        *poolCache = poolRCPtr;
    }
    return poolRCPtr->NotifyClients(selfRCPtr, notificationRCPtr);
}

// A client has one registration per id: asking again for the same pair only sets the flags and
// returns S_FALSE, which tells the client not to count it. A text that gives no id also returns
// S_FALSE, with nothing registered.
ZEKRESULT LNotificationDistributor::RegisterClient(const ConstRCPtr<LNotificationReceiver>& clientRCPtr,
                                                   const WChar* idText, std::uint32_t flags)
{
    if (!clientRCPtr) {
        return E_INVALIDARG;
    }
    const NotificationID id = LNotification::RegisterNotificationID(idText);
    if (!id) {
        return S_FALSE;
    }
    Mutex::Locker locker(mLock);
    if (flags & kCoalescing) {
        // Nothing in this file lowers the mark again, so it says that a coalescing client has been
        // registered at some time, not that one is registered now.
        mHasCoalescing.store(true, std::memory_order_release);
    }
    ConstRCPtr<LNotificationClientPool> poolRCPtr = FindPoolLocked(id);
    const bool registered = poolRCPtr && poolRCPtr->FindClient(clientRCPtr.Get()) >= 0;
    if (!registered) {
        // The registration's hold on this distributor, counted internal.
        AddRef();
        AdjustInternalReferences(1);
        // Only the first registration puts the distributor into the active list and only the
        // removal of the last takes it out; those between just move the count.
        if (++mRegistrationCount == 1) {
            AddActive(this);
        }
    }
    if (!poolRCPtr) {
        poolRCPtr = ConstRCPtr<LNotificationClientPool>(new LNotificationClientPool(id));
        mClientPools.Add(poolRCPtr);
    }
    ConstCastRawPointer(poolRCPtr)->AddClient(clientRCPtr, flags);
    return registered ? S_FALSE : S_OK;
}

ZEKRESULT LNotificationDistributor::UnregisterClient(const ConstRCPtr<LNotificationReceiver>& clientRCPtr,
                                                     const WChar* idText)
{
    if (!clientRCPtr || !idText || !*idText) {
        return E_INVALIDARG;
    }
    const NotificationID id = LNotification::RegisterNotificationID(idText);
    // Everything dropped here is released after the locks, while this
    // distributor is still held.
    ConstRCPtr<LNotificationDistributor> selfRCPtr;
    // Locals are destroyed in reverse order, so the list's reference and the registration, perhaps
    // with its client, go before selfRCPtr lets the distributor go.
    ConstRCPtr<LNotificationRegisteredClientInfo> removedRCPtr;
    ConstRCPtr<LNotificationDistributor> activeRCPtr;
    {
        // UnregisterClientFromAll and DisconnectAllClients come here with mLock already held, so
        // the mutex has to let its owner lock it again.
        Mutex::Locker locker(mLock);
        ConstRCPtr<LNotificationClientPool> poolRCPtr = FindPoolLocked(id);
        if (!poolRCPtr || !ConstCastRawPointer(poolRCPtr)->RemoveClient(clientRCPtr.Get(), removedRCPtr)) {
            return S_FALSE;
        }
        // Held by the registration just removed, so not in its destructor.
        selfRCPtr = this;
        if (--mRegistrationCount == 0) {
            RemoveActive(this, activeRCPtr);
        }
        AdjustInternalReferences(-1);
    }
    Release(); // the registration's hold on this distributor
    return S_OK;
}

ZEKRESULT LNotificationDistributor::UnregisterClientFromAll(const ConstRCPtr<LNotificationReceiver>& clientRCPtr)
{
    if (!clientRCPtr) {
        return E_INVALIDARG;
    }
    // Held while registrations go (they hold it; without any there is
    // nothing to do, and the distributor may be in its destructor).
    ConstRCPtr<LNotificationDistributor> selfRCPtr;
    Mutex::Locker locker(mLock);
    if (mRegistrationCount == 0) {
        return 0;
    }
    selfRCPtr = this;
    int removed = 0;
    // A pool stays in the list when its last registration goes, so the index remains good while
    // registrations are removed.
    for (std::uint32_t i = mClientPools.GetCount(); i-- > 0;) {
        const NotificationID id = mClientPools.GetData()[i]->mID;
        if (UnregisterClient(clientRCPtr, id) == S_OK) {
            ++removed;
        }
    }
    return removed;
}

bool LNotificationDistributor::IsClientRegistered(const LNotificationReceiver* client) const
{
    // Pool locks are taken under this one. A pool method must therefore not call into the
    // distributor while it holds its own lock, or two threads could wait for each other.
    Mutex::Locker locker(mLock);
    const RCPtr<LNotificationClientPool>* pools = mClientPools.GetData();
    for (std::uint32_t i = mClientPools.GetCount(); i-- > 0;) {
        if (pools[i]->FindClient(client) >= 0) {
            return true;
        }
    }
    return false;
}

// On E_FAIL, for an empty id or a client not registered for it, flags keeps its value.
ZEKRESULT LNotificationDistributor::GetRegistrationData(const LNotificationReceiver* client, const WChar* idText,
                                                        std::uint32_t& flags) const
{
    const NotificationID id = LNotification::RegisterNotificationID(idText);
    if (!id) {
        return E_FAIL;
    }
    Mutex::Locker locker(mLock);
    const ConstRCPtr<LNotificationClientPool> poolRCPtr = FindPoolLocked(id);
    if (!poolRCPtr || !poolRCPtr->FindRegistrationFlags(client, flags)) {
        return E_FAIL;
    }
    return S_OK;
}

ZEKRESULT LNotificationDistributor::DisconnectAllClients()
{
    // Held while registrations go (they hold it; without any there is
    // nothing to do, and the distributor may be in its destructor).
    ConstRCPtr<LNotificationDistributor> selfRCPtr;
    Mutex::Locker locker(mLock);
    if (mRegistrationCount == 0) {
        return S_OK;
    }
    selfRCPtr = this;
    for (std::uint32_t p = mClientPools.GetCount(); p-- > 0;) {
        const ConstRCPtr<LNotificationClientPool> poolRCPtr = mClientPools.GetData()[p];
        const NotificationID id = poolRCPtr->GetID();
        // Walked downwards because unregistering shortens the pool: with three clients r is 2, 1,
        // 0, and removing the one at r leaves the lower ones in place.
        for (int r = poolRCPtr->GetClientCount(); r-- > 0;) {
            const ConstRCPtr<LNotificationReceiver> clientRCPtr = poolRCPtr->GetClient(r);
            if (!clientRCPtr) {
                continue;
            }
            // Asking the client, rather than removing it directly, lets it correct its own count
            // and distributor list. Its code runs with mLock held here.
            ConstCastRawPointer(clientRCPtr)->UnregisterForNotification(selfRCPtr, id);
            // A plain receiver that does not unregister itself (a queue's
            // posting receiver) would keep this distributor and itself alive
            // for good. Clients keep books of their registrations and are
            // left to them.
            if (!dynamic_cast<const LNotificationClient*>(clientRCPtr.Get()) &&
                poolRCPtr->FindClient(clientRCPtr.Get()) >= 0) {
                UnregisterClient(clientRCPtr, id);
            }
        }
    }
    return S_OK;
}

// Has to come before the delivery of the notification, because a coalescing registration passes
// over any notification that is not its pending one. The mark tested first spares the lookup where
// no coalescing client was ever registered. Past that test the notification is dereferenced, so it
// must not be null.
void LNotificationDistributor::MarkPending(const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mHasCoalescing.load(std::memory_order_acquire)) {
        return;
    }
    const ConstRCPtr<LNotificationClientPool> poolRCPtr = FindClientPool(notificationRCPtr->GetID());
    if (poolRCPtr) {
        ConstCastRawPointer(poolRCPtr)->SetPending(notificationRCPtr);
    }
}

} // namespace ZEK
