// Pictures of the updater's own looks drawn through the Cairo renderer and
// the OpenGL renderer, and the render-look tool.
#include "Tools/RenderLook/LookPicture.h"

#include "Platform/Graphics/GdiImage.h"
#include "Support/PictureOnFailure.h"
#include "Support/RendererAgreement.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ZEK::Test {
namespace {

class LookPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        factory = new RCPtr<LControlFactory>(new LControlFactory(WString(u"Updater")));
        ASSERT_EQ((*factory)->LoadApplication(WString(u"::"), 9), S_OK);
        // One OpenGL renderer (its GL context, font files and caches) for every
        // picture: each picture still gets an offscreen context of its own.
        opengl = new RCPtr<LRenderer>(LRenderer::Create(kRendererOpenGL, {0, 0, 1, 1}, nullptr));
    }
    static void TearDownTestSuite()
    {
        delete opengl;
        opengl = nullptr;
        delete factory;
        factory = nullptr;
    }

    static Tools::FoundLook Find(const char16_t* name)
    {
        return Tools::FindLook((*factory)->GetApplicationDescriptor(), WString(name));
    }

    static Tools::LookPicture Render(const char16_t* name, std::int32_t width, std::int32_t height,
                                     const char16_t* text = u"", std::int32_t rendererType = kRendererGdiplus,
                                     float scale = 1.0f)
    {
        Tools::LookPicture picture;
        std::string error;
        const bool drawn = rendererType == kRendererOpenGL
                               ? Tools::RenderLook(*opengl, Find(name), width, height, scale, WString(text),
                                                   WString(u"Arial"), 12.0f, picture, error)
                               : Tools::RenderLook(Find(name), width, height, scale, WString(text), WString(u"Arial"),
                                                   12.0f, picture, error, rendererType);
        EXPECT_TRUE(drawn) << error;
        return picture;
    }

    static inline RCPtr<LControlFactory>* factory = nullptr;
    static inline RCPtr<LRenderer>* opengl = nullptr;
};

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Within tolerance in every channel.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

// What the look shows where it is drawn is what its hit test answers there:
// drawing and the colour query agree on every part of the window look.
TEST_F(LookPictureTest, TheWindowLookShowsTheColoursItsHitTestAnswers)
{
    const Tools::FoundLook found = Find(u"L.window");
    ASSERT_TRUE(found.descriptor);
    const Tools::LookPicture picture = Render(u"L.window", 200, 150);
    ASSERT_EQ(picture.width, 200);

    const RCPtr<LLook> look = LLook::Create(found.descriptor, false);
    look->SetSize(200, 150);
    int compared = 0;
    for (std::int32_t y = 2; y < 150; y += 9) {
        for (std::int32_t x = 2; x < 200; x += 11) {
            const std::uint32_t answered = look->GetColorAtPoint({x, y});
            if (answered >> 24 != 0xFF) {
                continue; // only opaque answers name the pixel's whole colour
            }
            // Interpolation of the stretched images moves a channel a little.
            EXPECT_TRUE(Near(picture.At(x, y), answered, 12))
                << "(" << x << ", " << y << ") drawn " << std::hex << picture.At(x, y) << " answered " << answered;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    KeepPictureOnFailure(picture, "window-look");
}

TEST_F(LookPictureTest, TheLabelDrawsInsideItsTextBoxOnly)
{
    const Tools::LookPicture bare = Render(u"L.button", 120, 40);
    const Tools::LookPicture labelled = Render(u"L.button", 120, 40, u"Update");
    const RCPtr<LLook> look = LLook::Create(Find(u"L.button").descriptor, false);
    const RectFloat box = look->GetTextRect(120, 40);

    int changed = 0;
    int changedOutside = 0;
    for (std::int32_t y = 0; y < 40; ++y) {
        for (std::int32_t x = 0; x < 120; ++x) {
            if (bare.At(x, y) != labelled.At(x, y)) {
                ++changed;
                changedOutside += x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height ? 0 : 1;
            }
        }
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(changedOutside, 0);
    KeepPictureOnFailure(labelled, "button-look");
}

// Where the foot of a label's capitals lies: the lower edge of the lowest
// row inked at least half as much as the most inked one, moved down by the
// share of ink that spills into the row below it (a foot on a whole pixel
// spills none).
double FindInkFoot(const Tools::LookPicture& bare, const Tools::LookPicture& labelled)
{
    std::vector<double> rows(static_cast<std::size_t>(labelled.height) + 1, 0.0);
    for (std::int32_t y = 0; y < labelled.height; ++y) {
        for (std::int32_t x = 0; x < labelled.width; ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                rows[y] += std::abs(Channel(labelled.At(x, y), shift) - Channel(bare.At(x, y), shift));
            }
        }
    }
    const double most = *std::max_element(rows.begin(), rows.end());
    std::size_t foot = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (most > 0 && rows[y] >= most / 2) {
            foot = y;
        }
    }
    return most > 0 ? static_cast<double>(foot) + 1.0 + rows[foot + 1] / rows[foot] : -1.0;
}

// Both renderers put a line's baseline where the font's ascent offset says,
// below the top of the line's box: the same label lies on the same rows
// whatever renderer draws it, at small and large sizes alike.
TEST_F(LookPictureTest, BothRenderersDrawALabelOnTheSameBaseline)
{
    const Tools::FoundLook label = Find(u"L.label");
    ASSERT_TRUE(label.descriptor);
    for (const float points : {7.0f, 8.0f, 9.0f, 10.0f, 12.0f, 14.0f, 18.0f, 22.0f, 28.0f}) {
        SCOPED_TRACE(points);
        double feet[2] = {};
        Tools::LookPicture pictures[2];
        for (const std::int32_t type : {kRendererGdiplus, kRendererOpenGL}) {
            Tools::LookPicture bare;
            Tools::LookPicture labelled;
            std::string error;
            for (const auto& [text, picture] : {std::pair{u"", &bare}, std::pair{u"ELLE", &labelled}}) {
                const bool drawn = type == kRendererOpenGL
                                       ? Tools::RenderLook(*opengl, label, 160, 60, 1.0f, WString(text),
                                                           WString(u"Arial"), points, *picture, error)
                                       : Tools::RenderLook(label, 160, 60, 1.0f, WString(text), WString(u"Arial"),
                                                           points, *picture, error, type);
                ASSERT_TRUE(drawn) << error;
            }
            feet[type == kRendererOpenGL] = FindInkFoot(bare, labelled);
            pictures[type == kRendererOpenGL] = labelled;
        }
        EXPECT_GT(feet[0], 0);
        EXPECT_NEAR(feet[0], feet[1], 0.5);
        if (std::abs(feet[0] - feet[1]) > 0.5) {
            const std::string size = std::to_string(static_cast<int>(points));
            KeepPictureOnFailure(pictures[0], "baseline-cairo-" + size);
            KeepPictureOnFailure(pictures[1], "baseline-opengl-" + size);
        }
    }
}

TEST_F(LookPictureTest, UnknownLooksAndUndrawableSizesAreRefused)
{
    EXPECT_FALSE(Find(u"L.missing").descriptor);
    const std::vector<WString> names = Tools::ListLooks((*factory)->GetApplicationDescriptor());
    EXPECT_EQ(names.size(), 45u);

    Tools::LookPicture picture;
    std::string error;
    for (const auto& [width, height] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{5000, 10}}) {
        error.clear();
        EXPECT_FALSE(Tools::RenderLook(Find(u"L.button"), width, height, 1.0f, WString(), WString(u"Arial"), 12.0f,
                                       picture, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(
        Tools::RenderLook(Find(u"L.missing"), 10, 10, 1.0f, WString(), WString(u"Arial"), 12.0f, picture, error));
}

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ToolRun RunTool(std::vector<std::string> arguments)
{
    const std::string base = ::testing::TempDir() + "render-look-" + std::to_string(::getpid());
    arguments.insert(arguments.begin(), RENDER_LOOK_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ToolRun run;
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, RENDER_LOOK_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        // A run that never ends is a fault: it is ended at a deadline far
        // beyond any run's time and counts as no exit (-1).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        } else if (ended == child && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(base + ".out");
    run.err = ReadFile(base + ".err");
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return run;
}

// Every look the updater's controls use, with a label, drawn by both
// renderers at the display scales where the looks' images are drawn at their
// own size and where they are stretched: the same picture within the
// comparison's tolerance (Support/RendererAgreement.h: channel steps up to
// 40, a reach of two pixels for glyphs placed a little apart, no 3 x 3 block
// differing).
TEST_F(LookPictureTest, TheOpenGLRendererDrawsEveryLookAsTheCairoRendererDoes)
{
    const std::vector<WString> names = Tools::ListLooks((*factory)->GetApplicationDescriptor());
    ASSERT_FALSE(names.empty());
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        for (const WString& name : names) {
            const Tools::LookPicture cairo = Render(name.GetString(), 180, 48, u"Label 42", kRendererGdiplus, scale);
            const Tools::LookPicture opengl = Render(name.GetString(), 180, 48, u"Label 42", kRendererOpenGL, scale);
            const PictureDifference difference = ComparePictures(cairo, opengl, 40, 2, 3);
            EXPECT_EQ(difference.solidBlocks, 0) << ToUtf8(name) << " at " << scale << ": " << difference.firstBlock;
            if (difference.solidBlocks != 0) {
                const std::string picture = ToUtf8(name) + "-" + std::to_string(static_cast<int>(scale * 10));
                KeepPictureOnFailure(opengl, "look-opengl-" + picture);
                KeepPictureOnFailure(cairo, "look-cairo-" + picture);
            }
        }
    }
}

// A picture of one bitmap drawn by a renderer, stretched into the target of
// a width x height surface.
Tools::LookPicture DrawBitmapPicture(const RCPtr<LRenderer>& renderer, const ConstRCPtr<LBitmap>& bitmap,
                                     const RectLong& target, std::int32_t width, std::int32_t height)
{
    Tools::LookPicture picture;
    RCPtr<LRenderContextInfo> context;
    EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, width, height}, nullptr, true, context), S_OK);
    context->invalidRegion.AddRect({0, 0, width, height});
    renderer->RenderFrame(context, [&] { renderer->DrawBitmap(bitmap, target, 0); });
    EXPECT_TRUE(Tools::ReadContextPicture(*renderer, *context, picture));
    return picture;
}

// A bitmap of a few colours stretched by both renderers, a little and a lot:
// the same picture within the comparison's tolerance, its pixels blended
// alike between its stretched pixels and kept up to its edges.
TEST_F(LookPictureTest, BothRenderersStretchABitmapAlike)
{
    const std::uint32_t colours[] = {0xFFE02020, 0xFF20A020, 0xFF2040E0, 0xFFF0F0F0, 0xFF202020, 0xFFE0C020};
    const ConstRCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(3, 2, ColorT<float>(0, 0, 0, 0));
    Platform::Gdi::BitmapData data;
    Platform::Gdi::Bitmap* image = bitmap->GetGdiplusBitmap();
    ASSERT_EQ(
        image->LockBits({0, 0, 3, 2}, Platform::Gdi::ImageLockModeWrite, Platform::Gdi::PixelFormat32bppARGB, data),
        Platform::Gdi::Status::Ok);
    for (std::int32_t y = 0; y < 2; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride,
                    colours + 3 * y, 12);
    }
    image->UnlockBits(data);

    const RCPtr<LRenderer> cairo = LRenderer::Create(kRendererGdiplus, {0, 0, 1, 1}, nullptr);
    for (const RectLong& target : {RectLong{2, 3, 5, 3}, RectLong{0, 0, 60, 40}, RectLong{7, 5, 41, 29}}) {
        SCOPED_TRACE(std::to_string(target.width) + " x " + std::to_string(target.height));
        const Tools::LookPicture byCairo = DrawBitmapPicture(cairo, bitmap, target, 64, 48);
        const Tools::LookPicture byOpenGL = DrawBitmapPicture(*opengl, bitmap, target, 64, 48);
        const PictureDifference difference = ComparePictures(byCairo, byOpenGL, 40, 2, 3);
        EXPECT_EQ(difference.solidBlocks, 0) << difference.firstBlock;
        if (difference.solidBlocks != 0) {
            KeepPictureOnFailure(byCairo, "stretched-cairo-" + std::to_string(target.width));
            KeepPictureOnFailure(byOpenGL, "stretched-opengl-" + std::to_string(target.width));
        }
    }
}

TEST(RenderLookTool, ListsDrawsAndExplainsItsFailures)
{
    const ToolRun list = RunTool({"--list"});
    EXPECT_EQ(list.exitCode, 0);
    // One name a line, each once, the main control's look first and the tool tip's last.
    EXPECT_TRUE(list.out.starts_with("L.window\nL.labelTitle\n")) << list.out;
    EXPECT_TRUE(list.out.ends_with("\nL.toolTip\n")) << list.out;
    EXPECT_NE(list.out.find("\nL.button\nL.buttonHover\nL.buttonPressed\n"), std::string::npos) << list.out;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 45);

    const std::string png = ::testing::TempDir() + "render-look-" + std::to_string(::getpid()) + ".png";
    const ToolRun drawn = RunTool({"L.button", "90", "30", png, "--text", "Go"});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_TRUE(drawn.out.empty());
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // The header's width and height, big-endian.
    EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 90);
    EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 30);
    std::remove(png.c_str());
    const ToolRun drawnThroughOpenGL = RunTool({"--renderer", "0", "L.button", "90", "30", png});
    EXPECT_EQ(drawnThroughOpenGL.exitCode, 0) << drawnThroughOpenGL.err;
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
    std::remove(png.c_str());

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"L.nothing", "10", "10", png}, 1, "no control uses a look named \"L.nothing\""},
        {{"L.button", "0", "10", png}, 1, "the size must be 1 to 4096 pixels a side"},
        {{"L.button", "ten", "10", png}, 2, "usage:"},
        {{"L.button", "10", "10", "/nonexistent-folder/x.png"}, 1, "cannot write /nonexistent-folder/x.png"},
        {{"--description", "/nonexistent-folder", "--list"}, 1, "cannot load the application description"},
        {{"--bogus"}, 2, "usage:"},
        {{"--renderer", "2", "L.button", "10", "10", png}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// A skin image that is a pipe is refused like an unreadable image: the look
// is drawn without it and the tool ends (its open once waited for a writer
// for ever).
TEST(RenderLookTool, AnImageThatIsAPipeIsRefusedWithoutWaiting)
{
    namespace fs = std::filesystem;
    const fs::path folder = ::testing::TempDir() + "render-look-pipe-" + std::to_string(::getpid());
    fs::remove_all(folder);
    fs::copy(ZEK_UPDATER_SKIN_FOLDER, folder, fs::copy_options::recursive);
    fs::remove(folder / "Images" / "Corners.png");
    ASSERT_EQ(::mkfifo((folder / "Images" / "Corners.png").c_str(), 0600), 0);
    const std::string png = (folder / "button.png").string();
    // The button's corners are masked by that image.
    const ToolRun run = RunTool({"--description", folder.string(), "L.button", "90", "30", png});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // No complaint of the tool's own (a sanitizer build adds its report).
    EXPECT_EQ(run.err.find("render-look:"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
    fs::remove_all(folder);
}

// The controls the updater's description does not use (knob, splitter,
// radio-button panel) have their looks in the skins of their window tests:
// the tool lists and draws them from there.
TEST(RenderLookTool, DrawsTheLooksOfTheControlsTestSkins)
{
    const struct {
        const char* folder;
        const char* look;
        std::uint32_t argb;
    } cases[] = {
        {"Knob", "L.f4", 0xFFA00000}, // the knob's top frame
        {"Splitter", "L.white", 0xFFF0F0F0},
        {"RadioPanel", "L.green", 0xFF00C000}, // a button that is on
    };
    const std::string png = ::testing::TempDir() + "render-look-fixture-" + std::to_string(::getpid()) + ".png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = std::string(ZEK_CONTROLS_GUI_SKIN_FOLDER) + "/" + c.folder;
        if (&c == &cases[0]) {
            // The tool itself once (each run takes a while under the sanitizers).
            const ToolRun list = RunTool({"--description", folder, "--list"});
            EXPECT_EQ(list.exitCode, 0) << list.err;
            EXPECT_NE(list.out.find(std::string(c.look) + "\n"), std::string::npos) << list.out;
            const ToolRun drawn = RunTool({"--description", folder, c.look, "40", "20", png});
            EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
            EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
            std::remove(png.c_str());
        }

        const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"Fixture")));
        ASSERT_EQ(factory->LoadApplication(FromUtf8(folder), 9), S_OK);
        Tools::LookPicture picture;
        std::string error;
        ASSERT_TRUE(Tools::RenderLook(Tools::FindLook(factory->GetApplicationDescriptor(), FromUtf8(c.look)), 40, 20,
                                      1.0f, WString(), WString(u"Arial"), 12.0f, picture, error))
            << error;
        EXPECT_EQ(picture.At(20, 10), c.argb);
    }
}

} // namespace
} // namespace ZEK::Test
