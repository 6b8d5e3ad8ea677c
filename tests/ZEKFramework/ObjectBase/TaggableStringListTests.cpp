/*
 * Checks that MakeTaggableStringList turns a string array into a list with one tagged row per
 * text, in the same order.
 */
#include "ZEKFramework/ObjectBase/TaggableStringList.h"

#include "Support/Narrow.h"
#include "ZEKFramework/ObjectBase/Wrapper.h"

#include <gtest/gtest.h>

namespace {

using namespace ZEK;
using ZEK::Testing::Narrow;

TEST(TaggableStringList, OneStringWrapperPerTextInOrderAndAnEmptyTextOfItsOwn)
{
    WStringArray texts;
    // Contains a repeated and an empty text, so a list that merged duplicates or skipped blanks
    // would not reach four rows.
    for (const char* text : {"Beta", "", "Alpha", "Beta"}) {
        texts.Add(WString(text));
    }
    const RCPtr<TaggableList> list = MakeTaggableStringList(texts);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 4u);
    for (std::uint32_t i = 0; i < texts.GetCount(); ++i) {
        const RCPtr<LTaggableObject>& row = *list->ItemAt(i);
        // Being an LStringableString, the row can be told from a plain LTaggableObject.
        ASSERT_TRUE(ConstRCPtr<LStringableString>::DynamicCast(ConstRCPtr<LTaggableObject>(row))) << i;
        EXPECT_EQ(Narrow(row->ToString()), Narrow(*texts.ItemAt(i))) << i;
    }
    EXPECT_TRUE(list->ToString().IsEmpty());
    // The rows are copies: changing the source list changes no row.
    *texts.ItemAt(0) = WString("Changed");
    EXPECT_EQ(Narrow((*list->ItemAt(0))->ToString()), "Beta");
    EXPECT_EQ(MakeTaggableStringList(WStringArray())->GetCount(), 0u);
}

} // namespace
