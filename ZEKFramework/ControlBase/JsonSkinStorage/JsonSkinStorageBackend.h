// The JSON skin-folder storage of the control factory: keeps the skin folder
// ("::" for the program's resources), hands loading to the JSON reader and
// saving to the JSON writer and the string-id header, lists the separately
// stored skin files and loads them on demand, keeping what it loaded.
//
// A name once loaded successfully (its result may be the null object) is never
// read again while the storage lives; a missing file or a failed read leaves
// no trace, so it is tried again on the next request.
#pragma once

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <map>

namespace ZEK {

class LApplicationDescriptor;
class LLookDescriptorBase;
class LNonClientList;
class LVisualPartDescriptor;

class JsonSkinStorageBackend {
public:
    JsonSkinStorageBackend();
    JsonSkinStorageBackend(const JsonSkinStorageBackend&) = delete;
    JsonSkinStorageBackend& operator=(const JsonSkinStorageBackend&) = delete;
    ~JsonSkinStorageBackend();

    // The text up to its first zero character becomes the folder.
    void SetFolder(const WString& folder);
    const WString& GetFolder() const { return mFolder; }

    // Reads the description name (e.g. "Application.dsc") of the folder into
    // descriptor: 0, or E_FAIL with descriptor unchanged. Either way the
    // control skins of this load replace the kept ones.
    ZEKRESULT LoadApplication(ConstRCPtr<LApplicationDescriptor>& descriptor, const WString& name);
    // Writes the description into the skin source tree, then the string-id
    // header: the first negative result, else 0.
    ZEKRESULT SaveApplication(const ConstRCPtr<LApplicationDescriptor>& descriptor, const WString& name);

    const JsonSkinStorage::ControlDictionary& GetControlDictionary() const { return mControls; }

    // Image file names of the image folder and the shared image folder (".png",
    // case-sensitive), sorted ordinally, each once.
    WStringArray GetImageFileNames() const;
    // Names (without extension) of the look, non-client-list and part files
    // of the shared folders, in the order the folder is enumerated.
    WStringArray GetLookFileNames() const;
    WStringArray GetNonClientListFileNames() const;
    WStringArray GetPartFileNames() const;
    // The regular files of folder (not its sub-folders) whose extension, from
    // the last "." on, is exactly dotExtension; with or without it. Empty for
    // a missing folder; a folder that cannot be read raises
    // std::filesystem::filesystem_error.
    static WStringArray ListFiles(const WString& folder, const WString& dotExtension, bool keepExtension);

    // The item stored in its own file, interned; null for an empty name, a
    // missing file or one that cannot be read or converted.
    ConstRCPtr<LLookDescriptorBase> LoadLook(const WString& name);
    ConstRCPtr<LNonClientList> LoadNonClientList(const WString& name);
    ConstRCPtr<LVisualPartDescriptor> LoadVisualPart(const WString& name);

private:
    // The path of an image or mask file named in a part file: the folder,
    // "Images" and the name; empty unless the name is a plain file name.
    WString MakeImagePath(const WString& fileName) const;

    WString mFolder;
    JsonSkinStorage::ControlDictionary mControls;
    std::map<WString, ConstRCPtr<LVisualPartDescriptor>> mPartCache;
    std::map<WString, ConstRCPtr<LNonClientList>> mNonClientListCache;
    std::map<WString, ConstRCPtr<LLookDescriptorBase>> mLookCache;
};

} // namespace ZEK
