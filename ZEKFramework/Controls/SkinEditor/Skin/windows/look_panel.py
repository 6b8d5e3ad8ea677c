"""The look edit panel: a look's client area, non-client list and text
placement. Its sections open and close vertically."""

from kit import button, caption, check, child, label, numeric, params

WIDTH = 400
# A switch turns on and off with each click.
TOGGLE = params(AUTO_VALUE_SET=True)


def section(skin, key, name, cls, x, y, w, h, children, **place):
    """A sub-panel `name` of class `cls` whose skin "LookEditor.<key>" holds
    children (the classes are shared with other editors, the skins are not)."""
    skin_name = "LookEditor." + key
    skin.control_skin(cls, skin_name, ["FS.window"], children)
    # A tab stop, so that the fields inside take the focus.
    return child(name, cls, x, y, w, h, skin=skin_name, tab=0, **place)


def client_area(skin):
    header = section(skin, "ClientHeader", "panelHeader",
                     "Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel.HeaderPanel",
                     0, 0, WIDTH, 26, [
                         caption("labelClientAreaDefinition", 8, 4, 200, text="Client area"),
                         check("buttonOverrideClientAreaDefinition", WIDTH - 100, 3, 92, text="Override", create=TOGGLE),
                     ])
    fields = []
    for row, edges in enumerate((("Left", "Top"), ("Right", "Bottom"))):
        for column, edge in enumerate(edges):
            x = 8 + column * 196
            fields.append(label("labelClientOffset" + edge, x, 8 + row * 28, 60, text=edge + ":"))
            fields.append(numeric("numericUpDownClientOffset" + edge, x + 64, 6 + row * 28, 90))
    edit = section(skin, "ClientOffsets", "panelEditPosition", "Framework.ClientPositionPanel",
                   0, 0, WIDTH, 60, fields)
    position = section(skin, "ClientPosition", "panelClientPosition",
                       "Framework.ControlEditorDialog.LookEditorPanel.ClientPositionPanel",
                       0, 28, WIDTH, 60, [edit], max_h=60)
    return section(skin, "ClientArea", "panelClientAreaDefinition",
                   "Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel",
                   0, 0, WIDTH, 92, [header, position])


def text_edge(skin, edge, x, y):
    return section(skin, "TextEdge" + edge, "relativeAbsolutePanelText" + edge,
                   "Framework.ControlEditorDialog.RelativeAbsolutePanel", x, y, 192, 50, [
                       label("labelEdge", 4, 2, 184, text=edge + " (relative, pixels):"),
                       numeric("numericUpDownRelativeSize", 4, 24, 84),
                       numeric("numericUpDownAbsSize", 96, 24, 84),
                   ])


def text_descriptor(skin, y):
    header = section(skin, "TextHeader", "panelHeader", "Framework.TextDescriptorPanel.HeaderPanel",
                     0, 0, WIDTH, 26, [
                         caption("labelTextDescriptor", 8, 4, 50, text="Text"),
                         check("buttonIsEnabled", 60, 3, 96, text="Show text", create=TOGGLE),
                         button("buttonCopyToAllOtherLooks", 160, 1, 132, 24, text="Copy to all looks"),
                         check("buttonOverrideTextDescriptor", WIDTH - 100, 3, 92, text="Override", create=TOGGLE),
                     ])
    edit = section(skin, "TextEdit", "panelEditTextDescriptor", "Framework.TextDescriptorPanel",
                   0, 28, WIDTH, 172, [
                       text_edge(skin, "Top", 4, 4),
                       text_edge(skin, "Bottom", 200, 4),
                       text_edge(skin, "Left", 4, 58),
                       text_edge(skin, "Right", 200, 58),
                       label("labelHAlignment", 8, 116, 150, text="Horizontal alignment:"),
                       numeric("numericUpDownHAlignment", 160, 114, 84),
                       label("labelVAlignment", 8, 144, 150, text="Vertical alignment:"),
                       numeric("numericUpDownVAlignment", 160, 142, 84),
                   ], max_h=172)
    return section(skin, "Text", "panelTextDescriptor",
                   "Framework.ControlEditorDialog.LookEditorPanel.TextDescriptorPanel",
                   0, y, WIDTH, 200, [header, edit])


def contribute(skin):
    children = [client_area(skin), text_descriptor(skin, 100)]
    skin.panel_class("Framework.LookEditorPanel", children)
    skin.panel_class("Framework.ControlEditorDialog.LookEditorPanel", children)
