/*
 * Checks what BufferT asks of its allocator and what it does to its bytes. A global recorder
 * serves as the allocator of the Recorded buffers and logs the requests, so a test can tell a kept
 * block from a replaced one and can make a single request fail. The fixture empties that shared
 * log before each test, and tests clear it again once a buffer is set up, so that only the step
 * under test is counted. The later tests cover the range fills, copies of reference-counted
 * buffers and the concrete type behind each factory.
 */
#include "ZEKFramework/Utilities/Storage/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace ZEK;

// The system allocator with a record of every call, and a switch that makes
// the next allocation fail.
class RecordingAllocator final : public IAllocator {
public:
    struct Call {
        char op;          // 'A' alloc, 'Z' zeroed, 'R' realloc, 'F' free
        std::size_t size; // bytes asked for (0 for a free)
    };

    void* Alloc(std::size_t size) override
    {
        // Logged before the failure switch is looked at, so a refused request still counts as a
        // call.
        calls.push_back({'A', size});
        return failNext ? Fail() : std::malloc(size);
    }
    void* AllocZeroed(std::size_t count, std::size_t size) override
    {
        // Count and element size are logged as one product, which lets a test compare total bytes
        // whichever allocation call was used.
        calls.push_back({'Z', count * size});
        return failNext ? Fail() : std::calloc(count, size);
    }
    void* Realloc(void* block, std::size_t size) override
    {
        calls.push_back({'R', size});
        // A simulated failure returns null without touching the old block, just as std::realloc
        // does. FailedGrowthThrowsAndKeepsTheContents depends on that.
        return failNext ? Fail() : std::realloc(block, size);
    }
    void Free(void* block) override
    {
        calls.push_back({'F', 0});
        std::free(block);
    }

    std::vector<Call> calls;
    bool failNext = false;

private:
    void* Fail()
    {
        // The switch resets itself, so exactly one request fails and later ones go through again.
        failNext = false;
        return nullptr;
    }
};

// BufferT takes its allocator as a function pointer in the template arguments, which leaves no
// room for a recorder per buffer. All Recorded buffers therefore share this one log.
RecordingAllocator gRecorder;
IAllocator* GetRecorder()
{
    return &gRecorder;
}
std::vector<RecordingAllocator::Call>& Calls()
{
    // Returns the live log, not a copy. Tests assert its size before indexing, because an index
    // into an empty vector is undefined.
    return gRecorder.calls;
}

// G is the granule and S the slack. Capacity is rounded up to a multiple of G, and Resize gives
// memory back only when more than S bytes would lie idle.
template <std::uint32_t G, std::uint32_t S>
using Recorded = BufferT<G, S, 8, char*, &GetRecorder>;

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder outlives each test, so leftover calls or a failure still armed would
        // otherwise spill into the next one.
        gRecorder.calls.clear();
        gRecorder.failNext = false;
    }
};

// Brings a buffer to the given capacity (and size) with one allocation, then
// forgets the calls made so far.
template <class B>
void Prepare(B& buffer, std::uint32_t size)
{
    // The capacity reached is the size rounded up to the granule: 10 bytes with a granule of 16
    // give 16.
    buffer.AllocateBuffer(size);
    gRecorder.calls.clear();
}

TEST_F(BufferTest, AllocateZeroOnEmptyBufferCallsNoAllocator)
{
    Recorded<1, 128> buffer;
    EXPECT_EQ(buffer.AllocateBuffer(0), 0u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
}

TEST_F(BufferTest, AllocateZeroGivesTheBlockBack)
{
    Recorded<4, 0> buffer;
    Prepare(buffer, 10);
    EXPECT_EQ(buffer.AllocateBuffer(0), 0u);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].op, 'F');
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(BufferTest, AllocateWithinTheSameGranuleKeepsBlockAndBytes)
{
    Recorded<16, 0> buffer;
    Prepare(buffer, 10);
    void* block = buffer.GetData();
    // Writes the whole 16-byte capacity although the size is only 10. Growing the size to 16 must
    // keep even the last of these bytes.
    std::memset(block, 0x5A, 16);
    EXPECT_EQ(buffer.AllocateBuffer(16), 16u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(buffer.GetData(), block);
    EXPECT_EQ(static_cast<unsigned char*>(buffer.GetData())[15], 0x5A);
}

TEST_F(BufferTest, AllocateToAnotherGranuleReplacesTheBlock)
{
    Recorded<16, 0> buffer;
    Prepare(buffer, 10);
    // 17 bytes need two granules, hence 32. The old block is freed before the new one is
    // requested, so the contents are not carried over; Resize uses a realloc for that.
    EXPECT_EQ(buffer.AllocateBuffer(17), 17u);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].op, 'F');
    EXPECT_EQ(Calls()[1].op, 'A');
    EXPECT_EQ(Calls()[1].size, 32u);
    EXPECT_EQ(buffer.GetCapacity(), 32u);
}

// Each row: start capacity (by an exact AllocateBuffer), new size, whether a
// realloc happens and the capacity afterwards.
struct ResizeCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t size;
    bool reallocates;
    std::uint32_t capacity;
};

// Granule and slack are template arguments of the buffer, so they cannot be columns of the table
// and each pair needs its own instance of this helper.
template <std::uint32_t G, std::uint32_t S>
void CheckResize(const ResizeCase& c)
{
    SCOPED_TRACE(c.name);
    Recorded<G, S> buffer;
    // Also drops the free logged by the previous case, whose buffer was destroyed after that
    // case's last clear.
    Prepare(buffer, c.start);
    EXPECT_EQ(buffer.Resize(c.size), c.size);
    EXPECT_EQ(buffer.GetSize(), c.size);
    EXPECT_EQ(buffer.GetCapacity(), c.capacity);
    if (c.reallocates) {
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0].op, 'R');
        EXPECT_EQ(Calls()[0].size, c.capacity);
    } else {
        EXPECT_TRUE(Calls().empty());
    }
    gRecorder.calls.clear();
}

TEST_F(BufferTest, ResizeWithSlack128KeepsTheBlockUntil128BytesLieIdle)
{
    // The limit is inclusive: 1000 to 872 leaves 128 idle bytes and keeps the block, while 1000 to
    // 871 leaves 129 and reallocates. Growth gets no spare room, so 301 bytes give a capacity of
    // 301.
    const ResizeCase cases[] = {
        {"1000 to 872 keeps", 1000, 872, false, 1000},         {"1000 to 1000 keeps", 1000, 1000, false, 1000},
        {"1000 to 871 shrinks exactly", 1000, 871, true, 871}, {"300 to 200 keeps", 300, 200, false, 300},
        {"300 to 171 shrinks exactly", 300, 171, true, 171},   {"300 to 301 grows exactly", 300, 301, true, 301},
    };
    for (const auto& c : cases) {
        CheckResize<1, 128>(c);
    }
}

TEST_F(BufferTest, ResizeWithoutSlackFollowsTheGranule)
{
    CheckResize<1, 0>({"exact: shrink by one reallocates", 10, 9, true, 9});
    CheckResize<1, 0>({"exact: grow by one reallocates", 10, 11, true, 11});
    // The rounded size is what counts: 5 rounds up to 8, which is the present capacity, whereas 4
    // is a multiple itself and lets the block shrink.
    CheckResize<4, 0>({"8 to 5 keeps", 8, 5, false, 8});
    CheckResize<4, 0>({"8 to 4 shrinks", 8, 4, true, 4});
    CheckResize<4, 0>({"8 to 9 grows to 12", 8, 9, true, 12});
}

TEST_F(BufferTest, ResizeFromEmptyAllocatesTheGranuleMultiple)
{
    // The large slack has no part in growth: 100 bytes round up to two granules of 64. With no
    // block to extend, the request is a plain allocation and not a realloc.
    Recorded<64, 6400> buffer;
    EXPECT_EQ(buffer.Resize(100), 100u);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].op, 'A');
    EXPECT_EQ(Calls()[0].size, 128u);
    EXPECT_EQ(buffer.GetCapacity(), 128u);
}

TEST_F(BufferTest, ResizeKeepsTheLeadingBytes)
{
    Recorded<1, 0> buffer;
    buffer.Resize(4);
    std::memcpy(buffer.GetData(), "abcd", 4);
    buffer.Resize(1000);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abcd", 4), 0);
    buffer.Resize(2);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "ab", 2), 0);
}

TEST_F(BufferTest, ResizeToZeroPastTheSlackGivesTheBlockBack)
{
    Recorded<1, 128> buffer;
    Prepare(buffer, 200);
    EXPECT_EQ(buffer.Resize(0), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    ASSERT_EQ(Calls().size(), 1u);

    // With 100 bytes the idle part stays below the slack of 128, so size zero alone does not
    // release a block.
    Recorded<1, 128> small;
    Prepare(small, 100);
    EXPECT_EQ(small.Resize(0), 0u);
    EXPECT_NE(small.GetData(), nullptr) << "100 idle bytes lie within the slack";
    EXPECT_EQ(small.GetCapacity(), 100u);
}

TEST_F(BufferTest, ConstructorReserveBeyondTheSlackIsGivenBackAtOnce)
{
    {
        // The constructor takes the reserve of 1000 first and then sets the size to 10. That
        // leaves 990 idle bytes, more than the slack, so a realloc cuts the block to 10.
        Recorded<1, 128> buffer(10, 1000);
        ASSERT_EQ(Calls().size(), 2u);
        EXPECT_EQ(Calls()[0].op, 'A');
        EXPECT_EQ(Calls()[0].size, 1000u);
        EXPECT_EQ(Calls()[1].op, 'R');
        EXPECT_EQ(buffer.GetCapacity(), 10u);
        EXPECT_EQ(buffer.GetSize(), 10u);
    }
    gRecorder.calls.clear();
    {
        // Here only 90 bytes lie idle, so the reserve survives.
        Recorded<1, 128> buffer(10, 100);
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0].size, 100u) << "the reserve is taken exactly, not rounded";
        EXPECT_EQ(buffer.GetCapacity(), 100u);
        EXPECT_EQ(buffer.GetSize(), 10u);
    }
}

TEST_F(BufferTest, ConstructorZeroFillClearsTheSizeBytes)
{
    // 7 rounds up to a capacity of 8. Only the 7 bytes of the size are checked; the padding byte
    // is left open.
    Recorded<4, 0> buffer(7, 0, true);
    EXPECT_EQ(buffer.GetSize(), 7u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    const auto* bytes = static_cast<const unsigned char*>(buffer.GetData());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST_F(BufferTest, DestructorFreesTheBlock)
{
    {
        // The inner scope makes the destructor run before the log is read, and the clear removes
        // the constructor's allocation from it.
        Recorded<1, 0> buffer(5);
        gRecorder.calls.clear();
    }
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].op, 'F');
    gRecorder.calls.clear();
    {
        Recorded<1, 0> empty;
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(BufferTest, FailedGrowthThrowsAndKeepsTheContents)
{
    Recorded<1, 0> buffer(4);
    std::memcpy(buffer.GetData(), "wxyz", 4);
    // Armed only after construction, or the constructor's own allocation would use up the failure.
    gRecorder.failNext = true;
    EXPECT_THROW(buffer.Resize(100), std::bad_alloc);
    EXPECT_EQ(buffer.GetSize(), 4u);
    EXPECT_EQ(buffer.GetCapacity(), 4u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "wxyz", 4), 0);
}

TEST_F(BufferTest, SizeWhoseGranuleMultipleOverflowsIsNotAllocated)
{
    Recorded<1024, 1024> buffer(16);
    gRecorder.calls.clear();
    // The next multiple of 1024 above 0xFFFFFF01 is 2^32, which wraps to 0 in 32 bits. The size
    // has to be refused before the allocator is asked, and the old state must stay.
    EXPECT_THROW(buffer.Resize(0xFFFFFF01u), std::bad_alloc);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(buffer.GetSize(), 16u);
    EXPECT_EQ(buffer.GetCapacity(), 1024u);

    Recorded<1024, 1024> empty;
    EXPECT_THROW(empty.AllocateBuffer(0xFFFFFFFFu), std::bad_alloc);
    EXPECT_EQ(empty.GetCapacity(), 0u);
}

// Fills on an 8-byte buffer of 0x11: arguments, result, and the bytes after.
struct FillCase {
    const char* name;
    bool words;
    std::uint32_t offset;
    // -1 means up to the end. For word fills this counts words, not bytes.
    int count;
    ZEKRESULT result;
    const char* after; // 8 hex pairs
};

TEST_F(BufferTest, FillsWriteTheirRangeOrRefuseIt)
{
    // Words are stored low byte first. From offset 1, 7 bytes remain, which hold three whole words
    // and leave the last byte at 11. Three words from offset 3 would end at 9, past the size of 8,
    // and nothing is written.
    const FillCase cases[] = {
        {"bytes to the end", false, 3, -1, S_OK, "111111ababababab"},
        {"bytes counted", false, 1, 2, S_OK, "11abab1111111111"},
        {"bytes at the size, to the end", false, 8, -1, S_OK, "1111111111111111"},
        {"bytes at the size, none", false, 8, 0, S_OK, "1111111111111111"},
        {"bytes past the size", false, 9, -1, E_INVALIDARG, "1111111111111111"},
        {"bytes beyond the end", false, 5, 4, E_INVALIDARG, "1111111111111111"},
        {"words odd offset to the end", true, 1, -1, S_OK, "11cdabcdabcdab11"},
        {"words counted", true, 2, 2, S_OK, "1111cdabcdab1111"},
        {"words one byte too many", true, 3, 3, E_INVALIDARG, "1111111111111111"},
        {"words past the size", true, 9, -1, E_INVALIDARG, "1111111111111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BufferT<1, 0, 8, char*> buffer(8);
        buffer.FillBytes(0x11, 0, -1);
        // Only the low byte of 0x1AB is stored, which is why the expected bytes read ab.
        const ZEKRESULT result =
            c.words ? buffer.FillWords(0xABCD, c.offset, c.count) : buffer.FillBytes(0x1AB, c.offset, c.count);
        EXPECT_EQ(result, c.result);
        // 16 digits and a terminator. Each pair is printed with its own terminator, which the next
        // pair overwrites.
        char hex[17] = {};
        for (int i = 0; i < 8; ++i) {
            std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char*>(buffer.GetData())[i]);
        }
        EXPECT_EQ(std::string(hex), c.after);
    }
}

TEST_F(BufferTest, FillWordsToTheEndOnSixBytesWritesTwoWords)
{
    // An odd offset in a buffer of even size: 5 bytes remain after offset 1, so two words fit and
    // the sixth byte stays zero.
    BufferT<1, 0, 8, char*> buffer(6, 0, true);
    EXPECT_EQ(buffer.FillWords(0xFFFF, 1, -1), S_OK);
    const auto* b = static_cast<const unsigned char*>(buffer.GetData());
    const unsigned char expected[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(b, expected, 6), 0);
}

TEST_F(BufferTest, FillsOnAnEmptyBufferTouchNothing)
{
    // Offset 0 equals the size here, so a fill to the end or of no items succeeds without a block,
    // while a single byte is already out of range.
    BufferT<1, 0, 8, char*> buffer;
    EXPECT_EQ(buffer.FillBytes(1, 0, -1), S_OK);
    EXPECT_EQ(buffer.FillWords(1, 0, 0), S_OK);
    EXPECT_EQ(buffer.FillBytes(1, 0, 1), E_INVALIDARG);
}

ConstRCPtr<LIBuffer> MakeStringBuffer(const char* bytes, std::uint32_t size)
{
    ConstRCPtr<LIBuffer> buffer = CreateStringBuffer(size);
    // Copies exactly size bytes without a terminator, so the buffer must be treated as counted
    // data.
    std::memcpy(buffer->GetData(), bytes, size);
    return buffer;
}

TEST_F(BufferTest, CreateCopyDuplicatesTheBytesIntoANewShareableBuffer)
{
    ConstRCPtr<LIBuffer> original = MakeStringBuffer("hello", 5);
    // The copy comes back as the general reference-counted type, so a checked cast is needed to
    // reach the buffer interface.
    ConstRCPtr<LRefCountedObject> copy = original->CreateCopy();
    auto typed = ConstRCPtr<LIBuffer>::DynamicCast(copy);
    ASSERT_TRUE(typed);
    EXPECT_NE(typed.Get(), original.Get());
    EXPECT_NE(typed->GetData(), original->GetData());
    EXPECT_EQ(typed->GetSize(), 5u);
    EXPECT_EQ(std::memcmp(typed->GetData(), "hello", 5), 0);
    EXPECT_TRUE(typed->IsShareable());
    EXPECT_NE(dynamic_cast<const StringBuffer*>(typed.Get()), nullptr) << "the copy is the same instance";
}

struct ResizedCopyCase {
    const char* name;
    std::uint32_t newSize;
    std::uint32_t offset;
    const char* expected; // newSize bytes, '.' for zero
};

// The copy takes what lies between the offset and the end, cut to the new size, and zeroes the
// rest. Offset 2 of "hello" with size 4 gives "llo" and one zero; an offset of 5 or more gives
// only zeros.
TEST_F(BufferTest, CreateResizedCopyTakesTheBytesFromTheOffset)
{
    const ResizedCopyCase cases[] = {
        {"same size", 5, 0, "hello"},
        {"shorter", 3, 0, "hel"},
        {"longer is zero padded", 7, 0, "hello.."},
        {"from an offset", 4, 2, "llo."},
        {"offset at the size", 3, 5, "..."},
        {"offset past the size", 3, 9, "..."},
        {"empty", 0, 0, ""},
    };
    ConstRCPtr<LIBuffer> original = MakeStringBuffer("hello", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConstRCPtr<LIBuffer> result;
        original->CreateResizedCopy(result, c.newSize, c.offset);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->GetSize(), c.newSize);
        // Built with an explicit length, since the padding zeros would end a C string early.
        std::string bytes(static_cast<const char*>(result->GetData()), c.newSize);
        for (char& ch : bytes) {
            if (ch == 0) {
                ch = '.';
            }
        }
        EXPECT_EQ(bytes, c.expected);
        // The result pointer must be the only owner; a higher count would mean a reference that is
        // not given back.
        EXPECT_EQ(result->GetRefCount(), 1);
    }
    EXPECT_EQ(std::memcmp(original->GetData(), "hello", 5), 0);
}

TEST_F(BufferTest, FactoriesChooseTheirInstance)
{
    // Both factories return the same interface pointer, so only a dynamic cast shows which buffer
    // type, and with it which growth policy, was chosen.
    ConstRCPtr<LIBuffer> text = CreateStringBuffer(3, 0, true);
    ConstRCPtr<LIBuffer> exact = CreateExactBuffer(3, 0, true);
    EXPECT_NE(dynamic_cast<const StringBuffer*>(text.Get()), nullptr);
    EXPECT_NE(dynamic_cast<const ExactBuffer*>(exact.Get()), nullptr);
    EXPECT_EQ(text->GetRefCount(), 1);
    EXPECT_TRUE(exact->IsShareable());
    EXPECT_EQ(static_cast<const char*>(exact->GetData())[2], 0);
}

} // namespace
