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

// Opens a library for the process's life; null with the reason in error.
void* Open(const char* name, std::string& error)
{
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = std::string("cannot load ") + name + (reason ? std::string(": ") + reason : std::string());
    }
    return library;
}

template <class F>
void Find(void* library, F& function, const char* name, std::string& error)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function && error.empty()) {
        error = std::string("no entry point ") + name;
    }
}

std::string Load()
{
    std::string error;
    void* gl = Open(kGLLibrary, error);
    void* glu = gl ? Open(kGLULibrary, error) : nullptr;
    if (!glu) {
        return error;
    }
    Functions loaded;
#define ZEK_GL_FIND(name) Find(gl, loaded.name##_, #name, error);
    ZEK_GL_ENTRY_POINTS(ZEK_GL_FIND)
#undef ZEK_GL_FIND
#define ZEK_GLU_FIND(name) Find(glu, loaded.name##_, #name, error);
    ZEK_GLU_ENTRY_POINTS(ZEK_GLU_FIND)
#undef ZEK_GLU_FIND
    if (error.empty()) {
        gFunctions = loaded;
    }
    return error;
}

} // namespace

bool LoadLibraries(std::string& error)
{
    static const std::string failure = Load();
    error = failure;
    return failure.empty();
}

} // namespace ZEK::Platform::GL
