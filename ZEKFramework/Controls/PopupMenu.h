// A popup menu: one level of a menu descriptor shown as a vertical list of
// rows (a checked list box in popup mode, rows of LMenuListBoxItem), with
// hot-key and status texts, item states asked of a control before it shows,
// cascading submenus and the activated item's notification sent to its
// owner.
//
// It serves as a control's context menu (created by ApplyContextMenu, a
// child of that control, transient: it closes and removes itself when an
// item is activated, when it loses the focus and on Escape) and as any
// skin-defined popup whose string table holds menu entries.
//
// Submenus are child popups named "submenu", made from a copy of this
// popup's descriptor and placed beside the opening row, inside the root
// window. Hovering an item with items for more than kSubmenuDelay ms on the
// application clock opens its submenu; hovering a plain item as long closes
// it. An item already shown by a popup of the cascade is never opened again
// inside it, so menus that contain each other cannot cascade without end.
#pragma once

#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LMenuItemUpdater;

class LPopupMenu : public LCheckedListBox, public IContextMenuPopup {
public:
    static constexpr const WChar* kClassName = u"Framework.PopupMenu";
    // How long (ms) the pointer rests on an item before its submenu opens
    // or the open submenu closes: the first idle pass after it does it.
    static constexpr std::uint32_t kSubmenuDelay = 250;
    // The check-box looks of a checked row: over and not under the pointer.
    static constexpr std::uint32_t kCheckedLook = 7;
    static constexpr std::uint32_t kCheckedHoverLook = 8;

    LPopupMenu(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LPopupMenu(const WString& name = WString());
    ~LPopupMenu() override;

    // --- IContextMenuPopup ---------------------------------------------------
    // E_INVALIDARG for an empty menu; else closes the open submenu, clears
    // the selection, keeps a deep copy, fills its hot-key texts and
    // rebuilds the rows (RebuildRows's result).
    ZEKRESULT SetMenuDescriptor(const RCPtr<LMenuDescriptor>& menu) override;
    // E_INVALIDARG for an empty owner, E_FAIL when one is set; else the
    // receiver of activated items, hot-key texts filled again. 0.
    ZEKRESULT SetOwner(const ConstRCPtr<LNotificationReceiver>& owner) override;
    // Places the popup at the pointer inside the root window, shows it and
    // takes the focus. 0.
    ZEKRESULT PopUp() override;

    // The owner set, else the first ancestor that is not a popup menu.
    ConstRCPtr<LNotificationReceiver> GetOwner() const;
    // The parent is a popup menu.
    bool IsSubmenu() const { return ParentPopup() != nullptr; }
    // The menu shown (this popup's own copy; a submenu's opening item).
    const RCPtr<LMenuDescriptor>& GetMenu() const { return mMenu; }
    const RCPtr<LPopupMenu>& GetOpenSubmenu() const { return mOpenSubmenu; }
    const RCPtr<LMenuDescriptor>& GetOpenItem() const { return mOpenItem; }

    // Opens the submenu of item index beside its row: E_INVALIDARG for an
    // item without items, E_FAIL when the item is shown by this popup or
    // one above it, or when no popup could be made; else 0.
    ZEKRESULT OpenSubmenu(std::int32_t index);
    // Closes the open submenu (and its own). 0.
    ZEKRESULT CloseSubmenu();
    // Closes the whole cascade from its outermost popup, which is hidden and
    // removed from its parent. 0.
    ZEKRESULT Close();
    bool IsClosed() const { return mClosed; }
    // In a submenu: shows the parent's item index (no copy). E_INVALIDARG
    // outside a submenu or for an item without items.
    ZEKRESULT ShowItemsOfParentItem(std::int32_t index);

    RCPtr<LMenuListBoxItem> GetRow(std::int32_t controlIndex) const;
    // The item at index of the menu shown; empty beyond it.
    RCPtr<LMenuItemDescriptor> GetMenuItem(std::int32_t index) const;
    // Label and hot-key text widths in the row fonts plus the row's extra
    // width; 0 beyond the items.
    virtual std::int32_t GetItemWidth(std::int32_t index) const;

    // Asks the item-state updater's control for the state of every leaf
    // item and applies it.
    void UpdateItemStates();
    // E_INVALIDARG beyond the items, 1 unchanged, else 0.
    ZEKRESULT ApplyItemState(std::int32_t index, const MenuItemState& state);
    // Fills empty hot-key texts from the owner's key bindings: E_FAIL
    // without menu or owner; else 0.
    ZEKRESULT AssignHotKeyTexts(const RCPtr<LMenuDescriptor>& menu);
    // The rows become the menu's items: 1 when there are none, else 0.
    ZEKRESULT RebuildRows();
    // Delivers the item's notification to the owner and closes a transient
    // popup; a menu bar's menu closes first with the focus back where the
    // bar says.
    void ActivateItem(const RCPtr<LMenuItemDescriptor>& item);

    void SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater) { mUpdater = updater; }
    const RCPtr<LMenuItemUpdater>& GetMenuItemUpdater() const { return mUpdater; }
    bool IsTransient() const { return mTransient; }
    void SetTransient(bool transient) { mTransient = transient; }
    bool IsTimerArmed() const { return mTimerArmed; }
    std::int32_t GetSeparatorHeight() const { return mSeparatorHeight; }

    // --- Control and list hooks ----------------------------------------------
    ZEKRESULT RequestFocus(bool forward) override;
    // The owner (often the popup's own parent), the open submenu and the
    // menus go with the tree.
    ZEKRESULT ReleaseCircularReferences() override;
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // A press that opened the popup drags on through its cascade: over an
    // open submenu the pointer chooses that submenu's row, and the release
    // there activates it, as over the popup's own rows.
    void OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param) override;
    void OnLeftButtonUp(const ConstRCPtr<LMouseButtonParam>& param) override;
    ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>& key) override;
    void OnIdle() override;
    ZEKRESULT Initialize() override;
    ZEKRESULT OnCreated() override;
    void OnSelectionChanged() override;
    bool OnItemActivating() override;
    ZEKRESULT RefreshRow(std::int32_t row, std::int32_t& controlIndex) override;
    using LCheckedListBox::RefreshRow;
    std::int32_t GetContentHeight() const override;
    bool IsRowSelectable(std::int32_t row) const override;

private:
    // The owner given to SetOwner, if any and still reachable.
    ConstRCPtr<LNotificationReceiver> GetSetOwner() const;
    LPopupMenu* ParentPopup() const;
    LPopupMenu* OutermostPopup();
    void ArmTimer();
    void DisarmTimer();
    // The row of the open item; -1 without one.
    std::int32_t RowOfOpenItem() const;
    // The innermost open submenu of the cascade below this popup that lies
    // under point (this popup's coordinates), with local the point in its
    // own coordinates; null when none does.
    LPopupMenu* SubmenuUnder(const PointLong& point, PointLong& local) const;
    void ShowStatusText(std::int32_t row);

    RCPtr<LMenuDescriptor> mMenu;
    RCPtr<LPopupMenu> mOpenSubmenu;
    RCPtr<LMenuDescriptor> mOpenItem;
    // The owner set when it is not above the popup in the tree.
    ConstRCPtr<LNotificationReceiver> mOwner;
    // The owner set when it is an ancestor: compared with the parents, never
    // dereferenced.
    const LNotificationReceiver* mAncestorOwner = nullptr;
    RCPtr<LMenuItemUpdater> mUpdater;
    bool mTimerArmed = false;
    std::uint32_t mTimerStart = 0;
    // Set while a submenu opens or closes: the focus moves that causes do
    // not close the popup.
    bool mSuppressClose = false;
    bool mTransient = true;
    bool mClosed = false;
    bool mShowingStatus = false;
    std::int32_t mSeparatorHeight = 0;
    std::int32_t mSeparatorCount = 0;
    std::int32_t mWidestRow = 0;
    std::int32_t mRowExtraWidth = -1;
};

using PopupMenuRCPtr = RCPtr<LPopupMenu>;

} // namespace ZEK
