// A dialog: a scroll view that ends with a result. Closing a window whose
// root control is a dialog ends the dialog with 2 instead of closing the
// window.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LDialog : public LScrollView {
public:
    // The result a dialog that has not ended holds.
    static constexpr std::int32_t kNoResult = -1;

    LDialog(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LDialog(const WString& name = WString());
    ~LDialog() override;

    // Ends the dialog with result: stores it; 0.
    virtual ZEKRESULT EndDialog(std::int32_t result);
    bool IsEnded() const { return mEnded; }
    // The result of EndDialog; kNoResult before.
    std::int32_t GetDialogResult() const { return mResult; }

private:
    bool mEnded = false;
    std::int32_t mResult = kNoResult;
};

using DialogRCPtr = RCPtr<LDialog>;
using ConstDialogRCPtr = ConstRCPtr<LDialog>;

} // namespace ZEK
