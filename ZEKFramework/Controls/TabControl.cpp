/*
 * Keeps one page of a set visible and its button switched on, with the tab's name as the link
 * between the two holders. Clicks arrive through ReceiveNotification and mTabHandler at
 * OnTabButtonClicked, which calls SelectTab; Initialize and a rebuild from a descriptor select a
 * tab by the same route. SelectTabFollowing does the work: it asks the listeners, hides the other
 * pages, stores the name, and then shows and announces the new page. The selected index is looked
 * up from mSelectedTabName each time, so it follows changes among the buttons. Initialize must
 * find both holders before a tab can be selected.
 */
#include "ZEKFramework/Controls/TabControl.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <ostream>

namespace ZEK {

LTabBecomingUnselectedParams::~LTabBecomingUnselectedParams() = default;

LTabControl::LTabControl(const ConstRCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

LTabControl::LTabControl(const WString& name) : LTabControl(nullptr, name) {}

LTabControl::~LTabControl()
{
    mSelectedTabName = WString();
    mButtonHolder = nullptr;
    mPageHolder = nullptr;
    mTabHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Notifications and the control's life

void LTabControl::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Before Initialize has finished its selection there is no handler, and notifications go
    // straight to the panel.
    if (mTabHandler && IsCreated() && mTabHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LPanel::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LTabControl::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                 NotificationID id)
{
    if (mTabHandler) {
        mTabHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LPanel::UnregisterForNotification(distributorRCPtr, id);
}

void LTabControl::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    // Acts on the change from hidden to shown alone: the bit must be set now and clear before, so
    // other condition changes in a visible control do not move the focus.
    if (conditions && (conditions->GetConditions() & kShown) && !(conditions->GetPreviousConditions() & kShown)) {
        const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
        // A tab control nested in another control leaves the focus alone; this one must be the
        // window's root control.
        if (rootWindow && rootWindow->GetRootControl().Get() == this) {
            if (const RCPtr<LControl> page = GetSelectedPage()) {
                page->RequestFocus(true);
            }
        }
    }
    LPanel::OnConditionsChanged(conditions);
}

ZEKRESULT LTabControl::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    const ZEKRESULT result = LPanel::CreateFromDescriptor(descriptor);
    // Selecting the stored name again makes current and target equal, so no listener is asked, but
    // the page visibility is applied to the rebuilt children and "NID_TAB_SELECTED" is raised
    // again.
    if (IsCreated()) {
        SelectTab(mSelectedTabName);
    }
    return result;
}

ZEKRESULT LTabControl::Initialize()
{
    if (FAILED(LPanel::Initialize())) {
        return E_FAIL;
    }
    mButtonHolder = GetChild(WString(u"buttonHolder"));
    mPageHolder = GetChild(WString(u"pageHolder"));
    // Fails when either holder is missing, which ends the method before the loop below uses
    // mButtonHolder.
    const ZEKRESULT result = SelectTabAt(0);
    if (FAILED(result)) {
        return result;
    }
    mTabHandler = new TabControlHandler(this);
    for (std::uint32_t i = 0; i < mButtonHolder->GetChildCount(); ++i) {
        const RCPtr<LControl> child = mButtonHolder->GetChildren().GetAt(i);
        // Other children of the holder get no click registration, yet they still count in the tab
        // indices.
        if (dynamic_cast<LButton*>(child.Get())) {
            mTabHandler->RegisterForNotification(&LTabControl::OnTabButtonClicked, child, u"NID_LEFT_CLICK");
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Tabs

std::uint32_t LTabControl::GetTabCount() const
{
    return mButtonHolder ? mButtonHolder->GetChildCount() : 0;
}

std::int32_t LTabControl::IndexOfTab(const WString& name) const
{
    if (!mButtonHolder) {
        return -1;
    }
    // Runs from the last child down to 0; testing before the decrement keeps the unsigned counter
    // from wrapping within the loop. With buttons A, B, A the name A gives 2.
    for (std::uint32_t i = mButtonHolder->GetChildCount(); i-- > 0;) {
        const ConstRCPtr<LControl> button = mButtonHolder->GetChildAt(i);
        if (button && button->GetName().IsEqual(name)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

WString LTabControl::GetTabName(std::int32_t index) const
{
    const RCPtr<LControl> button = GetTabButtonAt(index);
    return button ? button->GetName() : WString();
}

std::int32_t LTabControl::GetSelectedTabIndex() const
{
    // Gives -1 before the first selection, and also when the button of the stored name is gone.
    return IndexOfTab(mSelectedTabName);
}

RCPtr<LControl> LTabControl::GetSelectedPage() const
{
    // By name, as the page shown is found: a deferred page joins the page
    // holder's children at their end, so positions no longer follow the
    // buttons once it exists.
    if (!mPageHolder || GetSelectedTabIndex() < 0) {
        return RCPtr<LControl>();
    }
    return mPageHolder->GetChild(mSelectedTabName);
}

RCPtr<LControl> LTabControl::GetPage(const WString& name)
{
    if (!mPageHolder || IndexOfTab(name) < 0) {
        return RCPtr<LControl>();
    }
    return mPageHolder->GetOrCreateChild(name);
}

RCPtr<LControl> LTabControl::GetPageAt(std::int32_t index)
{
    return GetPage(GetTabName(index));
}

RCPtr<LControl> LTabControl::GetTabButton(const WString& name) const
{
    return GetTabButtonAt(IndexOfTab(name));
}

RCPtr<LControl> LTabControl::GetTabButtonAt(std::int32_t index) const
{
    // Negative values are rejected before the cast to unsigned. Without a holder the count is 0,
    // so each index fails here and the holder is not dereferenced below.
    if (index < 0 || static_cast<std::uint32_t>(index) >= GetTabCount()) {
        return RCPtr<LControl>();
    }
    return ConstCastRCPtr(mButtonHolder->GetChildAt(static_cast<std::uint32_t>(index)));
}

ZEKRESULT LTabControl::SelectTab(const WString& name)
{
    return SelectTabFollowing(name, true);
}

ZEKRESULT LTabControl::SelectTabFollowing(const WString& name, bool mayRedirect)
{
    if (!mButtonHolder || !mPageHolder) {
        return E_FAIL;
    }
    // Listeners and page handlers may drop the last outside reference.
    const RCPtr<LTabControl> self(this);
    const std::int32_t current = GetSelectedTabIndex();
    const std::int32_t target = IndexOfTab(name);
    // The listeners are asked only when a known tab is left for something else; the first
    // selection and a repeated one skip this step.
    if (current >= 0 && current != target) {
        const ConstRCPtr<LTabBecomingUnselectedParams> params(new LTabBecomingUnselectedParams(current, target));
        Distribute(LNotification::Create(u"NID_TAB_BECOMING_UNSELECTED", params));
        // The listeners wrote into the shared params object. Moving from 0 to 2, an answer of 1
        // selects tab 1 instead, and an answer of -1 finds no button and returns E_FAIL with the
        // selection untouched.
        if (params->GetNewIndex() != target) {
            // The new index counts buttons in insertion order, as target does.
            const RCPtr<LControl> redirected = GetTabButtonAt(params->GetNewIndex());
            if (!dynamic_cast<LButton*>(redirected.Get())) {
                return E_FAIL;
            }
            if (!mayRedirect) {
                DebugOutput::Narrow() << "Tab control: a redirected tab change was redirected again; "
                                         "the selection stays"
                                      << std::endl;
                return E_FAIL;
            }
            // The nested call asks the listeners again, now about the redirected index, because
            // the stored name has not changed yet. A redirect back to the current tab is not asked
            // about; it shows that page again and succeeds.
            return SelectTabFollowing(redirected->GetName(), false);
        }
    }
    // Hiding has to come before showing: if two buttons share a name, this loop also hides the
    // target's page, and the step below brings it back. With target -1 no index is skipped.
    for (std::int32_t i = static_cast<std::int32_t>(GetTabCount()) - 1; i >= 0; --i) {
        if (i == target) {
            continue;
        }
        if (const RCPtr<LControl> page = GetPageAt(i)) {
            page->SetVisible(false);
        }
    }
    // Stored before the hook and the notification, so that both already see the new selection
    // through GetSelectedPage.
    mSelectedTabName = name;
    // The tab buttons work as a radio group: the selected one is drawn on,
    // also when the selection did not come from a click (the first tab).
    if (auto* button = dynamic_cast<LButton*>(GetTabButtonAt(target).Get()); button && !button->IsOn()) {
        button->SetOn(true);
    }
    OnTabSelected(target);
    if (const RCPtr<LControl> page = GetPageAt(target)) {
        page->SetVisible(true);
    }
    Distribute(LNotification::Create(u"NID_TAB_SELECTED", GetSelectedPage()));
    return S_OK;
}

ZEKRESULT LTabControl::SelectTabAt(std::int32_t position)
{
    if (!mButtonHolder || position < 0 || static_cast<std::uint32_t>(position) >= mButtonHolder->GetChildCount()) {
        return E_FAIL;
    }
    // The position is turned into a name here, because tab order and insertion order can differ.
    // If names repeat, the last button of that name is the one selected.
    const RCPtr<LControl> child = mButtonHolder->GetChildren().GetAt(static_cast<std::uint32_t>(position), kTabOrder);
    if (!dynamic_cast<LButton*>(child.Get())) {
        return E_FAIL;
    }
    return SelectTab(child->GetName());
}

ZEKRESULT LTabControl::OnTabButtonClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>&)
{
    const ConstRCPtr<LControl> button(dynamic_cast<const LControl*>(distributorRCPtr.Get()));
    if (!button) {
        return 1;
    }
    // Holds the control through the listeners called below, which may drop the last outside
    // reference.
    const RCPtr<LTabControl> self(this);
    const WString name = button->GetName();
    const std::int32_t clicked = IndexOfTab(name);
    if (clicked >= 0) {
        Distribute(LNotification::Create(u"NID_TAB_BUTTON_CLICKED", button));
    }
    SelectTab(name);
    // The selection is read back because a listener may have refused or redirected it. With tab 0
    // selected, a refused click on 2 leaves 0 here, so button 0 is switched on again and page 0
    // takes the focus.
    const std::int32_t selected = GetSelectedTabIndex();
    if (selected >= 0) {
        if (selected != clicked) {
            if (const RCPtr<LControl> selectedButton = GetTabButtonAt(selected)) {
                selectedButton->SetNormalizedValue(1.0);
            }
        }
        if (const RCPtr<LControl> page = GetSelectedPage()) {
            page->RequestFocus(true);
        }
    }
    return 1;
}

} // namespace ZEK
