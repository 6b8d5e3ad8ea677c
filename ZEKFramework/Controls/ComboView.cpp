/*
 * Runs a combo whose drop-down is a scroll view, with one normalized value shared by both and
 * shown as text on the face. A value set on the combo goes to the view and then to the base, and a
 * change made in the view returns through OnViewValueChange to the same method. ShowDropDown
 * announces an opening before it places and shows the view. Without a child "view" of the right
 * class the combo still initializes, but ShowDropDown returns E_FAIL.
 */
#include "ZEKFramework/Controls/ComboView.h"

#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ControlCommon.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

namespace {

// GetLookName reads this table by look index, so the order of the names is what ties them to
// looks: index 4 gives COMBO_VIEW_OPEN_FOCUSED. If kLookCount grows without a new name here, the
// added places hold null pointers.
const WChar* const kComboViewLookNames[LComboView::kLookCount] = {
    u"COMBO_VIEW_CLOSED",       u"COMBO_VIEW_CLOSED_FOCUSED",
    u"COMBO_VIEW_CLOSED_HOVER", u"COMBO_VIEW_CLOSED_HOVER_FOCUSED",
    u"COMBO_VIEW_OPEN_FOCUSED", u"COMBO_VIEW_OPEN_HOVER_FOCUSED",
    u"COMBO_VIEW_DISABLED"};

} // namespace

LComboView::LComboView(const ConstRCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

LComboView::LComboView(const WString& name) : LComboView(nullptr, name) {}

LComboView::~LComboView()
{
    mView = nullptr;
    mComboViewHandler = nullptr;
}

void LComboView::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mComboViewHandler && IsCreated() &&
        mComboViewHandler->HandleNotification(distributorRCPtr, notificationRCPtr)) {
        return;
    }
    LDropDownControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LComboView::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                NotificationID id)
{
    if (mComboViewHandler) {
        mComboViewHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LDropDownControl::UnregisterForNotification(distributorRCPtr, id);
}

double LComboView::SetNormalizedValue(double value)
{
    const RCPtr<LComboView> self(this);
    if (mView) {
        // The local reference keeps the view alive should a handler run by the change clear mView.
        const RCPtr<LScrollView> view = mView;
        view->SetNormalizedValue(value);
    }
    return LDropDownControl::SetNormalizedValue(value);
}

void LComboView::OnValueChanged()
{
    if (mView) {
        const RCPtr<LScrollView> view = mView;
        // Brings the view to the value the combo now holds, also when the change did not start in
        // SetNormalizedValue.
        view->SetNormalizedValue(GetNormalizedValue());
    }
    SetTextIfChanged(FormatValue(mDecimalPlaces));
}

void LComboView::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    const RCPtr<LComboView> self(this);
    LDropDownControl::OnConditionsChanged(conditions);
    // Picked after the base call, which may have opened or closed the view.
    SetLookIfPresent(DropDownLookIndex());
}

WString LComboView::GetLookName(std::uint32_t index) const
{
    if (index < kLookCount) {
        return WString(kComboViewLookNames[index]);
    }
    return LDropDownControl::GetLookName(index);
}

ZEKRESULT LComboView::Initialize()
{
    if (FAILED(LDropDownControl::Initialize())) {
        return E_FAIL;
    }
    mView = RCPtr<LScrollView>(dynamic_cast<LScrollView*>(GetChild(WString(u"view")).Get()));
    if (mView) {
        // Hidden before the handler exists, so this first hiding cannot reach OnViewValueChange.
        mView->SetVisible(false);
        mComboViewHandler = new ComboViewHandler(this);
        mComboViewHandler->RegisterForNotification(
            &LComboView::OnViewValueChange, ConstRCPtr<LNotificationDistributor>(mView.Get()), u"NID_VALUE_CHANGE");
    }
    return S_OK;
}

ZEKRESULT LComboView::OnViewValueChange(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    if (mView) {
        // Goes through the combo's own setter, so the value is handed to the view once more before
        // the base takes it.
        SetNormalizedValue(mView->GetNormalizedValue());
    }
    return 1;
}

bool LComboView::IsDropDownShown() const
{
    // A view without width or height counts as closed even while it is visible.
    return mView && mView->IsVisible() && mView->GetRect().width > 0 && mView->GetRect().height > 0;
}

ZEKRESULT LComboView::ShowDropDown(bool show)
{
    if (!mView) {
        return E_FAIL;
    }
    const RCPtr<LComboView> self(this);
    const RCPtr<LScrollView> view = mView;
    if (!show) {
        view->SetVisible(false);
        return S_OK;
    }
    // Raised before the view is placed, so that a listener can still fill or resize it and the
    // placement works with the result. It is sent on every call that asks to show, also when the
    // view is already open; closing sends nothing.
    Distribute(LNotification::Create(u"NID_DROPDOWN_OPENING"));
    // Both axes are adjusted while the view is still hidden, so it appears in its final place.
    PlaceInsideRoot(*view, 0, true);
    PlaceInsideRoot(*view, 1, true);
    view->SetVisible(true);
    Detail::BringWindowToFront(*this);
    // The focus is asked for last, once the view is visible and the window is in front.
    view->RequestFocus(true);
    return S_OK;
}

} // namespace ZEK
