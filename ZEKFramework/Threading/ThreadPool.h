// A fixed set of retriggerable threaders fed with jobs. A job goes straight
// to a free threader; otherwise it waits in a queue ordered by priority that
// one more threader, the queue threader, drains as the workers finish.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/Event.h"
#include "ZEKFramework/Threading/EventPool.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Threading/RetriggerableThreader.h"
#include "ZEKFramework/Threading/ThreadWorker.h"
#include "ZEKFramework/Utilities/ObjectPool.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ZEK {

// The pool is itself the queue threader's job and hands itself to that
// threader while the queue is drained, so it must be made with new and held
// by shared pointers.
template <class T>
class TThreadPool : public LThreadWorker {
public:
    // One queued job. Its storage comes from the process-wide work-item pool.
    class LWorkerParams : public LRefCountedObject, public PooledObject<LWorkerParams, 1, true> {
    public:
        LWorkerParams(const ConstRCPtr<LThreadWorker>& worker, const ConstRCPtr<LRefCountedObject>& parameters,
                      std::int32_t priority)
            : mWorker(worker), mParameters(parameters), mPriority(priority)
        {
        }

        ConstRCPtr<LThreadWorker> mWorker;
        ConstRCPtr<LRefCountedObject> mParameters;
        std::int32_t mPriority;
    };

    // workerCount threaders, and the queue threader that runs at
    // queueThreaderPriority whenever it is triggered. The queue threader
    // waits for the workers' completions together, at most 64: a count above
    // that is refused, and the pool then has no workers and refuses every job.
    TThreadPool(std::int32_t workerCount, int queueThreaderPriority);
    // Drops queued jobs and stops the queue threader and every worker, each
    // waited for up to 60000 ms.
    ~TThreadPool() override;

    // Runs the job on a free threader, or queues it: 0. Higher priority values
    // run first, equal ones in the order they were queued. A job that can be
    // neither is dropped and the pool stays as it was: E_FAIL without workers
    // (while the pool is being destroyed, or its count was refused) or when
    // the queue threader cannot be woken, E_OUTOFMEMORY when the job cannot
    // be queued.
    ZEKRESULT QueueWork(const ConstRCPtr<LThreadWorker>& worker, const ConstRCPtr<LRefCountedObject>& parameters,
                        int priority);
    // The index of the worker that took the job, or -1.
    int RunOnFreeThreader(const ConstRCPtr<LThreadWorker>& worker, const ConstRCPtr<LRefCountedObject>& parameters,
                          int priority);
    // The queue threader's job: hands queued jobs to workers as they finish.
    ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) override;
    // The name, or "Unnamed ThreadPool".
    WString ToString() const override;
    // Set by the owner after construction.
    void SetName(const WString& name);

private:
    // Renames worker index after the job and triggers it with its completion
    // event. Called under the queue lock.
    ZEKRESULT TriggerWorker(std::uint32_t index, const ConstRCPtr<LThreadWorker>& worker,
                            const ConstRCPtr<LRefCountedObject>& parameters, int priority);
    // The first worker that is not busy, or -1. Called under the queue lock.
    int FindFreeWorker();

    std::atomic<std::int32_t> mWorkerCount;
    const std::uint32_t mWorkerArraySize;
    std::unique_ptr<T[]> mWorkers;
    std::unique_ptr<EventPool> mEvents;
    WString mName;
    T mQueueThreader;
    ConstRCPtr<LEvent> mQueueIdle;
    RCPtrArray<LWorkerParams, 16, 16> mQueue;
    Mutex mQueueLock;
    int mQueueThreaderPriority;
};

extern template class TThreadPool<RetriggerableThreader>;

} // namespace ZEK
