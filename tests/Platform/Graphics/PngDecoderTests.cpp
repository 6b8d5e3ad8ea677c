// PNG data whose chunks declare more bytes than the data holds, or whose
// header declares more pixels than an image may have, is refused before
// libpng allocates what they declare; sound data still decodes.
#include "Platform/Graphics/PngDecoder.h"
#include "Platform/Graphics/PngEncoder.h"
#include "ZEKFramework/Utilities/Graphics/PngFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZEK::Platform::Gdi {
namespace {

// A 1 x 1 opaque image as the encoder writes it: signature, IHDR, IDAT, IEND.
std::string SoundPng()
{
    const std::uint32_t pixel = 0xFF336699;
    const std::string path = std::string(::testing::TempDir()) + "png-decoder-" + std::to_string(::getpid()) + ".png";
    if (WritePng(reinterpret_cast<const std::uint8_t*>(&pixel), 4, 1, 1, path) != Status::Ok) {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

std::string BigEndian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// 78 bytes: the signature and IHDR of a sound file, then a chunk header that
// declares length bytes of the type, and 37 bytes of its data.
std::string DeclaringMoreThanItHolds(const char* type, std::uint32_t length)
{
    constexpr std::size_t kSignatureAndHeader = 8 + 25;
    return SoundPng().substr(0, kSignatureAndHeader) + BigEndian(length) + type + std::string(37, 'k');
}

// The sound file with a header that declares another size.
std::string DeclaringSize(const std::string& sound, std::uint32_t width, std::uint32_t height)
{
    const std::vector<std::uint8_t> bytes =
        ZEK::TestPng::WithHeaderSize(std::vector<std::uint8_t>(sound.begin(), sound.end()), width, height);
    return std::string(bytes.begin(), bytes.end());
}

// The resident memory of this process now, in kilobytes.
long ResidentKilobytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return -1;
    }
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

struct Decoded {
    int status = -1;
    // How far the decoding child's peak resident memory rose above this
    // process's memory when it started.
    long growthKilobytes = 0;
};

// Decodes in a child process, so that a decode that allocates what a chunk
// declares shows in the child's peak memory without burdening this process.
Decoded DecodeInChild(const std::string& bytes)
{
    Decoded result;
    const long before = ResidentKilobytes();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<std::uint8_t> pixels;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::_Exit(static_cast<int>(DecodePng(bytes.data(), bytes.size(), pixels, width, height)));
    }
    if (child < 0 || before < 0) {
        return result;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        return result;
    }
    result.status = WEXITSTATUS(status);
    result.growthKilobytes = usage.ru_maxrss - before;
    return result;
}

TEST(PngDecoder, DeclaredSizesBeyondTheDataOrTheLimitsAreRefusedWithoutAllocatingThem)
{
    const std::string sound = SoundPng();
    ASSERT_GT(sound.size(), 45u);
    constexpr std::size_t kIendBytes = 12;
    struct Case {
        const char* what;
        std::string bytes;
        Status expected;
    };
    const Case cases[] = {
        {"text chunk declaring 1.6 GB", DeclaringMoreThanItHolds("iTXt", 1600000000), Status::UnknownImageFormat},
        {"palette suggestion declaring 1.9 GB", DeclaringMoreThanItHolds("sPLT", 1900000000),
         Status::UnknownImageFormat},
        {"image data cut short", sound.substr(0, sound.size() - kIendBytes - 3), Status::UnknownImageFormat},
        {"header declaring 16384 x 4096 pixels", DeclaringSize(sound, 16384, 4096), Status::UnknownImageFormat},
        {"sound file", sound, Status::Ok},
        {"bytes after the end chunk", sound + std::string(1000, '\xFF'), Status::Ok},
    };
    // Far below what any refused chunk declares, far above what a small
    // image costs.
    constexpr long kMaxGrowthKilobytes = 256 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeInChild(c.bytes);
        EXPECT_EQ(decoded.status, static_cast<int>(c.expected));
        EXPECT_LT(decoded.growthKilobytes, kMaxGrowthKilobytes);
    }
}

} // namespace
} // namespace ZEK::Platform::Gdi
