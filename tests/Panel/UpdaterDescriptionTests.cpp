// The updater program starts from the application description built into it:
// with -DEBUG_CONSOLE its debug output names the description, its first skin
// and the locale chosen from the user's environment; without, it says nothing
// of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The program's debug output (its standard error) when run with the
// environment assignments and the option given (no simulated device is
// present), asked for the device's state only, which needs no window. It runs
// in a session of its own: the console option finds no terminal there, and
// its output stays on standard error.
std::string RunUpdater(const std::string& environment, const std::string& option, int& exitCode)
{
    const std::string command = "setsid -w env UPDATER_SIMULATED_DEVICE=mode=absent " + environment + " '" +
                                UPDATER_PROGRAM + "' -RETURN_UPDATE_MODE_STATUS " + option + " 2>&1 >/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(UpdaterDescription, LoadsTheEmbeddedDescriptionInTheUsersLocale)
{
    const struct {
        const char* environment;
        const char* option;
        // None: no line names the description.
        const char* line;
    } cases[] = {
        {"LC_ALL=de_DE.UTF-8", "-DEBUG_CONSOLE", "Application description: Firmware Updater, skin Skin1, locale 7\n"},
        {"LC_ALL=es_ES.UTF-8", "-debug_console", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
        {"LC_ALL=C", "-DEBUG_CONSOLE", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
        {"LC_ALL=de_DE.UTF-8", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.option);
        int exitCode = -1;
        const std::string output = RunUpdater(c.environment, c.option, exitCode);
        if (c.line) {
            EXPECT_NE(output.find(c.line), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("Application description"), std::string::npos) << output;
        }
        // No firmware image beside the program: the unattended run says so.
        EXPECT_EQ(exitCode, 7);
    }
}

} // namespace
