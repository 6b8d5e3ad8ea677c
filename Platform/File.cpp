/*
 * Wraps Linux file system calls for opening, reading, atomically replacing, listing and describing
 * files. Failures come back as return values, with errno left behind by the system call in many
 * cases. Reads of small files pass through OpenRegular, which turns away anything but a regular
 * file, and then ReadFile. Replacement writes a locked temporary file beside the target and
 * renames it over the target; RemoveStaleReplacements recognises leftovers by the same name form
 * and the same lock, so the two must change together. Failed replacements and private folder
 * creation are noted in one record per thread, which the caller reads on that thread.
 */
#include "Platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ZEK::Platform {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// stay as they are and must match exactly.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Gives a descriptor the caller must close, or a negative value with errno set. truncate counts
// only together with create, so an existing file is not emptied by truncate alone.
int OpenFile(std::string_view path, bool readWrite, bool create, bool truncate)
{
    // Never blocking: opening a pipe or a device node named where a file was
    // expected must not hang the program (regular files ignore the flag).
    int flags = (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    if (create) {
        flags |= O_CREAT;
        if (truncate) {
            flags |= O_TRUNC;
        }
    }
    // A string_view need not end in a zero byte, which open requires, hence the copy.
    const std::string native(path);
    int descriptor;
    do {
        // The mode 0666 is cut down by the umask and matters only when the file is created.
        descriptor = ::open(native.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

namespace {

// OpenRegularFile with extra open flags (O_NOFOLLOW).
OpenResult OpenRegular(const std::string& path, int extraFlags, int& descriptor)
{
    // Each failed outcome leaves -1 here, so only Opened hands over a descriptor to close. errno
    // is kept for the caller on failure, and ReadSmallFile builds its message from it.
    descriptor = -1;
    int opened;
    do {
        // O_NONBLOCK keeps the open of a pipe without a writer from hanging before the type can be
        // checked; O_NOCTTY keeps a terminal from becoming the process's controlling one.
        opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return OpenResult::Missing;
        case ENAMETOOLONG:
            return OpenResult::NameTooLong;
        case ENXIO:  // a socket, or a device without its driver
        case EISDIR: // a folder is never opened for writing here, but say so
            return OpenResult::NotAFile;
        default:
            return OpenResult::Unreadable;
        }
    }
    // The type is taken from the open descriptor and not from the path, so what is checked is the
    // very file that will be read, even if the name is given to another one meanwhile.
    struct stat status{};
    if (::fstat(opened, &status) != 0) {
        // close may overwrite errno, so the cause is saved around it.
        const int error = errno;
        ::close(opened);
        errno = error;
        return OpenResult::Unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(opened);
        // No system call failed here, so errno is set by hand to give callers a cause that fits
        // the outcome.
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return OpenResult::NotAFile;
    }
    // Reads block again: a regular file's reads end, and callers expect them whole.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(opened);
        errno = error;
        return OpenResult::Unreadable;
    }
    descriptor = opened;
    return OpenResult::Opened;
}

} // namespace

OpenResult OpenRegularFile(std::string_view path, int& descriptor)
{
    return OpenRegular(std::string(path), 0, descriptor);
}

bool CloseFile(int descriptor)
{
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one that another thread has just been given.
    return ::close(descriptor) == 0;
}

// Loops over short reads, so a count below size means the end of the file was reached. An error
// gives -1 even after some bytes arrived; the file position has then moved, and the count of those
// bytes is lost.
std::int64_t ReadFile(int descriptor, void* buffer, std::size_t size)
{
    auto* at = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(descriptor, at + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// Unlike ReadFile, an error after some progress gives the short count and not -1, so callers must
// compare the result with size. errno still holds the cause then, which ReplaceFile uses.
std::int64_t WriteFile(int descriptor, const void* data, std::size_t size)
{
    const auto* at = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(descriptor, at + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (done == 0) {
                return -1;
            }
            break; // what was written stays written; the caller sees the short count
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// origin is 0 for the start, 1 for the current position and 2 for the end; other values give -1
// without a system call. The result is the new position from the start, so offset 0 with origin 1
// just asks where the file stands.
std::int64_t SeekFile(int descriptor, std::int64_t offset, int origin)
{
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    const off_t position = ::lseek(descriptor, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t GetFileLength(int descriptor)
{
    struct stat status{};
    if (::fstat(descriptor, &status) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

namespace {

// Device and inode tell which file it is; length and times tell whether its content may have
// changed. The change time is included because it moves even when a program sets the modification
// time back.
FileIdentity IdentityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.length = static_cast<std::int64_t>(status.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
    return identity;
}

} // namespace

// Describes the file that is open, even after its name was given to another one. After a
// ReplaceFile the path form below reports the new file's inode, while this one still reports the
// old file's.
bool GetFileIdentity(int descriptor, FileIdentity& identity)
{
    struct stat status{};
    if (::fstat(descriptor, &status) != 0) {
        return false;
    }
    identity = IdentityOf(status);
    return true;
}

bool GetFileIdentity(std::string_view path, FileIdentity& identity)
{
    struct stat status{};
    // stat follows symbolic links, so the identity is that of the link's target.
    if (::stat(std::string(path).c_str(), &status) != 0) {
        return false;
    }
    identity = IdentityOf(status);
    return true;
}

bool TruncateFile(int descriptor, std::int64_t length)
{
    // A negative length is refused before the system call, so errno says nothing about this case.
    // A length past the end extends the file with zero bytes.
    if (length < 0) {
        return false;
    }
    int result;
    do {
        result = ::ftruncate(descriptor, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool DeleteFile(std::string_view path)
{
    // unlink removes a symbolic link itself and not its target, and it refuses folders.
    return ::unlink(std::string(path).c_str()) == 0;
}

namespace {

// One record per thread, so writers on different threads do not overwrite each other's cause; it
// must be read on the thread that failed. Successful writes here do not clear it, so a caller that
// wants only new failures calls ForgetWriteFailure first.
WriteFailure& LastWriteFailure()
{
    thread_local WriteFailure failure;
    return failure;
}

// Notes a failed write of path, leaves error in errno and gives false.
bool WriteFailed(const std::string& path, int error, bool folder = false)
{
    // Noted before errno is set, because copying the path may allocate and change errno.
    NoteWriteFailure(path, error, folder);
    errno = error;
    return false;
}

// The six letters or digits mkostemp puts at the end of a temporary name.
bool IsTemporarySuffix(std::string_view text)
{
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

} // namespace

// Puts the new content under path in one step: readers see the old file or the whole new one. On
// failure the target keeps its old content, the temporary file is removed, and the cause is in
// errno and in the thread's record. A symbolic link at path is itself replaced, not the file it
// points to.
bool ReplaceFile(std::string_view path, const void* data, std::size_t size, FileAccess access)
{
    const std::string target(path);
    const std::size_t slash = target.rfind('/');
    // Keeps the trailing slash, so "/etc/a.cfg" gives "/etc/" and "a.cfg". The temporary file must
    // lie in the target's own folder, as rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary;
    int descriptor = -1;
    // The temporary file is locked while it is written, so that
    // RemoveStaleReplacements leaves it alone. That cleaner may take a new
    // file in the moment before it is locked: it is then gone (no links
    // left), and another one is made.
    for (int attempt = 0; descriptor < 0; ++attempt) {
        // Built anew on each attempt, since mkostemp overwrites the six X in place with the
        // letters it chose and would refuse the used name as a template.
        temporary = folder + "." + name + ".XXXXXX";
        descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor < 0) {
            return WriteFailed(target, errno);
        }
        // Without locks on this file system the file is written all the same.
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat status{};
        if (::fstat(descriptor, &status) == 0 && status.st_nlink == 0) {
            ::close(descriptor);
            descriptor = -1;
            // Attempts count from 0, so the eleventh file lost to the cleaner ends the loop with
            // EAGAIN.
            if (attempt >= 10) {
                return WriteFailed(target, EAGAIN);
            }
        }
    }
    int error = 0;
    // Cleared because a failed flock above may have left a value. If the write then comes up short
    // without an error of its own, errno is still 0 and EIO is reported.
    errno = 0;
    if (WriteFile(descriptor, data, size) != static_cast<std::int64_t>(size)) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0) {
        // Anything but Shared stays readable and writable by the owner alone.
        mode_t mode = 0600;
        if (access == FileAccess::Shared) {
            // The permissions a newly created file gets, not mkostemp's private ones.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            // With a umask of 022 this gives 0644, with 077 it gives 0600.
            mode = 0666 & ~mask;
        }
        if (::fchmod(descriptor, mode) != 0) {
            error = errno;
        }
    }
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one, never an empty or partial file under the name.
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    // Renamed while it is still open and locked; its bytes are on the disk
    // already, so closing it afterwards cannot lose them.
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    ::close(descriptor);
    // The temporary file still has its own name here: either the rename failed or an earlier error
    // kept it from running.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return WriteFailed(target, error);
    }
    // The rename itself is made durable with the folder's entry list.
    const int folderDescriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced does not make the call fail, as the new file is
    // already in place under its name.
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return true;
}

// Asks beforehand whether ReplaceFile could create its temporary file in the folder, without
// touching the target. A refusal is noted like a failed write. The answer holds only for this
// moment, and a full disk can still stop the later write.
bool CanReplaceFile(std::string_view path)
{
    const std::string target(path);
    // The rename replaces a link or a file at path, never a folder.
    struct stat status{};
    // lstat does not follow links, so a symbolic link to a folder passes: the rename would replace
    // the link.
    if (::lstat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return WriteFailed(target, EISDIR);
    }
    const std::size_t slash = target.rfind('/');
    // A name without a slash lies in the current folder. For "/name" the part before the slash is
    // empty, so the root is named explicitly.
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    // A file without a name asks the file system what the temporary file
    // would meet (permissions, a read-only mount, no room for a new file)
    // and goes with its descriptor: the folder keeps its entries and its
    // times.
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    const int error = errno;
    // These three errors can mean that the kernel or the file system does not support unnamed
    // files; others are taken as the true reason a write would fail.
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
        return WriteFailed(target, error);
    }
    // A file system without such files: the permissions alone, with the
    // thread's effective ids and capabilities, as the write would have them.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return WriteFailed(target, errno);
    }
    return true;
}

// Deletes temporary files that ReplaceFile left behind when its process ended early, and gives the
// number removed. ours gets the target's name without folder, dot or suffix and decides whether
// the file belongs to the caller. A folder that cannot be opened gives 0.
std::size_t RemoveStaleReplacements(std::string_view folder, const std::function<bool(std::string_view name)>& ours)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(std::string(folder).c_str()), &::closedir);
    if (!dir) {
        return 0;
    }
    // Belongs to dir and is closed with it, so it must not be closed separately.
    const int dirDescriptor = ::dirfd(dir.get());
    // Names are gathered first and deleted afterwards, so that the folder does not change while
    // readdir walks through it.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir.get())) {
        // For ".cfg.Ab3dE9", 11 characters, the second dot is at index 4, the suffix is "Ab3dE9"
        // and ours is asked about "cfg". Nine characters is the shortest form, with a target name
        // of one letter.
        const std::string_view name(entry->d_name);
        // "." + target + "." + six letters or digits.
        if (name.size() < 9 || name.front() != '.' || name[name.size() - 7] != '.' ||
            !IsTemporarySuffix(name.substr(name.size() - 6)) || !ours(name.substr(1, name.size() - 8))) {
            continue;
        }
        candidates.emplace_back(name);
    }
    std::size_t removed = 0;
    for (const std::string& name : candidates) {
        const int descriptor =
            ::openat(dirDescriptor, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        // The name is looked up again once the lock is held, and must still lead to the locked
        // inode. If a writer finished in between, its file was renamed to the target and the
        // temporary name is gone, so nothing is deleted.
        struct stat opened{};
        struct stat named{};
        // A live writer holds its file locked; the lock goes with its process.
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirDescriptor, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino && ::unlinkat(dirDescriptor, name.c_str(), 0) == 0) {
            ++removed;
        }
        ::close(descriptor);
    }
    return removed;
}

// Follows symbolic links, so a link is described by its target; a dangling link or an unreachable
// path gives the same words as an unknown type.
std::string DescribeFileKind(std::string_view path)
{
    struct stat status{};
    if (::stat(std::string(path).c_str(), &status) != 0) {
        return "no regular file";
    }
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        return "a file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe (FIFO)";
    case S_IFSOCK:
        return "a socket";
    case S_IFBLK:
    case S_IFCHR:
        return "a device";
    default:
        return "no regular file";
    }
}

// Words the error as the end of a sentence, as DescribeWriteFailure uses it after a colon. The
// cases are phrased for writing: ENOENT then speaks of a missing folder, since the file itself
// would have been created.
std::string DescribeFileError(int error)
{
    switch (error) {
    case 0:
        return "the cause is unknown";
    case ENOSPC:
        return "no space is left on the device";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the file system is read-only";
    case EACCES:
        return "permission is denied";
    case EPERM:
        return "the operation is not permitted (the file or its folder may be immutable or append-only)";
    case ENOENT:
        return "a folder on the path does not exist";
    case ENOTDIR:
        return "a part of the path is a file, not a folder";
    case EISDIR:
        return "a folder has that name";
    case EEXIST:
        return "a file has that name";
    case ENAMETOOLONG:
        return "the name is too long";
    case EFBIG:
        return "the file would be too large";
    case EIO:
        return "the device reported an input/output error";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    case ENOMEM:
        return "memory ran out";
    case ELOOP:
        return "the path holds too many symbolic links";
    case EBUSY:
    case ETXTBSY:
        return "the file is in use";
    default:
        break;
    }
    std::string text = std::strerror(error);
    // Lowers the first letter to fit within a sentence, so "Invalid argument" becomes "invalid
    // argument".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

WriteFailure GetLastWriteFailure()
{
    return LastWriteFailure();
}

void NoteWriteFailure(std::string_view path, int error, bool folder)
{
    LastWriteFailure() = WriteFailure{std::string(path), error, folder};
}

void ForgetWriteFailure()
{
    LastWriteFailure() = WriteFailure{};
}

std::string DescribeWriteFailure(const WriteFailure& failure)
{
    return (failure.folder ? "the folder " + failure.path + " could not be made: "
                           : failure.path + " could not be written: ") +
           DescribeFileError(failure.error);
}

// Reads a whole regular file of at most limit bytes. Outcomes other than Read leave bytes empty;
// problem then holds a phrase to put after the file's name, except for Missing, where it stays
// empty.
SmallFile ReadSmallFile(std::string_view path, std::size_t limit, std::string& bytes, std::string& problem,
                        LinkRule links)
{
    bytes.clear();
    problem.clear();
    int descriptor;
    switch (OpenRegular(std::string(path), links == LinkRule::NotFollowed ? O_NOFOLLOW : 0, descriptor)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
        return SmallFile::Missing;
    case OpenResult::NotAFile:
        problem = "is not a regular file";
        return SmallFile::NotAFile;
    case OpenResult::NameTooLong:
    case OpenResult::Unreadable:
        // errno is still that of the failed open. With O_NOFOLLOW a link as the last part of the
        // path gives ELOOP, which is told apart here from other failures.
        if (errno == ELOOP && links == LinkRule::NotFollowed) {
            problem = "is a symbolic link";
            return SmallFile::Link;
        }
        problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return SmallFile::Unreadable;
    }
    // Closes the descriptor on each return below; the returns above come before there is one to
    // close.
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status{};
    if (::fstat(descriptor, &status) != 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return SmallFile::Unreadable;
    }
    constexpr std::size_t kMebibyte = 1024 * 1024;
    // A limit of 4194304 reads "4 MiB", while 1000, not a whole number of mebibytes, reads "1000
    // bytes".
    const std::string tooLarge =
        "is larger than " + (limit % kMebibyte == 0 && limit > 0 ? std::to_string(limit / kMebibyte) + " MiB"
                                                                 : std::to_string(limit) + " bytes");
    // Turns a large file away before reading any of it. The loop below checks again, because the
    // length can be out of date, or 0 for files such as those under /proc.
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        problem = tooLarge;
        return SmallFile::TooLarge;
    }
    // Read to the end, also when the file grew since its length was taken.
    char buffer[65536];
    for (;;) {
        const std::int64_t got = ReadFile(descriptor, buffer, sizeof buffer);
        if (got < 0) {
            problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            bytes.clear();
            return SmallFile::Unreadable;
        }
        if (got == 0) {
            return SmallFile::Read;
        }
        // bytes never exceeds limit, so the subtraction cannot wrap around. With a limit of 100
        // and 90 bytes held, 10 more are accepted and 11 are too many.
        if (static_cast<std::uint64_t>(got) > limit - bytes.size()) {
            problem = tooLarge;
            bytes.clear();
            return SmallFile::TooLarge;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Follows links. Any failure of stat counts as Missing, including a dangling link or a folder that
// may not be searched. File means whatever is not a folder, so devices and pipes too;
// IsRegularFile is the stricter test.
PathKind GetPathKind(std::string_view path)
{
    if (path.empty()) {
        return PathKind::Missing;
    }
    struct stat status{};
    if (::stat(std::string(path).c_str(), &status) != 0) {
        return PathKind::Missing;
    }
    return S_ISDIR(status.st_mode) ? PathKind::Directory : PathKind::File;
}

bool IsRegularFile(std::string_view path)
{
    if (path.empty()) {
        return false;
    }
    struct stat status{};
    return ::stat(std::string(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MakeDirectory(std::string_view path)
{
    if (path.empty()) {
        return false;
    }
    // Makes the last folder only; it fails when a parent is missing or the name already exists.
    return ::mkdir(std::string(path).c_str(), 0777) == 0;
}

// Makes each missing folder along the path with access for the owner alone; folders that already
// exist keep their permissions. An empty path fails.
bool MakePrivateFolders(std::string_view path)
{
    const std::string native(path);
    // For "/a/b" the first part is "/a" and the next search finds no slash, so the last part is
    // the whole path. Starting at index 1 skips the root.
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) == 0) {
            // The umask may have taken bits away.
            ::chmod(part.c_str(), 0700);
        } else if (!part.empty() && errno != EEXIST) {
            return WriteFailed(part, errno, true);
        }
        if (slash == std::string::npos) {
            // EEXIST was accepted above without asking what exists, so the end result is checked
            // here: a plain file under the last name is a failure.
            return GetPathKind(native) == PathKind::Directory || WriteFailed(native, EEXIST, true);
        }
    }
}

// Matches the whole name, ignoring ASCII case; "?" stands for one byte and "*" for any run, also
// an empty one. "*.*" also accepts names without a dot.
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*" || pattern == "*.*") {
        return true;
    }
    // Greedy match with one back-tracking point: the last "*" seen.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last "*" takes in one more character and matching resumes after
            // it. For "a.b.hex" and "*.hex", the dot at index 1 matches but "b" is not "h", so the
            // star grows until it covers "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so the rest of the pattern may consist only of stars, which match
    // nothing.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// Gives the names of entries that are not folders, without their folder part and in the order the
// system lists them. When Failed comes in the middle of the listing, names holds those found so
// far.
ListResult ListFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& names)
{
    names.clear();
    std::string directory(folder);
    std::string_view namePattern = pattern;
    // Folders named inside the pattern are enumerated below the folder.
    if (const std::size_t slash = pattern.rfind('/'); slash != std::string_view::npos) {
        directory += '/';
        directory += pattern.substr(0, slash);
        namePattern = pattern.substr(slash + 1);
    }

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
    if (!dir) {
        return (errno == ENOTDIR || errno == ENOENT) ? ListResult::NotAFolder : ListResult::Failed;
    }
    const int dirDescriptor = ::dirfd(dir.get());
    for (;;) {
        // readdir gives null both at the end and on an error, and only errno tells them apart, so
        // it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            return errno == 0 ? ListResult::Ok : ListResult::Failed;
        }
        const std::string_view name(entry->d_name);
        if (!MatchesPattern(name, namePattern)) {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems give no type, and a link's own type does not say where it leads, so
        // both are looked up with links followed. A dangling link is then no folder and is listed.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status{};
            isFolder = ::fstatat(dirDescriptor, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        }
        if (!isFolder) {
            names.emplace_back(name);
        }
    }
}

std::string GetCanonicalPath(std::string_view path)
{
    if (path.empty()) {
        return {};
    }
    // realpath allocates the result when given no buffer, so it is released with free. It needs
    // the path to exist; on failure the result is an empty string.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(std::string(path).c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace ZEK::Platform
