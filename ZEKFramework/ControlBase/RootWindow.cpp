#include "ZEKFramework/ControlBase/RootWindow.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ZEK {

LRootWindow::LRootWindow(const ConstRCPtr<IWindowServices>& windowServices) : mWindowServicesRCPtr(windowServices) {}

LRootWindow::~LRootWindow() = default;

ConstRCPtr<LRootWindow> LRootWindow::Create(const ConstRCPtr<IWindowServices>& windowServices)
{
    return ConstRCPtr<LRootWindow>(new LRootWindow(windowServices));
}

void LRootWindow::GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const
{
    if (mDpiX == 0 || mDpiY == 0) {
        if (!mWindowServicesRCPtr) {
            dpiX = kDefaultDpi;
            dpiY = kDefaultDpi;
            return;
        }
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        mWindowServicesRCPtr->GetEffectiveDpi(x, y);
        mDpiX = x != 0 ? x : kDefaultDpi;
        mDpiY = y != 0 ? y : kDefaultDpi;
    }
    dpiX = mDpiX;
    dpiY = mDpiY;
}

void LRootWindow::InvalidateRect(const RectLong& rect)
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
    Mutex::Locker locker(mInvalidLock);
    RectList region = std::move(mInvalidRegion);
    mInvalidRegion.Clear();
    return region;
}

} // namespace ZEK
