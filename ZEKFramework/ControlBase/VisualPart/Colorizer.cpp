#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"

#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <new>

namespace ZEK {

namespace {

using Registry = RCPtrArray<LColorizer, 1, 0>;

// Sorted ascending by LColorizer::IsLess. Never destroyed: colorizers held by
// other statics may be released after main returns and must still find it.
Registry& TheRegistry()
{
    static auto* const registry = new Registry();
    return *registry;
}

const LColorizer* EntryAt(const Registry& registry, std::uint32_t index)
{
    return registry.GetAt(index)->Get();
}

// The index just after every entry that is less than or equal to candidate.
std::uint32_t SortedInsertPosition(const Registry& registry, const ConstRCPtr<LColorizer>& candidate)
{
    const std::uint32_t count = registry.GetCount();
    if (count == 0)
        return 0;
    if (!EntryAt(registry, 0)->IsLessOrEqual(candidate))
        return 0;
    if (count == 1)
        return 1;
    if (EntryAt(registry, count - 1)->IsLessOrEqual(candidate))
        return count;
    if (count == 2)
        return 1;
    std::uint32_t low = 1;
    std::uint32_t high = count - 1;
    while (low < high) {
        const std::uint32_t middle = (low + high) / 2;
        if (EntryAt(registry, middle)->IsLessOrEqual(candidate))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Stores colorizer at index and counts the registry's reference as internal.
void Register(Registry& registry, std::uint32_t index, const RCPtr<LColorizer>& colorizer)
{
    if (FAILED(registry.InsertAt(index, colorizer)))
        throw std::bad_alloc();
    colorizer->AdjustInternalReferences(1);
}

bool IsGeneratedName(const WString& name)
{
    return !name.IsEmpty() && name.GetAt(0) == u'*';
}

// Exact equality of all four channels.
bool SameChannels(const ColorT<float>& a, const ColorT<float>& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// -1: mine orders before theirs; 1: it does not; 0: undecided (equal channels).
int CompareColor(const ColorT<float>& mine, const ColorT<float>& theirs)
{
    if (static_cast<std::int32_t>(mine.ToARGB()) < static_cast<std::int32_t>(theirs.ToARGB()))
        return -1;
    return SameChannels(mine, theirs) ? 0 : 1;
}

int CompareFloat(float mine, float theirs)
{
    if (mine < theirs)
        return -1;
    return mine != theirs ? 1 : 0;
}

} // namespace

LColorizer::LColorizer(const WString& nameText, std::int32_t typeValue, const ColorT<float>& colorValue,
                       const ColorT<float>& endColor, float startX, float startY, float endX, float endY)
    : name(nameText),
      type(typeValue),
      color(colorValue),
      gradientEndColor(typeValue == kSolid ? ColorT<float>() : endColor),
      gradientStartX(typeValue == kSolid ? 0.0f : startX),
      gradientStartY(typeValue == kSolid ? 0.0f : startY),
      gradientEndX(typeValue == kSolid ? 0.0f : endX),
      gradientEndY(typeValue == kSolid ? 0.0f : endY)
{
}

LColorizer::~LColorizer() = default;

ConstRCPtr<LColorizer> LColorizer::GetOrCreate(const WString& nameText, const ColorT<float>& colorValue,
                                               std::int32_t typeValue, const ColorT<float>& endColor, float startX,
                                               float startY, float endX, float endY)
{
    if (nameText.IsEmpty() || IsGeneratedName(nameText))
        return nullptr;
    const RCPtr<LColorizer> candidate(
        new LColorizer(nameText, typeValue, colorValue, endColor, startX, startY, endX, endY));

    Registry& registry = TheRegistry();
    const std::uint32_t count = registry.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const LColorizer* entry = EntryAt(registry, i);
        if (entry->name.Compare(nameText, true) == 0)
            return entry->HasEqualValues(candidate) ? ConstRCPtr<LColorizer>(entry) : nullptr;
    }

    // A generated colorizer with equal values is the only one with its values
    // (GetGenerated hands out any equal one instead of making another), so
    // renaming it in place keeps the registry sorted.
    const std::uint32_t place = SortedInsertPosition(registry, candidate);
    for (const std::uint32_t index : {place - 1, place}) {
        if (index >= count) // also place == 0 for place - 1
            continue;
        const RCPtr<LColorizer>& entry = *registry.GetAt(index);
        if (IsGeneratedName(entry->name) && entry->HasEqualValues(candidate)) {
            entry->name = nameText;
            return entry;
        }
    }

    Register(registry, place, candidate);
    return candidate;
}

ConstRCPtr<LColorizer> LColorizer::GetGenerated(const ColorT<float>& colorValue, std::int32_t typeValue,
                                                const ColorT<float>& endColor, float startX, float startY,
                                                float endX, float endY)
{
    const RCPtr<LColorizer> candidate(
        new LColorizer(WString(), typeValue, colorValue, endColor, startX, startY, endX, endY));

    Registry& registry = TheRegistry();
    const std::uint32_t count = registry.GetCount();
    const std::uint32_t place = SortedInsertPosition(registry, candidate);
    for (const std::uint32_t index : {place - 1, place}) {
        if (index >= count)
            continue;
        const LColorizer* entry = EntryAt(registry, index);
        if (entry->HasEqualValues(candidate))
            return entry;
    }

    candidate->name = WString(u"*");
    candidate->name += candidate->ToString();
    Register(registry, place, candidate);
    return candidate;
}

bool LColorizer::HasEqualValues(const ConstRCPtr<LColorizer>& other) const
{
    if (!other)
        return false;
    if (type != other->type || !SameChannels(color, other->color))
        return false;
    if (type == kSolid)
        return true;
    return SameChannels(gradientEndColor, other->gradientEndColor) && gradientStartX == other->gradientStartX &&
           gradientStartY == other->gradientStartY && gradientEndX == other->gradientEndX &&
           gradientEndY == other->gradientEndY;
}

bool LColorizer::IsEqual(const ConstRCPtr<LColorizer>& other) const
{
    return HasEqualValues(other) && name.Compare(other->name, true) == 0;
}

bool LColorizer::IsLess(const ConstRCPtr<LColorizer>& other) const
{
    if (!other)
        return false;
    if (type != other->type)
        return type < other->type;
    if (const int order = CompareColor(color, other->color); order != 0)
        return order < 0;
    if (type != kSolid) {
        if (const int order = CompareColor(gradientEndColor, other->gradientEndColor); order != 0)
            return order < 0;
        const float mine[] = {gradientStartX, gradientStartY, gradientEndX, gradientEndY};
        const float theirs[] = {other->gradientStartX, other->gradientStartY, other->gradientEndX,
                                other->gradientEndY};
        for (int i = 0; i < 4; ++i) {
            if (const int order = CompareFloat(mine[i], theirs[i]); order != 0)
                return order < 0;
        }
    }
    return name.Compare(other->name, true) < 0;
}

bool LColorizer::IsLessOrEqual(const ConstRCPtr<LColorizer>& other) const
{
    return IsEqual(other) || IsLess(other);
}

WString LColorizer::ToString() const
{
    WString text = WString::Format(u"%d:%s", static_cast<int>(type), color.ToString().GetString());
    if (type != kSolid) {
        text += WString::Format(u":%s:%f:%f:%f:%f", gradientEndColor.ToString().GetString(),
                                static_cast<double>(gradientStartX), static_cast<double>(gradientStartY),
                                static_cast<double>(gradientEndX), static_cast<double>(gradientEndY));
    }
    return text;
}

ZEKRESULT LColorizer::ReleaseCircularReferences()
{
    Registry& registry = TheRegistry();
    const std::uint32_t count = registry.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (EntryAt(registry, i) != this)
            continue;
        RCPtr<LColorizer> taken;
        registry.RemoveItem(i, taken);
        AdjustInternalReferences(-1);
        taken.Reset();
        break;
    }
    return CircularReferencesReleased();
}

std::uint32_t LColorizer::GetRegistryCount()
{
    return TheRegistry().GetCount();
}

} // namespace ZEK
