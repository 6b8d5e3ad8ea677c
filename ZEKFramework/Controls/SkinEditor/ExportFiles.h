// The export's files as the skin source tree holds them around it: the
// temporary files an export that was ended by force left behind, and a
// description that another file of the tree hides from the next start.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>

namespace ZEK::SkinUtils {

// Removes the temporary files that an export ended before their rename left
// in the folders the export writes (AppSkins and its sub-folders,
// SharedComponents/Skins, GeneratedCode): only entries named as the writer
// names them (".<file>.XXXXXX", for a kind of file the export writes) that no
// running export holds. Nothing without a skin source folder. The number
// removed.
std::size_t RemoveStaleExportFiles();

// Where the export writes the description into the skin folder:
// AppSkins/Application.dsc below it; empty for an empty folder.
WString GetExportedDescriptionPath(const WString& skinFolder);

// The description a start with this skin folder reads instead of the
// exported one: a file the loader's search order finds first (the folder's
// own Application.dsc). Empty when the exported one is read, or for an empty
// folder.
WString FindShadowingDescription(const WString& skinFolder);

} // namespace ZEK::SkinUtils
