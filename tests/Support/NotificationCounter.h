// Counts the notifications it receives, for tests that register it with a
// distributor (RegisterClient) and unregister it themselves.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"

namespace ZEK::Testing {

class NotificationCounter : public LNotificationReceiver {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&) override
    {
        ++count;
    }
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }
    int count = 0;
};

} // namespace ZEK::Testing
