/*
 * Turns a level, a peak and a clip counter into the state of up to three child controls.
 * Initialize creates the notification handler and looks the children up, and OnCreated reads the
 * orientation and the marker positions from the laid-out skin. After that the display changes in
 * SetLevels, reached directly, through SetLevelAndPeak or from OnValueChanged. SetLevels also
 * stores the level as the control's value, and mSettingValue keeps OnValueChanged from starting a
 * second update meanwhile.
 */
#include "ZEKFramework/Controls/LevelMeter.h"

#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Controls/RequiredChild.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Utilities/Rounding.h"

namespace ZEK {

LLevelMeter::LLevelMeter(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LLevelMeter::LLevelMeter(const WString& name) : LLevelMeter(nullptr, name) {}

LLevelMeter::~LLevelMeter()
{
    mPeakMarker = nullptr;
    mActiveOverlay = nullptr;
    mClipButton = nullptr;
    mHandler = nullptr;
}

void LLevelMeter::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // A notification the handler takes ends here. Before creation, or when the handler has no use
    // for it, it goes to the base.
    if (mHandler && IsCreated() && mHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LLevelMeter::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                 NotificationID id)
{
    if (mHandler) {
        mHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LLevelMeter::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    mHandler = new LevelMeterHandler(this);
    mPeakMarker = RCPtr<LPanel>(dynamic_cast<LPanel*>(GetChild(WString(u"peakLo")).Get()));
    if (mPeakMarker) {
        mPeakMarker->SetUseParentToolTip(true);
    }
    mActiveOverlay = RequiredChild<LPanel>(*this, u"activeOverlay", "LLevelMeter");
    mActiveOverlay->SetUseParentToolTip(true);
    mClipButton = GetChild(WString(u"clipButton"));
    return result;
}

ZEKRESULT LLevelMeter::OnCreated()
{
    const RCPtr<LLevelMeter> self(this);
    mVertical = GetRect().height > GetRect().width ? 1 : 0;
    if (!mPeakMarker) {
        // A skin applied again may bring the marker back.
        mPeakMarker = RCPtr<LPanel>(dynamic_cast<LPanel*>(GetChild(WString(u"peakLo")).Get()));
    }
    if (mPeakMarker) {
        mPeakMarker->SetVisible(false);
        mPeakMarker->SetNotFocusable(true);
        // Both positions are read with the markers at their skin places, and SetLevels
        // interpolates between them: low 10, high 110 and peak 0.5 put the marker at 60.
        mLowMarker = PointDouble(mPeakMarker->GetRect().x, mPeakMarker->GetRect().y);
        if (const RCPtr<LControl> high = GetChild(WString(u"peakHi"))) {
            high->SetVisible(false);
            high->SetNotFocusable(true);
            mHighMarker = PointDouble(high->GetRect().x, high->GetRect().y);
        } else {
            // Without the second end there is no span to interpolate over; the null marker makes
            // SetLevels skip the peak.
            mPeakMarker = nullptr;
        }
    }
    if (mActiveOverlay) {
        mActiveOverlay->SetVisible(false);
        mActiveOverlay->SetNotFocusable(true);
    }
    if (mClipButton) {
        mClipButton->SetNotFocusable(true);
    }
    SetNotFocusable(true);
    OnValueChanged();
    return S_OK;
}

void LLevelMeter::OnValueChanged()
{
    if (mSettingValue) {
        return;
    }
    SetLevels(GetNormalizedValue(), 0.0, mClipCounter);
}

ZEKRESULT LLevelMeter::SetLevelAndPeak(double level, double peak)
{
    return SetLevels(level, peak, mClipCounter);
}

ZEKRESULT LLevelMeter::SetLevels(double level, double peak, std::int32_t clipCounter)
{
    const RCPtr<LLevelMeter> self(this);
    if (mClipButton) {
        // Compared before the new counter is stored: with 3 stored, a call with 4 lights the
        // button and a second call with 4 puts it out, unless latching holds it.
        if (clipCounter != mClipCounter) {
            mClipButton->SetNormalizedValue(1.0);
        } else if (!mLatching) {
            mClipButton->SetNormalizedValue(0.0);
        }
    }
    mClipCounter = clipCounter;
    mSettingValue = true;
    LControl::SetNormalizedValue(level);
    mSettingValue = false;

    const std::int32_t axis = mVertical;
    if (mActiveOverlay) {
        // Horizontally the overlay is as long as the level, vertically as long as the rest above
        // it: at level 0.25 a width of 200 gives 50, a height of 200 gives 150.
        const double length = axis == 0 ? GetRect().width * level : GetRect().height * (1.0 - level);
        Detail::ShowLength(*mActiveOverlay, axis, RoundToInt(length));
    }
    if (mPeakMarker) {
        const double low = Axis(mLowMarker, axis);
        // Rounding comes before the test, so a peak that would move the marker by less than half a
        // unit hides it.
        const std::int32_t offset = RoundToInt((Axis(mHighMarker, axis) - low) * peak);
        if (offset == 0) {
            mPeakMarker->SetVisible(false);
        } else {
            mPeakMarker->SetVisible(true);
            LayoutAxisPosition position;
            LayoutAxisValue size;
            if (mPeakMarker->GetPlacement(axis, position, size) == S_OK) {
                // Measured from the marker's own place in the skin.
                position.absOffset = low + offset;
                mPeakMarker->SetPlacement(axis, position, size);
            }
        }
    }
    return S_OK;
}

ZEKRESULT LLevelMeter::SetClipLatching(bool latching)
{
    if (!mClipButton) {
        return E_FAIL;
    }
    const RCPtr<LLevelMeter> self(this);
    mClipButton->SetNormalizedValue(0.0);
    // The click is registered or removed just when the mode changes, so asking for latching twice
    // does not register it twice.
    if (latching != mLatching) {
        mLatching = latching;
        const ConstRCPtr<LNotificationDistributor> button(mClipButton.Get());
        if (latching) {
            mHandler->RegisterForNotification(&LLevelMeter::OnClipButtonClick, button, u"NID_LEFT_CLICK");
        } else {
            UnregisterForNotification(button, LNotification::RegisterNotificationID(u"NID_LEFT_CLICK"));
        }
    }
    return S_OK;
}

bool LLevelMeter::IsClipLit() const
{
    return mClipButton && mClipButton->GetNormalizedValue() >= 0.5;
}

ZEKRESULT LLevelMeter::OnClipButtonClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    // A click on a dark light changes nothing and sends nothing.
    if (mClipButton && mClipButton->GetNormalizedValue() >= 0.5) {
        const RCPtr<LLevelMeter> self(this);
        mClipButton->SetNormalizedValue(0.0);
        Distribute(LNotification::Create(u"NID_CLIPLIGHT_UNLATCHED", nullptr));
    }
    return 1;
}

} // namespace ZEK
