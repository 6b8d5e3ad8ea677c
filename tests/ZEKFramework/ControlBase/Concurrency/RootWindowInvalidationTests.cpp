#include "ZEKFramework/ControlBase/RootWindow.h"

#include <gtest/gtest.h>

#include <atomic>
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

// A system window of 300 x 200 that any thread may ask and tell.
class CountingServices : public IWindowOSServices {
public:
    ZEKRESULT InvalidateRect(const RectT<std::int32_t>& rect) override
    {
        area.fetch_add(std::int64_t{rect.width} * rect.height);
        return S_OK;
    }
    ZEKRESULT GetClientRect(RectT<std::int32_t>& out) const override
    {
        out = RectT<std::int32_t>(0, 0, 300, 200);
        return S_OK;
    }
    std::atomic<std::int64_t> area{0};
};

// Rectangles that reach past the window are cut to it on the invalidating
// threads while the UI thread reads and stores the window's rectangle.
TEST(RootWindowInvalidation, OtherThreadsCutRectanglesToTheWindowWhileItsRectangleIsRefreshed)
{
    const RCPtr<CountingServices> services(new CountingServices());
    const RCPtr<LRootWindow> withServices = ConstCastRCPtr(LRootWindow::Create(services));
    const RCPtr<LRootWindow> without = ConstCastRCPtr(LRootWindow::Create());
    without->SetClientRect(RectLong(0, 0, 300, 200));
    constexpr std::int32_t kThreads = 4;
    constexpr std::int32_t kRows = 120;
    std::vector<std::thread> threads;
    for (std::int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (std::int32_t row = 0; row < kRows; ++row) {
                // 20 pixels wide: thread 0 reaches past the left edge, thread
                // 3 past the right one, rows from 100 on lie below the window.
                const RectLong rect(t * 100 - 10, row * 2, 20, 2);
                withServices->InvalidateRect(rect);
                without->InvalidateRect(rect);
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        withServices->GetScreenClientRect();
        without->SetClientRect(RectLong(i, i, 300, 200));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::int64_t expected = (10 + 20 + 20 + 10) * std::int64_t{2} * 100;
    EXPECT_EQ(services->area.load(), expected);
    std::int64_t area = 0;
    for (const RectList::Rect& r : without->TakeInvalidRegion()) {
        area += std::int64_t{r.right - r.left} * (r.bottom - r.top);
    }
    EXPECT_EQ(area, expected);
}

} // namespace
} // namespace ZEK
