// The modal dialog that asks for the name and the suffixes of an application
// skin: empty for a new skin, filled from an existing one to rename it. The
// suffixes are edited as one text, separated by ".". The dialog only reports
// the name; the caller changes the model.
//
// OK is refused (through the cancel flag of "NID_DIALOG_CLOSING") while the
// name is empty, while the name or a suffix is no safe file-name part (skin
// files are named after them), while the name is the editor's own skin's
// ("Framework.Skinning", whose file the export writes apart) or while there
// are more suffixes than the skin files' look-up weighs. The dialog's
// refusal line says why as soon as a text typed is refused (an empty name
// once OK is refused), and a refused OK leaves the keyboard in the box that
// holds the refused text.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

// Suffixes as one text: "." between two suffixes. Split keeps an empty piece
// before a "." (".a" gives "" and "a", "a..b" three pieces) and drops an
// empty last one ("a." gives "a"). Returns 0.
ZEKRESULT SplitSkinSuffixes(const WString& text, WStringArray& suffixes);
WString JoinSkinSuffixes(const WStringArray& suffixes);

class LAddEditAppSkinDlg : public LHandledControl<LAddEditAppSkinDlg, LDialog> {
public:
    LAddEditAppSkinDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAddEditAppSkinDlg() override;

    // Finds the two text boxes and listens to its own "NID_DIALOG_CLOSING";
    // 0, or the base's result when the handler cannot be made.
    ZEKRESULT Initialize() override;

    // Keeps a copy of names. Add mode (index < 0): E_FAIL, nothing else
    // changes. Edit mode: the title becomes "LABEL_EDIT_SKIN_DIALOG" of the
    // dialog's string table; E_FAIL for an index past the names, else the
    // boxes show that skin's name and suffixes and 0.
    ZEKRESULT SetSkinNames(const Array<AppSkinName>& names, std::int32_t index);
    // The name and suffixes typed: 0, or E_FAIL (out unchanged) for an empty
    // name or a missing box.
    ZEKRESULT GetAppSkinName(AppSkinName& out) const;
    // Whether OK may close the dialog with the text in the boxes.
    bool IsAcceptable() const;
    // Why OK may not close the dialog with the text in the boxes (the first
    // rule broken); empty when it may.
    WString DescribeRefusal() const;

    // "NID_DIALOG_CLOSING": an OK that is not acceptable is cancelled, says
    // why and leaves the keyboard in the refused box; 1.
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_TEXTBOX_TEXT_CHANGE" of either box: the refusal line says what
    // the texts break, an empty name aside; 1.
    ZEKRESULT OnTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                           const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    // The first rule the texts break (an empty name only with emptyName)
    // and the box that holds what breaks it; empty and null when none.
    WString FindRefusal(bool emptyName, LTextBox** field) const;

    RCPtr<LTextBox> mNameBox;
    RCPtr<LTextBox> mSuffixBox;
    Array<AppSkinName> mSkinNames;
};

} // namespace ZEK
