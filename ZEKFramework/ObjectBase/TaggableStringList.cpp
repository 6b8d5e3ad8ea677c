/*
 * Turns an array of texts into a shared list of string wrappers, one per text and in the same
 * order.
 */
#include "ZEKFramework/ObjectBase/TaggableStringList.h"

#include "ZEKFramework/ObjectBase/Wrapper.h"

namespace ZEK {

RCPtr<TaggableList> MakeTaggableStringList(const WStringArray& texts)
{
    RCPtr<TaggableList> list(new TaggableList(0, texts.GetCount()));
    for (std::uint32_t i = 0; i < texts.GetCount(); ++i) {
        // Create hands out a read-only pointer while the list takes modifiable ones, so the newly
        // made wrapper is cast before it is added.
        list->Add(RCPtr<LTaggableObject>(ConstCastRCPtr(LStringableString::Create(*texts.ItemAt(i)))));
    }
    return list;
}

} // namespace ZEK
