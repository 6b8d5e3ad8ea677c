/*
 * Edits one layout setting through a reference combo box, two offset fields and optional extras,
 * translating between rows on screen and the numbers in a record. Initialize picks position or
 * size mode from the children it finds, and SetSize and SetSizeLimit may switch between the two
 * size modes later. A setter raises mUpdating, fills the fields, replaces the reference rows and
 * only then selects one; OnValueChange stays silent meanwhile. A getter works only in its own mode
 * and turns the selected row back into an index or a name, using the boundary between fixed rows
 * and named ones.
 */
#include "ZEKFramework/Controls/SkinEditor/SizeOrPositionPanel.h"

#include "ZEKFramework/Controls/RequiredChild.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ZEK {

namespace {

// The fixed references of each setting.
const auto kPositionRows = {u"PARENT", u"CLIENT"};
// The order of the rows in these lists is part of the record format, because a selected row index
// is stored directly as referenceIndex or kind. Reordering them would change what a record means.
const auto kTopLevelPositionRows = {u"SCREEN", u"ACTIVE_WINDOW", u"MOUSE_POSITION"};
const auto kSizeRows = {u"PARENT", u"CLIENT", u"SELF"};
const auto kTopLevelSizeRows = {u"SCREEN", u"ACTIVE_WINDOW", u"SELF"};
const auto kSizeLimitRows = {u"SELF", u"Children"};

// The size kinds that take a sibling's layout, width or height.
constexpr std::int32_t kSiblingLayout = 3;
// The combo box alone cannot give kinds 4 and 5: any sibling row yields 3, and the sibling-type
// buttons then refine it.
constexpr std::int32_t kSiblingWidth = 4;
constexpr std::int32_t kSiblingHeight = 5;

// The position rows from which the reference is given by name.
constexpr std::int32_t kPositionByName = 2;

// A missing field is skipped, and a negative places leaves the field's own number of decimals
// alone.
void SetRangeAndStep(const RCPtr<LNumericUpDown>& field, double minimum, double maximum, std::int32_t places,
                     double step)
{
    if (!field) {
        return;
    }
    field->SetValueRange(minimum, maximum, 0);
    if (places >= 0) {
        field->SetDecimalPlaces(places);
    }
    field->SetIncrement(step);
}

} // namespace

using namespace EditorPanels;

LSizeOrPositionPanel::LSizeOrPositionPanel(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LSizeOrPositionPanel::LSizeOrPositionPanel(const WString& name) : LSizeOrPositionPanel(nullptr, name) {}

LSizeOrPositionPanel::~LSizeOrPositionPanel() = default;

ZEKRESULT LSizeOrPositionPanel::Initialize()
{
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    try {
        CreateNotificationHandler();
        // Registers OnValueChange for a child if it was found, so optional children need no test
        // at each call.
        const auto watch = [this](const RCPtr<LControl>& child, const WChar* id) {
            if (child) {
                GetNotificationHandler()->RegisterForNotification(
                    &LSizeOrPositionPanel::OnValueChange, ConstRCPtr<LNotificationDistributor>(child.Get()), id);
            }
        };

        // The position combo box is the mark of a position panel. Only then are the docked button
        // and the anchor looked up; otherwise they stay null and the panel starts in size mode.
        mReference = FindChildAs<LComboBox>(this, u"comboBoxPositionToControl");
        if (mReference) {
            mDocked = FindChildAs<LButton>(this, u"buttonIsDocked");
            mAnchor = FindChildAs<LNumericUpDown>(this, u"numericUpDownAnchor");
            SetRangeAndStep(mAnchor, 0.0, 1.0, 4, 0.05);
            mMode = kModePosition;
            watch(mDocked, u"NID_VALUE_CHANGE");
            watch(mAnchor, u"NID_VALUE_CHANGE");
        } else {
            mReference = FindChildAs<LComboBox>(this, u"comboBoxSizeToControl");
            mMode = kModeSize;
        }

        const RCPtr<LPanel> offsets = FindChildAs<LPanel>(this, u"relativeAbsolutePanel");
        mAbsSize = FindChildAs<LNumericUpDown>(offsets.Get(), u"numericUpDownAbsSize");
        SetRangeAndStep(mAbsSize, -9999.0, 9999.0, -1, 1.0);
        mRelativeSize = FindChildAs<LNumericUpDown>(offsets.Get(), u"numericUpDownRelativeSize");
        SetRangeAndStep(mRelativeSize, -999.9999, 999.9999, 4, 0.05);

        mSiblingTypes = FindChildAs<LPanel>(this, u"sizeToSibTypePanel");
        if (mSiblingTypes) {
            // These three are required once their panel exists: a missing one raises the runtime
            // error that is caught below and becomes E_FAIL.
            mToSibLayout = RequiredChild<LButton>(*mSiblingTypes, u"toSibLayout", "LSizeOrPositionPanel");
            mToSibWidth = RequiredChild<LButton>(*mSiblingTypes, u"toSibWidth", "LSizeOrPositionPanel");
            mToSibHeight = RequiredChild<LButton>(*mSiblingTypes, u"toSibHeight", "LSizeOrPositionPanel");
            // Turned on before its watch is registered, so this starting state is not taken for a
            // change by the user.
            mToSibLayout->SetOn(true);
            watch(mToSibLayout, u"NID_VALUE_CHANGE");
            watch(mToSibWidth, u"NID_VALUE_CHANGE");
            watch(mToSibHeight, u"NID_VALUE_CHANGE");
        }

        watch(mAbsSize, u"NID_VALUE_CHANGE");
        watch(mRelativeSize, u"NID_VALUE_CHANGE");
        watch(mReference, u"NID_SELECTION_CHANGE");
        return S_OK;
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
}

void LSizeOrPositionPanel::SetOffsets(float relOffset, double absOffset)
{
    SetFieldValue(mAbsSize.Get(), absOffset);
    SetFieldValue(mRelativeSize.Get(), relOffset);
}

// For example 2.4999999999 times 1e6 rounds to 2500000, which gives 2.5 and then 3; rounding the
// raw value at once would give 2. Likewise -2.5 becomes -3.
void LSizeOrPositionPanel::ReadOffsets(float& relOffset, double& absOffset) const
{
    // A value read back through the field's 0..1 scale is off by far less
    // than a millionth (2.5 may come back as 2.4999999999); that is dropped
    // first, so a half still rounds away from zero.
    absOffset = std::round(std::round(FieldValue(mAbsSize.Get()) * 1e6) / 1e6);
    // The relative offset keeps its fraction and is only narrowed to float.
    relOffset = static_cast<float>(FieldValue(mRelativeSize.Get()));
}

void LSizeOrPositionPanel::SetReferenceRows(std::initializer_list<const WChar*> fixed, const IArray<WString>* siblings)
{
    // Recorded before the null check, so the count is right even without a combo box. SetPosition
    // and GetSizeLimit use it to tell fixed rows from named ones.
    mBuiltInCount = static_cast<std::int32_t>(fixed.size());
    if (!mReference) {
        return;
    }
    WStringArray rows;
    for (const WChar* row : fixed) {
        rows.Add(WString(row));
    }
    for (std::uint32_t i = 0; siblings && i < siblings->GetCount(); ++i) {
        rows.Add(*siblings->GetAt(i));
    }
    // The row indices change meaning here, so the setters select a row only after this call.
    mReference->SetItemsFromStrings(rows);
}

// A name that is no longer in the list, such as that of a removed sibling, falls back to row 0,
// the first fixed reference.
void LSizeOrPositionPanel::SelectReferenceByName(const WString& name)
{
    if (!mReference) {
        return;
    }
    const RCPtr<LListBox> list = mReference->GetListBox();
    const std::int32_t row = list ? list->FindItem(name, true) : -1;
    mReference->SetSelectedIndex(row < 0 ? 0 : row);
}

void LSizeOrPositionPanel::ShowSiblingTypes(bool show)
{
    if (mSiblingTypes) {
        if (show) {
            mSiblingTypes->BeginExpand(1);
        } else {
            mSiblingTypes->BeginCollapse(1);
        }
    }
}

ZEKRESULT LSizeOrPositionPanel::SetPosition(const PositionRecord& record, const IArray<WString>& siblings,
                                            bool topLevel)
{
    if (mMode != kModePosition) {
        return E_FAIL;
    }
    // Holds a reference to the panel, so that it outlives whatever the changes to its children set
    // off.
    const RCPtr<LSizeOrPositionPanel> self(this);
    mUpdating = true;
    SetOffsets(record.relOffset, record.absOffset);
    if (topLevel) {
        SetReferenceRows(kTopLevelPositionRows, nullptr);
        SelectIndex(mReference, record.referenceIndex);
        // A top-level control cannot be docked here: the record's flag is ignored, and GetPosition
        // then reads the button as off.
        SetOn(mDocked, false);
        Enable(mDocked.Get(), false);
    } else {
        SetReferenceRows(kPositionRows, &siblings);
        // With PARENT and CLIENT fixed, mBuiltInCount is 2: index 1 selects CLIENT directly, while
        // index 2 means the sibling named in the record, whatever row it is on.
        if (record.referenceIndex < mBuiltInCount) {
            SelectIndex(mReference, record.referenceIndex);
        } else {
            SelectReferenceByName(record.referenceName);
        }
        SetOn(mDocked, record.docked);
        Enable(mDocked.Get(), true);
    }
    SetFieldValue(mAnchor.Get(), record.anchor);
    mUpdating = false;
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::SetSize(const SizeRecord& record, const IArray<WString>& siblings, bool topLevel)
{
    if (mMode == kModePosition) {
        return E_FAIL;
    }
    const RCPtr<LSizeOrPositionPanel> self(this);
    mUpdating = true;
    mMode = kModeSize;
    SetOffsets(record.relOffset, record.absOffset);
    if (topLevel) {
        SetReferenceRows(kTopLevelSizeRows, nullptr);
    } else {
        SetReferenceRows(kSizeRows, &siblings);
    }
    // A top-level list has no sibling rows, so its kind is always used as a row index; otherwise
    // only kinds 0 to 2 are.
    if (topLevel || record.kind < kSiblingLayout) {
        SelectIndex(mReference, record.kind);
        ShowSiblingTypes(false);
    } else {
        SelectReferenceByName(record.referenceName);
        ShowSiblingTypes(true);
        // A kind above 5 ends up on the layout button, the same fallback GetSize uses.
        SetOn(record.kind == kSiblingWidth    ? mToSibWidth
              : record.kind == kSiblingHeight ? mToSibHeight
                                              : mToSibLayout,
              true);
    }
    mUpdating = false;
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::SetSizeLimit(const SizeLimitRecord& record, const IArray<WString>&)
{
    if (mMode == kModePosition) {
        return E_FAIL;
    }
    const RCPtr<LSizeOrPositionPanel> self(this);
    mUpdating = true;
    mMode = kModeSizeLimit;
    SetOffsets(record.relOffset, record.absOffset);
    SetReferenceRows(kSizeLimitRows, nullptr);
    // Only "SELF" is a fixed reference; "Children" is given by name.
    mBuiltInCount = 1;
    // "Children" is found at row 1, which GetSizeLimit reads back as a reference by name. A name
    // not in the list selects row 0 and so reads back as SELF.
    if (record.byReference) {
        SelectReferenceByName(record.referenceName);
    } else {
        SelectIndex(mReference, 0);
    }
    mUpdating = false;
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::GetPosition(PositionRecord& record) const
{
    if (mMode != kModePosition) {
        return E_FAIL;
    }
    record.anchor = static_cast<float>(FieldValue(mAnchor.Get()));
    // Rows from 2 on all become 2: with rows PARENT, CLIENT, a, b, selecting row 3 gives index 2
    // and the name "b". The combo box exists here, since position mode is set only when it was
    // found.
    record.referenceIndex = std::min(SelectedIndex(mReference), kPositionByName);
    record.referenceName = record.referenceIndex == kPositionByName ? mReference->GetText() : WString();
    ReadOffsets(record.relOffset, record.absOffset);
    record.docked = IsOn(mDocked);
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::GetSize(SizeRecord& record) const
{
    if (mMode != kModeSize) {
        return E_FAIL;
    }
    // Row 5 is a sibling, so it is cut to 3 and the name is taken from the combo box; with the
    // width button on, the kind becomes 4. Rows 0 to 2 pass through with an empty name.
    record.kind = std::min(SelectedIndex(mReference), kSiblingLayout);
    record.referenceName = WString();
    if (record.kind == kSiblingLayout) {
        record.referenceName = mReference->GetText();
        record.kind = IsOn(mToSibWidth) ? kSiblingWidth : IsOn(mToSibHeight) ? kSiblingHeight : kSiblingLayout;
    }
    ReadOffsets(record.relOffset, record.absOffset);
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::GetSizeLimit(SizeLimitRecord& record) const
{
    if (mMode != kModeSizeLimit) {
        return E_FAIL;
    }
    record.byReference = SelectedIndex(mReference) >= mBuiltInCount;
    record.referenceName = record.byReference ? mReference->GetText() : WString();
    ReadOffsets(record.relOffset, record.absOffset);
    return S_OK;
}

ZEKRESULT LSizeOrPositionPanel::OnValueChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                              const ConstRCPtr<LNotification>&)
{
    // Fields that a setter fills report their changes too; passing those on would tell the host of
    // edits nobody made.
    if (mUpdating) {
        return 1;
    }
    const RCPtr<LSizeOrPositionPanel> self(this);
    if (mMode == kModeSize) {
        for (const RCPtr<LButton>* button : {&mToSibLayout, &mToSibWidth, &mToSibHeight}) {
            // Choosing another sibling type can report twice, once for the button going off and
            // once for the one going on. Dropping the first leaves the host one report, sent when
            // the new choice is in place.
            if (IsFrom(distributorRCPtr, button->Get()) && !IsOn(*button)) {
                return 1;
            }
        }
        ShowSiblingTypes(SelectedIndex(mReference) >= kSiblingLayout);
    }
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE"));
    return 1;
}

} // namespace ZEK
