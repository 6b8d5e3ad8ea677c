#include "ZEKFramework/Utilities/ObjectPool.h"

#include "ZEKFramework/ObjectBase/Exception.h"

namespace ZEK::Detail {

void ThrowPoolAllocationFailure()
{
    ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::ReuseAllocator::Alloc", "ZEKFramework/Utilities/ObjectPool.cpp",
                                __LINE__)
                      .c_str());
}

} // namespace ZEK::Detail
