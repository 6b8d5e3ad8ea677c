// A hash list: items kept under a key in 2^Bits buckets, the bucket of a key
// chosen by a bit field of it (GetBits). Each bucket is an array of counted
// key-item pairs; a key is stored at most once.
#pragma once

#include "ZEKFramework/ObjectBase/Pair.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace ZEK {

// The bucket of a key: Bits bits of the key from bit Shift on. Shift 4 suits
// keys that are object addresses (their low bits are alignment), 0 character
// codes.
template <int Bits, int Shift, class Key>
constexpr std::uint32_t GetBits(const Key& key)
{
    return static_cast<std::uint32_t>((static_cast<std::uintptr_t>(key) >> Shift) & ((1u << Bits) - 1));
}

// The text of a key, for the pairs' ToString: the number of an integer key,
// the ToString of a key that has one, else empty.
template <class Key>
WString HashedListKeyText(const Key& key)
{
    if constexpr (std::is_integral_v<Key>) {
        return WString::Format(u"%lld", static_cast<long long>(key));
    } else if constexpr (requires { key.ToString(); }) {
        return key.ToString();
    } else {
        return WString();
    }
}

// T is the item type; GetKey gives an item's key (a function or a member
// function of T); GetBitsOf gives the bucket of a key (masked to Bits bits).
template <class T, class Key, auto GetKey, int Bits, auto GetBitsOf>
class HashedList {
public:
    static_assert(Bits > 0 && Bits <= 16, "a hash list has 2 to 65536 buckets");
    static constexpr std::uint32_t kBucketCount = 1u << Bits;

    using Item = LPair<Key, T, &HashedListKeyText<Key>>;

    HashedList() = default;
    HashedList(const HashedList&) = delete;
    HashedList& operator=(const HashedList&) = delete;

    // The number of items in all buckets.
    std::uint32_t GetCount() const { return mCount; }

    void Clear()
    {
        for (auto& bucket : mBuckets) {
            bucket.Clear();
        }
        mCount = 0;
    }

    // Stores the item under its key: replaces the item of a key already
    // present (false), else appends a new pair (true).
    bool Add(const T& item)
    {
        const Key key = std::invoke(GetKey, item);
        auto& bucket = BucketOf(key);
        const std::int64_t at = FindIn(bucket, key);
        if (at >= 0) {
            (*bucket.GetAt(static_cast<std::uint32_t>(at)))->second = item;
            return false;
        }
        bucket.Add(RCPtr<Item>(new Item(key, item)));
        ++mCount;
        return true;
    }

    // The item stored under the key, or fallback.
    T Find(const Key& key, const T& fallback) const
    {
        const auto& bucket = BucketOf(key);
        const std::int64_t at = FindIn(bucket, key);
        return at >= 0 ? (*bucket.GetAt(static_cast<std::uint32_t>(at)))->second : fallback;
    }

    // Removes the key's pair; false when there is none.
    bool Remove(const Key& key)
    {
        auto& bucket = BucketOf(key);
        const std::int64_t at = FindIn(bucket, key);
        if (at < 0) {
            return false;
        }
        bucket.RemoveAt(static_cast<std::uint32_t>(at), 1);
        --mCount;
        return true;
    }

private:
    using Bucket = RCPtrArray<Item>;

    Bucket& BucketOf(const Key& key) { return mBuckets[std::invoke(GetBitsOf, key) & (kBucketCount - 1)]; }
    const Bucket& BucketOf(const Key& key) const { return mBuckets[std::invoke(GetBitsOf, key) & (kBucketCount - 1)]; }

    // The index of the key's pair, searched from the bucket's end; -1 when absent.
    static std::int64_t FindIn(const Bucket& bucket, const Key& key)
    {
        for (std::int64_t i = static_cast<std::int64_t>(bucket.GetCount()) - 1; i >= 0; --i) {
            if ((*bucket.GetAt(static_cast<std::uint32_t>(i)))->first == key) {
                return i;
            }
        }
        return -1;
    }

    std::array<Bucket, kBucketCount> mBuckets;
    std::uint32_t mCount = 0;
};

} // namespace ZEK
