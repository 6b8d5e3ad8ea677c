/*
 * Works out where editor windows and dialogs go relative to other windows, then moves them there.
 * PlaceBeside and CentreOver are pure geometry on frame rectangles; PlaceEditorWindow and
 * PlaceDialogOverOwner collect the rectangles from the application, call them and hand the result
 * to MoveFrame. Sums are made in 64 bits, so that coordinates near the 32-bit limits do not
 * overflow before the result is fitted to the work area. StackAboveRunningWindow deals with
 * stacking order only and moves nothing.
 */
#include "ZEKFramework/Controls/SkinEditor/EditorPlacement.h"

#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ZEK::SkinEditor {

namespace Win = Platform::Window;

namespace {

// The shared area of two rectangles, 0 when they are apart or only touch. Both extents are tested
// before multiplying, because two negative ones would give a positive area: gaps of -2 and -3
// would count as 6.
std::int64_t Overlap(const Win::Rect& a, const Win::Rect& b)
{
    const std::int64_t width = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
                               std::max<std::int64_t>(a.x, b.x);
    const std::int64_t height = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
                                std::max<std::int64_t>(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// Tells whether a window already starts so close to frame that their corners would be less than
// one cascade step apart on both axes. One full step on either axis is enough to count as free.
bool StartsAt(std::span<const Win::Rect> open, const Win::Rect& frame)
{
    return std::any_of(open.begin(), open.end(), [&](const Win::Rect& other) {
        return std::abs(other.x - frame.x) < kCascadeStep && std::abs(other.y - frame.y) < kCascadeStep;
    });
}

// Null when the root window's services are not an OSWindow, or when that has no platform window;
// the callers test for it.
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
    // The window takes a client rectangle while placement works on frames, so the offset between
    // them is added. A frame at (10, 10) with its client at (18, 40), placed at (110, 60), gets
    // its client at (118, 90).
    window.SetClientRect(
        {placed.x + (client.x - frame.x), placed.y + (client.y - frame.y), client.width, client.height});
}

} // namespace

// Picks the side of the running window that the frame covers least, then looks for a start there
// that no open window uses. Without a usable work area or running window the frame is returned
// unchanged.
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
        // The way across the cascade that leads away from the running window.
        std::int32_t away;
    };
    // The order is the order of preference, as a later side wins only with a strictly smaller
    // overlap. Take a work area 1920 wide from 0, a frame 300 wide and a running window from 1500
    // to 1900: the right side would need 1900 to 2200 and is pushed back over the window, so the
    // left side at 1200 wins.
    const Side sides[] = {{inside(right, running.y), true, 1},
                          {inside(std::int64_t{running.x} - frame.width, running.y), true, -1},
                          {inside(running.x, bottom), false, 1},
                          {inside(running.x, std::int64_t{running.y} - frame.height), false, -1}};
    const Side* best = &sides[0];
    for (const Side& side : sides) {
        if (Overlap(side.place, running) < Overlap(best->place, running)) {
            best = &side;
        }
    }
    const Win::Rect first = best->place;
    // The place steps along and steps across the cascade from the first,
    // when the frame there lies inside the work area as it is.
    const auto at = [&](std::int64_t along, std::int64_t across) -> std::optional<Win::Rect> {
        const std::int64_t down = best->downwards ? along : across;
        const std::int64_t sideways = best->downwards ? across : along;
        const std::int64_t x = first.x + sideways * kCascadeStep;
        const std::int64_t y = first.y + down * kCascadeStep;
        const Win::Rect place = inside(x, y);
        // A place that had to be pushed back is refused. Accepting it would make further steps
        // land on the same spot, and the search loops, which stop at the first refusal, would not
        // end.
        if (place.x != x || place.y != y) {
            return std::nullopt;
        }
        return place;
    };
    if (!StartsAt(open, first)) {
        return first;
    }
    // The cascade goes on along the running window; where it would leave
    // the work area, back from its first place, and then in the next lane
    // across it, away from the running window first.
    for (const std::int32_t direction : {best->away, -best->away}) {
        for (std::int64_t lane = direction == best->away ? 0 : 1; at(0, lane * direction); ++lane) {
            for (const std::int32_t way : {1, -1}) {
                // Forwards starts at step 0, the lane's own start; backwards starts at 1 because
                // that place was just tested.
                for (std::int64_t step = way == 1 ? 0 : 1; const auto place = at(step * way, lane * direction);
                     ++step) {
                    if (!StartsAt(open, *place)) {
                        return *place;
                    }
                }
            }
        }
    }
    // No free place leaves the frame inside the work area (it is larger than
    // it, or the area is full): the cascade goes on diagonally as long as the
    // frame's corner, and so its title bar, starts inside the work area.
    Win::Rect placed = first;
    for (std::int64_t step = 1;; ++step) {
        const std::int64_t x = first.x + step * kCascadeStep;
        const std::int64_t y = first.y + step * kCascadeStep;
        // Leaves at least one cascade step between the corner and the right and bottom edges. If
        // this stops the search before a free place turns up, the first place is used although
        // another window starts there.
        if (x + kCascadeStep > std::int64_t{workArea.x} + workArea.width ||
            y + kCascadeStep > std::int64_t{workArea.y} + workArea.height) {
            break;
        }
        placed = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), frame.width, frame.height};
        if (!StartsAt(open, placed)) {
            return placed;
        }
    }
    return first;
}

void StackAboveRunningWindow(const LRootWindow& root)
{
    auto* app = dynamic_cast<LApplicationBaseCore*>(LFrameworkApp::GetApplication());
    OSWindow* main = app ? app->GetMainWindow() : nullptr;
    Win::Window* running = main ? main->GetPlatformWindow() : nullptr;
    Win::Window* window = PlatformWindowOf(root);
    // A window cannot be its own stacking owner, so the running window itself is left out.
    if (running && window && window != running) {
        window->SetStackingOwner(running->GetId());
    }
}

void PlaceEditorWindow(const LRootWindow& root)
{
    auto* app = dynamic_cast<LApplicationBaseCore*>(LFrameworkApp::GetApplication());
    OSWindow* main = app ? app->GetMainWindow() : nullptr;
    Win::Window* running = main ? main->GetPlatformWindow() : nullptr;
    Win::Window* window = PlatformWindowOf(root);
    // A hidden running window gives nothing to stand beside, so the editor window stays where it
    // is.
    if (!running || !window || window == running || !running->IsVisible()) {
        return;
    }
    RectLong area;
    app->GetWorkArea(area);
    std::vector<Win::Rect> open;
    for (std::uint32_t i = 0; i < app->GetRootWindowCount(); ++i) {
        const ConstRCPtr<LRootWindow> other = app->GetRootWindowAt(i);
        Win::Window* shown = other ? PlatformWindowOf(*other) : nullptr;
        // Only visible windows block a place. The window being placed is left out, or its present
        // position would count as taken, and the running window is already accounted for by the
        // choice of side.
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
    // An owner at (100, 100) of 800 by 600 and a frame of 300 by 200 give (350, 300). A frame
    // larger than its owner makes the difference negative and sticks out evenly: 300 over 200 wide
    // starts 50 to the left.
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
    // A dialog already on screen is not moved, so this has to be called before the window is
    // shown.
    if (!app || !window || !over || window->IsVisible()) {
        return;
    }
    RectLong area;
    app->GetWorkArea(area);
    const Win::Rect frame = window->GetFrameRect();
    MoveFrame(*window, frame, CentreOver(frame, over->GetFrameRect(), {area.x, area.y, area.width, area.height}));
}

} // namespace ZEK::SkinEditor
