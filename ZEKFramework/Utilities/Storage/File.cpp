/*
 * Opens, reads, writes and closes files through the Platform layer and takes paths apart as text.
 * Open builds the path, passes it on as UTF-8 and puts the descriptor into a counted holder.
 * Copies of a file share that holder, and the presence of a holder is what being open means.
 * Reading, writing and truncating throw on failure, whereas opening, seeking and the folder
 * functions report it in their return value. The static path functions need no open file.
 */
#include "ZEKFramework/Utilities/Storage/File.h"

#include "Platform/File.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace ZEK {

namespace {

// The default argument is evaluated at the call, so the exception carries the line that failed and
// not this one.
[[noreturn]] void ThrowFileError(const char* detail, const char* function,
                                 std::source_location where = std::source_location::current())
{
    ThrowRuntimeError(ExceptionText("Runtime Error", {detail}, function, where));
}

// The index of the last "/", or -1.
int LastSeparator(const WString& path)
{
    return path.ReverseFind('/');
}

} // namespace

File::File() = default;

File::File(const WString& pathOrFolder, const WString& name, std::uint32_t flags) : mFlags(flags)
{
    // A virtual call inside a constructor runs this class's Open, not an override in a derived
    // class. Its result is dropped here.
    Open(pathOrFolder, name, flags);
}

// Sharing the descriptor also shares the file position: a read through one copy moves the position
// for the others.
File::File(const File& other)
    : mDescriptor(other.mDescriptor), mName(other.mName), mPath(other.mPath), mFlags(other.mFlags)
{
}

File& File::operator=(const File& other)
{
    if (this != &other) {
        // Must come before the members are replaced, since Close uses the old flags and path to
        // decide on a deletion. If both files share a holder, its count is at least 2 and Close
        // merely lets go of it.
        Close();
        mDescriptor = other.mDescriptor;
        mName = other.mName;
        mPath = other.mPath;
        mFlags = other.mFlags;
    }
    return *this;
}

File::~File()
{
    // Harmless after an explicit Close, which leaves no holder behind.
    Close();
}

ZEKRESULT File::Open(const WString& pathOrFolder, const WString& name, std::uint32_t flags)
{
    if (IsOpen()) {
        return S_FALSE;
    }
    // Flags, name and path are stored before the attempt and keep their new values even when
    // opening fails.
    mFlags = flags;
    if (!name.IsEmpty()) {
        mName = name;
        mPath = JoinPath(pathOrFolder, name);
    } else {
        if (pathOrFolder.IsEmpty()) {
            ThrowFileError("invalid pathname", "ZEK::File::Open");
        }
        mName.Empty();
        mPath = pathOrFolder;
    }

    const bool write = (flags & FlagWrite) != 0;
    const bool create = (flags & FlagCreate) != 0;
    const bool truncate = (flags & FlagTruncate) != 0;
    // A file only read is a regular file: a pipe or a device node in its
    // place is refused before it could hold a reader.
    int descriptor = -1;
    // FlagCreate alone also takes this branch, so the regular file check applies only to files
    // opened purely for reading.
    if (write || create) {
        descriptor = Platform::OpenFile(ToUtf8(mPath), write, create, truncate);
    } else {
        Platform::OpenRegularFile(ToUtf8(mPath), descriptor);
    }
    if (descriptor < 0) {
        return E_FAIL;
    }
    // Created only for a valid descriptor, so a failed Open leaves the file closed.
    mDescriptor = new LHolder<int>(descriptor);
    return S_OK;
}

ZEKRESULT File::Close()
{
    if (!IsOpen()) {
        return S_OK;
    }
    // Copies share the descriptor: only the last holder closes it.
    if (mDescriptor->GetRefCount() == 1) {
        // The count has to be examined before Reset gives up this file's hold. The deletion
        // follows the close and uses the path and flags of the last holder.
        Platform::CloseFile(Descriptor());
        if (mFlags & FlagDeleteOnClose) {
            Platform::DeleteFile(ToUtf8(mPath));
        }
    }
    mDescriptor.Reset();
    return S_OK;
}

std::int32_t File::Read(void* buffer, std::int32_t size, std::int32_t offset)
{
    if (!IsOpen()) {
        ThrowFileError("read", "ZEK::File::Read");
    }
    // An offset of -1 skips the seek. Otherwise the position reached must be exactly the one asked
    // for.
    if (offset != -1 && Platform::SeekFile(Descriptor(), offset, 0) != offset) {
        ThrowFileError("lseek", "ZEK::File::Read");
    }
    // Refused before the cast below, which would turn a negative size into a huge unsigned one.
    if (size < 0) {
        ThrowFileError("read", "ZEK::File::Read");
    }
    const std::int64_t read = Platform::ReadFile(Descriptor(), buffer, static_cast<std::size_t>(size));
    if (read < 0) {
        ThrowFileError("read", "ZEK::File::Read");
    }
    return static_cast<std::int32_t>(read);
}

std::int32_t File::Write(const void* data, std::int32_t size, std::int32_t offset)
{
    // Tested before IsOpen, so a closed file without FlagWrite reports "file is read only" and not
    // "write".
    if (!(mFlags & FlagWrite)) {
        ThrowFileError("file is read only", "ZEK::File::Write");
    }
    if (!IsOpen()) {
        ThrowFileError("write", "ZEK::File::Write");
    }
    if (offset != -1 && Platform::SeekFile(Descriptor(), offset, 0) != offset) {
        ThrowFileError("lseek", "ZEK::File::Write");
    }
    if (size < 0) {
        ThrowFileError("write", "ZEK::File::Write");
    }
    const std::int64_t written = Platform::WriteFile(Descriptor(), data, static_cast<std::size_t>(size));
    if (written < 0) {
        ThrowFileError("write", "ZEK::File::Write");
    }
    return static_cast<std::int32_t>(written);
}

std::int32_t File::Seek(std::int32_t offset, int origin)
{
    if (!IsOpen()) {
        return -1;
    }
    const std::int64_t position = Platform::SeekFile(Descriptor(), offset, origin);
    // A position past 2 GiB cannot be reported.
    if (position < 0 || position > INT32_MAX) {
        // When the position is too large to report, the move itself has already taken place.
        return -1;
    }
    return static_cast<std::int32_t>(position);
}

std::int32_t File::GetLength()
{
    if (!IsOpen()) {
        return 0;
    }
    const std::int64_t length = Platform::GetFileLength(Descriptor());
    // A length of 2 GiB or more cannot be reported either.
    if (length < 0 || length > INT32_MAX) {
        ThrowFileError("fstat", "ZEK::File::GetLength");
    }
    return static_cast<std::int32_t>(length);
}

ZEKRESULT File::Trunc(std::int32_t length)
{
    if (!(mFlags & FlagWrite)) {
        ThrowFileError("file is read only", "ZEK::File::Trunc");
    }
    // IsOpen comes first because Descriptor reads through the holder, which is null for a closed
    // file.
    if (!IsOpen() || !Platform::TruncateFile(Descriptor(), length)) {
        ThrowFileError("ftruncate", "ZEK::File::Trunc");
    }
    return S_OK;
}

bool File::Exists(const WString& path)
{
    return Platform::GetPathKind(ToUtf8(path)) == Platform::PathKind::File;
}

bool File::IsDirectory(const WString& path)
{
    WString tested = path;
    const int length = path.GetLength();
    // The length test keeps "/" itself intact: "a/b/" is tested as "a/b", but the root must not
    // become an empty path.
    if (length > 1 && path.GetAt(length - 1) == u'/') {
        tested = path.Mid(0, static_cast<std::uint32_t>(length - 1));
    }
    return Platform::GetPathKind(ToUtf8(tested)) == Platform::PathKind::Directory;
}

ZEKRESULT File::CreateDirectoryPath(const WString& path)
{
    const std::string native = ToUtf8(path);
    switch (Platform::GetPathKind(native)) {
    case Platform::PathKind::Directory:
        return S_FALSE;
    case Platform::PathKind::File:
        Platform::NoteWriteFailure(native, EEXIST, true);
        return E_FAIL;
    case Platform::PathKind::Missing:
        break;
    }
    // Every folder along the path, then the path itself; folders that exist
    // already make their step fail harmlessly. The first other failure is
    // the one noted for a message.
    int error = 0;
    std::string failed;
    // errno is saved before the string assignment, which could change it. Later failures are
    // usually consequences of the first, so they do not replace it.
    const auto make = [&](const std::string& folder) {
        if (!Platform::MakeDirectory(folder) && errno != EEXIST && error == 0) {
            error = errno;
            failed = folder;
        }
    };
    // Starts at 1 so that the leading "/" of an absolute path does not yield an empty folder name.
    // "/a/b" makes "/a" here and "/a/b" after the loop.
    for (std::size_t i = 1; i < native.size(); ++i) {
        if (native[i] == '/') {
            make(native.substr(0, i));
        }
    }
    make(native);
    // The outcome is judged by whether the path exists now, not by the single steps, so a folder
    // that someone else made in the meantime counts as success.
    if (Platform::GetPathKind(native) != Platform::PathKind::Missing) {
        return S_OK;
    }
    Platform::NoteWriteFailure(failed.empty() ? native : failed, error, true);
    return E_FAIL;
}

int File::ListFolder(const WString& folder, const WString& pattern, StringArrayT<WChar, char>& list)
{
    list.Clear();
    if (!IsDirectory(folder)) {
        return E_NOTIMPL;
    }
    std::vector<std::string> names;
    const Platform::ListResult result = Platform::ListFiles(ToUtf8(folder), ToUtf8(pattern), names);
    if (result == Platform::ListResult::NotAFolder) {
        return E_NOTIMPL;
    }
    for (const std::string& name : names) {
        // A name that is not UTF-8 cannot be held whole: changed, it would
        // name another file, so it is left out.
        if (IsUtf8(name)) {
            list.Add(JoinPath(folder, FromUtf8(name)));
        }
    }
    // Checked after the loop, so names returned before the failure are still in list.
    if (result == Platform::ListResult::Failed) {
        return E_FAIL;
    }
    return static_cast<int>(list.GetCount());
}

WString File::GetLongPath(const WString& path)
{
    const std::string canonical = Platform::GetCanonicalPath(ToUtf8(path));
    if (canonical.empty() || !IsUtf8(canonical)) {
        return path;
    }
    const WString longPath = FromUtf8(canonical);
    // Counted in UTF-16 units: a form of 259 is returned, one of 260 gives back the argument.
    if (longPath.GetLength() >= 260) {
        return path;
    }
    return longPath;
}

WString File::MakeValidFileName(const WString& name)
{
    WString valid = name;
    // Separators are replaced too, so this is meant for a single name and not a path: "a/b:c"
    // becomes "a_b_c".
    valid.ReplaceChars(u"\\/:*?\"<>|&;,^()", u'_');
    return valid;
}

WString File::RemoveExtension(const WString& path)
{
    // A dot before the last separator belongs to a folder name, not to an
    // extension: such a path has no extension to remove.
    const int dot = path.ReverseFind('.');
    // "a.b/c" has its dot at 1 and its separator at 3, so it is returned whole, while "a/b.txt"
    // gives "a/b". A dot at 0, as in ".profile", is no extension either.
    if (dot <= 0 || dot < LastSeparator(path)) {
        return path;
    }
    return path.Mid(0, static_cast<std::uint32_t>(dot));
}

WString File::GetFolder(const WString& path)
{
    const int separator = LastSeparator(path);
    if (separator < 0) {
        return path;
    }
    // "a/b" gives "a", and "/a" gives an empty string because its separator is at 0.
    return path.Mid(0, static_cast<std::uint32_t>(separator));
}

WString File::GetFileName(const WString& path)
{
    const int separator = LastSeparator(path);
    // The second test covers a trailing separator: "a/" is returned whole, not as an empty name.
    if (separator < 0 || separator + 1 >= path.GetLength()) {
        return path;
    }
    return path.Mid(separator + 1);
}

bool File::HasTrailingSeparator(const WString& path)
{
    const int length = path.GetLength();
    // The length test must come first, or an empty path would be indexed at -1.
    return length > 0 && path.GetAt(length - 1) == u'/';
}

WString File::JoinPath(const WString& folder, const WString& name)
{
    // Also guards the GetAt below, which would get index -1 for an empty folder.
    if (folder.IsEmpty()) {
        return name;
    }
    // Only the end of folder is examined: "a" and "a/" joined with "b" both give "a/b", but a name
    // starting with "/" keeps its own separator.
    if (folder.GetAt(folder.GetLength() - 1) == u'/') {
        return folder + name;
    }
    return folder + WString(u"/") + name;
}

} // namespace ZEK
