// Resources of the program's own executable: byte blocks compiled in by the
// build (cmake/ZEKResources.cmake) and found by type and name. Types and names
// are UTF-8 and compared without regard to the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ZEK::Platform {

struct ResourceEntry {
    const char* type;
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Adds the entries to the program's resources. The generated source of each
// executable calls it from a static initialiser; the entries must live for the
// rest of the process. An entry whose type and name are already known is ignored.
void RegisterResources(std::span<const ResourceEntry> entries);

// The bytes of the resource, read-only and valid for the life of the process;
// false when there is no resource of that type and name.
bool FindResource(std::string_view type, std::string_view name, std::span<const unsigned char>& data);

} // namespace ZEK::Platform
