/*
 * Turns termination signals into calls of a handler on an ordinary thread, and holds them back
 * while work that must finish is running. The signals have to be blocked first; the watcher's
 * thread then reads them from a signal descriptor and passes each to Deliver. While a
 * TerminationDeferral exists, Deliver stores the first signal instead of calling the handler, and
 * the end of the last deferral wakes the watcher through a pipe to hand it on. One mutex-guarded
 * state, shared by the whole process, links the two sides.
 */
#include "Platform/TerminationSignals.h"

#include "Platform/Debug.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace ZEK::Platform {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Bytes on the watcher's wake pipe.
constexpr char kWakeStop = 's';
constexpr char kWakeHeld = 'h';

sigset_t TerminationSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kTerminationSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// What the watcher and the deferrals share, for the whole process.
struct DeferralState {
    std::mutex lock;
    int deferrals = 0;
    // The work of the latest deferral, for the line on standard error.
    std::string what;
    // The first signal that came during the deferrals; 0 for none.
    int held = 0;
    // The watcher's wake pipe; -1 while no watcher runs.
    int wakeWrite = -1;
};

// Never destroyed: a worker may end its deferral while the process exits.
DeferralState& State()
{
    static DeferralState* const state = new DeferralState();
    return *state;
}

void Wake(int descriptor, char byte)
{
    // Repeated only when a signal interrupts the write. The pipe does not block, so this is also
    // usable with the state's lock held.
    while (::write(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

// A signal descriptor receives only signals that are blocked, or their default action would end
// the process. New threads inherit the mask of their creator, so this belongs before any other
// thread is started.
void BlockTerminationSignals()
{
    const sigset_t set = TerminationSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void IgnoreBrokenPipes()
{
    ::signal(SIGPIPE, SIG_IGN);
}

std::string GetSignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signal);
    }
}

// A spawned program would inherit the blocked mask and an ignored SIGPIPE, and so could not be
// ended by SIGTERM in the usual way. The flags already set are read and kept; the new ones are
// added last, since the mask and the defaults take effect only through them.
bool UnblockTerminationSignalsInChild(posix_spawnattr_t& attributes)
{
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults = TerminationSignalSet();
    sigaddset(&defaults, SIGPIPE);
    short flags = 0;
    return posix_spawnattr_getflags(&attributes, &flags) == 0 && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setflags(&attributes,
                                    static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) == 0;
}

std::unique_ptr<TerminationSignalWatcher> TerminationSignalWatcher::Start(Handler handler, std::string& error)
{
    const sigset_t set = TerminationSignalSet();
    const int signals = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        error = std::string("no signal descriptor: ") + std::strerror(errno);
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        ::close(signals);
        return nullptr;
    }
    DeferralState& state = State();
    {
        std::lock_guard guard(state.lock);
        // One watcher per process: the state has room for a single wake pipe, and two readers
        // would take signals from each other.
        if (state.wakeWrite >= 0) {
            error = "the termination signals are watched already";
            ::close(signals);
            ::close(wake[0]);
            ::close(wake[1]);
            return nullptr;
        }
        state.wakeWrite = wake[1];
    }
    std::unique_ptr<TerminationSignalWatcher> watcher(
        new TerminationSignalWatcher(signals, wake[0], std::move(handler)));
    // The thread starts once the object is complete. The raw pointer stays valid when the
    // unique_ptr is moved, and the destructor joins the thread before the object goes.
    watcher->mThread = std::thread([raw = watcher.get()] { raw->Run(); });
    return watcher;
}

TerminationSignalWatcher::TerminationSignalWatcher(int signals, int wakeRead, Handler handler)
    : mSignals(signals), mWakeRead(wakeRead), mHandler(std::move(handler))
{
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    DeferralState& state = State();
    int wakeWrite;
    {
        std::lock_guard guard(state.lock);
        wakeWrite = state.wakeWrite;
        // Cleared under the lock, so no deferral that ends from now on writes to a descriptor
        // about to be closed.
        state.wakeWrite = -1;
    }
    Wake(wakeWrite, kWakeStop);
    // There is no thread to join when creating it threw in Start.
    if (mThread.joinable()) {
        mThread.join();
    }
    ::close(wakeWrite);
    ::close(mWakeRead);
    ::close(mSignals);
}

void TerminationSignalWatcher::Run()
{
    for (;;) {
        pollfd entries[2] = {{mSignals, POLLIN, 0}, {mWakeRead, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any other poll error ends the watching thread.
            return;
        }
        // The pipe is served before the signals, so a held signal is handed on ahead of one that
        // has just arrived.
        if (entries[1].revents != 0) {
            char bytes[16];
            bool held = false;
            ssize_t count;
            // Reads until the pipe is empty. Several held bytes lead to one Deliver call, and a
            // stop byte ends the thread at once, even with a held byte read before it.
            while ((count = ::read(mWakeRead, bytes, sizeof bytes)) > 0) {
                for (ssize_t k = 0; k < count; ++k) {
                    if (bytes[k] == kWakeStop) {
                        return;
                    }
                    held = held || bytes[k] == kWakeHeld;
                }
            }
            if (held) {
                Deliver(0, true);
            }
        }
        if ((entries[0].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            // The descriptor does not block, so the loop ends when no pending signal is left.
            while (::read(mSignals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                Deliver(static_cast<int>(info.ssi_signo), false);
            }
        }
    }
}

// The handler runs with the state's lock held, so it must not create or end a TerminationDeferral
// or call RenameDeferredWork or GetDeferredWork, which take the same lock.
void TerminationSignalWatcher::Deliver(int signal, bool held)
{
    DeferralState& state = State();
    std::lock_guard guard(state.lock);
    if (held) {
        // Handed on once, when the last deferral has ended.
        if (state.deferrals > 0 || state.held == 0) {
            return;
        }
        signal = state.held;
        state.held = 0;
    } else if (state.deferrals > 0) {
        // With SIGINT and then SIGTERM during one deferral, both are reported on standard error,
        // but only SIGINT is kept and later reaches the handler, with held true.
        if (state.held == 0) {
            state.held = signal;
        }
        WriteConsoleError(GetSignalName(signal) + " received while " + state.what +
                          " runs: it goes on to its end, then the program ends.\n");
        return;
    }
    mHandler(signal, held);
}

TerminationDeferral::TerminationDeferral(std::string what)
{
    DeferralState& state = State();
    std::lock_guard guard(state.lock);
    ++state.deferrals;
    // There is one text for all deferrals, so this replaces that of a deferral still running.
    state.what = std::move(what);
}

TerminationDeferral::~TerminationDeferral()
{
    DeferralState& state = State();
    std::lock_guard guard(state.lock);
    // Only the step from 1 to 0 wakes the watcher; with two deferrals, the first to end leaves the
    // signal held. Writing under the lock keeps the watcher's destructor from closing the pipe
    // meanwhile.
    if (--state.deferrals == 0 && state.held != 0 && state.wakeWrite >= 0) {
        Wake(state.wakeWrite, kWakeHeld);
    }
}

void RenameDeferredWork(std::string what)
{
    DeferralState& state = State();
    std::lock_guard guard(state.lock);
    // Without a deferral there is no work to name, and the text is dropped.
    if (state.deferrals > 0) {
        state.what = std::move(what);
    }
}

std::string GetDeferredWork()
{
    DeferralState& state = State();
    std::lock_guard guard(state.lock);
    // Returns a copy made under the lock, as another thread may rename the work right after.
    return state.deferrals > 0 ? state.what : std::string();
}

} // namespace ZEK::Platform
