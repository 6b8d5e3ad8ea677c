/*
 * Tests the services that reach outside the program: opening targets with the shell, running child
 * processes, asking for files through a dialog program, and handing messages to a running instance
 * over a socket. Dialog tests swap in a runner that applies to the whole process and must reset it
 * with nullptr. The child and channel fixtures each work in a temporary folder, and their tests
 * avoid fixed waits: a FIFO holds a child until the test opens it, and the answer to a sender
 * tells when its message was handled.
 */
#include "Platform/FileDialog.h"
#include "Platform/InstanceChannel.h"
#include "Platform/Process.h"
#include "Platform/Shell.h"
#include "Support/ScopedVariable.h"
#include "Support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ZEK::Platform {
namespace {

TEST(ShellOpen, AcceptsOnlyWebAddressesAndExistingAbsolutePaths)
{
    struct Case {
        std::string target;
        bool accepted;
    };
    // The check returns an empty text for an accepted target and a reason otherwise. The scheme is
    // matched without regard to case and needs something after its slashes. Control characters are
    // refused anywhere, also U+0085, which is the two bytes C2 85 in UTF-8. A leading dash is
    // refused because an opener could take it for an option.
    const Case cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"/", true},
        {"/proc/self/status", true},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"-x", false},
        {"--help", false},
        {"relative/path", false},
        {"", false},
        {"http://example.org/\nx", false},
        {"http://example.org/\x1b", false},
        {"http://example.org/\xC2\x85", false},
        {"/no/such/file/anywhere", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckShellOpenTarget(c.target).empty(), c.accepted) << c.target;
    }
}

TEST(ShellOpen, ReapsTheOpenerAndReturnsItsFailure)
{
    // The second argument names the opener. The standard programs true and false ignore their
    // arguments and exit with 0 and 1, which gives a success and a failure without opening
    // anything.
    EXPECT_TRUE(OpenWithShell("/", "true").opened);
    const ShellOpenResult failed = OpenWithShell("/", "false");
    EXPECT_FALSE(failed.opened);
    EXPECT_NE(failed.error.find("exit status 1"), std::string::npos) << failed.error;
    const ShellOpenResult missing = OpenWithShell("/", "zek-no-such-opener");
    EXPECT_FALSE(missing.opened);
    EXPECT_NE(missing.error.find("not found"), std::string::npos) << missing.error;
    // A refused target never starts the opener.
    EXPECT_NE(OpenWithShell("-x", "true").error.find("\"-\""), std::string::npos);
}

TEST(RunProcess, PassesArgumentsUnchangedWithoutAShell)
{
    RunOptions options;
    options.captureOutput = true;
    // printf repeats its format for each remaining argument, so every one comes back followed by a
    // bar. A shell would have expanded $HOME and the star and ended the command at the semicolon.
    const ProcessResult run = RunProcess({"printf", "%s|", "a b", "$HOME", ";x", "*"}, options);
    ASSERT_TRUE(run.Succeeded()) << run.error;
    EXPECT_EQ(run.output, "a b|$HOME|;x|*|");
}

// Answers each dialog with the scripted result and keeps the arguments.
class ScriptedRunner : public IFileDialogRunner {
public:
    ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        seen = arguments;
        return answer;
    }
    std::vector<std::string> seen;
    // Set by the test before each dialog; Run returns it without starting a program.
    ProcessResult answer;
};

TEST(FileDialog, ArgumentVectorsCarryEveryTextAsAnOptionValue)
{
    FileDialogRequest open;
    // The title starts with a dash on purpose: joined to its option by an equals sign, it cannot
    // be read as an option itself.
    open.title = "-Choose";
    // The folder gets a slash at its end in the expected argument, which makes the dialog open
    // inside it instead of proposing "My Files" as a name.
    open.initialFolder = "/home/u/My Files";
    open.filters = {{"Text (*.txt)", {"*.txt", "*.ts8"}}, {"All Files (*.*)", {"*.*"}}};
    // The window id is passed in decimal: 0x3A00007 is 60817415.
    open.ownerWindow = 0x3A00007;
    EXPECT_EQ(BuildFileDialogArguments(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--attach=60817415", "--title=-Choose",
                                        "--filename=/home/u/My Files/", "--file-filter=Text (*.txt) | *.txt *.ts8",
                                        "--file-filter=All Files (*.*) | *.*"}));
    // A save dialog leaves the question about a file that is there to its
    // caller (the program's own would have Replace on the keyboard).
    FileDialogRequest save;
    save.save = true;
    // This folder already ends in a slash, so none is added before the proposed name.
    save.initialFolder = "/home/u/";
    save.proposedName = "Untitled";
    EXPECT_EQ(BuildFileDialogArguments(save),
              (std::vector<std::string>{"zenity", "--file-selection", "--save", "--filename=/home/u/Untitled"}));
    FileDialogRequest multiple;
    // The separator is two slashes because a line feed may be part of a name, while a path in its
    // plain form never has two slashes in a row.
    multiple.multiple = true;
    EXPECT_EQ(BuildFileDialogArguments(multiple),
              (std::vector<std::string>{"zenity", "--file-selection", "--multiple", "--separator=//"}));
}

TEST(FileDialog, ScriptedAnswers)
{
    auto runner = std::make_shared<ScriptedRunner>();
    SetFileDialogRunner(runner);
    struct Case {
        ProcessResult::Status status;
        int exitCode;
        std::string output;
        bool multiple;
        FileDialogAnswer::Status expected;
        std::vector<std::string> paths;
    };
    // In the row with three paths, the last line feed is dropped first. The rest is split at each
    // pair of slashes, so "/a/1\n" + "//" + "/a/2" + "//" + "/a/3\n" gives three paths, and the
    // third slash of each run starts the next path. Without the multiple flag the whole answer is
    // one path. An answer that is empty after the cut counts as cancelled, just like exit code 1.
    const Case cases[] = {
        {ProcessResult::Status::kExited, 0, "/a/b c.txt\n", false, FileDialogAnswer::Status::kChosen, {"/a/b c.txt"}},
        // Only the program's final line end goes: a name may hold line feeds,
        // also at its end, and is never cut at one.
        {ProcessResult::Status::kExited,
         0,
         "/a/1.bin\nchosen.bin\n",
         false,
         FileDialogAnswer::Status::kChosen,
         {"/a/1.bin\nchosen.bin"}},
        {ProcessResult::Status::kExited, 0, "/a/\n\n", false, FileDialogAnswer::Status::kChosen, {"/a/\n"}},
        {ProcessResult::Status::kExited, 0, "/a/b", false, FileDialogAnswer::Status::kChosen, {"/a/b"}},
        {ProcessResult::Status::kExited, 0, "\n", false, FileDialogAnswer::Status::kCancelled, {}},
        // A multiple selection is split at its separator only.
        {ProcessResult::Status::kExited,
         0,
         "/a/1\n///a/2///a/3\n\n",
         true,
         FileDialogAnswer::Status::kChosen,
         {"/a/1\n", "/a/2", "/a/3\n"}},
        {ProcessResult::Status::kExited, 0, "/a/1\n/a/2\n", true, FileDialogAnswer::Status::kChosen, {"/a/1\n/a/2"}},
        {ProcessResult::Status::kExited, 1, "", false, FileDialogAnswer::Status::kCancelled, {}},
        {ProcessResult::Status::kExited, 5, "", false, FileDialogAnswer::Status::kError, {}},
        {ProcessResult::Status::kSignalled, 9, "", false, FileDialogAnswer::Status::kError, {}},
        // zenity answers "(null)" for a name it cannot give: no path, never
        // a name in the working folder; neither is any other relative answer.
        {ProcessResult::Status::kExited, 0, "(null)\n", false, FileDialogAnswer::Status::kError, {}},
        {ProcessResult::Status::kExited, 0, "a/b.bin\n", false, FileDialogAnswer::Status::kError, {}},
        {ProcessResult::Status::kExited, 0, "/a/1//(null)\n", true, FileDialogAnswer::Status::kError, {}},
    };
    for (const Case& c : cases) {
        runner->answer = ProcessResult{c.status, c.exitCode, c.output, {}};
        FileDialogRequest request;
        request.multiple = c.multiple;
        const FileDialogAnswer answer = RunFileDialog(request);
        EXPECT_EQ(answer.status, c.expected) << c.output << c.exitCode;
        EXPECT_EQ(answer.paths, c.paths) << c.output;
        // Only an answer with a non-absolute path is one without a path.
        const bool noPath = c.status == ProcessResult::Status::kExited && c.exitCode == 0 &&
                            c.expected == FileDialogAnswer::Status::kError;
        // Exit code 5 and the signal are errors too, but there the program gave no answer at all,
        // so they must not report this failure.
        EXPECT_EQ(answer.failure == FileDialogAnswer::Failure::kPathNotGiven, noPath) << c.output;
    }
    // The runner is shared by the process; left in place, it would answer the dialogs of later
    // tests.
    SetFileDialogRunner(nullptr);
}

TEST(FileDialog, MissingDialogProgramIsAClearError)
{
    SetFileDialogRunner(std::make_shared<SystemFileDialogRunner>("zek-no-such-dialog"));
    const FileDialogAnswer answer = RunFileDialog(FileDialogRequest());
    // Started without waiting, it has ended at once with the same error.
    ProcessResult started;
    // The result is copied into started, because the object that StartFileDialog returns is gone
    // at the end of this statement.
    EXPECT_TRUE(StartFileDialog(FileDialogRequest())->Poll(started));
    SetFileDialogRunner(nullptr);
    // Both ways of asking, the waiting call and start, poll and read, must lead to the same
    // message.
    for (const FileDialogAnswer& a : {answer, ReadFileDialogAnswer(started)}) {
        EXPECT_EQ(a.status, FileDialogAnswer::Status::kError);
        EXPECT_NE(a.error.find("no file dialog program is installed"), std::string::npos) << a.error;
    }
}

// A child blocked on a FIFO of its own folder until the test opens it.
class ChildProcessTest : public ZEK::Testing::TempFolderTest {
protected:
    ChildProcessTest() : TempFolderTest("zek-child") {}
    void SetUp() override
    {
        // The base class has to come first, as mkfifo needs the folder to exist.
        TempFolderTest::SetUp();
        mFifo = Path("fifo");
        ASSERT_EQ(::mkfifo(mFifo.c_str(), 0600), 0);
    }
    // Polls until the child ends; false when it is still running at a
    // deadline that only bounds a fault.
    static bool PollUntilEnded(ChildProcess& child)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!child.Poll()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // The short pause keeps the loop from using a whole processor while the child works.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::string mFifo;
};

TEST_F(ChildProcessTest, IsLookedAtWithoutWaitingAndKeepsItsOutput)
{
    // Prints a line, then copies the FIFO, whose opening blocks until the
    // test opens it too.
    ChildProcess child({"sh", "-c", "printf 'first\\n'; cat \"$0\"; exit 3", mFifo}, true);
    ASSERT_FALSE(child.HasEnded()) << child.GetResult().error;
    // No one has opened the FIFO for writing yet, so cat still waits and the child cannot have
    // ended, however slow or fast the machine is.
    EXPECT_FALSE(child.Poll());
    EXPECT_FALSE(child.Poll());
    {
        // Opening for writing waits until cat opens the other end. Leaving the block closes the
        // stream, which gives cat its end of file and lets the shell go on to exit 3; without
        // that, the polling below would run to its deadline.
        std::ofstream fifo(mFifo);
        fifo << "second\n";
    }
    ASSERT_TRUE(PollUntilEnded(child));
    EXPECT_EQ(child.GetResult().status, ProcessResult::Status::kExited);
    EXPECT_EQ(child.GetResult().exitCode, 3);
    EXPECT_EQ(child.GetResult().output, "first\nsecond\n");
}

TEST_F(ChildProcessTest, AKilledChildIsReapedAndCountsAsSignalled)
{
    ChildProcess child({"cat", mFifo}, true);
    ASSERT_FALSE(child.HasEnded()) << child.GetResult().error;
    EXPECT_FALSE(child.Poll());
    child.Kill();
    // Kill has already collected the child when it returns, so no polling is needed before the
    // result is read.
    EXPECT_TRUE(child.HasEnded());
    EXPECT_TRUE(child.Poll());
    EXPECT_EQ(child.GetResult().status, ProcessResult::Status::kSignalled);
    // For a child ended by a signal, exitCode holds the number of the signal.
    EXPECT_EQ(child.GetResult().exitCode, SIGKILL);
}

TEST_F(ChildProcessTest, AProgramThatCannotStartHasEndedAtOnce)
{
    ChildProcess child({"zek-no-such-program"}, true);
    // A failed start counts as an end, so a caller that loops until Poll returns true does not
    // wait forever.
    EXPECT_TRUE(child.HasEnded());
    EXPECT_TRUE(child.Poll());
    EXPECT_EQ(child.GetResult().status, ProcessResult::Status::kNotStarted);
    EXPECT_NE(child.GetResult().error.find("not found"), std::string::npos) << child.GetResult().error;
}

// A listener in a fresh folder that collects what it is handed.
class InstanceChannelTest : public ZEK::Testing::TempFolderTest {
protected:
    InstanceChannelTest() : TempFolderTest("zek-channel") {}
    void SetUp() override
    {
        TempFolderTest::SetUp();
        mPath = Path("app/instance");
    }
    void TearDown() override
    {
        // The listener goes first, because its handler uses mLock and mReceived. Both are declared
        // after mListener and would otherwise be destroyed before it. Its socket also lies in the
        // folder that the base class looks after.
        mListener.reset();
        TempFolderTest::TearDown();
    }
    // Tests that judge the peer pass a reader of their own, which stands between the socket and
    // the listener's decision.
    void Start(InstanceChannelListener::PeerReader reader = {})
    {
        std::string error;
        mListener = InstanceChannelListener::Start(
            mPath,
            [this](std::u16string text) {
                // The sending call in a test waits for the answer, so the handler runs on another
                // thread and the list needs the lock.
                std::lock_guard<std::mutex> lock(mLock);
                mReceived.push_back(std::move(text));
            },
            error, std::move(reader));
        ASSERT_TRUE(mListener) << error;
    }
    std::vector<std::u16string> Received()
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Returns a copy made under the lock, so a test can look through it while the listener
        // goes on.
        return mReceived;
    }

    // The fixture does not create the folder "app"; the listener has to do that itself, with the
    // right mode.
    std::string mPath;
    std::unique_ptr<InstanceChannelListener> mListener;
    std::mutex mLock;
    std::vector<std::u16string> mReceived;
};

TEST_F(InstanceChannelTest, FolderAndSocketArePrivate)
{
    Start();
    struct stat info{};
    // lstat does not follow links, so a link in place of the folder or the socket would show as a
    // link and fail the checks.
    ASSERT_EQ(::lstat(Path("app").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(mPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    // A second listener on the same socket is refused.
    std::string error;
    // The listener from Start still holds the socket. No handler is needed here, because no
    // message can arrive at a listener that is refused.
    EXPECT_FALSE(InstanceChannelListener::Start(mPath, nullptr, error));
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;
}

TEST_F(InstanceChannelTest, OpenFolderIsRefused)
{
    // The umask can take bits away from the mode given to mkdir, so chmod then sets 0755 outright.
    // An existing folder that others can enter is refused, not tightened.
    ASSERT_EQ(::mkdir(Path("app").c_str(), 0755), 0);
    ::chmod(Path("app").c_str(), 0755);
    std::string error;
    EXPECT_FALSE(InstanceChannelListener::Start(mPath, nullptr, error));
    EXPECT_NE(error.find("not private"), std::string::npos) << error;
}

TEST_F(InstanceChannelTest, MessagesAreDeliveredOrRefused)
{
    Start();
    // The text is UTF-8 and arrives as UTF-16: the three bytes of the euro sign become one unit,
    // and the four bytes of the last character become a surrogate pair.
    const std::string text = "--open /tmp/a b \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(SendToInstance(mPath, text), InstanceSendResult::kDelivered);
    // A zero inside the text is text, not its end.
    EXPECT_EQ(SendInstanceFrame(mPath, 3, std::string("a\0b", 3)), InstanceSendResult::kDelivered);
    EXPECT_EQ(SendInstanceFrame(mPath, 0, ""), InstanceSendResult::kDelivered);
    struct Case {
        const char* what;
        std::uint32_t length;
        std::string body;
    };
    // The length is given apart from the body, so a frame can announce more than it carries;
    // 0xFFFFFFFF is refused though no body follows. The other bodies are not valid UTF-8: C0 AF is
    // a slash in two bytes, ED A0 80 is the surrogate U+D800, and E2 starts a character of three
    // bytes that ends too early.
    const Case refused[] = {
        {"oversize", kInstanceMessageLimit + 1, std::string(kInstanceMessageLimit + 1, 'a')},
        {"oversize prefix alone", 0xFFFFFFFFu, ""},
        {"invalid byte", 2, "a\xFF"},
        {"over-long form", 2, "\xC0\xAF"},
        {"surrogate", 3, "\xED\xA0\x80"},
        {"cut character", 2, "a\xE2"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(SendInstanceFrame(mPath, c.length, c.body), InstanceSendResult::kRefused) << c.what;
    }
    // The limit itself is still allowed; one byte more was refused above.
    EXPECT_EQ(SendInstanceFrame(mPath, kInstanceMessageLimit, std::string(kInstanceMessageLimit, 'z')),
              InstanceSendResult::kDelivered);
    // Nothing waits here, so the listener must have called the handler before it answers
    // kDelivered. Four messages were delivered, and a count of four also shows that no refused
    // frame reached the handler.
    const std::vector<std::u16string> received = Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], u"--open /tmp/a b \u20AC \U0001F600");
    EXPECT_EQ(received[1], std::u16string(u"a\0b", 3));
    EXPECT_EQ(received[2], u"");
    EXPECT_EQ(received[3].size(), kInstanceMessageLimit);
}

TEST_F(InstanceChannelTest, AnotherUsersConnectionIsRefused)
{
    // The reader takes the real credentials and changes only the user id, so the listener sees a
    // different user without a second account on the machine.
    Start([](int descriptor, PeerCredentials& credentials) {
        if (!InstanceChannelListener::ReadPeerCredentials(descriptor, credentials)) {
            return false;
        }
        credentials.uid += 1;
        return true;
    });
    EXPECT_EQ(SendToInstance(mPath, "hello"), InstanceSendResult::kRefused);
    EXPECT_TRUE(Received().empty());
}

TEST_F(InstanceChannelTest, SameUsersCredentialsAreRead)
{
    PeerCredentials seen;
    std::mutex lock;
    Start([&](int descriptor, PeerCredentials& credentials) {
        const bool read = InstanceChannelListener::ReadPeerCredentials(descriptor, credentials);
        std::lock_guard<std::mutex> guard(lock);
        seen = credentials;
        return read;
    });
    EXPECT_EQ(SendToInstance(mPath, "hello"), InstanceSendResult::kDelivered);
    // The delivered answer means that the reader has run and seen is filled. The lock is still
    // taken, since the reader wrote it on the listener's thread.
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(seen.uid, ::geteuid());
    // Sender and listener live in the same process here, so the peer is the test itself.
    EXPECT_EQ(seen.pid, ::getpid());
}

TEST(InstanceChannelPath, ComesFromTheRuntimeFolderOrAFolderOfTheUserInTheTemporaryFolder)
{
    const std::string user = std::to_string(::geteuid());
    // A runtime folder counts only when it is an absolute path, and a slash at its end is not
    // doubled. Unset, empty or relative, it gives way to TMPDIR, which must be absolute too, or
    // else to /tmp. Other users share those folders, so the user id becomes part of the name
    // there.
    const struct {
        std::optional<std::string> runtime;
        std::optional<std::string> temporary;
        std::string path;
    } cases[] = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000/app/instance"},
        {"/run/user/1000/", std::nullopt, "/run/user/1000/app/instance"},
        // Without a session's runtime folder (sudo, cron, a service).
        {std::nullopt, std::nullopt, "/tmp/app-" + user + "/instance"},
        {"relative", "/var/tmp/", "/var/tmp/app-" + user + "/instance"},
        {"", "relative", "/tmp/app-" + user + "/instance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime.value_or("(unset)") + " " + c.temporary.value_or("(unset)"));
        const Testing::ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        const Testing::ScopedVariable temporary("TMPDIR", c.temporary);
        std::string error;
        EXPECT_EQ(GetInstanceChannelPath("app", error), c.path);
        // The name becomes a folder of the path, so one that is empty or climbs upwards is
        // refused: with /run/user/1000, "../x" would lead to /run/user/x/instance. The error must
        // then say why the path is empty.
        for (const char* name : {"", ".", "..", "../x"}) {
            EXPECT_TRUE(GetInstanceChannelPath(name, error).empty()) << name;
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
} // namespace ZEK::Platform
