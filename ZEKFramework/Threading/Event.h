// Events: an auto- or manual-reset Event, the always manual-reset
// TrafficLight and the reference-counted auto-reset LEvent that threads hand
// to each other as completion signals.
#pragma once

#include "Platform/Sync.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace ZEK {

// Wait time-out without limit, and the results of a wait.
inline constexpr std::uint32_t INFINITE = Platform::kInfinite;
inline constexpr std::uint32_t WAIT_OBJECT_0 = Platform::kWaitObject0;
inline constexpr std::uint32_t WAIT_TIMEOUT = Platform::kWaitTimeout;
inline constexpr std::uint32_t WAIT_FAILED = Platform::kWaitFailed;

namespace Detail {

// The separately allocated record of an event: its handle.
struct EventState {
    Platform::EventHandle handle = 0;
};

// The operations every event offers. The state is outside the object, so the
// operations are const: completion events travel as read-only pointers.
class EventCore {
public:
    EventCore(const EventCore&) = delete;
    EventCore& operator=(const EventCore&) = delete;

    // Signals the event; true on success.
    bool Set() const;
    // Clears the signal; true on success.
    bool Reset() const;
    // WAIT_OBJECT_0 when signalled (an auto-reset event's signal is consumed),
    // WAIT_TIMEOUT, or WAIT_FAILED for an event whose creation failed.
    std::uint32_t Wait(std::uint32_t milliseconds) const;
    // Polls without waiting; only a wait that reports the signalled state
    // counts. On an auto-reset event a true result consumes the signal.
    bool IsSignalled() const;
    Platform::EventHandle GetHandle() const;

protected:
    // Unnamed, not signalled. A failed creation leaves a null handle and every
    // operation then fails.
    explicit EventCore(bool autoReset);
    ~EventCore();

private:
    EventState* mState;
};

} // namespace Detail

class Event : public Detail::EventCore {
public:
    // true gives an auto-reset event, false a manual-reset one.
    explicit Event(bool autoReset);
    virtual ~Event();
};

// A manual-reset event: once set it releases every wait until reset.
class TrafficLight : public Event {
public:
    TrafficLight();

    // Non-zero on success.
    int Set() const;
    int Reset() const;
};

// A reference-counted auto-reset event, created not signalled.
class LEvent : public Detail::EventCore, public virtual LRefCountedObject {
public:
    LEvent();
    ~LEvent() override;
};

using EventRCPtr = RCPtr<LEvent>;
using ConstEventRCPtr = ConstRCPtr<LEvent>;

} // namespace ZEK
