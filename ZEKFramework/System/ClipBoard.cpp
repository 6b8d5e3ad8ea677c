/*
 * Routes edit requests to the focused control and keeps a cached object in step with the system
 * clipboard. Initialize must succeed before notifications are passed on; each handler then goes
 * through DoEditOperation, which looks up its target afresh. SetText and GetText share the cached
 * content and a sequence number: the first records both after a write, the second compares the
 * number, together with ownership, to decide whether the cache still stands or the system text
 * must be read. Losing ownership clears the cache through SetText with null.
 */
#include "ZEKFramework/System/ClipBoard.h"

#include "Platform/Window/Clipboard.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

namespace ZEK {

ConstRCPtr<LClipboard> LClipboard::Create()
{
    return ConstRCPtr<LClipboard>(new LClipboard());
}

LClipboard::LClipboard()
{
    // Another client took the system clipboard: what we put there is no
    // longer on it.
    mLossToken = Platform::Window::SetClipboardLossHandler([this] { SetText(nullptr); });
}

// The loss handler captures this object's raw pointer, so it has to be removed before the object
// goes; otherwise a later loss would call SetText on a destroyed clipboard.
LClipboard::~LClipboard()
{
    Platform::Window::ClearClipboardLossHandler(mLossToken);
}

ZEKRESULT LClipboard::Initialize()
{
    mHandlerRCPtr = ConstRCPtr<LNotificationHandler<LClipboard>>(new LNotificationHandler<LClipboard>(this));
    const ConstRCPtr<LNotificationDistributor> centerRCPtr(
        LNotificationCenterManager::GetDefaultNotificationCenter().Get());
    // CheckResult turns a failed registration into an exception, so the first failure skips the
    // rest. If paste fails, delete is never tried and mInitialized stays false, which makes
    // ReceiveNotification drop what the cut and copy registrations still deliver.
    try {
        CheckResult(mHandlerRCPtr->RegisterForNotification(&LClipboard::OnCut, centerRCPtr, u"NID_EDIT_CUT_REQ"),
                    "ZEK::LClipboard::Initialize");
        CheckResult(mHandlerRCPtr->RegisterForNotification(&LClipboard::OnCopy, centerRCPtr, u"NID_EDIT_COPY_REQ"),
                    "ZEK::LClipboard::Initialize");
        CheckResult(mHandlerRCPtr->RegisterForNotification(&LClipboard::OnPaste, centerRCPtr, u"NID_EDIT_PASTE_REQ"),
                    "ZEK::LClipboard::Initialize");
        CheckResult(mHandlerRCPtr->RegisterForNotification(&LClipboard::OnDelete, centerRCPtr, u"NID_EDIT_DELETE_REQ"),
                    "ZEK::LClipboard::Initialize");
    } catch (const FailedResultException& failure) {
        DebugOutput::Narrow() << failure.what() << std::endl;
        return E_FAIL;
    }
    mInitialized = true;
    return S_OK;
}

void LClipboard::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mInitialized && mHandlerRCPtr) {
        mHandlerRCPtr->HandleNotification(distributorRCPtr, notificationRCPtr);
    }
}

ZEKRESULT LClipboard::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    // The handler exists only once Initialize has run; the base class is told in either case.
    if (mHandlerRCPtr) {
        mHandlerRCPtr->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LNotificationClient::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LClipboard::OnCut(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    DoEditOperation(kEditCut);
    // The edit's own result is dropped: S_FALSE is returned whether or not a control performed it.
    return S_FALSE;
}

ZEKRESULT LClipboard::OnCopy(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    DoEditOperation(kEditCopy);
    return S_FALSE;
}

ZEKRESULT LClipboard::OnPaste(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    DoEditOperation(kEditPaste);
    return S_FALSE;
}

ZEKRESULT LClipboard::OnDelete(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    DoEditOperation(kEditDelete);
    return S_FALSE;
}

ConstRCPtr<LControl> LClipboard::FindEditTarget() const
{
    const IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return nullptr;
    }
    const ConstRCPtr<LRootWindow> rootWindow = application->GetActiveRootWindow();
    if (!rootWindow) {
        return nullptr;
    }
    const ConstRCPtr<LControl> focus = rootWindow->GetFocusControl();
    if (!focus) {
        return nullptr;
    }
    // The focus control may name another control as the target, so the one it returns is itself
    // asked whether it takes edits.
    const ConstRCPtr<LControl> target = focus->GetEditTarget();
    if (!target || !target->IsEditTarget()) {
        return nullptr;
    }
    return target;
}

std::int32_t LClipboard::DoEditOperation(std::int32_t operation)
{
    const ConstRCPtr<LControl> target = FindEditTarget();
    if (!target || !target->CanPerformEdit(operation)) {
        return S_FALSE;
    }
    // The lookup yields a const reference, but performing an edit changes the control, hence the
    // cast.
    return ConstCastRawPointer(target)->PerformEdit(operation);
}

bool LClipboard::IsOperationAvailable(std::int32_t operation) const
{
    const ConstRCPtr<LControl> target = FindEditTarget();
    return target && target->CanPerformEdit(operation);
}

ConstRCPtr<LRefCountedObject> LClipboard::GetText()
{
    namespace Clip = Platform::Window;
    // Taken before the text is read: a change in between leaves an older number stored, so the
    // next call finds a mismatch and reads again.
    const std::uint32_t sequence = Clip::GetClipboardSequenceNumber();
    // While we own the clipboard nobody else changed it since our write, so
    // what we put (text or object) is what it holds. Otherwise another client
    // may have changed it without telling us: read it.
    if (Clip::OwnsClipboard() && sequence == mCachedSequenceNumber) {
        return mCachedContent;
    }
    if (!Clip::HasClipboardText()) {
        mCachedContent = nullptr;
        return mCachedContent;
    }
    const std::optional<std::string> text = Clip::GetClipboardText();
    if (!text) {
        return mCachedContent;
    }
    const WString wide = FromUtf8(*text);
    const auto* cachedText = dynamic_cast<const LStringableString*>(mCachedContent.Get());
    // A cached object that is not text fails the cast and is replaced; equal text keeps the
    // existing wrapper, so callers see the same object.
    if (!cachedText || static_cast<const WString&>(*cachedText) != wide) {
        mCachedContent = LStringableString::Create(wide);
    }
    mCachedSequenceNumber = sequence;
    return mCachedContent;
}

ZEKRESULT LClipboard::SetText(const ConstRCPtr<LRefCountedObject>& content)
{
    // Stops re-entry: if taking the clipboard below triggers the loss handler, its SetText with
    // null returns here instead of wiping the content just stored.
    if (mBusy) {
        return S_FALSE;
    }
    mBusy = true;
    mCachedContent = content;
    // Null leaves the system clipboard alone, so the loss handler does not take it back from its
    // new owner.
    if (!content) {
        mBusy = false;
        return S_OK;
    }
    const auto* text = dynamic_cast<const LStringableString*>(content.Get());
    // An object that is not text stays inside the process: the system
    // clipboard is taken with no text, so other programs find nothing there.
    const bool written = Platform::Window::SetClipboardText(text ? ToUtf8(*text) : std::string());
    // Read after the write so that it counts our own change: if writing moves the number from 41
    // to 42, 42 is kept and GetText matches it while we own the clipboard.
    mCachedSequenceNumber = Platform::Window::GetClipboardSequenceNumber();
    mBusy = false;
    return written ? S_OK : E_FAIL;
}

} // namespace ZEK
