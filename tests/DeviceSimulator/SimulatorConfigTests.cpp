/*
 * Checks how a settings text of key=value entries, separated by semicolons, becomes a
 * SimulatorConfig. ParseSimulatorConfig either returns true with the values filled in, or returns
 * false with a message and leaves the config untouched. One test covers the defaults; the other
 * two walk through tables of good and bad texts, so a new key wants a row in each. Every row is
 * parsed into a fresh config and does not see the values of the row before.
 */
#include "DeviceSimulator/SimulatorConfig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace ZEK::DeviceSimulator {
namespace {

TEST(SimulatorConfig, EmptyTextKeepsTheDefaults)
{
    SimulatorConfig config;
    std::string error;
    ASSERT_TRUE(ParseSimulatorConfig("", config, error));
    EXPECT_EQ(config.mode, DeviceMode::Normal);
    EXPECT_EQ(config.versionMajor, 5);
    EXPECT_EQ(config.versionMinor, 3);
    EXPECT_EQ(config.vendorId, Platform::kDefaultVendorId);
    EXPECT_EQ(config.productId, Platform::kDefaultProductId);
    // The same default as the product identifier, because the boot loader's follows that one when
    // it is not given.
    EXPECT_EQ(config.bootProductId, Platform::kDefaultProductId);
    // No value means that the device does not switch by the clock. That is different from 0, which
    // switches it at once.
    EXPECT_FALSE(config.switchToUpdateAfterMs.has_value());
    EXPECT_EQ(config.restartAfterFinishMs, 0u);
    EXPECT_EQ(config.latencyMs, 0u);
    EXPECT_EQ(config.fault, FaultKind::None);
    EXPECT_TRUE(config.imageOut.empty());
}

// The check gets the parsed config and tells whether the values arrived; the text also labels the
// failure.
struct GoodCase {
    const char* text;
    std::function<bool(const SimulatorConfig&)> check;
};

TEST(SimulatorConfig, ReadsEveryKey)
{
    // Numbers may be decimal or hexadecimal with 0x, and 0xffff is the largest identifier that
    // fits 16 bits. With bootpid the order of the entries does not matter: written before pid it
    // still keeps its own value. A nak-start fault needs no block number, and one that is given
    // does no harm. In paths, blanks inside the value are kept, while those around it are dropped.
    const GoodCase cases[] = {
        {"mode=update", [](const auto& c) { return c.mode == DeviceMode::Update; }},
        {"mode=absent", [](const auto& c) { return c.mode == DeviceMode::Absent; }},
        {"mode=normal", [](const auto& c) { return c.mode == DeviceMode::Normal; }},
        {"version=1.12", [](const auto& c) { return c.versionMajor == 1 && c.versionMinor == 12; }},
        {"version=0.0", [](const auto& c) { return c.versionMajor == 0 && c.versionMinor == 0; }},
        {"new-version=6.1", [](const auto& c) { return c.newVersionMajor == 6 && c.newVersionMinor == 1; }},
        {"vid=0x04D8;pid=4660", [](const auto& c) { return c.vendorId == 0x04D8 && c.productId == 4660; }},
        // The boot loader's identifier follows pid unless given.
        {"pid=0x0042", [](const auto& c) { return c.bootProductId == 0x0042; }},
        {"pid=0x0042;bootpid=0x0043", [](const auto& c) { return c.bootProductId == 0x0043; }},
        {"bootpid=0x0043;pid=0x0042", [](const auto& c) { return c.bootProductId == 0x0043; }},
        {"vid=0xffff", [](const auto& c) { return c.vendorId == 0xFFFF; }},
        {"switch-to-update-after=250", [](const auto& c) { return c.switchToUpdateAfterMs == 250u; }},
        {"switch-to-update-after=0", [](const auto& c) { return c.switchToUpdateAfterMs == 0u; }},
        {"restart-after-finish=1500", [](const auto& c) { return c.restartAfterFinishMs == 1500u; }},
        {"latency=7", [](const auto& c) { return c.latencyMs == 7u; }},
        {"fault=timeout@3", [](const auto& c) { return c.fault == FaultKind::Timeout && c.faultBlock == 3; }},
        {"fault=garble@0", [](const auto& c) { return c.fault == FaultKind::Garble && c.faultBlock == 0; }},
        {"fault=vanish@64", [](const auto& c) { return c.fault == FaultKind::Vanish && c.faultBlock == 64; }},
        {"fault=stall@5", [](const auto& c) { return c.fault == FaultKind::Stall && c.faultBlock == 5; }},
        {"fault=nak-start", [](const auto& c) { return c.fault == FaultKind::NakStart; }},
        {"fault=nak-start@2", [](const auto& c) { return c.fault == FaultKind::NakStart; }},
        {"image-out=/tmp/out image.bin", [](const auto& c) { return c.imageOut == "/tmp/out image.bin"; }},
        {"progress-out=/tmp/blocks",
         [](const auto& c) { return c.progressOut == "/tmp/blocks" && c.imageOut.empty(); }},
        {"switch-to-update-on=/tmp/s", [](const auto& c) { return c.switchToUpdateOn == "/tmp/s"; }},
        {"restart-after-finish-on=/tmp/r", [](const auto& c) { return c.restartAfterFinishOn == "/tmp/r"; }},
        {"slow-until=/tmp/go on", [](const auto& c) { return c.slowUntil == "/tmp/go on"; }},
        {"hold-until=/tmp/h", [](const auto& c) { return c.holdUntil == "/tmp/h" && c.slowUntil.empty(); }},
        {"node=/tmp/hidraw", [](const auto& c) { return c.node == "/tmp/hidraw" && c.slowUntil.empty(); }},
        {"node=/tmp/hidraw;node-open-error=EACCES", [](const auto& c) { return c.nodeOpenError == EACCES; }},
        // The clock of one change and the step of the other go together.
        {"switch-to-update-after=5;restart-after-finish-on=/tmp/r",
         [](const auto& c) { return c.switchToUpdateAfterMs == 5u && c.restartAfterFinishOn == "/tmp/r"; }},
        // Blanks around entries, keys and values, and empty entries are allowed.
        {" mode = update ; latency = 2 ;;",
         [](const auto& c) { return c.mode == DeviceMode::Update && c.latencyMs == 2; }},
    };
    for (const auto& testCase : cases) {
        SimulatorConfig config;
        std::string error;
        // A text that does not parse ends the test here, since checking its values would tell
        // nothing. A wrong value below is only recorded, and the remaining rows still run.
        ASSERT_TRUE(ParseSimulatorConfig(testCase.text, config, error)) << testCase.text << ": " << error;
        EXPECT_TRUE(testCase.check(config)) << testCase.text;
    }
}

// The expected part includes the quotation marks around a key, so that a message about "bootpid"
// does not pass for one about "pid".
struct BadCase {
    const char* text;
    const char* errorPart;
};

TEST(SimulatorConfig, RefusesBadTextsWithAMessageNamingTheProblem)
{
    // Several rows sit just past a limit: 0x10000 and 65536 are one more than 16 bits hold, 128
    // does not fit a 7-bit MIDI data byte, and 86400001 ms is one more than a day. The long row of
    // digits is too large even for 64 bits. A value of blanks alone counts as empty. A clock and a
    // file for the same change are refused together, even when the clock says 0, while
    // node-open-error takes the name of an error and not its number.
    const BadCase cases[] = {
        {"mode=boot", "\"mode\""},
        {"mode", "not a key=value pair"},
        {"colour=red", "unknown key \"colour\""},
        {"mode=update;mode=normal", "given twice"},
        {"version=5", "\"version\""},
        {"version=5.", "\"version\""},
        {"version=128.0", "\"version\""},
        {"version=-1.3", "\"version\""},
        {"version=0x5.3", "\"version\""},
        {"new-version=a.b", "\"new-version\""},
        {"vid=0x10000", "\"vid\""},
        {"pid=65536", "\"pid\""},
        {"bootpid=", "\"bootpid\""},
        {"vid=12ab", "\"vid\""},
        {"vid=0x", "\"vid\""},
        {"latency=-5", "\"latency\""},
        {"latency=5ms", "\"latency\""},
        {"latency=86400001", "\"latency\""},
        {"switch-to-update-after=99999999999999999999999", "\"switch-to-update-after\""},
        {"restart-after-finish=soon", "\"restart-after-finish\""},
        {"fault=timeout", "\"fault\""},
        {"fault=timeout@", "\"fault\""},
        {"fault=timeout@x", "\"fault\""},
        {"fault=explode@1", "\"fault\""},
        {"image-out=", "\"image-out\""},
        {"progress-out=", "\"progress-out\""},
        {"switch-to-update-on=", "\"switch-to-update-on\""},
        {"restart-after-finish-on= ", "\"restart-after-finish-on\""},
        {"slow-until=", "\"slow-until\""},
        {"hold-until=", "\"hold-until\""},
        {"node=", "\"node\""},
        {"node=/tmp/hidraw;node-open-error=13", "\"node-open-error\""},
        // Only the open of a stand-in node can fail.
        {"node-open-error=EACCES", "needs \"node\""},
        {"switch-to-update-on=/tmp/s;switch-to-update-after=5", "exclude each other"},
        {"restart-after-finish=0;restart-after-finish-on=/tmp/r", "exclude each other"},
    };
    for (const auto& testCase : cases) {
        SimulatorConfig config;
        // A marker that differs from the default of 0, so that the last check also notices a
        // parser that resets the config before it finds the mistake.
        config.latencyMs = 42;
        std::string error;
        EXPECT_FALSE(ParseSimulatorConfig(testCase.text, config, error)) << testCase.text;
        // Only a part of the message is compared, which leaves the wording around it free to
        // change.
        EXPECT_NE(error.find(testCase.errorPart), std::string::npos) << testCase.text << " gave: " << error;
        EXPECT_EQ(config.latencyMs, 42u) << "a refused text must leave the settings alone: " << testCase.text;
    }
}

} // namespace
} // namespace ZEK::DeviceSimulator
