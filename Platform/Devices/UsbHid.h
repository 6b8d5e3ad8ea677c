// Present USB devices and HID interfaces, and report traffic with a HID
// interface. Devices are handed up as interface path strings that carry the
// identifiers as "VID_xxxx" and "PID_xxxx" (four hexadecimal digits), e.g.
// "hid#VID_1209&PID_0001#/sys/devices/.../hidraw/hidraw0"; the layer maps a
// path back to its device itself. Every call goes to the current device
// backend (DeviceBackend.h): the system's devices or the simulator.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform {

// A report transfer that did not complete within its time-out.
inline constexpr ZEKRESULT kResultTimedOut = static_cast<ZEKRESULT>(0x800705B4u);
// The device behind an open interface is gone.
inline constexpr ZEKRESULT kResultDeviceGone = static_cast<ZEKRESULT>(0x8007048Fu);
// Another open of the interface (in this or another process, of any user)
// holds its node's exclusive lock.
inline constexpr ZEKRESULT kResultDeviceBusy = static_cast<ZEKRESULT>(0x80070020u);
// The interface's node is there, but this user may not open it (its
// permissions: without the udev rule a hidraw node is root's only).
inline constexpr ZEKRESULT kResultAccessDenied = static_cast<ZEKRESULT>(0x80070005u);

// An output report: the report id (0) and 64 bytes.
inline constexpr std::size_t kHidOutputReportSize = 65;
// An input report: 64 bytes.
inline constexpr std::size_t kHidInputReportSize = 64;

// A present USB device, or a HID interface.
struct UsbInterfaceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// An open HID interface. Closing is the destructor.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Writes one output report; report[0] is the report id. S_OK when the
    // whole report was taken, kResultTimedOut, kResultDeviceGone or E_FAIL.
    virtual ZEKRESULT WriteOutputReport(std::span<const std::uint8_t, kHidOutputReportSize> report, int timeoutMs) = 0;

    // Waits at most timeoutMs for one input report. S_OK with the report in
    // the buffer (zero-filled past a shorter report), kResultTimedOut,
    // kResultDeviceGone or E_FAIL.
    virtual ZEKRESULT ReadInputReport(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs) = 0;

    // What a read does while it waits for a report: runs for at most the
    // given milliseconds (its caller's own work, such as a window's events
    // and painting) and says whether to wait on.
    using WaitTurn = std::function<bool(int milliseconds)>;
    // As ReadInputReport, the wait spent in turn's turns of at most turnMs,
    // the device looked at between them; E_ABORT when turn says not to wait
    // on. This form looks without waiting (ReadInputReport with no time)
    // between the turns.
    virtual ZEKRESULT ReadInputReportInTurns(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs,
                                             const WaitTurn& turn, int turnMs);

protected:
    HidDevice() = default;
};

// True when HID devices can be enumerated at all (also with none present).
bool IsHidAvailable();

// The present USB devices (normal-mode discovery). S_OK, also for an empty
// list; E_FAIL when the devices cannot be enumerated.
ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices);

// The present HID interfaces with the identifiers of their HID device.
ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces);

// Why OpenHidDevice gave no device (result S_OK, the rest empty, when it
// gave one).
struct HidOpenFailure {
    // kResultDeviceBusy while another open holds the node's lock,
    // kResultAccessDenied when this user may not open the node, E_FAIL
    // otherwise.
    ZEKRESULT result = E_FAIL;
    // The device node whose open or lock failed; empty when none was tried
    // (the path names no present HID interface).
    std::string node;
    // The system's error number of that open or lock; 0 when none was tried.
    int error = 0;
};

// Opens a HID interface by a path from EnumerateHidInterfaces; null when the
// path names no present HID interface or it cannot be opened. An open
// interface holds the exclusive lock of its node (LockHidNode) until it is
// closed, so that only one program at a time talks to the device.
std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path);
// As above; why says why it is null.
std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why);

// The result of a failed open of a node with the system's error number
// error: kResultAccessDenied for a node this user may not open (EACCES,
// EPERM), else E_FAIL.
ZEKRESULT ResultOfOpenError(int error);

// Takes the exclusive lock (flock) of the node open at descriptor without
// waiting: S_OK, kResultDeviceBusy while another open file description of
// the node holds it, E_FAIL when the node cannot be locked (error then holds
// the system's error number, when given). The lock goes with the
// descriptor's last close.
ZEKRESULT LockHidNode(int descriptor, int* error = nullptr);

// Interface path form shared by the backends: KIND#VID_xxxx&PID_xxxx#LOCATION.
std::string MakeInterfacePath(std::string_view kind, std::uint16_t vendorId, std::uint16_t productId,
                              std::string_view location);

// Splits a path made by MakeInterfacePath; false when it has another form.
bool SplitInterfacePath(std::string_view path, std::string& kind, std::uint16_t& vendorId, std::uint16_t& productId,
                        std::string& location);

} // namespace ZEK::Platform
