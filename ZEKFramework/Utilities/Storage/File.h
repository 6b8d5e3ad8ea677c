// The framework's file: a thin object over a byte-mode descriptor that reports
// failures as exceptions, and the path functions used across the system.
// Offsets, sizes and lengths are 32-bit; files of 2 GiB or more are outside
// what it handles. Paths reach the file system unchanged: "/" separates
// folders, and "\" is an ordinary character of a name.
#pragma once

#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

template <class C, class O>
class StringArrayT;

class File {
public:
    // Open flags. The system reads with FlagRead and writes with
    // FlagRead | FlagWrite | FlagCreate (0xB0000), truncating with Trunc after writing.
    static constexpr std::uint32_t FlagRead = 0x10000;
    // Opens for reading and writing; Write and Trunc refuse without it.
    static constexpr std::uint32_t FlagWrite = 0x20000;
    // Empties the file on opening; only together with FlagCreate.
    static constexpr std::uint32_t FlagTruncate = 0x40000;
    // Makes the file when it does not exist.
    static constexpr std::uint32_t FlagCreate = 0x80000;
    // Deletes the file when the last holder of its descriptor closes it.
    static constexpr std::uint32_t FlagDeleteOnClose = 0x100000;

    // Not open; flags FlagRead.
    File();
    // Stores the flags and calls Open with the same arguments (the file stays
    // closed when that fails: test IsOpen).
    File(const WString& pathOrFolder, const WString& name, std::uint32_t flags);
    // A copy shares the descriptor; the last copy to close it closes it.
    File(const File& other);
    File& operator=(const File& other);
    virtual ~File();

    // 1 when already open (nothing changes), 0 when opened, E_FAIL when the
    // system refuses; opened only to read (neither FlagWrite nor FlagCreate),
    // anything but a regular file is refused. A non-empty name is joined to the folder (JoinPath);
    // otherwise the first argument is the path, and an empty one throws
    // "invalid pathname".
    virtual ZEKRESULT Open(const WString& pathOrFolder, const WString& name, std::uint32_t flags);
    // Drops this file's hold on the descriptor; when it was the only one,
    // closes it (deleting the file under FlagDeleteOnClose). Returns 0.
    virtual ZEKRESULT Close();
    // Reads up to size bytes at offset (-1: the current position); fewer bytes
    // mean the end of the file. Throws "lseek" or "read".
    virtual std::int32_t Read(void* buffer, std::int32_t size, std::int32_t offset = -1);
    // Writes size bytes at offset (-1: the current position). Throws "file is
    // read only" without FlagWrite, "lseek" or "write".
    virtual std::int32_t Write(const void* data, std::int32_t size, std::int32_t offset = -1);
    // Moves the position (origin 0 start, 1 current, 2 end): the new position,
    // or -1 when the move fails or the file is not open.
    virtual std::int32_t Seek(std::int32_t offset, int origin);

    // The length in bytes; 0 when not open. Throws "fstat".
    std::int32_t GetLength();
    // Sets the length. Throws "file is read only" without FlagWrite, or "ftruncate".
    ZEKRESULT Trunc(std::int32_t length);

    bool IsOpen() const { return !mDescriptor.IsNull(); }
    const WString& GetName() const { return mName; }
    const WString& GetPath() const { return mPath; }
    std::uint32_t GetFlags() const { return mFlags; }

    // True when the path exists and is not a folder.
    static bool Exists(const WString& path);
    // True when the path is a folder; one trailing "/" is ignored.
    static bool IsDirectory(const WString& path);
    // 1 when the path already is a folder, E_FAIL when it is something else;
    // otherwise makes every folder along it: 0 when the path exists then, else
    // E_FAIL. A failure is noted for Platform::GetLastWriteFailure.
    static ZEKRESULT CreateDirectoryPath(const WString& path);
    // Fills list with JoinPath(folder, name) of every entry matching the pattern
    // that is not a folder, in the system's order: their number, E_NOTIMPL
    // (empty list) when folder is not a folder, E_FAIL when the listing fails.
    // Names that are not UTF-8 are left out (a wide string cannot hold them).
    static int ListFolder(const WString& folder, const WString& pattern, StringArrayT<WChar, char>& list);
    // The canonical long form of an existing path; the path itself when it does
    // not exist, its long form is not UTF-8 or would need 260 characters or more.
    static WString GetLongPath(const WString& path);
    // A copy in which each of \ / : * ? " < > | & ; , ^ ( ) becomes "_".
    static WString MakeValidFileName(const WString& name);
    // The text before the last "."; all of it when there is none or it is first.
    static WString RemoveExtension(const WString& path);
    // The text before the last "/"; all of it when there is none.
    static WString GetFolder(const WString& path);
    // The text after the last "/"; all of it when there is none or nothing
    // follows it.
    static WString GetFileName(const WString& path);
    // True when the path ends with "/".
    static bool HasTrailingSeparator(const WString& path);
    // folder + "/" + name: the one way the system joins paths. An empty folder
    // gives the name itself; a folder that already ends in "/" gets no second one.
    static WString JoinPath(const WString& folder, const WString& name);

private:
    int Descriptor() const { return mDescriptor->GetValue(); }

    ConstRCPtr<LHolder<int>> mDescriptor;
    WString mName;
    WString mPath;
    std::uint32_t mFlags = FlagRead;
};

} // namespace ZEK
