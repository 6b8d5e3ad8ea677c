#include "Panel/Engine/UpdateProcessor.h"

#include "Panel/Engine/EngineFactory.h"
#include "Platform/Devices/DeviceIds.h"
#include "Platform/Process.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cstdio>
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

bool LUpdateProcessor::HasOption(const ZEK::WString& commandLine, const char16_t* option) const
{
    ZEK::WString value;
    return GetCommandLineOption(commandLine, ZEK::WString(option), value);
}

void LUpdateProcessor::ApplyFirmwareFileOptions()
{
    ZEK::WString path;
    if (!GetCommandLineOption(mCommandLine, ZEK::WString(u"-ABSOLUTE_FIRMWARE_FILE_PATH="), path)) {
        ZEK::WString name;
        if (!GetCommandLineOption(mCommandLine, ZEK::WString(u"-FIRMWARE_IMAGE_NAME="), name)) {
            name = kDefaultFirmwareImageName;
        }
        path = ZEK::File::JoinPath(GetProgramFolder(), name);
    }
    if (!path.IsEmpty()) {
        mEngine->SetFirmwareFile(path);
    }
}

void LUpdateProcessor::ApplyDeviceOptions()
{
    LUpdateEngineInterface::DeviceDefinition definition;
    const std::int32_t defaultVendor = ZEK::Platform::kDefaultVendorId;
    const std::int32_t defaultProduct = ZEK::Platform::kDefaultProductId;
    ZEK::WString value;
    const bool hasProduct = GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_PID="), value);
    if (hasProduct) {
        definition.ProductId = ReadNumber(u"-DEVICE_PID=", value);
    }
    // A bad vendor id is reported also when no product id lets it count.
    std::int32_t vendor = defaultVendor;
    if (GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_VID="), value)) {
        vendor = ReadNumber(u"-DEVICE_VID=", value);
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
        ReportUnusableImage();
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
        default:
            break;
        }
        return kEndWithoutWindow;
    }

    if (state <= LUpdateEngineInterface::DeviceStateCannotUpdate ||
        mEngine->GetFirmwareFileState() != LUpdateEngineInterface::FileStateFoundVersionKnown) {
        return S_OK;
    }

    const bool needed = mEngine->IsUpdateNeeded();
    const bool toUpdate = needed || mAlwaysUpdate;
    if (!toUpdate && HasOption(commandLine, u"-SILENT_IF_UPDATE_NOT_NEEDED")) {
        return kEndWithoutWindow;
    }
    if (toUpdate) {
        if (!silent && !HasOption(commandLine, u"-START_UPDATE_AUTOMATICALLY")) {
            return S_OK;
        }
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
    const ZEKRESULT waited = mEngine->WaitForUpdate(LUpdateEngineInterface::kLongestUploadMs);
    if (toUpdate) {
        EndUnattendedUpdate(waited);
    }
    return kEndWithoutWindow;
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

void LUpdateProcessor::EndUnattendedUpdate(ZEKRESULT waited) const
{
    // Not started, failed, aborted or timed out: the update was not made.
    const std::int32_t result = mEngine->GetUpdateResult(false);
    if (SUCCEEDED(waited) && result == LUpdateEngineInterface::UpdateResultSucceeded) {
        return;
    }
    ZEK::Platform::SetExitCode(ExitCodeUnattendedUpdateFailed);
    std::string why;
    if (FAILED(waited)) {
        why = "the upload did not end within " + std::to_string(LUpdateEngineInterface::kLongestUploadMs / 1000) +
              " seconds";
    } else if (result == LUpdateEngineInterface::UpdateResultFailed ||
               result == LUpdateEngineInterface::UpdateResultAborted) {
        why = Narrow(mEngine->GetUpdateFailure());
        if (why.empty()) {
            why =
                result == LUpdateEngineInterface::UpdateResultAborted ? "the upload was aborted" : "the upload failed";
        }
    } else if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateTransitioningToUpdateMode) {
        why = "the device is not in its boot loader (update mode); put it into update mode by hand first";
    } else {
        why = "no upload was started";
    }
    ReportProblem("The unattended firmware update did not succeed: " + why + ".");
}

void LUpdateProcessor::ReportUnusableImage()
{
    ZEK::WString path;
    mEngine->GetFirmwareFilePath(path);
    ZEK::WString problem = LUpdateEngineInterface::GetFirmwareImageProblem(path);
    if (problem.IsEmpty()) {
        problem = u"it cannot be used";
    }
    ReportProblem("The firmware image \"" + Narrow(path) + "\" cannot be sent: " + Narrow(problem));
}

ZEKRESULT LUpdateProcessor::Reinitialize()
{
    return Initialize(mCommandLine);
}
