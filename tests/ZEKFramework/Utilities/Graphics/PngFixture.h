// PNG images written by the tests themselves with libpng, a temporary folder
// to put them in, and the header surgery that makes damaged images.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZEK::TestPng {

// One image as libpng takes it: packed rows in the given colour type and bit
// depth (16-bit samples big-endian), optional palette and transparency chunk.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> paletteAlpha;
    bool hasColorKey = false;
    png_color_16 colorKey{};
};

// An 8-bit RGBA image of straight-alpha 0xAARRGGBB pixels, row by row.
inline Image FromArgb(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb)
{
    Image image;
    image.width = width;
    image.height = height;
    for (std::uint32_t v : argb) {
        image.rows.push_back(static_cast<std::uint8_t>(v >> 16));
        image.rows.push_back(static_cast<std::uint8_t>(v >> 8));
        image.rows.push_back(static_cast<std::uint8_t>(v));
        image.rows.push_back(static_cast<std::uint8_t>(v >> 24));
    }
    return image;
}

inline std::vector<std::uint8_t> Encode(const Image& image)
{
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    }
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()), nullptr);
    }
    if (image.hasColorKey) {
        png_set_tRNS(png, info, nullptr, 0, &image.colorKey);
    }
    png_write_info(png, info);
    const std::size_t rowBytes = image.rows.size() / image.height;
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.rows.data() + y * rowBytes);
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline void PutBigEndian(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Claims another size in the header (IHDR is the first chunk; its CRC is
// recomputed, so only the size check can refuse the image).
inline std::vector<std::uint8_t> WithHeaderSize(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                                std::uint32_t height)
{
    PutBigEndian(&bytes[16], width);
    PutBigEndian(&bytes[20], height);
    PutBigEndian(&bytes[29], Crc32(&bytes[12], 17));
    return bytes;
}

// The offset of the first chunk of the type, or 0.
inline std::size_t FindChunk(const std::vector<std::uint8_t>& bytes, const char* type)
{
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (std::memcmp(&bytes[at + 4], type, 4) == 0) {
            return at;
        }
        at += 12 + length;
    }
    return 0;
}

// A folder of its own below the system's temporary folder, removed with its
// contents on destruction.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zek-bitmaps-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            mPath = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!mPath.empty()) {
            std::filesystem::remove_all(mPath, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& GetPath() const { return mPath; }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::filesystem::path file = mPath / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path mPath;
};

} // namespace ZEK::TestPng
