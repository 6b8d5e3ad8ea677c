// A vertical splitter in a window on the program's Xvfb, dragged with the
// real pointer through XTEST: the pane before it grows with the drag and the
// splitter and the pane after it follow, up to the first pane's maximum.
// The window comes from fixtures/Splitter/Application.dsc: a blue pane 100
// wide (20 to 200), a white splitter 6 wide, a green pane to the right edge.
// The program's other source registers the Xvfb server.
#include "FixtureWindowTest.h"

#include <gtest/gtest.h>

#include "ZEKFramework/Controls/Splitter.h"

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;

constexpr std::uint32_t kBlue = 0x0000C0;
constexpr std::uint32_t kGreen = 0x00C000;
constexpr std::uint32_t kWhite = 0xF0F0F0;

class SplitterGuiTest : public Testing::FixtureWindowTest {
protected:
    void SetUp() override
    {
        OpenWindow(u"Splitter", {u"Gui.Window", u"Gui.Blue", u"Gui.Green"}, 300, 100);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([&] { return Solid({110, 10, 5, 80}, kGreen); }));
        mSplit = Child<LSplitterBase>("split");
        mLeft = Child<LControl>("left");
        ASSERT_TRUE(mSplit && mLeft);
    }
    void TearDown() override
    {
        mSplit = nullptr;
        mLeft = nullptr;
        FixtureWindowTest::TearDown();
    }

    RCPtr<LSplitterBase> mSplit;
    RCPtr<LControl> mLeft;
};

TEST_F(SplitterGuiTest, DraggingTheSplitterMovesItsNeighboursEdge)
{
    ASSERT_TRUE(RunUntil([&] { return Solid({0, 10, 100, 80}, kBlue) && Solid({100, 10, 6, 80}, kWhite); }));
    const struct {
        std::int32_t to;   // the pointer's x, grabbed 3 into the splitter
        std::int32_t edge; // the blue pane's width after the drag
    } steps[] = {{143, 140}, {343, 200}, {53, 50}};
    std::int32_t at = 103;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        MoveTo({at, 50, 1, 1});
        mInput->Press();
        ASSERT_TRUE(RunUntil([&] { return Root()->GetCaptureControl().Get() == mSplit.Get(); }));
        MoveTo({step.to, 50, 1, 1});
        EXPECT_TRUE(RunUntil([&] { return mLeft->GetRect().width == step.edge; }))
            << "width " << mLeft->GetRect().width;
        mInput->Release();
        EXPECT_TRUE(RunUntil([&] {
            return !Root()->GetCaptureControl() && Solid({0, 10, step.edge, 80}, kBlue) &&
                   Solid({step.edge, 10, 6, 80}, kWhite) && Solid({step.edge + 6, 10, 300 - step.edge - 6, 80}, kGreen);
        }));
        at = step.edge + 3;
    }
}

} // namespace
} // namespace ZEK
