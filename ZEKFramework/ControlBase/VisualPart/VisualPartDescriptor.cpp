#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"

#include <cmath>

namespace ZEK {

namespace {

using VisualPartDescriptorRegistry = SortedRegistry<LVisualPartDescriptor>;
using VisualPartDescriptorPtr = ConstRCPtr<LVisualPartDescriptor>;

// Alpha modifiers closer than this count as equal (ten single-precision epsilons).
constexpr float kAlphaTolerance = 1.1920929e-6f;

VisualPartDescriptorRegistry& TheVisualPartDescriptorRegistry()
{
    return TheSortedRegistry<LVisualPartDescriptor>();
}

// Entries with equal values and names equal ignoring case count as "not
// after", except one that the order itself puts after the candidate: equality
// allows a tolerance and ignores case where the order does not, and an entry
// placed after its successor would break the bisection.
// The candidate is held once for the whole search, not once per probe.
std::uint32_t SortedInsertPosition(const VisualPartDescriptorRegistry& registry, const LVisualPartDescriptor& candidate)
{
    const VisualPartDescriptorPtr candidatePtr(&candidate);
    return registry.InsertPosition(candidate, [&](const LVisualPartDescriptor& entry, const LVisualPartDescriptor&) {
        if (entry.IsLess(candidatePtr)) {
            return true;
        }
        return entry.IsEqual(candidatePtr) && !candidate.IsLess(VisualPartDescriptorPtr(&entry));
    });
}

// How two descriptors relate in the order: bit 0 a is less, bit 1 b is less,
// bit 2 they are equal.
int Relation(const LVisualPartDescriptor& a, const LVisualPartDescriptor& b)
{
    const VisualPartDescriptorPtr aPtr(&a);
    const VisualPartDescriptorPtr bPtr(&b);
    return (a.IsLess(bPtr) ? 1 : 0) | (b.IsLess(aPtr) ? 2 : 0) | (a.IsEqual(bPtr) ? 4 : 0);
}

} // namespace

LVisualPartDescriptor::LVisualPartDescriptor(const WString& name, const LImageLocation& image, std::int32_t resizeType,
                                             const ConstRCPtr<LColorizer>& colorizer, std::int32_t width,
                                             std::int32_t height, float alphaModifier, const LImageLocation& mask)
    : mName(name), mImage(image), mWidth(image.name.IsEmpty() ? width : image.width),
      mHeight(image.name.IsEmpty() ? height : image.height), mResizeType(resizeType), mColorizer(colorizer),
      mAlphaModifier(alphaModifier), mMask(mask)
{
}

LVisualPartDescriptor::~LVisualPartDescriptor() = default;

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::GetOrCreate(const WString& name, const LImageLocation& image,
                                                                     std::int32_t resizeType,
                                                                     const ConstRCPtr<LColorizer>& colorizer,
                                                                     float alphaModifier, const LImageLocation& mask)
{
    if (name.IsEmpty() || IsGeneratedName(name) || image.name.IsEmpty()) {
        return nullptr;
    }
    return RegisterNamed(RCPtr<LVisualPartDescriptor>(
        new LVisualPartDescriptor(name, image, resizeType, colorizer, image.width, image.height, alphaModifier, mask)));
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::GetOrCreateFill(const WString& name,
                                                                         const ConstRCPtr<LColorizer>& colorizer,
                                                                         std::int32_t width, std::int32_t height,
                                                                         std::int32_t resizeType, float alphaModifier,
                                                                         const LImageLocation& mask)
{
    if (name.IsEmpty() || IsGeneratedName(name) || !colorizer) {
        return nullptr;
    }
    return RegisterNamed(RCPtr<LVisualPartDescriptor>(
        new LVisualPartDescriptor(name, LImageLocation(), resizeType, colorizer, width, height, alphaModifier, mask)));
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::GetGeneratedForImage(const LImageLocation& image,
                                                                              std::int32_t resizeType,
                                                                              const ConstRCPtr<LColorizer>& colorizer,
                                                                              float alphaModifier,
                                                                              const LImageLocation& mask)
{
    if (image.name.IsEmpty()) {
        return nullptr;
    }
    return RegisterGenerated(RCPtr<LVisualPartDescriptor>(new LVisualPartDescriptor(
        WString(), image, resizeType, colorizer, image.width, image.height, alphaModifier, mask)));
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::GetGeneratedForFill(const ConstRCPtr<LColorizer>& colorizer,
                                                                             std::int32_t width, std::int32_t height,
                                                                             std::int32_t resizeType,
                                                                             float alphaModifier,
                                                                             const LImageLocation& mask)
{
    if (!colorizer) {
        return nullptr;
    }
    return RegisterGenerated(RCPtr<LVisualPartDescriptor>(new LVisualPartDescriptor(
        WString(), LImageLocation(), resizeType, colorizer, width, height, alphaModifier, mask)));
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::GetForBitmap(const ConstRCPtr<LBitmap>& bitmap,
                                                                      std::int32_t resizeType, float alphaModifier,
                                                                      const LImageLocation& mask)
{
    if (!bitmap) {
        return nullptr;
    }
    const RectT<std::int32_t>& region = bitmap->GetRegion();
    WString path = bitmap->GetPath();
    if (path.IsEmpty() && bitmap->GetParent()) {
        path = bitmap->GetParent()->GetPath();
    }

    if (!path.IsEmpty()) {
        LImageLocation image;
        image.name = path;
        image.x = region.x;
        image.y = region.y;
        image.width = region.width;
        image.height = region.height;
        const RCPtr<LVisualPartDescriptor> part(
            ConstCastRCPtr(GetGeneratedForImage(image, resizeType, bitmap->GetColorizer(), alphaModifier, mask)));
        // The bitmap of an image part is only a cache of its image: it takes
        // no part in values or order, so setting it on a shared part is safe.
        if (part) {
            part->mBitmap = bitmap;
        }
        return part;
    }

    // A bitmap made in memory is part of the descriptor's identity; it is set
    // before the descriptor is registered and never changes afterwards.
    const RCPtr<LVisualPartDescriptor> candidate(new LVisualPartDescriptor(WString(), LImageLocation(), resizeType,
                                                                           bitmap->GetColorizer(), region.width,
                                                                           region.height, alphaModifier, mask));
    candidate->mBitmap = bitmap;
    candidate->mMemoryBitmap = true;
    return RegisterGenerated(candidate);
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::RegisterNamed(const RCPtr<LVisualPartDescriptor>& candidate)
{
    VisualPartDescriptorRegistry& registry = TheVisualPartDescriptorRegistry();
    if (const RCPtr<LVisualPartDescriptor> named = registry.FindByName(candidate->mName)) {
        return named->HasEqualValues(candidate) ? VisualPartDescriptorPtr(named) : nullptr;
    }

    // A generated part is made only when no part with equal values lies next
    // to its place, so no other entry shares its place in the order: taking
    // the name in place keeps the registry sorted.
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LVisualPartDescriptor> generated =
            registry.NeighbourAt(place, [&](const LVisualPartDescriptor& entry) {
                return IsGeneratedName(entry.mName) && entry.HasEqualValues(candidate);
            })) {
        registry.ChangeName(*generated, [&] { generated->mName = candidate->mName; });
        return generated;
    }

    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::RegisterGenerated(
    const RCPtr<LVisualPartDescriptor>& candidate)
{
    VisualPartDescriptorRegistry& registry = TheVisualPartDescriptorRegistry();
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LVisualPartDescriptor> equal = registry.NeighbourAt(
            place, [&](const LVisualPartDescriptor& entry) { return entry.HasEqualValues(candidate); })) {
        return equal;
    }

    candidate->mName = WString(u"*") + candidate->ToString();
    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LVisualPartDescriptor> LVisualPartDescriptor::FindByName(const WString& name, bool askStorage)
{
    return FindRegisteredOrStored(TheVisualPartDescriptorRegistry(), name, askStorage,
                                  &ISkinFileSource::LoadVisualPart);
}

std::uint32_t LVisualPartDescriptor::GetAllNames(WStringArray& names, bool includeGenerated)
{
    return CollectAllNames(
        TheVisualPartDescriptorRegistry(),
        [](const LVisualPartDescriptor& entry) -> const WString& { return entry.mName; }, includeGenerated,
        &ISkinFileSource::GetPartNames, names);
}

ZEKRESULT LVisualPartDescriptor::Rename(const WString& oldName, const WString& newName)
{
    WStringArray names;
    GetAllNames(names, false);
    if (!IsUsableNewName(newName, names)) {
        return E_INVALIDARG;
    }

    VisualPartDescriptorRegistry& registry = TheVisualPartDescriptorRegistry();
    const RCPtr<LVisualPartDescriptor> part = registry.FindByName(oldName);
    if (!part) {
        return E_FAIL;
    }

    // The part keeps its place in the registry, and docked parts and lists
    // are sorted by the part order too: a name that would move the part past
    // another part of the same values is refused.
    const WString previous = part->mName;
    const std::uint32_t count = registry.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const LVisualPartDescriptor& other = *registry.GetAt(i);
        if (&other == part.Get()) {
            continue;
        }
        const int oldRelation = Relation(*part, other);
        part->mName = newName;
        const int newRelation = Relation(*part, other);
        part->mName = previous;
        if (oldRelation != newRelation) {
            return E_INVALIDARG;
        }
    }

    registry.ChangeName(*part, [&] { part->mName = newName; });
    return S_OK;
}

std::uint32_t LVisualPartDescriptor::GetRegistryCount()
{
    return TheVisualPartDescriptorRegistry().GetCount();
}

bool LVisualPartDescriptor::HasEqualValues(const ConstRCPtr<LVisualPartDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (!mImage.IsEqual(other->mImage) || mWidth != other->mWidth || mHeight != other->mHeight ||
        mResizeType != other->mResizeType || !mMask.IsEqual(other->mMask)) {
        return false;
    }
    if (mColorizer ? !mColorizer->HasEqualValues(other->mColorizer) : static_cast<bool>(other->mColorizer)) {
        return false;
    }
    if (!(std::fabs(mAlphaModifier - other->mAlphaModifier) < kAlphaTolerance)) {
        return false;
    }
    if (mMemoryBitmap != other->mMemoryBitmap) {
        return false;
    }
    return !mMemoryBitmap || mBitmap.Get() == other->mBitmap.Get();
}

bool LVisualPartDescriptor::IsEqual(const ConstRCPtr<LVisualPartDescriptor>& other) const
{
    return HasEqualValues(other) && mName.Compare(other->mName, false) == 0;
}

bool LVisualPartDescriptor::IsLess(const ConstRCPtr<LVisualPartDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (mImage.IsLess(other->mImage)) {
        return true;
    }
    if (!mImage.IsEqual(other->mImage)) {
        return false;
    }
    if (IsSizeLess(mWidth, mHeight, other->mWidth, other->mHeight)) {
        return true;
    }
    if (mWidth != other->mWidth || mHeight != other->mHeight) {
        return false;
    }
    if (mResizeType != other->mResizeType) {
        return mResizeType < other->mResizeType;
    }
    if (mColorizer.Get() != other->mColorizer.Get()) {
        if (!mColorizer) {
            return true;
        }
        if (!other->mColorizer) {
            return false;
        }
        if (mColorizer->IsLess(other->mColorizer)) {
            return true;
        }
        if (!mColorizer->IsEqual(other->mColorizer)) {
            return false;
        }
    }
    if (mAlphaModifier != other->mAlphaModifier) {
        return mAlphaModifier < other->mAlphaModifier;
    }
    if (mMask.IsLess(other->mMask)) {
        return true;
    }
    if (!mMask.IsEqual(other->mMask)) {
        return false;
    }
    if (mMemoryBitmap != other->mMemoryBitmap) {
        return !mMemoryBitmap;
    }
    // Only a memory bitmap belongs to the value; an image part's bitmap is a
    // cache filled after registration and must not move it in the order.
    if (mMemoryBitmap && mBitmap.Get() != other->mBitmap.Get()) {
        return reinterpret_cast<std::uintptr_t>(mBitmap.Get()) < reinterpret_cast<std::uintptr_t>(other->mBitmap.Get());
    }
    return mName.Compare(other->mName, true) < 0;
}

WString LVisualPartDescriptor::ToString() const
{
    // A memory bitmap shows its address: upper-case hexadecimal without leading zeros.
    const auto address = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mBitmap.Get()));
    const WString image = mMemoryBitmap ? WString::Format(u"%I64X", address) : mImage.ToString();
    const WString colorizer = mColorizer ? mColorizer->name : WString();
    return WString::Format(u"%s:%d:%d:%d:%s:%.20g:%s", image.GetString(), static_cast<int>(mWidth),
                           static_cast<int>(mHeight), static_cast<int>(mResizeType), colorizer.GetString(),
                           static_cast<double>(mAlphaModifier), mMask.ToString().GetString());
}

const ConstRCPtr<LVisualPart>& LVisualPartDescriptor::GetVisualPart() const
{
    if (!mVisualPart) {
        mVisualPart = LVisualPart::Create(ConstRCPtr<LVisualPartDescriptor>(this));
        if (mVisualPart) {
            // The part's reference to this descriptor and this field's
            // reference to the part are the two halves of one cycle.
            mVisualPart->AdjustInternalReferences(1);
            AdjustInternalReferences(1);
        }
    }
    return mVisualPart;
}

ZEKRESULT LVisualPartDescriptor::ReleaseCircularReferences()
{
    if (mVisualPart) {
        if (mVisualPart->GetRefCount() > mVisualPart->GetInternalRefCount()) {
            // Someone still draws with the part, which holds this descriptor:
            // it stays registered until the part goes.
            return E_FAIL;
        }
        // Only this field holds the part: it goes, and its reference to this
        // descriptor with it.
        ForgetVisualPart(mVisualPart.Get());
    }
    TheVisualPartDescriptorRegistry().Remove(this);
    return CircularReferencesReleased();
}

void LVisualPartDescriptor::ForgetVisualPart(const LVisualPart* part) const
{
    if (!part || mVisualPart.Get() != part) {
        return;
    }
    ConstRCPtr<LVisualPart> taken = std::move(mVisualPart);
    taken->AdjustInternalReferences(-1);
    AdjustInternalReferences(-1);
    taken.Reset();
}

} // namespace ZEK
