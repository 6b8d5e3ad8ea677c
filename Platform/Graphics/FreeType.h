// The FreeType declarations the OpenGL renderer's text back end uses: the
// library, faces, glyph loading and rendering, kerning, and the cache
// manager with its size lookup.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
