/*
 * Keeps the pixels that frames are drawn into and copies the repainted parts to the window.
 * BeginFrame must run before drawing, because it may replace or clear the current surface, and
 * EndFrame after it, while the invalid region still holds the rectangles to copy. A surface pairs
 * a bitmap with a canvas built on it; the canvas exists only while the bitmap does, so a failed
 * allocation leaves both null and EndFrame then copies nothing.
 */
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"

#include <algorithm>
#include <utility>

namespace ZEK {

namespace Gdi = Platform::Gdi;

RCPtr<LGDIRendererOffscreenSurface> LGDIRendererOffscreenSurface::Create(const PointLong& size, WindowHandle window)
{
    RCPtr<LGDIRendererOffscreenSurface> surface(new LGDIRendererOffscreenSurface(window));
    surface->Resize(size);
    return surface;
}

LGDIRendererOffscreenSurface::~LGDIRendererOffscreenSurface()
{
    // The canvas draws on the bitmap and so goes first; left to the members' reverse declaration
    // order, the bitmap would be destroyed before it.
    mGraphics.reset();
    mBitmap.reset();
}

PointLong LGDIRendererOffscreenSurface::EffectiveSize(const PointLong& size)
{
    auto side = [](std::int32_t v) { return v <= 0 ? 1 : std::min(v, kMaxSide); };
    return {side(size.x), side(size.y)};
}

ZEKRESULT LGDIRendererOffscreenSurface::Resize(const PointLong& size)
{
    mGraphics.reset();
    mBitmap.reset();
    const PointLong made = EffectiveSize(size);
    const std::int32_t dpi = mWindow ? mWindow->GetDpiX() : Gdi::kDefaultDpi;
    mBitmap = Gdi::Surface::Create(made.x, made.y, dpi);
    if (mBitmap) {
        mGraphics = std::make_unique<Gdi::Canvas>(*mBitmap);
    }
    return S_OK;
}

bool LGDIRendererOffscreenSurface::HasWindowDpi() const
{
    return mBitmap && mBitmap->GetDpiX() == (mWindow ? mWindow->GetDpiX() : Gdi::kDefaultDpi);
}

ZEKRESULT LGDIRendererOffscreenSurface::Renew()
{
    if (!mBitmap) {
        return S_OK;
    }
    if (!HasWindowDpi()) {
        // GetSize returns a copy, so the size outlives the bitmap that Resize releases.
        return Resize(GetSize());
    }
    // The pixels are kept and cleared: a full frame then costs no allocation
    // and no page faults on fresh memory.
    mGraphics = std::make_unique<Gdi::Canvas>(*mBitmap);
    mGraphics->Clear(0);
    return S_OK;
}

PointLong LGDIRendererOffscreenSurface::GetSize() const
{
    return mBitmap ? PointLong{mBitmap->GetWidth(), mBitmap->GetHeight()} : PointLong{0, 0};
}

LGDIRenderContextInfo::LGDIRenderContextInfo(const RectLong& viewport_, WindowHandle window, bool offscreen_)
    : LRenderContextInfo(viewport_, window, offscreen_),
      mSurface(LGDIRendererOffscreenSurface::Create(GetViewportSize(), window)),
      mSecondSurface(LGDIRendererOffscreenSurface::Create(GetViewportSize(), window))
{
}

LGDIRenderContextInfo::~LGDIRenderContextInfo()
{
    mSurface = nullptr;
    mSecondSurface = nullptr;
}

void LGDIRenderContextInfo::BeginFrame()
{
    // Compared in clamped form: a viewport 5000 wide gets a 4096 surface, and comparing with 5000
    // would make both surfaces anew on every frame.
    const PointLong wanted = LGDIRendererOffscreenSurface::EffectiveSize(GetViewportSize());
    bool whole = false;
    if (invalidRegion.GetCount() == 1) {
        const RectList::Rect& r = *invalidRegion.begin();
        // The extents are subtracted in 64 bits so that extreme coordinates cannot overflow.
        whole = r.left == viewport.x && r.top == viewport.y &&
                static_cast<std::int64_t>(r.right) - r.left == viewport.width &&
                static_cast<std::int64_t>(r.bottom) - r.top == viewport.height;
    }
    // A surface without pixels reports (0, 0), which no clamped size equals, so a failed
    // allocation of the current surface is tried again on the next frame.
    if (mSurface->GetSize() != wanted) {
        mSurface->Resize(wanted);
        mSecondSurface->Resize(wanted);
    } else if (whole) {
        // The second surface's pixels are never read before they are
        // cleared (a scroll clears it first): only its resolution follows.
        mSurface->Renew();
        if (!mSecondSurface->HasWindowDpi()) {
            mSecondSurface->Resize(wanted);
        }
    }
}

void LGDIRenderContextInfo::EndFrame()
{
    Gdi::Canvas* graphics = GetGraphics();
    if (!graphics) {
        return;
    }
    graphics->Flush();
    if (offscreen || !hdc) {
        return;
    }
    // Not null here, since a canvas is only ever made together with its bitmap.
    const Gdi::Surface* bitmap = GetBitmap();
    const std::int64_t width = bitmap->GetWidth();
    const std::int64_t height = bitmap->GetHeight();
    const std::uint8_t* pixels = bitmap->GetData();
    for (const RectList::Rect& r : invalidRegion) {
        // On an 800 x 600 surface, a rectangle from (-10, 20) to (900, 50) is cut to 800 x 30
        // pixels at (0, 20).
        const std::int64_t left = std::max<std::int64_t>(r.left, 0);
        const std::int64_t top = std::max<std::int64_t>(r.top, 0);
        const std::int64_t right = std::min<std::int64_t>(r.right, width);
        const std::int64_t bottom = std::min<std::int64_t>(r.bottom, height);
        if (left >= right || top >= bottom) {
            continue;
        }
        hdc->CopyFromFrame(pixels, bitmap->GetStride(), static_cast<std::int32_t>(width),
                           static_cast<std::int32_t>(height), static_cast<std::int32_t>(left),
                           static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
                           static_cast<std::int32_t>(bottom - top));
    }
}

void LGDIRenderContextInfo::SwapSurfaces()
{
    // Only the pointers change places, so a canvas or bitmap pointer fetched earlier now belongs
    // to the second surface.
    std::swap(mSurface, mSecondSurface);
}

} // namespace ZEK
