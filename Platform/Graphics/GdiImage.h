// A small GDI+-shaped imaging layer: bitmaps of 32-bit straight-alpha ARGB
// pixels (0xAARRGGBB; in memory blue, green, red, alpha), decoded from PNG
// bytes or laid over a caller-owned pixel buffer, with locking, pixel reads,
// a linear gradient fill and scaled image drawing (both source-over). Every
// object records the status of its last failing call, as GDI+ objects do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZEK::Platform::Gdi {

enum class Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    NotImplemented = 6,
    WrongState = 8,
    UnknownImageFormat = 13,
};

using ARGB = std::uint32_t;

// The one pixel format: 32 bits per pixel, straight alpha.
constexpr std::int32_t PixelFormat32bppARGB = 0x26200A;

// Lock flags of LockBits.
constexpr std::uint32_t ImageLockModeRead = 1;
constexpr std::uint32_t ImageLockModeWrite = 2;

enum class WrapMode : int { Tile = 0 };
enum class SmoothingMode : int { Default = 0, HighSpeed = 1, HighQuality = 2, AntiAlias = 4 };
enum class InterpolationMode : int { Default = 0, Bilinear = 3, NearestNeighbor = 5, HighQualityBicubic = 7 };
enum class PixelOffsetMode : int { Default = 0, HighSpeed = 1, HighQuality = 2 };
enum class CompositingMode : int { SourceOver = 0 };

// What an image may cost, checked before its bytes are read or decoded. A
// side of 16384 pixels (the largest texture the OpenGL renderer makes) takes
// the long film strips of knob and button frames; 16 Mi pixels in all (a
// 4096 x 4096 sprite sheet, 64 MiB decoded) are far above what a skin of
// this program needs (its window is 800 x 630). The file may hold twice the
// largest image's decoded bytes: room for 16-bit samples and data that
// hardly compresses.
constexpr std::uint32_t kMaxDecodedSide = 16384;
constexpr std::uint64_t kMaxDecodedPixels = 16ull * 1024 * 1024;
constexpr std::uint64_t kMaxImageFileBytes = 128ull * 1024 * 1024;

// Whether an image of width x height pixels is within the limits above.
bool IsWithinDecodeLimits(std::uint64_t width, std::uint64_t height);

// The size the header (IHDR) of PNG data declares, read without decoding
// anything: false when the data does not begin with the PNG signature and a
// header chunk.
bool ReadPngSize(const void* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);

struct Rect {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// A rectangle in fractional pixels.
struct RectF {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

// The part of rect that lies inside a width x height area; false (and clipped
// left alone) when nothing does. Works in 64 bits, so no edge overflows.
bool IntersectWithArea(const Rect& rect, std::int64_t width, std::int64_t height, Rect& clipped);

// A straight 0xAARRGGBB colour in Cairo's premultiplied form, and back (a
// fully transparent pixel reads back as 0).
std::uint32_t PremultiplyArgb(ARGB color);
ARGB UnpremultiplyArgb(std::uint32_t premultiplied);

struct Point {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// A lock record: the locked rectangle's size, the distance in bytes from one
// row to the next and the address of its first pixel.
struct BitmapData {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::int32_t Stride = 0;
    std::int32_t PixelFormat = 0;
    void* Scan0 = nullptr;
    std::uintptr_t Reserved = 0;
};

class Bitmap {
public:
    // Decodes a PNG image held in memory. Every colour type and bit depth
    // becomes 8-bit straight-alpha ARGB. Malformed, truncated or oversized
    // data gives a failed status and no bitmap; nothing is thrown.
    static Status FromPngMemory(const void* data, std::size_t size, std::unique_ptr<Bitmap>& bitmap);

    // A bitmap over width x height pixels at scan0, rows stride bytes apart,
    // owned by the caller and outliving the bitmap. What the caller writes
    // there later is what the bitmap shows. Only PixelFormat32bppARGB is
    // taken; another format, a null scan0 or a stride below width x 4 leave
    // the bitmap empty (size 0) with the last status InvalidParameter.
    Bitmap(std::int32_t width, std::int32_t height, std::int32_t stride, std::int32_t format, void* scan0);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    std::uint32_t GetWidth() const { return mWidth; }
    std::uint32_t GetHeight() const { return mHeight; }
    std::int32_t GetPixelFormat() const { return PixelFormat32bppARGB; }
    // The pixels themselves (for drawing from them): first row and stride.
    const std::uint8_t* GetScan0() const { return mScan0; }
    std::int32_t GetStride() const { return mStride; }

    // Gives the address and stride of the pixels of rect, which must lie
    // inside the bitmap (else InvalidParameter). The record points straight
    // at the pixels; several locks may be held at once.
    Status LockBits(const Rect& rect, std::uint32_t flags, std::int32_t format, BitmapData& data);
    // Ends a lock made by LockBits; WrongState when none is held.
    Status UnlockBits(BitmapData& data);
    // The pixel at (x, y); InvalidParameter outside the bitmap.
    Status GetPixel(std::int32_t x, std::int32_t y, ARGB& color);

    // The status of the last failing call, reset to Ok by reading it.
    Status GetLastStatus();
    // Records a failure found by a caller working on this bitmap.
    Status SetStatus(Status status);

private:
    Bitmap() = default;

    std::vector<std::uint8_t> mOwnPixels;
    std::uint8_t* mScan0 = nullptr;
    std::int32_t mStride = 0;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::int32_t mLocks = 0;
    Status mLastStatus = Status::Ok;
};

// A linear gradient between two points and two colours, repeated beyond them.
// Equal points make no gradient: the brush is then invalid (last status
// OutOfMemory, as GDI+ answers) and fills with it fail.
class LinearGradientBrush {
public:
    LinearGradientBrush(const Point& start, const Point& end, ARGB startColor, ARGB endColor);

    bool IsValid() const { return mValid; }
    Status SetWrapMode(WrapMode mode);
    Status GetLastStatus();

    const Point& GetStart() const { return mStart; }
    const Point& GetEnd() const { return mEnd; }
    ARGB GetStartColor() const { return mStartColor; }
    ARGB GetEndColor() const { return mEndColor; }

private:
    Point mStart;
    Point mEnd;
    ARGB mStartColor = 0;
    ARGB mEndColor = 0;
    bool mValid = false;
    Status mLastStatus = Status::Ok;
};

// Drawing into one bitmap. Failing calls are recorded as the last status of
// the graphics and of its bitmap.
class Graphics {
public:
    explicit Graphics(Bitmap* image);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status SetSmoothingMode(SmoothingMode mode);
    Status SetInterpolationMode(InterpolationMode mode);
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    Status SetCompositingMode(CompositingMode mode);

    // Fills rect with the brush over the existing pixels (source-over).
    // A null or invalid brush fails with InvalidParameter.
    Status FillRectangle(const LinearGradientBrush* brush, const Rect& rect);
    // Draws the whole of image scaled into rect over the existing pixels
    // (source-over, high-quality interpolation, edges padded).
    Status DrawImage(Bitmap* image, const Rect& rect);

    Status GetLastStatus();

private:
    Status Record(Status status);

    Bitmap* mImage = nullptr;
    InterpolationMode mInterpolation = InterpolationMode::Default;
    Status mLastStatus = Status::Ok;
};

} // namespace ZEK::Platform::Gdi
