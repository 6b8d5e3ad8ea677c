#include "DeviceSimulator/ReportStreamServer.h"

#include "Platform/Devices/UsbHid.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace ZEK::DeviceSimulator {
namespace {

constexpr std::size_t kFrameSize = kReportSize + 1;
constexpr int kPollMs = 20;

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

ReportStreamServer::ReportStreamServer(std::shared_ptr<SimulatedDevice> device, int fd)
    : mDevice(std::move(device)), mFd(fd)
{
    // A terminal would take some bytes as line editing, signals or flow
    // control: in raw mode every byte passes unchanged both ways.
    termios mode;
    if (::isatty(mFd) && ::tcgetattr(mFd, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(mFd, TCSANOW, &mode);
    }
    // The boot loader running now is served even if it leaves before the
    // writer first looks.
    const auto presence = mDevice->CurrentPresence();
    const std::uint64_t generation = presence.mode == DeviceMode::Update ? presence.generation : 0;
    mReader = std::thread([this] { ReadCommands(); });
    mWriter = std::thread([this, generation] { WriteReplies(generation); });
}

ReportStreamServer::~ReportStreamServer()
{
    mStop = true;
    mReader.join();
    mWriter.join();
}

void ReportStreamServer::ReadCommands()
{
    std::vector<std::uint8_t> pending;
    std::uint8_t chunk[512];
    while (!mStop) {
        pollfd pfd{mFd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, kPollMs);
        if (ready <= 0) {
            continue;
        }
        if ((pfd.revents & POLLIN) == 0) {
            // Nobody has the other end open (yet): a pseudo-terminal reports a
            // hang-up until the program opens its node.
            Pause();
            continue;
        }
        const ssize_t n = ::read(mFd, chunk, sizeof chunk);
        if (n <= 0) {
            Pause();
            continue;
        }
        pending.insert(pending.end(), chunk, chunk + n);
        std::size_t used = 0;
        while (pending.size() - used >= kFrameSize) {
            const std::uint8_t* frame = pending.data() + used;
            used += kFrameSize;
            // The device has one unnumbered report; anything else is not its.
            if (frame[0] != 0) {
                continue;
            }
            const auto presence = mDevice->CurrentPresence();
            if (presence.mode == DeviceMode::Update) {
                mDevice->WriteReport(presence.generation,
                                     std::span<const std::uint8_t, kReportSize>(frame + 1, kReportSize));
            }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

void ReportStreamServer::WriteReplies(std::uint64_t generation)
{
    std::array<std::uint8_t, kReportSize> report;
    // generation is the boot loader being served (0: none yet); its last
    // replies still go out after it left.
    for (;;) {
        const bool stopping = mStop;
        if (generation == 0) {
            if (stopping) {
                return;
            }
            const auto presence = mDevice->CurrentPresence();
            if (presence.mode != DeviceMode::Update) {
                Pause();
                continue;
            }
            generation = presence.generation;
        }
        // Once stopping, the replies of a boot loader that left all go out,
        // each at its time; of one still running, only those already due.
        const bool running = mDevice->CurrentPresence().generation == generation;
        const ZEKRESULT result = mDevice->ReadReport(generation, report, stopping && running ? 0 : 50);
        if (result == S_OK) {
            WriteWhole(report);
            continue;
        }
        if (stopping && (running || result != Platform::kResultTimedOut)) {
            return;
        }
        if (result == Platform::kResultDeviceGone) {
            generation = 0;
        }
    }
}

void ReportStreamServer::WriteWhole(std::span<const std::uint8_t> report)
{
    std::size_t written = 0;
    while (written < report.size()) {
        const ssize_t n = ::write(mFd, report.data() + written, report.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return; // the other end is closed: the reply is lost, as on a bus
        } else if (n < 0 && errno == EAGAIN && mStop) {
            return; // nobody reads any more
        } else {
            Pause();
        }
    }
}

} // namespace ZEK::DeviceSimulator
