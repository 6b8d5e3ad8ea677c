#include "ZEKFramework/Controls/DropDownControl.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/System/KeyCode.h"

namespace ZEK {

LDropDownControl::LDropDownControl(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LDropDownControl::LDropDownControl(const WString& name) : LDropDownControl(nullptr, name) {}

LDropDownControl::~LDropDownControl()
{
    mDropDownHandler = nullptr;
}

void LDropDownControl::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mDropDownHandler && IsCreated() && mDropDownHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LDropDownControl::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                      NotificationID id)
{
    if (mDropDownHandler) {
        mDropDownHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LDropDownControl::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    mDropDownHandler = new DropDownHandler(this);
    mDropDownHandler->RegisterForNotification(&LDropDownControl::OnMouseDown,
                                              ConstRCPtr<LNotificationDistributor>(this), u"NID_MOUSE_DOWN");
    return result;
}

ZEKRESULT LDropDownControl::OnMouseDown(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    if (mClosedByFocusRequest) {
        mSuppressOpen = true;
    }
    return S_OK;
}

ZEKRESULT LDropDownControl::RequestFocus(bool forward)
{
    const RCPtr<LDropDownControl> self(this);
    const ZEKRESULT result = LControl::RequestFocus(forward);
    if (IsDropDownShown()) {
        ShowDropDown(false);
        mClosedByFocusRequest = true;
    } else {
        mClosedByFocusRequest = false;
    }
    return result;
}

void LDropDownControl::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    const bool pressed =
        (conditions->GetConditions() & kLeftDown) != 0 && (conditions->GetPreviousConditions() & kLeftDown) == 0;
    if (!pressed) {
        return;
    }
    if (mSuppressOpen) {
        mSuppressOpen = false;
        return;
    }
    const RCPtr<LDropDownControl> self(this);
    ShowDropDown(true);
}

bool LDropDownControl::KillFocus()
{
    const RCPtr<LDropDownControl> self(this);
    ShowDropDown(false);
    return LControl::KillFocus();
}

bool LDropDownControl::IsPlainKey(const RCPtr<LKeyParam>& key, std::uint8_t virtualKey)
{
    return key && key->GetKeyCode().code == KeyCode(virtualKey, 0).code;
}

} // namespace ZEK
