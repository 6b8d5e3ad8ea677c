// The array of strings, with string look-ups and the sorted string list.
#pragma once

#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

template <class C, class O>
class StringArrayT : public Array<StringT<C, O>> {
public:
    using StringType = StringT<C, O>;

    StringArrayT() = default;
    StringArrayT(const StringArrayT&) = default;
    StringArrayT& operator=(const StringArrayT&) = default;
    ~StringArrayT() override = default;

    // The index of the first element from start that matches text, or -1 (also
    // when start is not below the count). Exact: the same buffer, or the same
    // code units; otherwise the same buffer, or equal ignoring case.
    int Find(const StringType& text, bool exact, std::uint32_t start = 0) const
    {
        const std::uint32_t count = this->GetCount();
        const StringType* items = this->GetData();
        for (std::uint32_t i = start; i < count; ++i) {
            const StringType& item = items[i];
            if (item.GetBuffer() == text.GetBuffer()) {
                return static_cast<int>(i);
            }
            if (exact ? item.IsEqual(text) : item.Compare(text, false) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The number of leading elements that are less than or equal to text in
    // ordinal order, for a list kept sorted.
    std::uint32_t FindSortedPosition(const StringType& text) const
    {
        std::uint32_t low = 0;
        std::uint32_t high = this->GetCount();
        const StringType* items = this->GetData();
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (text < items[middle]) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    }

    // Sorted string list: inserts a copy of text at its place in ordinal order
    // unless an equal element is there already. Returns the element's index.
    int InsertSorted(const StringType& text)
    {
        const std::uint32_t position = FindSortedPosition(text);
        if (position > 0 && (this->GetData()[position - 1] == text)) {
            return static_cast<int>(position - 1);
        }
        const ZEKRESULT result = this->InsertAt(position, text);
        return FAILED(result) ? result : static_cast<int>(position);
    }
};

using WStringArray = StringArrayT<char16_t, char>;

} // namespace ZEK
