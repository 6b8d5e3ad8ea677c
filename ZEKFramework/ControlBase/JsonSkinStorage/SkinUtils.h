// The skin source tree: the folders below the skin-source base folder, the
// paths of separately stored skin files, the search for the skin file of an
// external control by folder, base name and suffixes, and two look-ups in the
// skin model for the skin editor.
//
// The base folder is the person's setting, read once on first use: the
// environment variable ZEK_SKIN_SOURCE_FOLDER (the control factory copies it
// when it is built, so it is read before). Without it (empty) every folder
// operation gives the empty text and every file look-up finds nothing, so
// nothing is read or written at the file-system root.
//
// Paths join with "/"; a file name splits from its folder at the last "/" or
// "\". No path is built from a name a person can type (skin, suffix, look,
// part, non-client-list and folder names) unless IsValidNamePart accepts it,
// and every path built stays below the base folder (IsPathBelow). The skin
// editor's dialogs and panels check the names a person types with
// IsValidNamePart too.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {
class LSkinDescriptor;
} // namespace ZEK

namespace ZEK::SkinUtils {

// The most suffixes a wanted list may hold: a file's score keeps one bit per
// wanted suffix. A longer list is refused (finds nothing).
constexpr std::uint32_t kMaxSuffixCount = 32;

// A copy of the skin-source base folder.
WString GetSkinSourceFolder();
// True when the base folder is not empty.
bool HasSkinSourceFolder();
// Replaces the base folder (tests).
void SetSkinSourceFolderForTesting(const WString& folder);

// The base folder, "/" and the folder's relative path; empty without a base folder.
WString GetAppImagesFolder();      // Images
WString GetAppSkinsFolder();       // AppSkins
WString GetGeneratedCodeFolder();  // GeneratedCode
WString GetSharedImagesFolder();   // SharedComponents/Images
WString GetLooksFolder();          // SharedComponents/Looks
WString GetNonClientListsFolder(); // SharedComponents/NonClientLists
WString GetSharedSkinsFolder();    // SharedComponents/Skins
WString GetPartsFolder();          // SharedComponents/Parts

// The folder of the kind, "/", name and ".lkd" (".ncl", ".vpt") when that file
// exists; else the empty text. A name IsValidNamePart refuses finds nothing.
WString GetLookFilePath(const WString& name);
WString GetNonClientListFilePath(const WString& name);
WString GetPartFilePath(const WString& name);

// The image folder's path of name when that exists (file or folder), else the
// shared image folder's, else the empty text. A name that is not a plain file
// name, and any name while there is no skin source folder, finds nothing.
WString ResolveImagePath(const WString& name);

// The best-matching external-control skin file for folderName in AppSkins and
// then SharedComponents/Skins, or the empty text. Base name and suffixes
// match ignoring case, the extension ".skn" exactly; each folder's files are
// taken in sorted order, so equal scores give the same file every run. Empty
// entries of suffixes are removed (the caller sees the list without them);
// more than kMaxSuffixCount left find nothing, as does a folder name
// IsValidNamePart refuses.
WString FindSkinFile(const WString& folderName, const WString& baseName, WStringArray& suffixes);
// The same search over the given folders, in order.
WString FindBestSkinFile(const WString& baseName, WStringArray& suffixes, const WStringArray& folders);
// Splits "Base--S1_S2.skn" into base name and suffixes: 0, or E_INVALIDARG.
ZEKRESULT ParseSkinFileName(const WString& path, WString& baseName, WStringArray& suffixes);
// The external control file of (class, skin, suffixes): FindSkinFile with the
// class as the folder name and SanitizeFileName of the skin as the base name. path becomes the
// empty text when there is none. Returns 0, or E_FAIL when nothing was found.
ZEKRESULT FindControlSkinFile(WString& path, const WString& className, const WString& skinName,
                              const WStringArray& suffixes);

// The name with each of < > : " / \ | ? * replaced by "#", and the second "-"
// of every "--" too (a base name never holds the suffix-list separator): the
// base name of an external control's skin file, used alike by the writer and
// the look-up.
WString SanitizeFileName(const WString& name);

// True for a name that is safe to join to a folder: not empty, not "." or "..",
// and without "/" (a "\" is an ordinary character of a name). The storage's
// rule for the names a description file holds.
bool IsPlainFileName(const WString& name);

// True for a name a person typed that may become one part of a path: not
// empty, not "." or "..", and without "/", "\", NUL or another control
// character (below U+0020, and U+007F).
bool IsValidNamePart(const WString& name);

// True when path lies below folder (not folder itself), compared as text
// after "." and ".." steps and repeated separators are resolved; false when
// either is empty.
bool IsPathBelow(const WString& path, const WString& folder);

// Fills names with the distinct skin names of the registered skins of
// className, sorted; returns their count.
std::uint32_t GetSkinNames(const WString& className, WStringArray& names);

// A copy of the registered skin of (controlIdentifierText, skinName) under
// the same name, with copies of its looks and its sub-control list shared;
// null when none is registered.
ConstRCPtr<LSkinDescriptor> CopySkinDescriptor(const WString& controlIdentifierText, const WString& skinName);

} // namespace ZEK::SkinUtils
