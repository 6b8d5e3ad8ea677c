#include "ZEKFramework/Notification/NotificationQueue.h"

#include "ZEKFramework/Notification/NotificationStatics.h"

#include <utility>

namespace ZEK {

namespace {

// Clears a dequeued notification's queued mark when its delivery ends, also
// when a client throws.
class QueuedMarkClearer {
public:
    explicit QueuedMarkClearer(std::atomic<bool>& mark) : mMark(mark) {}
    ~QueuedMarkClearer() { mMark.store(false, std::memory_order_release); }
    QueuedMarkClearer(const QueuedMarkClearer&) = delete;
    QueuedMarkClearer& operator=(const QueuedMarkClearer&) = delete;

private:
    std::atomic<bool>& mMark;
};

} // namespace

// ---------------------------------------------------------------------------
// LNotificationQueue::LPostingReceiver

void LNotificationQueue::LPostingReceiver::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                               const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return;
    }
    ConstRCPtr<LNotificationQueue> queueRCPtr;
    {
        Mutex::Locker locker(mLock);
        queueRCPtr = mQueueRCPtr;
    }
    if (!queueRCPtr) {
        return;
    }
    // The received notification stays with the delivering distributor; the
    // queue gets a copy.
    ConstRCPtr<LNotification> copyRCPtr =
        LNotification::Create(notificationRCPtr->GetID(), notificationRCPtr->GetData());
    if (!copyRCPtr || copyRCPtr->IsQueued()) {
        return;
    }
    const ConstRCPtr<LNotificationDistributor> distributorRCPtr = queueRCPtr->GetDistributor();
    if (distributorRCPtr) {
        ConstCastRawPointer(queueRCPtr)->Enqueue(distributorRCPtr, std::move(copyRCPtr), false);
    }
}

ZEKRESULT LNotificationQueue::LPostingReceiver::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                                          NotificationID)
{
    return E_FAIL;
}

// ---------------------------------------------------------------------------
// LNotificationQueue

LNotificationQueue::LNotificationQueue()
{
    mIdleNotificationRCPtr = LNotification::Create(u"NID_IDLE");
    // The receiver's reference back is this queue's internal reference.
    mPostingReceiverRCPtr = ConstRCPtr<LPostingReceiver>(new LPostingReceiver(this));
    AdjustInternalReferences(1);
}

LNotificationQueue::~LNotificationQueue()
{
    DiscardQueued();
}

ConstRCPtr<LNotificationDistributor> LNotificationQueue::GetDistributor() const
{
    std::lock_guard<std::mutex> locker(mLock);
    return mDistributorRCPtr;
}

ConstRCPtr<LNotificationQueue::LPostingReceiver> LNotificationQueue::GetPostingReceiver() const
{
    std::lock_guard<std::mutex> locker(mLock);
    return mPostingReceiverRCPtr;
}

ZEKRESULT LNotificationQueue::PostNotification(const ConstRCPtr<LNotification>& notificationRCPtr)
{
    ConstRCPtr<LNotification> copyRCPtr(notificationRCPtr);
    return PostNotification(std::move(copyRCPtr));
}

ZEKRESULT LNotificationQueue::PostNotification(ConstRCPtr<LNotification>&& notificationRCPtr)
{
    return Post(std::move(notificationRCPtr), false);
}

ZEKRESULT LNotificationQueue::PostLevelNotification(ConstRCPtr<LNotification>&& notificationRCPtr)
{
    return Post(std::move(notificationRCPtr), true);
}

ZEKRESULT LNotificationQueue::Post(ConstRCPtr<LNotification>&& notificationRCPtr, bool level)
{
    if (!notificationRCPtr || notificationRCPtr->IsQueued()) {
        return E_INVALIDARG;
    }
    const LNotificationDistributor* own = mOwnDistributor.load(std::memory_order_acquire);
    if (own && !level && !own->mHasCoalescing.load(std::memory_order_acquire)) {
        if (notificationRCPtr->mQueued.exchange(true, std::memory_order_acq_rel)) {
            return E_INVALIDARG;
        }
        return PutInIntake(std::move(notificationRCPtr));
    }
    ConstRCPtr<LNotificationDistributor> distributorRCPtr;
    {
        std::lock_guard<std::mutex> locker(mLock);
        const LNotificationDistributor* distributor = mDistributorRCPtr.Get();
        if (!distributor) {
            return E_FAIL;
        }
        if (!distributor->mHasCoalescing.load(std::memory_order_acquire)) {
            // Nobody to mark pending: queued in the same hold of the lock.
            if (notificationRCPtr->mQueued.exchange(true, std::memory_order_acq_rel)) {
                return E_INVALIDARG;
            }
            return PutInRingLocked(std::move(notificationRCPtr), level);
        }
        distributorRCPtr = mDistributorRCPtr;
    }
    return Enqueue(distributorRCPtr, std::move(notificationRCPtr), level);
}

ZEKRESULT LNotificationQueue::Enqueue(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      ConstRCPtr<LNotification>&& notificationRCPtr, bool level)
{
    // Test and set in one step: two threads posting the same notification
    // cannot both queue it.
    if (notificationRCPtr->mQueued.exchange(true, std::memory_order_acq_rel)) {
        return E_INVALIDARG;
    }
    ConstCastRawPointer(distributorRCPtr)->MarkPending(notificationRCPtr);
    std::lock_guard<std::mutex> locker(mLock);
    return PutInRingLocked(std::move(notificationRCPtr), level);
}

ZEKRESULT LNotificationQueue::PutInRingLocked(ConstRCPtr<LNotification>&& notificationRCPtr, bool level)
{
    // Everything posted before goes into the ring first, so that this one
    // lands behind it (and a level finds the newest one there).
    DrainIntakeLocked();
    while (mDrainedOldest) {
        mQueue.Enqueue(TakeDrainedLocked());
    }
    if (!level) {
        mQueue.Enqueue(std::move(notificationRCPtr));
        return mIntake.queuedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    const NotificationID id = notificationRCPtr->GetID();
    mQueue.EnqueueOrReplaceNewest(notificationRCPtr,
                                  [id](const LNotification& newest) { return newest.GetID() == id; });
    // What is left here is the notification that was replaced: out of the
    // ring, it may be posted again.
    if (notificationRCPtr) {
        notificationRCPtr->mQueued.store(false, std::memory_order_release);
        return mIntake.queuedCount.load(std::memory_order_acquire);
    }
    return mIntake.queuedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int LNotificationQueue::PutInIntake(ConstRCPtr<LNotification>&& notificationRCPtr)
{
    // Counted first, so that the count never falls below what can be taken.
    const int count = mIntake.queuedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    const LNotification* notification = Detail::NotificationReference::Leave(notificationRCPtr);
    const std::uint32_t number = mIntake.pushed.fetch_add(1, std::memory_order_relaxed);
    mIntakeHints[number % kIntakeHints].store(notification, std::memory_order_relaxed);
    const LNotification* newest = mIntake.newest.load(std::memory_order_relaxed);
    do {
        notification->mNext = newest;
    } while (!mIntake.newest.compare_exchange_weak(newest, notification, std::memory_order_release,
                                                   std::memory_order_relaxed));
    return count;
}

void LNotificationQueue::DrainIntakeLocked()
{
    const LNotification* newest = mIntake.newest.exchange(nullptr, std::memory_order_acquire);
    if (!newest) {
        return;
    }
    // Newest first in the intake: turned round into the order of posting,
    // behind what was drained before. The hints of the pushes since the last
    // drain name the list's notifications, newest first as the walk meets
    // them (pushes still on their way shift them by a few places): each step
    // fetches the one kFetchAhead places further on.
    constexpr std::uint32_t kFetchAhead = 24;
    const std::atomic<const LNotification*>* hints = mIntakeHints.get();
    const std::uint32_t pushed = mIntake.pushed.load(std::memory_order_relaxed);
    std::uint32_t hinted = pushed - mDrainedPushes;
    mDrainedPushes = pushed;
    if (!hints || hinted < kHintedListMin) {
        hinted = 0;
    } else if (hinted > kIntakeHints) {
        hinted = kIntakeHints;
    }
    std::uint32_t fetched = 0;
    for (; fetched < hinted && fetched < kFetchAhead; ++fetched) {
        __builtin_prefetch(hints[(pushed - 1 - fetched) % kIntakeHints].load(std::memory_order_relaxed), 1);
    }
    const LNotification* oldest = nullptr;
    const LNotification* last = newest;
    while (newest) {
        if (fetched < hinted) {
            __builtin_prefetch(hints[(pushed - 1 - fetched) % kIntakeHints].load(std::memory_order_relaxed), 1);
            ++fetched;
        }
        const LNotification* next = newest->mNext;
        newest->mNext = oldest;
        oldest = newest;
        newest = next;
    }
    if (mDrainedNewest) {
        mDrainedNewest->mNext = oldest;
    } else {
        mDrainedOldest = oldest;
    }
    mDrainedNewest = last;
}

ConstRCPtr<LNotification> LNotificationQueue::TakeDrainedLocked()
{
    const LNotification* oldest = mDrainedOldest;
    mDrainedOldest = oldest->mNext;
    if (!mDrainedOldest) {
        mDrainedNewest = nullptr;
    }
    oldest->mNext = nullptr;
    return Detail::NotificationReference::Adopt(oldest);
}

bool LNotificationQueue::DispatchQueued(bool idle)
{
    if (!idle && GetQueuedCount() == 0) {
        return false;
    }
    // Only what is queued now: notifications posted meanwhile wait for the
    // next call. They are taken a batch at a time, so that the threads that
    // post meet the queue lock once per batch, not once per item.
    constexpr int kBatch = 32;
    ConstRCPtr<LNotification> batch[kBatch];
    const bool dispatch = !mDispatching;
    int remaining = dispatch ? GetQueuedCount() : 0;
    int taken = 0;
    ConstRCPtr<LNotificationDistributor> distributorRCPtr;
    {
        // The distributor and the first batch in one hold of the lock.
        std::lock_guard<std::mutex> locker(mLock);
        distributorRCPtr = mDistributorRCPtr;
        if (remaining > 0) {
            taken = DequeueBatchLocked(batch, remaining < kBatch ? remaining : kBatch);
        }
    }
    if (dispatch) {
        struct DispatchingScope {
            bool& flag;
            explicit DispatchingScope(bool& f) : flag(f) { flag = true; }
            ~DispatchingScope() { flag = false; }
        } dispatching(mDispatching);
        ConstRCPtr<LNotificationDistributor::LNotificationClientPool> poolCache;
        while (taken > 0) {
            remaining -= taken;
            const std::uint32_t discards = mDiscards.load(std::memory_order_acquire);
            int next = 0;
            try {
                for (; next < taken; ++next) {
                    const LNotification* notification = batch[next].Get();
                    // Still marked queued while its clients run, so that it
                    // cannot be posted again from inside its own delivery.
                    QueuedMarkClearer clearer(notification->mQueued);
                    // A client discarded the queue: the rest of the batch
                    // goes with it.
                    if (mDiscards.load(std::memory_order_acquire) != discards) {
                        remaining = 0;
                        continue;
                    }
                    if (distributorRCPtr) {
                        ConstCastRawPointer(distributorRCPtr)
                            ->DistributeHeld(distributorRCPtr, batch[next], &poolCache);
                    }
                }
            } catch (...) {
                // What the failed delivery left undelivered stays queued, in
                // its order, in front of everything else.
                if (taken - 1 > next) {
                    std::lock_guard<std::mutex> locker(mLock);
                    for (int k = taken - 1; k > next; --k) {
                        mQueue.EnqueueFront(batch[k]);
                    }
                    mIntake.queuedCount.fetch_add(taken - 1 - next, std::memory_order_acq_rel);
                }
                LNotification::ReleaseAll(batch, taken);
                throw;
            }
            // Back to the pool together: one hold of the notification lock.
            LNotification::ReleaseAll(batch, taken);
            taken = remaining > 0 ? DequeueBatch(batch, remaining < kBatch ? remaining : kBatch) : 0;
        }
    }
    if (idle && distributorRCPtr) {
        ConstCastRawPointer(distributorRCPtr)->DistributeHeld(distributorRCPtr, mIdleNotificationRCPtr);
    }
    return GetQueuedCount() > 0;
}

bool LNotificationQueue::DiscardQueued()
{
    mDiscards.fetch_add(1, std::memory_order_acq_rel);
    // What is queued now, a batch at a time; released outside the lock.
    constexpr int kBatch = 32;
    ConstRCPtr<LNotification> batch[kBatch];
    for (int remaining = GetQueuedCount(); remaining > 0;) {
        const int taken = DequeueBatch(batch, remaining < kBatch ? remaining : kBatch);
        if (taken == 0) {
            break;
        }
        remaining -= taken;
        for (int i = 0; i < taken; ++i) {
            batch[i]->mQueued.store(false, std::memory_order_release);
        }
        LNotification::ReleaseAll(batch, taken);
    }
    return GetQueuedCount() > 0;
}

int LNotificationQueue::DequeueBatch(ConstRCPtr<LNotification>* batch, int max)
{
    std::lock_guard<std::mutex> locker(mLock);
    return DequeueBatchLocked(batch, max);
}

int LNotificationQueue::DequeueBatchLocked(ConstRCPtr<LNotification>* batch, int max)
{
    // The ring holds the oldest, then come the drained ones, then the intake.
    int taken = mQueue.DequeueMany(batch, max);
    if (taken < max && !mDrainedOldest) {
        DrainIntakeLocked();
    }
    for (; taken < max && mDrainedOldest; ++taken) {
        batch[taken] = TakeDrainedLocked();
    }
    if (taken > 0) {
        mIntake.queuedCount.fetch_sub(taken, std::memory_order_acq_rel);
    }
    return taken;
}

ZEKRESULT LNotificationQueue::AttachDistributor(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr)
{
    std::lock_guard<std::mutex> locker(mLock);
    if (mDistributorRCPtr || !mPostingReceiverRCPtr) {
        return E_FAIL;
    }
    mDistributorRCPtr = distributorRCPtr;
    // Part of this object: posts may read it without the lock.
    const LNotificationDistributor* distributor = distributorRCPtr.Get();
    if (distributor && dynamic_cast<const void*>(distributor) == dynamic_cast<const void*>(this)) {
        if (!mIntakeHints) {
            mIntakeHints = std::make_unique<std::atomic<const LNotification*>[]>(kIntakeHints);
        }
        mOwnDistributor.store(distributor, std::memory_order_release);
    }
    return S_OK;
}

void LNotificationQueue::DetachDistributor()
{
    Detach(false);
}

void LNotificationQueue::Detach(bool distributorIsInternal)
{
    DiscardQueued();
    // Released after the lock, in this order: the back reference, the
    // receiver, the distributor.
    ConstRCPtr<LNotificationDistributor> distributorRCPtr;
    ConstRCPtr<LPostingReceiver> receiverRCPtr;
    ConstRCPtr<LNotificationQueue> backRCPtr;
    {
        std::lock_guard<std::mutex> locker(mLock);
        mOwnDistributor.store(nullptr, std::memory_order_release);
        distributorRCPtr = std::move(mDistributorRCPtr);
        receiverRCPtr = std::move(mPostingReceiverRCPtr);
    }
    if (receiverRCPtr) {
        LPostingReceiver* receiver = ConstCastRawPointer(receiverRCPtr);
        Mutex::Locker locker(receiver->mLock);
        backRCPtr = std::move(receiver->mQueueRCPtr);
    }
    // Internal counts drop before their references do.
    if (backRCPtr) {
        AdjustInternalReferences(-1);
    }
    if (distributorRCPtr && distributorIsInternal) {
        AdjustInternalReferences(-1);
    }
}

ZEKRESULT LNotificationQueue::ReleaseCircularReferences()
{
    Detach(false);
    return CircularReferencesReleased();
}

} // namespace ZEK
