#include "ZEKFramework/Utilities/RectList.h"

#include "ZEKFramework/Threading/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <utility>
#include <vector>

namespace ZEK {

namespace {

// Strict overlap of [a1, a2) and [b1, b2): touching intervals do not overlap.
bool IntervalsOverlap(std::int32_t a1, std::int32_t a2, std::int32_t b1, std::int32_t b2)
{
    return a1 < b1 ? b1 < a2 : a1 < b2;
}

bool RectsOverlap(const RectList::Rect& a, const RectList::Rect& b)
{
    return IntervalsOverlap(a.left, a.right, b.left, b.right) && IntervalsOverlap(a.top, a.bottom, b.top, b.bottom);
}

// Every thread keeps the nodes its lists give back in a free stack of its
// own, up to kKeptNodes, and takes new nodes from it first: taking and
// returning a node needs no lock. A node may be returned on another thread
// than the one that took it; it then joins that thread's stack. Each thread
// counts the nodes it took and returned; the live count is the sum over all
// threads.
class NodeCache {
public:
    static constexpr std::uint32_t kKeptNodes = 512;

    RectList::Node* Take()
    {
        RectList::Node* node = mFree;
        if (node) {
            mFree = node->next;
            --mFreeCount;
            *node = RectList::Node{};
        } else {
            node = new RectList::Node;
        }
        Count(mTaken);
        return node;
    }

    void Return(RectList::Node* node)
    {
        Count(mReturned);
        if (mFreeCount < kKeptNodes) {
            node->next = mFree;
            mFree = node;
            ++mFreeCount;
        } else {
            delete node;
        }
    }

    std::int64_t GetLiveCount() const
    {
        return mTaken.load(std::memory_order_relaxed) - mReturned.load(std::memory_order_relaxed);
    }

    ~NodeCache()
    {
        while (mFree) {
            delete std::exchange(mFree, mFree->next);
        }
    }

private:
    // Only the owning thread writes its counters; others only read them.
    static void Count(std::atomic<std::int64_t>& counter)
    {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    RectList::Node* mFree = nullptr;
    std::uint32_t mFreeCount = 0;
    std::atomic<std::int64_t> mTaken{0};
    std::atomic<std::int64_t> mReturned{0};
};

// The caches of the running threads and the live count of threads that have
// ended. Made on first use and never destroyed, so lists in static objects
// may still return their nodes while the process exits.
class NodeCaches {
public:
    static NodeCaches& Get()
    {
        static NodeCaches* caches = new NodeCaches;
        return *caches;
    }

    void Add(NodeCache* cache)
    {
        Mutex::Locker locker(&mMutex);
        mCaches.push_back(cache);
    }

    // Keeps the live count of an ending thread's cache.
    void Remove(NodeCache* cache)
    {
        Mutex::Locker locker(&mMutex);
        mEnded += cache->GetLiveCount();
        mCaches.erase(std::find(mCaches.begin(), mCaches.end(), cache));
    }

    // Nodes taken or returned by a thread whose cache has ended.
    void CountEnded(std::int64_t change)
    {
        Mutex::Locker locker(&mMutex);
        mEnded += change;
    }

    std::int64_t GetLiveCount()
    {
        Mutex::Locker locker(&mMutex);
        std::int64_t live = mEnded;
        for (const NodeCache* cache : mCaches) {
            live += cache->GetLiveCount();
        }
        return live;
    }

private:
    Mutex mMutex;
    std::vector<NodeCache*> mCaches;
    std::int64_t mEnded = 0;
};

// This thread's cache; null before its first node and after it has ended.
thread_local NodeCache* tCache = nullptr;
thread_local bool tCacheEnded = false;

// Ends this thread's cache with the thread (before the thread's static
// lists, on the main thread, are gone).
struct CacheOwner {
    NodeCache cache;

    CacheOwner() { NodeCaches::Get().Add(&cache); }
    ~CacheOwner()
    {
        NodeCaches::Get().Remove(&cache);
        tCache = nullptr;
        tCacheEnded = true;
    }
};

// This thread's cache; null once it has ended.
NodeCache* ThreadCache()
{
    if (tCache || tCacheEnded) {
        return tCache;
    }
    thread_local CacheOwner owner;
    tCache = &owner.cache;
    return tCache;
}

RectList::Node* TakeNode()
{
    if (NodeCache* cache = ThreadCache()) {
        return cache->Take();
    }
    RectList::Node* node = new RectList::Node;
    NodeCaches::Get().CountEnded(1);
    return node;
}

void ReturnNode(RectList::Node* node)
{
    if (NodeCache* cache = ThreadCache()) {
        cache->Return(node);
        return;
    }
    NodeCaches::Get().CountEnded(-1);
    delete node;
}

RectList::Node* NewNode(const RectList::Rect& r)
{
    RectList::Node* node = TakeNode();
    static_cast<RectList::Rect&>(*node) = r;
    return node;
}

// A rectangle edge rounded half away from zero; the caller keeps it in range.
std::int32_t RoundEdge(double v)
{
    return ToLongCoordinate(v);
}

// Truncation toward zero, held to the 32-bit range.
std::int32_t TruncateEdge(double v)
{
    if (!(v >= -2147483648.0)) {
        return INT32_MIN;
    }
    if (v > 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

RectList::RectList(const RectList& other)
{
    Node** link = &mHead;
    try {
        for (const Node* n = other.mHead; n; n = n->next) {
            *link = NewNode(*n);
            link = &(*link)->next;
        }
    } catch (...) {
        Clear();
        throw;
    }
}

RectList& RectList::operator=(const RectList& other)
{
    if (this != &other) {
        RectList copy(other);
        std::swap(mHead, copy.mHead);
    }
    return *this;
}

RectList::RectList(RectList&& other) noexcept : mHead(std::exchange(other.mHead, nullptr)) {}

RectList& RectList::operator=(RectList&& other) noexcept
{
    if (this != &other) {
        Clear();
        mHead = std::exchange(other.mHead, nullptr);
    }
    return *this;
}

RectList::~RectList()
{
    Clear();
}

void RectList::PushFront(const Rect& r)
{
    Node* node = NewNode(r);
    node->next = mHead;
    mHead = node;
}

void RectList::Unlink(Node* n, Node* prev)
{
    if (!prev && mHead != n) {
        prev = mHead;
        while (prev->next != n) {
            prev = prev->next;
        }
    }
    if (prev) {
        prev->next = n->next;
    } else {
        mHead = n->next;
    }
    n->next = nullptr;
}

void RectList::AddRect(const Rect& r)
{
    if (r.IsEmpty()) {
        return;
    }
    SubtractRect(r, nullptr);
    PushFront(r);
}

void RectList::AddRectXYWH(const RectT<double>& rect)
{
    Rect r;
    r.left = TruncateEdge(rect.x + 0.5);
    r.top = TruncateEdge(rect.y + 0.5);
    r.right = TruncateEdge(r.left + (rect.width + 0.5));
    r.bottom = TruncateEdge(r.top + (rect.height + 0.5));
    AddRect(r);
}

void RectList::SubtractRect(const Rect& r, RectList* overlaps)
{
    Node* prev = nullptr;
    Node* n = mHead;
    while (n) {
        Node* following = n->next;
        if (!RectsOverlap(*n, r)) {
            prev = n;
            n = following;
            continue;
        }
        // Cut away the parts of n outside r; they stay in the list ahead of
        // the walk and are not visited again.
        if (n->top < r.top) {
            PushFront({n->left, n->top, n->right, r.top});
            n->top = r.top;
        }
        if (r.bottom < n->bottom) {
            PushFront({n->left, r.bottom, n->right, n->bottom});
            n->bottom = r.bottom;
        }
        if (n->left < r.left) {
            PushFront({n->left, n->top, r.left, n->bottom});
            n->left = r.left;
        }
        if (r.right < n->right) {
            PushFront({r.right, n->top, n->right, n->bottom});
            n->right = r.right;
        }
        // n is now exactly the overlap.
        Unlink(n, prev);
        if (overlaps) {
            n->next = overlaps->mHead;
            overlaps->mHead = n;
        } else {
            ReturnNode(n);
        }
        n = following;
    }
}

void RectList::Subtract(const RectList& other, RectList* overlaps)
{
    if (&other == this) {
        // The list being walked would change underneath: walk a copy.
        const RectList copy(other);
        Subtract(copy, overlaps);
        return;
    }
    for (const Node* n = other.mHead; n; n = n->next) {
        SubtractRect(*n, overlaps);
    }
}

void RectList::Intersect(const RectList& other)
{
    RectList inside;
    Subtract(other, &inside);
    std::swap(mHead, inside.mHead);
}

void RectList::Append(const RectList& other)
{
    // Pushing at the head leaves the nodes still to be read untouched, so a
    // list may append itself.
    for (const Node* n = other.mHead; n; n = n->next) {
        PushFront(*n);
    }
}

void RectList::Offset(std::int32_t dx, std::int32_t dy)
{
    if (dx == 0 && dy == 0) {
        return;
    }
    for (Node* n = mHead; n; n = n->next) {
        n->left += dx;
        n->right += dx;
        n->top += dy;
        n->bottom += dy;
    }
}

bool RectList::GetBounds(Rect& bounds) const
{
    if (!mHead) {
        bounds = Rect{};
        return false;
    }
    bounds = *mHead;
    for (const Node* n = mHead->next; n; n = n->next) {
        bounds.left = std::min(bounds.left, n->left);
        bounds.top = std::min(bounds.top, n->top);
        bounds.right = std::max(bounds.right, n->right);
        bounds.bottom = std::max(bounds.bottom, n->bottom);
    }
    return true;
}

std::uint32_t RectList::GetCount() const
{
    std::uint32_t count = 0;
    for (const Node* n = mHead; n; n = n->next) {
        ++count;
    }
    return count;
}

void RectList::Normalize()
{
    if (!mHead || !mHead->next) {
        return;
    }

    // 1. Sort by top, keeping the order of equal tops.
    {
        Node* sorted = nullptr;
        Node* tail = nullptr;
        Node* n = mHead;
        while (n) {
            Node* following = n->next;
            if (!sorted || tail->top <= n->top) {
                n->next = nullptr;
                (tail ? tail->next : sorted) = n;
                tail = n;
            } else if (n->top < sorted->top) {
                n->next = sorted;
                sorted = n;
            } else {
                Node* at = sorted;
                while (at->next->top <= n->top) {
                    at = at->next;
                }
                n->next = at->next;
                at->next = n;
            }
            n = following;
        }
        mHead = sorted;
    }

    // 2. Cut the list into horizontal bands: every group of equal top is cut
    //    at the smallest bottom of the group, or at the next group's top when
    //    that is higher. The lower pieces go where the order by top keeps.
    for (Node* group = mHead; group;) {
        const std::int32_t top = group->top;
        std::int32_t line = group->bottom;
        Node* last = group;
        for (Node* n = group->next; n && n->top == top; n = n->next) {
            line = std::min(line, n->bottom);
            last = n;
        }
        if (last->next && last->next->top < line) {
            line = last->next->top;
        }
        // Every node after the group starts at the line or lower, so the
        // pieces go right after the group, in the group's order.
        Node* insertAfter = last;
        for (Node* n = group;; n = n->next) {
            if (n->bottom > line) {
                Node* piece = NewNode({n->left, line, n->right, n->bottom});
                n->bottom = line;
                piece->next = insertAfter->next;
                insertAfter->next = piece;
                insertAfter = piece;
            }
            if (n == last) {
                break;
            }
        }
        group = last->next;
    }

    // 3. Within each band: sort by left and join rectangles that touch.
    for (Node* band = mHead; band;) {
        const std::int32_t top = band->top;
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            Node* n = band;
            while (n->next && n->next->top == top) {
                Node* m = n->next;
                if (m->right == n->left || m->left == n->right) {
                    if (m->right == n->left) {
                        n->left = m->left;
                    } else {
                        n->right = m->right;
                    }
                    n->next = m->next;
                    ReturnNode(m);
                } else if (m->left < n->left) {
                    std::swap(static_cast<Rect&>(*n), static_cast<Rect&>(*m));
                    exchanged = true;
                    n = m;
                } else {
                    n = m;
                }
            }
        }
        Node* n = band;
        while (n->next && n->next->top == top) {
            n = n->next;
        }
        band = n->next;
    }

    // 4. Between neighbouring bands: a rectangle directly below one of the
    //    same width takes it over. Bands are runs of equal bottom here, since
    //    this step moves tops only.
    Node** upperLink = &mHead;
    while (*upperLink) {
        const std::int32_t upperBottom = (*upperLink)->bottom;
        Node** lowerLink = upperLink;
        while (*lowerLink && (*lowerLink)->bottom == upperBottom) {
            lowerLink = &(*lowerLink)->next;
        }
        Node* lowerFirst = *lowerLink;
        if (!lowerFirst) {
            break;
        }
        if (lowerFirst->top != upperBottom) {
            upperLink = lowerLink;
            continue;
        }
        const std::int32_t lowerBottom = lowerFirst->bottom;
        Node** link = upperLink;
        while (*link != lowerFirst) {
            Node* u = *link;
            bool merged = false;
            for (Node* b = lowerFirst; b && b->bottom == lowerBottom; b = b->next) {
                if (b->top == u->bottom && b->left == u->left && b->right == u->right) {
                    b->top = u->top;
                    *link = u->next;
                    ReturnNode(u);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                link = &u->next;
            }
        }
        upperLink = link;
    }
}

bool RectList::Intersects(const RectT<double>& rect, const PointT<double>& offset) const
{
    const double left = std::max(0.0, rect.x + offset.x);
    const double top = std::max(0.0, rect.y + offset.y);
    const double right = std::min(2147483647.0, rect.x + offset.x + rect.width);
    const double bottom = std::min(2147483647.0, rect.y + offset.y + rect.height);
    if (!(right - left > DBL_EPSILON) || !(bottom - top > DBL_EPSILON)) {
        return false;
    }
    const Rect r{RoundEdge(left), RoundEdge(top), RoundEdge(right), RoundEdge(bottom)};
    for (const Node* n = mHead; n; n = n->next) {
        if (RectsOverlap(*n, r)) {
            return true;
        }
    }
    return false;
}

void RectList::Clear()
{
    Node* n = std::exchange(mHead, nullptr);
    while (n) {
        Node* following = n->next;
        ReturnNode(n);
        n = following;
    }
}

std::uint32_t RectList::GetPoolLiveCount()
{
    return static_cast<std::uint32_t>(NodeCaches::Get().GetLiveCount());
}

} // namespace ZEK
