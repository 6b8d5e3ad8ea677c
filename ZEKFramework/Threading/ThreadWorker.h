// The interface of a job run on a thread.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LThreadWorker : public virtual LRefCountedObject {
public:
    // Runs the job with its parameters (may be empty).
    virtual ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) = 0;
};

using ThreadWorkerRCPtr = RCPtr<LThreadWorker>;
using ConstThreadWorkerRCPtr = ConstRCPtr<LThreadWorker>;

} // namespace ZEK
