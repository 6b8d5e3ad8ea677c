// The XML form of the application description: string-table documents and a
// skins document, read with expat into the same skin model and drawing objects
// as the JSON description. The control factory keeps one storage for its whole
// life and turns to it when the JSON description cannot be loaded.
//
// Every load is all or nothing: a document is walked into a working copy of the
// storage's results, which replaces them only when the whole document was read.
// A document that cannot be read, is not well-formed, nests too deeply,
// declares entities or holds a refused element gives E_FAIL and leaves the
// string tables, the skin list, the name maps and the image names as they were.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace ZEK {

class LColorizer;
class LVisualPartDescriptor;

class XmlSkinStorageBackend {
public:
    // A string table's key: the two parts of its ID, split at "|" (owner and
    // control name); ordered by the first part, then the second (ordinal).
    using StringTableKey = std::pair<WString, WString>;
    using StringTables = std::map<StringTableKey, ConstRCPtr<LStringTable>>;
    using ControlDescriptorArray = RCPtrArray<LControlDescriptor, 1, 0>;

    // Deepest element nesting a document may have.
    static constexpr std::uint32_t kMaxNesting = 256;
    // Most entries a LookList may ask for.
    static constexpr std::int32_t kMaxLookListSize = 0xFFFF;

    explicit XmlSkinStorageBackend(const WString& applicationName);
    XmlSkinStorageBackend(const XmlSkinStorageBackend&) = delete;
    XmlSkinStorageBackend& operator=(const XmlSkinStorageBackend&) = delete;
    ~XmlSkinStorageBackend();

    // "::" (resources) or a folder; a folder other than the empty one gets a
    // final "/" unless it ends in one. Images are resolved against it.
    void SetDescriptionPath(const WString& path);
    const WString& GetDescriptionPath() const { return mDescriptionPath; }
    // The constructor's name, replaced by the Name of an Application element.
    const WString& GetApplicationName() const { return mModel.applicationName; }

    // The application's and then, when that succeeded, the framework's
    // string-table document. Returns the last result.
    ZEKRESULT LoadStringTables(const WString& applicationStrings, const WString& frameworkStrings);
    // The same two loads (the locale is not used).
    ZEKRESULT LoadDocumentFile(const WString& first, const WString& second, const std::uint32_t* locale = nullptr);
    // One string-table document ("::NAME" is the "ZEKXML" resource NAME, else a
    // file): 0, the loader's failure code, or E_FAIL.
    ZEKRESULT LoadStringTableDocument(const WString& location);
    // The skins document: 0, the loader's failure code, or E_FAIL.
    ZEKRESULT LoadDocument(const WString& location);

    // Every string table read so far.
    const StringTables& GetLoadedStringTables() const { return mModel.stringTables; }
    const StringTables& GetLoadedDocument() const { return mModel.stringTables; }
    // One control descriptor per top-level Skin element read so far, in order.
    const ControlDescriptorArray& GetLoadedSkinList() const { return mRootControls; }

    // The image and mask names of the last skins document (lower case unless a
    // skin-source folder is set), sorted ordinally.
    WStringArray GetImageFileNames() const;
    // Where the image name is: with a skin-source folder, the file found in its
    // image folders; with the description path "::", the resource "::" + name;
    // else the description folder and the name. The empty text for a name that
    // is not a plain file name, and in the skin-source folder for a missing file.
    WString GetImageFilePath(const WString& name) const;

private:
    using AttributeMap = std::map<WString, WString>;
    using LookListRCPtr = ConstRCPtr<LookList>;

    // Everything a load may change; a load works on a copy and commits it.
    struct Model {
        WString applicationName;
        StringTables stringTables;
        std::int32_t stringTableLocale = -1;
        std::map<WString, ConstRCPtr<LColorizer>> colorizers;
        std::map<WString, ConstRCPtr<LVisualPartDescriptor>> parts;
        std::map<WString, ConstRCPtr<LLookDescriptor>> looks;
        std::map<WString, LookListRCPtr> lookLists;
        std::map<WString, WString> fontTranslations;
        std::int32_t fontLocale = 0;
        std::set<WString> imageNames;
    };

    // The state of one document's walk.
    struct Walk;

    enum class DocumentKind { StringTables, Skins };

    ZEKRESULT LoadXml(const WString& location, DocumentKind kind);
    // Walks the bytes into walk: 0, or E_FAIL when the document is refused.
    static ZEKRESULT Parse(Walk& walk, const std::uint8_t* bytes, std::size_t count);
    void Commit(Walk& walk);

    WString mDescriptionPath;
    Model mModel;
    ControlDescriptorArray mRootControls;
};

} // namespace ZEK
