// A set of auto-reset events waited on together.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Event.h"

#include <cstdint>

namespace ZEK {

class EventPool {
public:
    // count new events, not signalled. A wait takes at most 64 events: a
    // count above that is refused, as is one below 0, and the pool has no
    // events then.
    explicit EventPool(int count);
    virtual ~EventPool();
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // The index of the lowest signalled event (its signal is consumed), or -1
    // on time-out or failure (no events).
    int WaitAny(std::uint32_t milliseconds);
    int GetCount() const;
    // The event at index; empty for an index outside the pool.
    ConstRCPtr<LEvent> GetEvent(int index) const;

private:
    struct State;
    State* mState;
};

} // namespace ZEK
