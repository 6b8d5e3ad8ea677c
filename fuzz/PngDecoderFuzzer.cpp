// Arbitrary bytes given to the PNG decoder. Besides crashes and sanitizer
// reports, a decode that succeeds must give a size within the limits and
// exactly four bytes per pixel.
#include "Platform/Graphics/PngDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ZEK::Platform::Gdi;
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (DecodePng(data, size, pixels, width, height) != Status::Ok) {
        return 0;
    }
    const std::uint64_t count = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide || count > kMaxDecodedPixels ||
        pixels.size() != count * 4) {
        std::fprintf(stderr, "decoded %u x %u into %zu bytes\n", width, height, pixels.size());
        std::abort();
    }
    return 0;
}
