// The control-class list "Application.classes" (AppSkins folder) and the
// registration source "ControlClassRegistrations.h" (GeneratedCode folder) of
// the skin editor's export. The list maps every application control class the
// skins use, by its skin class name, to the C++ class that implements it and
// that class's base; rows already in the file survive every export, new
// classes get derived names, classes no skin uses drop out. From the list the
// registration source gets one registration line per class.
//
// A derived C++ class is never one that another row has: names that differ
// only in characters an identifier cannot hold ("Pkg.Größe", "Pkg.Grüße")
// get "_2", "_3", ... after the derived name, so that each class keeps its own
// class and skeleton files.
//
// Every file is written whole through a temporary file renamed into place, so
// a failed write leaves the old file, and only when its bytes change. Values
// are JSON-escaped in the list and
// C-escaped in string literals of the generated source; a row whose C++ class
// is not a C++ class name is left out of the source and reported.
#pragma once

#include "ZEKFramework/Controls/SkinEditor/ExportFiles.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/Types.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK::SkinUtils {

// One row of the class list, UTF-8 texts.
struct ControlClassInfo {
    AString Name;         // the skin class name, as registered with the control factory
    AString CppClass;     // the implementing class of the application's sources
    AString CppBaseClass; // its base class
};

using ControlClassList = Array<ControlClassInfo>;

// The largest class list read (a larger file is refused as unreadable).
inline constexpr std::size_t kMaxControlClassListBytes = 16u << 20;

// Empties list and fills it from the class list file: 0, or E_FAIL when the
// file cannot be read (the list stays empty). Malformed JSON, a row without
// one of the three members or a member that is no string throws the JSON
// library's error; a root that is no object or has no "classes" gives no rows.
ZEKRESULT ReadControlClassList(ControlClassList& list);

// The rows of the class list for the class names of all registered control
// descriptors (the framework's own "Framework." classes left out): the rows
// of existing first, in their order, then new ones derived
// (GetControlClassInfo); a derived C++ class that another row has gets the
// first free suffix "_2", "_3", ... A row whose C++ class was set by hand
// keeps it, also when another row has the same.
void MakeControlClassRows(const ControlClassList& existing, ControlClassList& rows);

// Adds the class list file of the rows MakeControlClassRows makes from the
// file's rows (none when it cannot be read) to plan, and gives the rows.
// E_FAIL without a skin source folder.
ZEKRESULT PlanControlClassList(ExportPlan& plan, ControlClassList& rows);

// Writes the class list when its text changes. 0, or E_FAIL when the folder
// or the file cannot be written (noted for Platform::GetLastWriteFailure).
ZEKRESULT WriteControlClassList();
// The class list text of rows, in the file's exact layout.
AString MakeControlClassListText(const ControlClassList& rows);

// Adds the registration source of rows to plan; E_FAIL without a skin
// source folder.
ZEKRESULT PlanControlClassRegistrations(const ControlClassList& rows, ExportPlan& plan);

// Writes the registration source when its text changes: 0 written, 1 the file
// already held the text, E_FAIL when the class list cannot be read or the
// file written.
ZEKRESULT WriteControlClassRegistrations();
// The registration source text of rows: one registration line per row, in
// order, its C++ class as the list holds it (a template, a qualified name),
// control characters made blanks so the line stays one.
AString MakeControlClassRegistrationsText(const ControlClassList& rows);

// The row for a skin class name: the first row of existing with that name
// when its C++ class is not empty; else a derived row: the C++ class the
// running application's control factory recorded for the name, or
// MakeIdentifier("L" + name), and the base class by the name's kind
// ("Dialog" LDialog, "Panel" LPanel, "View" LScrollView, "TabControl"
// LTabControl, else LControl; tested in that order, case-sensitive).
void GetControlClassInfo(const WString& className, const ControlClassList& existing, ControlClassInfo& info);

// text with every byte outside [A-Za-z0-9_] replaced by "_", and "_" put in
// front when it then begins with a digit or is empty.
AString MakeIdentifier(const AString& text);

// True for a C++ class name the generated sources may use: identifiers
// joined by "::", the first not beginning with a digit.
bool IsCppClassName(const AString& text);

// text as the inside of a C string literal: backslash, quote and every byte
// below 0x20 or 0x7F escaped.
AString EscapeCStringLiteral(const AString& text);

// Moves the names the list holds to the front of names, in the list's order
// (case-sensitive); the others follow in their order.
void OrderClassNamesLikeList(const ControlClassList& list, WStringArray& names);

} // namespace ZEK::SkinUtils
