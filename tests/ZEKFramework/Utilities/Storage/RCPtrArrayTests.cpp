/*
 * Checks the arrays of reference-counted pointers by what happens to the items stored in them. The
 * items log their id when destroyed, so a test can compare the ids still in the array, the
 * reference counts, and the order of destruction. The log is shared by the whole file and emptied
 * before each test. Many tests let the helper vector go out of scope first, which leaves the array
 * as sole owner and makes a lost or doubled reference visible in the log.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace StorageTest {

using namespace ZEK;
using ZEK::Test::IsExceptionText;

// Ids of destroyed items, in order.
std::vector<int> gDestroyed;

// The destructor is the only place that writes to the log, so an id appears at the moment the last
// reference to its object goes, and once per object.
class LItem : public LRefCountedObject {
public:
    explicit LItem(int id) : mId(id) {}
    ~LItem() override { gDestroyed.push_back(mId); }
    int GetId() const { return mId; }
    void SetId(int id) { mId = id; }

private:
    int mId;
};

using ItemRCPtr = RCPtr<LItem>;
using ConstItemRCPtr = ConstRCPtr<LItem>;

class RCPtrArrayTest : public ::testing::Test {
protected:
    // Items still held when a test body ends log their ids after its last check; without this they
    // would show up in the next test.
    void SetUp() override { gDestroyed.clear(); }

    // Items 0 .. n-1, each held only by the test's vector.
    std::vector<ItemRCPtr> MakeItems(int n)
    {
        std::vector<ItemRCPtr> items;
        for (int i = 0; i < n; ++i) {
            // A new item ends with a count of 1, held by the vector. The counts expected below are
            // therefore 1 plus the number of array slots and out pointers holding the item.
            items.emplace_back(new LItem(i));
        }
        return items;
    }

    // Gives the ids in array order, with -1 for a null element, which no item made by MakeItems
    // can have. Elements are bound by reference, so reading them leaves the counts alone.
    template <class A>
    static std::vector<int> Ids(const A& array)
    {
        std::vector<int> ids;
        for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
            const auto& p = *array.ItemAt(i);
            ids.push_back(p ? p->GetId() : -1);
        }
        return ids;
    }
};

TEST_F(RCPtrArrayTest, StartsWithNullElementsAndGrowsWithNulls)
{
    ConstRCPtrArray<LItem> array(3);
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(Ids(array), (std::vector<int>{-1, -1, -1}));
    // SetCount returns the new count on success, not S_OK.
    EXPECT_EQ(array.SetCount(5), 5);
    EXPECT_EQ(Ids(array), (std::vector<int>{-1, -1, -1, -1, -1}));

    ConstRCPtrArray<LItem, 16, 16> reserved(0, 8);
    EXPECT_EQ(reserved.GetCount(), 0u);
    // An empty array starts its walk at a null item, even though the constructor was also given an
    // 8.
    EXPECT_EQ(reserved.Begin().item, nullptr);
}

TEST_F(RCPtrArrayTest, InsertAtTakesOneReferenceAndReturnsTheIndex)
{
    auto items = MakeItems(3);
    ConstRCPtrArray<LItem> array;
    EXPECT_EQ(array.InsertAt(0, items[0]), 0);
    EXPECT_EQ(array.InsertAt(1, items[2]), 1) << "at the count: appends";
    EXPECT_EQ(array.InsertAt(1, items[1]), 1);
    // The count is 3 here, so index 3 would still append, while 4 would leave a gap and is
    // refused.
    EXPECT_EQ(array.InsertAt(4, items[1]), E_INVALIDARG);
    EXPECT_EQ(Ids(array), (std::vector<int>{0, 1, 2}));
    // One reference from the vector and one from the array; the refused insert took none. The Add
    // below puts the same item in a second slot and brings the count to 3.
    EXPECT_EQ(items[1]->GetRefCount(), 2);
    EXPECT_EQ(array.Add(items[1]), 3);
    EXPECT_EQ(items[1]->GetRefCount(), 3);
}

TEST_F(RCPtrArrayTest, InsertAtCopiesAnElementOfTheSameArray)
{
    auto items = MakeItems(2);
    ConstRCPtrArray<LItem> array;
    array.Add(items[0]);
    array.Add(items[1]);
    // The array is now the sole owner, so a reference dropped during the insert would destroy an
    // item and show in the log.
    items.clear();
    // The growth moves the block the value lives in.
    EXPECT_EQ(array.InsertAt(0, *array.GetAt(1)), 0);
    EXPECT_EQ(Ids(array), (std::vector<int>{1, 0, 1}));
    // The two references are slots 0 and 2 of the array; the vector no longer holds one.
    EXPECT_EQ((*array.GetAt(0))->GetRefCount(), 2);
    EXPECT_TRUE(gDestroyed.empty());
}

TEST_F(RCPtrArrayTest, InsertSpaceOpensNullsInTheMiddle)
{
    auto items = MakeItems(3);
    RCPtrArray<LItem> array;
    for (auto& item : items) {
        array.Add(item);
    }
    // The result is the new count, 3 + 2 = 5, not the index of the gap.
    EXPECT_EQ(array.InsertSpace(1, 2), 5);
    EXPECT_EQ(Ids(array), (std::vector<int>{0, -1, -1, 1, 2}));
    EXPECT_EQ(array.InsertSpace(6, 1), E_INVALIDARG);
    // With nothing to insert the index is not held against the caller: 6 is past the count of 5,
    // yet the unchanged count comes back.
    EXPECT_EQ(array.InsertSpace(6, 0), 5);
    for (auto& item : items) {
        // Shifting the elements behind the gap moves their pointers and neither adds nor drops a
        // reference.
        EXPECT_EQ(item->GetRefCount(), 2);
    }
}

TEST_F(RCPtrArrayTest, RemoveItemHandsTheReferenceOver)
{
    auto items = MakeItems(3);
    ConstRCPtrArray<LItem> array;
    for (auto& item : items) {
        array.Add(item);
    }
    // out starts out holding another item, which makes three owners: the vector, the array and
    // out. The removal must release that old reference as well as fill out.
    ConstItemRCPtr out = items[2];
    EXPECT_EQ(items[2]->GetRefCount(), 3);
    // The result is the number of elements left.
    EXPECT_EQ(array.RemoveItem(1, out), 2);
    EXPECT_EQ(out.Get(), items[1].Get());
    EXPECT_EQ(items[1]->GetRefCount(), 2) << "the array's reference moved to out";
    EXPECT_EQ(items[2]->GetRefCount(), 2) << "out let go of what it held";
    EXPECT_EQ(Ids(array), (std::vector<int>{0, 2}));
}

TEST_F(RCPtrArrayTest, RemoveItemPastTheEndThrowsAndChangesNothing)
{
    auto items = MakeItems(2);
    RCPtrArray<LItem> array;
    array.Add(items[0]);
    ConstItemRCPtr constOut = items[1];
    ItemRCPtr out = items[1];
    // function is the qualified name expected in the exception text. RemoveAt is expected to
    // report RemoveItem of the read-only class, even when called on the modifiable one.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* function;
    };
    const Case cases[] = {
        {"read-only view", [&] { array.RemoveItem(1, constOut); },
         "ZEK::ConstRCPtrArray<StorageTest::LItem,1,0>::RemoveItem"},
        {"modifiable view", [&] { array.RemoveItem(1, out); }, "ZEK::RCPtrArray<StorageTest::LItem,1,0>::RemoveItem"},
        {"RemoveAt reports the read-only view", [&] { array.RemoveAt(1, 1); },
         "ZEK::ConstRCPtrArray<StorageTest::LItem,1,0>::RemoveItem"},
    };
    // The cases share one array and the same out pointers. That works because a failed call leaves
    // them as they were, which the checks after the catch confirm for each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(IsExceptionText(e.what(), "Out of Range", {}, c.function,
                                        "ZEKFramework/Utilities/Storage/RCPtrArray.h"));
        }
        EXPECT_EQ(Ids(array), (std::vector<int>{0}));
        EXPECT_EQ(out.Get(), items[1].Get());
        EXPECT_EQ(constOut.Get(), items[1].Get());
        EXPECT_EQ(items[0]->GetRefCount(), 2);
    }
}

TEST_F(RCPtrArrayTest, RemoveAtReleasesFirstToLastAndStopsAtTheFirstBadIndex)
{
    RCPtrArray<LItem> array;
    {
        auto items = MakeItems(5);
        for (auto& item : items) {
            array.Add(item);
        }
    }
    // The vector is gone by now, so removing an element destroys its item at once. Five elements
    // less two gives the returned 3.
    EXPECT_EQ(array.RemoveAt(1, 2), 3);
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2}));
    // A length of 0 is accepted at an index equal to the count and removes nothing.
    EXPECT_EQ(array.RemoveAt(3, 0), 3);
    gDestroyed.clear();
    // The array holds 0, 3, 4. Indexes 1 and 2 exist and are released, and only then does the
    // missing third element raise the exception, so a caller that catches it finds a shorter
    // array.
    EXPECT_THROW(array.RemoveAt(1, 5), std::out_of_range);
    EXPECT_EQ(gDestroyed, (std::vector<int>{3, 4})) << "the elements before the bad index are gone";
    EXPECT_EQ(Ids(array), (std::vector<int>{0}));
}

// Long runs leave the array in several steps; the order of the releases and
// the elements kept on both sides do not show the steps.
TEST_F(RCPtrArrayTest, RemoveAtOfALongRunKeepsOrderAndNeighbours)
{
    RCPtrArray<LItem> array;
    {
        auto items = MakeItems(700);
        for (auto& item : items) {
            array.Add(item);
        }
    }
    EXPECT_EQ(array.RemoveAt(5, 690), 10);
    // Starting at 5, the 690 released ids run from 5 to 694, which leaves five elements on either
    // side.
    std::vector<int> released(690);
    std::iota(released.begin(), released.end(), 5);
    EXPECT_EQ(gDestroyed, released);
    EXPECT_EQ(Ids(array), (std::vector<int>{0, 1, 2, 3, 4, 695, 696, 697, 698, 699}));
    gDestroyed.clear();
    // Ten elements are left, so only indexes 8 and 9 exist, holding 698 and 699; both go before
    // the throw.
    EXPECT_THROW(array.RemoveAt(8, 600), std::out_of_range);
    EXPECT_EQ(gDestroyed, (std::vector<int>{698, 699}));
}

// A run leaves the array in one step before its first element is released:
// each release sees the array as the whole removal leaves it. (Step by step,
// the rest of the array moved and its block shrank once per step, which made
// emptying a long look list take time that grew with the square of its
// length.)
TEST_F(RCPtrArrayTest, EachReleaseSeesTheArrayWithoutTheWholeRun)
{
    struct Case {
        const char* name;
        std::uint32_t length;
        std::function<void(LRCPtrArray<LItem>&)> remove;
        // Count after the removal, and also the count each destructor must see. For the first case
        // 5 elements stay in front and 2000 - 1995 = 5 behind.
        std::uint32_t left;
    };
    const Case cases[] = {
        {"a run in the middle", 2000, [](LRCPtrArray<LItem>& a) { a.RemoveAt(5, 1990); }, 10},
        {"a run to the end", 2000, [](LRCPtrArray<LItem>& a) { a.RemoveAt(300, 1700); }, 300},
        {"shrunk", 5000, [](LRCPtrArray<LItem>& a) { a.SetCount(1); }, 1},
        {"emptied", 70000, [](LRCPtrArray<LItem>& a) { a.SetCount(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Elements kept by the previous case logged their ids when its array was destroyed at the
        // end of that pass.
        gDestroyed.clear();
        // Outlives the array, whose last elements go with it.
        std::vector<std::uint32_t> seen;
        // Made with all its elements at once: adding them one by one grows
        // the block one slot at a time, which under the sanitizers copies and
        // maps it anew each time.
        const RCPtr<LRCPtrArray<LItem>> array(new LRCPtrArray<LItem>(c.length));
        // Notes the array's count from inside its own destructor, which runs before the base class
        // logs the id. It keeps plain references, so the array and the vector must both outlive
        // it.
        class Watched : public LItem {
        public:
            Watched(int id, const LRCPtrArray<LItem>& array, std::vector<std::uint32_t>& seen)
                : LItem(id), mArray(array), mSeen(seen)
            {
            }
            ~Watched() override { mSeen.push_back(mArray.GetCount()); }

        private:
            const LRCPtrArray<LItem>& mArray;
            std::vector<std::uint32_t>& mSeen;
        };
        // The slots exist already and hold null, so assigning through ItemAt fills them without
        // changing the count.
        for (std::uint32_t i = 0; i < c.length; ++i) {
            *array->ItemAt(i) = ItemRCPtr(new Watched(static_cast<int>(i), *array, seen));
        }
        c.remove(*array);
        ASSERT_EQ(seen.size(), c.length - c.left);
        // A removal that shrank the array step by step would leave larger counts in the list, and
        // fewer entries would match.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.left), static_cast<std::ptrdiff_t>(seen.size()));
        EXPECT_TRUE(std::is_sorted(gDestroyed.begin(), gDestroyed.end()));
    }
}

TEST_F(RCPtrArrayTest, TakeLastHandsOutTheLastElement)
{
    auto items = MakeItems(2);
    ConstRCPtrArray<LItem> array;
    array.Add(items[0]);
    ConstItemRCPtr out = items[1];
    // The result is the count after the removal, here 0.
    EXPECT_EQ(array.TakeLast(out), 0);
    EXPECT_EQ(out.Get(), items[0].Get());
    EXPECT_EQ(items[0]->GetRefCount(), 2);
    EXPECT_EQ(items[1]->GetRefCount(), 1);
    EXPECT_EQ(array.TakeLast(out), E_FAIL);
    EXPECT_TRUE(out.IsNull()) << "out is emptied even when there is nothing to take";
    // The failed call emptied out, which dropped the reference it had taken over from the array.
    EXPECT_EQ(items[0]->GetRefCount(), 1);

    RCPtrArray<LItem> modifiable;
    ItemRCPtr modifiableOut = items[1];
    EXPECT_EQ(modifiable.TakeLast(modifiableOut), E_FAIL);
    EXPECT_TRUE(modifiableOut.IsNull());
}

TEST_F(RCPtrArrayTest, SwapExchangesPointersWithoutCounting)
{
    auto items = MakeItems(2);
    // The array offers Swap through a read-only and a modifiable interface; each pass calls one of
    // them on a fresh array.
    for (int view = 0; view < 2; ++view) {
        RCPtrArray<LItem> array;
        array.Add(items[0]);
        array.Add(items[1]);
        ZEKRESULT result = view == 0 ? static_cast<IArray<ConstItemRCPtr>&>(array).Swap(0, 1)
                                     : static_cast<IArray<ItemRCPtr>&>(array).Swap(0, 1);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(Ids(array), (std::vector<int>{1, 0}));
        EXPECT_EQ(items[0]->GetRefCount(), 2);
        // An index equal to the count is refused in either position.
        EXPECT_EQ(array.Swap(0, 2), E_INVALIDARG);
        EXPECT_EQ(array.Swap(2, 0), E_INVALIDARG);
    }
}

TEST_F(RCPtrArrayTest, DestroyingReleasesEveryElementOnceFirstToLast)
{
    {
        ConstRCPtrArray<LItem> array;
        auto items = MakeItems(4);
        for (auto& item : items) {
            array.Add(item);
        }
        // Item 0 now sits in the first and the last slot, so it dies only when the last slot is
        // released, hence 1, 2, 3, 0. The null opened below must be passed over.
        array.Add(items[0]);
        array.InsertSpace(2, 1);
        items.clear();
        EXPECT_TRUE(gDestroyed.empty());
    }
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(RCPtrArrayTest, SetCountShrinkingReleasesTheTail)
{
    RCPtrArray<LItem, 16, 16> array;
    {
        auto items = MakeItems(4);
        for (auto& item : items) {
            array.Add(item);
        }
    }
    EXPECT_EQ(array.SetCount(1), 1);
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array.Clear(), S_OK);
    // The log was not cleared in between, so 0 follows the tail released by SetCount.
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(RCPtrArrayTest, AppendAndAssignTakeOneReferencePerElement)
{
    auto items = MakeItems(2);
    RCPtrArray<LItem> source;
    source.Add(items[0]);
    source.Add(items[1]);

    RCPtrArray<LItem> target;
    EXPECT_EQ(target.AppendArray(source), 2);
    EXPECT_EQ(target.AppendItems(source), 4);
    EXPECT_EQ(Ids(target), (std::vector<int>{0, 1, 0, 1}));
    // One reference each from the vector and source, and two from target, which took the items
    // twice.
    EXPECT_EQ(items[0]->GetRefCount(), 4);

    ConstRCPtrArray<LItem> readOnly;
    // This array holds pointers to const, so it reads source through its read-only view, which the
    // cast selects.
    EXPECT_EQ(readOnly.AppendArray(static_cast<const IConstIterable<ConstItemRCPtr>&>(source)), 2);
    EXPECT_EQ(readOnly.AppendArray(readOnly), 4) << "appending to itself";
    // Vector 1, source 1, target 2 and readOnly 2 make 6. Appending to itself must stop at the
    // original two elements.
    EXPECT_EQ(items[1]->GetRefCount(), 6);

    EXPECT_EQ(target.Assign(source), 2);
    EXPECT_EQ(readOnly.Assign(readOnly), 4);
    // Assign cut target back to one reference, so 6 becomes 5; assigning readOnly to itself kept
    // its two.
    EXPECT_EQ(items[1]->GetRefCount(), 5);
}

TEST_F(RCPtrArrayTest, StoringAnUnshareableObjectStoresItsCopy)
{
    ConstRCPtr<LIBuffer> buffer = CreateStringBuffer(3, 0, true);
    // Marked through a cast because the buffer is held by a pointer to const. From here on a store
    // may not add a reference to this object.
    const_cast<LIBuffer*>(buffer.Get())->SetUnshareable(true);
    ConstRCPtrArray<LIBuffer> array;
    EXPECT_EQ(array.Add(buffer), 0);
    ASSERT_TRUE(*array.GetAt(0));
    EXPECT_NE(array.GetAt(0)->Get(), buffer.Get());
    EXPECT_EQ(buffer->GetRefCount(), 1);
}

TEST_F(RCPtrArrayTest, ModifiableViewGivesWritableElements)
{
    auto items = MakeItems(1);
    RCPtrArray<LItem> array;
    array.Add(items[0]);
    (*array.GetAt(0))->SetId(7);
    EXPECT_EQ(items[0]->GetId(), 7);
    *array.ItemAt(0) = ItemRCPtr(new LItem(8));
    // Overwriting the slot released the array's reference to the old item and left the vector's.
    EXPECT_EQ(items[0]->GetRefCount(), 1);

    std::vector<int> walked;
    const IConstIterable<ConstItemRCPtr>& readOnly = array;
    // The walk is driven by hand: Advance gives the next item for the cursor's own step, and the
    // loop stops when that equals the item of REnd.
    for (auto cursor = readOnly.RBegin(); cursor.item != readOnly.REnd().item;
         cursor.item = readOnly.Advance(cursor, cursor.step)) {
        walked.push_back((*readOnly.Deref(cursor))->GetId());
    }
    EXPECT_EQ(walked, (std::vector<int>{8}));
}

TEST_F(RCPtrArrayTest, GrowthThatCannotBeMadeFails)
{
    auto items = MakeItems(1);
    RCPtrArray<LItem> array;
    array.Add(items[0]);
    // 0x80000000 is one above the largest signed 32-bit value. The insert below reaches the same
    // total from the other side: 1 element plus 0x7FFFFFFF.
    EXPECT_EQ(array.SetCount(0x80000000u), E_FAIL);
    EXPECT_EQ(array.InsertSpace(0, 0x7FFFFFFFu), E_FAIL);
    EXPECT_EQ(Ids(array), (std::vector<int>{0}));
}

TEST_F(RCPtrArrayTest, SortMovesPointersWithoutCounting)
{
    auto items = MakeItems(4);
    RCPtrArray<LItem> array;
    for (int i : {2, 0, 3, 1}) {
        array.Add(items[i]);
    }
    // The second argument is how many elements take part; asking for 5 of 4 throws, as checked
    // below.
    ArrayUtils::Sort(array, 4, [](const ItemRCPtr& a, const ItemRCPtr& b) { return a->GetId() < b->GetId(); });
    EXPECT_EQ(Ids(array), (std::vector<int>{0, 1, 2, 3}));
    for (auto& item : items) {
        EXPECT_EQ(item->GetRefCount(), 2);
    }
    EXPECT_THROW(ArrayUtils::Sort(array, 5, [](const ItemRCPtr&, const ItemRCPtr&) { return false; }),
                 std::out_of_range);

    ArrayBuffer<unsigned int> order;
    ArrayUtils::SortIndecies(array, 4, order,
                             [](const ItemRCPtr& a, const ItemRCPtr& b) { return a->GetId() > b->GetId(); });
    // order receives positions, not items. The array is already ascending and this comparison is
    // descending, so position 3 comes first and 0 last.
    EXPECT_EQ(*order.GetAt(0), 3u);
    EXPECT_EQ(*order.GetAt(3), 0u);
}

TEST_F(RCPtrArrayTest, SharedArrayIsNamedTaggedAndReleasesEverything)
{
    {
        RCPtr<LRCPtrArray<LItem>> shared(new LRCPtrArray<LItem>());
        shared->SetName(WString("looks"));
        EXPECT_EQ(shared->ToString(), WString("looks"));
        shared->SetTag(ConstRCPtr<LRefCountedObject>(new LItem(100)));
        shared->Add(ItemRCPtr(new LItem(1)));
        shared->Add(ItemRCPtr(new LItem(2)));
        RCPtr<LRCPtrArray<LItem>> second = shared;
        EXPECT_EQ(shared->GetRefCount(), 2);
        // Only one of two owners lets go, so the array and its elements live on through second.
        shared = nullptr;
        EXPECT_TRUE(gDestroyed.empty());
    }
    // The elements go first, in order, and the tag after them.
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2, 100}));
}

TEST_F(RCPtrArrayTest, NullPointerIsOneEmptyObjectPerType)
{
    EXPECT_TRUE(NullRCPtr<LItem>.IsNull());
    // Each use of the template for one type must name the same object, so references to it stay
    // comparable by address.
    EXPECT_EQ(&NullRCPtr<LItem>, &NullRCPtr<LItem>);
    ConstItemRCPtr copy = NullRCPtr<LItem>;
    EXPECT_TRUE(copy.IsNull());
}

} // namespace StorageTest
