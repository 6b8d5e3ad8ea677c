#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"

#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"

#include <new>

namespace ZEK {

namespace {

using NonClientListRegistry = SortedRegistry<LNonClientList>;
using NonClientListPtr = ConstRCPtr<LNonClientList>;

NonClientListRegistry& TheNonClientListRegistry()
{
    return TheSortedRegistry<LNonClientList>();
}

// Entries equal to or less than the candidate come before it. The candidate is
// held once for the whole search, not once per probe.
std::uint32_t SortedInsertPosition(const NonClientListRegistry& registry, const LNonClientList& candidate)
{
    const NonClientListPtr candidatePtr(&candidate);
    return registry.InsertPosition(candidate, [&](const LNonClientList& entry, const LNonClientList&) {
        return entry.IsEqual(candidatePtr) || entry.IsLess(candidatePtr);
    });
}

// The index just after every docked part of parts that is less than or equal
// to candidate, so that equal docked parts keep their given order.
std::uint32_t DockedPartPosition(const LNonClientList::DockedPartArray& parts, const ConstRCPtr<LDockedPart>& candidate)
{
    std::uint32_t low = 0;
    std::uint32_t high = parts.GetCount();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const ConstRCPtr<LDockedPart>& entry = *parts.GetAt(middle);
        if (entry->IsEqual(candidate) || entry->IsLess(candidate)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// How two lists relate in the order: bit 0 a is less, bit 1 b is less, bit 2
// they are equal.
int Relation(const LNonClientList& a, const LNonClientList& b)
{
    const NonClientListPtr aPtr(&a);
    const NonClientListPtr bPtr(&b);
    return (a.IsLess(bPtr) ? 1 : 0) | (b.IsLess(aPtr) ? 2 : 0) | (a.IsEqual(bPtr) ? 4 : 0);
}

} // namespace

LNonClientList::LNonClientList(const WString& name, const DockedPartArray& dockedParts) : mName(name)
{
    const std::uint32_t count = dockedParts.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const ConstRCPtr<LDockedPart>& part = *dockedParts.GetAt(i);
        if (!part) {
            continue;
        }
        if (FAILED(mDockedParts.InsertAt(DockedPartPosition(mDockedParts, part), part))) {
            throw std::bad_alloc();
        }
    }
}

LNonClientList::~LNonClientList() = default;

ConstRCPtr<LNonClientList> LNonClientList::GetOrCreate(const WString& name, const DockedPartArray& dockedParts)
{
    if (IsGeneratedName(name)) {
        return nullptr;
    }
    const RCPtr<LNonClientList> candidate(new LNonClientList(name, dockedParts));

    if (name.IsEmpty()) {
        return candidate->IsEqual(GetEmpty()) ? GetEmpty() : nullptr;
    }

    if (const ConstRCPtr<LNonClientList> named = FindByName(name, false)) {
        return named->HasSameDockedParts(candidate) ? named : nullptr;
    }

    // A generated list is made only when no list with the same docked parts
    // lies next to its place, so no other entry shares its place in the
    // order: taking the name in place keeps the registry sorted.
    NonClientListRegistry& registry = TheNonClientListRegistry();
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LNonClientList> generated = registry.NeighbourAt(place, [&](const LNonClientList& entry) {
            return IsGeneratedName(entry.mName) && entry.HasSameDockedParts(candidate);
        })) {
        registry.ChangeName(*generated, [&] { generated->mName = name; });
        return generated;
    }

    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LNonClientList> LNonClientList::GetGenerated(const DockedPartArray& dockedParts)
{
    const RCPtr<LNonClientList> candidate(new LNonClientList(WString(), dockedParts));

    NonClientListRegistry& registry = TheNonClientListRegistry();
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    if (const RCPtr<LNonClientList> equal = registry.NeighbourAt(
            place, [&](const LNonClientList& entry) { return entry.HasSameDockedParts(candidate); })) {
        return equal;
    }

    candidate->mName = WString(u"*") + candidate->ToString();
    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LNonClientList> LNonClientList::FindByName(const WString& name, bool load)
{
    return FindRegisteredOrStored(TheNonClientListRegistry(), name, load, &ISkinFileSource::LoadNonClientList);
}

std::uint32_t LNonClientList::GetAllNames(WStringArray& names, bool includeGenerated)
{
    return CollectAllNames(
        TheNonClientListRegistry(), [](const LNonClientList& entry) -> const WString& { return entry.mName; },
        includeGenerated, &ISkinFileSource::GetNonClientListNames, names);
}

ZEKRESULT LNonClientList::Rename(const WString& oldName, const WString& newName)
{
    WStringArray names;
    GetAllNames(names, false);
    if (!IsUsableNewName(newName, names)) {
        return E_INVALIDARG;
    }

    NonClientListRegistry& registry = TheNonClientListRegistry();
    const RCPtr<LNonClientList> list = registry.FindByName(oldName);
    if (!list) {
        return E_FAIL;
    }

    // The list keeps its place in the registry: a name that would move it
    // past another list of the same docked parts is refused.
    const WString previous = list->mName;
    const std::uint32_t count = registry.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const LNonClientList& other = *registry.GetAt(i);
        if (&other == list.Get()) {
            continue;
        }
        const int oldRelation = Relation(*list, other);
        list->mName = newName;
        const int newRelation = Relation(*list, other);
        list->mName = previous;
        if (oldRelation != newRelation) {
            return E_INVALIDARG;
        }
    }

    registry.ChangeName(*list, [&] { list->mName = newName; });
    return S_OK;
}

const ConstRCPtr<LNonClientList>& LNonClientList::GetEmpty()
{
    // Never destroyed: looks held by other statics may still compare with it.
    static const auto* const empty = new ConstRCPtr<LNonClientList>(new LNonClientList(WString(), DockedPartArray()));
    return *empty;
}

std::uint32_t LNonClientList::GetRegistryCount()
{
    return TheNonClientListRegistry().GetCount();
}

bool LNonClientList::HasSameDockedParts(const ConstRCPtr<LNonClientList>& other) const
{
    if (!other || GetCount() != other->GetCount()) {
        return false;
    }
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (GetAt(i).Get() != other->GetAt(i).Get()) {
            return false;
        }
    }
    return true;
}

bool LNonClientList::IsEqual(const ConstRCPtr<LNonClientList>& other) const
{
    return HasSameDockedParts(other) && mName.Compare(other->mName, false) == 0;
}

bool LNonClientList::IsLess(const ConstRCPtr<LNonClientList>& other) const
{
    if (!other) {
        return false;
    }
    if (GetCount() != other->GetCount()) {
        return GetCount() < other->GetCount();
    }
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const ConstRCPtr<LDockedPart>& mine = GetAt(i);
        const ConstRCPtr<LDockedPart>& theirs = other->GetAt(i);
        if (mine.Get() != theirs.Get()) {
            return mine->IsLess(theirs);
        }
    }
    return mName.Compare(other->mName, false) < 0;
}

WString LNonClientList::ToString() const
{
    WStringArray texts;
    const std::uint32_t count = GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        texts.Add(GetAt(i)->ToString());
    }
    ArrayUtils::Sort(texts, count, [](const WString& a, const WString& b) { return a < b; });
    WString text;
    for (std::uint32_t i = 0; i < count; ++i) {
        text += *texts.GetAt(i);
    }
    return text;
}

ZEKRESULT LNonClientList::ReleaseCircularReferences()
{
    TheNonClientListRegistry().Remove(this);
    return CircularReferencesReleased();
}

} // namespace ZEK
