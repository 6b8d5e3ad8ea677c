// Localisation spreadsheets of the skin editor: every string table of an
// application written as one tab-separated UTF-8 sheet for translators (".ts8",
// with a byte order mark), and the translated sheet read back from UTF-16
// tab-separated text (".txt", as spreadsheet programs save "Unicode text").
//
// Line 1 holds the cells APP, CONTROL, SKIN, STRING_ID, HINT and one
// "LOCALE XXXX" cell per language: the locale id in hexadecimal, at least four
// digits (LOCALE 0009 is English, LOCALE 040C French of France), read back the
// same way. Each further line is one string-table entry: the application's
// name, the control ("parent:name", "-App-" for the application level, and
// "-App-:-Root-" for a skin's own table), the skin, the id, the help text and
// one text per language. Help and texts stand between double quotes; inside,
// a double quote is doubled, and backslash, line feed and TAB are written as
// "\\", "\n" and "\t". An empty cell, without quotes, stands for no text in
// that language. The import is the exact inverse of the export: it replaces
// the help and the texts of the sheet's languages in entries that exist,
// keeps the texts of other languages, and never adds an entry or an
// identifier.
#pragma once

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZEK {

class LApplicationDescriptor;
class LControlIdentifier;

// The largest sheet the import reads.
inline constexpr std::size_t kMaxSpreadsheetBytes = 32u << 20;

// The export's bytes for application (every skin but the editor's own).
std::string MakeLocalisationSpreadsheet(const LApplicationDescriptor& application);

// One data row read back: the control, the entry's id, its help and its texts
// (no value: the cell was empty, the entry keeps what it has).
struct SpreadsheetRow {
    ConstRCPtr<LControlIdentifier> control; // null for a skin's own table
    WString skin;
    bool root = false; // "-App-:-Root-": the skin's own table
    WString id;
    WString help;
    std::vector<std::pair<std::uint32_t, std::optional<WString>>> texts;
};

// Parses one line of the sheet against the header's locale list: 0, or E_FAIL
// for a malformed row (another number of cells, a control without a name, an
// empty skin, a cell that is not quoted as the export quotes) or a control
// identifier that is not registered (none is registered here).
ZEKRESULT ParseSpreadsheetRow(const WString& line, const std::vector<std::uint32_t>& locales, SpreadsheetRow& row);

// What an import did.
struct SpreadsheetImportResult {
    std::uint32_t taken = 0;   // rows applied to an entry
    std::uint32_t skipped = 0; // data rows of the application passed over
    std::uint32_t foreign = 0; // rows of another application
};

// Reads the sheet's bytes (UTF-16 little-endian, with or without a byte order
// mark, LF or CR LF line ends; code units that are no valid UTF-16 become
// U+FFFD) into the string tables of application in place. E_INVALIDARG for a
// sheet larger than kMaxSpreadsheetBytes or without a header of six cells.
ZEKRESULT ImportLocalisationSpreadsheet(const LApplicationDescriptor& application, const std::string& bytes,
                                        SpreadsheetImportResult& result);

} // namespace ZEK
