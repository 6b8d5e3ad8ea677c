/*
 * Edits the name and suffixes of an application skin as two texts and decides whether OK may close
 * the dialog. The suffix list is joined with "." to fill its box and split again whenever it is
 * read, so the boxes hold the working state and the skin list is only a copy to fill them from.
 * The rules sit in one search for the first one broken, which the acceptance queries, the typing
 * handler and the closing handler share, so they cannot disagree. Initialize has to run first:
 * until it has found the boxes, nothing can be filled in or read.
 */
#include "ZEKFramework/Controls/SkinEditor/AddEditAppSkinDlg.h"

#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Notification/Notification.h"

namespace ZEK {

// Replaces what suffixes held. A piece is added when its "." is met, which is why empty pieces
// survive in the middle, while the text after the last "." is added only if it is not empty: ""
// gives no suffix and "." gives one empty suffix.
ZEKRESULT SplitSkinSuffixes(const WString& text, WStringArray& suffixes)
{
    suffixes.Clear();
    std::u16string piece;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WChar c = text.GetAt(i);
        if (c == u'.') {
            suffixes.Add(WString(piece.c_str()));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        suffixes.Add(WString(piece.c_str()));
    }
    return S_OK;
}

// Not an exact inverse of the split when the last suffix is empty: "a" and "" join to "a.", which
// splits to "a" alone.
WString JoinSkinSuffixes(const WStringArray& suffixes)
{
    WString text;
    for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
        if (i > 0) {
            text += WString(u".");
        }
        text += *suffixes.ItemAt(i);
    }
    return text;
}

LAddEditAppSkinDlg::LAddEditAppSkinDlg(const ConstRCPtr<LControl>& parent, const WString& name)
    : LHandledControl(parent, name)
{
}

LAddEditAppSkinDlg::~LAddEditAppSkinDlg() = default;

ZEKRESULT LAddEditAppSkinDlg::Initialize()
{
    const ZEKRESULT result = LDialog::Initialize();
    // The handler has to exist before the registrations below, which go through it.
    CreateNotificationHandler();
    mNameBox = RCPtr<LTextBox>::Downcast(GetChild(WString(u"textBoxSkinName")));
    mSuffixBox = RCPtr<LTextBox>::Downcast(GetChild(WString(u"textBoxSkinSuffixes")));
    for (const RCPtr<LTextBox>& box : {mNameBox, mSuffixBox}) {
        if (box) {
            GetNotificationHandler()->RegisterForNotification(&LAddEditAppSkinDlg::OnTextChange,
                                                              ConstRCPtr<LNotificationDistributor>(box.Get()),
                                                              u"NID_TEXTBOX_TEXT_CHANGE");
        }
    }
    if (FAILED(GetNotificationHandler()->RegisterForNotification(
            &LAddEditAppSkinDlg::OnDialogClosing, ConstRCPtr<LNotificationDistributor>(this), u"NID_DIALOG_CLOSING"))) {
        return result;
    }
    return S_OK;
}

ZEKRESULT LAddEditAppSkinDlg::SetSkinNames(const Array<AppSkinName>& names, std::int32_t index)
{
    if (&names != &mSkinNames) {
        mSkinNames = names;
    }
    if (index < 0) {
        return E_FAIL;
    }
    WString title;
    if (const ConstRCPtr<LStringTable> table = GetStringTable()) {
        table->GetString(u"LABEL_EDIT_SKIN_DIALOG", title);
    }
    SetText(title);
    // The title is already the edit title when a too large index fails here. Negative values have
    // returned above, so the cast cannot wrap; with three names, index 3 is the first one refused.
    if (static_cast<std::uint32_t>(index) >= mSkinNames.GetCount()) {
        return E_FAIL;
    }
    const AppSkinName& skin = *mSkinNames.GetAt(static_cast<std::uint32_t>(index));
    if (mNameBox) {
        mNameBox->SetTextIfChanged(skin.name);
    }
    if (mSuffixBox) {
        mSuffixBox->SetTextIfChanged(JoinSkinSuffixes(skin.suffixes));
    }
    return S_OK;
}

// Tests only for a missing box and an empty name; the other rules are in FindRefusal. out is
// written after the last test, so a failure leaves it whole.
ZEKRESULT LAddEditAppSkinDlg::GetAppSkinName(AppSkinName& out) const
{
    if (!mNameBox || !mSuffixBox) {
        return E_FAIL;
    }
    const WString name = mNameBox->GetText();
    if (name.IsEmpty()) {
        return E_FAIL;
    }
    WStringArray suffixes;
    SplitSkinSuffixes(mSuffixBox->GetText(), suffixes);
    out.name = name;
    out.suffixes = suffixes;
    return S_OK;
}

bool LAddEditAppSkinDlg::IsAcceptable() const
{
    return DescribeRefusal().IsEmpty();
}

WString LAddEditAppSkinDlg::DescribeRefusal() const
{
    return FindRefusal(true, nullptr);
}

// Tests the name before the suffixes and stops at the first rule broken. field may be null;
// otherwise it is cleared first, so it names a box only together with a reason. A missing box
// gives no reason at all.
WString LAddEditAppSkinDlg::FindRefusal(bool emptyName, LTextBox** field) const
{
    if (field) {
        *field = nullptr;
    }
    if (!mNameBox || !mSuffixBox) {
        return WString();
    }
    const auto refuse = [field](LTextBox* box, const WString& reason) {
        if (field) {
            *field = box;
        }
        return reason;
    };
    const WString name = mNameBox->GetText();
    // With emptyName false, an empty name skips the other name rules and the suffixes are still
    // tested.
    if (name.IsEmpty()) {
        if (emptyName) {
            return refuse(mNameBox.Get(), WString(u"Type a name for the skin."));
        }
    } else if (const WString unsafe = EntryDialogRules::DescribeUnsafeName(WString(u"The skin name"), name);
               !unsafe.IsEmpty()) {
        return refuse(mNameBox.Get(), unsafe);
    } else if (name == WString(LAppSkin::kFrameworkSkinningName)) {
        // The export writes a skin of that name to the editor skin's file.
        return refuse(mNameBox.Get(), WString(u"\"Framework.Skinning\" is the name of the editor's own skin."));
    }
    WStringArray suffixes;
    SplitSkinSuffixes(mSuffixBox->GetText(), suffixes);
    // Empty pieces count too: "a..b" weighs as three suffixes.
    if (suffixes.GetCount() > SkinUtils::kMaxSuffixCount) {
        return refuse(mSuffixBox.Get(), FormatEditorText(WString(u"A skin takes at most %u suffixes."),
                                                         {static_cast<std::uint32_t>(SkinUtils::kMaxSuffixCount)}));
    }
    for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
        // An empty suffix is allowed: it names no file of its own.
        const WString unsafe = EntryDialogRules::DescribeUnsafeName(WString(u"A suffix"), *suffixes.ItemAt(i));
        if (!unsafe.IsEmpty()) {
            return refuse(mSuffixBox.Get(), unsafe);
        }
    }
    return WString();
}

ZEKRESULT LAddEditAppSkinDlg::OnDialogClosing(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Closing in another way than with OK passes untouched, whatever the boxes hold.
    if (!EntryDialogRules::IsClosingWithOk(*this, notificationRCPtr)) {
        return 1;
    }
    LTextBox* field = nullptr;
    if (const WString reason = FindRefusal(true, &field); !reason.IsEmpty()) {
        EntryDialogRules::RefuseOk(*this, notificationRCPtr, reason, field);
    }
    return 1;
}

ZEKRESULT LAddEditAppSkinDlg::OnTextChange(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>&)
{
    // Passes false so that a name box still empty, or just cleared, brings no complaint while the
    // person types. The result is handed on even when it is empty, so the line follows the texts
    // in both directions.
    EntryDialogRules::ShowRefusal(*this, FindRefusal(false, nullptr));
    return 1;
}

} // namespace ZEK
