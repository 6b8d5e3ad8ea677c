/*
 * Routes the input, focus, hover, capture, layout and painting of one window to a tree of
 * controls, and reaches the system window through mServices. Pointer input arrives in client
 * coordinates and goes to the capture control or to whatever HitTest finds, while keys go to the
 * focus control. Repaint requests from any thread gather in mInvalidRegion under mInvalidLock;
 * TakeInvalidRegion hands them over and Paint draws them. ProcessIdle works off queued keys,
 * notifications and layouts, then a requested close. Create ties the window and its notification
 * queue together by counted references, which ReleaseCircularReferences must undo before the
 * window can go away.
 */
#include "ZEKFramework/ControlBase/RootWindow.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace ZEK {

// The lock stands before the queue because the queue is built with its address, and members are
// constructed in the order of their declaration.
struct LRootWindow::KeyQueue {
    Mutex lock;
    RCPtrQueue<LKeyParam, 256, Mutex> queue{&lock};
};

// The client rectangle starts at 1024 x 768 and stands in until SetClientRect or the window
// services supply a real one.
LRootWindow::LRootWindow(const ConstRCPtr<LRenderer>& renderer, const ConstRCPtr<IWindowOSServices>& services)
    : mRenderer(renderer), mServices(services), mClientRect(0, 0, 1024, 768), mQueue(new LNotificationQueue()),
      mKeyQueue(std::make_unique<KeyQueue>())
{
    // The hot key manager posts into mQueue, so it can be made only once the queue exists.
    mHotKeys = LGlobalHotKeyManager::Create(mQueue->GetPostingReceiver());
    PublishSize();
}

void LRootWindow::SetClientRect(const RectT<std::int32_t>& rect)
{
    mClientRect = rect;
    PublishSize();
}

// Packs both extents into one 64-bit atomic, so a reader on another thread never pairs a new width
// with an old height. 1024 x 768 is stored as 0x0000040000000300. The casts to 32 unsigned bits
// keep a negative height from spreading its sign into the width half. Call it after each change of
// the stored width or height.
void LRootWindow::PublishSize()
{
    mPublishedSize.store(std::uint64_t{static_cast<std::uint32_t>(mClientRect.width)} << 32 |
                             static_cast<std::uint32_t>(mClientRect.height),
                         std::memory_order_release);
}

LRootWindow::LRootWindow(const ConstRCPtr<IWindowOSServices>& services) : LRootWindow(nullptr, services) {}

LRootWindow::~LRootWindow() = default;

ConstRCPtr<LRootWindow> LRootWindow::Create(const ConstRCPtr<IWindowOSServices>& services)
{
    return Create(nullptr, services);
}

// The queue is attached after the window has its first holder, because attaching builds a counted
// reference from this; the constructor leaves that step to Create.
ConstRCPtr<LRootWindow> LRootWindow::Create(const ConstRCPtr<LRenderer>& renderer,
                                            const ConstRCPtr<IWindowOSServices>& services)
{
    const RCPtr<LRootWindow> window(new LRootWindow(renderer, services));
    window->AttachNotificationQueue();
    return window;
}

// Works once: a second call, or a queue that refuses the distributor, gives E_FAIL and leaves the
// internal count alone. mQueueAttached records that the count was raised, so that
// ReleaseCircularReferences lowers it exactly once.
ZEKRESULT LRootWindow::AttachNotificationQueue()
{
    if (mQueueAttached || mQueue->AttachDistributor(ConstRCPtr<LNotificationDistributor>(this)) != S_OK) {
        return E_FAIL;
    }
    // The queue holds the window now: an internal reference.
    AdjustInternalReferences(1);
    mQueueAttached = true;
    return S_OK;
}

// Zero in mDpiX or mDpiY means not asked yet. The first call with services stores their answer,
// with kDefaultDpi in place of a zero, and later calls reuse it until OnDpiChanged sets new
// values. Without services the default is returned but not stored.
void LRootWindow::GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const
{
    if (mDpiX == 0 || mDpiY == 0) {
        if (!mServices) {
            dpiX = kDefaultDpi;
            dpiY = kDefaultDpi;
            return;
        }
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        mServices->GetDpi(x, y);
        mDpiX = x != 0 ? x : kDefaultDpi;
        mDpiY = y != 0 ? y : kDefaultDpi;
    }
    dpiX = mDpiX;
    dpiY = mDpiY;
}

float LRootWindow::GetScaleFactor() const
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    GetDpi(x, y);
    // Dividing the sum by 192 is the mean of both axes over 96 dots per inch: 144 and 144 give 288
    // / 192 = 1.5, and 96 and 96 give 1.0.
    return static_cast<float>(x + y) / 192.0f;
}

void LRootWindow::SetCaption(const WString& caption)
{
    mCaption = caption;
    if (mServices) {
        ConstCastRawPointer(mServices)->SetTitle(caption);
    }
}

// Shifts the client point into the root control's coordinates and lets the control tree find the
// target, which also yields the point relative to it. On a miss local is (0, 0) and the result is
// null. With trackHover a miss also ends the current hover; DragOverAt passes false so that a file
// drag leaves hover and tool tip as they are.
RCPtr<LControl> LRootWindow::HitTest(const PointLong& point, PointLong& local, bool trackHover)
{
    local = PointLong();
    if (!mRootControl) {
        return RCPtr<LControl>();
    }
    const RectDouble& rect = mRootControl->GetRect();
    const PointLong inRoot(point.x - ToLongCoordinate(rect.x), point.y - ToLongCoordinate(rect.y));
    std::int32_t depth = INT_MIN;
    const RCPtr<LControl> hit = ConstCastRawPointer(mRootControl)->HitTest(inRoot, true, local, depth);
    if (!hit) {
        local = PointLong();
    }
    if (trackHover) {
        SetHoverControl(hit);
    }
    return hit;
}

// The point need not lie inside the control. During a capture the result may be negative: a
// control at (100, 40) gets (-10, 10) for the client point (90, 50).
PointLong LRootWindow::RelativeTo(const ConstRCPtr<LControl>& control, const PointLong& point)
{
    const PointDouble origin = control->GetPositionInRoot();
    return PointLong(ToLongCoordinate(point.x - origin.x), ToLongCoordinate(point.y - origin.y));
}

void LRootWindow::OnPointerMove(const PointLong& point, std::uint32_t modifiers, std::int32_t pointerIndex)
{
    if (!IsInputActive()) {
        // A window behind another still shows what lies under the pointer
        // and its tool tip; its controls hear no move.
        if (mServices && !mCaptureControl) {
            PointLong local;
            HitTest(point, local, true);
        }
        return;
    }
    PointLong local;
    if (mCaptureControl) {
        // The hover state follows the pointer; the capture control gets the move.
        HitTest(point, local, true);
        // Read again because the hit test above can run hover handlers, and one of them may have
        // given the capture up. The local reference also keeps the control alive while it handles
        // the move.
        const ConstRCPtr<LControl> capture = mCaptureControl;
        if (!capture) {
            return;
        }
        ConstCastRawPointer(capture)->OnPointerMove(
            LPointWithModifiersParam::Create(RelativeTo(capture, point), modifiers, pointerIndex));
        return;
    }
    const RCPtr<LControl> hit = HitTest(point, local, true);
    if (hit) {
        hit->OnPointerMove(LPointWithModifiersParam::Create(local, modifiers, pointerIndex));
    }
}

// A press goes to the capture control, or else to the control under the pointer; a release goes to
// the capture control alone. A control that wants the release of its press must therefore take the
// capture by then. The button value doubles as its bit in the masks of pressed and double-clicked
// buttons.
void LRootWindow::OnMouseButton(std::int32_t kind, std::int32_t button, std::uint32_t modifiers, const PointLong& point,
                                std::int32_t pointerIndex)
{
    if (!IsInputActive()) {
        return;
    }
    // Brings hover and move state up to the place of the click first, in case the pointer got
    // there without a move being reported.
    if (GetPointerPosition() != point) {
        OnPointerMove(point, modifiers, pointerIndex);
    }
    HideToolTip();
    const std::uint32_t bit = static_cast<std::uint32_t>(button);
    // An index outside the array is left out of the pressed-button record, but its events are
    // still delivered.
    const bool recorded = pointerIndex >= 0 && pointerIndex < kRecordedPointers;
    const bool deliverable = button == LMouseButtonParam::kLeft || button == LMouseButtonParam::kMiddle ||
                             button == LMouseButtonParam::kRight;
    PointLong local;

    if (kind == kButtonRelease) {
        // Cleared before the capture is looked at, so a release that no control receives still
        // counts as the button being up.
        if (recorded) {
            mPressedButtons[pointerIndex] &= ~bit;
        }
        const ConstRCPtr<LControl> capture = mCaptureControl;
        if (!capture) {
            return;
        }
        // The release belonging to a double-click press is marked as one too. The press sets the
        // button's bit in mDoubleClickBits, and it is dropped here so the next release starts
        // fresh.
        const std::uint32_t doubleClick = deliverable && (mDoubleClickBits & bit) != 0 ? 1 : 0;
        const ConstRCPtr<LMouseButtonParam> param = LMouseButtonParam::Create(
            button, RelativeTo(capture, point), modifiers, doubleClick, QueryInputState(), pointerIndex);
        if (deliverable) {
            mDoubleClickBits &= ~bit;
            ConstCastRawPointer(capture)->OnButtonUp(param);
        }
        return;
    }
    if (kind != kButtonPress && kind != kButtonDoubleClick) {
        return;
    }
    // A double-click press holds the button down as a press does.
    if (recorded) {
        mPressedButtons[pointerIndex] |= bit;
    }
    RCPtr<LControl> target;
    // The capture control takes the press even when the pointer is over another control, so local
    // can lie outside its bounds.
    if (mCaptureControl) {
        target = ConstCastRCPtr(mCaptureControl);
        local = RelativeTo(mCaptureControl, point);
    } else {
        target = HitTest(point, local, true);
    }
    if (!target) {
        return;
    }
    const bool doubleClick = kind == kButtonDoubleClick;
    const ConstRCPtr<LMouseButtonParam> param =
        LMouseButtonParam::Create(button, local, modifiers, doubleClick ? 1 : 0, QueryInputState(), pointerIndex);
    // Buttons other than left, middle and right have by now updated the pressed mask and the
    // hover, but no control hears of them.
    if (!deliverable) {
        return;
    }
    if (doubleClick) {
        mDoubleClickBits |= bit;
    } else {
        mDoubleClickBits &= ~bit;
    }
    target->OnButtonDown(param);
}

// Directions 0 and 1 are vertical, 2 and 3 horizontal; another value is dropped after the hover
// has been updated. The record carries the client point as it came, not one relative to the
// control. A handler that returns 1 declines, and any other result ends the search.
void LRootWindow::OnMouseWheel(const PointLong& point, std::uint32_t modifiers, std::int32_t direction)
{
    if (!IsInputActive()) {
        return;
    }
    HideToolTip();
    RCPtr<LControl> target = ConstCastRCPtr(mCaptureControl);
    if (!target) {
        PointLong local;
        target = HitTest(point, local, true);
    }
    if (!target || direction < 0 || direction > 3) {
        return;
    }
    const ConstRCPtr<LMouseWheelParam> param = LMouseWheelParam::Create(point, modifiers, direction);
    const bool vertical = direction <= 1;
    const auto offer = [&](LControl& control) {
        return vertical ? control.OnWheel(param) : control.OnHorizontalWheel(param);
    };
    if (offer(*target) != 1) {
        return;
    }
    // Not handled: the focus control may scroll instead (once: a target that
    // has the focus declined already).
    const RCPtr<LControl> focus = ConstCastRCPtr(mFocusControl);
    if (focus && focus.Get() != target.Get()) {
        offer(*focus);
    }
}

void LRootWindow::OnKey(const RCPtr<LKeyParam>& key)
{
    HideToolTip();
    HandKeyToFocus(key);
}

// The counted copy keeps the control alive even if its key handler moves the focus or removes it
// from the tree. Without a focus control the key is dropped.
void LRootWindow::HandKeyToFocus(const RCPtr<LKeyParam>& key)
{
    const RCPtr<LControl> focus = ConstCastRCPtr(mFocusControl);
    if (focus) {
        focus->OnKey(key);
    }
}

// Builds the mask from the application's key states. A key whose state cannot be read counts as
// up, and without an application the mask is 0.
std::uint32_t LRootWindow::GetModifierState() const
{
    const IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return 0;
    }
    static constexpr struct {
        std::uint8_t virtualKey;
        std::uint32_t flag;
    } kKeys[] = {
        {VirtualKey::kControl, kModifierCtrl}, {VirtualKey::kShift, kModifierShift}, {VirtualKey::kMenu, kModifierAlt}};
    std::uint32_t state = 0;
    for (const auto& key : kKeys) {
        bool down = false;
        bool toggled = false;
        if (application->GetKeyState(key.virtualKey, down, toggled) == S_OK && down) {
            state |= key.flag;
        }
    }
    return state;
}

// An active window answers from its own button state; for an inactive one the application's is
// used. This is the live state put into button records, separate from mPressedButtons, which is
// built from the events delivered here.
std::uint32_t LRootWindow::QueryInputState() const
{
    if (!mServices) {
        return 0;
    }
    if (mServices->IsActive()) {
        return ConstCastRawPointer(mServices)->GetButtonState();
    }
    const IApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetMouseButtonState() : 0;
}

std::uint32_t LRootWindow::GetPressedButtons(std::int32_t pointerIndex) const
{
    return pointerIndex >= 0 && pointerIndex < kRecordedPointers ? mPressedButtons[pointerIndex] : 0;
}

// An active window supplies its own position. Otherwise the screen position from the application
// is converted to client coordinates. (0, 0) is also the answer when no position can be had, so it
// does not prove that the pointer is in the corner.
PointLong LRootWindow::GetPointerPosition() const
{
    if (!mServices) {
        return PointLong();
    }
    if (mServices->IsActive()) {
        return ConstCastRawPointer(mServices)->GetPointerPosition();
    }
    const IApplicationServices* application = ApplicationServices::Get();
    PointLong screen;
    if (!application || application->GetPointerScreenPosition(screen) != S_OK) {
        return PointLong();
    }
    return mServices->ScreenToClient(screen);
}

// Refreshes the stored screen origin but returns the stored size without asking the window for it.
// GetScreenClientRect is the one that updates the size as well.
PointLong LRootWindow::GetClientSize()
{
    if (mServices) {
        const PointLong origin = mServices->ClientToScreen(PointLong(0, 0));
        mClientRect.x = origin.x;
        mClientRect.y = origin.y;
    }
    return PointLong(mClientRect.width, mClientRect.height);
}

// Returns the client area with its origin in screen coordinates and stores it. If the window
// cannot tell its size, the stored one stays. It writes mClientRect without a lock, which is why
// InvalidateRect, open to other threads, does not call it.
RectT<std::int32_t> LRootWindow::GetScreenClientRect()
{
    if (mServices) {
        RectT<std::int32_t> client;
        if (mServices->GetClientRect(client) == S_OK) {
            mClientRect.width = client.width;
            mClientRect.height = client.height;
            PublishSize();
        }
        const PointLong origin = mServices->ClientToScreen(PointLong(0, 0));
        mClientRect.x = origin.x;
        mClientRect.y = origin.y;
    }
    return mClientRect;
}

// Settles three things in order: which control may count as hovered, which one owns the tool tip,
// and then the change of hover itself. The same control again is a quick no-op, which matters
// because pointer moves come here each time.
ZEKRESULT LRootWindow::SetHoverControl(const ConstRCPtr<LControl>& control)
{
    // While a control holds the capture, no other control is under the pointer.
    ConstRCPtr<LControl> next = control;
    // With A holding the capture, a pointer over B gives no hover at all, and a pointer back over
    // A gives A.
    if (mCaptureControl && next.Get() != mCaptureControl.Get()) {
        next = nullptr;
    }
    if (next.Get() == mHoverControl.Get()) {
        return S_OK;
    }
    // The tool tip belongs to the nearest control up the chain that has a
    // text, climbing while controls inherit their parent's tool tip.
    ConstRCPtr<LControl> owner;
    // The capture control gets no tool tip, so a tip on show is switched off when its owner takes
    // the capture and the hover next changes.
    if (next && next.Get() != mCaptureControl.Get()) {
        const LControl* c = next.Get();
        // The climb ends at the first control with a text, at one that does not inherit, or at the
        // top. A textless label that inherits from a button with a text makes the button the
        // owner, so moving between the two does not switch the tip off and on.
        while (c->GetToolTipText().IsEmpty() && c->UsesParentToolTip() && c->GetParent()) {
            c = c->GetParent().Get();
        }
        if (!c->GetToolTipText().IsEmpty()) {
            owner = c;
        }
    }
    if (owner.Get() != mToolTipControl.Get()) {
        const ConstRCPtr<LControl> old = std::move(mToolTipControl);
        if (old) {
            ConstCastRawPointer(old)->SetToolTipProperty(false);
        }
        mToolTipControl = owner;
        if (owner) {
            ConstCastRawPointer(owner)->SetToolTipProperty(true);
        }
    }
    const ConstRCPtr<LControl> old = std::move(mHoverControl);
    // The new hover is stored before the handlers run, so a handler that asks GetHover-like
    // questions or sets the same control again meets the new state.
    mHoverControl = next;
    // A control that left its tree is simply dropped.
    if (old && (old->GetParent() || old->GetRootWindow())) {
        ConstCastRawPointer(old)->EndHover();
    }
    if (next) {
        ConstCastRawPointer(next)->BeginHover();
    }
    return S_OK;
}

// Null is refused; ReleaseCaptureControl is the way to clear the capture. A previous holder hears
// EndCapture while it is still recorded, and the new control is stored afterwards, so whatever
// EndCapture does to the field cannot undo the change. Setting the present holder again notifies
// no one.
ZEKRESULT LRootWindow::SetCaptureControl(const ConstRCPtr<LControl>& control)
{
    if (!control) {
        return E_INVALIDARG;
    }
    if (mCaptureControl && mCaptureControl.Get() != control.Get()) {
        const ConstRCPtr<LControl> previous = mCaptureControl;
        ConstCastRawPointer(previous)->EndCapture();
    }
    mCaptureControl = control;
    return S_OK;
}

// Clears the record without telling the control, in contrast to OnCaptureLost, which notifies it.
ZEKRESULT LRootWindow::ReleaseCaptureControl()
{
    mCaptureControl = nullptr;
    return S_OK;
}

void LRootWindow::OnCaptureLost()
{
    if (mCaptureControl) {
        // The local reference keeps the control alive should EndCapture clear mCaptureControl.
        const ConstRCPtr<LControl> capture = mCaptureControl;
        ConstCastRawPointer(capture)->EndCapture();
    }
}

// Records the control and nothing more: neither the old nor the new one is told.
void LRootWindow::SetFocusControl(const ConstRCPtr<LControl>& control)
{
    mFocusControl = control;
}

// Sets the focus control aside, so keys find no receiver until RestoreFocus or a new focus
// request.
void LRootWindow::SuspendFocus(const ConstRCPtr<LControl>&)
{
    mSavedFocusControl = mFocusControl;
    mFocusControl = nullptr;
}

// Tries the saved control first, provided nothing has the focus yet and the control still belongs
// to this window; one moved to another tree is passed over. In the remaining cases the root
// control is asked. The scope object lives until the return and so spans both requests.
void LRootWindow::RestoreFocus()
{
    const LControl::FrameworkFocusScope placing;
    const RCPtr<LControl> saved = ConstCastRCPtr(mSavedFocusControl);
    if (!mFocusControl && saved && saved->GetRootWindow().Get() == this) {
        saved->RequestFocus(true);
        // A control hidden or disabled while the window was away takes it no
        // more: the root control chooses, so that keys are not dropped.
        if (mFocusControl) {
            return;
        }
    }
    if (const RCPtr<LControl> root = ConstCastRCPtr(mRootControl)) {
        root->RequestFocus(true);
    }
}

void LRootWindow::ResetFocus()
{
    const LControl::FrameworkFocusScope placing;
    SetHoverControl(nullptr);
    if (const RCPtr<LControl> root = ConstCastRCPtr(mRootControl)) {
        root->RequestFocus(true);
        root->KillFocus();
    }
}

// Moves the system focus through the application's list of root windows, backwards when Shift is
// in the key code. An inactive or modal window ignores the call.
void LRootWindow::FocusNextRootWindow(const ConstRCPtr<LKeyParam>& key)
{
    if (!mServices || !mServices->IsActive() || mServices->IsModal()) {
        return;
    }
    const bool shift = key && (key->GetKeyCode().code & KeyCode::kShift) != 0;
    const IApplicationServices* application = ApplicationServices::Get();
    const std::int32_t count = application ? static_cast<std::int32_t>(application->GetRootWindowCount()) : 0;
    // With no other window to go to, the focus is started over inside this one; the argument of
    // RequestFocus is false for the backward direction.
    if (count < 2) {
        if (const RCPtr<LControl> root = ConstCastRCPtr(mRootControl)) {
            root->KillFocus();
            root->RequestFocus(!shift);
        }
        return;
    }
    std::int32_t n = count - 1;
    while (n >= 0 && application->GetRootWindowAt(static_cast<std::uint32_t>(n)).Get() != this) {
        --n;
    }
    if (n < 0) {
        return;
    }
    // The step wraps at both ends: of three windows, forward from 2 gives 3 and so 0, and backward
    // from 0 gives -1 and so 2.
    std::int32_t next = shift ? n - 1 : n + 1;
    if (next < 0) {
        next = count - 1;
    } else if (next >= count) {
        next = 0;
    }
    const ConstRCPtr<LRootWindow> window = application->GetRootWindowAt(static_cast<std::uint32_t>(next));
    const ConstRCPtr<IWindowOSServices> services = window ? window->GetWindowServices() : nullptr;
    if (services && !services->IsActive()) {
        ConstCastRawPointer(services)->SetFocus();
    }
}

// Clips the rectangle to the client area, adds it to the pending region and asks the window to
// repaint. May run on any thread, so it works on copies and atomics instead of mClientRect.
void LRootWindow::InvalidateRect(const RectT<std::int32_t>& rect)
{
    ConstRCPtr<IWindowOSServices> services;
    {
        // ReleaseCircularReferences moves mServices away under this same lock. The counted copy
        // keeps the services alive for the rest of the call.
        Mutex::Locker locker(mInvalidLock);
        services = mServices;
    }
    // The window's size, asked without storing it: other threads come here.
    // The stored size stands for it only without a system window.
    RectT<std::int32_t> client;
    if (!services || services->GetClientRect(client) != S_OK) {
        const std::uint64_t published = mPublishedSize.load(std::memory_order_acquire);
        client.width = static_cast<std::int32_t>(static_cast<std::uint32_t>(published >> 32));
        client.height = static_cast<std::int32_t>(static_cast<std::uint32_t>(published));
    }
    // The sums are made in 64 bits because x + width can pass the 32-bit range. In an 800 x 600
    // window, (-10, 5) with size 50 x 20 becomes left 0, top 5, right 40, bottom 25. A rectangle
    // that is empty or wholly outside is dropped without a request.
    const std::int64_t width = client.width;
    const std::int64_t height = client.height;
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, height);
    if (right - left <= 0 || bottom - top <= 0) {
        return;
    }
    RectList::Rect r;
    r.left = static_cast<std::int32_t>(left);
    r.top = static_cast<std::int32_t>(top);
    r.right = static_cast<std::int32_t>(right);
    r.bottom = static_cast<std::int32_t>(bottom);
    {
        Mutex::Locker locker(mInvalidLock);
        // Repaint requests repeat areas often (every row of a list that asked
        // for all of its own); one already covered would only cut the
        // region into more pieces.
        const bool covered = std::any_of(mInvalidRegion.begin(), mInvalidRegion.end(), [&](const RectList::Rect& c) {
            return c.left <= r.left && c.top <= r.top && r.right <= c.right && r.bottom <= c.bottom;
        });
        if (!covered) {
            mInvalidRegion.AddRect(r);
        }
    }
    // Sent after the region lock is released, so the window's own code does not run under it, and
    // sent even for a covered rectangle, so that a paint is still requested.
    if (services) {
        ConstCastRawPointer(services)->InvalidateRect(
            RectT<std::int32_t>(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
}

RectList LRootWindow::TakeInvalidRegion()
{
    RectList region;
    TakeInvalidRegion(region);
    return region;
}

// Moves the pending region to the caller and leaves an empty one, so each area is handed out once.
void LRootWindow::TakeInvalidRegion(RectList& out)
{
    // Done before the lock below is taken, because InvalidateRect takes that lock itself. The full
    // client rectangle then leaves with this same take.
    if (mRepaintAll) {
        mRepaintAll = false;
        const RectT<std::int32_t> window = GetScreenClientRect();
        InvalidateRect(RectT<std::int32_t>(0, 0, window.width, window.height));
    }
    out.Clear();
    Mutex::Locker locker(mInvalidLock);
    // Counted under the lock, together with the move, so a change of the counter goes with exactly
    // one handed-over region.
    mRegionTakes.fetch_add(1, std::memory_order_acq_rel);
    out = std::move(mInvalidRegion);
    // A moved-from list need not be empty; clearing it gives later AddRect calls a known start.
    mInvalidRegion.Clear();
}

// Draws the control tree, clipped to what needs repainting. Without a root control, region,
// renderer or current context there is nothing to do.
void LRootWindow::Paint(const RectList& region)
{
    if (!mRootControl || region.IsEmpty() || !mRenderer) {
        return;
    }
    const RCPtr<LRenderer> renderer = ConstCastRCPtr(mRenderer);
    LRenderContextInfo* context = renderer->GetCurrentContext();
    if (!context) {
        return;
    }
    if (!context->savedStates.empty()) {
        // A drawing pass runs: paint at the next paint message.
        if (mServices) {
            ConstCastRawPointer(mServices)->InvalidateAll();
        }
        return;
    }
    const RectDouble& rect = mRootControl->GetRect();
    // The clip is the root control's rectangle cut down to the bounds of the region: 800 x 600 at
    // (0, 0) with bounds from (100, 50) to (300, 200) leaves (100, 50) with size 200 x 150.
    double left = rect.x;
    double top = rect.y;
    double right = rect.x + rect.width;
    double bottom = rect.y + rect.height;
    RectList::Rect box;
    if (region.GetBounds(box)) {
        left = std::max(left, static_cast<double>(box.left));
        top = std::max(top, static_cast<double>(box.top));
        right = std::min(right, static_cast<double>(box.right));
        bottom = std::min(bottom, static_cast<double>(box.bottom));
    }
    renderer->PushClip(RectDouble(0, 0, mClientRect.width, mClientRect.height),
                       RectDouble(left, top, right - left, bottom - top), nullptr, false);
    // The shared list must not keep controls alive past the paint, also when
    // a control's paint throws.
    struct ClearDeferred {
        std::vector<RCPtr<LControl>>& list;
        ~ClearDeferred() { list.clear(); }
    } clearDeferred{mDeferred};
    PaintTree(ConstCastRCPtr(mRootControl), region, false);
    renderer->PopState();
}

// Paints a control, then the controls it put on the deferred list, each as a tree of its own.
// Deferred controls thus end up above everything their parent's tree drew, and may defer further
// ones, which the recursion handles the same way. The deferred flag is false for the root and true
// for these later passes.
void LRootWindow::PaintTree(const RCPtr<LControl>& control, const RectList& region, bool deferred)
{
    const RCPtr<LRenderer> renderer = ConstCastRCPtr(mRenderer);
    mDeferred.clear();
    control->Paint(renderer, region, mDeferred, deferred);
    if (mDeferred.empty()) {
        return;
    }
    // The list is shared with the nested passes: take the controls out.
    std::vector<RCPtr<LControl>> order;
    order.swap(mDeferred);
    if (order.size() > 1) {
        // Higher z-orders paint later, on top; equal ones keep their order.
        std::stable_sort(order.begin(), order.end(), [](const RCPtr<LControl>& a, const RCPtr<LControl>& b) {
            const std::int32_t za = a->GetLayout() ? a->GetLayout()->zOrder : 0;
            const std::int32_t zb = b->GetLayout() ? b->GetLayout()->zOrder : 0;
            return za < zb;
        });
    }
    for (const RCPtr<LControl>& d : order) {
        // d's rectangle is in its parent's content coordinates.
        PointDouble origin;
        if (const ConstRCPtr<LControl>& parent = d->GetParent()) {
            const PointDouble position = parent->GetPositionInRoot();
            origin = PointDouble(ToLongCoordinate(position.x), ToLongCoordinate(position.y));
            if (const RCPtr<LLook> look = parent->GetLook(-1)) {
                origin.x += look->GetClientRect().x;
                origin.y += look->GetClientRect().y;
            }
            origin.x -= parent->GetScrollOffset().x;
            origin.y -= parent->GetScrollOffset().y;
        }
        // Set anew for each control, since the previous one in the list left its own opacity in
        // the state.
        RenderState& state = renderer->GetCurrentContext()->state;
        state.alpha = d->GetOpacity();
        state.stencilActive = false;
        const RectDouble& rect = d->GetRect();
        renderer->PushClip(RectDouble(origin.x, origin.y, rect.width, rect.height), rect, nullptr, false);
        PaintTree(d, region, true);
        renderer->PopState();
    }
    mDeferred.clear();
}

// Skips a control only when it is already the last entry: A, A is kept as one, while A, B, A stays
// three. Success is the length of the list, not S_OK.
ZEKRESULT LRootWindow::AddPendingLayout(const ConstRCPtr<LControl>& control)
{
    if (!control) {
        return E_INVALIDARG;
    }
    if (mPendingLayouts.empty() || mPendingLayouts.back().Get() != control.Get()) {
        mPendingLayouts.emplace_back(ConstCastRawPointer(control));
    }
    return static_cast<ZEKRESULT>(mPendingLayouts.size());
}

std::int32_t LRootWindow::ProcessPendingLayouts(std::int32_t maximum)
{
    std::int32_t processed = 0;
    while (!mPendingLayouts.empty() && processed < maximum) {
        const RCPtr<LControl> control = mPendingLayouts.front();
        // Taken off the list before its layout runs, because UpdateLayout may add controls. Those
        // are handled in the same loop, as long as maximum allows.
        mPendingLayouts.erase(mPendingLayouts.begin());
        control->UpdateLayout();
        ++processed;
    }
    return processed;
}

// The order lets one pass finish what it starts: keys and notifications may queue layouts or ask
// for a close, so layouts follow them and the close comes last. True when a layout ran or the
// queue reports more work.
bool LRootWindow::ProcessIdle(bool firstPass)
{
    ConstRCPtr<LKeyParam> key;
    while (mKeyQueue->queue.GetCount() > 0 && mKeyQueue->queue.TryDequeue(key)) {
        HideToolTip();
        HandKeyToFocus(ConstCastRCPtr(key));
    }
    const bool more = mQueue->DispatchQueued(firstPass);
    const std::int32_t layouts = ProcessPendingLayouts(INT32_MAX);
    if (mClosePending && mServices) {
        // Reset before EndModal, so a pass run from inside it does not end the window twice. The
        // local reference holds the services through the call.
        mClosePending = false;
        const ConstRCPtr<IWindowOSServices> services = mServices;
        ConstCastRawPointer(services)->EndModal(mCloseResult);
    }
    return layouts > 0 || more;
}

// Records the wish; ProcessIdle carries it out, so the handler that asked can return first. A
// second request before then replaces the result of the first.
ZEKRESULT LRootWindow::RequestClose(std::int32_t result)
{
    if (!mServices) {
        return E_FAIL;
    }
    mClosePending = true;
    mCloseResult = result;
    return S_OK;
}

// A dialog at the root ends itself with result 2 and is held by a reference meanwhile. Another
// window is closed with result 0 at the next idle pass.
void LRootWindow::Close()
{
    if (const LDialog* dialog = dynamic_cast<const LDialog*>(mRootControl.Get())) {
        const RCPtr<LDialog> held(const_cast<LDialog*>(dialog));
        held->EndDialog(2);
        return;
    }
    if (mServices) {
        RequestClose(0);
    }
}

// Swaps the control tree: forgets all links into the old tree, detaches it, then gives the new
// control its key bindings, window, layout and focus. Null just removes the old tree and gives
// S_OK.
ZEKRESULT LRootWindow::SetRootControl(const ConstRCPtr<LControl>& control)
{
    // The argument may be the root control itself, which is detached below.
    const RCPtr<LControl> next = ConstCastRCPtr(control);
    // These go first, so nothing that runs while the old tree is detached finds a focus, hover,
    // capture or drop target in it.
    mFocusControl = nullptr;
    mSavedFocusControl = nullptr;
    mHoverControl = nullptr;
    mCaptureControl = nullptr;
    mDropTargetControl = nullptr;
    // The tool-tip control would keep the old tree alive.
    mToolTipControl = nullptr;

    if (mRootControl) {
        mPendingLayouts.clear();
        const RCPtr<LControl> old = ConstCastRCPtr(mRootControl);
        mRootControl = nullptr;
        // Internal counts drop before their references do.
        if (mRootControlCounted) {
            mRootControlCounted = false;
            AdjustInternalReferences(-1);
        }
        old->Detach();
        // The old tree's key bindings go with it; otherwise its hot keys would keep working beside
        // those of the new string table.
        ConstCastRawPointer(mHotKeys)->GetKeyBindings().RemoveAll();
    }
    if (!next) {
        return S_OK;
    }
    mRootControl = next;
    if (const ConstRCPtr<LStringTable> table = next->GetStringTable()) {
        ConstCastRawPointer(mHotKeys)->GetKeyBindings().AddTable(table,
                                                                 WString(LGlobalHotKeyManager::kStringTablePrefix));
    }
    // A control made for this window may carry the link already, as CreateRootControl passes the
    // window to the factory.
    if (!next->GetRootWindow()) {
        next->SetRootWindow(ConstRCPtr<LRootWindow>(this));
    }
    // The control covers the window, at the size the window has now.
    GetScreenClientRect();
    // Position is 0 and size 1.0 times the client area on both axes, so an 800 x 600 client area
    // gives the control (0, 0) with size 800 x 600, and it follows later sizes.
    LayoutAxisPosition position;
    position.anchor = 0.0f;
    position.referenceKind = kLayoutReferenceClient;
    position.relOffset = 0.0f;
    position.absOffset = 0.0;
    LayoutAxisValue size;
    size.referenceKind = kLayoutReferenceClient;
    size.relOffset = 1.0f;
    size.absOffset = 0.0;
    next->SetPlacements(position, size, position, size);
    // Skipped if the steps above already gave a control the focus. A window without the system
    // focus is asked to take it instead of placing a control focus now.
    if (!mFocusControl && mServices) {
        if (mServices->HasFocus()) {
            next->RequestFocus(true);
        } else {
            ConstCastRawPointer(mServices)->SetFocus();
        }
    }
    // The control's link to this window is an internal reference (only when
    // the link is the control's own; a control of another window adds none).
    if (mRootControl.Get() == next.Get() && !next->GetParent() && next->GetRootWindow().Get() == this) {
        AdjustInternalReferences(1);
        mRootControlCounted = true;
    }
    const RectT<std::int32_t> window = GetScreenClientRect();
    InvalidateRect(RectT<std::int32_t>(0, 0, window.width, window.height));
    return S_OK;
}

// An empty name, or no factory to ask, leaves control null, and SetRootControl then removes the
// present tree. ReleaseCircularReferences relies on this.
ZEKRESULT LRootWindow::CreateRootControl(const WString& name)
{
    ConstRCPtr<LControl> control;
    if (!name.IsEmpty()) {
        const IApplicationServices* application = ApplicationServices::Get();
        const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
        if (factory) {
            control = factory->CreateControlByName(name, ConstRCPtr<LRootWindow>(this));
        }
    }
    return SetRootControl(control);
}

// Lays the root control out as if the client area had the proposed size, applies its minimum and
// then its maximum, and writes the outcome back. With a root control that fills the window and
// needs a width of 400, a proposed 300 x 200 becomes 400 x 200 and the result is 1; an unchanged
// size gives 0. Neither extent falls below 1.
ZEKRESULT LRootWindow::ConstrainClientSize(PointT<std::int32_t>& size)
{
    if (!mRootControl) {
        return 0;
    }
    const RCPtr<LControl> root = ConstCastRCPtr(mRootControl);
    const PointLong origin = mServices ? mServices->ClientToScreen(PointLong(0, 0)) : PointLong(0, 0);
    const PointLong pointer = GetPointerPosition();
    // No screen service stands behind the window yet: the proposed client
    // size stands for the virtual screen's, as in the layout of a root control.
    const RectDouble screen(-static_cast<double>(origin.x), -static_cast<double>(origin.y), size.x, size.y);
    RectDouble computed(0, 0, size.x, size.y);
    LLayoutDescriptor::ComputeRect(root->GetLayout().Get(), nullptr, screen, PointDouble(size.x, size.y),
                                   PointDouble(pointer.x, pointer.y), GetScaleFactor(), computed);
    const RectLong whole = computed.ToRectLong();
    PointDouble position(whole.x, whole.y);
    PointDouble extent(whole.width, whole.height);
    root->ApplyMinimumSize(position, extent);
    root->ApplyMaximumSize(position, extent);
    const RectLong limited = RectDouble(position.x, position.y, extent.x, extent.y).ToRectLong();
    const PointT<std::int32_t> result(std::max(limited.width, 1), std::max(limited.height, 1));
    const bool changed = result != size;
    size = result;
    return changed ? 1 : 0;
}

void LRootWindow::ResizeRootControl(const PointT<std::int32_t>& size)
{
    if (const RCPtr<LControl> root = ConstCastRCPtr(mRootControl)) {
        root->OnParentResized(size);
    }
}

void LRootWindow::RefreshClientArea()
{
    if (!mServices) {
        return;
    }
    const RectT<std::int32_t> window = GetScreenClientRect();
    ResizeRootControl(PointT<std::int32_t>(window.width, window.height));
}

void LRootWindow::SetModalChild(const ConstRCPtr<LRootWindow>& child)
{
    mModalChild = child;
}

// The rectangle is the client area in screen coordinates, compared with a freshly asked one so
// that an unchanged place costs no repaint. The root control's size is read after the move, as the
// move may have changed it, and the repaint is given in the control's own coordinates.
void LRootWindow::SetWindowRect(const RectT<std::int32_t>& rect)
{
    if (!mServices || rect == GetScreenClientRect()) {
        return;
    }
    ConstCastRawPointer(mServices)->SetClientRect(rect);
    if (const RCPtr<LControl> root = ConstCastRCPtr(mRootControl)) {
        const RectDouble& r = root->GetRect();
        root->InvalidateRectWithClip(RectDouble(0, 0, r.width, r.height), root->IsClipped());
    }
}

IWindowOSServices::CursorHandle LRootWindow::SetCursor(IWindowOSServices::CursorHandle cursor)
{
    return mServices ? ConstCastRawPointer(mServices)->SetCursor(cursor) : 0;
}

// Hiding passes through for each caller, but showing needs a control that has the focus, so a
// control in the background cannot pull the caret to itself.
void LRootWindow::SetCaretRect(bool show, const ConstRCPtr<LControl>& control, const RectT<std::int32_t>& rect)
{
    if (!mServices) {
        return;
    }
    if (!show) {
        ConstCastRawPointer(mServices)->SetCaretRect(false, false, rect);
    } else if (control && control->HasFocus()) {
        ConstCastRawPointer(mServices)->SetCaretRect(true, true, rect);
    }
}

void LRootWindow::OnDpiChanged(std::uint32_t dpiX, std::uint32_t dpiY)
{
    if (dpiX == mDpiX && dpiY == mDpiY) {
        return;
    }
    // Read before the new values are stored, because GetScaleFactor works from them. A step from
    // 96 to 144 scales the fonts from 1.0 to 1.5.
    const float oldScale = GetScaleFactor();
    mDpiX = dpiX;
    mDpiY = dpiY;
    const float newScale = GetScaleFactor();
    if (mRootControl) {
        ConstCastRawPointer(mRootControl)->ScaleFont(oldScale, newScale);
    }
}

ZEKRESULT LRootWindow::UpdateMonitorRect(const RectT<std::int32_t>&, const RectT<std::int32_t>& monitorRect)
{
    const RectT<std::int32_t> previous = mMonitorRect;
    // Stored before the application is told, so a query made during the notice sees the new
    // monitor; the old rectangle travels as an argument.
    mMonitorRect = monitorRect;
    IApplicationServices* application = ApplicationServices::Get();
    return application ? application->OnMonitorChanged(ConstRCPtr<LRootWindow>(this), previous, monitorRect) : S_OK;
}

// Looks for the listed root window whose system handle is this window's parent, starting from the
// end of the list. A parent that is no root window of the application gives null.
ConstRCPtr<LRootWindow> LRootWindow::GetOwnerRootWindow() const
{
    const IApplicationServices* application = ApplicationServices::Get();
    if (!mServices || !application) {
        return nullptr;
    }
    // A window without parent has no owner (0 is no window).
    const IWindowOSServices::WindowHandle parent = mServices->GetParentWindowHandle();
    if (parent == 0) {
        return nullptr;
    }
    for (std::uint32_t i = application->GetRootWindowCount(); i-- > 0;) {
        const ConstRCPtr<LRootWindow> window = application->GetRootWindowAt(i);
        if (window && window->GetWindowServices() && window->GetWindowServices()->GetWindowHandle() == parent) {
            return window;
        }
    }
    return nullptr;
}

void LRootWindow::SetDroppedFiles(const WStringArray& files)
{
    mDroppedFiles = files;
}

// The control is asked again only when the pointer reaches a different one; moves within the same
// control repeat the last answer. SetDroppedFiles must come before, since the control judges by
// those files, and EndDrag after, so that the next drag does not inherit the answer.
bool LRootWindow::DragOverAt(const PointLong& point)
{
    PointLong local;
    const RCPtr<LControl> hit = HitTest(point, local, false);
    if (hit.Get() != mDropTargetControl.Get()) {
        mDropTargetControl = hit;
        // Over no control nothing can be dropped.
        mDropAccepted = hit && hit->CanAcceptFiles(mDroppedFiles);
    }
    return mDropAccepted;
}

// Delivers to the control found by the last DragOverAt, so that call must precede it. Without a
// target the result is 0.
std::int32_t LRootWindow::DropFiles()
{
    const RCPtr<LControl> target = ConstCastRCPtr(mDropTargetControl);
    return target ? target->AcceptFiles(mDroppedFiles) : 0;
}

void LRootWindow::EndDrag()
{
    mDroppedFiles = WStringArray();
    mDropTargetControl = nullptr;
    mDropAccepted = false;
}

// mToolTipControl is kept, so SetHoverControl does not switch the tip on again while the pointer
// stays with the same owner.
void LRootWindow::HideToolTip()
{
    if (mToolTipControl) {
        const ConstRCPtr<LControl> toolTip = mToolTipControl;
        ConstCastRawPointer(toolTip)->SetToolTipProperty(false);
    }
}

bool LRootWindow::IsInputActive() const
{
    return mServices && mServices->IsActive();
}

// Breaks the cycles that keep the window alive: clients, services, control tree and queue. Without
// services IsInputActive is false, so pointer and wheel input that still arrives is ignored.
ZEKRESULT LRootWindow::ReleaseCircularReferences()
{
    DisconnectAllClients();
    ConstRCPtr<IWindowOSServices> services;
    {
        Mutex::Locker locker(mInvalidLock);
        // Moved out under the lock because InvalidateRect may be copying it on another thread. The
        // reference is dropped after the lock is released, so a destructor it sets off does not
        // run under the lock.
        services = std::move(mServices);
    }
    services = nullptr;
    CreateRootControl(WString());
    // Emptied again, since detaching the tree can queue layouts and SetRootControl clears the list
    // only before that. Each entry would keep its control alive.
    mPendingLayouts.clear();
    if (mQueueAttached) {
        // Internal counts drop before their references do.
        mQueueAttached = false;
        AdjustInternalReferences(-1);
    }
    mQueue->DetachDistributor();
    return CircularReferencesReleased();
}

} // namespace ZEK
