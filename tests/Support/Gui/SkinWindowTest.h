// A test fixture with a window on the program's own X server whose root
// control a control factory builds, driven by real input through XTEST and
// read back from the screen.
#pragma once

#include "Platform/Window/Window.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>

namespace ZEK::Testing {

class SkinWindowTest : public ::testing::Test {
protected:
    // Builds a window with a client area of width x height whose root
    // control is factory's top-level control rootName (of its current skin),
    // under a test application of that factory; it is not shown yet.
    void OpenWindowFrom(const RCPtr<LControlFactory>& factory, const WString& rootName, std::int32_t width,
                        std::int32_t height)
    {
        namespace Win = Platform::Window;
        if (!mX) {
            mX = std::make_unique<ZEK::Test::XConnection>();
            mInput = std::make_unique<ZEK::Test::XTestInput>(*mX);
        }
        mFactory = factory;
        mApp = new TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, width, height};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(rootName), S_OK);
        ASSERT_TRUE(Root()->GetRootControl());
        mApp->active.insert(Root());
    }

    // Shows the window and runs its loop until it has the focus (input is
    // injected only then) and ready holds.
    template <class Ready>
    ::testing::AssertionResult ShowAndWait(const Ready& ready)
    {
        mWindow->Show(true);
        if (!RunUntil([&] { return mWindow->HasFocus() && ready(); })) {
            return ::testing::AssertionFailure() << "the window did not come up with the focus and its first picture";
        }
        return ::testing::AssertionSuccess();
    }

    // Fixtures holding controls of the window release them first, then call this.
    void TearDown() override
    {
        if (mWindow) {
            mWindow->Destroy();
            mWindow = nullptr;
        }
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        mBackend.reset();
        mApp = nullptr;
        mFactory = nullptr;
        mInput.reset();
        mX.reset();
    }

    LRootWindow* Root() const { return ConstCastRawPointer(mWindow->GetRootWindow()); }

    // The root control's child name as a T; null when it is none.
    template <class T>
    RCPtr<T> Child(const char* name) const
    {
        const RCPtr<LControl> child = ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(name));
        return RCPtr<T>(dynamic_cast<T*>(child.Get()));
    }

    // Runs the event loop until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*mBackend, done);
    }

    // Pumps the window's events until a future of another thread is ready;
    // false after 10 s.
    template <class T>
    bool PumpUntilReady(const std::future<T>& future)
    {
        return RunUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }

    // Moves the pointer to the top-left corner of point (client coordinates).
    void MoveTo(ZEK::Test::PixelRect point)
    {
        const ZEK::Test::PixelRect screen = ZEK::Test::InClientArea(*mWindow, point);
        mInput->MoveTo(screen.x, screen.y);
    }

    // Whether area (client coordinates) shows rgb (0xRRGGBB), every pixel.
    ::testing::AssertionResult Solid(ZEK::Test::PixelRect area, std::uint32_t rgb) const
    {
        return ZEK::Test::IsSolidColour(*mX, mX->Root(), ZEK::Test::InClientArea(*mWindow, area),
                                        ZEK::Test::Rgb::FromHex(rgb));
    }

    std::unique_ptr<ZEK::Test::XConnection> mX;
    std::unique_ptr<ZEK::Test::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApp;
    std::unique_ptr<Platform::Window::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
};

} // namespace ZEK::Testing
