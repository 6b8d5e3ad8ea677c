// A first-in, first-out ring of shared pointers. It starts with Capacity null
// slots and doubles when only one slot is free, so items are never dropped or
// overwritten. An optional lock (any type with Lock and
// Unlock, for example ZEK::Mutex) guards every change of the ring; a null lock
// means the owner synchronises.
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ZEK {

template <class T, std::uint32_t Capacity, class Lock>
class RCPtrQueue {
    static_assert(Capacity >= 2, "a ring needs at least two slots");

public:
    explicit RCPtrQueue(Lock* lock = nullptr) : mSlots(Capacity), mLock(lock) {}
    RCPtrQueue(const RCPtrQueue&) = delete;
    RCPtrQueue& operator=(const RCPtrQueue&) = delete;
    // Releases the slots from the last to the first: removing from the front
    // would move the whole ring once per slot.
    ~RCPtrQueue()
    {
        ConstRCPtr<T> item;
        while (mSlots.GetCount() > 0) {
            static_cast<ConstRCPtrArray<T, Capacity, Capacity>&>(mSlots).TakeLast(item);
        }
    }

    // Appends item (one more reference); returns the number queued afterwards.
    int Enqueue(const ConstRCPtr<T>& item) { return Enqueue(ConstRCPtr<T>(item)); }
    // The same, taking over the caller's reference.
    int Enqueue(ConstRCPtr<T>&& item)
    {
        Guard guard(mLock);
        return AppendLocked(std::move(item));
    }

    // Appends item as Enqueue does, unless the newest item satisfies
    // replaces(newest): then item takes the newest item's slot and item is
    // left holding the item it replaced. One hold of the lock either way;
    // returns the number queued afterwards.
    template <class Replaces>
    int EnqueueOrReplaceNewest(ConstRCPtr<T>& item, Replaces&& replaces)
    {
        Guard guard(mLock);
        if (CountLocked() > 0) {
            const std::uint32_t slots = mSlots.GetCount();
            ConstRCPtr<T>& newest = Slots()[(mWrite + slots - 1) % slots];
            if (replaces(*newest)) {
                std::swap(newest, item);
                return UpdateCountLocked();
            }
        }
        return AppendLocked(std::move(item));
    }

    // Puts item back in front of the oldest item, so that it is dequeued
    // next; returns the number queued afterwards.
    int EnqueueFront(const ConstRCPtr<T>& item)
    {
        Guard guard(mLock);
        const std::uint32_t slots = MakeRoomLocked();
        mRead = (mRead + slots - 1) % slots;
        Slots()[mRead] = item;
        return UpdateCountLocked();
    }

    // Removes and returns the oldest item; an empty queue throws "Runtime Error".
    ConstRCPtr<T> Dequeue()
    {
        ConstRCPtr<T> item;
        if (!TryDequeue(item)) {
            ThrowEmpty();
        }
        return item;
    }

    // Moves the oldest item to out; false (out empty) when nothing is queued.
    bool TryDequeue(ConstRCPtr<T>& out)
    {
        ConstRCPtr<T> previous = std::move(out);
        {
            Guard guard(mLock);
            if (CountLocked() == 0) {
                return false;
            }
            out = std::move(Slots()[mRead]);
            mRead = (mRead + 1) % mSlots.GetCount();
            UpdateCountLocked();
        }
        return true;
    }

    // Moves up to max of the oldest items to out[0], out[1], ... in order
    // (one hold of the lock); returns how many.
    int DequeueMany(ConstRCPtr<T>* out, int max)
    {
        Guard guard(mLock);
        int taken = 0;
        const std::uint32_t slots = mSlots.GetCount();
        for (; taken < max && CountLocked() > 0; ++taken) {
            out[taken] = std::move(Slots()[mRead]);
            mRead = (mRead + 1) % slots;
        }
        UpdateCountLocked();
        return taken;
    }

    // The number of items queued (0 for a ring without slots). Read without
    // the lock: pollers do not hold up the threads that post.
    int GetCount() const { return mCount.load(std::memory_order_acquire); }

    // The number of slots of the ring.
    std::uint32_t GetSlotCount() const
    {
        Guard guard(mLock);
        return mSlots.GetCount();
    }

private:
    struct Guard {
        explicit Guard(Lock* lock) : mLock(lock)
        {
            if (mLock) {
                mLock->Lock();
            }
        }
        ~Guard()
        {
            if (mLock) {
                mLock->Unlock();
            }
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Lock* mLock;
    };

    // Makes sure that at least two slots are free, so that one stays free
    // after an item is stored; returns the slot count.
    std::uint32_t MakeRoomLocked()
    {
        std::uint32_t slots = mSlots.GetCount();
        if (slots < 2) {
            mSlots.SetCount(2);
            slots = 2;
            mWrite = mRead = 0;
        }
        if (CountLocked() + 1 == slots) {
            // One slot left: the ring doubles. The new slots go between the
            // newest and the oldest item: after the end when the items lie in
            // one run from slot 0, else in front of the oldest item, which
            // moves up with the items after it. Doubling keeps a post's cost
            // constant however long the backlog grows.
            const std::uint32_t added = slots;
            if (mRead < mWrite) {
                if (FAILED(mSlots.InsertSpace(slots, added))) {
                    Detail::ThrowBufferAllocationFailure();
                }
            } else {
                if (FAILED(mSlots.InsertSpace(mRead, added))) {
                    Detail::ThrowBufferAllocationFailure();
                }
                mRead += added;
            }
            slots += added;
        }
        return slots;
    }

    int AppendLocked(ConstRCPtr<T>&& item)
    {
        const std::uint32_t slots = MakeRoomLocked();
        Slots()[mWrite] = std::move(item);
        mWrite = (mWrite + 1) % slots;
        return UpdateCountLocked();
    }

    int UpdateCountLocked()
    {
        const int count = static_cast<int>(CountLocked());
        mCount.store(count, std::memory_order_release);
        return count;
    }

    std::uint32_t CountLocked() const
    {
        const std::uint32_t slots = mSlots.GetCount();
        if (slots == 0) {
            return 0;
        }
        return mWrite >= mRead ? mWrite - mRead : mWrite + slots - mRead;
    }

    // The slots seen as read-only pointers (both views share one block).
    ConstRCPtr<T>* Slots() { return static_cast<ConstRCPtrArray<T, Capacity, Capacity>&>(mSlots).GetData(); }

    [[noreturn]] static void ThrowEmpty(std::source_location where = std::source_location::current())
    {
        const std::string function = "ZEK::RCPtrQueue<" + TypeName(typeid(T)) + "," + std::to_string(Capacity) + "," +
                                     TypeName(typeid(Lock)) + ">::Dequeue";
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, function, where));
    }

    RCPtrArray<T, Capacity, Capacity> mSlots;
    std::uint32_t mWrite = 0;
    std::uint32_t mRead = 0;
    Lock* mLock;
    // The count as of the last change, for GetCount.
    std::atomic<int> mCount{0};
};

} // namespace ZEK
