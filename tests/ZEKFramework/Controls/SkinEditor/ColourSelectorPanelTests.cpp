// The colour selector panel built from the editor's skin: its children, the
// three linked views of one colour edited through those children, what it
// reports to its owner, and the named-colour list the panels share.
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"

#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using SelectorPanel = LColorizerColorSelectorPanel;

using Testing::Narrow;

// Reads a packed AARRGGBB value: 0x80123456 has alpha 0x80, red 0x12, green 0x34 and blue 0x56.
ColorT<float> FromArgb(std::uint32_t argb)
{
    return ColorT<float>(argb);
}

// Tests change the colour through one child and then check the others, the colour read from the
// panel and the number of reports. The references to the combo box and the hex field are held
// beside the panel, so they have to be released with it.
class ColourSelectorPanelTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        // Timed openings move on the test's clock.
        app->now = 100000;
        mPanel = CreateEditorPanelAs<LColorizerColorSelectorPanel>(WString(SelectorPanel::kClassName), 250, 100);
        ASSERT_TRUE(mPanel);
        mCombo = mPanel->GetComboBox();
        mHex = mPanel->GetHexTextBox();
        ASSERT_TRUE(mCombo && mHex);
        for (std::int32_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(mPanel->GetChannel(i));
        }
        // Created after the panel, so that reports sent while it was being built are not counted.
        mLog = new Testing::NotificationCounter();
        ASSERT_EQ(mPanel->RegisterClient(mLog, u"NID_VALUE_CHANGE", 0), S_OK);
        // Records each box and answers it at once, so a test never waits for a person. The lambda
        // writes into this fixture and must not be called once the fixture is gone.
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t) {
            mBoxes.push_back(Narrow(caption) + ": " + Narrow(text));
            return 1;
        });
    }
    void TearDown() override
    {
        // The panel can be null for two reasons: SetUp stopped early, or the shared-list test has
        // already let it go. That test also runs the base TearDown itself, so the call below is
        // then the second one.
        if (mPanel) {
            mPanel->UnregisterClientFromAll(mLog);
        }
        mCombo = nullptr;
        mHex = nullptr;
        mPanel = nullptr;
        EditorSkinTest::TearDown();
    }

    // The hex text typed and confirmed, as a person does.
    void TypeHex(const char16_t* digits)
    {
        mHex->ReplaceText(WString(digits), true);
        mHex->Validate();
    }
    // A key pressed in the panel's window.
    void TypeKey(std::uint8_t virtualKey)
    {
        // The key enters at the root window, not at a control, so the keyboard focus decides who
        // receives it. Callers must have set the focus first.
        ConstCastRCPtr(mPanel->GetRootWindow())->OnKey(LKeyParam::Create(KeyCode(virtualKey, true, 0, 0)));
    }
    // The hex field emptied and typed (ASCII) key by key in its window, then
    // Return.
    void TypeHexKeys(const std::string& typed)
    {
        // A fatal check in a helper ends only the helper. The calling test goes on to its own
        // checks.
        ASSERT_EQ(mHex->RequestFocus(true), S_OK);
        // Selects from the first character to the end, so that Delete empties the field. With an
        // empty string typed, Return then confirms an empty field.
        mHex->SetSelection(0, -1);
        TypeKey(VirtualKey::kDelete);
        for (const char c : typed) {
            ConstCastRCPtr(mPanel->GetRootWindow())->OnKey(LKeyParam::Create(KeyCode(static_cast<WChar>(c), 0)));
        }
        TypeKey(VirtualKey::kReturn);
    }
    // Indices 0 to 3 are red, green, blue and alpha, so alpha comes last here although it comes
    // first in the hex text.
    std::int32_t Channel(std::int32_t index) const
    {
        return static_cast<std::int32_t>(mPanel->GetChannel(index)->GetValue());
    }
    // Gives "(none)" when no row is selected, which is how the tables below write a colour without
    // a name.
    std::string Selected() const
    {
        const std::int32_t row = mCombo->GetSelectedIndex();
        return row < 0 ? std::string("(none)") : Narrow(mCombo->GetListBox()->GetItemData(row)->ToString());
    }
    // Returns a position in the named-colour table, which serves as a combo box row too because
    // the list is filled in the same order. An unknown name gives -1, so callers that index the
    // table must pass a name it holds.
    std::int32_t Row(const char* name) const
    {
        for (std::uint32_t i = 0; i < SelectorPanel::kNamedColorCount; ++i) {
            if (Narrow(WString(SelectorPanel::kNamedColors[i].name)) == name) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
    ColorT<float> Color() const
    {
        ColorT<float> color;
        EXPECT_EQ(mPanel->GetColor(color), S_OK);
        return color;
    }

    RCPtr<LColorizerColorSelectorPanel> mPanel;
    RCPtr<LCheckedComboBox> mCombo;
    RCPtr<LTextBox> mHex;
    RCPtr<Testing::NotificationCounter> mLog;
    // "caption: text" of each message box.
    std::vector<std::string> mBoxes;
};

TEST_F(ColourSelectorPanelTest, TheSkinGivesEveryChildWithItsClass)
{
    // A null parent stands for the panel itself. Plain function pointers are enough because the
    // lambdas capture nothing.
    struct Expected {
        const char16_t* parent;
        const char16_t* name;
        bool (*isExpected)(const LControl*);
    };
    const Expected table[] = {
        {nullptr, u"comboBoxColor",
         [](const LControl* c) { return dynamic_cast<const LCheckedComboBox*>(c) != nullptr; }},
        {nullptr, u"hexPanel", [](const LControl* c) { return c != nullptr; }},
        {u"hexPanel", u"textBox", [](const LControl* c) { return dynamic_cast<const LTextBox*>(c) != nullptr; }},
        {nullptr, u"rgbPanel", [](const LControl* c) { return c != nullptr; }},
        {u"rgbPanel", u"numericUpDownR",
         [](const LControl* c) { return dynamic_cast<const LNumericUpDown*>(c) != nullptr; }},
        {u"rgbPanel", u"numericUpDownG",
         [](const LControl* c) { return dynamic_cast<const LNumericUpDown*>(c) != nullptr; }},
        {u"rgbPanel", u"numericUpDownB",
         [](const LControl* c) { return dynamic_cast<const LNumericUpDown*>(c) != nullptr; }},
        {u"rgbPanel", u"numericUpDownA",
         [](const LControl* c) { return dynamic_cast<const LNumericUpDown*>(c) != nullptr; }},
    };
    for (const Expected& entry : table) {
        const RCPtr<LControl> parent = entry.parent ? mPanel->GetChild(WString(entry.parent)) : RCPtr<LControl>(mPanel);
        // Fatal, as the next line calls GetChild on the parent.
        ASSERT_TRUE(parent) << Narrow(WString(entry.parent));
        EXPECT_TRUE(entry.isExpected(parent->GetChild(WString(entry.name)).Get())) << Narrow(WString(entry.name));
    }
}

TEST_F(ColourSelectorPanelTest, ANewPanelShowsOpaqueBlackAndListsTheNamedColours)
{
    EXPECT_EQ(Channel(0), 0);
    EXPECT_EQ(Channel(1), 0);
    EXPECT_EQ(Channel(2), 0);
    EXPECT_EQ(Channel(3), 255);
    EXPECT_EQ(Narrow(mHex->GetText()), "FF000000");
    EXPECT_EQ(Selected(), "Black");
    EXPECT_EQ(Color(), FromArgb(0xFF000000));

    // Every row reads its colour's name and carries its swatch.
    const RCPtr<LCheckedListBox> rows = mCombo->GetCheckedList();
    // Fatal, because the loop below reads the rows by index up to the size of the table.
    ASSERT_EQ(rows->GetItemCount(), 141);
    for (std::uint32_t i = 0; i < SelectorPanel::kNamedColorCount; ++i) {
        EXPECT_EQ(Narrow(rows->GetItemData(static_cast<std::int32_t>(i))->ToString()),
                  Narrow(WString(SelectorPanel::kNamedColors[i].name)));
        EXPECT_TRUE(rows->GetRowIcon(static_cast<std::int32_t>(i))) << i;
    }
    // The table's exceptions.
    EXPECT_EQ(SelectorPanel::kNamedColors[Row("Transparent")].argb, 0x00FFFFFFu);
    EXPECT_EQ(SelectorPanel::kNamedColors[Row("DarkSeaGreen")].argb, 0xFF8FBC8Bu);
}

TEST_F(ColourSelectorPanelTest, EachViewSetsTheColourTheOthersShow)
{
    // Each edit runs after the panel is set back to opaque black, so an edit that touches only
    // some channels has a known result.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::uint32_t argb;
        const char* hex;
        const char* row;
    };
    const Case cases[] = {
        {"the named colour Red", [this] { mCombo->SetSelectedIndex(Row("Red")); }, 0xFFFF0000, "FFFF0000", "Red"},
        {"eight digits", [this] { TypeHex(u"80123456"); }, 0x80123456, "80123456", "(none)"},
        {"eight digits of a named colour", [this] { TypeHex(u"FF4682B4"); }, 0xFF4682B4, "FF4682B4", "SteelBlue"},
        {"the up-downs",
         [this] {
             // In hex these are 12, 34, 56 and 78. With alpha in front they make 0x78123456.
             mPanel->GetChannel(0)->SetScaledValue(18);
             mPanel->GetChannel(1)->SetScaledValue(52);
             mPanel->GetChannel(2)->SetScaledValue(86);
             mPanel->GetChannel(3)->SetScaledValue(120);
         },
         0x78123456, "78123456", "(none)"},
        {"the up-downs reaching a named colour",
         [this] {
             // Blue stays 0 and alpha 255 from the black set before. Red 255 and green 215 (0xD7)
             // then give 0xFFFFD700, which has to select "Gold" although no name was chosen.
             mPanel->GetChannel(0)->SetScaledValue(255);
             mPanel->GetChannel(1)->SetScaledValue(215);
         },
         0xFFFFD700, "FFFFD700", "Gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPanel->SetColor(FromArgb(0xFF000000));
        c.edit();
        EXPECT_EQ(Color(), FromArgb(c.argb));
        EXPECT_EQ(Narrow(mHex->GetText()), c.hex);
        EXPECT_EQ(Channel(3), static_cast<std::int32_t>(c.argb >> 24));
        EXPECT_EQ(Channel(0), static_cast<std::int32_t>((c.argb >> 16) & 0xFF));
        EXPECT_EQ(Selected(), c.row);
        // With no row selected the combo box must show no text either, or the name of an earlier
        // colour would remain beside the new one.
        if (std::string(c.row) == "(none)") {
            EXPECT_TRUE(mCombo->GetText().IsEmpty());
        }
    }
}

TEST_F(ColourSelectorPanelTest, ChoosingANamedColourKeepsTheAlphaShown)
{
    // The row of opaque white: "White" unless another colorizer of that value
    // comes first in the registry, as the editor skin's own white does.
    const std::string white =
        Narrow(LColorizer::GetGenerated(FromArgb(0xFFFFFFFF), LColorizer::kSolid, ColorT<float>(0, 0, 0, 0), 0, 0, 0, 0)
                   ->name);
    // Rows are found through the name of the interned colorizer. If opaque white was registered
    // first under a name that the list does not have, no row can match and "(none)" is expected.
    const std::string kWhiteRow = white == "White" ? white : "(none)";
    struct Case {
        std::int32_t alpha;
        const char* chosen;
        std::uint32_t argb;
        const char* row;
    };
    const Case cases[] = {
        // Colours of equal value share the first colorizer in name order.
        {255, "Cyan", 0xFF00FFFF, "Aqua"},
        {255, "Magenta", 0xFFFF00FF, "Fuchsia"},
        // Transparent is white without alpha; the alpha shown wins unless 0.
        // (The editor skin's own white may come before "White".)
        {255, "Transparent", 0xFFFFFFFF, kWhiteRow.c_str()},
        {0, "Transparent", 0x00FFFFFF, "Transparent"},
        {128, "Red", 0x80FF0000, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Black with the wanted alpha as a fraction: 128 becomes about 0.502 and must show as 128
        // again. The check below confirms this before the colour is chosen.
        mPanel->SetColor(ColorT<float>(0.0f, 0.0f, 0.0f, static_cast<float>(c.alpha) / 255.0f));
        ASSERT_EQ(Channel(3), c.alpha);
        // The row that ends up selected need not be the one chosen. "Cyan" gives 0xFF00FFFF, whose
        // colorizer is named "Aqua", so the selection moves there. "Red" at alpha 128 becomes
        // 0x80FF0000, which has no name, so the selection is cleared.
        mCombo->SetSelectedIndex(Row(c.chosen));
        EXPECT_EQ(Color(), FromArgb(c.argb));
        EXPECT_EQ(Selected(), c.row);
    }
}

TEST_F(ColourSelectorPanelTest, HexDigitsAreTakenInEitherCaseWithOrWithoutTheirPrefix)
{
    struct Case {
        const char* typed;
        std::uint32_t argb; // from 0x80336699
        const char* row;
    };
    // The start colour has a different value in each channel, so the result shows which ones were
    // kept: "4b" replaces only the alpha and gives 0x4B336699, while "ff0000" keeps 0x80 in front.
    const Case cases[] = {
        // Six digits keep the alpha shown, two the red, green and blue.
        {"ff0000", 0x80FF0000, "(none)"},
        {"0xc0ffee", 0x80C0FFEE, "(none)"},
        {"0XC0FFEE", 0x80C0FFEE, "(none)"},
        {"4b", 0x4B336699, "(none)"},
        {"0xff", 0xFF336699, "(none)"},
        {"ff4682b4", 0xFF4682B4, "SteelBlue"},
        // The longest text the field holds.
        {"0xFf4682B4", 0xFF4682B4, "SteelBlue"},
        // Nothing typed: the colour shown again.
        {"", 0x80336699, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        mPanel->SetColor(FromArgb(0x80336699));
        // Taken anew in each round because the counter runs on through all the cases.
        const int reported = mLog->count;
        TypeHexKeys(c.typed);
        EXPECT_EQ(Color(), FromArgb(c.argb));
        // Whatever was typed, the field is rewritten as eight upper-case digits without a prefix:
        // "0xff" turns into "FF336699".
        EXPECT_EQ(Narrow(mHex->GetText()), Narrow(WString::Format(u"%08X", c.argb)));
        EXPECT_EQ(Selected(), c.row);
        // Only the empty text leaves the colour as it was, so it alone must not be reported.
        EXPECT_EQ(mLog->count, reported + (c.argb != 0x80336699 ? 1 : 0));
    }
    // The streamed text is evaluated only when the check fails, and then there is a first box to
    // print.
    EXPECT_TRUE(mBoxes.empty()) << mBoxes.front();
}

TEST_F(ColourSelectorPanelTest, AHexTextThatIsNoColourStaysAsTypedChangesNothingAndABoxSaysWhyOnce)
{
    const std::string takes = " The field takes 8 hexadecimal digits (AARRGGBB), 6 (RRGGBB; the alpha stays) or 2 "
                              "(the alpha alone), with or without \"0x\" before them.";
    struct Case {
        const char* typed;
        const char* why;
    };
    // The characters are judged before their number: "#ff0000" has seven, but the box names the
    // "#". One prefix at most is taken off, so "0x0x1234" leaves "0x1234", which has a valid
    // length of six but contains an "x".
    const Case cases[] = {
        {"ff00", "it has 4 digits."},
        {"f", "it has one digit."},
        {"1234567", "it has 7 digits."},
        {"123456789", "it has 9 digits."},
        {"0x", "it has no digits."},
        {"0x1234567", "it has 7 digits."},
        {"ffgg00", "\"g\" is no hexadecimal digit."},
        {"#ff0000", "\"#\" is no hexadecimal digit."},
        // Read by a scan for a number, these would be another colour.
        {"0x0x1234", "\"x\" is no hexadecimal digit."},
        {"-00001", "\"-\" is no hexadecimal digit."},
        {"ff 000", "\" \" is no hexadecimal digit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        mPanel->SetColor(FromArgb(0x80336699));
        const int reported = mLog->count;
        mBoxes.clear();
        TypeHexKeys(c.typed);
        EXPECT_EQ(Narrow(mHex->GetText()), c.typed);
        // The field keeps the rejected text for correction, while its committed text remains that
        // of the colour still in force.
        EXPECT_EQ(Narrow(mHex->GetCommittedText()), "80336699");
        EXPECT_EQ(Color(), FromArgb(0x80336699));
        EXPECT_EQ(mLog->count, reported);
        // Comparing the whole list checks the wording and also that exactly one box came up.
        EXPECT_EQ(mBoxes, std::vector<std::string>{"Colour: \"" + std::string(c.typed) +
                                                   "\" is not a colour: " + c.why + takes});
        // Validated again as the window gets the keyboard back from the box,
        // or with Return once more: said once.
        mHex->Validate();
        TypeKey(VirtualKey::kReturn);
        EXPECT_EQ(mBoxes.size(), 1u);
    }

    // Another text is said again; a colour is taken.
    mBoxes.clear();
    // The first "fff" brings a box. "ff" is then accepted as an alpha, turning 0x80336699 into
    // 0xFF336699. After that the same "fff" counts as new and brings the second box.
    TypeHexKeys("fff");
    TypeHexKeys("ff");
    TypeHexKeys("fff");
    EXPECT_EQ(mBoxes.size(), 2u);
    EXPECT_EQ(Color(), FromArgb(0xFF336699));
}

TEST_F(ColourSelectorPanelTest, TheFaceShowsTheColourInASquareAndItsNameOnTheFieldsBackground)
{
    // Black is where a name in the field's dark text would vanish on the colour.
    for (const std::uint32_t argb : {0xFF000000u, 0xFFFFFF00u}) {
        ASSERT_EQ(mPanel->SetColor(FromArgb(argb)), S_OK);
        const RCPtr<LLook> look = mCombo->GetLook(-1);
        ASSERT_TRUE(look);
        const auto width = static_cast<std::int32_t>(mCombo->GetRect().width);
        const auto height = static_cast<std::int32_t>(mCombo->GetRect().height);
        // The look is given the size of the combo box before its text and colour areas are
        // measured and its pixels read.
        look->SetSize(width, height);
        const RectFloat text = look->GetTextRect(static_cast<float>(width), static_cast<float>(height));
        const RectLong square = look->GetClientRect();
        EXPECT_EQ(look->GetColorAtPoint({square.x + square.width / 2, height / 2}), argb);
        EXPECT_GE(text.x, static_cast<float>(square.x + square.width)) << "the name overlaps the colour";
        // Sampled a little way into the text area at mid-height. White is expected for both
        // colours, so the colour itself must not run on behind the name.
        const std::uint32_t behindName = look->GetColorAtPoint({static_cast<std::int32_t>(text.x) + 8, height / 2});
        EXPECT_EQ(behindName, 0xFFFFFFFFu) << std::hex << argb;
    }
}

TEST_F(ColourSelectorPanelTest, EveryUserEditThatChangesTheColourIsReportedOnceAndSetColorNever)
{
    // Two different colours set by the program, with no report for either: only edits made through
    // the children count.
    mPanel->SetColor(FromArgb(0xFF00FF00));
    mPanel->SetColor(FromArgb(0x12345678));
    EXPECT_EQ(mLog->count, 0);

    // Navy takes over the alpha 0x12 shown at this point. Typing the opaque FF000080 next is
    // therefore a real change and is reported, although red, green and blue stay the same.
    mCombo->SetSelectedIndex(Row("Navy"));
    EXPECT_EQ(mLog->count, 1);
    TypeHex(u"FF000080"); // Navy, opaque now
    EXPECT_EQ(mLog->count, 2);
    // The same colour again, typed or validated as the focus leaves the
    // field, changes nothing.
    TypeHex(u"FF000080");
    mHex->Validate();
    EXPECT_EQ(mLog->count, 2);
    mPanel->GetChannel(1)->SetScaledValue(7);
    EXPECT_EQ(mLog->count, 3);
    EXPECT_EQ(Color(), FromArgb(0xFF000780));
}

TEST_F(ColourSelectorPanelTest, EveryChannelValueSurvivesTheRoundTrip)
{
    for (std::uint32_t v = 0; v < 256; ++v) {
        // Over the loop each channel takes all 256 values. Green runs backwards so that it never
        // equals the others, which would expose a mix-up with it: v = 1 gives 0x0101FE01.
        const std::uint32_t argb = v << 24 | v << 16 | (255 - v) << 8 | v;
        mPanel->SetColor(FromArgb(argb));
        ASSERT_EQ(Color(), FromArgb(argb)) << v;
    }
}

TEST_F(ColourSelectorPanelTest, TheSharedListLivesAsLongAsAnyPanel)
{
    const ConstRCPtr<LControlDescriptor> descriptor = mPanel->GetDescriptor();
    ASSERT_TRUE(descriptor);
    // Built from the first panel's own descriptor under another name and placed in the same
    // window, so that two panels are alive at once.
    ConstRCPtr<LControl> second = app->GetControlFactory()->CreateControl(
        LControlFactory::CreateChildDescriptor(descriptor, descriptor->GetLayout(), WString(u"second")),
        mPanel->GetRootWindow()->GetRootControl());
    ASSERT_TRUE(RCPtr<LColorizerColorSelectorPanel>::Downcast(ConstCastRCPtr(second)));
    // Destroying one panel leaves the other its named colours.
    EXPECT_EQ(SelectorPanel::GetLiveCount(), 2u);

    // The panel is taken out of its parent and the reference here is dropped as well. The live
    // count falling to 1 shows that it was really destroyed.
    ConstCastRCPtr(second)->Detach();
    second = nullptr;
    EXPECT_EQ(SelectorPanel::GetLiveCount(), 1u);
    ASSERT_EQ(SelectorPanel::GetNamedColors()->GetCount(), SelectorPanel::kNamedColorCount);
    // Selecting a row by colour needs the shared names, so this shows that the list is not only
    // still filled but still usable by the remaining panel.
    mPanel->SetColor(FromArgb(0xFFFF0000));
    EXPECT_EQ(Selected(), "Red");

    // The last panel takes the list with it.
    mCombo = nullptr;
    mHex = nullptr;
    mPanel->UnregisterClientFromAll(mLog);
    mPanel = nullptr;
    // Torn down here and not after the test, because the counts below can only be checked once
    // nothing holds the panel any longer. The fixture's own TearDown then finds mPanel null and
    // skips the unregistering.
    EditorSkinTest::TearDown();
    EXPECT_EQ(SelectorPanel::GetLiveCount(), 0u);
    // The accessor must still give a list when no panel is left, only an empty one.
    EXPECT_EQ(SelectorPanel::GetNamedColors()->GetCount(), 0u);
}

} // namespace
} // namespace ZEK
