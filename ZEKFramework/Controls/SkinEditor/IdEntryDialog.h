// The base of the editor's small entry dialogs whose entry has an id chosen
// among the known ids or typed (a string-table entry, a create parameter):
// the id box offers the known ids and takes a typed one as a row, a typed id
// is taken in upper case, and OK is refused while the id is empty, with a
// line in the dialog that says so and the keyboard back in the id box.
#pragma once

#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/EntryDialogRules.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

template <class Self>
class LIdEntryDialog : public LHandledControl<Self, LDialog> {
public:
    using LHandledControl<Self, LDialog>::LHandledControl;
    ~LIdEntryDialog() override { mIdBox = nullptr; }

    // "NID_TEXTBOX_VALIDATING" of the id box: the id is taken in upper case. 1.
    ZEKRESULT OnIdValidatingNotification(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notificationRCPtr)
    {
        EntryDialogRules::UpperCaseProposedText(notificationRCPtr);
        return 1;
    }
    // "NID_TEXTBOX_TEXT_CHANGE" of the id box: a refusal said before no
    // longer holds. 1.
    ZEKRESULT OnIdTextChangeNotification(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
    {
        EntryDialogRules::ShowRefusal(*this, WString());
        return 1;
    }
    // "NID_DIALOG_CLOSING" of the dialog: OK with an empty id stays open,
    // says why and gives the id box the keyboard. 1.
    ZEKRESULT OnDialogClosingNotification(const ConstRCPtr<LNotificationDistributor>&,
                                          const ConstRCPtr<LNotification>& notificationRCPtr)
    {
        EntryDialogRules::RefuseOkWithoutText(*this, mIdBox.Get(), notificationRCPtr, WString(mMissingIdReason));
        return 1;
    }

protected:
    // The dialog's own Initialize (its result is not acted on), the handler,
    // the id box idBoxName offering ids, and the bindings of the handlers
    // above; missingIdReason is what the dialog says to an OK without an id.
    void InitializeIdEntry(const WChar* idBoxName, const WStringArray& ids, const WChar* missingIdReason)
    {
        LDialog::Initialize();
        mMissingIdReason = missingIdReason;
        auto& handler = this->CreateNotificationHandler();
        mIdBox = RCPtr<LComboBox>::Downcast(this->GetChild(idBoxName));
        if (mIdBox) {
            if (mIdBox->HasTextBox()) {
                mIdBox->SetAddTypedText(true);
            }
            mIdBox->SetItemsFromStrings(ids);
            handler.RegisterForNotification(&Self::OnIdValidatingNotification,
                                            ConstRCPtr<LNotificationDistributor>(mIdBox.Get()),
                                            u"NID_TEXTBOX_VALIDATING");
            handler.RegisterForNotification(&Self::OnIdTextChangeNotification,
                                            ConstRCPtr<LNotificationDistributor>(mIdBox.Get()),
                                            u"NID_TEXTBOX_TEXT_CHANGE");
        }
        handler.RegisterForNotification(&Self::OnDialogClosingNotification, ConstRCPtr<LNotificationDistributor>(this),
                                        u"NID_DIALOG_CLOSING");
    }

    RCPtr<LComboBox> mIdBox;

private:
    const WChar* mMissingIdReason = u"";
};

} // namespace ZEK
