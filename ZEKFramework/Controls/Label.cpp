/*
 * Gives each look a text of its own: a successful look change is followed by a string-table search
 * for texts numbered like that look, and the tool tip shows the label's text while the look clips
 * it.
 */
#include "ZEKFramework/Controls/Label.h"

#include "ZEKFramework/ControlBase/StringTable.h"

namespace ZEK {

LLabel::LLabel(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LLabel::LLabel(const WString& name) : LControl(name) {}

LLabel::~LLabel() = default;

ZEKRESULT LLabel::SetCurrentLook(std::uint32_t index)
{
    const ZEKRESULT result = LControl::SetCurrentLook(index);
    if (FAILED(result)) {
        return result;
    }
    const ConstRCPtr<LStringTable> table = GetStringTable();
    if (!table) {
        return result;
    }
    const WString prefix(kLookTextPrefix);
    LStringTable::StringPairArray entries;
    table->GetStringsWithPrefix(prefix, entries);
    for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
        const auto& entry = *entries.GetAt(i);
        const WString number = entry.first.Mid(static_cast<int>(prefix.GetLength()));
        // Both sides are widened to 64 bits, so a negative number matches no look: "LABEL.LOOK.-1"
        // stays -1, while index 4294967295 stays positive.
        if (static_cast<std::int64_t>(number.ToInt()) == static_cast<std::int64_t>(index)) {
            SetTextIfChanged(entry.second);
        }
    }
    return result;
}

ZEKRESULT LLabel::OnCreated()
{
    SetNotFocusable(true);
    return LControl::OnCreated();
}

WString LLabel::GetToolTipText() const
{
    if (IsLabelTextClipped()) {
        return GetText();
    }
    return LControl::GetToolTipText();
}

} // namespace ZEK
