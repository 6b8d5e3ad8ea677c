"""The application editor's skins page: the application skins in a two-column
list (name, suffixes) with the add, edit, remove and load buttons at its
right."""

from kit import BAR, button, multicolumn

PANEL = "Framework.DiaplogAppSkinEditor.SkinsPanel"
W, H = 384, 260
LIST_W = 264
BUTTON_X = LIST_W + 16
BUTTON_W = W - BUTTON_X - 8


def contribute(skin):
    skin.panel_class(PANEL, [
        multicolumn("multiColumnListBox", 8, 8, LIST_W, H - 16, widths=[150, LIST_W - 150 - BAR], tab=0),
        button("buttonAddSkin", BUTTON_X, 8, BUTTON_W, text="Add...", tab=1),
        button("buttonEditSkin", BUTTON_X, 40, BUTTON_W, text="Edit...", tab=2),
        button("buttonRemoveSkin", BUTTON_X, 72, BUTTON_W, text="Remove", tab=3),
        button("buttonLoadSelectedSkin", BUTTON_X, 120, BUTTON_W, text="Load", tab=4),
    ])
