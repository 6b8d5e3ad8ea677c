// Whether a shared library is mapped into this test process.
#pragma once

#include <link.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ZEK::Testing {

// Whether a library whose file name starts with name is loaded; a full file
// name ("libEGL.so.1") names that library alone.
inline bool IsLibraryLoaded(std::string_view name)
{
    struct Search {
        std::string_view name;
        bool found = false;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            s->found = std::filesystem::path(path).filename().string().starts_with(s->name);
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

} // namespace ZEK::Testing
