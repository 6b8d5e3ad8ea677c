// The process-wide registries of the skin model. Their reference on an
// element counts as an internal reference of the element, so the element's
// last outside release asks it to leave (ReleaseCircularReferences calls
// Remove).
//
// IdentifierRegistry: the interned identifiers, sorted ascending by their
// text (ordinal), no two with the same text. Identifiers are immutable, so an
// element's text, and with it the registry's order, never changes.
//
// CreationOrderRegistry: every live object of a kind (the descriptors), in
// the order they were made.
#pragma once

#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

namespace ZEK::Detail {

// The character between the parts of an identifier's text.
inline constexpr char16_t kIdentifierSeparator = u':';

// The separator as a string, made once instead of converted from narrow text
// for every identifier (never destroyed, like the registries).
inline const WString& IdentifierSeparator()
{
    static const WString* const separator = new WString(std::u16string_view(&kIdentifierSeparator, 1));
    return *separator;
}

// The text of an identifier, "<first>:<second>", joined in place: looking up
// an identifier that exists makes no string. Must not be copied (the view
// points into it).
class JoinedText {
public:
    JoinedText(std::u16string_view first, std::u16string_view second)
    {
        const std::size_t size = first.size() + 1 + second.size();
        char16_t* out = mLocal;
        if (size > std::size(mLocal)) {
            mLong.resize(size);
            out = mLong.data();
        }
        std::copy(first.begin(), first.end(), out);
        out[first.size()] = kIdentifierSeparator;
        std::copy(second.begin(), second.end(), out + first.size() + 1);
        mView = {out, size};
    }
    JoinedText(const JoinedText&) = delete;
    JoinedText& operator=(const JoinedText&) = delete;

    std::u16string_view View() const { return mView; }

private:
    char16_t mLocal[120];
    std::u16string mLong;
    std::u16string_view mView;
};

// What both registries share: the elements, removal by pointer and access.
template <class T>
class RegistryBase {
public:
    // Takes object out of the registry if it is there. The registry's
    // reference stops counting as internal before it is released.
    void Remove(const T* object) { RemoveRegisteredObject(mItems, object); }

    std::uint32_t GetCount() const { return mItems.GetCount(); }

    // The element at index, or null past the end.
    ConstRCPtr<T> GetAt(std::uint32_t index) const
    {
        if (index >= mItems.GetCount()) {
            return nullptr;
        }
        return *mItems.GetAt(index);
    }

protected:
    RCPtrArray<T, 1, 0> mItems;
};

template <class T>
class IdentifierRegistry : public RegistryBase<T> {
    using RegistryBase<T>::mItems;

public:
    // The registered object whose text is text, else a new one from
    // make(WString(text)) (whose GetText() must be that text), which is then
    // registered at its place.
    template <class Make>
    ConstRCPtr<T> Intern(std::u16string_view text, const Make& make)
    {
        const std::uint32_t place = UpperBound(text);
        if (place > 0) {
            const RCPtr<T>& before = *mItems.GetAt(place - 1);
            if (before->GetText().View() == text) {
                return before;
            }
        }
        const RCPtr<T> candidate(make(WString(text)));
        if (FAILED(mItems.InsertAt(place, candidate))) {
            throw std::bad_alloc();
        }
        candidate->AdjustInternalReferences(1);
        return candidate;
    }

    // The registered object whose text is text; null when none is.
    ConstRCPtr<T> Find(std::u16string_view text) const
    {
        const std::uint32_t place = UpperBound(text);
        if (place > 0 && (*mItems.GetAt(place - 1))->GetText().View() == text) {
            return *mItems.GetAt(place - 1);
        }
        return nullptr;
    }

private:
    // The first index whose element's text is greater than text (ordinal,
    // as WString orders).
    std::uint32_t UpperBound(std::u16string_view text) const
    {
        std::uint32_t low = 0;
        std::uint32_t high = mItems.GetCount();
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (text < (*mItems.GetAt(middle))->GetText().View()) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    }
};

template <class T>
class CreationOrderRegistry : public RegistryBase<T> {
    using RegistryBase<T>::mItems;

public:
    // Appends object, counting the registry's reference as internal.
    void Append(T* object)
    {
        if (FAILED(mItems.InsertAt(mItems.GetCount(), RCPtr<T>(object)))) {
            throw std::bad_alloc();
        }
        object->AdjustInternalReferences(1);
    }

    // The present elements, each held by snapshot: walks that change
    // elements (and with that may add or remove registered objects) run over
    // the snapshot.
    void Snapshot(RCPtrArray<T, 1, 0>& snapshot) const
    {
        if (FAILED(snapshot.Assign(mItems))) {
            throw std::bad_alloc();
        }
    }
};

// Whether array holds object (pointer comparison).
template <class T>
bool ContainsObject(const RCPtrArray<T, 1, 0>& array, const T* object)
{
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        if (array.GetAt(i)->Get() == object) {
            return true;
        }
    }
    return false;
}

} // namespace ZEK::Detail
