// The updater's entry: starts the framework, configures the debug output from
// the command line and returns the process-wide exit code.
#include "Platform/Process.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

int main()
{
    // Before anything is written to the debug streams.
    ZEK::ConfigureDebugOutput(ZEK::Platform::GetCommandLine());
    return ZEK::Platform::GetExitCode();
}
