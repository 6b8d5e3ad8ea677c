// The numeric up-down built from a skin: its create parameters, the text
// it shows, that its text box takes every character typed, what it makes of typed
// text (and what it refuses, with a box that says why), its buttons and the
// Up and Down keys.
#include "ZEKFramework/Controls/NumericUpDown.h"

#include "TextEntryWindow.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Narrow;
using Testing::SkinText::Param;

using VirtualKey::kDown;
using VirtualKey::kReturn;
using VirtualKey::kUp;

class NumericUpDownTest : public Testing::TextEntryWindow {
protected:
    void SetUp() override
    {
        // "signed" at (10, 10): its text box at (10, 10, 80, 24), the up
        // button at (90, 10, 20, 12), the down button below it.
        Build(Control("signed", "Framework.NumericUpDown", "Std", 10, 10, 100, 24, "",
                      Param("DECIMAL_PLACES", "2") + ", " + Param("INCREMENT", "0.5") + ", " +
                          Param("RANGE_MIN", "-10") + ", " + Param("RANGE_MAX", "10")) +
              ", " +
              Control("fresh", "Framework.NumericUpDown", "Std", 10, 50, 100, 24, "",
                      Param("RANGE_MIN", "5") + ", " + Param("RANGE_MAX", "10")) +
              ", " + Control("plain", "Framework.NumericUpDown", "Std", 10, 90, 100, 24));
        upDown = Find<LNumericUpDown>("signed");
        ASSERT_TRUE(upDown);
        box = upDown->GetTextBox();
        ASSERT_TRUE(box);
    }

    std::string Shown() const { return Narrow(box->GetText()); }

    RCPtr<LNumericUpDown> upDown;
    RCPtr<LTextBox> box;
};

TEST_F(NumericUpDownTest, CreateParametersSetTheRangeStepAndDecimalPlaces)
{
    EXPECT_EQ(upDown->GetDecimalPlaces(), 2);
    EXPECT_EQ(upDown->GetIncrement(), 0.5);
    EXPECT_EQ(upDown->GetMinimum(), -10.0);
    EXPECT_EQ(upDown->GetMaximum(), 10.0);
    // Created showing its value.
    EXPECT_EQ(Shown(), "-10.00");

    // The minimum 5 is refused while the maximum is still 0; then the maximum applies.
    const RCPtr<LNumericUpDown> fresh = Find<LNumericUpDown>("fresh");
    EXPECT_EQ(fresh->GetMinimum(), 0.0);
    EXPECT_EQ(fresh->GetMaximum(), 10.0);
    EXPECT_EQ(Narrow(fresh->GetTextBox()->GetText()), "0");

    // The up-down is a tab stop, its buttons are not.
    EXPECT_FALSE(upDown->IsNotFocusable());
    EXPECT_TRUE(upDown->GetUpButton()->IsNotFocusable());
    EXPECT_TRUE(upDown->GetDownButton()->IsNotFocusable());
    EXPECT_TRUE(upDown->GetUpButton()->GetAutoRepeat());
}

TEST_F(NumericUpDownTest, RangesAndDecimalPlacesDecideTheText)
{
    struct Row {
        double minimum;
        double maximum;
        std::int32_t places;
        ZEKRESULT result;
        const char* shown; // the normalised value stays 0.5
    };
    const Row rows[] = {
        {-10, 10, 2, S_OK, "0.00"}, {0, 10, 0, S_OK, "5"},      {0, 1, 3, S_OK, "0.500"}, {10, 0, 3, E_FAIL, "0.500"},
        {1, 100, 1, S_OK, "50.5"},  {0, 100, -1, S_OK, "50.0"}, {-1, 1, 0, S_OK, "0"},    {-5, 5, 0, S_OK, "0"},
    };
    upDown->SetNormalizedValue(0.5);
    for (const Row& row : rows) {
        EXPECT_EQ(upDown->SetValueRange(row.minimum, row.maximum, LControl::kLinearScale), row.result);
        upDown->SetDecimalPlaces(row.places);
        EXPECT_EQ(Shown(), row.shown) << row.minimum << ".." << row.maximum;
    }
    EXPECT_EQ(upDown->SetDecimalPlaces(-1), 1) << "ignored";
    // A logarithmic range needs bounds above 0; an unknown kind is refused.
    EXPECT_EQ(upDown->SetValueRange(0, 10, LControl::kLogarithmicScale), E_INVALIDARG);
    EXPECT_EQ(upDown->SetValueRange(1, 10, 2), E_INVALIDARG);
    // An infinite bound would make the value infinite or not a number.
    EXPECT_EQ(upDown->SetValueRange(0, std::numeric_limits<double>::infinity(), 0), E_INVALIDARG);
    EXPECT_EQ(upDown->SetValueRange(-std::numeric_limits<double>::infinity(), 0, 0), E_INVALIDARG);
    EXPECT_EQ(upDown->GetMinimum(), -5.0);
}

TEST_F(NumericUpDownTest, TypedTextIsCheckedWhenTheTextBoxValidatesIt)
{
    upDown->SetDecimalPlaces(0);
    struct Row {
        const char* typed;
        const char* shown;
        double value;
        bool refused; // kept as typed, the value unchanged, and a box says why
    };
    const Row rows[] = {
        {"3-", "3-", 5, true},      {"1.2.3", "1.2.3", 5, true}, {"-", "-", 5, true},    {".", ".", 5, true},
        {"2,5", "2,5", 5, true},    {"2.5", "2.5", 5, true},     {"", "5", 5, false},    {"42", "10", 10, false},
        {"-42", "-10", -10, false}, {"5.0", "5.0", 5, false},    {" 7 ", "7", 7, false}, {"0.0", "0", 0, false},
    };
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    for (const Row& row : rows) {
        // Through another value, so that the text is shown afresh.
        upDown->SetText(WString(u"1"));
        upDown->SetText(WString(u"5"));
        ASSERT_EQ(Shown(), "5");
        mApp->messageBoxes.clear();
        box->ReplaceText(WString(row.typed), false);
        Key(kReturn);
        EXPECT_EQ(Shown(), row.shown) << "typed " << row.typed;
        EXPECT_EQ(upDown->GetValue(), row.value) << "typed " << row.typed;
        EXPECT_EQ(Narrow(box->GetCommittedText()), row.refused ? "5" : row.shown) << "typed " << row.typed;
        ASSERT_EQ(mApp->messageBoxes.size(), row.refused ? 1u : 0u) << "typed " << row.typed;
        if (row.refused) {
            EXPECT_EQ(mApp->messageBoxes[0].rfind("Number: \"" + std::string(row.typed) + "\" is not ", 0), 0u)
                << mApp->messageBoxes[0];
        }
    }

    // The same refused text again (Enter once more, the focus coming back)
    // is not said twice; another is.
    mApp->messageBoxes.clear();
    box->ReplaceText(WString(u"4x"), false);
    Key(kReturn);
    Key(kReturn);
    box->RequestFocus(true);
    EXPECT_EQ(mApp->messageBoxes.size(), 1u);
    box->ReplaceText(WString(u"4y"), false);
    Key(kReturn);
    EXPECT_EQ(mApp->messageBoxes.size(), 2u);
    EXPECT_EQ(upDown->GetValue(), 0.0) << "as the last row left it";

    // A rewrite shorter than the typed text leaves the caret at its end, so
    // the next character goes in.
    upDown->SetText(WString(u"1"));
    upDown->SetText(WString(u"0"));
    box->ReplaceText(WString(u"0.0"), false);
    box->SetCaret(3);
    Key(kReturn);
    ASSERT_EQ(Shown(), "0");
    EXPECT_EQ(box->GetCaret(), 1);
    Type("7");
    EXPECT_EQ(Shown(), "07");
}

TEST_F(NumericUpDownTest, EveryTypedCharacterGetsIntoTheBoxWhateverTheRangeAndATextThatIsNoNumberIsRefusedWhole)
{
    // A character dropped on the way in would turn "2x5" into 25 or "-5"
    // into 5 without a word.
    struct Row {
        double minimum;
        double maximum;
        std::int32_t places;
        const char* typed;
        const char* shown; // after Enter
        double value;      // from 5
        bool refused;
    };
    const Row rows[] = {
        {0, 10, 0, "2x5", "2x5", 5, true},     {0, 10, 0, "-5", "0", 0, false},
        {0, 10, 0, "2.5", "2.5", 5, true},     {0, 10, 0, "2 5", "2 5", 5, true},
        {-10, 10, 2, "1e3", "1e3", 5, true},   {-10, 10, 2, "+2.5", "2.50", 2.5, false},
        {-10, 10, 2, "5 mm", "5 mm", 5, true}, {-10, 10, 2, "-2.5", "-2.50", -2.5, false},
    };
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    for (const Row& row : rows) {
        ASSERT_EQ(upDown->SetValueRange(row.minimum, row.maximum, LControl::kLinearScale), S_OK);
        upDown->SetDecimalPlaces(row.places);
        upDown->SetText(WString(u"5"));
        box->ReplaceText(WString(), false);
        mApp->messageBoxes.clear();
        Type(row.typed);
        EXPECT_EQ(Shown(), row.typed) << "as typed";
        Key(kReturn);
        EXPECT_EQ(Shown(), row.shown) << "typed " << row.typed;
        EXPECT_EQ(upDown->GetValue(), row.value) << "typed " << row.typed;
        ASSERT_EQ(mApp->messageBoxes.size(), row.refused ? 1u : 0u) << "typed " << row.typed;
        if (row.refused) {
            EXPECT_NE(mApp->messageBoxes[0].find("\"" + std::string(row.typed) + "\" is not a"), std::string::npos)
                << mApp->messageBoxes[0];
        }
    }
}

TEST_F(NumericUpDownTest, ValidationIsPassedOnAndItsListenersMayRefuse)
{
    class Refuser : public LNotificationReceiver {
    public:
        void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                                 const ConstRCPtr<LNotification>& notification) override
        {
            if (const auto params = ConstRCPtr<LTextValidationParams>::DynamicCast(notification->GetData())) {
                params->SetAccept(false);
            }
        }
        ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
        {
            return S_OK;
        }
    };
    ASSERT_EQ(upDown->RegisterClient(mLog, u"NID_TEXTBOX_VALIDATED", 0), S_OK);
    ASSERT_EQ(upDown->RegisterClient(mLog, u"NID_VALUE_CHANGE", 0), S_OK);
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    box->ReplaceText(WString(u"3"), false);
    Key(kReturn);
    EXPECT_EQ(upDown->GetValue(), 3.0);
    EXPECT_EQ(mLog->Count("NID_VALUE_CHANGE"), 1u);
    EXPECT_GE(mLog->Count("NID_TEXTBOX_VALIDATED"), 1u);

    RCPtr<Refuser> refuser(new Refuser());
    ASSERT_EQ(upDown->RegisterClient(refuser, u"NID_TEXTBOX_VALIDATING", 0), S_OK);
    box->ReplaceText(WString(u"4"), false);
    Key(kReturn);
    EXPECT_EQ(upDown->GetValue(), 3.0) << "refused by the up-down's listener";
    EXPECT_EQ(Shown(), "4") << "the refused text stays";
    upDown->UnregisterClientFromAll(refuser);
    upDown->UnregisterClientFromAll(mLog);
}

TEST_F(NumericUpDownTest, TheButtonsStepOnceAClickAndRepeatWhileHeld)
{
    upDown->SetText(WString(u"1"));
    // A click on the up button: one step of 0.5.
    IdleAt(200000);
    Click(95, 15);
    EXPECT_EQ(upDown->GetValue(), 1.5);
    EXPECT_EQ(Shown(), "1.50");
    Click(95, 30);
    EXPECT_EQ(upDown->GetValue(), 1.0);

    // Held: one step at the press, then after the delay one per interval.
    const RCPtr<LButton> up = upDown->GetUpButton();
    Press(95, 15);
    EXPECT_EQ(upDown->GetValue(), 1.5);
    const std::uint32_t delay = static_cast<std::uint32_t>(std::lround(up->GetAutoRepeatDelay() * 1000));
    const std::uint32_t interval = static_cast<std::uint32_t>(std::lround(up->GetAutoRepeatInterval() * 1000));
    IdleAt(200000 + delay + 1);
    EXPECT_EQ(upDown->GetValue(), 2.0);
    IdleAt(200000 + delay + interval + 2);
    EXPECT_EQ(upDown->GetValue(), 2.5);
    Release(95, 15);
    IdleAt(200000 + delay + 5 * interval);
    EXPECT_EQ(upDown->GetValue(), 2.5);

    // Stepping stops at the bounds.
    upDown->SetText(WString(u"9.8"));
    Click(95, 15);
    EXPECT_EQ(upDown->GetValue(), 10.0);
    EXPECT_EQ(Shown(), "10.00");
}

TEST_F(NumericUpDownTest, UpAndDownInTheTextBoxPressTheButtons)
{
    upDown->SetText(WString(u"2"));
    ASSERT_EQ(box->RequestFocus(true), S_OK);
    IdleAt(300000);
    Key(kUp);
    EXPECT_TRUE(upDown->GetUpButton()->IsSimulatedClickRunning()) << "pressed visibly";
    const std::uint32_t hold =
        static_cast<std::uint32_t>(std::lround(upDown->GetUpButton()->GetClickHoldTime() * 1000));
    IdleAt(300000 + hold + 1);
    EXPECT_EQ(upDown->GetValue(), 2.5);
    Key(kDown);
    IdleAt(300000 + 2 * hold + 2);
    EXPECT_EQ(upDown->GetValue(), 2.0);
    EXPECT_TRUE(box->HasFocus()) << "the buttons do not take the focus";
}

TEST_F(NumericUpDownTest, SetTextReadsTheLeadingNumberAndHoldsItInTheRange)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {{"2.25", 2.25}, {"  -3x", -3}, {"abc", 0}, {"1e3", 10}, {"-99", -10}};
    for (const Row& row : rows) {
        EXPECT_EQ(upDown->SetTextIfChanged(WString(row.text)), S_OK);
        EXPECT_EQ(upDown->GetValue(), row.value) << row.text;
    }
}

TEST_F(NumericUpDownTest, HugeDecimalPlacesAreShownAtTheirLimit)
{
    upDown->SetText(WString(u"5"));
    EXPECT_EQ(upDown->SetDecimalPlaces(std::numeric_limits<std::int32_t>::max()), S_OK);
    EXPECT_EQ(upDown->GetDecimalPlaces(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(box->GetLength(), 2 + LNumericUpDown::kShownPlacesLimit);
    EXPECT_EQ(Shown().substr(0, 4), "5.00");
}

} // namespace
} // namespace ZEK
