"""The colour selector panel: a named colour (a combo box whose rows show a
swatch), eight hexadecimal digits and four up-downs for red, green, blue and
alpha. The colorizer panel holds two of them, the look panel one."""

from base import DROP
from kit import LIST_LOOKS, ROW, SKIN, Size, axis, child, edge, label, numeric, placed, row_template, scroll_bar, textbox

CLASS = "Framework.ControlEditorDialog.ColorSelectorPanel"
HEX_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.HexPanel"
RGB_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.RGBEditPanel"
SWATCHES = "Swatches"

WIDTH = 250
HEIGHT = 100


# The combo box of named colours, and the swatch on its face.
COMBO_W = WIDTH - 36
FACE_SWATCH_W = 24


def _face_frame(skin, name, frame, fill):
    """The frame of a swatch face in the part frame, its drop strip, and its
    ground in the part fill around the swatch. The parts do not overlap one
    another nor the swatch (the client part, drawn first), so no drawing
    order matters, and every point of the face takes a click."""
    swatch_right = 3 + FACE_SWATCH_W
    parts = [
        {"name": frame, "offsetLeft": 0, "offsetTop": 0, "offsetRight": 0, "height": 1},
        {"name": frame, "offsetLeft": 0, "offsetBottom": 0, "offsetRight": 0, "height": 1},
        {"name": frame, "offsetLeft": 0, "offsetTop": 1, "offsetBottom": -1, "width": 1},
        {"name": frame, "offsetRight": 0, "offsetTop": 1, "offsetBottom": -1, "width": 1},
        {"name": "FS.P.dropStrip", "offsetRight": -1, "offsetTop": 1, "offsetBottom": -1, "width": DROP - 1},
        {"name": fill, "offsetLeft": 1, "offsetTop": 1, "offsetBottom": -1, "width": 2},
        {"name": fill, "offsetLeft": 3, "offsetTop": 1, "width": FACE_SWATCH_W, "height": 2},
        {"name": fill, "offsetLeft": 3, "offsetBottom": -1, "width": FACE_SWATCH_W, "height": 2},
        {"name": fill, "offsetLeft": swatch_right, "offsetTop": 1, "offsetRight": -DROP, "offsetBottom": -1},
    ]
    skin.non_client_lists.append({"name": name, "parts": parts})


def _face_look(skin, name, frame, fill, text_part):
    """A face whose client part is a swatch at its left, which the panel
    fills with the colour chosen: the colour's name beside it stays on the
    face's own ground, readable whatever the colour."""
    _face_frame(skin, name.replace("FS.", "FS.N."), frame, fill)
    skin.look(name, "FS.P.card", name.replace("FS.", "FS.N."), text_part, inset=FACE_SWATCH_W + 8)
    skin.looks[-1]["clientPart"].update(offsetLeft=3, offsetTop=3, offsetBottom=-3,
                                        offsetRight=-(COMBO_W - 3 - FACE_SWATCH_W))


def _swatch_combo(skin):
    """A combo box of named colours: each row shows its swatch in the place
    of a check box, and the face shows the colour chosen."""
    _face_look(skin, "FS.swatchFace", "FS.P.border", "FS.P.card", "FS.P.text")
    _face_look(skin, "FS.swatchFaceFocused", "FS.P.accent", "FS.P.card", "FS.P.text")
    _face_look(skin, "FS.swatchFaceDisabled", "FS.P.border", "FS.P.window", "FS.P.textDisabled")
    face = ["FS.swatchFace", "FS.swatchFaceFocused", "FS.swatchFace", "FS.swatchFaceFocused", "FS.swatchFaceFocused",
            "FS.swatchFaceFocused", "FS.swatchFaceDisabled"]
    drop_list = placed("listBox", "Framework.CheckedListBox", axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)),
                       axis(edge("parent", 1.0, 0), 9 * ROW + 2), skin=SWATCHES, clip=False, tab=0)
    skin.control_skin("Framework.CheckedComboBox", SWATCHES, face * 2, [drop_list])
    skin.control_skin("Framework.CheckedListBox", SWATCHES, LIST_LOOKS,
                      [row_template("Framework.CheckedListBoxItem", SWATCHES), scroll_bar()])
    rows = ["FS.swatchRow"] * 7 + ["FS.swatchRowSelected"] * 7
    skin.control_skin("Framework.CheckedListBoxItem", SWATCHES, rows, [
        placed("checkBox", "Framework.Button", axis(edge("parent", 0.0, 4), 16),
               axis(edge("parent", 0.0, (ROW - 16) // 2), 16), skin=SWATCHES)])
    skin.control_skin("Framework.Button", SWATCHES, ["FS.swatch"] * 14)
    skin.look("FS.swatchRow", "FS.P.card", text_part="FS.P.text", inset=26)
    skin.look("FS.swatchRowSelected", "FS.P.selection", text_part="FS.P.text", inset=26)


def contribute(skin):
    _swatch_combo(skin)

    skin.control_skin(HEX_PANEL, SKIN, ["FS.window"], [
        label("labelHex", 0, 0, 110, 22, text="Hex (AARRGGBB):"),
        textbox("textBox", 114, 0, 100, 22, tab=0),
    ])
    channels = []
    for i, (name, text) in enumerate((("R", "Red"), ("G", "Green"), ("B", "Blue"), ("A", "Alpha"))):
        channels.append(label("label" + name, i * 62, 0, 58, 16, text=text))
        channels.append(numeric("numericUpDown" + name, i * 62, 18, 58, 22, tab=i))
    skin.control_skin(RGB_PANEL, SKIN, ["FS.window"], channels)

    skin.panel_class(CLASS, [
        child("comboBoxColor", "Framework.CheckedComboBox", 0, 0, COMBO_W, 22, skin=SWATCHES, tab=0),
        child("hexPanel", HEX_PANEL, 0, 28, WIDTH, 22, tab=1),
        child("rgbPanel", RGB_PANEL, 0, 56, WIDTH, 40, tab=2),
    ])
