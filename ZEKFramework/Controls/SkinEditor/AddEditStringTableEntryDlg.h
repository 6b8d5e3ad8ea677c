// The modal dialog in which the editor adds or edits one string-table entry:
// its id (upper case, chosen among the known ids or typed), its text in the
// language chosen in the property panel, and its help text. Built from the
// editor skin's "dialogAddEditStringTableEntry"; the caller prefills it for
// an edit (SetEntry), runs it and reads the result (GetEntry). It changes no
// model object.
#pragma once

#include "ZEKFramework/Controls/SkinEditor/IdEntryDialog.h"

namespace ZEK {

class LTextBox;

class LAddEditStringTableEntryDlg : public LIdEntryDialog<LAddEditStringTableEntryDlg> {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogAddEditStringTableEntry";

    LAddEditStringTableEntryDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAddEditStringTableEntryDlg() override;

    // Finds "comboTextBoxStringTableEntryID", "textBoxStringTableEntryValue"
    // and "textBoxStringTableEntryHelp", offers the known string-table ids in
    // the id box (a typed id that is none of them becomes a row) and binds
    // the handlers. 0 (the dialog's result when the handler cannot be made).
    ZEKRESULT Initialize() override;

    // Edit mode: the title from "LABEL_EDIT_STRING_TABLE_ENTRY"; E_FAIL for
    // an empty id (after the title); else selects the id (added as a row
    // when unknown), fills text and help and returns 0.
    ZEKRESULT SetEntry(const WString& id, const WString& text, const WString& help);
    // The id box's text, the text with the escapes "\n" and "\t" made a line
    // feed and a tab, and the help as typed: 0; E_FAIL without an id box or
    // with an empty id (outs unchanged).
    ZEKRESULT GetEntry(WString& id, WString& text, WString& help) const;

private:
    RCPtr<LTextBox> mTextBox;
    RCPtr<LTextBox> mHelpBox;
};

} // namespace ZEK
