#include "ZEKFramework/ControlBase/RootWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace ZEK {
namespace {

// Other threads may invalidate while the UI thread takes the region: every
// rectangle ends up in exactly one of the regions taken.
TEST(RootWindowInvalidation, RectanglesFromOtherThreadsAreNeitherLostNorDoubled)
{
    const RCPtr<LRootWindow> root = ConstCastRCPtr(LRootWindow::Create());
    constexpr std::int32_t kThreads = 4;
    constexpr std::int32_t kRows = 200;
    std::vector<std::thread> threads;
    for (std::int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&root, t] {
            for (std::int32_t row = 0; row < kRows; ++row) {
                root->InvalidateRect(RectLong(t * 10, row * 2, 10, 2));
            }
        });
    }
    std::int64_t area = 0;
    const auto take = [&] {
        const RectList region = root->TakeInvalidRegion();
        for (const RectList::Rect& r : region) {
            area += std::int64_t{r.right - r.left} * (r.bottom - r.top);
        }
    };
    for (int i = 0; i < 50; ++i) {
        take();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    take();
    EXPECT_EQ(area, std::int64_t{kThreads} * 10 * kRows * 2);

    // Empty rectangles are ignored.
    root->InvalidateRect(RectLong(5, 5, 0, 10));
    RectList::Rect bounds;
    EXPECT_FALSE(root->TakeInvalidRegion().GetBounds(bounds));
}

} // namespace
} // namespace ZEK
