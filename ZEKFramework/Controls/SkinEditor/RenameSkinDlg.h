// The modal dialog that asks for a new name of a named item of the skin model
// (a skin, a control class, a look, a visual part or a non-client list) and
// refuses names that are taken or that are no plain file-name part. For a
// skin it also offers three modes, one button each: rename all instances (0),
// branch to a new skin (1), branch and revert all others (2). The dialog only
// reports the name and the mode; the caller changes the model.
//
// OK is enabled only while the new name is acceptable: not empty, not
// beginning with "*", safe as a file-name part and not equal (case-sensitive)
// to one of the existing names. The dialog's refusal line says which rule a
// name typed breaks while OK is disabled for it. An OK that arrives otherwise
// (a program) is refused through the cancel flag of "NID_DIALOG_CLOSING",
// with the keyboard left in the new-name box.
#pragma once

#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

class LRenameSkinDlg : public LHandledControl<LRenameSkinDlg, LDialog> {
public:
    static constexpr std::int32_t kModeRenameAll = 0;
    static constexpr std::int32_t kModeBranch = 1;
    static constexpr std::int32_t kModeBranchAndRevert = 2;

    LRenameSkinDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LRenameSkinDlg() override;

    // Finds the children: the current-name box read-only, the first mode
    // button on, OK disabled. The base's negative result at once; else 0.
    ZEKRESULT Initialize() override;
    // Sets the title, then the base's.
    ZEKRESULT ProcessRootWindowAquired() override;

    // Hides the mode buttons, keeps kind and a copy of names, shows
    // currentName; the result of setting the current-name text.
    ZEKRESULT SetupForRename(const WString& kind, const WString& currentName, const WStringArray& names);
    void ShowModeButtons(bool show);
    // mode: 1 with the branch button on, else 2 with the branch-and-revert
    // button on, else 0; always set. name: the new name when it is acceptable
    // (0); E_FAIL otherwise, name unchanged.
    ZEKRESULT GetNewNameAndMode(WString& name, std::int32_t& mode) const;
    // name: the new-name text, always; 0 when it is acceptable, else E_FAIL.
    ZEKRESULT ValidateNewName(WString& name) const;
    // The index of the first existing name equal to text (case-sensitive);
    // -1 when none.
    std::int32_t FindExistingName(const WString& text) const;
    // Whether text may become the item's new name.
    bool IsAcceptableName(const WString& text) const;
    // Why text may not become the item's new name; empty when it may.
    WString DescribeRefusal(const WString& text) const;

    const WString& GetKind() const { return mKind; }
    const WStringArray& GetExistingNames() const { return mExistingNames; }

    // "NID_TEXTBOX_TEXT_CHANGE" of the new-name box: OK follows whether the
    // text is acceptable, and the refusal line says why not (nothing for an
    // empty text); 1.
    ZEKRESULT OnNewNameTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                  const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_DIALOG_CLOSING": an OK with a name that is not acceptable is
    // cancelled; 0 so that other listeners hear it too.
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    WString GetNewNameText() const;
    // "Rename/Branch Skin" while the branch button shows, else "Rename "
    // and the kind.
    void UpdateTitle();

    RCPtr<LTextBox> mCurrentNameBox;
    RCPtr<LTextBox> mNewNameBox;
    RCPtr<LButton> mRenameAllButton;
    RCPtr<LButton> mBranchButton;
    RCPtr<LButton> mBranchAndRevertButton;
    RCPtr<LButton> mOKButton;
    WString mKind;
    WString mCurrentName;
    WStringArray mExistingNames;
};

} // namespace ZEK
