// Serves the device's HID side over a byte stream, such as the pseudo-terminal
// behind a mocked /dev/hidrawN: the stream carries 65-byte output reports
// (report id 0 first) from the program and 64-byte input reports back. The
// stream has no framing of its own; reports are cut by their sizes. A terminal
// is put into raw mode, so that it carries every byte unchanged. Each input
// report goes out whole, and every reply the device has given goes out, also
// when the server is stopped just after the device left its boot loader.
#pragma once

#include "DeviceSimulator/SimulatedDevice.h"

#include <atomic>
#include <memory>
#include <span>
#include <thread>

namespace ZEK::DeviceSimulator {

class ReportStreamServer {
public:
    // Starts serving at once (the boot loader running now, else the next one
    // that runs). The descriptor stays the caller's and must stay open until
    // the server is destroyed.
    ReportStreamServer(std::shared_ptr<SimulatedDevice> device, int fd);
    // Stops serving once the replies the device has given are written.
    ~ReportStreamServer();
    ReportStreamServer(const ReportStreamServer&) = delete;
    ReportStreamServer& operator=(const ReportStreamServer&) = delete;

private:
    void ReadCommands();
    void WriteReplies(std::uint64_t generation);
    // Writes one report, all of it unless the other end is closed (or, while
    // the server stops, nobody reads any more).
    void WriteWhole(std::span<const std::uint8_t> report);

    const std::shared_ptr<SimulatedDevice> mDevice;
    const int mFd;
    std::atomic<bool> mStop{false};
    std::thread mReader;
    std::thread mWriter;
};

} // namespace ZEK::DeviceSimulator
