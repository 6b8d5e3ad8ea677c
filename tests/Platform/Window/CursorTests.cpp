/*
 * Checks the cursor images and the cursor handles of the headless backend, with no display needed.
 * The image tests read single pixels of what GetCursorImage returns, while the handle tests go
 * from shape to handle and back through GetCursor and FindCursor. The last test sets such handles
 * on a window and reads the result from the backend's own object for it.
 */
#include "Platform/Window/CursorImages.h"
#include "Platform/Window/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <set>

namespace ZEK::Platform::Window {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TEST(CursorImages, TheDropCursorsPointWithTheArrowTipAndOnlyTheCopyHasThePlus)
{
    const CursorImage move = GetCursorImage(Cursor::DropMove);
    const CursorImage copy = GetCursorImage(Cursor::DropCopy);
    for (const CursorImage* image : {&move, &copy}) {
        // These stop the test on a wrong size, so the pixel reads below stay within 32 x 32.
        ASSERT_EQ(image->width, 32);
        ASSERT_EQ(image->height, 32);
        ASSERT_EQ(image->pixels.size(), 32u * 32u);
        EXPECT_EQ(image->hotX, 0);
        EXPECT_EQ(image->hotY, 0);
        EXPECT_EQ(image->At(0, 0), kBlack);
        // Inside the arrow, and clear beside it.
        EXPECT_EQ(image->At(1, 5), kWhite);
        EXPECT_EQ(image->At(12, 2), 0u);
        // Only opaque black, opaque white or clear: no half-transparent edge.
        for (std::uint32_t pixel : image->pixels) {
            ASSERT_TRUE(pixel == 0 || pixel == kBlack || pixel == kWhite) << std::hex << pixel;
        }
    }
    // The middle of the plus box.
    EXPECT_EQ(copy.At(21, 26), kBlack);
    EXPECT_EQ(copy.At(19, 24), kWhite);
    // The same point is white in the copy image and clear here, which ties the plus to the copy
    // alone.
    EXPECT_EQ(move.At(19, 24), 0u);
    EXPECT_NE(move.pixels, copy.pixels);
}

TEST(CursorImages, TheStandardShapesHaveNoImageOfTheLayer)
{
    for (Cursor shape : {Cursor::Arrow, Cursor::IBeam, Cursor::Wait, Cursor::No, Cursor::WaitArrow}) {
        EXPECT_TRUE(GetCursorImage(shape).IsEmpty()) << static_cast<int>(shape);
    }
}

TEST(HeadlessCursors, EachShapeHasOneHandleAndOnlyTheBackendsOwnHandlesAreFound)
{
    HeadlessBackend backend;
    std::set<CursorHandle> handles;
    for (std::size_t i = 0; i < kCursorCount; ++i) {
        const auto shape = static_cast<Cursor>(i);
        const CursorHandle handle = backend.GetCursor(shape);
        EXPECT_NE(handle, 0u);
        // Asking again must give the same handle, not a new one.
        EXPECT_EQ(backend.GetCursor(shape), handle);
        Cursor found = Cursor::Arrow;
        EXPECT_TRUE(backend.FindCursor(handle, found));
        EXPECT_EQ(found, shape);
        handles.insert(handle);
    }
    // The set drops duplicates, so two shapes sharing a handle would make it smaller than
    // kCursorCount.
    EXPECT_EQ(handles.size(), kCursorCount);
    // One past the last shape gets the null handle.
    EXPECT_EQ(backend.GetCursor(static_cast<Cursor>(kCursorCount)), 0u);

    HeadlessBackend other;
    Cursor found = Cursor::Arrow;
    // A live handle of a second backend is among these, so handle values must differ between
    // backends.
    for (CursorHandle stranger :
         {CursorHandle{0}, CursorHandle{5}, other.GetCursor(Cursor::Hand), backend.GetCursor(Cursor::DropCopy) + 1}) {
        EXPECT_FALSE(backend.FindCursor(stranger, found)) << stranger;
    }
}

TEST(HeadlessCursors, AWindowShowsTheArrowUntilGivenOneOfItsBackendsCursors)
{
    HeadlessBackend backend;
    HeadlessBackend other;
    auto window = backend.CreateWindow(WindowParams{});
    auto& headless = *backend.Find(window->GetId());
    const CursorHandle arrow = backend.GetCursor(Cursor::Arrow);
    EXPECT_EQ(headless.GetCursor(), arrow);
    const CursorHandle wait = backend.GetCursor(Cursor::Wait);
    window->SetCursor(wait);
    EXPECT_EQ(headless.GetCursor(), wait);
    // Wait is showing at this point, so ending on the arrow proves that a foreign handle resets
    // the cursor rather than being ignored.
    window->SetCursor(other.GetCursor(Cursor::Wait));
    EXPECT_EQ(headless.GetCursor(), arrow);
}

} // namespace
} // namespace ZEK::Platform::Window
