/*
 * Runs a rename prompt around one test, IsAcceptableName: it decides whether OK is enabled while
 * text is typed, whether an OK may close the dialog, and whether the getters report success.
 * Initialize binds the children and the two notifications; SetupForRename then supplies the kind,
 * the present name and the taken names, and judges the typed text again because the rules have
 * changed. Children that are not found are skipped through null checks. The title depends on the
 * root window, the kind and the branch button, so it is worked out again when one of these is set.
 */
#include "ZEKFramework/Controls/SkinEditor/RenameSkinDlg.h"

#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

namespace {

using EditPanel::FindChildAs;

} // namespace

LRenameSkinDlg::LRenameSkinDlg(const ConstRCPtr<LControl>& parent, const WString& name) : LHandledControl(parent, name)
{
}

LRenameSkinDlg::~LRenameSkinDlg() = default;

ZEKRESULT LRenameSkinDlg::Initialize()
{
    const ZEKRESULT result = LDialog::Initialize();
    if (FAILED(result)) {
        return result;
    }
    // The handler has to exist before the registrations below, which go through
    // GetNotificationHandler().
    CreateNotificationHandler();
    mCurrentNameBox = FindChildAs<LTextBox>(this, u"textBoxCurrentSkinName");
    if (mCurrentNameBox) {
        mCurrentNameBox->SetReadOnly(true);
    }
    mNewNameBox = FindChildAs<LTextBox>(this, u"textBoxNewSkinName");
    if (mNewNameBox) {
        GetNotificationHandler()->RegisterForNotification(&LRenameSkinDlg::OnNewNameTextChange,
                                                          ConstRCPtr<LNotificationDistributor>(mNewNameBox.Get()),
                                                          u"NID_TEXTBOX_TEXT_CHANGE");
    }
    mRenameAllButton = FindChildAs<LButton>(this, u"buttonRenameAllInstances");
    mBranchButton = FindChildAs<LButton>(this, u"buttonBranchToNewSkin");
    mBranchAndRevertButton = FindChildAs<LButton>(this, u"buttonBranchAndRevertAllOthers");
    if (mRenameAllButton) {
        // Agrees with GetNewNameAndMode, which also falls back to kModeRenameAll when neither
        // branch button is on.
        mRenameAllButton->SetOn(true);
    }
    mOKButton = FindChildAs<LButton>(this, u"buttonOK");
    if (mOKButton) {
        mOKButton->SetEnabled(false);
    }
    GetNotificationHandler()->RegisterForNotification(
        &LRenameSkinDlg::OnDialogClosing, ConstRCPtr<LNotificationDistributor>(this), u"NID_DIALOG_CLOSING");
    return S_OK;
}

ZEKRESULT LRenameSkinDlg::ProcessRootWindowAquired()
{
    // UpdateTitle does nothing before there is a root window, so a title asked for earlier by
    // SetupForRename takes effect here.
    UpdateTitle();
    return LDialog::ProcessRootWindowAquired();
}

void LRenameSkinDlg::UpdateTitle()
{
    if (!GetRootWindow()) {
        return;
    }
    // Visibility alone is not enough: a visible button laid out with width 0 counts as not shown,
    // and the title is then "Rename " and the kind.
    const bool branchShown = mBranchButton && mBranchButton->IsVisible() && mBranchButton->GetRect().width > 0 &&
                             mBranchButton->GetRect().height > 0;
    // SetText of a window's root control is the window's title too.
    SetText(branchShown ? WString(u"Rename/Branch Skin") : WString(u"Rename ") + mKind);
}

ZEKRESULT LRenameSkinDlg::SetupForRename(const WString& kind, const WString& currentName, const WStringArray& names)
{
    ShowModeButtons(false);
    mKind = kind;
    mCurrentName = currentName;
    // The caller may pass back the array that GetExistingNames() returned; copying it onto itself
    // is avoided.
    if (&names != &mExistingNames) {
        mExistingNames = names;
    }
    UpdateTitle();
    // OK follows the new rules for the text already typed.
    OnNewNameTextChange(nullptr, nullptr);
    // Without a current-name box this is E_FAIL, yet the kind, the names and the state of OK are
    // already in place.
    return mCurrentNameBox ? mCurrentNameBox->SetTextIfChanged(currentName) : E_FAIL;
}

void LRenameSkinDlg::ShowModeButtons(bool show)
{
    for (const RCPtr<LButton>& button : {mRenameAllButton, mBranchButton, mBranchAndRevertButton}) {
        if (button) {
            button->SetVisible(show);
        }
    }
    UpdateTitle();
}

WString LRenameSkinDlg::GetNewNameText() const
{
    return mNewNameBox ? mNewNameBox->GetText() : WString();
}

// A linear search; the index is that of the first match, and callers here only test it for being
// negative.
std::int32_t LRenameSkinDlg::FindExistingName(const WString& text) const
{
    for (std::uint32_t i = 0; i < mExistingNames.GetCount(); ++i) {
        if (mExistingNames.ItemAt(i)->IsEqual(text)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The empty test must come first, since GetAt(0) needs a first character.
bool LRenameSkinDlg::IsAcceptableName(const WString& text) const
{
    // Generated names begin "*"; a person's name never does.
    return !text.IsEmpty() && text.GetAt(0) != u'*' && SkinUtils::IsValidNamePart(text) && FindExistingName(text) < 0;
}

// Tests the same rules as IsAcceptableName, one at a time, so that the first one broken is named.
// The two must be changed together, or OK could be disabled with no reason shown.
WString LRenameSkinDlg::DescribeRefusal(const WString& text) const
{
    if (text.IsEmpty()) {
        return WString(u"Type the new name.");
    }
    if (text.GetAt(0) == u'*') {
        return WString(u"A name cannot begin with \"*\": the names the editor makes do.");
    }
    if (const WString unsafe = EntryDialogRules::DescribeUnsafeName(WString(u"The name"), text); !unsafe.IsEmpty()) {
        return unsafe;
    }
    if (FindExistingName(text) >= 0) {
        // Reached only when the name is in the list, so retyping the present name gets its own
        // wording instead of the one about a duplicate.
        if (text == mCurrentName) {
            return WString(u"That is the present name: type another.");
        }
        // "Control Class" reads "a control class" in a sentence.
        return FormatEditorText(WString(u"A %s named \"%s\" is there already: each needs a name of its own."),
                                {mKind.IsEmpty() ? WString(u"item") : mKind.ToLower(), text});
    }
    return WString();
}

ZEKRESULT LRenameSkinDlg::GetNewNameAndMode(WString& name, std::int32_t& mode) const
{
    mode = kModeRenameAll;
    // The branch button is asked first and wins if both are on. The mode is written before the
    // name is judged, so it is set even on E_FAIL.
    if (mBranchButton && mBranchButton->IsOn()) {
        mode = kModeBranch;
    } else if (mBranchAndRevertButton && mBranchAndRevertButton->IsOn()) {
        mode = kModeBranchAndRevert;
    }
    const WString text = GetNewNameText();
    if (!IsAcceptableName(text)) {
        return E_FAIL;
    }
    name = text;
    return S_OK;
}

ZEKRESULT LRenameSkinDlg::ValidateNewName(WString& name) const
{
    name = GetNewNameText();
    return IsAcceptableName(name) ? S_OK : E_FAIL;
}

ZEKRESULT LRenameSkinDlg::OnNewNameTextChange(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&)
{
    const WString text = GetNewNameText();
    if (mOKButton) {
        mOKButton->SetEnabled(IsAcceptableName(text));
    }
    // Nothing typed yet is no refusal to speak of.
    EntryDialogRules::ShowRefusal(*this, text.IsEmpty() ? WString() : DescribeRefusal(text));
    return 1;
}

ZEKRESULT LRenameSkinDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Cancel and other results close without a check, and without a notification there is nothing
    // to carry the refusal.
    if (GetDialogResult() != kResultOK || !notificationRCPtr) {
        return 0;
    }
    if (const WString text = GetNewNameText(); !IsAcceptableName(text)) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, DescribeRefusal(text), mNewNameBox.Get());
    }
    return 0;
}

} // namespace ZEK
