// USB devices and HID interfaces over libudev; report traffic over hidraw
// device nodes with poll time-outs.
#include "Platform/Devices/SystemDevices.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ZEK::Platform::SystemDevices {
namespace {

// One deleter for the three udev handle types; the overloads each drop one reference.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;
using DevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// Accepts a whole hexadecimal number up to maximum, followed by nothing but line feeds or spaces:
// "1209\n" gives 0x1209, "12G9" fails. Null and empty text fail too, so a missing attribute can be
// passed straight in.
bool ParseHex(const char* text, unsigned long maximum, unsigned long& value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtoul reports overflow only through errno and does not clear it on success.
    errno = 0;
    const unsigned long result = std::strtoul(text, &end, 16);
    if (errno != 0 || end == text || result > maximum) {
        return false;
    }
    // sysfs attributes may end with a line feed.
    while (*end == '\n' || *end == ' ') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    value = result;
    return true;
}

bool UsbDeviceIds(udev_device* device, std::uint16_t& vendorId, std::uint16_t& productId)
{
    unsigned long vid = 0;
    unsigned long pid = 0;
    if (!ParseHex(udev_device_get_sysattr_value(device, "idVendor"), 0xFFFF, vid) ||
        !ParseHex(udev_device_get_sysattr_value(device, "idProduct"), 0xFFFF, pid)) {
        return false;
    }
    vendorId = static_cast<std::uint16_t>(vid);
    productId = static_cast<std::uint16_t>(pid);
    return true;
}

// HID_ID of a hid device: "BUS:VENDOR:PRODUCT", each hexadecimal.
bool HidDeviceIds(udev_device* hid, std::uint16_t& vendorId, std::uint16_t& productId)
{
    // For example, "0003:00001209:00000001" gives vendor 0x1209 and product 0x0001; the bus number
    // is not looked at.
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    if (id == nullptr) {
        return false;
    }
    const char* first = std::strchr(id, ':');
    const char* second = first ? std::strchr(first + 1, ':') : nullptr;
    if (second == nullptr) {
        return false;
    }
    const std::string vendorText(first + 1, second);
    unsigned long vid = 0;
    unsigned long pid = 0;
    // The fields are eight digits wide, so they are parsed as 32-bit numbers; those that do not
    // fit a 16-bit USB identifier are refused rather than cut short.
    if (!ParseHex(vendorText.c_str(), 0xFFFFFFFF, vid) || !ParseHex(second + 1, 0xFFFFFFFF, pid) || vid > 0xFFFF ||
        pid > 0xFFFF) {
        return false;
    }
    vendorId = static_cast<std::uint16_t>(vid);
    productId = static_cast<std::uint16_t>(pid);
    return true;
}

// Calls visit(device) for every device of a subsystem; false when the walk
// cannot be made.
template <class Visit>
bool ForEachDevice(udev* u, const char* subsystem, Visit visit)
{
    EnumeratePtr enumerate(udev_enumerate_new(u));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), subsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return false;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        DevicePtr device(udev_device_new_from_syspath(u, udev_list_entry_get_name(entry)));
        // A device may vanish between the scan and this lookup; it is skipped and the walk goes
        // on.
        if (device) {
            visit(device.get());
        }
    }
    return true;
}

// Never negative, because poll takes a negative time-out as waiting for ever. The upper bound
// keeps the value within int.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Errors that a device node gives once its device has been unplugged or has stopped answering.
bool IsGoneError(int error)
{
    return error == ENODEV || error == EIO || error == ESHUTDOWN || error == ENXIO;
}

// Owns the descriptor, and with it the lock OpenHidDevice took: closing it lets another program
// use the device.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd) : mFd(fd) {}
    ~HidrawDevice() override { ::close(mFd); }

    ZEKRESULT WriteOutputReport(std::span<const std::uint8_t, kHidOutputReportSize> report, int timeoutMs) override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            // Writes first and waits only when the node is not ready, so even a time-out of 0
            // makes one attempt.
            const ssize_t n = ::write(mFd, report.data(), report.size());
            if (n == static_cast<ssize_t>(report.size())) {
                return S_OK;
            }
            // A partly written report is not continued, since the next write would start a report
            // of its own.
            if (n >= 0) {
                return E_FAIL;
            }
            if (IsGoneError(errno)) {
                return kResultDeviceGone;
            }
            if (errno != EAGAIN && errno != EINTR) {
                return E_FAIL;
            }
            const ZEKRESULT ready = Wait(POLLOUT, deadline);
            if (ready != S_OK) {
                return ready;
            }
        }
    }

    ZEKRESULT ReadInputReport(std::span<std::uint8_t, kHidInputReportSize> report, int timeoutMs) override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            // Unlike the write, this waits first; with a time-out of 0 it picks up a report that
            // is already there or returns kResultTimedOut.
            const ZEKRESULT ready = Wait(POLLIN, deadline);
            if (ready != S_OK) {
                return ready;
            }
            // One read returns one report.
            const ssize_t n = ::read(mFd, report.data(), report.size());
            if (n > 0) {
                // A shorter report is padded with zeros, so no bytes of an earlier one remain in
                // the caller's buffer.
                std::fill(report.begin() + n, report.end(), std::uint8_t{0});
                return S_OK;
            }
            // The zero case comes first because errno means something only after a read of -1.
            if (n == 0 || IsGoneError(errno)) {
                return kResultDeviceGone;
            }
            if (errno != EAGAIN && errno != EINTR) {
                return E_FAIL;
            }
        }
    }

private:
    // S_OK once the descriptor is ready for events, kResultTimedOut at the
    // deadline, kResultDeviceGone on a hang-up.
    ZEKRESULT Wait(short events, std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            pollfd pfd{mFd, events, 0};
            // The time left is worked out anew on every pass, so signals cannot stretch the
            // deadline.
            const int ready = ::poll(&pfd, 1, RemainingMs(deadline));
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return E_FAIL;
            }
            if (ready == 0) {
                return kResultTimedOut;
            }
            // Tested before the hang-up flags, so a report already waiting is still read when the
            // device goes away.
            if (pfd.revents & events) {
                return S_OK;
            }
            if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                return kResultDeviceGone;
            }
        }
    }

    const int mFd;
};

} // namespace

bool IsHidAvailable()
{
    return UdevPtr(udev_new()) != nullptr;
}

ZEKRESULT EnumerateUsbDevices(std::vector<UsbInterfaceInfo>& devices)
{
    devices.clear();
    UdevPtr u(udev_new());
    if (!u) {
        return E_FAIL;
    }
    const bool walked = ForEachDevice(u.get(), "usb", [&devices](udev_device* device) {
        const char* type = udev_device_get_devtype(device);
        UsbInterfaceInfo info;
        // The usb subsystem also lists each device's interfaces; only whole devices are wanted
        // here.
        if (type != nullptr && std::strcmp(type, "usb_device") == 0 &&
            UsbDeviceIds(device, info.vendorId, info.productId)) {
            // The sysfs path becomes the location part; for HID paths OpenHidDevice looks the
            // device up by it again.
            info.path = MakeInterfacePath("usb", info.vendorId, info.productId, udev_device_get_syspath(device));
            devices.push_back(std::move(info));
        }
    });
    return walked ? S_OK : E_FAIL;
}

ZEKRESULT EnumerateHidInterfaces(std::vector<UsbInterfaceInfo>& interfaces)
{
    interfaces.clear();
    UdevPtr u(udev_new());
    if (!u) {
        return E_FAIL;
    }
    const bool walked = ForEachDevice(u.get(), "hidraw", [&interfaces](udev_device* device) {
        // The parent is owned by the child.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        UsbInterfaceInfo info;
        if (hid != nullptr && HidDeviceIds(hid, info.vendorId, info.productId)) {
            info.path = MakeInterfacePath("hid", info.vendorId, info.productId, udev_device_get_syspath(device));
            interfaces.push_back(std::move(info));
        }
    });
    return walked ? S_OK : E_FAIL;
}

std::unique_ptr<HidDevice> OpenHidDevice(const std::string& path, HidOpenFailure& why)
{
    // Cleared first, so the early returns below leave no node or error from a previous call.
    why = HidOpenFailure();
    std::string kind;
    std::string syspath;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    if (!SplitInterfacePath(path, kind, vendorId, productId, syspath) || kind != "hid") {
        return nullptr;
    }
    UdevPtr u(udev_new());
    if (!u) {
        return nullptr;
    }
    // Only the node udev knows for a hidraw device of these identifiers is
    // opened, whatever else the path holds.
    DevicePtr device(udev_device_new_from_syspath(u.get(), syspath.c_str()));
    if (!device) {
        return nullptr;
    }
    const char* subsystem = udev_device_get_subsystem(device.get());
    const char* node = udev_device_get_devnode(device.get());
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
    std::uint16_t hidVendorId = 0;
    std::uint16_t hidProductId = 0;
    // The identifiers are compared again because the sysfs path may by now belong to another
    // device than the one listed.
    if (subsystem == nullptr || std::strcmp(subsystem, "hidraw") != 0 || node == nullptr || hid == nullptr ||
        !HidDeviceIds(hid, hidVendorId, hidProductId) || hidVendorId != vendorId || hidProductId != productId) {
        return nullptr;
    }
    why.node = node;
    // O_NONBLOCK leaves the waiting to poll, where the deadlines apply. O_CLOEXEC keeps child
    // processes from inheriting the descriptor, which would hold the lock beyond this device's
    // life.
    const int fd = ::open(node, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // The node of a present device that this user may not open (no udev
        // rule gives it access) is told apart from one that is gone.
        why.error = errno;
        why.result = ResultOfOpenError(why.error);
        return nullptr;
    }
    // Two programs (or two instances, of any user) writing to one boot
    // loader would interleave their commands: only the holder of the node's
    // lock talks to the device.
    why.result = LockHidNode(fd, &why.error);
    // The node and error stay in why, so the caller can tell which node was busy or failed.
    if (FAILED(why.result)) {
        ::close(fd);
        return nullptr;
    }
    why = HidOpenFailure{S_OK, {}, 0};
    return std::make_unique<HidrawDevice>(fd);
}

// Writes the identifiers only on success, which ListDevices counts on for its zero defaults.
bool UsbIdsOfSoundCard(int card, std::uint16_t& vendorId, std::uint16_t& productId)
{
    if (card < 0) {
        return false;
    }
    UdevPtr u(udev_new());
    if (!u) {
        return false;
    }
    const std::string name = "card" + std::to_string(card);
    DevicePtr device(udev_device_new_from_subsystem_sysname(u.get(), "sound", name.c_str()));
    if (!device) {
        return false;
    }
    // Climbs from the card to the USB device itself. The interface in between is also in the usb
    // subsystem, but idVendor and idProduct belong to the device.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
    return usb != nullptr && UsbDeviceIds(usb, vendorId, productId);
}

} // namespace ZEK::Platform::SystemDevices
