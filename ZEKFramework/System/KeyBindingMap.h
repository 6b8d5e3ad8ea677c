// Key bindings: command ids (notification ids such as "NID_APP_EXIT_REQ") to
// the keys bound to them. Every control keeps one filled from its string
// table's "LHK." entries, every hot-key manager one filled from "GHK."
// entries; a string-table entry "GHK.NID_APP_EXIT_REQ" with the text
// "Alt+VKEY_F4" binds that key to that command. A key is bound to one
// command at most.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <map>

namespace ZEK {

class LStringTable;

class LKeyBindingMap {
public:
    using KeyCodeArray = Array<KeyCode>;

    // Binds, for every id of the table that begins with prefix and ".", the
    // key its text names (KeyCode::FromString) to the part of the id behind
    // its last "." ("GHK.A.NID_X" binds NID_X). A key already bound keeps its
    // first command; the later id is dropped. 0, or E_INVALIDARG without a
    // table.
    ZEKRESULT AddTable(const ConstRCPtr<LStringTable>& stringTable, const WString& prefix);
    // Binds key to command (interned as a notification id), after the keys
    // the command has already. E_INVALIDARG, and nothing changes, when the
    // key is bound already (to any command) or the command is empty.
    ZEKRESULT AddBinding(const KeyCode& key, const WString& command);
    // The command bound to a key code word; empty when none.
    WString FindCommand(std::uint32_t code) const;
    // A copy of the keys bound to command in the order they were bound;
    // empty when none.
    KeyCodeArray GetKeyCodes(const WString& command) const;
    // The number of keys bound to command (the count of GetKeyCodes).
    std::uint32_t GetCommandKeyCount(const WString& command) const;
    bool HasCommand(const WString& command) const;
    // Removes every binding.
    void RemoveAll() { mBindings.clear(); }
    bool IsEmpty() const { return mBindings.empty(); }

    // Whether a sought code word matches a bound one: a virtual-key code or a
    // no-key code matches only the same word; two character codes match when
    // they differ at most in Ctrl and Shift.
    static bool KeysMatch(std::uint32_t sought, std::uint32_t bound);

private:
    // The command's interned id; null for an empty text.
    static NotificationID Intern(const WString& command);

    // Ordered by the interned id; the ids live as long as the process.
    std::map<NotificationID, KeyCodeArray> mBindings;
};

} // namespace ZEK
