#include "ZEKFramework/Utilities/RectList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <latch>
#include <limits>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace ZEK;
using R = RectList::Rect;

namespace {

std::vector<R> Rects(const RectList& list)
{
    return std::vector<R>(list.begin(), list.end());
}

RectList Make(std::initializer_list<R> rects)
{
    RectList list;
    for (const R& r : rects) {
        list.AddRect(r);
    }
    return list;
}

// The set of covered unit cells inside a window, to compare areas exactly.
std::set<std::pair<int, int>> Cells(const RectList& list, int from = -5, int to = 45)
{
    std::set<std::pair<int, int>> cells;
    for (const R& r : list) {
        for (int y = std::max(r.top, from); y < std::min(r.bottom, to); ++y) {
            for (int x = std::max(r.left, from); x < std::min(r.right, to); ++x) {
                cells.insert({x, y});
            }
        }
    }
    return cells;
}

std::uint64_t Area(const RectList& list)
{
    std::uint64_t area = 0;
    for (const R& r : list) {
        area += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top);
    }
    return area;
}

bool Overlap(const R& a, const R& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool NoOverlaps(const RectList& list)
{
    const auto rects = Rects(list);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            if (Overlap(rects[i], rects[j])) {
                return false;
            }
        }
    }
    return true;
}

// Checks that the pool got every node back when a test's lists are gone.
class RectListTest : public ::testing::Test {
protected:
    void SetUp() override { mLiveAtStart = RectList::GetPoolLiveCount(); }
    void TearDown() override { EXPECT_EQ(RectList::GetPoolLiveCount(), mLiveAtStart) << "nodes not returned"; }

private:
    std::uint32_t mLiveAtStart = 0;
};

} // namespace

TEST_F(RectListTest, EmptyRectanglesAreIgnored)
{
    RectList list;
    list.AddRect({5, 5, 5, 10});
    list.AddRect({0, 10, 10, 10});
    list.AddRect({10, 0, 0, 10});
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(RectListTest, AddingARectangleInsideAnotherCutsTheOuterOneInFour)
{
    RectList list = Make({{0, 0, 30, 30}});
    const auto before = Cells(list);
    list.AddRect({10, 10, 20, 20});
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_TRUE(NoOverlaps(list));
    EXPECT_EQ(Cells(list), before);
    // The new rectangle is at the head.
    EXPECT_EQ(*list.begin(), (R{10, 10, 20, 20}));
}

TEST_F(RectListTest, TouchingRectanglesDoNotOverlap)
{
    RectList list = Make({{0, 0, 10, 10}});
    list.SubtractRect({10, 0, 20, 10});
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(*list.begin(), (R{0, 0, 10, 10}));
    list.AddRect({0, 10, 10, 20});
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(RectListTest, SubtractingFromTheMiddleLeavesFourPiecesAndMovesTheOverlap)
{
    RectList list = Make({{0, 0, 30, 30}});
    RectList removed;
    list.SubtractRect({10, 10, 20, 20}, &removed);
    const auto pieces = Rects(list);
    ASSERT_EQ(pieces.size(), 4u);
    // Above, below, left, right, each pushed at the head in that order.
    EXPECT_EQ(pieces[0], (R{20, 10, 30, 20}));
    EXPECT_EQ(pieces[1], (R{0, 10, 10, 20}));
    EXPECT_EQ(pieces[2], (R{0, 20, 30, 30}));
    EXPECT_EQ(pieces[3], (R{0, 0, 30, 10}));
    ASSERT_EQ(removed.GetCount(), 1u);
    EXPECT_EQ(*removed.begin(), (R{10, 10, 20, 20}));
}

TEST_F(RectListTest, SubtractCoveringEverythingEmptiesTheList)
{
    RectList list = Make({{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}});
    list.SubtractRect({-5, -5, 50, 50});
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(RectListTest, SubtractListUsesEveryRectangleOfTheOther)
{
    RectList list = Make({{0, 0, 40, 10}});
    RectList holes = Make({{5, 0, 10, 10}, {20, 0, 25, 10}});
    RectList removed;
    list.Subtract(holes, &removed);
    EXPECT_EQ(Area(list), 300u);
    EXPECT_EQ(Area(removed), 100u);
    EXPECT_TRUE(NoOverlaps(list));
    // Subtracting a list from itself leaves nothing and stays sound.
    list.Subtract(list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(RectListTest, IntersectKeepsOnlyTheCommonParts)
{
    RectList list = Make({{0, 0, 20, 20}, {30, 0, 40, 10}});
    RectList other = Make({{10, 10, 35, 30}});
    list.Intersect(other);
    EXPECT_EQ(Cells(list), Cells(Make({{10, 10, 20, 20}})));

    RectList self = Make({{0, 0, 5, 5}, {10, 10, 15, 15}});
    const auto before = Cells(self);
    self.Intersect(self);
    EXPECT_EQ(Cells(self), before);

    RectList none;
    self.Intersect(none);
    EXPECT_TRUE(self.IsEmpty());
}

TEST_F(RectListTest, AppendAddsCopiesWithoutRemovingOverlaps)
{
    RectList list = Make({{0, 0, 10, 10}});
    RectList other = Make({{5, 5, 15, 15}, {20, 20, 30, 30}});
    list.Append(other);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(other.GetCount(), 2u);
    EXPECT_EQ(Area(list), 300u);
    list.Append(list);
    EXPECT_EQ(list.GetCount(), 6u);
}

TEST_F(RectListTest, OffsetMovesEveryRectangle)
{
    RectList list = Make({{0, 0, 10, 10}, {20, 0, 30, 5}});
    list.Offset(3, -2);
    const auto rects = Rects(list);
    EXPECT_EQ(rects[0], (R{23, -2, 33, 3}));
    EXPECT_EQ(rects[1], (R{3, -2, 13, 8}));
}

TEST_F(RectListTest, BoundsCoverAllAndAreZeroForAnEmptyList)
{
    RectList list;
    R bounds{1, 2, 3, 4};
    EXPECT_FALSE(list.GetBounds(bounds));
    EXPECT_EQ(bounds, (R{0, 0, 0, 0}));
    list.AddRect({5, 7, 10, 9});
    list.AddRect({-3, 20, 1, 22});
    EXPECT_TRUE(list.GetBounds(bounds));
    EXPECT_EQ(bounds, (R{-3, 7, 10, 22}));
}

TEST_F(RectListTest, NormalizeJoinsNeighbours)
{
    const struct {
        std::vector<R> input;
        std::vector<R> expected;
    } cases[] = {
        {{{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {{{10, 0, 20, 10}, {0, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {{{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
        {{{0, 20, 10, 30}, {0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 30}}},
        {{{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 20, 20}}, {{0, 0, 20, 20}}},
        // Separate rectangles stay apart, sorted by top and then left.
        {{{30, 0, 40, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}, {30, 0, 40, 10}}},
        {{{0, 0, 10, 10}, {0, 11, 10, 20}}, {{0, 0, 10, 10}, {0, 11, 10, 20}}},
    };
    for (const auto& c : cases) {
        RectList list;
        for (const R& r : c.input) {
            list.AddRect(r);
        }
        list.Normalize();
        EXPECT_EQ(Rects(list), c.expected);
    }
}

TEST_F(RectListTest, NormalizeCutsIntoBandsWithoutChangingTheArea)
{
    // An L shape and a block that straddle each other's bands.
    RectList list = Make({{0, 0, 10, 30}, {10, 10, 30, 20}, {40, 5, 50, 25}});
    const auto before = Cells(list);
    list.Normalize();
    EXPECT_EQ(Cells(list), before);
    EXPECT_TRUE(NoOverlaps(list));
    // Bands: 0-5, 5-10, 10-20, 20-25, 25-30. In 10-20 the left column joins
    // the arm; the right block's band pieces join again into one.
    auto rects = Rects(list);
    auto byTopLeft = [](const R& a, const R& b) { return std::pair(a.top, a.left) < std::pair(b.top, b.left); };
    std::sort(rects.begin(), rects.end(), byTopLeft);
    EXPECT_EQ(rects, (std::vector<R>{{0, 0, 10, 10}, {40, 5, 50, 25}, {0, 10, 30, 20}, {0, 20, 10, 30}}));
}

TEST_F(RectListTest, NormalizeKeepsTheAreaOfScatteredRectangles)
{
    // A fixed pseudo-random field of rectangles.
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int round = 0; round < 50; ++round) {
        RectList list;
        for (int i = 0; i < 8; ++i) {
            const int left = next(30), top = next(30);
            list.AddRect({left, top, left + 1 + next(12), top + 1 + next(12)});
        }
        const auto before = Cells(list);
        list.Normalize();
        ASSERT_EQ(Cells(list), before) << "round " << round;
        ASSERT_TRUE(NoOverlaps(list)) << "round " << round;
    }
}

TEST_F(RectListTest, IntersectsTestsAMovedDoubleRectangle)
{
    RectList list = Make({{0, 0, 10, 10}, {20, 20, 30, 30}});
    const struct {
        RectT<double> rect;
        PointT<double> offset;
        bool expected;
    } cases[] = {
        {{5, 5, 2, 2}, {0, 0}, true},
        {{10, 0, 5, 5}, {0, 0}, false},         // touches the right edge only
        {{5, 5, 2, 2}, {10, 10}, false},        // moved into the gap
        {{5, 5, 2, 2}, {16, 16}, true},         // moved onto the second
        {{-20, -20, 20.6, 20.6}, {0, 0}, true}, // clipped to 0; right edge rounds to 1
        {{-20, -20, 20.4, 20.4}, {0, 0}, false},
        {{5, 5, 0, 5}, {0, 0}, false},     // width 0
        {{5, 5, 1e-17, 5}, {0, 0}, false}, // narrower than epsilon
        {{9.6, 0, 3, 3}, {0, 0}, false},   // left rounds to 10
        {{9.4, 0, 3, 3}, {0, 0}, true},
        {{0, 0, 3e10, 3e10}, {0, 0}, true}, // held to the largest int
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.Intersects(c.rect, c.offset), c.expected)
            << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height << " + " << c.offset.x;
    }
    EXPECT_FALSE(RectList().Intersects({0, 0, 10, 10}, {0, 0}));
}

TEST_F(RectListTest, AddRectXYWHRoundsToWholePixels)
{
    RectList list;
    list.AddRectXYWH({0.4, 0.6, 10.5, 0.4}); // left 0, top 1, right 11, bottom 1: empty
    EXPECT_TRUE(list.IsEmpty());
    list.AddRectXYWH({0.4, 0.6, 10.5, 2.4});
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(*list.begin(), (R{0, 1, 11, 3}));
    list.Clear();
    list.AddRectXYWH({-0.4, 1.5, 2.0, 2.0});
    EXPECT_EQ(*list.begin(), (R{0, 2, 2, 4}));
}

TEST_F(RectListTest, CopiesOwnTheirNodesInTheSameOrder)
{
    RectList list = Make({{0, 0, 10, 10}, {20, 0, 30, 10}});
    RectList copy(list);
    EXPECT_EQ(Rects(copy), Rects(list));
    copy.Offset(1, 1);
    EXPECT_EQ(Rects(list)[0], (R{20, 0, 30, 10}));
    RectList assigned;
    assigned = list;
    EXPECT_EQ(Rects(assigned), Rects(list));
    RectList moved(std::move(assigned));
    EXPECT_EQ(moved.GetCount(), 2u);
    EXPECT_TRUE(assigned.IsEmpty());
}

TEST_F(RectListTest, PoolServesMoreThanItsBlockFromTheHeap)
{
    const std::uint32_t before = RectList::GetPoolLiveCount();
    {
        RectList list;
        for (int i = 0; i < 1200; ++i) {
            list.AddRect({i * 2, 0, i * 2 + 1, 1});
        }
        EXPECT_EQ(list.GetCount(), 1200u);
        EXPECT_EQ(RectList::GetPoolLiveCount(), before + 1200u);
        // Return some and take again: pooled and heap nodes mix.
        list.SubtractRect({0, 0, 1000, 1});
        for (int i = 0; i < 500; ++i) {
            list.AddRect({i * 2, 5, i * 2 + 1, 6});
        }
        EXPECT_EQ(list.GetCount(), 1200u);
        EXPECT_EQ(RectList::GetPoolLiveCount(), before + 1200u);
    }
    EXPECT_EQ(RectList::GetPoolLiveCount(), before);
}

// Lists on several threads take their nodes from one pool: nodes held on other
// threads count as live everywhere, a list may end on another thread than the
// one that built it, and lists changing at once keep their own rectangles (a
// node handed to two lists would show a rectangle of another thread's row; a
// lost return shows in the fixture's count of live nodes).
TEST_F(RectListTest, ListsOnSeveralThreadsShareThePool)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    constexpr std::uint32_t kRowLength = 20;
    const std::uint32_t before = RectList::GetPoolLiveCount();
    std::latch built(kThreads);
    std::latch counted(1);
    std::atomic<int> wrongLists{0};
    std::vector<RectList> handedOver(kThreads);
    std::vector<std::vector<R>> rows(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Separate rectangles in a row of the thread's own, left to right.
        for (std::uint32_t i = 0; i < kRowLength; ++i) {
            rows[t].push_back({static_cast<int>(i) * 10, t * 10, static_cast<int>(i) * 10 + 5, t * 10 + 5});
        }
        threads.emplace_back([t, &built, &counted, &wrongLists, &handedOver, &rows] {
            const std::vector<R>& row = rows[t];
            RectList held;
            for (const R& r : row) {
                held.AddRect(r);
            }
            built.count_down();
            counted.wait();
            const auto byLeft = [](const R& a, const R& b) { return a.left < b.left; };
            for (int round = 0; round < kRounds; ++round) {
                RectList list;
                for (const R& r : row) {
                    list.AddRect(r);
                }
                RectList other = list;
                other.Intersect(list);
                list.Normalize();
                std::vector<R> intersected = Rects(other);
                std::sort(intersected.begin(), intersected.end(), byLeft);
                if (Rects(list) != row || intersected != row) {
                    wrongLists.fetch_add(1);
                }
            }
            handedOver[t] = std::move(held);
        });
    }
    built.wait();
    EXPECT_EQ(RectList::GetPoolLiveCount(), before + kThreads * kRowLength);
    counted.count_down();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrongLists.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        handedOver[t].Normalize();
        EXPECT_EQ(Rects(handedOver[t]), rows[t]) << "thread " << t;
    }
    // The lists built on the other threads give their nodes back here.
    handedOver.clear();
}

// A list that outlives its thread's store of free nodes (a thread-local list
// made before the thread's first node, so ended after the store) still gives
// its nodes back, and they count as returned.
TEST_F(RectListTest, AListEndingAfterItsThreadsFreeNodesGivesItsNodesBack)
{
    const std::uint32_t before = RectList::GetPoolLiveCount();
    std::thread([before] {
        thread_local RectList late;
        late.AddRect({0, 0, 5, 5});
        late.AddRect({10, 0, 15, 5});
        EXPECT_EQ(RectList::GetPoolLiveCount(), before + 2u);
    }).join();
}
