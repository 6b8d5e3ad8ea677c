// The tool tip: a small text control shown below the pointer over a control
// with tool-tip text. It is created on demand as the child "toolTip" of the
// control it describes (its owner) from the skin's control of that name;
// the owner gives it its text and starts it, and hides it again. The tip
// only times its appearance on the application clock through idle ticks,
// places itself and goes away; look and text come from
// the skin. It never takes the keyboard focus. Where the application has
// windows for tips, a shown tip lies in one of them, by the pointer on the
// screen and in front of every window, whole however small its owner's
// window is; elsewhere it shows inside its owner's window.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LToolTip : public LControl {
public:
    // The skin class the control factory creates tool tips for.
    static constexpr const WChar* kClassName = u"Framework.ToolTip";

    // States of GetTipState.
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kWaiting = 1;
    static constexpr std::int32_t kShown = 2;

    // The delays (ms): from Start to showing, from showing to hiding, and
    // the time after another tip was hidden within which a tip shows at once.
    static constexpr std::uint32_t kShowDelay = 500;
    static constexpr std::uint32_t kShowTime = 5000;
    static constexpr std::uint32_t kReshowDelay = 50;

    LToolTip(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LToolTip(const WString& name = WString());
    ~LToolTip() override;

    // Arms the tip: limits its width to the room less 8 (the screen's work
    // area where the application shows tips in windows of their own, else
    // its window's client width), widens it within that limit as far as its
    // text needs (a skin's fixed width would cut a longer text), and shows
    // it on the first idle tick more than kShowDelay ms later, or at once
    // when another tip was hidden less than kReshowDelay ms ago. 0.
    ZEKRESULT Start();
    // Ends the tip (closing its window of its own) and has its owner remove
    // it. 0.
    ZEKRESULT Hide();
    // Places the tip inside its window below the pointer (PlaceNearPointer);
    // nothing without a root window or an owner.
    void Place();
    // Where a tip of size goes for a pointer inside area (both in the same
    // coordinates): 20 pixels below the pointer, or 4 pixels above it where
    // it does not fit below and does above, moved inside the area.
    static RectLong PlaceNearPointer(const PointLong& pointer, const PointLong& size, const RectLong& area);

    std::int32_t GetTipState() const { return mTipState; }
    // The clock (ms) when the present state began.
    std::uint32_t GetTipStartTime() const { return mTipStartTime; }
    // The clock (ms) when a visible tip of the process was last hidden;
    // 0 at program start.
    static std::uint32_t GetLastTipHideTime() { return sLastTipHideTime; }
    static void SetLastTipHideTime(std::uint32_t time) { sLastTipHideTime = time; }

    // Opaque everywhere.
    bool IsTransparentAt(const PointLong&) const override { return false; }
    // The timer: shows a waiting tip and hides a shown one when its time is up.
    void OnIdle() override;
    // Only refuses the focus and the pointer; the common create parameters
    // do not apply.
    ZEKRESULT ApplyCreateParams() override;
    // A new tip is hidden until its time comes.
    ZEKRESULT OnCreated() override;

private:
    // Shows the tip by the pointer: in a window of its own inside the area
    // the application gives, in front of every window, where it can; else
    // placed and made visible inside its window. Tells the application.
    void Show();
    // The area tips in windows of their own lie in; false where they have none.
    bool GetWindowArea(RectLong& area) const;
    // Whether the pointer is over the client area of the tip's window.
    bool IsPointerOverWindow() const;
    // Widens the tip to its text's width, at most to maximum.
    void FitToText(std::int32_t maximum);

    std::int32_t mTipState = kIdle;
    std::uint32_t mTipStartTime = 0;
    bool mRemovalQueued = false;
    // Shown in a window of its own.
    bool mInOwnWindow = false;
    // Shared by every tip of every window; UI thread only.
    static std::uint32_t sLastTipHideTime;
};

using ToolTipRCPtr = RCPtr<LToolTip>;
using ConstToolTipRCPtr = ConstRCPtr<LToolTip>;

} // namespace ZEK
