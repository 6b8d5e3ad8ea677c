// Reads a whole file, or a resource compiled into the program, into memory, so
// that one path names either: a path beginning with "::" names the resource
// whose name is the rest of the path upper-cased with each "." and " " turned
// into "_" (::Splash.png names SPLASH_PNG); any other path names a file.
// Resource types are the caller's ("ZEKJSON", "ZEKXML", "GDIPLUS").
#pragma once

#include "Platform/ResourceMemory.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <vector>

namespace ZEK {

// A movable global memory block and its size in bytes. The holder's owner
// unlocks and frees the block (Platform::GlobalUnlock, Platform::GlobalFree).
struct GlobalMemoryHolder {
    Platform::GlobalHandle handle = nullptr;
    std::uint32_t size = 0;
};

// The resource name a "::" path stands for: the text after "::" upper-cased,
// each "." and " " replaced by "_".
WString GetResourceName(const WString& path);

// The resource in place (read-only, valid for the life of the process):
// 0, or E_FAIL when there is no such resource or it is empty.
ZEKRESULT LoadResourceData(const WString& name, const WString& type, const void*& data, std::uint32_t& size);

// The whole content in bytes: 0, or E_FAIL (bytes then empty) for a missing
// file or resource, a path that names no regular file (a pipe or a device is
// refused at once, never waited on), an empty resource or a failed read. A file of length 0
// gives an empty vector and 0.
ZEKRESULT LoadFileOrResource(const WString& path, const WString& type, std::vector<std::uint8_t>& bytes);

// The same content in a new movable global block of exactly its size, left
// unlocked in the holder; a block the holder had before is freed first.
// E_FAIL, with no block in the holder, when loading fails, the content is
// larger than maxBytes (found before anything is read) or the block cannot
// be allocated.
ZEKRESULT LoadFileOrResourceToHGlobal(const WString& path, const WString& type, GlobalMemoryHolder& holder,
                                      std::uint64_t maxBytes = UINT64_MAX);

} // namespace ZEK
