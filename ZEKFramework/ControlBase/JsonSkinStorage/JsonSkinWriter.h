// The JSON writer: saves the skin model of an application as JSON below a skin
// folder: the application description (AppSkins/Application.dsc), the skin
// editor's own application skin (SharedComponents/Skins/Framework.Skinning.appskin)
// and one file per externally stored control skin (AppSkins/<class>/<skin>.skn).
//
// A writer is made for one output document. Its shared tables hold exactly the
// objects that the written skins reach, each once, in name order. The writer's
// own failures are std::runtime_error texts; the three save entries catch
// every exception and return E_FAIL. Every file is written to a temporary file
// in its folder and renamed into place, so a failed write leaves the old file;
// the file or folder that could not be written is noted for
// Platform::GetLastWriteFailure. A save can also be planned (PlanScope): it
// then lists the files it would write, and touches none.
#pragma once

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinDictionaries.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ZEK {

class LAppSkin;
class LApplicationDescriptor;
class LColorizer;
class LControlDescriptor;
class LCreateParamTable;
class LDockedPart;
class LFontDescriptor;
class LLayoutDescriptor;
class LLookDescriptor;
class LLookTextDescriptor;
class LNonClientList;
class LSkinDescriptor;
class LStringTable;
class LVisualPartDescriptor;
struct LayoutAxisLimit;
struct LayoutAxisPosition;
struct LayoutAxisValue;

class JsonSkinWriter {
public:
    using Json = nlohmann::ordered_json;
    // The control skins whose external files one save has written.
    using WrittenControls = std::set<ControlSkinKey>;
    using ControlArray = ConstRCPtrArray<LControlDescriptor, 1, 0>;
    using LookListType = LRCPtrArray<LLookDescriptor, 1, 0>;

    // A file a save writes: where, and its bytes.
    struct PlannedFile {
        WString path;
        std::string bytes;
    };
    // While one lives, the saves of its thread make no folder and write no
    // file: each file they would write is added to the list instead, in the
    // order they would write them, with the folders it needs left to the
    // one who writes it. Scopes nest; the innermost gets the files.
    class PlanScope {
    public:
        explicit PlanScope(std::vector<PlannedFile>& files);
        ~PlanScope();
        PlanScope(const PlanScope&) = delete;
        PlanScope& operator=(const PlanScope&) = delete;

    private:
        std::vector<PlannedFile>* mOuter;
    };

    // Folder kinds of SaveApplicationSkinFile.
    static constexpr int kAppSkinsFolderKind = 0;
    static constexpr int kSharedSkinsFolderKind = 1;

    JsonSkinWriter(const WString& skinFolder, bool collectExternals, WrittenControls& writtenControls);
    JsonSkinWriter(const JsonSkinWriter&) = delete;
    JsonSkinWriter& operator=(const JsonSkinWriter&) = delete;
    ~JsonSkinWriter();

    // Save entries: 0, or E_FAIL after any failure (nothing is reported).
    // Writes AppSkins/fileName and, on the way, the application-skin and external control files.
    static ZEKRESULT SaveApplicationFile(const ConstRCPtr<LApplicationDescriptor>& application,
                                         const WString& skinFolder, const WString& fileName, bool collectExternals);
    static ZEKRESULT SaveApplicationSkinFile(const ConstRCPtr<LAppSkin>& skin, const WString& skinFolder,
                                             int folderKind, bool collectExternals, WrittenControls& written);
    static ZEKRESULT SaveExternalControlFile(const ConstRCPtr<LSkinDescriptor>& skin, const WString& className,
                                             const WString& skinFolder, WrittenControls& written);

    // Documents.
    Json WriteApplication(const ConstRCPtr<LApplicationDescriptor>& application);
    Json WriteApplicationSkins(const RCPtrArray<LAppSkin, 1, 0>& skins);
    Json WriteApplicationSkin(const ConstRCPtr<LAppSkin>& skin);
    Json WriteApplicationSkinDocument(const ConstRCPtr<LAppSkin>& skin);
    Json WriteSkinDocument(const ConstRCPtr<LSkinDescriptor>& skin);

    // Shared tables, each from one dictionary in key order; empty ones are left out.
    void WriteSharedTables(Json& document) const;
    Json WriteColorizers() const;
    Json WriteParts() const;
    Json WriteNonClientLists() const;
    Json WriteLooks() const;
    Json WriteControls() const;

    // Objects.
    static Json WriteColorizer(const LColorizer& colorizer);
    static Json WritePart(const LVisualPartDescriptor& part);
    static Json WriteNonClientList(const LNonClientList& list);
    static Json WriteDockedPart(const LDockedPart& dockedPart);
    static Json WriteLook(const LLookDescriptor& look);
    static Json WriteLookText(const LLookTextDescriptor& text);
    Json WriteControl(const LControlDescriptor& control) const;
    static Json WriteLookList(const ConstRCPtr<LookListType>& lookList);
    // With collect set, each written control enters the control dictionary (CollectControl).
    Json WriteSubControls(const ControlArray& controls, bool collect = true);
    Json WriteSubControl(const ConstRCPtr<LControlDescriptor>& control, bool collect = true);
    static Json WriteLayout(const ConstRCPtr<LLayoutDescriptor>& layout);
    static Json WritePlacement(const LayoutAxisPosition& position, bool docked, const LayoutAxisValue& size,
                               const LayoutAxisLimit& minSize, const LayoutAxisLimit& maxSize);
    static Json WritePosition(const LayoutAxisPosition& position, bool docked);
    static Json WriteSize(const LayoutAxisValue& size);
    static Json WriteSizeLimit(const LayoutAxisLimit& limit);
    // Null without a font descriptor.
    static Json WriteSkinFont(const ConstRCPtr<LFontDescriptor>& font);
    static Json WriteControlFont(const ConstRCPtr<LFontDescriptor>& font, bool inheritsFromParent);
    // Empty arrays for absent tables.
    static Json WriteStringTable(const ConstRCPtr<LStringTable>& table);
    static Json WriteCreateParams(const ConstRCPtr<LCreateParamTable>& params);

    // Collecting the objects of the document's tables.
    void CollectControl(const ConstRCPtr<LControlDescriptor>& control);
    bool AddControl(const ConstRCPtr<LControlDescriptor>& control);
    void AddLooks(const ConstRCPtr<LookListType>& lookList);
    void CollectReferenced();
    void CollectFromLooks();
    void CollectFromNonClientLists();
    void CollectColorizers();

    // A resource name without its "::", any other name as its file-name component.
    static WString MakeImageFileName(const WString& name);
    // SkinUtils::SanitizeFileName: each of < > : " / \ | ? * and the second "-" of "--" become "#".
    static WString SanitizeFileName(const WString& name);
    // Serialises with one TAB per level, no ASCII escaping, strict UTF-8.
    static std::string Serialize(const Json& document);
    // Writes the bytes to a temporary file beside path and renames it into
    // place, unless the file at path holds them already (it is then left
    // alone, its time too); throws "failed to write file". Within a
    // PlanScope the file is only listed.
    static void WriteTextFile(const WString& path, const char* bytes, std::size_t count);
    // Makes the folder and those above it; a failure is noted for
    // Platform::GetLastWriteFailure and raised as
    // std::filesystem::filesystem_error. Nothing within a PlanScope.
    static void MakeFolder(const WString& folder);

    const JsonSkinDictionaries& GetDictionaries() const { return mDictionaries; }

private:
    JsonSkinDictionaries mDictionaries;
    WString mSkinFolder;
    bool mCollectExternals;
    WrittenControls& mWrittenControls;
};

} // namespace ZEK
