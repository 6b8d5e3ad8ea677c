// Rules shared by the editor's small entry dialogs (a string-table entry, a
// create parameter): an id typed into the id box is taken in upper case, OK
// is refused while the id is empty, and a prefilled id is selected in the id
// box or added to it.
#pragma once

#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LComboBox;
class LControl;
class LDialog;

namespace EntryDialogRules {

// "NID_TEXTBOX_VALIDATING" data (LTextValidationParams): the proposed text
// becomes its upper-case form. Other data is left alone.
void UpperCaseProposedText(const ConstRCPtr<LNotification>& notification);

// "NID_DIALOG_CLOSING" data (LCancelArgs) of dialog: cancels the closing when
// the dialog is ending with OK (1) and required is missing or has an empty
// text. Any other closing goes through.
void RefuseOkWithoutText(const LDialog& dialog, const LControl* required,
                         const ConstRCPtr<LNotification>& notification);

// Selects the combo's row whose text is text (case-sensitive), or appends a
// row with text and selects that: the selected row, or -1.
std::int32_t SelectOrAppendRow(LComboBox& combo, const WString& text);

} // namespace EntryDialogRules
} // namespace ZEK
