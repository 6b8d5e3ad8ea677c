#include "ZEKFramework/Controls/ScrollBar.h"

namespace ZEK {

LScrollbar::LScrollbar(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name)
{
    LControl::SetValueRange(0.0, 100.0, kLinearScale);
}

LScrollbar::LScrollbar(const WString& name) : LScrollbar(nullptr, name) {}

LScrollbar::~LScrollbar()
{
    mThumb = nullptr;
    mScrollbarHandler = nullptr;
}

void LScrollbar::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LScrollbar::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

double LScrollbar::SetNormalizedValue(double value)
{
    return LControl::SetNormalizedValue(value);
}

double LScrollbar::SetValueImmediate(double value)
{
    return LControl::SetNormalizedValue(value);
}

ZEKRESULT LScrollbar::SetValueRange(double minimum, double maximum, std::int32_t kind)
{
    return LControl::SetValueRange(minimum, maximum, kind);
}

void LScrollbar::CheckRegionSize() {}
void LScrollbar::OnIdle() {}
ZEKRESULT LScrollbar::Initialize()
{
    return LControl::Initialize();
}
ZEKRESULT LScrollbar::OnCreated()
{
    return S_OK;
}
void LScrollbar::UpdateTrack() {}
void LScrollbar::SizeThumb() {}
void LScrollbar::PositionThumb() {}
std::int32_t LScrollbar::HitTestChannel(const PointDouble&) const
{
    return kPageNone;
}
ZEKRESULT LScrollbar::OnChannelLeftDrag(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 1;
}
ZEKRESULT LScrollbar::OnChannelHover(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 1;
}
ZEKRESULT LScrollbar::OnThumbMouseMove(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 0;
}
ZEKRESULT LScrollbar::OnThumbLeftDrag(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 0;
}
ZEKRESULT LScrollbar::OnArrowAutoRepeat(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 0;
}
ZEKRESULT LScrollbar::OnSiblingKey(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    return 0;
}
double LScrollbar::ThumbPosition() const
{
    return 0.0;
}
double LScrollbar::ThumbSize() const
{
    return 0.0;
}
void LScrollbar::MoveThumbTo(double) {}
bool LScrollbar::PointerInChannel(PointDouble&) const
{
    return false;
}
bool LScrollbar::IsPagingTargetUnderPointer() const
{
    return false;
}
void LScrollbar::UpdatePagingHighlight() {}
void LScrollbar::ClearPagingHighlight() {}
double LScrollbar::Now()
{
    return 0.0;
}

} // namespace ZEK
