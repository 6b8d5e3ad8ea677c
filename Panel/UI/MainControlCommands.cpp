// The main control's commands: the clicks of its buttons, the menu
// commands, and the update that leads the device through its update mode to
// the upload.
#include "Panel/UI/MainControl.h"
#include "Panel/UI/UpdaterHost.h"
#include "Platform/Thread.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/MessageLoop.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/MainMenu.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/Storage/File.h"
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <algorithm>
#include <chrono>

namespace ZEK {

namespace {

using Engine = LUpdateEngineInterface;

constexpr const WChar* kWaitingForUpdateModeId = u"WAITING_FOR_DEVICE_TO_ENTER_UPDATE_MODE_CURSOR_TITLE";
constexpr const WChar* kSelectFileTitleId = u"SELECT_FIRMWARE_FILE_DIALOG_TITLE";

constexpr std::uint32_t kMessageBoxIconError = 0x10;

// The problems of a firmware file as the engine words them, each with the id
// of its application string. A problem is known by how its words begin: the
// engine may add details after them.
struct FileProblemText {
    const char16_t* engineWords;
    const WChar* id;
};
constexpr FileProblemText kFileProblemTexts[] = {
    {u"it does not exist", u"FIRMWARE_FILE_PROBLEM_MISSING"},
    {u"its path is longer than the system allows", u"FIRMWARE_FILE_PROBLEM_PATH_TOO_LONG"},
    {u"it is a folder", u"FIRMWARE_FILE_PROBLEM_FOLDER"},
    {u"it is not a regular file", u"FIRMWARE_FILE_PROBLEM_NOT_A_FILE"},
    {u"it cannot be opened for reading", u"FIRMWARE_FILE_PROBLEM_NOT_READABLE"},
    {u"it cannot be read", u"FIRMWARE_FILE_PROBLEM_READ_FAILED"},
    {u"it is empty", u"FIRMWARE_FILE_PROBLEM_EMPTY"},
    {u"it is too large", u"FIRMWARE_FILE_PROBLEM_TOO_LARGE"},
};

// The application string of id, or fallback where the description lacks it.
WString ApplicationTextOr(const WChar* id, const char16_t* fallback)
{
    const WString text = LMainControl::GetApplicationString(id);
    return text.IsEmpty() ? WString(fallback) : text;
}

} // namespace

WString LMainControl::GetApplicationString(const WChar* id)
{
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    return application ? application->GetApplicationString(id) : WString();
}

void LMainControl::StartFirmwareUpdate()
{
    RCPtr<Engine> engine = GetEngine();
    // Only an update the window offers: a click that comes after the button
    // went (Allow Downgrade switched off for an image the device does not
    // need) starts nothing.
    if (!engine || IsApplicationExiting() || engine->GetFirmwareFileState() != Engine::FileStateFoundVersionKnown ||
        !IsUpdateAllowed()) {
        return;
    }
    if (engine->GetDeviceState() == Engine::DeviceStateNotInUpdateMode) {
        UpdateControls(Engine::UpdateResultNone, Engine::DeviceStateTransitioningToUpdateMode,
                       Engine::FileStateFoundVersionKnown);
        RedrawNow();
        BeginWaitCursor(GetApplicationString(kWaitingForUpdateModeId));
        // The wait cursor's idle pass may have accepted an exit request.
        if (!IsApplicationExiting() && SUCCEEDED(engine->StartEnterUpdateMode())) {
            mUpdateModeRequested = true;
            const std::int32_t kind = engine->GetUpdateModeEntryKind();
            if (engine->GetDeviceState() == Engine::DeviceStateTransitioningToUpdateMode && (kind == 4 || kind == 3)) {
                // A wait ended by ABORT has put the display back already.
                const ZEKRESULT waited = WaitForDeviceToEnterUpdateMode();
                if (FAILED(waited) && waited != E_ABORT && !IsApplicationExiting()) {
                    engine->SetDeviceState(Engine::DeviceStateNoDeviceFound, false);
                }
            }
        }
        EndWaitCursor();
        if (IsApplicationExiting()) {
            return;
        }
    }
    if (engine->GetDeviceState() == Engine::DeviceStateInUpdateMode) {
        BeginUpload();
    }
    RefreshFromEngine();
    RedrawNow();
}

bool LMainControl::RunWindowFor(std::int32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return true;
        }
        const auto slice = static_cast<std::int32_t>(std::min<long long>(left, MessageLoop::kTickMilliseconds));
        LFrameworkApp* application = LFrameworkApp::GetApplication();
        if (Platform::Window::Backend* backend = application ? application->FindWindowBackend() : nullptr) {
            // One turn of the window's loop: its events, an idle pass (the
            // engine's notifications included) and the painting.
            if (!OSWindow::RunEventLoopOnce(*backend, slice)) {
                return false;
            }
        } else {
            if (application) {
                application->OnIdle(true);
            }
            Platform::Sleep(static_cast<std::uint32_t>(slice));
        }
    }
}

ZEKRESULT LMainControl::WaitForDeviceToEnterUpdateMode()
{
    const RCPtr<Engine> engine = GetEngine();
    const std::int32_t kind = engine ? engine->GetUpdateModeEntryKind() : 0;
    if (kind != 4 && kind != 3) {
        return E_FAIL;
    }
    // The window keeps handling its events and painting while the device is
    // awaited; commands that arrive meanwhile are ignored (mWaitingForDevice)
    // but ABORT, and the control stays alive even if its window is closed
    // meanwhile.
    const RCPtr<LMainControl> self(this);
    mWaitingForDevice = true;
    ZEKRESULT result = E_FAIL;
    for (std::int32_t elapsed = 0; elapsed < kUpdateModeWaitMilliseconds; elapsed += kUpdateModeAttemptMilliseconds) {
        RedrawNow();
        BeginWaitCursor(GetApplicationString(kWaitingForUpdateModeId));
        if (!RunWindowFor(kUpdateModeAttemptMilliseconds) || IsApplicationExiting()) {
            EndWaitCursor();
            break; // the program is asked to quit: the device is not awaited
        }
        if (engine->GetDeviceState() != Engine::DeviceStateTransitioningToUpdateMode) {
            EndWaitCursor();
            result = E_ABORT; // ABORT ended the wait meanwhile
            break;
        }
        const ZEKRESULT rescanned =
            SearchForDevice(false, [](Engine& searched) { return searched.RescanSelectedDevice(); });
        if (rescanned == E_ABORT) {
            EndWaitCursor();
            result = E_ABORT; // ABORT (or the program's end) came during the rescan
            break;
        }
        if (SUCCEEDED(rescanned)) {
            const std::int32_t state = engine->GetDeviceState();
            if (state != Engine::DeviceStateTransitioningToUpdateMode) {
                EndWaitCursor();
                result = state == Engine::DeviceStateInUpdateMode ? S_OK : E_FAIL;
                break;
            }
        }
        EndWaitCursor();
    }
    mWaitingForDevice = false;
    return result;
}

ZEKRESULT LMainControl::RescanWithWaitCursor()
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine) {
        return E_FAIL;
    }
    BeginWaitCursor(WString());
    // The wait cursor's idle pass may have accepted an exit request: the
    // device is not probed any more then.
    const ZEKRESULT result = IsApplicationExiting() ? E_ABORT : SearchForDevice(false, [](Engine& searched) {
        return searched.RescanSelectedDevice();
    });
    EndWaitCursor();
    return result;
}

ZEKRESULT LMainControl::SearchForDevice(bool scan, const std::function<ZEKRESULT(Engine&)>& search)
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine || mSearching) {
        return E_FAIL;
    }
    // The window's events run during the search: the control stays alive
    // even if its window is closed meanwhile.
    const RCPtr<LMainControl> self(this);
    mSearching = true;
    mSearchIsScan = scan;
    mSearchShown = false;
    mAbortDuringSearch = false;
    ZEKRESULT result = search(*engine);
    const bool shown = mSearchShown;
    mSearching = false;
    mSearchShown = false;
    if (shown && scan) {
        EndWaitCursor();
    }
    if (IsApplicationExiting()) {
        return E_ABORT;
    }
    if (mAbortDuringSearch) {
        mAbortDuringSearch = false;
        // ABORT ends the steps into update mode as it does between the
        // searches: back to the state they began from, nothing started.
        const std::int32_t state = engine->GetDeviceState();
        if (mUpdateModeRequested &&
            (state == Engine::DeviceStateTransitioningToUpdateMode || state == Engine::DeviceStateInUpdateMode)) {
            EndUpdateModeWait();
            return E_ABORT;
        }
    }
    // The outcome may be the state the scan began from, which the engine
    // does not tell again: the display leaves "looking".
    if (shown && scan) {
        RefreshFromEngine();
    }
    return result;
}

bool LMainControl::RunSearchTurn(std::uint32_t milliseconds)
{
    if (IsApplicationExiting()) {
        return false;
    }
    if (!mSearching) {
        // A wait outside the window's searches blocks as it always did.
        Platform::Sleep(milliseconds);
        return true;
    }
    if (!mSearchShown) {
        // The search waits for the device: from now on the window shows
        // that it looks for it (a rescan's command shows its own wait).
        mSearchShown = true;
        if (mSearchIsScan) {
            RefreshFromEngine();
            BeginWaitCursor(WString());
            if (IsApplicationExiting()) {
                return false;
            }
        }
    }
    return RunWindowFor(static_cast<std::int32_t>(milliseconds)) && !IsApplicationExiting();
}

ZEKRESULT LMainControl::OnDeviceReadyClick(const ConstRCPtr<LNotificationDistributor>&,
                                           const ConstRCPtr<LNotification>&)
{
    // NEXT belongs to the steps into update mode: once they have ended (ABORT,
    // an unusable file, Allow Downgrade switched off) a click that comes
    // late starts nothing, even with the device in its boot loader.
    const RCPtr<Engine> engine = GetEngine();
    if (IsCommandRefused() || !engine || engine->GetDeviceState() != Engine::DeviceStateTransitioningToUpdateMode) {
        return 1;
    }
    if (SUCCEEDED(RescanWithWaitCursor()) && engine->GetDeviceState() == Engine::DeviceStateInUpdateMode) {
        StartFirmwareUpdate();
    }
    return 1;
}

ZEKRESULT LMainControl::OnRescanAfterUpdateClick(const ConstRCPtr<LNotificationDistributor>&,
                                                 const ConstRCPtr<LNotification>&)
{
    if (IsCommandRefused()) {
        return 1;
    }
    BeginWaitCursor(GetApplicationString(kWaitingForUpdateModeId));
    if (SUCCEEDED(RescanWithWaitCursor())) {
        const RCPtr<Engine> engine = GetEngine();
        if (engine && engine->GetDeviceState() == Engine::DeviceStateNotInUpdateMode) {
            mUpdateStarted = false;
            RefreshFromEngine();
        }
    }
    EndWaitCursor();
    return 1;
}

ZEKRESULT LMainControl::OnAbortClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    const RCPtr<Engine> engine = GetEngine();
    if (!engine) {
        return 1;
    }
    // The engine stops an upload; the wait for update mode, in which nothing
    // is sent, is the window's own and ends here.
    const std::int32_t state = engine->GetDeviceState();
    if (state == Engine::DeviceStateUpdating) {
        engine->AbortUpdate();
    } else if (mSearching) {
        // The search for the device in its update mode ends first: the
        // engine's state is the probe's until then.
        mAbortDuringSearch = true;
    } else if (state == Engine::DeviceStateTransitioningToUpdateMode) {
        EndUpdateModeWait();
    }
    return 1;
}

void LMainControl::EndUpdateModeWait()
{
    if (const RCPtr<Engine> engine = GetEngine()) {
        mUpdateModeRequested = false;
        engine->SetDeviceState(Engine::DeviceStateNotInUpdateMode, false);
        RefreshFromEngine();
        RedrawNow();
    }
}

ZEKRESULT LMainControl::OnReinitializeClick(const ConstRCPtr<LNotificationDistributor>&,
                                            const ConstRCPtr<LNotification>&)
{
    if (!mProcessor || IsCommandRefused()) {
        return 1;
    }
    // The start-up again, then a scan: the device is looked for with the
    // window going on, which shows that it looks.
    SearchForDevice(true, [this](Engine& engine) {
        try {
            ConstCastRawPointer(mProcessor)->Reinitialize();
        } catch (const std::exception& error) {
            // The engine failed to start again: the display shows what it has.
            DebugOutput::Narrow() << "Reinitialize: " << error.what() << std::endl;
        }
        if (IsApplicationExiting()) {
            return E_ABORT;
        }
        RecheckFirmwareFile();
        mInitialDeviceState = engine.GetDeviceState();
        mNoScanButton = !mScanButton;
        RefreshFromEngine();
        return engine.ScanForDevices();
    });
    return 1;
}

ZEKRESULT LMainControl::OnScanForDeviceClick(const ConstRCPtr<LNotificationDistributor>&,
                                             const ConstRCPtr<LNotification>&)
{
    if (!IsCommandRefused()) {
        SearchForDevice(true, [](Engine& engine) { return engine.ScanForDevices(); });
    }
    return 1;
}

ZEKRESULT LMainControl::OnUpdateFirmwareClick(const ConstRCPtr<LNotificationDistributor>&,
                                              const ConstRCPtr<LNotification>&)
{
    if (!IsCommandRefused()) {
        StartFirmwareUpdate();
    }
    return 1;
}

ZEKRESULT LMainControl::OnSelectFirmwareFileClick(const ConstRCPtr<LNotificationDistributor>&,
                                                  const ConstRCPtr<LNotification>&)
{
    return SelectFirmwareFile();
}

ZEKRESULT LMainControl::OnMenuFileSelect(const ConstRCPtr<LNotificationDistributor>&,
                                         const ConstRCPtr<LNotification>& notification)
{
    FocusMenuTitleOf(notification);
    return SelectFirmwareFile();
}

void LMainControl::FocusMenuTitleOf(const ConstRCPtr<LNotification>& notification)
{
    if (!notification || !dynamic_cast<const LMenuActivationParam*>(notification->GetData().Get())) {
        return;
    }
    const auto* bar = dynamic_cast<const LMainMenu*>(GetChild(WString(u"mainMenu")).Get());
    const ConstRCPtr<LRootWindow> rootWindow = GetRootWindow();
    const RCPtr<LControl> entry = bar ? ConstCastRCPtr(bar->GetOpenedEntry()) : RCPtr<LControl>();
    const ConstRCPtr<LControl> focus = rootWindow ? rootWindow->GetFocusControl() : ConstRCPtr<LControl>();
    if (!entry || !focus || entry->GetRootWindow().Get() != rootWindow.Get()) {
        return;
    }
    // Where the keys chose it, the focus is in the bar already.
    for (const LControl* control = focus.Get(); control; control = control->GetParent().Get()) {
        if (control == bar) {
            return;
        }
    }
    if (entry->IsFocusTarget() || entry->CanFocus()) {
        entry->RequestFocus(true);
    }
}

ZEKRESULT LMainControl::SelectFirmwareFile()
{
    // Refused while an upload runs: the worker sends the file chosen before.
    if (!CanSelectFirmwareFile()) {
        return 1;
    }
    // The menu the command came from has closed: it leaves the screen now,
    // not behind a box that holds the window until it is closed.
    RedrawNow();
    const WString title = GetApplicationString(kSelectFileTitleId);
    const WString filter = GetApplicationString(u"SELECT_FIRMWARE_FILE_DIALOG_FILE_FILTER");
    const WString extension = GetApplicationString(u"SELECT_FIRMWARE_FILE_DEFAULT_FILE_EXTENSION");
    if (!mFileDialog) {
        // The first dialog opens in the folder of the current file.
        WString folder;
        WString current;
        const RCPtr<Engine> engine = GetEngine();
        if (engine && SUCCEEDED(engine->GetFirmwareFilePath(current)) && File::GetFolder(current) != current) {
            folder = File::GetFolder(current);
        }
        mFileDialog = new LFileDialog(folder);
    }
    // The window's loop runs while the dialog is open: the control and the
    // dialog are kept even if the window is closed meanwhile, and what the
    // dialog's time let happen (an exit, an update) is asked again.
    const RCPtr<LMainControl> self(this);
    const RCPtr<LFileDialog> dialog = ConstCastRCPtr(mFileDialog);
    if (dialog->ShowOpenDialog(filter, extension, title, false) != S_OK) {
        if (dialog->GetFailure() == Platform::FileDialogAnswer::Failure::kPathNotGiven && !IsApplicationExiting()) {
            ReportUnnamedFirmwareFile();
        }
        return 1;
    }
    const RCPtr<Engine> engine = GetEngine();
    if (!engine || !CanSelectFirmwareFile()) {
        return 1;
    }
    const WString chosen = dialog->GetFileName();
    if (FAILED(engine->SetFirmwareFile(chosen))) {
        // The steps into update mode lead to an upload of no file: the
        // window goes back to where the update began, which shows that no
        // usable file is selected.
        if (engine->GetDeviceState() == Engine::DeviceStateTransitioningToUpdateMode) {
            EndUpdateModeWait();
        }
        ReportUnusableFirmwareFile(chosen);
    }
    return 1;
}

void LMainControl::ReportUnnamedFirmwareFile()
{
    IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return;
    }
    const RCPtr<LMainControl> self(this);
    RedrawNow();
    application->ShowMessageBox(
        ApplicationTextOr(u"FIRMWARE_FILE_NAME_NOT_GIVEN",
                          u"The file dialog could not give the chosen file's name (it cannot give a name that is "
                          u"not UTF-8 text), so no file was taken. Rename the file and choose it again, or name it "
                          u"with -ABSOLUTE_FIRMWARE_FILE_PATH= when you start the updater."),
        ApplicationTextOr(kSelectFileTitleId, u"Select Firmware File"), kMessageBoxIconError);
}

void LMainControl::RecheckFirmwareFile()
{
    const RCPtr<Engine> engine = GetEngine();
    WString path;
    if (engine && SUCCEEDED(engine->GetFirmwareFilePath(path)) && !Engine::GetFirmwareImageProblem(path).IsEmpty()) {
        engine->SetFirmwareFile(path);
    }
}

WString LMainControl::DescribeFirmwareFileProblem(const WString& problem)
{
    for (const FileProblemText& known : kFileProblemTexts) {
        if (problem.StartsWith(WString(known.engineWords))) {
            return ApplicationTextOr(known.id, problem.GetString());
        }
    }
    return problem;
}

void LMainControl::ReportUnusableFirmwareFile(const WString& path)
{
    const WString problem = Engine::GetFirmwareImageProblem(path);
    if (problem.IsEmpty()) {
        return;
    }
    IApplicationServices* application = ApplicationServices::Get();
    if (!application) {
        return;
    }
    // The window behind the box shows what it says, and it stays on the
    // screen while the box is open.
    const RCPtr<LMainControl> self(this);
    RefreshFromEngine();
    RedrawNow();
    // One line on standard error: the name is shown with its control
    // characters (a line break) and the bytes that are no text escaped.
    const WString shown = FromUtf8(EscapeForDisplay(ToUtf8(path)));
    const WString text = FormatSkinText(ApplicationTextOr(u"FIRMWARE_FILE_UNUSABLE",
                                                          u"The firmware file \"%s\" cannot be used: %s. No usable "
                                                          u"firmware file is selected now; choose another one."),
                                        {shown, DescribeFirmwareFileProblem(problem)});
    application->ShowMessageBox(text, ApplicationTextOr(kSelectFileTitleId, u"Select Firmware File"),
                                kMessageBoxIconError);
}

ZEKRESULT LMainControl::OnStartFileNoticeNotification(const ConstRCPtr<LNotificationDistributor>&,
                                                      const ConstRCPtr<LNotification>&)
{
    const RCPtr<Engine> engine = GetEngine();
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    if (!engine || !application || IsApplicationExiting() ||
        engine->GetFirmwareFileState() != Engine::FileStateInvalid) {
        return 1;
    }
    // Only a file the person named, also by an option without a value: the
    // image looked for in the program's folder by default is shown as
    // missing by the window's labels alone.
    const WString commandLine(application->GetCommandLine().c_str());
    WString value;
    if (LUpdateProcessor::GetFirmwareFileOption(commandLine, value).IsEmpty()) {
        return 1;
    }
    // A run told to start the update by itself is read by its caller: its
    // line is the one it writes without the window.
    if (mProcessor && mProcessor->ReportUnusableImageOfAutomaticRun()) {
        RefreshFromEngine();
        return 1;
    }
    // Empty when the option has no value.
    WString path;
    engine->GetFirmwareFilePath(path);
    ReportUnusableFirmwareFile(path);
    return 1;
}

ZEKRESULT LMainControl::OnWebLinkClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    if (mWebLinkButton && !IsCommandRefused()) {
        WString link;
        if (const ConstRCPtr<LStringTable> table = mWebLinkButton->GetStringTable(); table) {
            table->GetString(u"WEB_LINK", link);
        }
        if (!link.IsEmpty()) {
            OpenWithShell(link);
        }
    }
    return 1;
}

ZEKRESULT LMainControl::OnMenuAllowDowngrade(const ConstRCPtr<LNotificationDistributor>&,
                                             const ConstRCPtr<LNotification>& notification)
{
    FocusMenuTitleOf(notification);
    return ToggleAllowDowngrade();
}

ZEKRESULT LMainControl::ToggleAllowDowngrade()
{
    if (mProcessor && !IsCommandRefused()) {
        LUpdateProcessor* processor = ConstCastRawPointer(mProcessor);
        processor->SetAlwaysUpdate(!processor->GetAlwaysUpdate());
        // The steps into update mode lead to an upload of the chosen image:
        // when the window no longer allows it, they end as ABORT ends them,
        // and the window shows the device as it is (up to date).
        const RCPtr<Engine> engine = GetEngine();
        if (engine && engine->GetDeviceState() == Engine::DeviceStateTransitioningToUpdateMode && !IsUpdateAllowed()) {
            EndUpdateModeWait();
        } else {
            RefreshFromEngine();
        }
    }
    return 1;
}

ZEKRESULT LMainControl::OnExitClick(const ConstRCPtr<LNotificationDistributor>&, const ConstRCPtr<LNotification>&)
{
    RequestExit();
    return 1;
}

void LMainControl::RequestExit()
{
    if (const RCPtr<LNotificationCenter> center = LNotificationCenterManager::GetDefaultNotificationCenter()) {
        center->PostNotification(LFrameworkApp::kExitCommand);
    }
}

} // namespace ZEK
