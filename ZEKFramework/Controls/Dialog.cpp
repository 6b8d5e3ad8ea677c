#include "ZEKFramework/Controls/Dialog.h"

#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

LDialog::LDialog(const ConstRCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

LDialog::LDialog(const WString& name) : LDialog(nullptr, name) {}

LDialog::~LDialog() = default;

ZEKRESULT LDialog::EndDialog(std::int32_t result)
{
    mEnded = true;
    mResult = result;
    return S_OK;
}

} // namespace ZEK
