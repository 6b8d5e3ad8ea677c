/*
 * Wraps a platform event handle kept in a heap record: the core class does the work, and the
 * derived classes choose the reset mode, with TrafficLight also turning the bool results into 1 or
 * 0.
 */
#include "ZEKFramework/Threading/Event.h"

#include <new>

namespace ZEK {
namespace Detail {

EventCore::EventCore(bool autoReset) : mState(new EventState)
{
    // The platform call takes a manual-reset flag, so autoReset is negated: an auto-reset event
    // passes false.
    mState->handle = Platform::CreateEvent(!autoReset, false);
}

EventCore::~EventCore()
{
    if (mState->handle) {
        Platform::CloseEvent(mState->handle);
    }
    delete mState;
}

bool EventCore::Set() const
{
    return Platform::SetEvent(mState->handle);
}

bool EventCore::Reset() const
{
    return Platform::ResetEvent(mState->handle);
}

std::uint32_t EventCore::Wait(std::uint32_t milliseconds) const
{
    return Platform::WaitForEvent(mState->handle, milliseconds);
}

bool EventCore::IsSignalled() const
{
    return Wait(0) == WAIT_OBJECT_0;
}

Platform::EventHandle EventCore::GetHandle() const
{
    return mState->handle;
}

} // namespace Detail

Event::Event(bool autoReset) : EventCore(autoReset) {}

Event::~Event() = default;

TrafficLight::TrafficLight() : Event(false) {}

int TrafficLight::Set() const
{
    return Event::Set() ? 1 : 0;
}

int TrafficLight::Reset() const
{
    return Event::Reset() ? 1 : 0;
}

LEvent::LEvent() : EventCore(true) {}

LEvent::~LEvent() = default;

} // namespace ZEK
