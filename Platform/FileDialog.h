// Open and save dialogs through the zenity program, started with an argument
// vector, never through a shell. Tests put a scripted runner in its place.
#pragma once

#include "Platform/Process.h"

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
};

struct FileDialogAnswer {
    enum class Status { kChosen, kCancelled, kError };
    Status status = Status::kError;
    std::vector<std::string> paths; // full paths, when chosen
    std::string error;              // when kError
};

// The argument vector of the dialog program for a request; the first is the
// program's name. Every user text goes as the value of an "--option=" so that
// none is read as an option.
std::vector<std::string> BuildFileDialogArguments(const FileDialogRequest& request);

// Runs the dialog program with an argument vector, answering its exit and its
// standard output.
class IFileDialogRunner {
public:
    virtual ~IFileDialogRunner() = default;
    virtual ProcessResult Run(const std::vector<std::string>& arguments) = 0;
};

// The dialog program found on PATH (program is arguments[0] unless another is
// named): a missing program is a not-started result naming it.
class SystemFileDialogRunner : public IFileDialogRunner {
public:
    explicit SystemFileDialogRunner(std::string program = {}) : mProgram(std::move(program)) {}
    ProcessResult Run(const std::vector<std::string>& arguments) override;

private:
    std::string mProgram;
};

// The runner dialogs use: the system's unless one is set (null restores it).
void SetFileDialogRunner(std::shared_ptr<IFileDialogRunner> runner);
std::shared_ptr<IFileDialogRunner> GetFileDialogRunner();

// Shows the dialog through the current runner: exit 0 with a path is chosen
// (one path per output line), exit 1 is cancelled, anything else an error.
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

} // namespace ZEK::Platform
