// A list of texts as row data: one string wrapper per text, in a
// reference-counted array that lists and combo boxes take as their rows.
#pragma once

#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

using TaggableList = LRCPtrArray<LTaggableObject, 1, 0>;

// A new list with one LStringableString per text of texts, in order; the
// list's own text (its name) is empty.
RCPtr<TaggableList> MakeTaggableStringList(const WStringArray& texts);

} // namespace ZEK
