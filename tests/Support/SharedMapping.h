// A file on tmpfs mapped shared, with every page already written once
// through the mapping: later writes through it change the file's bytes and
// leave its status as it was (length, inode, write and change times), which
// is how another program can change an image unseen by a look at the status.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ZEK::Testing {

class SharedMapping {
public:
    // The folder of such files: memory-backed, so pages are never written
    // back and the times never move.
    static constexpr const char* kFolder = "/dev/shm";
    static constexpr long kTmpfsMagic = 0x01021994;

    // Whether kFolder is tmpfs here.
    static bool Available()
    {
        struct statfs info{};
        return ::statfs(kFolder, &info) == 0 && static_cast<long>(info.f_type) == kTmpfsMagic;
    }

    // A file of name in kFolder holding bytes, mapped and dirtied.
    SharedMapping(const std::string& name, const std::vector<std::uint8_t>& bytes)
        : mPath(std::filesystem::path(kFolder) / name), mSize(bytes.size())
    {
        mDescriptor = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (mDescriptor < 0 || ::write(mDescriptor, bytes.data(), mSize) != static_cast<ssize_t>(mSize)) {
            return;
        }
        void* map = ::mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_SHARED, mDescriptor, 0);
        if (map == MAP_FAILED) {
            return;
        }
        mBytes = static_cast<std::uint8_t*>(map);
        // The same bytes again: each page is dirty from now on.
        for (std::size_t at = 0; at < mSize; at += 4096) {
            mBytes[at] = bytes[at];
        }
    }
    ~SharedMapping()
    {
        if (mBytes) {
            ::munmap(mBytes, mSize);
        }
        if (mDescriptor >= 0) {
            ::close(mDescriptor);
        }
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    bool IsMapped() const { return mBytes != nullptr; }
    const std::filesystem::path& Path() const { return mPath; }

    // Writes count bytes of value at offset through the mapping. True when
    // the file's status is still what it was before.
    bool WriteUnseen(std::size_t offset, std::size_t count, std::uint8_t value)
    {
        struct stat before{};
        struct stat after{};
        if (::fstat(mDescriptor, &before) != 0) {
            return false;
        }
        for (std::size_t k = offset; k < offset + count && k < mSize; ++k) {
            mBytes[k] = value;
        }
        return ::fstat(mDescriptor, &after) == 0 && before.st_size == after.st_size && before.st_ino == after.st_ino &&
               before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec &&
               before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
    }

private:
    std::filesystem::path mPath;
    std::size_t mSize = 0;
    int mDescriptor = -1;
    std::uint8_t* mBytes = nullptr;
};

} // namespace ZEK::Testing
