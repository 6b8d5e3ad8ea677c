// Polls a condition in tests that wait for another thread, bounded so that a
// fault fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <thread>

namespace ZEK::Test {

// How long a test waits for another thread before it counts as a fault. Only
// a fault waits this long, so it leaves room for a heavily loaded machine.
inline constexpr std::chrono::seconds kWaitDeadline{60};

// True as soon as pred holds; false when it still does not after kWaitDeadline.
template <class Pred>
bool Eventually(Pred pred)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ZEK::Test
