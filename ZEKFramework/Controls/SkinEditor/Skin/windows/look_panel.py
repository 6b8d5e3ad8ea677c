"""The look edit panel: a look's client area (offsets and part), its
non-client list and its text (placement, alignment, colour and font), in
three columns. The offsets and text sections open and close vertically."""

from kit import below, button, caption, check, child, label, numeric, params
from windows.colour_selector_panel import CLASS as COLOUR_SELECTOR
from windows.colour_selector_panel import HEIGHT as COLOUR_HEIGHT
from windows.colour_selector_panel import WIDTH as COLOUR_WIDTH
from windows.font_panel import HEIGHT as FONT_HEIGHT
from windows.font_panel import PANEL as FONT_PANEL
from windows.font_panel import WIDTH as FONT_WIDTH
from windows.non_client_list_panel import HEIGHT as NON_CLIENT_HEIGHT
from windows.part_panel import PANEL_HEIGHT as PART_HEIGHT
from windows.part_panel import WIDTH as PART_WIDTH

CLIENT_WIDTH = PART_WIDTH + 4
TEXT_WIDTH = 400
TEXT_X = CLIENT_WIDTH + 4 + PART_WIDTH + 4
# The client offsets, opened.
POSITION_HEIGHT = 60
CLIENT_HEIGHT = 28 + POSITION_HEIGHT + 2 + PART_HEIGHT + 2
# The text editing section, opened: edges, alignments, colour, font.
COLOUR_Y = 172
FONT_Y = COLOUR_Y + 20 + COLOUR_HEIGHT + 6
EDIT_TEXT_HEIGHT = FONT_Y + 20 + FONT_HEIGHT + 4
# The whole panel, every section open.
WIDTH = TEXT_X + TEXT_WIDTH
HEIGHT = max(CLIENT_HEIGHT, NON_CLIENT_HEIGHT, 28 + EDIT_TEXT_HEIGHT)
# A switch turns on and off with each click.
TOGGLE = params(AUTO_VALUE_SET=True)


def section(skin, key, name, cls, x, y, w, h, children, tab=0, **place):
    """A sub-panel `name` of class `cls` whose skin "LookEditor.<key>" holds
    children (the classes are shared with other editors, the skins are not).
    It has a tab stop, so that the fields inside take the focus."""
    skin_name = "LookEditor." + key
    skin.control_skin(cls, skin_name, ["FS.window"], children)
    return child(name, cls, x, y, w, h, skin=skin_name, tab=tab, **place)


def client_area(skin):
    header = section(skin, "ClientHeader", "panelHeader",
                     "Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel.HeaderPanel",
                     0, 0, CLIENT_WIDTH, 26, [
                         caption("labelClientAreaDefinition", 8, 4, 180, text="Client area"),
                         check("buttonOverrideClientAreaDefinition", CLIENT_WIDTH - 100, 3, 92, text="Override",
                               create=TOGGLE),
                     ])
    fields = []
    for row, edges in enumerate((("Left", "Top"), ("Right", "Bottom"))):
        for column, edge in enumerate(edges):
            x = 4 + column * 148
            fields.append(label("labelClientOffset" + edge, x, 8 + row * 28, 50, text=edge + ":"))
            fields.append(numeric("numericUpDownClientOffset" + edge, x + 52, 6 + row * 28, 90))
    edit = section(skin, "ClientOffsets", "panelEditPosition", "Framework.ClientPositionPanel",
                   0, 0, CLIENT_WIDTH, POSITION_HEIGHT, fields)
    position = section(skin, "ClientPosition", "panelClientPosition",
                       "Framework.ControlEditorDialog.LookEditorPanel.ClientPositionPanel",
                       0, 28, CLIENT_WIDTH, POSITION_HEIGHT, [edit], tab=1, max_h=POSITION_HEIGHT)
    # The part follows the offsets up and down as they open and close.
    part = below(child("panelPart", "Framework.PartPanel", 2, 0, PART_WIDTH, PART_HEIGHT, tab=2),
                 "panelClientPosition")
    return section(skin, "ClientArea", "panelClientAreaDefinition",
                   "Framework.ControlEditorDialog.LookEditorPanel.ClientAreaDefinitionPanel",
                   0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, [header, position, part])


def text_edge(skin, edge, x, y):
    return section(skin, "TextEdge" + edge, "relativeAbsolutePanelText" + edge,
                   "Framework.ControlEditorDialog.RelativeAbsolutePanel", x, y, 192, 50, [
                       label("labelEdge", 4, 2, 184, text=edge + " (relative, pixels):"),
                       numeric("numericUpDownRelativeSize", 4, 24, 84),
                       numeric("numericUpDownAbsSize", 96, 24, 84),
                   ])


def text_descriptor(skin, x):
    header = section(skin, "TextHeader", "panelHeader", "Framework.TextDescriptorPanel.HeaderPanel",
                     0, 0, TEXT_WIDTH, 26, [
                         caption("labelTextDescriptor", 8, 4, 40, text="Text"),
                         check("buttonIsEnabled", 50, 3, 100, text="Show text", create=TOGGLE),
                         button("buttonCopyToAllOtherLooks", 152, 1, 130, 24, text="Copy to all looks"),
                         check("buttonOverrideTextDescriptor", TEXT_WIDTH - 112, 3, 108, text="Override",
                               create=TOGGLE),
                     ])
    edit = section(skin, "TextEdit", "panelEditTextDescriptor", "Framework.TextDescriptorPanel",
                   0, 28, TEXT_WIDTH, EDIT_TEXT_HEIGHT, [
                       text_edge(skin, "Top", 4, 4),
                       text_edge(skin, "Bottom", 200, 4),
                       text_edge(skin, "Left", 4, 58),
                       text_edge(skin, "Right", 200, 58),
                       label("labelHAlignment", 8, 116, 150, text="Horizontal alignment:"),
                       numeric("numericUpDownHAlignment", 160, 114, 84),
                       label("labelVAlignment", 8, 144, 150, text="Vertical alignment:"),
                       numeric("numericUpDownVAlignment", 160, 142, 84),
                       label("labelTextColor", 8, COLOUR_Y, 150, text="Colour:"),
                       child("colorSelectorPanelFontPartColorizor", COLOUR_SELECTOR, 8, COLOUR_Y + 20, COLOUR_WIDTH,
                             COLOUR_HEIGHT, tab=1),
                       label("labelTextFont", 8, FONT_Y, 150, text="Font:"),
                       child("font", FONT_PANEL, 8, FONT_Y + 20, FONT_WIDTH, FONT_HEIGHT, tab=2),
                   ], tab=1, max_h=EDIT_TEXT_HEIGHT)
    return section(skin, "Text", "panelTextDescriptor",
                   "Framework.ControlEditorDialog.LookEditorPanel.TextDescriptorPanel",
                   x, 0, TEXT_WIDTH, 28 + EDIT_TEXT_HEIGHT, [header, edit], tab=2)


def contribute(skin):
    children = [
        client_area(skin),
        child("panelNonClientList", "Framework.NonClientListPanel", CLIENT_WIDTH + 4, 0, PART_WIDTH,
              NON_CLIENT_HEIGHT, tab=1),
        text_descriptor(skin, TEXT_X),
    ]
    skin.panel_class("Framework.LookEditorPanel", children)
    skin.panel_class("Framework.ControlEditorDialog.LookEditorPanel", children)
