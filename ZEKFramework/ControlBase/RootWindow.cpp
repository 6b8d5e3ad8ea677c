#include "ZEKFramework/ControlBase/RootWindow.h"

#include "ZEKFramework/ControlBase/Control.h"

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ZEK {

LRootWindow::LRootWindow(const ConstRCPtr<LRenderer>& renderer, const ConstRCPtr<IWindowOSServices>& services)
    : mRenderer(renderer), mServices(services), mClientRect(0, 0, 1024, 768), mQueue(new LNotificationQueue())
{
    mHotKeys = LGlobalHotKeyManager::Create(mQueue->GetPostingReceiver());
}

LRootWindow::LRootWindow(const ConstRCPtr<IWindowOSServices>& services) : LRootWindow(nullptr, services) {}

LRootWindow::~LRootWindow() = default;

ConstRCPtr<LRootWindow> LRootWindow::Create(const ConstRCPtr<IWindowOSServices>& services)
{
    return ConstRCPtr<LRootWindow>(new LRootWindow(nullptr, services));
}

ConstRCPtr<LRootWindow> LRootWindow::Create(const ConstRCPtr<LRenderer>& renderer,
                                            const ConstRCPtr<IWindowOSServices>& services)
{
    return ConstRCPtr<LRootWindow>(new LRootWindow(renderer, services));
}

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
    return static_cast<float>(x + y) / 192.0f;
}

void LRootWindow::SetCaption(const WString& caption)
{
    mCaption = caption;
}

RCPtr<LControl> LRootWindow::HitTest(const PointLong&, PointLong& local, bool)
{
    local = PointLong();
    return RCPtr<LControl>();
}

void LRootWindow::OnPointerMove(const PointLong&, std::uint32_t, std::int32_t) {}

void LRootWindow::OnMouseButton(std::int32_t, std::int32_t, std::uint32_t, const PointLong&, std::int32_t) {}

void LRootWindow::OnMouseWheel(const PointLong&, std::uint32_t, std::int32_t) {}

void LRootWindow::OnKey(const RCPtr<LKeyParam>& key)
{
    HideToolTip();
    if (mFocusControl) {
        ConstCastRawPointer(mFocusControl)->OnKey(key);
    }
}

std::uint32_t LRootWindow::GetModifierState() const
{
    return 0;
}

std::uint32_t LRootWindow::QueryInputState() const
{
    return mServices ? ConstCastRawPointer(mServices)->GetButtonState() : 0;
}

std::uint32_t LRootWindow::GetPressedButtons(std::int32_t pointerIndex) const
{
    return pointerIndex >= 0 && pointerIndex < kRecordedPointers ? mPressedButtons[pointerIndex] : 0;
}

PointLong LRootWindow::GetPointerPosition() const
{
    return mServices ? ConstCastRawPointer(mServices)->GetPointerPosition() : PointLong();
}

PointLong LRootWindow::GetClientSize()
{
    return PointLong(mClientRect.width, mClientRect.height);
}

RectT<std::int32_t> LRootWindow::GetScreenClientRect()
{
    return mClientRect;
}

ZEKRESULT LRootWindow::SetHoverControl(const ConstRCPtr<LControl>& control)
{
    if (control.Get() == mHoverControl.Get()) {
        return S_OK;
    }
    const ConstRCPtr<LControl> old = std::move(mHoverControl);
    if (old) {
        ConstCastRawPointer(old)->EndHover();
    }
    mHoverControl = control;
    if (mHoverControl) {
        ConstCastRawPointer(mHoverControl)->BeginHover();
    }
    return S_OK;
}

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

ZEKRESULT LRootWindow::ReleaseCaptureControl()
{
    mCaptureControl = nullptr;
    return S_OK;
}

void LRootWindow::OnCaptureLost()
{
    if (mCaptureControl) {
        const ConstRCPtr<LControl> capture = mCaptureControl;
        ConstCastRawPointer(capture)->EndCapture();
    }
}

void LRootWindow::SetFocusControl(const ConstRCPtr<LControl>& control)
{
    mFocusControl = control;
}

void LRootWindow::SuspendFocus(const ConstRCPtr<LControl>&)
{
    mSavedFocusControl = mFocusControl;
    mFocusControl = nullptr;
}

void LRootWindow::RestoreFocus() {}

void LRootWindow::ResetFocus() {}

void LRootWindow::FocusNextRootWindow(const ConstRCPtr<LKeyParam>&) {}

void LRootWindow::InvalidateRect(const RectT<std::int32_t>& rect)
{
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    RectList::Rect r;
    r.left = rect.x;
    r.top = rect.y;
    r.right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, INT32_MAX));
    r.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, INT32_MAX));
    Mutex::Locker locker(mInvalidLock);
    mInvalidRegion.AddRect(r);
}

RectList LRootWindow::TakeInvalidRegion()
{
    RectList region;
    TakeInvalidRegion(region);
    return region;
}

void LRootWindow::TakeInvalidRegion(RectList& out)
{
    Mutex::Locker locker(mInvalidLock);
    out = std::move(mInvalidRegion);
    mInvalidRegion.Clear();
}

void LRootWindow::Paint(const RectList&) {}

void LRootWindow::PaintTree(const RCPtr<LControl>&, const RectList&, bool) {}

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
        mPendingLayouts.erase(mPendingLayouts.begin());
        control->UpdateLayout();
        ++processed;
    }
    return processed;
}

bool LRootWindow::ProcessIdle(bool firstPass)
{
    const bool more = mQueue->DispatchQueued(firstPass);
    return ProcessPendingLayouts(INT32_MAX) > 0 || more;
}

ZEKRESULT LRootWindow::RequestClose(std::int32_t result)
{
    if (!mServices) {
        return E_FAIL;
    }
    mClosePending = true;
    mCloseResult = result;
    return S_OK;
}

void LRootWindow::Close() {}

ZEKRESULT LRootWindow::SetRootControl(const ConstRCPtr<LControl>& control)
{
    mRootControl = control;
    return S_OK;
}

ZEKRESULT LRootWindow::CreateRootControl(const WString&)
{
    return SetRootControl(nullptr);
}

ZEKRESULT LRootWindow::ConstrainClientSize(PointT<std::int32_t>&)
{
    return 0;
}

void LRootWindow::ResizeRootControl(const PointT<std::int32_t>& size)
{
    if (mRootControl) {
        ConstCastRawPointer(mRootControl)->OnParentResized(size);
    }
}

void LRootWindow::RefreshClientArea() {}

void LRootWindow::SetModalChild(const ConstRCPtr<LRootWindow>& child)
{
    mModalChild = child;
}

void LRootWindow::SetWindowRect(const RectT<std::int32_t>&) {}

IWindowOSServices::CursorHandle LRootWindow::SetCursor(IWindowOSServices::CursorHandle cursor)
{
    return mServices ? ConstCastRawPointer(mServices)->SetCursor(cursor) : 0;
}

void LRootWindow::SetCaretRect(bool, const ConstRCPtr<LControl>&, const RectT<std::int32_t>&) {}

void LRootWindow::OnDpiChanged(std::uint32_t, std::uint32_t) {}

ZEKRESULT LRootWindow::UpdateMonitorRect(const RectT<std::int32_t>&, const RectT<std::int32_t>& monitorRect)
{
    mMonitorRect = monitorRect;
    return S_OK;
}

ConstRCPtr<LRootWindow> LRootWindow::GetOwnerRootWindow() const
{
    return nullptr;
}

void LRootWindow::SetDroppedFiles(const WStringArray& files)
{
    mDroppedFiles = files;
}

bool LRootWindow::DragOverAt(const PointLong&)
{
    return mDropAccepted;
}

std::int32_t LRootWindow::DropFiles()
{
    return 0;
}

void LRootWindow::EndDrag()
{
    mDroppedFiles = WStringArray();
    mDropTargetControl = nullptr;
    mDropAccepted = false;
}

void LRootWindow::HideToolTip()
{
    if (mToolTipControl) {
        ConstCastRawPointer(mToolTipControl)->SetToolTipProperty(false);
    }
}

bool LRootWindow::IsInputActive() const
{
    return mServices && mServices->IsActive();
}

ZEKRESULT LRootWindow::ReleaseCircularReferences()
{
    LNotificationDistributor::ReleaseCircularReferences();
    mServices = nullptr;
    SetRootControl(nullptr);
    mQueue->DetachDistributor();
    return S_OK;
}

} // namespace ZEK
