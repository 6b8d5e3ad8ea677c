/*
 * Lets the user pick a non-client list by name and edit its docked parts. SetNonClientList fills
 * the controls from a list, and ShowDockedPart then fills the docking fields and the part panel
 * from the selected docked part. In the other direction OnValueChanged reads those fields back,
 * has a generated list made from a changed copy of the parts, and passes it by name through
 * OnNameSelected, which shows it again and announces the change. mIsUpdating is set while the code
 * itself fills controls, so that their notifications are not taken for user edits. Initialize has
 * to run first, since it finds the children and registers the handlers.
 */
#include "ZEKFramework/Controls/SkinEditor/NonClientListEditPanel.h"

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/PartEditPanel.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/FlagScope.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <exception>

namespace ZEK {

namespace {

using EditPanel::FindChildAs;
using EditPanel::GetInt;
using EditPanel::IsOn;
using EditPanel::kLargest;
using EditPanel::SetInt;
using EditPanel::SetIntRange;
using EditPanel::ShowSection;

// The docking children by index: the edges top, left, bottom, right, then
// width and height.
enum Docking : std::size_t { kTop, kLeft, kBottom, kRight, kWidth, kHeight };
// The entries stand in Docking order, because switches, values, labels and edge bits are all
// picked with the same index. Reordering one table alone would pair a switch with the value of
// another edge.
constexpr const WChar* kSwitchNames[] = {u"buttonEnabledTop",   u"buttonEnabledLeft",  u"buttonEnabledBottom",
                                         u"buttonEnabledRight", u"buttonEnabledWidth", u"buttonEnabledHeight"};
constexpr const WChar* kValueNames[] = {u"numericUpDownDockingTop",    u"numericUpDownDockingLeft",
                                        u"numericUpDownDockingBottom", u"numericUpDownDockingRight",
                                        u"numericUpDownDockingWidth",  u"numericUpDownDockingHeight"};
// The edge labels, shown with their edge's offset.
constexpr const WChar* kEdgeLabelNames[] = {u"labelTopOffset", u"labelLeftOffset", u"labelBottomOffset",
                                            u"labelRightOffset"};
// The edge bit of top, left, bottom and right.
constexpr std::int32_t kEdgeBits[] = {2, 1, 8, 4};

} // namespace

LNonClientListEditPanel::LNonClientListEditPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LNonClientListEditPanel::LNonClientListEditPanel(const WString& name) : LNonClientListEditPanel(nullptr, name) {}

LNonClientListEditPanel::~LNonClientListEditPanel() = default;

// Panels are looked up before the controls inside them, because each panel found here is passed on
// as the parent of later look-ups.
void LNonClientListEditPanel::FindChildren()
{
    mHeaderPanel = FindChildAs<LPanel>(this, u"panelHeader");
    mNamePanel = FindChildAs<LPanel>(this, u"panelNameCollapseButton");
    mOverrideButton = FindChildAs<LButton>(mHeaderPanel.Get(), u"buttonOverrideNonClientList");
    mNameBox = FindChildAs<LComboBox>(mNamePanel.Get(), u"comboTextBoxName");
    mExpandButton = FindChildAs<LButton>(mNamePanel.Get(), u"buttonExpandCollapse");
    mSelectionPanel = FindChildAs<LPanel>(this, u"panelDockedPartSelection");
    mEditPanel = FindChildAs<LPanel>(this, u"panelEditNonClientList");
    mAddButton = FindChildAs<LButton>(mSelectionPanel.Get(), u"buttonAddDockedPart");
    mDockedPartBox = FindChildAs<LComboBox>(mSelectionPanel.Get(), u"comboBoxShowDockedPart");
    mCountLabel = FindChildAs<LLabel>(mSelectionPanel.Get(), u"labelNumberDockedParts");
    mRemoveButton = FindChildAs<LButton>(mSelectionPanel.Get(), u"buttonRemoveDockedPart");
    mDockingPanel = FindChildAs<LPanel>(mEditPanel.Get(), u"panelDocking");
    mPartPanel = FindChildAs<LPartEditPanel>(mEditPanel.Get(), u"panelPart");
    for (std::size_t i = 0; i < kDockingCount; ++i) {
        mDockingSwitches[i] = FindChildAs<LButton>(mDockingPanel.Get(), kSwitchNames[i]);
        mDockingValues[i] = FindChildAs<LNumericUpDown>(mDockingPanel.Get(), kValueNames[i]);
    }
}

void LNonClientListEditPanel::RegisterNotifications()
{
    // A child that was not found is skipped, so the panel still works without it and merely gets
    // no notifications from it.
    const auto bind = [this](Handler::Handler handler, const RCPtr<LControl>& sender, const WChar* id) {
        if (sender) {
            GetNotificationHandler()->RegisterForNotification(handler,
                                                              ConstRCPtr<LNotificationDistributor>(sender.Get()), id);
        }
    };
    bind(&LNonClientListEditPanel::OnSwitchChanged, mOverrideButton, u"NID_VALUE_CHANGE");
    bind(&LNonClientListEditPanel::OnSwitchChanged, mExpandButton, u"NID_VALUE_CHANGE");
    bind(&LNonClientListEditPanel::OnNameSelected, mNameBox, u"NID_SELECTION_CHANGE");
    // ShowDockedPart serves as the handler itself: choosing another row only changes which docked
    // part is shown, not the list.
    bind(&LNonClientListEditPanel::ShowDockedPart, mDockedPartBox, u"NID_SELECTION_CHANGE");
    for (const Docking index : {kBottom, kHeight, kLeft, kRight, kTop, kWidth}) {
        bind(&LNonClientListEditPanel::OnValueChanged, mDockingSwitches[index], u"NID_VALUE_CHANGE");
    }
    for (const Docking index : {kTop, kLeft, kBottom, kRight, kWidth, kHeight}) {
        bind(&LNonClientListEditPanel::OnValueChanged, mDockingValues[index], u"NID_VALUE_CHANGE");
    }
    bind(&LNonClientListEditPanel::OnValueChanged, mPartPanel, u"NID_VALUE_CHANGE");
    bind(&LNonClientListEditPanel::OnAddRemoveClicked, mAddButton, u"NID_LEFT_CLICK");
    bind(&LNonClientListEditPanel::OnAddRemoveClicked, mRemoveButton, u"NID_LEFT_CLICK");
}

// A failure of the base is returned unchanged, and an exception from the steps below becomes
// E_FAIL. The notification handler must be created first, because RegisterNotifications and
// AddDirectHandler both use it.
ZEKRESULT LNonClientListEditPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    try {
        CreateNotificationHandler();
        FindChildren();
        if (mExpandButton) {
            mExpandButton->SetAutoValueSet(true);
        }
        // Offsets may be negative, whereas a docked width or height starts at 1.
        for (const Docking index : {kTop, kLeft, kBottom, kRight}) {
            SetIntRange(mDockingValues[index].Get(), -kLargest, kLargest);
        }
        SetIntRange(mDockingValues[kWidth].Get(), 1, kLargest);
        SetIntRange(mDockingValues[kHeight].Get(), 1, kLargest);
        RegisterNotifications();
        mRenameMenu.Install(*this, mNameBox.Get(), WString(u"Rename NonClientList..."));
        GetNotificationHandler()->AddDirectHandler(
            &LNonClientListEditPanel::OnRenameComponent,
            LNotification::RegisterNotificationID(EditPanel::kRenameComponentId));
    } catch (const std::exception&) {
        return E_FAIL;
    }
    return S_OK;
}

// The rename menu is released against the same name box it was installed on, before the base
// releases its own references.
ZEKRESULT LNonClientListEditPanel::ReleaseCircularReferences()
{
    mRenameMenu.Release(*this, mNameBox.Get());
    return LPanel::ReleaseCircularReferences();
}

// Row 0 stands for no list and the names follow it. With lists A and B, the name B selects row 2
// and an empty name selects row 0. A name starting with an asterisk, or one that is not in the
// box, gets row -1 and is shown as plain text. Callers set mIsUpdating first, so that the
// selection made here is not handled as a user's choice.
void LNonClientListEditPanel::FillNameBox(const WString& name)
{
    if (!mNameBox) {
        return;
    }
    WStringArray names;
    LNonClientList::GetAllNames(names, false);
    names.InsertAt(0, WString(kNoListText));
    mNameBox->SetItemsFromStrings(names);
    std::int32_t row = 0;
    if (!name.IsEmpty()) {
        const RCPtr<LListBox> list = mNameBox->GetListBox();
        row = list && !name.StartsWith(WString(u"*")) ? list->FindItem(name, true) : -1;
        // Row 0 is no list, whatever a list may be named.
        row = row == 0 ? -1 : row;
    }
    // The selection comes before the text, so that clearing the selection cannot overwrite the
    // name written afterwards.
    mNameBox->SetSelectedIndex(row);
    if (row < 0) {
        mNameBox->SetTextIfChanged(name);
    }
}

// Sorts the input into three cases: the shared empty list, a list with parts, and anything else
// (null, or another list without parts). In override mode the empty list means "overridden with
// nothing" and null means "not overridden"; in own-contents mode both end as null. Sends no value
// change itself; OnNameSelected does that after calling it.
void LNonClientListEditPanel::SetNonClientList(const ConstRCPtr<LNonClientList>& list, bool isOverrideLook,
                                               bool overridePresent)
{
    // Holds a reference to the panel for the whole call, so that a handler reacting to one of the
    // changes below cannot destroy it midway.
    const RCPtr<LNonClientListEditPanel> self(this);
    {
        FlagScope updating(mIsUpdating);
        mIsOverrideLook = isOverrideLook;
        if (mOverrideButton) {
            // Own contents leave nothing to override, so the switch is collapsed but kept on. The
            // other methods can then test it without asking for the mode.
            if (!isOverrideLook) {
                mOverrideButton->SetOn(true);
                mOverrideButton->BeginCollapse(0);
            } else {
                // Off is only the starting point; the cases below switch it on again where an
                // override exists. Callers that need the user's setting must therefore read the
                // switch before calling.
                mOverrideButton->SetOn(false);
            }
        }
        // Turning the expand button off as well as hiding it matters, because OnSwitchChanged
        // reads its state to decide whether the editing sections are open.
        const auto showNoList = [this]() {
            FillNameBox(WString());
            if (mDockedPartBox) {
                mDockedPartBox->SetSelectedIndex(-1);
            }
            if (mExpandButton) {
                mExpandButton->SetOn(false);
                mExpandButton->SetVisible(false);
            }
        };
        const std::uint32_t count = list ? list->GetCount() : 0;
        // Compared by identity: only the one shared empty list counts here. Another list without
        // parts falls through to the last case.
        if (list && list == LNonClientList::GetEmpty()) {
            showNoList();
            if (isOverrideLook) {
                if (mOverrideButton) {
                    mOverrideButton->SetOn(true);
                }
                mNonClientList = list;
            } else {
                mNonClientList = nullptr;
            }
        } else if (count > 0) {
            if (isOverrideLook && mOverrideButton) {
                mOverrideButton->SetOn(overridePresent);
            }
            if (mExpandButton) {
                mExpandButton->SetVisible(true);
            }
            mNonClientList = list;
            FillNameBox(list->GetName());
            if (mCountLabel) {
                WString format;
                if (const ConstRCPtr<LStringTable> table = mCountLabel->GetStringTable()) {
                    table->GetString(u"LABEL", format);
                }
                mCountLabel->SetTextIfChanged(FormatSkinText(format, {static_cast<std::int32_t>(count)}));
            }
            if (mDockedPartBox) {
                mDockedPartBox->SetItemCount(static_cast<std::int32_t>(count));
                if (const RCPtr<LListBox> rows = mDockedPartBox->GetListBox()) {
                    for (std::uint32_t i = 0; i < count; ++i) {
                        // Rows count from 0 but are labelled from 1, so row 0 reads "Docked Part
                        // 1".
                        const WString text =
                            FormatSkinText(WString(u"Docked Part %d"), {static_cast<std::int32_t>(i + 1)});
                        rows->SetItemData(static_cast<std::int32_t>(i), LStringableString::Create(text));
                    }
                }
                // A selection the box still has is kept, so editing the third part leaves the
                // third part on show and only its text is renewed. Without a selection the first
                // part is taken.
                const std::int32_t selected = mDockedPartBox->GetSelectedIndex();
                if (selected < 0) {
                    mDockedPartBox->SetSelectedIndex(0);
                } else if (const ConstRCPtr<LRefCountedObject> data = mDockedPartBox->GetItemData(selected)) {
                    mDockedPartBox->SetTextIfChanged(data->ToString());
                }
            }
            if (mRemoveButton) {
                // The last remaining part cannot be removed; RemoveDockedPart checks the same
                // limit.
                mRemoveButton->SetEnabled(count > 1);
            }
        } else {
            showNoList();
            // A list that has no parts but is not the shared empty one is replaced by the shared
            // one in override mode, so the override survives in its uniform form. A null list
            // leaves the switch off.
            if (isOverrideLook && list) {
                mNonClientList = LNonClientList::GetEmpty();
                if (mOverrideButton) {
                    mOverrideButton->SetOn(true);
                }
            } else {
                mNonClientList = nullptr;
            }
        }
        // Without a sender this only opens or closes the sections and does not go on to
        // OnNameSelected.
        OnSwitchChanged(nullptr, nullptr);
    }
    // Has to come after the block above, since ShowDockedPart returns at once while mIsUpdating is
    // set. For the same reason the selection made inside the block could not fill the fields.
    if (mNonClientList) {
        ShowDockedPart(nullptr, nullptr);
    }
}

// In override mode with the switch off the result is null, although mNonClientList may still hold
// the list on show. Null thus means no override, while the shared empty list means an override
// with nothing.
ZEKRESULT LNonClientListEditPanel::GetNonClientList(ConstRCPtr<LNonClientList>& list) const
{
    if (mIsOverrideLook && !IsOn(mOverrideButton.Get())) {
        list = nullptr;
    } else {
        list = mNonClientList;
    }
    return S_OK;
}

// The name row needs only the override switch, while the editing sections need the expand button
// as well. Only a click on the override switch itself goes on to choose a list; calls without a
// sender, or with another one, stop after the layout.
ZEKRESULT LNonClientListEditPanel::OnSwitchChanged(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                   const ConstRCPtr<LNotification>&)
{
    const RCPtr<LNonClientListEditPanel> self(this);
    const bool overrideOn = IsOn(mOverrideButton.Get());
    const bool editing = overrideOn && IsOn(mExpandButton.Get());
    ShowSection(mSelectionPanel.Get(), editing);
    ShowSection(mDockingPanel.Get(), editing);
    if (mPartPanel) {
        mPartPanel->SetCollapsed(!editing);
    }
    ShowSection(mNamePanel.Get(), overrideOn);
    if (distributorRCPtr && mOverrideButton &&
        distributorRCPtr.Get() == static_cast<const LNotificationDistributor*>(mOverrideButton.Get())) {
        // With no list held, row 0 is selected and the box's own notification leads to
        // OnNameSelected. If row 0 is already selected there may be no change to report, so
        // OnNameSelected is called directly.
        if (!mNonClientList && mNameBox && mNameBox->GetSelectedIndex() != 0) {
            mNameBox->SetSelectedIndex(0);
        } else {
            OnNameSelected(nullptr, nullptr);
        }
    }
    return 1;
}

// Row 0 gives the shared empty list when an override is switched on, otherwise null. Any other
// state is resolved by the text of the box and not by its row, because a generated list may be
// shown as text with row -1.
ZEKRESULT LNonClientListEditPanel::OnNameSelected(const ConstRCPtr<LNotificationDistributor>&,
                                                  const ConstRCPtr<LNotification>&)
{
    if (mIsUpdating || !mNameBox) {
        return 1;
    }
    const RCPtr<LNonClientListEditPanel> self(this);
    // Read before SetNonClientList, which first turns the switch off in override mode and needs
    // this value to restore it.
    const bool overrideOn = IsOn(mOverrideButton.Get());
    ConstRCPtr<LNonClientList> list;
    if (mNameBox->GetSelectedIndex() == 0) {
        if (mIsOverrideLook && overrideOn) {
            list = LNonClientList::GetEmpty();
        }
    } else {
        list = LNonClientList::FindByName(mNameBox->GetText(), true);
    }
    SetNonClientList(list, mIsOverrideLook, overrideOn);
    if (!mIsUpdating) {
        SendValueChange();
    }
    return 1;
}

ZEKRESULT LNonClientListEditPanel::ShowDockedPart(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (mIsUpdating || !mDockedPartBox || !mNonClientList || mNonClientList->GetCount() == 0) {
        return 1;
    }
    std::int32_t index = mDockedPartBox->GetSelectedIndex();
    if (index < 0) {
        return 1;
    }
    const RCPtr<LNonClientListEditPanel> self(this);
    FlagScope updating(mIsUpdating);
    // The selection can outlast a shortened list, so it is limited to the last part: index 2 with
    // two parts left shows index 1.
    const std::int32_t last = static_cast<std::int32_t>(mNonClientList->GetCount()) - 1;
    index = index > last ? last : index;
    const ConstRCPtr<LDockedPart> docked = mNonClientList->GetAt(static_cast<std::uint32_t>(index));
    const ConstRCPtr<LVisualPartDescriptor>& part = docked->GetPart();
    if (mPartPanel) {
        ConstRCPtr<LVisualPartDescriptor> shown;
        // The part panel is refilled only for a different part, which spares it a reload when its
        // own edit comes back through OnValueChanged. The flag is needed because null can be a
        // real part value and would otherwise look like a panel that was never filled.
        if (mPartPanelLoaded) {
            mPartPanel->GetPart(shown);
        }
        if (!mPartPanelLoaded || shown != part) {
            mPartPanel->SetPart(part);
            mPartPanelLoaded = true;
        }
    }
    OnSwitchChanged(distributorRCPtr, notificationRCPtr);

    const DockPlacement& placement = docked->GetPlacement();
    bool on[kDockingCount] = {};
    for (const Docking edge : {kTop, kLeft, kBottom, kRight}) {
        // An edge is on when its bit is set: edges of 10 is 8 + 2, so bottom and top are on, left
        // and right off.
        on[edge] = (placement.edges & kEdgeBits[edge]) != 0;
    }
    on[kWidth] = placement.width.has_value();
    on[kHeight] = placement.height.has_value();
    for (std::size_t i = 0; i < kDockingCount; ++i) {
        if (mDockingSwitches[i]) {
            mDockingSwitches[i]->SetOn(on[i]);
        }
    }
    for (std::size_t i = 0; i < kDockingCount; ++i) {
        if (mDockingValues[i]) {
            mDockingValues[i]->SetVisible(on[i]);
        }
    }
    for (const Docking edge : {kTop, kLeft, kBottom, kRight}) {
        if (mDockingPanel) {
            if (const RCPtr<LControl> label = mDockingPanel->GetChild(WString(kEdgeLabelNames[edge]))) {
                label->SetVisible(on[edge]);
            }
        }
    }
    for (const RCPtr<LNumericUpDown>& value : mDockingValues) {
        if (!value) {
            continue;
        }
        for (LButton* button : {value->GetUpButton().Get(), value->GetDownButton().Get()}) {
            if (button) {
                button->SetAutoRepeat(true);
            }
        }
    }
    SetInt(mDockingValues[kTop].Get(), placement.offsetTop);
    SetInt(mDockingValues[kLeft].Get(), placement.offsetLeft);
    SetInt(mDockingValues[kBottom].Get(), placement.offsetBottom);
    SetInt(mDockingValues[kRight].Get(), placement.offsetRight);
    // Without a docked width the hidden field gets the part's own width. For a part 24 wide,
    // switching width on makes OnValueChanged read 24 as the first value. The height works the
    // same way.
    SetInt(mDockingValues[kWidth].Get(), placement.width.value_or(part ? part->GetWidth() : 0));
    SetInt(mDockingValues[kHeight].Get(), placement.height.value_or(part ? part->GetHeight() : 0));
    return 1;
}

// Copies the references into a separate array, so that edits replace entries there and the shared
// list stays as it is. The result is empty when there is no list.
void LNonClientListEditPanel::CopyDockedParts(LNonClientList::DockedPartArray& parts) const
{
    parts.Clear();
    for (std::uint32_t i = 0; mNonClientList && i < mNonClientList->GetCount(); ++i) {
        parts.Add(mNonClientList->GetAt(i));
    }
}

// Rebuilds the selected docked part from the fields and puts it into a new list. Nothing happens
// while the code is filling the controls, or when no part is selected.
ZEKRESULT LNonClientListEditPanel::OnValueChanged(const ConstRCPtr<LNotificationDistributor>&,
                                                  const ConstRCPtr<LNotification>&)
{
    if (mIsUpdating || !mDockedPartBox || mDockedPartBox->GetSelectedIndex() < 0 || !mNonClientList ||
        mNonClientList->GetCount() == 0) {
        return 1;
    }
    const RCPtr<LNonClientListEditPanel> self(this);
    ConstRCPtr<LVisualPartDescriptor> part;
    if (mPartPanel) {
        mPartPanel->GetPart(part);
    }
    DockPlacement placement;
    for (const Docking edge : {kTop, kLeft, kBottom, kRight}) {
        if (IsOn(mDockingSwitches[edge].Get())) {
            // Each edge adds its own bit at most once, so the sum works like a bitwise or: left
            // and bottom add 1 + 8 = 9.
            placement.edges += kEdgeBits[edge];
        }
    }
    // Offsets are taken even for edges that are switched off, whereas width and height stay unset
    // unless their switch is on.
    placement.offsetLeft = GetInt(mDockingValues[kLeft].Get());
    placement.offsetTop = GetInt(mDockingValues[kTop].Get());
    placement.offsetRight = GetInt(mDockingValues[kRight].Get());
    placement.offsetBottom = GetInt(mDockingValues[kBottom].Get());
    if (IsOn(mDockingSwitches[kWidth].Get())) {
        placement.width = GetInt(mDockingValues[kWidth].Get());
    }
    if (IsOn(mDockingSwitches[kHeight].Get())) {
        placement.height = GetInt(mDockingValues[kHeight].Get());
    }
    LNonClientList::DockedPartArray parts;
    CopyDockedParts(parts);
    const std::int32_t last = static_cast<std::int32_t>(parts.GetCount()) - 1;
    const std::int32_t selected = mDockedPartBox->GetSelectedIndex();
    const std::uint32_t index = static_cast<std::uint32_t>(selected > last ? last : selected);
    const ConstRCPtr<LDockedPart> docked = LDockedPart::GetOrCreate(part, placement);
    // If no docked part results, the edit is dropped and the current list stays in place.
    if (!docked) {
        return 1;
    }
    *parts.GetAt(index) = docked;
    mNonClientList = LNonClientList::GetGenerated(parts);
    {
        // The name box must carry the new name before OnNameSelected runs, because that looks the
        // list up by the box's text; the old name would bring back the unedited list. The flag
        // covers only the filling, since OnNameSelected does nothing while it is set.
        FlagScope updating(mIsUpdating);
        FillNameBox(mNonClientList->GetName());
    }
    OnNameSelected(nullptr, nullptr);
    return 1;
}

// The new part starts as a repeat of the last one: A, B becomes A, B, B. Both entries refer to the
// same docked part until one of them is edited.
void LNonClientListEditPanel::AddDockedPart()
{
    if (!mNonClientList || mNonClientList->GetCount() == 0) {
        return;
    }
    LNonClientList::DockedPartArray parts;
    CopyDockedParts(parts);
    const ConstRCPtr<LDockedPart> last = *parts.GetAt(parts.GetCount() - 1);
    parts.Add(last);
    SetNonClientList(LNonClientList::GetGenerated(parts), mIsOverrideLook, IsOn(mOverrideButton.Get()));
}

void LNonClientListEditPanel::RemoveDockedPart()
{
    if (!mNonClientList || mNonClientList->GetCount() < 2 || !mDockedPartBox) {
        return;
    }
    const std::int32_t selected = mDockedPartBox->GetSelectedIndex();
    // An index past the end is refused here and not limited to the last part, so a stale selection
    // cannot remove a part the user did not choose.
    if (selected < 0 || selected >= static_cast<std::int32_t>(mNonClientList->GetCount())) {
        return;
    }
    LNonClientList::DockedPartArray parts;
    CopyDockedParts(parts);
    parts.RemoveAt(static_cast<std::uint32_t>(selected), 1);
    SetNonClientList(LNonClientList::GetGenerated(parts), mIsOverrideLook, IsOn(mOverrideButton.Get()));
}

ZEKRESULT LNonClientListEditPanel::OnAddRemoveClicked(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                                      const ConstRCPtr<LNotification>&)
{
    const RCPtr<LNonClientListEditPanel> self(this);
    const LNotificationDistributor* sender = distributorRCPtr.Get();
    if (mAddButton && sender == static_cast<const LNotificationDistributor*>(mAddButton.Get())) {
        AddDockedPart();
    } else if (mRemoveButton && sender == static_cast<const LNotificationDistributor*>(mRemoveButton.Get())) {
        RemoveDockedPart();
    }
    return 1;
}

// Returns 0 even after a rename, so the notification is not marked as handled, unlike in the other
// handlers. The flag keeps the refilled name box from being taken for a new choice of list.
ZEKRESULT LNonClientListEditPanel::OnRenameComponent(const ConstRCPtr<LNotificationDistributor>&,
                                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!mNameBox || !EditPanel::IsRenameItem(notificationRCPtr)) {
        return 0;
    }
    const RCPtr<LNonClientListEditPanel> self(this);
    WStringArray names;
    LNonClientList::GetAllNames(names, true);
    WString shownName;
    if (EditPanel::RenameItem(WString(u"NonClientList"), mNameBox->GetText(), names, &LNonClientList::Rename,
                              shownName)) {
        FlagScope updating(mIsUpdating);
        FillNameBox(shownName);
    }
    return 0;
}

// The notification carries no data; a receiver gets the new list from GetNonClientList.
void LNonClientListEditPanel::SendValueChange()
{
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
}

} // namespace ZEK
