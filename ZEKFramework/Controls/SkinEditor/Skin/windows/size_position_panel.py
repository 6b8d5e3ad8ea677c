"""The panels of one layout axis: position, size, and minimum or maximum
size. Each has its reference list and the relative and absolute offsets; the
position adds its anchor and docking, the size the choice of what a
sibling reference takes (its layout, width or height), shown only for a
sibling."""

from kit import caption, check, child, combobox, label, numeric, params

BASE = "Framework.ControlEditorDialog."
POSITION = BASE + "LayoutEditPanel.PositionPanel"
SIZE = BASE + "LayoutEditPanel.SizeToControlPanel"
LIMIT = BASE + "LayoutEditPanel.MinMaxSizeToControlPanel"
OFFSETS = BASE + "RelativeAbsolutePanel"
SIBLING_TYPES = BASE + "LayoutEditPanel.SizeToSibTypePanel"

WIDTH = 380
SIBLING_TYPES_H = 24
# Each panel opens with its caption ("X Position", "Y Max Size To Control"),
# which the control editor sets per axis; the fields follow below it.
CAPTION_H = 22
POSITION_H = CAPTION_H + 88
SIZE_H = CAPTION_H + 88
LIMIT_H = CAPTION_H + 58


def offsets(y, tab):
    """The relative and absolute offsets, side by side."""
    return child("relativeAbsolutePanel", OFFSETS, 4, y, WIDTH - 8, 24, tab=tab)


def heading(name, text):
    return caption(name, 4, 2, WIDTH - 8, text=text)


def reference(name, y=CAPTION_H + 4):
    return [label("labelReference", 4, y + 2, 80, text="Reference"), combobox(name, 88, y, 200, tab=0)]


def sibling_types(y, tab):
    """Closed (0 high) until a sibling is the reference; opens to its maximum."""
    types = child("sizeToSibTypePanel", SIBLING_TYPES, 4, y, WIDTH - 8, 0, tab=tab)
    types["layout"]["yPlacement"]["maxSize"]["absOffset"] = SIBLING_TYPES_H
    return types


def contribute(skin):
    radio = params(AUTO_VALUE_SET=True, IS_RADIO=True)
    skin.control_skin(OFFSETS, "Std", ["FS.group"], [
        label("labelRelative", 0, 2, 60, text="Relative"),
        numeric("numericUpDownRelativeSize", 62, 0, 100, tab=0),
        label("labelAbsolute", 176, 2, 64, text="Absolute"),
        numeric("numericUpDownAbsSize", 242, 0, 90, tab=1),
    ])
    skin.control_skin(SIBLING_TYPES, "Std", ["FS.group"], [
        label("labelTakes", 0, 2, 84, text="Takes its"),
        check("toSibLayout", 88, 2, 84, text="Layout", create=radio, tab=0),
        check("toSibWidth", 176, 2, 84, text="Width", create=radio, tab=1),
        check("toSibHeight", 264, 2, 84, text="Height", create=radio, tab=2),
    ])
    y = CAPTION_H
    skin.panel_class(POSITION, [heading("labelPositionToControl", "X Position")] + reference(
        "comboBoxPositionToControl") + [
        check("buttonIsDocked", 296, y + 5, 80, text="Docked", create=params(AUTO_VALUE_SET=True), tab=1),
        offsets(y + 32, tab=2),
        label("labelAnchor", 4, y + 62, 80, text="Anchor"),
        numeric("numericUpDownAnchor", 88, y + 60, 100, tab=3),
    ])
    skin.panel_class(SIZE, [heading("labelSizeToControl", "X Size To Control")] + reference(
        "comboBoxSizeToControl") + [offsets(y + 32, tab=1), sibling_types(y + 60, tab=2)])
    skin.panel_class(LIMIT, [heading("labelSizeToControl", "X Min Size To Control")] + reference(
        "comboBoxSizeToControl") + [offsets(y + 32, tab=1)])
