// The menu bar: a row of combo-menu entries, each dropping down its popup
// menu. The skin may define entries itself; the bar makes more at run time
// from a template entry (the child "templateMenu", or else the first entry)
// and, at start, one per menu of its own string table ("CONTEXT_MENU"
// entries for the items, "MENU_LABEL" entries for the captions).
//
// One control, given through SetMenuItemUpdater, answers the item states of
// every drop-down. The control that held the focus before the bar took it
// stays the target of the edit operations while a menu is open. When the
// open menu closes (Escape or an item chosen), the focus goes back to where
// it was when the menu opened: the entry, when the keyboard opened it there,
// or the control that held it before the pointer pressed the entry. It
// never moves on by itself to another control, which may be a button that
// throws work away.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LComboMenu;
class LPopupMenu;

class LMainMenu : public LControl {
public:
    static constexpr const WChar* kClassName = u"Framework.MainMenu";
    static constexpr const WChar* kTemplateName = u"templateMenu";

    LMainMenu(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LMainMenu(const WString& name = WString());
    ~LMainMenu() override;

    // Entries are the combo-menu children in child order; the ones made at
    // run time ("added") follow the skin's own.
    std::uint32_t GetMenuCount() const;
    RCPtr<LComboMenu> GetMenu(std::uint32_t index) const;
    std::uint32_t GetSkinMenuCount() const { return mSkinMenuCount; }
    // The menu entry index shows (its popup's own copy); empty beyond the
    // entries.
    RCPtr<LMenuDescriptor> GetMenuDescriptor(std::uint32_t index) const;
    // E_INVALIDARG beyond the entries; else the popup's SetMenuDescriptor.
    ZEKRESULT SetMenuDescriptor(std::uint32_t index, const RCPtr<LMenuDescriptor>& menu);
    // 1 when it is the updater held already; else keeps it. 0.
    std::int32_t SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater);
    const RCPtr<LMenuItemUpdater>& GetMenuItemUpdater() const { return mUpdater; }
    // The name of added menu index; empty beyond them.
    WString GetMenuName(std::uint32_t index) const;
    // Appends an entry named name made from the template: E_INVALIDARG when
    // a child bears the name, E_FAIL without a template or when the template
    // does not make a combo menu; else 0.
    ZEKRESULT AddMenu(const WString& name);
    // InsertMenuBefore the added menu index (the end when index is their
    // number); E_INVALIDARG beyond it.
    ZEKRESULT InsertMenu(std::uint32_t index, const WString& name, const WString& caption,
                         const RCPtr<LMenuDescriptor>& menu);
    // A new entry with the caption and menu, placed before the added entry
    // named before (at the end when before is empty): its position among the
    // added menus; E_INVALIDARG for a name not found among them; AddMenu's
    // failure unchanged.
    ZEKRESULT InsertMenuBefore(const WString& before, const WString& name, const WString& caption,
                               const RCPtr<LMenuDescriptor>& menu);
    // The entry's child "popupMenu"; empty when absent or of another class.
    static RCPtr<LPopupMenu> GetPopupMenu(const ConstRCPtr<LComboMenu>& entry);
    // The control that held the focus before the bar took it.
    const ConstRCPtr<LControl>& GetSavedFocus() const { return mSavedFocus; }
    // The entry whose menu opened last; empty before any did.
    const ConstRCPtr<LControl>& GetOpenedEntry() const { return mOpenedEntry; }
    // An entry opens its menu; focusBefore held the focus when it was asked
    // to (the entry itself for a key). It gets the focus back when the menu
    // closes; the entry does when there was none or it was in a menu.
    void NoteMenuOpening(LComboMenu& entry, const ConstRCPtr<LControl>& focusBefore);
    // Closes the open menu and gives the focus back to the control noted
    // when it opened, or to the entry when that control can take it no more.
    void CloseMenuAndReturnFocus();

    // --- Control hooks -------------------------------------------------------
    // The saved focus when it takes edit operations; else the parent's.
    ConstRCPtr<LControl> GetEditTarget() const override;
    // Records the saved focus when the bar comes to contain the focus.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // Tab moves from entry to entry and, after the last one (Shift+Tab:
    // before the first), on to the bar's parent, so the focus passes
    // through the bar instead of circling among its entries.
    void OnTabKey(const RCPtr<LKeyParam>& key) override;
    // Activated items go to the root window's notification queue.
    ZEKRESULT ProcessRootWindowAquired() override;
    // The updater's control answers: 1 without updater, E_FAIL when its
    // control is gone.
    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                             const WString& notificationId, MenuItemState& state) override;
    // Rebuilds the bar; the added menus are made again with their names,
    // texts and menus.
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    // Takes the template and the skin's entries, then adds the string
    // table's menus.
    ZEKRESULT Initialize() override;
    ZEKRESULT CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                  const ConstRCPtr<LControlDescriptor>& subDescriptor) override;
    ZEKRESULT ReleaseCircularReferences() override;

private:
    // A combo menu of the bar: a focus island whose popup asks the bar for
    // item states.
    void AdoptEntry(LComboMenu& entry);
    // The entry's popup delivers activated items to the root window's
    // notification queue; nothing outside a window or with an owner set.
    void SetPopupOwner(LComboMenu& entry) const;

    ConstRCPtr<LControl> mSavedFocus;
    // Where the focus goes when the open menu closes (NoteMenuOpening).
    ConstRCPtr<LControl> mReturnFocus;
    // The entry whose menu opened last: the focus's place when the control
    // noted can take it no more.
    ConstRCPtr<LControl> mOpenedEntry;
    ConstRCPtr<LControlDescriptor> mTemplate;
    RCPtr<LMenuItemUpdater> mUpdater;
    std::uint32_t mSkinMenuCount = 0;
    bool mTemplateFound = false;
};

using MainMenuRCPtr = RCPtr<LMainMenu>;

} // namespace ZEK
