// A slider in a window on the program's Xvfb, dragged with the real pointer
// through XTEST: the thumb follows the pointer, shows its pressed look while
// held, and the value follows the thumb inside one capture bracket.
// The window comes from fixtures/Slider/Application.dsc, whose looks are
// solid colours. The program's other source registers the Xvfb server.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <gtest/gtest.h>

#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/NotificationCounter.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <memory>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

// The colours of the fixture's looks.
constexpr std::uint32_t kGrey = 0x404040;    // the window
constexpr std::uint32_t kIdle = 0xC00000;    // the thumb, not pressed
constexpr std::uint32_t kPressed = 0x00C000; // the thumb, pressed
constexpr std::uint32_t kTrack = 0x0000C0;   // the slider's body

// The slider is at (20, 40, 260, 20) of the 300 x 100 window; its thumb, 20 x
// 20, travels from x 0 to x 240 of the slider.
constexpr Gui::PixelRect kBackground{10, 75, 280, 20};
constexpr Gui::PixelRect kThumbAtStart{22, 42, 16, 16};
constexpr Gui::PixelRect kThumbHalfway{142, 42, 16, 16}; // the thumb at value 0.5
constexpr Gui::PixelRect kGrab{30, 50, 1, 1};            // the thumb's centre at value 0
constexpr Gui::PixelRect kHalfway{150, 50, 1, 1};

class SliderGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        mFactory = ConstCastRCPtr(LControlFactory::Create(WString(u"SliderGui")));
        ASSERT_GE(mFactory->LoadApplication(WString(ZEK_CONTROLS_GUI_SKIN_FOLDER "/Slider"), LStringTable::kEnglish),
                  0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Gui.Window"), &LControl::Create<LControl>), S_OK);
        mApp = new Testing::TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);

        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, 300, 100};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(Root()->GetRootControl());
        mApp->active.insert(Root());
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        ASSERT_TRUE(RunUntil([&] { return mWindow->HasFocus() && Solid(kBackground, kGrey); }));
        mSlider = RCPtr<LSlider>(
            dynamic_cast<LSlider*>(ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(u"slider")).Get()));
        ASSERT_TRUE(mSlider && mSlider->GetThumb());
    }

    void TearDown() override
    {
        mSlider = nullptr;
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

    // Runs the event loop until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return Gui::RunWindowLoopUntil(*mBackend, done);
    }
    void MoveTo(Gui::PixelRect point)
    {
        const Gui::PixelRect screen = Gui::InClientArea(*mWindow, point);
        mInput->MoveTo(screen.x, screen.y);
    }
    // Whether area (client coordinates) shows rgb (0xRRGGBB), every pixel.
    ::testing::AssertionResult Solid(Gui::PixelRect area, std::uint32_t rgb) const
    {
        return Gui::IsSolidColour(*mX, mX->Root(), Gui::InClientArea(*mWindow, area), Gui::Rgb::FromHex(rgb));
    }

    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<LSlider> mSlider;
};

TEST_F(SliderGuiTest, DraggingTheThumbWithThePointerMovesTheValue)
{
    ASSERT_TRUE(RunUntil([&] { return Solid(kThumbAtStart, kIdle) && Solid(kThumbHalfway, kTrack); }));
    RCPtr<Testing::NotificationCounter> captures(new Testing::NotificationCounter());
    ASSERT_EQ(mSlider->RegisterClient(captures, u"NID_VALUE_CHANGE_CAPTURE", 0), S_OK);

    MoveTo(kGrab);
    mInput->Press();
    ASSERT_TRUE(RunUntil([&] { return Root()->GetCaptureControl().Get() == mSlider->GetThumb().Get(); }));
    // Grabbed at its centre, the thumb's centre follows the pointer.
    MoveTo(kHalfway);
    EXPECT_TRUE(RunUntil([&] { return mSlider->GetNormalizedValue() == 0.5 && Solid(kThumbHalfway, kPressed); }))
        << "value " << mSlider->GetNormalizedValue();
    EXPECT_TRUE(mSlider->IsDragging());
    EXPECT_TRUE(Solid(kThumbAtStart, kTrack));
    EXPECT_EQ(mSlider->GetValue(), 63.5);

    mInput->Release();
    EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl() && Solid(kThumbHalfway, kIdle); }));
    EXPECT_FALSE(mSlider->IsDragging());
    EXPECT_EQ(mSlider->GetNormalizedValue(), 0.5);
    EXPECT_EQ(captures->count, 2) << "the drag's start and end";
    mSlider->UnregisterClientFromAll(captures);
}

} // namespace
} // namespace ZEK
