// Where and how a look draws its control's text: a text box placed inside the
// control by relative and absolute offsets on each axis, the alignment of the
// text in that box per axis, an optional visual part drawn behind the text and
// a font description.
#pragma once

#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

// The ten placement values, x axis first. On each axis the box runs from
// relStart * size + absStart to relEnd * size + absEnd; the alignment puts the
// text at the start of the box (0), at its end (1) or proportionally between.
struct LookTextPlacement {
    float xRelStart = 0;
    std::int32_t xAbsStart = 0;
    float xRelEnd = 0;
    std::int32_t xAbsEnd = 0;
    float xAlignment = 0;
    float yRelStart = 0;
    std::int32_t yAbsStart = 0;
    float yRelEnd = 0;
    std::int32_t yAbsEnd = 0;
    float yAlignment = 0;
};

class LLookTextDescriptor : public virtual LRefCountedObject {
public:
    // Keeps part (may be null) and holds a clone of font, or a new unset font
    // descriptor when font is null.
    LLookTextDescriptor(const LookTextPlacement& placement, const ConstRCPtr<LVisualPartDescriptor>& part,
                        const ConstRCPtr<LFontDescriptor>& font);
    LLookTextDescriptor(const LLookTextDescriptor&) = delete;
    LLookTextDescriptor& operator=(const LLookTextDescriptor&) = delete;
    ~LLookTextDescriptor() override;

    static ConstRCPtr<LLookTextDescriptor> Create(const LookTextPlacement& placement,
                                                  const ConstRCPtr<LVisualPartDescriptor>& part,
                                                  const ConstRCPtr<LFontDescriptor>& font);

    // The shared empty one: zero placement, no part, an unset font. A look
    // holding it has no label text.
    static const ConstRCPtr<LLookTextDescriptor>& GetEmpty();

    const LookTextPlacement& GetPlacement() const { return mPlacement; }
    // May be null.
    const ConstRCPtr<LVisualPartDescriptor>& GetPart() const { return mPart; }
    // Never null.
    const ConstRCPtr<LFontDescriptor>& GetFont() const { return mFont; }

    // Equal placement values, parts both null or equal, fonts equal. False for null.
    bool IsEqual(const ConstRCPtr<LLookTextDescriptor>& other) const;
    // Placement values in order, then part (null first), then font. False for null.
    bool IsLess(const ConstRCPtr<LLookTextDescriptor>& other) const;

    // The base64 text of the 40 little-endian placement bytes, ":" and the
    // part's name (empty without a part), then ":" and the font's text form
    // when the font differs from the unset font.
    WString ToString() const override;

private:
    const LookTextPlacement mPlacement;
    const ConstRCPtr<LVisualPartDescriptor> mPart;
    const ConstRCPtr<LFontDescriptor> mFont;
};

using LookTextDescriptorRCPtr = RCPtr<LLookTextDescriptor>;
using ConstLookTextDescriptorRCPtr = ConstRCPtr<LLookTextDescriptor>;

} // namespace ZEK
