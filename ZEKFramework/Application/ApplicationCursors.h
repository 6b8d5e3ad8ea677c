// The application's standard mapping of cursor ids to cursors of a window
// backend, for the application object's GetApplicationCursor: the ids of the
// display's standard shapes to those shapes (ids whose shape the display
// lacks to the nearest one), any other text to the arrow. The program's own
// drop cursors are the backend's Cursor::DropMove and Cursor::DropCopy.
#pragma once

#include "Platform/Window/Window.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

// The shape of an id, compared by text: "UI_CURSOR_ARROW", "UI_CURSOR_IBEAM",
// "UI_CURSOR_WAIT", "UI_CURSOR_CROSS", "UI_CURSOR_SIZE_ALL",
// "UI_CURSOR_SIZE_NWSE", "UI_CURSOR_SIZE_NESW", "UI_CURSOR_SIZE_WE",
// "UI_CURSOR_SIZE_NS", "UI_CURSOR_NO_DROP", "UI_CURSOR_HAND" and
// "UI_CURSOR_APP_STARTING" (the arrow with the busy sign) have their own;
// "UI_CURSOR_UP_ARROW" and "UI_CURSOR_HELP", which the display lacks, and
// every other text give the arrow.
Platform::Window::Cursor GetStandardCursorShape(const WString& id);

// The backend's cursor of GetStandardCursorShape (id); 0 when the backend
// cannot make it, which a root window shows as the arrow.
IWindowOSServices::CursorHandle GetStandardCursor(Platform::Window::Backend& backend, const WString& id);

} // namespace ZEK
