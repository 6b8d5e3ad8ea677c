/*
 * Finds installed fonts through fontconfig and reads font files through FreeType. Listing and
 * matching ask fontconfig's current configuration and copy the strings out before its patterns are
 * destroyed. FreeType instead reads each file through a stream over an open descriptor, and that
 * stream owns the descriptor from the moment FreeType receives it. ReadFaceNames opens the faces
 * of a file one after another this way and copies their naming tables into plain records. No state
 * is kept between calls.
 */
#include "Platform/Graphics/FontFiles.h"

#include "Platform/Graphics/FreeType.h"

#include FT_SFNT_NAMES_H
#include <fontconfig/fontconfig.h>

#include "Platform/File.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace ZEK::Platform::Fonts {

namespace {

// FreeType's reads of a font file opened by OpenFontFace; a count of 0 is a
// seek, which succeeds (0) within the file.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0) {
        return offset <= stream->size ? 0 : 1;
    }
    const int descriptor = static_cast<int>(stream->descriptor.value);
    ssize_t read;
    do {
        // pread takes the offset with each call and leaves the descriptor's file position alone,
        // so no seek has to come first; a signal before any data arrives just repeats the read.
        read = ::pread(descriptor, buffer, count, static_cast<off_t>(offset));
    } while (read < 0 && errno == EINTR);
    // A failed read reports 0 bytes, which FreeType sees as fewer than it asked for.
    return read < 0 ? 0 : static_cast<unsigned long>(read);
}

// FreeType closes the stream when its face goes, or when the face cannot be
// opened: the file and the stream record go with it.
void CloseFontStream(FT_Stream stream)
{
    ::close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

// Calls visit with each scalable face fontconfig lists, holding object.
template <class Visit>
void ForEachScalableFace(const char* object, const Visit& visit)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(object, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            // The pattern and its strings belong to the set and die with it below, so visit must
            // copy what it keeps.
            visit(set->fonts[i]);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

} // namespace

FT_Error OpenFontFace(FT_Library library, const std::string& path, FT_Long index, FT_Face* face)
{
    *face = nullptr;
    int descriptor = -1;
    if (OpenRegularFile(path, descriptor) != OpenResult::Opened) {
        return FT_Err_Cannot_Open_Resource;
    }
    const std::int64_t length = GetFileLength(descriptor);
    // An empty file is refused, as is one whose length does not fit the unsigned long of the
    // stream's size, which can happen where long has 32 bits.
    if (length <= 0 || static_cast<std::uint64_t>(length) > ~0UL) {
        // No stream owns the descriptor yet, so it is closed by hand here.
        CloseFile(descriptor);
        return FT_Err_Cannot_Open_Stream;
    }
    auto* stream = new FT_StreamRec{};
    stream->descriptor.value = descriptor;
    stream->size = static_cast<unsigned long>(length);
    stream->read = &ReadFontStream;
    stream->close = &CloseFontStream;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    // From here the stream and descriptor are released through CloseFontStream, on failure too;
    // closing them here as well would release them twice.
    return FT_Open_Face(library, &arguments, index, face);
}

std::vector<std::string> ListFontFiles()
{
    std::vector<std::string> paths;
    ForEachScalableFace(FC_FILE, [&](FcPattern* face) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch || !file) {
            return;
        }
        std::string path(reinterpret_cast<const char*>(file));
        const std::size_t dot = path.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
        for (char& c : extension) {
            // The cast to unsigned char matters: tolower is undefined for negative values, which
            // bytes above 127 become where char is signed.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "otc") {
            paths.push_back(std::move(path));
        }
    });
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::vector<std::string> ListFamilies()
{
    std::vector<std::string> families;
    ForEachScalableFace(FC_FAMILY, [&](FcPattern* face) {
        FcChar8* family = nullptr;
        // A face can carry several family names, so values are read from 0 until fontconfig has no
        // more. The result is neither sorted nor freed of repeats.
        for (int n = 0; FcPatternGetString(face, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            if (family) {
                families.emplace_back(reinterpret_cast<const char*>(family));
            }
        }
    });
    return families;
}

bool ReadFaceNames(const std::string& path, std::vector<FaceNames>& faces, std::string& error)
{
    faces.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    // The real count is known only once face 0 is open: for a collection of 3 faces it goes from 1
    // to 3 in the first pass.
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        if (OpenFontFace(library, path, index, &face) != 0) {
            if (index == 0) {
                error = "FreeType cannot open the file";
                FT_Done_FreeType(library);
                return false;
            }
            // A later face that fails is skipped, so faces may hold indices 0 and 2 without 1; use
            // faceIndex, not the position in the vector.
            continue;
        }
        count = face->num_faces;
        if (FT_IS_SFNT(face)) {
            FaceNames names;
            names.faceIndex = static_cast<std::int32_t>(index);
            const FT_UInt records = FT_Get_Sfnt_Name_Count(face);
            for (FT_UInt i = 0; i < records; ++i) {
                FT_SfntName name;
                if (FT_Get_Sfnt_Name(face, i, &name) != 0) {
                    continue;
                }
                NameRecord record;
                record.platform = name.platform_id;
                record.encoding = name.encoding_id;
                record.language = name.language_id;
                record.nameId = name.name_id;
                // The bytes are not null-terminated and stay in the encoding given by platform and
                // encoding, hence the explicit length. They belong to the face, so they are copied
                // before FT_Done_Face.
                record.text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
                names.names.push_back(std::move(record));
            }
            faces.push_back(std::move(names));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (faces.empty()) {
        error = "the file holds no face with a naming table";
        return false;
    }
    return true;
}

std::string MatchFamily(const std::string& family)
{
    std::string matched;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must precede FcFontMatch: the first applies the configured aliases and
    // rules, the second fills in defaults for properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* name = nullptr;
        // The match is the closest font, so this name can differ from the requested family; the
        // result stays empty only when no font or name is found.
        if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name) {
            matched = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return matched;
}

} // namespace ZEK::Platform::Fonts
