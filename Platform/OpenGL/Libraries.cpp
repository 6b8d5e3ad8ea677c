#include "Platform/OpenGL/GL.h"

#include <dlfcn.h>

#include <mutex>

namespace ZEK::Platform::GL {

Functions gFunctions;

namespace {

// The libraries' names as the packages install them: GL without GLX
// (contexts come from EGL), and GLU.
constexpr const char* kGLLibrary = "libOpenGL.so.0";
constexpr const char* kGLULibrary = "libGLU.so.1";

// Why loading failed: the call and its reason.
struct LoadFailure {
    std::string call;
    std::string error;
};

// Opens a library for the process's life; null with the reason in failure.
void* Open(const char* name, LoadFailure& failure)
{
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        failure = {std::string("dlopen(\"") + name + "\")", reason ? reason : std::string("cannot load ") + name};
    }
    return library;
}

template <class F>
void Find(void* library, const char* libraryName, F& function, const char* name, LoadFailure& failure)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function && failure.call.empty()) {
        failure = {std::string("dlsym(\"") + name + "\")", std::string(libraryName) + " has no entry point " + name};
    }
}

LoadFailure Load()
{
    LoadFailure failure;
    void* gl = Open(kGLLibrary, failure);
    void* glu = gl ? Open(kGLULibrary, failure) : nullptr;
    if (!glu) {
        return failure;
    }
    Functions loaded;
#define ZEK_GL_FIND(name) Find(gl, kGLLibrary, loaded.name##_, #name, failure);
    ZEK_GL_ENTRY_POINTS(ZEK_GL_FIND)
#undef ZEK_GL_FIND
#define ZEK_GLU_FIND(name) Find(glu, kGLULibrary, loaded.name##_, #name, failure);
    ZEK_GLU_ENTRY_POINTS(ZEK_GLU_FIND)
#undef ZEK_GLU_FIND
    if (failure.call.empty()) {
        gFunctions = loaded;
    }
    return failure;
}

} // namespace

bool LoadLibraries(std::string& call, std::string& error)
{
    static const LoadFailure failure = Load();
    call = failure.call;
    error = failure.error;
    return failure.call.empty();
}

} // namespace ZEK::Platform::GL
