#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"

#include "Platform/File.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/SkinEditor/SkeletonSources.h"
#include "ZEKFramework/Controls/SkinEditor/StartRequirements.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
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

// Whether a file at path could be written now, its folders made where they
// are missing; nothing is made on the way. A failure is noted: the file, or
// the outermost folder to be made and why it cannot be.
bool CanWriteExportPath(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = path.parent_path();
    if (fs::is_directory(folder, error)) {
        return Platform::CanReplaceFile(path.string());
    }
    // The outermost folder the write would make, and the one above it.
    fs::path made = folder;
    fs::path above = folder.parent_path();
    while (!fs::exists(made, error) && !above.empty() && above != made && !fs::exists(above, error)) {
        made = above;
        above = above.parent_path();
    }
    if (fs::exists(made, error)) {
        // A file where the folder belongs.
        Platform::NoteWriteFailure(made.string(), EEXIST, true);
        return false;
    }
    if (above.empty() || above == made) {
        Platform::NoteWriteFailure(made.string(), ENOENT, true);
        return false;
    }
    if (!fs::is_directory(above, error)) {
        Platform::NoteWriteFailure(above.string(), EEXIST, true);
        return false;
    }
    if (!Platform::CanReplaceFile(made.string())) {
        Platform::NoteWriteFailure(made.string(), Platform::GetLastWriteFailure().error, true);
        return false;
    }
    return true;
}

// The file or folder the last failed step could not write, and why, as a
// sentence to add to that step's message; empty when no write failed.
WString WriteFailureSentence()
{
    const Platform::WriteFailure failure = Platform::GetLastWriteFailure();
    if (failure.path.empty()) {
        return WString();
    }
    std::string text = Platform::DescribeWriteFailure(failure);
    if (text.starts_with("the ")) {
        text[0] = 'T';
    }
    return WString(u" ") + FromUtf8(text) + WString(u".");
}

// The question before a skeleton source with other bytes is replaced: the
// file, the class it is generated for and the sizes, so that a file filled
// in by hand shows as such.
WString ReplaceQuestion(const ExportFile& file)
{
    std::error_code error;
    const std::uintmax_t held = std::filesystem::file_size(std::filesystem::path(ToUtf8(file.path)), error);
    return FormatEditorText(WString(u"The skeleton source %s exists and differs from the one generated for the class "
                                    u"%s (C++ class %s): it holds %u bytes, the generated one %u. It may hold code "
                                    u"written by hand. Replace it?"),
                            {file.path, file.skinClass, FromUtf8(std::string(file.cppClass.GetString())),
                             static_cast<std::int64_t>(error ? 0 : held),
                             static_cast<std::int64_t>(file.bytes.size())});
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

bool PlanExport(LControlFactory& factory, ExportPlan& plan)
{
    plan = ExportPlan();
    std::vector<JsonSkinWriter::PlannedFile> description;
    {
        const JsonSkinWriter::PlanScope planned(description);
        if (FAILED(factory.SaveApplication(factory.GetApplicationDescriptor()))) {
            return false;
        }
    }
    for (JsonSkinWriter::PlannedFile& file : description) {
        plan.files.push_back({std::move(file.path), std::move(file.bytes), WString(), AString()});
    }
    ControlClassList classes;
    if (FAILED(PlanControlClassList(plan, classes)) || FAILED(PlanControlClassRegistrations(classes, plan))) {
        return false;
    }
    const LFrameworkApp* app = LFrameworkApp::GetApplication();
    const WStringArray none;
    return SUCCEEDED(PlanSkeletonSources(classes, factory.GetApplicationDescriptor().Get(),
                                         app ? app->GetFrameworkClassList() : none, plan));
}

bool HoldsExportBytes(const ExportFile& file)
{
    std::string held;
    std::string problem;
    return Platform::ReadSmallFile(ToUtf8(file.path), file.bytes.size(), held, problem) == Platform::SmallFile::Read &&
           held == file.bytes;
}

bool CanWriteExportFiles(const ExportPlan& plan)
{
    for (const ExportFile& file : plan.files) {
        if (!HoldsExportBytes(file) && !CanWriteExportPath(std::filesystem::path(ToUtf8(file.path)))) {
            return false;
        }
    }
    return true;
}

void AskBeforeReplacingSkeletons(ExportPlan& plan, const OverwriteQuestion& mayOverwrite)
{
    std::erase_if(plan.files, [&](const ExportFile& file) {
        if (file.skinClass.IsEmpty()) {
            return false;
        }
        std::string held;
        std::string problem;
        const Platform::SmallFile found = Platform::ReadSmallFile(ToUtf8(file.path), kMaxSkeletonBytes, held, problem);
        if (found == Platform::SmallFile::Missing || (found == Platform::SmallFile::Read && held.empty()) ||
            (found == Platform::SmallFile::Read && held == file.bytes)) {
            return false;
        }
        return !(mayOverwrite && mayOverwrite(ReplaceQuestion(file)));
    });
}

bool WriteExportFiles(const ExportPlan& plan, std::size_t& written)
{
    written = 0;
    for (const ExportFile& file : plan.files) {
        if (HoldsExportBytes(file)) {
            continue;
        }
        const std::filesystem::path path(ToUtf8(file.path));
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            Platform::NoteWriteFailure(path.parent_path().string(), error.value(), true);
            return false;
        }
        if (!Platform::ReplaceFile(path.string(), file.bytes.data(), file.bytes.size())) {
            return false;
        }
        ++written;
    }
    return true;
}

ZEKRESULT WritePlannedFiles(ExportPlan& plan, const OverwriteQuestion& mayOverwrite)
{
    if (!CanWriteExportFiles(plan)) {
        return E_FAIL;
    }
    AskBeforeReplacingSkeletons(plan, mayOverwrite);
    std::size_t written = 0;
    return WriteExportFiles(plan, written) ? S_OK : E_FAIL;
}

ExportReport ExportSkinFiles(LControlFactory* factory, const OverwriteQuestion& mayOverwrite)
{
    ExportReport report;
    Platform::ForgetWriteFailure();
    const WString folder = factory ? factory->GetDescriptionFolder(WString()) : WString();
    if (folder.IsEmpty()) {
        report.text = WString(u"The skin files could not be written: no skin folder is chosen. "
                              u"ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts.");
        return report;
    }
    // The person learns which folder, how it is chosen, and what stopped it.
    const WString notWritten = FormatEditorText(WString(u"The skin files could not be written to the skin folder %s "
                                                        u"(ZEK_SKIN_SOURCE_FOLDER chooses it when the editor starts)."),
                                                {folder});
    ExportPlan plan;
    try {
        // A file that cannot be written stops the export before it writes
        // any, so that a refused export leaves the tree as it was.
        if (!PlanExport(*factory, plan) || !CanWriteExportFiles(plan)) {
            report.text = notWritten + WriteFailureSentence();
            return report;
        }
        // A description the application could not start from (a control its
        // window needs removed) is written only when the person says so.
        if (const WString question =
                SkinEditor::DescribeUnstartableExport(*factory, GetExportedDescriptionPath(folder));
            !question.IsEmpty() && mayOverwrite && !mayOverwrite(question)) {
            report.text = WString(u"Nothing was exported: the edits stay marked as not exported.");
            return report;
        }
        AskBeforeReplacingSkeletons(plan, mayOverwrite);
        // What an export that was ended by force left behind goes first.
        RemoveStaleExportFiles();
        std::size_t written = 0;
        if (!WriteExportFiles(plan, written)) {
            // Never passed over: which file, why, what was written before it,
            // and the edits stay to be exported again.
            const WString tail =
                written == 0 ? WString(u" No file had been written before it, and the edits stay marked as not "
                                       u"exported.")
                : written == 1
                    ? WString(u" The file before it was written, those after it were left as they were, and the "
                              u"edits stay marked as not exported.")
                    : FormatEditorText(WString(u" The %u files before it were written, those after it were left as "
                                               u"they were, and the edits stay marked as not exported."),
                                       {static_cast<std::int64_t>(written)});
            report.text = FormatEditorText(WString(u"The export to the skin folder %s (ZEK_SKIN_SOURCE_FOLDER chooses "
                                                   u"it when the editor starts) stopped at a file it could not write."),
                                           {folder}) +
                          WriteFailureSentence() + tail;
            return report;
        }
    } catch (const std::exception& e) {
        const WString failure = WriteFailureSentence();
        report.text = failure.IsEmpty() ? FormatEditorText(WString(u"The export stopped: %s"), {FromUtf8(e.what())})
                                        : WString(u"The export stopped.") + failure;
        return report;
    }
    report.written = true;
    // The loader keeps its order: a description it finds before the
    // exported one would start the tool with the old one, without a word.
    if (const WString shadowing = FindShadowingDescription(folder); !shadowing.IsEmpty()) {
        report.text = FormatEditorText(
            WString(u"The skin files were written, but the next start will not show them: it reads %s, which the "
                    u"loader finds before the exported %s. Delete or rename %s (or copy the exported file over it) "
                    u"to start with the exported description."),
            {shadowing, GetExportedDescriptionPath(folder), shadowing});
    }
    // Why classes get no skeleton sources is said once while it stays the
    // same: a designer who keeps a tree without templates hears it at the
    // first export of a run, not at every one.
    static WString said;
    if (!plan.skeletonNote.IsEmpty() && plan.skeletonNote != said) {
        report.text +=
            (report.text.IsEmpty() ? WString(u"The skin files were written. ") : WString(u"\n\n")) + plan.skeletonNote;
    }
    said = plan.skeletonNote;
    return report;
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
