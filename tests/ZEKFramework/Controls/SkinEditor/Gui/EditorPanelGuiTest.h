// A window on the program's own X server showing one editor panel of the
// editor's skin (see EditorPanelHost.h), driven by real input through XTEST.
#pragma once

#include "Platform/Window/Window.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Controls/SkinEditor/EditorPanelHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZEK::Testing {

class EditorPanelGuiTest : public ::testing::Test {
protected:
    // The editor skin's window colour.
    static constexpr std::uint32_t kWindowColour = 0xEEF1F5;

    // Builds and shows the window with the panel of panelClass; returns once
    // it has the focus.
    void OpenPanel(const std::string& panelClass, int width, int height)
    {
        namespace Win = Platform::Window;
        mX = std::make_unique<ZEK::Test::XConnection>();
        mInput = std::make_unique<ZEK::Test::XTestInput>(*mX);
        mFactory = MakeEditorPanelFactory(mFolder, panelClass, width, height);
        ASSERT_TRUE(mFactory);
        mApp = new TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);
        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, width + 16, height + 16};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(Root()->GetRootControl());
        mApp->active.insert(Root());
        mWindow->Show(true);
        // Input counts once the window has the focus and its first picture:
        // the host's margin in the editor's window colour.
        const ZEK::Test::PixelRect margin{0, 0, width + 16, 4};
        ASSERT_TRUE(RunUntil([&] {
            return mWindow->HasFocus() &&
                   ZEK::Test::IsSolidColour(*mX, mX->Root(), ZEK::Test::InClientArea(*mWindow, margin),
                                            ZEK::Test::Rgb::FromHex(kWindowColour));
        }));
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

    template <class T>
    RCPtr<T> PanelAs() const
    {
        return RCPtr<T>::Downcast(ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(u"panel")));
    }

    // Runs the event loop, the application clock following the wall clock
    // (timed openings move with it), until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return ZEK::Test::RunWindowLoopUntil(*mBackend, [&] {
            mApp->now += 16;
            return done();
        });
    }

    // Clicks the middle of control once it is shown.
    template <class T>
    void ClickOn(const RCPtr<T>& control)
    {
        ASSERT_TRUE(control);
        ASSERT_TRUE(RunUntil([&] { return control->GetRect().width > 0 && control->GetRect().height > 0; }));
        const PointDouble origin = control->GetPositionInRoot();
        const ZEK::Test::PixelRect point{static_cast<int>(origin.x + control->GetRect().width / 2),
                                         static_cast<int>(origin.y + control->GetRect().height / 2), 1, 1};
        const ZEK::Test::PixelRect screen = ZEK::Test::InClientArea(*mWindow, point);
        mInput->MoveTo(screen.x, screen.y);
        mInput->Click();
    }

    SkinTestFolder mFolder;
    std::unique_ptr<ZEK::Test::XConnection> mX;
    std::unique_ptr<ZEK::Test::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApp;
    std::unique_ptr<Platform::Window::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
};

} // namespace ZEK::Testing
