#include "Platform/Graphics/FontFiles.h"

#include "Platform/Graphics/FreeType.h"

#include FT_SFNT_NAMES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

namespace ZEK::Platform::Fonts {

std::vector<std::string> ListFontFiles()
{
    std::vector<std::string> paths;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) {
                continue;
            }
            std::string path(reinterpret_cast<const char*>(file));
            const std::size_t dot = path.rfind('.');
            std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
            for (char& c : extension) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "otc") {
                paths.push_back(std::move(path));
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

bool ReadFaceNames(const std::string& path, std::vector<FaceNames>& faces, std::string& error)
{
    faces.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0) {
            if (index == 0) {
                error = "FreeType cannot open the file";
                FT_Done_FreeType(library);
                return false;
            }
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
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name) {
            matched = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return matched;
}

} // namespace ZEK::Platform::Fonts
