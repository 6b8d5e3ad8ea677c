"""The colour selector panel: a named colour (a combo box whose rows show a
swatch), eight hexadecimal digits and four up-downs for red, green, blue and
alpha. The colorizer panel holds two of them, the look panel one."""

from kit import SKIN, button, child, fill, label, numeric, textbox

CLASS = "Framework.ControlEditorDialog.ColorSelectorPanel"
HEX_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.HexPanel"
RGB_PANEL = "Framework.ControlEditorDialog.ColorSelectorPanel.RGBEditPanel"
SWATCHES = "Swatches"

WIDTH = 250
HEIGHT = 100


def below(control, sibling, gap=4):
    """Places control `gap` pixels below its sibling `sibling`, so that it
    follows the sibling as that opens and closes."""
    position = control["layout"]["yPlacement"]["position"]
    position.update({"reference": sibling, "relOffset": 1.0, "absOffset": gap})
    return control


def collapsible(control):
    """Lets control close to nothing and open to its full height on the
    vertical axis (the timed expand and collapse)."""
    placement = control["layout"]["yPlacement"]
    placement["maxSize"]["absOffset"] = placement["size"]["absOffset"]
    return control


def _framework_controls(skin):
    """The skins of the framework controls the colour panels use, for as long
    as the shared base does not define them."""
    def missing(cls, name=SKIN):
        return (cls, name) not in skin.controls

    field = ["FS.field", "FS.field", "FS.field", "FS.fieldFocused", "FS.fieldFocused", "FS.fieldFocused",
             "FS.buttonDisabled", "FS.field", "FS.field", "FS.labelDisabled", "FS.rowSelected", "FS.rowSelected"]
    if missing("Framework.TextBox"):
        skin.control_skin("Framework.TextBox", SKIN, field)
    if missing("Framework.NumericUpDown"):
        skin.control_skin("Framework.NumericUpDown", SKIN, ["FS.window"], [
            textbox("textBox", 0, 0, fill(18), 22, tab=0),
            button("buttonUp", 0, 0, 18, 11, text="+", right=True),
            button("buttonDown", 0, 11, 18, 11, text="-", right=True),
        ])
    rows = ["FS.row"] * 7 + ["FS.rowSelected"] * 7
    if missing("Framework.ListBoxItem"):
        skin.control_skin("Framework.ListBoxItem", SKIN, rows)
    if missing("Framework.ListBox"):
        skin.control_skin("Framework.ListBox", SKIN, ["FS.swatch"] * 3, [_template_row("Framework.ListBoxItem")])
    if missing("Framework.ComboBox"):
        skin.control_skin("Framework.ComboBox", SKIN, ["FS.field"] * 4 + ["FS.fieldFocused"] * 2 + ["FS.buttonDisabled"],
                          [_drop_down_list("Framework.ListBox", SKIN)])


def _template_row(cls, skin_name=SKIN):
    row = child("templateItem", cls, 0, 0, 0, 20, skin=skin_name, tab=0)
    row["layout"]["xPlacement"]["size"] = {"reference": "client", "relOffset": 1.0, "absOffset": 0}
    return row


def _drop_down_list(cls, skin_name, height=180):
    """The list a combo box opens below its face, as wide as the face."""
    rows = child("listBox", cls, 0, 0, 0, height, skin=skin_name, tab=0)
    layout = rows["layout"]
    layout["clip"] = False
    layout["xPlacement"]["position"]["reference"] = "parent"
    layout["xPlacement"]["size"] = {"reference": "parent", "relOffset": 1.0, "absOffset": 0}
    layout["yPlacement"]["position"].update({"reference": "parent", "relOffset": 1.0, "absOffset": 0})
    return rows


def _swatch_combo(skin):
    """A combo box of named colours: each row shows its swatch in the place
    of a check box, and the face shows the colour chosen."""
    face = ["FS.field"] * 4 + ["FS.fieldFocused"] * 2 + ["FS.buttonDisabled"]
    skin.control_skin("Framework.CheckedComboBox", SWATCHES, face * 2,
                      [_drop_down_list("Framework.CheckedListBox", SWATCHES)])
    skin.control_skin("Framework.CheckedListBox", SWATCHES, ["FS.swatch"] * 3,
                      [_template_row("Framework.CheckedListBoxItem", SWATCHES)])
    rows = ["FS.swatchRow"] * 7 + ["FS.swatchRowSelected"] * 7
    skin.control_skin("Framework.CheckedListBoxItem", SWATCHES, rows,
                      [child("checkBox", "Framework.Button", 4, 2, 16, 16, skin=SWATCHES)])
    skin.control_skin("Framework.Button", SWATCHES, ["FS.swatch"] * 14)
    skin.look("FS.swatchRow", "FS.P.card", text_part="FS.P.text", inset=26)
    skin.look("FS.swatchRowSelected", "FS.P.selection", text_part="FS.P.text", inset=26)


def contribute(skin):
    _framework_controls(skin)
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
        child("comboBoxColor", "Framework.CheckedComboBox", 0, 0, WIDTH - 36, 22, skin=SWATCHES, tab=0),
        child("hexPanel", HEX_PANEL, 0, 28, WIDTH, 22, tab=1),
        child("rgbPanel", RGB_PANEL, 0, 56, WIDTH, 40, tab=2),
    ])
