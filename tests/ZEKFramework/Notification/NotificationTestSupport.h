// Small fixtures shared by the notification tests.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ZEKTest {

using namespace ZEK;

inline std::string Narrow(const WString& text)
{
    // Returning std::string copies the narrow characters before the full expression ends, so the
    // result doesn't depend on how long what ToNarrow gives stays alive.
    return text.ToNarrow().GetString();
}

// The text of a notification's id.
inline std::string NameOf(const ConstRCPtr<LNotification>& notification)
{
    return Narrow(notification->GetName());
}

// A log of deliveries that several threads may write.
class DeliveryLog {
public:
    void Add(std::string entry)
    {
        // The entry arrives by value and is only moved in here, so callers build their text before
        // the lock is taken.
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The copy is made while the lock is held, so a test can walk the result while other
        // threads still add entries.
        return mEntries;
    }
    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEntries.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.clear();
    }

private:
    // Mutable because the const readers Entries and Size must lock as well.
    mutable std::mutex mMutex;
    std::vector<std::string> mEntries;
};

// A data object that counts its destructions.
class CountedData : public virtual LRefCountedObject {
public:
    // The counter is borrowed and may be null. When given, it must outlive the object, because the
    // destructor writes through it.
    explicit CountedData(std::atomic<int>* destroyed = nullptr, int value = 0) : mDestroyed(destroyed), mValue(value) {}
    ~CountedData() override
    {
        if (mDestroyed) {
            ++*mDestroyed;
        }
    }
    int Value() const { return mValue; }

private:
    std::atomic<int>* mDestroyed;
    int mValue;
};

// A client that logs "name:NID_..." for every delivery, runs an optional
// action, and counts its destruction.
class RecordingClient : public LNotificationClient {
public:
    using Action = std::function<void(RecordingClient&, const ConstRCPtr<LNotificationDistributor>&,
                                      const ConstRCPtr<LNotification>&)>;

    // The log and the counter are borrowed and each may be null. Declare them before the client in
    // a test, so that they outlive its last reference.
    RecordingClient(std::string name, DeliveryLog* log, std::atomic<int>* destroyed = nullptr)
        : mName(std::move(name)), mLog(log), mDestroyed(destroyed)
    {
    }
    ~RecordingClient() override
    {
        if (mDestroyed) {
            ++*mDestroyed;
        }
    }

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        // Counted before the action runs, so an action that asks Received() during the first
        // delivery already sees 1.
        ++mReceived;
        if (mLog) {
            mLog->Add(mName + ":" + NameOf(notification));
        }
        if (mAction) {
            // Add has returned and let go of the log's lock by now, so the action may use the same
            // log itself.
            mAction(*this, distributor, notification);
        }
    }

    // mAction has no lock of its own, so set it while no other thread can be delivering to this
    // client.
    void SetAction(Action action) { mAction = std::move(action); }
    int Received() const { return mReceived.load(); }
    const std::string& Name() const { return mName; }

private:
    std::string mName;
    DeliveryLog* mLog;
    std::atomic<int>* mDestroyed;
    // Atomic so that deliveries on other threads and Received() on the test's thread need no lock.
    std::atomic<int> mReceived{0};
    Action mAction;
};

// Holds a distributor made by the test.
inline RCPtr<LNotificationDistributor> MakeDistributor()
{
    return RCPtr<LNotificationDistributor>(new LNotificationDistributor());
}

inline RCPtr<RecordingClient> MakeClient(const std::string& name, DeliveryLog* log,
                                         std::atomic<int>* destroyed = nullptr)
{
    return RCPtr<RecordingClient>(new RecordingClient(name, log, destroyed));
}

// Leaves notification pooling off after a test, as the process starts.
class PoolingGuard {
public:
    PoolingGuard() = default;
    // A destructor also runs when an ASSERT leaves the test early, so the next test still starts
    // with pooling off.
    ~PoolingGuard() { LNotification::EnablePooling(false); }
    // A copy would switch pooling off when it dies, possibly in the middle of a test, so copying
    // is ruled out.
    PoolingGuard(const PoolingGuard&) = delete;
    PoolingGuard& operator=(const PoolingGuard&) = delete;
};

} // namespace ZEKTest
