#include "ZEKFramework/Utilities/FileOrResource.h"

#include "Platform/File.h"
#include "Platform/Resource.h"

#include <cstring>
#include <fstream>
#include <span>
#include <string>

namespace ZEK {

namespace {

bool IsResourcePath(const WString& path)
{
    return path.GetLength() >= 2 && path.GetAt(0) == u':' && path.GetAt(1) == u':';
}

// Opens a file for reading in byte mode and measures it. The file must exist,
// must not be a folder (a folder opens on some systems but has no content)
// and may hold at most maxBytes.
bool OpenForReading(const WString& path, std::ifstream& in, std::uint32_t& size, std::uint64_t maxBytes = UINT64_MAX)
{
    const std::string native = ToUtf8(path);
    if (Platform::GetPathKind(native) != Platform::PathKind::File) {
        return false;
    }
    in.open(native, std::ios::in | std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff end = in.tellg();
    if (end < 0 || end > 0x7fffffff || static_cast<std::uint64_t>(end) > maxBytes) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    size = static_cast<std::uint32_t>(end);
    return static_cast<bool>(in);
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

    std::ifstream in;
    std::uint32_t size = 0;
    if (!OpenForReading(path, in, size)) {
        bytes.clear();
        return E_FAIL;
    }
    bytes.resize(size);
    if (size) {
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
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
        std::memcpy(Platform::GlobalLock(holder.handle), data, size);
        Platform::GlobalUnlock(holder.handle);
        return S_OK;
    }

    std::ifstream in;
    std::uint32_t size = 0;
    if (!OpenForReading(path, in, size, maxBytes)) {
        ReleaseBlock(holder);
        return E_FAIL;
    }
    if (!AllocateBlock(holder, size)) {
        return E_FAIL;
    }
    if (size) {
        in.read(static_cast<char*>(Platform::GlobalLock(holder.handle)), size);
    } else {
        Platform::GlobalLock(holder.handle);
    }
    Platform::GlobalUnlock(holder.handle);
    if (!in || in.gcount() != static_cast<std::streamsize>(size)) {
        ReleaseBlock(holder);
        return E_FAIL;
    }
    return S_OK;
}

} // namespace ZEK
