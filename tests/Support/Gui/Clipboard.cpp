/*
 * Sets and reads the X CLIPBOARD selection by running xclip. Both directions go through RunXclip,
 * which feeds the input, collects the output and reaps the process, and reports trouble as text in
 * Run::failure. Setting first makes a window of its own the selection owner, so that the
 * SelectionClear event sent to that window shows when xclip has taken over. Reading can also run
 * on a second thread, which leaves the caller free to handle events meanwhile.
 */
#include "Support/Gui/Clipboard.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ZEK::Test {

namespace {

// An empty failure means that xclip ran and exited with 0. exitStatus stays -1 when it was not
// started or was ended by a signal.
struct Run {
    int exitStatus = -1;
    std::string out;
    std::string err;
    std::string failure; // not started, or no answer in time
};

std::string StatusText(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended";
}

// Runs xclip with args, input on its standard input, and collects its
// standard output and error until both close, at most until the deadline
// (then it is ended). A background xclip that keeps serving must not hold the
// output pipes: pass captureOutput false for that one.
Run RunXclip(const std::vector<std::string>& args, const std::string& input, bool captureOutput)
{
    Run run;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // O_CLOEXEC keeps the original pipe ends out of the child, which gets only the copies made
    // below. Were it to inherit the write end of its own input, it would never see that input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        run.failure = std::string("pipe2: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    } else {
        // Nothing but our own copies then holds the write ends of the output pipes. Once these are
        // closed below, both pipes read as ended at once, and the loop does not wait for the xclip
        // that stays in the background.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> argStrings = {"xclip"};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawnError = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here too: an open write end would keep the output from ever
    // ending, and an open read end would hide that xclip has gone.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawnError != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        run.failure = spawnError == ENOENT ? "xclip is not installed (scripts/setup.sh installs it)"
                                           : std::string("cannot start xclip: ") + std::strerror(spawnError);
        return run;
    }

    // A closed pipe (xclip gone) shows in its status, not as SIGPIPE: the
    // signal is blocked on this thread while writing and a pending one taken.
    sigset_t pipeSignal;
    sigset_t previousMask;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    // write may take only part of the text, so the loop goes on from where it stopped. Any error
    // but an interruption ends the writing, and xclip's exit status then tells the outcome.
    for (std::size_t written = 0; written < input.size();) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // xclip reads its input to the end, and this close is what ends it.
    close(in[1]);
    const timespec noWait{0, 0};
    // The pending signal must be taken before the old mask returns; otherwise it would be
    // delivered on unblocking and, by default, end the test program. The zero timeout makes the
    // call return at once when none is pending.
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    const auto deadline = std::chrono::steady_clock::now() + kXAnswerDeadline;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.failure = "xclip gave no answer within " + std::to_string(kXAnswerDeadline.count()) + " s";
            kill(pid, SIGTERM);
            break;
        }
        // The timeout is the time left, so repeated wake-ups do not extend the deadline. A timeout
        // or an interruption goes round the loop again, where the time left is checked.
        const int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            run.failure = std::string("poll: ") + std::strerror(errno);
            kill(pid, SIGTERM);
            break;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe no longer wakes the loop
                // while the other is still open.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    int status = 0;
    // This runs after a timeout or poll error as well, so the ended xclip does not remain a
    // zombie. In background mode the process started here exits after forking, and the fork goes
    // on serving the selection.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A timeout or poll error noted earlier is kept, since the SIGTERM that followed it would
    // otherwise be reported as the cause.
    if (run.failure.empty() && run.exitStatus != 0) {
        run.failure = "xclip " + StatusText(status) + (run.err.empty() ? "" : ": " + run.err);
    }
    return run;
}

} // namespace

ClipboardResult SetClipboardText(const std::string& text)
{
    ClipboardResult result;
    try {
        const XConnection connection;
        Display* display = connection;
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XSetWindowAttributes attributes{};
        // The window is never mapped; it exists only to own the selection and receive its
        // SelectionClear.
        const Window marker =
            XCreateWindow(display, connection.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
        // The server ignores an ownership request whose time is earlier than the selection's last
        // change, so a real server time is used.
        const Time time = ServerTime(display, marker);
        XSetSelectionOwner(display, clipboard, marker, time);
        // XSetSelectionOwner reports no refusal, so the owner is asked for. The reply also proves
        // that the server has handled the request before xclip connects and makes its own.
        if (XGetSelectionOwner(display, clipboard) != marker) {
            result.error = "cannot own CLIPBOARD before xclip takes it";
            return result;
        }
        // Background mode: xclip keeps serving after it returns.
        const Run run = RunXclip({"-selection", "clipboard", "-i"}, text, false);
        if (!run.failure.empty()) {
            result.error = run.failure;
            return result;
        }
        // xclip owns the selection once ours is cleared.
        XEvent event;
        if (!NextEventWhere(display, event, [&](const XEvent& e) {
                return e.type == SelectionClear && e.xselectionclear.window == marker &&
                       e.xselectionclear.selection == clipboard;
            })) {
            result.error = "xclip did not take CLIPBOARD";
            return result;
        }
        result.ok = true;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

ClipboardResult GetClipboardText()
{
    ClipboardResult result;
    const Run run = RunXclip({"-selection", "clipboard", "-o", "-t", "UTF8_STRING"}, "", true);
    result.ok = run.failure.empty();
    result.error = run.failure;
    // Whatever was read before a failure is passed on too, so text counts as the clipboard's
    // content only when ok is true.
    result.text = run.out;
    return result;
}

std::future<ClipboardResult> StartClipboardRead()
{
    // The async policy starts the read at once on its own thread; a deferred one would wait until
    // the result is asked for. The destructor of such a future blocks until the read has ended.
    return std::async(std::launch::async, [] { return GetClipboardText(); });
}

} // namespace ZEK::Test
