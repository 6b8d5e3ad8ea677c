// A radio-button panel in a window on the program's Xvfb, chosen from with
// the real keyboard through XTEST: Tab walks the buttons, Enter turns the
// focused one on and the others off, and the panel reports the choice once.
// The window comes from fixtures/RadioPanel/Application.dsc: three buttons,
// red while off and green while on. The program's other source registers
// the Xvfb server.
#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/NotificationCounter.h"
#include "ZEKFramework/Controls/RadioButtonPanel.h"

#include <X11/keysym.h>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kButtonOff = 0xC00000;
constexpr std::uint32_t kButtonOn = 0x00C000;
// The buttons' faces: the panel at (20, 30), the buttons at x 10, 90 and 170
// of it, 60 x 30.
constexpr Gui::PixelRect kFaces[] = {{35, 40, 50, 20}, {115, 40, 50, 20}, {195, 40, 50, 20}};

class RadioButtonPanelGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"RadioPanel", {u"Gui.Window"}, 300, 100);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([&] { return Solid(kFaces[0], kButtonOn); }));
        mPanel = Child<LRadioButtonPanel>("choice");
        ASSERT_TRUE(mPanel && mPanel->GetButtons().size() == 3);
    }
    void TearDown() override
    {
        mPanel = nullptr;
        FixtureWindowTest::TearDown();
    }

    // The picture shows button on alone on.
    bool Shows(std::size_t on) const
    {
        for (std::size_t i = 0; i < 3; ++i) {
            if (!Solid(kFaces[i], i == on ? kButtonOn : kButtonOff)) {
                return false;
            }
        }
        return true;
    }

    RCPtr<LRadioButtonPanel> mPanel;
};

TEST_F(RadioButtonPanelGuiTest, TabAndEnterChooseOneButton)
{
    const std::vector<RCPtr<LButton>>& buttons = mPanel->GetButtons();
    RCPtr<Testing::NotificationCounter> selections(new Testing::NotificationCounter());
    ASSERT_EQ(mPanel->RegisterClient(selections, u"NID_SELECTION_CHANGE", 0), S_OK);
    // Tab reaches the first button from wherever the focus starts.
    for (int i = 0; i < 4 && !buttons[0]->HasFocus(); ++i) {
        mInput->TapKey(XK_Tab);
        RunUntil([&] { return buttons[0]->HasFocus(); });
    }
    ASSERT_TRUE(buttons[0]->HasFocus());
    for (std::size_t next : {1u, 2u}) {
        mInput->TapKey(XK_Tab);
        ASSERT_TRUE(RunUntil([&] { return buttons[next]->HasFocus(); })) << next;
    }
    mInput->TapKey(XK_Return);
    // The simulated click ends on the application clock.
    EXPECT_TRUE(RunUntil([&] {
        mApp->now += 50;
        return buttons[2]->IsOn() && Shows(2);
    }));
    EXPECT_FALSE(buttons[0]->IsOn());
    EXPECT_FALSE(buttons[1]->IsOn());
    EXPECT_EQ(mPanel->GetSelection(), 2u);
    EXPECT_EQ(selections->count, 1);
    mPanel->UnregisterClientFromAll(selections);
}

} // namespace
} // namespace ZEK
