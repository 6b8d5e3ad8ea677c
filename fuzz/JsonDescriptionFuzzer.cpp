// Arbitrary bytes as an application description in JSON, read the way the
// loader reads a description file's contents: parsed, then read into an
// application descriptor. A refused description ends in an exception, which
// the loader turns into E_FAIL; a crash, a sanitizer report or a leak is a fault.
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const ZEK::JsonTree document(data, data + size);
        // "::" is the program's resources: the description's skin and image
        // files are looked up there and not found.
        ZEK::JsonSkinStorage::ExternalControlMap externals;
        ZEK::JsonSkinStorage reader(ZEK::WString(u"::"), document.Root(), externals);
        const ZEK::ConstRCPtr<ZEK::LApplicationDescriptor> application = reader.ReadApplication();
    } catch (...) {
    }
    return 0;
}
