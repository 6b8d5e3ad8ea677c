/*
 * Turns a pressed key into a command: DispatchHotKey looks the key up in the manager's binding map
 * and, on a hit, gives the receiver a notification named after the command. The map starts empty,
 * so every key goes unhandled until the owner has filled it through GetKeyBindings.
 */
#include "ZEKFramework/System/GlobalHotKeyManager.h"

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

LGlobalHotKeyManager::LGlobalHotKeyManager(const ConstRCPtr<LNotificationReceiver>& receiver) : mReceiverRCPtr(receiver)
{
}

LGlobalHotKeyManager::~LGlobalHotKeyManager() = default;

ConstRCPtr<LGlobalHotKeyManager> LGlobalHotKeyManager::Create(const ConstRCPtr<LNotificationReceiver>& receiver)
{
    return ConstRCPtr<LGlobalHotKeyManager>(new LGlobalHotKeyManager(receiver));
}

ZEKRESULT LGlobalHotKeyManager::DispatchHotKey(const KeyCode& key) const
{
    // Sides and previousState take no part in the look-up, so left and right Ctrl reach the same
    // command.
    const WString command = mKeyBindings.FindCommand(key.code);
    if (command.IsEmpty()) {
        return S_FALSE;
    }
    if (mReceiverRCPtr) {
        const ConstRCPtr<LNotification> notificationRCPtr =
            LNotification::Create(command.GetString(), LKeyParam::Create(key, true));
        // A posting receiver queues a copy; delivery waits for the queue's owner.
        ConstCastRawPointer(mReceiverRCPtr)->ReceiveNotification(nullptr, notificationRCPtr);
    }
    return S_OK;
}

} // namespace ZEK
