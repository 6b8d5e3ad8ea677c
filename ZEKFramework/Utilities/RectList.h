// A set of integer rectangles held in a singly linked list: the invalid region
// of a window, the regions of looks and the hit areas of controls. Each thread
// keeps the nodes its lists give back and hands them out again, without a
// lock.
#pragma once

#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ZEK {

class RectList {
public:
    // An integer rectangle by its edges; right and bottom are exclusive.
    struct Rect {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;

        bool IsEmpty() const { return left >= right || top >= bottom; }
        bool operator==(const Rect&) const = default;
    };

    struct Node : Rect {
        Node* next = nullptr;
    };

    // Walks the rectangles in list order.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Rect;
        using difference_type = std::ptrdiff_t;
        using pointer = const Rect*;
        using reference = const Rect&;

        ConstIterator() = default;
        explicit ConstIterator(const Node* node) : mNode(node) {}
        reference operator*() const { return *mNode; }
        pointer operator->() const { return mNode; }
        ConstIterator& operator++()
        {
            mNode = mNode->next;
            return *this;
        }
        ConstIterator operator++(int)
        {
            ConstIterator old = *this;
            mNode = mNode->next;
            return old;
        }
        bool operator==(const ConstIterator&) const = default;

    private:
        const Node* mNode = nullptr;
    };

    RectList() = default;
    // Copies hold their own nodes, in the same order.
    RectList(const RectList& other);
    RectList& operator=(const RectList& other);
    RectList(RectList&& other) noexcept;
    RectList& operator=(RectList&& other) noexcept;
    ~RectList();

    // Adds r after removing every part of the list it covers; empty r is ignored.
    void AddRect(const Rect& r);
    // Adds the rectangle x, y, width, height rounded to whole pixels.
    void AddRectXYWH(const RectT<double>& rect);
    // Removes r; the removed parts move into overlaps when it is given.
    void SubtractRect(const Rect& r, RectList* overlaps = nullptr);
    // SubtractRect for every rectangle of other, in other's order.
    void Subtract(const RectList& other, RectList* overlaps = nullptr);
    // Keeps only the parts that lie inside other.
    void Intersect(const RectList& other);
    // Adds copies of other's rectangles without removing overlaps.
    void Append(const RectList& other);
    void Offset(std::int32_t dx, std::int32_t dy);
    // The bounding rectangle; false and all zeros for an empty list.
    bool GetBounds(Rect& bounds) const;
    std::uint32_t GetCount() const;
    bool IsEmpty() const { return mHead == nullptr; }
    // Rewrites the list into horizontal bands sorted by left, joining
    // rectangles that touch; the covered area stays the same.
    void Normalize();
    // Whether rect (x, y, width, height) moved by offset overlaps the list.
    bool Intersects(const RectT<double>& rect, const PointT<double>& offset) const;
    // Gives every node back.
    void Clear();

    const Node* GetHead() const { return mHead; }
    ConstIterator begin() const { return ConstIterator(mHead); }
    ConstIterator end() const { return ConstIterator(); }

    // Nodes taken by the lists of every thread and not yet returned
    // (diagnostics).
    static std::uint32_t GetPoolLiveCount();

private:
    void PushFront(const Rect& r);
    // Unlinks n, whose predecessor is prev (null when unknown).
    void Unlink(Node* n, Node* prev);

    Node* mHead = nullptr;
};

} // namespace ZEK
