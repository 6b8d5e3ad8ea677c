// Test helpers for the skin storage: a temporary folder that files are
// written into, and a scope that makes a folder the skin source folder.
#pragma once

#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ZEK::Testing {

inline WString Wide(const std::string& text)
{
    return WString(text.c_str());
}

// A fresh folder below the system's temporary folder, removed at the end.
class SkinTestFolder {
public:
    SkinTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zek-factory-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            mPath = pattern;
        }
    }
    ~SkinTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    SkinTestFolder(const SkinTestFolder&) = delete;
    SkinTestFolder& operator=(const SkinTestFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    WString Folder() const { return Wide(mPath.string()); }

    // Writes text to the relative path, making its folders.
    void Write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path path = mPath / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::filesystem::path mPath;
};

// Makes folder the skin source folder for the life of the scope.
class SkinSourceFolderScope {
public:
    explicit SkinSourceFolderScope(const WString& folder) { SkinUtils::SetSkinSourceFolderForTesting(folder); }
    ~SkinSourceFolderScope() { SkinUtils::SetSkinSourceFolderForTesting(WString()); }
    SkinSourceFolderScope(const SkinSourceFolderScope&) = delete;
    SkinSourceFolderScope& operator=(const SkinSourceFolderScope&) = delete;
};

} // namespace ZEK::Testing
