/*
 * Checks the window queries of the GUI test support against a live X server: place and size,
 * viewability, stacking order, focus and search by name. The fixture uses two connections: x
 * creates the child windows and asks the questions, while the parent window belongs to
 * TestWindow's own connection. After mapping a window, the cases sync x before they ask about it.
 */
#include "Support/Gui/XConnection.h"

#include "Support/Gui/XTestInput.h"
#include "TestWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace ZEK::Test {
namespace {

// A window of the test's connection inside parent, named name; unmapped.
Window MakeChild(Display* display, Window parent, int x, int y, const char* name = nullptr)
{
    // The size of 20 x 10 and the border of 3 are read back by the state test; X does not count
    // the border in width and height.
    const Window window = XCreateSimpleWindow(display, parent, x, y, 20, 10, 3, 0, 0);
    if (name) {
        XStoreName(display, window, name);
    }
    return window;
}

class XConnectionTests : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without an exposed window.
    void SetUp() override { ASSERT_TRUE(window.Exposed()); }

    XConnection x;
    TestWindow window{30, 40, 120, 90, 0x808080};
};

TEST_F(XConnectionTests, WindowStateGivesPlaceSizeBorderAndWhetherEveryAncestorIsMapped)
{
    const Window child = MakeChild(x, window.Id(), 5, 7);
    const Window grandchild = MakeChild(x, child, 1, 2);
    XMapWindow(x, grandchild);
    Sync(x);

    const auto state = WindowState(x, window.Id());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->x, 30);
    EXPECT_EQ(state->y, 40);
    EXPECT_EQ(state->width, 120);
    EXPECT_EQ(state->height, 90);
    EXPECT_EQ(state->borderWidth, 0);
    EXPECT_TRUE(state->viewable);

    const auto inner = WindowState(x, child);
    ASSERT_TRUE(inner);
    // The place is relative to the parent: 5, 7 as given to MakeChild, not 35, 47 as on the root.
    EXPECT_EQ(inner->x, 5);
    EXPECT_EQ(inner->y, 7);
    EXPECT_EQ(inner->width, 20);
    EXPECT_EQ(inner->height, 10);
    EXPECT_EQ(inner->borderWidth, 3);
    // Mapped itself, under a parent that is not.
    EXPECT_FALSE(IsWindowViewable(x, grandchild));
    // Mapping the parent is enough to make the grandchild viewable, as its own mapping was kept
    // all along.
    XMapWindow(x, child);
    Sync(x);
    EXPECT_TRUE(IsWindowViewable(x, child));
    EXPECT_TRUE(IsWindowViewable(x, grandchild));
    DestroyWindow(x, child);
}

TEST_F(XConnectionTests, AWindowTheServerDoesNotKnowHasNoStateNoChildrenAndIsNotViewable)
{
    // X resource ids have their top three bits clear, so no client can own a window with this id.
    constexpr XWindowId kUnknown = 0x7ffffff0;
    // The trap has to stand before the queries, since Xlib's default error handler ends the
    // process on a BadWindow.
    XErrorTrap trap(x);
    EXPECT_FALSE(WindowState(x, kUnknown));
    EXPECT_FALSE(IsWindowViewable(x, kUnknown));
    EXPECT_TRUE(ChildWindows(x, kUnknown).empty());
    EXPECT_EQ(trap.Sync(), BadWindow);
}

TEST_F(XConnectionTests, ChildWindowsComeFromTheBottomOfTheStackToTheTop)
{
    const Window first = MakeChild(x, window.Id(), 0, 0);
    const Window second = MakeChild(x, window.Id(), 10, 0);
    const Window third = MakeChild(x, window.Id(), 20, 0);
    // A new window goes on top of its siblings, so creation order is stack order; unmapped windows
    // have a place in the stack too.
    EXPECT_EQ(ChildWindows(x, window.Id()), (std::vector<XWindowId>{first, second, third}));
    XRaiseWindow(x, first);
    EXPECT_EQ(ChildWindows(x, window.Id()), (std::vector<XWindowId>{second, third, first}));
    EXPECT_TRUE(ChildWindows(x, first).empty());
    DestroyWindow(x, second);
    EXPECT_EQ(ChildWindows(x, window.Id()), (std::vector<XWindowId>{third, first}));
    DestroyWindow(x, first);
    DestroyWindow(x, third);
}

TEST_F(XConnectionTests, FocusedWindowNamesTheWindowThatWasGivenTheKeyboard)
{
    XTestInput input(x);
    input.Focus(window.Id());
    EXPECT_EQ(FocusedWindow(x), window.Id());
    input.Focus(x.Root());
    EXPECT_EQ(FocusedWindow(x), x.Root());
}

TEST_F(XConnectionTests, FindViewableWindowNamedSkipsHiddenWindowsAndOtherNames)
{
    // Has the name that is searched for but is never mapped, so the first search must return 0.
    const Window hidden = MakeChild(x, x.Root(), 0, 0, "ZEK named window");
    const Window other = MakeChild(x, window.Id(), 0, 0, "ZEK other window");
    XMapWindow(x, other);
    Sync(x);
    EXPECT_EQ(FindViewableWindowNamed(x, "ZEK named window"), 0u);
    // Beneath the mapped window: found depth first.
    const Window shown = MakeChild(x, window.Id(), 30, 0, "ZEK named window");
    XMapWindow(x, shown);
    Sync(x);
    EXPECT_EQ(FindViewableWindowNamed(x, "ZEK named window"), shown);
    EXPECT_EQ(FindViewableWindowNamed(x, "ZEK other window"), other);
    // The whole name, not a prefix.
    EXPECT_EQ(FindViewableWindowNamed(x, "ZEK named"), 0u);
    DestroyWindow(x, hidden);
    DestroyWindow(x, other);
    DestroyWindow(x, shown);
}

} // namespace
} // namespace ZEK::Test
