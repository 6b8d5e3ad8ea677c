// The updater's entry: configures the debug output from the command line,
// loads the application description built into the program, runs the update
// processor on the command line and returns the process-wide exit code.
#include "DeviceSimulator/SimulatedBackend.h"
#include "Panel/Engine/UpdateEngineInterface.h"
#include "Panel/Engine/UpdateProcessor.h"
#include "Platform/Locale.h"
#include "Platform/Process.h"
#include "Platform/Version.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <cstdio>
#include <exception>
#include <ostream>
#include <string>
#include <string_view>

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

// The process exit code when the program cannot start (the updater's own
// codes run from 0 to 7).
constexpr int kExitCodeStartupError = 100;

// The control factory with the description of the program's resources ("::")
// in the user's locale. A description that cannot be loaded is fatal: the
// failed-result check throws.
ZEK::ConstRCPtr<ZEK::LControlFactory> LoadApplication()
{
    const std::string_view productName = ZEK::Platform::GetVersionInfo().productName;
    ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(ZEK::WString(std::string(productName).c_str())));
    const ZEKRESULT result = factory->LoadApplication(ZEK::WString(u"::"), ZEK::Platform::GetUserDefaultLcid());
    ZEK::CheckResult(result, "ZEK::MFCFrameworkApp<LApplication>::InitApplication");

    const ZEK::ConstRCPtr<ZEK::LApplicationDescriptor>& application = factory->GetApplicationDescriptor();
    const ZEK::LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    const ZEK::WString firstSkin = skins.GetCount() > 0 ? (*skins.GetAt(0))->GetName().ToString() : ZEK::WString();
    // Debug output: standard output carries only what a caller reads.
    ZEK::DebugOutput::Narrow() << "Application description: " << application->GetName().ToNarrow().GetString()
                               << ", skin " << firstSkin.ToNarrow().GetString() << ", locale "
                               << static_cast<unsigned>(application->GetCurrentLocale()) << std::endl;
    return factory;
}

} // namespace

int main()
{
    const std::string commandLine = ZEK::Platform::GetCommandLine();
    // Before anything is written to the debug streams.
    ZEK::ConfigureDebugOutput(commandLine);
    // UPDATER_SIMULATED_DEVICE puts the device simulator in place of the system's devices.
    ZEK::DeviceSimulator::InstallSimulatedDeviceFromEnvironment();

    ZEK::ConstRCPtr<ZEK::LControlFactory> factory;
    try {
        factory = LoadApplication();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The application description built into the program could not be loaded: %s\n",
                     error.what());
        return kExitCodeStartupError;
    }

    try {
        ZEK::RCPtr<LUpdateProcessor> processor(new LUpdateProcessor());
        const ZEKRESULT result = processor->Initialize(ZEK::WString(commandLine.c_str()));
        if (FAILED(result)) {
            return ZEK::Platform::GetExitCode();
        }
        processor->SetAlwaysUpdate(true);
        if (ZEK::RCPtr<LUpdateEngineInterface> engine = processor->GetEngine()) {
            // An upload started for the window runs to its end, the rescan
            // after it included: leaving now would cut it off with the device
            // in its boot loader, and end the process under the worker.
            engine->WaitForUpdate(600000);
            PrintState(*engine);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return LUpdateProcessor::ExitCodeNoUpdatableDevice;
    }
    return ZEK::Platform::GetExitCode();
}
