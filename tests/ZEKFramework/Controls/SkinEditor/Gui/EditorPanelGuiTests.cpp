// The editor's font panel and size panel in a window on the program's own
// Xvfb, built by the control factory from the editor skin and edited with
// the real pointer and keyboard through XTEST: override switches, combo
// rows, the numeric fields' keys and typed numbers, the sibling types.
//
// The window comes from the controls' GUI fixture, whose skin folder is
// this program's temporary folder holding the panel's description.

#include "../EditorSkinTestSupport.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/Controls/SkinnedWindow.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace ZEK::Testing {
namespace {
SkinTestFolder& EditorGuiSkinFolder()
{
    static SkinTestFolder folder;
    return folder;
}

// The description of a test window holding one editor panel, made from the
// editor's generated skin (its tables and control skins): the root control
// "main" (class "Test.Window", 400 x 300) holds the panel "panel" of a
// given class, or a plain panel of a given name that holds it.
constexpr int kEditorPanelWidth = 380;
constexpr int kEditorPanelHeight = 200;

// The description text; edit, when given, may change the class skins first.
inline std::string EditorPanelDescription(const WChar* panelClass, const char* hostName = nullptr,
                                          const std::function<void(nlohmann::json&)>& edit = nullptr)
{
    const nlohmann::json& skin = EditorSkinJson();
    nlohmann::json controls = skin.at("controls");
    const std::string panel =
        Control("panel", ToUtf8(WString(panelClass)), "Std", 0, 0, kEditorPanelWidth, kEditorPanelHeight);
    std::string windowChildren = panel;
    if (hostName) {
        controls.push_back({{"class", "Framework.Panel"},
                            {"skin", "Test.Host"},
                            {"lookList", {"FS.window"}},
                            {"subControls", {nlohmann::json::parse(panel)}}});
        windowChildren = Control(hostName, "Framework.Panel", "Test.Host", 0, 0, kEditorPanelWidth, kEditorPanelHeight);
    }
    controls.push_back({{"class", "Test.Window"},
                        {"skin", "Std"},
                        {"lookList", {"FS.window"}},
                        {"subControls", nlohmann::json::parse("[" + windowChildren + "]")}});
    if (edit) {
        edit(controls);
    }
    const nlohmann::json description = {
        {"name", "EditorPanelsTest"},
        {"locales", {9}},
        {"colorizers", skin.at("colorizers")},
        {"parts", skin.at("parts")},
        {"nonClientLists", skin.at("nonClientLists")},
        {"looks", skin.at("looks")},
        {"controls", controls},
        {"skins",
         {{{"name", "Skin1"},
           {"subControls", {nlohmann::json::parse(Control("main", "Test.Window", "Std", 0, 0, 400, 300))}}}}}};
    return description.dump();
}

// The panel "panel" of the window's root control root as T, inside the host
// hostName when one is given; null when absent or of another class.
template <class T>
RCPtr<T> EditorPanelOf(const ConstRCPtr<LControl>& root, const char* hostName = nullptr)
{
    RCPtr<LControl> holder = ConstCastRCPtr(root);
    if (holder && hostName) {
        holder = holder->GetChild(WString(hostName));
    }
    return RCPtr<T>(holder ? dynamic_cast<T*>(holder->GetChild(WString(u"panel")).Get()) : nullptr);
}

} // namespace
} // namespace ZEK::Testing

#define ZEK_CONTROLS_GUI_SKIN_FOLDER ZEK::Testing::EditorGuiSkinFolder().Folder()
#include "ZEKFramework/Controls/Gui/FixtureWindowTest.h"

#include "ZEKFramework/Controls/SkinEditor/FontSelectionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include <X11/keysym.h>

namespace ZEK {
namespace {

namespace Gui = ZEK::Test;
using EditorPanels::FindChildAs;

class EditorPanelGuiTest : public Testing::FixtureWindowTest {
protected:
    template <class T>
    RCPtr<T> Open(const WChar* panelClass)
    {
        Testing::EditorGuiSkinFolder().Write("Application.dsc", Testing::EditorPanelDescription(panelClass));
        OpenWindow(u"", {u"Test.Window"}, 400, 300);
        if (HasFatalFailure()) {
            return RCPtr<T>();
        }
        return Testing::EditorPanelOf<T>(Root()->GetRootControl());
    }

    void RegisterClasses(LControlFactory& factory) override { ASSERT_EQ(RegisterSkinEditorLibrary(factory), S_OK); }

    void TearDown() override
    {
        mChanges.Stop();
        FixtureWindowTest::TearDown();
    }

    void ClickAt(int x, int y)
    {
        MoveTo(Gui::PixelRect{x, y, 1, 1});
        mInput->Click();
    }

    // Runs the loop until done holds, the application clock going on by
    // 10 ms a pass so that timed openings move; false after the loop's limit.
    template <class Done>
    bool Await(const Done& done)
    {
        return RunUntil([&] {
            mApp->now += 10;
            return done();
        });
    }

    Testing::PanelChangeCounter mChanges;
};

// Where the editor skin puts the font panel's children (client coordinates;
// the rows below the family's note).
constexpr int kStyleSwitch[] = {40, 87};
constexpr int kStyleCombo[] = {240, 87};
constexpr int kFourthRowBelowStyle[] = {240, 168}; // the list opens below the combo, rows 20 high
constexpr int kSizeSwitch[] = {40, 115};
constexpr int kSizeText[] = {150, 115};

TEST_F(EditorPanelGuiTest, TheFontPanelIsEditedWithClicksAndKeys)
{
    const RCPtr<LFontSelectionPanel> panel = Open<LFontSelectionPanel>(LFontSelectionPanel::kClassName);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(mChanges.Watch(panel));
    const RCPtr<LFontDescriptor> app(new LFontDescriptor());
    app->size = 9.0f;
    ASSERT_EQ(panel->SetFontDescriptor(LFontDescriptor::Create(), app, nullptr, false), S_OK);
    const RCPtr<LButton> styleSwitch = FindChildAs<LButton>(panel.Get(), u"buttonOverrideFontStyle");
    const RCPtr<LComboBox> styles = FindChildAs<LComboBox>(panel.Get(), u"comboBoxStyle");
    const RCPtr<LButton> sizeSwitch = FindChildAs<LButton>(panel.Get(), u"buttonOverrideFontSize");
    const RCPtr<LNumericUpDown> size = FindChildAs<LNumericUpDown>(panel.Get(), u"numericUpDownFontSize");
    ASSERT_TRUE(styleSwitch && styles && sizeSwitch && size);
    ASSERT_TRUE(ShowAndWait([] { return true; }));

    ClickAt(kStyleSwitch[0], kStyleSwitch[1]);
    ASSERT_TRUE(Await([&] { return styleSwitch->IsOn() && styles->IsEnabled(); }));
    ClickAt(kStyleCombo[0], kStyleCombo[1]);
    ASSERT_TRUE(Await([&] { return styles->IsDropDownShown(); }));
    ClickAt(kFourthRowBelowStyle[0], kFourthRowBelowStyle[1]);
    ASSERT_TRUE(Await([&] { return !styles->IsDropDownShown() && styles->GetSelectedIndex() == 3; }));

    ClickAt(kSizeSwitch[0], kSizeSwitch[1]);
    ASSERT_TRUE(Await([&] { return sizeSwitch->IsOn() && size->IsEnabled(); }));
    ClickAt(kSizeText[0], kSizeText[1]);
    mInput->TapKey(XK_Up);
    mInput->TapKey(XK_Up);
    ASSERT_TRUE(Await([&] { return size->GetValue() == 10.0; }));

    ConstRCPtr<LFontDescriptor> font;
    bool inherits = true;
    ASSERT_EQ(panel->GetFontDescriptor(font, inherits), S_OK);
    const RCPtr<LFontDescriptor> expected(new LFontDescriptor());
    expected->style = 3;
    expected->size = 10.0f;
    EXPECT_TRUE(font->IsEqual(expected)) << ToUtf8(font->ToString());
    EXPECT_FALSE(inherits);
    // Two switches, a row and two steps: each reported at least once.
    EXPECT_GE(mChanges.Count(), 5);
}

// Where the editor skin puts the size panel's children, below its caption.
constexpr int kReferenceCombo[] = {188, 37};
constexpr int kFifthRowBelowReference[] = {188, 138};
constexpr int kWidthSwitch[] = {220, 94};
constexpr int kAbsoluteText[] = {276, 65};

TEST_F(EditorPanelGuiTest, TheSizePanelTakesASiblingsWidthChosenWithClicksAndATypedOffset)
{
    const RCPtr<LSizeOrPositionPanel> panel = Open<LSizeOrPositionPanel>(LSizeOrPositionPanel::kSizeClassName);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(mChanges.Watch(panel));
    WStringArray siblings;
    siblings.Add(WString(u"a"));
    siblings.Add(WString(u"b"));
    ASSERT_EQ(panel->SetSize(LSizeOrPositionPanel::SizeRecord(), siblings, false), S_OK);
    const RCPtr<LComboBox> reference = FindChildAs<LComboBox>(panel.Get(), u"comboBoxSizeToControl");
    const RCPtr<LPanel> types = FindChildAs<LPanel>(panel.Get(), u"sizeToSibTypePanel");
    const RCPtr<LButton> width = FindChildAs<LButton>(types.Get(), u"toSibWidth");
    ASSERT_TRUE(reference && types && width);
    ASSERT_TRUE(ShowAndWait([] { return true; }));
    ASSERT_TRUE(Await([&] { return types->GetRect().height == 0.0; }));

    ClickAt(kReferenceCombo[0], kReferenceCombo[1]);
    ASSERT_TRUE(Await([&] { return reference->IsDropDownShown(); }));
    ClickAt(kFifthRowBelowReference[0], kFifthRowBelowReference[1]);
    ASSERT_TRUE(Await([&] { return !reference->IsDropDownShown() && reference->GetSelectedIndex() == 4; }));
    // A sibling opens the choice of what it gives.
    ASSERT_TRUE(Await([&] { return types->GetRect().height == 24.0 && !types->IsExpanding(1); }));

    ClickAt(kWidthSwitch[0], kWidthSwitch[1]);
    ASSERT_TRUE(Await([&] { return width->IsOn(); }));

    ClickAt(kAbsoluteText[0], kAbsoluteText[1]);
    mInput->TapKey(XK_Home);
    mInput->TapKey(XK_End, Gui::kShift);
    mInput->TapKey(XK_2);
    mInput->TapKey(XK_5);
    mInput->TapKey(XK_Return);
    LSizeOrPositionPanel::SizeRecord record;
    ASSERT_TRUE(Await([&] { return panel->GetSize(record) == S_OK && record.absOffset == 25.0; })) << record.absOffset;
    EXPECT_EQ(record.kind, 4);
    EXPECT_EQ(ToUtf8(record.referenceName), "b");
    EXPECT_GE(mChanges.Count(), 3);
}

} // namespace
} // namespace ZEK
