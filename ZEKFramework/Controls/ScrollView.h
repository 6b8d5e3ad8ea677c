// A scrollable container. It keeps a client extent (the size of its
// scrollable content, set by a derived control or measured from the
// children), shows its horizontal and vertical scroll bars only when the
// content does not fit, keeps the bars' ranges, thumb sizes and steps in step
// with the content and the visible area, and turns bar movements into its
// scroll offset, which moves the children.
//
// Optional children, looked up by name when the view initialises:
//   "hBar", "vBar"  scroll bars; a bar's value is the scroll offset on its axis
//   "corner"        the square where the bars meet: its width is the thickness
//                   of the vertical bar and its height that of the horizontal
//                   one. Showing or hiding a bar sets the corner's size (the
//                   bar's own without a corner); the skin lays the bars out
//                   against it.
// A bar counts as shown when its layout's visible flag is set and its width
// and height are both above 0.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LScrollbar;

class LScrollView : public LControl {
public:
    using ScrollViewHandler = LNotificationHandler<LScrollView>;

    // Axes of ShowBar and OnScrollBarShown.
    static constexpr std::int32_t kHorizontal = 0;
    static constexpr std::int32_t kVertical = 1;

    // Automatic client extent modes (SetAutoClientExtent).
    static constexpr std::int32_t kAutoExtentOff = 0;
    static constexpr std::int32_t kAutoExtentWidth = 1;
    static constexpr std::int32_t kAutoExtentHeight = 2;
    static constexpr std::int32_t kAutoExtentBoth = 3;

    LScrollView(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LScrollView(const WString& name = WString());
    ~LScrollView() override;

    // Notifications: the view's own bindings (the bars' value changes) first,
    // then the control base's.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    // The view's own handler map (CAutoNotificationDisabler<LScrollView>
    // reaches it under this name); empty before Initialize.
    const RCPtr<ScrollViewHandler>& GetNotificationHandler() const { return mScrollHandler; }

    // Creation.
    // The base's; then the child lookup and AttachScrollBars. A negative base
    // result is returned; E_FAIL when the corner's width is sized in a way
    // the view cannot read (not by itself, nor by a named child's width or
    // height).
    ZEKRESULT Initialize() override;
    // The base's; with create parameters, "AUTO_CLIENT_EXTENT_X" (width) and
    // "AUTO_CLIENT_EXTENT_Y" (height) set the automatic extent mode (extra 0,
    // 0) and the extent follows. Returns the base result.
    ZEKRESULT ApplyCreateParams() override;
    // Re-applying a descriptor after creation keeps the bars attached and the
    // automatic extent in force.
    ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor) override;
    // The automatic extent follows a removed child (inside a root window).
    void OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index) override;

    // Client extent.
    // mode 0-3 (kAutoExtent...) and the pixels added to the children's extent;
    // runs UpdateAutoClientExtent; 0. A mode above 3 is stored and then
    // changes nothing.
    ZEKRESULT SetAutoClientExtent(std::int32_t mode, std::int32_t extraX, std::int32_t extraY);
    std::int32_t GetAutoClientExtentMode() const { return mAutoExtentMode; }
    // 1 with the automatic extent off; else SetClientExtent's result for the
    // children's extent plus the extra (each held to +-2^52) on the axes of
    // the mode (0 for an unknown mode, nothing changed).
    ZEKRESULT UpdateAutoClientExtent();
    // 1 when both values are within 2.22e-15 of the present ones (nothing
    // happens); E_INVALIDARG for a value that is not a finite number; else
    // stores them, runs OnClientExtentChanged, sends
    // "NID_CLIENT_EXTENT_CHANGE" (no data) and returns 0.
    ZEKRESULT SetClientExtent(double width, double height);
    const PointDouble& GetClientExtent() const { return mClientExtent; }
    // The largest right (bottom) edge, whole pixels, of the children not
    // docked on that axis; 0 without any.
    PointDouble GetContentExtent() const;
    // The room the bars take: the corner's size; without a corner the
    // vertical bar's width and the horizontal bar's height (0 for a missing
    // bar).
    PointDouble GetScrollBarSizes() const;
    // The stored bar thickness: vertical bar (x) and horizontal bar (y).
    const PointDouble& GetCornerSize() const { return mCornerSize; }

    // Bars.
    // Shows the bars the content needs, keeps their ranges and the scroll
    // offset in step, and runs the hooks. 1 when already running, else 0.
    ZEKRESULT UpdateBars();
    // Gives the corner (the bar without a corner) the bar's thickness on
    // that axis, or 0, when the bar's shown state differs from show (always
    // while a descriptor is applied again).
    void ShowBar(std::int32_t axis, bool show);
    // Ranges, page fractions, steps and thumbs of both bars from the client
    // extent and the view size; pulls the scroll offset back into range.
    void UpdateBarRanges();
    // Whether the bar of the axis exists and is shown.
    bool IsBarShown(std::int32_t axis) const;
    // The bars and the corner while they are children of this view.
    RCPtr<LScrollbar> GetHorizontalBar() const;
    RCPtr<LScrollbar> GetVerticalBar() const;
    RCPtr<LControl> GetCorner() const;
    // Step mode of an axis: the bar counts steps of stepSize pixels instead of
    // pixels (a list box's rows). E_INVALIDARG for another axis.
    ZEKRESULT SetStepMode(std::int32_t axis, bool on, std::int32_t stepSize);

    // Hooks. OnClientExtentChanged runs UpdateBars; the others do nothing.
    virtual void OnClientExtentChanged();
    // The view rectangle changed during UpdateBars.
    virtual void OnViewRectChanged() {}
    // The bar of the axis went from shown to hidden or back during UpdateBars.
    virtual void OnScrollBarShown(std::int32_t) {}
    // The person moved the bar of the axis (wheel, drag, click): the view is
    // about to follow. Does nothing.
    virtual void OnBarScrolling(std::int32_t) {}

    // Regions and scrolling.
    RCPtr<LLook> GetContentRect() override;
    void CheckRegionSize() override;
    // The bars follow the scroll offset without feeding back.
    ZEKRESULT UpdateRegion() override;
    ZEKRESULT IsRegionOutdated(const ConstRCPtr<LControl>& child) const override;
    PointDouble SetScrollOffset(const PointDouble& offset) override;
    // Origin 0, 0; per axis the client extent less the view size (not below
    // 0), or 2^52 with no extent on that axis.
    RectDouble GetChildBounds(const ConstRCPtr<LControl>& child) const override;
    // The current look's client area less the room of the shown bars (sizes
    // not below 0).
    RectDouble GetLookClientRect() const override;
    // Origin the scroll offset (not below 0); size the smaller of the
    // children's far edge and the look's client size, at least 1.
    RectDouble GetVisibleClientRect() const override;
    // The maximum size of its own when the layout has one, else the content
    // extent on that axis.
    double GetLimitedExtent(std::int32_t axis) const override;

    // Wheel: steps the shown bar (the vertical one when both are shown, the
    // horizontal one with Alt); Shift pages. 1, not handled, when no bar is
    // shown.
    ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>& param) override;
    ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>& param) override;

protected:
    // Reads the bar thickness from the corner (or the bars), registers for
    // the bars' value changes during creation and runs UpdateBars. 0, or
    // E_FAIL for a corner width the view cannot read.
    ZEKRESULT AttachScrollBars();
    // "NID_VALUE_CHANGE" of a bar: the scroll offset follows its value; 1.
    ZEKRESULT OnBarValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The bar of the axis while it is a child of this view; null otherwise.
    LScrollbar* Bar(std::int32_t axis) const;
    LControl* CornerControl() const;
    void UpdateBarRange(std::int32_t axis);
    // The bar's value for the present scroll offset, with the view's own
    // registration for its value changes muted.
    void SyncBarValue(std::int32_t axis);
    ZEKRESULT StepBar(LScrollbar& bar, const LMouseWheelParam& param, bool add);

    RCPtr<ScrollViewHandler> mScrollHandler;
    bool mUpdatingBars = false;
    bool mScrolling = false;
    bool mRegionCheckRunning = false;
    RCPtr<LScrollbar> mHBar;
    RCPtr<LScrollbar> mVBar;
    RCPtr<LControl> mCorner;
    PointDouble mClientExtent;
    PointDouble mCornerSize;
    std::int32_t mStepMode[2] = {0, 0};
    std::int32_t mStepSize[2] = {0, 0};
    std::int32_t mAutoExtentMode = kAutoExtentOff;
    PointT<std::int32_t> mAutoExtentExtra;
    bool mReapplyingDescriptor = false;
};

using ScrollViewRCPtr = RCPtr<LScrollView>;
using ConstScrollViewRCPtr = ConstRCPtr<LScrollView>;

} // namespace ZEK
