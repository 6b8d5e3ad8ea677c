// The text engine lies in a module of its own: a program starts without the
// Pango libraries, and the first text it lays out opens the module and loads
// them. A module that cannot be opened, or is none, is refused with its
// reason, and a process left without one ends and says why. The cases that
// need a process where nothing has laid out text yet run in a fresh one (a
// death test).
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/Text.h"
#include "Platform/Graphics/TextEngine.h"

#include "Support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

using ZEK::Testing::IsLibraryLoaded;

void FirstTextInAFreshProcess()
{
    int code = 0;
    for (const std::string_view library : {"libpango-1.0.so", "libharfbuzz.so", "libzek-text-engine"}) {
        if (IsLibraryLoaded(library)) {
            code |= 1;
        }
    }
    const std::unique_ptr<FontFamily> family = FontFamily::Create("DejaVu Sans");
    if (!family) {
        std::exit(code | 2);
    }
    Font font(*family, 16.0f, FontStyleRegular, Unit::Pixel);
    if (font.MeasureString(u"Text", kDefaultDpi).Width <= 0.0f) {
        code |= 4;
    }
    for (const std::string_view library : {"libpango-1.0.so", "libzek-text-engine"}) {
        if (!IsLibraryLoaded(library)) {
            code |= 8;
        }
    }
    std::exit(code);
}

TEST(TextEngine, TheFirstTextLoadsItAndThePangoLibrariesAndMeasures)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstTextInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

TEST(TextEngine, AFileThatIsNoTextEngineIsRefusedWithItsReason)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text-engine-test-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder);
    const std::string notAModule = (folder / "libzek-text-engine.so").string();
    std::ofstream(notAModule) << "not a shared object\n";

    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {(folder / "missing.so").string(), "No such file"},
        {notAModule, "libzek-text-engine.so"},
        // A shared object without the engine's entry.
        {"libm.so.6", "libm.so.6: not a text engine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(OpenTextEngine(c.path, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

TEST(TextEngine, TheBuiltModuleIsFoundAndOpens)
{
    const std::vector<std::string> candidates = GetTextEngineCandidates();
    bool opened = false;
    for (const std::string& path : candidates) {
        std::string error;
        opened = opened || OpenTextEngine(path, error) != nullptr;
    }
    EXPECT_TRUE(opened);
}

void RequireFromNowhere()
{
    SetTextEngineFailureExitCode(42);
    RequireTextEngine({"/nonexistent/libzek-text-engine.so"});
}

// Stands in for the program's box: the text it was given, marked.
void ReportOnStandardError(const std::string& message)
{
    std::fprintf(stderr, "reported: %s", message.c_str());
}

void RequireFromNowhereWithAReport()
{
    SetTextEngineFailureReport(&ReportOnStandardError);
    RequireFromNowhere();
}

TEST(TextEngine, WithoutOneTheProcessSaysWhyAndEndsWithTheCodeGiven)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RequireFromNowhere(), ::testing::ExitedWithCode(42),
                "text engine \\(libzek-text-engine\\.so\\) could not be loaded.*\n.*/nonexistent/"
                "libzek-text-engine\\.so");
    // The report (the updater's box) gets the same text before the end.
    EXPECT_EXIT(RequireFromNowhereWithAReport(), ::testing::ExitedWithCode(42),
                "reported: The text engine \\(libzek-text-engine\\.so\\) could not be loaded.*\n.*/nonexistent/");
}

} // namespace
} // namespace ZEK::Platform::Gdi
