// Reader of the JSON application description and of the files that belong to
// it (application-skin files ".appskin", external control files ".skn"). One
// JsonSkinStorage reads one JSON document: first the shared tables
// (colorizers, parts, non-client lists, looks, controls) into its
// dictionaries, then the skins and controls, which refer to the table entries
// by name. The load entries parse into a JsonTree (no document of the JSON
// library is built). Every failure is thrown as nlohmann's type error (id
// 1000, or the library's own errors); only the static load entries catch, and
// they answer E_FAIL without touching their outputs.
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinDictionaries.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZEK {

class LAppSkin;
class LApplicationDescriptor;
class LColorizer;
class LCreateParamTable;
class LFontDescriptor;
class LNonClientList;
class LSkinDescriptor;
class LStringTable;
class LVisualPartDescriptor;

// The whole content of a file in bytes; throws std::runtime_error ("failed to
// read file") when it cannot be opened or read.
std::vector<std::uint8_t> ReadWholeFile(const WString& path);

class JsonSkinStorage {
public:
    // The control skins of the "controls" table by (class, skin, suffixes).
    using ControlDictionary = std::map<ControlSkinKey, ConstRCPtr<LSkinDescriptor>>;
    using ControlDescriptorArray = RCPtrArray<LControlDescriptor, 1, 0>;

    // What every reader of one load shares: the skins read from external
    // control files (each file is read once per load, later uses get copies),
    // the external files being read right now and the current nesting depth,
    // so that controls that contain themselves fail instead of recursing.
    struct ExternalControlMap {
        ControlDictionary controls;
        std::set<ControlSkinKey> loading;
        std::uint32_t depth = 0;
    };

    // A colorizer's values as the JSON object gives them; unread fields stay 0.
    struct ColorizerRecord {
        WString name;
        std::int32_t type = 0;
        ColorT<float> color{};
        ColorT<float> endColor{};
        float startX = 0.0f;
        float startY = 0.0f;
        float endX = 0.0f;
        float endY = 0.0f;
    };

    // The placement of one axis of a layout.
    struct AxisPlacement {
        bool docked = false;
        LayoutAxisPosition position;
        LayoutAxisValue size;
        LayoutAxisLimit minSize;
        LayoutAxisLimit maxSize;
    };

    // The suffixes, font, texts and top-level controls of one skin.
    struct AppSkinContents {
        WStringArray suffixes;
        ConstRCPtr<LFontDescriptor> font;
        ConstRCPtr<LStringTable> stringTable;
        ControlDescriptorArray controls;
    };

    // The folder "::" stands for the program's resources. document and
    // externals are kept by reference and must outlive the reader.
    JsonSkinStorage(const WString& folder, const JsonValue& document, ExternalControlMap& externals);
    // Reads a copy of a document of the JSON library (JsonTree's copy: a
    // string that is not UTF-8 throws the library's type error 316); externals
    // as above.
    JsonSkinStorage(const WString& folder, const nlohmann::json& document, ExternalControlMap& externals);
    JsonSkinStorage(const JsonSkinStorage&) = delete;
    JsonSkinStorage& operator=(const JsonSkinStorage&) = delete;
    ~JsonSkinStorage();

    // Load entries: 0, or E_FAIL with the outputs left as they were.
    // The application description named name in folder (or the resource
    // "::" + name of type "ZEKJSON" when folder is "::").
    static ZEKRESULT LoadApplicationFile(ConstRCPtr<LApplicationDescriptor>& descriptor, ControlDictionary& controls,
                                         const WString& folder, const WString& name);
    // Why the last LoadApplicationFile of this thread failed, for a person:
    // the description that was not found or not read, or the description
    // and what reading it stopped at (an image file it names that is not
    // there, a value that is no description); empty after a success.
    static std::string GetLastLoadFailure();
    // The application-skin file fileName (a skin name followed by ".appskin").
    static ZEKRESULT LoadAppSkinFile(ConstRCPtr<LAppSkin>& appSkin, const WString& folder, const WString& fileName);
    // The external control file of (className, skinName, suffixes), found
    // below the skin source folder; a copy of the skin when externals already
    // holds it.
    static ZEKRESULT LoadExternalControl(ConstRCPtr<LSkinDescriptor>& skin, const WString& folder,
                                         const WString& className, const WString& skinName,
                                         const WStringArray& suffixes, ExternalControlMap& externals);

    // Paths to load; empty when nothing fits. File names must be plain
    // names: one with a folder separator, ".", ".." or a NUL is not found.
    static WString ResolveApplicationPath(const WString& folder, const WString& name);
    static WString ResolveAppSkinPath(const WString& folder, const WString& name);
    static WString ResolveImagePath(const WString& folder, const WString& fileName);

    // Shared tables.
    void ReadSharedTables();
    void ReadColorizers(const JsonValue& table);
    void ReadParts(const JsonValue& table);
    void ReadNonClientLists(const JsonValue& table);
    void ReadLooks(const JsonValue& table);
    void ReadControls(const JsonValue& table);

    // One table element each: (the name as written, the object made).
    std::pair<WString, ConstRCPtr<LColorizer>> ReadColorizer(const JsonValue& object) const;
    std::pair<WString, ConstRCPtr<LVisualPartDescriptor>> ReadPart(const JsonValue& object) const;
    std::pair<WString, ConstRCPtr<LNonClientList>> ReadNonClientList(const JsonValue& object) const;
    std::pair<WString, ConstRCPtr<LLookDescriptor>> ReadLook(const JsonValue& object) const;
    ConstRCPtr<LookList> ReadLookList(const JsonValue& names) const;

    // "type", "color" and, for gradients, the end colour and points of a
    // colorizer object (the name is not read).
    // Reads either kind of document.
    template <class Json>
    static ColorizerRecord ReadColorizerValues(const Json& object);
    // The interned colorizer: by name unless the name is generated ("*")
    // or taken, else by value. A radial gradient is made as a solid colour.
    static ConstRCPtr<LColorizer> MakeColorizer(const ColorizerRecord& record);
    static ConstRCPtr<LColorizer> MakeGeneratedColorizer(const ColorizerRecord& record);

    // Application, skins and controls.
    ConstRCPtr<LApplicationDescriptor> ReadApplication();
    void ReadAppSkins(const JsonValue& skins, RCPtrArray<LAppSkin, 1, 0>& out);
    ConstRCPtr<LAppSkin> ReadAppSkin(const JsonValue& skin);
    void ReadAppSkinContents(const WString& skinName, const JsonValue& skin, AppSkinContents& contents);
    ConstRCPtr<LAppSkin> ReadAppSkinFile(const WString& skinName);
    ConstRCPtr<LSkinDescriptor> ReadControl(const JsonValue& control);
    ConstRCPtr<LSkinDescriptor> ReadExternalControl(const WString& className, const WString& skinName);
    void ReadSubControls(const JsonValue& subControls, const WString& parentClass, const WString& parentSkin,
                         ControlDescriptorArray& out);
    ConstRCPtr<LControlDescriptor> ReadSubControl(const JsonValue& subControl, const WString& parentClass,
                                                  const WString& parentSkin);
    ConstRCPtr<LSkinDescriptor> FindInternalControl(const WString& className, const WString& skinName);
    ConstRCPtr<LSkinDescriptor> FindExternalControl(const WString& className, const WString& skinName);
    static ConstRCPtr<LLayoutDescriptor> ReadLayout(const JsonValue& layout);
    static void ReadAxisPlacement(const JsonValue& placement, AxisPlacement& out);
    static ConstRCPtr<LStringTable> ReadStringTable(const JsonValue& table);
    static ConstRCPtr<LCreateParamTable> ReadCreateParams(const JsonValue& params);

    ControlDictionary& GetControlDictionary() { return mControls; }

private:
    // Marks a control skin as being read for the length of a scope; throws
    // when it is read already further up, or when controls nest too deep.
    class ReadingGuard;
    struct ImageKeys;

    LImageLocation ReadImageLocation(const JsonValue& object, const ImageKeys& keys, std::int32_t width,
                                     std::int32_t height) const;
    // The wide form of a class or skin name of the document (a string;
    // anything else is the library's type error 303), converted once per text
    // and shared by every name with that text: controls and sub-controls name
    // a few classes and skins many times over.
    const WString& ReadName(const JsonValue& value) const;
    const WString& ReadName(const JsonValue& object, std::string_view key) const;
    // The part named by name (a string of the document).
    ConstRCPtr<LVisualPartDescriptor> FindDockedPart(const JsonValue& name) const;
    // FindInternalControl with the names' UTF-8 texts at hand: the control
    // table is searched by them, not by the wide names converted back.
    ConstRCPtr<LSkinDescriptor> FindInternalControl(const WString& className, const WString& skinName,
                                                    std::string_view classText, std::string_view skinText);
    // The first element of the document's control table with this class and
    // skin (UTF-8 texts); null when there is none. Indexes the table on first use.
    const JsonValue* FindControlElement(std::string_view className, std::string_view skinName);
    // Adds skin to the control dictionary under key unless key is taken.
    void AddControl(const ControlSkinKey& key, const ConstRCPtr<LSkinDescriptor>& skin);

    struct TextPairHash {
        std::size_t operator()(const std::pair<std::string_view, std::string_view>& texts) const;
    };
    template <class T>
    using TextIndex = std::unordered_map<std::string_view, ConstRCPtr<T>>;
    // The shared tables by name: the UTF-8 text each name was read from, up to
    // a zero character as the wide name (names in a tree are valid UTF-8, so
    // equal texts are equal names); the first entry of a name stays.
    TextIndex<LColorizer> mColorizersByText;
    TextIndex<LVisualPartDescriptor> mPartsByText;
    TextIndex<LNonClientList> mNonClientListsByText;
    TextIndex<LLookDescriptor> mLooksByText;
    // The control dictionary (mControls), hashed for the reader's look-ups.
    std::unordered_map<ControlSkinKey, ConstRCPtr<LSkinDescriptor>, ControlSkinKeyHash, ControlSkinKeyEqual>
        mControlIndex;
    // Image files already looked for during this read, by name.
    mutable std::unordered_map<std::u16string, WString> mImagePaths;
    // The names read so far by their texts in the document (see ReadName).
    mutable std::unordered_map<std::string_view, WString> mNames;

    WString mFolder;
    WStringArray mSuffixes;
    // Set by the constructor that copies the library's document.
    std::unique_ptr<JsonTree> mOwnTree;
    const JsonValue& mDocument;
    ExternalControlMap& mExternals;
    ControlDictionary mControls;
    std::set<ControlSkinKey> mReading;
    std::unordered_map<std::pair<std::string_view, std::string_view>, const JsonValue*, TextPairHash> mControlElements;
    bool mControlElementsIndexed = false;
};

} // namespace ZEK
