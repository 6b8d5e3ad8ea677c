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
//       ASSERT_TRUE(modal.TypeInto(*field, {XK_a}));
//       ASSERT_TRUE(modal.ClickOn(*ok));
//   }));
#pragma once

#include "../EditorSkinTestSupport.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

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
    // such dialog came or when the steps left it running (it is then
    // cancelled, so that the test goes on); a fatal failure inside steps
    // ends them.
    template <class Dialog, class Open, class Steps>
    ::testing::AssertionResult Answer(const Open& open, const Steps& steps)
    {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        bool started = false;
        bool answered = false;
        mApp.idleProbe = [&] {
            // Once: the steps turn the loop, whose idle passes come back here.
            Dialog* dialog = started ? nullptr : RunningModally<Dialog>();
            if (!dialog) {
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
            return ::testing::AssertionFailure() << "no modal dialog of the class came";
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

    // Clicks the middle of control: pressed until its window has seen the
    // press (a control took the capture), released until the capture is
    // given up. A failure when either did not arrive.
    ::testing::AssertionResult ClickOn(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        const auto* window = root ? dynamic_cast<const OSWindow*>(root->GetWindowServices().Get()) : nullptr;
        if (!window) {
            return ::testing::AssertionFailure() << "the control is in no system window";
        }
        const PointDouble origin = control.GetPositionInRoot();
        const RectDouble& rect = control.GetRect();
        mInput.MoveTo(static_cast<ZEK::Test::XWindowId>(window->GetSystemWindowId()),
                      static_cast<int>(std::lround(origin.x + rect.width / 2)),
                      static_cast<int>(std::lround(origin.y + rect.height / 2)));
        mInput.Press();
        if (!RunUntil([&] { return static_cast<bool>(root->GetCaptureControl()); })) {
            mInput.Release();
            return ::testing::AssertionFailure() << "the press did not arrive";
        }
        mInput.Release();
        if (!RunUntil([&] { return !root->GetCaptureControl(); })) {
            return ::testing::AssertionFailure() << "the release did not arrive";
        }
        return ::testing::AssertionSuccess();
    }

    // Clicks field, runs until it has the focus and its window the keyboard
    // (keys typed earlier would go to the window that had it), and types
    // keys into it.
    ::testing::AssertionResult TypeInto(const LControl& field, std::initializer_list<unsigned long> keys)
    {
        if (::testing::AssertionResult clicked = ClickOn(field); !clicked) {
            return clicked;
        }
        if (!RunUntil([&] { return ContainsFocus(field) && HasKeyboard(field); })) {
            return ::testing::AssertionFailure() << "the field did not get the keyboard";
        }
        for (const unsigned long key : keys) {
            mInput.TapKey(key);
        }
        return ::testing::AssertionSuccess();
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

    // Whether keys typed now reach the window of control: the window the
    // application takes keys in.
    static bool HasKeyboard(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        const auto* window = root ? dynamic_cast<const OSWindow*>(root->GetWindowServices().Get()) : nullptr;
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
