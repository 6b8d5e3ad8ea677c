// The root window of an operating-system window, as far as the skin model
// reads it: the window services of the system window (absent for a window
// that is not shown), the stored client rectangle and the cached display DPI.
// The window layer builds on it.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// What the framework asks of the system window behind a root window.
class IWindowServices : public virtual LRefCountedObject {
public:
    ~IWindowServices() override = default;

    // The client area (x, y, width, height); unchanged when the window
    // rectangle is inverted.
    virtual RectT<std::int32_t> GetClientArea() const = 0;
    // A point of the client area in screen coordinates.
    virtual PointT<std::int32_t> ClientToScreen(const PointT<std::int32_t>& point) const = 0;
    // The effective DPI of the monitor nearest to the window (the primary
    // monitor when there is no window).
    virtual void GetEffectiveDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const = 0;
};

using WindowServicesRCPtr = RCPtr<IWindowServices>;
using ConstWindowServicesRCPtr = ConstRCPtr<IWindowServices>;

class LRootWindow : public virtual LRefCountedObject {
public:
    static constexpr std::uint32_t kDefaultDpi = 96;

    explicit LRootWindow(const ConstRCPtr<IWindowServices>& windowServices = nullptr);
    LRootWindow(const LRootWindow&) = delete;
    LRootWindow& operator=(const LRootWindow&) = delete;
    ~LRootWindow() override;

    static ConstRCPtr<LRootWindow> Create(const ConstRCPtr<IWindowServices>& windowServices = nullptr);

    // May be null.
    const ConstRCPtr<IWindowServices>& GetWindowServices() const { return mWindowServicesRCPtr; }

    const RectT<std::int32_t>& GetClientRect() const { return mClientRect; }
    void SetClientRect(const RectT<std::int32_t>& rect) { mClientRect = rect; }

    // The display DPI of the window. The cached values are used when both
    // are set; otherwise the window services are asked and both values are
    // cached (a value they cannot tell, reported as 0, counts as 96). Without
    // window services the answer is 96 x 96 and nothing is cached.
    void GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const;

    // The cached values, 0 until first asked.
    std::uint32_t GetCachedDpiX() const { return mDpiX; }
    std::uint32_t GetCachedDpiY() const { return mDpiY; }

    // The window's caption; the top control's label text.
    const WString& GetCaption() const { return mCaption; }
    void SetCaption(const WString& caption) { mCaption = caption; }

    // Adds a rectangle (window coordinates) to the invalid region. The one
    // operation other threads may call.
    void InvalidateRect(const RectLong& rect);
    // Hands the invalid region out and empties it.
    RectList TakeInvalidRegion();

private:
    const ConstRCPtr<IWindowServices> mWindowServicesRCPtr;
    RectT<std::int32_t> mClientRect;
    mutable std::uint32_t mDpiX = 0;
    mutable std::uint32_t mDpiY = 0;
    WString mCaption;
    Mutex mInvalidLock;
    RectList mInvalidRegion;
};

using RootWindowRCPtr = RCPtr<LRootWindow>;
using ConstRootWindowRCPtr = ConstRCPtr<LRootWindow>;

} // namespace ZEK
