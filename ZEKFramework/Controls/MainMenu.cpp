/*
 * Runs a menu bar whose entries are combo-menu children, each with a popup that holds a menu
 * descriptor. Entries from the skin come first and are counted in mSkinMenuCount; entries added at
 * run time follow them and are built from the template descriptor gathered during creation. Some
 * methods take an index over all entries, while InsertMenu and GetMenuName count from the first
 * added one, so the skin count must be right before either is used. For the focus, NoteMenuOpening
 * records where it should return and CloseMenuAndReturnFocus puts it there.
 */
#include "ZEKFramework/Controls/MainMenu.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Notification/NotificationQueue.h"

#include <vector>

namespace ZEK {

LMainMenu::LMainMenu(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LMainMenu::LMainMenu(const WString& name) : LMainMenu(nullptr, name) {}

LMainMenu::~LMainMenu() = default;

// ---------------------------------------------------------------------------
// Entries

std::uint32_t LMainMenu::GetMenuCount() const
{
    // Counted afresh from the children on each call, so the result follows additions and removals
    // at once; children of other classes do not count.
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
        if (dynamic_cast<const LComboMenu*>(GetChildAt(i).Get())) {
            ++count;
        }
    }
    return count;
}

RCPtr<LComboMenu> LMainMenu::GetMenu(std::uint32_t index) const
{
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < GetChildCount(); ++i) {
        auto* entry = dynamic_cast<LComboMenu*>(ConstCastRawPointer(GetChildAt(i)));
        // The counter advances only for combo menus, because the right side is not evaluated for a
        // null entry. With children label, menu, menu, index 1 gives the third child; an index
        // past the last menu gives null.
        if (entry && count++ == index) {
            return RCPtr<LComboMenu>(entry);
        }
    }
    return RCPtr<LComboMenu>();
}

RCPtr<LPopupMenu> LMainMenu::GetPopupMenu(const ConstRCPtr<LComboMenu>& entry)
{
    return entry ? entry->GetPopupMenu() : RCPtr<LPopupMenu>();
}

RCPtr<LMenuDescriptor> LMainMenu::GetMenuDescriptor(std::uint32_t index) const
{
    const RCPtr<LPopupMenu> popup = GetPopupMenu(GetMenu(index));
    return popup ? popup->GetMenu() : RCPtr<LMenuDescriptor>();
}

ZEKRESULT LMainMenu::SetMenuDescriptor(std::uint32_t index, const RCPtr<LMenuDescriptor>& menu)
{
    // An index past the last entry is E_INVALIDARG, while an existing entry without a popup gives
    // E_FAIL.
    if (index >= GetMenuCount()) {
        return E_INVALIDARG;
    }
    const RCPtr<LPopupMenu> popup = GetPopupMenu(GetMenu(index));
    return popup ? popup->SetMenuDescriptor(menu) : E_FAIL;
}

std::int32_t LMainMenu::SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater)
{
    if (updater.Get() == mUpdater.Get()) {
        return 1;
    }
    mUpdater = updater;
    return 0;
}

WString LMainMenu::GetMenuName(std::uint32_t index) const
{
    // The index counts added entries only: with two skin entries, 0 means the third entry of the
    // bar. Past the end the name is empty, which InsertMenuBefore would take as a request to
    // append.
    const RCPtr<LComboMenu> entry = GetMenu(mSkinMenuCount + index);
    return entry ? entry->GetName() : WString();
}

void LMainMenu::AdoptEntry(LComboMenu& entry)
{
    // Both the skin's entries, from Initialize, and the added ones, from AddMenu, pass through
    // here, so setup that every entry needs belongs in this method.
    entry.SetFocusIsland(true);
    if (const RCPtr<LPopupMenu> popup = entry.GetPopupMenu()) {
        popup->SetMenuItemUpdater(CreateMenuItemUpdater());
    }
}

void LMainMenu::SetPopupOwner(LComboMenu& entry) const
{
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    const RCPtr<LPopupMenu> popup = entry.GetPopupMenu();
    // Quietly does nothing while the window or its queue is not there yet;
    // ProcessRootWindowAquired calls it again for every entry once the bar has a window.
    if (!rootWindow || !popup || !rootWindow->GetNotificationQueue()) {
        return;
    }
    const ConstRCPtr<LNotificationReceiver> queue(rootWindow->GetNotificationQueue()->GetPostingReceiver().Get());
    if (queue) {
        popup->SetOwner(queue);
    }
}

ZEKRESULT LMainMenu::AddMenu(const WString& name)
{
    // The name must be free among all children, not just the menus, because entries are found,
    // renamed and placed by name.
    if (GetChild(name)) {
        return E_INVALIDARG;
    }
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
    if (!mTemplate || !factory) {
        return E_FAIL;
    }
    const ConstRCPtr<LLayoutDescriptor>& source = mTemplate->GetLayout();
    // A clone, since the position is changed below and the template's own layout has to stay as it
    // is for the next entry.
    const RCPtr<LLayoutDescriptor> layout = ConstCastRCPtr(source ? source->Clone() : LLayoutDescriptor::Create());
    const std::uint32_t count = GetMenuCount();
    // The first added entry takes the template's place; each later one starts
    // at the right edge of the entry before it.
    if (count > 0 && !(count == mSkinMenuCount && mTemplateFound)) {
        layout->xPosition.anchor = 0.0f;
        layout->xPosition.referenceKind = kLayoutReferenceNamed;
        layout->xPosition.referenceName = GetMenu(count - 1)->GetName();
        layout->xPosition.relOffset = 1.0f;
        layout->xPosition.absOffset = 0.0;
    }
    const ConstRCPtr<LControlDescriptor> descriptor =
        LControlFactory::CreateChildDescriptor(mTemplate, ConstRCPtr<LLayoutDescriptor>(layout.Get()), name);
    const ConstRCPtr<LControl> created = factory->CreateControl(descriptor, ConstRCPtr<LControl>(this));
    auto* entry = dynamic_cast<LComboMenu*>(ConstCastRawPointer(created));
    if (!entry) {
        // The factory may have made a control of another class; it is detached so that the failed
        // call leaves no stray child in the bar.
        if (created) {
            ConstCastRawPointer(created)->Detach();
        }
        return E_FAIL;
    }
    AdoptEntry(*entry);
    // An entry made while the bar is being built gets its owner when the
    // bar's window is attached.
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow(); rootWindow && rootWindow->GetRootControl()) {
        SetPopupOwner(*entry);
    }
    return S_OK;
}

ZEKRESULT LMainMenu::InsertMenu(std::uint32_t index, const WString& name, const WString& caption,
                                const RCPtr<LMenuDescriptor>& menu)
{
    const std::uint32_t count = GetMenuCount();
    // The guard keeps the unsigned subtraction from wrapping to a huge number, which would let any
    // index through.
    const std::uint32_t added = count > mSkinMenuCount ? count - mSkinMenuCount : 0;
    if (index > added) {
        return E_INVALIDARG;
    }
    // An index equal to the number of added entries means append, which the other method expects
    // as an empty name.
    return InsertMenuBefore(index == added ? WString() : GetMenuName(index), name, caption, menu);
}

ZEKRESULT LMainMenu::InsertMenuBefore(const WString& before, const WString& name, const WString& caption,
                                      const RCPtr<LMenuDescriptor>& menu)
{
    const RCPtr<LMainMenu> self(this);
    std::uint32_t position = GetMenuCount();
    if (!before.IsEmpty()) {
        bool found = false;
        // The search runs from the back, so an added entry is met before a skin entry. A match
        // among the skin's entries is refused below, because added menus must stay behind them.
        for (std::uint32_t i = GetMenuCount(); i-- > 0 && !found;) {
            if (GetMenu(i)->GetName() == before) {
                position = i;
                found = true;
            }
        }
        if (!found || position < mSkinMenuCount) {
            return E_INVALIDARG;
        }
    }
    const ZEKRESULT added = AddMenu(name);
    if (added != S_OK) {
        return added;
    }
    // The new entry moves down to its place: each entry from there on takes
    // the menu, text and name of the one before it.
    for (std::uint32_t b = GetMenuCount() - 1; b > position; --b) {
        const RCPtr<LComboMenu> a = GetMenu(b - 1);
        const RCPtr<LComboMenu> entry = GetMenu(b);
        if (const RCPtr<LMenuDescriptor> moved = GetMenuDescriptor(b - 1)) {
            SetMenuDescriptor(b, moved);
        }
        entry->SetText(a->GetText());
        const WString former = a->GetName();
        // The source gives up its name first, since two children would otherwise share it for a
        // moment. The temporary name lasts until the next round, or the rename after the loop,
        // replaces it.
        GetChildren().RenameChild(a.Get(), former + WString(u"_"));
        GetChildren().RenameChild(entry.Get(), former);
    }
    const RCPtr<LComboMenu> entry = GetMenu(position);
    entry->SetText(caption);
    if (menu) {
        SetMenuDescriptor(position, menu);
    }
    GetChildren().RenameChild(entry.Get(), name);
    // On success this is the index among the added entries, so the first one gives 0; the error
    // codes are negative, which is how Initialize tells them apart.
    return static_cast<ZEKRESULT>(position - mSkinMenuCount);
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LMainMenu::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    SetNotFocusable(false);
    // Goes from the last child to the first because the template entry is removed on the way, and
    // a removal then shifts only children already visited.
    for (std::uint32_t i = GetChildCount(); i-- > 0;) {
        const RCPtr<LComboMenu> entry(dynamic_cast<LComboMenu*>(ConstCastRawPointer(GetChildAt(i))));
        if (!entry) {
            continue;
        }
        if (entry->GetName() == WString(kTemplateName)) {
            mTemplate = entry->GetDescriptor();
            // The template is only a pattern: its descriptor is kept and the control is taken out,
            // so it is neither shown nor counted as a skin menu.
            GetChildren().Remove(entry.Get());
            mTemplateFound = true;
        } else {
            AdoptEntry(*entry);
            ++mSkinMenuCount;
            // A fallback for a skin without a template entry. If one turns up later in the loop,
            // it still replaces this choice.
            if (!mTemplate) {
                mTemplate = entry->GetDescriptor();
            }
        }
    }
    const ConstRCPtr<LStringTable> table = GetStringTable();
    if (!table) {
        return result;
    }
    WStringArray captions;
    LMenuDescriptor::CollectMenuLabels(table, captions);
    RCPtrArray<LMenuDescriptor> menus;
    ApplyContextMenuParams(menus);
    // Menus and captions pair up only when they are as many.
    if (menus.GetCount() != captions.GetCount()) {
        return result;
    }
    std::uint32_t failed = 0;
    for (std::uint32_t i = 0; i < menus.GetCount(); ++i) {
        const WString& caption = *captions.GetAt(i);
        // Each failure moves the later positions down by one. If the second of three menus fails,
        // the third is inserted at 2 - 1 = 1, right behind the first; index 2 would exceed the
        // number of added entries and be refused.
        if (InsertMenu(i - failed, caption, caption, *menus.GetAt(i)) < 0) {
            ++failed;
        }
    }
    return result;
}

ZEKRESULT LMainMenu::CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                         const ConstRCPtr<LControlDescriptor>& subDescriptor)
{
    if (!child) {
        // A descriptor without a control: the bar makes its entries itself.
        if (subDescriptor && DescriptorName(subDescriptor) == WString(kTemplateName)) {
            mTemplate = subDescriptor;
        }
        return subDescriptor ? S_OK : E_FAIL;
    }
    const ZEKRESULT result = LControl::CreateOrUpdateChild(child, subDescriptor);
    // The first combo menu created serves as the template when none is known yet; a template
    // descriptor arriving without a control overrides it above.
    if (!mTemplate && subDescriptor && dynamic_cast<const LComboMenu*>(child.Get())) {
        mTemplate = subDescriptor;
    }
    return result;
}

ZEKRESULT LMainMenu::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!IsCreated()) {
        return LControl::CreateFromDescriptor(descriptor);
    }
    const RCPtr<LMainMenu> self(this);
    // The added menus are made again after the rebuild.
    struct Saved {
        WString name;
        WString text;
        RCPtr<LMenuDescriptor> menu;
    };
    std::vector<Saved> saved;
    // Relies on the added entries lying behind the skin's and on mSkinMenuCount still having its
    // value from before the rebuild. Each menu is copied, so the saved one does not depend on the
    // popup it came from.
    for (std::uint32_t i = mSkinMenuCount; i < GetMenuCount(); ++i) {
        const RCPtr<LComboMenu> entry = GetMenu(i);
        const RCPtr<LMenuDescriptor> menu = GetMenuDescriptor(i);
        saved.push_back({entry->GetName(), entry->GetText(), menu ? menu->CreateMenuCopy() : menu});
    }
    // Cleared so that the new descriptor supplies the template; CreateOrUpdateChild would
    // otherwise keep the old one and the added menus would be made in the former style.
    mTemplate = nullptr;
    const ZEKRESULT result = LControl::CreateFromDescriptor(descriptor);
    // The skin's own entries were made again; the added ones follow them.
    mSkinMenuCount = GetMenuCount();
    for (std::uint32_t i = 0; i < saved.size(); ++i) {
        // A name now used by a child of the new skin makes AddMenu fail; that menu is left out and
        // the others keep their order.
        if (AddMenu(saved[i].name) != S_OK) {
            continue;
        }
        if (saved[i].menu) {
            SetMenuDescriptor(GetMenuCount() - 1, saved[i].menu);
        }
        GetMenu(GetMenuCount() - 1)->SetText(saved[i].text);
    }
    return result;
}

ZEKRESULT LMainMenu::ReleaseCircularReferences()
{
    // The opened entry is a child of this bar and the focus references may point to one too, so
    // they are dropped here rather than left for the destructor, which a ring of references would
    // keep from running.
    mSavedFocus = nullptr;
    mReturnFocus = nullptr;
    mOpenedEntry = nullptr;
    mUpdater = nullptr;
    mTemplate = nullptr;
    return LControl::ReleaseCircularReferences();
}

// ---------------------------------------------------------------------------
// Window, focus and item states

ZEKRESULT LMainMenu::ProcessRootWindowAquired()
{
    for (std::uint32_t i = GetMenuCount(); i-- > 0;) {
        SetPopupOwner(*GetMenu(i));
    }
    return LControl::ProcessRootWindowAquired();
}

void LMainMenu::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    // Acts only at the moment the focus enters the bar. Moving from one entry to another keeps the
    // saved control, so GetEditTarget still finds the one that had the focus before the bar did.
    if (!conditions || (conditions->GetConditions() & kContainsFocus) == 0 ||
        (conditions->GetPreviousConditions() & kContainsFocus) != 0) {
        return;
    }
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow()) {
        mSavedFocus = rootWindow->GetSavedFocusControl();
    }
}

void LMainMenu::NoteMenuOpening(LComboMenu& entry, const ConstRCPtr<LControl>& focusBefore)
{
    mOpenedEntry = ConstRCPtr<LControl>(&entry);
    // The entry is the default; it is replaced only if the earlier focus lies outside every popup.
    // Coming from a text box, the focus returns to the text box; coming from inside another
    // entry's popup, it returns to this entry.
    mReturnFocus = mOpenedEntry;
    if (!focusBefore) {
        return;
    }
    // A control inside a menu (another entry's, left for this one) is gone
    // with that menu.
    for (const LControl* control = focusBefore.Get(); control; control = control->GetParent().Get()) {
        if (dynamic_cast<const LPopupMenu*>(control)) {
            return;
        }
    }
    mReturnFocus = focusBefore;
}

void LMainMenu::CloseMenuAndReturnFocus()
{
    const RCPtr<LMainMenu> self(this);
    for (std::uint32_t i = GetMenuCount(); i-- > 0;) {
        const RCPtr<LComboMenu> entry = GetMenu(i);
        if (entry->IsDropDownShown()) {
            entry->ShowDropDown(false);
        }
    }
    const RCPtr<LControl> target = ConstCastRCPtr(mReturnFocus);
    const RCPtr<LControl> entry = ConstCastRCPtr(mOpenedEntry);
    // Cleared before the focus is requested, so a return target serves for one closing only; a
    // further call without a new opening falls back to the entry.
    mReturnFocus = nullptr;
    // One hidden, disabled or taken out of the window meanwhile: the entry
    // the menu hung from, never the next control in tab order.
    for (const RCPtr<LControl>& control : {target, entry}) {
        // The candidate must still be in the same window as the bar and able to take the focus; if
        // neither one is, the focus is left where it is.
        if (control && control->GetRootWindow().Get() == GetRootWindow().Get() &&
            (control->IsFocusTarget() || control->CanFocus())) {
            control->RequestFocus(true);
            return;
        }
    }
}

void LMainMenu::OnTabKey(const RCPtr<LKeyParam>& key)
{
    MoveFocusByTab(key, false);
}

ConstRCPtr<LControl> LMainMenu::GetEditTarget() const
{
    // While the bar has the focus, edit commands should still reach the control used before it. If
    // that one is no edit target, the question goes up the parent chain, and a bar without a
    // parent answers null.
    if (mSavedFocus && mSavedFocus->IsEditTarget()) {
        return mSavedFocus;
    }
    return GetParent() ? GetParent()->GetEditTarget() : ConstRCPtr<LControl>();
}

ZEKRESULT LMainMenu::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                                    const WString& notificationId, MenuItemState& state)
{
    if (!mUpdater) {
        return 1;
    }
    LControl* target = mUpdater->GetControl();
    if (!target) {
        return E_FAIL;
    }
    // The control set through SetMenuItemUpdater decides the item's state. It must not be this
    // bar, or the call would come straight back here without end.
    return target->UpdateMenuItem(menu, index, notificationId, state);
}

} // namespace ZEK
