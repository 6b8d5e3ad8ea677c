// Test helpers for file permissions: a umask for a scope, file permissions
// that hold for the test's thread also when the tests run as root (whom they
// do not bind otherwise), and a picture of what lies in a folder.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ZEK::Testing {

// Sets the process's umask; the old one comes back at the end of the scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : mSaved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(mSaved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mSaved;
};

// While it lives, the calling thread is bound by file permissions: the
// capabilities that let root read, write and search any file
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave the thread's effective set
// and come back at the end. Capabilities belong to each thread, so only the
// thread that makes it is affected. Nothing changes for a thread without
// them.
class FilePermissionsBind {
public:
    FilePermissionsBind()
    {
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0) {
            return;
        }
        __user_cap_data_struct bound[2] = {mSaved[0], mSaved[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mChanged = ::syscall(SYS_capset, &mHeader, bound) == 0;
    }
    ~FilePermissionsBind()
    {
        if (mChanged) {
            ::syscall(SYS_capset, &mHeader, mSaved);
        }
    }
    FilePermissionsBind(const FilePermissionsBind&) = delete;
    FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2] = {};
    bool mChanged = false;
};

// Something at a settings file's path that cannot be used as the file: what
// it is, how it is made at a path, and how the program names the problem.
struct UnusableFile {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string problem;
};

// Every kind of unusable settings file, made with content where it is a file
// (or where a link points); the too large one holds more than limit bytes (a
// whole number of MiB).
inline std::vector<UnusableFile> UnusableFiles(const std::string& content, std::size_t limit)
{
    namespace fs = std::filesystem;
    return {
        {"unreadable",
         [content](const fs::path& path) {
             std::ofstream(path) << content;
             fs::permissions(path, fs::perms::none);
         },
         "cannot be opened (Permission denied)"},
        {"too large",
         [content, limit](const fs::path& path) { std::ofstream(path) << content << std::string(limit, ' '); },
         "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"},
        {"symbolic link",
         [content](const fs::path& path) {
             std::ofstream(path.parent_path() / "target") << content;
             fs::create_symlink("target", path);
         },
         "is a symbolic link"},
        {"dangling symbolic link", [](const fs::path& path) { fs::create_symlink("nowhere", path); },
         "is a symbolic link"},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, "is not a regular file"},
    };
}

// Every entry of a folder, sorted: its name, mode, and a link's target or a
// file's content, so that a test sees whether anything was made, replaced,
// written or had its permissions changed.
inline std::vector<std::string> FolderSnapshot(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string text = entry.path().filename().string();
        struct stat status{};
        if (::lstat(entry.path().c_str(), &status) == 0) {
            text += " mode " + std::to_string(status.st_mode);
            if (S_ISLNK(status.st_mode)) {
                text += " -> " + std::filesystem::read_symlink(entry.path()).string();
            } else if (S_ISREG(status.st_mode)) {
                std::ifstream in(entry.path(), std::ios::binary);
                text += ": " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        entries.push_back(std::move(text));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace ZEK::Testing
