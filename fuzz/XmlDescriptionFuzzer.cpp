// Arbitrary bytes as the XML form of a description, loaded as the control
// factory loads it: as a string-table document, then as the skins document.
// The bytes are handed over as a file in memory, so the loaders' own reading
// of a file is part of the run. A refused document is E_FAIL; a crash, a
// sanitizer report or a leak is a fault.
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlSkinStorageBackend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The path of a file in memory that holds the given bytes.
ZEK::WString InMemoryFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("description.xml", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || (size != 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
        std::perror("in-memory description file");
        std::abort();
    }
    return ZEK::WString(("/proc/self/fd/" + std::to_string(fd)).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ZEK::WString path = InMemoryFile(data, size);
    ZEK::XmlSkinStorageBackend storage(ZEK::WString(u"Fuzz"));
    storage.SetDescriptionPath(ZEK::WString(u"::"));
    storage.LoadStringTableDocument(path);
    storage.LoadDocument(path);
    return 0;
}
