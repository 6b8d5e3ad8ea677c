// The updater's entry: takes the signals that ask the program to end onto a
// thread of their own, configures the debug output from the command line,
// shows the splash image that lies in the program's folder until the main
// window shows, loads the application description built into the program,
// makes sure one instance runs (a later start hands its command line to the
// first and ends, unless it was to work unattended), builds the application, whose
// update processor may finish the run without a window, then shows the main
// window and runs the message loop until the program is asked to exit. A
// command line the option table refuses ends the run before all of that.
// Every way out records the run's outcome (RunEnd): the result is its exit
// code, and its last line is written as the run ends, after every other.
#include "DeviceSimulator/SimulatedBackend.h"
#include "Panel/Engine/RunOutcome.h"
#include "Panel/Engine/UpdateEngineInterface.h"
#include "Panel/Engine/UpdateProcessor.h"
#include "Panel/Engine/UpdaterOptions.h"
#include "Panel/UI/Application.h"
#include "Platform/Debug.h"
#include "Platform/Graphics/Text.h"
#include "Platform/Graphics/TextEngine.h"
#include "Platform/Locale.h"
#include "Platform/Process.h"
#include "Platform/RendererChoice.h"
#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"
#include "Platform/Version.h"
#include "Platform/Window/MessageBox.h"
#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/SplashWindow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using OptionId = UpdaterOptions::Id;
// The name of the folder that keeps the instance's lock and socket: the
// program's, as the lines that name the folder show it.
constexpr const char* kInstanceFolderName = "firmware-updater";

// What a signal that asks the program to end (SIGINT, SIGTERM, SIGHUP) does.
// During an upload the watcher holds it (the device must not be left half
// written) and hands it on here once the upload has ended. Before the window
// runs, the program ends at once with 128 plus the signal's number, as a
// shell reports a program a signal ended; one held through an upload lets
// the run end by itself with its own code instead, and closes a window that
// opens after it. While the window runs, it closes as its close box closes
// it (settings saved). Once the window has closed, the run is ending anyway.
class SignalPolicy {
public:
    // The watcher's handler.
    void OnSignal(int signal, bool held)
    {
        std::lock_guard lock(mLock);
        switch (mPhase) {
        case Phase::kWindow:
            // A box open now closes as the person's closing would close it,
            // and the window then closes.
            ZEK::Platform::Window::CloseMessageBoxesForExit();
            mApplication->RequestExitOnSignal();
            return;
        case Phase::kEnding:
            ZEK::Platform::Window::CloseMessageBoxesForExit();
            return;
        case Phase::kStarting:
            break;
        }
        if (held) {
            mHeld = true;
            return;
        }
        RunEnd::EndNowBySignal(signal, ZEK::Platform::GetSignalName(signal) +
                                           " received: the updater ends now, with exit code " +
                                           std::to_string(GetExitCode(RunOutcome::kSignalled) + signal) + ".");
    }

    // The window's loop runs: application hears the signals until the
    // object ends, and the run is ending from then on.
    class WindowPhase {
    public:
        WindowPhase(SignalPolicy& policy, LApplication& application) : mPolicy(policy)
        {
            std::lock_guard lock(mPolicy.mLock);
            mPolicy.mPhase = Phase::kWindow;
            mPolicy.mApplication = &application;
            if (mPolicy.mHeld) {
                ZEK::Platform::Window::CloseMessageBoxesForExit();
                application.RequestExitOnSignal();
            }
        }
        ~WindowPhase()
        {
            std::lock_guard lock(mPolicy.mLock);
            mPolicy.mPhase = Phase::kEnding;
            mPolicy.mApplication = nullptr;
        }
        WindowPhase(const WindowPhase&) = delete;
        WindowPhase& operator=(const WindowPhase&) = delete;

    private:
        SignalPolicy& mPolicy;
    };

private:
    enum class Phase { kStarting, kWindow, kEnding };
    std::mutex mLock;
    Phase mPhase = Phase::kStarting;
    LApplication* mApplication = nullptr;
    // A signal came during an upload before the window.
    bool mHeld = false;
};

// The description's place in the program's resources.
constexpr const char16_t* kDescriptionResources = u"::";

// Loads into factory the description of the program's resources ("::"), or
// of the folder ZEK_SKIN_SOURCE_FOLDER names, in the user's locale; with
// describe, the debug output names it. A description that cannot be loaded
// is fatal: it throws what the storage says stopped the load (the file, and
// the place in it), else the failed-result check throws.
void LoadApplication(ZEK::LControlFactory& factory, bool describe)
{
    const ZEKRESULT result =
        factory.LoadApplication(ZEK::WString(kDescriptionResources), ZEK::Platform::GetUserDefaultLcid());
    if (const std::string failure = ZEK::JsonSkinStorage::GetLastLoadFailure(); FAILED(result) && !failure.empty()) {
        throw std::runtime_error(failure);
    }
    ZEK::CheckResult(result, "ZEK::MFCFrameworkApp<LApplication>::InitApplication");
    if (!describe) {
        return;
    }
    const ZEK::ConstRCPtr<ZEK::LApplicationDescriptor>& application = factory.GetApplicationDescriptor();
    const ZEK::LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    const ZEK::WString firstSkin = skins.GetCount() > 0 ? (*skins.GetAt(0))->GetName().ToString() : ZEK::WString();
    ZEK::DebugOutput::Narrow() << "Application description: " << application->GetName().ToNarrow().GetString()
                               << ", skin " << firstSkin.ToNarrow().GetString() << ", locale "
                               << static_cast<unsigned>(application->GetCurrentLocale()) << std::endl;
}

// Which description a failed load was about: the one built into the program,
// or the one in the folder the person named.
std::string NameDescription(const ZEK::LControlFactory* factory)
{
    const ZEK::WString folder =
        factory ? factory->GetDescriptionFolder(ZEK::WString(kDescriptionResources)) : ZEK::WString();
    if (folder.IsEmpty() || folder == ZEK::WString(kDescriptionResources)) {
        return "The application description built into the program";
    }
    return "The application description in the folder \"" + ZEK::EscapeForDisplay(ZEK::ToUtf8(folder)) +
           "\" (ZEK_SKIN_SOURCE_FOLDER)";
}

// A start that failed ends the run with outcome: reason once on standard
// error as its last line, written at once (and in the debug log when one is
// set), then, where a person can see it, the start-up error box with the
// reason below its text. The box's texts are the framework's in the
// description's language once strings (its string table) is there, English
// before. The splash closes first.
void ReportStartupFailure(RunOutcome outcome, const std::string& reason,
                          const ZEK::ConstRCPtr<ZEK::LStringTable>& strings,
                          std::unique_ptr<ZEK::LSplashWindow>& splash)
{
    RunEnd::Set(outcome, reason);
    RunEnd::Finish();
    if (ZEK::DebugOutput::GetUdpPort() > 0) {
        ZEK::DebugOutput::Narrow() << reason << std::endl;
    }
    ZEK::LSplashWindow::StopSplash(splash);
    if (!ZEK::Platform::Window::CanShowMessageBoxes()) {
        return;
    }
    ZEK::WString text(u"The application encountered problems during startup and will now close.");
    ZEK::WString caption(u"Error");
    ZEK::WString found;
    if (strings && strings->GetString(ZEK::LFrameworkApp::kStartupErrorId, found) && !found.IsEmpty()) {
        text = found;
    }
    if (strings && strings->GetString(ZEK::LFrameworkApp::kStartupErrorCaptionId, found) && !found.IsEmpty()) {
        caption = found;
    }
    ZEK::Platform::Window::MessageBoxRequest box;
    box.title = ZEK::ToUtf8(caption);
    box.text = ZEK::ToUtf8(text) + "\n\n" + reason;
    box.icon = ZEK::Platform::Window::MessageBoxIcon::kError;
    std::string error;
    if (!ZEK::Platform::Window::ShowMessageBox(box, &error)) {
        std::fprintf(stderr, "The start-up error box could not be shown: %s\n", error.c_str());
    }
}

// Why the window cannot be made from the loaded description, for a person;
// empty when it can. In this order: a control of a class this program has no
// code for; the main window's control missing from the skin, or of a size no
// window can have; a control without a child its class needs (the main
// control's buttons, labels and progress bar); an image its parts are drawn
// from that cannot be had (the window would lack what the description draws).
std::string DescribeWindowRefusal(const ZEK::LControlFactory& factory, const LApplication& application)
{
    const ZEK::WString path(kDescriptionResources);
    if (std::string refusal = factory.DescribeControlWithoutCode(path); !refusal.empty()) {
        return refusal;
    }
    if (std::string refusal = application.DescribeMainWindowProblem(); !refusal.empty()) {
        return refusal;
    }
    const std::string description = factory.NameDescription(path);
    if (const ZEK::ConstRCPtr<ZEK::LApplicationDescriptor>& loaded = factory.GetApplicationDescriptor()) {
        if (std::string refusal = ZEK::DescriptionChecks::DescribeMissingRequiredChild(factory, *loaded, description);
            !refusal.empty()) {
            return refusal;
        }
    }
    return ZEK::DescriptionChecks::DescribeUnusableImage(description);
}

// Whether the command line holds the option, read as the processor reads
// it: an argument of its own, whatever its case.
bool HasOption(const LApplication& application, OptionId option)
{
    return LUpdateProcessor::HasOption(ZEK::WString(application.GetCommandLine().c_str()), option);
}

// The window is needed but no display can be opened. An upload already
// running is let finish (the device must not be left half written); a run
// told to update by itself ends as an unattended update, every other run as
// a start-up error. The display's line comes before the outcome's.
void EndWithoutDisplay(LApplication& application)
{
    const ZEK::ConstRCPtr<LUpdateProcessor> processor = application.GetUpdateProcessor();
    std::fprintf(stderr, "The updater needs its window, but no display can be opened: %s.\n",
                 ZEK::Platform::Window::DescribeMissingDisplay().c_str());
    // Asked to update by itself (under -SILENT the window is needed only when
    // no device that can be updated was found), the run ends as an update
    // that was not made.
    const bool automatic = LUpdateProcessor::IsUpdateAsked(ZEK::WString(application.GetCommandLine().c_str()));
    // The options that need no window are named only to a caller that gave
    // none of them (nor the automatic update, which they would not make).
    if (!automatic && !HasOption(application, OptionId::kSilentIfUpdateNotNeeded)) {
        const auto name = [](OptionId option) { return std::string(UpdaterOptions::Get(option).name); };
        std::fprintf(stderr,
                     "Without a window it runs with %s; with %s when the device is attached and answers; and "
                     "with %s when the device needs no update.\n",
                     name(OptionId::kReturnUpdateModeStatus).c_str(), name(OptionId::kSilent).c_str(),
                     name(OptionId::kSilentIfUpdateNotNeeded).c_str());
    }
    const ZEK::RCPtr<LUpdateEngineInterface> engine = processor ? processor->GetEngine() : nullptr;
    if (automatic) {
        if (!engine) {
            RunEnd::Set(RunOutcome::kUpdateNotMade,
                        std::string(LUpdateProcessor::kUnattendedFailureLead) + "the update engine could not be made.");
            return;
        }
        // The upload it started runs to its end, the rescan after it
        // included, for as long as it makes progress.
        processor->EndAutomaticRunWithoutWindow();
        return;
    }
    // An upload started otherwise runs to its end as well.
    if (engine) {
        engine->WaitForUpdate(LUpdateEngineInterface::kLongestUploadMs);
    }
    RunEnd::Set(RunOutcome::kCannotStart);
}

// The display lost while the firmware is sent, or while the device is
// looked for again after it: no window is left to show the upload or to
// stop it, and the display library would end the process in the middle of
// it. The upload ends by an unattended run's rules instead (it is waited for
// while it makes progress), then the process ends: 0 for an update made, 6
// with a line that says what the device got (the outcome's line is last). A run told to update by itself
// (-START_UPDATE_AUTOMATICALLY, or -SILENT, whose window shows only when no
// device that can be updated was found) ends, at any other moment, as its
// closed window would end it:
// with its outcome's code and line. Otherwise the display library ends the
// process as it does.
void EndWhenTheUploadHasEnded(LApplication& application)
{
    const ZEK::ConstRCPtr<LUpdateProcessor> processor = application.GetUpdateProcessor();
    const ZEK::RCPtr<LUpdateEngineInterface> engine = processor ? processor->GetEngine() : nullptr;
    if (!engine) {
        return;
    }
    // The device stays "updating" until the rescan after the upload has ended.
    if (engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateResultRunning ||
        engine->GetDeviceState() == LUpdateEngineInterface::DeviceStateUpdating) {
        ZEK::Platform::WriteConsoleError("The connection to the display was lost while the firmware update runs: it "
                                         "goes on to its end, then the program ends.\n");
        processor->EndUnattendedUpdate(
            E_FAIL, "The display was lost during the firmware upload, and the update did not succeed: ");
        RunEnd::EndNow();
    }
    if (!LUpdateProcessor::IsUpdateAsked(ZEK::WString(application.GetCommandLine().c_str()))) {
        return;
    }
    ZEK::Platform::WriteConsoleError("The connection to the display was lost: the program ends.\n");
    processor->EndWindowedRun(LUpdateProcessor::WindowEnd::DisplayLost);
    RunEnd::EndNow();
}

// While it lives, a lost display ends the run as EndWhenTheUploadHasEnded says.
class DisplayLossDuringUpload {
public:
    explicit DisplayLossDuringUpload(LApplication& application)
    {
        ZEK::Platform::Window::SetDisplayLostHandler([&application] { EndWhenTheUploadHasEnded(application); });
    }
    ~DisplayLossDuringUpload() { ZEK::Platform::Window::SetDisplayLostHandler(nullptr); }
    DisplayLossDuringUpload(const DisplayLossDuringUpload&) = delete;
    DisplayLossDuringUpload& operator=(const DisplayLossDuringUpload&) = delete;
};

// Waits, when it ends, for the connection to the desktop begun at start.
struct DesktopConnectionEnd {
    DesktopConnectionEnd() = default;
    DesktopConnectionEnd(const DesktopConnectionEnd&) = delete;
    DesktopConnectionEnd& operator=(const DesktopConnectionEnd&) = delete;
    ~DesktopConnectionEnd() { ZEK::Platform::Window::FinishConnectingToDesktop(); }
};

// Builds and runs the application; its end records the run's outcome.
void Run(const ZEK::ConstRCPtr<ZEK::LControlFactory>& factory, const std::string& commandLine,
         ZEK::Platform::SingleInstance& instance, SignalPolicy& signals, std::unique_ptr<ZEK::LSplashWindow>& splash)
{
    // Every framework application can build the skin editor's windows.
    ZEK::InstallSkinEditorLibrary();
    const ZEK::RCPtr<LApplication> application(
        new LApplication(factory, factory->GetFrameworkStringTable(), commandLine));
    application->ProcessCommandLine(commandLine);
    const ZEKRESULT started = application->RunApplicationStartup();
    // The update processor has done the job under the unattended options,
    // and recorded its outcome.
    if (started == LUpdateProcessor::kEndWithoutWindow) {
        application->Shutdown();
        return;
    }
    ZEK::CheckResult(started, "ZEK::MFCFrameworkApp<LApplication>::Run");
    // A description the window cannot be made from (see
    // DescribeWindowRefusal): the run that needs the window ends before
    // anything is sent or shown, naming the file and what in it.
    if (const std::string refusal = DescribeWindowRefusal(*factory, *application); !refusal.empty()) {
        ReportStartupFailure(RunOutcome::kCannotStart, "The updater could not start: " + refusal + ".",
                             factory->GetFrameworkStringTable(), splash);
        application->Shutdown();
        return;
    }
    application->ProcessStartupCommandLine(commandLine);

    if (!application->GetWindowBackend()) {
        EndWithoutDisplay(*application);
        application->Shutdown();
        return;
    }
    const DisplayLossDuringUpload displayLoss(*application);
    const std::optional<std::int32_t> requested = ZEK::Platform::GetRequestedRendererType();
    const std::int32_t rendererType = requested.value_or(application->GetRendererType());
    if (requested) {
        ZEK::DebugOutput::Narrow() << "Renderer " << rendererType << " as ZEK_RENDERER asks" << std::endl;
    }
    ZEK::CheckResult(application->CreateMainWindow(rendererType), "ZEK::MFCFrameworkApp<LApplication>::Run");
    const ZEK::ConstRCPtr<ZEK::LRootWindow> root = application->GetFirstRootWindow();
    ZEK::WString mainControlName;
    application->GetMainControlName(mainControlName);
    ZEK::CheckResult(root ? ZEK::ConstCastRawPointer(root)->CreateRootControl(mainControlName) : E_FAIL,
                     "ZEK::MFCFrameworkApp<LApplication>::Run");
    application->GetMainWindow()->Show(true);
    ZEK::LSplashWindow::StopSplash(splash);

    // Later starts hand their command lines over from now on; they reach the
    // application on the user-interface thread.
    LApplication* receiver = application.Get();
    instance.Listen([receiver](std::u16string text) { receiver->PostCommandLine(std::move(text)); });
    ZEKRESULT ran;
    {
        const SignalPolicy::WindowPhase windowPhase(signals, *application);
        ran = application->StartMainWindow();
    }
    instance.StopListening();
    // The loop can end under a running upload only through an escaped
    // exception: the shutdown lets the upload run to its end first.
    application->Shutdown();
    if (FAILED(ran)) {
        RunEnd::Set(RunOutcome::kCannotStart);
        return;
    }
    // An update the window started by itself that did not succeed ends the
    // run as it would without the window; a run asked to update says how it
    // ended.
    if (const ZEK::ConstRCPtr<LUpdateProcessor> processor = application->GetUpdateProcessor()) {
        processor->EndWindowedRun();
    }
}

// Without its text engine the window could show no word of why it ends:
// the box says it, where a person can see one.
void ShowTextEngineFailure(const std::string& message)
{
    ZEK::Platform::Window::MessageBoxRequest box;
    box.title = ZEK::Platform::GetVersionInfo().productName;
    box.text = message;
    box.icon = ZEK::Platform::Window::MessageBoxIcon::kError;
    ZEK::Platform::Window::ShowMessageBox(box);
}

// What a start that handed over to the running window says: the window
// only comes to the front and goes on with its own firmware file and device
// ids, so options given to this start are named as not taken.
std::string DescribeHandOver(const std::string& commandLine)
{
    std::vector<std::string> arguments = ZEK::Platform::SplitCommandLine(commandLine);
    if (arguments.size() <= 1) {
        return std::string();
    }
    std::string given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        given += (i > 1 ? " " : "") + ZEK::EscapeForDisplay(arguments[i]);
    }
    return "The updater's window was open already and was brought to the front; this start's options (" + given +
           ") were not taken: that window goes on with its own firmware file and device ids.";
}

} // namespace

int main()
{
    // Before anything opens a descriptor: a closed standard one would be
    // taken by a pipe or a socket, and the lines for standard error written
    // into it.
    ZEK::Platform::OpenMissingStandardDescriptors();
    // Before any thread exists, so that every thread inherits the block.
    ZEK::Platform::BlockTerminationSignals();
    // A reader of standard error that has gone does not end the program.
    ZEK::Platform::IgnoreBrokenPipes();
    // The line that tells the outcome is the run's last, whatever else
    // writes meanwhile.
    RunEnd::HoldLastLine();
    const std::string commandLine = ZEK::Platform::GetCommandLine();
    // An argument that is none of the options, or an option given wrongly:
    // the run ends before anything is looked for, shown or handed over.
    const UpdaterOptions::CommandLine options(commandLine);
    if (LUpdateProcessor::RefuseCommandLine(options)) {
        return RunEnd::Finish();
    }
    // Before anything is written to the debug streams.
    const bool debugOutput = ZEK::ConfigureDebugOutput(options.GetDebugOutputRequest());
    if (options.IsGivenEmpty(OptionId::kDebugConsoleLog)) {
        std::fprintf(stderr, "%s is given without a port, so no debug output is sent\n",
                     std::string(UpdaterOptions::Get(OptionId::kDebugConsoleLog).name).c_str());
    }
    // Without its text engine the program cannot start: it ends as a start
    // that failed.
    ZEK::Platform::Gdi::SetTextEngineFailureExitCode(GetExitCode(RunOutcome::kCannotStart));
    ZEK::Platform::Gdi::SetTextEngineFailureReport(&ShowTextEngineFailure);
    SignalPolicy signals;
    std::string signalError;
    const std::unique_ptr<ZEK::Platform::TerminationSignalWatcher> signalWatcher =
        ZEK::Platform::TerminationSignalWatcher::Start(
            [&signals](int signal, bool held) { signals.OnSignal(signal, held); }, signalError);
    if (!signalWatcher) {
        ZEK::DebugOutput::Narrow() << "Signals that ask the updater to end are not watched: " << signalError
                                   << std::endl;
    }
    // Its caller waits for its end: no box may hold that up.
    const bool unattended = LUpdateProcessor::IsUnattendedRun(options);
    ZEK::Platform::Window::SetUnattendedRun(unattended);
    // A firmware path that is not UTF-8 cannot be held whole by the program's
    // text, and a changed one could name another file: the run ends at once,
    // as a start that failed.
    if (const std::optional<std::string> path = LUpdateProcessor::FindUndecodableFirmwarePath(commandLine)) {
        std::unique_ptr<ZEK::LSplashWindow> noSplash;
        ReportStartupFailure(RunOutcome::kImageUnusable,
                             "The firmware image \"" + ZEK::EscapeForDisplay(*path) +
                                 "\" cannot be sent: its path is not UTF-8 text (the bytes shown as \\xHH); rename "
                                 "the file, or give it through a link whose path is UTF-8.",
                             nullptr, noSplash);
        return RunEnd::Finish();
    }
    // A run that may show the window connects to the desktop while it
    // starts: first, while the process is still small, as the connection may
    // start the session bus, which forks the process. Every way out of main
    // waits for it to end.
    if (!unattended) {
        ZEK::Platform::Window::StartConnectingToDesktop();
    }
    const DesktopConnectionEnd desktopConnectionEnd;
    // UPDATER_SIMULATED_DEVICE puts the device simulator in place of the system's devices.
    ZEK::DeviceSimulator::InstallSimulatedDeviceFromEnvironment();
    // Shown while the program starts, when its image lies in the program's
    // folder (where the firmware image is looked for: for an installed
    // program its data folder); it closes when the main window is shown, or
    // when the run ends before.
    std::unique_ptr<ZEK::LSplashWindow> splash;
    ZEK::LSplashWindow::StartSplash(ZEK::LSplashWindow::GetImagePath(ZEK::Platform::GetDataFolder()), splash);

    const std::string productName(ZEK::Platform::GetVersionInfo().productName);
    ZEK::RCPtr<ZEK::LControlFactory> factory;
    try {
        factory = new ZEK::LControlFactory(ZEK::FromUtf8(productName));
        LoadApplication(*factory, debugOutput);
    } catch (const std::exception& error) {
        ReportStartupFailure(RunOutcome::kCannotStart,
                             NameDescription(factory.Get()) + " could not be loaded: " + error.what() + ".", nullptr,
                             splash);
        return RunEnd::Finish();
    }

    // The program's own folder keeps the instance's files apart; the
    // messages name the product.
    ZEK::Platform::SingleInstance instance(kInstanceFolderName, productName);
    // A start that was to work unattended must not end as done by handing
    // its command line to a window.
    const ZEK::Platform::SingleInstance::Join join =
        unattended ? ZEK::Platform::SingleInstance::Join::kStayApart : ZEK::Platform::SingleInstance::Join::kHandOver;
    switch (instance.TryBecomeFirst(commandLine, join)) {
    case ZEK::Platform::SingleInstance::Outcome::kHandedOver:
        RunEnd::Set(RunOutcome::kDone, DescribeHandOver(commandLine));
        return RunEnd::Finish();
    case ZEK::Platform::SingleInstance::Outcome::kBusy:
        ReportStartupFailure(RunOutcome::kCannotStart, instance.GetMessage(), factory->GetFrameworkStringTable(),
                             splash);
        return RunEnd::Finish();
    case ZEK::Platform::SingleInstance::Outcome::kFailed:
        // Without a private folder for the lock (one another user made in
        // its place) the program still starts, without the one-instance
        // guard: the lock of the device's node still keeps a second upload
        // away from the device.
        ZEK::DebugOutput::Narrow() << instance.GetMessage() << std::endl;
        break;
    case ZEK::Platform::SingleInstance::Outcome::kFirst:
        break;
    }

    // A run that may show the window loads its fonts while it starts; the
    // load ends before the process does.
    if (!unattended) {
        LApplication::StartLoadingFonts(*factory);
    }
    try {
        Run(factory, commandLine, instance, signals, splash);
    } catch (const std::exception& error) {
        ReportStartupFailure(RunOutcome::kCannotStart, std::string("The updater could not start: ") + error.what(),
                             factory->GetFrameworkStringTable(), splash);
    }
    if (!unattended) {
        ZEK::Platform::Gdi::FontCollection::GetInstalled();
    }
    return RunEnd::Finish();
}
