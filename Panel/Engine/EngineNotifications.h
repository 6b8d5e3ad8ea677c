// The notifications the update engine posts to the window, and their data.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

// Notification ids of the engine.
inline constexpr const char16_t* NID_FIRMWARE_UPDATE_PROGRESS = u"NID_FIRMWARE_UPDATE_PROGRESS";
inline constexpr const char16_t* NID_DEVICE_STATE_CHANGE = u"NID_DEVICE_STATE_CHANGE";
inline constexpr const char16_t* NID_FIRMWARE_FILE_STATE_CHANGE = u"NID_FIRMWARE_FILE_STATE_CHANGE";
inline constexpr const char16_t* NID_FOUND_DEVICE_LIST_CHANGE = u"NID_FOUND_DEVICE_LIST_CHANGE";
inline constexpr const char16_t* NID_FIRMWARE_UPDATE_COMPLETED = u"NID_FIRMWARE_UPDATE_COMPLETED";

namespace ZEK {

// A change from an old to a new state.
class LStateChangeNotificationData : public virtual LRefCountedObject {
public:
    // The new state comes first, then the old one. Both are std::int32_t, so swapped arguments
    // compile without a warning. LRefCountedObject is a virtual base, which a derived class builds
    // itself with the default constructor, also when it inherits this one.
    LStateChangeNotificationData(std::int32_t newState, std::int32_t oldState)
        : mNewState(newState), mOldState(oldState)
    {
    }
    std::int32_t GetNewState() const { return mNewState; }
    std::int32_t GetOldState() const { return mOldState; }

private:
    // Both states are set at construction and have no setter, so all receivers of one notification
    // see the same pair.
    std::int32_t mNewState;
    std::int32_t mOldState;
};

// Data of "NID_DEVICE_STATE_CHANGE".
class LDeviceStateChangeNotificationData : public LStateChangeNotificationData {
public:
    using LStateChangeNotificationData::LStateChangeNotificationData;
};

// Data of "NID_FIRMWARE_FILE_STATE_CHANGE".
class LFirmwareFileStateChangeNotificationData : public LStateChangeNotificationData {
public:
    using LStateChangeNotificationData::LStateChangeNotificationData;
};

// Data of "NID_FIRMWARE_UPDATE_COMPLETED".
class LFirmwareUpdateCompletedNotificationData : public virtual LRefCountedObject {
public:
    // explicit keeps a plain bool from turning into notification data by itself.
    explicit LFirmwareUpdateCompletedNotificationData(bool success) : mSuccess(success) {}
    bool GetSuccess() const { return mSuccess; }

private:
    bool mSuccess;
};

// Data of "NID_FIRMWARE_UPDATE_PROGRESS". Seconds remaining -1 means none given;
// with estimate-time-remaining set the receiver estimates the time itself.
class LFirmwareUpdateProgressNotificationData : public virtual LRefCountedObject {
public:
    // The seconds come before the estimate flag here, while OnUpdateProgress is called with the
    // flag first. Mixing up the two orders still compiles: true would become 1 second and -1 would
    // become true.
    LFirmwareUpdateProgressNotificationData(std::int32_t kind, double fraction, std::int32_t secondsRemaining,
                                            bool estimateTimeRemaining, bool extraFlag, const WString& statusText)
        : mKind(kind), mFraction(fraction), mSecondsRemaining(secondsRemaining),
          mEstimateTimeRemaining(estimateTimeRemaining), mExtraFlag(extraFlag), mStatusText(statusText)
    {
    }
    std::int32_t GetKind() const { return mKind; }
    // A share of 1, not a percentage: ReportProgress gives 0.25 for 50 of 200.
    double GetFraction() const { return mFraction; }
    std::int32_t GetSecondsRemaining() const { return mSecondsRemaining; }
    bool GetEstimateTimeRemaining() const { return mEstimateTimeRemaining; }
    bool GetExtraFlag() const { return mExtraFlag; }
    // Refers to the text inside this object, so it must not be used after the data is released.
    const WString& GetStatusText() const { return mStatusText; }

private:
    std::int32_t mKind;
    double mFraction;
    std::int32_t mSecondsRemaining;
    bool mEstimateTimeRemaining;
    bool mExtraFlag;
    // Held by value, so the sender's string may end before the notification is read.
    WString mStatusText;
};

} // namespace ZEK
