// The skin source tree: the folders below the skin-source base folder, the
// paths of separately stored skin files, and the search for the skin file of an
// external control by folder, base name and suffixes.
//
// The base folder is empty unless SetSkinSourceFolderForTesting gave it a value.
// With an empty base folder every folder operation gives the empty text and
// every file look-up finds nothing, so nothing is read or written at the root.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK::SkinUtils {

// A copy of the skin-source base folder.
WString GetSkinSourceFolder();
// True when the base folder is not empty.
bool HasSkinSourceFolder();
// The only setter of the base folder (tests).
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
// exists; else the empty text. A name that is not a plain file name finds nothing.
WString GetLookFilePath(const WString& name);
WString GetNonClientListFilePath(const WString& name);
WString GetPartFilePath(const WString& name);

// The image folder's path of name when that exists (file or folder), else the
// shared image folder's, else the empty text. A name that is not a plain file
// name, and any name while there is no skin source folder, finds nothing.
WString ResolveImagePath(const WString& name);

// The best-matching external-control skin file for folderName in AppSkins and
// then SharedComponents/Skins, or the empty text. Base name and suffixes
// match exactly, case included. Empty entries of suffixes
// are removed (the caller sees the list without them).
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
// and without "/" (a "\" is an ordinary character of a name).
bool IsPlainFileName(const WString& name);

} // namespace ZEK::SkinUtils
