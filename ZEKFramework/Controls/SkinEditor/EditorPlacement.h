// Where the editor windows open: beside the application's main window, the
// one whose controls they edit, so that it stays in sight while a person
// edits it, and inside the desktop's work area; what they stay above. The
// editor's small dialogs open centred on the editor window they were opened
// from.
#pragma once

#include "Platform/Window/Window.h"

#include <span>

namespace ZEK {

class LRootWindow;

namespace SkinEditor {

// The step by which a window opening where another already starts is moved
// on.
inline constexpr std::int32_t kCascadeStep = 32;

// The frame for a window of frame's size: on the side of the running
// window's frame that leaves most of it uncovered (right, left, below,
// above, in that order when sides cover the same), moved inside the work
// area. When a frame of open already starts there (within kCascadeStep), it
// moves on by kCascadeStep down (beside the running window) or right (below
// or above it) as long as it stays inside the work area; then back up (left)
// from where it began; then the same a step further across, away from the
// running window first, until a place no frame of open starts at is found
// inside the work area. With none there (the frame is larger than the work
// area, or the area is full), it steps on diagonally as long as its
// top-left corner stays inside the work area. An empty work area or running
// window leaves frame where it is.
Platform::Window::Rect PlaceBeside(const Platform::Window::Rect& frame, const Platform::Window::Rect& running,
                                   const Platform::Window::Rect& workArea,
                                   std::span<const Platform::Window::Rect> open);

// Moves the window of root, an editor not yet shown, to PlaceBeside the
// application's visible main window, clear of where its other visible
// windows start. Nothing without either, or without a work area.
void PlaceEditorWindow(const LRootWindow& root);

// The frame for a window of frame's size centred on owner's frame, moved
// inside the work area. An empty work area or owner leaves frame where it is.
Platform::Window::Rect CentreOver(const Platform::Window::Rect& frame, const Platform::Window::Rect& owner,
                                  const Platform::Window::Rect& workArea);

// Moves the window of root, a dialog not yet shown, to CentreOver the window
// that owns it. Nothing without an owner, or once the dialog shows.
void PlaceDialogOverOwner(const LRootWindow& root);

// Makes the window of root, an editor not yet shown, belong for its
// stacking to the application's main window (the running window it edits)
// rather than to the window that opened it: every editor stays above the
// running window, and the editors are siblings, so that a click on one
// brings it in front of the others, with the menus it opens and its
// buttons. The editor's own dialogs and boxes still stay above it. Nothing
// without a main window, or for the main window itself.
void StackAboveRunningWindow(const LRootWindow& root);

} // namespace SkinEditor
} // namespace ZEK
