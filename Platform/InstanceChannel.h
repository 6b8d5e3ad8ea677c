// The channel through which a second start of the program hands its command
// line to the instance already running: a Unix-domain socket in a folder of
// $XDG_RUNTIME_DIR (or, without one, of the temporary folder) that only the
// user can enter. Each connection carries one
// message: a 4-byte little-endian length, then that many bytes of UTF-8 text
// (at most kInstanceMessageLimit), never read as zero-terminated. The
// listener answers one byte, 0 when the text was taken, 1 when it was
// refused, and hands every taken text, as UTF-16, to its handler on its own
// thread. It serves every open connection at once, each with a deadline of
// its own, so connections that send nothing hold up nobody but themselves.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ZEK::Platform {

constexpr std::uint32_t kInstanceMessageLimit = 64 * 1024;
// How long the listener gives a connection to deliver its whole message.
constexpr std::chrono::milliseconds kInstanceConnectionDeadline{2000};
// How long a sender waits for the listener to take its connection and answer.
constexpr std::chrono::milliseconds kInstanceAnswerWait{3000};

// The socket of the application's channel: $XDG_RUNTIME_DIR/<name>/instance;
// where $XDG_RUNTIME_DIR is not an absolute path (a run under sudo, cron or a
// service), <temporary>/<name>-<effective uid>/instance, the temporary folder
// being $TMPDIR when that is an absolute path, else /tmp. Empty with error
// set when name is empty, "." or "..", or holds "/".
std::string GetInstanceChannelPath(std::string_view applicationName, std::string& error);

// The application's folder of the channel, which holds the channel and the
// instance lock: made with mode 0700 when missing; an existing one must be a
// real folder (not a link) of this user that nobody else may enter, so that
// another user cannot put one in its place beforehand. False with error set
// otherwise.
bool PrepareInstanceFolder(const std::string& folder, std::string& error);

// Strict UTF-8 (no over-long forms, surrogates or values above U+10FFFF) to
// UTF-16; false, with output unspecified, for anything else.
bool ConvertStrictUtf8ToUtf16(std::string_view text, std::u16string& output);

struct PeerCredentials {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
};

class InstanceChannelListener {
public:
    using MessageHandler = std::function<void(std::u16string)>;
    // Reads the credentials of a connected peer; false when it cannot.
    using PeerReader = std::function<bool(int descriptor, PeerCredentials& credentials)>;

    // The credentials the kernel recorded for the peer (SO_PEERCRED).
    static bool ReadPeerCredentials(int descriptor, PeerCredentials& credentials);

    // At most this many connections are served at once; more wait to be
    // accepted until one of them ends.
    static constexpr std::size_t kMaxConnections = 64;

    // Makes the socket's folder (mode 0700) unless it exists as a folder of
    // this user that nobody else may enter, removes a stale socket nobody
    // listens on, binds the socket (mode 0600) and starts listening. Only
    // connections whose peer has this process's effective user id are heard;
    // a connection that has not delivered its message connectionDeadline
    // after it was accepted is closed without an answer. Null, with error
    // set, on failure (another instance listening included).
    static std::unique_ptr<InstanceChannelListener> Start(
        const std::string& socketPath, MessageHandler handler, std::string& error, PeerReader peerReader = {},
        std::chrono::milliseconds connectionDeadline = kInstanceConnectionDeadline);
    InstanceChannelListener(const InstanceChannelListener&) = delete;
    InstanceChannelListener& operator=(const InstanceChannelListener&) = delete;
    // Stops listening, waits for the thread and removes the socket.
    ~InstanceChannelListener();

    const std::string& GetPath() const { return mPath; }

private:
    // A connection being served: what it sent so far.
    struct Connection {
        int descriptor;
        std::chrono::steady_clock::time_point deadline;
        std::string received;
    };

    InstanceChannelListener(std::string path, int listenDescriptor, int stopRead, int stopWrite, MessageHandler handler,
                            PeerReader peerReader, std::chrono::milliseconds connectionDeadline);
    void Run();
    // Takes the connections waiting to be accepted, up to kMaxConnections;
    // another user's is refused at once.
    void Accept(std::vector<Connection>& connections);
    // Reads what the connection sent; true once it is done with (answered,
    // refused or gone), when it is to be closed.
    bool Serve(Connection& connection);

    std::string mPath;
    int mListen;
    int mStopRead;
    int mStopWrite;
    MessageHandler mHandler;
    PeerReader mPeerReader;
    std::chrono::milliseconds mConnectionDeadline;
    std::thread mThread;
};

enum class InstanceSendResult {
    // The listener took the text.
    kDelivered,
    // The listener refused it (or this side refused to send it).
    kRefused,
    // Nobody listens at the socket (none there, or a stale one).
    kNoListener,
    // Something listens but did not take the connection, or did not answer,
    // within the time given.
    kNoAnswer,
};

// Sends text (UTF-8) to the instance listening at socketPath and waits up to
// timeout, in all, for the connection and the answer. Text over the limit or
// not UTF-8 is refused here already.
InstanceSendResult SendToInstance(const std::string& socketPath, std::string_view text,
                                  std::chrono::milliseconds timeout = kInstanceAnswerWait);

// Whether an instance listens at socketPath, without handing it anything:
// kDelivered when it takes a connection within timeout (which is closed at
// once), kNoListener or kNoAnswer.
InstanceSendResult ProbeInstance(const std::string& socketPath,
                                 std::chrono::milliseconds timeout = kInstanceAnswerWait);

// Sends one frame as it is: declaredLength as the prefix, then body. For
// tests of what the listener refuses.
InstanceSendResult SendInstanceFrame(const std::string& socketPath, std::uint32_t declaredLength, std::string_view body,
                                     std::chrono::milliseconds timeout = kInstanceAnswerWait);

} // namespace ZEK::Platform
