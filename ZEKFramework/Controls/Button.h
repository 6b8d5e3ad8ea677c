// The push, toggle and radio button. A button draws nothing itself: it keeps
// its state in the control value (on at 0.5 and above) and chooses one of
// fourteen looks from that state and its pointer, focus and enabled
// conditions. It is also the arrow and thumb part of other controls, which
// switch on its auto-repeat, its display-only mode or its held pressed look.
//
// Clicks come from the control base's press-and-capture routine
// (ControlInput.cpp); the button adds the value change of a left click, the
// radio group, Enter, the simulated click and auto-repeat. The two timed
// activities (simulated click, auto-repeat) run on the application clock
// through one idle request held while either runs.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LButton : public LControl {
public:
    using ButtonNotificationHandler = LNotificationHandler<LButton>;

    // Look indices: kLookOn for an on button plus one of the state offsets.
    static constexpr std::uint32_t kLookCount = 14;
    static constexpr std::uint32_t kLookOn = 7;
    static constexpr std::uint32_t kStateNormal = 0;
    static constexpr std::uint32_t kStateHover = 1;
    static constexpr std::uint32_t kStatePressed = 2;
    static constexpr std::uint32_t kStateFocused = 3;
    static constexpr std::uint32_t kStateFocusedHover = 4;
    static constexpr std::uint32_t kStateFocusedPressed = 5;
    static constexpr std::uint32_t kStateDisabled = 6;

    // What decides the look, apart from a running simulated click.
    struct LookState {
        bool on = false;
        bool displayOnly = false;
        bool disabled = false;    // the button or an ancestor
        bool focused = false;     // has the keyboard focus
        bool over = false;        // the pointer is over the button itself
        bool captured = false;    // the button holds the capture
        bool leftPressed = false; // left pressed or left drag
        bool holdPressed = false; // holdPressedLook
    };
    // The state-to-look table:
    //   display only                      -> base
    //   disabled                          -> base + 6
    //   captured, left pressed, over/hold -> base + 2 (focused + 5)
    //   captured, left pressed, off       -> base + 1 (focused + 4)
    //   over, not captured                -> base + 1 (focused + 4)
    //   otherwise                         -> base     (focused + 3)
    // with base 7 for an on button, else 0.
    static std::uint32_t LookIndexFor(const LookState& state);

    LButton(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LButton(const WString& name = WString());
    ~LButton() override;

    // The button's own handler is consulted first, then the control's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<ButtonNotificationHandler>& GetButtonNotificationHandler() const { return mButtonHandler; }

    // A radio button turned on turns its radio siblings off; then UpdateLook.
    void OnValueChanged() override;
    // Starts and stops auto-repeat with the press and the capture; then UpdateLook.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // The names of the fourteen looks ("BUTTON_OFF" ...); the control's text
    // for other indices.
    WString GetLookName(std::uint32_t index) const override;
    void SetEnabled(bool enabled) override;
    // With autoValueSet: a toggle flips, a radio button turns on.
    void OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param) override;
    // False while the button is display only: the pointer hits what is behind.
    bool ContainsPoint(const PointLong& point) const override;
    // Enter (no modifiers) runs SimulateClick and is handled (0); other keys 1.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // Ends a simulated click after clickHoldTime; counts auto-repeats down.
    void OnIdle() override;
    // Builds the handler, binds "NID_SIMULATE_CLICK" for direct delivery and
    // reads "AUTO_VALUE_SET" and "IS_RADIO". The base's negative result is
    // returned; the button adds no failure of its own.
    ZEKRESULT Initialize() override;
    // The label text when it does not fit the button, else the tool-tip text.
    WString GetToolTipText() const override;

    // Stores autoValueSet; 0.
    virtual ZEKRESULT SetAutoValueSet(bool autoValueSet);
    // Stores isRadio; 0.
    virtual ZEKRESULT SetRadio(bool radio);
    // Sets the value to 1.0 or 0.0; returns whether the button is now on.
    virtual bool SetOn(bool on);
    // Chooses and selects the look; 0.
    virtual ZEKRESULT UpdateLook();
    // Shows the pressed look, takes the focus and raises the click
    // clickHoldTime later (completing a click still running first); 0.
    virtual ZEKRESULT SimulateClick();

    // Stores autoRepeat and stops a running sequence's flag.
    void SetAutoRepeat(bool autoRepeat);
    void SetDisplayOnly(bool displayOnly);
    void SetHoldPressedLook(bool hold);

    // Handler of "NID_SIMULATE_CLICK": SimulateClick when the button and its
    // ancestors are enabled; 1.
    ZEKRESULT OnSimulateClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

    bool IsOn() const { return GetNormalizedValue() >= 0.5; }
    bool GetAutoValueSet() const { return mAutoValueSet; }
    bool IsRadio() const { return mIsRadio; }
    bool GetAutoRepeat() const { return mAutoRepeat; }
    bool IsDisplayOnly() const { return mDisplayOnly; }
    bool IsAutoRepeatRunning() const { return mAutoRepeatRunning; }
    bool GetHoldPressedLook() const { return mHoldPressedLook; }
    bool IsSimulatedClickRunning() const { return mSimulatedClickRunning; }
    double GetAutoRepeatInterval() const { return mAutoRepeatInterval; }
    double GetAutoRepeatDelay() const { return mAutoRepeatDelay; }
    double GetClickHoldTime() const { return mClickHoldTime; }

private:
    // Completes a simulated click: "NID_BUTTON_AUTOREPEAT" with autoRepeat,
    // then the left click at (0, 0).
    void RaiseSimulatedClick();
    // Holds the one idle request while a simulated click or auto-repeat runs.
    void HoldIdle();
    void ReleaseIdleUnlessRunning();
    void SendAutoRepeat();
    static double Now();

    RCPtr<ButtonNotificationHandler> mButtonHandler;
    bool mAutoValueSet = false;
    bool mIsRadio = false;
    bool mAutoRepeat = false;
    bool mDisplayOnly = false;
    bool mAutoRepeatRunning = false;
    bool mHoldPressedLook = false;
    double mAutoRepeatInterval = 0.1;
    double mAutoRepeatDelay = 0.3;
    double mAutoRepeatLastTime = 0.0;
    double mAutoRepeatRemaining = 0.0;
    double mClickHoldTime = 0.15;
    double mClickStartTime = 0.0;
    bool mSimulatedClickRunning = false;
    bool mHoldsIdle = false;
};

using ButtonRCPtr = RCPtr<LButton>;
using ConstButtonRCPtr = ConstRCPtr<LButton>;

} // namespace ZEK
