// Bitmaps of the skin. A root bitmap holds an image decoded from a PNG
// resource ("::" path) or file, shared through one process-wide cache while
// anyone holds it; a region bitmap shows a rectangle of a root (sprite sheets
// are cut this way); a made bitmap owns its pixels: a colour or gradient fill
// or a tinted copy of another bitmap.
#pragma once

#include "Platform/Graphics/GdiImage.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Graphics/PixelBuffer.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZEK {

class LBitmap;

// A view of 32-bit pixels: either a read lock of a bitmap's region of its
// root image or an own pixel buffer.
class LBitmapData : public IPixelBuffer<Pixel32>, public virtual LRefCountedObject {
public:
    // Lock modes.
    static constexpr std::int32_t kLockRead = 1;
    static constexpr std::int32_t kLockWrite = 2;

    // Locks the part of bitmap's region that lies inside its root image.
    // A failing lock is recorded as the image's last status; the view then
    // has no pixels. Passing a buffer raises "Domain Error".
    LBitmapData(const ConstRCPtr<LBitmap>& bitmap, std::int32_t lockMode,
                const ConstRCPtr<LPixelBuffer<Pixel32>>& buffer);
    ~LBitmapData() override;

    // A view owning a new zero-filled buffer (stride 0: rows rounded up to 16 bytes).
    static RCPtr<LBitmapData> Create(std::int32_t width, std::int32_t height, std::int32_t stride);

    std::int32_t GetWidth() const override;
    std::int32_t GetHeight() const override;
    std::int32_t GetStride() const override;
    // Null outside the buffer, or outside the locked rectangle.
    const Pixel32* GetPixels(std::int32_t x, std::int32_t y) const override;
    Pixel32* GetPixels(std::int32_t x, std::int32_t y) override;

    const ConstRCPtr<LBitmap>& GetBitmap() const { return mBitmap; }
    const Platform::Gdi::BitmapData& GetLockRecord() const { return mLock; }

private:
    LBitmapData() = default;

    ConstRCPtr<LBitmap> mBitmap;
    Platform::Gdi::BitmapData mLock;
    bool mLocked = false;
    RCPtr<LPixelBuffer<Pixel32>> mBuffer;
};

class LBitmap : public virtual LRefCountedObject {
public:
    LBitmap(const LBitmap&) = delete;
    LBitmap& operator=(const LBitmap&) = delete;
    ~LBitmap() override;

    // The shared root bitmap of a resource ("::" path) or image file; null
    // when it cannot be loaded (nothing is cached then, and a later Load
    // tries again). Why not, as DecodeImage says it, goes to problem when it
    // is given (empty for a loaded bitmap).
    static ConstRCPtr<LBitmap> Load(const WString& path, std::string* problem = nullptr);
    // The decoded image of a resource ("::" path) or image file, as Load
    // reads it but without the cache, so any thread may call it; null when
    // it cannot be had. An image beyond the limits of the imaging layer (its
    // file's size, the size its header declares) is refused before it is
    // read or decoded. Why an image is not had is said in a phrase ("it is
    // no PNG image", "its PNG data is damaged or cut short", "it has 20000 x
    // 20000 pixels; an image may have at most ..."): into problem when the
    // caller asks for it, who then tells it; otherwise in a line on standard
    // error ("The image <path> is not loaded: <why>."). Either way each image
    // and problem is told once in the process: later loads that fail alike
    // say nothing. A file that does not exist is no line.
    static std::unique_ptr<Platform::Gdi::Bitmap> DecodeImage(const WString& path, std::string* problem = nullptr);

    // Whether a bitmap of width x height pixels is within the limits of the
    // imaging layer (those DecodeImage applies), which made bitmaps keep too:
    // making a larger one raises a runtime error that gives its size and the
    // limits.
    static bool IsWithinSizeLimits(std::int64_t width, std::int64_t height);
    // The limits in words: "at most 16384 pixels a side and 16777216 in all".
    static std::string DescribeSizeLimits();

    // A bitmap showing (x, y, width, height) of this one, in the root's pixel
    // coordinates and not clipped; a width or height of 0 or less means all
    // of this bitmap.
    ConstRCPtr<LBitmap> CreateRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;

    void GetSize(std::int32_t& width, std::int32_t& height) const;
    const RectT<std::int32_t>& GetRegion() const { return mRegion; }
    // The path given to Load; empty for regions and made bitmaps.
    const WString& GetPath() const { return mPath; }
    const WString& GetKey() const { return mKey; }
    const ConstRCPtr<LBitmap>& GetParent() const { return mParent; }
    const ConstRCPtr<LColorizer>& GetColorizer() const { return mColorizer; }

    // The root's image (the first image up the parent chain).
    Platform::Gdi::Bitmap* GetGdiplusBitmap() const;
    // A read view of the whole root image.
    ConstRCPtr<LBitmapData> GetBitmapData() const;
    // The colour of pixel (x, y) of the region; transparent black where the
    // root image has no such pixel.
    ColorT<float> GetPixelColor(std::int32_t x, std::int32_t y) const;
    // A private copy of the region as a new root with own pixels; parts of
    // the region outside the root image are transparent.
    ConstRCPtr<LBitmap> GetWriteable() const;

    // A copy of bitmap (or of mask) tinted by the colorizer, or a fill of
    // size when neither is given.
    static ConstRCPtr<LBitmap> ApplyColorizer(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier,
                                              std::int32_t width, std::int32_t height,
                                              const ConstRCPtr<LBitmap>& bitmap, const ConstRCPtr<LBitmap>& mask);
    // A bitmap of the size filled by the colorizer.
    static ConstRCPtr<LBitmap> CreateColorizedBitmap(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier,
                                                     std::int32_t width, std::int32_t height);
    static ConstRCPtr<LBitmap> CreateFilledBitmap(std::int32_t width, std::int32_t height, const ColorT<float>& color);
    // A start-colour fill with a linear gradient laid over it; radial
    // gradients raise "Domain Error".
    static ConstRCPtr<LBitmap> CreateGradientFilledBitmap(std::int32_t width, std::int32_t height,
                                                          const ColorT<float>& startColor,
                                                          const ColorT<float>& endColor,
                                                          const PointT<std::int32_t>& startPoint,
                                                          const PointT<std::int32_t>& endPoint, bool radial);

    // The root's path; for a made bitmap its colorizer's name.
    WString ToString() const override;
    // Leaves the bitmap cache; 0 when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

    // The number of cached bitmaps (for diagnostics and tests).
    static std::uint32_t GetCacheCount();

private:
    LBitmap();
    LBitmap(const WString& path, const WString& key, std::string* problem);

    // A root bitmap of the size over a new own buffer.
    static RCPtr<LBitmap> CreateWithOwnPixels(std::int32_t width, std::int32_t height);
    void SetColorizer(const ConstRCPtr<LColorizer>& colorizer) { mColorizer = colorizer; }

    RectT<std::int32_t> mRegion;
    ConstRCPtr<LBitmap> mParent;
    WString mPath;
    WString mKey;
    RCPtr<LBitmapData> mPixels;
    ConstRCPtr<LColorizer> mColorizer;
    std::unique_ptr<Platform::Gdi::Bitmap> mImage;
};

using BitmapRCPtr = RCPtr<LBitmap>;
using ConstBitmapRCPtr = ConstRCPtr<LBitmap>;

} // namespace ZEK
