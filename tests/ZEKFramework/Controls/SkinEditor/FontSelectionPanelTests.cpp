// The font panel built from the editor skin: its children, its choice
// lists, showing a font and reading it back (with the greyed values of the
// parent's or the application's font), edits made through its children and
// the notifications they send upward.
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"

#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using EditorPanels::FindChildAs;
using Testing::Narrow;

// Keeps the array's order, so a comparison with an expected vector checks the order of the names
// as well as their presence.
std::vector<std::string> FontTexts(const WStringArray& array)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        out.push_back(Narrow(*array.GetAt(i)));
    }
    return out;
}

// Reads the drop-down list row by row, so the index in the result is the combo box's selection
// index. A combo box without a list box gives an empty vector, which then fails the caller's
// comparison.
std::vector<std::string> Rows(const RCPtr<LComboBox>& combo)
{
    std::vector<std::string> out;
    const RCPtr<LListBox> list = combo->GetListBox();
    for (std::int32_t i = 0; list && i < list->GetItemCount(); ++i) {
        out.push_back(Narrow(list->GetItemData(i)->ToString()));
    }
    return out;
}

// Sets a value control as a person does, by its value; the value it keeps.
double SetValue(const RCPtr<LNumericUpDown>& field, double value)
{
    // The value passes through the control's own normalized range, so what comes back may differ
    // from what was asked: with the range -10 to 96, asking for 200 returns 96.
    field->SetNormalizedValue(field->ValueToNormalized(value));
    return field->GetValue();
}

// An empty family, a style or overflow of -1 and a size of 0 each stand for a property that is not
// set. Zero is a real value for the style and the overflows, so unset ones must be passed as -1.
ConstRCPtr<LFontDescriptor> Font(const char* family, std::int32_t style, float size, bool relative,
                                 std::int32_t xOverflow, std::int32_t yOverflow)
{
    const RCPtr<LFontDescriptor> font(new LFontDescriptor());
    font->family = WString(family);
    font->style = style;
    font->size = size;
    font->sizeIsRelative = relative;
    font->xOverflow = xOverflow;
    font->yOverflow = yOverflow;
    return font;
}

// Used in failure messages, where a null font has to print as text and not be dereferenced.
std::string Describe(const ConstRCPtr<LFontDescriptor>& font)
{
    return font ? Narrow(font->ToString()) : "(null)";
}

// Each test starts with a freshly built panel. The lookups below go by child name and search the
// current panel every time, so they stay right when a test builds another one.
class FontPanelTest : public Testing::EditorPanelTest<LFontSelectionPanel> {
protected:
    void SetUp() override
    {
        EditorPanelTest::SetUp();
        Build();
    }

    void Build(const char* host = nullptr) { BuildPanel(LFontSelectionPanel::kClassName, host); }

    template <class T>
    RCPtr<T> Child(const WChar* name) const
    {
        return FindChildAs<T>(panel.Get(), name);
    }
    RCPtr<LButton> Button(const WChar* name) const { return Child<LButton>(name); }
    RCPtr<LComboBox> Combo(const WChar* name) const { return Child<LComboBox>(name); }
    RCPtr<LNumericUpDown> SizeField() const { return Child<LNumericUpDown>(u"numericUpDownFontSize"); }
    // This button sits one level deeper than the others: the nested inheritsFromPanel is found
    // first and the button is then looked up inside it.
    RCPtr<LButton> FromParent() const
    {
        return FindChildAs<LButton>(Child<LPanel>(u"inheritsFromPanel").Get(), u"buttonFromParent");
    }

    ConstRCPtr<LFontDescriptor> Read(bool* inherits = nullptr) const
    {
        ConstRCPtr<LFontDescriptor> font;
        // Starts false, so the tests that expect true are the ones that show the panel really
        // wrote the flag.
        bool flag = false;
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. After a failure the test goes on with whatever the panel left in
        // the font.
        EXPECT_EQ(panel->GetFontDescriptor(font, flag), S_OK);
        if (inherits) {
            *inherits = flag;
        }
        return font;
    }
};

TEST_F(FontPanelTest, EveryNamedChildIsFoundWithItsClass)
{
    struct Row {
        const WChar* name;
        bool (*isExpected)(LControl*);
    };
    const auto button = [](LControl* c) { return dynamic_cast<LButton*>(c) != nullptr; };
    const auto combo = [](LControl* c) { return dynamic_cast<LComboBox*>(c) != nullptr; };
    const auto numeric = [](LControl* c) { return dynamic_cast<LNumericUpDown*>(c) != nullptr; };
    // Also accepts classes derived from LPanel, which is why the exact class name of
    // inheritsFromPanel is compared separately after the loop.
    const auto plainPanel = [](LControl* c) { return dynamic_cast<LPanel*>(c) != nullptr; };
    const Row rows[] = {
        {u"buttonOverrideFontName", button},
        {u"buttonOverrideFontStyle", button},
        {u"buttonOverrideFontSize", button},
        {u"buttonIsRelative", button},
        {u"buttonOverrideXTextOverflow", button},
        {u"buttonOverrideYTextOverflow", button},
        {u"comboBoxFont", combo},
        {u"comboBoxStyle", combo},
        {u"comboBoxXTextOverflow", combo},
        {u"comboBoxYTextOverflow", combo},
        {u"numericUpDownFontSize", numeric},
        {u"inheritsFromPanel", plainPanel},
    };
    for (const Row& row : rows) {
        // Looked up as a plain LControl so that the class is judged by the row's own predicate and
        // the failure message names the child.
        const RCPtr<LControl> child = Child<LControl>(row.name);
        EXPECT_TRUE(child && row.isExpected(child.Get())) << Narrow(WString(row.name));
    }
    const RCPtr<LPanel> inherits = Child<LPanel>(u"inheritsFromPanel");
    ASSERT_TRUE(inherits);
    EXPECT_EQ(Narrow(inherits->GetDescriptor()->GetClassName()),
              Narrow(WString(LFontSelectionPanel::kInheritsFromPanelClassName)));
    for (const WChar* name : {u"buttonFromParent", u"buttonFromApp"}) {
        EXPECT_TRUE(FindChildAs<LButton>(inherits.Get(), name)) << Narrow(WString(name));
    }
}

TEST_F(FontPanelTest, ChoiceListsAndTheSizeFieldAreSetUp)
{
    const std::vector<std::string> styles = Rows(Combo(u"comboBoxStyle"));
    // Fatal, since rows up to index 15 are read next. A row's index is the style value itself:
    // four on/off attributes give 16 combinations, row 15 names all four, and row 5 (4 + 1) names
    // two of them.
    ASSERT_EQ(styles.size(), 16u);
    EXPECT_EQ(styles[0], "REGULAR");
    EXPECT_EQ(styles[5], "UNDERLINE_BOLD");
    EXPECT_EQ(styles[15], "STRIKEOUT_UNDERLINE_BOLD_ITALIC");
    // The order is part of the contract, because the selected index is what the font stores as its
    // overflow: 2 means Wrap for X, while the Y list ends at 1.
    EXPECT_EQ(Rows(Combo(u"comboBoxXTextOverflow")), (std::vector<std::string>{"Clip", "Expand", "Wrap"}));
    EXPECT_EQ(Rows(Combo(u"comboBoxYTextOverflow")), (std::vector<std::string>{"Clip", "Expand"}));

    WStringArray families;
    LFontSelectionPanel::GetFontFamilyNames(families);
    // Compared with the panel's own family list and not with fixed names, so the check does not
    // depend on which fonts the machine has.
    EXPECT_EQ(Rows(Combo(u"comboBoxFont")), FontTexts(families));

    const RCPtr<LNumericUpDown> size = SizeField();
    EXPECT_EQ(size->GetMinimum(), -10.0);
    EXPECT_EQ(size->GetMaximum(), 96.0);
    EXPECT_EQ(size->GetDecimalPlaces(), 2);
    EXPECT_EQ(size->GetIncrement(), 0.5);
    // The size stays inside its range.
    EXPECT_EQ(SetValue(size, 200.0), 96.0);
    EXPECT_EQ(SetValue(size, -50.0), -10.0);
}

TEST(FontPanelFamilies, TheInstalledFamiliesAreOfferedSortedEachOnce)
{
    struct Row {
        const char* name;
        std::vector<std::string> listed;
        ZEKRESULT result;
        std::vector<std::string> names;
    };
    // These rows feed CollectFamilyNames made-up lists, so sorting, duplicates and empty names are
    // tested without the installed fonts. Names that differ only in case count as one: "DejaVu
    // Sans" and "dejavu sans" leave the single entry "DejaVu Sans".
    const Row rows[] = {
        {"sorted ignoring case",
         {"Nimbus Sans", "DejaVu Sans", "C059", "dejavu serif", "Liberation Sans"},
         S_OK,
         {"C059", "DejaVu Sans", "dejavu serif", "Liberation Sans", "Nimbus Sans"}},
        // A face lists its family once per style, and under other names too.
        {"repeats once",
         {"DejaVu Sans", "Liberation Sans", "DejaVu Sans", "dejavu sans", "Liberation Sans"},
         S_OK,
         {"DejaVu Sans", "Liberation Sans"}},
        {"non-ASCII names after the Latin ones", {"나눔고딕", "NanumGothic"}, S_OK, {"NanumGothic", "나눔고딕"}},
        {"empty names left out", {"", "Z003", ""}, S_OK, {"Z003"}},
        {"nothing installed", {}, E_FAIL, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WStringArray names;
        // None of the expected lists contains this entry, so the call must empty the array before
        // filling it, even when it finds no family and returns E_FAIL.
        names.Add(WString(u"left over"));
        EXPECT_EQ(LFontSelectionPanel::CollectFamilyNames(names, row.listed), row.result);
        EXPECT_EQ(FontTexts(names), row.names);
    }

    // On this machine: fontconfig's families, the metric-compatible face
    // the skins' "Arial" is drawn with and the default family among them.
    WStringArray names;
    ASSERT_EQ(LFontSelectionPanel::GetFontFamilyNames(names), S_OK);
    const std::vector<std::string> offered = FontTexts(names);
    for (const std::string& family :
         {std::string("Liberation Sans"), Narrow(LFontSelectionPanel::GetDefaultFamily())}) {
        EXPECT_NE(std::find(offered.begin(), offered.end(), family), offered.end()) << family;
    }
    // is_sorted fails only when a name orders before its predecessor, so equal neighbours would
    // pass here; that a family is listed once is covered by the "repeats once" row above.
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end(), [](const std::string& a, const std::string& b) {
        return WString(a.c_str()).Compare(WString(b.c_str()), false) < 0;
    }));
}

TEST(FontPanelOverflowNames, AxisZeroWrapsAxisOneDoesNotOthersFail)
{
    struct Row {
        std::int32_t axis;
        ZEKRESULT result;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {0, S_OK, {"kept", "Clip", "Expand", "Wrap"}},
        {1, S_OK, {"kept", "Clip", "Expand"}},
        {2, E_FAIL, {"kept"}},
        {-1, E_FAIL, {"kept"}},
    };
    for (const Row& row : rows) {
        WStringArray names;
        // Unlike the family list, the overflow names are appended: this entry stays in front of
        // them, and an unknown axis such as 2 or -1 leaves the array exactly as it was.
        names.Add(WString(u"kept"));
        EXPECT_EQ(LFontSelectionPanel::GetTextOverflowNames(row.axis, names), row.result) << row.axis;
        EXPECT_EQ(FontTexts(names), row.names) << row.axis;
    }
}

TEST_F(FontPanelTest, AFontShownReadsBackEqualAndShowingItReportsNothing)
{
    const std::string family = Narrow(LFontSelectionPanel::GetDefaultFamily());
    struct Row {
        ConstRCPtr<LFontDescriptor> font;
        bool inherits;
    };
    // The rows mix set and unset properties, absolute and relative sizes and both inherit flags.
    // The last one uses style 0 and overflows 0, which must come back as set values and not turn
    // into -1.
    const Row rows[] = {
        {Font("", -1, 0.0f, false, -1, -1), false},
        {Font(family.c_str(), 5, 12.5f, false, 2, 1), false},
        {Font("", 3, 1.5f, true, -1, -1), true},
        {Font("", -1, 0.0f, false, -1, 1), false},
        {Font(family.c_str(), 0, -4.0f, false, 0, 0), true},
    };
    const ConstRCPtr<LFontDescriptor> parent = Font(family.c_str(), 1, 20.0f, false, -1, -1);
    for (const Row& row : rows) {
        EXPECT_EQ(panel->SetFontDescriptor(row.font, nullptr, parent, row.inherits), S_OK);
        bool inherits = !row.inherits;
        const ConstRCPtr<LFontDescriptor> back = Read(&inherits);
        // A size that is not above zero cannot be told from an unset one after the round trip: the
        // row with -4 is expected back with size 0 and not relative, while 12.5 and the relative
        // 1.5 return unchanged.
        const ConstRCPtr<LFontDescriptor> expected = row.font->size > 0.0f
                                                         ? row.font
                                                         : Font(Narrow(row.font->family).c_str(), row.font->style, 0.0f,
                                                                false, row.font->xOverflow, row.font->yOverflow);
        EXPECT_TRUE(back->IsEqual(expected)) << Describe(back) << " for " << Describe(row.font);
        EXPECT_EQ(inherits, row.inherits) << Describe(row.font);
    }
    // Checked once after all rows: filling the children from SetFontDescriptor must stay silent,
    // or a host would take showing a font for an edit by the user.
    EXPECT_EQ(changes.Count(), 0);
}

TEST_F(FontPanelTest, UnsetPropertiesShowTheParentsOrTheApplicationsValuesDisabled)
{
    const std::string family = Narrow(LFontSelectionPanel::GetDefaultFamily());
    // Parent and application differ in style and size (1 and 20 against 2 and 10), so each greyed
    // value shows which font it came from. The parent's overflows are unset, so the 2 and 1 seen
    // later can only be the application's.
    const ConstRCPtr<LFontDescriptor> parent = Font(family.c_str(), 1, 20.0f, false, -1, -1);
    const ConstRCPtr<LFontDescriptor> app = Font("", 2, 10.0f, false, 2, 1);
    struct Row {
        bool inherits;
        std::int32_t style;
        double size;
    };
    for (const Row& row : {Row{true, 1, 20.0}, Row{false, 2, 10.0}}) {
        // The edited font has nothing set, so everything the children show is borrowed; the
        // inherit flag alone decides whether family, style and size come from the parent or the
        // application.
        panel->SetFontDescriptor(LFontDescriptor::Create(), app, parent, row.inherits);
        for (const WChar* name :
             {u"buttonOverrideFontName", u"buttonOverrideFontStyle", u"buttonOverrideFontSize",
              u"buttonOverrideXTextOverflow", u"buttonOverrideYTextOverflow", u"buttonIsRelative"}) {
            EXPECT_FALSE(Button(name)->IsOn()) << Narrow(WString(name));
        }
        for (const WChar* name :
             {u"comboBoxFont", u"comboBoxStyle", u"comboBoxXTextOverflow", u"comboBoxYTextOverflow"}) {
            EXPECT_FALSE(Combo(name)->IsEnabled()) << Narrow(WString(name));
        }
        EXPECT_FALSE(SizeField()->IsEnabled());
        EXPECT_FALSE(Button(u"buttonIsRelative")->IsEnabled());
        // The parent's family, or the application's: none given, so the system's default.
        const RCPtr<LComboBox> fonts = Combo(u"comboBoxFont");
        EXPECT_EQ(fonts->GetSelectedIndex(), fonts->GetListBox()->FindItem(WString(family.c_str()), true))
            << row.inherits;
        EXPECT_EQ(Narrow(fonts->GetText()), family) << row.inherits;
        EXPECT_EQ(Combo(u"comboBoxStyle")->GetSelectedIndex(), row.style) << row.inherits;
        EXPECT_EQ(SizeField()->GetValue(), row.size) << row.inherits;
        // Overflows always come from the application.
        EXPECT_EQ(Combo(u"comboBoxXTextOverflow")->GetSelectedIndex(), 2);
        EXPECT_EQ(Combo(u"comboBoxYTextOverflow")->GetSelectedIndex(), 1);

        bool inherits = !row.inherits;
        // The borrowed values are display only. Reading back must give the empty font again, or
        // the parent's or application's values would be written into the control as its own.
        EXPECT_TRUE(Read(&inherits)->IsEqual(LFontDescriptor::Create()));
        EXPECT_EQ(inherits, row.inherits);
    }
    EXPECT_TRUE(FromParent()->IsEnabled());
    // Without a parent font there is nothing to inherit from, so the button that was enabled a
    // moment ago must now be disabled.
    panel->SetFontDescriptor(LFontDescriptor::Create(), app, nullptr, false);
    EXPECT_FALSE(FromParent()->IsEnabled());
}

TEST_F(FontPanelTest, EditsThroughTheChildrenReadBackAndEachReportsUpward)
{
    // Gives a known start with no override on. Showing it sends nothing, so the counts that follow
    // come from the edits alone.
    panel->SetFontDescriptor(LFontDescriptor::Create(), nullptr, nullptr, false);
    ASSERT_EQ(changes.Count(), 0);
    const WString family = LFontSelectionPanel::GetDefaultFamily();
    const RCPtr<LComboBox> fonts = Combo(u"comboBoxFont");

    int before = changes.Count();
    Button(u"buttonOverrideFontName")->SetOn(true);
    EXPECT_TRUE(fonts->IsEnabled());
    // Only growth is checked, here and below, so one edit may send more than one notification
    // without failing the test.
    EXPECT_GT(changes.Count(), before);
    // The box may already show the default family, borrowed while the override was off. Clearing
    // the selection first makes the next choice a real change that has to be reported.
    fonts->SetSelectedIndex(-1);
    before = changes.Count();
    fonts->SetSelectedIndex(fonts->GetListBox()->FindItem(family, true));
    EXPECT_GT(changes.Count(), before);

    Button(u"buttonOverrideFontStyle")->SetOn(true);
    Combo(u"comboBoxStyle")->SetSelectedIndex(3);
    // The size override comes before the size itself, because the size field and the relative
    // button are disabled while it is off.
    Button(u"buttonOverrideFontSize")->SetOn(true);
    EXPECT_TRUE(Button(u"buttonIsRelative")->IsEnabled());
    before = changes.Count();
    SetValue(SizeField(), 14.5);
    EXPECT_GT(changes.Count(), before);
    Button(u"buttonOverrideXTextOverflow")->SetOn(true);
    Combo(u"comboBoxXTextOverflow")->SetSelectedIndex(2);
    before = changes.Count();
    FromParent()->SetOn(true);
    EXPECT_GT(changes.Count(), before);

    bool inherits = false;
    const ConstRCPtr<LFontDescriptor> back = Read(&inherits);
    // The Y overflow stays -1 because its override was never switched on, and 14.5 is absolute
    // because the relative button was not touched.
    EXPECT_TRUE(back->IsEqual(Font(Narrow(family).c_str(), 3, 14.5f, false, 2, -1))) << Describe(back);
    EXPECT_TRUE(inherits);
}

TEST_F(FontPanelTest, RelativeSizeStartsAtZeroAndGoesWithTheSizeOverride)
{
    const ConstRCPtr<LFontDescriptor> app = Font("", -1, 11.0f, false, -1, -1);
    panel->SetFontDescriptor(Font("", -1, 12.0f, false, -1, -1), app, nullptr, false);
    const RCPtr<LButton> relative = Button(u"buttonIsRelative");
    // A set absolute size: the relative switch off and disabled.
    EXPECT_FALSE(relative->IsOn());
    // The route matters: an absolute size shown through SetFontDescriptor leaves the button
    // disabled, while switching the size override on by its button, as in the test before, enables
    // it.
    EXPECT_FALSE(relative->IsEnabled());

    panel->SetFontDescriptor(Font("", -1, 1.25f, true, -1, -1), app, nullptr, false);
    EXPECT_TRUE(relative->IsOn());
    EXPECT_TRUE(relative->IsEnabled());
    relative->SetOn(false);
    // Leaving relative mode drops the 1.25 and starts from the inherited absolute size, here the
    // application's 11, as no parent is given. Switching back starts at 0, so the earlier 1.25
    // does not return.
    EXPECT_EQ(SizeField()->GetValue(), 11.0);
    relative->SetOn(true);
    EXPECT_EQ(SizeField()->GetValue(), 0.0);

    Button(u"buttonOverrideFontSize")->SetOn(false);
    EXPECT_FALSE(relative->IsOn());
    EXPECT_FALSE(relative->IsEnabled());
    EXPECT_FALSE(SizeField()->IsEnabled());
    EXPECT_EQ(SizeField()->GetValue(), 11.0);
    // With the size override off neither the size nor the relative flag may survive in the font,
    // although the field shows 11.
    EXPECT_TRUE(Read()->IsEqual(LFontDescriptor::Create())) << Describe(Read());
}

TEST_F(FontPanelTest, AFamilyWithoutARowShowsInTheBoxWithTheFamilyDrawingItAndIsKeptUntilARowIsChosen)
{
    const std::string family = Narrow(LFontSelectionPanel::GetDefaultFamily());
    const RCPtr<LControl> note = Child<LControl>(u"labelFontSubstitute");
    ASSERT_TRUE(note);
    struct Row {
        std::string family;
        bool listed;
        std::string note;
    };
    // "Arial" is drawn with its metric-compatible face; a family no face has
    // with the default one.
    const Row rows[] = {
        {family, true, ""},
        {"Arial", false, "drawn with Liberation Sans"},
        {"No Such Family 7", false, "drawn with " + family},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        panel->SetFontDescriptor(Font(row.family.c_str(), -1, 0.0f, false, -1, -1), nullptr, nullptr, false);
        EXPECT_TRUE(Button(u"buttonOverrideFontName")->IsOn());
        // An index of -1 means that no row matches; the family name is then carried by the box's
        // text alone.
        EXPECT_EQ(Combo(u"comboBoxFont")->GetSelectedIndex() >= 0, row.listed);
        EXPECT_EQ(Narrow(Combo(u"comboBoxFont")->GetText()), row.family);
        EXPECT_EQ(Narrow(note->GetText()), row.note);
        // The read-back keeps the family shown, which a host writes back with
        // its other edits.
        EXPECT_EQ(Narrow(Read()->family), row.family);
    }
    // A row chosen replaces it, and the note follows.
    const std::int32_t listed = Combo(u"comboBoxFont")->GetListBox()->FindItem(WString(family.c_str()), true);
    // Fatal, because passing -1 on would clear the selection instead of choosing a row.
    ASSERT_GE(listed, 0);
    // The last font shown was "No Such Family 7", so this choice replaces a family that had no
    // row, and the substitute note must go empty with it.
    Combo(u"comboBoxFont")->SetSelectedIndex(listed);
    EXPECT_EQ(Narrow(Read()->family), family);
    EXPECT_EQ(Narrow(note->GetText()), "");
    // Null is refused.
    EXPECT_EQ(panel->SetFontDescriptor(nullptr, nullptr, nullptr, false), E_INVALIDARG);
}

// Calls the base set-up directly and so goes past FontPanelTest::SetUp. No panel is built until a
// test calls Build, and the child lookups must not be used before that.
class FontPanelHostTest : public FontPanelTest {
protected:
    // The panel is built by the test, in each host.
    void SetUp() override { EditorPanelTest::SetUp(); }
};

TEST_F(FontPanelHostTest, InTheApplicationEditorTheOverridesNameTheApplicationsFont)
{
    struct Row {
        const char* host;
        std::vector<std::string> labels;
    };
    const Row rows[] = {
        {"dialogAppSkinEditor", {"App family", "App style", "App size"}},
        {"panelFont", {"Family", "Style", "Size"}},
    };
    for (const Row& row : rows) {
        Build(row.host);
        // A fatal assertion inside Build only leaves Build itself, so the test has to stop here
        // before it looks up buttons in a panel that was not made.
        ASSERT_FALSE(HasFatalFailure());
        std::vector<std::string> labels;
        for (const WChar* name : {u"buttonOverrideFontName", u"buttonOverrideFontStyle", u"buttonOverrideFontSize"}) {
            labels.push_back(Narrow(Button(name)->GetText()));
        }
        EXPECT_EQ(labels, row.labels) << row.host;
    }
}

} // namespace
} // namespace ZEK
