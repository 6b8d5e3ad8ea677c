#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"

#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ZEK::SkinEditor {

namespace Win = Platform::Window;

namespace {

std::int64_t Overlap(const Win::Rect& a, const Win::Rect& b)
{
    const std::int64_t width = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
                               std::max<std::int64_t>(a.x, b.x);
    const std::int64_t height = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
                                std::max<std::int64_t>(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

bool StartsAt(std::span<const Win::Rect> open, const Win::Rect& frame)
{
    return std::any_of(open.begin(), open.end(), [&](const Win::Rect& other) {
        return std::abs(other.x - frame.x) < kCascadeStep && std::abs(other.y - frame.y) < kCascadeStep;
    });
}

Win::Window* PlatformWindowOf(const LRootWindow& root)
{
    auto* window = dynamic_cast<OSWindow*>(ConstCastRawPointer(root.GetWindowServices()));
    return window ? window->GetPlatformWindow() : nullptr;
}

// Moves window, whose frame is at frame, so that its frame is at placed.
void MoveFrame(Win::Window& window, const Win::Rect& frame, const Win::Rect& placed)
{
    if (placed == frame) {
        return;
    }
    // The client area keeps its place within the frame.
    const Win::Rect client = window.GetClientRect();
    window.SetClientRect(
        {placed.x + (client.x - frame.x), placed.y + (client.y - frame.y), client.width, client.height});
}

} // namespace

Win::Rect PlaceBeside(const Win::Rect& frame, const Win::Rect& running, const Win::Rect& workArea,
                      std::span<const Win::Rect> open)
{
    if (workArea.width <= 0 || workArea.height <= 0 || running.width <= 0 || running.height <= 0) {
        return frame;
    }
    const RectLong area(workArea.x, workArea.y, workArea.width, workArea.height);
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        return LApplicationBaseCore::KeepInside(
            {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), frame.width, frame.height}, area);
    };
    const std::int64_t right = std::int64_t{running.x} + running.width;
    const std::int64_t bottom = std::int64_t{running.y} + running.height;
    struct Side {
        Win::Rect place;
        // Beside the running window the cascade moves down, else right.
        bool downwards;
    };
    const Side sides[] = {{inside(right, running.y), true},
                          {inside(std::int64_t{running.x} - frame.width, running.y), true},
                          {inside(running.x, bottom), false},
                          {inside(running.x, std::int64_t{running.y} - frame.height), false}};
    const Side* best = &sides[0];
    for (const Side& side : sides) {
        if (Overlap(side.place, running) < Overlap(best->place, running)) {
            best = &side;
        }
    }
    Win::Rect placed = best->place;
    while (StartsAt(open, placed)) {
        Win::Rect next = placed;
        (best->downwards ? next.y : next.x) += kCascadeStep;
        if (inside(next.x, next.y) != next) {
            break;
        }
        placed = next;
    }
    return placed;
}

void PlaceEditorWindow(const LRootWindow& root)
{
    auto* app = dynamic_cast<LApplicationBaseCore*>(LFrameworkApp::GetApplication());
    OSWindow* main = app ? app->GetMainWindow() : nullptr;
    Win::Window* running = main ? main->GetPlatformWindow() : nullptr;
    Win::Window* window = PlatformWindowOf(root);
    if (!running || !window || window == running || !running->IsVisible()) {
        return;
    }
    RectLong area;
    app->GetWorkArea(area);
    std::vector<Win::Rect> open;
    for (std::uint32_t i = 0; i < app->GetRootWindowCount(); ++i) {
        const ConstRCPtr<LRootWindow> other = app->GetRootWindowAt(i);
        Win::Window* shown = other ? PlatformWindowOf(*other) : nullptr;
        if (shown && shown != window && shown != running && shown->IsVisible()) {
            open.push_back(shown->GetFrameRect());
        }
    }
    const Win::Rect frame = window->GetFrameRect();
    const Win::Rect placed =
        PlaceBeside(frame, running->GetFrameRect(), {area.x, area.y, area.width, area.height}, open);
    MoveFrame(*window, frame, placed);
}

Win::Rect CentreOver(const Win::Rect& frame, const Win::Rect& owner, const Win::Rect& workArea)
{
    if (workArea.width <= 0 || workArea.height <= 0 || owner.width <= 0 || owner.height <= 0) {
        return frame;
    }
    const std::int64_t x = std::int64_t{owner.x} + (std::int64_t{owner.width} - frame.width) / 2;
    const std::int64_t y = std::int64_t{owner.y} + (std::int64_t{owner.height} - frame.height) / 2;
    return LApplicationBaseCore::KeepInside(
        {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), frame.width, frame.height},
        RectLong(workArea.x, workArea.y, workArea.width, workArea.height));
}

void PlaceDialogOverOwner(const LRootWindow& root)
{
    auto* app = dynamic_cast<LApplicationBaseCore*>(LFrameworkApp::GetApplication());
    const ConstRCPtr<LRootWindow> owner = root.GetOwnerRootWindow();
    Win::Window* window = PlatformWindowOf(root);
    Win::Window* over = owner ? PlatformWindowOf(*owner) : nullptr;
    if (!app || !window || !over || window->IsVisible()) {
        return;
    }
    RectLong area;
    app->GetWorkArea(area);
    const Win::Rect frame = window->GetFrameRect();
    MoveFrame(*window, frame, CentreOver(frame, over->GetFrameRect(), {area.x, area.y, area.width, area.height}));
}

} // namespace ZEK::SkinEditor
