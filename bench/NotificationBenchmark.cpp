// Cross-thread delivery: a worker thread posts kBatch notifications to a
// notification centre while the main thread delivers them to a registered
// client with LNotificationCenterManager::DispatchAll, as the application's
// idle processing does (pooling on). Measured in the same run beside two
// hand-offs of the same messages (id and shared data object) through a
// std::mutex and a std::deque, each consumer handing every message to a
// receiver:
//   - the plain hand-off: the consumer pops one message per hold of the lock;
//   - the swapping hand-off: the consumer takes everything queued in one hold.
//
// "notifications_per_second", "baseline_per_second" and "swap_per_second" are
// the three rates; "ratio_vs_mutex_deque" is the first divided by the plain
// hand-off's (aim: 0.7 or above), "ratio_vs_mutex_deque_swap" the same against
// the swapping one.
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 20000;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

class Payload : public virtual ZEK::LRefCountedObject {
public:
    int value = 0;
};

class CountingClient : public ZEK::LNotificationClient {
public:
    void ReceiveNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>&,
                             const ZEK::ConstRCPtr<ZEK::LNotification>& notification) override
    {
        if (notification->GetData()) {
            ++received;
        }
    }
    int received = 0;
};

// The baseline's message and receiver.
struct Message {
    ZEK::NotificationID id = nullptr;
    ZEK::ConstRCPtr<ZEK::LRefCountedObject> data;
};

class BaselineReceiver {
public:
    virtual ~BaselineReceiver() = default;
    virtual void Receive(const Message& message)
    {
        if (message.data) {
            ++received;
        }
    }
    int received = 0;
};

double RunNotifications(const ZEK::RCPtr<ZEK::LNotificationCenter>& center, CountingClient& client,
                        const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& data)
{
    client.received = 0;
    const auto start = Clock::now();
    std::thread worker([&] {
        for (int i = 0; i < kBatch; ++i) {
            center->PostNotification(u"NID_BENCH_PROGRESS", data);
        }
    });
    while (client.received < kBatch) {
        ZEK::LNotificationCenterManager::DispatchAll(false);
    }
    worker.join();
    return Seconds(start, Clock::now());
}

// A plain hand-off: a worker pushes every message into a deque under a mutex
// while this thread drains it with `drain`, which takes what it can in one
// hold of the lock and hands it to the receiver.
template <class Drain>
double RunMutexDeque(BaselineReceiver& receiver, const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& data, Drain drain)
{
    std::mutex lock;
    std::deque<Message> queue;
    const ZEK::NotificationID id = ZEK::LNotification::RegisterNotificationID(u"NID_BENCH_PROGRESS");
    receiver.received = 0;
    const auto start = Clock::now();
    std::thread worker([&] {
        for (int i = 0; i < kBatch; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(Message{id, data});
        }
    });
    while (receiver.received < kBatch) {
        drain(lock, queue);
    }
    worker.join();
    return Seconds(start, Clock::now());
}

// One message per hold of the lock.
double RunBaseline(BaselineReceiver& receiver, const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& data)
{
    return RunMutexDeque(receiver, data, [&receiver](std::mutex& lock, std::deque<Message>& queue) {
        Message message;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (queue.empty()) {
                return;
            }
            message = std::move(queue.front());
            queue.pop_front();
        }
        receiver.Receive(message);
    });
}

// Everything queued in one hold of the lock.
double RunSwapBaseline(BaselineReceiver& receiver, const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& data)
{
    std::deque<Message> taken;
    return RunMutexDeque(receiver, data, [&receiver, &taken](std::mutex& lock, std::deque<Message>& queue) {
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(queue);
        }
        for (const Message& message : taken) {
            receiver.Receive(message);
        }
        taken.clear();
    });
}

void BM_NotificationCrossThreadDelivery(benchmark::State& state)
{
    ZEK::LNotification::EnablePooling(true);
    const ZEK::RCPtr<ZEK::LNotificationCenter> center =
        ZEK::LNotificationCenterManager::GetNotificationCenter(ZEK::WString(u"bench"));
    ZEK::RCPtr<CountingClient> client(new CountingClient());
    client->RegisterForNotification(center, u"NID_BENCH_PROGRESS");
    const ZEK::ConstRCPtr<ZEK::LRefCountedObject> data(new Payload());
    BaselineReceiver receiver;

    double ours = 0;
    double baseline = 0;
    double swap = 0;
    for (auto _ : state) {
        const double oursRun = RunNotifications(center, *client, data);
        baseline += RunBaseline(receiver, data);
        swap += RunSwapBaseline(receiver, data);
        ours += oursRun;
        state.SetIterationTime(oursRun);
    }
    const double items = static_cast<double>(state.iterations()) * kBatch;
    state.SetItemsProcessed(static_cast<std::int64_t>(items));
    state.counters["notifications_per_second"] = items / ours;
    state.counters["baseline_per_second"] = items / baseline;
    state.counters["swap_per_second"] = items / swap;
    state.counters["ratio_vs_mutex_deque"] = baseline / ours;
    state.counters["ratio_vs_mutex_deque_swap"] = swap / ours;

    client->UnregisterFromAll();
    ZEK::LNotification::EnablePooling(false);
}
BENCHMARK(BM_NotificationCrossThreadDelivery)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
