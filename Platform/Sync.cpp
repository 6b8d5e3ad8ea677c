#include "Platform/Sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

namespace ZEK::Platform {
namespace {

// A waiter's claim while nothing has released it yet; otherwise the claim is
// the index of the event that released it, kWaitTimeout or kWaitFailed.
constexpr std::uint32_t kUnclaimed = 0xFFFFFFFEu;

// One thread blocked in a wait. Whoever releases it first claims it: an event
// being set, or the waiter itself when it gives up. Every other claim fails,
// so a wait consumes at most one signal.
struct Waiter {
    std::atomic<std::uint32_t> claim{kUnclaimed};
    std::mutex mutex;
    std::condition_variable wake;

    bool Claim(std::uint32_t result)
    {
        std::uint32_t expected = kUnclaimed;
        return claim.compare_exchange_strong(expected, result, std::memory_order_acq_rel);
    }
};

// One entry of a wait in the list of its event: the waiter and the index of
// the event in that wait.
struct WaitLink {
    Waiter* waiter = nullptr;
    std::uint32_t index = 0;
    WaitLink* previous = nullptr;
    WaitLink* next = nullptr;
};

// One event with its own lock. Slots are never freed, so a wait may point at
// one after its handle was closed; a slot takes a new event only once no wait
// is listed on it any more.
struct Slot {
    std::mutex mutex;
    // The generation of the handle of the slot's event (of the next event
    // while the slot is free); 0 once the slot is retired.
    std::uint32_t generation = 1;
    bool open = false;
    bool manualReset = false;
    bool signalled = false;
    // The waits listed on the event, oldest first.
    WaitLink* first = nullptr;
    WaitLink* last = nullptr;

    bool IsLive(std::uint32_t handleGeneration) const { return open && generation == handleGeneration; }

    void Append(WaitLink& link)
    {
        link.previous = last;
        link.next = nullptr;
        if (last) {
            last->next = &link;
        } else {
            first = &link;
        }
        last = &link;
    }

    void Remove(WaitLink& link)
    {
        if (link.previous) {
            link.previous->next = link.next;
        } else {
            first = link.next;
        }
        if (link.next) {
            link.next->previous = link.previous;
        } else {
            last = link.previous;
        }
    }

    // Releases waits for a new signal: an auto-reset event releases the
    // oldest wait it can claim and stays unsignalled then; a manual-reset one
    // stays signalled and releases every wait.
    void Signal()
    {
        for (WaitLink* link = first; link; link = link->next) {
            Waiter& waiter = *link->waiter;
            if (!waiter.Claim(link->index)) {
                continue;
            }
            // The waiter cannot be gone: it leaves the list under this lock.
            {
                std::lock_guard wakeLock(waiter.mutex);
            }
            waiter.wake.notify_one();
            if (!manualReset) {
                return;
            }
        }
        signalled = true;
    }
};

// The slots in chunks that never move; only creation and closing take the
// table's lock, every operation on an event takes the event's own lock. The
// table is never destroyed: events in static objects may outlive any other
// static.
constexpr std::uint32_t kChunkBits = 10;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kChunkCount = 4096;

struct EventTable {
    std::mutex mutex;
    std::vector<std::uint32_t> freeSlots;
    std::uint32_t usedSlots = 0;
    std::atomic<Slot*> chunks[kChunkCount] = {};
};

EventTable& TheEventTable()
{
    static EventTable* registry = new EventTable;
    return *registry;
}

Slot& SlotAt(EventTable& registry, std::uint32_t index)
{
    return registry.chunks[index >> kChunkBits].load(std::memory_order_acquire)[index & (kChunkSize - 1)];
}

EventHandle MakeHandle(std::uint32_t index, std::uint32_t generation)
{
    return (static_cast<EventHandle>(generation) << 32) | (static_cast<EventHandle>(index) + 1);
}

// The slot a handle names, or null when there is no such slot; whether the
// handle is still valid is checked under the slot's lock.
Slot* FindSlot(EventHandle handle, std::uint32_t* index = nullptr)
{
    const std::uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > static_cast<std::uint64_t>(kChunkCount) * kChunkSize) {
        return nullptr;
    }
    const auto at = static_cast<std::uint32_t>(low - 1);
    Slot* chunk = TheEventTable().chunks[at >> kChunkBits].load(std::memory_order_acquire);
    if (!chunk) {
        return nullptr;
    }
    if (index) {
        *index = at;
    }
    return &chunk[at & (kChunkSize - 1)];
}

std::uint32_t GenerationOf(EventHandle handle)
{
    return static_cast<std::uint32_t>(handle >> 32);
}

// Makes a closed slot that no wait lists any more available to new events.
void FreeSlot(std::uint32_t index)
{
    EventTable& registry = TheEventTable();
    std::lock_guard lock(registry.mutex);
    try {
        registry.freeSlots.push_back(index);
    } catch (const std::bad_alloc&) {
        // The slot stays unused for good.
    }
}

// Runs action on the event of a handle under the event's lock; false when
// the handle names no open event.
template <class Action>
bool WithOpenEvent(EventHandle handle, Action action)
{
    Slot* slot = FindSlot(handle);
    if (!slot) {
        return false;
    }
    std::lock_guard lock(slot->mutex);
    if (!slot->IsLive(GenerationOf(handle))) {
        return false;
    }
    action(*slot);
    return true;
}

thread_local bool tFailNextSetEvent = false;

} // namespace

void FailNextSetEvent()
{
    tFailNextSetEvent = true;
}

EventHandle CreateEvent(bool manualReset, bool initiallySignalled)
{
    EventTable& registry = TheEventTable();
    std::uint32_t index;
    {
        std::lock_guard lock(registry.mutex);
        if (!registry.freeSlots.empty()) {
            index = registry.freeSlots.back();
            registry.freeSlots.pop_back();
        } else {
            if (registry.usedSlots == kChunkCount * kChunkSize) {
                return 0;
            }
            index = registry.usedSlots;
            if ((index & (kChunkSize - 1)) == 0) {
                auto* chunk = new (std::nothrow) Slot[kChunkSize];
                if (!chunk) {
                    return 0;
                }
                registry.chunks[index >> kChunkBits].store(chunk, std::memory_order_release);
            }
            ++registry.usedSlots;
        }
    }
    Slot& slot = SlotAt(registry, index);
    std::lock_guard lock(slot.mutex);
    slot.open = true;
    slot.manualReset = manualReset;
    slot.signalled = initiallySignalled;
    return MakeHandle(index, slot.generation);
}

bool CloseEvent(EventHandle handle)
{
    std::uint32_t index = 0;
    Slot* slot = FindSlot(handle, &index);
    if (!slot) {
        return false;
    }
    bool reusable;
    {
        std::lock_guard lock(slot->mutex);
        if (!slot->IsLive(GenerationOf(handle))) {
            return false;
        }
        slot->open = false;
        slot->signalled = false;
        // A slot whose generations are used up is retired rather than reused.
        ++slot->generation;
        // Waits listed on the event go on until they time out; the last one
        // to leave frees the slot.
        reusable = !slot->first && slot->generation != 0;
    }
    if (reusable) {
        FreeSlot(index);
    }
    return true;
}

bool SetEvent(EventHandle handle)
{
    if (tFailNextSetEvent) {
        tFailNextSetEvent = false;
        return false;
    }
    return WithOpenEvent(handle, [](Slot& slot) { slot.Signal(); });
}

bool ResetEvent(EventHandle handle)
{
    return WithOpenEvent(handle, [](Slot& slot) { slot.signalled = false; });
}

std::uint32_t WaitForEvent(EventHandle event, std::uint32_t milliseconds)
{
    return WaitForAnyEvent(std::span<const EventHandle>(&event, 1), milliseconds);
}

// A multiple wait never holds two event locks at once. It goes through its
// events in index order: under each event's lock it takes the signal when
// the event is signalled and it can claim itself, or else lists itself on the
// event. A set that finds it listed claims it for that event. Either way the
// event that releases the wait is the lowest one signalled at that moment:
// every lower event had the wait listed, and a set of any of them would have
// claimed it first.
std::uint32_t WaitForAnyEvent(std::span<const EventHandle> handles, std::uint32_t milliseconds)
{
    const std::size_t count = handles.size();
    if (count == 0 || count > kMaxWaitObjects) {
        return kWaitFailed;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);

    Slot* slots[kMaxWaitObjects];
    std::uint32_t indexes[kMaxWaitObjects];
    for (std::size_t i = 0; i < count; ++i) {
        slots[i] = FindSlot(handles[i], &indexes[i]);
        if (!slots[i]) {
            return kWaitFailed;
        }
    }

    Waiter waiter;
    WaitLink links[kMaxWaitObjects];
    std::size_t listed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *slots[i];
        std::lock_guard lock(slot.mutex);
        const auto index = static_cast<std::uint32_t>(i);
        if (!slot.IsLive(GenerationOf(handles[i]))) {
            waiter.Claim(kWaitFailed);
            break;
        }
        if (slot.signalled) {
            if (waiter.Claim(kWaitObject0 + index) && !slot.manualReset) {
                slot.signalled = false;
            }
            break;
        }
        // A set of a lower event has released the wait meanwhile.
        if (waiter.claim.load(std::memory_order_acquire) != kUnclaimed) {
            break;
        }
        // Without a time-out the last event need not list the wait: nothing
        // is waited for after it.
        if (milliseconds == 0 && i + 1 == count) {
            break;
        }
        links[i].waiter = &waiter;
        links[i].index = index;
        slot.Append(links[i]);
        listed = i + 1;
    }

    if (milliseconds == 0) {
        waiter.Claim(kWaitTimeout);
    } else if (waiter.claim.load(std::memory_order_acquire) == kUnclaimed) {
        std::unique_lock lock(waiter.mutex);
        auto released = [&] { return waiter.claim.load(std::memory_order_acquire) != kUnclaimed; };
        if (milliseconds == kInfinite) {
            waiter.wake.wait(lock, released);
        } else if (!waiter.wake.wait_until(lock, deadline, released)) {
            waiter.Claim(kWaitTimeout);
        }
    }

    // Off every list; a slot closed meanwhile is freed by its last wait.
    for (std::size_t i = 0; i < listed; ++i) {
        Slot& slot = *slots[i];
        bool reusable;
        {
            std::lock_guard lock(slot.mutex);
            slot.Remove(links[i]);
            reusable = !slot.open && !slot.first && slot.generation != 0;
        }
        if (reusable) {
            FreeSlot(indexes[i]);
        }
    }
    return waiter.claim.load(std::memory_order_acquire);
}

} // namespace ZEK::Platform
