// Pointer input of a control: hover, capture, the pressed and drag states of
// the three buttons, clicks, the condition notifications, the cursor, wheel
// routing and idle requests.
#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

ZEKRESULT LControl::BeginHover()
{
    mHover = true;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::EndHover()
{
    mHover = false;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::OnPointerMove(const ConstRCPtr<LPointWithModifiersParam>&)
{
    return S_OK;
}

ZEKRESULT LControl::OnButtonDown(const ConstRCPtr<LMouseButtonParam>&)
{
    return 1;
}

ZEKRESULT LControl::OnButtonUp(const ConstRCPtr<LMouseButtonParam>&)
{
    return 1;
}

ZEKRESULT LControl::BeginCapture(std::int32_t, std::int32_t, std::int32_t)
{
    if (mCapture) {
        return 1;
    }
    mCapture = true;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::EndCapture()
{
    if (!mCapture) {
        return 1;
    }
    mCapture = false;
    UpdateConditions();
    return S_OK;
}

ZEKRESULT LControl::OnWheel(const ConstRCPtr<LMouseWheelParam>&)
{
    return 1;
}

ZEKRESULT LControl::OnHorizontalWheel(const ConstRCPtr<LMouseWheelParam>&)
{
    return 1;
}

ZEKRESULT LControl::DispatchClick(const ConstRCPtr<LMouseButtonParam>&)
{
    return E_INVALIDARG;
}

ZEKRESULT LControl::OnLeftClick(const ConstRCPtr<LMouseButtonParam>&)
{
    return S_OK;
}

ZEKRESULT LControl::OnMiddleClick(const ConstRCPtr<LMouseButtonParam>&)
{
    return S_OK;
}

ZEKRESULT LControl::OnRightClick(const ConstRCPtr<LMouseButtonParam>&)
{
    return S_OK;
}

void LControl::UpdateConditions()
{
    const std::uint32_t previous = mConditionsParam ? mConditionsParam->GetConditions() : 0;
    const std::uint32_t current = GetConditions();
    if (current == previous) {
        return;
    }
    mConditionsParam = LConditionsParam::Create(previous, current, mPressPoint);
    OnConditionsChanged(mConditionsParam);
}

void LControl::SetCursorId(std::uint32_t id)
{
    mCursorId = id;
}

ZEKRESULT LControl::RequestIdle()
{
    ++mIdleRequests;
    return S_OK;
}

ZEKRESULT LControl::ReleaseIdle()
{
    if (mIdleRequests > 0) {
        --mIdleRequests;
    }
    return S_OK;
}

void LControl::ReleaseAllIdle()
{
    mIdleRequests = 0;
}

ZEKRESULT LControl::ProcessIdle(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    StepTimedResize();
    ProcessRemovalQueue();
    OnIdle();
    return S_OK;
}

ZEKRESULT LControl::ProcessRootWindowAquired()
{
    return S_OK;
}

} // namespace ZEK
