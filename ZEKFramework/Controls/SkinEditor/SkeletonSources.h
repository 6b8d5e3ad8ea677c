// Skeleton sources of the skin editor's export: for every application control
// class of the class list that the skins use, a source and a header made from
// the designer's two templates (SharedComponents/SkeletonTemplates:
// "SourceTemplate.cpp", "HeaderTemplate.h") with the class names filled in and,
// per child control, a member, a look-up by name, a notification
// registration and an empty handler; written to AppSkins/SkeletonSources as
// the class name without its first letter, ".cpp" and ".h". Then the include
// list "AppControls_pch.h" in GeneratedCode.
//
// Every file is written whole through a temporary file renamed into place. A
// skeleton that exists with other content is replaced only when the caller's
// question allows it (the designer may have filled it in). Child names are
// C-escaped inside string literals; classes whose names are no C++ class
// names get no skeleton and no include line, and are named on the debug output.
#pragma once

#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <functional>

namespace ZEK {
class LApplicationDescriptor;
class LControlDescriptor;
} // namespace ZEK

namespace ZEK::SkinUtils {

using ControlDescriptorRefs = RCPtrArray<LControlDescriptor, 1, 0>;
// Asked with the path of a skeleton that exists with other content; true
// replaces it.
using OverwriteQuestion = std::function<bool(const WString& path)>;

// The whole step for the running application (its description and its
// framework class names). Returns 0, or E_FAIL when the skeleton folder can
// neither be found nor made (nothing is written then).
ZEKRESULT GenerateSkeletonSources(const OverwriteQuestion& mayOverwrite);
// The same over explicit inputs.
ZEKRESULT GenerateSkeletonSources(const ControlClassList& classes, const LApplicationDescriptor* application,
                                  const WStringArray& frameworkClasses, const OverwriteQuestion& mayOverwrite);

// The template text, cut at its first NUL; empty when the file cannot be read.
AString LoadHeaderTemplate();
AString LoadSourceTemplate();

// The expanded templates for one class row and its first descriptor; the
// empty text for an empty template.
AString FillSourceTemplate(const AString& templateText, const ControlClassInfo& row,
                           const LControlDescriptor& descriptor, const ControlClassList& classes);
AString FillHeaderTemplate(const AString& templateText, const ControlClassInfo& row,
                           const LControlDescriptor& descriptor, const ControlClassList& classes,
                           const WStringArray& frameworkClasses);
// The text of "AppControls_pch.h".
AString MakeAppControlsHeaderText(const ControlClassList& classes, const WStringArray& frameworkClasses);

// Appends descriptor when its class is name (case-sensitive), else searches
// its sub-controls depth first.
void CollectDescriptorsOfClass(const ConstRCPtr<LControlDescriptor>& descriptor, const WString& name,
                               ControlDescriptorRefs& out);

// Every occurrence of a non-empty find replaced; a replacement is never
// searched again.
AString ReplaceAll(const AString& text, const AString& find, const AString& replacement);

} // namespace ZEK::SkinUtils
