/*
 * Keeps the JSON list that maps control class names to C++ classes and base classes, and generates
 * from it the C++ function that registers those classes with the control factory. An export reads
 * the old list, merges it with the class names the control descriptors report, and plans the new
 * text as a file in an ExportPlan. The registrations can be planned from the same rows before
 * anything reaches the disk, or written on their own from the list file. Names and C++ classes
 * from the old list take precedence over derived ones, so manual changes and row order survive
 * repeated exports.
 */
#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Controls/SkinEditor/TextView.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

namespace ZEK::SkinUtils {

namespace {

using nlohmann::json;

using SkinEditor::FromView;
using SkinEditor::View;

// The inside of a JSON string literal holding text; bytes that are no valid
// UTF-8 become U+FFFD.
std::string JsonEscaped(const AString& text)
{
    // The replace handler matters: by default dump throws on invalid UTF-8. The result comes with
    // its surrounding quotes, which the next line cuts off.
    const std::string quoted = json(std::string(View(text))).dump(-1, ' ', false, json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

// Compares ASCII ranges directly, so the locale plays no part and the bytes of a non-ASCII UTF-8
// character are refused one by one.
bool IsIdentifierByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Stays empty when there is no skins folder, so callers can tell that case from a real path
// instead of getting a bare file name.
WString ClassListPath()
{
    const WString folder = GetAppSkinsFolder();
    return folder.IsEmpty() ? WString() : File::JoinPath(folder, JsonNames::ClassListFileName());
}

// The whole file at path: Read, Missing or another failure.
Platform::SmallFile ReadWhole(const WString& path, std::string& bytes)
{
    std::string problem;
    return Platform::ReadSmallFile(ToUtf8(path), kMaxControlClassListBytes, bytes, problem);
}

// Writes a plan of the one file folder/name holding text: 0 written, 1 the
// file held it already, E_FAIL when it cannot be written.
ZEKRESULT WriteIfChanged(const WString& folder, const WString& name, std::string_view text)
{
    if (folder.IsEmpty()) {
        return E_FAIL;
    }
    ExportPlan plan;
    plan.files.push_back({File::JoinPath(folder, name), std::string(text), WString(), AString()});
    // An identical file is left alone, and the 1 lets the caller tell this from a write.
    if (HoldsExportBytes(plan.files.front())) {
        return 1;
    }
    return WritePlannedFiles(plan, {});
}

// Guesses a base class from the control's name. The first rule that matches wins and case counts:
// "DialogPanel" gives LDialog, "ViewPanel" gives LPanel, and a name with none of the parts gives
// LControl. Reordering the rules changes the guesses.
const char* BaseClassFor(std::string_view name)
{
    static constexpr std::pair<std::string_view, const char*> kRules[] = {
        {"Dialog", "LDialog"}, {"Panel", "LPanel"}, {"View", "LScrollView"}, {"TabControl", "LTabControl"}};
    for (const auto& [part, base] : kRules) {
        if (name.find(part) != std::string_view::npos) {
            return base;
        }
    }
    return "LControl";
}

// A C++ class as the class list holds it (templates, namespaces and all),
// with every control character a blank, so that its registration stays one
// line.
AString OneLine(const AString& cppClass)
{
    std::string out(View(cppClass));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return FromView(out);
}

// Answers an empty string while there are no application services or no control factory, which
// makes GetControlClassInfo fall back to a derived name.
WString RecordedCppClassName(const WString& className)
{
    const IApplicationServices* services = ApplicationServices::Get();
    if (!services || !services->GetControlFactory()) {
        return WString();
    }
    return services->GetControlFactory()->GetControlClassCppName(className);
}

} // namespace

// The list is emptied first, so a file that cannot be read leaves no old rows behind. Valid JSON
// without "classes" is an empty list and a success. Malformed JSON, or a row lacking one of the
// three string fields, throws from nlohmann::json instead of returning a code; rows before the bad
// one have been added by then.
ZEKRESULT ReadControlClassList(ControlClassList& list)
{
    list.SetCount(0);
    const WString path = ClassListPath();
    std::string bytes;
    if (path.IsEmpty() || ReadWhole(path, bytes) != Platform::SmallFile::Read) {
        return E_FAIL;
    }
    const json root = json::parse(bytes);
    if (!root.is_object() || !root.contains("classes")) {
        return S_OK;
    }
    for (const json& row : root.at("classes")) {
        ControlClassInfo info;
        info.Name = FromView(row.at("Name").get_ref<const std::string&>());
        info.CppClass = FromView(row.at("C++ Class").get_ref<const std::string&>());
        info.CppBaseClass = FromView(row.at("C++ Base Class").get_ref<const std::string&>());
        list.Add(info);
    }
    return S_OK;
}

// Builds the text by hand to keep a fixed layout and key order. The keys must match those
// ReadControlClassList looks up. The comma goes before each row but the first, so the last row has
// none after it, and an empty list still gives valid JSON.
AString MakeControlClassListText(const ControlClassList& rows)
{
    std::string text = "{\n \"version\": 1,\n \"classes\":\n [\n";
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        const ControlClassInfo& row = *rows.GetAt(i);
        if (i > 0) {
            text += ",\n";
        }
        text += "  {\n   \"Name\": \"" + JsonEscaped(row.Name) + "\",\n";
        text += "   \"C++ Class\": \"" + JsonEscaped(row.CppClass) + "\",\n";
        text += "   \"C++ Base Class\": \"" + JsonEscaped(row.CppBaseClass) + "\"\n  }";
    }
    text += "\n ]\n}";
    return FromView(text);
}

void MakeControlClassRows(const ControlClassList& existing, ControlClassList& rows)
{
    rows.SetCount(0);
    WStringArray names;
    LControlDescriptor::GetAllClassNames(names);
    // Has to happen before the rows are made, because they are added in the order of names.
    OrderClassNamesLikeList(existing, names);

    static const WString kFrameworkPrefix(u"Framework.");
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        const WString& name = *names.ItemAt(i);
        // Only a match at position 0 skips the class: "Framework.Button" is left out,
        // "My.Framework.Button" stays.
        if (name.Find(kFrameworkPrefix) == 0) {
            continue;
        }
        ControlClassInfo row;
        GetControlClassInfo(name, existing, row);
        rows.Add(row);
    }

    // A row whose C++ class is the one derived from its name was derived
    // (now or by an earlier export); the others were set by hand or
    // recorded by the factory, and keep theirs.
    const auto derived = [](const ControlClassInfo& row) {
        return View(row.CppClass) == View(MakeIdentifier(FromView("L" + std::string(View(row.Name)))));
    };
    // A separate first pass, so that a derived name also gives way to a fixed one that appears
    // further down the list.
    std::set<std::string> kept;
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        if (!derived(*rows.GetAt(i))) {
            kept.insert(std::string(View(rows.GetAt(i)->CppClass)));
        }
    }
    std::set<std::string> taken;
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        ControlClassInfo& row = *rows.GetAt(i);
        if (derived(row)) {
            const std::string base(View(row.CppClass));
            std::string name = base;
            // Numbering starts at 2. "A.B" and "A_B" both derive LA_B: the first keeps it and the
            // second becomes LA_B_2. On the next export LA_B_2 no longer equals the derived name,
            // so it counts as kept and stays stable.
            for (int n = 2; taken.count(name) != 0 || kept.count(name) != 0; ++n) {
                name = base + "_" + std::to_string(n);
            }
            row.CppClass = FromView(name);
        }
        taken.insert(std::string(View(row.CppClass)));
    }
}

// Adds the list file to the plan without writing it. The rows are handed back so that
// PlanControlClassRegistrations can use the same ones while the file on disk is still the old one.
ZEKRESULT PlanControlClassList(ExportPlan& plan, ControlClassList& rows)
{
    const WString path = ClassListPath();
    if (path.IsEmpty()) {
        return E_FAIL;
    }
    ControlClassList existing;
    ReadControlClassList(existing);
    // The whole text is built before anything is written, so a row that
    // cannot be derived leaves the old file as it was.
    MakeControlClassRows(existing, rows);
    const AString text = MakeControlClassListText(rows);
    plan.files.push_back({path, std::string(View(text)), WString(), AString()});
    return S_OK;
}

ZEKRESULT WriteControlClassList()
{
    ExportPlan plan;
    ControlClassList rows;
    if (FAILED(PlanControlClassList(plan, rows))) {
        return E_FAIL;
    }
    return WritePlannedFiles(plan, {});
}

// Generates one registration per row; a row "My.ColorPanel" with class LMy_ColorPanel becomes
// RegisterControlClass(_T("My.ColorPanel"), LControl::Create<LMy_ColorPanel>). The name is escaped
// because it sits in a string literal, while the class is code and only has its control characters
// blanked. Without rows the function body is empty.
AString MakeControlClassRegistrationsText(const ControlClassList& rows)
{
    std::string text = "static void RegisterControlClasses(const ControlFactoryRCPtr & controlFactoryRCPtr)\n{\n";
    for (std::uint32_t i = 0; i < rows.GetCount(); ++i) {
        const ControlClassInfo& row = *rows.GetAt(i);
        text += "\tcontrolFactoryRCPtr->RegisterControlClass(_T(\"";
        text += View(EscapeCStringLiteral(row.Name));
        text += "\"), LControl::Create<";
        text += View(OneLine(row.CppClass));
        text += ">);\n";
    }
    text += "}\n";
    return FromView(text);
}

ZEKRESULT PlanControlClassRegistrations(const ControlClassList& rows, ExportPlan& plan)
{
    const WString folder = GetGeneratedCodeFolder();
    if (folder.IsEmpty()) {
        return E_FAIL;
    }
    const AString text = MakeControlClassRegistrationsText(rows);
    plan.files.push_back({File::JoinPath(folder, JsonNames::ClassRegistrationsFileName()), std::string(View(text)),
                          WString(), AString()});
    return S_OK;
}

// Works from the list file on disk, so changes made there by hand reach the generated code. A file
// that already holds the same text is not rewritten.
ZEKRESULT WriteControlClassRegistrations()
{
    ControlClassList rows;
    const ZEKRESULT read = ReadControlClassList(rows);
    if (FAILED(read)) {
        return read;
    }
    const AString text = MakeControlClassRegistrationsText(rows);
    return WriteIfChanged(GetGeneratedCodeFolder(), JsonNames::ClassRegistrationsFileName(), View(text));
}

// Looks for the C++ class in three places, in this order: the first existing row with that name,
// the factory's record, and a name derived from the class name. With neither a row nor a record,
// "My.ColorPanel" gives LMy_ColorPanel with base LPanel.
void GetControlClassInfo(const WString& className, const ControlClassList& existing, ControlClassInfo& info)
{
    info.Name = AString(className);
    info.CppClass = AString();
    info.CppBaseClass = AString();
    for (std::uint32_t i = 0; i < existing.GetCount(); ++i) {
        const ControlClassInfo& row = *existing.GetAt(i);
        if (View(row.Name) == View(info.Name)) {
            info.CppClass = row.CppClass;
            info.CppBaseClass = row.CppBaseClass;
            break;
        }
    }
    // A row with an empty C++ class does not count as an answer: both fields are filled in below,
    // and its base class is replaced by the guess.
    if (!info.CppClass.IsEmpty()) {
        return;
    }
    const WString recorded = RecordedCppClassName(className);
    info.CppClass =
        recorded.IsEmpty() ? MakeIdentifier(FromView("L" + std::string(View(info.Name)))) : AString(recorded);
    info.CppBaseClass = AString(BaseClassFor(View(info.Name)));
}

// Replaces byte by byte, so a non-ASCII character turns into several underscores. Different texts
// can give the same result, which is why MakeControlClassRows numbers duplicates.
AString MakeIdentifier(const AString& text)
{
    std::string out(View(text));
    for (char& c : out) {
        if (!IsIdentifierByte(c)) {
            c = '_';
        }
    }
    // After the loop only letters, digits and underscores remain, so a first byte below ':' can
    // only be a digit. "9 lives" becomes "_9_lives", and an empty text becomes "_".
    if (out.empty() || out[0] < ':') {
        out.insert(out.begin(), '_');
    }
    return FromView(out);
}

// Accepts identifiers joined by "::", such as "A::B". An empty part fails, so "", "::A" and "A::"
// are refused, as are a single colon and template brackets. Keywords are not checked for.
bool IsCppClassName(const AString& text)
{
    const std::string_view name = View(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find("::", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || (part[0] >= '0' && part[0] <= '9')) {
            return false;
        }
        for (const char c : part) {
            if (!IsIdentifierByte(c)) {
                return false;
            }
        }
        if (end == std::string_view::npos) {
            return true;
        }
        // Steps over both colons. After a trailing "::" this equals the length, where substr still
        // gives an empty part that the check above refuses.
        start = end + 2;
    }
}

AString EscapeCStringLiteral(const AString& text)
{
    std::string out;
    for (const char c : View(text)) {
        // Taken as unsigned so that bytes from 0x80 up do not compare as negative and get escaped
        // as control characters; they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Three octal digits end the escape, whatever follows.
            char escape[5];
            // A newline becomes \012. The largest value, 0x7F, gives \177, so a backslash, three
            // digits and the terminator fill the five bytes exactly.
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return FromView(out);
}

// Moves the names that the list knows to the front, in the list's order; the others follow in the
// order they had. With the list C, A and the names A, B, C the result is C, A, B. Entries in the
// list without a matching name are passed over.
void OrderClassNamesLikeList(const ControlClassList& list, WStringArray& names)
{
    // Names before this index are already in place, so each search starts here.
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        const WString name = FromUtf8(View(list.GetAt(i)->Name));
        const int found = names.Find(name, true, next);
        if (found < 0) {
            continue;
        }
        if (static_cast<std::uint32_t>(found) != next) {
            // Copied before RemoveAt, since the pointer from ItemAt refers to the element about to
            // be removed.
            const WString moved = *names.ItemAt(static_cast<std::uint32_t>(found));
            names.RemoveAt(static_cast<std::uint32_t>(found), 1);
            names.InsertAt(next, moved);
        }
        ++next;
    }
}

} // namespace ZEK::SkinUtils
