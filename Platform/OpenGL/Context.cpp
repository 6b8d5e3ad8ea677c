/*
 * Makes desktop OpenGL contexts without a window and gives them texture-backed framebuffers to
 * draw into and read back. The first Context::Create loads EGL and sets up one display for the
 * whole process; contexts, scopes and framebuffers later reach EGL and the framebuffer functions
 * through that same record. Which context is current is kept twice, by EGL and in a per-thread
 * weak pointer that MakeCurrent and ReleaseCurrent update. Framebuffer::Create takes its owner
 * from that pointer, so a context must be made current first. A framebuffer holds its context
 * alive, and its destructor switches to that context to delete the GL objects.
 */
#include "Platform/OpenGL/Context.h"

#include "Platform/OpenGL/GL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

namespace ZEK::Platform::GL {

namespace {

// The EGL library, loaded with the first context (see GL.h).
constexpr const char* kEGLLibrary = "libEGL.so.1";

// The EGL entry points this layer calls.
struct EGLFunctions {
    decltype(&::eglBindAPI) bindAPI = nullptr;
    decltype(&::eglChooseConfig) chooseConfig = nullptr;
    decltype(&::eglCreateContext) createContext = nullptr;
    decltype(&::eglDestroyContext) destroyContext = nullptr;
    decltype(&::eglGetCurrentContext) getCurrentContext = nullptr;
    decltype(&::eglGetError) getError = nullptr;
    decltype(&::eglGetProcAddress) getProcAddress = nullptr;
    decltype(&::eglInitialize) initialize = nullptr;
    decltype(&::eglMakeCurrent) makeCurrent = nullptr;
    decltype(&::eglQueryString) queryString = nullptr;

    bool Complete() const
    {
        return bindAPI && chooseConfig && createContext && destroyContext && getCurrentContext && getError &&
               getProcAddress && initialize && makeCurrent && queryString;
    }
};

// The framebuffer-object entry points, resolved once.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool Complete() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D &&
               checkFramebufferStatus;
    }
};

// EGL's name of an error number.
const char* EGLErrorName(EGLint code)
{
    switch (code) {
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
        return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE:
        return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP:
        return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW:
        return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
        return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
        return "EGL_CONTEXT_LOST";
    default:
        // An unlisted number has no name; EGLFailure then writes the number alone.
        return nullptr;
    }
}

// The failure of an EGL call: the words, then EGL's error name and number
// when it reported one.
Context::Failure EGLFailure(bool missingFunctions, std::string call, EGLint code, std::string text)
{
    // 0 stands for a failure outside EGL and EGL_SUCCESS for a call that left no error, so neither
    // adds anything to the words. EGL_BAD_MATCH, for example, appends ": EGL_BAD_MATCH, error
    // 0x3009".
    if (code != 0 && code != EGL_SUCCESS) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%04X", static_cast<unsigned>(code));
        const char* name = EGLErrorName(code);
        text += std::string(": ") + (name ? std::string(name) + ", error " : std::string("error ")) + number;
    }
    return {missingFunctions, std::move(call), code, std::move(text)};
}

// The process's EGL display on the surfaceless platform, initialised once
// and kept for the process's life (terminating it would end every context).
// Without it, failure says why.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    Context::Failure failure;
    EGLFunctions egl;
    FramebufferFunctions fbo;
};

// Loads EGL, GL and GLU; false with the reason in failure.
bool LoadEGL(EGLFunctions& egl, Context::Failure& failure)
{
    // Set before anything is tried, because each way of failing in here means a library or an
    // entry point is missing, not that a context was refused.
    failure.missingFunctions = true;
    if (!LoadLibraries(failure.call, failure.text)) {
        return false;
    }
    // The handle is never closed, since the function pointers taken from it stay in use for the
    // life of the process. RTLD_LOCAL keeps the library's symbols out of the global scope, so they
    // are reached through dlsym only.
    void* library = dlopen(kEGLLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        failure.call = std::string("dlopen(\"") + kEGLLibrary + "\")";
        failure.text = reason ? reason : std::string("cannot load ") + kEGLLibrary;
        return false;
    }
    // Only the first missing name is recorded; later misses find call already filled and leave it,
    // and the search goes on through the rest.
    const auto find = [library, &failure](auto& function, const char* name) {
        // decltype(function) is a reference to the pointer, and the cast needs the plain pointer
        // type.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function && failure.call.empty()) {
            failure.call = std::string("dlsym(\"") + name + "\")";
            failure.text = std::string(kEGLLibrary) + " has no entry point " + name;
        }
    };
    find(egl.bindAPI, "eglBindAPI");
    find(egl.chooseConfig, "eglChooseConfig");
    find(egl.createContext, "eglCreateContext");
    find(egl.destroyContext, "eglDestroyContext");
    find(egl.getCurrentContext, "eglGetCurrentContext");
    find(egl.getError, "eglGetError");
    find(egl.getProcAddress, "eglGetProcAddress");
    find(egl.initialize, "eglInitialize");
    find(egl.makeCurrent, "eglMakeCurrent");
    find(egl.queryString, "eglQueryString");
    return egl.Complete();
}

// The static is filled by the first caller, while other threads arriving meanwhile wait for it. A
// failure is kept just as a success is: nothing is tried again, and display stays EGL_NO_DISPLAY
// as the sign of it.
Display& GetDisplay()
{
    static Display shared = [] {
        Display d;
        if (!LoadEGL(d.egl, d.failure)) {
            return d;
        }
        const EGLFunctions& egl = d.egl;
        // Asked without a display, EGL lists the extensions of the library itself, or returns null
        // if it cannot. The list has to be checked as well as the pointer, because
        // eglGetProcAddress may return an address for a function that is not supported.
        const char* clientExtensions = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(egl.getProcAddress("eglGetPlatformDisplayEXT"));
        if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") ||
            !getPlatformDisplay) {
            d.failure = EGLFailure(true, "eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)", egl.getError(),
                                   "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless)");
            return d;
        }
        d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d.display == EGL_NO_DISPLAY) {
            d.failure = EGLFailure(true, "eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)", egl.getError(),
                                   "EGL has no surfaceless display");
            return d;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!egl.initialize(d.display, &major, &minor)) {
            // Create tests display alone to see whether EGL is usable, so a display that could not
            // be initialised must not stay here.
            d.display = EGL_NO_DISPLAY;
            d.failure =
                EGLFailure(true, "eglInitialize", egl.getError(), "EGL cannot initialise the surfaceless display");
            return d;
        }
        // A miss here leaves the display valid, which is why Create also asks fbo.Complete(). The
        // code is 0 because eglGetProcAddress reports a missing function by null, not by an EGL
        // error.
        const auto resolve = [&d, &egl](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(egl.getProcAddress(name));
            if (!function && d.failure.call.empty()) {
                d.failure = {true, std::string("eglGetProcAddress(\"") + name + "\")", 0,
                             "OpenGL has no framebuffer objects"};
            }
        };
        resolve(d.fbo.genFramebuffers, "glGenFramebuffers");
        resolve(d.fbo.deleteFramebuffers, "glDeleteFramebuffers");
        resolve(d.fbo.bindFramebuffer, "glBindFramebuffer");
        resolve(d.fbo.framebufferTexture2D, "glFramebufferTexture2D");
        resolve(d.fbo.checkFramebufferStatus, "glCheckFramebufferStatus");
        return d;
    }();
    return shared;
}

// The context this thread last made current through this layer. It is weak so that being current
// does not keep a context alive; once the last owner lets go, GetCurrent returns null.
thread_local std::weak_ptr<Context> tCurrent;

} // namespace

// The new context is not made current; the caller does that with MakeCurrent or a CurrentScope.
// When the display or the framebuffer functions are missing, each call hands out the same stored
// reason.
std::shared_ptr<Context> Context::Create(Failure& failure)
{
    static std::mutex creating;
    const std::lock_guard<std::mutex> lock(creating);
    Display& d = GetDisplay();
    if (d.display == EGL_NO_DISPLAY || !d.fbo.Complete()) {
        failure = d.failure;
        return nullptr;
    }
    const EGLFunctions& egl = d.egl;
    // The bound API is state of the calling thread in EGL, so it is set on each creation and not
    // once with the display. Without it eglCreateContext would make an OpenGL ES context.
    if (!egl.bindAPI(EGL_OPENGL_API)) {
        failure = EGLFailure(true, "eglBindAPI(EGL_OPENGL_API)", egl.getError(), "EGL does not offer desktop OpenGL");
        return nullptr;
    }
    // With no EGL_SURFACE_TYPE given, EGL looks for configs that support windows, and a
    // surfaceless display may have none. A null config is then passed on, which asks for a context
    // without a config; a driver that does not support this fails in eglCreateContext, and that is
    // reported.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!egl.chooseConfig(d.display, configAttributes, &config, 1, &count) || count < 1) {
        config = nullptr;
    }
    // No version asked: a compatibility context, which keeps the fixed-function pipeline.
    const EGLContext made = egl.createContext(d.display, config, EGL_NO_CONTEXT, nullptr);
    if (made == EGL_NO_CONTEXT) {
        failure = EGLFailure(false, "eglCreateContext", egl.getError(), "EGL cannot create an OpenGL context");
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used. The shared_ptr must own the
    // object before MakeCurrent or GetMaxViewportSize runs, as both rely on
    // enable_shared_from_this.
    std::shared_ptr<Context> context(new Context());
    context->mContext = made;
    return context;
}

std::shared_ptr<Context> Context::GetCurrent()
{
    return tCurrent.lock();
}

// EGL puts off destroying a context while it is current, so it is released first if this thread
// has it. tCurrent needs no reset, because its weak pointer has already expired.
Context::~Context()
{
    const Display& d = GetDisplay();
    if (d.egl.getCurrentContext() == mContext) {
        d.egl.makeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    d.egl.destroyContext(d.display, mContext);
}

bool Context::MakeCurrent()
{
    Failure failure;
    return MakeCurrent(failure);
}

bool Context::MakeCurrent(Failure& failure)
{
    const Display& d = GetDisplay();
    // EGL is not called again when it already has this context. On failure tCurrent is left as it
    // was.
    if (d.egl.getCurrentContext() != mContext &&
        !d.egl.makeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(mContext))) {
        failure = EGLFailure(false, "eglMakeCurrent", d.egl.getError(), "EGL cannot make the OpenGL context current");
        return false;
    }
    tCurrent = weak_from_this();
    return true;
}

void Context::ReleaseCurrent()
{
    const Display& d = GetDisplay();
    // The pointer is null when EGL could not be loaded, and this may be called without any context
    // having been made.
    if (d.egl.getCurrentContext && d.egl.getCurrentContext() != EGL_NO_CONTEXT) {
        d.egl.makeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    tCurrent.reset();
}

void Context::GetMaxViewportSize(std::int32_t& width, std::int32_t& height)
{
    const CurrentScope scope(shared_from_this());
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    GLint texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    DiscardErrors();
    // Framebuffer draws into a texture, so the texture limit counts too: a viewport limit of 32768
    // with a texture limit of 16384 gives 16384. A texture limit of 0 is taken as unknown and
    // ignored.
    width = texture > 0 ? std::min(dims[0], texture) : dims[0];
    height = texture > 0 ? std::min(dims[1], texture) : dims[1];
}

// Holding the previous context by shared_ptr keeps it alive until it is put back. With a null
// context IsCurrent stays false and the destructor changes nothing.
CurrentScope::CurrentScope(const std::shared_ptr<Context>& context)
{
    if (!context) {
        return;
    }
    mPrevious = Context::GetCurrent();
    if (mPrevious == context) {
        mCurrent = true;
        return;
    }
    // Set before the attempt, so the destructor restores the earlier state even if MakeCurrent
    // fails.
    mSwitched = true;
    mCurrent = context->MakeCurrent();
}

// Must run on the thread that opened the scope, and nested scopes must end innermost first, or the
// wrong context is put back.
CurrentScope::~CurrentScope()
{
    if (!mSwitched) {
        return;
    }
    if (mPrevious) {
        mPrevious->MakeCurrent();
    } else {
        Context::ReleaseCurrent();
    }
}

// On success the new framebuffer stays bound, while the caller's texture binding is put back.
std::unique_ptr<Framebuffer> Framebuffer::Create(std::int32_t width, std::int32_t height)
{
    const std::shared_ptr<Context> owner = Context::GetCurrent();
    if (!owner || width <= 0 || height <= 0) {
        return nullptr;
    }
    const FramebufferFunctions& f = GetDisplay().fbo;
    std::unique_ptr<Framebuffer> made(new Framebuffer());
    made->mOwner = owner;
    made->mWidth = width;
    made->mHeight = height;
    // The colour buffer is a texture whose storage the driver picks from the
    // pixels it is given: blue, green, red, alpha bytes, the order windows and
    // pictures take. Reading it back is then a plain copy, and Mesa's software
    // rasteriser draws into that order on its fast paths.
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &made->mColor);
    glBindTexture(GL_TEXTURE_2D, made->mColor);
    // The texture has a single level, and the default minifying filter expects mipmaps; without
    // this it would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    f.genFramebuffers(1, &made->mFramebuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER, made->mFramebuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made->mColor, 0);
    const GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER);
    DiscardErrors();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Dropping made runs the destructor, which deletes the texture and the framebuffer object.
        return nullptr;
    }
    return made;
}

Framebuffer::~Framebuffer()
{
    // GL names mean something only in their own context. If it cannot be made current, nothing is
    // deleted here. mOwner is released after this scope has ended, so the last framebuffer may
    // take its context with it.
    const CurrentScope scope(mOwner);
    if (!scope.IsCurrent()) {
        return;
    }
    const FramebufferFunctions& f = GetDisplay().fbo;
    if (mFramebuffer) {
        // This unbinds whichever framebuffer was bound in the owner, so another one in use there
        // needs Bind again before drawing.
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &mFramebuffer);
    }
    if (mColor) {
        glDeleteTextures(1, &mColor);
    }
    DiscardErrors();
}

// The owner must already be current, as this is not checked. The viewport is left alone; the
// caller sets it to suit the size.
void Framebuffer::Bind()
{
    GetDisplay().fbo.bindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void Framebuffer::ReadPixels(std::uint8_t* pixels, std::int32_t stride)
{
    ReadPixels(0, 0, mWidth, mHeight, pixels, stride);
}

void Framebuffer::ReadPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             std::uint8_t* pixels, std::int32_t stride)
{
    Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts the row length in pixels and stride is in bytes: 1024 bytes give 256 pixels, even
    // if the rectangle is only 100 wide. The stride must therefore be a multiple of 4 and at least
    // width * 4.
    glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Back to the default, so later reads in this context do not inherit this stride. The
    // framebuffer itself stays bound.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    DiscardErrors();
}

} // namespace ZEK::Platform::GL
