// Boolean create parameters and English string-table entries given to a
// control descriptor built in code.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/StringTable.h"

#include <utility>
#include <vector>

namespace ZEK::Testing {

using TextPairs = std::vector<std::pair<const char*, const char*>>;

// Leaves the descriptor's create parameters alone when params is empty.
inline void SetBooleanCreateParams(LControlDescriptor& descriptor, const TextPairs& params)
{
    if (params.empty()) {
        return;
    }
    LCreateParamTable::ParamMap map;
    for (const auto& [key, value] : params) {
        LCreateParamTable::Param p;
        p.first = WString(value);
        p.second = WString(u"Boolean");
        map[WString(key)] = p;
    }
    descriptor.SetCreateParams(LCreateParamTable::Create(map));
}

// Leaves the descriptor's string table alone when strings is empty.
inline void SetEnglishStrings(LControlDescriptor& descriptor, const TextPairs& strings)
{
    if (strings.empty()) {
        return;
    }
    LStringTable::EntryMap entries;
    for (const auto& [id, text] : strings) {
        entries[WString(id)].texts[LStringTable::kEnglish] = WString(text);
    }
    RCPtr<LStringTable> table(new LStringTable(entries));
    table->SetCurrentLocale(LStringTable::kEnglish);
    descriptor.SetStringTable(table);
}

} // namespace ZEK::Testing
