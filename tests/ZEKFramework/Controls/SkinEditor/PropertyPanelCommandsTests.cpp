// The add, edit and remove buttons of the property panel in each of its
// roles, answered through the modal-dialog and message-box seams: what each
// command changes in the model, what it asks, and what a refusal leaves.
#include "EditorSkinTestSupport.h"
#include "Support/Narrow.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditControlDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using CommandPanel = LControlEditStringPropertyPanel;

// A class with one registered skin "Gamma" (offered by the child dialog) and
// one without skins.
constexpr char16_t kCmdSkinnedClass[] = u"Test.Commands.Skinned";
constexpr char16_t kCmdBareClass[] = u"Test.Commands.Bare";
// The flags of a question before a removal: Yes and No (4), No having the
// keyboard first (0x100).
constexpr std::uint32_t kYesNoWithNoFirst = 0x104;

// One message box as the panel asked for it. The texts are narrowed when they are recorded, so
// they compare with plain literals and print readably when a test fails.
struct CmdBox {
    std::string text;
    std::string caption;
    std::uint32_t flags;
};

// Reads one column from top to bottom, so the result also shows the order of the rows. GetCellText
// takes the column first and the row second. An empty list gives an empty vector.
std::vector<std::string> CmdColumn(const LMultiColumnListBox& list, std::int32_t column)
{
    std::vector<std::string> texts;
    for (std::int32_t row = 0; row < list.GetRowCount(); ++row) {
        texts.push_back(Narrow(list.GetCellText(column, row)));
    }
    return texts;
}

// Gives the texts of one entry by language and leaves out its help text. An unknown id gives an
// empty map, which the removal test takes as the sign that the entry is gone.
std::map<std::uint32_t, std::string> CmdTexts(const LStringTable& table, const char16_t* id)
{
    std::map<std::uint32_t, std::string> texts;
    LStringTable::StringEntry entry;
    if (table.GetEntry(id, entry)) {
        for (const auto& [locale, text] : entry.texts) {
            texts[locale] = Narrow(text);
        }
    }
    return texts;
}

// The result is not checked here. Press asserts it before use, while the helpers that fill dialogs
// use it at once, so a wrong name there would stop the run rather than fail a check.
template <class T>
RCPtr<T> CmdChild(const LControl& parent, const char16_t* name)
{
    return RCPtr<T>::Downcast(parent.GetChild(WString(name)));
}

// The commands open dialogs and message boxes that would wait for a person, so both are answered
// by the fixture: questions go to mBoxes and get mBoxAnswer, and dialogs go to the function given
// to AnswerDialogs. A test must set a dialog answer before it presses a button that opens one.
class PropertyPanelCommandsTest : public Testing::EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        mGamma = LSkinDescriptor::Create(WString(u"Gamma"), WString(kCmdSkinnedClass));
        // Two looks tell a copy of this skin from a private skin, which has one.
        ConstCastRawPointer(mGamma)->SetLookList(CreateLookList(2));
        // Registered descriptors of both classes, so the child dialog lists them.
        for (const char16_t* cls : {kCmdSkinnedClass, kCmdBareClass}) {
            // The fixture holds these descriptors, so they stay alive for the whole test.
            mSamples.push_back(
                LControlDescriptor::Create(WString(cls), WString(u"sample"), WString(u"Test.Other"), WString(u"Std")));
        }
        // mBoxAnswer is read when the question is asked, so a test can switch between Yes and No
        // without setting a new function. The lambda works on this fixture and must not be called
        // after the fixture is gone.
        app->SetMessageBoxAnswer([this](const WString& text, const WString& caption, std::uint32_t flags) {
            mBoxes.push_back({Narrow(text), Narrow(caption), flags});
            return mBoxAnswer;
        });
    }

    void TearDown() override
    {
        // The panel and its list are released before the base takes down what they were built on.
        mPanel = nullptr;
        mList = nullptr;
        EditorSkinTest::TearDown();
    }

    // The panel of the role's skin class, its "NID_VALUE_CHANGE" counted.
    void MakePanel(const char16_t* cls)
    {
        // The skin class decides the role of the panel. A second call replaces the panel, the list
        // and the counter, which lets one test go through several roles.
        mPanel = RCPtr<CommandPanel>::Downcast(CreateEditorPanel(WString(cls), 460, 260));
        // These checks leave only this helper. After a failure the calling test goes on with a
        // null member.
        ASSERT_TRUE(mPanel);
        mList = mPanel->GetList();
        ASSERT_TRUE(mList);
        // A new counter starts at 0, so notices from an earlier panel do not carry over.
        mValueChanges = new Testing::NotificationCounter();
        mPanel->RegisterClient(mValueChanges, u"NID_VALUE_CHANGE", 0);
    }

    void Press(const char16_t* button)
    {
        const RCPtr<LButton> pressed = CmdChild<LButton>(*mPanel, button);
        ASSERT_TRUE(pressed) << Narrow(WString(button));
        // The click notification is sent from the button itself, without mouse input, so the test
        // does not depend on where the button lies.
        pressed->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    }

    // Answers the next modal runs with answer (which may fill the dialog),
    // counting them.
    void AnswerDialogs(std::function<std::int32_t(LDialog&)> answer)
    {
        // The answer stays in place until the next call and serves several dialogs. Many tests
        // pass lambdas that refer to their own locals, so a new answer has to be set before a
        // dialog runs outside the scope of those locals. The count of runs is not reset here.
        LDialog::SetModalAnswer([this, answer](LDialog& dialog) {
            ++mDialogRuns;
            return answer(dialog);
        });
    }

    using CmdSub = Testing::HostSub;
    static ConstRCPtr<LControlDescriptor> Host(const std::vector<CmdSub>& subs)
    {
        return Testing::MakeHostDescriptor(subs);
    }

    // The skin gives the index for the name, and the host's list gives the child at that index. A
    // missing name gives null, which the tests use to prove that a child was removed or not added.
    static ConstRCPtr<LControlDescriptor> SubNamed(const LControlDescriptor& host, const char16_t* name)
    {
        const std::int32_t index = host.GetSkin()->IndexOfSubControl(WString(name));
        return index < 0 ? nullptr : ConstRCPtr<LControlDescriptor>(*host.GetSubControls()->GetAt(index));
    }

    // Fills the child dialog as the person would: class, name, skin row (none
    // for an empty skin).
    static void FillChildDialog(LDialog& dialog, const char16_t* cls, const char16_t* name, const char16_t* skin)
    {
        const auto classes = CmdChild<LComboBox>(dialog, u"comboTextBoxControlClassName");
        // The class is chosen first because a registered skin belongs to a class: a skin row can
        // only be looked for once its class is set.
        classes->SetSelectedIndex(classes->GetListBox()->FindItem(WString(cls), true));
        CmdChild<LTextBox>(dialog, u"textBoxControlName")->ReplaceText(WString(name), true);
        // With an empty skin name the list is not touched, so the selection stays as the dialog
        // left it after the class was chosen.
        if (*skin != 0) {
            CmdChild<LListBox>(dialog, u"listBoxSkinName")->SelectItemByText(WString(skin), -1, true);
        }
    }

    ConstRCPtr<LSkinDescriptor> mGamma;
    std::vector<ConstRCPtr<LControlDescriptor>> mSamples;
    RCPtr<CommandPanel> mPanel;
    RCPtr<LMultiColumnListBox> mList;
    RCPtr<Testing::NotificationCounter> mValueChanges;
    std::vector<CmdBox> mBoxes;
    // 6 is Yes and 7 is No. Yes is the default, so a test that expects a refusal has to set 7
    // itself.
    std::int32_t mBoxAnswer = 6;
    // Counts over the whole test, whatever answer is set. A test compares totals or sets it back
    // to 0 itself.
    int mDialogRuns = 0;
};

// ---------------------------------------------------------------------------
// Child view

TEST_F(PropertyPanelCommandsTest, AddingAChildGivesItAPrivateSkinOrACopyAndTheNextOrders)
{
    // A private skin is expected to get the first look in this list, so the list is read before
    // any child is added. At least one name is required because the first one is used right away.
    WStringArray lookNames;
    ASSERT_GT(LLookDescriptorBase::GetAllNames(lookNames, false), 0u);
    const std::string firstLook = Narrow(*lookNames.ItemAt(0));

    const struct {
        std::vector<CmdSub> siblings;
        const char16_t* cls;
        const char16_t* skin;
        std::string skinName;
        // Layout order, tab stop and z order. In the second case the layout orders 2 and 1 give 3,
        // the tab stops -3 and -1 both count as 0 and give 1, and the z orders 4 and 7 give 8.
        std::int32_t orders[3];
    } cases[] = {
        // The first child: 1, 1, 1; no skin chosen: a private skin with one look.
        {{}, kCmdBareClass, u"", "Test.Commands.Bare:added", {1, 1, 1}},
        // One more than the largest of each order; a tab stop below 0 counts as 0.
        {{{kCmdBareClass, u"a", 2, -3, 4}, {kCmdBareClass, u"b", 1, -1, 7}},
         kCmdSkinnedClass,
         u"Gamma",
         "Gamma",
         {3, 1, 8}},
    };
    MakePanel(CommandPanel::kChildViewClassName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skinName);
        // A new host for each case, so the orders depend on the siblings of that case alone.
        const ConstRCPtr<LControlDescriptor> host = Host(c.siblings);
        ASSERT_EQ(mPanel->SetControlDescriptor(host), S_OK);
        // Reset after the host is shown, so only the notices of the add command are counted.
        mValueChanges->count = 0;
        AnswerDialogs([&](LDialog& dialog) {
            FillChildDialog(dialog, c.cls, u"added", c.skin);
            return LDialog::kResultOK;
        });
        Press(u"buttonAddChild");

        // The child is looked up in the host and not in the panel, so this proves that the model
        // itself was changed.
        const ConstRCPtr<LControlDescriptor> added = SubNamed(*host, u"added");
        ASSERT_TRUE(added);
        EXPECT_EQ(Narrow(added->GetClassName()), Narrow(WString(c.cls)));
        // The identifier is made of the host's class, the host's skin and the name of the child,
        // which shows that the child was placed under this host.
        EXPECT_EQ(Narrow(added->GetIdentifier()->ToString()), "Test.Host:HostSkin:added");
        const ConstRCPtr<LLayoutDescriptor>& layout = added->GetLayout();
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->layoutOrder, c.orders[0]);
        EXPECT_EQ(layout->tabStop, c.orders[1]);
        EXPECT_EQ(layout->zOrder, c.orders[2]);
        ASSERT_TRUE(added->GetSkin());
        EXPECT_EQ(Narrow(added->GetSkin()->GetSkinName()), c.skinName);
        // The skin must belong to the new child, whether it was made for it or copied.
        EXPECT_EQ(added->GetSkin()->GetOwner().Get(), added->GetIdentifier().Get());
        EXPECT_NE(added->GetSkin().Get(), mGamma.Get()) << "the registered skin is copied, never shared";
        const ConstRCPtr<LookList>& looks = added->GetSkin()->GetLookList();
        ASSERT_TRUE(looks);
        // The first character is 0 when the case names no skin, so this branch covers the private
        // skin.
        if (*c.skin == 0) {
            ASSERT_EQ(looks->GetCount(), 1u);
            ASSERT_TRUE(*looks->GetAt(0));
            EXPECT_EQ(Narrow((*looks->GetAt(0))->GetBase()->GetName()), firstLook);
        } else {
            EXPECT_EQ(looks->GetCount(), 2u) << "the copy has the registered skin's looks";
        }
        EXPECT_EQ(host->GetSubControls()->GetCount(), c.siblings.size() + 1);
        EXPECT_EQ(mValueChanges->count, 1);
        EXPECT_EQ(CmdColumn(*mList, 1).size(), c.siblings.size() + 1) << "the list is refilled from the model";
    }
}

TEST_F(PropertyPanelCommandsTest, EditingAChildKeepsItsOrdersAndMayKeepItsName)
{
    MakePanel(CommandPanel::kChildViewClassName);
    const ConstRCPtr<LControlDescriptor> host =
        Host({{kCmdBareClass, u"first", 1, 1, 1}, {kCmdSkinnedClass, u"knob", 2, 3, 4}});
    // The child wears the registered skin itself and not a copy. Choosing "Gamma" again must
    // therefore still lead to another skin object, which the check on the old skin below relies
    // on.
    ConstCastRawPointer(SubNamed(*host, u"knob"))->SetSkin(mGamma);
    ASSERT_EQ(mPanel->SetControlDescriptor(host), S_OK);

    const struct {
        const char16_t* cls;
        const char16_t* name;
        const char16_t* skin;
        std::string skinName;
    } cases[] = {
        // The same class, name and skin: still a fresh copy of the skin.
        {kCmdSkinnedClass, u"knob", u"Gamma", "Gamma"},
        // Another class and name without a skin: a private skin.
        {kCmdBareClass, u"dial", u"", "Test.Commands.Bare:dial"},
    };
    // The name under which the child is found now. The second case goes on from the result of the
    // first, so the name moves from "knob" to "dial" and the row has to be looked up again each
    // time.
    const char16_t* current = u"knob";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skinName);
        mList->SelectRows(mList->FindRow(WString(current), 1, true), -1, true);
        // The descriptor is edited in place, so the layout and skin are kept here as pointers for
        // the checks of identity afterwards.
        const ConstRCPtr<LControlDescriptor> before = SubNamed(*host, current);
        const ConstRCPtr<LLayoutDescriptor> layout = before->GetLayout();
        const ConstRCPtr<LSkinDescriptor> oldSkin = before->GetSkin();
        // The class is copied as text now: after the edit the same descriptor would give the new
        // class.
        const std::string oldClass = Narrow(before->GetClassName());
        mValueChanges->count = 0;
        std::string shownClass;
        std::string shownName;
        WString shownSkin;
        // Both flags start with the value that fails the test, so a dialog that never runs cannot
        // pass the checks below.
        bool okEnabled = false;
        bool siblingNameAccepted = true;
        AnswerDialogs([&](LDialog& dialog) {
            shownClass = Narrow(CmdChild<LComboBox>(dialog, u"comboTextBoxControlClassName")->GetText());
            shownName = Narrow(CmdChild<LTextBox>(dialog, u"textBoxControlName")->GetText());
            dynamic_cast<LAddEditControlDlg&>(dialog).GetSelectedSkinName(shownSkin);
            // The person types a sibling's name, then the child's own again.
            const auto nameBox = CmdChild<LTextBox>(dialog, u"textBoxControlName");
            // The sibling is called "first", so the capital letter shows that names are compared
            // without regard to case.
            nameBox->ReplaceText(WString(u"First"), true);
            siblingNameAccepted = CmdChild<LButton>(dialog, u"buttonOK")->IsEnabled();
            // The child's own name is typed again after the refused one, so the OK button must
            // come back on by itself.
            nameBox->ReplaceText(WString(current), true);
            okEnabled = CmdChild<LButton>(dialog, u"buttonOK")->IsEnabled();
            // The fields get their final values last, because the trials above have left other
            // text in the name box.
            FillChildDialog(dialog, c.cls, c.name, c.skin);
            return LDialog::kResultOK;
        });
        Press(u"buttonEditChild");

        EXPECT_EQ(shownClass, oldClass);
        EXPECT_EQ(shownName, Narrow(WString(current)));
        EXPECT_EQ(Narrow(shownSkin), Narrow(oldSkin->GetSkinName()));
        EXPECT_FALSE(siblingNameAccepted) << "a sibling's name is taken";
        EXPECT_TRUE(okEnabled) << "the child's own name is not taken";
        const ConstRCPtr<LControlDescriptor> after = SubNamed(*host, c.name);
        ASSERT_TRUE(after);
        EXPECT_EQ(after.Get(), before.Get()) << "the same descriptor, edited";
        EXPECT_EQ(host->GetSubControls()->GetCount(), 2u);
        EXPECT_EQ(Narrow(after->GetClassName()), Narrow(WString(c.cls)));
        EXPECT_EQ(Narrow(after->GetIdentifier()->ToString()), "Test.Host:HostSkin:" + Narrow(WString(c.name)));
        // The very same layout object is kept, so the layout order, tab stop and z order of the
        // child stay as they were.
        EXPECT_EQ(after->GetLayout().Get(), layout.Get());
        EXPECT_NE(after->GetSkin().Get(), oldSkin.Get());
        EXPECT_EQ(Narrow(after->GetSkin()->GetSkinName()), c.skinName);
        EXPECT_EQ(after->GetSkin()->GetOwner().Get(), after->GetIdentifier().Get());
        EXPECT_EQ(mValueChanges->count, 2) << "taken out, then put back";
        EXPECT_EQ(CmdColumn(*mList, 1), (std::vector<std::string>{"first", Narrow(WString(c.name))}));
        current = c.name;
    }
}

TEST_F(PropertyPanelCommandsTest, AChildThatWouldContainItselfIsRefusedWithAWordAndNothingChanges)
{
    MakePanel(CommandPanel::kChildViewClassName);
    const ConstRCPtr<LControlDescriptor> host = Host({{kCmdBareClass, u"first", 1, 1, 1}});
    // Copies of a registered skin share its sub-controls. Registered skins of
    // the skinned class: one sharing the host's own sub-controls, one whose
    // child's skin shares them.
    const ConstRCPtr<LSkinDescriptor> loop = LSkinDescriptor::Create(WString(u"Loop"), WString(kCmdSkinnedClass));
    // From here on this skin holds the same list object as the host. A child wearing a copy of it
    // would have the host's children as its own, and would then be among them.
    ConstCastRawPointer(loop)->SetSubControlList(host->GetSkin()->GetSubControls());
    const RCPtr<LControlDescriptor> holder(ConstCastRCPtr(LControlDescriptor::Create(
        WString(kCmdSkinnedClass), WString(u"holder"), WString(u"Test.Other"), WString(u"Holding"))));
    // The holder makes the loop one step longer: its skin contains "inner", and the skin of
    // "inner" contains the host's children. A check that looked only at the direct children of the
    // chosen skin would miss it.
    holder->SetSkin(LSkinDescriptor::Create(WString(u"Holding"), WString(kCmdSkinnedClass)));
    const RCPtr<LControlDescriptor> inner(ConstCastRCPtr(LControlDescriptor::Create(
        WString(kCmdBareClass), WString(u"inner"), WString(kCmdSkinnedClass), WString(u"Holding"))));
    inner->SetSkin(LSkinDescriptor::Create(WString(u"Inner"), WString(kCmdBareClass)));
    ConstCastRawPointer(inner->GetSkin())->SetSubControlList(host->GetSkin()->GetSubControls());
    holder->InsertSubControl(inner);
    ASSERT_EQ(mPanel->SetControlDescriptor(host), S_OK);

    const struct {
        const char* what;
        // True for the edit command on the child "first", false for adding a child called "added".
        bool edit;
        const char16_t* cls;
        const char16_t* skin;
    } cases[] = {
        {"the host's own class and skin", false, u"Test.Host", u"HostSkin"},
        {"a skin sharing the host's children", false, kCmdSkinnedClass, u"Loop"},
        {"a skin whose child shares them", false, kCmdSkinnedClass, u"Holding"},
        {"an edit to the host's own class and skin", true, u"Test.Host", u"HostSkin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mBoxes.clear();
        mValueChanges->count = 0;
        const ConstRCPtr<LControlDescriptor> first = SubNamed(*host, u"first");
        // The skin is kept as a pointer, so a copy put in its place by a refused edit would be
        // noticed.
        const ConstRCPtr<LSkinDescriptor> firstSkin = first->GetSkin();
        // The edit command works on the selected row. The selection is made for the add cases as
        // well and does not matter there.
        mList->SelectRows(mList->FindRow(WString(u"first"), 1, true), -1, true);
        AnswerDialogs([&](LDialog& dialog) {
            FillChildDialog(dialog, c.cls, c.edit ? u"first" : u"added", c.skin);
            return LDialog::kResultOK;
        });
        Press(c.edit ? u"buttonEditChild" : u"buttonAddChild");

        // Exactly one message must have come, and the assertion also guards the reads of the first
        // entry below.
        ASSERT_EQ(mBoxes.size(), 1u);
        EXPECT_EQ(mBoxes[0].caption, c.edit ? "Edit Control" : "Add Control");
        EXPECT_EQ(mBoxes[0].text, "A control of class " + Narrow(WString(c.cls)) + " with the skin " +
                                      Narrow(WString(c.skin)) +
                                      " cannot be placed here: it would contain itself, directly or through its "
                                      "children. Nothing was changed; choose another class or skin.");
        // The list of the host is shared with the skins prepared above, so a child that slipped in
        // would show up there as well.
        ASSERT_EQ(host->GetSubControls()->GetCount(), 1u);
        EXPECT_EQ(SubNamed(*host, u"first").Get(), first.Get());
        EXPECT_EQ(Narrow(first->GetClassName()), Narrow(WString(kCmdBareClass)));
        EXPECT_EQ(first->GetSkin().Get(), firstSkin.Get());
        // The edit command normally gives two notices, one for taking the child out and one for
        // putting it back. None at all shows that the refusal comes before the child is touched.
        EXPECT_EQ(mValueChanges->count, 0);
        EXPECT_EQ(CmdColumn(*mList, 1), std::vector<std::string>{"first"});
    }

    // A control of a class that holds it, wearing a skin of its own, contains
    // nothing of it: it is added.
    mBoxes.clear();
    AnswerDialogs([&](LDialog& dialog) {
        FillChildDialog(dialog, kCmdSkinnedClass, u"nested", u"Gamma");
        return LDialog::kResultOK;
    });
    // The host now has the same class as the child that the dialog will add. Equal classes alone
    // are no loop: "Gamma" has no children that lead back to the host.
    ConstCastRawPointer(host)->SetClassName(WString(kCmdSkinnedClass));
    Press(u"buttonAddChild");
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_TRUE(SubNamed(*host, u"nested"));
    // The shared list is taken out of both skins again, so they no longer hold the host's children
    // during the rest of the test.
    ConstCastRawPointer(inner->GetSkin())->SetSubControlList(nullptr);
    ConstCastRawPointer(loop)->SetSubControlList(nullptr);

    // The dialog does not offer the parent's class first, even when it is
    // the first class listed.
    WStringArray classes;
    // More than one class is needed: with a single one the dialog would have nothing else to offer
    // in place of the parent's class.
    ASSERT_GT(LControlDescriptor::GetAllClassNames(classes), 1u);
    // The host takes on the first listed class, so a dialog that simply showed the first row would
    // offer the parent's own class.
    ConstCastRawPointer(host)->SetClassName(*classes.ItemAt(0));
    std::string offered;
    AnswerDialogs([&](LDialog& dialog) {
        offered = Narrow(CmdChild<LComboBox>(dialog, u"comboTextBoxControlClassName")->GetText());
        // The dialog is only looked at, and the cancel keeps the host as it is.
        return LDialog::kResultCancel;
    });
    Press(u"buttonAddChild");
    // An empty text would also differ from the class name, so without this check a dialog that
    // never ran would pass.
    EXPECT_FALSE(offered.empty());
    EXPECT_NE(offered, Narrow(*classes.ItemAt(0)));
}

TEST_F(PropertyPanelCommandsTest, RemovingAChildAsksWithItsNameAndRemovesOnlyOnYes)
{
    MakePanel(CommandPanel::kChildViewClassName);
    const ConstRCPtr<LControlDescriptor> host =
        Host({{kCmdBareClass, u"first", 1, 1, 1}, {kCmdBareClass, u"knob", 2, 2, 2}});
    ASSERT_EQ(mPanel->SetControlDescriptor(host), S_OK);
    // No comes first: it must leave the child and its row in place, so that the same host can be
    // used for the Yes.
    for (const std::int32_t answer : {7, 6}) {
        SCOPED_TRACE(answer);
        // The second row is "knob". It is selected anew in each round, so the outcome does not
        // depend on what the selection was after the refusal.
        mList->SelectRows(1, -1, true);
        mBoxes.clear();
        mBoxAnswer = answer;
        mValueChanges->count = 0;
        Press(u"buttonRemoveChild");
        ASSERT_EQ(mBoxes.size(), 1u);
        EXPECT_EQ(mBoxes[0].text, "Are you sure you want to remove Control: knob");
        EXPECT_EQ(mBoxes[0].caption, "Remove Control");
        EXPECT_EQ(mBoxes[0].flags, kYesNoWithNoFirst);
        // One flag drives all the checks below, so both answers go through the same lines: with No
        // the child, the rows and the count stay, and with Yes they change together.
        const bool removed = answer == 6;
        EXPECT_EQ(SubNamed(*host, u"knob") == nullptr, removed);
        EXPECT_EQ(mValueChanges->count, removed ? 1 : 0);
        const std::vector<std::string> rows =
            removed ? std::vector<std::string>{"first"} : std::vector<std::string>{"first", "knob"};
        EXPECT_EQ(CmdColumn(*mList, 1), rows);
    }
}

// ---------------------------------------------------------------------------
// String table

TEST_F(PropertyPanelCommandsTest, StringEntriesAreEditedInTheChosenLanguageOnly)
{
    MakePanel(CommandPanel::kStringEditClassName);
    LStringTable::EntryMap entries;
    // The help text belongs to the entry and not to a language, so both texts share it and an edit
    // made in one language changes it for all.
    entries[WString(u"GREETING")].help = WString(u"said first");
    // The texts are stored under language numbers. 12 is French, and 9 holds the English text that
    // must come through the edit unharmed.
    entries[WString(u"GREETING")].texts[9] = WString(u"Hello");
    entries[WString(u"GREETING")].texts[12] = WString(u"Bonjour");
    const ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
    LApplicationDescriptor::AppSkinList skins;
    skins.Add(ConstCastRCPtr(
        LAppSkin::Create(AppSkinName(WString(u"Main"), WStringArray()), nullptr, table, LAppSkin::ControlList())));
    const RCPtr<LApplicationDescriptor> application(
        ConstCastRCPtr(LApplicationDescriptor::Create(WString(u"CommandsApp"), skins)));
    LApplicationDescriptor::LocaleList locales;
    locales.Add(9);
    locales.Add(12);
    application->SetLocales(locales);
    // The panel finds the string table by the name of the skin within the application, so this
    // name has to match the one the skin was created with.
    ASSERT_EQ(mPanel->SetApplicationSkin(application, AppSkinName(WString(u"Main"), WStringArray())), S_OK);
    const RCPtr<LCheckedComboBox> languages = mPanel->GetLanguageBox();
    ASSERT_TRUE(languages);
    // The language is picked by its shown name and not by a row number, so the order of the
    // languages does not matter.
    const auto chooseFrench = [&] {
        languages->SetSelectedIndex(languages->GetListBox()->FindItem(WString(u"French"), true));
    };

    // Edit while French is shown: the dialog shows the French text and the help.
    chooseFrench();
    // One row with the French text shows that the column follows the chosen language. The edit
    // command then works on this entry.
    ASSERT_EQ(CmdColumn(*mList, 1), std::vector<std::string>{"Bonjour"});
    std::vector<std::string> shown;
    AnswerDialogs([&](LDialog& dialog) {
        auto& entry = dynamic_cast<LAddEditStringTableEntryDlg&>(dialog);
        WString id;
        WString text;
        WString help;
        entry.GetEntry(id, text, help);
        shown = {Narrow(id), Narrow(text), Narrow(help)};
        // The id is handed back unchanged, so this is a change of text and help under the same id,
        // not a new entry.
        entry.SetEntry(id, WString(u"Salut"), WString(u"informal"));
        return LDialog::kResultOK;
    });
    Press(u"buttonEditStringTableEntry");
    EXPECT_EQ(shown, (std::vector<std::string>{"GREETING", "Bonjour", "said first"}));
    // The text under 9 is still "Hello": the edit writes to the chosen language only.
    const std::map<std::uint32_t, std::string> edited{{9, "Hello"}, {12, "Salut"}};
    EXPECT_EQ(CmdTexts(*table, u"GREETING"), edited);
    WString help;
    table->GetHelpText(u"GREETING", help);
    EXPECT_EQ(Narrow(help), "informal");
    // The counter is not reset in this test. The totals 1, 2 and 3 stand for the edit, the
    // addition and the removal, with one notice for each.
    EXPECT_EQ(mValueChanges->count, 1);

    // A new id added while French is shown has the French text only.
    chooseFrench();
    AnswerDialogs([](LDialog& dialog) {
        dynamic_cast<LAddEditStringTableEntryDlg&>(dialog).SetEntry(WString(u"FAREWELL"), WString(u"Adieu"), WString());
        return LDialog::kResultOK;
    });
    Press(u"buttonAddStringTableEntry");
    // There is no text under 9, not even an empty one, although the application has both
    // languages.
    const std::map<std::uint32_t, std::string> added{{12, "Adieu"}};
    EXPECT_EQ(CmdTexts(*table, u"FAREWELL"), added);
    EXPECT_EQ(mValueChanges->count, 2);
    EXPECT_EQ(languages->GetCheckedList()->GetItemCount(), 15) << "the application's language box keeps every language";

    // Removal asks with the id; Yes removes the entry.
    mList->SelectRows(mList->FindRow(WString(u"GREETING"), 0, true), -1, true);
    Press(u"buttonRemoveStringTableEntry");
    // One box in the whole test: the edit and the addition asked nothing.
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mBoxes[0].text, "Are you sure you want to remove String ID: GREETING");
    EXPECT_EQ(mBoxes[0].caption, "Remove String Table Entry");
    EXPECT_EQ(mBoxes[0].flags, kYesNoWithNoFirst);
    EXPECT_TRUE(CmdTexts(*table, u"GREETING").empty());
    EXPECT_EQ(CmdColumn(*mList, 0), std::vector<std::string>{"FAREWELL"});
    EXPECT_EQ(mValueChanges->count, 3);
    EXPECT_EQ(languages->GetCheckedList()->GetItemCount(), 15);
}

// ---------------------------------------------------------------------------
// Create parameters

TEST_F(PropertyPanelCommandsTest, AddingAParameterWithoutATableMakesOne)
{
    MakePanel(CommandPanel::kCreateParamsClassName);
    // Nothing has been set on the panel yet, so the add command has no table to write to and must
    // create one.
    ASSERT_FALSE(mPanel->GetCreateParams());
    AnswerDialogs([](LDialog& dialog) {
        // The last argument is the number of the type in the dialog. The number 1 comes out as
        // "Integer" in the table.
        dynamic_cast<LAddEditCreateParamEntryDlg&>(dialog).SetParam(WString(u"SPEED"), WString(u"3"), 1);
        return LDialog::kResultOK;
    });
    Press(u"buttonAddCreateParam");
    const ConstRCPtr<LCreateParamTable> made = mPanel->GetCreateParams();
    ASSERT_TRUE(made);
    // Asserted because the lines below read the first parameter, which an empty table would not
    // have.
    ASSERT_EQ(made->GetParams().size(), 1u);
    EXPECT_EQ(Narrow(made->GetParams().begin()->first), "SPEED");
    EXPECT_EQ(Narrow(made->GetParams().begin()->second.first), "3");
    EXPECT_EQ(Narrow(made->GetParams().begin()->second.second), "Integer");
    EXPECT_EQ(CmdColumn(*mList, 0), std::vector<std::string>{"SPEED"});
    // The new parameter becomes the current row, so the next command would act on it.
    EXPECT_EQ(mList->GetCurrentRow(), 0);
    EXPECT_EQ(mValueChanges->count, 1);
}

TEST_F(PropertyPanelCommandsTest, ParametersAreEditedOneAtATimeAndRemovedWithTheNewLastRowSelected)
{
    MakePanel(CommandPanel::kCreateParamsClassName);
    LCreateParamTable::ParamMap params;
    // The names are in alphabetical order, so the rows used below are 0 for ALPHA, 1 for BETA and
    // 2 for GAMMA.
    params[WString(u"ALPHA")] = {WString(u"1"), WString(u"Integer")};
    params[WString(u"BETA")] = {WString(u"x"), WString(u"String")};
    params[WString(u"GAMMA")] = {WString(u"True"), WString(u"Boolean")};
    const ConstRCPtr<LCreateParamTable> table = LCreateParamTable::Create(params);
    ASSERT_EQ(mPanel->SetCreateParams(table), S_OK);

    // Two rows selected: no dialog.
    AnswerDialogs([](LDialog&) { return LDialog::kResultOK; });
    // Selects the rows 0 and 1 together. An edit needs exactly one row, as one dialog can show
    // only one parameter.
    mList->SelectRows(0, 1, true);
    Press(u"buttonEditCreateParam");
    EXPECT_EQ(mDialogRuns, 0);

    // One row: the dialog shows it; the new value replaces the old.
    mList->SelectRows(1, -1, true);
    std::vector<std::string> shown;
    AnswerDialogs([&](LDialog& dialog) {
        auto& entry = dynamic_cast<LAddEditCreateParamEntryDlg&>(dialog);
        WString name;
        WString value;
        std::int32_t type = -1;
        // The type starts at -1, a value that the check below does not accept, so it must really
        // be filled in by the dialog.
        entry.GetParam(name, value, type);
        shown = {Narrow(name), Narrow(value), std::to_string(type)};
        entry.SetParam(name, WString(u"y"), type);
        return LDialog::kResultOK;
    });
    Press(u"buttonEditCreateParam");
    // The stored type "String" reaches the dialog as the number 3, and the same number is handed
    // back so that the type stays.
    EXPECT_EQ(shown, (std::vector<std::string>{"BETA", "x", "3"}));
    // The table that was given to the panel is changed itself. The panel does not work on a copy.
    EXPECT_EQ(Narrow(table->GetParams().at(WString(u"BETA")).first), "y");
    EXPECT_EQ(Narrow(mList->GetCellText(0, mList->GetCurrentRow())), "BETA");
    // The refused edit of two rows gave no notice, so this one belongs to the accepted edit.
    EXPECT_EQ(mValueChanges->count, 1);

    // Removing the last row asks with its name and selects the new last row.
    mList->SelectRows(2, -1, true);
    Press(u"buttonRemoveCreateParam");
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mBoxes[0].text, "Are you sure you want to remove Create Param ID: GAMMA");
    EXPECT_EQ(mBoxes[0].caption, "Remove Create Param Entry");
    EXPECT_EQ(mBoxes[0].flags, kYesNoWithNoFirst);
    EXPECT_EQ(table->GetParams().count(WString(u"GAMMA")), 0u);
    EXPECT_EQ(CmdColumn(*mList, 0), (std::vector<std::string>{"ALPHA", "BETA"}));
    // Row 2 is gone with GAMMA, so the selection moves up to row 1, the new last row, and the next
    // command still has a row to act on.
    EXPECT_EQ(mList->GetCurrentRow(), 1);
    EXPECT_EQ(mValueChanges->count, 2);
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(PropertyPanelCommandsTest, CancelNoAndAMissingRowChangeNothing)
{
    // The three roles share the same rules for refusals but have their own button names, so one
    // table drives the same steps for each of them.
    const struct {
        const char16_t* cls;
        const char16_t* add;
        const char16_t* edit;
        const char16_t* remove;
    } roles[] = {
        {CommandPanel::kChildViewClassName, u"buttonAddChild", u"buttonEditChild", u"buttonRemoveChild"},
        {CommandPanel::kStringEditClassName, u"buttonAddStringTableEntry", u"buttonEditStringTableEntry",
         u"buttonRemoveStringTableEntry"},
        {CommandPanel::kCreateParamsClassName, u"buttonAddCreateParam", u"buttonEditCreateParam",
         u"buttonRemoveCreateParam"},
    };
    for (const auto& role : roles) {
        SCOPED_TRACE(Narrow(WString(role.cls)));
        MakePanel(role.cls);
        // All three models are made for every role, though only one of them is loaded. The checks
        // can then look at all of them without asking for the role.
        LStringTable::EntryMap entries;
        entries[WString(u"ONLY")].texts[9] = WString(u"Only");
        ConstRCPtr<LStringTable> table = LStringTable::Create(entries);
        LCreateParamTable::ParamMap params;
        params[WString(u"ONLY")] = {WString(u"1"), WString(u"Integer")};
        ConstRCPtr<LCreateParamTable> paramTable = LCreateParamTable::Create(params);
        ConstRCPtr<LControlDescriptor> host = Host({{kCmdBareClass, u"only", 1, 1, 1}});
        // The models are taken by reference, so the second call further down loads the empty ones
        // that have replaced them by then.
        const auto load = [&] {
            switch (mPanel->GetRole()) {
            case CommandPanel::kChildView:
                return mPanel->SetControlDescriptor(host);
            case CommandPanel::kStringTable:
                return mPanel->SetStringTable(table);
            default:
                return mPanel->SetCreateParams(paramTable);
            }
        };
        // Checks the contents of all three models and that no notice was sent. It is called after
        // each kind of refusal, so the count must still be 0 from the making of the panel on.
        const auto unchanged = [&] {
            EXPECT_EQ(host->GetSubControls()->GetCount(), 1u);
            EXPECT_EQ(Narrow(SubNamed(*host, u"only")->GetClassName()), Narrow(WString(kCmdBareClass)));
            EXPECT_EQ(table->GetEntries().size(), 1u);
            const std::map<std::uint32_t, std::string> only{{9, "Only"}};
            EXPECT_EQ(CmdTexts(*table, u"ONLY"), only);
            EXPECT_EQ(paramTable->GetParams().size(), 1u);
            EXPECT_EQ(mValueChanges->count, 0);
        };
        ASSERT_EQ(load(), S_OK);
        ASSERT_EQ(mList->GetRowCount(), 1);

        // Cancel in the dialog, for add and edit (the dialog filled all the same).
        AnswerDialogs([](LDialog& dialog) {
            // One answer serves all the roles, so the dialog is told apart by its type. The fields
            // get values that differ from the model, so a command that ignored the cancel would
            // leave a visible trace.
            if (auto* child = dynamic_cast<LAddEditControlDlg*>(&dialog)) {
                FillChildDialog(*child, kCmdSkinnedClass, u"other", u"Gamma");
            } else if (auto* entry = dynamic_cast<LAddEditStringTableEntryDlg*>(&dialog)) {
                entry->SetEntry(WString(u"OTHER"), WString(u"Other"), WString());
            } else if (auto* param = dynamic_cast<LAddEditCreateParamEntryDlg*>(&dialog)) {
                param->SetParam(WString(u"OTHER"), WString(u"2"), 1);
            }
            return LDialog::kResultCancel;
        });
        Press(role.add);
        Press(role.edit);
        // One run for the add and one for the edit: both dialogs did open, and it was the cancel
        // that kept the models as they were.
        EXPECT_EQ(mDialogRuns, 2);
        unchanged();

        // No to the removal.
        mBoxAnswer = 7;
        Press(role.remove);
        // The question was asked once, so the model stayed the same because of the No and not
        // because the command did nothing.
        EXPECT_EQ(mBoxes.size(), 1u);
        unchanged();

        // No row (an empty model): edit and remove ask nothing.
        host = Host({});
        table = LStringTable::Create(LStringTable::EntryMap());
        paramTable = LCreateParamTable::Create(LCreateParamTable::ParamMap());
        ASSERT_EQ(load(), S_OK);
        // With no rows there is no current row, which the list shows by a negative index. The two
        // commands below must check for that before they use it.
        ASSERT_LT(mList->GetCurrentRow(), 0);
        // The answer is Yes again, so nothing but the missing row can hold back the removal.
        mBoxAnswer = 6;
        Press(role.edit);
        Press(role.remove);
        // Both totals are the same as before the two presses, so neither a dialog nor a question
        // came up.
        EXPECT_EQ(mDialogRuns, 2);
        EXPECT_EQ(mBoxes.size(), 1u);
        // Loading the empty model is not reported as a change either.
        EXPECT_EQ(mValueChanges->count, 0);

        // The recorded boxes and the dialog count belong to the fixture and would carry over to
        // the next role. The counter of changes needs no reset, because MakePanel makes a new one.
        mBoxes.clear();
        mDialogRuns = 0;
    }
}

} // namespace
} // namespace ZEK
