// The FreeType declarations the OpenGL renderer's text back end uses: the
// library, faces, glyph loading and rendering, kerning, and the cache
// manager with its size lookup; and the one way the program opens a font file.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <string>

namespace ZEK::Platform::Fonts {

// Opens the face at index of the font file at path, as FT_New_Face does, but
// only a regular file and never waiting: a pipe or a device node named as a
// font file fails (FT_Err_Cannot_Open_Resource) where FreeType's own open
// would wait for a writer. FT_Done_Face closes the file.
FT_Error OpenFontFace(FT_Library library, const std::string& path, FT_Long index, FT_Face* face);

} // namespace ZEK::Platform::Fonts
