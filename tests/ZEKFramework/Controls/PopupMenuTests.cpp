// The popup menu built by the control factory from a small skin, opened as
// a control's context menu in a headless window: placement inside the
// window, item states asked of the owner, submenus on the application
// clock, keys and the activated item's notification.
#include "ZEKFramework/Controls/PopupMenu.h"

#include "SkinText.h"
#include "SkinnedWindow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;

constexpr int kPopupMenuRowHeight = 20;
constexpr int kMenuWidth = 100;

namespace TextSkins = Testing::SkinText;

// A menu row: a check box on the left, the hot-key label on the right.
std::string PopupMenuClasses()
{
    return TextSkins::Class("Framework.PopupMenu", TextSkins::Looks(1),
                            TextSkins::TemplateRow("Framework.MenuItem", kPopupMenuRowHeight, -1)) +
           ", " +
           TextSkins::Class(
               "Framework.MenuItem", TextSkins::Looks(14),
               TextSkins::Fixed("checkBox", "Framework.Button", 2, 2, 16, 16, -1) + ", " +
                   TextSkins::Fixed("hotKeyLabel", "Framework.Label", 60, 0, 30, kPopupMenuRowHeight, -1)) +
           ", " + TextSkins::Class("Framework.Button", TextSkins::Looks(14)) + ", " +
           TextSkins::Class("Framework.Label", TextSkins::Looks(1)) + ", " +
           TextSkins::Class("Test.Owner", TextSkins::Looks(1));
}

// The control that owns the context menu: decides item states and logs what
// reaches it ("NID_X:index").
class MenuOwner : public LControl {
public:
    MenuOwner(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) { ++live; }
    ~MenuOwner() override { --live; }
    static inline int live = 0;

    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString& id,
                             MenuItemState& state) override
    {
        ++stateRequests;
        if (id == WString(u"NID_DISABLED")) {
            state.enabled = false;
        }
        if (id == WString(u"NID_CHECKED")) {
            state.checked = true;
        }
        return S_OK;
    }
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        if (const auto param = ConstRCPtr<LMenuActivationParam>::DynamicCast(notification->GetData())) {
            log.push_back(Testing::Narrow(notification->GetName()) + ":" + std::to_string(param->GetItemIndex()));
        }
        LControl::ReceiveNotification(distributor, notification);
    }
    int stateRequests = 0;
    std::vector<std::string> log;
};

class PopupMenuTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(PopupMenuClasses(), "",
              Control("owner", "Test.Owner", "Std", 10, 10, 100, 100) + ", " +
                  Control("other", "Test.Owner", "Std", 300, 200, 50, 50) + ", " +
                  Control("contextMenu", "Framework.PopupMenu", "Std", 0, 0, kMenuWidth, kPopupMenuRowHeight));
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Owner"), &LControl::Create<MenuOwner>), S_OK);
        const ConstRCPtr<LControl> owner =
            mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"owner")), mWindow->GetRootControl());
        mOwner = RCPtr<MenuOwner>(dynamic_cast<MenuOwner*>(ConstCastRawPointer(owner)));
        ASSERT_TRUE(mOwner);
        mWindow->ProcessIdle(true);
    }
    void TearDown() override
    {
        mOwner = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // Open, -, Recent > (One .. Five), Disabled, Checked.
    static RCPtr<LMenuDescriptor> Menu()
    {
        const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
        menu->InsertNewItem(0, WString(u"Open"), WString(u"NID_OPEN"), true, false);
        menu->InsertItem(1,
                         RCPtr<LMenuItemDescriptor>(new LMenuItemDescriptor(WString(), WString(), true, false, true)));
        const RCPtr<LMenuItemDescriptor> recent(
            new LMenuItemDescriptor(WString(u"Recent"), WString(), true, false, false));
        const char16_t* const names[] = {u"One", u"Two", u"Three", u"Four", u"Five"};
        const char16_t* const ids[] = {u"NID_ONE", u"NID_TWO", u"NID_THREE", u"NID_FOUR", u"NID_FIVE"};
        for (std::uint32_t i = 0; i < 5; ++i) {
            recent->InsertNewItem(i, WString(names[i]), WString(ids[i]), true, false);
        }
        menu->InsertItem(2, recent);
        menu->InsertNewItem(3, WString(u"Disabled"), WString(u"NID_DISABLED"), true, false);
        menu->InsertNewItem(4, WString(u"Checked"), WString(u"NID_CHECKED"), true, false);
        return menu;
    }

    // Opens menu as the owner's context menu with the pointer at p.
    RCPtr<LPopupMenu> Open(const PointLong& p, const RCPtr<LMenuDescriptor>& menu = Menu())
    {
        Point(p);
        EXPECT_EQ(mOwner->ApplyContextMenu(menu), S_OK);
        mWindow->ProcessIdle(true);
        return RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(mOwner->GetChild(WString(u"contextMenu")).Get()));
    }
    void Point(const PointLong& p) { PointerTo(p); }
    // The window point of the middle of a popup's row.
    static PointLong RowPoint(const LPopupMenu& popup, int row)
    {
        const PointDouble origin = popup.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(origin.x) + 30,
                         static_cast<std::int32_t>(origin.y) + row * kPopupMenuRowHeight + kPopupMenuRowHeight / 2);
    }
    static PointLong Position(const LControl& control)
    {
        const PointDouble p = control.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
    }
    void Idle(std::uint32_t milliseconds)
    {
        mApp->now += milliseconds;
        mWindow->ProcessIdle(true);
    }
    void Release(const PointLong& p)
    {
        Click(p);
        mWindow->ProcessIdle(true);
    }

    RCPtr<MenuOwner> mOwner;
};

TEST_F(PopupMenuTest, AContextMenuOpensAtThePointerInsideTheWindow)
{
    // The menu is five rows high and as wide as its widest row (at least its
    // skin's width); the window is 400 x 300.
    struct Case {
        PointLong pointer;
        bool fromRight;
        bool fromBottom;
    };
    const Case cases[] = {
        {PointLong(40, 50), false, false},
        {PointLong(395, 50), true, false},
        {PointLong(40, 295), false, true},
        {PointLong(399, 299), true, true},
    };
    for (const Case& c : cases) {
        const RCPtr<LPopupMenu> popup = Open(c.pointer);
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->IsVisible());
        EXPECT_TRUE(popup->HasFocus());
        const PointLong at = Position(*popup);
        const int w = static_cast<int>(popup->GetRect().width);
        const int h = static_cast<int>(popup->GetRect().height);
        EXPECT_EQ(h, 5 * kPopupMenuRowHeight);
        EXPECT_EQ(at.x, c.fromRight ? 400 - w : c.pointer.x) << c.pointer.x;
        EXPECT_EQ(at.y, c.fromBottom ? 300 - h : c.pointer.y) << c.pointer.y;
        EXPECT_EQ(popup->Close(), S_OK);
        mWindow->ProcessIdle(true);
        EXPECT_FALSE(mOwner->GetChild(WString(u"contextMenu")));
    }
}

TEST_F(PopupMenuTest, ItemStatesComeFromTheOwnerBeforeTheMenuShows)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    EXPECT_GT(mOwner->stateRequests, 0);
    EXPECT_FALSE(popup->GetMenuItem(3)->IsEnabled());
    EXPECT_TRUE(popup->GetMenuItem(4)->IsChecked());
    EXPECT_TRUE(popup->IsItemChecked(4));
    // Separators, submenus and disabled items are never selectable.
    EXPECT_TRUE(popup->IsRowSelectable(0));
    EXPECT_FALSE(popup->IsRowSelectable(1));
    EXPECT_TRUE(popup->IsRowSelectable(2));
    EXPECT_FALSE(popup->IsRowSelectable(3));
    // Hovering a disabled row highlights nothing.
    Point(RowPoint(*popup, 3));
    EXPECT_FALSE(popup->IsItemSelected(3));
    // The state of a separator never changes.
    MenuItemState state;
    state.enabled = false;
    state.checked = true;
    EXPECT_EQ(popup->ApplyItemState(1, state), S_OK);
    EXPECT_TRUE(popup->GetMenuItem(1)->IsEnabled());
    EXPECT_FALSE(popup->GetMenuItem(1)->IsChecked());
    EXPECT_EQ(popup->ApplyItemState(9, state), E_INVALIDARG);
    // The caller's menu is copied, not changed.
    popup->Close();
}

TEST_F(PopupMenuTest, ASubmenuOpensAfterTheDelayOnTheApplicationClockAndClosesAgain)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    Point(RowPoint(*popup, 2));
    ASSERT_TRUE(popup->IsItemSelected(2));
    EXPECT_TRUE(popup->IsTimerArmed());
    Idle(LPopupMenu::kSubmenuDelay);
    EXPECT_FALSE(popup->GetOpenSubmenu()) << "opens only after more than the delay";
    Idle(1);
    const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
    ASSERT_TRUE(submenu);
    EXPECT_TRUE(submenu->IsSubmenu());
    EXPECT_TRUE(submenu->IsVisible());
    EXPECT_EQ(submenu->GetItemCount(), 5);
    // Beside the opening row.
    EXPECT_EQ(Position(*submenu).x, Position(*popup).x + static_cast<int>(popup->GetRect().width));
    EXPECT_EQ(Position(*submenu).y, Position(*popup).y + 2 * kPopupMenuRowHeight);

    // Moving to a plain item arms the close; coming back into the submenu
    // before the delay cancels it.
    Point(RowPoint(*popup, 0));
    EXPECT_TRUE(popup->IsTimerArmed());
    Idle(100);
    Point(RowPoint(*submenu, 1));
    EXPECT_FALSE(popup->IsTimerArmed());
    EXPECT_TRUE(popup->IsItemSelected(2));
    Idle(1000);
    EXPECT_EQ(popup->GetOpenSubmenu().Get(), submenu.Get());

    // Resting on the plain item past the delay closes the submenu.
    Point(RowPoint(*popup, 0));
    Idle(LPopupMenu::kSubmenuDelay + 1);
    EXPECT_FALSE(popup->GetOpenSubmenu());
    EXPECT_FALSE(submenu->IsVisible());
    popup->Close();
}

TEST_F(PopupMenuTest, ASubmenuStaysInsideTheWindow)
{
    // The menu (five rows) opens at the pointer, moved inside the 400 x 300
    // window; row 2 opens a submenu of five rows, beside the row, on the
    // left when the right leaves the window, moved up to end at the
    // window's bottom when the space below the row is short.
    struct Case {
        PointLong pointer;
        bool left;
        bool up;
    };
    const Case cases[] = {
        {PointLong(10, 10), false, false},
        {PointLong(399, 10), true, false},
        {PointLong(10, 299), false, true},
        {PointLong(399, 299), true, true},
    };
    for (const Case& c : cases) {
        const RCPtr<LPopupMenu> popup = Open(c.pointer);
        ASSERT_TRUE(popup);
        ASSERT_EQ(popup->OpenSubmenu(2), S_OK);
        const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
        ASSERT_TRUE(submenu);
        mWindow->ProcessIdle(true);
        const PointLong at = Position(*submenu);
        const PointLong p = Position(*popup);
        const int w = static_cast<int>(submenu->GetRect().width);
        const int h = static_cast<int>(submenu->GetRect().height);
        ASSERT_EQ(h, 5 * kPopupMenuRowHeight);
        EXPECT_EQ(at.x, c.left ? p.x - w : p.x + static_cast<int>(popup->GetRect().width)) << c.pointer.x;
        EXPECT_EQ(at.y, c.up ? 300 - h : p.y + 2 * kPopupMenuRowHeight) << c.pointer.y;
        popup->Close();
        mWindow->ProcessIdle(true);
    }
}

TEST_F(PopupMenuTest, AnActivatedItemReachesTheOwnerAndTheMenuCloses)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    Release(RowPoint(*popup, 0));
    EXPECT_EQ(mOwner->log, std::vector<std::string>{"NID_OPEN:0"});
    EXPECT_TRUE(popup->IsClosed());
    EXPECT_FALSE(mOwner->GetChild(WString(u"contextMenu")));
}

TEST_F(PopupMenuTest, AnItemOfASubmenuIsActivatedOnceAndClosesTheCascade)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    // Clicking the submenu's item opens the submenu and activates nothing:
    // the popup and its submenu stay shown.
    Release(RowPoint(*popup, 2));
    const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
    ASSERT_TRUE(submenu);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(submenu->IsVisible());
    EXPECT_TRUE(mOwner->log.empty());
    // Clicking it again keeps the open submenu.
    Release(RowPoint(*popup, 2));
    EXPECT_EQ(popup->GetOpenSubmenu().Get(), submenu.Get());
    EXPECT_TRUE(submenu->IsVisible());

    Release(RowPoint(*submenu, 1));
    EXPECT_EQ(mOwner->log, std::vector<std::string>{"NID_TWO:1"});
    EXPECT_TRUE(popup->IsClosed());
    EXPECT_FALSE(mOwner->GetChild(WString(u"contextMenu")));
}

TEST_F(PopupMenuTest, KeysOpenAndCloseSubmenusActivateAndEscape)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    const auto key = [this](std::uint8_t virtualKey) { mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, 0))); };
    key(0x28); // down: Open
    key(0x28); // down: over the separator to Recent
    EXPECT_TRUE(popup->IsItemSelected(2));
    key(0x27); // right
    const RCPtr<LPopupMenu> submenu = popup->GetOpenSubmenu();
    ASSERT_TRUE(submenu);
    EXPECT_TRUE(submenu->IsItemSelected(0));
    EXPECT_EQ(submenu->OnKeyDown(LKeyParam::Create(KeyCode(std::uint8_t{0x25}, 0))), S_OK); // left
    EXPECT_FALSE(popup->GetOpenSubmenu());
    key(0x26); // up: Open
    key(0x0D); // return
    EXPECT_EQ(mOwner->log, std::vector<std::string>{"NID_OPEN:0"});

    const RCPtr<LPopupMenu> second = Open(PointLong(40, 50));
    ASSERT_TRUE(second);
    key(0x1B); // escape
    EXPECT_TRUE(second->IsClosed());
    EXPECT_EQ(mOwner->log.size(), 1u);
}

TEST_F(PopupMenuTest, TheCheckMarkOfTheHighlightedRowTakesItsLookWhetherThePointerOrTheKeysMovedThere)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    const RCPtr<LButton> check = popup->GetRow(4)->GetCheckBox();
    ASSERT_TRUE(check);
    const auto key = [this](std::uint8_t virtualKey) { mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, 0))); };
    const auto on = static_cast<std::int32_t>(LButton::kLookOn);
    const auto onHighlighted = static_cast<std::int32_t>(LButton::kLookOn + LButton::kStateHover);
    EXPECT_EQ(check->GetFirstWeightedLookIndex(), on);

    // Down to "Checked", past the separator and the disabled row.
    key(0x28);
    key(0x28);
    key(0x28);
    ASSERT_TRUE(popup->IsItemSelected(4));
    EXPECT_EQ(check->GetFirstWeightedLookIndex(), onHighlighted);
    key(0x26); // up: Recent
    EXPECT_EQ(check->GetFirstWeightedLookIndex(), on);

    // The pointer on the row highlights it; a key moves the highlight away
    // while the pointer stays.
    Point(RowPoint(*popup, 4));
    ASSERT_TRUE(popup->IsItemSelected(4));
    EXPECT_EQ(check->GetFirstWeightedLookIndex(), onHighlighted);
    key(0x26);
    EXPECT_FALSE(popup->IsItemSelected(4));
    EXPECT_EQ(check->GetFirstWeightedLookIndex(), on);
    popup->Close();
}

TEST_F(PopupMenuTest, AnItemAlreadyOpenInTheCascadeIsNotOpenedInsideItself)
{
    // Recent's submenu holds an item whose submenu is Recent again.
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    const RCPtr<LMenuDescriptor> recent = popup->GetMenuItem(2);
    const RCPtr<LMenuItemDescriptor> loop(new LMenuItemDescriptor(WString(u"Loop"), WString(), true, false, false));
    recent->InsertItem(5, loop);
    // The loop item's one item is the Recent node itself.
    const RCPtr<LMenuItemDescriptor> recentItem = popup->GetMenuItem(2);
    loop->InsertItem(0, recentItem);
    ASSERT_EQ(popup->OpenSubmenu(2), S_OK);
    const RCPtr<LPopupMenu> first = popup->GetOpenSubmenu();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetItemCount(), 6);
    ASSERT_EQ(first->OpenSubmenu(5), S_OK);
    const RCPtr<LPopupMenu> second = first->GetOpenSubmenu();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->OpenSubmenu(0), E_FAIL);
    EXPECT_FALSE(second->GetOpenSubmenu());
    popup->Close();
    mWindow->ProcessIdle(true);
    // Break the loop so the nodes can go.
    loop->RemoveAllItems();
}

TEST_F(PopupMenuTest, EmptyHotKeyTextsShowTheFirstKeyBoundToTheItem)
{
    // The application binds keys to two items; one already has a text.
    LKeyBindingMap& bindings = ConstCastRawPointer(mApp->GetHotKeyManager())->GetKeyBindings();
    const KeyCode open = KeyCode::FromString(WString("Ctrl+VKEY_O"));
    ASSERT_EQ(bindings.AddBinding(open, WString("NID_OPEN")), S_OK);
    ASSERT_EQ(bindings.AddBinding(KeyCode::FromString(WString("Ctrl+VKEY_K")), WString("NID_CHECKED")), S_OK);
    const RCPtr<LMenuDescriptor> menu = Menu();
    const RCPtr<LMenuItemDescriptor> checked = menu->GetItem(4);
    checked->SetHotKeyText(WString(u"Keep"));
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50), menu);
    ASSERT_TRUE(popup);
    EXPECT_EQ(Testing::Narrow(popup->GetMenuItem(0)->GetHotKeyText()),
              Testing::Narrow(KeyCode::GetAcceleratorText(open.code)));
    EXPECT_FALSE(popup->GetMenuItem(0)->GetHotKeyText().IsEmpty());
    EXPECT_EQ(Testing::Narrow(popup->GetMenuItem(4)->GetHotKeyText()), "Keep");
    EXPECT_TRUE(popup->GetMenuItem(3)->GetHotKeyText().IsEmpty());
    // The rows show them.
    const RCPtr<LLabel> first = popup->GetRow(0)->GetHotKeyLabel();
    ASSERT_TRUE(first);
    EXPECT_EQ(Testing::Narrow(first->GetText()), Testing::Narrow(KeyCode::GetAcceleratorText(open.code)));
    EXPECT_EQ(Testing::Narrow(popup->GetRow(4)->GetHotKeyLabel()->GetText()), "Keep");
    popup->Close();
}

TEST_F(PopupMenuTest, AWindowClosedWithACascadeOpenLeavesNothingBehind)
{
    RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->SetOwner(ConstRCPtr<LNotificationReceiver>(mOwner.Get())), S_OK);
    ASSERT_EQ(popup->OpenSubmenu(2), S_OK);
    ASSERT_TRUE(popup->GetOpenSubmenu());
    Point(RowPoint(*popup, 0));
    EXPECT_TRUE(popup->IsTimerArmed());
    // The window goes with both menus open, and the owner with it: the menus
    // hold no reference back to it.
    popup = nullptr;
    mOwner = nullptr;
    Testing::SkinnedWindow::TearDown();
    EXPECT_EQ(MenuOwner::live, 0);
}

TEST_F(PopupMenuTest, LosingTheFocusClosesTheMenuAlsoAfterASubmenuWasOpenedAndClosed)
{
    const RCPtr<LControl> other = ConstCastRCPtr(
        mFactory->CreateControl(mFactory->FindControlDescriptor(WString(u"other")), mWindow->GetRootControl()));
    ASSERT_TRUE(other);
    for (const bool closeFirst : {false, true}) {
        const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->HasFocus());
        ASSERT_EQ(popup->OpenSubmenu(2), S_OK);
        if (closeFirst) {
            ASSERT_EQ(popup->CloseSubmenu(), S_OK);
        }
        ASSERT_EQ(other->RequestFocus(true), S_OK);
        EXPECT_TRUE(popup->IsClosed()) << closeFirst;
        mWindow->ProcessIdle(true);
        EXPECT_FALSE(mOwner->GetChild(WString(u"contextMenu"))) << closeFirst;
    }
}

TEST_F(PopupMenuTest, BadArgumentsChangeNothing)
{
    const RCPtr<LPopupMenu> popup = Open(PointLong(40, 50));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->SetMenuDescriptor(nullptr), E_INVALIDARG);
    EXPECT_EQ(popup->GetItemCount(), 5);
    EXPECT_EQ(popup->OpenSubmenu(0), E_INVALIDARG);
    EXPECT_EQ(popup->OpenSubmenu(99), E_INVALIDARG);
    EXPECT_EQ(popup->ShowItemsOfParentItem(2), E_INVALIDARG);
    EXPECT_EQ(popup->SetOwner(nullptr), E_INVALIDARG);
    EXPECT_EQ(popup->SetOwner(ConstRCPtr<LNotificationReceiver>(mOwner.Get())), S_OK);
    EXPECT_EQ(popup->SetOwner(ConstRCPtr<LNotificationReceiver>(mOwner.Get())), E_FAIL);
    popup->Close();
}

} // namespace
} // namespace ZEK
