// The framework's start-up: the control classes registered under their skin
// names, the framework class list, the "GHK." hot keys of the application
// skin, the stored skin applied when it is one of the skins, a failing step, and
// the application string table following the skin.
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CenteredSlider.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/ComboSlider.h"
#include "ZEKFramework/Controls/ComboView.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/Dropper.h"
#include "ZEKFramework/Controls/Graph.h"
#include "ZEKFramework/Controls/Knob.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/LevelMeter.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Controls/MenuListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/MultiStateButton.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/Controls/ProgressBar.h"
#include "ZEKFramework/Controls/RadioButtonPanel.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/Controls/Slider.h"
#include "ZEKFramework/Controls/Splitter.h"
#include "ZEKFramework/Controls/StatusBar.h"
#include "ZEKFramework/Controls/TabControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Controls/ToolTip.h"
#include "ZEKFramework/Controls/TreeView.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using Entries = std::initializer_list<std::pair<const char*, const char*>>;

// Stores each text under English. An id given twice keeps its later text, because the same map
// slot is assigned again; Table({}) gives a table without entries, for skins whose texts do not
// matter.
ConstRCPtr<LStringTable> Table(Entries entries)
{
    LStringTable::EntryMap map;
    for (const auto& [id, text] : entries) {
        map[WString(id)].texts[LStringTable::kEnglish] = WString(text);
    }
    return LStringTable::Create(map);
}

// A factory whose description has one skin per table (null: no table).
RCPtr<LControlFactory> StartupMakeFactory(const std::vector<ConstRCPtr<LStringTable>>& tables)
{
    // With no tables the factory is returned without an application descriptor and without a
    // current skin, which is the state the "no skins" case starts from.
    RCPtr<LControlFactory> factory(new LControlFactory(WString(u"StartupTests")));
    if (tables.empty()) {
        return factory;
    }
    LApplicationDescriptor::AppSkinList skins;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Each skin has the control the main window is made from.
        LAppSkin::ControlList controls;
        controls.Add(ConstCastRCPtr(LControlDescriptor::Create(WString(u"Framework.Panel"), WString(u"mainControl"),
                                                               WString(u"Startup.Owner"), WString(u"Std"))));
        // The position gives the name, Skin0, Skin1 and so on, so the skins of one factory never
        // share a name. The font is null for each.
        skins.Add(RCPtr<LAppSkin>(
            ConstCastRCPtr(LAppSkin::Create(AppSkinName(WString(("Skin" + std::to_string(i)).c_str()), WStringArray()),
                                            nullptr, tables[i], controls))));
    }
    // The description goes in before the index is chosen, because the index counts in its skin
    // list. Index 0 exists here, as an empty list has already returned above.
    factory->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"StartupTests"), skins));
    factory->SetCurrentAppSkin(0);
    return factory;
}

// Records the skin selection; the stored index is what the test sets.
class StartupApplication : public Testing::TestApplication {
public:
    using TestApplication::TestApplication;

    // The start-up reads the stored skin through this override. It hands back storedIndex
    // unchecked or throws, and the start-up is expected to turn the exception into E_FAIL.
    std::int32_t GetCurrentSkinIndex() override
    {
        if (failSkinIndex) {
            throw std::runtime_error("no settings");
        }
        return storedIndex;
    }
    std::int32_t SetSkin(std::int32_t index) override
    {
        // Noted before the base call, so a request is recorded whatever the base class makes of
        // the index.
        selected.push_back(index);
        return TestApplication::SetSkin(index);
    }

    // Has to be set before RunApplicationStartup, which reads it. It may lie outside the skins,
    // such as 7 with five skins or -3 with two.
    std::int32_t storedIndex = 0;
    bool failSkinIndex = false;
    // The indexes passed to SetSkin, oldest first; empty means that no skin was requested.
    std::vector<std::int32_t> selected;
};

// Runs the start-up on a factory without skins, then looks up each skin name and compares the
// create function with that of the expected class. LControl::Create is a template with one
// instantiation per class, so the function's address identifies the class and no control has to be
// built.
TEST(Startup, EverySkinNameOfAClassThatExistsBuildsThatClass)
{
    const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory({})));
    // Pooling is a process-wide switch that the start-up turns on, so the former value is kept
    // here and put back at the end of the test.
    const bool pooling = LNotification::IsPoolingEnabled();
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    EXPECT_TRUE(LNotification::IsPoolingEnabled());

    // Several names may lead to one class, as ScrollChannel and Panel both do to LPanel. The loop
    // looks up the listed names, so a newly registered name is not checked until it has a row.
    const struct {
        const char16_t* name;
        ControlCreateFunction create;
    } cases[] = {
        {u"Framework.Button", &LControl::Create<LButton>},
        {u"Framework.ScrollBar", &LControl::Create<LScrollbar>},
        {u"Framework.ScrollChannel", &LControl::Create<LPanel>},
        {u"Framework.Panel", &LControl::Create<LPanel>},
        {u"Framework.CenteredSliderBounds", &LControl::Create<LPanel>},
        {u"Framework.DialogAppSkinEditor.SkinAndFontPanel", &LControl::Create<LPanel>},
        {u"Framework.ComboBox", &LControl::Create<LComboBox>},
        {u"Framework.ComboTextBox", &LControl::Create<LComboBox>},
        {u"Framework.ComboView", &LControl::Create<LComboView>},
        {u"Framework.CheckedComboBox", &LControl::Create<LCheckedComboBox>},
        {u"Framework.ComboBoxWithIcons", &LControl::Create<LCheckedComboBox>},
        {u"Framework.ComboSlider", &LControl::Create<LComboSlider>},
        {u"Framework.ComboSlider.DropDownPanel", &LControl::Create<LPanel>},
        {u"Framework.Slider", &LControl::Create<LSlider>},
        {u"Framework.ToolTip", &LControl::Create<LToolTip>},
        {u"Framework.PopupMenu", &LControl::Create<LPopupMenu>},
        {u"Framework.MenuItem", &LControl::Create<LMenuListBoxItem>},
        {u"Framework.ComboMenu", &LControl::Create<LComboMenu>},
        {u"Framework.MainMenu", &LControl::Create<LMainMenu>},
        {u"Framework.ScrollView", &LControl::Create<LScrollView>},
        {u"Framework.ControlEditorDialog.TabControl.PageHolder", &LControl::Create<LScrollView>},
        {u"Framework.ControlEditorDialog.ClassEditPanel", &LControl::Create<LScrollView>},
        {u"Framework.Dialog", &LControl::Create<LDialog>},
        {u"Framework.Label", &LControl::Create<LLabel>},
        {u"Framework.TextBox", &LControl::Create<LTextBox>},
        {u"Framework.NumericUpDown", &LControl::Create<LNumericUpDown>},
        {u"Framework.ProgressBar", &LControl::Create<LProgressBar>},
        {u"Framework.StatusBar", &LControl::Create<LStatusBar>},
        {u"Framework.OverlayButton", &LControl::Create<LListBoxItem>},
        {u"Framework.ListBoxWithIcons", &LControl::Create<LCheckedListBox>},
        {u"Framework.listboxNoScroll", &LControl::Create<LListBox>},
        {u"Framework.listboxNoScrollEditable", &LControl::Create<LListBox>},
        {u"Framework.ListBox.NoScrollEditableText", &LControl::Create<LListBox>},
        {u"Framework.ComboBoxEditableListBoxItem", &LControl::Create<LListBoxItem>},
        {u"Framework.TreeView", &LControl::Create<LTreeView>},
        {u"Framework.TreeViewItem", &LControl::Create<LTreeViewItem>},
        {u"Framework.TabControl", &LControl::Create<LTabControl>},
        {u"Framework.ControlEditorDialog.TabControl", &LControl::Create<LTabControl>},
        {u"Framework.ControlEditorDialog.LookListEditorPanel.TabControl", &LControl::Create<LTabControl>},
        {u"Framework.MultiStateButton", &LControl::Create<LMultiStateButton>},
        {u"Framework.CenteredSlider", &LControl::Create<LCenteredSlider>},
        {u"Framework.CenteredSliderBounds", &LControl::Create<LPanel>},
        {u"Framework.Knob", &LControl::Create<LKnob>},
        {u"Framework.FileDropper", &LControl::Create<LFileDropper>},
        {u"Framework.Dropper", &LControl::Create<LDropper>},
        {u"Framework.SplitterH", &LControl::Create<LSplitterH>},
        {u"Framework.SplitterV", &LControl::Create<LSplitterV>},
        {u"Framework.LevelMeter", &LControl::Create<LLevelMeter>},
        {u"Framework.RadioButtonPanel", &LControl::Create<LRadioButtonPanel>},
        {u"Framework.Graph", &LControl::Create<LGraph>},
        {u"Framework.listbox2ColumnSortable", &LControl::Create<LMultiColumnListBox>},
        {u"Framework.ListBox2ColumnSortableEditable", &LControl::Create<LMultiColumnListBox>},
        {u"Framework.AppChildrenPanel.MultiColumnListBox2ndColumnComboBoxEditable",
         &LControl::Create<LMultiColumnListBox>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Testing::Narrow(WString(c.name)));
        // Cleared for each name, so a look-up that writes nothing cannot pass with the function
        // found for the name before.
        ControlCreateFunction create = nullptr;
        EXPECT_EQ(app->GetControlFactory()->GetControlCreateFunction(WString(c.name), create), S_OK);
        EXPECT_EQ(create, c.create);
    }
    // Names are compared by code units.
    ControlCreateFunction create = nullptr;
    // Differs from Framework.Button in the case of two letters. An unknown name is reported by an
    // exception, not by a failing ZEKRESULT.
    EXPECT_ANY_THROW(app->GetControlFactory()->GetControlCreateFunction(WString(u"framework.button"), create));

    // The framework's own classes that exist, in the order first registered;
    // no skin-editor class.
    std::vector<std::string> classes;
    // Copied into plain strings so that one comparison checks content, count and order together.
    for (std::uint32_t i = 0; i < app->GetFrameworkClassList().GetCount(); ++i) {
        classes.push_back(Testing::Narrow(*app->GetFrameworkClassList().GetAt(i)));
    }
    // clang-format off
    EXPECT_EQ(classes, (std::vector<std::string>{
                           "LButton", "LListBoxItem", "LListBox", "LCheckedListBox", "LCheckedListBoxItem",
                           "LMultiColumnListBox", "LScrollbar", "LPanel", "LComboBox", "LComboView",
                           "LCheckedComboBox", "LComboSlider", "LSlider", "LCenteredSlider", "LKnob", "LTabControl",
                           "LLabel", "LTextBox", "LNumericUpDown", "LToolTip", "LPopupMenu", "LMenuListBoxItem",
                           "LComboMenu", "LMainMenu", "LFileDropper", "LStatusBar", "LSplitterH", "LSplitterV",
                           "LLevelMeter", "LProgressBar", "LTreeView", "LTreeViewItem", "LDropper", "LScrollView",
                           "LDialog", "LRadioButtonPanel", "LGraph", "LMultiStateButton"}));
    // clang-format on
    LNotification::EnablePooling(pooling);
}

// A library above the application: it counts its registrations and fails
// while told to.
int gStartupLibraryCalls = 0;
// At namespace scope, like the counter, because the library is passed as a plain function pointer,
// which can carry no state of its own.
bool gStartupLibraryFails = false;

ZEKRESULT RegisterStartupTestLibrary(LControlFactory& factory)
{
    // Counted before the failure check, so a failing call counts as well.
    ++gStartupLibraryCalls;
    if (gStartupLibraryFails) {
        return E_FAIL;
    }
    // The name is not one of the framework's, so finding it afterwards proves that this function
    // ran on that application's factory.
    return factory.RegisterControlClass(WString(u"StartupTests.LibraryClass"), &LControl::Create<LPanel>);
}

// Adds one library twice and expects a single call during the start-up. The second application
// adds nothing itself, so its E_FAIL shows that an added library stays known to later applications
// of the process.
TEST(Startup, AnAddedControlLibraryIsRegisteredOnceAfterTheFrameworksControls)
{
    LFrameworkApp::AddControlLibrary(&RegisterStartupTestLibrary);
    LFrameworkApp::AddControlLibrary(&RegisterStartupTestLibrary);
    gStartupLibraryCalls = 0;
    {
        const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory({})));
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(gStartupLibraryCalls, 1);
        ControlCreateFunction create = nullptr;
        EXPECT_EQ(app->GetControlFactory()->GetControlCreateFunction(WString(u"StartupTests.LibraryClass"), create),
                  S_OK);
        EXPECT_EQ(create, &LControl::Create<LPanel>);
    }
    // A library that fails ends the start-up as a failing step does.
    gStartupLibraryFails = true;
    {
        const RCPtr<StartupApplication> failing(new StartupApplication(StartupMakeFactory({})));
        EXPECT_EQ(failing->RunApplicationStartup(), E_FAIL);
    }
    // The library stays added, so with the flag still set the start-ups of the following tests
    // would return E_FAIL.
    gStartupLibraryFails = false;
}

// Each case starts an application with one skin and asks the hot key manager which command a key
// is bound to. The id of an entry names the command and its text names the key.
TEST(Startup, TheApplicationSkinsGhkEntriesBindGlobalHotKeys)
{
    // The key text is parsed into a code, which is then looked up in the bindings. A key without a
    // binding gives an empty text, as the last three cases expect.
    const auto command = [](const StartupApplication& app, const char* key) {
        return Testing::Narrow(
            app.GetHotKeyManager()->GetKeyBindings().FindCommand(KeyCode::FromString(WString(key)).code));
    };
    // The prefix "GHK." has to stand at the very start, and the command is what follows the last
    // dot: GHK.Menu.NID_TEST_OPEN gives NID_TEST_OPEN, while X.GHK.NID_TEST_OPEN binds nothing. A
    // text that is no key binds nothing either, and the start-up still succeeds.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        const char* key;
        const char* command;
    } cases[] = {
        {"GHK and a dot bind", {{"GHK.NID_APP_EXIT_REQ", "Ctrl+VKEY_Q"}}, "Ctrl+VKEY_Q", "NID_APP_EXIT_REQ"},
        {"the part after the last dot", {{"GHK.Menu.NID_TEST_OPEN", "Ctrl+VKEY_O"}}, "Ctrl+VKEY_O", "NID_TEST_OPEN"},
        {"GHK. further in", {{"X.GHK.NID_TEST_OPEN", "Ctrl+VKEY_O"}}, "Ctrl+VKEY_O", ""},
        {"GHK without a dot", {{"GHKNID_TEST_OPEN", "Ctrl+VKEY_O"}}, "Ctrl+VKEY_O", ""},
        {"a text that is no key", {{"GHK.NID_TEST_OPEN", "no key at all"}}, "Ctrl+VKEY_O", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LStringTable::EntryMap map;
        for (const auto& [id, text] : c.entries) {
            map[WString(id)].texts[LStringTable::kEnglish] = WString(text);
        }
        const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory({LStringTable::Create(map)})));
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(command(*app, c.key), c.command);
    }
    // The start-ups above switched pooling on for the whole process, so it is switched off again
    // for the tests that follow.
    LNotification::EnablePooling(false);
}

TEST(Startup, TheStoredSkinIsAppliedWhenItIsOneOfTheSkinsElseTheFirst)
{
    // An index is valid from 0 to the number of skins less one. With three skins 1 is kept; 7 with
    // five skins and -3 with two both become 0. Without skins there is no first one to fall back
    // on, so SetSkin is not called at all.
    const struct {
        const char* name;
        int skins;
        std::int32_t stored;
        std::vector<std::int32_t> selected;
    } cases[] = {
        {"the stored skin", 3, 1, {1}},
        {"beyond the last: the first", 5, 7, {0}},
        {"below 0: the first", 2, -3, {0}},
        {"no skins: none applied", 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ConstRCPtr<LStringTable>> tables;
        for (int i = 0; i < c.skins; ++i) {
            tables.push_back(Table({}));
        }
        const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory(tables)));
        app->storedIndex = c.stored;
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        // The whole list is compared, so a second SetSkin call during the start-up would fail the
        // case too.
        EXPECT_EQ(app->selected, c.selected);
        if (!c.selected.empty()) {
            EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), c.selected.back());
            // The application has a font after the start-up even though these skins were made with
            // a null one.
            EXPECT_TRUE(app->GetApplicationFont());
        }
    }
    LNotification::EnablePooling(false);
}

// The exception thrown while the stored index is read does not leave RunApplicationStartup but
// comes back as E_FAIL. The controls and class names registered before that step are not rolled
// back.
TEST(Startup, AFailingStepEndsTheStartUpWithEFailAndKeepsWhatWasDone)
{
    const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory({Table({})})));
    app->failSkinIndex = true;
    EXPECT_EQ(app->RunApplicationStartup(), E_FAIL);
    EXPECT_TRUE(app->selected.empty());
    ControlCreateFunction create = nullptr;
    EXPECT_EQ(app->GetControlFactory()->GetControlCreateFunction(WString(u"Framework.Button"), create), S_OK);
    EXPECT_GE(app->GetFrameworkClassList().Find(WString(u"LButton"), true), 0);

    LNotification::EnablePooling(false);
}

TEST(Startup, WithoutAControlFactoryTheStartUpFails)
{
    // Made without a factory, so there is nothing to register controls in; the failure comes as a
    // result code, not as an exception.
    const RCPtr<StartupApplication> app(new StartupApplication());
    EXPECT_EQ(app->RunApplicationStartup(), E_FAIL);
}

// No start-up is run here: the texts come from the factory's current skin, 0 at first, and have to
// change with each SetSkin.
TEST(Startup, TheApplicationStringTableFollowsTheSkin)
{
    // TITLE is in both skins and ONLY_SECOND in one, so the test can tell a replaced table from a
    // merged one.
    const RCPtr<StartupApplication> app(new StartupApplication(StartupMakeFactory(
        {Table({{"TITLE", "First skin"}}), Table({{"TITLE", "Second skin"}, {"ONLY_SECOND", "yes"}})})));
    EXPECT_EQ(Testing::Narrow(app->GetApplicationString(u"TITLE")), "First skin");
    EXPECT_EQ(app->SetSkin(1), 0);
    EXPECT_EQ(Testing::Narrow(app->GetApplicationString(u"TITLE")), "Second skin");
    EXPECT_EQ(Testing::Narrow(app->GetApplicationString(u"ONLY_SECOND")), "yes");
    EXPECT_EQ(app->SetSkin(0), 0);
    EXPECT_EQ(Testing::Narrow(app->GetApplicationString(u"TITLE")), "First skin");
    // Nothing of the second skin may remain: an id that the current skin lacks gives an empty
    // text.
    EXPECT_TRUE(app->GetApplicationString(u"ONLY_SECOND").IsEmpty());
    // The framework's texts stay.
    EXPECT_EQ(Testing::Narrow(app->GetFrameworkString(u"STARTUP_ERROR_CAPTION")), "Error");
}

} // namespace
} // namespace ZEK
