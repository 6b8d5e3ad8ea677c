/*
 * Puts status texts into one label by two paths that both end in SetTextIfChanged. PostText wraps
 * the text in a notification on the control's own queue; OnIdle dispatches it, ReceiveNotification
 * offers it to mStatusHandler, and that leads to OnSetStatusText. SetTextNow empties the queue
 * first and then writes to the label directly. Initialize has to run before queued texts can
 * arrive, and ReleaseCircularReferences undoes the attachment it made.
 */
#include "ZEKFramework/Controls/StatusBar.h"

#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

namespace ZEK {

LStatusBar::LStatusBar(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LStatusBar::LStatusBar(const WString& name) : LControl(name) {}

LStatusBar::~LStatusBar()
{
    // As the first declared member the handler would be destroyed last; releasing it here lets it
    // go while the label and the default text still exist.
    mStatusHandler = nullptr;
}

void LStatusBar::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler is null until Initialize has made it; until then, and while the control is not
    // created, the base class gets the notification.
    if (mStatusHandler && IsCreated() && mStatusHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LStatusBar::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    if (mStatusHandler) {
        mStatusHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LStatusBar::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    // The cast gives null for a missing child and for a child of another class, so one test covers
    // both.
    mLabel = RCPtr<LLabel>(dynamic_cast<LLabel*>(GetChild(WString(u"label1")).Get()));
    if (!mLabel) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"Null Pointer", "LStatusBar couldn't find label1"},
                                        "ZEK::LStatusBar::Initialize"));
    }
    if (const ConstRCPtr<LStringTable> table = mLabel->GetStringTable()) {
        table->GetString(u"LABEL", mDefaultText);
    }
    mStatusHandler = new StatusBarHandler(this);
    const ConstRCPtr<LNotificationDistributor> self(static_cast<LNotificationDistributor*>(this));
    mStatusHandler->RegisterForNotification(&LStatusBar::OnSetStatusText, self, kSetStatusTextId,
                                            LNotificationDistributor::kCoalescing);
    // The flag keeps a second Initialize from attaching the queue and counting its reference
    // twice; it is set after success, so a failed attach leaves nothing to undo.
    if (!mQueueAttached && AttachDistributor(self) == S_OK) {
        mQueueAttached = true;
        AdjustInternalReferences(1);
    }
    RequestIdle();
    return result;
}

ZEKRESULT LStatusBar::ApplyCreateParams()
{
    const ZEKRESULT result = LControl::ApplyCreateParams();
    SetNotFocusable(true);
    return result;
}

ZEKRESULT LStatusBar::OnCreated()
{
    SetNotFocusable(true);
    return S_OK;
}

ZEKRESULT LStatusBar::ReleaseCircularReferences()
{
    // The queue's link back counts as internal only while attached.
    const bool attached = mQueueAttached;
    // Cleared before the detach, so that a repeated call passes false and does not give the
    // reference back twice.
    mQueueAttached = false;
    LNotificationQueue::Detach(attached);
    return LControl::ReleaseCircularReferences();
}

void LStatusBar::OnIdle()
{
    DispatchQueued(false);
}

ZEKRESULT LStatusBar::OnSetStatusText(const ConstRCPtr<LNotificationDistributor>&,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const auto text = ConstRCPtr<LStringableString>::DynamicCast(notificationRCPtr->GetData());
    // Data of another type leaves the label as it was; the answer is 1 all the same.
    if (text && mLabel) {
        mLabel->SetTextIfChanged(*text);
    }
    return 1;
}

ZEKRESULT LStatusBar::PostText(const WString& text)
{
    const ConstRCPtr<LRefCountedObject> data(new LStringableString(text));
    // The queue answers the number queued; callers get 0 for a queued text.
    const ZEKRESULT result = PostNotification(LNotification::Create(kSetStatusTextId, data));
    // A queue answer of 3 becomes 0 here, while a failure code goes through unchanged.
    return FAILED(result) ? result : S_OK;
}

ZEKRESULT LStatusBar::SetTextNow(const WString& text)
{
    // An older queued text must not overwrite this one later.
    DispatchQueued(false);
    if (mLabel) {
        mLabel->SetTextIfChanged(text);
    }
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    // Outside a window the label already has its text and there is nothing to repaint.
    if (!rootWindow) {
        return S_OK;
    }
    LRootWindow* root = ConstCastRawPointer(rootWindow);
    const ConstRCPtr<IWindowOSServices> services = root->GetWindowServices();
    if (services) {
        root->GetScreenClientRect();
    }
    const PointLong size = root->GetClientSize();
    root->InvalidateRect(RectT<std::int32_t>(0, 0, size.x, size.y));
    if (services) {
        ConstCastRawPointer(services)->Redraw();
    }
    return S_OK;
}

} // namespace ZEK
