"""The part edit panel "Framework.PartPanel": a header, the name row with the
expand switch, and the editor sections (size, resize mode, image file and
offset, alpha mask, colorizer) that open and close below it."""

from kit import SKIN, caption, check, child, combobox, label, numeric, params, stack, texts

WIDTH = 300
ROW = 28
EDITOR = "Framework.ControlEditorDialog.LookEditorPanel.PartEditorPanel"
COLORIZER_HEIGHT = 230
# A switch that a click turns on and off.
TOGGLE = params(AUTO_VALUE_SET=True)
# The editor sections' full height, and the whole panel's.
EDITOR_HEIGHT = ROW + ROW + 24 + 2 * ROW + 24 + 24 + COLORIZER_HEIGHT + 6 * 2
PANEL_HEIGHT = 24 + ROW + EDITOR_HEIGHT + 2 * 2
# The x, y row class; its own skin here, apart from the colorizer's rows.
OFFSET_CLASS = "Framework.ControlEditorDialog.ColorizorEditorPanel.XYValuesPanel"


def section(name, cls, height, tab=-1):
    return child(name, cls, 0, 0, WIDTH, height, skin=SKIN, tab=tab)


def contribute(skin):
    skin.control_skin("Framework.PartPanel.HeaderPanel", SKIN, ["FS.window"],
                      [caption("labelPart", 4, 3, WIDTH - 8, text="Visual part",
                               strings=texts(LABEL_CLIENT_AREA_DEFINITION="Client area part"))])
    skin.control_skin("Framework.PartPanel.NameAndCollapseButtonPanel", SKIN, ["FS.window"], [
        combobox("comboTextBoxPartName", 4, 3, WIDTH - 84, editable=True, tab=0),
        check("buttonExpandCollapse", WIDTH - 74, 4, 70, text="Edit", tab=1),
    ])
    skin.control_skin(EDITOR + ".SizePanelEdit", SKIN, ["FS.window"], [
        label("labelSize", 4, 5, 60, text="Size:"),
        numeric("numericUpDownWidth", 70, 3, 90, tab=0),
        label("labelBy", 166, 5, 12, text="x"),
        numeric("numericUpDownHeight", 182, 3, 90, tab=1),
    ])
    skin.control_skin(EDITOR + ".ResizeTypePanel", SKIN, ["FS.window"], [
        label("labelResize", 4, 5, 60, text="Resize:"),
        combobox("comboBoxResizeType", 70, 3, 202, tab=0,
                 strings=_items(["Stretch", "Tile", "Center", "Fit"])),
    ])
    skin.control_skin(EDITOR + ".ImageSettingsEditPanel.HeaderPanel", SKIN, ["FS.window"],
                      [check("buttonUsesImageFile", 4, 2, WIDTH - 8, text="Image file", tab=0, create=TOGGLE)])
    skin.control_skin(OFFSET_CLASS, "PartOffset", ["FS.window"], [
        label("labelOffset", 0, 5, 66, text="Offset:"),
        numeric("numericUpDownX", 66, 3, 90, tab=0),
        label("labelComma", 162, 5, 12, text=","),
        numeric("numericUpDownY", 178, 3, 90, tab=1),
    ])
    skin.control_skin(EDITOR + ".ImageSettingsEditPanel.SettingsPanel", SKIN, ["FS.window"], [
        label("labelImage", 4, 5, 60, text="Image:"),
        combobox("comboBoxImageFile", 70, 3, 202, tab=0),
        child("xyValuesPanelOffset", OFFSET_CLASS, 4, ROW, WIDTH - 8, ROW, skin="PartOffset", tab=1),
    ])
    skin.control_skin(EDITOR + ".AlphaMaskHeaderPanel", SKIN, ["FS.window"],
                      [check("buttonUsesAlphaMask", 4, 2, WIDTH - 8, text="Alpha mask", tab=0, create=TOGGLE)])
    skin.control_skin("Framework.Panel", "PartMaskSettings", ["FS.window"],
                      [label("labelMask", 24, 3, WIDTH - 28, text="The part keeps no mask.")])
    editor_sections = stack([
        (section("panelPartSize", EDITOR + ".SizePanelEdit", ROW, tab=0), ROW, True),
        (section("panelResizeType", EDITOR + ".ResizeTypePanel", ROW, tab=1), ROW, True),
        (section("paneImageSettingsHeader", EDITOR + ".ImageSettingsEditPanel.HeaderPanel", 24, tab=2), 24, True),
        (section("panelImageSettingsEditor", EDITOR + ".ImageSettingsEditPanel.SettingsPanel", 2 * ROW, tab=3),
         2 * ROW, True),
        (section("panelAlphaMaskSettingsHeader", EDITOR + ".AlphaMaskHeaderPanel", 24, tab=4), 24, True),
        (child("panelAlphaMaskSetingsEditor", "Framework.Panel", 0, 0, WIDTH, 24, skin="PartMaskSettings"), 24, True),
        (child("colorizorPanel", "Framework.ColorizorPanel", 0, 0, WIDTH, COLORIZER_HEIGHT, tab=5),
         COLORIZER_HEIGHT, True),
    ])
    skin.control_skin(EDITOR, SKIN, ["FS.window"], editor_sections)
    skin.panel_class("Framework.PartPanel", stack([
        (section("panelHeader", "Framework.PartPanel.HeaderPanel", 24), 24, True),
        (section("panelNameCollapseButton", "Framework.PartPanel.NameAndCollapseButtonPanel", ROW, tab=0), ROW, True),
        (section("panelPartEditor", EDITOR, EDITOR_HEIGHT, tab=1), EDITOR_HEIGHT, False),
    ]))


def _items(rows):
    """The rows of a combo box, in order ("ITEM.0", "ITEM.1" ...)."""
    return texts(**{"ITEM.%d" % index: text for index, text in enumerate(rows)})
