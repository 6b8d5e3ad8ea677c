/*
 * Draws gradients and scaled images with Cairo, which needs premultiplied alpha, into bitmaps that
 * hold straight alpha. A draw call clips its rectangle to the bitmap, copies that area into a
 * premultiplied surface, paints there and writes back just the pixels that changed, so a failure
 * before the write-back leaves the bitmap as it was. Bitmaps own decoded PNG pixels or point at a
 * caller's buffer, and locks give direct pointers into that same memory. A failure stays recorded
 * until it is read or replaced by a later one.
 */
#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/CairoHandles.h"
#include "Platform/Graphics/PixelAccess.h"

#include "Platform/Graphics/PngDecoder.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ZEK::Platform::Gdi {

bool IntersectWithArea(const Rect& rect, std::int64_t width, std::int64_t height, Rect& clipped)
{
    // X -10 with Width 30 in an area 100 wide gives left 0 and right 20, so the clipped width is
    // 20. A zero or negative size leaves right at or below left and counts as no overlap.
    const std::int64_t left = std::max<std::int64_t>(rect.X, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.Y, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(rect.X) + rect.Width, width);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(rect.Y) + rect.Height, height);
    if (left >= right || top >= bottom) {
        return false;
    }
    clipped = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
               static_cast<std::int32_t>(bottom - top)};
    return true;
}

std::uint32_t PremultiplyArgb(ARGB v)
{
    const std::uint32_t a = v >> 24;
    if (a == 255) {
        return v;
    }
    if (a == 0) {
        return 0;
    }
    // Adding 127 rounds to nearest: red 200 at alpha 128 is (25600 + 127) / 255 = 100.
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((v >> 16) & 255) << 16) | (scale((v >> 8) & 255) << 8) | scale(v & 255);
}

ARGB UnpremultiplyArgb(std::uint32_t v)
{
    const std::uint32_t a = v >> 24;
    // Alpha 0 has to leave here, since the division below would be by zero.
    if (a == 255 || a == 0) {
        return a == 0 ? 0 : v;
    }
    // Red 100 at alpha 128 becomes (25500 + 64) / 128 = 199, not the 200 it may have come from.
    // The cap matters when a channel exceeds alpha: 129 at alpha 128 gives 257, which would spill
    // into the next channel once shifted.
    auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((v >> 16) & 255) << 16) | (scale((v >> 8) & 255) << 8) | scale(v & 255);
}

namespace {

Status CairoStatusToStatus(cairo_status_t status)
{
    if (status == CAIRO_STATUS_SUCCESS) {
        return Status::Ok;
    }
    return status == CAIRO_STATUS_NO_MEMORY ? Status::OutOfMemory : Status::GenericError;
}

// A premultiplied Cairo copy of an area of a bitmap's pixels. Written back, it
// changes only the pixels that drawing changed, so untouched pixels keep their
// exact straight values (the round trip through premultiplied form would lose
// colour precision where alpha is low).
class PremultipliedArea {
public:
    // The area must already lie inside the bitmap, because no bounds are checked here. A failure
    // shows in GetStatus, and callers must see Ok there before they use the surface or WriteBack.
    PremultipliedArea(std::uint8_t* scan0, std::int32_t stride, const Rect& area)
        : mScan0(scan0), mStride(stride), mArea(area)
    {
        // Cairo returns an error surface rather than null on failure, so its status can be asked
        // either way.
        mSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Width, area.Height));
        mStatus = CairoStatusToStatus(cairo_surface_status(mSurface.get()));
        if (mStatus != Status::Ok) {
            return;
        }
        try {
            mBefore.resize(static_cast<std::size_t>(area.Width) * static_cast<std::size_t>(area.Height));
        } catch (const std::bad_alloc&) {
            mStatus = Status::OutOfMemory;
            return;
        }
        // Cairo requires a flush before its pixel memory is touched directly, and mark_dirty after
        // writing so that it notices the new contents.
        cairo_surface_flush(mSurface.get());
        std::uint8_t* data = cairo_image_surface_get_data(mSurface.get());
        const int surfaceStride = cairo_image_surface_get_stride(mSurface.get());
        std::size_t i = 0;
        for (std::int32_t y = 0; y < area.Height; ++y) {
            const std::uint8_t* from = Source(y);
            std::uint8_t* to = data + static_cast<std::ptrdiff_t>(y) * surfaceStride;
            for (std::int32_t x = 0; x < area.Width; ++x, ++i) {
                mBefore[i] = PremultiplyArgb(ReadPixel(from + 4 * x));
                WritePixel(to + 4 * x, mBefore[i]);
            }
        }
        cairo_surface_mark_dirty(mSurface.get());
    }

    Status GetStatus() const { return mStatus; }
    cairo_surface_t* GetSurface() const { return mSurface.get(); }

    // Compares in premultiplied form against the snapshot and converts just the pixels that
    // differ. 0x01FF8040 premultiplies to 0x01010100, which would come back as 0x01FFFF00; left
    // undrawn, it is skipped and keeps its value.
    void WriteBack()
    {
        cairo_surface_flush(mSurface.get());
        const std::uint8_t* data = cairo_image_surface_get_data(mSurface.get());
        const int surfaceStride = cairo_image_surface_get_stride(mSurface.get());
        std::size_t i = 0;
        for (std::int32_t y = 0; y < mArea.Height; ++y) {
            std::uint8_t* to = Source(y);
            const std::uint8_t* from = data + static_cast<std::ptrdiff_t>(y) * surfaceStride;
            for (std::int32_t x = 0; x < mArea.Width; ++x, ++i) {
                const std::uint32_t after = ReadPixel(from + 4 * x);
                if (after != mBefore[i]) {
                    WritePixel(to + 4 * x, UnpremultiplyArgb(after));
                }
            }
        }
    }

private:
    // Start of the area's row y in the bitmap's own memory: with X 2, Y 1 and a stride of 400, row
    // 0 starts at byte 408.
    std::uint8_t* Source(std::int32_t y) const
    {
        return mScan0 + static_cast<std::ptrdiff_t>(mArea.Y + y) * mStride + static_cast<std::ptrdiff_t>(mArea.X) * 4;
    }

    std::uint8_t* mScan0;
    std::int32_t mStride;
    Rect mArea;
    SurfacePtr mSurface;
    // The premultiplied pixels as first copied, row by row without padding; both loops walk it
    // with the same running index.
    std::vector<std::uint32_t> mBefore;
    Status mStatus = Status::Ok;
};

// Cairo takes straight colour components from 0 to 1, so nothing is premultiplied here: 0x80FF0000
// becomes red 1.0 with alpha 128 / 255, about 0.502.
void AddColorStop(cairo_pattern_t* pattern, double offset, ARGB color)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0,
                                      (color & 255) / 255.0, (color >> 24) / 255.0);
}

} // namespace

// Bitmap -------------------------------------------------------------------

Status Bitmap::FromPngMemory(const void* data, std::size_t size, std::unique_ptr<Bitmap>& bitmap)
{
    // Cleared first, so a failed decode cannot leave the caller holding an earlier bitmap.
    bitmap.reset();
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const Status status = DecodePng(data, size, pixels, width, height);
    if (status != Status::Ok) {
        return status;
    }
    std::unique_ptr<Bitmap> decoded(new (std::nothrow) Bitmap());
    if (!decoded) {
        return Status::OutOfMemory;
    }
    // The swap hands over the decoded storage without copying, and the pixel pointer is then taken
    // from its final owner.
    decoded->mOwnPixels.swap(pixels);
    decoded->mScan0 = decoded->mOwnPixels.data();
    decoded->mStride = static_cast<std::int32_t>(width * 4);
    decoded->mWidth = width;
    decoded->mHeight = height;
    bitmap = std::move(decoded);
    return Status::Ok;
}

Bitmap::Bitmap(std::int32_t width, std::int32_t height, std::int32_t stride, std::int32_t format, void* scan0)
{
    // The stride test is in 64 bits because width x 4 overflows 32 bits from a width of
    // 0x20000000.
    if (format != PixelFormat32bppARGB || !scan0 || width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(stride) < static_cast<std::int64_t>(width) * 4) {
        mLastStatus = Status::InvalidParameter;
        return;
    }
    mScan0 = static_cast<std::uint8_t*>(scan0);
    mStride = stride;
    mWidth = static_cast<std::uint32_t>(width);
    mHeight = static_cast<std::uint32_t>(height);
}

Bitmap::~Bitmap() = default;

// No copy is made, so UnlockBits has nothing to store back. The flags must contain read or write,
// but which one changes nothing else. A refused call leaves data untouched.
Status Bitmap::LockBits(const Rect& rect, std::uint32_t flags, std::int32_t format, BitmapData& data)
{
    if (format != PixelFormat32bppARGB || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0 || rect.X < 0 ||
        rect.Y < 0 || rect.Width <= 0 || rect.Height <= 0 ||
        static_cast<std::int64_t>(rect.X) + rect.Width > static_cast<std::int64_t>(mWidth) ||
        static_cast<std::int64_t>(rect.Y) + rect.Height > static_cast<std::int64_t>(mHeight)) {
        return SetStatus(Status::InvalidParameter);
    }
    data.Width = static_cast<std::uint32_t>(rect.Width);
    data.Height = static_cast<std::uint32_t>(rect.Height);
    data.Stride = mStride;
    data.PixelFormat = format;
    data.Scan0 = mScan0 + static_cast<std::ptrdiff_t>(rect.Y) * mStride + static_cast<std::ptrdiff_t>(rect.X) * 4;
    data.Reserved = reinterpret_cast<std::uintptr_t>(this);
    ++mLocks;
    return Status::Ok;
}

Status Bitmap::UnlockBits(BitmapData& data)
{
    if (mLocks == 0 || data.Reserved != reinterpret_cast<std::uintptr_t>(this)) {
        return SetStatus(Status::WrongState);
    }
    // Clearing the mark set by LockBits makes a second unlock of the same record fail instead of
    // using up another record's lock.
    data.Reserved = 0;
    --mLocks;
    return Status::Ok;
}

Status Bitmap::GetPixel(std::int32_t x, std::int32_t y, ARGB& color)
{
    // An empty bitmap has size 0 and refuses any coordinate here, so its null pixel pointer is not
    // read.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= mWidth || static_cast<std::uint32_t>(y) >= mHeight) {
        return SetStatus(Status::InvalidParameter);
    }
    color = ReadPixel(mScan0 + static_cast<std::ptrdiff_t>(y) * mStride + static_cast<std::ptrdiff_t>(x) * 4);
    return Status::Ok;
}

Status Bitmap::GetLastStatus()
{
    return std::exchange(mLastStatus, Status::Ok);
}

// Ok is passed through without being stored, so a later success does not erase an earlier failure.
Status Bitmap::SetStatus(Status status)
{
    if (status != Status::Ok) {
        mLastStatus = status;
    }
    return status;
}

// LinearGradientBrush -------------------------------------------------------

LinearGradientBrush::LinearGradientBrush(const Point& start, const Point& end, ARGB startColor, ARGB endColor)
    : mStart(start), mEnd(end), mStartColor(startColor), mEndColor(endColor)
{
    mValid = start.X != end.X || start.Y != end.Y;
    if (!mValid) {
        mLastStatus = Status::OutOfMemory;
    }
}

// Nothing is stored for Tile, because FillRectangle sets Cairo's repeat itself.
Status LinearGradientBrush::SetWrapMode(WrapMode mode)
{
    if (!mValid || mode != WrapMode::Tile) {
        return mLastStatus = Status::InvalidParameter;
    }
    return Status::Ok;
}

Status LinearGradientBrush::GetLastStatus()
{
    return std::exchange(mLastStatus, Status::Ok);
}

// Graphics ------------------------------------------------------------------

Graphics::Graphics(Bitmap* image) : mImage(image)
{
    if (!image) {
        mLastStatus = Status::InvalidParameter;
    }
}

Status Graphics::SetSmoothingMode(SmoothingMode)
{
    return Status::Ok;
}

// DrawImage tells just HighQualityBicubic apart; the other modes share one filter.
Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    mInterpolation = mode;
    return Status::Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode)
{
    return Status::Ok;
}

Status Graphics::SetCompositingMode(CompositingMode mode)
{
    return mode == CompositingMode::SourceOver ? Status::Ok : Record(Status::NotImplemented);
}

Status Graphics::FillRectangle(const LinearGradientBrush* brush, const Rect& rect)
{
    if (!mImage || !brush || !brush->IsValid()) {
        return Record(Status::InvalidParameter);
    }
    Rect area;
    // A rectangle wholly outside the bitmap, or without a size, is a success that draws nothing.
    if (!IntersectWithArea(rect, mImage->GetWidth(), mImage->GetHeight(), area)) {
        return Status::Ok;
    }
    PremultipliedArea target(const_cast<std::uint8_t*>(mImage->GetScan0()), mImage->GetStride(), area);
    if (target.GetStatus() != Status::Ok) {
        return Record(target.GetStatus());
    }

    ContextPtr context(cairo_create(target.GetSurface()));
    // Puts the area's corner at the surface's (0, 0), while the gradient stays anchored to bitmap
    // coordinates, whatever part was clipped away.
    cairo_translate(context.get(), -area.X, -area.Y);
    PatternPtr pattern(
        cairo_pattern_create_linear(brush->GetStart().X, brush->GetStart().Y, brush->GetEnd().X, brush->GetEnd().Y));
    AddColorStop(pattern.get(), 0.0, brush->GetStartColor());
    AddColorStop(pattern.get(), 1.0, brush->GetEndColor());
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    // The gradient's colour at a pixel is its colour at the pixel's integer
    // coordinates, so the start point's pixel shows the start colour exactly.
    cairo_matrix_t matrix;
    // A pattern matrix maps drawing space to pattern space, so the centre of pixel 10, at 10.5, is
    // looked up at 10.
    cairo_matrix_init_translate(&matrix, -0.5, -0.5);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_set_source(context.get(), pattern.get());
    cairo_set_operator(context.get(), CAIRO_OPERATOR_OVER);
    cairo_rectangle(context.get(), area.X, area.Y, area.Width, area.Height);
    cairo_fill(context.get());
    // Read before the context is released, since the error state lives in it.
    const Status status = CairoStatusToStatus(cairo_status(context.get()));
    context.reset();
    if (status != Status::Ok) {
        return Record(status);
    }
    target.WriteBack();
    return Status::Ok;
}

Status Graphics::DrawImage(Bitmap* image, const Rect& rect)
{
    if (!mImage || !image || image->GetWidth() == 0 || image->GetHeight() == 0 || rect.Width <= 0 || rect.Height <= 0) {
        return Record(Status::InvalidParameter);
    }
    Rect area;
    if (!IntersectWithArea(rect, mImage->GetWidth(), mImage->GetHeight(), area)) {
        return Status::Ok;
    }

    const Rect whole{0, 0, static_cast<std::int32_t>(image->GetWidth()), static_cast<std::int32_t>(image->GetHeight())};
    // This copy is never written back. As it is a snapshot, image may be the very bitmap being
    // drawn into.
    PremultipliedArea source(const_cast<std::uint8_t*>(image->GetScan0()), image->GetStride(), whole);
    if (source.GetStatus() != Status::Ok) {
        return Record(source.GetStatus());
    }
    PremultipliedArea target(const_cast<std::uint8_t*>(mImage->GetScan0()), mImage->GetStride(), area);
    if (target.GetStatus() != Status::Ok) {
        return Record(target.GetStatus());
    }

    ContextPtr context(cairo_create(target.GetSurface()));
    // With rect.X at -10 the clipped area begins at 0, so the image moves 10 pixels left and its
    // hidden part falls off the surface.
    cairo_translate(context.get(), static_cast<double>(rect.X) - area.X, static_cast<double>(rect.Y) - area.Y);
    cairo_scale(context.get(), static_cast<double>(rect.Width) / whole.Width,
                static_cast<double>(rect.Height) / whole.Height);
    // Has to follow the transformation calls, because Cairo fixes a source to the matrix in force
    // when it is set.
    cairo_set_source_surface(context.get(), source.GetSurface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(context.get());
    cairo_pattern_set_filter(pattern, mInterpolation == InterpolationMode::HighQualityBicubic ? CAIRO_FILTER_BEST
                                                                                              : CAIRO_FILTER_GOOD);
    // Filtering near the border reads beyond the image; padding repeats edge pixels there, where
    // transparent ones would fade the edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(context.get(), CAIRO_OPERATOR_OVER);
    cairo_rectangle(context.get(), 0, 0, whole.Width, whole.Height);
    cairo_fill(context.get());
    const Status status = CairoStatusToStatus(cairo_status(context.get()));
    context.reset();
    if (status != Status::Ok) {
        return Record(status);
    }
    target.WriteBack();
    return Status::Ok;
}

Status Graphics::GetLastStatus()
{
    return std::exchange(mLastStatus, Status::Ok);
}

// Passes the status through so that callers can return it directly; a failure is also noted on the
// bitmap, when there is one.
Status Graphics::Record(Status status)
{
    if (status != Status::Ok) {
        mLastStatus = status;
        if (mImage) {
            mImage->SetStatus(status);
        }
    }
    return status;
}

} // namespace ZEK::Platform::Gdi
