// Files and folders in the manner the framework expects of the run-time
// library: descriptors opened in byte mode, reads and writes at the current
// position, folder tests, folder creation, folder listings and long path forms.
// Paths are UTF-8 and reach the system unchanged: "/" separates folders, and
// "\" is an ordinary character of a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform {

// Opens a file in byte mode: read-write or read-only; create makes a missing
// file (readable and writable), truncate (with create only) empties it.
// Never blocks, also when the path names a pipe. Returns the descriptor, or -1.
int OpenFile(std::string_view path, bool readWrite, bool create, bool truncate);
// What OpenRegularFile found at a path.
enum class OpenResult {
    Opened,      // descriptor is open for reading
    Missing,     // nothing is there (or a folder on the way is missing)
    NameTooLong, // the path or one of its names is longer than the system allows
    NotAFile,    // a folder, a pipe, a device, a socket
    Unreadable,  // it cannot be opened (permissions, a link loop, ...); errno tells
};
// Opens the regular file at path for reading (links followed). The open never
// waits, also when the path names a pipe or a device node, and anything but a
// regular file is refused before a byte is read; the descriptor then reads
// with blocking calls like any other. On a result other than Opened,
// descriptor is -1 and errno holds the system's reason.
OpenResult OpenRegularFile(std::string_view path, int& descriptor);
// Closes a descriptor; false when the system refuses.
bool CloseFile(int descriptor);
// Reads up to size bytes at the current position; fewer only at the end of
// the file. Returns the bytes read, or -1 on an error.
std::int64_t ReadFile(int descriptor, void* buffer, std::size_t size);
// Writes size bytes at the current position. Returns the bytes written, or -1
// when nothing could be written.
std::int64_t WriteFile(int descriptor, const void* data, std::size_t size);
// Moves the position (origin 0 start, 1 current, 2 end); the new position, or -1.
std::int64_t SeekFile(int descriptor, std::int64_t offset, int origin);
// The length of the open file, or -1 when its status cannot be read.
std::int64_t GetFileLength(int descriptor);
// Sets the length of the open file.
bool TruncateFile(int descriptor, std::int64_t length);
// What tells one version of a file from another: the file it is (device and
// inode), its length and the times of its last write and last status change
// (to the nanosecond the file system keeps). A write in place, a truncation
// or another file renamed into its place changes it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t length = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the open file; false when its status cannot be read.
bool GetFileIdentity(int descriptor, FileIdentity& identity);
// The identity of the file at path (links followed); false when nothing is
// there or its status cannot be read.
bool GetFileIdentity(std::string_view path, FileIdentity& identity);
// Deletes a file.
bool DeleteFile(std::string_view path);
// Who may read and write a file ReplaceFile makes: everyone the umask lets
// (the permissions a new file gets), or only its owner (mode 0600 whatever
// the umask: settings).
enum class FileAccess { Shared, OwnerOnly };
// Gives the file at path exactly these bytes: they are written to a new
// temporary file beside it (".<name>.XXXXXX", locked while it is written),
// flushed to the disk and then renamed into place, so a failed or interrupted
// write leaves the old file as it was. A symbolic link at path is replaced,
// never written through. False when any step fails: errno then holds the
// system's reason, and the failure is noted for GetLastWriteFailure.
bool ReplaceFile(std::string_view path, const void* data, std::size_t size, FileAccess access = FileAccess::Shared);
// Whether ReplaceFile could give path new bytes now: path's folder takes a
// new file, and no folder stands at path. Nothing is made on the way: the
// folder keeps its entries and its times. False as ReplaceFile fails, the
// failure noted for GetLastWriteFailure.
bool CanReplaceFile(std::string_view path);

// Removes from folder the temporary files of ReplaceFile whose writer ended
// before renaming them (a killed process): entries ".<name>.XXXXXX" (six
// letters or digits) for which ours(name) is true, that are regular files and
// that no live writer holds locked. The number removed.
std::size_t RemoveStaleReplacements(std::string_view folder, const std::function<bool(std::string_view name)>& ours);

// The cause of a failed file operation (an errno value) in words a person
// reads after "could not be written: ", such as "no space is left on the
// device", "the file system is read-only" or "permission is denied"; the
// system's own text for a value without words of its own.
std::string DescribeFileError(int error);
// What stands at path, for a person, links followed: "a file", "a folder",
// "a named pipe (FIFO)", "a socket", "a device", or "no regular file" (for
// anything else, a link that leads nowhere included).
std::string DescribeFileKind(std::string_view path);

// A file that could not be written, or a folder that could not be made, and
// why (an errno value; 0 for none).
struct WriteFailure {
    std::string path;
    int error = 0;
    bool folder = false;
};
// The last write failure noted on the calling thread: by ReplaceFile,
// MakePrivateFolders or NoteWriteFailure. Code whose results are only codes
// forgets it before a step and reads it after a failed one, to name the file
// and the cause.
WriteFailure GetLastWriteFailure();
void NoteWriteFailure(std::string_view path, int error, bool folder);
void ForgetWriteFailure();
// "<path> could not be written: <cause>", or "the folder <path> could not be
// made: <cause>".
std::string DescribeWriteFailure(const WriteFailure& failure);

// What ReadSmallFile found at a path.
enum class SmallFile {
    Read,       // the whole file is in bytes
    Missing,    // nothing is there
    Link,       // a symbolic link (not followed)
    NotAFile,   // a folder, a pipe, a device
    Unreadable, // it cannot be opened or read
    TooLarge,   // it holds more than the limit
};
// Whether ReadSmallFile follows a symbolic link at the path.
enum class LinkRule {
    NotFollowed, // the program's own files: settings, state, what it rewrites
    Followed,    // a file the person chose: opened as the system opens it
};
// Reads the whole regular file at path, at most limit bytes, into bytes. By
// default a symbolic link at path is not followed (a link planted where a
// private file belongs must not make the program read, and later rewrite,
// what it points to). Never blocks on a pipe. For a result other than Read
// and Missing, problem says what is wrong in a phrase ("is a symbolic link").
SmallFile ReadSmallFile(std::string_view path, std::size_t limit, std::string& bytes, std::string& problem,
                        LinkRule links = LinkRule::NotFollowed);

enum class PathKind { Missing, File, Directory };
// What lies at the path (links followed).
PathKind GetPathKind(std::string_view path);
// True when the path names a regular file (links followed): unlike a pipe or
// a device, it can be opened and read to its end without waiting for a writer.
bool IsRegularFile(std::string_view path);
// Creates one folder (its parent must exist).
bool MakeDirectory(std::string_view path);
// Creates the folder at path and every missing folder above it, each with the
// permissions 0700 (its owner only) whatever the umask; folders that exist
// keep theirs. True when path is a folder at the end; otherwise the folder
// that could not be made is noted for GetLastWriteFailure.
bool MakePrivateFolders(std::string_view path);

enum class ListResult { Ok, NotAFolder, Failed };
// The names of the entries of a folder that match the pattern and are not
// folders, in the order the system enumerates them. The pattern may start
// with further folders ("sub/*.png"); its last part takes "*" (any run of
// characters) and "?" (any one character), letters matching either case, and
// "*.*" matches every name.
ListResult ListFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& names);
// The wildcard match ListFiles applies to one name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The canonical absolute form of an existing path (links, "." and ".."
// resolved); empty when the path does not exist.
std::string GetCanonicalPath(std::string_view path);

} // namespace ZEK::Platform
