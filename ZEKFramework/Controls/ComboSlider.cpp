/*
 * Edits a value with a slider in a drop-down panel and shows it as text on the closed face. A
 * value set on the combo goes to the slider and then to the base; a value moved on the slider
 * comes back through OnSliderValueChange into the same SetNormalizedValue. When both already
 * agree, that handler only sends a notification on. Initialize has to find the panel first:
 * without one the value and text still work, but nothing can be opened.
 */
#include "ZEKFramework/Controls/ComboSlider.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

LComboSlider::LComboSlider(const ConstRCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

LComboSlider::LComboSlider(const WString& name) : LComboSlider(nullptr, name) {}

LComboSlider::~LComboSlider()
{
    mDropDownPanel = nullptr;
    mComboSliderHandler = nullptr;
}

void LComboSlider::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler exists only when Initialize found a panel, so a combo without one passes
    // everything to the base.
    if (mComboSliderHandler && IsCreated() &&
        mComboSliderHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LDropDownControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LComboSlider::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  NotificationID id)
{
    if (mComboSliderHandler) {
        mComboSliderHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LDropDownControl::UnregisterForNotification(distributorRCPtr, id);
}

RCPtr<LControl> LComboSlider::GetSlider() const
{
    // Any control named "slider" will do, since only its normalized value is used; the cast to
    // LSlider is left to Initialize.
    return mDropDownPanel ? mDropDownPanel->GetChild(WString(u"slider")) : RCPtr<LControl>();
}

double LComboSlider::SetNormalizedValue(double value)
{
    const RCPtr<LComboSlider> self(this);
    // If the slider reports the change at once, OnSliderValueChange runs inside this call. Going
    // from 0.2 to 0.5, it finds the slider at 0.5 and the combo at 0.2 and calls this method
    // again, so the combo may already hold 0.5 when the outer call reaches the base.
    if (const RCPtr<LControl> slider = GetSlider()) {
        slider->SetNormalizedValue(value);
    }
    return LDropDownControl::SetNormalizedValue(value);
}

void LComboSlider::OnValueChanged()
{
    if (const RCPtr<LControl> slider = GetSlider()) {
        // Hands over the value the combo now holds, whatever route the change took.
        slider->SetNormalizedValue(GetNormalizedValue());
    }
    // SetDecimalPlaces only stores its number, so a new number of places shows in the text from
    // the next value change on.
    SetTextIfChanged(FormatValue(mDecimalPlaces));
}

void LComboSlider::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    const RCPtr<LComboSlider> self(this);
    // The base goes first because it may open or close the panel, and the look has to be picked
    // from the state after that.
    LDropDownControl::OnConditionsChanged(conditions);
    SetLookIfPresent(DropDownLookIndex());
}

ZEKRESULT LComboSlider::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    return OpenOrCloseByKey(key);
}

void LComboSlider::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    HandleChildKey(key);
}

ZEKRESULT LComboSlider::Initialize()
{
    if (FAILED(LDropDownControl::Initialize())) {
        return E_FAIL;
    }
    // A missing panel, or a child of another class, leaves the member empty and is no failure
    // here; ShowDropDown reports it later with E_FAIL.
    mDropDownPanel = RCPtr<LPanel>(dynamic_cast<LPanel*>(GetChild(WString(u"dropDownPanel")).Get()));
    if (mDropDownPanel) {
        mDropDownPanel->SetVisible(false);
        mComboSliderHandler = new ComboSliderHandler(this);
        if (const RCPtr<LControl> slider = GetSlider()) {
            mComboSliderHandler->RegisterForNotification(&LComboSlider::OnSliderValueChange,
                                                         ConstRCPtr<LNotificationDistributor>(slider.Get()),
                                                         u"NID_VALUE_CHANGE");
            if (auto* realSlider = dynamic_cast<LSlider*>(slider.Get())) {
                realSlider->SetSendValueOnRelease(true);
            }
        }
    }
    return S_OK;
}

ZEKRESULT LComboSlider::OnCreated()
{
    if (mDropDownPanel) {
        // Hidden a second time because the panel may have been made visible between Initialize and
        // the end of creation.
        mDropDownPanel->SetVisible(false);
    }
    return S_OK;
}

ZEKRESULT LComboSlider::OnSliderValueChange(const ConstRCPtr<LNotificationDistributor>&,
                                            const ConstRCPtr<LNotification>&)
{
    const RCPtr<LComboSlider> self(this);
    const RCPtr<LControl> slider = GetSlider();
    if (!slider) {
        return 1;
    }
    const double value = slider->GetNormalizedValue();
    // Equal values mean the combo has already followed the slider, as when a drag to 0.5 ends and
    // 0.5 is reported once more. Setting it again would change nothing, so the notification is
    // raised here directly for the owner to hear.
    if (value == GetNormalizedValue()) {
        Distribute(LNotification::Create(u"NID_VALUE_CHANGE", LValueParam::Create(value, NormalizedToValue(value))));
    } else {
        SetNormalizedValue(value);
    }
    return 1;
}

bool LComboSlider::IsDropDownShown() const
{
    return mDropDownPanel && mDropDownPanel->IsVisible() && mDropDownPanel->GetRect().width > 0 &&
           mDropDownPanel->GetRect().height > 0;
}

ZEKRESULT LComboSlider::ShowDropDown(bool show)
{
    if (!mDropDownPanel) {
        return E_FAIL;
    }
    const RCPtr<LComboSlider> self(this);
    // A reference of its own keeps the panel alive should a handler run by SetVisible clear the
    // member.
    const RCPtr<LPanel> panel = mDropDownPanel;
    if (show) {
        // Placed while still hidden, so that the panel does not appear at its old position first.
        PlaceInsideRoot(*panel, 0, false);
    }
    panel->SetVisible(show);
    if (show) {
        Detail::BringWindowToFront(*this);
    }
    return S_OK;
}

} // namespace ZEK
