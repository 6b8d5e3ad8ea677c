// A dialog: the root control of a window that runs modally over its owner
// and ends with a result code. Its skin may hold standard buttons by name,
// each of which ends the dialog with its code:
//
//   "buttonOK" 1, "buttonClose" 1, "buttonCancel" 2, "buttonAbort" 3,
//   "buttonRetry" 4, "buttonIgnore" 5, "buttonYes" 6, "buttonNo" 7
//
// "buttonOK" and "buttonClose" first take the keyboard focus, so a focused
// control whose value does not validate keeps the dialog open. Ending is a
// request the listeners may refuse: "NID_DIALOG_CLOSING" carries an
// LCancelArgs whose cancel flag a listener sets to keep the dialog open;
// otherwise the window's modal run is asked to end and "NID_DIALOG_CLOSED"
// follows. The window's close box and Escape (a key no control of the
// dialog handled) end it with 2; Enter ends it with 1 where the skin binds
// Enter to the OK button's "NID_SIMULATE_CLICK" ("LHK." entry of its string
// table), wherever the focus is in the dialog.
//
// A dialog that is not ended otherwise (its owner's window went, the
// application is exiting or the loop was asked to quit) ends with 2.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <functional>

namespace ZEK {

class LKeyParam;

// The data of "NID_DIALOG_CLOSING": a receiver that wants the dialog to stay
// open sets cancel.
class LCancelArgs : public virtual LRefCountedObject {
public:
    LCancelArgs() = default;
    ~LCancelArgs() override;

    bool IsCancelled() const { return mCancel; }
    // Written by a receiver through the notification's read-only data.
    void SetCancel(bool cancel) const { mCancel = cancel; }

private:
    mutable bool mCancel = false;
};

class LDialog : public LScrollView {
public:
    using DialogHandler = LNotificationHandler<LDialog>;

    // The results of the standard buttons.
    static constexpr std::int32_t kResultOK = 1;
    static constexpr std::int32_t kResultCancel = 2;
    static constexpr std::int32_t kResultAbort = 3;
    static constexpr std::int32_t kResultRetry = 4;
    static constexpr std::int32_t kResultIgnore = 5;
    static constexpr std::int32_t kResultYes = 6;
    static constexpr std::int32_t kResultNo = 7;

    LDialog(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LDialog(const WString& name = WString());
    ~LDialog() override;

    // The dialog's own bindings first (once created), then the scroll view's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The scroll view's, then the click registrations of the standard
    // buttons that exist now; the scroll view's result.
    ZEKRESULT Initialize() override;
    // Escape ends the dialog with 2 unless one of the dialog's key bindings
    // takes it; other keys go on as the scroll view passes them.
    void HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // The dialog itself focused: its children's key bindings are offered the
    // key first (Enter bound to the OK button), then Escape ends it with 2.
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;

    // Places the dialog's window inside its owner's monitor and runs it
    // modally, the owner refusing input meanwhile: the code of the
    // successful EndDialog; 2 when the run ended otherwise, and at once
    // while the application is exiting. E_FAIL when the dialog is not the
    // root control of a root window with a system window.
    virtual std::int32_t DoModal();
    // Answers modal runs in place of the person, for tests: while set, DoModal
    // runs no window loop but calls it with the dialog (which it may fill)
    // and asks EndDialog for the code it returns; that code is the result, or
    // 2 when EndDialog is refused. The window then goes as after a real run.
    // Empty (the default): real runs. Process-wide; UI thread.
    using ModalAnswer = std::function<std::int32_t(LDialog& dialog)>;
    static void SetModalAnswer(ModalAnswer answer);
    // Called after "NID_DIALOG_CLOSED"; nothing here.
    virtual void OnDialogClosed() {}

    // Asks the listeners ("NID_DIALOG_CLOSING") and, unless one cancels,
    // asks the root window to end with result, sends "NID_DIALOG_CLOSED" and
    // calls OnDialogClosed: true. False when cancelled. result is kept
    // either way.
    bool EndDialog(std::int32_t result);
    // The code of the last EndDialog request, refused or not; 0 before.
    std::int32_t GetDialogResult() const { return mResult; }
    // Whether an EndDialog request succeeded since the modal run began.
    bool IsEnded() const { return mEnded; }

    // rect (x, y, width, height) moved, its size kept, so that it lies inside
    // monitor; a rectangle larger than the monitor ends on its right
    // (bottom) edge. An empty monitor leaves it.
    static RectT<std::int32_t> ClampToMonitor(const RectT<std::int32_t>& rect, const RectT<std::int32_t>& monitor);

private:
    // "NID_LEFT_CLICK" of a standard button: 1.
    ZEKRESULT OnStandardButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);
    // Escape without modifiers, pressed.
    static bool IsEscape(const LKeyParam& key);

    RCPtr<DialogHandler> mDialogHandler;
    std::int32_t mResult = 0;
    bool mEnded = false;
};

using DialogRCPtr = RCPtr<LDialog>;
using ConstDialogRCPtr = ConstRCPtr<LDialog>;

} // namespace ZEK
