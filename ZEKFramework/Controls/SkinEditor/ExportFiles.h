// The skin editor's export as one list of files: the description's files
// (external control files, the editor's own skin, the description, the
// string-id header), the control-class list, the registration source, the
// skeleton sources and their include list, each with the bytes the export
// gives it, in the order it writes them. The check before writing and the
// writer follow that list: a file that cannot be written stops the export
// before any is, and one that already holds its bytes is neither checked nor
// written (its time stays). Also: the temporary files an export that was
// ended by force left behind, and a description that another file of the
// tree hides from the next start.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ZEK {
class LControlFactory;
} // namespace ZEK

namespace ZEK::SkinUtils {

// One file of an export.
struct ExportFile {
    WString path;
    std::string bytes;
    // A skeleton source: the skin class and the C++ class it is made for.
    // The designer fills skeletons in, so one that exists with other bytes
    // is replaced only when the person says so. Empty for other files.
    WString skinClass;
    AString cppClass;
};

// The files of one export, in the order they are written.
struct ExportPlan {
    std::vector<ExportFile> files;
    // Why classes that would get skeleton sources get none, in sentences
    // for the person; empty when each gets its own.
    WString skeletonNote;
};

// Asked, in words, before the export does what the person may not want:
// replace a skeleton source that has other bytes, or write a description the
// application cannot start from; true does it.
using OverwriteQuestion = std::function<bool(const WString& question)>;

// The files an export of the factory's application writes into its skin
// source folder. False when the description's files cannot be made (no skin
// folder, a name that is no file name); what the class-list reader raises
// (a malformed list) passes through. Nothing is written.
bool PlanExport(LControlFactory& factory, ExportPlan& plan);

// Whether file already holds its bytes (a link is never taken for the file).
bool HoldsExportBytes(const ExportFile& file);

// Whether every file of the plan that does not hold its bytes can be written
// now: no folder stands at it, and its folder takes a new file or can be
// made. Nothing is made or left behind, no folder's time changes. False at
// the first that cannot, noted for Platform::GetLastWriteFailure (the file,
// or the folder that cannot be made where a file stands or the folder above
// takes nothing).
bool CanWriteExportFiles(const ExportPlan& plan);

// Asks about each skeleton source of the plan that exists with other bytes
// (an empty file is replaced without asking); those the answer keeps leave
// the plan. Without a question every such file is kept.
void AskBeforeReplacingSkeletons(ExportPlan& plan, const OverwriteQuestion& mayOverwrite);

// Writes the plan's files in order, each through a temporary file renamed
// into place with the folders it needs made, unless it holds its bytes
// already. False at the first that cannot be written (noted for
// Platform::GetLastWriteFailure); written counts the files written before
// it.
bool WriteExportFiles(const ExportPlan& plan, std::size_t& written);

// The check, the questions and the writes for a plan: S_OK, or E_FAIL when
// a file cannot be written (nothing written when the check finds it).
ZEKRESULT WritePlannedFiles(ExportPlan& plan, const OverwriteQuestion& mayOverwrite);

// What an export did, for the person.
struct ExportReport {
    bool written = false; // every file holds what the export gave it
    // Why not (the file and the cause, and what was written), or after a
    // written export what the person should know (a description that hides
    // the exported one, classes without skeleton sources); empty when there
    // is nothing to say.
    WString text;
};

// The whole export of the factory's application: planned, checked, the
// questions asked (a description the application cannot start from, see
// DescribeUnstartableExport, is written only on a yes; without a question it
// is written), the temporary files of an export ended by force removed and
// the files written.
ExportReport ExportSkinFiles(LControlFactory* factory, const OverwriteQuestion& mayOverwrite);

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
