#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <filesystem>
#include <string>
#include <string_view>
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

} // namespace

std::size_t RemoveStaleExportFiles()
{
    if (!HasSkinSourceFolder()) {
        return 0;
    }
    const std::string appSkins = ToUtf8(GetAppSkinsFolder());
    std::vector<std::string> folders{appSkins, ToUtf8(GetSharedSkinsFolder()), ToUtf8(GetGeneratedCodeFolder())};
    // The class folders of the control skins, and the skeleton sources.
    std::error_code error;
    for (std::filesystem::directory_iterator it(appSkins, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            folders.push_back(it->path().string());
        }
    }
    std::size_t removed = 0;
    for (const std::string& folder : folders) {
        removed += Platform::RemoveStaleReplacements(folder, IsExportedFileName);
    }
    return removed;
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
