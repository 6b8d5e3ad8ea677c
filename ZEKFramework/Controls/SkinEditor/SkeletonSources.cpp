/*
 * Plans and writes C++ starting points for the control classes that an application's skins use: a
 * source and a header per class, filled from two templates, and one header that includes them.
 * PlanSkeletonSources selects the class rows, finds a descriptor for each in the skins, and has
 * the Fill functions replace the placeholders with names and with text made from the descriptor's
 * children. It only adds files to an ExportPlan, along with a note on classes left out;
 * GenerateSkeletonSources passes the plan to WritePlannedFiles. The include list is made last,
 * because it depends on which classes were planned.
 */
#include "ZEKFramework/Controls/SkinEditor/SkeletonSources.h"

#include "Platform/File.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ApplicationServices.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/Controls/SkinEditor/TextView.h"
#include "ZEKFramework/Utilities/DebugOutput.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZEK::SkinUtils {

namespace {

using SkinEditor::FromView;
using SkinEditor::View;

// These names are used both to find the templates and to name them in the note for the user.
constexpr char16_t kSourceTemplateName[] = u"SourceTemplate.cpp";
constexpr char16_t kHeaderTemplateName[] = u"HeaderTemplate.h";

std::string Replaced(std::string text, std::string_view find, std::string_view replacement)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (find.empty()) {
        return text;
    }
    // The search goes on after the inserted text, so a replacement that contains the search text
    // is not expanded again: "a" to "aa" turns "aba" into "aabaa" and stops.
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
    }
    return text;
}

bool IsFrameworkClass(const WStringArray& frameworkClasses, std::string_view cppClass)
{
    return frameworkClasses.Find(FromUtf8(cppClass), true) >= 0;
}

// Whether a class row has the shape of one that gets a skeleton and an
// include line: an unqualified, non-template class named "L..." on a base
// named "L...".
bool HasSkeletonShape(const ControlClassInfo& row)
{
    // Purely a test of spelling: "LFoo<int>" and "ns::LFoo" fail it. It is kept apart from
    // Qualifies so that a class of the right shape with an unusable name can be reported to the
    // user instead of being dropped silently.
    const std::string_view cppClass = View(row.CppClass);
    const std::string_view base = View(row.CppBaseClass);
    return !cppClass.empty() && cppClass[0] == 'L' && cppClass.find('<') == std::string_view::npos &&
           cppClass.find("::") == std::string_view::npos && !base.empty() && base[0] == 'L';
}

// Whether a class row gets a skeleton and an include line: of that shape,
// both names C++ class names.
bool Qualifies(const ControlClassInfo& row)
{
    return HasSkeletonShape(row) && IsCppClassName(row.CppClass) && IsCppClassName(row.CppBaseClass);
}

WString TemplatePath(const char16_t* name)
{
    // An empty result means that there is no skin source folder, which ReadTemplate reports as a
    // problem of its own.
    const WString base = GetSkinSourceFolder();
    if (base.IsEmpty()) {
        return WString();
    }
    return File::JoinPath(
        File::JoinPath(File::JoinPath(base, JsonNames::SharedComponentsFolder()), WString(u"SkeletonTemplates")),
        WString(name));
}

// A template's text, cut at its first NUL, or what is wrong with it (a
// phrase after its path) with the text empty.
struct TemplateText {
    AString text;
    std::string problem;
};

TemplateText ReadTemplate(const char16_t* name)
{
    TemplateText read;
    const WString path = TemplatePath(name);
    if (path.IsEmpty()) {
        read.problem = "has no skin source tree";
        return read;
    }
    std::string bytes;
    switch (
        Platform::ReadSmallFile(ToUtf8(path), kMaxSkeletonBytes, bytes, read.problem, Platform::LinkRule::Followed)) {
    case Platform::SmallFile::Read:
        // Building the view from c_str() is what cuts the text at the first NUL. A file that
        // starts with a NUL therefore counts as empty.
        read.text = FromView(std::string_view(bytes.c_str()));
        if (read.text.IsEmpty()) {
            read.problem = "is empty";
        }
        break;
    case Platform::SmallFile::Missing:
        read.problem = "is missing";
        break;
    case Platform::SmallFile::TooLarge:
        // The size in this message is written out by hand, so it has to be changed together with
        // kMaxSkeletonBytes.
        read.problem = "is larger than 4 MiB";
        break;
    // For other outcomes the text stays empty and problem keeps what ReadSmallFile put there.
    default:
        break;
    }
    return read;
}

// The texts one child adds to the skeletons.
struct ChildTexts {
    std::string declarations;
    std::string handlerDeclarations;
    std::string lookups;
    std::string registrations;
    std::string handlers;
};

// Builds the pieces for the header and the source in one pass over the direct children, so that
// the member and handler names agree between the two files. Both Fill functions call it with the
// same arguments and each takes the pieces it needs.
ChildTexts MakeChildTexts(const ControlClassInfo& row, const LControlDescriptor& descriptor,
                          const ControlClassList& classes)
{
    ChildTexts texts;
    const ConstRCPtr<LSkinDescriptor::SubControlList>& children = descriptor.GetSubControls();
    const std::string className(View(row.CppClass));
    // Children whose names differ only in characters an identifier cannot
    // hold ("a b", "a-b") still get members and handlers of their own.
    std::set<std::string> capNames;
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        const LControlDescriptor& child = **children->GetAt(i);
        const AString childName(child.GetName());
        ControlClassInfo childInfo;
        GetControlClassInfo(child.GetClassName(), classes, childInfo);
        // The class name goes into the generated code as it stands, so a child without a usable
        // one is left out of all five texts, and the reason goes to the debug output.
        if (!IsCppClassName(childInfo.CppClass)) {
            DebugOutput::Narrow() << "Skeleton sources: child \"" << View(childName) << "\" of \"" << className
                                  << "\" left out: \"" << View(childInfo.CppClass) << "\" is not a C++ class name"
                                  << std::endl;
            continue;
        }
        const std::string childClass(View(childInfo.CppClass));
        std::string capName(View(MakeIdentifier(childName)));
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char may hold.
        capName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capName[0])));
        const std::string base = capName;
        // The insert is also the test for a duplicate. If three children all give "A_b", the first
        // keeps it, the second becomes "A_b_2" and the third "A_b_3". The suffix is always added
        // to base, so suffixes do not pile up.
        for (int n = 2; !capNames.insert(capName).second; ++n) {
            capName = base + "_" + std::to_string(n);
        }
        // For the identifier "OkButton" the member is "mOkButtonRCPtr" and the handler
        // "OnOkButtonNotification". The declarations below spell out the same patterns, so a
        // change to one must be made in the other.
        const std::string member = "m" + capName + "RCPtr";
        const std::string handler = "On" + capName + "Notification";

        texts.declarations += "\tRCPtr<class " + childClass + ">\t\t\t\tm" + capName + "RCPtr;\n";
        texts.handlerDeclarations += "\tNHRESULT On" + capName +
                                     "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const "
                                     "ConstNotificationRCPtr & notificationRCPtr);\n";
        // Dropping the first letter turns the class "LButton" into the pointer type "ButtonRCPtr".
        // The child is looked up by its original name, escaped for a string literal, and not by
        // the identifier made from it.
        texts.lookups += "\t\tTHROW_IF_NULL(" + member + " = " + childClass.substr(1) +
                         "RCPtr::Downcast(GetChild(_T(\"" + std::string(View(EscapeCStringLiteral(childName))) +
                         "\"))), \"Child Control Not Found\");\n";
        texts.registrations += "\t\tVERIFY_SUCCEEDED(mNotificationHandlerRCPtr->RegisterForNotification(&" + className +
                               "::" + handler + ", " + member + ", NID_VALUE_CHANGE)); \n";
        texts.handlers += "NHRESULT " + className + "::" + handler +
                          "(const NotificationDistributorRCPtr & distributorRCPtr, const ConstNotificationRCPtr & "
                          "notificationRCPtr)\n{\n\treturn NH_FORWARD_TO_BASE;\n}\n\n\n";
    }
    return texts;
}

// "the class A", "the 2 classes A and B", "the 3 classes A, B and C".
std::string NameClasses(const std::vector<std::string>& names)
{
    if (names.size() == 1) {
        return "the class " + names.front();
    }
    std::string text = "the " + std::to_string(names.size()) + " classes ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For three names the separators are nothing, ", " and " and ". The list must not be
        // empty, as there would be no class to name.
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

} // namespace

AString ReplaceAll(const AString& text, const AString& find, const AString& replacement)
{
    return FromView(Replaced(std::string(View(text)), View(find), View(replacement)));
}

AString LoadHeaderTemplate()
{
    return ReadTemplate(kHeaderTemplateName).text;
}

AString LoadSourceTemplate()
{
    return ReadTemplate(kSourceTemplateName).text;
}

// The row's CppClass must not be empty, because substr(1) throws on an empty string;
// PlanSkeletonSources passes only rows that meet Qualifies. An empty template gives an empty
// result.
AString FillSourceTemplate(const AString& templateText, const ControlClassInfo& row,
                           const LControlDescriptor& descriptor, const ControlClassList& classes)
{
    if (templateText.IsEmpty()) {
        return AString();
    }
    const std::string className(View(row.CppClass));
    std::string text(View(templateText));
    text = Replaced(text, "$ClassNameNoL$", className.substr(1));
    text = Replaced(text, "$ClassName$", className);
    // The child texts go in after the class names, so text that comes from child names is not
    // searched for the class placeholders.
    const ChildTexts children = MakeChildTexts(row, descriptor, classes);
    text = Replaced(text, "$ChildrenDefinitions$", children.lookups);
    text = Replaced(text, "$ChildrenNotifiations$", children.registrations);
    text = Replaced(text, "$ChildrenNotificationMethods$", children.handlers);
    return FromView(text);
}

AString FillHeaderTemplate(const AString& templateText, const ControlClassInfo& row,
                           const LControlDescriptor& descriptor, const ControlClassList& classes,
                           const WStringArray& frameworkClasses)
{
    if (templateText.IsEmpty()) {
        return AString();
    }
    const std::string className(View(row.CppClass));
    const std::string base(View(row.CppBaseClass));
    std::string text(View(templateText));
    // A base from the framework has no skeleton header to include. The line must go before
    // $BaseNameNoL$ is replaced, since it would no longer match afterwards. The match takes in the
    // line break, so no blank line is left behind.
    if (IsFrameworkClass(frameworkClasses, base)) {
        text = Replaced(text, "#include \"$BaseNameNoL$.h\"\n", "");
    }
    // Upper case of the name without its first letter: "LMyPanel" gives "MYPANEL".
    std::string upper = className.substr(1);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    text = Replaced(text, "$CLASSNAMENOLTOUPPER$", upper);
    text = Replaced(text, "$ClassNameNoL$", className.substr(1));
    text = Replaced(text, "$ClassName$", className);
    text = Replaced(text, "$BaseNameNoL$", base.substr(1));
    text = Replaced(text, "$BaseName$", base);
    const ChildTexts children = MakeChildTexts(row, descriptor, classes);
    text = Replaced(text, "$ChildrenDeclarations$", children.declarations);
    text = Replaced(text, "$ChildrenNotificationDeclarations$", children.handlerDeclarations);
    return FromView(text);
}

// Builds the text of the include list in the order of the class rows. Whether a header exists is
// left to the caller's hasHeader, so this function does not touch the disk itself.
AString MakeAppControlsHeaderText(const ControlClassList& classes, const WStringArray& frameworkClasses,
                                  const std::function<bool(const AString& cppClass)>& hasHeader)
{
    std::string text = "// =============================================================================\n"
                       "// $HeadURL:  $\n"
                       "// \n"
                       "// Last Check-in: $LastChangedDate:  $  $LastChangedBy:  $  $Change:  $\n"
                       "//\n"
                       "// DESCRIPTION:\n"
                       "// \n"
                       "// ---\n"
                       "// See source control log for revision comments.\n"
                       "// \n"
                       "// =============================================================================\n\n"
                       "#if _MSC_VER\n"
                       "#pragma once\n"
                       "#endif\n\n"
                       "#ifndef __APPCONTROLS_H__\n"
                       "#define __APPCONTROLS_H__\n\n";
    std::set<std::string> included;
    for (std::uint32_t i = 0; i < classes.GetCount(); ++i) {
        const ControlClassInfo& row = *classes.GetAt(i);
        const std::string className(View(row.CppClass));
        // hasHeader comes last because it may have to ask the file system; rows that fail the
        // cheaper tests never get that far. The included set keeps two rows with the same C++
        // class from giving two include lines.
        if (!Qualifies(row) || IsFrameworkClass(frameworkClasses, className) || included.count(className) != 0 ||
            !hasHeader(row.CppClass)) {
            continue;
        }
        included.insert(className);
        text += "#include \"" + className.substr(1) + ".h\"\n";
    }
    text += "\n#endif // __APPCONTROLS_H__\n";
    return FromView(text);
}

void CollectDescriptorsOfClass(const ConstRCPtr<LControlDescriptor>& descriptor, const WString& name,
                               ControlDescriptorRefs& out)
{
    if (!descriptor) {
        return;
    }
    // The search stops at a match: a control of the same class nested inside a matching one is not
    // collected. Other branches are still searched, parents before children.
    if (descriptor->GetClassName() == name) {
        out.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(descriptor)));
        return;
    }
    const ConstRCPtr<LSkinDescriptor::SubControlList>& children = descriptor->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        CollectDescriptorsOfClass(*children->GetAt(i), name, out);
    }
}

// Fails only when one of the two target folders is unknown, and then before the plan is touched.
// Templates that cannot be read and unusable class names are no failure; they end up in
// skeletonNote.
ZEKRESULT PlanSkeletonSources(const ControlClassList& classes, const LApplicationDescriptor* application,
                              const WStringArray& frameworkClasses, ExportPlan& plan)
{
    const WString appSkins = GetAppSkinsFolder();
    const WString generated = GetGeneratedCodeFolder();
    if (appSkins.IsEmpty() || generated.IsEmpty()) {
        return E_FAIL;
    }
    const WString folder = File::JoinPath(appSkins, JsonNames::SkeletonSourcesFolder());
    // Both templates are read once, before the loop, so every class is filled from the same text
    // and their problems are at hand for the note.
    const TemplateText sourceTemplate = ReadTemplate(kSourceTemplateName);
    const TemplateText headerTemplate = ReadTemplate(kHeaderTemplateName);
    const auto headerPath = [&](const std::string& cppClass) {
        return File::JoinPath(folder, FromUtf8(cppClass.substr(1)) + WString(u".h"));
    };

    std::set<std::string> planned;     // the C++ classes that get skeletons
    std::vector<std::string> waiting;  // skin classes that would get them, but for the templates
    std::vector<std::string> misnamed; // skin classes whose names are no C++ class names
    for (std::uint32_t i = 0; i < classes.GetCount(); ++i) {
        const ControlClassInfo& row = *classes.GetAt(i);
        // Without an application no row gets past this point, so the plan holds only the include
        // list, with headers already on disk.
        if (!HasSkeletonShape(row) || !application) {
            continue;
        }
        ControlDescriptorRefs descriptors;
        const WString name = FromUtf8(View(row.Name));
        const LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
        for (std::uint32_t s = 0; s < skins.GetCount(); ++s) {
            const LAppSkin::ControlList& controls = (*skins.GetAt(s))->GetControls();
            for (std::uint32_t c = 0; c < controls.GetCount(); ++c) {
                CollectDescriptorsOfClass(*controls.GetAt(c), name, descriptors);
            }
        }
        const std::string className(View(row.CppClass));
        // A class no skin uses gets no skeleton, nor does a framework class or one already planned
        // under another row. This comes before the Qualifies test, so the user is told only of
        // names that really cost a skeleton.
        if (descriptors.GetCount() == 0 || IsFrameworkClass(frameworkClasses, className) ||
            planned.count(className) != 0) {
            continue;
        }
        if (!Qualifies(row)) {
            misnamed.push_back(std::string(View(row.Name)) + " (C++ class \"" + className + "\", base \"" +
                               std::string(View(row.CppBaseClass)) + "\")");
            continue;
        }
        // A source without its header, or the other way round, does not
        // compile: a class gets both or neither.
        if (sourceTemplate.text.IsEmpty() || headerTemplate.text.IsEmpty()) {
            waiting.emplace_back(View(row.Name));
            continue;
        }
        // The first descriptor found, in the order of the skins and their controls, decides which
        // children the skeleton has. Others of the same class may have different children, and
        // these are not merged in.
        const LControlDescriptor& first = **descriptors.GetAt(0);
        const AString source = FillSourceTemplate(sourceTemplate.text, row, first, classes);
        const AString header = FillHeaderTemplate(headerTemplate.text, row, first, classes, frameworkClasses);
        const WString stem = FromUtf8(className.substr(1));
        plan.files.push_back(
            {File::JoinPath(folder, stem + WString(u".cpp")), std::string(View(source)), name, row.CppClass});
        plan.files.push_back({headerPath(className), std::string(View(header)), name, row.CppClass});
        planned.insert(className);
    }

    // The include list names the headers this export writes or keeps, and
    // those an earlier one left (a class no skin uses now): never one that
    // is not there.
    const AString list = MakeAppControlsHeaderText(classes, frameworkClasses, [&](const AString& cppClass) {
        const std::string className(View(cppClass));
        // The planned set has to be asked as well as the disk: the headers of this export are not
        // written until the plan is carried out.
        return planned.count(className) != 0 || Platform::IsRegularFile(ToUtf8(headerPath(className)));
    });
    plan.files.push_back(
        {File::JoinPath(generated, WString(u"AppControls_pch.h")), std::string(View(list)), WString(), AString()});

    std::string note;
    // A class waits only if a template text is empty, so at least one problem is found below. With
    // both affected they are joined, as in ".../SourceTemplate.cpp is missing;
    // .../HeaderTemplate.h is empty".
    if (!waiting.empty()) {
        const std::string templates = ToUtf8(File::JoinPath(
            File::JoinPath(GetSkinSourceFolder(), JsonNames::SharedComponentsFolder()), WString(u"SkeletonTemplates")));
        std::string problems;
        for (const auto& [name, read] :
             {std::pair{kSourceTemplateName, &sourceTemplate}, std::pair{kHeaderTemplateName, &headerTemplate}}) {
            if (read->text.IsEmpty()) {
                problems +=
                    (problems.empty() ? "" : "; ") + templates + "/" + ToUtf8(WString(name)) + " " + read->problem;
            }
        }
        note += "No skeleton sources were written for " + NameClasses(waiting) + ": " + problems +
                ". The two templates (SourceTemplate.cpp and HeaderTemplate.h) are the designer's own: the "
                "editor's manual page (skin-editor(1)) says what they hold. AppControls_pch.h includes only "
                "the skeleton headers that exist.";
    }
    for (const std::string& row : misnamed) {
        // The blank line is put only between paragraphs, so the note does not begin with one when
        // no class was waiting for the templates.
        note += std::string(note.empty() ? "" : "\n\n") + "The class " + row +
                " gets no skeleton source and no include line: a name in " + ToUtf8(GetAppSkinsFolder()) + "/" +
                ToUtf8(JsonNames::ClassListFileName()) + " is no C++ class name.";
    }
    // Replaces any earlier note in the plan; it is empty when there is nothing to report.
    plan.skeletonNote = FromUtf8(note);
    return S_OK;
}

// Nothing is written unless planning succeeds as a whole. mayOverwrite is handed on to the writing
// step and plays no part in planning.
ZEKRESULT GenerateSkeletonSources(const ControlClassList& classes, const LApplicationDescriptor* application,
                                  const WStringArray& frameworkClasses, const OverwriteQuestion& mayOverwrite)
{
    ExportPlan plan;
    if (FAILED(PlanSkeletonSources(classes, application, frameworkClasses, plan))) {
        return E_FAIL;
    }
    return WritePlannedFiles(plan, mayOverwrite);
}

ZEKRESULT GenerateSkeletonSources(const OverwriteQuestion& mayOverwrite)
{
    ControlClassList classes;
    ReadControlClassList(classes);
    const LFrameworkApp* app = LFrameworkApp::GetApplication();
    const WStringArray none;
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    // The local application reference keeps the descriptor alive while its raw pointer is in use.
    // Without an app object the framework list is empty, so no class is left out as a framework
    // class.
    return GenerateSkeletonSources(classes, application.Get(), app ? app->GetFrameworkClassList() : none, mayOverwrite);
}

} // namespace ZEK::SkinUtils
