// The running program: its executable's path and folder, its command line as
// one text, and the exit code the process ends with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK::Platform {

// The full path of the program's executable (UTF-8); empty when unknown.
std::string GetExecutablePath();
// The folder of the executable, without a trailing separator; empty when unknown.
std::string GetExecutableFolder();

// The whole command line as one text, program path first, arguments separated
// by one blank. An argument that holds a blank is quoted: an option of the form
// "-NAME=value" around its value (-NAME="a b"), any other argument as a whole.
std::string GetCommandLine();
// The command line GetCommandLine makes of these arguments.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The process-wide exit code: 0 at start; the program's entry returns it.
std::int32_t GetExitCode();
void SetExitCode(std::int32_t code);

} // namespace ZEK::Platform
