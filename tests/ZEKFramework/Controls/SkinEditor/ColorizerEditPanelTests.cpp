// The colorizer panel built from the editor's skin: its children, colorizers
// set and edited through the children and read back as interned colorizers,
// the sections that open and close, and what it reports to its owner.
#include "ZEKFramework/Controls/SkinEditor/ColorizerEditPanel.h"

#include "EditorSkinTestSupport.h"
#include "Support/NotificationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

// Used as the end colour of each solid colorizer built here, with all four points zero. Colorizers
// are compared by pointer below, so an expected solid must be built from the same gradient fields
// that the panel uses.
constexpr ColorT<float> kNoColour(0.0f, 0.0f, 0.0f, 0.0f);

// Null gives "(none)", so that a failed pointer comparison can still print what was read. The name
// is copied into the result before the temporary AString dies.
std::string ColorizerName(const ConstRCPtr<LColorizer>& colorizer)
{
    return colorizer ? AString(colorizer->name).GetString() : std::string("(none)");
}

class ColorizerEditPanelTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        // Timed openings move on the test's clock.
        app->now = 100000;
        // The ASSERT lines that follow guard the tests: GoogleTest skips a test's body when SetUp
        // fails fatally, so the bodies use the panel and its children without checking for null.
        mPanel = CreateEditorPanelAs<LColorizerEditPanel>(WString(LColorizerEditPanel::kClassName), 280, 420);
        ASSERT_TRUE(mPanel);
        ASSERT_TRUE(mPanel->GetStartColorSelector() && mPanel->GetEndColorSelector());
        ASSERT_TRUE(mPanel->GetEnableButton() && mPanel->GetFillType() && mPanel->GetAlphaModifier());
        for (std::int32_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(mPanel->GetPoint(i));
        }
        Settle(*mPanel);
        // Registered only after the panel is built and settled, so nothing sent during
        // construction is counted and each test starts from zero.
        mLog = new Testing::NotificationCounter();
        ASSERT_EQ(mPanel->RegisterClient(mLog, u"NID_VALUE_CHANGE", 0), S_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT ended SetUp early, so the panel may be null here.
        if (mPanel) {
            mPanel->UnregisterClientFromAll(mLog);
        }
        // Dropped before the base tears down, so that the fixture's reference does not keep the
        // panel alive beyond that.
        mPanel = nullptr;
        EditorSkinTest::TearDown();
    }

    // alpha goes in and out: a panel without a colorizer still answers S_OK but leaves alpha as
    // the caller set it. Callers pass a value they can recognise afterwards, such as -1.
    ConstRCPtr<LColorizer> Read(float& alpha) const
    {
        ConstRCPtr<LColorizer> colorizer;
        EXPECT_EQ(mPanel->GetColorizer(colorizer, alpha), S_OK);
        return colorizer;
    }
    ConstRCPtr<LColorizer> Read() const
    {
        float alpha = -1.0f;
        return Read(alpha);
    }
    // The section states: start colour, fill type, gradient, header.
    std::string Sections()
    {
        // Heights change over time while a section opens or closes, so the panel is settled before
        // they are read. Each digit is 1 for an open section: "1101" is a solid colorizer, with
        // only the gradient closed, and "0001" leaves just the header.
        Settle(*mPanel);
        std::string text;
        for (const RCPtr<LControl>& section :
             {RCPtr<LControl>(mPanel->GetStartColorSelector()), RCPtr<LControl>(mPanel->GetFillTypePanel()),
              RCPtr<LControl>(mPanel->GetGradientPanel()), RCPtr<LControl>(mPanel->GetHeaderPanel())}) {
            text += section->GetRect().height > 0.0 ? "1" : "0";
        }
        return text;
    }

    RCPtr<LColorizerEditPanel> mPanel;
    // No test resets this, so the expected counts add up over the steps of a test.
    RCPtr<Testing::NotificationCounter> mLog;
};

TEST_F(ColorizerEditPanelTest, TheSkinGivesEveryChildWithItsClass)
{
    // A path is walked down from the panel one name at a time, and isExpected then checks the
    // class of the control at its end. A dynamic_cast of null gives null, so a child that is not
    // there fails the same check as one of the wrong class.
    struct Expected {
        std::vector<const char16_t*> path;
        std::function<bool(const LControl*)> isExpected;
    };
    const auto panel = [](const LControl* c) { return dynamic_cast<const LPanel*>(c) != nullptr; };
    const auto numeric = [](const LControl* c) { return dynamic_cast<const LNumericUpDown*>(c) != nullptr; };
    const auto selector = [](const LControl* c) {
        return dynamic_cast<const LColorizerColorSelectorPanel*>(c) != nullptr;
    };
    const Expected table[] = {
        {{u"panelEditColorizer"}, panel},
        {{u"panelHeader"}, panel},
        {{u"panelHeader", u"buttonEnabled"},
         [](const LControl* c) { return dynamic_cast<const LButton*>(c) != nullptr; }},
        {{u"panelEditColorizer", u"panelFillType"}, panel},
        {{u"panelEditColorizer", u"panelFillType", u"comboBoxFillType"},
         [](const LControl* c) { return dynamic_cast<const LComboBox*>(c) != nullptr; }},
        {{u"panelEditColorizer", u"colorSelector"}, selector},
        {{u"panelEditColorizer", u"gradientEditPanel"}, panel},
        {{u"panelEditColorizer", u"gradientEditPanel", u"colorSelectorPanelGradientEndColor"}, selector},
        {{u"panelEditColorizer", u"panelAlphaMod"}, panel},
        {{u"panelEditColorizer", u"panelAlphaMod", u"numericUpDownAlphaMod"}, numeric},
        {{u"panelEditColorizer", u"gradientEditPanel", u"xyValuesPanelGradientStart", u"numericUpDownX"}, numeric},
        {{u"panelEditColorizer", u"gradientEditPanel", u"xyValuesPanelGradientStart", u"numericUpDownY"}, numeric},
        {{u"panelEditColorizer", u"gradientEditPanel", u"xyValuesPanelGradientEnd", u"numericUpDownX"}, numeric},
        {{u"panelEditColorizer", u"gradientEditPanel", u"xyValuesPanelGradientEnd", u"numericUpDownY"}, numeric},
    };
    for (const Expected& entry : table) {
        RCPtr<LControl> control(mPanel);
        std::string path;
        for (const char16_t* name : entry.path) {
            path += "/" + std::string(AString(WString(name)).GetString());
            // Once a name is not found the pointer stays null for the rest of the path, and the
            // test fails with the whole path printed instead of dereferencing null.
            control = control ? control->GetChild(WString(name)) : RCPtr<LControl>();
        }
        EXPECT_TRUE(entry.isExpected(control.Get())) << path;
    }
    // The fill types, in the order of the colorizer types.
    const RCPtr<LListBox> types = mPanel->GetFillType()->GetListBox();
    // Fatal, because the next lines read rows 0 and 2. The row order matters beyond the text
    // shown: a colorizer type is used directly as the selected index.
    ASSERT_EQ(types->GetItemCount(), 3);
    EXPECT_EQ(std::string(AString(types->GetItemData(0)->ToString()).GetString()), "Solid");
    EXPECT_EQ(std::string(AString(types->GetItemData(2)->ToString()).GetString()), "Radial gradient");
}

TEST_F(ColorizerEditPanelTest, ANewPanelHasNoColorizerAndItsDefaultPoints)
{
    EXPECT_EQ(Sections(), "0001");
    // An arbitrary value that must come back untouched, as there is no colorizer for an alpha to
    // belong to.
    float alpha = 0.25f;
    EXPECT_FALSE(Read(alpha));
    EXPECT_EQ(alpha, 0.25f);
    EXPECT_EQ(mPanel->GetPoint(0)->GetValue(), 0.0);
    EXPECT_EQ(mPanel->GetPoint(1)->GetValue(), 0.0);
    EXPECT_EQ(mPanel->GetPoint(2)->GetValue(), 0.0);
    // The points run start x, start y, end x, end y, so a new gradient goes from (0, 0) to (0, 1).
    EXPECT_EQ(mPanel->GetPoint(3)->GetValue(), 1.0);
    EXPECT_EQ(mPanel->GetAlphaModifier()->GetDecimalPlaces(), 3);
    EXPECT_EQ(mPanel->GetAlphaModifier()->GetIncrement(), 0.005);
}

TEST_F(ColorizerEditPanelTest, SetThenGetGivesTheInternedColorizer)
{
    const ColorT<float> start(ColorT<float>(0xFF204060));
    const ColorT<float> end(ColorT<float>(0x80FFEECC));
    struct Case {
        const char* what;
        ConstRCPtr<LColorizer> colorizer;
        float alpha;
        const char* sections;
    };
    // All cases run on one panel, so each also has to replace what the one before it left in the
    // children. The radial points -2.5 and 3 show that values outside 0 to 1 are kept.
    const Case cases[] = {
        {"none", nullptr, 0.5f, "0001"},
        {"solid", LColorizer::GetGenerated(start, LColorizer::kSolid, kNoColour, 0, 0, 0, 0), 0.75f, "1101"},
        {"linear", LColorizer::GetGenerated(start, LColorizer::kLinearGradient, end, 0.25f, 0.5f, 1, 0.75f), 1.0f,
         "1111"},
        {"radial", LColorizer::GetGenerated(start, LColorizer::kRadialGradient, end, -2.5f, 0, 0.125f, 3), 0.0f,
         "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPanel->SetColorizer(c.colorizer, c.alpha);
        // The count is never reset in the loop, so zero here means that no SetColorizer call so
        // far was reported.
        EXPECT_EQ(mLog->count, 0);
        EXPECT_EQ(Sections(), c.sections);
        EXPECT_DOUBLE_EQ(mPanel->GetAlphaModifier()->GetValue(), c.alpha);
        float alpha = -1.0f;
        const ConstRCPtr<LColorizer> read = Read(alpha);
        // Pointers are compared, not fields: the panel must find the very object that GetGenerated
        // gave for the same values.
        EXPECT_EQ(read.Get(), c.colorizer.Get()) << ColorizerName(read);
        // In the "none" case the alpha field shows 0.5, yet reading leaves -1, because alpha is
        // only handed out along with a colorizer.
        EXPECT_EQ(alpha, c.colorizer ? c.alpha : -1.0f);
        EXPECT_EQ(Read().Get(), read.Get());
    }
}

TEST_F(ColorizerEditPanelTest, ASolidColorizerIgnoresTheGradientFields)
{
    const ConstRCPtr<LColorizer> radial = LColorizer::GetGenerated(
        ColorT<float>(0xFF112233), LColorizer::kRadialGradient, ColorT<float>(0xFF445566), 1, 2, 3, 4);
    // Fills the end colour and the points with values other than zero, so that the solid colorizer
    // set next has something to ignore.
    mPanel->SetColorizer(radial, 1.0f);
    const ConstRCPtr<LColorizer> solid =
        LColorizer::GetGenerated(ColorT<float>(0xFF778899), LColorizer::kSolid, kNoColour, 0, 0, 0, 0);
    mPanel->SetColorizer(solid, 1.0f);
    EXPECT_NEAR(mPanel->GetPoint(3)->GetValue(), 4.0, 1e-6); // kept from before
    const ConstRCPtr<LColorizer> read = Read();
    ASSERT_TRUE(read);
    // The last point still shows 4, but a solid is read with its gradient fields zeroed. If the
    // leftovers were passed on, interning would give a different object for the same visible
    // colour.
    EXPECT_EQ(read.Get(), solid.Get());
    EXPECT_EQ(read->gradientEndColor, kNoColour);
    EXPECT_EQ(read->gradientEndY, 0.0f);
}

TEST_F(ColorizerEditPanelTest, EditsThroughTheChildrenGiveTheInternedColorizer)
{
    mPanel->GetEnableButton()->SetOn(true);
    EXPECT_EQ(mLog->count, 1);
    EXPECT_EQ(Sections(), "1101");

    // Opaque red picked by name is the registered "Red".
    const RCPtr<LCheckedComboBox> names = mPanel->GetStartColorSelector()->GetComboBox();
    // The row is a fixed position in the named-colour table, so a name added before "Red" would
    // shift it. The name check two lines down would show that.
    names->SetSelectedIndex(113);
    EXPECT_EQ(mLog->count, 2);
    EXPECT_EQ(ColorizerName(Read()), "Red");

    // Works as an index because the rows stand in the order of the colorizer types.
    mPanel->GetFillType()->SetSelectedIndex(LColorizer::kLinearGradient);
    EXPECT_EQ(mLog->count, 3);
    EXPECT_EQ(Sections(), "1111");
    const RCPtr<LColorizerColorSelectorPanel> endColour = mPanel->GetEndColorSelector();
    endColour->GetHexTextBox()->ReplaceText(WString(u"800000FF"), true);
    endColour->GetHexTextBox()->Validate();
    EXPECT_EQ(mLog->count, 4);
    // Each value differs from the default 0, 0, 0, 1, so each of the four edits is a real change
    // and the count goes from 4 to 8.
    const double points[] = {0.125, 0.25, 0.875, 0.5};
    for (std::int32_t i = 0; i < 4; ++i) {
        mPanel->GetPoint(i)->SetScaledValue(points[i]);
    }
    EXPECT_EQ(mLog->count, 8);

    // The alpha modifier is read with the colorizer but not reported.
    mPanel->GetAlphaModifier()->SetScaledValue(0.4);
    EXPECT_EQ(mLog->count, 8);

    float alpha = -1.0f;
    const ConstRCPtr<LColorizer> read = Read(alpha);
    // Gathers the edits made above: the start colour from the named row, the end colour from the
    // hex text and the four points. The alpha modifier is not part of the colorizer and comes back
    // separately.
    EXPECT_EQ(read.Get(), LColorizer::GetGenerated(ColorT<float>(0xFFFF0000), LColorizer::kLinearGradient,
                                                   ColorT<float>(0x800000FF), 0.125f, 0.25f, 0.875f, 0.5f)
                              .Get());
    // 0.4 has no exact binary form, so it is compared with a tolerance, unlike the alphas in the
    // set-then-get test.
    EXPECT_FLOAT_EQ(alpha, 0.4f);

    mPanel->GetEnableButton()->SetOn(false);
    EXPECT_EQ(mLog->count, 9);
    EXPECT_EQ(Sections(), "0001");
    EXPECT_FALSE(Read());
}

TEST_F(ColorizerEditPanelTest, AMandatoryColorizerSwitchesTheButtonOnOnce)
{
    // Locking the button while it is off must also switch it on, since otherwise the user could
    // never choose a colorizer. That counts as one change. The second call finds it on already and
    // reports nothing.
    mPanel->SetEnableButtonEnabled(false);
    EXPECT_EQ(mLog->count, 1);
    EXPECT_TRUE(mPanel->GetEnableButton()->IsOn());
    EXPECT_FALSE(mPanel->GetEnableButton()->IsEnabled());
    EXPECT_EQ(Sections(), "1101");
    mPanel->SetEnableButtonEnabled(false);
    EXPECT_EQ(mLog->count, 1);
    mPanel->SetEnableButtonEnabled(true);
    EXPECT_TRUE(mPanel->GetEnableButton()->IsEnabled());
    EXPECT_EQ(mLog->count, 1);
}

TEST_F(ColorizerEditPanelTest, CollapsingClosesTheHeaderToo)
{
    // Collapsed is a state of its own: without a colorizer the header still shows ("0001"), while
    // collapsing closes that as well ("0000").
    mPanel->SetCollapsed(true);
    EXPECT_EQ(Sections(), "0000");
    mPanel->SetCollapsed(false);
    EXPECT_EQ(Sections(), "0001");
    mPanel->SetColorizer(LColorizer::GetGenerated(ColorT<float>(0xFF000000), LColorizer::kSolid, kNoColour, 0, 0, 0, 0),
                         1.0f);
    mPanel->SetCollapsed(true);
    EXPECT_EQ(Sections(), "0000");
    // Expanding reopens what the current colorizer calls for, here "1101" for a solid, and not
    // merely the header as it did before one was set.
    mPanel->SetCollapsed(false);
    EXPECT_EQ(Sections(), "1101");
    EXPECT_EQ(mLog->count, 0);
}

} // namespace
} // namespace ZEK
