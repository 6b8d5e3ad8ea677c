// The application's clipboard service: it hands the four edit requests
// ("NID_EDIT_CUT_REQ", "NID_EDIT_COPY_REQ", "NID_EDIT_PASTE_REQ",
// "NID_EDIT_DELETE_REQ") to the edit target of the focus control in the
// active window, and moves content between the program and the system
// clipboard: text both ways, any other object only inside the process and
// only while the program owns the clipboard.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"

#include <cstdint>

namespace ZEK {

class LControl;

class LClipboard : public LNotificationClient, public virtual LRefCountedObject {
public:
    static constexpr std::int32_t kEditDelete = 0;
    static constexpr std::int32_t kEditCut = 1;
    static constexpr std::int32_t kEditCopy = 2;
    static constexpr std::int32_t kEditPaste = 3;

    // A new service; it forgets its content when another client takes the
    // system clipboard.
    static ConstRCPtr<LClipboard> Create();
    LClipboard(const LClipboard&) = delete;
    LClipboard& operator=(const LClipboard&) = delete;
    ~LClipboard() override;

    // Registers the four request handlers with the default notification
    // centre: 0, or E_FAIL when a registration fails (those made before it
    // stay).
    ZEKRESULT Initialize();

    // Hands the operation to the edit target of the focus control of the
    // active root window: that control's result, or 1 when none performs it.
    std::int32_t DoEditOperation(std::int32_t operation);
    // Whether that edit target can perform the operation.
    bool IsOperationAvailable(std::int32_t operation) const;

    // The clipboard's content: text as a stringable wrapper of a wide string,
    // or the object this process put while it still owns the clipboard; null
    // when it holds no text. Text this process wrote, or read before, comes
    // back as the same object while the clipboard is unchanged.
    ConstRCPtr<LRefCountedObject> GetText();
    // Puts content on the clipboard: a stringable wrapper of a wide string as
    // text, any other object inside the process only (the system clipboard is
    // taken with no text). Null only forgets the content. 0; 1 while a
    // SetText runs already; E_FAIL when the system refuses.
    ZEKRESULT SetText(const ConstRCPtr<LRefCountedObject>& content);

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const ConstRCPtr<LNotificationHandler<LClipboard>>& GetNotificationHandler() const { return mHandlerRCPtr; }

private:
    LClipboard();

    // The edit target of the active window's focus control; null when any
    // step finds nothing.
    ConstRCPtr<LControl> FindEditTarget() const;

    ZEKRESULT OnCut(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&);
    ZEKRESULT OnCopy(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&);
    ZEKRESULT OnPaste(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&);
    ZEKRESULT OnDelete(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&);

    ConstRCPtr<LNotificationHandler<LClipboard>> mHandlerRCPtr;
    std::uint32_t mCachedSequenceNumber = 0;
    ConstRCPtr<LRefCountedObject> mCachedContent;
    bool mInitialized = false;
    bool mBusy = false;
    std::uint64_t mLossToken = 0;
};

using ClipboardRCPtr = RCPtr<LClipboard>;
using ConstClipboardRCPtr = ConstRCPtr<LClipboard>;

} // namespace ZEK
