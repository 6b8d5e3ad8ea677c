/*
 * Saves an application description and then generates a C++ header with one constant for each
 * string id that the application uses. SaveApplicationDescription writes the description file
 * first and goes on to WriteStringTablesHeader only if that succeeded. There the ids are collected
 * in a sorted set, BuildStringTablesHeader turns them into text in memory, and the file is written
 * only when its content differs. The sorted order makes the same ids give the same text, which
 * this comparison relies on.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/DescriptionSave.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZEK {

namespace {

constexpr char16_t kHeaderFileName[] = u"StringTables.h";

bool IsIdCharacter(char16_t c)
{
    // ASCII only, so an accepted id has as many UTF-8 bytes as characters, and the column width
    // counted in characters also fits the converted text.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' ||
           c == u'-';
}

// The id as a C string literal body: quotes and backslashes escaped.
std::string EscapeLiteral(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result;
}

} // namespace

ZEKRESULT BuildStringTablesHeader(const std::set<WString>& ids, std::string& text)
{
    // Cleared before the checks, so a rejected id leaves the caller with an empty text and not
    // with a partial or older one.
    text.clear();
    int width = 0;
    for (const WString& id : ids) {
        for (int i = 0; i < id.GetLength(); ++i) {
            if (!IsIdCharacter(id.GetAt(i))) {
                return E_FAIL;
            }
        }
        if (id.GetLength() > width) {
            width = id.GetLength();
        }
    }

    const std::string slashes(90, '/');
    std::string header;
    header += slashes + "\n";
    header += "// This file is created by Brevisk as part of the build of an ZEKFramework Application.\n";
    header += "// Don't modify this file. All modifications will be lost during the build process.\n";
    header += slashes + "\n";
    header += "\n";
    header += "#ifndef APPLICATION_STRINGTABLES_H\n";
    header += "#define APPLICATION_STRINGTABLES_H\n";
    header += "\n";
    header += "using StringID = const _TCHAR * const;\n";
    header += "\n";
    for (const WString& id : ids) {
        const std::string utf8 = ToUtf8(id);
        std::string identifier = utf8;
        // Dots and hyphens are not allowed in a C++ name, so only the name is changed; the literal
        // keeps the id as the lookup needs it. EDIT.CUT becomes SID_EDIT_CUT with the value
        // "EDIT.CUT".
        for (char& c : identifier) {
            if (c == '.' || c == '-') {
                c = '_';
            }
        }
        const std::string literal = EscapeLiteral(utf8);
        // The padded name takes at most width characters, and the fixed parts of the line with the
        // terminator take 25, so the extra 64 leaves room and snprintf does not cut the line.
        std::vector<char> line(identifier.size() + literal.size() + static_cast<std::size_t>(width) + 64);
        std::snprintf(line.data(), line.size(), "StringID SID_%-*s = _T(\"%s\");\n", width, identifier.c_str(),
                      literal.c_str());
        header += line.data();
    }
    header += "\n";
    header += "#endif //!APPLICATION_STRINGTABLES_H\n";
    text = std::move(header);
    return S_OK;
}

ZEKRESULT WriteStringTablesHeader(const ConstRCPtr<LApplicationDescriptor>& application)
{
    std::set<WString> ids;
    // Without an application the set stays empty, and a header without constants is still written.
    if (application) {
        application->CollectStringTableIds(ids);
    }

    const WString folder = SkinUtils::GetGeneratedCodeFolder();
    if (folder.IsEmpty()) {
        return E_FAIL;
    }
    std::string text;
    if (FAILED(BuildStringTablesHeader(ids, text))) {
        return E_FAIL;
    }

    JsonSkinWriter::MakeFolder(folder);

    // A file that holds the text already is left alone; anything else at
    // the path (a folder, a file that cannot be read) is for the write to
    // replace or to name as what it could not write.
    const WString path = File::JoinPath(folder, WString(kHeaderFileName));
    std::string current;
    std::string problem;
    if (Platform::ReadSmallFile(ToUtf8(path), text.size(), current, problem, Platform::LinkRule::Followed) ==
            Platform::SmallFile::Read &&
        current == text) {
        // S_FALSE is a success code, so FAILED does not catch it; it tells that the file was left
        // untouched.
        return S_FALSE;
    }
    try {
        JsonSkinWriter::WriteTextFile(path, text.data(), text.size());
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
    return S_OK;
}

ZEKRESULT SaveApplicationDescription(const ConstRCPtr<LApplicationDescriptor>& application, const WString& folder,
                                     const WString& descriptionName)
{
    const ZEKRESULT result = JsonSkinWriter::SaveApplicationFile(application, folder, descriptionName, true);
    if (FAILED(result)) {
        return result;
    }
    // A failure here is returned although the description file has already been saved.
    return WriteStringTablesHeader(application);
}

} // namespace ZEK
