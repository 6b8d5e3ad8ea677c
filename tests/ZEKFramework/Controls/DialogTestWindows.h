// Windows for the dialog tests over a window layer (in memory or the X
// server): an owner window at (100, 100, 400 x 300) whose plain top control
// records its presses in the log, and dialogs in windows it (or another
// window) owns, their standard buttons 60 x 20 in a row from (10, 10), 70
// apart. Every window made is destroyed after the test.
#pragma once

#include "Platform/Window/Window.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ControlsTestWindow.h"
#include "ZEKFramework/Controls/Dialog.h"

#include <functional>
#include <string>
#include <vector>

namespace ZEK::Testing {

class DialogTestWindows : public ControlsTestWindow {
protected:
    static constexpr std::int32_t kButtonStep = 70;

    // Makes and shows the owner window on backend, which must outlive the
    // test's windows.
    void OpenOwner(Platform::Window::Backend& backend)
    {
        mWindowBackend = &backend;
        mOwner = MakeWindow({100, 100, 400, 300}, nullptr);
        ASSERT_TRUE(mOwner);
        mOwnerTop = new Built<LControl>(nullptr, "ownerTop");
        mOwnerTop->Finish(mOwner->GetRootWindow());
        AddLooks(*mOwnerTop, 1);
        ASSERT_EQ(ConstCastRawPointer(mOwner->GetRootWindow())->SetRootControl(mOwnerTop), S_OK);
        Listen(*mOwnerTop, {u"NID_MOUSE_DOWN"});
        mOwner->Show(true);
    }

    void DestroyWindows()
    {
        for (const RCPtr<OSWindow>& window : mMade) {
            window->Destroy();
        }
        mMade.clear();
        mOwnerTop = nullptr;
        mOwner = nullptr;
    }

    RCPtr<OSWindow> MakeWindow(const Platform::Window::Rect& client, OSWindow* owner)
    {
        RCPtr<OSWindow> window(new OSWindow(*mWindowBackend));
        Platform::Window::WindowParams params;
        params.client = client;
        if (window->Create(params, owner) != S_OK || window->InitializeRenderer(kRendererGdiplus) != S_OK) {
            return nullptr;
        }
        mMade.push_back(window);
        return window;
    }

    // A dialog in a window owned by owner (the owner window when null), with
    // the standard buttons named: plain controls unless make gives one.
    struct Made {
        RCPtr<OSWindow> window;
        RCPtr<Built<LDialog>> dialog;
    };
    using MakeChild = std::function<RCPtr<LControl>(const RCPtr<LControl>& parent, const std::string& name)>;
    Made MakeDialog(std::vector<std::string> buttons, OSWindow* owner = nullptr,
                    const Platform::Window::Rect& client = {150, 150, 300, 100}, const MakeChild& make = {})
    {
        Made made;
        made.window = MakeWindow(client, owner ? owner : mOwner.Get());
        if (!made.window) {
            return made;
        }
        const ConstRCPtr<LRootWindow> root = made.window->GetRootWindow();
        made.dialog = new Built<LDialog>(nullptr, "dialog");
        LDialog* dialog = made.dialog.Get();
        made.dialog->makeChildren = [=] {
            double x = 10;
            for (const std::string& name : buttons) {
                RCPtr<LControl> child = make ? make(RCPtr<LControl>(dialog), name) : nullptr;
                if (!child) {
                    const RCPtr<Built<LControl>> plain(new Built<LControl>(RCPtr<LControl>(dialog), name.c_str()));
                    plain->Finish(root);
                    child = plain;
                }
                AddLooks(*child, dynamic_cast<LButton*>(child.Get()) ? LButton::kLookCount : 1);
                Place(*child, x, 10, 60, 20);
                x += kButtonStep;
            }
        };
        made.dialog->Finish(root);
        AddLooks(*made.dialog, 1);
        ConstCastRawPointer(root)->SetRootControl(made.dialog);
        Listen(*made.dialog, {u"NID_DIALOG_CLOSING", u"NID_DIALOG_CLOSED"});
        return made;
    }

    Platform::Window::Backend* mWindowBackend = nullptr;
    RCPtr<OSWindow> mOwner;
    RCPtr<Built<LControl>> mOwnerTop;
    std::vector<RCPtr<OSWindow>> mMade;
};

} // namespace ZEK::Testing
