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
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        const PointLong size = ConstCastRawPointer(root)->GetClientSize();
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        if (GetMinMaxSize(0, minimum, maximum) == S_OK) {
            // The records read unscaled and are stored at display scale.
            minimum.absOffset *= GetScaleFactor();
            maximum.namedReference = false;
            maximum.referenceName = WString();
            maximum.relOffset = 0.0f;
            // A maximum of 0 would be none: a window too narrow still limits.
            maximum.absOffset = std::max(1, size.x - kWindowMargin);
            SetMinMaxSize(0, minimum, maximum);
            FitToText(maximum.absOffset);
        }
    }
    const std::uint32_t now = ApplicationServices::GetMilliseconds();
    mTipStartTime = now;
    if (now - sLastTipHideTime < kReshowDelay) {
        mTipState = kShown;
        Place();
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
        Place();
        Show();
    } else if (mTipState == kShown && now - mTipStartTime > kShowTime) {
        Hide();
    }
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
    SetVisible(true);
    Detail::BringWindowToFront(*this);
    IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (application && root) {
        const PointDouble origin = GetPositionInRoot();
        const RectDouble& r = GetRect();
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
    if (IsVisible() && r.width > 0 && r.height > 0) {
        sLastTipHideTime = ApplicationServices::GetMilliseconds();
        IApplicationServices* application = ApplicationServices::Get();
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

void LToolTip::Place()
{
    if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
        const PointLong pointer = root->GetPointerPosition();
        const std::int64_t height = ToLongCoordinate(GetRect().height);
        std::int64_t y = static_cast<std::int64_t>(pointer.y) + kBelowPointer;
        // A tip that does not fit below the pointer goes above it rather
        // than onto it, where the window has room for it there.
        const std::int64_t above = static_cast<std::int64_t>(pointer.y) - kAbovePointer - height;
        if (y + height > ConstCastRawPointer(root)->GetClientSize().y && above >= 0) {
            y = above;
        }
        PlaceInRootAt(pointer.x, y);
    }
}

} // namespace ZEK
