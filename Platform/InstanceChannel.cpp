/*
 * Carries one text message at a time from a process to a running one over a Unix stream socket. A
 * sender connects, writes a four-byte length, low byte first, and that many bytes of UTF-8, then
 * waits for a one-byte answer. On the other side Start claims the socket path and begins a thread
 * that polls a stop pipe, the listening socket and the open connections, hands each whole message
 * to the handler as UTF-16, and answers. The connections live only on that thread, so they need no
 * lock. The destructor wakes the thread through the pipe and joins it before the descriptors
 * close.
 */
#include "Platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ZEK::Platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative time-out as a wait without end. The cast drops
// fractions, so 0.9 ms left gives 0; callers that must not get 0 raise it to 1.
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
        // With no time left poll still reports bytes that have already arrived, so an answer that
        // came just in time is read.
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
        // A count of 0 means the other end closed before all the bytes came.
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// Keeps no deadline of its own. On a blocking descriptor the send time-out set by SetSendDeadline
// limits each send; on the listener's non-blocking ones a full buffer fails at once instead of
// holding up its thread.
bool WriteAll(int descriptor, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE, which by
        // default ends the process.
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
    // The path must leave room for a final zero byte, which the memset above supplies. Where
    // sun_path has 108 bytes, as on Linux, the longest path taken is 107.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Blocking sends and connects on the descriptor give up at the deadline.
bool SetSendDeadline(int descriptor, Clock::time_point deadline)
{
    // A zero time-out would wait for ever: at least a millisecond.
    const int left = std::max(RemainingMilliseconds(deadline), 1);
    // For example, 1500 ms left becomes 1 second and 500000 microseconds.
    const timeval timeout{left / 1000, static_cast<suseconds_t>(left % 1000) * 1000};
    return ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0;
}

// Connects to the socket at path before the deadline: a listener whose queue
// of waiting connections is full is waited for until then. The connected
// descriptor, or -1 with why set (kNoListener or kNoAnswer).
int Connect(const std::string& path, Clock::time_point deadline, InstanceSendResult& why)
{
    // Set first, so that every early return below reports that nobody listens.
    why = InstanceSendResult::kNoListener;
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        return -1;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return -1;
    }
    for (;;) {
        // Set anew on each round, because a connect retried after a signal has less time left than
        // the first one had.
        if (!SetSendDeadline(descriptor, deadline)) {
            break;
        }
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return descriptor;
        }
        if (errno == EINTR && RemainingMilliseconds(deadline) > 0) {
            continue;
        }
        // The queue stayed full until the deadline: something listens but
        // takes no connection.
        if (errno == EAGAIN || errno == EINTR) {
            why = InstanceSendResult::kNoAnswer;
        }
        // Other errors, such as a missing file or a socket file whose process has ended, leave
        // kNoListener in place. Start depends on this difference when it decides whether to
        // replace the file.
        break;
    }
    ::close(descriptor);
    return -1;
}

// Needs at least four bytes. The bytes 05 01 00 00 give 5 + 256 = 261. Each goes through unsigned
// char first, because a negative char such as 0x80 would otherwise widen to 0xFFFFFF80 and spoil
// the higher bytes.
std::uint32_t ReadLengthPrefix(const std::string& bytes)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24);
}

// The length of the listening socket's queue of connections not yet
// accepted; they are accepted as soon as they come.
constexpr int kBacklog = 8;

// The answer bytes both ends must agree on. The sender takes any byte other than kAnswerTaken as a
// refusal.
constexpr char kAnswerTaken = 0;
constexpr char kAnswerRefused = 1;

} // namespace

std::string GetInstanceChannelPath(std::string_view applicationName, std::string& error)
{
    // The name becomes a single path component: a slash would add a level, and the dot names would
    // point at the base folder or its parent.
    if (applicationName.empty() || applicationName.find('/') != std::string_view::npos || applicationName == "." ||
        applicationName == "..") {
        error = "the application name cannot name a folder";
        return {};
    }
    // An absolute folder with a separator at its end.
    const auto folderOf = [](const char* path) {
        // An unset or relative value counts as empty, so the caller moves on to its next choice.
        std::string folder(path != nullptr && path[0] == '/' ? path : "");
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        return folder;
    };
    const std::string runtime = folderOf(std::getenv("XDG_RUNTIME_DIR"));
    // With the runtime folder /run/user/1000 and the name app, the path is
    // /run/user/1000/app/instance.
    if (!runtime.empty()) {
        return runtime + std::string(applicationName) + "/instance";
    }
    // No session (sudo, cron, a service): a folder of the temporary folder
    // named with the user's id, which PrepareInstanceFolder trusts only when
    // it is this user's own and private.
    std::string temporary = folderOf(std::getenv("TMPDIR"));
    if (temporary.empty()) {
        temporary = "/tmp/";
    }
    // With the name app and user id 1000 this gives /tmp/app-1000/instance when TMPDIR is of no
    // use.
    return temporary + std::string(applicationName) + "-" + std::to_string(::geteuid()) + "/instance";
}

// Makes only the last component of the path, so its parent must exist. A folder that is already
// there goes through the same checks as a new one.
bool PrepareInstanceFolder(const std::string& folder, std::string& error)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat info{};
    // lstat does not follow links, so a symbolic link at this name is turned down even when it
    // leads to a folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the instance folder " + folder + " is not a folder";
        return false;
    }
    // No permission bit may be set for group or others: 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = "the instance folder " + folder + " is not private to this user";
        return false;
    }
    return true;
}

// Stops at the first malformed sequence and returns false, with the output holding what was
// converted up to there; callers use it only on true.
bool ConvertStrictUtf8ToUtf16(std::string_view text, std::u16string& output)
{
    output.clear();
    // UTF-16 never needs more units than UTF-8 has bytes: one to three bytes give one unit, four
    // give two.
    output.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t value;
        std::size_t length;
        // The lead byte sets the length. 0x80 to 0xBF are trail bytes, 0xC0 and 0xC1 could only
        // begin over-long forms, and anything above 0xF4 would lie beyond U+10FFFF; all of these
        // end in the last branch.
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
        // Checked before the loop below, which would otherwise read past the end of a cut-off
        // sequence.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto trail = static_cast<unsigned char>(text[i + k]);
            if ((trail & 0xC0) != 0x80) {
                return false;
            }
            // Each trail byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (trail & 0x3F);
        }
        // Two-byte forms need no check here, as a lead of 0xC2 or more already gives at least
        // 0x80. E0 80 80 would decode to 0 and is caught as over-long.
        const bool overLong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (overLong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            return false;
        }
        if (value >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits
            // 0x200 give 0xDE00.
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

// The kernel supplies these values for the connected socket; nothing the peer writes into its
// message affects them.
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

// Returns null with error set when any step fails. The handler is later called on the listener's
// own thread, not on the caller's.
std::unique_ptr<InstanceChannelListener> InstanceChannelListener::Start(const std::string& socketPath,
                                                                        MessageHandler handler, std::string& error,
                                                                        PeerReader peerReader,
                                                                        std::chrono::milliseconds connectionDeadline)
{
    sockaddr_un address;
    // FillAddress turns away an empty path first, so front() has a character to read.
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
        // A socket file stays behind when its process ends without removing it, so its presence
        // alone proves nothing; only a connection attempt shows whether someone still listens. A
        // listener too busy to take the connection counts as alive, and its file is left alone.
        InstanceSendResult why;
        const int other = Connect(socketPath, Clock::now() + kInstanceAnswerWait, why);
        if (other >= 0 || why == InstanceSendResult::kNoAnswer) {
            if (other >= 0) {
                ::close(other);
            }
            error = "another instance listens at " + socketPath;
            return nullptr;
        }
        ::unlink(socketPath.c_str());
    }

    // Non-blocking, so that the loop in Accept ends when no connection is waiting.
    const int listenDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenDescriptor < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // bind makes the file, and connections are refused until listen, so the mode is already 0600
    // when the first one can come in.
    if (::bind(listenDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listenDescriptor, kBacklog) != 0) {
        // The message is built before the close, which could change errno.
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
        socketPath, listenDescriptor, stop[0], stop[1], std::move(handler), std::move(peerReader), connectionDeadline));
    // Started last, when the object is complete. The plain pointer stays valid although the
    // unique_ptr moves to the caller, because the destructor joins the thread before the object
    // goes.
    listener->mThread = std::thread([raw = listener.get()] { raw->Run(); });
    return listener;
}

InstanceChannelListener::InstanceChannelListener(std::string path, int listenDescriptor, int stopRead, int stopWrite,
                                                 MessageHandler handler, PeerReader peerReader,
                                                 std::chrono::milliseconds connectionDeadline)
    : mPath(std::move(path)), mListen(listenDescriptor), mStopRead(stopRead), mStopWrite(stopWrite),
      mHandler(std::move(handler)), mPeerReader(std::move(peerReader)), mConnectionDeadline(connectionDeadline)
{
}

// Waits for a handler call in progress to return, so it must not run on the listener's thread, for
// instance from within the handler.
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
    std::vector<Connection> connections;
    std::vector<pollfd> entries;
    for (;;) {
        // The stop pipe, the listening socket while there is room, then
        // every open connection.
        entries.clear();
        entries.push_back({mStopRead, POLLIN, 0});
        const bool room = connections.size() < kMaxConnections;
        // poll skips an entry with descriptor -1. Keeping the slot when there is no room holds the
        // connections at index k + 2, while newcomers wait in the socket's queue.
        entries.push_back({room ? mListen : -1, POLLIN, 0});
        Clock::time_point next = Clock::time_point::max();
        for (const Connection& connection : connections) {
            entries.push_back({connection.descriptor, POLLIN, 0});
            next = std::min(next, connection.deadline);
        }
        // Without connections there is no deadline, so the wait is unlimited. Otherwise at least 1
        // ms: a remainder of 0.5 ms rounds down to 0 and would make the loop spin until the
        // deadline passed.
        const int timeout = connections.empty() ? -1 : std::max(RemainingMilliseconds(next), 1);
        const int ready = ::poll(entries.data(), entries.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // Looked at before the connections, so a stop closes the open ones without an answer.
        if (entries[0].revents != 0) {
            break;
        }
        // Served, refused, gone or out of time: closed, the others kept.
        const Clock::time_point now = Clock::now();
        std::size_t kept = 0;
        for (std::size_t k = 0; k < connections.size(); ++k) {
            Connection& connection = connections[k];
            // Serve comes first, so a message that is whole when its deadline passes is still
            // taken. The deadline is fixed on acceptance, and a peer that sends slowly does not
            // push it back.
            const bool done =
                (ready > 0 && entries[k + 2].revents != 0 && Serve(connection)) || (now >= connection.deadline);
            if (done) {
                ::close(connection.descriptor);
            } else {
                connections[kept++] = std::move(connection);
            }
        }
        connections.resize(kept);
        // Accepting waits until the loop above is over, because new connections have no slot in
        // this round's entries.
        if (ready > 0 && (entries[1].revents & POLLIN) != 0) {
            Accept(connections);
        }
    }
    for (const Connection& connection : connections) {
        ::close(connection.descriptor);
    }
}

void InstanceChannelListener::Accept(std::vector<Connection>& connections)
{
    while (connections.size() < kMaxConnections) {
        const int descriptor = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            // An aborted connection concerns only that one peer, so the next in the queue is
            // tried.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        PeerCredentials peer;
        // The peer's user id must equal this process's effective one; even uid 0 is refused by a
        // listener of another user.
        if (!mPeerReader(descriptor, peer) || peer.uid != ::geteuid()) {
            WriteAll(descriptor, &kAnswerRefused, 1);
            ::close(descriptor);
            continue;
        }
        connections.push_back({descriptor, Clock::now() + mConnectionDeadline, {}});
    }
}

// Reads what has arrived without blocking. True tells Run to close the connection, whether the
// message was taken, refused or broken off; false means more bytes must come.
bool InstanceChannelListener::Serve(Connection& connection)
{
    char buffer[16 * 1024];
    for (;;) {
        // The length prefix first, then no more than the message it declares.
        std::size_t wanted = 4;
        if (connection.received.size() >= 4) {
            const std::uint32_t length = ReadLengthPrefix(connection.received);
            // Judged from the prefix alone, before any of the body is read, so a huge declared
            // length never makes the buffer grow.
            if (length > kInstanceMessageLimit) {
                WriteAll(connection.descriptor, &kAnswerRefused, 1);
                return true;
            }
            // For the text "hi" wanted goes from 4 to 6. A declared length of 0 is whole at once
            // and gives an empty text.
            wanted = 4 + static_cast<std::size_t>(length);
            if (connection.received.size() == wanted) {
                break;
            }
        }
        const std::size_t size = std::min(sizeof buffer, wanted - connection.received.size());
        const ssize_t count = ::recv(connection.descriptor, buffer, size, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        if (count <= 0) {
            // Gone before its message was whole.
            return true;
        }
        connection.received.append(buffer, static_cast<std::size_t>(count));
    }
    std::u16string text;
    if (!ConvertStrictUtf8ToUtf16(std::string_view(connection.received).substr(4), text)) {
        WriteAll(connection.descriptor, &kAnswerRefused, 1);
        return true;
    }
    if (mHandler) {
        // Runs before the answer is sent, so a sender that reads "taken" knows the handler has
        // returned. Meanwhile no other connection is served, and the handler's time counts against
        // the sender's time-out.
        mHandler(std::move(text));
    }
    WriteAll(connection.descriptor, &kAnswerTaken, 1);
    return true;
}

// The declared length is passed apart from the body, so the two can differ; SendToInstance always
// passes the body's true size. One deadline covers connecting, sending and waiting for the answer.
InstanceSendResult SendInstanceFrame(const std::string& socketPath, std::uint32_t declaredLength, std::string_view body,
                                     std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    InstanceSendResult why;
    const int descriptor = Connect(socketPath, deadline, why);
    if (descriptor < 0) {
        return why;
    }
    std::string frame;
    // Low byte first, as ReadLengthPrefix expects: 261 becomes 05 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<char>((declaredLength >> shift) & 0xFF));
    }
    frame.append(body);
    // A refusing listener may close before the whole frame is written; its
    // answer byte is still read below. A listener that reads nothing makes
    // the send give up at the deadline.
    SetSendDeadline(descriptor, deadline);
    WriteAll(descriptor, frame.data(), frame.size());
    char answer = kAnswerRefused;
    const bool answered = ReadAll(descriptor, &answer, 1, deadline);
    ::close(descriptor);
    // Covers both a deadline that passed and a listener that closed without sending an answer
    // byte.
    if (!answered) {
        return InstanceSendResult::kNoAnswer;
    }
    return answer == kAnswerTaken ? InstanceSendResult::kDelivered : InstanceSendResult::kRefused;
}

// Applies the listener's own limit and UTF-8 check beforehand, so a text it would turn down gives
// kRefused without a connection being made.
InstanceSendResult SendToInstance(const std::string& socketPath, std::string_view text,
                                  std::chrono::milliseconds timeout)
{
    std::u16string unused;
    if (text.size() > kInstanceMessageLimit || !ConvertStrictUtf8ToUtf16(text, unused)) {
        return InstanceSendResult::kRefused;
    }
    return SendInstanceFrame(socketPath, static_cast<std::uint32_t>(text.size()), text, timeout);
}

// Here kDelivered means only that the connection was made, which can happen while it still waits
// in the listener's queue. The listener finds it closed before a prefix came and drops it without
// calling the handler.
InstanceSendResult ProbeInstance(const std::string& socketPath, std::chrono::milliseconds timeout)
{
    InstanceSendResult why;
    const int descriptor = Connect(socketPath, Clock::now() + timeout, why);
    if (descriptor < 0) {
        return why;
    }
    ::close(descriptor);
    return InstanceSendResult::kDelivered;
}

} // namespace ZEK::Platform
