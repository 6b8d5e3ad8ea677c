"""The colour selector panel: a named colour (a combo box whose rows show a
swatch), eight hexadecimal digits and four up-downs for red, green, blue and
alpha. The colorizer panel holds two of them, the look panel one."""

from base import DROP, drop_face
from kit import LIST_LOOKS, ROW, SKIN, Size, axis, child, edge, label, numeric, placed, row_template, scroll_bar, textbox

CLASS = "Framework.ControlEditorDialog.ColorSelectorPanel"
HEX_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.HexPanel"
RGB_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.RGBEditPanel"
SWATCHES = "Swatches"

WIDTH = 250
HEIGHT = 100
COMBO_WIDTH = WIDTH - 36


def _face_looks(skin, width):
    """The face of the named-colour combo box, `width` pixels wide: its client
    part, which takes the chosen colour, is a square at its start; the name
    follows on the field's own background, so it reads on every colour."""
    side = 16
    client = (4, 3, -(width - 4 - side), -3)
    for state, fill, edge, text in (("", "FS.P.card", "FS.P.border", "FS.P.text"),
                                    ("Focused", "FS.P.card", "FS.P.accent", "FS.P.text"),
                                    ("Disabled", "FS.P.window", "FS.P.border", "FS.P.textDisabled")):
        name = "FS.swatchFace" + state
        # The fill leaves the drop area and the frame alone: a look draws
        # its parts in an order of its own, and the arrow would go under it.
        skin.non_client_lists.append({"name": "FS.N.swatchFace" + state, "parts": [
            {"name": fill, "offsetLeft": 4 + side, "offsetTop": 3, "offsetRight": -DROP - 1, "offsetBottom": -3},
            {"name": fill, "offsetLeft": 1, "offsetTop": 1, "offsetBottom": -1, "width": 3},
            {"name": fill, "offsetLeft": 1, "offsetTop": 1, "offsetRight": -DROP - 1, "height": 2},
            {"name": fill, "offsetLeft": 1, "offsetBottom": -1, "offsetRight": -DROP - 1, "height": 2},
        ] + drop_face(edge, "FS.P.textDisabled" if state == "Disabled" else "FS.P.textSecondary")})
        skin.look(name, fill, "FS.N.swatchFace" + state, text, inset=4 + side + 6, inset_right=DROP + 4,
                  client=client)
    return ["FS.swatchFace", "FS.swatchFaceFocused", "FS.swatchFace", "FS.swatchFaceFocused",
            "FS.swatchFaceFocused", "FS.swatchFaceFocused", "FS.swatchFaceDisabled"]


def _swatch_combo(skin):
    """A combo box of named colours: each row shows its swatch in the place
    of a check box, and the face shows the colour chosen beside its name."""
    face = _face_looks(skin, COMBO_WIDTH)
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
        child("comboBoxColor", "Framework.CheckedComboBox", 0, 0, COMBO_WIDTH, 22, skin=SWATCHES, tab=0),
        child("hexPanel", HEX_PANEL, 0, 28, WIDTH, 22, tab=1),
        child("rgbPanel", RGB_PANEL, 0, 56, WIDTH, 40, tab=2),
    ])
