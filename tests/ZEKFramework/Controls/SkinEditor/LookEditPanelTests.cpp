// The look edit panel built from the editor skin: its children, and looks
// shown with SetLook, edited through the children (up-downs and the part,
// non-client list, colour and font panels) and read back as the interned
// skin objects of the edited values.
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/ColorizerColorSelectorPanel.h"
#include "ZEKFramework/Controls/SkinEditor/EditorSkinTestSupport.h"
#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/LookEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZEK {
namespace {

using Path = std::vector<std::string>;

// Children of the panel by path.
const Path kClientSwitch = {"panelClientAreaDefinition", "panelHeader", "buttonOverrideClientAreaDefinition"};
const Path kClientPosition = {"panelClientAreaDefinition", "panelClientPosition"};
const Path kEditPosition = {"panelClientAreaDefinition", "panelClientPosition", "panelEditPosition"};
const Path kTextHeader = {"panelTextDescriptor", "panelHeader"};
const Path kEditText = {"panelTextDescriptor", "panelEditTextDescriptor"};
const Path kPartPanel = {"panelClientAreaDefinition", "panelPart"};
const Path kNonClientListPanel = {"panelNonClientList"};
const Path kColorSelector = {"panelTextDescriptor", "panelEditTextDescriptor", "colorSelectorPanelFontPartColorizor"};
const Path kFontPanel = {"panelTextDescriptor", "panelEditTextDescriptor", "font"};

// The path is taken by value, so the shared constants can be extended without being changed.
Path Below(Path path, std::initializer_list<std::string> more)
{
    path.insert(path.end(), more);
    return path;
}

// ClientOffset("Left") ends in the child numericUpDownClientOffsetLeft.
Path ClientOffset(const char* edge)
{
    return Below(kEditPosition, {std::string("numericUpDownClientOffset") + edge});
}

// Each text edge has a panel of its own with two fields. TextEdge("Top", true) leads to
// numericUpDownAbsSize below relativeAbsolutePanelTextTop, and false leads to
// numericUpDownRelativeSize beside it.
Path TextEdge(const char* edge, bool absolute)
{
    return Below(kEditText, {std::string("relativeAbsolutePanelText") + edge,
                             absolute ? "numericUpDownAbsSize" : "numericUpDownRelativeSize"});
}

// A solid fill of colour argb (0xAARRGGBB: colours the panels' 8-bit
// fields hold exactly), width x 4.
ConstRCPtr<LVisualPartDescriptor> FillPart(std::uint32_t argb, std::int32_t width = 4)
{
    // Equal arguments give the same interned part. The tests rely on this when they build an
    // expected part here and compare it by pointer with the one the panel made.
    const ColorT<float> none;
    return LVisualPartDescriptor::GetGeneratedForFill(
        LColorizer::GetGenerated(ColorT<float>(argb), LColorizer::kSolid, none, 0, 0, 0, 0), width, 4, 0, 1.0f,
        LImageLocation());
}

// The docked part is interned by its part and placement, so one pointer comparison checks the part
// and all four offsets together.
ConstRCPtr<LDockedPart> Client(const ConstRCPtr<LVisualPartDescriptor>& part, std::int32_t left, std::int32_t top,
                               std::int32_t right, std::int32_t bottom)
{
    DockPlacement placement;
    placement.edges = 15;
    placement.offsetLeft = left;
    placement.offsetTop = top;
    placement.offsetRight = right;
    placement.offsetBottom = bottom;
    return LDockedPart::GetOrCreate(part, placement);
}

// A list of one part made without a name, in contrast to the named list that a later test picks
// from the name box.
ConstRCPtr<LNonClientList> Frame(const ConstRCPtr<LVisualPartDescriptor>& part)
{
    DockPlacement placement;
    placement.edges = 1 | 2 | 4;
    placement.height = 2;
    LNonClientList::DockedPartArray parts;
    parts.InsertAt(0, LDockedPart::GetOrCreate(part, placement));
    return LNonClientList::GetGenerated(parts);
}

// The four absolute values differ from each other, and so do the four relative ones, so an edge
// read from or written to the wrong field shows up. The fractions are exact in binary, which lets
// them pass through float and double fields unchanged.
LookTextPlacement Placement()
{
    LookTextPlacement p;
    p.xRelStart = 0.25f;
    p.xAbsStart = 5;
    p.xRelEnd = 0.75f;
    p.xAbsEnd = -6;
    p.xAlignment = 0.5f;
    p.yRelStart = 0.0f;
    p.yAbsStart = 3;
    p.yRelEnd = 1.0f;
    p.yAbsEnd = -4;
    p.yAlignment = 0.25f;
    return p;
}

// Text descriptors come from Create and are compared by value with ExpectSameText, unlike the
// interned parts, lists and bases, which are compared by pointer.
ConstRCPtr<LLookTextDescriptor> Text(const LookTextPlacement& placement, std::uint32_t argb,
                                     const ConstRCPtr<LFontDescriptor>& font = LFontDescriptor::Create())
{
    return LLookTextDescriptor::Create(placement, FillPart(argb), font);
}

// The text colours of the fixture's looks.
constexpr std::uint32_t kTextColor = 0xFFA08040;
// Given to a look's own text, so that a test can tell it from the text of the base.
constexpr std::uint32_t kOtherTextColor = 0xFF20E0C0;

void ExpectSameText(const ConstRCPtr<LLookTextDescriptor>& actual, const ConstRCPtr<LLookTextDescriptor>& expected)
{
    // A fatal failure leaves only this helper, not the calling test, but it keeps the null pointer
    // from being used below.
    ASSERT_TRUE(actual);
    EXPECT_TRUE(actual->IsEqual(expected))
        << Testing::Narrow(actual->ToString()) << " vs " << Testing::Narrow(expected->ToString());
}

// Gives each test the panel, a counter of its change notifications and a look whose base has a
// client part, a frame and a text. The second argument of SetLook chooses the mode. With false the
// panel edits the look's own contents and BuildLookDescriptor reads them back; with true it edits
// overrides on top of the base and ApplyOverrides writes them into a look.
class LookEditPanelTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the panel is created from the editor skin it
        // provides.
        EditorSkinTest::SetUp();
        mPanel = CreateEditorPanelAs<LLookEditPanel>(WString(u"Framework.LookEditorPanel"), 420, 320);
        ASSERT_TRUE(mPanel);
        mChanges = new Testing::NotificationCounter();
        ASSERT_EQ(mPanel->RegisterClient(mChanges, u"NID_VALUE_CHANGE", 0), S_OK);

        mClientPartDescriptor = FillPart(0xFF204060);
        // Interned by its contents, so a panel that reads back the same values must return this
        // very object.
        mBase = LLookDescriptorBase::FindOrCreate(Client(mClientPartDescriptor, 1, 2, -3, -4),
                                                  Frame(FillPart(0xFF6080A0)), Text(Placement(), kTextColor));
        ASSERT_TRUE(mBase);
        // Holds the base alone and overrides nothing.
        mLook = LLookDescriptor::Create(mBase);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the panel may be null
        // here.
        if (mPanel) {
            mPanel->UnregisterClientFromAll(mChanges);
        }
        // The panel is released before the base fixture is torn down, the reverse of the order in
        // SetUp.
        mPanel = nullptr;
        EditorSkinTest::TearDown();
    }

    RCPtr<LControl> Child(const Path& path) const { return Testing::FindBelow(RCPtr<LControl>(mPanel.Get()), path); }
    RCPtr<LNumericUpDown> Field(const Path& path) const { return RCPtr<LNumericUpDown>::Downcast(Child(path)); }
    RCPtr<LButton> Switch(const Path& path) const { return RCPtr<LButton>::Downcast(Child(path)); }

    // A value entered as a person would: the field's change reaches the panel.
    void Enter(const Path& path, double value) const
    {
        const RCPtr<LNumericUpDown> field = Field(path);
        ASSERT_TRUE(field);
        // The field takes a normalised value, so the number is first converted with the field's
        // own scale.
        field->SetNormalizedValue(field->ValueToNormalized(value));
    }

    double Shown(const Path& path) const
    {
        const RCPtr<LNumericUpDown> field = Field(path);
        // A missing field yields a number that no test expects, so the comparison fails instead of
        // a null pointer being used.
        return field ? field->GetValue() : -12345.0;
    }

    // A new look on the shared base with no overrides. The const is cast away so that SetParts and
    // ApplyOverrides can write to it.
    RCPtr<LLookDescriptor> Overridable() const { return ConstCastRCPtr(LLookDescriptor::Create(mBase)); }

    template <class T>
    RCPtr<T> Panel(const Path& path) const
    {
        return RCPtr<T>::Downcast(Child(path));
    }

    // The base of the look the panel builds; null when it builds none.
    ConstRCPtr<LLookDescriptorBase> BuiltBase() const
    {
        ConstRCPtr<LLookDescriptor> built;
        // A non-fatal check, because the fatal ones can only be used in functions that return
        // void.
        EXPECT_EQ(mPanel->BuildLookDescriptor(built), S_OK);
        return built ? built->GetBase() : nullptr;
    }

    RCPtr<LLookEditPanel> mPanel;
    RCPtr<Testing::NotificationCounter> mChanges;
    ConstRCPtr<LVisualPartDescriptor> mClientPartDescriptor;
    ConstRCPtr<LLookDescriptorBase> mBase;
    ConstRCPtr<LLookDescriptor> mLook;
};

TEST_F(LookEditPanelTest, TheSkinGivesEveryChildWithItsClassUnderBothClassNames)
{
    const struct {
        Path path;
        // Held by reference because type_info cannot be copied; the objects last as long as the
        // program.
        const std::type_info& type;
    } children[] = {
        {kClientSwitch, typeid(LButton)},
        {ClientOffset("Bottom"), typeid(LNumericUpDown)},
        {ClientOffset("Left"), typeid(LNumericUpDown)},
        {ClientOffset("Right"), typeid(LNumericUpDown)},
        {ClientOffset("Top"), typeid(LNumericUpDown)},
        {Below(kTextHeader, {"buttonIsEnabled"}), typeid(LButton)},
        {Below(kTextHeader, {"buttonCopyToAllOtherLooks"}), typeid(LButton)},
        {Below(kTextHeader, {"buttonOverrideTextDescriptor"}), typeid(LButton)},
        {TextEdge("Bottom", true), typeid(LNumericUpDown)},
        {TextEdge("Bottom", false), typeid(LNumericUpDown)},
        {TextEdge("Left", true), typeid(LNumericUpDown)},
        {TextEdge("Left", false), typeid(LNumericUpDown)},
        {TextEdge("Right", true), typeid(LNumericUpDown)},
        {TextEdge("Right", false), typeid(LNumericUpDown)},
        {TextEdge("Top", true), typeid(LNumericUpDown)},
        {TextEdge("Top", false), typeid(LNumericUpDown)},
        {Below(kEditText, {"numericUpDownHAlignment"}), typeid(LNumericUpDown)},
        {Below(kEditText, {"numericUpDownVAlignment"}), typeid(LNumericUpDown)},
        {kPartPanel, typeid(LPartEditPanel)},
        {kNonClientListPanel, typeid(LNonClientListEditPanel)},
        {kColorSelector, typeid(LColorizerColorSelectorPanel)},
        {kFontPanel, typeid(LFontSelectionPanel)},
    };
    // The same panel class reached through the other class name in the skin. Both must offer the
    // same children at the same paths.
    const RCPtr<LLookEditPanel> second =
        CreateEditorPanelAs<LLookEditPanel>(WString(u"Framework.ControlEditorDialog.LookEditorPanel"), 420, 320);
    ASSERT_TRUE(second);
    for (const auto& child : children) {
        std::string name;
        for (const std::string& step : child.path) {
            name += "/" + step;
        }
        for (const RCPtr<LLookEditPanel>& panel : {mPanel, second}) {
            const RCPtr<LControl> control = Testing::FindBelow(RCPtr<LControl>(panel.Get()), child.path);
            ASSERT_TRUE(control) << name;
            // Applied to a reference to a polymorphic object, typeid gives the class it was
            // created as, so a child of a derived class fails here too.
            const LControl& made = *control;
            EXPECT_EQ(typeid(made), child.type) << name;
        }
    }
    // The sections are panels the factory knows.
    for (const Path& section : {Path{"panelClientAreaDefinition"}, kClientPosition, kEditPosition,
                                Path{"panelTextDescriptor"}, kTextHeader, kEditText}) {
        // A downcast is enough for the sections, as they only need to be usable as panels.
        EXPECT_TRUE(RCPtr<LPanel>::Downcast(Child(section))) << section.back();
    }
    // The part panel's heading says what the part is for here.
    const RCPtr<LControl> partLabel = Child(Below(kPartPanel, {"panelHeader", "labelPart"}));
    ASSERT_TRUE(partLabel);
    EXPECT_EQ(Testing::Narrow(partLabel->GetText()), "Client area part");
}

// A null look is valid input: the text fields fall back to their defaults, and the missing client
// part means there is nothing to build.
TEST_F(LookEditPanelTest, AnEmptyLookShowsTheTextDefaultsAndSendsNothing)
{
    ASSERT_EQ(mPanel->SetLook(nullptr, false, nullptr), S_OK);
    EXPECT_EQ(mChanges->count, 0);
    EXPECT_FALSE(Switch(Below(kTextHeader, {"buttonIsEnabled"}))->IsOn());
    const struct {
        Path path;
        double value;
    } shown[] = {
        {TextEdge("Top", true), 2},
        {TextEdge("Top", false), 0},
        {TextEdge("Left", true), 2},
        {TextEdge("Left", false), 0},
        {TextEdge("Bottom", true), -2},
        {TextEdge("Bottom", false), 1},
        {TextEdge("Right", true), -2},
        {TextEdge("Right", false), 1},
        {Below(kEditText, {"numericUpDownHAlignment"}), 0},
        {Below(kEditText, {"numericUpDownVAlignment"}), 0},
    };
    for (const auto& s : shown) {
        EXPECT_DOUBLE_EQ(Shown(s.path), s.value) << s.path.back();
    }
    ConstRCPtr<LLookDescriptor> built;
    // Having no look to build is reported as success with a null result, so callers must test the
    // pointer and not just the code.
    EXPECT_EQ(mPanel->BuildLookDescriptor(built), S_OK);
    EXPECT_FALSE(built) << "no client part, no look";
}

TEST_F(LookEditPanelTest, OwnContentsReadBackAsTheInternedObjectsOfTheEditedValues)
{
    ASSERT_EQ(mPanel->SetLook(mLook, false, nullptr), S_OK);
    EXPECT_EQ(mChanges->count, 0) << "SetLook sends nothing";
    // Both switches are on although the look overrides nothing: in this mode the contents belong
    // to the look itself.
    EXPECT_TRUE(Switch(kClientSwitch)->IsOn());
    EXPECT_TRUE(Switch(Below(kTextHeader, {"buttonOverrideTextDescriptor"}))->IsOn());

    ConstRCPtr<LLookDescriptor> unchanged;
    ASSERT_EQ(mPanel->BuildLookDescriptor(unchanged), S_OK);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->GetBase().Get(), mBase.Get()) << "the same values give the same interned base";

    // Each edit changes one value; the others stay as shown.
    const LookTextPlacement original = Placement();
    // Each row names a field, the value typed into it and the one change this makes to the
    // expected placement or offsets.
    const struct {
        const char* what;
        Path path;
        double value;
        // The offsets are in the order left, top, right, bottom. The array is passed by reference
        // so that the row can change the caller's copy.
        std::function<void(LookTextPlacement&, std::int32_t (&client)[4])> expect;
    } edits[] = {
        {"client left", ClientOffset("Left"), 3, [](auto&, auto& c) { c[0] = 3; }},
        {"client top", ClientOffset("Top"), 7, [](auto&, auto& c) { c[1] = 7; }},
        {"client right", ClientOffset("Right"), -7, [](auto&, auto& c) { c[2] = -7; }},
        {"client bottom", ClientOffset("Bottom"), -9, [](auto&, auto& c) { c[3] = -9; }},
        {"text top", TextEdge("Top", true), 11, [](auto& p, auto&) { p.yAbsStart = 11; }},
        {"text top relative", TextEdge("Top", false), 0.5, [](auto& p, auto&) { p.yRelStart = 0.5f; }},
        {"text left", TextEdge("Left", true), -8, [](auto& p, auto&) { p.xAbsStart = -8; }},
        {"text left relative", TextEdge("Left", false), -0.5, [](auto& p, auto&) { p.xRelStart = -0.5f; }},
        {"text bottom", TextEdge("Bottom", true), -12, [](auto& p, auto&) { p.yAbsEnd = -12; }},
        {"text bottom relative", TextEdge("Bottom", false), 0.75, [](auto& p, auto&) { p.yRelEnd = 0.75f; }},
        {"text right", TextEdge("Right", true), 9, [](auto& p, auto&) { p.xAbsEnd = 9; }},
        {"text right relative", TextEdge("Right", false), 0.5, [](auto& p, auto&) { p.xRelEnd = 0.5f; }},
        {"x alignment", Below(kEditText, {"numericUpDownHAlignment"}), 1, [](auto& p, auto&) { p.xAlignment = 1; }},
        {"y alignment", Below(kEditText, {"numericUpDownVAlignment"}), 0.5,
         [](auto& p, auto&) { p.yAlignment = 0.5f; }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Showing the look again discards the previous row's edit, so edits do not add up. The
        // counter is read after this call and must then rise by exactly one.
        ASSERT_EQ(mPanel->SetLook(mLook, false, nullptr), S_OK);
        const int before = mChanges->count;
        Enter(edit.path, edit.value);
        EXPECT_EQ(mChanges->count, before + 1);

        LookTextPlacement placement = original;
        // These are the offsets of the base. The row "client right" turns them into 1, 2, -7, -4,
        // and every other value has to stay as shown.
        std::int32_t client[4] = {1, 2, -3, -4};
        edit.expect(placement, client);
        ConstRCPtr<LLookDescriptor> built;
        ASSERT_EQ(mPanel->BuildLookDescriptor(built), S_OK);
        ASSERT_TRUE(built && built->GetBase());
        const LLookDescriptorBase& base = *built->GetBase();
        // Pointer equality holds only if the panel looked up the interned part for exactly these
        // offsets.
        EXPECT_EQ(base.GetClientPart().Get(),
                  Client(mClientPartDescriptor, client[0], client[1], client[2], client[3]).Get());
        EXPECT_EQ(base.GetNonClientList().Get(), mBase->GetNonClientList().Get());
        ExpectSameText(base.GetText(), Text(placement, kTextColor));
        // In this mode edits go into a new base; the three overrides of the built look stay null.
        EXPECT_FALSE(built->GetClientPart() || built->GetNonClientList() || built->GetText()) << "no overrides";
        EXPECT_EQ(base.GetName().GetAt(0), u'*');
    }
}

TEST_F(LookEditPanelTest, TextSwitchedOffGivesNoTextOfItsOwnAndHidesTheBaseTextAsOverride)
{
    for (const bool asOverride : {false, true}) {
        SCOPED_TRACE(asOverride ? "override" : "own contents");
        const RCPtr<LLookDescriptor> look = Overridable();
        // The look's own text matters only in override mode. With own contents the panel shows the
        // base's text, so the switch starts on in both passes.
        look->SetParts(nullptr, nullptr, Text(Placement(), kOtherTextColor));
        ASSERT_EQ(mPanel->SetLook(look, asOverride, nullptr), S_OK);
        const RCPtr<LButton> enabled = Switch(Below(kTextHeader, {"buttonIsEnabled"}));
        const RCPtr<LButton> copy = Switch(Below(kTextHeader, {"buttonCopyToAllOtherLooks"}));
        EXPECT_TRUE(enabled->IsOn());
        EXPECT_TRUE(copy->IsVisible());
        // Switching the text off also hides the copy button at once, without another SetLook.
        enabled->SetOn(false);
        EXPECT_FALSE(copy->IsVisible());
        if (asOverride) {
            ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
            // An override must be the shared empty descriptor to hide the text, because null means
            // no override and would let the base's text show through.
            EXPECT_EQ(look->GetText().Get(), LLookTextDescriptor::GetEmpty().Get());
        } else {
            ConstRCPtr<LLookDescriptor> built;
            ASSERT_EQ(mPanel->BuildLookDescriptor(built), S_OK);
            // Own contents have nothing beneath them to hide, so here the absence of a text is
            // plain null.
            EXPECT_FALSE(built->GetBase()->GetText());
        }
    }
}

TEST_F(LookEditPanelTest, OverridesShowTheBaseAndWriteOnlyWhatIsSwitchedOn)
{
    const RCPtr<LLookDescriptor> look = Overridable();
    ASSERT_EQ(mPanel->SetLook(look, true, nullptr), S_OK);
    EXPECT_FALSE(Switch(kClientSwitch)->IsOn());
    EXPECT_FALSE(Switch(Below(kTextHeader, {"buttonOverrideTextDescriptor"}))->IsOn());
    EXPECT_DOUBLE_EQ(Shown(ClientOffset("Top")), 2) << "the base's values are shown";
    EXPECT_DOUBLE_EQ(Shown(TextEdge("Left", true)), 5);
    // With every switch off nothing is written, even though the panel shows the base's values in
    // its fields.
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    EXPECT_FALSE(look->GetClientPart() || look->GetNonClientList() || look->GetText());

    // The client area switched on and one offset edited.
    Switch(kClientSwitch)->SetOn(true);
    Enter(ClientOffset("Bottom"), -8);
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    // The three offsets that were not edited come from the base, and only the bottom changes, from
    // -4 to -8. The override is a complete docked part, not just the difference.
    EXPECT_EQ(look->GetClientPart().Get(), Client(mClientPartDescriptor, 1, 2, -3, -8).Get());
    EXPECT_FALSE(look->GetNonClientList());
    EXPECT_FALSE(look->GetText());

    // The text switched on: the base's text becomes the override, then an edit.
    Switch(Below(kTextHeader, {"buttonOverrideTextDescriptor"}))->SetOn(true);
    // Applied once before any edit, to show that the switch alone takes over the base's text with
    // all its values.
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    ExpectSameText(look->GetText(), mBase->GetText());
    Enter(TextEdge("Right", true), -20);
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    LookTextPlacement placement = Placement();
    placement.xAbsEnd = -20;
    ExpectSameText(look->GetText(), Text(placement, kTextColor));
    EXPECT_EQ(look->GetBase().Get(), mBase.Get()) << "the base is never touched";

    // Shown again, the overrides come back as they were written.
    const ConstRCPtr<LLookTextDescriptor> text = look->GetText();
    // Both are held here so that they can be compared after the panel has been filled again.
    const ConstRCPtr<LDockedPart> client = look->GetClientPart();
    ASSERT_EQ(mPanel->SetLook(look, true, nullptr), S_OK);
    EXPECT_TRUE(Switch(kClientSwitch)->IsOn());
    // Applied to a fresh look, so whatever it holds can only have come from the panel.
    const RCPtr<LLookDescriptor> again = Overridable();
    ASSERT_EQ(mPanel->ApplyOverrides(again), S_OK);
    EXPECT_EQ(again->GetClientPart().Get(), client.Get());
    // The text is compared by pointer although such descriptors are compared by value elsewhere:
    // without an edit the panel hands back the object it was shown.
    EXPECT_EQ(again->GetText().Get(), text.Get());
}

TEST_F(LookEditPanelTest, AnOverrideThatHidesTheTextStaysHiddenThroughEdits)
{
    const RCPtr<LLookDescriptor> look = Overridable();
    // The override exists and says that there is no text, so its override switch shows on while
    // the enable switch shows off.
    look->SetParts(nullptr, nullptr, LLookTextDescriptor::GetEmpty());
    ASSERT_EQ(mPanel->SetLook(look, true, nullptr), S_OK);
    EXPECT_TRUE(Switch(Below(kTextHeader, {"buttonOverrideTextDescriptor"}))->IsOn());
    EXPECT_FALSE(Switch(Below(kTextHeader, {"buttonIsEnabled"}))->IsOn());
    // Editing another section must not turn the hidden text into null, which would bring the
    // base's text back.
    Switch(kClientSwitch)->SetOn(true);
    Enter(ClientOffset("Left"), 6);
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    EXPECT_EQ(look->GetText().Get(), LLookTextDescriptor::GetEmpty().Get());
}

TEST_F(LookEditPanelTest, TheLooksPartListColourAndFontReachTheChildPanels)
{
    // The font is filled in while it is still mutable and then handed out as const. Its size and
    // style make it differ from the default font in the base.
    const ConstRCPtr<LFontDescriptor> font = [] {
        const RCPtr<LFontDescriptor> f(new LFontDescriptor());
        f->size = 13.5f;
        f->style = 1;
        return ConstRCPtr<LFontDescriptor>(f);
    }();
    const RCPtr<LLookDescriptor> look = Overridable();
    look->SetParts(nullptr, nullptr, Text(Placement(), kOtherTextColor, font));
    for (const bool asOverride : {false, true}) {
        SCOPED_TRACE(asOverride ? "override" : "own contents");
        ASSERT_EQ(mPanel->SetLook(look, asOverride, nullptr), S_OK);
        // The counter is never reset, so this covers the SetLook calls of both passes.
        EXPECT_EQ(mChanges->count, 0);

        ConstRCPtr<LVisualPartDescriptor> part;
        ASSERT_EQ(Panel<LPartEditPanel>(kPartPanel)->GetPart(part), S_OK);
        // The look overrides only its text, so the client part comes from the base in both modes.
        EXPECT_EQ(part.Get(), mClientPartDescriptor.Get());

        // In override mode the base's list is shown but not overridden.
        const RCPtr<LNonClientListEditPanel> nonClient = Panel<LNonClientListEditPanel>(kNonClientListPanel);
        EXPECT_EQ(nonClient->GetOverrideButton()->IsOn(), !asOverride);
        ConstRCPtr<LNonClientList> list;
        ASSERT_EQ(nonClient->GetNonClientList(list), S_OK);
        // With the override switch off the panel reports null, although the base's list is visible
        // in it.
        EXPECT_EQ(list.Get(), asOverride ? nullptr : mBase->GetNonClientList().Get());

        // Own contents shows the base's text, override mode the look's own.
        ColorT<float> color;
        ASSERT_EQ(Panel<LColorizerColorSelectorPanel>(kColorSelector)->GetColor(color), S_OK);
        EXPECT_EQ(color, ColorT<float>(asOverride ? kOtherTextColor : kTextColor));
        ConstRCPtr<LFontDescriptor> shownFont;
        // Starts as true so that the check for false below proves the call has set it.
        bool inherits = true;
        ASSERT_EQ(Panel<LFontSelectionPanel>(kFontPanel)->GetFontDescriptor(shownFont, inherits), S_OK);
        ASSERT_TRUE(shownFont);
        EXPECT_TRUE(shownFont->IsEqual(asOverride ? font : LFontDescriptor::Create()));
        EXPECT_FALSE(inherits);
    }
}

TEST_F(LookEditPanelTest, EditsInTheChildPanelsReadBackAsTheInternedObjects)
{
    LNonClientList::DockedPartArray otherParts;
    DockPlacement placement;
    placement.edges = 8;
    placement.width = 3;
    otherParts.Add(LDockedPart::GetOrCreate(FillPart(0xFF102030), placement));
    // Created before the look is shown, and held to the end of the test, so the name box can find
    // the list by its name.
    const ConstRCPtr<LNonClientList> named = LNonClientList::GetOrCreate(WString(u"Test.Look.OtherFrame"), otherParts);
    ASSERT_TRUE(named);
    const ConstRCPtr<LFontDescriptor> sized = [] {
        const RCPtr<LFontDescriptor> f(new LFontDescriptor());
        f->size = 14.0f;
        return ConstRCPtr<LFontDescriptor>(f);
    }();

    // Every row carries the complete expected result, so an edit in one child panel is also
    // checked for leaving the other sections alone.
    const struct {
        const char* what;
        std::function<void()> edit;
        ConstRCPtr<LDockedPart> client;
        ConstRCPtr<LNonClientList> nonClient;
        ConstRCPtr<LLookTextDescriptor> text;
    } edits[] = {
        {"the part's width",
         [this] {
             // The edit goes through the part panel's own field, so its change has to travel from
             // there to the look panel.
             const RCPtr<LNumericUpDown> width = Panel<LPartEditPanel>(kPartPanel)->GetWidthBox();
             width->SetNormalizedValue(width->ValueToNormalized(9));
         },
         Client(FillPart(0xFF204060, 9), 1, 2, -3, -4), mBase->GetNonClientList(), mBase->GetText()},
        {"a named non-client list",
         [this] {
             const RCPtr<LComboBox> names = Panel<LNonClientListEditPanel>(kNonClientListPanel)->GetNameBox();
             names->SetSelectedIndex(names->GetListBox()->FindItem(WString(u"Test.Look.OtherFrame"), true));
         },
         mBase->GetClientPart(), named, mBase->GetText()},
        {"the text's red",
         [this] {
             const RCPtr<LNumericUpDown> red = Panel<LColorizerColorSelectorPanel>(kColorSelector)->GetChannel(0);
             // Replaces the red byte 0xA0 of the text colour by 0x30: 0xFFA08040 becomes
             // 0xFF308040, with green, blue and alpha kept.
             red->SetNormalizedValue(red->ValueToNormalized(0x30));
         },
         mBase->GetClientPart(), mBase->GetNonClientList(), Text(Placement(), 0xFF308040)},
        {"the font's size",
         [this] {
             const RCPtr<LFontSelectionPanel> font = Panel<LFontSelectionPanel>(kFontPanel);
             // The font's size has its own override switch, which is turned on before the value is
             // entered.
             RCPtr<LButton>::Downcast(font->GetChild(WString(u"buttonOverrideFontSize")))->SetOn(true);
             const RCPtr<LNumericUpDown> size =
                 RCPtr<LNumericUpDown>::Downcast(font->GetChild(WString(u"numericUpDownFontSize")));
             size->SetNormalizedValue(size->ValueToNormalized(14));
         },
         mBase->GetClientPart(), mBase->GetNonClientList(), Text(Placement(), kTextColor, sized)},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        ASSERT_EQ(mPanel->SetLook(mLook, false, nullptr), S_OK);
        const int before = mChanges->count;
        e.edit();
        // Only a rise is required, not exactly one, since an edit may take several steps, such as
        // a switch and then a field.
        EXPECT_GT(mChanges->count, before);
        const ConstRCPtr<LLookDescriptorBase> base = BuiltBase();
        ASSERT_TRUE(base);
        EXPECT_EQ(base->GetClientPart().Get(), e.client.Get());
        EXPECT_EQ(base->GetNonClientList().Get(), e.nonClient.Get());
        ExpectSameText(base->GetText(), e.text);
    }
}

TEST_F(LookEditPanelTest, TheClientPartKeepsItsNameBesideAnotherPartOfEqualValues)
{
    // Two parts of one definition; the look uses the one a look-up by values
    // does not find first.
    const ConstRCPtr<LVisualPartDescriptor> same = FillPart(0xFF406080);
    // Takes every value from the same generated part, so the parts it makes differ in nothing but
    // their names.
    const auto named = [&same](const char16_t* name) {
        return LVisualPartDescriptor::GetOrCreateFill(WString(name), same->GetColorizer(), same->GetWidth(),
                                                      same->GetHeight(), same->GetResizeType(), 1.0f, LImageLocation());
    };
    const ConstRCPtr<LVisualPartDescriptor> twin = named(u"Test.Look.ButtonDisabled");
    const ConstRCPtr<LVisualPartDescriptor> window = named(u"Test.Look.Window");
    ASSERT_TRUE(twin && window);
    // Equal values under two names must stay two objects, otherwise the test could not tell which
    // one the panel kept.
    ASSERT_NE(twin, window);
    // The window part is used both in the base and as the override, so the rows below can run in
    // either mode with the same expectations.
    const RCPtr<LLookDescriptor> look = ConstCastRCPtr(LLookDescriptor::Create(
        LLookDescriptorBase::FindOrCreate(Client(window, 0, 1, -1, 0), nullptr, Text(Placement(), kTextColor))));
    look->SetParts(Client(window, 0, 1, -1, 0), nullptr, nullptr);

    const struct {
        const char* what;
        bool asOverride;
        Path path;
        double value;
        // The expected left offset. Editing the text does not touch the client part, so that row
        // keeps the original 0.
        std::int32_t left;
    } edits[] = {
        {"client left typed", false, ClientOffset("Left"), 4, 4},
        {"client left as override", true, ClientOffset("Left"), 4, 4},
        {"text top", false, TextEdge("Top", true), 9, 0},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        ASSERT_EQ(mPanel->SetLook(look, e.asOverride, nullptr), S_OK);
        Enter(e.path, e.value);
        const ConstRCPtr<LLookDescriptor> built = [&] {
            if (e.asOverride) {
                // The overrides go into a new look on the same base, so the original's own
                // override cannot pass for a result.
                const RCPtr<LLookDescriptor> copy = ConstCastRCPtr(LLookDescriptor::Create(look->GetBase()));
                EXPECT_EQ(mPanel->ApplyOverrides(copy), S_OK);
                return ConstRCPtr<LLookDescriptor>(copy);
            }
            ConstRCPtr<LLookDescriptor> own;
            EXPECT_EQ(mPanel->BuildLookDescriptor(own), S_OK);
            return own;
        }();
        ASSERT_TRUE(built && built->GetBase());
        // The edited part sits in the override or in the base, depending on the mode.
        const ConstRCPtr<LDockedPart> client =
            e.asOverride ? built->GetClientPart() : built->GetBase()->GetClientPart();
        ASSERT_TRUE(client);
        // Had the panel looked the part up by its values, it could have returned the twin, and
        // this pointer would differ.
        EXPECT_EQ(client.Get(), Client(window, e.left, 1, -1, 0).Get());
        EXPECT_EQ(Testing::Narrow(client->GetPart()->GetName()), "Test.Look.Window");
        EXPECT_TRUE(client->ToString().EndsWith(WString(u":Test.Look.Window")));
        EXPECT_EQ(Testing::Narrow(Panel<LPartEditPanel>(kPartPanel)->GetNameBox()->GetText()), "Test.Look.Window");
    }
}

TEST_F(LookEditPanelTest, TheNonClientListOverrideFollowsItsOwnSwitch)
{
    const RCPtr<LLookDescriptor> look = Overridable();
    ASSERT_EQ(mPanel->SetLook(look, true, nullptr), S_OK);
    const RCPtr<LButton> overrideList = Panel<LNonClientListEditPanel>(kNonClientListPanel)->GetOverrideButton();
    // Turning the switch on is one change and overrides the list with the one on show, without any
    // further edit.
    overrideList->SetOn(true);
    EXPECT_EQ(mChanges->count, 1);
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    EXPECT_EQ(look->GetNonClientList().Get(), mBase->GetNonClientList().Get()) << "the base's list, shown";
    EXPECT_FALSE(look->GetClientPart() || look->GetText());

    overrideList->SetOn(false);
    // Switching off clears the override that was written before; null lets the base's list apply
    // again.
    ASSERT_EQ(mPanel->ApplyOverrides(look), S_OK);
    EXPECT_FALSE(look->GetNonClientList());
}

TEST_F(LookEditPanelTest, TheWrongModeIsRefused)
{
    ConstRCPtr<LLookDescriptor> built;
    ASSERT_EQ(mPanel->SetLook(mLook, true, nullptr), S_OK);
    EXPECT_EQ(mPanel->BuildLookDescriptor(built), E_INVALIDARG);
    // The panel is still in override mode here, so it is the null look that is refused and not the
    // mode.
    EXPECT_EQ(mPanel->ApplyOverrides(nullptr), E_INVALIDARG);
    ASSERT_EQ(mPanel->SetLook(mLook, false, nullptr), S_OK);
    const RCPtr<LLookDescriptor> look = Overridable();
    EXPECT_EQ(mPanel->ApplyOverrides(look), E_INVALIDARG);
    // A refused call leaves the given look as it was.
    EXPECT_FALSE(look->GetClientPart() || look->GetNonClientList() || look->GetText());
}

TEST(LookEditPanelRounding, FieldsRoundHalfAwayFromZero)
{
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.49, 0}, {9999, 9999}};
    // The halves tell this rounding from its neighbours: rounding half to even would turn 2.5 into
    // 2, and adding 0.5 and taking the floor would turn -2.5 into -2, where 3 and -3 are required.
    for (const auto& c : cases) {
        EXPECT_EQ(LLookEditPanel::RoundField(c.value), c.expected) << c.value;
    }
}

} // namespace
} // namespace ZEK
