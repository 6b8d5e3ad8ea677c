/*
 * Implements the base control, a node of a tree that is built from descriptors, painted through
 * weighted looks, hit-tested and redrawn by requests that climb to the root window. RunCreation
 * sets up a new control in a fixed order; calling CreateFromDescriptor again on a finished control
 * swaps its skin while keeping text, state and matching children. The child list keeps lazily
 * sorted paint and tab orders, which Paint and HitTest rely on. Each control also counts the
 * unclipped controls below it, and every change of the tree or of a clip flag has to keep that
 * count right.
 */
#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/ToolTip.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/Utilities/Rounding.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace ZEK {

namespace {

// Widths and heights up to this size count as empty when clips are intersected, so a rounding
// residue is not handled as an area to draw.
constexpr double kEpsilon = 2.220446049250313e-16;

// Same buffer, or equal text case-sensitively.
bool SameName(const WString& a, const WString& b)
{
    return a.GetBuffer().Get() == b.GetBuffer().Get() || a == b;
}

// The application's control factory; null without an application object.
ConstRCPtr<LControlFactory> AppControlFactory()
{
    const IApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetControlFactory() : ConstRCPtr<LControlFactory>();
}

} // namespace

// ---------------------------------------------------------------------------
// Menu-item updater

LMenuItemUpdater::LMenuItemUpdater(LControl* control) : mControl(control) {}

// Called while the control lets go of its updater: whoever still holds the updater then finds a
// null control instead of a pointer to one that is gone.
void LMenuItemUpdater::ClearControl()
{
    mControl = nullptr;
}

// ---------------------------------------------------------------------------
// Child list

void LControl::ChildControlList::CheckOrder(std::uint32_t index, std::uint32_t order, bool constForm) const
{
    // Line numbers are those of the two forms' own throw sites.
    if (index >= GetCount()) {
        if (constForm) {
            ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LControl::ChildControlList::GetAt"));
        }
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LControl::ChildControlList::GetAt"));
    }
    // kTabOrder is the highest order accepted. OrderedIndex relies on this check and on the one
    // above, since it indexes its arrays without testing.
    if (order > kTabOrder) {
        if (constForm) {
            ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LControl::ChildControlList::GetAt"));
        }
        ThrowRuntimeError(ExceptionText("Runtime Error", {}, "ZEK::LControl::ChildControlList::GetAt"));
    }
}

// Turns a position in the wanted order into an index of mChildren. Sorting is put off until an
// ordered access finds that the change stamp has moved; insertion order never needs it. Example:
// three clipped, undocked children with z-orders 5, 0 and 3 give mPaintOrder [1, 2, 0], so paint
// position 0 is child 1.
std::uint32_t LControl::ChildControlList::OrderedIndex(std::uint32_t index, std::uint32_t order)
{
    if (order == kInsertionOrder) {
        return index;
    }
    if (mChangeStamp != mSortedStamp) {
        SortOrders();
    }
    return order == kPaintOrder ? mPaintOrder[index] : mTabOrder[index];
}

const RCPtr<LControl>& LControl::ChildControlList::GetAt(std::uint32_t index, std::uint32_t order)
{
    CheckOrder(index, order, false);
    return mChildren[OrderedIndex(index, order)];
}

ConstRCPtr<LControl> LControl::ChildControlList::GetAt(std::uint32_t index, std::uint32_t order) const
{
    CheckOrder(index, order, true);
    // Constness is cast away because the lookup may have to sort first: even a const read can
    // rewrite the two order arrays.
    return const_cast<ChildControlList*>(this)
        ->mChildren[const_cast<ChildControlList*>(this)->OrderedIndex(index, order)];
}

// Rebuilds both index arrays; mChildren itself stays in insertion order, on which layout
// references and child indices depend.
void LControl::ChildControlList::SortOrders()
{
    const std::uint32_t count = GetCount();
    mTabOrder.resize(count);
    mPaintOrder.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        mTabOrder[i] = i;
        mPaintOrder[i] = i;
    }
    if (count > 1) {
        // Clipped children come first, then those docked on fewer axes, then lower z-orders, then
        // earlier ones. Docking outranks z-order: a clipped undocked child with z 50 has the key
        // (0, 0, 50, i) and still precedes one docked on one axis with z 9, (0, 1, 9, i). Paint
        // needs this grouping to walk the children in consecutive runs. The index at the end makes
        // keys unique, so the unstable std::sort gives a fixed result.
        const auto paintKey = [this](std::uint32_t i) {
            const LControl& c = *mChildren[i];
            const int unclipped = c.IsClipped() ? 0 : 1;
            const int docked = (c.IsDocked(true) ? 1 : 0) + (c.IsDocked(false) ? 1 : 0);
            const std::int32_t z = c.mLayout ? c.mLayout->zOrder : 0;
            return std::tuple<int, int, std::int32_t, std::uint32_t>(unclipped, docked, z, i);
        };
        std::sort(mPaintOrder.begin(), mPaintOrder.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return paintKey(a) < paintKey(b); });
        // Equal tab stops keep insertion order through the index; a child without a layout counts
        // as tab stop 0.
        const auto tabKey = [this](std::uint32_t i) {
            const LControl& c = *mChildren[i];
            return std::pair<std::int32_t, std::uint32_t>(c.mLayout ? c.mLayout->tabStop : 0, i);
        };
        std::sort(mTabOrder.begin(), mTabOrder.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return tabKey(a) < tabKey(b); });
    }
    // The arrays count as current until the stamp moves again. Code that changes a sort key
    // without adding or removing a child must therefore call Touch, as SetClip does.
    mSortedStamp = mChangeStamp;
}

LControl* LControl::ChildControlList::Find(const WString& name) const
{
    // Names are unique among the children, so the first match is the one.
    const std::size_t count = mChildren.size();
    // Only a hint, tried at the next position first and then at the last hit. Children asked for
    // in insertion order are found at once: after a hit at 4 the next name is tried at 5. The hint
    // may be stale after a removal, but each probe checks the range and compares the name, which
    // is why relaxed ordering is enough.
    const std::size_t last = mFoundAt.load(std::memory_order_relaxed);
    for (const std::size_t i : {last + 1, last}) {
        if (i < count && SameName(mChildren[i]->mName, name)) {
            mFoundAt.store(i, std::memory_order_relaxed);
            return mChildren[i].Get();
        }
    }
    for (std::size_t i = count; i-- > 0;) {
        if (SameName(mChildren[i]->mName, name)) {
            mFoundAt.store(i, std::memory_order_relaxed);
            return mChildren[i].Get();
        }
    }
    return nullptr;
}

// Links child to the owner: E_INVALIDARG for null, E_FAIL with nothing changed when a sibling
// already has the name. It does not take the child from an earlier parent; SetParent does that
// first.
ZEKRESULT LControl::ChildControlList::Add(LControl* child)
{
    if (!child) {
        return E_INVALIDARG;
    }
    if (Find(child->mName)) {
        return E_FAIL;
    }
    // The count covers everything unclipped below the owner, so the child brings its own count
    // plus one if it is unclipped itself. An unclipped child with two unclipped descendants adds 3
    // to the owner and to each of its ancestors.
    mOwner->AddUnclipped(child->mUnclippedCount);
    if (!child->IsClipped()) {
        mOwner->AddUnclipped(1);
    }
    child->mParent = mOwner;
    // Balanced by the -1 in Remove: one adjustment goes with each child whose mParent points to
    // the owner.
    mOwner->AdjustInternalReferences(1);
    mChildren.emplace_back(child);
    ++mChangeStamp;
    return S_OK;
}

// Takes child out and returns the index it had, or -1 when it is not in the list. Whatever needs
// the child's way up the tree is undone before mParent is cleared; OnChildRemoved runs last, when
// the list no longer contains the child.
std::int32_t LControl::ChildControlList::Remove(LControl* child)
{
    std::int32_t index = -1;
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (mChildren[i].Get() == child) {
            index = static_cast<std::int32_t>(i);
            break;
        }
    }
    if (index < 0) {
        return -1;
    }
    // A drag's links (drop target, auto-scroll target) would keep the child
    // and its partners alive in a cycle once it leaves the tree; its idle
    // requests are released while it still reaches its root window.
    child->ResetDragState();
    // A motion of the owner aimed at this child ends here; otherwise its target would go on
    // referring to a control outside the tree.
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        if (mOwner->mAxisMotions[axis].target.Get() == child) {
            mOwner->StopAxisMotion(axis);
        }
    }
    // The mirror image of Add. It comes out right only because a clip flag changed in between has
    // adjusted the owner's count at that time.
    mOwner->AddUnclipped(-child->mUnclippedCount);
    if (!child->IsClipped()) {
        mOwner->AddUnclipped(-1);
    }
    // The child reference is released last: the child may be its last holder's.
    RCPtr<LControl> held = std::move(mChildren[static_cast<std::size_t>(index)]);
    mOwner->AdjustInternalReferences(-1);
    child->mParent = nullptr;
    mChildren.erase(mChildren.begin() + index);
    ++mChangeStamp;
    mOwner->OnChildRemoved(held, index);
    held = nullptr;
    return index;
}

bool LControl::ChildControlList::RemoveAll()
{
    const bool wasEmpty = mChildren.empty();
    // The list is read anew in each round, since Remove calls OnChildRemoved, which may change it.
    // Going from the back spares the remaining children a shift. The result tells whether there
    // was nothing to remove.
    while (!mChildren.empty()) {
        Remove(mChildren.back().Get());
    }
    return wasEmpty;
}

// Renames child and the layout references to it. 1 when the name is the same already, E_FAIL when
// a sibling has it, E_INVALIDARG for null or for a control that is not in this list; in these
// cases nothing changes.
ZEKRESULT LControl::ChildControlList::RenameChild(LControl* child, const WString& newName)
{
    if (!child) {
        return E_INVALIDARG;
    }
    if (SameName(child->mName, newName)) {
        return 1;
    }
    std::int32_t index = -1;
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        LControl* c = mChildren[i].Get();
        if (c != child && SameName(c->mName, newName)) {
            return E_FAIL;
        }
        if (c == child) {
            index = static_cast<std::int32_t>(i);
        }
    }
    if (index < 0) {
        return E_INVALIDARG;
    }
    const WString oldName = child->mName;
    child->mName = newName;
    // Only siblings added after the child have their references rewritten.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < mChildren.size(); ++i) {
        LLayoutDescriptor* layout = mChildren[i]->mLayout.Get();
        if (!layout) {
            continue;
        }
        for (WString* reference : {&layout->xPosition.referenceName, &layout->yPosition.referenceName,
                                   &layout->xSize.referenceName, &layout->ySize.referenceName}) {
            // An empty old name must not match: every reference left empty would otherwise start
            // to point at the renamed child.
            if (!oldName.IsEmpty() && *reference == oldName) {
                *reference = newName;
            }
        }
    }
    return S_OK;
}

// The position is counted in the given order, so for paint or tab order it is not an index into
// the insertion order. Returns -1 when the control is not a child.
std::int32_t LControl::ChildControlList::IndexOf(const LControl* child, std::uint32_t order)
{
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = count; i-- > 0;) {
        if (GetAt(i, order).Get() == child) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Construction and teardown

LControl::LControl(const ConstRCPtr<LControl>& parent, const WString& name)
    : mName(name), mLayout(ConstCastRCPtr(LLayoutDescriptor::Create())), mChildren(this)
{
    mConditionsParam = LConditionsParam::Create(0, 0, PointDouble());
    if (parent) {
        SetParent(parent);
    }
}

LControl::LControl(const WString& name) : LControl(nullptr, name) {}

LControl::~LControl() = default;

// Cuts the links through which the control and its partners keep one another alive: clients, menu
// updater, drag targets, children and registrations. It has to be run explicitly, because a
// destructor would never be reached while such a cycle holds.
ZEKRESULT LControl::ReleaseCircularReferences()
{
    DisconnectAllClients();
    if (mMenuItemUpdater) {
        // Moved into a local so that the updater outlives the member and its back pointer can
        // still be cleared.
        RCPtr<LMenuItemUpdater> updater = std::move(mMenuItemUpdater);
        AdjustInternalReferences(-1);
        updater->ClearControl();
    }
    ResetDragState();
    mChildren.RemoveAll();
    UnregisterFromAll();
    return CircularReferencesReleased();
}

// ---------------------------------------------------------------------------
// Notifications

void LControl::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // mCreated is set at the very end of RunCreation and mHandler is made in Initialize, so
    // notifications arriving earlier are dropped rather than handled by a half-built control.
    if (!mCreated || !mHandler) {
        return;
    }
    mHandler->HandleNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LControl::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              NotificationID id)
{
    if (mHandler) {
        mHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LNotificationClient::UnregisterForNotification(distributorRCPtr, id);
}

// Adds a direct handler for an id that the notification table already knows. An unknown, null or
// empty id gives E_FAIL, as does a call before Initialize has made the handler object.
ZEKRESULT LControl::AddHandler(NotificationHandler::Handler handler, const WChar* id)
{
    if (!mHandler || !id || !*id) {
        return E_FAIL;
    }
    {
        // Guards the table lookup only; the lock is released at the end of this block, before the
        // handler is added.
        Mutex::Locker locker(LNotification::GetNotificationLock());
        if (LNotification::GetNotificationIDTable().Find(WString(id), true) < 0) {
            return E_FAIL;
        }
    }
    return mHandler->AddDirectHandler(handler, LNotification::RegisterNotificationID(id));
}

// ---------------------------------------------------------------------------
// Tree

ConstRCPtr<LControl> LControl::GetChildAt(std::uint32_t index) const
{
    // The list's own GetAt throws for an index out of range; callers here get null instead.
    if (index >= mChildren.GetCount()) {
        return ConstRCPtr<LControl>();
    }
    return mChildren.GetAt(index, kInsertionOrder);
}

RCPtr<LControl> LControl::GetChild(const WString& name) const
{
    return RCPtr<LControl>(mChildren.Find(name));
}

// Also builds children on demand: CreateChildren leaves out sub-controls marked DEFER_CREATE, and
// the first request by name creates them here from the stored descriptor. The child is looked up
// again at the end, so null means that none of that name reached the list.
RCPtr<LControl> LControl::GetOrCreateChild(const WString& name)
{
    if (RCPtr<LControl> child = GetChild(name)) {
        return child;
    }
    const ConstRCPtr<LControlFactory> factory = AppControlFactory();
    if (!mDescriptor || !factory) {
        return RCPtr<LControl>();
    }
    const auto& subControls = mDescriptor->GetSubControls();
    for (std::uint32_t i = 0; subControls && i < subControls->GetCount(); ++i) {
        const ConstRCPtr<LControlDescriptor>& sub = *subControls->GetAt(i);
        if (sub && sub->GetName() == name) {
            factory->CreateControl(sub, ConstRCPtr<LControl>(this));
            break;
        }
    }
    return GetChild(name);
}

std::int32_t LControl::IndexOfChild(const LControl* child, std::uint32_t order)
{
    return mChildren.IndexOf(child, order);
}

ZEKRESULT LControl::AddChild(const ConstRCPtr<LControl>& child)
{
    if (!child || child.Get() == this) {
        return E_INVALIDARG;
    }
    const ZEKRESULT result = ConstCastRawPointer(child)->SetParent(ConstRCPtr<LControl>(this));
    // SetParent answers 1 for a control that is already a child here; for the caller of AddChild
    // that is a success.
    return result == 1 ? S_OK : result;
}

// Moves the control under newParent, or out of the tree for null. 1 when the parent stays the
// same, E_FAIL with the control left where it was when the new parent has a child of its name,
// else S_OK.
ZEKRESULT LControl::SetParent(const ConstRCPtr<LControl>& newParent)
{
    if (newParent.Get() == mParent.Get()) {
        return 1;
    }
    // A parent refuses a second child of one name; refusing before leaving
    // the old parent keeps the control in the tree instead of orphaning it.
    // A child queued for removal is gone first: its name is free again.
    LControl* parent = ConstCastRawPointer(newParent);
    if (parent) {
        parent->ProcessRemovalQueue();
        if (parent->mChildren.Find(mName)) {
            return E_FAIL;
        }
    }
    RCPtr<LControl> keepAlive;
    if (mParent) {
        // The old parent may hold the last reference. Without this one, Remove could destroy the
        // control before it is added to its new parent.
        keepAlive = this;
        // Requested while the control still has its old parent, because the request travels up
        // through the parents to the root window.
        InvalidateRectWithClip(RectDouble(0, 0, mRect.width, mRect.height), IsClipped());
        ConstCastRawPointer(mParent)->mChildren.Remove(this);
    } else {
        // The root window is looked up at the top of the tree, so a control that stops being the
        // top gives up its own reference.
        mRootWindow = nullptr;
    }
    if (parent) {
        parent->mChildren.Add(this);
    }
    return S_OK;
}

ConstRCPtr<LControl> LControl::GetRootControl() const
{
    const LControl* control = this;
    while (control->mParent) {
        control = control->mParent.Get();
    }
    return ConstRCPtr<LControl>(control);
}

// Walks to the top of the tree, whose mRootWindow is the one that counts. The raw pointer carries
// no reference; use GetRootWindow to keep the window. Null when the tree is not attached to a
// window.
const LRootWindow* LControl::PeekRootWindow() const
{
    const LControl* control = this;
    while (control->mParent) {
        control = control->mParent.Get();
    }
    return control->mRootWindow.Get();
}

ConstRCPtr<LRootWindow> LControl::GetRootWindow() const
{
    return ConstRCPtr<LRootWindow>(PeekRootWindow());
}

ZEKRESULT LControl::SetRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    // Only the top control of a tree may be given a window; a child reaches it through its
    // parents.
    if (mParent) {
        return E_FAIL;
    }
    mRootWindow = rootWindow;
    if (mRootWindow) {
        ConstCastRawPointer(mRootWindow)->SetCaption(mLabelText);
        ProcessRootWindowAquired();
    }
    return S_OK;
}

// Hides a direct child now and takes it out later, in ProcessRemovalQueue. Until then it is still
// in the list and still occupies its name, which is why SetParent empties the new parent's queue
// before it checks names.
ZEKRESULT LControl::QueueChildForRemoval(const ConstRCPtr<LControl>& child)
{
    if (!child || child->mParent.Get() != this) {
        return E_INVALIDARG;
    }
    LControl* c = ConstCastRawPointer(child);
    if (c->mCapture) {
        c->EndCapture();
    }
    c->SetVisible(false);
    mPendingRemovals.emplace_back(c);
    // One idle request serves the whole queue, so it is made for the first entry only.
    // ProcessRemovalQueue releases it once after the queue has run empty.
    if (mPendingRemovals.size() == 1) {
        RequestIdle();
    }
    return S_OK;
}

ZEKRESULT LControl::ProcessRemovalQueue()
{
    if (mPendingRemovals.empty()) {
        return S_OK;
    }
    while (!mPendingRemovals.empty()) {
        // The entry is erased only after Detach. While a child is being detached the queue is
        // therefore not empty, so another child queued meanwhile makes it 2 long, causes no second
        // idle request and is handled by this same loop.
        RCPtr<LControl> control = mPendingRemovals.front();
        control->Detach();
        mPendingRemovals.erase(mPendingRemovals.begin());
    }
    ReleaseIdle();
    return S_OK;
}

// Takes the control out of its tree, or the top control off its window. Hiding, clipping, capture,
// drag and idle requests are settled first, while the root window can still be reached. The layout
// is left hidden and clipped, so a control to be used again has to be shown again.
ZEKRESULT LControl::Detach()
{
    if (!mParent) {
        Deactivate();
    }
    SetVisible(false);
    SetClip(true);
    if (mCapture) {
        EndCapture();
    }
    ResetDragState();
    ReleaseAllIdle();
    if (mParent) {
        return SetParent(nullptr);
    }
    mRootWindow = nullptr;
    return S_OK;
}

void LControl::Deactivate()
{
    // Passes the call down, last child first, and holds a reference to each child for the length
    // of its call.
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        RCPtr<LControl> child = mChildren.GetAt(i);
        child->Deactivate();
    }
}

void LControl::OnChildRemoved(const ConstRCPtr<LControl>&, std::int32_t) {}

// mUnclippedCount holds the number of unclipped controls below a control, not counting itself, so
// a change has to reach this control and every ancestor. A count of 0 lets painting and redraw
// requests skip a search of the subtree.
void LControl::AddUnclipped(std::int32_t delta)
{
    for (LControl* c = this; c; c = ConstCastRawPointer(c->mParent)) {
        c->mUnclippedCount += delta;
    }
}

// ---------------------------------------------------------------------------
// State

void LControl::SetRect(const RectDouble& rect)
{
    // Stores the rectangle and sizes the looks, but requests neither a layout nor a redraw. The
    // whole-number size is worked out from a rectangle at (0, 0), so the control's position has no
    // influence on it.
    mRect = rect;
    const RectLong whole = RectDouble(0, 0, ClampToExactRange(rect.width), ClampToExactRange(rect.height)).ToRectLong();
    for (const RCPtr<LLook>& look : mLooks) {
        if (look) {
            look->SetSize(whole.width, whole.height);
        }
    }
}

bool LControl::IsClipped() const
{
    // Without a layout a control counts as clipped; the queries below likewise take it as
    // undocked, visible and enabled.
    return !mLayout || mLayout->clip;
}

bool LControl::IsDocked(bool xAxis) const
{
    return mLayout && (xAxis ? mLayout->xDocked : mLayout->yDocked);
}

bool LControl::IsVisible() const
{
    return !mLayout || mLayout->visible;
}

bool LControl::IsEnabled() const
{
    return !mLayout || mLayout->enabled;
}

bool LControl::IsShown() const
{
    // Every ancestor must be visible and have an area too. The form !(x > 0) also turns down a NaN
    // size, which x <= 0 would let through.
    for (const LControl* c = this; c; c = c->mParent.Get()) {
        if (!c->IsVisible() || !(c->mRect.width > 0) || !(c->mRect.height > 0)) {
            return false;
        }
    }
    return true;
}

bool LControl::IsEnabledWithAncestors() const
{
    for (const LControl* c = this; c; c = c->mParent.Get()) {
        if (!c->IsEnabled()) {
            return false;
        }
    }
    return true;
}

std::uint32_t LControl::GetConditions() const
{
    std::uint32_t flags = 0;
    // The place in this array is the bit number, from mHasFocus at bit 0 to mRightDrag at bit 9,
    // so the order must not change. Focus, hover and the left button down set bits 0, 2 and 4,
    // which is 0x15, before the derived flags below are added.
    const bool bits[] = {mHasFocus,   mContainsFocus, mHover,    mCapture,    mLeftDown,
                         mMiddleDown, mRightDown,     mLeftDrag, mMiddleDrag, mRightDrag};
    for (std::uint32_t i = 0; i < 10; ++i) {
        if (bits[i]) {
            flags |= 1u << i;
        }
    }
    if (IsEnabledWithAncestors()) {
        flags |= kEnabled;
    }
    if (IsShown()) {
        flags |= kShown;
    }
    // This flag covers real hover as well as hover set by SetHoverForced, while the hover bit
    // above stays with the real one.
    if (mHover || mHoverForced) {
        flags |= kHoverOrForced;
    }
    return flags;
}

void LControl::SetHoverForced(bool forced)
{
    if (forced == mHoverForced) {
        return;
    }
    mHoverForced = forced;
    UpdateConditions();
}

void LControl::OnConditionsChanged(const ConstRCPtr<LConditionsParam>&) {}

// Changes the clip flag and returns the state that holds afterwards, true without a layout. Both
// redraw requests are made while the control is unclipped, before the change or after it, because
// what lies outside the parent needs repainting in either case and a clipped request would cut it
// off.
bool LControl::SetClip(bool clip)
{
    if (!mLayout || mLayout->clip == clip) {
        return IsClipped();
    }
    const RectDouble area(0, 0, mRect.width, mRect.height);
    if (clip) {
        InvalidateRectWithClip(area, false);
    }
    mLayout->clip = clip;
    if (mParent) {
        LControl* parent = ConstCastRawPointer(mParent);
        // The flag is a key of the parent's paint order and is counted by the ancestors. Without
        // these two updates Paint would find the child in the wrong group and could miss it among
        // the unclipped ones.
        parent->mChildren.Touch();
        parent->AddUnclipped(clip ? -1 : 1);
    }
    if (!clip) {
        InvalidateRectWithClip(area, false);
    }
    return clip;
}

bool LControl::CanAcceptFiles(const WStringArray& files) const
{
    // The base control takes no files itself and asks its parent; at the top of the tree the
    // answer is no.
    return mParent ? mParent->CanAcceptFiles(files) : false;
}

ZEKRESULT LControl::AcceptFiles(const WStringArray& files)
{
    // Follows the same way up as CanAcceptFiles; 1 means that no control took the files.
    return mParent ? ConstCastRawPointer(mParent)->AcceptFiles(files) : 1;
}

// ---------------------------------------------------------------------------
// Keys, focus and edits

KeyCode LControl::GetFirstKeyCode(const WString& command) const
{
    const LKeyBindingMap::KeyCodeArray keys = mKeyBindings.GetKeyCodes(command);
    // A command without keys yields a code with only the top bit set, so the caller has to test
    // for that value before using the result.
    if (keys.GetCount() == 0) {
        KeyCode none;
        none.code = 0x80000000u;
        return none;
    }
    return *keys.GetAt(0);
}

bool LControl::HasKeyBinding(const WString& command) const
{
    return mKeyBindings.HasCommand(command);
}

ConstRCPtr<LControl> LControl::GetEditTarget() const
{
    // The search starts with the control itself, so the nearest edit target wins.
    for (const LControl* c = this; c; c = c->mParent.Get()) {
        if (c->IsEditTarget()) {
            return ConstRCPtr<LControl>(c);
        }
    }
    return ConstRCPtr<LControl>();
}

bool LControl::CanPerformEdit(std::int32_t) const
{
    return false;
}

ZEKRESULT LControl::PerformEdit(std::int32_t)
{
    ThrowLogicError(
        ExceptionText("Logic Error", {"LControl::PerformEdit must be overridden"}, "ZEK::LControl::PerformEdit"));
}

// ---------------------------------------------------------------------------
// Creation

WString LControl::DescriptorName(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    return descriptor && descriptor->GetIdentifier() ? descriptor->GetName() : WString();
}

// The order matters. CreateFromDescriptor reads the label from the string table, so the table
// comes first; the control has its own layout before its children are built; Initialize then makes
// the handler and reads create parameters. mCreated comes last because it opens
// ReceiveNotification and makes any later CreateFromDescriptor count as a reapplication.
void LControl::RunCreation(const ConstRCPtr<LControlDescriptor>& descriptor, const ConstRCPtr<LRootWindow>& rootWindow)
{
    mRootWindow = rootWindow;
    SetStringTableFromDescriptor(descriptor);
    CreateFromDescriptor(descriptor);
    CreateChildren(descriptor);
    Initialize();
    OnCreated();
    mCreated = true;
}

void LControl::AbandonCreation() noexcept
{
    try {
        // Detach can drop the parent's reference to the control; this one keeps it alive for the
        // release that follows.
        const RCPtr<LControl> self(this);
        Detach();
        ReleaseCircularReferences();
    } catch (...) {
        // The creation's own failure is the one reported.
    }
}

void LControl::SetStringTableFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor || !descriptor->GetStringTable()) {
        mStringTable = nullptr;
        return;
    }
    const LStringTable& source = *descriptor->GetStringTable();
    // The control gets a table object of its own, so choosing another locale for it leaves the
    // descriptor's table as it is. English is the secondary locale whatever the source had.
    RCPtr<LStringTable> table(new LStringTable(source.GetEntries()));
    table->SetCurrentLocale(source.GetCurrentLocale());
    table->SetSecondaryLocale(LStringTable::kEnglish);
    mStringTable = table;
}

// Switches a living control to a new descriptor's texts. The tool tip is replaced here, the label
// is returned for the caller to set. If the control shows the old table's text of some id, the new
// table's text of that id comes back: a control showing "Close", found under CLOSE, gets the new
// CLOSE text. Text found under no id is kept.
WString LControl::TakeStringTableTexts(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    const ConstRCPtr<LStringTable> before = mStringTable;
    SetStringTableFromDescriptor(descriptor);
    if (before && mStringTable) {
        // The control goes on in the language it runs in.
        ConstCastRawPointer(mStringTable)->SetCurrentLocale(before->GetCurrentLocale());
    }
    // The id whose text the control shows: "LABEL" first (its text without
    // a table, or without the id, is the empty one it was made with), else
    // the first id with that text.
    const auto textOf = [](const ConstRCPtr<LStringTable>& table, const WChar* id) {
        WString text;
        if (table) {
            table->GetString(id, text);
        }
        return text;
    };
    WString shownId;
    if (textOf(before, u"LABEL") == mLabelText) {
        shownId = WString(u"LABEL");
    } else if (before) {
        LStringTable::StringPairArray pairs;
        before->GetAllStrings(pairs);
        // The loop ends at the first id whose text matches; when several ids share a text, the
        // first one stands for it.
        for (std::uint32_t i = 0; i < pairs.GetCount() && shownId.IsEmpty(); ++i) {
            if (pairs.GetAt(i)->second == mLabelText) {
                shownId = pairs.GetAt(i)->first;
            }
        }
    }
    // Only a tool tip that still equals the old table's text follows the new table; any other text
    // stays.
    if (textOf(before, u"TOOLTIP") == mToolTipText) {
        mToolTipText = textOf(mStringTable, u"TOOLTIP");
    }
    return shownId.IsEmpty() ? mLabelText : textOf(mStringTable, shownId.GetString());
}

bool LControl::GetCreateParam(const ConstRCPtr<LControlDescriptor>& descriptor, const WChar* name, WString& value)
{
    if (!descriptor || !descriptor->GetCreateParams()) {
        return false;
    }
    return descriptor->GetCreateParams()->GetValue(name, value);
}

// Only "true" counts, in any letter case and with blanks around it: " True " is true, while "1",
// "yes" and an empty text are false.
bool LControl::ParseBoolean(const WString& text)
{
    const auto isSpace = [](WChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    const WString lower = text.ToLower();
    const WChar* begin = lower.GetString();
    const WChar* end = begin + lower.GetLength();
    while (begin < end && isSpace(*begin)) {
        ++begin;
    }
    while (end > begin && isSpace(end[-1])) {
        --end;
    }
    static constexpr WChar kTrue[] = u"true";
    return end - begin == 4 && std::equal(begin, end, kTrue);
}

bool LControl::IsDeferredCreate(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    WString value;
    return GetCreateParam(descriptor, u"DEFER_CREATE", value) && ParseBoolean(value);
}

// Applies a descriptor in one of two situations. During creation it sets up the control alone and
// leaves its children to CreateChildren. On a control that is already created it also carries over
// focus, text and the window's place, and matches the existing children by name with the new
// sub-controls.
ZEKRESULT LControl::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!descriptor) {
        return E_INVALIDARG;
    }
    const bool reapplied = mCreated;
    bool wasVisible = true;
    bool wasEnabled = true;
    if (reapplied) {
        wasVisible = IsVisible();
        wasEnabled = IsEnabled();
        // Done on the old layout, so that an unclipped control is taken out of the ancestors'
        // counts before the layout with its flag is replaced. It is counted again further down if
        // the new layout is unclipped.
        SetClip(true);
    }

    // The layout: the control's own copy.
    mDescriptor = descriptor;
    const ConstRCPtr<LLayoutDescriptor>& source = descriptor->GetLayout();
    mLayout = ConstCastRCPtr(source ? source->Clone() : LLayoutDescriptor::Create());
    LLayoutDescriptor& layout = *mLayout;
    if (mParent) {
        // Clip, docking, z-order and tab stop are keys of the parent's orders.
        ConstCastRawPointer(mParent)->mChildren.Touch();
    }
    UpdateLayoutFlags();

    if (mRootWindow && !mParent) {
        // The top control of a window is visible whatever its descriptor says. Setting wasVisible
        // as well keeps the comparison below from calling SetVisible.
        layout.visible = true;
        wasVisible = true;
        if (reapplied) {
            // The window keeps its place and size on the screen.
            const RectLong client = ConstCastRawPointer(mRootWindow)->GetScreenClientRect();
            const PointLong origin(client.x, client.y);
            // With the relative parts at 0 only the absolute ones count: a client area at (200,
            // 100) and a control of 800 by 600 give just these four numbers. They serve the layout
            // run below and are replaced once the children are in place.
            layout.xPosition.relOffset = 0.0f;
            layout.xPosition.absOffset = ClampToExactRange(origin.x);
            layout.yPosition.relOffset = 0.0f;
            layout.yPosition.absOffset = ClampToExactRange(origin.y);
            layout.xSize.relOffset = 0.0f;
            layout.xSize.absOffset = mRect.width;
            layout.ySize.relOffset = 0.0f;
            layout.ySize.absOffset = mRect.height;
        }
    }
    if (reapplied) {
        const bool visible = layout.visible;
        if (visible != wasVisible) {
            // The flag is first put back to its old value, because SetVisible does nothing when
            // the flag already matches. This way redraw, focus and conditions follow the change;
            // the enabled flag is treated alike.
            layout.visible = wasVisible;
            SetVisible(visible);
        }
        const bool enabled = layout.enabled;
        if (enabled != wasEnabled) {
            layout.enabled = wasEnabled;
            SetEnabled(enabled);
        }
        WString value;
        // On a new control ApplyCreateParams does this from Initialize, which is not run again
        // here.
        SetNotFocusable(GetCreateParam(descriptor, u"NOT_FOCUSABLE", value) ? ParseBoolean(value) : layout.tabStop < 0);
    }

    const ConstRCPtr<LFontDescriptor>& font = descriptor->GetFont();
    mTextOverflowX = font && font->xOverflow > 0 ? font->xOverflow : 0;
    mTextOverflowY = font && font->yOverflow > 0 ? font->yOverflow : 0;

    // One look per look descriptor of the skin, in order. The weights stay:
    // a control applied again shows the same look of its new skin.
    mLooks.clear();
    if (const ConstRCPtr<LSkinDescriptor>& skin = descriptor->GetSkin()) {
        if (const auto& looks = skin->GetLookList()) {
            for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
                const ConstRCPtr<LLookDescriptor>& look = *looks->GetAt(i);
                // A missing look descriptor still takes up a place as a null look, so look indices
                // keep matching the skin's list. Code that walks mLooks has to test each entry.
                AddLook(look ? LLook::Create(look, mTextOverflowX == 2) : RCPtr<LLook>());
            }
        }
    }

    // The font, from the descriptor's values over the inherited ones; the
    // layout below takes it into account.
    mFontInherits = descriptor->GetFontInherits();
    SetFontWith(font ? font->family : WString(kDefaultFontFamily), font && font->size >= 1.0f ? font->size : 0.0f,
                font ? font->style : -1, font && font->sizeIsRelative, false);

    // The label text goes to the new looks.
    if (reapplied) {
        const WString kept = TakeStringTableTexts(descriptor);
        // SetText returns early for a text equal to the current one. The new looks have not been
        // given the text yet, so the label is changed to a placeholder first. No layout is asked
        // for, as one follows below.
        mLabelText = WString(u"~");
        SetText(kept, false);
    } else if (mStringTable) {
        WString label;
        mStringTable->GetString(u"LABEL", label);
        SetText(label, false);
    }

    // The new layout brought its clip flag without passing through SetClip, so the ancestors'
    // counts are adjusted by hand.
    if (!layout.clip && mParent) {
        ConstCastRawPointer(mParent)->AddUnclipped(1);
    }

    // These references keep the old children alive while the list is emptied. Those the new
    // descriptor names again are put back in the descriptor's order.
    std::vector<RCPtr<LControl>> oldChildren;
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        oldChildren.push_back(mChildren.GetAt(i));
    }
    // Read before the children leave, since their removal may change it. If the focus was
    // somewhere below, the control asks for it itself.
    const bool containedFocus = mContainsFocus;
    mChildren.RemoveAll();
    if (containedFocus) {
        const FrameworkFocusScope placing;
        RequestFocus(true);
    }

    mRect = RectDouble();
    RunLayout();

    // A child that cannot be built (a child it requires is missing) is left
    // out; the others are still applied, and the first failure is thrown
    // once the control is whole again.
    std::exception_ptr childFailure;
    if (reapplied) {
        // Set while the children are put back one after another; a single layout run for all of
        // them follows once it is cleared.
        mChildrenLayoutGuard = true;
        const auto& subControls = descriptor->GetSubControls();
        for (std::uint32_t i = 0; subControls && i < subControls->GetCount(); ++i) {
            const ConstRCPtr<LControlDescriptor>& sub = *subControls->GetAt(i);
            if (!sub) {
                continue;
            }
            RCPtr<LControl> match;
            for (auto it = oldChildren.begin(); it != oldChildren.end(); ++it) {
                // A match is moved out of the vector, so an old child is used at most once and
                // only those without a new sub-control remain.
                if (SameName((*it)->mName, sub->GetName())) {
                    match = std::move(*it);
                    oldChildren.erase(it);
                    break;
                }
            }
            try {
                CreateOrUpdateChild(match, sub);
            } catch (const std::exception&) {
                if (!childFailure) {
                    childFailure = std::current_exception();
                }
            }
        }
        for (RCPtr<LControl>& old : oldChildren) {
            // What is left has no counterpart in the new skin. A null descriptor tells
            // CreateOrUpdateChild so; the base version leaves such a child out, and clearing the
            // vector drops it.
            CreateOrUpdateChild(old, nullptr);
        }
        oldChildren.clear();
        mChildrenLayoutGuard = false;
        if (mChildren.GetCount() > 0) {
            RunLayout();
        }
        UpdateConditions();
        OnCreated();
        mChildren.Touch();
        // The screen position was needed only for the layout run above. From here on the top
        // control fills its window: offset 0 and a size of 1.0 times the client area, so it
        // follows when the window is resized.
        if (mRootWindow && !mParent) {
            for (LayoutAxisPosition* position : {&layout.xPosition, &layout.yPosition}) {
                position->anchor = 0.0f;
                position->referenceKind = kLayoutReferenceClient;
                position->relOffset = 0.0f;
                position->absOffset = 0.0;
            }
            for (LayoutAxisValue* size : {&layout.xSize, &layout.ySize}) {
                size->referenceKind = kLayoutReferenceClient;
                size->relOffset = 1.0f;
                size->absOffset = 0.0;
            }
            RunLayout();
            Invalidate();
        }
    } else {
        // A new control starts with its first look. A control applied again keeps its weights and
        // so the look it was showing.
        if (!mLooks.empty()) {
            SetCurrentLook(0);
        }
        mConditionsParam = LConditionsParam::Create(mConditionsParam ? mConditionsParam->GetConditions() : 0,
                                                    GetConditions(), mPressPoint);
    }
    if (childFailure) {
        std::rethrow_exception(childFailure);
    }
    return S_OK;
}

ZEKRESULT LControl::CreateChildren(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    // Emptied first: the list refuses a second child of the same name, so old children would keep
    // the new ones out.
    mChildren.RemoveAll();
    const ConstRCPtr<LControlFactory> factory = AppControlFactory();
    if (descriptor && factory) {
        const auto& subControls = descriptor->GetSubControls();
        for (std::uint32_t i = 0; subControls && i < subControls->GetCount(); ++i) {
            const ConstRCPtr<LControlDescriptor>& sub = *subControls->GetAt(i);
            // Deferred sub-controls are left for GetOrCreateChild.
            if (sub && !IsDeferredCreate(sub)) {
                factory->CreateControl(sub, ConstRCPtr<LControl>(this));
            }
        }
    }
    RunLayout();
    return S_OK;
}

// Four cases. With both, the child is put under this control and given the new descriptor, and a
// refusal by SetParent is returned without applying it. A child alone gives 1 and stays out of the
// tree. A descriptor alone makes a new child. With neither the result is E_FAIL.
ZEKRESULT LControl::CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                        const ConstRCPtr<LControlDescriptor>& subDescriptor)
{
    if (child && subDescriptor) {
        LControl* c = ConstCastRawPointer(child);
        const ZEKRESULT result = c->SetParent(ConstRCPtr<LControl>(this));
        if (!FAILED(result)) {
            c->CreateFromDescriptor(subDescriptor);
        }
        return result;
    }
    if (child) {
        return 1;
    }
    if (subDescriptor) {
        if (const ConstRCPtr<LControlFactory> factory = AppControlFactory()) {
            factory->CreateControl(subDescriptor, ConstRCPtr<LControl>(this));
        }
        return S_OK;
    }
    return E_FAIL;
}

ZEKRESULT LControl::Initialize()
{
    mNotificationCenter = LNotificationCenterManager::GetDefaultNotificationCenter();
    // Until this point AddHandler fails and ReceiveNotification drops what arrives, so handlers
    // can be added only from here on.
    mHandler = new NotificationHandler(this);
    ApplyCreateParams();
    if (!mStringTable) {
        return S_OK;
    }
    WString toolTip;
    if (mStringTable->GetString(u"TOOLTIP", toolTip)) {
        mToolTipText = toolTip;
    }
    mKeyBindings.AddTable(mStringTable, WString(u"LHK"));
    // A control with key bindings listens at its parent, so it can react to keys without having
    // the focus itself. Without a parent or without bindings there is nothing to listen for.
    if (mParent && !mKeyBindings.IsEmpty()) {
        mHandler->RegisterForNotification(&LControl::OnKeyBindingKey,
                                          ConstRCPtr<LNotificationDistributor>(mParent.Get()), u"NID_SIBLING_KEY");
        AddHandler(&LControl::OnKeyBindingKey, u"NID_SIBLING_KEY");
    }
    return S_OK;
}

ZEKRESULT LControl::ApplyCreateParams()
{
    const bool negativeTabStop = mLayout && mLayout->tabStop < 0;
    if (!mDescriptor || !mDescriptor->GetCreateParams()) {
        SetNotFocusable(negativeTabStop);
        return S_OK;
    }
    WString value;
    if (GetCreateParam(mDescriptor, u"INITIAL_VALUE", value)) {
        SetNormalizedValue(value.ToDouble());
    }
    // A NOT_FOCUSABLE parameter decides whenever it is present: "false" keeps a control focusable
    // even with a negative tab stop. Only without it does the tab stop count.
    SetNotFocusable(GetCreateParam(mDescriptor, u"NOT_FOCUSABLE", value) ? ParseBoolean(value) : negativeTabStop);
    if (GetCreateParam(mDescriptor, u"USE_PARENT_TOOLTIP", value)) {
        mUseParentToolTip = ParseBoolean(value);
    }
    if (GetCreateParam(mDescriptor, u"WANTS_TAB", value)) {
        mWantsTab = ParseBoolean(value);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Looks

ZEKRESULT LControl::AddLook(const RCPtr<LLook>& look)
{
    // The weights outlive the looks. If the weights are [0, 1] when CreateFromDescriptor clears
    // the looks, adding two new ones leaves them alone and the second look goes on showing; only a
    // look beyond the known weights gets a new 0. There are thus at least as many weights as
    // looks, which painting and hit testing rely on.
    mLooks.push_back(look);
    if (mLookWeights.size() < mLooks.size()) {
        mLookWeights.push_back(0.0f);
    }
    return S_OK;
}

ZEKRESULT LControl::SetLookWeight(std::uint32_t index, float weight, bool exclusive)
{
    if (index >= mLookWeights.size()) {
        return E_INVALIDARG;
    }
    bool changed = false;
    // A weight outside 0 to 1, or NaN, is ignored without an error, while the exclusive part below
    // still runs. With weights [1, 0, 0], setting index 2 to 1 exclusively gives [0, 0, 1].
    if (weight >= 0.0f && weight <= 1.0f && mLookWeights[index] != weight) {
        mLookWeights[index] = weight;
        changed = true;
    }
    if (exclusive) {
        for (std::size_t i = 0; i < mLookWeights.size(); ++i) {
            if (i != index && mLookWeights[i] != 0.0f) {
                mLookWeights[i] = 0.0f;
                changed = true;
            }
        }
    }
    // A redraw is requested only if some weight really changed, so repeated calls with the same
    // state cost nothing.
    if (changed) {
        Invalidate();
    }
    return S_OK;
}

float LControl::GetLookWeight(std::uint32_t index) const
{
    return index < mLookWeights.size() ? mLookWeights[index] : 0.0f;
}

// Gives the index of the current look: the first one present with a weight above 0. During a blend
// of several looks that is the one with the lowest index, not the strongest. -1 when none shows.
std::int32_t LControl::GetFirstWeightedLookIndex() const
{
    for (std::size_t i = 0; i < mLooks.size(); ++i) {
        if (mLooks[i] && i < mLookWeights.size() && mLookWeights[i] > 0.0f) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Falls back in steps: the look at index, else the current look, else the first one present.
// Passing -1 therefore asks for the current look, and null comes back only when the control has no
// look at all. An index out of range yields another look rather than null.
LLook* LControl::PeekLook(std::int32_t index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < mLooks.size() && mLooks[static_cast<std::size_t>(index)]) {
        return mLooks[static_cast<std::size_t>(index)].Get();
    }
    const std::int32_t current = GetFirstWeightedLookIndex();
    if (current >= 0) {
        return mLooks[static_cast<std::size_t>(current)].Get();
    }
    for (const RCPtr<LLook>& look : mLooks) {
        if (look) {
            return look.Get();
        }
    }
    return nullptr;
}

RCPtr<LLook> LControl::GetLook(std::int32_t index) const
{
    return RCPtr<LLook>(PeekLook(index));
}

ZEKRESULT LControl::SetLookFont(const ConstRCPtr<LFont>& font, std::int32_t index)
{
    const RCPtr<LLook> look = GetLook(index);
    if (!look) {
        return E_FAIL;
    }
    if (!font) {
        return E_INVALIDARG;
    }
    look->SetFont(font);
    return S_OK;
}

void LControl::ClearAllLookRegions()
{
    for (std::size_t i = mLooks.size(); i-- > 0;) {
        if (mLooks[i]) {
            mLooks[i]->GetLookRegion().Clear();
        }
    }
}

void LControl::ClearLookRegion(std::uint32_t index)
{
    if (index < mLooks.size() && mLooks[index]) {
        mLooks[index]->GetLookRegion().Clear();
    }
}

ZEKRESULT LControl::SetLookRegion(std::int32_t index, const RectList& list)
{
    const RCPtr<LLook> look = GetLook(index);
    if (!look) {
        return E_INVALIDARG;
    }
    // Through the fallback in GetLook, an index without a look changes the region of the current
    // one.
    look->GetLookRegion().Clear();
    look->GetLookRegion().Append(list);
    Invalidate();
    return S_OK;
}

// Makes look a cover exactly the part of the control that look b's region leaves free. Both
// indices must name existing looks; the fallback of GetLook does not apply here.
ZEKRESULT LControl::SetLookRegionExcluding(std::uint32_t a, std::uint32_t b)
{
    if (a >= mLooks.size() || b >= mLooks.size() || !mLooks[a] || !mLooks[b]) {
        return E_INVALIDARG;
    }
    // Rounded half up.
    const auto roundUp = [](double v) { return static_cast<std::int32_t>(std::floor(ClampToExactRange(v) + 0.5)); };
    RectList region;
    region.AddRect({0, 0, roundUp(mRect.width), roundUp(mRect.height)});
    region.Subtract(mLooks[b]->GetLookRegion());
    mLooks[a]->GetLookRegion() = std::move(region);
    Invalidate();
    return S_OK;
}

ZEKRESULT LControl::SetLookColor(const LookColorSetting& setting, std::int32_t index)
{
    const RCPtr<LLook> look = GetLook(index);
    if (!look) {
        return E_FAIL;
    }
    const ZEKRESULT result = look->SetColorOverride(setting);
    // GetLook falls back to the current look for an index it does not take,
    // so the look itself decides whether what shows changed.
    const std::int32_t current = GetFirstWeightedLookIndex();
    if (result == S_OK && current >= 0 && mLooks[static_cast<std::size_t>(current)].Get() == look.Get()) {
        Invalidate();
    }
    return result;
}

ZEKRESULT LControl::SetAllLookColors(const LookColorSetting& setting)
{
    const std::int32_t current = GetFirstWeightedLookIndex();
    ZEKRESULT result = S_OK;
    bool redraw = false;
    // Runs from the last look to the first and stops at the first failure, so looks with lower
    // indices then keep their colors. The result is that of the look handled last, or S_OK when
    // there are no looks.
    for (std::size_t i = mLooks.size(); i-- > 0;) {
        if (!mLooks[i]) {
            continue;
        }
        result = mLooks[i]->SetColorOverride(setting);
        if (static_cast<std::int32_t>(i) == current && result == S_OK) {
            redraw = true;
        }
        if (FAILED(result)) {
            break;
        }
    }
    if (redraw) {
        Invalidate();
    }
    return result;
}

WString LControl::GetLookName(std::uint32_t index) const
{
    char text[64];
    std::snprintf(text, sizeof text, index < mLooks.size() ? "Look Index %02u:" : "Undefined Look Index %02u:", index);
    return WString(text);
}

RectDouble LControl::GetLookClientRectOf(std::int32_t index) const
{
    const LLook* look = PeekLook(index);
    // Without any look the whole control serves as its client area.
    if (!look) {
        return RectDouble(0, 0, mRect.width, mRect.height);
    }
    const RectLong& r = look->GetClientRect();
    return RectDouble(ClampToExactRange(r.x), ClampToExactRange(r.y), ClampToExactRange(r.width),
                      ClampToExactRange(r.height));
}

RectDouble LControl::GetLookClientRect() const
{
    const RectDouble r = GetLookClientRectOf(-1);
    return RectDouble(0, 0, r.width, r.height);
}

RectDouble LControl::GetVisibleClientRect() const
{
    const RectDouble r = GetLookClientRectOf(-1);
    // The same size as GetLookClientRect, but placed where the content is scrolled to: a client
    // area of 200 by 100 scrolled down by 40 gives (0, 40, 200, 100).
    return RectDouble(mScrollOffset.x, mScrollOffset.y, r.width, r.height);
}

RectDouble LControl::GetChildBounds(const ConstRCPtr<LControl>&) const
{
    // The base control sets no limit of its own, whichever child asks.
    return RectDouble(0, 0, kExactRangeLimit, kExactRangeLimit);
}

RectLong LControl::GetChildrenBounds() const
{
    // Without a counted child the running extremes would stay at the 32-bit
    // limits, and a caller's width arithmetic on them would overflow.
    bool any = false;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        const LControl& child = *mChildren.GetAt(i);
        // A child docked on either axis is left out of the bounds.
        if (child.IsDocked(true) || child.IsDocked(false)) {
            continue;
        }
        const RectLong r = RectDouble(ClampToExactRange(child.mRect.x), ClampToExactRange(child.mRect.y),
                                      ClampToExactRange(child.mRect.width), ClampToExactRange(child.mRect.height))
                               .ToRectLong();
        // Edges are added up in 64 bits, where the sum of two 32-bit values cannot overflow; the
        // result is limited to 32 bits only at the end. Children at (10, 10, 50, 20) and (40, 5,
        // 100, 30) give the edges 10, 5, 140 and 35 and thus (10, 5, 130, 30).
        const std::int64_t l = r.x;
        const std::int64_t t = r.y;
        const std::int64_t rr = l + r.width;
        const std::int64_t b = t + r.height;
        left = any ? std::min(left, l) : l;
        top = any ? std::min(top, t) : t;
        right = any ? std::max(right, rr) : rr;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (!any) {
        return RectLong(0, 0, 0, 0);
    }
    const auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return RectLong(held(left), held(top), held(right - left), held(bottom - top));
}

// The highest z-order among the unclipped controls on the way from this control to the top. A
// clipped button inside an unclipped panel with z 10 has 10. INT_MIN means that everything on the
// way is clipped, so the control is ordinary content; HitTest tells the two kinds apart by this
// value.
std::int32_t LControl::GetEffectiveZOrder() const
{
    std::int32_t z = INT_MIN;
    bool any = false;
    for (const LControl* c = this; c; c = c->mParent.Get()) {
        if (!c->IsClipped()) {
            const std::int32_t own = c->mLayout ? c->mLayout->zOrder : 0;
            z = any ? std::max(z, own) : own;
            any = true;
        }
    }
    return z;
}

// Appends the unclipped controls of this subtree in paint order, each before its own descendants,
// and returns how many were added. includeSelf concerns this control only; further down every
// control is considered.
std::uint32_t LControl::CollectUnclipped(std::vector<RCPtr<LControl>>& list, bool onlyShown, bool includeSelf)
{
    const std::size_t before = list.size();
    const bool shown = IsVisible() && mRect.width > 0 && mRect.height > 0;
    if (includeSelf && !IsClipped() && (shown || !onlyShown)) {
        list.emplace_back(this);
    }
    // Below a hidden or empty control nothing shows, so the whole branch is skipped.
    if (onlyShown && !shown) {
        return 0;
    }
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        mChildren.GetAt(i, kPaintOrder)->CollectUnclipped(list, onlyShown, true);
    }
    return static_cast<std::uint32_t>(list.size() - before);
}

void LControl::InvalidateUnclipped()
{
    // An unclipped control can reach beyond the area of its ancestors, so a request for an
    // ancestor's area does not cover it. With a count of 0 only this control itself can be one and
    // the subtree need not be searched.
    if (mUnclippedCount == 0) {
        if (!IsClipped()) {
            InvalidateRectWithClip(RectDouble(0, 0, mRect.width, mRect.height), false);
        }
        return;
    }
    std::vector<RCPtr<LControl>> list;
    CollectUnclipped(list, true, true);
    for (std::size_t i = list.size(); i-- > 0;) {
        LControl& c = *list[i];
        c.InvalidateRectWithClip(RectDouble(0, 0, c.mRect.width, c.mRect.height), c.IsClipped());
    }
}

WString LControl::GetStringTableText(const WChar* id) const
{
    WString text;
    if (const ConstRCPtr<LStringTable> table = GetStringTable()) {
        table->GetString(id, text);
    }
    return text;
}

ZEKRESULT LControl::SetContextMenuReceiver(const ConstRCPtr<LNotificationReceiver>& receiver)
{
    mContextMenuReceiver = receiver;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Context menu

RCPtr<LMenuDescriptor> LControl::GetContextMenu() const
{
    return mContextMenu;
}

// Goes through the menu and its submenus and handles only the end items that carry a command.
// Binding adds a handler just for commands that have a global hot key; unbinding removes the
// handler of every command without asking whether it was added.
void LControl::BindMenuHotKeys(const LMenuDescriptor& menu, bool bind)
{
    for (std::uint32_t i = 0; i < menu.GetItemCount(); ++i) {
        const RCPtr<LMenuItemDescriptor> item = menu.GetItem(i);
        if (item->HasItems()) {
            BindMenuHotKeys(*item, bind);
            continue;
        }
        const WString& command = item->GetNotificationId();
        if (command.IsEmpty()) {
            continue;
        }
        if (!bind) {
            if (mHandler) {
                mHandler->RemoveNotificationHandler(nullptr, command.GetString());
            }
            continue;
        }
        const ConstRCPtr<LGlobalHotKeyManager> manager = FindHotKeyManager(command);
        if (manager && manager->GetKeyBindings().HasCommand(command)) {
            AddHandler(&LControl::ForwardHotKeyCommand, command.GetString());
        }
    }
}

ZEKRESULT LControl::SetContextMenu(const RCPtr<LMenuDescriptor>& menu)
{
    // The old menu is unbound first. Both menus may share a command, and unbinding afterwards
    // would take away the handler just added for the new one.
    if (mContextMenu) {
        BindMenuHotKeys(*mContextMenu, false);
    }
    mContextMenu = menu;
    if (mContextMenu) {
        BindMenuHotKeys(*mContextMenu, true);
    }
    return S_OK;
}

ZEKRESULT LControl::ApplyContextMenuParams(IArray<RCPtr<LMenuDescriptor>>& menus) const
{
    LMenuDescriptor::CollectContextMenus(GetStringTable(), menus);
    return 1;
}

// Creates the skin's "contextMenu" control as a child, fills it with menu and pops it up.
// E_INVALIDARG for a null menu; E_FAIL without a factory, without a descriptor in either skin, or
// when the control made is no popup.
ZEKRESULT LControl::ApplyContextMenu(const RCPtr<LMenuDescriptor>& menu)
{
    if (!menu) {
        return E_INVALIDARG;
    }
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
    if (!factory) {
        return E_FAIL;
    }
    const WString name(u"contextMenu");
    ConstRCPtr<LControlDescriptor> descriptor = factory->FindControlDescriptor(name);
    if (!descriptor) {
        // A window made from another application skin of the description
        // than the current one (the skin editor's own windows over the
        // application they edit) takes that skin's menu.
        const ConstRCPtr<LControl> root = GetRootControl();
        const ConstRCPtr<LControlDescriptor> top = root ? root->GetDescriptor() : nullptr;
        if (const ConstRCPtr<LAppSkin> skin = top ? top->GetAppSkin() : nullptr) {
            descriptor = factory->FindControlDescriptor(name, skin);
        }
    }
    if (!descriptor) {
        return E_FAIL;
    }
    // Keeps this control alive while the popup's handlers run.
    const RCPtr<LControl> self(this);
    const RCPtr<LControl> control = ConstCastRCPtr(factory->CreateControl(descriptor, self));
    IContextMenuPopup* popup = dynamic_cast<IContextMenuPopup*>(control.Get());
    if (!popup) {
        // A control that is no popup must not stay: it would remain in the child list under the
        // name "contextMenu" and stand in the way of the next one.
        if (control && control->GetParent().Get() == this) {
            control->SetParent(nullptr);
        }
        return E_FAIL;
    }
    // Kept hidden until owner and menu are set and OnContextMenuOpening has had its turn.
    control->SetVisible(false);
    if (mContextMenuReceiver) {
        popup->SetOwner(mContextMenuReceiver);
    }
    popup->SetMenuDescriptor(menu);
    OnContextMenuOpening(control);
    popup->PopUp();
    return S_OK;
}

ZEKRESULT LControl::UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString&, MenuItemState&)
{
    return 1;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

RectDouble IntersectRects(const RectDouble& a, const RectDouble& b)
{
    // Rectangles that do not meet give a negative size: spans 0 to 10 and 20 to 30 yield left 20
    // and width -10. Callers test the result with IsEmptyRect before using it.
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return RectDouble(left, top, right - left, bottom - top);
}

bool IsEmptyRect(const RectDouble& r)
{
    return r.width <= kEpsilon || r.height <= kEpsilon;
}

RectDouble RoundRect(const RectDouble& r)
{
    return RectDouble(RoundHalfAwayFromZero(r.x), RoundHalfAwayFromZero(r.y), RoundHalfAwayFromZero(r.width),
                      RoundHalfAwayFromZero(r.height));
}

} // namespace

// Draws this control and its clipped descendants, and appends unclipped ones to deferred for the
// caller to paint in a pass of their own. unclippedPass must fit the control's clip state,
// otherwise E_INVALIDARG. A control that is hidden, empty or without a render context is skipped
// with S_OK, and nothing below it is collected.
ZEKRESULT LControl::Paint(const RCPtr<LRenderer>& renderer, const RectList& dirty,
                          std::vector<RCPtr<LControl>>& deferred, bool unclippedPass)
{
    if (IsClipped() == unclippedPass) {
        return E_INVALIDARG;
    }
    if (!renderer || !renderer->GetCurrentContext() || !IsVisible() || !(mRect.width > 0) || !(mRect.height > 0)) {
        return S_OK;
    }
    RectDouble visible = mRect;
    // An unclipped control is not cut by the clip in force, so its full rectangle counts as
    // visible.
    if (!unclippedPass) {
        visible = IntersectRects(visible, renderer->GetCurrentContext()->state.clipRect);
    }
    if (IsEmptyRect(visible)) {
        // Nothing of the control itself shows, yet unclipped descendants may lie outside its area
        // and still have to be painted.
        if (mUnclippedCount > 0) {
            CollectUnclipped(deferred, true, false);
        }
        return S_OK;
    }
    // From here on coordinates are the control's own. Every way out below has to pop this state
    // again, including the early return for a clean area.
    renderer->PushClip(RoundRect(mRect), visible, nullptr, true);
    RenderState& state = renderer->GetCurrentContext()->state;
    // Opacity is multiplied into the state and so reaches everything painted inside it: 0.5 within
    // a state at 0.8 gives 0.4.
    state.alpha *= mOpacity;
    const RectDouble area(0, 0, mRect.width, mRect.height);
    if (!dirty.Intersects(area, state.origin)) {
        if (mUnclippedCount > 0) {
            CollectUnclipped(deferred, true, false);
        }
        renderer->PopState();
        return S_OK;
    }

    // Calls draw for each look with a weight above 0, in a state of its own whose alpha is scaled
    // by that weight. In a blend of two looks both are drawn, one over the other.
    const auto forEachWeightedLook = [&](auto&& draw) {
        for (std::size_t i = 0; i < mLooks.size(); ++i) {
            if (!mLooks[i] || !(mLookWeights[i] > 0.0f)) {
                continue;
            }
            renderer->PushState();
            renderer->GetCurrentContext()->state.alpha *= mLookWeights[i];
            draw(i, *mLooks[i]);
            renderer->PopState();
        }
    };
    // Calls back once for each dirty rectangle that meets the current clip, with the clip narrowed
    // to it. A paint hook may thus run several times in one Paint, or not at all, and must not
    // count its calls. Dirty rectangles are turned into local ones by subtracting the origin: left
    // 120 with an origin at 100 becomes 20.
    const auto forEachDirtyRect = [&](auto&& call) {
        const LRenderContextInfo& context = *renderer->GetCurrentContext();
        for (const RectList::Rect& d : dirty) {
            const RectDouble local(d.left - context.state.origin.x, d.top - context.state.origin.y, d.right - d.left,
                                   d.bottom - d.top);
            const RectDouble cut = IntersectRects(local, context.state.clipRect);
            if (IsEmptyRect(cut)) {
                continue;
            }
            renderer->PushState();
            renderer->SetClipRect(cut);
            call();
            renderer->PopState();
        }
    };

    // Layers go from back to front: client parts of all shown looks, their non-client parts, the
    // hook below the children, label and children, and last the hook above them.
    forEachWeightedLook([&](std::size_t, LLook& look) { look.DrawClient(renderer, dirty); });
    forEachWeightedLook([&](std::size_t, LLook& look) { look.DrawNonClient(renderer, dirty); });
    forEachDirtyRect([&] { OnPaintUnderChildren(renderer); });

    const PointDouble labelOffset = mScrollLabelText ? mScrollOffset : PointDouble();
    const std::uint32_t count = mChildren.GetCount();
    // Runs once per shown look, so in a blend the children are painted once for each look, within
    // its client area and at its weight.
    const auto paintChildren = [&](std::size_t, LLook& look) {
        look.DrawLabelText(renderer, dirty, labelOffset);
        if (count == 0) {
            return;
        }
        const RectLong& c = look.GetClientRect();
        const RectDouble client(ClampToExactRange(c.x), ClampToExactRange(c.y), ClampToExactRange(c.width),
                                ClampToExactRange(c.height));
        std::uint32_t next = 0;
        // The paint order puts clipped children into consecutive runs by docked axes, so one pass
        // over the list serves all three rounds. The unclipped children follow at the end and stop
        // the last run; they are deferred further down.
        for (int docked = 0; docked <= 2; ++docked) {
            // The run of clipped children docked on this many axes.
            const std::uint32_t first = next;
            while (next < count) {
                const LControl& child = *mChildren.GetAt(next, kPaintOrder);
                const int childDocked = (child.IsDocked(true) ? 1 : 0) + (child.IsDocked(false) ? 1 : 0);
                if (!child.IsClipped() || childDocked != docked) {
                    break;
                }
                ++next;
            }
            if (first == next) {
                continue;
            }
            CAutoClipParams params;
            // The clipped phases clip to the client area with the origin at
            // its corner, then move the origin by the scroll offset inside
            // that clip: the clip stays all of the client area however far,
            // and whichever way, the content scrolled.
            CAutoClipParams scrolled;
            bool paintable = true;
            // Children docked on fewer than two axes are held to the client area. Those docked on
            // both only have the origin moved and may draw beyond it: a client corner at (4, 20)
            // with a scroll of (0, 50) moves the origin by (4, -30).
            if (docked < 2) {
                params.flavor = 1;
                params.bounds = client;
                params.clip = client;
                params.intersect = true;
                scrolled.flavor = 2;
                scrolled.offset = PointDouble(-mScrollOffset.x, -mScrollOffset.y);
                paintable = !IsEmptyRect(client) &&
                            !IsEmptyRect(IntersectRects(client, renderer->GetCurrentContext()->state.clipRect));
            } else {
                params.flavor = 2;
                params.offset = PointDouble(client.x - mScrollOffset.x, client.y - mScrollOffset.y);
            }
            if (!paintable) {
                // None of this run can show, but unclipped controls inside these children may, so
                // they are still collected.
                for (std::uint32_t i = first; i < next; ++i) {
                    const RCPtr<LControl>& child = mChildren.GetAt(i, kPaintOrder);
                    if (child->mUnclippedCount > 0) {
                        child->CollectUnclipped(deferred, true, false);
                    }
                }
                continue;
            }
            CAutoClip scope(renderer, params);
            // Unscrolled content (every list row, most panels) needs no
            // translation state of its own.
            std::optional<CAutoClip> scrolling;
            if (scrolled.flavor == 2 && (scrolled.offset.x != 0 || scrolled.offset.y != 0)) {
                scrolling.emplace(renderer, scrolled);
            }
            for (std::uint32_t i = first; i < next; ++i) {
                RCPtr<LControl> child = mChildren.GetAt(i, kPaintOrder);
                child->Paint(renderer, dirty, deferred, false);
            }
        }
    };
    forEachWeightedLook(paintChildren);
    forEachDirtyRect([&] { OnPaintOverChildren(renderer); });

    // Unclipped children are handed on in paint order. Their own unclipped descendants are added
    // when these children are painted in turn.
    for (std::uint32_t i = 0; i < count; ++i) {
        const RCPtr<LControl>& child = mChildren.GetAt(i, kPaintOrder);
        if (!child->IsClipped() && child->IsVisible() && child->mRect.width > 0 && child->mRect.height > 0) {
            deferred.push_back(child);
        }
    }
    renderer->PopState();
    return S_OK;
}

bool LControl::ContainsPoint(const PointLong& point) const
{
    // The right and bottom edges are outside: a width of 10 takes x from 0 to 9.
    return point.x >= 0 && point.y >= 0 && point.x < mRect.width && point.y < mRect.height;
}

std::uint32_t LControl::GetLookColorAt(const PointLong& point, std::int32_t index) const
{
    const RCPtr<LLook> look = GetLook(index);
    // Without a look the color has alpha 0, which counts as transparent.
    return look ? look->GetColorAtPoint(point) : 0x00FFFFFFu;
}

bool LControl::IsTransparentAt(const PointLong& point) const
{
    // One shown look with some alpha at the point is enough to make it solid. A control without
    // shown looks is transparent everywhere, so HitTest can find its children but never the
    // control itself.
    for (std::size_t i = 0; i < mLooks.size(); ++i) {
        if (mLooks[i] && mLookWeights[i] > 0.0f && (GetLookColorAt(point, static_cast<std::int32_t>(i)) >> 24) != 0) {
            return false;
        }
    }
    return true;
}

// Finds the control at point, which is in this control's coordinates. inside says whether the
// point lies within all ancestors; z comes in as the z-order to beat. On a hit, out receives the
// point in the found control's coordinates and z its z-order; otherwise both stay untouched.
// Children are asked before the control itself, the last painted first.
RCPtr<LControl> LControl::HitTest(const PointLong& point, bool inside, PointLong& out, std::int32_t& z)
{
    if (!IsVisible() || !(mRect.width > 0) || !(mRect.height > 0)) {
        return RCPtr<LControl>();
    }
    const bool contains = ContainsPoint(point);
    RCPtr<LControl> best;
    PointLong bestPoint;
    std::int32_t bestZ = INT_MIN;
    // A point outside the control still matters when unclipped descendants may reach beyond it.
    if (contains || mUnclippedCount > 0) {
        const std::int32_t ownZ = GetEffectiveZOrder();
        for (std::size_t l = 0; l < mLooks.size(); ++l) {
            if (!mLooks[l] || !(mLookWeights[l] > 0.0f)) {
                continue;
            }
            const RectLong& c = mLooks[l]->GetClientRect();
            const bool inClient =
                point.x >= c.x && point.y >= c.y && point.x < c.x + c.width && point.y < c.y + c.height;
            // Content coordinates add the scroll and take off the client corner: y 30 with a
            // scroll of 100 and a client top of 20 is content y 110.
            const PointLong content(point.x + ToLongCoordinate(mScrollOffset.x) - c.x,
                                    point.y + ToLongCoordinate(mScrollOffset.y) - c.y);
            for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
                RCPtr<LControl> child = mChildren.GetAt(i, kPaintOrder);
                const bool dockedBoth = child->IsDocked(true) && child->IsDocked(false);
                // Condition a is the ordinary search: nothing found yet, and the point is where
                // this child may show or the control belongs to an unclipped branch. Condition b
                // keeps the search going after a hit, because an unclipped control in a later
                // branch may lie above it with a higher z-order.
                const bool a = !best && ((inside && contains && (dockedBoth || inClient)) || ownZ != INT_MIN);
                const bool b = !child->IsClipped() || child->mUnclippedCount > 0;
                if (!a && !b) {
                    continue;
                }
                PointLong childOut;
                std::int32_t childZ = z;
                const PointLong childPoint(content.x - ToLongCoordinate(child->mRect.x),
                                           content.y - ToLongCoordinate(child->mRect.y));
                RCPtr<LControl> hit = child->HitTest(childPoint, inside && contains, childOut, childZ);
                // A later hit has to have a strictly higher z-order. With equal ones the first
                // found stays, and that is the one painted later.
                if (hit && (!best || bestZ < childZ)) {
                    best = hit;
                    bestPoint = childOut;
                    bestZ = childZ;
                }
            }
        }
    }
    if (best) {
        out = bestPoint;
        z = bestZ;
        return best;
    }
    const std::int32_t e = GetEffectiveZOrder();
    bool outside = false;
    // A clipped control scrolled partly out of its parent's client area cannot be hit where it is
    // cut off. Children docked on both axes are exempt, matching Paint, which does not clip them
    // to that area.
    if (mParent && IsClipped() && !(IsDocked(true) && IsDocked(false))) {
        const RectDouble pc = mParent->GetLookClientRectOf(-1);
        const double px = point.x + mRect.x - mParent->mScrollOffset.x + pc.x;
        const double py = point.y + mRect.y - mParent->mScrollOffset.y + pc.y;
        outside = px < pc.x || py < pc.y || px >= pc.x + pc.width || py >= pc.y + pc.height;
    }
    // The control itself comes last. Ordinary content has e at INT_MIN, can never exceed z and is
    // taken only when all ancestors contain the point; within an unclipped branch the z-order has
    // to beat the one passed in.
    if (!IsTransparentAt(point) && !mHitTestSuspended && contains && !outside && (e > z || (e == INT_MIN && inside))) {
        out = point;
        z = e;
        return RCPtr<LControl>(this);
    }
    return RCPtr<LControl>();
}

// ---------------------------------------------------------------------------
// Redraw requests

PointDouble LControl::GetContentOrigin() const
{
    // Where the content's (0, 0) appears in this control's own coordinates: a client corner at (2,
    // 20) and a scroll of (0, 50) give (2, -30).
    PointDouble origin(-mScrollOffset.x, -mScrollOffset.y);
    if (const LLook* look = PeekLook(-1)) {
        origin.x += look->GetClientRect().x;
        origin.y += look->GetClientRect().y;
    }
    return origin;
}

PointDouble LControl::GetPositionInRoot() const
{
    // Adds up the position within the parent, the parent's content origin and the parent's own
    // position, level by level. A child at (10, 5) in a root at (0, 0) with its content origin at
    // (0, 20) lies at (10, 25). The top control's own position is part of the sum.
    PointDouble position(mRect.x, mRect.y);
    for (const LControl* c = this; c->mParent; c = c->mParent.Get()) {
        const LControl& parent = *c->mParent;
        const PointDouble content = parent.GetContentOrigin();
        position.x += content.x + parent.mRect.x;
        position.y += content.y + parent.mRect.y;
    }
    return position;
}

PointDouble LControl::GetRootToLocalOffset() const
{
    const PointDouble p = GetPositionInRoot();
    return PointDouble(-p.x, -p.y);
}

PointLong LControl::MapPointFromControl(const ConstRCPtr<LControl>& other, const PointDouble& point) const
{
    // A null control means that point is already in root coordinates. With other at (100, 50) and
    // this control at (80, 40), the point (5, 5) becomes (25, 15).
    const PointDouble from = other ? other->GetPositionInRoot() : PointDouble();
    const PointDouble to = GetPositionInRoot();
    return PointLong(ToLongCoordinate(point.x + from.x - to.x), ToLongCoordinate(point.y + from.y - to.y));
}

RCPtr<LLook> LControl::GetContentRect()
{
    // Asking for the look leaves a mark. While it is set, IsRegionOutdated reports an undocked
    // child's region as outdated even if the scroll offset has not changed.
    mContentRectCaptured = true;
    return GetLook(-1);
}

ZEKRESULT LControl::IsRegionOutdated(const ConstRCPtr<LControl>& child) const
{
    // Here 1 means still current and S_OK means outdated. Children docked on either axis are
    // reported as current whatever was scrolled.
    if ((child && (child->IsDocked(true) || child->IsDocked(false))) ||
        (!mScrollOffsetChanged && !mContentRectCaptured)) {
        return 1;
    }
    return S_OK;
}

void LControl::Invalidate()
{
    InvalidateRectWithClip(RectDouble(0, 0, mRect.width, mRect.height), IsClipped());
}

bool LControl::IsInsideWholeRepaint(bool clip) const
{
    // A clipped control's area is cut to its parent's, so it lies inside the
    // first ancestor reached through clipped controls only; that request
    // covers it until the region holding it is taken for painting.
    for (const LControl* c = this; clip && c->mParent; c = c->mParent.Get()) {
        if (!c->IsClipped()) {
            return false;
        }
        const LControl& parent = *c->mParent;
        if (parent.mRepaintsWhole) {
            // The mark on the ancestor alone is not enough. Once the root window has handed its
            // region over for painting its take count has moved on, and the earlier request no
            // longer covers anything new.
            const LRootWindow* rootWindow = parent.PeekRootWindow();
            return rootWindow && rootWindow->GetRegionTakeCount() == parent.mWholeRepaintTake;
        }
    }
    return false;
}

ZEKRESULT LControl::InvalidateRectWithClip(const RectDouble& rect, bool clip)
{
    if (IsInsideWholeRepaint(clip)) {
        return S_OK;
    }
    // The area grows by 1 on every side: (0, 0, 100, 20) is requested as (-1, -1, 102, 22). It is
    // passed on in both root and local coordinates.
    const RectDouble local(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
    const PointDouble origin = GetPositionInRoot();
    const RectDouble root(local.x + origin.x, local.y + origin.y, local.width, local.height);
    return InvalidateRect(root, clip, local);
}

// Climbs to the root window one parent per call. rootRect stays as it is, while localRect is cut
// to each parent's area and moved into its coordinates. 1 when a control on the way is hidden or
// empty or when nothing is left after cutting; S_OK without a window, where there is nothing to
// redraw.
ZEKRESULT LControl::InvalidateRect(const RectDouble& rootRect, bool clip, const RectDouble& localRect)
{
    if (!IsVisible() || !(mRect.width > 0) || !(mRect.height > 0)) {
        return 1;
    }
    RectDouble local = localRect;
    // Where the parent shows this control's coordinates' origin: looked up
    // once, for the clip and the conversion.
    const PointDouble content = mParent ? mParent->GetContentOrigin() : PointDouble();
    if (clip && IsClipped()) {
        double w = mRect.width;
        double h = mRect.height;
        double ox = 0;
        double oy = 0;
        // For a control at (10, 30) whose parent has its content origin at (0, 20), the parent's
        // area begins at (-10, -50) in this control's coordinates.
        if (mParent) {
            // The parent's area in this control's coordinates: the parent's
            // (0, 0) lies at its content origin's negation, less this
            // control's origin.
            ox = -content.x - mRect.x;
            oy = -content.y - mRect.y;
            w = mParent->mRect.width;
            h = mParent->mRect.height;
        } else if (mRootWindow) {
            ox = -mRect.x;
            oy = -mRect.y;
            w = mRootWindow->GetClientRect().width;
            h = mRootWindow->GetClientRect().height;
        }
        const double left = std::max(local.x, ox);
        const double top = std::max(local.y, oy);
        const double right = std::min(local.x + local.width, ox + w);
        const double bottom = std::min(local.y + local.height, oy + h);
        if (right - left <= kEpsilon || bottom - top <= kEpsilon) {
            return 1;
        }
        local = RectDouble(left, top, right - left, bottom - top);
    } else {
        // Above an unclipped control nothing is cut any more. The flag stays false for the rest of
        // the climb, and the window then receives rootRect in full.
        clip = false;
    }
    if (mParent) {
        const RectDouble converted(local.x + mRect.x + content.x, local.y + mRect.y + content.y, local.width,
                                   local.height);
        return ConstCastRawPointer(mParent)->InvalidateRect(rootRect, clip, converted);
    }
    if (!mRootWindow) {
        return S_OK;
    }
    RectDouble area = rootRect;
    if (clip) {
        const double lx = local.x + mRect.x;
        const double ly = local.y + mRect.y;
        const double left = std::max(area.x, lx);
        const double top = std::max(area.y, ly);
        const double right = std::min(area.x + area.width, lx + local.width);
        const double bottom = std::min(area.y + area.height, ly + local.height);
        // The parts may no longer meet after all the cuts; the size is then held at 0 instead of
        // going negative.
        area = RectDouble(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
    }
    // Limited before the conversion to whole numbers, because a double outside the integer's range
    // has no defined result there.
    const RectDouble held(ClampToExactRange(area.x), ClampToExactRange(area.y), ClampToExactRange(area.width),
                          ClampToExactRange(area.height));
    ConstCastRawPointer(mRootWindow)->InvalidateRect(held.ToRectLong());
    return S_OK;
}

// ---------------------------------------------------------------------------
// Value

ZEKRESULT LControl::SetValueRange(double minimum, double maximum, std::int32_t kind)
{
    if (kind != kLinearScale && kind != kLogarithmicScale) {
        return E_INVALIDARG;
    }
    // The logarithmic mapping divides by the minimum and takes logarithms of quotients, so both
    // bounds have to be above 0. A minimum greater than the maximum is accepted for either scale.
    if (kind == kLogarithmicScale && !(minimum > 0.0 && maximum > 0.0)) {
        return E_INVALIDARG;
    }
    // The stored position is normalized and stays put, so a new range changes the value it stands
    // for without a value notification.
    mMinimum = minimum;
    mMaximum = maximum;
    mScaleKind = kind;
    return S_OK;
}

double LControl::NormalizedToValue(double t) const
{
    // Equal steps of t multiply the value by equal factors: from 10 to 1000, t = 0.5 gives 10 *
    // 100^0.5 = 100. On a linear scale from 0 to 200, t = 0.25 gives 50.
    if (mScaleKind == kLogarithmicScale) {
        return mMinimum * std::pow(mMaximum / mMinimum, t);
    }
    return mMinimum + (mMaximum - mMinimum) * t;
}

double LControl::ValueToNormalized(double x) const
{
    // The bounds are sorted for the limiting only, so that a reversed range works: from 100 to 0,
    // x = 25 gives (25 - 100) / (0 - 100) = 0.75.
    const double low = std::min(mMinimum, mMaximum);
    const double high = std::max(mMinimum, mMaximum);
    x = x < low ? low : (x > high ? high : x);
    // Equal bounds would make both formulas below divide by zero.
    if (mMinimum == mMaximum) {
        return 0.0;
    }
    if (mScaleKind == kLogarithmicScale) {
        return std::log(x / mMinimum) / std::log(mMaximum / mMinimum);
    }
    return (x - mMinimum) / (mMaximum - mMinimum);
}

double LControl::SetNormalizedValue(double value)
{
    // A NaN would pass both bounds of the clamp and be stored as the value.
    if (std::isnan(value)) {
        return mNormalized;
    }
    const double t = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    // An unchanged value causes no notification. This also ends the round when a receiver sets the
    // same value again from its handler.
    if (t == mNormalized) {
        return mNormalized;
    }
    mNormalized = t;
    // The control's own hook runs before other objects are told. Either may set yet another value,
    // so the member is returned rather than t.
    OnValueChanged();
    const double mapped = NormalizedToValue(t);
    ConstRCPtr<LValueParam> param = LValueParam::Create(t, mapped);
    ConstRCPtr<LNotification> notification = LNotification::Create(u"NID_VALUE_CHANGE", param);
    Distribute(notification);
    return mNormalized;
}

// ---------------------------------------------------------------------------
// Visibility

bool LControl::SetVisible(bool visible)
{
    // The result tells whether the control really shows, which also depends on its ancestors and
    // its size: it can be false after SetVisible(true).
    if (!mLayout || mLayout->visible == visible) {
        return IsShown();
    }
    if (visible) {
        // InvalidateRect ignores hidden controls. The flag is therefore set before the redraw
        // requests when showing, and cleared only after them when hiding.
        mLayout->visible = true;
        if ((IsFocusTarget() || CanFocus()) && mParent && mParent->mHasFocus) {
            const FrameworkFocusScope placing;
            RequestFocus(true);
        }
        Invalidate();
        InvalidateUnclipped();
    } else {
        Invalidate();
        InvalidateUnclipped();
        mLayout->visible = false;
        // The focus moves on after the flag is cleared, so the control already counts as hidden
        // when the parent looks for another place for it.
        if ((mHasFocus || mContainsFocus) && mParent) {
            ConstCastRawPointer(mParent)->MoveFocusOnFrom(ConstRCPtr<LControl>(this));
        }
    }
    UpdateConditions();
    return IsShown();
}

void LControl::SetEnabled(bool enabled)
{
    if (!mLayout || mLayout->enabled == enabled) {
        return;
    }
    mLayout->enabled = enabled;
    // A control that is being disabled cannot keep the focus for itself or for a descendant; the
    // parent passes it on.
    if (!enabled && (mHasFocus || mContainsFocus) && mParent) {
        ConstCastRawPointer(mParent)->MoveFocusOnFrom(ConstRCPtr<LControl>(this));
    }
    if ((IsFocusTarget() || CanFocus()) && mParent && mParent->mHasFocus) {
        const FrameworkFocusScope placing;
        RequestFocus(true);
    }
    UpdateConditions();
    // Unlike the visible flag, the enabled flag does not stop redraw requests, so one request
    // after the change serves both directions.
    Invalidate();
    InvalidateUnclipped();
}

// ---------------------------------------------------------------------------
// Text and tool tips

bool LControl::SetText(const WString& text, bool relayout)
{
    // Returns whether the text changed. An equal text ends here, so neither the looks nor the
    // window caption are touched.
    if (SameName(text, mLabelText)) {
        return false;
    }
    if (mRootWindow && !mParent) {
        ConstCastRawPointer(mRootWindow)->SetCaption(text);
    }
    mLabelText = text;
    for (std::size_t i = mLooks.size(); i-- > 0;) {
        if (mLooks[i]) {
            mLooks[i]->SetText(text);
        }
    }
    // A layout run is needed only if, on at least one axis, text overflow is set and the minimum
    // size has no named reference.
    if (relayout && mLayout &&
        ((!mLayout->xMinSize.namedReference && mTextOverflowX != 0) ||
         (!mLayout->yMinSize.namedReference && mTextOverflowY != 0))) {
        RunLayout();
    }
    Invalidate();
    return true;
}

ZEKRESULT LControl::SetTextIfChanged(const WString& text)
{
    return SetText(text, true) ? S_OK : 1;
}

bool LControl::IsLabelTextClipped() const
{
    // Judges by the current look alone; a control that shows no look reports nothing as clipped.
    const std::int32_t current = GetFirstWeightedLookIndex();
    if (current < 0) {
        return false;
    }
    const LLook& look = *mLooks[static_cast<std::size_t>(current)];
    LFontText* text = look.GetLabelText().Get();
    if (!text) {
        // A look without a text object draws no label, so any label there is counts as cut.
        return !mLabelText.IsEmpty();
    }
    const double width = std::clamp(mRect.width, -8388608.0, 8388608.0);
    const float available =
        look.GetTextRect(static_cast<float>(width), static_cast<float>(std::max(0.0, mRect.height))).width;
    // The lines as the look draws them: a wrapping label's are broken to its
    // box, and only a line wider than the box is cut.
    const std::uint32_t count = text->LayoutLines();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (text->lineRects.GetAt(i)->width > available) {
            return true;
        }
    }
    return false;
}

// Shows or hides the tool tip, which is a child named "toolTip" made from the descriptor of that
// name. An empty text, a missing factory or a missing descriptor just means that no tip appears;
// the result is S_OK in these cases too.
ZEKRESULT LControl::SetToolTipProperty(bool show)
{
    if (show) {
        const WString text = GetToolTipText();
        if (text.IsEmpty()) {
            return S_OK;
        }
        const ConstRCPtr<LControlFactory> factory = AppControlFactory();
        if (!factory) {
            return S_OK;
        }
        const ConstRCPtr<LControlDescriptor> descriptor = factory->FindControlDescriptor(WString(u"toolTip"));
        if (!descriptor) {
            return S_OK;
        }
        const ConstRCPtr<LControl> control = factory->CreateControl(descriptor, ConstRCPtr<LControl>(this));
        if (LToolTip* toolTip = control ? dynamic_cast<LToolTip*>(ConstCastRawPointer(control)) : nullptr) {
            // The text is set before Start, so the tip starts with its final text.
            toolTip->SetTextIfChanged(text);
            toolTip->Start();
        }
        return S_OK;
    }
    if (const RCPtr<LControl> child = GetChild(WString(u"toolTip"))) {
        if (LToolTip* toolTip = dynamic_cast<LToolTip*>(child.Get())) {
            toolTip->Hide();
        } else {
            // A "toolTip" of another class would stay for good and keep the
            // next one from being created.
            QueueChildForRemoval(child);
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Menus

const RCPtr<LMenuItemUpdater>& LControl::CreateMenuItemUpdater()
{
    // Made at the first request and kept. The adjustment is balanced in ReleaseCircularReferences,
    // which also clears the updater's pointer to this control.
    if (!mMenuItemUpdater) {
        mMenuItemUpdater = new LMenuItemUpdater(this);
        AdjustInternalReferences(1);
    }
    return mMenuItemUpdater;
}

} // namespace ZEK
