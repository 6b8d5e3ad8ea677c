/*
 * Routes keyboard traffic for a container of controls on top of the scroll view it derives from.
 * Tab handling walks the children from the last visited control until one takes the focus, and
 * passes the key to the parent when none does. Other unhandled keys go first to the clients
 * registered with this panel, then up through each parent to the application's hot keys. The
 * visited list inside the key parameter is the shared state of that climb: each panel appends
 * itself before handing the key on, so the receiver knows which child it came from. Initialize has
 * to run before a nested panel can receive keys offered by its parent.
 */
#include "ZEKFramework/Controls/Panel.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <ostream>

namespace ZEK {

LPanel::LPanel(const ConstRCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LPanel::LPanel(const WString& name) : LPanel(nullptr, name) {}

LPanel::~LPanel()
{
    mPanelHandler = nullptr;
}

const std::vector<const WChar*>& LPanel::GetRegisteredClassNames()
{
    // Built on the first call and returned by reference, so callers share one table. A repeated
    // name stays a separate entry here; a caller that needs unique names has to filter them.
    static const std::vector<const WChar*> names = {
        u"Framework.Panel",
        u"Framework.ScrollChannel",
        u"Framework.ComboSlider.DropDownPanel",
        u"Framework.CenteredSliderBounds",
        u"Framework.ControlEditorDialog.LayoutEditPanel.AppearancePanel",
        u"Framework.ControlEditorDialog.LayoutEditPanel.OrderPanel",
        u"Framework.ControlEditorDialog.RelativeAbsolutePanel",
        u"Framework.ControlEditorDialog.LayoutEditPanel.SizeToSibTypePanel",
        u"Framework.ControlEditorDialog.LayoutEditPanel.FontEditPanel.InheritsFromPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel.SizePanelEdit",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel.ImageSettingsEditPanel.HeaderPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel.ImageSettingsEditPanel.SettingsPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.ClientPositionPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.NonClientListEditorPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.NonClientListEditorPanel.DockingPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.TextDescriptorPanel",
        u"Framework.ControlEditorDialog.OverrideLookEditorPanel",
        u"Framework.ControlEditorDialog.ColorizorEditorPanel",
        u"Framework.ControlEditorDialog.ColorizorEditorPanel.XYValuesPanel",
        u"Framework.ControlEditorDialog.ColorizorEditorPanel.XYValuesPanel",
        u"Framework.ControlEditorDialog.ColorizorEditorPanel.GardientEditPanel",
        u"Framework.ControlEditorDialog.ColorSelectorPanel.HexPanel",
        u"Framework.ControlEditorDialog.ColorSelectorPanel.RGBEditPanel",
        u"Framework.ControlEditorDialog.LookListEditorPanel.AddRemoveSelectLookPanel",
        u"Framework.NonClientListPanel.DockedPartSelectionPanel",
        u"Framework.NonClientListPanel.DockedPartSelectionPanel",
        u"Framework.TextDescriptorPanel",
        u"Framework.TextDescriptorPanel",
        u"Framework.ClientPositionPanel",
        u"Framework.ColorizorPanel.HeaderPanel",
        u"Framework.ControlEditorDialog.ColorizorEditorPanel.FillTypePanel",
        u"Framework.PartPanel.HeaderPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel.ResizeTypePanel",
        u"Framework.NonClientListPanel.HeaderPanel",
        u"Framework.NonClientListPanel.HeaderPanel",
        u"Framework.TextDescriptorPanel.HeaderPanel",
        u"Framework.PartPanel.NameAndCollapseButtonPanel",
        u"Framework.NonClientListPanel.NameAndCollapseButtonPanel",
        u"Framework.DialogAppSkinEditor.PanelAppName",
        u"Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel.AlphaMaskHeaderPanel",
        u"Framework.ColorizorPanel.AlphaModPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel",
        u"Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel.HeaderPanel",
        u"Framework.DialogAppSkinEditor.SkinAndFontPanel",
    };
    return names;
}

// ---------------------------------------------------------------------------
// Notifications

void LPanel::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Before creation the panel's own bindings are passed over and the scroll view's receiver gets
    // the notification directly. Afterwards a handler result of S_OK still lets the scroll view
    // see it. OnSiblingKeyNotification returns 1, so an offered key stops here.
    if (mPanelHandler && IsCreated()) {
        ZEKRESULT result = S_OK;
        if (mPanelHandler->HandleNotification(distributorRCPtr, notificationRCPtr, &result) && result != S_OK) {
            return;
        }
    }
    LScrollView::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LPanel::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            NotificationID id)
{
    // The distributor and id are removed from both levels, because the panel and the scroll view
    // keep separate handlers. The returned result is the scroll view's alone.
    if (mPanelHandler) {
        mPanelHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LScrollView::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LPanel::Initialize()
{
    // A panel without a parent has nobody to register with and leaves with the scroll view's
    // result. mPanelHandler then stays null, which is why the other methods test it before use.
    const ZEKRESULT result = LScrollView::Initialize();
    if (FAILED(result) || !GetParent()) {
        return result;
    }
    mPanelHandler = new PanelHandler(this);
    // The binding is made on the parent as distributor, so this panel hears the keys the parent
    // offers to its clients. The handler has to exist first, since it owns the registration.
    const ZEKRESULT registered = mPanelHandler->RegisterForNotification(
        &LPanel::OnSiblingKeyNotification, ConstRCPtr<LNotificationDistributor>(GetParent().Get()), u"NID_SIBLING_KEY");
    if (FAILED(registered)) {
        // The panel still works, but keys its siblings offer do not reach it.
        DebugOutput::Narrow() << ExceptionText("Failed Result", {FormatResultCode(registered)},
                                               "ZEK::LPanel::Initialize")
                              << std::endl;
        return E_FAIL;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Keys

RCPtr<LControl> LPanel::GetNextTabSibling(const ConstRCPtr<LControl>& child, bool backwards)
{
    RCPtr<LControl> next = LScrollView::GetNextTabSibling(child, backwards);
    if (!next || !GetParent()) {
        return next;
    }
    // A nested panel is left at the ends of its tab order instead of
    // wrapping around.
    const std::int32_t from = IndexOfChild(child.Get(), kTabOrder);
    // Positions in the tab order reveal a wrap. Going forward from position 2, a base result at
    // position 0 fails 0 > 2 and becomes null; going backwards from 0 to 2 fails 2 < 0 in the same
    // way. An only child that gets itself back also gives null, as equal positions pass neither
    // test.
    const std::int32_t to = IndexOfChild(next.Get(), kTabOrder);
    const bool stands = backwards ? to < from : to > from;
    return stands ? next : RCPtr<LControl>();
}

void LPanel::OnTabKey(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return;
    }
    // Moving the focus can run handlers that drop the last outside reference to this panel; the
    // local one keeps it alive until the method returns.
    const RCPtr<LPanel> self(this);
    const auto passUp = [&]() {
        if (const ConstRCPtr<LControl> parent = GetParent()) {
            // The panel adds itself before the call, because the parent's OnTabKey takes the last
            // entry as its starting point and continues with the child after this panel.
            key->GetVisitedControls().Add(ConstRCPtr<LControl>(this));
            ConstCastRawPointer(parent)->OnTabKey(key);
        }
    };

    const std::uint32_t code = key->GetKeyCode().code;
    if ((code & KeyCode::kCtrl) != 0) {
        passUp();
        return;
    }
    const bool backwards = (code & KeyCode::kShift) != 0;
    const LKeyParam::ControlList& visited = key->GetVisitedControls();
    const std::uint32_t visitedCount = visited.GetCount();
    // The list's last entry is the child the key came from. With an empty list the reference is
    // null and GetNextTabSibling is asked without a starting child.
    RCPtr<LControl> reference(visitedCount > 0 ? ConstCastRawPointer(*visited.GetAt(visitedCount - 1)) : nullptr);
    RCPtr<LControl> candidate = GetNextTabSibling(reference, backwards);
    // Every step reaches another available child and the walk ends back at
    // the reference; the bound only guards against a tree changed under it.
    for (std::uint32_t steps = 2 * GetChildCount() + 2; candidate && candidate.Get() != reference.Get() && steps > 0;
         --steps) {
        if (candidate->IsFocusTarget() || candidate->CanFocus()) {
            // The argument gives the direction of travel: true for Tab, false for Shift+Tab.
            candidate->RequestFocus(!backwards);
            return;
        }
        // Ending at an unusable reference would never happen: the walk ends
        // at the first usable candidate instead.
        if (reference && (!reference->IsShown() || !reference->IsEnabledWithAncestors())) {
            reference = candidate;
        }
        candidate = GetNextTabSibling(candidate, backwards);
    }
    // Reached when the walk found no child that takes the focus, which includes a nested panel
    // whose GetNextTabSibling gave null at an end of its tab order.
    passUp();
}

void LPanel::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return;
    }
    const RCPtr<LPanel> self(this);
    // A result of 1 means that no client took the key, so it goes on climbing. Any other result
    // ends the route here.
    if (OnSiblingKey(key) != 1) {
        return;
    }
    if (const ConstRCPtr<LControl> parent = GetParent()) {
        key->GetVisitedControls().Add(ConstRCPtr<LControl>(this));
        ConstCastRawPointer(parent)->HandleHotKey(key);
        return;
    }
    // The top panel goes to the application's hot keys, not the window's.
    const IApplicationServices* application = ApplicationServices::Get();
    if (const ConstRCPtr<LGlobalHotKeyManager> manager =
            application ? application->GetHotKeyManager() : ConstRCPtr<LGlobalHotKeyManager>()) {
        // This is the end of the route: without an application or a hot-key manager the key is
        // dropped, and nothing is reported back to the caller.
        manager->DispatchHotKey(key->GetKeyCode());
    }
}

ZEKRESULT LPanel::OnSiblingKeyNotification(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The cast gives null for a notification with no data or with data of another type. The
    // handler still returns 1 then, which keeps the notification from the scroll view.
    const ConstRCPtr<LSiblingKeyParam> sibling =
        notificationRCPtr ? ConstRCPtr<LSiblingKeyParam>::DynamicCast(notificationRCPtr->GetData())
                          : ConstRCPtr<LSiblingKeyParam>();
    if (!sibling) {
        return 1;
    }
    const RCPtr<LPanel> self(this);
    // A key of its own, so that the panels nested here see no route.
    const RCPtr<LKeyParam> key = LKeyParam::Create(sibling->GetKeyCode(), true);
    // The outcome travels back in the sibling parameter, because the return value is 1 whether or
    // not a client took the key. The parent's side has to read it from there.
    if (OnSiblingKey(key) != 1) {
        sibling->SetHandled();
    }
    return 1;
}

} // namespace ZEK
