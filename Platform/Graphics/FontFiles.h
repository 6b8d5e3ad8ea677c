// The font files of the system and of the user as fontconfig lists them, and
// the naming tables of the faces inside a file, read through FreeType (which
// bounds every read by the file's size).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZEK::Platform::Fonts {

// The paths of the TrueType and OpenType font files and collections
// (".ttf", ".ttc", ".otf", ".otc") fontconfig knows, each once, sorted.
std::vector<std::string> ListFontFiles();

// One record of a face's naming table; text holds its bytes as stored.
struct NameRecord {
    std::uint16_t platform = 0;
    std::uint16_t encoding = 0;
    std::uint16_t language = 0;
    std::uint16_t nameId = 0;
    std::string text;
};

// The naming table of one face of a file (faceIndex counts from 0 within a
// collection).
struct FaceNames {
    std::int32_t faceIndex = 0;
    std::vector<NameRecord> names;
};

// The naming tables of every face in the file at path, in face order. False,
// with the reason in error, when FreeType cannot open the file or it holds
// no face with a naming table; faces without one are left out.
bool ReadFaceNames(const std::string& path, std::vector<FaceNames>& faces, std::string& error);

// The family names of the scalable faces fontconfig knows, UTF-8, as it
// lists them (every name of a face, in no particular order, repeats kept).
std::vector<std::string> ListFamilies();

// The family fontconfig draws for a family name (the name itself when it is
// installed, else its substitute, else the system's default family); empty
// when fontconfig finds nothing.
std::string MatchFamily(const std::string& family);

} // namespace ZEK::Platform::Fonts
