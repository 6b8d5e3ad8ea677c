// The application children panel built from the editor skin: its children,
// the list of an application skin's top-level controls, and the add, edit
// and remove buttons answered through the modal-dialog and message-box seams.
#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/AppChildrenPanel.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Expect;
using Testing::Narrow;

constexpr char16_t kTopSkinnedClass[] = u"Test.TopLevel.Window";
constexpr char16_t kTopBareClass[] = u"Test.TopLevel.Bare";

// Joins the two columns of each row with a blank, as in "Test.TopLevel.Bare main". GetCellText
// takes the column before the row.
std::vector<std::string> TopRows(const LMultiColumnListBox& list)
{
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row) {
        rows.push_back(Narrow(list.GetCellText(0, row)) + " " + Narrow(list.GetCellText(1, row)));
    }
    return rows;
}

// Finds a child by name and casts it to the wanted class. Many callers use the result at once
// without a check, so the name and the class must both fit the editor skin.
template <class T>
RCPtr<T> TopChild(const LControl& parent, const char16_t* name)
{
    return RCPtr<T>::Downcast(parent.GetChild(WString(name)));
}

// A window's root control that opens control editors, as the application
// editor does: it records what it is asked.
class TopEditorOpener : public LPanel, public IAppChildEditorOpener {
public:
    using LPanel::LPanel;
    void OpenChildEditorFor(const WString& name, bool showControl) override
    {
        // The word after the name records the flag, so one string shows both which control was
        // asked for and how it was to be opened.
        requests.push_back(Narrow(name) + (showControl ? " shown" : " described"));
    }
    std::vector<std::string> requests;
};

class AppChildrenPanelTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        mWindowSkin = LSkinDescriptor::Create(WString(u"Dark"), WString(kTopSkinnedClass));
        // Three looks mark this skin: a copy of it can be told by its count from the private skin
        // the panel makes itself, which has one.
        ConstCastRawPointer(mWindowSkin)->SetLookList(CreateLookList(3));
        // Registered descriptors of both classes, so the child dialog lists them.
        for (const char16_t* cls : {kTopSkinnedClass, kTopBareClass}) {
            mSamples.push_back(
                LControlDescriptor::Create(WString(cls), WString(u"sample"), WString(u"Test.Other"), WString(u"Std")));
        }
        // Stands in for the message box and notes each question as "caption: text (flags)". The
        // answer is read from the member when the box is asked for, so a test can change it
        // between two presses.
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t flags) {
            mBoxes.push_back(Narrow(caption) + ": " + Narrow(text) + " (" + std::to_string(flags) + ")");
            return mBoxAnswer;
        });
        mPanel =
            RCPtr<LAppChildrenPanel>::Downcast(CreateEditorPanel(WString(LAppChildrenPanel::kClassName), 460, 260));
        ASSERT_TRUE(mPanel);
        mList = mPanel->GetList();
        ASSERT_TRUE(mList);
        // Registered once the panel exists and before a test gives it a skin, so the count covers
        // everything a test does, including the filling of the list.
        mValueChanges = new Testing::NotificationCounter();
        mPanel->RegisterClient(mValueChanges, u"NID_VALUE_CHANGE", 0);
    }

    void TearDown() override
    {
        // The test's own references to the panel and its list are dropped before the base fixture
        // is torn down, so they do not keep the controls alive beyond it.
        mPanel = nullptr;
        mList = nullptr;
        EditorSkinTest::TearDown();
    }

    // An application skin "Main" with top-level controls (class, name).
    ConstRCPtr<LAppSkin> Skin(std::initializer_list<std::pair<const char16_t*, const char16_t*>> controls)
    {
        LAppSkin::ControlList list;
        for (const auto& [cls, name] : controls) {
            list.Add(
                ConstCastRCPtr(LControlDescriptor::Create(WString(cls), WString(name), WString(), WString(u"Main"))));
        }
        return LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, nullptr, list);
    }

    // Sends the click straight from the button, without a mouse. A disabled button does not hold
    // it back, which lets a test reach the edit and remove handlers while the list is empty.
    void Press(const char16_t* button)
    {
        const RCPtr<LButton> pressed = TopChild<LButton>(*mPanel, button);
        ASSERT_TRUE(pressed);
        pressed->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    }

    // Answers the child dialog as the person would (class, name, skin row,
    // none for an empty skin) with result, counting the runs.
    void AnswerChildDialog(const char16_t* cls, const char16_t* name, const char16_t* skin,
                           std::int32_t result = LDialog::kResultOK)
    {
        // The answer stays in place for later dialogs too: one call can serve several presses,
        // each adding to mDialogRuns. Only pointers are captured, so the texts have to outlive the
        // call, as string literals do.
        LDialog::SetModalAnswer([this, cls, name, skin, result](LDialog& dialog) {
            ++mDialogRuns;
            // Taken before anything is entered, so it holds what the panel put into the dialog:
            // class and name with a blank between them.
            mShown = Narrow(TopChild<LComboBox>(dialog, u"comboTextBoxControlClassName")->GetText()) + " " +
                     Narrow(TopChild<LTextBox>(dialog, u"textBoxControlName")->GetText());
            // The class is chosen first because that refills the skin list; a skin picked earlier
            // would be lost.
            const auto classes = TopChild<LComboBox>(dialog, u"comboTextBoxControlClassName");
            classes->SetSelectedIndex(classes->GetListBox()->FindItem(WString(cls), true));
            TopChild<LTextBox>(dialog, u"textBoxControlName")->ReplaceText(WString(name), true);
            // An empty skin argument leaves the dialog's own selection alone. That means no skin
            // only for a class that has none, such as the bare one.
            if (*skin != 0) {
                TopChild<LListBox>(dialog, u"listBoxSkinName")->SelectItemByText(WString(skin), -1, true);
            }
            return result;
        });
    }

    // Added and edited controls go to the end of the skin's list, so this is where the tests look
    // for them. An empty list gives null, since there is no index before the first.
    static ConstRCPtr<LControlDescriptor> Last(const LAppSkin& skin)
    {
        const LAppSkin::ControlList& controls = skin.GetControls();
        return controls.GetCount() == 0 ? nullptr
                                        : ConstRCPtr<LControlDescriptor>(*controls.GetAt(controls.GetCount() - 1));
    }

    ConstRCPtr<LSkinDescriptor> mWindowSkin;
    std::vector<ConstRCPtr<LControlDescriptor>> mSamples;
    RCPtr<LAppChildrenPanel> mPanel;
    RCPtr<LMultiColumnListBox> mList;
    RCPtr<Testing::NotificationCounter> mValueChanges;
    std::vector<std::string> mBoxes;
    // 6 is the message box's Yes and 7 its No, as in the Windows API. Tests start with Yes and set
    // 7 to decline.
    std::int32_t mBoxAnswer = 6;
    int mDialogRuns = 0;
    std::string mShown;
};

TEST_F(AppChildrenPanelTest, TheSkinGivesTheListAndTheButtons)
{
    EXPECT_TRUE(Testing::HasChildren(*mPanel, {
                                                  Expect<LMultiColumnListBox>(u"multiColumnListBox"),
                                                  Expect<LButton>(u"buttonAddChild"),
                                                  Expect<LButton>(u"buttonEditChild"),
                                                  Expect<LButton>(u"buttonRemoveChild"),
                                              }));
    EXPECT_EQ(Narrow(mList->GetHeader(0)->GetText()), "Control Class");
    EXPECT_EQ(Narrow(mList->GetHeader(1)->GetText()), "Control Name");
}

TEST_F(AppChildrenPanelTest, TheListShowsTheTopLevelControlsInTheSkinsOrder)
{
    // A null skin is refused with an error and is not treated as a way to clear the list; a skin
    // without controls does that.
    EXPECT_EQ(mPanel->SetAppSkin(nullptr), E_INVALIDARG);

    // Without controls: an empty list, nothing to edit or remove.
    ASSERT_EQ(mPanel->SetAppSkin(Skin({})), S_OK);
    EXPECT_EQ(mList->GetRowCount(), 0);
    EXPECT_FALSE(TopChild<LButton>(*mPanel, u"buttonEditChild")->IsEnabled());
    EXPECT_FALSE(TopChild<LButton>(*mPanel, u"buttonRemoveChild")->IsEnabled());
    // Add needs no current row, so it alone stays available for an empty skin.
    EXPECT_TRUE(TopChild<LButton>(*mPanel, u"buttonAddChild")->IsEnabled());

    const ConstRCPtr<LAppSkin> skin = Skin({{kTopBareClass, u"main"}, {kTopSkinnedClass, u"about"}});
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);
    EXPECT_EQ(TopRows(*mList), (std::vector<std::string>{"Test.TopLevel.Bare main", "Test.TopLevel.Window about"}));
    EXPECT_EQ(mList->GetCurrentRow(), 0) << "the first row when none was current";
    EXPECT_TRUE(TopChild<LButton>(*mPanel, u"buttonEditChild")->IsEnabled());
    EXPECT_TRUE(TopChild<LButton>(*mPanel, u"buttonRemoveChild")->IsEnabled());

    // Row 1 is used because row 0 is also where the selection lands by default, so it could not
    // show that the row was kept.
    mList->SelectRows(1, -1, true);
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);
    EXPECT_EQ(mList->GetCurrentRow(), 1) << "a refill keeps the current row";
    EXPECT_EQ(mValueChanges->count, 0) << "showing a skin changes nothing";
}

TEST_F(AppChildrenPanelTest, AddingAppendsATopLevelControlWithItsSkin)
{
    WStringArray lookNames;
    // The private skin below takes the first known look, so at least one has to be registered for
    // the comparison to mean something.
    ASSERT_GT(LLookDescriptorBase::GetAllNames(lookNames, false), 0u);
    const ConstRCPtr<LAppSkin> skin = Skin({{kTopBareClass, u"main"}});
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);

    // No skin chosen: a private skin "class:name" with one look, the first known.
    AnswerChildDialog(kTopBareClass, u"buttonOk", u"");
    Press(u"buttonAddChild");
    ConstRCPtr<LControlDescriptor> added = Last(*skin);
    ASSERT_EQ(skin->GetControls().GetCount(), 2u);
    // Class names hold no blank, so the text from the first blank on is the separator and the
    // name. A single blank therefore means an empty name box, whichever class was preselected.
    EXPECT_EQ(mShown.substr(mShown.find(' ')), " ") << "an add shows no name";
    // The new control belongs to the application skin: its identifier is put together from the
    // skin's name "Main" and the name typed in the dialog.
    EXPECT_EQ(Narrow(added->GetIdentifier()->ToString()), "-App-:Main:buttonOk");
    EXPECT_EQ(Narrow(added->GetSkin()->GetSkinName()), "Test.TopLevel.Bare:buttonOk");
    ASSERT_TRUE(added->GetSkin()->GetLookList());
    ASSERT_EQ(added->GetSkin()->GetLookList()->GetCount(), 1u);
    // The list asked for above gives the expected name, so the test does not depend on which looks
    // are registered.
    EXPECT_EQ(Narrow((*added->GetSkin()->GetLookList()->GetAt(0))->GetBase()->GetName()), Narrow(*lookNames.ItemAt(0)));
    ASSERT_TRUE(added->GetLayout());
    EXPECT_TRUE(added->GetLayout()->IsEqual(*LLayoutDescriptor::Create())) << "a default layout";
    EXPECT_EQ(mValueChanges->count, 1);

    // A registered skin chosen: a copy of it.
    AnswerChildDialog(kTopSkinnedClass, u"about", u"Dark");
    Press(u"buttonAddChild");
    added = Last(*skin);
    EXPECT_EQ(Narrow(added->GetClassName()), Narrow(WString(kTopSkinnedClass)));
    EXPECT_EQ(Narrow(added->GetSkin()->GetSkinName()), "Dark");
    // A different object with the same name and the same three looks: the control owns a copy, so
    // editing its skin later leaves the registered "Dark" as it is.
    EXPECT_NE(added->GetSkin().Get(), mWindowSkin.Get());
    EXPECT_EQ(added->GetSkin()->GetLookList()->GetCount(), 3u);
    EXPECT_EQ(TopRows(*mList), (std::vector<std::string>{"Test.TopLevel.Bare main", "Test.TopLevel.Bare buttonOk",
                                                         "Test.TopLevel.Window about"}));
    // Each add reports one change, so the second brings the total to 2.
    EXPECT_EQ(mValueChanges->count, 2);
}

TEST_F(AppChildrenPanelTest, EditingChangesClassNameAndSkinAndMovesTheControlToTheEnd)
{
    const ConstRCPtr<LAppSkin> skin = Skin({{kTopBareClass, u"main"}, {kTopBareClass, u"about"}});
    // Gives the first control a layout of its own, so that there is an object whose survival can
    // be checked after the edit.
    ConstCastRawPointer(*skin->GetControls().GetAt(0))->SetLayoutDescriptor(LLayoutDescriptor::Create());
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);
    // The references keep the control and its layout alive through the edit, so equal pointers
    // afterwards really mean the same objects.
    const ConstRCPtr<LControlDescriptor> main(*skin->GetControls().GetAt(0));
    const ConstRCPtr<LLayoutDescriptor> layout = main->GetLayout();

    // The first row is edited so that the move shows: main, about becomes about, mainWindow.
    mList->SelectRows(0, -1, true);
    AnswerChildDialog(kTopSkinnedClass, u"mainWindow", u"Dark");
    Press(u"buttonEditChild");
    EXPECT_EQ(mShown, "Test.TopLevel.Bare main") << "the dialog shows the row";
    EXPECT_EQ(Last(*skin).Get(), main.Get()) << "the same descriptor, now last";
    EXPECT_EQ(Narrow(main->GetClassName()), Narrow(WString(kTopSkinnedClass)));
    EXPECT_EQ(Narrow(main->GetIdentifier()->ToString()), "-App-:Main:mainWindow");
    EXPECT_EQ(Narrow(main->GetSkin()->GetSkinName()), "Dark");
    // The pointers are compared, not the texts: the copied skin has to be owned by the very
    // identifier object the control has after its renaming.
    EXPECT_EQ(main->GetSkin()->GetOwner().Get(), main->GetIdentifier().Get());
    EXPECT_EQ(main->GetLayout().Get(), layout.Get()) << "the layout stays";
    EXPECT_EQ(TopRows(*mList),
              (std::vector<std::string>{"Test.TopLevel.Bare about", "Test.TopLevel.Window mainWindow"}));
    EXPECT_EQ(mValueChanges->count, 2) << "taken out, then put back";
}

TEST_F(AppChildrenPanelTest, RemovingAsksWithTheNameAndActsOnTheLastOfThatName)
{
    // Two controls share a name but not a class, so the rows show which one was removed even
    // though the question names only "twin".
    const ConstRCPtr<LAppSkin> skin =
        Skin({{kTopBareClass, u"twin"}, {kTopSkinnedClass, u"twin"}, {kTopBareClass, u"other"}});
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);
    const ConstRCPtr<LControlDescriptor> first(*skin->GetControls().GetAt(0));
    mList->SelectRows(0, -1, true);

    // Declining must leave both the skin and the change count as they were, although the question
    // was asked.
    mBoxAnswer = 7;
    Press(u"buttonRemoveChild");
    // 260 = 0x104: Yes and No, No having the keyboard first.
    EXPECT_EQ(mBoxes, std::vector<std::string>{"Remove Control: Are you sure you want to remove Control: twin (260)"});
    EXPECT_EQ(skin->GetControls().GetCount(), 3u);
    EXPECT_EQ(mValueChanges->count, 0);

    mBoxAnswer = 6;
    Press(u"buttonRemoveChild");
    ASSERT_EQ(skin->GetControls().GetCount(), 2u);
    EXPECT_EQ(skin->GetControls().GetAt(0)->Get(), first.Get()) << "the last control of that name went";
    // Row 0 was selected, yet the control with the skinned class, at index 1, is gone: the removal
    // looks for the name and takes the last match.
    EXPECT_EQ(TopRows(*mList), (std::vector<std::string>{"Test.TopLevel.Bare twin", "Test.TopLevel.Bare other"}));
    EXPECT_EQ(mValueChanges->count, 1);
}

TEST_F(AppChildrenPanelTest, CancelAndAMissingRowChangeNothing)
{
    const ConstRCPtr<LAppSkin> skin = Skin({{kTopBareClass, u"main"}});
    ASSERT_EQ(mPanel->SetAppSkin(skin), S_OK);
    // The answer still fills in a class, a name and a skin before it cancels, so the unchanged
    // skin shows that entries are discarded and not only that nothing was typed.
    AnswerChildDialog(kTopSkinnedClass, u"other", u"Dark", LDialog::kResultCancel);
    Press(u"buttonAddChild");
    Press(u"buttonEditChild");
    // Both buttons did open the dialog. Without this count, presses that did nothing at all would
    // pass as well.
    EXPECT_EQ(mDialogRuns, 2);
    ASSERT_EQ(skin->GetControls().GetCount(), 1u);
    EXPECT_EQ(Narrow((*skin->GetControls().GetAt(0))->GetName()), "main");

    // An empty skin: remove asks nothing; edit without a row adds.
    const ConstRCPtr<LAppSkin> empty = Skin({});
    ASSERT_EQ(mPanel->SetAppSkin(empty), S_OK);
    // With no current row there is no name to ask about, so no question is recorded even though
    // the click arrives.
    Press(u"buttonRemoveChild");
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_EQ(mValueChanges->count, 0);
    // With no row to edit, the edit button takes the path of an add: the dialog's entries become a
    // new control, reported as one change and not as the two of a real edit.
    AnswerChildDialog(kTopBareClass, u"fresh", u"");
    Press(u"buttonEditChild");
    EXPECT_EQ(TopRows(*mList), std::vector<std::string>{"Test.TopLevel.Bare fresh"});
    EXPECT_EQ(mValueChanges->count, 1);
}

TEST_F(AppChildrenPanelTest, TheContextMenuOpensTheCurrentRowsEditorThroughTheHost)
{
    // The panel inside an opener, with the context menu texts the editor
    // skin gives it where it is placed.
    const ConstRCPtr<LControlFactory>& factory = app->GetControlFactory();
    // The class has to be known to the factory before the window is created, because the root
    // control is made from the class name in its descriptor.
    ConstCastRawPointer(factory)->RegisterControlClass(WString(u"Test.TopLevel.Opener"),
                                                       &LControl::Create<TopEditorOpener>);
    const RCPtr<LControlDescriptor> host(ConstCastRCPtr(MakeSkinEditorPanelHost(
        Testing::EditorSkinFolder(), WString(LAppChildrenPanel::kClassName), WString(u"Std"), 460, 260)));
    ASSERT_TRUE(host);
    // Swapping the host's class makes the root control an opener while the rest of the
    // description, with the panel inside it, stays. It has to happen before CreateRootWindow,
    // which builds the controls.
    host->SetClassName(WString(u"Test.TopLevel.Opener"));
    LStringTable::EntryMap entries;
    // The number in each key gives the item's place in the menu and the part after it is the
    // notification the item stands for. So index 0 describes a control and index 1 also shows it.
    entries[WString(u"CONTEXT_MENU.00.NID_MENU_GOTO_CHILD")].texts[9] = WString(u"Edit Control");
    entries[WString(u"CONTEXT_MENU.01.NID_MENU_GOTO_CONTROL")].texts[9] = WString(u"Show and Edit Control");
    // The panel is the host's first sub control. Its strings are set on the descriptor before the
    // window exists, so that the panel is created with them and builds its menu from them.
    ConstCastRawPointer(*host->GetSubControls()->GetAt(0))->SetStringTable(LStringTable::Create(entries));
    const ConstRCPtr<LRootWindow> window = app->CreateRootWindow(host, false, true, false, false);
    ASSERT_TRUE(window);
    const auto opener = RCPtr<TopEditorOpener>::Downcast(ConstCastRCPtr(window->GetRootControl()));
    ASSERT_TRUE(opener);
    const auto panel = RCPtr<LAppChildrenPanel>::Downcast(opener->GetChild(WString(u"panel")));
    ASSERT_TRUE(panel);
    const RCPtr<LMenuDescriptor> menu = panel->GetContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 2u);

    ASSERT_EQ(panel->SetAppSkin(Skin({{kTopBareClass, u"main"}, {kTopBareClass, u"about"}})), S_OK);
    // A right click makes its row the current one before the menu opens.
    panel->GetList()->Distribute(LNotification::Create(
        u"NID_ITEM_RIGHT_CLICK", ConstRCPtr<LRefCountedObject>(new LMultiColumnListBox::CellParam(1, 1))));
    // Filling the list made row 0 current, so row 1 can only come from the right click on cell (1,
    // 1).
    EXPECT_EQ(panel->GetList()->GetCurrentRow(), 1);

    // The menu's items, as its popup delivers them to the panel.
    const auto choose = [&](const char16_t* id, std::int32_t index) {
        // Hands the notification directly to the panel with no sender, carrying the menu and the
        // index of the chosen item.
        panel->ReceiveNotification(ConstRCPtr<LNotificationDistributor>(),
                                   LNotification::Create(id, LMenuActivationParam::Create(menu, index)));
    };
    choose(u"NID_MENU_GOTO_CHILD", 0);
    choose(u"NID_MENU_GOTO_CONTROL", 1);
    choose(u"NID_MENU_GOTO_CONTROL", 0); // the item at the index decides
    choose(u"NID_MENU_GOTO_CHILD", 5);   // outside the menu: nothing
    // Four choices give three requests. The third carries the id of the showing item but index 0,
    // so it comes out as "described"; the fourth has index 5 in a menu of two and is dropped.
    // "about" is the name each time because its row is the current one.
    EXPECT_EQ(opener->requests, (std::vector<std::string>{"about described", "about shown", "about described"}));
}

} // namespace
} // namespace ZEK
