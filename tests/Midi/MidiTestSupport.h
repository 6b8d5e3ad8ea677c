// Lets go of the shared MIDI object at the end of a test so that the next
// test starts with a fresh one.
#pragma once

#include "Midi/MidiCommInterface.h"
#include "Support/Eventually.h"

#include <chrono>
#include <thread>

namespace ZEK::Testing {

// Waits (bounded) until only the caller and the shared holder still hold the
// object, i.e. the capture pool has let go of every capture, then releases
// it: the object is destroyed on this thread. False when something else
// still held it after the wait.
inline bool ReleaseMidiComm(ConstRCPtr<LMidiCommInterface>& comm)
{
    if (!comm) {
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + ZEK::Test::kWaitDeadline;
    while (comm->GetRefCount() - comm->GetInternalRefCount() > 1 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool idle = comm->GetRefCount() - comm->GetInternalRefCount() == 1;
    comm.Reset();
    return idle;
}

} // namespace ZEK::Testing
