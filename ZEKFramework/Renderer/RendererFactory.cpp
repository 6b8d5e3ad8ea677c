// The renderer of a type number: 0 draws through OpenGL (a glyph renderer, a
// FreeType font renderer over it and the OpenGL renderer over that), 1
// through the GDI+-shaped layer, 2 is the placeholder that draws nothing.
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/D3D9Renderer.h"
#include "ZEKFramework/Renderer/FontRenderer/FontRenderer.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"
#include "ZEKFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "ZEKFramework/Renderer/OpenGL/GLRenderer.h"
#include "ZEKFramework/Renderer/Renderer.h"

namespace ZEK {

RCPtr<LRenderer> LRenderer::Create(std::int32_t type, const RectLong&, WindowHandle window)
{
    switch (type) {
    case kRendererOpenGL: {
        const ConstRCPtr<LGlyphProcessor> glyphs = LGLGlyphRenderer::Create();
        const ConstRCPtr<LFontRenderer> fonts(new LFreetypeFontRenderer(glyphs));
        return RCPtr<LRenderer>(new LGLRenderer(fonts, window));
    }
    case kRendererGdiplus:
        return RCPtr<LRenderer>(new LGDIRenderer());
    case kRendererPlaceholder:
        return RCPtr<LRenderer>(new LD3D9Renderer());
    default:
        ThrowDomainError(ExceptionText("Domain Error", {}, "ZEK::LRenderer::Create").c_str());
    }
}

} // namespace ZEK
