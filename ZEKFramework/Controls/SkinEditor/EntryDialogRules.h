// Rules shared by the editor's small entry dialogs (a string-table entry, a
// create parameter, a skin's or a control's name): an id typed into the id
// box is taken in upper case, OK is refused while the id is empty, and a
// prefilled id is selected in the id box or added to it. A dialog that
// refuses what was typed says why on its refusal line ("labelRefusal"), and
// a refused OK leaves the keyboard in the field that holds the refused text.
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

// The child of an entry dialog that says why it refuses what was typed.
inline constexpr const WChar* kRefusalLineName = u"labelRefusal";

// Shows reason on the refusal line of dialog; the empty text empties it.
// Nothing without the line.
void ShowRefusal(const LControl& dialog, const WString& reason);
// Whether closing (the data of "NID_DIALOG_CLOSING") ends dialog with OK.
bool IsClosingWithOk(const LDialog& dialog, const ConstRCPtr<LNotification>& closing);
// Cancels the closing of dialog (LCancelArgs of "NID_DIALOG_CLOSING"), says
// reason on its refusal line and gives field, the one holding what is
// refused, the keyboard (when it can take it), so the person types on there.
void RefuseOk(const LControl& dialog, const ConstRCPtr<LNotification>& closing, const WString& reason, LControl* field);

// "NID_DIALOG_CLOSING" data (LCancelArgs) of dialog: cancels the closing when
// the dialog is ending with OK (1) and required is missing or has an empty
// text, saying reason (RefuseOk). Any other closing goes through.
void RefuseOkWithoutText(const LDialog& dialog, LControl* required, const ConstRCPtr<LNotification>& notification,
                         const WString& reason);

// Why name, typed for subject (the beginning of a sentence: "The skin
// name", "A suffix"), cannot name a file as a person's names do: it is "."
// or "..", or holds "/", "\" or a control character; the empty text when it
// can (an empty name too: the callers say what it lacks).
WString DescribeUnsafeName(const WString& subject, const WString& name);

// Selects the combo's row whose text is text (case-sensitive), or appends a
// row with text and selects that: the selected row, or -1.
std::int32_t SelectOrAppendRow(LComboBox& combo, const WString& text);

} // namespace EntryDialogRules
} // namespace ZEK
