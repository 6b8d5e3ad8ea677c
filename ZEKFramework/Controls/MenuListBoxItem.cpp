/*
 * Builds the popup-menu row on the checked list row; the hot-key label is looked up by child name
 * on every call, so no pointer to it is kept.
 */
#include "ZEKFramework/Controls/MenuListBoxItem.h"

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Controls/Label.h"

namespace ZEK {

LMenuListBoxItem::LMenuListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name)
    : LCheckedListBoxItem(parent, name)
{
}

LMenuListBoxItem::LMenuListBoxItem(const WString& name) : LCheckedListBoxItem(name) {}

LMenuListBoxItem::~LMenuListBoxItem() = default;

RCPtr<LLabel> LMenuListBoxItem::GetHotKeyLabel() const
{
    return RCPtr<LLabel>(dynamic_cast<LLabel*>(GetChild(WString(u"hotKeyLabel")).Get()));
}

} // namespace ZEK
