#include "Platform/FileDialog.h"

#include <mutex>

namespace ZEK::Platform {

namespace {

constexpr const char* kDialogProgram = "zenity";

std::mutex g_runnerLock;
std::shared_ptr<IFileDialogRunner> g_runner;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

std::vector<std::string> BuildFileDialogArguments(const FileDialogRequest& request)
{
    std::vector<std::string> arguments = {kDialogProgram, "--file-selection"};
    if (request.save) {
        arguments.emplace_back("--save");
    } else if (request.multiple) {
        arguments.emplace_back("--multiple");
        arguments.emplace_back("--separator=\n");
    }
    if (!request.title.empty()) {
        arguments.push_back("--title=" + request.title);
    }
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
        std::string value = filter.name + " |";
        for (const std::string& pattern : filter.patterns) {
            value += " " + pattern;
        }
        arguments.push_back("--file-filter=" + value);
    }
    return arguments;
}

ProcessResult SystemFileDialogRunner::Run(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = arguments;
    if (!mProgram.empty() && !command.empty()) {
        command[0] = mProgram;
    }
    if (command.empty() || FindProgram(command[0]).empty()) {
        ProcessResult result;
        result.error = "no file dialog program is installed (\"" + (command.empty() ? std::string() : command[0]) +
                       "\" was not found)";
        return result;
    }
    RunOptions options;
    options.captureOutput = true;
    return RunProcess(command, options);
}

void SetFileDialogRunner(std::shared_ptr<IFileDialogRunner> runner)
{
    std::lock_guard<std::mutex> lock(g_runnerLock);
    g_runner = std::move(runner);
}

std::shared_ptr<IFileDialogRunner> GetFileDialogRunner()
{
    std::lock_guard<std::mutex> lock(g_runnerLock);
    if (!g_runner) {
        g_runner = std::make_shared<SystemFileDialogRunner>();
    }
    return g_runner;
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request)
{
    FileDialogAnswer answer;
    const ProcessResult run = GetFileDialogRunner()->Run(BuildFileDialogArguments(request));
    if (run.status != ProcessResult::Status::kExited) {
        answer.error = run.error.empty() ? std::string("the file dialog ended abnormally") : run.error;
        return answer;
    }
    if (run.exitCode == 1) {
        answer.status = FileDialogAnswer::Status::kCancelled;
        return answer;
    }
    if (run.exitCode != 0) {
        answer.error = "the file dialog failed with exit status " + std::to_string(run.exitCode);
        return answer;
    }
    answer.paths = SplitLines(run.output);
    if (answer.paths.empty()) {
        answer.status = FileDialogAnswer::Status::kCancelled;
        return answer;
    }
    answer.status = FileDialogAnswer::Status::kChosen;
    return answer;
}

} // namespace ZEK::Platform
