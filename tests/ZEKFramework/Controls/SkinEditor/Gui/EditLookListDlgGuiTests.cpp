// The look list dialog with real clicks: a look chosen in a row's combo box
// becomes the row's look and reads back.
#include "EditorGuiWindow.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

namespace ZEK {
namespace {

using Testing::Narrow;

// Each test starts with the look list dialog open as the root control of a shown window, and with
// its two-column list already found. Both are held as typed references, so a test can fill the
// dialog through its own calls and then work on the same rows with the pointer.
class EditLookListDlgGuiTest : public Testing::EditorGuiWindow {
protected:
    void SetUp() override
    {
        // The dialog is already a top-level control of the editor skin, so no panel class is
        // passed. A failed assertion inside OpenWindow leaves only that function, hence the check
        // that follows before Top() is used.
        OpenWindow("dialogEditLookList", nullptr, 440, 340);
        ASSERT_FALSE(HasFatalFailure());
        dialog = RCPtr<LEditLookListDlg>::Downcast(Top());
        ASSERT_TRUE(dialog);
        list = RCPtr<LMultiColumnListBox>::Downcast(dialog->GetChild(WString(u"multiColumnListBoxLooksLookNames")));
        ASSERT_TRUE(list);
    }
    void TearDown() override
    {
        // Both references are dropped before the base class takes the window down, the child
        // before its dialog.
        list = nullptr;
        dialog = nullptr;
        EditorGuiWindow::TearDown();
    }

    RCPtr<LEditLookListDlg> dialog;
    RCPtr<LMultiColumnListBox> list;
};

TEST_F(EditLookListDlgGuiTest, ALookChosenInTheRowsComboBoxIsReadBack)
{
    WStringArray names;
    LLookDescriptorBase::GetAllNames(names, false);
    // Index 0 fills the rows and index 2 is the choice, so three names are the least that will do.
    ASSERT_GE(names.GetCount(), 3u);
    RCPtr<LEditLookListDlg::LookList> looks(new LEditLookListDlg::LookList());
    // Both rows start with the same look, so a change that landed on the wrong row would show in
    // the final comparison.
    for (std::uint32_t i = 0; i < 2; ++i) {
        looks->Add(ConstCastRCPtr(LLookDescriptor::Create(LLookDescriptorBase::FindByName(*names.GetAt(0), false))));
    }
    ASSERT_EQ(dialog->SetLookList(looks, nullptr), S_OK);

    // The row's editor shows once the row has the focus.
    const RCPtr<LListBoxItem> row = list->GetColumn(1)->GetItemControl(1);
    ASSERT_TRUE(row);
    ASSERT_TRUE(ClickOn(*row));
    const RCPtr<LComboBox> combo = RCPtr<LComboBox>::Downcast(row->GetEditor());
    ASSERT_TRUE(combo);
    ASSERT_TRUE(RunUntil([&] { return combo->IsVisible(); }));

    // Open its list and click the third look ("< No Look Defined >" is first).
    ASSERT_TRUE(ClickOn(*combo));
    ASSERT_TRUE(RunUntil([&] { return combo->IsDropDownShown(); }));
    const RCPtr<LListBox> options = combo->GetListBox();
    ASSERT_TRUE(options);
    const std::string chosen = Narrow(*names.GetAt(2));
    // Stays -1 when no visible item carries the name, which the check after the loop reports.
    // Hidden items are passed over because the pointer could not hit them.
    std::int32_t control = -1;
    for (std::int32_t i = 0; i < options->GetItemControlCount(); ++i) {
        const RCPtr<LListBoxItem> item = options->GetItemControl(i);
        if (item && item->IsVisible() && Narrow(item->GetItemText()) == chosen) {
            control = i;
        }
    }
    ASSERT_GE(control, 0) << chosen << " is not shown in the open list";
    ASSERT_TRUE(ClickOn(*options->GetItemControl(control)));
    // ClickOn returns once the capture is given up, so the loop runs on until the cell shows the
    // new name before the list is read back.
    ASSERT_TRUE(RunUntil([&] { return Narrow(list->GetCellText(1, 1)) == chosen; })) << Narrow(list->GetCellText(1, 1));

    ConstRCPtr<LEditLookListDlg::LookList> result;
    ASSERT_EQ(dialog->GetLookList(result), S_OK);
    ASSERT_EQ(result->GetCount(), 2u);
    // Row 0 was never clicked and must still have its first look.
    EXPECT_EQ(Narrow((*result->GetAt(0))->GetBase()->GetName()), Narrow(*names.GetAt(0)));
    EXPECT_EQ(Narrow((*result->GetAt(1))->GetBase()->GetName()), chosen);
}

} // namespace
} // namespace ZEK
