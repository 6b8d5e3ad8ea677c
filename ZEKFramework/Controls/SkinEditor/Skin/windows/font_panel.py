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
# The panel's extent: the inherits row and five property rows.
WIDTH = 380
HEIGHT = 32 + 5 * ROW


def toggle(name, x, y, w, text, radio=False, strings=None, tab=-1):
    """A check box that keeps its state (a radio one within its panel)."""
    create = params(AUTO_VALUE_SET=True, IS_RADIO=True) if radio else params(AUTO_VALUE_SET=True)
    return check(name, x, y, w, text=text, create=create, strings=strings, tab=tab)


def contribute(skin):
    skin.control_skin(INHERITS, "Std", ["FS.group"], [
        toggle("buttonFromParent", 0, 0, 150, "From parent", radio=True, tab=0),
        toggle("buttonFromApp", 160, 0, 190, "From application", radio=True, tab=1),
    ])
    y = 32
    children = [child("inheritsFromPanel", INHERITS, 4, 4, 372, 22, tab=0)]
    # In the application editor the three first switches name the
    # application's font instead.
    rows = [
        ("buttonOverrideFontName", "Family", texts(LABEL_APP_FONT_NAME="App family"),
         combobox("comboBoxFont", VALUE_X, y, 256, tab=2)),
        ("buttonOverrideFontStyle", "Style", texts(LABEL_APP_FONT_STYLE="App style"),
         combobox("comboBoxStyle", VALUE_X, y + ROW, 256, tab=4)),
        ("buttonOverrideFontSize", "Size", texts(LABEL_APP_FONT_SIZE="App size"),
         numeric("numericUpDownFontSize", VALUE_X, y + 2 * ROW, 90, tab=6)),
        ("buttonOverrideXTextOverflow", "X overflow", None, combobox("comboBoxXTextOverflow", VALUE_X, y + 3 * ROW, 140, tab=9)),
        ("buttonOverrideYTextOverflow", "Y overflow", None, combobox("comboBoxYTextOverflow", VALUE_X, y + 4 * ROW, 140, tab=11)),
    ]
    # Tab order: each switch before its value (the relative switch after the size).
    switch_tabs = [1, 3, 5, 8, 10]
    for i, (name, text, strings, value) in enumerate(rows):
        children.append(toggle(name, 4, y + i * ROW + 1, LABEL_W, text, strings=strings, tab=switch_tabs[i]))
        children.append(value)
    children.append(toggle("buttonIsRelative", VALUE_X + 100, y + 2 * ROW + 1, 130, "Relative", tab=7))
    skin.panel_class(PANEL, children)
