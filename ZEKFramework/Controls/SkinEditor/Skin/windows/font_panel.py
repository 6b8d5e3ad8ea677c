"""The font panel: an override switch per font property beside the control
that edits it, and the choice between the parent's and the application's
font for the properties left unset. Under the family a note says which
installed family draws it when that is another one."""

from kit import check, child, combobox, label, numeric, params, texts

PANEL = "Framework.ControlEditorDialog.LayoutEditPanel.FontEditPanel"
INHERITS = PANEL + ".InheritsFromPanel"

# Label column, value column.
LABEL_W = 110
VALUE_X = 120
ROW = 28
# The note under the family row.
NOTE_H = 16
# The panel's extent: the inherits row, five property rows and the note.
WIDTH = 380
HEIGHT = 32 + 5 * ROW + NOTE_H


def toggle(name, x, y, w, text, radio=False, strings=None, tab=-1):
    """A check box that keeps its state (a radio one within its panel)."""
    create = params(AUTO_VALUE_SET=True, IS_RADIO=True) if radio else params(AUTO_VALUE_SET=True)
    return check(name, x, y, w, text=text, create=create, strings=strings, tab=tab)


def contribute(skin):
    skin.control_skin(INHERITS, "Std", ["FS.group"], [
        toggle("buttonFromParent", 0, 0, 150, "From parent", radio=True, tab=0),
        toggle("buttonFromApp", 160, 0, 190, "From application", radio=True, tab=1),
    ])
    # The family row, its note, then the other rows.
    ys = [32] + [32 + NOTE_H + i * ROW for i in range(1, 5)]
    children = [child("inheritsFromPanel", INHERITS, 4, 4, 372, 22, tab=0)]
    # In the application editor the three first switches name the
    # application's font instead.
    rows = [
        ("buttonOverrideFontName", "Family", texts(LABEL_APP_FONT_NAME="App family"),
         combobox("comboBoxFont", VALUE_X, ys[0], 256, tab=2)),
        ("buttonOverrideFontStyle", "Style", texts(LABEL_APP_FONT_STYLE="App style"),
         combobox("comboBoxStyle", VALUE_X, ys[1], 256, tab=4)),
        ("buttonOverrideFontSize", "Size", texts(LABEL_APP_FONT_SIZE="App size"),
         numeric("numericUpDownFontSize", VALUE_X, ys[2], 90, tab=6)),
        ("buttonOverrideXTextOverflow", "X overflow", None, combobox("comboBoxXTextOverflow", VALUE_X, ys[3], 140, tab=9)),
        ("buttonOverrideYTextOverflow", "Y overflow", None, combobox("comboBoxYTextOverflow", VALUE_X, ys[4], 140, tab=11)),
    ]
    # Tab order: each switch before its value (the relative switch after the size).
    switch_tabs = [1, 3, 5, 8, 10]
    for i, (name, text, strings, value) in enumerate(rows):
        children.append(toggle(name, 4, ys[i] + 1, LABEL_W, text, strings=strings, tab=switch_tabs[i]))
        children.append(value)
    children.append(toggle("buttonIsRelative", VALUE_X + 100, ys[2] + 1, 130, "Relative", tab=7))
    # The panel fills the note in.
    children.append(label("labelFontSubstitute", VALUE_X + 2, ys[0] + 24, 254, NOTE_H,
                          strings=texts(LABEL_DRAWN_WITH="drawn with %s")))
    skin.panel_class(PANEL, children)
