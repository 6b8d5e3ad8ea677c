// Test helpers that catch what the debug output sends: datagrams on the
// loopback interface and text written to standard error.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZEK::Test {

// A datagram socket on 127.0.0.1 that collects what is sent to it.
class UdpReceiver {
public:
    // The port is left 0, so the system picks a free one, and getsockname reads it back for
    // Port().
    UdpReceiver()
    {
        mSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~UdpReceiver() { ::close(mSocket); }

    std::uint16_t Port() const { return mPort; }

    // Waits up to milliseconds for one datagram. On a timeout or an error it returns false and
    // leaves datagram as it was; an empty datagram counts as received.
    bool Receive(std::string& datagram, int milliseconds = 2000)
    {
        pollfd wait{mSocket, POLLIN, 0};
        if (::poll(&wait, 1, milliseconds) != 1) {
            return false;
        }
        // Larger than a UDP datagram over IPv4 can be, so none is cut short.
        std::vector<char> buffer(65536);
        const ssize_t n = ::recv(mSocket, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            return false;
        }
        datagram.assign(buffer.data(), static_cast<std::size_t>(n));
        return true;
    }

    // Ends after 100 ms of silence, so it takes at least that long.
    void Drain()
    {
        std::string ignored;
        while (Receive(ignored, 100)) {
        }
    }

private:
    int mSocket = -1;
    std::uint16_t mPort = 0;
};

// Collects what the process writes to standard error meanwhile.
class StderrCapture {
public:
    StderrCapture()
    {
        // Text buffered earlier goes to the old target, not into the capture.
        std::fflush(stderr);
        mSaved = ::dup(STDERR_FILENO);
        mFile = std::tmpfile();
        ::dup2(::fileno(mFile), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Restore();
        std::fclose(mFile);
    }
    // Ends the capture: what is written afterwards goes to the real standard error. A second call
    // reads the same text again.
    std::string Text()
    {
        Restore();
        std::string text;
        std::rewind(mFile);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, mFile)) > 0) {
            text.append(buffer, n);
        }
        return text;
    }

private:
    void Restore()
    {
        // Makes a second call do nothing, as when the destructor follows Text().
        if (mSaved >= 0) {
            // Must come before dup2, or buffered text would miss the file.
            std::fflush(stderr);
            ::dup2(mSaved, STDERR_FILENO);
            ::close(mSaved);
            mSaved = -1;
        }
    }

    int mSaved = -1;
    std::FILE* mFile = nullptr;
};

} // namespace ZEK::Test
