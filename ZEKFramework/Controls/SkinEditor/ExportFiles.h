// The export's files as the skin source tree holds them around it: the
// temporary files an export that was ended by force left behind, whether
// the folders it writes can take its files before it writes any, and a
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

// Whether the export can write into every folder it writes (those
// RemoveStaleExportFiles cleans): each takes a new file, and one that is
// missing can be made. Nothing is left behind; true without a skin source
// folder. False at the first that cannot, with the file (the folder, for a
// missing one) and the cause noted for Platform::GetLastWriteFailure: an
// export checked first writes nothing rather than a part of its files.
bool CanWriteExportFolders();

// Where the export writes the description into the skin folder:
// AppSkins/Application.dsc below it; empty for an empty folder.
WString GetExportedDescriptionPath(const WString& skinFolder);

// The description a start with this skin folder reads instead of the
// exported one: a file the loader's search order finds first (the folder's
// own Application.dsc). Empty when the exported one is read, or for an empty
// folder.
WString FindShadowingDescription(const WString& skinFolder);

} // namespace ZEK::SkinUtils
