// The updater program starts from the application description built into it:
// with -DEBUG_CONSOLE its debug output names the description, its first skin
// and the locale chosen from the user's environment; without, it says nothing
// of it.
#include <gtest/gtest.h>

#include "Support/UpdaterRun.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(UpdaterDescription, LoadsTheEmbeddedDescriptionInTheUsersLocale)
{
    const struct {
        const char* language;
        const char* option;
        // None: no line names the description.
        const char* line;
    } cases[] = {
        {"LC_ALL=de_DE.UTF-8", "-DEBUG_CONSOLE", "Application description: Firmware Updater, skin Skin1, locale 7\n"},
        {"LC_ALL=es_ES.UTF-8", "-debug_console", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
        {"LC_ALL=C", "-DEBUG_CONSOLE", "Application description: Firmware Updater, skin Skin1, locale 9\n"},
        {"LC_ALL=de_DE.UTF-8", nullptr, nullptr},
    };
    // Runtime and settings folders of the test's own: its instance lock
    // meets no other run's.
    const fs::path folder = fs::temp_directory_path() / ("updater-description-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.option ? c.option : ""));
        // Asked for the device's state only, which needs no window; no
        // simulated device is present. It runs in a session of its own: the
        // console option finds no terminal there, and its output stays on
        // standard error.
        std::vector<std::string> arguments = {"-RETURN_UPDATE_MODE_STATUS"};
        if (c.option) {
            arguments.emplace_back(c.option);
        }
        ZEK::Testing::UpdaterRun run(folder, "run", "mode=absent", arguments, false, {}, {c.language});
        ASSERT_TRUE(run.Started());
        // No firmware image beside the program: the unattended run says so.
        EXPECT_EQ(run.WaitForExit(std::chrono::minutes(1)), 7) << run.ErrorOutput();
        const std::string output = run.ErrorOutput();
        if (c.line) {
            EXPECT_NE(output.find(c.line), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("Application description"), std::string::npos) << output;
        }
    }
    fs::remove_all(folder);
}

} // namespace
