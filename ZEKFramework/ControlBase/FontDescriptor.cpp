/*
 * Implements a font description as a plain set of values that can be copied, compared, ordered and
 * written as text. Clone, IsEqual, IsLess and ToString each list the fields by hand, so a new
 * field has to be added to all four. IsEqual and IsLess must also treat the fields alike, so that
 * two descriptors are equal exactly when neither is less than the other.
 */
#include "ZEKFramework/ControlBase/FontDescriptor.h"

namespace ZEK {

LFontDescriptor::LFontDescriptor() = default;

LFontDescriptor::~LFontDescriptor() = default;

ConstRCPtr<LFontDescriptor> LFontDescriptor::Create()
{
    return ConstRCPtr<LFontDescriptor>(new LFontDescriptor());
}

ConstRCPtr<LFontDescriptor> LFontDescriptor::Clone() const
{
    // Held through a non-const pointer so that the fields can be filled in; the caller receives it
    // as const.
    const RCPtr<LFontDescriptor> clone(new LFontDescriptor());
    clone->family = family;
    clone->style = style;
    clone->size = size;
    clone->sizeIsRelative = sizeIsRelative;
    clone->textDecoration = textDecoration;
    clone->xOverflow = xOverflow;
    clone->yOverflow = yOverflow;
    return clone;
}

const ConstRCPtr<LFontDescriptor>& LFontDescriptor::GetDefault()
{
    // Created on the first call and shared by all later ones, so callers get a reference to the
    // same pointer each time.
    static const ConstRCPtr<LFontDescriptor> defaultFont = Create();
    return defaultFont;
}

bool LFontDescriptor::IsEqual(const ConstRCPtr<LFontDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    return family.IsEqual(other->family) && style == other->style && size == other->size &&
           (size == 0.0f || sizeIsRelative == other->sizeIsRelative) && textDecoration.IsEqual(other->textDecoration) &&
           xOverflow == other->xOverflow && yOverflow == other->yOverflow;
}

bool LFontDescriptor::IsLess(const ConstRCPtr<LFontDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (!family.IsEqual(other->family)) {
        return family < other->family;
    }
    if (style != other->style) {
        return style < other->style;
    }
    if (size != other->size) {
        return size < other->size;
    }
    // At size 0 the relative flag has no effect, so it is passed over here just as in IsEqual.
    // Otherwise an absolute size sorts before an equal relative one.
    if (size != 0.0f && sizeIsRelative != other->sizeIsRelative) {
        return !sizeIsRelative;
    }
    if (!textDecoration.IsEqual(other->textDecoration)) {
        return textDecoration < other->textDecoration;
    }
    if (xOverflow != other->xOverflow) {
        return xOverflow < other->xOverflow;
    }
    return yOverflow < other->yOverflow;
}

WString LFontDescriptor::ToString() const
{
    // Family "F", style 1 and size 12 with the rest unset give "F:1:12:0::-1:-1".
    return WString::Format(u"%s:%d:%.20g:%d:%s:%d:%d", family.GetString(), static_cast<int>(style),
                           static_cast<double>(size), sizeIsRelative ? 1 : 0, textDecoration.GetString(),
                           static_cast<int>(xOverflow), static_cast<int>(yOverflow));
}

} // namespace ZEK
