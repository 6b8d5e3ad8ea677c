// The drawable form of a visual part descriptor: its image loaded and, when a
// colorizer asks for it, tinted once at construction, ready to be drawn into
// any target size with the part's resize type; and the colour the drawn part
// shows at a point of the target, for hit testing and the colour of label
// text. A part without image is a plain colour part that draws by filling.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <string>

namespace ZEK {

class LBitmap;
class LColorizer;
class LRenderer;

class LVisualPart : public virtual LRefCountedObject {
public:
    // The colour answered where the part shows nothing (alpha 0).
    static constexpr std::uint32_t kNoColor = 0x00FFFFFF;

    // The part of descriptor: the descriptor's image (loaded into the
    // descriptor once) or the bitmap it was made for, the mask loaded afresh,
    // and the descriptor's other values. Null for a null descriptor. An image
    // or mask that does not load leaves the bitmap or mask null. Passes on the
    // errors of tinting (see the constructor).
    static ConstRCPtr<LVisualPart> Create(const ConstRCPtr<LVisualPartDescriptor>& descriptor);

    // Why a part of width x height pixels cannot be drawn from a bitmap (a
    // tinted image or mask, or a gradient, is made at the part's size), said
    // after the part's name ("is 100000 x 100000 pixels, ..."); empty when it
    // can.
    static std::string DescribeBitmapSizeProblem(std::int64_t width, std::int64_t height);

    // With a bitmap, the size is the bitmap's. With a colorizer and a bitmap,
    // a mask or a gradient, the bitmap becomes the tinted copy of the bitmap,
    // the tinted mask or the gradient fill of the size (a bitmap and a mask
    // together raise "Domain Error"; a gradient without bitmap and mask needs
    // a size above 0, else "Runtime Error"; a tinted bitmap beyond the bitmap
    // size limits raises a runtime error naming the part, its size and the
    // limits). A solid colorizer alone leaves a plain colour part.
    LVisualPart(const WString& name, const ConstRCPtr<LBitmap>& bitmap, std::int32_t resizeType,
                const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height, float alphaModifier,
                const ConstRCPtr<LBitmap>& mask);
    LVisualPart(const LVisualPart&) = delete;
    LVisualPart& operator=(const LVisualPart&) = delete;
    ~LVisualPart() override;

    // Draws the part into the rectangle (0, 0, width, height) of the
    // renderer's current origin, the size rounded half away from zero: a
    // bitmap part with the renderer's DrawBitmap and the resize type, a colour
    // part with a blended FillRect (at its own size, centred, for the center
    // type) unless its alpha is 0 or less. A tiled part of width or height 0
    // draws nothing. Returns 0. A part with neither bitmap nor colorizer
    // raises "Runtime Error", unless its image could not be loaded: then it
    // draws nothing.
    virtual ZEKRESULT Draw(const RCPtr<LRenderer>& renderer, const PointFloat& size) const;

    // The colour (0xAARRGGBB) of the part's own pixel; kNoColor outside the
    // part. A colour part answers its colour with the alpha times the alpha
    // modifier; without colorizer, or with a gradient colorizer, it raises
    // "Runtime Error" (a part whose image could not be loaded answers
    // kNoColor instead).
    std::uint32_t GetColorAtPoint(const PointLong& point) const;
    // The colour the part shows at point when drawn into a target of size;
    // kNoColor outside the target or where the part shows nothing. A part
    // drawn shrunk answers the first pixel that is not fully transparent of
    // the block the point covers. A resize type outside 0 to 3 raises
    // "Runtime Error".
    std::uint32_t GetColorAtPoint(const PointFloat& point, const PointFloat& size) const;

    // Ends the cycle with the descriptor that keeps this part: 1 when the part
    // has no internal reference, else 0.
    ZEKRESULT ReleaseCircularReferences() override;

    const WString& GetName() const { return mName; }
    // The bitmap drawn (tinted when a colorizer asked for it); null for a colour part.
    const ConstRCPtr<LBitmap>& GetBitmap() const { return mBitmap; }
    std::int32_t GetWidth() const { return mWidth; }
    std::int32_t GetHeight() const { return mHeight; }
    std::int32_t GetResizeType() const { return mResizeType; }
    const ConstRCPtr<LColorizer>& GetColorizer() const { return mColorizer; }
    float GetAlphaModifier() const { return mAlphaModifier; }
    const ConstRCPtr<LBitmap>& GetMask() const { return mMask; }
    const ConstRCPtr<LVisualPartDescriptor>& GetDescriptor() const { return mDescriptor; }

private:
    // The colour of the first pixel that is not fully transparent in the
    // block (corner, size), visited column by column.
    std::uint32_t SearchBlock(float cornerX, float cornerY, float width, float height) const;
    // True for a part without bitmap and colorizer whose image did not load.
    bool IsMissingImagePart() const { return !mBitmap && !mColorizer && mImageMissing; }

    WString mName;
    ConstRCPtr<LBitmap> mBitmap;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mResizeType = kResizeStretch;
    ConstRCPtr<LColorizer> mColorizer;
    float mAlphaModifier = 1.0f;
    ConstRCPtr<LBitmap> mMask;
    ConstRCPtr<LVisualPartDescriptor> mDescriptor;
    // Set by Create when the descriptor names an image that did not load.
    bool mImageMissing = false;
};

using VisualPartRCPtr = RCPtr<LVisualPart>;
using ConstVisualPartRCPtr = ConstRCPtr<LVisualPart>;

} // namespace ZEK
