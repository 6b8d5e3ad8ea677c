// The process-wide registry behind the interned identifiers: live objects
// sorted ascending by their text (ordinal), no two with the same text. The
// registry's reference on an element counts as an internal reference of the
// element, so the element's last outside release asks it to leave
// (ReleaseCircularReferences calls Remove). Identifiers are immutable, so an
// element's text, and with it the registry's order, never changes.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <new>

namespace ZEK::Detail {

template <class T>
class IdentifierRegistry {
public:
    // The registered object with the candidate's text, else the candidate,
    // which is then registered at its place.
    ConstRCPtr<T> Intern(const RCPtr<T>& candidate)
    {
        const WString text = candidate->ToString();
        const std::uint32_t place = UpperBound(text);
        if (place > 0) {
            const RCPtr<T>& before = *mItems.GetAt(place - 1);
            if (before->ToString() == text)
                return before;
        }
        if (FAILED(mItems.InsertAt(place, candidate)))
            throw std::bad_alloc();
        candidate->AdjustInternalReferences(1);
        return candidate;
    }

    // Takes object out of the registry if it is there. The registry's
    // reference stops counting as internal before it is released.
    void Remove(const T* object)
    {
        const std::uint32_t count = mItems.GetCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (mItems.GetAt(i)->Get() != object)
                continue;
            RCPtr<T> taken;
            mItems.RemoveItem(i, taken);
            taken->AdjustInternalReferences(-1);
            taken.Reset();
            return;
        }
    }

    std::uint32_t GetCount() const { return mItems.GetCount(); }

    // The element at index, or null past the end.
    ConstRCPtr<T> GetAt(std::uint32_t index) const
    {
        if (index >= mItems.GetCount())
            return nullptr;
        return *mItems.GetAt(index);
    }

private:
    // The first index whose element's text is greater than text.
    std::uint32_t UpperBound(const WString& text) const
    {
        std::uint32_t low = 0;
        std::uint32_t high = mItems.GetCount();
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (text < (*mItems.GetAt(middle))->ToString())
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    RCPtrArray<T, 1, 0> mItems;
};

} // namespace ZEK::Detail
