/*
 * Implements the out-of-line helpers of the buffer templates: one shared throw for failed
 * allocations, and two factories that put each new buffer straight into a counted pointer to the
 * common interface.
 */
#include "ZEKFramework/Utilities/Storage/Buffer.h"

namespace ZEK {

namespace Detail {
void ThrowBufferAllocationFailure(std::source_location where)
{
    ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::BufferT", where).c_str());
}
} // namespace Detail

ConstRCPtr<LIBuffer> CreateStringBuffer(std::uint32_t size, std::uint32_t capacity, bool zeroFill)
{
    return ConstRCPtr<LIBuffer>(new StringBuffer(size, capacity, zeroFill));
}

ConstRCPtr<LIBuffer> CreateExactBuffer(std::uint32_t size, std::uint32_t capacity, bool zeroFill)
{
    return ConstRCPtr<LIBuffer>(new ExactBuffer(size, capacity, zeroFill));
}

} // namespace ZEK
