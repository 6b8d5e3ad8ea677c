// The engine's firmware file: its path, state and version, the version taken
// from a file name, and whether the selected device needs the update.
#include "Panel/Engine/UpdateEngineInterface.h"

#include "Panel/Engine/DeviceProtocol.h"
#include "Platform/File.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cerrno>
#include <string>

namespace {

// An image to send. An empty image is refused like a missing one, before
// anything could be sent.
bool IsUsableImage(const ZEK::WString& path)
{
    // The problem text doubles as the verdict: an empty text means the image can be used.
    return LUpdateEngineInterface::GetFirmwareImageProblem(path).IsEmpty();
}

// Accepts only 0 to 9 of ASCII, so that subtracting u'0' from an accepted character gives its
// value.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Gives the first obstacle to sending the file as a phrase for a person, or an empty text when
// there is none. IsUsableImage relies on that empty text, so each failing branch must return some
// words.
ZEK::WString LUpdateEngineInterface::GetFirmwareImageProblem(const ZEK::WString& path)
{
    if (path.IsEmpty()) {
        return ZEK::WString(u"no file is named");
    }
    // Opened as it will be sent: only a regular file, without waiting on a
    // pipe or a device put in its place.
    int descriptor = -1;
    switch (ZEK::Platform::OpenRegularFile(std::string(path.ToNarrow().GetString()), descriptor)) {
    case ZEK::Platform::OpenResult::Opened:
        break;
    case ZEK::Platform::OpenResult::Missing:
        return ZEK::WString(u"it does not exist");
    case ZEK::Platform::OpenResult::NameTooLong:
        return ZEK::WString(u"its path is longer than the system allows");
    case ZEK::Platform::OpenResult::NotAFile:
        // errno must still be the one OpenRegularFile left, so no other call may come between the
        // two.
        return ZEK::WString(errno == EISDIR ? u"it is a folder" : u"it is not a regular file");
    case ZEK::Platform::OpenResult::Unreadable:
        return ZEK::WString(u"it cannot be opened for reading");
    }
    const std::int64_t length = ZEK::Platform::GetFileLength(descriptor);
    // Closed before the length is judged, so none of the returns below leaves the descriptor open.
    ZEK::Platform::CloseFile(descriptor);
    // A negative length must be caught before the cast below: -1 as an unsigned number would be
    // reported as a file that is too large.
    if (length < 0) {
        return ZEK::WString(u"it cannot be read");
    }
    if (length == 0) {
        return ZEK::WString(u"it is empty");
    }
    // A file of exactly 4294967296 bytes passes, since its last block starts at 4294967280. One
    // byte more would need a block at 4294967296, which 32 bits cannot hold.
    if (static_cast<std::uint64_t>(length) > DeviceProtocol::kLargestImage) {
        return ZEK::WString(std::string_view(std::string("it is too large: the device takes at most ") +
                                             DeviceProtocol::kLargestImageText));
    }
    return ZEK::WString();
}

// The text is set on its own and not built from the numbers. IsUpdateNeeded compares the numbers,
// while GetFirmwareFileVersionText gives the text, so a change here has to touch both.
LUpdateEngineInterface::FirmwareVersion LUpdateEngineInterface::GetDefaultFirmwareVersion()
{
    FirmwareVersion version;
    version.Major = 5;
    version.Minor = 3;
    version.Text = u"00.53";
    return version;
}

std::int32_t LUpdateEngineInterface::GetFirmwareFileState()
{
    return mFirmwareFileState.load();
}

void LUpdateEngineInterface::SetFirmwareFileState(std::int32_t state)
{
    // Reading the old state and storing the new one is a single atomic step. When two threads set
    // the same new state, only one of them sees a difference and reports it.
    const std::int32_t old = mFirmwareFileState.exchange(state);
    if (old != state) {
        OnFirmwareFileStateChange(state, old);
    }
}

// An unusable path is stored all the same, but the version then stays the one of the file before.
// The file is examined before the lock is taken, so readers of the path do not wait for the disk.
ZEKRESULT LUpdateEngineInterface::SetFirmwareFile(const ZEK::WString& path)
{
    const bool usable = IsUsableImage(path);
    {
        std::lock_guard lock(mFirmwareFileLock);
        mFirmwareFilePath = path;
        if (usable) {
            mFirmwareFileVersion = GetDefaultFirmwareVersion();
        }
    }
    // Set after the lock is released, because the change is reported from within this call and a
    // receiver may ask for the path or version, which takes the same lock.
    SetFirmwareFileState(usable ? FileStateFoundVersionKnown : FileStateInvalid);
    return usable ? S_OK : E_FAIL;
}

// Differs from SetFirmwareFile in storing the given version even when the file is unusable; the
// invalid state then makes the version getters return E_FAIL.
ZEKRESULT LUpdateEngineInterface::SetFirmwareFileWithVersion(const ZEK::WString& path, const FirmwareVersion& version)
{
    const bool usable = IsUsableImage(path);
    {
        std::lock_guard lock(mFirmwareFileLock);
        mFirmwareFilePath = path;
        mFirmwareFileVersion = version;
    }
    SetFirmwareFileState(usable ? FileStateFoundVersionKnown : FileStateInvalid);
    return usable ? S_OK : E_FAIL;
}

ZEKRESULT LUpdateEngineInterface::SetFirmwareFileVersion(const FirmwareVersion& version)
{
    {
        std::lock_guard lock(mFirmwareFileLock);
        mFirmwareFileVersion = version;
    }
    // A version completes only a file that was found without one. An invalid file stays invalid,
    // and a file whose version was already known gets the new one without a state change being
    // reported.
    if (GetFirmwareFileState() == FileStateFound) {
        SetFirmwareFileState(FileStateFoundVersionKnown);
    }
    return S_OK;
}

// S_OK means only that a path is stored; the file behind it may still be unusable.
ZEKRESULT LUpdateEngineInterface::GetFirmwareFilePath(ZEK::WString& path)
{
    std::lock_guard lock(mFirmwareFileLock);
    path = mFirmwareFilePath;
    return path.IsEmpty() ? E_FAIL : S_OK;
}

ZEKRESULT LUpdateEngineInterface::GetFirmwareFileVersionText(ZEK::WString& text)
{
    // Set first, so that a caller who ignores the result still has something to show.
    text = u"N/A";
    if (GetFirmwareFileState() != FileStateFoundVersionKnown) {
        return E_FAIL;
    }
    std::lock_guard lock(mFirmwareFileLock);
    text = mFirmwareFileVersion.Text;
    return S_OK;
}

// Fills in the stored version even when it returns E_FAIL, so the result has to be checked before
// the version is believed.
ZEKRESULT LUpdateEngineInterface::GetFirmwareFileVersion(FirmwareVersion& version)
{
    {
        std::lock_guard lock(mFirmwareFileLock);
        version = mFirmwareFileVersion;
    }
    return GetFirmwareFileState() == FileStateFoundVersionKnown ? S_OK : E_FAIL;
}

// Reads one or two digits after "_V", an underscore and two single digits. "fw_v12_34.bin" gives
// major 12, minor 3 and third 4, with the text "12.3.4". True means that the name was understood,
// not that the file can be used.
bool LUpdateEngineInterface::ParseVersionFromFileName()
{
    ZEK::WString path;
    if (FAILED(GetFirmwareFilePath(path))) {
        return false;
    }
    const ZEK::WString name = ZEK::File::GetFileName(path).ToUpper();
    const int marker = name.Find(ZEK::WString(u"_V"));
    if (marker < 0) {
        return false;
    }
    const int length = name.GetLength();
    const int i = marker + 2;
    if (i >= length || !IsDigit(name.GetAt(i))) {
        return false;
    }
    std::uint32_t major = static_cast<std::uint32_t>(name.GetAt(i) - u'0');
    int j = i + 1;
    // A second digit is optional. A third one is not taken: in "_V123_45" the check for the
    // underscore below meets the 3 and refuses the name.
    if (j < length && IsDigit(name.GetAt(j))) {
        major = major * 10 + static_cast<std::uint32_t>(name.GetAt(j) - u'0');
        j = i + 2;
    }
    // The length test comes first and covers all three positions read after it. Whatever follows
    // the two digits is ignored, so "_V5_301" counts as 5.3.0.
    if (j + 2 >= length || name.GetAt(j) != u'_' || !IsDigit(name.GetAt(j + 1)) || !IsDigit(name.GetAt(j + 2))) {
        return false;
    }
    FirmwareVersion version;
    version.Major = major;
    version.Minor = static_cast<std::uint32_t>(name.GetAt(j + 1) - u'0');
    version.Third = static_cast<std::uint32_t>(name.GetAt(j + 2) - u'0');
    version.Fourth = 0;
    version.Text = ZEK::WString::Format(u"%d.%d.%d", static_cast<int>(version.Major), static_cast<int>(version.Minor),
                                        static_cast<int>(version.Third));
    SetFirmwareFileVersion(version);
    return true;
}

// True only when the file is newer than the selected device. An equal or older file gives false,
// as does anything that cannot be determined.
bool LUpdateEngineInterface::IsUpdateNeeded()
{
    // These comparisons depend on the numeric order of the states; a state added in between
    // changes what passes here.
    if (GetFirmwareFileState() <= FileStateFound || GetDeviceState() <= DeviceStateDevicesAvailableNoneSelected) {
        return false;
    }
    const std::int32_t selected = GetSelectedDeviceIndex();
    if (selected < 0 || selected >= GetFoundDeviceCount()) {
        return false;
    }
    FirmwareVersion device;
    if (FAILED(GetDeviceVersion(selected, device))) {
        return false;
    }
    FirmwareVersion file;
    GetFirmwareFileVersion(file);
    const std::uint32_t deviceParts[] = {device.Major, device.Minor, device.Third, device.Fourth};
    const std::uint32_t fileParts[] = {file.Major, file.Minor, file.Third, file.Fourth};
    for (int k = 0; k < 4; ++k) {
        if (fileParts[k] != deviceParts[k]) {
            return fileParts[k] > deviceParts[k];
        }
    }
    return false;
}
