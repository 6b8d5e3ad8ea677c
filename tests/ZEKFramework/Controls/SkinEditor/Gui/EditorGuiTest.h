// The skin editor's windows on the program's own X server: the headless
// fixture's application on the display server, with real input injected
// through XTEST and a loop that runs until a state is reached.
#pragma once

#include "../EditorSkinTestSupport.h"
#include "Platform/Window/MessageBox.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZEK::Testing {

class EditorGuiTest : public EditorSkinTest {
protected:
    bool IsHeadless() const override { return false; }

    void SetUp() override
    {
        mX = std::make_unique<ZEK::Test::XConnection>();
        mInput = std::make_unique<ZEK::Test::XTestInput>(*mX);
        // The reports the editor shows on this display are kept here, not
        // shown: a box would wait for a person. A test that wants the real
        // box puts the window layer's back.
        Platform::Window::SetMessageBoxPresenter(
            [this](const Platform::Window::MessageBoxRequest& request, std::string&) -> std::optional<std::int32_t> {
                reports.push_back(request.title + ": " + request.text);
                reportOwners.push_back(request.ownerWindow);
                return Platform::Window::kOkButtonId;
            });
        EditorSkinTest::SetUp();
    }
    void TearDown() override
    {
        EditorSkinTest::TearDown();
        Platform::Window::SetMessageBoxPresenter(nullptr);
        mInput.reset();
        mX.reset();
    }

    // The system window that shows control.
    static OSWindow* WindowOf(const LControl& control)
    {
        const ConstRCPtr<LRootWindow> root = control.GetRootWindow();
        return root ? dynamic_cast<OSWindow*>(ConstCastRawPointer(root->GetWindowServices())) : nullptr;
    }

    // Shows the window of control; true once it has the keyboard focus
    // (input is injected only then).
    bool ShowWithFocus(const LControl& control)
    {
        OSWindow* window = WindowOf(control);
        if (!window) {
            return false;
        }
        window->Show(true);
        return RunUntil([&] { return window->HasFocus(); });
    }

    // Moves the pointer to the middle of control.
    void PointAt(const LControl& control)
    {
        const PointDouble origin = control.GetPositionInRoot();
        const RectDouble& rect = control.GetRect();
        const ZEK::Test::PixelRect point{static_cast<int>(std::lround(origin.x + rect.width / 2)),
                                         static_cast<int>(std::lround(origin.y + rect.height / 2)), 1, 1};
        const ZEK::Test::PixelRect screen = ZEK::Test::InClientArea(*WindowOf(control), point);
        mInput->MoveTo(screen.x, screen.y);
    }

    // A click in the middle of control.
    void ClickOn(const LControl& control)
    {
        PointAt(control);
        mInput->Click();
    }

    // Runs the event loop until done says so; false after its deadline.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*app->GetWindowBackend(), done);
    }

    std::unique_ptr<ZEK::Test::XConnection> mX;
    std::unique_ptr<ZEK::Test::XTestInput> mInput;
    // The boxes asked for ("caption: text"), in order, and the window each
    // belonged to (its window-layer id).
    std::vector<std::string> reports;
    std::vector<std::uint64_t> reportOwners;
};

} // namespace ZEK::Testing
