#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZEK::SkinUtils {

namespace {

// Scores are signed 32-bit values: at most this many wanted suffixes take part.
constexpr std::uint32_t kMaxScoredSuffixes = 31;

WString& BaseFolder()
{
    static WString folder;
    return folder;
}

// The base folder joined with a relative folder; empty without a base folder,
// so that no path ever points below the file-system root.
WString FolderBelowBase(const WString& relative)
{
    const WString base = GetSkinSourceFolder();
    if (base.IsEmpty()) {
        return WString();
    }
    return File::JoinPath(base, relative);
}

WString ExistingFileIn(const WString& folder, const WString& name, const WString& dotExtension)
{
    if (folder.IsEmpty() || !IsPlainFileName(name)) {
        return WString();
    }
    const WString path = File::JoinPath(folder, name + dotExtension);
    return File::Exists(path) ? path : WString();
}

} // namespace

WString GetSkinSourceFolder()
{
    return BaseFolder();
}

bool HasSkinSourceFolder()
{
    return !BaseFolder().IsEmpty();
}

void SetSkinSourceFolderForTesting(const WString& folder)
{
    BaseFolder() = folder;
}

WString GetAppImagesFolder()
{
    return FolderBelowBase(JsonNames::ImagesFolder());
}

WString GetAppSkinsFolder()
{
    return FolderBelowBase(JsonNames::AppSkinsFolder());
}

WString GetGeneratedCodeFolder()
{
    return FolderBelowBase(JsonNames::GeneratedCodeFolder());
}

WString GetSharedImagesFolder()
{
    return FolderBelowBase(JsonNames::SharedImagesFolder());
}

WString GetLooksFolder()
{
    return FolderBelowBase(JsonNames::SharedLooksFolder());
}

WString GetNonClientListsFolder()
{
    return FolderBelowBase(JsonNames::SharedNonClientListsFolder());
}

WString GetSharedSkinsFolder()
{
    return FolderBelowBase(JsonNames::SharedSkinsFolder());
}

WString GetPartsFolder()
{
    return FolderBelowBase(JsonNames::SharedPartsFolder());
}

WString GetLookFilePath(const WString& name)
{
    return ExistingFileIn(GetLooksFolder(), name, JsonNames::LookDotExtension());
}

WString GetNonClientListFilePath(const WString& name)
{
    return ExistingFileIn(GetNonClientListsFolder(), name, JsonNames::NonClientListDotExtension());
}

WString GetPartFilePath(const WString& name)
{
    return ExistingFileIn(GetPartsFolder(), name, JsonNames::PartDotExtension());
}

WString ResolveImagePath(const WString& name)
{
    if (!IsPlainFileName(name)) {
        return WString();
    }
    for (const WString& folder : {GetAppImagesFolder(), GetSharedImagesFolder()}) {
        if (folder.IsEmpty()) {
            continue;
        }
        const WString path = File::JoinPath(folder, name);
        if (File::Exists(path) || File::IsDirectory(path)) {
            return path;
        }
    }
    return WString();
}

WString FindSkinFile(const WString& folderName, const WString& baseName, WStringArray& suffixes)
{
    WStringArray folders;
    if (IsPlainFileName(folderName)) {
        const WString candidates[] = {GetAppSkinsFolder(), GetSharedSkinsFolder()};
        for (const WString& root : candidates) {
            if (root.IsEmpty()) {
                continue;
            }
            const WString folder = File::JoinPath(root, folderName);
            if (File::IsDirectory(folder)) {
                folders.Add(folder);
            }
        }
    }
    return FindBestSkinFile(baseName, suffixes, folders);
}

WString FindBestSkinFile(const WString& baseName, WStringArray& suffixes, const WStringArray& folders)
{
    const WString& listSeparator = JsonNames::SuffixListSeparator();
    const WString& extension = JsonNames::SkinDotExtension();
    if (baseName.IsEmpty() || baseName.Find(listSeparator) >= 0) {
        return WString();
    }

    for (std::uint32_t i = suffixes.GetCount(); i > 0; --i) {
        if (suffixes.GetAt(i - 1)->IsEmpty()) {
            suffixes.RemoveAt(i - 1, 1);
        }
    }
    const std::uint32_t wanted = std::min(suffixes.GetCount(), kMaxScoredSuffixes);
    const std::int32_t full = static_cast<std::int32_t>((std::uint32_t{1} << wanted) - 1);

    WString best;
    std::int32_t bestScore = -1;
    const WString pattern = WString(u"*") + extension;
    const int baseLength = baseName.GetLength();
    for (std::uint32_t f = 0; f < folders.GetCount(); ++f) {
        WStringArray paths;
        File::ListFolder(*folders.GetAt(f), pattern, paths);
        for (std::uint32_t p = 0; p < paths.GetCount(); ++p) {
            const WString& path = *paths.GetAt(p);
            const WString name = File::GetFileName(path);
            // Names and suffixes match exactly: on a case-sensitive file system
            // Std.skn and std.skn are the files of two different skins.
            if (name.GetLength() < baseLength ||
                name.Mid(0, static_cast<std::uint32_t>(baseLength)).Compare(baseName, true) != 0) {
                continue;
            }
            const WString rest = name.Mid(baseLength);
            if (!(rest == extension) && !rest.StartsWith(listSeparator)) {
                continue;
            }
            WString fileBase;
            WStringArray fileSuffixes;
            if (FAILED(ParseSkinFileName(name, fileBase, fileSuffixes)) || fileSuffixes.GetCount() > wanted) {
                continue;
            }

            std::int32_t score = 0;
            for (std::uint32_t s = 0; s < fileSuffixes.GetCount(); ++s) {
                const WString& suffix = *fileSuffixes.GetAt(s);
                std::uint32_t index = 0;
                while (index < wanted && suffixes.GetAt(index)->GetBuffer() != suffix.GetBuffer() &&
                       suffixes.GetAt(index)->Compare(suffix, true) != 0) {
                    ++index;
                }
                if (index == wanted) {
                    score = -1;
                    break;
                }
                score |= static_cast<std::int32_t>(std::uint32_t{1} << (wanted - index - 1));
            }
            if (score > bestScore) {
                bestScore = score;
                best = path;
                if (score == full) {
                    return best;
                }
            }
        }
    }
    return best;
}

ZEKRESULT ParseSkinFileName(const WString& path, WString& baseName, WStringArray& suffixes)
{
    baseName.Empty();
    suffixes.Clear();
    const WString& extension = JsonNames::SkinDotExtension();
    WString name = File::GetFileName(path);
    if (!name.EndsWith(extension)) {
        return E_INVALIDARG;
    }
    // The name without its last extension, which is exactly ".skn" here.
    name = name.Mid(0, static_cast<std::uint32_t>(name.GetLength() - extension.GetLength()));
    if (name.IsEmpty()) {
        return E_INVALIDARG;
    }

    const WString& listSeparator = JsonNames::SuffixListSeparator();
    const int separator = name.Find(listSeparator);
    if (separator < 0) {
        baseName = name;
        return S_OK;
    }
    if (separator == 0) {
        return E_INVALIDARG;
    }
    baseName = name.Mid(0, static_cast<std::uint32_t>(separator));
    WString rest = name.Mid(separator + JsonNames::kSuffixListSeparatorLength);
    const WString& suffixSeparator = JsonNames::SuffixSeparator();
    for (int k = rest.Find(suffixSeparator); k > 0; k = rest.Find(suffixSeparator)) {
        suffixes.Add(rest.Mid(0, static_cast<std::uint32_t>(k)));
        rest = rest.Mid(k + JsonNames::kSuffixSeparatorLength);
    }
    suffixes.Add(rest);
    return S_OK;
}

ZEKRESULT FindControlSkinFile(WString& path, const WString& className, const WString& skinName,
                              const WStringArray& suffixes)
{
    WStringArray wanted = suffixes;
    path = FindSkinFile(className, SanitizeFileName(skinName), wanted);
    return path.IsEmpty() ? E_FAIL : S_OK;
}

WString SanitizeFileName(const WString& name)
{
    WString result = name;
    result.ReplaceChars(u"<>:\"/\\|?*", u'#');
    // A base name never holds the suffix-list separator "--": the second "-"
    // of each pair becomes "#", so that the look-up finds what the writer wrote.
    if (result.Find(JsonNames::SuffixListSeparator()) < 0) {
        return result;
    }
    std::u16string text(result.GetString(), static_cast<std::size_t>(result.GetLength()));
    for (std::size_t i = text.size(); i-- > 1;) {
        if (text[i] == u'-' && text[i - 1] == u'-') {
            text[i] = u'#';
        }
    }
    return WString(std::u16string_view(text));
}

bool IsPlainFileName(const WString& name)
{
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    // "/" is the one folder separator; "\\" is an ordinary character of a name.
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name.GetAt(i) == u'/') {
            return false;
        }
    }
    return true;
}

} // namespace ZEK::SkinUtils
