// A renderer's set-up failure shown through the application: the framework
// texts of the message, its advice and the caption in a warning box, the
// message filled as a skin text, so a "%" of a translation never reads an
// argument that is not there.
#include "Support/StandInApplicationServices.h"
#include "ZEKFramework/ControlBase/FrameworkStrings.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ZEK {
namespace {

class BoxRecordingServices : public Testing::StandInApplicationServices {
public:
    explicit BoxRecordingServices(const ConstRCPtr<LStringTable>& strings) : mTable(strings) {}

    const ConstRCPtr<LStringTable>& GetFrameworkStringTable() const override { return mTable; }
    std::int32_t ShowMessageBox(const WString& text, const WString& caption, std::uint32_t flags) override
    {
        boxes.push_back({ToUtf8(text), ToUtf8(caption), flags});
        return 1;
    }

    struct Box {
        std::string text;
        std::string caption;
        std::uint32_t flags = 0;
    };
    std::vector<Box> boxes;

private:
    ConstRCPtr<LStringTable> mTable;
};

LStringTable::StringEntry English(const char16_t* text)
{
    LStringTable::StringEntry entry;
    entry.texts[LStringTable::kEnglish] = WString(text);
    return entry;
}

TEST(RendererWarning, ShowsTheFrameworkTextsWithTheMessageFilledAsASkinText)
{
    const struct {
        const char16_t* message;
        std::string shown;
    } cases[] = {
        {u"Failed with error %d: %s.", "Failed with error 12291: no context. Update."},
        // Conversions other than the expected ones stand as written.
        {u"Bad %n %x %5s then %s %d %d%", "Bad %n %x %5s then %s 12291 %d% Update."},
        {u"100%% sure", "100% sure Update."},
    };
    for (const auto& c : cases) {
        LStringTable::EntryMap entries;
        entries[WString(u"GL_ERROR_CAPTION")] = English(u"OpenGL Error");
        entries[WString(u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS")] = English(c.message);
        entries[WString(u"GL_ERROR_UPDATE_DRIVER")] = English(u"Update.");
        BoxRecordingServices services(LStringTable::Create(entries));
        RendererServices::ShowRendererWarning(u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS",
                                              {std::int32_t{12291}, WString(u"no context")});
        ASSERT_EQ(services.boxes.size(), 1u);
        EXPECT_EQ(services.boxes[0].text, c.shown);
        EXPECT_EQ(services.boxes[0].caption, "OpenGL Error");
        EXPECT_EQ(services.boxes[0].flags, 0x30u);
    }
}

// The built-in texts name the call that failed and its reason, and the
// advice follows as a sentence of its own, in every language.
TEST(RendererWarning, TheBuiltInTextsNameTheFailedCallAndPartTheAdvice)
{
    BoxRecordingServices services(FrameworkStrings::GetTable());
    for (const std::uint32_t locale : FrameworkStrings::kLocales) {
        FrameworkStrings::SelectLocale(locale);
        WString message;
        WString advice;
        WString caption;
        ASSERT_TRUE(FrameworkStrings::GetTable()->GetString(u"GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT", message));
        ASSERT_TRUE(FrameworkStrings::GetTable()->GetString(u"GL_ERROR_UPDATE_DRIVER", advice));
        ASSERT_TRUE(FrameworkStrings::GetTable()->GetString(u"GL_ERROR_CAPTION", caption));
        services.boxes.clear();
        RendererServices::ShowRendererWarning(u"GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT",
                                              {WString(u"eglMakeCurrent"), WString(u"EGL_BAD_ACCESS, error 0x3002")});
        ASSERT_EQ(services.boxes.size(), 1u);
        const std::string shown = services.boxes[0].text;
        const std::string filled =
            ToUtf8(FormatSkinText(message, {WString(u"eglMakeCurrent"), WString(u"EGL_BAD_ACCESS, error 0x3002")}));
        EXPECT_EQ(shown, filled + " " + ToUtf8(advice)) << locale;
        EXPECT_NE(filled.find("eglMakeCurrent"), std::string::npos) << locale << ": " << filled;
        EXPECT_NE(filled.find("EGL_BAD_ACCESS, error 0x3002"), std::string::npos) << locale << ": " << filled;
        EXPECT_EQ(services.boxes[0].caption, ToUtf8(caption)) << locale;
    }
    FrameworkStrings::SelectLocale(LStringTable::kEnglish);
}

// A first OpenGL context that EGL refuses, in a fresh process: the box names
// the EGL call that failed and EGL's error, then the advice.
void ShowTheFailureOfAFirstOpenGLRenderer(const char* variable, const char* value)
{
    ::setenv(variable, value, 1);
    FrameworkStrings::SelectLocale(LStringTable::kEnglish);
    BoxRecordingServices services(FrameworkStrings::GetTable());
    bool raised = false;
    try {
        LRenderer::Create(kRendererOpenGL, {0, 0, 8, 8}, nullptr);
    } catch (const std::exception&) {
        raised = true;
    }
    for (const BoxRecordingServices::Box& box : services.boxes) {
        std::fprintf(stderr, "box: %s\n", box.text.c_str());
    }
    std::exit(raised && services.boxes.size() == 1 ? 0 : 1);
}

TEST(RendererWarning, AFailedOpenGLStartNamesTheEGLCallThatFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* variable;
        const char* value;
        const char* shown;
    } cases[] = {
        // Mesa finds no driver to initialise the display with.
        {"LIBGL_DRIVERS_PATH", "/nonexistent",
         "box: OpenGL is not available: eglInitialize failed \\(EGL cannot initialise the surfaceless display: "
         "EGL_NOT_INITIALIZED, error 0x3001\\)\\. Updating your video card driver"},
        // The EGL dispatcher finds no vendor library, hence no platform.
        {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json",
         "box: OpenGL is not available: eglGetPlatformDisplayEXT\\(EGL_PLATFORM_SURFACELESS_MESA\\) failed "
         "\\(EGL offers no surfaceless platform \\(EGL_MESA_platform_surfaceless\\)[^)]*\\)\\. Updating"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(ShowTheFailureOfAFirstOpenGLRenderer(c.variable, c.value), ::testing::ExitedWithCode(0), c.shown)
            << c.variable;
    }
}

} // namespace
} // namespace ZEK
