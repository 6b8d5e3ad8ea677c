"""The non-client list edit panel "Framework.NonClientListPanel": the override
switch, the name row with the expand switch, the docked-part selection row,
and the docking switches and offsets above a part panel for the selected
docked part."""

from kit import SKIN, button, check, child, combobox, label, numeric, stack
from windows.part_panel import PANEL_HEIGHT, ROW, TOGGLE, WIDTH, section

EDITOR = "Framework.ControlEditorDialog.LookEditorPanel.NonClientListEditorPanel"
# The docking rows: switch name, its caption, the offset box and, for the
# four edges, the label beside it.
DOCKING = [
    ("Top", "Top", "labelTopOffset"),
    ("Left", "Left", "labelLeftOffset"),
    ("Bottom", "Bottom", "labelBottomOffset"),
    ("Right", "Right", "labelRightOffset"),
    ("Width", "Width", None),
    ("Height", "Height", None),
]
DOCKING_HEIGHT = len(DOCKING) * 26 + 4
EDIT_HEIGHT = DOCKING_HEIGHT + PANEL_HEIGHT + 2
# The whole panel with every section open.
HEIGHT = 24 + ROW + ROW + EDIT_HEIGHT + 3 * 2


def docking_rows():
    controls = []
    for row, (edge, text, offset_label) in enumerate(DOCKING):
        y = 2 + row * 26
        controls.append(check("buttonEnabled" + edge, 4, y + 2, 90, text=text, tab=2 * row, create=TOGGLE))
        if offset_label:
            controls.append(label(offset_label, 100, y + 3, 80, text="offset:"))
        else:
            controls.append(label("label" + edge + "Value", 100, y + 3, 80, text="pixels:"))
        controls.append(numeric("numericUpDownDocking" + edge, 184, y, 100, tab=2 * row + 1))
    return controls


def contribute(skin):
    skin.control_skin("Framework.NonClientListPanel.HeaderPanel", SKIN, ["FS.window"], [
        check("buttonOverrideNonClientList", 4, 2, WIDTH - 8, text="Override the non-client list", tab=0,
              create=TOGGLE),
    ])
    skin.control_skin("Framework.NonClientListPanel.NameAndCollapseButtonPanel", SKIN, ["FS.window"], [
        combobox("comboTextBoxName", 4, 3, WIDTH - 84, editable=True, tab=0),
        check("buttonExpandCollapse", WIDTH - 74, 4, 70, text="Edit", tab=1),
    ])
    skin.control_skin("Framework.NonClientListPanel.DockedPartSelectionPanel", SKIN, ["FS.window"], [
        button("buttonAddDockedPart", 4, 2, 28, text="+", tab=0),
        combobox("comboBoxShowDockedPart", 36, 2, 130, tab=1),
        label("labelNumberDockedParts", 172, 5, 88, text="%d parts"),
        button("buttonRemoveDockedPart", WIDTH - 32, 2, 28, text="-", tab=2),
    ])
    skin.control_skin(EDITOR + ".DockingPanel", SKIN, ["FS.window"], docking_rows())
    skin.control_skin(EDITOR, SKIN, ["FS.window"], stack([
        (section("panelDocking", EDITOR + ".DockingPanel", DOCKING_HEIGHT, tab=0), DOCKING_HEIGHT, True),
        (child("panelPart", "Framework.PartPanel", 0, 0, WIDTH, PANEL_HEIGHT, tab=1), PANEL_HEIGHT, False),
    ]))
    skin.panel_class("Framework.NonClientListPanel", stack([
        (section("panelHeader", "Framework.NonClientListPanel.HeaderPanel", 24, tab=0), 24, False),
        (section("panelNameCollapseButton", "Framework.NonClientListPanel.NameAndCollapseButtonPanel", ROW, tab=1),
         ROW, True),
        (section("panelDockedPartSelection", "Framework.NonClientListPanel.DockedPartSelectionPanel", ROW, tab=2),
         ROW, True),
        (section("panelEditNonClientList", EDITOR, EDIT_HEIGHT, tab=3), EDIT_HEIGHT, False),
    ]))
