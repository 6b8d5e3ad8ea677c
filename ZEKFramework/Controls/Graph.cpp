/*
 * Keeps an ordered list of child controls and draws a line from each to the next beneath them.
 * Points enter the list through AddPoint and leave it through OnChildRemoved, so the list follows
 * the parent relation. The template descriptor styles children that bring none and also gives the
 * offset at which lines meet. That offset is measured lazily in OnPaintUnderChildren and reset
 * whenever SetPointTemplate runs.
 */
#include "ZEKFramework/Controls/Graph.h"

#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <algorithm>

namespace ZEK {

namespace {

constexpr double kCoordinateLimit = 8388608.0; // 2^23: exact in a float

// Clamping comes before the narrowing because converting a double outside float's range is
// undefined. A coordinate of 10000000 becomes 8388608.
float Coordinate(double value)
{
    return static_cast<float>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

bool IsTemplate(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    return descriptor && descriptor->GetName() == WString(LGraph::kTemplateName);
}

} // namespace

LGraph::LGraph(const ConstRCPtr<LControl>& parent, const WString& name)
    : LControl(parent, name), mLineColor(0xFF000000u)
{
}

LGraph::LGraph(const WString& name) : LGraph(nullptr, name) {}

LGraph::~LGraph()
{
    mPoints.clear();
    mHandler = nullptr;
}

void LGraph::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                 const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler gets a notification first, but only once the control is created; what it handles
    // does not reach the base.
    if (mHandler && IsCreated() && mHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LGraph::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                            NotificationID id)
{
    if (mHandler) {
        mHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LControl::UnregisterForNotification(distributorRCPtr, id);
}

ZEKRESULT LGraph::Initialize()
{
    const ZEKRESULT result = LControl::Initialize();
    mHandler = new GraphHandler(this);
    // The descriptor is taken before the detach, and the local reference keeps the child alive
    // until both steps are done.
    if (const RCPtr<LControl> attached = GetChild(WString(kTemplateName))) {
        SetPointTemplate(attached->GetDescriptor());
        attached->Detach();
    }
    return result;
}

ZEKRESULT LGraph::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    const RCPtr<LGraph> self(this);
    // Applied again, the base takes every child out and puts the kept ones
    // back; the point list would lose them on the way.
    std::vector<RCPtr<LControl>> points = mPoints;
    // Points the base did not put back under this graph are dropped; the others return in their
    // old order. It runs on the exception path too, so a failed update does not empty the list.
    const auto keepPoints = [&] {
        std::erase_if(points, [this](const RCPtr<LControl>& point) { return point->GetParent().Get() != this; });
        mPoints = std::move(points);
        Invalidate();
    };
    ZEKRESULT result = S_OK;
    try {
        result = LControl::CreateFromDescriptor(descriptor);
    } catch (...) {
        keepPoints();
        throw;
    }
    keepPoints();
    return result;
}

void LGraph::SetPointTemplate(const ConstRCPtr<LControlDescriptor>& pointTemplate)
{
    mPointTemplate = pointTemplate;
    // A negative x marks the offset as not yet measured; the next painting checks for it.
    mAnchorOffset = PointDouble(-1.0, -1.0);
}

ZEKRESULT LGraph::CreateChildren(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    // Children and point list are emptied together, so no listed point is left without its parent.
    // If several sub-controls carry the template's name, the last one wins.
    GetChildren().RemoveAll();
    mPoints.clear();
    if (descriptor) {
        const auto& subControls = descriptor->GetSubControls();
        for (std::uint32_t i = 0; subControls && i < subControls->GetCount(); ++i) {
            if (IsTemplate(*subControls->GetAt(i))) {
                SetPointTemplate(*subControls->GetAt(i));
            }
        }
    }
    RunLayout();
    return S_OK;
}

ZEKRESULT LGraph::CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                      const ConstRCPtr<LControlDescriptor>& subDescriptor)
{
    if (!child) {
        if (IsTemplate(subDescriptor)) {
            SetPointTemplate(subDescriptor);
            return S_OK;
        }
        return E_FAIL;
    }
    // A kept child with no sub-descriptor of its own takes the template's style here; without a
    // template it goes to the base as it is.
    if (!subDescriptor && mPointTemplate) {
        return AttachStyled(child);
    }
    return LControl::CreateOrUpdateChild(child, subDescriptor);
}

ZEKRESULT LGraph::AttachStyled(const ConstRCPtr<LControl>& child)
{
    // The duplicate carries the child's own name, since the template's name would mark it as a
    // template.
    const ConstRCPtr<LControlDescriptor> styled = mPointTemplate->Duplicate(child->GetName());
    if (!styled) {
        return E_FAIL;
    }
    const ConstRCPtr<LLayoutDescriptor>& own = child->GetLayout();
    // The child's layout replaces the template's only where they differ, and as a clone, so the
    // styled descriptor does not share the child's layout object.
    if (own && (!styled->GetLayout() || !styled->GetLayout()->IsEqual(*own))) {
        ConstCastRawPointer(styled)->SetLayoutDescriptor(own->Clone());
    }
    return LControl::CreateOrUpdateChild(child, styled);
}

ZEKRESULT LGraph::AddPoint(const RCPtr<LControl>& point)
{
    if (!point) {
        return E_INVALIDARG;
    }
    const RCPtr<LGraph> self(this);
    ZEKRESULT result = S_OK;
    // A control that is already a child is only listed, not attached again. Adding the same point
    // twice lists it twice, and OnChildRemoved later erases both entries.
    if (point->GetParent().Get() != this) {
        result = !point->GetDescriptor() && mPointTemplate ? AttachStyled(point) : AddChild(point);
        // The parent is checked even after success, so that a control which did not end up in this
        // graph is never listed.
        if (FAILED(result) || point->GetParent().Get() != this) {
            return FAILED(result) ? result : E_FAIL;
        }
    }
    mPoints.push_back(point);
    Invalidate();
    return S_OK;
}

void LGraph::OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index)
{
    LControl::OnChildRemoved(child, index);
    const auto before = mPoints.size();
    std::erase_if(mPoints, [&child](const RCPtr<LControl>& point) { return point.Get() == child.Get(); });
    // Removing a child that was never listed changes no line and needs no redraw.
    if (mPoints.size() != before) {
        Invalidate();
    }
}

ZEKRESULT LGraph::RequestLayout(const ConstRCPtr<LControl>& child)
{
    // Receivers of the notification may release the graph; this reference keeps it alive for the
    // redraw that follows.
    const RCPtr<LGraph> self(this);
    LControl::RequestLayout(child);
    if (!child) {
        return S_OK;
    }
    Distribute(LNotification::Create(u"NID_GRAPH_POINT_MOVED", ConstRCPtr<LRefCountedObject>(child.Get())));
    Invalidate();
    return S_OK;
}

void LGraph::SetLinesShown(bool shown)
{
    mLinesShown = shown;
    Invalidate();
}

void LGraph::SetLineColor(const ColorT<float>& color)
{
    mLineColor = color;
    Invalidate();
}

void LGraph::SetLineWidth(float width)
{
    mLineWidth = width;
    Invalidate();
}

ZEKRESULT LGraph::OnPaintUnderChildren(const RCPtr<LRenderer>& renderer)
{
    if (!renderer || !mLinesShown || mPoints.size() < 2) {
        return S_OK;
    }
    // Each graph measures its own template: graphs with templates of other
    // anchors or sizes each join their own points' hot spots.
    if (mAnchorOffset.x < 0 && mPointTemplate && mPointTemplate->GetLayout()) {
        const LLayoutDescriptor& layout = *mPointTemplate->GetLayout();
        mAnchorOffset = PointDouble(layout.xPosition.anchor * layout.xSize.absOffset,
                                    layout.yPosition.anchor * layout.ySize.absOffset);
    }
    const PointDouble offset(std::max(0.0, mAnchorOffset.x), std::max(0.0, mAnchorOffset.y));
    const RectDouble client = GetLookClientRectOf(-1);
    const auto at = [&](const LControl& point) {
        return PointFloat(Coordinate(point.GetRect().x + client.x + offset.x),
                          Coordinate(point.GetRect().y + client.y + offset.y));
    };
    // Consecutive pairs only: four points give three lines, and the last is not joined back to the
    // first.
    for (std::size_t i = 1; i < mPoints.size(); ++i) {
        renderer->DrawLine(at(*mPoints[i - 1]), at(*mPoints[i]), mLineColor, mLineWidth);
    }
    return S_OK;
}

} // namespace ZEK
