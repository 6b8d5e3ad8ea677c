/*
 * Runs one set of typed tests over the growing, inline and fixed-size arrays, then tests for each
 * kind where their results differ, and last the sorting helpers. Small helpers fill an array from
 * integers and read it back as integers, so one expected list serves every element type. The
 * shared tests cover cursors, swapping, appending, assigning and removing. The separate ones
 * matter most when changing a return value, because a successful insert gives an index in one kind
 * and a count in another, and a bad index throws in one and returns an error in another.
 */
#include "Support/ExceptionTextCheck.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ZEK;

// Empties the array first, so a test can refill one it has already used. The result of Add is not
// checked, so a fixed-size array must not be given more values than it holds.
template <class A>
void Fill(A& array, std::initializer_list<int> values)
{
    array.SetCount(0);
    for (int v : values) {
        array.Add(static_cast<typename A::ValueType>(v));
    }
}

template <class A>
std::vector<int> Values(const A& array)
{
    std::vector<int> out;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        out.push_back(static_cast<int>(*array.ItemAt(i)));
    }
    return out;
}

// Walks an array through its cursors the way callers do: GetCount() steps,
// reading Deref and advancing by the cursor's step.
template <class T>
std::vector<int> Walk(const IConstIterable<T>& array, bool backwards)
{
    std::vector<int> out;
    // Both cursors carry their own step, so the same loop walks up from the first element or down
    // from the last.
    auto cursor = backwards ? array.RBegin() : array.Begin();
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        out.push_back(static_cast<int>(*array.Deref(cursor)));
        // Advance returns only the new item pointer, so the cursor keeps its container and its
        // step.
        cursor.item = array.Advance(cursor, cursor.step);
    }
    return out;
}

// Behaviour every value array shares.
template <class A>
class AnyArrayTest : public ::testing::Test {};

using AllArrays = ::testing::Types<Array<int>, ArrayBuffer<int>, ArrayBuffer<double>, ArrayBuffer<signed char>,
                                   ArrayBuffer<unsigned int, 16, 1600>, ArrayBufferM<signed char, 4>,
                                   SimpleFixedArray<signed char, 6>>;
// The fixed array holds six elements, so a shared test must not go above six. The list also mixes
// element sizes and includes an array that moves from inline to heap storage after four bytes.
TYPED_TEST_SUITE(AnyArrayTest, AllArrays);

TYPED_TEST(AnyArrayTest, EmptyArrayHasNullCursors)
{
    TypeParam array;
    const IConstIterable<typename TypeParam::ValueType>& view = array;
    EXPECT_EQ(view.GetCount(), 0u);
    EXPECT_EQ(view.Begin(), view.End());
    EXPECT_EQ(view.Begin().item, nullptr);
    EXPECT_EQ(view.RBegin().item, nullptr);
    EXPECT_EQ(view.REnd().item, nullptr);
    EXPECT_EQ(view.First(), nullptr);
    EXPECT_EQ(view.BeforeFirst(), nullptr);
    // With no elements there is no edge to stop at, so even a step of 3 stays null.
    EXPECT_EQ(view.Advance(view.Begin(), 3), nullptr);
}

TYPED_TEST(AnyArrayTest, CursorsWalkBothWays)
{
    TypeParam array;
    Fill(array, {1, 2, 3, 4});
    EXPECT_EQ(Walk<typename TypeParam::ValueType>(array, false), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Walk<typename TypeParam::ValueType>(array, true), (std::vector<int>{4, 3, 2, 1}));
    const auto& view = static_cast<const IConstIterable<typename TypeParam::ValueType>&>(array);
    EXPECT_EQ(view.Begin().item, view.GetData());
    EXPECT_EQ(view.End().item, view.GetData() + 4);
    EXPECT_EQ(view.RBegin().step, -1);
}

TYPED_TEST(AnyArrayTest, AdvanceIsClampedToTheEdges)
{
    TypeParam array;
    Fill(array, {5, 6, 7});
    const IConstIterable<typename TypeParam::ValueType>& view = array;
    const auto* data = view.GetData();
    struct Case {
        int from; // -1 is BeforeFirst
        int n;
        int to;
    };
    // With three elements the stops run from -1, before the first, to 3, the end. From 2 by -5
    // would be -3 and is held at -1. From 1 by INT_MAX would overflow an int if simply added, so
    // the clamp has to cope with the extreme steps too.
    const Case cases[] = {{0, 1, 1},  {0, 2, 2}, {0, 3, 3},    {0, 10, 3},      {2, -5, -1},      {-1, 1, 0},
                          {3, -1, 2}, {3, 1, 3}, {-1, -1, -1}, {1, INT_MAX, 3}, {1, INT_MIN, -1}, {1, 0, 1}};
    for (const auto& c : cases) {
        const auto* from = c.from < 0 ? view.BeforeFirst() : data + c.from;
        const auto* expected = c.to < 0 ? view.BeforeFirst() : data + c.to;
        EXPECT_EQ(view.Advance({&view, from, 1}, c.n), expected) << c.from << " by " << c.n;
    }
}

TYPED_TEST(AnyArrayTest, SwapChecksBothIndexes)
{
    TypeParam array;
    Fill(array, {1, 2, 3});
    EXPECT_EQ(array.Swap(0, 2), S_OK);
    EXPECT_EQ(Values(array), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(array.Swap(1, 1), S_OK);
    // The count is 3, so index 3 is the first bad one; it is tried on each side because either
    // alone must refuse the swap and leave the order as it was.
    EXPECT_EQ(array.Swap(3, 0), E_INVALIDARG);
    EXPECT_EQ(array.Swap(0, 3), E_INVALIDARG);
    EXPECT_EQ(Values(array), (std::vector<int>{3, 2, 1}));
}

TYPED_TEST(AnyArrayTest, AppendArrayAndAppendItemsCopyFromAnyIterable)
{
    TypeParam array;
    Fill(array, {1});
    Array<typename TypeParam::ValueType> source;
    Fill(source, {2, 3});
    // Both calls return the new count: 1 + 2 gives 3, then 3 + 2 gives 5.
    EXPECT_EQ(array.AppendArray(source), 3);
    EXPECT_EQ(array.AppendItems(source), 5);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 2, 3}));
}

TYPED_TEST(AnyArrayTest, AppendingAnEmptySourceChangesNothing)
{
    TypeParam array;
    Fill(array, {1, 2});
    const Array<typename TypeParam::ValueType> empty;
    EXPECT_EQ(array.AppendArray(empty), 2);
    EXPECT_EQ(array.AppendItems(empty), 2);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2}));
}

TYPED_TEST(AnyArrayTest, AppendArrayToItselfDoublesTheContents)
{
    TypeParam array;
    Fill(array, {1, 2, 3});
    // Source and target are the same object, so the source grows during the call. Only the three
    // elements present at the start may be copied; reading the count again on each step would
    // never reach the end.
    EXPECT_EQ(array.AppendArray(array), 6);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TYPED_TEST(AnyArrayTest, AssignReplacesAndSelfAssignKeeps)
{
    TypeParam array;
    Fill(array, {1, 2, 3});
    TypeParam other;
    Fill(other, {9});
    EXPECT_EQ(array.Assign(other), 1);
    EXPECT_EQ(Values(array), (std::vector<int>{9}));
    // Emptying the target before copying would lose the source here, so the contents must survive.
    EXPECT_EQ(array.Assign(array), 1);
    EXPECT_EQ(Values(array), (std::vector<int>{9}));
}

TYPED_TEST(AnyArrayTest, ClearEmpties)
{
    TypeParam array;
    Fill(array, {1, 2});
    EXPECT_EQ(array.Clear(), S_OK);
    EXPECT_EQ(array.GetCount(), 0u);
}

TYPED_TEST(AnyArrayTest, InsertAtCopiesAValueFromTheSameArray)
{
    TypeParam array;
    // The result below is only required not to be negative, because Array returns the index and
    // ArrayBuffer returns the new count.
    Fill(array, {1, 2, 3, 4});
    // Inserting may move the block; the value must be read before that.
    EXPECT_GE(array.InsertAt(0, *array.GetAt(3)), 0);
    EXPECT_EQ(Values(array), (std::vector<int>{4, 1, 2, 3, 4}));
}

TYPED_TEST(AnyArrayTest, RemoveAtDropsARange)
{
    TypeParam array;
    Fill(array, {1, 2, 3, 4, 5});
    // Takes out 2, 3 and 4 and returns the two elements left.
    EXPECT_EQ(array.RemoveAt(1, 3), 2);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 5}));
    // Index 1 plus 2 elements reaches past the count of 2; the range is refused as a whole and not
    // cut down to the one element that exists.
    EXPECT_EQ(array.RemoveAt(1, 2), E_INVALIDARG);
    EXPECT_EQ(array.RemoveAt(2, 1), E_INVALIDARG);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 5}));
}

TYPED_TEST(AnyArrayTest, RemoveItemAndTakeLastHandTheElementOut)
{
    TypeParam array;
    Fill(array, {1, 2, 3});
    typename TypeParam::ValueType out{};
    // The result is the number of elements left, while the removed element comes back through the
    // second argument.
    EXPECT_EQ(array.RemoveItem(1, out), 2);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(array.TakeLast(out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(Values(array), (std::vector<int>{1}));
}

// ---- Array<T> -------------------------------------------------------------

TEST(ArrayTest, EmptyArrayHasNoData)
{
    Array<int> array;
    EXPECT_EQ(array.GetData(), nullptr);
    array.Add(1);
    EXPECT_NE(array.GetData(), nullptr);
    array.RemoveAt(0, 1);
    // Removing the last element brings the null pointer back, so null goes with an empty array and
    // not just with one that was never filled.
    EXPECT_EQ(array.GetData(), nullptr);
}

TEST(ArrayTest, CheckedAccessThrowsTheVectorSubscriptError)
{
    Array<int> array;
    Fill(array, {1, 2});
    EXPECT_EQ(*array.GetAt(1), 2);
    // Written as try and catch because the message is compared as well as the type.
    try {
        array.GetAt(2);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    const Array<int>& view = array;
    EXPECT_THROW(view.GetAt(5), std::out_of_range);
}

TEST(ArrayTest, RemoveItemAndTakeLastThrowPastTheEnd)
{
    Array<int> array;
    int out = 42;
    EXPECT_THROW(array.TakeLast(out), std::out_of_range);
    Fill(array, {1});
    EXPECT_THROW(array.RemoveItem(1, out), std::out_of_range);
    // Neither failed call may write to the output or remove anything.
    EXPECT_EQ(out, 42);
    EXPECT_EQ(array.GetCount(), 1u);
}

TEST(ArrayTest, IndexResultsFollowTheVectorForm)
{
    Array<int> array;
    Fill(array, {1, 2, 3});
    // The array becomes 1, 9, 2, 3, and after the next insert 1, 9, 2, 3, 8. With that count of 5,
    // index 6 is out of range for an insert and index 5 for a removal.
    EXPECT_EQ(array.InsertAt(1, 9), 1) << "InsertAt returns the index";
    EXPECT_EQ(array.InsertAt(4, 8), 4) << "inserting at the count appends";
    EXPECT_EQ(array.InsertAt(6, 7), E_INVALIDARG);
    EXPECT_EQ(array.RemoveAt(5, 0), E_INVALIDARG) << "index at the count is refused even for 0 elements";
    EXPECT_EQ(array.RemoveAt(0, 0), 5);
    EXPECT_EQ(array.InsertSpace(6, 1), E_INVALIDARG);
    // InsertSpace returns the new count, 5 + 2, unlike InsertAt, which returns the index.
    EXPECT_EQ(array.InsertSpace(1, 2), 7);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 0, 0, 9, 2, 3, 8}));
    EXPECT_EQ(array.Add(5), 7) << "Add is InsertAt at the count";
}

TEST(ArrayTest, ElementsHaveValueSemantics)
{
    Array<std::string> array;
    std::string text = "alpha";
    array.Add(text);
    // Changing the source string afterwards shows that the array keeps its own copy.
    text[0] = 'A';
    EXPECT_EQ(*array.GetAt(0), "alpha");
    array.SetCount(3);
    // New elements are default-constructed, which for a string means empty.
    EXPECT_EQ(*array.GetAt(2), "");
    Array<std::string> copy = array;
    *copy.GetAt(0) = "beta";
    EXPECT_EQ(*array.GetAt(0), "alpha");
    std::string out;
    EXPECT_EQ(array.RemoveItem(0, out), 2);
    EXPECT_EQ(out, "alpha");
    EXPECT_EQ(array.Swap(0, 1), S_OK);
}

TEST(ArrayTest, FindItemGivesTheFirstMatchOrMinusOne)
{
    Array<unsigned int> array;
    EXPECT_EQ(array.FindItem(1u), -1);
    // The value 4 is at 0 and 2, so a search from the back would give 2.
    Fill(array, {4, 7, 4});
    EXPECT_EQ(array.FindItem(4u), 0);
    EXPECT_EQ(array.FindItem(7u), 1);
    EXPECT_EQ(array.FindItem(5u), -1);
}

// ---- ArrayBuffer ----------------------------------------------------------

TEST(ArrayBufferTest, CountResultsFollowTheBufferForm)
{
    // The same calls as in the Array test give other results here: the count instead of the index,
    // and success for zero elements at any index.
    ArrayBuffer<int> array;
    Fill(array, {1, 2, 3});
    EXPECT_EQ(array.InsertAt(1, 9), 4) << "InsertAt returns the new count";
    EXPECT_EQ(array.InsertAt(5, 9), E_INVALIDARG);
    EXPECT_EQ(array.RemoveAt(4, 0), 4) << "removing nothing at the count is fine";
    EXPECT_EQ(array.RemoveAt(9, 0), 4);
    EXPECT_EQ(array.InsertSpace(9, 0), 4);
    // Once an element is really asked for, the index is checked again: 5 is past the count of 4.
    EXPECT_EQ(array.InsertSpace(5, 1), E_INVALIDARG);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 9, 2, 3}));
}

TEST(ArrayBufferTest, BadIndexReturnsInvalidArgAndLeavesOutAlone)
{
    ArrayBuffer<float> array;
    float out = 1.5f;
    // A bad index is reported by the return value here, where Array throws, so a caller must check
    // it before using the output.
    EXPECT_EQ(array.TakeLast(out), E_INVALIDARG);
    array.Add(2.0f);
    EXPECT_EQ(array.RemoveItem(1, out), E_INVALIDARG);
    EXPECT_EQ(out, 1.5f);
    EXPECT_EQ(array.GetCount(), 1u);
}

// Growing must zero the new elements even where the block still holds old
// values (the slack keeps the block when shrinking).
template <class T>
void CheckGrowthZeroes()
{
    ArrayBuffer<T, 4, 1600> array;
    Fill(array, {1, 2, 3, 4});
    // The address is kept to prove that the block is reused. The zeros must then have been written
    // over the old 2, 3 and 4, and cannot come from a fresh block.
    const T* block = array.GetData();
    EXPECT_EQ(array.SetCount(1), 1);
    EXPECT_EQ(array.SetCount(4), 4);
    EXPECT_EQ(array.GetData(), block) << "the slack keeps the block";
    EXPECT_EQ(Values(array), (std::vector<int>{1, 0, 0, 0}));
}

TEST(ArrayBufferTest, SetCountZeroesNewElements)
{
    CheckGrowthZeroes<signed char>();
    CheckGrowthZeroes<int>();
    CheckGrowthZeroes<double>();
}

TEST(ArrayBufferTest, InsertSpaceZeroesTheOpenedElements)
{
    ArrayBuffer<unsigned int, 4, 1600> array;
    Fill(array, {1, 2, 3, 4});
    // The block still holds 3 and 4 behind the count. Opening two places at 1 moves the 2 up to
    // index 3, and indexes 1 and 2 must be cleared of their old values.
    array.SetCount(2);
    EXPECT_EQ(array.InsertSpace(1, 2), 4);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 0, 0, 2}));
}

TEST(ArrayBufferTest, ByteArraysOfBool)
{
    ArrayBuffer<bool> flags;
    EXPECT_EQ(flags.SetCount(3), 3);
    EXPECT_FALSE(*flags.GetAt(2));
    *flags.ItemAt(1) = true;
    // Index 0 goes away, so the flag set at index 1 moves down to 0.
    EXPECT_EQ(flags.RemoveAt(0, 1), 2);
    EXPECT_TRUE(*flags.GetAt(0));
}

TEST(ArrayBufferTest, GrowthThatCannotBeMadeFailsAndKeepsTheContents)
{
    ArrayBuffer<double> array;
    Fill(array, {1, 2});
    EXPECT_EQ(array.SetCount(0x20000000u), E_FAIL) << "8 * 2^29 bytes do not fit a 32-bit size";
    // A count of 2^31 is also above the largest int, which is the type the count is returned in.
    EXPECT_EQ(array.ResizeStorage(0x80000000u), E_FAIL);
    // 2 + 0x7FFFFFFF is 0x80000001, so here the sum is what grows too large, although the number
    // of added elements still fits an int.
    EXPECT_EQ(array.InsertSpace(1, 0x7FFFFFFFu), E_FAIL);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2}));
}

TEST(ArrayBufferTest, ResizeStorageReturnsTheCount)
{
    ArrayBuffer<int> array;
    // Despite its name the call sets the count as well as the block, so the seven elements exist
    // afterwards.
    EXPECT_EQ(array.ResizeStorage(7), 7);
    EXPECT_EQ(array.GetCount(), 7u);
}

// ---- ArrayBufferM ---------------------------------------------------------

using ShortMessage = ArrayBufferM<signed char, 4>;

// Tells inline from heap storage by asking whether the data address falls within the bytes of the
// object itself. Null data gives false.
bool IsInline(const ShortMessage& array)
{
    const auto* data = reinterpret_cast<const unsigned char*>(array.GetData());
    const auto* object = reinterpret_cast<const unsigned char*>(&array);
    return data >= object && data < object + sizeof(array);
}

TEST(ArrayBufferMTest, ShortArraysLiveInsideTheObject)
{
    ShortMessage array;
    // Four one-byte elements fill the inline space exactly, so the next Add has to move them.
    Fill(array, {1, 2, 3, 4});
    EXPECT_TRUE(IsInline(array));

    array.Add(5);
    EXPECT_FALSE(IsInline(array)) << "five bytes move into a heap block";
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4, 5}));

    EXPECT_EQ(array.RemoveAt(4, 1), 4);
    EXPECT_TRUE(IsInline(array)) << "back to four: inline again";
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ArrayBufferMTest, EveryResizePathKeepsTheLeadingElements)
{
    // The four ways between the two kinds of storage each copy differently. Shrinking from 8 to 2
    // has to save the leading bytes from the heap block before it is given up.
    ShortMessage array;
    Fill(array, {1, 2, 3});
    EXPECT_EQ(array.ResizeStorage(6), 6); // inline to heap
    EXPECT_EQ(array.ResizeStorage(8), 8); // heap to heap
    EXPECT_EQ(array.GetCount(), 8u);
    EXPECT_EQ(array.ResizeStorage(2), 2); // heap to inline
    EXPECT_TRUE(IsInline(array));
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2}));
    EXPECT_EQ(array.ResizeStorage(0), 0);
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(ArrayBufferMTest, GrowthZeroesInlineAndHeapElements)
{
    ShortMessage array;
    Fill(array, {7, 7, 7});
    // Shrinking leaves the old sevens in the inline bytes, so growing to 3 must clear them;
    // growing to 6 then moves to the heap and has to clear the three added there.
    array.SetCount(1);
    EXPECT_EQ(array.SetCount(3), 3);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 0, 0}));
    EXPECT_EQ(array.SetCount(6), 6);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 0, 0, 0, 0, 0}));
}

TEST(ArrayBufferMTest, InlineFillsUseTheBufferRangeRules)
{
    ShortMessage array;
    Fill(array, {1, 2, 3, 4});
    // The arguments are value, start and count, with -1 for everything up to the end. Starting at
    // 4 is allowed and fills nothing, which is why no 9 appears later; start 5 is past the end,
    // and 2 + 3 is one byte too many.
    EXPECT_EQ(array.FillBytes(9, 4, -1), S_OK);
    EXPECT_EQ(array.FillBytes(9, 5, -1), E_INVALIDARG);
    EXPECT_EQ(array.FillBytes(9, 2, 3), E_INVALIDARG);
    // Three bytes remain from index 1, enough for one word of two bytes, so the last byte keeps
    // its 4.
    EXPECT_EQ(array.FillWords(0x0505, 1, -1), S_OK); // one whole word: bytes 1 and 2
    EXPECT_EQ(Values(array), (std::vector<int>{1, 5, 5, 4}));
    // The start is in bytes but the count is in words: two words from byte 2 would end at byte 6
    // of 4.
    EXPECT_EQ(array.FillWords(0, 2, 2), E_INVALIDARG);
}

// ---- SimpleFixedArray -----------------------------------------------------

TEST(SimpleFixedArrayTest, CountIsLimitedToTheFixedSize)
{
    SimpleFixedArray<signed char, 6> array;
    EXPECT_EQ(array.GetMaxCount(), 6u);
    // SetCount cuts the request down to six and succeeds, whereas InsertSpace and Add refuse what
    // does not fit. A caller has to compare the returned count with the one it asked for.
    EXPECT_EQ(array.SetCount(10), 6);
    EXPECT_EQ(array.GetCount(), 6u);
    EXPECT_EQ(array.InsertSpace(0, 1), E_INVALIDARG);
    array.SetCount(5);
    // There is room for one more, but index 6 is past the count of 5. Index 5 is accepted and
    // fills the array.
    EXPECT_EQ(array.InsertSpace(6, 1), E_INVALIDARG);
    EXPECT_EQ(array.InsertSpace(5, 1), 6);
    EXPECT_EQ(array.Add(1), E_INVALIDARG);
}

TEST(SimpleFixedArrayTest, InsertSpaceMovesUpWithoutClearing)
{
    SimpleFixedArray<signed char, 6> array;
    Fill(array, {1, 2, 3});
    EXPECT_EQ(array.InsertSpace(1, 2), 5);
    // Only indexes 0, 3 and 4 are checked, because the opened places 1 and 2 are not cleared and
    // their contents must not be relied on.
    EXPECT_EQ(*array.GetAt(0), 1);
    EXPECT_EQ(*array.GetAt(3), 2);
    EXPECT_EQ(*array.GetAt(4), 3);
}

TEST(SimpleFixedArrayTest, AppendBeyondTheFixedSizeFailsWithoutChange)
{
    SimpleFixedArray<signed char, 6> array;
    Fill(array, {1, 2, 3, 4});
    Array<signed char> source;
    Fill(source, {5, 6, 7});
    // 4 + 3 is 7, one more than fits. The append is all or nothing: 5 and 6 would have fitted but
    // are not added.
    EXPECT_EQ(array.AppendArray(source), E_FAIL);
    EXPECT_EQ(array.AppendItems(source), E_FAIL);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4}));
}

// ---- ArrayUtils -----------------------------------------------------------

TEST(ArrayUtilsTest, SortOrdersTheFirstCountElements)
{
    ArrayBuffer<int> array;
    Fill(array, {5, 3, 4, 1, 0});
    // The fifth element, 0, lies outside the sorted range; it would move to the front if the count
    // were ignored.
    ArrayUtils::Sort(array, 4, [](int a, int b) { return a < b; });
    EXPECT_EQ(Values(array), (std::vector<int>{1, 3, 4, 5, 0}));
}

TEST(ArrayUtilsTest, SortOfZeroOrOneDoesNothingAndTooManyThrows)
{
    Array<int> array;
    ArrayUtils::Sort(array, 0, [](int a, int b) { return a < b; });
    // The array is still empty, yet a count of 1 does not throw: counts below 2 return before the
    // range matters.
    ArrayUtils::Sort(array, 1, [](int a, int b) { return a < b; });
    Fill(array, {2, 1});
    try {
        ArrayUtils::Sort(array, 3, [](int a, int b) { return a < b; });
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // The message names the function and its header, so renaming or moving either changes the
        // expected text.
        EXPECT_TRUE(ZEK::Test::IsExceptionText(e.what(), "Out of Range", {}, "ZEK::ArrayUtils::Sort",
                                               "ZEKFramework/Utilities/Storage/ArrayUtils.h"));
    }
    EXPECT_EQ(Values(array), (std::vector<int>{2, 1}));
}

TEST(ArrayUtilsTest, SortIndeciesGivesTheOrderWithoutMovingItems)
{
    Array<std::string> items;
    for (const char* s : {"pear", "apple", "fig"}) {
        items.Add(s);
    }
    Array<int> indices;
    // A leftover index shows that the result replaces the old contents and is not added to them.
    indices.Add(99);
    ArrayUtils::SortIndecies(items, 3, indices, [](const std::string& a, const std::string& b) { return a < b; });
    // Sorted, the names are apple, fig, pear, found at 1, 2 and 0 in the untouched item array.
    EXPECT_EQ(Values(indices), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(*items.GetAt(0), "pear");

    // A count of zero still empties the index array, unlike Sort, which then has nothing to
    // change.
    ArrayUtils::SortIndecies(items, 0, indices, [](const std::string& a, const std::string& b) { return a < b; });
    EXPECT_EQ(indices.GetCount(), 0u);
    try {
        ArrayUtils::SortIndecies(items, 4, indices, [](const std::string& a, const std::string& b) { return a < b; });
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(e.what(), "Out of Range", {}, "ZEK::ArrayUtils::SortIndecies",
                                               "ZEKFramework/Utilities/Storage/ArrayUtils.h"));
    }
}

} // namespace
