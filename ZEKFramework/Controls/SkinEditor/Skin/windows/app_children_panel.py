"""The application editor's children page: the top-level controls of the
shown application skin in a class and name list, with add, edit and remove
buttons at its right. Its context menu opens a control editor for the
selected control, on its description or on a window showing it."""

from kit import BAR, button, child, multicolumn, texts

CLASS = "Framework.AppChildrenPanel"

# Class and name columns wide enough for the updater's own.
WIDTHS = [200, 282]
H = 260
LIST_W = sum(WIDTHS) + BAR
BUTTON_X = 8 + LIST_W + 12
BUTTON_W = 76
W = BUTTON_X + BUTTON_W + 8


def app_children_panel(name, x, y, w=W, h=H, **kw):
    """The panel as a child of the application editor, with its context menu
    (a panel's texts belong to the place that holds it)."""
    return child(name, CLASS, x, y, w, h, strings=texts(**{
        "CONTEXT_MENU.00.NID_MENU_GOTO_CHILD": "Edit Control",
        "CONTEXT_MENU.01.NID_MENU_GOTO_CONTROL": "Show and Edit Control",
    }), **kw)


def contribute(skin):
    skin.panel_class(CLASS, [
        multicolumn("multiColumnListBox", 8, 8, LIST_W, H - 16, widths=WIDTHS, tab=0),
        button("buttonAddChild", BUTTON_X, 8, BUTTON_W, text="Add...", tab=1),
        button("buttonEditChild", BUTTON_X, 40, BUTTON_W, text="Edit...", tab=2),
        button("buttonRemoveChild", BUTTON_X, 72, BUTTON_W, text="Remove", tab=3),
    ])
