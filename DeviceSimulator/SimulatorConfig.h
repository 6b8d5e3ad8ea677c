// Settings of the simulated device, read from a list of key=value pairs
// separated by ";" (the value of UPDATER_SIMULATED_DEVICE), e.g.
// "mode=update;latency=5;fault=garble@3;image-out=/tmp/image.bin".
//
// Files named by the "-on"/"-until" keys are looked for whenever the device
// is asked for its state or sent a command (and by a read that waits for a
// held reply), so no thread or timer watches them. The device removes an
// "-on" file as it takes the step, so that making the file again takes the
// step again. The "-after" and "-on" key of one change exclude each other.
//
// Keys:
//   mode=normal|update|absent   how the device starts (default normal)
//   version=A.B                 the two version numbers reported in normal
//                               mode (0..127 each; default 5.3, text "00.53")
//   new-version=A.B             the version reported after an update has
//                               finished and the device restarted (default 5.3)
//   vid=, pid=, bootpid=        USB identifiers: decimal, or hexadecimal with
//                               "0x"; bootpid (boot loader) defaults to pid
//   switch-to-update-after=MS   the device enters its boot loader MS ms after
//                               start, as a person trying the simulator by hand
//                               would switch it
//   switch-to-update-on=PATH    the device enters its boot loader once PATH
//                               exists: a step a test takes by creating the
//                               file, again after each restart
//   restart-after-finish=MS     after the finish command the device leaves and
//                               comes back in normal mode MS ms later (default 0)
//   restart-after-finish-on=PATH
//                               after the finish command the device leaves and
//                               comes back in normal mode once PATH exists
//   latency=MS                  time per reply (default 0)
//   slow-until=PATH             until PATH exists, each boot loader reply takes
//                               at least 1000 ms: an upload is held running
//                               (a few dozen blocks outlast any test's wait)
//                               while no reply reaches the updater's time-outs
//   hold-until=PATH             while PATH does not exist, the boot loader's
//                               replies are held and a read waiting for one
//                               waits on past its time-out (it looks for the
//                               file as it waits); its time-out runs from the
//                               release on: a test holds the updater in its
//                               wait for the device for as long as it needs
//   fault=KIND@BLOCK            misbehaviour at data block BLOCK (counted from 0),
//                               once: timeout (no reply), garble (wrong reply),
//                               vanish (the device disappears); stall (from
//                               that block on, every reply takes at least
//                               1000 ms, as with slow-until: the device
//                               acknowledges no block for a second at a time,
//                               within the updater's time-outs); nak-start (the
//                               start command is refused, once; @BLOCK optional)
//   image-out=PATH              after finish, write the received image there
//   progress-out=PATH           after each data block accepted, write the
//                               number of blocks received so far there (for
//                               a test that waits for an upload under way)
//   node=PATH                   a file that stands for the boot loader's
//                               device node (made when missing): opening the
//                               HID interface takes its exclusive lock as
//                               the system's node's is taken, so programs
//                               that simulate one device with one node talk
//                               to its boot loader one at a time
//   node-open-error=NAME        the open of the node= file fails with this
//                               system error (EACCES, EPERM, ENOENT, ENODEV
//                               or EIO) as the system's open of the node
//                               would: EACCES is a node this user may not
//                               open (root's, without the udev rule), as a
//                               test run as root cannot make it otherwise
#pragma once

#include "Platform/Devices/DeviceIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZEK::DeviceSimulator {

enum class DeviceMode {
    Absent,
    Normal,
    Update,
};

enum class FaultKind {
    None,
    Timeout,
    Garble,
    Vanish,
    Stall,
    NakStart,
};

// The least time a boot loader reply takes until the slow-until file exists,
// and once a stall fault has begun.
inline constexpr std::uint32_t kSlowReplyMs = 1000;
// How often a read that waits for a held reply looks for the hold-until file.
inline constexpr std::uint32_t kHoldLookMs = 10;

struct SimulatorConfig {
    DeviceMode mode = DeviceMode::Normal;
    std::uint8_t versionMajor = 5;
    std::uint8_t versionMinor = 3;
    std::uint8_t newVersionMajor = 5;
    std::uint8_t newVersionMinor = 3;
    std::uint16_t vendorId = Platform::kDefaultVendorId;
    std::uint16_t productId = Platform::kDefaultProductId;
    std::uint16_t bootProductId = Platform::kDefaultBootProductId;
    std::optional<std::uint32_t> switchToUpdateAfterMs;
    std::string switchToUpdateOn;
    std::uint32_t restartAfterFinishMs = 0;
    std::string restartAfterFinishOn;
    std::uint32_t latencyMs = 0;
    std::string slowUntil;
    std::string holdUntil;
    FaultKind fault = FaultKind::None;
    std::uint32_t faultBlock = 0;
    std::string imageOut;
    std::string progressOut;
    std::string node;
    // The system error number the open of the node fails with; 0: none.
    int nodeOpenError = 0;
};

// Reads a settings text; keys not given keep their defaults. On a bad text
// returns false with a one-line description in error and leaves config alone.
bool ParseSimulatorConfig(std::string_view text, SimulatorConfig& config, std::string& error);

} // namespace ZEK::DeviceSimulator
