// A drop-down control that edits a value with a slider: its closed face
// shows the value as text, and it opens its child "dropDownPanel" (a panel
// holding the slider "slider"), moved left only as far as keeps it inside
// the root control. The combo's value and the slider's stay equal both ways,
// and the owner also hears the value the slider reports when a drag ends.
#pragma once

#include "ZEKFramework/Controls/DropDownControl.h"
#include "ZEKFramework/Controls/Panel.h"

#include <cstdint>

namespace ZEK {

class LComboSlider : public LDropDownControl {
public:
    using ComboSliderHandler = LNotificationHandler<LComboSlider>;

    static constexpr const WChar* kClassName = u"Framework.ComboSlider";

    LComboSlider(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LComboSlider(const WString& name = WString());
    ~LComboSlider() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The slider takes the value first, then the combo.
    double SetNormalizedValue(double value) override;
    // The slider follows; the text shows the value.
    void OnValueChanged() override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // Down or Return opens a closed combo, Escape closes an open one: 0;
    // other keys 1.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    // Escape closes an open panel; with the panel closed, Escape and Return
    // go on to the parent. No other key from the children goes further.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Hides the panel and follows the slider, which reports its value when
    // a drag ends.
    ZEKRESULT Initialize() override;
    ZEKRESULT OnCreated() override;
    bool IsDropDownShown() const override;
    // Shows or hides the panel, moved left where it would pass the root
    // control's right edge; raises nothing and leaves the focus. E_FAIL
    // without a panel.
    ZEKRESULT ShowDropDown(bool show) override;

    const RCPtr<LPanel>& GetDropDownPanel() const { return mDropDownPanel; }
    // The panel's "slider"; empty without one.
    RCPtr<LControl> GetSlider() const;
    std::uint32_t GetDecimalPlaces() const { return mDecimalPlaces; }
    void SetDecimalPlaces(std::uint32_t places) { mDecimalPlaces = places; }

protected:
    ZEKRESULT OnSliderValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    RCPtr<ComboSliderHandler> mComboSliderHandler;
    RCPtr<LPanel> mDropDownPanel;
    std::uint32_t mDecimalPlaces = 0;
};

} // namespace ZEK
