// Windows of the program found on its own X server from a thread of the
// test's own, as a person sees them: viewable, by their title or as the one
// that came last.
#pragma once

#include "Support/Gui/XConnection.h"

#include <set>
#include <string>

namespace ZEK::Testing {

// The viewable window whose title (WM_NAME) is caption; 0 while there is none.
ZEK::Test::XWindowId FindViewableWindow(ZEK::Test::XConnection& x, const std::string& caption);

// The viewable windows with a title (WM_NAME, empty or not): the program's
// top-level windows.
std::set<ZEK::Test::XWindowId> TitledWindows(ZEK::Test::XConnection& x);

// A viewable window with a title that is not one of before; 0 while there is
// none.
ZEK::Test::XWindowId FindNewTitledWindow(ZEK::Test::XConnection& x, const std::set<ZEK::Test::XWindowId>& before);

// The window holding the server's keyboard focus.
ZEK::Test::XWindowId KeyboardFocusOf(ZEK::Test::XConnection& x);

} // namespace ZEK::Testing
