// skin-editor: runs an application description as a framework application
// with the skin editor's own skin added, so a person can edit it.
//
//   skin-editor [DESCRIPTION_FOLDER]
//   skin-editor --window NAME [DESCRIPTION_FOLDER]
//   skin-editor --help
//
// The description is the updater's, built into the program, unless a folder
// holding Application.dsc is given (ZEK_SKIN_SOURCE_FOLDER, when set, is the
// folder the description is read from, as for every framework application).
// The editor skin is read from ../share/<package> beside the program, else
// from the build tree. The description's main window opens and the program
// asks for the application editor ("NID_OPEN_APP_EDITOR_REQ"); --window opens
// one editor dialog, or one editor panel in a window of its own, instead, so
// it can be tried. --help lists the names --window takes, and loads no
// description. The updater's own control classes are shown as plain panels;
// a description with a control class that neither program has code for is
// refused. A start that fails ends it with 1: why
// goes to standard error in one line and into a box, which for a description
// that cannot be loaded or holds no skin also says how a skin source folder
// is made.
#include "Panel/UI/ControlClasses.h"
#include "Panel/UI/MainControlChildren.h"
#include "Platform/Folders.h"
#include "Platform/Locale.h"
#include "Platform/Process.h"
#include "Platform/RendererChoice.h"
#include "Platform/Window/MessageBox.h"
#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/DescriptionChecks.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/Panel.h"
#include "ZEKFramework/Controls/SkinEditor/AppEditDlg.h"
#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ZEK::WString;

// The editor's panels are made in a window of this size, which then takes
// the size of the panel's children and this margin beyond them.
constexpr std::int32_t kPanelWidth = 640;
constexpr std::int32_t kPanelHeight = 480;
constexpr std::int32_t kPanelMargin = 8;

// Asks the application to exit once the application editor it listens to
// has closed.
class ExitWhenEditorCloses final : public ZEK::LNotificationReceiver {
public:
    void ReceiveNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>&,
                             const ZEK::ConstRCPtr<ZEK::LNotification>&) override
    {
        // The exit asks the closed editor to close once more.
        if (!mAsked) {
            mAsked = true;
            ZEK::LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(
                ZEK::LFrameworkApp::kExitCommand);
        }
    }
    ZEKRESULT UnregisterForNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>&,
                                        ZEK::NotificationID) override
    {
        return S_OK;
    }

private:
    bool mAsked = false;
};

class SkinEditorApp final : public ZEK::LApplicationBase<SkinEditorApp> {
public:
    using LApplicationBase<SkinEditorApp>::LApplicationBase;
    bool CanExit() override { return true; }
    void GetProductName(WString& out) const override { out = WString(u"Skin Editor"); }

    // The tool runs the application editor: the one opened on request ends
    // the tool when it closes (it asks first about edits not exported).
    void ReceiveNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr,
                             const ZEK::ConstRCPtr<ZEK::LNotification>& notificationRCPtr) override
    {
        const ZEK::RCPtr<ZEK::LAppEditDlg> before = ZEK::LAppEditDlg::GetOpenAppEditor();
        LApplicationBase<SkinEditorApp>::ReceiveNotification(distributorRCPtr, notificationRCPtr);
        const ZEK::RCPtr<ZEK::LAppEditDlg> editor = ZEK::LAppEditDlg::GetOpenAppEditor();
        if (notificationRCPtr && notificationRCPtr->GetName() == WString(kOpenEditorCommand) && editor &&
            editor != before) {
            editor->RegisterClient(ZEK::RCPtr<ExitWhenEditorCloses>(new ExitWhenEditorCloses()), u"NID_DIALOG_CLOSED",
                                   0);
        }
    }
};

int Usage(std::ostream& out, int code)
{
    out << "usage: skin-editor [DESCRIPTION_FOLDER]\n"
           "       skin-editor --window NAME [DESCRIPTION_FOLDER]\n"
           "       skin-editor --help\n";
    return code;
}

// The folder of the editor skin: installed beside the program, else the
// build tree's.
WString EditorSkinFolder()
{
    const WString installed =
        ZEK::File::JoinPath(ZEK::FromUtf8(ZEK::Platform::GetExecutableFolder()), WString(ZEK_EDITOR_SKIN_INSTALLED));
    if (ZEK::File::Exists(ZEK::File::JoinPath(installed, ZEK::GetSkinEditorSkinFileName()))) {
        return installed;
    }
    return WString(ZEK_EDITOR_SKIN_FOLDER);
}

// The place the description of folder ("::": the program's own) was read
// from, for a person: ZEK_SKIN_SOURCE_FOLDER, when set, replaces folder.
std::string NameDescriptionFolder(const ZEK::LControlFactory& factory, const std::string& folder)
{
    const std::string read = ZEK::ToUtf8(factory.GetDescriptionFolder(ZEK::FromUtf8(folder)));
    if (read == "::") {
        return "the program's own resources";
    }
    return "the folder \"" + read + "\"" + (read != folder ? " (ZEK_SKIN_SOURCE_FOLDER)" : "");
}

// How a person makes a skin source tree from the updater's skin and starts
// the editor on it (the README gives the same commands): the description
// goes into AppSkins, where the export writes it, so that the next start
// reads what was exported.
constexpr char kMakeSkinSourceTree[] = "mkdir -p ~/skins/AppSkins\n"
                                       "cp Panel/Skin/Application.dsc ~/skins/AppSkins/\n"
                                       "cp -r Panel/Skin/Images ~/skins/\n"
                                       "ZEK_SKIN_SOURCE_FOLDER=~/skins skin-editor\n";

// The folder an installed program keeps its files in: the one beside this
// program when it is installed there, else the package's (its programs are
// in /usr/bin).
std::string InstalledFolder()
{
    const std::filesystem::path beside =
        (std::filesystem::path(ZEK::Platform::GetExecutableFolder()) / ZEK_EDITOR_SKIN_INSTALLED).lexically_normal();
    if (ZEK::File::Exists(ZEK::File::JoinPath(ZEK::FromUtf8(beside.string()), ZEK::GetSkinEditorSkinFileName()))) {
        return beside.string();
    }
    return (std::filesystem::path("/usr/bin") / ZEK_EDITOR_SKIN_INSTALLED).lexically_normal().string();
}

// The text of the start-up error box of a start that failed for reason: the
// reason, then, for a description that could not be loaded (howTo), how a
// skin source tree is made, from the source tree or with an installed program.
std::string StartFailureText(const std::string& reason, bool howTo)
{
    // A box's text begins as a sentence does.
    std::string text = reason;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    if (howTo) {
        // The box holds 16 lines: the reason, these 10 and 3 blank ones.
        text += "\n\nA skin source folder holds AppSkins/Application.dsc and Images/. In the source tree these "
                "commands make one and start the editor on it:\n" +
                std::string(kMakeSkinSourceTree) + "\nAn installed program has no skin sources: " + InstalledFolder() +
                " holds only the editor's skin; skin-editor with no folder (and no ZEK_SKIN_SOURCE_FOLDER) opens the "
                "updater's built-in description.";
    }
    return text;
}

// A start that failed for reason (a sentence): one line on standard error
// and, where a person sees the screen, a box that says it too, with how a
// skin source tree is made when howTo is set.
void ReportStartFailure(const std::string& reason, bool howTo)
{
    std::cerr << "skin-editor: " << reason << "\n";
    ZEK::Platform::Window::MessageBoxRequest box;
    box.title = "Skin Editor";
    box.text = StartFailureText(reason, howTo);
    box.icon = ZEK::Platform::Window::MessageBoxIcon::kError;
    std::string error;
    if (ZEK::Platform::Window::CanShowMessageBoxes() && !ZEK::Platform::Window::ShowMessageBox(box, &error)) {
        std::cerr << "skin-editor: the box could not be shown: " << error << "\n";
    }
}

// What a start that goes on should know (notes, each a sentence): one line
// on standard error each and, where a person sees the screen, one box with
// them all and why the editor goes on (and, with exportAsks, that an export
// asks before it writes the description as it is).
void ReportStartWarnings(const std::vector<std::string>& notes, bool exportAsks)
{
    if (notes.empty()) {
        return;
    }
    std::string text;
    for (const std::string& note : notes) {
        std::cerr << "skin-editor: " << note << "\n";
        text += StartFailureText(note, false) + "\n\n";
    }
    text += exportAsks ? "The editor opens the description so that it can be mended; an export asks before it "
                         "writes a description the application cannot start from."
                       : "The editor opens the description so that it can be mended.";
    ZEK::Platform::Window::MessageBoxRequest box;
    box.title = "Skin Editor";
    box.text = text;
    box.icon = ZEK::Platform::Window::MessageBoxIcon::kWarning;
    std::string error;
    if (ZEK::Platform::Window::CanShowMessageBoxes() && !ZEK::Platform::Window::ShowMessageBox(box, &error)) {
        std::cerr << "skin-editor: the box could not be shown: " << error << "\n";
    }
}

// A description that could not be loaded from where (read failed for reason).
void ReportUnloadableDescription(const std::string& where, const std::string& reason)
{
    ReportStartFailure("no application description could be loaded from " + where +
                           (reason.empty() ? std::string() : ": " + reason) + ".",
                       true);
}

// The names --window takes, read from the editor skin alone: no
// description is loaded for them.
void PrintNames(std::ostream& out)
{
    ZEK::ConstRCPtr<ZEK::LAppSkin> editorSkin;
    if (FAILED(
            ZEK::JsonSkinStorage::LoadAppSkinFile(editorSkin, EditorSkinFolder(), ZEK::GetSkinEditorSkinFileName())) ||
        !editorSkin) {
        // The usage stands; only the names are missing.
        std::cerr << "skin-editor: the editor skin " << ZEK::ToUtf8(ZEK::GetSkinEditorSkinFileName())
                  << " was not found in " << ZEK::ToUtf8(EditorSkinFolder()) << ": its names are not listed\n";
    }
    out << "Editor dialogs (--window NAME):\n";
    const ZEK::WStringArray dialogs = ZEK::GetSkinEditorWindowNames(editorSkin);
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        out << "  " << ZEK::ToUtf8(*dialogs.GetAt(i)) << "\n";
    }
    out << "Editor panels (--window CLASS):\n";
    const ZEK::WStringArray panels = ZEK::GetSkinEditorPanelClasses(EditorSkinFolder());
    for (std::uint32_t i = 0; i < panels.GetCount(); ++i) {
        out << "  " << ZEK::ToUtf8(*panels.GetAt(i)) << "\n";
    }
}

// Sizes the window to the panel it hosts: as far as the panel's children
// reach, and a margin.
void FitToPanel(ZEK::OSWindow& window, const ZEK::LControl& panel)
{
    const ZEK::RectLong reach = panel.GetChildrenBounds();
    if (reach.width <= 0 || reach.height <= 0) {
        return;
    }
    const ZEK::RectDouble& origin = panel.GetRect();
    window.SetClientSize(static_cast<std::int32_t>(origin.x) + reach.x + reach.width + kPanelMargin,
                         static_cast<std::int32_t>(origin.y) + reach.y + reach.height + kPanelMargin);
}

// Opens the editor dialog or panel name over the main window: false when the
// editor skin has no such window.
bool OpenEditorWindow(SkinEditorApp& app, const WString& name)
{
    ZEK::ConstRCPtr<ZEK::LRootWindow> root;
    const bool dialog = ZEK::GetSkinEditorWindowNames().Find(name, true) >= 0;
    if (dialog) {
        root = app.CreateRootWindow(name, ZEK::GetFrameworkSkinningAppSkin(), false, true, true, false);
    } else if (ZEK::GetSkinEditorPanelClasses(EditorSkinFolder()).Find(name, true) >= 0) {
        const ZEK::ConstRCPtr<ZEK::LControlDescriptor> host =
            ZEK::MakeSkinEditorPanelHost(EditorSkinFolder(), name, WString(u"Std"), kPanelWidth, kPanelHeight);
        root = host ? app.CreateRootWindow(host, false, true, true, false) : nullptr;
    }
    ZEK::OSWindow* window =
        root ? dynamic_cast<ZEK::OSWindow*>(ZEK::ConstCastRawPointer(root->GetWindowServices())) : nullptr;
    if (!window) {
        return false;
    }
    // A panel's host holds the panel alone.
    if (const ZEK::ConstRCPtr<ZEK::LControl>& host = root->GetRootControl();
        !dialog && host && host->GetChildCount() == 1) {
        FitToPanel(*window, *host->GetChildAt(0));
        window->SetTitle(name);
    }
    window->Show(true);
    return true;
}

int Run(const std::optional<std::string>& windowName, const std::string& folder)
{
    ZEK::InstallSkinEditorLibrary();
    const ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(WString(u"skin-editor")));
    // The children the updater's main control needs, from the list it checks
    // itself: the editor warns of a description without them.
    factory->SetRequiredChildren(WString(ZEK::Updater::kMainControlClass), ZEK::Updater::kMainControlRequiredChildren);
    if (FAILED(factory->LoadApplication(ZEK::FromUtf8(folder), ZEK::Platform::GetUserDefaultLcid())) ||
        !factory->GetApplicationDescriptor()) {
        ReportUnloadableDescription(NameDescriptionFolder(*factory, folder),
                                    ZEK::JsonSkinStorage::GetLastLoadFailure());
        return 1;
    }
    // The main window is made from the description's first skin: without
    // one the editor's own skin, added below, would be taken for it.
    if (factory->GetApplicationDescriptor()->GetAppSkins().GetCount() == 0) {
        const WString file = ZEK::JsonSkinStorage::ResolveApplicationPath(
            factory->GetDescriptionFolder(ZEK::FromUtf8(folder)), ZEK::JsonNames::DescriptionName());
        ReportStartFailure("the description read from " + NameDescriptionFolder(*factory, folder) +
                               " holds no skin of its own: " + (file.IsEmpty() ? "it" : ZEK::ToUtf8(file)) +
                               " has nothing under \"skins\", and the main window is made from a skin.",
                           true);
        return 1;
    }
    if (FAILED(ZEK::AddSkinEditorSkin(*factory, EditorSkinFolder()))) {
        std::cerr << "skin-editor: the editor skin " << ZEK::ToUtf8(ZEK::GetSkinEditorSkinFileName())
                  << " was not found in " << ZEK::ToUtf8(EditorSkinFolder()) << "\n";
        return 1;
    }
    // Temporary files of an export that was ended by force are removed.
    ZEK::SkinUtils::RemoveStaleExportFiles();

    const ZEK::RCPtr<SkinEditorApp> app(new SkinEditorApp(factory, factory->GetFrameworkStringTable()));
    ZEK::CheckResult(app->RunApplicationStartup(), "skin-editor");
    // The updater's own classes are shown as plain panels; a class no
    // program here has code for ends the start, named with its control.
    std::set<WString> updaterClasses;
    for (const char16_t* name : ZEK::Updater::kOwnControlClasses) {
        updaterClasses.insert(WString(name));
    }
    if (const std::string refusal = factory->DescribeControlWithoutCode(ZEK::FromUtf8(folder), updaterClasses);
        !refusal.empty()) {
        ReportStartFailure("the editor could not start: " + refusal + ".", false);
        return 1;
    }
    // The running window is the description's main window: one the window
    // system cannot make ends the start, as in the updater.
    if (const std::string refusal = app->DescribeMainWindowProblem(); !refusal.empty()) {
        ReportStartFailure("the editor could not start: " + refusal + ".", false);
        return 1;
    }
    // What the application's window would lack is said, and the editor goes
    // on: it is where the description is mended. Parts drawn from an image
    // that cannot be had are drawn without it.
    const std::string description = factory->NameDescription(ZEK::FromUtf8(folder));
    std::vector<std::string> notes;
    bool exportAsks = false;
    if (const std::string missing = ZEK::DescriptionChecks::DescribeMissingRequiredChild(
            *factory, *factory->GetApplicationDescriptor(), description);
        !missing.empty()) {
        notes.push_back("the application cannot start from this description: " + missing + ".");
        exportAsks = true;
    }
    if (const std::string image = ZEK::DescriptionChecks::DescribeUnusableImage(description); !image.empty()) {
        notes.push_back(image + "; the editor draws those parts without it.");
    }
    ZEK::RegisterStandInsForUnknownClasses(*factory);
    if (!app->GetWindowBackend()) {
        std::cerr << "skin-editor: no display can be opened: " << ZEK::Platform::Window::DescribeMissingDisplay()
                  << "\n";
        return 1;
    }
    ReportStartWarnings(notes, exportAsks);
    const std::int32_t rendererType = ZEK::Platform::GetRequestedRendererType().value_or(app->GetRendererType());
    ZEK::CheckResult(app->CreateMainWindow(rendererType), "skin-editor");
    WString mainControlName;
    app->GetMainControlName(mainControlName);
    const ZEK::ConstRCPtr<ZEK::LRootWindow> root = app->GetFirstRootWindow();
    ZEK::CheckResult(root ? ZEK::ConstCastRawPointer(root)->CreateRootControl(mainControlName) : E_FAIL, "skin-editor");
    app->GetMainWindow()->Show(true);

    if (windowName) {
        if (!OpenEditorWindow(*app, ZEK::FromUtf8(*windowName))) {
            std::cerr << "skin-editor: the editor skin has no window " << *windowName << " (skin-editor --help)\n";
            app->Shutdown();
            return 2;
        }
    } else {
        // The application's receiver opens the application editor.
        ZEK::LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(u"NID_OPEN_APP_EDITOR_REQ");
    }
    const ZEKRESULT ran = app->StartMainWindow();
    app->Shutdown();
    return FAILED(ran) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a descriptor: a closed standard one would be
    // taken by the display connection, and the lines for standard error
    // written into it.
    ZEK::Platform::OpenMissingStandardDescriptors();
    std::optional<std::string> windowName;
    std::optional<std::string> folder;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--window" && i + 1 < argc) {
            windowName = argv[++i];
        } else if (!argument.starts_with("-") && !folder) {
            folder = argument;
        } else {
            return Usage(std::cerr, 2);
        }
    }
    // The usage and the names are printed whatever the folders hold.
    if (help) {
        Usage(std::cout, 0);
        PrintNames(std::cout);
        return 0;
    }
    // A folder or name that is not UTF-8 cannot be held whole by the
    // framework's text, and a changed folder would read and write skin
    // sources elsewhere: the editor does not start.
    const std::string setting = ZEK::Platform::GetSkinSourceFolderSetting();
    struct Given {
        const char* what;
        const std::string* text;
        const char* hint;
    };
    const Given given[] = {
        {"ZEK_SKIN_SOURCE_FOLDER", &setting, "; rename the folder, or name it through a link whose path is UTF-8"},
        {"the description folder", folder ? &*folder : nullptr,
         "; rename the folder, or name it through a link whose path is UTF-8"},
        {"the window name", windowName ? &*windowName : nullptr, " (skin-editor --help lists the names)"},
    };
    for (const Given& g : given) {
        if (g.text && !ZEK::IsUtf8(*g.text)) {
            std::cerr << "skin-editor: " << g.what << " \"" << ZEK::EscapeForDisplay(*g.text)
                      << "\" is not UTF-8 text (the bytes shown as \\xHH)" << g.hint << ".\n";
            return 2;
        }
    }
    try {
        // "::": the description built into the program, as the updater loads it.
        return Run(windowName, folder.value_or("::"));
    } catch (const std::exception& e) {
        ReportStartFailure(std::string("the editor could not start: ") + e.what() + ".", false);
        return 1;
    }
}
