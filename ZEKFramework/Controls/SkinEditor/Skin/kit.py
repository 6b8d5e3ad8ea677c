"""Building blocks of the skin editor's own application skin.

A window module (windows/*.py) defines contribute(skin) and adds its dialogs and
panel classes with the helpers below; make_editor_skin.py collects every module
and writes one application-skin document. Child helpers return the JSON of one
sub-control; positions and sizes are pixels in the parent's client area unless
a Size says otherwise.
"""

ENGLISH = 9
SKIN = "Std"
# The updater's font, so the editor reads like the program it edits.
FONT = {"family": "Arial", "size": 8.25, "style": 0}


class Size:
    """A size against a reference: 'self' (absolute), 'client' or 'parent'.

    Size('client', 1.0, -20) is the parent's client extent minus 20 pixels."""

    def __init__(self, reference, rel, abs_):
        self.reference, self.rel, self.abs = reference, rel, abs_


def fill(minus=0):
    """The parent's client extent less `minus` pixels."""
    return Size("client", 1.0, -minus)


def _size(value):
    if isinstance(value, Size):
        return {"reference": value.reference, "relOffset": value.rel, "absOffset": value.abs}
    return {"reference": "self", "relOffset": 0, "absOffset": int(value)}


def _no_limit():
    return {"reference": "self", "relOffset": 0, "absOffset": 0}


def _axis(pos, size, anchor=0, rel=0.0, max_size=0):
    return {
        "position": {"anchor": anchor, "docked": False, "reference": "client", "relOffset": rel, "absOffset": int(pos)},
        "size": _size(size),
        "minSize": _no_limit(),
        "maxSize": _size(max_size),
    }


def edge(reference, rel, abs_, anchor=0, docked=False):
    """A position along one axis: `rel` of the reference's extent plus `abs_`
    pixels, where the control's point at `anchor` (0 its start, 1 its end) lies."""
    return {"anchor": anchor, "docked": docked, "reference": reference, "relOffset": rel, "absOffset": int(abs_)}


def axis(position, size):
    """One axis of a placement: an edge(...) and a size (pixels or a Size)."""
    return {"position": position, "size": _size(size), "minSize": _no_limit(), "maxSize": _no_limit()}


def placed(name, cls, x_axis, y_axis, skin=SKIN, tab=-1, visible=True, clip=True, text=None, create=None):
    """A sub-control placed by two axis(...) values: the inner children of the
    framework controls (bars docked at an edge, thumbs at the far end, lists
    that hang below their combo box)."""
    control = child(name, cls, 0, 0, 0, 0, skin=skin, text=text, create=create, tab=tab, visible=visible, clip=clip)
    control["layout"]["xPlacement"] = x_axis
    control["layout"]["yPlacement"] = y_axis
    return control


def layout(x, y, w, h, tab=-1, visible=True, clip=True, right=False, bottom=False, max_w=0, max_h=0):
    """Placement at (x, y) with size (w, h). right/bottom anchor the control to
    the far edge: x (y) is then the distance from the right (bottom) edge.
    max_w/max_h give a section that opens and closes (BeginExpand) the size
    it opens to."""
    return {
        "clip": clip,
        "zOrder": 0,
        "lOrder": 0,
        "tabStop": tab,
        "visible": visible,
        "xPlacement": _axis(-x if right else x, w, 1 if right else 0, 1.0 if right else 0.0, max_w),
        "yPlacement": _axis(-y if bottom else y, h, 1 if bottom else 0, 1.0 if bottom else 0.0, max_h),
    }


def below(control, sibling, gap=2):
    """Places control `gap` pixels under its sibling, so that it follows the
    sibling's height while sections open and close."""
    position = control["layout"]["yPlacement"]["position"]
    position.update(reference=sibling, relOffset=1.0, absOffset=gap)
    return control


def collapsible(control, height=None):
    """A section that closes to no height and opens to `height` (by default
    the height it is made with)."""
    placement = control["layout"]["yPlacement"]
    if height is None:
        height = placement["size"]["absOffset"]
    placement["minSize"] = {"reference": "self", "relOffset": 0, "absOffset": 0}
    placement["maxSize"] = {"reference": "self", "relOffset": 0, "absOffset": int(height)}
    return control


def stack(sections, gap=2):
    """Chains a list of (control, height, opens and closes) from the top."""
    out = []
    previous = None
    for control, height, opens in sections:
        if previous:
            below(control, previous, gap)
        if opens:
            collapsible(control, height)
        out.append(control)
        previous = control["name"]
    return out


def texts(**entries):
    """A string table of English texts: texts(LABEL="Name:")."""
    return [{"id": key, "strings": [{"lcid": ENGLISH, "text": value}]} for key, value in entries.items()]


def params(**entries):
    """Create parameters: a bool, int, float or str value each."""
    out = []
    for key, value in entries.items():
        if isinstance(value, bool):
            kind, text = "bool", "true" if value else "false"
        elif isinstance(value, int):
            kind, text = "integer", str(value)
        elif isinstance(value, float):
            kind, text = "real", repr(value)
        else:
            kind, text = "string", str(value)
        out.append({"id": key, "type": kind, "value": text})
    return out


def child(name, cls, x, y, w, h, skin=SKIN, text=None, strings=None, create=None, font=None, **place):
    """One sub-control. text is its "LABEL"; strings a texts(...) table;
    create a params(...) list; place goes to layout()."""
    control = {"name": name, "class": cls, "skin": skin, "storage": "internal", "layout": layout(x, y, w, h, **place)}
    table = list(strings or [])
    if text is not None:
        table = texts(LABEL=text) + table
    if table:
        control["stringTable"] = table
    if create:
        control["createParams"] = create
    if font:
        control["font"] = font
    return control


# The common controls, in the editor's look. Each takes (name, x, y, w, h, ...)
# and the keyword arguments of child().
def label(name, x, y, w, h=18, text="", **kw):
    return child(name, "Framework.Label", x, y, w, h, text=text, **kw)


def refusal(x, y, w, h=32):
    """The line "labelRefusal" of an entry dialog that says why the dialog
    refuses what was typed (empty while nothing is refused), two lines high
    for a long reason."""
    return child("labelRefusal", "Framework.Label", x, y, w, h, skin="Refusal", text="",
                 font={"xOverflow": "wrap"})


def caption(name, x, y, w, h=18, text="", **kw):
    """A section heading."""
    return child(name, "Framework.Label", x, y, w, h, skin="Caption", text=text, **kw)


def button(name, x, y, w=80, h=24, text="", **kw):
    return child(name, "Framework.Button", x, y, w, h, text=text, **kw)


def check(name, x, y, w, h=20, text="", **kw):
    """A button that toggles (on at a value of 0.5 or more), drawn as a check box."""
    return child(name, "Framework.Button", x, y, w, h, skin="Check", text=text, **kw)


def textbox(name, x, y, w, h=22, **kw):
    return child(name, "Framework.TextBox", x, y, w, h, **kw)


def numeric(name, x, y, w=70, h=22, **kw):
    return child(name, "Framework.NumericUpDown", x, y, w, h, **kw)


def combobox(name, x, y, w, h=22, editable=False, **kw):
    return child(name, "Framework.ComboBox", x, y, w, h, skin="Editable" if editable else SKIN, **kw)


def listbox(name, x, y, w, h, **kw):
    return child(name, "Framework.ListBox", x, y, w, h, **kw)


def checked_listbox(name, x, y, w, h, **kw):
    return child(name, "Framework.CheckedListBox", x, y, w, h, **kw)


def multicolumn(name, x, y, w, h, columns=2, cls="Framework.listbox2ColumnSortable", widths=None, **kw):
    """A sortable list of `columns` columns side by side. Its columns take the
    pixel widths `widths` (by default the list's width less its bar, shared
    evenly); lists of one class and the same widths share a skin,
    "Columns<w1>x<w2>..." (Columns143x143)."""
    if widths is None:
        widths = [(w - BAR) // columns] * columns
    if len(widths) != columns:
        raise ValueError("%s: %d widths for %d columns" % (name, len(widths), columns))
    skin_name = "Columns" + "x".join(str(int(width)) for width in widths)
    _PENDING_COLUMNS.append((cls, skin_name, list(widths)))
    return child(name, cls, x, y, w, h, skin=skin_name, **kw)


# Heights of a list row and of a column header; the width of a vertical
# scroll bar.
ROW = 20
HEADER = 22
BAR = 14
# The looks of a list: normal, disabled, focused.
LIST_LOOKS = ["FS.list", "FS.listDisabled", "FS.listFocused"]


def scroll_bar(name="vBar"):
    """A vertical scroll bar docked at its list's right edge, full height."""
    return placed(name, "Framework.ScrollBar", axis(edge("parent", 1.0, 0, anchor=1, docked=True), BAR),
                  axis(edge("parent", 0.0, 0, docked=True), Size("parent", 1.0, 0)))


def row_template(cls="Framework.ListBoxItem", skin=SKIN):
    """The row a list copies for each of its rows: full width, ROW high."""
    return placed("templateItem", cls, axis(edge("client", 0.0, 0), Size("client", 1.0, 0)),
                  axis(edge("client", 0.0, 0), ROW), skin=skin)


def column_children(widths):
    """A sortable list's children: a header button and a list without bar per
    column, of the given pixel widths, and one bar for them all. (Their list's
    client extent follows its columns, so the columns are sized in pixels.)"""
    children = []
    lists = []
    x = 0
    for n, width in enumerate(widths):
        column = axis(edge("parent", 0.0, x), width)
        children.append(placed("buttonColumnHeader%d" % (n + 1), "Framework.Button", column,
                               axis(edge("parent", 0.0, 0), HEADER), skin="Header"))
        lists.append(placed("listboxNoScroll%d" % (n + 1), "Framework.listboxNoScroll", column,
                            axis(edge("parent", 0.0, HEADER), Size("parent", 1.0, -HEADER)), tab=0))
        x += width
    return children + lists + [scroll_bar()]


# Height of a menu bar and of a menu row.
MENU_ROW = 24


def menu_bar(name, w, menus, **kw):
    """A menu bar across the top of its window, w pixels wide. menus is a list
    of (caption, [(notification id, label), ...]); an id "-" is a separator.
    The bar makes one entry per menu from its texts."""
    strings = {}
    for m, (caption, items) in enumerate(menus):
        strings["MENU_LABEL.%02d" % m] = caption
        for i, (nid, text) in enumerate(items):
            strings["CONTEXT_MENU%d.%02d.%s" % (m, i, nid)] = text
    return child(name, "Framework.MainMenu", 0, 0, w, MENU_ROW, skin="MenuBar", strings=texts(**strings), **kw)


def slider(name, x, y, w, h=20, **kw):
    return child(name, "Framework.Slider", x, y, w, h, **kw)


def panel(name, x, y, w, h, skin="Group", **kw):
    """A plain framework panel, e.g. a section that opens and closes."""
    return child(name, "Framework.Panel", x, y, w, h, skin=skin, **kw)


def swatch(name, x, y, w, h, **kw):
    """A panel that shows a colour (the look's colour is replaced at run time)."""
    return child(name, "Framework.Panel", x, y, w, h, skin="Swatch", **kw)


def tabs(name, x, y, w, h, pages, cls="Framework.TabControl", skin_name=None, **kw):
    """A tab control; pages is a list of (tab name, caption, [children]), or
    (tab name, caption, None, page class) for a page that is a control of
    that class in its skin "Std". skin_name: the tab control's skin, by
    default "Tabs." and its name."""
    skin_name = skin_name or "Tabs." + name
    _PENDING_TABS.append((cls, skin_name, w, h, pages))
    return child(name, cls, x, y, w, h, skin=skin_name, **kw)


_PENDING_TABS = []
_PENDING_COLUMNS = []


def ok_cancel(w, h, tab):
    """The "buttonOK" and "buttonCancel" of a w x h dialog, at its bottom
    right, taking the tab stops `tab` and `tab` + 1. Return presses OK
    wherever the focus is, unless the focused control takes the key."""
    return [
        button("buttonOK", w - 184, h - 36, 80, 24, text="OK", tab=tab,
               strings=texts(**{"LHK.NID_SIMULATE_CLICK": "VKEY_RETURN"})),
        button("buttonCancel", w - 92, h - 36, 80, 24, text="Cancel", tab=tab + 1),
    ]


class EditorSkin:
    """The document being built: shared tables, control-class skins and the
    application skin's top-level controls and texts."""

    def __init__(self):
        self.colorizers = []
        self.parts = []
        self.non_client_lists = []
        self.looks = []
        self.controls = {}
        self.top_level = []
        self.strings = []
        self._names = set()

    def _unique(self, kind, name):
        key = (kind, name)
        if key in self._names:
            raise ValueError("%s %s defined twice" % (kind, name))
        self._names.add(key)

    def colorizer(self, name, rgba):
        self._unique("colorizer", name)
        self.colorizers.append({"name": name, "color": rgba, "type": "solid"})

    def part(self, name, colorizer):
        self._unique("part", name)
        self.parts.append({"name": name, "width": 1, "height": 1, "resize": "stretch", "colorizer": colorizer})

    def look(self, name, client_part, non_client_list=None, text_part=None, x_align=0.0, y_align=0.5, inset=0,
             client=(0, 0, 0, 0), inset_right=None):
        """inset: the text's distance from the left and right edges (the right
        one inset_right when given). client: the client part's offsets (left,
        top, right, bottom) from the look's edges, right and bottom negative
        inwards."""
        self._unique("look", name)
        left, top, right, bottom = client
        look = {
            "name": name,
            "clientPart": {"name": client_part, "offsetLeft": left, "offsetTop": top, "offsetRight": right,
                           "offsetBottom": bottom},
        }
        if non_client_list:
            look["nonClientList"] = non_client_list
        if text_part:
            look["text"] = {
                "xAlignment": x_align,
                "xRelOffset": [0.0, 1.0],
                "xAbsOffset": [inset, -(inset if inset_right is None else inset_right)],
                "yAlignment": y_align,
                "yRelOffset": [0.0, 1.0],
                "yAbsOffset": [0, 0],
                "part": text_part,
            }
        self.looks.append(look)

    def border(self, name, part, width=1):
        """A non-client list that frames a control with `part`, `width` pixels wide."""
        self._unique("nonClientList", name)
        edges = [
            {"name": part, "offsetLeft": 0, "offsetTop": 0, "offsetRight": 0, "height": width},
            {"name": part, "offsetLeft": 0, "offsetBottom": 0, "offsetRight": 0, "height": width},
            {"name": part, "offsetLeft": 0, "offsetTop": 0, "offsetBottom": 0, "width": width},
            {"name": part, "offsetRight": 0, "offsetTop": 0, "offsetBottom": 0, "width": width},
        ]
        self.non_client_lists.append({"name": name, "parts": edges})

    def non_client(self, name, parts):
        """A non-client list of parts, each (part, left, top, width, height)
        from the look's top left corner, drawn in order over the client part."""
        self._unique("nonClientList", name)
        placed_parts = [{"name": part, "offsetLeft": x, "offsetTop": y, "width": w, "height": h}
                        for part, x, y, w, h in parts]
        self.non_client_lists.append({"name": name, "parts": placed_parts})

    def control_skin(self, cls, skin, looks, children=()):
        """The skin `skin` of class `cls`: its look list and its children."""
        key = (cls, skin)
        if key in self.controls:
            raise ValueError("control skin %s/%s defined twice" % key)
        entry = {"class": cls, "skin": skin, "lookList": list(looks)}
        if children:
            entry["subControls"] = list(children)
        self.controls[key] = entry

    def panel_class(self, cls, children, look="FS.window"):
        """An editor panel class (skin "Std"), used as a child elsewhere."""
        self.control_skin(cls, SKIN, [look], children)

    def window(self, name, cls, w, h, children, title="", look="FS.window"):
        """A top-level control descriptor `name` of class `cls`, the root of
        an editor window of w x h pixels titled `title`."""
        self.control_skin(cls, SKIN, [look], children)
        # A tab stop: a control whose tab stop is negative takes no focus,
        # nor does anything inside it.
        # The root control's text is the window's title; every window sets
        # its text in the editor's font, which its controls inherit.
        top = child(name, cls, 0, 0, w, h, text=title if title else None, tab=0, font=dict(FONT))
        top["layout"]["xPlacement"]["position"]["reference"] = "parent"
        top["layout"]["yPlacement"]["position"]["reference"] = "parent"
        self.top_level.append(top)

    def dialog(self, name, cls, w, h, children, title, edit_title=None):
        """A modal dialog: window(...) with children and then OK and Cancel
        (next in the tab order). edit_title (key, text) is the title the
        dialog takes when it edits rather than adds."""
        tab = max([c["layout"]["tabStop"] for c in children] + [-1]) + 1
        self.window(name, cls, w, h, list(children) + ok_cancel(w, h, tab), title=title)
        if edit_title:
            key, text = edit_title
            self.top_level[-1]["stringTable"] += texts(**{key: text})

    def string(self, key, text):
        self.strings.append({"id": key, "strings": [{"lcid": ENGLISH, "text": text}]})

    def finish_tabs(self):
        """The skins of the tab controls that children asked for."""
        while _PENDING_TABS:
            cls, skin_name, w, h, pages = _PENDING_TABS.pop(0)
            tab_h = 26
            buttons = [
                button(page[0], i * 110, 0, 106, tab_h, text=page[1], skin="Tab",
                       create=params(AUTO_VALUE_SET=True, IS_RADIO=True))
                for i, page in enumerate(pages)
            ]
            # The page holder and every page take part in the focus (tab stop
            # 0): a container without a tab stop keeps the keyboard from every
            # field on its pages, and the tab control would hold the focus.
            page_controls = []
            for page in pages:
                tab, children = page[0], page[2]
                if len(page) > 3:
                    page_controls.append(child(tab, page[3], 0, 0, w, h - tab_h - 4, tab=0))
                    continue
                page_skin = skin_name + "." + tab
                self.control_skin("Framework.Panel", page_skin, ["FS.window"], children)
                page_controls.append(child(tab, "Framework.Panel", 0, 0, w, h - tab_h - 4, skin=page_skin, tab=0))
            self.control_skin("Framework.Panel", skin_name + ".Buttons", ["FS.window"], buttons)
            self.control_skin("Framework.Panel", skin_name + ".Pages", ["FS.window"], page_controls)
            self.control_skin(
                cls,
                skin_name,
                ["FS.window"],
                [
                    child("buttonHolder", "Framework.Panel", 0, 0, w, tab_h, skin=skin_name + ".Buttons"),
                    child("pageHolder", "Framework.Panel", 0, tab_h + 4, w, h - tab_h - 4, skin=skin_name + ".Pages",
                          tab=0),
                ],
            )

    def finish_columns(self):
        """The skins of the sortable lists that children asked for."""
        while _PENDING_COLUMNS:
            cls, skin_name, widths = _PENDING_COLUMNS.pop(0)
            if (cls, skin_name) not in self.controls:
                self.control_skin(cls, skin_name, LIST_LOOKS, column_children(widths))

    def document(self, name):
        self.finish_tabs()
        self.finish_columns()
        return {
            "version": 2,
            "colorizers": self.colorizers,
            "parts": self.parts,
            "nonClientLists": self.non_client_lists,
            "looks": self.looks,
            "controls": [self.controls[key] for key in sorted(self.controls)],
            "name": name,
            "suffixes": [],
            "font": dict(FONT),
            "stringTable": self.strings,
            "subControls": self.top_level,
        }
