// Sort helpers over any array with GetCount and GetData (value arrays and
// pointer arrays alike).
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Result.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace ZEK {

class ArrayUtils {
public:
    // Sorts the first count elements in place (unstable). A count larger
    // than the array throws "Out of Range"; a count of 0 or 1 does nothing.
    template <class A, class Less>
    static void Sort(A& array, std::uint32_t count, Less less)
    {
        if (count <= 1) {
            return;
        }
        if (array.GetCount() < count) {
            ThrowOutOfRange(ExceptionText("Out of Range", {}, "ZEK::ArrayUtils::Sort").c_str());
        }
        auto* data = array.GetData();
        std::sort(data, data + count, less);
    }

    // Fills indices with 0 .. count - 1 ordered so that
    // less(items[indices[a]], items[indices[b]]) holds for a before b.
    // A count larger than items throws "Out of Range".
    template <class A, class I, class Less>
    static void SortIndecies(const A& items, std::uint32_t count, I& indices, Less less)
    {
        if (items.GetCount() < count) {
            ThrowOutOfRange(ExceptionText("Out of Range", {}, "ZEK::ArrayUtils::SortIndecies").c_str());
        }
        if (indices.SetCount(count) != static_cast<ZEKRESULT>(count)) {
            ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::ArrayUtils::SortIndecies").c_str());
        }
        auto* order = indices.GetData();
        using Index = std::remove_reference_t<decltype(*order)>;
        for (std::uint32_t i = 0; i < count; ++i) {
            order[i] = static_cast<Index>(i);
        }
        if (count > 1) {
            const auto* data = items.GetData();
            std::sort(order, order + count, [&](Index a, Index b) {
                return less(data[static_cast<std::uint32_t>(a)], data[static_cast<std::uint32_t>(b)]);
            });
        }
    }
};

} // namespace ZEK
