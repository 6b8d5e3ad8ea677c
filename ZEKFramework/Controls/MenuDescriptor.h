// Menus as data: a tree of menu nodes whose items may carry submenus of their
// own, built in code or from a control's string-table entries, and copied by
// the menus that show them. A descriptor owns no control and draws nothing.
//
// String-table form (the "CONTEXT_MENU" prefix and group taken off first):
//   "00.NID_OPEN"    = "Open|Opens a file"  top-level item 0 raising NID_OPEN,
//                                           status text after the first "|"
//   "01.-"           = ""                   a separator
//   "02.RECENT."     = "Recent"             an item opening the submenu RECENT
//   "RECENT.00.NID_X" = "Last file"         item 0 of the submenu RECENT
// The indices of one menu must arrive as 0, 1, 2 ... in the order given;
// anything else is skipped without error. Submenu names form one flat name
// space per build, and a submenu is never expanded inside itself, so names
// that refer to each other cannot nest without end.
//
// A child's link to its parent node counts as an internal reference of the
// parent, so a tree is a cycle that ReleaseCircularReferences (RemoveAllItems)
// breaks; that runs by itself when the last outside reference to the root goes.
#pragma once

#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ZEK {

class LKeyBindingMap;
class LMenuItemDescriptor;
class LStringTable;

// The state of one item as menus read it and controls update it.
struct MenuItemState {
    bool enabled = false;
    bool checked = false;
    WString label;
};

class LMenuDescriptor : public LTaggableObject {
public:
    using ItemArray = RCPtrArray<LMenuItemDescriptor, 1, 0>;
    using StringPairArray = Array<Pair<WString, WString>>;
    // (key, text) pairs of one menu level, in item order.
    using PairList = std::vector<Pair<WString, WString>>;
    using PairLists = std::map<WString, PairList>;

    // The numbers of "MENU_LABEL." entries above this are ignored.
    static constexpr std::int32_t kMaxMenuLabelNumber = 1000;

    // An empty root.
    LMenuDescriptor();
    ~LMenuDescriptor() override;
    LMenuDescriptor(const LMenuDescriptor&) = delete;
    LMenuDescriptor& operator=(const LMenuDescriptor&) = delete;

    // Runs RemoveAllItems.
    ZEKRESULT ReleaseCircularReferences() override;

    // Inserts item at index (the array's result: the index, or E_INVALIDARG
    // beyond the end or for an empty item); on success the item's parent
    // becomes this node.
    ZEKRESULT InsertItem(std::uint32_t index, const RCPtr<LMenuItemDescriptor>& item);
    // A plain item (not a separator) inserted as InsertItem does.
    ZEKRESULT InsertNewItem(std::uint32_t index, const WString& label, const WString& notificationId, bool enabled,
                            bool checked);
    // From the last item to the first: clears its parent and removes it; then
    // clears this node's own parent. 0.
    ZEKRESULT RemoveAllItems();

    // A deep copy as a new root: copies of the items (with their submenus),
    // re-parented to the copy. (The virtual CreateCopy of the reference-counted
    // base keeps its default.)
    RCPtr<LMenuDescriptor> CreateMenuCopy() const;

    // out = {false, false, empty}; for an index below the count the item's
    // {enabled, checked, label} and 0; else E_INVALIDARG.
    ZEKRESULT GetItemInfo(std::uint32_t index, MenuItemState& out) const;

    std::uint32_t GetItemCount() const { return mItems.GetCount(); }
    bool HasItems() const { return mItems.GetCount() > 0; }
    // The item at index; null beyond the items.
    RCPtr<LMenuItemDescriptor> GetItem(std::uint32_t index) const;
    const ItemArray& GetItems() const { return mItems; }
    // The node holding this one; null for a root.
    RCPtr<LMenuDescriptor> GetParent() const { return mParent; }

    // Builds a tree from (id, text) pairs in the order given (grammar above);
    // returns the root, empty when nothing matched.
    static RCPtr<LMenuDescriptor> CreateFromKeyValuePairs(const StringPairArray& pairs);
    // Fills node (its items removed first, its own parent link kept; a new
    // root when null) from list, looking submenus up in lists by name. 0. A
    // submenu whose name is being built further up is skipped, with a debug
    // message.
    static ZEKRESULT BuildLevel(const PairList& list, const PairLists& lists, const RCPtr<LMenuDescriptor>& node);

    // The menus of a string table's "CONTEXT_MENU" entries, appended to menus
    // in group order: the entries "CONTEXT_MENU.<id>" form one menu; without
    // any, each group "CONTEXT_MENU<name>.<id>" (groups in ordinal order)
    // forms one. Nothing is appended without a table or without entries.
    static void CollectContextMenus(const ConstRCPtr<LStringTable>& table, IArray<RCPtr<LMenuDescriptor>>& menus);

    // The captions of a menu bar from the "MENU_LABEL.<n>" entries: caption n
    // is the text of the entry numbered n (the later in id order of two with
    // one number), empty when there is none; the list is as long as the larger
    // of the number of entries used and 1 + the largest number. Numbers below
    // 0 or above kMaxMenuLabelNumber are ignored with a debug message.
    // Without a table the list is empty.
    static void CollectMenuLabels(const ConstRCPtr<LStringTable>& table, WStringArray& captions);

    // Fills, through the whole tree, every empty hot-key text with the
    // accelerator text of the first key bound to the item's notification id
    // in the first of sources (in their order) that binds it. Texts already
    // set stay. E_INVALIDARG without a menu; else 0.
    static ZEKRESULT AssignHotKeyTexts(const RCPtr<LMenuDescriptor>& menu,
                                       const std::vector<const LKeyBindingMap*>& sources);

protected:
    // Removes the items, clearing their parent links; the node's own link stays.
    void RemoveItems();
    // Sets or clears the parent link, counting it as the parent's internal reference.
    void SetParent(LMenuDescriptor* parent);
    // Appends copies of source's items (with their submenus) to this node.
    void CopyItemsFrom(const LMenuDescriptor& source);

private:
    static void AssignHotKeyTextsWithin(const LMenuDescriptor& menu, const std::vector<const LKeyBindingMap*>& sources,
                                        std::vector<const LMenuDescriptor*>& chain);
    static ZEKRESULT BuildLevelWithin(const PairList& list, const PairLists& lists, const RCPtr<LMenuDescriptor>& node,
                                      std::vector<WString>& chain);

    ItemArray mItems;
    RCPtr<LMenuDescriptor> mParent;
};

// One item: a row's texts and flags; its own items are its submenu.
class LMenuItemDescriptor : public LMenuDescriptor {
public:
    LMenuItemDescriptor(const WString& label, const WString& notificationId, bool enabled, bool checked,
                        bool separator);
    ~LMenuItemDescriptor() override;

    // The label.
    WString ToString() const override { return mLabel; }

    // A new item with the same texts and flags and copies of its submenu; no parent.
    RCPtr<LMenuItemDescriptor> CreateItemCopy() const;

    const WString& GetLabel() const { return mLabel; }
    void SetLabel(const WString& label) { mLabel = label; }
    const WString& GetHotKeyText() const { return mHotKeyText; }
    void SetHotKeyText(const WString& text) { mHotKeyText = text; }
    const WString& GetStatusText() const { return mStatusText; }
    void SetStatusText(const WString& text) { mStatusText = text; }
    const WString& GetNotificationId() const { return mNotificationId; }
    void SetNotificationId(const WString& id) { mNotificationId = id; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsChecked() const { return mChecked; }
    void SetChecked(bool checked) { mChecked = checked; }
    bool IsSeparator() const { return mSeparator; }
    void SetSeparator(bool separator) { mSeparator = separator; }

private:
    WString mLabel;
    WString mHotKeyText;
    WString mStatusText;
    WString mNotificationId;
    bool mEnabled = true;
    bool mChecked = false;
    bool mSeparator = false;
};

using MenuDescriptorRCPtr = RCPtr<LMenuDescriptor>;
using MenuItemDescriptorRCPtr = RCPtr<LMenuItemDescriptor>;

// What the control base needs of the control that shows a context menu (the
// popup menu): ApplyContextMenu creates it from the skin's "contextMenu"
// descriptor and hands it the menu through these operations.
class IContextMenuPopup {
public:
    virtual ~IContextMenuPopup() = default;
    // Keeps a deep copy of menu.
    virtual ZEKRESULT SetMenuDescriptor(const RCPtr<LMenuDescriptor>& menu) = 0;
    // The receiver of the activated item's notification.
    virtual ZEKRESULT SetOwner(const ConstRCPtr<LNotificationReceiver>& owner) = 0;
    // Opens at the pointer, inside the root window, and takes the focus.
    virtual ZEKRESULT PopUp() = 0;
};

} // namespace ZEK
