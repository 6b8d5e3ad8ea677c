/*
 * Loads PNG images into shared bitmaps, makes filled, gradient and tinted ones, and gives access
 * to their 32-bit pixels. Load looks its path up in a process-wide cache and decodes on a miss. A
 * region owns no image: it keeps its root alive through mParent and reaches the root's image
 * through GetGdiplusBitmap. A made bitmap owns a pixel buffer over which its image is laid, so a
 * change through either shows in both. Tinting works on a copy from GetWriteable, which leaves
 * cached images unchanged. The cache takes no lock, so calls that use it must not overlap.
 */
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include "Platform/Debug.h"
#include "Platform/File.h"
#include "Platform/ResourceMemory.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/FileOrResource.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace ZEK {

namespace Gdi = Platform::Gdi;

namespace {

// Loaded root bitmaps by key. Never destroyed: bitmaps held by other statics
// may be released after main returns and must still find it.
using BitmapCache = std::map<WString, ConstRCPtr<LBitmap>>;

BitmapCache& TheCache()
{
    static auto* const cache = new BitmapCache();
    return *cache;
}

// The default argument is evaluated where the function is called, so the message carries the
// caller's source position and not this helper's.
[[noreturn]] void RaiseDomainError(const char* function, std::source_location where = std::source_location::current())
{
    ThrowDomainError(ExceptionText("Domain Error", {}, function, where).c_str());
}

// The cache key of a path. Resource names ignore case, so resource keys are
// upper-cased. A file's key is its canonical absolute path, which names one
// file on a case-sensitive file system. A path without one (a missing file)
// gets a key of its own that no other path ever gets; it loads nothing.
WString MakeCacheKey(const WString& path)
{
    // The three kinds of key begin with "::", "/" and "?", so a resource, a file and a missing
    // file cannot collide in the cache.
    if (path.StartsWith(WString(u"::"))) {
        return path.ToUpper();
    }
    if (File::Exists(path)) {
        const WString longPath = File::GetLongPath(path);
        if (!longPath.IsEmpty() && longPath.GetAt(0) == u'/') {
            return longPath;
        }
    }
    // Successive missing paths get "?1", "?2" and so on. Load does not cache a failure, so a file
    // that appears later is found under its real path.
    static std::uint32_t serial = 0;
    return WString(u"?") + WString(++serial);
}

// A float truncated toward zero, held to the 32-bit range (not-a-number is 0).
std::int32_t TruncateToInt32(float value)
{
    if (!(value == value)) {
        return 0;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    // As a float this bound is rounded up to 2147483648, so whatever passes the test is small
    // enough for the cast.
    if (value >= 2147483647.0f) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

// The part of region that lies inside a width x height image.
bool ClipToImage(const RectT<std::int32_t>& region, std::uint32_t width, std::uint32_t height, Gdi::Rect& clipped)
{
    // The sums are made in 64 bits because x plus width can exceed 32. A region at x -2 with width
    // 10 in an image 6 wide gives left 0 and right 6, so a clipped width of 6.
    const std::int64_t left = std::max<std::int64_t>(region.x, 0);
    const std::int64_t top = std::max<std::int64_t>(region.y, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(region.x) + region.width, width);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(region.y) + region.height, height);
    // An empty, negative or fully outside region ends here, and clipped is then left unwritten.
    if (left >= right || top >= bottom) {
        return false;
    }
    clipped = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
               static_cast<std::int32_t>(bottom - top)};
    return true;
}

// Holds a lock of an image and ends it on every way out.
class ImageLock {
public:
    // Nothing is locked yet; Lock does that and reports success. The image must outlive this
    // object, whose destructor unlocks it.
    explicit ImageLock(Gdi::Bitmap* image) : mImage(image) {}
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;
    ~ImageLock()
    {
        if (mLocked) {
            mImage->UnlockBits(data);
        }
    }

    bool Lock(const Gdi::Rect& rect, std::uint32_t mode)
    {
        mLocked = mImage && mImage->LockBits(rect, mode, Gdi::PixelFormat32bppARGB, data) == Gdi::Status::Ok;
        return mLocked;
    }

    std::uint8_t* Row(std::uint32_t y) const
    {
        // Rows count from the top of the locked rectangle, not of the image. Stride is in bytes
        // and is multiplied as a signed pointer-sized value, so large images do not overflow 32
        // bits.
        return static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    }

    Gdi::BitmapData data;

private:
    Gdi::Bitmap* mImage;
    bool mLocked = false;
};

// Both colours of a colorizer count as one when they are equal in all channels.
bool IsSolid(const LColorizer& colorizer)
{
    // A gradient with two equal colours takes the cheaper solid path, so even a radial one of that
    // kind does not reach the domain error in CreateGradientFilledBitmap.
    return colorizer.type == LColorizer::kSolid || colorizer.color == colorizer.gradientEndColor;
}

// One tinted channel byte, held to 0..255.
std::uint8_t TintChannel(std::uint8_t value, float keep, float add)
{
    // The weights apply on the 0..1 scale and the 0.5 rounds. With value 100, keep 0.75 and add
    // 0.25 the result is 139.25, stored as 139.
    const float tinted = (value / 255.0f * keep + add) * 255.0f + 0.5f;
    // Written as a negated comparison so that not-a-number also gives 0 and never reaches the
    // cast.
    if (!(tinted >= 0.0f)) {
        return 0;
    }
    if (tinted >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(tinted));
}

} // namespace

// LBitmapData ---------------------------------------------------------------

LBitmapData::LBitmapData(const ConstRCPtr<LBitmap>& bitmap, std::int32_t lockMode,
                         const ConstRCPtr<LPixelBuffer<Pixel32>>& buffer)
    : mBitmap(bitmap)
{
    // This constructor serves locked images alone and refuses a buffer; data with pixels of its
    // own comes from Create.
    if (buffer) {
        RaiseDomainError("ZEK::LBitmapData::LBitmapData");
    }
    Gdi::Bitmap* image = mBitmap ? mBitmap->GetGdiplusBitmap() : nullptr;
    if (!image) {
        return;
    }
    Gdi::Rect area;
    // The lock covers the part of the region inside the image, so GetWidth and GetHeight can be
    // smaller than the bitmap's own size.
    if (!ClipToImage(mBitmap->GetRegion(), image->GetWidth(), image->GetHeight(), area)) {
        image->SetStatus(Gdi::Status::InvalidParameter);
        return;
    }
    mLocked = image->LockBits(area, static_cast<std::uint32_t>(lockMode), Gdi::PixelFormat32bppARGB, mLock) ==
              Gdi::Status::Ok;
    if (!mLocked) {
        // A failed lock may have filled in some fields; resetting them keeps the size and stride
        // getters from reporting pixels that are not held.
        mLock = Gdi::BitmapData();
    }
}

LBitmapData::~LBitmapData()
{
    // mBitmap is held as long as this object, so the image is still there to be unlocked.
    if (mLocked) {
        mBitmap->GetGdiplusBitmap()->UnlockBits(mLock);
    }
}

RCPtr<LBitmapData> LBitmapData::Create(std::int32_t width, std::int32_t height, std::int32_t stride)
{
    RCPtr<LBitmapData> data(new LBitmapData());
    data->mBuffer = new LPixelBuffer<Pixel32>(width, height, stride, nullptr);
    return data;
}

std::int32_t LBitmapData::GetWidth() const
{
    // An own buffer takes precedence over the lock here and in the other getters; an object uses
    // one or the other.
    return mBuffer ? mBuffer->GetWidth() : static_cast<std::int32_t>(mLock.Width);
}

std::int32_t LBitmapData::GetHeight() const
{
    return mBuffer ? mBuffer->GetHeight() : static_cast<std::int32_t>(mLock.Height);
}

std::int32_t LBitmapData::GetStride() const
{
    return mBuffer ? mBuffer->GetStride() : mLock.Stride;
}

const Pixel32* LBitmapData::GetPixels(std::int32_t x, std::int32_t y) const
{
    if (mBuffer) {
        return static_cast<const LPixelBuffer<Pixel32>&>(*mBuffer).GetPixels(x, y);
    }
    // Coordinates are relative to the locked area, and outside it the answer is null. The signs
    // are tested first, since the casts would turn negatives into large unsigned numbers.
    if (!mLocked || x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= mLock.Width ||
        static_cast<std::uint32_t>(y) >= mLock.Height) {
        return nullptr;
    }
    // Pixels take four bytes: with a stride of 64, x 3 and y 2 lie at byte 2 * 64 + 3 * 4 = 140.
    return reinterpret_cast<const Pixel32*>(static_cast<const std::uint8_t*>(mLock.Scan0) +
                                            static_cast<std::ptrdiff_t>(y) * mLock.Stride +
                                            static_cast<std::ptrdiff_t>(x) * 4);
}

Pixel32* LBitmapData::GetPixels(std::int32_t x, std::int32_t y)
{
    // The cast to a const object selects the const overload; without it this function would call
    // itself without end.
    return const_cast<Pixel32*>(static_cast<const LBitmapData*>(this)->GetPixels(x, y));
}

// LBitmap -------------------------------------------------------------------

LBitmap::LBitmap() = default;

LBitmap::LBitmap(const WString& path, const WString& key, std::string* problem) : mPath(path), mKey(key)
{
    // On failure mImage stays null and the region is not set; Load then discards the object. The
    // key is kept so that the cache entry can be found again without being worked out anew.
    mImage = DecodeImage(path, problem);
    if (mImage) {
        mRegion = {0, 0, static_cast<std::int32_t>(mImage->GetWidth()), static_cast<std::int32_t>(mImage->GetHeight())};
    }
}

namespace {

// The image problems already told, each once: the image's name and the problem.
struct ToldProblems {
    std::mutex lock;
    std::set<std::pair<std::string, std::string>> told;
};

ToldProblems& TheToldProblems()
{
    static auto* const told = new ToldProblems();
    return *told;
}

// Whether the problem of the image name is told now for the first time (and
// is then counted as told).
bool TellFirstTime(const std::string& name, const std::string& problem)
{
    ToldProblems& told = TheToldProblems();
    const std::lock_guard hold(told.lock);
    // The insertion succeeds just once for a pair of name and problem, so the same image with a
    // different problem is told again.
    return told.told.emplace(name, problem).second;
}

// What stands at the image file's path when it is there but cannot be used
// as a file, or empty: "it is a folder, not an image file".
std::string DescribeNoImageFile(const std::string& name)
{
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(name, error).type();
    // The type is looked at before the error, because a missing file can set the error too.
    // Missing files return empty here and are described later by DecodeImage.
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found) {
        return std::string();
    }
    if (error) {
        return "it cannot be opened (" + error.message() + ")";
    }
    return "it is " + Platform::DescribeFileKind(name) + ", not an image file";
}

} // namespace

bool LBitmap::IsWithinSizeLimits(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 &&
           Gdi::IsWithinDecodeLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

std::string LBitmap::DescribeSizeLimits()
{
    return "at most " + std::to_string(Gdi::kMaxDecodedSide) + " pixels a side and " +
           std::to_string(Gdi::kMaxDecodedPixels) + " in all";
}

std::unique_ptr<Gdi::Bitmap> LBitmap::DecodeImage(const WString& path, std::string* problem)
{
    const bool resource = path.StartsWith(WString(u"::"));
    const std::string name = ToUtf8(path);
    // An empty text means no problem so far, and each later stage runs only while it is empty.
    // Checks thus go from cheap to costly, and the first cause found is the one reported.
    std::string why;
    std::unique_ptr<Gdi::Bitmap> image;
    std::error_code error;
    const std::uintmax_t bytes = resource ? 0 : std::filesystem::file_size(name, error);
    // The assignment inside the condition has an effect even when the whole test is false: the
    // next branch relies on why being filled in.
    if (!resource && (why = DescribeNoImageFile(name)).empty() && !error && bytes > Gdi::kMaxImageFileBytes) {
        why = "its file holds " + std::to_string(bytes) + " bytes; an image file may hold at most " +
              std::to_string(Gdi::kMaxImageFileBytes);
    } else if (!resource && why.empty() && !error && bytes == 0) {
        why = "its file is empty";
    }
    GlobalMemoryHolder holder;
    // The byte limit is passed again because it also has to hold for resources, and for a file
    // that grew after it was measured.
    if (why.empty() &&
        FAILED(LoadFileOrResourceToHGlobal(path, WString(u"GDIPLUS"), holder, Gdi::kMaxImageFileBytes))) {
        std::string opened;
        std::string unused;
        if (resource) {
            why = "the program holds no such image";
        } else if (!std::filesystem::exists(name, error)) {
            why = "it does not exist";
        } else if (Platform::ReadSmallFile(name, 0, unused, opened, Platform::LinkRule::Followed) ==
                   Platform::SmallFile::Unreadable) {
            why = "it " + opened;
        } else {
            why = "it could not be read";
        }
    }
    if (why.empty()) {
        if (const void* data = Platform::GlobalLock(holder.handle)) {
            std::uint32_t width = 0;
            std::uint32_t height = 0;
            Gdi::ARGB first = 0;
            Gdi::Status status = Gdi::Status::Ok;
            // The size is taken from the header before decoding, so an image beyond the limits is
            // refused before its pixels are decoded.
            const bool header = Gdi::ReadPngSize(data, holder.size, width, height);
            if (header && !Gdi::IsWithinDecodeLimits(width, height)) {
                why = "it has " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; an image may have " + DescribeSizeLimits();
            } else if ((status = Gdi::Bitmap::FromPngMemory(data, holder.size, image)) != Gdi::Status::Ok ||
                       image->GetPixel(0, 0, first) != Gdi::Status::Ok) {
                image.reset();
                if (status == Gdi::Status::OutOfMemory) {
                    why = "there is not enough memory to decode it";
                } else {
                    why = header ? "its PNG data is damaged or cut short" : "it is no PNG image";
                }
            }
            Platform::GlobalUnlock(holder.handle);
        }
        Platform::GlobalFree(holder.handle);
    }
    if (problem) {
        *problem = why;
    }
    // The order of these tests matters: TellFirstTime runs before problem is looked at, so a
    // problem handed to a caller counts as told and is not printed by a later load. A missing file
    // is never printed; the comparison needs exactly the text assigned above, so both must change
    // together.
    if (!why.empty() && why != "it does not exist" && TellFirstTime(name, why) && !problem) {
        Platform::WriteDebuggerOutput("The image " + name + " is not loaded: " + why + ".\n");
    }
    return image;
}

// Members go in reverse order: the image first, as a made bitmap's image
// shows the memory of its pixels.
LBitmap::~LBitmap() = default;

ConstRCPtr<LBitmap> LBitmap::Load(const WString& path, std::string* problem)
{
    const WString key = MakeCacheKey(path);
    BitmapCache& cache = TheCache();
    if (const auto found = cache.find(key); found != cache.end()) {
        // Only loaded images are cached, so a hit has no problem to report, and text from an
        // earlier call must not remain.
        if (problem) {
            problem->clear();
        }
        return found->second;
    }

    const RCPtr<LBitmap> bitmap(new LBitmap(path, key, problem));
    const Gdi::Bitmap* image = bitmap->mImage.get();
    // The comparison is made in 64 bits, so an image whose size did not fit the region's 32-bit
    // fields is refused as well. Nothing is cached in that case.
    if (!image || static_cast<std::int64_t>(image->GetWidth()) != bitmap->mRegion.width ||
        static_cast<std::int64_t>(image->GetHeight()) != bitmap->mRegion.height) {
        return nullptr;
    }
    cache.emplace(key, bitmap);
    // The cache's own reference is counted as internal; ReleaseCircularReferences takes this 1
    // back when the entry goes.
    bitmap->AdjustInternalReferences(1);
    return bitmap;
}

ZEKRESULT LBitmap::ReleaseCircularReferences()
{
    // Regions and made bitmaps have no path and skip the cache. The entry must also hold this very
    // object, so a different bitmap under the same key is left alone.
    if (!mPath.IsEmpty()) {
        BitmapCache& cache = TheCache();
        if (const auto found = cache.find(mKey); found != cache.end() && found->second.Get() == this) {
            // Clearing the path makes a second call do nothing here; ToString no longer gives the
            // path from then on.
            mPath.Empty();
            // The cache's reference stops counting as internal before it is released.
            ConstRCPtr<LBitmap> taken = std::move(found->second);
            // The pointer was moved out beforehand, so erasing the entry releases nothing. The
            // reference itself is given up last, after the internal count is corrected.
            cache.erase(found);
            AdjustInternalReferences(-1);
            taken.Reset();
        }
    }
    return CircularReferencesReleased();
}

std::uint32_t LBitmap::GetCacheCount()
{
    return static_cast<std::uint32_t>(TheCache().size());
}

ConstRCPtr<LBitmap> LBitmap::CreateRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const
{
    // A size that is not positive asks for the whole of this bitmap, and the given x and y are
    // then ignored too.
    if (width <= 0 || height <= 0) {
        x = y = 0;
        GetSize(width, height);
    }
    const RCPtr<LBitmap> region(new LBitmap());
    // Positions add up: x 5 in a region that starts at 10 is stored as 15. The rectangle is not
    // clipped here; the pixel readers cope with parts outside the image.
    region->mRegion = {Saturate(static_cast<std::int64_t>(mRegion.x) + x),
                       Saturate(static_cast<std::int64_t>(mRegion.y) + y), width, height};
    // A region of a region points straight at the root, so the chain of parents is one step long
    // and the middle region need not stay alive.
    region->mParent = mParent ? mParent : ConstRCPtr<LBitmap>(this);
    return region;
}

void LBitmap::GetSize(std::int32_t& width, std::int32_t& height) const
{
    width = mRegion.width;
    height = mRegion.height;
}

Gdi::Bitmap* LBitmap::GetGdiplusBitmap() const
{
    for (const LBitmap* bitmap = this; bitmap; bitmap = bitmap->mParent.Get()) {
        if (bitmap->mImage) {
            return bitmap->mImage.get();
        }
    }
    return nullptr;
}

ConstRCPtr<LBitmapData> LBitmap::GetBitmapData() const
{
    // A region gets the data of its whole root, so pixel 0, 0 is the root's corner and the caller
    // adds the offset from GetRegion.
    if (mParent) {
        return mParent->GetBitmapData();
    }
    // The image stays locked until the last reference to the returned object is gone.
    return new LBitmapData(ConstRCPtr<LBitmap>(this), LBitmapData::kLockRead, nullptr);
}

ColorT<float> LBitmap::GetPixelColor(std::int32_t x, std::int32_t y) const
{
    Gdi::Bitmap* image = GetGdiplusBitmap();
    if (!image) {
        return ColorT<float>();
    }
    // The coordinates are relative to this region but checked against the whole image, so x -3 in
    // a region that starts at 10 reads column 7 of the root.
    const std::int64_t px = static_cast<std::int64_t>(mRegion.x) + x;
    const std::int64_t py = static_cast<std::int64_t>(mRegion.y) + y;
    Gdi::ARGB v = 0;
    // A sum outside 32 bits would wrap in the cast and could name a real pixel. It is recorded as
    // an invalid parameter instead and answered with transparent black.
    if (px != Saturate(px) || py != Saturate(py)) {
        image->SetStatus(Gdi::Status::InvalidParameter);
        return ColorT<float>();
    }
    if (image->GetPixel(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), v) != Gdi::Status::Ok) {
        return ColorT<float>();
    }
    return ColorT<float>(static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
                         static_cast<float>(v & 255) / 255.0f, static_cast<float>(v >> 24) / 255.0f);
}

RCPtr<LBitmap> LBitmap::CreateWithOwnPixels(std::int32_t width, std::int32_t height)
{
    // Beyond the limits of images the pixels could not be had (or only at a
    // cost no skin is worth): said as such, never as memory running out.
    if (!IsWithinSizeLimits(width, height)) {
        ThrowRuntimeError("a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels cannot be made: a bitmap may have " + DescribeSizeLimits());
    }
    const RCPtr<LBitmap> bitmap(new LBitmap());
    bitmap->mRegion = {0, 0, width, height};
    bitmap->mPixels = LBitmapData::Create(width, height, 0);
    // The image is given the buffer's own stride and first pixel, so both describe the same memory
    // and no copy is made.
    bitmap->mImage = std::make_unique<Gdi::Bitmap>(width, height, bitmap->mPixels->GetStride(),
                                                   Gdi::PixelFormat32bppARGB, bitmap->mPixels->GetPixels(0, 0));
    return bitmap;
}

ConstRCPtr<LBitmap> LBitmap::GetWriteable() const
{
    Gdi::Bitmap* image = GetGdiplusBitmap();
    const std::int32_t width = mRegion.width;
    const std::int32_t height = mRegion.height;
    // A copy needs an image and a positive size; a region lying wholly outside the image is
    // allowed and gives a copy without image content.
    if (!image || width <= 0 || height <= 0) {
        RaiseRuntimeError("ZEK::LBitmap::GetWriteable");
    }

    // Only the part of the region inside the image is read; the rest of the
    // copy stays transparent.
    ImageLock lock(image);
    Gdi::Rect area;
    const bool inside = ClipToImage(mRegion, image->GetWidth(), image->GetHeight(), area);
    if (inside && !lock.Lock(area, Gdi::ImageLockModeRead)) {
        RaiseRuntimeError("ZEK::LBitmap::GetWriteable");
    }

    const RCPtr<LBitmap> copy = CreateWithOwnPixels(width, height);
    if (inside) {
        // The offset is where the clipped part begins in the copy: a region at x -2 is clipped to
        // 0, so its pixels start at column 2.
        const std::int32_t offsetX = area.X - mRegion.x;
        const std::int32_t offsetY = area.Y - mRegion.y;
        for (std::uint32_t row = 0; row < lock.data.Height; ++row) {
            Pixel32* to = copy->mPixels->GetPixels(offsetX, offsetY + static_cast<std::int32_t>(row));
            // Rows are copied one at a time because the image and the copy may have different
            // strides.
            std::memcpy(to, lock.Row(row), static_cast<std::size_t>(lock.data.Width) * 4);
        }
    }
    return copy;
}

ConstRCPtr<LBitmap> LBitmap::CreateFilledBitmap(std::int32_t width, std::int32_t height, const ColorT<float>& color)
{
    if (width <= 0 || height <= 0) {
        RaiseRuntimeError("ZEK::LBitmap::CreateFilledBitmap");
    }
    const RCPtr<LBitmap> bitmap = CreateWithOwnPixels(width, height);
    const Pixel32 value = color.ToARGB();
    for (std::int32_t y = 0; y < height; ++y) {
        // Each row is filled for width pixels from its own start, which leaves any padding between
        // rows untouched.
        std::fill_n(bitmap->mPixels->GetPixels(0, y), width, value);
    }
    return bitmap;
}

ConstRCPtr<LBitmap> LBitmap::CreateGradientFilledBitmap(std::int32_t width, std::int32_t height,
                                                        const ColorT<float>& startColor, const ColorT<float>& endColor,
                                                        const PointT<std::int32_t>& startPoint,
                                                        const PointT<std::int32_t>& endPoint, bool radial)
{
    // Radial gradients are refused before anything is made, and that holds for colorizers of that
    // type too, which arrive through CreateColorizedBitmap.
    if (radial) {
        RaiseDomainError("ZEK::LBitmap::CreateGradientFilledBitmap");
    }
    const ConstRCPtr<LColorizer> start =
        LColorizer::GetGenerated(startColor, LColorizer::kSolid, ColorT<float>(), 0.0f, 0.0f, 0.0f, 0.0f);
    // With neither bitmap nor mask this ends in a plain fill. The colorizer is solid, so the call
    // does not come back to this function. A size that is not positive raises an error there.
    const ConstRCPtr<LBitmap> bitmap = ApplyColorizer(start, 1.0f, width, height, nullptr, nullptr);

    // Equal points make no brush: the fill then fails, which the image records,
    // and the start-colour fill stays.
    Gdi::Graphics graphics(bitmap->mImage.get());
    Gdi::LinearGradientBrush brush({startPoint.x, startPoint.y}, {endPoint.x, endPoint.y}, startColor.ToARGB(),
                                   endColor.ToARGB());
    brush.SetWrapMode(Gdi::WrapMode::Tile);
    graphics.FillRectangle(brush.IsValid() ? &brush : nullptr, {0, 0, width, height});
    return bitmap;
}

ConstRCPtr<LBitmap> LBitmap::CreateColorizedBitmap(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier,
                                                   std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0 || !colorizer) {
        RaiseRuntimeError("ZEK::LBitmap::CreateColorizedBitmap");
    }
    const ColorT<float>& color = colorizer->color;
    // The modifier scales alpha alone and the product is not limited here; ToARGB does that when
    // packing. Alpha 0.5 with modifier 0.5 becomes 0.25, stored as 64.
    const ColorT<float> startColor(color.r, color.g, color.b, color.a * alphaModifier);
    RCPtr<LBitmap> bitmap;
    if (IsSolid(*colorizer)) {
        bitmap = RCPtr<LBitmap>(ConstCastRCPtr(CreateFilledBitmap(width, height, startColor)));
    } else {
        const ColorT<float>& end = colorizer->gradientEndColor;
        const ColorT<float> endColor(end.r, end.g, end.b, end.a * alphaModifier);
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // Gradient points are fractions of the size: 0.25 of a width of 200 is pixel 50. Fractions
        // outside 0..1 are allowed and place the point outside the bitmap.
        const PointT<std::int32_t> startPoint(TruncateToInt32(w * colorizer->gradientStartX),
                                              TruncateToInt32(h * colorizer->gradientStartY));
        const PointT<std::int32_t> endPoint(TruncateToInt32(w * colorizer->gradientEndX),
                                            TruncateToInt32(h * colorizer->gradientEndY));
        bitmap = RCPtr<LBitmap>(
            ConstCastRCPtr(CreateGradientFilledBitmap(width, height, startColor, endColor, startPoint, endPoint,
                                                      colorizer->type == LColorizer::kRadialGradient)));
    }
    // This replaces the temporary start-colour colorizer that the gradient path has set, so
    // ToString names the one asked for.
    bitmap->SetColorizer(colorizer);
    return bitmap;
}

ConstRCPtr<LBitmap> LBitmap::ApplyColorizer(const ConstRCPtr<LColorizer>& colorizer, float alphaModifier,
                                            std::int32_t width, std::int32_t height, const ConstRCPtr<LBitmap>& bitmap,
                                            const ConstRCPtr<LBitmap>& mask)
{
    if (bitmap && mask) {
        RaiseDomainError("ZEK::LBitmap::ApplyColorizer");
    }
    if (!bitmap && !mask) {
        return CreateColorizedBitmap(colorizer, alphaModifier, width, height);
    }
    // Bitmap and mask are treated alike from here on. The copy matters because the source may be
    // cached and shared by other users.
    const RCPtr<LBitmap> target(ConstCastRCPtr((bitmap ? bitmap : mask)->GetWriteable()));
    if (!colorizer) {
        RaiseRuntimeError("ZEK::LBitmap::ApplyColorizer");
    }
    target->SetColorizer(colorizer);
    const std::int32_t targetWidth = target->mRegion.width;
    const std::int32_t targetHeight = target->mRegion.height;

    if (IsSolid(*colorizer)) {
        const ColorT<float>& color = colorizer->color;
        // The tint's weight, held to 0..1: a larger alpha modifier means the
        // full colour rather than bytes beyond 255.
        float m = color.a * alphaModifier;
        // The comparison is false for not-a-number, so such a weight becomes 0 and the colours
        // stay as they are.
        m = m >= 0.0f ? std::min(m, 1.0f) : 0.0f;
        const float add[3] = {m * color.b, m * color.g, m * color.r}; // byte order in memory
        ImageLock lock(target->mImage.get());
        if (!lock.Lock({0, 0, targetWidth, targetHeight}, Gdi::ImageLockModeRead)) {
            RaiseRuntimeError("ZEK::LBitmap::ApplyColorizer");
        }
        for (std::uint32_t y = 0; y < lock.data.Height; ++y) {
            std::uint8_t* pixel = lock.Row(y);
            for (std::uint32_t x = 0; x < lock.data.Width; ++x, pixel += 4) {
                // Three channels are blended and the fourth byte, alpha, is skipped, so the shape
                // of the image is kept.
                for (int channel = 0; channel < 3; ++channel) {
                    pixel[channel] = TintChannel(pixel[channel], 1.0f - m, add[channel]);
                }
            }
        }
        return target;
    }

    // The gradient is made at the target's size and already carries the modified alpha, so drawing
    // it over the target needs no scaling and no further weight.
    const ConstRCPtr<LBitmap> gradient = CreateColorizedBitmap(colorizer, alphaModifier, targetWidth, targetHeight);
    Gdi::Graphics graphics(target->mImage.get());
    graphics.SetSmoothingMode(Gdi::SmoothingMode::HighQuality);
    graphics.SetInterpolationMode(Gdi::InterpolationMode::HighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdi::PixelOffsetMode::HighQuality);
    // Source-over blends by the gradient's alpha. Unlike the solid tint this also affects the
    // target's alpha, so the gradient shows where the target was transparent.
    graphics.SetCompositingMode(Gdi::CompositingMode::SourceOver);
    graphics.DrawImage(gradient->mImage.get(), {0, 0, targetWidth, targetHeight});
    return target;
}

WString LBitmap::ToString() const
{
    const LBitmap* root = this;
    while (root->mParent) {
        root = root->mParent.Get();
    }
    // A path wins over a colorizer name. The path is the root's but the colorizer is this object's
    // own, so a region of a tinted bitmap does not give the tint's name.
    if (root->mPath.IsEmpty() && mColorizer) {
        return mColorizer->name;
    }
    return root->mPath;
}

} // namespace ZEK
