#include "ZEKFramework/Utilities/Storage/Buffer.h"

namespace ZEK {

namespace Detail {
void ThrowBufferAllocationFailure()
{
    ThrowBadAlloc("Bad Alloc : ZEK::BufferT : ZEKFramework/Utilities/Storage/Buffer.h");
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
