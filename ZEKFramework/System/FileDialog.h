// Open and save dialogs for the application, and opening a path or web
// address with the desktop's default handler. A dialog object is kept and
// reused: each successful dialog starts the next in the folder of the file
// chosen last.
//
// A dialog belongs to the application's active root window (else its main
// window; a ScopedBoxOwner names another): it is tied to that window, which
// runs its message loop while the dialog is open, refusing input but
// painting and serving posted work. One dialog is open at a time in the
// process.
#pragma once

#include "Platform/FileDialog.h"
#include "Platform/Window/MessageBox.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZEK {

class LRootWindow;

// While it lives, the boxes and dialog programs of the application belong to
// window (while it has its system window) instead of the active one: a
// command that asks right after its own dialog closed, before the desktop
// has given its window the keyboard back, still asks over that window.
// Nested ones each name the owner until they end.
class ScopedBoxOwner {
public:
    explicit ScopedBoxOwner(const ConstRCPtr<LRootWindow>& window);
    ~ScopedBoxOwner();
    ScopedBoxOwner(const ScopedBoxOwner&) = delete;
    ScopedBoxOwner& operator=(const ScopedBoxOwner&) = delete;

private:
    ConstRCPtr<LRootWindow> mPrevious;
};

// Runs a dialog program through the current runner over the active root
// window (else the first), whose modal loop runs until the program ends:
// arguments gets that window's display server id (0 without one) and gives
// the program's argument vector. Without such a window (or one that runs no
// loop) waits for the end. false, with the program closed, when the loop
// ended first (asked to quit, the application exiting, the window gone);
// true with end holding the program's end otherwise.
bool RunDialogProgramOverOwner(const std::function<std::vector<std::string>(std::uint64_t ownerWindow)>& arguments,
                               Platform::ProcessResult& end);

// Asks the person a question with the buttons Yes and No in a box over the
// active window (Platform::BuildQuestionArguments): true for Yes; false for No,
// Escape, a closed box, or a box that could not be shown. When the dialog
// program is missing or fails, the window layer's own box asks instead.
// With defaultNo, No has the keyboard when the box opens (Return answers No).
bool AskYesNoQuestion(const WString& text, const WString& caption, bool defaultNo = false);

// The window (its window-layer id) a box or dialog belongs to now: the one
// a ScopedBoxOwner names, else the active root window's, else the first root
// window's; 0 without one.
std::uint32_t FindBoxOwnerWindow();

// Shows the window layer's box (Platform::Window::StartMessageBox) over the
// window FindBoxOwnerWindow names, as that window's own: the window runs its
// modal loop while the box is open, refusing input but painting and serving
// posted work. A loop ended first (the application exiting, the window gone)
// closes the box. Without such a window (or one that runs no loop) waits
// for the box. The box's answer; error says why when there is none.
std::optional<std::int32_t> ShowMessageBoxOverOwner(Platform::Window::MessageBoxRequest request,
                                                    std::string* error = nullptr);

class LFileDialog : public virtual LRefCountedObject {
public:
    explicit LFileDialog(const WString& initialFolder);
    LFileDialog(const LFileDialog&) = delete;
    LFileDialog& operator=(const LFileDialog&) = delete;

    // filter: "Name (*.a)|*.a|All Files (*.*)|*.*" (patterns of one entry
    // separated by ";"). Returns when the dialog has ended: 0 when a file was
    // chosen, E_FAIL when the dialog was cancelled or failed (GetErrorText
    // then tells why), when another dialog is open, and when the
    // application began exiting while it was open (the dialog is then
    // closed); the folder is kept.
    ZEKRESULT ShowOpenDialog(const WString& filter, const WString& defaultExtension, const WString& title,
                             bool allowMultiple);
    // As above, proposing "Untitled"; a chosen name without an extension gets
    // defaultExtension (given with its dot or without: one dot either way). A file name longer than maximumNameLength
    // characters (when it is above 0) is reported in a message box and gives E_FAIL. A file that is there under
    // the name is replaced only after a Yes/No question with No on the keyboard; No shows the dialog again.
    ZEKRESULT ShowSaveDialog(const WString& filter, const WString& defaultExtension, const WString& title,
                             std::int32_t maximumNameLength);

    // The full path of the last chosen file.
    WString GetFileName() const { return mFileName; }
    // The paths a multiple-selection open dialog collected, in order.
    const std::vector<WString>& GetSelectedPaths() const { return mSelectedPaths; }
    const WString& GetInitialFolder() const { return mInitialFolder; }
    // Why the last dialog failed; empty after a success or a cancellation.
    const WString& GetErrorText() const { return mErrorText; }
    // What failed in the last dialog. A dialog program that could not give
    // the chosen file's path (kPathNotGiven) is left to the caller to report,
    // which knows what else could name the file.
    Platform::FileDialogAnswer::Failure GetFailure() const { return mFailure; }

private:
    // Runs the dialog and keeps its error text (also written to the debug output).
    Platform::FileDialogAnswer Run(Platform::FileDialogRequest request);
    WString mFileName;
    WString mInitialFolder;
    std::vector<WString> mSelectedPaths;
    WString mErrorText;
    Platform::FileDialogAnswer::Failure mFailure = Platform::FileDialogAnswer::Failure::kOther;
};

// Opens an http or https address, or an existing file or folder given by its
// absolute path, with the desktop's default handler: 0, or E_FAIL when the
// target is refused or the handler fails (the reason goes to the debug output).
ZEKRESULT OpenWithShell(const WString& path);

} // namespace ZEK
