#include "Panel/Engine/TavikMorvexHIDEngine.h"

#include "Panel/Engine/DeviceProtocol.h"
#include "Platform/File.h"
#include "Platform/TerminationSignals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

using ZEK::WString;

namespace {

// Whether a failed open of the boot loader's node leaves a device that is
// there: this user may not open the node, or its open failed for another
// reason than the device being gone (ENOENT, ENODEV, ENXIO), an I/O error
// say. Either way the device is not to be called absent.
bool IsNodeOfPresentDevice(const ZEK::Platform::HidOpenFailure& failure)
{
    if (failure.result == ZEK::Platform::kResultAccessDenied) {
        return true;
    }
    return failure.result == E_FAIL && !failure.node.empty() && failure.error != 0 && failure.error != ENOENT &&
           failure.error != ENODEV && failure.error != ENXIO;
}

// What went wrong with one command of the upload: the step, then what the
// device did (LUpdateEngineInterface::DescribeCommandFault words it).
LUpdateEngineInterface::UploadFault CommandFault(LUpdateEngineInterface::UploadFault::Step step, ZEKRESULT result,
                                                 int timeoutMs, std::uint32_t block = 0, std::uint32_t blocks = 0)
{
    using Kind = LUpdateEngineInterface::UploadFault::Kind;
    Kind kind = Kind::Unreachable;
    if (result == ZEK::Platform::kResultTimedOut) {
        kind = Kind::NoReply;
    } else if (result == ZEK::Platform::kResultDeviceGone) {
        kind = Kind::DeviceGone;
    } else if (result == LTavikMorvexHIDEngine::kResultUnexpectedReply) {
        kind = Kind::GarbledReply;
    }
    return {kind, step, block, blocks, static_cast<std::uint32_t>(timeoutMs)};
}

// The image being sent, open for reading: only a regular file opens, so a
// pipe put in the image's place is refused before it could hold the worker.
// Closed when the upload ends, however it ends.
class ImageFile {
public:
    explicit ImageFile(const std::string& path)
    {
        if (ZEK::Platform::OpenRegularFile(path, mDescriptor) != ZEK::Platform::OpenResult::Opened) {
            mDescriptor = -1;
        }
    }
    ~ImageFile()
    {
        if (mDescriptor >= 0) {
            ZEK::Platform::CloseFile(mDescriptor);
        }
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool IsOpen() const { return mDescriptor >= 0; }
    int Descriptor() const { return mDescriptor; }

private:
    int mDescriptor = -1;
};

// A running checksum of bytes (64-bit FNV-1a): the same bytes fed in any
// pieces give the same value.
class ImageChecksum {
public:
    void Add(const std::uint8_t* bytes, std::size_t count)
    {
        for (std::size_t k = 0; k < count; ++k) {
            mValue = (mValue ^ bytes[k]) * kPrime;
        }
    }
    std::uint64_t Value() const { return mValue; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t mValue = 0xCBF29CE484222325ull;
};

// How reading the whole image ended.
enum class ImageRead {
    Read,
    Unreadable,
    Stopped,
};

// The checksum of the first length bytes of the open file, read in pieces
// (the image is never held whole), with the position back at the start.
// After each piece goOn is given the bytes read so far; the reading stops
// when it says no.
ImageRead ChecksumFile(int descriptor, std::int64_t length, std::uint64_t& checksum,
                       const std::function<bool(std::uint64_t)>& goOn)
{
    std::vector<std::uint8_t> piece(std::size_t{1} << 16);
    ImageChecksum sum;
    std::uint64_t done = 0;
    for (std::int64_t left = length; left > 0;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(piece)));
        const std::int64_t read = ZEK::Platform::ReadFile(descriptor, piece.data(), wanted);
        if (read <= 0) {
            return ImageRead::Unreadable;
        }
        sum.Add(piece.data(), static_cast<std::size_t>(read));
        left -= read;
        done += static_cast<std::uint64_t>(read);
        if (!goOn(done)) {
            return ImageRead::Stopped;
        }
    }
    checksum = sum.Value();
    return ZEK::Platform::SeekFile(descriptor, 0, 0) == 0 ? ImageRead::Read : ImageRead::Unreadable;
}

// Why the image at path cannot be read, for a person: its name, escaped to
// stay on one line, and what is wrong with it as it is now; while the upload
// still prepares (the image is read before the device is asked anything),
// also that nothing was sent to the device.
std::string DescribeUnreadableImage(const WString& path, bool nothingSent)
{
    WString problem = LUpdateEngineInterface::GetFirmwareImageProblem(path);
    if (problem.IsEmpty()) {
        // It looks usable again, yet its bytes did not all come.
        problem = u"it could not be read to its end";
    }
    return "the firmware image \"" + ZEK::EscapeForDisplay(ZEK::ToUtf8(path)) +
           "\" cannot be read: " + ZEK::ToUtf8(problem) + (nothingSent ? "; nothing was sent to the device" : "");
}

} // namespace

LTavikMorvexHIDEngine::LTavikMorvexHIDEngine() = default;

LTavikMorvexHIDEngine::~LTavikMorvexHIDEngine()
{
    // The worker may still run an upload that uses this part of the engine.
    StopWorker();
}

ZEK::ConstRCPtr<LTavikMorvexHIDEngine> LTavikMorvexHIDEngine::Create()
{
    return ZEK::ConstRCPtr<LTavikMorvexHIDEngine>(new LTavikMorvexHIDEngine());
}

ZEK::ConstRCPtr<LUpdateEngineInterface> LTavikMorvexHIDEngine::CreateEngine()
{
    return Create();
}

void LTavikMorvexHIDEngine::MakeVersion(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4,
                                        FirmwareVersion& version)
{
    if (p1 == 15 && p2 == 15) {
        p1 = p2 = 0;
    }
    if (p3 == 15 && p4 == 15) {
        p3 = p4 = 0;
    }
    version.Major = p1;
    version.Minor = p2;
    version.Third = p3;
    version.Fourth = p4;
    version.Text = WString::Format(u"00.%u%u", p1, p2);
}

ZEKRESULT LTavikMorvexHIDEngine::GetDeviceVersion(std::int32_t index, FirmwareVersion& version)
{
    DeviceDefinitionEx record;
    if (!CopyFoundDevice(index, record)) {
        return E_FAIL;
    }
    if (record.FoundInUpdateMode) {
        MakeVersion(0, 0, 0, 0, version);
    } else {
        version = record.DeviceVersion;
    }
    return S_OK;
}

ZEKRESULT LTavikMorvexHIDEngine::ScanDefinition(DeviceDefinitionEx& record)
{
    return ProbeDefinition(record, false);
}

ZEKRESULT LTavikMorvexHIDEngine::SendCommand(const std::uint8_t* packet, std::uint32_t timeoutMs, std::uint8_t* reply)
{
    std::array<std::uint8_t, DeviceProtocol::kPacketSize> answer{};
    const ZEKRESULT r =
        ExchangeReport(packet, DeviceProtocol::kPacketSize, answer.data(), DeviceProtocol::kPacketSize, timeoutMs);
    if (FAILED(r)) {
        return r;
    }
    if (!DeviceProtocol::IsReplyTo(packet[2], answer)) {
        return kResultUnexpectedReply;
    }
    if (reply) {
        std::copy(answer.begin(), answer.end(), reply);
    }
    return S_OK;
}

ZEKRESULT LTavikMorvexHIDEngine::QueryBootLoader(std::uint8_t* byte6, std::uint8_t* byte4)
{
    const DeviceProtocol::Packet query = DeviceProtocol::MakeCommandPacket(DeviceProtocol::kCommandQuery);
    std::array<std::uint8_t, DeviceProtocol::kPacketSize> reply{};
    const ZEKRESULT r = SendCommand(query.data(), DeviceProtocol::kQueryTimeoutMs, reply.data());
    if (FAILED(r)) {
        return r;
    }
    if (byte6) {
        *byte6 = reply[DeviceProtocol::kQueryVersionLowAt];
    }
    if (byte4) {
        *byte4 = reply[DeviceProtocol::kQueryVersionHighAt];
    }
    return S_OK;
}

ZEKRESULT LTavikMorvexHIDEngine::ProbeUpdateMode(DeviceDefinitionEx& record)
{
    const ZEKRESULT opened = OpenDeviceWithRetries(record, mDevicePath);
    if (FAILED(opened)) {
        return opened;
    }
    DeviceOpenScope scope(*this);
    if (!scope.IsOpen()) {
        // Another program holds the boot loader (it may be updating it): the
        // device is there in its boot loader, but cannot be updated while
        // the other program has it, nor asked anything meanwhile. It is
        // found with that problem, so the window says so at once and offers
        // no update until the other program lets go.
        if (const ZEK::Platform::HidOpenFailure& failure = scope.GetOpenFailureDetails();
            failure.result == ZEK::Platform::kResultDeviceBusy) {
            record.AccessProblem = {DeviceAccessProblem::Kind::NodeInUse, failure.node, 0, 0};
            record.CannotUpdateReason = CannotUpdateDeviceAccessFailure;
            return S_OK;
        }
        // A node this user may not open, or one whose open failed for
        // another reason than the device being gone, is a device that is
        // there: it is found, with why it cannot be updated.
        if (const ZEK::Platform::HidOpenFailure& failure = scope.GetOpenFailureDetails();
            IsNodeOfPresentDevice(failure)) {
            record.AccessProblem = {DeviceAccessProblem::Kind::NodeNotOpened, failure.node, failure.error, 0};
            record.CannotUpdateReason = CannotUpdateDeviceAccessFailure;
            return S_OK;
        }
        return E_FAIL;
    }
    std::uint8_t byte6 = 0;
    std::uint8_t byte4 = 0;
    const ZEKRESULT r = QueryBootLoader(&byte6, &byte4);
    if (SUCCEEDED(r)) {
        MakeVersion(byte4 >> 4, byte4 & 15, byte6 >> 4, byte6 & 15, record.DeviceVersion);
    }
    return r;
}

std::string LTavikMorvexHIDEngine::DescribeDeviceSearch()
{
    return LHIDUpdateEngine::DescribeDeviceSearch() + " (a device found by them is asked for its version through its " +
           "MIDI port \"" + ZEK::ToUtf8(WString(kMidiPortName)) + "\" in normal mode, or through its boot loader's " +
           "HID interface)";
}

ZEKRESULT LTavikMorvexHIDEngine::ProbeDefinition(DeviceDefinitionEx& record, bool afterUpdate)
{
    // A problem found before is looked for again.
    if (record.AccessProblem.kind != DeviceAccessProblem::Kind::None) {
        record.AccessProblem = DeviceAccessProblem();
        record.CannotUpdateReason = CannotUpdateNoReason;
    }
    ZEKRESULT result = E_FAIL;
    // The device's port took the identity request, and no reply came.
    bool silent = false;
    const auto probeNormalMode = [&] {
        const ZEKRESULT normal = ProbeNormalMode(record);
        silent = silent || normal == ZEK::Platform::kResultTimedOut;
        return normal;
    };
    std::vector<ZEK::Platform::UsbInterfaceInfo> devices;
    if (FAILED(ZEK::Platform::EnumerateUsbDevices(devices))) {
        return E_FAIL;
    }
    for (const auto& device : devices) {
        std::int32_t vendorId = 0;
        std::int32_t productId = 0;
        ParseVidPid(WString(std::string_view(device.path)), vendorId, productId);
        // A boot loader may have a product id of its own: the device is
        // found by either pair, and the probes tell which mode it is in.
        const bool normalPair = vendorId == record.VendorId && productId == record.ProductId;
        const bool updatePair = vendorId == record.UpdateModeVendorId && productId == record.UpdateModeProductId;
        if (!normalPair && !updatePair) {
            continue;
        }
        if (mLastFoundInUpdateMode.load() && !afterUpdate) {
            // The device was last seen in its boot loader: HID first.
            result = ProbeUpdateMode(record);
            if (SUCCEEDED(result)) {
                record.FoundInUpdateMode = true;
            } else {
                result = probeNormalMode();
                record.FoundInUpdateMode = false;
            }
            continue;
        }
        result = probeNormalMode();
        if (SUCCEEDED(result)) {
            record.FoundInUpdateMode = false;
        } else if (!afterUpdate) {
            mLastFoundInUpdateMode.store(true);
            result = ProbeUpdateMode(record);
            record.FoundInUpdateMode = true;
        }
    }
    // Its port is there and it did not answer, nor was its boot loader
    // found: the device is there, silent, not absent. (After an upload the
    // restarting device is probed again until it answers.)
    if (FAILED(result) && silent && !afterUpdate) {
        record.FoundInUpdateMode = false;
        record.AccessProblem = {DeviceAccessProblem::Kind::NoIdentityReply, ZEK::ToUtf8(WString(kMidiPortName)), 0,
                                GetIdentityReplyTimeoutMs()};
        record.CannotUpdateReason = CannotUpdateDeviceAccessFailure;
        result = S_OK;
    }
    return result;
}

ZEKRESULT LTavikMorvexHIDEngine::FailUpdate(std::int32_t index, ZEKRESULT failure, const UploadFault& fault,
                                            const std::string& why, std::int32_t reason)
{
    SetUploadFault(fault, WString(std::string_view(why)));
    SetUpdateResult(UpdateResultFailed);
    SetFoundDeviceCannotUpdateReason(index, reason);
    SetDeviceState(DeviceStateCannotUpdate);
    return FAILED(failure) ? failure : E_FAIL;
}

ZEKRESULT LTavikMorvexHIDEngine::UpdateFirmware()
{
    SetUpdateResult(UpdateResultRunning);
    const std::int32_t index = GetSelectedDeviceIndex();
    DeviceDefinitionEx record;
    WString path;
    GetFirmwareFilePath(path);
    if (!CopyFoundDevice(index, record)) {
        return FailUpdate(-1, E_FAIL, {UploadFault::Kind::Other}, "no device is selected");
    }

    ZEKRESULT result = OpenDeviceWithRetries(record, mDevicePath);
    if (FAILED(result)) {
        return FailUpdate(index, result, {UploadFault::Kind::BootLoaderNotFound},
                          "the device's boot loader (its HID interface) was not found");
    }

    // A file that cannot be opened or read ends the upload as a failure of
    // the file, not of the device: the device is fine, the image is not.
    const auto unreadable = [&path, this] {
        return DescribeUnreadableImage(path, GetUploadStage() == UploadStage::Preparing);
    };
    // What failed last, for FailUpdate: in kinds, and in words where the
    // kind's own words do not say it all.
    UploadFault fault;
    std::string failure;
    // Why the device cannot be updated after a failure.
    std::int32_t reason = CannotUpdateDeviceAccessFailure;
    bool aborted = false;
    {
        DeviceOpenScope scope(*this);
        if (!scope.IsOpen()) {
            const ZEK::Platform::HidOpenFailure& failure = scope.GetOpenFailureDetails();
            // The window says what the line says: the node is named, and a
            // node another program holds is not to be unplugged.
            if (failure.result == ZEK::Platform::kResultDeviceBusy) {
                SetFoundDeviceAccessProblem(index, {DeviceAccessProblem::Kind::NodeInUse, failure.node, 0, 0});
                return FailUpdate(index, failure.result, {UploadFault::Kind::BootLoaderInUse},
                                  "the device's boot loader (its HID interface) is in use by another program, "
                                  "which may be updating it; nothing was sent to the device");
            }
            if (IsNodeOfPresentDevice(failure)) {
                const DeviceAccessProblem problem{DeviceAccessProblem::Kind::NodeNotOpened, failure.node, failure.error,
                                                  0};
                SetFoundDeviceAccessProblem(index, problem);
                return FailUpdate(index, failure.result, {UploadFault::Kind::BootLoaderNotOpened},
                                  DescribeDeviceAccessProblem(problem) + "; nothing was sent to the device");
            }
            return FailUpdate(index, E_FAIL, {UploadFault::Kind::BootLoaderNotOpened},
                              "the device's boot loader (its HID interface) cannot be opened");
        }

        // Its exceptions never leave the worker.
        try {
            const std::string imagePath(path.ToNarrow().GetString());
            const ImageFile file(imagePath);
            // The file as the upload starts: sent only if it is still this
            // file when the blocks have gone out (see the finish below).
            ZEK::Platform::FileIdentity started;
            if (!file.IsOpen() || !ZEK::Platform::GetFileIdentity(file.Descriptor(), started)) {
                return FailUpdate(index, E_FAIL, {UploadFault::Kind::ImageUnreadable}, unreadable(),
                                  CannotUpdateFileAccessFailure);
            }
            const std::int64_t length = started.length;
            // An image emptied since it was chosen has nothing to send: it
            // fails like an unreadable one, before the boot loader is started.
            if (length <= 0) {
                return FailUpdate(index, E_FAIL, {UploadFault::Kind::ImageUnreadable}, unreadable(),
                                  CannotUpdateFileAccessFailure);
            }
            if (static_cast<std::uint64_t>(length) > DeviceProtocol::kLargestImage) {
                return FailUpdate(index, E_FAIL, {UploadFault::Kind::ImageTooLarge},
                                  std::string("the firmware image is too large: the device takes at most ") +
                                      DeviceProtocol::kLargestImageText,
                                  CannotUpdateFileAccessFailure);
            }
            // The bytes as the upload starts. A write through a shared
            // mapping leaves the file's status as it was: the blocks as sent
            // must add up to these bytes as well (see the finish below). The
            // bytes read so far tell a watcher that the reading goes on; an
            // abort stops it.
            std::uint64_t startedChecksum = 0;
            const ImageRead read = ChecksumFile(file.Descriptor(), length, startedChecksum, [this](std::uint64_t done) {
                SetImageBytesRead(done);
                return !IsAbortRequested();
            });
            if (read == ImageRead::Unreadable) {
                return FailUpdate(index, E_FAIL, {UploadFault::Kind::ImageUnreadable}, unreadable(),
                                  CannotUpdateFileAccessFailure);
            }
            ImageChecksum sent;

            if (read == ImageRead::Read) {
                result = QueryBootLoader(nullptr, nullptr);
                if (FAILED(result)) {
                    return FailUpdate(
                        index, result,
                        CommandFault(UploadFault::Step::BootLoaderQuery, result, DeviceProtocol::kQueryTimeoutMs));
                }
            }
            // The start erases the device's firmware: an upload stopped until
            // now leaves it as it was.
            if (IsAbortRequested()) {
                return EndAbortedUpload(WString(u"the upload was aborted before the device was told to start; the "
                                                u"device got nothing, so its firmware is untouched"));
            }

            SetUploadStage(UploadStage::Sending);
            const DeviceProtocol::Packet start = DeviceProtocol::MakeCommandPacket(DeviceProtocol::kCommandStart);
            result = SendCommand(start.data(), DeviceProtocol::kStartTimeoutMs, nullptr);
            if (result == kResultUnexpectedReply) {
                // Refused: the device did not start, and took nothing.
                SetUploadStage(UploadStage::Preparing);
                return FailUpdate(index, result, {UploadFault::Kind::StartRefused, UploadFault::Step::Start});
            }
            if (FAILED(result)) {
                return FailUpdate(index, result,
                                  CommandFault(UploadFault::Step::Start, result, DeviceProtocol::kStartTimeoutMs));
            }

            const auto size = static_cast<std::uint64_t>(length);
            const auto blocks = static_cast<std::uint32_t>((size + 15) / 16);
            SetUploadProgress(0, blocks);
            for (std::uint32_t k = 0; k < blocks; ++k) {
                if (FAILED(result) || IsAbortRequested()) {
                    break;
                }
                const std::size_t blockSize = k + 1 == blocks
                                                  ? static_cast<std::size_t>(size - std::uint64_t{16} * (blocks - 1))
                                                  : DeviceProtocol::kBlockSize;
                std::array<std::uint8_t, DeviceProtocol::kBlockSize> data{};
                if (ZEK::Platform::ReadFile(file.Descriptor(), data.data(), blockSize) <
                    static_cast<std::int64_t>(blockSize)) {
                    result = E_FAIL;
                    fault = {UploadFault::Kind::ImageUnreadable};
                    failure = unreadable();
                    reason = CannotUpdateFileAccessFailure;
                    break;
                }
                sent.Add(data.data(), blockSize);
                const DeviceProtocol::Packet packet = DeviceProtocol::MakeDataBlockPacket(16 * k, k, data);
                result = SendCommand(packet.data(), DeviceProtocol::kDataBlockTimeoutMs, nullptr);
                if (SUCCEEDED(result)) {
                    SetUploadProgress(k + 1, blocks);
                }
                ReportProgress(blocks, k);
                if (FAILED(result)) {
                    fault = CommandFault(UploadFault::Step::Block, result, DeviceProtocol::kDataBlockTimeoutMs, k + 1,
                                         blocks);
                }
            }
            if (FAILED(result)) {
                return FailUpdate(index, result, fault, failure, reason);
            }

            if (!IsAbortRequested()) {
                result = QueryBootLoader(nullptr, nullptr);
                if (FAILED(result)) {
                    fault = CommandFault(UploadFault::Step::BootLoaderQueryAfterLastBlock, result,
                                         DeviceProtocol::kQueryTimeoutMs);
                } else if (!IsAbortRequested()) {
                    // The blocks were read over the whole upload: a file
                    // written or replaced meanwhile may have given them from
                    // two images. Without the finish the device does not take
                    // such a mixture for its firmware.
                    ZEK::Platform::FileIdentity now;
                    if (!ZEK::Platform::GetFileIdentity(imagePath, now) || now != started ||
                        sent.Value() != startedChecksum) {
                        result = E_FAIL;
                        // What the device holds is told by the blocks
                        // it confirmed, once, by whoever reports the failure.
                        fault = {UploadFault::Kind::ImageChanged};
                        failure = "the firmware image file changed during the upload";
                        reason = CannotUpdateFileAccessFailure;
                    } else {
                        // Once the finish goes out the device decides: a stop
                        // cannot take it back, so its answer is waited for
                        // (within its time-out) and the upload ends as the
                        // device answered.
                        SetUploadStage(UploadStage::Finishing);
                        const DeviceProtocol::Packet finish =
                            DeviceProtocol::MakeCommandPacket(DeviceProtocol::kCommandFinish);
                        result = SendCommand(finish.data(), DeviceProtocol::kFinishTimeoutMs, nullptr);
                        if (FAILED(result)) {
                            fault = CommandFault(UploadFault::Step::Finish, result, DeviceProtocol::kFinishTimeoutMs);
                        }
                    }
                }
            }
        } catch (const std::exception&) {
            return FailUpdate(index, E_FAIL, {UploadFault::Kind::ImageUnreadable}, unreadable(),
                              CannotUpdateFileAccessFailure);
        }
        aborted = IsAbortRequested();
        if (GetUploadStage() == UploadStage::Finishing) {
            // An abort that came after the finish changed nothing, and must
            // not make the probes that follow give up.
            aborted = false;
            SetAbortRequested(false);
        }
    }
    if (FAILED(result)) {
        return FailUpdate(index, result, fault, failure, reason);
    }
    if (aborted) {
        return EndAbortedUpload();
    }
    SetUpdateResult(UpdateResultSucceeded);
    // The upload has ended; a signal now waits only for the device to be
    // found again, and its line says so.
    ZEK::Platform::RenameDeferredWork("the search for the updated device");
    RescanAfterUpdate();
    return S_OK;
}

ZEKRESULT LTavikMorvexHIDEngine::RescanAfterUpdate()
{
    if (GetDeviceState() <= DeviceStateDevicesAvailableNoneSelected) {
        return E_FAIL;
    }
    // The probes take seconds and the window reads the records meanwhile:
    // they work on a copy, stored back once they are done.
    const std::int32_t index = GetSelectedDeviceIndex();
    DeviceDefinitionEx record;
    if (!CopyFoundDevice(index, record)) {
        return E_FAIL;
    }
    bool found = false;
    for (int attempt = 0; attempt < kRescanAttempts && !found; ++attempt) {
        found = SUCCEEDED(ProbeDefinition(record, true));
        if (!found) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRescanDelayMs));
        }
    }
    if (!found) {
        record.CannotUpdateReason = CannotUpdateDeviceAccessFailure;
        StoreFoundDevice(index, record);
        SetDeviceState(DeviceStateCannotUpdate);
        return S_OK;
    }
    StoreFoundDevice(index, record);
    const std::int32_t kind = GetUpdateModeEntryKind();
    if (kind >= 0 && kind <= 2 && GetDeviceState() == DeviceStateTransitioningToUpdateMode) {
        SetDeviceState(record.FoundInUpdateMode ? DeviceStateInUpdateMode : DeviceStateTransitioningToUpdateMode);
    } else {
        SetDeviceState(record.FoundInUpdateMode ? DeviceStateInUpdateMode : DeviceStateNotInUpdateMode);
    }
    return S_OK;
}

ZEKRESULT LTavikMorvexHIDEngine::ReleaseCircularReferences()
{
    UnregisterFromAll();
    return CircularReferencesReleased();
}
