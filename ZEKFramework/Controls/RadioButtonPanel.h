// The radio-button panel: the buttons its skin places in it (its direct
// children that are buttons, in tab order) form one exclusive group. The
// panel makes each a radio button that turns on when clicked, turns the
// first one on at start (without a notification), and reports the index of
// the button turned on as "NID_SELECTION_CHANGE" (an LHolder<unsigned int>;
// all bits set when none is on). The exclusivity itself is the buttons' own
// radio behaviour; a button turned off by program sends nothing.
#pragma once

#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

class LRadioButtonPanel : public LPanel {
public:
    using RadioPanelHandler = LNotificationHandler<LRadioButtonPanel>;

    static constexpr const WChar* kClassName = u"Framework.RadioButtonPanel";
    static constexpr std::uint32_t kNoSelection = 0xFFFFFFFFu;

    LRadioButtonPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LRadioButtonPanel(const WString& name = WString());
    ~LRadioButtonPanel() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The panel's; then the group (fixed from here on) and its first button
    // turned on. 0; the panel's failure otherwise.
    ZEKRESULT Initialize() override;

    // A button of the group turned on: "NID_SELECTION_CHANGE" with the index
    // of the first button that is on. 0, so the button's notification goes
    // on to the panel's own handling.
    ZEKRESULT OnButtonValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);

    const std::vector<RCPtr<LButton>>& GetButtons() const { return mButtons; }
    // The index of the first button that is on; kNoSelection when none.
    std::uint32_t GetSelection() const;

private:
    RCPtr<RadioPanelHandler> mHandler;
    std::vector<RCPtr<LButton>> mButtons;
    bool mInitialising = false;
};

} // namespace ZEK
