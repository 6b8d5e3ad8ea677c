// The text engine: text shaped, measured and drawn with PangoCairo. It lies
// in a module of its own, which the text layer opens the first time it needs
// text (usually on the thread that loads the fonts ahead), so that a start
// does not load and relocate the Pango libraries before its first frame, and
// a run that never lays out text never loads them at all.
//
// The module is looked for beside an installed program, in
// PREFIX/lib/<package>/ for PREFIX/bin/<program>, and, for a program run from
// the build tree, where the build made it.
#pragma once

#include "Platform/Graphics/GdiImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _FcConfig FcConfig;
typedef struct _cairo cairo_t;

namespace ZEK::Platform::Gdi {

// The layout of one text in one font: the text and the em size change, the
// family and the style stay.
class TextLayout {
public:
    virtual ~TextLayout() = default;
    virtual void SetPixelSize(float pixels) = 0;
    virtual void SetText(std::string_view utf8) = 0;
    // The logical extent in pixels of the text laid out from (0, 0).
    virtual RectF GetLogicalExtent() = 0;
    // The characters no face could draw.
    virtual std::int32_t CountUnknownGlyphs() = 0;
    // How far below the top of the layout its first line's baseline lies, in
    // pixels.
    virtual float GetBaseline() = 0;
    // Draws the text in the straight-alpha colour with the top left of its
    // layout at (x, y), leaving the context's state as it was and its path
    // empty.
    virtual void Draw(cairo_t* context, float x, float y, ARGB color) = 0;
};

// The faces of one fontconfig configuration, as the engine lays text out in
// them.
class TextFontMap {
public:
    virtual ~TextFontMap() = default;
    // A layout in the family with the style bits of Text.h (bold, italic,
    // underline, strikeout): anti-aliased in grey, unhinted, every glyph
    // advancing by whole pixels.
    virtual std::unique_ptr<TextLayout> CreateLayout(const std::string& family, std::int32_t style) = 0;
};

class TextEngine {
public:
    // The faces of the configuration (null: fontconfig's current one); null
    // when the engine cannot draw with FreeType faces. A configuration given
    // must outlive the map.
    virtual std::unique_ptr<TextFontMap> CreateFontMap(FcConfig* config) = 0;

protected:
    ~TextEngine() = default;
};

// The module's one exported function, by this name: the engine for this
// version of the interface, or null when the module is of another.
constexpr std::uint32_t kTextEngineVersion = 2;
constexpr const char* kTextEngineEntryName = "ZEKGetTextEngine";
using TextEngineEntry = TextEngine* (*)(std::uint32_t version);

// The places the module is looked for, in order.
std::vector<std::string> GetTextEngineCandidates();
// The engine of the module at path; null with the reason in error when the
// file cannot be opened or is no text engine of this version.
TextEngine* OpenTextEngine(const std::string& path, std::string& error);
// The engine of the first candidate that is one. When none is, it writes why
// to standard error and ends the process with the code
// SetTextEngineFailureExitCode gave (1 unless set): nothing can show text.
// Before it ends the process it hands the same text to the report
// SetTextEngineFailureReport gave, if any (a box the person sees).
TextEngine& RequireTextEngine(const std::vector<std::string>& candidates);
void SetTextEngineFailureExitCode(std::int32_t code);
// Called on the thread that first needed the engine; null: none.
using TextEngineFailureReport = void (*)(const std::string& message);
void SetTextEngineFailureReport(TextEngineFailureReport report);
// RequireTextEngine of the places the module is looked for, once per process.
TextEngine& GetTextEngine();

} // namespace ZEK::Platform::Gdi
