// The graph: a container of point controls joined by straight lines in the
// order of its point list. Its skin describes one point, the child
// "pointTemplate", which the graph keeps as a descriptor instead of creating
// it (the skin's other children are not built). Points are added with
// AddPoint: a control without a descriptor takes the template's looks and
// settings and keeps its own layout. When a child moves, the graph sends
// "NID_GRAPH_POINT_MOVED" (the child as data) and redraws.
//
// A line joins the points' hot spots: each point's origin moved by its
// template's anchors times its template's sizes, taken from this graph's
// own template.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <vector>

namespace ZEK {

class LGraph : public LControl {
public:
    using GraphHandler = LNotificationHandler<LGraph>;

    static constexpr const WChar* kClassName = u"Framework.Graph";
    static constexpr const WChar* kTemplateName = u"pointTemplate";

    LGraph(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LGraph(const WString& name = WString());
    ~LGraph() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The base's; a "pointTemplate" child a caller attached becomes the
    // template and leaves the graph.
    ZEKRESULT Initialize() override;
    // The base's; the points stay in the list (restyled from the template
    // the descriptor brings) and the lines meet where that template says.
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    // Keeps the skin's "pointTemplate" as the template; builds no child.
    ZEKRESULT CreateChildren(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    // For a descriptor again applied: "pointTemplate" becomes the template (0),
    // another new child is refused (E_FAIL); a child kept without a
    // descriptor is styled from the template; the rest is the base's.
    ZEKRESULT CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                  const ConstRCPtr<LControlDescriptor>& subDescriptor) override;
    // A child moved or resized: "NID_GRAPH_POINT_MOVED" and a redraw.
    ZEKRESULT RequestLayout(const ConstRCPtr<LControl>& child) override;
    // A point that leaves the graph leaves the point list.
    void OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index) override;
    // The lines between the points, under the points.
    ZEKRESULT OnPaintUnderChildren(const RCPtr<LRenderer>& renderer) override;

    // Attaches point (styled from the template when it has no descriptor)
    // and appends it to the point list. E_INVALIDARG for null; the
    // attachment's failure (a child of its name is here) otherwise.
    ZEKRESULT AddPoint(const RCPtr<LControl>& point);

    const ConstRCPtr<LControlDescriptor>& GetPointTemplate() const { return mPointTemplate; }
    const std::vector<RCPtr<LControl>>& GetPoints() const { return mPoints; }
    // The offset from a point's origin to where its lines meet; computed
    // from the template when first drawn after the template was set.
    const PointDouble& GetAnchorOffset() const { return mAnchorOffset; }
    bool GetLinesShown() const { return mLinesShown; }
    void SetLinesShown(bool shown);
    void SetLineColor(const ColorT<float>& color);
    void SetLineWidth(float width);

private:
    // A new template: the offset is measured again at the next drawing.
    void SetPointTemplate(const ConstRCPtr<LControlDescriptor>& pointTemplate);
    // Styles child from the template, keeping its layout, and attaches it.
    ZEKRESULT AttachStyled(const ConstRCPtr<LControl>& child);

    RCPtr<GraphHandler> mHandler;
    ConstRCPtr<LControlDescriptor> mPointTemplate;
    std::vector<RCPtr<LControl>> mPoints;
    bool mLinesShown = true;
    ColorT<float> mLineColor;
    float mLineWidth = 1.0f;
    PointDouble mAnchorOffset{-1.0, -1.0};
};

} // namespace ZEK
