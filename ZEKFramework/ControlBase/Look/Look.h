// One run-time appearance of a control, made from a look descriptor of the
// skin: a client part filling the control's inner rectangle, the non-client
// parts docked around it, and a label text placed by relative and absolute
// offsets. The control tells the look its size, scale, font and text, has it
// draw in three passes (client, non-client, label) and asks it which colour
// lies under a point. The look turns the descriptor's values into rectangles
// for the current size and scale, and draws its visual parts and text lines
// through the renderer.
#pragma once

#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Renderer/FontText.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/RectList.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <functional>

namespace ZEK {

class LBitmap;
class LColorizer;
class LFont;
class LRenderer;
class LStencil;

// A colour override of a look: a colorizer (empty: no override), the resize
// type its fill is drawn with (0 to 3), and a flag byte whose non-zero value
// makes the fill replace the client part instead of covering it.
struct LookColorSetting {
    ConstRCPtr<LColorizer> colorizer;
    std::int32_t mode = kResizeStretch;
    std::uint8_t flags = 0;
};

class LLook : public virtual LRefCountedObject {
public:
    // A look of descriptor. With a label (a look-text descriptor with a text
    // part), the label gets the wrap flag and the descriptor's alignments.
    // Passes on the errors of making the visual parts.
    static RCPtr<LLook> Create(const ConstRCPtr<LLookDescriptor>& descriptor, bool wrap);

    LLook(const LLook&) = delete;
    LLook& operator=(const LLook&) = delete;
    ~LLook() override;

    // Lays the look out for the size at the current scale: the client
    // rectangle (kept inside the look), the non-client rectangles (not
    // limited to the look) and the label box. An unchanged size does nothing.
    // Always true.
    bool SetSize(std::int32_t width, std::int32_t height);
    // 1 when the scale is unchanged; else stores it, lays the look out again
    // when it has a size, and returns 0.
    ZEKRESULT SetScale(float scale);
    // Whether the label's font changed (family, size or style); true without
    // a label. Another font object is stored even when equal.
    bool SetFont(const ConstRCPtr<LFont>& font);
    // 0 when the text is unchanged, else 1 (1 also without a label).
    ZEKRESULT SetText(const WString& text);

    // The three drawing passes. The region is in root-window coordinates; only
    // its rectangles that meet the drawn rectangle and the current clip are
    // drawn, each in a clip of its own. 1 when a visual part's Draw returned
    // a value other than 0, else 0.
    virtual ZEKRESULT DrawNonClient(const RCPtr<LRenderer>& renderer, const RectList& region);
    virtual ZEKRESULT DrawClient(const RCPtr<LRenderer>& renderer, const RectList& region);
    // Draws the label's lines in the colour of the text part, moved by minus
    // offset. 1 without a label, else 0. A text part that holds a bitmap, or
    // has a gradient colorizer, raises "Domain Error".
    virtual ZEKRESULT DrawLabelText(const RCPtr<LRenderer>& renderer, const RectList& region,
                                    const PointDouble& offset);

    // The colour under point (look coordinates): the first non-client part
    // with colour there, else the override part's colour when it has one,
    // else the client part's colour (possibly fully transparent). The label
    // is not consulted.
    std::uint32_t GetColorAtPoint(const PointLong& point) const;
    // The label box for a look of that size, unrounded; (0, 0, 0, 0) for a
    // look without label.
    RectFloat GetTextRect(float width, float height) const;
    // The label box's width and height as factors of the look's size.
    PointFloat GetTextRelativeSize() const;

    // Sets the override part, drawn over the client rectangle (instead of the
    // client part when replacesClient), to the visual part kept by the part
    // descriptor of bitmap. An empty bitmap removes it: 1 when there was none,
    // else 0. Returns 0 otherwise.
    ZEKRESULT SetOverrideBitmap(const ConstRCPtr<LBitmap>& bitmap, std::int32_t resizeType, bool replacesClient);
    // Sets the override part to the part kept by the fill descriptor made
    // from the setting's colorizer (its mode as resize type, alpha modifier
    // 1, a generated name, the client rectangle's size but at least 1 x 1),
    // and keeps the flag byte: 0. Without a
    // colorizer the override part is removed: 1 when there was none, else 0.
    // E_INVALIDARG, changing nothing, for a mode outside 0 to 3.
    ZEKRESULT SetColorOverride(const LookColorSetting& setting);
    std::uint8_t GetOverrideFlags() const { return mOverrideFlags; }

    const ConstRCPtr<LLookDescriptor>& GetDescriptor() const { return mDescriptor; }
    PointLong GetSize() const { return {mWidth, mHeight}; }
    float GetScale() const { return mScale; }
    const RectLong& GetClientRect() const { return mClientRect; }
    const Array<RectLong>& GetNonClientRects() const { return mNonClientRects; }
    const ConstRCPtrArray<LVisualPart, 1, 0>& GetNonClientParts() const { return mNonClientParts; }
    const ConstRCPtr<LVisualPart>& GetClientPart() const { return mClientPart; }
    const ConstRCPtr<LVisualPart>& GetOverridePart() const { return mOverridePart; }
    bool GetOverrideReplacesClient() const { return mOverrideReplacesClient; }
    const ConstRCPtr<LVisualPart>& GetTextForegroundPart() const { return mTextForegroundPart; }
    // The label; null for a look without label text.
    const RCPtr<LFontText>& GetLabelText() const { return mLabelText; }
    // The left and top of the label box.
    PointLong GetTextOrigin() const { return mTextOrigin; }
    // When not empty, drawing is limited to it (look coordinates). The owning
    // control fills and empties it.
    RectList& GetLookRegion() { return mLookRegion; }
    const RectList& GetLookRegion() const { return mLookRegion; }

private:
    LLook() = default;

    // Binds the look to descriptor: text part, label (with the wrap flag),
    // client part and the number of non-client parts; lays out again at the
    // size it had.
    void Bind(const ConstRCPtr<LLookDescriptor>& descriptor, bool wrap);
    // The descriptor's values, with the base descriptor's where the
    // descriptor has none. ResolveText is null for a look without label text.
    ConstRCPtr<LDockedPart> ResolveClientPart() const;
    ConstRCPtr<LNonClientList> ResolveNonClientList() const;
    ConstRCPtr<LLookTextDescriptor> ResolveText() const;
    // An offset or size times the scale, truncated toward zero.
    std::int32_t Scaled(std::int32_t value) const;
    // The region the look draws in: the look region moved by the origin and
    // cut to region, or region itself.
    RectList EffectiveRegion(const RectList& region, const PointDouble& origin) const;
    // Calls draw inside a clip of each region rectangle that meets target and
    // the current clip; the clip's bounds are target, or bounds when given.
    void ForEachRegionRect(const RCPtr<LRenderer>& renderer, const RectList& region, const RectLong& target,
                           const RectDouble* bounds, const ConstRCPtr<LStencil>& stencil,
                           const std::function<void(const RectDouble& target)>& draw) const;
    void DrawLabelLines(const RCPtr<LRenderer>& renderer, const RectDouble& box, const PointDouble& offset) const;

    ConstRCPtr<LLookDescriptor> mDescriptor;
    ConstRCPtr<LVisualPart> mTextForegroundPart;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    RectLong mClientRect;
    Array<RectLong> mNonClientRects;
    ConstRCPtrArray<LVisualPart, 1, 0> mNonClientParts;
    ConstRCPtr<LVisualPart> mClientPart;
    ConstRCPtr<LVisualPart> mOverridePart;
    bool mOverrideReplacesClient = false;
    std::uint8_t mOverrideFlags = 0;
    // Handed to PushClip for the client part and the label; always empty, so
    // a look never installs a stencil.
    ConstRCPtr<LStencil> mStencil;
    RCPtr<LFontText> mLabelText;
    PointLong mTextOrigin;
    RectList mLookRegion;
    float mScale = 1.0f;
};

using LookRCPtr = RCPtr<LLook>;
using ConstLookRCPtr = ConstRCPtr<LLook>;

} // namespace ZEK
