/*
 * Sends diagnostics to standard error or over UDP. Both text functions end in one write loop on
 * the descriptor, which bypasses the C stream. For UDP, the caller resolves the host to a dotted
 * address, makes a socket, passes both to each send and closes the socket; no state is kept here
 * between calls.
 */
#include "Platform/Debug.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZEK::Platform {

namespace {

// A write may take only part of the text, so the loop drops the n bytes written and continues. An
// interrupted call is repeated; any other error, or a result of 0, abandons the rest silently.
void WriteAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(descriptor, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

void WriteDebuggerOutput(std::string_view text)
{
    // Text already buffered in the C stream goes first, so messages keep their order.
    std::fflush(stderr);
    WriteAll(STDERR_FILENO, text);
}

void WriteConsoleError(std::string_view text)
{
    WriteDebuggerOutput(text);
}

std::string GetLocalHostName()
{
    char name[65] = {};
    if (::gethostname(name, 64) != 0) {
        return {};
    }
    name[64] = 0;
    return name;
}

std::optional<std::string> ResolveIPv4(const std::string& host)
{
    if (host.empty()) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return std::nullopt;
    }
    std::optional<std::string> address;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        if (at->ai_family != AF_INET || !at->ai_addr) {
            continue;
        }
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) {
            address = text;
            break;
        }
    }
    ::freeaddrinfo(found);
    return address;
}

int CreateUdpSocket()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

bool SendUdpDatagram(int socket, const std::string& address, std::uint16_t port, std::string_view data)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    // Accepts only a dotted address; a host name fails here without a lookup.
    if (::inet_pton(AF_INET, address.c_str(), &destination.sin_addr) != 1) {
        return false;
    }
    const ssize_t sent = ::sendto(socket, data.data(), data.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    // An error gives -1, which matches no size; an empty datagram succeeds with 0.
    return sent == static_cast<ssize_t>(data.size());
}

void CloseUdpSocket(int socket)
{
    // Ignores the -1 of a failed CreateUdpSocket.
    if (socket >= 0) {
        ::close(socket);
    }
}

} // namespace ZEK::Platform
