// The colour override of a look: a colorizer's fill drawn over the client
// part, or in its place, seen in the pixels of an offscreen surface.
#include "ZEKFramework/ControlBase/Look/Look.h"

#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/Surface.h"
#include "Support/DockPlacements.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ZEK {
namespace {

using ZEK::Test::Placement;

// The second colour and the four trailing numbers stay zero for a plain colour; the gradient in
// the last test is the call that fills them in.
ConstRCPtr<LColorizer> Solid(std::uint32_t argb)
{
    return LColorizer::GetGenerated(ColorT<float>(argb), LColorizer::kSolid, ColorT<float>(), 0, 0, 0, 0);
}

// A look whose client part, an opaque red fill, covers all of it but a
// 2-pixel margin.
RCPtr<LLook> RedLook(std::int32_t width, std::int32_t height)
{
    // The fill is made at 1 x 1 pixel and relies on kResizeStretch to cover whatever client
    // rectangle the look lays out.
    const ConstRCPtr<LVisualPartDescriptor> red =
        LVisualPartDescriptor::GetGeneratedForFill(Solid(0xFFFF0000u), 1, 1, kResizeStretch, 1.0f, LImageLocation());
    // Right and bottom offsets count from the far edges, so they are negative: a 12 x 10 look gets
    // a client rectangle of 8 x 6 at (2, 2).
    const ConstRCPtr<LDockedPart> client = LDockedPart::GetOrCreate(red, Placement(15, 2, 2, -2, -2));
    const RCPtr<LLook> look =
        LLook::Create(LLookDescriptor::Create(LLookDescriptorBase::FindOrCreate(client, nullptr, nullptr)), false);
    look->SetSize(width, height);
    return look;
}

// Draws the look's client pass into a transparent offscreen surface of its
// size and returns its straight ARGB pixel at (x, y) for each point asked.
std::vector<std::uint32_t> DrawClient(const RCPtr<LLook>& look, std::initializer_list<PointLong> points)
{
    const PointLong size = look->GetSize();
    const RCPtr<LRenderer> renderer = LRenderer::Create(kRendererGdiplus, {0, 0, size.x, size.y}, nullptr);
    RCPtr<LRenderContextInfo> context;
    // The context comes back through the last argument and is dereferenced right after, so a
    // failure here leaves the lines below nothing valid to work on.
    EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, size.x, size.y}, nullptr, true, context), S_OK);
    RectList region;
    region.AddRect({0, 0, size.x, size.y});
    context->invalidRegion.AddRect({0, 0, size.x, size.y});
    renderer->RenderFrame(context, [&] { look->DrawClient(renderer, region); });

    // Casting to a reference makes a context of another kind throw std::bad_cast instead of
    // yielding a null pointer that the next call would follow.
    const Platform::Gdi::Surface& surface = *dynamic_cast<LGDIRenderContextInfo&>(*context).GetBitmap();
    std::vector<std::uint32_t> pixels;
    for (const PointLong& p : points) {
        // Copying the four bytes reads the pixel without assuming anything about the alignment of
        // the surface's data.
        std::uint32_t premultiplied = 0;
        std::memcpy(&premultiplied,
                    surface.GetData() + static_cast<std::ptrdiff_t>(p.y) * surface.GetStride() + p.x * 4, 4);
        // The surface stores colour multiplied by alpha, while the tests state plain ARGB.
        // Half-transparent blue is held as 0x80000080 and comes back as 0x800000FF; the round trip
        // can lose a step, which is one reason for the tolerance in Near.
        pixels.push_back(Platform::Gdi::UnpremultiplyArgb(premultiplied));
    }
    return pixels;
}

// Within tolerance in every channel; blending rounds.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 2)
{
    // Goes through the four bytes from blue up to alpha, so a difference in opacity counts like
    // one in colour. The casts to int come before the subtraction, since an unsigned difference
    // would wrap when b is the larger.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

TEST(LookColorOverrideTest, TheOverrideTintsTheClientAreaOrReplacesTheClientPart)
{
    struct Case {
        const char* what;
        std::uint32_t color; // 0: no override
        std::int32_t mode;
        std::uint8_t flags;
        std::uint32_t inside;
    };
    // For the tint, 0x80 of 255 is about 0.502: red keeps 255 x 0.498 = 0x7F, blue adds 0x80, and
    // the opaque red below keeps alpha at 0xFF. With the flag there is no red below, so the fill's
    // own half-transparent blue stands alone on the empty surface.
    const Case cases[] = {
        {"no override: the client part", 0, kResizeStretch, 0, 0xFFFF0000u},
        {"an opaque fill covers it", 0xFF0000FFu, kResizeStretch, 0, 0xFF0000FFu},
        {"a half-transparent fill tints it", 0x800000FFu, kResizeFit, 0, 0xFF7F0080u},
        {"with the flag the fill replaces it", 0x800000FFu, kResizeFit, 1, 0x800000FFu},
    };
    for (const Case& c : cases) {
        const RCPtr<LLook> look = RedLook(12, 10);
        if (c.color != 0) {
            ASSERT_EQ(look->SetColorOverride({Solid(c.color), c.mode, c.flags}), S_OK) << c.what;
        }
        // The client rectangle spans x 2 to 9 and y 2 to 7, so (6, 5) lies inside it and (0, 0) in
        // the margin.
        const std::vector<std::uint32_t> pixels = DrawClient(look, {{6, 5}, {0, 0}});
        EXPECT_TRUE(Near(pixels[0], c.inside)) << c.what << std::hex << ": " << pixels[0];
        EXPECT_EQ(pixels[1] >> 24, 0u) << c.what << ": the margin stays empty";
        // The look answers with the override's own colour, not the blended one: in the tint case
        // the drawn pixel is opaque, yet the alpha reported here is 0x80.
        EXPECT_EQ(look->GetColorAtPoint({6, 5}) >> 24, c.color != 0 ? c.color >> 24 : 0xFFu) << c.what;
    }
}

TEST(LookColorOverrideTest, SettingAndRemovingReportWhatChanged)
{
    const RCPtr<LLook> look = RedLook(12, 10);
    EXPECT_EQ(look->SetColorOverride({}), S_FALSE) << "nothing to remove";
    EXPECT_EQ(look->SetColorOverride({Solid(0xFF00FF00u), 4, 0}), E_INVALIDARG) << "no such resize type";
    // The refused call must leave no half-set override behind.
    EXPECT_FALSE(look->GetOverridePart());

    ASSERT_EQ(look->SetColorOverride({Solid(0xFF00FF00u), kResizeFit, 1}), S_OK);
    ASSERT_TRUE(look->GetOverridePart());
    EXPECT_EQ(look->GetOverridePart()->GetResizeType(), kResizeFit);
    EXPECT_EQ(look->GetOverrideFlags(), 1);
    EXPECT_TRUE(look->GetOverrideReplacesClient());
    // Equal settings share the part kept by one fill descriptor.
    const RCPtr<LLook> other = RedLook(12, 10);
    // Only the flag differs from the first look's override. The part is still the same object, so
    // the flag has to belong to each look and not to the shared part.
    other->SetColorOverride({Solid(0xFF00FF00u), kResizeFit, 0});
    EXPECT_EQ(other->GetOverridePart().Get(), look->GetOverridePart().Get());
    EXPECT_FALSE(other->GetOverrideReplacesClient());

    EXPECT_EQ(look->SetColorOverride({}), S_OK);
    EXPECT_FALSE(look->GetOverridePart());
    // Removing the override also resets the flags, so a later override does not inherit the
    // replacing behaviour.
    EXPECT_EQ(look->GetOverrideFlags(), 0);
    EXPECT_EQ(look->SetColorOverride({}), S_FALSE);
}

TEST(LookColorOverrideTest, TheFillIsMadeAtTheClientSize)
{
    const RCPtr<LLook> look = RedLook(12, 10);
    const ConstRCPtr<LColorizer> gradient = LColorizer::GetGenerated(
        ColorT<float>(0xFF000000u), LColorizer::kLinearGradient, ColorT<float>(0xFFFFFFFFu), 0, 0, 1, 0);
    ASSERT_EQ(look->SetColorOverride({gradient, kResizeStretch, 0}), S_OK);
    ASSERT_TRUE(look->GetOverridePart());
    // 12 - 2 - 2 = 8 and 10 - 2 - 2 = 6: a gradient depends on the size it is made at, so the part
    // takes the client rectangle's size and not the look's.
    EXPECT_EQ(look->GetOverridePart()->GetWidth(), 8);
    EXPECT_EQ(look->GetOverridePart()->GetHeight(), 6);

    // At 0 x 0 the client rectangle is empty, and the part's size has to be raised to 1 instead of
    // following it down to 0.
    const RCPtr<LLook> sizeless = RedLook(0, 0);
    EXPECT_EQ(sizeless->SetColorOverride({gradient, kResizeStretch, 0}), S_OK) << "at least one pixel";
    EXPECT_EQ(sizeless->GetOverridePart()->GetWidth(), 1);
}

} // namespace
} // namespace ZEK
