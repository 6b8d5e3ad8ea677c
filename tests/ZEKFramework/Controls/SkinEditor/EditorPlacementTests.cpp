#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ZEK::Platform::Window {

void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}

} // namespace ZEK::Platform::Window

namespace ZEK {
namespace {

using Platform::Window::Rect;
using SkinEditor::kCascadeStep;
using SkinEditor::PlaceBeside;

TEST(EditorPlacement, AnEditorOpensOnTheSideThatCoversLeastOfTheRunningWindowInsideTheWorkArea)
{
    const Rect work{0, 0, 1920, 1080};
    const struct {
        const char* what;
        Rect running;
        Rect frame;
        Rect work;
        Rect want;
    } cases[] = {
        {"right of a window at the left edge", {0, 0, 802, 650}, {0, 0, 1062, 990}, work, {802, 0, 1062, 990}},
        {"left of a window at the right edge", {1110, 40, 802, 650}, {0, 0, 700, 500}, work, {410, 40, 700, 500}},
        {"below a window as wide as the screen", {0, 0, 1920, 400}, {300, 300, 700, 500}, work, {0, 400, 700, 500}},
        {"above a window at the bottom", {0, 600, 1920, 480}, {0, 0, 700, 500}, work, {0, 100, 700, 500}},
        // No side is free: the one that covers least, moved inside.
        {"the least covering side of a small screen",
         {0, 0, 802, 650},
         {0, 0, 700, 500},
         {0, 0, 1024, 768},
         {324, 0, 700, 500}},
        // The work area leaves out a panel at the top.
        {"below the desktop's panel", {0, 0, 802, 650}, {0, 0, 700, 500}, {0, 30, 1920, 1050}, {802, 30, 700, 500}},
        // Larger than the work area: its top-left corner stays in it.
        {"larger than the work area", {0, 0, 802, 650}, {0, 0, 1100, 900}, {0, 0, 1024, 768}, {0, 0, 1100, 900}},
        {"no work area", {0, 0, 802, 650}, {5, 6, 700, 500}, {0, 0, 0, 0}, {5, 6, 700, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceBeside(c.frame, c.running, c.work, {}), c.want);
    }
}

TEST(EditorPlacement, AnEditorOpeningWhereAnotherStartsCascadesAlongTheRunningWindow)
{
    const Rect work{0, 0, 1920, 1080};
    const Rect running{0, 0, 802, 650};
    // Beside the running window it moves down, below it right.
    std::vector<Rect> open = {{802, 0, 700, 500}};
    EXPECT_EQ(PlaceBeside({0, 0, 700, 500}, running, work, open), (Rect{802, kCascadeStep, 700, 500}));
    open.push_back({802, kCascadeStep, 700, 500});
    EXPECT_EQ(PlaceBeside({0, 0, 700, 500}, running, work, open), (Rect{802, 2 * kCascadeStep, 700, 500}));

    const Rect wide{0, 0, 1920, 400};
    EXPECT_EQ(PlaceBeside({0, 0, 700, 500}, wide, work, std::vector<Rect>{{0, 400, 700, 500}}),
              (Rect{kCascadeStep, 400, 700, 500}));

    // Where a step would leave the work area, it opens where the other starts.
    EXPECT_EQ(PlaceBeside({0, 0, 1062, 1080}, running, work, std::vector<Rect>{{802, 0, 1062, 1080}}),
              (Rect{802, 0, 1062, 1080}));
}

} // namespace
} // namespace ZEK
