#include "ZEKFramework/ControlBase/RootWindow.h"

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

} // namespace ZEK
