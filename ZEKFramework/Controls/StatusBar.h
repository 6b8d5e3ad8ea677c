// The status line: one text in the label child "label1". A text is shown at
// once, with an immediate repaint of the whole window so that it appears even
// while the caller keeps the message loop busy (SetTextNow), or queued in the
// status bar's own notification queue and shown on the window's next idle
// pass, where only the newest of several queued texts is applied (PostText).
// The label's initial "LABEL" text is kept as the default text that the
// application puts back when a temporary status ends.
//
// The application drives it: its status-text operations find the window's
// status bar and call SetTextNow, PostText and GetDefaultText. The queue
// delivers to the status bar itself; that link and the status bar's own
// registration count as internal references, so the control goes with its
// tree (ReleaseCircularReferences detaches the queue).
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Notification/NotificationQueue.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LStatusBar : public LControl, public LNotificationQueue {
public:
    using StatusBarHandler = LNotificationHandler<LStatusBar>;

    // The skin class the control factory creates status bars for.
    static constexpr const WChar* kClassName = u"Framework.StatusBar";
    // The notification that carries a queued text (an LStringableString).
    static constexpr const WChar* kSetStatusTextId = u"NID_SET_STATUS_TEXT";

    LStatusBar(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LStatusBar(const WString& name = WString());
    ~LStatusBar() override;

    // The control's detaching, not the queue's.
    using LControl::Detach;

    // The status bar's own bindings first, then the control's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // Applies the queued texts (without "NID_IDLE"); runs on every idle pass
    // of the window.
    void OnIdle() override;
    // Binds "label1" and reads its "LABEL" text as the default text, then
    // registers for its own queued texts (served only the newest), attaches
    // the queue and keeps an idle request for the control's life. Throws a
    // runtime error "Null Pointer" when "label1" is missing or not a label,
    // before anything is attached. Else the base's result.
    ZEKRESULT Initialize() override;
    // The base's, then refuses the focus; the base's result.
    ZEKRESULT ApplyCreateParams() override;
    // Refuses the focus again after the descriptor was applied again; 0.
    ZEKRESULT OnCreated() override;
    // Detaches the queue, gives back its internal reference, then the
    // control's form.
    ZEKRESULT ReleaseCircularReferences() override;

    // The label's "LABEL" text at Initialize; empty when it had none.
    WString GetDefaultText() const { return mDefaultText; }
    // Applies what is queued, sets the label's text, and repaints the whole
    // window at once (when the control is in one); 0.
    ZEKRESULT SetTextNow(const WString& text);
    // Queues the text for the next idle pass: 0, or the queue's failure
    // (E_FAIL before Initialize and after ReleaseCircularReferences).
    ZEKRESULT PostText(const WString& text);

    // Handler of "NID_SET_STATUS_TEXT": the label takes the text; 1.
    ZEKRESULT OnSetStatusText(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

    const RCPtr<LLabel>& GetLabel() const { return mLabel; }

private:
    RCPtr<StatusBarHandler> mStatusHandler;
    RCPtr<LLabel> mLabel;
    WString mDefaultText;
    // Whether the queue is attached to the status bar (an internal reference).
    bool mQueueAttached = false;
};

using StatusBarRCPtr = RCPtr<LStatusBar>;
using ConstStatusBarRCPtr = ConstRCPtr<LStatusBar>;

} // namespace ZEK
