"""The property panel in its three roles: the child view of a control, the
string table shown language by language, and the create parameters. Each is
a sortable list with add, edit and remove buttons at its right."""

from kit import (BAR, HEADER, LIST_LOOKS, SKIN, Size, axis, button, child, column_children, edge, placed,
                 multicolumn, params, row_template, texts)

H = 260
BUTTON_W = 76

CHILD_VIEW_PANEL = "Framework.ControlEditorDialog.ChildViewPanel"
CHILD_VIEW_LIST = "Framework.ControlEditorDialog.ChildViewPanel.ChildViewMultiColumnListBox"
# The columns of each role, wide enough for the names and ids a person looks
# for (the updater's own at least): class, name, then the layout order, tab
# stop and z order, edited in place; string id and text; parameter and value.
CHILD_VIEW_WIDTHS = [200, 290, 60, 60, 60]
STRING_WIDTHS = [400, 174]
PARAM_WIDTHS = [170, 100]


def list_width(widths):
    return sum(widths) + BAR


def panel_width(widths):
    """A role's panel: its list, then the buttons at its right."""
    return 8 + list_width(widths) + 12 + BUTTON_W + 8


CHILD_VIEW_W = panel_width(CHILD_VIEW_WIDTHS)
# The string table's buttons sit in the language box's row, above its list.
STRING_W = 8 + list_width(STRING_WIDTHS) + 8
PARAM_W = panel_width(PARAM_WIDTHS)
ORDER_HEADERS = ["Layout", "Tab", "Z"]


def child_view_panel(name, x, y, w=CHILD_VIEW_W, h=H, **kw):
    """The child view as a child of a host window, with its context menu (a
    panel's texts belong to the place that holds it): open the editor of the
    selected child."""
    return child(name, CHILD_VIEW_PANEL, x, y, w, h,
                 strings=texts(**{"CONTEXT_MENU.00.NID_MENU_GOTO_CHILD": "Edit Child Control"}), **kw)


def _buttons(kind, widths):
    """The add, edit and remove buttons one below the other, right of the list."""
    x = 8 + list_width(widths) + 12
    return [
        button("buttonAdd" + kind, x, 8, BUTTON_W, text="Add...", tab=1),
        button("buttonEdit" + kind, x, 40, BUTTON_W, text="Edit...", tab=2),
        button("buttonRemove" + kind, x, 72, BUTTON_W, text="Remove", tab=3),
    ]


def _button_row(kind, right, y):
    """The same buttons side by side, the last ending at right."""
    x = right - 3 * BUTTON_W - 2 * 8
    return [
        button("buttonAdd" + kind, x, y, BUTTON_W, text="Add...", tab=1),
        button("buttonEdit" + kind, x + BUTTON_W + 8, y, BUTTON_W, text="Edit...", tab=2),
        button("buttonRemove" + kind, x + 2 * (BUTTON_W + 8), y, BUTTON_W, text="Remove", tab=3),
    ]


def _child_view_list(skin):
    """The child view's list: five columns, the last three of whole numbers
    edited in place by a numeric entry in the row."""
    children = column_children(CHILD_VIEW_WIDTHS)
    for control in children:
        name = control["name"]
        if name.startswith("buttonColumnHeader") and int(name[len("buttonColumnHeader"):]) > 2:
            control["stringTable"] = texts(LABEL=ORDER_HEADERS[int(name[len("buttonColumnHeader"):]) - 3])
        if name.startswith("listboxNoScroll") and int(name[len("listboxNoScroll"):]) > 2:
            control["class"] = "Framework.listboxNoScrollEditable"
            control["skin"] = "Orders"
            control["createParams"] = params(LIST_ITEM_DECIMAL_PLACES=0, LIST_ITEM_INCREMENT=1.0)
    skin.control_skin(CHILD_VIEW_LIST, SKIN, LIST_LOOKS, children)
    skin.control_skin("Framework.listboxNoScrollEditable", "Orders", ["FS.column"],
                      [row_template("Framework.EditableListBoxItem", "Order")])
    row_looks = skin.controls[("Framework.ListBoxItem", SKIN)]["lookList"]
    skin.control_skin("Framework.EditableListBoxItem", "Order", row_looks, [
        placed("editable", "Framework.NumericUpDown", axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)),
               axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)), tab=0),
    ])


def _language_box_skin(skin):
    """The language box: a combo box whose list rows carry check boxes, with
    a check box of its own on its face showing the selected language's."""
    combo = skin.controls[("Framework.ComboBox", SKIN)]
    looks = combo["lookList"]
    drop_list = dict(combo["subControls"][0])
    drop_list["class"] = "Framework.CheckedListBox"
    drop_list["skin"] = SKIN
    skin.control_skin("Framework.CheckedComboBox", "Languages", looks + looks, [
        drop_list,
        placed("checkBox", "Framework.Button", axis(edge("client", 1.0, -30, anchor=1), 14),
               axis(edge("client", 0.5, -7), 14), skin="Box"),
    ])


def contribute(skin):
    _child_view_list(skin)
    _language_box_skin(skin)

    skin.panel_class(CHILD_VIEW_PANEL, [
        child("childViewMultiColumnListBox", CHILD_VIEW_LIST, 8, 8, list_width(CHILD_VIEW_WIDTHS), H - 16, tab=0),
    ] + _buttons("Child", CHILD_VIEW_WIDTHS))

    skin.panel_class("Framework.ControlEditorDialog.StringEditPanel", [
        child("checkedComboBoxLanguage", "Framework.CheckedComboBox", 8, 8, 220, 22, skin="Languages", tab=4),
        multicolumn("listBox2ColumnSortableStringTable", 8, 38, list_width(STRING_WIDTHS), H - 46, widths=STRING_WIDTHS,
                    tab=0),
    ] + _button_row("StringTableEntry", STRING_W - 8, 7))

    skin.panel_class("Framework.ControlEditorDialog.CreateParamsEditPanel", [
        multicolumn("listBox2ColumnSortableCreateParams", 8, 8, list_width(PARAM_WIDTHS), H - 16, widths=PARAM_WIDTHS,
                    tab=0),
    ] + _buttons("CreateParam", PARAM_WIDTHS))
