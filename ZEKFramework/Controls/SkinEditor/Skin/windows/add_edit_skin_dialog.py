"""The dialog that asks for an application skin's name and suffixes."""

from kit import button, label, textbox, texts

WIDTH, HEIGHT = 400, 150


def contribute(skin):
    children = [
        label("labelSkinName", 12, 14, 112, text="Skin name:"),
        textbox("textBoxSkinName", 130, 12, 258, tab=0),
        label("labelSkinSuffixes", 12, 46, 112, text="Suffixes:"),
        textbox("textBoxSkinSuffixes", 130, 44, 258, tab=1),
        label("labelSuffixHint", 130, 70, 258, text="Separate suffixes with \".\", e.g. Dark.Large"),
        button("buttonOK", WIDTH - 184, HEIGHT - 36, 80, 24, text="OK", tab=2),
        button("buttonCancel", WIDTH - 92, HEIGHT - 36, 80, 24, text="Cancel", tab=3),
    ]
    skin.window("dialogAddEditSkin", "Framework.Skinning.DialogAddEditSkin", WIDTH, HEIGHT, children,
                title="Add Skin")
    skin.top_level[-1]["stringTable"] += texts(LABEL_EDIT_SKIN_DIALOG="Edit Skin")
