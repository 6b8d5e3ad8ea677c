// The OpenGL and GLU declarations the OpenGL renderer draws with: Mesa's
// fixed-function GL 1.x and the GLU tessellator, scaler and projection
// helpers, plus the framebuffer-object entry points an offscreen context
// draws into (resolved at run time, see Context.h).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace ZEK::Platform::GL {

// Reads and discards every pending GL error.
inline void DiscardErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace ZEK::Platform::GL
