// The label built from a skin: the per-look texts of its string table, the
// focus it never takes (also after its descriptor is applied again), and its
// tool tip.
#include "ZEKFramework/Controls/Label.h"

#include "SkinnedWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;

class LabelTest : public Testing::SkinnedWindow {
protected:
    void SetUp() override
    {
        Build(R"({"class": "Framework.Label", "skin": "Std", "lookList": ["T.grey", "T.grey", "T.grey"]})",
              // Look texts: "01" and "1" both mean look 1, the later id ("1") wins;
              // " 2" (a leading blank) is look 2.
              Control("numbered", "Framework.Label", "Std", 10, 10, 100, 20,
                      Entry("LABEL", "Plain") + ", " + Entry("LABEL.LOOK.01", "one-zero") + ", " +
                          Entry("LABEL.LOOK.1", "one") + ", " + Entry("LABEL.LOOK. 2", "two")) +
                  ", " +
                  // No digits after the prefix: look 0.
                  Control("digitless", "Framework.Label", "Std", 10, 40, 100, 20,
                          Entry("LABEL", "Plain") + ", " + Entry("LABEL.LOOK.x", "zero")) +
                  ", " +
                  Control("plain", "Framework.Label", "Std", 10, 70, 100, 20,
                          Entry("LABEL", "Plain") + ", " + Entry("TOOLTIP", "The tip")));
    }
};

TEST_F(LabelTest, TheSelectedLookTakesItsTextFromTheStringTable)
{
    struct Step {
        const char* label;
        std::uint32_t look;
        ZEKRESULT result;
        std::int32_t currentLook;
        const char* text;
    };
    const Step steps[] = {
        {"numbered", 1, S_OK, 1, "one"},         {"numbered", 2, S_OK, 2, "two"},
        {"numbered", 0, S_OK, 0, "two"}, // no text for look 0: the text stays
        {"numbered", 3, E_INVALIDARG, 0, "two"}, {"numbered", 1, S_OK, 1, "one"},
        {"digitless", 1, S_OK, 1, "zero"},       {"digitless", 0, S_OK, 0, "zero"},
        {"plain", 2, S_OK, 2, "Plain"},
    };
    // Creation selects look 0.
    EXPECT_EQ(Narrow(Find<LLabel>("numbered")->GetText()), "Plain");
    EXPECT_EQ(Narrow(Find<LLabel>("digitless")->GetText()), "zero");
    for (const Step& step : steps) {
        const RCPtr<LLabel> label = Find<LLabel>(step.label);
        ASSERT_TRUE(label) << step.label;
        EXPECT_EQ(label->SetCurrentLook(step.look), step.result) << step.label << " look " << step.look;
        EXPECT_EQ(label->GetFirstWeightedLookIndex(), step.currentLook) << step.label << " look " << step.look;
        EXPECT_EQ(Narrow(label->GetText()), step.text) << step.label << " look " << step.look;
    }
}

TEST_F(LabelTest, NeverTakesTheFocusAlsoAfterTheSkinIsAppliedAgain)
{
    const RCPtr<LLabel> label = Find<LLabel>("plain");
    EXPECT_TRUE(label->IsNotFocusable()) << "its layout's tab stop alone would make it focusable";
    label->RequestFocus(true);
    EXPECT_FALSE(label->HasFocus());
    EXPECT_NE(mWindow->GetFocusControl().Get(), label.Get());

    label->CreateFromDescriptor(label->GetDescriptor());
    EXPECT_TRUE(label->IsNotFocusable());
    EXPECT_EQ(Narrow(label->GetText()), "Plain");
}

TEST_F(LabelTest, ToolTipIsTheTextWhenClippedElseTheConfiguredTip)
{
    // The grey look has no text area, so any text is clipped.
    const RCPtr<LLabel> label = Find<LLabel>("plain");
    EXPECT_EQ(Narrow(label->GetToolTipText()), "Plain");
    label->SetTextIfChanged(WString());
    EXPECT_EQ(Narrow(label->GetToolTipText()), "The tip");
}

} // namespace
} // namespace ZEK
