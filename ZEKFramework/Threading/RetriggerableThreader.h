// One worker thread that runs one job at a time whenever it is triggered and
// signals the job's completion event after each job.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/Event.h"
#include "ZEKFramework/Threading/EventLock.h"
#include "ZEKFramework/Threading/Thread.h"
#include "ZEKFramework/Threading/ThreadWorker.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class RetriggerableThreader : public IStringable {
public:
    // Starts the thread, which sleeps until the first trigger.
    RetriggerableThreader();
    explicit RetriggerableThreader(const WString& name);
    RetriggerableThreader(const RetriggerableThreader&) = delete;
    RetriggerableThreader& operator=(const RetriggerableThreader&) = delete;

    // The name.
    WString ToString() const override;
    // Stops the thread, waiting up to 60000 ms.
    ~RetriggerableThreader() override;

    // Hands a job to the thread: the completion event is reset now and set once
    // the job has ended and the threader has let go of worker and parameters.
    // A null completion event is allowed; such a job signals nothing. E_FAIL while stopping or busy, or when the thread
    // could not be made (the caller keeps its objects).
    ZEKRESULT Trigger(const ConstRCPtr<LThreadWorker>& worker, const ConstRCPtr<LRefCountedObject>& parameters,
                      const ConstRCPtr<LEvent>& completion, int priority);
    // Whether a handed-over job has not completed yet.
    bool IsBusy();
    // Ends the thread after the running job (a job not yet started is dropped
    // and its completion signalled), waiting up to milliseconds for it.
    void Stop(std::uint32_t milliseconds);
    // Renames the threader (the thread pool names workers after their jobs).
    void SetName(const WString& name);

protected:
    // Called on the thread when it starts and just before it ends.
    virtual void OnThreadStart();
    virtual void OnThreadEnd();

private:
    struct Core;
    static std::uint32_t Loop(std::uintptr_t core);

    // The state the thread works on, shared with it: a thread left running
    // after a stop time-out never touches the destroyed threader.
    Core* mCore;
    Thread mThread;
    mutable EventLock mNameLock;
    WString mName;
};

} // namespace ZEK
