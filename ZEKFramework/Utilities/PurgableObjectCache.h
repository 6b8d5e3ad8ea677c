// A fixed-capacity cache of counted objects by key, for the renderers: an
// entry holds a key, the object made for it (empty until the user makes one,
// or after a purge), the cache's use counter at its latest lookup and its
// number of lookups. A new key takes a never-used entry while there are any,
// then an entry without an object, then the least recently used one. Keys are
// found through a hash list of 2^Bits buckets.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/HashedList.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZEK {

template <class T, class Key>
struct PurgableCacheEntry {
    Key key{};
    // Empty when the entry holds no object.
    RCPtr<T> object;
    // The cache's use counter at the entry's latest lookup.
    std::uint32_t lastUse = 0;
    // Lookups, stopping at the largest value.
    std::uint32_t useCount = 0;
    // Set once the entry has been given a key.
    bool inUse = false;

    bool IsPurgable() const { return !object; }
    // Releases the object and clears the use figures; the key stays.
    void Reset()
    {
        object = nullptr;
        lastUse = 0;
        useCount = 0;
    }
};

// T: the cached object type; GetKey gives the Key of a Source (a function or
// a member function of Source); GetBitsOf gives the bucket of a Key.
template <class T, class Source, class Key, auto GetKey, int Bits, auto GetBitsOf>
class PurgableObjectCache {
public:
    using Entry = PurgableCacheEntry<T, Key>;

    // A capacity of 0 is taken as 1.
    explicit PurgableObjectCache(std::uint32_t capacity) : mCapacity(capacity > 0 ? capacity : 1)
    {
        mEntries.resize(mCapacity);
    }
    PurgableObjectCache(const PurgableObjectCache&) = delete;
    PurgableObjectCache& operator=(const PurgableObjectCache&) = delete;

    std::uint32_t GetCapacity() const { return mCapacity; }
    std::uint32_t GetUseCounter() const { return mUseCounter; }
    std::uint32_t GetPurgeMark() const { return mPurgeMark; }
    // Keys held (entries given a key so far).
    std::uint32_t GetCount() const { return mIndex.GetCount(); }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

    // The object slot of the source's key, which the caller fills when it is
    // empty. A key not yet held takes an entry as described above (the
    // entry's old object is released and its key replaced); with drop set,
    // a held key's object is released first. Every call counts as a use of
    // the entry and of the cache. The slot stays valid as long as the cache.
    RCPtr<T>& GetEntry(const Source& source, bool drop)
    {
        const Key key = std::invoke(GetKey, source);
        const IndexItem found = mIndex.Find(key, IndexItem{Key{}, kNoEntry});
        std::uint32_t at = found.entry;
        if (at != kNoEntry) {
            if (drop) {
                mEntries[at].Reset();
            }
        } else {
            at = TakeEntry();
            Entry& taken = mEntries[at];
            if (taken.inUse) {
                mIndex.Remove(taken.key);
            }
            taken.Reset();
            taken.key = key;
            taken.inUse = true;
            mIndex.Add(IndexItem{key, at});
        }
        Entry& entry = mEntries[at];
        if (entry.useCount != UINT32_MAX) {
            ++entry.useCount;
        }
        ++mUseCounter;
        entry.lastUse = mUseCounter;
        return entry.object;
    }

    // Releases the object of the source's key (the key stays held): 0, or 1
    // when the key is not held.
    std::int32_t Drop(const Source& source)
    {
        const IndexItem found = mIndex.Find(std::invoke(GetKey, source), IndexItem{Key{}, kNoEntry});
        if (found.entry == kNoEntry) {
            return 1;
        }
        mEntries[found.entry].Reset();
        return 0;
    }

    // Releases the object of every entry not looked up since the previous
    // purge (keys stay held), then marks the use counter for the next one.
    void PurgeUnused()
    {
        for (Entry& entry : mEntries) {
            if (entry.inUse && static_cast<std::int32_t>(entry.lastUse - mPurgeMark) < 0) {
                entry.Reset();
            }
        }
        mPurgeMark = mUseCounter;
    }

private:
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;

    struct IndexItem {
        Key key{};
        std::uint32_t entry = kNoEntry;

        static Key KeyOf(const IndexItem& item) { return item.key; }
    };

    // The entry a new key takes.
    std::uint32_t TakeEntry()
    {
        if (mIndex.GetCount() < mCapacity) {
            return mIndex.GetCount();
        }
        for (std::uint32_t i = 0; i < mCapacity; ++i) {
            if (mEntries[i].IsPurgable()) {
                return i;
            }
        }
        std::uint32_t oldest = 0;
        for (std::uint32_t i = 1; i < mCapacity; ++i) {
            const std::uint32_t age = mUseCounter - mEntries[i].lastUse;
            const std::uint32_t oldestAge = mUseCounter - mEntries[oldest].lastUse;
            if (age > oldestAge || (age == oldestAge && mEntries[i].useCount < mEntries[oldest].useCount)) {
                oldest = i;
            }
        }
        return oldest;
    }

    std::uint32_t mCapacity;
    std::uint32_t mUseCounter = 0;
    std::uint32_t mPurgeMark = 0;
    std::vector<Entry> mEntries;
    HashedList<IndexItem, Key, &IndexItem::KeyOf, Bits, GetBitsOf> mIndex;
};

} // namespace ZEK
