"""The panels of one layout axis: position, size, and minimum or maximum
size. Each has its reference list and the relative and absolute offsets; the
position adds its anchor and docking, the size the choice of what a
sibling reference takes (its layout, width or height), shown only for a
sibling."""

from kit import check, child, combobox, label, numeric, params

BASE = "Framework.ControlEditorDialog."
POSITION = BASE + "LayoutEditPanel.PositionPanel"
SIZE = BASE + "LayoutEditPanel.SizeToControlPanel"
LIMIT = BASE + "LayoutEditPanel.MinMaxSizeToControlPanel"
OFFSETS = BASE + "RelativeAbsolutePanel"
SIBLING_TYPES = BASE + "LayoutEditPanel.SizeToSibTypePanel"

WIDTH = 380
SIBLING_TYPES_H = 24


def offsets(y, tab):
    """The relative and absolute offsets, side by side."""
    return child("relativeAbsolutePanel", OFFSETS, 4, y, WIDTH - 8, 24, tab=tab)


def reference(name, y=4):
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
    skin.panel_class(POSITION, reference("comboBoxPositionToControl") + [
        check("buttonIsDocked", 296, 5, 80, text="Docked", create=params(AUTO_VALUE_SET=True), tab=1),
        offsets(32, tab=2),
        label("labelAnchor", 4, 62, 80, text="Anchor"),
        numeric("numericUpDownAnchor", 88, 60, 100, tab=3),
    ])
    skin.panel_class(SIZE, reference("comboBoxSizeToControl") + [offsets(32, tab=1), sibling_types(60, tab=2)])
    skin.panel_class(LIMIT, reference("comboBoxSizeToControl") + [offsets(32, tab=1)])
