// Arbitrary bytes as a settings file, read as the settings files are read. A
// tree the reader accepts must be writable, and writing it, reading that back
// and writing again must give the same text. A refused document is no tree; a
// crash, a sanitizer report, a leak or a tree that does not come back is a
// fault.
#include "ZEKFramework/Application/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Written(const XNode& root)
{
    XNode::OutputText output;
    if (root.Write(output, XNode::WriteDocument) != 0) {
        std::abort();
    }
    return output.GetText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a length of 0 as "up to the terminator".
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<XNode> root(XNode::LoadFromBuffer(text.c_str(), text.size(), "fuzz", nullptr));
    if (!root) {
        return 0;
    }
    const std::string first = Written(*root);
    const std::unique_ptr<XNode> again(XNode::LoadFromBuffer(first.c_str(), first.size(), "fuzz", nullptr));
    if (!again || Written(*again) != first) {
        std::abort();
    }
    // Lookups with creation on the loaded tree, as the settings manager makes them.
    if (XNode* node = root->Find("1_0_0.CurrentSkinIndex", XNode::FindCreate)) {
        node->SetInteger(1);
    }
    root->Find("1_0_0.List[3].Name", XNode::FindCreate);
    root->Find("1_0_0.CurrentSkinIndex", XNode::FindDetach);
    return 0;
}
