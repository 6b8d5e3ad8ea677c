// The modal dialog that asks for the three things that define a child
// control in a skin: its class (among the registered classes, or typed), its
// name (ASCII letters and digits, none of the caller's existing names in any
// letter case) and its skin (among the skins known for the class). Built from
// the editor skin's "dialogAddEditChildControl"; the caller first tells it
// which skins are its own side's (SetOwnSkins), for an edit sets the class and
// name and then the skin, in both modes the existing names, runs it and reads
// class, name and skin back. It changes no model object.
//
// Told its own side's skins and the other side's, the dialog lists the
// classes that have own skins first and the others after; a class's own
// skins come first too, then those no side wears, then the other side's
// alone, each with a note ("Box (editor skin)"), and the own skin "Std"
// (else the first own one) is chosen for the person; with no own skin of
// the class none is chosen, so that another skin is taken only when the
// person picks it. Its refusal line says why OK is disabled or refused, and a
// refused OK leaves the keyboard in the field to be filled.
#pragma once

#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <map>
#include <optional>
#include <set>

namespace ZEK {

class LComboBox;
class LListBox;
class LTextBox;

class LAddEditControlDlg : public LHandledControl<LAddEditControlDlg, LDialog> {
public:
    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogAddEditChildControl";

    LAddEditControlDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LAddEditControlDlg() override;

    // Finds "comboTextBoxControlClassName", "textBoxControlName" and
    // "listBoxSkinName", limits the name to letters and digits, lists every
    // registered class, binds the handlers, selects the first class (its
    // skins listed) and disables OK until a name is given. 0 (the dialog's
    // result when the handler cannot be made).
    ZEKRESULT Initialize() override;

    // The skins of each class that the side the control is made for has
    // (the application's own, or the editor's own skin's): class name, then
    // skin names.
    using OwnSkins = std::map<WString, std::set<WString>>;

    // Refills the skin list with the skins registered for className: without
    // the sides' skins every one, the first selected; with them, the class's
    // own skins, the skins no side wears and the other side's alone with
    // othersNote, "Std" or the first own one selected (none without one).
    // The result of filling the list.
    virtual ZEKRESULT FillSkinList(const WString& className);
    // Keeps own, the other side's skins and othersNote (" (editor skin)"),
    // lists the classes that have own skins first, selects the first class
    // and lists its skins. 0.
    ZEKRESULT SetOwnSkins(const OwnSkins& own, const OwnSkins& others, const WString& othersNote);
    // A copy of the names the control may not take. 0.
    ZEKRESULT SetExistingNames(const WStringArray& names);
    // Edit mode: the title from "LABEL_EDIT_CHILD_DIALOG"; E_FAIL when either
    // text is empty (after the title); else selects the class (added as a
    // row when it is not listed), sets the name and returns 0.
    ZEKRESULT SetClassAndName(const WString& className, const WString& controlName);
    // When the selected class is one of classes (an addition does not offer
    // its parent's own class first), selects the first listed class that is
    // none of them and lists its skins: 0, or 1 when no listed class is left.
    ZEKRESULT AvoidClasses(const WStringArray& classes);
    // 1 for an empty name (nothing selected); 0 when the skin row of that
    // name is selected; E_FAIL when none has it (the first row is selected).
    ZEKRESULT SelectSkin(const WString& skinName);
    // The skin name of row of the skin list (its text without a note); empty
    // for no such row.
    WString GetSkinNameOfRow(std::int32_t row) const;
    // 0 with both texts; E_FAIL when either is empty or there is no class box
    // (outs unchanged).
    ZEKRESULT GetClassAndName(WString& className, WString& controlName) const;
    // The selected skin row's text, empty without one: 0, or 1 when empty.
    ZEKRESULT GetSelectedSkinName(WString& skinName) const;

    // "NID_DIALOG_CLOSING": OK without class, without name, with a name
    // taken, or without a skin while skins are offered, stays open, says why
    // and gives the field to fill the keyboard. 1.
    ZEKRESULT OnDialogClosing(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the class box: the class's skins. 1.
    ZEKRESULT OnClassSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_TEXTBOX_TEXT_CHANGE" of the name box: OK enabled exactly for a
    // name that is not empty and none of the existing names (any case); the
    // refusal line names the existing name it matches. 1.
    ZEKRESULT OnNameTextChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                               const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the skin list: a refusal said for OK no
    // longer holds. 0.
    ZEKRESULT OnSkinSelectionChange(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                    const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    void EnableOK(bool enabled);
    // The existing name that text matches (any case); empty for none.
    WString FindTakenName(const WString& text) const;
    static WString DescribeTakenName(const WString& taken);
    // The refusal line: the existing name the name box matches, else empty.
    void ShowNameRefusal();

    RCPtr<LComboBox> mClassBox;
    RCPtr<LTextBox> mNameBox;
    RCPtr<LListBox> mSkinList;
    WStringArray mExistingNames;
    // Without a value, the skins of every side alike.
    std::optional<OwnSkins> mOwnSkins;
    OwnSkins mOthersSkins;
    WString mOthersNote;
};

} // namespace ZEK
