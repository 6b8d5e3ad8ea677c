/*
 * Finds fonts through fontconfig, reads their design metrics with FreeType, and measures and draws
 * text through an engine loaded at run time from a separate module. A FontCollection pairs a
 * fontconfig configuration with the engine's font map; a FontFamily is a name resolved in a
 * collection; a Font lays out text with both. Measuring and drawing pass through Font::Prepare,
 * which keeps one layout and updates only what changed. The installed collection is shared by the
 * process and can be loaded ahead on another thread, in which case GetInstalled waits for that
 * load. Without an engine the process ends.
 */
#include "Platform/Graphics/Text.h"

#include "Platform/Graphics/Canvas.h"
#include "Platform/Graphics/TextEngine.h"
#include "Platform/Process.h"
#include "Platform/Thread.h"
#include "Platform/WorkAhead.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace ZEK::Platform::Gdi {

namespace {

// One FreeType library for reading design metrics; faces are opened, read and
// closed at once.
class FreeTypeLibrary {
public:
    FreeTypeLibrary()
    {
        // A failed start leaves null, which Metrics checks before it opens a face.
        if (FT_Init_FreeType(&mLibrary) != 0) {
            mLibrary = nullptr;
        }
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    ~FreeTypeLibrary()
    {
        if (mLibrary) {
            FT_Done_FreeType(mLibrary);
        }
    }
    FT_Library Get() const { return mLibrary; }

private:
    FT_Library mLibrary = nullptr;
};

// Built at the first call and kept until the process exits.
FT_Library TheFreeTypeLibrary()
{
    static FreeTypeLibrary library;
    return library.Get();
}

struct FontPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FontPatternPtr = std::unique_ptr<FcPattern, FontPatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The face fontconfig chooses for the pattern, after the configuration's and
// the default substitutions; null when the configuration has no face.
FontPatternPtr MatchFace(FcConfig* config, FcPattern* pattern)
{
    // A null config means fontconfig's current configuration, here the installed fonts. Both
    // substitutions have to run before FcFontMatch, which expects a completed pattern.
    if (!FcConfigSubstitute(config, pattern, FcMatchPattern)) {
        return nullptr;
    }
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FontPatternPtr(FcFontMatch(config, pattern, &result));
}

// Every face of the configuration with the objects asked for.
FontSetPtr ListFaces(FcConfig* config, const char* first, const char* second)
{
    const FontPatternPtr pattern(FcPatternCreate());
    // The list ends at its first null, so a null second asks for the first object alone.
    FcObjectSet* objects = FcObjectSetBuild(first, second, static_cast<char*>(nullptr));
    if (!pattern || !objects) {
        if (objects) {
            FcObjectSetDestroy(objects);
        }
        return nullptr;
    }
    // The empty pattern places no condition on a face, so it matches all of them.
    FontSetPtr set(FcFontList(config, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    return set;
}

std::uint16_t HeldToUnsigned16(long value)
{
    // Clamps instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
    return static_cast<std::uint16_t>(std::clamp<long>(value, 0, 65535));
}

// Calls each(c) for every character of the UTF-16 text up to its first
// zero; an unpaired surrogate is U+FFFD.
template <class Each>
void ForEachCharacter(std::u16string_view text, Each&& each)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == 0) {
            break;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Advancing i here
            // consumes the second half, so the loop does not see it again as an unpaired
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        each(c);
    }
}

// Appends the UTF-8 form of the UTF-16 text up to its first zero; an unpaired
// surrogate becomes U+FFFD.
void AppendUtf8(std::u16string_view text, std::string& out)
{
    ForEachCharacter(text, [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes, the lead byte taking the top four bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    });
}

// Both settings are read only when no engine can be loaded, so they have to be set before the
// first use of text to have an effect.
std::atomic<std::int32_t> gTextEngineFailureExitCode{1};
std::atomic<TextEngineFailureReport> gTextEngineFailureReport{nullptr};

} // namespace

// The text engine module

std::vector<std::string> GetTextEngineCandidates()
{
    // The order is the order of preference: RequireTextEngine takes the first candidate that
    // loads.
    std::vector<std::string> candidates;
    const std::string folder = GetExecutableFolder();
    if (!folder.empty()) {
        candidates.push_back(folder + "/" ZEK_TEXT_ENGINE_FROM_PROGRAM);
    }
    // A program of the build tree finds the module where the build made it;
    // an installed one never looks there.
    std::error_code failed;
    const std::string buildFolder = std::filesystem::weakly_canonical(ZEK_BUILD_FOLDER, failed).string() + "/";
    // The slash added to the folder keeps a sibling from matching: /src/build/ is a prefix of
    // /src/build/bin/app but not of /src/build2/app.
    if (!failed && GetExecutablePath().starts_with(buildFolder)) {
        candidates.push_back(ZEK_TEXT_ENGINE_IN_BUILD);
    }
    return candidates;
}

TextEngine* OpenTextEngine(const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps the module's symbols from resolving references in modules loaded later.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        error = reason ? reason : path + ": cannot be opened";
        return nullptr;
    }
    const auto entry = reinterpret_cast<TextEngineEntry>(dlsym(module, kTextEngineEntryName));
    // The entry point receives the version this program was built for; a null answer is reported
    // as a version mismatch, a missing symbol as a file of another kind.
    TextEngine* engine = entry ? entry(kTextEngineVersion) : nullptr;
    if (!engine) {
        error = path + (entry ? ": a text engine of another version" : ": not a text engine");
        dlclose(module);
    }
    // An engine's module stays loaded until the process ends.
    return engine;
}

// Returns the first engine that opens. If none does, it gathers one reason per candidate, writes
// them to stderr, passes the same message to the registered report and ends the process, so
// callers need no failure path.
TextEngine& RequireTextEngine(const std::vector<std::string>& candidates)
{
    std::string reasons;
    for (const std::string& path : candidates) {
        std::string error;
        if (TextEngine* engine = OpenTextEngine(path, error)) {
            return *engine;
        }
        reasons += "\n  " + error;
    }
    const std::string message = "The text engine (" ZEK_TEXT_ENGINE_FILE
                                ") could not be loaded, so no text can be shown:" +
                                (reasons.empty() ? std::string("\n  no place to look for it") : reasons) + "\n";
    std::fputs(message.c_str(), stderr);
    // Flushed before the report runs, so the message is out even if the report does not return.
    std::fflush(stderr);
    if (const TextEngineFailureReport report = gTextEngineFailureReport.load()) {
        report(message);
    }
    EndProcessNow(gTextEngineFailureExitCode.load());
}

void SetTextEngineFailureExitCode(std::int32_t code)
{
    gTextEngineFailureExitCode.store(code);
}

void SetTextEngineFailureReport(TextEngineFailureReport report)
{
    gTextEngineFailureReport.store(report);
}

TextEngine& GetTextEngine()
{
    // The static makes the search happen once; threads arriving meanwhile wait for its result.
    static TextEngine& engine = RequireTextEngine(GetTextEngineCandidates());
    return engine;
}

// FontCollection

FontCollection::FontCollection(FcConfig* config, std::unique_ptr<TextFontMap> fontMap)
    : mConfig(config), mFontMap(std::move(fontMap))
{
}

FontCollection::~FontCollection()
{
    // The map uses the configuration: it goes first.
    mFontMap.reset();
    // Null for the installed collection, whose configuration belongs to fontconfig; only one made
    // by FromFiles is destroyed here.
    if (mConfig) {
        FcConfigDestroy(mConfig);
    }
}

namespace {

// The load StartLoadingInstalled began. Pango's font map serves one thread at
// a time, so every other user of the installed collection waits for the load
// to end. Never destroyed, like the collection.
WorkAhead& GetInstalledLoad()
{
    static auto* const load = new WorkAhead;
    return *load;
}

} // namespace

std::shared_ptr<FontCollection> FontCollection::GetInstalled()
{
    // The wait belongs here and not in Installed, because the load itself calls Installed and
    // would otherwise wait for its own end.
    GetInstalledLoad().Wait();
    return Installed();
}

std::shared_ptr<FontCollection> FontCollection::Installed()
{
    // Never destroyed: Pango's and fontconfig's caches stay reachable until
    // the process ends (they do not free everything when finalised).
    static const auto* const installed = [] {
        // The engine comes first: if it cannot be loaded the process ends before any font
        // configuration is read.
        TextEngine& engine = GetTextEngine();
        FcInit();
        return new std::shared_ptr<FontCollection>(new FontCollection(nullptr, engine.CreateFontMap(nullptr)));
    }();
    return *installed;
}

void FontCollection::StartLoadingInstalled(std::vector<std::string> families, float pixelSize)
{
    // The lambda owns the names, as the caller's list may be gone when the work runs; it is
    // mutable so that they can be moved on.
    GetInstalledLoad().Begin(
        [families = std::move(families), pixelSize]() mutable { LoadInstalled(std::move(families), pixelSize); });
}

void FontCollection::LoadInstalled(std::vector<std::string> families, float pixelSize)
{
    // A head start, not the start itself: the thread that opens the window
    // goes first at its wake-ups, and still finds the load done as soon as
    // on a busy machine when it comes to wait for it.
    MarkCurrentThreadAsWorkAhead();
    const std::shared_ptr<FontCollection> installed = Installed();
    // A scratch surface whose picture is thrown away. Measuring and drawing on it make the engine
    // load the faces and glyphs that the first real text would otherwise wait for.
    const std::unique_ptr<Surface> surface = Surface::Create(64, 32);
    if (!surface) {
        return;
    }
    Canvas canvas(*surface);
    constexpr std::u16string_view kSample = u"Sample Text 0123456789 %.:";
    for (const std::string& name : families) {
        const std::unique_ptr<FontFamily> family = FontFamily::Create(name, installed);
        if (!family) {
            continue;
        }
        // Regular and bold are usually separate faces, so loading one does not prepare the other.
        for (const std::int32_t style : {FontStyleRegular, FontStyleBold}) {
            Font font(*family, pixelSize, style, Unit::Pixel);
            font.MeasureString(kSample, kDefaultDpi);
            font.DrawString(canvas, kSample, 0, 0, 0xFF000000u, kDefaultDpi);
        }
    }
}

std::shared_ptr<FontCollection> FontCollection::FromFiles(const std::vector<std::string>& paths)
{
    TextEngine& engine = GetTextEngine();
    FcInit();
    // A new configuration starts empty, so the collection sees the given files and none of the
    // installed fonts.
    FcConfig* config = FcConfigCreate();
    if (!config) {
        return nullptr;
    }
    for (const std::string& path : paths) {
        // The result is ignored: a file that cannot be added is skipped, and the collection merely
        // lacks its faces.
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    // The collection takes over the configuration and destroys it in its destructor, after the
    // font map that uses it.
    return std::shared_ptr<FontCollection>(new FontCollection(config, engine.CreateFontMap(config)));
}

// Lists each name once, in the order fontconfig returns the faces. A face without a full name is
// listed by its family, and one with neither is left out.
std::vector<std::string> FontCollection::GetFullNames() const
{
    std::vector<std::string> names;
    const FontSetPtr set = ListFaces(mConfig, FC_FULLNAME, FC_FAMILY);
    if (!set) {
        return names;
    }
    std::set<std::string> seen;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FULLNAME, 0, &name) != FcResultMatch &&
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) {
            continue;
        }
        // The string belongs to the font set, which is freed on return, so it is copied.
        std::string text(reinterpret_cast<const char*>(name));
        if (seen.insert(text).second) {
            names.push_back(std::move(text));
        }
    }
    return names;
}

// Asks whether each character is in at least one face; different characters may come from
// different faces. Empty text is covered, and if the faces cannot be listed any other text is not.
// After the first character not found, the rest skip the search.
bool FontCollection::Covers(std::u16string_view text) const
{
    const FontSetPtr set = ListFaces(mConfig, FC_CHARSET, nullptr);
    bool covered = true;
    ForEachCharacter(text, [&](char32_t c) {
        bool found = false;
        for (int i = 0; covered && set && !found && i < set->nfont; ++i) {
            FcCharSet* charset = nullptr;
            found = FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
                    FcCharSetHasChar(charset, c);
        }
        covered = covered && found;
    });
    return covered;
}

std::vector<std::string> GetInstalledFontFullNames()
{
    return FontCollection::GetInstalled()->GetFullNames();
}

// FontFamily

FontFamily::FontFamily(std::string name, std::shared_ptr<FontCollection> collection)
    : mName(std::move(name)), mCollection(std::move(collection))
{
}

FontFamily::~FontFamily() = default;

std::unique_ptr<FontFamily> FontFamily::Create(std::string_view name, std::shared_ptr<FontCollection> collection)
{
    // A name ends at its first zero, so "Sans" followed by a zero and more text is "Sans"; without
    // a zero, find returns npos and the whole name is taken.
    const std::string family(name.substr(0, name.find('\0')));
    if (family.empty() || !collection) {
        return nullptr;
    }
    const FontPatternPtr pattern(FcPatternCreate());
    if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
        return nullptr;
    }
    // fontconfig answers with the nearest face even for an unknown name, so success does not mean
    // that the requested family exists. The object carries the name of the family found.
    const FontPatternPtr match = MatchFace(collection->mConfig, pattern.get());
    FcChar8* found = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &found) != FcResultMatch) {
        return nullptr;
    }
    return std::unique_ptr<FontFamily>(
        new FontFamily(std::string(reinterpret_cast<const char*>(found)), std::move(collection)));
}

// Reads the design metrics of one style at first use and keeps them. Only bold and italic select
// an entry; other style bits share it. The returned reference points into this family.
const FontFamily::DesignMetrics& FontFamily::Metrics(std::int32_t style) const
{
    DesignMetrics& metrics = mMetrics[static_cast<std::size_t>(style & (FontStyleBold | FontStyleItalic))];
    if (metrics.read) {
        return metrics;
    }
    // Set before the reading, so that a face that fails is not tried again at every call; its
    // metrics keep their initial values.
    metrics.read = true;

    const FontPatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return metrics;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(mName.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, (style & FontStyleBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, (style & FontStyleItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    const FontPatternPtr match = MatchFace(mCollection->mConfig, pattern.get());
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return metrics;
    }
    // Selects the face within a file that holds several. If the pattern has no index, 0 remains,
    // the first face.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);

    FT_Face face = nullptr;
    if (!TheFreeTypeLibrary() ||
        FT_New_Face(TheFreeTypeLibrary(), reinterpret_cast<const char*>(file), index, &face) != 0) {
        return metrics;
    }
    metrics.emHeight = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        const long hheaAscent = hhea->Ascender;
        // The font stores the descender as a negative number below the baseline; here it becomes a
        // positive distance.
        const long hheaDescent = -static_cast<long>(hhea->Descender);
        long ascent = hheaAscent;
        long descent = hheaDescent;
        // FreeType marks an absent OS/2 table with version 0xFFFF. The Windows values replace the
        // hhea ones only when they are not both zero.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
        // The external leading: what the hhea line gap adds beyond the cell.
        const long leading = std::max<long>(0, hhea->Line_Gap - ((ascent + descent) - (hheaAscent + hheaDescent)));
        // With Windows values 1900 + 500, hhea values 1800 + 400 and a line gap of 300, the cell
        // is already 200 larger, so the leading is 100 and the line spacing 2500. A gap of 100
        // would give no leading, and 2400.
        metrics.cellAscent = HeldToUnsigned16(ascent);
        metrics.cellDescent = HeldToUnsigned16(descent);
        metrics.lineSpacing = HeldToUnsigned16(ascent + descent + leading);
    } else {
        // Without an hhea table FreeType's own values serve; its height is already the distance
        // between baselines, so no leading is added.
        metrics.cellAscent = HeldToUnsigned16(face->ascender);
        metrics.cellDescent = HeldToUnsigned16(-static_cast<long>(face->descender));
        metrics.lineSpacing = HeldToUnsigned16(face->height);
    }
    // The two tables belong to the face and are invalid from here on, so the values were copied
    // out before.
    FT_Done_Face(face);
    return metrics;
}

// Font

Font::Font(const FontFamily& family, float emSize, std::int32_t style, Unit unit)
    : mCollection(family.mCollection), mFamilyName(family.mName), mEmSize(emSize), mStyle(style), mUnit(unit)
{
    const std::uint16_t em = family.GetEmHeight(style);
    // A family whose metrics could not be read may report 0 here, which must not become a divisor.
    if (em > 0) {
        mLineSpacingPerEm = static_cast<float>(family.GetLineSpacing(style)) / static_cast<float>(em);
    }
}

Font::~Font() = default;

float Font::GetPixelSize(float dpi) const
{
    // 12 points at 96 dpi are 16 pixels. Any unit other than Point is taken as pixels, whatever
    // the dpi.
    return mUnit == Unit::Point ? mEmSize * dpi / 72.0f : mEmSize;
}

bool Font::IsValid(float dpi) const
{
    const float pixels = GetPixelSize(dpi);
    // A size that is not a number fails these comparisons too, so it counts as invalid.
    return mEmSize > 0.0f && pixels > 0.0f && pixels <= kMaxFontPixelSize;
}

float Font::GetHeight(float dpi) const
{
    // A line spacing of 2500 on an em of 2048 makes about 19.5 pixels at a size of 16.
    return IsValid(dpi) ? mLineSpacingPerEm * GetPixelSize(dpi) : 0.0f;
}

// Brings the one cached layout up to date for text and dpi, creating it at first use; false means
// that there is nothing to measure or draw with. Measuring and then drawing the same text
// therefore sets it only once. It changes the font's members without a lock, so two threads must
// not use one Font at the same time.
bool Font::Prepare(std::u16string_view text, float dpi)
{
    if (!IsValid(dpi) || !mCollection->mFontMap) {
        return false;
    }
    if (!mLayout) {
        mLayout = mCollection->mFontMap->CreateLayout(mFamilyName, mStyle);
    }
    const float pixels = GetPixelSize(dpi);
    // Set only on a change, for instance when the same font is used at another dpi.
    if (pixels != mLayoutPixelSize) {
        mLayout->SetPixelSize(pixels);
        mLayoutPixelSize = pixels;
    }
    const std::u16string_view used = text.substr(0, text.find(u'\0'));
    // The flag tells "no text set yet" from "empty text set": mLayoutText starts empty, so without
    // it a first empty text would look unchanged and never reach the layout.
    if (!mHasLayoutText || used != mLayoutText) {
        mUtf8.clear();
        AppendUtf8(used, mUtf8);
        mLayout->SetText(mUtf8);
        mLayoutText.assign(used);
        mHasLayoutText = true;
    }
    return true;
}

RectF Font::MeasureString(std::u16string_view text, float dpi)
{
    if (!Prepare(text, dpi)) {
        return {};
    }
    return mLayout->GetLogicalExtent();
}

std::int32_t Font::CountUnknownGlyphs(std::u16string_view text, float dpi)
{
    // Also 0 when the font cannot be prepared, so 0 alone does not prove that the text can be
    // shown.
    return Prepare(text, dpi) ? mLayout->CountUnknownGlyphs() : 0;
}

float Font::GetBaseline(std::u16string_view text, float dpi)
{
    return Prepare(text, dpi) ? mLayout->GetBaseline() : 0.0f;
}

void Font::DrawString(Canvas& canvas, std::u16string_view text, float x, float y, ARGB color, float dpi)
{
    cairo_t* context = canvas.GetCairoContext();
    // Prepare has to run before mLayoutText is tested, because it stores the current text there.
    if (!context || cairo_status(context) != CAIRO_STATUS_SUCCESS || !Prepare(text, dpi) || mLayoutText.empty()) {
        return;
    }
    mLayout->Draw(context, x, y, color);
}

} // namespace ZEK::Platform::Gdi

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the address sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__;
// the suppressions below are built for either.
#define ZEK_TEXT_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZEK_TEXT_LEAK_CHECKED)
// fontconfig keeps blocks of its configuration and of its font sets after
// their last reference is gone (even in a program that only initialises it and
// destroys one configuration); the leak checker of every program that uses
// this layer leaves those alone. So is the D-Bus connection that SDL's
// input-method support in the window layer opens and never closes.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    // One pattern per line; a leak is ignored when a pattern matches a frame of the stack that
    // allocated it.
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
