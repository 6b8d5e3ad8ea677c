// Arbitrary bytes as the application description a program starts from,
// taken the whole way to a picture: the control factory loads the description
// file, the application's start-up registers every control class the program
// registers (the framework's and the updater's own) and selects the skin,
// the main window is made over the in-memory window layer with the Cairo
// renderer, the main control's tree is built in it, the window is sized and
// one turn of the program's loop lays the tree out and paints a frame into
// the renderer's offscreen surface.
//
// The input is the description file, optionally preceded by a line
// "WIDTHxHEIGHT" (decimal, at most four digits each): the client size the
// window is then asked for, each side held to 1 to kMaxSide. Without that line
// the window keeps the size the skin gives it.
//
// A refused description ends in a failed result or an exception, as it ends
// the program's start; a crash, a sanitizer report or a leak is a fault.
#include "Panel/UI/Application.h"
#include "Platform/Window/HeadlessBackend.h"
#include "ZEKFramework/Application/ApplicationBase.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace Win = ZEK::Platform::Window;

// Frames beyond this side cost time without reaching other code.
constexpr std::int32_t kMaxSide = 2048;

// The program's application class without its update processor: the window
// layer is the in-memory one, and the program may always end.
class FuzzApplication : public ZEK::LApplicationBase<FuzzApplication> {
public:
    using LApplicationBase::LApplicationBase;
    bool CanExit() override { return true; }

protected:
    std::unique_ptr<Win::Backend> CreateWindowBackend() override { return std::make_unique<Win::HeadlessBackend>(); }
};

// The folder the description file is written to, made once per process.
std::filesystem::path gFolder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

// A leading "WIDTHxHEIGHT\n" line: the size it asks for, and the input
// after it. Nothing (the input unchanged) without such a line.
std::optional<Win::Point> TakeSize(std::string_view& input)
{
    const auto number = [&input](std::size_t& at, std::int32_t& value) {
        const std::size_t start = at;
        value = 0;
        while (at < input.size() && at - start < 4 && input[at] >= '0' && input[at] <= '9') {
            value = value * 10 + (input[at++] - '0');
        }
        return at > start;
    };
    std::size_t at = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!number(at, width) || at >= input.size() || input[at++] != 'x' || !number(at, height) || at >= input.size() ||
        input[at++] != '\n') {
        return std::nullopt;
    }
    input.remove_prefix(at);
    return Win::Point{std::clamp(width, 1, kMaxSide), std::clamp(height, 1, kMaxSide)};
}

bool WriteDescription(std::string_view description)
{
    const std::filesystem::path path = gFolder / ZEK::ToUtf8(ZEK::JsonNames::DescriptionName());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(description.data(), 1, description.size(), file) == description.size();
    return std::fclose(file) == 0 && written;
}

void BuildAndPaint(const ZEK::RCPtr<ZEK::LControlFactory>& factory, const std::optional<Win::Point>& size)
{
    const ZEK::RCPtr<FuzzApplication> application(new FuzzApplication(factory, factory->GetFrameworkStringTable()));
    try {
        if (FAILED(application->RunApplicationStartup())) {
            return;
        }
        LApplication::RegisterControlClasses(*factory);
        if (FAILED(application->CreateMainWindow(ZEK::kRendererGdiplus))) {
            return;
        }
        const ZEK::ConstRCPtr<ZEK::LRootWindow> root = application->GetFirstRootWindow();
        ZEK::WString mainControlName;
        application->GetMainControlName(mainControlName);
        if (!root || FAILED(ZEK::ConstCastRawPointer(root)->CreateRootControl(mainControlName))) {
            return;
        }
        ZEK::OSWindow* window = application->GetMainWindow();
        window->Show(true);
        if (size) {
            const Win::Rect client = window->GetPlatformWindow()->GetClientRect();
            window->GetPlatformWindow()->SetClientRect({client.x, client.y, size->x, size->y});
        }
        ZEK::OSWindow::RunEventLoopOnce(*application->GetWindowBackend(), 0);
    } catch (const std::exception&) {
    }
    application->Shutdown();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No settings folder: nothing is read from or written to the user's files.
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    std::string pattern = (std::filesystem::temp_directory_path() / "zek-app-fuzzer-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    gFolder = pattern;
    std::atexit(&RemoveFolder);
    // The updater's description draws with its images.
    std::error_code error;
    std::filesystem::copy(ZEK_UPDATER_IMAGES_FOLDER, gFolder / ZEK::ToUtf8(ZEK::JsonNames::ImagesFolder()), error);
    if (error) {
        std::fprintf(stderr, "the images of %s: %s\n", ZEK_UPDATER_IMAGES_FOLDER, error.message().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<Win::Point> clientSize = TakeSize(input);
    if (!WriteDescription(input)) {
        std::perror("the description file");
        std::abort();
    }
    try {
        const ZEK::RCPtr<ZEK::LControlFactory> factory(new ZEK::LControlFactory(ZEK::WString(u"ApplicationFuzzer")));
        if (SUCCEEDED(factory->LoadApplication(ZEK::FromUtf8(gFolder.string()), ZEK::LStringTable::kEnglish))) {
            BuildAndPaint(factory, clientSize);
        }
    } catch (const std::exception&) {
    }
    // What the tree posted and nobody took goes with the input.
    ZEK::LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
    return 0;
}
