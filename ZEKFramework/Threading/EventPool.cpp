/*
 * Keeps a set of auto-reset events in two parallel arrays, one of owning references and one of raw
 * handles, so that a single platform wait can cover them all. An index means the same event in
 * both, so a result of WaitAny that is not -1 can be passed to GetEvent.
 */
#include "ZEKFramework/Threading/EventPool.h"

#include "Platform/Sync.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <vector>

namespace ZEK {

struct EventPool::State {
    RCPtrArray<LEvent, 1, 0> events;
    // These own nothing; each stays valid because the reference at the same index in events keeps
    // its LEvent alive.
    std::vector<Platform::EventHandle> handles;
};

EventPool::EventPool(int count) : mState(new State)
{
    // With the limit of 64, a count of 64 is kept, while 65 or -1 becomes 0.
    const std::uint32_t n = count > 0 && static_cast<std::size_t>(count) <= Platform::kMaxWaitObjects
                                ? static_cast<std::uint32_t>(count)
                                : 0;
    mState->events.SetCount(n);
    mState->handles.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        RCPtr<LEvent> event(new LEvent);
        mState->handles[i] = event->GetHandle();
        *mState->events.ItemAt(i) = event;
    }
}

EventPool::~EventPool()
{
    delete mState;
}

int EventPool::WaitAny(std::uint32_t milliseconds)
{
    const std::uint32_t result = Platform::WaitForAnyEvent(mState->handles, milliseconds);
    if (result == WAIT_TIMEOUT || result == WAIT_FAILED || result >= mState->handles.size()) {
        return -1;
    }
    return static_cast<int>(result - WAIT_OBJECT_0);
}

int EventPool::GetCount() const
{
    return static_cast<int>(mState->events.GetCount());
}

ConstRCPtr<LEvent> EventPool::GetEvent(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= mState->events.GetCount()) {
        return ConstRCPtr<LEvent>();
    }
    return *mState->events.ItemAt(static_cast<std::uint32_t>(index));
}

} // namespace ZEK
