// The notification plumbing every editor dialog and panel shares: a control
// of class Base whose own bindings (an LNotificationHandler<Self>) see each
// notification first; what they leave unhandled goes on to Base.
//
//     class LRenameSkinDlg : public LHandledControl<LRenameSkinDlg, LDialog> { ... };
//
// The handler is made by CreateNotificationHandler (in Initialize, before the
// first binding) and dropped with the control (or ReleaseNotificationHandler).
#pragma once

#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"

namespace ZEK {

template <class Self, class Base>
class LHandledControl : public Base {
public:
    using Handler = LNotificationHandler<Self>;

    using Base::Base;
    ~LHandledControl() override { mHandler = nullptr; }

    // The own bindings first (only once the control is created), then Base's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        ZEKRESULT handled = 0;
        if (mHandler && this->IsCreated() &&
            mHandler->HandleNotification(distributorRCPtr, notificationRCPtr, &handled) && handled != 0) {
            return;
        }
        Base::ReceiveNotification(distributorRCPtr, notificationRCPtr);
    }

    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override
    {
        if (mHandler) {
            mHandler->RemoveNotificationHandler(distributorRCPtr, id);
        }
        return Base::UnregisterForNotification(distributorRCPtr, id);
    }

    // Reached by CAutoNotificationDisabler<Self>; null before Initialize.
    const RCPtr<Handler>& GetNotificationHandler() const { return mHandler; }

protected:
    // A new, empty handler in place of any earlier one; never null.
    Handler& CreateNotificationHandler()
    {
        mHandler = new Handler(static_cast<Self*>(this));
        return *mHandler;
    }
    void ReleaseNotificationHandler() { mHandler = nullptr; }

private:
    RCPtr<Handler> mHandler;
};

} // namespace ZEK
