// A mocked device tree (umockdev) in which the simulated device appears as
// the system would show it: a USB device while it is present and, while its
// boot loader runs, a HID device with a /dev/hidrawN node whose traffic the
// simulator answers. The program's own libudev and hidraw code then runs
// unchanged. It works only in a process started with the umockdev preload
// library (RunSelfInUmockdev).
#pragma once

#include "DeviceSimulator/SimulatedDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZEK::DeviceSimulator {

// True when this process runs with the umockdev preload library.
bool InUmockdevEnvironment();

// Runs this program again with the given arguments under the umockdev preload
// library (placed after the sanitizer runtime the program was built with).
// Returns its exit status (-1 when it could not be started or did not exit)
// and its standard output and error.
int RunSelfInUmockdev(const std::vector<std::string>& arguments, std::string& output);

class UmockdevTestBed {
public:
    UmockdevTestBed();
    ~UmockdevTestBed();
    UmockdevTestBed(const UmockdevTestBed&) = delete;
    UmockdevTestBed& operator=(const UmockdevTestBed&) = delete;

    // False when the test bed could not be made (not in the environment).
    bool IsValid() const { return mTestbed != nullptr; }

    // Shows the device in the tree from now on and follows its changes of mode.
    // The tree shows the device completely when this returns.
    void Attach(std::shared_ptr<SimulatedDevice> device);

    // Waits until the tree shows the attached device completely in the given
    // mode (in its boot loader: the USB device, the HID device and its node).
    // The tree is built a piece at a time, so a program that looks while the
    // device changes may find a part of it. False after timeoutMs, which only
    // bounds a hang.
    bool WaitUntilShown(DeviceMode mode, int timeoutMs = 10000);

    // Adds a device that is not the simulated one: a USB device and, with
    // withHid, a HID device of the same identifiers with an unanswered node.
    void AddOtherDevice(std::uint16_t vendorId, std::uint16_t productId, bool withHid);

    // Adds a USB interface (not a whole device) of the given identifiers.
    void AddUsbInterface(std::uint16_t vendorId, std::uint16_t productId);

private:
    struct Shown;

    void Follow();
    void Sync();
    void Show(const SimulatedDevice::Presence& presence);
    void Hide();
    std::string AddUsbDevice(std::uint16_t vendorId, std::uint16_t productId);
    std::string AddHidDevice(const std::string& usb, std::uint16_t vendorId, std::uint16_t productId,
                             std::string& node);

    void* mTestbed = nullptr; // UMockdevTestbed
    std::mutex mMutex;
    std::shared_ptr<SimulatedDevice> mDevice;
    std::unique_ptr<Shown> mShown;
    std::uint64_t mShownGeneration = 0;
    DeviceMode mShownMode = DeviceMode::Absent;
    std::condition_variable mShownChanged;
    int mNextNumber = 1;
    std::atomic<bool> mStop{false};
    std::thread mFollower;
};

} // namespace ZEK::DeviceSimulator
