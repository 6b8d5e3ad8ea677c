#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"

#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

namespace ZEK::EntryDialogRules {

void UpperCaseProposedText(const ConstRCPtr<LNotification>& notification)
{
    const auto params =
        ConstRCPtr<LTextValidationParams>::DynamicCast(notification ? notification->GetData() : nullptr);
    if (params) {
        params->SetText(params->GetText().ToUpper());
    }
}

void RefuseOkWithoutText(const LDialog& dialog, const LControl* required, const ConstRCPtr<LNotification>& notification)
{
    const auto args = ConstRCPtr<LCancelArgs>::DynamicCast(notification ? notification->GetData() : nullptr);
    if (!args || dialog.GetDialogResult() != LDialog::kResultOK) {
        return;
    }
    if (!required || required->GetText().IsEmpty()) {
        args->SetCancel(true);
    }
}

std::int32_t SelectOrAppendRow(LComboBox& combo, const WString& text)
{
    const RCPtr<LListBox> list = combo.GetListBox();
    std::int32_t row = list ? list->SelectItemByText(text, -1, true) : -1;
    if (row < 0) {
        row = combo.InsertItem(list ? list->GetItemCount() : 0, LStringableString::Create(text));
        if (row < 0) {
            return -1;
        }
    }
    return combo.SetSelectedIndex(row);
}

} // namespace ZEK::EntryDialogRules
