"""The editor's colours, looks and the skins of the framework controls its
windows use. The colours are the updater's, so the editor looks like it."""

from kit import SKIN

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
    skin.look("FS.group", "FS.P.window")
    skin.look("FS.swatch", "FS.P.card", "FS.N.border")
    for state in ("button", "buttonHover", "buttonPressed"):
        skin.look("FS." + state, "FS.P." + state, "FS.N.border", "FS.P.text", x_align=0.5)
    skin.look("FS.buttonFocused", "FS.P.button", "FS.N.focus", "FS.P.text", x_align=0.5)
    skin.look("FS.buttonDisabled", "FS.P.window", "FS.N.border", "FS.P.textDisabled", x_align=0.5)
    # Opaque (the window's colour): a control is hit only where its look is
    # not transparent, and a check is clicked anywhere on it.
    skin.look("FS.checkOff", "FS.P.window", text_part="FS.P.text", inset=22)
    skin.look("FS.checkOn", "FS.P.window", text_part="FS.P.accent", inset=22)
    skin.look("FS.tabOff", "FS.P.button", "FS.N.border", "FS.P.text", x_align=0.5)
    skin.look("FS.tabOn", "FS.P.card", "FS.N.border", "FS.P.accent", x_align=0.5)
    skin.look("FS.field", "FS.P.card", "FS.N.border", "FS.P.text", inset=4)
    skin.look("FS.fieldFocused", "FS.P.card", "FS.N.focus", "FS.P.text", inset=4)
    skin.look("FS.row", "FS.P.card", text_part="FS.P.text", inset=4)
    skin.look("FS.rowSelected", "FS.P.selection", text_part="FS.P.text", inset=4)

    skin.control_skin("Framework.Label", SKIN, ["FS.label", "FS.labelDisabled"])
    skin.control_skin("Framework.Label", "Caption", ["FS.caption"])
    button_looks = ["FS.button", "FS.buttonHover", "FS.buttonPressed", "FS.buttonFocused", "FS.buttonFocused",
                    "FS.buttonPressed", "FS.buttonDisabled"]
    skin.control_skin("Framework.Button", SKIN, button_looks * 2)
    skin.control_skin("Framework.Button", "Check", ["FS.checkOff"] * 7 + ["FS.checkOn"] * 7)
    skin.control_skin("Framework.Button", "Tab", ["FS.tabOff"] * 7 + ["FS.tabOn"] * 7)
    skin.control_skin("Framework.Panel", "Group", ["FS.group"])
    skin.control_skin("Framework.Panel", "Swatch", ["FS.swatch"])

    # Still to come: the skins of Framework.TextBox, NumericUpDown, ComboBox
    # (Std and Editable), ListBox, CheckedListBox, Slider and the sortable
    # lists (Columns2 to Columns4) with their inner children.
