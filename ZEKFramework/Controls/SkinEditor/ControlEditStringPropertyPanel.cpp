/*
 * A single panel class shows a list with Add, Edit and Remove buttons and does one of three jobs:
 * create parameters, string table entries or the children of a control. Initialize picks the job
 * from the add button it finds, and has to run before a load method, because the load methods fail
 * for a panel of another role. A load method keeps the model object and fills the list from it.
 * The buttons and the cell edits then change that same object in place, raise "NID_VALUE_CHANGE"
 * for the host and, after a command, load the list again. While a load runs, mUpdating keeps the
 * fill from being taken for an edit.
 */
#include "ZEKFramework/Controls/SkinEditor/ControlEditStringPropertyPanel.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/CheckedComboBox.h"
#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Controls/ListBox.h"
#include "ZEKFramework/Controls/ListBoxItem.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/NumericUpDown.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditCreateParamEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/AddEditStringTableEntryDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ChildControlCommands.h"
#include "ZEKFramework/Controls/SkinEditor/ControlEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/EditorChildren.h"
#include "ZEKFramework/Controls/SkinEditor/PanelChildren.h"
#include "ZEKFramework/Controls/SkinEditor/StartRequirements.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <stdexcept>

namespace ZEK {

namespace {

// Children of each role, by role code.
struct RoleChildren {
    const WChar* add;
    const WChar* edit;
    const WChar* remove;
    const WChar* list;
    // Header texts used when the panel's own string table has none, see SetHeaders.
    const WChar* leftHeader;
    const WChar* rightHeader;
};

// Indexed directly by mRole, so the rows have to stay in the order of the role codes, and a new
// role needs a row here.
constexpr RoleChildren kRoleChildren[] = {
    {u"buttonAddCreateParam", u"buttonEditCreateParam", u"buttonRemoveCreateParam",
     u"listBox2ColumnSortableCreateParams", u"CREATE PARAM ID", u"VALUE"},
    {u"buttonAddStringTableEntry", u"buttonEditStringTableEntry", u"buttonRemoveStringTableEntry",
     u"listBox2ColumnSortableStringTable", u"STRING ID", u"VALUE"},
    {u"buttonAddChild", u"buttonEditChild", u"buttonRemoveChild", u"childViewMultiColumnListBox", u"CHILD CLASS",
     u"CHILD NAME"},
};

// The child view's order columns and the ranges of their number editors.
struct OrderColumn {
    // Index of the column in the list. It has to match the order in which SetControlDescriptor
    // appends the cells and OnItemEditedNotification reads them.
    std::int32_t column;
    double minimum;
    double maximum;
};
// Column 2 holds the layout order, 3 the tab stop and 4 the z order. The layout order starts at 0,
// while the other two may be negative.
constexpr OrderColumn kOrderColumns[] = {{2, 0.0, 999.0}, {3, -999.0, 999.0}, {4, -999.0, 999.0}};

// In the child view this column identifies the row: commands, reselection and focus find a child
// by this name and not by its row number, which sorting changes.
constexpr std::int32_t kNameColumn = 1;

using CellArray = Array<ConstRCPtr<LRefCountedObject>>;

// List cells hold reference-counted objects, so a plain text has to be put into one before it can
// be a cell.
ConstRCPtr<LRefCountedObject> Wrapped(const WString& text)
{
    return LStringableString::Create(text);
}

} // namespace

// Each row pairs the text shown in the language box with the locale code used as key of an entry's
// texts. The names have to differ from each other, since LoadLanguages finds the row to select by
// its text.
const LControlEditStringPropertyPanel::Language LControlEditStringPropertyPanel::kLanguages[15] = {
    {u"English", 9},
    {u"French", 12},
    {u"Italian", 16},
    {u"German", 7},
    {u"Spanish", 10},
    {u"Simplified Chinese", 4},
    {u"Traditional Chinese", 0x7C04},
    {u"Japanese", 17},
    {u"Korean", 18},
    {u"Portugese", 22},
    {u"Brazilian Portugese", 0x0416},
    {u"Russian", 25},
    {u"Turkish", 31},
    {u"Polish", 21},
    {u"Swedish", 29},
};

LControlEditStringPropertyPanel::LControlEditStringPropertyPanel(const ConstRCPtr<LControl>& parent,
                                                                 const WString& name)
    : LHandledControl(parent, name)
{
}

// The references are given up explicitly, which fixes their order whatever the order of
// declaration: first the model objects, then the child controls.
LControlEditStringPropertyPanel::~LControlEditStringPropertyPanel()
{
    mAppSkin = nullptr;
    mApplicationDescriptor = nullptr;
    mCreateParamTable = nullptr;
    mStringTable = nullptr;
    mControlDescriptor = nullptr;
    mLanguageBox = nullptr;
    mList = nullptr;
    mRemoveButton = nullptr;
    mEditButton = nullptr;
    mAddButton = nullptr;
}

// ---------------------------------------------------------------------------
// Set-up

ZEKRESULT LControlEditStringPropertyPanel::Initialize()
{
    // The base comes first: the role and the handlers below depend on children that GetChild can
    // find.
    const ZEKRESULT base = LPanel::Initialize();
    if (FAILED(base)) {
        return base;
    }
    // Made before the set-up steps because SetUpOrderColumns and SetUpLanguages register through
    // GetNotificationHandler.
    Handler& handler = CreateNotificationHandler();
    try {
        // The add button alone decides the role, and a panel with neither of the two named buttons
        // becomes a child view. The role has to be known before FindChildren and SetHeaders, which
        // use it as an index.
        if (GetChild(u"buttonAddCreateParam")) {
            mRole = kCreateParams;
        } else if (GetChild(u"buttonAddStringTableEntry")) {
            mRole = kStringTable;
        } else {
            mRole = kChildView;
        }
        FindChildren();
        SetHeaders();
        if (mRole == kChildView) {
            if (mList) {
                // A right click on a row goes through OnListRightClickNotification, which hands
                // the list to the helper that selects the row and opens the menu.
                handler.RegisterForNotification(&LControlEditStringPropertyPanel::OnListRightClickNotification,
                                                ConstRCPtr<LNotificationDistributor>(mList.Get()),
                                                u"NID_ITEM_RIGHT_CLICK");
            }
            SkinEditor::InstallContextMenu(*this, handler, &LControlEditStringPropertyPanel::OnContextMenuNotification,
                                           "ZEK::LControlEditStringPropertyPanel::Initialize");
            SetUpOrderColumns();
        }
        if (mRole == kStringTable) {
            SetUpLanguages();
        }
        // The three buttons share one handler, which tells them apart by the distributor. A panel
        // without one of them still works with the others.
        for (const RCPtr<LButton>& button : {mAddButton, mEditButton, mRemoveButton}) {
            if (button) {
                handler.RegisterForNotification(&LControlEditStringPropertyPanel::OnEditButtonNotification,
                                                ConstRCPtr<LNotificationDistributor>(button.Get()), u"NID_LEFT_CLICK");
            }
        }
        if (mList) {
            const ConstRCPtr<LNotificationDistributor> list(mList.Get());
            // Cell edits arrive here from the list. The commands call the same handler directly,
            // so that both ways end in one "NID_VALUE_CHANGE".
            handler.RegisterForNotification(&LControlEditStringPropertyPanel::OnItemEditedNotification, list,
                                            u"NID_ITEM_EDITED");
            handler.RegisterForNotification(&LControlEditStringPropertyPanel::OnListSelectionNotification, list,
                                            u"NID_SELECTION_CHANGE");
        }
    } catch (const std::runtime_error&) {
        // A registration that throws ends as a failed result, so no runtime error leaves this
        // method.
        return E_FAIL;
    }
    return S_OK;
}

// Looks the children up by the names of the present role. A child that is absent leaves its member
// null, which is why the rest of the class tests the members before use. The language box is
// looked up for the string table role alone and stays null in the others.
void LControlEditStringPropertyPanel::FindChildren()
{
    const RoleChildren& names = kRoleChildren[mRole];
    mAddButton = RCPtr<LButton>::Downcast(GetChild(names.add));
    mEditButton = RCPtr<LButton>::Downcast(GetChild(names.edit));
    mRemoveButton = RCPtr<LButton>::Downcast(GetChild(names.remove));
    mList = RCPtr<LMultiColumnListBox>::Downcast(GetChild(names.list));
    if (mRole == kStringTable) {
        mLanguageBox = RCPtr<LCheckedComboBox>::Downcast(GetChild(u"checkedComboBoxLanguage"));
    }
}

// A header text from the panel's string table wins. An empty one falls back to the role's built-in
// text, for example "STRING ID" and "VALUE" for the string table.
void LControlEditStringPropertyPanel::SetHeaders()
{
    if (!mList) {
        return;
    }
    const RoleChildren& names = kRoleChildren[mRole];
    const WString left = GetStringTableText(u"COLUMN_LEFT_HEADER");
    const WString right = GetStringTableText(u"COLUMN_RIGHT_HEADER");
    mList->SetColumnHeaderText(0, left.IsEmpty() ? WString(names.leftHeader) : left);
    mList->SetColumnHeaderText(1, right.IsEmpty() ? WString(names.rightHeader) : right);
}

// Gives the number editors of the three order columns their ranges. Row controls that exist
// already are handled at once and later ones when the column announces them, so both groups are
// covered.
void LControlEditStringPropertyPanel::SetUpOrderColumns()
{
    if (!mList) {
        return;
    }
    for (const OrderColumn& order : kOrderColumns) {
        const RCPtr<LListBox> column = mList->GetColumn(order.column);
        if (!column) {
            // A list with fewer columns just has no editor to set up for the missing ones.
            continue;
        }
        const ConstRCPtr<LNotificationDistributor> distributor(column.Get());
        for (std::int32_t i = 0; i < column->GetItemControlCount(); ++i) {
            const RCPtr<LListBoxItem> item = column->GetItemControl(i);
            // The handler is called directly with a notification built like the column's own, so
            // existing and future row controls take the same path. The column is passed as
            // distributor because the handler picks the range by it.
            OnItemControlCreatedNotification(
                distributor, LNotification::Create(u"NID_ITEM_CONTROL_CREATED", ConstRCPtr<LRefCountedObject>(item)));
        }
        GetNotificationHandler()->RegisterForNotification(
            &LControlEditStringPropertyPanel::OnItemControlCreatedNotification, distributor,
            u"NID_ITEM_CONTROL_CREATED");
    }
}

// Fills the language box with the whole language table, once. LoadLanguages later checks rows and,
// for a control's table, removes some. It inserts none, so this is the one place where rows come
// from.
void LControlEditStringPropertyPanel::SetUpLanguages()
{
    if (!mLanguageBox) {
        return;
    }
    const RCPtr<LListBox> rows = mLanguageBox->GetListBox();
    for (const Language& language : kLanguages) {
        // The insert position is the present row count, so the rows follow the order of
        // kLanguages. The item keeps the locale code with the name, and RowLocale reads it back.
        mLanguageBox->InsertItem(rows ? rows->GetItemCount() : 0, ConstRCPtr<LRefCountedObject>(new LanguagePair(
                                                                      WString(language.name), language.locale)));
    }
    // Registered after the fill, so that inserting the rows does not run OnLanguageNotification.
    const ConstRCPtr<LNotificationDistributor> box(mLanguageBox.Get());
    GetNotificationHandler()->RegisterForNotification(&LControlEditStringPropertyPanel::OnLanguageNotification, box,
                                                      u"NID_SELECTION_CHANGE");
    GetNotificationHandler()->RegisterForNotification(&LControlEditStringPropertyPanel::OnLanguageNotification, box,
                                                      u"NID_ITEM_CHECK_CHANGE");
}

// ---------------------------------------------------------------------------
// Loading the model

ZEKRESULT LControlEditStringPropertyPanel::SetApplicationSkin(
    const ConstRCPtr<LApplicationDescriptor>& applicationDescriptor, const AppSkinName& appSkinName)
{
    // A null application is not searched. It goes on to the other overload, which answers
    // E_INVALIDARG for it. A name that finds no skin goes on as a null skin.
    return SetApplicationSkin(applicationDescriptor,
                              applicationDescriptor ? applicationDescriptor->FindAppSkin(appSkinName) : nullptr);
}

// Shows the string table of an application skin. Unlike SetStringTable it keeps the rows of all
// languages, because here the check marks stand for the application's locales and can be changed
// by the person.
ZEKRESULT LControlEditStringPropertyPanel::SetApplicationSkin(
    const ConstRCPtr<LApplicationDescriptor>& applicationDescriptor, const ConstRCPtr<LAppSkin>& appSkin)
{
    // Tested before anything is stored, so a refused call leaves the panel as it was.
    if (!applicationDescriptor) {
        return E_INVALIDARG;
    }
    mApplicationDescriptor = applicationDescriptor;
    // Held first: the caller's reference may be this panel's own.
    const ConstRCPtr<LAppSkin> skin = appSkin;
    mAppSkin = skin;
    // Without a skin there is no table: the languages are still loaded, but selecting one leaves
    // the list empty.
    mStringTable = mAppSkin ? mAppSkin->GetStringTable() : ConstRCPtr<LStringTable>();
    mControlDescriptor = nullptr;
    mCreateParamTable = nullptr;
    if (mRole != kStringTable) {
        return E_FAIL;
    }
    LoadLanguages(applicationDescriptor->GetLocales(), applicationDescriptor->GetCurrentLocale(), false);
    return S_OK;
}

// Shows the string table of a single control. The locales come from the loaded application, and
// LoadLanguages is told to cut the language box down to them, as a control cannot add a locale of
// its own.
ZEKRESULT LControlEditStringPropertyPanel::SetStringTable(const ConstRCPtr<LStringTable>& stringTable)
{
    if (!stringTable) {
        return E_INVALIDARG;
    }
    mStringTable = stringTable;
    mControlDescriptor = nullptr;
    mCreateParamTable = nullptr;
    if (mRole != kStringTable) {
        return E_FAIL;
    }
    // Without a loaded application this list stays empty, and LoadLanguages then removes all
    // language rows and selects none.
    Array<std::uint32_t> locales;
    std::uint32_t currentLocale = LStringTable::kEnglish;
    // The loaded description, through the application's control factory.
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    if (application) {
        locales = application->GetLocales();
        currentLocale = application->GetCurrentLocale();
    }
    LoadLanguages(locales, currentLocale, true);
    return S_OK;
}

// Brings the language box in line with locales and selects the row of currentLocale. It does not
// fill the string list itself: the selection change at the end reaches OnLanguageNotification,
// which does. With forControl, rows of other locales are removed and the check marks become
// display only.
void LControlEditStringPropertyPanel::LoadLanguages(const Array<std::uint32_t>& locales, std::uint32_t currentLocale,
                                                    bool forControl)
{
    mUpdating = true;
    const RCPtr<LListBox> rows = mLanguageBox ? mLanguageBox->GetListBox() : RCPtr<LListBox>();
    const auto holds = [&locales](std::uint32_t locale) {
        for (std::uint32_t i = 0; i < locales.GetCount(); ++i) {
            if (*locales.ItemAt(i) == locale) {
                return true;
            }
        }
        return false;
    };
    WString selectName;
    // Runs from the last row to the first, so that removing a row does not shift the rows still to
    // be visited. Without a list box the start value of -1 skips the loop.
    for (std::int32_t row = rows ? rows->GetItemCount() - 1 : -1; row >= 0; --row) {
        mLanguageBox->SetItemChecked(row, false);
        std::uint32_t locale = 0;
        const bool known = RowLocale(row, locale);
        if (known && holds(locale)) {
            mLanguageBox->SetItemChecked(row, true);
        } else if (forControl) {
            // The selection is dropped before its row goes, so the box does not keep an index that
            // belongs to another row afterwards.
            if (mLanguageBox->GetSelectedIndex() == row) {
                mLanguageBox->SetSelectedIndex(-1);
            }
            rows->RemoveItem(row);
            // The row no longer exists, so it must not reach the test for the current locale
            // below.
            continue;
        }
        if (known && locale == currentLocale) {
            // The text is kept instead of the index, which later removals change. With locales 9
            // and 7 and current locale 7, German is met at row 3; once French and Italian are
            // removed above it, it stands at row 1.
            selectName = rows->GetItemData(row)->ToString();
        }
    }
    if (mLanguageBox) {
        if (const RCPtr<LButton> checkBox = mLanguageBox->GetCheckBoxButton()) {
            // The check box in the closed part of the box only mirrors the state of the selected
            // row. Checks are changed in the opened list.
            checkBox->SetDisplayOnly(true);
        }
        if (forControl && mLanguageBox->GetCheckedList()) {
            // For a control the marks show the application's locales, which are not edited from
            // here.
            mLanguageBox->GetCheckedList()->SetCheckBoxesDisplayOnly(true);
        }
        // Rows may have been removed: the row to select is found again by name.
        const std::int32_t select = selectName.IsEmpty() || !rows ? -1 : rows->FindItem(selectName, true);
        // Clearing the selection first makes the next call a real change even when the same row
        // was selected before. ReloadStringTable depends on this, because the list is refilled by
        // the selection notification.
        mLanguageBox->SetSelectedIndex(-1);
        mLanguageBox->SetSelectedIndex(select);
    }
    mUpdating = false;
}

// Answers false, with locale untouched, when there is no language box or the row carries no
// language item. Callers therefore test the result or set a default first.
bool LControlEditStringPropertyPanel::RowLocale(std::int32_t row, std::uint32_t& locale) const
{
    const RCPtr<LListBox> rows = mLanguageBox ? mLanguageBox->GetListBox() : RCPtr<LListBox>();
    const auto pair =
        ConstRCPtr<LanguagePair>::DynamicCast(rows ? rows->GetItemData(row) : ConstRCPtr<LRefCountedObject>());
    if (!pair) {
        return false;
    }
    locale = pair->second;
    return true;
}

// Fills the list from a create parameter table, which stays the object that the commands edit. A
// caller that passes this panel's own table should hold a reference of its own, as
// RunCreateParamCommand does with held.
ZEKRESULT LControlEditStringPropertyPanel::SetCreateParams(const ConstRCPtr<LCreateParamTable>& createParamTable)
{
    if (!createParamTable) {
        return E_INVALIDARG;
    }
    mCreateParamTable = createParamTable;
    mStringTable = nullptr;
    mControlDescriptor = nullptr;
    if (mRole != kCreateParams) {
        return E_FAIL;
    }
    // Set for the whole refill: OnItemEditedNotification returns at once while it is on, so no
    // "NID_VALUE_CHANGE" is raised for rows the program writes.
    mUpdating = true;
    if (mList) {
        mList->RemoveAllRows();
        // The table's map is ordered by name already.
        for (const auto& [name, param] : createParamTable->GetParams()) {
            // The second cell is the pair of value and type text, not a plain string.
            // RunCreateParamCommand casts the cell back to this pair to fill its dialog, so both
            // places have to agree on the type.
            AppendRow({name}, ConstRCPtr<LRefCountedObject>(new ParamPair(param.first, param.second)));
        }
        // Selects the first row if the refill left no current row, so Edit and Remove have a
        // target as soon as there is an entry.
        if (mList->GetRowCount() > 0 && mList->GetCurrentRow() < 0) {
            mList->SelectRows(0, -1, true);
        }
    }
    UpdateButtons();
    mUpdating = false;
    return S_OK;
}

// Fills the child view from the sub-controls of a descriptor and keeps the person's place:
// selection, sort order and keyboard focus are read before the rows are removed and put back
// afterwards. It runs after each edit, also when the host reloads the panel in reaction to
// "NID_VALUE_CHANGE".
ZEKRESULT LControlEditStringPropertyPanel::SetControlDescriptor(const ConstRCPtr<LControlDescriptor>& controlDescriptor)
{
    if (!controlDescriptor) {
        return E_INVALIDARG;
    }
    // Both refusals come before the first change, so a failed call leaves the list and the model
    // as they were.
    if (mRole != kChildView) {
        return E_FAIL;
    }
    mUpdating = true;
    mControlDescriptor = controlDescriptor;
    mStringTable = nullptr;
    mCreateParamTable = nullptr;
    if (mList) {
        GetNotificationHandler()->RegisterForNotification(
            &LControlEditStringPropertyPanel::OnListRightClickNotification,
            ConstRCPtr<LNotificationDistributor>(mList.Get()), u"NID_RIGHT_CLICK");
        // Has to be read before RemoveAllRows, like the sort state and the focus below.
        const std::int32_t oldRow = mList->GetCurrentRow();
        // During a rename mChildToSelect holds the new name and wins over the name in the current
        // row, which may be the old one or that of a neighbour.
        const WString oldName = !mChildToSelect.IsEmpty() ? mChildToSelect
                                : oldRow >= 0             ? mList->GetCellText(kNameColumn, oldRow)
                                                          : WString();
        const std::int32_t sortColumn = mList->GetLastSortColumn();
        // The list tells the direction of the next sort, which is the opposite of the present one:
        // if the next would be descending, the rows are ascending now.
        const bool sortAscending = sortColumn >= 0 && !mList->IsNextSortAscending(sortColumn);
        // The refill empties and refills the row controls under a focus in
        // a row: the focus would end in a row control that shows another
        // child then. It goes back to the same child's cell afterwards, into
        // its editor only while an edit goes on (not one Enter or the
        // scrolling list is ending).
        std::int32_t focusColumn = -1;
        WString focusName;
        bool editing = false;
        // Searches the row controls of each column for the focus and stops at the first hit.
        // Controls that stand for no present row are passed over.
        for (std::int32_t c = 0; c < mList->GetColumnCount() && focusColumn < 0; ++c) {
            const RCPtr<LListBox> column = mList->GetColumn(c);
            for (std::int32_t k = column ? column->GetItemControlCount() : 0; k-- > 0 && focusColumn < 0;) {
                const RCPtr<LListBoxItem> item = column->GetItemControl(k);
                const std::int32_t row = item && (item->HasFocus() || item->ContainsFocus())
                                             ? column->GetRowOfControl(ConstRCPtr<LControl>(item.Get()))
                                             : -1;
                if (row >= 0 && row < mList->GetRowCount()) {
                    focusColumn = c;
                    focusName = mList->GetCellText(kNameColumn, row);
                    // An edit goes on when the focus is inside the cell, the cell has an editor
                    // and that editor may still take the focus.
                    editing = item->ContainsFocus() && item->GetEditor() && !item->GetEditor()->IsNotFocusable();
                }
            }
        }

        mList->RemoveAllRows();
        if (const ConstRCPtr<LControlDescriptor::SubControlList> children = controlDescriptor->GetSubControls()) {
            for (std::uint32_t i = 0; i < children->GetCount(); ++i) {
                const RCPtr<LControlDescriptor>& child = *children->ItemAt(i);
                // An empty slot gets no row, so a row number is not always the index of the
                // sub-control. The commands look the index up by name for this reason too.
                if (!child) {
                    continue;
                }
                const ConstRCPtr<LLayoutDescriptor>& layout = child->GetLayout();
                const auto number = [](std::int32_t value) { return WString(value); };
                // The cells are class, name, layout order, tab stop and z order. A child without a
                // layout shows 0 in the three order columns.
                AppendRow({child->GetClassName(), child->GetName(), number(layout ? layout->layoutOrder : 0),
                           number(layout ? layout->tabStop : 0), number(layout ? layout->zOrder : 0)});
            }
        }
        const std::int32_t count = mList->GetRowCount();
        if (count > 0) {
            // No row was current before, as on the first load, so there is no place to restore.
            if (oldRow < 0) {
                mList->SelectRows(0, -1, true);
            } else {
                if (sortColumn >= 0) {
                    // Sorted before the selection is restored, because sorting moves the rows that
                    // the search below goes through.
                    mList->SetColumnSortAscending(sortColumn, sortAscending);
                }
                if (!oldName.IsEmpty()) {
                    std::int32_t row = -1;
                    for (std::int32_t r = 0; r < count && row < 0; ++r) {
                        if (mList->GetCellText(kNameColumn, r) == oldName) {
                            row = r;
                        }
                    }
                    // A child that is gone gives its place to the row that now has its number, or
                    // to the last row. With five children and row 4 removed, min(4, 3) selects row
                    // 3.
                    mList->SelectRows(row >= 0 ? row : std::min(oldRow, count - 1), -1, true);
                }
            }
        }
        // Comes after sorting and selecting, so that neither of them can move the focused cell
        // again.
        if (focusColumn >= 0) {
            FocusCell(focusColumn, focusName, editing);
        }
    }
    UpdateButtons();
    mUpdating = false;
    return S_OK;
}

// Puts the focus into the given column of the row that shows the child called name. The row is
// searched again because the refill may have moved it. If the child or its row control is missing,
// the focus stays where it is.
void LControlEditStringPropertyPanel::FocusCell(std::int32_t column, const WString& name, bool edit)
{
    const RCPtr<LListBox> cells = mList ? mList->GetColumn(column) : RCPtr<LListBox>();
    if (!cells) {
        return;
    }
    for (std::int32_t row = 0; row < mList->GetRowCount(); ++row) {
        if (mList->GetCellText(kNameColumn, row) == name) {
            if (const RCPtr<LListBoxItem> item = cells->GetItemControl(cells->GetControlIndexOfRow(row))) {
                if (edit) {
                    item->RequestFocus(true);
                } else {
                    // The scope object has to live until RequestFocus returns: it is what marks
                    // the focus as placed by the program and sets this branch apart from the one
                    // that goes on editing.
                    const LControl::FrameworkFocusScope placing;
                    item->RequestFocus(true);
                }
            }
            return;
        }
    }
}

// Adds one row at the end: a text cell for each of texts, then second as the last cell if there is
// one. A create parameter is one text plus its pair, which makes two cells. mList must not be null
// here, which the callers check.
void LControlEditStringPropertyPanel::AppendRow(std::initializer_list<WString> texts,
                                                const ConstRCPtr<LRefCountedObject>& second)
{
    CellArray cells;
    for (const WString& text : texts) {
        cells.Add(Wrapped(text));
    }
    if (second) {
        cells.Add(second);
    }
    mList->InsertRow(mList->GetRowCount(), cells);
}

// ---------------------------------------------------------------------------
// Reactions

std::int32_t LControlEditStringPropertyPanel::CurrentRow() const
{
    return mList ? mList->GetCurrentRow() : -1;
}

// Edit and Remove need a current row. Add is left alone, as it works on an empty list too.
void LControlEditStringPropertyPanel::UpdateButtons()
{
    const bool haveRow = CurrentRow() >= 0;
    if (mEditButton) {
        mEditButton->SetEnabled(haveRow);
    }
    if (mRemoveButton) {
        mRemoveButton->SetEnabled(haveRow);
    }
}

// The notification carries no data, so a listener has to read the new state from the model object
// it gave to the panel.
void LControlEditStringPropertyPanel::RaiseValueChange()
{
    Distribute(LNotification::Create(u"NID_VALUE_CHANGE", nullptr));
}

ZEKRESULT LControlEditStringPropertyPanel::OnEditButtonNotification(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Keeps the panel alive until the command is done: a command may run a modal dialog and raise
    // notifications whose handlers could release it.
    const RCPtr<LControlEditStringPropertyPanel> self(this);
    // Add is the default: a sender that is neither the Remove nor the Edit button counts as the
    // Add button.
    Command command = kAdd;
    if (EditorPanels::IsFrom(distributorRCPtr, mRemoveButton.Get())) {
        command = kRemove;
    } else if (EditorPanels::IsFrom(distributorRCPtr, mEditButton.Get())) {
        command = kEdit;
    }
    switch (mRole) {
    case kChildView:
        RunChildCommand(command, distributorRCPtr, notificationRCPtr);
        break;
    case kStringTable:
        RunStringTableCommand(command, distributorRCPtr, notificationRCPtr);
        break;
    default:
        RunCreateParamCommand(command, distributorRCPtr, notificationRCPtr);
        break;
    }
    return 1;
}

// Removes, adds or changes a child directly in the descriptor given to SetControlDescriptor. Each
// way ends by raising the value change and then refilling the list from the same descriptor.
void LControlEditStringPropertyPanel::RunChildCommand(Command command, const Sender& sender, const Raised& notification)
{
    // Nothing to change without the edited control.
    LControlDescriptor* parent = ConstCastRawPointer(mControlDescriptor);
    const std::int32_t row = CurrentRow();
    if (!parent || (command != kAdd && row < 0)) {
        return;
    }
    // The host may load another descriptor while a notification is handled, which would replace
    // mControlDescriptor. This reference keeps the edited parent alive to the end.
    const ConstRCPtr<LControlDescriptor> held(parent);
    // Answers the position in the parent's skin, or -1 for an unknown name or a parent without a
    // skin.
    const auto indexOf = [parent](const WString& name) {
        return parent->GetSkin() ? parent->GetSkin()->IndexOfSubControl(name) : -1;
    };
    if (command == kRemove) {
        const WString name = mList->GetCellText(kNameColumn, row);
        // Used only to word the question, with a warning if the parent's class needs this child.
        const std::int32_t shown = indexOf(name);
        if (!SkinEditor::ConfirmRemoval(
                u"Remove Control", u"Are you sure you want to remove Control: %s", name,
                shown < 0 ? WString() : SkinEditor::DescribeNeedOfChild(*parent, static_cast<std::uint32_t>(shown)))) {
            return;
        }
        // Looked up again after the question, since the children may have changed while it was
        // open. A child that has gone in the meantime ends the command without a change.
        const std::int32_t index = indexOf(name);
        if (index < 0) {
            return;
        }
        // Holds the removed child until the end of this branch, after the host has been told and
        // the editors of removed controls have been closed.
        ConstRCPtr<LControlDescriptor> removed;
        parent->TakeSubControlAt(static_cast<std::uint32_t>(index), removed);
        // A click carries no edited cell, so this call writes no order values and just raises
        // "NID_VALUE_CHANGE".
        OnItemEditedNotification(sender, notification);
        SetControlDescriptor(held);
        // The editors of the child and of its children edit nothing the
        // application keeps now.
        LControlEditDlg::CloseEditorsOfRemovedControls();
        return;
    }

    // Both stay empty for Add. Further down an empty editedName is the sign of a new child, and a
    // filled one that of an edited child.
    WString editedClass;
    WString editedName;
    if (command == kEdit) {
        editedClass = mList->GetCellText(0, row);
        editedName = mList->GetCellText(kNameColumn, row);
    }
    WStringArray names;
    WString editedSkin;
    SkinEditor::CollectChildNames(*parent->GetSubControls(), editedClass, editedName, names, editedSkin);
    SkinEditor::ChildControlAnswer answer;
    const bool editorSide = SkinEditor::IsOfEditorSkin(held);
    // A cancelled dialog ends the command here, before anything in the model has changed.
    if (!SkinEditor::AskChildControl(command == kEdit, editedClass, editedName, editedSkin, names,
                                     parent->GetClassName(), editorSide, answer)) {
        return;
    }
    // A child that would contain itself would be made without end: refused,
    // nothing changed.
    const ConstRCPtr<LSkinDescriptor> skin =
        SkinEditor::MakeChildSkin(answer.className, answer.name, answer.skinName, editorSide);
    if (SkinEditor::RefuseSelfContainingChild(answer, skin, parent->GetSubControls().Get(),
                                              editedName.IsEmpty() ? u"Add Control" : u"Edit Control", *this)) {
        return;
    }
    // A rename takes the old name away as a removal would: a child the
    // parent's class needs by that name is asked about first.
    if (!editedName.IsEmpty() && answer.name != editedName) {
        // The need is looked up under the old name, because that is the name the parent loses.
        const std::int32_t shown = indexOf(editedName);
        if (!SkinEditor::ConfirmRemoval(
                u"Edit Control", u"Are you sure you want to rename Control: %s", editedName,
                shown < 0 ? WString() : SkinEditor::DescribeNeedOfChild(*parent, static_cast<std::uint32_t>(shown)),
                true)) {
            return;
        }
    }

    // The host refills the list on every change it hears of, also while the
    // edited child is out of the list: each refill until the end selects it
    // by its new name, never the row that took its place.
    struct SelectionScope {
        // The name is cleared on leaving the method by any path. Otherwise later refills would go
        // on selecting this child instead of the person's current row.
        WString& name;
        ~SelectionScope() { name = WString(); }
    } const selection{mChildToSelect};
    if (!editedName.IsEmpty()) {
        mChildToSelect = answer.name;
    }

    if (editedName.IsEmpty()) {
        // A new child in the edited control's skin, placed after every sibling.
        const ConstRCPtr<LSkinDescriptor>& parentSkin = parent->GetSkin();
        const RCPtr<LControlDescriptor> child(
            ConstCastRCPtr(LControlDescriptor::Create(answer.className, answer.name, parent->GetClassName(),
                                                      parentSkin ? parentSkin->GetSkinName() : WString())));
        const RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
        // These stay 0 if the parent has no skin, which gives the child 1 in each. With highest
        // values of 3, 2 and 5 among the siblings the new child gets 4, 3 and 6.
        std::int32_t layoutOrder = 0;
        std::int32_t tabStop = 0;
        std::int32_t zOrder = 0;
        if (parentSkin) {
            parentSkin->GetMaxOrders(layoutOrder, tabStop, zOrder);
        }
        layout->layoutOrder = layoutOrder + 1;
        layout->tabStop = tabStop + 1;
        layout->zOrder = zOrder + 1;
        child->SetLayoutDescriptor(layout);
        child->SetSkin(skin);
        // Inserted only when layout and skin are set, so the parent does not hold a half-made
        // child.
        parent->InsertSubControl(child);
    } else if (const std::int32_t index = indexOf(editedName); index >= 0) {
        // The child is taken out, changed and put back as the same object. Since only class, name
        // and skin are set, its layout with the order values stays. The reference taken keeps it
        // alive while no list holds it.
        ConstRCPtr<LControlDescriptor> taken;
        parent->TakeSubControlAt(static_cast<std::uint32_t>(index), taken);
        // Tells the host of the state without the child, before the child returns under its new
        // name or class. The call after the insertion reports the finished state.
        OnItemEditedNotification(sender, notification);
        LControlDescriptor* child = ConstCastRawPointer(taken);
        child->SetClassName(answer.className);
        child->SetName(answer.name);
        child->SetSkin(skin);
        parent->InsertSubControl(taken);
    }
    OnItemEditedNotification(sender, notification);
    // The refill still finds mChildToSelect filled, because the scope object is destroyed only
    // when the method returns, so a renamed child is selected by its new name.
    SetControlDescriptor(held);
}

void LControlEditStringPropertyPanel::RunStringTableCommand(Command command, const Sender& sender,
                                                            const Raised& notification)
{
    LStringTable* table = ConstCastRawPointer(mStringTable);
    const std::int32_t row = CurrentRow();
    if (!table || (command != kAdd && row < 0)) {
        return;
    }
    // The notifications and reloads below may replace mStringTable, so the command holds the table
    // itself.
    const ConstRCPtr<LStringTable> held(table);
    if (command == kRemove) {
        const WString id = mList->GetCellText(0, row);
        if (!SkinEditor::ConfirmRemoval(u"Remove String Table Entry", u"Are you sure you want to remove String ID: %s",
                                        id)) {
            return;
        }
        LStringTable::StringEntry removed;
        table->RemoveEntry(id.GetString(), removed);
        ReloadStringTable();
        // The entry's row is gone, so the next one takes over its number, or the last row if the
        // removed one was at the end.
        SelectRowOrLast(row);
        OnItemEditedNotification(sender, notification);
        // The reload lists the table afresh: the row is selected again.
        ReloadStringTable();
        SelectRowOrLast(row);
        return;
    }

    const RCPtr<LAddEditStringTableEntryDlg> dialog =
        SkinEditor::CreateEditorDialog<LAddEditStringTableEntryDlg>(u"dialogAddEditStringTableEntry");
    if (!dialog) {
        return;
    }
    if (command == kEdit) {
        const WString id = mList->GetCellText(0, row);
        // The list has no column for the help text, so it is read from the table by id.
        WString help;
        table->GetHelpText(id.GetString(), help);
        dialog->SetEntry(id, mList->GetCellText(1, row), help);
    }
    if (dialog->DoModal() != LDialog::kResultOK) {
        return;
    }
    WString id;
    WString text;
    WString help;
    if (FAILED(dialog->GetEntry(id, text, help))) {
        return;
    }
    // The text is stored for the language selected in the box. English is used when there is no
    // box or no row with a locale is selected.
    std::uint32_t locale = LStringTable::kEnglish;
    if (mLanguageBox) {
        std::uint32_t selected = 0;
        if (RowLocale(mLanguageBox->GetSelectedIndex(), selected)) {
            locale = selected;
        }
    }
    // Only this locale's text and the help change; the other locales stay.
    LStringTable::StringEntry entry;
    // Starts from the stored entry so that its texts in other languages survive. For a new id
    // nothing is found, and the entry begins with just the text and help given here.
    table->GetEntry(id.GetString(), entry);
    entry.help = help;
    entry.texts[locale] = text;
    table->SetEntry(id.GetString(), entry);
    OnItemEditedNotification(sender, notification);
    // The reload comes after the notification, so the list shows the table as the host left it.
    ReloadStringTable();
}

void LControlEditStringPropertyPanel::RunCreateParamCommand(Command command, const Sender& sender,
                                                            const Raised& notification)
{
    if (!mList) {
        return;
    }
    if (command == kRemove) {
        const std::int32_t row = CurrentRow();
        // Taken before the question is asked, so that the table from which the parameter is
        // removed is the one that was shown.
        const ConstRCPtr<LCreateParamTable> held(mCreateParamTable);
        if (row < 0 || !held) {
            return;
        }
        const WString name = mList->GetCellText(0, row);
        if (!SkinEditor::ConfirmRemoval(u"Remove Create Param Entry",
                                        u"Are you sure you want to remove Create Param ID: %s", name)) {
            return;
        }
        WString value;
        std::int32_t type = 0;
        ConstCastRawPointer(held)->RemoveParam(name.GetString(), value, type);
        SetCreateParams(held);
        SelectRowOrLast(row);
        OnItemEditedNotification(sender, notification);
        // The refill lists the table afresh: the row is selected again.
        SetCreateParams(held);
        SelectRowOrLast(row);
        return;
    }

    WString editedName;
    WString editedValue;
    // -1 means that there is nothing to fill the dialog with. It stays so for Add, and also for an
    // edited row whose type text is not understood.
    std::int32_t editedType = -1;
    if (command == kEdit) {
        const Array<std::uint32_t>& selected = mList->GetSelectedRows();
        // The dialog handles one entry, so Edit does nothing with none or several rows selected.
        if (selected.GetCount() != 1) {
            return;
        }
        const auto row = static_cast<std::int32_t>(*selected.ItemAt(0));
        const auto pair = ConstRCPtr<ParamPair>::DynamicCast(mList->GetCellData(1, row));
        if (pair && SUCCEEDED(LCreateParamTable::StringToType(pair->second, editedType))) {
            editedName = mList->GetCellText(0, row);
            editedValue = pair->first;
        } else {
            editedType = -1;
        }
    }
    const RCPtr<LAddEditCreateParamEntryDlg> dialog =
        SkinEditor::CreateEditorDialog<LAddEditCreateParamEntryDlg>(u"dialogAddEditCreateParam");
    if (!dialog) {
        return;
    }
    if (editedType >= 0) {
        dialog->SetParam(editedName, editedValue, editedType);
    }
    if (dialog->DoModal() != LDialog::kResultOK) {
        return;
    }
    WString name;
    WString value;
    std::int32_t type = 0;
    if (FAILED(dialog->GetParam(name, value, type))) {
        return;
    }
    // A panel without a table gets an empty one at the first Add, so a control that had no create
    // parameters can receive some.
    if (!mCreateParamTable) {
        mCreateParamTable = LCreateParamTable::Create(LCreateParamTable::ParamMap());
    }
    const ConstRCPtr<LCreateParamTable> held(mCreateParamTable);
    ConstCastRawPointer(held)->SetParam(name.GetString(), value, type);
    SetCreateParams(held);
    // The rows follow the name order of the table, so a new entry can land anywhere and is found
    // again by its name in column 0. This is repeated after the last refill, which clears the
    // selection again.
    mList->SelectRows(mList->FindRow(name, 0, true), -1, true);
    OnItemEditedNotification(sender, notification);
    SetCreateParams(held);
    mList->SelectRows(mList->FindRow(name, 0, true), -1, true);
}

// Runs the same load method that filled the panel, preferring the application skin if both it and
// the application are known. The local references matter: the load methods reassign the members,
// and their arguments must not refer to those same members.
void LControlEditStringPropertyPanel::ReloadStringTable()
{
    if (mApplicationDescriptor && mAppSkin) {
        const ConstRCPtr<LApplicationDescriptor> application(mApplicationDescriptor);
        const ConstRCPtr<LAppSkin> skin(mAppSkin);
        SetApplicationSkin(application, skin);
    } else if (mStringTable) {
        const ConstRCPtr<LStringTable> table(mStringTable);
        SetStringTable(table);
    }
}

// Selects row, or the last row if the list has become shorter. After the removal of row 2 of
// three, min(2, 1) selects row 1. An empty list is left without a selection.
void LControlEditStringPropertyPanel::SelectRowOrLast(std::int32_t row)
{
    if (mList && mList->GetRowCount() > 0) {
        mList->SelectRows(std::min(row, mList->GetRowCount() - 1), -1, true);
    }
}

ZEKRESULT LControlEditStringPropertyPanel::OnItemEditedNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                                    const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // Rows written by a load are not edits. Without this test a refill could raise a value change,
    // on which the host would load the panel again.
    if (mUpdating) {
        return 0;
    }
    const RCPtr<LControlEditStringPropertyPanel> self(this);
    const auto cell = ConstRCPtr<LMultiColumnListBox::CellParam>::DynamicCast(
        notificationRCPtr ? notificationRCPtr->GetData() : nullptr);
    // Only a real cell edit carries the cell. The commands pass their click's notification, for
    // which this block is skipped.
    if (mRole == kChildView && cell && mList && mControlDescriptor) {
        const std::int32_t row = cell->second;
        const WString name = mList->GetCellText(kNameColumn, row);
        // The three order values are written together from the row, so the two that were not
        // edited are written back as the list shows them.
        ConstCastRawPointer(mControlDescriptor)
            ->SetSubControlOrders(name, mList->GetCellText(2, row).ToInt(), mList->GetCellText(3, row).ToInt(),
                                  mList->GetCellText(4, row).ToInt());
    }
    RaiseValueChange();
    return 0;
}

ZEKRESULT LControlEditStringPropertyPanel::OnListSelectionNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                                       const ConstRCPtr<LNotification>&)
{
    UpdateButtons();
    return 0;
}

ZEKRESULT LControlEditStringPropertyPanel::OnListRightClickNotification(
    const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>& notificationRCPtr)
{
    SkinEditor::SelectRowAndOpenMenu(*this, mList.Get(), notificationRCPtr);
    return 1;
}

ZEKRESULT LControlEditStringPropertyPanel::OnItemControlCreatedNotification(
    const ConstRCPtr<LNotificationDistributor>& distributorRCPtr, const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // The handler is called both by the columns and by SetUpOrderColumns. Items whose editor is
    // not a number box need no range and are ignored.
    const auto item = ConstRCPtr<LListBoxItem>::DynamicCast(notificationRCPtr ? notificationRCPtr->GetData() : nullptr);
    const auto editor = item ? RCPtr<LNumericUpDown>::Downcast(item->GetEditor()) : RCPtr<LNumericUpDown>();
    if (!editor || !mList) {
        return 0;
    }
    for (const OrderColumn& order : kOrderColumns) {
        const RCPtr<LListBox> column = mList->GetColumn(order.column);
        // The sending column decides the range: column 2 gives 0 to 999, columns 3 and 4 give -999
        // to 999.
        if (!column || distributorRCPtr.Get() != static_cast<const LNotificationDistributor*>(column.Get())) {
            continue;
        }
        for (const RCPtr<LButton>& button : {editor->GetUpButton(), editor->GetDownButton()}) {
            if (button) {
                // With repeat off, holding an arrow button down makes one step and not a run of
                // edits, each of which would be applied and would refill the list.
                button->SetAutoRepeat(false);
            }
        }
        editor->SetValueRange(order.minimum, order.maximum, 0);
    }
    return 0;
}

ZEKRESULT LControlEditStringPropertyPanel::OnLanguageNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                                  const ConstRCPtr<LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr || !mLanguageBox) {
        return 1;
    }
    // Handlers reached from here may release the panel, so it holds itself until the method
    // returns.
    const RCPtr<LControlEditStringPropertyPanel> self(this);
    const WString id(notificationRCPtr->GetName());
    if (id == WString(u"NID_SELECTION_CHANGE")) {
        std::uint32_t locale = 0;
        const std::int32_t selected = mLanguageBox->GetSelectedIndex();
        // Without a selected language the rows stay as they are. LoadLanguages passes through this
        // state briefly when it sets the selection to -1 before the final choice.
        if (selected >= 0 && RowLocale(selected, locale) && mList) {
            mList->RemoveAllRows();
            if (mStringTable) {
                LStringTable* table = ConstCastRawPointer(mStringTable);
                // The locale is set on the table itself, not on a copy, and has to be set before
                // the strings are read, because GetAllStrings takes no locale.
                table->SetCurrentLocale(locale);
                table->SetSecondaryLocale(LStringTable::kEnglish);
                LStringTable::StringPairArray strings;
                table->GetAllStrings(strings);
                for (std::uint32_t i = 0; i < strings.GetCount(); ++i) {
                    AppendRow({strings.ItemAt(i)->first, strings.ItemAt(i)->second});
                }
                if (mList->GetRowCount() > 0 && mList->GetCurrentRow() < 0) {
                    mList->SelectRows(0, -1, true);
                }
            }
        }
        UpdateButtons();
    } else if (id == WString(u"NID_ITEM_CHECK_CHANGE") && mApplicationDescriptor) {
        // The whole locale list is built anew from the check marks. It runs from the last row up,
        // so with English, French and German checked the list is 7, 12, 9.
        LApplicationDescriptor::LocaleList locales;
        const RCPtr<LCheckedListBox>& rows = mLanguageBox->GetCheckedList();
        for (std::int32_t row = rows ? rows->GetItemCount() - 1 : -1; row >= 0; --row) {
            std::uint32_t locale = 0;
            if (rows->IsItemChecked(row) && RowLocale(row, locale)) {
                locales.Add(locale);
            }
        }
        // The application keeps at least one locale: unchecking the last language stores English.
        if (locales.GetCount() == 0) {
            locales.Add(LStringTable::kEnglish);
        }
        // Changes the application descriptor directly. No "NID_VALUE_CHANGE" is raised from here,
        // so a host that has to know of it needs another way.
        ConstCastRawPointer(mApplicationDescriptor)->SetLocales(locales);
    }
    return 1;
}

ZEKRESULT LControlEditStringPropertyPanel::OnContextMenuNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                                     const ConstRCPtr<LNotification>& notificationRCPtr)
{
    // "NID_MENU_GOTO_CHILD" opens the editor of the current row's child in
    // the control editor that hosts the panel; other items do nothing.
    const ConstRCPtr<LMenuActivationParam> activation =
        notificationRCPtr ? ConstRCPtr<LMenuActivationParam>::DynamicCast(notificationRCPtr->GetData()) : nullptr;
    const ConstRCPtr<LMenuDescriptor> menu = activation ? activation->GetMenu() : nullptr;
    const RCPtr<LMenuItemDescriptor> item = menu && activation->GetItemIndex() >= 0
                                                ? menu->GetItem(static_cast<std::uint32_t>(activation->GetItemIndex()))
                                                : nullptr;
    if (!item || item->GetNotificationId() != WString(u"NID_MENU_GOTO_CHILD") || !mList) {
        return 1;
    }
    const std::int32_t row = mList->GetCurrentRow();
    const ConstRCPtr<LControl> root = GetRootControl();
    // The root control is the editor dialog only when the panel sits in a control editor. In
    // another window the cast gives null and the menu item does nothing.
    LControlEditDlg* editor = dynamic_cast<LControlEditDlg*>(ConstCastRawPointer(root));
    if (editor && row >= 0) {
        // Column 1 is the child's name. The editor decides whether to open the running child or
        // its descriptor.
        editor->OpenChildEditor(mList->GetCellText(1, row));
    }
    return 1;
}

} // namespace ZEK
