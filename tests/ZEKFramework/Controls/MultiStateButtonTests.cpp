// The multi-state button inside a headless window: its look table, clicks
// stepping through the states with their looks, the number of states read
// from the create parameters (fewer than one counts as one), a value set from
// outside, the simulated click's pressed look, and the refused radio role.
#include "ZEKFramework/Controls/MultiStateButton.h"

#include "ControlsTestWindow.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using VirtualKey::kReturn;

// Checks a button whose value picks one of several states, with seven looks for each state. Make
// builds the button through the same creator call a factory would use, from textual create
// parameters, then gives it looks and a place in the window. The tests drive it with pointer, key
// and idle calls from the base fixture and compare the state, the normalised value and the look
// index. The look depends on focus and pointer position as well as on the state, so what an
// earlier click or move left behind counts in later expectations.
class MultiStateButtonTest : public Testing::ControlsTestWindow {
protected:
    // A button of 21 looks at (10, 10, 60 x 20) made by the factory's
    // creator with the given create parameters (null values are left out).
    RCPtr<LMultiStateButton> Make(const char* states, const char* autoValueSet = "true", const char* isRadio = nullptr,
                                  const char* name = "m")
    {
        LCreateParamTable::ParamMap params;
        // A null here leaves the parameter out of the table altogether, which is a different case
        // from passing text that is not a number.
        if (states) {
            params[WString(u"NUMBER_OF_STATES")] = LCreateParamTable::Param(WString(states), WString(u"Integer"));
        }
        if (autoValueSet) {
            params[WString(u"AUTO_VALUE_SET")] = LCreateParamTable::Param(WString(autoValueSet), WString(u"Boolean"));
        }
        if (isRadio) {
            params[WString(u"IS_RADIO")] = LCreateParamTable::Param(WString(isRadio), WString(u"Boolean"));
        }
        const RCPtr<LControlDescriptor> descriptor(new LControlDescriptor(
            WString(u"Framework.MultiStateButton"), WString(name), WString(u"Test.Window"), WString(u"Std")));
        descriptor->SetCreateParams(LCreateParamTable::Create(params));
        ConstRCPtr<LControl> made;
        // The creator hands the control back through a pointer to const, so the next line has to
        // cast constness away before the button can be set up.
        LControl::Create<LMultiStateButton>(made, top, descriptor, root);
        RCPtr<LMultiStateButton> button(dynamic_cast<LMultiStateButton*>(ConstCastRawPointer(made)));
        EXPECT_TRUE(button);
        if (button) {
            // 21 looks are three states of seven. A button with four states would need indexes up
            // to 27, so its look is not checked in these tests.
            AddLooks(*button, 21);
            Place(*button, 10, 10, 60, 20);
            // The looks arrive only after creation, so the current one has to be chosen again
            // here.
            button->UpdateLook();
        }
        return button;
    }

    static std::int32_t Look(const LControl& control) { return control.GetFirstWeightedLookIndex(); }
};

// The index is 7 x state + offset. The offsets are 0 plain, 1 hover, 2 pressed, 3 focused, 4
// focused hover, 5 focused pressed and 6 disabled. State 2, focused with the pointer over it,
// gives 14 + 4 = 18. Disabled outranks the rest: the last row sets every flag and still gives 14 +
// 6 = 20.
TEST(MultiStateButtonLookTable, StateToLook)
{
    struct Case {
        LMultiStateButton::LookState state;
        std::uint32_t look;
    };
    // state, disabled, focused, over, captured, leftDrag, holdPressed, forcePressed
    const Case cases[] = {
        {{0, false, false, false, false, false, false, false}, 0},
        {{1, false, false, false, false, false, false, false}, 7},
        {{2, false, true, false, false, false, false, false}, 17},
        {{1, false, false, true, false, false, false, false}, 8},
        {{2, false, true, true, false, false, false, false}, 18},
        {{1, false, false, true, true, true, false, false}, 9},
        {{2, false, true, true, true, true, false, false}, 19},
        // pressed but not yet dragged: no pressed look
        {{1, false, false, true, true, false, false, false}, 7},
        // dragged off: hover, unless the pressed look is held
        {{1, false, false, false, true, true, false, false}, 8},
        {{1, false, false, false, true, true, true, false}, 9},
        {{0, false, true, false, false, false, false, true}, 5},
        {{2, false, false, false, false, false, false, true}, 16},
        {{2, true, true, true, true, true, true, true}, 20},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(LMultiStateButton::LookIndexFor(cases[i].state), cases[i].look) << "case " << i;
    }
}

TEST_F(MultiStateButtonTest, ClicksCycleThroughTheStates)
{
    const RCPtr<LMultiStateButton> button = Make("3");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetStateCount(), 3u);
    Listen(*button, {u"NID_VALUE_CHANGE", u"NID_LEFT_CLICK"});
    const struct {
        std::uint32_t state;
        double normalized;
        // Offset 4 in each state: 7 + 4, 14 + 4, then 0 + 4 after the wrap from the last state to
        // the first.
        std::int32_t look; // focused by the click, the pointer still over it
    } steps[] = {{1, 0.5, 11}, {2, 1.0, 18}, {0, 0.0, 4}, {1, 0.5, 11}};
    for (const auto& step : steps) {
        // Emptied before each click, so the text compared below holds the notifications of that
        // click alone.
        log->events.clear();
        Click(30, 20);
        EXPECT_EQ(button->GetState(), step.state);
        EXPECT_DOUBLE_EQ(button->GetNormalizedValue(), step.normalized);
        EXPECT_EQ(Look(*button), step.look);
        // The value change is reported before the click. The click carries coordinates relative to
        // the button: (30, 20) less its origin (10, 10).
        EXPECT_EQ(log->Text(), "m:NID_VALUE_CHANGE m:NID_LEFT_CLICK(20,10)");
    }
    Move(200, 200);
    // Leaving the button ends the hover but not the focus: 7 + 3.
    EXPECT_EQ(Look(*button), 10);
}

TEST_F(MultiStateButtonTest, NumberOfStates)
{
    const struct {
        const char* states;
        double maximum;
        std::uint32_t count;
    } cases[] = {
        {"4", 3.0, 4},
        {"1", 0.0, 1},
        {nullptr, 0.0, 1},
        // Fewer than one state counts as one.
        {"0", 0.0, 1},
        {"-5", 0.0, 1},
        {"-2147483648", 0.0, 1},
        {"x", 0.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.states ? c.states : "absent");
        const RCPtr<LMultiStateButton> button = Make(c.states);
        ASSERT_TRUE(button);
        // States count from 0, so the maximum is one less than their number.
        EXPECT_DOUBLE_EQ(button->GetMaximum(), c.maximum);
        EXPECT_EQ(button->GetStateCount(), c.count);
        if (c.count == 1) {
            // With a maximum of 0 a value scales to state 0 whatever it is, so switching on cannot
            // leave that state.
            button->SetOn(true);
            EXPECT_EQ(button->GetState(), 0u);
            Click(30, 20);
            EXPECT_EQ(button->GetState(), 0u);
            EXPECT_DOUBLE_EQ(button->GetNormalizedValue(), 0.0) << "a click goes back to the only state";
            // Indexes 0 to 6 are the looks of state 0.
            EXPECT_LT(Look(*button), 7);
        }
        // The next round puts its button at the same place, so this one must be gone from the
        // window before that round clicks there.
        top->GetChildren().Remove(button.Get());
        button->ReleaseCircularReferences();
    }
}

TEST_F(MultiStateButtonTest, AValueSetFromOutside)
{
    const RCPtr<LMultiStateButton> button = Make("3");
    ASSERT_TRUE(button);
    button->SetNormalizedValue(0.74);
    EXPECT_EQ(button->GetState(), 1u) << "scaled 1.48";
    EXPECT_EQ(Look(*button), 10) << "the window's one focusable control has the focus";
    Click(30, 20);
    EXPECT_EQ(button->GetState(), 2u);
    EXPECT_EQ(Look(*button), 18);

    // Without "AUTO_VALUE_SET" a click changes nothing.
    const RCPtr<LMultiStateButton> fixed = Make("3", nullptr, nullptr, "fixed");
    ASSERT_TRUE(fixed);
    // Moved clear of the first button, which covers x from 10 to 70, so that the click at x = 120
    // lands on this one.
    Place(*fixed, 100, 10, 60, 20);
    // The middle state is used because either a step forward to 2 or a fall back to 0 would show.
    fixed->SetNormalizedValue(0.5);
    Click(120, 20);
    EXPECT_EQ(fixed->GetState(), 1u);
}

TEST_F(MultiStateButtonTest, DisplayOnlyAndDisabledLooks)
{
    const RCPtr<LMultiStateButton> button = Make("3");
    ASSERT_TRUE(button);
    button->SetNormalizedValue(1.0);
    EXPECT_EQ(Look(*button), 17) << "focused";
    button->SetEnabled(false);
    EXPECT_EQ(Look(*button), 20);
    button->SetEnabled(true);
    button->SetDisplayOnly(true);
    button->SetNormalizedValue(0.5);
    // State 1 with the focus would be 7 + 3 = 10; 17 is still the look of state 2.
    EXPECT_EQ(Look(*button), 17) << "a display-only button keeps its look";
}

TEST_F(MultiStateButtonTest, EnterShowsThePressedLookOfTheState)
{
    const RCPtr<LMultiStateButton> button = Make("3");
    ASSERT_TRUE(button);
    button->SetNormalizedValue(1.0);
    button->RequestFocus(true);
    ASSERT_EQ(root->GetFocusControl().Get(), button.Get());
    Listen(*button, {u"NID_LEFT_CLICK"});
    // Sets the time from which the simulated click is measured: still held 100 later, finished by
    // 150.
    IdleAt(1000);
    Key(kReturn);
    EXPECT_EQ(Look(*button), 19) << "7 x 2 + 5";
    IdleAt(1100);
    EXPECT_EQ(Look(*button), 19);
    EXPECT_EQ(log->CountOf("NID_LEFT_CLICK"), 0u);
    IdleAt(1150);
    EXPECT_EQ(log->CountOf("NID_LEFT_CLICK"), 1u);
    // The state steps only when the simulated click ends, here wrapping from 2 to 0.
    EXPECT_EQ(button->GetState(), 0u);
    EXPECT_EQ(Look(*button), 3) << "state 0, focused";
}

TEST_F(MultiStateButtonTest, NeverARadioButton)
{
    // The create parameter asks for a radio button too, so both ways of requesting the role are
    // covered.
    const RCPtr<LMultiStateButton> button = Make("2", "true", "true");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->IsRadio());
    EXPECT_EQ(button->SetRadio(true), E_FAIL);
    // Switching the role off succeeds, since it asks for what already holds.
    EXPECT_EQ(button->SetRadio(false), S_OK);
    EXPECT_FALSE(button->IsRadio());
}

} // namespace
} // namespace ZEK
