/*
 * Lets a bar dragged along one axis share space between the sibling it is placed after and the
 * later siblings laid out against it. The layout is the source of truth: a drag swaps the bar's
 * named position for an absolute one, writes new sizes into the neighbour, then puts the named
 * position back. DetachLayoutToAbsolute must therefore run first, since it records the limits,
 * neighbour and start sizes that GetSplitRange, OnArranged and RestoreDetachedLayout read. Outside
 * a drag, OnParentResized computes fresh limits and moves the bar only by resizing the neighbour.
 */
#include "ZEKFramework/Controls/Splitter.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/CursorIds.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

// Sizes closer than this are the same size.
constexpr double kSizeTolerance = 2.220446049250313e-15;

// Any kind but parent and client counts, provided a name is given; ComputeLimits looks that name
// up among the parent's children.
bool IsNamedPosition(const LayoutAxisPosition& position)
{
    return position.referenceKind != kLayoutReferenceParent && position.referenceKind != kLayoutReferenceClient &&
           !position.referenceName.IsEmpty();
}

// The minimum and maximum size of control on axis, at display scale; a
// maximum of 0 or less is none.
void SizeLimits(const LControl& control, std::int32_t axis, double& minimum, double& maximum)
{
    LayoutAxisLimit low;
    LayoutAxisLimit high;
    minimum = 0.0;
    maximum = 0.0;
    // When the limits can't be read both stay 0, which callers take as no minimum size and no
    // maximum. A minimum of 40 at scale 1.5 gives 60.
    if (control.GetMinMaxSize(axis, low, high) == S_OK) {
        const double scale = control.GetScaleFactor();
        minimum = low.absOffset * scale;
        maximum = high.absOffset * scale;
    }
}

double Extent(const RectDouble& rect, std::int32_t axis)
{
    return axis == 0 ? rect.width : rect.height;
}

} // namespace

LSplitterBase::LSplitterBase(const ConstRCPtr<LControl>& parent, const WString& name, std::int32_t vertical)
    : LControl(parent, name), mVertical(vertical)
{
}

LSplitterBase::~LSplitterBase() = default;

ZEKRESULT LSplitterBase::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    // Without application services the cursor is left as it was; the result returned is the base's
    // either way.
    if (IApplicationServices* application = ApplicationServices::Get()) {
        SetCursorId(static_cast<std::uint32_t>(
            application->GetApplicationCursor(mVertical ? CursorId::kSizeWE : CursorId::kSizeNS)));
    }
    return result;
}

double LSplitterBase::Coordinate() const
{
    return GetAxis() == 0 ? GetRect().x : GetRect().y;
}

std::uint32_t LSplitterBase::LookIndexFor(std::uint32_t conditions, bool enabledWithAncestors)
{
    if (!enabledWithAncestors) {
        return kLookDisabled;
    }
    // The focused looks repeat the plain ones three places on, so focus is an offset: dragged
    // under the pointer with focus is 2 + 3 = 5. A drag whose pointer has left the bar shows
    // hover, and a capture without a left drag shows normal.
    const std::uint32_t focus = (conditions & kHasFocus) ? kLookFocused : 0;
    if ((conditions & kCapture) && (conditions & kLeftDrag)) {
        return ((conditions & kHover) ? kLookDragged : kLookHover) + focus;
    }
    if ((conditions & kHover) && !(conditions & kCapture)) {
        return kLookHover + focus;
    }
    return kLookNormal + focus;
}

void LSplitterBase::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LControl::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    const std::uint32_t before = conditions->GetPreviousConditions();
    const std::uint32_t now = conditions->GetConditions();
    if (!(before & kLeftDrag) && (now & kLeftDrag)) {
        SetLayoutMode(3, static_cast<std::int32_t>(GetAxis() == 0 ? kArrangeX : kArrangeY));
    } else if ((before & kLeftDrag) && !(now & kLeftDrag)) {
        // RestoreDetachedLayout needs mNeighbour to put the named position back, so it has to run
        // before this reset.
        mNeighbour = nullptr;
    }
    const std::uint32_t look = LookIndexFor(now, IsEnabledWithAncestors());
    // A skin with fewer looks keeps its current one instead of getting an index out of range.
    if (look < GetLookCount()) {
        SetCurrentLook(look);
    }
}

// Each dependent control can only narrow the range, which starts at 0 to kExactRangeLimit. With
// the splitter at 104 and a neighbour of size 100 limited to 40..150, lower is 104 - 60 = 44 and
// upper is 104 + 50 = 154. The results can cross (lower above upper), and callers must handle
// that.
LSplitterBase::Limits LSplitterBase::ComputeLimits(bool constrainedOnly) const
{
    Limits limits;
    limits.lower = 0.0;
    limits.upper = kExactRangeLimit;
    const ConstRCPtr<LControl>& parent = GetParent();
    if (!parent) {
        return limits;
    }
    const std::int32_t axis = GetAxis();
    const double c = Coordinate();
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (GetPlacement(axis, position, size) == S_OK && IsNamedPosition(position)) {
        limits.neighbour = parent->FindChild(position.referenceName);
    }
    if (limits.neighbour) {
        LayoutAxisPosition neighbourPosition;
        LayoutAxisValue neighbourSize;
        limits.neighbour->GetPlacement(axis, neighbourPosition, neighbourSize);
        const double s = neighbourSize.absOffset;
        double minimum = 0.0;
        double maximum = 0.0;
        SizeLimits(*limits.neighbour, axis, minimum, maximum);
        limits.lower = std::max(limits.lower, c - (s - minimum));
        if (maximum > 0) {
            limits.upper = std::min(limits.upper, c + (maximum - s));
        }
    }

    // Only siblings with a higher layout order than the splitter's count; a splitter without a
    // layout takes order 0.
    const std::int32_t order = GetLayout() ? GetLayout()->layoutOrder : 0;
    const double scale = GetScaleFactor();
    for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i) {
        const ConstRCPtr<LControl> child = parent->GetChildAt(i);
        if (!child || child.Get() == this || !child->GetLayout() || child->GetLayout()->layoutOrder <= order) {
            continue;
        }
        LayoutAxisPosition childPosition;
        LayoutAxisValue childSize;
        if (child->GetPlacement(axis, childPosition, childSize) != S_OK) {
            continue;
        }
        const bool sizeDependency =
            childSize.referenceKind == kLayoutReferenceNamed && childSize.referenceName == GetName();
        // A sibling placed against the splitter but with a kLayoutReferenceSelf size sets no limit
        // through its position.
        const bool positionDependency = IsNamedPosition(childPosition) && childPosition.referenceName == GetName() &&
                                        childSize.referenceKind != kLayoutReferenceSelf;
        if (!sizeDependency && !positionDependency) {
            continue;
        }
        double extent = Extent(child->GetRect(), axis);
        if (constrainedOnly) {
            // Only a sibling its limits hold counts, at the size it asks for.
            RectDouble asked;
            if (LLayoutDescriptor::ComputeRect(child->GetLayout().Get(), parent.Get(), RectDouble(), PointDouble(),
                                               PointDouble(), scale, asked) != S_OK ||
                std::fabs(Extent(asked, axis) - extent) < kSizeTolerance) {
                continue;
            }
            // Using the asked size puts the limit on the far side of the splitter. A sibling after
            // it that asks for 30 but is held at its minimum of 50 gives upper = c + (30 - 50), so
            // OnParentResized pulls back by 20.
            extent = Extent(asked, axis);
        }
        double minimum = 0.0;
        double maximum = 0.0;
        SizeLimits(*child, axis, minimum, maximum);
        const float rel = sizeDependency ? childSize.relOffset : childPosition.relOffset;
        if (rel == 0.0f) {
            // The sibling ends where the splitter starts: moving left shrinks it.
            limits.lower = std::max(limits.lower, c - (extent - minimum));
            if (maximum > 0) {
                limits.upper = std::min(limits.upper, c + (maximum - extent));
            }
        } else {
            // Here the sibling lies beyond the splitter, so the roles swap: moving right shrinks
            // it and moving left grows it.
            limits.upper = std::min(limits.upper, c + (extent - minimum));
            if (maximum > 0) {
                limits.lower = std::max(limits.lower, c - (maximum - extent));
            }
        }
    }
    return limits;
}

void LSplitterBase::DetachLayoutToAbsolute()
{
    const RCPtr<LSplitterBase> self(this);
    const std::int32_t axis = GetAxis();
    // Must come before SetPlacement below, because the neighbour is found through the named
    // position which that call replaces.
    const Limits limits = ComputeLimits(false);
    mLower = limits.lower;
    mUpper = limits.upper;
    mNeighbour = limits.neighbour;
    const double c = Coordinate();
    LayoutAxisPosition position;
    LayoutAxisValue size;
    GetPlacement(axis, position, size);
    if (mNeighbour) {
        mSavedPosition = position;
        // Absolute at the present place while the neighbour changes size.
        position.referenceKind = kLayoutReferenceClient;
        position.referenceName = WString();
        position.relOffset = 0.0f;
        // The absolute offset refers to the anchor point, not the near edge. At coordinate 100
        // with extent 8 and anchor 0.5 it is 104, which makes mOffsetToPlacement 4.
        position.absOffset = c + position.anchor * Extent(GetRect(), axis);
        SetPlacement(axis, position, size);
        LayoutAxisPosition neighbourPosition;
        LayoutAxisValue neighbourSize;
        mNeighbour->GetPlacement(axis, neighbourPosition, neighbourSize);
        mNeighbourStartSize = neighbourSize.absOffset;
    }
    mOffsetToPlacement = position.absOffset - c;
    mStartSize = size.absOffset;
    LControl::DetachLayoutToAbsolute();
}

void LSplitterBase::GetSplitRange(RectDouble& range) const
{
    // The drag holds the position's absolute offset between the range's
    // start and its end less the size: the coordinate between the limits.
    const double start = mLower + mOffsetToPlacement;
    // Limits 40..150, size 8 and offset 4 give start 44 and length 118, so the offset runs from 44
    // to 154 and the coordinate from 40 to 150. Crossed limits leave no travel, only the size.
    const double length = std::max(0.0, mUpper - mLower) + mStartSize;
    if (GetAxis() == 0) {
        range.x = start;
        range.width = length;
    } else {
        range.y = start;
        range.height = length;
    }
}

// size is the whole new absolute offset, not a change to it. The placement is read first so that
// the position and the size's other fields are written back unchanged.
void LSplitterBase::ResizeBy(const ConstRCPtr<LControl>& neighbour, std::int32_t axis, double size)
{
    LayoutAxisPosition position;
    LayoutAxisValue value;
    if (neighbour->GetPlacement(axis, position, value) != S_OK) {
        return;
    }
    value.absOffset = size;
    ConstCastRawPointer(neighbour)->SetPlacement(axis, position, value);
}

void LSplitterBase::OnArranged()
{
    if (!mNeighbour) {
        return;
    }
    const RCPtr<LSplitterBase> self(this);
    const std::int32_t axis = GetAxis();
    // Built from the size at the drag's start, not the current one, so repeated steps don't add
    // up: start 100 with displacement 15 gives 115 each time.
    ResizeBy(mNeighbour, axis, mNeighbourStartSize + Axis(GetLastDisplacement(), axis));
}

void LSplitterBase::RestoreDetachedLayout()
{
    const RCPtr<LSplitterBase> self(this);
    if (mNeighbour) {
        const std::int32_t axis = GetAxis();
        LayoutAxisPosition position;
        LayoutAxisValue size;
        // Only the position goes back to the saved one; the size is the present one.
        if (GetPlacement(axis, position, size) == S_OK) {
            SetPlacement(axis, mSavedPosition, size);
        }
    }
    LControl::RestoreDetachedLayout();
}

ZEKRESULT LSplitterBase::OnParentResized(const PointLong& size)
{
    const RCPtr<LSplitterBase> self(this);
    const ZEKRESULT result = LControl::OnParentResized(size);
    // A running drag works with the limits stored at its start, so no correction is made
    // meanwhile.
    if (GetConditions() & kLeftDrag) {
        return result;
    }
    Limits limits = ComputeLimits(true);
    // Limits cross when not everyone's needs fit. With the splitter at 200, a lower of 190 and an
    // upper of 180 become 180..190, and the target is 190, where the neighbour reaches its
    // minimum.
    if (limits.lower > limits.upper) {
        std::swap(limits.lower, limits.upper);
    }
    const double c = Coordinate();
    double target = c;
    if (c < limits.lower) {
        target = limits.lower;
    } else if (c > limits.upper) {
        target = limits.upper;
    } else {
        return result;
    }
    const double delta = target - c;
    // Without a neighbour nothing is moved, even when the coordinate is outside the limits.
    if (delta != 0.0 && limits.neighbour) {
        const std::int32_t axis = GetAxis();
        LayoutAxisPosition position;
        LayoutAxisValue value;
        if (limits.neighbour->GetPlacement(axis, position, value) == S_OK) {
            ResizeBy(limits.neighbour, axis, value.absOffset + delta);
        }
    }
    return result;
}

} // namespace ZEK
