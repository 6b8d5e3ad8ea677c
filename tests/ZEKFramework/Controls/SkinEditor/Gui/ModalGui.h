// Modal dialogs of the editor answered with real input while their modal run
// goes on. DoModal keeps this thread in the dialog's own loop until the
// dialog ends, so the steps that answer it run inside that loop: the test
// application's idle pass, which every loop runs (the modal run's too),
// starts them once the dialog runs modally and is shown, and they turn the
// loop themselves while they wait. Their input goes through XTEST as a
// person's does: a click as soon as the dialog shows, keys once its window
// has the keyboard.
//
//   ModalGui modal(*app, *mInput);
//   ASSERT_TRUE(modal.Answer<LSomeDlg>([&] { ClickOn(*button); }, [&](LSomeDlg& dialog) {
//       ASSERT_TRUE(modal.TypeOver(*field, {XK_a}));
//       ASSERT_TRUE(modal.ClickOn(*ok));
//   }));
#pragma once

#include "../EditorSkinTestSupport.h"
#include "ListRows.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>

// Only the keysym names; Xlib's macros would break the headers above.
#include <X11/keysym.h>

namespace ZEK::Testing {

class ModalGui {
public:
    ModalGui(EditorTestApp& app, ZEK::Test::XTestInput& input) : mApp(app), mInput(input) {}
    ~ModalGui() { mApp.idleProbe = nullptr; }
    ModalGui(const ModalGui&) = delete;
    ModalGui& operator=(const ModalGui&) = delete;

    // Does open (input that makes the application run a dialog of class
    // Dialog modally), then steps(dialog) inside the dialog's modal run once
    // the dialog is shown; returns once the run has ended. A failure when no
    // such dialog came (another modal dialog running instead is cancelled
    // after the deadline) or when the steps left it running (it is then
    // cancelled); so the test goes on. A fatal failure inside steps ends
    // them.
    template <class Dialog, class Open, class Steps>
    ::testing::AssertionResult Answer(const Open& open, const Steps& steps)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        bool started = false;
        bool answered = false;
        bool cancelledOther = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        mApp.idleProbe = [&] {
            // Once: the steps turn the loop, whose idle passes come back here.
            if (started) {
                return;
            }
            Dialog* dialog = RunningModally<Dialog>();
            if (!dialog) {
                // Another dialog's run would hold the test up for good.
                if (LDialog* other = RunningModally<LDialog>(); other && std::chrono::steady_clock::now() > deadline) {
                    other->EndDialog(LDialog::kResultCancel);
                    cancelledOther = true;
                }
                return;
            }
            started = true;
            const RCPtr<Dialog> held(dialog);
            steps(*dialog);
            if (!dialog->IsEnded()) {
                result = ::testing::AssertionFailure() << "the steps left the dialog running";
                dialog->EndDialog(LDialog::kResultCancel);
            }
            answered = true;
        };
        open();
        const bool ran = RunUntil([&] { return answered; });
        mApp.idleProbe = nullptr;
        if (!ran) {
            return ::testing::AssertionFailure()
                   << "no modal dialog of the class came" << (cancelledOther ? "; another one was cancelled" : "")
                   << "; windows: " << DescribeWindows();
        }
        return result;
    }

    // Runs the application's loop (the modal run's, inside steps) until done
    // says so; false after its deadline.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*mApp.GetWindowBackend(), done);
    }

    // Moves the pointer to the middle of control; false when control is in
    // no system window.
    bool PointAt(const LControl& control)
    {
        const auto* window = WindowOf(control);
        if (!window) {
            return false;
        }
        const PointDouble origin = control.GetPositionInRoot();
        const RectDouble& rect = control.GetRect();
        return mInput.MoveTo(static_cast<ZEK::Test::XWindowId>(window->GetSystemWindowId()),
                             static_cast<int>(std::lround(origin.x + rect.width / 2)),
                             static_cast<int>(std::lround(origin.y + rect.height / 2)));
    }

    // Clicks the middle of control once no section of its window grows or
    // shrinks: pressed until its window has seen the press (a control took
    // the capture), released until the capture is given up. A failure when
    // either did not arrive or the press went outside control.
    ::testing::AssertionResult ClickOn(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        // A section still growing or shrinking on the clock moves what lies
        // below it: the press would land where the control no longer is.
        if (root && root->GetRootControl() && !RunUntil([&] { return !IsResizing(*root->GetRootControl()); })) {
            return ::testing::AssertionFailure() << "the window's sections kept growing or shrinking";
        }
        if (!root || !PointAt(control)) {
            return ::testing::AssertionFailure() << "the control is in no system window";
        }
        mInput.Press();
        if (!RunUntil([&] { return static_cast<bool>(root->GetCaptureControl()); })) {
            mInput.Release();
            return ::testing::AssertionFailure() << "the press did not arrive";
        }
        const ConstRCPtr<LControl> pressed = root->GetCaptureControl();
        mInput.Release();
        const auto within = [&](ConstRCPtr<LControl> at) {
            while (at && at.Get() != &control) {
                at = at->GetParent();
            }
            return static_cast<bool>(at);
        };
        if (!within(pressed)) {
            RunUntil([&] { return !root->GetCaptureControl(); });
            return ::testing::AssertionFailure() << "the press went to " << ToUtf8(pressed->GetName());
        }
        if (!RunUntil([&] { return !root->GetCaptureControl(); })) {
            return ::testing::AssertionFailure() << "the release did not arrive";
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks field, runs until it has the focus and its window the keyboard
    // (keys typed earlier would go to the window that had it), selects all
    // its text and types keys over it.
    ::testing::AssertionResult TypeOver(const LControl& field, std::initializer_list<unsigned long> keys)
    {
        if (::testing::AssertionResult clicked = ClickOn(field); !clicked) {
            return clicked;
        }
        if (!RunUntil([&] { return ContainsFocus(field) && HasKeyboard(field); })) {
            return ::testing::AssertionFailure() << "the field did not get the keyboard";
        }
        mInput.TapKey(XK_Home);
        mInput.TapKey(XK_End, ZEK::Test::kShift);
        for (const unsigned long key : keys) {
            mInput.TapKey(key);
        }
        return ::testing::AssertionSuccess();
    }

    // Opens the drop-down of combo with a click and clicks its row.
    ::testing::AssertionResult ChooseRow(const LComboBox& combo, std::int32_t row)
    {
        return ChooseComboRow(
            combo, row,
            [&](const LControl& control) {
                PointAt(control);
                mInput.Click();
            },
            [&](const auto& done) { return RunUntil(done); });
    }

private:
    // The dialog of class Dialog in a modal run, shown; null while there is
    // none.
    template <class Dialog>
    Dialog* RunningModally() const
    {
        for (std::uint32_t i = mApp.GetRootWindowCount(); i-- > 0;) {
            const ConstRCPtr<LRootWindow> root = mApp.GetRootWindowAt(i);
            const auto* dialog = root ? dynamic_cast<const Dialog*>(root->GetRootControl().Get()) : nullptr;
            const auto* window = dialog ? dynamic_cast<const OSWindow*>(root->GetWindowServices().Get()) : nullptr;
            if (window && window->IsModal() && window->GetPlatformWindow() &&
                window->GetPlatformWindow()->IsVisible()) {
                return const_cast<Dialog*>(dialog);
            }
        }
        return nullptr;
    }

    // Whether control or a control below it grows or shrinks on the clock.
    static bool IsResizing(const LControl& control)
    {
        if (control.IsExpanding(0) || control.IsExpanding(1) || control.IsCollapsing(0) || control.IsCollapsing(1)) {
            return true;
        }
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            const ConstRCPtr<LControl> child = control.GetChildAt(i);
            if (child && IsResizing(*child)) {
                return true;
            }
        }
        return false;
    }

    // Each root window's control name, and whether it runs modally and shows.
    std::string DescribeWindows() const
    {
        std::string out;
        for (std::uint32_t i = 0; i < mApp.GetRootWindowCount(); ++i) {
            const ConstRCPtr<LRootWindow> root = mApp.GetRootWindowAt(i);
            const ConstRCPtr<LControl> control = root ? root->GetRootControl() : nullptr;
            const auto* window = root ? dynamic_cast<const OSWindow*>(root->GetWindowServices().Get()) : nullptr;
            out += (i ? ", " : "") + (control ? ToUtf8(control->GetName()) : std::string("?"));
            out += window && window->IsModal() ? " (modal" : " (modeless";
            out += window && window->GetPlatformWindow() && window->GetPlatformWindow()->IsVisible() ? ", shown)"
                                                                                                     : ", hidden)";
        }
        return out;
    }

    // The system window that shows control; null for none.
    static const OSWindow* WindowOf(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        return root ? dynamic_cast<const OSWindow*>(root->GetWindowServices().Get()) : nullptr;
    }

    // Whether keys typed now reach the window of control: the window the
    // application takes keys in.
    static bool HasKeyboard(const LControl& control)
    {
        const OSWindow* window = WindowOf(control);
        return window && window->HasFocus();
    }

    // Whether control or one of its descendants has the focus.
    static bool ContainsFocus(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        for (const LControl* c = root ? root->GetFocusControl().Get() : nullptr; c; c = c->GetParent().Get()) {
            if (c == &control) {
                return true;
            }
        }
        return false;
    }

    EditorTestApp& mApp;
    ZEK::Test::XTestInput& mInput;
};

} // namespace ZEK::Testing
