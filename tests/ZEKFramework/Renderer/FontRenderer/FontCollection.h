// Font files for the text tests: the machine's DejaVu and Liberation fonts
// (scripts/setup.sh installs them) and collections made of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZEK::Testing {

inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
inline const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t ReadBig32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

inline void WriteBig32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>(v >> (24 - 8 * i));
    }
}

// A collection of the fonts: a "ttcf" header, then each font whole, its
// table offsets moved by where it now starts.
inline std::string MakeCollection(const std::vector<std::string>& fonts)
{
    std::string out(12 + 4 * fonts.size(), '\0');
    out.replace(0, 4, "ttcf");
    WriteBig32(out, 4, 0x00010000);
    WriteBig32(out, 8, static_cast<std::uint32_t>(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        while (out.size() % 4 != 0) {
            out.push_back('\0');
        }
        const auto base = static_cast<std::uint32_t>(out.size());
        WriteBig32(out, 12 + 4 * i, base);
        std::string font = fonts[i];
        const std::uint32_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
        for (std::uint32_t t = 0; t < tables; ++t) {
            const std::size_t record = 12 + 16 * t;
            WriteBig32(font, record + 8, ReadBig32(font, record + 8) + base);
        }
        out += font;
    }
    return out;
}

} // namespace ZEK::Testing
