// One instance per user, with real processes: this test program started
// again with ZEK_SI_ROLE set plays a later start (or a first instance) of the
// program and ends before the tests run.
#include "Platform/SingleInstance.h"

#include "Support/Eventually.h"
#include "Support/ScopedVariable.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Child copies the list to build the environment of
// a role.
extern char** environ;

namespace ZEK::Platform {
namespace {

// Exit codes of the roles.
constexpr int kExitBecameFirst = 10;
// Handing over has no constant of its own: it is exit code 0, so the other outcomes need codes
// that differ from it.
constexpr int kExitBusy = 100;
constexpr int kExitFailed = 101;

// Only the pointer is passed on, so the text counts up to its first zero character.
std::string Utf8(const std::u16string& text)
{
    return ToUtf8(WString(text.c_str()));
}

// Writes straight to descriptor 1, without a stdio buffer, so that the parent sees the line while
// the role is still running. Any failure other than an interrupted call drops the rest of the
// line.
void WriteLine(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(1, text.data() + done, text.size() - done);
        if (count <= 0 && errno != EINTR) {
            return;
        }
        // write may take only part of the text; the next round continues behind what was taken. An
        // interrupted call adds nothing and is tried again.
        done += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
}

// Bytes that arrive are thrown away; only a read of 0, when the write end of the pipe is closed,
// ends the loop.
void WaitForEndOfInput()
{
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) != 0) {
    }
}

// A start of the program as the start-up makes it: the outcome decides the
// exit code; a first instance prints "first", listens when ZEK_SI_LISTEN is
// set (printing each handed-over text) and stays until its input ends.
// ZEK_SI_JOIN "apart" makes a start that never hands over; ZEK_SI_ANSWER_MS
// bounds each attempt to reach the first. The role "linger" only waits for
// the end of its input.
int RunRole()
{
    // ZEK_SI_ROLE has to be set before this is called, because a std::string cannot be made from a
    // null pointer. gRoleRun checks it first.
    if (std::string(std::getenv("ZEK_SI_ROLE")) == "linger") {
        WaitForEndOfInput();
        return 0;
    }
    const char* name = std::getenv("ZEK_SI_NAME");
    const char* text = std::getenv("ZEK_SI_TEXT");
    const char* wait = std::getenv("ZEK_SI_WAIT_MS");
    const char* answer = std::getenv("ZEK_SI_ANSWER_MS");
    const char* join = std::getenv("ZEK_SI_JOIN");
    // Kept outside the block so that the value outlives the instance, which ends at the closing
    // brace before the process exits.
    int code = 0;
    {
        // Without ZEK_SI_WAIT_MS the start does not wait at all; without ZEK_SI_ANSWER_MS the
        // default of the class applies.
        SingleInstance instance(name ? name : "", std::chrono::milliseconds(wait ? std::atoi(wait) : 0),
                                answer ? std::chrono::milliseconds(std::atoi(answer)) : kInstanceAnswerWait);
        // Any value of ZEK_SI_JOIN other than "apart", the empty one included, means handing over.
        switch (instance.TryBecomeFirst(text ? text : "", join && std::string(join) == "apart"
                                                              ? SingleInstance::Join::kStayApart
                                                              : SingleInstance::Join::kHandOver)) {
        case SingleInstance::Outcome::kHandedOver:
            return 0;
        case SingleInstance::Outcome::kBusy:
            std::fprintf(stderr, "%s\n", instance.GetMessage().c_str());
            return kExitBusy;
        case SingleInstance::Outcome::kFailed:
            std::fprintf(stderr, "%s\n", instance.GetMessage().c_str());
            return kExitFailed;
        case SingleInstance::Outcome::kFirst:
            break;
        }
        // Listening comes before the line "first", so a parent that has read that line knows that
        // the channel is already there. Tests that kill the role or send to it depend on this
        // order.
        if (std::getenv("ZEK_SI_LISTEN") &&
            !instance.Listen([](std::u16string handed) { WriteLine("got:" + Utf8(handed)); })) {
            return kExitFailed;
        }
        WriteLine("first");
        // The instance, and with it the lock, lives until the parent closes the pipe or the role
        // is killed.
        WaitForEndOfInput();
        code = kExitBecameFirst;
    }
    return code;
}

// Runs before the tests when this program plays a role.
[[maybe_unused]] const bool gRoleRun = [] {
    // As the initialiser of a global this runs before main, so a role never reaches gtest and no
    // test output mixes with its lines. Globals of other source files may not be initialised yet
    // at this point.
    if (std::getenv("ZEK_SI_ROLE")) {
        const int code = RunRole();
        // _exit neither flushes stdio nor runs destructors of globals, so buffered output has to
        // be written out by hand first.
        std::fflush(nullptr);
        ::_exit(code);
    }
    return false;
}();

// A started role: its input, output and error pipes.
class Child {
public:
    // env: extra variables over this process's environment.
    explicit Child(const std::map<std::string, std::string>& env)
    {
        int in[2];
        int out[2];
        int err[2];
        // Close-on-exec keeps these descriptors out of other children. If a later child inherited
        // the write end of this one's input, CloseInput would not bring the end of input here.
        // After a failure mPid stays -1 and Started() is false.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 clears close-on-exec on the copy, so descriptors 0, 1 and 2 survive the exec while
        // the pipe ends they came from are closed by it.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable(*entry);
            // An inherited variable that env also sets is left out. Two entries of one name would
            // leave it open which of them getenv finds.
            if (!env.contains(variable.substr(0, variable.find('=')))) {
                variables.push_back(variable);
            }
        }
        for (const auto& [key, value] : env) {
            variables.push_back(key + "=" + value);
        }
        std::vector<char*> envp;
        // envp points into the strings of variables, so variables must not change from here until
        // the spawn. The list has to end with a null pointer.
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        // The role is this same program started without arguments; the environment alone tells it
        // what to play.
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        char* argv[] = {self.data(), nullptr};
        // posix_spawn returns the error instead of setting errno, and the pid is unspecified after
        // a failure. It is therefore put back to -1, the value for "not started".
        if (posix_spawn(&mPid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            mPid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The child's ends were closed in this process just above. A write end of the output or
        // error pipe still open here would keep ReadLine and ReadError from ever seeing the end of
        // the stream.
        mIn = in[1];
        mOut = out[0];
        mErr = err[0];
    }
    ~Child()
    {
        CloseInput();
        // A set mStatus means that the process was already reaped and its pid may belong to
        // another one by now. The check of mPid matters as much: kill with -1 would signal every
        // process this user may signal.
        if (mPid > 0 && !mStatus) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        ::close(mOut);
        ::close(mErr);
    }
    // A copy would close the same descriptors and reap the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    // May be called repeatedly: the -1 keeps a second call, such as the one in the destructor,
    // from closing a descriptor number that has been given out again.
    void CloseInput()
    {
        if (mIn >= 0) {
            ::close(mIn);
            mIn = -1;
        }
    }
    // The next line of its output; nothing when it ended or ten seconds
    // passed first.
    std::optional<std::string> ReadLine()
    {
        // One deadline for the whole call, so output that trickles in without a newline cannot
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // The buffer is searched before the pipe is read: one read can bring several lines,
            // and the later ones wait here for the next call.
            const std::size_t end = mBuffer.find('\n');
            if (end != std::string::npos) {
                std::string line = mBuffer.substr(0, end);
                mBuffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry{mOut, POLLIN, 0};
            // poll gives 0 when the time is over and -1 on an error; both end the call without a
            // line.
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[256];
            const ssize_t count = ::read(mOut, chunk, sizeof chunk);
            // At the end of the stream a last piece without a newline is not returned as a line.
            // It stays in mBuffer.
            if (count <= 0) {
                return std::nullopt;
            }
            mBuffer.append(chunk, static_cast<std::size_t>(count));
        }
    }
    // Its exit code once it ended (-1 for a signal); nothing when it still
    // runs after ten seconds.
    std::optional<int> Wait()
    {
        // A process can be reaped only once, so its status is kept and a later call returns it
        // without asking again. WNOHANG makes waitpid return 0 while the role still runs, and the
        // check is repeated.
        if (!mStatus && !ZEK::Test::Eventually([this] {
                int status = 0;
                if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                }
                return mStatus.has_value();
            })) {
            return std::nullopt;
        }
        return mStatus;
    }
    // Its standard error, read to the end once it ended.
    std::string ReadError()
    {
        // read blocks while the role holds its error pipe open, so this belongs after Wait() has
        // returned a code.
        std::string text;
        char chunk[256];
        ssize_t count;
        while ((count = ::read(mErr, chunk, sizeof chunk)) > 0) {
            text.append(chunk, static_cast<std::size_t>(count));
        }
        return text;
    }

private:
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    int mErr = -1;
    std::string mBuffer;
    // Empty until the process has been reaped; the destructor uses it to decide whether there is
    // something left to kill.
    std::optional<int> mStatus;
};

// Points XDG_RUNTIME_DIR at a folder of its own for each test, which keeps the locks of the tests
// apart from one another. Started roles copy the environment and so meet the instance of the test
// process in the same folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path of a Unix socket has to fit into sun_path, 108 bytes on Linux. A short folder
        // leaves room for the names below it.
        char folder[] = "/tmp/zek-single-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        mRuntime = folder;
        mRuntimeVariable.emplace("XDG_RUNTIME_DIR", mRuntime);
    }
    void TearDown() override
    {
        mRuntimeVariable.reset();
        std::filesystem::remove_all(mRuntime);
    }

    // A start of the role; extra: more of its variables.
    std::unique_ptr<Child> Start(std::string text, std::chrono::milliseconds wait, bool listen = false,
                                 const std::map<std::string, std::string>& extra = {})
    {
        // For the role variable any value but "linger" plays a start of the program.
        std::map<std::string, std::string> env{{"ZEK_SI_ROLE", "1"},
                                               {"ZEK_SI_NAME", kName},
                                               {"ZEK_SI_TEXT", std::move(text)},
                                               {"ZEK_SI_WAIT_MS", std::to_string(wait.count())}};
        if (listen) {
            env["ZEK_SI_LISTEN"] = "1";
        }
        // insert leaves existing keys as they are, so extra can add variables but cannot replace
        // those set above.
        env.insert(extra.begin(), extra.end());
        auto child = std::make_unique<Child>(env);
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns the child.
        EXPECT_TRUE(child->Started());
        return child;
    }

    // What the first instance of this process heard.
    std::vector<std::string> Heard()
    {
        std::lock_guard<std::mutex> lock(mHeardLock);
        return mHeard;
    }
    // The handler keeps a pointer to the fixture. The listening instances are locals of the test
    // bodies, so they end before it does.
    InstanceChannelListener::MessageHandler Recorder()
    {
        return [this](std::u16string text) {
            std::lock_guard<std::mutex> lock(mHeardLock);
            mHeard.push_back(Utf8(text));
        };
    }

    static constexpr const char* kName = "ZEK_Test_Updater";
    // Longer than the ten seconds Child::Wait() allows. A start with this wait that ended only
    // when the wait ran out would therefore fail its test.
    static constexpr std::chrono::milliseconds kLong{20000};
    std::string mRuntime;
    std::optional<Testing::ScopedVariable> mRuntimeVariable;
    std::mutex mHeardLock;
    std::vector<std::string> mHeard;
};

TEST_F(SingleInstanceTest, TheFirstStartHoldsAPrivateLockAndALaterStartHandsItsCommandLineOver)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    // Asking again on the instance that holds the lock confirms it instead of running into its own
    // lock.
    EXPECT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst);
    struct stat info{};
    ASSERT_EQ(::stat(first.GetLockPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((mRuntime + "/" + kName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(first.Listen(Recorder())) << first.GetMessage();

    // The first text has a two-byte and a four-byte UTF-8 character. The second of them needs a
    // surrogate pair in the UTF-16 that the handler receives.
    const struct {
        std::string sent;
        std::string heard;
    } cases[] = {
        {"/opt/updater -FILE \"/tmp/f\xC3\xBC r.bin\" \xF0\x9F\x98\x80",
         "/opt/updater -FILE \"/tmp/f\xC3\xBC r.bin\" \xF0\x9F\x98\x80"},
        // Not UTF-8, or too long: the first instance only comes to the front.
        {"/opt/updater /tmp/\xFF.bin", ""},
        {std::string(kInstanceMessageLimit + 1, 'a'), ""},
    };
    for (const auto& c : cases) {
        const auto second = Start(c.sent, kLong);
        EXPECT_EQ(second->Wait(), 0) << second->ReadError();
        // An empty text is recorded as an entry too, so this also ends for the two cases that are
        // heard as "".
        ASSERT_TRUE(ZEK::Test::Eventually([&] { return !Heard().empty(); }));
        EXPECT_EQ(Heard().back(), c.heard);
        // Heard() takes the same lock, which is not recursive, so it must not be called between
        // here and the end of the round.
        std::lock_guard<std::mutex> lock(mHeardLock);
        mHeard.clear();
    }
    EXPECT_TRUE(first.IsFirst());
}

TEST_F(SingleInstanceTest, ALaterStartEndsBusyWhileTheFirstHoldsTheLockWithoutAWindow)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater -SILENT"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    constexpr std::chrono::milliseconds kWait{300};
    const auto started = std::chrono::steady_clock::now();
    const auto second = Start("updater", kWait);
    EXPECT_EQ(second->Wait(), kExitBusy);
    // The clock started before the process did, so its start-up counts as well. The bound catches
    // a start that gives up at once instead of using its 300 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - started, kWait);
    const std::string error = second->ReadError();
    EXPECT_NE(error.find("Another instance of ZEK_Test_Updater is running without a window"), std::string::npos)
        << error;
    // The first keeps its lock: a start after that is busy as well.
    SingleInstance third(kName, std::chrono::milliseconds(0));
    // Both instances are in this process, so the lock has to exclude them from each other as well.
    // A lock owned by the process as a whole, such as one set with F_SETLK, would let the third
    // in.
    EXPECT_EQ(third.TryBecomeFirst("updater"), SingleInstance::Outcome::kBusy);
    EXPECT_FALSE(third.GetMessage().empty());
    EXPECT_FALSE(third.Listen(Recorder()));
}

TEST_F(SingleInstanceTest, TheMessagesNameTheProductWhileTheFilesKeepTheApplicationName)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater -SILENT"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    SingleInstance later(kName, "Device Updater", std::chrono::milliseconds(0));
    // The same path for both is what makes the later instance meet the lock of the first, although
    // their product names differ.
    EXPECT_EQ(later.GetLockPath(), first.GetLockPath());
    EXPECT_EQ(later.TryBecomeFirst("updater"), SingleInstance::Outcome::kBusy);
    EXPECT_TRUE(later.GetMessage().starts_with("Another instance of Device Updater is running without a window"))
        << later.GetMessage();
    EXPECT_EQ(later.GetMessage().find(kName), std::string::npos) << later.GetMessage();

    // Without a private folder for the lock the guard cannot be made.
    const std::string elsewhere = mRuntime + "/elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    ::mkdir((elsewhere + "/" + kName).c_str(), 0755);
    // The folder for the application has mode 0755 here, which lets others in. The first instance
    // still holds its lock, but in the other runtime folder, so the outcome is a failure and not
    // busy.
    const Testing::ScopedVariable otherRuntime("XDG_RUNTIME_DIR", elsewhere);
    SingleInstance unguarded(kName, "Device Updater", std::chrono::milliseconds(0));
    EXPECT_EQ(unguarded.TryBecomeFirst("updater"), SingleInstance::Outcome::kFailed);
    EXPECT_TRUE(unguarded.GetMessage().starts_with("Cannot make sure that only one instance of Device Updater runs: "))
        << unguarded.GetMessage();
}

TEST_F(SingleInstanceTest, AWaitingStartHandsOverOnceTheFirstListens)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    // Nothing listens yet. Whether the role makes its first attempt before or after the Listen
    // below, its long wait has to carry it to the handover.
    const auto second = Start("updater -x", kLong);
    ASSERT_TRUE(first.Listen(Recorder())) << first.GetMessage();
    EXPECT_EQ(second->Wait(), 0) << second->ReadError();
    EXPECT_EQ(Heard(), std::vector<std::string>{"updater -x"});
}

TEST_F(SingleInstanceTest, AWaitingStartBecomesFirstWhenTheFirstEnds)
{
    auto first = std::make_unique<SingleInstance>(kName);
    ASSERT_EQ(first->TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first->GetMessage();
    const auto second = Start("updater", kLong);
    // Destroying the instance releases the lock while the second start is waiting for it.
    first.reset();
    EXPECT_EQ(second->ReadLine(), "first");
    // Having become first, the role stays until its input ends; without this Wait() would run into
    // its time limit.
    second->CloseInput();
    EXPECT_EQ(second->Wait(), kExitBecameFirst);
}

TEST_F(SingleInstanceTest, AKilledFirstInstanceLeavesNoLockAndItsStaleChannelIsReplaced)
{
    const auto first = Start("updater", std::chrono::milliseconds(0), true);
    ASSERT_EQ(first->ReadLine(), "first");
    ASSERT_EQ(::kill(first->Pid(), SIGKILL), 0);
    // Waiting for the end comes first because the next instance has no wait: a process that has
    // ended no longer holds any descriptor, and so no lock. Wait() gives -1 for an end by signal.
    EXPECT_EQ(first->Wait(), -1);

    SingleInstance next(kName, std::chrono::milliseconds(0));
    ASSERT_EQ(next.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << next.GetMessage();
    ASSERT_TRUE(next.Listen(Recorder())) << next.GetMessage();
    const auto later = Start("updater -y", kLong);
    EXPECT_EQ(later->Wait(), 0) << later->ReadError();
    EXPECT_EQ(Heard(), std::vector<std::string>{"updater -y"});
}

TEST_F(SingleInstanceTest, AProgramTheFirstInstanceStartedDoesNotKeepTheLock)
{
    auto first = std::make_unique<SingleInstance>(kName);
    ASSERT_EQ(first->TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first->GetMessage();
    // Started while the lock is held, it outlives the instance.
    Child started(std::map<std::string, std::string>{{"ZEK_SI_ROLE", "linger"}});
    ASSERT_TRUE(started.Started());
    // The started role still runs, as its input is open. Had it inherited the descriptor of the
    // lock, the lock could live on in it and the next instance, which does not wait, would end
    // busy.
    first.reset();
    SingleInstance next(kName, std::chrono::milliseconds(0));
    EXPECT_EQ(next.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << next.GetMessage();
}

TEST_F(SingleInstanceTest, ConcurrentStartsMakeExactlyOneFirstInstance)
{
    constexpr int kStarts = 6;
    std::vector<std::unique_ptr<Child>> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(Start("updater", std::chrono::milliseconds(0)));
    }
    int firsts = 0;
    int busy = 0;
    for (const auto& start : starts) {
        // The busy ones end at once; the first waits for its input.
        const std::optional<std::string> line = start->ReadLine();
        // A busy start prints nothing to its output, so ReadLine returns no value and the
        // comparison is false.
        if (line == "first") {
            ++firsts;
        } else {
            EXPECT_EQ(start->Wait(), kExitBusy) << start->ReadError();
            ++busy;
        }
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(busy, kStarts - 1);
    for (const auto& start : starts) {
        // Inputs are closed only after all starts are counted. If the first ended earlier, its
        // lock would be free and a slow start could become first as well.
        start->CloseInput();
    }
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheInstanceLivesInAPrivateFolderOfTheTemporaryFolder)
{
    // Runs under sudo, cron or a service have no runtime folder of their own.
    const std::string folder = mRuntime + "/" + kName + "-" + std::to_string(::geteuid());
    const Testing::ScopedVariable temporary("TMPDIR", mRuntime);
    // A relative path counts as no runtime folder, just like an unset variable.
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), std::optional<std::string>("run")}) {
        SCOPED_TRACE(runtime.value_or("no XDG_RUNTIME_DIR"));
        const Testing::ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime);
        {
            // The block ends this instance before the next round, which uses the same folder and
            // needs the lock again.
            SingleInstance first(kName);
            ASSERT_EQ(first.TryBecomeFirst("updater -SILENT"), SingleInstance::Outcome::kFirst) << first.GetMessage();
            EXPECT_EQ(first.GetLockPath(), folder + "/lock");
            struct stat info{};
            // lstat looks at the entry itself, so a link to a folder would not pass for a folder.
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(info.st_uid, ::geteuid());

            // Later starts of the same user, in this process or another, are
            // kept apart by it.
            SingleInstance second(kName, std::chrono::milliseconds(0));
            EXPECT_EQ(second.TryBecomeFirst("updater -SILENT"), SingleInstance::Outcome::kBusy);
            const auto apart =
                Start("updater -SILENT", std::chrono::milliseconds(0), false, {{"ZEK_SI_JOIN", "apart"}});
            EXPECT_EQ(apart->Wait(), kExitBusy) << apart->ReadError();
            ASSERT_TRUE(first.Listen(Recorder())) << first.GetMessage();
            // The role inherits TMPDIR and the changed XDG_RUNTIME_DIR, and so has to find the
            // same folder and channel.
            const auto later = Start("updater -z", kLong);
            EXPECT_EQ(later->Wait(), 0) << later->ReadError();
            EXPECT_EQ(Heard(), std::vector<std::string>{"updater -z"});
        }
        std::lock_guard<std::mutex> lock(mHeardLock);
        mHeard.clear();
    }
}

TEST_F(SingleInstanceTest, NoPrivatePlaceForTheLockIsAFailureThatSaysWhy)
{
    const std::string runtimeFolder = mRuntime + "/" + kName;
    // Without a runtime folder the folder lies in the temporary folder, where
    // anybody may have made one of its name beforehand.
    const std::string temporaryFolder = mRuntime + "/" + kName + "-" + std::to_string(::geteuid());
    // Both places lie below the folder of the fixture, so nothing is prepared in the real
    // temporary folder.
    const Testing::ScopedVariable temporary("TMPDIR", mRuntime);
    const std::string elsewhere = mRuntime + "/elsewhere";
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> prepare;
        // Part of the message that has to name this very cause.
        const char* says;
        // Makes a folder of another user: only root can.
        bool needsRoot = false;
    } cases[] = {
        {"a folder others may enter", [](const std::string& folder) { ::mkdir(folder.c_str(), 0777); }, "not private"},
        {"a link to a private folder",
         [&](const std::string& folder) {
             ::mkdir(elsewhere.c_str(), 0700);
             ::symlink(elsewhere.c_str(), folder.c_str());
         },
         "is not a folder"},
        {"a file in place of the folder",
         [](const std::string& folder) { ::close(::open(folder.c_str(), O_CREAT | O_WRONLY, 0600)); },
         "is not a folder"},
        {"a private folder of another user",
         [](const std::string& folder) {
             ::mkdir(folder.c_str(), 0700);
             EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         "not private", true},
        {"a link in place of the lock",
         [](const std::string& folder) {
             ::mkdir(folder.c_str(), 0700);
             ::symlink("/tmp/elsewhere", (folder + "/lock").c_str());
         },
         "cannot open the lock file"},
        {"a lock file others may read",
         [](const std::string& folder) {
             ::mkdir(folder.c_str(), 0700);
             // The umask can only remove bits from the mode given to open, so the mode is set by
             // fchmod afterwards to be exactly 0644.
             const int file = ::open((folder + "/lock").c_str(), O_CREAT | O_WRONLY, 0600);
             ::fchmod(file, 0644);
             ::close(file);
         },
         "not a private file"},
    };
    // Every case is tried in both places, as the lock folder has to meet the same conditions in
    // each.
    for (const bool withRuntime : {true, false}) {
        const std::string& folder = withRuntime ? runtimeFolder : temporaryFolder;
        const Testing::ScopedVariable runtime("XDG_RUNTIME_DIR",
                                              withRuntime ? std::optional<std::string>(mRuntime) : std::nullopt);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + folder);
            // Changing the owner to another user needs root; otherwise this case is passed over
            // and the rest still run.
            if (c.needsRoot && ::geteuid() != 0) {
                continue;
            }
            c.prepare(folder);
            SingleInstance instance(kName, std::chrono::milliseconds(0));
            EXPECT_EQ(instance.TryBecomeFirst("updater"), SingleInstance::Outcome::kFailed);
            EXPECT_NE(instance.GetMessage().find(c.says), std::string::npos) << instance.GetMessage();
            EXPECT_FALSE(instance.IsFirst());
            EXPECT_FALSE(instance.Listen(Recorder()));
            // Nothing of this instance went into a place it does not trust.
            EXPECT_FALSE(std::filesystem::exists(elsewhere + "/lock"));
            EXPECT_FALSE(std::filesystem::exists(elsewhere + "/instance"));
            // When the folder is a link, this removes the link and not its target, so elsewhere is
            // removed separately. Each case then starts with neither of them there.
            std::filesystem::remove_all(folder);
            std::filesystem::remove_all(elsewhere);
        }
    }
}

// A socket of this user at path: connected (waiting up to ten seconds while
// the listener's queue is full), or listening and never accepting.
int OpenSocket(const std::string& path, bool listen)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most 107 of the 108 bytes on Linux are filled, so the zeroed address keeps a terminating
    // zero.
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof address.sun_path - 1));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On Linux the send timeout also bounds connect, so it has to be set before the connection is
    // tried.
    const timeval bound{10, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    // The kernel completes connections into the queue of a listening socket without any accept. A
    // peer of this socket gets connected and then hears nothing.
    const bool done = listen ? ::bind(descriptor, raw, sizeof address) == 0 && ::listen(descriptor, 8) == 0
                             : ::connect(descriptor, raw, sizeof address) == 0;
    // -1 stands for any failure. On success the caller owns the descriptor and has to close it.
    if (!done) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

TEST_F(SingleInstanceTest, IdleConnectionsHoldUpNoLaterStart)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    // Connections may idle far longer than this test runs.
    ASSERT_TRUE(first.Listen(Recorder(), std::chrono::hours(1))) << first.GetMessage();
    std::string error;
    const std::string channel = GetInstanceChannelPath(kName, error);
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        // A failed connection is stored as -1 and only noticed in the loop at the end.
        idle.push_back(OpenSocket(channel, false));
    }
    const auto second = Start("updater -z", kLong);
    EXPECT_EQ(second->Wait(), 0) << second->ReadError();
    EXPECT_EQ(Heard(), std::vector<std::string>{"updater -z"});
    // It went through while all of them were still open.
    for (const int descriptor : idle) {
        // A zero timeout asks for the state right now. A connection closed by the listener would
        // be readable and give 1. The descriptor needs its own check because poll ignores negative
        // ones and gives 0 for them.
        pollfd entry{descriptor, POLLIN, 0};
        EXPECT_GE(descriptor, 0);
        EXPECT_EQ(::poll(&entry, 1, 0), 0) << "an idle connection was closed";
        ::close(descriptor);
    }
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNothingIsClosedAtItsDeadline)
{
    SingleInstance first(kName);
    ASSERT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first.GetMessage();
    // The deadline of 50 ms is far below the ten seconds the poll below allows for noticing the
    // close.
    ASSERT_TRUE(first.Listen(Recorder(), std::chrono::milliseconds(50))) << first.GetMessage();
    std::string error;
    const int idle = OpenSocket(GetInstanceChannelPath(kName, error), false);
    ASSERT_GE(idle, 0);
    // Closed without an answer: the end of its stream comes, and nothing before it.
    pollfd entry{idle, POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    char byte = 0;
    // recv gives 0 at the end of the stream; a byte sent as an answer would give 1.
    EXPECT_EQ(::recv(idle, &byte, 1, 0), 0);
    ::close(idle);
    // The listener goes on hearing later starts.
    const auto second = Start("updater -w", kLong);
    EXPECT_EQ(second->Wait(), 0) << second->ReadError();
    EXPECT_EQ(Heard(), std::vector<std::string>{"updater -w"});
}

TEST_F(SingleInstanceTest, ALaterStartSaysWhyItCannotHandOver)
{
    const struct {
        const char* what;
        // A listening first instance, or a socket that takes no connection.
        bool listens;
        // An empty value means handing over, as RunRole treats only "apart" differently.
        const char* join;
        const char* says;
    } cases[] = {
        {"an unattended start beside a window", true, "apart", "is running with its window open"},
        {"a first instance that takes no connection", false, "", "does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance first(kName);
        ASSERT_EQ(first.TryBecomeFirst("updater"), SingleInstance::Outcome::kFirst) << first.GetMessage();
        std::string error;
        const std::string channel = GetInstanceChannelPath(kName, error);
        int stuck = -1;
        if (c.listens) {
            ASSERT_TRUE(first.Listen(Recorder())) << first.GetMessage();
        } else {
            // Takes the place of the listener at the channel path, while the first instance holds
            // the lock without listening.
            stuck = OpenSocket(channel, true);
            ASSERT_GE(stuck, 0);
        }
        // Long busy waits: each ends at its answer, not at the wait.
        const auto second =
            Start("updater -SILENT", kLong, false, {{"ZEK_SI_JOIN", c.join}, {"ZEK_SI_ANSWER_MS", "300"}});
        EXPECT_EQ(second->Wait(), kExitBusy);
        const std::string said = second->ReadError();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // These words belong to the message for a first instance that does not listen, so they
        // would show that the cause was mistaken.
        EXPECT_EQ(said.find("without a window"), std::string::npos) << said;
        EXPECT_TRUE(Heard().empty());
        // Closing a Unix socket leaves its file behind, so the path has to be removed as well.
        if (stuck >= 0) {
            ::close(stuck);
            ::unlink(channel.c_str());
        }
    }
}

} // namespace
} // namespace ZEK::Platform
