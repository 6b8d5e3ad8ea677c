/*
 * Turns a failed pool allocation into a thrown exception.
 */
#include "ZEKFramework/Utilities/ObjectPool.h"

#include "ZEKFramework/ObjectBase/Exception.h"

namespace ZEK::Detail {

void ThrowPoolAllocationFailure(std::source_location where)
{
    // The text names Alloc even when PooledObject's operator new fails; only where differs.
    ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::ReuseAllocator::Alloc", where).c_str());
}

} // namespace ZEK::Detail
