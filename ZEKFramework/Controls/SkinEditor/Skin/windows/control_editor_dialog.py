"""The control editor: one window per edited control, with a menu bar (export,
go to the parent or a child) and three pages: the control's class, children,
create parameters and strings; its layout and font; its skin and looks."""

from kit import (ROW, SKIN, Size, axis, button, caption, check, child, combobox, edge, label, panel, placed,
                 params, tabs, texts, textbox)
from windows import look_panel
from windows import size_position_panel as axes
from windows.font_panel import HEIGHT as FONT_H
from windows.string_property_panel import PARAM_W, STRING_W, child_view_panel

MENU_H = 26
TAB_H = 26
# The looks page holds a whole look panel below its skin and look rows; the
# window is as large as that needs.
LOOKS_W = look_panel.WIDTH
LOOKS_H = look_panel.HEIGHT + TAB_H + 4
PAGE_W = max(944, LOOKS_W + 32)
WIDTH = PAGE_W + 16
PAGE_H = 108 + LOOKS_H + 8
HEIGHT = max(700, MENU_H + 30 + TAB_H + 4 + PAGE_H + 8)

BASE = "Framework.ControlEditorDialog."
POSITION = BASE + "LayoutEditPanel.PositionPanel"
SIZE = BASE + "LayoutEditPanel.SizeToControlPanel"
LIMIT = BASE + "LayoutEditPanel.MinMaxSizeToControlPanel"
FONT = BASE + "LayoutEditPanel.FontEditPanel"
LOOK = BASE + "LookEditorPanel"
TOGGLE = params(AUTO_VALUE_SET=True)
MENU_SKIN = "ControlEditor"


def menu_bar_skins(skin):
    """The menu bar: entries made from a template, each dropping down a popup
    of menu rows."""
    entry_looks = ["FS.header", "FS.headerHover", "FS.headerHover", "FS.header"]
    skin.control_skin("Framework.MainMenu", MENU_SKIN, ["FS.window"], [
        placed("templateMenu", "Framework.ComboMenu", axis(edge("client", 0.0, 4), 76),
               axis(edge("client", 0.5, 0, anchor=0.5), 22), skin=MENU_SKIN, tab=0),
    ])
    skin.control_skin("Framework.ComboMenu", MENU_SKIN, entry_looks, [
        placed("popupMenu", "Framework.PopupMenu", axis(edge("parent", 0.0, 0), 200),
               axis(edge("parent", 1.0, 0), 24), skin=MENU_SKIN, clip=False, tab=0),
    ])
    skin.control_skin("Framework.PopupMenu", MENU_SKIN, ["FS.menu"], [
        placed("templateItem", "Framework.MenuItem", axis(edge("client", 0.0, 0), Size("client", 1.0, 0)),
               axis(edge("client", 0.0, 0), ROW + 2), skin=MENU_SKIN, tab=0),
    ])
    # The rows' text starts right of their check box (4 to 18) with a gap.
    skin.look("FS.menuCheckRow", "FS.P.card", text_part="FS.P.text", inset=24, inset_right=4)
    skin.look("FS.menuCheckRowHover", "FS.P.window", text_part="FS.P.text", inset=24, inset_right=4)
    skin.look("FS.menuCheckRowSelected", "FS.P.selection", text_part="FS.P.text", inset=24, inset_right=4)
    skin.look("FS.menuCheckRowDisabled", "FS.P.card", text_part="FS.P.textDisabled", inset=24, inset_right=4)
    plain, hover, disabled = "FS.menuCheckRow", "FS.menuCheckRowHover", "FS.menuCheckRowDisabled"
    selected = "FS.menuCheckRowSelected"
    skin.control_skin("Framework.MenuItem", MENU_SKIN,
                      [plain, hover, hover, plain, hover, hover, disabled] + [selected] * 6 + [disabled], [
        placed("checkBox", "Framework.Button", axis(edge("parent", 0.0, 4), 14),
               axis(edge("parent", 0.5, 0, anchor=0.5), 14), skin="Box"),
    ])


def main_menu():
    """File: export; Go To: the parent, or a child from the submenu of the
    second item (filled at run time)."""
    return child("mainMenu", "Framework.MainMenu", 0, 0, WIDTH, MENU_H, skin=MENU_SKIN, tab=0, strings=texts(**{
        "MENU_LABEL.00": "File",
        "MENU_LABEL.01": "Go To",
        "CONTEXT_MENU0.00.NID_MENU_FILE_EXPORT": "Export",
        "CONTEXT_MENU1.00.NID_MENU_GOTO_PARENT": "Parent Control",
        "CONTEXT_MENU1.01.NID_MENU_GOTO_CHILD": "Child Control",
    }))


def class_page():
    return [
        label("labelClassName", 8, 8, 90, text="Class:"),
        textbox("textBoxClassName", 100, 6, 320, tab=-1),
        button("renameClassButton", 428, 5, 130, text="Rename Class...", tab=0),
        caption("labelChildren", 8, 38, 200, text="Children"),
        child_view_panel("panelViewChildren", 8, 58, tab=1),
        caption("labelCreateParams", 16 + STRING_W, 326, 200, text="Create parameters"),
        child("createParamsEditPanel", BASE + "CreateParamsEditPanel", 16 + STRING_W, 346, PARAM_W, 260, tab=2),
        caption("labelStrings", 8, 326, 200, text="Strings"),
        child("strings", BASE + "StringEditPanel", 8, 346, STRING_W, 260, tab=3),
    ]


def layout_page():
    column = 380
    appearance = panel("appearance", 8, 6, PAGE_W - 16, 30, skin="ControlEditor.Appearance", tab=0)
    flags = [
        check("buttonClipToParent", 8, 5, 150, text="Clip to parent", create=TOGGLE, tab=0),
        check("buttonIsVisible", 168, 5, 110, text="Visible", create=TOGGLE, tab=1),
        check("buttonIsEnabled", 288, 5, 110, text="Enabled", create=TOGGLE, tab=2),
        check("buttonIsScaled", 408, 5, 110, text="Scaled", create=TOGGLE, tab=3),
    ]
    children = [appearance]
    size_y = 62 + axes.POSITION_H + 4
    min_y = size_y + axes.SIZE_H + 4
    max_y = min_y + axes.LIMIT_H + 4
    for n, (axis_name, x) in enumerate((("x", 8), ("y", 16 + column))):
        tab = 1 + n * 4
        children += [
            caption("label%sAxis" % axis_name.upper(), x, 42, column, text="%s axis" % axis_name.upper()),
            child(axis_name + "Position", POSITION, x, 62, column, axes.POSITION_H, tab=tab,
                  strings=texts(LABEL_Y_POSITION="Y Position") if axis_name == "y" else None),
            child(axis_name + "SizeToControl", SIZE, x, size_y, column, axes.SIZE_H, tab=tab + 1,
                  strings=texts(LABEL_Y_SIZE_TO_CONTROL="Y Size To Control") if axis_name == "y" else None),
            child(axis_name + "MinSizeToControl", LIMIT, x, min_y, column, axes.LIMIT_H, tab=tab + 2),
            child(axis_name + "MaxSizeToControl", LIMIT, x, max_y, column, axes.LIMIT_H, tab=tab + 3),
        ]
    font_y = max_y + axes.LIMIT_H + 8
    children += [
        caption("labelFont", 8, font_y, 200, text="Font"),
        child("font", FONT, 8, font_y + 20, column, FONT_H, tab=9),
    ]
    return children, flags


def looklist_page(skin):
    selection = [
        label("labelNumLooks", 8, 8, 140, text="%u looks, showing:"),
        combobox("comboBoxSelectedLook", 150, 6, 260, tab=0),
        label("labelEditLookListHeader", 8, 36, 140, text="Look:",
              strings=texts(LABEL_OVERRIDES="Overrides of look:")),
        combobox("comboBoxLookName", 150, 34, 260, tab=1),
        button("buttonEditLookList", 420, 33, 140, text="Edit Look List...", tab=2),
    ]
    skin.control_skin("Framework.Panel", "ControlEditor.LookSelection", ["FS.group"], selection)
    return [
        label("labelSkin", 8, 8, 48, text="Skin:"),
        combobox("comboTextBoxSkin", 60, 6, 260, editable=True, tab=0),
        button("buttonRenameSkin", 328, 5, 140, text="Rename/Branch...", tab=1),
        # Shows the skin's storage; the editor keeps it as the description
        # has it, so the box is disabled and its tip says why.
        check("buttonIsExternalFile", 478, 7, 130, text="External file", tab=2,
              strings=texts(TOOLTIP="Whether the description keeps this skin in a file of its own (.skn). "
                                    "The editor keeps it as it is: change it in the description by hand.")),
        combobox("comboBoxShowActiveSuffixes", 616, 6, 260, tab=3, text="Active suffixes"),
        child("panelAddRemoveSelectLook", "Framework.Panel", 8, 38, PAGE_W - 16, 64,
              skin="ControlEditor.LookSelection", tab=4),
        tabs("tabControl", 8, 108, PAGE_W - 16, LOOKS_H, [
            ("originalLook", "Look", None, LOOK),
            ("overrideLook", "Overrides", None, LOOK),
        ], skin_name="Tabs.ControlEditor.Looks", tab=5),
    ]


def contribute(skin):
    menu_bar_skins(skin)
    layout_children, flags = layout_page()
    skin.control_skin("Framework.Panel", "ControlEditor.Appearance", ["FS.group"], flags)
    children = [
        main_menu(),
        label("controlInfoLabel", 8, MENU_H + 6, WIDTH - 16, text="Control: %s    Class: %s"),
        tabs("tabControl", 8, MENU_H + 30, PAGE_W, HEIGHT - MENU_H - 38, [
            ("class", "Class", class_page()),
            ("layout", "Layout", layout_children),
            ("looklist", "Skin and Looks", looklist_page(skin)),
        ], skin_name="Tabs.ControlEditor", tab=1),
    ]
    skin.window("dialogControlEditor", "Framework.Skinning.ControlEditorDialog", WIDTH, HEIGHT, children,
                title="Control Editor")
