/*
 * Implements the value type for a look's text: a placement, an optional visual part and a font,
 * all fixed at construction. Look bases use its comparisons as part of their registry order, and
 * its text form becomes part of the names generated for them. Comparison works on the placement
 * values themselves, while the text form encodes them as bytes, so a new placement field has to be
 * added to both paths.
 */
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"

#include "ZEKFramework/ControlBase/VisualPart/SortedRegistry.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <array>
#include <bit>
#include <cstddef>

namespace ZEK {

namespace {

// Ten values of 4 bytes each. The writers below do not check bounds, so another field needs a
// larger size here first.
constexpr std::size_t kPlacementBytes = 40;

// -1: mine orders before theirs; 1: it does not; 0: equal.
template <class V>
int CompareValue(V mine, V theirs)
{
    if (mine < theirs) {
        return -1;
    }
    return mine != theirs ? 1 : 0;
}

// The list order is the sort order, and the first difference wins: with equal xRelStart, an
// xAbsStart of 4 against 7 gives -1 whatever the other eight hold.
int ComparePlacement(const LookTextPlacement& a, const LookTextPlacement& b)
{
    const int orders[] = {
        CompareValue(a.xRelStart, b.xRelStart),   CompareValue(a.xAbsStart, b.xAbsStart),
        CompareValue(a.xRelEnd, b.xRelEnd),       CompareValue(a.xAbsEnd, b.xAbsEnd),
        CompareValue(a.xAlignment, b.xAlignment), CompareValue(a.yRelStart, b.yRelStart),
        CompareValue(a.yAbsStart, b.yAbsStart),   CompareValue(a.yRelEnd, b.yRelEnd),
        CompareValue(a.yAbsEnd, b.yAbsEnd),       CompareValue(a.yAlignment, b.yAlignment),
    };
    for (const int order : orders) {
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

template <class T>
bool EqualOrBothMissing(const ConstRCPtr<T>& mine, const ConstRCPtr<T>& theirs)
{
    if (!mine || !theirs) {
        return !mine && !theirs;
    }
    return mine->IsEqual(theirs);
}

// Shifting makes the result independent of the machine's byte order: 0x01020304 is written as 04
// 03 02 01. The position moves on by 4 for the next value.
void PutLittleEndian(std::array<unsigned char, kPlacementBytes>& bytes, std::size_t& at, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes[at++] = static_cast<unsigned char>(value >> shift);
    }
}

// Keeps the float's bit pattern; a numeric cast would cut 0.5 to 0. Here 0.5 is 0x3F000000 and is
// written as 00 00 00 3F.
void PutValue(std::array<unsigned char, kPlacementBytes>& bytes, std::size_t& at, float value)
{
    PutLittleEndian(bytes, at, std::bit_cast<std::uint32_t>(value));
}

void PutValue(std::array<unsigned char, kPlacementBytes>& bytes, std::size_t& at, std::int32_t value)
{
    PutLittleEndian(bytes, at, static_cast<std::uint32_t>(value));
}

// The ten values as 4 little-endian bytes each (IEEE single precision for the
// floats, two's complement for the integers), in field order.
std::array<unsigned char, kPlacementBytes> PlacementBytes(const LookTextPlacement& p)
{
    std::array<unsigned char, kPlacementBytes> bytes{};
    std::size_t at = 0;
    // The sequence is part of the text form, so reordering these calls would change the names
    // generated for looks.
    PutValue(bytes, at, p.xRelStart);
    PutValue(bytes, at, p.xAbsStart);
    PutValue(bytes, at, p.xRelEnd);
    PutValue(bytes, at, p.xAbsEnd);
    PutValue(bytes, at, p.xAlignment);
    PutValue(bytes, at, p.yRelStart);
    PutValue(bytes, at, p.yAbsStart);
    PutValue(bytes, at, p.yRelEnd);
    PutValue(bytes, at, p.yAbsEnd);
    PutValue(bytes, at, p.yAlignment);
    return bytes;
}

} // namespace

// Cloning the font keeps later changes to the caller's descriptor out of this one. The font is set
// even when null is passed, which lets ToString use it without a check.
LLookTextDescriptor::LLookTextDescriptor(const LookTextPlacement& placement,
                                         const ConstRCPtr<LVisualPartDescriptor>& part,
                                         const ConstRCPtr<LFontDescriptor>& font)
    : mPlacement(placement), mPart(part), mFont(font ? font->Clone() : LFontDescriptor::Create())
{
}

LLookTextDescriptor::~LLookTextDescriptor() = default;

ConstRCPtr<LLookTextDescriptor> LLookTextDescriptor::Create(const LookTextPlacement& placement,
                                                            const ConstRCPtr<LVisualPartDescriptor>& part,
                                                            const ConstRCPtr<LFontDescriptor>& font)
{
    return ConstRCPtr<LLookTextDescriptor>(new LLookTextDescriptor(placement, part, font));
}

// Created on the first call and then kept, so each call gives the same object.
const ConstRCPtr<LLookTextDescriptor>& LLookTextDescriptor::GetEmpty()
{
    static const ConstRCPtr<LLookTextDescriptor> empty = Create(LookTextPlacement(), nullptr, nullptr);
    return empty;
}

bool LLookTextDescriptor::IsEqual(const ConstRCPtr<LLookTextDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    return ComparePlacement(mPlacement, other->mPlacement) == 0 && EqualOrBothMissing(mPart, other->mPart) &&
           EqualOrBothMissing(mFont, other->mFont);
}

// Uses the same three values as IsEqual, each deciding only when those before it tie. Two equal
// descriptors are therefore not less in either direction.
bool LLookTextDescriptor::IsLess(const ConstRCPtr<LLookTextDescriptor>& other) const
{
    if (!other) {
        return false;
    }
    if (const int order = ComparePlacement(mPlacement, other->mPlacement); order != 0) {
        return order < 0;
    }
    if (const int order = CompareOptional(mPart, other->mPart); order != 0) {
        return order < 0;
    }
    return CompareOptional(mFont, other->mFont) < 0;
}

WString LLookTextDescriptor::ToString() const
{
    const std::array<unsigned char, kPlacementBytes> bytes = PlacementBytes(mPlacement);
    const WString placement(AString(1, bytes.data(), static_cast<std::uint32_t>(bytes.size())).GetString());
    // Every descriptor the skin readers make has a part; one without gets an
    // empty part name rather than failing.
    const WString partName = mPart ? mPart->GetName() : WString();
    // Joined rather than formatted: formatted texts are cut at 16383 characters.
    WString text = placement + WString(u":") + partName;
    // The default font is left out to keep the text short: placement P and part "Box" give
    // "P:Box", and another font adds ":" and its form. Without a part, the default font gives
    // "P:".
    if (!mFont->IsEqual(LFontDescriptor::GetDefault())) {
        text += WString(u":") + mFont->ToString();
    }
    return text;
}

} // namespace ZEK
