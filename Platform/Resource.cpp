/*
 * Keeps one process-wide list of resource entries behind a mutex. Registration appends entries and
 * lookup scans the list in order, both through the same case-insensitive comparison, so the first
 * entry registered under a type and name is the one found. The list copies the entries' pointers,
 * not the bytes or the strings they point to.
 */
#include "Platform/Resource.h"

#include <mutex>
#include <vector>

namespace ZEK::Platform {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<ResourceEntry> entries;
};

// Made on first use, so static initialisers of any translation unit may register.
Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

// Folds only a to z, independent of the locale; bytes of multi-byte UTF-8 characters must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

const ResourceEntry* Lookup(const std::vector<ResourceEntry>& entries, std::string_view type, std::string_view name)
{
    for (const ResourceEntry& entry : entries) {
        if (EqualsIgnoringCase(entry.type, type) && EqualsIgnoringCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

void RegisterResources(std::span<const ResourceEntry> entries)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const ResourceEntry& entry : entries) {
        // Lookup also sees entries added earlier in this loop, so duplicates within one call are
        // dropped too.
        if (entry.type && entry.name && !Lookup(registry.entries, entry.type, entry.name)) {
            registry.entries.push_back(entry);
        }
    }
}

bool FindResource(std::string_view type, std::string_view name, std::span<const unsigned char>& data)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const ResourceEntry* entry = Lookup(registry.entries, type, name);
    if (!entry) {
        return false;
    }
    // The span is built from the entry's own pointer, not from its place in the vector, so it
    // stays valid when later registrations move the entries.
    data = std::span<const unsigned char>(entry->data, entry->size);
    return true;
}

} // namespace ZEK::Platform
