// Every locale of the framework's own texts draws with real glyphs through
// the GDI+ renderer's text operations wherever an installed face has the
// locale's characters.
#include "ZEKFramework/ControlBase/FrameworkStrings.h"

#include "Platform/Graphics/Text.h"
#include "Support/TextTestSurface.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/Gdi/GDIFontCache.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <string>

namespace ZEK {
namespace {

// False for empty text and for text of nothing but spaces, tabs and line breaks, which would leave
// a drawn surface blank and fail the ink check for no good reason.
bool HasInk(const WString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const WChar c = text.GetAt(i);
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
            return true;
        }
    }
    return false;
}

TEST(FrameworkStringsGlyphTest, EveryLocaleDrawsWithRealGlyphs)
{
    const std::shared_ptr<Platform::Gdi::FontCollection> installed = Platform::Gdi::FontCollection::GetInstalled();
    const ConstRCPtr<LFont> font = LFont::GetFont(WString(u"Arial"), 12.0f, 0);
    LGDIFontCache cache;
    // Serves to count unknown glyphs; measuring and drawing below go through the cache with the
    // LFont instead.
    Platform::Gdi::Font* measuring = cache.GetGdiplusFont(font, LGDIFontCache::kUnitPoint, 1.0f).font.get();
    ASSERT_TRUE(measuring);

    // Both maps count texts by locale. A text with ink lands in exactly one of them, and a blank
    // text in neither.
    std::map<std::uint32_t, int> drawn;
    std::map<std::uint32_t, int> uncovered;
    for (const auto& [id, entry] : FrameworkStrings::GetEntries()) {
        for (const auto& [locale, text] : entry.texts) {
            if (!HasInk(text)) {
                continue;
            }
            const std::u16string_view view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
            // Whether a script can be drawn depends on the fonts of the machine, so a text no
            // installed font covers is counted and reported instead of failing.
            if (!installed->Covers(view)) {
                ++uncovered[locale];
                continue;
            }
            EXPECT_EQ(measuring->CountUnknownGlyphs(view, 96.0f), 0)
                << "locale " << locale << ", " << ToUtf8(id) << ": " << ToUtf8(text);
            const RectFloat extent = cache.MeasureText(text, font, 96);
            // Drawing starts at (2, 2), so the 4 extra pixels leave a margin of about 2 on either
            // side of the measured width. At 96 dpi a 12-point font is 12 * 96 / 72 = 16 pixels
            // high, which leaves room in the 24 rows.
            ZEK::Test::TextTestSurface surface(static_cast<int>(extent.width) + 4, 24);
            cache.DrawText(surface.GetCanvas(), text, font, 1.0f, PointLong(2, 2), Color(0.0f, 0.0f, 0.0f, 1.0f));
            EXPECT_GT(surface.InkCount(), 10) << "locale " << locale << ", " << ToUtf8(id);
            ++drawn[locale];
        }
    }
    for (std::uint32_t locale : FrameworkStrings::kLocales) {
        // Indexing a map inserts 0 for a locale it has not seen, so a locale without a single text
        // to look at gives 0 + 0 and fails here.
        EXPECT_GT(drawn[locale] + uncovered[locale], 0) << "locale " << locale;
        if (uncovered[locale] != 0) {
            std::cerr << "Locale " << locale << ": " << uncovered[locale]
                      << " texts have characters no installed font has (no face for the script); not drawn\n";
        }
    }
    // Liberation Sans has every Latin text.
    for (std::uint32_t latin : {9u, 10u, 7u, 12u, 16u}) {
        EXPECT_GT(drawn[latin], 0) << "locale " << latin;
        // For these locales missing coverage is a failure, not just a note on the error stream.
        EXPECT_EQ(uncovered[latin], 0) << "locale " << latin;
    }
}

} // namespace
} // namespace ZEK
