// The running program: its executable's path and folder, its command line as
// one text, and the exit code the process ends with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform {

// The full path of the program's executable (UTF-8); empty when unknown.
std::string GetExecutablePath();
// The folder of the executable, without a trailing separator; empty when unknown.
std::string GetExecutableFolder();
// The folder of the program's own data, without a trailing separator: for an
// executable installed as PREFIX/bin/NAME, PREFIX/share/NAME when that folder
// exists; otherwise the executable's folder.
std::string GetDataFolder();

// The whole command line as one text, program path first, arguments separated
// by one blank. An argument that is empty or holds white space, a double
// quotation mark or a backslash is written between double quotation marks,
// with a backslash before each quotation mark and backslash it holds, so that
// SplitCommandLine gives every argument back unchanged.
std::string GetCommandLine();
// The command line GetCommandLine makes of these arguments.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// The arguments of a command line: white space outside quotation marks
// separates them; a double quotation mark opens or closes a quoted part and is
// dropped ("" alone is an empty argument); a backslash before a quotation mark
// or a backslash stands for that character; every other character, a lone
// backslash included, stands for itself.
std::vector<std::string> SplitCommandLine(std::string_view line);

// A program to run: name alone is looked up in the folders of PATH; a name
// holding "/" is taken as it is. The path of the executable file, or empty
// when there is none.
std::string FindProgram(std::string_view name);

struct RunOptions {
    // Collect the child's standard output; otherwise it goes to our standard
    // error, so that our standard output carries only what a caller reads.
    bool captureOutput = false;
    // Milliseconds to wait for the end; negative: wait however long it takes.
    // A child still running then is reaped in the background when it ends.
    std::int32_t timeoutMilliseconds = -1;
};

struct ProcessResult {
    enum class Status {
        kExited,       // exitCode holds its exit status
        kSignalled,    // ended by a signal (exitCode holds the signal number)
        kNotStarted,   // error says why
        kStillRunning, // the time-out passed first
    };
    Status status = Status::kNotStarted;
    int exitCode = -1;
    std::string output;
    std::string error;

    bool Succeeded() const { return status == Status::kExited && exitCode == 0; }
};

// Runs a program with an argument vector, never through a shell: arguments[0]
// is the program (FindProgram), the rest reach it unchanged. Its standard
// input is /dev/null. Waits for its end (see RunOptions) and reaps it.
ProcessResult RunProcess(const std::vector<std::string>& arguments, const RunOptions& options = {});

// A program started as RunProcess starts it, whose end is looked for without
// waiting, so that an event loop can go on meanwhile: its standard output is
// collected as it comes and the child is reaped once it has ended. A child
// still running when the object goes is killed and reaped.
class ChildProcess {
public:
    // Starts the program; one that cannot start has ended at once, with
    // kNotStarted and the reason.
    ChildProcess(const std::vector<std::string>& arguments, bool captureOutput);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Collects the output there is and reaps the child when it has ended;
    // whether it has. Never waits.
    bool Poll();
    // Waits for the end however long it takes.
    void Wait();
    // Kills a child still running and reaps it: it then counts as signalled.
    void Kill();
    bool HasEnded() const { return mPid < 0; }
    // The child's process id while it runs; -1 once it has ended.
    int GetProcessId() const { return mPid; }
    // The end, once HasEnded.
    const ProcessResult& GetResult() const { return mResult; }

private:
    // Reads what the pipe holds now (all of it, up to its end, when wait).
    void ReadOutput(bool wait);
    // The child was reaped with status.
    void Reaped(int status);
    // The child cannot be waited for: it counts as ended with status.
    void Lost(ProcessResult::Status status, int exitCode);
    void CloseOutput();

    int mPid = -1;
    int mOutput = -1;
    ProcessResult mResult;
};

// Opens /dev/null on each of standard input, output and error that is not
// open, as a launcher may start a program with them closed. The first thing a
// program's entry does: otherwise the next descriptor the program opens (a
// pipe, a socket) takes the number, and what is written to standard error
// lands in it.
void OpenMissingStandardDescriptors();

// The process-wide exit code: 0 at start; the program's entry returns it.
std::int32_t GetExitCode();
void SetExitCode(std::int32_t code);

// Ends the process at once with code, from any thread: no destructor or exit
// handler runs and no stream is flushed (write what must be read first).
[[noreturn]] void EndProcessNow(std::int32_t code);

} // namespace ZEK::Platform
