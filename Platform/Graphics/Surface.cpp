/*
 * Holds premultiplied pixels in a Cairo image surface and converts to and from straight colours at
 * its edges. Create chooses where the pixels live, a large-page mapping or Cairo's own allocation,
 * and FromBitmap fills a surface made by Create. Since Cairo may have drawing pending or hold
 * copies of the pixels, direct access follows one order: flush first, then read or write, and mark
 * the changed area dirty after writing. The screen resolution kept here is a separate,
 * process-wide value.
 */
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/PixelAccess.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace ZEK::Platform::Gdi {

namespace {

std::atomic<std::int32_t> gScreenDpiX{kDefaultDpi};

// Large surfaces (a window's frames) keep their pixels in memory of their own,
// in 2 MiB pages where the system grants them (transparent huge pages): the
// first drawing into an 800 x 630 frame then costs one page fault instead of
// some five hundred, milliseconds at every start. Smaller surfaces, and the
// memory the system does not grant, use Cairo's own allocation.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
// The limit itself counts as large: 512 x 512 pixels are exactly 1 MiB and get a mapping, 512 x
// 511 do not.
constexpr std::size_t kLargeSurfaceBytes = std::size_t{1} << 20;

// What munmap needs to give the pixels back. It lives on the heap, and the Cairo surface owns it
// once it is attached as user data.
struct MappedPixels {
    void* start;
    std::size_t length;
};

// Cairo calls this when the surface's last reference goes, so the pixels stay mapped as long as
// anything still refers to the surface.
void UnmapPixels(void* data)
{
    auto* mapped = static_cast<MappedPixels*>(data);
    munmap(mapped->start, mapped->length);
    delete mapped;
}

// Cairo tells user data apart by the address of the key; its content does not matter.
const cairo_user_data_key_t kMappedPixelsKey{};

// A transparent surface over pixels mapped on a large-page boundary; null when
// it is small or the memory cannot be had.
cairo_surface_t* CreateLargeSurface(std::int32_t width, std::int32_t height)
{
    // Cairo answers -1 for a width it cannot represent, which must not reach the size calculation
    // below.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes < kLargeSurfaceBytes) {
        return nullptr;
    }
    // Whole large pages when that wastes little; otherwise the pages the
    // pixels need, of which the system backs the whole large ones.
    const auto roundUp = [](std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; };
    const std::size_t whole = roundUp(bytes, kLargePage);
    // 800 x 630 needs 2,016,000 bytes; one large page wastes 81,152, less than an eighth, so the
    // whole page is taken. 1024 x 600 needs 2,457,600; two large pages would waste 1,736,704, so
    // only the ordinary pages are mapped.
    const std::size_t length =
        whole - bytes <= bytes / 8 ? whole : roundUp(bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    // A large page more than needed, then what lies outside the aligned part
    // given back. Fresh anonymous pages are zero: transparent black.
    void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    // The extra large page guarantees an aligned start with length bytes behind it. If first is 1
    // MiB past a boundary, start lies 1 MiB further on, and 1 MiB is given back at each end.
    const std::uintptr_t start = roundUp(first, kLargePage);
    const std::uintptr_t end = first + length + kLargePage;
    if (start > first) {
        munmap(mapped, start - first);
    }
    if (end > start + length) {
        munmap(reinterpret_cast<void*>(start + length), end - start - length);
    }
    auto* pixels = reinterpret_cast<unsigned char*>(start);
    // Only advice: if the system declines, the mapping works with ordinary pages, so the result is
    // not checked.
    madvise(pixels, length, MADV_HUGEPAGE);
    auto* owner = new (std::nothrow) MappedPixels{pixels, length};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    // Attaching the owner comes last because from then on the surface unmaps the pixels itself. If
    // any step fails the callback is not attached, so the mapping and its owner are released here
    // by hand, after the surface that points into them.
    if (!owner || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappedPixelsKey, owner, UnmapPixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete owner;
        munmap(pixels, length);
        return nullptr;
    }
    return surface;
}

} // namespace

std::int32_t GetScreenDpiX()
{
    return gScreenDpiX.load(std::memory_order_relaxed);
}

void SetScreenDpiX(std::int32_t dpi)
{
    // Relaxed order is enough, as no other data is published through this value.
    gScreenDpiX.store(dpi > 0 ? dpi : kDefaultDpi, std::memory_order_relaxed);
}

// Takes over the caller's reference to the surface; the destructor gives it up.
Surface::Surface(cairo_surface_t* surface, std::int32_t width, std::int32_t height, std::int32_t dpiX)
    : mSurface(surface), mWidth(width), mHeight(height), mDpiX(dpiX > 0 ? dpiX : kDefaultDpi)
{
}

Surface::~Surface()
{
    cairo_surface_destroy(mSurface);
}

std::unique_ptr<Surface> Surface::Create(std::int32_t width, std::int32_t height, std::int32_t dpiX)
{
    // With both sides at most 32767, the byte count stays below 4 GiB and the stride fits an int.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    cairo_surface_t* surface = CreateLargeSurface(width, height);
    if (!surface) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    // Cairo reports a failed allocation through a surface in an error state, not through null.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    std::unique_ptr<Surface> made(new (std::nothrow) Surface(surface, width, height, dpiX));
    // Without the object nothing owns the Cairo surface yet, so it is released here.
    if (!made) {
        cairo_surface_destroy(surface);
    }
    return made;
}

std::unique_ptr<Surface> Surface::FromBitmap(const Bitmap& image, const Rect& region, std::int32_t dpiX)
{
    if (!image.GetScan0()) {
        return nullptr;
    }
    std::unique_ptr<Surface> made = Create(region.Width, region.Height, dpiX);
    if (!made) {
        return nullptr;
    }
    Rect inside;
    // A region wholly outside the image is no error: the new surface is already transparent.
    if (!IntersectWithArea(region, image.GetWidth(), image.GetHeight(), inside)) {
        return made;
    }
    cairo_surface_flush(made->mSurface);
    std::uint8_t* data = cairo_image_surface_get_data(made->mSurface);
    const std::int32_t stride = made->GetStride();
    for (std::int32_t row = 0; row < inside.Height; ++row) {
        const std::uint8_t* from = image.GetScan0() + static_cast<std::ptrdiff_t>(inside.Y + row) * image.GetStride() +
                                   static_cast<std::ptrdiff_t>(inside.X) * 4;
        // The offset keeps the region's origin at the surface's corner: with region.X = -3 the
        // overlap begins at image column 0, which lands in surface column 3.
        std::uint8_t* to = data + static_cast<std::ptrdiff_t>(inside.Y - region.Y + row) * stride +
                           static_cast<std::ptrdiff_t>(inside.X - region.X) * 4;
        for (std::int32_t column = 0; column < inside.Width; ++column) {
            WritePixel(to + 4 * column, PremultiplyArgb(ReadPixel(from + 4 * column)));
        }
    }
    cairo_surface_mark_dirty(made->mSurface);
    return made;
}

std::int32_t Surface::GetStride() const
{
    return cairo_image_surface_get_stride(mSurface);
}

const std::uint8_t* Surface::GetData() const
{
    cairo_surface_flush(mSurface);
    return cairo_image_surface_get_data(mSurface);
}

void Surface::Flush() const
{
    cairo_surface_flush(mSurface);
}

std::uint32_t Surface::GetRawPixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return 0;
    }
    return ReadPixel(GetData() + static_cast<std::ptrdiff_t>(y) * GetStride() + static_cast<std::ptrdiff_t>(x) * 4);
}

Status Surface::GetPixel(std::int32_t x, std::int32_t y, ARGB& color) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return Status::InvalidParameter;
    }
    // The bounds are checked before this call because GetRawPixel's 0 for outside could not be
    // told from a transparent pixel.
    color = UnpremultiplyArgb(GetRawPixel(x, y));
    return Status::Ok;
}

Status Surface::SetPixel(std::int32_t x, std::int32_t y, ARGB color)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return Status::InvalidParameter;
    }
    FillPixels({x, y, 1, 1}, color);
    return Status::Ok;
}

void Surface::FillPixels(const Rect& rect, ARGB color)
{
    Rect area;
    if (!IntersectWithArea(rect, mWidth, mHeight, area)) {
        return;
    }
    cairo_surface_flush(mSurface);
    std::uint8_t* data = cairo_image_surface_get_data(mSurface);
    const std::int32_t stride = GetStride();
    // Converted once for the whole area. The value overwrites what was there, without blending, so
    // a transparent colour erases.
    const std::uint32_t value = PremultiplyArgb(color);
    for (std::int32_t row = 0; row < area.Height; ++row) {
        std::uint8_t* to =
            data + static_cast<std::ptrdiff_t>(area.Y + row) * stride + static_cast<std::ptrdiff_t>(area.X) * 4;
        for (std::int32_t column = 0; column < area.Width; ++column) {
            WritePixel(to + 4 * column, value);
        }
    }
    cairo_surface_mark_dirty_rectangle(mSurface, area.X, area.Y, area.Width, area.Height);
}

} // namespace ZEK::Platform::Gdi
