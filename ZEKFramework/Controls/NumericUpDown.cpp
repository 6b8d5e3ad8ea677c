/*
 * Joins a text box and two arrow buttons into one number editor. The control value is the single
 * source: the arrows, the keys and typed text all end in SetValue, and RefreshText writes the
 * value back into the box. Typed text goes through OnTextValidating, which parses it, limits it to
 * the range and answers through the shared validation parameters. The children must be found in
 * Initialize before their notifications are registered, and the box gets its first text in
 * OnCreated.
 */
#include "ZEKFramework/Controls/NumericUpDown.h"

#include "ZEKFramework/Controls/NumberText.h"
#include "ZEKFramework/Controls/RequiredChild.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

LNumericUpDown::LNumericUpDown(const ConstRCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

LNumericUpDown::LNumericUpDown(const WString& name) : LNumericUpDown(nullptr, name) {}

LNumericUpDown::~LNumericUpDown()
{
    mUpDownHandler = nullptr;
}

void LNumericUpDown::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // A handler that returns non-zero ends the delivery here. The handlers below all return 1, so
    // the panel does not see the notifications they take.
    if (mUpDownHandler && mUpDownHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LPanel::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LNumericUpDown::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                    NotificationID id)
{
    if (mUpDownHandler) {
        mUpDownHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LPanel::UnregisterForNotification(distributorRCPtr, id);
}

// ---------------------------------------------------------------------------
// Value and text

void LNumericUpDown::SetValue(double value)
{
    SetNormalizedValue(ValueToNormalized(value));
}

bool LNumericUpDown::SetText(const WString& text, bool)
{
    SetValue(text.ToDouble());
    return true;
}

ZEKRESULT LNumericUpDown::SetTextIfChanged(const WString& text)
{
    // No comparison is made here: the text is handed to SetText each time.
    SetText(text, true);
    return S_OK;
}

WString LNumericUpDown::FormatValue(double value) const
{
    // The limit applies to the shown text only; mDecimalPlaces keeps the number it was given.
    return NumberText::Format(value, std::min(mDecimalPlaces, kShownPlacesLimit), NumberText::GetUserSeparators());
}

void LNumericUpDown::RefreshText()
{
    // The box is null until Initialize has found it, yet values, ranges and decimal places may be
    // set earlier. OnCreated makes up for the text missed by then.
    if (mTextBox) {
        mTextBox->SetText(FormatValue(GetValue()));
    }
}

void LNumericUpDown::OnValueChanged()
{
    // This reference keeps the control alive until the method ends, even if something called below
    // releases the last other one. The local textBox does the same for the box.
    const RCPtr<LNumericUpDown> self(this);
    RefreshText();
    if (mTextBox) {
        const RCPtr<LTextBox> textBox = mTextBox;
        textBox->CanReleaseFocus();
    }
}

ZEKRESULT LNumericUpDown::SetValueRange(double minimum, double maximum, std::int32_t kind)
{
    // Written so that NaN in either bound fails as well. Equal bounds pass, and so does a range
    // from minus infinity to 5, which the next test then refuses with a different code.
    if (!(minimum <= maximum)) {
        return E_FAIL;
    }
    // An infinite bound would make every value infinite or not a number.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        return E_INVALIDARG;
    }
    const ZEKRESULT result = LPanel::SetValueRange(minimum, maximum, kind);
    // When the panel refuses the range, the shown text is left as it was.
    if (FAILED(result)) {
        return result;
    }
    RefreshText();
    return S_OK;
}

ZEKRESULT LNumericUpDown::SetDecimalPlaces(std::int32_t places)
{
    // S_FALSE is a success code, so FAILED does not report it, although a negative number changes
    // nothing.
    if (places < 0) {
        return S_FALSE;
    }
    mDecimalPlaces = places;
    RefreshText();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Keys

void LNumericUpDown::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    // The keys do not touch the value themselves: they send the arrow a simulated click, so
    // keyboard and mouse share the button's path. Other keys, or Up and Down without their button,
    // go to the panel.
    if (key && key->GetKeyCode().code == KeyCode(VirtualKey::kUp, 0).code && mUpButton) {
        SendToControl(mUpButton, u"NID_SIMULATE_CLICK", nullptr);
        return;
    }
    if (key && key->GetKeyCode().code == KeyCode(VirtualKey::kDown, 0).code && mDownButton) {
        SendToControl(mDownButton, u"NID_SIMULATE_CLICK", nullptr);
        return;
    }
    LPanel::HandleHotKey(key);
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LNumericUpDown::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    mTextBox = RequiredChild<LTextBox>(*this, u"textBox", "LNumericUpDown");
    mUpButton = RequiredChild<LButton>(*this, u"buttonUp", "LNumericUpDown");
    mDownButton = RequiredChild<LButton>(*this, u"buttonDown", "LNumericUpDown");
    // With the repeat on, the steps come from "NID_BUTTON_AUTOREPEAT", and OnButtonClick ignores
    // the clicks so that one press does not step twice.
    mUpButton->SetAutoRepeat(true);
    mDownButton->SetAutoRepeat(true);
    mUpDownHandler = new NumericUpDownHandler(this);
    const ConstRCPtr<LNotificationDistributor> textBox(mTextBox.Get());
    mUpDownHandler->RegisterForNotification(&LNumericUpDown::OnTextValidating, textBox, u"NID_TEXTBOX_VALIDATING");
    mUpDownHandler->RegisterForNotification(&LNumericUpDown::OnTextValidated, textBox, u"NID_TEXTBOX_VALIDATED");
    mUpDownHandler->RegisterForNotification(&LNumericUpDown::OnButtonRepeat,
                                            ConstRCPtr<LNotificationDistributor>(mUpButton.Get()),
                                            u"NID_BUTTON_AUTOREPEAT");
    mUpDownHandler->RegisterForNotification(&LNumericUpDown::OnButtonRepeat,
                                            ConstRCPtr<LNotificationDistributor>(mDownButton.Get()),
                                            u"NID_BUTTON_AUTOREPEAT");
    // The clicks are registered whatever the repeat setting is. OnButtonClick looks at the setting
    // on delivery, so the repeat can be switched later without registering again.
    for (const RCPtr<LButton>& button : {mUpButton, mDownButton}) {
        mUpDownHandler->RegisterForNotification(&LNumericUpDown::OnButtonClick,
                                                ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
    }
    // A failure of the panel's part does not stop the setup above; it is only handed on to the
    // caller.
    return result;
}

ZEKRESULT LNumericUpDown::ApplyCreateParams()
{
    const ZEKRESULT result = LPanel::ApplyCreateParams();
    const ConstRCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    WString value;
    if (GetCreateParam(descriptor, u"DECIMAL_PLACES", value)) {
        SetDecimalPlaces(value.ToInt());
    }
    if (GetCreateParam(descriptor, u"INCREMENT", value)) {
        mStep = value.ToDouble();
    }
    if (GetCreateParam(descriptor, u"RANGE_MIN", value)) {
        SetValueRange(value.ToDouble(), GetMaximum(), GetScaleKind());
    }
    if (GetCreateParam(descriptor, u"RANGE_MAX", value)) {
        SetValueRange(GetMinimum(), value.ToDouble(), GetScaleKind());
    }
    // Comes after both bounds so that the kind is applied to the range they left. A kind of 2 or
    // more is ignored and the present one stays.
    if (GetCreateParam(descriptor, u"RANGE_TYPE", value)) {
        const std::int32_t kind = value.ToInt();
        if (kind < 2) {
            SetValueRange(GetMinimum(), GetMaximum(), kind);
        }
    }
    return result;
}

ZEKRESULT LNumericUpDown::OnCreated()
{
    const ZEKRESULT result = LPanel::OnCreated();
    SetNotFocusable(false);
    // The control takes the focus and its arrows do not, so using an arrow does not move the focus
    // onto the button.
    if (mUpButton) {
        mUpButton->SetNotFocusable(true);
    }
    if (mDownButton) {
        mDownButton->SetNotFocusable(true);
    }
    // The children are bound by now: the box starts with the value it edits.
    RefreshText();
    return result;
}

// ---------------------------------------------------------------------------
// Handlers

ZEKRESULT LNumericUpDown::OnTextValidating(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LNumericUpDown> self(this);
    const auto params = ConstRCPtr<LTextValidationParams>::DynamicCast(notificationRCPtr->GetData());
    if (!params) {
        return 1;
    }
    // Listeners are asked before the text is judged, and they get the same parameter object. Any
    // of them can refuse the text, which leaves the value alone, and a text they replace is the
    // one read below, since GetText is called afterwards.
    Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATING", notificationRCPtr->GetData()));
    if (!params->GetAccept()) {
        return 1;
    }
    const WString text = params->GetText();
    const double current = GetValue();
    // With 0 decimal places the parser takes whole numbers only, so "2.5" is refused and not
    // rounded.
    const NumberText::Reading reading = NumberText::Parse(text, NumberText::GetUserSeparators(), mDecimalPlaces == 0);
    if (!reading.value && reading.reason.IsEmpty()) {
        // Nothing typed: the value stays, shown again.
        params->SetText(FormatValue(current));
        params->SetAccept(true);
        mRefusal.Forget();
        return 1;
    }
    if (!reading.value) {
        // The box keeps the text as typed, and the person hears why.
        params->SetAccept(false);
        mRefusal.Refuse(text, reading.reason);
        return 1;
    }
    mRefusal.Forget();
    // A number outside the range is not refused but moved to the nearest bound: 25 in a range of 0
    // to 10 becomes 10. std::clamp needs ordered bounds, and SetValueRange turns reversed ones
    // away.
    const double typed = std::clamp(*reading.value, GetMinimum(), GetMaximum());
    if (typed != current) {
        SetValue(typed);
        // The value is read back because it was stored through its normalized form and may differ
        // slightly from the number typed.
        params->SetText(FormatValue(GetValue()));
    } else if (current == GetMinimum() || current == GetMaximum() || current == 0.0) {
        // The value is unchanged but the text may not match it. If 25 is typed while the value is
        // already the maximum of 10, the limit gives 10 again and the box would go on showing 25.
        // In the same way "-0" or "00" becomes the usual zero. Elsewhere an equal number keeps the
        // form in which it was typed.
        params->SetText(FormatValue(current));
    }
    return 1;
}

ZEKRESULT LNumericUpDown::OnTextValidated(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Raised again with the same data from this control, so a listener can register with it and
    // need not know the inner box.
    Distribute(LNotification::Create(u"NID_TEXTBOX_VALIDATED", notificationRCPtr->GetData()));
    return 1;
}

ZEKRESULT LNumericUpDown::OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // An arrow with its repeat switched off (a list cell's editor) sends no
    // repeat at all: its click, and Up or Down as a simulated click, is the
    // step. With the repeat on, the press has stepped already.
    const auto* button = dynamic_cast<const LButton*>(distributorRCPtr.Get());
    if (!button || button->GetAutoRepeat()) {
        return 1;
    }
    // The distributor is passed along because OnButtonRepeat tells the direction from it.
    return OnButtonRepeat(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LNumericUpDown::OnButtonRepeat(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>&)
{
    const RCPtr<LNumericUpDown> self(this);
    // The arrows are told apart by identity, not by name, with both pointers brought to the
    // distributor type first. With value 5 and step 0.5, the up button gives 5.5 and the down
    // button 4.5; any other distributor changes nothing.
    if (mUpButton && distributorRCPtr.Get() == static_cast<const LNotificationDistributor*>(mUpButton.Get())) {
        SetValue(GetValue() + mStep);
    } else if (mDownButton &&
               distributorRCPtr.Get() == static_cast<const LNotificationDistributor*>(mDownButton.Get())) {
        SetValue(GetValue() - mStep);
    }
    return 1;
}

} // namespace ZEK
