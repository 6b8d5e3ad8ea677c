#include "ZEKFramework/Utilities/DebugOutput.h"

#include "Platform/Debug.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace ZEK {

namespace {

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = 0xFFFD;
    }
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
}

// Wide text (UTF-32 code points in wchar_t) as UTF-8; what cannot be a code
// point becomes U+FFFD.
std::string StreamTextAsUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        AppendUtf8(out, static_cast<std::uint32_t>(c));
    }
    return out;
}

std::string StreamTextAsUtf8(std::string_view text)
{
    return std::string(text);
}

// The console's wide error stream: every write goes to standard error as UTF-8
// at once (a wide standard stream would switch standard error to wide
// orientation and shut narrow output out).
class ConsoleWideBuffer : public std::wstreambuf {
protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const wchar_t ch = traits_type::to_char_type(c);
            Platform::WriteConsoleError(StreamTextAsUtf8(std::wstring_view(&ch, 1)));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const wchar_t* text, std::streamsize count) override
    {
        if (count > 0) {
            Platform::WriteConsoleError(StreamTextAsUtf8(std::wstring_view(text, static_cast<std::size_t>(count))));
        }
        return count;
    }
};

struct DebugState {
    basic_dostream<char> narrowStream;
    basic_dostream<wchar_t> wideStream;
    std::atomic<std::ostream*> narrowOut{&narrowStream};
    std::atomic<std::wostream*> wideOut{&wideStream};
    std::atomic<std::int32_t> udpPort{-1};
    std::mutex hostLock;
    std::string udpHost;
    ConsoleWideBuffer consoleBuffer;
    std::wostream consoleWide{&consoleBuffer};
};

// Never destroyed, so diagnostics written from destructors of other static
// objects at exit stay safe; its pending text is flushed at exit (below).
DebugState& State()
{
    static DebugState* state = new DebugState;
    return *state;
}

// The socket of the UDP log and its destination, fixed by the first send.
struct UdpState {
    std::mutex lock;
    int socket = -1;
    std::string address;
    std::uint16_t port = 0;
};

UdpState& Udp()
{
    static UdpState* state = new UdpState;
    return *state;
}

// Builds the debug output during static initialisation and flushes its
// pending text when the process ends.
struct DebugOutputLifetime {
    DebugOutputLifetime() { State(); }
    ~DebugOutputLifetime()
    {
        DebugState& state = State();
        state.narrowStream.flush();
        state.wideStream.flush();
    }
} const g_debugOutputLifetime;

} // namespace

template <class C>
basic_debugbuf<C>::~basic_debugbuf()
{
    if (Pending() > 0) {
        sync();
    }
}

template <class C>
std::streamsize basic_debugbuf<C>::xsputn(const C* text, std::streamsize count)
{
    std::streamsize written = 0;
    while (written < count) {
        if (Pending() > 1022) {
            sync();
        }
        const std::streamsize room = std::max<std::streamsize>(1023 - Pending(), 1);
        const std::streamsize chunk = std::min(count - written, room);
        const std::streamsize n = std::basic_stringbuf<C>::xsputn(text + written, chunk);
        if (n <= 0) {
            break;
        }
        written += n;
    }
    return written;
}

template <class C>
int basic_debugbuf<C>::sync()
{
    std::basic_string<C> text = this->str();
    const std::size_t end = text.find(C(0));
    if (end != std::basic_string<C>::npos) {
        text.resize(end);
    }
    const std::string utf8 = StreamTextAsUtf8(std::basic_string_view<C>(text));

    const std::int32_t port = DebugOutput::GetUdpPort();
    if (port <= 0) {
        Platform::WriteDebuggerOutput(utf8);
    } else {
        const std::string host = DebugOutput::GetUdpHost();
        DebugOutput::SendUdp(host.empty() ? nullptr : host.c_str(), port, utf8);
    }
    this->str(std::basic_string<C>());
    return 0;
}

template <class C>
basic_dostream<C>::basic_dostream() : std::basic_ostream<C>(nullptr), mBuffer(new basic_debugbuf<C>())
{
    this->init(mBuffer);
}

template <class C>
basic_dostream<C>::~basic_dostream()
{
    delete mBuffer;
}

template class basic_debugbuf<char>;
template class basic_debugbuf<wchar_t>;
template class basic_dostream<char>;
template class basic_dostream<wchar_t>;

std::ostream& DebugOutput::Narrow()
{
    return *State().narrowOut.load(std::memory_order_acquire);
}

std::wostream& DebugOutput::Wide()
{
    return *State().wideOut.load(std::memory_order_acquire);
}

void DebugOutput::OpenConsole()
{
    // Standard error stays where the caller put it (a file, a pipe, the
    // terminal): the console is that stream.
    std::ios::sync_with_stdio(true);
    DebugState& state = State();
    state.narrowOut.store(&std::cerr, std::memory_order_release);
    state.wideOut.store(&state.consoleWide, std::memory_order_release);
}

void DebugOutput::SetUdpHost(const std::string& host)
{
    DebugState& state = State();
    std::lock_guard<std::mutex> guard(state.hostLock);
    state.udpHost = host;
}

std::string DebugOutput::GetUdpHost()
{
    DebugState& state = State();
    std::lock_guard<std::mutex> guard(state.hostLock);
    return state.udpHost;
}

void DebugOutput::SetUdpPort(std::int32_t port)
{
    State().udpPort.store(port, std::memory_order_release);
}

std::int32_t DebugOutput::GetUdpPort()
{
    return State().udpPort.load(std::memory_order_acquire);
}

std::string DebugOutput::ResolveUdpAddress(const char* host)
{
    std::optional<std::string> resolved;
    if (host && *host) {
        resolved = Platform::ResolveIPv4(host);
    }
    if (!resolved) {
        const std::string own = Platform::GetLocalHostName();
        if (!own.empty()) {
            resolved = Platform::ResolveIPv4(own);
        }
    }
    return resolved ? *resolved : std::string("127.0.0.1");
}

void DebugOutput::SendUdp(const char* host, std::int32_t port, std::string_view text)
{
    UdpState& udp = Udp();
    std::lock_guard<std::mutex> guard(udp.lock);
    if (udp.socket < 0) {
        // A port outside what UDP carries would be cut to another port.
        if (port <= 0 || port > 65535) {
            return;
        }
        udp.address = ResolveUdpAddress(host);
        udp.port = static_cast<std::uint16_t>(port);
        udp.socket = Platform::CreateUdpSocket();
        if (udp.socket < 0) {
            return;
        }
        Platform::SendUdpDatagram(udp.socket, udp.address, udp.port, "*** APPLICATION Launched on ");
        Platform::SendUdpDatagram(udp.socket, udp.address, udp.port, udp.address);
        Platform::SendUdpDatagram(udp.socket, udp.address, udp.port, "***\n");
    }
    if (!text.empty()) {
        Platform::SendUdpDatagram(udp.socket, udp.address, udp.port, text);
    }
}

bool ConfigureDebugOutput(const DebugOutputRequest& request)
{
    if (request.udpPort > 0) {
        if (!request.udpHost.empty()) {
            DebugOutput::SetUdpHost(request.udpHost);
        }
        DebugOutput::SetUdpPort(request.udpPort);
        return true;
    }
    if (request.console) {
        DebugOutput::OpenConsole();
        return true;
    }
    return false;
}

} // namespace ZEK
