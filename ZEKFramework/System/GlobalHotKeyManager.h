// Hot keys: keys bound to commands (notification ids) outside any single
// control. A manager holds the bindings of one scope, filled from the "GHK."
// entries of a string table, and turns a bound key into a notification posted
// to its receiver, as if a menu item had been chosen. Every root window owns
// one (posting to its own queue) and the application owns one (posting to the
// default notification centre); a key no control handles is offered to the
// root window's manager first and to the application's after it.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"

namespace ZEK {

class LGlobalHotKeyManager : public virtual LRefCountedObject {
public:
    // The string-table prefix of hot-key entries ("GHK.NID_APP_EXIT_REQ").
    static constexpr const WChar* kStringTablePrefix = u"GHK";

    // An empty map; bound commands go to receiver (null: they are dropped).
    explicit LGlobalHotKeyManager(const ConstRCPtr<LNotificationReceiver>& receiver);
    LGlobalHotKeyManager(const LGlobalHotKeyManager&) = delete;
    LGlobalHotKeyManager& operator=(const LGlobalHotKeyManager&) = delete;
    ~LGlobalHotKeyManager() override;

    static ConstRCPtr<LGlobalHotKeyManager> Create(const ConstRCPtr<LNotificationReceiver>& receiver);

    // The bindings: the owner fills and empties them, menus read them.
    LKeyBindingMap& GetKeyBindings() { return mKeyBindings; }
    const LKeyBindingMap& GetKeyBindings() const { return mKeyBindings; }
    const ConstRCPtr<LNotificationReceiver>& GetReceiver() const { return mReceiverRCPtr; }

    // When the key is bound (LKeyBindingMap::FindCommand of its code), hands
    // the receiver a notification of the command whose data is a new key
    // parameter holding the whole key (code, sides, previous state) and
    // returns 0; the receiver queues it, so nothing is delivered inside this
    // call. Without a receiver the notification is dropped and the answer is
    // still 0. 1 when the key is not bound; nothing is posted then.
    ZEKRESULT DispatchHotKey(const KeyCode& key) const;

private:
    LKeyBindingMap mKeyBindings;
    const ConstRCPtr<LNotificationReceiver> mReceiverRCPtr;
};

using GlobalHotKeyManagerRCPtr = RCPtr<LGlobalHotKeyManager>;
using ConstGlobalHotKeyManagerRCPtr = ConstRCPtr<LGlobalHotKeyManager>;

} // namespace ZEK
