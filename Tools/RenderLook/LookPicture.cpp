/*
 * Walks the looks that control skins use, draws one of them offscreen and turns the result into
 * pixels and a PNG file. ForEachLook drives a visitor through the skins; FindLook ends the walk at
 * its first match, while ListLooks lets it run to the end. The descriptor and wrap flag found go
 * to RenderLook, whose first form makes a renderer and hands it to the second. That one draws a
 * frame into a new context and copies the pixels out through ReadContextPicture before the context
 * is released, so the picture can outlive the renderer.
 */
#include "Tools/RenderLook/LookPicture.h"

#include "Platform/Graphics/PngEncoder.h"
#include "Platform/Graphics/Surface.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/OpenGL/GLRenderer.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Renderer/RendererServices.h"

#include <cstring>
#include <exception>
#include <functional>

namespace ZEK::Tools {

namespace {

// Visits every look of the control and its sub-controls, in order, until the
// visitor answers true.
bool VisitLooks(const ConstRCPtr<LControlDescriptor>& control, const LookVisitor& visit)
{
    if (!control) {
        return false;
    }
    const ConstRCPtr<LFontDescriptor>& font = control->GetFont();
    // Wrapping comes from the control's font, so all looks in this control's list share one value;
    // without a font it is false.
    const bool wrap = font && font->xOverflow == LFontDescriptor::kOverflowWrap;
    if (control->GetSkin() && control->GetSkin()->GetLookList()) {
        const LSkinDescriptor::LookListType& list = *control->GetSkin()->GetLookList();
        for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
            const ConstRCPtr<LLookDescriptor>& look = *list.GetAt(i);
            // Entries without a look or a base are passed over here, which lets the visitors use
            // GetBase() unchecked. The index still counts them: with entry 0 empty, the first
            // visit gets 1.
            if (look && look->GetBase() && visit(look, wrap, control->GetName(), i)) {
                return true;
            }
        }
    }
    if (const ConstRCPtr<LControlDescriptor::SubControlList>& children = control->GetSubControls()) {
        for (std::uint32_t i = 0; i < children->GetCount(); ++i) {
            // A true answer is handed up through every level of the recursion, so one match deep
            // in the tree ends the whole walk.
            if (VisitLooks(*children->GetAt(i), visit)) {
                return true;
            }
        }
    }
    return false;
}

// Whether a picture of the look can be drawn at that size; false with the reason.
bool CanDraw(const FoundLook& found, std::int32_t width, std::int32_t height, std::string& error)
{
    if (!found.descriptor) {
        error = "no such look";
        return false;
    }
    // The upper limit bounds the memory: 4096 x 4096 pixels of 4 bytes are 64 MiB.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        error = "the size must be 1 to 4096 pixels a side";
        return false;
    }
    return true;
}

} // namespace

void ForEachLook(const ConstRCPtr<LApplicationDescriptor>& application, const LookVisitor& visit)
{
    if (!application) {
        return;
    }
    const LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
        const LAppSkin::ControlList& controls = (*skins.GetAt(s))->GetControls();
        for (std::uint32_t c = 0; c < controls.GetCount(); ++c) {
            // A null control needs no check here, since VisitLooks answers false for it. The
            // return leaves both loops at once.
            if (VisitLooks(*controls.GetAt(c), visit)) {
                return;
            }
        }
    }
}

std::uint32_t LookPicture::At(std::int32_t x, std::int32_t y) const
{
    // Nothing checks the range, so x and y must lie inside the picture. In a picture 100 wide, (3,
    // 2) is pixel 2 * 100 + 3 = 203.
    return Platform::Gdi::UnpremultiplyArgb(pixels[static_cast<std::size_t>(y) * width + x]);
}

FoundLook FindLook(const ConstRCPtr<LApplicationDescriptor>& application, const WString& name)
{
    FoundLook found;
    ForEachLook(application, [&](const ConstRCPtr<LLookDescriptor>& look, bool wrap, const WString&, std::uint32_t) {
        if (look->GetBase()->GetName() != name) {
            return false;
        }
        // When several controls use the same base, the wrap flag is that of the first one visited.
        found = {look, wrap};
        return true;
    });
    return found;
}

std::vector<WString> ListLooks(const ConstRCPtr<LApplicationDescriptor>& application)
{
    std::vector<WString> names;
    ForEachLook(application, [&](const ConstRCPtr<LLookDescriptor>& look, bool, const WString&, std::uint32_t) {
        const WString& name = look->GetBase()->GetName();
        bool known = false;
        for (const WString& listed : names) {
            // Comparing with the names already listed, instead of sorting them, keeps the order of
            // first use.
            known = known || listed == name;
        }
        if (!known) {
            names.push_back(name);
        }
        return false;
    });
    return names;
}

bool ReadContextPicture(LRenderer& renderer, const LRenderContextInfo& context, LookPicture& picture)
{
    // The renderer's type decides the way: the OpenGL one fills in the pixels and both sizes
    // itself, while otherwise the context must hold a bitmap to copy from.
    if (auto* gl = dynamic_cast<LGLRenderer*>(&renderer)) {
        return gl->ReadContextPixels(context, picture.pixels, picture.width, picture.height);
    }
    const auto* gdi = dynamic_cast<const LGDIRenderContextInfo*>(&context);
    const Platform::Gdi::Surface* surface = gdi ? gdi->GetBitmap() : nullptr;
    if (!surface) {
        return false;
    }
    picture.width = surface->GetWidth();
    picture.height = surface->GetHeight();
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    const std::uint8_t* data = surface->GetData();
    for (std::int32_t y = 0; y < picture.height; ++y) {
        // Rows are copied one by one because the surface's stride may be more than the width * 4
        // bytes that a packed row takes. At width 3, each copy moves 12 bytes and row 2 starts at
        // pixel 6.
        std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * picture.width],
                    data + static_cast<std::ptrdiff_t>(y) * surface->GetStride(),
                    static_cast<std::size_t>(picture.width) * 4);
    }
    return true;
}

bool RenderLook(const FoundLook& found, std::int32_t width, std::int32_t height, float scale, const WString& text,
                const WString& fontFamily, float fontSize, LookPicture& picture, std::string& error,
                std::int32_t rendererType)
{
    // Checked before the renderer is made, so a request that cannot be drawn costs none. The other
    // form checks again because callers can use it directly.
    if (!CanDraw(found, width, height, error)) {
        return false;
    }
    try {
        const RCPtr<LRenderer> renderer = LRenderer::Create(rendererType, {0, 0, width, height}, nullptr);
        return RenderLook(renderer, found, width, height, scale, text, fontFamily, fontSize, picture, error);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool RenderLook(const RCPtr<LRenderer>& renderer, const FoundLook& found, std::int32_t width, std::int32_t height,
                float scale, const WString& text, const WString& fontFamily, float fontSize, LookPicture& picture,
                std::string& error)
{
    if (!CanDraw(found, width, height, error)) {
        return false;
    }
    try {
        // Declared before the context and the look, so it is destroyed after both, on the early
        // returns and on an exception too.
        const RendererServices::MeasurementRendererScope measuring(renderer);
        RCPtr<LRenderContextInfo> context;
        if (FAILED(renderer->InitRenderContextInfo({0, 0, width, height}, nullptr, true, context))) {
            error = "no drawing surface of that size";
            return false;
        }
        const RCPtr<LLook> look = LLook::Create(found.descriptor, found.wrap);
        look->SetScale(scale);
        look->SetSize(width, height);
        look->SetFont(LFont::GetFont(fontFamily, fontSize, 0));
        look->SetText(text);

        // The whole picture is marked for drawing twice: region limits the look's own drawing
        // calls, and the context's invalid region goes to the frame.
        RectList region;
        region.AddRect({0, 0, width, height});
        context->invalidRegion.AddRect({0, 0, width, height});
        renderer->RenderFrame(context, [&] {
            look->DrawClient(renderer, region);
            look->DrawNonClient(renderer, region);
            look->DrawLabelText(renderer, region, {0, 0});
        });

        // Reading comes after the frame has ended and while the context still exists. Up to here
        // the caller's picture is untouched, so an earlier failure leaves its old content.
        if (!ReadContextPicture(*renderer, *context, picture)) {
            error = "no picture was drawn";
            return false;
        }
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool WritePicturePng(const LookPicture& picture, const std::string& path, std::string& error)
{
    // The stride of width * 4 holds because the rows are packed. The pixels are passed on still
    // premultiplied, not converted as At does.
    const auto status = Platform::Gdi::WritePng(reinterpret_cast<const std::uint8_t*>(picture.pixels.data()),
                                                picture.width * 4, picture.width, picture.height, path);
    if (status != Platform::Gdi::Status::Ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace ZEK::Tools
