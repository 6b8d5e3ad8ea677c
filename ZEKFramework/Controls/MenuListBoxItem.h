// The row control of popup menus: a checked list row with the children
// "checkBox" (the check mark) and "hotKeyLabel" (the item's hot-key text).
// The popup menu fills it from its menu items; the row only shows them.
#pragma once

#include "ZEKFramework/Controls/CheckedListBox.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LLabel;

class LMenuListBoxItem : public LCheckedListBoxItem {
public:
    static constexpr const WChar* kClassName = u"Framework.MenuItem";

    LMenuListBoxItem(const ConstRCPtr<LControl>& parent, const WString& name);
    explicit LMenuListBoxItem(const WString& name = WString());
    ~LMenuListBoxItem() override;

    // The child "hotKeyLabel"; empty when absent or of another class.
    RCPtr<LLabel> GetHotKeyLabel() const;
};

using MenuListBoxItemRCPtr = RCPtr<LMenuListBoxItem>;

} // namespace ZEK
