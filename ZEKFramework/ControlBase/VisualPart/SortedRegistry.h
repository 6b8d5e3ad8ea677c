// The process-wide registry behind an interned value class (colorizers, part
// descriptors, docked parts, non-client lists, look bases): live objects kept
// sorted ascending by the class's own order. The registry's reference on an
// entry counts as an internal reference of the entry, so the entry's last
// outside release asks it to leave (its ReleaseCircularReferences calls
// Remove). Values never change once registered; a class whose rename could
// change an entry's place moves the entry (Remove, then Insert) or refuses
// the rename, so the registry never reorders under its entries.
//
// Entries of a named class (one with GetName(), or a `name` member) are also
// kept by name, so that a look-up by name does not walk the registry; a
// registered entry is renamed only through ChangeName, which keeps that
// index.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <string_view>
#include <unordered_map>

namespace ZEK {

// Takes object out of a registry's element array if it is there (found by
// identity). The registry's reference stops counting as an internal
// reference of the object before it is released.
template <class T>
void RemoveRegisteredObject(RCPtrArray<T, 1, 0>& items, const T* object)
{
    const std::uint32_t count = items.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (items.GetAt(i)->Get() != object) {
            continue;
        }
        RCPtr<T> taken;
        items.RemoveItem(i, taken);
        taken->AdjustInternalReferences(-1);
        taken.Reset();
        return;
    }
}

template <class T>
class SortedRegistry {
public:
    static constexpr bool kNamed =
        requires(const T& entry) { entry.GetName(); } || requires(const T& entry) { entry.name; };

    // The name an entry of a named class is found by.
    static const WString& NameOf(const T& entry)
        requires kNamed
    {
        if constexpr (requires { entry.GetName(); }) {
            return entry.GetName();
        } else {
            return entry.name;
        }
    }

    std::uint32_t GetCount() const { return mItems.GetCount(); }

    // The entry at index; index must be below GetCount().
    const RCPtr<T>& GetAt(std::uint32_t index) const { return *mItems.GetAt(index); }

    // The upper bound for candidate: the index just after every entry e for
    // which notAfter(e, candidate) holds. Probes the first and the last entry,
    // then bisects between 1 and count - 1, so equal entries keep their
    // insertion order.
    template <class NotAfter>
    std::uint32_t InsertPosition(const T& candidate, NotAfter notAfter) const
    {
        const std::uint32_t count = GetCount();
        if (count == 0 || !notAfter(*GetAt(0), candidate)) {
            return 0;
        }
        if (count == 1) {
            return 1;
        }
        if (notAfter(*GetAt(count - 1), candidate)) {
            return count;
        }
        if (count == 2) {
            return 1;
        }
        std::uint32_t low = 1;
        std::uint32_t high = count - 1;
        while (low < high) {
            const std::uint32_t middle = (low + high) / 2;
            if (notAfter(*GetAt(middle), candidate)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The entry just before place, else the one at place, that matches;
    // null when neither does. The reuse test of every interning factory.
    template <class Matches>
    RCPtr<T> NeighbourAt(std::uint32_t place, Matches matches) const
    {
        const std::uint32_t count = GetCount();
        if (place > 0 && place - 1 < count && matches(*GetAt(place - 1))) {
            return GetAt(place - 1);
        }
        if (place < count && matches(*GetAt(place))) {
            return GetAt(place);
        }
        return nullptr;
    }

    // The first entry, in registry order, that matches; null when none.
    template <class Matches>
    RCPtr<T> FindFirst(Matches matches) const
    {
        const std::uint32_t count = GetCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (matches(*GetAt(i))) {
                return GetAt(i);
            }
        }
        return nullptr;
    }

    // The first entry, in registry order, named name (exact comparison); null
    // when none.
    RCPtr<T> FindByName(const WString& name) const
        requires kNamed
    {
        const auto [first, last] = mNames.equal_range(name);
        if (first == last) {
            return nullptr;
        }
        if (std::next(first) == last) {
            return RCPtr<T>(first->second);
        }
        // Names are unique but for generated names of values too close to
        // tell apart in text: the registry order decides between those.
        return FindFirst([&](const T& entry) { return NameOf(entry).IsEqual(name); });
    }

    // Renames entry through rename(), which assigns the new name, keeping the
    // name index when entry is registered.
    template <class Rename>
    void ChangeName(T& entry, Rename rename)
        requires kNamed
    {
        const bool registered = Unindex(entry);
        rename();
        if (registered) {
            Index(entry);
        }
    }

    // Stores object at index and counts the registry's reference as internal.
    void Insert(std::uint32_t index, const RCPtr<T>& object)
    {
        if (FAILED(mItems.InsertAt(index, object))) {
            throw std::bad_alloc();
        }
        if constexpr (kNamed) {
            Index(*object);
        }
        object->AdjustInternalReferences(1);
    }

    // Takes object out of the registry if it is there (found by identity).
    void Remove(const T* object)
    {
        if constexpr (kNamed) {
            Unindex(*object);
        }
        RemoveRegisteredObject(mItems, object);
    }

private:
    void Index(T& entry)
        requires kNamed
    {
        mNames.emplace(NameOf(entry), &entry);
    }

    // Whether entry was in the name index (it is not any more).
    bool Unindex(const T& entry)
        requires kNamed
    {
        const auto [first, last] = mNames.equal_range(NameOf(entry));
        for (auto it = first; it != last; ++it) {
            if (it->second == &entry) {
                mNames.erase(it);
                return true;
            }
        }
        return false;
    }

    // Names hashed and compared by their characters (exact comparison).
    struct NameHash {
        std::size_t operator()(const WString& name) const { return std::hash<std::u16string_view>()(name.View()); }
    };
    struct NameEqual {
        bool operator()(const WString& a, const WString& b) const { return a.View() == b.View(); }
    };

    RCPtrArray<T, 1, 0> mItems;
    // Named classes only: every entry under its present name.
    std::unordered_multimap<WString, T*, NameHash, NameEqual> mNames;
};

// The registry of an interned class. Never destroyed: objects held by other
// statics may be released after main returns and must still find it.
template <class T>
SortedRegistry<T>& TheSortedRegistry()
{
    static auto* const registry = new SortedRegistry<T>();
    return *registry;
}

// One step of an interned class's order over an optional member: -1 when
// mine orders first, 1 when theirs does, 0 when undecided. Null comes before
// non-null; two objects decide by their own IsLess and IsEqual.
template <class T>
int CompareOptional(const ConstRCPtr<T>& mine, const ConstRCPtr<T>& theirs)
{
    if (!mine || !theirs) {
        return mine ? 1 : (theirs ? -1 : 0);
    }
    if (mine->IsLess(theirs)) {
        return -1;
    }
    return mine->IsEqual(theirs) ? 0 : 1;
}

// True for a generated name: one that begins with "*".
inline bool IsGeneratedName(const WString& name)
{
    return !name.IsEmpty() && name.GetAt(0) == u'*';
}

// The registered object named name (exact comparison), else, when load is
// set, what the skin folder has stored under it (loadStored, for example
// &ISkinFileSource::LoadLook); null when neither has it.
template <class T>
ConstRCPtr<T> FindRegisteredOrStored(const SortedRegistry<T>& registry, const WString& name, bool load,
                                     ConstRCPtr<T> (ISkinFileSource::*loadStored)(const WString&))
{
    if (const RCPtr<T> found = registry.FindByName(name)) {
        return found;
    }
    if (load) {
        if (ISkinFileSource* source = GetSkinFileSource()) {
            return (source->*loadStored)(name);
        }
    }
    return nullptr;
}

// Fills names with the names of the registered objects in registry order
// (generated ones only when includeGenerated), then each name the skin folder
// lists (listStored) that is not there yet; sorts them ordinally and returns
// their count.
template <class T, class NameOf>
std::uint32_t CollectAllNames(const SortedRegistry<T>& registry, NameOf nameOf, bool includeGenerated,
                              void (ISkinFileSource::*listStored)(WStringArray&), WStringArray& names)
{
    names.Clear();
    const std::uint32_t count = registry.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const WString& name = nameOf(*registry.GetAt(i));
        if (includeGenerated || !IsGeneratedName(name)) {
            names.Add(name);
        }
    }
    if (ISkinFileSource* source = GetSkinFileSource()) {
        WStringArray stored;
        (source->*listStored)(stored);
        for (std::uint32_t i = 0; i < stored.GetCount(); ++i) {
            const WString& name = *stored.GetAt(i);
            if (names.Find(name, true) < 0) {
                names.Add(name);
            }
        }
    }
    ArrayUtils::Sort(names, names.GetCount(), [](const WString& a, const WString& b) { return a < b; });
    return names.GetCount();
}

// Whether newName can be given by a rename: not empty, not generated and not
// among taken (exact comparison).
inline bool IsUsableNewName(const WString& newName, const WStringArray& taken)
{
    return !newName.IsEmpty() && !IsGeneratedName(newName) && taken.Find(newName, true) < 0;
}

} // namespace ZEK
