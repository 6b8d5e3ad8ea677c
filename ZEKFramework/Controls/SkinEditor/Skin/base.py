"""The editor's colours, looks and the skins of the framework controls its
windows use. The colours are the updater's, so the editor looks like it."""

from kit import BAR, LIST_LOOKS, MENU_ROW, ROW, SKIN, Size, axis, column_children, edge, placed, row_template, scroll_bar

# Width of a combo box's drop strip and of a numeric entry's step buttons.
DROP = 18
STEP = 16

COLOURS = {
    "window": "#EEF1F5FF",
    "card": "#FFFFFFFF",
    "border": "#D5DCE5FF",
    "text": "#1D2733FF",
    "textSecondary": "#5B6B7CFF",
    "textDisabled": "#8C99A8FF",
    "accent": "#1F6FD1FF",
    "textOnAccent": "#FFFFFFFF",
    "button": "#E3E8EEFF",
    "buttonHover": "#D5DCE5FF",
    "buttonPressed": "#C4CDD8FF",
    "selection": "#CFE0F7FF",
    "warning": "#B42318FF",
    "clear": "#00000000",
}


def contribute(skin):
    for name, rgba in COLOURS.items():
        skin.colorizer("FS.C." + name, rgba)
        skin.part("FS.P." + name, "FS.C." + name)
    skin.border("FS.N.border", "FS.P.border")
    skin.border("FS.N.focus", "FS.P.accent")

    skin.look("FS.window", "FS.P.window")
    skin.look("FS.label", "FS.P.clear", text_part="FS.P.text", y_align=0.5)
    skin.look("FS.labelDisabled", "FS.P.clear", text_part="FS.P.textDisabled", y_align=0.5)
    skin.look("FS.caption", "FS.P.clear", text_part="FS.P.accent", y_align=0.5)
    # A dialog's line that says why it refuses what was typed: from its top,
    # wrapped onto its second line when long.
    skin.look("FS.refusal", "FS.P.clear", text_part="FS.P.warning", y_align=0.0)
    skin.look("FS.group", "FS.P.window")
    skin.look("FS.swatch", "FS.P.card", "FS.N.border")
    for state in ("button", "buttonHover", "buttonPressed"):
        skin.look("FS." + state, "FS.P." + state, "FS.N.border", "FS.P.text", x_align=0.5)
    skin.look("FS.buttonFocused", "FS.P.button", "FS.N.focus", "FS.P.text", x_align=0.5)
    skin.look("FS.buttonDisabled", "FS.P.window", "FS.N.border", "FS.P.textDisabled", x_align=0.5)
    _check_looks(skin)
    skin.look("FS.tabOff", "FS.P.button", "FS.N.border", "FS.P.text", x_align=0.5)
    skin.look("FS.tabOn", "FS.P.card", "FS.N.border", "FS.P.accent", x_align=0.5)
    skin.look("FS.field", "FS.P.card", "FS.N.border", "FS.P.text", inset=4)
    skin.look("FS.fieldFocused", "FS.P.card", "FS.N.focus", "FS.P.text", inset=4)
    skin.look("FS.row", "FS.P.card", text_part="FS.P.text", inset=4)
    skin.look("FS.rowSelected", "FS.P.selection", text_part="FS.P.text", inset=4)

    skin.control_skin("Framework.Label", SKIN, ["FS.label", "FS.labelDisabled"])
    skin.control_skin("Framework.Label", "Caption", ["FS.caption"])
    skin.control_skin("Framework.Label", "Refusal", ["FS.refusal"])
    button_looks = ["FS.button", "FS.buttonHover", "FS.buttonPressed", "FS.buttonFocused", "FS.buttonFocused",
                    "FS.buttonPressed", "FS.buttonDisabled"]
    skin.control_skin("Framework.Button", SKIN, button_looks * 2)
    check_looks = []
    for state in ("Off", "On"):
        plain, focused = "FS.check" + state, "FS.check" + state + "Focused"
        check_looks += [plain, focused, plain, focused, focused, focused, "FS.check" + state + "Disabled"]
    skin.control_skin("Framework.Button", "Check", check_looks)
    skin.control_skin("Framework.Button", "Tab", ["FS.tabOff"] * 7 + ["FS.tabOn"] * 7)
    skin.control_skin("Framework.Panel", "Group", ["FS.group"])
    skin.control_skin("Framework.Panel", "Swatch", ["FS.swatch"])

    _field_controls(skin)
    _list_controls(skin)
    _slider(skin)
    _menus(skin)


def _check_looks(skin):
    """A check button: a box at its start, vertically centred on its 20-pixel
    row, empty when off and filled when on; its edge takes the accent while
    the pointer or the focus is on it, and it fades when disabled. The text
    follows the box. Opaque, so that a click anywhere on it reaches it."""
    x, y, side = 4, 3, 14
    for state, fill, text in (("Off", "FS.P.card", "FS.P.text"), ("On", "FS.P.accent", "FS.P.text"),
                              ("OffDisabled", "FS.P.window", "FS.P.textDisabled"),
                              ("OnDisabled", "FS.P.textDisabled", "FS.P.textDisabled")):
        for suffix, edge in (("", "FS.P.textSecondary"), ("Focused", "FS.P.accent")):
            if suffix and "Disabled" in state:
                continue
            name = "FS.check" + state + suffix
            skin.non_client("FS.N." + name[3:], [
                (fill, x + 1, y + 1, side - 2, side - 2),
                (edge, x, y, side, 1),
                (edge, x, y + side - 1, side, 1),
                (edge, x, y, 1, side),
                (edge, x + side - 1, y, 1, side),
            ])
            skin.look(name, "FS.P.window", "FS.N." + name[3:], text_part=text, inset=x + side + 6, inset_right=0)


def _field_controls(skin):
    # Text box: normal, hover, cue base, focused, focused hover, -, disabled,
    # -, -, cue text, selection, selection hover.
    skin.look("FS.cueText", "FS.P.clear", text_part="FS.P.textSecondary", inset=4)
    skin.look("FS.fieldDisabled", "FS.P.window", "FS.N.border", "FS.P.textDisabled", inset=4)
    skin.look("FS.fieldSelection", "FS.P.selection", text_part="FS.P.text", inset=4)
    skin.control_skin("Framework.TextBox", SKIN,
                      ["FS.field", "FS.field", "FS.field", "FS.fieldFocused", "FS.fieldFocused", "FS.fieldFocused",
                       "FS.fieldDisabled", "FS.field", "FS.field", "FS.cueText", "FS.fieldSelection",
                       "FS.fieldSelection"])
    # The text box inside a combo box or a numeric entry: the face draws the frame.
    skin.look("FS.innerField", "FS.P.card", text_part="FS.P.text", inset=3)
    skin.look("FS.innerFieldDisabled", "FS.P.window", text_part="FS.P.textDisabled", inset=3)
    skin.control_skin("Framework.TextBox", "Inner",
                      ["FS.innerField"] * 6 + ["FS.innerFieldDisabled", "FS.innerField", "FS.innerField",
                                                "FS.cueText", "FS.fieldSelection", "FS.fieldSelection"])

    # Numeric entry: its text box, and the step buttons stacked at its right
    # (a size against the client area reaches to that point of it). Their
    # arrows are characters of the editor's font, which both renderers draw.
    skin.control_skin("Framework.Button", "Step", ["FS.step", "FS.stepHover", "FS.stepPressed", "FS.step",
                                                   "FS.stepHover", "FS.stepPressed", "FS.stepDisabled"] * 2)
    for state in ("step", "stepHover", "stepPressed"):
        skin.look("FS." + state, "FS.P." + state.replace("step", "button"), "FS.N.border", "FS.P.text", x_align=0.5)
    skin.look("FS.stepDisabled", "FS.P.window", "FS.N.border", "FS.P.textDisabled", x_align=0.5)
    skin.look("FS.numeric", "FS.P.card", "FS.N.border")
    skin.look("FS.numericDisabled", "FS.P.window", "FS.N.border")
    skin.control_skin("Framework.NumericUpDown", SKIN, ["FS.numeric", "FS.numericDisabled"], [
        placed("textBox", "Framework.TextBox", axis(edge("client", 0.0, 1), Size("client", 1.0, -STEP - 2)),
               axis(edge("client", 0.0, 1), Size("client", 1.0, -2)), skin="Inner", tab=0),
        placed("buttonUp", "Framework.Button", axis(edge("client", 1.0, 0, anchor=1), STEP),
               axis(edge("client", 0.0, 0), Size("client", 0.5, 0)), skin="Step", text="\u25B2"),
        placed("buttonDown", "Framework.Button", axis(edge("client", 1.0, 0, anchor=1), STEP),
               axis(edge("client", 0.5, 0), Size("client", 1.0, 0)), skin="Step", text="\u25BC"),
    ])

    # Combo box: a field with a drop strip at its right; its list hangs
    # below it, outside its own rectangle.
    for name, frame, arrow in (("FS.N.combo", "FS.P.border", "FS.P.textSecondary"),
                               ("FS.N.comboFocused", "FS.P.accent", "FS.P.textSecondary"),
                               ("FS.N.comboDisabled", "FS.P.border", "FS.P.textDisabled")):
        skin.non_client_lists.append({"name": name, "parts": drop_face(frame, arrow)})
    skin.look("FS.combo", "FS.P.card", "FS.N.combo", "FS.P.text", inset=4)
    skin.look("FS.comboFocused", "FS.P.card", "FS.N.comboFocused", "FS.P.text", inset=4)
    skin.look("FS.comboDisabled", "FS.P.window", "FS.N.comboDisabled", "FS.P.textDisabled", inset=4)
    # Closed, closed focused, closed hover, closed hover focused, open
    # focused, open hover focused, disabled.
    combo_looks = ["FS.combo", "FS.comboFocused", "FS.combo", "FS.comboFocused", "FS.comboFocused",
                   "FS.comboFocused", "FS.comboDisabled"]
    drop_list = placed("listBox", "Framework.ListBox", axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)),
                       axis(edge("parent", 1.0, 0), 6 * ROW + 2), skin="Popup", clip=False, tab=0)
    skin.control_skin("Framework.ComboBox", SKIN, combo_looks, [drop_list])
    skin.control_skin("Framework.ComboBox", "Editable", combo_looks, [
        drop_list,
        placed("textBox", "Framework.TextBox", axis(edge("client", 0.0, 1), Size("client", 1.0, -DROP - 2)),
               axis(edge("client", 0.0, 1), Size("client", 1.0, -2)), skin="Inner", tab=0),
    ])


def drop_face(frame, arrow):
    """The non-client parts of a combo box's face: a frame, and at its right a
    drop area of DROP pixels set off by a line, holding an arrow pointing
    down (rows of 7, 5, 3 and 1 pixels, centred in the area and in the middle
    of a 22-pixel face). A look draws its parts in an order of its own, not
    the list's: none of them overlaps another."""
    centre = DROP // 2
    return [
        {"name": frame, "offsetLeft": 0, "offsetTop": 0, "offsetRight": 0, "height": 1},
        {"name": frame, "offsetLeft": 0, "offsetBottom": 0, "offsetRight": 0, "height": 1},
        {"name": frame, "offsetLeft": 0, "offsetTop": 1, "offsetBottom": -1, "width": 1},
        {"name": frame, "offsetRight": 0, "offsetTop": 1, "offsetBottom": -1, "width": 1},
        {"name": "FS.P.border", "offsetRight": -DROP, "offsetTop": 1, "offsetBottom": -1, "width": 1},
    ] + [{"name": arrow, "offsetRight": -(centre - half), "offsetTop": 9 + row, "width": 2 * half + 1, "height": 1}
         for row, half in enumerate((3, 2, 1, 0))]


def _list_controls(skin):
    skin.look("FS.list", "FS.P.card", "FS.N.border")
    skin.look("FS.listDisabled", "FS.P.window", "FS.N.border")
    skin.look("FS.listFocused", "FS.P.card", "FS.N.focus")
    skin.look("FS.column", "FS.P.card")
    skin.look("FS.rowHover", "FS.P.window", text_part="FS.P.text", inset=4)
    skin.look("FS.rowDisabled", "FS.P.card", text_part="FS.P.textDisabled", inset=4)
    skin.look("FS.rowSelectedDisabled", "FS.P.window", text_part="FS.P.textDisabled", inset=4)
    skin.look("FS.checkRow", "FS.P.card", text_part="FS.P.text", inset=24)
    skin.look("FS.checkRowHover", "FS.P.window", text_part="FS.P.text", inset=24)
    skin.look("FS.checkRowSelected", "FS.P.selection", text_part="FS.P.text", inset=24)
    skin.look("FS.checkRowDisabled", "FS.P.card", text_part="FS.P.textDisabled", inset=24)
    skin.look("FS.box", "FS.P.card", "FS.N.border")
    skin.look("FS.boxOn", "FS.P.accent", "FS.N.border")
    skin.look("FS.boxDisabled", "FS.P.window", "FS.N.border")
    skin.look("FS.track", "FS.P.window")
    skin.look("FS.thumb", "FS.P.buttonPressed")
    skin.look("FS.thumbHover", "FS.P.textDisabled")
    skin.look("FS.header", "FS.P.button", "FS.N.border", "FS.P.text", inset=4)
    skin.look("FS.headerHover", "FS.P.buttonHover", "FS.N.border", "FS.P.text", inset=4)

    # Rows: unselected, hover, pressed, the alternate three, disabled; then
    # the same seven selected.
    def row_looks(plain, hover, selected, disabled, selected_disabled):
        return ([plain, hover, hover, plain, hover, hover, disabled] +
                [selected, selected, selected, selected, selected, selected, selected_disabled])

    skin.control_skin("Framework.ListBoxItem", SKIN,
                      row_looks("FS.row", "FS.rowHover", "FS.rowSelected", "FS.rowDisabled", "FS.rowSelectedDisabled"))
    skin.control_skin("Framework.CheckedListBoxItem", SKIN,
                      row_looks("FS.checkRow", "FS.checkRowHover", "FS.checkRowSelected", "FS.checkRowDisabled",
                                "FS.checkRowDisabled"),
                      [placed("checkBox", "Framework.Button", axis(edge("parent", 0.0, 4), 14),
                              axis(edge("parent", 0.0, (ROW - 14) // 2), 14), skin="Box")])
    skin.control_skin("Framework.Button", "Box", ["FS.box"] * 6 + ["FS.boxDisabled"] + ["FS.boxOn"] * 7)

    # Scroll bar: a channel holding the thumb; the bar sizes and moves the thumb.
    skin.control_skin("Framework.ScrollBar", SKIN, ["FS.track"], [
        placed("channel", "Framework.ScrollChannel", axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)),
               axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0))),
    ])
    skin.control_skin("Framework.ScrollChannel", SKIN, ["FS.track", "FS.track"], [
        placed("thumb", "Framework.Button", axis(edge("parent", 0.0, 2), BAR - 4), axis(edge("parent", 0.0, 0), 30),
               skin="Thumb"),
    ])
    skin.control_skin("Framework.Button", "Thumb", ["FS.thumb", "FS.thumbHover", "FS.thumbHover", "FS.thumb",
                                                    "FS.thumbHover", "FS.thumbHover", "FS.thumb"] * 2)

    skin.control_skin("Framework.ListBox", SKIN, LIST_LOOKS, [row_template(), scroll_bar()])
    skin.control_skin("Framework.ListBox", "Popup", LIST_LOOKS, [row_template(), scroll_bar()])
    skin.control_skin("Framework.CheckedListBox", SKIN, LIST_LOOKS,
                      [row_template("Framework.CheckedListBoxItem"), scroll_bar()])

    # Sortable lists of 2 to 4 columns, 150 pixels each; kit.multicolumn
    # makes lists of its own widths.
    skin.control_skin("Framework.listboxNoScroll", SKIN, ["FS.column"], [row_template()])
    skin.control_skin("Framework.Button", "Header", ["FS.header", "FS.headerHover", "FS.headerHover", "FS.header",
                                                     "FS.headerHover", "FS.headerHover", "FS.header"] * 2)
    for columns in (2, 3, 4):
        skin.control_skin("Framework.listbox2ColumnSortable", "Columns%d" % columns, LIST_LOOKS,
                          column_children([150] * columns))


def _slider(skin):
    # Normal, focused, disabled; the thumb markers at both ends of the track.
    skin.look("FS.sliderTrack", "FS.P.clear", "FS.N.border")
    skin.look("FS.sliderTrackFocused", "FS.P.clear", "FS.N.focus")
    skin.control_skin("Framework.Slider", SKIN, ["FS.sliderTrack", "FS.sliderTrackFocused", "FS.sliderTrack"], [
        placed("thumbStart", "Framework.Button", axis(edge("client", 0.0, 0), 12),
               axis(edge("client", 0.0, 0), Size("client", 1.0, 0)), skin="Thumb", tab=0),
        placed("thumbEnd", "Framework.Button", axis(edge("client", 1.0, 0, anchor=1), 12),
               axis(edge("client", 0.0, 0), Size("client", 1.0, 0)), skin="Thumb", tab=0),
    ])


def _menus(skin):
    """The menu bar of an editor window (kit.menu_bar): entries made from its
    template, each dropping down a popup of menu rows."""
    skin.look("FS.menuBar", "FS.P.button")
    # Entries in the bar's own colour: opaque, so that a click on an entry
    # reaches it instead of passing through to the bar.
    skin.look("FS.menuEntry", "FS.P.button", text_part="FS.P.text", x_align=0.5)
    skin.look("FS.menuEntryOpen", "FS.P.selection", text_part="FS.P.text", x_align=0.5)
    skin.look("FS.menuEntryDisabled", "FS.P.button", text_part="FS.P.textDisabled", x_align=0.5)
    # A popup lies over lists and fields of the same white: a darker frame,
    # outside the rows' client area so that they leave it showing, sets it
    # apart.
    skin.border("FS.N.menu", "FS.P.textSecondary")
    skin.look("FS.menu", "FS.P.card", "FS.N.menu", client=(1, 1, -1, -1))
    # A popup is as wide as its widest text and 20 pixels more: the rows'
    # text keeps within that.
    skin.look("FS.menuRow", "FS.P.card", text_part="FS.P.text", inset=12, inset_right=4)
    skin.look("FS.menuRowHover", "FS.P.selection", text_part="FS.P.text", inset=12, inset_right=4)
    skin.look("FS.menuRowDisabled", "FS.P.card", text_part="FS.P.textDisabled", inset=12, inset_right=4)
    skin.control_skin("Framework.MainMenu", "MenuBar", ["FS.menuBar"], [
        placed("templateMenu", "Framework.ComboMenu", axis(edge("client", 0.0, 4), 90),
               axis(edge("client", 0.5, 0, anchor=0.5), MENU_ROW), skin="MenuEntry", tab=0),
    ])
    skin.control_skin("Framework.ComboMenu", "MenuEntry",
                      ["FS.menuEntry", "FS.menuEntryOpen", "FS.menuEntryOpen", "FS.menuEntryDisabled"], [
        placed("popupMenu", "Framework.PopupMenu", axis(edge("parent", 0.0, 0), 260),
               axis(edge("parent", 1.0, 0), MENU_ROW), skin=SKIN, tab=0, clip=False),
    ])
    skin.control_skin("Framework.PopupMenu", SKIN, ["FS.menu"], [
        placed("templateItem", "Framework.MenuItem", axis(edge("client", 0.0, 0), Size("client", 1.0, 0)),
               axis(edge("client", 0.0, 0), MENU_ROW), skin=SKIN, tab=0),
    ])
    # Rows: the six unselected looks (plain, hover, pressed, each also for a
    # row with a submenu), disabled, the six selected ones, the separator.
    # The row the pointer or the keyboard is on is the selected one: it alone
    # is highlighted, whether the pointer still rests on another or not.
    skin.control_skin("Framework.MenuItem", SKIN,
                      ["FS.menuRow"] * 6 + ["FS.menuRowDisabled"] + ["FS.menuRowHover"] * 6 + ["FS.menuRow"])
