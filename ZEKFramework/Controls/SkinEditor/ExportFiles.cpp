#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZEK::SkinUtils {

namespace {

// The kinds of file the export writes: descriptions, application skins,
// control skins, the class list and generated sources.
bool IsExportedFileName(std::string_view name)
{
    static constexpr std::string_view kEndings[] = {".dsc", ".appskin", ".skn", ".classes", ".h", ".cpp"};
    for (const std::string_view ending : kEndings) {
        if (name.size() > ending.size() && name.ends_with(ending)) {
            return true;
        }
    }
    return false;
}

// The class folders of the control skins below AppSkins, and the skeleton
// sources' folder.
std::vector<std::string> ListSubfolders(const std::string& appSkins)
{
    std::vector<std::string> folders;
    std::error_code error;
    for (std::filesystem::directory_iterator it(appSkins, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            folders.push_back(it->path().string());
        }
    }
    return folders;
}

// Whether file (in a folder the export writes) could be replaced now; for a
// folder that is missing, whether the nearest folder above it takes a new
// entry, which MakeFolder then makes. A failure is noted.
bool CanWriteInto(const std::filesystem::path& folder, const std::string& file)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return Platform::CanReplaceFile((folder / file).string());
    }
    // A file where the folder belongs: no folder can be made there.
    if (std::filesystem::exists(folder, error)) {
        Platform::NoteWriteFailure(folder.string(), EEXIST, true);
        return false;
    }
    std::filesystem::path missing = folder;
    std::filesystem::path above = folder.parent_path();
    while (!above.empty() && above != missing && !std::filesystem::exists(above, error)) {
        missing = above;
        above = above.parent_path();
    }
    if (above.empty() || above == missing || !std::filesystem::is_directory(above, error)) {
        Platform::NoteWriteFailure(folder.string(), ENOTDIR, true);
        return false;
    }
    if (!Platform::CanReplaceFile((above / missing.filename()).string())) {
        Platform::NoteWriteFailure(folder.string(), Platform::GetLastWriteFailure().error, true);
        return false;
    }
    return true;
}

} // namespace

std::size_t RemoveStaleExportFiles()
{
    if (!HasSkinSourceFolder()) {
        return 0;
    }
    const std::string appSkins = ToUtf8(GetAppSkinsFolder());
    std::vector<std::string> folders{appSkins, ToUtf8(GetSharedSkinsFolder()), ToUtf8(GetGeneratedCodeFolder())};
    for (std::string& folder : ListSubfolders(appSkins)) {
        folders.push_back(std::move(folder));
    }
    std::size_t removed = 0;
    for (const std::string& folder : folders) {
        removed += Platform::RemoveStaleReplacements(folder, IsExportedFileName);
    }
    return removed;
}

bool CanWriteExportFolders()
{
    if (!HasSkinSourceFolder()) {
        return true;
    }
    // Each folder with the files the export writes there, in the order it
    // writes them: a folder standing at any of them stops the export before
    // the first file is replaced.
    const std::string appSkins = ToUtf8(GetAppSkinsFolder());
    const std::pair<std::string, std::vector<std::string>> folders[] = {
        {appSkins, {ToUtf8(JsonNames::DescriptionName()), ToUtf8(JsonNames::ClassListFileName())}},
        {ToUtf8(GetSharedSkinsFolder()),
         {ToUtf8(JsonNames::FrameworkSkinningName() + JsonNames::AppSkinDotExtension())}},
        {ToUtf8(GetGeneratedCodeFolder()), {ToUtf8(JsonNames::ClassRegistrationsFileName())}},
    };
    for (const auto& [folder, files] : folders) {
        for (const std::string& file : files) {
            if (!CanWriteInto(folder, file)) {
                return false;
            }
        }
    }
    // A class folder is named by a file of it the export writes.
    for (const std::string& folder : ListSubfolders(appSkins)) {
        std::string file;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code kind;
            if (!name.starts_with(".") && IsExportedFileName(name) && it->is_regular_file(kind) &&
                (file.empty() || name < file)) {
                file = name;
            }
        }
        if (!file.empty() && !CanWriteInto(folder, file)) {
            return false;
        }
    }
    return true;
}

WString GetExportedDescriptionPath(const WString& skinFolder)
{
    return skinFolder.IsEmpty()
               ? WString()
               : File::JoinPath(File::JoinPath(skinFolder, JsonNames::AppSkinsFolder()), JsonNames::DescriptionName());
}

WString FindShadowingDescription(const WString& skinFolder)
{
    const WString written = GetExportedDescriptionPath(skinFolder);
    if (written.IsEmpty()) {
        return WString();
    }
    const WString read = JsonSkinStorage::ResolveApplicationPath(skinFolder, JsonNames::DescriptionName());
    return read.IsEmpty() || read == written ? WString() : read;
}

} // namespace ZEK::SkinUtils
