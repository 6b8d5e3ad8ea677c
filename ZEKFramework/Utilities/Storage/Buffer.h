// Growable memory blocks. The granularity G and the slack S (both in bytes)
// decide how often a block is reallocated: every capacity is a multiple of G,
// and a shrinking buffer keeps its block until more than max(S, G - 1) bytes
// would lie idle.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/Allocator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <source_location>

namespace ZEK {

class IBuffer {
public:
    virtual std::uint32_t GetSize() const = 0;
    virtual std::uint32_t AllocateBuffer(std::uint32_t size) = 0;
    virtual std::uint32_t Resize(std::uint32_t size) = 0;
    // In both fill functions offset counts bytes, and a negative count means up to the end of the
    // buffer.
    virtual ZEKRESULT FillBytes(int value, std::uint32_t offset, int count) = 0;
    virtual ZEKRESULT FillWords(int value, std::uint32_t offset, int count) = 0;
    virtual std::uint32_t GetCapacity() const = 0;
    virtual void* GetData() const = 0;

protected:
    // Protected, so nobody can delete a buffer through an IBuffer pointer; ownership needs a
    // derived type.
    virtual ~IBuffer() = default;
};

using AllocatorFunction = IAllocator* (*)();

namespace Detail {
// Throws the allocation failure of a buffer operation at where.
[[noreturn]] void ThrowBufferAllocationFailure(std::source_location where = std::source_location::current());
} // namespace Detail

// Owns one block from Allocator. AllocateBuffer sets a size without promising to keep the
// contents, while Resize goes through Realloc and tolerates idle bytes. Copying is disabled
// because two objects would free the same block.
template <std::uint32_t G, std::uint32_t S, std::uint32_t Align, class TPtr,
          AllocatorFunction Allocator = &GetSystemAllocator>
class BufferT : public virtual IBuffer {
    static_assert(G > 0, "granularity must be positive");
    static_assert(std::is_pointer_v<TPtr>, "element type must be a pointer");

public:
    static constexpr std::uint32_t kGranularity = G;
    static constexpr std::uint32_t kSlack = S;
    // How many idle bytes a shrinking buffer keeps before it reallocates.
    static constexpr std::uint32_t kThreshold = std::max<std::uint32_t>(S, G - 1);

    explicit BufferT(std::uint32_t size = 0, std::uint32_t capacity = 0, bool zeroFill = false)
    {
        if (size < capacity) {
            mBlock = Allocator()->Alloc(capacity);
            if (!mBlock) {
                Detail::ThrowBufferAllocationFailure();
            }
            mCapacity = capacity;
            mData = static_cast<TPtr>(mBlock);
        }
        // The reserve survives this call only if it exceeds size by no more than kThreshold. With
        // G 1 and slack 128, size 10 and capacity 100 keep all 100 bytes, but capacity 200 would
        // leave 190 idle and is cut to 10.
        Resize(size);
        // Clears the first size bytes only; spare capacity stays uninitialized. The size test also
        // keeps memset away from a null block.
        if (size > 0 && zeroFill) {
            std::memset(mBlock, 0, size);
        }
    }
    BufferT(const BufferT&) = delete;
    BufferT& operator=(const BufferT&) = delete;

    ~BufferT() override
    {
        if (mBlock) {
            Allocator()->Free(mBlock);
        }
        mData = nullptr;
        mBlock = nullptr;
        mSize = mCapacity = 0;
    }

    // The least multiple of G not below n. A size whose multiple would not
    // fit in 32 bits cannot be allocated.
    static constexpr std::uint32_t RoundUp(std::uint32_t n)
    {
        // The sum is taken in 64 bits because n + G - 1 can pass 32 bits. With G 16, 17 gives 32,
        // while 0xFFFFFFF8 gives 0x100000000 and is refused below.
        const std::uint64_t c = (static_cast<std::uint64_t>(n) + G - 1) / G * G;
        if (c > 0xFFFFFFFFull) {
            Detail::ThrowBufferAllocationFailure();
        }
        return static_cast<std::uint32_t>(c);
    }

    std::uint32_t GetSize() const override { return mSize; }
    std::uint32_t GetCapacity() const override { return mCapacity; }
    void* GetData() const override { return mData; }
    TPtr GetTypedData() const { return mData; }

    // Sets the size exactly, without the slack Resize allows. The old bytes are lost whenever the
    // rounded capacity changes; if it stays the same, the block and its contents remain.
    std::uint32_t AllocateBuffer(std::uint32_t n) override
    {
        if (n == 0) {
            if (mCapacity != 0) {
                mSize = 0;
                mData = nullptr;
                Allocator()->Free(mBlock);
                mBlock = nullptr;
                mCapacity = 0;
            }
            return mSize;
        }
        const std::uint32_t c = RoundUp(n);
        if (c != mCapacity) {
            if (mBlock) {
                Allocator()->Free(mBlock);
            }
            // The fields are cleared before the new allocation so that a throw leaves an empty
            // buffer, not a pointer to freed memory that the destructor would free again. Freeing
            // first also means the two blocks never exist together.
            mBlock = nullptr;
            mData = nullptr;
            mCapacity = 0;
            mSize = 0;
            void* block = Allocator()->Alloc(c);
            if (!block) {
                Detail::ThrowBufferAllocationFailure();
            }
            mBlock = block;
            mCapacity = c;
            mData = static_cast<TPtr>(mBlock);
        }
        mSize = n;
        return n;
    }

    std::uint32_t Resize(std::uint32_t n) override
    {
        // Without a block there is nothing to preserve, so a plain allocation is enough.
        if (mCapacity == 0) {
            return AllocateBuffer(n);
        }
        // The first test must come first: it keeps the unsigned subtraction from wrapping when n
        // exceeds the capacity. With G 1 and slack 128, a capacity of 200 stays for n = 72 (128
        // idle) but is reallocated for n = 71 (129 idle).
        if (mCapacity < n || mCapacity - n > kThreshold) {
            const std::uint32_t c = RoundUp(n);
            // Reached only for n = 0 with more than kThreshold bytes of capacity. A smaller block
            // is kept with size 0, ready for reuse.
            if (c == 0) {
                Allocator()->Free(mBlock);
                mBlock = nullptr;
                mData = nullptr;
                mCapacity = 0;
                mSize = 0;
                return 0;
            }
            // The result goes into a local first, so a failure leaves pointer, size and capacity
            // as they were.
            void* block = Allocator()->Realloc(mBlock, c);
            if (!block) {
                Detail::ThrowBufferAllocationFailure(); // the old block stays valid
            }
            mBlock = block;
            mCapacity = c;
            mData = static_cast<TPtr>(mBlock);
        }
        mSize = n;
        return n;
    }

    ZEKRESULT FillBytes(int value, std::uint32_t offset, int count) override
    {
        const std::uint32_t s = mSize;
        std::uint32_t n;
        if (count < 0) {
            // An offset equal to the size is allowed and fills nothing; a larger one would make
            // the subtraction below wrap.
            if (offset > s) {
                return E_INVALIDARG;
            }
            n = s - offset;
        } else {
            // Added in 64 bits: offset 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and pass
            // the check.
            if (static_cast<std::uint64_t>(offset) + static_cast<std::uint32_t>(count) > s) {
                return E_INVALIDARG;
            }
            n = static_cast<std::uint32_t>(count);
        }
        // An empty buffer has a null block, which memset must not receive.
        if (n) {
            std::memset(static_cast<unsigned char*>(mBlock) + offset, value & 0xFF, n);
        }
        return S_OK;
    }

    ZEKRESULT FillWords(int value, std::uint32_t offset, int count) override
    {
        const std::uint32_t s = mSize;
        std::uint32_t n;
        if (count < 0) {
            if (offset > s) {
                return E_INVALIDARG;
            }
            // Counts whole words only, so an odd last byte stays untouched: size 7 from offset 0
            // gives 3 words and leaves byte 6 alone.
            n = (s - offset) / 2;
        } else {
            if (static_cast<std::uint64_t>(offset) + 2ull * static_cast<std::uint32_t>(count) > s) {
                return E_INVALIDARG;
            }
            n = static_cast<std::uint32_t>(count);
        }
        const std::uint16_t word = static_cast<std::uint16_t>(value);
        unsigned char* at = static_cast<unsigned char*>(mBlock) + offset;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Copied bytewise because offset may be odd, where a direct 16-bit store would be
            // misaligned. The word is stored in the machine's byte order.
            std::memcpy(at + 2 * i, &word, 2);
        }
        return S_OK;
    }

private:
    // The same address as mBlock, typed for the users of the buffer; the two must change together.
    TPtr mData = nullptr;
    // Bytes in use, never more than mCapacity.
    std::uint32_t mSize = 0;
    void* mBlock = nullptr;
    // Zero exactly when mBlock is null, which is why the resizing functions test it in place of
    // the pointer.
    std::uint32_t mCapacity = 0;
};

// The shared, copy-on-write buffer interface under every string.
class LIBuffer : public virtual IBuffer, public virtual LRefCountedObject {
public:
    virtual void CreateResizedCopy(ConstRCPtr<LIBuffer>& result, std::uint32_t newSize, std::uint32_t offset) const = 0;
    ConstRCPtr<LRefCountedObject> CreateCopy() const override = 0;
};

// Adds reference counting and copying to BufferT. IBuffer is a virtual base of both parents, so
// the object has a single IBuffer and the functions of BufferT implement what LIBuffer leaves
// pure.
template <std::uint32_t G, std::uint32_t S, std::uint32_t Align, class TPtr,
          AllocatorFunction Allocator = &GetSystemAllocator>
class LBufferT : public BufferT<G, S, Align, TPtr, Allocator>, public LIBuffer {
    using Base = BufferT<G, S, Align, TPtr, Allocator>;

public:
    explicit LBufferT(std::uint32_t size = 0, std::uint32_t capacity = 0, bool zeroFill = false)
        : Base(size, capacity, zeroFill)
    {
    }

    using Base::AllocateBuffer;
    using Base::FillBytes;
    using Base::FillWords;
    using Base::GetCapacity;
    using Base::GetData;
    using Base::GetSize;
    using Base::Resize;

    // The copy is allocated for the size alone, so the spare capacity of the source is not carried
    // over.
    ConstRCPtr<LRefCountedObject> CreateCopy() const override
    {
        const std::uint32_t size = GetSize();
        auto* copy = new LBufferT(size, 0, true);
        if (size) {
            std::memcpy(copy->GetData(), GetData(), size);
        }
        return ConstRCPtr<LRefCountedObject>(copy);
    }

    // Copies the bytes from offset on into a new buffer of newSize bytes, and whatever the source
    // cannot supply stays zero. With 6 source bytes, newSize 10 and offset 4, 2 bytes are copied
    // and 8 are zero; an offset at or past the end gives only zeros.
    void CreateResizedCopy(ConstRCPtr<LIBuffer>& result, std::uint32_t newSize, std::uint32_t offset) const override
    {
        auto* copy = new LBufferT(newSize, 0, true);
        result = copy;
        const std::uint32_t size = GetSize();
        if (offset < size) {
            const std::uint32_t n = std::min(newSize, size - offset);
            if (n) {
                std::memcpy(copy->GetData(), static_cast<const unsigned char*>(GetData()) + offset, n);
            }
        }
    }
};

using StringBuffer = LBufferT<1, 128, 8, char*>;
using ExactBuffer = LBufferT<1, 0, 8, char*>;

// A new string buffer (granularity 1, slack 128) and a new exact buffer.
ConstRCPtr<LIBuffer> CreateStringBuffer(std::uint32_t size = 0, std::uint32_t capacity = 0, bool zeroFill = false);
ConstRCPtr<LIBuffer> CreateExactBuffer(std::uint32_t size = 0, std::uint32_t capacity = 0, bool zeroFill = false);

} // namespace ZEK
