/*
 * Maps interned command ids to arrays of keys and answers questions both ways: by command with a
 * map look-up, by key with a walk over all arrays. AddTable feeds each parsed entry to AddBinding,
 * the one place that adds keys, which first asks FindCommand whether the key is taken.
 */
#include "ZEKFramework/System/KeyBindingMap.h"

#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

// Ctrl with character 97 is 0x01000061 and matches a bound 0x00000061, because clearing 0x03000000
// leaves 0x61 in both. Alt and the down bit must still agree.
bool LKeyBindingMap::KeysMatch(std::uint32_t sought, std::uint32_t bound)
{
    const auto isExact = [](std::uint32_t code) { return !KeyCode::IsCharacterCode(code) || (code & KeyCode::kNoKey); };
    if (isExact(sought) || isExact(bound)) {
        return sought == bound;
    }
    constexpr std::uint32_t kIgnored = KeyCode::kCtrl | KeyCode::kShift;
    return (sought & ~kIgnored) == (bound & ~kIgnored);
}

NotificationID LKeyBindingMap::Intern(const WString& command)
{
    return command.IsEmpty() ? nullptr : LNotification::RegisterNotificationID(command.GetString());
}

// AddBinding admits no key that matches a bound one, so at most one entry can match and the order
// of the walk cannot change the answer.
WString LKeyBindingMap::FindCommand(std::uint32_t code) const
{
    for (const auto& [command, keys] : mBindings) {
        // The keys bound last are tried first.
        for (std::uint32_t i = keys.GetCount(); i-- > 0;) {
            if (KeysMatch(code, keys.GetData()[i].code)) {
                return WString(command);
            }
        }
    }
    return WString();
}

ZEKRESULT LKeyBindingMap::AddBinding(const KeyCode& key, const WString& command)
{
    if (!FindCommand(key.code).IsEmpty()) {
        return E_INVALIDARG;
    }
    const NotificationID id = Intern(command);
    if (!id) {
        return E_INVALIDARG;
    }
    KeyCode bound = key;
    // Only the low byte of the previous state is kept.
    bound.previousState &= 0xFF;
    // An array is created only together with its first key, so HasCommand can test for mere
    // presence.
    mBindings[id].Add(bound);
    return S_OK;
}

ZEKRESULT LKeyBindingMap::AddTable(const ConstRCPtr<LStringTable>& stringTable, const WString& prefix)
{
    if (!stringTable) {
        return E_INVALIDARG;
    }
    LStringTable::StringPairArray pairs;
    stringTable->GetStringsWithPrefix(prefix + WString(u"."), pairs);
    for (std::uint32_t i = 0; i < pairs.GetCount(); ++i) {
        const auto& [id, text] = pairs.GetData()[i];
        const int lastDot = id.ReverseFind('.');
        // In "GHK.A.NID_X" the last dot is at 5, so the command starts at 6.
        const WString command = id.Mid(lastDot + 1);
        // A key bound already, or an id that ends in "." (no command), binds nothing.
        AddBinding(KeyCode::FromString(text), command);
    }
    // Success is reported even when some entries were dropped.
    return S_OK;
}

LKeyBindingMap::KeyCodeArray LKeyBindingMap::GetKeyCodes(const WString& command) const
{
    const NotificationID id = Intern(command);
    if (!id) {
        return KeyCodeArray();
    }
    const auto found = mBindings.find(id);
    return found == mBindings.end() ? KeyCodeArray() : found->second;
}

std::uint32_t LKeyBindingMap::GetCommandKeyCount(const WString& command) const
{
    const NotificationID id = Intern(command);
    if (!id) {
        return 0;
    }
    const auto found = mBindings.find(id);
    return found == mBindings.end() ? 0 : found->second.GetCount();
}

bool LKeyBindingMap::HasCommand(const WString& command) const
{
    const NotificationID id = Intern(command);
    return id && mBindings.contains(id);
}

} // namespace ZEK
