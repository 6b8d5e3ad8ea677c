// Control layout: the base rectangle from the layout descriptor, the minimum
// and maximum size passes, and how a new rectangle is applied and passed on
// to the children, the later siblings and the parent.
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/Notification/Notification.h"

#include <cmath>

namespace ZEK {

namespace {

// GetChildrenExtent reports an extent no larger than this as 0, and the limit passes take 0 as
// "nothing to measure".
constexpr double kExtentEpsilon = 2.220446049250313e-16;
// SetRect counts a width or height as changed only from this difference upwards, so rounding noise
// on small values does not send the children through another layout.
constexpr double kSizeEpsilon = 2.220446049250313e-15;

// Half away from zero, kept as a double.
double R(double v)
{
    // Adding or subtracting a half before the cut gives 2.5 -> 3, -2.5 -> -3 and 0.4 -> 0. The
    // result stays a double, so coordinates outside the range of an integer type need no
    // conversion.
    return v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
}

// The width of a control whose position is p and whose far edge lies at e,
// for anchor a: the far edge can only grow away from the anchor.
double SizeToEdge(double p, double e, double a)
{
    // The position p is the anchor point, with a share a of the width on its near side and 1 - a
    // on its far side. With p = 100, e = 160 and a = 0.25 the width is 60 / 0.75 = 80, so the
    // control spans 80 to 160. An edge on the near side is reached through the share a instead.
    // The range checks rule out a division by zero: a control anchored at its far edge (a = 1)
    // cannot grow to a later edge and gets width 0.
    const double d = e - p;
    if (d > 0 && a >= 0 && a < 1) {
        return d / (1 - a);
    }
    if (d < 0 && a > 0 && a <= 1) {
        return -d / a;
    }
    return 0.0;
}

} // namespace

// Works out each axis on its own: first the anchor point p, then the extent w, and last the near
// edge p - a * w. With a parent, the rectangle is relative to the parent's client area and
// parentRect, clientSize and siblingPoint are ignored; they serve only a control without a parent.
// A null descriptor leaves result untouched.
ZEKRESULT LLayoutDescriptor::ComputeRect(const LLayoutDescriptor* descriptor, const LControl* parent,
                                         const RectDouble& parentRect, const PointDouble& clientSize,
                                         const PointDouble& siblingPoint, double scale, RectDouble& result)
{
    if (!descriptor) {
        return E_INVALIDARG;
    }
    PointDouble parentOrigin(parentRect.x, parentRect.y);
    PointDouble parentSize(parentRect.width, parentRect.height);
    PointDouble client = clientSize;
    PointDouble scroll;
    if (parent) {
        const RectDouble look = parent->GetLookClientRectOf(-1);
        // Coordinates count from the client area's corner, so the parent's own corner has negative
        // ones: with a client area starting at (4, 4) it lies at (-4, -4).
        parentOrigin = PointDouble(-look.x, -look.y);
        parentSize = PointDouble(parent->GetRect().width, parent->GetRect().height);
        client = PointDouble(look.width, look.height);
        scroll = parent->GetScrollOffset();
    }

    PointDouble position;
    PointDouble size;
    for (int axis = 0; axis < 2; ++axis) {
        const LayoutAxisPosition& pos = axis == 0 ? descriptor->xPosition : descriptor->yPosition;
        const LayoutAxisValue& sz = axis == 0 ? descriptor->xSize : descriptor->ySize;
        const bool docked = axis == 0 ? descriptor->xDocked : descriptor->yDocked;

        // Origin and size of a named control on this axis; a missing one is
        // a point at the origin.
        const auto named = [&](const WString& name, double& origin, double& extent) {
            // Without a parent there are no siblings to look up, so each name resolves to
            // siblingPoint, taken as a point without extent. UpdateLayout passes the pointer
            // position there.
            if (!parent) {
                origin = Axis(siblingPoint, axis);
                extent = 0.0;
                return true;
            }
            const ConstRCPtr<LControl> sibling = parent->FindChild(name);
            if (!sibling) {
                origin = 0.0;
                extent = 0.0;
                return false;
            }
            const RectDouble& r = sibling->GetRect();
            // A docked sibling's rectangle already contains the scroll offset added at the end of
            // its own layout. It is taken off here so that a control referring to it is placed
            // against the unscrolled position.
            origin = (axis == 0 ? r.x : r.y) - (sibling->IsDocked(axis == 0) ? Axis(scroll, axis) : 0.0);
            extent = axis == 0 ? r.width : r.height;
            return true;
        };

        const double a = pos.anchor;
        double p = 0.0;
        if (pos.referenceKind == kLayoutReferenceParent) {
            // Only the relative share is rounded here. The scaled absolute offset keeps its
            // fraction until the edges are rounded at the end.
            p = Axis(parentOrigin, axis) + R(pos.relOffset * Axis(parentSize, axis)) + pos.absOffset * scale;
        } else if (pos.referenceKind == kLayoutReferenceClient) {
            p = R(pos.relOffset * Axis(client, axis)) + pos.absOffset * scale;
        } else {
            double origin = 0.0;
            double extent = 0.0;
            if (named(pos.referenceName, origin, extent)) {
                p = origin + R(pos.relOffset * extent) + pos.absOffset * scale;
            } else {
                // With no such sibling the relative part has nothing to refer to, and the absolute
                // offset counts from the client origin.
                p = pos.absOffset * scale;
            }
        }

        double w = 0.0;
        switch (sz.referenceKind) {
        case kLayoutReferenceSelf:
            // A self-referring size is purely absolute; relOffset plays no part, and a negative
            // value becomes 0.
            w = std::max(0.0, sz.absOffset * scale);
            break;
        // These two kinds choose the sibling's dimension independently of the axis being laid out,
        // so a height can follow a sibling's width. With relOffset 0.5, a sibling 200 wide and an
        // absolute offset of 10 at scale 1, the extent is 110. An unknown name leaves just the
        // absolute part.
        case kLayoutReferenceNamedWidth:
        case kLayoutReferenceNamedHeight: {
            double first = 0.0;
            if (parent) {
                if (const ConstRCPtr<LControl> sibling = parent->FindChild(sz.referenceName)) {
                    const RectDouble& r = sibling->GetRect();
                    first = sz.relOffset * (sz.referenceKind == kLayoutReferenceNamedWidth ? r.width : r.height);
                }
            }
            w = std::max(0.0, first + sz.absOffset * scale);
            break;
        }
        // The remaining kinds describe where an edge lies rather than a length, and SizeToEdge
        // turns that edge into an extent. For the client area the origin stays 0, because
        // coordinates already start there.
        default: {
            double origin = 0.0;
            double extent = 0.0;
            if (sz.referenceKind == kLayoutReferenceParent) {
                origin = Axis(parentOrigin, axis);
                extent = Axis(parentSize, axis);
            } else if (sz.referenceKind == kLayoutReferenceClient) {
                extent = Axis(client, axis);
            } else {
                // The return value can be ignored: for a missing sibling the lambda sets origin
                // and extent to 0, so the edge is the absolute offset alone.
                named(sz.referenceName, origin, extent);
            }
            const double edge = origin + R(sz.relOffset * extent) + sz.absOffset * scale;
            w = SizeToEdge(p, edge, a);
            break;
        }
        }

        // From here on p is the near edge and no longer the anchor point. An anchor of 0.5 at 100
        // with an extent of 40 gives 80.
        p -= a * w;
        if (docked && parent) {
            // Adding the scroll offset cancels the shift the parent's scrolling gives its content,
            // which is why a docked control has to be laid out again whenever that offset changes.
            p += Axis(scroll, axis);
        }
        Axis(position, axis) = p;
        Axis(size, axis) = w;
    }

    // The two edges are rounded and the extent is their difference, so neighbours that share an
    // edge still meet after rounding. A position of 10.4 and a width of 10.4 give the edges 10 and
    // 21 and so a width of 11, where rounding the width by itself would give 10.
    const double left = R(position.x);
    const double top = R(position.y);
    result = RectDouble(left, top, R(position.x + size.x) - left, R(position.y + size.y) - top);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Scale

bool LControl::IsScalingEnabled(bool withParents) const
{
    // A single unscaled layout turns scaling off for the control and, when withParents is set, for
    // everything beneath it. A control without a layout descriptor has no say.
    for (const LControl* c = this; c; c = withParents ? c->mParent.Get() : nullptr) {
        if (c->mLayout && !c->mLayout->scaled) {
            return false;
        }
    }
    return true;
}

double LControl::GetScaleFactor() const
{
    const LRootWindow* rootWindow = PeekRootWindow();
    if (!rootWindow || !IsScalingEnabled(true)) {
        return 1.0;
    }
    std::uint32_t dpiX = 0;
    std::uint32_t dpiY = 0;
    rootWindow->GetDpi(dpiX, dpiY);
    // The mean of both resolutions over 96 dpi: 144 and 144 give 288 / 192 = 1.5.
    return (static_cast<double>(dpiX) + static_cast<double>(dpiY)) / 192.0;
}

// ---------------------------------------------------------------------------
// The layout pass

ZEKRESULT LControl::UpdateLayout()
{
    if (!mLayout) {
        return E_FAIL;
    }
    const double scale = GetScaleFactor();
    RectDouble base;
    if (mParent) {
        LLayoutDescriptor::ComputeRect(mLayout.Get(), mParent.Get(), RectDouble(), PointDouble(), PointDouble(), scale,
                                       base);
    } else {
        // A window's root control: laid out against the screen, the
        // window's client area and the pointer.
        if (mCreated && !mRootWindow) {
            // Before creation any available window can serve for measuring, but a control already
            // created must have its own.
            return E_FAIL;
        }
        ConstRCPtr<LRootWindow> rootWindow = mRootWindow;
        const IApplicationServices* application = ApplicationServices::Get();
        if (!rootWindow && application) {
            rootWindow = application->GetActiveRootWindow();
            if (!rootWindow) {
                rootWindow = application->GetRootWindowAt(0);
            }
        }
        if (!rootWindow) {
            return E_FAIL;
        }
        PointLong origin;
        if (const ConstRCPtr<IWindowOSServices>& services = rootWindow->GetWindowServices()) {
            origin = services->ClientToScreen(PointLong(0, 0));
        }
        const RectLong& client = rootWindow->GetClientRect();
        PointLong pointer;
        if (!application || application->GetPointerScreenPosition(pointer) != S_OK) {
            // Without a pointer position the client origin stands in for it, so the sibling point
            // becomes (0, 0).
            pointer = origin;
        }
        // No screen service stands behind the root window yet: the client
        // area's size stands for the screen's.
        const RectDouble parentRect(-static_cast<double>(origin.x), -static_cast<double>(origin.y), client.width,
                                    client.height);
        LLayoutDescriptor::ComputeRect(
            mLayout.Get(), nullptr, parentRect, PointDouble(client.width, client.height),
            PointDouble(static_cast<double>(pointer.x) - origin.x, static_cast<double>(pointer.y) - origin.y), scale,
            base);
    }
    PointDouble position(base.x, base.y);
    PointDouble size(base.width, base.height);
    // The results of both limit passes are dropped on purpose of the flow: a limit that cannot be
    // met leaves its axis as it was, and the layout goes on with that.
    ApplyMinimumSize(position, size);
    ApplyMaximumSize(position, size);
    RectDouble rounded(position.x, position.y, size.x, size.y);
    rounded.RoundToWholePixels();
    return SetRect(PointDouble(rounded.x, rounded.y), PointDouble(rounded.width, rounded.height));
}

// Measures what a named limit refers to. The name "Children" stands for all children together and
// is tested first, so it cannot address a single child of that name. Other names are searched from
// the last child backwards, and of several children with the same name the last one counts. The
// result is 0 for no match, which makes the callers skip the limit.
double LControl::LimitExtent(const LayoutAxisLimit& limit, std::int32_t axis) const
{
    if (SameLimitName(limit.referenceName, u"Children")) {
        return mChildren.GetCount() > 0
                   ? GetChildrenExtent(0, static_cast<std::int32_t>(mChildren.GetCount()) - 1, axis)
                   : 0.0;
    }
    for (std::uint32_t i = mChildren.GetCount(); i-- > 0;) {
        if (mChildren.GetAt(i)->GetName() == limit.referenceName) {
            return GetChildrenExtent(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), axis);
        }
    }
    return 0.0;
}

bool LControl::SameLimitName(const WString& name, const WChar* text)
{
    return name == WString(text);
}

// Here position is the near edge, as ComputeRect left it. Growth is shared out on both sides of
// the anchor point so that this point stays put, apart from rounding. Returns 0 when nothing
// changed, 1 when an axis grew, and E_FAIL when the anchor does not allow the growth needed; a
// failure on x is not overwritten by a success on y.
ZEKRESULT LControl::ApplyMinimumSize(PointDouble& position, PointDouble& size)
{
    if (!mLayout) {
        return E_FAIL;
    }
    const double scale = GetScaleFactor();
    ZEKRESULT result = 0;
    // The x axis has to come first: size is updated in place, and the text height measured for y
    // depends on the width settled here.
    for (int axis = 0; axis < 2; ++axis) {
        const LayoutAxisLimit& limit = axis == 0 ? mLayout->xMinSize : mLayout->yMinSize;
        const double a = axis == 0 ? mLayout->xPosition.anchor : mLayout->yPosition.anchor;
        double& p = Axis(position, axis);
        double& w = Axis(size, axis);
        if (!limit.namedReference) {
            double m = limit.absOffset * scale;
            const std::int32_t overflow = axis == 0 ? mTextOverflowX : mTextOverflowY;
            if (overflow != 0) {
                m = std::max(m, TextMinimum(axis, overflow, size));
            }
            if (m > w) {
                // With an anchor of 0.5, a width of 40 and a minimum of 60, the near edge moves
                // back by 10 and the far edge forward by 10.
                p -= R(a * (m - w));
                w = m;
                result = result == 0 ? 1 : result;
            }
            continue;
        }
        if (mChildren.GetCount() == 0) {
            continue;
        }
        const double ext = LimitExtent(limit, axis);
        if (ext <= 0 || ext == w) {
            continue;
        }
        // The term a * w + p is the anchor point. Imagine a box of extent ext hung on that same
        // point: t is the place at share relOffset within it, plus the scaled offset. With p = 0,
        // a = 0, ext = 80, relOffset 1 and an offset of 10, t is 90, and a control 50 wide has to
        // reach out to 90.
        const double t = limit.relOffset * ext + (a * w + p - a * ext) + limit.absOffset * scale;
        if (t > p + w) {
            // A control anchored at its far edge cannot move that edge, and a = 1 would divide by
            // zero below.
            if (a < 0 || a >= 1) {
                result = E_FAIL;
                continue;
            }
            // To move the far edge by g with the anchor point fixed, the width must grow by g / (1
            // - a), and the share a of that goes to the near side. With p = 0, w = 100, a = 0.5
            // and t = 130 the result is p = -30 and w = 160, and the anchor point is still 50.
            p -= R(a * (t - (p + w)) / (1 - a));
            w = R(t) - p;
            result = result == 0 ? 1 : result;
        } else if (t < p) {
            // The mirrored case: the near edge has to move back to t, which is impossible for a
            // control anchored at that edge.
            if (a <= 0 || a > 1) {
                result = E_FAIL;
                continue;
            }
            const double d = p - t;
            p = t;
            // The distance d is only the near side's share a of the growth. With p = 100, w = 100,
            // a = 0.5 and t = 80 the width becomes 140, and the anchor point stays at 150.
            w += R(d / a);
            result = result == 0 ? 1 : result;
        }
    }
    return result;
}

// Returns the control extent at which the label text fits, or 0 when there is no text or it
// already fits, so the caller's maximum with the plain limit is unaffected. It also changes the
// text's wrap flag: the x pass decides whether lines are wrapped, and the y pass then measures the
// text in that state.
double LControl::TextMinimum(std::int32_t axis, std::int32_t overflow, const PointDouble& size)
{
    const RCPtr<LLook> look = GetLook(-1);
    const RCPtr<LFontText>& text = look ? look->GetLabelText() : RCPtr<LFontText>();
    if (!text) {
        return 0.0;
    }
    // The bound is two to the 23rd power; up to there a float holds every whole number exactly.
    const auto clamped = [](double v) { return static_cast<float>(std::clamp(v, -8388608.0, 8388608.0)); };
    const RectFloat box = look->GetTextRect(clamped(size.x), clamped(size.y));
    const PointFloat fraction = look->GetTextRelativeSize();
    const auto setWrap = [&text](bool wrap) {
        if (text->wrap != wrap) {
            text->wrap = wrap;
            // The stored lines were broken under the other wrap setting and must not be measured
            // again.
            text->lines.Clear();
            text->lineRects.Clear();
        }
    };
    // A fraction of 0 would make the growth infinite: the extra is then taken as it is.
    const auto spread = [](double extra, float part) { return part > 0 ? std::ceil(extra / part) : extra; };
    double m = 0.0;
    if (axis == 0) {
        // On this axis only the overflow value 1 widens the control, while on y each value other
        // than 0 reaches the height measurement.
        if (overflow != 1) {
            return 0.0;
        }
        // Wrapping is off while the width is measured, so the longest line counts at its natural
        // length.
        setWrap(false);
        double extra = std::ceil(static_cast<double>(text->GetMaxLineWidth()) - box.width);
        if (extra > 0) {
            // The text box may cover only a fraction of the control, so the control has to grow by
            // more than the text lacks. A line of 130 in a box of 100 at a fraction of 0.5 lacks
            // 30, and the control grows by 60.
            m = size.x + spread(extra, fraction.x);
        }
        const LayoutAxisLimit& maximum = mLayout->xMaxSize;
        if (!maximum.namedReference && maximum.absOffset > 0 && m > maximum.absOffset) {
            m = maximum.absOffset;
            // The text cannot have its full width, so it wraps instead, and the y pass that
            // follows asks for the height of the wrapped lines.
            setWrap(true);
        }
        return m;
    }
    const double extra =
        std::ceil(static_cast<double>(text->GetTextHeight(static_cast<std::int32_t>(box.width))) - box.height);
    if (extra > 0) {
        m = size.y + spread(extra, fraction.y);
    }
    return m;
}

// The counterpart of ApplyMinimumSize, which must already have run. It can only shrink the
// control, and it returns 1 when an axis was changed and 0 otherwise.
ZEKRESULT LControl::ApplyMaximumSize(PointDouble& position, PointDouble& size)
{
    if (!mLayout) {
        return E_FAIL;
    }
    const double scale = GetScaleFactor();
    ZEKRESULT result = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const LayoutAxisLimit& limit = axis == 0 ? mLayout->xMaxSize : mLayout->yMaxSize;
        const double a = axis == 0 ? mLayout->xPosition.anchor : mLayout->yPosition.anchor;
        double& p = Axis(position, axis);
        double& w = Axis(size, axis);
        if (!limit.namedReference) {
            const double m = limit.absOffset * scale;
            // A plain maximum of 0 means that there is none.
            if (m != 0 && w > m) {
                // The difference m - w is negative, so the near edge moves forward: a width of 100
                // cut to 60 at an anchor of 0.5 moves it by 20.
                p -= R(a * (m - w));
                w = m;
                result = 1;
            }
            continue;
        }
        if (mChildren.GetCount() == 0) {
            continue;
        }
        const double ext = LimitExtent(limit, axis);
        if (ext <= 0 || ext == w) {
            continue;
        }
        const double t = limit.relOffset * ext + (a * w + p - a * ext) + limit.absOffset * scale;
        // The point t is found as in the minimum pass, but it matters only strictly inside the
        // control, where the far edge is drawn in to it. With p = 0, w = 200, a = 0, ext = 120,
        // relOffset 1 and no offset, the width becomes 120. A t outside the control changes
        // nothing.
        if (p < t && t < p + w) {
            p -= R(a * (t - (p + w)));
            w = R(t) - p;
            result = 1;
        }
    }
    return result;
}

// Finds how large this control must be on one axis to enclose the children from first to last.
// Each far edge is converted from client to control coordinates, the largest is taken, and the
// border beyond the client area is added. An invalid range or axis gives 0.
double LControl::GetChildrenExtent(std::int32_t first, std::int32_t last, std::int32_t axis) const
{
    if (first < 0 || last < 0 || last < first || static_cast<std::uint32_t>(last) >= mChildren.GetCount() ||
        (axis != 0 && axis != 1)) {
        return 0.0;
    }
    const RectDouble look = GetLookClientRectOf(-1);
    const double scroll = Axis(mScrollOffset, axis);
    const double clientNear = axis == 0 ? look.x : look.y;
    double extent = 0.0;
    for (std::int32_t i = last; i >= first; --i) {
        const LControl& child = *mChildren.GetAt(static_cast<std::uint32_t>(i));
        // Unclipped children may reach outside the control, so they do not count towards a group.
        // A child asked for alone is measured either way.
        if (first != last && !child.IsClipped()) {
            continue;
        }
        const RectDouble& r = child.mRect;
        double near = (axis == 0 ? r.x : r.y) - scroll + clientNear;
        if (child.IsDocked(axis == 0)) {
            near -= scroll;
        }
        extent = std::max(extent, near + (axis == 0 ? r.width : r.height));
    }
    // Returning before the margin is added keeps "nothing to measure" at exactly 0; otherwise the
    // border alone would pass for an extent and switch the limit on.
    if (!(extent > kExtentEpsilon)) {
        return 0.0;
    }
    double margin = 0.0;
    if (const RCPtr<LLook> current = GetLook(-1)) {
        const RectLong& client = current->GetClientRect();
        const double lookSize = ToLongCoordinate(axis == 0 ? mRect.width : mRect.height);
        // This is the border on the far side: a control 100 wide whose client area starts at 5 and
        // is 90 wide has 5 left over. A child whose far edge lies at 55 in control coordinates
        // then gives an extent of 60.
        margin = axis == 0 ? lookSize - client.width - client.x : lookSize - client.height - client.y;
    }
    return extent + margin;
}

// ---------------------------------------------------------------------------
// Applying a rectangle

ZEKRESULT LControl::SetRect(const PointDouble& position, const PointDouble& size)
{
    if (mRect == RectDouble(position.x, position.y, size.x, size.y)) {
        return 1;
    }
    GetContentRect();
    // The comparison needs the old size, so it is made before the new rectangle is stored.
    const bool sizeChanged =
        std::fabs(size.x - mRect.width) >= kSizeEpsilon || std::fabs(size.y - mRect.height) >= kSizeEpsilon;

    InvalidateRectWithClip(RectDouble(0, 0, mRect.width, mRect.height), IsClipped());
    if (mUnclippedCount > 0) {
        InvalidateUnclipped();
    }

    const float scale = static_cast<float>(GetScaleFactor());
    for (const RCPtr<LLook>& look : mLooks) {
        if (look) {
            look->SetScale(scale);
        }
    }
    SetRect(RectDouble(position.x, position.y, size.x, size.y));

    // The children follow the new size; a control sized by its children
    // measures them again afterwards.
    if (sizeChanged && !mChildrenLayoutGuard) {
        // While the guard is set, RequestLayout from a resized child queues nothing here, and the
        // SetRect reached through the UpdateLayout below does not go through the children a second
        // time.
        mChildrenLayoutGuard = true;
        const PointLong whole(ToLongCoordinate(size.x), ToLongCoordinate(size.y));
        for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
            const RCPtr<LControl> child = mChildren.GetAt(i);
            child->OnParentResized(whole);
        }
        if (mHasSizeLimits) {
            UpdateLayout();
        }
        mChildrenLayoutGuard = false;
    }

    if (mParent) {
        // Later siblings may refer to this control; a sibling that changes
        // carries the chain on through its own SetRect.
        const RCPtr<LControl> self(this);
        LControl& parent = *ConstCastRawPointer(mParent);
        const std::int32_t index = parent.mChildren.IndexOf(this, kInsertionOrder);
        // An index of -1, for a control not found in the parent's list, makes the loop condition
        // fail at once, so the wrapped start value is never used.
        for (std::uint32_t i = static_cast<std::uint32_t>(index + 1); index >= 0 && i < parent.mChildren.GetCount();
             ++i) {
            const RCPtr<LControl> sibling = parent.mChildren.GetAt(i);
            // The value 1 means that this sibling did not move, so the next one has to be asked
            // from here. In a row A, B, C, D where A changed, B stays and C moves, C's own SetRect
            // takes care of D and this loop stops. A failed layout stops it as well.
            if (sibling->UpdateLayout() != 1) {
                break;
            }
        }
        // The parent is tested again because the sibling layouts above may have changed the tree.
        if (mParent) {
            ConstCastRawPointer(mParent)->RequestLayout(ConstRCPtr<LControl>(this));
        }
    } else if (mRootWindow && mRootWindow->GetRootControl().Get() == this) {
        // The window keeps its place and takes the root control's size.
        ResizeWindowToRect();
    }

    // A control without area cannot usefully hold the focus, so its parent is asked to take it.
    if ((size.x <= 0 || size.y <= 0) && (mHasFocus || mContainsFocus) && mParent) {
        const FrameworkFocusScope placing;
        ConstCastRawPointer(mParent)->RequestFocus(true);
    }

    InvalidateRectWithClip(RectDouble(0, 0, mRect.width, mRect.height), IsClipped());
    if (mUnclippedCount > 0) {
        InvalidateUnclipped();
    }
    CheckRegionSize();
    return S_OK;
}

ZEKRESULT LControl::RequestLayout(const ConstRCPtr<LControl>& child)
{
    // Only a parent with a named size limit depends on its children's rectangles. The layout is
    // queued rather than run, so this call does not re-enter the parent's layout.
    if (mHasSizeLimits && !mChildrenLayoutGuard) {
        QueueLayout();
    }
    IsRegionOutdated(child);
    return S_OK;
}

ZEKRESULT LControl::OnParentResized(const PointLong& size)
{
    // A placement that refers neither to the parent nor to its client area cannot change with the
    // parent's size. References to siblings are served by the chain in SetRect.
    if (!mLayoutRelative) {
        return S_OK;
    }
    const ZEKRESULT result = UpdateLayout();
    // S_FALSE is the value 1 that SetRect returns for an unchanged rectangle. After a real change
    // SetRect has already resized the window itself.
    if (!mParent && mRootWindow && result == S_FALSE) {
        // A root control whose size does not follow the window holds the
        // window to its own size.
        const PointLong own(ToLongCoordinate(mRect.width), ToLongCoordinate(mRect.height));
        // Asking for a resize only when the sizes differ keeps window and root control from
        // answering each other endlessly.
        if (own != size) {
            ResizeWindowToRect();
        }
    }
    return S_OK;
}

void LControl::ResizeWindowToRect()
{
    LRootWindow& window = *ConstCastRawPointer(mRootWindow);
    PointLong origin;
    if (const ConstRCPtr<IWindowOSServices>& services = window.GetWindowServices()) {
        origin = services->ClientToScreen(PointLong(0, 0));
    }
    window.SetWindowRect(
        RectT<std::int32_t>(origin.x, origin.y, ToLongCoordinate(mRect.width), ToLongCoordinate(mRect.height)));
}

void LControl::QueueLayout()
{
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow()) {
        ConstCastRawPointer(rootWindow)->AddPendingLayout(ConstRCPtr<LControl>(this));
    } else {
        // Without a root window there is no list to wait in, so the layout runs at once. Callers
        // must therefore expect their rectangle to change during this call.
        UpdateLayout();
    }
}

// Appends the whole subtree depth first, each child ahead of its own children. The count covers
// only what this call added, as out may already hold entries: two children, the first with three
// of its own, give 5.
std::uint32_t LControl::CollectDescendants(std::vector<RCPtr<LControl>>& out) const
{
    const std::size_t before = out.size();
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        const ConstRCPtr<LControl> child = mChildren.GetAt(i);
        out.emplace_back(ConstCastRawPointer(child));
        child->CollectDescendants(out);
    }
    return static_cast<std::uint32_t>(out.size() - before);
}

// The offsets passed in are not needed: ComputeRect reads the parent's current scroll offset,
// which SetScrollOffset stores before it calls this.
ZEKRESULT LControl::RelayoutIfDocked(const PointDouble&, const PointDouble&)
{
    if (IsDocked(true) || IsDocked(false)) {
        UpdateLayout();
    }
    return S_OK;
}

// Stores the offset rounded to whole pixels and returns the stored value. Because the comparison
// follows the rounding, a move of less than a pixel may change nothing, and then neither a repaint
// nor a notification follows.
PointDouble LControl::SetScrollOffset(const PointDouble& offset)
{
    const PointDouble rounded(R(offset.x), R(offset.y));
    if (rounded == mScrollOffset) {
        return mScrollOffset;
    }
    // The guard tells the region bookkeeping that the content moves.
    struct ScrollGuard {
        bool& flag;
        bool& whole;
        ScrollGuard(bool& f, bool& w) : flag(f), whole(w) { flag = true; }
        // The destructor clears both flags on each way out, and only after the docked children,
        // the notification and the hover test have run with them set.
        ~ScrollGuard()
        {
            flag = false;
            whole = false;
        }
        ScrollGuard(const ScrollGuard&) = delete;
        ScrollGuard& operator=(const ScrollGuard&) = delete;
    } guard(mScrollOffsetChanged, mRepaintsWhole);
    const RCPtr<LControl> self(this);
    if (mUnclippedCount > 0) {
        // Unclipped children can reach outside this control, so the area they cover is invalidated
        // while the old offset still applies.
        InvalidateUnclipped();
    }
    const PointDouble old = mScrollOffset;
    mScrollOffset = rounded;
    // All of the control repaints; asked first, it covers what the children
    // ask for below, which then need not be added to the region.
    Invalidate();
    if (const LRootWindow* rootWindow = PeekRootWindow()) {
        mWholeRepaintTake = rootWindow->GetRegionTakeCount();
        mRepaintsWhole = true;
    }
    // Docked children keep their place on the screen.
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        const RCPtr<LControl> child = mChildren.GetAt(i);
        child->RelayoutIfDocked(old, rounded);
    }
    UpdateRegion();
    Distribute(LNotification::Create(u"NID_SCROLL_OFFSET_CHANGE"));
    // Hover follows the content that moved under the pointer.
    if (const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow(); rootWindow && rootWindow->GetHoverControl()) {
        const PointLong pointer = rootWindow->GetPointerPosition();
        const PointLong p = MapPointFromControl(nullptr, PointDouble(pointer.x, pointer.y));
        // The hit test is repeated only if the pointer lies inside this control, with the far
        // edges excluded; elsewhere the scrolling moved nothing beneath it.
        if (p.x >= 0 && p.x < ToLongCoordinate(mRect.width) && p.y >= 0 && p.y < ToLongCoordinate(mRect.height)) {
            PointLong local;
            ConstCastRawPointer(rootWindow)->HitTest(pointer, local, true);
        }
    }
    return mScrollOffset;
}

// ---------------------------------------------------------------------------
// Timed expand and collapse

ZEKRESULT LControl::BeginExpand(std::int32_t axis)
{
    return BeginTimedResize(axis, true);
}

ZEKRESULT LControl::BeginCollapse(std::int32_t axis)
{
    return BeginTimedResize(axis, false);
}

// Starts or reverses a resize that StepTimedResize carries on. Returns 1 if the axis is already
// moving in the wanted direction, and E_FAIL if its layout cannot be driven this way.
ZEKRESULT LControl::BeginTimedResize(std::int32_t axis, bool expand)
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_FAIL;
    }
    TimedAxis& timed = mTimedAxes[axis];
    if (expand ? timed.expanding : timed.collapsing) {
        return 1;
    }
    LayoutAxisValue& size = axis == 0 ? mLayout->xSize : mLayout->ySize;
    const LayoutAxisLimit& maximum = axis == 0 ? mLayout->xMaxSize : mLayout->yMaxSize;
    const LayoutAxisLimit& minimum = axis == 0 ? mLayout->xMinSize : mLayout->yMinSize;
    // The steps change only the absolute size, so the size must be of the self-referring kind.
    // Expanding also needs a plain maximum other than 0, as nothing else would end it; collapsing
    // ends at 0 at the latest.
    if (size.referenceKind != kLayoutReferenceSelf ||
        (expand ? maximum.namedReference || maximum.absOffset == 0 : minimum.namedReference)) {
        return E_FAIL;
    }
    // The movement starts from the extent now on display, which may differ from the descriptor's
    // value when limits held it or a reversed resize was under way.
    size.absOffset = std::trunc(axis == 0 ? mRect.width : mRect.height);
    // Turning round hands the running direction's idle request over.
    const bool running = timed.expanding || timed.collapsing;
    timed.expanding = expand;
    timed.collapsing = !expand;
    timed.lastTick = ApplicationServices::GetMilliseconds();
    // One idle request belongs to each moving axis, matched by the single ReleaseIdle at the end
    // of its movement.
    if (!running) {
        RequestIdle();
    }
    return S_OK;
}

void LControl::StepTimedResize()
{
    if (!mLayout) {
        return;
    }
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        TimedAxis& timed = mTimedAxes[axis];
        if (!timed.expanding && !timed.collapsing) {
            continue;
        }
        const std::uint32_t now = ApplicationServices::GetMilliseconds();
        // Unsigned subtraction stays right when the 32-bit counter wraps: from 4294967290 to 10 it
        // gives 16.
        const std::uint32_t elapsed = now - timed.lastTick;
        // With no time passed the size would stay the same, UpdateLayout would return 1, and the
        // movement would be taken for finished.
        if (elapsed == 0) {
            continue;
        }
        timed.lastTick = now;
        LayoutAxisValue& size = axis == 0 ? mLayout->xSize : mLayout->ySize;
        // The size changes by one unit per millisecond: after 16 ms an expanding 100 becomes 116,
        // and a collapsing 10 stops at 0.
        size.absOffset = timed.expanding ? size.absOffset + elapsed : std::max(0.0, size.absOffset - elapsed);
        // Ends when the limit holds the size, and on a failed layout, which
        // would fail on every later tick too.
        if (UpdateLayout() != S_OK) {
            timed.expanding = false;
            timed.collapsing = false;
            ReleaseIdle();
        }
    }
}

void LControl::RunLayout()
{
    UpdateLayout();
}

// ---------------------------------------------------------------------------
// Placement

namespace {

// This helper and the two after it work on a copy and scale only the absolute offset. The relative
// offset is a fraction and holds at any scale.
LayoutAxisPosition ScaledPosition(LayoutAxisPosition position, double factor)
{
    position.absOffset *= factor;
    return position;
}

LayoutAxisValue ScaledValue(LayoutAxisValue value, double factor)
{
    value.absOffset *= factor;
    return value;
}

LayoutAxisLimit ScaledLimit(LayoutAxisLimit limit, double factor)
{
    limit.absOffset *= factor;
    return limit;
}

// The comparisons here are exact. The setters use them to tell whether a value reads back just as
// it was given, and a trip through the scale factor can alter the last digits.
bool SamePosition(const LayoutAxisPosition& a, const LayoutAxisPosition& b)
{
    return a.anchor == b.anchor && a.referenceKind == b.referenceKind && a.referenceName == b.referenceName &&
           a.relOffset == b.relOffset && a.absOffset == b.absOffset;
}

bool SameValue(const LayoutAxisValue& a, const LayoutAxisValue& b)
{
    return a.referenceKind == b.referenceKind && a.referenceName == b.referenceName && a.relOffset == b.relOffset &&
           a.absOffset == b.absOffset;
}

bool SameLimit(const LayoutAxisLimit& a, const LayoutAxisLimit& b)
{
    return a.namedReference == b.namedReference && a.referenceName == b.referenceName && a.relOffset == b.relOffset &&
           a.absOffset == b.absOffset;
}

} // namespace

// Has to run after each change to the descriptor's references or limits. OnParentResized depends
// on mLayoutRelative, and SetRect and RequestLayout depend on mHasSizeLimits. The caller makes
// sure that mLayout is set.
void LControl::UpdateLayoutFlags()
{
    const LLayoutDescriptor& layout = *mLayout;
    const auto relative = [](std::int32_t kind) {
        return kind == kLayoutReferenceParent || kind == kLayoutReferenceClient;
    };
    mLayoutRelative = relative(layout.xPosition.referenceKind) || relative(layout.yPosition.referenceKind) ||
                      relative(layout.xSize.referenceKind) || relative(layout.ySize.referenceKind);
    mHasSizeLimits = layout.xMinSize.namedReference || layout.yMinSize.namedReference ||
                     layout.xMaxSize.namedReference || layout.yMaxSize.namedReference;
}

// Hands out scaled copies, in the same units that StorePlacement accepts. On failure the output
// arguments keep their values.
ZEKRESULT LControl::GetPlacement(std::int32_t axis, LayoutAxisPosition& position, LayoutAxisValue& size) const
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    const double scale = GetScaleFactor();
    position = ScaledPosition(axis == 0 ? mLayout->xPosition : mLayout->yPosition, scale);
    size = ScaledValue(axis == 0 ? mLayout->xSize : mLayout->ySize, scale);
    return S_OK;
}

ZEKRESULT LControl::StorePlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size,
                                   bool docked)
{
    const double scale = GetScaleFactor();
    const double factor = scale != 1.0 ? 1.0 / scale : 1.0;
    (axis == 0 ? mLayout->xPosition : mLayout->yPosition) = ScaledPosition(position, factor);
    (axis == 0 ? mLayout->xSize : mLayout->ySize) = ScaledValue(size, factor);
    bool& storedDocked = axis == 0 ? mLayout->xDocked : mLayout->yDocked;
    if (storedDocked != docked) {
        storedDocked = docked;
        if (mParent) {
            ConstCastRawPointer(mParent)->mChildren.Touch();
        }
    }
    UpdateLayoutFlags();
    return S_OK;
}

ZEKRESULT LControl::SetPlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size)
{
    return SetPlacement(axis, position, size, IsDocked(axis == 0));
}

// Returns S_OK if the placement reads back exactly as given and 1 if it does not. The outcome of
// the layout itself is not reported.
ZEKRESULT LControl::SetPlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size,
                                 bool docked)
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    StorePlacement(axis, position, size, docked);
    UpdateLayout();
    LayoutAxisPosition storedPosition;
    LayoutAxisValue storedSize;
    GetPlacement(axis, storedPosition, storedSize);
    return SamePosition(storedPosition, position) && SameValue(storedSize, size) ? S_OK : 1;
}

ZEKRESULT LControl::SetPlacements(const LayoutAxisPosition& xPosition, const LayoutAxisValue& xSize,
                                  const LayoutAxisPosition& yPosition, const LayoutAxisValue& ySize)
{
    if (!mLayout) {
        return E_INVALIDARG;
    }
    // Both axes are stored before the one layout, so the control never takes a rectangle that
    // mixes a new axis with an old one, and children and siblings are told once.
    StorePlacement(0, xPosition, xSize, IsDocked(true));
    StorePlacement(1, yPosition, ySize, IsDocked(false));
    UpdateLayout();
    LayoutAxisPosition px;
    LayoutAxisValue sx;
    LayoutAxisPosition py;
    LayoutAxisValue sy;
    GetPlacement(0, px, sx);
    GetPlacement(1, py, sy);
    return SamePosition(px, xPosition) && SameValue(sx, xSize) && SamePosition(py, yPosition) && SameValue(sy, ySize)
               ? S_OK
               : 1;
}

ZEKRESULT LControl::GetMinMaxSize(std::int32_t axis, LayoutAxisLimit& minimum, LayoutAxisLimit& maximum) const
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    minimum = axis == 0 ? mLayout->xMinSize : mLayout->yMinSize;
    maximum = axis == 0 ? mLayout->xMaxSize : mLayout->yMaxSize;
    return S_OK;
}

ZEKRESULT LControl::SetMinMaxSize(std::int32_t axis, const LayoutAxisLimit& minimum, const LayoutAxisLimit& maximum)
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return E_INVALIDARG;
    }
    const double scale = GetScaleFactor();
    const double factor = scale != 1.0 ? 1.0 / scale : 1.0;
    (axis == 0 ? mLayout->xMinSize : mLayout->yMinSize) = ScaledLimit(minimum, factor);
    (axis == 0 ? mLayout->xMaxSize : mLayout->yMaxSize) = ScaledLimit(maximum, factor);
    // The flags must be current before the layout, because SetRect reads mHasSizeLimits to decide
    // whether to measure the children again.
    UpdateLayoutFlags();
    UpdateLayout();
    LayoutAxisLimit storedMinimum;
    LayoutAxisLimit storedMaximum;
    GetMinMaxSize(axis, storedMinimum, storedMaximum);
    return SameLimit(storedMinimum, minimum) && SameLimit(storedMaximum, maximum) ? S_OK : 1;
}

// Starts from the control's own overflow and lets the fonts of the active looks replace it, each
// axis separately. The looks are visited from last to first, so the one with the lowest index has
// the final word. If no look with a weight other than 0 brings a text description, the result is
// (0, 0), whatever the control's own values are.
PointT<std::int32_t> LControl::GetEffectiveTextOverflow() const
{
    PointT<std::int32_t> overflow(mTextOverflowX, mTextOverflowY);
    bool counted = false;
    for (std::size_t i = mLooks.size(); i-- > 0;) {
        const RCPtr<LLook>& look = mLooks[i];
        if (!look || mLookWeights[i] == 0.0f || !look->GetDescriptor()) {
            continue;
        }
        const LLookDescriptor& descriptor = *look->GetDescriptor();
        ConstRCPtr<LLookTextDescriptor> text = descriptor.GetText();
        // The shared empty description means "no text" and is tested before the fallback below.
        // Only a look that has no description at all takes its base's.
        if (text == LLookTextDescriptor::GetEmpty()) {
            continue;
        }
        if (!text && descriptor.GetBase()) {
            text = descriptor.GetBase()->GetText();
        }
        if (!text || text == LLookTextDescriptor::GetEmpty()) {
            continue;
        }
        counted = true;
        if (const ConstRCPtr<LFontDescriptor>& font = text->GetFont()) {
            if (font->xOverflow != LFontDescriptor::kOverflowUnset) {
                overflow.x = font->xOverflow;
            }
            if (font->yOverflow != LFontDescriptor::kOverflowUnset) {
                overflow.y = font->yOverflow;
            }
        }
    }
    return counted ? overflow : PointT<std::int32_t>(0, 0);
}

// Finds the smallest extent on an axis. Where that can be read from the plain minimum it is
// returned directly; otherwise it is found by trying, which really lays the control out twice and
// can reach children, siblings and parent.
double LControl::GetExtent(std::int32_t axis)
{
    if ((axis != 0 && axis != 1) || !mLayout) {
        return 0.0;
    }
    const LayoutAxisLimit& minimum = axis == 0 ? mLayout->xMinSize : mLayout->yMinSize;
    const LayoutAxisValue& size = axis == 0 ? mLayout->xSize : mLayout->ySize;
    const PointT<std::int32_t> overflow = GetEffectiveTextOverflow();
    // The shortcut needs every influence ruled out: a named limit, a size taken from a sibling, a
    // relative share and growth for the text.
    if (!minimum.namedReference && size.referenceKind != kLayoutReferenceNamed && size.relOffset == 0.0f &&
        (axis == 0 ? overflow.x : overflow.y) == 0) {
        return minimum.absOffset;
    }
    LayoutAxisPosition position;
    LayoutAxisValue saved;
    GetPlacement(axis, position, saved);
    LayoutAxisValue own;
    own.referenceKind = kLayoutReferenceSelf;
    // With a default size of the self-referring kind in place, the resulting rectangle shows what
    // the limits and the text demand. It has to be read before the saved size is put back.
    SetPlacement(axis, position, own);
    const double extent = axis == 0 ? mRect.width : mRect.height;
    SetPlacement(axis, position, saved);
    return extent;
}

double LControl::GetLimitedExtent(std::int32_t axis) const
{
    const LayoutAxisLimit* maximum = !mLayout ? nullptr : (axis == 0 ? &mLayout->xMaxSize : &mLayout->yMaxSize);
    // A named maximum has no fixed number to return, so the present rectangle answers instead.
    if (maximum && !maximum->namedReference) {
        return maximum->absOffset;
    }
    return axis == 0 ? mRect.width : mRect.height;
}

// ---------------------------------------------------------------------------
// Fonts

namespace {

bool SameFont(const ConstRCPtr<LFont>& a, const WString& family, float size, std::int32_t style)
{
    return a && a->GetFamily() == family && a->GetSize() == size && a->GetStyle() == style;
}

bool IsPositiveFinite(float v)
{
    // NaN fails the first comparison, so it is rejected along with zero, negative values and
    // infinity.
    return v > 0.0f && std::isfinite(v);
}

// Sets the children-layout guard for a scope and puts the former value back.
class ChildrenLayoutGuard {
public:
    // The former value is kept rather than assuming false, so that an inner scope does not lift
    // the guard of an outer one.
    explicit ChildrenLayoutGuard(bool& guard) : mGuard(guard), mFormer(guard) { mGuard = true; }
    ~ChildrenLayoutGuard() { mGuard = mFormer; }
    ChildrenLayoutGuard(const ChildrenLayoutGuard&) = delete;
    ChildrenLayoutGuard& operator=(const ChildrenLayoutGuard&) = delete;

private:
    bool& mGuard;
    bool mFormer;
};

} // namespace

// SetFontWith takes this family as a request for the base font's family.
const WChar* const LControl::kDefaultFontFamily = u"";

// Unlike GetScaleFactor, this ignores whether layouts in the chain are scaled: fonts follow the
// window's resolution in any case.
double LControl::GetRootScale() const
{
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    if (!rootWindow) {
        return 1.0;
    }
    std::uint32_t dpiX = 0;
    std::uint32_t dpiY = 0;
    rootWindow->GetDpi(dpiX, dpiY);
    return (static_cast<double>(dpiX) + static_cast<double>(dpiY)) / 192.0;
}

// The font that relative and inherited settings refer to: the parent's font if this control
// inherits and the parent has one, otherwise the application's default.
ConstRCPtr<LFont> LControl::GetBaseFont() const
{
    if (mFontInherits && mParent && mParent->mFont) {
        return mParent->mFont;
    }
    // The application's default family and style at 9 points, scaled to
    // the window.
    WString family;
    float size = 0.0f;
    std::int32_t style = -1;
    // A failed call may have filled in some values, so family and style are reset. The size it
    // reports is not used, because the 9 points below are fixed.
    if (FAILED(ApplicationServices::GetDefaultFont(family, size, style))) {
        family = WString();
        style = -1;
    }
    return LFont::GetFont(family, static_cast<float>(9.0 * GetRootScale()), style == -1 ? 0 : style);
}

ZEKRESULT LControl::SetFont(const WString& family, float size, std::int32_t style, bool relative)
{
    return SetFontWith(family, size, style, relative, true);
}

// Resolves a request against the base font and remembers its form, so that ApplyFont can repeat it
// when the base changes. A size of 0 or less takes the base size, and a style of -1 the base
// style. A relative size is a factor, so 1.5 on a base of 12 gives 18; an absolute 10 at a window
// scale of 1.5 gives 15.
ZEKRESULT LControl::SetFontWith(const WString& family, float size, std::int32_t style, bool relative, bool layout)
{
    if (!std::isfinite(size)) {
        return E_INVALIDARG;
    }
    const ConstRCPtr<LFont> base = GetBaseFont();
    FontSettings settings;
    settings.defaultFamily = family == WString(kDefaultFontFamily);
    settings.relativeSize = size <= 0.0f || relative;
    settings.inheritedStyle = style == -1;
    settings.relative = relative;
    settings.factor = relative && size > 0.0f ? size : 1.0f;

    const WString& newFamily = settings.defaultFamily ? base->GetFamily() : family;
    const float newSize = settings.relativeSize ? settings.factor * base->GetSize()
                                                : static_cast<float>(static_cast<double>(size) * GetRootScale());
    // Multiplying can overflow to infinity or sink to 0 even with a finite size, so the result is
    // checked as well.
    if (!IsPositiveFinite(newSize)) {
        return E_INVALIDARG;
    }
    const std::int32_t newStyle = settings.inheritedStyle ? base->GetStyle() : style;
    const ConstRCPtr<LFont> font =
        SameFont(mFont, newFamily, newSize, newStyle) ? mFont : LFont::GetFont(newFamily, newSize, newStyle);
    const ZEKRESULT result = ApplyFontObject(font, layout);
    // The settings must be stored after the call, because ApplyFontObject resets them whenever the
    // font changes.
    mFontSettings = settings;
    return result;
}

// The looks receive the font even when the control already has an equal one, and S_FALSE then
// tells the caller that the children were not visited. The font must not be null.
ZEKRESULT LControl::ApplyFontObject(const ConstRCPtr<LFont>& font, bool layout)
{
    for (std::size_t i = mLooks.size(); i-- > 0;) {
        if (mLooks[i]) {
            mLooks[i]->SetFont(font);
        }
    }
    if (SameFont(mFont, font->GetFamily(), font->GetSize(), font->GetStyle())) {
        return S_FALSE;
    }
    const RCPtr<LControl> self(this);
    // The new font has to be in place before the children are visited, since their GetBaseFont
    // reads it from here.
    mFont = font;
    mFontSettings = FontSettings();
    OnFontChanged();
    {
        // The children may change size with their fonts. The guard keeps each of them from
        // queueing a layout of this control; one layout after the scope covers them all.
        const ChildrenLayoutGuard guard(mChildrenLayoutGuard);
        for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
            const RCPtr<LControl> child = mChildren.GetAt(i);
            child->ApplyFont();
        }
    }
    if (layout) {
        QueueLayout();
    }
    return S_OK;
}

// Repeats the remembered request against the present base font, which is how a changed parent font
// travels down the tree.
ZEKRESULT LControl::ApplyFont()
{
    // A copy is needed, since SetFontWith replaces mFontSettings while these values are still in
    // use.
    const FontSettings settings = mFontSettings;
    const WString family = settings.defaultFamily || !mFont ? WString(kDefaultFontFamily) : mFont->GetFamily();
    float size = 0.0f;
    if (settings.relative) {
        size = settings.factor;
    } else if (!settings.relativeSize && mFont) {
        // The stored font is already scaled to the window and SetFontWith will scale it again, so
        // the factor is taken out first. A size left at 0 asks for the base size.
        size = static_cast<float>(static_cast<double>(mFont->GetSize()) / GetRootScale());
    }
    const std::int32_t style = settings.inheritedStyle || !mFont ? -1 : mFont->GetStyle();
    // After S_OK the children were already served by ApplyFontObject. With an unchanged font it
    // returned before reaching them, so they are visited here.
    if (SetFontWith(family, size, style, settings.relative, true) == S_FALSE) {
        for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
            const RCPtr<LControl> child = mChildren.GetAt(i);
            child->ApplyFont();
        }
    }
    return S_OK;
}

// Scales the existing font by the ratio of the two scales, so 12 going from 1 to 1.5 becomes 18.
// Each descendant scales its own font in the same way, without resolving it against its parent
// again, and mFontSettings keeps the request as it was.
ZEKRESULT LControl::ScaleFont(float oldScale, float newScale)
{
    if (!IsPositiveFinite(oldScale) || !IsPositiveFinite(newScale)) {
        return E_INVALIDARG;
    }
    const RCPtr<LControl> self(this);
    if (mFont) {
        const float size = mFont->GetSize() * (newScale / oldScale);
        if (IsPositiveFinite(size)) {
            mFont = LFont::GetFont(mFont->GetFamily(), size, mFont->GetStyle());
            for (std::size_t i = mLooks.size(); i-- > 0;) {
                if (mLooks[i]) {
                    mLooks[i]->SetFont(mFont);
                }
            }
        }
    }
    QueueLayout();
    // The guard is set only after QueueLayout. Without a root window that call lays out at once,
    // and under the guard SetRect would not pass a new size on to the children.
    const ChildrenLayoutGuard guard(mChildrenLayoutGuard);
    for (std::uint32_t i = 0; i < mChildren.GetCount(); ++i) {
        const RCPtr<LControl> child = mChildren.GetAt(i);
        child->ScaleFont(oldScale, newScale);
    }
    return S_OK;
}

// Moves the control to a point in root-window coordinates, pushed back as far as needed to fit the
// client area, and stores it as an absolute offset from the parent. Without a root window or a
// parent nothing happens.
void LControl::PlaceInRootAt(std::int64_t x, std::int64_t y)
{
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    const ConstRCPtr<LControl> parent = GetParent();
    if (!root || !parent) {
        return;
    }
    // The origin of the parent's content in root-window coordinates.
    const PointDouble parentOrigin = parent->GetPositionInRoot();
    const PointDouble parentScroll = parent->GetScrollOffset();
    const std::int64_t origin[2] = {
        static_cast<std::int64_t>(ToLongCoordinate(parentOrigin.x)) - ToLongCoordinate(parentScroll.x),
        static_cast<std::int64_t>(ToLongCoordinate(parentOrigin.y)) - ToLongCoordinate(parentScroll.y)};
    const std::int64_t size[2] = {ToLongCoordinate(GetRect().width), ToLongCoordinate(GetRect().height)};
    const PointLong client = ConstCastRawPointer(root)->GetClientSize();
    const std::int64_t limit[2] = {client.x, client.y};
    const std::int64_t wanted[2] = {x, y};
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        std::int64_t start = wanted[axis];
        // With a client width of 800 and a control 200 wide, a wanted 700 becomes 600.
        if (start + size[axis] > limit[axis]) {
            start = limit[axis] - size[axis];
        }
        // This bound comes second, so a control larger than the window keeps its near edge in view
        // and runs out at the far side.
        start = std::max<std::int64_t>(start, 0);
        LayoutAxisPosition position;
        LayoutAxisValue value;
        if (GetPlacement(axis, position, value) != S_OK) {
            continue;
        }
        position.referenceKind = kLayoutReferenceParent;
        position.referenceName = WString();
        position.relOffset = 0.0f;
        // The offset counts from the parent's scrolled content: a start of 600 with that origin at
        // 50 gives 550. It is in scaled pixels, as SetPlacement expects.
        position.absOffset = static_cast<double>(start - origin[axis]);
        SetPlacement(axis, position, value);
    }
}

} // namespace ZEK
