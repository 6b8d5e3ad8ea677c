// Fonts and text of the GDI+-shaped graphics layer: font collections and
// families found through fontconfig, the design metrics of their faces read
// from the faces' own tables with FreeType, and text shaped, measured and
// drawn with PangoCairo through the text engine (TextEngine.h). A character
// that the chosen face lacks is drawn with another installed face that has it.
//
// Design metrics keep their GDI+ meanings: the em height is the head table's
// units per em; the cell ascent and descent are the OS/2 table's Windows
// ascent and descent (the hhea ascender and descender when a face has no OS/2
// table); the line spacing is the cell height plus the external leading that
// the hhea line gap leaves beyond it.
//
// Objects of this layer belong to one thread (the user-interface thread).
#pragma once

#include "Platform/Graphics/GdiImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _FcConfig FcConfig;

namespace ZEK::Platform::Gdi {

class Canvas;
class TextFontMap;
class TextLayout;

// Font style bits; they combine.
constexpr std::int32_t FontStyleRegular = 0;
constexpr std::int32_t FontStyleBold = 1;
constexpr std::int32_t FontStyleItalic = 2;
constexpr std::int32_t FontStyleUnderline = 4;
constexpr std::int32_t FontStyleStrikeout = 8;

// Units of a font's em size.
enum class Unit : std::int32_t { Pixel = 2, Point = 3 };

// Largest em size in pixels a font draws and measures; larger fonts are invalid.
constexpr float kMaxFontPixelSize = 16384.0f;

// A set of font faces that families are looked up in.
class FontCollection {
public:
    // The installed fonts, as fontconfig's configuration gives them (its
    // substitutions included). One object for the process. Waits for a load
    // StartLoadingInstalled began to end.
    static std::shared_ptr<FontCollection> GetInstalled();
    // Loads the installed fonts on a thread of its own, while the caller
    // goes on: the text engine, fontconfig's configuration and caches, then
    // the faces of each UTF-8 family name in regular and in bold at the pixel
    // size, measured and drawn once as text is. Text laid out afterwards
    // looks the same; it only finds this work done. Only the first call
    // starts a load.
    static void StartLoadingInstalled(std::vector<std::string> families, float pixelSize);
    // Just the faces of these font files; files that cannot be read are
    // skipped, so no readable file gives a collection without faces.
    static std::shared_ptr<FontCollection> FromFiles(const std::vector<std::string>& paths);

    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;
    ~FontCollection();

    // The full name of every face (its family name when it has none), UTF-8,
    // in fontconfig's order.
    std::vector<std::string> GetFullNames() const;
    // Whether every character of the text has a glyph in some face of the
    // collection.
    bool Covers(std::u16string_view text) const;

private:
    FontCollection(FcConfig* config, std::unique_ptr<TextFontMap> fontMap);
    // The installed collection, made on first use, without waiting for a load.
    static std::shared_ptr<FontCollection> Installed();
    // The load StartLoadingInstalled starts.
    static void LoadInstalled(std::vector<std::string> families, float pixelSize);

    friend class FontFamily;
    friend class Font;
    // Null for the installed fonts: fontconfig's current configuration.
    FcConfig* mConfig;
    std::unique_ptr<TextFontMap> mFontMap;
};

// The full names of the installed fonts (FontCollection::GetFullNames of the
// installed collection).
std::vector<std::string> GetInstalledFontFullNames();

// A font family: the family fontconfig chooses for a name.
class FontFamily {
public:
    // The family fontconfig finds for the UTF-8 name, its substitutions
    // included: "Arial" finds a metric-compatible face where one is
    // installed, and a name no face has gets fontconfig's default family.
    // Null for an empty name and when the collection has no face at all.
    static std::unique_ptr<FontFamily> Create(
        std::string_view name, std::shared_ptr<FontCollection> collection = FontCollection::GetInstalled());

    FontFamily(const FontFamily&) = delete;
    FontFamily& operator=(const FontFamily&) = delete;
    ~FontFamily();

    // The family found, UTF-8 (for "Arial" perhaps "Liberation Sans").
    const std::string& GetName() const { return mName; }

    // Design metrics, in font design units, of the family's face for the bold
    // and italic bits of the style; 0 when the face cannot be read.
    std::uint16_t GetEmHeight(std::int32_t style) const { return Metrics(style).emHeight; }
    std::uint16_t GetCellAscent(std::int32_t style) const { return Metrics(style).cellAscent; }
    std::uint16_t GetCellDescent(std::int32_t style) const { return Metrics(style).cellDescent; }
    std::uint16_t GetLineSpacing(std::int32_t style) const { return Metrics(style).lineSpacing; }

private:
    struct DesignMetrics {
        bool read = false;
        std::uint16_t emHeight = 0;
        std::uint16_t cellAscent = 0;
        std::uint16_t cellDescent = 0;
        std::uint16_t lineSpacing = 0;
    };

    FontFamily(std::string name, std::shared_ptr<FontCollection> collection);
    const DesignMetrics& Metrics(std::int32_t style) const;

    friend class Font;
    std::string mName;
    std::shared_ptr<FontCollection> mCollection;
    // Per bold and italic combination, read on first request.
    mutable std::array<DesignMetrics, 4> mMetrics;
};

// A font: a family at an em size in a unit with style bits. A point-unit
// font's em size is em size x DPI / 72 pixels at a given DPI; a pixel-unit
// font's is its em size at any DPI. Text is laid out without hinting, every
// glyph advancing by whole pixels, anti-aliased in grey.
class Font {
public:
    Font(const FontFamily& family, float emSize, std::int32_t style, Unit unit);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    float GetSize() const { return mEmSize; }
    std::int32_t GetStyle() const { return mStyle; }
    Unit GetUnit() const { return mUnit; }
    const std::string& GetFamilyName() const { return mFamilyName; }

    // False when the em size is not a positive number or at the DPI asked
    // for is above kMaxFontPixelSize pixels: such a font measures nothing
    // (empty extents, no unknown glyphs) and draws nothing.
    bool IsValid(float dpi) const;
    // The em size in pixels at the DPI.
    float GetPixelSize(float dpi) const;
    // The line spacing in pixels at the DPI (the family's line spacing scaled
    // from its em height to the pixel size); 0 for an invalid font.
    float GetHeight(float dpi) const;

    // The logical extent of the UTF-16 text laid out from (0, 0) at the DPI,
    // in pixels: spaces count, trailing ones too; line breaks start new lines.
    // Unpaired surrogates count as replacement characters.
    RectF MeasureString(std::u16string_view text, float dpi);
    // The number of characters of the text that no face of the collection
    // could draw (drawn as boxes).
    std::int32_t CountUnknownGlyphs(std::u16string_view text, float dpi);
    // How far below the top of the text's layout at the DPI its first line's
    // baseline lies, in pixels; 0 for an invalid font.
    float GetBaseline(std::u16string_view text, float dpi);
    // Draws the text in the straight-alpha colour with the top left of its
    // layout at (x, y) in the canvas's current coordinates, through its
    // current clip. Leaves the canvas's Cairo state as it was and its path
    // empty.
    void DrawString(Canvas& canvas, std::u16string_view text, float x, float y, ARGB color, float dpi);

private:
    // Lays the text out at the DPI's pixel size; false for an invalid font.
    bool Prepare(std::u16string_view text, float dpi);

    std::shared_ptr<FontCollection> mCollection;
    std::string mFamilyName;
    float mEmSize;
    std::int32_t mStyle;
    Unit mUnit;
    float mLineSpacingPerEm = 0.0f;
    std::unique_ptr<TextLayout> mLayout;
    // What the layout holds now: its pixel size (0 for none yet) and its text.
    float mLayoutPixelSize = 0.0f;
    std::u16string mLayoutText;
    bool mHasLayoutText = false;
    std::string mUtf8;
};

} // namespace ZEK::Platform::Gdi
