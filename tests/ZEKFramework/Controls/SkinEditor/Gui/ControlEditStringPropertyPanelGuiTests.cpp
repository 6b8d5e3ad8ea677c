// The property panel with real input: its add button clicked, the entry
// dialog it opens run modally for real and answered with typed keys, a
// chosen row and a click on OK; the new entry lands in the edited model.
#include "EditorGuiTest.h"
#include "ModalGui.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

// Adds entries to a string table, a parameter table and a control's children by way of the dialogs
// that the panel's add buttons open. One panel class serves all three, told apart by the skin
// class name given to OpenPanel. Each test builds a small model, hands it to the panel, shows the
// panel and lets ModalGui click the add button and fill in the dialog. Once the dialog has been
// answered, the test reads the new entry back from the model and, in most cases, counts the rows
// of the panel's list. The panel must have its model before the button is clicked.
class PropertyPanelGuiTest : public EditorGuiTest {
protected:
    void TearDown() override
    {
        panel = nullptr;
        EditorGuiTest::TearDown();
    }

    // The panel of skin class className in a window of its own.
    void OpenPanel(const WChar* className)
    {
        // The cast gives null when the created control is of another class, and the assertion then
        // ends only this function, so callers check HasFatalFailure before they use the panel.
        panel = RCPtr<LControlEditStringPropertyPanel>::Downcast(CreateEditorPanel(WString(className), 800, 260));
        ASSERT_TRUE(panel);
    }

    RCPtr<LButton> Button(const char16_t* name) const
    {
        // Gives null both for an unknown name and for a child that is not a button; callers assert
        // the result before clicking.
        return RCPtr<LButton>::Downcast(panel->GetChild(WString(name)));
    }

    RCPtr<LControlEditStringPropertyPanel> panel;
};

TEST_F(PropertyPanelGuiTest, AStringTableEntryIsAddedThroughTheEntryDialogWithKeysAndOK)
{
    // One entry is there from the start, so the test can tell an added entry from a replaced one:
    // two rows are expected at the end.
    LStringTable::EntryMap entries;
    entries[WString(u"GREETING")].texts[LStringTable::kEnglish] = WString(u"Hello");
    const ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
    LApplicationDescriptor::AppSkinList skins;
    skins.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, table, LAppSkin::ControlList())));
    // Create hands out a const descriptor, and the cast is needed because SetLocales changes it.
    const RCPtr<LApplicationDescriptor> application(
        ConstCastRCPtr(LApplicationDescriptor::Create(WString(u"StringsApp"), skins)));
    // English is the one locale set, and the new entry is expected to hold exactly one text, in
    // that language.
    LApplicationDescriptor::LocaleList locales;
    locales.Add(LStringTable::kEnglish);
    application->SetLocales(locales);
    OpenPanel(LControlEditStringPropertyPanel::kStringEditClassName);
    ASSERT_FALSE(HasFatalFailure());
    // The panel is given the application and a skin name, not the table. The test keeps its own
    // pointer to the table and later finds the new entry through it, so the edit has to reach this
    // very object.
    ASSERT_EQ(panel->SetApplicationSkin(application, AppSkinName(WString(u"Main"), WStringArray())), S_OK);
    const RCPtr<LButton> add = Button(u"buttonAddStringTableEntry");
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    ModalGui modal(*app, *mInput);
    // The first function opens the dialog and the second answers it. While the dialog is up,
    // typing, waiting and clicking go through modal and not through the fixture's own helpers.
    const auto answered = modal.Answer<LAddEditStringTableEntryDlg>(
        [&] { ClickOn(*add); },
        [&](LAddEditStringTableEntryDlg& dialog) {
            const RCPtr<LControl> id = dialog.GetChild(WString(u"comboTextBoxStringTableEntryID"));
            const RCPtr<LTextBox> text =
                RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxStringTableEntryValue")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            // An assertion that fails in here leaves only this function, not the test, so the
            // result of Answer is asserted again below.
            ASSERT_TRUE(id && text && ok);
            ASSERT_TRUE(modal.TypeOver(*id, {XK_b, XK_y, XK_e}));
            ASSERT_TRUE(modal.TypeOver(*text, {XK_c, XK_i, XK_a, XK_o}));
            // Waiting for the whole word makes sure the keys have been handled before OK is
            // clicked.
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(text->GetText()) == "ciao"; })) << Narrow(text->GetText());
            ASSERT_TRUE(modal.ClickOn(*ok));
        });
    ASSERT_TRUE(answered);

    // The id box writes ids in capitals; the text is the language shown's.
    LStringTable::StringEntry added;
    ASSERT_TRUE(table->GetEntry(u"BYE", added));
    EXPECT_EQ(Narrow(added.texts[LStringTable::kEnglish]), "ciao");
    EXPECT_EQ(added.texts.size(), 1u);
    const RCPtr<LMultiColumnListBox> list = panel->GetList();
    EXPECT_EQ(list->GetRowCount(), 2);
    // Looks for the id in column 0. A negative result means no such row, and it must be ruled out
    // before the row is used to read column 1.
    const std::int32_t row = list->FindRow(WString(u"BYE"), 0, true);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Narrow(list->GetCellText(1, row)), "ciao");
}

TEST_F(PropertyPanelGuiTest, TabTakesTheTypingFromTheIdToTheTextAndTheHelpOfANewEntry)
{
    // The table starts empty and goes to the panel directly, with no application or skin around
    // it.
    const ConstRCPtr<LStringTable> table = LStringTable::Create(LStringTable::EntryMap());
    OpenPanel(LControlEditStringPropertyPanel::kStringEditClassName);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(panel->SetStringTable(table), S_OK);
    const RCPtr<LButton> add = Button(u"buttonAddStringTableEntry");
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    // Id, Tab, text, Tab, help: each part lands in its own field.
    ModalGui modal(*app, *mInput);
    const auto answered = modal.Answer<LAddEditStringTableEntryDlg>(
        [&] { ClickOn(*add); },
        [&](LAddEditStringTableEntryDlg& dialog) {
            const RCPtr<LControl> id = dialog.GetChild(WString(u"comboTextBoxStringTableEntryID"));
            const RCPtr<LControl> help = dialog.GetChild(WString(u"textBoxStringTableEntryHelp"));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(id && help && ok);
            // All the keys are sent in one run that starts in the id box. No other field is
            // clicked, so the Tabs alone must carry the typing on: "hi" to the id, "yo" to the
            // text, "why" to the help.
            ASSERT_TRUE(modal.TypeOver(*id, {XK_h, XK_i, XK_Tab, XK_y, XK_o, XK_Tab, XK_w, XK_h, XK_y}));
            // The help is typed last, so once it is complete the keys before it have been handled
            // too.
            ASSERT_TRUE(modal.RunUntil([&] { return Narrow(help->GetText()) == "why"; })) << Narrow(help->GetText());
            ASSERT_TRUE(modal.ClickOn(*ok));
        });
    ASSERT_TRUE(answered);

    LStringTable::StringEntry added;
    // If the entry is missing, the message shows the id in the list's first row, which tells where
    // the keys went.
    ASSERT_TRUE(table->GetEntry(u"HI", added)) << Narrow(panel->GetList()->GetCellText(0, 0));
    EXPECT_EQ(Narrow(added.texts[LStringTable::kEnglish]), "yo");
    WString help;
    EXPECT_TRUE(table->GetHelpText(u"HI", help));
    EXPECT_EQ(Narrow(help), "why");
}

TEST_F(PropertyPanelGuiTest, AnIntegerParameterIsAddedWithItsTypeChosenFromTheDropDown)
{
    // A parameter is a pair of texts, the value first and the type's name second; the checks at
    // the end read the new one in the same order.
    LCreateParamTable::ParamMap params;
    params[WString(u"LIMIT")] = LCreateParamTable::Param(WString(u"True"), WString(u"Boolean"));
    const ConstRCPtr<LCreateParamTable> table = LCreateParamTable::Create(params);
    OpenPanel(LControlEditStringPropertyPanel::kCreateParamsClassName);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(panel->SetCreateParams(table), S_OK);
    const RCPtr<LButton> add = Button(u"buttonAddCreateParam");
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    // The type chosen in the drop-down (a window over the dialog) shows the
    // whole-number box, where the value is typed.
    ModalGui modal(*app, *mInput);
    const auto answered = modal.Answer<LAddEditCreateParamEntryDlg>(
        [&] { ClickOn(*add); },
        [&](LAddEditCreateParamEntryDlg& dialog) {
            const RCPtr<LControl> name = dialog.GetChild(WString(u"comboTextBoxParamID"));
            const RCPtr<LComboBox> type =
                RCPtr<LComboBox>::Downcast(dialog.GetChild(WString(u"comboBoxCreateParamType")));
            const RCPtr<LNumericUpDown> whole =
                RCPtr<LNumericUpDown>::Downcast(dialog.GetChild(WString(u"numericUpDownParamValueInt")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(name && type && whole && whole->GetTextBox() && ok);
            ASSERT_TRUE(modal.TypeOver(*name, {XK_s, XK_t, XK_e, XK_p}));
            // The type's enumerator is used as the row number, so the drop-down must list the
            // types in the order of the enumeration.
            ASSERT_TRUE(modal.ChooseRow(*type, LCreateParamTable::kInteger));
            // The number box has to be visible before it can be clicked and typed into.
            ASSERT_TRUE(modal.RunUntil([&] { return whole->IsVisible(); }));
            ASSERT_TRUE(modal.TypeOver(*whole->GetTextBox(), {XK_minus, XK_1, XK_2, XK_Tab}));
            // Reads the control's number and not its text, which shows that the typed characters
            // were taken as a value. Rounding allows an exact comparison with -12.
            ASSERT_TRUE(modal.RunUntil([&] { return std::lround(whole->GetValue()) == -12; })) << whole->GetValue();
            ASSERT_TRUE(modal.ClickOn(*ok));
        });
    ASSERT_TRUE(answered);

    const LCreateParamTable::ParamMap& stored = panel->GetCreateParams()->GetParams();
    ASSERT_EQ(stored.size(), 2u);
    // The name was typed as "step" but is looked up in capitals, the form in which the table is
    // expected to store it.
    const auto step = stored.find(WString(u"STEP"));
    ASSERT_NE(step, stored.end());
    // The number is stored as text, so the typed -12 comes back as the string "-12".
    EXPECT_EQ(Narrow(step->second.first), "-12");
    EXPECT_EQ(Narrow(step->second.second), "Integer");
    EXPECT_EQ(panel->GetList()->GetRowCount(), 2);
}

TEST_F(PropertyPanelGuiTest, AChildIsAddedOnceItsTypedNameIsNewAndPlain)
{
    // The host starts with one child, "First", whose name the first case below tries to reuse.
    const ConstRCPtr<LControlDescriptor> host = MakeHostDescriptor({{u"Framework.Panel", u"First", 1, 1, 1}});
    OpenPanel(LControlEditStringPropertyPanel::kChildViewClassName);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(panel->SetControlDescriptor(host), S_OK);
    const RCPtr<LButton> add = Button(u"buttonAddChild");
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    // Declared outside the functions so that the class read from the dialog is still there to
    // compare with the added child.
    WString className;
    ModalGui modal(*app, *mInput);
    const auto answered = modal.Answer<LAddEditControlDlg>(
        [&] { ClickOn(*add); },
        [&](LAddEditControlDlg& dialog) {
            const RCPtr<LTextBox> name = RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxControlName")));
            const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
            ASSERT_TRUE(name && ok);
            // A sibling's name in other letters is taken; a character other
            // than a letter or digit does not go in.
            const struct {
                // The refused name comes first, so OK must turn from disabled to enabled within
                // one dialog, and the last case leaves a name with which OK can be clicked. In the
                // second case five keys give four characters, because the minus is dropped.
                std::initializer_list<unsigned long> keys;
                const char* shown;
                bool accepted;
            } cases[] = {
                {{XK_f, XK_i, XK_r, XK_s, XK_t}, "first", false},
                {{XK_n, XK_e, XK_w, XK_minus, XK_2}, "new2", true},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.shown);
                ASSERT_TRUE(modal.TypeOver(*name, c.keys));
                // The button is checked only after the text has settled, as a half-typed name such
                // as "fir" could be judged differently.
                ASSERT_TRUE(modal.RunUntil([&] { return Narrow(name->GetText()) == c.shown; }))
                    << Narrow(name->GetText());
                EXPECT_EQ(ok->IsEnabled(), c.accepted);
            }
            WString typed;
            // The class is left as the dialog proposes it, and it is read while the dialog is
            // still open.
            ASSERT_EQ(dialog.GetClassAndName(className, typed), S_OK);
            ASSERT_TRUE(modal.ClickOn(*ok));
        });
    ASSERT_TRUE(answered);

    ASSERT_EQ(host->GetSubControls()->GetCount(), 2u);
    const std::int32_t index = host->GetSkin()->IndexOfSubControl(WString(u"new2"));
    // The index becomes unsigned below, where -1 would turn into 4294967295, so a name that was
    // not found must stop the test here.
    ASSERT_GE(index, 0);
    const RCPtr<LControlDescriptor>& added = *host->GetSubControls()->GetAt(static_cast<std::uint32_t>(index));
    EXPECT_EQ(Narrow(added->GetClassName()), Narrow(className));
    EXPECT_EQ(panel->GetList()->GetRowCount(), 2);
}

} // namespace
} // namespace ZEK::Testing
