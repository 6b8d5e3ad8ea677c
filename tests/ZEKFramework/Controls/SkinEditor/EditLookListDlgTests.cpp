// The look list dialog built from the editor skin: the rows a look list gives,
// which names each row offers, what reads back, and duplicating, removing and
// choosing looks in a modal run answered for the person.
#include "EditorSkinTestSupport.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

using EditedLooks = LEditLookListDlg::LookList;

// Holds the dialog, its list and the names of the looks on offer. The tests name looks by their
// index in that order, so they do not depend on what the looks are called.
class EditLookListDlgTest : public EditorSkinTest {
protected:
    void SetUp() override
    {
        EditorSkinTest::SetUp();
        dialog = RCPtr<LEditLookListDlg>::Downcast(CreateEditorWindow(WString(u"dialogEditLookList")));
        ASSERT_TRUE(dialog);
        list = RCPtr<LMultiColumnListBox>::Downcast(dialog->GetChild(WString(u"multiColumnListBoxLooksLookNames")));
        ASSERT_TRUE(list);
        LLookDescriptorBase::GetAllNames(names, false);
        // The tests use Name(0) to Name(2), so fewer than three looks would make them read past
        // the end.
        ASSERT_GE(names.GetCount(), 3u);
    }
    void TearDown() override
    {
        // The list belongs to the dialog, so its pointer is dropped first, and both go before the
        // base class takes down its environment.
        list = nullptr;
        dialog = nullptr;
        EditorSkinTest::TearDown();
    }

    // The i-th look name in the offered order.
    std::string Name(std::uint32_t i) const { return Narrow(*names.GetAt(i)); }
    // Makes a new descriptor based on the named look. It starts without overrides, and two calls
    // with one name share the base but not the descriptor.
    static ConstRCPtr<LLookDescriptor> Look(const std::string& name)
    {
        return LLookDescriptor::Create(LLookDescriptorBase::FindByName(WString(name.c_str()), false));
    }
    // An empty string stands for an entry without a look, so Looks({Name(2), "", Name(0)}) gives
    // three entries with null in the middle.
    static ConstRCPtr<EditedLooks> Looks(const std::vector<std::string>& lookNames)
    {
        RCPtr<EditedLooks> looks(new EditedLooks());
        for (const std::string& name : lookNames) {
            looks->Add(ConstCastRCPtr(name.empty() ? ConstRCPtr<LLookDescriptor>() : Look(name)));
        }
        return looks;
    }
    // The base name of each entry, "" for an empty one.
    static std::vector<std::string> Names(const ConstRCPtr<EditedLooks>& looks)
    {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < looks->GetCount(); ++i) {
            const RCPtr<LLookDescriptor>& look = *looks->GetAt(i);
            out.push_back(look ? Narrow(look->GetBase()->GetName()) : "");
        }
        return out;
    }
    // Joins both cells of a row with "|", so that the label of the look index and the chosen look
    // are compared together.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (std::int32_t row = 0; row < list->GetRowCount(); ++row) {
            rows.push_back(Narrow(list->GetCellText(0, row)) + "|" + Narrow(list->GetCellText(1, row)));
        }
        return rows;
    }
    // The names row offers.
    std::vector<std::string> Offered(std::int32_t row) const
    {
        // The names on offer travel as the data of the look cell. If the cell holds data of
        // another kind the cast gives null, and the loop condition then ends at once with an empty
        // result.
        const auto options = ConstRCPtr<ListItemEntries>::DynamicCast(list->GetCellData(1, row));
        std::vector<std::string> out;
        for (std::uint32_t i = 0; options && i < options->GetCount(); ++i) {
            out.push_back(Narrow((*options->GetAt(i))->ToString()));
        }
        return out;
    }
    // A copy, so the result stays as it was when the dialog changes the selection later.
    std::vector<std::uint32_t> SelectedRows() const
    {
        const Array<std::uint32_t>& selected = list->GetSelectedRows();
        return std::vector<std::uint32_t>(selected.GetData(), selected.GetData() + selected.GetCount());
    }
    // Raises the click on the button itself, so that the dialog answers it through its own
    // handler.
    void Click(const char16_t* name) const
    {
        RCPtr<LButton>::Downcast(dialog->GetChild(WString(name)))->Distribute(LNotification::Create(u"NID_LEFT_CLICK"));
    }
    // The person picks name in the look column's combo box of row: the row
    // control commits it as its editor does.
    void Choose(std::int32_t row, const std::string& name) const
    {
        // The row number is used directly as the index of the item control, which suits the short
        // lists of these tests. A failed assertion only leaves this helper, and the calling test
        // goes on.
        const RCPtr<LListBoxItem> item = list->GetColumn(1)->GetItemControl(row);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->IsComboEditor());
        item->Distribute(LNotification::Create(u"NID_ITEM_EDITED", LStringableString::Create(WString(name.c_str()))));
    }

    RCPtr<LEditLookListDlg> dialog;
    RCPtr<LMultiColumnListBox> list;
    WStringArray names;
};

TEST_F(EditLookListDlgTest, ShowsARowPerLookIndexAndReadsBackLooksWithoutOverrides)
{
    EXPECT_TRUE(HasChildren(*dialog, {Expect<LButton>(u"buttonAddLook"), Expect<LButton>(u"buttonRemoveLook"),
                                      Expect<LMultiColumnListBox>(u"multiColumnListBoxLooksLookNames"),
                                      Expect<LButton>(u"buttonOK"), Expect<LButton>(u"buttonCancel")}));

    // A generated look (its name begins with "*") is never offered.
    const ColorT<float> none;
    const ConstRCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::GetGeneratedForFill(
        LColorizer::GetGenerated(ColorT<float>(0.25f, 0.5f, 0.75f, 1.0f), LColorizer::kSolid, none, 0, 0, 0, 0), 3, 3,
        0, 1.0f, LImageLocation());
    DockPlacement placement;
    placement.edges = 15;
    const ConstRCPtr<LDockedPart> docked = LDockedPart::GetOrCreate(part, placement);
    const ConstRCPtr<LLookDescriptorBase> generated = LLookDescriptorBase::FindOrCreate(docked, nullptr, nullptr);
    ASSERT_TRUE(generated);
    ASSERT_TRUE(generated->GetName().StartsWith(WString(u"*")));

    // Entry 0 carries overrides, entry 1 is empty.
    const ConstRCPtr<EditedLooks> looks = Looks({Name(2), "", Name(0)});
    // Gives the first entry a client part of its own, on top of its base look. What is read back
    // later must have the same base but not this part.
    ConstCastRawPointer(*looks->GetAt(0))->SetParts(docked, nullptr, nullptr);
    ASSERT_EQ(dialog->SetLookList(looks, nullptr), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Look Index 00:|" + Name(2), "Look Index 01:|< No Look Defined >",
                                                "Look Index 02:|" + Name(0)}));
    EXPECT_EQ(SelectedRows(), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(RCPtr<LButton>::Downcast(dialog->GetChild(WString(u"buttonRemoveLook")))->IsEnabled());

    std::vector<std::string> offered{"< No Look Defined >"};
    // The names were collected in SetUp, before the generated look was made, so it cannot be in
    // this expected list. If the dialog offered it, the comparison would fail.
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        offered.push_back(Name(i));
    }
    EXPECT_EQ(Offered(1), offered);
    // The first row lacks the choice of having no look, which is the first element, so its list is
    // expected to start one further on.
    EXPECT_EQ(Offered(0), std::vector<std::string>(offered.begin() + 1, offered.end())) << "row 0 always has a look";
    for (const std::string& name : Offered(1)) {
        EXPECT_NE(name.front(), '*') << name;
    }

    ConstRCPtr<EditedLooks> result;
    ASSERT_EQ(dialog->GetLookList(result), S_OK);
    ASSERT_TRUE(result);
    EXPECT_EQ(Names(result), (std::vector<std::string>{Name(2), "", Name(0)}));
    // The dialog hands out descriptors of its own, so changing the result leaves the list passed
    // in alone.
    EXPECT_NE(result->GetAt(0)->Get(), looks->GetAt(0)->Get());
    EXPECT_FALSE((*result->GetAt(0))->GetClientPart()) << "the overrides are not carried";

    // A list handed in is emptied first.
    ConstRCPtr<EditedLooks> reused = Looks({Name(1), Name(1), Name(1), Name(1)});
    // The list passed in has four entries and comes back with three, so the old ones are neither
    // kept nor added to.
    ASSERT_EQ(dialog->GetLookList(reused), S_OK);
    EXPECT_EQ(Names(reused), (std::vector<std::string>{Name(2), "", Name(0)}));
}

TEST_F(EditLookListDlgTest, AnEmptyFirstEntryTakesTheFirstLookAndAControlNamesTheRows)
{
    const RCPtr<LControl> control = dialog->GetChild(WString(u"buttonOK"));
    // An empty first entry is replaced by the first look on offer, Name(0), and this also shows in
    // what is read back. With a control given, the labels are its own look names and not "Look
    // Index 00:".
    ASSERT_EQ(dialog->SetLookList(Looks({"", Name(1)}), control), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{Narrow(control->GetLookName(0)) + "|" + Name(0),
                                                Narrow(control->GetLookName(1)) + "|" + Name(1)}));
    ConstRCPtr<EditedLooks> result;
    ASSERT_EQ(dialog->GetLookList(result), S_OK);
    EXPECT_EQ(Names(result), (std::vector<std::string>{Name(0), Name(1)}));

    // One row: it cannot be removed.
    ASSERT_EQ(dialog->SetLookList(Looks({Name(1)}), nullptr), S_OK);
    EXPECT_FALSE(RCPtr<LButton>::Downcast(dialog->GetChild(WString(u"buttonRemoveLook")))->IsEnabled());
}

TEST_F(EditLookListDlgTest, DuplicatingRemovingAndChoosingLooksInAModalRun)
{
    ASSERT_EQ(dialog->SetLookList(Looks({Name(0), Name(1), Name(2)}), nullptr), S_OK);
    std::vector<std::string> seen;
    // The answer runs inside DoModal. It notes the state after each click in seen, which is
    // compared once the run is over.
    LDialog::SetModalAnswer([&](LDialog&) {
        // A look chosen before a click is kept by it.
        Choose(0, Name(2));
        list->SelectRows(1, -1, true);
        // The looks are now 2, 1, 2 with row 1 selected. Adding puts a copy of the selected row
        // next to it, giving 2, 1, 1, 2: four rows, with row 1 still selected.
        Click(u"buttonAddLook");
        seen.push_back(Narrow(list->GetCellText(1, 0)) + " " + Narrow(list->GetCellText(1, 1)) + " " +
                       Narrow(list->GetCellText(1, 2)) + " rows " + std::to_string(list->GetRowCount()) + " selected " +
                       std::to_string(list->GetCurrentRow()));
        // Removing row 1 gives 2, 1, 2 again, and the row that moves up to its place is selected.
        Click(u"buttonRemoveLook");
        seen.push_back("rows " + std::to_string(list->GetRowCount()) + " selected " +
                       std::to_string(list->GetCurrentRow()));
        // Now the last row goes, leaving 2, 1. The expected selection is row 0, not the new last
        // row.
        list->SelectRows(2, -1, true);
        Click(u"buttonRemoveLook");
        seen.push_back("rows " + std::to_string(list->GetRowCount()) + " selected " +
                       std::to_string(list->GetCurrentRow()));
        // Row 1 may go without a look, unlike row 0, so the list read after the run is Name(2)
        // followed by an empty entry.
        Choose(1, "< No Look Defined >");
        return LDialog::kResultOK;
    });
    ASSERT_EQ(dialog->DoModal(), LDialog::kResultOK);
    EXPECT_EQ(seen, (std::vector<std::string>{Name(2) + " " + Name(1) + " " + Name(1) + " rows 4 selected 1",
                                              "rows 3 selected 1", "rows 2 selected 0"}));
    ConstRCPtr<EditedLooks> result;
    ASSERT_EQ(dialog->GetLookList(result), S_OK);
    EXPECT_EQ(Names(result), (std::vector<std::string>{Name(2), ""}));
}

} // namespace
} // namespace ZEK::Testing
