// The base of the controls that drop a part down under (or above) themselves:
// combo boxes, combo views and combo sliders. It decides when the drop-down
// opens and closes: a left press opens it, the next press on the control
// closes it (the focus request of that press finds it open and closes it,
// and the press then must not reopen it), and so do the focus leaving the
// control and Escape. The derived class decides what the drop-down is and
// where it goes.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LDropDownControl : public LControl {
public:
    using DropDownHandler = LNotificationHandler<LDropDownControl>;

    LDropDownControl(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LDropDownControl(const WString& name = WString());
    ~LDropDownControl() override;

    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        NotificationID id) override;

    // The base's request; an open drop-down then closes, and the press that
    // asked for the focus will not reopen it.
    ZEKRESULT RequestFocus(bool forward) override;
    // A left press that just went down opens the drop-down, unless the press
    // closed it through its focus request.
    void OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions) override;
    // Registers for the control's own "NID_MOUSE_DOWN".
    ZEKRESULT Initialize() override;
    // Closes the drop-down, then the base's.
    bool KillFocus() override;
    // The control is one field: Tab from a part of it (a combo box's text
    // box) goes on to the parent's next field instead of wrapping inside.
    void OnTabKey(const RCPtr<LKeyParam>& key) override;

    virtual bool IsDropDownShown() const = 0;
    virtual ZEKRESULT ShowDropDown(bool show) = 0;

    bool IsClosedByFocusRequest() const { return mClosedByFocusRequest; }
    bool IsOpenSuppressed() const { return mSuppressOpen; }

protected:
    ZEKRESULT OnMouseDown(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                          const ConstRCPtr<LNotification>& notificationRCPtr);

    // The look for the state: 6 disabled; open 4, or 5 with the pointer
    // over the control; closed 0, 1 focused, 2 and 3 the same with the
    // pointer over it.
    std::uint32_t DropDownLookIndex() const;
    // Makes the look current when the skin has it; nothing otherwise.
    void SetLookIfPresent(std::uint32_t index);
    // Moves child (a drop-down of this control) on axis from where its skin
    // puts it to inside the root control: back from the far edge, and with
    // bothEdges also forward from the near one. Nothing when it is there.
    void PlaceInsideRoot(LControl& child, std::int32_t axis, bool bothEdges);
    // The control's value as text with decimals places.
    WString FormatValue(std::uint32_t decimals) const;

    // The keys of a drop-down: Down or Return opens it when closed, Escape
    // closes it when open: 0; other keys 1.
    ZEKRESULT OpenOrCloseByKey(const RCPtr<LKeyParam>& key);
    // A key a child (a combo box's text box, an open drop-down) left
    // unhandled: Escape closes an open drop-down. With the drop-down closed,
    // Escape and Return go on to the parent as from any field, so that a
    // dialog cancels or presses OK wherever its focus is. Every other key
    // ends here.
    void HandleChildKey(const RCPtr<LKeyParam>& key);

    // A key without modifiers, as the drop-down controls compare it.
    static bool IsPlainKey(const RCPtr<LKeyParam>& key, std::uint8_t virtualKey);

private:
    RCPtr<DropDownHandler> mDropDownHandler;
    bool mClosedByFocusRequest = false;
    bool mSuppressOpen = false;
};

} // namespace ZEK
