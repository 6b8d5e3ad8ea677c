// The progress bar: a filled overlay that grows from the left edge, a
// percentage text and, on request, an estimate of the time that remains. It
// draws nothing itself: it sizes, shows and hides its skin children
// "activeOverlay" (a panel), "percentCompleteLabel" and "timeRemainingLabel"
// (labels) and sets their texts. The value is the control's normalised
// value; the range is 0 to 100, linear.
//
// The estimate runs on the application clock: from the moment timing starts,
// the rate of progress is measured from the start point, and the text is
// refreshed whenever the value has grown past the last reference point and
// the clock has moved on; the reference point moves at most once a second.
// Counts of seconds are 64-bit, so a slow transfer (a rate estimate far above
// 2^31 seconds) is written as it is, never wrapped.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LProgressBar : public LControl {
public:
    using ProgressBarHandler = LNotificationHandler<LProgressBar>;

    // The skin class the control factory creates progress bars for.
    static constexpr const WChar* kClassName = u"Framework.ProgressBar";

    // The unit texts of the remaining-time text.
    struct TimeUnitTexts {
        WString hour;
        WString hours;
        WString minute;
        WString minutes;
        WString second;
        WString seconds;
        WString remaining;
    };

    LProgressBar(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LProgressBar(const WString& name = WString());
    ~LProgressBar() override;

    // The bar's own bindings first, then the control's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // Sizes the overlay to the value (hidden below one pixel), writes the
    // percentage with no decimals and, while timing, refreshes the estimate;
    // timing stops once the value reaches 1.
    void OnValueChanged() override;
    // Binds the three children (hiding the time label), reads the unit
    // texts, and sets the value to 0 with the range 0 to 100. Throws a
    // runtime error "Null Pointer" naming a child that is missing or of
    // another class; else the base's result.
    ZEKRESULT Initialize() override;
    // Refuses the focus, also after the descriptor was applied again, and
    // shows the current value; 0.
    ZEKRESULT OnCreated() override;

    // Shows the time label with the text for seconds (a negative count reads
    // as 0); 0 when the text changed, 1 when it was the same, E_FAIL before
    // the children are bound.
    virtual ZEKRESULT SetTimeRemaining(std::int64_t seconds);
    // Switches the estimate on (recording the start point: now and the
    // current value) or off; switching to the present state does nothing.
    // Switching off leaves the time label as it is.
    virtual void StartTiming(bool on);

    // The remaining-time text for seconds: "<h> <hour(s)> " when there are
    // hours (then "0 <minutes> " when there are no minutes), "<m> <minute(s)> "
    // when there are minutes, and always "<s> <second(s)> <remaining>"; 0 or
    // less gives "0 <seconds> <remaining>". The unit texts are inserted as
    // they are: no character of them is interpreted.
    static WString FormatTimeRemaining(std::int64_t seconds, const TimeUnitTexts& units);

    bool IsTiming() const { return mTiming; }
    const TimeUnitTexts& GetTimeUnitTexts() const { return mUnits; }
    const RCPtr<LPanel>& GetActiveOverlay() const { return mActiveOverlay; }
    const RCPtr<LLabel>& GetTimeLabel() const { return mTimeLabel; }
    const RCPtr<LLabel>& GetPercentLabel() const { return mPercentLabel; }

private:
    // The application clock in seconds; 0 without an application.
    static double Now();
    // The unit text of id: the control's own string table when it has the
    // id (a skin's wording), else the framework's built-in strings; empty
    // when neither has it.
    WString UnitText(const WChar* id) const;

    RCPtr<ProgressBarHandler> mProgressHandler;
    RCPtr<LPanel> mActiveOverlay;
    RCPtr<LLabel> mTimeLabel;
    RCPtr<LLabel> mPercentLabel;
    TimeUnitTexts mUnits;
    double mStartTime = 0.0;
    double mStartValue = 0.0;
    double mReferenceTime = 0.0;
    double mReferenceValue = 0.0;
    bool mTiming = false;
};

using ProgressBarRCPtr = RCPtr<LProgressBar>;
using ConstProgressBarRCPtr = ConstRCPtr<LProgressBar>;

} // namespace ZEK
