// The popup menu on a real X server with real input injected through XTEST:
// a right click on a control with a context menu opens the menu at the
// pointer, resting on an item with items opens its submenu once the
// application clock has moved past the delay, and a click in the submenu
// hands the item's notification to the control and closes the menus.
// The window comes from fixtures/Menu/Application.dsc, whose looks are solid
// colours (the control green, menu rows white, the highlighted row blue).

#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Notification/Notification.h"

#include <memory>
#include <string>
#include <vector>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kOwner = 0x008000;
constexpr std::uint32_t kMenuGuiRow = 0xFFFFFF;
constexpr std::uint32_t kMenuGuiSelected = 0x0000C0;
constexpr int kMenuGuiRowHeight = 20;

// The control with the context menu; logs the activated items ("NID_X:row").
class MenuOwner : public LControl {
public:
    using LControl::LControl;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        if (const auto param = ConstRCPtr<LMenuActivationParam>::DynamicCast(notification->GetData())) {
            log.push_back(Testing::Narrow(notification->GetName()) + ":" + std::to_string(param->GetItemIndex()));
        }
        LControl::ReceiveNotification(distributor, notification);
    }
    std::vector<std::string> log;
};

class MenuGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"Menu", {u"MenuGui.Window"}, 300, 260);
        ASSERT_FALSE(HasFatalFailure());
        mOwner = Child<MenuOwner>("owner");
        ASSERT_TRUE(mOwner);
        ASSERT_EQ(mOwner->SetContextMenu(Menu()), S_OK);
        ASSERT_TRUE(ShowAndWait([&] { return Solid({30, 30, 20, 20}, kOwner); }));
    }
    void RegisterClasses(LControlFactory& factory) override
    {
        ASSERT_EQ(factory.RegisterControlClass(WString(u"MenuGui.Owner"), &LControl::Create<MenuOwner>), S_OK);
    }
    void TearDown() override
    {
        mOwner = nullptr;
        FixtureWindowTest::TearDown();
    }

    // Open, Recent > (One, Two, Three), Close.
    static RCPtr<LMenuDescriptor> Menu()
    {
        const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
        menu->InsertNewItem(0, WString(u"Open"), WString(u"NID_OPEN"), true, false);
        const RCPtr<LMenuItemDescriptor> recent(
            new LMenuItemDescriptor(WString(u"Recent"), WString(), true, false, false));
        recent->InsertNewItem(0, WString(u"One"), WString(u"NID_ONE"), true, false);
        recent->InsertNewItem(1, WString(u"Two"), WString(u"NID_TWO"), true, false);
        recent->InsertNewItem(2, WString(u"Three"), WString(u"NID_THREE"), true, false);
        menu->InsertItem(1, recent);
        menu->InsertNewItem(2, WString(u"Close"), WString(u"NID_CLOSE"), true, false);
        return menu;
    }

    RCPtr<LPopupMenu> ContextMenu() const
    {
        return RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(mOwner->GetChild(WString(u"contextMenu")).Get()));
    }
    // A point in the left part of a popup's row, away from its text.
    static Gui::PixelRect RowPoint(const LControl& popup, int row)
    {
        const PointDouble origin = popup.GetPositionInRoot();
        return {static_cast<int>(origin.x) + 8,
                static_cast<int>(origin.y) + row * kMenuGuiRowHeight + kMenuGuiRowHeight / 2, 1, 1};
    }
    // A strip along the bottom of a popup's row, right of its check box and
    // below its text.
    static Gui::PixelRect RowStrip(const LControl& popup, int row)
    {
        const PointDouble origin = popup.GetPositionInRoot();
        return {static_cast<int>(origin.x) + 20, static_cast<int>(origin.y) + row * kMenuGuiRowHeight + 18, 20, 2};
    }

    RCPtr<MenuOwner> mOwner;
};

TEST_F(MenuGuiTest, ARightClickOpensTheContextMenuWhichCascadesAndActivatesASubmenuItem)
{
    MoveTo({60, 40, 1, 1});
    mInput->Click(3);
    ASSERT_TRUE(RunUntil([&] {
        const RCPtr<LPopupMenu> popup = ContextMenu();
        return popup && popup->IsVisible() && Solid(RowStrip(*popup, 0), kMenuGuiRow) &&
               Solid(RowStrip(*popup, 2), kMenuGuiRow);
    }));
    const RCPtr<LPopupMenu> popup = ContextMenu();
    const PointDouble at = popup->GetPositionInRoot();
    EXPECT_EQ(static_cast<int>(at.x), 60);
    EXPECT_EQ(static_cast<int>(at.y), 40);
    EXPECT_EQ(popup->GetItemCount(), 3);

    // Resting on "Recent" highlights it; its submenu waits for the clock.
    MoveTo(RowPoint(*popup, 1));
    ASSERT_TRUE(RunUntil([&] { return popup->IsTimerArmed() && Solid(RowStrip(*popup, 1), kMenuGuiSelected); }));
    EXPECT_FALSE(popup->GetOpenSubmenu());
    mApp->now += LPopupMenu::kSubmenuDelay + 1;
    ASSERT_TRUE(RunUntil([&] {
        const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
        return submenu && submenu->IsVisible() && Solid(RowStrip(*submenu, 0), kMenuGuiRow) &&
               Solid(RowStrip(*submenu, 2), kMenuGuiRow);
    }));
    const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
    EXPECT_EQ(static_cast<int>(submenu->GetPositionInRoot().x), static_cast<int>(at.x + popup->GetRect().width));

    // Into the submenu and a click on "Two".
    MoveTo(RowPoint(*submenu, 1));
    ASSERT_TRUE(RunUntil([&] { return submenu->IsItemSelected(1) && Solid(RowStrip(*submenu, 1), kMenuGuiSelected); }));
    mInput->Click();
    ASSERT_TRUE(RunUntil([&] { return !mOwner->log.empty() && !ContextMenu() && Solid({62, 42, 30, 30}, kOwner); }));
    EXPECT_EQ(mOwner->log, std::vector<std::string>{"NID_TWO:1"});
    EXPECT_TRUE(popup->IsClosed());
}

TEST_F(MenuGuiTest, AClickOnAnotherControlClosesTheMenuAndActivatesNothing)
{
    MoveTo({60, 40, 1, 1});
    mInput->Click(3);
    ASSERT_TRUE(RunUntil([&] { return ContextMenu() && ContextMenu()->IsVisible(); }));
    const RCPtr<LPopupMenu> popup = ContextMenu();
    // A click on another control takes the focus from the menu.
    MoveTo({260, 50, 1, 1});
    mInput->Click();
    EXPECT_TRUE(RunUntil([&] { return !ContextMenu() && Solid({62, 42, 30, 30}, kOwner); }));
    EXPECT_TRUE(popup->IsClosed());
    EXPECT_TRUE(mOwner->log.empty());
}

} // namespace
} // namespace ZEK
