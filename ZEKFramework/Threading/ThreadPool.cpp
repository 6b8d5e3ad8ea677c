#include "ZEKFramework/Threading/ThreadPool.h"

#include "Platform/Sync.h"
#include "Platform/Thread.h"

#include <new>

namespace ZEK {

namespace {
constexpr std::uint32_t kStopWaitMs = 60000;

WString NameOf(const ConstRCPtr<LThreadWorker>& worker)
{
    return worker ? worker->ToString() : WString();
}
} // namespace

template <class T>
TThreadPool<T>::TThreadPool(std::int32_t workerCount, int queueThreaderPriority)
    : mWorkerCount(workerCount > 0 && static_cast<std::size_t>(workerCount) <= Platform::kMaxWaitObjects ? workerCount
                                                                                                         : 0),
      mWorkerArraySize(static_cast<std::uint32_t>(mWorkerCount.load())), mWorkers(new T[mWorkerArraySize]),
      mEvents(new EventPool(static_cast<int>(mWorkerArraySize))),
      mQueueThreader(WString("LThreadPool::mQueueThreader")), mQueueIdle(new LEvent),
      mQueueThreaderPriority(queueThreaderPriority)
{
    mQueueIdle->Set();
}

template <class T>
TThreadPool<T>::~TThreadPool()
{
    mWorkerCount.exchange(0);
    {
        Mutex::Locker locker(mQueueLock);
        mQueue.SetCount(0);
    }
    mQueueThreader.Stop(kStopWaitMs);
    for (std::uint32_t i = mWorkerArraySize; i-- > 0;) {
        mWorkers[i].Stop(kStopWaitMs);
    }
    mWorkers.reset();
    mEvents.reset();
}

template <class T>
void TThreadPool<T>::SetName(const WString& name)
{
    mName = name;
}

template <class T>
WString TThreadPool<T>::ToString() const
{
    return mName.IsEmpty() ? WString("Unnamed ThreadPool") : mName;
}

template <class T>
ZEKRESULT TThreadPool<T>::TriggerWorker(std::uint32_t index, const ConstRCPtr<LThreadWorker>& worker,
                                        const ConstRCPtr<LRefCountedObject>& parameters, int priority)
{
    mWorkers[index].SetName(NameOf(worker));
    return mWorkers[index].Trigger(worker, parameters, mEvents->GetEvent(static_cast<int>(index)), priority);
}

template <class T>
int TThreadPool<T>::FindFreeWorker()
{
    for (std::uint32_t i = 0; i < mWorkerArraySize; ++i) {
        if (!mWorkers[i].IsBusy()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <class T>
int TThreadPool<T>::RunOnFreeThreader(const ConstRCPtr<LThreadWorker>& worker,
                                      const ConstRCPtr<LRefCountedObject>& parameters, int priority)
{
    Mutex::Locker locker(mQueueLock);
    for (std::int32_t i = 0; i < mWorkerCount.load(); ++i) {
        // A single worker keeps the queue's order: it takes nothing new while
        // jobs are waiting.
        if (mQueue.GetCount() > 0 && mWorkerCount.load() == 1) {
            return -1;
        }
        const auto index = static_cast<std::uint32_t>(i);
        if (mWorkers[index].IsBusy()) {
            continue;
        }
        if (SUCCEEDED(TriggerWorker(index, worker, parameters, priority))) {
            return i;
        }
    }
    return -1;
}

template <class T>
ZEKRESULT TThreadPool<T>::QueueWork(const ConstRCPtr<LThreadWorker>& worker,
                                    const ConstRCPtr<LRefCountedObject>& parameters, int priority)
{
    if (RunOnFreeThreader(worker, parameters, priority) >= 0) {
        return S_OK;
    }
    if (mWorkerCount.load() == 0) {
        return E_FAIL;
    }
    RCPtr<LWorkerParams> item;
    try {
        item = RCPtr<LWorkerParams>(new LWorkerParams(worker, parameters, priority));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    Mutex::Locker locker(mQueueLock);
    const std::uint32_t count = mQueue.GetCount();
    std::uint32_t position = 0;
    while (position < count && (*mQueue.ItemAt(position))->mPriority < priority) {
        ++position;
    }
    // A job that is not in the queue must not start the queue threader: it
    // would wait for a worker to finish and then for this lock, which the
    // next post holds while it waits for the queue threader.
    if (FAILED(mQueue.InsertAt(position, item))) {
        return E_OUTOFMEMORY;
    }
    if (count != 0) {
        return S_OK; // the running queue threader takes it
    }

    // Only a wait that reports the signal shows the queue threader idle; if the
    // event cannot be waited on, its busy flag is watched instead.
    while (mQueueIdle->Wait(INFINITE) != WAIT_OBJECT_0 && mQueueThreader.IsBusy()) {
        Platform::Sleep(1);
    }
    if (SUCCEEDED(mQueueThreader.Trigger(ConstRCPtr<LThreadWorker>(this), ConstRCPtr<LRefCountedObject>(this),
                                         mQueueIdle, mQueueThreaderPriority))) {
        return S_OK;
    }
    // Nobody would drain the queue: the job leaves it again, and the queue
    // threader counts as idle, as it is.
    mQueue.RemoveAt(position, 1);
    mQueueIdle->Set();
    return E_FAIL;
}

template <class T>
ZEKRESULT TThreadPool<T>::Execute(const ConstRCPtr<LRefCountedObject>&)
{
    for (;;) {
        int index = mEvents->WaitAny(INFINITE);
        // The wait fails only when the events cannot be waited on: the
        // workers' busy flags are polled instead.
        const bool polled = index < 0;
        if (polled) {
            Platform::Sleep(1);
        }

        Mutex::Locker locker(mQueueLock);
        if (mQueue.GetCount() == 0) {
            return S_OK;
        }
        if (polled) {
            index = FindFreeWorker();
        }
        if (index < 0 || static_cast<std::uint32_t>(index) >= mWorkerArraySize) {
            continue;
        }
        const auto worker = static_cast<std::uint32_t>(index);
        if (mWorkers[worker].IsBusy()) {
            continue;
        }

        RCPtr<LWorkerParams> item;
        mQueue.TakeLast(item);
        // A failed trigger (the worker is stopping) drops the job.
        TriggerWorker(worker, item->mWorker, item->mParameters, item->mPriority);
        item.Reset();
        if (mQueue.GetCount() == 0) {
            return S_OK;
        }
    }
}

template class TThreadPool<RetriggerableThreader>;

} // namespace ZEK
