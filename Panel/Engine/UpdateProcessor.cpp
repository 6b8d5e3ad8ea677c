#include "Panel/Engine/UpdateProcessor.h"

#include "Panel/Engine/EngineFactory.h"
#include "Platform/Devices/DeviceIds.h"
#include "Platform/Process.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Id = UpdaterOptions::Id;

// One line on standard error, for the person or the installer that started
// the program.
void ReportProblem(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::string Narrow(const ZEK::WString& text)
{
    return std::string(text.ToNarrow().GetString());
}

std::string Name(Id option)
{
    return std::string(UpdaterOptions::Get(option).name);
}

// A limit in milliseconds for a person: whole seconds where it is that.
std::string DescribeLimit(std::uint32_t ms)
{
    if (ms % 1000 != 0) {
        return std::to_string(ms) + " ms";
    }
    return ms == 1000 ? std::string("1 second") : std::to_string(ms / 1000) + " seconds";
}

// The lead of the lines of a run under -RETURN_UPDATE_MODE_STATUS.
const std::string kStatusLead = Name(Id::kReturnUpdateModeStatus) + ": ";

// Whether two firmware versions are the same.
bool SameVersion(const LUpdateEngineInterface::FirmwareVersion& a, const LUpdateEngineInterface::FirmwareVersion& b)
{
    return a.Major == b.Major && a.Minor == b.Minor && a.Third == b.Third && a.Fourth == b.Fourth;
}

// A device's version as a line shows it: its text, and its two numbers
// where one of them has more than one digit, as the text then reads alike
// for different versions (12 and 7, 1 and 27: "00.127").
std::string DescribeVersion(const LUpdateEngineInterface::FirmwareVersion& version)
{
    std::string text = Narrow(version.Text);
    if (version.Major > 9 || version.Minor > 9) {
        text += " (numbers " + std::to_string(version.Major) + " and " + std::to_string(version.Minor) + ")";
    }
    return text;
}

} // namespace

LUpdateProcessor::LUpdateProcessor() : LUpdateProcessor(CreateDeviceEngine()) {}

LUpdateProcessor::LUpdateProcessor(const ZEK::ConstRCPtr<LUpdateEngineInterface>& engine)
    : mEngine(ZEK::RCPtr<LUpdateEngineInterface>(ZEK::ConstCastRCPtr(engine)))
{
}

LUpdateProcessor::~LUpdateProcessor() = default;

ZEK::WString LUpdateProcessor::GetProgramFolder()
{
    return ZEK::WString(ZEK::Platform::GetDataFolder().c_str());
}

ZEKRESULT LUpdateProcessor::SetAlwaysUpdate(bool alwaysUpdate)
{
    if (mAlwaysUpdate == alwaysUpdate) {
        return S_FALSE;
    }
    mAlwaysUpdate = alwaysUpdate;
    return S_OK;
}

bool LUpdateProcessor::GetCommandLineOption(const ZEK::WString& commandLine, const ZEK::WString& option,
                                            ZEK::WString& value)
{
    value.Empty();
    const std::string wanted = Narrow(option.ToUpper());
    const std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(Narrow(commandLine));
    const std::size_t k = UpdaterOptions::FindOptionArgument(arguments, wanted);
    if (k == 0) {
        return false;
    }
    if (wanted.back() == '=' || wanted.back() == ':') {
        value = ZEK::WString(std::string_view(UpdaterOptions::ValueAfterName(arguments[k], wanted.size())));
    }
    return true;
}

bool LUpdateProcessor::HasOption(const ZEK::WString& commandLine, UpdaterOptions::Id option)
{
    return UpdaterOptions::CommandLine(Narrow(commandLine)).Has(option);
}

bool LUpdateProcessor::RefuseCommandLine(const UpdaterOptions::CommandLine& options)
{
    if (options.GetFaults().empty()) {
        return false;
    }
    std::fputs(options.DescribeFaults().c_str(), stderr);
    std::fflush(stderr);
    RunEnd::Set(RunOutcome::kCommandLineRefused,
                "The command line is refused: nothing was looked for or sent (exit code " +
                    std::to_string(GetExitCode(RunOutcome::kCommandLineRefused)) + ").");
    return true;
}

std::optional<std::string> LUpdateProcessor::FindUndecodableFirmwarePath(std::string_view commandLine)
{
    // The bytes as the process got them: the image's name counts only
    // without the path.
    const UpdaterOptions::CommandLine options(commandLine);
    for (const Id option : {Id::kAbsoluteFirmwareFilePath, Id::kFirmwareImageName}) {
        if (!options.Has(option)) {
            continue;
        }
        const std::string& value = options.GetValue(option);
        if (ZEK::IsUtf8(value)) {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

ZEK::WString LUpdateProcessor::GetFirmwareFileOption(const ZEK::WString& commandLine, ZEK::WString& value)
{
    value.Empty();
    const UpdaterOptions::CommandLine options(Narrow(commandLine));
    for (const Id option : {Id::kAbsoluteFirmwareFilePath, Id::kFirmwareImageName}) {
        const ZEK::WString name(std::string_view(UpdaterOptions::Get(option).name));
        // Given wrongly, the option names no file, as without a value.
        const std::vector<UpdaterOptions::Fault>& faults = options.GetFaults();
        if (std::any_of(faults.begin(), faults.end(), [&](const UpdaterOptions::Fault& fault) {
                return fault.option == &UpdaterOptions::Get(option) &&
                       (fault.kind == UpdaterOptions::Fault::Kind::kNeedsSeparator ||
                        fault.kind == UpdaterOptions::Fault::Kind::kTwoValues);
            })) {
            return name;
        }
        if (options.Has(option)) {
            value = ZEK::WString(std::string_view(options.GetValue(option)));
            return name;
        }
        if (options.IsGivenEmpty(option)) {
            return name;
        }
    }
    return ZEK::WString();
}

void LUpdateProcessor::ApplyFirmwareFileOptions()
{
    ZEK::WString value;
    const ZEK::WString option = GetFirmwareFileOption(mCommandLine, value);
    ZEK::WString path;
    if (option.IsEmpty()) {
        path = ZEK::File::JoinPath(GetProgramFolder(), ZEK::WString(kDefaultFirmwareImageName));
    } else if (option == ZEK::WString(std::string_view(UpdaterOptions::Get(Id::kFirmwareImageName).name)) &&
               !value.IsEmpty()) {
        path = ZEK::File::JoinPath(GetProgramFolder(), value);
    } else {
        path = value;
    }
    // An option without a value leaves no file: the image is unusable.
    mEngine->SetFirmwareFile(path);
}

void LUpdateProcessor::ApplyDeviceOptions()
{
    LUpdateEngineInterface::DeviceDefinition definition;
    const std::int32_t defaultVendor = ZEK::Platform::kDefaultVendorId;
    const std::int32_t defaultProduct = ZEK::Platform::kDefaultProductId;
    // The command line was checked: every id given is a whole number from
    // 0 to 65535. An option that is given and not used says so.
    const UpdaterOptions::CommandLine options(Narrow(mCommandLine));
    for (const Id option : {Id::kDevicePid, Id::kDeviceVid, Id::kDeviceBootloaderPid}) {
        if (options.IsGivenEmpty(option)) {
            ReportProblem(Name(option) + ": not used, since it has no value");
        }
    }
    const std::optional<std::uint32_t> product = options.GetNumber(Id::kDevicePid);
    std::int32_t vendor = defaultVendor;
    if (const std::optional<std::uint32_t> given = options.GetNumber(Id::kDeviceVid)) {
        if (product) {
            vendor = static_cast<std::int32_t>(*given);
        } else {
            ReportProblem(Name(Id::kDeviceVid) + options.GetValue(Id::kDeviceVid) +
                          ": not used, since a vendor id counts only together with " + Name(Id::kDevicePid));
        }
    }
    if (product) {
        definition.ProductId = static_cast<std::int32_t>(*product);
        definition.VendorId = vendor;
        definition.UpdateModeVendorId = vendor;
    } else {
        // Without a product option the device is the built-in one, also when
        // only its boot loader's product id is given (all-zero identifiers
        // would match no device).
        definition.VendorId = defaultVendor;
        definition.UpdateModeVendorId = defaultVendor;
        definition.ProductId = defaultProduct;
    }
    definition.UpdateModeProductId = static_cast<std::int32_t>(
        options.GetNumber(Id::kDeviceBootloaderPid).value_or(ZEK::Platform::kDefaultBootProductId));
    ZEK::Array<LUpdateEngineInterface::DeviceDefinition> definitions;
    definitions.Add(definition);
    mEngine->SetDeviceDefinitions(definitions);
}

ZEKRESULT LUpdateProcessor::Initialize(const ZEK::WString& commandLine)
{
    const UpdaterOptions::CommandLine options(Narrow(commandLine));
    if (mCommandLine.IsEmpty()) {
        mCommandLine = commandLine;
        if (options.Has(Id::kAlwaysUpdate)) {
            mAlwaysUpdate = true;
        }
    }
    if (!mEngine) {
        ZEK::ThrowLogicError(ZEK::ExceptionText("Logic Error", {"Null Pointer"}, "LUpdateProcessor::Initialize"));
    }
    // Nothing is looked for with a command line that has a fault.
    if (RefuseCommandLine(options)) {
        return kEndWithoutWindow;
    }
    // A bad limit in the environment is named before anything is sent.
    GetNoProgressLimitMs();
    const ZEKRESULT r = mEngine->Initialize(commandLine);
    if (FAILED(r)) {
        ZEK::ThrowFailedResult(
            ZEK::ExceptionText("Failed Result", {ZEK::FormatResultCode(r)}, "LUpdateProcessor::Initialize"));
    }
    mEngine->GetUpdateResult(true);

    const bool returnStatus = options.Has(Id::kReturnUpdateModeStatus);
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateCannotUpdate) {
        if (!returnStatus) {
            return r;
        }
        EndStatusRun();
        return kEndWithoutWindow;
    }

    ApplyFirmwareFileOptions();
    const bool silent = options.Has(Id::kSilent);
    // Unattended, an image that cannot be sent would read as "up to date" or
    // as an update that was never needed: the run ends and says why.
    if ((returnStatus || silent) &&
        mEngine->GetFirmwareFileState() != LUpdateEngineInterface::FileStateFoundVersionKnown) {
        RunEnd::Set(RunOutcome::kImageUnusable, DescribeUnusableImage());
        return kEndWithoutWindow;
    }
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNoDeviceDefined) {
        ApplyDeviceOptions();
    }
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNoDeviceFound) {
        mEngine->ScanForDevices();
    }

    const std::int32_t state = mEngine->GetDeviceState();
    mUnusableImage.reset();
    mUpdateNotNeeded.reset();
    mNoDeviceAtStart = false;
    // The status is asked for before anything is sent, also under -SILENT.
    if (returnStatus) {
        EndStatusRun();
        return kEndWithoutWindow;
    }

    const bool automatic = !silent && options.Has(Id::kStartUpdateAutomatically);
    if (mEngine->GetFirmwareFileState() != LUpdateEngineInterface::FileStateFoundVersionKnown) {
        // Without a usable image the run cannot know whether an update is
        // needed, and its caller asked for one: it was to be made and cannot
        // be. Its line is kept as it is now; the window may change the file.
        if (automatic) {
            mAutomaticUpdate = true;
            mUnusableImage = DescribeUnusableImage();
        }
        return S_OK;
    }
    if (state <= LUpdateEngineInterface::DeviceStateCannotUpdate) {
        // Asked for an update, the run found no device it can update: it was
        // to be made, and is not unless the window makes it.
        mAutomaticUpdate = mAutomaticUpdate || silent || automatic;
        mNoDeviceAtStart = silent || automatic;
        return S_OK;
    }

    const bool toUpdate = mEngine->IsUpdateNeeded() || mAlwaysUpdate;
    if (!toUpdate) {
        mUpdateNotNeeded = DescribeUpdateNotNeeded();
        if (silent || options.Has(Id::kSilentIfUpdateNotNeeded)) {
            RunEnd::Set(RunOutcome::kUpdateNotNeeded, *mUpdateNotNeeded);
            return kEndWithoutWindow;
        }
        return S_OK;
    }
    if (!silent && !automatic) {
        return S_OK;
    }
    mAutomaticUpdate = mAutomaticUpdate || !silent;
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNotInUpdateMode) {
        mEngine->StartEnterUpdateMode();
        if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateInUpdateMode) {
            mEngine->StartUpdate();
        }
    } else {
        mEngine->StartUpdate();
    }
    if (!silent) {
        return S_OK;
    }
    const UploadWait waited = WaitForUnattendedUpload();
    ReportUnattendedUpdate(waited, mEngine->GetUpdateResult(false));
    return kEndWithoutWindow;
}

void LUpdateProcessor::EndStatusRun() const
{
    const std::int32_t state = mEngine->GetDeviceState();
    const bool needed = mEngine->IsUpdateNeeded();
    ZEK::WString text;
    mEngine->GetFirmwareFileVersionText(text);
    const std::string need = needed ? "needs the update to the image's version " + Narrow(text) + "."
                                    : "needs no update: the image's version is " + Narrow(text) + ".";
    switch (state) {
    case LUpdateEngineInterface::DeviceStateNoDeviceFound:
        RunEnd::Set(RunOutcome::kStatusNoDevice,
                    kStatusLead + "no device was found: " + mEngine->DescribeDeviceSearch() + ".");
        return;
    case LUpdateEngineInterface::DeviceStateInUpdateMode:
        // The boot loader reports no firmware version of the device's.
        RunEnd::Set(needed ? RunOutcome::kStatusBootLoaderNeedsUpdate : RunOutcome::kStatusBootLoaderUpToDate,
                    kStatusLead + "the device is in its boot loader (update mode) and " + need);
        return;
    case LUpdateEngineInterface::DeviceStateNotInUpdateMode:
        RunEnd::Set(needed ? RunOutcome::kStatusNormalModeNeedsUpdate : RunOutcome::kStatusNormalModeUpToDate,
                    kStatusLead + "the device is in normal mode with firmware " + DescribeDeviceVersion() + " and " +
                        need);
        return;
    default:
        break;
    }
    // Found, but its mode cannot be asked: neither "no device" nor a mode.
    std::string why = DescribeMissingDevice();
    if (why.empty()) {
        why = "the device was found, but cannot be talked to";
    }
    RunEnd::Set(RunOutcome::kDeviceNotAskable, kStatusLead + why + ".");
}

std::string LUpdateProcessor::DescribeUpdateNotNeeded() const
{
    ZEK::WString image;
    mEngine->GetFirmwareFileVersionText(image);
    return "No update is needed: the device has firmware " + DescribeDeviceVersion() + " and the image's version is " +
           Narrow(image) + ".";
}

std::string LUpdateProcessor::DescribeDeviceVersion() const
{
    LUpdateEngineInterface::FirmwareVersion device;
    mEngine->GetDeviceVersion(mEngine->GetSelectedDeviceIndex(), device);
    return DescribeVersion(device);
}

std::string LUpdateProcessor::DescribeUpdateMade() const
{
    const std::string lead = "The firmware update was made: ";
    switch (mEngine->GetDeviceState()) {
    case LUpdateEngineInterface::DeviceStateNotInUpdateMode: {
        LUpdateEngineInterface::FirmwareVersion device;
        LUpdateEngineInterface::FirmwareVersion image;
        mEngine->GetDeviceVersion(mEngine->GetSelectedDeviceIndex(), device);
        mEngine->GetFirmwareFileVersion(image);
        // Every image counts as one version: the device may report another.
        return lead + "the device reports firmware " + DescribeVersion(device) +
               (SameVersion(device, image) ? ", the image's version."
                                           : ", not the image's " + Narrow(image.Text) + ".");
    }
    case LUpdateEngineInterface::DeviceStateInUpdateMode:
    case LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode:
        return lead + "the device confirmed the finish and came back in its boot loader (update mode), so the firmware "
                      "it runs is not known.";
    default:
        return lead + "the device confirmed the finish, but was not found again within the search after it, so the "
                      "firmware it runs is not known.";
    }
}

bool LUpdateProcessor::IsUpdateAsked(const ZEK::WString& commandLine)
{
    const UpdaterOptions::CommandLine options(Narrow(commandLine));
    return options.Has(Id::kSilent) || options.Has(Id::kStartUpdateAutomatically);
}

bool LUpdateProcessor::IsUnattendedRun(const ZEK::WString& commandLine)
{
    return IsUnattendedRun(UpdaterOptions::CommandLine(Narrow(commandLine)));
}

bool LUpdateProcessor::IsUnattendedRun(const UpdaterOptions::CommandLine& options)
{
    return options.Has(Id::kSilent) || options.Has(Id::kReturnUpdateModeStatus) ||
           options.Has(Id::kStartUpdateAutomatically);
}

void LUpdateProcessor::SetUploadWaitLimits(std::uint32_t noProgressMs, std::uint32_t stopMs)
{
    mNoProgressLimitMs = noProgressMs;
    mStopLimitMs = stopMs;
}

std::uint32_t LUpdateProcessor::GetNoProgressLimitMs() const
{
    if (mNoProgressLimitMs) {
        return *mNoProgressLimitMs;
    }
    // Read once, so that a bad value is named once.
    mNoProgressLimitMs = LUpdateEngineInterface::ReadMillisecondsVariable(
        kNoProgressLimitVariable, LUpdateEngineInterface::kLongestUploadMs, kNoProgressLimitMs);
    return *mNoProgressLimitMs;
}

LUpdateProcessor::UploadWait LUpdateProcessor::WaitForUnattendedUpload() const
{
    using Clock = std::chrono::steady_clock;
    // How often the progress is looked at while the upload runs.
    constexpr std::uint32_t kLookMs = 200;
    const std::uint32_t limit = GetNoProgressLimitMs();
    // Progress is a piece of the image read before the device is told to
    // start, the device told to start, the start accepted, a block
    // acknowledged, the finish sent, or the result settled (the rescan after
    // the upload then runs on its own bounds). Reading a large image is no
    // lack of progress of the device's: the device's own time runs from the
    // start on.
    struct Look {
        LUpdateEngineInterface::UploadStage stage;
        std::uint64_t bytesRead;
        LUpdateEngineInterface::UploadProgress progress;
        std::int32_t result;
        bool operator==(const Look&) const = default;
    };
    const auto look = [this] {
        return Look{mEngine->GetUploadStage(), mEngine->GetImageBytesRead(), mEngine->GetUploadProgress(),
                    mEngine->GetUpdateResult(false)};
    };
    Look seen = look();
    auto since = Clock::now();
    for (;;) {
        const auto waited = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
        const std::uint32_t left = waited >= limit ? 0 : static_cast<std::uint32_t>(limit - waited);
        if (SUCCEEDED(mEngine->WaitForUpdate(std::min(left, kLookMs)))) {
            return UploadWait::Ended;
        }
        const Look now = look();
        if (now != seen) {
            seen = now;
            since = Clock::now();
            continue;
        }
        if (left > kLookMs) {
            continue;
        }
        if (seen.result != LUpdateEngineInterface::UpdateResultRunning) {
            // The upload has ended; only the look for the restarted device
            // is left, and it changes nothing the device got.
            return UploadWait::Ended;
        }
        mEngine->AbortUpdate();
        mEngine->WaitForUpdate(mStopLimitMs);
        // A stop that came once the finish was sent stops nothing: the
        // upload ended as the device answered, and that is its outcome.
        switch (mEngine->GetUpdateResult(false)) {
        case LUpdateEngineInterface::UpdateResultRunning:
            return UploadWait::NotStopped;
        case LUpdateEngineInterface::UpdateResultAborted:
            return UploadWait::Stopped;
        default:
            return UploadWait::Ended;
        }
    }
}

void LUpdateProcessor::EndUnattendedUpdate(ZEKRESULT waited, std::string_view failureLead) const
{
    const UploadWait wait = SUCCEEDED(waited) ? UploadWait::Ended : WaitForUnattendedUpload();
    ReportUnattendedUpdate(wait, mEngine->GetUpdateResult(false), failureLead);
}

void LUpdateProcessor::EndAutomaticRunWithoutWindow() const
{
    if (mUpdateNotNeeded) {
        RunEnd::Set(RunOutcome::kUpdateNotNeeded, *mUpdateNotNeeded);
        return;
    }
    EndUnattendedUpdate(mEngine->WaitForUpdate(0));
}

void LUpdateProcessor::EndWindowedRun(WindowEnd end) const
{
    if (!mEngine) {
        return;
    }
    // An update made stands unless a later upload went on to change the
    // device's firmware and did not succeed.
    const bool made = mEngine->HasAnUploadSucceeded() &&
                      (mEngine->GetLastUploadResult() == LUpdateEngineInterface::UpdateResultSucceeded ||
                       mEngine->GetUploadStage() == LUpdateEngineInterface::UploadStage::Preparing);
    // A run asked to update tells its outcome in its last line, whatever it is.
    const bool asked = IsUpdateAsked(mCommandLine);
    if (made) {
        if (asked || !mFailureLine.empty()) {
            EndUpdateMade();
        }
        return;
    }
    if (!mAutomaticUpdate) {
        if (asked && mUpdateNotNeeded) {
            RunEnd::Set(RunOutcome::kUpdateNotNeeded, *mUpdateNotNeeded);
        }
        return;
    }
    // The device the window found since the start needs no update: none
    // was to be made.
    const std::int32_t state = mEngine->GetDeviceState();
    if (mNoDeviceAtStart && mEngine->GetUploadsEnded() == 0 &&
        (state == LUpdateEngineInterface::DeviceStateNotInUpdateMode ||
         state == LUpdateEngineInterface::DeviceStateInUpdateMode) &&
        mEngine->GetFirmwareFileState() == LUpdateEngineInterface::FileStateFoundVersionKnown &&
        !mEngine->IsUpdateNeeded() && !HasOption(mCommandLine, Id::kAlwaysUpdate)) {
        RunEnd::Set(RunOutcome::kUpdateNotNeeded, DescribeUpdateNotNeeded());
        return;
    }
    // The window already told the failure of the last upload that ended,
    // or, before any, the image that cannot be used: the window names a
    // file the options name in its box (with its line), and shows the
    // default image as missing in its labels alone.
    ZEK::WString value;
    const bool imageTold =
        mUnusableImage && mEngine->GetUploadsEnded() == 0 && !GetFirmwareFileOption(mCommandLine, value).IsEmpty();
    if (imageTold || mUploadsEndedWhenReported == mEngine->GetUploadsEnded()) {
        // The display's line came after it: the outcome is said again, last.
        RunEnd::Set(RunOutcome::kUpdateNotMade,
                    end == WindowEnd::DisplayLost ? (imageTold && mFailureLine.empty() ? *mUnusableImage : mFailureLine)
                                                  : std::string());
        return;
    }
    // The window may have reset the result it showed (TRY AGAIN): the last
    // upload that ended tells how.
    ReportUnattendedUpdate(UploadWait::Ended, mEngine->GetLastUploadResult());
}

bool LUpdateProcessor::ReportUnusableImageOfAutomaticRun() const
{
    ZEK::WString value;
    if (!mUnusableImage || GetFirmwareFileOption(mCommandLine, value).IsEmpty()) {
        return false;
    }
    mFailureLine = *mUnusableImage;
    ReportProblem(mFailureLine);
    return true;
}

void LUpdateProcessor::EndUpdateMade() const
{
    if (mFailureLine.empty()) {
        RunEnd::Set(RunOutcome::kUpdateMade, DescribeUpdateMade());
        return;
    }
    mFailureLine.clear();
    RunEnd::Set(RunOutcome::kUpdateMade, "The firmware update was made after all: an upload in the window succeeded.");
}

std::string LUpdateProcessor::DescribeMissingDevice() const
{
    const std::int32_t state = mEngine->GetDeviceState();
    if (state == LUpdateEngineInterface::DeviceStateDevicesAvailableNoneSelected &&
        mEngine->GetFoundDeviceCount() > 1) {
        return std::to_string(mEngine->GetFoundDeviceCount()) +
               " devices were found, and one is updated at a time: attach only the one to update";
    }
    if (state == LUpdateEngineInterface::DeviceStateNoDeviceFound ||
        state == LUpdateEngineInterface::DeviceStateDevicesAvailableNoneSelected) {
        return "no device was found: " + mEngine->DescribeDeviceSearch();
    }
    if (state == LUpdateEngineInterface::DeviceStateCannotUpdate) {
        return LUpdateEngineInterface::DescribeDeviceAccessProblem(mEngine->GetDeviceAccessProblem());
    }
    return std::string();
}

void LUpdateProcessor::ReportUnattendedUpdate(UploadWait wait, std::int32_t result, std::string_view failureLead) const
{
    // Not started, failed, aborted or stopped: the update was not made.
    if (wait == UploadWait::Ended && result == LUpdateEngineInterface::UpdateResultSucceeded) {
        EndUpdateMade();
        return;
    }
    // No upload ran: the image that cannot be used is why.
    if (mUnusableImage && result == LUpdateEngineInterface::UpdateResultNone) {
        RunEnd::Set(RunOutcome::kUpdateNotMade, *mUnusableImage);
        return;
    }
    RunEnd::Set(RunOutcome::kUpdateNotMade, std::string(failureLead) + DescribeUnmadeUpdate(wait, result) + ".");
}

void LUpdateProcessor::ReportFailedUpdate() const
{
    mUploadsEndedWhenReported = mEngine->GetUploadsEnded();
    mFailureLine = "The firmware update did not succeed: " +
                   DescribeUnmadeUpdate(UploadWait::Ended, mEngine->GetUpdateResult(false)) + ".";
    ReportProblem(mFailureLine);
}

std::string LUpdateProcessor::DescribeUnmadeUpdate(UploadWait wait, std::int32_t result) const
{
    const bool started = mEngine->GetUploadStage() != LUpdateEngineInterface::UploadStage::Preparing;
    std::string why;
    if (wait != UploadWait::Ended) {
        why = std::string(started ? "the upload made no progress (no block acknowledged) for "
                                  : "the upload made no progress for ") +
              DescribeLimit(GetNoProgressLimitMs()) + (started ? "" : " before the device was told to start") +
              (wait == UploadWait::Stopped ? ", so it was stopped" : " and could not be stopped");
    } else if (result == LUpdateEngineInterface::UpdateResultFailed ||
               result == LUpdateEngineInterface::UpdateResultAborted) {
        why = Narrow(mEngine->GetUpdateFailure());
        if (why.empty()) {
            why =
                result == LUpdateEngineInterface::UpdateResultAborted ? "the upload was aborted" : "the upload failed";
        }
    } else if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode) {
        why = "the device is not in its boot loader (update mode); put it into update mode by hand first";
    } else if (const std::string missing = DescribeMissingDevice(); !missing.empty()) {
        why = missing;
    } else {
        why = "no upload was started";
    }
    if (result == LUpdateEngineInterface::UpdateResultNone) {
        return why;
    }
    // What the device holds, by the rule the window follows too.
    const LUpdateEngineInterface::UploadProgress progress = mEngine->GetUploadProgress();
    const std::string total = std::to_string(progress.total);
    switch (LUpdateEngineInterface::GetFirmwareCondition(mEngine->GetUploadStage(), progress)) {
    case LUpdateEngineInterface::FirmwareCondition::Untouched:
        // Stopped before the start, the upload sends nothing more (the
        // engine's own endings say so themselves).
        return wait != UploadWait::Ended ? why + "; the device got nothing, so its firmware is untouched" : why;
    case LUpdateEngineInterface::FirmwareCondition::StartNotConfirmed:
        return why + "; the device was told to start the update and did not confirm it, so its firmware may be "
                     "incomplete";
    case LUpdateEngineInterface::FirmwareCondition::Incomplete:
        return why + "; the device confirmed " + std::to_string(progress.acknowledged) + " of " + total +
               " blocks, so its firmware is incomplete";
    case LUpdateEngineInterface::FirmwareCondition::NotFinished:
        return why + "; the device confirmed all " + total + " blocks, but was not told to finish the update";
    case LUpdateEngineInterface::FirmwareCondition::FinishNotConfirmed:
        return why + "; the device confirmed all " + total +
               " blocks and was told to finish the update, but did not confirm the finish";
    case LUpdateEngineInterface::FirmwareCondition::Updated:
        break;
    }
    return why;
}

std::string LUpdateProcessor::DescribeUnusableImage() const
{
    ZEK::WString path;
    mEngine->GetFirmwareFilePath(path);
    ZEK::WString value;
    const ZEK::WString option = GetFirmwareFileOption(mCommandLine, value);
    // A command line with the option given wrongly was refused: only one
    // without a value names no file here.
    if (path.IsEmpty() && !option.IsEmpty()) {
        return "The firmware image cannot be sent: " + Narrow(option) +
               " is given without a value, so it names no file (no other image is sent in its place)";
    }
    ZEK::WString problem = LUpdateEngineInterface::GetFirmwareImageProblem(path);
    if (problem.IsEmpty()) {
        problem = u"it cannot be used";
    }
    // One line: control characters of the name (a line break) and bytes
    // that are no text are escaped.
    return "The firmware image \"" + ZEK::EscapeForDisplay(ZEK::ToUtf8(path)) + "\" cannot be sent: " + Narrow(problem);
}

ZEKRESULT LUpdateProcessor::Reinitialize()
{
    return Initialize(mCommandLine);
}
