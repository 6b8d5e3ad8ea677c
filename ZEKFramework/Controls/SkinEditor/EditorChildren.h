// Small helpers the editor's panels share: finding a child by name as the
// class it must have, a flag raised for the length of a scope, and the
// context menu a panel takes from its texts.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK::SkinEditor {

// parent's child name as a T; null when parent is null, or the child is
// absent or of another class.
template <class T>
RCPtr<T> ChildAs(const LControl* parent, const char16_t* name)
{
    return parent ? RCPtr<T>::Downcast(parent->GetChild(WString(name))) : RCPtr<T>();
}

// Sets a flag for its lifetime and clears it at the end, however the scope
// ends.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : mFlag(flag) { mFlag = true; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
    ~ScopedFlag() { mFlag = false; }

private:
    bool& mFlag;
};

// Makes the one menu of control's "CONTEXT_MENU" texts its context menu and
// binds handler's method to the ids of the menu's items (an item with
// sub-items binds theirs instead, one level), whichever distributor hands
// them over. Nothing unless the texts give exactly one menu. Throws "Failed
// Result" naming function when an id cannot be bound.
template <class T>
void InstallContextMenu(T& control, const LNotificationHandler<T>& handler,
                        typename LNotificationHandler<T>::Handler method, const char* function)
{
    Array<RCPtr<LMenuDescriptor>> menus;
    control.ApplyContextMenuParams(menus);
    if (menus.GetCount() != 1) {
        return;
    }
    const RCPtr<LMenuDescriptor> menu = *menus.ItemAt(0);
    control.SetContextMenu(menu);
    const auto bind = [&](const LMenuItemDescriptor& item) {
        const WString& id = item.GetNotificationId();
        CheckResult(handler.AddDirectHandler(method, LNotification::RegisterNotificationID(id.GetString())), function);
    };
    for (std::uint32_t i = 0; i < menu->GetItemCount(); ++i) {
        const RCPtr<LMenuItemDescriptor> item = menu->GetItem(i);
        if (!item) {
            continue;
        }
        if (!item->HasItems()) {
            bind(*item);
            continue;
        }
        for (std::uint32_t j = 0; j < item->GetItemCount(); ++j) {
            if (const RCPtr<LMenuItemDescriptor> nested = item->GetItem(j)) {
                bind(*nested);
            }
        }
    }
}

// A right click on a cell of list ("NID_ITEM_RIGHT_CLICK", the cell as its
// data): the clicked row made the current one, then control's context menu
// opened.
inline void SelectRowAndOpenMenu(LControl& control, LMultiColumnListBox* list,
                                 const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LControl> held(&control);
    const auto cell = ConstRCPtr<LMultiColumnListBox::CellParam>::DynamicCast(
        notificationRCPtr ? notificationRCPtr->GetData() : nullptr);
    if (cell && list) {
        list->SelectRows(cell->second, -1, true);
    }
    if (const RCPtr<LMenuDescriptor> menu = control.GetContextMenu()) {
        control.ApplyContextMenu(menu);
    }
}

} // namespace ZEK::SkinEditor
