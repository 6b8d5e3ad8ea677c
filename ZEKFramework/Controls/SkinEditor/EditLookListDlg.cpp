/*
 * Turns a look list into rows of a two-column list box and back, with the rows as the only working
 * copy in between. SetLookList writes a label and a choice of look names per entry, GetLookList
 * builds new descriptors from the names shown, and a click on add or remove runs both around one
 * change to a temporary list. Initialize has to come first, since it finds the list box both
 * directions use; without that box, loading shows nothing and reading gives an empty list.
 */
#include "ZEKFramework/Controls/SkinEditor/EditLookListDlg.h"

#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/ObjectBase/TaggableStringList.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

LEditLookListDlg::LEditLookListDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl<LEditLookListDlg, LDialog>(parent, name)
{
}

LEditLookListDlg::~LEditLookListDlg() = default;

ZEKRESULT LEditLookListDlg::Initialize()
{
    const ZEKRESULT result = LDialog::Initialize();
    if (FAILED(result)) {
        return result;
    }
    Handler& handler = CreateNotificationHandler();
    mAddButton = SkinEditor::ChildAs<LButton>(this, u"buttonAddLook");
    mRemoveButton = SkinEditor::ChildAs<LButton>(this, u"buttonRemoveLook");
    mList = SkinEditor::ChildAs<LMultiColumnListBox>(this, u"multiColumnListBoxLooksLookNames");
    for (const RCPtr<LButton>& button : {mAddButton, mRemoveButton}) {
        if (button) {
            handler.RegisterForNotification(&LEditLookListDlg::OnButtonClick,
                                            ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
        }
    }
    return result;
}

ZEKRESULT LEditLookListDlg::SetLookList(const ConstRCPtr<LookList>& looks, const ConstRCPtr<LControl>& control)
{
    mControl = control;
    if (!mList) {
        return S_OK;
    }
    const RCPtr<LEditLookListDlg> self(this);
    mList->RemoveAllRows();
    WStringArray names;
    LLookDescriptorBase::GetAllNames(names, false);
    // The "no look" text takes position 0, so the first real look name is at position 1; the
    // handling of row 0 below relies on this.
    names.InsertAt(0, WString(kNoLookText));
    const std::uint32_t count = looks ? looks->GetCount() : 0;
    mList->SetRowCount(static_cast<std::int32_t>(count));
    // Runs from the last entry down to 0; testing before the decrement keeps the unsigned index
    // from wrapping. With three entries it visits 2, 1, 0, and with none it does not run.
    for (std::uint32_t i = count; i-- > 0;) {
        const WString label = mControl ? mControl->GetLookName(i) : WString::Format(u"Look Index %02u:", i);
        const RCPtr<LLookDescriptor>& look = *looks->GetAt(i);
        WString name = look && look->GetBase() ? look->GetBase()->GetName() : WString(kNoLookText);
        const RCPtr<TaggableList> options = MakeTaggableStringList(names);
        if (i == 0) {
            // Index 0 always has a look: without one it shows the first.
            options->RemoveAt(0, 1);
            // Only this row's option list lost its first element. The shared names array still has
            // the "no look" text at 0, so its element 1 is the first real look, or the name stays
            // empty when no look exists.
            if (name == WString(kNoLookText)) {
                name = names.GetCount() > 1 ? *names.GetAt(1) : WString();
            }
        }
        // The text the cell shows and the option its combo box preselects.
        options->SetName(name);
        options->SetTag(LStringableString::Create(name));
        Array<ConstRCPtr<LRefCountedObject>> cells;
        cells.Add(LStringableString::Create(label));
        cells.Add(ConstRCPtr<LRefCountedObject>(options.Get()));
        mList->SetRowData(static_cast<std::int32_t>(i), cells);
    }
    if (count > 0) {
        mList->SelectRows(0, -1, true);
    }
    EditorPanels::Enable(mRemoveButton.Get(), count > 1);
    return S_OK;
}

ZEKRESULT LEditLookListDlg::GetLookList(ConstRCPtr<LookList>& out) const
{
    if (!out) {
        out = ConstRCPtr<LookList>(new LookList(0, 0));
    }
    LookList& list = *ConstCastRawPointer(out);
    list.Clear();
    const std::int32_t rows = mList ? mList->GetRowCount() : 0;
    for (std::int32_t row = 0; row < rows; ++row) {
        const WString text = mList->GetCellText(1, row);
        // The name is the only link back to a look: whatever else the loaded entry held is not
        // carried over.
        const ConstRCPtr<LLookDescriptorBase> base =
            text == WString(kNoLookText) ? nullptr : LLookDescriptorBase::FindByName(text, true);
        list.Add(ConstCastRCPtr(LLookDescriptor::Create(base)));
    }
    return S_OK;
}

ZEKRESULT LEditLookListDlg::OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>&)
{
    const RCPtr<LEditLookListDlg> self(this);
    const bool add = EditorPanels::IsFrom(distributorRCPtr, mAddButton.Get());
    const bool remove = !add && EditorPanels::IsFrom(distributorRCPtr, mRemoveButton.Get());
    // Read before the rebuild below, which removes all rows and selects row 0.
    const std::int32_t row = mList ? mList->GetCurrentRow() : -1;
    if ((!add && !remove) || row < 0) {
        return 1;
    }
    // The rows are rebuilt from the names shown, so names chosen before the
    // click are kept.
    ConstRCPtr<LookList> looks;
    GetLookList(looks);
    LookList& list = *ConstCastRawPointer(looks);
    const auto index = static_cast<std::uint32_t>(row);
    if (add) {
        // The same descriptor stands in the temporary list twice, which is harmless because
        // SetLookList reads just its name. With rows A, B, C and row 1 current, the result is A,
        // B, B, C.
        const RCPtr<LLookDescriptor> duplicate = *list.GetAt(index);
        list.InsertAt(index, duplicate);
    } else {
        list.RemoveAt(index, 1);
    }
    // Labels belong to positions and not to looks, so all rows are written again: after an
    // insertion a look appears beside the label of the next index. This also sets the remove
    // button from the new count.
    SetLookList(looks, mControl);
    mList->SelectRows(row, -1, true);
    return 1;
}

} // namespace ZEK
