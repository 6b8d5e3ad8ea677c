#include "Platform/Locale.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>

namespace ZEK::Platform {
namespace {

struct LanguageEntry {
    const char* language;
    std::uint32_t primary; // the primary language id
};

// The primary language ids of the languages with texts of their own.
constexpr LanguageEntry kLanguages[] = {
    {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15},
    {"pt", 0x16}, {"ru", 0x19}, {"sv", 0x1D}, {"tr", 0x1F}, {"zh", 0x04},
};

struct CountryEntry {
    const char* locale; // language_COUNTRY
    std::uint32_t lcid;
};

// Countries whose locale id is not the language's default one.
constexpr CountryEntry kCountries[] = {
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LU", 0x1007}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_GB", 0x0809},
    {"en_IE", 0x1809}, {"en_NZ", 0x1409}, {"es_AR", 0x2C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"it_CH", 0x0810}, {"nl_BE", 0x0813}, {"pt_PT", 0x0816}, {"sv_FI", 0x081D},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
};

// The first character of a UTF-8 text; 0 for an empty text or one that does
// not begin with a whole UTF-8 character.
char32_t FirstCharacter(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (!bytes || bytes[0] == 0) {
        return 0;
    }
    if (bytes[0] < 0x80) {
        return bytes[0];
    }
    const int length = bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : bytes[0] >= 0xC0 ? 2 : 0;
    if (length == 0) {
        return 0;
    }
    char32_t c = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    return c;
}

constexpr std::uint32_t MakeLcid(std::uint32_t primary)
{
    return (1u << 10) | primary;
}

} // namespace

std::uint32_t LcidFromLocaleName(std::string_view name)
{
    // language[_COUNTRY][.encoding][@modifier]
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    const std::string_view language = name.substr(0, name.find('_'));
    std::string lower(language);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    const auto known = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                    [&](const LanguageEntry& entry) { return lower == entry.language; });
    if (known == std::end(kLanguages)) {
        return kDefaultLcid;
    }
    if (name.size() > language.size()) {
        std::string locale = lower + "_";
        for (char c : name.substr(language.size() + 1)) {
            locale += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        for (const CountryEntry& entry : kCountries) {
            if (locale == entry.locale) {
                return entry.lcid;
            }
        }
    }
    return MakeLcid(known->primary);
}

std::uint32_t GetUserDefaultLcid()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return LcidFromLocaleName(value);
        }
    }
    return kDefaultLcid;
}

NumberSeparators GetUserNumberSeparators()
{
    NumberSeparators separators;
    // Asked of a locale object of its own: the program's global locale
    // stays "C", so that what it stores is written the same everywhere.
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return separators;
    }
    if (const char32_t decimal = FirstCharacter(nl_langinfo_l(RADIXCHAR, locale))) {
        separators.decimal = decimal;
        separators.grouping = FirstCharacter(nl_langinfo_l(THOUSEP, locale));
    }
    freelocale(locale);
    return separators;
}

} // namespace ZEK::Platform
