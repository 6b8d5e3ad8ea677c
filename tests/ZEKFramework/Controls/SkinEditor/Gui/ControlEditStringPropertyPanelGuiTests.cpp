// The property panel with real input: its add button clicked, the entry
// dialog it opens run modally for real and answered with typed keys and a
// click on OK; the new entry lands in the edited model.
#include "EditorGuiTest.h"
#include "ModalGui.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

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
        panel = RCPtr<LControlEditStringPropertyPanel>::Downcast(CreateEditorPanel(WString(className), 460, 260));
        ASSERT_TRUE(panel);
    }

    RCPtr<LButton> Button(const char16_t* name) const
    {
        return RCPtr<LButton>::Downcast(panel->GetChild(WString(name)));
    }

    RCPtr<LControlEditStringPropertyPanel> panel;
};

TEST_F(PropertyPanelGuiTest, AStringTableEntryIsAddedThroughTheEntryDialogWithKeysAndOK)
{
    LStringTable::EntryMap entries;
    entries[WString(u"GREETING")].texts[LStringTable::kEnglish] = WString(u"Hello");
    const ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
    LApplicationDescriptor::AppSkinList skins;
    skins.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, table, LAppSkin::ControlList())));
    const RCPtr<LApplicationDescriptor> application(
        ConstCastRCPtr(LApplicationDescriptor::Create(WString(u"StringsApp"), skins)));
    LApplicationDescriptor::LocaleList locales;
    locales.Add(LStringTable::kEnglish);
    application->SetLocales(locales);
    OpenPanel(LControlEditStringPropertyPanel::kStringEditClassName);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(panel->SetApplicationSkin(application, AppSkinName(WString(u"Main"), WStringArray())), S_OK);
    const RCPtr<LButton> add = Button(u"buttonAddStringTableEntry");
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    ModalGui modal(*app, *mInput);
    const auto answered = modal.Answer<LAddEditStringTableEntryDlg>([&] { ClickOn(*add); },
                                                                    [&](LAddEditStringTableEntryDlg& dialog) {
        const RCPtr<LControl> id = dialog.GetChild(WString(u"comboTextBoxStringTableEntryID"));
        const RCPtr<LTextBox> text =
            RCPtr<LTextBox>::Downcast(dialog.GetChild(WString(u"textBoxStringTableEntryValue")));
        const RCPtr<LControl> ok = dialog.GetChild(WString(u"buttonOK"));
        ASSERT_TRUE(id && text && ok);
        ASSERT_TRUE(modal.TypeInto(*id, {XK_b, XK_y, XK_e}));
        ASSERT_TRUE(modal.TypeInto(*text, {XK_c, XK_i, XK_a, XK_o}));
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
    const std::int32_t row = list->FindRow(WString(u"BYE"), 0, true);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Narrow(list->GetCellText(1, row)), "ciao");
}

} // namespace
} // namespace ZEK::Testing
