// A number editor: the skin children "textBox" (a text box that shows the
// value with a fixed number of decimal places and takes typed numbers),
// "buttonUp" and "buttonDown" (auto-repeating buttons that step the value).
// The value is the control's value over its value range, shown with the
// decimal separator of the user's locale; typed text is checked when the
// text box validates it (NumberText::Parse): a number, in the locale's form
// or with ".", is held inside the range; an empty text puts the current
// value back; any other text stays in the box as typed, refused, and a
// message box says why. The box takes every character typed or pasted:
// one dropped on the way in would turn what was typed into another number
// ("2x5" into 25) without a word.
//
// Create parameters: "DECIMAL_PLACES", "INCREMENT" (the step), "RANGE_MIN",
// "RANGE_MAX" and "RANGE_TYPE" (0 linear, 1 logarithmic), applied in that
// order, each range change checked against the range in force.
#pragma once

#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Controls/TextRefusal.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LNumericUpDown : public LPanel {
public:
    using NumericUpDownHandler = LNotificationHandler<LNumericUpDown>;

    // The skin class the control factory creates numeric up-downs for.
    static constexpr const WChar* kClassName = u"Framework.NumericUpDown";
    // Decimal places beyond this are stored but shown as this many: a
    // double has no more meaningful digits, and a larger precision would
    // only make the formatting work for nothing.
    static constexpr std::int32_t kShownPlacesLimit = 340;
    // The caption and the icon (a warning) of the box that says why a text
    // was refused.
    static constexpr const WChar* kRefusalCaption = u"Number";
    static constexpr std::uint32_t kRefusalIcon = TextRefusal::kWarningIcon;

    LNumericUpDown(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LNumericUpDown(const WString& name = WString());
    ~LNumericUpDown() override;

    // The up-down's own bindings first, then the panel's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The value becomes the text read as a number (_wtof rules: its leading
    // number, 0 without one), held inside the range; true.
    bool SetText(const WString& text, bool relayout = false) override;
    // SetText; 0.
    ZEKRESULT SetTextIfChanged(const WString& text) override;
    // Shows the new value and validates it in the text box.
    void OnValueChanged() override;
    // E_FAIL unless minimum <= maximum; E_INVALIDARG for a kind other than 0
    // and 1, or a logarithmic range not above 0; else stores the range (the
    // normalised value stays), refreshes the shown text, and returns 0.
    ZEKRESULT SetValueRange(double minimum, double maximum, std::int32_t kind) override;
    // Up and Down press the matching button once; other keys go to the panel.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Binds the three children (throws a runtime error "Null Pointer" naming
    // a missing one), switches the buttons to auto-repeat and registers for
    // the text box's validation and the buttons' repeats.
    ZEKRESULT Initialize() override;
    ZEKRESULT ApplyCreateParams() override;
    // The up-down is a tab stop, its buttons are not; shows the value.
    ZEKRESULT OnCreated() override;

    // Ignored (1) when negative; else stores places and refreshes; 0.
    ZEKRESULT SetDecimalPlaces(std::int32_t places);
    std::int32_t GetDecimalPlaces() const { return mDecimalPlaces; }
    void SetIncrement(double step) { mStep = step; }
    double GetIncrement() const { return mStep; }
    // The value formatted with the decimal places and the locale's decimal
    // separator.
    WString FormatValue(double value) const;

    const RCPtr<LTextBox>& GetTextBox() const { return mTextBox; }
    const RCPtr<LButton>& GetUpButton() const { return mUpButton; }
    const RCPtr<LButton>& GetDownButton() const { return mDownButton; }

    // Handlers.
    ZEKRESULT OnTextValidating(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnTextValidated(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    // A click on an arrow that does not repeat while held steps once.
    ZEKRESULT OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnButtonRepeat(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // Hands the shown text to the text box once it is bound.
    void RefreshText();
    void SetValue(double value);

    RCPtr<NumericUpDownHandler> mUpDownHandler;
    RCPtr<LTextBox> mTextBox;
    RCPtr<LButton> mUpButton;
    RCPtr<LButton> mDownButton;
    double mStep = 1.0;
    std::int32_t mDecimalPlaces = 0;
    // Says why a typed text was refused, once for the same text.
    TextRefusal mRefusal{kRefusalCaption, kRefusalIcon};
};

using NumericUpDownRCPtr = RCPtr<LNumericUpDown>;
using ConstNumericUpDownRCPtr = ConstRCPtr<LNumericUpDown>;

} // namespace ZEK
