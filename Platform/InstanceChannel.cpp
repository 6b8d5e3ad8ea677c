#include "Platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ZEK::Platform {

namespace {

// A connection gets this long in all to deliver its message.
constexpr int kConnectionMilliseconds = 2000;

using Clock = std::chrono::steady_clock;

int RemainingMilliseconds(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly size bytes before the deadline.
bool ReadAll(int descriptor, char* buffer, std::size_t size, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < size) {
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = ::poll(&entry, 1, RemainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t count = ::recv(descriptor, buffer + done, size - done, 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool WriteAll(int descriptor, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::send(descriptor, data + done, size - done, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int Connect(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        return -1;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return -1;
    }
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::string GetInstanceChannelPath(std::string_view applicationName, std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        error = "XDG_RUNTIME_DIR is not set to an absolute path";
        return {};
    }
    if (applicationName.empty() || applicationName.find('/') != std::string_view::npos || applicationName == "." ||
        applicationName == "..") {
        error = "the application name cannot name a folder";
        return {};
    }
    std::string folder(runtime);
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + std::string(applicationName) + "/instance";
}

bool PrepareInstanceFolder(const std::string& folder, std::string& error)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the instance folder " + folder + " is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = "the instance folder " + folder + " is not private to this user";
        return false;
    }
    return true;
}

bool ConvertStrictUtf8ToUtf16(std::string_view text, std::u16string& output)
{
    output.clear();
    output.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t value;
        std::size_t length;
        if (lead < 0x80) {
            value = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            value = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            value = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            value = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto trail = static_cast<unsigned char>(text[i + k]);
            if ((trail & 0xC0) != 0x80) {
                return false;
            }
            value = (value << 6) | (trail & 0x3F);
        }
        const bool overLong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (overLong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            return false;
        }
        if (value >= 0x10000) {
            value -= 0x10000;
            output.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
            output.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            output.push_back(static_cast<char16_t>(value));
        }
        i += length;
    }
    return true;
}

bool InstanceChannelListener::ReadPeerCredentials(int descriptor, PeerCredentials& credentials)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        return false;
    }
    credentials.pid = peer.pid;
    credentials.uid = peer.uid;
    credentials.gid = peer.gid;
    return true;
}

std::unique_ptr<InstanceChannelListener> InstanceChannelListener::Start(const std::string& socketPath,
                                                                        MessageHandler handler, std::string& error,
                                                                        PeerReader peerReader)
{
    sockaddr_un address;
    if (!FillAddress(socketPath, address) || socketPath.front() != '/') {
        error = "the channel path is not an absolute path that fits a socket address";
        return nullptr;
    }
    const std::string folder = socketPath.substr(0, socketPath.rfind('/'));
    if (!folder.empty() && !PrepareInstanceFolder(folder, error)) {
        return nullptr;
    }
    struct stat info{};
    if (::lstat(socketPath.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            error = "something other than a socket is at " + socketPath;
            return nullptr;
        }
        const int other = Connect(socketPath);
        if (other >= 0) {
            ::close(other);
            error = "another instance listens at " + socketPath;
            return nullptr;
        }
        ::unlink(socketPath.c_str());
    }

    const int listenDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenDescriptor < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    if (::bind(listenDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listenDescriptor, 8) != 0) {
        error = "cannot listen at " + socketPath + ": " + std::strerror(errno);
        ::close(listenDescriptor);
        return nullptr;
    }
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        ::close(listenDescriptor);
        ::unlink(socketPath.c_str());
        return nullptr;
    }
    if (!peerReader) {
        peerReader = &InstanceChannelListener::ReadPeerCredentials;
    }
    std::unique_ptr<InstanceChannelListener> listener(new InstanceChannelListener(
        socketPath, listenDescriptor, stop[0], stop[1], std::move(handler), std::move(peerReader)));
    listener->mThread = std::thread([raw = listener.get()] { raw->Run(); });
    return listener;
}

InstanceChannelListener::InstanceChannelListener(std::string path, int listenDescriptor, int stopRead, int stopWrite,
                                                 MessageHandler handler, PeerReader peerReader)
    : mPath(std::move(path)), mListen(listenDescriptor), mStopRead(stopRead), mStopWrite(stopWrite),
      mHandler(std::move(handler)), mPeerReader(std::move(peerReader))
{
}

InstanceChannelListener::~InstanceChannelListener()
{
    const char stop = 1;
    while (::write(mStopWrite, &stop, 1) < 0 && errno == EINTR) {
    }
    if (mThread.joinable()) {
        mThread.join();
    }
    ::close(mListen);
    ::close(mStopRead);
    ::close(mStopWrite);
    ::unlink(mPath.c_str());
}

void InstanceChannelListener::Run()
{
    for (;;) {
        pollfd entries[2] = {{mListen, POLLIN, 0}, {mStopRead, POLLIN, 0}};
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (entries[1].revents != 0) {
            return;
        }
        if (entries[0].revents & POLLIN) {
            const int connection = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                Serve(connection);
                ::close(connection);
            }
        }
    }
}

void InstanceChannelListener::Serve(int connection)
{
    const char refused = 1;
    PeerCredentials peer;
    if (!mPeerReader(connection, peer) || peer.uid != ::geteuid()) {
        WriteAll(connection, &refused, 1);
        return;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kConnectionMilliseconds);
    unsigned char prefix[4];
    if (!ReadAll(connection, reinterpret_cast<char*>(prefix), sizeof prefix, deadline)) {
        return;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(prefix[0]) | (static_cast<std::uint32_t>(prefix[1]) << 8) |
                                 (static_cast<std::uint32_t>(prefix[2]) << 16) |
                                 (static_cast<std::uint32_t>(prefix[3]) << 24);
    if (length > kInstanceMessageLimit) {
        WriteAll(connection, &refused, 1);
        return;
    }
    std::string body(length, '\0');
    if (!ReadAll(connection, body.data(), body.size(), deadline)) {
        return;
    }
    std::u16string text;
    if (!ConvertStrictUtf8ToUtf16(body, text)) {
        WriteAll(connection, &refused, 1);
        return;
    }
    if (mHandler) {
        mHandler(std::move(text));
    }
    const char taken = 0;
    WriteAll(connection, &taken, 1);
}

InstanceSendResult SendInstanceFrame(const std::string& socketPath, std::uint32_t declaredLength, std::string_view body)
{
    const int descriptor = Connect(socketPath);
    if (descriptor < 0) {
        return InstanceSendResult::kFailed;
    }
    std::string frame;
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<char>((declaredLength >> shift) & 0xFF));
    }
    frame.append(body);
    // A refusing listener may close before the whole frame is written; its
    // answer byte is still read below.
    WriteAll(descriptor, frame.data(), frame.size());
    char answer = 1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(2 * kConnectionMilliseconds);
    const bool answered = ReadAll(descriptor, &answer, 1, deadline);
    ::close(descriptor);
    if (!answered) {
        return InstanceSendResult::kFailed;
    }
    return answer == 0 ? InstanceSendResult::kDelivered : InstanceSendResult::kRefused;
}

InstanceSendResult SendToInstance(const std::string& socketPath, std::string_view text)
{
    std::u16string unused;
    if (text.size() > kInstanceMessageLimit || !ConvertStrictUtf8ToUtf16(text, unused)) {
        return InstanceSendResult::kRefused;
    }
    return SendInstanceFrame(socketPath, static_cast<std::uint32_t>(text.size()), text);
}

} // namespace ZEK::Platform
