// The editor's own application skin "Framework.Skinning" beside a loaded
// description: the skin is generated at build time as one application-skin
// file, which a program that runs the editor adds to whatever description it
// loaded.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace ZEK {

class LAppSkin;
class LControlDescriptor;
class LControlFactory;

// The file name of the generated skin ("Framework.Skinning.appskin").
WString GetSkinEditorSkinFileName();

// Reads the editor skin from folder and appends it to the factory's loaded
// description (a new description with the same skins, locales, locale and
// default font, and the editor skin last), so GetFrameworkSkinningAppSkin
// finds it. 1, nothing changed, when the description has such a skin
// already; E_FAIL without a loaded description or when the file cannot be
// read.
ZEKRESULT AddSkinEditorSkin(LControlFactory& factory, const WString& folder);
// The same with the editor skin already read (a program that starts several
// applications reads it once); E_FAIL also for a null skin.
ZEKRESULT AddSkinEditorSkin(LControlFactory& factory, const ConstRCPtr<LAppSkin>& editorSkin);

// The names of the top-level control descriptors of the loaded editor skin
// (its dialogs; not its "contextMenu", a popup), in skin order; empty
// without the editor skin.
WStringArray GetSkinEditorWindowNames();
// The same names of editorSkin, loaded or not; empty for null.
WStringArray GetSkinEditorWindowNames(const ConstRCPtr<LAppSkin>& editorSkin);

// The editor's classes (GetSkinEditorClassNames) that the editor skin in
// folder gives a skin "Std" and that are no dialog's class: the panels the
// editor's windows host.
WStringArray GetSkinEditorPanelClasses(const WString& folder);

// A top-level descriptor of the loaded editor skin, "panelHost", of width x
// height pixels, that holds one child "panel" of className in its skin
// skinName of the editor skin in folder, filling it: a root window of its
// own for a panel the editor otherwise hosts in its dialogs. Null when the
// editor skin is not loaded, the file cannot be read or it has no such skin.
ConstRCPtr<LControlDescriptor> MakeSkinEditorPanelHost(const WString& folder, const WString& className,
                                                       const WString& skinName, std::int32_t width,
                                                       std::int32_t height);
// The same host with the panel read from document, an editor skin document
// (a changed copy of the generated one) whose images are in folder, instead
// of the loaded editor skin. Null also when document has no such skin.
ConstRCPtr<LControlDescriptor> MakeSkinEditorPanelHost(const nlohmann::json& document, const WString& folder,
                                                       const WString& className, const WString& skinName,
                                                       std::int32_t width, std::int32_t height);

} // namespace ZEK
