// The status bar built from a skin: texts shown at once with an immediate
// repaint, queued texts of which the newest shows on the next idle pass, the
// default text, the focus it never takes, a detached queue and the child it
// requires.
#include "ZEKFramework/Controls/StatusBar.h"

#include "SkinnedWindow.h"
#include "Support/ExceptionTextCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;

// Builds the class entry of one status bar skin. The children text is pasted as it stands between
// the brackets of subControls, so it must be comma-separated JSON objects; an empty text gives an
// empty list.
std::string StatusClass(const std::string& skin, const std::string& children)
{
    return R"({"class": "Framework.StatusBar", "skin": ")" + skin + R"(", "lookList": ["T.grey"], "subControls": [)" +
           children + "]}";
}

class StatusBarTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        // The skins differ only in label1: "Std" gives it the text "Ready", "Bare" gives it none,
        // "NoLabel" leaves the child out, and "PanelLabel" has a child of that name that is itself
        // a status bar.
        const std::string classes =
            R"({"class": "Framework.Label", "skin": "Std", "lookList": ["T.grey"]}, )" +
            StatusClass("Std", Control("label1", "Framework.Label", "Std", 0, 0, 200, 20, Entry("LABEL", "Ready"))) +
            ", " + StatusClass("Bare", Control("label1", "Framework.Label", "Std", 0, 0, 200, 20)) + ", " +
            StatusClass("NoLabel", "") + ", " +
            StatusClass("PanelLabel", Control("label1", "Framework.StatusBar", "Bare", 0, 0, 200, 20));
        // The last argument keeps apart the two bars whose creation is expected to fail;
        // TheLabelChildIsRequired creates them by name.
        Build(classes,
              Control("status", "Framework.StatusBar", "Std", 0, 280, 400, 20) + ", " +
                  Control("bare", "Framework.StatusBar", "Bare", 0, 250, 400, 20),
              Control("statusWithoutLabel", "Framework.StatusBar", "NoLabel", 0, 0, 400, 20) + ", " +
                  Control("statusWithOtherLabel", "Framework.StatusBar", "PanelLabel", 0, 0, 400, 20));
        status = Find<LStatusBar>("status");
        ASSERT_TRUE(status);
    }

    void TearDown() override
    {
        // Let go of the bar before the base fixture tears down the window it belongs to.
        status = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    // Reads the label itself, so a text that is still queued does not count as shown.
    std::string Shown() const { return Narrow(status->GetLabel()->GetText()); }

    RCPtr<LStatusBar> status;
};

TEST_F(StatusBarTest, QueuedTextsShowOnTheNextIdlePassTheNewestWinning)
{
    // One queued text: the repaint requests one label update makes.
    EXPECT_EQ(Shown(), "Ready");
    mServices->invalidated.clear();
    EXPECT_EQ(status->PostText(WString(u"one")), S_OK);
    EXPECT_EQ(Shown(), "Ready");
    IdleAt(100033);
    EXPECT_EQ(Shown(), "one");
    // Measured rather than written as a number, so the comparison below holds however many
    // repaints one label update requests. It must exceed zero, or that comparison could pass with
    // nothing repainted.
    const std::size_t oneUpdate = mServices->invalidated.size();
    ASSERT_GT(oneUpdate, 0u);

    // Three queued texts: only the newest is applied, as one update.
    mServices->invalidated.clear();
    EXPECT_EQ(status->PostText(WString(u"two")), S_OK);
    EXPECT_EQ(status->PostText(WString(u"three")), S_OK);
    EXPECT_EQ(status->PostText(WString(u"four")), S_OK);
    EXPECT_EQ(Shown(), "one");
    IdleAt(100066);
    EXPECT_EQ(Shown(), "four");
    EXPECT_EQ(mServices->invalidated.size(), oneUpdate);
    EXPECT_EQ(status->GetQueuedCount(), 0);
    EXPECT_EQ(mServices->redraws, 0) << "queued texts repaint with the window";
}

TEST_F(StatusBarTest, ImmediateTextRepaintsAtOnceAndOutranksQueuedOnes)
{
    std::string shownAtRedraw;
    // Runs during the redraw and keeps the label's text of that moment, which proves that the text
    // is set before the repaint and not after it.
    mServices->onRedraw = [&] { shownAtRedraw = Shown(); };
    mServices->invalidated.clear();
    // No idle pass follows, so this text is still pending when SetTextNow is called.
    status->PostText(WString(u"older"));

    EXPECT_EQ(status->SetTextNow(WString(u"now")), S_OK);
    EXPECT_EQ(Shown(), "now");
    EXPECT_EQ(mServices->redraws, 1);
    EXPECT_EQ(shownAtRedraw, "now");
    ASSERT_FALSE(mServices->invalidated.empty());
    // The bar covers only the bottom 20 of these 300 rows, so the last request reaches well beyond
    // the bar itself.
    EXPECT_EQ(mServices->invalidated.back(), (RectT<std::int32_t>(0, 0, 400, 300))) << "the whole client area";

    IdleAt(100033);
    EXPECT_EQ(Shown(), "now") << "the older queued text was applied before, not after";
}

TEST_F(StatusBarTest, DefaultTextIsTheLabelsInitialText)
{
    // Makes the shown text differ from the initial one; otherwise a default read from the current
    // label text would pass too.
    status->SetTextNow(WString(u"Busy"));
    EXPECT_EQ(Narrow(status->GetDefaultText()), "Ready");
    EXPECT_EQ(Narrow(Find<LStatusBar>("bare")->GetDefaultText()), "");
}

TEST_F(StatusBarTest, NeverTakesTheFocusAlsoAfterTheSkinIsAppliedAgain)
{
    EXPECT_TRUE(status->IsNotFocusable()) << "its layout's tab stop alone would make it focusable";
    // Applies the same descriptor, tab stop included, a second time, so the bar has to refuse the
    // focus anew.
    status->CreateFromDescriptor(status->GetDescriptor());
    EXPECT_TRUE(status->IsNotFocusable());
}

TEST_F(StatusBarTest, AQueueWithoutItsStatusBarRefusesTexts)
{
    // Before Initialize nothing receives the queue.
    const RCPtr<LStatusBar> unbound(new LStatusBar(WString(u"unbound")));
    EXPECT_EQ(unbound->PostText(WString(u"early")), E_FAIL);

    // Left pending on purpose: the count of 0 at the end shows that the release dropped this text
    // and that the refused one was not added.
    status->PostText(WString(u"pending"));
    status->ReleaseCircularReferences();
    EXPECT_EQ(status->PostText(WString(u"late")), E_FAIL);
    EXPECT_EQ(status->GetQueuedCount(), 0);
}

TEST_F(StatusBarTest, TheLabelChildIsRequired)
{
    // The second bar does have a child named label1, but of another type, and must fail with the
    // same error as the bar without one.
    for (const char* name : {"statusWithoutLabel", "statusWithOtherLabel"}) {
        EXPECT_TRUE(ZEK::Test::IsExceptionText(CreationError(name), "Runtime Error",
                                               {"Null Pointer", "LStatusBar couldn't find label1"},
                                               "ZEK::LStatusBar::Initialize", "ZEKFramework/Controls/StatusBar.cpp"))
            << name;
    }
}

} // namespace
} // namespace ZEK
