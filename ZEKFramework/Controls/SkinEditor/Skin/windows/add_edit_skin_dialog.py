"""The dialog that asks for an application skin's name and suffixes."""

from kit import label, refusal, textbox

WIDTH, HEIGHT = 400, 170


def contribute(skin):
    children = [
        label("labelSkinName", 12, 14, 112, text="Skin name:"),
        textbox("textBoxSkinName", 130, 12, 258, tab=0),
        label("labelSkinSuffixes", 12, 46, 112, text="Suffixes:"),
        textbox("textBoxSkinSuffixes", 130, 44, 258, tab=1),
        label("labelSuffixHint", 130, 70, 258, text="Separate suffixes with \".\", e.g. Dark.Large"),
        refusal(12, 94, 376),
    ]
    skin.dialog("dialogAddEditSkin", "Framework.Skinning.DialogAddEditSkin", WIDTH, HEIGHT, children,
                title="Add Skin", edit_title=("LABEL_EDIT_SKIN_DIALOG", "Edit Skin"))
