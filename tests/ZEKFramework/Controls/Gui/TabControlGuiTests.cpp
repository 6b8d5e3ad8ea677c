// A tab control in a window on the program's own X server, clicked with real
// XTEST input: a click on a tab button shows that tab's page and hides the
// other, and the tab buttons show which tab is on.
// The window comes from fixtures/TabControl/Application.dsc, whose looks are
// solid colours, so the pages and buttons are read off the screen.
#include "ZEKFramework/ControlBase/OSWindow.h"

#include <gtest/gtest.h>

#include "Support/Gui/Pixels.h"
#include "Support/Gui/WindowLoop.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <memory>
#include <string>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
namespace Gui = ZEK::Test;

using Testing::Narrow;

// The colours of the fixture's looks.
constexpr std::uint32_t kGrey = 0x404040;   // the window
constexpr std::uint32_t kOff = 0xC00000;    // a tab button that is off
constexpr std::uint32_t kOn = 0x00C000;     // a tab button that is on
constexpr std::uint32_t kFirst = 0x0000C0;  // the first page
constexpr std::uint32_t kSecond = 0x00C0C0; // the second page

// Where the fixture puts things, in client coordinates (300 x 200 window; the
// tab control at (10, 10), its buttons at its top, its pages 40 below).
constexpr Gui::PixelRect kFirstButton{14, 14, 72, 22};   // "first" is at (10, 10, 80, 30)
constexpr Gui::PixelRect kSecondButton{104, 14, 72, 22}; // "second" is at (100, 10, 80, 30)
constexpr Gui::PixelRect kPage{20, 60, 260, 120};        // the pages are at (10, 50, 280, 140)
constexpr Gui::PixelRect kBackground{190, 14, 90, 22};   // right of the buttons

class TabControlGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mX = std::make_unique<Gui::XConnection>();
        mInput = std::make_unique<Gui::XTestInput>(*mX);
        mFactory = ConstCastRCPtr(LControlFactory::Create(WString(u"TabControlGui")));
        const WString folder = File::JoinPath(WString(ZEK_CONTROLS_GUI_SKIN_FOLDER), WString(u"TabControl"));
        ASSERT_GE(mFactory->LoadApplication(folder, LStringTable::kEnglish), 0);
        ASSERT_EQ(RegisterControlsLibrary(*mFactory), S_OK);
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"TabGui.Window"), &LControl::Create<LControl>), S_OK);
        mApp = new Testing::TestApplication(mFactory);
        mApp->now = 100000;
        mBackend = Win::CreateDisplayBackend();
        ASSERT_TRUE(mBackend);

        mWindow = new OSWindow(*mBackend);
        Win::WindowParams params;
        params.client = {0, 0, 300, 200};
        ASSERT_EQ(mWindow->Create(params), S_OK);
        ASSERT_EQ(mWindow->InitializeRenderer(kRendererGdiplus), S_OK);
        ASSERT_EQ(Root()->CreateRootControl(WString(u"main")), S_OK);
        mApp->active.insert(Root());
        mTabs = RCPtr<LTabControl>(dynamic_cast<LTabControl*>(
            ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(u"tabs")).Get()));
        ASSERT_TRUE(mTabs);
        mWindow->Show(true);
        // Input is injected only once the window has the focus.
        RunUntil([&] { return mWindow->HasFocus() && Solid(kBackground, kGrey); });
        ASSERT_TRUE(mWindow->HasFocus());
        ASSERT_TRUE(Solid(kBackground, kGrey));
    }

    void TearDown() override
    {
        mTabs = nullptr;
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
    // Clicks the middle of area (client coordinates).
    void ClickAt(Gui::PixelRect area)
    {
        const Gui::PixelRect screen = Gui::InClientArea(*mWindow, area);
        mInput->MoveTo(screen.x + screen.width / 2, screen.y + screen.height / 2);
        mInput->Click();
    }
    // Whether area (client coordinates) shows rgb (0xRRGGBB), every pixel.
    ::testing::AssertionResult Solid(Gui::PixelRect area, std::uint32_t rgb) const
    {
        return Gui::IsSolidColour(*mX, mX->Root(), Gui::InClientArea(*mWindow, area), Gui::Rgb::FromHex(rgb));
    }
    // The selected tab's page and buttons as the screen shows them.
    bool Shows(std::uint32_t page, std::uint32_t first, std::uint32_t second) const
    {
        return Solid(kPage, page) && Solid(kFirstButton, first) && Solid(kSecondButton, second);
    }

    std::unique_ptr<Gui::XConnection> mX;
    std::unique_ptr<Gui::XTestInput> mInput;
    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApp;
    std::unique_ptr<Win::Backend> mBackend;
    RCPtr<OSWindow> mWindow;
    RCPtr<LTabControl> mTabs;
};

TEST_F(TabControlGuiTest, AClickOnATabButtonShowsItsPage)
{
    ASSERT_EQ(Narrow(mTabs->GetSelectedTabName()), "first");
    // The tab buttons start off; the first click switches one on.
    ASSERT_TRUE(RunUntil([&] { return Shows(kFirst, kOff, kOff); }));

    const struct {
        Gui::PixelRect button;
        const char* tab;
        std::uint32_t page;
        std::uint32_t first;
        std::uint32_t second;
    } clicks[] = {
        {kSecondButton, "second", kSecond, kOff, kOn},
        {kFirstButton, "first", kFirst, kOn, kOff},
        {kSecondButton, "second", kSecond, kOff, kOn},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.tab);
        ClickAt(click.button);
        EXPECT_TRUE(RunUntil([&] {
            return Narrow(mTabs->GetSelectedTabName()) == click.tab && Shows(click.page, click.first, click.second);
        }));
        EXPECT_TRUE(Solid(kPage, click.page));
        EXPECT_TRUE(Solid(kFirstButton, click.first));
        EXPECT_TRUE(Solid(kSecondButton, click.second));
        EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), click.tab);
    }
    // Off the buttons nothing changes.
    ClickAt(kBackground);
    EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl(); }));
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "second");
    EXPECT_TRUE(Shows(kSecond, kOff, kOn));
}

} // namespace
} // namespace ZEK
