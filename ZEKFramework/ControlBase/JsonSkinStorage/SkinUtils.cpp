#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"

#include "Platform/Debug.h"
#include "Platform/Folders.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZEK::SkinUtils {

namespace {

// The person's setting as a wide string. A folder that is not UTF-8 cannot be
// held whole by the framework's text, and a changed one would read and write
// skin sources in another folder: it is ignored, and standard error says so.
WString ReadBaseFolderSetting()
{
    const std::string setting = Platform::GetSkinSourceFolderSetting();
    if (!IsUtf8(setting)) {
        Platform::WriteConsoleError("ZEK_SKIN_SOURCE_FOLDER \"" + EscapeForDisplay(setting) +
                                    "\" is ignored: its path is not UTF-8 text (the bytes shown as \\xHH).\n");
        return WString();
    }
    return FromUtf8(setting);
}

// The person's setting, read on first use (thread-safe: a guarded static).
WString& BaseFolder()
{
    static WString folder = ReadBaseFolderSetting();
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
    if (folder.IsEmpty() || !IsValidNamePart(name)) {
        return WString();
    }
    const WString path = File::JoinPath(folder, name + dotExtension);
    return IsPathBelow(path, GetSkinSourceFolder()) && File::Exists(path) ? path : WString();
}

// The file name of a path: what follows its last "/" or "\".
WString FileNameOf(const WString& path)
{
    for (int i = path.GetLength(); i-- > 0;) {
        if (path.GetAt(i) == u'/' || path.GetAt(i) == u'\\') {
            return path.Mid(i + 1);
        }
    }
    return path;
}

std::filesystem::path NormalPath(const WString& path)
{
    return std::filesystem::path(ToUtf8(path)).lexically_normal();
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
    if (IsValidNamePart(folderName)) {
        const WString candidates[] = {GetAppSkinsFolder(), GetSharedSkinsFolder()};
        for (const WString& root : candidates) {
            if (root.IsEmpty()) {
                continue;
            }
            const WString folder = File::JoinPath(root, folderName);
            if (IsPathBelow(folder, GetSkinSourceFolder()) && File::IsDirectory(folder)) {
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
    const std::uint32_t wanted = suffixes.GetCount();
    if (wanted > kMaxSuffixCount) {
        return WString();
    }
    // One bit per wanted suffix, the first the highest: 32 of them fill an
    // unsigned 32-bit mask, so scores are kept wider, with -1 for a file that
    // holds an unwanted suffix.
    const std::int64_t full = (std::int64_t{1} << wanted) - 1;

    WString best;
    std::int64_t bestScore = -1;
    const WString pattern = WString(u"*") + extension;
    const int baseLength = baseName.GetLength();
    for (std::uint32_t f = 0; f < folders.GetCount(); ++f) {
        WStringArray listed;
        File::ListFolder(*folders.GetAt(f), pattern, listed);
        // The file system's order differs from run to run and machine to
        // machine. Among equal scores a file whose base name has the case
        // asked for wins (the files of two skins whose names differ only in
        // case both stay found), then the first name in code-unit order.
        std::vector<std::pair<bool, WString>> paths;
        for (std::uint32_t p = 0; p < listed.GetCount(); ++p) {
            const WString& path = *listed.GetAt(p);
            const WString name = FileNameOf(path);
            const bool exact = name.GetLength() >= baseLength &&
                               name.Mid(0, static_cast<std::uint32_t>(baseLength)).Compare(baseName, true) == 0;
            paths.emplace_back(!exact, path);
        }
        std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.Compare(b.second, true) < 0;
        });
        for (const auto& [otherCase, path] : paths) {
            const WString name = FileNameOf(path);
            // The base name ignoring case; the extension, or the suffix-list
            // separator after the base name, exactly.
            if (name.GetLength() < baseLength ||
                name.Mid(0, static_cast<std::uint32_t>(baseLength)).Compare(baseName, false) != 0) {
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

            std::int64_t score = 0;
            for (std::uint32_t s = 0; s < fileSuffixes.GetCount(); ++s) {
                const WString& suffix = *fileSuffixes.GetAt(s);
                std::uint32_t index = 0;
                while (index < wanted && suffixes.GetAt(index)->GetBuffer() != suffix.GetBuffer() &&
                       suffixes.GetAt(index)->Compare(suffix, false) != 0) {
                    ++index;
                }
                if (index == wanted) {
                    score = -1;
                    break;
                }
                score |= std::int64_t{1} << (wanted - index - 1);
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
    WString name = FileNameOf(path);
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

bool IsValidNamePart(const WString& name)
{
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i) {
        const WChar c = name.GetAt(i);
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool IsPathBelow(const WString& path, const WString& folder)
{
    if (path.IsEmpty() || folder.IsEmpty()) {
        return false;
    }
    const std::filesystem::path below = NormalPath(path);
    std::filesystem::path base = NormalPath(folder);
    // "a/b/" and "a/b" are one folder.
    if (!base.has_filename() && base.has_parent_path() && base != base.root_path()) {
        base = base.parent_path();
    }
    auto step = below.begin();
    if (base == ".") {
        // The working folder: any relative path that does not climb out.
        return below.is_relative() && step != below.end() && *step != ".." && *step != ".";
    }
    for (const std::filesystem::path& part : base) {
        if (step == below.end() || *step != part) {
            return false;
        }
        ++step;
    }
    // Something below, and not a climb back out.
    return step != below.end() && *step != ".." && !step->empty();
}

std::uint32_t GetSkinNames(const WString& className, WStringArray& names)
{
    LSkinDescriptor::GetSkinNamesForClass(className, names);
    return names.GetCount();
}

ConstRCPtr<LSkinDescriptor> CopySkinDescriptor(const WString& controlIdentifierText, const WString& skinName)
{
    const ConstRCPtr<LSkinDescriptor> registered =
        LSkinDescriptor::FindByIdentifier(LSkinIdentifier::Create(controlIdentifierText, skinName));
    // An empty new name keeps the registered skin's name.
    return registered ? registered->Duplicate(WString(), false) : nullptr;
}

} // namespace ZEK::SkinUtils
