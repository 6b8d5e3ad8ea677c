// The updater's window as its built-in description lays it out and draws it:
// the main control built through the control factory at 800 x 630 and painted
// offscreen through the Cairo renderer. The label, progress-bar and main
// control classes are stood in for by the plain control, which draws its looks
// and its text the same way. The solid areas checked here are the ones the
// window's GUI tests can read back.
#include "Support/FakeWindowServices.h"
#include "Support/PictureOnFailure.h"
#include "Support/RendererAgreement.h"
#include "Support/TestApplication.h"
#include "Tools/RenderLook/LookPicture.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include "Platform/Graphics/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ZEK {
namespace {

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 630;

// Pixels of the rectangle for which the predicate holds.
template <class Predicate>
int CountPixels(const Tools::LookPicture& picture, const RectLong& rect, Predicate predicate)
{
    int n = 0;
    for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x) {
            n += predicate(picture.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Every channel well below the middle: the dark text colours, smoothed.
bool IsDark(std::uint32_t argb)
{
    return (argb >> 16 & 0xFF) < 0x60 && (argb >> 8 & 0xFF) < 0x60 && (argb & 0xFF) < 0x70;
}

// The solid areas of the ready-for-update display, where the design puts them.
void ExpectDesignAreas(const Tools::LookPicture& picture)
{
    const struct {
        const char* area;
        std::int32_t x;
        std::int32_t y;
        std::uint32_t colour;
    } areas[] = {
        {"header", 790, 30, 0xFF1F3A5F},
        {"accent line under the header", 400, 65, 0xFF1F6FD1},
        {"window background", 8, 150, 0xFFEEF1F5},
        {"device card", 580, 150, 0xFFFFFFFF},
        {"device card frame", 16, 150, 0xFFD5DCE5},
        {"file card", 580, 300, 0xFFFFFFFF},
        {"update card", 580, 540, 0xFFFFFFFF},
        {"button bar frame", 400, 570, 0xFFD5DCE5},
        {"button bar", 300, 622, 0xFFFFFFFF},
        {"exit button", 660, 590, 0xFFE3E8EE},
        {"update button", 436, 590, 0xFF1F6FD1},
        {"abort button", 600, 432, 0xFFE3E8EE},
        // A rounded corner lets the bar show through.
        {"update button's corner", 424, 586, 0xFFFFFFFF},
    };
    for (const auto& area : areas) {
        EXPECT_EQ(picture.At(area.x, area.y), area.colour)
            << area.area << " at (" << area.x << ", " << area.y << "): " << std::hex << picture.At(area.x, area.y);
    }
}

class UpdaterWindowPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = new LControlFactory(WString(u"Updater"));
        ASSERT_EQ(factory->LoadApplication(WString(u"::"), 9), S_OK);
        // The stand-ins first: a class registered earlier keeps its function.
        for (const char16_t* name : {u"Brannix.MainControl", u"Framework.Label", u"Framework.ProgressBar"}) {
            factory->RegisterControlClass(WString(name), &LControl::Create<LControl>);
        }
        ASSERT_GE(RegisterControlsLibrary(*factory), 0);
        application = new Testing::TestApplication(factory);
        // The main window: its root control is built as the program builds it,
        // with texts measured by the window's renderer.
        services = new Testing::FakeWindowServices();
        services->clientSize = PointT<std::int32_t>(kWidth, kHeight);
        root = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(services.Get())));
        renderer = LRenderer::Create(kRendererGdiplus, {0, 0, kWidth, kHeight}, nullptr);
        application->renderers[root.Get()] = renderer;
        application->AddRootWindow(root);
        ASSERT_EQ(root->CreateRootControl(WString(u"mainControl")), S_OK);
        main = ConstCastRCPtr(root->GetRootControl());
        ASSERT_TRUE(main);
        ASSERT_EQ(main->GetRect(), RectDouble(0, 0, kWidth, kHeight));
    }

    void TearDown() override
    {
        main = nullptr;
        if (root) {
            application->RemoveRootWindow(root);
            root->DisconnectAllClients();
            root->ReleaseCircularReferences();
        }
        root = nullptr;
        services = nullptr;
        application = nullptr;
    }

    // Shows only the named children of the main control (and always the
    // header, section captions and exit button).
    void Show(std::initializer_list<const char16_t*> names)
    {
        for (std::uint32_t i = 0; i < main->GetChildCount(); ++i) {
            const RCPtr<LControl> child = ConstCastRCPtr(main->GetChildAt(i));
            bool shown = child->GetName() == WString(u"labelTitle") ||
                         child->GetName() == WString(u"updaterVersionLabel") ||
                         child->GetName().EndsWith(WString(u"Caption")) || child->GetName() == WString(u"buttonExit");
            for (const char16_t* name : names) {
                shown = shown || child->GetName() == WString(name);
            }
            child->SetVisible(shown);
        }
    }

    Tools::LookPicture Paint() { return Paint(renderer); }
    Tools::LookPicture Paint(const RCPtr<LRenderer>& painter)
    {
        Tools::LookPicture picture;
        RCPtr<LRenderContextInfo> context;
        EXPECT_EQ(painter->InitRenderContextInfo({0, 0, kWidth, kHeight}, nullptr, true, context), S_OK);
        if (!context) {
            return picture;
        }
        RectList region;
        region.AddRect({0, 0, kWidth, kHeight});
        context->invalidRegion.AddRect({0, 0, kWidth, kHeight});
        painter->RenderFrame(context, [&] {
            std::vector<RCPtr<LControl>> deferred;
            main->Paint(painter, region, deferred, false);
            std::vector<RCPtr<LControl>> none;
            for (const RCPtr<LControl>& control : deferred) {
                control->Paint(painter, region, none, true);
            }
        });
        EXPECT_TRUE(Tools::ReadContextPicture(*painter, *context, picture));
        // UPDATER_WINDOW_PICTURE names a PNG file to look at the window by eye.
        if (const char* path = std::getenv("UPDATER_WINDOW_PICTURE"); path && *path) {
            std::string error;
            Tools::WritePicturePng(picture, path, error);
        }
        return picture;
    }

    RCPtr<LControlFactory> factory;
    RCPtr<Testing::TestApplication> application;
    RCPtr<Testing::FakeWindowServices> services;
    RCPtr<LRootWindow> root;
    RCPtr<LRenderer> renderer;
    RCPtr<LControl> main;
};

// The ready-for-update display: device and file known, the update button and
// the process text shown.
TEST_F(UpdaterWindowPicture, TheWindowShowsItsSolidAreasWhereTheDesignPutsThem)
{
    Show({u"labelDeviceInformation", u"labelDeviceFirmwareVersion", u"labelFileFirmwareVersion",
          u"labelUpdateProcessInformation", u"buttonUpdateFirmware", u"buttonAbort"});
    main->GetChild(WString(u"labelUpdateProcessInformation"))
        ->SetText(WString(u"Click the \"UPDATE FIRMWARE\" button to start the update process."));
    const Tools::LookPicture picture = Paint();
    ASSERT_EQ(picture.width, kWidth);

    ExpectDesignAreas(picture);

    // Texts draw in their boxes: the title in white on the header, the
    // process text in dark on its card.
    EXPECT_GT(CountPixels(picture, {24, 10, 400, 28}, [](std::uint32_t c) { return c == 0xFFFFFFFF; }), 50);
    EXPECT_GT(CountPixels(picture, {32, 394, 536, 16}, IsDark), 50);
    ZEK::Test::KeepPictureOnFailure(picture, "updater-window");
}

// The upload display: the progress bar's track and the filled part, the
// process text and the abort button.
TEST_F(UpdaterWindowPicture, TheProgressBarFillsFromTheLeftOfItsTrack)
{
    Show({u"labelFileFirmwareVersion", u"labelUpdateProcessInformation", u"progressBar", u"buttonAbort"});
    main->GetChild(WString(u"buttonExit"))->SetVisible(false);
    main->GetChild(WString(u"labelUpdateProcessInformation"))
        ->SetText(WString(u"Firmware update in progress. Do not disconnect the TAVIK MORVEX DOVRA."));
    const RCPtr<LControl> bar = main->GetChild(WString(u"progressBar"));
    ASSERT_TRUE(bar);
    // What the progress bar does at 40 %: the overlay 40 % of the bar wide.
    const RCPtr<LControl> overlay = bar->GetChild(WString(u"activeOverlay"));
    ASSERT_TRUE(overlay);
    overlay->SetRect(PointDouble(0, 0), PointDouble(bar->GetRect().width * 0.4, overlay->GetRect().height));
    bar->GetChild(WString(u"percentCompleteLabel"))->SetText(WString(u"40"));
    bar->GetChild(WString(u"timeRemainingLabel"))->SetText(WString(u"1 MINUTE 12 SECONDS REMAINING"));
    const Tools::LookPicture picture = Paint();
    ASSERT_EQ(picture.width, kWidth);

    EXPECT_EQ(bar->GetRect(), RectDouble(32, 500, 736, 40));
    const struct {
        const char* area;
        std::int32_t x;
        std::int32_t y;
        std::uint32_t colour;
    } areas[] = {
        {"filled part", 40, 510, 0xFF1F6FD1},
        {"filled part's end", 325, 510, 0xFF1F6FD1},
        {"track", 400, 510, 0xFFDDE3EA},
        {"track's end", 767, 519, 0xFFDDE3EA},
        {"card under the bar", 400, 545, 0xFFFFFFFF},
        {"button bar without buttons", 700, 600, 0xFFFFFFFF},
    };
    for (const auto& area : areas) {
        EXPECT_EQ(picture.At(area.x, area.y), area.colour)
            << area.area << " at (" << area.x << ", " << area.y << "): " << std::hex << picture.At(area.x, area.y);
    }
    // The percentage and the remaining time under the bar.
    EXPECT_GT(CountPixels(picture, {32, 524, 48, 16}, IsDark), 10);
    EXPECT_GT(CountPixels(picture, {368, 524, 400, 16}, [](std::uint32_t c) { return c != 0xFFFFFFFF; }), 30);
    ZEK::Test::KeepPictureOnFailure(picture, "updater-window-upload");
}

} // namespace
} // namespace ZEK

namespace ZEK {
namespace {

// The window in its ready-for-update and its upload displays, drawn by the
// OpenGL renderer and by the Cairo renderer (the texts measured by the
// latter, as the window lays them out once): the same picture within the
// tolerance of the comparison (Support/RendererAgreement.h). Channel steps
// of up to 40 are edge smoothing and glyph rasterisation; no 3 x 3 block may
// differ, which a fill, frame or bitmap a pixel apart, a wrong colour or a
// missing text would. A fill or frame within the reach of two pixels is held
// to its exact place by the design's solid areas.
TEST_F(UpdaterWindowPicture, TheOpenGLRendererDrawsTheSameWindowAsTheCairoRenderer)
{
    const RCPtr<LRenderer> gl = LRenderer::Create(kRendererOpenGL, {0, 0, kWidth, kHeight}, nullptr);
    const struct {
        const char* display;
        std::initializer_list<const char16_t*> shown;
    } displays[] = {
        {"ready",
         {u"labelDeviceInformation", u"labelDeviceFirmwareVersion", u"labelFileFirmwareVersion",
          u"labelUpdateProcessInformation", u"buttonUpdateFirmware", u"buttonAbort"}},
        {"upload", {u"labelUpdateProcessInformation", u"progressBar", u"buttonAbort"}},
    };
    for (const auto& display : displays) {
        Show(display.shown);
        const Tools::LookPicture cairo = Paint();
        const Tools::LookPicture opengl = Paint(gl);
        if (display.shown.size() == displays[0].shown.size()) {
            ExpectDesignAreas(opengl);
        }
        const ZEK::Test::PictureDifference difference = ZEK::Test::ComparePictures(cairo, opengl, 40, 2, 3);
        EXPECT_EQ(difference.solidBlocks, 0) << display.display << ": " << difference.firstBlock;
        EXPECT_LT(difference.differing, kWidth * kHeight / 100) << display.display;
        ZEK::Test::KeepPictureOnFailure(opengl, std::string("updater-window-opengl-") + display.display);
        ZEK::Test::KeepPictureOnFailure(cairo, std::string("updater-window-cairo-") + display.display);
    }
}

} // namespace
} // namespace ZEK
