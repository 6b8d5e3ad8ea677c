"""The application editor: the application's name, its skins with the selected
skin's font beside them, the skin's string table and its top-level controls,
under a menu bar (File: export and the localisation spreadsheets; Go To: the
spreadsheet and the editor of a top-level control, a submenu the dialog
fills)."""

from kit import MENU_ROW, button, caption, child, label, menu_bar, panel, textbox

from windows.font_panel import PANEL as FONT_PANEL

WIDTH, HEIGHT = 900, 700
# The two columns: skins and font at the left, the string table and the
# top-level controls at the right.
LEFT_X, LEFT_W = 8, 400
RIGHT_X, RIGHT_W = 424, 468
TOP = MENU_ROW + 50

# The skins and children pages stand as plain panels until their classes
# have skins of their own.
SKINS_PANEL = "Framework.Panel"
CHILDREN_PANEL = "Framework.Panel"
STRING_PANEL = "Framework.ControlEditorDialog.StringEditPanel"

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
    skin.control_skin("Framework.Panel", "AppEditor.SkinAndFont", ["FS.group"], [
        child("panelSkins", SKINS_PANEL, 0, 0, LEFT_W, 300, skin="Group", tab=0),
        caption("labelFont", 0, 310, LEFT_W, text="Font of the selected skin"),
        child("panelFont", FONT_PANEL, 0, 332, 384, 200, tab=1),
    ])
    children = [
        menu_bar("mainMenu", WIDTH, MENUS, tab=0),
        panel("panelAppName", LEFT_X, MENU_ROW + 10, WIDTH - 16, 30, skin="AppEditor.AppName", tab=1),
        caption("labelSkins", LEFT_X, TOP - 22, LEFT_W, text="Application skins"),
        panel("panelSkinAndFont", LEFT_X, TOP, LEFT_W, 540, skin="AppEditor.SkinAndFont", tab=2),
        caption("labelStringTable", RIGHT_X, TOP - 22, RIGHT_W, text="String table of the selected skin"),
        child("panelStringTable", STRING_PANEL, RIGHT_X, TOP, 460, 260, tab=3),
        caption("labelAppChildren", RIGHT_X, TOP + 270, RIGHT_W, text="Top-level controls of the selected skin"),
        child("panelAppChildren", CHILDREN_PANEL, RIGHT_X, TOP + 292, 460, 260, skin="Group", tab=4),
        button("buttonCancel", WIDTH - 92, HEIGHT - 36, 80, 24, text="Close", tab=5),
    ]
    skin.window("dialogAppSkinEditor", "Framework.Skinning.DialogAppSkinEditor", WIDTH, HEIGHT, children,
                title="Edit Application")
