// Keyboard focus and keys in a control tree: who can take the focus, how a
// request travels down to a focusable descendant or up to a focusable
// ancestor, Tab order, and how keys travel from the focused control through
// its key bindings, its siblings and the hot keys.
//
// The focus state of a window is one chain: the control with the focus, and
// every ancestor of it containing the focus. A new focus marks its chain
// first (SetContainsFocus), and the ancestor where the new chain meets the
// old one removes the old focus along the old chain (KillFocus).
#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <algorithm>
#include <cstdint>

namespace ZEK {

namespace {

// Shown with its ancestors, and enabled with its ancestors.
bool IsAvailable(const LControl& control)
{
    return control.IsShown() && control.IsEnabledWithAncestors();
}

// IsFocusTarget() || CanFocus(), asking CanFocus once: both walk the
// subtree, and asking twice at every level would double the work per level.
bool TakesFocus(const LControl& control)
{
    if (control.CanFocus()) {
        return true;
    }
    const ConstRCPtr<LControl>& parent = control.GetParent();
    return !control.IsNotFocusable() && IsAvailable(control) &&
           (!parent || control.IsFocusIsland() || !parent->IsNotFocusableInTree(true));
}

bool IsTabKeyDown(std::uint32_t code)
{
    return KeyCode::GetVirtualKey(code) == VirtualKey::kTab && (code & KeyCode::kDown) != 0 &&
           (code & KeyCode::kNoKey) == 0;
}

const LControl* LastVisited(const LKeyParam& key)
{
    const LKeyParam::ControlList& visited = key.GetVisitedControls();
    const std::uint32_t count = visited.GetCount();
    return count > 0 ? visited.GetAt(count - 1)->Get() : nullptr;
}

ZEKRESULT FromBool(bool succeeded)
{
    return succeeded ? S_OK : E_FAIL;
}

// Offers a key code to the application's hot keys; true when bound there.
bool DispatchApplicationHotKey(const KeyCode& code)
{
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LGlobalHotKeyManager> manager =
        application ? application->GetHotKeyManager() : ConstRCPtr<LGlobalHotKeyManager>();
    return manager && manager->DispatchHotKey(code) == S_OK;
}

} // namespace

// ---------------------------------------------------------------------------
// Who can take the focus

bool LControl::IsNotFocusableInTree(bool withParents) const
{
    if (!withParents) {
        return mNotFocusable;
    }
    for (const LControl* c = this; c; c = c->mParent.Get()) {
        if (c->mNotFocusable) {
            return true;
        }
        // Above an island the ancestors' refusal no longer counts.
        if (c->mFocusIsland) {
            return false;
        }
    }
    return false;
}

bool LControl::CanFocus() const
{
    if (mNotFocusable || !IsAvailable(*this)) {
        return false;
    }
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        if (TakesFocus(*mChildren.GetAt(i))) {
            return true;
        }
    }
    return false;
}

bool LControl::IsFocusTarget() const
{
    // A container with a focusable child passes the focus down instead.
    if (mNotFocusable || !IsAvailable(*this) || CanFocus()) {
        return false;
    }
    return !mParent || mFocusIsland || !mParent->IsNotFocusableInTree(true);
}

// ---------------------------------------------------------------------------
// Moving the focus

ZEKRESULT LControl::RequestFocus(bool forward)
{
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    if (!mHasFocus) {
        // A control that holds the focus may refuse to give it up (a text
        // box with input it has not taken yet).
        if (rootWindow) {
            const ConstRCPtr<LControl> focus = rootWindow->GetFocusControl();
            if (focus && !focus->QueryDefaultTrue()) {
                return E_FAIL;
            }
        }
    } else if (IsFocusTarget()) {
        return S_OK;
    }

    if (CanFocus()) {
        if (mContainsFocus) {
            const RCPtr<LControl> focusChild = FindFocusChild();
            if (!focusChild) {
                return E_FAIL;
            }
            // The focus path stays where it leads to a control that still
            // can take the focus.
            if (TakesFocus(*focusChild)) {
                return focusChild->RequestFocus(forward);
            }
        }
        const RCPtr<LControl> child = forward ? FirstFocusableChild() : LastFocusableChild();
        return child ? child->RequestFocus(forward) : E_FAIL;
    }

    if (IsFocusTarget()) {
        mHasFocus = true;
        ZEKRESULT result = S_OK;
        if (mContainsFocus) {
            // The focus moves up from a descendant to this control.
            mContainsFocus = false;
            const RCPtr<LControl> focusChild = FindFocusChild();
            result = FromBool(focusChild && focusChild->KillFocus());
        } else if (mParent) {
            result = FromBool(ConstCastRawPointer(mParent)->SetContainsFocus(ConstRCPtr<LControl>(this)));
        }
        if (rootWindow) {
            ConstCastRawPointer(rootWindow)->SetFocusControl(ConstRCPtr<LControl>(this));
        }
        UpdateConditions();
        return result;
    }

    // Neither this control nor a child can take the focus: the window's root
    // control decides where a focus in the window goes.
    const ConstRCPtr<LControl> rootControl = rootWindow ? rootWindow->GetRootControl() : ConstRCPtr<LControl>();
    if (!rootControl) {
        return E_FAIL;
    }
    // The root control asking itself again would never end.
    if (!mHasFocus && rootControl.Get() != this && (rootControl->mHasFocus || rootControl->mContainsFocus)) {
        return ConstCastRawPointer(rootControl)->RequestFocus(true);
    }
    return 1;
}

bool LControl::SetContainsFocus(const ConstRCPtr<LControl>& child)
{
    if (mContainsFocus) {
        // The new chain meets the old one here: the old focus goes.
        for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
            const RCPtr<LControl>& other = mChildren.GetAt(i);
            if (other.Get() != child.Get() && (other->mHasFocus || other->mContainsFocus)) {
                const RCPtr<LControl> held = other;
                return held->KillFocus();
            }
        }
        return true;
    }
    mContainsFocus = true;
    bool result = true;
    if (mHasFocus) {
        // The focus moves down into the subtree.
        mHasFocus = false;
    } else if (mParent) {
        result = ConstCastRawPointer(mParent)->SetContainsFocus(ConstRCPtr<LControl>(this));
    }
    UpdateConditions();
    return result;
}

bool LControl::KillFocus()
{
    if (mHasFocus) {
        mHasFocus = false;
        UpdateConditions();
        if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow()) {
            ConstCastRawPointer(rootWindow)->SuspendFocus(ConstRCPtr<LControl>(this));
        }
        return true;
    }
    mContainsFocus = false;
    const RCPtr<LControl> focusChild = FindFocusChild();
    const bool killed = focusChild && focusChild->KillFocus();
    UpdateConditions();
    return killed;
}

RCPtr<LControl> LControl::FindFocusChild() const
{
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        const ConstRCPtr<LControl> child = mChildren.GetAt(i);
        if (child->mHasFocus || child->mContainsFocus) {
            return ConstCastRCPtr(child);
        }
    }
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::FirstFocusableChild()
{
    const std::uint32_t count = mChildren.GetCount();
    return count > 0 ? FocusableChildFrom(mChildren.GetAt(0, kTabOrder), false) : RCPtr<LControl>();
}

RCPtr<LControl> LControl::LastFocusableChild()
{
    const std::uint32_t count = mChildren.GetCount();
    return count > 0 ? FocusableChildFrom(mChildren.GetAt(count - 1, kTabOrder), true) : RCPtr<LControl>();
}

// The walk takes at most one step per child: GetNextTabSibling only returns
// available children, so a walk that starts at an unavailable child would
// otherwise never come back to it.
RCPtr<LControl> LControl::FocusableChildFrom(const RCPtr<LControl>& start, bool backwards)
{
    const std::uint32_t count = mChildren.GetCount();
    RCPtr<LControl> next = start;
    for (std::uint32_t step = 0; next && step < count; ++step) {
        if (TakesFocus(*next)) {
            return next;
        }
        RCPtr<LControl> following = GetNextTabSibling(next, backwards);
        if (following.Get() == start.Get() || following.Get() == next.Get()) {
            break;
        }
        next = std::move(following);
    }
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::GetNextTabSibling(const ConstRCPtr<LControl>& child, bool backwards)
{
    if (!child || child->mParent.Get() != this) {
        return RCPtr<LControl>();
    }
    const std::int32_t index = mChildren.IndexOf(child.Get(), kTabOrder);
    if (index < 0) {
        return RCPtr<LControl>();
    }
    const std::uint32_t count = mChildren.GetCount();
    const std::uint32_t start = static_cast<std::uint32_t>(index);
    std::uint32_t i = start;
    for (;;) {
        i = backwards ? (i == 0 ? count - 1 : i - 1) : (i + 1 == count ? 0 : i + 1);
        if (i == start) {
            break;
        }
        const RCPtr<LControl>& candidate = mChildren.GetAt(i, kTabOrder);
        if (IsAvailable(*candidate)) {
            return candidate;
        }
    }
    return IsAvailable(*child) ? ConstCastRCPtr(child) : RCPtr<LControl>();
}

ZEKRESULT LControl::SetNotFocusable(bool notFocusable)
{
    const std::int32_t tabStop = mLayout ? mLayout->tabStop : 0;
    // Negative exactly when the control is not focusable.
    const bool signAgrees = notFocusable ? tabStop < 0 : tabStop >= 0;
    if (mNotFocusable == notFocusable && signAgrees) {
        return S_OK;
    }
    mNotFocusable = notFocusable;
    if (!signAgrees && mLayout) {
        mLayout->tabStop = tabStop == 0 ? -1 : -tabStop;
    }
    if (mParent) {
        // The tab order is sorted by the tab stop.
        ConstCastRawPointer(mParent)->mChildren.Touch();
    }
    const FrameworkFocusScope placing;
    if (mParent && mParent->mHasFocus && TakesFocus(*this)) {
        RequestFocus(true);
    }
    if (mNotFocusable && mHasFocus && mParent) {
        ConstCastRawPointer(mParent)->RequestFocus(true);
    }
    return S_OK;
}

void LControl::MoveFocusOnFrom(const ConstRCPtr<LControl>& child)
{
    // The child is no longer available: the walk starts at the first
    // available child after it and never comes back to it.
    const FrameworkFocusScope placing;
    if (const RCPtr<LControl> next = FocusableChildFrom(GetNextTabSibling(child, false), false)) {
        next->RequestFocus(true);
        return;
    }
    RequestFocus(true);
}

ZEKRESULT LControl::PassFocusRequest(const ConstRCPtr<LControl>&)
{
    if (!mNotFocusable && (!mParent || mFocusIsland || !mParent->IsNotFocusableInTree(true))) {
        RequestFocus(true);
    } else if (mParent) {
        ConstCastRawPointer(mParent)->PassFocusRequest(ConstRCPtr<LControl>(this));
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Keys

void LControl::OnKey(const RCPtr<LKeyParam>& key)
{
    if (!key || !IsAvailable(*this)) {
        return;
    }
    const ConstRCPtr<LControl> self(this);
    // The control's own handlers (its key bindings) see the key first.
    const ConstRCPtr<LSiblingKeyParam> sibling = LSiblingKeyParam::Create(key->GetKeyCode(), self);
    SendToControl(self, u"NID_SIBLING_KEY", sibling);
    if (sibling->IsHandled() || OnKeyDown(key) != 1) {
        return;
    }
    key->GetVisitedControls().Add(self);
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    if (IsTabKeyDown(key->GetKeyCode().code)) {
        if (mWantsTab) {
            return;
        }
        if (mParent) {
            ConstCastRawPointer(mParent)->OnTabKey(key);
        } else if (rootWindow) {
            ConstCastRawPointer(rootWindow)->FocusNextRootWindow(key);
        }
        return;
    }
    if (mParent) {
        ConstCastRawPointer(mParent)->HandleHotKey(key);
        return;
    }
    if (rootWindow && rootWindow->GetHotKeyManager() &&
        rootWindow->GetHotKeyManager()->DispatchHotKey(key->GetKeyCode()) == S_OK) {
        return;
    }
    DispatchApplicationHotKey(key->GetKeyCode());
}

void LControl::OnTabKey(const RCPtr<LKeyParam>& key)
{
    MoveFocusByTab(key, key && key->GetStayInside());
}

void LControl::MoveFocusByTab(const RCPtr<LKeyParam>& key, bool stayInside)
{
    if (!key) {
        return;
    }
    const ConstRCPtr<LControl> self(this);
    // Hands the key on to the parent's Tab walk, which goes on after this
    // container; at the top the next root window gets it.
    const auto passUp = [&](const RCPtr<LKeyParam>& outgoing) {
        if (mParent) {
            ConstCastRawPointer(mParent)->OnTabKey(outgoing);
        } else if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow()) {
            ConstCastRawPointer(rootWindow)->FocusNextRootWindow(outgoing);
        }
    };

    const std::uint32_t code = key->GetKeyCode().code;
    if ((code & KeyCode::kCtrl) != 0) {
        // Ctrl+Tab leaves the container as a plain Tab that may leave the
        // enclosing containers too.
        KeyCode plain;
        plain.code = VirtualKey::kTab | (code & KeyCode::kShift);
        const RCPtr<LKeyParam> outgoing = LKeyParam::Create(plain, false);
        outgoing->GetVisitedControls().Add(self);
        passUp(outgoing);
        return;
    }

    const bool backward = (code & KeyCode::kShift) != 0;
    RCPtr<LControl> from(const_cast<LControl*>(LastVisited(*key)));
    RCPtr<LControl> next = GetNextTabSibling(from, backward);
    const auto tabPosition = [this](const LControl* child) { return mChildren.IndexOf(child, kTabOrder); };
    // Each step moves to another available child; one round over the
    // children ends the walk even when the starting child is gone.
    const std::uint32_t steps = mChildren.GetCount() + 1;
    for (std::uint32_t step = 0; step < steps; ++step) {
        if (!next || next.Get() == from.Get()) {
            break;
        }
        if (!stayInside) {
            const std::int32_t nextPosition = tabPosition(next.Get());
            const std::int32_t fromPosition = tabPosition(from.Get());
            if (backward ? nextPosition >= fromPosition : nextPosition <= fromPosition) {
                // The walk wrapped around: the key leaves the container.
                key->GetVisitedControls().Add(self);
                passUp(key);
                return;
            }
        }
        if (TakesFocus(*next)) {
            next->RequestFocus(!backward);
            return;
        }
        if (!IsAvailable(*from)) {
            from = next;
        }
        next = GetNextTabSibling(next, backward);
    }
    if (!stayInside) {
        key->GetVisitedControls().Add(self);
        passUp(key);
    }
}

void LControl::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (!key || OnSiblingKey(key) != 1) {
        return;
    }
    if (mParent) {
        // The enclosing container offers the key to its own clients.
        key->GetVisitedControls().Add(ConstRCPtr<LControl>(this));
        ConstCastRawPointer(mParent)->HandleHotKey(key);
        return;
    }
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    if (rootWindow && rootWindow->GetHotKeyManager() &&
        rootWindow->GetHotKeyManager()->DispatchHotKey(key->GetKeyCode()) == S_OK) {
        return;
    }
    DispatchApplicationHotKey(key->GetKeyCode());
}

ZEKRESULT LControl::OnSiblingKey(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return 1;
    }
    const ConstRCPtr<LNotificationClientPool> pool =
        FindClientPool(LNotification::RegisterNotificationID(u"NID_SIBLING_KEY"));
    if (!pool) {
        return 1;
    }
    std::vector<ConstRCPtr<LNotificationReceiver>> clients;
    for (int i = 0; i < pool->GetClientCount(); ++i) {
        if (ConstRCPtr<LNotificationReceiver> client = pool->GetClient(i)) {
            clients.push_back(std::move(client));
        }
    }
    if (clients.empty()) {
        return 1;
    }
    std::vector<std::uint32_t> order;
    ProcessKeyBatch(key, clients, order);
    const ConstRCPtr<LControl> sender(LastVisited(*key));
    const ConstRCPtr<LSiblingKeyParam> sibling = LSiblingKeyParam::Create(key->GetKeyCode(), sender);
    const ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_SIBLING_KEY", sibling);
    const ConstRCPtr<LNotificationDistributor> self(this);
    for (std::size_t i = order.size(); i-- > 0;) {
        if (order[i] >= clients.size()) {
            continue;
        }
        const ConstRCPtr<LNotificationReceiver>& client = clients[order[i]];
        if (sender && dynamic_cast<const LControl*>(client.Get()) == sender.Get()) {
            continue;
        }
        ConstCastRawPointer(client)->ReceiveNotification(self, notification);
        if (sibling->IsHandled()) {
            return S_OK;
        }
    }
    return 1;
}

ZEKRESULT LControl::ProcessKeyBatch(const RCPtr<LKeyParam>& key,
                                    const std::vector<ConstRCPtr<LNotificationReceiver>>& clients,
                                    std::vector<std::uint32_t>& order)
{
    struct Entry {
        std::int64_t sortKey;
        std::int32_t tabPosition;
        bool focusable;
        std::uint32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(clients.size());
    std::int64_t others = 0;
    for (std::uint32_t i = 0; i < clients.size(); ++i) {
        const LControl* control = dynamic_cast<const LControl*>(clients[i].Get());
        if (control && control->mParent.Get() == this) {
            const std::int32_t position = mChildren.IndexOf(control, kTabOrder);
            entries.push_back({position, position, !control->mNotFocusable, i});
        } else {
            // Clients that are not children come first, in registration order.
            entries.push_back({std::int64_t{INT32_MIN} + others++, -1, false, i});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

    const LControl* last = key ? LastVisited(*key) : nullptr;
    const std::int32_t lastPosition = last && last->mParent.Get() == this ? mChildren.IndexOf(last, kTabOrder) : -1;
    const auto firstFocusable =
        std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.focusable; });
    order.clear();
    order.reserve(entries.size());
    for (auto it = entries.begin(); it != firstFocusable; ++it) {
        order.push_back(it->index);
    }
    for (auto it = firstFocusable; it != entries.end(); ++it) {
        if (it->tabPosition > lastPosition) {
            order.push_back(it->index);
        }
    }
    for (auto it = firstFocusable; it != entries.end(); ++it) {
        if (it->tabPosition <= lastPosition) {
            order.push_back(it->index);
        }
    }
    return S_OK;
}

ZEKRESULT LControl::OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>&,
                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr || !IsAvailable(*this)) {
        return 1;
    }
    const ConstRCPtr<LSiblingKeyParam> sibling =
        ConstRCPtr<LSiblingKeyParam>::DynamicCast(notificationRCPtr->GetData());
    if (!sibling) {
        return 1;
    }
    const WString command = mKeyBindings.FindCommand(sibling->GetKeyCode().code);
    if (!command.IsEmpty()) {
        sibling->SetHandled();
        SendToControl(ConstRCPtr<LControl>(this), command.GetString(), sibling);
    }
    return 1;
}

ConstRCPtr<LGlobalHotKeyManager> LControl::FindHotKeyManager(const WString& command) const
{
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow()) {
        const ConstRCPtr<LGlobalHotKeyManager>& manager = rootWindow->GetHotKeyManager();
        if (manager && manager->GetKeyBindings().HasCommand(command)) {
            return manager;
        }
    }
    const IApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetHotKeyManager() : ConstRCPtr<LGlobalHotKeyManager>();
}

ZEKRESULT LControl::ForwardHotKeyCommand(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return 1;
    }
    const WString command = notificationRCPtr->GetName();
    const ConstRCPtr<LGlobalHotKeyManager> manager = FindHotKeyManager(command);
    if (manager && manager->GetReceiver()) {
        ConstCastRawPointer(manager->GetReceiver())
            ->ReceiveNotification(nullptr, LNotification::Create(command.GetString()));
    }
    return 1;
}

void LControl::SendToControl(const ConstRCPtr<LControl>& control, const WChar* id,
                             const ConstRCPtr<LRefCountedObject>& data)
{
    if (!control || !id) {
        return;
    }
    ConstCastRawPointer(control)->ReceiveNotification(nullptr, LNotification::Create(id, data));
}

} // namespace ZEK
