/*
 * Keeps four value controls side by side, one for each parameter type, and shows the one that
 * belongs to the chosen type. The type code ties everything together: it is the row index in the
 * type box, the key of ValueControl and the switch value in SetParam and GetParam. Initialize has
 * to run first, because it finds the children the other methods work on. SetParam then writes a
 * value into the control of its type, and GetParam turns the content of the selected type's
 * control back into text.
 */
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"

#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

#include <cmath>
#include <string>

namespace ZEK {

namespace {

// A double holds both ends exactly, so the limits reach the number boxes without rounding.
constexpr double kNumberMinimum = -2147483648.0;
constexpr double kNumberMaximum = 2147483647.0;
// Type codes run from 0 to 3 and double as row indexes. A further type needs a larger count and
// its own case in ValueControl, SetParam and GetParam.
constexpr std::int32_t kTypeCount = 4;

} // namespace

LAddEditCreateParamEntryDlg::LAddEditCreateParamEntryDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LIdEntryDialog(parent, name)
{
}

LAddEditCreateParamEntryDlg::~LAddEditCreateParamEntryDlg()
{
    mTypeBox = nullptr;
    mRealBox = nullptr;
    mIntegerBox = nullptr;
    mBooleanValueBox = nullptr;
    mTextValueBox = nullptr;
}

ZEKRESULT LAddEditCreateParamEntryDlg::Initialize()
{
    InitializeIdEntry(u"comboTextBoxParamID", LCreateParamTable::GetParamNames(),
                      u"Type or choose a name for the parameter.");
    mTextValueBox = RCPtr<LTextBox>::Downcast(GetChild(u"textBoxParamValue"));
    mBooleanValueBox = RCPtr<LComboBox>::Downcast(GetChild(u"comboBoxParamValue"));
    mIntegerBox = RCPtr<LNumericUpDown>::Downcast(GetChild(u"numericUpDownParamValueInt"));
    mRealBox = RCPtr<LNumericUpDown>::Downcast(GetChild(u"numericUpDownParamValueReal"));
    mTypeBox = RCPtr<LComboBox>::Downcast(GetChild(u"comboBoxCreateParamType"));

    // The rows are made first and get their names afterwards, so that row number and type code are
    // equal by construction.
    if (mTypeBox && SUCCEEDED(mTypeBox->SetItemCount(kTypeCount))) {
        const RCPtr<LListBox> rows = mTypeBox->GetListBox();
        for (std::int32_t type = 0; type < kTypeCount; ++type) {
            WString typeName;
            if (rows && SUCCEEDED(LCreateParamTable::TypeToString(type, typeName))) {
                rows->SetItemData(type, LStringableString::Create(typeName));
                // The name goes straight into the list's row, not through the combo box, so the
                // box's own text is set as well when that row is already the selected one.
                if (mTypeBox->GetSelectedIndex() == type) {
                    mTypeBox->SetText(typeName);
                }
            }
        }
    }
    if (mRealBox) {
        // The range is set before the value, because SetBoxValue converts the value to the box's
        // normalized scale.
        mRealBox->SetValueRange(kNumberMinimum, kNumberMaximum, 0);
        mRealBox->SetDecimalPlaces(4);
        SetBoxValue(mRealBox.Get(), 0.0);
    }
    if (mIntegerBox) {
        mIntegerBox->SetValueRange(kNumberMinimum, kNumberMaximum, 0);
        SetBoxValue(mIntegerBox.Get(), 0.0);
    }

    if (mTypeBox) {
        GetNotificationHandler()->RegisterForNotification(&LAddEditCreateParamEntryDlg::OnTypeSelectionNotification,
                                                          ConstRCPtr<LNotificationDistributor>(mTypeBox.Get()),
                                                          u"NID_SELECTION_CHANGE");
    }
    if (mTypeBox) {
        // The handler does not hear the dialog's children before the
        // dialog is created: show the type's value control here.
        mTypeBox->SetSelectedIndex(LCreateParamTable::kBoolean);
        // The type box is passed as the sender because the handler ignores any other one. The null
        // notification is fine, since the handler does not read it.
        OnTypeSelectionNotification(ConstRCPtr<LNotificationDistributor>(mTypeBox.Get()), nullptr);
    }
    return S_OK;
}

// The pointer is borrowed from the members, which keep the reference. It is also null for a valid
// code whose child was not found, so callers test it.
LControl* LAddEditCreateParamEntryDlg::ValueControl(std::int32_t type) const
{
    switch (type) {
    case LCreateParamTable::kBoolean:
        return mBooleanValueBox.Get();
    case LCreateParamTable::kInteger:
        return mIntegerBox.Get();
    case LCreateParamTable::kReal:
        return mRealBox.Get();
    case LCreateParamTable::kString:
        return mTextValueBox.Get();
    default:
        return nullptr;
    }
}

// Accepts null, so callers can pass a member's raw pointer without testing it first.
void LAddEditCreateParamEntryDlg::SetBoxValue(LNumericUpDown* box, double value)
{
    if (box) {
        box->SetNormalizedValue(box->ValueToNormalized(value));
    }
}

ZEKRESULT LAddEditCreateParamEntryDlg::OnTypeSelectionNotification(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const ConstRCPtr<LNotification>&)
{
    if (!mTypeBox || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(mTypeBox.Get())) {
        return 1;
    }
    const std::int32_t type = mTypeBox->GetSelectedIndex();
    // Without a valid selection the controls keep their present visibility, rather than all four
    // being hidden.
    if (type < 0 || type >= kTypeCount) {
        return 1;
    }
    for (std::int32_t other = 0; other < kTypeCount; ++other) {
        if (LControl* control = ValueControl(other)) {
            control->SetVisible(other == type);
        }
    }
    return 1;
}

ZEKRESULT LAddEditCreateParamEntryDlg::SetParam(const WString& name, const WString& value, std::int32_t type)
{
    SetText(GetStringTableText(u"LABEL_EDIT_CREATE_PARAM"));
    // Tested before any control is written, so a refused call leaves name, type and value as they
    // were.
    if (name.IsEmpty() || type < 0 || type >= kTypeCount) {
        return E_FAIL;
    }
    switch (type) {
    case LCreateParamTable::kBoolean:
        if (mBooleanValueBox) {
            // The comparison ignores letter case: "true" and "TRUE" select row 1, while other
            // text, the empty one included, selects row 0.
            mBooleanValueBox->SetSelectedIndex(value.ToUpper() == WString(u"TRUE") ? 1 : 0);
        }
        break;
    case LCreateParamTable::kInteger:
        SetBoxValue(mIntegerBox.Get(), value.ToInt());
        break;
    case LCreateParamTable::kReal:
        SetBoxValue(mRealBox.Get(), value.ToDouble());
        break;
    default:
        if (mTextValueBox) {
            mTextValueBox->SetText(value);
        }
        break;
    }
    if (mTypeBox) {
        mTypeBox->SetSelectedIndex(type);
        // GetParam reads the control of the selected type, so locking the box keeps the edited
        // value and its type together.
        mTypeBox->SetEnabled(false);
    }
    if (mIdBox) {
        EntryDialogRules::SelectOrAppendRow(*mIdBox, name);
    }
    return S_OK;
}

ZEKRESULT LAddEditCreateParamEntryDlg::GetParam(WString& name, WString& value, std::int32_t& type) const
{
    if (!mIdBox || mIdBox->GetText().IsEmpty()) {
        return E_FAIL;
    }
    // Without a type box the index is -1, which ends in the default case and fails like a missing
    // selection.
    const std::int32_t selected = mTypeBox ? mTypeBox->GetSelectedIndex() : -1;
    WString text;
    switch (selected) {
    case LCreateParamTable::kBoolean:
        text = WString(mBooleanValueBox && mBooleanValueBox->GetSelectedIndex() != 0 ? u"True" : u"False");
        break;
    case LCreateParamTable::kInteger: {
        // The box holds a double, so it is rounded to the nearest whole number, halves away from
        // zero: 2.5 gives 3 and -2.5 gives -3.
        const long long whole = mIntegerBox ? std::llround(mIntegerBox->GetValue()) : 0;
        text = WString(std::to_string(whole).c_str());
        break;
    }
    case LCreateParamTable::kReal:
        text = WString(mRealBox ? mRealBox->GetValue() : 0.0, 6);
        break;
    case LCreateParamTable::kString:
        text = mTextValueBox ? mTextValueBox->GetText() : WString();
        break;
    default:
        return E_FAIL;
    }
    // The value is gathered in a local text first, so the caller's variables are written only
    // after the last failing return.
    name = mIdBox->GetText();
    value = text;
    type = selected;
    return S_OK;
}

} // namespace ZEK
