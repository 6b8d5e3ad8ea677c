// Pixel buffers: rows of pixels from top to bottom, stride bytes apart. The
// 32-bit form holds 0xAARRGGBB values (in memory blue, green, red, alpha);
// the 8-bit form serves glyph bitmaps.
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"

#include <cstdint>
#include <cstring>
#include <source_location>

namespace ZEK {

// One 32-bit pixel, 0xAARRGGBB.
using Pixel32 = std::uint32_t;

template <class T>
class IPixelBuffer {
public:
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // Bytes from one row to the next.
    virtual std::int32_t GetStride() const = 0;
    // The address of pixel (x, y), or null where there is none. The reading
    // form gives the same address as the writable one.
    virtual const T* GetPixels(std::int32_t x, std::int32_t y) const = 0;
    virtual T* GetPixels(std::int32_t x, std::int32_t y) = 0;

protected:
    virtual ~IPixelBuffer() = default;
};

template <class T>
class LPixelBuffer : public IPixelBuffer<T>, public virtual LRefCountedObject {
public:
    // Without pixels the buffer is zero-filled and a stride of 0 becomes the
    // row size rounded up to 16 bytes; with pixels, stride x height bytes are
    // copied from them and the stride is kept as given. Negative sizes give an
    // empty buffer; a buffer beyond 4 GiB raises "Bad Alloc".
    LPixelBuffer(std::int32_t width, std::int32_t height, std::int32_t stride, const void* pixels)
        : mWidth(width), mHeight(height), mStride(stride)
    {
        if (!pixels && mStride == 0 && mWidth > 0) {
            const std::int64_t row = static_cast<std::int64_t>(mWidth) * static_cast<std::int64_t>(sizeof(T));
            const std::int64_t rounded = (row + 15) & ~static_cast<std::int64_t>(15);
            if (rounded > INT32_MAX) {
                ThrowAllocationFailure();
            }
            mStride = static_cast<std::int32_t>(rounded);
        }
        std::int64_t size = static_cast<std::int64_t>(mStride) * static_cast<std::int64_t>(mHeight);
        if (size < 0 || mStride < 0 || mHeight < 0) {
            size = 0;
        }
        if (size > static_cast<std::int64_t>(UINT32_MAX)) {
            ThrowAllocationFailure();
        }
        mBuffer = new ExactBuffer(static_cast<std::uint32_t>(size), 0, true);
        if (pixels && size > 0) {
            std::memcpy(mBuffer->GetData(), pixels, static_cast<std::size_t>(size));
        }
    }

    std::int32_t GetWidth() const override { return mWidth; }
    std::int32_t GetHeight() const override { return mHeight; }
    std::int32_t GetStride() const override { return mStride; }

    // Null when the pixel's bytes do not lie wholly inside the buffer.
    const T* GetPixels(std::int32_t x, std::int32_t y) const override
    {
        const std::int64_t offset = static_cast<std::int64_t>(y) * mStride +
                                    static_cast<std::int64_t>(sizeof(T)) * static_cast<std::int64_t>(x);
        if (offset < 0 || offset + static_cast<std::int64_t>(sizeof(T)) > static_cast<std::int64_t>(GetSize())) {
            return nullptr;
        }
        return reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(mBuffer->GetData()) + offset);
    }
    T* GetPixels(std::int32_t x, std::int32_t y) override
    {
        return const_cast<T*>(static_cast<const LPixelBuffer*>(this)->GetPixels(x, y));
    }

    // The buffer's size in bytes (stride x height).
    std::uint32_t GetSize() const { return mBuffer->GetSize(); }

private:
    [[noreturn]] static void ThrowAllocationFailure(std::source_location where = std::source_location::current())
    {
        ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::LPixelBuffer", where).c_str());
    }

    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mStride = 0;
    RCPtr<ExactBuffer> mBuffer;
};

} // namespace ZEK
