/*
 * Walks the window tree below the X root and picks windows by their WM_NAME and map state. The
 * lookups by title share one search and differ only in the predicate they give it. TitledWindows
 * takes a snapshot that FindNewTitledWindow later compares with, so the snapshot has to come
 * before the step that opens the window.
 */
#include "TitledWindow.h"

#include <functional>
#include <optional>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>

namespace ZEK::Testing {
namespace {

// The first viewable window with a title for which pred holds; 0 for none.
ZEK::Test::XWindowId FindTitled(ZEK::Test::XConnection& x,
                                const std::function<bool(ZEK::Test::XWindowId, const std::string&)>& pred)
{
    return ZEK::Test::FindWindowBelow(x, x.Root(), [&](ZEK::Test::XWindowId window) {
        const std::optional<ZEK::Test::XProperty> name = ZEK::Test::ReadProperty(x, window, "WM_NAME");
        XWindowAttributes attributes{};
        // The name is tested first, so an untitled window costs no attribute request. A zero
        // status means the attributes were not filled in, and map_state is then not read.
        return name && XGetWindowAttributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable &&
               pred(window, name->bytes);
    });
}

} // namespace

ZEK::Test::XWindowId FindViewableWindow(ZEK::Test::XConnection& x, const std::string& caption)
{
    return FindTitled(x, [&](ZEK::Test::XWindowId, const std::string& name) { return name == caption; });
}

std::set<ZEK::Test::XWindowId> TitledWindows(ZEK::Test::XConnection& x)
{
    std::set<ZEK::Test::XWindowId> windows;
    FindTitled(x, [&](ZEK::Test::XWindowId window, const std::string&) {
        windows.insert(window);
        // Refusing each window keeps the search going, so the set collects all matches and not
        // just the first.
        return false;
    });
    return windows;
}

ZEK::Test::XWindowId FindNewTitledWindow(ZEK::Test::XConnection& x, const std::set<ZEK::Test::XWindowId>& before)
{
    return FindTitled(x, [&](ZEK::Test::XWindowId window, const std::string&) { return !before.contains(window); });
}

ZEK::Test::XWindowId KeyboardFocusOf(ZEK::Test::XConnection& x)
{
    ::Window focus = 0;
    // Xlib requires this argument; its value is not used.
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus;
}

} // namespace ZEK::Testing
