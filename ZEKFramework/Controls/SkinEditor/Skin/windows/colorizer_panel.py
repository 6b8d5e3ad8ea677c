"""The colorizer panel: a header whose switch says whether a part has a
colorizer, then the fill type, the start colour, the gradient's end colour
and points, and the part's alpha modifier. Sections that do not apply close."""

from kit import SKIN, below, check, child, collapsible, combobox, label, numeric, params, texts
from windows.colour_selector_panel import CLASS as COLOUR_SELECTOR
from windows.colour_selector_panel import HEIGHT as COLOUR_HEIGHT
from windows.colour_selector_panel import WIDTH as COLOUR_WIDTH

CLASS = "Framework.ColorizorPanel"
HEADER = "Framework.ColorizorPanel.HeaderPanel"
EDIT = "Framework.ControlEditorDialog.ColorizorEditorPanel"
FILL_TYPE = "Framework.ControlEditorDialog.ColorizorEditorPanel.FillTypePanel"
GRADIENT = "Framework.ControlEditorDialog.ColorizorEditorPanel.GardientEditPanel"
POINT = "Framework.ControlEditorDialog.ColorizorEditorPanel.XYValuesPanel"
ALPHA = "Framework.ColorizorPanel.AlphaModPanel"

LEFT = 12
WIDTH = LEFT + COLOUR_WIDTH + 8
POINT_HEIGHT = 24
GRADIENT_HEIGHT = 18 + COLOUR_HEIGHT + 4 + 2 * (POINT_HEIGHT + 4)
EDIT_HEIGHT = 26 + 4 + COLOUR_HEIGHT + 4 + GRADIENT_HEIGHT + 4 + 24


def contribute(skin):
    skin.control_skin(HEADER, SKIN, ["FS.window"], [
        check("buttonEnabled", 0, 2, 200, 20, text="Colorizer", tab=0,
              create=params(AUTO_VALUE_SET=True)),
    ])
    skin.control_skin(FILL_TYPE, SKIN, ["FS.window"], [
        label("labelFillType", 0, 2, 70, 22, text="Fill:"),
        combobox("comboBoxFillType", 74, 2, 160, 22, tab=0,
                 strings=texts(**{"ITEM.0": "Solid", "ITEM.1": "Linear gradient", "ITEM.2": "Radial gradient"})),
    ])
    skin.control_skin(POINT, SKIN, ["FS.window"], [
        label("labelX", 0, 0, 16, 22, text="X:"),
        numeric("numericUpDownX", 18, 0, 80, 22, tab=0),
        label("labelY", 106, 0, 16, 22, text="Y:"),
        numeric("numericUpDownY", 124, 0, 80, 22, tab=1),
    ])
    skin.control_skin(GRADIENT, SKIN, ["FS.window"], [
        label("labelEndColor", 0, 0, 200, 18, text="End colour:"),
        child("colorSelectorPanelGradientEndColor", COLOUR_SELECTOR, 0, 18, COLOUR_WIDTH, COLOUR_HEIGHT, tab=0),
        label("labelGradientStart", 0, 22 + COLOUR_HEIGHT, 36, 22, text="Start"),
        child("xyValuesPanelGradientStart", POINT, 40, 22 + COLOUR_HEIGHT, 206, POINT_HEIGHT, tab=1),
        label("labelGradientEnd", 0, 50 + COLOUR_HEIGHT, 36, 22, text="End"),
        child("xyValuesPanelGradientEnd", POINT, 40, 50 + COLOUR_HEIGHT, 206, POINT_HEIGHT, tab=2),
    ])
    skin.control_skin(ALPHA, SKIN, ["FS.window"], [
        label("labelAlphaMod", 0, 0, 110, 22, text="Alpha modifier:"),
        numeric("numericUpDownAlphaMod", 114, 0, 80, 22, tab=0),
    ])
    skin.control_skin(EDIT, SKIN, ["FS.window"], [
        collapsible(child("panelFillType", FILL_TYPE, 0, 0, COLOUR_WIDTH, 26, tab=0)),
        below(collapsible(child("colorSelector", COLOUR_SELECTOR, 0, 0, COLOUR_WIDTH, COLOUR_HEIGHT, tab=1)),
              "panelFillType", gap=4),
        below(collapsible(child("gradientEditPanel", GRADIENT, 0, 0, COLOUR_WIDTH, GRADIENT_HEIGHT, tab=2)),
              "colorSelector", gap=4),
        below(child("panelAlphaMod", ALPHA, 0, 0, COLOUR_WIDTH, 24, tab=3), "gradientEditPanel", gap=4),
    ])
    skin.panel_class(CLASS, [
        collapsible(child("panelHeader", HEADER, 0, 0, WIDTH, 24, tab=0)),
        below(child("panelEditColorizer", EDIT, LEFT, 0, WIDTH - LEFT, EDIT_HEIGHT, tab=1), "panelHeader", gap=4),
    ])
