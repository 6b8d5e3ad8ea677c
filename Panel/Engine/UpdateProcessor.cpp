#include "Panel/Engine/UpdateProcessor.h"

#include "Panel/Engine/EngineFactory.h"
#include "Platform/Devices/DeviceIds.h"
#include "Platform/Process.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

namespace {

constexpr std::uint32_t kSilentUpdateWaitMs = 600000;

// The leading decimal number of an option value: an optional sign, then
// digits; reading stops at the first other character. 0 when there is none.
std::int32_t ParseDecimal(const ZEK::WString& text)
{
    const int length = text.GetLength();
    int k = 0;
    while (k < length && (text.GetAt(k) == u' ' || text.GetAt(k) == u'\t'))
        ++k;
    bool negative = false;
    if (k < length && (text.GetAt(k) == u'-' || text.GetAt(k) == u'+')) {
        negative = text.GetAt(k) == u'-';
        ++k;
    }
    std::int64_t value = 0;
    for (; k < length && text.GetAt(k) >= u'0' && text.GetAt(k) <= u'9'; ++k) {
        value = value * 10 + (text.GetAt(k) - u'0');
        if (value > 0x7fffffff)
            value = 0x7fffffff;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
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
    return ZEK::WString(ZEK::Platform::GetExecutableFolder().c_str());
}

ZEKRESULT LUpdateProcessor::SetAlwaysUpdate(bool alwaysUpdate)
{
    if (mAlwaysUpdate == alwaysUpdate)
        return S_FALSE;
    mAlwaysUpdate = alwaysUpdate;
    return S_OK;
}

bool LUpdateProcessor::GetCommandLineOption(const ZEK::WString& commandLine, const ZEK::WString& option,
                                            ZEK::WString& value)
{
    value.Empty();
    if (option.GetLength() <= 1 || option.GetAt(0) != u'-')
        return false;
    const int found = commandLine.ToUpper().Find(option.ToUpper());
    if (found < 0)
        return false;
    const int length = commandLine.GetLength();
    const int i = found + option.GetLength();
    if (option.GetAt(option.GetLength() - 1) != u'=')
        return i >= length || IsBlank(commandLine.GetAt(i));
    if (i >= length) {
        // Nothing follows the "=": present with an empty value.
        return true;
    }
    if (IsBlank(commandLine.GetAt(i)))
        return false;
    if (commandLine.GetAt(i) == u'"') {
        // A quoted value is the text between the marks, so that a path
        // holding blanks names its file.
        int end = i + 1;
        while (end < length && commandLine.GetAt(end) != u'"')
            ++end;
        value = commandLine.Mid(i + 1, static_cast<std::uint32_t>(end - i - 1));
        return true;
    }
    int end = i;
    while (end < length && !IsBlank(commandLine.GetAt(end)))
        ++end;
    value = commandLine.Mid(i, static_cast<std::uint32_t>(end - i));
    return true;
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
        if (!GetCommandLineOption(mCommandLine, ZEK::WString(u"-FIRMWARE_IMAGE_NAME="), name))
            name = kDefaultFirmwareImageName;
        path = GetProgramFolder() + ZEK::WString(u"\\") + name;
    }
    if (!path.IsEmpty())
        mEngine->SetFirmwareFile(path);
}

void LUpdateProcessor::ApplyDeviceOptions()
{
    LUpdateEngineInterface::DeviceDefinition definition;
    const std::int32_t defaultVendor = ZEK::Platform::kDefaultVendorId;
    const std::int32_t defaultProduct = ZEK::Platform::kDefaultProductId;
    ZEK::WString value;
    const bool hasProduct = GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_PID="), value);
    if (hasProduct) {
        definition.ProductId = ParseDecimal(value);
        std::int32_t vendor = defaultVendor;
        if (GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_VID="), value))
            vendor = ParseDecimal(value);
        definition.VendorId = vendor;
        definition.UpdateModeVendorId = vendor;
    }
    if (GetCommandLineOption(mCommandLine, ZEK::WString(u"-DEVICE_BOOTLOADER_PID="), value)) {
        definition.UpdateModeProductId = ParseDecimal(value);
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
        if (HasOption(commandLine, u"-ALWAYS_UPDATE"))
            mAlwaysUpdate = true;
    }
    if (!mEngine) {
        ZEK::ThrowLogicError(ZEK::ExceptionText("Logic Error", {"Null Pointer"}, "LUpdateProcessor::Initialize"));
    }
    const ZEKRESULT r = mEngine->Initialize(commandLine);
    if (FAILED(r)) {
        ZEK::ThrowFailedResult(ZEK::ExceptionText("Failed Result", {ZEK::FormatResultCode(r)},
                                                  "LUpdateProcessor::Initialize"));
    }
    mEngine->GetUpdateResult(true);

    const bool returnStatus = HasOption(commandLine, u"-RETURN_UPDATE_MODE_STATUS");
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateCannotUpdate) {
        if (!returnStatus)
            return r;
        ZEK::Platform::SetExitCode(ExitCodeNoUpdatableDevice);
        return kEndWithoutWindow;
    }

    ApplyFirmwareFileOptions();
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNoDeviceDefined)
        ApplyDeviceOptions();
    if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNoDeviceFound)
        mEngine->ScanForDevices();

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
        mEngine->GetFirmwareFileState() != LUpdateEngineInterface::FileStateFoundVersionKnown)
        return S_OK;

    const bool silent = HasOption(commandLine, u"-SILENT");
    const bool needed = mEngine->IsUpdateNeeded();
    const bool toUpdate = needed || mAlwaysUpdate;
    if (!toUpdate && HasOption(commandLine, u"-SILENT_IF_UPDATE_NOT_NEEDED"))
        return kEndWithoutWindow;
    if (toUpdate) {
        if (!silent && !HasOption(commandLine, u"-START_UPDATE_AUTOMATICALLY"))
            return S_OK;
        if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateNotInUpdateMode) {
            mEngine->StartEnterUpdateMode();
            if (mEngine->GetDeviceState() == LUpdateEngineInterface::DeviceStateInUpdateMode)
                mEngine->StartUpdate();
        } else {
            mEngine->StartUpdate();
        }
    }
    if (!silent)
        return S_OK;
    const ZEKRESULT waited = mEngine->WaitForUpdate(kSilentUpdateWaitMs);
    // An unattended update that was to be made ends with its own exit code
    // unless it succeeded: not started, failed, aborted or timed out.
    if (toUpdate && (FAILED(waited) ||
                     mEngine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateResultSucceeded))
        ZEK::Platform::SetExitCode(ExitCodeUnattendedUpdateFailed);
    return kEndWithoutWindow;
}

ZEKRESULT LUpdateProcessor::Reinitialize()
{
    return Initialize(mCommandLine);
}
