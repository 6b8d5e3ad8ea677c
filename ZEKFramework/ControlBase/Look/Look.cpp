/*
 * Turns a look descriptor into rectangles, visual parts and a label, and draws them through the
 * renderer. Bind resolves the descriptor against its base and SetSize computes the geometry; the
 * drawing passes and GetColorAtPoint only read what those two stored. Changes of scale run SetSize
 * again, while changes of font, text or wrapping just empty the label's stored lines, which are
 * laid out when the label is next drawn. The three passes share ForEachRegionRect, which cuts the
 * region down and keeps each pushed clip paired with a pop.
 */
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/Utilities/Rounding.h"

#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <algorithm>
#include <utility>

namespace ZEK {

namespace {

constexpr const char* kDrawLabelTextFunction = "ZEK::LLook::DrawLabelText";
// Sizes and points handed to visual parts are held to the range in which
// every integer is a float.
constexpr double kFloatLimit = 8388608.0;
// Region pieces thinner than this draw nothing.
constexpr double kMinimumExtent = 2.220446049250313e-16; // 2^-52

// A value truncated toward zero and held to the 32-bit range (not-a-number gives 0).
std::int32_t TruncateToInt32(double value)
{
    // Not-a-number is the one value unequal to itself. It and the out-of-range values must be
    // caught before the cast, whose result would be undefined for them. In range, 2.9 gives 2 and
    // -2.9 gives -2.
    if (!(value == value)) {
        return 0;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

// Held to lo..hi, and to lo when the range is empty.
std::int64_t Limit(std::int64_t value, std::int64_t lo, std::int64_t hi)
{
    // The upper bound is applied first so that lo wins: Limit(5, 0, -3) takes -3, then 0.
    // std::clamp would be undefined for such an empty range.
    return std::max(lo, std::min(value, hi));
}

float ToPartCoordinate(double value)
{
    return static_cast<float>(std::clamp(value, -kFloatLimit, kFloatLimit));
}

// The extent of a docked part along one axis: between the near and far
// offsets when docked to both edges, from the one edge it is docked to, or
// straddling the look's far edge when docked to neither.
std::pair<std::int64_t, std::int64_t> DockedSpan(bool nearEdge, bool farEdge, std::int64_t nearOffset,
                                                 std::int64_t farOffset, std::int64_t lookLength,
                                                 std::int64_t partLength)
{
    // With a look length of 100, a part length of 20, near offset 5 and far offset 97, both edges
    // give 5..97, the near edge 5..25, the far edge 77..97 and neither 90..110. Docked to both
    // edges, the part's own length is ignored.
    if (nearEdge && farEdge) {
        return {nearOffset, farOffset};
    }
    if (nearEdge) {
        return {nearOffset, nearOffset + partLength};
    }
    if (farEdge) {
        return {farOffset - partLength, farOffset};
    }
    // Both offsets are ignored here. The half is an integer division, so an odd length of 21 on a
    // look of 100 runs from 90 to 111.
    const std::int64_t start = lookLength - partLength / 2;
    return {start, start + partLength};
}

// A rectangle from its edges, each held to the 32-bit range.
RectLong FromEdges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    // The subtraction is done in 64 bits before the result is held to 32, so it cannot overflow.
    // Edges that cross give a negative extent, which ForEachRegionRect later skips.
    return {Saturate(left), Saturate(top), Saturate(right - left), Saturate(bottom - top)};
}

// The default argument is evaluated at the call, so the error carries the place that raised it and
// not this helper.
[[noreturn]] void RaiseLabelError(const char* detail, std::source_location where = std::source_location::current())
{
    ThrowDomainError(ExceptionText("Domain Error", {detail}, kDrawLabelTextFunction, where).c_str());
}

} // namespace

LLook::~LLook() = default;

RCPtr<LLook> LLook::Create(const ConstRCPtr<LLookDescriptor>& descriptor, bool wrap)
{
    const RCPtr<LLook> look(new LLook());
    look->Bind(descriptor, wrap);
    return look;
}

void LLook::Bind(const ConstRCPtr<LLookDescriptor>& descriptor, bool wrap)
{
    // Stored first because the Resolve methods below read it.
    mDescriptor = descriptor;
    mTextForegroundPart = nullptr;

    if (const ConstRCPtr<LLookTextDescriptor> text = ResolveText()) {
        mTextForegroundPart = text->GetPart()->GetVisualPart();
        if (!mLabelText) {
            mLabelText = new LFontText(WString(), nullptr);
        }
        // Wrapping changes where the text breaks, so lines and rectangles both go. The alignments
        // below only move finished lines, so there the lines are kept and just the rectangles are
        // dropped.
        if (wrap != mLabelText->wrap) {
            mLabelText->wrap = wrap;
            mLabelText->lines.Clear();
            mLabelText->lineRects.Clear();
        }
        const LookTextPlacement& placement = text->GetPlacement();
        if (placement.xAlignment != mLabelText->xAlignment) {
            mLabelText->xAlignment = placement.xAlignment;
            mLabelText->lineRects.Clear();
        }
        if (placement.yAlignment != mLabelText->yAlignment) {
            mLabelText->yAlignment = placement.yAlignment;
            mLabelText->lineRects.Clear();
        }
    } else {
        // A null label is what SetFont, SetText and DrawLabelText test to see that the look has no
        // label text.
        mLabelText = nullptr;
    }

    const ConstRCPtr<LDockedPart> client = ResolveClientPart();
    mClientPart = client && client->GetPart() ? client->GetPart()->GetVisualPart() : nullptr;

    const ConstRCPtr<LNonClientList> list = ResolveNonClientList();
    const std::uint32_t count = list ? list->GetCount() : 0;
    // SetSize fills only as many entries as these arrays hold, so they must have their new length
    // before it runs.
    mNonClientRects.SetCount(count);
    mNonClientParts.SetCount(count);

    // The size is set to zero so that SetSize does not take it as unchanged and return early. A
    // look that has no size yet stays at 0 x 0, and its non-client parts are filled in by the
    // first SetSize with another size.
    const std::int32_t width = mWidth;
    const std::int32_t height = mHeight;
    mWidth = 0;
    mHeight = 0;
    SetSize(width, height);
}

ConstRCPtr<LDockedPart> LLook::ResolveClientPart() const
{
    if (!mDescriptor) {
        return nullptr;
    }
    // The descriptor's own client part hides the base's one completely; the two are not merged.
    if (mDescriptor->GetClientPart()) {
        return mDescriptor->GetClientPart();
    }
    return mDescriptor->GetBase() ? mDescriptor->GetBase()->GetClientPart() : nullptr;
}

ConstRCPtr<LNonClientList> LLook::ResolveNonClientList() const
{
    if (!mDescriptor) {
        return nullptr;
    }
    const ConstRCPtr<LNonClientList>& own = mDescriptor->GetNonClientList();
    // The shared empty list stands for having no non-client parts and stops the search. A null
    // list means the descriptor says nothing, so the base is asked.
    if (own == LNonClientList::GetEmpty()) {
        return nullptr;
    }
    if (own) {
        return own;
    }
    return mDescriptor->GetBase() ? mDescriptor->GetBase()->GetNonClientList() : nullptr;
}

ConstRCPtr<LLookTextDescriptor> LLook::ResolveText() const
{
    if (!mDescriptor) {
        return nullptr;
    }
    ConstRCPtr<LLookTextDescriptor> text = mDescriptor->GetText();
    // As with the non-client list, the shared empty text stops the fallback to the base, and a
    // null text allows it.
    if (text == LLookTextDescriptor::GetEmpty()) {
        return nullptr;
    }
    if (!text && mDescriptor->GetBase()) {
        text = mDescriptor->GetBase()->GetText();
    }
    // Without a text part there is no colour to draw the label in: such a
    // look has no label text.
    return text && text->GetPart() ? text : nullptr;
}

std::int32_t LLook::Scaled(std::int32_t value) const
{
    // At scale 1.5 an offset of 3 becomes 4 and one of -3 becomes -4, since both are cut toward
    // zero.
    return TruncateToInt32(static_cast<float>(value) * mScale);
}

bool LLook::SetSize(std::int32_t width, std::int32_t height)
{
    // Bind and SetScale zero the stored size before calling, as otherwise a new descriptor or
    // scale would not reach the rectangles.
    if (width == mWidth && height == mHeight) {
        return true;
    }
    mWidth = width;
    mHeight = height;
    // Widened so that adding offsets to the size cannot overflow 32 bits.
    const std::int64_t w = width;
    const std::int64_t h = height;

    mClientRect = {};
    if (const ConstRCPtr<LDockedPart> client = ResolveClientPart()) {
        const DockPlacement& placement = client->GetPlacement();
        // Far offsets are added to the look's size, so an inset is negative: width 200 with left
        // 10 and right -5 at scale 1 gives x 10 and width 185. The corner is limited first because
        // the room left for the size depends on it; a left offset of 250 gives x 200 and width 0.
        const std::int64_t x = Limit(Scaled(placement.offsetLeft), 0, w);
        const std::int64_t y = Limit(Scaled(placement.offsetTop), 0, h);
        const std::int64_t cw = Limit(w + Scaled(placement.offsetRight) - x, 0, w - x);
        const std::int64_t ch = Limit(h + Scaled(placement.offsetBottom) - y, 0, h - y);
        mClientRect = {Saturate(x), Saturate(y), Saturate(cw), Saturate(ch)};
    }

    const ConstRCPtr<LNonClientList> list = ResolveNonClientList();
    const std::uint32_t count = std::min(mNonClientParts.GetCount(), list ? list->GetCount() : 0u);
    for (std::uint32_t i = 0; i < count; ++i) {
        const ConstRCPtr<LDockedPart>& docked = list->GetAt(i);
        const ConstRCPtr<LVisualPartDescriptor>& part = docked->GetPart();
        const DockPlacement& placement = docked->GetPlacement();
        // A width or height in the placement takes precedence over the part's own, and either is
        // scaled. With neither a placement value nor a part, the length is 0.
        const std::int64_t partWidth = Scaled(placement.width ? *placement.width : (part ? part->GetWidth() : 0));
        const std::int64_t partHeight = Scaled(placement.height ? *placement.height : (part ? part->GetHeight() : 0));
        const std::int64_t l = Scaled(placement.offsetLeft);
        const std::int64_t t = Scaled(placement.offsetTop);
        const std::int64_t r = w + Scaled(placement.offsetRight);
        const std::int64_t b = h + Scaled(placement.offsetBottom);

        // The edge bits are 1 left, 2 top, 4 right and 8 bottom. A value of 7 spans the full width
        // between the offsets and hangs from the top at the part's height.
        const auto [left, right] = DockedSpan(placement.edges & 1, placement.edges & 4, l, r, w, partWidth);
        const auto [top, bottom] = DockedSpan(placement.edges & 2, placement.edges & 8, t, b, h, partHeight);
        *mNonClientRects.GetAt(i) = FromEdges(left, top, right, bottom);
        *mNonClientParts.GetAt(i) = part ? part->GetVisualPart() : nullptr;
    }

    if (mLabelText) {
        const RectFloat box = GetTextRect(static_cast<float>(width), static_cast<float>(height));
        const std::int32_t boxWidth = ToLongCoordinate(static_cast<double>(box.width));
        const std::int32_t boxHeight = ToLongCoordinate(static_cast<double>(box.height));
        // Only a change of the box's size drops the lines. A box that merely moves keeps them, as
        // its place is held apart in the text origin.
        if (boxWidth != mLabelText->boxWidth || boxHeight != mLabelText->boxHeight) {
            mLabelText->boxWidth = boxWidth;
            mLabelText->boxHeight = boxHeight;
            mLabelText->lines.Clear();
            mLabelText->lineRects.Clear();
        }
        mTextOrigin = {TruncateToInt32(box.x), TruncateToInt32(box.y)};
    }

    mStencil = nullptr;
    return true;
}

ZEKRESULT LLook::SetScale(float scale)
{
    if (scale == mScale) {
        return S_FALSE;
    }
    mScale = scale;
    // A look without size has nothing to lay out; the stored scale takes effect with the next
    // SetSize.
    if (mWidth == 0 && mHeight == 0) {
        return S_OK;
    }
    const std::int32_t width = mWidth;
    const std::int32_t height = mHeight;
    mWidth = 0;
    mHeight = 0;
    SetSize(width, height);
    return S_OK;
}

bool LLook::SetFont(const ConstRCPtr<LFont>& font)
{
    if (!mLabelText) {
        return true;
    }
    // This is a reference to the label's own font field, so the comparison must be finished before
    // the field is assigned below.
    const ConstRCPtr<LFont>& old = mLabelText->font;
    bool changed = static_cast<bool>(old) != static_cast<bool>(font);
    if (old && font) {
        // Fonts are compared by value, so an equal font in another object keeps the finished
        // lines.
        changed = old->GetFamily() != font->GetFamily() || !(old->GetSize() == font->GetSize()) ||
                  old->GetStyle() != font->GetStyle();
    }
    if (changed) {
        mLabelText->lines.Clear();
        mLabelText->lineRects.Clear();
    }
    if (old.Get() != font.Get()) {
        mLabelText->font = font;
    }
    return changed;
}

ZEKRESULT LLook::SetText(const WString& text)
{
    if (!mLabelText) {
        return S_FALSE;
    }
    if (mLabelText->text == text) {
        return S_OK;
    }
    mLabelText->text = text;
    // The stored lines belong to the old text and must not outlive it.
    mLabelText->lines.Clear();
    mLabelText->lineRects.Clear();
    return S_FALSE;
}

RectList LLook::EffectiveRegion(const RectList& region, const PointDouble& origin) const
{
    // An empty look region means no limit, not that nothing may be drawn.
    if (mLookRegion.IsEmpty()) {
        return region;
    }
    // Works on a copy, so the look region itself stays in look coordinates. With the origin at
    // (100, 50), a piece starting at (0, 0) moves to (100, 50) before it is cut to the region.
    RectList effective = mLookRegion;
    effective.Offset(TruncateToInt32(origin.x), TruncateToInt32(origin.y));
    effective.Intersect(region);
    effective.Normalize();
    return effective;
}

void LLook::ForEachRegionRect(const RCPtr<LRenderer>& renderer, const RectList& region, const RectLong& target,
                              const RectDouble* bounds, const ConstRCPtr<LStencil>& stencil,
                              const std::function<void(const RectDouble& target)>& draw) const
{
    const LRenderContextInfo* context = renderer ? renderer->GetCurrentContext() : nullptr;
    if (!context) {
        return; // outside a frame nothing can be drawn
    }
    // Copied before the first PushClip, so all region rectangles are converted with the same
    // origin.
    const PointDouble origin = context->state.origin;
    const RectDouble t = target.ToRectDouble();
    const RectList effective = EffectiveRegion(region, origin);
    for (const RectList::Rect& r : effective) {
        // Takes the rectangle from root-window to look coordinates. With origin x 100, a rectangle
        // from 90 to 160 becomes -10 to 60, and a target from 0 to 40 leaves the piece 0 to 40.
        // The extent is subtracted as double so that it cannot overflow.
        const double left = r.left - origin.x;
        const double top = r.top - origin.y;
        const double right = left + (static_cast<double>(r.right) - r.left);
        const double bottom = top + (static_cast<double>(r.bottom) - r.top);
        const double x0 = std::max(left, t.x);
        const double y0 = std::max(top, t.y);
        const double x1 = std::min(right, t.x + t.width);
        const double y1 = std::min(bottom, t.y + t.height);
        // Written as a negated test so that not-a-number is skipped too, along with empty and
        // negative pieces.
        if (!(x1 - x0 > kMinimumExtent && y1 - y0 > kMinimumExtent)) {
            continue;
        }
        const RectDouble& clip = renderer->GetCurrentContext()->state.clipRect;
        // The comparisons are strict: a piece that only touches the clip's edge is skipped.
        if (!(x0 < clip.x + clip.width && y0 < clip.y + clip.height && clip.x < x1 && clip.y < y1)) {
            continue;
        }
        // The piece limits what is painted, but draw still receives the whole target. A target cut
        // by three region rectangles is therefore drawn up to three times at full size, each time
        // showing another piece.
        renderer->PushClip(bounds ? *bounds : t, {x0, y0, x1 - x0, y1 - y0}, stencil, true);
        // The callback can throw, as DrawLabelText does for unsupported fills. The clip must be
        // popped then as well, or the renderer's state stack would stay unbalanced.
        try {
            draw(t);
        } catch (...) {
            renderer->PopState();
            throw;
        }
        renderer->PopState();
    }
}

ZEKRESULT LLook::DrawNonClient(const RCPtr<LRenderer>& renderer, const RectList& region)
{
    ZEKRESULT result = S_OK;
    const std::uint32_t count = std::min(mNonClientParts.GetCount(), mNonClientRects.GetCount());
    for (std::uint32_t i = 0; i < count; ++i) {
        const ConstRCPtr<LVisualPart>& part = *mNonClientParts.GetAt(i);
        if (!part) {
            continue;
        }
        ForEachRegionRect(renderer, region, *mNonClientRects.GetAt(i), nullptr, nullptr, [&](const RectDouble& t) {
            // One failing part marks the whole pass but does not stop it. Parts that no region
            // rectangle reaches are not drawn and do not affect the result.
            if (part->Draw(renderer, {ToPartCoordinate(t.width), ToPartCoordinate(t.height)}) != S_OK) {
                result = S_FALSE;
            }
        });
    }
    return result;
}

ZEKRESULT LLook::DrawClient(const RCPtr<LRenderer>& renderer, const RectList& region)
{
    ZEKRESULT result = S_OK;
    ForEachRegionRect(renderer, region, mClientRect, nullptr, mStencil, [&](const RectDouble& t) {
        const PointFloat size(ToPartCoordinate(t.width), ToPartCoordinate(t.height));
        // The replace flag counts only while there is an override part, because removing a bitmap
        // override leaves the flag as it was. Testing the flag alone would hide the client part.
        if (mClientPart && !(mOverridePart && mOverrideReplacesClient)) {
            if (mClientPart->Draw(renderer, size) != S_OK) {
                result = S_FALSE;
            }
        }
        // Drawn after the client part so that it covers it.
        if (mOverridePart && mOverridePart->Draw(renderer, size) != S_OK) {
            result = S_FALSE;
        }
    });
    return result;
}

ZEKRESULT LLook::DrawLabelText(const RCPtr<LRenderer>& renderer, const RectList& region, const PointDouble& offset)
{
    if (!mLabelText) {
        return S_FALSE;
    }
    const RectLong box{mTextOrigin.x, mTextOrigin.y, mLabelText->boxWidth, mLabelText->boxHeight};
    // The label's clip leaves the origin where it is; the lines are placed
    // inside a second clip of the box itself.
    const RectDouble lookBounds{0, 0, static_cast<double>(mWidth), static_cast<double>(mHeight)};
    ForEachRegionRect(renderer, region, box, &lookBounds, mStencil, [&](const RectDouble& t) {
        const LVisualPart* part = mTextForegroundPart.Get();
        if (!part) {
            return;
        }
        // These checks run inside the callback, so an unsupported fill raises its error only when
        // some piece of the label is really to be drawn. A part with neither bitmap nor colorizer
        // draws nothing.
        if (part->GetBitmap()) {
            RaiseLabelError("Bitmap fill for text foreground part not yet implemented.");
        }
        const ConstRCPtr<LColorizer>& colorizer = part->GetColorizer();
        if (colorizer && colorizer->type != LColorizer::kSolid) {
            RaiseLabelError("Gradient fill for text foreground part not yet implemented.");
        }
        if (colorizer) {
            DrawLabelLines(renderer, t, offset);
        }
    });
    return S_OK;
}

void LLook::DrawLabelLines(const RCPtr<LRenderer>& renderer, const RectDouble& box, const PointDouble& offset) const
{
    renderer->PushClip(box, box, nullptr, true);
    try {
        const std::uint32_t laidOut = mLabelText->LayoutLines();
        // Held to the number of lines stored, so the loop cannot read past them.
        const std::uint32_t count = std::min(laidOut, mLabelText->lines.GetCount());
        // One point is enough, since the caller lets only solid colorizers through.
        const ColorT<float> color(mTextForegroundPart->GetColorAtPoint(PointLong(0, 0)));
        // A label without font has nothing to draw its lines with.
        for (std::uint32_t i = 0; i < count && mLabelText->font; ++i) {
            const RectFloat& r = *mLabelText->lineRects.GetAt(i);
            // Subtracting the offset scrolls the text: a line at x 4 with an offset of 10 is drawn
            // at -6 and cut by the box's clip.
            const PointLong position(ToLongCoordinate(static_cast<double>(r.x) - offset.x),
                                     ToLongCoordinate(static_cast<double>(r.y) - offset.y));
            renderer->DrawText(*mLabelText->lines.GetAt(i), mLabelText->font, position, color);
        }
    } catch (...) {
        renderer->PopState();
        throw;
    }
    renderer->PopState();
}

std::uint32_t LLook::GetColorAtPoint(const PointLong& point) const
{
    std::uint32_t color = LVisualPart::kNoColor;
    const std::uint32_t count = std::min(mNonClientParts.GetCount(), mNonClientRects.GetCount());
    // The loop ends at the first part that answers with more than kNoColor, so lower indexes take
    // precedence.
    for (std::uint32_t i = 0; i < count && color <= LVisualPart::kNoColor; ++i) {
        const ConstRCPtr<LVisualPart>& part = *mNonClientParts.GetAt(i);
        if (!part) {
            continue;
        }
        const RectLong& r = *mNonClientRects.GetAt(i);
        // The point is made relative to the part's corner: x 50 in a part starting at 40 becomes
        // 10. No bounds are tested here, so the part can be handed a point outside its size. The
        // subtraction is done as double to avoid overflow.
        color = part->GetColorAtPoint(PointFloat(ToPartCoordinate(static_cast<double>(point.x) - r.x),
                                                 ToPartCoordinate(static_cast<double>(point.y) - r.y)),
                                      PointFloat(ToPartCoordinate(r.width), ToPartCoordinate(r.height)));
    }
    if (color > LVisualPart::kNoColor) {
        return color;
    }

    const PointFloat local(ToPartCoordinate(static_cast<double>(point.x) - mClientRect.x),
                           ToPartCoordinate(static_cast<double>(point.y) - mClientRect.y));
    const PointFloat size(ToPartCoordinate(mClientRect.width), ToPartCoordinate(mClientRect.height));
    if (mOverridePart) {
        const std::uint32_t overrideColor = mOverridePart->GetColorAtPoint(local, size);
        // This is the lowest value with a non-zero top byte. Anything below it lets the client
        // part show through.
        if (overrideColor >= 0x1000000) {
            return overrideColor;
        }
    }
    return mClientPart ? mClientPart->GetColorAtPoint(local, size) : color;
}

RectFloat LLook::GetTextRect(float width, float height) const
{
    const ConstRCPtr<LLookTextDescriptor> text = ResolveText();
    if (!text) {
        return {0, 0, 0, 0};
    }
    const LookTextPlacement& p = text->GetPlacement();
    // Only the absolute offsets are scaled, as the width passed in is the final one. Relative 0 to
    // 1 with absolute 4 and -4, width 200 and scale 1.5 gives left 6, right 194 and a width of
    // 188. Ends that cross give a negative size, which is not corrected here.
    const float left = p.xRelStart * width + static_cast<float>(p.xAbsStart) * mScale;
    const float right = p.xRelEnd * width + static_cast<float>(p.xAbsEnd) * mScale;
    const float top = p.yRelStart * height + static_cast<float>(p.yAbsStart) * mScale;
    const float bottom = p.yRelEnd * height + static_cast<float>(p.yAbsEnd) * mScale;
    return {left, top, right - left, bottom - top};
}

PointFloat LLook::GetTextRelativeSize() const
{
    const ConstRCPtr<LLookTextDescriptor> text = ResolveText();
    if (!text) {
        return {0, 0};
    }
    const LookTextPlacement& p = text->GetPlacement();
    // Absolute offsets and scale do not enter: a box from 0.25 to 1 gives 0.75, however large its
    // margins are.
    return {p.xRelEnd - p.xRelStart, p.yRelEnd - p.yRelStart};
}

ZEKRESULT LLook::SetOverrideBitmap(const ConstRCPtr<LBitmap>& bitmap, std::int32_t resizeType, bool replacesClient)
{
    if (!bitmap) {
        const bool had = static_cast<bool>(mOverridePart);
        mOverridePart = nullptr;
        return had ? S_OK : S_FALSE;
    }
    const ConstRCPtr<LVisualPartDescriptor> descriptor =
        LVisualPartDescriptor::GetForBitmap(bitmap, resizeType, 1.0f, LImageLocation());
    mOverridePart = descriptor->GetVisualPart();
    // Flag and flag byte are set together here, the byte as plain 1 or 0; SetColorOverride keeps
    // the caller's byte.
    mOverrideReplacesClient = replacesClient;
    mOverrideFlags = replacesClient ? 1 : 0;
    return S_OK;
}

ZEKRESULT LLook::SetColorOverride(const LookColorSetting& setting)
{
    // Checked before the colorizer, so even a call meant to remove the override fails when its
    // mode is out of range.
    if (setting.mode < kResizeStretch || setting.mode > kResizeFit) {
        return E_INVALIDARG;
    }
    if (!setting.colorizer) {
        const bool had = static_cast<bool>(mOverridePart);
        mOverridePart = nullptr;
        mOverrideReplacesClient = false;
        mOverrideFlags = 0;
        return had ? S_OK : S_FALSE;
    }
    // The fill is made at the client size, so that the colour under a point
    // is the drawn one and a gradient (rendered once into a bitmap) has a size.
    const std::int32_t width = std::max(mClientRect.width, 1);
    const std::int32_t height = std::max(mClientRect.height, 1);
    // SetSize does not touch the override part, so the fill keeps the size it was made with until
    // an override is set again.
    const ConstRCPtr<LVisualPartDescriptor> descriptor = LVisualPartDescriptor::GetGeneratedForFill(
        setting.colorizer, width, height, setting.mode, 1.0f, LImageLocation());
    mOverridePart = descriptor->GetVisualPart();
    // Any non-zero byte replaces the client part: flags of 2 set this to true, while
    // GetOverrideFlags still returns 2.
    mOverrideReplacesClient = setting.flags != 0;
    mOverrideFlags = setting.flags;
    return S_OK;
}

} // namespace ZEK
