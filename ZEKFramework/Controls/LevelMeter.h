// The level meter: a level (0..1) shown as the overlay "activeOverlay" whose
// length follows it, an optional peak marker "peakLo" placed between its own
// position and that of the hidden marker "peakHi", and an optional clip
// light "clipButton" (on at a value of 0.5 or more). The caller hands level,
// peak and clip counter over together (SetLevels): a changed counter lights
// the clip light, which goes out at the next call with the same counter, or,
// while latching, only when the user clicks it ("NID_CLIPLIGHT_UNLATCHED").
// The meter keeps no time of its own: no decay, no peak hold.
//
// Horizontal meters (not taller than wide) grow the overlay from the left;
// vertical ones size an overlay that covers the part above the level.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LLevelMeter : public LControl {
public:
    using LevelMeterHandler = LNotificationHandler<LLevelMeter>;

    static constexpr const WChar* kClassName = u"Framework.LevelMeter";

    LLevelMeter(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LLevelMeter(const WString& name = WString());
    ~LLevelMeter() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // A value set by other means than SetLevels: SetLevels with it, peak 0
    // and the stored counter.
    void OnValueChanged() override;
    // Binds the children; throws a runtime error "Null Pointer" when
    // "activeOverlay" is missing or not a panel. Else the base's result.
    ZEKRESULT Initialize() override;
    // The orientation and the marker positions of the laid-out skin; hides
    // the overlay and the markers, refuses the focus, shows the value. 0.
    ZEKRESULT OnCreated() override;

    // SetLevels with the stored counter.
    virtual ZEKRESULT SetLevelAndPeak(double level, double peak);
    // Clip light (on for a changed counter, else off unless latching), the
    // level as the control's value, the overlay and the peak marker. 0.
    virtual ZEKRESULT SetLevels(double level, double peak, std::int32_t clipCounter);
    // Switches the light off and the latching on or off; E_FAIL without a
    // clip light.
    virtual ZEKRESULT SetClipLatching(bool latching);
    virtual bool IsClipLit() const;
    virtual std::int32_t GetClipCounter() const { return mClipCounter; }
    // Stores the counter without touching the light.
    virtual void SetClipCounter(std::int32_t counter) { mClipCounter = counter; }

    // The clip light's click while latching: a lit light goes out and
    // "NID_CLIPLIGHT_UNLATCHED" is sent. 1.
    ZEKRESULT OnClipButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

    bool IsVertical() const { return mVertical != 0; }
    bool IsLatching() const { return mLatching; }
    const RCPtr<LPanel>& GetActiveOverlay() const { return mActiveOverlay; }
    const RCPtr<LPanel>& GetPeakMarker() const { return mPeakMarker; }
    const RCPtr<LControl>& GetClipButton() const { return mClipButton; }

private:
    RCPtr<LevelMeterHandler> mHandler;
    std::int32_t mClipCounter = 0;
    bool mLatching = false;
    PointDouble mLowMarker;
    PointDouble mHighMarker;
    RCPtr<LPanel> mPeakMarker;
    RCPtr<LPanel> mActiveOverlay;
    RCPtr<LControl> mClipButton;
    bool mSettingValue = false;
    std::int32_t mVertical = 0;
};

} // namespace ZEK
