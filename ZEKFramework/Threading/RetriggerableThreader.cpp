#include "ZEKFramework/Threading/RetriggerableThreader.h"

#include "Platform/Thread.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace ZEK {

namespace {
constexpr std::uint32_t kDestroyWaitMs = 60000;
} // namespace

struct RetriggerableThreader::Core {
    Event wake{true};
    // Written by the owner only while not busy, read and released by the
    // thread only while busy; the wake event and the busy flag order the two.
    ConstRCPtr<LEvent> completion;
    ConstRCPtr<LThreadWorker> worker;
    ConstRCPtr<LRefCountedObject> parameters;
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};

    // The threader, for its start and end calls; cleared when it goes away.
    std::mutex ownerLock;
    RetriggerableThreader* owner = nullptr;

    // The threader and, once its thread exists, the thread.
    std::atomic<int> holders{1};

    void Drop()
    {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
};

RetriggerableThreader::RetriggerableThreader() : RetriggerableThreader(WString()) {}

RetriggerableThreader::RetriggerableThreader(const WString& name)
    : mCore(new Core), mThread(&RetriggerableThreader::Loop, reinterpret_cast<std::uintptr_t>(mCore)), mName(name)
{
    mCore->owner = this;
    // A thread that could not be made counts as finished and never runs the loop.
    if (!mThread.IsFinished()) {
        mCore->holders.fetch_add(1, std::memory_order_relaxed);
    }
    mThread.SetPriorityBoost(false);
    mThread.Start();
}

RetriggerableThreader::~RetriggerableThreader()
{
    Stop(kDestroyWaitMs);
    {
        std::lock_guard lock(mCore->ownerLock);
        mCore->owner = nullptr;
    }
    mCore->Drop();
    mCore = nullptr;
}

WString RetriggerableThreader::ToString() const
{
    EventLock::Locker locker(mNameLock);
    return mName;
}

void RetriggerableThreader::SetName(const WString& name)
{
    EventLock::Locker locker(mNameLock);
    mName = name;
}

ZEKRESULT RetriggerableThreader::Trigger(const ConstRCPtr<LThreadWorker>& worker,
                                         const ConstRCPtr<LRefCountedObject>& parameters,
                                         const ConstRCPtr<LEvent>& completion, int priority)
{
    Core& core = *mCore;
    if (core.stop.load(std::memory_order_acquire)) {
        return E_FAIL;
    }
    if (core.busy.load(std::memory_order_acquire)) {
        if (mThread.IsFinished()) {
            core.busy.store(false, std::memory_order_release);
        }
        if (core.busy.load(std::memory_order_acquire)) {
            return E_FAIL;
        }
    }
    // Without a running loop (its thread could not be made) the job would
    // never run and its completion never be signalled.
    if (mThread.IsFinished()) {
        return E_FAIL;
    }
    mThread.SetPriority(priority);
    core.worker = worker;
    core.parameters = parameters;
    core.completion = completion;
    // A null completion event is allowed: the job then signals nothing.
    if (completion) {
        completion->Reset();
    }
    core.busy.store(true, std::memory_order_release);
    if (core.wake.Set()) {
        return S_OK;
    }
    // The thread cannot be woken: take the job back.
    core.parameters.Reset();
    core.worker.Reset();
    core.completion.Reset();
    core.busy.store(false, std::memory_order_release);
    return E_FAIL;
}

bool RetriggerableThreader::IsBusy()
{
    Core& core = *mCore;
    if (core.busy.load(std::memory_order_acquire) && mThread.IsFinished()) {
        core.busy.store(false, std::memory_order_release);
    }
    return core.busy.load(std::memory_order_acquire);
}

void RetriggerableThreader::Stop(std::uint32_t milliseconds)
{
    mCore->stop.store(true, std::memory_order_release);
    mCore->wake.Set();
    mThread.Wait(milliseconds);
}

void RetriggerableThreader::OnThreadStart() {}

void RetriggerableThreader::OnThreadEnd() {}

std::uint32_t RetriggerableThreader::Loop(std::uintptr_t parameter)
{
    Core& core = *reinterpret_cast<Core*>(parameter);
    {
        std::lock_guard lock(core.ownerLock);
        if (core.owner) {
            core.owner->OnThreadStart();
        }
    }
    while (!core.stop.load(std::memory_order_acquire)) {
        // Only a wait that reports the signal counts as a wake-up.
        if (core.wake.Wait(INFINITE) != WAIT_OBJECT_0) {
            Platform::Sleep(1);
            continue;
        }
        if (!core.stop.load(std::memory_order_acquire) && core.worker) {
            RCPtr<LThreadWorker>(ConstCastRCPtr(core.worker))->Execute(core.parameters);
        }
        core.parameters.Reset();
        core.worker.Reset();
        if (core.completion) {
            ConstRCPtr<LEvent> completion = std::move(core.completion);
            core.completion.Reset();
            core.busy.store(false, std::memory_order_release);
            completion->Set();
        } else {
            core.busy.store(false, std::memory_order_release);
        }
    }
    {
        std::lock_guard lock(core.ownerLock);
        if (core.owner) {
            core.owner->OnThreadEnd();
        }
    }
    core.Drop();
    return 0;
}

} // namespace ZEK
