// Skeleton sources of the skin editor's export: for every application control
// class of the class list that the skins use, a source and a header made from
// the designer's two templates (SharedComponents/SkeletonTemplates:
// "SourceTemplate.cpp", "HeaderTemplate.h") with the class names filled in and,
// per child control, a member, a look-up by name, a notification
// registration and an empty handler; written to AppSkins/SkeletonSources as
// the class name without its first letter, ".cpp" and ".h". Then the include
// list "AppControls_pch.h" in GeneratedCode, which names only the skeleton
// headers that exist after the export, so that it compiles.
//
// The templates are the designer's: without both of them no class gets a
// skeleton, and the plan says so. Every file is written whole through a
// temporary file renamed into place, only when its bytes change. A skeleton
// that exists with other content is replaced only when the caller's question
// allows it (the designer may have filled it in). Child names are C-escaped
// inside string literals, and children whose names give one identifier get
// "_2", "_3", ... after it; classes whose names are no C++ class names get no
// skeleton and no include line, and the plan names them.
#pragma once

#include "ZEKFramework/Controls/SkinEditor/ControlClassList.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

#include <cstddef>
#include <functional>

namespace ZEK {
class LApplicationDescriptor;
class LControlDescriptor;
} // namespace ZEK

namespace ZEK::SkinUtils {

using ControlDescriptorRefs = RCPtrArray<LControlDescriptor, 1, 0>;

// The largest template or skeleton read; a larger one is refused.
inline constexpr std::size_t kMaxSkeletonBytes = 4u << 20;

// Adds to plan the skeleton sources of classes (each C++ class once, shaped
// by the first descriptor of its first row that a skin of application uses)
// and then the include list, and says in plan.skeletonNote why classes that
// would get skeletons get none. E_FAIL without a skin source folder (nothing
// added).
ZEKRESULT PlanSkeletonSources(const ControlClassList& classes, const LApplicationDescriptor* application,
                              const WStringArray& frameworkClasses, ExportPlan& plan);

// The whole step for the running application (its description and its
// framework class names): planned, checked and written. Returns 0, or E_FAIL
// when there is no skin source folder or a file cannot be written (noted for
// Platform::GetLastWriteFailure; nothing is written when the check finds it).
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
// The text of "AppControls_pch.h": an include line for each class that
// qualifies, each C++ class once, when hasHeader says its skeleton header
// exists.
AString MakeAppControlsHeaderText(const ControlClassList& classes, const WStringArray& frameworkClasses,
                                  const std::function<bool(const AString& cppClass)>& hasHeader);

// Appends descriptor when its class is name (case-sensitive), else searches
// its sub-controls depth first.
void CollectDescriptorsOfClass(const ConstRCPtr<LControlDescriptor>& descriptor, const WString& name,
                               ControlDescriptorRefs& out);

// Every occurrence of a non-empty find replaced; a replacement is never
// searched again.
AString ReplaceAll(const AString& text, const AString& find, const AString& replacement);

} // namespace ZEK::SkinUtils
