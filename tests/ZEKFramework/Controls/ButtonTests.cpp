// The button inside a headless window: clicks through the root window, the
// state-to-look table, toggle and radio groups, Enter and the simulated
// click, auto-repeat on the application clock, display-only buttons, the
// create parameters and the factory registration.
#include "ZEKFramework/Controls/Button.h"

#include "ControlsTestWindow.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Built;
using Testing::Narrow;

using VirtualKey::kReturn;
using VirtualKey::kSpace;

// Fixture for the tests that need a live button. A test builds one with MakeButton, names the
// notifications it wants with Listen, then drives pointer, keys or clock and compares the log text
// and the current look. Pointer coordinates are the window's, while the click position in the log
// is relative to the button, so 20,15 on a button at 10,10 reads as (10,5).
class ButtonTest : public Testing::ControlsTestWindow {
protected:
    // A button with fourteen looks under parent at x, y (60 x 20).
    RCPtr<Built<LButton>> MakeButton(const RCPtr<LControl>& parent, const char* name, double x, double y)
    {
        const RCPtr<Built<LButton>> button(new Built<LButton>(parent, name));
        button->Finish(root);
        AddLooks(*button, LButton::kLookCount);
        Place(*button, x, y, 60, 20);
        button->UpdateLook();
        return button;
    }

    // The index of the look that now carries weight, which is how the tests see what the button
    // shows. For an off button 0 is plain, 1 hover, 2 pressed, 3 to 5 the same three with focus
    // and 6 disabled; an on button adds 7.
    static std::int32_t Look(const LControl& control) { return control.GetFirstWeightedLookIndex(); }
};

// LookIndexFor needs no window, since it works from the eight flags alone. The focus adds 3 and
// the on state adds 7, so an on, focused, pressed button gives 2 + 3 + 7 = 12. Disabled replaces
// the focus and pointer part with 6, and display-only overrides even that, leaving just 0 or 7.
TEST(ButtonLookTable, StateToLook)
{
    struct Case {
        LButton::LookState state;
        std::uint32_t look;
    };
    // on, displayOnly, disabled, focused, over, captured, leftPressed, holdPressed
    const Case cases[] = {
        {{false, false, false, false, false, false, false, false}, 0},
        {{true, false, false, false, false, false, false, false}, 7},
        {{false, false, false, false, true, false, false, false}, 1},
        {{false, false, false, true, true, false, false, false}, 4},
        {{false, false, false, true, false, false, false, false}, 3},
        {{false, false, false, false, true, true, true, false}, 2},
        {{true, false, false, true, true, true, true, false}, 12},
        // dragged off: the hover look, unless the pressed look is held
        {{false, false, false, false, false, true, true, false}, 1},
        {{false, false, false, true, false, true, true, false}, 4},
        {{false, false, false, false, false, true, true, true}, 2},
        {{true, false, false, true, false, true, true, true}, 12},
        // over while another control holds the capture
        {{false, false, false, false, true, true, false, false}, 0},
        {{false, false, true, true, true, true, true, false}, 6},
        {{true, false, true, false, false, false, false, false}, 13},
        {{true, true, true, true, true, true, true, true}, 7},
        {{false, true, false, true, true, false, false, false}, 0},
    };
    // The case number goes into the message because a failed comparison would otherwise show two
    // bare look numbers and not the row they came from.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(LButton::LookIndexFor(cases[i].state), cases[i].look) << "case " << i;
    }
}

// Three kinds of name are told apart: the fourteen looks the button knows, looks that exist beyond
// those, and indices with no look behind them.
TEST_F(ButtonTest, LookNames)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "b", 10, 10);
    EXPECT_EQ(Narrow(button->GetLookName(0)), "BUTTON_OFF");
    EXPECT_EQ(Narrow(button->GetLookName(5)), "BUTTON_OFF_FOCUSED_PRESSED");
    EXPECT_EQ(Narrow(button->GetLookName(7)), "BUTTON_ON");
    EXPECT_EQ(Narrow(button->GetLookName(13)), "BUTTON_ON_DISABLED");
    EXPECT_EQ(Narrow(button->GetLookName(20)), "Undefined Look Index 20:");
    // Two more looks make 14 and 15 exist. Index 14 then gets the generic name, while 16, one past
    // the end, is still undefined.
    AddLooks(*button, 2);
    EXPECT_EQ(Narrow(button->GetLookName(14)), "Look Index 14:");
    EXPECT_EQ(Narrow(button->GetLookName(16)), "Undefined Look Index 16:");
}

// One button goes through three presses: a normal click, a press released elsewhere, and a press
// that leaves and comes back with the held look switched on. The focus gained in the first press
// stays, which is why the later looks are from the focused group.
TEST_F(ButtonTest, ClickThroughTheWindowAndPressDraggedOff)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "b", 10, 10);
    Listen(*button, {u"NID_LEFT_CLICK", u"NID_VALUE_CHANGE"});

    // Without the focus the hover look is 1; with it the same hover would give 4 and the check
    // below would fail.
    button->KillFocus();
    Move(20, 15);
    EXPECT_EQ(Look(*button), 1) << "hover";
    Press(20, 15);
    EXPECT_EQ(Look(*button), 5) << "the press takes the focus: focused and pressed";
    Release(20, 15);
    EXPECT_EQ(log->Text(), "b:NID_LEFT_CLICK(10,5)");
    EXPECT_EQ(Look(*button), 4);
    EXPECT_FALSE(button->IsOn()) << "a plain button keeps its value";

    // The first click has to leave the log, or the empty text expected after the dragged-off
    // release could not be seen.
    log->events.clear();
    Press(20, 15);
    Move(200, 200);
    // While the button is pressed and the pointer is away it shows 4, focus plus hover, not 3. It
    // falls back to 3 when the release ends the press.
    EXPECT_EQ(Look(*button), 4) << "dragged off: the hover look";
    Release(200, 200);
    EXPECT_EQ(log->Text(), "") << "a press released off the button is no click";
    EXPECT_EQ(Look(*button), 3);

    // This changes the look of a dragged-off press from 4 to 5. Whether the release clicks still
    // depends on where the pointer is at that moment.
    button->SetHoldPressedLook(true);
    Press(20, 15);
    Move(200, 200);
    EXPECT_EQ(Look(*button), 5) << "the held pressed look stays off the button";
    Move(20, 15);
    Release(20, 15);
    EXPECT_EQ(log->Text(), "b:NID_LEFT_CLICK(10,5)") << "back on the button the release clicks";
}

// Listeners of the click can rely on IsOn giving the new value, because the flip and its value
// change come first. The second click shows that the same order holds when turning off.
TEST_F(ButtonTest, ToggleFlipsWithValueChangeBeforeClick)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "t", 10, 10);
    button->SetAutoValueSet(true);
    Listen(*button, {u"NID_LEFT_CLICK", u"NID_VALUE_CHANGE"});
    Click(15, 15);
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(Look(*button), 11) << "on, focused, hover";
    Click(15, 15);
    EXPECT_FALSE(button->IsOn());
    EXPECT_EQ(log->Text(), "t:NID_VALUE_CHANGE t:NID_LEFT_CLICK(5,5) t:NID_VALUE_CHANGE t:NID_LEFT_CLICK(5,5)");
}

// The group is made of siblings under one parent. The three radios sit at y 10, 40 and 70, so the
// click at 15,45 lands on r1 at 5,5.
TEST_F(ButtonTest, RadioGroupTurnsSiblingsOff)
{
    const RCPtr<Built<LControl>> group(new Built<LControl>(top, "group"));
    group->Finish(root);
    AddLooks(*group, 1);
    Place(*group, 0, 0, 400, 200);
    RCPtr<Built<LButton>> radios[3];
    const char* const names[] = {"r0", "r1", "r2"};
    for (int i = 0; i < 3; ++i) {
        radios[i] = MakeButton(group, names[i], 10, 10 + 30.0 * i);
        radios[i]->SetAutoValueSet(true);
        radios[i]->SetRadio(true);
        Listen(*radios[i], {u"NID_LEFT_CLICK", u"NID_VALUE_CHANGE"});
    }
    // These two siblings are bystanders: a button that is not a radio, and a control that is not a
    // button. Both are switched on before any radio is, so a group that cleared too much would
    // show up in their values.
    const RCPtr<Built<LButton>> plain = MakeButton(group, "plain", 100, 10);
    const RCPtr<Built<LControl>> other(new Built<LControl>(group, "other"));
    other->Finish(root);
    plain->SetOn(true);
    other->SetNormalizedValue(1.0);
    // Switching on r0 and then r2 by program already has to clear r0. That leaves r2 as the one
    // radio that is on before the click.
    radios[0]->SetOn(true);
    radios[2]->SetOn(true);
    EXPECT_FALSE(radios[0]->IsOn());
    // The set-up raised value changes of its own, which must not mix with the order checked next.
    log->events.clear();

    Click(15, 45);
    EXPECT_EQ(log->Text(), "r2:NID_VALUE_CHANGE r1:NID_VALUE_CHANGE r1:NID_LEFT_CLICK(5,5)")
        << "the sibling that was on reports first";
    EXPECT_FALSE(radios[2]->IsOn());
    EXPECT_TRUE(radios[1]->IsOn());
    EXPECT_TRUE(plain->IsOn()) << "a button without the radio flag is left alone";
    EXPECT_EQ(other->GetNormalizedValue(), 1.0) << "so is a control of another kind";

    // A click on the radio that is on still reports the click but no value change, as nothing
    // flips. The group therefore cannot be emptied by clicking.
    log->events.clear();
    Click(15, 45);
    EXPECT_EQ(log->Text(), "r1:NID_LEFT_CLICK(5,5)") << "a radio button that is on stays on";
    EXPECT_TRUE(radios[1]->IsOn());

    // The group rule belongs to setting the value, not to the click, so turning r0 on by program
    // clears r1 as well.
    EXPECT_TRUE(radios[0]->SetOn(true));
    EXPECT_FALSE(radios[1]->IsOn());
}

// The simulated click lasts 150 on the application clock. Started at 1000, it still runs at 1149
// and completes at 1150, when the notification goes out with position 0,0 because no pointer was
// involved.
TEST_F(ButtonTest, EnterRunsASimulatedClick)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "b", 10, 10);
    Listen(*button, {u"NID_LEFT_CLICK"});
    ASSERT_EQ(button->RequestFocus(true), S_OK);
    EXPECT_EQ(Look(*button), 3);

    app->now = 1000;
    Key(kSpace);
    EXPECT_FALSE(button->IsSimulatedClickRunning()) << "only Enter clicks";
    Key(kReturn, Modifier::kShift);
    EXPECT_FALSE(button->IsSimulatedClickRunning()) << "Enter with a modifier is another key";
    Key(kReturn);
    EXPECT_TRUE(button->IsSimulatedClickRunning());
    // The focused button shows look 2, the pressed look without focus, and not 5. A simulated
    // click thus looks different from a pointer press.
    EXPECT_EQ(Narrow(button->GetLookName(static_cast<std::uint32_t>(Look(*button)))), "BUTTON_OFF_PRESSED");
    // The running click depends on idle passes to notice its end, so it holds one idle request.
    // The request must be given back at completion, which the count of 0 at the end checks.
    EXPECT_EQ(button->GetIdleRequestCount(), 1);

    IdleAt(1149);
    EXPECT_EQ(log->Text(), "");
    EXPECT_EQ(Look(*button), 2) << "the pressed look holds while the click runs";
    IdleAt(1150);
    EXPECT_EQ(log->Text(), "b:NID_LEFT_CLICK(0,0)");
    EXPECT_EQ(Look(*button), 3);
    EXPECT_EQ(button->GetIdleRequestCount(), 0);
}

// A second request neither drops nor merges with a click under way. It completes the first at
// once, then starts its own full 150.
TEST_F(ButtonTest, TwoQuickSimulatedClicksGiveTwoClicks)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "b", 10, 10);
    button->SetAutoValueSet(true);
    button->SetOn(true);
    Listen(*button, {u"NID_LEFT_CLICK", u"NID_BUTTON_AUTOREPEAT"});
    app->now = 100;
    button->SimulateClick();
    EXPECT_EQ(Narrow(button->GetLookName(static_cast<std::uint32_t>(Look(*button)))), "BUTTON_ON_PRESSED");
    IdleAt(150);
    EXPECT_EQ(log->Text(), "");
    // At 150 the first click, due at 250, is completed early and flips the button off. The second
    // then counts from 150 and ends at 300, so 299 is still too soon.
    button->SimulateClick();
    EXPECT_EQ(log->Text(), "b:NID_LEFT_CLICK(0,0)") << "the first completes at the second request";
    EXPECT_FALSE(button->IsOn());
    EXPECT_EQ(Look(*button), 2) << "the second shows the pressed look of an off button";
    IdleAt(299);
    EXPECT_EQ(log->CountOf("NID_LEFT_CLICK"), 1u);
    IdleAt(300);
    EXPECT_EQ(log->CountOf("NID_LEFT_CLICK"), 2u);
    EXPECT_EQ(button->GetIdleRequestCount(), 0);
    EXPECT_FALSE(button->IsSimulatedClickRunning());
}

// The same click asked for by notification. The button is disabled first to show that the request
// is dropped, not kept until it is enabled again.
TEST_F(ButtonTest, SimulateClickNotification)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "b", 10, 10);
    button->SetAutoRepeat(true);
    Listen(*button, {u"NID_LEFT_CLICK", u"NID_BUTTON_AUTOREPEAT"});
    button->SetEnabled(false);
    EXPECT_EQ(Look(*button), 6);
    LControl::SendToControl(button, u"NID_SIMULATE_CLICK", nullptr);
    EXPECT_FALSE(button->IsSimulatedClickRunning()) << "a disabled button ignores it";

    button->SetEnabled(true);
    // A click started at clock 0 must count as running, so 0 cannot double as a mark for "not
    // started".
    app->now = 0;
    LControl::SendToControl(button, u"NID_SIMULATE_CLICK", nullptr);
    EXPECT_TRUE(button->IsSimulatedClickRunning());
    IdleAt(150);
    EXPECT_EQ(log->Text(), "b:NID_BUTTON_AUTOREPEAT b:NID_LEFT_CLICK(0,0)")
        << "an auto-repeat button repeats once for a simulated click";
}

// The repeat timing is one at the press, the next after 300, then one per 100. With the press at
// 1000 that gives 1300, 1400 and 1500.
TEST_F(ButtonTest, AutoRepeatFollowsTheClock)
{
    const RCPtr<Built<LButton>> button = MakeButton(top, "arrow", 10, 10);
    button->SetAutoRepeat(true);
    Listen(*button, {u"NID_BUTTON_AUTOREPEAT"});
    const auto repeats = [this] { return log->CountOf("NID_BUTTON_AUTOREPEAT"); };

    app->now = 1000;
    Press(20, 15);
    EXPECT_EQ(repeats(), 1u) << "one at the press";
    EXPECT_TRUE(button->IsAutoRepeatRunning());
    EXPECT_EQ(button->GetIdleRequestCount(), 1);

    // 'i' idle pass, 'o' pointer off the button, 'n' pointer back on, 'r' release.
    const struct {
        char step;
        std::uint32_t at;
        std::size_t repeats;
    } script[] = {
        {'i', 1100, 1}, {'i', 1299, 1}, {'i', 1300, 2}, {'i', 1350, 2}, {'i', 1400, 3}, {'i', 1500, 4},
        {'i', 1540, 4}, {'o', 1540, 4}, {'i', 1700, 4}, {'i', 2000, 4}, {'n', 2500, 4}, {'i', 2500, 4},
        {'i', 2559, 4}, {'i', 2560, 5}, {'i', 2600, 5}, {'i', 2660, 6}, {'r', 2700, 6}, {'i', 3000, 6},
    };
    // The pointer leaves at 1540, when 60 of the interval up to 1600 remain. The remainder is kept
    // while it is away, so after the return at 2500 the next repeat comes at 2560 and the one
    // after at 2660. Nothing is made up for the time spent off the button.
    for (const auto& s : script) {
        // The clock is set before the step because leaving and returning measure time too, not
        // just the idle pass.
        app->now = s.at;
        switch (s.step) {
        case 'i':
            root->ProcessIdle(true);
            break;
        case 'o':
            Move(200, 200);
            break;
        case 'n':
            Move(20, 15);
            break;
        default:
            Release(20, 15);
            break;
        }
        EXPECT_EQ(repeats(), s.repeats) << s.step << " at " << s.at;
    }
    EXPECT_FALSE(button->IsAutoRepeatRunning());
    EXPECT_EQ(button->GetIdleRequestCount(), 0);

    button->SetEnabled(false);
    Press(20, 15);
    EXPECT_EQ(repeats(), 6u) << "a disabled button starts no auto-repeat";
    EXPECT_FALSE(button->IsAutoRepeatRunning());
}

// Both buttons cover the same rectangle, and the display-only one was added second. The click must
// reach the one beneath it.
TEST_F(ButtonTest, DisplayOnlyLetsThePointerThrough)
{
    const RCPtr<Built<LButton>> under = MakeButton(top, "under", 10, 10);
    const RCPtr<Built<LButton>> shown = MakeButton(top, "shown", 10, 10);
    shown->SetDisplayOnly(true);
    shown->SetOn(true);
    Listen(*under, {u"NID_LEFT_CLICK"});
    Listen(*shown, {u"NID_LEFT_CLICK"});
    Click(20, 15);
    EXPECT_EQ(log->Text(), "under:NID_LEFT_CLICK(10,5)");
    // Focus and a forced hover would give an ordinary on button look 11; display-only keeps it at
    // 7.
    shown->RequestFocus(true);
    shown->SetHoverForced(true);
    shown->UpdateLook();
    EXPECT_EQ(Look(*shown), 7) << "whatever the focus or the pointer";
}

// A parameter counts as true when its text is "true" in any mix of case. Other texts such as
// "yes", "1" or an empty one leave the flag false, as does a missing parameter.
TEST_F(ButtonTest, CreateParameters)
{
    const struct {
        const char* autoValueSet; // null: absent
        const char* isRadio;
        bool autoValue;
        bool radio;
    } cases[] = {
        {nullptr, nullptr, false, false}, {"True", "TRUE", true, true},   {"true", "yes", true, false},
        {"", "1", false, false},          {"false", "tRuE", false, true},
    };
    for (const auto& c : cases) {
        LCreateParamTable::ParamMap params;
        if (c.autoValueSet) {
            params[WString(u"AUTO_VALUE_SET")] = LCreateParamTable::Param(WString(c.autoValueSet), WString(u"Boolean"));
        }
        if (c.isRadio) {
            params[WString(u"IS_RADIO")] = LCreateParamTable::Param(WString(c.isRadio), WString(u"Boolean"));
        }
        const RCPtr<LControlDescriptor> descriptor(
            new LControlDescriptor(WString(u"Framework.Button"), WString(u"b"), WString(), WString()));
        descriptor->SetCreateParams(LCreateParamTable::Create(params));
        ConstRCPtr<LControl> made;
        LControl::Create<LButton>(made, top, descriptor, root);
        const auto* button = dynamic_cast<const LButton*>(made.Get());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetAutoValueSet(), c.autoValue) << (c.autoValueSet ? c.autoValueSet : "absent");
        EXPECT_EQ(button->IsRadio(), c.radio) << (c.isRadio ? c.isRadio : "absent");
        // Create adds the button to top, so it is taken out again and its circular references are
        // released before the next case makes another control of the same name.
        top->GetChildren().Remove(ConstCastRawPointer(made));
        ConstCastRawPointer(made)->ReleaseCircularReferences();
    }
}

// Comparing the function addresses proves that a name leads to the right class without creating a
// control, which would need a window and a descriptor.
TEST(ControlsLibrary, RegistersTheClassNames)
{
    const RCPtr<LControlFactory> factory = ConstCastRCPtr(LControlFactory::Create(WString(u"Controls")));
    ASSERT_EQ(RegisterControlsLibrary(*factory), S_OK);
    ControlCreateFunction create = nullptr;
    ASSERT_EQ(factory->GetControlCreateFunction(WString(u"Framework.Button"), create), S_OK);
    EXPECT_EQ(create, &LControl::Create<LButton>);
    ASSERT_EQ(factory->GetControlCreateFunction(WString(u"Framework.ScrollBar"), create), S_OK);
    EXPECT_EQ(create, &LControl::Create<LScrollbar>);
}

} // namespace
} // namespace ZEK
