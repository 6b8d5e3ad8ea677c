"""The font panel: an override switch per font property beside the control
that edits it, and the choice between the parent's and the application's
font for the properties left unset."""

from kit import check, child, combobox, numeric, params, texts

PANEL = "Framework.ControlEditorDialog.LayoutEditPanel.FontEditPanel"
INHERITS = PANEL + ".InheritsFromPanel"

# Label column, value column.
LABEL_W = 110
VALUE_X = 120
ROW = 28


def toggle(name, x, y, w, text, radio=False, strings=None):
    """A check box that keeps its state (a radio one within its panel)."""
    create = params(AUTO_VALUE_SET=True, IS_RADIO=True) if radio else params(AUTO_VALUE_SET=True)
    return check(name, x, y, w, text=text, create=create, strings=strings)


def contribute(skin):
    skin.control_skin(INHERITS, "Std", ["FS.group"], [
        toggle("buttonFromParent", 0, 0, 150, "From parent", radio=True),
        toggle("buttonFromApp", 160, 0, 190, "From application", radio=True),
    ])
    y = 32
    children = [child("inheritsFromPanel", INHERITS, 4, 4, 372, 22)]
    # In the application editor the three first switches name the
    # application's font instead.
    rows = [
        ("buttonOverrideFontName", "Family", texts(LABEL_APP_FONT_NAME="App family"),
         combobox("comboBoxFont", VALUE_X, y, 256)),
        ("buttonOverrideFontStyle", "Style", texts(LABEL_APP_FONT_STYLE="App style"),
         combobox("comboBoxStyle", VALUE_X, y + ROW, 256)),
        ("buttonOverrideFontSize", "Size", texts(LABEL_APP_FONT_SIZE="App size"),
         numeric("numericUpDownFontSize", VALUE_X, y + 2 * ROW, 90)),
        ("buttonOverrideXTextOverflow", "X overflow", None, combobox("comboBoxXTextOverflow", VALUE_X, y + 3 * ROW, 140)),
        ("buttonOverrideYTextOverflow", "Y overflow", None, combobox("comboBoxYTextOverflow", VALUE_X, y + 4 * ROW, 140)),
    ]
    for i, (name, text, strings, value) in enumerate(rows):
        children.append(toggle(name, 4, y + i * ROW + 1, LABEL_W, text, strings=strings))
        children.append(value)
    children.append(toggle("buttonIsRelative", VALUE_X + 100, y + 2 * ROW + 1, 130, "Relative"))
    skin.panel_class(PANEL, children)
