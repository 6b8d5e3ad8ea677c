// Keyboard focus and keys in a control tree: who can take the focus, how a
// request travels down to a focusable descendant or up to a focusable
// ancestor, Tab order, and how keys travel from the focused control through
// its key bindings, its siblings and the hot keys.
#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

ZEKRESULT LControl::RequestFocus(bool)
{
    return 1;
}

ZEKRESULT LControl::SetNotFocusable(bool notFocusable)
{
    if (notFocusable != mNotFocusable) {
        mNotFocusable = notFocusable;
        if (mParent) {
            ConstCastRawPointer(mParent)->mChildren.Touch();
        }
    }
    return S_OK;
}

bool LControl::CanFocus() const
{
    return false;
}

bool LControl::IsFocusTarget() const
{
    return false;
}

bool LControl::IsNotFocusableInTree(bool) const
{
    return mNotFocusable;
}

ZEKRESULT LControl::PassFocusRequest(const ConstRCPtr<LControl>&)
{
    return S_OK;
}

bool LControl::SetContainsFocus(const ConstRCPtr<LControl>&)
{
    return false;
}

bool LControl::KillFocus()
{
    return false;
}

RCPtr<LControl> LControl::FindFocusChild() const
{
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::FirstFocusableChild()
{
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::LastFocusableChild()
{
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::GetNextTabSibling(const ConstRCPtr<LControl>&, bool)
{
    return RCPtr<LControl>();
}

void LControl::OnKey(const RCPtr<LKeyParam>&) {}

void LControl::OnTabKey(const RCPtr<LKeyParam>&) {}

void LControl::HandleHotKey(const RCPtr<LKeyParam>&) {}

ZEKRESULT LControl::OnSiblingKey(const RCPtr<LKeyParam>&)
{
    return 1;
}

ZEKRESULT LControl::OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 1;
}

ZEKRESULT LControl::ForwardHotKeyCommand(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>&)
{
    return 1;
}

void LControl::SendToControl(const ConstRCPtr<LControl>&, const WChar*, const ConstRCPtr<LRefCountedObject>&) {}

} // namespace ZEK
