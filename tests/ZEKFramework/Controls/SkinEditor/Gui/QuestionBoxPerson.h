// A person at the screen who answers question boxes with one key. A box runs
// while the test's thread is inside the program's loop, so the person works
// on a thread of its own with a connection of its own: it waits for a box
// titled caption, gives it the keyboard (as a window manager does; a box the
// keyboard has not reached yet would send the key elsewhere), taps the key
// once the keyboard is there and waits for the box to go, then answers the
// next box of that title the same way, until the test is done with it. One
// key a box: a second one could reach the window below once the box has
// gone. Every wait is bounded; a box the key did not end is closed, so the
// program goes on and the test fails.
#pragma once

#include "Support/Eventually.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace ZEK::Testing {

class QuestionBoxPerson {
public:
    QuestionBoxPerson(std::string caption, unsigned long key)
        : mThread([this, caption = std::move(caption), key] { Answer(caption, key); })
    {
    }
    ~QuestionBoxPerson() { Wait(); }
    QuestionBoxPerson(const QuestionBoxPerson&) = delete;
    QuestionBoxPerson& operator=(const QuestionBoxPerson&) = delete;

    // Ends the person's watch, once the boxes asked for have gone: how many
    // boxes came, each ended by the key; 0 when none came or one was not.
    int Wait()
    {
        mStop = true;
        if (mThread.joinable()) {
            mThread.join();
        }
        return mFailed ? 0 : mAnswered.load();
    }
    // How many boxes the key has ended so far.
    int Answered() const { return mAnswered.load(); }

private:
    void Answer(const std::string& caption, unsigned long key)
    {
        ZEK::Test::XConnection x;
        ZEK::Test::XTestInput keyboard(x);
        // A box may go between a look-up and the next request.
        const ZEK::Test::XErrorTrap trap(x);
        for (;;) {
            // The next box, until the test is done with the person.
            ZEK::Test::XWindowId box = 0;
            if (!ZEK::Test::Eventually(
                    [&] { return mStop || (box = ZEK::Test::FindViewableWindowNamed(x, caption)) != 0; }) ||
                box == 0) {
                return;
            }
            keyboard.Focus(box);
            bool ended = false;
            if (ZEK::Test::Eventually([&] { return HasKeyboard(x, box); })) {
                keyboard.TapKey(key);
                ZEK::Test::Sync(x);
                ended = ZEK::Test::Eventually([&] { return !ZEK::Test::IsWindowViewable(x, box); });
            }
            if (!ended) {
                mFailed = true;
                if (ZEK::Test::IsWindowViewable(x, box)) {
                    ZEK::Test::SendWindowManagerProtocol(x, box, "WM_DELETE_WINDOW");
                    ZEK::Test::Sync(x);
                }
                return;
            }
            ++mAnswered;
        }
    }

    // Whether the keyboard is in box or a window inside it.
    static bool HasKeyboard(ZEK::Test::XDisplay* display, ZEK::Test::XWindowId box)
    {
        for (ZEK::Test::XWindowId w = ZEK::Test::FocusedWindow(display); w > 1;
             w = ZEK::Test::ParentWindow(display, w)) {
            if (w == box) {
                return true;
            }
        }
        return false;
    }

    std::atomic<bool> mStop{false};
    std::atomic<bool> mFailed{false};
    std::atomic<int> mAnswered{0};
    std::thread mThread;
};

} // namespace ZEK::Testing
