/*
 * Turns a control's normalized value into a bar length, a percentage text and, while timing is on,
 * an estimate of the time left. Initialize finds the child controls and loads the unit texts that
 * the later steps use. OnValueChanged then does the drawing work, and StartTiming records the
 * start and reference points from which it derives a rate. The resulting seconds pass through
 * SetTimeRemaining to FormatTimeRemaining.
 */
#include "ZEKFramework/Controls/ProgressBar.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Controls/RequiredChild.h"

#include <cmath>
#include <string>

namespace ZEK {

namespace {

// The largest count of seconds or pixels a rounding gives; well inside the
// 64-bit range, so the conversion is always defined.
constexpr double kLargestCount = 9.0e18;

// Rounds half away from zero to a whole number, held to +-kLargestCount; NaN
// gives 0.
std::int64_t RoundToCount(double value)
{
    // NaN must be caught first: it fails both limit comparisons below and would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // The sign picks the direction, so 2.5 gives 3 and -2.5 gives -3.
    const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    if (rounded >= kLargestCount) {
        return static_cast<std::int64_t>(kLargestCount);
    }
    if (rounded <= -kLargestCount) {
        return -static_cast<std::int64_t>(kLargestCount);
    }
    return static_cast<std::int64_t>(rounded);
}

WString Decimal(std::int64_t value)
{
    return WString(std::to_string(value).c_str());
}

} // namespace

LProgressBar::LProgressBar(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LProgressBar::LProgressBar(const WString& name) : LControl(name) {}

LProgressBar::~LProgressBar()
{
    mProgressHandler = nullptr;
}

double LProgressBar::Now()
{
    return ApplicationServices::GetSeconds();
}

void LProgressBar::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Until Initialize has made the handler and the control is created, notifications go straight
    // to the base class; afterwards it sees only those the handler declines.
    if (mProgressHandler && IsCreated() && mProgressHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LProgressBar::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  NotificationID id)
{
    if (mProgressHandler) {
        mProgressHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

WString LProgressBar::UnitText(const WChar* id) const
{
    WString text;
    // The control's own string table takes precedence, so a skin can override a unit text; the
    // framework table is the fallback.
    if (const ConstRCPtr<LStringTable> own = GetStringTable(); own && own->GetString(id, text)) {
        return text;
    }
    if (const ConstRCPtr<LStringTable> framework = FrameworkStrings::GetTable()) {
        framework->GetString(id, text);
    }
    return text;
}

ZEKRESULT LProgressBar::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    mProgressHandler = new ProgressBarHandler(this);
    mActiveOverlay = RequiredChild<LPanel>(*this, u"activeOverlay", "LProgressBar");
    mTimeLabel = RequiredChild<LLabel>(*this, u"timeRemainingLabel", "LProgressBar");
    // Stays hidden until SetTimeRemaining has a first estimate to show.
    mTimeLabel->SetVisible(false);
    mPercentLabel = RequiredChild<LLabel>(*this, u"percentCompleteLabel", "LProgressBar");
    mUnits.hour = UnitText(u"HOURS_SINGULAR");
    mUnits.hours = UnitText(u"HOURS_PLURAL");
    mUnits.minute = UnitText(u"MINUTES_SINGULAR");
    mUnits.minutes = UnitText(u"MINUTES_PLURAL");
    mUnits.second = UnitText(u"SECONDS_SINGULAR");
    mUnits.seconds = UnitText(u"SECONDS_PLURAL");
    mUnits.remaining = UnitText(u"REMAINING");
    SetNormalizedValue(0.0);
    SetValueRange(0.0, 100.0, kLinearScale);
    return result;
}

ZEKRESULT LProgressBar::OnCreated()
{
    SetNotFocusable(true);
    OnValueChanged();
    return S_OK;
}

void LProgressBar::OnValueChanged()
{
    // The value can change before Initialize has found the children.
    if (!mActiveOverlay || !mPercentLabel) {
        return;
    }
    const double value = GetNormalizedValue();
    const double percent = value * 100.0;
    // A width of 200 at value 0.255 gives 51 pixels.
    Detail::ShowLength(*mActiveOverlay, 0, static_cast<double>(RoundToCount(GetRect().width * percent / 100.0)));
    mPercentLabel->SetTextIfChanged(WString(percent, 0));

    if (!mTiming) {
        return;
    }
    const double now = Now();
    // The reference never falls below the start value or time, so passing this test makes both
    // differences in the rate positive and the division safe from zero.
    if (value - mReferenceValue > 0 && now - mReferenceTime > 0) {
        // The rate is the average since the start, not since the reference. Starting at 0.2 and
        // reaching 0.5 after 6 seconds gives 0.05 per second, so 10 seconds remain.
        const double rate = (value - mStartValue) / (now - mStartTime);
        // The reference moves on only after more than a second; until then further gains are
        // measured against the old one.
        if (now - mReferenceTime > 1.0) {
            mReferenceValue = value;
            mReferenceTime = now;
        }
        SetTimeRemaining(RoundToCount((1.0 - value) / rate));
    }
    if (value >= 1.0) {
        mTiming = false;
    }
}

void LProgressBar::StartTiming(bool on)
{
    // Repeating the current state keeps the running start point; a restart needs off, then on.
    if (on == mTiming) {
        return;
    }
    mTiming = on;
    if (on) {
        mStartTime = mReferenceTime = Now();
        mStartValue = mReferenceValue = GetNormalizedValue();
    }
}

ZEKRESULT LProgressBar::SetTimeRemaining(std::int64_t seconds)
{
    if (!mTimeLabel) {
        return E_FAIL;
    }
    mTimeLabel->SetVisible(true);
    return mTimeLabel->SetTextIfChanged(FormatTimeRemaining(seconds, mUnits));
}

WString LProgressBar::FormatTimeRemaining(std::int64_t seconds, const TimeUnitTexts& units)
{
    const WString space(u" ");
    if (seconds <= 0) {
        return Decimal(0) + space + units.seconds + space + units.remaining;
    }
    // 3605 gives 1 hour, 0 minutes and 5 seconds. The zero minutes are written because hours are
    // present; 45 seconds shows seconds alone.
    const std::int64_t h = seconds >= 3600 ? seconds / 3600 : 0;
    const std::int64_t m = seconds >= 60 ? (seconds % 3600) / 60 : 0;
    const std::int64_t s = seconds % 60;
    WString text;
    if (h > 0) {
        text += Decimal(h) + space + (h == 1 ? units.hour : units.hours) + space;
        if (m == 0) {
            text += Decimal(0) + space + units.minutes + space;
        }
    }
    if (m > 0) {
        text += Decimal(m) + space + (m == 1 ? units.minute : units.minutes) + space;
    }
    text += Decimal(s) + space + (s == 1 ? units.second : units.seconds) + space + units.remaining;
    return text;
}

} // namespace ZEK
