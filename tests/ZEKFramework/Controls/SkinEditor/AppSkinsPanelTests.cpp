// The application editor's skins page on a description of three skins (the
// second with the suffixes dark and large) beside the editor's own: the rows
// and the mark of the skin in use, the buttons each row allows, what is passed
// on to the host, and adding, renaming, removing and loading skins through the
// dialog's and the message box's answers.
#include "EditorSkinTestSupport.h"

#include "Support/Narrow.h"
#include "Support/NotificationRecorder.h"
#include "ZEKFramework/Application/IniFileManager.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AppSkinsPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {
namespace {

// "NID_VALUE_CHANGE:<the data's text>" ("-" without data) and
// "NID_SELECTION_CHANGE".
class SkinsPanelLog : public NotificationRecorder {
protected:
    // Describes one notification for the recorder. The sending distributor is ignored, so an entry
    // tells what was sent and with which data, but not by whom. Missing data becomes "-", which
    // keeps it apart from data whose text is empty.
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        std::string entry = Narrow(notification.GetName());
        if (entry == "NID_VALUE_CHANGE") {
            entry += ":" + (notification.GetData() ? Narrow(notification.GetData()->ToString()) : std::string("-"));
        }
        return entry;
    }
};

// SetUp starts only the application. Each test calls OpenPanel itself, because the skin in use has
// to be chosen before the panel is filled, and then acts through Click, SelectRows or the prepared
// dialog and message box answers.
class AppSkinsPanelTest : public EditorSkinTest {
protected:
    void SetUp() override { StartApplication(WString(ZEK_SKIN_EDITOR_FIXTURES "/AppSkins")); }
    void TearDown() override
    {
        // An ASSERT in OpenPanel can end it before the panel or the log is set, so both are
        // checked here. The log has to be unregistered while the panel is still held.
        if (panel && log) {
            panel->UnregisterClientFromAll(log);
        }
        // The list is a child of the panel. Both references are dropped before the base class
        // tears down the rest.
        list = nullptr;
        panel = nullptr;
        EditorSkinTest::TearDown();
    }

    ConstRCPtr<LApplicationDescriptor> Description() const
    {
        // Fetched from the control factory on each call, so a test that asks again after an add or
        // a removal sees the description as it is then.
        return app->GetControlFactory()->GetApplicationDescriptor();
    }

    // The panel filled from the loaded description while skin current is in
    // use, with the log listening to it from before the fill.
    void OpenPanel(std::int32_t current)
    {
        // The skin is set before the panel exists, so the fill already finds it in use and can
        // mark and select its row.
        ASSERT_EQ(app->SetSkin(current), 0);
        panel = RCPtr<LAppSkinsPanel>::Downcast(CreateEditorPanel(WString(LAppSkinsPanel::kClassName)));
        ASSERT_TRUE(panel);
        list = RCPtr<LMultiColumnListBox>::Downcast(panel->GetChild(WString(u"multiColumnListBox")));
        ASSERT_TRUE(list);
        log = new SkinsPanelLog();
        ASSERT_EQ(panel->RegisterClient(log, u"NID_VALUE_CHANGE", 0), S_OK);
        ASSERT_EQ(panel->RegisterClient(log, u"NID_SELECTION_CHANGE", 0), S_OK);
        ASSERT_EQ(panel->SetApplicationDescriptor(Description()), S_OK);
    }

    RCPtr<LButton> Button(const char16_t* name) const
    {
        return RCPtr<LButton>::Downcast(panel->GetChild(WString(name)));
    }
    // Distributes the click from the button itself, without mouse input. The helper does not ask
    // whether the button is enabled, so the tests check IsEnabled separately. The handling is done
    // when the call returns, as the tests check its results straight after.
    void Click(const char16_t* name) const { Button(name)->Distribute(LNotification::Create(u"NID_LEFT_CLICK")); }

    // Each row as "name|suffixes", a "*" after the row marked alternate.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        // Rows are read in the order displayed, so in a sorted list they come out sorted and not
        // in the description's order. Column 0 holds the name and also carries the mark, column 1
        // the suffixes.
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row) {
            rows.push_back(Narrow(list->GetCellText(0, row)) + "|" + Narrow(list->GetCellText(1, row)) +
                           (list->GetColumn(0)->IsItemAlternate(row) ? "*" : ""));
        }
        return rows;
    }
    std::vector<std::uint32_t> SelectedRows() const
    {
        // Copied into a vector so that a test can compare the rows with a literal list.
        const Array<std::uint32_t>& selected = list->GetSelectedRows();
        return std::vector<std::uint32_t>(selected.GetData(), selected.GetData() + selected.GetCount());
    }
    std::string SkinNameAt(std::uint32_t index) const
    {
        // Takes an index into the description, not a displayed row. The text is the full name with
        // its suffixes, as in "Night--dark_large".
        return Narrow((*Description()->GetAppSkins().GetAt(index))->GetName().ToString());
    }

    // The next modal run of the skin dialog: what its boxes showed, then
    // name and suffixes typed and OK (or Cancel when ok is false).
    void AnswerSkinDialog(const char16_t* name, const char16_t* suffixes, bool ok = true)
    {
        // Has to be called before the click that opens the dialog. The lambda runs later and keeps
        // the two text pointers as they are, so they must stay valid until then, as string
        // literals do.
        LDialog::SetModalAnswer([this, name, suffixes, ok](LDialog& dialog) {
            const auto nameBox = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxSkinName")));
            const auto suffixBox = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxSkinSuffixes")));
            // Read before the boxes are overwritten, so it holds what the panel put into the
            // dialog.
            shownInDialog = Narrow(nameBox->GetText()) + "|" + Narrow(suffixBox->GetText());
            nameBox->SetText(WString(name));
            suffixBox->SetText(WString(suffixes));
            // The texts are typed in both cases, so a Cancel also shows that typed input is
            // dropped.
            return ok ? LDialog::kResultOK : LDialog::kResultCancel;
        });
    }

    RCPtr<LAppSkinsPanel> panel;
    RCPtr<LMultiColumnListBox> list;
    RCPtr<SkinsPanelLog> log;
    // What the dialog's boxes held when it opened, as "name|suffixes"; "|" means both were empty.
    std::string shownInDialog;
};

TEST_F(AppSkinsPanelTest, FillsARowPerSkinMarksTheSkinInUseAndPassesOnOnlyThePersonsSelections)
{
    OpenPanel(1);
    EXPECT_TRUE(
        HasChildren(*panel, {Expect<LMultiColumnListBox>(u"multiColumnListBox"), Expect<LButton>(u"buttonAddSkin"),
                             Expect<LButton>(u"buttonEditSkin"), Expect<LButton>(u"buttonRemoveSkin"),
                             Expect<LButton>(u"buttonLoadSelectedSkin")}));
    EXPECT_EQ(Narrow(list->GetHeader(0)->GetText()), "Skin Name");
    EXPECT_EQ(Narrow(list->GetHeader(1)->GetText()), "Skin Suffixes");

    // The editor's own skin follows the three of the description, and the mark is on row 1, the
    // index given to OpenPanel.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Day|", "Night|.dark.large*", "Plain|", "Framework.Skinning|"}));
    EXPECT_EQ(SelectedRows(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(log->Take(), "") << "the fill passed a selection on";

    // The host's view of the selection.
    ConstRCPtr<LAppSkin> selected;
    ASSERT_EQ(panel->GetSelectedAppSkin(selected), S_OK);
    // Compares pointers: the panel hands out the description's own skin object, not a copy.
    EXPECT_EQ(selected.Get(), Description()->GetAppSkins().GetAt(1)->Get());
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    // The full name sets "--" before the suffixes and "_" between them, while the list shows the
    // same suffixes as ".dark.large".
    EXPECT_EQ(Narrow(panel->GetSelectedAppSkinName().ToString()), "Night--dark_large");

    // Neither the skin in use nor the editor's own skin can be renamed or
    // removed; the editor's skin cannot be loaded.
    const struct {
        std::int32_t row;
        bool editAndRemove;
        bool load;
    } cases[] = {{1, false, true}, {0, true, true}, {2, true, true}, {3, false, false}};
    // The order of the cases matters for the count below. Row 1 is selected already, so 1, 0, 2, 3
    // makes three changes, while 0, 1, 2, 3 would make four.
    for (const auto& c : cases) {
        list->SelectRows(c.row, -1, true);
        EXPECT_EQ(Button(u"buttonEditSkin")->IsEnabled(), c.editAndRemove) << "row " << c.row;
        EXPECT_EQ(Button(u"buttonRemoveSkin")->IsEnabled(), c.editAndRemove) << "row " << c.row;
        EXPECT_EQ(Button(u"buttonLoadSelectedSkin")->IsEnabled(), c.load) << "row " << c.row;
    }
    // Each selection of the person is passed on once (the first one
    // selected row 1 again: no change).
    EXPECT_EQ(log->Take(), "NID_SELECTION_CHANGE NID_SELECTION_CHANGE NID_SELECTION_CHANGE");
    EXPECT_EQ(panel->GetSelectedIndex(), 3);
}

TEST_F(AppSkinsPanelTest, LoadingAppliesTheSkinOfTheSelectedRowEvenInASortedList)
{
    OpenPanel(0);
    // By name: Day, Framework.Skinning, Night, Plain.
    ASSERT_EQ(list->SetColumnSortAscending(0, true), S_OK);
    ASSERT_EQ(Narrow(list->GetCellText(0, 3)), "Plain");
    list->SelectRows(3, -1, true);
    // Displayed row 3 is Plain, which is index 2 in the description. Using the row number as the
    // index would load skin 3, the editor's own.
    EXPECT_EQ(panel->GetSelectedIndex(), 2);
    // Drops the entry of the selection above, so the later check sees only what the click passes
    // on.
    log->Take();

    Click(u"buttonLoadSelectedSkin");
    EXPECT_EQ(app->GetCurrentSkinIndex(), 2);
    EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 2);
    // The list stays sorted after the load, and the mark moves from Day to Plain.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Day|", "Framework.Skinning|", "Night|.dark.large", "Plain|*"}));
    EXPECT_EQ(log->Take(), "NID_VALUE_CHANGE:-");
    // The loaded skin is in use now.
    EXPECT_FALSE(Button(u"buttonEditSkin")->IsEnabled());
    EXPECT_FALSE(Button(u"buttonRemoveSkin")->IsEnabled());
}

TEST_F(AppSkinsPanelTest, RemovingASkinAsksFirstAndKeepsTheSkinInUseAndItsStoredIndex)
{
    OpenPanel(2);
    std::vector<std::string> asked;
    // Captured by reference below, so one handler can first answer 7 (No) and later 6 (Yes).
    std::int32_t answer = 7;
    app->SetMessageBoxAnswer([&](const WString& text, const WString& caption, std::uint32_t flags) {
        asked.push_back(Narrow(caption) + ": " + Narrow(text) + " (" + std::to_string(flags) + ")");
        return answer;
    });
    list->SelectRows(0, -1, true);
    log->Take();

    Click(u"buttonRemoveSkin");
    // 260 = 0x104: Yes and No, No having the keyboard first.
    EXPECT_EQ(asked, std::vector<std::string>{"Remove Skin: Are you sure you want to remove Skin: Day (260)"});
    EXPECT_EQ(Description()->GetAppSkins().GetCount(), 4u) << "No removed the skin";
    EXPECT_EQ(log->Take(), "");

    // Before the skin in use: that skin's index moves down with it.
    answer = 6;
    // Day is still the selected row, since the No changed nothing. Its index 0 lies before
    // Plain's, so Plain goes from 2 to 1.
    Click(u"buttonRemoveSkin");
    ASSERT_EQ(Description()->GetAppSkins().GetCount(), 3u);
    EXPECT_EQ(SkinNameAt(0), "Night--dark_large");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Night|.dark.large", "Plain|*", "Framework.Skinning|"}));
    EXPECT_EQ(SelectedRows(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 1);
    EXPECT_EQ(app->GetCurrentSkinIndex(), 1) << "the stored index";
    // The selected row is 0 before and after, but it now stands for Night instead of Day, so the
    // host is told of a selection change, ahead of the value change.
    EXPECT_EQ(log->Take(), "NID_SELECTION_CHANGE NID_VALUE_CHANGE:-");

    // After the skin in use: nothing moves; the row before is selected.
    ASSERT_EQ(app->SetSkin(0), 0);
    // Setting the description again refills the list, so that the mark and the selection follow
    // the skin just set.
    ASSERT_EQ(panel->SetApplicationDescriptor(Description()), S_OK);
    list->SelectRows(1, -1, true);
    ASSERT_EQ(panel->RemoveSkin(1), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Night|.dark.large*", "Framework.Skinning|"}));
    // Plain was row 1, so row 0 is selected. The skin in use has index 0, below the removed one,
    // and keeps it.
    EXPECT_EQ(SelectedRows(), std::vector<std::uint32_t>{0});
    EXPECT_EQ(app->GetCurrentSkinIndex(), 0);
}

// A skin added after the editor's own, loaded, and a skin before it removed:
// the stored index counts the skins as the next start lists them (the
// editor's own last), with the skin's name.
TEST_F(AppSkinsPanelTest, RemovingASkinBeforeTheOneInUseStoresWhereTheNextStartFindsIt)
{
    OpenPanel(0);
    list->SelectRows(0, -1, true);
    AnswerSkinDialog(u"Dusk", u"");
    Click(u"buttonAddSkin");
    ASSERT_EQ(Rows(),
              (std::vector<std::string>{"Day|*", "Night|.dark.large", "Plain|", "Framework.Skinning|", "Dusk|"}));
    list->SelectRows(4, -1, true);
    // Dusk was appended behind the editor's own skin, so its index in the running application is
    // 4.
    Click(u"buttonLoadSelectedSkin");
    ASSERT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 4);

    const RCPtr<LIniFileManager> settings = app->GetSettingsManager();
    const IniFileHandle file = app->OpenSettingsFiles(1);
    const auto stored = [&] {
        // The defaults -1 and an empty name would show up in the result if a key were not stored.
        std::int32_t index = -1;
        WString name;
        settings->GetInt(file, WString(u"CurrentSkinIndex"), -1, &index);
        settings->GetString(file, WString(u"CurrentSkinName"), WString(), &name);
        return std::to_string(index) + " " + Narrow(name);
    };
    // The running list is Day, Night, Plain, Framework.Skinning, Dusk, with Dusk at 4. With the
    // editor's own skin moved to the end, Dusk is at 3, and that is what is stored.
    EXPECT_EQ(stored(), "3 Dusk");

    app->SetMessageBoxAnswer([](const WString&, const WString&, std::uint32_t) { return 6; });
    list->SelectRows(0, -1, true);
    Click(u"buttonRemoveSkin");
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Night|.dark.large", "Plain|", "Framework.Skinning|", "Dusk|*"}));
    EXPECT_EQ(app->GetControlFactory()->GetCurrentAppSkin(), 3);
    EXPECT_EQ(stored(), "2 Dusk") << "Night, Plain, Dusk and the editor's own skin at the next start";
    // The application reports the running index, 3, which differs from the stored 2 because the
    // editor's own skin still stands before Dusk.
    EXPECT_EQ(app->GetCurrentSkinIndex(), 3);
}

TEST_F(AppSkinsPanelTest, OtherDescriptionsKeepTheLastSkinAndMarkOnlyTheExactEditorSkinName)
{
    OpenPanel(0);
    LApplicationDescriptor::AppSkinList one;
    one.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Only"), WStringArray()), nullptr, nullptr, LAppSkin::ControlList())));
    const ConstRCPtr<LApplicationDescriptor> single = LApplicationDescriptor::Create(WString(u"Single"), one);
    ASSERT_EQ(panel->SetApplicationDescriptor(single), S_OK);
    log->Take();
    // The only skin, an index past the end and a negative one: each is refused, and the checks
    // after the loop show that nothing was changed or passed on.
    for (const std::int32_t row : {0, 1, -1}) {
        EXPECT_EQ(panel->RemoveSkin(row), E_FAIL) << row;
    }
    EXPECT_EQ(single->GetAppSkins().GetCount(), 1u);
    EXPECT_EQ(Rows(), std::vector<std::string>{"Only|*"});
    EXPECT_EQ(log->Take(), "");

    // Only the exact name marks the editor's own skin.
    LApplicationDescriptor::AppSkinList three;
    for (const char16_t* name : {u"Own", u"framework.skinning", u"Framework.Skinning"}) {
        three.Add(ConstCastRCPtr(
            LAppSkin::Create(AppSkinName(WString(name), WStringArray()), nullptr, nullptr, LAppSkin::ControlList())));
    }
    ASSERT_EQ(panel->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"Three"), three)), S_OK);
    // Row 0 is left out: it is the skin in use, whose edit and remove buttons are off for that
    // reason. Row 1 differs from the editor's skin name only in case and counts as an ordinary
    // skin.
    for (const auto& [row, enabled] : {std::pair{1, true}, std::pair{2, false}}) {
        list->SelectRows(row, -1, true);
        EXPECT_EQ(Button(u"buttonEditSkin")->IsEnabled(), enabled) << row;
        EXPECT_EQ(Button(u"buttonRemoveSkin")->IsEnabled(), enabled) << row;
        EXPECT_EQ(Button(u"buttonLoadSelectedSkin")->IsEnabled(), enabled) << row;
    }

    // Without skins nothing is selected and nothing can be edited.
    const ConstRCPtr<LApplicationDescriptor> none =
        LApplicationDescriptor::Create(WString(u"None"), LApplicationDescriptor::AppSkinList());
    ASSERT_EQ(panel->SetApplicationDescriptor(none), S_OK);
    EXPECT_EQ(list->GetRowCount(), 0);
    ConstRCPtr<LAppSkin> selected;
    // With no skins the call fails and leaves the reference empty, and the index is -1, so a host
    // has to check before using either.
    EXPECT_EQ(panel->GetSelectedAppSkin(selected), E_FAIL);
    EXPECT_FALSE(selected);
    EXPECT_EQ(panel->GetSelectedIndex(), -1);
    EXPECT_TRUE(panel->GetSelectedAppSkinName().name.IsEmpty());
    EXPECT_FALSE(Button(u"buttonEditSkin")->IsEnabled());
    EXPECT_FALSE(Button(u"buttonRemoveSkin")->IsEnabled());
}

TEST_F(AppSkinsPanelTest, AddingCopiesTheSelectedSkinUnderTheNameTyped)
{
    OpenPanel(0);
    // Holds the source skin itself, so the copy can be compared with it after the description has
    // changed.
    const ConstRCPtr<LAppSkin> night(*Description()->GetAppSkins().GetAt(1));
    list->SelectRows(1, -1, true);
    log->Take();

    // Cancel comes first with the same texts as the later OK, so the answer is the only difference
    // between the two runs.
    AnswerSkinDialog(u"Evening", u"dark.large", false);
    Click(u"buttonAddSkin");
    EXPECT_EQ(shownInDialog, "|") << "add mode starts empty";
    EXPECT_EQ(Description()->GetAppSkins().GetCount(), 4u) << "Cancel added a skin";
    EXPECT_EQ(log->Take(), "");

    AnswerSkinDialog(u"Evening", u"dark.large");
    Click(u"buttonAddSkin");
    ASSERT_EQ(Description()->GetAppSkins().GetCount(), 5u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Day|*", "Night|.dark.large", "Plain|", "Framework.Skinning|",
                                                "Evening|.dark.large"}));
    EXPECT_EQ(SelectedRows(), std::vector<std::uint32_t>{4}) << "the added skin is highlighted, for the pages to show";
    // Only the value change with the new name is passed on. The move of the selection from row 1
    // to row 4 sends no entry of its own.
    EXPECT_EQ(log->Take(), "NID_VALUE_CHANGE:Evening");

    const ConstRCPtr<LAppSkin> copy(*Description()->GetAppSkins().GetAt(4));
    EXPECT_EQ(Narrow(copy->GetName().ToString()), "Evening--dark_large");
    ASSERT_TRUE(copy->GetFont());
    EXPECT_NE(copy->GetFont().Get(), night->GetFont().Get()) << "the copy has a font of its own";
    EXPECT_TRUE(copy->GetFont()->IsEqual(night->GetFont()));
    // Texts of its own, equal to the copied ones: an edit of one skin's
    // texts is not the other's.
    ASSERT_TRUE(copy->GetStringTable());
    EXPECT_NE(copy->GetStringTable().Get(), night->GetStringTable().Get());
    EXPECT_TRUE(copy->GetStringTable()->HasEqualEntries(night->GetStringTable()));
    ASSERT_EQ(copy->GetControls().GetCount(), 1u);
    const ConstRCPtr<LControlDescriptor> control(*copy->GetControls().GetAt(0));
    // The control descriptors are copied too, since each one carries the name of the skin that
    // owns it and the copy needs another name there.
    EXPECT_NE(control.Get(), night->GetControls().GetAt(0)->Get());
    EXPECT_EQ(Narrow(control->GetName()), "mainControl");
    EXPECT_EQ(Narrow(control->GetOwnerSkinName()), "Evening--dark_large");
    EXPECT_EQ(Narrow((*night->GetControls().GetAt(0))->GetOwnerSkinName()), "Night--dark_large")
        << "the source keeps its controls";
}

TEST_F(AppSkinsPanelTest, EditingRenamesTheSkinAndItsControls)
{
    OpenPanel(0);
    const ConstRCPtr<LAppSkin> night(*Description()->GetAppSkins().GetAt(1));
    list->SelectRows(1, -1, true);
    log->Take();

    AnswerSkinDialog(u"Dusk", u"");
    Click(u"buttonEditSkin");
    // Edit mode starts with the skin's present values. The suffixes are joined by dots without the
    // leading dot that the list shows.
    EXPECT_EQ(shownInDialog, "Night|dark.large");
    ASSERT_EQ(Description()->GetAppSkins().GetCount(), 4u);
    // The skin is renamed in place: the same object stays at index 1, so a reference taken before
    // the edit sees the new name.
    EXPECT_EQ(Description()->GetAppSkins().GetAt(1)->Get(), night.Get());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Day|*", "Dusk|", "Plain|", "Framework.Skinning|"}));
    // A control stores its owner's name as text, so the rename has to reach the controls as well.
    // Without that, this one would still say "Night--dark_large".
    EXPECT_EQ(Narrow((*night->GetControls().GetAt(0))->GetOwnerSkinName()), "Dusk");
    EXPECT_EQ(log->Take(), "NID_VALUE_CHANGE:Dusk");
}

} // namespace
} // namespace ZEK::Testing
