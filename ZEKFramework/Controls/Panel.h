// The generic container: a scroll view that draws nothing of its own and adds
// keyboard behaviour for nested containers. Tab and Shift+Tab move the focus
// among the panel's children in tab order and leave a nested panel at its
// ends through its parent (a panel without a parent cycles); Ctrl+Tab goes
// straight to the parent. A key nothing on the focus path handled is offered
// to the panels registered with each container on the way up ("NID_SIBLING_KEY",
// depth first) and at the top to the application's hot keys.
#pragma once

#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LControlFactory;

class LPanel : public LScrollView {
public:
    using PanelHandler = LNotificationHandler<LPanel>;

    LPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LPanel(const WString& name = WString());
    ~LPanel() override;

    // The panel's own bindings first (once the panel is created); a binding
    // whose handler returns non-zero ends the delivery, otherwise the scroll
    // view's receiver runs.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The base's next child in tab order; in a panel with a parent a move
    // that wrapped past either end of the tab order gives null.
    RCPtr<LControl> GetNextTabSibling(const ConstRCPtr<LControl>& child, bool backwards) override;
    // 1: a key the focused child left goes on to Tab navigation or hot keys.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>&) override { return 1; }
    // The panel's "NID_SIBLING_KEY" clients (except the control the key came
    // from), then the parent's HandleHotKey with the panel appended to the
    // visited list; a panel without a parent hands the key to the
    // application's hot keys only.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Moves the focus to the next (Shift: previous) child after the key's
    // last visited control that takes it; when none does, or with Ctrl, the
    // key goes to the parent's OnTabKey with the panel appended. A panel
    // without a parent drops it. The stay-inside flag is not looked at.
    void OnTabKey(const RCPtr<LKeyParam>& key) override;
    // The scroll view's; then, for a panel with a parent, registers with the
    // parent for "NID_SIBLING_KEY". A failed registration gives E_FAIL.
    ZEKRESULT Initialize() override;

    // "NID_SIBLING_KEY" from the parent: offers the key (a new parameter,
    // empty visited list, stay-inside set) to the panel's own clients and
    // stores the outcome in the sibling parameter; 1.
    ZEKRESULT OnSiblingKeyNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<PanelHandler>& GetPanelHandler() const { return mPanelHandler; }

    // The skin class names the factory builds a plain panel for, one entry
    // per registration (45 entries, 41 names: four are registered twice).
    static const std::vector<const WChar*>& GetRegisteredClassNames();

private:
    RCPtr<PanelHandler> mPanelHandler;
};

using PanelRCPtr = RCPtr<LPanel>;
using ConstPanelRCPtr = ConstRCPtr<LPanel>;

} // namespace ZEK
