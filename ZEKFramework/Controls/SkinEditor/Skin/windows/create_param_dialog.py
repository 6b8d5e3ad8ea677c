"""The dialog that adds or edits one create parameter of a control: its name,
its type and its value, entered in the control that suits the type. The four
value controls share one place; the dialog shows the one of the chosen type."""

from kit import combobox, label, numeric, refusal, textbox, texts

W, H = 460, 184
FIELD_X, FIELD_W = 96, 350
VALUE_Y = 76


def contribute(skin):
    children = [
        label("labelParamID", 12, 14, 80, text="Name:"),
        combobox("comboTextBoxParamID", FIELD_X, 12, FIELD_W, editable=True, tab=0),
        label("labelCreateParamType", 12, 46, 80, text="Type:"),
        combobox("comboBoxCreateParamType", FIELD_X, 44, 160, tab=1),
        label("labelParamValue", 12, VALUE_Y + 2, 80, text="Value:"),
        # Row 0 means false, every other row true.
        combobox("comboBoxParamValue", FIELD_X, VALUE_Y, 160, tab=2,
                 strings=texts(**{"ITEM.0": "False", "ITEM.1": "True"})),
        numeric("numericUpDownParamValueInt", FIELD_X, VALUE_Y, 160, tab=2),
        numeric("numericUpDownParamValueReal", FIELD_X, VALUE_Y, 160, tab=2),
        textbox("textBoxParamValue", FIELD_X, VALUE_Y, FIELD_W, tab=2),
        refusal(FIELD_X, VALUE_Y + 28, FIELD_W),
    ]
    skin.dialog("dialogAddEditCreateParam", "Framework.Skinning.DialogAddEditCreateParam", W, H, children,
                title="Add Create Parameter", edit_title=("LABEL_EDIT_CREATE_PARAM", "Edit Create Parameter"))
