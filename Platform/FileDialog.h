// Open and save dialogs, and Yes/No questions, through the zenity program, started with an argument
// vector, never through a shell, either run to its end or started and looked
// at by the caller's event loop until it ends. Tests put a scripted runner in
// its place.
#pragma once

#include "Platform/Process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZEK::Platform {

struct FileDialogFilter {
    std::string name;                  // "Text files (*.txt)"
    std::vector<std::string> patterns; // "*.txt"
};

struct FileDialogRequest {
    bool save = false;
    bool multiple = false; // open dialogs only
    std::string title;
    std::vector<FileDialogFilter> filters;
    std::string initialFolder; // empty: the dialog's own choice
    std::string proposedName;  // save dialogs: the name offered
    // The display server's id of the window the dialog belongs to (it stays
    // above it and is placed over it); 0 for none.
    std::uint64_t ownerWindow = 0;
};

struct FileDialogAnswer {
    enum class Status { kChosen, kCancelled, kError };
    Status status = Status::kError;
    std::vector<std::string> paths; // full paths, when chosen
    std::string error;              // when kError
    // What failed, for a caller that says it in the person's language: the
    // dialog program (named by program) was not found, ended with exitCode,
    // ended abnormally, or answered a choice with something that is not an
    // absolute path (zenity answers "(null)" for a name it cannot give);
    // kOther: error alone says it.
    enum class Failure { kOther, kProgramMissing, kExitStatus, kAbnormalEnd, kPathNotGiven };
    Failure failure = Failure::kOther;
    std::string program;
    int exitCode = 0;
};

// The argument vector of the dialog program for a request; the first is the
// program's name. Every user text goes as the value of an "--option=" so that
// none is read as an option. A save dialog does not ask about a file that is
// there: its caller asks, about the name the file gets, with No first.
std::vector<std::string> BuildFileDialogArguments(const FileDialogRequest& request);

// A dialog program started and not waited for.
class IRunningFileDialog {
public:
    virtual ~IRunningFileDialog() = default;
    // Whether the program has ended; result then holds its exit and its
    // standard output. Never waits.
    virtual bool Poll(ProcessResult& result) = 0;
    // Waits for the end; its exit and standard output.
    virtual ProcessResult Wait() = 0;
    // Closes a dialog still open: the program is ended. Nothing once ended.
    virtual void Close() = 0;
    // The process that shows the dialog, while it runs; 0 when there is none.
    virtual int GetProcessId() const { return 0; }
};

// Runs the dialog program with an argument vector, answering its exit and its
// standard output.
class IFileDialogRunner {
public:
    virtual ~IFileDialogRunner() = default;
    virtual ProcessResult Run(const std::vector<std::string>& arguments) = 0;
    // Starts the program without waiting for it. Here: runs it to its end
    // (Run) and hands it back ended.
    virtual std::unique_ptr<IRunningFileDialog> Start(const std::vector<std::string>& arguments);
};

// The dialog program found on PATH (program is arguments[0] unless another is
// named): a missing program is a not-started result naming it. A started
// program still running when its running dialog goes is ended.
class SystemFileDialogRunner : public IFileDialogRunner {
public:
    explicit SystemFileDialogRunner(std::string program = {}) : mProgram(std::move(program)) {}
    ProcessResult Run(const std::vector<std::string>& arguments) override;
    std::unique_ptr<IRunningFileDialog> Start(const std::vector<std::string>& arguments) override;

private:
    // The command to run, or empty with error set when the program is missing.
    std::vector<std::string> MakeCommand(const std::vector<std::string>& arguments, std::string& error) const;

    std::string mProgram;
};

// The runner dialogs use: the system's unless one is set (null restores it).
void SetFileDialogRunner(std::shared_ptr<IFileDialogRunner> runner);
std::shared_ptr<IFileDialogRunner> GetFileDialogRunner();

// The answer of a dialog program's end: exit 0 with a path is chosen, exit 1
// is cancelled, anything else an error. Only the program's own final line end
// is removed from its output: the rest is the path, whole, line feeds and all
// (a name may hold them), or for a multiple selection the paths between the
// separators the program was told to use. A chosen path that is not absolute
// is no path the program could give (kPathNotGiven): it is never taken
// as a name relative to the working folder.
FileDialogAnswer ReadFileDialogAnswer(const ProcessResult& run, bool multiple = false);

// A question with the buttons Yes and No: Return presses Yes (No when No
// has the keyboard first); Escape, No or closing the box is no. The texts
// are shown as they are (no markup).
struct QuestionRequest {
    std::string title;
    std::string text;
    // The display server's id of the window the box belongs to; 0 for none.
    std::uint64_t ownerWindow = 0;
    // No has the keyboard when the box opens: for a question whose Yes
    // throws work away.
    bool defaultNo = false;
};
// The dialog program's argument vector for a question: its exit 0 is Yes.
std::vector<std::string> BuildQuestionArguments(const QuestionRequest& request);

// Shows the dialog through the current runner and waits for its answer.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);
// Starts the dialog through the current runner; ReadFileDialogAnswer tells
// what its end means.
std::unique_ptr<IRunningFileDialog> StartFileDialog(const FileDialogRequest& request);

} // namespace ZEK::Platform
