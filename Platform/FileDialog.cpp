/*
 * Turns dialog and question requests into argument vectors for zenity, has the installed runner
 * run or start them, and reads the end of the process back into an answer. RunFileDialog does the
 * whole round in one blocking call; StartFileDialog hands back a running dialog, and its caller
 * passes the final result to ReadFileDialogAnswer itself. The runner is shared by the whole
 * process behind a lock. Builder and reader must agree on the separator of a multiple selection,
 * and runner and reader on the wording of the missing-program error, so each pair uses the same
 * constants.
 */
#include "Platform/FileDialog.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>

namespace ZEK::Platform {

namespace {

// First element of the argument vectors built here and the name used in the reader's own error
// texts. A system runner with a program of its own replaces the first element only, so those texts
// still say zenity while the missing-program text names the replacement.
constexpr const char* kDialogProgram = "zenity";
// The error of a dialog program that is not installed, around its name.
constexpr std::string_view kMissingBefore = "no file dialog program is installed (\"";
// MakeCommand puts the program's name between these two pieces and ReadFileDialogAnswer cuts it
// out again. Wording changed here stays in step on both sides; a text built elsewhere would no
// longer be recognized.
constexpr std::string_view kMissingAfter = "\" was not found)";

// Guards the pointer below, not the calls made on the runner: those run after the lock is
// released, so a dialog that stays open does not hold up SetFileDialogRunner.
std::mutex g_runnerLock;
std::shared_ptr<IFileDialogRunner> g_runner;

// Between the paths of a multiple selection. The paths the dialog answers are
// absolute and canonical: none holds two slashes in a row, none ends with a
// slash and each starts with one, so the first "//" after a path's start is
// always the separator. A line feed would not do: it may be part of a name.
constexpr const char* kMultipleSeparator = "//";

// The paths in the dialog program's output: its own final line end removed,
// the rest one path whole, or for a multiple selection the paths between the
// separators. Empty when nothing was chosen.
std::vector<std::string> ReadChosenPaths(std::string output, bool multiple)
{
    // One line feed goes, not all of them: a file name that itself ends with a line feed is
    // printed with two, and the first belongs to the name.
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    if (output.empty()) {
        return {};
    }
    if (!multiple) {
        return {output};
    }
    const std::string separator = kMultipleSeparator;
    std::vector<std::string> paths;
    std::size_t start = 0;
    // "/a/x///b/y" shows the rule: the first "//" is at 4, which gives "/a/x", and the search goes
    // on at 6 with "/b/y". The last path has no separator after it and is added below the loop.
    for (std::size_t end; (end = output.find(separator, start)) != std::string::npos; start = end + separator.size()) {
        paths.push_back(output.substr(start, end - start));
    }
    paths.push_back(output.substr(start));
    return paths;
}

// A dialog that has ended already.
class EndedFileDialog final : public IRunningFileDialog {
public:
    explicit EndedFileDialog(ProcessResult result) : mResult(std::move(result)) {}
    bool Poll(ProcessResult& result) override
    {
        // The result is copied, not moved out, so repeated calls to Poll and Wait give the same
        // answer.
        result = mResult;
        return true;
    }
    ProcessResult Wait() override { return mResult; }
    void Close() override {}

private:
    ProcessResult mResult;
};

// The dialog program running as a child process.
class ChildFileDialog final : public IRunningFileDialog {
public:
    explicit ChildFileDialog(const std::vector<std::string>& command) : mChild(command, true) {}
    bool Poll(ProcessResult& result) override
    {
        if (!mChild.Poll()) {
            return false;
        }
        result = mChild.GetResult();
        return true;
    }
    ProcessResult Wait() override
    {
        mChild.Wait();
        return mChild.GetResult();
    }
    void Close() override { mChild.Kill(); }
    // A negative id from the child becomes 0, the interface's value for no process.
    int GetProcessId() const override { return std::max(mChild.GetProcessId(), 0); }

private:
    ChildProcess mChild;
};

} // namespace

std::vector<std::string> BuildFileDialogArguments(const FileDialogRequest& request)
{
    std::vector<std::string> arguments = {kDialogProgram, "--file-selection"};
    if (request.save) {
        // No --confirm-overwrite: its question has Replace on the keyboard
        // and names the file before an extension is added to it.
        arguments.emplace_back("--save");
    } else if (request.multiple) {
        // The separator is given explicitly because ReadChosenPaths splits at exactly this text;
        // the program's own default could be part of a file name.
        arguments.emplace_back("--multiple");
        arguments.push_back(std::string("--separator=") + kMultipleSeparator);
    }
    if (request.ownerWindow != 0) {
        arguments.push_back("--attach=" + std::to_string(request.ownerWindow));
    }
    if (!request.title.empty()) {
        arguments.push_back("--title=" + request.title);
    }
    // Folder and name go into one option. Folder "/home/u" becomes "/home/u/", which names the
    // place to open in and not an entry called "u"; a save dialog with the name "a.txt" then gets
    // "/home/u/a.txt". With neither set, the option is left out and the dialog chooses.
    std::string start = request.initialFolder;
    if (!start.empty() && start.back() != '/') {
        start += '/';
    }
    if (request.save) {
        start += request.proposedName;
    }
    if (!start.empty()) {
        arguments.push_back("--filename=" + start);
    }
    for (const FileDialogFilter& filter : request.filters) {
        // The program expects the label, a bar and the patterns separated by spaces: "Text files
        // (*.txt) | *.txt".
        std::string value = filter.name + " |";
        for (const std::string& pattern : filter.patterns) {
            value += " " + pattern;
        }
        arguments.push_back("--file-filter=" + value);
    }
    return arguments;
}

// Fallback for runners that implement Run alone. It blocks until the dialog has ended, so a
// caller's event loop stands still meanwhile, and the first Poll already succeeds.
std::unique_ptr<IRunningFileDialog> IFileDialogRunner::Start(const std::vector<std::string>& arguments)
{
    return std::make_unique<EndedFileDialog>(Run(arguments));
}

// The program is looked up before anything is started, so that a missing one gives a text the
// reader can tell from other failures. An empty argument vector fails in the same way, with an
// empty name between the quotes.
std::vector<std::string> SystemFileDialogRunner::MakeCommand(const std::vector<std::string>& arguments,
                                                             std::string& error) const
{
    std::vector<std::string> command = arguments;
    if (!mProgram.empty() && !command.empty()) {
        command[0] = mProgram;
    }
    if (command.empty() || FindProgram(command[0]).empty()) {
        error =
            std::string(kMissingBefore) + (command.empty() ? std::string() : command[0]) + std::string(kMissingAfter);
        return {};
    }
    return command;
}

ProcessResult SystemFileDialogRunner::Run(const std::vector<std::string>& arguments)
{
    // When the program is missing this goes back with the error text set and the status it was
    // created with; no process has been started.
    ProcessResult result;
    const std::vector<std::string> command = MakeCommand(arguments, result.error);
    if (command.empty()) {
        return result;
    }
    RunOptions options;
    options.captureOutput = true;
    return RunProcess(command, options);
}

std::unique_ptr<IRunningFileDialog> SystemFileDialogRunner::Start(const std::vector<std::string>& arguments)
{
    ProcessResult missing;
    const std::vector<std::string> command = MakeCommand(arguments, missing.error);
    if (command.empty()) {
        // The failure is wrapped as a dialog that has already ended, so the caller learns of it
        // through its normal Poll or Wait and needs no check for null.
        return std::make_unique<EndedFileDialog>(std::move(missing));
    }
    return std::make_unique<ChildFileDialog>(command);
}

void SetFileDialogRunner(std::shared_ptr<IFileDialogRunner> runner)
{
    std::lock_guard<std::mutex> lock(g_runnerLock);
    g_runner = std::move(runner);
}

// Creates the system runner on first use and again after a null was set. The caller gets its own
// share of the runner, which therefore lives through a call even if another thread replaces it
// meanwhile.
std::shared_ptr<IFileDialogRunner> GetFileDialogRunner()
{
    std::lock_guard<std::mutex> lock(g_runnerLock);
    if (!g_runner) {
        g_runner = std::make_shared<SystemFileDialogRunner>();
    }
    return g_runner;
}

FileDialogAnswer ReadFileDialogAnswer(const ProcessResult& run, bool multiple)
{
    // An answer starts out as kError, so the failing branches below fill in the details and leave
    // the status alone.
    FileDialogAnswer answer;
    if (run.status != ProcessResult::Status::kExited) {
        answer.error = run.error.empty() ? std::string(kDialogProgram) + " ended abnormally" : run.error;
        const std::string_view error = answer.error;
        if (run.error.empty()) {
            answer.failure = FileDialogAnswer::Failure::kAbnormalEnd;
            // The length is tested first because the two pieces could overlap: the first ends with
            // a quote and the second begins with one. A text with a single shared quote would
            // match both, and the subtraction below would wrap to a huge length.
            answer.program = kDialogProgram;
        } else if (error.size() >= kMissingBefore.size() + kMissingAfter.size() && error.starts_with(kMissingBefore) &&
                   error.ends_with(kMissingAfter)) {
            answer.failure = FileDialogAnswer::Failure::kProgramMissing;
            answer.program =
                error.substr(kMissingBefore.size(), error.size() - kMissingBefore.size() - kMissingAfter.size());
        }
        return answer;
    }
    if (run.exitCode == 1) {
        answer.status = FileDialogAnswer::Status::kCancelled;
        return answer;
    }
    if (run.exitCode != 0) {
        answer.error = std::string(kDialogProgram) + " ended with exit status " + std::to_string(run.exitCode);
        answer.failure = FileDialogAnswer::Failure::kExitStatus;
        answer.program = kDialogProgram;
        answer.exitCode = run.exitCode;
        return answer;
    }
    answer.paths = ReadChosenPaths(run.output, multiple);
    // Exit 0 without a path counts as cancelled, not as an error.
    if (answer.paths.empty()) {
        answer.status = FileDialogAnswer::Status::kCancelled;
        return answer;
    }
    // One path that does not start with "/" rejects the whole selection, so a caller never works
    // on part of what was chosen.
    if (std::any_of(answer.paths.begin(), answer.paths.end(),
                    [](const std::string& path) { return !path.starts_with('/'); })) {
        answer.paths.clear();
        answer.error = std::string(kDialogProgram) + " did not give the chosen file's path";
        answer.failure = FileDialogAnswer::Failure::kPathNotGiven;
        answer.program = kDialogProgram;
        return answer;
    }
    answer.status = FileDialogAnswer::Status::kChosen;
    return answer;
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request)
{
    return ReadFileDialogAnswer(GetFileDialogRunner()->Run(BuildFileDialogArguments(request)), request.multiple);
}

std::unique_ptr<IRunningFileDialog> StartFileDialog(const FileDialogRequest& request)
{
    // The caller has to keep request.multiple and give it to ReadFileDialogAnswer; without it
    // several paths would come back as one long path.
    return GetFileDialogRunner()->Start(BuildFileDialogArguments(request));
}

// The answer is in the exit status alone, since the buttons are the program's own OK and Cancel
// under other labels. That is also why --default-cancel puts the keyboard on No.
std::vector<std::string> BuildQuestionArguments(const QuestionRequest& request)
{
    std::vector<std::string> arguments = {kDialogProgram, "--question", "--no-markup", "--ok-label=Yes",
                                          "--cancel-label=No"};
    if (request.defaultNo) {
        arguments.push_back("--default-cancel");
    }
    if (request.ownerWindow != 0) {
        arguments.push_back("--attach=" + std::to_string(request.ownerWindow));
    }
    arguments.push_back("--title=" + request.title);
    arguments.push_back("--text=" + request.text);
    return arguments;
}

} // namespace ZEK::Platform
