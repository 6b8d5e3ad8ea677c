// The string table panel with real input: its add button clicked, the entry
// dialog run modally for real, its id and text typed by keys and OK clicked;
// the new entry is in the table in the language shown. The dialog's loop runs
// on this thread, so the person is a thread of the test's own with its own
// connection.
#include "EditorGuiTest.h"
#include "TitledWindow.h"

#include "Support/Eventually.h"
#include "Support/Narrow.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

// Where the editor skin puts the entry dialog's fields and OK (window
// coordinates): the id box's text, the text box, and OK anchored 188 from
// the right and 12 from the bottom of the 460 x 246 dialog.
constexpr int kEntryIdBox[] = {150, 23};
constexpr int kEntryTextBox[] = {150, 55};
constexpr int kEntryOK[] = {232, 223};

class StringPropertyPanelGuiTest : public EditorGuiTest {
protected:
    void TearDown() override
    {
        ended = true;
        if (person.joinable()) {
            person.join();
        }
        if (app) {
            app->idleProbe = nullptr;
        }
        panel = nullptr;
        EditorGuiTest::TearDown();
    }

    // The person at the dialog that comes next (a window not shown now): a
    // click on each field with its keys, then on OK, once the application
    // takes input in the dialog. When the dialog did not end, it is asked to
    // close so that its run ends instead of hanging the test.
    void AnswerDialog(std::vector<unsigned long> idKeys, std::vector<unsigned long> textKeys)
    {
        const std::set<ZEK::Test::XWindowId> before = TitledWindows(*mX);
        person = std::thread([this, before, idKeys = std::move(idKeys), textKeys = std::move(textKeys)] {
            ZEK::Test::XConnection x;
            ZEK::Test::XTestInput input(x);
            // Input repeated as the run ends may name the window just gone.
            const ZEK::Test::XErrorTrap trap(x);
            ZEK::Test::XWindowId dialog = 0;
            if (!ZEK::Test::Eventually([&] { return (dialog = FindNewTitledWindow(x, before)) != 0; })) {
                ADD_FAILURE() << "no dialog came";
                return;
            }
            // Input counts once the application has seen the dialog take
            // the focus; the pointer moving over it meanwhile wakes its loop.
            bool wiggle = false;
            const bool typed = ZEK::Test::Eventually([&] {
                if (KeyboardFocusOf(x) != dialog) {
                    input.Focus(dialog);
                }
                wiggle = !wiggle;
                input.MoveTo(dialog, wiggle ? 4 : 5, 4);
                return dialogActive.load();
            });
            if (typed) {
                const auto fill = [&](const int* at, const std::vector<unsigned long>& keys) {
                    input.MoveTo(dialog, at[0], at[1]);
                    input.Click();
                    for (const unsigned long key : keys) {
                        input.TapKey(key);
                    }
                };
                fill(kEntryIdBox, idKeys);
                fill(kEntryTextBox, textKeys);
                fill(kEntryOK, {});
                XSync(x, False);
            }
            if (!typed || !ZEK::Test::Eventually([&] { return ended.load(); })) {
                ADD_FAILURE() << "the dialog did not take the input";
                ZEK::Test::SendWindowManagerProtocol(x, dialog, "WM_DELETE_WINDOW");
                XSync(x, False);
            }
        });
    }

    RCPtr<LControlEditStringPropertyPanel> panel;
    std::thread person;
    std::atomic<bool> ended{false};
    std::atomic<bool> dialogActive{false};
};

TEST_F(StringPropertyPanelGuiTest, AnEntryIsAddedThroughTheEntryDialogWithKeysAndOK)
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
    panel = RCPtr<LControlEditStringPropertyPanel>::Downcast(
        CreateEditorPanel(WString(LControlEditStringPropertyPanel::kStringEditClassName), 460, 260));
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->SetApplicationSkin(application, AppSkinName(WString(u"Main"), WStringArray())), S_OK);
    const RCPtr<LButton> add = RCPtr<LButton>::Downcast(panel->GetChild(WString(u"buttonAddStringTableEntry")));
    ASSERT_TRUE(add);
    ASSERT_TRUE(ShowWithFocus(*panel));

    // The modal run's idle passes tell the person when the dialog is the
    // window the application takes input in.
    app->idleProbe = [&] {
        const ConstRCPtr<LRootWindow> active = app->GetActiveRootWindow();
        if (active && dynamic_cast<const LAddEditStringTableEntryDlg*>(active->GetRootControl().Get())) {
            dialogActive = true;
        }
    };
    AnswerDialog({XK_b, XK_y, XK_e}, {XK_c, XK_i, XK_a, XK_o});
    ClickOn(*add);
    LStringTable::StringEntry added;
    // The id box writes ids in capitals.
    const bool done = RunUntil([&] { return table->GetEntry(u"BYE", added); });
    ended = true;
    person.join();
    ASSERT_TRUE(done);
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
