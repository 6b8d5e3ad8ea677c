/*
 * Keeps a view's client extent, its scroll offset and its two optional bars in agreement.
 * UpdateBars decides which bars need room and UpdateBarRange turns extent and view size into a
 * bar's range, page and steps. A bar's "NID_VALUE_CHANGE" ends in OnBarValueChange, which moves
 * the offset; UpdateRegion carries the offset back to the bars with that notification muted.
 * Layout calls lead back into the same methods, so the flags mUpdatingBars, mScrolling,
 * mRegionCheckRunning and mReapplyingDescriptor break the loops. The bars' thickness must be read
 * by AttachScrollBars before UpdateBars may hide one.
 */
#include "ZEKFramework/Controls/ScrollView.h"

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZEK {

namespace {

// Two extents closer than this are the same.
constexpr double kScrollExtentEpsilon = 2.220446049250313e-15;
// Steps of a stepped bar are whole numbers; a value within this of the next
// one has reached it.
constexpr double kStepTolerance = 1e-6;

double RoundHalfAway(double v)
{
    return std::round(v);
}

// Bar axes are passed straight in here and to the layout's axis order, so kHorizontal has to stay
// 0 and kVertical 1.
double AxisOf(const PointDouble& p, std::int32_t axis)
{
    return axis == 0 ? p.x : p.y;
}

double SizeOf(const RectDouble& r, std::int32_t axis)
{
    return axis == 0 ? r.width : r.height;
}

bool HasPositiveSize(const LControl& control)
{
    return control.GetRect().width > 0 && control.GetRect().height > 0;
}

} // namespace

LScrollView::LScrollView(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LScrollView::LScrollView(const WString& name) : LScrollView(nullptr, name) {}

LScrollView::~LScrollView()
{
    mCorner = nullptr;
    mVBar = nullptr;
    mHBar = nullptr;
    mScrollHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Notifications

void LScrollView::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // What the view's own handler takes does not reach the base. Until the view is created,
    // notifications go straight to the base.
    if (IsCreated() && mScrollHandler && mScrollHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LScrollView::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                 NotificationID id)
{
    // A registration may sit in either handler, so the id is removed from both; the result
    // returned is the base's.
    if (mScrollHandler) {
        mScrollHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LScrollView::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // The handler must exist before AttachScrollBars, which registers the bars' value changes with
    // it.
    mScrollHandler = new ScrollViewHandler(this);
    mCorner = GetChild(WString(u"corner"));
    // The cast leaves a null bar when the child is missing or is no scroll bar; the view then
    // works without that bar.
    mHBar = RCPtr<LScrollbar>(dynamic_cast<LScrollbar*>(GetChild(WString(u"hBar")).Get()));
    mVBar = RCPtr<LScrollbar>(dynamic_cast<LScrollbar*>(GetChild(WString(u"vBar")).Get()));
    return AttachScrollBars();
}

// Takes the bars' thickness into mCornerSize, from the corner's placement or else from the bars'
// own, and then settles the bars. The order matters: ShowBar hides a bar by writing 0 into the
// same placement, and mCornerSize is what it later restores.
ZEKRESULT LScrollView::AttachScrollBars()
{
    if (LControl* corner = CornerControl()) {
        for (std::int32_t axis = 0; axis < 2; ++axis) {
            LayoutAxisPosition position;
            LayoutAxisValue size;
            corner->GetPlacement(axis, position, size);
            // The corner's width is the vertical bar's thickness, its height the horizontal bar's.
            double& thickness = axis == 0 ? mCornerSize.x : mCornerSize.y;
            switch (size.referenceKind) {
            case kLayoutReferenceSelf:
                thickness = size.absOffset;
                break;
            case kLayoutReferenceNamedWidth:
            case kLayoutReferenceNamedHeight:
                // The size comes from the named control's present rectangle: with relOffset 1,
                // absOffset 2 and a width of 16 the thickness is 18. If no such child is found,
                // the previous thickness stays.
                if (const RCPtr<LControl> named = GetChild(size.referenceName)) {
                    const RectDouble& r = named->GetRect();
                    thickness =
                        size.relOffset * (size.referenceKind == kLayoutReferenceNamedWidth ? r.width : r.height) +
                        size.absOffset;
                }
                break;
            default:
                // The width is the vertical bar's room: without it the view
                // cannot lay the bars out.
                if (axis == 0) {
                    return E_FAIL;
                }
                break;
            }
        }
    } else {
        mCornerSize = PointDouble();
    }

    // Applying a descriptor again also comes through here. Registering just before creation keeps
    // a bar's change from being registered a second time.
    if (!IsCreated() && mScrollHandler) {
        for (LScrollbar* bar : {Bar(kHorizontal), Bar(kVertical)}) {
            if (bar) {
                mScrollHandler->RegisterForNotification(&LScrollView::OnBarValueChange,
                                                        ConstRCPtr<LNotificationDistributor>(bar), u"NID_VALUE_CHANGE");
            }
        }
    }

    LayoutAxisPosition position;
    LayoutAxisValue size;
    // Used without a corner, or when the corner gave 0. Just the absolute part of the bar's
    // placement is read, so a bar sized relative to something else contributes only its offset.
    if (mCornerSize.y == 0 && Bar(kHorizontal)) {
        Bar(kHorizontal)->GetPlacement(1, position, size);
        mCornerSize.y = size.absOffset;
    }
    if (mCornerSize.x == 0 && Bar(kVertical)) {
        Bar(kVertical)->GetPlacement(0, position, size);
        mCornerSize.x = size.absOffset;
    }
    UpdateBars();
    return S_OK;
}

ZEKRESULT LScrollView::ApplyCreateParams()
{
    const ZEKRESULT result = LControl::ApplyCreateParams();
    const ConstRCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    if (descriptor && descriptor->GetCreateParams()) {
        WString value;
        // The sums have to land on the values that UpdateAutoClientExtent switches on: both
        // parameters true must give kAutoExtentBoth. A parameter that is not found or not true
        // adds nothing, so a descriptor with create parameters replaces a mode set earlier.
        std::int32_t mode = kAutoExtentOff;
        if (GetCreateParam(descriptor, u"AUTO_CLIENT_EXTENT_X", value) && ParseBoolean(value)) {
            mode += kAutoExtentWidth;
        }
        if (GetCreateParam(descriptor, u"AUTO_CLIENT_EXTENT_Y", value) && ParseBoolean(value)) {
            mode += kAutoExtentHeight;
        }
        mAutoExtentMode = mode;
        mAutoExtentExtra = PointT<std::int32_t>(0, 0);
        UpdateAutoClientExtent();
    }
    return result;
}

ZEKRESULT LScrollView::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    if (!IsCreated()) {
        // The first application: the creator's Initialize attaches the bars.
        // The flag is cleared again, or every later CheckRegionSize would
        // leave the bars alone.
        FlagScope reapplying(mReapplyingDescriptor);
        return LControl::CreateFromDescriptor(descriptor);
    }
    // Automatic measuring is off while the base sets the children anew, so half-applied sizes do
    // not reach the extent. AttachScrollBars then reads the thickness again, and with the flag
    // still up ShowBar writes it even where the shown state has not changed, because the
    // descriptor may have overwritten the placement.
    FlagScope reapplying(mReapplyingDescriptor);
    const std::int32_t mode = mAutoExtentMode;
    mAutoExtentMode = kAutoExtentOff;
    const ZEKRESULT result = LControl::CreateFromDescriptor(descriptor);
    AttachScrollBars();
    mAutoExtentMode = mode;
    UpdateAutoClientExtent();
    UpdateBars();
    // With mReapplyingDescriptor still set this runs the base's check and clears
    // mRegionCheckRunning, but leaves the extent and bars as just settled.
    CheckRegionSize();
    return result;
}

void LScrollView::OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index)
{
    LControl::OnChildRemoved(child, index);
    // In an automatic mode, losing the outermost child can shrink the extent and hide a bar.
    // Without a root window the extent is left as it was.
    if (GetRootWindow()) {
        UpdateAutoClientExtent();
    }
}

// ---------------------------------------------------------------------------
// Client extent

ZEKRESULT LScrollView::SetAutoClientExtent(std::int32_t mode, std::int32_t extraX, std::int32_t extraY)
{
    mAutoExtentMode = mode;
    mAutoExtentExtra = PointT<std::int32_t>(extraX, extraY);
    UpdateAutoClientExtent();
    return S_OK;
}

// Measures the children, adds the extras and hands the result to SetClientExtent, which updates
// the bars. With children reaching x = 300, an extra of 20 and the width mode, the extent becomes
// 320 wide and keeps its height. Returns 1 when the mode is off or nothing changed.
ZEKRESULT LScrollView::UpdateAutoClientExtent()
{
    if (mAutoExtentMode == kAutoExtentOff) {
        return 1;
    }
    const PointDouble content = GetContentExtent();
    const double width = ClampToExactRange(content.x + mAutoExtentExtra.x);
    const double height = ClampToExactRange(content.y + mAutoExtentExtra.y);
    switch (mAutoExtentMode) {
    case kAutoExtentWidth:
        return SetClientExtent(width, mClientExtent.y);
    case kAutoExtentHeight:
        return SetClientExtent(mClientExtent.x, height);
    case kAutoExtentBoth:
        return SetClientExtent(width, height);
    default:
        return S_OK;
    }
}

ZEKRESULT LScrollView::SetClientExtent(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return E_INVALIDARG;
    }
    // This early return ends the round trip in which UpdateBars measures the content and comes
    // back here. From 16 upward neighbouring doubles lie further apart than the epsilon, so there
    // only equal values count as the same.
    if (std::fabs(width - mClientExtent.x) < kScrollExtentEpsilon &&
        std::fabs(height - mClientExtent.y) < kScrollExtentEpsilon) {
        return 1;
    }
    mClientExtent = PointDouble(width, height);
    // The reference keeps the view alive while overrides and listeners run. The bars are brought
    // up to date before listeners hear of the change.
    const RCPtr<LScrollView> self(this);
    OnClientExtentChanged();
    Distribute(LNotification::Create(u"NID_CLIENT_EXTENT_CHANGE"));
    return S_OK;
}

// Finds the farthest right and bottom edges of the children: one at x = 10, 50 wide, and one at x
// = 100, 30 wide, give 130. A child docked along an axis is left out of that axis. Starting at 0
// means that no children, or children wholly at negative positions, give 0.
PointDouble LScrollView::GetContentExtent() const
{
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    for (std::uint32_t i = GetChildCount(); i-- > 0;) {
        const ConstRCPtr<LControl> child = GetChildAt(i);
        const RectLong r = child->GetRect().ToRectLong();
        if (!child->IsDocked(true)) {
            // Summed in 64 bits, so a child far out cannot overflow the edge.
            right = std::max(right, std::int64_t{r.x} + r.width);
        }
        if (!child->IsDocked(false)) {
            bottom = std::max(bottom, std::int64_t{r.y} + r.height);
        }
    }
    return PointDouble(static_cast<double>(right), static_cast<double>(bottom));
}

// x is the vertical bar's width and y the horizontal bar's height, taken from the present
// rectangles, so a hidden bar reports 0.
PointDouble LScrollView::GetScrollBarSizes() const
{
    if (const LControl* corner = CornerControl()) {
        return PointDouble(corner->GetRect().width, corner->GetRect().height);
    }
    const LScrollbar* v = Bar(kVertical);
    const LScrollbar* h = Bar(kHorizontal);
    return PointDouble(v ? v->GetRect().width : 0.0, h ? h->GetRect().height : 0.0);
}

void LScrollView::OnClientExtentChanged()
{
    UpdateBars();
}

// ---------------------------------------------------------------------------
// Bars

LScrollbar* LScrollView::Bar(std::int32_t axis) const
{
    // A bar that now has another parent, or none, counts as absent even though the member still
    // holds it. Callers must test the result for null.
    LScrollbar* bar = axis == kHorizontal ? mHBar.Get() : mVBar.Get();
    return bar && bar->GetParent().Get() == this ? bar : nullptr;
}

LControl* LScrollView::CornerControl() const
{
    LControl* corner = mCorner.Get();
    return corner && corner->GetParent().Get() == this ? corner : nullptr;
}

RCPtr<LScrollbar> LScrollView::GetHorizontalBar() const
{
    return RCPtr<LScrollbar>(Bar(kHorizontal));
}

RCPtr<LScrollbar> LScrollView::GetVerticalBar() const
{
    return RCPtr<LScrollbar>(Bar(kVertical));
}

RCPtr<LControl> LScrollView::GetCorner() const
{
    return RCPtr<LControl>(CornerControl());
}

bool LScrollView::IsBarShown(std::int32_t axis) const
{
    const LScrollbar* bar = Bar(axis);
    // Visibility alone does not tell, since ShowBar hides a bar by taking its thickness to 0.
    return bar && bar->IsVisible() && HasPositiveSize(*bar);
}

ZEKRESULT LScrollView::SetStepMode(std::int32_t axis, bool on, std::int32_t stepSize)
{
    if (axis != kHorizontal && axis != kVertical) {
        return E_INVALIDARG;
    }
    // Stored only; the bar follows at the next UpdateBarRange. A step size of 0 or less is
    // accepted but leaves the axis counting in pixels.
    mStepMode[axis] = on ? 1 : 0;
    mStepSize[axis] = stepSize;
    return S_OK;
}

// Decides from the extent and the full client area which bars are needed, shows or hides them,
// refreshes their ranges and calls the hooks for what changed. Returns 1 at once when called from
// within itself, as ShowBar's layout changes can do.
ZEKRESULT LScrollView::UpdateBars()
{
    if (mUpdatingBars) {
        return 1;
    }
    const RCPtr<LScrollView> self(this);
    FlagScope updating(mUpdatingBars);

    // Which bars take room now.
    const LControl* corner = CornerControl();
    const LScrollbar* v = Bar(kVertical);
    const LScrollbar* h = Bar(kHorizontal);
    // Taken before anything changes, for the comparison that decides whether OnScrollBarShown is
    // called.
    const bool hadV = corner ? corner->GetRect().width > 0 : (v && v->GetRect().width > 0);
    const bool hadH = corner ? corner->GetRect().height > 0 : (h && h->GetRect().height > 0);

    const RectDouble view = GetLookClientRect();
    // The whole client area, as if no bar were shown.
    const RectDouble full = LControl::GetLookClientRect();
    const double fullWidth = full.width;
    const double fullHeight = full.height;

    UpdateAutoClientExtent();

    // One bar can force the other. In an area of 200 x 100 with 16 thick bars, an extent of 210 x
    // 90 needs the horizontal bar; that leaves a height of 84, less than 90, so the vertical bar
    // is needed too. An extent of 190 x 150 needs the vertical bar, which leaves 184 for 190 and
    // brings in the horizontal one.
    bool needV = mClientExtent.y > fullHeight;
    const bool needH = mClientExtent.x > fullWidth - (needV ? mCornerSize.x : 0.0);
    if (needH && !needV) {
        needV = mClientExtent.y > fullHeight - mCornerSize.y;
    }
    ShowBar(kVertical, needV);
    ShowBar(kHorizontal, needH);
    UpdateBarRanges();

    // Compares what is really shown, not what was needed, since a bar may be absent or invisible.
    if (IsBarShown(kVertical) != hadV) {
        OnScrollBarShown(kVertical);
    }
    if (IsBarShown(kHorizontal) != hadH) {
        OnScrollBarShown(kHorizontal);
    }
    if (GetLookClientRect() != view) {
        OnViewRectChanged();
    }
    // The new layout may have moved children. mUpdatingBars is still set, so a changed extent is
    // stored and announced without starting a second round.
    UpdateAutoClientExtent();
    return S_OK;
}

void LScrollView::ShowBar(std::int32_t axis, bool show)
{
    LScrollbar* bar = Bar(axis);
    if (!bar || (IsBarShown(axis) == show && !mReapplyingDescriptor)) {
        return;
    }
    // The vertical bar's room is a width, the horizontal bar's a height.
    const std::int32_t sizeAxis = axis == kVertical ? 0 : 1;
    // With a corner, its size alone is written. The bars must be laid out against the corner for
    // IsBarShown to follow.
    LControl* target = CornerControl();
    if (!target) {
        target = bar;
    }
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (FAILED(target->GetPlacement(sizeAxis, position, size))) {
        return;
    }
    // A reference to a named control is replaced by a plain number here, cut to whole pixels: 16.5
    // becomes 16.
    size.referenceKind = kLayoutReferenceSelf;
    size.absOffset = show ? std::trunc(AxisOf(mCornerSize, sizeAxis)) : 0.0;
    target->SetPlacement(sizeAxis, position, size);
}

void LScrollView::UpdateBarRanges()
{
    const RCPtr<LScrollView> self(this);
    UpdateBarRange(kHorizontal);
    UpdateBarRange(kVertical);
}

// Sets one bar's range, page and steps, either in whole steps or in pixels. The pixel branch also
// moves the scroll offset itself; the stepped branch leaves that to the bar's value notification.
void LScrollView::UpdateBarRange(std::int32_t axis)
{
    const RCPtr<LScrollbar> bar(Bar(axis));
    if (!bar) {
        return;
    }
    const double extent = AxisOf(mClientExtent, axis);
    const double view = SizeOf(GetLookClientRect(), axis);
    const std::int32_t stepSize = mStepSize[axis];
    if (mStepMode[axis] != 0 && stepSize > 0) {
        // Whole steps (a list box's rows).
        const double total = std::trunc(extent / stepSize);
        const double visible = std::trunc(view / stepSize);
        double smallStep = 1.0;
        double pageStep = std::min(1.0, visible);
        double pageFraction = 1.0;
        // With an extent of 1000, a view of 210 and steps of 20, total is 50 and visible 10. The
        // range then ends at 40, a small step is 1/40 = 0.025, a page 0.25 and the thumb fills 0.2
        // of the track. When all steps fit, the range is 0 and the thumb fills the track.
        if (total > visible) {
            smallStep = 1.0 / (total - visible);
            pageStep = std::min(1.0, smallStep * visible);
            pageFraction = visible / total;
        }
        bar->SetSmallStep(smallStep);
        bar->SetPageStep(pageStep);
        bar->SetPageFraction(pageFraction);
        bar->SizeThumb();
        // Read before the range changes, so the view stays at the same step rather than the same
        // proportion. If the maximum falls from 40 to 30, a value of 35 becomes 30.
        const double before = bar->GetValue();
        const double maximum = total > visible ? total - visible : 0.0;
        bar->SetValueRange(0.0, maximum, kLinearScale);
        bar->SetNormalizedValue(bar->ValueToNormalized(std::min(maximum, before)));
        return;
    }

    // An extent of 500 in a view of 100 gives a thumb fraction of 0.2 and a page of 100 / 400 =
    // 0.25; the small step is a tenth of that, 10 pixels. Content that fits keeps both at 1, which
    // also avoids dividing by 0.
    float fraction = 1.0f;
    float page = 1.0f;
    if (extent > view) {
        fraction = static_cast<float>(view) / static_cast<float>(extent);
        page = std::clamp(static_cast<float>(view) / static_cast<float>(extent - view), 0.0f, 1.0f);
    }
    bar->SetValueRange(0.0, extent - view, kLinearScale);
    bar->SetPageFraction(fraction);
    bar->SizeThumb();
    bar->SetPageStep(page);
    bar->SetSmallStep(static_cast<double>(page) / 10.0);

    // The offset is derived again from the bar, so a changed range cannot leave the view scrolled
    // past its end. The lower bound gives 0 where the view is larger than the extent and the
    // difference is negative.
    const double offset = std::max(0.0, RoundHalfAway((extent - view) * bar->GetNormalizedValue()));
    const PointDouble& present = GetScrollOffset();
    if (offset != AxisOf(present, axis)) {
        SetScrollOffset(axis == kHorizontal ? PointDouble(offset, present.y) : PointDouble(present.x, offset));
    }
}

// Finds the bar that sent the change and turns its value into a pixel offset, keeping the other
// axis. In steps of 20, a value of 2.7 counts as 2 and gives 40, while 2.9999999 counts as 3 and
// gives 60. Without steps the value is already in pixels and is rounded.
ZEKRESULT LScrollView::OnBarValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>&)
{
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        const LScrollbar* bar = Bar(axis);
        if (!bar || static_cast<const LNotificationDistributor*>(bar) != distributorRCPtr.Get()) {
            continue;
        }
        const double value = bar->GetValue();
        const RCPtr<LScrollView> self(this);
        // The hook runs before the offset moves, so an override still sees the old one.
        OnBarScrolling(axis);
        // Step mode counts steps only with a step size (as UpdateBarRange does).
        const bool steps = mStepMode[axis] != 0 && mStepSize[axis] > 0;
        // A value a whole number of steps along may come back from the
        // normalized value a hair short of it; it still counts that step.
        const double offset = steps ? std::trunc(value + kStepTolerance) * mStepSize[axis] : RoundHalfAway(value);
        const PointDouble& present = GetScrollOffset();
        SetScrollOffset(axis == kHorizontal ? PointDouble(offset, present.y) : PointDouble(present.x, offset));
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Regions and scrolling

RCPtr<LLook> LScrollView::GetContentRect()
{
    // Stays set until CheckRegionSize clears it; meanwhile IsRegionOutdated leaves the extent and
    // bars alone.
    mRegionCheckRunning = true;
    return LControl::GetContentRect();
}

void LScrollView::CheckRegionSize()
{
    LControl::CheckRegionSize();
    mRegionCheckRunning = false;
    if (mReapplyingDescriptor && IsCreated()) {
        return;
    }
    const RCPtr<LScrollView> self(this);
    UpdateAutoClientExtent();
    UpdateBars();
}

// Turns the offset into the bar's 0..1 value: 100 of a range of 400 gives 0.25, and content that
// fits gives 0.
void LScrollView::SyncBarValue(std::int32_t axis)
{
    const RCPtr<LScrollbar> bar(Bar(axis));
    if (!bar) {
        return;
    }
    const double range = AxisOf(mClientExtent, axis) - SizeOf(GetLookClientRect(), axis);
    const double value = range > 0 ? AxisOf(GetScrollOffset(), axis) / range : 0.0;
    const ConstRCPtr<LNotificationDistributor> distributor(bar.Get());
    // Without the view's registration (a bar that came after creation) there
    // is nothing to mute.
    if (!mScrollHandler || !mScrollHandler->FindNotificationHandler(distributor.Get(), u"NID_VALUE_CHANGE")) {
        bar->SetNormalizedValue(value);
        return;
    }
    // Unmuted, the bar's change would return through OnBarValueChange and set the offset again, in
    // step mode cut down to a whole step.
    CAutoNotificationDisabler<LScrollView> muted(ConstRCPtr<LScrollView>(this), distributor, u"NID_VALUE_CHANGE");
    bar->SetNormalizedValue(value);
}

ZEKRESULT LScrollView::UpdateRegion()
{
    SyncBarValue(kHorizontal);
    SyncBarValue(kVertical);
    return LControl::UpdateRegion();
}

ZEKRESULT LScrollView::IsRegionOutdated(const ConstRCPtr<LControl>& child) const
{
    // While a descriptor is applied again the children take their
    // descriptors' sizes; showing or hiding a bar then would write a
    // thickness into the corner that AttachScrollBars reads back (a bar
    // hidden at that moment would get thickness 0 for good). The
    // re-application runs UpdateBars itself afterwards.
    const bool reapplying = mReapplyingDescriptor && IsCreated();
    if (!mUpdatingBars && !mScrolling && !mRegionCheckRunning && !reapplying) {
        // Region checks change the view's own state; the base declares the
        // check const.
        LScrollView& self = const_cast<LScrollView&>(*this);
        const RCPtr<LScrollView> held(&self);
        // A child docked both ways adds nothing to the measured content, so measuring alone could
        // miss a needed change of the bars.
        if (child && child->IsDocked(true) && child->IsDocked(false)) {
            self.UpdateBars();
        } else {
            self.UpdateAutoClientExtent();
        }
    }
    return LControl::IsRegionOutdated(child);
}

PointDouble LScrollView::SetScrollOffset(const PointDouble& offset)
{
    // Keeps region checks made during the scroll from measuring the content again and updating the
    // bars halfway through.
    FlagScope scrolling(mScrolling);
    return LControl::SetScrollOffset(offset);
}

// The rectangle tells how far the view can scroll, not where the children lie: an extent of 500 in
// a view of 100 gives 400. An axis without an extent gets kExactRangeLimit in place of a bound.
RectDouble LScrollView::GetChildBounds(const ConstRCPtr<LControl>&) const
{
    const RectDouble view = GetLookClientRect();
    const double width = mClientExtent.x > 0 ? std::max(0.0, mClientExtent.x - view.width) : kExactRangeLimit;
    const double height = mClientExtent.y > 0 ? std::max(0.0, mClientExtent.y - view.height) : kExactRangeLimit;
    return RectDouble(0, 0, width, height);
}

// The base's rectangle less the room of the shown bars, never below 0 in size. UpdateBars compares
// it before and after to notice a changed view.
RectDouble LScrollView::GetLookClientRect() const
{
    RectDouble r = LControl::GetLookClientRect();
    const LControl* corner = CornerControl();
    if (IsBarShown(kVertical)) {
        r.width -= corner ? corner->GetRect().width : Bar(kVertical)->GetRect().width;
    }
    if (IsBarShown(kHorizontal)) {
        r.height -= corner ? corner->GetRect().height : Bar(kHorizontal)->GetRect().height;
    }
    r.width = std::max(0.0, r.width);
    r.height = std::max(0.0, r.height);
    return r;
}

// Starts at the scroll offset and is no larger than the children's far edge or the look's
// rectangle, but at least 1 x 1. Children ending at 80 in a look 200 wide give a width of 80.
RectDouble LScrollView::GetVisibleClientRect() const
{
    const PointDouble& offset = GetScrollOffset();
    const RectLong children = GetChildrenBounds();
    const RectDouble look = GetLookClientRectOf(-1);
    const double width =
        std::max(1.0, std::min(static_cast<double>(std::int64_t{children.x} + children.width), look.width));
    const double height =
        std::max(1.0, std::min(static_cast<double>(std::int64_t{children.y} + children.height), look.height));
    return RectDouble(std::max(0.0, offset.x), std::max(0.0, offset.y), width, height);
}

double LScrollView::GetLimitedExtent(std::int32_t axis) const
{
    const ConstRCPtr<LLayoutDescriptor>& layout = GetLayout();
    if (layout) {
        const LayoutAxisLimit& maximum = axis == 0 ? layout->xMaxSize : layout->yMaxSize;
        // A maximum tied to a named control is not worked out here; the measured content serves
        // instead.
        if (!maximum.namedReference) {
            return maximum.absOffset;
        }
    }
    return AxisOf(GetContentExtent(), axis);
}

// ---------------------------------------------------------------------------
// Wheel

ZEKRESULT LScrollView::StepBar(LScrollbar& bar, const LMouseWheelParam& param, bool add)
{
    const bool page = (param.GetModifierFlags() & static_cast<std::uint32_t>(Modifier::kShift)) != 0;
    const double step = page ? bar.GetPageStep() : bar.GetSmallStep();
    const RCPtr<LScrollbar> held(&bar);
    // SetNormalizedValue clamps to 0..1, so stepping past an end stops there. The view itself
    // scrolls through the bar's value notification.
    bar.SetNormalizedValue(bar.GetNormalizedValue() + (add ? step : -step));
    return S_OK;
}

ZEKRESULT LScrollView::OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param)
{
    const bool v = IsBarShown(kVertical);
    const bool h = IsBarShown(kHorizontal);
    if (!param || (!v && !h)) {
        return 1;
    }
    const bool alt = (param->GetModifierFlags() & static_cast<std::uint32_t>(Modifier::kAlt)) != 0;
    // With both bars shown the wheel drives the vertical one, or the horizontal one while Alt is
    // held; with one shown it drives that. The pointer is not null, because IsBarShown has already
    // tested the same bar.
    LScrollbar* bar = v && h ? Bar(alt ? kHorizontal : kVertical) : Bar(v ? kVertical : kHorizontal);
    return StepBar(*bar, *param, param->GetDirection() == LMouseWheelParam::kDown);
}

ZEKRESULT LScrollView::OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param)
{
    const bool v = IsBarShown(kVertical);
    const bool h = IsBarShown(kHorizontal);
    if (!param || (!v && !h)) {
        return 1;
    }
    // The horizontal bar comes first here and Alt plays no part; the vertical bar is used when it
    // is the only one shown.
    LScrollbar* bar = Bar(h ? kHorizontal : kVertical);
    return StepBar(*bar, *param, param->GetDirection() == LMouseWheelParam::kLeft);
}

} // namespace ZEK
