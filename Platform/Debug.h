// Diagnostic channels: the debugger output and the console (both standard
// error) and UDP datagrams for a log host. Text is UTF-8.
// Everything here is best effort: failures are answered, never raised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZEK::Platform {

// Writes one message to the debugger output (standard error), unchanged.
void WriteDebuggerOutput(std::string_view text);

// Writes text to standard error as it stands (the console's error stream).
void WriteConsoleError(std::string_view text);

// The machine's own host name (at most 64 bytes); empty when unknown.
std::string GetLocalHostName();
// The first IPv4 address of a host name (or of a dotted address) in dotted
// form; empty when the name does not resolve.
std::optional<std::string> ResolveIPv4(const std::string& host);

// A UDP datagram socket for IPv4; -1 when it cannot be made.
int CreateUdpSocket();
// Sends one datagram to the dotted IPv4 address and port; false when it is
// not sent.
bool SendUdpDatagram(int socket, const std::string& address, std::uint16_t port, std::string_view data);
// Closes a socket made by CreateUdpSocket.
void CloseUdpSocket(int socket);

} // namespace ZEK::Platform
