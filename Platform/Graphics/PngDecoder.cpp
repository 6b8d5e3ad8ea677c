// PNG decoding over libpng. libpng reports errors by longjmp to the frame that
// called setjmp; only the two small functions below call setjmp, and they hold
// nothing with a destructor, so a jump can neither skip a destructor nor leak:
// the libpng structures and the pixel memory belong to the caller's frame.
#include "Platform/Graphics/PngDecoder.h"
#include "Platform/Graphics/GdiImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace ZEK::Platform::Gdi {

namespace {

// Limits for skin images: an ancillary chunk (text, palette suggestion,
// profile) may not make libpng allocate more than kMaxChunkBytes, and at most
// kMaxStoredChunks of them (text, suggested palettes, unknown chunks) are kept.
constexpr png_alloc_size_t kMaxChunkBytes = 1024 * 1024;
constexpr png_uint_32 kMaxStoredChunks = 64;

std::uint32_t ReadBigEndian32(const std::uint8_t* at)
{
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// True when no chunk, from the first after the signature up to IEND, declares
// more data (and its CRC) than the bytes that follow its header. libpng
// allocates and zeroes a chunk's declared length before it reads the data, so
// a file of a few bytes declaring gigabytes would cost that much memory and
// time before its truncation shows. Bytes after IEND, and a last chunk header
// cut short, are left to libpng.
bool ChunksFitTheData(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeaderBytes = 8;
    constexpr std::size_t kCrcBytes = 4;
    constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
    std::size_t offset = 8;
    while (size - offset >= kHeaderBytes) {
        const std::uint32_t length = ReadBigEndian32(data + offset);
        const bool end = std::memcmp(data + offset + 4, "IEND", 4) == 0;
        offset += kHeaderBytes;
        const std::size_t left = size - offset;
        if (length > kMaxChunkLength || left < kCrcBytes || length > left - kCrcBytes) {
            return false;
        }
        offset += length + kCrcBytes;
        if (end) {
            break;
        }
    }
    return true;
}

struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) {
        png_error(png, "truncated data");
    }
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// Errors end the decode silently; the caller reports a status.
void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Owns the libpng read structures of one decode.
class ReadStructs {
public:
    ReadStructs()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
        if (png) {
            info = png_create_info_struct(png);
        }
    }
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Reads the header and sets the transformations to 8-bit B, G, R, A. False
// when libpng reports an error (a bad signature, a size beyond the limits).
bool ReadHeader(png_structp png, png_infop info, std::uint32_t& width, std::uint32_t& height)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    png_set_chunk_cache_max(png, kMaxStoredChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);

    const png_byte colorType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    // Palettes, low bit depths and transparency chunks to 8-bit RGB(A).
    png_set_expand(png);
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!hasAlpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        return false;
    }
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

} // namespace

bool IsWithinDecodeLimits(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxDecodedSide && height <= kMaxDecodedSide &&
           width * height <= kMaxDecodedPixels;
}

bool ReadPngSize(const void* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    // The signature, then the header chunk: length 13, "IHDR", width, height.
    constexpr std::size_t kSizeEnd = 8 + 8 + 8;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!data || size < kSizeEnd || png_sig_cmp(bytes, 0, 8) != 0 || ReadBigEndian32(bytes + 8) != 13 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return false;
    }
    width = ReadBigEndian32(bytes + 16);
    height = ReadBigEndian32(bytes + 20);
    return true;
}

Status DecodePng(const void* data, std::size_t size, std::vector<std::uint8_t>& pixels, std::uint32_t& width,
                 std::uint32_t& height)
{
    pixels.clear();
    width = height = 0;
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0 ||
        !ChunksFitTheData(static_cast<const std::uint8_t*>(data), size)) {
        return Status::UnknownImageFormat;
    }
    // The size the header declares is refused before libpng reads anything.
    std::uint32_t declaredWidth = 0;
    std::uint32_t declaredHeight = 0;
    if (!ReadPngSize(data, size, declaredWidth, declaredHeight) ||
        !IsWithinDecodeLimits(declaredWidth, declaredHeight)) {
        return Status::UnknownImageFormat;
    }

    ReadStructs structs;
    if (!structs.png || !structs.info) {
        return Status::OutOfMemory;
    }
    MemoryReader reader{static_cast<const std::uint8_t*>(data), size, 0};
    png_set_read_fn(structs.png, &reader, &ReadFromMemory);

    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!ReadHeader(structs.png, structs.info, w, h)) {
        return Status::UnknownImageFormat;
    }
    if (!IsWithinDecodeLimits(w, h)) {
        return Status::UnknownImageFormat;
    }

    std::vector<std::uint8_t> decoded;
    std::vector<png_bytep> rows;
    try {
        decoded.resize(static_cast<std::size_t>(w) * h * 4);
        rows.resize(h);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        rows[y] = decoded.data() + static_cast<std::size_t>(y) * w * 4;
    }
    if (!ReadRows(structs.png, rows.data())) {
        return Status::UnknownImageFormat;
    }

    pixels.swap(decoded);
    width = w;
    height = h;
    return Status::Ok;
}

} // namespace ZEK::Platform::Gdi
