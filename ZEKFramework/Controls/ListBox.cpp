/*
 * Shows a list of records through a limited set of row controls that are reused while it scrolls.
 * A control shows the record found by counting shown rows from mFirstShownRow, so scrolling
 * rewrites controls and leaves the records in place. Row changes alter the record first, then
 * refresh the controls and bring widths, extent and, in popup mode, the height up to date; bulk
 * changes put the measuring and sizing off to their end. The selection is kept in the records,
 * beside a running count and an anchor and a current row. Initialize must run first, since it
 * creates the handler that row controls register with.
 */
#include "ZEKFramework/Controls/ListBox.h"

#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ScrollBar.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

namespace ZEK {

namespace {

// Two extents closer than this are the same.
constexpr double kListExtentEpsilon = 5.0 / 2251799813685248.0; // 5 x 2^-51

// Row controls a list makes at most: far more than any window shows, a
// bound on a template that measures no height.
constexpr std::size_t kMaxRowControls = 1000;

// Null data counts as the empty text, so SortItems can compare rows without data with the others.
WString DataText(const ConstRCPtr<LRefCountedObject>& data)
{
    return data ? data->ToString() : WString();
}

// A row text matches: the same buffer, or equal (case as asked).
bool TextMatches(const WString& rowText, const WString& text, bool caseSensitive)
{
    if (rowText.GetBuffer().Get() == text.GetBuffer().Get()) {
        return true;
    }
    return caseSensitive ? rowText == text : rowText.Compare(text, false) == 0;
}

} // namespace

// Both operators pass straight to the global ones and belong together: memory taken by this new
// goes back through the matching delete.
void* LItemConditionsParam::operator new(std::size_t size)
{
    return ::operator new(size);
}

void LItemConditionsParam::operator delete(void* object) noexcept
{
    ::operator delete(object);
}

LListBox::LListBox(const ConstRCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LListBox::LListBox(const WString& name) : LListBox(nullptr, name) {}

LListBox::~LListBox()
{
    mSelectedItems.SetCount(0);
    // These entries are child indexes, not references; GetItemControl fetches the control itself
    // from the child list.
    mRowControls.clear();
    mItems.clear();
    mTemplateDescriptor = nullptr;
    mListHandler = nullptr;
}

// ---------------------------------------------------------------------------
// Notifications

void LListBox::ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // A handler that returns S_OK lets the notification go on to the scroll view, another result
    // ends it here. The mouse, drag and hover handlers return S_OK, OnRowEdited returns 1 and so
    // keeps the row's own message back.
    if (mListHandler && IsCreated()) {
        ZEKRESULT result = S_OK;
        if (mListHandler->HandleNotification(distributorRCPtr, notificationRCPtr, &result) && result != S_OK) {
            return;
        }
    }
    LScrollView::ReceiveNotification(distributorRCPtr, notificationRCPtr);
}

ZEKRESULT LListBox::UnregisterForNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              NotificationID id)
{
    // The handler's entry goes first, so no list method stays bound to a registration the base is
    // about to drop.
    if (mListHandler) {
        mListHandler->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LScrollView::UnregisterForNotification(distributorRCPtr, id);
}

// ---------------------------------------------------------------------------
// Records

std::int32_t LListBox::GetItemCount() const
{
    return static_cast<std::int32_t>(mItems.size());
}

// Throws for a row outside 0 .. count - 1, so callers check the row beforehand. The reference
// points into a vector: do not keep it across an insertion or a removal of records.
LListBox::ItemInfo& LListBox::GetItemRecord(std::int32_t row)
{
    if (row < 0 || row >= static_cast<std::int32_t>(mItems.size())) {
        ThrowOutOfRange(ExceptionText("Out of Range",
                                      {"row " + std::to_string(row) + " of " + std::to_string(mItems.size())},
                                      "ZEK::LListBox::GetItemRecord")
                            .c_str());
    }
    return mItems[static_cast<std::size_t>(row)];
}

// A row equal to the count appends. This changes the record list alone; InsertItem adds the
// refresh of the controls, the extent and the width.
ZEKRESULT LListBox::InsertItemRecord(std::int32_t row)
{
    if (row < 0 || row > static_cast<std::int32_t>(mItems.size())) {
        return E_INVALIDARG;
    }
    mItems.insert(mItems.begin() + row, ItemInfo());
    ForgetHiddenRows();
    return S_OK;
}

// The selection count, the anchor and the current row are not touched here, so a selected row has
// to be deselected first, as RemoveItem and RemoveAllItems do.
ZEKRESULT LListBox::EraseItemRecord(std::int32_t row)
{
    if (row < 0 || row >= static_cast<std::int32_t>(mItems.size())) {
        return E_INVALIDARG;
    }
    mItems.erase(mItems.begin() + row);
    ForgetHiddenRows();
    return S_OK;
}

// Exchanges whole records, with their selection and hidden state, and refreshes no control. The
// anchor and the current row are plain numbers and do not follow; SortItems maps them itself and
// lays the rows out after its last swap.
ZEKRESULT LListBox::SwapItems(std::int32_t a, std::int32_t b)
{
    const std::int32_t count = GetItemCount();
    if (a < 0 || b < 0 || a >= count || b >= count) {
        return E_INVALIDARG;
    }
    if (a != b) {
        std::swap(GetItemRecord(a), GetItemRecord(b));
    }
    return S_OK;
}

// A row outside the list counts as not hidden instead of raising the exception of GetItemRecord.
// ShownRowsBetween relies on this when it counts past the end.
bool LListBox::IsHidden(std::int32_t row) const
{
    return row >= 0 && row < GetItemCount() && GetItemRecord(row).hidden;
}

bool LListBox::HasHiddenRows() const
{
    // A negative count means not counted yet. The scan's result is kept, so a list without hidden
    // rows can take the short arithmetic ways in ShownRowsBefore, ShownRowsBetween and
    // UpdateRegion.
    if (mHiddenRowCount < 0) {
        std::int32_t hidden = 0;
        for (std::int32_t r = 0; r < GetItemCount(); ++r) {
            hidden += IsHidden(r) ? 1 : 0;
        }
        mHiddenRowCount = hidden;
    }
    return mHiddenRowCount > 0;
}

// The number of shown rows above row, which times the row height is the row's scroll offset. With
// row 1 hidden, row 3 gives 2 (rows 0 and 2). A row past the end counts the whole list, a negative
// one gives 0.
std::int32_t LListBox::ShownRowsBefore(std::int32_t row) const
{
    std::int32_t shown = 0;
    const std::int32_t end = std::min(row, GetItemCount());
    if (!HasHiddenRows()) {
        return std::max(end, 0);
    }
    for (std::int32_t r = 0; r < end; ++r) {
        shown += IsHidden(r) ? 0 : 1;
    }
    return shown;
}

// Counts the shown rows from first to end - 1 and stops at limit, so a result equal to limit means
// "at least that many". The end may lie past the list: rows that do not exist count as shown,
// which gives the spare row controls positions of their own. A limit below 1 gives 0.
std::int32_t LListBox::ShownRowsBetween(std::int32_t first, std::int32_t end, std::int32_t limit) const
{
    if (!HasHiddenRows()) {
        return std::clamp(end - first, 0, std::max(limit, 0));
    }
    std::int32_t shown = 0;
    for (std::int32_t r = first; r < end && shown < limit; ++r) {
        shown += IsHidden(r) ? 0 : 1;
    }
    return shown;
}

// ---------------------------------------------------------------------------
// Creation

ZEKRESULT LListBox::Initialize()
{
    const ZEKRESULT result = LScrollView::Initialize();
    // Created before the base's result is looked at, because AttachRowControl and CreateRowControl
    // use the handler without testing it.
    mListHandler = new ListHandler(this);
    if (FAILED(result)) {
        return result;
    }
    const RCPtr<LListBox> self(this);
    SetAutoClientExtent(kAutoExtentOff, 0, 0);
    const RCPtr<LControl> templateControl = GetChild(WString(u"templateItem"));
    if (templateControl) {
        // The template child serves as a pattern: its descriptor and its measures are kept, then
        // the child is detached. CreateRowControl later makes the rows from the descriptor.
        mTemplateDescriptor = templateControl->GetDescriptor();
        if (auto* item = dynamic_cast<LListBoxItem*>(templateControl.Get()); item && item->GetEditor()) {
            mRowsEditable = true;
        }
        AdoptTemplate(templateControl);
        templateControl->Detach();
        // Needs the row height that AdoptTemplate has just measured, so it has to come after it:
        // one scroll step is one row.
        SetStepMode(kVertical, true, mRowHeight);
        UpdateBars();
        if (const ConstRCPtr<LStringTable> table = GetStringTable()) {
            LoadItemsFromStringTable(table);
        }
        return result;
    }
    // Fixed rows of the skin: "item1", "item2" ... up to the first gap.
    bool found = false;
    for (std::int32_t n = 1;; ++n) {
        const RCPtr<LListBoxItem> item(dynamic_cast<LListBoxItem*>(GetChild(WString::Format(u"item%d", n)).Get()));
        if (!item) {
            break;
        }
        if (!found) {
            // The first fixed row supplies the row height and the extra width for the whole list.
            AdoptTemplate(ConstRCPtr<LControl>(item.Get()));
            found = true;
        }
        // Control, slot and record are numbered alike: "item1" becomes slot 0 and shows row 0. The
        // text the skin gave the control becomes the record's data, so a later refresh shows it
        // again.
        mRowControls.push_back(static_cast<std::uint32_t>(IndexOfChild(item.Get())));
        InsertItemRecord(n - 1);
        SetItemData(n - 1, LStringableString::Create(item->GetText()));
        AttachRowControl(*item);
    }
    // Without a template descriptor FillRowControls makes no further controls, so these fixed rows
    // are the ones the records are shown with.
    if (found) {
        LayoutRowsFrom(0);
        if (mPopupMode) {
            SizeHeightToContent(GetContentHeight());
        }
        UpdateClientExtent();
    }
    return result;
}

// Takes the row height and the extra width around the text from a list item; with a control of
// another type the earlier measures stay. A popup is sized for at least one row even when it is
// empty. FillRowControls does nothing until mTemplateAdopted is set here.
ZEKRESULT LListBox::AdoptTemplate(const ConstRCPtr<LControl>& templateControl)
{
    if (auto* item = dynamic_cast<LListBoxItem*>(ConstCastRawPointer(templateControl))) {
        std::int32_t width = 0;
        std::int32_t height = 14;
        item->MeasureRowMetrics(width, height);
        mExtraRowWidth = width;
        mRowHeight = height;
    }
    if (mPopupMode) {
        SizeHeightToContent(std::max(GetItemCount(), 1) * mRowHeight);
    }
    mTemplateAdopted = true;
    return S_OK;
}

// Makes a row control report presses, drags and hover to the list, whose handlers find the row
// from the control. Popup mode and drag threshold are copied at this moment, so a later change has
// to be passed to existing controls, as SetPopupMode does.
void LListBox::AttachRowControl(LListBoxItem& control)
{
    const ConstRCPtr<LNotificationDistributor> distributor(&control);
    mListHandler->RegisterForNotification(&LListBox::OnRowMouseDown, distributor, u"NID_MOUSE_DOWN");
    mListHandler->RegisterForNotification(&LListBox::OnRowLeftDragChanged, distributor,
                                          u"NID_LEFT_DRAG_CONDITION_CHANGE");
    mListHandler->RegisterForNotification(&LListBox::OnRowHoverChanged, distributor, u"NID_HOVER_CONDITION_CHANGE");
    control.SetForwardsCapture(mPopupMode);
    control.SetDragThreshold(mRowDragThreshold);
}

// Makes one more row control from the template and appends it as the last slot. The first hangs
// from the top of the client area, a later one from the bottom edge of its predecessor, found by
// name: "ItemControl3" refers to "ItemControl2". The horizontal layout stays the template's.
// E_FAIL without a factory, a template or a list item as the result.
ZEKRESULT LListBox::CreateRowControl()
{
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
    if (!factory || !mTemplateDescriptor) {
        return E_FAIL;
    }
    const RCPtr<LListBox> self(this);
    const ConstRCPtr<LLayoutDescriptor>& templateLayout = mTemplateDescriptor->GetLayout();
    // Works on a clone, because the vertical placement differs from row to row while the
    // template's layout is used again for the next one.
    const RCPtr<LLayoutDescriptor> layout(
        ConstCastRCPtr(templateLayout ? templateLayout->Clone() : LLayoutDescriptor::Create()));
    layout->yDocked = true;
    layout->yPosition.anchor = 0.0f;
    layout->yPosition.absOffset = 0.0;
    if (mRowControls.empty()) {
        layout->yPosition.referenceKind = kLayoutReferenceClient;
        layout->yPosition.referenceName = WString();
        layout->yPosition.relOffset = 0.0f;
    } else {
        layout->yPosition.referenceKind = kLayoutReferenceNamed;
        layout->yPosition.referenceName = GetItemControl(GetItemControlCount() - 1)->GetName();
        layout->yPosition.relOffset = 1.0f;
    }
    const WString name = WString::Format(u"ItemControl%d", GetItemControlCount() + 1);
    const ConstRCPtr<LControlDescriptor> descriptor =
        LControlFactory::CreateChildDescriptor(mTemplateDescriptor, layout, name);
    const ConstRCPtr<LControl> created = factory->CreateControl(descriptor, ConstRCPtr<LControl>(this));
    const RCPtr<LListBoxItem> control(dynamic_cast<LListBoxItem*>(ConstCastRawPointer(created)));
    if (!control) {
        // A control of another type is taken out again; it would otherwise stay among the children
        // without a slot.
        if (created) {
            ConstCastRawPointer(created)->Detach();
        }
        return E_FAIL;
    }
    mRowsEditable = static_cast<bool>(control->GetEditor());
    if (mRowsEditable) {
        mListHandler->RegisterForNotification(&LListBox::OnRowEdited,
                                              ConstRCPtr<LNotificationDistributor>(control.Get()), u"NID_ITEM_EDITED");
    }
    AttachRowControl(*control);
    control->SetUseParentToolTip(true);
    if (RowsSizedToText() && !mBulkUpdate) {
        // As wide as the rows made before it (a list shown after its rows
        // were measured makes most of its row controls then).
        PlaceRowWidth(*control);
    }
    // The slot must be entered before the row is looked up, since GetRowOfControl searches
    // mRowControls. With mFirstShownRow 10 and nothing hidden, the control in slot 4 gets row 14,
    // or an empty record when the list is shorter.
    mRowControls.push_back(static_cast<std::uint32_t>(IndexOfChild(control.Get())));
    const std::int32_t row = GetRowOfControl(ConstRCPtr<LControl>(control.Get()));
    RefreshRow(row);
    Distribute(LNotification::Create(u"NID_ITEM_CONTROL_CREATED", ConstRCPtr<LRefCountedObject>(control.Get())));
    return S_OK;
}

// Makes row controls until they reach the lower edge of the view. mFillingRows turns a nested call
// away, since CheckRegionSize and IsRegionOutdated also lead here. While the children are
// recreated, or before a template was adopted, nothing is made.
void LListBox::FillRowControls()
{
    if (mFillingRows || mRecreating || !mTemplateAdopted || !mTemplateDescriptor) {
        return;
    }
    const RCPtr<LListBox> self(this);
    FlagScope filling(mFillingRows, true);
    const RectDouble client = ClientRect();
    // With no scroll offset, a client area from 0 to 100 and rows 20 high, the fifth control ends
    // at 100 and the loop stops. At a height of 110 a sixth is made and is partly visible.
    const double bottom = client.y + client.height + GetScrollOffset().y;
    while (mRowControls.size() < kMaxRowControls) {
        // A hidden list (a closed drop-down) shows no rows: it keeps the one
        // row control the rows are measured with and makes the others when
        // it is shown.
        if (!IsVisible() && !mRowControls.empty()) {
            break;
        }
        double lastBottom = 0.0;
        if (const RCPtr<LListBoxItem> last = GetItemControl(GetItemControlCount() - 1)) {
            lastBottom = last->GetRect().y + last->GetRect().height;
            if (last->GetRect().height <= 0) {
                // A row of no height never fills the area.
                break;
            }
        }
        if (!(bottom > lastBottom) || FAILED(CreateRowControl())) {
            break;
        }
    }
}

// Row controls held back while the list was hidden are made here, after the base has made it
// visible, because FillRowControls asks IsVisible. The result is the base's.
bool LListBox::SetVisible(bool visible)
{
    const RCPtr<LListBox> self(this);
    const bool shown = LScrollView::SetVisible(visible);
    if (visible) {
        FillRowControls();
    }
    return shown;
}

// The old template is dropped so that the new descriptor's "templateItem" can replace it through
// CreateOrUpdateChild. mRecreating keeps FillRowControls from making rows while the children are
// in between; once the flag is down, the rows are filled, refreshed and measured again.
ZEKRESULT LListBox::CreateFromDescriptor(const ConstRCPtr<LControlDescriptor>& descriptor)
{
    const RCPtr<LListBox> self(this);
    ZEKRESULT result = S_OK;
    {
        FlagScope recreating(mRecreating, true);
        mTemplateDescriptor = nullptr;
        result = LScrollView::CreateFromDescriptor(descriptor);
    }
    if (!IsCreated()) {
        return result;
    }
    FillRowControls();
    LayoutRowsFrom(mFirstShownRow);
    RecomputeWidestRowWidth();
    return result;
}

// Tells three cases apart. An existing child is updated by the base, a list item named "item<n>"
// getting its slot renewed first. A "templateItem" without a control is created, measured and
// detached again, so it does not stay a child. Another descriptor without a control is refused
// with E_FAIL.
ZEKRESULT LListBox::CreateOrUpdateChild(const ConstRCPtr<LControl>& child,
                                        const ConstRCPtr<LControlDescriptor>& subDescriptor)
{
    if (child && subDescriptor) {
        const WString& name = child->GetName();
        if (dynamic_cast<const LListBoxItem*>(child.Get()) && name.StartsWith(WString(u"item"))) {
            const std::int32_t n = name.Mid(4).ToInt();
            const std::int32_t index = IndexOfChild(child.Get());
            // "item3" renews slot 2. Rows made from the template are named "ItemControl<n>"; what
            // follows their fourth character does not begin with a digit, reads as 0 and fails
            // this test.
            if (n >= 1 && static_cast<std::size_t>(n) <= mRowControls.size() && index >= 0) {
                mRowControls[static_cast<std::size_t>(n - 1)] = static_cast<std::uint32_t>(index);
            }
        }
        return LScrollView::CreateOrUpdateChild(child, subDescriptor);
    }
    if (!child && subDescriptor && subDescriptor->GetName() == u"templateItem") {
        // Kept for CreateRowControl, which needs the descriptor long after the control made from
        // it here is gone.
        mTemplateDescriptor = subDescriptor;
        const IApplicationServices* application = ApplicationServices::Get();
        const ConstRCPtr<LControlFactory> factory = application ? application->GetControlFactory() : nullptr;
        const ConstRCPtr<LControl> created =
            factory ? factory->CreateControl(subDescriptor, ConstRCPtr<LControl>(this)) : nullptr;
        if (created) {
            auto* item = dynamic_cast<LListBoxItem*>(ConstCastRawPointer(created));
            mRowsEditable = item && item->GetEditor();
            if (mRowsEditable) {
                mListHandler->RegisterForNotification(&LListBox::OnRowEdited,
                                                      ConstRCPtr<LNotificationDistributor>(item), u"NID_ITEM_EDITED");
            }
            AdoptTemplate(created);
            ConstCastRawPointer(created)->Detach();
        }
        return S_OK;
    }
    if (!child && subDescriptor) {
        return E_FAIL;
    }
    return LScrollView::CreateOrUpdateChild(child, subDescriptor);
}

// ---------------------------------------------------------------------------
// Regions and scrolling

RectDouble LListBox::ClientRect() const
{
    // The size comes from the base's client rectangle, the origin from the look itself when there
    // is one.
    RectDouble client = GetLookClientRect();
    if (const RCPtr<LLook> look = GetLook(-1)) {
        client.x = look->GetClientRect().x;
        client.y = look->GetClientRect().y;
    }
    return client;
}

// The base settles the new size first, then the rows a taller view needs are made. EnsureVisible
// pulls the list down when the view would reach past the end: with 20 rows, row 15 first and room
// for 8, row 12 becomes the first.
void LListBox::CheckRegionSize()
{
    LScrollView::CheckRegionSize();
    const RCPtr<LListBox> self(this);
    FillRowControls();
    if (mFirstShownRow < GetItemCount()) {
        EnsureVisible(mFirstShownRow);
    }
}

// The question also fills the view with row controls, hence the const_cast. The answer is the
// base's, taken before rows are added.
ZEKRESULT LListBox::IsRegionOutdated(const ConstRCPtr<LControl>& child) const
{
    const ZEKRESULT result = LScrollView::IsRegionOutdated(child);
    const_cast<LListBox*>(this)->FillRowControls();
    return result;
}

// Turns the vertical scroll offset into the first shown row and rewrites the row controls when
// that row changes. An offset of 70 with rows 20 high gives 3, or row 4 when row 1 is hidden. A
// repeated call with the same offset skips this, and a row height of 0 gives row 0 instead of a
// division by zero.
ZEKRESULT LListBox::UpdateRegion()
{
    const double offsetY = GetScrollOffset().y;
    if (offsetY != mLaidOutOffsetY) {
        mLaidOutOffsetY = offsetY;
        const RCPtr<LListBox> self(this);
        const std::int32_t count = GetItemCount();
        if (count > 0) {
            std::int64_t p = mRowHeight > 0 ? static_cast<std::int64_t>(std::max(0.0, offsetY) / mRowHeight) : 0;
            if (!HasHiddenRows()) {
                p = std::min<std::int64_t>(p, count - 1);
            } else {
                // The p-th shown row: each hidden row before it moves it on.
                for (std::int64_t j = 0; j <= p; ++j) {
                    // The offset asks for more shown rows than there are. The last shown row is
                    // taken, or row 0 when every row is hidden.
                    if (j >= count) {
                        std::int32_t last = count - 1;
                        while (last > 0 && IsHidden(last)) {
                            --last;
                        }
                        p = last;
                        break;
                    }
                    if (IsHidden(static_cast<std::int32_t>(j))) {
                        ++p;
                    }
                }
            }
            if (p != mFirstShownRow) {
                mFirstShownRow = static_cast<std::int32_t>(p);
                LayoutRowsFrom(mFirstShownRow);
                // The row under a still pointer changed: hover follows it.
                if (const ConstRCPtr<LRootWindow> root = GetRootWindow()) {
                    const ConstRCPtr<LControl> hover = root->GetHoverControl();
                    if (hover && hover->GetParent().Get() == this && dynamic_cast<const LListBoxItem*>(hover.Get())) {
                        LControl* hovered = ConstCastRawPointer(hover);
                        hovered->SetVisible(false);
                        hovered->SetVisible(true);
                    }
                }
            }
        } else {
            mFirstShownRow = 0;
        }
    }
    return LScrollView::UpdateRegion();
}

// Scrolls the list so that row can be seen. A hidden row is replaced by the nearest shown one
// above it or, if there is none, below it. Returns E_INVALIDARG outside the list and 1 when no row
// is shown or no row control exists to measure with.
ZEKRESULT LListBox::EnsureVisible(std::int32_t row)
{
    const std::int32_t count = GetItemCount();
    if (row < 0 || row >= count) {
        return E_INVALIDARG;
    }
    std::int32_t r = row;
    while (r > 0 && IsHidden(r)) {
        --r;
    }
    if (IsHidden(r)) {
        r = row;
        while (r < count - 1 && IsHidden(r)) {
            ++r;
        }
    }
    if (IsHidden(r) || mRowControls.empty()) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    // v becomes the number of row controls that fit in whole. With no scroll offset, a view 110
    // high and rows of 20 give 5, as the sixth would end at 120.
    const double clientBottom = GetScrollOffset().y + ClientRect().height;
    const std::int32_t controls = GetItemControlCount();
    std::int32_t v = 0;
    for (std::int32_t k = 0; k < controls; ++k) {
        const RectDouble& rect = GetItemControl(k)->GetRect();
        if (clientBottom >= rect.y + rect.height) {
            ++v;
        }
    }
    if (!IsVisible()) {
        // A hidden list has not made all its row controls yet: those it will
        // make lie one below the other under its last one.
        const RectDouble& lastRect = GetItemControl(controls - 1)->GetRect();
        // Control k would start (k - controls + 1) heights under the top of the last one and end
        // one height further, hence the + 2. With one control at 0, 20 high, and a view of 100, k
        // = 1 to 4 still fit, which makes v 5.
        for (std::int32_t k = controls; lastRect.height > 0 && k < static_cast<std::int32_t>(kMaxRowControls) &&
                                        clientBottom >= lastRect.y + (k - controls + 2) * lastRect.height;
             ++k) {
            ++v;
        }
    }
    // A view lower than one row still counts as one, or v - 1 would ask for a slot before the
    // first.
    v = std::max(v, 1);
    const std::int32_t last = RowOfSlot(v - 1);
    std::int32_t lastStart = -1;
    // Finds the first row of the last full page, the v-th shown row from the end: 20 rows and v =
    // 5 give 15. With fewer than v shown rows it stays -1.
    for (std::int32_t k = count - 1, seen = 0; k >= 0; --k) {
        if (!IsHidden(k) && ++seen == v) {
            lastStart = k;
            break;
        }
    }
    // The row being in view is not enough: the page must also not start beyond the last full one.
    // The second condition brings the view back when rows were removed or the view grew.
    if (mFirstShownRow <= r && r <= last && lastStart >= mFirstShownRow) {
        return S_OK;
    }
    std::int32_t newFirst = 0;
    // A row above the page becomes its first row, a row below becomes its last: with v = 5 and a
    // long list, row 9 gives newFirst 5. If the row lies beyond the start of the last full page,
    // that page is taken, and a list shorter than a page goes to row 0.
    if (lastStart >= r) {
        if (r < mFirstShownRow) {
            newFirst = r;
        } else {
            newFirst = r;
            for (std::int32_t above = v - 1; above > 0 && newFirst > 0;) {
                --newFirst;
                if (!IsHidden(newFirst)) {
                    --above;
                }
            }
            while (newFirst < count - 1 && IsHidden(newFirst)) {
                ++newFirst;
            }
        }
    } else {
        newFirst = std::max(lastStart, 0);
    }
    FlagScope popup(mPopupMode, false);
    // The offset counts shown rows: newFirst 5 with one hidden row above it and a height of 20
    // gives 80. UpdateRegion turns the offset back into the row.
    SetScrollOffset(PointDouble(GetScrollOffset().x, static_cast<double>(ShownRowsBefore(newFirst)) * mRowHeight));
    return S_OK;
}

// ---------------------------------------------------------------------------
// Mapping rows onto row controls

RCPtr<LListBoxItem> LListBox::GetItemControl(std::int32_t controlIndex) const
{
    // A slot outside the range gives an empty pointer. GetRowRect, SetRowHover and SetRowLook rely
    // on this and pass the -1 of GetControlIndexOfRow straight in.
    if (controlIndex < 0 || static_cast<std::size_t>(controlIndex) >= mRowControls.size()) {
        return RCPtr<LListBoxItem>();
    }
    const ConstRCPtr<LControl> child = GetChildAt(mRowControls[static_cast<std::size_t>(controlIndex)]);
    return RCPtr<LListBoxItem>(dynamic_cast<LListBoxItem*>(ConstCastRawPointer(child)));
}

// The slot that shows row, or -1 when it is hidden, outside the list, above the first shown row or
// below the last control. With row 10 first and row 12 hidden, row 13 is in slot 2.
std::int32_t LListBox::GetControlIndexOfRow(std::int32_t row) const
{
    if (row < mFirstShownRow || row >= GetItemCount() || IsHidden(row)) {
        return -1;
    }
    const std::int32_t controls = GetItemControlCount();
    const std::int32_t n = ShownRowsBetween(mFirstShownRow, row, controls);
    return n < controls ? n : -1;
}

// The reverse of GetControlIndexOfRow, -1 for a control that is no row of this list. A spare
// control below the last record gives a number at or past the count, so callers compare the result
// with GetItemCount before they use it.
std::int32_t LListBox::GetRowOfControl(const ConstRCPtr<LControl>& control) const
{
    std::int32_t k = -1;
    for (std::int32_t i = 0; i < GetItemControlCount(); ++i) {
        if (GetItemControl(i).Get() == control.Get()) {
            k = i;
            break;
        }
    }
    if (k < 0 || !control) {
        return -1;
    }
    return RowOfSlot(k);
}

// The k-th shown row from the first one, counted from 0: with row 10 first and row 12 hidden, slot
// 2 gives 13. Counting goes on past the end: of 5 rows with row 3 first, slot 3 gives 6.
std::int32_t LListBox::RowOfSlot(std::int32_t k) const
{
    const std::int32_t count = GetItemCount();
    std::int32_t row = mFirstShownRow;
    while (row < count && IsHidden(row)) {
        ++row;
    }
    for (std::int32_t step = 0; step < k; ++step) {
        ++row;
        while (row < count && IsHidden(row)) {
            ++row;
        }
    }
    return row;
}

// Copies the record of row into the control that shows it and hands the slot back in controlIndex.
// Returns 1 with -1 when the row is on no control. A row at or past the count stands for a spare
// control, which gets an empty record and is disabled.
ZEKRESULT LListBox::RefreshRow(std::int32_t row, std::int32_t& controlIndex)
{
    controlIndex = -1;
    const std::int32_t count = GetItemCount();
    if (row < mFirstShownRow || (row < count && IsHidden(row))) {
        return 1;
    }
    // Counting stops once past the row controls: a row further down is not
    // shown, however far it lies.
    const std::int32_t controls = GetItemControlCount();
    const std::int32_t n = ShownRowsBetween(mFirstShownRow, row, controls);
    if (n >= controls) {
        return 1;
    }
    controlIndex = n;
    const RCPtr<LListBoxItem> control = GetItemControl(n);
    if (row < count) {
        control->SetRecord(GetItemRecord(row), !mDeferRowRelayout);
    } else {
        control->SetRecord(ItemInfo(), !mDeferRowRelayout);
        control->SetEnabled(false);
    }
    return S_OK;
}

// Refreshes the controls that show first and the rows after it. Shown rows above first are not
// rewritten but still take up their slots in k, so the spare controls are found at the right
// place. Returns 1 when there are no row controls.
ZEKRESULT LListBox::LayoutRowsFrom(std::int32_t first)
{
    if (mRowControls.empty()) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    // Every row control gets the row it shows now, or an empty record: none
    // keeps a row that moved away (rows above the first shown one, hidden
    // rows and rows past the end included).
    const std::int32_t count = GetItemCount();
    std::int32_t k = 0;
    std::int32_t row = mFirstShownRow;
    for (; k < GetItemControlCount() && row < count; ++row) {
        if (IsHidden(row)) {
            continue;
        }
        if (row >= first) {
            RefreshRow(row);
        }
        ++k;
    }
    // Spare controls are addressed by row numbers past the end: with 5 rows, row 0 first and 8
    // controls, rows 5, 6 and 7 clear slots 5, 6 and 7.
    for (std::int32_t spare = 0; k < GetItemControlCount(); ++k, ++spare) {
        RefreshRow(count + spare);
    }
    return S_OK;
}

std::int32_t LListBox::GetRowAtPoint(const PointLong& point) const
{
    const RectDouble client = ClientRect();
    if (point.x < client.x || point.x >= client.x + client.width || point.y < client.y ||
        point.y >= client.y + client.height) {
        return -1;
    }
    // Brings the point into the coordinates of the row rectangles, undoing the scroll offset and
    // the client origin that RowPointToList applies.
    const double x = point.x + GetScrollOffset().x - client.x;
    const double y = point.y + GetScrollOffset().y - client.y;
    for (std::int32_t k = GetItemControlCount(); k-- > 0;) {
        const RectDouble& r = GetItemControl(k)->GetRect();
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
            const std::int32_t row = mFirstShownRow + k;
            return row < GetItemCount() ? row : -1;
        }
    }
    return -1;
}

// An empty rectangle when no control shows the row, so a zero height tells that it is out of view.
RectDouble LListBox::GetRowRect(std::int32_t row) const
{
    const RCPtr<LListBoxItem> control = GetItemControl(GetControlIndexOfRow(row));
    return control ? control->GetRect() : RectDouble();
}

ZEKRESULT LListBox::SetRowHover(std::int32_t row, bool hover)
{
    const RCPtr<LListBoxItem> control = GetItemControl(GetControlIndexOfRow(row));
    if (!control) {
        return 1;
    }
    control->SetHoverForced(hover);
    return S_OK;
}

ZEKRESULT LListBox::SetRowLook(std::int32_t row, std::uint32_t look)
{
    const RCPtr<LListBoxItem> control = GetItemControl(GetControlIndexOfRow(row));
    if (!control || look >= control->GetLookCount()) {
        return 1;
    }
    // The look is set on the control and not stored in the record, so it belongs to the slot and
    // does not travel with the row.
    return control->SetCurrentLook(look);
}

ZEKRESULT LListBox::SetPopupMode(bool popup)
{
    mPopupMode = popup;
    for (std::int32_t k = 0; k < GetItemControlCount(); ++k) {
        GetItemControl(k)->SetForwardsCapture(popup);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Changing the rows

ConstRCPtr<LRefCountedObject> LListBox::GetItemData(std::int32_t row) const
{
    if (row < 0 || row >= GetItemCount()) {
        return nullptr;
    }
    return GetItemRecord(row).data;
}

// Replaces the data of one row and leaves its selection and its flags alone. A row outside the
// list is ignored and still gives S_OK.
ZEKRESULT LListBox::SetItemData(std::int32_t row, const ConstRCPtr<LRefCountedObject>& data)
{
    if (row < 0 || row >= GetItemCount()) {
        return S_OK;
    }
    const RCPtr<LListBox> self(this);
    // A bulk change sizes the list and measures every row once at its end.
    const std::int32_t oldWidth = mBulkUpdate ? 0 : MeasureRowWidth(row);
    GetItemRecord(row).data = data;
    RefreshRow(row);
    if (mBulkUpdate) {
        return S_OK;
    }
    if (mPopupMode) {
        UpdateClientExtent();
        SizeHeightToContent(GetContentHeight());
    }
    // The widest row can shrink just when the replaced row was as wide as it, and then all rows
    // are measured. Otherwise the new width alone decides: with a widest row of 120, changing a
    // row from 80 to 130 raises it without a scan.
    if (oldWidth == mWidestRowWidth) {
        RecomputeWidestRowWidth();
    } else if (const std::int32_t width = MeasureRowWidth(row); width > mWidestRowWidth) {
        SetWidestRowWidth(width);
    }
    return S_OK;
}

// Takes over data, value and the two display flags but leaves the row's hidden state. As the value
// is written past SetItemValue, the selection count is corrected here. No selection notification
// is sent.
ZEKRESULT LListBox::SetItemRecord(std::int32_t row, const ItemInfo& record)
{
    if (row < 0 || row >= GetItemCount()) {
        return S_OK;
    }
    ItemInfo& target = GetItemRecord(row);
    const bool wasSelected = target.value >= 0.5;
    target.data = record.data;
    target.value = record.value;
    target.alternate = record.alternate;
    target.separator = record.separator;
    mSelectedCount += (record.value >= 0.5 ? 1 : 0) - (wasSelected ? 1 : 0);
    RefreshRow(row);
    if (mPopupMode) {
        UpdateClientExtent();
        SizeHeightToContent(GetContentHeight());
    }
    return S_OK;
}

// Returns the row, or E_INVALIDARG, which is negative, so callers can test the result with FAILED.
// The record comes first, since the controls made and refreshed afterwards read it.
std::int32_t LListBox::InsertItem(std::int32_t row, const ConstRCPtr<LRefCountedObject>& data)
{
    const RCPtr<LListBox> self(this);
    if (FAILED(InsertItemRecord(row))) {
        return E_INVALIDARG;
    }
    GetItemRecord(row).data = data;
    FillRowControls();
    LayoutRowsFrom(row);
    UpdateClientExtent();
    // An added row can raise the widest width but not lower it, so measuring the new row is
    // enough.
    if (const std::int32_t width = MeasureRowWidth(row); width > mWidestRowWidth) {
        SetWidestRowWidth(width);
    }
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    return row;
}

std::int32_t LListBox::InsertItem(std::int32_t row, const WString& text)
{
    return InsertItem(row, LStringableString::Create(text));
}

// Adds empty rows or removes rows at the end until the count is right. When a step fails, the
// count reached comes back negated: stopping at 7 of 10 gives -7.
std::int32_t LListBox::SetItemCount(std::int32_t count)
{
    if (count < 0) {
        return E_INVALIDARG;
    }
    if (count == GetItemCount()) {
        return count;
    }
    const RCPtr<LListBox> self(this);
    {
        // Under this flag InsertItem and RemoveItem skip the extent, the full measuring and the
        // sizing, which would otherwise run once for each row.
        FlagScope bulk(mBulkUpdate, true);
        while (GetItemCount() < count) {
            if (FAILED(InsertItem(GetItemCount(), ConstRCPtr<LRefCountedObject>()))) {
                break;
            }
        }
        while (GetItemCount() > count) {
            if (FAILED(RemoveItem(GetItemCount() - 1))) {
                break;
            }
        }
    }
    // Has to stand outside the scope: the extent, the widest width and the popup height are left
    // unchanged while mBulkUpdate is set.
    UpdateClientExtent();
    RecomputeWidestRowWidth();
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    const std::int32_t reached = GetItemCount();
    return reached == count ? count : -reached;
}

// Brings the row count to that of the array, then replaces the data. Rows that existed before keep
// their selection and hidden state, because SetItemData writes nothing but the data. E_FAIL when
// the count could not be reached.
ZEKRESULT LListBox::SetItems(const DataArray* items)
{
    if (!items) {
        return E_INVALIDARG;
    }
    const RCPtr<LListBox> self(this);
    const std::int32_t count = static_cast<std::int32_t>(items->GetCount());
    const std::int32_t reached = SetItemCount(count);
    if (reached != count) {
        return E_FAIL;
    }
    // While the list is not shown, RefreshRow tells the row controls to put off their relayout.
    FlagScope defer(mDeferRowRelayout, !IsShown());
    ZEKRESULT result = S_OK;
    {
        // One measure and one sizing for the whole list, not one per row.
        FlagScope bulk(mBulkUpdate, true);
        for (std::int32_t i = count; i-- > 0;) {
            result = SetItemData(i, *items->GetAt(static_cast<std::uint32_t>(i)));
            if (FAILED(result)) {
                break;
            }
        }
    }
    UpdateClientExtent();
    RecomputeWidestRowWidth();
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    return result;
}

ZEKRESULT LListBox::SetItemsFromStrings(const WStringArray& strings)
{
    Array<ConstRCPtr<LRefCountedObject>> items;
    for (std::uint32_t i = 0; i < strings.GetCount(); ++i) {
        items.Add(LStringableString::Create(*strings.GetAt(i)));
    }
    return SetItems(&items);
}

// Returns the number of rows left, or E_INVALIDARG. The row is deselected and measured while its
// record exists, then erased, and the controls from that row on are refreshed.
std::int32_t LListBox::RemoveItem(std::int32_t row)
{
    if (row < 0 || row >= GetItemCount()) {
        return E_INVALIDARG;
    }
    const RCPtr<LListBox> self(this);
    // Taken before the record is gone. If the removed row was as wide as the widest, the rest has
    // to be measured again.
    const std::int32_t width = MeasureRowWidth(row);
    DeselectItem(row);
    EraseItemRecord(row);
    // Rows below the removed one move up by one. If both anchor and current row lie below it they
    // follow: removing row 2 turns 4 and 6 into 3 and 5. If one of them does, the pair no longer
    // describes a range and both become -1; otherwise they stay.
    if (row < mCurrentRow) {
        if (row < mAnchorRow) {
            --mAnchorRow;
            --mCurrentRow;
        } else {
            mAnchorRow = mCurrentRow = -1;
        }
    } else if (row < mAnchorRow) {
        mAnchorRow = mCurrentRow = -1;
    }
    FillRowControls();
    LayoutRowsFrom(row);
    if (width == mWidestRowWidth && !mBulkUpdate) {
        RecomputeWidestRowWidth();
    }
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    UpdateClientExtent();
    const std::int32_t count = GetItemCount();
    if (count > 0) {
        // Corrects the view when the end of the list has moved up into it.
        EnsureVisible(std::min(mFirstShownRow, count - 1));
    }
    return count;
}

// Empties the list with a single refresh, measuring and sizing at the end instead of one for each
// row. An already empty list returns 1 and sends nothing.
ZEKRESULT LListBox::RemoveAllItems()
{
    if (GetItemCount() == 0) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    // Must come before the rows go, because EnsureVisible refuses an empty list. DeselectAll
    // likewise needs the records, to know whether a selection ended and has to be reported.
    EnsureVisible(0);
    DeselectAll();
    ZEKRESULT result = S_OK;
    for (std::int32_t row = GetItemCount(); row-- > 0;) {
        if (FAILED(EraseItemRecord(row))) {
            result = E_FAIL;
            break;
        }
    }
    mSelectedCount = 0;
    mAnchorRow = mCurrentRow = -1;
    FillRowControls();
    LayoutRowsFrom(0);
    RecomputeWidestRowWidth();
    UpdateClientExtent();
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    return result;
}

ZEKRESULT LListBox::SetItemHidden(std::int32_t row, bool hidden)
{
    if (row < 0 || row >= GetItemCount()) {
        return E_INVALIDARG;
    }
    ItemInfo& record = GetItemRecord(row);
    if (record.hidden == hidden) {
        return 1;
    }
    record.hidden = hidden;
    // A count already taken follows the change by one; a count not taken yet stays -1 and is left
    // to HasHiddenRows.
    mHiddenRowCount = mHiddenRowCount < 0 ? -1 : mHiddenRowCount + (hidden ? 1 : -1);
    if (hidden) {
        DeselectItem(row);
        if (row == mFirstShownRow) {
            mFirstShownRow = GetItemCount();
            EnsureVisible(row);
        }
    }
    return S_OK;
}

bool LListBox::IsItemHidden(std::int32_t row) const
{
    return IsHidden(row);
}

// Returns 1 once the flag is stored and S_OK for a row outside the list; SetItemAlternate answers
// the same way.
ZEKRESULT LListBox::SetItemSeparator(std::int32_t row, bool separator)
{
    if (row < 0 || row >= GetItemCount()) {
        return S_OK;
    }
    GetItemRecord(row).separator = separator;
    RefreshRow(row);
    return 1;
}

ZEKRESULT LListBox::SetItemAlternate(std::int32_t row, bool alternate)
{
    if (row < 0 || row >= GetItemCount()) {
        return S_OK;
    }
    GetItemRecord(row).alternate = alternate;
    RefreshRow(row);
    return 1;
}

bool LListBox::IsItemAlternate(std::int32_t row) const
{
    return row >= 0 && row < GetItemCount() && GetItemRecord(row).alternate;
}

// Shows the stored record again without changing it, and a popup takes a new height. A row that is
// on no control needs no refresh, as scrolling to it writes its record anyway.
ZEKRESULT LListBox::RefreshItem(std::int32_t row)
{
    if (GetControlIndexOfRow(row) >= 0) {
        RefreshRow(row);
    }
    if (mPopupMode) {
        UpdateClientExtent();
        SizeHeightToContent(GetContentHeight());
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Rows from a string table

ZEKRESULT LListBox::LoadItemsFromStringTable(const ConstRCPtr<LStringTable>& table)
{
    if (!table) {
        return E_INVALIDARG;
    }
    const RCPtr<LListBox> self(this);
    RemoveAllItems();
    const WString prefix(u"ITEM.");
    LStringTable::StringPairArray pairs;
    table->GetStringsWithPrefix(prefix, pairs);
    std::vector<WString> texts;
    for (std::uint32_t i = 0; i < pairs.GetCount(); ++i) {
        const auto& pair = *pairs.GetAt(i);
        const std::int32_t n = pair.first.Mid(prefix.GetLength()).ToInt();
        if (n < 0 || n > kMaxStringTableRow) {
            // A number past any sensible list would make that many rows.
            DebugOutput::Narrow() << "ZEK::LListBox::LoadItemsFromStringTable: \"" << pair.first.ToNarrow().GetString()
                                  << "\" ignored: row numbers run from 0 to " << kMaxStringTableRow << std::endl;
            continue;
        }
        // The vector grows to the highest number met, and numbers left out keep an empty text:
        // "ITEM.0" and "ITEM.3" make four rows, with 1 and 2 empty. When a number occurs twice the
        // later entry wins.
        if (texts.size() < static_cast<std::size_t>(n) + 1) {
            texts.resize(static_cast<std::size_t>(n) + 1);
        }
        texts[static_cast<std::size_t>(n)] = pair.second;
    }
    {
        FlagScope bulk(mBulkUpdate, true);
        SetItemCount(static_cast<std::int32_t>(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SetItemData(static_cast<std::int32_t>(i), LStringableString::Create(texts[i]));
        }
    }
    UpdateClientExtent();
    RecomputeWidestRowWidth();
    if (mPopupMode) {
        SizeHeightToContent(GetContentHeight());
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// Widths, heights and the client extent

std::int32_t LListBox::MeasureRowWidth(std::int32_t row) const
{
    if (row < 0 || row >= GetItemCount()) {
        return 0;
    }
    const ItemInfo& record = GetItemRecord(row);
    double measured = 0.0;
    // The first row control lends its font to the measurement. Without it, a font, a renderer or
    // data the text counts as 0 and the extra width alone is returned. A text of 41.6 with an
    // extra width of 8 gives 50.
    const RCPtr<LListBoxItem> first = GetItemControl(0);
    const IApplicationServices* application = ApplicationServices::Get();
    const ConstRCPtr<LMeasurementRenderer> renderer = application ? application->GetMeasurementRenderer() : nullptr;
    if (renderer && first && first->GetFont() && record.data) {
        measured = renderer->MeasureText(record.data->ToString(), first->GetFont()).width;
    }
    return mExtraRowWidth + static_cast<std::int32_t>(measured + 0.5);
}

// True when the template's font asks for expanding overflow. The list itself is then made as wide
// as its widest row, in SetWidestRowWidth and when a vertical bar appears.
bool LListBox::ExpandsHorizontally() const
{
    return mTemplateDescriptor && mTemplateDescriptor->GetFont() &&
           mTemplateDescriptor->GetFont()->xOverflow == LFontDescriptor::kOverflowExpand;
}

// The width asked for is that of the client area, and the frame around it is added: 110 outside,
// 100 inside and a wanted width of 150 give 160. The size becomes absolute, without a share of
// another control.
void LListBox::SetWidthForContent(std::int32_t width)
{
    const RectDouble client = GetLookClientRectOf(-1);
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (FAILED(GetPlacement(0, position, size))) {
        return;
    }
    size.referenceKind = kLayoutReferenceSelf;
    size.relOffset = 0.0f;
    size.absOffset = std::round(width + (GetRect().width - client.width));
    SetPlacement(0, position, size);
}

// Stores the width before the extent is updated, because UpdateClientExtent reads it. An equal
// width or a running bulk change stops here.
void LListBox::SetWidestRowWidth(std::int32_t width)
{
    if (mBulkUpdate || width == mWidestRowWidth) {
        return;
    }
    mWidestRowWidth = width;
    UpdateClientExtent();
    if (ExpandsHorizontally()) {
        SetWidthForContent(static_cast<std::int32_t>(GetScrollBarSizes().x) + mWidestRowWidth);
    }
}

// Measures every row, so the changes of a single row come here just when the widest one may have
// shrunk. An empty list gives 0.
void LListBox::RecomputeWidestRowWidth()
{
    std::int32_t widest = 0;
    for (std::int32_t row = 0; row < GetItemCount(); ++row) {
        widest = std::max(widest, MeasureRowWidth(row));
    }
    SetWidestRowWidth(widest);
}

void LListBox::OnScrollBarShown(std::int32_t axis)
{
    if (axis == kVertical && ExpandsHorizontally()) {
        SetWidthForContent(static_cast<std::int32_t>(GetScrollBarSizes().x) + mWidestRowWidth);
    }
}

void LListBox::UpdateClientExtent()
{
    if (mBulkUpdate) {
        return;
    }
    const RCPtr<LListBox> self(this);
    const bool widthFromRows = RowsSizedToText();
    const double width = widthFromRows ? mWidestRowWidth : 0.0;
    const double height = GetContentHeight();
    const PointDouble& extent = GetClientExtent();
    // Differences within the epsilon count as none, so a repeated call leaves the extent alone.
    if (std::fabs(width - extent.x) > kListExtentEpsilon || std::fabs(height - extent.y) > kListExtentEpsilon) {
        SetClientExtent(width, height);
    }
    if (widthFromRows && mTemplateDescriptor) {
        for (std::int32_t k = 0; k < GetItemControlCount(); ++k) {
            PlaceRowWidth(*GetItemControl(k));
        }
    }
}

// True when the template's width refers to the row itself, and also without a template.
// UpdateClientExtent therefore asks for the template as well before it places rows, which leaves
// the fixed rows of a skin where they are.
bool LListBox::RowsSizedToText() const
{
    const ConstRCPtr<LLayoutDescriptor> templateLayout =
        mTemplateDescriptor ? mTemplateDescriptor->GetLayout() : ConstRCPtr<LLayoutDescriptor>();
    return !mTemplateDescriptor || (templateLayout && templateLayout->xSize.referenceKind == kLayoutReferenceSelf);
}

// Puts the middle of the row on the middle of the client area and makes it as wide as the widest
// row: a client width of 200 and a widest row of 120 place it from 40 to 160.
void LListBox::PlaceRowWidth(LListBoxItem& control)
{
    LayoutAxisPosition position;
    LayoutAxisValue size;
    control.GetPlacement(0, position, size);
    position.anchor = 0.5f;
    position.referenceKind = kLayoutReferenceClient;
    position.referenceName = WString();
    position.relOffset = 0.5f;
    position.absOffset = 0.0;
    size.referenceKind = kLayoutReferenceSelf;
    size.referenceName = WString();
    size.relOffset = 0.0f;
    size.absOffset = mWidestRowWidth;
    control.SetPlacement(0, position, size);
}

// Hidden rows take no height: 10 rows, 2 of them hidden, at 20 each give 160.
std::int32_t LListBox::GetContentHeight() const
{
    return ShownRowsBefore(GetItemCount()) * mRowHeight;
}

// Makes the client area as high as the content, at most as high as the root control, and adds the
// frame. A content of 500 in a root of 300 with a frame of 4 gives 304. Without a root other than
// the list itself the limit is one row.
void LListBox::SizeHeightToContent(std::int32_t height)
{
    if (mBulkUpdate) {
        return;
    }
    double limit = mRowHeight;
    if (const ConstRCPtr<LControl> root = GetRootControl(); root && root.Get() != this) {
        limit = std::max(root->GetRect().height, static_cast<double>(mRowHeight));
    }
    LayoutAxisPosition position;
    LayoutAxisValue size;
    if (FAILED(GetPlacement(1, position, size))) {
        return;
    }
    size.referenceKind = kLayoutReferenceSelf;
    size.relOffset = 0.0f;
    size.absOffset =
        std::round(std::min(static_cast<double>(height), limit) + (GetRect().height - GetLookClientRectOf(-1).height));
    SetPlacement(1, position, size);
}

void LListBox::SnapHeightToRows()
{
    const double nonClient = GetRect().height - GetLookClientRectOf(-1).height;
    // Rounds the client part down to whole rows, but to one row at least. With a frame of 4 and
    // rows of 20, 95 becomes 84 and 15 becomes 24. A height within the frame, or a row height of
    // 0, is returned unchanged.
    const auto snap = [&](double a) {
        if (a > nonClient && mRowHeight > 0) {
            return std::max(nonClient + mRowHeight * std::trunc((a - nonClient) / mRowHeight), nonClient + mRowHeight);
        }
        return a;
    };
    LayoutAxisLimit minimum;
    LayoutAxisLimit maximum;
    if (SUCCEEDED(GetMinMaxSize(1, minimum, maximum))) {
        minimum.absOffset = snap(minimum.absOffset);
        maximum.absOffset = snap(maximum.absOffset);
        if (minimum.absOffset > 0 || maximum.absOffset > 0) {
            SetMinMaxSize(1, minimum, maximum);
        }
    }
    LayoutAxisPosition position;
    LayoutAxisValue size;
    // An absolute height alone is snapped; one that depends on another control keeps following it.
    if (SUCCEEDED(GetPlacement(1, position, size)) && size.referenceKind == kLayoutReferenceSelf &&
        size.absOffset > 0) {
        size.absOffset = snap(size.absOffset);
        SetPlacement(1, position, size);
    }
}

// ---------------------------------------------------------------------------
// Looks and children

void LListBox::OnConditionsChanged(const ConstRCPtr<LConditionsParam>& conditions)
{
    LScrollView::OnConditionsChanged(conditions);
    if (!conditions) {
        return;
    }
    // The exclusive or leaves the conditions that differ, so a change of hover alone does not
    // touch the look.
    const std::uint32_t changed = conditions->GetPreviousConditions() ^ conditions->GetConditions();
    if ((changed & (kEnabled | kHasFocus)) == 0) {
        return;
    }
    // Disabled goes before focused. A skin without the wanted look falls back to the normal one,
    // and one without any look is left alone.
    std::uint32_t look = !IsEnabledWithAncestors() ? kLookDisabled : (HasFocus() ? kLookFocused : kLookNormal);
    if (look >= GetLookCount()) {
        look = kLookNormal;
    }
    if (look < GetLookCount()) {
        SetCurrentLook(look);
    }
}

void LListBox::OnChildRemoved(const ConstRCPtr<LControl>& child, std::int32_t index)
{
    if (dynamic_cast<const LListBoxItem*>(child.Get()) && index >= 0) {
        const auto at = std::find(mRowControls.begin(), mRowControls.end(), static_cast<std::uint32_t>(index));
        if (at != mRowControls.end()) {
            mRowControls.erase(at);
        }
        // Children behind the removed one move up, and the stored indexes must follow or the slots
        // would point at the wrong children: slots 3, 4, 5 without child 4 become 3, 4.
        for (std::uint32_t& entry : mRowControls) {
            if (entry > static_cast<std::uint32_t>(index)) {
                --entry;
            }
        }
    }
    LScrollView::OnChildRemoved(child, index);
}

// ---------------------------------------------------------------------------
// Selection

bool LListBox::IsItemSelected(std::int32_t row) const
{
    return row >= 0 && row < GetItemCount() && GetItemRecord(row).value >= 0.5;
}

// A row counts as selected from 0.5 on, and mSelectedCount changes when the value crosses that
// line: 0.2 to 0.4 leaves it, 0.4 to 0.6 adds one. No notification is sent; the selection methods
// send one after their last change.
ZEKRESULT LListBox::SetItemValue(std::int32_t row, double value)
{
    if (row < 0 || row >= GetItemCount()) {
        return S_OK;
    }
    ItemInfo& record = GetItemRecord(row);
    const bool was = record.value >= 0.5;
    const bool now = value >= 0.5;
    if (was != now) {
        mSelectedCount += now ? 1 : -1;
    }
    record.value = value;
    RefreshRow(row);
    return S_OK;
}

// Built anew at each call, in ascending order. The reference is to a member, so the next call
// overwrites what an earlier caller still holds.
const Array<std::uint32_t>& LListBox::GetSelectedItems()
{
    mSelectedItems.SetCount(0);
    for (std::int32_t row = 0; row < GetItemCount(); ++row) {
        if (GetItemRecord(row).value >= 0.5) {
            mSelectedItems.Add(static_cast<std::uint32_t>(row));
        }
    }
    return mSelectedItems;
}

// The hook OnSelectionChanged runs in both modes. A popup sends no notification, since its
// selection already moves while the pointer passes over the rows.
void LListBox::NotifySelectionChanged()
{
    const RCPtr<LListBox> self(this);
    OnSelectionChanged();
    if (!mPopupMode) {
        Distribute(LNotification::Create(u"NID_SELECTION_CHANGE"));
    }
}

// Selects the rows between first and last, in either order, with first as the anchor and last as
// the current row. A negative last means first alone. With exclusive the rows outside the range
// are deselected, otherwise they stay as they are. Returns first, or E_INVALIDARG when first is
// not in the list.
std::int32_t LListBox::SelectRange(std::int32_t first, std::int32_t last, bool exclusive)
{
    const std::int32_t count = GetItemCount();
    if (first < 0 || first >= count) {
        return E_INVALIDARG;
    }
    if (last < 0) {
        last = first;
    }
    const RCPtr<LListBox> self(this);
    // Selecting what is already selected scrolls to it and sends no notification; the anchor and
    // the current row stay as they were.
    if (first == last && IsItemSelected(first) && (!exclusive || mSelectedCount == 1)) {
        EnsureVisible(first);
        return first;
    }
    mAnchorRow = first;
    mCurrentRow = last;
    const std::int32_t low = std::min(first, last);
    const std::int32_t high = std::max(first, last);
    bool changed = false;
    if (exclusive) {
        // Just the rows whose state differs are written, so changed ends up true exactly when
        // listeners have something to learn.
        for (std::int32_t row = count; row-- > 0;) {
            const bool inside = row >= low && row <= high;
            if (!inside && IsItemSelected(row)) {
                SetItemValue(row, 0.0);
                changed = true;
            } else if (inside && !IsItemSelected(row)) {
                SetItemValue(row, 1.0);
                changed = true;
            }
        }
    } else {
        // Walks from the anchor towards last, so first 7 and last 4 visit 7, 6, 5, 4. A last past
        // the end stops at the last row.
        const std::int32_t step = last >= first ? 1 : -1;
        for (std::int32_t row = first;; row += step) {
            if (row >= count) {
                break;
            }
            mCurrentRow = row;
            if (row == last) {
                if (!IsItemSelected(row)) {
                    SetItemValue(row, 1.0);
                    changed = true;
                }
                break;
            }
            if (!IsItemSelected(row)) {
                SetItemValue(row, 1.0);
                changed = true;
            }
        }
        mCurrentRow = std::min(last, count - 1);
    }
    EnsureVisible(std::min(mCurrentRow, count - 1));
    if (changed) {
        NotifySelectionChanged();
    }
    return first;
}

// Deselects one row and moves the anchor and the current row off it. Returns 1 without a
// notification when the row was not selected, which lets RemoveItem call it for any row.
ZEKRESULT LListBox::DeselectItem(std::int32_t row)
{
    if (!IsItemSelected(row)) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    SetItemValue(row, 0.0);
    const std::int32_t count = GetItemCount();
    // The replacement is looked for among the selected neighbours, the row below before the one
    // above. With 3, 4 and 5 selected and 5 current, deselecting 5 makes 4 current. If neither
    // neighbour is selected, the current row goes to the anchor when that is another row.
    if (mSelectedCount == 0) {
        mAnchorRow = mCurrentRow = -1;
    } else if (row != mCurrentRow) {
        if (row == mAnchorRow) {
            if (row + 1 < count && IsItemSelected(row + 1)) {
                mAnchorRow = row + 1;
            } else if (row > 0 && IsItemSelected(row - 1)) {
                mAnchorRow = row - 1;
            } else {
                mAnchorRow = -1;
            }
        }
    } else if (row + 1 < count && IsItemSelected(row + 1)) {
        if (mAnchorRow == mCurrentRow) {
            mAnchorRow = row + 1;
        }
        mCurrentRow = row + 1;
    } else if (row > 0 && IsItemSelected(row - 1)) {
        mCurrentRow = row - 1;
    } else if (mAnchorRow >= 0 && mAnchorRow < count && mAnchorRow != row) {
        mCurrentRow = mAnchorRow;
    } else {
        // Last resort when no neighbour and no anchor helps: the selected row furthest down takes
        // both roles.
        const Array<std::uint32_t>& selected = GetSelectedItems();
        if (selected.GetCount() > 0) {
            mAnchorRow = mCurrentRow = static_cast<std::int32_t>(*selected.GetAt(selected.GetCount() - 1));
        } else {
            mAnchorRow = mCurrentRow = -1;
            mSelectedCount = 0;
        }
    }
    NotifySelectionChanged();
    return S_OK;
}

// Clears all rows and sends one notification for the whole change, or none when nothing was
// selected.
void LListBox::DeselectAll()
{
    const RCPtr<LListBox> self(this);
    bool any = false;
    for (std::int32_t row = GetItemCount(); row-- > 0;) {
        if (IsItemSelected(row)) {
            SetItemValue(row, 0.0);
            any = true;
        }
    }
    mAnchorRow = mCurrentRow = -1;
    if (any) {
        NotifySelectionChanged();
    }
}

// ---------------------------------------------------------------------------
// Search, sorting and activation

std::int32_t LListBox::FindItem(const WString& text, bool caseSensitive) const
{
    // Searches from the end, so of several equal texts the last row is found; SelectItemByText
    // goes forwards instead.
    for (std::int32_t row = GetItemCount(); row-- > 0;) {
        const ItemInfo& record = GetItemRecord(row);
        if (record.data && TextMatches(record.data->ToString(), text, caseSensitive)) {
            return row;
        }
    }
    return -1;
}

std::int32_t LListBox::SelectItemByText(const WString& text, std::int32_t start, bool caseSensitive)
{
    const std::int32_t count = GetItemCount();
    if (start < -1 || start >= count) {
        start = -1;
    }
    // Begins behind start, wraps at the end and looks at start itself last: with 5 rows, start 3
    // visits 4, 0, 1, 2, 3 and start -1 visits 0 to 4. Passing the row found last time steps
    // through equal texts.
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t row = (start + i) % count;
        const ItemInfo& record = GetItemRecord(row);
        if (record.data && TextMatches(record.data->ToString(), text, caseSensitive)) {
            return SelectRange(row, -1, true);
        }
    }
    return -1;
}

// Sorts count rows from first on by their text, ignoring case. The order is worked out on a list
// of source rows, then the records are swapped into place. Returns 1 for a count of 0 and
// E_INVALIDARG for a range outside the list.
ZEKRESULT LListBox::SortItems(std::int32_t first, std::int32_t count)
{
    if (count == 0) {
        return 1;
    }
    const std::int32_t rows = GetItemCount();
    // Written as a subtraction because first + count could overflow.
    if (first < 0 || count < 0 || first > rows || count > rows - first) {
        return E_INVALIDARG;
    }
    const RCPtr<LListBox> self(this);
    struct Entry {
        std::int32_t source;
        WString text;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        entries.push_back(Entry{first + k, DataText(GetItemRecord(first + k).data)});
    }
    // Stable: rows with equal texts keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.text.GetBuffer().Get() != b.text.GetBuffer().Get() && a.text.Compare(b.text, false) < 0;
    });
    // The anchor and the current row stay with their records. Their new places must be found
    // before the swaps, which rewrite the source numbers.
    std::int32_t anchor = mAnchorRow;
    std::int32_t current = mCurrentRow;
    for (std::int32_t k = 0; k < count; ++k) {
        if (entries[static_cast<std::size_t>(k)].source == mAnchorRow) {
            anchor = first + k;
        }
        if (entries[static_cast<std::size_t>(k)].source == mCurrentRow) {
            current = first + k;
        }
    }
    mAnchorRow = anchor;
    mCurrentRow = current;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t i = first + k;
        const std::int32_t l = entries[static_cast<std::size_t>(k)].source;
        if (i == l) {
            continue;
        }
        // The record pushed out of row i now lies at l, so the later entry that still looks for it
        // at i is sent there. Sources 2, 0, 1 swap rows 0 and 2, turn the waiting 0 into 2, swap
        // rows 1 and 2, and find the third in place.
        SwapItems(i, l);
        for (std::int32_t later = k + 1; later < count; ++later) {
            if (entries[static_cast<std::size_t>(later)].source == i) {
                entries[static_cast<std::size_t>(later)].source = l;
                break;
            }
        }
    }
    LayoutRowsFrom(mFirstShownRow);
    if (mCurrentRow >= 0) {
        EnsureVisible(mCurrentRow);
    }
    return S_OK;
}

// True for an empty list too, since the 1 that SortItems returns then is no failure code.
bool LListBox::SortAllItems()
{
    return !FAILED(SortItems(0, GetItemCount()));
}

// OnItemActivating has the last word: if it returns false, the popup stays open and nothing is
// sent. A popup hides before "NID_ITEM_ACTIVATED" goes out, so the receiver finds it closed.
void LListBox::ActivateItem(std::int32_t row)
{
    if (row < 0 || row >= GetItemCount() || !IsRowSelectable(row)) {
        return;
    }
    const RCPtr<LListBox> self(this);
    const bool go = OnItemActivating();
    if (mPopupMode && go) {
        SetVisible(false);
    }
    if (GetParent() && go) {
        Distribute(LNotification::Create(u"NID_ITEM_ACTIVATED"));
    }
}

// ---------------------------------------------------------------------------
// Pointer and keys

RCPtr<LListBoxItem> LListBox::RowControlOf(const ConstRCPtr<LNotificationDistributor>& distributor) const
{
    for (std::int32_t k = 0; k < GetItemControlCount(); ++k) {
        RCPtr<LListBoxItem> control = GetItemControl(k);
        // Compared as distributor pointers on both sides, since the address of a base part can
        // differ from that of the whole object.
        if (static_cast<const LNotificationDistributor*>(control.Get()) == distributor.Get()) {
            return control;
        }
    }
    return RCPtr<LListBoxItem>();
}

// Adds the row's place and the client origin and takes the scroll offset away: y 5 in a row at 60,
// with an offset of 40 and a client origin of 2, gives 27.
PointLong LListBox::RowPointToList(const LControl& control, const PointLong& point) const
{
    double x = point.x + control.GetRect().x - GetScrollOffset().x;
    double y = point.y + control.GetRect().y - GetScrollOffset().y;
    if (const RCPtr<LLook> look = GetLook(-1)) {
        x += look->GetClientRect().x;
        y += look->GetClientRect().y;
    }
    return PointLong(RoundToInt(x), RoundToInt(y));
}

// Passes a press on a row to the left or right click method. In popup mode presses are left out,
// because there hover selects the row and the release activates it.
ZEKRESULT LListBox::OnRowMouseDown(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                   const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LListBoxItem> control = RowControlOf(distributorRCPtr);
    const auto param = notificationRCPtr ? ConstRCPtr<LMouseButtonParam>::DynamicCast(notificationRCPtr->GetData())
                                         : ConstRCPtr<LMouseButtonParam>();
    if (!control || !param || mPopupMode) {
        return S_OK;
    }
    const RCPtr<LListBox> self(this);
    // The same press with its point moved from the row's coordinates to the list's; the click
    // methods expect it so.
    const ConstRCPtr<LMouseButtonParam> inList = LMouseButtonParam::Create(
        param->GetButton(), RowPointToList(*control, param->GetPoint()), param->GetModifierFlags(),
        param->GetDoubleClick(), param->GetButtonState(), param->GetPointerIndex());
    if (param->GetButton() == LMouseButtonParam::kLeft) {
        OnRowClicked(control, inList);
    } else if (param->GetButton() == LMouseButtonParam::kRight) {
        OnRowRightClicked(control, inList);
    }
    return S_OK;
}

// Selecting a row can scroll the list, so that another control shows the pressed row. Capture,
// cursor and hover are then moved to that control, at the same point inside the row, and a drag
// goes on with the row it began on. Nothing happens while the pressed control still shows it.
void LListBox::FollowRow(const RCPtr<LListBoxItem>& pressed, std::int32_t row, std::int32_t button,
                         const PointLong& point)
{
    const RCPtr<LListBoxItem> now = GetItemControl(GetControlIndexOfRow(row));
    if (!now || now.Get() == pressed.Get()) {
        return;
    }
    now->BeginCapture(button, point.x, point.y);
    const ConstRCPtr<LRootWindow> root = GetRootWindow();
    if (!root) {
        return;
    }
    // The place inside the row becomes a point in the root, then, when the window services are
    // there, one on the screen, which is what SetCursorPos takes.
    const PointDouble origin = now->GetPositionInRoot();
    PointT<std::int32_t> target(RoundToInt(origin.x + point.x), RoundToInt(origin.y + point.y));
    if (const ConstRCPtr<IWindowOSServices>& services = root->GetWindowServices()) {
        target = services->ClientToScreen(target);
    }
    if (IApplicationServices* application = ApplicationServices::Get()) {
        application->SetCursorPos(target.x, target.y);
    }
    ConstCastRawPointer(root)->SetHoverControl(ConstRCPtr<LControl>(now.Get()));
}

void LListBox::OnRowClicked(const RCPtr<LListBoxItem>& control, const ConstRCPtr<LMouseButtonParam>& param)
{
    // Worked out before SelectRange, which may scroll: FollowRow needs the place inside the row as
    // it was when pressed.
    const PointLong p =
        control->MapPointFromControl(ConstRCPtr<LControl>(this), PointDouble(param->GetPoint().x, param->GetPoint().y));
    const std::int32_t row = GetRowOfControl(ConstRCPtr<LControl>(control.Get()));
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // A click selects its row alone, whatever modifier is held; ranges are
    // the owner's, through SelectRange.
    SelectRange(row, row, true);
    FollowRow(control, row, LMouseButtonParam::kLeft, p);
    if (param->GetDoubleClick() != 0) {
        Distribute(LNotification::Create(u"NID_ITEM_DOUBLE_CLICKED"));
    }
}

// Reports the row number and leaves the selection to the owner. FollowRow comes after the
// notification, because its receiver may have scrolled the list.
void LListBox::OnRowRightClicked(const RCPtr<LListBoxItem>& control, const ConstRCPtr<LMouseButtonParam>& param)
{
    const PointLong p =
        control->MapPointFromControl(ConstRCPtr<LControl>(this), PointDouble(param->GetPoint().x, param->GetPoint().y));
    const std::int32_t row = GetRowOfControl(ConstRCPtr<LControl>(control.Get()));
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // The second press of a double click is not reported again.
    if (param->GetDoubleClick() == 0) {
        Distribute(
            LNotification::Create(u"NID_ITEM_RIGHT_CLICK", ConstRCPtr<LRefCountedObject>(new LHolder<int>(row))));
    }
    FollowRow(control, row, LMouseButtonParam::kRight, p);
}

// Repeats a row control's condition change with the row number, the look index and the hover state
// added. Null when the notification carries no conditions, in which case the callers send nothing.
ConstRCPtr<LItemConditionsParam> LListBox::MakeItemConditions(const LListBoxItem& control,
                                                              const ConstRCPtr<LNotification>& notification) const
{
    const auto conditions = notification ? ConstRCPtr<LConditionsParam>::DynamicCast(notification->GetData())
                                         : ConstRCPtr<LConditionsParam>();
    if (!conditions) {
        return nullptr;
    }
    return ConstRCPtr<LItemConditionsParam>(
        new LItemConditionsParam(conditions->GetPreviousConditions(), conditions->GetConditions(),
                                 conditions->GetPoint(), GetRowOfControl(ConstRCPtr<LControl>(&control)),
                                 control.GetFirstWeightedLookIndex(), (control.GetConditions() & kHover) != 0));
}

ZEKRESULT LListBox::OnRowHoverChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                      const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LListBoxItem> control = RowControlOf(distributorRCPtr);
    if (!control || !control->IsEnabledWithAncestors()) {
        return S_OK;
    }
    const RCPtr<LListBox> self(this);
    const ConstRCPtr<LItemConditionsParam> param = MakeItemConditions(*control, notificationRCPtr);
    if (!param) {
        return S_OK;
    }
    // Selects when the pointer enters a row, that is when neither real nor forced hover was set
    // before. A change from one kind of hover to the other leaves the selection alone.
    if (mPopupMode && (param->GetPreviousConditions() & kHoverOrForced) == 0 &&
        (param->GetConditions() & kHoverOrForced) != 0) {
        const std::int32_t row = GetRowOfControl(ConstRCPtr<LControl>(control.Get()));
        if (row >= 0 && row < GetItemCount() && IsRowSelectable(row)) {
            SelectRange(row, -1, true);
        }
    }
    Distribute(LNotification::Create(u"NID_ITEM_HOVER_CONDITION_CHANGE", param));
    return S_OK;
}

ZEKRESULT LListBox::OnRowLeftDragChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LListBoxItem> control = RowControlOf(distributorRCPtr);
    if (!control || !control->IsEnabledWithAncestors()) {
        return S_OK;
    }
    if (const ConstRCPtr<LItemConditionsParam> param = MakeItemConditions(*control, notificationRCPtr)) {
        Distribute(LNotification::Create(u"NID_ITEM_LEFT_DRAG_CONDITION_CHANGE", param));
    }
    return S_OK;
}

// Stores the edited text in the record and then reports the row's number under the list's own
// name, also when no text came along. A control that shows no record is ignored.
ZEKRESULT LListBox::OnRowEdited(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                const ConstRCPtr<LNotification>& notificationRCPtr)
{
    const RCPtr<LListBoxItem> control = RowControlOf(distributorRCPtr);
    const std::int32_t row = control ? GetRowOfControl(ConstRCPtr<LControl>(control.Get())) : -1;
    if (row < 0 || row >= GetItemCount()) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    const auto text = notificationRCPtr ? ConstRCPtr<LStringableString>::DynamicCast(notificationRCPtr->GetData())
                                        : ConstRCPtr<LStringableString>();
    if (text) {
        ItemInfo copy = control->GetRecord();
        if (control->IsComboEditor()) {
            if (const auto entries = ConstRCPtr<ListItemEntries>::DynamicCast(copy.data)) {
                // The chosen entry is preselected next time (the tag) and is
                // the row's text (the list's name).
                ConstCastRawPointer(entries)->SetTag(text);
                ConstCastRawPointer(entries)->SetName(text->ToString());
            }
        } else {
            copy.data = text;
        }
        control->SetRecord(copy, true);
        // Just the data goes back into the list's record; its selection and flags are not
        // overwritten by the control's copy.
        GetItemRecord(row).data = copy.data;
        RefreshItem(row);
    }
    Distribute(LNotification::Create(u"NID_ITEM_EDITED", ConstRCPtr<LRefCountedObject>(new LHolder<int>(row))));
    return 1;
}

bool LListBox::EndRowEdit()
{
    // Ends the edit in the row that has the focus, itself or through a child, and stops at the
    // first one found. The result tells whether there was one.
    const RCPtr<LListBox> self(this);
    for (std::int32_t k = 0; k < GetItemControlCount(); ++k) {
        const RCPtr<LListBoxItem> control = GetItemControl(k);
        if (!control || !control->IsEditorShowing() || !(control->HasFocus() || control->ContainsFocus())) {
            continue;
        }
        control->EndEdit();
        return true;
    }
    return false;
}

void LListBox::OnBarScrolling(std::int32_t axis)
{
    // The edit must end before the rows move: OnRowEdited asks which row the control shows at that
    // moment, and after scrolling it would be another.
    if (axis == kVertical) {
        EndRowEdit();
    }
}

// Goes from row in steps of step to the next selectable row: with row 3 not selectable, Down from
// 2 reaches 4. Returns -1 at the end of the list and then leaves the selection as it was.
std::int32_t LListBox::SelectSelectableRow(std::int32_t row, std::int32_t step)
{
    const std::int32_t count = GetItemCount();
    for (; row >= 0 && row < count; row += step) {
        if (IsRowSelectable(row)) {
            SelectRange(row, -1, true);
            return row;
        }
    }
    return -1;
}

ZEKRESULT LListBox::OnKeyDown(const RCPtr<LKeyParam>& key)
{
    if (!key) {
        return 1;
    }
    const RCPtr<LListBox> self(this);
    const std::uint32_t code = key->GetKeyCode().code;
    // The modifiers are part of the comparison, so a key with one that is not listed below matches
    // nothing and the method returns 1.
    const auto is = [code](std::uint8_t virtualKey, std::int32_t modifiers = 0) {
        return code == KeyCode(virtualKey, modifiers).code;
    };
    const auto toBar = [&key](const RCPtr<LScrollbar>& bar) {
        if (bar) {
            static_cast<UITarget*>(bar.Get())->OnKey(LKeyParam::Create(key->GetKeyCode(), key->GetStayInside()));
        }
    };
    if (is(VirtualKey::kUp) || is(VirtualKey::kUp, Modifier::kShift)) {
        // Shift makes no difference here: one row is selected, not a range. Without a current row
        // (-1) Up starts at -2 and finds nothing, while Down starts at row 0.
        SelectSelectableRow(mCurrentRow - 1, -1);
        return S_OK;
    }
    if (is(VirtualKey::kDown) || is(VirtualKey::kDown, Modifier::kShift)) {
        SelectSelectableRow(mCurrentRow + 1, 1);
        return S_OK;
    }
    if (is(VirtualKey::kLeft) || is(VirtualKey::kRight)) {
        toBar(GetHorizontalBar());
        return S_OK;
    }
    if (is(VirtualKey::kPageUp) || is(VirtualKey::kPageDown)) {
        toBar(GetVerticalBar());
        return S_OK;
    }
    if (is(VirtualKey::kHome) || is(VirtualKey::kEnd)) {
        toBar(GetHorizontalBar());
        toBar(GetVerticalBar());
        return S_OK;
    }
    if (is(VirtualKey::kReturn)) {
        if (mCurrentRow >= 0) {
            ActivateItem(mCurrentRow);
        }
        return S_OK;
    }
    return 1;
}

void LListBox::OnPointerMoveHook(const ConstRCPtr<LPointWithModifiersParam>& param)
{
    // Both conditions are needed, capture and left drag: the popup follows the pointer while the
    // button is held, and plain hover is OnRowHoverChanged's.
    if (!mPopupMode || !param || (GetConditions() & (kCapture | kLeftDrag)) != (kCapture | kLeftDrag)) {
        return;
    }
    const std::int32_t row = GetRowAtPoint(param->GetPoint());
    if (row < 0) {
        // Dragging off the rows clears the selection. A row that cannot be selected leaves the
        // previous one selected.
        DeselectAll();
    } else if (IsRowSelectable(row)) {
        SelectRange(row, -1, true);
    }
}

// Releasing over a row of a popup activates it, provided the list has a parent to report to.
void LListBox::OnLeftButtonUp(const ConstRCPtr<LMouseButtonParam>& param)
{
    if (!mPopupMode || !param) {
        return;
    }
    const RCPtr<LListBox> self(this);
    const std::int32_t row = GetRowAtPoint(param->GetPoint());
    if (row >= 0 && GetParent()) {
        ActivateItem(row);
        return;
    }
    // Released off the rows: an owner that drops the list down (combo box,
    // combo menu) decides whether it closes.
}

} // namespace ZEK
