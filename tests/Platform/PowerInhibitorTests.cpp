// The power inhibitor against python-dbusmock's logind on a private bus: what
// logind lists while it is held, that it is gone after its release, and that a
// missing bus or logind leaves the caller going without it.
#include "Platform/PowerInhibitor.h"

#include "Support/Eventually.h"
#include "Support/MockLogind.h"
#include "Support/ScopedVariable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ZEK::Platform {
namespace {

using Test::Eventually;
using Test::MockLogind;

constexpr const char* kWho = "Updater Test";
constexpr const char* kWhy = "Firmware update in progress";

TEST(PowerInhibitor, LogindListsABlockForSleepAndShutdownWhileHeld)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Started()) << logind.Error();
    ASSERT_EQ(logind.CountInhibitors(), 0);

    PowerInhibitor inhibitor(kWho, kWhy);
    ASSERT_TRUE(inhibitor.IsHeld()) << inhibitor.GetFailure();
    EXPECT_EQ(inhibitor.GetFailure(), "");
    const auto list = logind.ListInhibitors();
    ASSERT_TRUE(list) << logind.Error();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().what, "sleep:shutdown");
    EXPECT_EQ(list->front().who, kWho);
    EXPECT_EQ(list->front().why, kWhy);
    EXPECT_EQ(list->front().mode, "block");

    inhibitor.Release();
    EXPECT_FALSE(inhibitor.IsHeld());
    // logind drops the inhibitor when it sees the descriptor closed.
    EXPECT_TRUE(Eventually([&] { return logind.CountInhibitors() == 0; })) << logind.CountInhibitors();
    inhibitor.Release();
}

TEST(PowerInhibitor, EachHolderReleasesOnlyItsOwnAtItsEnd)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Started()) << logind.Error();
    PowerInhibitor outer(kWho, "outer");
    {
        PowerInhibitor inner(kWho, "inner");
        ASSERT_TRUE(inner.IsHeld()) << inner.GetFailure();
        EXPECT_EQ(logind.CountInhibitors(), 2);
    }
    ASSERT_TRUE(Eventually([&] { return logind.CountInhibitors() == 1; })) << logind.CountInhibitors();
    const auto list = logind.ListInhibitors();
    ASSERT_TRUE(list && list->size() == 1u);
    EXPECT_EQ(list->front().why, "outer");
}

// A descriptor the program starts (a helper, a shell opener) must not keep
// the inhibitor alive after the program let it go.
TEST(PowerInhibitor, ReleaseIsNotHeldUpByDescriptorsInChildren)
{
    MockLogind logind;
    ASSERT_TRUE(logind.Started()) << logind.Error();
    PowerInhibitor inhibitor(kWho, kWhy);
    ASSERT_TRUE(inhibitor.IsHeld()) << inhibitor.GetFailure();
    // A child started meanwhile runs past the release.
    pid_t child = -1;
    char program[] = "sleep";
    char seconds[] = "30";
    char* arguments[] = {program, seconds, nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
    inhibitor.Release();
    const bool released = Eventually([&] { return logind.CountInhibitors() == 0; });
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(released);
}

struct UnreachableCase {
    const char* name;
    bool busRuns;        // a private bus without logind on it
    const char* address; // else this address
    const char* failure; // a part of GetFailure
};

TEST(PowerInhibitor, WithoutBusOrLogindNothingIsHeldAndNothingFails)
{
    const UnreachableCase cases[] = {
        {"no socket", false, "unix:path=/nonexistent/zek-no-bus", "no system bus"},
        {"malformed address", false, "no-such-transport:", "no system bus"},
        {"bus without logind", true, nullptr, "org.freedesktop.DBus.Error.ServiceUnknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<MockLogind> bus;
        std::optional<Testing::ScopedVariable> address;
        if (c.busRuns) {
            bus.emplace(false);
            ASSERT_TRUE(bus->Started()) << bus->Error();
        } else {
            address.emplace("DBUS_SYSTEM_BUS_ADDRESS", c.address);
        }
        PowerInhibitor inhibitor(kWho, kWhy);
        EXPECT_FALSE(inhibitor.IsHeld());
        EXPECT_THAT(inhibitor.GetFailure(), testing::HasSubstr(c.failure));
        inhibitor.Release();
    }
}

// The debug output says once per process that uploads go unprotected, not
// once per upload. A fresh process (the death test's) has said nothing yet.
TEST(PowerInhibitor, AMissingInhibitorIsReportedOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto once = [](const std::string& output) {
        const std::string line = "No power inhibitor: no system bus";
        const auto first = output.find(line);
        return first != std::string::npos && output.find(line, first + 1) == std::string::npos;
    };
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zek-no-bus", 1);
            for (int k = 0; k < 3; ++k) {
                PowerInhibitor inhibitor(kWho, kWhy);
                if (inhibitor.IsHeld()) {
                    std::_Exit(1);
                }
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), testing::Truly(once));
}

} // namespace
} // namespace ZEK::Platform
