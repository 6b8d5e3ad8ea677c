// The skin editor's colorizer editor: whether a visual part has a colorizer
// at all (the header's enable button), its fill type (solid, linear or
// radial gradient), its start colour and, for gradients, its end colour and
// start and end points; beside it the part's alpha modifier. Sections that do
// not apply collapse. A user's edit is reported with "NID_VALUE_CHANGE" (no
// data; not for the alpha modifier, which the owner reads with the
// colorizer); SetColorizer reports nothing. The panel changes no colorizer:
// GetColorizer answers the interned colorizer of the values shown.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"

namespace ZEK {

class LColorizerEditPanel : public LHandledControl<LColorizerEditPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.ColorizorPanel";

    LColorizerEditPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LColorizerEditPanel(const WString& name = WString());
    ~LColorizerEditPanel() override;

    // Finds the children, sets the ranges of the alpha modifier (0 to 1) and
    // of the points (start (0, 0), end (0, 1)) and collapses the sections.
    // The base's failure unchanged; E_FAIL for a runtime error on the way.
    ZEKRESULT Initialize() override;

    // The interned colorizer of the values shown and the alpha modifier; an
    // empty colorizer, and alphaModifier untouched, while the enable button
    // is off. 0.
    ZEKRESULT GetColorizer(ConstRCPtr<LColorizer>& colorizer, float& alphaModifier) const;
    // Shows a colorizer (empty: none) and an alpha modifier. Sends nothing
    // upward. 0.
    ZEKRESULT SetColorizer(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier);
    // false makes a colorizer mandatory: the enable button is switched on
    // (reported when it was off) and disabled; true enables the button. 0.
    ZEKRESULT SetEnableButtonEnabled(bool enable);
    // true collapses the whole panel, header included; false shows the
    // header and the sections that apply. 0.
    ZEKRESULT SetCollapsed(bool collapse);

    ZEKRESULT OnEnableOrFillTypeNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnEditValueNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<LColorizerColorSelectorPanel>& GetStartColorSelector() const { return mStartColor; }
    const RCPtr<LColorizerColorSelectorPanel>& GetEndColorSelector() const { return mEndColor; }
    const RCPtr<LNumericUpDown>& GetAlphaModifier() const { return mAlphaModifier; }
    // Start X, start Y, end X, end Y (index 0 to 3).
    const RCPtr<LNumericUpDown>& GetPoint(std::int32_t index) const { return mPoints[index]; }
    const RCPtr<LComboBox>& GetFillType() const { return mFillType; }
    const RCPtr<LButton>& GetEnableButton() const { return mEnableButton; }
    const RCPtr<LPanel>& GetEditPanel() const { return mEditPanel; }
    const RCPtr<LPanel>& GetGradientPanel() const { return mGradientPanel; }
    const RCPtr<LPanel>& GetHeaderPanel() const { return mHeaderPanel; }
    const RCPtr<LPanel>& GetFillTypePanel() const { return mFillTypePanel; }
    const RCPtr<LPanel>& GetAlphaPanel() const { return mAlphaPanel; }

private:
    bool IsEnabledOn() const;
    // Opens the sections that apply while enabled, closes them otherwise.
    void ShowEditSections(bool enabled);
    void SendValueChange();

    RCPtr<LColorizerColorSelectorPanel> mStartColor;
    RCPtr<LColorizerColorSelectorPanel> mEndColor;
    RCPtr<LPanel> mAlphaPanel;
    RCPtr<LNumericUpDown> mAlphaModifier;
    // Start X, start Y, end X, end Y.
    RCPtr<LNumericUpDown> mPoints[4];
    RCPtr<LComboBox> mFillType;
    RCPtr<LButton> mEnableButton;
    RCPtr<LPanel> mEditPanel;
    RCPtr<LPanel> mGradientPanel;
    RCPtr<LPanel> mHeaderPanel;
    RCPtr<LPanel> mFillTypePanel;
    bool mUpdating = false;
};

using ColorizerEditPanelRCPtr = RCPtr<LColorizerEditPanel>;

} // namespace ZEK
