/*
 * Exercises a keyed hash list and a cache of reference-counted objects that hands out one slot per
 * key and takes over an entry when it is full. The cache tests mostly go through one helper, which
 * asks for a slot and fills it if it comes back empty, and then read the entries' keys, use
 * numbers and objects. Asking for a slot counts as a use, so the order of requests decides which
 * entry is the oldest. An extra request in the middle of a test would shift the numbers expected
 * after it.
 */
#include "ZEKFramework/Utilities/PurgableObjectCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ZEK {
namespace {

// A record keyed by its character, as glyph caches keep them.
struct Glyph {
    std::int32_t code = 0;
    std::int32_t advance = 0;

    std::int32_t GetUniqueID() const { return code; }
};

using GlyphList = HashedList<Glyph, std::int32_t, &Glyph::GetUniqueID, 8, &GetBits<8, 0, std::int32_t>>;

TEST(HashedListTest, AddReplacesTheItemOfAKeyAlreadyPresent)
{
    GlyphList list;
    // The bucket is the low 8 bits of the key: 65 is 0x41 and 65 + 256 is 0x141, so both land in
    // bucket 0x41 and only the full key tells them apart.
    EXPECT_TRUE(list.Add({65, 7}));
    EXPECT_TRUE(list.Add({65 + 256, 9})) << "same bucket, another key";
    EXPECT_FALSE(list.Add({65, 8}));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.Find(65, {}).advance, 8);
    EXPECT_EQ(list.Find(65 + 256, {}).advance, 9);
    // The second argument is what a miss returns; -1 matches no stored advance, so it proves that
    // nothing was found.
    EXPECT_EQ(list.Find(66, {0, -1}).advance, -1);

    EXPECT_TRUE(list.Remove(65));
    EXPECT_FALSE(list.Remove(65));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Find(65 + 256, {}).advance, 9);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Find(65 + 256, {0, -1}).advance, -1);
}

TEST(HashedListTest, BucketsOfAddressKeysSkipTheAlignmentBits)
{
    // Shifting 0x12345 right by 4 gives 0x1234, whose low 8 bits are 0x34.
    EXPECT_EQ((GetBits<8, 4, std::uintptr_t>(0x12345)), 0x34u);
    EXPECT_EQ((GetBits<8, 0, std::int32_t>(0x1FF)), 0xFFu);
}

class Counted : public LRefCountedObject {
public:
    explicit Counted(int value_) : value(value_) {}
    int value;
};

// A source object whose key is its id.
struct Source {
    std::uint32_t id;
    std::uint32_t GetId() const { return id; }
};

using Cache = PurgableObjectCache<Counted, Source, std::uint32_t, &Source::GetId, 8, &GetBits<8, 4, std::uint32_t>>;

// Looks the id up and fills an empty slot with an object carrying the id.
Counted* Use(Cache& cache, std::uint32_t id)
{
    // The slot is a reference into the cache, so assigning to it stores the object there. Finish
    // with it before the next request, which may give the entry to another key.
    RCPtr<Counted>& slot = cache.GetEntry(Source{id}, false);
    if (!slot) {
        slot = RCPtr<Counted>(new Counted(static_cast<int>(id)));
    }
    // The raw pointer holds no reference of its own; it relies on the cache keeping the object.
    return slot.Get();
}

std::vector<std::uint32_t> Keys(const Cache& cache)
{
    std::vector<std::uint32_t> keys;
    for (const auto& entry : cache.GetEntries()) {
        keys.push_back(entry.key);
    }
    return keys;
}

TEST(PurgableObjectCacheTest, NewKeysTakeEntriesInOrderThenTheLeastRecentlyUsed)
{
    Cache cache(3);
    Counted* first = Use(cache, 0x10);
    Use(cache, 0x20);
    Use(cache, 0x30);
    EXPECT_EQ(Keys(cache), (std::vector<std::uint32_t>{0x10, 0x20, 0x30}));
    EXPECT_EQ(Use(cache, 0x10), first) << "a held key finds its object";
    // Four requests so far, the first and the fourth for 0x10, which explains its last use of 4
    // and its count of 2.
    EXPECT_EQ(cache.GetUseCounter(), 4u);
    EXPECT_EQ(cache.GetEntries()[0].lastUse, 4u);
    EXPECT_EQ(cache.GetEntries()[0].useCount, 2u);

    Use(cache, 0x40); // 0x20 is the oldest
    EXPECT_EQ(Keys(cache), (std::vector<std::uint32_t>{0x10, 0x40, 0x30}));
    EXPECT_EQ(cache.GetEntries()[1].useCount, 1u) << "the taken entry starts afresh";
    // The last uses are now 4, 5 and 3, so 0x30 is the oldest and 0x20 takes its place.
    EXPECT_EQ(Use(cache, 0x20)->value, 0x20) << "the evicted key is made again";
    EXPECT_EQ(Keys(cache), (std::vector<std::uint32_t>{0x10, 0x40, 0x20}));
    EXPECT_EQ(cache.GetCount(), 3u);
}

TEST(PurgableObjectCacheTest, AnEntryWithoutAnObjectIsTakenBeforeTheOldest)
{
    Cache cache(3);
    Use(cache, 0x10);
    Use(cache, 0x20);
    Use(cache, 0x30);
    EXPECT_EQ(cache.Drop(Source{0x30}), 0);
    EXPECT_EQ(cache.Drop(Source{0x99}), 1);
    EXPECT_EQ(cache.GetEntries()[2].key, 0x30u) << "a dropped key stays held";
    // 0x10 has the oldest use but still has an object, so the emptied third entry is taken
    // instead.
    Use(cache, 0x40);
    EXPECT_EQ(Keys(cache), (std::vector<std::uint32_t>{0x10, 0x20, 0x40}));
}

TEST(PurgableObjectCacheTest, PurgeReleasesWhatWasNotUsedSinceThePreviousPurge)
{
    Cache cache(4);
    Use(cache, 0x10);
    Use(cache, 0x20);
    cache.PurgeUnused();
    EXPECT_FALSE(cache.GetEntries()[0].IsPurgable()) << "the first purge drops nothing";
    EXPECT_EQ(cache.GetPurgeMark(), 2u);

    // This is use 3, above the mark of 2 left by the first purge; 0x10 stays at use 1 and is the
    // one released.
    Use(cache, 0x20);
    cache.PurgeUnused();
    EXPECT_TRUE(cache.GetEntries()[0].IsPurgable());
    EXPECT_EQ(cache.GetEntries()[0].lastUse, 0u);
    EXPECT_EQ(cache.GetEntries()[0].useCount, 0u);
    EXPECT_EQ(cache.GetEntries()[0].key, 0x10u);
    EXPECT_FALSE(cache.GetEntries()[1].IsPurgable());

    EXPECT_EQ(Use(cache, 0x10)->value, 0x10);
    EXPECT_EQ(Keys(cache)[0], 0x10u) << "made again in the same entry";
}

TEST(PurgableObjectCacheTest, DropReleasesTheObjectBeforeReturningTheSlot)
{
    Cache cache(2);
    RCPtr<Counted> held(new Counted(1));
    cache.GetEntry(Source{0x10}, false) = held;
    EXPECT_EQ(held->GetRefCount(), 2);
    // Passing true empties the slot first. The use count is 1 after two requests because the drop
    // starts it again.
    RCPtr<Counted>& slot = cache.GetEntry(Source{0x10}, true);
    EXPECT_FALSE(slot);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(cache.GetEntries()[0].useCount, 1u);
}

TEST(PurgableObjectCacheTest, AnEvictedObjectIsReleased)
{
    Cache cache(1);
    RCPtr<Counted> held(new Counted(1));
    cache.GetEntry(Source{0x10}, false) = held;
    Use(cache, 0x20);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(cache.GetCount(), 1u);
}

} // namespace
} // namespace ZEK
