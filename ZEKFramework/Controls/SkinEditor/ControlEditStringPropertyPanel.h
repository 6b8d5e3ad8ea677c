// The editor's property panel: a sortable list with add, edit and remove
// buttons beside it, in one of three roles chosen by the children its skin
// gives it:
//
//   create parameters ("buttonAddCreateParam" present): a control's
//     parameters, name and value;
//   string table ("buttonAddStringTableEntry" present): the entries of a
//     control's or an application skin's string table in the language chosen
//     in the language box;
//   child view (otherwise): a control's sub-controls with class, name and
//     their layout order, tab stop and z order, the orders edited in place.
//
// A host loads the panel with the setter of the role (which raises nothing
// upward) and listens for the panel's "NID_VALUE_CHANGE" (no data), raised
// after every change the panel makes to the model. The panel edits the model
// objects it is given in place.
#pragma once

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/ObjectBase/Pair.h"

#include <cstdint>

namespace ZEK {

class LApplicationDescriptor;
class LButton;
class LCheckedComboBox;
class LControlDescriptor;
class LCreateParamTable;
class LMultiColumnListBox;
class LStringTable;

class LControlEditStringPropertyPanel : public LHandledControl<LControlEditStringPropertyPanel, LPanel> {
public:
    // A row of the language box: (language name, locale id), shown by its name.
    using LanguagePair = LPair<WString, std::uint32_t, &ZEK::ToString<WString>, LTaggableObject>;
    // The value cell of a create parameter: (value text, type name), shown by
    // its value.
    using ParamPair = LPair<WString, WString, &ZEK::ToString<WString>, LTaggableObject>;

    // The skin class names the panel is registered under; the name does not
    // choose the role.
    static constexpr const WChar* kChildViewClassName = u"Framework.ControlEditorDialog.ChildViewPanel";
    static constexpr const WChar* kStringEditClassName = u"Framework.ControlEditorDialog.StringEditPanel";
    static constexpr const WChar* kCreateParamsClassName = u"Framework.ControlEditorDialog.CreateParamsEditPanel";

    enum Role : std::int32_t { kCreateParams = 0, kStringTable = 1, kChildView = 2 };

    // The languages of the language box, in its order.
    struct Language {
        const WChar* name;
        std::uint32_t locale;
    };
    static const Language kLanguages[15];

    LControlEditStringPropertyPanel(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LControlEditStringPropertyPanel() override;

    // Chooses the role, finds its children, sets the column headers and binds
    // the handlers (child view: the context menu and the number editors of
    // the order columns; string table: the fifteen languages). The panel's
    // failure unchanged; E_FAIL for a runtime error while setting up; else 0.
    ZEKRESULT Initialize() override;

    // String-table role, application editor: the skin of the description
    // named appSkinName (the last that matches, ignoring case) and its table;
    // the languages checked from the description's locales, changeable; the
    // current locale's language selected (which fills the list).
    // E_INVALIDARG for no descriptor; E_FAIL in another role (the objects
    // are stored all the same); else 0.
    ZEKRESULT SetApplicationSkin(const ConstRCPtr<LApplicationDescriptor>& applicationDescriptor,
                                 const AppSkinName& appSkinName);
    // The same for the skin object appSkin of the description (two skins may
    // have one name).
    ZEKRESULT SetApplicationSkin(const ConstRCPtr<LApplicationDescriptor>& applicationDescriptor,
                                 const ConstRCPtr<LAppSkin>& appSkin);
    // String-table role, control editor: a control's table; only the
    // application's languages stay in the box, checked and display-only.
    // E_INVALIDARG for no table; E_FAIL in another role (the table is stored
    // all the same); else 0.
    ZEKRESULT SetStringTable(const ConstRCPtr<LStringTable>& stringTable);
    // Create-parameter role: one row per parameter, by name. E_INVALIDARG
    // for no table; E_FAIL in another role (the table is stored all the
    // same); else 0.
    ZEKRESULT SetCreateParams(const ConstRCPtr<LCreateParamTable>& createParamTable);
    // Child-view role: one row per sub-control, in the skin's order, the
    // user's sort and selected child kept across refills. E_INVALIDARG for no
    // descriptor; E_FAIL (nothing stored) in another role; else 0.
    ZEKRESULT SetControlDescriptor(const ConstRCPtr<LControlDescriptor>& controlDescriptor);

    std::int32_t GetRole() const { return mRole; }
    const RCPtr<LMultiColumnListBox>& GetList() const { return mList; }
    const RCPtr<LCheckedComboBox>& GetLanguageBox() const { return mLanguageBox; }
    const ConstRCPtr<LControlDescriptor>& GetControlDescriptor() const { return mControlDescriptor; }
    const ConstRCPtr<LStringTable>& GetEditedStringTable() const { return mStringTable; }
    const ConstRCPtr<LCreateParamTable>& GetCreateParams() const { return mCreateParamTable; }
    const ConstRCPtr<LAppSkin>& GetAppSkin() const { return mAppSkin; }

    // "NID_LEFT_CLICK" of the add, edit and remove buttons: the command of
    // the sender (remove, edit, else add) on the role's model object, through
    // the role's entry dialog or, for a removal, a Yes/No question; then
    // "NID_VALUE_CHANGE" and the list refilled. Cancel, No or no row change
    // nothing. 1.
    virtual ZEKRESULT OnEditButtonNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_ITEM_EDITED" of the list (ignored while a setter fills it): child
    // view, the edited row's orders written to its sub-control; then
    // "NID_VALUE_CHANGE" upward. 0.
    ZEKRESULT OnItemEditedNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                       const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_SELECTION_CHANGE" of the list: edit and remove follow the current row. 0.
    ZEKRESULT OnListSelectionNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                          const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_ITEM_RIGHT_CLICK" (and, child view, "NID_RIGHT_CLICK") of the list:
    // the clicked row selected, then the context menu. 1.
    ZEKRESULT OnListRightClickNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                           const ConstRCPtr<LNotification>& notificationRCPtr);
    // "NID_ITEM_CONTROL_CREATED" of the order columns: a row's number editor
    // gets the column's range and no press-and-hold repeat. 0.
    ZEKRESULT OnItemControlCreatedNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                               const ConstRCPtr<LNotification>& notificationRCPtr);
    // The language box: a selected language lists the table in it; a changed
    // check (application editor only) becomes the description's locales. 1.
    ZEKRESULT OnLanguageNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                     const ConstRCPtr<LNotification>& notificationRCPtr);
    // The items of the panel's context menu. 1.
    ZEKRESULT OnContextMenuNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                                        const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    void FindChildren();
    void SetHeaders();
    void SetUpOrderColumns();
    void SetUpLanguages();
    // Edit and remove enabled exactly when the list has a current row.
    void UpdateButtons();
    std::int32_t CurrentRow() const;
    // Checks the rows of the language box from locales (display-only rows
    // and unknown languages removed for a control's table), then selects no
    // row and the current locale's, which fills the list.
    void LoadLanguages(const Array<std::uint32_t>& locales, std::uint32_t currentLocale, bool forControl);
    // The locale of a language-box row; false when the row holds no pair.
    bool RowLocale(std::int32_t row, std::uint32_t& locale) const;
    void AppendRow(std::initializer_list<WString> texts, const ConstRCPtr<LRefCountedObject>& second = nullptr);
    // Gives the focus to the cell in column of the row of the child name;
    // its editor opens only with edit.
    void FocusCell(std::int32_t column, const WString& name, bool edit);
    void RaiseValueChange();

    enum Command { kAdd, kEdit, kRemove };
    using Sender = ConstRCPtr<LNotificationDistributor>;
    using Raised = ConstRCPtr<LNotification>;
    void RunChildCommand(Command command, const Sender& sender, const Raised& notification);
    void RunStringTableCommand(Command command, const Sender& sender, const Raised& notification);
    void RunCreateParamCommand(Command command, const Sender& sender, const Raised& notification);
    // Lists the string table again: the application skin reloaded when the
    // panel shows one, else the table.
    void ReloadStringTable();
    // Makes row, or the last row when row is past the end, the current one.
    void SelectRowOrLast(std::int32_t row);

    std::int32_t mRole = kChildView;
    RCPtr<LButton> mAddButton;
    RCPtr<LButton> mEditButton;
    RCPtr<LButton> mRemoveButton;
    RCPtr<LMultiColumnListBox> mList;
    RCPtr<LCheckedComboBox> mLanguageBox;
    ConstRCPtr<LControlDescriptor> mControlDescriptor;
    ConstRCPtr<LStringTable> mStringTable;
    ConstRCPtr<LCreateParamTable> mCreateParamTable;
    ConstRCPtr<LApplicationDescriptor> mApplicationDescriptor;
    ConstRCPtr<LAppSkin> mAppSkin;
    bool mUpdating = false;
    // While a child command runs: the name of the child the refills select
    // (the edited child under its new name), in place of the current row's.
    WString mChildToSelect;
};

} // namespace ZEK
