"""The dialog that asks for the class, the name and the skin of a child
control."""

from kit import combobox, label, listbox, refusal, textbox

W, H = 460, 340
FIELD_X, FIELD_W = 96, 350


def contribute(skin):
    children = [
        label("labelControlClassName", 12, 14, 80, text="Class:"),
        combobox("comboTextBoxControlClassName", FIELD_X, 12, FIELD_W, editable=True, tab=0),
        label("labelControlName", 12, 46, 80, text="Name:"),
        textbox("textBoxControlName", FIELD_X, 44, FIELD_W, tab=1),
        label("labelControlNameRule", FIELD_X, 70, FIELD_W, text="Letters and digits only."),
        refusal(FIELD_X, 90, FIELD_W),
        label("labelSkinName", 12, 128, 80, text="Skin:"),
        listbox("listBoxSkinName", FIELD_X, 126, FIELD_W, 164, tab=2),
    ]
    skin.dialog("dialogAddEditChildControl", "Framework.Skinning.DialogAddEditChildControl", W, H, children,
                title="Add Child Control", edit_title=("LABEL_EDIT_CHILD_DIALOG", "Edit Child Control"))
