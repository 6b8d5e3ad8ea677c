"""The application editor: the application's name, its skins with the selected
skin's font below them, the skin's string table and its top-level controls,
under a menu bar (File: export and the localisation spreadsheets; Go To: the
spreadsheet and the editor of a top-level control, a submenu the dialog
fills)."""

from kit import MENU_ROW, button, caption, child, label, menu_bar, panel, textbox

from windows.app_children_panel import H as CHILDREN_H
from windows.app_children_panel import W as CHILDREN_W
from windows.app_children_panel import app_children_panel
from windows.app_skins_panel import H as SKINS_H
from windows.app_skins_panel import PANEL as SKINS_PANEL
from windows.app_skins_panel import W as SKINS_W
from windows.string_property_panel import STRING_W
from windows.font_panel import PANEL as FONT_PANEL

STRING_PANEL = "Framework.ControlEditorDialog.StringEditPanel"
STRING_H = 260
FONT_W, FONT_H = 384, 200

# Two columns: the skins and the font at the left, the string table and the
# top-level controls at the right, each page under its caption.
CAPTION = 22
LEFT_X = 8
LEFT_W = max(SKINS_W, FONT_W)
RIGHT_X = LEFT_X + LEFT_W + 16
RIGHT_W = max(STRING_W, CHILDREN_W)
# The name row, then the captions of the columns' first pages.
NAME_Y = MENU_ROW + 10
NAME_H = 30
TOP = NAME_Y + NAME_H + 6 + CAPTION
WIDTH = RIGHT_X + RIGHT_W + 8
HEIGHT = TOP + STRING_H + 10 + CAPTION + CHILDREN_H + 50

MENUS = [
    ("File", [
        ("NID_MENU_FILE_EXPORT", "Export Skin Files"),
        ("NID_MENU_IMPORT_STRING_TABLES", "Import Localization Spreadsheet..."),
    ]),
    ("Go To", [
        ("NID_MENU_GOTO_STRING_TABLE_EDITOR", "Export Localization Spreadsheet..."),
        ("NID_MENU_GOTO_CHILD", "Top-Level Control"),
    ]),
]


def contribute(skin):
    skin.control_skin("Framework.Panel", "AppEditor.AppName", ["FS.group"], [
        label("labelAppName", 0, 6, 120, text="Application name:"),
        textbox("textBox", 128, 4, 320, tab=0),
    ])
    font_y = SKINS_H + 10
    skin.control_skin("Framework.Panel", "AppEditor.SkinAndFont", ["FS.group"], [
        child("panelSkins", SKINS_PANEL, 0, 0, SKINS_W, SKINS_H, tab=0),
        caption("labelFont", 0, font_y, LEFT_W, text="Font of the selected skin"),
        child("panelFont", FONT_PANEL, 0, font_y + CAPTION, FONT_W, FONT_H, tab=1),
    ])
    children_y = TOP + STRING_H + 10 + CAPTION
    children = [
        menu_bar("mainMenu", WIDTH, MENUS, tab=0),
        panel("panelAppName", LEFT_X, NAME_Y, WIDTH - 16, NAME_H, skin="AppEditor.AppName", tab=1),
        caption("labelSkins", LEFT_X, TOP - CAPTION, LEFT_W, text="Application skins"),
        panel("panelSkinAndFont", LEFT_X, TOP, LEFT_W, font_y + CAPTION + FONT_H, skin="AppEditor.SkinAndFont",
              tab=2),
        caption("labelStringTable", RIGHT_X, TOP - CAPTION, RIGHT_W, text="String table of the selected skin"),
        child("panelStringTable", STRING_PANEL, RIGHT_X, TOP, STRING_W, STRING_H, tab=3),
        caption("labelAppChildren", RIGHT_X, children_y - CAPTION, RIGHT_W,
                text="Top-level controls of the selected skin"),
        app_children_panel("panelAppChildren", RIGHT_X, children_y, CHILDREN_W, CHILDREN_H, tab=4),
        button("buttonCancel", WIDTH - 92, HEIGHT - 36, 80, 24, text="Close", tab=5),
    ]
    skin.window("dialogAppSkinEditor", "Framework.Skinning.DialogAppSkinEditor", WIDTH, HEIGHT, children,
                title="Edit Application")
