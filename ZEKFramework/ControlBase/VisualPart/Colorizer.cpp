/*
 * Makes colour fills, compares them and keeps one shared object for equal requests. Both factory
 * methods build a candidate, find its place in the sorted registry and look beside that place for
 * an entry with equal values before inserting anything. This works because the order compares
 * values first and names last, so fills with equal values stand together whatever they are called.
 * A new value field therefore has to enter the constructor, the equality test, the order and the
 * text form together.
 */
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"

#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"

namespace ZEK {

namespace {

using ColorizerRegistry = SortedRegistry<LColorizer>;

ColorizerRegistry& TheColorizerRegistry()
{
    return TheSortedRegistry<LColorizer>();
}

// Gives the place just after the entries that are less than or equal to the candidate. The
// predicate ignores its second argument because the held pointer already stands for the same
// candidate.
std::uint32_t SortedInsertPosition(const ColorizerRegistry& registry, const LColorizer& candidate)
{
    // The candidate is held once for the whole search, not once per probe.
    const ConstRCPtr<LColorizer> candidatePtr(&candidate);
    return registry.InsertPosition(
        candidate, [&](const LColorizer& entry, const LColorizer&) { return entry.IsLessOrEqual(candidatePtr); });
}

// Exact equality of all four channels.
bool SameChannels(const ColorT<float>& a, const ColorT<float>& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// -1: mine orders before theirs; 1: it does not; 0: undecided (equal channels).
int CompareColor(const ColorT<float>& mine, const ColorT<float>& theirs)
{
    // The packed values are compared as signed numbers, so those from 0x80000000 up turn negative
    // and order before 0x00000000. Comparing them unsigned would change the order of the registry.
    if (static_cast<std::int32_t>(mine.ToARGB()) < static_cast<std::int32_t>(theirs.ToARGB())) {
        return -1;
    }
    return SameChannels(mine, theirs) ? 0 : 1;
}

int CompareFloat(float mine, float theirs)
{
    if (mine < theirs) {
        return -1;
    }
    return mine != theirs ? 1 : 0;
}

} // namespace

// A solid fill drops the end colour and points it was given, so leftover arguments never show in
// its fields. Any type other than kSolid keeps them.
LColorizer::LColorizer(const WString& nameText, std::int32_t typeValue, const ColorT<float>& colorValue,
                       const ColorT<float>& endColor, float startX, float startY, float endX, float endY)
    : name(nameText), type(typeValue), color(colorValue),
      gradientEndColor(typeValue == kSolid ? ColorT<float>() : endColor),
      gradientStartX(typeValue == kSolid ? 0.0f : startX), gradientStartY(typeValue == kSolid ? 0.0f : startY),
      gradientEndX(typeValue == kSolid ? 0.0f : endX), gradientEndY(typeValue == kSolid ? 0.0f : endY)
{
}

LColorizer::~LColorizer() = default;

ConstRCPtr<LColorizer> LColorizer::GetOrCreate(const WString& nameText, const ColorT<float>& colorValue,
                                               std::int32_t typeValue, const ColorT<float>& endColor, float startX,
                                               float startY, float endX, float endY)
{
    // Names beginning with "*" are reserved for GetGenerated, so a caller cannot register one
    // here.
    if (nameText.IsEmpty() || IsGeneratedName(nameText)) {
        return nullptr;
    }
    const RCPtr<LColorizer> candidate(
        new LColorizer(nameText, typeValue, colorValue, endColor, startX, startY, endX, endY));

    ColorizerRegistry& registry = TheColorizerRegistry();
    // The name is checked before the values: a taken name either yields its own colorizer or
    // fails, and nothing is inserted.
    if (const RCPtr<LColorizer> named = registry.FindByName(nameText)) {
        return named->HasEqualValues(candidate) ? ConstRCPtr<LColorizer>(named) : nullptr;
    }

    // A generated colorizer with equal values is the only one with its values
    // (GetGenerated hands out any equal one instead of making another), so
    // renaming it in place keeps the registry sorted.
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LColorizer> generated = registry.NeighbourAt(place, [&](const LColorizer& entry) {
            return IsGeneratedName(entry.name) && entry.HasEqualValues(candidate);
        })) {
        // Existing holders of the generated colorizer see the new name too, since the object
        // itself is renamed. The change goes through the registry because it also finds entries by
        // name.
        registry.ChangeName(*generated, [&] { generated->name = nameText; });
        return generated;
    }

    // A colorizer with equal values but another user name does not stop this insertion, so two
    // names may carry the same fill.
    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LColorizer> LColorizer::GetGenerated(const ColorT<float>& colorValue, std::int32_t typeValue,
                                                const ColorT<float>& endColor, float startX, float startY, float endX,
                                                float endY)
{
    const RCPtr<LColorizer> candidate(
        new LColorizer(WString(), typeValue, colorValue, endColor, startX, startY, endX, endY));

    ColorizerRegistry& registry = TheColorizerRegistry();
    // The candidate is still nameless here and so orders before any named entry with equal values.
    // The place found is thus in front of that group, whose first member is returned.
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LColorizer> equal =
            registry.NeighbourAt(place, [&](const LColorizer& entry) { return entry.HasEqualValues(candidate); })) {
        return equal;
    }

    // The name is set only after the search found no equal values. The place stays valid because
    // the name decides only between equal values. ToString leaves the name out, so a solid fill
    // becomes "*0:" plus its colour text.
    candidate->name = WString(u"*");
    candidate->name += candidate->ToString();
    registry.Insert(place, candidate);
    return candidate;
}

bool LColorizer::HasEqualValues(const ConstRCPtr<LColorizer>& other) const
{
    if (!other) {
        return false;
    }
    if (type != other->type || !SameChannels(color, other->color)) {
        return false;
    }
    // The gradient fields of two solid fills are all zero, so comparing them would add nothing.
    if (type == kSolid) {
        return true;
    }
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
    if (!other) {
        return false;
    }
    if (type != other->type) {
        return type < other->type;
    }
    if (const int order = CompareColor(color, other->color); order != 0) {
        return order < 0;
    }
    // Start point comes before end point, x before y, and the first difference decides: points 0,
    // 0, 1, 0 order before 0, 0, 1, 1.
    if (type != kSolid) {
        if (const int order = CompareColor(gradientEndColor, other->gradientEndColor); order != 0) {
            return order < 0;
        }
        const float mine[] = {gradientStartX, gradientStartY, gradientEndX, gradientEndY};
        const float theirs[] = {other->gradientStartX, other->gradientStartY, other->gradientEndX, other->gradientEndY};
        for (int i = 0; i < 4; ++i) {
            if (const int order = CompareFloat(mine[i], theirs[i]); order != 0) {
                return order < 0;
            }
        }
    }
    // Reached only when no value decided, which keeps user names for the same fill in a fixed
    // order.
    return name.Compare(other->name, true) < 0;
}

bool LColorizer::IsLessOrEqual(const ConstRCPtr<LColorizer>& other) const
{
    return IsEqual(other) || IsLess(other);
}

WString LColorizer::ToString() const
{
    // The temporary strings behind GetString live until the whole statement ends, so the pointers
    // stay valid during formatting.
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
    // The registry's own reference has to go first, or the check below would count it.
    TheColorizerRegistry().Remove(this);
    return CircularReferencesReleased();
}

std::uint32_t LColorizer::GetRegistryCount()
{
    return TheColorizerRegistry().GetCount();
}

} // namespace ZEK
