/*
 * Shows a menu descriptor as rows of a checked list box and runs the item the user picks. Setting
 * a menu copies it, fills in hot-key texts and rebuilds the rows, whose widest one sets the
 * popup's width. Each time the popup becomes shown, the owner is asked for the current item
 * states. A submenu is another popup created as a child control of this one, so a cascade is
 * linked through parents and mOpenSubmenu, and it opens or closes on a delay checked in the idle
 * handler. Activation hides a transient menu, notifies the owner and then closes the whole
 * cascade; mSuppressClose and mClosed keep focus changes on the way from closing it early or
 * twice.
 */
#include "ZEKFramework/Controls/PopupMenu.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationQueue.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/FlagScope.h"

#include <algorithm>
#include <vector>

namespace ZEK {

namespace {

// Room beside a row's texts beyond its check box and hot-key label.
constexpr std::int32_t kRowPadding = 20;

// Cuts toward zero, so 7.9 becomes 7 and -7.9 becomes -7. The value has to fit a 32-bit integer.
std::int32_t Truncate(double value)
{
    return static_cast<std::int32_t>(value);
}

} // namespace

LPopupMenu::LPopupMenu(const ConstRCPtr<LControl>& parent, const WString& name) : LCheckedListBox(parent, name) {}

LPopupMenu::LPopupMenu(const WString& name) : LCheckedListBox(name) {}

LPopupMenu::~LPopupMenu() = default;

// Null when the parent is missing or is not a popup, which marks the outermost popup of a cascade.
LPopupMenu* LPopupMenu::ParentPopup() const
{
    return dynamic_cast<LPopupMenu*>(ConstCastRawPointer(GetParent()));
}

LPopupMenu* LPopupMenu::OutermostPopup()
{
    LPopupMenu* popup = this;
    while (LPopupMenu* parent = popup->ParentPopup()) {
        popup = parent;
    }
    return popup;
}

// Takes the index of a row control, not of a menu item; RefreshRow gets the matching control index
// from its base. Null when there is no such control or it is of another type.
RCPtr<LMenuListBoxItem> LPopupMenu::GetRow(std::int32_t controlIndex) const
{
    return RCPtr<LMenuListBoxItem>(dynamic_cast<LMenuListBoxItem*>(GetItemControl(controlIndex).Get()));
}

RCPtr<LMenuItemDescriptor> LPopupMenu::GetMenuItem(std::int32_t index) const
{
    // Negative indexes are normal input, for instance -1 from ShowStatusText. They are refused
    // before the cast, which would turn -1 into 4294967295.
    if (!mMenu || index < 0) {
        return RCPtr<LMenuItemDescriptor>();
    }
    return mMenu->GetItem(static_cast<std::uint32_t>(index));
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LPopupMenu::Initialize()
{
    if (LCheckedListBox::Initialize() < 0) {
        return E_FAIL;
    }
    // Its own focus: a menu opened inside a part of the window that takes
    // none (a page outside the tab order) still takes the keys.
    SetFocusIsland(true);
    SetPopupMode(true);
    SetCheckBoxesDisplayOnly(true);
    // The string table can carry a whole menu as key and value pairs. Without a table, or without
    // a menu in it, the popup still initialises and stays empty until SetMenuDescriptor is called.
    const ConstRCPtr<LStringTable> table = GetStringTable();
    if (!table) {
        return 1;
    }
    LMenuDescriptor::StringPairArray pairs;
    table->GetAllStrings(pairs);
    if (const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(pairs)) {
        return SetMenuDescriptor(menu);
    }
    return S_OK;
}

ZEKRESULT LPopupMenu::OnCreated()
{
    // Submenus lie beside their popup, outside its rectangle.
    SetClip(false);
    // Starting hidden matters beyond looks: the later change to shown is what makes
    // OnConditionsChanged refresh the item states.
    SetVisible(false);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Menu and rows

ZEKRESULT LPopupMenu::SetMenuDescriptor(const RCPtr<LMenuDescriptor>& menu)
{
    if (!menu) {
        return E_INVALIDARG;
    }
    const RCPtr<LPopupMenu> self(this);
    // The selection and the open submenu refer to rows of the menu about to be replaced, so both
    // are cleared while that menu is still in place.
    DeselectAll();
    CloseSubmenu();
    mMenu = menu->CreateMenuCopy();
    // The texts have to be in the items before the rows are rebuilt, because GetItemWidth measures
    // them.
    AssignHotKeyTexts(mMenu);
    return RebuildRows();
}

ZEKRESULT LPopupMenu::ShowItemsOfParentItem(std::int32_t index)
{
    LPopupMenu* parent = ParentPopup();
    const RCPtr<LMenuItemDescriptor> item = parent ? parent->GetMenuItem(index) : nullptr;
    if (!item || !item->HasItems()) {
        return E_INVALIDARG;
    }
    CloseSubmenu();
    // The parent's item is itself the menu shown here, shared and not copied. State changes made
    // in the submenu therefore land in the parent's item, and OpenSubmenu can recognise a menu
    // already on show by comparing pointers.
    mMenu = item;
    AssignHotKeyTexts(mMenu);
    return RebuildRows();
}

ZEKRESULT LPopupMenu::SetOwner(const ConstRCPtr<LNotificationReceiver>& owner)
{
    if (!owner) {
        return E_INVALIDARG;
    }
    // The owner can be set once; a second call fails, even with the same owner.
    if (mOwner || mAncestorOwner) {
        return E_FAIL;
    }
    // An owner above the popup in the tree (the usual one: the control whose
    // context menu it is) is found again through the parents, never held:
    // it holds the popup, and a reference back would keep both alive.
    bool ancestor = false;
    for (ConstRCPtr<LControl> control = GetParent(); control && !ancestor; control = control->GetParent()) {
        ancestor = static_cast<const LNotificationReceiver*>(control.Get()) == owner.Get();
    }
    if (ancestor) {
        mAncestorOwner = owner.Get();
    } else {
        mOwner = owner;
    }
    // Texts assigned earlier came from the default owner's key bindings. A different owner can
    // mean other hot keys and so other row widths, hence the rebuild.
    if (mMenu) {
        AssignHotKeyTexts(mMenu);
        RebuildRows();
    }
    return S_OK;
}

ConstRCPtr<LNotificationReceiver> LPopupMenu::GetSetOwner() const
{
    if (mOwner) {
        return mOwner;
    }
    // mAncestorOwner is a plain pointer that keeps nothing alive, so it is compared with the
    // parents and never dereferenced. If that control is no longer above the popup, the search
    // ends with null.
    for (ConstRCPtr<LControl> control = GetParent(); control && mAncestorOwner; control = control->GetParent()) {
        if (static_cast<const LNotificationReceiver*>(control.Get()) == mAncestorOwner) {
            return ConstRCPtr<LNotificationReceiver>(control.Get());
        }
    }
    return ConstRCPtr<LNotificationReceiver>();
}

ConstRCPtr<LNotificationReceiver> LPopupMenu::GetOwner() const
{
    if (const ConstRCPtr<LNotificationReceiver> owner = GetSetOwner()) {
        return owner;
    }
    // Without a set owner, the nearest ancestor that is not a popup receives the commands. Popups
    // are skipped so that a submenu resolves to the same control as the popup it opened from.
    for (ConstRCPtr<LControl> control = GetParent(); control; control = control->GetParent()) {
        if (!dynamic_cast<const LPopupMenu*>(control.Get())) {
            return ConstRCPtr<LNotificationReceiver>(control.Get());
        }
    }
    return ConstRCPtr<LNotificationReceiver>();
}

ZEKRESULT LPopupMenu::AssignHotKeyTexts(const RCPtr<LMenuDescriptor>& menu)
{
    const ConstRCPtr<LNotificationReceiver> owner = GetOwner();
    if (!menu || !owner) {
        return E_FAIL;
    }
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    const ConstRCPtr<LNotificationReceiver> setOwner = GetSetOwner();
    // A set owner is judged by the window's notification queue below, so nothing can be assigned
    // before the popup belongs to a window.
    if (setOwner && !root) {
        return E_FAIL;
    }
    const IApplicationServices* application = ApplicationServices::Get();
    std::vector<const LKeyBindingMap*> sources;
    const auto addManager = [&sources](const ConstRCPtr<LGlobalHotKeyManager>& manager) {
        if (manager) {
            sources.push_back(&manager->GetKeyBindings());
        }
    };
    if (setOwner) {
        // The window's hot keys count for a set owner only when the window's queue posts to that
        // same receiver. Otherwise a row would advertise a key whose notification goes to someone
        // else.
        const RCPtr<LNotificationQueue>& queue = root->GetNotificationQueue();
        if (queue && static_cast<const LNotificationReceiver*>(queue->GetPostingReceiver().Get()) == setOwner.Get()) {
            addManager(root->GetHotKeyManager());
        }
    } else if (const auto* control = dynamic_cast<const LControl*>(owner.Get())) {
        // With the default owner the sources run from near to far: the control's own bindings, its
        // window's, then the application's.
        sources.push_back(&control->GetKeyBindings());
        if (const ConstRCPtr<LRootWindow> ownerRoot = control->GetRootWindow()) {
            addManager(ownerRoot->GetHotKeyManager());
        }
    }
    if (application) {
        addManager(application->GetHotKeyManager());
    }
    LMenuDescriptor::AssignHotKeyTexts(menu, sources);
    return S_OK;
}

std::int32_t LPopupMenu::GetItemWidth(std::int32_t index) const
{
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    if (!item) {
        return 0;
    }
    double measured = 0.0;
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LMeasurementRenderer> renderer = application ? application->GetMeasurementRenderer() : nullptr;
    // The first row control lends its fonts to the measurement of every item, so this needs at
    // least one row control. Without one, or without a renderer, the width is the extra width
    // alone.
    const RCPtr<LMenuListBoxItem> row = GetRow(0);
    if (renderer && row) {
        if (row->GetFont()) {
            measured += renderer->MeasureText(item->GetLabel(), row->GetFont()).width;
        }
        const RCPtr<LLabel> hotKey = row->GetHotKeyLabel();
        if (hotKey && hotKey->GetFont() && !item->GetHotKeyText().IsEmpty()) {
            measured += renderer->MeasureText(item->GetHotKeyText(), hotKey->GetFont()).width;
        }
    }
    // Adding 0.5 before the cast rounds to the nearest pixel: texts of 80.3 and 41.4 sum to 121.7
    // and give 122, and with an extra width of 48 the row needs 170. A negative extra width means
    // it is not measured yet and counts as 0.
    return static_cast<std::int32_t>(measured + 0.5) + std::max(mRowExtraWidth, 0);
}

ZEKRESULT LPopupMenu::RebuildRows()
{
    if (!mMenu) {
        return S_OK;
    }
    const RCPtr<LPopupMenu> self(this);
    const std::int32_t count = static_cast<std::int32_t>(mMenu->GetItemCount());
    SetItemCount(count);
    // The row controls exist only after SetItemCount, and the last of them serves as the model for
    // the measurements.
    if (const RCPtr<LMenuListBoxItem> model = GetRow(GetItemControlCount() - 1)) {
        // Measured once and reused by later rebuilds. With a row 200 wide, a check box at 2 of
        // width 16 and a hot-key label at 110 of width 80, the extra is 20 + 18 + 10 = 48.
        if (mRowExtraWidth < 0) {
            const RectDouble row = model->GetRect();
            std::int32_t extra = kRowPadding;
            if (const RCPtr<LButton> checkBox = model->GetCheckBox()) {
                extra += Truncate(checkBox->GetRect().x + checkBox->GetRect().width);
            }
            if (const RCPtr<LLabel> hotKey = model->GetHotKeyLabel()) {
                extra += Truncate(row.width - (hotKey->GetRect().x + hotKey->GetRect().width));
            }
            mRowExtraWidth = extra;
        }
        mSeparatorHeight = model->GetSeparatorHeight();
    }
    mSeparatorCount = 0;
    mWidestRow = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const RCPtr<LMenuItemDescriptor> item = GetMenuItem(i);
        ItemInfo& record = GetCheckedRecord(i);
        record.data = ConstRCPtr<LRefCountedObject>(item.Get());
        record.value = 0.0;
        record.alternate = item->HasItems();
        record.separator = item->IsSeparator();
        SetItemChecked(i, item->IsChecked());
        if (item->IsSeparator()) {
            ++mSeparatorCount;
        }
        mWidestRow = std::max(mWidestRow, GetItemWidth(i));
    }
    // The rows are laid out first with the old width, so that the client rectangle read next
    // matches the new set of rows and separators.
    LayoutRowsFrom(0);
    // The popup is as wide as its widest row beside its borders and bars.
    const RectDouble client = GetLookClientRectOf(-1);
    // What lies between the outer and the client width has to be added to the widest row. A popup
    // 210 wide with a client area of 200 has 10 to add, so a widest row of 170 makes the popup 180
    // wide.
    const std::int32_t nonClient = Truncate(GetRect().width - client.width);
    LayoutAxisPosition position;
    LayoutAxisValue size;
    // The relative part is zeroed, so the width becomes a fixed number of pixels. An empty menu
    // has no widest row and leaves the width as it is.
    if (mWidestRow > 0 && GetPlacement(0, position, size) == S_OK) {
        size.referenceKind = kLayoutReferenceSelf;
        size.referenceName = WString();
        size.relOffset = 0.0f;
        size.absOffset = nonClient + mWidestRow;
        SetPlacement(0, position, size);
    }
    // The popup may just have changed its width, so the rows are placed again before the extent is
    // updated.
    LayoutRowsFrom(0);
    UpdateClientExtent();
    // 1 tells the caller that there was nothing to show; it is not a failure.
    return GetItemControlCount() > 0 && count > 0 ? S_OK : 1;
}

std::int32_t LPopupMenu::GetContentHeight() const
{
    const std::int32_t count = mMenu ? static_cast<std::int32_t>(mMenu->GetItemCount()) : 0;
    // Separators have a height of their own. Six items with two separators, rows of 22 and
    // separators of 8 give 4 * 22 + 2 * 8 = 104.
    return (count - mSeparatorCount) * GetRowHeight() + mSeparatorCount * mSeparatorHeight;
}

bool LPopupMenu::IsRowSelectable(std::int32_t row) const
{
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(row);
    return item && item->IsEnabled() && !item->IsSeparator();
}

ZEKRESULT LPopupMenu::RefreshRow(std::int32_t row, std::int32_t& controlIndex)
{
    const ZEKRESULT result = LCheckedListBox::RefreshRow(row, controlIndex);
    // The base call fills in controlIndex; a negative value means the row has no control at
    // present, and there is nothing more to dress.
    const RCPtr<LMenuListBoxItem> control = controlIndex >= 0 ? GetRow(controlIndex) : nullptr;
    if (FAILED(result) || !control) {
        return result;
    }
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(row);
    const RCPtr<LLabel> hotKey = control->GetHotKeyLabel();
    if (hotKey) {
        // A missing item clears the label, so that no earlier hot-key text stays on the control.
        hotKey->SetText(item ? item->GetHotKeyText() : WString());
    }
    control->SetEnabled(item && item->IsEnabled() && !item->IsSeparator());
    // The check mark of the highlighted row, the pointer's or the keyboard's
    // (both select the row), is drawn in its colours: the on-hover look.
    // Set last: the enabling above has the check box choose its own look.
    if (item && item->IsChecked() && !item->IsSeparator()) {
        control->SetCheckBoxLook(LButton::kLookOn +
                                 (IsItemSelected(row) ? LButton::kStateHover : LButton::kStateNormal));
    }
    return result;
}

// ---------------------------------------------------------------------------
// Item states

void LPopupMenu::UpdateItemStates()
{
    RCPtr<LMenuItemUpdater> updater = mUpdater;
    // The updater is created from the owner once and kept. OpenSubmenu hands the same one to the
    // submenu, so a cascade asks one target.
    if (!updater) {
        const ConstRCPtr<LNotificationReceiver> owner = GetOwner();
        if (auto* control = dynamic_cast<LControl*>(ConstCastRawPointer(owner))) {
            updater = control->CreateMenuItemUpdater();
            mUpdater = updater;
        }
    }
    if (!updater || !mMenu) {
        return;
    }
    const RCPtr<LPopupMenu> self(this);
    DeselectAll();
    // Runs from the last item to the first; with three items the body sees 2, 1, 0. Separators and
    // items with submenus are left out, so the owner is asked about plain commands alone.
    for (std::int32_t i = static_cast<std::int32_t>(mMenu->GetItemCount()); i-- > 0;) {
        const RCPtr<LMenuItemDescriptor> item = GetMenuItem(i);
        if (!item || item->HasItems() || item->IsSeparator()) {
            continue;
        }
        MenuItemState state;
        // The state is filled from the menu before the target sees it, so a target that changes
        // nothing leaves ApplyItemState with nothing to do.
        mMenu->GetItemInfo(static_cast<std::uint32_t>(i), state);
        if (LControl* target = updater->GetControl()) {
            target->UpdateMenuItem(ConstRCPtr<LMenuDescriptor>(mMenu.Get()), static_cast<std::uint32_t>(i),
                                   item->GetNotificationId(), state);
        }
        ApplyItemState(i, state);
    }
}

ZEKRESULT LPopupMenu::ApplyItemState(std::int32_t index, const MenuItemState& state)
{
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    if (!item) {
        return E_INVALIDARG;
    }
    // 1 reports that nothing differed, which spares the row a refresh.
    if (state.enabled == item->IsEnabled() && state.checked == item->IsChecked() && state.label == item->GetLabel()) {
        return 1;
    }
    // Separators keep their enabled and checked states, and an item with a submenu takes the
    // enabled state but no check mark. The mark is stored twice, in the item and in the list box's
    // record, and the two have to stay equal.
    if (!item->IsSeparator()) {
        item->SetEnabled(state.enabled);
        if (!item->HasItems()) {
            item->SetChecked(state.checked);
            SetItemChecked(index, state.checked);
        }
    }
    if (state.label != item->GetLabel()) {
        item->SetLabel(state.label);
        // A new label can change the widest row, so the whole popup is measured again and not just
        // this row.
        RebuildRows();
    }
    RefreshRow(index);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Submenus

void LPopupMenu::ArmTimer()
{
    mTimerStart = ApplicationServices::GetMilliseconds();
    // Arming again restarts the delay but does not request idle calls a second time. DisarmTimer
    // releases once, so requests and releases stay paired.
    if (!mTimerArmed) {
        mTimerArmed = true;
        RequestIdle();
    }
}

void LPopupMenu::DisarmTimer()
{
    if (mTimerArmed) {
        mTimerArmed = false;
        ReleaseIdle();
    }
}

std::int32_t LPopupMenu::RowOfOpenItem() const
{
    if (!mMenu || !mOpenItem) {
        return -1;
    }
    for (std::uint32_t i = 0; i < mMenu->GetItemCount(); ++i) {
        // Items are matched by identity, not by label, so two items that read alike are told
        // apart.
        if (mMenu->GetItem(i).Get() == mOpenItem.Get()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void LPopupMenu::OnSelectionChanged()
{
    const RCPtr<LPopupMenu> self(this);
    // The pointer came back into this submenu: a pending close in the
    // parent is cancelled and its opening row is current again.
    if (LPopupMenu* parent = ParentPopup()) {
        // Passing over other rows of the parent on the way into the submenu may have moved its
        // selection. If item 2 opened this submenu and row 3 is now current there, row 2 is
        // selected again.
        const std::int32_t openRow = parent->RowOfOpenItem();
        if (openRow >= 0 && parent->GetCurrentRow() != openRow) {
            parent->SelectRange(openRow, -1, true);
        }
        parent->DisarmTimer();
    }
    const std::int32_t row = GetCurrentRow();
    // A row can be current without being selected, as after DeselectAll, so both are checked
    // before it counts.
    const RCPtr<LMenuItemDescriptor> item = IsItemSelected(row) ? GetMenuItem(row) : nullptr;
    ShowStatusText(item ? row : -1);
    if (!item) {
        return;
    }
    if (item->HasItems()) {
        if (item.Get() == mOpenItem.Get()) {
            // The selection is back on the row whose submenu is open, so a pending close is
            // dropped.
            DisarmTimer();
        } else if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
            // The delay starts only if the pointer lies on the selected row, so a row reached by
            // the arrow keys does not open by itself. The pointer is given in window coordinates:
            // at (250, 130) with the popup at (200, 100) it becomes (50, 30).
            const PointLong pointer = ConstCastRawPointer(root)->GetPointerPosition();
            const PointDouble origin = GetPositionInRoot();
            if (GetRowAtPoint(
                    PointLong(pointer.x - ToLongCoordinate(origin.x), pointer.y - ToLongCoordinate(origin.y))) == row) {
                ArmTimer();
            }
        }
    } else if (mOpenSubmenu) {
        // A plain row was selected while a submenu is open. The delay leaves the user time to
        // cross it on the way to the submenu; when it runs out, OnIdle closes the submenu.
        ArmTimer();
    }
}

void LPopupMenu::OnIdle()
{
    LCheckedListBox::OnIdle();
    if (!mTimerArmed || ApplicationServices::GetMilliseconds() - mTimerStart <= kSubmenuDelay) {
        return;
    }
    const RCPtr<LPopupMenu> self(this);
    // Closing also disarms the timer, so one arming acts once.
    CloseSubmenu();
    // The row is read when the delay ends, not when it started, so the submenu that opens belongs
    // to the row selected by then.
    const std::int32_t row = GetCurrentRow();
    const RCPtr<LMenuItemDescriptor> item = IsItemSelected(row) ? GetMenuItem(row) : nullptr;
    if (item && item->HasItems()) {
        OpenSubmenu(row);
    }
}

ZEKRESULT LPopupMenu::OpenSubmenu(std::int32_t index)
{
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    if (!item || !item->HasItems()) {
        return E_INVALIDARG;
    }
    // An item a popup of the cascade already shows would open itself again
    // and again.
    for (const LPopupMenu* popup = this; popup; popup = popup->ParentPopup()) {
        if (popup->mMenu.Get() == item.Get()) {
            return E_FAIL;
        }
    }
    const RCPtr<LPopupMenu> self(this);
    CloseSubmenu();
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
    const ConstRCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    if (!factory || !descriptor || !descriptor->GetLayout()) {
        return E_FAIL;
    }
    const ConstRCPtr<LControlDescriptor> childDescriptor =
        LControlFactory::CreateChildDescriptor(descriptor, descriptor->GetLayout()->Clone(), WString(u"submenu"));
    // Held until the method returns, because creating and showing the child can move the focus,
    // and OnConditionsChanged would otherwise take that for leaving the menu.
    const FlagScope suppress(mSuppressClose);
    const RCPtr<LControl> control = ConstCastRCPtr(factory->CreateControl(childDescriptor, ConstRCPtr<LControl>(this)));
    const RCPtr<LPopupMenu> submenu(dynamic_cast<LPopupMenu*>(control.Get()));
    if (!submenu) {
        // The factory may return a control that is not a popup but is already attached here; it is
        // detached so that no stray child stays behind.
        if (control && control->GetParent().Get() == this) {
            control->Detach();
        }
        return E_FAIL;
    }
    mOpenSubmenu = submenu;
    mOpenItem = item;
    // The submenu finds its items through its parent, so it has to be a child of this popup
    // already, and index has to refer to this popup's menu.
    submenu->ShowItemsOfParentItem(index);
    // Both kinds of owner are copied as they are. The ancestor pointer still resolves, since the
    // submenu's chain of parents runs through this popup.
    submenu->mOwner = mOwner;
    submenu->mAncestorOwner = mAncestorOwner;
    submenu->mTransient = mTransient;

    // Beside the row, on the left when the right would leave the window and
    // the left does not; moved up to end at the window's bottom.
    const RectDouble row = GetRowRect(index);
    const PointDouble origin = GetPositionInRoot();
    const std::int64_t px = ToLongCoordinate(origin.x);
    const std::int64_t py = ToLongCoordinate(origin.y);
    PointLong window(0, 0);
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        window = ConstCastRawPointer(root)->GetClientSize();
    }
    const std::int64_t w = ToLongCoordinate(submenu->GetRect().width);
    const std::int64_t h = ToLongCoordinate(submenu->GetRect().height);
    std::int64_t x = Truncate(row.x + row.width);
    // With the popup at 600, its row ending at 150, a submenu 160 wide and a window of 800, the
    // right edge would be 910, so x becomes -160 and the submenu ends at the popup's left edge.
    // When neither side has room it stays on the right.
    if (px + x + w > window.x && px - w >= 0) {
        x = -w;
    }
    std::int64_t y = Truncate(row.y);
    // With the popup at 400, the row at 120, a height of 150 and a window of 600, the bottom would
    // be 670, so y becomes 600 - 400 - 150 = 50. If that would start above the window, the submenu
    // lines up with the popup's top instead.
    if (py + y + h > window.y) {
        y = window.y - py - h;
        if (py + y < 0) {
            y = 0;
        }
    }
    const std::int64_t place[2] = {x, y};
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        if (submenu->GetPlacement(axis, position, size) == S_OK) {
            position.relOffset = 0.0f;
            position.absOffset = static_cast<double>(place[axis]);
            submenu->SetPlacement(axis, position, size);
        }
    }
    // Has to come before the submenu is shown, because becoming shown refreshes the item states
    // and would create another updater.
    submenu->mUpdater = mUpdater;
    submenu->SetVisible(true);
    return S_OK;
}

LPopupMenu* LPopupMenu::SubmenuUnder(const PointLong& point, PointLong& local) const
{
    const PointDouble origin = GetPositionInRoot();
    LPopupMenu* found = nullptr;
    // A deeper submenu lies over the ones it opened from.
    for (LPopupMenu* submenu = mOpenSubmenu.Get(); submenu && submenu->IsVisible();
         submenu = submenu->mOpenSubmenu.Get()) {
        // The point is relative to this popup and is converted for each submenu. With this popup
        // at (100, 50) and the submenu at (250, 70), the point (160, 30) becomes (10, 10).
        const PointDouble at = submenu->GetPositionInRoot();
        const PointLong inside(point.x + ToLongCoordinate(origin.x) - ToLongCoordinate(at.x),
                               point.y + ToLongCoordinate(origin.y) - ToLongCoordinate(at.y));
        const RectDouble& rect = submenu->GetRect();
        if (inside.x >= 0 && inside.y >= 0 && inside.x < rect.width && inside.y < rect.height) {
            // The walk goes on after a hit, so the deepest submenu under the point wins. The
            // caller's local point is written on a hit and otherwise left alone.
            found = submenu;
            local = inside;
        }
    }
    return found;
}

ZEKRESULT LPopupMenu::CloseSubmenu()
{
    DisarmTimer();
    if (mOpenSubmenu) {
        // The member is emptied before anything is hidden, so a nested call made while the submenu
        // closes finds none open and does not close it again.
        const RCPtr<LPopupMenu> submenu = std::move(mOpenSubmenu);
        mOpenSubmenu = nullptr;
        const FlagScope suppress(mSuppressClose);
        // Deeper submenus go first, while the popup they hang from is still in place.
        submenu->CloseSubmenu();
        submenu->SetVisible(false);
        // Hiding may already have removed the submenu from this popup, so the parent is checked
        // before detaching.
        if (submenu->GetParent().Get() == this) {
            submenu->Detach();
        }
    }
    mOpenItem = nullptr;
    return S_OK;
}

ZEKRESULT LPopupMenu::Close()
{
    const RCPtr<LPopupMenu> self(this);
    // Set before anything is hidden, so the loss of focus that follows does not call Close again
    // from OnConditionsChanged.
    mClosed = true;
    if (LPopupMenu* parent = ParentPopup()) {
        // Closing a submenu closes the cascade: the call climbs to the outermost popup, which then
        // takes down the submenus below it.
        return parent->Close();
    }
    DisarmTimer();
    CloseSubmenu();
    ShowStatusText(-1);
    SetVisible(false);
    if (const ConstRCPtr<LControl> parent = GetParent()) {
        // Queued: the popup may be in the middle of its own input handling.
        return ConstCastRawPointer(parent)->QueueChildForRemoval(ConstRCPtr<LControl>(this));
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Showing, keys, focus

ZEKRESULT LPopupMenu::PopUp()
{
    const RCPtr<LPopupMenu> self(this);
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        const PointLong pointer = root->GetPointerPosition();
        // Placed before it is shown, so the popup does not appear at its earlier position first.
        PlaceInRootAt(pointer.x, pointer.y);
    }
    SetVisible(true);
    Detail::BringWindowToFront(*this);
    if (!HasFocus()) {
        RequestFocus(true);
    }
    return S_OK;
}

void LPopupMenu::OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param)
{
    // While the press drags, this popup holds the pointer and gets the moves
    // over its submenus too.
    PointLong local;
    // Both bits have to be set; comparing with the full mask rules out a capture without a drag
    // and the reverse.
    const bool dragging = (GetConditions() & (kCapture | kLeftDrag)) == (kCapture | kLeftDrag);
    const RCPtr<LPopupMenu> submenu(param && dragging ? SubmenuUnder(param->GetPoint(), local) : nullptr);
    if (!submenu) {
        LCheckedListBox::OnPointerMoveHook(param);
        return;
    }
    const RCPtr<LPopupMenu> self(this);
    const std::int32_t row = submenu->GetRowAtPoint(local);
    // Between rows the submenu's selection is cleared, while over a separator or a disabled item
    // it stays on the last row that could be selected.
    if (row < 0) {
        submenu->DeselectAll();
    } else if (submenu->IsRowSelectable(row)) {
        submenu->SelectRange(row, -1, true);
    }
}

void LPopupMenu::OnLeftButtonUp(const ConstRCPtr<LMouseButtonParam>& param)
{
    PointLong local;
    // Serves the press, drag and release gesture: the popup that got the press also gets the
    // release, even when it happens over a submenu.
    const RCPtr<LPopupMenu> submenu(param ? SubmenuUnder(param->GetPoint(), local) : nullptr);
    if (!submenu) {
        LCheckedListBox::OnLeftButtonUp(param);
        return;
    }
    const RCPtr<LPopupMenu> self(this);
    const std::int32_t row = submenu->GetRowAtPoint(local);
    if (row >= 0 && submenu->IsRowSelectable(row)) {
        submenu->SelectRange(row, -1, true);
        // The qualified call picks the list box's activation by row number, not the popup's own
        // ActivateItem, which takes an item.
        submenu->LListBox::ActivateItem(row);
    }
}

ZEKRESULT LPopupMenu::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return 1;
    }
    const RCPtr<LPopupMenu> self(this);
    const std::uint32_t code = key->GetKeyCode().code;
    // The comparison covers the whole code with no modifiers, so Ctrl+Left does not match. Closing
    // through the parent hides and detaches this very popup, which the local reference keeps
    // alive.
    if (code == KeyCode(VirtualKey::kLeft, 0).code && IsSubmenu()) {
        ParentPopup()->CloseSubmenu();
        return S_OK;
    }
    if (code == KeyCode(VirtualKey::kRight, 0).code) {
        const std::int32_t row = GetCurrentRow();
        const RCPtr<LMenuItemDescriptor> item = GetMenuItem(row);
        if (item && item->HasItems()) {
            // If the submenu is open already, the key just moves into it by selecting its first
            // row. A current row without a submenu lets Right fall through to the list box.
            if (item.Get() != mOpenItem.Get()) {
                OpenSubmenu(row);
            }
            if (mOpenSubmenu && mOpenSubmenu->GetItemCount() > 0) {
                mOpenSubmenu->SelectRange(0, -1, true);
            }
            return S_OK;
        }
    }
    if (code == KeyCode(VirtualKey::kEscape, 0).code) {
        if (mTransient && !mClosed) {
            Close();
            return S_OK;
        }
        // A menu that does not close itself leaves Escape to its holder.
        return 1;
    }
    return LCheckedListBox::OnKeyDown(key);
}

ZEKRESULT LPopupMenu::ReleaseCircularReferences()
{
    // These references can form loops, such as an owner that holds the popup it is held by. They
    // are dropped before the base releases its own.
    mOwner = nullptr;
    mOpenSubmenu = nullptr;
    mOpenItem = nullptr;
    mMenu = nullptr;
    return LCheckedListBox::ReleaseCircularReferences();
}

ZEKRESULT LPopupMenu::RequestFocus(bool forward)
{
    // A press on a row passes its focus request up to the popup, which
    // holds the focus already: that must not close the menu.
    mSuppressClose = false;
    return LCheckedListBox::RequestFocus(forward);
}

void LPopupMenu::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    const RCPtr<LPopupMenu> self(this);
    LCheckedListBox::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    // Both branches act on a change, not on a state, so other condition changes while the menu is
    // shown do not ask the owner again. A hidden submenu is left to its parent, which closes it.
    if ((now & kShown) != 0 && (before & kShown) == 0) {
        UpdateItemStates();
    } else if ((now & kShown) == 0 && (before & kShown) != 0 && !IsSubmenu()) {
        CloseSubmenu();
    }
    // Losing the focus closes a transient menu; focus moves inside the
    // cascade (a submenu opening or closing) are suppressed.
    if (mTransient && !mClosed && !IsSubmenu() && !mSuppressClose && (now & (kHasFocus | kContainsFocus)) == 0 &&
        (before & (kHasFocus | kContainsFocus)) != 0 && IsVisible() && GetRect().width > 0 && GetRect().height > 0) {
        Close();
    }
}

// ---------------------------------------------------------------------------
// Activation

bool LPopupMenu::OnItemActivating()
{
    const std::int32_t row = GetCurrentRow();
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(row);
    if (!item) {
        return false;
    }
    const RCPtr<LPopupMenu> self(this);
    // An item that has both a submenu and a notification id counts as a command and goes on to
    // ActivateItem.
    if (item->HasItems() && item->GetNotificationId().IsEmpty()) {
        // Opening a submenu activates nothing: the popup and its new
        // submenu stay shown.
        if (item.Get() != mOpenItem.Get() && OpenSubmenu(row) == S_OK && mOpenSubmenu &&
            mOpenSubmenu->GetItemCount() > 0) {
            mOpenSubmenu->SelectRange(0, -1, true);
        }
        return false;
    }
    if (LPopupMenu* parent = ParentPopup()) {
        // Keeps the parent popup from closing on focus changes during the activation; its next
        // RequestFocus clears the flag.
        parent->mSuppressClose = true;
    }
    ActivateItem(item);
    return true;
}

void LPopupMenu::ActivateItem(const RCPtr<LMenuItemDescriptor>& item)
{
    if (!item) {
        return;
    }
    const RCPtr<LPopupMenu> self(this);
    const std::int32_t row = GetCurrentRow();
    // The index is sent along with the command. It is -1 when the current row does not fall inside
    // the menu.
    const std::int32_t index = mMenu && row >= 0 && row < static_cast<std::int32_t>(mMenu->GetItemCount()) ? row : -1;
    // A menu of a menu bar closes and the bar gives the focus back to where
    // it was when the menu opened, before the command runs.
    for (ConstRCPtr<LControl> control = GetParent(); control; control = control->GetParent()) {
        if (auto* bar = dynamic_cast<LMainMenu*>(ConstCastRawPointer(control))) {
            bar->CloseMenuAndReturnFocus();
            break;
        }
    }
    if (mTransient && !mClosed) {
        // Hidden but not yet closed: the command runs without the menu in view, while the popup
        // stays in the tree so that GetOwner below can still find the owner through its parents.
        SetVisible(false);
    }
    if (const ConstRCPtr<LNotificationReceiver> owner = GetOwner()) {
        const RCPtr<LPopupMenu> outermost(OutermostPopup());
        // Sent by the outermost popup before the command itself, so a listener can register there
        // once and hear of activations in submenus too.
        outermost->Distribute(LNotification::Create(u"NID_ITEM_ACTIVATED"));
        const ConstRCPtr<LMenuActivationParam> param =
            LMenuActivationParam::Create(ConstRCPtr<LRefCountedObject>(mMenu.Get()), index);
        // An item without an id sends no command; the general notification above is all that goes
        // out.
        if (!item->GetNotificationId().IsEmpty()) {
            const ConstRCPtr<LNotification> notification =
                LNotification::Create(item->GetNotificationId().GetString(), param);
            ConstCastRawPointer(owner)->ReceiveNotification(ConstRCPtr<LNotificationDistributor>(), notification);
        }
    }
    // Checked again because the command's handler may have closed the menu itself.
    if (mTransient && !mClosed) {
        Close();
    }
}

void LPopupMenu::ShowStatusText(std::int32_t row)
{
    IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return;
    }
    // Row -1 yields no item and so takes the text down. mShowingStatus limits the restoring to a
    // text this popup put up, so a menu that showed none leaves the status line alone.
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(row);
    if (item && !item->GetStatusText().IsEmpty()) {
        application->ShowStatusText(item->GetStatusText(), false);
        mShowingStatus = true;
    } else if (mShowingStatus) {
        application->RestoreStatusText(false);
        mShowingStatus = false;
    }
}

} // namespace ZEK
