// Arranging a control by dragging it: moving (with or without drop targets),
// resizing from chosen edges and panning its content; the auto-scroll of the
// container near its edges and the kinetic scrolling after a fast pan, both
// as timed per-axis motions stepped on idle ticks.
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ZEK {

namespace {

// Width of the auto-scroll zone inside each edge, and the speed per pixel
// of depth into it (pixels per second).
constexpr double kAutoScrollZone = 30.0;
// The callers add 1 to the depth before multiplying, so 9 pixels into a zone gives (9 + 1) * 15 =
// 150 pixels per second, and even the outermost fraction of a zone scrolls at more than 15.
constexpr double kAutoScrollSpeedPerPixel = 15.0;
// A pan released later than this after its last move does not go on.
constexpr std::uint32_t kKineticReleaseWindow = 100;
// The smallest release speed that scrolls on, pixels per second.
constexpr double kKineticMinimumSpeed = 1000.0;
// Kinetic scrolling keeps its speed this long after the release (ms).
constexpr std::uint32_t kKineticCoast = 1000;
// Two pointer moves closer than this (seconds) average their velocities.
constexpr double kVelocityBlendWindow = 0.2;

double Seconds()
{
    return ApplicationServices::GetSeconds();
}

// Rounds half away from zero.
double R(double v)
{
    return std::round(v);
}

// Returns a reference, so the per-axis loops can assign through an index. Index 0 is x and any
// other value is y.
double& Axis(PointDouble& p, std::int32_t axis)
{
    return axis == 0 ? p.x : p.y;
}

double Axis(const PointDouble& p, std::int32_t axis)
{
    return axis == 0 ? p.x : p.y;
}

// Gives 0 as the cursor handle when no application services are installed.
IWindowOSServices::CursorHandle Cursor(const WChar* id)
{
    const IApplicationServices* application = ApplicationServices::Get();
    return application ? application->GetApplicationCursor(WString(id)) : 0;
}

// One axis of an auto-scroll decision: the depth into a zone and the edge
// bit, or no zone.
struct Zone {
    // While this is false the other two fields carry no meaning. Callers must test it before using
    // depth or towardStart.
    bool counts = false;
    double depth = 0.0;
    bool towardStart = false; // the left or top edge
};

// The zone p lies in on one axis of the visible span start..start+length,
// on the side of its middle where p lies; each zone is the given width.
Zone FindZone(double p, double start, double length, double nearZone, double farZone)
{
    Zone zone;
    const double end = start + length;
    // A point exactly in the middle belongs to the far side. With start 0, length 200 and zones of
    // 30, p = 185 lies 15 deep at the far edge and p = 10 lies 20 deep at the near one. Beyond the
    // edge the depth keeps growing: p = 220 gives 50, so scrolling gets faster the further out the
    // pointer is.
    if (p >= start + length / 2) {
        if (p > end - farZone) {
            zone.counts = true;
            zone.depth = p - (end - farZone);
        }
    } else if (p < start + nearZone) {
        zone.counts = true;
        zone.depth = start + nearZone - p;
        zone.towardStart = true;
    }
    return zone;
}

// Suspends hit testing of each control, remembering the previous state.
class HitTestExclusion {
public:
    HitTestExclusion() = default;
    HitTestExclusion(const HitTestExclusion&) = delete;
    HitTestExclusion& operator=(const HitTestExclusion&) = delete;
    ~HitTestExclusion()
    {
        // States are restored in reverse order because a control may have been added twice. Its
        // second entry holds the suspended state set by the first, so the first entry has to be
        // written back last.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            it->first->SetHitTestSuspended(it->second);
        }
    }
    void Add(LControl& control)
    {
        // The counted pointer keeps the control alive until its state has been put back.
        mSaved.emplace_back(RCPtr<LControl>(&control), control.IsHitTestSuspended());
        control.SetHitTestSuspended(true);
    }
    // The control and every descendant.
    void AddTree(LControl& control)
    {
        Add(control);
        std::vector<RCPtr<LControl>> descendants;
        control.CollectDescendants(descendants);
        for (const RCPtr<LControl>& d : descendants) {
            Add(*d);
        }
    }

private:
    std::vector<std::pair<RCPtr<LControl>, bool>> mSaved;
};

} // namespace

// ---------------------------------------------------------------------------
// Mode, threshold and the start and end of a drag

ZEKRESULT LControl::SetLayoutMode(std::int32_t mode, std::int32_t flags)
{
    // Arrange reads the modes as follows: 0 does nothing, 1 moves with drop targets, 2 and 3 move
    // within a range, 4 and 5 resize within a range, and anything higher pans. Modes 3 and 5 also
    // auto-scroll the parent. The meaning of the flag bits depends on the mode; neither value is
    // checked here.
    mArrangeMode = mode;
    mArrangeFlags = static_cast<std::uint32_t>(flags);
    return S_OK;
}

ZEKRESULT LControl::SetDragThreshold(std::int32_t pixels)
{
    // A negative threshold is refused and the present one stays in force.
    if (pixels < 0) {
        return E_INVALIDARG;
    }
    mDragThreshold = pixels;
    return S_OK;
}

void LControl::DetachLayoutToAbsolute()
{
    // Nothing is prepared unless a left-button drag is under way.
    if (!mLeftDrag) {
        return;
    }
    // A new drag starts from rest: nothing moved, no velocity of an earlier one.
    mArranged = false;
    mLastDisplacement = PointDouble();
    mDragVelocity = PointDouble();
    mDragVelocityRecorded = false;
    const PointDouble scroll = mParent ? mParent->GetScrollOffset() : PointDouble();
    if (mArrangeMode == 1) {
        mDropTarget = nullptr;
        // The clip state is remembered here so that RestoreDetachedLayout can turn clipping back
        // on for a control that had it.
        mSavedClip = IsClipped();
        SetClip(false);
        // Docked, the control keeps its place on screen whatever the parent scrolls.
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            // An axis that is already docked is left alone here, and the saved flag makes
            // RestoreDetachedLayout leave it alone too. The other axes are converted from content
            // coordinates to docked ones by subtracting the scroll offset: a control at 250 in a
            // parent scrolled by 100 is docked at 150.
            mSavedDocked[axis] = IsDocked(axis == 0);
            LayoutAxisPosition position;
            LayoutAxisValue size;
            if (!mSavedDocked[axis] && GetPlacement(axis, position, size) == S_OK) {
                position.absOffset = (axis == 0 ? mRect.x : mRect.y) - Axis(scroll, axis);
                SetPlacement(axis, position, size, true);
            }
        }
    }
    // Must come after the docking above, since the snapshot reads the placement that the following
    // drag steps start from.
    TakeDragSnapshot();
}

void LControl::ApplyDragOffset()
{
    // Makes the present position the new origin of the drag. With a press point of 40 and a
    // displacement of 15 the press point becomes 55. The snapshot has to be renewed with it,
    // because Arrange adds the displacement to the snapshot and not to the current placement.
    mPressPoint.x += mLastDisplacement.x;
    mPressPoint.y += mLastDisplacement.y;
    // Measured from the moved press point the pointer has not moved yet.
    mLastDisplacement = PointDouble();
    TakeDragSnapshot();
}

void LControl::TakeDragSnapshot()
{
    // The actual size and the placement's absolute size are kept apart because they serve
    // different purposes: the first limits how far a resize may shrink the control, the second is
    // the base to which the displacement is added.
    mDragStartSize = PointDouble(mRect.width, mRect.height);
    mDragStartScroll = mParent ? mParent->GetScrollOffset() : PointDouble();
    // Cleared first, so an axis whose placement cannot be read keeps zeros and not the values of
    // an earlier drag.
    mDragStartPlacement = RectDouble();
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (GetPlacement(0, position, size) == S_OK) {
        mDragStartPlacement.x = position.absOffset;
        mDragStartPlacement.width = size.absOffset;
    }
    if (GetPlacement(1, position, size) == S_OK) {
        mDragStartPlacement.y = position.absOffset;
        mDragStartPlacement.height = size.absOffset;
    }
}

void LControl::RestoreDetachedLayout()
{
    // Holds the control through the callbacks below, which may let go of other references to it.
    const RCPtr<LControl> self(this);
    // The other modes changed neither clipping nor docking, so all they have to end is the
    // auto-scroll that Arrange may have started on the parent.
    if (mArrangeMode != 1) {
        if (mParent) {
            LControl* parent = ConstCastRawPointer(mParent);
            parent->StopAxisMotion(0);
            parent->StopAxisMotion(1);
        }
        return;
    }
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        ConstCastRawPointer(root)->SetCursor(Cursor(u"UI_CURSOR_ARROW"));
    }
    if (mSavedClip) {
        SetClip(true);
    }
    const PointDouble scroll = mParent ? mParent->GetScrollOffset() : PointDouble();
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        LayoutAxisPosition position;
        LayoutAxisValue size;
        // The reverse of the conversion at the start of the drag, using the scroll offset of now.
        // A control docked at 150 in a parent that has meanwhile scrolled to 140 ends at 290 in
        // content coordinates.
        if (!mSavedDocked[axis] && GetPlacement(axis, position, size) == S_OK) {
            position.absOffset += Axis(scroll, axis);
            SetPlacement(axis, position, size, false);
        }
    }
    if (mDropTarget) {
        // The local reference keeps the target alive through both calls. By now the placement is
        // back in content coordinates and the target's auto-scroll is stopped before Drop runs;
        // OnDragLeave comes last.
        const ConstRCPtr<LControl> target = std::move(mDropTarget);
        LControl* t = ConstCastRawPointer(target);
        t->StopAxisMotion(0);
        t->StopAxisMotion(1);
        t->Drop(self);
        t->OnDragLeave(self);
    }
}

// ---------------------------------------------------------------------------
// One drag step

void LControl::Arrange(const ConstRCPtr<LPointWithModifiersParam>& point)
{
    if (!point || mArrangeMode == 0) {
        return;
    }
    // The visible area, ranges and auto-scroll of modes 2 and above belong to
    // the parent.
    if (mArrangeMode != 1 && !mParent) {
        return;
    }
    const RCPtr<LControl> self(this);
    // Remembered before the flag is set, because UpdateDropTarget treats the first step of a drag
    // differently.
    const bool firstStep = !mArranged;
    mArranged = true;
    const PointLong& p = point->GetPoint();
    const PointDouble inRoot = GetPositionInRoot();
    const PointDouble rootPoint(inRoot.x + p.x, inRoot.y + p.y);
    // How far the pointer moved since the press, in the parent's content coordinates.
    PointDouble d(mRect.x + p.x - mPressPoint.x, mRect.y + p.y - mPressPoint.y);
    const bool autoScroll = mArrangeMode == 3 || mArrangeMode == 5;
    Zone zones[2];

    if (mArrangeMode >= 2 && mArrangeMode <= 5) {
        // The range starts out as the parent's visible area, and GetSplitRange may replace it.
        // Both rectangles are needed later, as the auto-scroll zones compare them.
        const RectDouble v = mParent->GetVisibleClientRect();
        RectDouble split = v;
        GetSplitRange(split);
        double low[2];
        double high[2];
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            const double start = axis == 0 ? split.x : split.y;
            const double length = axis == 0 ? split.width : split.height;
            const double press = Axis(mPressPoint, axis);
            // These limits keep the pointer inside the range and serve the resizing modes. With a
            // range of 0..400 and a press at 300, the displacement may run from -300 to 100.
            low[axis] = start - press;
            high[axis] = start + length - press;
            if (mArrangeMode <= 3) {
                const double position = axis == 0 ? mDragStartPlacement.x : mDragStartPlacement.y;
                const double size = axis == 0 ? mDragStartPlacement.width : mDragStartPlacement.height;
                // A move is limited by the control's edges and not by the pointer. In a range of
                // 0..400, a control at 50 with size 100 may move by -50 to 250.
                low[axis] = start - position;
                high[axis] = start + length - (position + size);
            } else {
                // The size never goes below 1 pixel.
                const double size0 = Axis(mDragStartSize, axis);
                const std::uint32_t farEdge = axis == 0 ? kEdgeRight : kEdgeBottom;
                const std::uint32_t nearEdge = axis == 0 ? kEdgeLeft : kEdgeTop;
                if (mArrangeFlags & farEdge) {
                    // Dragging the far edge back shrinks the control. With a size of 80 a lower
                    // limit of -200 becomes -79, which leaves 1 pixel.
                    if (low[axis] <= -size0) {
                        low[axis] = 1 - size0;
                    }
                } else if (mArrangeFlags & nearEdge) {
                    // Dragging the near edge forward shrinks the control, so here the upper limit
                    // is cut: 79 for a size of 80.
                    if (high[axis] >= size0) {
                        high[axis] = size0 - 1;
                    }
                }
            }
            // An empty range collapses to its lower end.
            if (high[axis] < low[axis]) {
                high[axis] = low[axis];
            }
        }
        if (autoScroll) {
            const std::uint32_t allowed[2] = {0xd, 0x32};
            for (std::int32_t axis = 0; axis < 2; ++axis) {
                // An axis skipped here keeps an empty zone, and the end of this method then stops
                // any motion the parent has on that axis.
                if (!(mArrangeFlags & allowed[axis])) {
                    continue;
                }
                const double vStart = axis == 0 ? v.x : v.y;
                const double vLength = axis == 0 ? v.width : v.height;
                const double sStart = axis == 0 ? split.x : split.y;
                const double sLength = axis == 0 ? split.width : split.height;
                // The zone shrinks by how far the split range reaches past the edge.
                const double nearZone = std::max(0.0, kAutoScrollZone - std::max(0.0, vStart - sStart));
                // If the split range ends at 420 and the visible area at 400, the excess of 20
                // leaves a zone of 10. From an excess of 30 on, only a pointer past the edge
                // itself still counts.
                const double farZone =
                    std::max(0.0, kAutoScrollZone - std::max(0.0, (sStart + sLength) - (vStart + vLength)));
                // Taken before the displacement is clamped, so the zone is judged by where the
                // pointer really is.
                const double pointer = Axis(mPressPoint, axis) + Axis(d, axis);
                zones[axis] = FindZone(pointer, vStart, vLength, nearZone, farZone);
            }
        }
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            const double clamped = std::min(std::max(Axis(d, axis), low[axis]), high[axis]);
            // A clamped axis has reached the end of its range, where scrolling could not take the
            // control any further, so its zone is dropped.
            if (clamped != Axis(d, axis)) {
                zones[axis].counts = false;
                Axis(d, axis) = clamped;
            }
        }
    }
    // Panning is left out because it still needs the previous displacement below to work out how
    // far this step went.
    if (mArrangeMode <= 5) {
        mLastDisplacement = d;
    }

    if (mArrangeMode <= 3) {
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            if (!(mArrangeFlags & (axis == 0 ? kArrangeX : kArrangeY))) {
                continue;
            }
            LayoutAxisPosition position;
            LayoutAxisValue size;
            if (GetPlacement(axis, position, size) != S_OK) {
                continue;
            }
            // Computed from the start of the drag and not from the last step, so rounding or
            // clamping in one step does not add up over the following ones.
            position.absOffset = (axis == 0 ? mDragStartPlacement.x : mDragStartPlacement.y) + Axis(d, axis);
            // The displacement is in content coordinates and includes what the parent scrolled
            // since the snapshot; a docked position must not. From 150, a displacement of 30 with
            // 20 pixels scrolled gives 160.
            if (IsDocked(axis == 0) && mParent) {
                position.absOffset -= Axis(mParent->GetScrollOffset(), axis) - Axis(mDragStartScroll, axis);
            }
            SetPlacement(axis, position, size);
        }
    } else if (mArrangeMode <= 5) {
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            const std::uint32_t farEdge = axis == 0 ? kEdgeRight : kEdgeBottom;
            const std::uint32_t nearEdge = axis == 0 ? kEdgeLeft : kEdgeTop;
            if (!(mArrangeFlags & (farEdge | nearEdge))) {
                continue;
            }
            LayoutAxisPosition position;
            LayoutAxisValue size;
            if (GetPlacement(axis, position, size) != S_OK) {
                continue;
            }
            const double startPosition = axis == 0 ? mDragStartPlacement.x : mDragStartPlacement.y;
            const double startSize = axis == 0 ? mDragStartPlacement.width : mDragStartPlacement.height;
            // The far edge wins when the flags name both edges of an axis.
            if (mArrangeFlags & farEdge) {
                size.absOffset = startSize + Axis(d, axis);
            } else {
                // Position and size change by opposite amounts, which holds the far edge still: a
                // displacement of 10 turns position 50 and size 100 into 60 and 90.
                position.absOffset = startPosition + Axis(d, axis);
                if (IsDocked(axis == 0)) {
                    position.absOffset -= Axis(mParent->GetScrollOffset(), axis) - Axis(mDragStartScroll, axis);
                }
                size.absOffset = startSize - Axis(d, axis);
            }
            SetPlacement(axis, position, size);
        }
    } else {
        // Pan: the content follows the pointer.
        const RectDouble bounds = mParent->GetChildBounds(self);
        // The signed cast of the difference gives the right interval even when the millisecond
        // counter wraps between two moves.
        const double dt = static_cast<double>(static_cast<std::int32_t>(mPresentMoveTime - mPreviousMoveTime)) / 1000.0;
        // Without elapsed time there is no velocity. The whole step is skipped, mLastDisplacement
        // included, so the movement is not lost but counted in the next step.
        if (dt > 0) {
            PointDouble offset = mScrollOffset;
            bool scrolled = false;
            for (std::int32_t axis = 0; axis < 2; ++axis) {
                // Previous minus present, since the scroll offset runs against the pointer: going
                // from 10 to 30 gives -20 and lowers the offset by 20.
                const double delta = Axis(mLastDisplacement, axis) - Axis(d, axis);
                double velocity = delta / dt;
                // Smooths jitter between quick moves. A step of -20 in 50 ms is -400 per second;
                // with -600 recorded before, the result is -500.
                if (mDragVelocityRecorded && dt < kVelocityBlendWindow) {
                    velocity = 0.5 * velocity + 0.5 * Axis(mDragVelocity, axis);
                }
                Axis(mDragVelocity, axis) = velocity;
                // The two low flag bits choose the axes: 1 pans horizontally, 2 vertically and 3
                // both ways. The velocity is recorded for both axes regardless.
                const bool pans = (mArrangeFlags & 3) == 3 || (mArrangeFlags & 3) == (axis == 0 ? 1u : 2u);
                if (pans && delta != 0) {
                    const double low = axis == 0 ? bounds.x : bounds.y;
                    const double high = low + (axis == 0 ? bounds.width : bounds.height);
                    Axis(offset, axis) = std::max(std::min(Axis(offset, axis) + delta, high), low);
                    scrolled = true;
                }
            }
            mDragVelocityRecorded = true;
            if (scrolled) {
                SetScrollOffset(offset);
            }
            mLastDisplacement = d;
        }
    }

    // UpdateDropTarget calls OnArranged itself on each of its paths, so returning here avoids a
    // second notification.
    if (mArrangeMode == 1) {
        UpdateDropTarget(rootPoint, firstStep);
        return;
    }
    if (autoScroll) {
        LControl* container = ConstCastRawPointer(mParent);
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            if (!zones[axis].counts) {
                container->StopAxisMotion(axis);
                continue;
            }
            const RectDouble bounds = container->GetChildBounds(self);
            const double low = axis == 0 ? bounds.x : bounds.y;
            const double high = low + (axis == 0 ? bounds.width : bounds.height);
            const double speed = (zones[axis].depth + 1) * kAutoScrollSpeedPerPixel;
            // Called again on every step in the zone; a motion that is already running just takes
            // the new speed and limits. The dragged control is passed as target so that
            // StepAxisMotions can arrange it again after each scroll.
            container->StartAxisMotion(axis, zones[axis].towardStart ? -speed : speed, high, low, self);
        }
    }
    OnArranged();
}

void LControl::UpdateDropTarget(const PointDouble& rootPoint, bool firstStep)
{
    const RCPtr<LControl> self(this);
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    // Without a root window no drop target can be searched for, but the control has still been
    // moved, so OnArranged is called.
    if (!root) {
        OnArranged();
        return;
    }
    LRootWindow* window = ConstCastRawPointer(root);
    RCPtr<LControl> hit;
    {
        // The dragged control, and what it carries, are never under the pointer.
        HitTestExclusion exclusion;
        // The block ends before FindDropTarget is called, so hit testing is back to normal by the
        // time AcceptsDrop runs.
        exclusion.AddTree(*this);
        PointLong local;
        hit = window->HitTest(PointLong(ToLongCoordinate(rootPoint.x), ToLongCoordinate(rootPoint.y)), local, false);
    }
    ConstRCPtr<LControl> target;
    if (hit) {
        hit->FindDropTarget(target, self, rootPoint);
    }
    // The first step shows the cursor for "no drop target" too.
    if (firstStep && !target && !mDropTarget) {
        window->SetCursor(Cursor(u"UI_CURSOR_NO_DROP"));
    }
    // Enter and leave are reported only when the target changes. The old target stops scrolling
    // and is told of the leave before the new one hears of the enter.
    if (target.Get() != mDropTarget.Get()) {
        if (mDropTarget) {
            const ConstRCPtr<LControl> old = std::move(mDropTarget);
            LControl* o = ConstCastRawPointer(old);
            o->StopAxisMotion(0);
            o->StopAxisMotion(1);
            o->OnDragLeave(self);
        }
        if (target) {
            ConstCastRawPointer(target)->OnDragEnter(self);
        }
        mDropTarget = target;
        window->SetCursor(Cursor(target ? u"UI_CURSOR_DROP_MOVE" : u"UI_CURSOR_NO_DROP"));
    }
    if (mDropTarget) {
        // The drop target scrolls on the edges it names, measured with the
        // pointer in its content coordinates.
        const ConstRCPtr<LControl> keep = mDropTarget;
        LControl* container = ConstCastRawPointer(keep);
        const std::uint32_t edges = static_cast<std::uint32_t>(container->GetAutoScrollEdges(self));
        const RectDouble v = container->GetVisibleClientRect();
        const RectDouble client = container->GetLookClientRectOf(-1);
        const PointDouble origin = container->GetPositionInRoot();
        // Goes from root to control coordinates, then to the client area, then adds the scrolled
        // origin. With a root x of 300, an origin of 100, a client offset of 5 and a visible start
        // of 50, the pointer is at 245.
        const PointDouble pointer(rootPoint.x - origin.x - client.x + v.x, rootPoint.y - origin.y - client.y + v.y);
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            Zone zone = FindZone(Axis(pointer, axis), axis == 0 ? v.x : v.y, axis == 0 ? v.width : v.height,
                                 kAutoScrollZone, kAutoScrollZone);
            const std::uint32_t edge =
                zone.towardStart ? (axis == 0 ? kEdgeLeft : kEdgeTop) : (axis == 0 ? kEdgeRight : kEdgeBottom);
            // Leaving the zone, or being in one whose edge the target did not name, ends a motion
            // started by an earlier step.
            if (!zone.counts || !(edges & edge)) {
                container->StopAxisMotion(axis);
                continue;
            }
            const RectDouble bounds = container->GetChildBounds(self);
            const double low = axis == 0 ? bounds.x : bounds.y;
            const double high = low + (axis == 0 ? bounds.width : bounds.height);
            const double speed = (zone.depth + 1) * kAutoScrollSpeedPerPixel;
            container->StartAxisMotion(axis, zone.towardStart ? -speed : speed, high, low, self);
        }
    }
    OnArranged();
}

ConstRCPtr<LControl>& LControl::FindDropTarget(ConstRCPtr<LControl>& out, const ConstRCPtr<LControl>& dragged,
                                               const PointDouble& point)
{
    out = nullptr;
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    std::vector<RCPtr<LControl>> visited;
    const auto wasVisited = [&visited](const LControl* control) {
        return std::any_of(visited.begin(), visited.end(),
                           [control](const RCPtr<LControl>& v) { return v.Get() == control; });
    };
    // Starts at the control under the pointer and asks one candidate after another. A clipped one
    // hands over to its parent; for an unclipped one the search goes on with whatever lies beneath
    // it at the same point.
    RCPtr<LControl> candidate(this);
    while (candidate) {
        if (candidate->AcceptsDrop(dragged)) {
            out = candidate;
            break;
        }
        if (candidate->IsClipped()) {
            candidate = ConstCastRCPtr(candidate->GetParent());
            continue;
        }
        // Coming back to a control that was already passed would repeat the same search, so the
        // result stays null.
        if (wasVisited(candidate.Get()) || !root) {
            break;
        }
        visited.push_back(candidate);
        candidate->CollectDescendants(visited);
        RCPtr<LControl> hit;
        {
            HitTestExclusion exclusion;
            if (dragged) {
                exclusion.AddTree(*ConstCastRawPointer(dragged));
            }
            for (const RCPtr<LControl>& v : visited) {
                // A control may be in both the dragged tree and this list. The exclusion copes
                // with that by restoring in reverse order.
                exclusion.Add(*v);
            }
            PointLong local;
            hit = ConstCastRawPointer(root)->HitTest(PointLong(ToLongCoordinate(point.x), ToLongCoordinate(point.y)),
                                                     local, false);
        }
        // Nothing new lies under the point, so no control there takes the drop.
        if (!hit || wasVisited(hit.Get())) {
            break;
        }
        candidate = hit;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Timed axis motions

ZEKRESULT LControl::StartAxisMotion(std::int32_t axis, double speed, double maximum, double minimum,
                                    const ConstRCPtr<LControl>& target)
{
    if (axis != 0 && axis != 1) {
        return E_INVALIDARG;
    }
    AxisMotion& motion = mAxisMotions[axis];
    motion.speed = speed;
    motion.maximum = maximum;
    motion.minimum = minimum;
    motion.target = target;
    // Idle ticks are requested once per running motion, to match the single release in
    // StopAxisMotion. A motion already running keeps its lastStep, so the time since its last tick
    // still counts at the new speed.
    if (!motion.active) {
        motion.active = true;
        motion.lastStep = Seconds();
        RequestIdle();
    }
    return S_OK;
}

ZEKRESULT LControl::StopAxisMotion(std::int32_t axis)
{
    if (axis != 0 && axis != 1) {
        return E_INVALIDARG;
    }
    AxisMotion& motion = mAxisMotions[axis];
    // Cleared even when no motion runs, so that no reference to a dragged control is left behind.
    motion.target = nullptr;
    if (!motion.active) {
        return 1;
    }
    motion.active = false;
    motion.decelerate = false;
    ReleaseIdle();
    return S_OK;
}

void LControl::StopDeceleratingMotions()
{
    // Ends kinetic scrolling only; an auto-scroll driven by a drag has no decelerate flag and goes
    // on.
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        if (mAxisMotions[axis].active && mAxisMotions[axis].decelerate) {
            StopAxisMotion(axis);
        }
    }
}

void LControl::OnArrangeRelease()
{
    mReleaseTime = ApplicationServices::GetMilliseconds();
    // With the last move at 5000 ms, a release at 5080 scrolls on and one at 5100 does not: the
    // pointer was resting, and the recorded velocity no longer describes it.
    if (mReleaseTime - mPresentMoveTime >= kKineticReleaseWindow) {
        return;
    }
    const RectDouble bounds = GetChildBounds(ConstRCPtr<LControl>(this));
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        const bool pans = (mArrangeFlags & 3) == 3 || (mArrangeFlags & 3) == (axis == 0 ? 1u : 2u);
        const double velocity = Axis(mDragVelocity, axis);
        // The recorded velocity already has the direction of the scroll offset, so it is passed on
        // with its sign; only its size is compared with the minimum.
        if (pans && std::fabs(velocity) >= kKineticMinimumSpeed) {
            StartAxisMotion(axis, velocity, axis == 0 ? bounds.width : bounds.height, 0.0, nullptr);
            // Set after the start, because StartAxisMotion leaves this flag untouched.
            mAxisMotions[axis].decelerate = true;
        }
    }
}

void LControl::StepAxisMotions()
{
    if (!mAxisMotions[0].active && !mAxisMotions[1].active) {
        return;
    }
    const RCPtr<LControl> self(this);
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        AxisMotion& motion = mAxisMotions[axis];
        if (!motion.active) {
            continue;
        }
        const double now = Seconds();
        const double dt = now - motion.lastStep;
        // At 600 pixels per second a tick 0.02 seconds after the last one scrolls 12 pixels.
        const double step = R(dt * motion.speed);
        motion.lastStep = now;
        if (step != 0) {
            PointDouble offset = mScrollOffset;
            // The minimum wins when the limits cross.
            Axis(offset, axis) = std::max(std::min(Axis(offset, axis) + step, motion.maximum), motion.minimum);
            SetScrollOffset(offset);
            if (motion.target) {
                // The dragged control stays under the pointer while the content moves.
                const ConstRCPtr<LControl> target = motion.target;
                if (const ConstRCPtr<LRootWindow> root = target->GetRootWindow()) {
                    const PointLong pointer = root->GetPointerPosition();
                    const PointLong local = target->MapPointFromControl(nullptr, PointDouble(pointer.x, pointer.y));
                    // The pointer has not moved, but the content under it has, so the drag step is
                    // repeated with the pointer's new local position. This may also change or stop
                    // the motion.
                    ConstCastRawPointer(target)->Arrange(
                        LPointWithModifiersParam::Create(local, root->GetModifierState(), 0));
                }
            }
        }
        // The active flag is tested again because the Arrange call above may have ended the
        // motion.
        if (motion.active && motion.decelerate &&
            ApplicationServices::GetMilliseconds() - mReleaseTime > kKineticCoast) {
            const double slow = R(dt * mDecelerationRate);
            const double speed = motion.speed > 0 ? motion.speed - slow : motion.speed + slow;
            // The speed is brought toward zero from either side. Reaching zero or changing sign
            // ends the motion, as it would otherwise start to scroll backward.
            if (speed == 0 || (speed > 0) != (motion.speed > 0)) {
                StopAxisMotion(axis);
            } else {
                motion.speed = speed;
            }
        }
    }
}

void LControl::ResetDragState()
{
    // Stops the motions of this control itself, not those of a parent or drop target. The drop
    // target is forgotten without a Drop or OnDragLeave call.
    StopAxisMotion(0);
    StopAxisMotion(1);
    mDropTarget = nullptr;
}

} // namespace ZEK
