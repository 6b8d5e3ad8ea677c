"""The dialog that edits a skin's look list: one row per look index, its name
beside the look assigned to it, chosen in place from a combo box. The list
has no column headers, so its rows cannot be sorted out of index order."""

from kit import (BAR, SKIN, Size, axis, button, child, edge, label, placed, row_template, scroll_bar, texts)

W, H = 440, 340
LIST_X, LIST_Y = 12, 34
LIST_W, LIST_H = 416, 250
WIDTHS = [170, LIST_W - 170 - BAR]
LIST_SKIN = "LookNames"
EDITABLE_SKIN = "LookName"


def _columns():
    children = []
    x = 0
    for n, width in enumerate(WIDTHS):
        column = placed("listboxNoScroll%d" % (n + 1), "Framework.listboxNoScroll", axis(edge("parent", 0.0, x), width),
                        axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)), tab=0)
        if n == 1:
            column["class"] = "Framework.ListBox.NoScrollEditableComboBox"
            column["skin"] = EDITABLE_SKIN
        children.append(column)
        x += width
    return children + [scroll_bar()]


def contribute(skin):
    list_looks = skin.controls[("Framework.listbox2ColumnSortable", "Columns2")]["lookList"]
    skin.control_skin("Framework.listbox2ColumnSortable", LIST_SKIN, list_looks, _columns())
    skin.control_skin("Framework.ListBox.NoScrollEditableComboBox", EDITABLE_SKIN, ["FS.column"],
                      [row_template("Framework.ComboBoxEditableListBoxItem", EDITABLE_SKIN)])
    row_looks = skin.controls[("Framework.ListBoxItem", SKIN)]["lookList"]
    skin.control_skin("Framework.ComboBoxEditableListBoxItem", EDITABLE_SKIN, row_looks, [
        placed("editable", "Framework.ComboBox", axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)),
               axis(edge("parent", 0.0, 0), Size("parent", 1.0, 0)), tab=0),
    ])

    children = [
        label("labelLookIndex", LIST_X + 4, 12, WIDTHS[0] - 4, text="Look index"),
        label("labelLookName", LIST_X + WIDTHS[0] + 4, 12, WIDTHS[1] - 4, text="Look"),
        child("multiColumnListBoxLooksLookNames", "Framework.listbox2ColumnSortable", LIST_X, LIST_Y, LIST_W, LIST_H,
              skin=LIST_SKIN, tab=0),
        button("buttonAddLook", LIST_X, H - 36, 110, text="Duplicate Look", tab=1),
        button("buttonRemoveLook", LIST_X + 118, H - 36, 110, text="Remove Look", tab=2),
        button("buttonOK", W - 184, H - 36, 80, text="OK", tab=3),
        button("buttonCancel", W - 92, H - 36, 80, text="Cancel", tab=4),
    ]
    skin.window("dialogEditLookList", "Framework.Skinning.DialogEditLookList", W, H, children, title="Edit Look List")
    # The title the control editor gives the dialog: the skin's name, then
    # the control's.
    skin.top_level[-1]["stringTable"] += texts(LABEL="Look List of Skin %s: %s")
