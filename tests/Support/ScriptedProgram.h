// Programs a test puts in place of the system's (a file dialog, a link
// opener): shell scripts in a folder of the test's own, placed first on the
// PATH given to the program under test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK::Testing {

// Writes the script name (body after "#!/bin/sh") into folder bin, made
// when missing, as an executable of the owner's; the PATH with bin first.
inline std::string InstallScriptedProgram(const std::filesystem::path& bin, const std::string& name,
                                          const std::string& body)
{
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / name);
        script << "#!/bin/sh\n" << body;
    }
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    return bin.string() + ":" + (path ? path : "/usr/bin:/bin");
}

} // namespace ZEK::Testing
