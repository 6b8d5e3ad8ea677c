// Where the interned skin pieces find what is stored in separate files of the
// skin folder: parts, non-client lists and looks that are named but not yet
// registered, and the names of all such files. The control factory installs
// its storage here while it holds a loaded application; without one, nothing
// is loaded and no stored names are listed.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

class LVisualPartDescriptor;
class LNonClientList;
class LLookDescriptorBase;

class ISkinFileSource {
public:
    virtual ~ISkinFileSource() = default;

    // The piece stored under name, read and interned; null when there is none
    // or it cannot be read.
    virtual ConstRCPtr<LVisualPartDescriptor> LoadVisualPart(const WString& name) = 0;
    virtual ConstRCPtr<LNonClientList> LoadNonClientList(const WString& name) = 0;
    virtual ConstRCPtr<LLookDescriptorBase> LoadLook(const WString& name) = 0;

    // Appends the names of the stored pieces of each kind.
    virtual void GetPartNames(WStringArray& names) = 0;
    virtual void GetNonClientListNames(WStringArray& names) = 0;
    virtual void GetLookNames(WStringArray& names) = 0;
};

// The installed source, or null. Set and read on the user-interface thread.
ISkinFileSource* GetSkinFileSource();
// Installs source (null removes it); the caller keeps it alive while installed.
void SetSkinFileSource(ISkinFileSource* source);

} // namespace ZEK
