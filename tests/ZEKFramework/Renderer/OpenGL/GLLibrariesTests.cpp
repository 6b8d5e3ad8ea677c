// The GL, GLU and EGL libraries are not part of a program's start: the first
// GL context loads them. Each case runs in a fresh process (a death test),
// where nothing has made a context yet.
#include "Platform/OpenGL/Context.h"
#include "Platform/OpenGL/GL.h"

#include "Support/LoadedLibraries.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kLibraries = {"libOpenGL.so.0", "libGLU.so.1", "libEGL.so.1"};

using ZEK::Testing::IsLibraryLoaded;

void FirstContextInAFreshProcess()
{
    int code = 0;
    for (const std::string_view library : kLibraries) {
        if (IsLibraryLoaded(library)) {
            code |= 1;
        }
    }
    ZEK::Platform::GL::Context::Failure failure;
    const std::shared_ptr<ZEK::Platform::GL::Context> context = ZEK::Platform::GL::Context::Create(failure);
    if (!context) {
        code |= 2;
    }
    for (const std::string_view library : kLibraries) {
        if (!IsLibraryLoaded(library)) {
            code |= 4;
        }
    }
    // The loaded entry points draw: a cleared framebuffer reads back the
    // clear colour.
    if (context && context->MakeCurrent()) {
        const std::unique_ptr<ZEK::Platform::GL::Framebuffer> target = ZEK::Platform::GL::Framebuffer::Create(2, 2);
        std::uint32_t pixels[4] = {};
        if (target) {
            target->Bind();
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            target->ReadPixels(reinterpret_cast<std::uint8_t*>(pixels), 8);
        }
        for (const std::uint32_t pixel : pixels) {
            if (pixel != 0xFF00FF00u) {
                code |= 8;
            }
        }
        ZEK::Platform::GL::Context::ReleaseCurrent();
    } else {
        code |= 8;
    }
    std::exit(code);
}

TEST(GLLibraries, TheFirstContextLoadsThemAndTheirEntryPointsDraw)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstContextInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

// A first context that EGL cannot give (Mesa finds no driver): the failure
// names the EGL call that failed and carries EGL's error.
void FirstContextWithoutDrivers()
{
    ::setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    ZEK::Platform::GL::Context::Failure failure;
    const bool made = ZEK::Platform::GL::Context::Create(failure) != nullptr;
    std::fprintf(stderr, "[%s] [%d] [%s] [%d]\n", failure.call.c_str(), failure.code, failure.text.c_str(),
                 failure.missingFunctions);
    std::exit(made ? 1 : 0);
}

TEST(GLLibraries, AContextEGLCannotGiveNamesTheCallThatFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstContextWithoutDrivers(), ::testing::ExitedWithCode(0),
                "\\[eglInitialize\\] \\[12289\\] \\[EGL cannot initialise the surfaceless display: "
                "EGL_NOT_INITIALIZED, error 0x3001\\] \\[1\\]");
}

} // namespace
