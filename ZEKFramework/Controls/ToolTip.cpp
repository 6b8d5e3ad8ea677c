#include "ZEKFramework/Controls/ToolTip.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace ZEK {

namespace {

// Space left between the tip and the window's sides, the tip's distance
// below the pointer, and the gap between the tip and the pointer when the
// tip has to go above it.
constexpr std::int32_t kWindowMargin = 8;
constexpr std::int32_t kBelowPointer = 20;
constexpr std::int32_t kAbovePointer = 4;

} // namespace

std::uint32_t LToolTip::sLastTipHideTime = 0;

LToolTip::LToolTip(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LToolTip::LToolTip(const WString& name) : LControl(name) {}

LToolTip::~LToolTip() = default;

ZEKRESULT LToolTip::ApplyCreateParams()
{
    SetNotFocusable(true);
    // The pointer passes through the tip to what lies beneath: a tip that
    // caught the pointer would hide itself and keep the control under it
    // from showing its own.
    SetHitTestSuspended(true);
    return S_OK;
}

ZEKRESULT LToolTip::OnCreated()
{
    SetVisible(false);
    return S_OK;
}

ZEKRESULT LToolTip::Start()
{
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    std::int32_t room = 0;
    RectLong area;
    if (GetWindowArea(area)) {
        // A tip in a window of its own is limited by the screen, not by the
        // window of its owner.
        room = area.width;
    } else if (root) {
        room = ConstCastRawPointer(root)->GetClientSize().x;
    }
    if (root || room > 0) {
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        if (GetMinMaxSize(0, minimum, maximum) == S_OK) {
            // The records read unscaled and are stored at display scale.
            minimum.absOffset *= GetScaleFactor();
            maximum.namedReference = false;
            maximum.referenceName = WString();
            maximum.relOffset = 0.0f;
            // A maximum of 0 would be none: a window too narrow still limits.
            maximum.absOffset = std::max(1, room - kWindowMargin);
            SetMinMaxSize(0, minimum, maximum);
            FitToText(maximum.absOffset);
        }
    }
    const std::uint32_t now = ApplicationServices::GetMilliseconds();
    mTipStartTime = now;
    if (now - sLastTipHideTime < kReshowDelay) {
        mTipState = kShown;
        Show();
    } else {
        mTipState = kWaiting;
    }
    RequestIdle();
    return S_OK;
}

void LToolTip::OnIdle()
{
    const std::uint32_t now = ApplicationServices::GetMilliseconds();
    if (mTipState == kWaiting && now - mTipStartTime > kShowDelay) {
        mTipState = kShown;
        mTipStartTime = now;
        Show();
    } else if (mTipState == kShown && now - mTipStartTime > kShowTime) {
        Hide();
    } else if (mTipState == kShown && mInOwnWindow && !IsPointerOverWindow()) {
        // Its window does not hear a pointer that went off it: a tip of its
        // own in front of other windows would stay there.
        Hide();
    }
}

bool LToolTip::GetWindowArea(RectLong& area) const
{
    const IApplicationServices* application = ApplicationServices::Get();
    PointLong pointer;
    return application && application->GetPointerScreenPosition(pointer) == S_OK &&
           application->GetToolTipArea(pointer, area) == S_OK && area.width > 0 && area.height > 0;
}

bool LToolTip::IsPointerOverWindow() const
{
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    PointLong pointer;
    if (!application || !root || application->GetPointerScreenPosition(pointer) != S_OK) {
        return true;
    }
    const RectT<std::int32_t> client = ConstCastRawPointer(root)->GetScreenClientRect();
    return pointer.x >= client.x && pointer.y >= client.y && pointer.x - std::int64_t{client.x} < client.width &&
           pointer.y - std::int64_t{client.y} < client.height;
}

void LToolTip::FitToText(std::int32_t maximum)
{
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LMeasurementRenderer> renderer = application ? application->GetMeasurementRenderer() : nullptr;
    const RCPtr<LLook> look = GetLook(-1);
    if (!renderer || !look || !GetFont() || GetText().IsEmpty() || !IsLabelTextClipped()) {
        return;
    }
    const RectDouble& rect = GetRect();
    const double margins =
        rect.width - look->GetTextRect(static_cast<float>(rect.width), static_cast<float>(rect.height)).width;
    const double wanted = std::ceil(renderer->MeasureText(GetText(), GetFont()).width + margins) + 1.0;
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (wanted <= rect.width || GetPlacement(0, position, size) != S_OK) {
        return;
    }
    size.referenceKind = kLayoutReferenceSelf;
    size.referenceName = WString();
    size.relOffset = 0.0f;
    size.absOffset = std::min(wanted, static_cast<double>(maximum));
    SetPlacement(0, position, size);
}

void LToolTip::Show()
{
    IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    // The size its text asked for in Start, laid out now: a tip that shows at
    // once has had no layout pass since.
    UpdateLayout();
    const RectDouble& r = GetRect();
    const PointLong size(ToLongCoordinate(r.width), ToLongCoordinate(r.height));
    PointLong pointer;
    RectLong area;
    if (application && root && application->GetPointerScreenPosition(pointer) == S_OK &&
        application->GetToolTipArea(pointer, area) == S_OK) {
        const RectLong rect = PlaceNearPointer(pointer, size, area);
        if (application->ShowToolTipWindow(root, ConstRCPtr<LControl>(this), rect)) {
            mInOwnWindow = true;
            const RectT<std::int32_t> client = ConstCastRawPointer(root)->GetScreenClientRect();
            application->OnToolTipShown(root, ConstRCPtr<LControl>(this),
                                        RectLong(rect.x - client.x, rect.y - client.y, rect.width, rect.height));
            return;
        }
    }
    Place();
    SetVisible(true);
    if (application && root) {
        const PointDouble origin = GetPositionInRoot();
        application->OnToolTipShown(root, ConstRCPtr<LControl>(this),
                                    RectLong(ToLongCoordinate(origin.x), ToLongCoordinate(origin.y),
                                             ToLongCoordinate(r.width), ToLongCoordinate(r.height)));
    }
}

ZEKRESULT LToolTip::Hide()
{
    const RCPtr<LToolTip> self(this);
    if (mTipState != kIdle) {
        mTipState = kIdle;
        ReleaseIdle();
    }
    const RectDouble& r = GetRect();
    IApplicationServices* application = ApplicationServices::Get();
    if (mInOwnWindow || (IsVisible() && r.width > 0 && r.height > 0)) {
        sLastTipHideTime = ApplicationServices::GetMilliseconds();
        if (mInOwnWindow && application) {
            application->HideToolTipWindow(ConstRCPtr<LControl>(this));
        }
        mInOwnWindow = false;
        if (const ConstRCPtr<LRootWindow> root = GetRootWindow(); application && root) {
            application->OnToolTipHidden(root, ConstRCPtr<LControl>(this));
        }
    }
    if (const ConstRCPtr<LControl> owner = GetParent(); owner && !mRemovalQueued) {
        mRemovalQueued = true;
        ConstCastRawPointer(owner)->QueueChildForRemoval(ConstRCPtr<LControl>(this));
    }
    return S_OK;
}

RectLong LToolTip::PlaceNearPointer(const PointLong& pointer, const PointLong& size, const RectLong& area)
{
    const std::int64_t areaRight = std::int64_t{area.x} + area.width;
    const std::int64_t areaBottom = std::int64_t{area.y} + area.height;
    std::int64_t x = pointer.x;
    std::int64_t y = std::int64_t{pointer.y} + kBelowPointer;
    // A tip that does not fit below the pointer goes above it rather than
    // onto it, where there is room for it there.
    const std::int64_t above = std::int64_t{pointer.y} - kAbovePointer - size.y;
    if (y + size.y > areaBottom && above >= area.y) {
        y = above;
    }
    x = std::max<std::int64_t>(std::min<std::int64_t>(x, areaRight - size.x), area.x);
    y = std::max<std::int64_t>(std::min<std::int64_t>(y, areaBottom - size.y), area.y);
    return RectLong(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), size.x, size.y);
}

void LToolTip::Place()
{
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        const PointLong client = ConstCastRawPointer(root)->GetClientSize();
        const RectDouble& r = GetRect();
        const RectLong rect = PlaceNearPointer(root->GetPointerPosition(),
                                               PointLong(ToLongCoordinate(r.width), ToLongCoordinate(r.height)),
                                               RectLong(0, 0, client.x, client.y));
        PlaceInRootAt(rect.x, rect.y);
    }
}

} // namespace ZEK
