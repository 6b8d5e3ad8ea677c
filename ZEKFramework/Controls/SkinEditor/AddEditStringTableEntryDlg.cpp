/*
 * Moves one string-table entry between the caller and three boxes: id, text and help. Initialize
 * finds the boxes, SetEntry fills them for an edit, and GetEntry reads them back. Only the text is
 * converted on the way out, where typed escapes become control characters; id and help are
 * returned as they stand.
 */
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Controls/TextBox.h"

#include <string>

namespace ZEK {

namespace {

// The two-character escapes a person types for a line break and a tab.
WString UnescapeEntryText(const WString& typed)
{
    std::u16string text(typed.GetString(), static_cast<std::size_t>(typed.GetLength()));
    // One pass over the whole text for each escape. A typed a\tb, four characters, becomes three.
    // A backslash at the end or before another letter stays. Of two backslashes followed by n, the
    // first stays and the second forms the line feed with the n.
    for (const auto& [letter, replacement] : {std::pair{u'n', u'\n'}, std::pair{u't', u'\t'}}) {
        std::u16string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == letter) {
                out += replacement;
                // Skips the letter, which the replacement has already covered.
                ++i;
            } else {
                out += text[i];
            }
        }
        text = std::move(out);
    }
    return WString(std::u16string_view(text));
}

} // namespace

LAddEditStringTableEntryDlg::LAddEditStringTableEntryDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LIdEntryDialog(parent, name)
{
}

LAddEditStringTableEntryDlg::~LAddEditStringTableEntryDlg()
{
    mHelpBox = nullptr;
    mTextBox = nullptr;
}

ZEKRESULT LAddEditStringTableEntryDlg::Initialize()
{
    InitializeIdEntry(u"comboTextBoxStringTableEntryID", LStringTable::GetKnownIds(), u"Type or choose a string ID.");
    mTextBox = RCPtr<LTextBox>::Downcast(GetChild(u"textBoxStringTableEntryValue"));
    mHelpBox = RCPtr<LTextBox>::Downcast(GetChild(u"textBoxStringTableEntryHelp"));
    if (mHelpBox) {
        mHelpBox->SetIgnoreUpDownKeys(true);
    }
    return S_OK;
}

ZEKRESULT LAddEditStringTableEntryDlg::SetEntry(const WString& id, const WString& text, const WString& help)
{
    SetText(GetStringTableText(u"LABEL_EDIT_STRING_TABLE_ENTRY"));
    // Leaves the three boxes untouched when the id is refused.
    if (id.IsEmpty()) {
        return E_FAIL;
    }
    if (mIdBox) {
        EntryDialogRules::SelectOrAppendRow(*mIdBox, id);
    }
    if (mTextBox) {
        mTextBox->SetText(text);
    }
    if (mHelpBox) {
        mHelpBox->SetText(help);
    }
    return S_OK;
}

ZEKRESULT LAddEditStringTableEntryDlg::GetEntry(WString& id, WString& text, WString& help) const
{
    if (!mIdBox || mIdBox->GetText().IsEmpty()) {
        return E_FAIL;
    }
    id = mIdBox->GetText();
    // A line feed already in the box passes through unchanged, since only a backslash with its
    // letter is replaced.
    text = UnescapeEntryText(mTextBox ? mTextBox->GetText() : WString());
    help = mHelpBox ? mHelpBox->GetText() : WString();
    return S_OK;
}

} // namespace ZEK
