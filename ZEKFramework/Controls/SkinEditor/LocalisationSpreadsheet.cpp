#include "ZEKFramework/Controls/SkinEditor/LocalisationSpreadsheet.h"

#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/SkinIdentifier.h"

#include <algorithm>
#include <cstdio>
#include <optional>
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

// A cell that holds no TAB or line break of its own: the escaped text, between
// double quotes only when it begins with one (a spreadsheet program would take
// it for a quoted cell).
std::u16string Plain(std::u16string_view text)
{
    const std::u16string escaped = Escaped(text);
    return !escaped.empty() && escaped.front() == u'"' ? Quoted(text) : escaped;
}

using SheetRecord = std::vector<std::u16string>;

// The index of the double quote that closes the quoted cell opening at
// start; none when the text ends first.
std::optional<std::size_t> ClosingQuote(std::u16string_view text, std::size_t start)
{
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            ++i;
            continue;
        }
        return i;
    }
    return std::nullopt;
}

// The records of tab-separated text as spreadsheet programs write it: a cell
// ends at a TAB, a record at a line feed, and a carriage return before the
// line feed is dropped. A cell that begins with a double quote runs to the
// double quote that closes it and may hold TABs, line breaks (CR LF read as
// LF) and doubled double quotes, each pair standing for one; what follows
// the closing quote up to the cell's end is taken as it stands. A quote that
// is never closed is an ordinary character. Every cell is kept, empty ones
// (also a last one) included.
std::vector<SheetRecord> SheetRecords(std::u16string_view text)
{
    std::vector<SheetRecord> records;
    SheetRecord record;
    std::size_t pos = 0;
    bool more = !text.empty();
    while (more) {
        std::u16string cell;
        if (pos < text.size() && text[pos] == u'"') {
            if (const std::optional<std::size_t> close = ClosingQuote(text, pos)) {
                for (std::size_t i = pos + 1; i < *close; ++i) {
                    // A line break typed in a cell is one line feed.
                    if (text[i] == u'\r' && i + 1 < *close && text[i + 1] == u'\n') {
                        continue;
                    }
                    cell += text[i];
                    if (text[i] == u'"') {
                        ++i;
                    }
                }
                pos = *close + 1;
            }
        }
        const std::size_t rawStart = cell.size();
        while (pos < text.size() && text[pos] != u'\t' && text[pos] != u'\n') {
            cell += text[pos++];
        }
        const bool recordEnds = pos >= text.size() || text[pos] == u'\n';
        if (recordEnds && cell.size() > rawStart && cell.back() == u'\r') {
            cell.pop_back();
        }
        record.push_back(std::move(cell));
        if (!recordEnds) {
            ++pos;
            continue;
        }
        records.push_back(std::move(record));
        record.clear();
        ++pos;
        more = pos < text.size();
    }
    return records;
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

// The text of code units (little-endian pairs of bytes); unpaired
// surrogates become U+FFFD.
std::u16string DecodeUtf16(const std::string& bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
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

// The sheet's text: UTF-8 after its byte order mark, else UTF-16
// little-endian (its mark, when there, dropped).
std::u16string DecodeSheet(const std::string& bytes)
{
    constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
    if (std::string_view rest(bytes); rest.starts_with(utf8Mark)) {
        // The conversion ends at a zero byte: each piece between them is
        // converted alone and the zeros are kept.
        rest.remove_prefix(utf8Mark.size());
        std::u16string text;
        for (std::size_t zero = rest.find('\0'); zero != std::string_view::npos; zero = rest.find('\0')) {
            text += View(FromUtf8(rest.substr(0, zero)));
            text += u'\0';
            rest.remove_prefix(zero + 1);
        }
        return text + std::u16string(View(FromUtf8(rest)));
    }
    std::u16string text = DecodeUtf16(bytes);
    if (!text.empty() && text.front() == 0xFEFF) {
        text.erase(0, 1);
    }
    return text;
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

    const std::string app = Utf8(Plain(View(application.GetName())));
    for (const auto& [identifier, table] : tables) {
        const LSkinIdentifier& skin = *identifier->GetSkinIdentifier();
        const std::u16string parent =
            skin.GetClassName().IsEmpty() ? kAppText : std::u16string(View(skin.GetClassName()));
        const std::string control = Utf8(Plain(parent + u":" + std::u16string(View(identifier->GetName()))));
        const std::string skinName = Utf8(Plain(View(skin.GetSkinName())));
        for (const auto& [id, entry] : table->GetEntries()) {
            std::string line = app + '\t' + control + '\t' + skinName + '\t' + Utf8(Plain(View(id))) + '\t' +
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

namespace {

// A data row's cells against the header's locale list (see ParseSpreadsheetRow).
ZEKRESULT ParseRowCells(const SheetRecord& cells, const std::vector<std::uint32_t>& locales, SpreadsheetRow& row)
{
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
    if (skin.empty()) {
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
    parsed.help = FromView(Unescaped(cells[4]));
    for (std::size_t i = 0; i < locales.size(); ++i) {
        parsed.texts.emplace_back(locales[i], FromView(Unescaped(cells[5 + i])));
    }
    row = std::move(parsed);
    return S_OK;
}

} // namespace

ZEKRESULT ParseSpreadsheetRow(const WString& line, const std::vector<std::uint32_t>& locales, SpreadsheetRow& row)
{
    const std::vector<SheetRecord> records = SheetRecords(View(line));
    if (records.size() != 1) {
        return E_FAIL;
    }
    return ParseRowCells(records.front(), locales, row);
}

ZEKRESULT ImportLocalisationSpreadsheet(const LApplicationDescriptor& application, const std::string& bytes,
                                        SpreadsheetImportResult& result)
{
    result = SpreadsheetImportResult{};
    if (bytes.size() > kMaxSpreadsheetBytes) {
        return E_INVALIDARG;
    }
    // A NUL is no text a spreadsheet program writes: rather than read the
    // rows around it as something they are not, the sheet is refused.
    const std::u16string text = DecodeSheet(bytes);
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) {
        result.nulLine = 1 + static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + nul, u'\n'));
        return E_INVALIDARG;
    }
    const std::vector<SheetRecord> records = SheetRecords(text);
    if (records.empty() || records.front().size() < 6) {
        return E_INVALIDARG;
    }
    const SheetRecord& header = records.front();
    std::vector<std::uint32_t> locales;
    for (std::size_t i = 5; i < header.size(); ++i) {
        const std::optional<std::uint32_t> locale = HeaderLocale(header[i]);
        if (!locale) {
            return E_INVALIDARG;
        }
        locales.push_back(*locale);
    }

    const std::u16string app(View(application.GetName()));
    for (std::size_t i = 1; i < records.size(); ++i) {
        const SheetRecord& cells = records[i];
        // Blank lines, also those of TABs alone, are no rows.
        if (std::all_of(cells.begin(), cells.end(), [](const std::u16string& cell) { return cell.empty(); })) {
            continue;
        }
        if (Unescaped(cells.front()) != app) {
            ++result.foreign;
            continue;
        }
        SpreadsheetRow row;
        if (FAILED(ParseRowCells(cells, locales, row))) {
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
            // An emptied cell empties the text; an empty cell of a language
            // the entry has no text in adds none (the export writes no text
            // as an empty cell, or as "" in the English column).
            if (!value.IsEmpty() || entry.texts.count(locale) != 0) {
                entry.texts[locale] = value;
            }
        }
        RCPtr<LStringTable>(ConstCastRCPtr(found))->SetEntry(row.id.GetString(), entry);
        ++result.taken;
    }
    return S_OK;
}

} // namespace ZEK
