// A drop-down control that edits a value: its closed face shows the value as
// text, and it opens its child "view" (any scroll view, which holds the real
// editor) placed inside the root control. The combo's value and the view's
// stay equal both ways.
#pragma once

#include "ZEKFramework/Controls/DropDownControl.h"
#include "ZEKFramework/Controls/ScrollView.h"

#include <cstdint>

namespace ZEK {

class LComboView : public LDropDownControl {
public:
    using ComboViewHandler = LNotificationHandler<LComboView>;

    static constexpr const WChar* kClassName = u"Framework.ComboView";
    static constexpr std::uint32_t kLookCount = 7;

    LComboView(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LComboView(const WString& name = WString());
    ~LComboView() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The view takes the value first, then the combo (which raises
    // "NID_VALUE_CHANGE" when it changed).
    double SetNormalizedValue(double value) override;
    // The view follows; the text shows the value.
    void OnValueChanged() override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    WString GetLookName(std::uint32_t index) const override;
    // Hides the view and follows its value.
    ZEKRESULT Initialize() override;
    bool IsDropDownShown() const override;
    // Opening raises "NID_DROPDOWN_OPENING", places the view inside the root
    // control, shows it and gives it the focus. E_FAIL without a view.
    ZEKRESULT ShowDropDown(bool show) override;

    virtual const RCPtr<LScrollView>& GetView() const { return mView; }
    virtual const RCPtr<LScrollView>& GetDropDownView() const { return mView; }

    std::uint32_t GetDecimalPlaces() const { return mDecimalPlaces; }
    void SetDecimalPlaces(std::uint32_t places) { mDecimalPlaces = places; }

protected:
    ZEKRESULT OnViewValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    RCPtr<ComboViewHandler> mComboViewHandler;
    RCPtr<LScrollView> mView;
    std::uint32_t mDecimalPlaces = 0;
};

} // namespace ZEK
