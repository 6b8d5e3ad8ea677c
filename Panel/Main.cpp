// The updater's entry: configures the debug output from the command line,
// runs the update processor on it and returns the process-wide exit code.
#include "Panel/Engine/UpdateEngineInterface.h"
#include "Panel/Engine/UpdateProcessor.h"
#include "Platform/Process.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Until the window exists, a run that would open it reports what the window
// would show first: the device state and the firmware file state.
void PrintState(LUpdateEngineInterface& engine)
{
    ZEK::WString deviceVersion;
    engine.GetDeviceVersionText(deviceVersion);
    ZEK::WString path;
    engine.GetFirmwareFilePath(path);
    ZEK::WString fileVersion;
    engine.GetFirmwareFileVersionText(fileVersion);
    std::printf("Device state: %d (version %s)\n", static_cast<int>(engine.GetDeviceState()),
                deviceVersion.ToNarrow().GetString());
    std::printf("Firmware file: %s, state %d (version %s)\n", path.ToNarrow().GetString(),
                static_cast<int>(engine.GetFirmwareFileState()), fileVersion.ToNarrow().GetString());
}

} // namespace

int main()
{
    const std::string commandLine = ZEK::Platform::GetCommandLine();
    // Before anything is written to the debug streams.
    ZEK::ConfigureDebugOutput(commandLine);

    try {
        ZEK::RCPtr<LUpdateProcessor> processor(new LUpdateProcessor());
        const ZEKRESULT result = processor->Initialize(ZEK::WString(commandLine.c_str()));
        if (FAILED(result))
            return ZEK::Platform::GetExitCode();
        processor->SetAlwaysUpdate(true);
        if (ZEK::RCPtr<LUpdateEngineInterface> engine = processor->GetEngine()) {
            // An upload started for the window runs to its end: leaving now
            // would cut it off with the device in its boot loader.
            if (engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateResultRunning)
                engine->WaitForUpdate(600000);
            PrintState(*engine);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return LUpdateProcessor::ExitCodeNoUpdatableDevice;
    }
    return ZEK::Platform::GetExitCode();
}
