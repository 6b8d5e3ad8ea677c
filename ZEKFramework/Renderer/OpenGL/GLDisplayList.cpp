/*
 * Reserves a run of consecutive OpenGL display lists, records commands into them and replays them.
 * The names are generated by the first BeginCompile, which also remembers the current context for
 * the destructor. Each BeginCompile needs its EndCompile before another list is begun.
 */
#include "ZEKFramework/Renderer/OpenGL/GLDisplayList.h"

#include "Platform/OpenGL/Context.h"
#include "Platform/OpenGL/GL.h"

namespace ZEK {

namespace GL = Platform::GL;

RCPtr<LGLDisplayList> LGLDisplayList::Create(std::int32_t count)
{
    if (count == 0) {
        return nullptr;
    }
    return RCPtr<LGLDisplayList>(new LGLDisplayList(count));
}

LGLDisplayList::~LGLDisplayList()
{
    if (mBase != -1 && mContext) {
        // List names belong to a context, so the one they were generated in is made current for
        // the deletion.
        const GL::CurrentScope scope(mContext);
        if (scope.IsCurrent() && glIsList(static_cast<GLuint>(mBase))) {
            glDeleteLists(static_cast<GLuint>(mBase), mCount);
            GL::DiscardErrors();
        }
    }
    mBase = -1;
}

ZEKRESULT LGLDisplayList::BeginCompile(std::int32_t index)
{
    if (mBase == -1) {
        mContext = GL::Context::GetCurrent();
        const GLuint base = glGenLists(mCount);
        if (base == 0) {
            mBase = -1;
            return E_FAIL;
        }
        mBase = static_cast<std::int32_t>(base);
    }
    if (!glIsList(static_cast<GLuint>(mBase))) {
        return E_FAIL;
    }
    glNewList(static_cast<GLuint>(mBase + index), GL_COMPILE);
    GL::DiscardErrors();
    return S_OK;
}

ZEKRESULT LGLDisplayList::EndCompile()
{
    if (mBase == -1) {
        return E_FAIL;
    }
    glEndList();
    GL::DiscardErrors();
    return S_OK;
}

ZEKRESULT LGLDisplayList::Call(std::int32_t start, std::int32_t n) const
{
    if (mBase == -1) {
        return E_FAIL;
    }
    if (mCount < start + n) {
        return E_INVALIDARG;
    }
    // Lists run as they are checked: if the second of three is missing, the first has already been
    // drawn when E_FAIL is returned.
    for (std::int32_t i = start; i < start + n; ++i) {
        if (!glIsList(static_cast<GLuint>(mBase + i))) {
            return E_FAIL;
        }
        glCallList(static_cast<GLuint>(mBase + i));
        GL::DiscardErrors();
    }
    return S_OK;
}

} // namespace ZEK
