// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP), taken on a
// thread of their own instead of ending the process wherever it stands. The
// program blocks them before it starts any thread (BlockTerminationSignals),
// so every thread inherits the block and no system call is interrupted by
// them; a watcher thread reads them from a signal descriptor and hands each
// to the program's handler, on that thread, outside any signal handler.
//
// While a deferral exists (a device is being written), a signal is held
// instead: one line on standard error says so, and the handler receives the
// signal once the last deferral has ended. The handler runs while no
// deferral can begin, so it may end the process at once (_exit).
//
// A write to a pipe whose reader has gone (a log reader ended with the
// terminal's Ctrl-C) fails with EPIPE instead of ending the program: the
// program ignores SIGPIPE (IgnoreBrokenPipes).
//
// Programs started from a blocked thread would inherit the block through
// exec, and the ignored SIGPIPE: UnblockTerminationSignalsInChild sets a
// spawn's attributes so that they do not.
#pragma once

#include <spawn.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ZEK::Platform {

// Blocks the three signals in the calling thread. The first thing main does,
// before any thread exists.
void BlockTerminationSignals();

// Ignores SIGPIPE for the whole process: a write to a pipe without a reader
// then fails quietly. The first thing main does, with BlockTerminationSignals.
void IgnoreBrokenPipes();

// The signal's name ("SIGTERM"); "signal N" for one without a name here.
std::string GetSignalName(int signal);

// The given spawn attributes start a program with no signal blocked and the
// three signals and SIGPIPE at their default action. False when they cannot be set.
bool UnblockTerminationSignalsInChild(posix_spawnattr_t& attributes);

class TerminationSignalWatcher {
public:
    // signal: the signal's number. held: it came while a deferral existed and
    // is handed on now that the last one has ended.
    using Handler = std::function<void(int signal, bool held)>;

    // Starts watching the blocked signals (also those already pending).
    // Null, with error set, when they cannot be watched. One watcher per
    // process.
    static std::unique_ptr<TerminationSignalWatcher> Start(Handler handler, std::string& error);
    TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
    TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;
    // Stops the thread; the signals stay blocked, so later ones wait unseen.
    ~TerminationSignalWatcher();

private:
    TerminationSignalWatcher(int signals, int wakeRead, Handler handler);
    void Run();
    // A signal that came now, or one held until the deferrals ended.
    void Deliver(int signal, bool held);

    int mSignals;
    int mWakeRead;
    Handler mHandler;
    std::thread mThread;
};

// While one exists, termination signals are held (see above). what names
// the work in the line on standard error ("the firmware upload"). Any
// thread; it may end on another thread than the one that made it.
class TerminationDeferral {
public:
    explicit TerminationDeferral(std::string what);
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;
    ~TerminationDeferral();
};

// Names the held work anew as it moves on to another stage (the upload has
// ended, the search for the restarted device runs); nothing while no
// deferral exists.
void RenameDeferredWork(std::string what);

// What the line on standard error names now; empty while no deferral exists.
std::string GetDeferredWork();

} // namespace ZEK::Platform
