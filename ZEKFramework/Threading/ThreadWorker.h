// The interface of a job run on a thread.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LThreadWorker : public virtual LRefCountedObject {
public:
    // Runs the job with its parameters (may be empty).
    virtual ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) = 0;
    // Asks a job to end early. The threaders never call it and the default
    // does nothing.
    virtual void Abort() {}
    // Lets a job give up what it keeps between runs. The threaders never call
    // it and the default does nothing.
    virtual void Cleanup() {}
};

using ThreadWorkerRCPtr = RCPtr<LThreadWorker>;
using ConstThreadWorkerRCPtr = ConstRCPtr<LThreadWorker>;

} // namespace ZEK
