// Event objects in the manner the framework expects of the system: auto- or
// manual-reset events identified by handles, waits with millisecond time-outs
// on one event or on up to 64 events at once. Every event has a lock of its
// own, so threads using different events never meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ZEK::Platform {

// Identifies one event object; 0 is no event. A closed handle is never reused.
using EventHandle = std::uint64_t;

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
// Wait results: signalled (plus the index of the event in a multiple wait),
// time-out, failure.
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 0x102;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;
// The most events a multiple wait takes.
inline constexpr std::size_t kMaxWaitObjects = 64;

// Creates an event; 0 when it cannot be made.
EventHandle CreateEvent(bool manualReset, bool initiallySignalled);
// Closes the handle. Waits already running on it go on until they time out.
bool CloseEvent(EventHandle event);
// Signals the event. A manual-reset event stays signalled until reset and
// releases every waiter; an auto-reset event releases one wait and resets.
bool SetEvent(EventHandle event);
bool ResetEvent(EventHandle event);

// Waits until the event is signalled (consuming the signal of an auto-reset
// event): kWaitObject0, kWaitTimeout, or kWaitFailed for an invalid handle.
std::uint32_t WaitForEvent(EventHandle event, std::uint32_t milliseconds);

// Waits until any of the events is signalled: kWaitObject0 plus the index of
// the lowest signalled event (whose signal is consumed), kWaitTimeout, or
// kWaitFailed for no events, more than kMaxWaitObjects or an invalid handle.
std::uint32_t WaitForAnyEvent(std::span<const EventHandle> events, std::uint32_t milliseconds);

// For tests: the calling thread's next SetEvent fails as a refused system
// call would (false, nothing signalled), so that the code handling a failed
// wake can be reached.
void FailNextSetEvent();

} // namespace ZEK::Platform
