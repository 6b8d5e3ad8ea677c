// Test helpers shared by the part, docked-part and non-client-list tests: a
// skin file source with fixed contents and a check that an interned class's
// registry is still sorted by the class's own order.
#pragma once

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/SkinFileSource.h"
#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ZEK {
namespace Testing {

// Lists fixed names and loads what the test put in by name; installed while it lives.
class FakeSkinFileSource : public ISkinFileSource {
public:
    FakeSkinFileSource() { SetSkinFileSource(this); }
    ~FakeSkinFileSource() override { SetSkinFileSource(nullptr); }
    FakeSkinFileSource(const FakeSkinFileSource&) = delete;
    FakeSkinFileSource& operator=(const FakeSkinFileSource&) = delete;

    ConstRCPtr<LVisualPartDescriptor> LoadVisualPart(const WString& name) override
    {
        ++partLoads;
        const auto found = parts.find(Narrow(name));
        return found == parts.end() ? nullptr : found->second;
    }
    ConstRCPtr<LNonClientList> LoadNonClientList(const WString& name) override
    {
        ++listLoads;
        const auto found = lists.find(Narrow(name));
        return found == lists.end() ? nullptr : found->second;
    }
    ConstRCPtr<LLookDescriptorBase> LoadLook(const WString&) override { return nullptr; }

    void GetPartNames(WStringArray& names) override { Append(names, partNames); }
    void GetNonClientListNames(WStringArray& names) override { Append(names, listNames); }
    void GetLookNames(WStringArray&) override {}

    WStringArray partNames;
    WStringArray listNames;
    std::map<std::string, ConstRCPtr<LVisualPartDescriptor>> parts;
    std::map<std::string, ConstRCPtr<LNonClientList>> lists;
    int partLoads = 0;
    int listLoads = 0;

private:
    static void Append(WStringArray& names, const WStringArray& stored)
    {
        for (std::uint32_t i = 0; i < stored.GetCount(); ++i) {
            names.Add(*stored.GetAt(i));
        }
    }
};

// No entry of T's registry orders before the entry in front of it.
template <class T>
::testing::AssertionResult RegistryIsSorted()
{
    const SortedRegistry<T>& registry = TheSortedRegistry<T>();
    for (std::uint32_t i = 1; i < registry.GetCount(); ++i) {
        const ConstRCPtr<T> previous = registry.GetAt(i - 1);
        const ConstRCPtr<T> next = registry.GetAt(i);
        if (next->IsLess(previous)) {
            return ::testing::AssertionFailure()
                   << "entry " << i << " (" << Narrow(next->ToString()) << ") orders before entry " << i - 1 << " ("
                   << Narrow(previous->ToString()) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace Testing
} // namespace ZEK
