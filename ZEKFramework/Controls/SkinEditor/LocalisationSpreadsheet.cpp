#include "ZEKFramework/Controls/SkinEditor/LocalisationSpreadsheet.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace ZEK {

namespace {

constexpr char16_t kAppText[] = u"-App-";
constexpr char16_t kLocalePrefix[] = u"LOCALE ";
constexpr char16_t kRootName[] = u"-Root-";

// The table a row names: a control's, or an application skin's own (every
// skin but the editor's, named exactly "Framework.Skinning").
ConstRCPtr<LStringTable> FindRowTable(const LApplicationDescriptor& application, const SpreadsheetRow& row)
{
    if (!row.root) {
        return application.FindStringTable(row.control);
    }
    const LApplicationDescriptor::AppSkinList& skins = application.GetAppSkins();
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const RCPtr<LAppSkin>& skin = *skins.GetAt(i);
        if (skin && !skin->IsFrameworkSkinning() && skin->GetName().ToString() == row.skin) {
            return skin->GetStringTable();
        }
    }
    return nullptr;
}

std::u16string_view View(const WString& text)
{
    return std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

WString FromView(std::u16string_view text)
{
    return WString(std::u16string(text).c_str());
}

// Backslash, line feed and TAB as "\\", "\n" and "\t", so that a cell holds
// neither separator; the inverse of Unescaped.
std::u16string Escaped(std::u16string_view text)
{
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\t') {
            out += u"\\t";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string Unescaped(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == u'\\' || next == u'n' || next == u't') {
                out += next == u'n' ? u'\n' : next == u't' ? u'\t' : u'\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A help or language cell: the escaped text between double quotes, a double
// quote inside doubled.
std::u16string Quoted(std::u16string_view text)
{
    std::u16string out = u"\"";
    for (const char16_t c : Escaped(text)) {
        out += c;
        if (c == u'"') {
            out += u'"';
        }
    }
    return out + u"\"";
}

// The text of a quoted cell; no value for a cell that is not quoted as
// Quoted writes it.
std::optional<std::u16string> Unquoted(std::u16string_view cell)
{
    if (cell.size() < 2 || cell.front() != u'"' || cell.back() != u'"') {
        return std::nullopt;
    }
    std::u16string inner;
    const std::u16string_view body = cell.substr(1, cell.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == u'"') {
            if (i + 1 >= body.size() || body[i + 1] != u'"') {
                return std::nullopt;
            }
            ++i;
        }
        inner += body[i];
    }
    return Unescaped(inner);
}

// Every field between TABs, empty ones (also a last one) included.
std::vector<std::u16string_view> Cells(std::u16string_view line)
{
    std::vector<std::u16string_view> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find(u'\t', start);
        cells.push_back(line.substr(start, tab == std::u16string_view::npos ? tab : tab - start));
        if (tab == std::u16string_view::npos) {
            return cells;
        }
        start = tab + 1;
    }
}

std::string Utf8(std::u16string_view text)
{
    return ToUtf8(FromView(text));
}

// The locale ids in the order the rows first name them, English first.
std::vector<std::uint32_t> CollectLocales(const StringTableMap& tables)
{
    std::vector<std::uint32_t> locales{LStringTable::kEnglish};
    for (const auto& [identifier, table] : tables) {
        for (const auto& [id, entry] : table->GetEntries()) {
            for (const auto& [locale, text] : entry.texts) {
                if (std::find(locales.begin(), locales.end(), locale) == locales.end()) {
                    locales.push_back(locale);
                }
            }
        }
    }
    return locales;
}

// The text of code units (little-endian pairs of bytes) up to the first zero
// unit; unpaired surrogates become U+FFFD.
std::u16string DecodeUtf16(const std::string& bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0) {
            break;
        }
        units += unit;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            units[i] = 0xFFFD;
        }
    }
    return units;
}

// The locale id of a header cell "LOCALE XXXX"; none for another cell.
std::optional<std::uint32_t> HeaderLocale(std::u16string_view cell)
{
    const std::u16string_view prefix(kLocalePrefix);
    if (cell.substr(0, prefix.size()) != prefix || cell.size() == prefix.size() || cell.size() > prefix.size() + 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char16_t c : cell.substr(prefix.size())) {
        std::uint32_t digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::string MakeLocalisationSpreadsheet(const LApplicationDescriptor& application)
{
    StringTableMap tables;
    const_cast<LApplicationDescriptor&>(application).CollectDescriptors(tables, false);
    const std::vector<std::uint32_t> locales = CollectLocales(tables);

    std::string sheet = "\xEF\xBB\xBF"
                        "APP\tCONTROL\tSKIN\tSTRING_ID\tHINT";
    for (const std::uint32_t locale : locales) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "\tLOCALE %04X", static_cast<unsigned>(locale));
        sheet += cell;
    }
    sheet += '\n';

    const std::string app = Utf8(Escaped(View(application.GetName())));
    for (const auto& [identifier, table] : tables) {
        const LSkinIdentifier& skin = *identifier->GetSkinIdentifier();
        const std::u16string parent =
            skin.GetClassName().IsEmpty() ? kAppText : std::u16string(View(skin.GetClassName()));
        const std::string control = Utf8(Escaped(parent + u":" + std::u16string(View(identifier->GetName()))));
        const std::string skinName = Utf8(Escaped(View(skin.GetSkinName())));
        for (const auto& [id, entry] : table->GetEntries()) {
            std::string line = app + '\t' + control + '\t' + skinName + '\t' + Utf8(Escaped(View(id))) + '\t' +
                               Utf8(Quoted(View(entry.help)));
            for (const std::uint32_t locale : locales) {
                line += '\t';
                if (const auto text = entry.texts.find(locale); text != entry.texts.end()) {
                    line += Utf8(Quoted(View(text->second)));
                } else if (locale == LStringTable::kEnglish) {
                    // The English column always holds a cell, as translators expect.
                    line += "\"\"";
                }
            }
            sheet += line + '\n';
        }
    }
    return sheet;
}

ZEKRESULT ParseSpreadsheetRow(const WString& line, const std::vector<std::uint32_t>& locales, SpreadsheetRow& row)
{
    const std::vector<std::u16string_view> cells = Cells(View(line));
    if (cells.size() != 5 + locales.size()) {
        return E_FAIL;
    }
    const std::u16string control = Unescaped(cells[1]);
    const std::size_t colon = control.find(u':');
    if (colon == std::u16string::npos || colon + 1 == control.size()) {
        return E_FAIL;
    }
    std::u16string parent = control.substr(0, colon);
    if (parent == kAppText) {
        parent.clear();
    }
    const std::u16string skin = Unescaped(cells[2]);
    const std::optional<std::u16string> help = Unquoted(cells[4]);
    if (skin.empty() || !help) {
        return E_FAIL;
    }
    SpreadsheetRow parsed;
    const std::u16string name = control.substr(colon + 1);
    parsed.skin = FromView(skin);
    parsed.root = parent.empty() && name == kRootName;
    // A skin's root identifier lives only while something holds it; the
    // skin's own table is found by the skin's name instead.
    if (!parsed.root) {
        parsed.control = LControlIdentifier::Find(FromView(parent), parsed.skin, FromView(name));
        if (!parsed.control) {
            return E_FAIL;
        }
    }
    parsed.id = FromView(Unescaped(cells[3]));
    parsed.help = FromView(*help);
    for (std::size_t i = 0; i < locales.size(); ++i) {
        const std::u16string_view cell = cells[5 + i];
        std::optional<WString> text;
        if (!cell.empty()) {
            const std::optional<std::u16string> unquoted = Unquoted(cell);
            if (!unquoted) {
                return E_FAIL;
            }
            text = FromView(*unquoted);
        }
        parsed.texts.emplace_back(locales[i], text);
    }
    row = std::move(parsed);
    return S_OK;
}

ZEKRESULT ImportLocalisationSpreadsheet(const LApplicationDescriptor& application, const std::string& bytes,
                                        SpreadsheetImportResult& result)
{
    result = SpreadsheetImportResult{};
    if (bytes.size() > kMaxSpreadsheetBytes) {
        return E_INVALIDARG;
    }
    std::u16string text = DecodeUtf16(bytes);
    if (!text.empty() && text.front() == 0xFEFF) {
        text.erase(0, 1);
    }

    std::vector<std::u16string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == u'\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) {
        return E_INVALIDARG;
    }
    const std::vector<std::u16string_view> header = Cells(lines.front());
    if (header.size() < 6) {
        return E_INVALIDARG;
    }
    std::vector<std::uint32_t> locales;
    for (std::size_t i = 5; i < header.size(); ++i) {
        const std::optional<std::uint32_t> locale = HeaderLocale(header[i]);
        if (!locale) {
            return E_INVALIDARG;
        }
        locales.push_back(*locale);
    }

    const std::u16string app(View(application.GetName()));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        if (Unescaped(Cells(lines[i]).front()) != app) {
            ++result.foreign;
            continue;
        }
        SpreadsheetRow row;
        if (FAILED(ParseSpreadsheetRow(FromView(lines[i]), locales, row))) {
            ++result.skipped;
            continue;
        }
        const ConstRCPtr<LStringTable> found = FindRowTable(application, row);
        LStringTable::StringEntry entry;
        if (!found || !found->GetEntry(row.id.GetString(), entry)) {
            ++result.skipped;
            continue;
        }
        entry.help = row.help;
        // A language named twice keeps its first column.
        std::vector<std::uint32_t> seen;
        for (const auto& [locale, value] : row.texts) {
            if (std::find(seen.begin(), seen.end(), locale) != seen.end()) {
                continue;
            }
            seen.push_back(locale);
            // An empty text makes no language the entry did not have: the
            // export writes the English column of such an entry as "".
            if (value && (!value->IsEmpty() || entry.texts.count(locale) != 0)) {
                entry.texts[locale] = *value;
            }
        }
        RCPtr<LStringTable>(ConstCastRCPtr(found))->SetEntry(row.id.GetString(), entry);
        ++result.taken;
    }
    return S_OK;
}

} // namespace ZEK
