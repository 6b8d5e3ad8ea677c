/*
 * Runs a dialog as the root control of a window and turns button clicks, Escape and direct
 * requests into one result code. Initialize binds the standard buttons to OnStandardButtonClick;
 * clicks and Escape both lead to EndDialog, which lets listeners cancel before it asks the root
 * window to close. DoModal clears mEnded, blocks in the window's modal run and then reads mEnded
 * to learn whether a request succeeded. mResult also keeps the code of a refused request, so it
 * means an outcome only together with mEnded.
 */
#include "ZEKFramework/Controls/Dialog.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace ZEK {

namespace {

// Initialize finds the child by name and OnStandardButtonClick compares the same name again, so
// one row is enough to add a button.
struct StandardButton {
    const WChar* name;
    std::int32_t result;
    // The button takes the focus first; a focused control that refuses to
    // give it up keeps the dialog open.
    bool focusFirst;
};

constexpr StandardButton kStandardButtons[] = {
    {u"buttonOK", LDialog::kResultOK, true},          {u"buttonClose", LDialog::kResultOK, true},
    {u"buttonCancel", LDialog::kResultCancel, false}, {u"buttonAbort", LDialog::kResultAbort, false},
    {u"buttonRetry", LDialog::kResultRetry, false},   {u"buttonIgnore", LDialog::kResultIgnore, false},
    {u"buttonYes", LDialog::kResultYes, false},       {u"buttonNo", LDialog::kResultNo, false},
};

} // namespace

LCancelArgs::~LCancelArgs() = default;

LDialog::LDialog(const ConstRCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LDialog::LDialog(const WString& name) : LDialog(nullptr, name) {}

LDialog::~LDialog()
{
    // The handler was built with this, so it is let go while the LDialog part is still whole.
    mDialogHandler = nullptr;
}

void LDialog::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mDialogHandler && IsCreated() && mDialogHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LScrollView::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LDialog::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                             NotificationID id)
{
    if (mDialogHandler) {
        // The same distributor and id may be registered with the scroll view too, so the request
        // goes on to the base, whose result is returned.
        mDialogHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LScrollView::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LDialog::Initialize()
{
    const ZEKRESULT result = LScrollView::Initialize();
    // Made after the base call: until then ReceiveNotification finds no handler and passes
    // notifications straight to the scroll view.
    mDialogHandler = new DialogHandler(this);
    for (auto it = std::rbegin(kStandardButtons); it != std::rend(kStandardButtons); ++it) {
        if (const RCPtr<LControl> button = GetChild(WString(it->name))) {
            mDialogHandler->RegisterForNotification(
                &LDialog::OnStandardButtonClick, ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
        }
    }
    return result;
}

ZEKRESULT LDialog::OnStandardButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>&)
{
    const LControl* clicked = dynamic_cast<const LControl*>(distributorRCPtr.Get());
    if (!clicked) {
        return 1;
    }
    // The notification gives only a const view of its sender, but taking the focus changes the
    // button. The reference also keeps the button alive while EndDialog runs listeners.
    const RCPtr<LControl> button(const_cast<LControl*>(clicked));
    for (const StandardButton& standard : kStandardButtons) {
        if (button->GetName() != WString(standard.name)) {
            continue;
        }
        if (standard.focusFirst && FAILED(button->RequestFocus(true))) {
            return 1;
        }
        // A refusal is not reported to the sender; the dialog simply stays open.
        EndDialog(standard.result);
        return 1;
    }
    return 1;
}

bool LDialog::EndDialog(std::int32_t result)
{
    // Held: a listener may take the dialog out of its window.
    const RCPtr<LDialog> self(this);
    // Stored before the listeners are asked, so they can read the requested code through
    // GetDialogResult.
    mResult = result;
    const ConstRCPtr<LCancelArgs> args(new LCancelArgs());
    Distribute(LNotification::Create(u"NID_DIALOG_CLOSING", args));
    // Read once, right after Distribute, so a listener has to set the flag while it is being
    // notified.
    if (args->IsCancelled()) {
        return false;
    }
    // Set before the close request, so that DoModal sees a successful end when its run returns.
    mEnded = true;
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        // Without a system window there is nothing to end.
        ConstCastRawPointer(root)->RequestClose(result);
    }
    Distribute(LNotification::Create(u"NID_DIALOG_CLOSED", nullptr));
    OnDialogClosed();
    return true;
}

bool LDialog::IsEscape(const LKeyParam& key)
{
    return key.GetKeyCode().code == KeyCode(VirtualKey::kEscape, 0).code;
}

void LDialog::HandleHotKey(const RCPtr<LKeyParam>& key)
{
    if (key && IsEscape(*key)) {
        // 1 means that no key binding took the key. Escape stops here either way and does not
        // reach the scroll view.
        if (OnSiblingKey(key) == 1) {
            EndDialog(kResultCancel);
        }
        return;
    }
    LScrollView::HandleHotKey(key);
}

ZEKRESULT LDialog::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return 1;
    }
    if (OnSiblingKey(key) != 1) {
        return 0;
    }
    if (IsEscape(*key)) {
        EndDialog(kResultCancel);
        // Escape counts as handled even when a listener refused to let the dialog end.
        return 0;
    }
    return LScrollView::OnKeyDown(key);
}

RectT<std::int32_t> LDialog::ClampToMonitor(const RectT<std::int32_t>& rect, const RectT<std::int32_t>& monitor)
{
    if (monitor.width <= 0 || monitor.height <= 0) {
        return rect;
    }
    // Works on one axis. With a monitor from 0 to 1920, a window at 1800 of size 400 would end at
    // 2200 and moves to 1520. One of size 2000 at 100 moves to -80, so its far edge stays visible.
    // The sums are 64-bit because position plus size may exceed 32 bits.
    const auto clamp = [](std::int32_t position, std::int32_t size, std::int32_t start, std::int32_t extent) {
        std::int64_t at = std::max(position, start);
        const std::int64_t end = std::int64_t{start} + extent;
        if (at + size > end) {
            at = end - size;
        }
        return static_cast<std::int32_t>(at);
    };
    return {clamp(rect.x, rect.width, monitor.x, monitor.width), clamp(rect.y, rect.height, monitor.y, monitor.height),
            rect.width, rect.height};
}

namespace {

LDialog::ModalAnswer& ModalAnswerHook()
{
    static LDialog::ModalAnswer answer;
    return answer;
}

} // namespace

void LDialog::SetModalAnswer(ModalAnswer answer)
{
    ModalAnswerHook() = std::move(answer);
}

std::int32_t LDialog::DoModal()
{
    const RCPtr<LDialog> self(this);
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (!root || root->GetRootControl().Get() != this || !root->GetWindowServices()) {
        return E_FAIL;
    }
    // Held: the window's run may end with the window gone.
    const ConstRCPtr<IWindowOSServices> services = root->GetWindowServices();
    // Forgets the end of an earlier run, which would otherwise make this one look ended.
    mEnded = false;
    const IApplicationServices* application = ApplicationServices::Get();
    if (application && application->IsExiting()) {
        // Nothing may hold the exit up: the window goes at once.
        mResult = kResultCancel;
        ConstCastRawPointer(services)->EndModal(kResultCancel);
        return kResultCancel;
    }
    // A copy: the answer may replace the hook.
    if (const ModalAnswer answer = ModalAnswerHook()) {
        const std::int32_t code = answer(*this);
        // EndDialog has stored the code even when refused, so an answer of 1 that a listener
        // cancels has to be replaced by 2.
        if (!EndDialog(code)) {
            mResult = kResultCancel;
        }
        if (services->GetWindowHandle() != 0) {
            ConstCastRawPointer(services)->EndModal(mResult);
        }
        return mResult;
    }
    LRootWindow* window = ConstCastRawPointer(root);
    const ConstRCPtr<LRootWindow> owner = root->GetOwnerRootWindow();
    // Inside the owner's monitor (the dialog's own without an owner).
    const RectT<std::int32_t> monitor = owner ? owner->GetMonitorRect() : root->GetMonitorRect();
    window->SetWindowRect(ClampToMonitor(window->GetScreenClientRect(), monitor));
    if (owner) {
        ConstCastRawPointer(owner)->SetModalChild(root);
    }
    const std::int32_t ran = ConstCastRawPointer(services)->RunModal();
    // Released before EndModal, so the owner takes input again by the time the dialog's window
    // goes.
    if (owner) {
        ConstCastRawPointer(owner)->SetModalChild(nullptr);
    }
    // mResult may still hold the code of a refused request, such as 1 from an OK click, or one
    // from an earlier run.
    if (!mEnded) {
        mResult = kResultCancel;
    }
    // A run ended by a quit request leaves the window: the dialog has ended.
    if (services->GetWindowHandle() != 0) {
        ConstCastRawPointer(services)->EndModal(mResult);
    }
    // The run's own code counts only after a successful EndDialog and when it is not negative.
    // Ended with 1 but a run of -1 gives mResult, 1; not ended gives 2 whatever the run returned.
    return mEnded && ran >= 0 ? ran : mResult;
}

} // namespace ZEK
