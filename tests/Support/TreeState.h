// A picture of a folder tree for checking what a writer changed: each file's
// bytes, the file it is (a replaced one is a new one) and its time, and each
// folder's time (a file made or removed in it changes that).
#pragma once

#include "Support/TextFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ZEK::Testing {

struct EntryState {
    std::string bytes;
    ino_t inode = 0;
    std::int64_t modified = 0;
    bool operator==(const EntryState&) const = default;
};

// Every file and folder below folder (folder too), by path; links are not
// followed.
inline std::map<std::string, EntryState> TreeState(const std::filesystem::path& folder)
{
    std::map<std::string, EntryState> entries;
    const auto add = [&](const std::filesystem::path& path) {
        struct stat status{};
        if (::lstat(path.c_str(), &status) != 0) {
            return;
        }
        EntryState& state = entries[path.string()];
        state.inode = status.st_ino;
        state.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
        if (S_ISREG(status.st_mode)) {
            state.bytes = ReadTextFile(path);
        }
    };
    add(folder);
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
        add(entry.path());
    }
    return entries;
}

// The entries whose state differs between two pictures of a tree; one that
// went is named with " (gone)".
inline std::vector<std::string> ChangedEntries(const std::map<std::string, EntryState>& before,
                                               const std::map<std::string, EntryState>& after)
{
    std::vector<std::string> changed;
    for (const auto& [path, state] : after) {
        const auto was = before.find(path);
        if (was == before.end() || !(was->second == state)) {
            changed.push_back(path);
        }
    }
    for (const auto& [path, state] : before) {
        if (after.count(path) == 0) {
            changed.push_back(path + " (gone)");
        }
    }
    return changed;
}

} // namespace ZEK::Testing
