"""The context menu a right click opens in the editor's windows
(ApplyContextMenu): a popup of the menu rows base.py gives the menu bars'
drop-downs, made in the window of the control clicked and placed at the
pointer. A top-level descriptor "contextMenu", after the first dialogs so
that the skin's first top-level control stays a window."""

from kit import MENU_ROW, SKIN, axis, edge, placed


def contribute(skin):
    skin.top_level.append(placed("contextMenu", "Framework.PopupMenu", axis(edge("parent", 0.0, 0), 260),
                                 axis(edge("parent", 0.0, 0), MENU_ROW), skin=SKIN, tab=0, clip=False))
