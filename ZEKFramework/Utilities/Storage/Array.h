// The array interface shared by every indexed container, with its default
// behaviour, and the value arrays behind it: Array (over a standard vector),
// ArrayBuffer (over a BufferT), ArrayBufferM (a few elements kept inline) and
// SimpleFixedArray (a fixed number of elements inside the object).
//
// Counts and indexes are unsigned 32-bit; operations that change the array
// return a count or an index on success, E_INVALIDARG for an index outside
// the array and E_FAIL when growing does not reach the requested count.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/Allocator.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZEK {

template <class T>
class IConstIterable;

// A read position: the element's address and the direction of travel
// (+1 forwards, -1 backwards).
template <class T>
struct ConstArrayCursor {
    const IConstIterable<T>* array = nullptr;
    const T* item = nullptr;
    int step = 1;

    bool operator==(const ConstArrayCursor&) const = default;
};

// A write position.
template <class T>
struct ArrayCursor {
    const IConstIterable<T>* array = nullptr;
    T* item = nullptr;
    int step = 1;

    bool operator==(const ArrayCursor&) const = default;
};

// Read-only access: count, cursors and element addresses.
template <class T>
class IConstIterable {
public:
    using ValueType = T;
    using ConstCursor = ConstArrayCursor<T>;

    virtual ~IConstIterable() = default;

    virtual std::uint32_t GetCount() const = 0;
    virtual std::uint32_t GetMaxCount() const { return 2147483647u; }

    virtual ConstCursor Begin() const { return {this, First(), 1}; }
    virtual ConstCursor End() const { return {this, PastEnd(), 1}; }
    virtual ConstCursor RBegin() const { return {this, Last(), -1}; }
    virtual ConstCursor REnd() const { return {this, BeforeFirst(), -1}; }

    virtual const T* Deref(const ConstCursor& position) const { return position.item; }
    // Neither form checks the index: it must be below the count.
    virtual const T* GetAt(std::uint32_t index) const { return GetData() + index; }
    virtual const T* ItemAt(std::uint32_t index) const { return GetData() + index; }

    // The address n elements from the position's, clamped to
    // [BeforeFirst(), PastEnd()]. The caller stores it into its cursor.
    virtual const T* Advance(const ConstCursor& position, int n) const
    {
        const std::uint32_t count = GetCount();
        if (count == 0) {
            return nullptr;
        }
        const auto base = reinterpret_cast<std::uintptr_t>(GetData());
        const auto at = reinterpret_cast<std::uintptr_t>(position.item);
        // Work in element indexes so that no address arithmetic can wrap.
        std::int64_t index =
            static_cast<std::int64_t>(static_cast<std::intptr_t>(at - base)) / static_cast<std::int64_t>(sizeof(T));
        index = std::clamp<std::int64_t>(index + n, -1, count);
        return AddressOf(base, index);
    }

    // Null on an empty array.
    virtual const T* First() const { return GetCount() ? GetData() : nullptr; }
    virtual const T* PastEnd() const { return EdgeAddress(GetCount()); }
    virtual const T* Last() const { return EdgeAddress(static_cast<std::int64_t>(GetCount()) - 1); }
    virtual const T* BeforeFirst() const { return EdgeAddress(-1); }

    virtual const T* GetData() const = 0;

protected:
    IConstIterable() = default;
    IConstIterable(const IConstIterable&) = default;
    IConstIterable& operator=(const IConstIterable&) = default;

    // The address of element index, computed without pointer arithmetic so
    // that the position before the first element is not undefined behaviour.
    static const T* AddressOf(std::uintptr_t base, std::int64_t index)
    {
        return reinterpret_cast<const T*>(base +
                                          static_cast<std::uintptr_t>(index * static_cast<std::int64_t>(sizeof(T))));
    }

private:
    const T* EdgeAddress(std::int64_t index) const
    {
        if (GetCount() == 0) {
            return nullptr;
        }
        return AddressOf(reinterpret_cast<std::uintptr_t>(GetData()), index);
    }
};

// Writable access to the elements.
template <class T>
class IIterable : public IConstIterable<T> {
    using Base = IConstIterable<T>;

public:
    using Cursor = ArrayCursor<T>;
    using typename Base::ConstCursor;

    using Base::Advance;
    using Base::BeforeFirst;
    using Base::Begin;
    using Base::Deref;
    using Base::End;
    using Base::First;
    using Base::GetAt;
    using Base::ItemAt;
    using Base::Last;
    using Base::PastEnd;
    using Base::RBegin;
    using Base::REnd;

    virtual Cursor Begin() { return {this, First(), 1}; }
    virtual Cursor End() { return {this, PastEnd(), 1}; }
    virtual Cursor RBegin() { return {this, Last(), -1}; }
    virtual Cursor REnd() { return {this, BeforeFirst(), -1}; }

    virtual T* Deref(const Cursor& position) { return position.item; }
    virtual T* GetAt(std::uint32_t index) { return GetData() + index; }
    virtual T* ItemAt(std::uint32_t index) { return GetData() + index; }

    T* Advance(const Cursor& position, int n)
    {
        return const_cast<T*>(Base::Advance(ConstCursor{position.array, position.item, position.step}, n));
    }
    T* First() { return const_cast<T*>(std::as_const(*this).First()); }
    T* PastEnd() { return const_cast<T*>(std::as_const(*this).PastEnd()); }
    T* Last() { return const_cast<T*>(std::as_const(*this).Last()); }
    T* BeforeFirst() { return const_cast<T*>(std::as_const(*this).BeforeFirst()); }

    virtual T* GetData() = 0;
    const T* GetData() const override { return const_cast<IIterable*>(this)->GetData(); }

protected:
    IIterable() = default;
    IIterable(const IIterable&) = default;
    IIterable& operator=(const IIterable&) = default;
};

// Changes of membership.
template <class T>
class IIterableModifiable : public IIterable<T> {
public:
    // E_INVALIDARG when i or j is not below the count; else 0.
    virtual ZEKRESULT Swap(std::uint32_t i, std::uint32_t j)
    {
        const std::uint32_t count = this->GetCount();
        if (i >= count || j >= count) {
            return E_INVALIDARG;
        }
        if (i != j) {
            T* a = this->ItemAt(i);
            T* b = this->ItemAt(j);
            T temp = *a;
            *a = *b;
            *b = temp;
        }
        return S_OK;
    }

    virtual ZEKRESULT Clear() { return SetCount(0) != 0 ? E_FAIL : S_OK; }

    // Opens one element at index and stores value there; returns what
    // InsertSpace returned. The value is copied first because it may be an
    // element of this array, which the growth could move.
    virtual ZEKRESULT InsertAt(std::uint32_t index, const T& value)
    {
        T copy = value;
        const ZEKRESULT result = InsertSpace(index, 1);
        if (SUCCEEDED(result)) {
            *this->ItemAt(index) = std::move(copy);
        }
        return result;
    }

    // Copies element index to out and removes it. An index at or past the
    // count returns E_INVALIDARG and leaves out unchanged.
    virtual ZEKRESULT RemoveItem(std::uint32_t index, T& out)
    {
        if (index >= this->GetCount()) {
            return E_INVALIDARG;
        }
        out = *this->GetAt(index);
        return RemoveAt(index, 1);
    }

    // Appends every element of source, assigning element by element through
    // cursors; returns the new count.
    virtual ZEKRESULT AppendArray(const IConstIterable<T>& source)
    {
        const std::uint32_t count = this->GetCount();
        const std::uint32_t added = source.GetCount();
        const std::uint64_t total = static_cast<std::uint64_t>(count) + added;
        if (added == 0) {
            return static_cast<ZEKRESULT>(count);
        }
        if (total > this->GetMaxCount()) {
            return E_FAIL;
        }
        if (SetCount(static_cast<std::uint32_t>(total)) != static_cast<ZEKRESULT>(total)) {
            return E_FAIL;
        }
        auto from = source.Begin();
        typename IIterable<T>::Cursor to{this, this->ItemAt(count), 1};
        for (std::uint32_t k = 0; k < added; ++k) {
            *this->Deref(to) = *source.Deref(from);
            from.item = source.Advance(from, from.step);
            to.item = this->Advance(to, to.step);
        }
        return static_cast<ZEKRESULT>(total);
    }

    virtual ZEKRESULT Add(const T& value) { return InsertAt(this->GetCount(), value); }

    virtual ZEKRESULT TakeLast(T& out) { return RemoveItem(this->GetCount() - 1, out); }

    // Replaces the contents with those of source. Assigning an array to
    // itself keeps it as it is.
    virtual ZEKRESULT Assign(const IConstIterable<T>& source)
    {
        if (&source == static_cast<const IConstIterable<T>*>(this)) {
            return static_cast<ZEKRESULT>(this->GetCount());
        }
        const ZEKRESULT result = SetCount(0);
        if (FAILED(result)) {
            return result;
        }
        return AppendArray(source);
    }

    virtual ZEKRESULT SetCount(std::uint32_t n) = 0;
    virtual ZEKRESULT InsertSpace(std::uint32_t index, std::uint32_t n) = 0;
    virtual ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) = 0;

protected:
    IIterableModifiable() = default;
    IIterableModifiable(const IIterableModifiable&) = default;
    IIterableModifiable& operator=(const IIterableModifiable&) = default;
};

// The full array interface.
template <class T>
class IArray : public IIterableModifiable<T> {
public:
    // As AppendArray, but the elements are written straight into the block.
    virtual ZEKRESULT AppendItems(const IConstIterable<T>& source)
    {
        const std::uint32_t count = this->GetCount();
        const std::uint32_t added = source.GetCount();
        const std::uint64_t total = static_cast<std::uint64_t>(count) + added;
        if (added == 0) {
            return static_cast<ZEKRESULT>(count);
        }
        if (total > this->GetMaxCount()) {
            return E_FAIL;
        }
        if (this->SetCount(static_cast<std::uint32_t>(total)) != static_cast<ZEKRESULT>(total)) {
            return E_FAIL;
        }
        T* to = this->GetData() + count;
        auto from = source.Begin();
        for (std::uint32_t k = 0; k < added; ++k) {
            to[k] = *source.Deref(from);
            from.item = source.Advance(from, from.step);
        }
        return static_cast<ZEKRESULT>(total);
    }

protected:
    IArray() = default;
    IArray(const IArray&) = default;
    IArray& operator=(const IArray&) = default;
};

// Elements with value semantics in a standard vector.
template <class T>
class Array : public IArray<T> {
    static_assert(!std::is_same_v<T, bool>, "use ArrayBuffer<bool> for flags");

public:
    Array() = default;
    Array(const Array&) = default;
    Array(Array&&) noexcept = default;
    Array& operator=(const Array&) = default;
    Array& operator=(Array&&) noexcept = default;
    ~Array() override = default;

    std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(mItems.size()); }
    const T* GetData() const override { return mItems.empty() ? nullptr : mItems.data(); }
    T* GetData() override { return mItems.empty() ? nullptr : mItems.data(); }

    // The checked forms: an index at or past the count throws
    // std::out_of_range("invalid vector subscript").
    const T* GetAt(std::uint32_t index) const override
    {
        CheckIndex(index);
        return mItems.data() + index;
    }
    T* GetAt(std::uint32_t index) override
    {
        CheckIndex(index);
        return mItems.data() + index;
    }

    ZEKRESULT SetCount(std::uint32_t n) override
    {
        mItems.resize(n);
        return static_cast<ZEKRESULT>(GetCount());
    }

    ZEKRESULT InsertSpace(std::uint32_t index, std::uint32_t n) override
    {
        if (index > GetCount()) {
            return E_INVALIDARG;
        }
        mItems.insert(mItems.begin() + index, n, T());
        return static_cast<ZEKRESULT>(GetCount());
    }

    ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) override
    {
        const std::uint32_t count = GetCount();
        if (index >= count || static_cast<std::uint64_t>(index) + n > count) {
            return E_INVALIDARG;
        }
        mItems.erase(mItems.begin() + index, mItems.begin() + index + n);
        return static_cast<ZEKRESULT>(GetCount());
    }

    // Returns the index, not the count.
    ZEKRESULT InsertAt(std::uint32_t index, const T& value) override
    {
        if (index > GetCount()) {
            return E_INVALIDARG;
        }
        mItems.insert(mItems.begin() + index, value);
        return static_cast<ZEKRESULT>(index);
    }

    // Reads the element through the checked GetAt, so a bad index throws.
    ZEKRESULT RemoveItem(std::uint32_t index, T& out) override
    {
        out = *GetAt(index);
        return RemoveAt(index, 1);
    }

    // The index of the first element equal to value, or -1.
    ZEKRESULT FindItem(const T& value) const
    {
        const std::uint32_t count = GetCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (mItems[i] == value) {
                return static_cast<ZEKRESULT>(i);
            }
        }
        return -1;
    }

private:
    void CheckIndex(std::uint32_t index) const
    {
        if (index >= mItems.size()) {
            throw std::out_of_range("invalid vector subscript");
        }
    }

    std::vector<T> mItems;
};

// Plain-data elements in a BufferT that grows by G elements and keeps up to
// S spare ones. Elements are copied as bytes, never constructed or destroyed.
// The fourth argument is kept for the form of the instances and has no effect.
template <class T, std::uint32_t G = 1, std::uint32_t S = 0, std::uint32_t F = 1, std::uint32_t Align = 8,
          AllocatorFunction Allocator = &GetSystemAllocator>
class ArrayBuffer : public IArray<T> {
    static_assert(std::is_trivially_copyable_v<T>, "ArrayBuffer holds plain data only");

public:
    static constexpr std::uint32_t kElementSize = sizeof(T);
    using Storage = BufferT<kElementSize * G, kElementSize * S, Align, T*, Allocator>;

    ArrayBuffer() = default;
    ArrayBuffer(const ArrayBuffer&) = delete;
    ArrayBuffer& operator=(const ArrayBuffer&) = delete;
    ~ArrayBuffer() override = default;

    std::uint32_t GetCount() const override { return mStorage.GetSize() / kElementSize; }
    const T* GetData() const override { return mStorage.GetTypedData(); }
    T* GetData() override { return mStorage.GetTypedData(); }

    // Sets the storage to n elements; returns n, or E_FAIL when the block
    // cannot be made that large.
    virtual ZEKRESULT ResizeStorage(std::uint32_t n)
    {
        if (n > this->GetMaxCount() || static_cast<std::uint64_t>(n) * kElementSize > 0xFFFFFFFFull) {
            return E_FAIL;
        }
        try {
            return static_cast<ZEKRESULT>(mStorage.Resize(n * kElementSize) / kElementSize);
        } catch (const std::bad_alloc&) {
            return E_FAIL;
        }
    }

    // The buffer's fills, over the bytes of the elements.
    virtual ZEKRESULT FillBytes(int value, std::uint32_t offset, int count)
    {
        return mStorage.FillBytes(value, offset, count);
    }
    virtual ZEKRESULT FillWords(int value, std::uint32_t offset, int count)
    {
        return mStorage.FillWords(value, offset, count);
    }

    // Growing zeroes the new elements.
    ZEKRESULT SetCount(std::uint32_t n) override
    {
        const std::uint32_t old = GetCount();
        const ZEKRESULT result = ResizeStorage(n);
        if (SUCCEEDED(result) && n > old) {
            ZeroTail(old);
        }
        return result;
    }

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
            return SetCount(count + n);
        }
        const ZEKRESULT result = ResizeStorage(count + n);
        if (FAILED(result)) {
            return result;
        }
        T* data = GetData();
        std::memmove(static_cast<void*>(data + index + n), data + index, (count - index) * kElementSize);
        std::memset(static_cast<void*>(data + index), 0, static_cast<std::size_t>(n) * kElementSize);
        return static_cast<ZEKRESULT>(count + n);
    }

    ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) override
    {
        const std::uint32_t count = GetCount();
        if (n == 0) {
            return static_cast<ZEKRESULT>(count);
        }
        if (static_cast<std::uint64_t>(index) + n > count) {
            return E_INVALIDARG;
        }
        T* data = GetData();
        std::memmove(static_cast<void*>(data + index), data + index + n, (count - index - n) * kElementSize);
        return ResizeStorage(count - n);
    }

protected:
    Storage& GetStorage() { return mStorage; }
    const Storage& GetStorage() const { return mStorage; }

private:
    // Zeroes the elements from first to the end: a byte fill for 1-byte
    // elements, a 16-bit fill otherwise.
    void ZeroTail(std::uint32_t first)
    {
        if constexpr (kElementSize % 2 == 0) {
            FillWords(0, first * kElementSize, -1);
        } else {
            FillBytes(0, first * kElementSize, -1);
        }
    }

    // Held rather than inherited: the buffer's untyped GetData and the
    // array's typed GetData cannot share one class.
    Storage mStorage;
};

// An ArrayBuffer that keeps up to M elements inside the object, so a short
// array never holds a heap block.
template <class T, std::uint32_t M, std::uint32_t G = 1, std::uint32_t S = 0, std::uint32_t F = 1,
          std::uint32_t Align = 8, AllocatorFunction Allocator = &GetSystemAllocator>
class ArrayBufferM : public ArrayBuffer<T, G, S, F, Align, Allocator> {
    using Base = ArrayBuffer<T, G, S, F, Align, Allocator>;
    static constexpr std::uint32_t kElementSize = Base::kElementSize;

public:
    ArrayBufferM() = default;

    // The inline count when not 0, else the buffer's.
    std::uint32_t GetCount() const override { return mInlineCount ? mInlineCount : Base::GetCount(); }
    const T* GetData() const override { return GetCount() <= M ? mInline : Base::GetData(); }
    T* GetData() override { return GetCount() <= M ? mInline : Base::GetData(); }

    ZEKRESULT ResizeStorage(std::uint32_t n) override
    {
        const std::uint32_t count = GetCount();
        if (n > this->GetMaxCount() || static_cast<std::uint64_t>(n) * kElementSize > 0xFFFFFFFFull) {
            return E_FAIL;
        }
        auto& storage = this->GetStorage();
        try {
            if (count <= M && n <= M) {
                mInlineCount = n;
            } else if (count <= M) {
                storage.AllocateBuffer(n * kElementSize);
                std::memcpy(static_cast<void*>(storage.GetTypedData()), mInline, count * kElementSize);
                mInlineCount = 0;
            } else if (n <= M) {
                std::memcpy(static_cast<void*>(mInline), storage.GetTypedData(), n * kElementSize);
                mInlineCount = n;
                storage.AllocateBuffer(0);
            } else {
                storage.Resize(n * kElementSize);
            }
        } catch (const std::bad_alloc&) {
            return E_FAIL;
        }
        return static_cast<ZEKRESULT>(n);
    }

    ZEKRESULT FillBytes(int value, std::uint32_t offset, int count) override
    {
        if (GetCount() > M) {
            return Base::FillBytes(value, offset, count);
        }
        return FillInline(value, offset, count, 1);
    }

    ZEKRESULT FillWords(int value, std::uint32_t offset, int count) override
    {
        if (GetCount() > M) {
            return Base::FillWords(value, offset, count);
        }
        return FillInline(value, offset, count, 2);
    }

private:
    // The buffer's range rules applied to the inline bytes in use: n receives
    // the number of units (bytes or words) to fill.
    bool InlineRange(std::uint32_t offset, int count, std::uint32_t unit, std::uint32_t& n) const
    {
        // Never beyond the inline storage, whatever the count says.
        const std::uint32_t size = std::min<std::uint32_t>(GetCount() * kElementSize, sizeof(mInline));
        if (count < 0) {
            if (offset > size) {
                return false;
            }
            n = (size - offset) / unit;
            return true;
        }
        if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count) * unit > size) {
            return false;
        }
        n = static_cast<std::uint32_t>(count);
        return true;
    }

    // Writes n units (1 or 2 bytes, low byte first) of value from the byte
    // offset into the inline storage.
    ZEKRESULT FillInline(int value, std::uint32_t offset, int count, std::uint32_t unit)
    {
        std::uint32_t n = 0;
        if (!InlineRange(offset, count, unit, n)) {
            return E_INVALIDARG;
        }
        const unsigned char pattern[2] = {static_cast<unsigned char>(value & 0xFF),
                                          static_cast<unsigned char>((value >> 8) & 0xFF)};
        auto* bytes = reinterpret_cast<unsigned char*>(mInline);
        const std::uint32_t end = offset + n * unit;
        for (std::uint32_t i = offset; i < end && i < sizeof(mInline); ++i) {
            bytes[i] = pattern[(i - offset) % unit];
        }
        return S_OK;
    }

    std::uint32_t mInlineCount = 0;
    T mInline[M] = {};
};

// At most N elements inside the object.
template <class T, std::uint32_t N>
class SimpleFixedArray : public IArray<T> {
    static_assert(N > 0, "a fixed array holds at least one element");

public:
    SimpleFixedArray() = default;

    std::uint32_t GetCount() const override { return mCount; }
    std::uint32_t GetMaxCount() const override { return N; }
    const T* GetData() const override { return mStorage; }
    T* GetData() override { return mStorage; }

    // The count becomes min(n, N); new elements keep what the storage held.
    ZEKRESULT SetCount(std::uint32_t n) override
    {
        mCount = std::min(n, N);
        return static_cast<ZEKRESULT>(mCount);
    }

    // The opened elements are not cleared.
    ZEKRESULT InsertSpace(std::uint32_t index, std::uint32_t n) override
    {
        if (n == 0) {
            return static_cast<ZEKRESULT>(mCount);
        }
        if (index > mCount || static_cast<std::uint64_t>(mCount) + n > N) {
            return E_INVALIDARG;
        }
        std::move_backward(mStorage + index, mStorage + mCount, mStorage + mCount + n);
        mCount += n;
        return static_cast<ZEKRESULT>(mCount);
    }

    ZEKRESULT RemoveAt(std::uint32_t index, std::uint32_t n) override
    {
        if (n == 0) {
            return static_cast<ZEKRESULT>(mCount);
        }
        if (static_cast<std::uint64_t>(index) + n > mCount) {
            return E_INVALIDARG;
        }
        std::move(mStorage + index + n, mStorage + mCount, mStorage + index);
        return SetCount(mCount - n);
    }

private:
    std::uint32_t mCount = 0;
    T mStorage[N] = {};
};

} // namespace ZEK
