// The file dialog as a person answers it, for tests that put it in place with
// Platform::SetFileDialogRunner: it chooses the path answer, or is cancelled
// while answer is empty, and records the argument vectors it was started with.
#pragma once

#include "Platform/FileDialog.h"

#include <string>
#include <vector>

namespace ZEK::Testing {

class AnsweredFileDialog final : public Platform::IFileDialogRunner {
public:
    Platform::ProcessResult Run(const std::vector<std::string>& arguments) override
    {
        asked.push_back(arguments);
        if (answer.empty()) {
            return {Platform::ProcessResult::Status::kExited, 1, {}, {}};
        }
        return {Platform::ProcessResult::Status::kExited, 0, answer + "\n", {}};
    }
    std::string answer;
    std::vector<std::vector<std::string>> asked;
};

} // namespace ZEK::Testing
