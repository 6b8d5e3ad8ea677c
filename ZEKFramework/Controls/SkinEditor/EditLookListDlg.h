// The modal dialog that edits the look list of a control's skin: one row per
// look index, the index's name (the control's own name for it, else "Look
// Index NN:") beside the name of the look assigned to it, chosen from every
// named look the skin model knows. The selected row can be duplicated (the
// rows after it move down one index) or removed while more than one row is
// left. The dialog only edits its rows; the caller reads the list back after
// OK and changes the model.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Dialog.h"
#include "ZEKFramework/Controls/MultiColumnListBox.h"
#include "ZEKFramework/Controls/SkinEditor/HandledControl.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LEditLookListDlg : public LHandledControl<LEditLookListDlg, LDialog> {
public:
    using LookList = LRCPtrArray<LLookDescriptor, 1, 0>;

    static constexpr const WChar* kClassName = u"Framework.Skinning.DialogEditLookList";
    // What a row without a look shows; it reads back as an empty entry.
    static constexpr const WChar* kNoLookText = u"< No Look Defined >";

    LEditLookListDlg(const ConstRCPtr<LControl>& parent, const WString& name);
    ~LEditLookListDlg() override;

    // Finds the buttons and the list and listens to the buttons. The base's
    // negative result at once, else the base's result.
    ZEKRESULT Initialize() override;

    // Keeps control (may be null: the rows are then named by number) and
    // shows a row per entry of looks, the first one selected. Row 0 always
    // names a look: an empty entry 0 shows the first look name. 0.
    ZEKRESULT SetLookList(const ConstRCPtr<LookList>& looks, const ConstRCPtr<LControl>& control);
    // Empties out (a new list when it is null) and fills it from the rows: a
    // look with no overrides over the named look, or an empty entry where no
    // look has that name. 0.
    ZEKRESULT GetLookList(ConstRCPtr<LookList>& out) const;

    // "NID_LEFT_CLICK" of the add (duplicate) and remove buttons; 1.
    ZEKRESULT OnButtonClick(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                            const ConstRCPtr<LNotification>& notificationRCPtr);

private:
    RCPtr<LButton> mAddButton;
    RCPtr<LButton> mRemoveButton;
    RCPtr<LMultiColumnListBox> mList;
    ConstRCPtr<LControl> mControl;
};

} // namespace ZEK
