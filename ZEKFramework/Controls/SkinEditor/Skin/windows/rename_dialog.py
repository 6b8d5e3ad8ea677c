"""The dialog that renames a skin, control class, look, visual part or
non-client list, and for a skin offers to branch instead."""

from kit import check, label, params, refusal, textbox

WIDTH, HEIGHT = 400, 224


def mode(name, y, text, tab):
    # One radio group: a click turns the pressed mode on and the others off.
    return check(name, 130, y, 258, 20, text=text, create=params(AUTO_VALUE_SET=True, IS_RADIO=True), tab=tab)


def contribute(skin):
    children = [
        label("labelCurrentSkinName", 12, 14, 112, text="Current name:"),
        textbox("textBoxCurrentSkinName", 130, 12, 258, tab=-1),
        label("labelNewSkinName", 12, 46, 112, text="New name:"),
        textbox("textBoxNewSkinName", 130, 44, 258, tab=0),
        refusal(12, 72, 376),
        mode("buttonRenameAllInstances", 108, "Rename all instances", 1),
        mode("buttonBranchToNewSkin", 132, "Branch to a new skin", 2),
        mode("buttonBranchAndRevertAllOthers", 156, "Branch and revert all others", 3),
    ]
    skin.dialog("dialogRenameSkin", "Framework.Skinning.DialogRenameSkin", WIDTH, HEIGHT, children, title="Rename")
