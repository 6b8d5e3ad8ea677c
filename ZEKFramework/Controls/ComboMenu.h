// One entry of a menu bar: a caption that drops its "popupMenu" child (a
// popup menu) down below itself, kept inside the window. The popup is not
// transient: the entry opens and closes it, and it stays a child of the
// entry. While one entry of a bar has its menu open, moving the pointer over
// another entry moves the open menu there; activating an item closes it.
//
// Looks: 0 closed, 1 closed under the pointer (and with the keyboard focus
// when the skin has no look 4), 2 open, 3 disabled, 4 closed with the
// keyboard focus. Enter, Space or Down on the focused entry open its menu
// with the first item selected. In a menu bar, the bar decides where the
// focus goes when the menu closes (LMainMenu::CloseMenuAndReturnFocus).
#pragma once

#include "ZEKFramework/Controls/DropDownControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LPopupMenu;

class LComboMenu : public LDropDownControl {
public:
    using ComboMenuHandler = LNotificationHandler<LComboMenu>;

    static constexpr const WChar* kClassName = u"Framework.ComboMenu";

    static constexpr std::uint32_t kLookClosed = 0;
    static constexpr std::uint32_t kLookHover = 1;
    static constexpr std::uint32_t kLookOpen = 2;
    static constexpr std::uint32_t kLookDisabled = 3;
    static constexpr std::uint32_t kLookFocused = 4;

    LComboMenu(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LComboMenu(const WString& name = WString());
    ~LComboMenu() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The look of the state; an entered entry takes over an open menu of the
    // bar; then the drop-down base (a left press opens the menu).
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // E_FAIL without the "popupMenu" child; else registers for its
    // visibility and item activation and leaves its closing to the entry. 0.
    ZEKRESULT Initialize() override;
    // The look of the state, also after a skin is applied again.
    ZEKRESULT OnCreated() override;
    // Enter, Space or Down open the closed menu and select its first
    // selectable item: 0; other keys 1.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // Escape from the open menu closes it; the focus goes back where the
    // bar says, or, outside a bar, stays on the entry. Other keys go on up.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Notes the control that holds the focus before the press moves it.
    ZEKRESULT OnButtonDown(const ConstRCPtr<LMouseButtonParam>& param) override;
    ZEKRESULT ReleaseCircularReferences() override;

    // The popup is shown with a width and height.
    bool IsDropDownShown() const override;
    // Opens the popup below the entry, inside the root control, with the
    // focus (and the capture of a press still held on the entry), or closes
    // it. An opening tells the bar where the focus was (before the press,
    // when a press opens it). E_FAIL without a popup; else 0.
    ZEKRESULT ShowDropDown(bool show) override;

    // The child "popupMenu"; empty when absent or of another class.
    RCPtr<LPopupMenu> GetPopupMenu() const;

private:
    ZEKRESULT OnPopupVisibilityChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnPopupItemActivated(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    // 3 disabled, else 2 open, else 4 focused (1 without that look), else 1
    // under the pointer, else 0.
    void UpdateLook();
    // With another entry of the parent showing its menu: closes it and
    // opens this one's.
    void MoveOpenMenuHere();

    RCPtr<ComboMenuHandler> mComboMenuHandler;
    // Where the left button went down, relative to the popup.
    PointDouble mPressPoint;
    // The window's focus control when the last press came.
    ConstRCPtr<LControl> mFocusBeforePress;
    // Set while an open menu of the bar moves here: the place to return the
    // focus to stays the one noted when the first menu opened.
    bool mMovingOpenMenu = false;
};

using ComboMenuRCPtr = RCPtr<LComboMenu>;

} // namespace ZEK
