// The modal dialog in which the editor adds or edits one create parameter of
// a control: its name (upper case, among the known parameter names or typed),
// its type and its value, entered in the control that suits the type (a
// true/false box, a whole-number box, a real-number box or a text box). Built
// from the editor skin's "dialogAddEditCreateParam"; the caller prefills it
// for an edit (SetParam: the type is then fixed), runs it and reads the
// result (GetParam). It changes no model object.
#pragma once

#include "ZEKFramework/Controls/SkinEditor/IdEntryDialog.h"

#include <cstdint>

namespace ZEK {

class LComboBox;
class LNumericUpDown;
class LTextBox;

class LAddEditCreateParamEntryDlg : public LIdEntryDialog<LAddEditCreateParamEntryDlg> {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogAddEditCreateParam";

    LAddEditCreateParamEntryDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAddEditCreateParamEntryDlg() override;

    // Finds the six children, offers the known parameter names, fills the
    // type box with the four type names, gives both number boxes the 32-bit
    // range (the real one 4 decimal places) and the value 0, binds the
    // handlers and selects the type Boolean. 0 (the dialog's result when the
    // handler cannot be made).
    ZEKRESULT Initialize() override;

    // Edit mode: the title from "LABEL_EDIT_CREATE_PARAM"; E_FAIL for an empty
    // name or a type outside 0..3 (after the title); else puts the value into
    // the type's control, selects the type and disables the type box,
    // selects the name (added as a row when unknown) and returns 0.
    ZEKRESULT SetParam(const WString& name, const WString& value, std::int32_t type);
    // The name, the value text of the selected type ("True"/"False", "%d",
    // "%f" or the text as typed) and the type code: 0; E_FAIL without a name
    // box, with an empty name or with no type selected (outs unchanged).
    ZEKRESULT GetParam(WString& name, WString& value, std::int32_t& type) const;

    // "NID_SELECTION_CHANGE" of the type box: shows the selected type's value
    // control and hides the other three. 1.
    ZEKRESULT OnTypeSelectionNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The value control of a type code; null outside 0..3.
    LControl* ValueControl(std::int32_t type) const;
    static void SetBoxValue(LNumericUpDown* box, double value);

    RCPtr<LTextBox> mTextValueBox;
    RCPtr<LComboBox> mBooleanValueBox;
    RCPtr<LNumericUpDown> mIntegerBox;
    RCPtr<LNumericUpDown> mRealBox;
    RCPtr<LComboBox> mTypeBox;
};

} // namespace ZEK
