// Small steps the editor's part and non-client list panels share: typed child
// look-ups, whole-number values of numeric entries, the timed sections, the
// name box's "rename" context menu and the run of the rename dialog.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK::EditPanel {

// The direct child name of parent as T; null when parent is null, the child
// is absent or of another class.
template <class T>
RCPtr<T> FindChildAs(const LControl* parent, const WChar* name)
{
    if (!parent) {
        return nullptr;
    }
    return RCPtr<T>(dynamic_cast<T*>(parent->GetChild(WString(name)).Get()));
}

// The largest whole number a size or offset entry takes.
inline constexpr std::int32_t kLargest = 9999;

// The control's value rounded half away from zero; 0 for null.
std::int32_t GetInt(const LControl* control);
// Sets the control's value (clamped to its range); nothing for null.
void SetInt(LControl* control, std::int32_t value);
// A linear range of whole numbers; nothing for null.
void SetIntRange(LControl* control, std::int32_t minimum, std::int32_t maximum);
// A switch is on at a normalized value of 0.5 or more; off for null.
bool IsOn(const LControl* control);

// Starts the timed opening (expand) or closing of the control's height;
// nothing for null.
void ShowSection(LControl* control, bool expand);

// The text of "NID_RENAME_COMPONENT", the id of the name boxes' rename item.
extern const WChar* const kRenameComponentId;

// Gives box a context menu with the one item label ("NID_RENAME_COMPONENT")
// and makes receiver the receiver of its notifications. The caller counts
// that reference as internal. Throws "Failed Result" when the id cannot be
// interned.
void InstallRenameMenu(LControl& box, const WString& label, const ConstRCPtr<LNotificationReceiver>& receiver);

// A panel's name box with the rename menu whose receiver is the panel: the
// box's reference to the panel counts as internal until Release gives it up
// (from the panel's ReleaseCircularReferences).
class RenameMenu {
public:
    // InstallRenameMenu on box with owner as receiver; nothing for null.
    void Install(LControl& owner, LControl* box, const WString& label);
    // Takes owner off box as receiver, when Install made it that and box
    // still has it.
    void Release(LControl& owner, LControl* box);

private:
    bool mIsReceiver = false;
};
// The notification id of the menu item a menu notification activated
// (its LMenuActivationParam names the menu and the item's index), with the
// index in index when given; empty when it names no item.
WString GetActivatedItemId(const ConstRCPtr<LNotification>& notificationRCPtr, std::int32_t* index = nullptr);
// Whether a "NID_RENAME_COMPONENT" notification names the rename item of
// the menu it came from.
bool IsRenameItem(const ConstRCPtr<LNotification>& notificationRCPtr);

// Runs the editor's rename dialog "dialogRenameSkin" for an item of kind
// named currentName, with the names that are taken. True with newName set
// when the person confirmed a name that is free, not empty and not
// generated ("*"); false otherwise (also without the dialog).
bool AskNewName(const WString& kind, const WString& currentName, const WStringArray& takenNames, WString& newName);

// Runs AskNewName for the item of kind named currentName and renames it with
// rename (old name, new name). True when a name was confirmed, with
// shownName the name to show now: the new one, or currentName when the
// rename failed. A rename that took place marks the open application editor
// changed.
bool RenameItem(const WString& kind, const WString& currentName, const WStringArray& takenNames,
                ZEKRESULT (*rename)(const WString&, const WString&), WString& shownName);

} // namespace ZEK::EditPanel
