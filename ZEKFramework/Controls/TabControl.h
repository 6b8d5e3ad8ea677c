// A panel of tabs: the child "buttonHolder" holds the tab buttons, the child
// "pageHolder" the pages. A tab is known by its button's name; its page is
// the page holder's child of the same name, created on first use when the
// skin defers it. One tab is selected at a time (remembered by name):
// selecting one hides the other pages and shows its own.
//
// Before the selection leaves a tab, "NID_TAB_BECOMING_UNSELECTED" carries
// the two indices to the listeners, which may refuse the move (new index -1,
// or any index without a tab) or redirect it to another tab. A redirected
// move is not redirected again: a second change of the index within one move
// leaves the selection as it was.
//
// Tab indices count the buttons in insertion order; only SelectTabAt counts
// positions in the holder's tab order.
#pragma once

#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// The data of "NID_TAB_BECOMING_UNSELECTED": the tab about to be left and the
// one about to be selected, which a listener may overwrite.
class LTabBecomingUnselectedParams : public virtual LRefCountedObject {
public:
    LTabBecomingUnselectedParams(std::int32_t currentIndex, std::int32_t newIndex)
        : mCurrentIndex(currentIndex), mNewIndex(newIndex)
    {
    }
    ~LTabBecomingUnselectedParams() override;

    std::int32_t GetCurrentIndex() const { return mCurrentIndex; }
    std::int32_t GetNewIndex() const { return mNewIndex; }
    // The listener's answer, written into the notification's data.
    void SetNewIndex(std::int32_t index) const { mNewIndex = index; }

private:
    std::int32_t mCurrentIndex;
    mutable std::int32_t mNewIndex;
};

class LTabControl : public LPanel {
public:
    using TabControlHandler = LNotificationHandler<LTabControl>;

    LTabControl(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LTabControl(const WString& name = WString());
    ~LTabControl() override;

    // The tab control's own bindings first (once created), then the panel's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // On becoming shown as a window's top control, the selected page takes
    // the focus; then the panel's handling.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // The panel's; a rebuilt tab control selects its tab again.
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    // The panel's, then the holders, the first tab of the tab order and the
    // click registrations of the tab buttons. E_FAIL when the panel fails;
    // the result of selecting the first tab otherwise (E_FAIL without
    // holders or buttons, and then nothing is registered).
    ZEKRESULT Initialize() override;

    // The number of children of "buttonHolder"; 0 without it.
    virtual std::uint32_t GetTabCount() const;
    // The index of the last button named name (exact comparison); -1 when
    // none or without "buttonHolder".
    virtual std::int32_t IndexOfTab(const WString& name) const;
    // The name of the button at index; empty when none.
    virtual WString GetTabName(std::int32_t index) const;
    virtual std::int32_t GetSelectedTabIndex() const;
    // The page of the selected tab when it exists (not created here); null
    // when none.
    virtual RCPtr<LControl> GetSelectedPage() const;
    virtual WString GetSelectedTabName() const { return mSelectedTabName; }
    // The page of the tab named name, created now when deferred; null when
    // no tab has that name or without "pageHolder".
    virtual RCPtr<LControl> GetPage(const WString& name);
    virtual RCPtr<LControl> GetPageAt(std::int32_t index);
    virtual RCPtr<LControl> GetTabButton(const WString& name) const;
    virtual RCPtr<LControl> GetTabButtonAt(std::int32_t index) const;
    // Selects the tab named name: asks the listeners when another tab is
    // left, hides the other pages, stores the name, switches its button on,
    // runs OnTabSelected, shows the page and raises "NID_TAB_SELECTED" with
    // the selected page.
    // E_FAIL without holders, or when a listener refused the move or gave an
    // index without a tab; 0 otherwise (also for a name no tab has: every
    // page is hidden then).
    virtual ZEKRESULT SelectTab(const WString& name);
    // SelectTab of the button at position in the holder's tab order; E_FAIL
    // without "buttonHolder", beyond its children or when the child there is
    // no button.
    virtual ZEKRESULT SelectTabAt(std::int32_t position);
    // Hook after the selected name changed, before the new page is shown.
    virtual void OnTabSelected(std::int32_t) {}

    // "NID_LEFT_CLICK" of a tab button: "NID_TAB_BUTTON_CLICKED", the
    // selection, and when the selection went elsewhere the selected tab's
    // button is switched on again; the selected page takes the focus. 1.
    ZEKRESULT OnTabButtonClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<LControl>& GetButtonHolder() const { return mButtonHolder; }
    const RCPtr<LControl>& GetPageHolder() const { return mPageHolder; }

private:
    // SelectTab with a listener's redirect allowed or not.
    ZEKRESULT SelectTabFollowing(const WString& name, bool mayRedirect);

    RCPtr<TabControlHandler> mTabHandler;
    RCPtr<LControl> mButtonHolder;
    RCPtr<LControl> mPageHolder;
    WString mSelectedTabName;
};

using TabControlRCPtr = RCPtr<LTabControl>;

} // namespace ZEK
