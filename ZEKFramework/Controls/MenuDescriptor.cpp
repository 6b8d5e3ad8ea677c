/*
 * Turns string-table entries into trees of menu nodes, and copies, annotates and takes apart such
 * trees. Collecting strips the prefix from each id and hands the pairs on to be sorted into one
 * list per menu name; the tree is then built from those lists, going down wherever a key ends in a
 * dot. A node and its items hold references to each other, so the parent link and the count of
 * internal references must change together. The hot-key pass runs on a finished tree and needs the
 * notification ids in place.
 */
#include "ZEKFramework/Controls/MenuDescriptor.h"

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <algorithm>
#include <ostream>
#include <set>

namespace ZEK {

namespace {

// Without its dot, because it must also match named groups such as "CONTEXT_MENU1.00.X"; the
// search for the plain form adds the dot itself.
const WString kContextMenuPrefix(u"CONTEXT_MENU");
const WString kMenuLabelPrefix(u"MENU_LABEL.");

bool IsDigit(WChar c)
{
    return c >= u'0' && c <= u'9';
}

// The label before the first "|" and the status text after it.
void SplitText(const WString& text, WString& label, WString& status)
{
    const int bar = text.Find('|', 0);
    // With no bar the whole text is the label. Later bars stay in the status text: "A|b|c" gives
    // "A" and "b|c".
    if (bar < 0) {
        label = text;
        status = WString();
        return;
    }
    label = text.Mid(0, static_cast<std::uint32_t>(bar));
    status = text.Mid(bar + 1);
}

// The key with every trailing "." removed.
WString SubmenuName(const WString& key)
{
    int length = key.GetLength();
    while (length > 0 && key.GetAt(length - 1) == u'.') {
        --length;
    }
    return key.Mid(0, static_cast<std::uint32_t>(length));
}

// Builds one menu from the entries of table whose ids begin with prefix,
// with skip characters taken off each id, and appends it to menus.
void AppendMenu(const LMenuDescriptor::StringPairArray& entries, int skip, IArray<RCPtr<LMenuDescriptor>>& menus)
{
    // The caller has already picked the entries. With skip 13, "CONTEXT_MENU.00.NID_OPEN" becomes
    // "00.NID_OPEN". The order is kept, since the builder takes an item only when its index comes
    // next.
    LMenuDescriptor::StringPairArray pairs;
    for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
        const Pair<WString, WString>& entry = entries.GetData()[i];
        pairs.Add(Pair<WString, WString>(entry.first.Mid(skip), entry.second));
    }
    menus.Add(LMenuDescriptor::CreateFromKeyValuePairs(pairs));
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes

LMenuDescriptor::LMenuDescriptor() = default;

LMenuDescriptor::~LMenuDescriptor() = default;

ZEKRESULT LMenuDescriptor::ReleaseCircularReferences()
{
    RemoveAllItems();
    return CircularReferencesReleased();
}

void LMenuDescriptor::SetParent(LMenuDescriptor* parent)
{
    // Setting the same parent again must not touch the count, which stands for exactly one link.
    if (parent == mParent.Get()) {
        return;
    }
    // The count goes down before the reference does, so the release of the
    // parent never sees the link as an outside reference.
    if (mParent) {
        mParent->AdjustInternalReferences(-1);
    }
    RCPtr<LMenuDescriptor> old = std::move(mParent);
    mParent = parent;
    if (parent) {
        parent->AdjustInternalReferences(1);
    }
    // The former parent is let go last, when the member and both counts already show the new
    // state; this may be its last reference.
    old = nullptr;
}

ZEKRESULT LMenuDescriptor::InsertItem(std::uint32_t index, const RCPtr<LMenuItemDescriptor>& item)
{
    if (!item || item.Get() == this) {
        return E_INVALIDARG;
    }
    // The result is the index on success, so it may be above 0 and has to be tested with
    // SUCCEEDED. The parent link is set only after the array took the item; a failed insert leaves
    // the item's parent as it was.
    const ZEKRESULT result = mItems.InsertAt(index, item);
    if (SUCCEEDED(result)) {
        item->SetParent(this);
    }
    return result;
}

ZEKRESULT LMenuDescriptor::InsertNewItem(std::uint32_t index, const WString& label, const WString& notificationId,
                                         bool enabled, bool checked)
{
    return InsertItem(
        index, RCPtr<LMenuItemDescriptor>(new LMenuItemDescriptor(label, notificationId, enabled, checked, false)));
}

void LMenuDescriptor::RemoveItems()
{
    // Counting down keeps the remaining indices valid and works for an empty list, as i is tested
    // before it is lowered. The local reference keeps the item alive until its parent link is
    // cleared.
    for (std::uint32_t i = mItems.GetCount(); i-- > 0;) {
        RCPtr<LMenuItemDescriptor> item;
        mItems.RemoveItem(i, item);
        if (item) {
            item->SetParent(nullptr);
        }
    }
}

ZEKRESULT LMenuDescriptor::RemoveAllItems()
{
    // Keeps this node alive while its last items let go of it.
    const RCPtr<LMenuDescriptor> self(this);
    RemoveItems();
    // Clears this node's own link upwards; the item list of the node above is not changed here.
    SetParent(nullptr);
    return S_OK;
}

RCPtr<LMenuItemDescriptor> LMenuDescriptor::GetItem(std::uint32_t index) const
{
    return index < mItems.GetCount() ? mItems.GetData()[index] : RCPtr<LMenuItemDescriptor>();
}

void LMenuDescriptor::CopyItemsFrom(const LMenuDescriptor& source)
{
    for (std::uint32_t i = 0; i < source.mItems.GetCount(); ++i) {
        // Copying an item comes back here for the item's own submenu, so the recursion ends at
        // items without items. InsertItem links each copy to this node.
        InsertItem(mItems.GetCount(), source.mItems.GetData()[i]->CreateItemCopy());
    }
}

RCPtr<LMenuDescriptor> LMenuDescriptor::CreateMenuCopy() const
{
    const RCPtr<LMenuDescriptor> copy(new LMenuDescriptor());
    copy->CopyItemsFrom(*this);
    return copy;
}

ZEKRESULT LMenuDescriptor::GetItemInfo(std::uint32_t index, MenuItemState& out) const
{
    // Reset before the range check, so a failed call leaves a disabled, unchecked, unlabelled
    // state instead of the caller's old values.
    out = MenuItemState();
    if (index >= mItems.GetCount()) {
        return E_INVALIDARG;
    }
    const LMenuItemDescriptor& item = *mItems.GetData()[index];
    out.enabled = item.IsEnabled();
    out.checked = item.IsChecked();
    out.label = item.GetLabel();
    return S_OK;
}

LMenuItemDescriptor::LMenuItemDescriptor(const WString& label, const WString& notificationId, bool enabled,
                                         bool checked, bool separator)
    : mLabel(label), mNotificationId(notificationId), mEnabled(enabled), mChecked(checked), mSeparator(separator)
{
}

LMenuItemDescriptor::~LMenuItemDescriptor() = default;

RCPtr<LMenuItemDescriptor> LMenuItemDescriptor::CreateItemCopy() const
{
    const RCPtr<LMenuItemDescriptor> copy(
        new LMenuItemDescriptor(mLabel, mNotificationId, mEnabled, mChecked, mSeparator));
    // The constructor takes neither of these two texts; a text field added to the item later needs
    // a line here as well.
    copy->mHotKeyText = mHotKeyText;
    copy->mStatusText = mStatusText;
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------
// The string-table form

RCPtr<LMenuDescriptor> LMenuDescriptor::CreateFromKeyValuePairs(const StringPairArray& pairs)
{
    // Sorting all pairs into lists before building lets the entries of a submenu stand before or
    // after the item that opens it.
    PairList topLevel;
    PairLists lists;
    for (std::uint32_t i = 0; i < pairs.GetCount(); ++i) {
        const Pair<WString, WString>& pair = pairs.GetData()[i];
        const WStringArray parts = pair.first.Split(u".");
        if (parts.GetCount() < 2) {
            continue;
        }
        const WString* part = parts.GetData();
        WString menuName;
        std::int64_t index = -1;
        std::uint32_t keyPart = 1;
        if (!part[0].IsEmpty()) {
            // A leading digit marks a top-level entry: "00.NID_OPEN" has index 0 and key NID_OPEN.
            // Otherwise the first part names a submenu: "RECENT.00.NID_X" goes to list RECENT with
            // index 0 and key NID_X. A submenu name therefore cannot begin with a digit. An empty
            // first part leaves the index at -1, which matches no list size.
            if (IsDigit(part[0].GetAt(0))) {
                index = part[0].ToInt();
            } else {
                menuName = part[0];
                index = part[1].ToInt();
                keyPart = 2;
            }
        }
        WString key = keyPart < parts.GetCount() ? part[keyPart] : WString();
        // Splitting takes the closing dot off, yet it is what marks a submenu, so "02.RECENT."
        // gets the key "RECENT." again.
        if (pair.first.EndsWith(WString(u"."))) {
            key += WString(u".");
        }
        PairList& list = menuName.IsEmpty() ? topLevel : lists[menuName];
        // The index must equal the number of items taken so far. Indices 0, 1, 3, 2 keep 0, 1 and
        // 2; of two entries with the same index the first wins.
        if (index == static_cast<std::int64_t>(list.size())) {
            list.push_back(Pair<WString, WString>(key, pair.second));
        }
    }
    const RCPtr<LMenuDescriptor> root(new LMenuDescriptor());
    BuildLevel(topLevel, lists, root);
    return root;
}

ZEKRESULT LMenuDescriptor::BuildLevel(const PairList& list, const PairLists& lists, const RCPtr<LMenuDescriptor>& node)
{
    // The chain starts empty because the top level has no name that a submenu could refer back to.
    std::vector<WString> chain;
    return BuildLevelWithin(list, lists, node ? node : RCPtr<LMenuDescriptor>(new LMenuDescriptor()), chain);
}

ZEKRESULT LMenuDescriptor::BuildLevelWithin(const PairList& list, const PairLists& lists,
                                            const RCPtr<LMenuDescriptor>& node, std::vector<WString>& chain)
{
    // Only the items go: a submenu being filled keeps its link to the item
    // list that holds it.
    node->RemoveItems();
    for (const Pair<WString, WString>& entry : list) {
        const WString& key = entry.first;
        WString label;
        WString status;
        SplitText(entry.second, label, status);
        if (!key.EndsWith(WString(u"."))) {
            if (key == u"-") {
                // The key "-" makes a separator; its text from the table is dropped.
                node->InsertItem(node->GetItemCount(), RCPtr<LMenuItemDescriptor>(new LMenuItemDescriptor(
                                                           WString(), WString(), true, false, true)));
            } else {
                const RCPtr<LMenuItemDescriptor> item(new LMenuItemDescriptor(label, key, true, false, false));
                item->SetStatusText(status);
                node->InsertItem(node->GetItemCount(), item);
            }
            continue;
        }
        const WString name = SubmenuName(key);
        const auto found = lists.find(name);
        // An item naming an unknown submenu is left out altogether, not shown without one.
        if (found == lists.end()) {
            continue;
        }
        // A submenu inside itself, directly or through others, would nest
        // without end.
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            DebugOutput::Narrow() << "Menu: submenu " << name.ToNarrow().GetString()
                                  << " refers back to itself; the item is left out" << std::endl;
            continue;
        }
        // An item that opens a submenu carries no notification id.
        const RCPtr<LMenuItemDescriptor> item(new LMenuItemDescriptor(label, WString(), true, false, false));
        if (!status.IsEmpty()) {
            item->SetStatusText(status);
        }
        node->InsertItem(node->GetItemCount(), item);
        // The chain holds just the submenus open above this point, hence the pop after the call:
        // two sibling items may open the same submenu. If A opens B and B opens A, the chain is A,
        // B when A comes up again, and that inner item is dropped.
        chain.push_back(name);
        BuildLevelWithin(found->second, lists, item, chain);
        chain.pop_back();
    }
    return S_OK;
}

void LMenuDescriptor::CollectContextMenus(const ConstRCPtr<LStringTable>& table, IArray<RCPtr<LMenuDescriptor>>& menus)
{
    if (!table) {
        return;
    }
    StringPairArray entries;
    table->GetStringsWithPrefix(kContextMenuPrefix + WString(u"."), entries);
    if (entries.GetCount() > 0) {
        // The dotted form wins: once it has entries, named groups are not looked at.
        AppendMenu(entries, kContextMenuPrefix.GetLength() + 1, menus);
        return;
    }
    table->GetStringsWithPrefix(kContextMenuPrefix, entries);
    // Many entries share one group; the set keeps each group once and sorted. Ids without a dot
    // name no group.
    std::set<WString> groups;
    for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
        const WString& id = entries.GetData()[i].first;
        const int dot = id.Find('.', 0);
        if (dot >= 0) {
            groups.insert(id.Mid(0, static_cast<std::uint32_t>(dot)));
        }
    }
    for (const WString& group : groups) {
        StringPairArray groupEntries;
        table->GetStringsWithPrefix(group, groupEntries);
        AppendMenu(groupEntries, group.GetLength() + 1, menus);
    }
}

void LMenuDescriptor::CollectMenuLabels(const ConstRCPtr<LStringTable>& table, WStringArray& captions)
{
    captions.SetCount(0);
    if (!table) {
        return;
    }
    StringPairArray entries;
    table->GetStringsWithPrefix(kMenuLabelPrefix, entries);
    std::map<std::int32_t, WString> byNumber;
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
        const Pair<WString, WString>& entry = entries.GetData()[i];
        const std::int32_t number = entry.first.Mid(kMenuLabelPrefix.GetLength()).ToInt();
        // The upper bound also keeps one stray large number from stretching the caption list,
        // whose length follows the largest number.
        if (number < 0 || number > kMaxMenuLabelNumber) {
            DebugOutput::Narrow() << "Menu: " << entry.first.ToNarrow().GetString()
                                  << " ignored: menu numbers run from 0 to " << kMaxMenuLabelNumber << std::endl;
            continue;
        }
        // Counts entries, not distinct numbers, so two entries numbered 0 and one numbered 1 give
        // a length of 3 with the last caption empty. Entries 0 and 3 alone give a length of 4.
        ++used;
        byNumber[number] = entry.second;
    }
    std::uint32_t length = used;
    if (!byNumber.empty()) {
        // The map is sorted by number, so its last key is the largest; this makes every number
        // below a valid index into captions.
        length = std::max(length, static_cast<std::uint32_t>(byNumber.rbegin()->first) + 1);
    }
    captions.SetCount(length);
    for (const auto& [number, text] : byNumber) {
        captions.GetData()[number] = text;
    }
}

ZEKRESULT LMenuDescriptor::AssignHotKeyTexts(const RCPtr<LMenuDescriptor>& menu,
                                             const std::vector<const LKeyBindingMap*>& sources)
{
    if (!menu) {
        return E_INVALIDARG;
    }
    std::vector<const LMenuDescriptor*> chain;
    AssignHotKeyTextsWithin(*menu, sources, chain);
    return S_OK;
}

void LMenuDescriptor::AssignHotKeyTextsWithin(const LMenuDescriptor& menu,
                                              const std::vector<const LKeyBindingMap*>& sources,
                                              std::vector<const LMenuDescriptor*>& chain)
{
    // A node that holds one of its own ancestors is visited once.
    if (std::find(chain.begin(), chain.end(), &menu) != chain.end()) {
        return;
    }
    chain.push_back(&menu);
    for (std::uint32_t i = 0; i < menu.GetItemCount(); ++i) {
        const RCPtr<LMenuItemDescriptor> item = menu.GetItem(i);
        // An item with a submenu gets no hot-key text itself; only the items inside it do.
        if (item->HasItems()) {
            AssignHotKeyTextsWithin(*item, sources, chain);
            continue;
        }
        // Texts from an earlier run count as set too, so after a change of key bindings they must
        // be emptied before this can renew them.
        if (!item->GetHotKeyText().IsEmpty()) {
            continue;
        }
        for (const LKeyBindingMap* source : sources) {
            // Null sources are passed over. The count above 0 is what allows reading the first key
            // below, and the break gives earlier sources precedence.
            if (source && source->GetCommandKeyCount(item->GetNotificationId()) > 0) {
                const LKeyBindingMap::KeyCodeArray keys = source->GetKeyCodes(item->GetNotificationId());
                item->SetHotKeyText(KeyCode::GetAcceleratorText(keys.GetData()[0].code));
                break;
            }
        }
    }
    chain.pop_back();
}

} // namespace ZEK
