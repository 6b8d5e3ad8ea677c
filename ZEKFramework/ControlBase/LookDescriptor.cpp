/*
 * Interns the contents of looks so that equal values can share one ref-counted object, and wraps
 * such objects in light per-use descriptors. Create and FindOrCreate build an unregistered
 * candidate, find its place in a shared sorted registry and reuse a suitable neighbour with equal
 * values before inserting anything. The comparison methods decide both where a base is stored and
 * whether it is reused, so a change to one must fit the others. Values must be complete before a
 * base is inserted, because its place depends on them.
 */
#include "ZEKFramework/ControlBase/LookDescriptor.h"

#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"

namespace ZEK {

namespace {

using LookDescriptorRegistry = SortedRegistry<LLookDescriptorBase>;

LookDescriptorRegistry& TheLookDescriptorRegistry()
{
    return TheSortedRegistry<LLookDescriptorBase>();
}

// Gives the place after every entry that is less than or the same as the candidate. The caller
// must hold its own reference to the candidate, or releasing the temporary one made here would
// destroy it.
std::uint32_t SortedInsertPosition(const LookDescriptorRegistry& registry, const LLookDescriptorBase& candidate)
{
    // The candidate is held once for the whole search, not once per probe.
    const ConstRCPtr<LLookDescriptorBase> candidatePtr(&candidate);
    return registry.InsertPosition(candidate, [&](const LLookDescriptorBase& entry, const LLookDescriptorBase&) {
        return entry.IsLessOrSame(candidatePtr);
    });
}

template <class T>
bool EqualOptional(const ConstRCPtr<T>& mine, const ConstRCPtr<T>& theirs)
{
    // One missing part against a present one is a difference; two missing parts are equal.
    if (!mine || !theirs) {
        return !mine && !theirs;
    }
    // Equality also requires that the order does not put mine first, so parts that IsLess
    // separates in this direction are not merged into one base.
    return mine->IsEqual(theirs) && !mine->IsLess(theirs);
}

// Compares addresses, not values: another base with the same name and values does not count as
// registered.
bool IsRegistered(const LookDescriptorRegistry& registry, const LLookDescriptorBase* base)
{
    return static_cast<bool>(registry.FindFirst([&](const LLookDescriptorBase& entry) { return &entry == base; }));
}

} // namespace

// ---------------------------------------------------------------------------
// LLookDescriptorBase

LLookDescriptorBase::LLookDescriptorBase(const WString& name, const ConstRCPtr<LDockedPart>& clientPart,
                                         const ConstRCPtr<LNonClientList>& nonClientList,
                                         const ConstRCPtr<LLookTextDescriptor>& text)
    : mName(name), mClientPart(clientPart), mNonClientList(nonClientList), mText(text)
{
}

LLookDescriptorBase::~LLookDescriptorBase() = default;

ConstRCPtr<LLookDescriptorBase> LLookDescriptorBase::Create(const WString& name,
                                                            const ConstRCPtr<LDockedPart>& clientPart,
                                                            const ConstRCPtr<LNonClientList>& nonClientList,
                                                            const ConstRCPtr<LLookTextDescriptor>& text)
{
    if (name.IsEmpty() || IsGeneratedName(name) || !clientPart) {
        return nullptr;
    }
    // Built before the name lookup because both the lookup's result and the neighbours are
    // compared with it by value.
    const RCPtr<LLookDescriptorBase> candidate(new LLookDescriptorBase(name, clientPart, nonClientList, text));

    if (const ConstRCPtr<LLookDescriptorBase> named = FindByName(name, false)) {
        // Asking again for the same name and values gives the existing base, so repeated calls add
        // nothing.
        return named->IsEqual(candidate) ? named : nullptr;
    }

    // A generated base with equal values next to the candidate's place sorts
    // exactly where the candidate would once it carries the name, so it takes
    // the name in place and the registry stays sorted.
    LookDescriptorRegistry& registry = TheLookDescriptorRegistry();
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    // The generated base can be on either side of the place: a name such as "Hot" sorts after
    // "*...", while "#1" sorts before it, as '#' is below '*'.
    if (const RCPtr<LLookDescriptorBase> generated = registry.NeighbourAt(place, [&](const LLookDescriptorBase& entry) {
            return IsGeneratedName(entry.mName) && entry.IsEqual(candidate);
        })) {
        // The object itself is renamed, so everyone already holding the generated base sees the
        // new name too.
        registry.ChangeName(*generated, [&] { generated->mName = name; });
        return generated;
    }

    // The place is valid only for the registry as it was searched; nothing may insert or remove
    // entries between the search and this call.
    registry.Insert(place, candidate);
    return candidate;
}

ConstRCPtr<LLookDescriptorBase> LLookDescriptorBase::FindOrCreate(const ConstRCPtr<LDockedPart>& clientPart,
                                                                  const ConstRCPtr<LNonClientList>& nonClientList,
                                                                  const ConstRCPtr<LLookTextDescriptor>& text)
{
    if (!clientPart) {
        return nullptr;
    }
    // With an empty name the candidate sorts before every base with its values,
    // so the first of them, whatever its name, is found at the candidate's place.
    const RCPtr<LLookDescriptorBase> candidate(new LLookDescriptorBase(WString(), clientPart, nonClientList, text));

    LookDescriptorRegistry& registry = TheLookDescriptorRegistry();
    const std::uint32_t place = SortedInsertPosition(registry, *candidate);
    // Named bases qualify as well as generated ones, since only values are compared here.
    if (const RCPtr<LLookDescriptorBase> equal =
            registry.NeighbourAt(place, [&](const LLookDescriptorBase& entry) { return entry.IsEqual(candidate); })) {
        return equal;
    }

    // No base with these values was found, so the name, as the last sort key, cannot affect the
    // order and the place stays right. For a client part with the form "A", a list named "B" and
    // no text, the name becomes "*A:B".
    candidate->mName = WString(u"*") + candidate->ToString();
    registry.Insert(place, candidate);
    return candidate;
}

// Create and Rename pass false for load, so they look only at registered bases and do not bring in
// a stored look.
ConstRCPtr<LLookDescriptorBase> LLookDescriptorBase::FindByName(const WString& name, bool load)
{
    return FindRegisteredOrStored(TheLookDescriptorRegistry(), name, load, &ISkinFileSource::LoadLook);
}

std::uint32_t LLookDescriptorBase::GetAllNames(WStringArray& names, bool includeGenerated)
{
    // The lambda spells out its reference return type; without it, each call would return a copy
    // of the name.
    return CollectAllNames(
        TheLookDescriptorRegistry(), [](const LLookDescriptorBase& entry) -> const WString& { return entry.mName; },
        includeGenerated, &ISkinFileSource::GetLookNames, names);
}

ZEKRESULT LLookDescriptorBase::Rename(const WString& oldName, const WString& newName)
{
    WStringArray names;
    // Generated names can be left out because a new name may not begin with "*" anyway. Stored
    // names are included, so a look that is not loaded still blocks its name, and renaming a base
    // to its own current name is refused.
    GetAllNames(names, false);
    if (!IsUsableNewName(newName, names)) {
        return E_INVALIDARG;
    }

    // A look that is only stored, not registered, is not found here and gives E_FAIL.
    const RCPtr<LLookDescriptorBase> base(ConstCastRCPtr(FindByName(oldName, false)));
    if (!base) {
        return E_FAIL;
    }
    // The name is the last key of the registry order, so a base whose values
    // equal another's can change places with it: take it out and put it back
    // at its new place. The reference held here keeps it alive meanwhile.
    LookDescriptorRegistry& registry = TheLookDescriptorRegistry();
    registry.Remove(base.Get());
    base->mName = newName;
    // Searched after both the removal and the name change, so the base does not meet itself. With
    // equal values under "A" and "B", renaming "A" to "C" leaves "B" alone, which sorts before
    // "C", and the base goes in at 1.
    registry.Insert(SortedInsertPosition(registry, *base), base);
    return S_OK;
}

// Unlike Create, this does not look for a base with the same name or values; such a base is kept
// beside the new one.
void LLookDescriptorBase::Register(const RCPtr<LLookDescriptorBase>& base)
{
    LookDescriptorRegistry& registry = TheLookDescriptorRegistry();
    if (!base || IsRegistered(registry, base.Get())) {
        return;
    }
    registry.Insert(SortedInsertPosition(registry, *base), base);
}

std::uint32_t LLookDescriptorBase::GetRegistryCount()
{
    return TheLookDescriptorRegistry().GetCount();
}

// An index holds only until the registry next changes, since inserting or removing an entry shifts
// those after it.
ConstRCPtr<LLookDescriptorBase> LLookDescriptorBase::GetRegistryEntry(std::uint32_t index)
{
    const LookDescriptorRegistry& registry = TheLookDescriptorRegistry();
    if (index >= registry.GetCount()) {
        return nullptr;
    }
    return registry.GetAt(index);
}

// None of the three setters moves the base in the registry. Calling one on a registered base would
// leave it at a place that no longer matches its sort keys, and later searches would go wrong.
void LLookDescriptorBase::SetClientPart(const ConstRCPtr<LDockedPart>& clientPart)
{
    mClientPart = clientPart;
}

void LLookDescriptorBase::SetNonClientList(const ConstRCPtr<LNonClientList>& nonClientList)
{
    mNonClientList = nonClientList;
}

void LLookDescriptorBase::SetText(const ConstRCPtr<LLookTextDescriptor>& text)
{
    mText = text;
}

bool LLookDescriptorBase::IsEqual(const ConstRCPtr<LLookDescriptorBase>& other) const
{
    if (!other) {
        return false;
    }
    return EqualOptional(mClientPart, other->mClientPart) && EqualOptional(mNonClientList, other->mNonClientList) &&
           EqualOptional(mText, other->mText);
}

bool LLookDescriptorBase::IsLess(const ConstRCPtr<LLookDescriptorBase>& other) const
{
    if (!other) {
        return false;
    }
    // The first part that differs settles the order; later keys are looked at only on a tie.
    if (const int order = CompareOptional(mClientPart, other->mClientPart); order != 0) {
        return order < 0;
    }
    if (const int order = CompareOptional(mNonClientList, other->mNonClientList); order != 0) {
        return order < 0;
    }
    if (const int order = CompareOptional(mText, other->mText); order != 0) {
        return order < 0;
    }
    // Gives bases with equal values but different names a fixed order among themselves.
    return mName < other->mName;
}

bool LLookDescriptorBase::IsLessOrSame(const ConstRCPtr<LLookDescriptorBase>& other) const
{
    if (!other) {
        return false;
    }
    // IsLess is false for two identical bases, so sameness is tested separately. This is what
    // makes an insert land after an identical entry instead of before it.
    if (IsEqual(other) && mName.IsEqual(other->mName)) {
        return true;
    }
    return IsLess(other);
}

WString LLookDescriptorBase::ToString() const
{
    // A base built by hand may have no client part yet, so null gives empty text here.
    WString text = mClientPart ? mClientPart->ToString() : WString();
    if (mNonClientList) {
        text += WString(u":") + mNonClientList->GetName();
    }
    if (mText) {
        text += WString(u":") + mText->ToString();
    }
    return text;
}

// The caller must hold its own reference: the registry's may otherwise be the last one, and the
// object is still used after it is removed.
ZEKRESULT LLookDescriptorBase::ReleaseCircularReferences()
{
    TheLookDescriptorRegistry().Remove(this);
    return CircularReferencesReleased();
}

// ---------------------------------------------------------------------------
// LLookDescriptor

LLookDescriptor::LLookDescriptor(const ConstRCPtr<LLookDescriptorBase>& base) : mBase(base) {}

LLookDescriptor::~LLookDescriptor() = default;

ConstRCPtr<LLookDescriptor> LLookDescriptor::Create(const ConstRCPtr<LLookDescriptorBase>& base)
{
    if (!base) {
        return nullptr;
    }
    return ConstRCPtr<LLookDescriptor>(new LLookDescriptor(base));
}

ConstRCPtr<LLookDescriptor> LLookDescriptor::Copy(bool withoutParts) const
{
    // The constructor accepts a null base, unlike Create, so the base is checked here.
    if (!mBase || XmlPendingLook()) {
        return nullptr;
    }
    const RCPtr<LLookDescriptor> copy(new LLookDescriptor(mBase));
    if (!withoutParts) {
        copy->SetParts(mClientPart, mNonClientList, mText);
    }
    return copy;
}

// Replaces all three at once: passing null drops an earlier replacement, so the base's part
// applies again.
ZEKRESULT LLookDescriptor::SetParts(const ConstRCPtr<LDockedPart>& clientPart,
                                    const ConstRCPtr<LNonClientList>& nonClientList,
                                    const ConstRCPtr<LLookTextDescriptor>& text)
{
    mClientPart = clientPart;
    mNonClientList = nonClientList;
    mText = text;
    return S_OK;
}

// Replacement parts do not show in the text, so two uses of one base read the same.
WString LLookDescriptor::ToString() const
{
    return mBase ? mBase->ToString() : WString();
}

RCPtr<LookList> CreateLookList(std::uint32_t count)
{
    return RCPtr<LookList>(new LookList(count));
}

ConstRCPtr<LLookDescriptor>& XmlPendingLook()
{
    // Handed out by reference, so what the reader assigns through it is what Copy tests.
    static ConstRCPtr<LLookDescriptor> pending;
    return pending;
}

} // namespace ZEK
