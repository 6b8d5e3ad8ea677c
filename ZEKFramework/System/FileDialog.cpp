#include "ZEKFramework/System/FileDialog.h"

#include "Platform/FileDialog.h"
#include "Platform/Shell.h"
#include "Platform/Window/MessageBox.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ZEK {

namespace {

constexpr std::uint32_t kMessageBoxIconError = 0x10;
// The answers of a question in the window layer's box.
constexpr std::int32_t kQuestionYes = 6;
constexpr std::int32_t kQuestionNo = 7;

// "Name|pattern;pattern|Name|pattern" as the dialog's filters.
std::vector<Platform::FileDialogFilter> ParseFilter(const WString& filter)
{
    const std::string text = ToUtf8(filter);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Platform::FileDialogFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        Platform::FileDialogFilter entry;
        entry.name = parts[i];
        std::size_t from = 0;
        const std::string& patterns = parts[i + 1];
        while (from <= patterns.size()) {
            std::size_t to = patterns.find(';', from);
            if (to == std::string::npos) {
                to = patterns.size();
            }
            if (to > from) {
                entry.patterns.push_back(patterns.substr(from, to - from));
            }
            from = to + 1;
        }
        if (!entry.name.empty() && !entry.patterns.empty()) {
            filters.push_back(std::move(entry));
        }
    }
    return filters;
}

// Whether a dialog is open in the process. UI thread.
bool g_dialogOpen = false;

struct DialogOpen {
    DialogOpen() { g_dialogOpen = true; }
    ~DialogOpen() { g_dialogOpen = false; }
    DialogOpen(const DialogOpen&) = delete;
    DialogOpen& operator=(const DialogOpen&) = delete;
};

// The window a ScopedBoxOwner names; null when none does. UI thread.
ConstRCPtr<LRootWindow>& NamedBoxOwner()
{
    static ConstRCPtr<LRootWindow> owner;
    return owner;
}

// The window services of the window a dialog belongs to: the named one's,
// else the active root window's, else the main window's; null without any.
ConstRCPtr<IWindowOSServices> FindOwnerWindow()
{
    if (const ConstRCPtr<LRootWindow>& named = NamedBoxOwner(); named && named->GetWindowServices()) {
        return named->GetWindowServices();
    }
    const IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return nullptr;
    }
    ConstRCPtr<LRootWindow> root = application->GetActiveRootWindow();
    if (!root) {
        root = application->GetRootWindowAt(0);
    }
    return root ? root->GetWindowServices() : nullptr;
}

// Shows the dialog over its owner window (see RunDialogProgramOverOwner); a
// dialog closed by the loop's end counts as cancelled.
Platform::FileDialogAnswer RunOverOwner(Platform::FileDialogRequest request)
{
    Platform::ProcessResult end;
    const bool ended = RunDialogProgramOverOwner(
        [&](std::uint64_t ownerWindow) {
            request.ownerWindow = ownerWindow;
            return Platform::BuildFileDialogArguments(request);
        },
        end);
    if (!ended) {
        Platform::FileDialogAnswer cancelled;
        cancelled.status = Platform::FileDialogAnswer::Status::kCancelled;
        return cancelled;
    }
    return Platform::ReadFileDialogAnswer(end, request.multiple);
}

// The framework's text for id in the language of the windows.
WString LocalText(const char16_t* id)
{
    WString text;
    if (const ConstRCPtr<LStringTable> strings = FrameworkStrings::GetTable()) {
        strings->GetString(id, text);
    }
    return text;
}

// The text with each "%s" and "%d" replaced, in order, by the next value.
WString Fill(const WString& text, std::initializer_list<std::string> values)
{
    std::string filled = ToUtf8(text);
    std::size_t at = 0;
    for (const std::string& value : values) {
        const std::size_t mark = std::min(filled.find("%s", at), filled.find("%d", at));
        if (mark == std::string::npos) {
            break;
        }
        filled.replace(mark, 2, value);
        at = mark + value.size();
    }
    return FromUtf8(filled);
}

// The caption of a box about a dialog: its own title, else "File Dialog".
WString BoxCaption(const std::string& title)
{
    return title.empty() ? LocalText(u"FILE_DIALOG_CAPTION") : FromUtf8(title);
}

// Why the dialog program failed, in the person's language where the failure
// is one the framework words.
std::string DescribeFailure(const Platform::FileDialogAnswer& answer)
{
    using Failure = Platform::FileDialogAnswer::Failure;
    switch (answer.failure) {
    case Failure::kProgramMissing:
        return ToUtf8(Fill(LocalText(u"FILE_DIALOG_PROGRAM_MISSING"), {answer.program}));
    case Failure::kExitStatus:
        return ToUtf8(Fill(LocalText(u"FILE_DIALOG_EXIT_STATUS"), {answer.program, std::to_string(answer.exitCode)}));
    case Failure::kAbnormalEnd:
        return ToUtf8(Fill(LocalText(u"FILE_DIALOG_ENDED_ABNORMALLY"), {answer.program}));
    case Failure::kPathNotGiven:
    case Failure::kOther:
        break;
    }
    return answer.error;
}

// A chosen path that is not UTF-8 cannot be held whole by the program's text,
// and a changed one could name another file: the choice is refused, in an
// error box that names the file. True when a box said so.
bool RefuseUndecodablePaths(Platform::FileDialogAnswer& answer, const std::string& title)
{
    const auto undecodable =
        std::find_if(answer.paths.begin(), answer.paths.end(), [](const std::string& path) { return !IsUtf8(path); });
    if (answer.status != Platform::FileDialogAnswer::Status::kChosen || undecodable == answer.paths.end()) {
        return false;
    }
    const std::string shown = EscapeForDisplay(*undecodable);
    answer.error = "The file \"" + shown +
                   "\" cannot be used: its path is not UTF-8 text (the bytes shown as \\xHH). Rename it and choose "
                   "it again.";
    answer.status = Platform::FileDialogAnswer::Status::kError;
    answer.paths.clear();
    IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return false;
    }
    application->ShowMessageBox(Fill(LocalText(u"FILE_DIALOG_PATH_NOT_UTF8"), {shown}), BoxCaption(title),
                                kMessageBoxIconError);
    return true;
}

Platform::FileDialogRequest MakeRequest(const WString& filter, const WString& title, const WString& folder)
{
    Platform::FileDialogRequest request;
    request.title = ToUtf8(title);
    request.filters = ParseFilter(filter);
    request.initialFolder = ToUtf8(folder);
    return request;
}

} // namespace

ScopedBoxOwner::ScopedBoxOwner(const ConstRCPtr<LRootWindow>& window) : mPrevious(NamedBoxOwner())
{
    NamedBoxOwner() = window;
}

ScopedBoxOwner::~ScopedBoxOwner()
{
    NamedBoxOwner() = mPrevious;
}

bool RunDialogProgramOverOwner(const std::function<std::vector<std::string>(std::uint64_t ownerWindow)>& arguments,
                               Platform::ProcessResult& end)
{
    const std::shared_ptr<Platform::IFileDialogRunner> runner = Platform::GetFileDialogRunner();
    const ConstRCPtr<IWindowOSServices> owner = FindOwnerWindow();
    if (!owner) {
        end = runner->Run(arguments(0));
        return true;
    }
    const std::unique_ptr<Platform::IRunningFileDialog> dialog = runner->Start(arguments(owner->GetSystemWindowId()));
    const ZEKRESULT waited =
        ConstCastRawPointer(owner)->RunModalUntil([&] { return dialog->Poll(end); }, dialog->GetProcessId());
    if (waited == E_NOTIMPL) {
        end = dialog->Wait();
        return true;
    }
    if (FAILED(waited)) {
        dialog->Close();
        return false;
    }
    return true;
}

bool AskYesNoQuestion(const WString& text, const WString& caption, bool defaultNo)
{
    Platform::QuestionRequest request;
    request.title = ToUtf8(caption);
    request.text = ToUtf8(text);
    request.defaultNo = defaultNo;
    Platform::ProcessResult end;
    const bool ended = RunDialogProgramOverOwner(
        [&](std::uint64_t ownerWindow) {
            request.ownerWindow = ownerWindow;
            return Platform::BuildQuestionArguments(request);
        },
        end);
    if (!ended) {
        return false;
    }
    // The dialog program's own answers: 0 Yes, 1 No or closed.
    if (end.status == Platform::ProcessResult::Status::kExited && (end.exitCode == 0 || end.exitCode == 1)) {
        return end.exitCode == 0;
    }
    // Missing or failed: the window layer's box asks instead.
    DebugOutput::Narrow() << "Question: "
                          << (end.status == Platform::ProcessResult::Status::kExited
                                  ? "the question program ended with exit status " + std::to_string(end.exitCode)
                                  : (end.error.empty() ? std::string("the question program failed") : end.error))
                          << std::endl;
    Platform::Window::MessageBoxRequest box;
    box.title = request.title;
    box.text = request.text;
    box.buttons = {{kQuestionYes, "Yes", !defaultNo, false}, {kQuestionNo, "No", defaultNo, true}};
    return ShowMessageBoxOverOwner(box) == kQuestionYes;
}

std::uint32_t FindBoxOwnerWindow()
{
    const ConstRCPtr<IWindowOSServices> owner = FindOwnerWindow();
    return owner ? static_cast<std::uint32_t>(owner->GetWindowHandle()) : 0;
}

std::optional<std::int32_t> ShowMessageBoxOverOwner(Platform::Window::MessageBoxRequest request, std::string* error)
{
    const ConstRCPtr<IWindowOSServices> owner = FindOwnerWindow();
    request.ownerWindow = owner ? static_cast<std::uint32_t>(owner->GetWindowHandle()) : 0;
    const std::unique_ptr<Platform::Window::RunningMessageBox> box = Platform::Window::StartMessageBox(request);
    if (owner && !box->Poll()) {
        const ZEKRESULT waited = ConstCastRawPointer(owner)->RunModalUntil([&] { return box->Poll(); });
        if (FAILED(waited) && waited != E_NOTIMPL) {
            box->Close();
        }
    }
    return box->Wait(error);
}

LFileDialog::LFileDialog(const WString& initialFolder) : mInitialFolder(initialFolder) {}

Platform::FileDialogAnswer LFileDialog::Run(Platform::FileDialogRequest request)
{
    Platform::FileDialogAnswer answer;
    const std::string dialogTitle = request.title;
    bool programFailed = false;
    if (g_dialogOpen) {
        answer.error = "another file dialog is open";
    } else {
        const DialogOpen open;
        answer = RunOverOwner(std::move(request));
        programFailed = answer.status == Platform::FileDialogAnswer::Status::kError &&
                        answer.failure != Platform::FileDialogAnswer::Failure::kPathNotGiven;
    }
    mFailure = answer.failure;
    // A box (which the application also writes to standard error) says it
    // once; without one the debug output does.
    bool boxed = RefuseUndecodablePaths(answer, dialogTitle);
    mErrorText = WString(std::string_view(answer.error));
    // A dialog that never showed must not look like nothing happened.
    if (programFailed) {
        if (IApplicationServices* application = ApplicationServices::Get()) {
            application->ShowMessageBox(Fill(LocalText(u"FILE_DIALOG_CANNOT_OPEN"), {DescribeFailure(answer)}),
                                        BoxCaption(dialogTitle), kMessageBoxIconError);
            boxed = true;
        }
    }
    // A path the program could not give is its caller's to report (see
    // GetFailure): once, by the caller.
    if (!answer.error.empty() && !boxed && answer.failure != Platform::FileDialogAnswer::Failure::kPathNotGiven) {
        DebugOutput::Narrow() << "File dialog: " << answer.error << std::endl;
    }
    return answer;
}

ZEKRESULT LFileDialog::ShowOpenDialog(const WString& filter, const WString&, const WString& title, bool allowMultiple)
{
    // Kept to the end: its owner may let it go while the dialog is open.
    const RCPtr<LFileDialog> self(this);
    Platform::FileDialogRequest request = MakeRequest(filter, title, mInitialFolder);
    request.multiple = allowMultiple;
    const Platform::FileDialogAnswer answer = Run(request);
    if (answer.status != Platform::FileDialogAnswer::Status::kChosen) {
        return E_FAIL;
    }
    mFileName = WString(std::string_view(answer.paths.front()));
    mInitialFolder = File::GetFolder(mFileName);
    if (allowMultiple) {
        for (const std::string& path : answer.paths) {
            mSelectedPaths.push_back(WString(std::string_view(path)));
        }
    }
    return S_OK;
}

ZEKRESULT LFileDialog::ShowSaveDialog(const WString& filter, const WString& defaultExtension, const WString& title,
                                      std::int32_t maximumNameLength)
{
    // Kept to the end: its owner may let it go while the dialog is open.
    const RCPtr<LFileDialog> self(this);
    Platform::FileDialogRequest request = MakeRequest(filter, title, mInitialFolder);
    request.save = true;
    request.proposedName = "Untitled";
    const WString before = mFileName;
    for (;;) {
        const Platform::FileDialogAnswer answer = Run(request);
        if (answer.status != Platform::FileDialogAnswer::Status::kChosen) {
            return E_FAIL;
        }
        mFileName = WString(std::string_view(answer.paths.front()));
        WString name = File::GetFileName(mFileName);
        if (!defaultExtension.IsEmpty() && name.Find(WString(u".")) < 0) {
            // The extension is given with its dot (".ts8") or without ("bin").
            if (!defaultExtension.StartsWith(WString(u"."))) {
                mFileName += WString(u".");
            }
            mFileName += defaultExtension;
            name = File::GetFileName(mFileName);
        }
        if (maximumNameLength > 0 && name.GetLength() > maximumNameLength) {
            const WString text = WString::Format(u"The file length is larger than the maximum limit of %d characters ",
                                                 maximumNameLength);
            if (IApplicationServices* application = ApplicationServices::Get()) {
                application->ShowMessageBox(text, WString(u"File Save Error"), kMessageBoxIconError);
            }
            return E_FAIL;
        }
        // A file that is there is replaced only when the person says so,
        // asked about the name the file gets (its extension added), with No
        // on the keyboard; No shows the dialog again on that name.
        if (!File::Exists(mFileName) || AskYesNoQuestion(Fill(LocalText(u"FILE_DIALOG_REPLACE"), {ToUtf8(mFileName)}),
                                                         BoxCaption(request.title), true)) {
            break;
        }
        request.initialFolder = ToUtf8(File::GetFolder(mFileName));
        request.proposedName = ToUtf8(name);
        mFileName = before;
    }
    mInitialFolder = File::GetFolder(mFileName);
    return S_OK;
}

ZEKRESULT OpenWithShell(const WString& path)
{
    const Platform::ShellOpenResult result = Platform::OpenWithShell(ToUtf8(path));
    if (!result.opened) {
        DebugOutput::Narrow() << "Open with the shell: " << result.error << std::endl;
        return E_FAIL;
    }
    return S_OK;
}

} // namespace ZEK
