/*
 * Orders, prints and loads rectangles of skin images. Equality and order both compare names
 * without case and ignore the rectangle when the name is empty, so the two agree on which
 * locations are the same. IsSizeLess stands apart from the struct so that other sizes can use the
 * same order.
 */
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"

#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

namespace ZEK {

namespace {

// 32-bit sum with wrap-around, as the text form has always shown it.
std::int32_t WrappingSum(std::int32_t a, std::int32_t b)
{
    // Adding as unsigned avoids signed overflow, which is undefined: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

bool IsSizeLess(std::int32_t width, std::int32_t height, std::int32_t otherWidth, std::int32_t otherHeight)
{
    if (width == otherWidth && height == otherHeight) {
        return false;
    }
    // The product needs 64 bits, as 65536 by 65536 already exceeds 32. With equal areas the width
    // decides, so 2 by 6 comes before 3 by 4.
    const std::int64_t area = static_cast<std::int64_t>(width) * height;
    const std::int64_t otherArea = static_cast<std::int64_t>(otherWidth) * otherHeight;
    if (area != otherArea) {
        return area < otherArea;
    }
    if (width != otherWidth) {
        return width < otherWidth;
    }
    return height < otherHeight;
}

WString LImageLocation::ToString() const
{
    // Vertical values come first: x 10, y 20, width 30, height 40 gives ":20:10:60:40".
    return name + WString::Format(u":%d:%d:%d:%d", static_cast<int>(y), static_cast<int>(x),
                                  static_cast<int>(WrappingSum(y, height)), static_cast<int>(WrappingSum(x, width)));
}

bool LImageLocation::IsEqual(const LImageLocation& other) const
{
    if (name.Compare(other.name, false) != 0) {
        return false;
    }
    if (name.IsEmpty()) {
        return true;
    }
    return x == other.x && y == other.y && width == other.width && height == other.height;
}

bool LImageLocation::IsLess(const LImageLocation& other) const
{
    if (const int order = name.Compare(other.name, false); order != 0) {
        return order < 0;
    }
    if (name.IsEmpty()) {
        return false;
    }
    // IsSizeLess calls equal sizes not less, so position has to separate them here.
    if (width == other.width && height == other.height) {
        if (x != other.x) {
            return x < other.x;
        }
        return y < other.y;
    }
    return IsSizeLess(width, height, other.width, other.height);
}

ConstRCPtr<LBitmap> LImageLocation::LoadBitmap() const
{
    if (name.IsEmpty()) {
        return nullptr;
    }
    const ConstRCPtr<LBitmap> image = LBitmap::Load(name);
    if (!image) {
        return nullptr;
    }
    return image->CreateRegion(x, y, width, height);
}

} // namespace ZEK
