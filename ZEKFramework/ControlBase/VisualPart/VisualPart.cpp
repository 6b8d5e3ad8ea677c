/*
 * Turns a descriptor into a drawable part and answers which colour that part shows at a point.
 * Create gathers bitmap and mask, the constructor bakes any tint into the part's bitmap, and Draw
 * then passes that bitmap to the renderer or fills with the colorizer's colour. The float
 * GetColorAtPoint undoes the scaling of each resize type to find the source pixel, or a block of
 * them when the part is shrunk, and ends in the integer overload, which does the bounds check. A
 * change to how a resize type is placed has to be made on both the drawing and the look-up side.
 */
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

constexpr const char* kDrawFunction = "ZEK::LVisualPart::Draw";
constexpr const char* kColorFunction = "ZEK::LVisualPart::GetColorAtPoint";

// A value truncated toward zero and held to the 32-bit range; not-a-number
// gives the lowest value, which lies outside every part.
std::int32_t TruncateToInt32(double value)
{
    // The negated test also catches not-a-number, for which every comparison is false. Both range
    // checks must come before the cast, which is undefined for values outside the 32-bit range.
    if (!(value > -2147483649.0)) {
        return INT32_MIN;
    }
    if (value >= 2147483648.0) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

// Rounds down to a whole pixel, taking a value a rounding error below an
// integer as that integer.
std::int32_t TolerantFloor(double value)
{
    constexpr double kTolerance = 1.0 / 8388608.0; // 2^-23
    // The tolerance grows with the value: 2.9999999 becomes about 3.0000003 and gives 3, while 2.9
    // still gives 2.
    if (value >= 0) {
        return TruncateToInt32(value + value * kTolerance);
    }
    // Truncation goes toward zero, so 1 is taken off first: -2.5 becomes about -3.5 and gives -3.
    // The tolerance keeps whole numbers in place: -2 becomes about -2.9999998 and gives -2, not
    // -3.
    return TruncateToInt32(value - (value * kTolerance + 1));
}

PointLong Rounded(float x, float y)
{
    return PointFloat(x, y).ToPointLong();
}

} // namespace

LVisualPart::LVisualPart(const WString& name, const ConstRCPtr<LBitmap>& bitmap, std::int32_t resizeType,
                         const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height,
                         float alphaModifier, const ConstRCPtr<LBitmap>& mask)
    : mName(name), mBitmap(bitmap), mWidth(width), mHeight(height), mResizeType(resizeType), mColorizer(colorizer),
      mAlphaModifier(alphaModifier), mMask(mask)
{
    // A bitmap's own size replaces the width and height passed in.
    if (mBitmap) {
        mBitmap->GetSize(mWidth, mHeight);
    }
    if (mColorizer && (mBitmap || mMask || mColorizer->type != LColorizer::kSolid)) {
        // The tinted copy has the size of the bitmap or mask it is made from.
        std::int32_t width = mWidth;
        std::int32_t height = mHeight;
        if (!mBitmap && mMask) {
            mMask->GetSize(width, height);
        }
        // Checked before ApplyColorizer, so that an oversized part is reported by its name and
        // size instead of being tinted.
        if (const std::string problem = DescribeBitmapSizeProblem(width, height); !problem.empty()) {
            ThrowRuntimeError("the part \"" + EscapeForDisplay(ToUtf8(mName)) + "\" " + problem);
        }
        // Only this part's reference is replaced; the descriptor keeps the untinted image for
        // parts created later.
        mBitmap = LBitmap::ApplyColorizer(mColorizer, mAlphaModifier, mWidth, mHeight, mBitmap, mMask);
    }
}

std::string LVisualPart::DescribeBitmapSizeProblem(std::int64_t width, std::int64_t height)
{
    // A size of zero or less is not reported as a problem here, so the constructor goes on to
    // ApplyColorizer with it.
    if (width <= 0 || height <= 0 || LBitmap::IsWithinSizeLimits(width, height)) {
        return std::string();
    }
    return "is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, and a part drawn from an image, a mask or a gradient may have " + LBitmap::DescribeSizeLimits();
}

LVisualPart::~LVisualPart() = default;

ConstRCPtr<LVisualPart> LVisualPart::Create(const ConstRCPtr<LVisualPartDescriptor>& descriptor)
{
    if (!descriptor) {
        return nullptr;
    }
    // The descriptor's bitmap is a cache that its parts fill.
    LVisualPartDescriptor* d = ConstCastRawPointer(descriptor);
    bool imageMissing = false;
    // A failed load leaves the descriptor's bitmap null, so the next Create tries the image again.
    if (!d->mImage.name.IsEmpty() && !d->mBitmap) {
        d->mBitmap = d->mImage.LoadBitmap();
        imageMissing = !d->mBitmap;
    }
    ConstRCPtr<LBitmap> mask;
    if (!d->mMask.name.IsEmpty()) {
        mask = d->mMask.LoadBitmap();
    }
    const RCPtr<LVisualPart> part(new LVisualPart(d->mName, d->mBitmap, d->mResizeType, d->mColorizer, d->mWidth,
                                                  d->mHeight, d->mAlphaModifier, mask));
    // The part keeps its descriptor alive; ReleaseCircularReferences relies on this link to have
    // the descriptor let go of the part.
    part->mDescriptor = descriptor;
    part->mImageMissing = imageMissing;
    return part;
}

ZEKRESULT LVisualPart::Draw(const RCPtr<LRenderer>& renderer, const PointFloat& size) const
{
    const std::int32_t width = ToLongCoordinate(size.x);
    const std::int32_t height = ToLongCoordinate(size.y);
    // Tiling by a width or height of 0 has no period: nothing to draw.
    if (mResizeType == kResizeTile && (mWidth <= 0 || mHeight <= 0)) {
        return S_OK;
    }
    if (mBitmap) {
        // The alpha modifier is not passed on, because tinting has already worked it into the
        // bitmap.
        renderer->DrawBitmap(mBitmap, {0, 0, width, height}, mResizeType);
        return S_OK;
    }
    if (!mColorizer) {
        if (mImageMissing) {
            return S_OK;
        }
        RaiseRuntimeError(kDrawFunction);
    }

    ColorT<float> color = mColorizer->color;
    color.a *= mAlphaModifier;
    // Written as a negation so that an alpha that is not a number draws nothing as well.
    if (!(color.a > 0)) {
        return S_OK;
    }
    RectLong rect{0, 0, width, height};
    if (mResizeType == kResizeCenter) {
        // The subtraction is done in 64 bits so that it cannot overflow. A part 4 wide in a target
        // 10 wide starts at 3; one 15 wide starts at -2, overhanging both sides.
        rect = {Saturate((static_cast<std::int64_t>(width) - mWidth) / 2),
                Saturate((static_cast<std::int64_t>(height) - mHeight) / 2), mWidth, mHeight};
    }
    renderer->FillRect(rect, color, true);
    return S_OK;
}

std::uint32_t LVisualPart::GetColorAtPoint(const PointLong& point) const
{
    // The float overload and SearchBlock count on this check: they may pass positions outside the
    // part and get kNoColor back.
    if (point.x < 0 || point.x >= mWidth || point.y < 0 || point.y >= mHeight) {
        return kNoColor;
    }
    if (mBitmap) {
        return mBitmap->GetPixelColor(point.x, point.y).ToARGB();
    }
    if (!mColorizer) {
        if (mImageMissing) {
            return kNoColor;
        }
        RaiseRuntimeError(kColorFunction);
    }
    if (mColorizer->type == LColorizer::kLinearGradient) {
        RaiseRuntimeError(kColorFunction);
    }
    if (mColorizer->type != LColorizer::kSolid) {
        RaiseRuntimeError(kColorFunction);
    }
    ColorT<float> color = mColorizer->color;
    color.a *= mAlphaModifier;
    return color.ToARGB();
}

std::uint32_t LVisualPart::GetColorAtPoint(const PointFloat& point, const PointFloat& size) const
{
    constexpr float kSameSize = 1.1920929e-6f;
    constexpr float kLimit = 8388608.0f;
    const float pw = static_cast<float>(mWidth);
    const float ph = static_cast<float>(mHeight);
    // At its own size a part looks the same under every resize type, so the point is used unscaled
    // and the type is not examined.
    if (std::fabs(size.x - std::clamp(pw, -kLimit, kLimit)) < kSameSize &&
        std::fabs(size.y - std::clamp(ph, -kLimit, kLimit)) < kSameSize) {
        return GetColorAtPoint(point.ToPointLong());
    }
    // Written so that a coordinate that is not a number falls outside too.
    if (!(point.x >= 0 && point.x < size.x && point.y >= 0 && point.y < size.y)) {
        return kNoColor;
    }

    const float x = point.x;
    const float y = point.y;
    const auto stretched = [&]() -> std::uint32_t {
        // Source pixels per target pixel. The inside test above has already ensured that size.x
        // and size.y are greater than 0, so the divisions are sound.
        const float sx = pw / size.x;
        const float sy = ph / size.y;
        // Enlarged or equal on both axes, one source pixel decides: a part 10 wide drawn 40 wide
        // has sx 0.25, so x 7 gives 1.75 and column 1.
        if (size.x >= pw && size.y >= ph) {
            return GetColorAtPoint(PointLong(TruncateToInt32(sx * x), TruncateToInt32(sy * y)));
        }
        // Shrunk on at least one axis, a target pixel covers several source pixels: 100 drawn as
        // 25 has sx 4, so x 3 covers columns 12 to 15. The minimum of 1 keeps an enlarged axis
        // from giving an empty block.
        return SearchBlock(sx * x, sy * y, std::max(1.0f, sx), std::max(1.0f, sy));
    };

    switch (mResizeType) {
    case kResizeStretch:
        return stretched();
    case kResizeTile: {
        const std::int64_t periodX = TruncateToInt32(pw + 0.5f);
        const std::int64_t periodY = TruncateToInt32(ph + 0.5f);
        if (periodX == 0 || periodY == 0) {
            return kNoColor;
        }
        // The point is rounded before the remainder is taken, so with a period of 10, x 25 gives
        // column 5 and x 9.6 already gives column 0 of the next tile.
        const std::int64_t sourceX = TruncateToInt32(x + 0.5f) % periodX;
        const std::int64_t sourceY = TruncateToInt32(y + 0.5f) % periodY;
        return GetColorAtPoint(PointLong(Saturate(sourceX), Saturate(sourceY)));
    }
    case kResizeCenter:
        // Takes off the centring margin: a part 10 wide in a target 20 wide has a margin of 5, so
        // x 7 reads column 2. Points in the margin fall outside the part and give kNoColor.
        return GetColorAtPoint(Rounded(x - (size.x - pw) * 0.5f, y - (size.y - ph) * 0.5f));
    case kResizeFit: {
        // Equal proportions, compared by cross-multiplying, leave no margins, so fitting is the
        // same as stretching.
        if (ph * size.x == pw * size.y) {
            return stretched();
        }
        const float sx = pw / size.x;
        const float sy = ph / size.y;
        float scale = sy;
        float offsetX = (size.x * sy - pw) * 0.5f;
        float offsetY = 0;
        // The axis with the larger ratio limits the fit and the other gets margins. A 100 x 50
        // part in a 50 x 50 target has sx 2 and sy 1, so scale is 2 and offsetY is 25 source
        // pixels: y 25 reads from row 25, while y 10 gives -5, above the part.
        if (sx > sy) {
            scale = sx;
            offsetX = 0;
            offsetY = (size.y * sx - ph) * 0.5f;
        }
        if (scale <= 1) {
            return GetColorAtPoint(
                PointLong(TruncateToInt32(scale * x - offsetX), TruncateToInt32(scale * y - offsetY)));
        }
        return SearchBlock(scale * x - offsetX, scale * y - offsetY, scale, scale);
    }
    default:
        RaiseRuntimeError(kColorFunction);
    }
}

std::uint32_t LVisualPart::SearchBlock(float cornerX, float cornerY, float width, float height) const
{
    const std::int32_t left = TolerantFloor(cornerX);
    const std::int32_t top = TolerantFloor(cornerY);
    // Measured from the rounded corner, in double so that the sum cannot overflow: left 3 and
    // width 2.5 give right 5, thus columns 3 and 4.
    const std::int32_t right = TolerantFloor(static_cast<double>(left) + width);
    const std::int32_t bottom = TolerantFloor(static_cast<double>(top) + height);
    // A corner held at INT32_MAX ends here, since right cannot get past it.
    if (left >= right || top >= bottom) {
        return kNoColor;
    }
    // Only pixels of the part can have colour, so the visit keeps to them; a
    // block that finds none answers its last pixel, as a full visit would.
    const std::int32_t firstColumn = std::max(left, 0);
    const std::int32_t lastColumn = std::min(right, mWidth);
    const std::int32_t firstRow = std::max(top, 0);
    const std::int32_t lastRow = std::min(bottom, mHeight);
    // The visiting order decides which pixel wins: in a 2 x 2 block with colour at column 0, row 1
    // and at column 1, row 0, the first of these is answered.
    for (std::int32_t column = firstColumn; column < lastColumn; ++column) {
        for (std::int32_t row = firstRow; row < lastRow; ++row) {
            const std::uint32_t color = GetColorAtPoint(PointLong(column, row));
            if ((color >> 24) != 0) {
                return color;
            }
        }
    }
    // This answer has alpha 0 either way: the last pixel was visited and found transparent, or it
    // lies outside the part.
    return GetColorAtPoint(PointLong(right - 1, bottom - 1));
}

ZEKRESULT LVisualPart::ReleaseCircularReferences()
{
    // Without an internal reference there is no cycle to end, so the descriptor is left alone.
    if (GetInternalRefCount() < 1) {
        return S_FALSE;
    }
    if (mDescriptor) {
        mDescriptor->ForgetVisualPart(this);
    }
    return S_OK;
}

} // namespace ZEK
