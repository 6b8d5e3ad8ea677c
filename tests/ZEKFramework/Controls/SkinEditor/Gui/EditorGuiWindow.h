// A window on the program's own X server whose root control is built from
// the generated editor skin, driven by real input through XTEST.
#pragma once

#include "Platform/Window/Window.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace ZEK::Testing {

class EditorGuiWindow : public ::testing::Test {
protected:
    // Builds and shows a window of width x height whose root control is the
    // editor skin's top-level control name; panelClass, when given, is the
    // class of a panel added to the skin as that top-level control.
    void OpenWindow(const char* name, const char* panelClass, std::int32_t width, std::int32_t height)
    {
        namespace Win = Platform::Window;
        mX = std::make_unique<ZEK::Test::XConnection>();
        mInput = std::make_unique<ZEK::Test::XTestInput>(*mX);
        nlohmann::json document = EditorSkinDocument::Load();
        ASSERT_FALSE(document.is_null());
        EditorSkinDocument::AddStandInSkins(document);
        if (panelClass) {
            EditorSkinDocument::AddTopLevel(document, name, panelClass, width, height);
        }
        mFactory = EditorSkinDocument::MakeFactory(EditorSkinDocument::Read(document));
        mApp = new TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, width, height};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(WString(name)), S_OK);
        ASSERT_TRUE(Root()->GetRootControl());
        mApp->active.insert(Root());
        mWindow->Show(true);
        ASSERT_TRUE(RunUntil([&] { return mWindow->HasFocus(); })) << "the window did not come up with the focus";
    }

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
    // The control holding the capture; null also once a click closed the window.
    ConstRCPtr<LControl> CaptureControl() const
    {
        return mWindow->GetRootWindow() ? mWindow->GetRootWindow()->GetCaptureControl() : nullptr;
    }
    RCPtr<LControl> Top() const { return ConstCastRCPtr(Root()->GetRootControl()); }

    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*mBackend, done);
    }

    // Moves the pointer to the middle of control (the rectangles of it and
    // its ancestors placed in their parents' client areas).
    void PointAt(const LControl& control)
    {
        double x = control.GetRect().width / 2;
        double y = control.GetRect().height / 2;
        for (const LControl* c = &control; c; c = c->GetParent().Get()) {
            if (c->GetParent()) {
                x += c->GetRect().x;
                y += c->GetRect().y;
            }
        }
        mInput->MoveTo(static_cast<ZEK::Test::XWindowId>(mWindow->GetSystemWindowId()), static_cast<int>(std::lround(x)),
                       static_cast<int>(std::lround(y)));
    }

    // Clicks control, pressed until the window has seen the press (a control
    // took the capture), then released until the capture is given up. False
    // when either did not arrive.
    ::testing::AssertionResult ClickOn(const LControl& control)
    {
        PointAt(control);
        mInput->Press();
        if (!RunUntil([&] { return static_cast<bool>(CaptureControl()); })) {
            mInput->Release();
            return ::testing::AssertionFailure() << "the press did not arrive";
        }
        mInput->Release();
        if (!RunUntil([&] { return !CaptureControl(); })) {
            return ::testing::AssertionFailure() << "the release did not arrive";
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<ZEK::Test::XConnection> mX;
    std::unique_ptr<ZEK::Test::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApp;
    std::unique_ptr<Platform::Window::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
};

} // namespace ZEK::Testing
