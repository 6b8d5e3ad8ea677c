// The application editor's page of the top-level controls of one application
// skin: a two-column list (class, name) in the skin's order with add, edit
// and remove buttons, and a context menu whose two items open a control
// editor for the current row through the window that hosts the panel. The
// panel changes the application skin it is given in place and raises
// "NID_VALUE_CHANGE" (no data) after every change.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"

namespace ZEK {

class LButton;
class LMultiColumnListBox;

// What the panel's navigation items ask of the window that hosts it (the
// application editor): a control editor for the top-level control name, on
// a window of its own showing the control when showControl is set.
class IAppChildEditorOpener {
public:
    virtual ~IAppChildEditorOpener() = default;
    virtual void OpenChildEditorFor(const WString& name, bool showControl) = 0;
};

class LAppChildrenPanel : public LHandledControl<LAppChildrenPanel, LPanel> {
public:
    static constexpr const WChar* kClassName = u"Framework.AppChildrenPanel";

    LAppChildrenPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAppChildrenPanel() override;

    // Finds "multiColumnListBox" (headers "Control Class", "Control Name")
    // and the three buttons, binds them and the list, and builds the context
    // menu from the panel's "CONTEXT_MENU" texts. The panel's failure
    // unchanged; E_FAIL when an exception escapes the set-up; else the
    // panel's result.
    ZEKRESULT Initialize() override;

    // Shows appSkin's top-level controls (selecting row 0 when no row is
    // current); edit and remove follow the current row. E_INVALIDARG for
    // null; else 0.
    ZEKRESULT SetAppSkin(const ConstRCPtr<LAppSkin>& appSkin);
    const ConstRCPtr<LAppSkin>& GetAppSkin() const { return mAppSkin; }
    const RCPtr<LMultiColumnListBox>& GetList() const { return mList; }

    // "NID_LEFT_CLICK" of the buttons: remove (after a Yes), edit or add a
    // top-level control through the add or edit child dialog. 1.
    ZEKRESULT OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the list. 0.
    ZEKRESULT OnListSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_ITEM_RIGHT_CLICK" of the list: the clicked row made current, then
    // the context menu. 1.
    ZEKRESULT OnListItemRightClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);
    // The context menu's items: "NID_MENU_GOTO_CHILD" and
    // "NID_MENU_GOTO_CONTROL" open the current row's control editor through
    // the host (on its description, or on a window showing the control). 1.
    ZEKRESULT OnContextMenuItem(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    void UpdateButtons();
    void RaiseValueChange();
    void RemoveCurrent();
    void AddOrEdit(bool edit);

    RCPtr<LMultiColumnListBox> mList;
    RCPtr<LButton> mAddButton;
    RCPtr<LButton> mEditButton;
    RCPtr<LButton> mRemoveButton;
    ConstRCPtr<LAppSkin> mAppSkin;
};

} // namespace ZEK
