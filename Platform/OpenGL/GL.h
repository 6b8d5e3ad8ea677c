// The OpenGL and GLU declarations the OpenGL renderer draws with: Mesa's
// fixed-function GL 1.x and the GLU tessellator, scaler and projection
// helpers, plus the framebuffer-object entry points an offscreen context
// draws into (resolved at run time, see Context.h).
//
// The GL, GLU and EGL libraries are not linked to the program: a program
// that draws with Cairo never loads them (with their dependencies, six
// libraries to map and relocate before main). The first context made
// (Context::Create) loads them and fills the entry points below; every name
// the renderer calls (glBegin, gluNewTess ...) stands for its entry point, so
// the calls read as plain GL. GL is called only with a context current,
// hence only after the load.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
// Must be set before the GL headers are read: glext.h then declares its functions as real
// prototypes and not just as pointer types. glBlendFuncSeparate comes from there, and
// decltype(&::glBlendFuncSeparate) in Functions would not compile without its prototype.
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <string>

// The GL entry points the renderer calls, from the GL library.
#define ZEK_GL_ENTRY_POINTS(X)                                                                                         \
    X(glAlphaFunc)                                                                                                     \
    X(glBegin)                                                                                                         \
    X(glBindTexture)                                                                                                   \
    X(glBlendFunc)                                                                                                     \
    X(glBlendFuncSeparate)                                                                                             \
    X(glCallList)                                                                                                      \
    X(glClear)                                                                                                         \
    X(glClearColor)                                                                                                    \
    X(glColor4f)                                                                                                       \
    X(glDeleteLists)                                                                                                   \
    X(glDeleteTextures)                                                                                                \
    X(glDisable)                                                                                                       \
    X(glDisableClientState)                                                                                            \
    X(glDrawArrays)                                                                                                    \
    X(glDrawBuffer)                                                                                                    \
    X(glDrawPixels)                                                                                                    \
    X(glEnable)                                                                                                        \
    X(glEnableClientState)                                                                                             \
    X(glEnd)                                                                                                           \
    X(glEndList)                                                                                                       \
    X(glGenLists)                                                                                                      \
    X(glGenTextures)                                                                                                   \
    X(glGetError)                                                                                                      \
    X(glGetFloatv)                                                                                                     \
    X(glGetIntegerv)                                                                                                   \
    X(glGetTexLevelParameteriv)                                                                                        \
    X(glHint)                                                                                                          \
    X(glIsList)                                                                                                        \
    X(glIsTexture)                                                                                                     \
    X(glLineWidth)                                                                                                     \
    X(glLoadIdentity)                                                                                                  \
    X(glMatrixMode)                                                                                                    \
    X(glNewList)                                                                                                       \
    X(glOrtho)                                                                                                         \
    X(glPixelStorei)                                                                                                   \
    X(glPopAttrib)                                                                                                     \
    X(glPopMatrix)                                                                                                     \
    X(glPushAttrib)                                                                                                    \
    X(glPushMatrix)                                                                                                    \
    X(glRasterPos2f)                                                                                                   \
    X(glReadBuffer)                                                                                                    \
    X(glReadPixels)                                                                                                    \
    X(glScalef)                                                                                                        \
    X(glScissor)                                                                                                       \
    X(glShadeModel)                                                                                                    \
    X(glTexCoord2f)                                                                                                    \
    X(glTexCoordPointer)                                                                                               \
    X(glTexEnvi)                                                                                                       \
    X(glTexImage2D)                                                                                                    \
    X(glTexParameteri)                                                                                                 \
    X(glTexSubImage2D)                                                                                                 \
    X(glTranslatef)                                                                                                    \
    X(glVertex2d)                                                                                                      \
    X(glVertex2f)                                                                                                      \
    X(glVertex3dv)                                                                                                     \
    X(glVertexPointer)                                                                                                 \
    X(glViewport)

// The GLU entry points the renderer calls, from the GLU library.
#define ZEK_GLU_ENTRY_POINTS(X)                                                                                        \
    X(gluBuild2DMipmaps)                                                                                               \
    X(gluDeleteTess)                                                                                                   \
    X(gluNewTess)                                                                                                      \
    X(gluScaleImage)                                                                                                   \
    X(gluTessBeginContour)                                                                                             \
    X(gluTessBeginPolygon)                                                                                             \
    X(gluTessCallback)                                                                                                 \
    X(gluTessEndContour)                                                                                               \
    X(gluTessEndPolygon)                                                                                               \
    X(gluTessNormal)                                                                                                   \
    X(gluTessProperty)                                                                                                 \
    X(gluTessVertex)

namespace ZEK::Platform::GL {

// One pointer per entry point, of the type the headers declare it with.
struct Functions {
// Takes each pointer's type from the header's own prototype, so calls through it keep full
// argument checking. For glBegin the line becomes decltype(&::glBegin) glBegin_ = nullptr.
// decltype does not evaluate its operand, so naming the function here leaves no reference for the
// linker to resolve. The struct has to stand above the #define lines further down: below them
// ::glBegin would itself be replaced and the member would not compile.
#define ZEK_GL_ENTRY_POINT_MEMBER(name) decltype(&::name) name##_ = nullptr;
    // The same two lists drive the lookups in Libraries.cpp, so a name added to one gets its
    // member and its dlsym together. It still needs its own #define below: without that, a call
    // would compile against the header's prototype and then fail to link. The choice of list
    // matters, as the names of the first are looked up in the GL library and those of the second
    // in GLU.
    ZEK_GL_ENTRY_POINTS(ZEK_GL_ENTRY_POINT_MEMBER)
    ZEK_GLU_ENTRY_POINTS(ZEK_GL_ENTRY_POINT_MEMBER)
#undef ZEK_GL_ENTRY_POINT_MEMBER
};

// Filled once by LoadLibraries; null before.
extern Functions gFunctions;

// Loads the GL and GLU libraries and fills gFunctions, once per process (the
// libraries stay loaded). False when a library or an entry point cannot be
// found, with the call that failed in call (dlopen("libGLU.so.1"),
// dlsym("glBegin")) and why in error; later calls give the first call's
// answer.
bool LoadLibraries(std::string& call, std::string& error);

} // namespace ZEK::Platform::GL

// From here on a listed name is replaced by its pointer in gFunctions in whatever includes this
// header. The leading :: lets the replacement work inside any namespace, but callers must write
// the name unqualified, as ::glBegin would become two :: in a row. The trailing underscore makes
// the member a different token from the macro, so it is not replaced again. Until LoadLibraries
// has returned true the pointers are null, and a call through one is a call to address zero.
#define glAlphaFunc ::ZEK::Platform::GL::gFunctions.glAlphaFunc_
// Libraries.cpp sees these macros too, yet its lookups still get the plain names: it uses its
// macro argument only with ## and #, which take it unexpanded, giving loaded.glBegin_ and
// "glBegin". Using the bare argument there would bring in gFunctions instead.
#define glBegin ::ZEK::Platform::GL::gFunctions.glBegin_
#define glBindTexture ::ZEK::Platform::GL::gFunctions.glBindTexture_
#define glBlendFunc ::ZEK::Platform::GL::gFunctions.glBlendFunc_
#define glBlendFuncSeparate ::ZEK::Platform::GL::gFunctions.glBlendFuncSeparate_
#define glCallList ::ZEK::Platform::GL::gFunctions.glCallList_
// Clears only inside the scissor box while GL_SCISSOR_TEST is enabled, so clearing a whole surface
// needs the test off or the box widened first.
#define glClear ::ZEK::Platform::GL::gFunctions.glClear_
#define glClearColor ::ZEK::Platform::GL::gFunctions.glClearColor_
#define glColor4f ::ZEK::Platform::GL::gFunctions.glColor4f_
#define glDeleteLists ::ZEK::Platform::GL::gFunctions.glDeleteLists_
// Silently skips 0 and names that are not textures. Deleting a texture that is bound in the
// current context puts that binding back to 0.
#define glDeleteTextures ::ZEK::Platform::GL::gFunctions.glDeleteTextures_
#define glDisable ::ZEK::Platform::GL::gFunctions.glDisable_
#define glDisableClientState ::ZEK::Platform::GL::gFunctions.glDisableClientState_
// Reads the client arrays during this call, not when their pointers are set: the memory given to
// glVertexPointer and glTexCoordPointer must still be valid here.
#define glDrawArrays ::ZEK::Platform::GL::gFunctions.glDrawArrays_
#define glDrawBuffer ::ZEK::Platform::GL::gFunctions.glDrawBuffer_
#define glDrawPixels ::ZEK::Platform::GL::gFunctions.glDrawPixels_
#define glEnable ::ZEK::Platform::GL::gFunctions.glEnable_
#define glEnableClientState ::ZEK::Platform::GL::gFunctions.glEnableClientState_
// Between glBegin and glEnd only per-vertex calls such as glVertex2f, glColor4f and glTexCoord2f,
// and lists made of them, are allowed. A state change such as glEnable or glBindTexture in between
// is an error and has no effect.
#define glEnd ::ZEK::Platform::GL::gFunctions.glEnd_
#define glEndList ::ZEK::Platform::GL::gFunctions.glEndList_
// Gives the first number of an unbroken block of lists, or 0 when it fails, so 0 can stand for "no
// list".
#define glGenLists ::ZEK::Platform::GL::gFunctions.glGenLists_
#define glGenTextures ::ZEK::Platform::GL::gFunctions.glGenTextures_
#define glGetError ::ZEK::Platform::GL::gFunctions.glGetError_
#define glGetFloatv ::ZEK::Platform::GL::gFunctions.glGetFloatv_
#define glGetIntegerv ::ZEK::Platform::GL::gFunctions.glGetIntegerv_
#define glGetTexLevelParameteriv ::ZEK::Platform::GL::gFunctions.glGetTexLevelParameteriv_
#define glHint ::ZEK::Platform::GL::gFunctions.glHint_
#define glIsList ::ZEK::Platform::GL::gFunctions.glIsList_
// A name fresh from glGenTextures does not count as a texture until it has been bound once, so
// this is false for it.
#define glIsTexture ::ZEK::Platform::GL::gFunctions.glIsTexture_
#define glLineWidth ::ZEK::Platform::GL::gFunctions.glLineWidth_
#define glLoadIdentity ::ZEK::Platform::GL::gFunctions.glLoadIdentity_
#define glMatrixMode ::ZEK::Platform::GL::gFunctions.glMatrixMode_
#define glNewList ::ZEK::Platform::GL::gFunctions.glNewList_
#define glOrtho ::ZEK::Platform::GL::gFunctions.glOrtho_
// Row alignment is 4 bytes by default: an RGB row of 5 pixels holds 15 bytes but is taken to
// occupy 16. Tightly packed rows need an alignment of 1, or the image comes out slanted and the
// last rows are read past the buffer.
#define glPixelStorei ::ZEK::Platform::GL::gFunctions.glPixelStorei_
#define glPopAttrib ::ZEK::Platform::GL::gFunctions.glPopAttrib_
#define glPopMatrix ::ZEK::Platform::GL::gFunctions.glPopMatrix_
// Saves server state only. What glPixelStorei, glEnableClientState and the array pointers set is
// client state, which glPopAttrib does not bring back. Each push needs its pop, as the stack is of
// limited depth.
#define glPushAttrib ::ZEK::Platform::GL::gFunctions.glPushAttrib_
#define glPushMatrix ::ZEK::Platform::GL::gFunctions.glPushMatrix_
// The position goes through the current matrices. When it falls outside the clip volume it becomes
// invalid, and a following glDrawPixels draws nothing at all, even if part of the image would have
// been visible.
#define glRasterPos2f ::ZEK::Platform::GL::gFunctions.glRasterPos2f_
#define glReadBuffer ::ZEK::Platform::GL::gFunctions.glReadBuffer_
#define glReadPixels ::ZEK::Platform::GL::gFunctions.glReadPixels_
#define glScalef ::ZEK::Platform::GL::gFunctions.glScalef_
// Counts y from the bottom edge. A box 20 high whose top is 10 below the top of a surface 100 high
// starts at y = 100 - 10 - 20 = 70.
#define glScissor ::ZEK::Platform::GL::gFunctions.glScissor_
#define glShadeModel ::ZEK::Platform::GL::gFunctions.glShadeModel_
#define glTexCoord2f ::ZEK::Platform::GL::gFunctions.glTexCoord2f_
#define glTexCoordPointer ::ZEK::Platform::GL::gFunctions.glTexCoordPointer_
#define glTexEnvi ::ZEK::Platform::GL::gFunctions.glTexEnvi_
#define glTexImage2D ::ZEK::Platform::GL::gFunctions.glTexImage2D_
// The default minifying filter expects mipmaps. A texture given only level 0 is incomplete and is
// drawn as if texturing were off, unless the filter is set to GL_LINEAR or GL_NEAREST.
#define glTexParameteri ::ZEK::Platform::GL::gFunctions.glTexParameteri_
#define glTexSubImage2D ::ZEK::Platform::GL::gFunctions.glTexSubImage2D_
// Multiplies onto the current matrix, so the call made last acts on the vertices first. With
// glTranslatef(10, 0, 0) and then glScalef(2, 2, 1), x = 1 lands at 1 * 2 + 10 = 12; in the other
// order it lands at (1 + 10) * 2 = 22.
#define glTranslatef ::ZEK::Platform::GL::gFunctions.glTranslatef_
#define glVertex2d ::ZEK::Platform::GL::gFunctions.glVertex2d_
#define glVertex2f ::ZEK::Platform::GL::gFunctions.glVertex2f_
#define glVertex3dv ::ZEK::Platform::GL::gFunctions.glVertex3dv_
#define glVertexPointer ::ZEK::Platform::GL::gFunctions.glVertexPointer_
#define glViewport ::ZEK::Platform::GL::gFunctions.glViewport_
// Reports failure through its return value, 0 for success and otherwise a GLU error code, so
// checking glGetError alone can miss it.
#define gluBuild2DMipmaps ::ZEK::Platform::GL::gFunctions.gluBuild2DMipmaps_
#define gluDeleteTess ::ZEK::Platform::GL::gFunctions.gluDeleteTess_
#define gluNewTess ::ZEK::Platform::GL::gFunctions.gluNewTess_
#define gluScaleImage ::ZEK::Platform::GL::gFunctions.gluScaleImage_
#define gluTessBeginContour ::ZEK::Platform::GL::gFunctions.gluTessBeginContour_
#define gluTessBeginPolygon ::ZEK::Platform::GL::gFunctions.gluTessBeginPolygon_
// Takes every callback as one generic function pointer type, so the compiler cannot check a
// callback's parameters: they must match what GLU passes for the chosen event.
#define gluTessCallback ::ZEK::Platform::GL::gFunctions.gluTessCallback_
#define gluTessEndContour ::ZEK::Platform::GL::gFunctions.gluTessEndContour_
#define gluTessEndPolygon ::ZEK::Platform::GL::gFunctions.gluTessEndPolygon_
#define gluTessNormal ::ZEK::Platform::GL::gFunctions.gluTessNormal_
#define gluTessProperty ::ZEK::Platform::GL::gFunctions.gluTessProperty_
// GLU keeps the data pointer and hands it to the callbacks, which may happen as late as
// gluTessEndPolygon. What it points to must stay in place until then; a vector that grows between
// two calls would move it.
#define gluTessVertex ::ZEK::Platform::GL::gFunctions.gluTessVertex_

namespace ZEK::Platform::GL {

// Reads and discards every pending GL error.
inline void DiscardErrors()
{
    // Each glGetError call returns one recorded error and clears it, so the loop runs until none
    // is left. The limit of 64 is tested first and keeps the loop finite should the driver go on
    // reporting an error. Call this outside glBegin and glEnd, where glGetError is itself an
    // error, and only once the libraries are loaded.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace ZEK::Platform::GL
