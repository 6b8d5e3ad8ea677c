// The editor panel of one visual part: its name, size, image file and the
// position in it, resize mode, and colorizer with alpha modifier. The panel
// keeps no part of its own: SetPart fills its children from a part, GetPart
// builds the interned part they describe: the part the name box names while
// its values are unchanged, else a registered part of equal values or a new
// one with a generated "*" name. Every edit ends in "NID_VALUE_CHANGE" (no
// data) from the panel, after which the owner asks GetPart; what SetPart and
// GetPart put into the children sends nothing upward. Choosing a name in the
// name box loads that part; its context menu renames it through the editor's
// rename dialog.
#pragma once

#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"

namespace ZEK {

class LButton;
class LColorizerEditPanel;
class LComboBox;
class LNumericUpDown;
class LVisualPartDescriptor;

class LPartEditPanel : public LHandledControl<LPartEditPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.PartPanel";

    LPartEditPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LPartEditPanel(const WString& name = WString());
    ~LPartEditPanel() override;

    // The panel's base first (its failure is returned); then the children,
    // value ranges, image list, registrations and the name box's context
    // menu. E_FAIL when any of it throws.
    ZEKRESULT Initialize() override;
    // Gives up the name box's context-menu receiver (this panel), then the
    // control's own teardown.
    ZEKRESULT ReleaseCircularReferences() override;

    // Shows part (null: a 16 x 16 opaque black fill, tiled) with the editor
    // sections collapsed. 0.
    ZEKRESULT SetPart(const ConstRCPtr<LVisualPartDescriptor>& part);
    // The interned part the children describe (never with a mask); the part
    // named in the name box when it has these values. 0.
    ZEKRESULT GetPart(ConstRCPtr<LVisualPartDescriptor>& part);
    // Hides the whole panel (true) or shows it again (false).
    void SetCollapsed(bool collapsed);

    // The children, as Initialize found them (null when absent).
    const RCPtr<LComboBox>& GetNameBox() const { return mNameBox; }
    const RCPtr<LButton>& GetExpandButton() const { return mExpandButton; }
    const RCPtr<LButton>& GetUsesImageButton() const { return mUsesImageButton; }
    const RCPtr<LButton>& GetUsesMaskButton() const { return mUsesMaskButton; }
    const RCPtr<LNumericUpDown>& GetWidthBox() const { return mWidth; }
    const RCPtr<LNumericUpDown>& GetHeightBox() const { return mHeight; }
    const RCPtr<LNumericUpDown>& GetXBox() const { return mX; }
    const RCPtr<LNumericUpDown>& GetYBox() const { return mY; }
    const RCPtr<LComboBox>& GetImageFileBox() const { return mImageFile; }
    const RCPtr<LComboBox>& GetResizeTypeBox() const { return mResizeType; }
    const RCPtr<LColorizerEditPanel>& GetColorizerPanel() const { return mColorizerPanel; }

    // Handlers (the control's value hook keeps its name beside them).
    using LPanel::OnValueChanged;
    ZEKRESULT OnExpandChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnValueChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr);
    ZEKRESULT OnRenameComponent(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    void FindChildren();
    void RegisterNotifications();
    void ShowEditorSections(bool expanded);
    // Keeps size and position inside the image (ranges and values).
    void UpdateValueRanges();
    // The chosen image's path; empty while the image switch is off.
    WString GetImagePath() const;
    // Loads the image of the chosen file and makes x and y 0 and the size
    // the whole image.
    void TakeWholeImage();
    // The names of the registered and stored parts without generated ones,
    // into the name box, with name shown (a "*" name selects no row).
    void FillNameBox(const WString& name);
    void SendValueChange();

    RCPtr<LPanel> mHeaderPanel;
    RCPtr<LPanel> mNamePanel;
    RCPtr<LPanel> mEditorPanel;
    RCPtr<LPanel> mImageHeader;
    RCPtr<LButton> mUsesImageButton;
    RCPtr<LPanel> mImageSettings;
    RCPtr<LPanel> mSizePanel;
    RCPtr<LPanel> mResizePanel;
    RCPtr<LPanel> mMaskHeader;
    RCPtr<LPanel> mMaskSection;
    RCPtr<LButton> mUsesMaskButton;
    RCPtr<LComboBox> mNameBox;
    RCPtr<LButton> mExpandButton;
    RCPtr<LNumericUpDown> mWidth;
    RCPtr<LNumericUpDown> mHeight;
    RCPtr<LComboBox> mImageFile;
    RCPtr<LControl> mOffsetPanel;
    RCPtr<LNumericUpDown> mX;
    RCPtr<LNumericUpDown> mY;
    RCPtr<LComboBox> mResizeType;
    // The colorizer editor ("colorizorPanel").
    RCPtr<LColorizerEditPanel> mColorizerPanel;
    bool mIsUpdating = false;
    // The name box's rename menu, which holds this panel as its receiver.
    EditPanel::RenameMenu mRenameMenu;
};

} // namespace ZEK
