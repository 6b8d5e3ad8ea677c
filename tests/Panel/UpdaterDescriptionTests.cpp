// The updater program starts from the application description built into it:
// its debug output names the description, its first skin and the locale chosen
// from the user's environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The program's debug output (its standard error) when run with the
// environment assignments given (no simulated device is present), asked for
// the device's state only, which needs no window.
std::string RunUpdater(const std::string& environment, int& exitCode)
{
    const std::string command = "env UPDATER_SIMULATED_DEVICE=mode=absent " + environment + " '" + UPDATER_PROGRAM +
                                "' -RETURN_UPDATE_MODE_STATUS 2>&1 >/dev/null";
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
        const char* line;
    } cases[] = {
        {"LC_ALL=de_DE.UTF-8", "Application description: Firmware Updater, skin Skin1, locale 7\n"},
        {"LC_ALL=es_ES.UTF-8", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
        {"LC_ALL=C", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
    };
    for (const auto& c : cases) {
        int exitCode = -1;
        const std::string output = RunUpdater(c.environment, exitCode);
        EXPECT_NE(output.find(c.line), std::string::npos) << c.environment << ": " << output;
        // No firmware image beside the program: the unattended run says so.
        EXPECT_EQ(exitCode, 7) << c.environment;
    }
}

} // namespace
