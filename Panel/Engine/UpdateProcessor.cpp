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

// The leading decimal number of an option value: leading blanks, an optional
// sign, then digits; reading stops at the first other character, gives 0
// when there is none and stops at the 32-bit limit. whole tells whether the
// text was such a number and nothing else, within the limit.
std::int32_t ParseDecimal(const ZEK::WString& text, bool& whole)
{
    const int length = text.GetLength();
    int k = 0;
    while (k < length && (text.GetAt(k) == u' ' || text.GetAt(k) == u'\t')) {
        ++k;
    }
    bool negative = false;
    if (k < length && (text.GetAt(k) == u'-' || text.GetAt(k) == u'+')) {
        negative = text.GetAt(k) == u'-';
        ++k;
    }
    const int digits = k;
    bool cut = false;
    std::int64_t value = 0;
    for (; k < length && text.GetAt(k) >= u'0' && text.GetAt(k) <= u'9'; ++k) {
        value = value * 10 + (text.GetAt(k) - u'0');
        if (value > 0x7fffffff) {
            value = 0x7fffffff;
            cut = true;
        }
    }
    whole = k > digits && k == length && !cut;
    return static_cast<std::int32_t>(negative ? -value : value);
}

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

// The argument an option (upper case, beginning with "-") is taken from, as
// GetCommandLineOption finds it: its index in arguments; 0 when the option is
// absent.
std::size_t FindOptionArgument(const std::vector<std::string>& arguments, const ZEK::WString& option)
{
    const int length = option.GetLength();
    const bool takesValue = option.GetAt(length - 1) == u'=';
    // The first argument is the program, never an option.
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        const ZEK::WString argument{std::string_view(arguments[k])};
        if (!argument.ToUpper().StartsWith(option)) {
            continue;
        }
        if (!takesValue) {
            if (argument.GetLength() == length) {
                return k;
            }
            continue;
        }
        // The first argument that begins with the option gives its value;
        // nothing after the "=" counts as absent.
        return argument.GetLength() == length ? 0 : k;
    }
    return 0;
}

// Whether the option (upper case, ending in "=") is given without a value:
// the first argument that begins with it holds nothing after the "=".
bool IsGivenEmpty(const std::vector<std::string>& arguments, const ZEK::WString& option)
{
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        const ZEK::WString argument{std::string_view(arguments[k])};
        if (argument.ToUpper().StartsWith(option)) {
            return argument.GetLength() == option.GetLength();
        }
    }
    return false;
}

// How a firmware option (upper case, ending in "=") is given so that it
// names no one file: a word that begins with the option's name without the
// "=" right after it ("-FIRMWARE_IMAGE_NAME", "-FIRMWARE_IMAGE_NAME:x", the
// value then being a word of its own), or two words of it with different
// values (a script that appends an override).
enum class FirmwareOptionFault { None, NoEqualsSign, TwoValues };

FirmwareOptionFault FindFirmwareOptionFault(const std::vector<std::string>& arguments, const ZEK::WString& option)
{
    const int nameLength = option.GetLength() - 1;
    const ZEK::WString name = option.Mid(0, static_cast<std::uint32_t>(nameLength));
    std::optional<ZEK::WString> first;
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        const ZEK::WString argument{std::string_view(arguments[k])};
        if (!argument.ToUpper().StartsWith(name)) {
            continue;
        }
        if (argument.GetLength() == nameLength || argument.GetAt(nameLength) != u'=') {
            return FirmwareOptionFault::NoEqualsSign;
        }
        const ZEK::WString value = argument.Mid(option.GetLength());
        if (first && *first != value) {
            return FirmwareOptionFault::TwoValues;
        }
        first = value;
    }
    return FirmwareOptionFault::None;
}

// A limit in milliseconds for a person: whole seconds where it is that.
std::string DescribeLimit(std::uint32_t ms)
{
    if (ms % 1000 != 0) {
        return std::to_string(ms) + " ms";
    }
    return ms == 1000 ? std::string("1 second") : std::to_string(ms / 1000) + " seconds";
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
    if (option.GetLength() <= 1 || option.GetAt(0) != u'-') {
        return false;
    }
    const ZEK::WString wanted = option.ToUpper();
    const std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(Narrow(commandLine));
    const std::size_t k = FindOptionArgument(arguments, wanted);
    if (k == 0) {
        return false;
    }
    if (wanted.GetAt(wanted.GetLength() - 1) != u'=') {
        return true;
    }
    value = ZEK::WString(std::string_view(arguments[k])).Mid(wanted.GetLength());
    if (value.GetAt(0) == u'"') {
        // Marks around a value that reached the program are not part of
        // it: the value is the text between them.
        int end = 1;
        while (end < value.GetLength() && value.GetAt(end) != u'"') {
            ++end;
        }
        value = value.Mid(1, static_cast<std::uint32_t>(end - 1));
    }
    return true;
}

std::optional<std::string> LUpdateProcessor::FindUndecodableFirmwarePath(std::string_view commandLine)
{
    const std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(commandLine);
    // The image's name counts only without the path.
    for (const char16_t* option : {u"-ABSOLUTE_FIRMWARE_FILE_PATH=", u"-FIRMWARE_IMAGE_NAME="}) {
        const ZEK::WString wanted(option);
        const std::size_t k = FindOptionArgument(arguments, wanted);
        if (k == 0) {
            continue;
        }
        // The option's own characters matched, so they are UTF-8 text of
        // the same bytes: the value's bytes follow them.
        const std::string_view argument = arguments[k];
        const std::size_t optionBytes = ZEK::ToUtf8(ZEK::WString(argument).Mid(0, wanted.GetLength())).size();
        std::string_view value = argument.substr(optionBytes);
        if (value.front() == '"') {
            // The text between the marks, as GetCommandLineOption takes it.
            const std::size_t close = value.find('"', 1);
            value = value.substr(1, close == std::string_view::npos ? close : close - 1);
        }
        if (ZEK::IsUtf8(value)) {
            return std::nullopt;
        }
        return std::string(value);
    }
    return std::nullopt;
}

std::int32_t LUpdateProcessor::ReadNumber(const char16_t* option, const ZEK::WString& value)
{
    bool whole = false;
    const std::int32_t number = ParseDecimal(value, whole);
    if (!whole) {
        ReportProblem(Narrow(ZEK::WString(option)) + Narrow(value) + ": not a decimal number from -2147483648 to " +
                      "2147483647; read as " + std::to_string(number));
    }
    return number;
}

bool LUpdateProcessor::HasOption(const ZEK::WString& commandLine, const char16_t* option)
{
    ZEK::WString value;
    return GetCommandLineOption(commandLine, ZEK::WString(option), value);
}

ZEK::WString LUpdateProcessor::GetFirmwareFileOption(const ZEK::WString& commandLine, ZEK::WString& value)
{
    value.Empty();
    const std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(Narrow(commandLine));
    for (const char16_t* option : {u"-ABSOLUTE_FIRMWARE_FILE_PATH=", u"-FIRMWARE_IMAGE_NAME="}) {
        const ZEK::WString wanted(option);
        // Given wrongly, the option names no file, as without a value.
        if (FindFirmwareOptionFault(arguments, wanted) != FirmwareOptionFault::None) {
            return wanted;
        }
        if (GetCommandLineOption(commandLine, wanted, value) || IsGivenEmpty(arguments, wanted)) {
            return wanted;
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
    } else if (option == ZEK::WString(u"-FIRMWARE_IMAGE_NAME=") && !value.IsEmpty()) {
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
    // An option that is given and not used says so, as a bad number does.
    const std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(Narrow(mCommandLine));
    for (const char16_t* option : {u"-DEVICE_PID=", u"-DEVICE_VID=", u"-DEVICE_BOOTLOADER_PID="}) {
        if (IsGivenEmpty(arguments, ZEK::WString(option))) {
            ReportProblem(Narrow(ZEK::WString(option)) + ": not used, since it has no value");
        }
    }
    ZEK::WString value;
    const bool hasProduct = GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_PID="), value);
    if (hasProduct) {
        definition.ProductId = ReadNumber(u"-DEVICE_PID=", value);
    }
    std::int32_t vendor = defaultVendor;
    if (GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_VID="), value)) {
        if (hasProduct) {
            vendor = ReadNumber(u"-DEVICE_VID=", value);
        } else {
            ReportProblem("-DEVICE_VID=" + Narrow(value) +
                          ": not used, since a vendor id counts only together with -DEVICE_PID=");
        }
    }
    if (hasProduct) {
        definition.VendorId = vendor;
        definition.UpdateModeVendorId = vendor;
    }
    if (GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_BOOTLOADER_PID="), value)) {
        definition.UpdateModeProductId = ReadNumber(u"-DEVICE_BOOTLOADER_PID=", value);
    } else {
        definition.UpdateModeProductId = ZEK::Platform::kDefaultBootProductId;
    }
    if (!hasProduct) {
        // Without a product option the device is the built-in one, also when
        // only its boot loader's product id is given (all-zero identifiers
        // would match no device).
        definition.VendorId = defaultVendor;
        definition.UpdateModeVendorId = defaultVendor;
        definition.ProductId = defaultProduct;
    }
    ZEK::Array<LUpdateEngineInterface::DeviceDefinition> definitions;
    definitions.Add(definition);
    mEngine->SetDeviceDefinitions(definitions);
}

ZEKRESULT LUpdateProcessor::Initialize(const ZEK::WString& commandLine)
{
    if (mCommandLine.IsEmpty()) {
        mCommandLine = commandLine;
        if (HasOption(commandLine, u"-ALWAYS_UPDATE")) {
            mAlwaysUpdate = true;
        }
    }
    if (!mEngine) {
        ZEK::ThrowLogicError(ZEK::ExceptionText("Logic Error", {"Null Pointer"}, "LUpdateProcessor::Initialize"));
    }
    const ZEKRESULT r = mEngine->Initialize(commandLine);
    if (FAILED(r)) {
        ZEK::ThrowFailedResult(
            ZEK::ExceptionText("Failed Result", {ZEK::FormatResultCode(r)}, "LUpdateProcessor::Initialize"));
    }
    mEngine->GetUpdateResult(true);

    const bool returnStatus = HasOption(commandLine, u"-RETURN_UPDATE_MODE_STATUS");
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateCannotUpdate) {
        if (!returnStatus) {
            return r;
        }
        ZEK::Platform::SetExitCode(ExitCodeNoUpdatableDevice);
        return kEndWithoutWindow;
    }

    ApplyFirmwareFileOptions();
    const bool silent = HasOption(commandLine, u"-SILENT");
    // Unattended, an image that cannot be sent would read as "up to date" or
    // as an update that was never needed: the run ends and says why.
    if ((returnStatus || silent) &&
        mEngine->GetFirmwareFileState() != LUpdateEngineInterface::FileStateFoundVersionKnown) {
        ReportProblem(DescribeUnusableImage());
        ZEK::Platform::SetExitCode(ExitCodeUnusableFirmwareImage);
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
    mUpdateNotNeeded = false;
    mNoDeviceAtStart = false;
    if (returnStatus) {
        switch (state) {
        case LUpdateEngineInterface::DeviceStateNoDeviceFound:
            ZEK::Platform::SetExitCode(ExitCodeNoUpdatableDevice);
            break;
        case LUpdateEngineInterface::DeviceStateInUpdateMode:
            ZEK::Platform::SetExitCode(mEngine->IsUpdateNeeded() ? ExitCodeUpdateModeNeeded
                                                                 : ExitCodeUpdateModeNotNeeded);
            break;
        case LUpdateEngineInterface::DeviceStateNotInUpdateMode:
            ZEK::Platform::SetExitCode(mEngine->IsUpdateNeeded() ? ExitCodeNormalModeNeeded
                                                                 : ExitCodeNormalModeNotNeeded);
            break;
        case LUpdateEngineInterface::DeviceStateCannotUpdate:
            // Found, but its mode cannot be asked: neither "no device" nor a mode.
            if (const std::string missing = DescribeMissingDevice(); !missing.empty()) {
                ReportProblem("-RETURN_UPDATE_MODE_STATUS: " + missing + ".");
                ZEK::Platform::SetExitCode(ExitCodeDeviceNotReachable);
            }
            break;
        default:
            break;
        }
        return kEndWithoutWindow;
    }

    const bool automatic = !silent && HasOption(commandLine, u"-START_UPDATE_AUTOMATICALLY");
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

    const bool needed = mEngine->IsUpdateNeeded();
    const bool toUpdate = needed || mAlwaysUpdate;
    mUpdateNotNeeded = !toUpdate;
    if (!toUpdate && HasOption(commandLine, u"-SILENT_IF_UPDATE_NOT_NEEDED")) {
        return kEndWithoutWindow;
    }
    if (toUpdate) {
        if (!silent && !HasOption(commandLine, u"-START_UPDATE_AUTOMATICALLY")) {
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
    }
    if (!silent) {
        return S_OK;
    }
    const UploadWait waited = WaitForUnattendedUpload();
    if (toUpdate) {
        ReportUnattendedUpdate(waited, mEngine->GetUpdateResult(false));
    }
    return kEndWithoutWindow;
}

bool LUpdateProcessor::IsUpdateAsked(const ZEK::WString& commandLine)
{
    return HasOption(commandLine, u"-SILENT") || HasOption(commandLine, u"-START_UPDATE_AUTOMATICALLY");
}

bool LUpdateProcessor::IsUnattendedRun(const ZEK::WString& commandLine)
{
    ZEK::WString value;
    for (const char16_t* option : {u"-SILENT", u"-RETURN_UPDATE_MODE_STATUS", u"-START_UPDATE_AUTOMATICALLY"}) {
        if (GetCommandLineOption(commandLine, ZEK::WString(option), value)) {
            return true;
        }
    }
    return false;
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
        return;
    }
    EndUnattendedUpdate(mEngine->WaitForUpdate(0));
}

void LUpdateProcessor::EndWindowedRun(WindowEnd end) const
{
    // An update made stands unless a later upload went on to change the
    // device's firmware and did not succeed.
    const bool made = mEngine && mEngine->HasAnUploadSucceeded() &&
                      (mEngine->GetLastUploadResult() == LUpdateEngineInterface::UpdateResultSucceeded ||
                       mEngine->GetUploadStage() == LUpdateEngineInterface::UploadStage::Preparing);
    if (made) {
        ReportUpdateMadeAfterFailure();
    }
    if (!mAutomaticUpdate || !mEngine || made) {
        return;
    }
    // The device the window found since the start needs no update: none
    // was to be made.
    const std::int32_t state = mEngine->GetDeviceState();
    if (mNoDeviceAtStart && mEngine->GetUploadsEnded() == 0 &&
        (state == LUpdateEngineInterface::DeviceStateNotInUpdateMode ||
         state == LUpdateEngineInterface::DeviceStateInUpdateMode) &&
        mEngine->GetFirmwareFileState() == LUpdateEngineInterface::FileStateFoundVersionKnown &&
        !mEngine->IsUpdateNeeded() && !HasOption(mCommandLine, u"-ALWAYS_UPDATE")) {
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
        ZEK::Platform::SetExitCode(ExitCodeUnattendedUpdateFailed);
        // The display's line came after it: the outcome is said again, last.
        if (end == WindowEnd::DisplayLost) {
            ReportProblem(imageTold && mFailureLine.empty() ? *mUnusableImage : mFailureLine);
        }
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

void LUpdateProcessor::ReportUpdateMadeAfterFailure() const
{
    if (mFailureLine.empty()) {
        return;
    }
    mFailureLine.clear();
    ReportProblem("The firmware update was made after all: an upload in the window succeeded.");
}

std::string LUpdateProcessor::DescribeMissingDevice() const
{
    const std::int32_t state = mEngine->GetDeviceState();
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
        ReportUpdateMadeAfterFailure();
        return;
    }
    ZEK::Platform::SetExitCode(ExitCodeUnattendedUpdateFailed);
    // No upload ran: the image that cannot be used is why.
    if (mUnusableImage && result == LUpdateEngineInterface::UpdateResultNone) {
        ReportProblem(*mUnusableImage);
        return;
    }
    ReportProblem(std::string(failureLead) + DescribeUnmadeUpdate(wait, result) + ".");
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
    // Stopped before the start, the upload sends nothing more (the engine's
    // own endings say so themselves).
    if (!started && wait != UploadWait::Ended) {
        return why + "; the device got nothing, so its firmware is untouched";
    }
    // Once the device has accepted the upload's start, what is known of what
    // it holds is the blocks it confirmed (a reply too late to be waited for
    // confirms nothing, though the device may have taken that block), and
    // whether it was told to finish.
    const LUpdateEngineInterface::UploadProgress progress = mEngine->GetUploadProgress();
    if (progress.total > 0) {
        const std::string total = std::to_string(progress.total);
        if (progress.acknowledged < progress.total) {
            why += "; the device confirmed " + std::to_string(progress.acknowledged) + " of " + total +
                   " blocks, so its firmware is incomplete";
        } else if (mEngine->GetUploadStage() == LUpdateEngineInterface::UploadStage::Finishing) {
            why += "; the device confirmed all " + total +
                   " blocks and was told to finish the update, but did not confirm the finish";
        } else {
            why += "; the device confirmed all " + total + " blocks, but was not told to finish the update";
        }
    }
    return why;
}

std::string LUpdateProcessor::DescribeUnusableImage() const
{
    ZEK::WString path;
    mEngine->GetFirmwareFilePath(path);
    ZEK::WString value;
    const ZEK::WString option = GetFirmwareFileOption(mCommandLine, value);
    if (path.IsEmpty() && !option.IsEmpty()) {
        const std::string name = Narrow(option);
        switch (FindFirmwareOptionFault(ZEK::Platform::SplitCommandLine(Narrow(mCommandLine)), option)) {
        case FirmwareOptionFault::NoEqualsSign:
            return "The firmware image cannot be sent: " + name + " needs \"=\" and its value in the same word (" +
                   name + "VALUE), so it names no file (no other image is sent in its place)";
        case FirmwareOptionFault::TwoValues:
            return "The firmware image cannot be sent: " + name +
                   " is given twice with different values, so it names no one file (no image is sent)";
        case FirmwareOptionFault::None:
            break;
        }
        return "The firmware image cannot be sent: " + name +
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
