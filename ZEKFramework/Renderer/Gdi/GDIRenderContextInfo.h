// The GDI+ renderer's render contexts and their offscreen surfaces. A context
// never draws on its window directly: it owns two surfaces of the viewport's
// size, frames draw into the current one, and at the end of a frame the
// rectangles the window asked to repaint are copied from it to the window.
// The second surface lets an offscreen context scroll its image. Surfaces are
// kept from frame to frame and made anew only for a size change or a repaint
// of the whole viewport.
#pragma once

#include "Platform/Graphics/Canvas.h"
#include "Platform/Graphics/Surface.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <cstdint>
#include <memory>

namespace ZEK {

// One drawing surface: pixels and the graphics drawing on them.
class LGDIRendererOffscreenSurface : public virtual LRefCountedObject {
public:
    // The largest width and height of a surface (the contexts' largest
    // viewport): larger sizes are cut to it.
    static constexpr std::int32_t kMaxSide = 4096;

    // A new surface for the window (null for none), resized to size.
    static RCPtr<LGDIRendererOffscreenSurface> Create(const PointLong& size, WindowHandle window);

    LGDIRendererOffscreenSurface(const LGDIRendererOffscreenSurface&) = delete;
    LGDIRendererOffscreenSurface& operator=(const LGDIRendererOffscreenSurface&) = delete;
    ~LGDIRendererOffscreenSurface() override;

    // Replaces the pixels and the graphics by new ones of the size: a side of
    // 0 or less becomes 1, one above kMaxSide becomes kMaxSide. The pixels
    // take the window's resolution (96 without a window). Returns 0; when
    // the pixels cannot be made the surface is left without them.
    ZEKRESULT Resize(const PointLong& size);
    // Starts the surface over at its size: transparent black pixels and a
    // new graphics, as Resize to the same size makes them, but keeping the
    // pixel memory while the window's resolution is unchanged.
    ZEKRESULT Renew();
    // Whether there are pixels and they have the window's resolution.
    bool HasWindowDpi() const;
    // Width and height of the pixels; (0, 0) without them.
    PointLong GetSize() const;

    // Null before the first resize or after a failed one.
    Platform::Gdi::Canvas* GetGraphics() const { return mGraphics.get(); }
    Platform::Gdi::Surface* GetBitmap() const { return mBitmap.get(); }

    // The size a surface made for size has.
    static PointLong EffectiveSize(const PointLong& size);

private:
    explicit LGDIRendererOffscreenSurface(WindowHandle window) : mWindow(window) {}

    WindowHandle mWindow;
    std::unique_ptr<Platform::Gdi::Canvas> mGraphics;
    std::unique_ptr<Platform::Gdi::Surface> mBitmap;
};

class LGDIRenderContextInfo : public LRenderContextInfo {
public:
    // Both surfaces are made at the viewport's width and height.
    LGDIRenderContextInfo(const RectLong& viewport, WindowHandle window, bool offscreen);
    ~LGDIRenderContextInfo() override;

    PointLong GetMaxViewportSize() const override
    {
        return {LGDIRendererOffscreenSurface::kMaxSide, LGDIRendererOffscreenSurface::kMaxSide};
    }

    // Prepares the surfaces for a frame: both are made anew when the current
    // one's size differs from the viewport's; the current one starts over
    // (Renew) when the invalid region is exactly one rectangle equal to the
    // viewport; otherwise they keep their pixels from earlier frames.
    void BeginFrame();
    // Completes the frame's drawing and, for a window context, copies every
    // rectangle of the invalid region (the part inside the surface) from the
    // current surface to the same place of hdc. Offscreen contexts are never
    // copied.
    void EndFrame();
    // Exchanges the current and the second surface.
    void SwapSurfaces();

    // The graphics and pixels of the current surface; null when it has none.
    Platform::Gdi::Canvas* GetGraphics() const { return mSurface->GetGraphics(); }
    Platform::Gdi::Surface* GetBitmap() const { return mSurface->GetBitmap(); }
    const RCPtr<LGDIRendererOffscreenSurface>& GetSurface() const { return mSurface; }
    const RCPtr<LGDIRendererOffscreenSurface>& GetSecondSurface() const { return mSecondSurface; }

private:
    PointLong GetViewportSize() const { return {viewport.width, viewport.height}; }

    RCPtr<LGDIRendererOffscreenSurface> mSurface;
    RCPtr<LGDIRendererOffscreenSurface> mSecondSurface;
};

} // namespace ZEK
