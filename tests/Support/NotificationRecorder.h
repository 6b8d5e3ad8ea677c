// Records the notifications it receives as short texts, for tests that
// register it with distributors and compare what arrived. Describe makes one
// entry; by default the notification's name. A recorder that answers a
// notification (sets its parameter) does so in Describe.
#pragma once

#include "Support/Narrow.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {

class NotificationRecorder : public LNotificationReceiver {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributor,
                             const ConstRCPtr<LNotification>& notification) override
    {
        events.push_back(Describe(distributor, *notification));
    }
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>&, NotificationID) override
    {
        return S_OK;
    }

    // The entries so far, separated by spaces.
    std::string Text() const
    {
        std::string text;
        for (const std::string& e : events) {
            text += (text.empty() ? "" : " ") + e;
        }
        return text;
    }
    // How many entries are entry.
    std::size_t Count(const std::string& entry) const
    {
        std::size_t n = 0;
        for (const std::string& e : events) {
            n += e == entry ? 1 : 0;
        }
        return n;
    }
    // Text, and the entries forgotten.
    std::string Take()
    {
        std::string text = Text();
        events.clear();
        return text;
    }

    std::vector<std::string> events;

protected:
    virtual std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification)
    {
        return Narrow(notification.GetName());
    }
};

} // namespace ZEK::Testing
