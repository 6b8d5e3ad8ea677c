// A frame written as PNG reads back with the same colours.
#include "Platform/Graphics/GdiImage.h"
#include "Platform/Graphics/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

// The process id in the name keeps test processes that run at the same time from writing to the
// same file.
std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name + "-" + std::to_string(::getpid()) + ".png";
}

TEST(PngEncoder, WritesWhatTheDecoderReadsBack)
{
    // 2 x 2 premultiplied: opaque red, opaque green, half-transparent blue, transparent.
    const std::uint32_t premultiplied[] = {0xFFFF0000, 0xFF00FF00, 0x80000080, 0x00000000};
    const std::string path = TempPath("png-encoder");
    // The arguments after the data are the stride, 8 bytes for two pixels of 4, then the width and
    // the height.
    ASSERT_EQ(WritePng(reinterpret_cast<const std::uint8_t*>(premultiplied), 8, 2, 2, path), Status::Ok);

    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::unique_ptr<Bitmap> bitmap;
    ASSERT_EQ(Bitmap::FromPngMemory(bytes.data(), bytes.size(), bitmap), Status::Ok);
    ASSERT_EQ(bitmap->GetWidth(), 2u);
    ARGB color = 0;
    bitmap->GetPixel(0, 0, color);
    EXPECT_EQ(color, 0xFFFF0000u);
    bitmap->GetPixel(1, 0, color);
    EXPECT_EQ(color, 0xFF00FF00u);
    // Blue stored as 0x80 under alpha 0x80 becomes 0x80 * 255 / 0x80 = 255 once the alpha is
    // divided out.
    bitmap->GetPixel(0, 1, color);
    EXPECT_EQ(color, 0x800000FFu) << "straight alpha in the file";
    // Only the alpha is compared, as a wholly transparent pixel has no colour to recover.
    bitmap->GetPixel(1, 1, color);
    EXPECT_EQ(color >> 24, 0u);
    std::remove(path.c_str());
}

TEST(PngEncoder, RefusesBadImagesAndUnwritablePaths)
{
    const std::uint32_t pixel = 0xFF000000;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pixel);
    // These images fail before the path matters: no data, a width of zero, and a stride of 2
    // bytes, too short for one pixel of 4. The last call passes a sound image, so its other status
    // comes from the path alone.
    EXPECT_EQ(WritePng(nullptr, 4, 1, 1, TempPath("none")), Status::InvalidParameter);
    EXPECT_EQ(WritePng(bytes, 4, 0, 1, TempPath("empty")), Status::InvalidParameter);
    EXPECT_EQ(WritePng(bytes, 2, 1, 1, TempPath("short")), Status::InvalidParameter);
    EXPECT_EQ(WritePng(bytes, 4, 1, 1, "/nonexistent-folder/x.png"), Status::GenericError);
}

} // namespace
} // namespace ZEK::Platform::Gdi
