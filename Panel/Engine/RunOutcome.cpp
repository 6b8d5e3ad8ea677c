#include "Panel/Engine/RunOutcome.h"

#include "Platform/Debug.h"
#include "Platform/Process.h"

#include <mutex>

namespace RunEnd {

namespace {

struct State {
    std::mutex lock;
    bool held = false;
    // Recorded and not yet written.
    std::string lastLine;
};

// Never destroyed: a thread may end the process while static objects go.
State& GetState()
{
    static State* state = new State;
    return *state;
}

// Writes the line kept, once; the lock is held.
void WriteKeptLine(State& state)
{
    if (!state.lastLine.empty()) {
        ZEK::Platform::WriteConsoleError(state.lastLine + "\n");
        state.lastLine.clear();
    }
}

} // namespace

void Set(RunOutcome outcome, std::string lastLine)
{
    State& state = GetState();
    std::lock_guard lock(state.lock);
    ZEK::Platform::SetExitCode(GetExitCode(outcome));
    state.lastLine = std::move(lastLine);
    if (!state.held) {
        WriteKeptLine(state);
    }
}

void HoldLastLine()
{
    State& state = GetState();
    std::lock_guard lock(state.lock);
    state.held = true;
}

std::int32_t Finish()
{
    State& state = GetState();
    std::lock_guard lock(state.lock);
    WriteKeptLine(state);
    return ZEK::Platform::GetExitCode();
}

void EndNow()
{
    State& state = GetState();
    // Held until the end: no other line comes after it.
    state.lock.lock();
    WriteKeptLine(state);
    ZEK::Platform::EndProcessNow(ZEK::Platform::GetExitCode());
}

void EndNowBySignal(int signal, const std::string& line)
{
    State& state = GetState();
    state.lock.lock();
    WriteKeptLine(state);
    ZEK::Platform::WriteConsoleError(line + "\n");
    ZEK::Platform::EndProcessNow(GetExitCode(RunOutcome::kSignalled) + signal);
}

} // namespace RunEnd
