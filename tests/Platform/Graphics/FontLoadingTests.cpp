#include "Platform/Graphics/Text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

// The installed fonts load on a thread of their own while other threads ask
// for them: each asking thread gets the one collection once the load is over
// (the font map serves one thread at a time), and text then measures as a
// font made afresh measures it. The thread that started the load keeps its own
// priority.
TEST(FontLoadingTest, ThreadsAskingDuringTheLoadGetTheLoadedCollection)
{
    const auto ownNice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    const int nice = ownNice();
    FontCollection::StartLoadingInstalled({"Arial", "No Family Has This Name"}, 11.0f);
    // Only the first call starts a load.
    FontCollection::StartLoadingInstalled({"Arial"}, 30.0f);

    constexpr int kThreads = 4;
    std::vector<std::shared_ptr<FontCollection>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] { seen[t] = FontCollection::GetInstalled(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::shared_ptr<FontCollection> installed = FontCollection::GetInstalled();
    ASSERT_TRUE(installed);
    EXPECT_EQ(ownNice(), nice);
    for (const std::shared_ptr<FontCollection>& collection : seen) {
        EXPECT_EQ(collection, installed);
    }

    const std::unique_ptr<FontFamily> family = FontFamily::Create("Arial");
    ASSERT_TRUE(family);
    for (const std::int32_t style : {FontStyleRegular, FontStyleBold}) {
        Font loaded(*family, 11.0f, style, Unit::Pixel);
        Font again(*family, 11.0f, style, Unit::Pixel);
        const RectF first = loaded.MeasureString(u"Firmware Updater", 96.0f);
        const RectF second = again.MeasureString(u"Firmware Updater", 96.0f);
        EXPECT_GT(first.Width, 0.0f) << style;
        EXPECT_EQ(first.Width, second.Width) << style;
        EXPECT_EQ(first.Height, second.Height) << style;
    }
}

} // namespace
} // namespace ZEK::Platform::Gdi
