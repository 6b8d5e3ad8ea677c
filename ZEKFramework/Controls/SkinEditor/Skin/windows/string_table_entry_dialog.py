"""The dialog that adds or edits one string-table entry: its id, its text in
the language chosen in the property panel, and its help text."""

from kit import combobox, label, refusal, textbox

W, H = 460, 272
FIELD_X, FIELD_W = 96, 350


def contribute(skin):
    children = [
        label("labelStringTableEntryID", 12, 14, 80, text="String ID:"),
        combobox("comboTextBoxStringTableEntryID", FIELD_X, 12, FIELD_W, editable=True, tab=0),
        label("labelStringTableEntryValue", 12, 46, 80, text="Text:"),
        textbox("textBoxStringTableEntryValue", FIELD_X, 44, FIELD_W, tab=1),
        label("labelStringTableEntryEscapes", FIELD_X, 70, FIELD_W, text="Type \\n for a line break, \\t for a tab."),
        refusal(FIELD_X, 90, FIELD_W),
        label("labelStringTableEntryHelp", 12, 124, 80, text="Help:"),
        textbox("textBoxStringTableEntryHelp", FIELD_X, 122, FIELD_W, 96, tab=2),
    ]
    skin.dialog("dialogAddEditStringTableEntry", "Framework.Skinning.DialogAddEditStringTableEntry", W, H, children,
                title="Add String Table Entry",
                edit_title=("LABEL_EDIT_STRING_TABLE_ENTRY", "Edit String Table Entry"))
