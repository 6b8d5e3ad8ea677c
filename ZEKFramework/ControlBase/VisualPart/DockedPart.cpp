#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"

#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"

#include <functional>
#include <map>
#include <tuple>

namespace ZEK {

namespace {

using DockedPartRegistry = SortedRegistry<LDockedPart>;
using DockedPartPtr = ConstRCPtr<LDockedPart>;

DockedPartRegistry& TheDockedPartRegistry()
{
    return TheSortedRegistry<LDockedPart>();
}

// The registered docked parts once more, by part instance and placement, so
// that finding one compares no parts. An entry holds its part, so no other
// part can take its address while the entry is registered.
struct InstanceKey {
    const LVisualPartDescriptor* part;
    DockPlacement placement;

    bool operator<(const InstanceKey& other) const
    {
        if (part != other.part) {
            return std::less<const LVisualPartDescriptor*>()(part, other.part);
        }
        return placement.IsLess(other.placement);
    }
};

std::map<InstanceKey, LDockedPart*>& TheInstanceIndex()
{
    // Never destroyed, like the registry itself.
    static auto* const index = new std::map<InstanceKey, LDockedPart*>();
    return *index;
}

} // namespace

WString DockPlacement::ToString() const
{
    const WString widthText = width ? WString::Format(u":W%d", static_cast<int>(*width)) : WString();
    const WString heightText = height ? WString::Format(u":H%d", static_cast<int>(*height)) : WString();
    return WString::Format(u"%d:%d:%d:%d:%d%s%s", static_cast<int>(edges), static_cast<int>(offsetLeft),
                           static_cast<int>(offsetTop), static_cast<int>(offsetRight), static_cast<int>(offsetBottom),
                           widthText.GetString(), heightText.GetString());
}

bool DockPlacement::IsEqual(const DockPlacement& other) const
{
    return edges == other.edges && offsetLeft == other.offsetLeft && offsetTop == other.offsetTop &&
           offsetRight == other.offsetRight && offsetBottom == other.offsetBottom && width == other.width &&
           height == other.height;
}

bool DockPlacement::IsLess(const DockPlacement& other) const
{
    // An absent width or height orders before any present one.
    return std::tie(edges, offsetLeft, offsetTop, offsetRight, offsetBottom, width, height) <
           std::tie(other.edges, other.offsetLeft, other.offsetTop, other.offsetRight, other.offsetBottom, other.width,
                    other.height);
}

LDockedPart::LDockedPart(const ConstRCPtr<LVisualPartDescriptor>& part, const DockPlacement& placement)
    : mPart(part), mPlacement(placement)
{
}

LDockedPart::~LDockedPart() = default;

ConstRCPtr<LDockedPart> LDockedPart::GetOrCreate(const ConstRCPtr<LVisualPartDescriptor>& part,
                                                 const DockPlacement& placement)
{
    // A null part is kept: a stored look whose part file is missing still
    // docks its client part (it sorts first and its text has no part name).
    std::map<InstanceKey, LDockedPart*>& index = TheInstanceIndex();
    const InstanceKey key{part.Get(), placement};
    if (const auto found = index.find(key); found != index.end()) {
        return DockedPartPtr(found->second);
    }
    const RCPtr<LDockedPart> candidate(new LDockedPart(part, placement));

    DockedPartRegistry& registry = TheDockedPartRegistry();
    const std::uint32_t place = registry.InsertPosition(*candidate, [&](const LDockedPart& entry, const LDockedPart&) {
        return entry.IsEqual(candidate) || entry.IsLess(candidate);
    });
    registry.Insert(place, candidate);
    index.emplace(key, candidate.Get());
    return candidate;
}

std::uint32_t LDockedPart::GetRegistryCount()
{
    return TheDockedPartRegistry().GetCount();
}

bool LDockedPart::IsEqual(const ConstRCPtr<LDockedPart>& other) const
{
    return other && mPart.Get() == other->mPart.Get() && mPlacement.IsEqual(other->mPlacement);
}

bool LDockedPart::IsLess(const ConstRCPtr<LDockedPart>& other) const
{
    if (!other) {
        return false;
    }
    const ConstRCPtr<LVisualPartDescriptor>& mine = mPart;
    const ConstRCPtr<LVisualPartDescriptor>& theirs = other->mPart;
    if (mine.Get() != theirs.Get()) {
        if (!mine) {
            return true;
        }
        if (!theirs) {
            return false;
        }
        if (mine->IsLess(theirs)) {
            return true;
        }
        // Part equality allows a tolerance and ignores case where the part
        // order does not: parts that the order separates are never taken as
        // equal here, so that the docked-part order stays one order. Parts
        // mostly differ in their values, which the equality test finds
        // sooner than the order does.
        if (!mine->IsEqual(theirs) || theirs->IsLess(mine)) {
            return false;
        }
    }
    return mPlacement.IsLess(other->mPlacement);
}

WString LDockedPart::ToString() const
{
    const WString partName = mPart ? mPart->GetName() : WString();
    return WString::Format(u"%s:%s", mPlacement.ToString().GetString(), partName.GetString());
}

ZEKRESULT LDockedPart::ReleaseCircularReferences()
{
    std::map<InstanceKey, LDockedPart*>& index = TheInstanceIndex();
    if (const auto found = index.find(InstanceKey{mPart.Get(), mPlacement});
        found != index.end() && found->second == this) {
        index.erase(found);
    }
    TheDockedPartRegistry().Remove(this);
    return CircularReferencesReleased();
}

} // namespace ZEK
