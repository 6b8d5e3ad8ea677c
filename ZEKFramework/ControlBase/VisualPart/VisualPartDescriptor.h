// The stored, shareable description of one drawable piece of a skin: a
// rectangle of an image or a colour fill, with its natural size, resize rule,
// optional tint and optional mask. Descriptors are immutable values interned
// in one process-wide registry, so equal parts share one object; a part
// without a name of its own is named "*" followed by its value text.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LBitmap;
class LColorizer;
class LVisualPart;

// How a part or bitmap fills a target rectangle (ResizeType).
constexpr std::int32_t kResizeStretch = 0; // scaled to the target
constexpr std::int32_t kResizeTile = 1;    // repeated from the target's top-left corner
constexpr std::int32_t kResizeCenter = 2;  // drawn at its own size, centred
constexpr std::int32_t kResizeFit = 3;     // scaled uniformly to fit, centred

class LVisualPartDescriptor : public virtual LRefCountedObject {
public:
    // An unregistered descriptor. With an image name the size is the image
    // location's width and height, whatever width and height say.
    LVisualPartDescriptor(const WString& name, const LImageLocation& image, std::int32_t resizeType,
                          const ConstRCPtr<LColorizer>& colorizer, std::int32_t width, std::int32_t height,
                          float alphaModifier, const LImageLocation& mask);
    LVisualPartDescriptor(const LVisualPartDescriptor&) = delete;
    LVisualPartDescriptor& operator=(const LVisualPartDescriptor&) = delete;
    ~LVisualPartDescriptor() override;

    // The registered image part named name with these values. Null when name
    // is empty or begins with "*", when the image has no name, or when name is
    // registered with other values. A generated part with equal values adopts
    // the name.
    static ConstRCPtr<LVisualPartDescriptor> GetOrCreate(const WString& name, const LImageLocation& image,
                                                         std::int32_t resizeType,
                                                         const ConstRCPtr<LColorizer>& colorizer, float alphaModifier,
                                                         const LImageLocation& mask);
    // As GetOrCreate for a fill part without image; null without colorizer.
    static ConstRCPtr<LVisualPartDescriptor> GetOrCreateFill(const WString& name,
                                                             const ConstRCPtr<LColorizer>& colorizer,
                                                             std::int32_t width, std::int32_t height,
                                                             std::int32_t resizeType, float alphaModifier,
                                                             const LImageLocation& mask);
    // The registered part with these values (of any name), else a new one with
    // a generated name. Null when the image has no name.
    static ConstRCPtr<LVisualPartDescriptor> GetGeneratedForImage(const LImageLocation& image, std::int32_t resizeType,
                                                                  const ConstRCPtr<LColorizer>& colorizer,
                                                                  float alphaModifier, const LImageLocation& mask);
    // As GetGeneratedForImage for a fill part; null without colorizer.
    static ConstRCPtr<LVisualPartDescriptor> GetGeneratedForFill(const ConstRCPtr<LColorizer>& colorizer,
                                                                 std::int32_t width, std::int32_t height,
                                                                 std::int32_t resizeType, float alphaModifier,
                                                                 const LImageLocation& mask);
    // The generated part showing bitmap, tinted with the bitmap's colorizer.
    // A bitmap loaded from an image gives the image part of its path and
    // region, which then holds bitmap; a bitmap made in memory gives a part
    // that is identified by the bitmap object. Null for a null bitmap.
    static ConstRCPtr<LVisualPartDescriptor> GetForBitmap(const ConstRCPtr<LBitmap>& bitmap, std::int32_t resizeType,
                                                          float alphaModifier, const LImageLocation& mask);

    // The first registered part named exactly name; when there is none and
    // askStorage is set, the part stored under name in the skin folder.
    static ConstRCPtr<LVisualPartDescriptor> FindByName(const WString& name, bool askStorage);
    // Replaces names with the names of the registered parts ("*" names only
    // when includeGenerated is set) and of the parts stored in the skin
    // folder, without duplicates, in ordinal order. Returns the count.
    static std::uint32_t GetAllNames(WStringArray& names, bool includeGenerated);
    // Gives the registered part oldName the name newName. E_INVALIDARG for an
    // empty or "*" new name, a name that a registered or stored part has, or
    // one that would move the part past another part of the same values in
    // the registry order; E_FAIL when oldName is not registered; else 0.
    static ZEKRESULT Rename(const WString& oldName, const WString& newName);
    // The registry's size (for diagnostics and tests).
    static std::uint32_t GetRegistryCount();

    const WString& GetName() const { return mName; }
    const LImageLocation& GetImage() const { return mImage; }
    const LImageLocation& GetMask() const { return mMask; }
    std::int32_t GetWidth() const { return mWidth; }
    std::int32_t GetHeight() const { return mHeight; }
    std::int32_t GetResizeType() const { return mResizeType; }
    const ConstRCPtr<LColorizer>& GetColorizer() const { return mColorizer; }
    float GetAlphaModifier() const { return mAlphaModifier; }
    // The image once loaded, or the bitmap the part was made for; may be null.
    const ConstRCPtr<LBitmap>& GetBitmap() const { return mBitmap; }
    // True for a part made for a bitmap that has no image path.
    bool IsMemoryBitmap() const { return mMemoryBitmap; }

    // The visual part made from this descriptor, made on first use and kept.
    // The part holds the descriptor back; both count the other's reference
    // as internal, so the part goes when nobody else holds it (its
    // ReleaseCircularReferences empties this field), and a descriptor whose
    // part nobody else holds takes the part with it when it goes. A part that
    // cannot be made leaves the field empty and passes the error on.
    const ConstRCPtr<LVisualPart>& GetVisualPart() const;

    // Equal locations, size, resize type, colorizer values, mask, alpha
    // modifiers within 1.1920929e-6 and, for memory-bitmap parts, the same
    // bitmap object. Names are not compared. False for null.
    bool HasEqualValues(const ConstRCPtr<LVisualPartDescriptor>& other) const;
    // Equal values and names equal ignoring case.
    bool IsEqual(const ConstRCPtr<LVisualPartDescriptor>& other) const;
    // The registry order: image, size, resize type, colorizer, alpha modifier,
    // mask, memory-bitmap flag, bitmap object (memory-bitmap parts only), name.
    bool IsLess(const ConstRCPtr<LVisualPartDescriptor>& other) const;

    // "image:width:height:resize:colorizer:alpha:mask"; a memory-bitmap part
    // shows the bitmap's address in place of the image.
    WString ToString() const override;
    // Leaves the registry, dropping a kept visual part that nobody else
    // holds; stays registered while another holder keeps its visual part. 0
    // when only the caller's reference is left.
    ZEKRESULT ReleaseCircularReferences() override;

private:
    friend class LVisualPart;

    // The interning steps of the named and the generated factories.
    static ConstRCPtr<LVisualPartDescriptor> RegisterNamed(const RCPtr<LVisualPartDescriptor>& candidate);
    static ConstRCPtr<LVisualPartDescriptor> RegisterGenerated(const RCPtr<LVisualPartDescriptor>& candidate);
    // Empties the visual-part field when it holds part, ending the cycle
    // between the two (the part's ReleaseCircularReferences calls it).
    void ForgetVisualPart(const LVisualPart* part) const;

    WString mName;
    LImageLocation mImage;
    bool mMemoryBitmap = false;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mResizeType = kResizeStretch;
    ConstRCPtr<LColorizer> mColorizer;
    float mAlphaModifier = 1.0f;
    LImageLocation mMask;
    // A cache: set when the image is first loaded, or to the bitmap a part was
    // made for. It takes part in values and order only for memory-bitmap parts.
    ConstRCPtr<LBitmap> mBitmap;
    // A cache: the visual part made by GetVisualPart (or stored by LVisualPart).
    mutable ConstRCPtr<LVisualPart> mVisualPart;
};

using VisualPartDescriptorRCPtr = RCPtr<LVisualPartDescriptor>;
using ConstVisualPartDescriptorRCPtr = ConstRCPtr<LVisualPartDescriptor>;

} // namespace ZEK
