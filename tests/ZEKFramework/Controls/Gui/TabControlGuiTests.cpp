// A tab control in a window on the program's own X server, clicked with real
// XTEST input: a click on a tab button shows that tab's page and hides the
// other, and the tab buttons show which tab is on.
// The window comes from fixtures/TabControl/Application.dsc, whose looks are
// solid colours, so the pages and buttons are read off the screen.

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Narrow.h"
#include "ZEKFramework/Controls/TabControl.h"

#include <memory>
#include <string>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

using Testing::Narrow;

// The colours of the fixture's looks.
constexpr std::uint32_t kTabControlGuiGrey = 0x404040; // the window
constexpr std::uint32_t kOff = 0xC00000;               // a tab button that is off
constexpr std::uint32_t kOn = 0x00C000;                // a tab button that is on
constexpr std::uint32_t kFirst = 0x0000C0;             // the first page
constexpr std::uint32_t kSecond = 0x00C0C0;            // the second page

// Where the fixture puts things, in client coordinates (300 x 200 window; the
// tab control at (10, 10), its buttons at its top, its pages 40 below).
constexpr Gui::PixelRect kFirstButton{14, 14, 72, 22};              // "first" is at (10, 10, 80, 30)
constexpr Gui::PixelRect kSecondButton{104, 14, 72, 22};            // "second" is at (100, 10, 80, 30)
constexpr Gui::PixelRect kPage{20, 60, 260, 120};                   // the pages are at (10, 50, 280, 140)
constexpr Gui::PixelRect kTabControlGuiBackground{190, 14, 90, 22}; // right of the buttons

class TabControlGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"TabControl", {u"TabGui.Window"}, 300, 200);
        ASSERT_FALSE(HasFatalFailure());
        mTabs = Child<LTabControl>("tabs");
        ASSERT_TRUE(mTabs);
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kTabControlGuiBackground, kTabControlGuiGrey); }));
    }
    void TearDown() override
    {
        mTabs = nullptr;
        FixtureWindowTest::TearDown();
    }

    // Clicks the middle of area (client coordinates).
    void ClickAt(Gui::PixelRect area)
    {
        const Gui::PixelRect screen = Gui::InClientArea(*mWindow, area);
        mInput->MoveTo(screen.x + screen.width / 2, screen.y + screen.height / 2);
        mInput->Click();
    }
    // The selected tab's page and buttons as the screen shows them.
    bool Shows(std::uint32_t page, std::uint32_t first, std::uint32_t second) const
    {
        return Solid(kPage, page) && Solid(kFirstButton, first) && Solid(kSecondButton, second);
    }

    RCPtr<LTabControl> mTabs;
};

TEST_F(TabControlGuiTest, AClickOnATabButtonShowsItsPage)
{
    ASSERT_EQ(Narrow(mTabs->GetSelectedTabName()), "first");
    // The selected tab's button is on from the start.
    ASSERT_TRUE(RunUntil([&] { return Shows(kFirst, kOn, kOff); }));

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
    ClickAt(kTabControlGuiBackground);
    EXPECT_TRUE(RunUntil([&] { return !Root()->GetCaptureControl(); }));
    EXPECT_EQ(Narrow(mTabs->GetSelectedTabName()), "second");
    EXPECT_TRUE(Shows(kSecond, kOff, kOn));
}

} // namespace
} // namespace ZEK
