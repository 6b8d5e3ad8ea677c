// Object pools for small shared objects made and dropped at a high rate.
//
// ReuseAllocator<T, N> keeps every block it ever made, one object per block,
// and hands the most recently freed block to the next request. N is the step
// by which its bookkeeping lists grow (they also keep up to 1600 spare
// entries), not a number of objects per block. A locked pool may be used from
// any thread; an unlocked pool belongs to one thread.
//
// A class takes its storage from a pool by deriving from
// PooledObject<Class, N, Locked>, whose operator new and operator delete go
// to the class's one process-wide pool:
//
//     class LValueParam : public LEventParam, public PooledObject<LValueParam, 4, false> { ... };
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/EventLock.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <source_location>

namespace ZEK {

namespace Detail {
// Throws the allocation failure of a pool operation at where.
[[noreturn]] void ThrowPoolAllocationFailure(std::source_location where = std::source_location::current());
} // namespace Detail

template <class T, std::uint32_t N>
class ReuseAllocator {
    static_assert(N > 0, "the lists must grow by at least one entry");
    static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks come from the C heap");

public:
    // One block per object: the block's position in the block list, then the
    // object's storage at the first offset that suits T's alignment.
    struct Buf {
        std::uint32_t index;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t kObjectOffset = offsetof(Buf, storage);

    static constexpr std::uint32_t kSpareEntries = 1600;

    explicit ReuseAllocator(bool locked = false)
    {
        // Both lists hold room for N entries from the start.
        mBlocks.SetCount(1);
        mBlocks.SetCount(0);
        mFreeIndexes.SetCount(1);
        mFreeIndexes.SetCount(0);
        mByAddress.SetCount(1);
        mByAddress.SetCount(0);
        if (locked) {
            mLock = std::make_unique<EventLock>();
        }
    }
    ReuseAllocator(const ReuseAllocator&) = delete;
    ReuseAllocator& operator=(const ReuseAllocator&) = delete;

    // Gives every block back to the heap, last index first. Objects still in
    // use lose their storage.
    virtual ~ReuseAllocator()
    {
        Buf** blocks = mBlocks.GetData();
        for (std::uint32_t i = mBlocks.GetCount(); i-- > 0;) {
            std::free(blocks[i]);
        }
        mBlocks.SetCount(0);
        mFreeIndexes.SetCount(0);
        mByAddress.SetCount(0);
        mLock.reset();
    }

    // Storage for one T: the most recently freed block, else a new one.
    // Throws std::bad_alloc (and changes nothing) when the heap cannot
    // supply a block or the lists cannot grow.
    void* Alloc()
    {
        Guard guard(*this);
        const std::uint32_t freeCount = mFreeIndexes.GetCount();
        if (freeCount > 0) {
            const std::uint32_t index = mFreeIndexes.GetData()[freeCount - 1];
            mFreeIndexes.SetCount(freeCount - 1);
            return mBlocks.GetData()[index]->storage;
        }
        return MakeBlock()->storage;
    }

    // Gives an object's storage back. A pointer the pool did not make is
    // released to the heap with free.
    void Free(void* object) noexcept
    {
        if (!object) {
            return;
        }
        {
            Guard guard(*this);
            if (Buf* buf = FindBlock(object)) {
                const std::uint32_t count = mFreeIndexes.GetCount();
                // Should the list fail to grow, the block stays out of use
                // until the pool is destroyed; it is never handed out twice.
                if (mFreeIndexes.SetCount(count + 1) == static_cast<ZEKRESULT>(count + 1)) {
                    mFreeIndexes.GetData()[count] = buf->index;
                }
                return;
            }
        }
        std::free(object);
    }

    // On the pool lock; nothing for an unlocked pool.
    void Lock()
    {
        if (mLock) {
            mLock->Acquire();
        }
    }
    void Unlock()
    {
        if (mLock) {
            mLock->Release();
        }
    }

    bool IsLocked() const { return mLock != nullptr; }
    // Blocks made so far: the peak number of objects alive at once.
    std::uint32_t GetBlockCount()
    {
        Guard guard(*this);
        return mBlocks.GetCount();
    }
    // Blocks waiting for reuse.
    std::uint32_t GetFreeCount()
    {
        Guard guard(*this);
        return mFreeIndexes.GetCount();
    }

private:
    class Guard {
    public:
        explicit Guard(ReuseAllocator& pool) : mPool(pool) { mPool.Lock(); }
        ~Guard() { mPool.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ReuseAllocator& mPool;
    };

    // A new block at the end of the block list, also entered in the address
    // list. Called under the lock.
    Buf* MakeBlock()
    {
        const std::uint32_t index = mBlocks.GetCount();
        auto* buf = static_cast<Buf*>(std::malloc(sizeof(Buf)));
        if (!buf) {
            Detail::ThrowPoolAllocationFailure();
        }
        if (mBlocks.SetCount(index + 1) != static_cast<ZEKRESULT>(index + 1)) {
            std::free(buf);
            Detail::ThrowPoolAllocationFailure();
        }
        Buf** sorted = mByAddress.GetData();
        const std::uint32_t sortedCount = mByAddress.GetCount();
        const auto position =
            static_cast<std::uint32_t>(std::lower_bound(sorted, sorted + sortedCount, buf, Before) - sorted);
        if (FAILED(mByAddress.InsertAt(position, buf))) {
            mBlocks.SetCount(index);
            std::free(buf);
            Detail::ThrowPoolAllocationFailure();
        }
        buf->index = index;
        mBlocks.GetData()[index] = buf;
        return buf;
    }

    // The block whose object lies at object, or null when the pool did not
    // make it. Only the pool's own blocks are ever read, so a foreign pointer
    // is safe to test.
    Buf* FindBlock(void* object)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(object);
        if (at < kObjectOffset) {
            return nullptr;
        }
        const auto wanted = at - kObjectOffset;
        Buf* const* sorted = mByAddress.GetData();
        const std::uint32_t count = mByAddress.GetCount();
        Buf* const* found =
            std::lower_bound(sorted, sorted + count, wanted, [](const Buf* buf, std::uintptr_t address) {
                return reinterpret_cast<std::uintptr_t>(buf) < address;
            });
        if (found == sorted + count || reinterpret_cast<std::uintptr_t>(*found) != wanted) {
            return nullptr;
        }
        Buf* buf = *found;
        return buf->index < mBlocks.GetCount() && mBlocks.GetData()[buf->index] == buf ? buf : nullptr;
    }

    static bool Before(const Buf* a, const Buf* b) { return std::less<const Buf*>()(a, b); }

    // Every block ever made, by index.
    ArrayBuffer<Buf*, N, kSpareEntries, 1, 8> mBlocks;
    // Indexes of the blocks not in use, used as a stack.
    ArrayBuffer<std::uint32_t, N, kSpareEntries, 1, 8> mFreeIndexes;
    // The same blocks sorted by address, to recognise the pool's own objects.
    ArrayBuffer<Buf*, N, kSpareEntries, 1, 8> mByAddress;
    // Null for an unlocked pool.
    std::unique_ptr<EventLock> mLock;
};

// Hooks a class's storage to its pool: objects of exactly the class come from
// ReuseAllocator<T, N>; objects of larger derived classes come from the heap
// and the pool's Free hands them back to it.
template <class T, std::uint32_t N, bool Locked>
class PooledObject {
public:
    using Pool = ReuseAllocator<T, N>;

    // The class's pool, built on first use. It lives until the process ends
    // and is never destroyed: objects released by other static objects'
    // destructors, or by threads still running at exit, must still find it.
    static Pool& GetPool()
    {
        static Pool* const pool = new Pool(Locked);
        return *pool;
    }

    static void* operator new(std::size_t size)
    {
        if (size == sizeof(T)) {
            return GetPool().Alloc();
        }
        void* object = std::malloc(size);
        if (!object) {
            Detail::ThrowPoolAllocationFailure();
        }
        return object;
    }

    static void operator delete(void* object) noexcept { GetPool().Free(object); }

protected:
    PooledObject() = default;
    ~PooledObject() = default;
};

} // namespace ZEK
