// Serves the device's HID side over a byte stream, such as the pseudo-terminal
// behind a mocked /dev/hidrawN: the stream carries 65-byte output reports
// (report id 0 first) from the program and 64-byte input reports back. The
// stream has no framing of its own; reports are cut by their sizes.
#pragma once

#include "DeviceSimulator/SimulatedDevice.h"

#include <atomic>
#include <memory>
#include <thread>

namespace ZEK::DeviceSimulator {

class ReportStreamServer
{
public:
    // Starts serving at once. The descriptor stays the caller's and must stay
    // open until the server is destroyed.
    ReportStreamServer(std::shared_ptr<SimulatedDevice> device, int fd);
    ~ReportStreamServer();
    ReportStreamServer(const ReportStreamServer&) = delete;
    ReportStreamServer& operator=(const ReportStreamServer&) = delete;

private:
    void ReadCommands();
    void WriteReplies();

    const std::shared_ptr<SimulatedDevice> mDevice;
    const int mFd;
    std::atomic<bool> mStop{false};
    std::thread mReader;
    std::thread mWriter;
};

} // namespace ZEK::DeviceSimulator
