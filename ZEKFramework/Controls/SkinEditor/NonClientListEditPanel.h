// The editor panel of a look's non-client list: a named list of docked parts,
// each a visual part placed against some of the control's edges. The person
// picks a named list or edits the docked parts of the shown one, one at a
// time, through a part panel and the docking switches and offsets. Lists and
// docked parts are interned: every edit shows the registered list with the
// edited docked parts, or a new one with a generated "*" name.
//
// In override mode (a look that may override its base's list) a switch says
// whether the look overrides the list at all; in own-contents mode the
// switch stays on and hidden. Every edit ends in "NID_VALUE_CHANGE" (no data)
// from the panel; the owner then asks GetNonClientList.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"

namespace ZEK {

class LButton;
class LComboBox;
class LLabel;
class LNumericUpDown;
class LPartEditPanel;

class LNonClientListEditPanel : public LHandledControl<LNonClientListEditPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.NonClientListPanel";
    // The name box's first row: no list.
    static constexpr const WChar* kNoListText = u"<No NonClientList defined>";

    LNonClientListEditPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LNonClientListEditPanel(const WString& name = WString());
    ~LNonClientListEditPanel() override;

    // The panel's base first (its failure is returned); then the children,
    // value ranges, registrations and the name box's context menu. E_FAIL
    // when any of it throws.
    ZEKRESULT Initialize() override;
    // Gives up the name box's context-menu receiver (this panel), then the
    // control's own teardown.
    ZEKRESULT ReleaseCircularReferences() override;

    // Shows list (null, the shared empty list or a list) in own-contents
    // mode or, with isOverrideLook, in override mode, where overridePresent
    // says whether the look overrides its base's list. Sends nothing.
    void SetNonClientList(const ConstRCPtr<LNonClientList>& list, bool isOverrideLook, bool overridePresent);
    // The list shown; null in override mode while the override switch is
    // off. 0.
    ZEKRESULT GetNonClientList(ConstRCPtr<LNonClientList>& list) const;
    // Shows the list with the last docked part once more, or without the
    // selected one. Neither sends "NID_VALUE_CHANGE".
    virtual void AddDockedPart();
    virtual void RemoveDockedPart();

    // The children, as Initialize found them (null when absent).
    const RCPtr<LButton>& GetOverrideButton() const { return mOverrideButton; }
    const RCPtr<LComboBox>& GetNameBox() const { return mNameBox; }
    const RCPtr<LButton>& GetExpandButton() const { return mExpandButton; }
    const RCPtr<LButton>& GetAddButton() const { return mAddButton; }
    const RCPtr<LButton>& GetRemoveButton() const { return mRemoveButton; }
    const RCPtr<LComboBox>& GetDockedPartBox() const { return mDockedPartBox; }
    const RCPtr<LLabel>& GetCountLabel() const { return mCountLabel; }
    const RCPtr<LPartEditPanel>& GetPartPanel() const { return mPartPanel; }
    // The docking switch and offset of an edge or size, by index:
    // 0 top, 1 left, 2 bottom, 3 right, 4 width, 5 height.
    const RCPtr<LButton>& GetDockingSwitch(std::size_t index) const { return mDockingSwitches[index]; }
    const RCPtr<LNumericUpDown>& GetDockingValue(std::size_t index) const { return mDockingValues[index]; }

    // Handlers (the control's value hook keeps its name beside them).
    using LPanel::OnValueChanged;
    ZEKRESULT OnSwitchChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnNameSelected(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT ShowDockedPart(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnAddRemoveClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRenameComponent(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

    static constexpr std::size_t kDockingCount = 6;

private:
    void FindChildren();
    void RegisterNotifications();
    // "<No NonClientList defined>" and the names of the lists without
    // generated ones into the name box, with name shown (row 0 for an empty
    // name; a "*" name selects no row).
    void FillNameBox(const WString& name);
    // The shown list's docked parts as a working copy.
    void CopyDockedParts(LNonClientList::DockedPartArray& parts) const;
    void SendValueChange();

    RCPtr<LPanel> mHeaderPanel;
    RCPtr<LPanel> mNamePanel;
    RCPtr<LButton> mOverrideButton;
    RCPtr<LComboBox> mNameBox;
    RCPtr<LButton> mExpandButton;
    RCPtr<LPanel> mSelectionPanel;
    RCPtr<LPanel> mEditPanel;
    RCPtr<LButton> mAddButton;
    RCPtr<LComboBox> mDockedPartBox;
    RCPtr<LLabel> mCountLabel;
    RCPtr<LButton> mRemoveButton;
    RCPtr<LPanel> mDockingPanel;
    RCPtr<LPartEditPanel> mPartPanel;
    RCPtr<LButton> mDockingSwitches[kDockingCount];
    RCPtr<LNumericUpDown> mDockingValues[kDockingCount];
    bool mIsOverrideLook = false;
    ConstRCPtr<LNonClientList> mNonClientList;
    bool mIsUpdating = false;
    bool mPartPanelLoaded = false;
    // The name box's rename menu, which holds this panel as its receiver.
    EditPanel::RenameMenu mRenameMenu;
};

} // namespace ZEK
