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

namespace ZEK::SkinUtils {

namespace {

// Templates and skeletons are small source files; anything larger is refused.
constexpr std::size_t kMaxSourceBytes = 4u << 20;

using SkinEditor::FromView;
using SkinEditor::View;

std::string Replaced(std::string text, std::string_view find, std::string_view replacement)
{
    if (find.empty()) {
        return text;
    }
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
    }
    return text;
}

bool IsFrameworkClass(const WStringArray& frameworkClasses, std::string_view cppClass)
{
    return frameworkClasses.Find(FromUtf8(cppClass), true) >= 0;
}

// Whether a class row gets a skeleton and an include line: an unqualified,
// non-template class named "L..." on a base named "L...", both C++ names.
bool Qualifies(const ControlClassInfo& row)
{
    const std::string_view cppClass = View(row.CppClass);
    const std::string_view base = View(row.CppBaseClass);
    if (cppClass.empty() || cppClass[0] != 'L' || cppClass.find('<') != std::string_view::npos ||
        cppClass.find("::") != std::string_view::npos || base.empty() || base[0] != 'L') {
        return false;
    }
    if (!IsCppClassName(row.CppClass) || !IsCppClassName(row.CppBaseClass)) {
        DebugOutput::Narrow() << "Skeleton sources: class \"" << View(row.Name) << "\" left out: \"" << cppClass
                              << "\" or \"" << base << "\" is not a C++ class name" << std::endl;
        return false;
    }
    return true;
}

WString TemplatePath(const char16_t* name)
{
    const WString base = GetSkinSourceFolder();
    if (base.IsEmpty()) {
        return WString();
    }
    return File::JoinPath(
        File::JoinPath(File::JoinPath(base, JsonNames::SharedComponentsFolder()), WString(u"SkeletonTemplates")),
        WString(name));
}

AString LoadTemplate(const char16_t* name)
{
    const WString path = TemplatePath(name);
    std::string bytes;
    std::string problem;
    if (path.IsEmpty() ||
        Platform::ReadSmallFile(ToUtf8(path), kMaxSourceBytes, bytes, problem) != Platform::SmallFile::Read) {
        return AString();
    }
    return FromView(std::string_view(bytes.c_str()));
}

// The texts one child adds to the skeletons.
struct ChildTexts {
    std::string declarations;
    std::string handlerDeclarations;
    std::string lookups;
    std::string registrations;
    std::string handlers;
};

ChildTexts MakeChildTexts(const ControlClassInfo& row, const LControlDescriptor& descriptor,
                          const ControlClassList& classes)
{
    ChildTexts texts;
    const ConstRCPtr<LSkinDescriptor::SubControlList>& children = descriptor.GetSubControls();
    const std::string className(View(row.CppClass));
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        const LControlDescriptor& child = **children->GetAt(i);
        const AString childName(child.GetName());
        ControlClassInfo childInfo;
        GetControlClassInfo(child.GetClassName(), classes, childInfo);
        if (!IsCppClassName(childInfo.CppClass)) {
            DebugOutput::Narrow() << "Skeleton sources: child \"" << View(childName) << "\" of \"" << className
                                  << "\" left out: \"" << View(childInfo.CppClass) << "\" is not a C++ class name"
                                  << std::endl;
            continue;
        }
        const std::string childClass(View(childInfo.CppClass));
        std::string capName(View(MakeIdentifier(childName)));
        capName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capName[0])));
        const std::string member = "m" + capName + "RCPtr";
        const std::string handler = "On" + capName + "Notification";

        texts.declarations += "\tRCPtr<class " + childClass + ">\t\t\t\tm" + capName + "RCPtr;\n";
        texts.handlerDeclarations += "\tNHRESULT On" + capName +
                                     "Notification(const NotificationDistributorRCPtr & distributorRCPtr, const "
                                     "ConstNotificationRCPtr & notificationRCPtr);\n";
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

enum class WriteOutcome { Written, Unchanged, Declined, Failed };

// Writes text to path through a temporary file unless path holds it already;
// a file with other content is replaced only when mayOverwrite says so.
WriteOutcome WriteSource(const WString& path, std::string_view text, const OverwriteQuestion& mayOverwrite)
{
    std::string old;
    std::string problem;
    const Platform::SmallFile found = Platform::ReadSmallFile(ToUtf8(path), kMaxSourceBytes, old, problem);
    if (found == Platform::SmallFile::Read && old == text) {
        return WriteOutcome::Unchanged;
    }
    if (found != Platform::SmallFile::Missing && !(found == Platform::SmallFile::Read && old.empty()) &&
        !(mayOverwrite && mayOverwrite(path))) {
        return WriteOutcome::Declined;
    }
    return Platform::ReplaceFile(ToUtf8(path), text.data(), text.size()) ? WriteOutcome::Written : WriteOutcome::Failed;
}

} // namespace

AString ReplaceAll(const AString& text, const AString& find, const AString& replacement)
{
    return FromView(Replaced(std::string(View(text)), View(find), View(replacement)));
}

AString LoadHeaderTemplate()
{
    return LoadTemplate(u"HeaderTemplate.h");
}

AString LoadSourceTemplate()
{
    return LoadTemplate(u"SourceTemplate.cpp");
}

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
    if (IsFrameworkClass(frameworkClasses, base)) {
        text = Replaced(text, "#include \"$BaseNameNoL$.h\"\n", "");
    }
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

AString MakeAppControlsHeaderText(const ControlClassList& classes, const WStringArray& frameworkClasses)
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
        if (!Qualifies(row) || IsFrameworkClass(frameworkClasses, className) || !included.insert(className).second) {
            continue;
        }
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
    if (descriptor->GetClassName() == name) {
        out.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(descriptor)));
        return;
    }
    const ConstRCPtr<LSkinDescriptor::SubControlList>& children = descriptor->GetSubControls();
    for (std::uint32_t i = 0; children && i < children->GetCount(); ++i) {
        CollectDescriptorsOfClass(*children->GetAt(i), name, out);
    }
}

ZEKRESULT GenerateSkeletonSources(const ControlClassList& classes, const LApplicationDescriptor* application,
                                  const WStringArray& frameworkClasses, const OverwriteQuestion& mayOverwrite)
{
    const WString appSkins = GetAppSkinsFolder();
    if (appSkins.IsEmpty()) {
        return E_FAIL;
    }
    const WString folder = File::JoinPath(appSkins, JsonNames::SkeletonSourcesFolder());
    if (!File::IsDirectory(folder) && FAILED(File::CreateDirectoryPath(folder))) {
        return E_FAIL;
    }
    const AString sourceTemplate = LoadSourceTemplate();
    const AString headerTemplate = LoadHeaderTemplate();

    for (std::uint32_t i = 0; i < classes.GetCount(); ++i) {
        const ControlClassInfo& row = *classes.GetAt(i);
        if (!Qualifies(row) || !application) {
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
        if (descriptors.GetCount() == 0 || IsFrameworkClass(frameworkClasses, className)) {
            continue;
        }
        const LControlDescriptor& first = **descriptors.GetAt(0);
        const AString source = FillSourceTemplate(sourceTemplate, row, first, classes);
        if (source.IsEmpty()) {
            continue;
        }
        const WString stem = FromUtf8(className.substr(1));
        if (WriteSource(File::JoinPath(folder, stem + WString(u".cpp")), View(source), mayOverwrite) ==
            WriteOutcome::Failed) {
            continue;
        }
        const AString header = FillHeaderTemplate(headerTemplate, row, first, classes, frameworkClasses);
        if (!header.IsEmpty()) {
            WriteSource(File::JoinPath(folder, stem + WString(u".h")), View(header), mayOverwrite);
        }
    }

    const WString generated = GetGeneratedCodeFolder();
    if (!generated.IsEmpty() && File::IsDirectory(generated)) {
        const AString list = MakeAppControlsHeaderText(classes, frameworkClasses);
        const WString path = File::JoinPath(generated, WString(u"AppControls_pch.h"));
        std::string old;
        std::string problem;
        if (Platform::ReadSmallFile(ToUtf8(path), kMaxSourceBytes, old, problem) != Platform::SmallFile::Read ||
            old != View(list)) {
            Platform::ReplaceFile(ToUtf8(path), list.GetString(), static_cast<std::size_t>(list.GetLength()));
        }
    }
    return S_OK;
}

ZEKRESULT GenerateSkeletonSources(const OverwriteQuestion& mayOverwrite)
{
    ControlClassList classes;
    ReadControlClassList(classes);
    const LFrameworkApp* app = LFrameworkApp::GetApplication();
    const WStringArray none;
    const ConstRCPtr<LApplicationDescriptor> application = ApplicationServices::GetApplicationDescriptor();
    return GenerateSkeletonSources(classes, application.Get(), app ? app->GetFrameworkClassList() : none, mayOverwrite);
}

} // namespace ZEK::SkinUtils
