// The editor panel of one look of a control: its client area (a visual part
// docked to all four edges with four offsets), its non-client list and its
// text placement (rectangle, alignment, colour and font). The client area's
// visual part, the non-client list, the text colour and the text font are
// edited in the panel's part, non-client list, colour and font panels.
//
// Own-contents mode shows and edits the look's shared base; BuildLookDescriptor
// turns the panel into a new look. Override mode shows the look's overrides
// (the base's values where there is none) and ApplyOverrides writes them into
// a look. Every user edit ends in "NID_VALUE_CHANGE" (no data) from the
// panel; SetLook sends none. Shared skin objects are never changed: the panel
// takes the interned objects of the values it shows.
#pragma once

#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace ZEK {

class LColorizerColorSelectorPanel;
class LFontSelectionPanel;
class LNonClientListEditPanel;
class LPartEditPanel;

class LLookEditPanel : public LHandledControl<LLookEditPanel, LPanel> {
public:
    LLookEditPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LLookEditPanel() override;

    // Finds the children, sets the ranges of the up-downs and registers for
    // their changes. The base's failure at once; E_FAIL when a look-up throws.
    ZEKRESULT Initialize() override;

    // Shows look (may be empty) in own-contents or override mode;
    // inheritedFont is what the text font inherits from. 0.
    ZEKRESULT SetLook(const ConstRCPtr<LLookDescriptor>& look, bool isOverrideLook,
                      const ConstRCPtr<LFontDescriptor>& inheritedFont);
    // A new look over the interned base of the panel's values (empty without
    // a client part). E_INVALIDARG in override mode.
    ZEKRESULT BuildLookDescriptor(ConstRCPtr<LLookDescriptor>& look) const;
    // Writes the panel's overrides into look. E_INVALIDARG for an empty look
    // or in own-contents mode.
    ZEKRESULT ApplyOverrides(const RCPtr<LLookDescriptor>& look) const;

    const ConstRCPtr<LDockedPart>& GetClientPart() const { return clientPart; }
    const ConstRCPtr<LNonClientList>& GetNonClientList() const { return nonClientList; }
    const ConstRCPtr<LLookTextDescriptor>& GetTextDescriptor() const { return textDescriptor; }
    bool IsOverrideLook() const { return isOverrideLook; }

    // The three switches ("buttonOverrideClientAreaDefinition",
    // "buttonOverrideTextDescriptor", "buttonIsEnabled"); also run by SetLook
    // without a sender. Handled (1).
    ZEKRESULT OnSwitchChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    using LPanel::OnValueChanged;
    // A value of a child changed: rebuilds the members from the children and
    // sends "NID_VALUE_CHANGE"; nothing while SetLook fills the children. 1.
    ZEKRESULT OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    // "buttonCopyToAllOtherLooks" clicked: sends "NID_COPY_TEXT_DESCRIPTOR_REQ";
    // 0, so that the click goes on.
    ZEKRESULT OnCopyTextDescriptorClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>& notificationRCPtr);

    // The integer a field holds: its value rounded half away from zero.
    static std::int32_t RoundField(double value);

private:
    // The four offsets of one text edge.
    struct EdgeControls {
        RCPtr<LNumericUpDown> absolute;
        RCPtr<LNumericUpDown> relative;
    };

    void FindChildren();
    void SetRanges();
    void RegisterNotifications();
    // Shows the text values of descriptor, or the defaults without one, and
    // the font with inheritedFont as the font it inherits from.
    void ShowText(const ConstRCPtr<LLookTextDescriptor>& descriptor, const ConstRCPtr<LFontDescriptor>& inheritedFont);
    void ShowPart(const ConstRCPtr<LDockedPart>& part);
    ConstRCPtr<LDockedPart> ReadClientPart() const;
    ConstRCPtr<LNonClientList> ReadNonClientList() const;
    ConstRCPtr<LLookTextDescriptor> ReadTextDescriptor() const;
    bool IsClientSwitchOn() const { return mClientSwitch && mClientSwitch->IsOn(); }
    bool IsTextSwitchOn() const { return mTextSwitch && mTextSwitch->IsOn(); }
    bool IsTextEnabled() const { return mTextEnabledButton && mTextEnabledButton->IsOn(); }

    ConstRCPtr<LDockedPart> clientPart;
    ConstRCPtr<LNonClientList> nonClientList;
    ConstRCPtr<LLookTextDescriptor> textDescriptor;
    bool isOverrideLook = false;

    RCPtr<LControl> mClientAreaPanel;
    RCPtr<LButton> mClientSwitch;
    RCPtr<LControl> mClientPositionPanel;
    RCPtr<LNumericUpDown> mClientOffsetBottom;
    RCPtr<LNumericUpDown> mClientOffsetLeft;
    RCPtr<LNumericUpDown> mClientOffsetRight;
    RCPtr<LNumericUpDown> mClientOffsetTop;
    RCPtr<LPartEditPanel> mPartPanel;
    RCPtr<LNonClientListEditPanel> mNonClientListPanel;
    RCPtr<LControl> mTextPanel;
    RCPtr<LButton> mTextEnabledButton;
    RCPtr<LButton> mCopyButton;
    RCPtr<LButton> mTextSwitch;
    RCPtr<LPanel> mEditTextPanel;
    EdgeControls mTextBottom;
    EdgeControls mTextLeft;
    EdgeControls mTextRight;
    EdgeControls mTextTop;
    RCPtr<LColorizerColorSelectorPanel> mColorSelector;
    RCPtr<LFontSelectionPanel> mFontPanel;
    RCPtr<LNumericUpDown> mHAlignment;
    RCPtr<LNumericUpDown> mVAlignment;

    bool isUpdating = false;
};

} // namespace ZEK
