// A button that steps through a fixed number of states, one per click, with
// seven looks per state (look 7 x state + the button's state offset). The
// state lives in the control value: "NUMBER_OF_STATES" n sets the range to
// 0 .. n - 1, so the state is the scaled value rounded, and a click with
// "AUTO_VALUE_SET" moves to the next state, after the last back to 0.
// Everything else (pointer and keys, the simulated click, auto-repeat) is
// the button's. A multi-state button is never a radio button.
#pragma once

#include "ZEKFramework/Controls/Button.h"

#include <cstdint>

namespace ZEK {

class LMultiStateButton : public LButton {
public:
    using MultiStateNotificationHandler = LNotificationHandler<LMultiStateButton>;

    // What decides the look of one state.
    struct LookState {
        std::uint32_t state = 0;
        bool disabled = false;     // the button or an ancestor
        bool focused = false;      // has the keyboard focus
        bool over = false;         // the pointer is over the button itself
        bool captured = false;     // the button holds the capture
        bool leftDrag = false;     // a left drag (a press that has not moved does not count)
        bool holdPressed = false;  // holdPressedLook
        bool forcePressed = false; // the pressed look of a simulated click
    };
    // The state-to-look table, with base 7 x state:
    //   disabled                               -> base + 6
    //   (captured and left drag) or forced:
    //     over, held or forced                 -> base + 2 (focused + 5)
    //     otherwise                            -> base + 1 (focused + 4)
    //   over, not captured                     -> base + 1 (focused + 4)
    //   otherwise                              -> base     (focused + 3)
    static std::uint32_t LookIndexFor(const LookState& state);

    LMultiStateButton(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LMultiStateButton(const WString& name = WString());
    ~LMultiStateButton() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // Only UpdateLook: there is no radio group.
    void OnValueChanged() override;
    // With autoValueSet: the next state, after the last state 0.
    void OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>& param) override;
    // The button's, then "NUMBER_OF_STATES" (below 1 counts as 1). The
    // button's negative result is returned; else 0.
    ZEKRESULT Initialize() override;
    // E_FAIL for true, 0 for false; nothing is stored.
    ZEKRESULT SetRadio(bool radio) override;
    // Selects the look of the current state; nothing while display only or
    // during a simulated click. 0.
    ZEKRESULT UpdateLook() override;
    // The button's simulated click, showing the pressed look of the current
    // state. 0.
    ZEKRESULT SimulateClick() override;

    // The state: the scaled value rounded half away from zero, never below 0.
    std::uint32_t GetState() const;
    // The number of states the value range gives (1 + its maximum).
    std::uint32_t GetStateCount() const;

private:
    RCPtr<MultiStateNotificationHandler> mMultiStateHandler;
    bool mForcePressedLook = false;
};

} // namespace ZEK
