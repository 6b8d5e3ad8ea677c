// Localisation spreadsheets of the skin editor: every string table of an
// application written as one tab-separated UTF-8 sheet for translators (".ts8",
// with a byte order mark), and the translated sheet read back from UTF-16
// tab-separated text (".txt", as spreadsheet programs save "Unicode text") or
// from UTF-8 text that begins with a byte order mark (the export itself, and
// spreadsheet programs that save UTF-8).
//
// Line 1 holds the cells APP, CONTROL, SKIN, STRING_ID, HINT and one
// "LOCALE XXXX" cell per language: the locale id in hexadecimal, at least four
// digits (LOCALE 0009 is English, LOCALE 040C French of France), read back the
// same way. Each further line is one string-table entry: the application's
// name, the control ("parent:name", "-App-" for the application level, and
// "-App-:-Root-" for a skin's own table), the skin, the id, the help text and
// one text per language. Backslash, line feed and TAB inside a cell are
// written as "\\", "\n" and "\t"; help and texts stand between double quotes
// (the other cells only when they begin with one), a double quote inside
// doubled. An empty cell stands for no text in that language.
//
// The import reads cells as spreadsheet programs write them: quotes only
// where a cell needs them, and a quoted cell may hold TABs, line breaks and
// doubled quotes; lines end in LF or CR LF. It reads the export exactly: it
// replaces the help and the texts of the sheet's languages in entries that
// exist (an emptied cell empties the text), keeps the texts of other
// languages, and never adds an entry or an identifier.
#pragma once

#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>
#include <cstdint>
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
// in the header's languages (empty for an empty cell).
struct SpreadsheetRow {
    ConstRCPtr<LControlIdentifier> control; // null for a skin's own table
    WString skin;
    bool root = false; // "-App-:-Root-": the skin's own table
    WString id;
    WString help;
    std::vector<std::pair<std::uint32_t, WString>> texts;
};

// Parses one row of the sheet against the header's locale list: 0, or E_FAIL
// for a malformed row (another number of cells, a control without a name, an
// empty skin) or a control identifier that is not registered (none is
// registered here).
ZEKRESULT ParseSpreadsheetRow(const WString& line, const std::vector<std::uint32_t>& locales, SpreadsheetRow& row);

// What an import did.
struct SpreadsheetImportResult {
    std::uint32_t taken = 0;   // rows applied to an entry
    std::uint32_t skipped = 0; // data rows of the application passed over
    std::uint32_t foreign = 0; // rows of another application
    std::uint32_t nulLine = 0; // the line of the NUL that refused the sheet
};

// Reads the sheet's bytes (UTF-8 with a byte order mark, else UTF-16
// little-endian with or without one; LF or CR LF line ends; what is no valid
// UTF-8 or UTF-16 becomes U+FFFD) into the string tables of application in
// place. E_INVALIDARG, with nothing changed, for a sheet larger than
// kMaxSpreadsheetBytes, one that holds a NUL (nulLine tells where) or one
// without a header of six cells.
ZEKRESULT ImportLocalisationSpreadsheet(const LApplicationDescriptor& application, const std::string& bytes,
                                        SpreadsheetImportResult& result);

} // namespace ZEK
