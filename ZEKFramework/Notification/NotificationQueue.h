// Posting: how notifications cross threads and wait for the next idle moment.
// A queue holds posted notifications until its owner dispatches them to the
// attached distributor. Every queue has a lock of its own, so threads posting
// to different queues never meet; a queue that delivers to itself (a centre)
// takes plain posts without its lock.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Storage/RCPtrQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ZEK {

class LNotificationQueue : public virtual LRefCountedObject {
public:
    // A receiver that posts a copy of every notification it receives into its
    // queue; register it with a distributor to forward that distributor's
    // notifications. Its reference back to the queue is internal to the queue.
    class LPostingReceiver : public LNotificationReceiver {
    public:
        explicit LPostingReceiver(LNotificationQueue* queue) : mQueueRCPtr(queue) {}

        void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr) override;
        // Returns E_FAIL and does nothing.
        ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            NotificationID id) override;

    private:
        // Guards the reference back: the receiver may outlive its queue.
        mutable Mutex mLock;
        ConstRCPtr<LNotificationQueue> mQueueRCPtr; // under mLock

        friend class LNotificationQueue;
    };

    // An empty ring of 256 slots, no distributor, a posting receiver and the
    // "NID_IDLE" notification.
    LNotificationQueue();
    LNotificationQueue(const LNotificationQueue&) = delete;
    LNotificationQueue& operator=(const LNotificationQueue&) = delete;
    ~LNotificationQueue() override;

    // Queues the notification for the attached distributor; any thread.
    // E_INVALIDARG for a null or already queued notification, E_FAIL without
    // a distributor, else the number queued.
    ZEKRESULT PostNotification(const ConstRCPtr<LNotification>& notificationRCPtr);
    // The same; a queued notification takes over the caller's reference
    // (the argument is left empty then).
    ZEKRESULT PostNotification(ConstRCPtr<LNotification>&& notificationRCPtr);
    // Posts a level, such as progress, whose latest value is all that
    // matters: as PostNotification, except that when the newest queued
    // notification has the same id, this one takes its place instead of
    // queuing behind it. A run of levels waits in the queue as one
    // notification, and the order of the other notifications is kept. The
    // argument is left empty, or holding the notification it replaced.
    ZEKRESULT PostLevelNotification(ConstRCPtr<LNotification>&& notificationRCPtr);
    // Delivers what is queued now (not what is posted meanwhile), then
    // "NID_IDLE" when idle is true; true when items remain.
    bool DispatchQueued(bool idle);
    // Empties the queue without delivering; true when items remain.
    bool DiscardQueued();
    // E_FAIL when a distributor is attached already or the queue has no
    // posting receiver; else 0 (null attaches nothing).
    ZEKRESULT AttachDistributor(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr);
    // Discards what is queued, drops the distributor and the posting receiver.
    void DetachDistributor();
    // When nobody else holds the queue: the posting receiver's reference back
    // is cut (as DetachDistributor does), so the queue can go.
    ZEKRESULT ReleaseCircularReferences() override;

    ConstRCPtr<LNotificationDistributor> GetDistributor() const;
    ConstRCPtr<LPostingReceiver> GetPostingReceiver() const;
    int GetQueuedCount() const { return mIntake.queuedCount.load(std::memory_order_acquire); }

protected:
    // Discards and detaches; distributorIsInternal: the distributor's
    // reference is one of this object's internal references (a centre).
    void Detach(bool distributorIsInternal);

private:
    // PostNotification, or PostLevelNotification when level is true.
    ZEKRESULT Post(ConstRCPtr<LNotification>&& notificationRCPtr, bool level);
    // Marks the notification queued, makes it the pending one of coalescing
    // registrations and queues it (level: as PostLevelNotification).
    ZEKRESULT Enqueue(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                      ConstRCPtr<LNotification>&& notificationRCPtr, bool level);
    // Puts the marked notification into the ring behind what waits in the
    // intake (level: in place of a newest one of the same id, whose mark is
    // cleared). Under the queue lock.
    ZEKRESULT PutInRingLocked(ConstRCPtr<LNotification>&& notificationRCPtr, bool level);
    // Pushes the marked notification onto the intake; the number queued.
    int PutInIntake(ConstRCPtr<LNotification>&& notificationRCPtr);
    // Moves what waits in the intake behind the drained list, oldest first.
    // Under the queue lock.
    void DrainIntakeLocked();
    // Takes the oldest drained notification (there must be one). Under the
    // queue lock.
    ConstRCPtr<LNotification> TakeDrainedLocked();
    // Moves up to max of the oldest queued notifications to batch and counts
    // them out; how many. DequeueBatchLocked under the queue lock.
    int DequeueBatch(ConstRCPtr<LNotification>* batch, int max);
    int DequeueBatchLocked(ConstRCPtr<LNotification>* batch, int max);

    // Plain posts to a queue whose distributor is part of the queue's own
    // object push the notification onto the intake with one
    // compare-and-swap instead of taking the lock: a list linked through
    // mNext, newest first. Everything that takes from or adds to the ring
    // moves the intake there first, under the lock, so the order of posting
    // is kept. The list and the counts share a cache line of their own, so
    // that a post touches one line of the queue besides its hint.
    struct alignas(64) Intake {
        std::atomic<const LNotification*> newest{nullptr};
        // Everything queued, in the ring or the intake: raised before a
        // notification goes in, lowered after it is taken out.
        std::atomic<int> queuedCount{0};
        // Pushes onto the list so far (wraps around); numbers the hints.
        std::atomic<std::uint32_t> pushed{0};
    };
    // The intake's hints: the address of every pushed notification, by its
    // number modulo kIntakeHints, eight to a cache line. Turning the list
    // round walks it one notification after another, each one's cache line
    // most likely still with the posting thread; for a long list the hints
    // let the walk fetch the lines ahead of it, many at once. They are only
    // hints: one may be stale or name a notification of another list, which
    // costs a useless fetch and nothing else.
    static constexpr std::uint32_t kIntakeHints = 1024;
    // Shorter lists are walked without the hints. A dispatcher that fetched
    // ahead through every list would keep up with the posting threads and
    // drain one or two notifications at a time, and each drain takes the
    // intake's line from under the posters; falling behind a little, it
    // drains them by the hundred.
    static constexpr std::uint32_t kHintedListMin = 128;

    bool mDispatching = false;
    // Counts DiscardQueued calls, so that a dispatch sees a discard made by
    // one of its clients.
    std::atomic<std::uint32_t> mDiscards{0};
    // This queue's lock: the ring, the distributor and the posting receiver.
    // Not re-entrant: nothing that holds it calls out or releases anything
    // whose release could run other code, so a client posting from inside a
    // dispatch never meets it held by its own thread.
    mutable std::mutex mLock;
    // Guarded by mLock, not by a lock of its own.
    RCPtrQueue<LNotification, 256, Mutex> mQueue;
    Intake mIntake;
    // Notifications taken from the intake and not yet from the queue, oldest
    // first, linked through mNext: they come after the ring and before the
    // intake. Under the queue lock.
    const LNotification* mDrainedOldest = nullptr;
    const LNotification* mDrainedNewest = nullptr;
    // The pushes counted when the intake was last drained. Under the queue
    // lock.
    std::uint32_t mDrainedPushes = 0;
    // Made when a distributor that is part of this object is attached (only
    // such queues take pushes), kept until the queue goes.
    std::unique_ptr<std::atomic<const LNotification*>[]> mIntakeHints;
    // The attached distributor while it is part of this object: it lives as
    // long as the queue, so posts read it without the lock. Changed under
    // the lock.
    std::atomic<const LNotificationDistributor*> mOwnDistributor{nullptr};
    ConstRCPtr<LNotificationDistributor> mDistributorRCPtr; // under the queue lock
    ConstRCPtr<LPostingReceiver> mPostingReceiverRCPtr;     // under the queue lock
    ConstRCPtr<LNotification> mIdleNotificationRCPtr;
};

using NotificationQueueRCPtr = RCPtr<LNotificationQueue>;
using ConstNotificationQueueRCPtr = ConstRCPtr<LNotificationQueue>;

} // namespace ZEK
