// Polls a condition in tests that wait for another thread, bounded so that a
// fault fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <thread>

namespace ZEK::Test {

// True as soon as pred holds; false when it still does not after ten seconds.
template <class Pred>
bool Eventually(Pred pred)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ZEK::Test
