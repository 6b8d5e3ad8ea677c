/*
 * Gathers the panel's button children into one radio group and reports which of them is on.
 * Initialize fills mButtons and binds each button's value change to OnButtonValueChange; later
 * notifications reach that method through ReceiveNotification, which tries mHandler before the
 * panel's own handling. The list order gives the reported index.
 */
#include "ZEKFramework/Controls/RadioButtonPanel.h"

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Holder.h"

namespace ZEK {

LRadioButtonPanel::LRadioButtonPanel(const ConstRCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

LRadioButtonPanel::LRadioButtonPanel(const WString& name) : LRadioButtonPanel(nullptr, name) {}

LRadioButtonPanel::~LRadioButtonPanel()
{
    mButtons.clear();
    mHandler = nullptr;
}

void LRadioButtonPanel::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mHandler && IsCreated() && mHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LPanel::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LRadioButtonPanel::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                       NotificationID id)
{
    if (mHandler) {
        mHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LPanel::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LRadioButtonPanel::Initialize()
{
    const ZEKRESULT result = LPanel::Initialize();
    if (FAILED(result)) {
        return result;
    }
    mHandler = new RadioPanelHandler(this);
    mButtons.clear();
    ChildControlList& children = GetChildren();
    for (std::uint32_t i = 0; i < children.GetCount(); ++i) {
        // The cast gives null for a child that is no button, and such a child takes no index: with
        // a label, button A and button B in tab order, A is 0 and B is 1.
        RCPtr<LButton> button(dynamic_cast<LButton*>(children.GetAt(i, kTabOrder).Get()));
        if (!button) {
            continue;
        }
        button->SetRadio(true);
        button->SetAutoValueSet(true);
        mButtons.push_back(button);
        mHandler->RegisterForNotification(&LRadioButtonPanel::OnButtonValueChange,
                                          ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_VALUE_CHANGE");
    }
    // While this flag is set OnButtonValueChange returns at once, so turning on the first button
    // reports no selection.
    mInitialising = true;
    if (!mButtons.empty()) {
        mButtons.front()->SetOn(true);
    }
    mInitialising = false;
    return S_OK;
}

std::uint32_t LRadioButtonPanel::GetSelection() const
{
    for (std::size_t i = 0; i < mButtons.size(); ++i) {
        if (mButtons[i]->IsOn()) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return kNoSelection;
}

ZEKRESULT LRadioButtonPanel::OnButtonValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                 const ConstRCPtr<LNotification>&)
{
    if (mInitialising) {
        return 0;
    }
    const auto* button = dynamic_cast<const LButton*>(distributorRCPtr.Get());
    // Moving the selection changes two buttons; the one that went off stops here, so only the one
    // now on leads to a report.
    if (!button || !button->IsOn()) {
        return 0;
    }
    // Holds a reference to the panel until Distribute returns, in case a receiver drops the last
    // other one.
    const RCPtr<LRadioButtonPanel> self(this);
    Distribute(LNotification::Create(u"NID_SELECTION_CHANGE",
                                     ConstRCPtr<LRefCountedObject>(new LHolder<unsigned int>(GetSelection()))));
    return 0;
}

} // namespace ZEK
