// The base of every control, panel and dialog: a node of a control tree that
// owns its children, holds a counted link to its parent, sends notifications
// through its own distributor and receives them through its handler map. It
// carries the state the rest of the control base works on: the layout copy,
// the looks with their weights, the value and its range, the condition flags,
// the label and tool-tip texts and the key bindings.
//
// A control decides what it is (value, shown, enabled, pressed ...) and asks
// its looks to draw that; the drawing never decides behaviour.
//
// Ownership: a parent holds one reference per child; a child's link to its
// parent and a menu-item updater's link to its control count as internal
// references, so the last outside reference to the top of a tree tears the
// whole tree down (ReleaseCircularReferences). Controls live on the UI thread.
#pragma once

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

namespace ZEK {

class LControl;
class LControlDescriptor;
class LControlFactory;
class LGlobalHotKeyManager;
class LRenderer;
class LLayoutDescriptor;
class LMenuDescriptor;
struct MenuItemState;

// The object through which a menu asks a control for the state of its items.
// Its link to the control counts as an internal reference of the control,
// which clears it when it tears down.
class LMenuItemUpdater : public virtual LRefCountedObject {
public:
    explicit LMenuItemUpdater(LControl* control);
    LControl* GetControl() const { return mControl.Get(); }
    void ClearControl();

private:
    RCPtr<LControl> mControl;
};

// The input side of a control as the root window drives it, in the order the
// window layer knows it: hover, pointer, buttons, capture, keys, wheel, the
// window's size, focus and dropped files. Points are in the control's
// coordinates unless said otherwise.
class UITarget {
public:
    virtual ~UITarget() = default;

    // The control is now under the pointer; 0.
    virtual ZEKRESULT BeginHover() = 0;
    virtual ZEKRESULT OnPointerMove(const ConstRCPtr<LPointWithModifiersParam>& param) = 0;
    // 0 handled, 1 ignored, E_INVALIDARG for an empty parameter or a button
    // other than 1, 2 and 4.
    virtual ZEKRESULT OnButtonDown(const ConstRCPtr<LMouseButtonParam>& param) = 0;
    virtual ZEKRESULT OnButtonUp(const ConstRCPtr<LMouseButtonParam>& param) = 0;
    // The pointer left the control; 0.
    virtual ZEKRESULT EndHover() = 0;
    // Takes the pointer capture for a pressed button (1, 2, 4) at x, y, or
    // without a press (button 0): 0 captured, 1 refused.
    virtual ZEKRESULT BeginCapture(std::int32_t button, std::int32_t x, std::int32_t y) = 0;
    // Gives the capture up; 1 when the control did not hold it.
    virtual ZEKRESULT EndCapture() = 0;
    // A key for the focused control.
    virtual void OnKey(const RCPtr<LKeyParam>& key) = 0;
    // Wheel turns (the point in window coordinates): 1 not handled.
    virtual ZEKRESULT OnWheel(const ConstRCPtr<LMouseWheelParam>& param) = 0;
    virtual ZEKRESULT OnHorizontalWheel(const ConstRCPtr<LMouseWheelParam>& param) = 0;
    // The new client size of the window (the root control) or the parent.
    virtual ZEKRESULT OnParentResized(const PointLong& size) = 0;
    // Whether the control, holding the focus, lets it go.
    virtual bool QueryDefaultTrue() const = 0;
    // Drops the keyboard focus along the focus chain; true when it went.
    virtual bool KillFocus() = 0;
    // Whether the control takes files dragged over it, and takes dropped ones.
    virtual bool CanAcceptFiles(const WStringArray& files) const = 0;
    virtual ZEKRESULT AcceptFiles(const WStringArray& files) = 0;
};

class LControl : public LNotificationClient, public LNotificationDistributor, public LTaggableObject, public UITarget {
public:
    using NotificationHandler = LNotificationHandler<LControl>;

    // Condition bits of GetConditions.
    static constexpr std::uint32_t kHasFocus = 0x1;
    static constexpr std::uint32_t kContainsFocus = 0x2;
    static constexpr std::uint32_t kHover = 0x4;
    static constexpr std::uint32_t kCapture = 0x8;
    static constexpr std::uint32_t kLeftDown = 0x10;
    static constexpr std::uint32_t kMiddleDown = 0x20;
    static constexpr std::uint32_t kRightDown = 0x40;
    static constexpr std::uint32_t kLeftDrag = 0x80;
    static constexpr std::uint32_t kMiddleDrag = 0x100;
    static constexpr std::uint32_t kRightDrag = 0x200;
    static constexpr std::uint32_t kEnabled = 0x400;
    static constexpr std::uint32_t kShown = 0x800;
    static constexpr std::uint32_t kHoverOrForced = 0x1000;

    // The three orders of the child list.
    static constexpr std::uint32_t kInsertionOrder = 0;
    static constexpr std::uint32_t kPaintOrder = 1;
    static constexpr std::uint32_t kTabOrder = 2;

    // Scale kinds of the value range.
    static constexpr std::int32_t kLinearScale = 0;
    static constexpr std::int32_t kLogarithmicScale = 1;

    // Edit operations of CanPerformEdit and PerformEdit.
    static constexpr std::int32_t kEditDelete = 0;
    static constexpr std::int32_t kEditCut = 1;
    static constexpr std::int32_t kEditCopy = 2;
    static constexpr std::int32_t kEditPaste = 3;

    // The children of a control in insertion order, with the paint and tab
    // orders kept as index arrays that are rebuilt when a key changed since
    // the last sort (the change stamp moved).
    class ChildControlList {
    public:
        explicit ChildControlList(LControl* owner) : mOwner(owner) {}
        ChildControlList(const ChildControlList&) = delete;
        ChildControlList& operator=(const ChildControlList&) = delete;
        virtual ~ChildControlList() = default;

        std::uint32_t GetCount() const { return static_cast<std::uint32_t>(mChildren.size()); }
        // The child at index in order 0, 1 or 2. Throws a runtime error for
        // an index not below the count or another order.
        const RCPtr<LControl>& GetAt(std::uint32_t index, std::uint32_t order = kInsertionOrder);
        ConstRCPtr<LControl> GetAt(std::uint32_t index, std::uint32_t order = kInsertionOrder) const;

        // E_INVALIDARG for null; E_FAIL, changing nothing, when a child of
        // the same name is there already; else links and appends the child
        // and returns 0.
        ZEKRESULT Add(LControl* child);
        // The child's former insertion index, -1 (nothing changes) when absent.
        std::int32_t Remove(LControl* child);
        // Removes the children from the last; true when there were none.
        bool RemoveAll();
        // 1 when newName is the child's name already; E_FAIL when another
        // child bears it; E_INVALIDARG when the child is not here; else
        // renames it and points the later siblings' position and size
        // references from the old name to the new one, and returns 0.
        ZEKRESULT RenameChild(LControl* child, const WString& newName);
        // The child's index in the order, scanning from the end; -1 when absent.
        std::int32_t IndexOf(const LControl* child, std::uint32_t order);
        // The last child (insertion order) named name; null when none.
        LControl* Find(const WString& name) const;

        // Called after a key of the orders changed (clip, docking, z-order,
        // tab stop).
        void Touch() { ++mChangeStamp; }

    private:
        void SortOrders();
        void CheckOrder(std::uint32_t index, std::uint32_t order, bool constForm) const;
        std::uint32_t OrderedIndex(std::uint32_t index, std::uint32_t order);

        std::vector<RCPtr<LControl>> mChildren;
        std::vector<std::uint32_t> mTabOrder;
        std::vector<std::uint32_t> mPaintOrder;
        std::int32_t mChangeStamp = 1;
        std::int32_t mSortedStamp = 0;
        // Where Find found a child last: laying out a column of controls
        // each placed after the one before looks up the next name along.
        mutable std::atomic<std::size_t> mFoundAt{0};
        LControl* mOwner;
    };

    // Builds a control under parent (none: a top control). A parent that
    // already has a child of this name refuses it: the control then has no
    // parent, and the creators give it up (see Create).
    LControl(const ConstRCPtr<LControl>& parent, const WString& name);
    // A control without parent.
    explicit LControl(const WString& name = WString());
    LControl(const LControl&) = delete;
    LControl& operator=(const LControl&) = delete;
    ~LControl() override;

    // The creator of class T that the control factory registers: constructs
    // T under parent with the descriptor's name, stores the root window,
    // copies the string table and runs CreateFromDescriptor, CreateChildren,
    // Initialize and OnCreated, then marks the control created. A control
    // that its parent refused (a sibling has its name) is given up: result
    // stays empty and the tree is unchanged. A control whose creation throws
    // (a child it requires is missing) leaves its parent and drops its
    // children before the exception goes on.
    template <class T>
    static ConstRCPtr<LControl>& Create(ConstRCPtr<LControl>& result, const ConstRCPtr<LControl>& parent,
                                        const ConstRCPtr<LControlDescriptor>& descriptor,
                                        const ConstRCPtr<LRootWindow>& rootWindow)
    {
        result = nullptr;
        RCPtr<T> control(new T(parent, DescriptorName(descriptor)));
        if (parent && control->GetParent().Get() != parent.Get()) {
            return result;
        }
        try {
            control->RunCreation(descriptor, rootWindow);
        } catch (...) {
            control->AbandonCreation();
            throw;
        }
        result = control;
        return result;
    }

    // Notifications.
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;
    const RCPtr<NotificationHandler>& GetNotificationHandler() const { return mHandler; }
    // Maps (no distributor, id) to handler: a notification handed straight to
    // ReceiveNotification without a distributor reaches it. E_FAIL without a
    // handler map or for an id that was never interned; else 0.
    ZEKRESULT AddHandler(NotificationHandler::Handler handler, const WChar* id);
    const ConstRCPtr<LNotificationCenter>& GetNotificationCenter() const { return mNotificationCenter; }

    // Breaks the tree's internal references: disconnects the clients of the
    // control's distributor, drops the menu-item updater, removes every
    // child and unregisters from every distributor. E_FAIL when references
    // remain besides the caller's.
    ZEKRESULT ReleaseCircularReferences() override;

    // Names and tree.
    const WString& GetName() const { return mName; }
    const ConstRCPtr<LControl>& GetParent() const { return mParent; }
    ChildControlList& GetChildren() { return mChildren; }
    std::uint32_t GetChildCount() const { return mChildren.GetCount(); }
    // The child at index in insertion order; null outside the children.
    ConstRCPtr<LControl> GetChildAt(std::uint32_t index) const;
    // The direct child named name (case-sensitive), searched from the last;
    // null when none.
    RCPtr<LControl> GetChild(const WString& name) const;
    ConstRCPtr<LControl> FindChild(const WString& name) const { return GetChild(name); }
    // GetChild; when absent, creates the sub-control of that name of the
    // descriptor (a deferred one) through the control factory.
    RCPtr<LControl> GetOrCreateChild(const WString& name);
    std::int32_t IndexOfChild(const LControl* child, std::uint32_t order = kInsertionOrder);
    // Adds child under this control (child->SetParent(this)). E_INVALIDARG
    // for null or this control; E_FAIL when a child of its name is here.
    ZEKRESULT AddChild(const ConstRCPtr<LControl>& child);
    // 1 when newParent is the present parent; E_FAIL, changing nothing, when
    // newParent has a child of this control's name; else moves the control
    // (redrawing its old place) and returns 0.
    ZEKRESULT SetParent(const ConstRCPtr<LControl>& newParent);
    // The outermost ancestor (this control without parent).
    ConstRCPtr<LControl> GetRootControl() const;
    // The root window of the top control of the chain.
    ConstRCPtr<LRootWindow> GetRootWindow() const;
    // Attaches a top control to a root window: E_FAIL with a parent; else
    // stores it, gives the window the label text as its caption and calls
    // ProcessRootWindowAquired; 0.
    ZEKRESULT SetRootWindow(const ConstRCPtr<LRootWindow>& rootWindow);
    // Hides child and queues it for detaching on the next idle pass.
    // E_INVALIDARG when it is not a child of this control.
    ZEKRESULT QueueChildForRemoval(const ConstRCPtr<LControl>& child);
    // Detaches every queued control; 0.
    ZEKRESULT ProcessRemovalQueue();
    std::uint32_t GetPendingRemovalCount() const { return static_cast<std::uint32_t>(mPendingRemovals.size()); }
    // Hides, clips, gives up capture and idle requests, and leaves the parent
    // (a top control deactivates first and drops its root window).
    virtual ZEKRESULT Detach();
    // Passes the call to every child, last to first.
    virtual void Deactivate();
    // A tree was attached to a root window: pending idle requests register
    // with it, and the children follow.
    virtual ZEKRESULT ProcessRootWindowAquired();
    virtual void OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index);

    // UITarget: pointer input (ControlInput.cpp).
    ZEKRESULT BeginHover() override;
    ZEKRESULT OnPointerMove(const ConstRCPtr<LPointWithModifiersParam>& param) override;
    ZEKRESULT OnButtonDown(const ConstRCPtr<LMouseButtonParam>& param) override;
    ZEKRESULT OnButtonUp(const ConstRCPtr<LMouseButtonParam>& param) override;
    ZEKRESULT EndHover() override;
    ZEKRESULT BeginCapture(std::int32_t button, std::int32_t x, std::int32_t y) override;
    ZEKRESULT EndCapture() override;
    ZEKRESULT OnWheel(const ConstRCPtr<LMouseWheelParam>& param) override;
    ZEKRESULT OnHorizontalWheel(const ConstRCPtr<LMouseWheelParam>& param) override;
    bool HasCapture() const { return mCapture; }
    bool QueryDefaultTrue() const override { return true; }

    // Pointer input and conditions (ControlInput.cpp).
    // The release's parameter: button 1 OnLeftClick, 2 OnMiddleClick, 4
    // OnRightClick; E_INVALIDARG for an empty parameter or another button.
    virtual ZEKRESULT DispatchClick(const ConstRCPtr<LMouseButtonParam>& param);
    virtual ZEKRESULT OnLeftClick(const ConstRCPtr<LMouseButtonParam>& param);
    virtual ZEKRESULT OnMiddleClick(const ConstRCPtr<LMouseButtonParam>& param);
    virtual ZEKRESULT OnRightClick(const ConstRCPtr<LMouseButtonParam>& param);
    // Hooks; the base does nothing.
    virtual void OnLeftButtonDown(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnLeftButtonUp(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnMiddleButtonDown(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnMiddleButtonUp(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnRightButtonDown(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnRightButtonUp(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>&) {}
    virtual void OnLeftClickHook(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnMiddleClickHook(const ConstRCPtr<LMouseButtonParam>&) {}
    virtual void OnRightClickHook(const ConstRCPtr<LMouseButtonParam>&) {}
    // Wheel hooks of the routing (vertical, other directions): 1 not handled.
    virtual ZEKRESULT OnMouseWheel(const ConstRCPtr<LMouseWheelParam>&) { return 1; }
    virtual ZEKRESULT OnMouseWheelOther(const ConstRCPtr<LMouseWheelParam>&) { return 1; }
    // Re-evaluates the condition set and, when it changed, raises
    // "NID_CONDITION_CHANGE" and the per-condition notifications.
    void UpdateConditions();
    void SetCursorId(std::uint32_t id);
    std::uint32_t GetCursorId() const { return mCursorId; }
    std::int32_t GetDragThreshold() const { return mDragThreshold; }
    // The distance the pointer must move before a press becomes a drag: 0,
    // or E_INVALIDARG (the threshold stays) for a negative distance.
    ZEKRESULT SetDragThreshold(std::int32_t pixels);
    // The press point, in the parent's content coordinates.
    const PointDouble& GetPressPoint() const { return mPressPoint; }
    // The arrange mode of a drag (0: the drag does not move the control).
    std::int32_t GetArrangeMode() const { return mArrangeMode; }
    void SetArrangeMode(std::int32_t mode) { mArrangeMode = mode; }
    // The application clock (ms) at the press that took the capture, and at
    // the present and the previous pointer move.
    std::uint32_t GetPressTime() const { return mPressTime; }
    std::uint32_t GetMoveTime() const { return mPresentMoveTime; }
    std::uint32_t GetPreviousMoveTime() const { return mPreviousMoveTime; }
    // The left press of the present capture; empty without one.
    const ConstRCPtr<LMouseButtonParam>& GetLastButtonDown() const { return mLastButtonDown; }
    // The parent's answer; false without a parent.
    bool CanAcceptFiles(const WStringArray& files) const override;
    // The parent's result; 1 without a parent.
    ZEKRESULT AcceptFiles(const WStringArray& files) override;

    // State.
    std::uint32_t GetConditions() const;
    void SetHoverForced(bool forced);
    virtual void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions);
    const ConstRCPtr<LConditionsParam>& GetConditionsParam() const { return mConditionsParam; }

    const ConstRCPtr<LLayoutDescriptor>& GetLayout() const { return mLayout; }
    const ConstRCPtr<LControlDescriptor>& GetDescriptor() const { return mDescriptor; }
    const RectDouble& GetRect() const { return mRect; }
    // Stores the rectangle and lays the looks out for its size (whole
    // pixels), and nothing else: no redraw, no re-layout of children,
    // siblings or parent.
    void SetRect(const RectDouble& rect);
    const PointDouble& GetScrollOffset() const { return mScrollOffset; }
    std::int32_t GetUnclippedCount() const { return mUnclippedCount; }
    bool IsClipped() const;
    bool IsDocked(bool xAxis) const;
    bool IsVisible() const;
    bool IsEnabled() const;
    // Visible with a positive size, and every ancestor shown.
    bool IsShown() const;
    // Enabled, and every ancestor enabled.
    bool IsEnabledWithAncestors() const;
    bool IsCreated() const { return mCreated; }
    bool IsHitTestSuspended() const { return mHitTestSuspended; }
    void SetHitTestSuspended(bool suspended) { mHitTestSuspended = suspended; }
    bool IsNotFocusable() const { return mNotFocusable; }
    bool IsFocusIsland() const { return mFocusIsland; }
    void SetFocusIsland(bool island) { mFocusIsland = island; }
    bool ScrollsLabelText() const { return mScrollLabelText; }
    void SetScrollLabelText(bool scrolls) { mScrollLabelText = scrolls; }
    const ConstRCPtr<LFont>& GetFont() const { return mFont; }
    bool WantsTab() const { return mWantsTab; }
    bool UsesParentToolTip() const { return mUseParentToolTip; }
    void SetUseParentToolTip(bool use) { mUseParentToolTip = use; }
    std::int32_t GetTextOverflowX() const { return mTextOverflowX; }
    std::int32_t GetTextOverflowY() const { return mTextOverflowY; }
    // The overflow settings (0 clip, 1 expand, 2 wrap) the font descriptor
    // gave, for controls that decide them themselves.
    void SetTextOverflow(std::int32_t x, std::int32_t y)
    {
        mTextOverflowX = x;
        mTextOverflowY = y;
    }

    // Sets the layout's clip flag, keeps the ancestors' unclipped counts
    // and the parent's paint order, and redraws; returns the new flag.
    virtual bool SetClip(bool clip);
    virtual ConstRCPtr<LStringTable> GetStringTable() const { return mStringTable; }
    void SetStringTable(const ConstRCPtr<LStringTable>& stringTable) { mStringTable = stringTable; }
    // The id's text in the control's own string table (its locale fallback);
    // empty without a table or when the id is absent.
    WString GetStringTableText(const WChar* id) const;

    // Keys.
    const LKeyBindingMap& GetKeyBindings() const { return mKeyBindings; }
    // The first key bound to the command; code 0x80000000 when none.
    KeyCode GetFirstKeyCode(const WString& command) const;
    bool HasKeyBinding(const WString& command) const;
    // Handler of "NID_SIBLING_KEY": a key bound in the control's key
    // bindings raises its command on the control.
    virtual ZEKRESULT OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr);
    // Handler of command ids bound to hot keys: passes the command to the
    // hot-key manager that binds it.
    ZEKRESULT ForwardHotKeyCommand(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr);

    // Dragging (ControlDrag.cpp). While the left-drag condition holds and
    // the arrange mode is not 0, each pointer move is one Arrange step:
    //   1 move with drop targets: the position is frozen as docked, clipping
    //     is off, the control follows the pointer without bounds, a drop
    //     target is searched and auto-scrolls on the edges it reports;
    //   2 move inside the parent's visible client area, 3 and the parent
    //     auto-scrolls;
    //   4 resize from the edges the flags name inside the parent's visible
    //     client area (at least 1 pixel), 5 and the parent auto-scrolls;
    //   6 and above pan the control's own content; 6 also scrolls on
    //     kinetically after a fast release.
    // Flags: 0x1 x and 0x2 y (modes 1 to 3 and pan), edges 0x4 right, 0x8
    // left, 0x10 top, 0x20 bottom (modes 4 and 5).
    static constexpr std::uint32_t kArrangeX = 0x1;
    static constexpr std::uint32_t kArrangeY = 0x2;
    static constexpr std::uint32_t kEdgeRight = 0x4;
    static constexpr std::uint32_t kEdgeLeft = 0x8;
    static constexpr std::uint32_t kEdgeTop = 0x10;
    static constexpr std::uint32_t kEdgeBottom = 0x20;
    // Stores mode and flags; 0.
    virtual ZEKRESULT SetLayoutMode(std::int32_t mode, std::int32_t flags);
    std::uint32_t GetLayoutModeFlags() const { return mArrangeFlags; }
    // Start of a drag (while the left-drag condition holds): the start
    // snapshot (size, parent scroll offset, scaled position and size
    // offsets); mode 1 also switches clipping off and docks the position so
    // that the control keeps its place on screen.
    virtual void DetachLayoutToAbsolute();
    // Re-bases a drag: the press point moves by the last displacement and
    // the start snapshot is taken again.
    virtual void ApplyDragOffset();
    // One drag step with the pointer at point (control coordinates).
    virtual void Arrange(const ConstRCPtr<LPointWithModifiersParam>& point);
    // Hook after each Arrange step; the base does nothing.
    virtual void OnArranged() {}
    // End of a drag: mode 1 restores clipping and the undocked position and
    // drops the control on its drop target; the other modes stop the
    // parent's auto-scroll.
    virtual void RestoreDetachedLayout();
    // The drop target for dragged at point (root-window coordinates), from
    // this control on: a control that accepts the drop, climbing through
    // clipped controls to their parents and hit-testing beneath unclipped
    // ones; out is empty when there is none. Returns out.
    virtual ConstRCPtr<LControl>& FindDropTarget(ConstRCPtr<LControl>& out, const ConstRCPtr<LControl>& dragged,
                                                 const PointDouble& point);
    // Drop-target hooks; the base accepts nothing, auto-scrolls on no edge
    // and fails a drop (E_FAIL).
    virtual bool AcceptsDrop(const ConstRCPtr<LControl>&) const { return false; }
    virtual std::int32_t GetAutoScrollEdges(const ConstRCPtr<LControl>&) const { return 0; }
    virtual void OnDragEnter(const ConstRCPtr<LControl>&) {}
    virtual void OnDragLeave(const ConstRCPtr<LControl>&) {}
    virtual ZEKRESULT Drop(const ConstRCPtr<LControl>&) { return E_FAIL; }
    // Narrows the area (parent content coordinates) the control may be
    // dragged in; the base leaves it.
    virtual void GetSplitRange(RectDouble&) const {}
    const ConstRCPtr<LControl>& GetDropTarget() const { return mDropTarget; }
    // The displacement of the last Arrange step, and whether one ran since
    // the drag started.
    const PointDouble& GetLastDisplacement() const { return mLastDisplacement; }
    bool HasArranged() const { return mArranged; }
    // The pan velocity (pixels per second) and the clock (ms) of the release.
    const PointDouble& GetDragVelocity() const { return mDragVelocity; }
    std::uint32_t GetReleaseTime() const { return mReleaseTime; }

    // Timed scrolling of this container's content on axis 0 (x) or 1 (y)
    // at speed pixels per second, held inside minimum..maximum, one step per
    // idle tick; target (may be empty) is arranged under the pointer after
    // each step. Starting an idle axis requests idle processing. 0, or
    // E_INVALIDARG for another axis.
    ZEKRESULT StartAxisMotion(std::int32_t axis, double speed, double maximum, double minimum,
                              const ConstRCPtr<LControl>& target);
    // 0 when the axis was moving (its idle request is released), 1 when not;
    // E_INVALIDARG for another axis.
    ZEKRESULT StopAxisMotion(std::int32_t axis);
    bool IsAxisMotionActive(std::int32_t axis) const { return (axis == 0 || axis == 1) && mAxisMotions[axis].active; }
    bool IsAxisMotionDecelerating(std::int32_t axis) const
    {
        return (axis == 0 || axis == 1) && mAxisMotions[axis].decelerate;
    }
    double GetAxisMotionSpeed(std::int32_t axis) const { return axis == 0 || axis == 1 ? mAxisMotions[axis].speed : 0; }
    // The deceleration of kinetic scrolling, pixels per second squared.
    double GetDecelerationRate() const { return mDecelerationRate; }
    void SetDecelerationRate(double rate) { mDecelerationRate = rate; }

    // Focus and keys (ControlFocus.cpp).
    // Whether the framework itself is placing the keyboard focus, not input
    // choosing a control: the focus given back to a window that took the
    // keyboard again, or moved on from a control that was hidden, disabled,
    // made unfocusable or emptied. UI thread only.
    static bool IsFocusPlacedByFramework() { return sFrameworkFocusDepth > 0; }
    // The focus moves made while it lives are the framework's own.
    class FrameworkFocusScope {
    public:
        FrameworkFocusScope() { ++sFrameworkFocusDepth; }
        ~FrameworkFocusScope() { --sFrameworkFocusDepth; }
        FrameworkFocusScope(const FrameworkFocusScope&) = delete;
        FrameworkFocusScope& operator=(const FrameworkFocusScope&) = delete;
    };
    // 0 done, 1 nothing to do, E_FAIL refused or not possible.
    virtual ZEKRESULT RequestFocus(bool forward);
    virtual ZEKRESULT SetNotFocusable(bool notFocusable);
    // Some child can take the focus or contains a control that can.
    virtual bool CanFocus() const;
    // The control can take the focus itself.
    bool IsFocusTarget() const;
    bool IsNotFocusableInTree(bool withParents) const;
    // A press on a control that may not take the focus passes it up; 0.
    virtual ZEKRESULT PassFocusRequest(const ConstRCPtr<LControl>& child);
    bool SetContainsFocus(const ConstRCPtr<LControl>& child);
    bool KillFocus() override;
    RCPtr<LControl> FindFocusChild() const;
    RCPtr<LControl> FirstFocusableChild();
    RCPtr<LControl> LastFocusableChild();
    virtual RCPtr<LControl> GetNextTabSibling(const ConstRCPtr<LControl>& child, bool backwards);
    bool HasFocus() const { return mHasFocus; }
    bool ContainsFocus() const { return mContainsFocus; }
    void OnKey(const RCPtr<LKeyParam>& key) override;
    // Key hook of the focused control: 1 not handled.
    virtual ZEKRESULT OnKeyDown(const RCPtr<LKeyParam>&) { return 1; }
    // Tab navigation among the children, starting after (Shift: before) the
    // key's last visited control; a key with the stay-inside flag wraps
    // around, one without it leaves the container when the walk wraps or
    // ends. Ctrl+Tab leaves the container as a plain Tab without the flag.
    // Keys that leave go to the parent's OnTabKey with this container
    // appended to the visited list; at the top, to the root window's
    // FocusNextRootWindow.
    virtual void OnTabKey(const RCPtr<LKeyParam>& key);
    // A key the child did not handle: this control's sibling-key clients,
    // then (this control appended to the visited list) the parent's
    // HandleHotKey; at the top the root window's hot keys, then the
    // application's.
    virtual void HandleHotKey(const RCPtr<LKeyParam>& key);
    // Offers the key to the "NID_SIBLING_KEY" clients: 1 not handled, 0 handled.
    virtual ZEKRESULT OnSiblingKey(const RCPtr<LKeyParam>& key);
    // Delivers a notification straight to one control, bypassing distributors.
    static void SendToControl(const ConstRCPtr<LControl>& control, const WChar* id,
                              const ConstRCPtr<LRefCountedObject>& data);

protected:
    // The order in which OnSiblingKey offers the key (asked from the end of
    // order to its beginning): order receives indexes into clients. Clients
    // that are not children of this control come first, in registration
    // order; the children follow in tab order, those before the first
    // focusable one first, then the ones after the key's last visited
    // control, then the rest from the first focusable one on. 0.
    virtual ZEKRESULT ProcessKeyBatch(const RCPtr<LKeyParam>& key,
                                      const std::vector<ConstRCPtr<LNotificationReceiver>>& clients,
                                      std::vector<std::uint32_t>& order);

public:
    // Edit operations of the clipboard service.
    virtual bool IsEditTarget() const { return false; }
    // The nearest control from this one up whose IsEditTarget holds; null.
    virtual ConstRCPtr<LControl> GetEditTarget() const;
    virtual bool CanPerformEdit(std::int32_t operation) const;
    // The base throws "Logic Error : LControl::PerformEdit must be overridden".
    virtual ZEKRESULT PerformEdit(std::int32_t operation);

    // Idle requests: while any is pending the control receives "NID_IDLE"
    // from its root window (ControlInput.cpp). The first request registers
    // with the root window when it has a root control (a tree attached later
    // registers in ProcessRootWindowAquired); a failed registration drops the
    // count to 0 and is returned. The last release unregisters: its result,
    // or E_FAIL when there was no registration or no request to release.
    ZEKRESULT RequestIdle();
    ZEKRESULT ReleaseIdle();
    // Drops every request and the registration.
    void ReleaseAllIdle();
    std::int32_t GetIdleRequestCount() const { return mIdleRequests; }
    // The "NID_IDLE" handler: expand and collapse steps, the removal queue,
    // then OnIdle; 0.
    ZEKRESULT ProcessIdle(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                          const ConstRCPtr<LNotification>& notificationRCPtr);
    // Advances a running expansion or collapse (ControlLayout.cpp).
    void StepTimedResize();
    // Hook at the end of each idle tick; the base does nothing.
    virtual void OnIdle() {}

    // Creation. Applied again, a new child that cannot be built is left out
    // and its failure thrown once the rest of the descriptor is applied.
    virtual ZEKRESULT CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor);
    virtual ZEKRESULT CreateChildren(const ConstRCPtr<LControlDescriptor>& descriptor);
    virtual ZEKRESULT Initialize();
    virtual ZEKRESULT ApplyCreateParams();
    // Keeps, creates or drops one child when a descriptor is applied again.
    virtual ZEKRESULT CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                          const ConstRCPtr<LControlDescriptor>& subDescriptor);
    virtual ZEKRESULT OnCreated() { return S_OK; }
    // The control's own copy of the descriptor's string table (current
    // locale kept, secondary locale English); none without one.
    void SetStringTableFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor);
    // A descriptor applied again brings its string table: the control takes
    // a copy in the locale it ran in, and a text it showed from its old
    // table (the label text of "LABEL" or of another id, the tool tip of
    // "TOOLTIP") becomes that id's new text, so that edited texts show at
    // once; a text the program set otherwise stays. Returns the label text
    // to show.
    WString TakeStringTableTexts(const ConstRCPtr<LControlDescriptor>& descriptor);
    // The descriptor's create parameter name: false when absent.
    static bool GetCreateParam(const ConstRCPtr<LControlDescriptor>& descriptor, const WChar* name, WString& value);
    // True exactly when the text, lower-cased and trimmed of spaces, tabs,
    // carriage returns and line feeds, is "true".
    static bool ParseBoolean(const WString& text);
    // The descriptor's "DEFER_CREATE" parameter.
    static bool IsDeferredCreate(const ConstRCPtr<LControlDescriptor>& descriptor);

    // Looks.
    std::uint32_t GetLookCount() const { return static_cast<std::uint32_t>(mLooks.size()); }
    // Appends a look (may be null) with weight 0; 0.
    virtual ZEKRESULT AddLook(const RCPtr<LLook>& look);
    // E_INVALIDARG for a bad index; a weight outside 0..1 is not stored;
    // exclusive sets every other weight to 0. Redraws when a weight changed.
    ZEKRESULT SetLookWeight(std::uint32_t index, float weight, bool exclusive);
    virtual ZEKRESULT SetCurrentLook(std::uint32_t index) { return SetLookWeight(index, 1.0f, true); }
    float GetLookWeight(std::uint32_t index) const;
    // The look at a valid index, else the current look, else the first
    // non-empty one; null.
    RCPtr<LLook> GetLook(std::int32_t index) const;
    std::int32_t GetFirstWeightedLookIndex() const;
    // The font of GetLook(index): E_FAIL without such a look, E_INVALIDARG
    // for an empty font; else 0.
    ZEKRESULT SetLookFont(const ConstRCPtr<LFont>& font, std::int32_t index);
    // Look regions limit where a look draws (look coordinates; empty: no
    // limit). SetLookRegion works on GetLook(index): E_INVALIDARG without
    // one; else sets the region from list, redraws and returns 0.
    void ClearAllLookRegions();
    void ClearLookRegion(std::uint32_t index);
    ZEKRESULT SetLookRegion(std::int32_t index, const RectList& list);
    // Look a's region becomes the control's area minus look b's region;
    // E_INVALIDARG unless both looks exist.
    ZEKRESULT SetLookRegionExcluding(std::uint32_t a, std::uint32_t b);
    // "Look Index %02u:", or "Undefined Look Index %02u:" past the looks.
    virtual WString GetLookName(std::uint32_t index) const;
    // The colour override of GetLook(index) (LLook::SetColorOverride): 0 set
    // or removed, 1 when there was none to remove, E_FAIL without a look,
    // E_INVALIDARG for a bad mode. Redraws when the current look changed.
    ZEKRESULT SetLookColor(const LookColorSetting& setting, std::int32_t index);
    // The same for every look, last to first, stopping after the first
    // failure; returns the last result (0 without looks).
    ZEKRESULT SetAllLookColors(const LookColorSetting& setting);

    // The current look's client rectangle at x 0, y 0; the control's size
    // without a look.
    virtual RectDouble GetLookClientRect() const;
    // The look's client rectangle (-1: the current look), held to +-2^52;
    // x 0, y 0 and the control's size without a look.
    RectDouble GetLookClientRectOf(std::int32_t index) const;
    // The scroll offset with the current look's client size.
    virtual RectDouble GetVisibleClientRect() const;
    // The range the scroll offset may move in for a child: unlimited (2^52).
    virtual RectDouble GetChildBounds(const ConstRCPtr<LControl>& child) const;
    virtual std::int32_t QueryDefaultZero() const { return 0; }
    // Bounding box (whole pixels) of the children docked on neither axis;
    // the empty rectangle (0, 0, 0, 0) when no child counts.
    RectLong GetChildrenBounds() const;
    // Highest z-order among this control and its ancestors that do not
    // clip; INT_MIN when all clip.
    std::int32_t GetEffectiveZOrder() const;

    // Appends the unclipped controls of the subtree (see Paint) to list;
    // returns how many were appended.
    std::uint32_t CollectUnclipped(std::vector<RCPtr<LControl>>& list, bool onlyShown, bool includeSelf);
    // Redraws the areas of the control's unclipped parts.
    void InvalidateUnclipped();

    // Paints the control, its looks weighted, and its clipped children in
    // paint order; unclipped descendants go to deferred for the second pass
    // (unclippedPass true), which paints them above everything. E_INVALIDARG
    // when the clip flag equals unclippedPass; else 0.
    virtual ZEKRESULT Paint(const RCPtr<LRenderer>& renderer, const RectList& dirty,
                            std::vector<RCPtr<LControl>>& deferred, bool unclippedPass);
    // Hooks under and over the children, each under one dirty rectangle's clip.
    virtual ZEKRESULT OnPaintUnderChildren(const RCPtr<LRenderer>&) { return S_OK; }
    virtual ZEKRESULT OnPaintOverChildren(const RCPtr<LRenderer>&) { return S_OK; }
    float GetOpacity() const { return mOpacity; }
    void SetOpacity(float opacity) { mOpacity = opacity; }

    // The control under point (whole pixels, in the coordinates of the
    // control's rectangle), null when none; out receives the point in the
    // hit control's coordinates and z its effective z-order.
    virtual RCPtr<LControl> HitTest(const PointLong& point, bool inside, PointLong& out, std::int32_t& z);
    // Whether the point lies in the control's area (x 0, y 0, its size).
    virtual bool ContainsPoint(const PointLong& point) const;
    // True when every weighted look is fully transparent at the point.
    virtual bool IsTransparentAt(const PointLong& point) const;
    // The packed ARGB colour of GetLook(index) at the point; 0x00FFFFFF
    // without a look.
    virtual std::uint32_t GetLookColorAt(const PointLong& point, std::int32_t index) const;

    // The receiver of the context menu's notifications instead of the
    // control; 0.
    ZEKRESULT SetContextMenuReceiver(const ConstRCPtr<LNotificationReceiver>& receiver);
    const ConstRCPtr<LNotificationReceiver>& GetContextMenuReceiver() const { return mContextMenuReceiver; }

    // Context menu. SetContextMenu stores the menu shown on a right click and
    // binds its hot keys: every leaf item whose notification id has a key in
    // the root window's or the application's hot-key bindings is delivered
    // to ForwardHotKeyCommand when sent straight to the control, so the key
    // works while the menu is closed. The previous menu's ids are unbound. 0.
    ZEKRESULT SetContextMenu(const RCPtr<LMenuDescriptor>& menu);
    virtual RCPtr<LMenuDescriptor> GetContextMenu() const;
    // Hook with the popup just given the menu, before it opens; nothing here.
    virtual void OnContextMenuOpening(const RCPtr<LControl>&) {}
    // Appends one menu per menu of the string table's "CONTEXT_MENU" entries
    // (LMenuDescriptor::CollectContextMenus) to menus. 1.
    ZEKRESULT ApplyContextMenuParams(IArray<RCPtr<LMenuDescriptor>>& menus) const;
    // Shows menu as the control's context menu: creates, as a child, the
    // control of the current skin's "contextMenu" descriptor (when that skin
    // has none, the one of the application skin the control's window was
    // made from), which must show menus (IContextMenuPopup), hides it, gives it the context-menu receiver
    // as owner when one is set and the menu, runs OnContextMenuOpening and
    // pops it up at the pointer. 0; E_INVALIDARG without a menu; E_FAIL
    // without application, without such a descriptor or when it makes no
    // menu popup (nothing is left behind then).
    ZEKRESULT ApplyContextMenu(const RCPtr<LMenuDescriptor>& menu);

    // Redraw requests: the rectangle (control coordinates) grown by one
    // pixel, to the root window's invalid region.
    virtual ZEKRESULT InvalidateRectWithClip(const RectDouble& rect, bool clip);
    virtual ZEKRESULT InvalidateRect(const RectDouble& rootRect, bool clip, const RectDouble& localRect);
    // Redraws the whole control.
    void Invalidate();
    // Position of the control's origin in root-window coordinates.
    PointDouble GetPositionInRoot() const;
    PointDouble GetRootToLocalOffset() const;
    // A point of other's coordinates in this control's, rounded half away
    // from zero.
    PointLong MapPointFromControl(const ConstRCPtr<LControl>& other, const PointDouble& point) const;

    // Region operations that scroll views override.
    virtual RCPtr<LLook> GetContentRect();
    virtual void CheckRegionSize() { mContentRectCaptured = false; }
    virtual ZEKRESULT UpdateRegion() { return S_OK; }
    // 1 when the child is docked on either axis, or when neither the scroll
    // offset changed nor the content rectangle was captured; else 0.
    virtual ZEKRESULT IsRegionOutdated(const ConstRCPtr<LControl>& child) const;

    // Value.
    // E_INVALIDARG for a kind other than 0 and 1, or for a logarithmic range
    // whose minimum or maximum is not above 0; else stores the range.
    virtual ZEKRESULT SetValueRange(double minimum, double maximum, std::int32_t kind);
    double NormalizedToValue(double t) const;
    double ValueToNormalized(double x) const;
    // Clamps to 0..1 and, when it changed, stores it, calls OnValueChanged
    // and sends "NID_VALUE_CHANGE"; returns the stored value. NaN is refused
    // (nothing changes).
    virtual double SetNormalizedValue(double value);
    // SetNormalizedValue of value's place in the range; the value that results.
    double SetScaledValue(double value) { return NormalizedToValue(SetNormalizedValue(ValueToNormalized(value))); }
    virtual void OnValueChanged() {}
    double GetNormalizedValue() const { return mNormalized; }
    double GetValue() const { return NormalizedToValue(mNormalized); }
    double GetMinimum() const { return mMinimum; }
    double GetMaximum() const { return mMaximum; }
    std::int32_t GetScaleKind() const { return mScaleKind; }

    // Visibility; SetVisible returns whether the control is now shown.
    virtual bool SetVisible(bool visible);
    virtual void SetEnabled(bool enabled);

    // Text.
    const WString& GetText() const { return mLabelText; }
    // Stores the label text, hands it to the looks and redraws; false when
    // it is the present text.
    virtual bool SetText(const WString& text, bool relayout = false);
    // SetText with re-layout: 0 when the text changed, 1 when equal.
    virtual ZEKRESULT SetTextIfChanged(const WString& text);
    // Runs UpdateLayout.
    virtual void RunLayout();

    // Layout.
    // Computes the rectangle from the layout descriptor (base rectangle,
    // minimum and maximum sizes, whole pixels) and applies it with SetRect:
    // 0 applied, 1 unchanged, E_FAIL without a layout descriptor or, for a
    // top control, without a root window.
    ZEKRESULT UpdateLayout();
    // Minimum sizes of both axes on position and size: 1 when changed, 0
    // when not, E_FAIL when an anchor does not allow the growth a minimum by
    // reference needs (that axis is left unchanged).
    ZEKRESULT ApplyMinimumSize(PointDouble& position, PointDouble& size);
    // Maximum sizes of both axes: 1 when changed, else 0.
    ZEKRESULT ApplyMaximumSize(PointDouble& position, PointDouble& size);
    // Far edge (outer coordinates) of the children first..last (insertion
    // order) on axis 0 (x) or 1 (y), plus the far margin of the current
    // look; unclipped children count only when first equals last. 0 for an
    // empty or bad range or an extent not above 2^-52.
    double GetChildrenExtent(std::int32_t first, std::int32_t last, std::int32_t axis) const;
    // Applies a rectangle: redraws the old and new areas, passes a size
    // change on to the children, re-lays out the later siblings while they
    // stay unchanged, tells the parent, and hands a focus that a zero size
    // hides to the parent. 0 applied; 1 when equal to the present rectangle.
    ZEKRESULT SetRect(const PointDouble& position, const PointDouble& size);
    // A child's rectangle changed: a control sized by its children lays
    // itself out again (not while it passes its own size change down). 0.
    virtual ZEKRESULT RequestLayout(const ConstRCPtr<LControl>& child);
    // The parent's new size: lays out again when the control depends on it. 0.
    ZEKRESULT OnParentResized(const PointLong& size) override;
    // The parent scrolled: a control docked on either axis lays out again. 0.
    virtual ZEKRESULT RelayoutIfDocked(const PointDouble& oldOffset, const PointDouble& newOffset);
    // Scrolls the content to offset (rounded half away from zero): docked
    // children follow, the control redraws and sends
    // "NID_SCROLL_OFFSET_CHANGE". Returns the stored offset.
    virtual PointDouble SetScrollOffset(const PointDouble& offset);
    // Fonts. The family kDefaultFontFamily stands for the base font's family
    // (the parent's font when the control inherits it, else the application's
    // default font at the window's scale); a size of 0 or less, or relative,
    // makes the size a factor (the given size when relative and above 0, else
    // 1) of the base size; an absolute size is multiplied by the root window's
    // scale; style -1 takes the base style. The font goes to every look; a
    // new one is stored, OnFontChanged runs, the children apply their fonts
    // again and the control is laid out (deferred inside a root window).
    // 0 when the font changed, 1 when family, size and style stayed;
    // E_INVALIDARG, changing nothing, when the size is not finite or gives
    // no positive finite font size.
    static const WChar* const kDefaultFontFamily;
    ZEKRESULT SetFont(const WString& family, float size, std::int32_t style, bool relative);
    // SetFont again from the settings the last SetFont stored; when that
    // changes nothing, the children apply theirs. 0.
    virtual ZEKRESULT ApplyFont();
    // The display scale went from oldScale to newScale: the font's size is
    // scaled by their ratio through the subtree and each control is laid out
    // again (deferred inside a root window). 0; E_INVALIDARG, changing
    // nothing, for a scale that is not a positive finite number.
    virtual ZEKRESULT ScaleFont(float oldScale, float newScale);
    // Hook after a new font was stored; the base does nothing.
    virtual void OnFontChanged() {}
    bool InheritsFont() const { return mFontInherits; }
    void SetFontInherits(bool inherits) { mFontInherits = inherits; }
    // Lays the control out in its root window's next idle pass, or at once
    // without a root window.
    void QueueLayout();
    // Appends every descendant, depth first (each child followed by its own
    // descendants); returns how many were appended.
    std::uint32_t CollectDescendants(std::vector<RCPtr<LControl>>& out) const;
    // The display scale: the root window's (horizontal + vertical DPI) / 192
    // when the control and its ancestors scale, else 1.
    double GetScaleFactor() const;
    // The layout's scale flag, of this control alone or of it and every ancestor.
    bool IsScalingEnabled(bool withParents) const;
    // One axis's position and size records, absolute offsets at display
    // scale; E_INVALIDARG for an axis other than 0 and 1.
    ZEKRESULT GetPlacement(std::int32_t axis, LayoutAxisPosition& position, LayoutAxisValue& size) const;
    // Stores one axis (absolute offsets at display scale; docked, when
    // given, replaces the axis's docking) and lays out: 0 when the records
    // read back equal, else 1; E_INVALIDARG for another axis.
    ZEKRESULT SetPlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size);
    // Puts the control's top-left corner at (x, y) of its root window, moved
    // back inside the window's client area where it would leave it; the
    // position is kept relative to the parent's content. Nothing without a
    // root window or a parent.
    void PlaceInRootAt(std::int64_t x, std::int64_t y);
    ZEKRESULT SetPlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size,
                           bool docked);
    // Both axes with one layout.
    ZEKRESULT SetPlacements(const LayoutAxisPosition& xPosition, const LayoutAxisValue& xSize,
                            const LayoutAxisPosition& yPosition, const LayoutAxisValue& ySize);
    // One axis's minimum and maximum records, unscaled; E_INVALIDARG for
    // another axis.
    ZEKRESULT GetMinMaxSize(std::int32_t axis, LayoutAxisLimit& minimum, LayoutAxisLimit& maximum) const;
    // Stores them (absolute offsets at display scale) and lays out: 0 when
    // they read back equal, else 1; E_INVALIDARG for another axis.
    ZEKRESULT SetMinMaxSize(std::int32_t axis, const LayoutAxisLimit& minimum, const LayoutAxisLimit& maximum);
    // Timed growth (shrinking) of one axis by one pixel per millisecond of
    // the application clock on each idle tick, until the maximum (minimum)
    // holds the size: 0 started, 1 already running; E_FAIL for another axis
    // or when the axis is not sized by the control itself (expansion also
    // needs a maximum of its own that is not 0, collapse a minimum of its own).
    ZEKRESULT BeginExpand(std::int32_t axis);
    ZEKRESULT BeginCollapse(std::int32_t axis);
    bool IsExpanding(std::int32_t axis) const { return (axis == 0 || axis == 1) && mTimedAxes[axis].expanding; }
    bool IsCollapsing(std::int32_t axis) const { return (axis == 0 || axis == 1) && mTimedAxes[axis].collapsing; }
    // The smallest size on axis: the minimum's own absolute offset (unscaled)
    // when nothing else can decide it (a minimum of its own, a size that
    // follows no sibling and no reference, text that neither expands nor
    // wraps); else the size the control takes when sized by itself at 0,
    // measured by laying it out so and back.
    virtual double GetExtent(std::int32_t axis);
    PointDouble GetExtents() { return PointDouble(GetExtent(0), GetExtent(1)); }
    // The text overflow settings (x, y) in force: the control's own, each
    // overridden by the weighted looks with a text description, the lowest
    // index last; (0, 0) when no look counts.
    PointT<std::int32_t> GetEffectiveTextOverflow() const;
    // The largest size: the maximum's absolute offset (0: none) when it
    // refers to the control itself, else the present size.
    virtual double GetLimitedExtent(std::int32_t axis) const;
    PointDouble GetLimitedExtents() const { return PointDouble(GetLimitedExtent(0), GetLimitedExtent(1)); }

    // Tool tips.
    virtual WString GetToolTipText() const { return mToolTipText; }
    void SetToolTipText(const WString& text) { mToolTipText = text; }
    // True when a line of the current look's label text, laid out as the look
    // draws it (broken to its text area when it wraps), is wider than that
    // area; a look without label text counts as clipping a text that is not
    // empty.
    bool IsLabelTextClipped() const;
    virtual ZEKRESULT SetToolTipProperty(bool show);

    // Menus.
    const RCPtr<LMenuItemUpdater>& CreateMenuItemUpdater();
    // Asked by a menu for each plain item before it shows: a control sets the
    // state's enabled flag, check mark or label for the item with that
    // notification id. Here nothing changes and the result is 1.
    virtual ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>& menu, std::uint32_t index,
                                     const WString& notificationId, MenuItemState& state);

protected:
    // OnTabKey's walk, with stayInside in place of the key's flag for this
    // container alone: the key handed on keeps its own flag for the
    // containers above.
    void MoveFocusByTab(const RCPtr<LKeyParam>& key, bool stayInside);
    // The descriptor's name, empty without identifier.
    static WString DescriptorName(const ConstRCPtr<LControlDescriptor>& descriptor);
    // The creator's steps after construction.
    void RunCreation(const ConstRCPtr<LControlDescriptor>& descriptor, const ConstRCPtr<LRootWindow>& rootWindow);
    // Takes a control whose creation failed out of the tree: detached from
    // its parent, its children and registrations released. Throws nothing.
    void AbandonCreation() noexcept;
    // Adds delta to the unclipped counts of this control and its ancestors.
    void AddUnclipped(std::int32_t delta);

private:
    // Where the children's coordinates (0, 0) lie in the control's own: the
    // current look's client origin moved by minus the scroll offset.
    PointDouble GetContentOrigin() const;
    // Whether an area of this control, clipped as clip says, lies inside a
    // repaint an ancestor has asked for all of itself while it scrolls.
    bool IsInsideWholeRepaint(bool clip) const;
    // GetLook without taking a reference, for the layout and repaint paths
    // that only read the look while the control holds it.
    LLook* PeekLook(std::int32_t index) const;
    // The root window of the tree, without taking a reference.
    const LRootWindow* PeekRootWindow() const;
    // The first child from start on in tab order (backwards: before it)
    // that takes or passes on the focus, each available child visited once;
    // empty when none does.
    RCPtr<LControl> FocusableChildFrom(const RCPtr<LControl>& start, bool backwards);
    // The focus leaves child, hidden or disabled while it had or contained
    // it: the first control after it in tab order (wrapping around) that
    // takes the focus gets it; without one this control asks for it.
    void MoveFocusOnFrom(const ConstRCPtr<LControl>& child);
    // Binds (or unbinds) the hot-key commands of menu's leaf items to
    // ForwardHotKeyCommand.
    void BindMenuHotKeys(const LMenuDescriptor& menu, bool bind);
    // The hot-key manager for command: the root window's when it binds the
    // command, else the application's (which may not bind it either); null
    // when there is none.
    ConstRCPtr<LGlobalHotKeyManager> FindHotKeyManager(const WString& command) const;
    // Derives layoutRelative and hasSizeLimits from the layout descriptor.
    void UpdateLayoutFlags();
    ZEKRESULT StorePlacement(std::int32_t axis, const LayoutAxisPosition& position, const LayoutAxisValue& size,
                             bool docked);
    // The extent a minimum or maximum by reference measures: all children
    // for "Children", the named child, else 0.
    double LimitExtent(const LayoutAxisLimit& limit, std::int32_t axis) const;
    static bool SameLimitName(const WString& name, const WChar* text);
    // The size the current look's label needs on axis at size under the
    // text overflow setting (1 expand, 2 wrap); 0 when it needs none. An
    // expanding label is put on one line, and wrapped again when a maximum
    // width of its own stops it.
    double TextMinimum(std::int32_t axis, std::int32_t overflow, const PointDouble& size);
    ZEKRESULT BeginTimedResize(std::int32_t axis, bool expand);
    // The font SetFont builds on.
    ConstRCPtr<LFont> GetBaseFont() const;
    // Sets font on every look (last to first): 1 when it has the present
    // font's family, size and style; else stores it and passes it on (see
    // SetFont), 0.
    ZEKRESULT ApplyFontObject(const ConstRCPtr<LFont>& font, bool layout);
    // The root window's scale; 1 without one.
    double GetRootScale() const;
    // SetFont; lays out afterwards only when layout is set.
    ZEKRESULT SetFontWith(const WString& family, float size, std::int32_t style, bool relative, bool layout);
    // Hands the root window the client area's screen origin with the
    // control's size in whole pixels.
    void ResizeWindowToRect();
    // Dragging steps of the pointer input (ControlDrag.cpp): a press stops
    // the decelerating motions of both axes; a release in mode 6 stamps the
    // release time and may start kinetic scrolling; each idle tick steps the
    // active axes; leaving the tree stops the motions and drops the drop
    // target.
    void StopDeceleratingMotions();
    void OnArrangeRelease();
    void StepAxisMotions();
    void ResetDragState();
    // The start snapshot of a drag: size, parent scroll offset and the
    // scaled position and size offsets.
    void TakeDragSnapshot();
    // Mode 1's drop-target search and the auto-scroll zones of one step at
    // rootPoint (root-window coordinates).
    void UpdateDropTarget(const PointDouble& rootPoint, bool firstStep);

private:
    static inline std::int32_t sFrameworkFocusDepth = 0;

    RCPtr<NotificationHandler> mHandler;
    WString mName;
    ConstRCPtr<LControlDescriptor> mDescriptor;
    RCPtr<LLayoutDescriptor> mLayout;
    bool mLayoutRelative = true;
    bool mHasSizeLimits = true;
    RectDouble mRect;
    PointDouble mScrollOffset;
    std::int32_t mUnclippedCount = 0;
    ConstRCPtr<LConditionsParam> mConditionsParam;
    bool mHasFocus = false;
    bool mContainsFocus = false;
    bool mHover = false;
    bool mCapture = false;
    bool mLeftDown = false;
    bool mMiddleDown = false;
    bool mRightDown = false;
    bool mLeftDrag = false;
    bool mMiddleDrag = false;
    bool mRightDrag = false;
    bool mHoverForced = false;
    bool mHitTestSuspended = false;
    PointDouble mPressPoint;
    ConstRCPtr<LMouseButtonParam> mLastButtonDown;
    std::int32_t mDragThreshold = 1;
    std::uint32_t mPresentMoveTime = 0;
    std::uint32_t mPreviousMoveTime = 0;
    std::uint32_t mPressTime = 0;
    std::int32_t mArrangeMode = 0;
    std::uint32_t mCursorId = 0;
    IWindowOSServices::CursorHandle mSavedCursor = 0;
    double mNormalized = 0.0;
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    std::int32_t mScaleKind = kLinearScale;
    std::vector<RCPtr<LLook>> mLooks;
    std::vector<float> mLookWeights;
    float mOpacity = 1.0f;
    ConstRCPtr<LControl> mParent;
    ConstRCPtr<LRootWindow> mRootWindow;
    ConstRCPtr<LStringTable> mStringTable;
    bool mWantsTab = false;
    LKeyBindingMap mKeyBindings;
    bool mNotFocusable = true;
    bool mFocusIsland = false;
    bool mScrollLabelText = false;
    // What the last SetFont took from the base font, for ApplyFont.
    struct FontSettings {
        bool defaultFamily = false;
        bool relativeSize = false;
        bool inheritedStyle = false;
        bool relative = false;
        float factor = 1.0f;
    };
    bool mFontInherits = false;
    FontSettings mFontSettings;
    ConstRCPtr<LFont> mFont;
    std::int32_t mTextOverflowX = 0;
    std::int32_t mTextOverflowY = 0;
    WString mLabelText;
    ConstRCPtr<LNotificationReceiver> mContextMenuReceiver;
    RCPtr<LMenuDescriptor> mContextMenu;
    WString mToolTipText;
    bool mUseParentToolTip = false;
    bool mCreated = false;
    bool mChildrenLayoutGuard = false;
    std::int32_t mIdleRequests = 0;
    std::vector<RCPtr<LControl>> mPendingRemovals;
    RCPtr<LMenuItemUpdater> mMenuItemUpdater;
    ConstRCPtr<LNotificationCenter> mNotificationCenter;
    ChildControlList mChildren;
    bool mScrollOffsetChanged = false;
    // Set while SetScrollOffset runs, once all of the control has asked to
    // repaint: areas of clipped descendants lie inside that request as long
    // as the root window's region has not been taken since (the count of
    // takes when it was asked).
    bool mRepaintsWhole = false;
    std::uint64_t mWholeRepaintTake = 0;
    // Dragging: mode flags, the start snapshot (size, parent scroll offset,
    // scaled position x, y in x, y and size x, y in width, height), the last
    // displacement, the drop target, mode 1's saved clip and docked flags,
    // the pan velocity and the release clock (ms).
    std::uint32_t mArrangeFlags = 0;
    PointDouble mDragStartSize;
    PointDouble mDragStartScroll;
    RectDouble mDragStartPlacement;
    PointDouble mLastDisplacement;
    ConstRCPtr<LControl> mDropTarget;
    bool mSavedClip = true;
    bool mSavedDocked[2] = {false, false};
    PointDouble mDragVelocity;
    bool mDragVelocityRecorded = false;
    std::uint32_t mReleaseTime = 0;
    bool mArranged = false;
    // Per axis of the content: a timed scroll (auto-scroll or kinetic).
    struct AxisMotion {
        bool active = false;
        bool decelerate = false;
        double lastStep = 0.0; // application seconds
        double speed = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
        ConstRCPtr<LControl> target;
    };
    AxisMotion mAxisMotions[2];
    double mDecelerationRate = 1000.0;
    // Per axis: a running expansion or collapse and the clock (ms) of its last step.
    struct TimedAxis {
        bool expanding = false;
        bool collapsing = false;
        std::uint32_t lastTick = 0;
    };
    TimedAxis mTimedAxes[2];
    bool mContentRectCaptured = false;

    friend class ChildControlList;
};

using ControlRCPtr = RCPtr<LControl>;
using ConstControlRCPtr = ConstRCPtr<LControl>;

} // namespace ZEK
