// The renderer of a type number: 1 draws through the GDI+-shaped layer, 2 is
// the placeholder that draws nothing. The OpenGL renderer (0) is not part of
// this build yet and is refused like an unknown type.
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/D3D9Renderer.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderer.h"
#include "ZEKFramework/Renderer/Renderer.h"

namespace ZEK {

RCPtr<LRenderer> LRenderer::Create(std::int32_t type, const RectLong&, WindowHandle)
{
    switch (type) {
    case kRendererGdiplus:
        return RCPtr<LRenderer>(new LGDIRenderer());
    case kRendererPlaceholder:
        return RCPtr<LRenderer>(new LD3D9Renderer());
    default:
        ThrowDomainError(ExceptionText("Domain Error", {}, "ZEK::LRenderer::Create").c_str());
    }
}

} // namespace ZEK
