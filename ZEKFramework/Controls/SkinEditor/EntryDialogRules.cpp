/*
 * Steers entry dialogs while text is typed and while they close. On closing, RefuseOkWithoutText
 * lets IsClosingWithOk filter the notification, then RefuseOk cancels through its LCancelArgs and
 * has ShowRefusal give the reason. Nothing is stored here: results go into the notification's data
 * or the dialog's controls.
 */
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"

#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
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

void ShowRefusal(const LControl& dialog, const WString& reason)
{
    if (const RCPtr<LControl> line = dialog.GetChild(WString(kRefusalLineName))) {
        line->SetTextIfChanged(reason);
    }
}

bool IsClosingWithOk(const LDialog& dialog, const ConstRCPtr<LNotification>& closing)
{
    // An OK result alone is not enough: without LCancelArgs there is nothing to cancel, so the
    // answer is false.
    return dialog.GetDialogResult() == LDialog::kResultOK && closing &&
           ConstRCPtr<LCancelArgs>::DynamicCast(closing->GetData());
}

void RefuseOk(const LControl& dialog, const ConstRCPtr<LNotification>& closing, const WString& reason, LControl* field)
{
    const auto args = ConstRCPtr<LCancelArgs>::DynamicCast(closing ? closing->GetData() : nullptr);
    // A closing that cannot be cancelled shows no reason and moves no focus.
    if (!args) {
        return;
    }
    args->SetCancel(true);
    ShowRefusal(dialog, reason);
    // A click on OK took the keyboard to the button: it goes back to what
    // is to be typed again.
    if (field && !field->ContainsFocus() && field->IsEnabled() && field->IsVisible()) {
        field->RequestFocus(true);
    }
}

void RefuseOkWithoutText(const LDialog& dialog, LControl* required, const ConstRCPtr<LNotification>& notification,
                         const WString& reason)
{
    if (!IsClosingWithOk(dialog, notification)) {
        return;
    }
    // A missing field is refused like an empty one; RefuseOk then gets null and leaves the focus
    // alone.
    if (!required || required->GetText().IsEmpty()) {
        RefuseOk(dialog, notification, reason, required);
    }
}

WString DescribeUnsafeName(const WString& subject, const WString& name)
{
    // Compares the whole name, so "..a" passes here.
    if (name == u"." || name == u"..") {
        return FormatEditorText(WString(u"%s cannot be \"%s\": files are named after it."), {subject, name});
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const WChar c = name.GetAt(i);
        if (c == u'/' || c == u'\\') {
            const WChar held[] = {c, 0};
            return FormatEditorText(WString(u"%s cannot hold \"%s\": files are named after it."),
                                    {subject, WString(held)});
        }
        // A space (0x20) passes; a tab (0x09) is refused.
        if (c < 0x20 || c == 0x7F) {
            return FormatEditorText(WString(u"%s cannot hold control characters: files are named after it."),
                                    {subject});
        }
    }
    return WString();
}

std::int32_t SelectOrAppendRow(LComboBox& combo, const WString& text)
{
    const RCPtr<LListBox> list = combo.GetListBox();
    std::int32_t row = list ? list->SelectItemByText(text, -1, true) : -1;
    // Appends at the row count: with three rows, the new one goes in at index 3.
    if (row < 0) {
        row = combo.InsertItem(list ? list->GetItemCount() : 0, LStringableString::Create(text));
        if (row < 0) {
            return -1;
        }
    }
    // Found rows come through here too, since the search ran on the list box and not on the combo.
    return combo.SetSelectedIndex(row);
}

} // namespace ZEK::EntryDialogRules
