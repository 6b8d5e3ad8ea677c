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

LNotificationQueue::LNotificationQueue() : mQueue(&mLock)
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
    Mutex::Locker locker(mLock);
    return mDistributorRCPtr;
}

ConstRCPtr<LNotificationQueue::LPostingReceiver> LNotificationQueue::GetPostingReceiver() const
{
    Mutex::Locker locker(mLock);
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
    ConstRCPtr<LNotificationDistributor> distributorRCPtr;
    {
        Mutex::Locker locker(mLock);
        const LNotificationDistributor* distributor = mDistributorRCPtr.Get();
        if (!distributor) {
            return E_FAIL;
        }
        if (!distributor->mHasCoalescing.load(std::memory_order_acquire)) {
            // Nobody to mark pending: queued in the same hold of the lock.
            if (notificationRCPtr->mQueued.exchange(true, std::memory_order_acq_rel)) {
                return E_INVALIDARG;
            }
            return PutInRing(std::move(notificationRCPtr), level);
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
    return PutInRing(std::move(notificationRCPtr), level);
}

ZEKRESULT LNotificationQueue::PutInRing(ConstRCPtr<LNotification>&& notificationRCPtr, bool level)
{
    if (!level) {
        return mQueue.Enqueue(std::move(notificationRCPtr));
    }
    const NotificationID id = notificationRCPtr->GetID();
    const int count = mQueue.EnqueueOrReplaceNewest(notificationRCPtr,
                                                    [id](const LNotification& newest) { return newest.GetID() == id; });
    // What is left here is the notification that was replaced: out of the
    // ring, it may be posted again.
    if (notificationRCPtr) {
        notificationRCPtr->mQueued.store(false, std::memory_order_release);
    }
    return count;
}

bool LNotificationQueue::DispatchQueued(bool idle)
{
    if (!idle && mQueue.GetCount() == 0) {
        return false;
    }
    // Only what is queued now: notifications posted meanwhile wait for the
    // next call. They are taken a batch at a time, so that the threads that
    // post meet the queue lock once per batch, not once per item.
    constexpr int kBatch = 32;
    ConstRCPtr<LNotification> batch[kBatch];
    const bool dispatch = !mDispatching;
    int remaining = dispatch ? mQueue.GetCount() : 0;
    int taken = 0;
    ConstRCPtr<LNotificationDistributor> distributorRCPtr;
    {
        // The distributor and the first batch in one hold of the lock.
        Mutex::Locker locker(mLock);
        distributorRCPtr = mDistributorRCPtr;
        if (remaining > 0) {
            taken = mQueue.DequeueMany(batch, remaining < kBatch ? remaining : kBatch);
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
                for (int k = taken - 1; k > next; --k) {
                    mQueue.EnqueueFront(batch[k]);
                }
                LNotification::ReleaseAll(batch, taken);
                throw;
            }
            // Back to the pool together: one hold of the notification lock.
            LNotification::ReleaseAll(batch, taken);
            taken = remaining > 0 ? mQueue.DequeueMany(batch, remaining < kBatch ? remaining : kBatch) : 0;
        }
    }
    if (idle && distributorRCPtr) {
        ConstCastRawPointer(distributorRCPtr)->DistributeHeld(distributorRCPtr, mIdleNotificationRCPtr);
    }
    return mQueue.GetCount() > 0;
}

bool LNotificationQueue::DiscardQueued()
{
    mDiscards.fetch_add(1, std::memory_order_acq_rel);
    for (int n = mQueue.GetCount(); n > 0; --n) {
        ConstRCPtr<LNotification> notificationRCPtr;
        if (!mQueue.TryDequeue(notificationRCPtr)) {
            break;
        }
        notificationRCPtr->mQueued.store(false, std::memory_order_release);
    }
    return mQueue.GetCount() > 0;
}

ZEKRESULT LNotificationQueue::AttachDistributor(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr)
{
    Mutex::Locker locker(mLock);
    if (mDistributorRCPtr || !mPostingReceiverRCPtr) {
        return E_FAIL;
    }
    mDistributorRCPtr = distributorRCPtr;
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
        Mutex::Locker locker(mLock);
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
