// The framework's diagnostic channel: a narrow and a wide output stream whose
// text goes, message by message, to the debugger output (standard error) or,
// while a UDP log port above 0 is set, as datagrams to a log host. A message
// ends with std::endl or a flush; text written as strings goes out in chunks of
// at most 1023 characters (single characters put one by one only grow the
// pending message). The console (standard error, unchanged) can take the
// output over.
//
// Narrow text is UTF-8. The wide stream takes wchar_t text (the standard
// stream facets exist for it) and sends it as UTF-8.
//
// Neither the streams nor their buffers take locks: writers on several threads
// must not share a stream at the same time. The UDP socket's set-up is locked.
#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace ZEK {

// A string buffer that hands its text on at every sync.
template <class C>
class basic_debugbuf : public std::basic_stringbuf<C> {
public:
    basic_debugbuf() : std::basic_stringbuf<C>(std::ios_base::out) {}
    ~basic_debugbuf() override;

protected:
    // Writes in chunks, flushing first whenever more than 1022 characters are
    // pending, so no message grows past 1023 characters.
    std::streamsize xsputn(const C* text, std::streamsize count) override;
    // Sends the pending text (up to any zero character) and empties the buffer.
    int sync() override;

private:
    std::streamsize Pending() const { return this->pptr() - this->pbase(); }
};

// An output stream over its own debug buffer.
template <class C>
class basic_dostream : public std::basic_ostream<C> {
public:
    basic_dostream();
    ~basic_dostream() override;
    basic_dostream(const basic_dostream&) = delete;
    basic_dostream& operator=(const basic_dostream&) = delete;

private:
    basic_debugbuf<C>* mBuffer;
};

extern template class basic_debugbuf<char>;
extern template class basic_debugbuf<wchar_t>;
extern template class basic_dostream<char>;
extern template class basic_dostream<wchar_t>;

// The one process-wide debug output, reached through static operations. It is
// built by a static initialiser; its pending text is flushed when the process
// ends.
class DebugOutput {
public:
    // The streams diagnostics are written to: the debug streams, or the
    // console's error streams once OpenConsole ran.
    static std::ostream& Narrow();
    static std::wostream& Wide();

    // Points the narrow and wide output at the standard error stream, where
    // the caller put it.
    static void OpenConsole();

    // The UDP log host (empty: the machine's own host name) and port (-1 at
    // start; above 0 sends flushed text to the log instead of the debugger).
    // Set before anything is written.
    static void SetUdpHost(const std::string& host);
    static std::string GetUdpHost();
    static void SetUdpPort(std::int32_t port);
    static std::int32_t GetUdpPort();

    // Sends text as one datagram. The first call makes the socket and fixes the
    // destination for the life of the process: host (or, when null or not
    // resolvable, the machine's own host name, else 127.0.0.1) and port; it
    // announces itself with "*** APPLICATION Launched on ", the address and
    // "***\n". Failures are ignored; a failed socket is tried again next time.
    static void SendUdp(const char* host, std::int32_t port, std::string_view text);

    // The dotted address the first SendUdp chooses for host.
    static std::string ResolveUdpAddress(const char* host);
};

// What the program's options ask of the debug output, found by the
// program's own option table: the console, or the UDP log to a port (above
// 0; a host, or the machine's own when empty).
struct DebugOutputRequest {
    bool console = false;
    std::int32_t udpPort = -1;
    std::string udpHost;
};

// Configures the debug output as request asks, before anything is written to
// it: a UDP port above 0 sets the UDP log (and its host, when one is given),
// and opens no console; otherwise console opens the console. Returns whether
// the output goes to the console or to the log.
bool ConfigureDebugOutput(const DebugOutputRequest& request);

} // namespace ZEK
