// One instance of the program per user. The first start takes a lock file in
// the application's folder of $XDG_RUNTIME_DIR, or of the temporary folder
// where there is none (the folder of the instance channel, mode 0700, see
// GetInstanceChannelPath; the file mode 0600) and holds it for the life of this
// object, which the start-up keeps until the process ends; the kernel lets it
// go when the process ends in any way. A later start hands its command line
// over the instance channel to the first, which brings its window to the
// front, and ends; a start that is to do its own work (unattended) hands
// nothing over and ends as busy instead.
//
// A first instance that holds the lock but listens on no channel (it runs
// unattended without a window, or is still starting) is never joined by a
// second full instance, since two programs must never write to one device at
// once: the later start waits for the lock or the channel up to a short time
// and then gives up as busy. An instance whose channel is there but takes no
// connection or gives no answer in time makes a later start give up at once,
// saying so.
//
// The lock descriptor is closed on exec, so no program the first instance
// starts keeps the lock after the instance has ended.
#pragma once

#include "Platform/InstanceChannel.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace ZEK::Platform {

class SingleInstance {
public:
    // How long a later start waits for a first instance that holds the lock
    // without listening.
    static constexpr std::chrono::milliseconds kBusyWait{3000};
    // How often it looks again meanwhile.
    static constexpr std::chrono::milliseconds kRetryInterval{20};

    // How a later start meets an instance that listens (one with its window).
    enum class Join {
        // It hands its command line over and ends (kHandedOver).
        kHandOver,
        // It hands nothing over and ends as busy at once: a start whose
        // caller waits for the outcome of its own work must not end as if it
        // had done it.
        kStayApart,
    };

    enum class Outcome {
        // This process holds the lock: it is the instance and goes on
        // starting (Listen once its window exists).
        kFirst,
        // The running instance took the command line: this process ends
        // with 0.
        kHandedOver,
        // The running instance kept the lock and did not listen for the
        // busy wait, does not answer on its channel, or listens while this
        // start stays apart: this process ends, GetMessage on standard
        // error, with a non-zero code.
        kBusy,
        // No lock can be taken here (a folder or lock file that is not this
        // user's own and private, ...): GetMessage says why.
        kFailed,
    };

    // applicationName names the folder: no "/", not empty. answerWait bounds
    // each attempt to reach the running instance over its channel. The
    // messages name the program by applicationName.
    explicit SingleInstance(std::string applicationName, std::chrono::milliseconds busyWait = kBusyWait,
                            std::chrono::milliseconds answerWait = kInstanceAnswerWait);
    // As above; the messages a person reads name the program by productName.
    SingleInstance(std::string applicationName, std::string productName, std::chrono::milliseconds busyWait = kBusyWait,
                   std::chrono::milliseconds answerWait = kInstanceAnswerWait);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // Stops listening, then lets the lock go.
    ~SingleInstance();

    // Takes the lock, or meets the instance holding it as join says (with
    // kHandOver commandLine, UTF-8, is handed over), waiting up to the busy
    // wait for either. A text the channel cannot carry (over
    // kInstanceMessageLimit bytes, or not UTF-8) is handed over empty: the
    // first instance still comes to the front. Once kFirst, later calls
    // answer kFirst at once.
    Outcome TryBecomeFirst(std::string_view commandLine, Join join = Join::kHandOver);

    // The first instance starts hearing later starts: onHandOver receives
    // each handed-over command line, as UTF-16 (empty: come to the front
    // only), on the channel's own thread; it queues the text for the UI
    // thread, which raises the main window. A connection gets
    // connectionDeadline to deliver its text. False, with GetMessage set,
    // without the lock or when the channel cannot be opened; true when it
    // listens already.
    bool Listen(InstanceChannelListener::MessageHandler onHandOver,
                std::chrono::milliseconds connectionDeadline = kInstanceConnectionDeadline);
    // Stops hearing later starts; the lock is kept.
    void StopListening();

    bool IsFirst() const { return mLock >= 0; }
    // Why the last step failed or this start is busy: one sentence for
    // standard error.
    const std::string& GetMessage() const { return mMessage; }
    // Where the lock lives; empty when the application name gives no place.
    const std::string& GetLockPath() const { return mLockPath; }

private:
    enum class LockResult { kTaken, kHeld, kError };
    LockResult TryLock();

    std::string mApplicationName;
    std::string mProductName;
    std::chrono::milliseconds mBusyWait;
    std::chrono::milliseconds mAnswerWait;
    std::string mChannelPath;
    std::string mLockPath;
    int mLock = -1;
    std::unique_ptr<InstanceChannelListener> mListener;
    std::string mMessage;
};

} // namespace ZEK::Platform
