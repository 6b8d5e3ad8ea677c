#include "Platform/Sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace ZEK::Platform {
namespace {

// One thread blocked in a wait; every event it waits on knows it.
struct Waiter {
    std::condition_variable wake;
};

struct EventObject {
    bool manualReset = false;
    bool signalled = false;
    // Set once the handle is closed while waits still use the object.
    bool closed = false;
    int waitCount = 0;
    std::vector<Waiter*> waiters;
};

struct Slot {
    EventObject* object = nullptr;
    std::uint32_t generation = 1;
};

// Every event of the process lives in one table under one lock, so that a
// multiple wait sees a consistent state of all its events. The table is never
// destroyed: events in static objects may outlive any other static.
struct Registry {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

EventHandle MakeHandle(std::uint32_t index, std::uint32_t generation)
{
    return (static_cast<EventHandle>(generation) << 32) | (static_cast<EventHandle>(index) + 1);
}

// The live object of a handle, or null. Called under the registry lock.
EventObject* Find(Registry& registry, EventHandle handle)
{
    const std::uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > registry.slots.size())
        return nullptr;
    const Slot& slot = registry.slots[low - 1];
    if (slot.generation != static_cast<std::uint32_t>(handle >> 32))
        return nullptr;
    return slot.object;
}

// Takes one consumer's view of the signal: true when signalled, and an
// auto-reset event is reset by it.
bool Consume(EventObject& object)
{
    if (!object.signalled)
        return false;
    if (!object.manualReset)
        object.signalled = false;
    return true;
}

void Unregister(Waiter& waiter, std::span<EventObject* const> objects)
{
    for (EventObject* object : objects) {
        auto it = std::find(object->waiters.begin(), object->waiters.end(), &waiter);
        if (it != object->waiters.end())
            object->waiters.erase(it);
        if (--object->waitCount == 0 && object->closed)
            delete object;
    }
}

} // namespace

EventHandle CreateEvent(bool manualReset, bool initiallySignalled)
{
    Registry& registry = GetRegistry();
    auto* object = new (std::nothrow) EventObject;
    if (!object)
        return 0;
    object->manualReset = manualReset;
    object->signalled = initiallySignalled;
    try {
        std::lock_guard lock(registry.mutex);
        std::uint32_t index;
        if (!registry.freeSlots.empty()) {
            index = registry.freeSlots.back();
            registry.freeSlots.pop_back();
        } else {
            if (registry.slots.size() >= 0xFFFFFFFEu) {
                delete object;
                return 0;
            }
            registry.slots.emplace_back();
            index = static_cast<std::uint32_t>(registry.slots.size() - 1);
        }
        Slot& slot = registry.slots[index];
        slot.object = object;
        return MakeHandle(index, slot.generation);
    } catch (const std::bad_alloc&) {
        delete object;
        return 0;
    }
}

bool CloseEvent(EventHandle handle)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    EventObject* object = Find(registry, handle);
    if (!object)
        return false;
    const std::uint32_t index = static_cast<std::uint32_t>((handle & 0xFFFFFFFFu) - 1);
    Slot& slot = registry.slots[index];
    slot.object = nullptr;
    // A slot whose generations are used up is retired rather than reused.
    if (++slot.generation != 0)
        registry.freeSlots.push_back(index);
    if (object->waitCount == 0)
        delete object;
    else
        object->closed = true;
    return true;
}

bool SetEvent(EventHandle handle)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    EventObject* object = Find(registry, handle);
    if (!object)
        return false;
    object->signalled = true;
    // Every waiter rechecks: one that finds a lower event signalled first
    // leaves this signal to the others.
    for (Waiter* waiter : object->waiters)
        waiter->wake.notify_one();
    return true;
}

bool ResetEvent(EventHandle handle)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    EventObject* object = Find(registry, handle);
    if (!object)
        return false;
    object->signalled = false;
    return true;
}

std::uint32_t WaitForEvent(EventHandle event, std::uint32_t milliseconds)
{
    return WaitForAnyEvent(std::span<const EventHandle>(&event, 1), milliseconds);
}

std::uint32_t WaitForAnyEvent(std::span<const EventHandle> handles, std::uint32_t milliseconds)
{
    if (handles.empty() || handles.size() > kMaxWaitObjects)
        return kWaitFailed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);

    Registry& registry = GetRegistry();
    std::unique_lock lock(registry.mutex);
    EventObject* objects[kMaxWaitObjects];
    const std::size_t count = handles.size();
    for (std::size_t i = 0; i < count; ++i) {
        objects[i] = Find(registry, handles[i]);
        if (!objects[i])
            return kWaitFailed;
    }
    const std::span<EventObject* const> waitedOn(objects, count);

    auto takeSignalled = [&]() -> std::uint32_t {
        for (std::size_t i = 0; i < count; ++i)
            if (Consume(*objects[i]))
                return kWaitObject0 + static_cast<std::uint32_t>(i);
        return kWaitTimeout;
    };

    std::uint32_t result = takeSignalled();
    if (result != kWaitTimeout || milliseconds == 0)
        return result;

    Waiter waiter;
    std::size_t registered = 0;
    try {
        for (; registered < count; ++registered) {
            EventObject* object = objects[registered];
            // The same event may be listed twice; one registration serves both.
            if (std::find(object->waiters.begin(), object->waiters.end(), &waiter) == object->waiters.end())
                object->waiters.push_back(&waiter);
            ++object->waitCount;
        }
    } catch (const std::bad_alloc&) {
        Unregister(waiter, waitedOn.first(registered));
        return kWaitFailed;
    }

    for (;;) {
        if (milliseconds == kInfinite) {
            waiter.wake.wait(lock);
        } else if (waiter.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            result = takeSignalled();
            break;
        }
        result = takeSignalled();
        if (result != kWaitTimeout)
            break;
    }
    Unregister(waiter, waitedOn);
    return result;
}

} // namespace ZEK::Platform
