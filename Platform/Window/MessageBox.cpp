#include "Platform/Window/MessageBox.h"

#include "Platform/TerminationSignals.h"
#include "Platform/Window/SystemWindowId.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace ZEK::Platform::Window {

namespace {

std::atomic<bool> gUnattended{false};

std::mutex gPresenterLock;
MessageBoxPresenter gPresenter;

// The box processes running now, and whether the program is ending, when
// they are ended and no box is shown any more.
std::mutex gOpenLock;
std::vector<pid_t> gOpenBoxes;
bool gEnding = false;

// The widest line of a box's text, in characters, and the most lines: the
// library's box grows with its text and does not wrap, and a box taller than
// the screen would have its button out of reach.
constexpr std::size_t kLineWidth = 76;
constexpr std::size_t kMostLines = 16;

// The library shows its box in a process of its own that it forks from the
// thread asking for it, and that process opens a display connection of its
// own. A fork of this program, whose other threads may hold locks that
// connection needs (the display library's own among them), could wait for
// them for ever. So the box is shown by a fresh start of this executable
// (one thread, nothing held), which the variable below tells to show the
// box its standard input describes, answer on its standard output, and end
// before the program's own start-up begins.
constexpr const char* kBoxProcessVariable = "ZEK_MESSAGE_BOX_PROCESS";

// The characters of UTF-8 text (its bytes that start one).
std::size_t CountCharacters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// The byte length of the first count characters of UTF-8 text.
std::size_t PrefixBytes(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (count == 0) {
                break;
            }
            --count;
        }
        ++at;
    }
    return at;
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

std::string WrapMessageBoxText(std::string_view text, std::size_t width)
{
    std::string wrapped;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view rest = text.substr(start, end - start);
        while (CountCharacters(rest) > width) {
            // The last blank that keeps the line within width; a word longer
            // than a line is cut.
            const std::size_t limit = PrefixBytes(rest, width);
            std::size_t cut = rest.rfind(' ', limit);
            std::size_t next = cut + 1;
            if (cut == std::string_view::npos || cut == 0) {
                cut = limit;
                next = limit;
            }
            wrapped.append(rest.substr(0, cut));
            wrapped += '\n';
            rest.remove_prefix(next);
        }
        wrapped.append(rest);
        if (end == text.size()) {
            break;
        }
        wrapped += '\n';
        start = end + 1;
    }
    return wrapped;
}

std::string FitMessageBoxText(std::string_view text, std::size_t width, std::size_t lines)
{
    // Words longer than three lines lose their middle.
    const std::size_t longest = 3 * width;
    // Three full stops: the library's box font may lack the ellipsis.
    constexpr std::string_view kEllipsis = "...";
    std::string shortened;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        const std::size_t characters = CountCharacters(word);
        if (characters > longest && longest > kEllipsis.size()) {
            const std::size_t head = (longest - kEllipsis.size()) / 2;
            const std::size_t tail = longest - kEllipsis.size() - head;
            shortened.append(word.substr(0, PrefixBytes(word, head)));
            shortened.append(kEllipsis);
            shortened.append(word.substr(PrefixBytes(word, characters - tail)));
        } else {
            shortened.append(word);
        }
        if (end < text.size()) {
            shortened += text[end];
        }
        start = end + 1;
    }
    std::string wrapped = WrapMessageBoxText(shortened, width);
    // The first lines - 1 lines, then one of "...".
    std::size_t at = 0;
    for (std::size_t line = 1; line < lines && at != std::string::npos; ++line) {
        at = wrapped.find('\n', at);
        if (at != std::string::npos) {
            ++at;
        }
    }
    if (lines > 0 && at != std::string::npos && wrapped.find('\n', at) != std::string::npos) {
        wrapped.resize(at);
        wrapped.append(kEllipsis);
    }
    return wrapped;
}

namespace {

std::uint32_t ToSdlFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::kError:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::kWarning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::kInformation:
        break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

// The id a box closed without a button answers.
std::int32_t ClosedAnswer(const MessageBoxRequest& request)
{
    for (const MessageBoxButton& button : request.buttons) {
        if (button.isCancel) {
            return button.id;
        }
    }
    return request.buttons.back().id;
}

// The request as the box process reads it: each field its length in
// decimal, a line feed and its bytes; the title, the wrapped text, the icon,
// the owner's X window (0: none), the number of buttons, then of each its
// id, its flags and its label.
void AddField(std::string& out, std::string_view field)
{
    out += std::to_string(field.size());
    out += '\n';
    out.append(field);
}

std::string EncodeRequest(const MessageBoxRequest& request, std::uint64_t ownerX11Window)
{
    std::string out;
    AddField(out, request.title);
    AddField(out, FitMessageBoxText(request.text, kLineWidth, kMostLines));
    AddField(out, std::to_string(ToSdlFlags(request.icon)));
    AddField(out, std::to_string(ownerX11Window));
    AddField(out, std::to_string(request.buttons.size()));
    for (const MessageBoxButton& button : request.buttons) {
        std::uint32_t flags = 0;
        if (button.isDefault) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        if (button.isCancel) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        AddField(out, std::to_string(button.id));
        AddField(out, std::to_string(flags));
        AddField(out, button.label);
    }
    return out;
}

// Reads the next field of EncodeRequest's text at at; false at a fault.
bool NextField(std::string_view in, std::size_t& at, std::string& field)
{
    const std::size_t end = in.find('\n', at);
    std::size_t length = 0;
    if (end == std::string_view::npos ||
        std::from_chars(in.data() + at, in.data() + end, length).ptr != in.data() + end ||
        length > in.size() - end - 1) {
        return false;
    }
    field.assign(in.substr(end + 1, length));
    at = end + 1 + length;
    return true;
}

template <class T>
bool NextNumber(std::string_view in, std::size_t& at, T& value)
{
    std::string field;
    return NextField(in, at, field) &&
           std::from_chars(field.data(), field.data() + field.size(), value).ptr == field.data() + field.size();
}

// Writes all of text to descriptor; false when it cannot.
bool WriteAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(descriptor, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The program's window of that X id as a window of the library in the box
// process, so that the box is its transient; null without one.
SDL_Window* OwnerWindow(std::uint64_t x11Window)
{
    if (x11Window == 0) {
        return nullptr;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    // The owner may be destroyed while the box is open.
    KeepGoingOnX11ErrorsAboutGoneWindows();
    return SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(x11Window)));
}

// The box process: shows the box of its standard input and writes the
// pressed button's id (-1 when closed otherwise), or "error: " and why, to
// its standard output.
[[noreturn]] void RunBoxProcess()
{
    ::unsetenv(kBoxProcessVariable);
    // It goes with the program that waits for it, and the process the
    // library forks for the box goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::pthread_atfork(nullptr, nullptr, [] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The box takes its locale from the environment to read its UTF-8
    // text; a language whose locale is not generated would leave it in
    // "C", which cuts the text at the first letter outside ASCII. The text
    // is translated already: the box needs only UTF-8.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    const std::string in = ReadAll(STDIN_FILENO);
    std::size_t at = 0;
    std::string title;
    std::string text;
    std::uint32_t icon = 0;
    std::uint64_t owner = 0;
    std::size_t count = 0;
    std::string answer = "error: the request is unreadable";
    if (NextField(in, at, title) && NextField(in, at, text) && NextNumber(in, at, icon) && NextNumber(in, at, owner) &&
        NextNumber(in, at, count) && count > 0 && count <= 8) {
        std::vector<std::string> labels(count);
        std::vector<SDL_MessageBoxButtonData> buttons(count);
        bool read = true;
        for (std::size_t i = 0; read && i < count; ++i) {
            read = NextNumber(in, at, buttons[i].buttonid) && NextNumber(in, at, buttons[i].flags) &&
                   NextField(in, at, labels[i]);
            buttons[i].text = labels[i].c_str();
        }
        if (read) {
            SDL_MessageBoxData data{};
            data.flags = icon;
            data.title = title.c_str();
            data.message = text.c_str();
            data.numbuttons = static_cast<int>(count);
            data.buttons = buttons.data();
            data.window = OwnerWindow(owner);
            int pressed = -1;
            answer = SDL_ShowMessageBox(&data, &pressed) == 0 ? std::to_string(pressed)
                                                              : std::string("error: ") + SDL_GetError();
        }
    }
    WriteAll(STDOUT_FILENO, answer);
    ::_exit(0);
}

// Before the program's own start: a box process does its one job.
[[gnu::constructor]] void ShowBoxWhenStartedForIt()
{
    const char* value = std::getenv(kBoxProcessVariable);
    if (value && std::string_view(value) == "1") {
        RunBoxProcess();
    }
}

// A descriptor pair that closes what it still holds.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe()
    {
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ends[0] = ends[1] = -1;
        }
    }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Open() const { return ends[0] >= 0; }
    void Close(int end)
    {
        if (ends[end] >= 0) {
            ::close(ends[end]);
            ends[end] = -1;
        }
    }
};

// A box whose answer was known at once.
class AnsweredBox final : public RunningMessageBox {
public:
    AnsweredBox(std::optional<std::int32_t> answer, std::string error) : mAnswer(answer), mError(std::move(error)) {}
    bool Poll() override { return true; }
    std::optional<std::int32_t> Wait(std::string* error) override
    {
        if (!mAnswer && error) {
            *error = mError.empty() ? std::string("the box could not be shown") : mError;
        }
        return mAnswer;
    }
    void Close() override {}

private:
    std::optional<std::int32_t> mAnswer;
    std::string mError;
};

// The box in a box process of this executable. Input that reached the
// program's windows while it was open is dropped after it: the box is modal.
class LibraryBox final : public RunningMessageBox {
public:
    LibraryBox(MessageBoxRequest request, pid_t child, int answerDescriptor)
        : mRequest(std::move(request)), mChild(child), mAnswerDescriptor(answerDescriptor)
    {
    }
    ~LibraryBox() override
    {
        if (mChild > 0) {
            Close();
            Finish();
        }
    }
    LibraryBox(const LibraryBox&) = delete;
    LibraryBox& operator=(const LibraryBox&) = delete;

    bool Poll() override
    {
        if (mChild > 0 && Read(false)) {
            Finish();
        }
        return mChild <= 0;
    }
    std::optional<std::int32_t> Wait(std::string* error) override
    {
        if (mChild > 0) {
            Read(true);
            Finish();
        }
        if (!mAnswer && error) {
            *error = mError;
        }
        return mAnswer;
    }
    void Close() override
    {
        if (mChild > 0) {
            mClosed = true;
            // The box process takes the library's own process for the box
            // with it.
            ::kill(mChild, SIGKILL);
        }
    }

private:
    // Reads what the box process wrote, waiting for its end or not: true
    // once it has closed its end.
    bool Read(bool wait)
    {
        char buffer[256];
        for (;;) {
            if (!wait) {
                pollfd ready{mAnswerDescriptor, POLLIN, 0};
                if (::poll(&ready, 1, 0) <= 0) {
                    return false;
                }
            }
            const ssize_t n = ::read(mAnswerDescriptor, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return true;
            }
            mText.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The box process has ended: it is reaped and its answer read.
    void Finish()
    {
        ::close(mAnswerDescriptor);
        mAnswerDescriptor = -1;
        bool ended = false;
        {
            // Not reaped before it leaves the list: the id cannot name
            // another process when CloseMessageBoxesForExit ends it.
            std::lock_guard<std::mutex> lock(gOpenLock);
            std::erase(gOpenBoxes, mChild);
            ended = gEnding;
        }
        int status = 0;
        while (::waitpid(mChild, &status, 0) < 0 && errno == EINTR) {
        }
        mChild = -1;
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
            SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
        }
        std::int32_t pressed = -1;
        if ((ended || mClosed) && mText.empty()) {
            mAnswer = ClosedAnswer(mRequest);
        } else if (mText.starts_with("error: ")) {
            mError = "SDL's message box failed: " + mText.substr(7);
        } else if (mText.empty() || std::from_chars(mText.data(), mText.data() + mText.size(), pressed).ptr !=
                                        mText.data() + mText.size()) {
            mError = "the box process ended without an answer";
        } else {
            mAnswer = pressed >= 0 ? pressed : ClosedAnswer(mRequest);
        }
    }

    const MessageBoxRequest mRequest;
    pid_t mChild;
    int mAnswerDescriptor;
    std::string mText;
    bool mClosed = false;
    std::optional<std::int32_t> mAnswer;
    std::string mError;
};

// Starts the box process for the request.
std::unique_ptr<RunningMessageBox> StartLibraryBox(const MessageBoxRequest& request)
{
    Pipe toBox;
    Pipe fromBox;
    if (!toBox.Open() || !fromBox.Open()) {
        return std::make_unique<AnsweredBox>(std::nullopt, std::string("no pipe for the box: ") + std::strerror(errno));
    }
    // The owner by its X id: the box process has windows of its own.
    std::uint64_t ownerX11Window = 0;
    if (request.ownerWindow != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        ownerX11Window = GetX11WindowId(SDL_GetWindowFromID(request.ownerWindow));
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with(std::string(kBoxProcessVariable) + "=")) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(std::string(kBoxProcessVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toBox.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromBox.ends[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    UnblockTerminationSignalsInChild(attributes);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return std::make_unique<AnsweredBox>(std::nullopt,
                                             std::string("the box process cannot start: ") + std::strerror(spawned));
    }
    {
        std::lock_guard<std::mutex> lock(gOpenLock);
        gOpenBoxes.push_back(child);
        if (gEnding) {
            ::kill(child, SIGKILL);
        }
    }
    toBox.Close(0);
    fromBox.Close(1);
    WriteAll(toBox.ends[1], EncodeRequest(request, ownerX11Window));
    toBox.Close(1);
    auto box = std::make_unique<LibraryBox>(request, child, fromBox.ends[0]);
    fromBox.ends[0] = -1;
    return box;
}

} // namespace

bool CanShowMessageBoxes()
{
    return !gUnattended.load() && (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"));
}

void SetUnattendedRun(bool unattended)
{
    gUnattended.store(unattended);
}

std::unique_ptr<RunningMessageBox> StartMessageBox(const MessageBoxRequest& request)
{
    if (!CanShowMessageBoxes()) {
        return std::make_unique<AnsweredBox>(std::nullopt, gUnattended.load()
                                                               ? "the run is unattended"
                                                               : "no display is named (DISPLAY, WAYLAND_DISPLAY)");
    }
    MessageBoxRequest complete = request;
    if (complete.buttons.empty()) {
        complete.buttons.push_back(MessageBoxButton{kOkButtonId, "OK", true, true});
    }
    {
        std::lock_guard<std::mutex> lock(gOpenLock);
        if (gEnding) {
            return std::make_unique<AnsweredBox>(ClosedAnswer(complete), std::string());
        }
    }
    MessageBoxPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(gPresenterLock);
        presenter = gPresenter;
    }
    if (presenter) {
        std::string why;
        const std::optional<std::int32_t> answer = presenter(complete, why);
        return std::make_unique<AnsweredBox>(answer, why);
    }
    return StartLibraryBox(complete);
}

std::optional<std::int32_t> ShowMessageBox(const MessageBoxRequest& request, std::string* error)
{
    return StartMessageBox(request)->Wait(error);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    std::lock_guard<std::mutex> lock(gPresenterLock);
    gPresenter = std::move(presenter);
}

void CloseMessageBoxesForExit()
{
    std::lock_guard<std::mutex> lock(gOpenLock);
    gEnding = true;
    // The box process takes the library's own process for the box with it.
    for (const pid_t box : gOpenBoxes) {
        ::kill(box, SIGKILL);
    }
}

} // namespace ZEK::Platform::Window
