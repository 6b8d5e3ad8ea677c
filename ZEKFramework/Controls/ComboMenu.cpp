/*
 * Drops a popup menu from a menu entry and keeps the entry's look, the popup and the keyboard
 * focus in step. Keys, the pointer entering while another menu is open, and the base's press
 * handling lead to ShowDropDown, which places the popup, tells a parent LMainMenu where the focus
 * was, then shows the popup and gives it the focus. It relies on two things stored earlier: the
 * focus control from OnButtonDown and the press point from OnConditionsChanged. Initialize must
 * have found the popup and registered with it before the two popup handlers can run.
 */
#include "ZEKFramework/Controls/ComboMenu.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/Rounding.h"

namespace ZEK {

LComboMenu::LComboMenu(const ConstRCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

LComboMenu::LComboMenu(const WString& name) : LComboMenu(nullptr, name) {}

LComboMenu::~LComboMenu()
{
    // The handler was built on this entry, so it is let go while the entry is still whole, before
    // the base destructor runs.
    mComboMenuHandler = nullptr;
}

void LComboMenu::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Until the entry is created, notifications skip the handler and go to the base, as do those
    // the handler does not report as handled.
    if (mComboMenuHandler && IsCreated() &&
        mComboMenuHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LDropDownControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LComboMenu::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    if (mComboMenuHandler) {
        mComboMenuHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LDropDownControl::UnregisterForNotification(distributorRCPtr, id);
}

RCPtr<LPopupMenu> LComboMenu::GetPopupMenu() const
{
    // Looked up by name on each call rather than kept in a member, so every caller here tests the
    // result for empty.
    return RCPtr<LPopupMenu>(dynamic_cast<LPopupMenu*>(GetChild(WString(u"popupMenu")).Get()));
}

ZEKRESULT LComboMenu::Initialize()
{
    if (LDropDownControl::Initialize() < 0) {
        return E_FAIL;
    }
    const RCPtr<LPopupMenu> popup = GetPopupMenu();
    if (!popup) {
        return E_FAIL;
    }
    mComboMenuHandler = new ComboMenuHandler(this);
    const ConstRCPtr<LNotificationDistributor> distributor(popup.Get());
    mComboMenuHandler->RegisterForNotification(&LComboMenu::OnPopupVisibilityChange, distributor,
                                               u"NID_VISIBLITY_CONDITION_CHANGE");
    mComboMenuHandler->RegisterForNotification(&LComboMenu::OnPopupItemActivated, distributor, u"NID_ITEM_ACTIVATED");
    popup->SetTransient(false);
    return S_OK;
}

ZEKRESULT LComboMenu::OnCreated()
{
    UpdateLook();
    return S_OK;
}

bool LComboMenu::IsDropDownShown() const
{
    const RCPtr<LPopupMenu> popup = GetPopupMenu();
    // A visible popup without width or height counts as closed: UpdateLook then shows no open
    // look, and OnKeyDown still tries to open it.
    return popup && popup->IsVisible() && popup->GetRect().width > 0 && popup->GetRect().height > 0;
}

ZEKRESULT LComboMenu::ShowDropDown(bool show)
{
    const RCPtr<LPopupMenu> popup = GetPopupMenu();
    if (!popup) {
        return E_FAIL;
    }
    // Showing, hiding and moving the focus can run other controls' handlers; this reference keeps
    // the entry alive until the method returns.
    const RCPtr<LComboMenu> self(this);
    if (!show) {
        popup->SetVisible(false);
        UpdateLook();
        return S_OK;
    }
    // Back from the root control's right edge when it would pass it, never
    // past its left edge; where the skin puts it otherwise.
    PlaceInsideRoot(*popup, 0, false);
    // Read once, before showing and focusing the popup can change the conditions. The same answer
    // then picks the focus to report and decides on the capture below.
    const bool pressed = (GetConditions() & kLeftDown) != 0;
    if (auto* bar = dynamic_cast<LMainMenu*>(ConstCastRawPointer(GetParent())); bar && !mMovingOpenMenu) {
        // A key comes to the focused entry; a press has moved the focus.
        ConstRCPtr<LControl> focusBefore = mFocusBeforePress;
        if (!pressed) {
            const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
            focusBefore = rootWindow ? rootWindow->GetFocusControl() : ConstRCPtr<LControl>();
        }
        bar->NoteMenuOpening(*this, focusBefore);
    }
    // Cleared on each opening, also while a menu moves along the bar, so the control noted for one
    // press is neither kept alive nor reported for a later one.
    mFocusBeforePress = nullptr;
    popup->SetVisible(true);
    Detail::BringWindowToFront(*this);
    popup->RequestFocus(true);
    // Set outright instead of through UpdateLook, which would choose another look for a popup that
    // has no width or height.
    SetLookIfPresent(kLookOpen);
    if (pressed) {
        // The popup takes over the press: dragging into the menu and
        // releasing over an item activates it.
        popup->BeginCapture(LMouseButtonParam::kLeft, RoundToInt(mPressPoint.x), RoundToInt(mPressPoint.y));
    }
    return S_OK;
}

void LComboMenu::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    const RCPtr<LComboMenu> self(this);
    if (conditions) {
        const std::uint32_t before = conditions->GetPreviousConditions();
        const std::uint32_t now = conditions->GetConditions();
        if (IsEnabledWithAncestors()) {
            UpdateLook();
            // Only the change from outside to inside counts; later condition changes with the
            // pointer still over the entry do not search the bar again. A disabled entry never
            // takes over an open menu.
            if ((now & kHover) != 0 && (before & kHover) == 0) {
                MoveOpenMenuHere();
            }
        } else {
            SetLookIfPresent(kLookDisabled);
        }
        // Stored when the button goes down, and before the base call below, because that call can
        // open the menu and ShowDropDown then reads the point.
        if ((now & kLeftDown) != 0 && (before & kLeftDown) == 0) {
            const RCPtr<LPopupMenu> popup = GetPopupMenu();
            const PointDouble origin = popup ? PointDouble(popup->GetRect().x, popup->GetRect().y) : PointDouble();
            // Shifted by the popup's position at the time of the press. With the popup at 0,24 a
            // press at 10,8 is stored as 10,-16, a point above the popup's top edge.
            mPressPoint = PointDouble(conditions->GetPoint().x - origin.x, conditions->GetPoint().y - origin.y);
        }
    }
    LDropDownControl::OnConditionsChanged(conditions);
}

void LComboMenu::MoveOpenMenuHere()
{
    const ConstRCPtr<LControl> parent = GetParent();
    if (!parent) {
        return;
    }
    // Stops at the first open entry found from the end. With entry 2 of 0 to 3 open and the
    // pointer entering entry 0, it passes 3, closes 2, opens 0 and returns, so changes to the
    // child list during the opening cannot upset the loop. If the open entry is this one, nothing
    // happens.
    for (std::uint32_t i = parent->GetChildCount(); i-- > 0;) {
        auto* entry = dynamic_cast<LComboMenu*>(ConstCastRawPointer(parent->GetChildAt(i)));
        if (entry && entry->IsDropDownShown()) {
            if (entry != this) {
                const RCPtr<LComboMenu> open(entry);
                open->ShowDropDown(false);
                // Set only until the block ends, so that this opening does not report to the bar
                // but the next one by key or press does.
                const FlagScope moving(mMovingOpenMenu);
                ShowDropDown(true);
            }
            return;
        }
    }
}

ZEKRESULT LComboMenu::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (IsDropDownShown() || !(IsPlainKey(key, VirtualKey::kReturn) || IsPlainKey(key, VirtualKey::kSpace) ||
                               IsPlainKey(key, VirtualKey::kDown))) {
        return 1;
    }
    const RCPtr<LComboMenu> self(this);
    ShowDropDown(true);
    // Asked again because ShowDropDown can fail, or a handler it ran can have closed the menu; no
    // row is selected then.
    if (const RCPtr<LPopupMenu> popup = GetPopupMenu(); popup && IsDropDownShown()) {
        popup->SelectSelectableRow(0, 1);
    }
    return S_OK;
}

void LComboMenu::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (IsDropDownShown() && IsPlainKey(key, VirtualKey::kEscape)) {
        const RCPtr<LComboMenu> self(this);
        // In a bar, both the closing and the focus are left to the bar. Elsewhere the entry closes
        // its own popup and takes the focus back itself.
        if (auto* bar = dynamic_cast<LMainMenu*>(ConstCastRawPointer(GetParent()))) {
            bar->CloseMenuAndReturnFocus();
            return;
        }
        ShowDropDown(false);
        RequestFocus(true);
        return;
    }
    LDropDownControl::HandleHotKey(key);
}

ZEKRESULT LComboMenu::OnButtonDown(const ConstRCPtr<LMouseButtonParam>& param)
{
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    // Has to come before the base call, which may move the focus. Without a root window an empty
    // reference replaces the one from an earlier press.
    mFocusBeforePress = rootWindow ? rootWindow->GetFocusControl() : ConstRCPtr<LControl>();
    return LDropDownControl::OnButtonDown(param);
}

ZEKRESULT LComboMenu::ReleaseCircularReferences()
{
    // The noted control may be this entry or one of its ancestors, and the reference would then
    // keep the whole group alive.
    mFocusBeforePress = nullptr;
    return LDropDownControl::ReleaseCircularReferences();
}

ZEKRESULT LComboMenu::OnPopupVisibilityChange(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&)
{
    UpdateLook();
    return 0;
}

ZEKRESULT LComboMenu::OnPopupItemActivated(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>&)
{
    const RCPtr<LComboMenu> self(this);
    if (const RCPtr<LPopupMenu> popup = GetPopupMenu()) {
        popup->SetVisible(false);
    }
    UpdateLook();
    return 1;
}

void LComboMenu::UpdateLook()
{
    // The first test that holds wins, so a disabled entry looks disabled even with its menu open.
    // With four looks, 0 to 3, the test 4 < 4 fails and a focused entry gets look 1; with five
    // looks it gets look 4, also under the pointer.
    if (!IsEnabledWithAncestors()) {
        SetLookIfPresent(kLookDisabled);
    } else if (IsDropDownShown()) {
        SetLookIfPresent(kLookOpen);
    } else if ((GetConditions() & kHasFocus) != 0 && kLookFocused < GetLookCount()) {
        // The keyboard focus has a mark of its own, which the pointer
        // passing by does not show.
        SetCurrentLook(kLookFocused);
    } else {
        // Without that look the keyboard focus shows as the pointer does.
        SetLookIfPresent((GetConditions() & (kHover | kHasFocus)) != 0 ? kLookHover : kLookClosed);
    }
}

} // namespace ZEK
