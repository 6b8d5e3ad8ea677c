// Arrays of shared pointers. The block holds bare pointers, each owning one
// reference to its object, so growth and removal move pointers without
// touching reference counts. ConstRCPtrArray is the read-only view,
// RCPtrArray adds the modifiable view over the same block, and LRCPtrArray is
// an RCPtrArray that is itself a shared, taggable object.
//
// Also the one null shared pointer kept per pointee type (NullRCPtr<T>).
#pragma once

#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ZEK {

// The process-wide null pointer of a pointee type, handed back where an
// operation finds no object. It never holds anything.
template <class T>
inline const ConstRCPtr<T> NullRCPtr{};

namespace Detail {
// Throws "Out of Range : <array>::RemoveItem : <path> : Line <line>" for where.
[[noreturn]] void ThrowPointerArrayIndex(const char* arrayName, const std::type_info& type, std::uint32_t growth,
                                         std::uint32_t slack, std::source_location where);
} // namespace Detail

template <class T, std::uint32_t G = 1, std::uint32_t S = 0>
class ConstRCPtrArray : public IArray<ConstRCPtr<T>> {
public:
    using Element = ConstRCPtr<T>;
    // One slot per element: the bare pointer.
    static constexpr std::uint32_t kSlotSize = sizeof(T*);
    using Storage = BufferT<kSlotSize * G, kSlotSize * S, 8, T**, &GetSystemAllocator>;

    static_assert(sizeof(ConstRCPtr<T>) == kSlotSize && sizeof(RCPtr<T>) == kSlotSize,
                  "a shared pointer must be exactly one bare pointer");

    // Starts with count null elements; a reserve beyond the buffer's slack
    // is given back at once.
    explicit ConstRCPtrArray(std::uint32_t count = 0, std::uint32_t capacity = 0)
        : mStorage(SlotBytesOrThrow(count), SlotBytesOrThrow(capacity), true)
    {
        ConstructNull(0, count);
    }
    ConstRCPtrArray(const ConstRCPtrArray&) = delete;
    ConstRCPtrArray& operator=(const ConstRCPtrArray&) = delete;

    // Releases every element, first to last.
    ~ConstRCPtrArray() override { ConstRCPtrArray::SetCount(0); }

    std::uint32_t GetCount() const override { return mStorage.GetSize() / kSlotSize; }
    const Element* GetData() const override { return Slots(); }
    Element* GetData() override { return Slots(); }

    // Shrinking releases the removed elements; growing adds null elements.
    // Returns n, or E_FAIL when the block cannot grow to n elements.
    ZEKRESULT SetCount(std::uint32_t n) override
    {
        const std::uint32_t count = GetCount();
        if (n < count) {
            ConstRCPtrArray::RemoveAt(n, count - n);
        } else if (n > count) {
            if (!GrowSlots(n)) {
                return E_FAIL;
            }
            ConstructNull(count, n - count);
        }
        return static_cast<ZEKRESULT>(n);
    }

    // Opens n null elements at index; returns the new count.
    ZEKRESULT InsertSpace(std::uint32_t index, std::uint32_t n) override
    {
        const std::uint32_t count = GetCount();
        if (n == 0) {
            return static_cast<ZEKRESULT>(count);
        }
        if (index > count) {
            return E_INVALIDARG;
        }
        if (static_cast<std::uint64_t>(count) + n > this->GetMaxCount()) {
            return E_FAIL;
        }
        if (index == count) {
            return ConstRCPtrArray::SetCount(count + n);
        }
        if (!GrowSlots(count + n)) {
            return E_FAIL;
        }
        void* data = mStorage.GetData();
        std::memmove(SlotAddress(data, index + n), SlotAddress(data, index),
                     static_cast<std::size_t>(count - index) * kSlotSize);
        ConstructNull(index, n);
        return static_cast<ZEKRESULT>(count + n);
    }

    // Stores value (one more reference) in a new element at index; returns
    // the index.
    ZEKRESULT InsertAt(std::uint32_t index, const Element& value) override
    {
        // Taken before the growth: value may be an element of this array.
        Element held(value);
        const ZEKRESULT result = InsertSpace(index, 1);
        if (FAILED(result)) {
            return result;
        }
        Slots()[index] = std::move(held);
        return static_cast<ZEKRESULT>(index);
    }

    // Hands element index, with the array's reference, to out; returns the
    // new count. An index at or past the count throws "Out of Range".
    ZEKRESULT RemoveItem(std::uint32_t index, Element& out) override
    {
        return TakeSlot(index, out, "ZEK::ConstRCPtrArray");
    }

    // Removes n elements from index, releasing them first to last once they
    // have left the array (a release may change it). A bad index throws, as
    // RemoveItem does, after the elements before it are gone.
    ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) override
    {
        // The run leaves the array in one step, so that the rest moves once
        // and the block shrinks once: each move and each shrink costs the
        // array's length, and emptying a long array step by step took time
        // that grew with the square of its length. A run longer than fits
        // on the stack is held in a block of its own while it is released;
        // without memory for one it leaves kChunk elements at a time.
        constexpr std::uint32_t kChunk = 256;
        while (n > 0) {
            const std::uint32_t count = GetCount();
            if (index >= count) {
                ThrowIndexError("ZEK::ConstRCPtrArray");
            }
            std::uint32_t taken = std::min(n, count - index);
            Element onStack[kChunk];
            std::unique_ptr<Element[]> onHeap;
            Element* removed = onStack;
            if (taken > kChunk) {
                onHeap.reset(new (std::nothrow) Element[taken]);
                if (onHeap) {
                    removed = onHeap.get();
                } else {
                    taken = kChunk;
                }
            }
            Element* slots = Slots();
            for (std::uint32_t k = 0; k < taken; ++k) {
                std::swap(removed[k], slots[index + k]); // the references pass uncounted
            }
            std::memmove(static_cast<void*>(slots + index), static_cast<const void*>(slots + index + taken),
                         static_cast<std::size_t>(count - index - taken) * kSlotSize);
            // The vacated last slots hold stale copies of moved pointers.
            for (std::uint32_t k = count - taken; k < count; ++k) {
                new (static_cast<void*>(slots + k)) RCPtr<T>();
            }
            mStorage.Resize((count - taken) * kSlotSize);
            n -= taken;
            for (std::uint32_t k = 0; k < taken; ++k) {
                removed[k].Reset();
            }
        }
        return static_cast<ZEKRESULT>(GetCount());
    }

    // Hands the last element to out; E_FAIL (out null) on an empty array.
    ZEKRESULT TakeLast(Element& out) override { return TakeLastSlot(out); }

    // Exchanges the two pointers; no reference changes.
    ZEKRESULT Swap(std::uint32_t i, std::uint32_t j) override
    {
        const std::uint32_t count = GetCount();
        if (i >= count || j >= count) {
            return E_INVALIDARG;
        }
        if (i != j) {
            std::swap(Slots()[i], Slots()[j]);
        }
        return S_OK;
    }

protected:
    // The block seen as elements of type E (the read-only or modifiable
    // pointer); both are exactly one bare pointer.
    template <class E = Element>
    E* SlotsAs() const
    {
        return static_cast<E*>(mStorage.GetData());
    }
    Element* Slots() const { return SlotsAs<Element>(); }

    ZEKRESULT TakeSlot(std::uint32_t index, Element& out, const char* arrayName)
    {
        if (index >= GetCount()) {
            ThrowIndexError(arrayName);
        }
        out.Reset();
        // Releasing out may have run code that changed this array.
        const std::uint32_t count = GetCount();
        if (index >= count) {
            ThrowIndexError(arrayName);
        }
        Element* slots = Slots();
        std::swap(out, slots[index]); // the reference passes to out uncounted
        slots[index].~Element();
        std::memmove(static_cast<void*>(slots + index), static_cast<const void*>(slots + index + 1),
                     static_cast<std::size_t>(count - index - 1) * kSlotSize);
        // The vacated last slot holds a stale copy of a moved pointer.
        new (static_cast<void*>(slots + count - 1)) RCPtr<T>();
        mStorage.Resize((count - 1) * kSlotSize);
        return static_cast<ZEKRESULT>(count - 1);
    }

    ZEKRESULT TakeLastSlot(Element& out)
    {
        out.Reset();
        const std::uint32_t count = GetCount();
        if (count == 0) {
            return E_FAIL;
        }
        std::swap(out, Slots()[count - 1]);
        ConstRCPtrArray::SetCount(count - 1);
        return static_cast<ZEKRESULT>(count - 1);
    }

private:
    static void* SlotAddress(void* data, std::uint32_t index) { return static_cast<T**>(data) + index; }

    static std::uint32_t SlotBytesOrThrow(std::uint32_t count)
    {
        if (static_cast<std::uint64_t>(count) * kSlotSize > 0xFFFFFFFFull) {
            Detail::ThrowBufferAllocationFailure();
        }
        return count * kSlotSize;
    }

    // Grows the block to hold n slots; false when it cannot.
    bool GrowSlots(std::uint32_t n)
    {
        if (n > this->GetMaxCount() || static_cast<std::uint64_t>(n) * kSlotSize > 0xFFFFFFFFull) {
            return false;
        }
        try {
            mStorage.Resize(n * kSlotSize);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Null pointers in slots [first, first + n). Slots are made as the
    // modifiable pointer so that both views see a real object.
    void ConstructNull(std::uint32_t first, std::uint32_t n)
    {
        void* data = mStorage.GetData();
        for (std::uint32_t i = 0; i < n; ++i) {
            new (SlotAddress(data, first + i)) RCPtr<T>();
        }
    }

    [[noreturn]] static void ThrowIndexError(const char* arrayName,
                                             std::source_location where = std::source_location::current())
    {
        Detail::ThrowPointerArrayIndex(arrayName, typeid(T), G, S, where);
    }

    Storage mStorage;
};

// The modifiable view over the same block, with the read-only view as its
// second base. Calls on the array itself resolve to the modifiable view;
// cast to IConstIterable<ConstRCPtr<T>> for the read-only cursors.
template <class T, std::uint32_t G = 1, std::uint32_t S = 0>
class RCPtrArray : public IArray<RCPtr<T>>, public ConstRCPtrArray<T, G, S> {
    using View = IArray<RCPtr<T>>;
    using ConstView = ConstRCPtrArray<T, G, S>;

public:
    using Element = RCPtr<T>;
    using ConstElement = ConstRCPtr<T>;
    using Cursor = typename View::Cursor;
    using ConstCursor = typename View::ConstCursor;

    explicit RCPtrArray(std::uint32_t count = 0, std::uint32_t capacity = 0) : ConstView(count, capacity) {}

    using ConstView::Add;
    using ConstView::Advance;
    using ConstView::AppendArray;
    using ConstView::AppendItems;
    using ConstView::Assign;
    using ConstView::Deref;
    using ConstView::InsertAt;
    using ConstView::RemoveItem;
    using ConstView::TakeLast;
    using View::Add;
    using View::Advance;
    using View::AppendArray;
    using View::AppendItems;
    using View::Assign;
    using View::Begin;
    using View::Deref;
    using View::End;
    using View::RBegin;
    using View::REnd;

    std::uint32_t GetCount() const override { return ConstView::GetCount(); }
    const Element* GetData() const override { return this->template SlotsAs<Element>(); }
    Element* GetData() override { return this->template SlotsAs<Element>(); }
    const Element* GetAt(std::uint32_t index) const override { return GetData() + index; }
    Element* GetAt(std::uint32_t index) override { return GetData() + index; }
    const Element* ItemAt(std::uint32_t index) const override { return GetData() + index; }
    Element* ItemAt(std::uint32_t index) override { return GetData() + index; }

    const Element* First() const override { return View::First(); }
    const Element* PastEnd() const override { return View::PastEnd(); }
    const Element* Last() const override { return View::Last(); }
    const Element* BeforeFirst() const override { return View::BeforeFirst(); }
    Element* First() { return const_cast<Element*>(std::as_const(*this).First()); }
    Element* PastEnd() { return const_cast<Element*>(std::as_const(*this).PastEnd()); }
    Element* Last() { return const_cast<Element*>(std::as_const(*this).Last()); }
    Element* BeforeFirst() { return const_cast<Element*>(std::as_const(*this).BeforeFirst()); }

    ZEKRESULT SetCount(std::uint32_t n) override { return ConstView::SetCount(n); }
    ZEKRESULT InsertSpace(std::uint32_t index, std::uint32_t n) override { return ConstView::InsertSpace(index, n); }
    ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) override { return ConstView::RemoveAt(index, n); }
    ZEKRESULT Swap(std::uint32_t i, std::uint32_t j) override { return ConstView::Swap(i, j); }
    ZEKRESULT Clear() override { return ConstView::Clear(); }

    ZEKRESULT InsertAt(std::uint32_t index, const Element& value) override
    {
        Element held(value);
        const ZEKRESULT result = InsertSpace(index, 1);
        if (FAILED(result)) {
            return result;
        }
        GetData()[index] = std::move(held);
        return static_cast<ZEKRESULT>(index);
    }

    ZEKRESULT RemoveItem(std::uint32_t index, Element& out) override
    {
        return this->TakeSlot(index, out, "ZEK::RCPtrArray");
    }

    ZEKRESULT TakeLast(Element& out) override { return this->TakeLastSlot(out); }

    // Another array of the same kind is read through the modifiable view.
    ZEKRESULT AppendArray(const RCPtrArray& source) { return View::AppendArray(source.AsView()); }
    ZEKRESULT AppendItems(const RCPtrArray& source) { return View::AppendItems(source.AsView()); }
    ZEKRESULT Assign(const RCPtrArray& source) { return View::Assign(source.AsView()); }

private:
    const View& AsView() const { return *this; }
};

// An RCPtrArray that is itself a shared, taggable object with a name; its
// text is the name.
template <class T, std::uint32_t G = 1, std::uint32_t S = 0>
class LRCPtrArray : public RCPtrArray<T, G, S>, public LTaggableObject {
public:
    explicit LRCPtrArray(std::uint32_t count = 0, std::uint32_t capacity = 0) : RCPtrArray<T, G, S>(count, capacity) {}

    // Releases the name, then every element (first to last), then the tag.
    ~LRCPtrArray() override
    {
        mName = WString();
        this->SetCount(0);
    }

    WString ToString() const override { return mName; }

    const WString& GetName() const { return mName; }
    void SetName(const WString& name) { mName = name; }

private:
    WString mName;
};

} // namespace ZEK
