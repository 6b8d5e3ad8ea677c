/*
 * Turns a path into bytes in memory, taken from a compiled-in resource or from a regular file, and
 * delivers them in a vector or a global memory block. Both loaders branch on the "::" prefix
 * first; the resource branch copies from data found in place, the file branch opens, measures,
 * allocates and then reads. When loading fails, the caller's former content is dropped as well, so
 * old bytes cannot pass for the new ones.
 */
#include "ZEKFramework/Utilities/FileOrResource.h"

#include "Platform/File.h"
#include "Platform/Resource.h"

#include <cstring>
#include <span>
#include <string>

namespace ZEK {

namespace {

bool IsResourcePath(const WString& path)
{
    return path.GetLength() >= 2 && path.GetAt(0) == u':' && path.GetAt(1) == u':';
}

// A file opened for reading; closed when it goes.
struct OpenedFile {
    // A negative value means no file is open, and the destructor then closes nothing.
    int descriptor = -1;
    OpenedFile() = default;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile()
    {
        if (descriptor >= 0) {
            Platform::CloseFile(descriptor);
        }
    }
};

// Opens a file for reading and measures it. Only a regular file is read (a
// folder has no content, and a pipe or a device node could hold the reader
// for ever), of at most maxBytes.
bool OpenForReading(const WString& path, OpenedFile& file, std::uint32_t& size, std::uint64_t maxBytes = UINT64_MAX)
{
    if (Platform::OpenRegularFile(ToUtf8(path), file.descriptor) != Platform::OpenResult::Opened) {
        return false;
    }
    const std::int64_t length = Platform::GetFileLength(file.descriptor);
    // The length must fit a positive 32-bit integer, which also makes the cast below exact. On
    // refusal the descriptor stays in file, whose destructor closes it.
    if (length < 0 || length > 0x7fffffff || static_cast<std::uint64_t>(length) > maxBytes) {
        return false;
    }
    size = static_cast<std::uint32_t>(length);
    return true;
}

// Reads exactly size bytes; false when the file ended early or a read failed.
bool ReadWhole(const OpenedFile& file, void* buffer, std::uint32_t size)
{
    // Size 0 succeeds without a read, so the buffer may be null, as an empty vector's data can be.
    // A short count is treated like a failed read.
    return size == 0 || Platform::ReadFile(file.descriptor, buffer, size) == static_cast<std::int64_t>(size);
}

void ReleaseBlock(GlobalMemoryHolder& holder)
{
    if (holder.handle) {
        Platform::GlobalUnlock(holder.handle);
        Platform::GlobalFree(holder.handle);
    }
    holder.handle = nullptr;
    holder.size = 0;
}

// Replaces the holder's block by a new one of size bytes; false (holder empty)
// when it cannot be allocated.
bool AllocateBlock(GlobalMemoryHolder& holder, std::uint32_t size)
{
    // The old block goes before the new one is requested, so the two never take up memory together
    // and a failed allocation leaves the holder empty.
    ReleaseBlock(holder);
    Platform::GlobalHandle block = Platform::GlobalAlloc(size);
    if (!block) {
        return false;
    }
    holder.handle = block;
    holder.size = size;
    return true;
}

} // namespace

WString GetResourceName(const WString& path)
{
    // The first two characters are cut off unchecked, so the path must begin with "::". For
    // example "::My Logo.v2.png" becomes "MY_LOGO_V2_PNG".
    WString name = path.Mid(2).ToUpper();
    name.ReplaceChars(u". ", u'_');
    return name;
}

ZEKRESULT LoadResourceData(const WString& name, const WString& type, const void*& data, std::uint32_t& size)
{
    std::span<const unsigned char> bytes;
    if (name.IsEmpty() || !Platform::FindResource(ToUtf8(type), ToUtf8(name), bytes)) {
        return E_FAIL;
    }
    // The size is handed out in 32 bits, so a longer resource is refused rather than cut. On
    // either failure data and size keep their former values.
    if (bytes.empty() || bytes.size() > 0xffffffffu) {
        return E_FAIL;
    }
    data = bytes.data();
    size = static_cast<std::uint32_t>(bytes.size());
    return S_OK;
}

ZEKRESULT LoadFileOrResource(const WString& path, const WString& type, std::vector<std::uint8_t>& bytes)
{
    if (IsResourcePath(path)) {
        const void* data = nullptr;
        std::uint32_t size = 0;
        const ZEKRESULT result = LoadResourceData(GetResourceName(path), type, data, size);
        if (FAILED(result)) {
            bytes.clear();
            return result;
        }
        bytes.resize(size);
        std::memcpy(bytes.data(), data, size);
        return result;
    }

    OpenedFile file;
    std::uint32_t size = 0;
    if (!OpenForReading(path, file, size)) {
        bytes.clear();
        return E_FAIL;
    }
    bytes.resize(size);
    if (!ReadWhole(file, bytes.data(), size)) {
        bytes.clear();
        return E_FAIL;
    }
    return S_OK;
}

ZEKRESULT LoadFileOrResourceToHGlobal(const WString& path, const WString& type, GlobalMemoryHolder& holder,
                                      std::uint64_t maxBytes)
{
    if (IsResourcePath(path)) {
        const void* data = nullptr;
        std::uint32_t size = 0;
        ZEKRESULT result = LoadResourceData(GetResourceName(path), type, data, size);
        // A resource needs no opening, so its limit is tested here; for files OpenForReading makes
        // the same test.
        if (SUCCEEDED(result) && size > maxBytes) {
            result = E_FAIL;
        }
        if (FAILED(result)) {
            ReleaseBlock(holder);
            return result;
        }
        if (!AllocateBlock(holder, size)) {
            return E_FAIL;
        }
        // The block is locked just for the copy, because a movable block has a usable address only
        // while locked.
        std::memcpy(Platform::GlobalLock(holder.handle), data, size);
        Platform::GlobalUnlock(holder.handle);
        return S_OK;
    }

    OpenedFile file;
    std::uint32_t size = 0;
    if (!OpenForReading(path, file, size, maxBytes)) {
        ReleaseBlock(holder);
        return E_FAIL;
    }
    if (!AllocateBlock(holder, size)) {
        return E_FAIL;
    }
    const bool read = ReadWhole(file, Platform::GlobalLock(holder.handle), size);
    // Unlocking comes before the result is examined, so the block is unlocked on success and on
    // failure alike.
    Platform::GlobalUnlock(holder.handle);
    if (!read) {
        ReleaseBlock(holder);
        return E_FAIL;
    }
    return S_OK;
}

} // namespace ZEK
