#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A window of frame's size placed beside running in work, with the frames
// of open: where it goes.
struct PlacementCase {
    const char* what;
    Rect running;
    Rect frame;
    Rect work;
    std::vector<Rect> open;
    Rect want;
};

TEST(EditorPlacement, AnEditorOpensOnTheSideThatCoversLeastOfTheRunningWindowInsideTheWorkArea)
{
    const Rect work{0, 0, 1920, 1080};
    const PlacementCase cases[] = {
        {"right of a window at the left edge", {0, 0, 802, 650}, {0, 0, 1062, 990}, work, {}, {802, 0, 1062, 990}},
        {"left of a window at the right edge", {1110, 40, 802, 650}, {0, 0, 700, 500}, work, {}, {410, 40, 700, 500}},
        {"below a window as wide as the screen", {0, 0, 1920, 400}, {300, 300, 700, 500}, work, {}, {0, 400, 700, 500}},
        {"above a window at the bottom", {0, 600, 1920, 480}, {0, 0, 700, 500}, work, {}, {0, 100, 700, 500}},
        // No side is free: the one that covers least, moved inside.
        {"the least covering side of a small screen",
         {0, 0, 802, 650},
         {0, 0, 700, 500},
         {0, 0, 1024, 768},
         {},
         {324, 0, 700, 500}},
        // The work area leaves out a panel at the top.
        {"below the desktop's panel", {0, 0, 802, 650}, {0, 0, 700, 500}, {0, 30, 1920, 1050}, {}, {802, 30, 700, 500}},
        // Larger than the work area: its top-left corner stays in it.
        {"larger than the work area", {0, 0, 802, 650}, {0, 0, 1100, 900}, {0, 0, 1024, 768}, {}, {0, 0, 1100, 900}},
        {"no work area", {0, 0, 802, 650}, {5, 6, 700, 500}, {0, 0, 0, 0}, {}, {5, 6, 700, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceBeside(c.frame, c.running, c.work, c.open), c.want);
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

    // Where a step down would leave the work area, it opens a step to the
    // right instead of where the other starts.
    EXPECT_EQ(PlaceBeside({0, 0, 1062, 1080}, running, work, std::vector<Rect>{{802, 0, 1062, 1080}}),
              (Rect{802 + kCascadeStep, 0, 1062, 1080}));
}

TEST(EditorPlacement, AnEditorNeverOpensWhereAnotherStartsWhenTheCascadeRunsOutOfRoom)
{
    const Rect work{0, 0, 1920, 1080};
    const PlacementCase cases[] = {
        // The application editor and two control editors fill the column
        // right of the running window: the next goes a step further right.
        {"a full column beside the running window",
         {0, 0, 802, 650},
         {0, 0, 1062, 990},
         work,
         {{802, 0, 1022, 715}, {802, 32, 1062, 990}, {802, 64, 1062, 990}},
         {802 + kCascadeStep, 0, 1062, 990}},
        // Moved up to fit the work area, it has room above where it began.
        {"room above a place moved up to fit",
         {0, 400, 802, 650},
         {0, 0, 1062, 990},
         work,
         {{802, 90, 1062, 990}},
         {802, 90 - kCascadeStep, 1062, 990}},
        // Left of the running window the steps across go left, away from it.
        {"away from a running window at the right",
         {1110, 0, 802, 650},
         {0, 0, 1062, 1080},
         work,
         {{48, 0, 1062, 1080}},
         {48 - kCascadeStep, 0, 1062, 1080}},
        // The running window's side of the column comes last.
        {"towards the running window when nothing else is left",
         {0, 0, 802, 650},
         {0, 0, 1062, 1080},
         {0, 0, 1864 + kCascadeStep, 1080},
         {{802, 0, 1062, 1080}, {802 + kCascadeStep, 0, 1062, 1080}},
         {802 - kCascadeStep, 0, 1062, 1080}},
        // Larger than the work area: its corner steps on inside it.
        {"larger than the work area",
         {0, 0, 802, 650},
         {0, 0, 1100, 900},
         {0, 0, 1024, 768},
         {{0, 0, 1100, 900}, {kCascadeStep, kCascadeStep, 1100, 900}},
         {2 * kCascadeStep, 2 * kCascadeStep, 1100, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect placed = PlaceBeside(c.frame, c.running, c.work, c.open);
        EXPECT_EQ(placed, c.want);
        for (const Rect& other : c.open) {
            EXPECT_FALSE(std::abs(placed.x - other.x) < kCascadeStep && std::abs(placed.y - other.y) < kCascadeStep);
        }
    }
}

} // namespace
} // namespace ZEK
