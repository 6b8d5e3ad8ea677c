// The application's event loop over the window layer. Each turn waits for an
// event or the tick, hands every queued event to its window, runs an idle
// pass and paints what was invalidated.
//
// The idle rule: while no event waits, the application's idle handler
// (LFrameworkApp::RunIdle) runs turn after turn with a count that rises from
// 0 until it answers that no work is left; then the loop waits for the next
// event or the tick. An event, or the tick ending a wait, starts the count
// again at 0. Without an application object the notification centres alone
// make the idle pass.
#pragma once

#include <cstdint>

namespace ZEK::Platform::Window {
class Backend;
}

namespace ZEK {

class MessageLoop {
public:
    // The tick that ends a wait, so work queued without an event is done.
    static constexpr std::int32_t kTickMilliseconds = 33;

    explicit MessageLoop(Platform::Window::Backend& backend) : mBackend(backend) {}
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // One turn: looks at the queued events while idle work is left, else
    // waits up to timeoutMs for one. False when the window layer was asked
    // to quit (the turn then only paints).
    bool RunOnce(std::int32_t timeoutMs = kTickMilliseconds);
    // Turns until the window layer is asked to quit, or until the
    // application is exiting and has no root window left.
    void Run();
    // The count the next idle pass gets, and whether it is to run.
    std::int32_t GetIdleCount() const { return mIdleCount; }
    bool IsIdleWorkLeft() const { return mIdleWanted; }

    // A turn of a loop just started: waits up to timeoutMs, hands the events
    // on, runs the first idle pass (count 0) and paints. False when asked to
    // quit.
    static bool RunSingleTurn(Platform::Window::Backend& backend, std::int32_t timeoutMs);

private:
    // The idle pass of the turn when wanted and not asked to quit, the
    // command lines handed over and the painting. Returns !quit.
    bool FinishTurn(bool quit);

    Platform::Window::Backend& mBackend;
    std::int32_t mIdleCount = 0;
    // A loop starts as after an event: its first turn runs an idle pass.
    bool mIdleWanted = true;
};

} // namespace ZEK
