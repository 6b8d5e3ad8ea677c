// The wrapper that shows a shared object as a taggable row: its text is the
// held object's, and it gives the held object up before its tag.
#include "Support/Narrow.h"
#include "ZEKFramework/ObjectBase/TaggableConstWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEK;

namespace {

// Records its name in a shared log when destroyed.
class Logged : public virtual LRefCountedObject {
public:
    Logged(const char* name, std::vector<std::string>* log) : mName(name), mLog(log) {}
    ~Logged() override { mLog->push_back(mName); }
    WString ToString() const override { return WString(mName.c_str()); }

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

TEST(TaggableConstWrapperTest, ReadsAsTheHeldObjectAndReleasesItBeforeTheTag)
{
    std::vector<std::string> destroyed;
    {
        ConstRCPtr<LTaggableConstWrapper> wrapper =
            LTaggableConstWrapper::Create(ConstRCPtr<LRefCountedObject>(new Logged("held", &destroyed)));
        EXPECT_EQ(Testing::Narrow(wrapper->ToString()), "held");
        EXPECT_FALSE(wrapper->GetTag());
        ConstCastRawPointer(wrapper)->SetTag(ConstRCPtr<LRefCountedObject>(new Logged("tag", &destroyed)));
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"held", "tag"}));

    EXPECT_TRUE(LTaggableConstWrapper::Create(nullptr)->ToString().IsEmpty());
}

} // namespace
