/*
 * Decides at start-up whether this process is the one instance, using a file lock for ownership
 * and a channel for reaching the owner. The constructor only works out the two paths.
 * TryBecomeFirst then alternates between TryLock and the channel until one of them settles the
 * outcome or the busy wait is over. Listen works only after the lock is taken, and the lock stays
 * held through mLock until destruction. Steps that fail or end as busy leave their reason in
 * mMessage.
 */
#include "Platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace ZEK::Platform {

// The name is passed on twice, so it is copied rather than moved: a move for one argument could
// leave the other one empty.
SingleInstance::SingleInstance(std::string applicationName, std::chrono::milliseconds busyWait,
                               std::chrono::milliseconds answerWait)
    : SingleInstance(applicationName, applicationName, busyWait, answerWait)
{
}

SingleInstance::SingleInstance(std::string applicationName, std::string productName, std::chrono::milliseconds busyWait,
                               std::chrono::milliseconds answerWait)
    : mApplicationName(std::move(applicationName)), mProductName(std::move(productName)), mBusyWait(busyWait),
      mAnswerWait(answerWait)
{
    std::string error;
    mChannelPath = GetInstanceChannelPath(mApplicationName, error);
    // With no channel path, mLockPath stays empty too, which is how TryLock later knows that
    // construction failed.
    if (mChannelPath.empty()) {
        mMessage = "Cannot make sure that only one instance of " + mProductName + " runs: " + error + ".";
        return;
    }
    // The lock sits beside the channel: a channel path of /run/user/1000/app/c gives
    // /run/user/1000/app/lock.
    mLockPath = mChannelPath.substr(0, mChannelPath.rfind('/')) + "/lock";
}

SingleInstance::~SingleInstance()
{
    // The listener goes before the lock, so the next process to take the lock does not find this
    // one still listening.
    mListener.reset();
    if (mLock >= 0) {
        ::close(mLock);
    }
}

SingleInstance::LockResult SingleInstance::TryLock()
{
    // mMessage still holds the constructor's reason and is left as it is.
    if (mLockPath.empty()) {
        return LockResult::kError;
    }
    const auto fail = [this](const std::string& why) {
        mMessage = "Cannot make sure that only one instance of " + mProductName + " runs: " + why + ".";
        return LockResult::kError;
    };
    std::string error;
    // The folder must exist first, since O_CREAT makes the file but not its folder.
    if (!PrepareInstanceFolder(mLockPath.substr(0, mLockPath.rfind('/')), error)) {
        return fail(error);
    }
    // Closed on exec: a program started from here must not keep the lock.
    const int descriptor = ::open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    // A symbolic link at this path also ends here, because O_NOFOLLOW makes the open fail instead
    // of following it.
    if (descriptor < 0) {
        return fail("cannot open the lock file " + mLockPath + ": " + std::strerror(errno));
    }
    struct stat info{};
    // Checked on the open descriptor, so the file examined is the file that gets locked. The 0600
    // above applies only to a new file; an existing one with mode 0640 is refused, as 0640 & 077
    // leaves 040.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        ::close(descriptor);
        return fail("the lock file " + mLockPath + " is not a private file of this user");
    }
    int locked;
    do {
        // The lock belongs to this open file, not to the file's presence on disk, so a lock file
        // left behind by an ended process does not block a new start.
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        mLock = descriptor;
        return LockResult::kTaken;
    }
    // Saved first, because close may change errno.
    const int cause = errno;
    ::close(descriptor);
    if (cause == EWOULDBLOCK) {
        return LockResult::kHeld;
    }
    return fail("cannot lock " + mLockPath + ": " + std::strerror(cause));
}

SingleInstance::Outcome SingleInstance::TryBecomeFirst(std::string_view commandLine, Join join)
{
    if (mLock >= 0) {
        return Outcome::kFirst;
    }
    std::u16string unused;
    // The conversion serves only as a validity check; its result is not used.
    if (commandLine.size() > kInstanceMessageLimit || !ConvertStrictUtf8ToUtf16(commandLine, unused)) {
        commandLine = {};
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + mBusyWait;
    // Each round tries the lock again before the channel, because the holder may have ended or
    // begun to listen since the last round.
    for (;;) {
        switch (TryLock()) {
        case LockResult::kTaken:
            // An earlier call on this object may have left a busy or failure text.
            mMessage.clear();
            return Outcome::kFirst;
        case LockResult::kError:
            return Outcome::kFailed;
        case LockResult::kHeld:
            break;
        }
        // A refusal is an answer too: the instance listens, so it has its
        // window, and this start must not go on.
        const InstanceSendResult reached = join == Join::kHandOver
                                               ? SendToInstance(mChannelPath, commandLine, mAnswerWait)
                                               : ProbeInstance(mChannelPath, mAnswerWait);
        switch (reached) {
        case InstanceSendResult::kDelivered:
        case InstanceSendResult::kRefused:
            if (join == Join::kStayApart) {
                mMessage = "Another instance of " + mProductName +
                           " is running with its window open. This start was to work on its own (unattended) and "
                           "ends without doing anything, so that no two updates run at once; close that window and "
                           "start again.";
                return Outcome::kBusy;
            }
            mMessage.clear();
            return Outcome::kHandedOver;
        case InstanceSendResult::kNoAnswer:
            mMessage = "Another instance of " + mProductName + " is running but does not answer on " + mChannelPath +
                       " within " + std::to_string(mAnswerWait.count()) +
                       " ms; this start ends. If that instance hangs, end it and start again.";
            return Outcome::kBusy;
        // Leaves only the switch; the deadline check below decides whether another round follows.
        case InstanceSendResult::kNoListener:
            break;
        }
        const Clock::time_point now = Clock::now();
        // Tested after the attempts, so even a busy wait of 0 tries the lock and the channel once.
        if (now >= deadline) {
            mMessage = "Another instance of " + mProductName +
                       " is running without a window (an unattended update may be in progress) and did not let go "
                       "within " +
                       std::to_string(mBusyWait.count()) +
                       " ms; this start ends so that no two updates run at once. Try again when it has finished.";
            return Outcome::kBusy;
        }
        // The sleep is cut to the time left: with 5 ms to go it lasts about 5 ms instead of 20,
        // and one last round runs at the deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetryInterval, deadline - now));
    }
}

bool SingleInstance::Listen(InstanceChannelListener::MessageHandler onHandOver,
                            std::chrono::milliseconds connectionDeadline)
{
    // The listener already running keeps its handler; the one passed now is dropped.
    if (mListener) {
        return true;
    }
    if (mLock < 0) {
        mMessage = "Only the first instance of " + mProductName + " hears later starts.";
        return false;
    }
    std::string error;
    mListener = InstanceChannelListener::Start(mChannelPath, std::move(onHandOver), error, {}, connectionDeadline);
    if (!mListener) {
        mMessage = "Later starts of " + mProductName + " cannot reach this one: " + error + ".";
        return false;
    }
    return true;
}

void SingleInstance::StopListening()
{
    // mLock is untouched, so IsFirst stays true and Listen may be called again.
    mListener.reset();
}

} // namespace ZEK::Platform
