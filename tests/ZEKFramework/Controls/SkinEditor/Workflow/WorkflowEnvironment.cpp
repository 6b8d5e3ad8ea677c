// The program's own X server, large enough that the updater's main window
// lies beside the editors' windows (its pixels are read while they are
// open), with openbox managing it as a person's desktop does: new windows
// take the keyboard, a click activates a window.
#include "Support/Gui/WindowManager.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/Xvfb.h"

#include <gtest/gtest.h>

namespace ZEK::Testing {
namespace {

class WorkflowEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string server = ZEK::Test::XvfbEnvironment::Server().Start("1920x1080x24");
        if (!server.empty()) {
            GTEST_FAIL() << "The workflow tests need their own X server: " << server;
        }
        ZEK::Test::XErrorTrap::InstallHandler();
        const std::string manager = mManager.Start();
        if (!manager.empty()) {
            GTEST_FAIL() << "The workflow tests need openbox: " << manager;
        }
    }
    void TearDown() override
    {
        mManager.Stop();
        ZEK::Test::XvfbEnvironment::Server().Stop();
    }

private:
    ZEK::Test::WindowManager mManager;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WorkflowEnvironment);

} // namespace
} // namespace ZEK::Testing
