/*
 * Turns application, application-skin and control-skin descriptors into JSON documents and stores
 * them as text files. A save entry checks the folder, builds a writer and walks the controls; that
 * walk both produces the nested JSON and gathers the controls and looks it meets into
 * mDictionaries. CollectReferenced then follows the looks to the non-client lists, parts and
 * colorizers they need, and only after that can the shared tables be written. The finished text
 * goes through WriteTextFile, which stores it on disk or, inside a PlanScope, in a list. Problems
 * are thrown on the way and become E_FAIL in the save entries.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinWriter.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace ZEK {

namespace fs = std::filesystem;
using Json = JsonSkinWriter::Json;

namespace {

// Written as the version of all three document kinds: application, application skin and control
// skin.
constexpr std::int32_t kDocumentVersion = 1;
// MakeImageFileName cuts this prefix off with Mid(2), so its length of two characters must stay in
// step with that call.
constexpr char16_t kResourcePrefix[] = u"::";

// Room for the keys an object can receive (memory only).
Json MakeObject(std::size_t keys)
{
    // The reserve call needs an object type that offers it; the std::map behind the library's
    // default json does not, so changing the Json alias can break this line.
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(keys);
    return object;
}

Json MakeArray(std::size_t elements)
{
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(elements);
    return array;
}

Json Text(const WString& text)
{
    return Json(ToUtf8(text));
}

// Null for a code without text.
Json EnumText(const char* text)
{
    // Building a Json string straight from a null char pointer would read through that pointer,
    // hence the explicit null value.
    return text ? Json(text) : Json(nullptr);
}

bool IsEmptyValue(const Json& value)
{
    // False, 0 and an empty string count as real values here; only null, [] and {} are treated as
    // nothing to write.
    return value.is_null() || ((value.is_array() || value.is_object()) && value.empty());
}

// Adds the key when the converted value is neither null nor an empty array or object.
void AddUnlessEmpty(Json& object, const std::string& key, Json value)
{
    if (!IsEmptyValue(value)) {
        object.emplace(key, std::move(value));
    }
}

// A wide path for the file system, unchanged.
fs::path ToFsPath(const WString& path)
{
    return fs::path(ToUtf8(path));
}

// The skin folder must name a folder of the file system: not empty (which would
// put the files below the working folder) and not the resource folder "::".
void CheckSkinFolder(const WString& folder)
{
    if (folder.IsEmpty() || folder == kResourcePrefix) {
        throw std::runtime_error("skin folder is not a file-system folder");
    }
}

// Names used as folder or file names must not leave their folder.
void CheckPlainName(const WString& name)
{
    if (!SkinUtils::IsPlainFileName(name)) {
        throw std::runtime_error("name is not a plain file name");
    }
}

// The list of the innermost PlanScope of this thread; null when files are
// written.
std::vector<JsonSkinWriter::PlannedFile>*& PlannedFiles()
{
    // Handed out by reference so that PlanScope can replace and restore the pointer. As it is
    // thread-local, a plan on one thread does not redirect the files another thread writes at the
    // same time.
    thread_local std::vector<JsonSkinWriter::PlannedFile>* files = nullptr;
    return files;
}

} // namespace

// Remembers the list that was active before, then directs this thread's files into the given one.
// The initializer reads the old pointer before the body overwrites it. The vector is kept by
// address, so it must outlive the scope.
JsonSkinWriter::PlanScope::PlanScope(std::vector<PlannedFile>& files) : mOuter(PlannedFiles())
{
    PlannedFiles() = &files;
}

JsonSkinWriter::PlanScope::~PlanScope()
{
    // Scopes behave like a stack: an inner scope gives the list back to the outer one, and the
    // outermost restores null, which means real writing again. They must therefore end in reverse
    // order and on the thread that opened them.
    PlannedFiles() = mOuter;
}

// Creates the folder with its missing parents; a folder that exists already is no error. While
// files are only planned nothing is created. A file-system error is noted with its path and error
// code before it travels on, because the save entries reduce it to a plain E_FAIL and the cause
// would be lost.
void JsonSkinWriter::MakeFolder(const WString& folder)
{
    if (PlannedFiles()) {
        return;
    }
    try {
        fs::create_directories(ToFsPath(folder));
    } catch (const fs::filesystem_error& e) {
        Platform::NoteWriteFailure(ToUtf8(folder), e.code().value(), true);
        throw;
    }
}

JsonSkinWriter::JsonSkinWriter(const WString& skinFolder, bool collectExternals, WrittenControls& writtenControls)
    : mSkinFolder(skinFolder), mCollectExternals(collectExternals), mWrittenControls(writtenControls)
{
}

JsonSkinWriter::~JsonSkinWriter() = default;

// ---- save entries ----

ZEKRESULT JsonSkinWriter::SaveApplicationFile(const ConstRCPtr<LApplicationDescriptor>& application,
                                              const WString& skinFolder, const WString& fileName, bool collectExternals)
{
    // The main document is built and serialized completely before its folder is made or its file
    // replaced, so an error in the descriptors leaves the old main file as it was.
    // WriteApplication itself already stores the files of external controls and of the framework
    // skin, so those come before the main file.
    try {
        CheckSkinFolder(skinFolder);
        CheckPlainName(fileName);
        WrittenControls written;
        JsonSkinWriter writer(skinFolder, collectExternals, written);
        const std::string text = Serialize(writer.WriteApplication(application));
        const WString folder = File::JoinPath(skinFolder, JsonNames::AppSkinsFolder());
        MakeFolder(folder);
        WriteTextFile(File::JoinPath(folder, fileName), text.data(), text.size());
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

// Writes one application skin into a file of its own, in the folder chosen by folderKind. The skin
// name is used unchanged as the file name, so "Blue" becomes "Blue.appskin", while a name that is
// not a plain file name ends in E_FAIL. A folder kind other than the two known ones fails before
// any folder or file is made.
ZEKRESULT JsonSkinWriter::SaveApplicationSkinFile(const ConstRCPtr<LAppSkin>& skin, const WString& skinFolder,
                                                  int folderKind, bool collectExternals, WrittenControls& written)
{
    try {
        CheckSkinFolder(skinFolder);
        JsonSkinWriter writer(skinFolder, collectExternals, written);
        // This has to come before the file name is formed: it throws for a null skin, and the
        // GetName call further down dereferences the pointer without a test of its own.
        const std::string text = Serialize(writer.WriteApplicationSkinDocument(skin));
        WString folder;
        if (folderKind == kAppSkinsFolderKind) {
            folder = File::JoinPath(skinFolder, JsonNames::AppSkinsFolder());
        } else if (folderKind == kSharedSkinsFolderKind) {
            folder = File::JoinPath(skinFolder, JsonNames::SharedSkinsFolder());
        } else {
            throw std::runtime_error("unknown application skin folder");
        }
        const WString fileName = skin->GetName().name + JsonNames::AppSkinDotExtension();
        CheckPlainName(fileName);
        MakeFolder(folder);
        WriteTextFile(File::JoinPath(folder, fileName), text.data(), text.size());
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

// Stores one control skin under a sub-folder named after its class, with the file named after the
// skin. The class name must already be a plain name, whereas the skin name is sanitized first and
// then checked.
ZEKRESULT JsonSkinWriter::SaveExternalControlFile(const ConstRCPtr<LSkinDescriptor>& skin, const WString& className,
                                                  const WString& skinFolder, WrittenControls& written)
{
    try {
        CheckSkinFolder(skinFolder);
        CheckPlainName(className);
        const WString folder = File::JoinPath(File::JoinPath(skinFolder, JsonNames::AppSkinsFolder()), className);
        MakeFolder(folder);
        // Collecting of externals is off, so the file's tables leave out sub-controls that are
        // stored externally themselves. Those are mentioned by class, skin and storage only, and
        // WriteApplication saves them from its own dictionary.
        JsonSkinWriter writer(skinFolder, false, written);
        if (!skin) {
            throw std::runtime_error("skin descriptor is nullptr");
        }
        const WString fileName = SanitizeFileName(skin->GetSkinName()) + JsonNames::SkinDotExtension();
        CheckPlainName(fileName);
        const std::string text = Serialize(writer.WriteSkinDocument(skin));
        WriteTextFile(File::JoinPath(folder, fileName), text.data(), text.size());
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

// ---- documents ----

Json JsonSkinWriter::WriteApplication(const ConstRCPtr<LApplicationDescriptor>& application)
{
    if (!application) {
        throw std::runtime_error("application descritor is nullptr");
    }
    // The dictionaries must start empty, since whatever they still held would end up in this
    // document's tables.
    mDictionaries.ClearNameDictionaries();
    // The skins are converted first although they stand last in the document, because this walk is
    // what fills the control and look dictionaries.
    Json skins = WriteApplicationSkins(application->GetAppSkins());

    // Saves the external controls the walk collected. When the writer was made without collecting
    // externals, CollectControl never puts them into the dictionary and this loop has nothing to
    // save. A key in mWrittenControls marks a file that is done, so it is not written twice. The
    // entries also stay in the dictionary, so the control table of this document lists them as
    // well.
    for (const auto& [key, control] : mDictionaries.controls) {
        const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin();
        if (!skin || !skin->IsStoredExternally() || mWrittenControls.count(key) != 0) {
            continue;
        }
        if (FAILED(SaveExternalControlFile(skin, control->GetClassName(), mSkinFolder, mWrittenControls))) {
            throw std::runtime_error("Failed to save control descriptor to separate file");
        }
        // Recorded only after the file was stored; a failure has already thrown by then and ends
        // the whole save.
        mWrittenControls.insert(key);
    }

    // Needs the looks of all skins, so it stands after the walk, and it fills the dictionaries
    // that WriteSharedTables only reads.
    CollectReferenced();

    // Nine keys at most: version, name, locales, the five shared tables and skins. The tables drop
    // out when empty, while locales and skins are written even as empty arrays.
    Json document = MakeObject(9);
    document.emplace(JsonKeys::Document::kVersion, kDocumentVersion);
    document.emplace(JsonKeys::Document::kName, Text(application->GetName()));
    const auto& locales = application->GetLocales();
    Json localeArray = MakeArray(locales.GetCount());
    for (std::uint32_t i = 0; i < locales.GetCount(); ++i) {
        localeArray.push_back(*locales.GetAt(i));
    }
    document.emplace(JsonKeys::Document::kLocales, std::move(localeArray));
    WriteSharedTables(document);
    document.emplace(JsonKeys::Document::kSkins, std::move(skins));
    return document;
}

// Converts the skins in order, except for the framework skin: it goes to a file in the
// shared-skins folder and gets no entry in the array, which can thus be shorter than the list. A
// null skin passes the name test and is then rejected by WriteApplicationSkin.
Json JsonSkinWriter::WriteApplicationSkins(const RCPtrArray<LAppSkin, 1, 0>& skins)
{
    Json array = MakeArray(skins.GetCount());
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        const ConstRCPtr<LAppSkin> skin = *skins.GetAt(i);
        if (skin && skin->GetName().name == JsonNames::FrameworkSkinningName()) {
            // The framework skin is saved by a separate writer with a fresh set and with externals
            // collected, so its file carries their definitions in its own tables and the
            // dictionaries of this writer stay unaffected.
            WrittenControls ownSet;
            if (FAILED(SaveApplicationSkinFile(skin, mSkinFolder, kSharedSkinsFolderKind, true, ownSet))) {
                throw std::runtime_error("Failed to save application skin");
            }
            continue;
        }
        array.push_back(WriteApplicationSkin(skin));
    }
    return array;
}

// The form of a skin inside an application document. Its controls are gathered into the writer's
// dictionaries and described in the tables of the enclosing document, so this object holds no
// tables itself.
Json JsonSkinWriter::WriteApplicationSkin(const ConstRCPtr<LAppSkin>& skin)
{
    if (!skin) {
        throw std::runtime_error("application skin is nullptr");
    }
    Json subControls = WriteSubControls(skin->GetControls());

    Json object = MakeObject(5);
    object.emplace(JsonKeys::AppSkin::kName, Text(skin->GetName().name));
    const WStringArray& suffixes = skin->GetName().suffixes;
    if (suffixes.GetCount() > 0) {
        Json array = MakeArray(suffixes.GetCount());
        for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
            array.push_back(Text(*suffixes.GetAt(i)));
        }
        object.emplace(JsonKeys::AppSkin::kSuffixes, std::move(array));
    }
    AddUnlessEmpty(object, JsonKeys::AppSkin::kFont, WriteSkinFont(skin->GetFont()));
    AddUnlessEmpty(object, JsonKeys::AppSkin::kStringTable, WriteStringTable(skin->GetStringTable()));
    // A skin object with "name" alone is read as a reference to an application-skin
    // file; an empty skin keeps an empty "subControls" so that it reads back as itself.
    if (object.size() == 1 || !subControls.empty()) {
        // For example, a skin with just a name has size 1 here and gets "subControls": []. With a
        // font added the size is 2, and an empty control list is left out.
        object.emplace(JsonKeys::AppSkin::kSubControls, std::move(subControls));
    }
    return object;
}

// The form of a skin that has its own file, with the shared tables included. The skin name is not
// part of the document; the file name carries it. The dictionaries are not cleared here, which
// relies on the new writer that SaveApplicationSkinFile makes for each document.
Json JsonSkinWriter::WriteApplicationSkinDocument(const ConstRCPtr<LAppSkin>& skin)
{
    if (!skin) {
        throw std::runtime_error("application skin is nullptr");
    }
    Json subControls = WriteSubControls(skin->GetControls());
    CollectReferenced();

    // Ten keys at most: version, five tables, suffixes, font, string table and sub-controls.
    Json document = MakeObject(10);
    document.emplace(JsonKeys::AppSkin::kVersion, kDocumentVersion);
    WriteSharedTables(document);
    const WStringArray& suffixes = skin->GetName().suffixes;
    if (suffixes.GetCount() > 0) {
        Json array = MakeArray(suffixes.GetCount());
        for (std::uint32_t i = 0; i < suffixes.GetCount(); ++i) {
            array.push_back(Text(*suffixes.GetAt(i)));
        }
        document.emplace(JsonKeys::AppSkin::kSuffixes, std::move(array));
    }
    AddUnlessEmpty(document, JsonKeys::AppSkin::kFont, WriteSkinFont(skin->GetFont()));
    AddUnlessEmpty(document, JsonKeys::AppSkin::kStringTable, WriteStringTable(skin->GetStringTable()));
    AddUnlessEmpty(document, JsonKeys::AppSkin::kSubControls, std::move(subControls));
    return document;
}

// The document of one external control skin. Neither its class nor its skin name is written, since
// the folder and the file name hold them. The look list and the sub-controls are written even when
// empty, unlike the tables.
Json JsonSkinWriter::WriteSkinDocument(const ConstRCPtr<LSkinDescriptor>& skin)
{
    if (!skin) {
        throw std::runtime_error("skin descriptor is nullptr");
    }
    mDictionaries.ClearNameDictionaries();
    Json subControls = WriteSubControls(*skin->GetSubControls());
    // The sub-control walk gathers only the looks of the children, so the skin's own looks are
    // added here. This must precede CollectReferenced, or the parts and lists those looks use
    // would be absent from the tables.
    AddLooks(skin->GetLookList());
    CollectReferenced();

    Json document = MakeObject(4);
    document.emplace(JsonKeys::Control::kVersion, kDocumentVersion);
    WriteSharedTables(document);
    document.emplace(JsonKeys::Control::kLookList, WriteLookList(skin->GetLookList()));
    document.emplace(JsonKeys::Control::kSubControls, std::move(subControls));
    return document;
}

// ---- shared tables ----

namespace {

// One table of the document: every object of a dictionary, in key order.
template <class Dictionary, class Write>
Json WriteTable(const Dictionary& dictionary, const Write& write)
{
    Json array = MakeArray(dictionary.size());
    for (const auto& entry : dictionary) {
        // The collecting methods test a pointer before they store it, so no dictionary holds a
        // null entry and the dereference needs no check. New collecting code has to keep to this.
        array.push_back(write(*entry.second));
    }
    return array;
}

} // namespace

// The tables follow their dependencies: parts name colorizers, non-client lists name parts, looks
// name lists and parts, and controls name looks. A table without entries is omitted. As the method
// only reads the dictionaries, anything not collected before this call is missing from the
// document.
void JsonSkinWriter::WriteSharedTables(Json& document) const
{
    AddUnlessEmpty(document, JsonKeys::Document::kColorizers, WriteColorizers());
    AddUnlessEmpty(document, JsonKeys::Document::kParts, WriteParts());
    AddUnlessEmpty(document, JsonKeys::Document::kNonClientLists, WriteNonClientLists());
    AddUnlessEmpty(document, JsonKeys::Document::kLooks, WriteLooks());
    AddUnlessEmpty(document, JsonKeys::Document::kControls, WriteControls());
}

Json JsonSkinWriter::WriteColorizers() const
{
    return WriteTable(mDictionaries.colorizers, [](const auto& item) { return WriteColorizer(item); });
}

Json JsonSkinWriter::WriteParts() const
{
    return WriteTable(mDictionaries.parts, [](const auto& item) { return WritePart(item); });
}

Json JsonSkinWriter::WriteNonClientLists() const
{
    return WriteTable(mDictionaries.nonClientLists, [](const auto& item) { return WriteNonClientList(item); });
}

Json JsonSkinWriter::WriteLooks() const
{
    return WriteTable(mDictionaries.looks, [](const auto& item) { return WriteLook(item); });
}

Json JsonSkinWriter::WriteControls() const
{
    return WriteTable(mDictionaries.controls, [this](const auto& item) { return WriteControl(item); });
}

// ---- objects ----

Json JsonSkinWriter::WriteColorizer(const LColorizer& colorizer)
{
    // Eight keys for the two gradient types. Other types stop after three, and their end colour
    // and points are not stored even if the object has some.
    Json object = MakeObject(8);
    object.emplace(JsonKeys::Colorizer::kName, Text(colorizer.name));
    object.emplace(JsonKeys::Colorizer::kColor, ColorToText(colorizer.color));
    object.emplace(JsonKeys::Colorizer::kType, EnumText(ColorizerTypeToText(colorizer.type)));
    if (colorizer.type == LColorizer::kLinearGradient || colorizer.type == LColorizer::kRadialGradient) {
        object.emplace(JsonKeys::Colorizer::kGradientEndColor, ColorToText(colorizer.gradientEndColor));
        object.emplace(JsonKeys::Colorizer::kGradientStartX, colorizer.gradientStartX);
        object.emplace(JsonKeys::Colorizer::kGradientStartY, colorizer.gradientStartY);
        object.emplace(JsonKeys::Colorizer::kGradientEndX, colorizer.gradientEndX);
        object.emplace(JsonKeys::Colorizer::kGradientEndY, colorizer.gradientEndY);
    }
    return object;
}

// Refers to the colorizer by name, so CollectColorizers must have put the same object into its
// table. The position of an image or mask is written only together with a file name; without a
// file, x and y are dropped.
Json JsonSkinWriter::WritePart(const LVisualPartDescriptor& part)
{
    Json object = MakeObject(12);
    object.emplace(JsonKeys::Part::kName, Text(part.GetName()));
    object.emplace(JsonKeys::Part::kWidth, part.GetWidth());
    object.emplace(JsonKeys::Part::kHeight, part.GetHeight());
    object.emplace(JsonKeys::Part::kResize, EnumText(ResizeTypeToText(part.GetResizeType())));
    if (part.GetColorizer()) {
        object.emplace(JsonKeys::Part::kColorizer, Text(part.GetColorizer()->name));
    }
    // The reader takes the alpha modifier with or without a colorizer.
    if (part.GetColorizer() || part.GetAlphaModifier() != 1.0f) {
        // Without a colorizer an alpha of 1.0 leaves the key out and 0.5 writes it; with a
        // colorizer, 1.0 is written too.
        object.emplace(JsonKeys::Part::kColorizerAlphaMod, part.GetAlphaModifier());
    }
    const LImageLocation& image = part.GetImage();
    if (!image.name.IsEmpty()) {
        object.emplace(JsonKeys::Part::kImageFile, Text(MakeImageFileName(image.name)));
        object.emplace(JsonKeys::Part::kImageLocX, image.x);
        object.emplace(JsonKeys::Part::kImageLocY, image.y);
    }
    const LImageLocation& mask = part.GetMask();
    if (!mask.name.IsEmpty()) {
        object.emplace(JsonKeys::Part::kMaskFile, Text(MakeImageFileName(mask.name)));
        object.emplace(JsonKeys::Part::kMaskLocX, mask.x);
        object.emplace(JsonKeys::Part::kMaskLocY, mask.y);
    }
    return object;
}

// Empty places of the list are skipped, so later parts can move to a lower index. The parts array
// itself is written even when nothing is in it.
Json JsonSkinWriter::WriteNonClientList(const LNonClientList& list)
{
    Json object = MakeObject(2);
    object.emplace(JsonKeys::NonClientList::kName, Text(list.GetName()));
    Json parts = MakeArray(list.GetCount());
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list.GetAt(i)) {
            parts.push_back(WriteDockedPart(*list.GetAt(i)));
        }
    }
    object.emplace(JsonKeys::NonClientList::kParts, std::move(parts));
    return object;
}

Json JsonSkinWriter::WriteDockedPart(const LDockedPart& dockedPart)
{
    Json object = MakeObject(7);
    const ConstRCPtr<LVisualPartDescriptor>& part = dockedPart.GetPart();
    object.emplace(JsonKeys::DockedPart::kName, Text(part ? part->GetName() : WString()));
    const DockPlacement& placement = dockedPart.GetPlacement();
    // The bits of edges decide which offsets exist: 1 left, 2 top, 4 right, 8 bottom. With edges
    // 5, that is 1 + 4, only the left and right offsets are written. An offset of 0 on a set edge
    // is still written, because it is the presence of the key that keeps the edge.
    if (placement.edges & 1) {
        object.emplace(JsonKeys::DockedPart::kOffsetLeft, placement.offsetLeft);
    }
    if (placement.edges & 2) {
        object.emplace(JsonKeys::DockedPart::kOffsetTop, placement.offsetTop);
    }
    if (placement.edges & 4) {
        object.emplace(JsonKeys::DockedPart::kOffsetRight, placement.offsetRight);
    }
    if (placement.edges & 8) {
        object.emplace(JsonKeys::DockedPart::kOffsetBottom, placement.offsetBottom);
    }
    // Tests whether a width is present, not its amount, so a width of 0 is written as well.
    if (placement.width) {
        object.emplace(JsonKeys::DockedPart::kWidth, *placement.width);
    }
    if (placement.height) {
        object.emplace(JsonKeys::DockedPart::kHeight, *placement.height);
    }
    return object;
}

namespace {

// The look's own text descriptor when it sets one, else its base's.
ConstRCPtr<LLookTextDescriptor> EffectiveText(const LLookDescriptor& look)
{
    // WriteLook and CollectFromLooks both use this choice, so the part a written text names is
    // also the one collected. The result is null when neither the look nor its base has a text.
    if (look.GetText()) {
        return look.GetText();
    }
    return look.GetBase() ? look.GetBase()->GetText() : ConstRCPtr<LLookTextDescriptor>();
}

} // namespace

// The look takes its name from its base, the same name that keys the look dictionary and that
// WriteLookList writes, so the three must agree. A look without a base gives an empty name.
Json JsonSkinWriter::WriteLook(const LLookDescriptor& look)
{
    Json object = MakeObject(4);
    const ConstRCPtr<LLookDescriptorBase>& base = look.GetBase();
    object.emplace(JsonKeys::Look::kName, Text(base ? base->GetName() : WString()));

    // Unlike a docked part, the client part is written with all four offsets, whatever its edge
    // bits say. Without a client part the name is empty and the offsets are those of a default
    // DockPlacement.
    Json clientPart = MakeObject(5);
    const ConstRCPtr<LDockedPart> client = base ? base->GetClientPart() : ConstRCPtr<LDockedPart>();
    const DockPlacement placement = client ? client->GetPlacement() : DockPlacement();
    const ConstRCPtr<LVisualPartDescriptor> clientDescriptor = client ? client->GetPart() : nullptr;
    clientPart.emplace(JsonKeys::ClientPart::kName, Text(clientDescriptor ? clientDescriptor->GetName() : WString()));
    clientPart.emplace(JsonKeys::ClientPart::kOffsetLeft, placement.offsetLeft);
    clientPart.emplace(JsonKeys::ClientPart::kOffsetTop, placement.offsetTop);
    clientPart.emplace(JsonKeys::ClientPart::kOffsetRight, placement.offsetRight);
    clientPart.emplace(JsonKeys::ClientPart::kOffsetBottom, placement.offsetBottom);
    object.emplace(JsonKeys::Look::kClientPart, std::move(clientPart));

    if (base && base->GetNonClientList()) {
        object.emplace(JsonKeys::Look::kNonClientList, Text(base->GetNonClientList()->GetName()));
    }

    // A text without a part (the shared empty one) would not read back: it means no text.
    const ConstRCPtr<LLookTextDescriptor> text = EffectiveText(look);
    // The base must have a text too: a look that sets its own over a base without one is written
    // without text. CollectFromLooks tests the base in the same way, and the two conditions have
    // to change together.
    if (base && base->GetText() && text && text->GetPart()) {
        object.emplace(JsonKeys::Look::kText, WriteLookText(*text));
    }
    return object;
}

// Each offset pair becomes an array of two numbers, start first and end second; the order carries
// the meaning, as the elements have no keys.
Json JsonSkinWriter::WriteLookText(const LLookTextDescriptor& text)
{
    const LookTextPlacement& placement = text.GetPlacement();
    LookTextRecord record;
    record.xAlignment = placement.xAlignment;
    record.xRelOffset = {placement.xRelStart, placement.xRelEnd};
    record.xAbsOffset = {placement.xAbsStart, placement.xAbsEnd};
    record.yAlignment = placement.yAlignment;
    record.yRelOffset = {placement.yRelStart, placement.yRelEnd};
    record.yAbsOffset = {placement.yAbsStart, placement.yAbsEnd};
    record.part = text.GetPart() ? text.GetPart()->GetName() : WString();

    Json object = MakeObject(7);
    object.emplace(JsonKeys::LookText::kXAlignment, record.xAlignment);
    object.emplace(JsonKeys::LookText::kXRelOffset, Json::array({record.xRelOffset[0], record.xRelOffset[1]}));
    object.emplace(JsonKeys::LookText::kXAbsOffset, Json::array({record.xAbsOffset[0], record.xAbsOffset[1]}));
    object.emplace(JsonKeys::LookText::kYAlignment, record.yAlignment);
    object.emplace(JsonKeys::LookText::kYRelOffset, Json::array({record.yRelOffset[0], record.yRelOffset[1]}));
    object.emplace(JsonKeys::LookText::kYAbsOffset, Json::array({record.yAbsOffset[0], record.yAbsOffset[1]}));
    object.emplace(JsonKeys::LookText::kPart, Text(record.part));
    return object;
}

// Describes one entry of the control table: class, skin name, look names and direct children. A
// child is written with the name of its skin only; the content of that skin stands in its own
// table entry, so nesting does not grow with depth.
Json JsonSkinWriter::WriteControl(const LControlDescriptor& control) const
{
    Json object = MakeObject(4);
    const ConstRCPtr<LSkinDescriptor>& skin = control.GetSkin();
    object.emplace(JsonKeys::Control::kClass, Text(control.GetClassName()));
    object.emplace(JsonKeys::Control::kSkin, Text(skin ? skin->GetSkinName() : WString()));
    // The reader requires "lookList": an empty list is written as [].
    object.emplace(JsonKeys::Control::kLookList, WriteLookList(skin ? skin->GetLookList() : nullptr));
    if (skin && skin->GetSubControls()->GetCount() > 0) {
        // Written without collecting, which leaves the writer unchanged.
        Json array = MakeArray(skin->GetSubControls()->GetCount());
        const auto& subControls = *skin->GetSubControls();
        for (std::uint32_t i = 0; i < subControls.GetCount(); ++i) {
            // The cast holds only because collect is false: WriteSubControl then skips
            // CollectControl, its one step that changes the dictionaries. Collecting here would
            // insert into the control dictionary while WriteTable is iterating over it.
            array.push_back(const_cast<JsonSkinWriter*>(this)->WriteSubControl(*subControls.GetAt(i), false));
        }
        object.emplace(JsonKeys::Control::kSubControls, std::move(array));
    }
    return object;
}

// A missing look is written as null so that the following ones keep their index. A null list gives
// the same [] as an empty one.
Json JsonSkinWriter::WriteLookList(const ConstRCPtr<LookListType>& lookList)
{
    Json array = MakeArray(lookList ? lookList->GetCount() : 0);
    if (!lookList) {
        return array;
    }
    for (std::uint32_t i = 0; i < lookList->GetCount(); ++i) {
        const ConstRCPtr<LLookDescriptor> look = *lookList->GetAt(i);
        if (look && look->GetBase()) {
            array.push_back(Text(look->GetBase()->GetName()));
        } else {
            array.push_back(nullptr);
        }
    }
    return array;
}

// The collect flag is handed to every element: true while a document's controls are walked, false
// when WriteControl describes controls that were gathered before.
Json JsonSkinWriter::WriteSubControls(const ControlArray& controls, bool collect)
{
    Json array = MakeArray(controls.GetCount());
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        array.push_back(WriteSubControl(*controls.GetAt(i), collect));
    }
    return array;
}

// A null control is an error here, not a gap. A control without a skin is still written, with an
// empty skin name, and CollectControl then ignores it.
Json JsonSkinWriter::WriteSubControl(const ConstRCPtr<LControlDescriptor>& control, bool collect)
{
    if (!control) {
        throw std::runtime_error("control descriptor is nullptr");
    }
    const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin();
    Json object = MakeObject(8);
    object.emplace(JsonKeys::SubControl::kName,
                   Text(control->GetIdentifier() ? control->GetIdentifier()->GetName() : WString()));
    object.emplace(JsonKeys::SubControl::kClass, Text(control->GetClassName()));
    object.emplace(JsonKeys::SubControl::kSkin, Text(skin ? skin->GetSkinName() : WString()));
    // Only external storage is marked; for other skins the key is simply absent.
    if (skin && skin->IsStoredExternally()) {
        object.emplace(JsonKeys::SubControl::kStorage, ComponentStorageToText(kComponentStorageExternal));
    }
    const ConstRCPtr<LCreateParamTable>& params = control->GetCreateParams();
    if (params && !params->GetParams().empty()) {
        object.emplace(JsonKeys::SubControl::kCreateParams, WriteCreateParams(params));
    }
    const ConstRCPtr<LStringTable>& table = control->GetStringTable();
    if (table && !table->GetEntries().empty()) {
        object.emplace(JsonKeys::SubControl::kStringTable, WriteStringTable(table));
    }
    object.emplace(JsonKeys::SubControl::kLayout, WriteLayout(control->GetLayout()));
    AddUnlessEmpty(object, JsonKeys::SubControl::kFont,
                   WriteControlFont(control->GetFont(), control->GetFontInherits()));
    if (collect) {
        CollectControl(control);
    }
    return object;
}

Json JsonSkinWriter::WriteLayout(const ConstRCPtr<LLayoutDescriptor>& layout)
{
    // A control without a layout is written with the layout defaults: the reader requires one.
    const ConstRCPtr<LLayoutDescriptor> value = layout ? layout : LLayoutDescriptor::Create();
    Json object = MakeObject(7);
    object.emplace(JsonKeys::Layout::kClip, value->clip);
    object.emplace(JsonKeys::Layout::kZOrder, value->zOrder);
    object.emplace(JsonKeys::Layout::kLOrder, value->layoutOrder);
    object.emplace(JsonKeys::Layout::kTabStop, value->tabStop);
    object.emplace(JsonKeys::Layout::kVisible, value->visible);
    object.emplace(JsonKeys::Layout::kXPlacement,
                   WritePlacement(value->xPosition, value->xDocked, value->xSize, value->xMinSize, value->xMaxSize));
    object.emplace(JsonKeys::Layout::kYPlacement,
                   WritePlacement(value->yPosition, value->yDocked, value->ySize, value->yMinSize, value->yMaxSize));
    return object;
}

// The docked flag arrives as a value of the axis but is stored inside the position object, beside
// the anchor.
Json JsonSkinWriter::WritePlacement(const LayoutAxisPosition& position, bool docked, const LayoutAxisValue& size,
                                    const LayoutAxisLimit& minSize, const LayoutAxisLimit& maxSize)
{
    Json object = MakeObject(4);
    object.emplace(JsonKeys::Placement::kPosition, WritePosition(position, docked));
    object.emplace(JsonKeys::Placement::kSize, WriteSize(size));
    object.emplace(JsonKeys::Placement::kMinSize, WriteSizeLimit(minSize));
    object.emplace(JsonKeys::Placement::kMaxSize, WriteSizeLimit(maxSize));
    return object;
}

Json JsonSkinWriter::WritePosition(const LayoutAxisPosition& position, bool docked)
{
    Json object = MakeObject(5);
    object.emplace(JsonKeys::Position::kAnchor, position.anchor);
    object.emplace(JsonKeys::Position::kDocked, docked);
    WString reference;
    // The conversion answers whether there is a reference to write at all; if not, the key is left
    // out and the empty text is not stored.
    if (PositionReferenceToText(position.referenceKind, position.referenceName, reference)) {
        object.emplace(JsonKeys::Position::kReference, Text(reference));
    }
    object.emplace(JsonKeys::Position::kRelOffset, position.relOffset);
    object.emplace(JsonKeys::Position::kAbsOffset, position.absOffset);
    return object;
}

Json JsonSkinWriter::WriteSize(const LayoutAxisValue& size)
{
    Json object = MakeObject(3);
    WString reference;
    if (SizeReferenceToText(size.referenceKind, size.referenceName, reference)) {
        object.emplace(JsonKeys::Size::kReference, Text(reference));
    }
    object.emplace(JsonKeys::Size::kRelOffset, size.relOffset);
    object.emplace(JsonKeys::Size::kAbsOffset, size.absOffset);
    return object;
}

Json JsonSkinWriter::WriteSizeLimit(const LayoutAxisLimit& limit)
{
    Json object = MakeObject(3);
    // A limit gets its reference text in every case, whereas positions and sizes can go without
    // one.
    object.emplace(JsonKeys::Size::kReference,
                   Text(SizeLimitReferenceToText(limit.namedReference, limit.referenceName)));
    object.emplace(JsonKeys::Size::kRelOffset, limit.relOffset);
    object.emplace(JsonKeys::Size::kAbsOffset, limit.absOffset);
    return object;
}

// An empty family, size 0 and style -1 mean "not set" and are skipped, so a font with only size 9
// becomes an object with that one key. A null font gives null and a font with nothing set gives
// {}; AddUnlessEmpty drops both.
Json JsonSkinWriter::WriteSkinFont(const ConstRCPtr<LFontDescriptor>& font)
{
    if (!font) {
        return Json(nullptr);
    }
    Json object = MakeObject(3);
    if (!font->family.IsEmpty()) {
        object.emplace(JsonKeys::Font::kFamily, Text(font->family));
    }
    if (font->size != 0.0f) {
        object.emplace(JsonKeys::Font::kSize, font->size);
    }
    if (font->style != -1) {
        object.emplace(JsonKeys::Font::kStyle, font->style);
    }
    return object;
}

// The inheritance flag is written only when false, so a missing key stands for inheriting. It is
// handled before the null test because a control without a font of its own can still refuse its
// parent's. A null font that inherits gives {}, which the caller leaves out.
Json JsonSkinWriter::WriteControlFont(const ConstRCPtr<LFontDescriptor>& font, bool inheritsFromParent)
{
    Json object = MakeObject(7);
    if (!inheritsFromParent) {
        object.emplace(JsonKeys::Font::kInheritsFromParent, false);
    }
    if (!font) {
        return object;
    }
    if (font->sizeIsRelative) {
        object.emplace(JsonKeys::Font::kSizeIsRelative, true);
    }
    if (!font->family.IsEmpty()) {
        object.emplace(JsonKeys::Font::kFamily, Text(font->family));
    }
    if (font->size != 0.0f) {
        object.emplace(JsonKeys::Font::kSize, font->size);
    }
    // Style 0 is a set value and is written; only -1 means unset.
    if (font->style != -1) {
        object.emplace(JsonKeys::Font::kStyle, font->style);
    }
    if (font->xOverflow != LFontDescriptor::kOverflowUnset) {
        object.emplace(JsonKeys::Font::kXOverflow, EnumText(TextOverflowToText(font->xOverflow)));
    }
    if (font->yOverflow != LFontDescriptor::kOverflowUnset) {
        object.emplace(JsonKeys::Font::kYOverflow, EnumText(TextOverflowToText(font->yOverflow)));
    }
    return object;
}

Json JsonSkinWriter::WriteStringTable(const ConstRCPtr<LStringTable>& table)
{
    if (!table) {
        return Json::array();
    }
    const LStringTable::EntryMap& entries = table->GetEntries();
    Json array = MakeArray(entries.size());
    for (const auto& [id, entry] : entries) {
        // One object per string id, with a nested array of one element per language. An id with
        // texts for 1031 and 1033 gets two elements, and an id without texts keeps an empty array,
        // so its help text is not lost.
        Json object = MakeObject(3);
        object.emplace(JsonKeys::StringTable::kId, Text(id));
        object.emplace(JsonKeys::StringTable::kHelp, Text(entry.help));
        Json strings = MakeArray(entry.texts.size());
        for (const auto& [lcid, text] : entry.texts) {
            Json localised = MakeObject(2);
            localised.emplace(JsonKeys::StringTable::kLcid, lcid);
            localised.emplace(JsonKeys::StringTable::kText, Text(text));
            strings.push_back(std::move(localised));
        }
        object.emplace(JsonKeys::StringTable::kStrings, std::move(strings));
        array.push_back(std::move(object));
    }
    return array;
}

Json JsonSkinWriter::WriteCreateParams(const ConstRCPtr<LCreateParamTable>& params)
{
    if (!params) {
        return Json::array();
    }
    Json array = MakeArray(params->GetParams().size());
    for (const auto& [name, param] : params->GetParams()) {
        // (value, type name); a type name outside the four is written as "string",
        // the type the reader can always take the value text as.
        std::int32_t type = 3;
        // The answer of the call is not looked at: for an unknown type name the variable keeps the
        // 3 assigned above.
        LCreateParamTable::StringToType(param.second, type);
        Json object = MakeObject(3);
        object.emplace(JsonKeys::CreateParam::kId, Text(name));
        object.emplace(JsonKeys::CreateParam::kType, CreateParamTypeToText(type));
        object.emplace(JsonKeys::CreateParam::kValue, Text(param.first));
        array.push_back(std::move(object));
    }
    return array;
}

// ---- collecting ----

void JsonSkinWriter::CollectControl(const ConstRCPtr<LControlDescriptor>& control)
{
    // Adds the control and then everything below it, depth first. Controls without a skin have
    // nothing to describe and are passed over.
    if (!control) {
        return;
    }
    const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin();
    if (!skin) {
        return;
    }
    // With externals switched off the walk stops here, so neither the external skin nor anything
    // reachable only through it gets into the tables.
    if (skin->IsStoredExternally() && !mCollectExternals) {
        return;
    }
    // A skin that is known already has had its children visited, so the walk turns back. This also
    // ends the recursion for skins that contain themselves, which is why the control must be added
    // before its children are walked.
    if (!AddControl(control)) {
        return;
    }
    const auto& subControls = *skin->GetSubControls();
    for (std::uint32_t i = 0; i < subControls.GetCount(); ++i) {
        CollectControl(*subControls.GetAt(i));
    }
}

// Needs a control with a skin, as the caller has checked. The key comes from the skin, so several
// controls that share a skin make one table entry, represented by the first one met. Looks are
// added only together with a new entry.
bool JsonSkinWriter::AddControl(const ConstRCPtr<LControlDescriptor>& control)
{
    const ConstRCPtr<LSkinDescriptor>& skin = control->GetSkin();
    if (!mDictionaries.controls.emplace(ControlSkinKey::FromSkin(*skin), control).second) {
        return false;
    }
    AddLooks(skin->GetLookList());
    return true;
}

void JsonSkinWriter::AddLooks(const ConstRCPtr<LookListType>& lookList)
{
    if (!lookList) {
        return;
    }
    for (std::uint32_t i = 0; i < lookList->GetCount(); ++i) {
        const ConstRCPtr<LLookDescriptor> look = *lookList->GetAt(i);
        if (look && look->GetBase()) {
            // Looks are keyed by the name of their base, and emplace leaves an existing entry
            // alone, so the first look collected under a name is the one written.
            mDictionaries.looks.emplace(look->GetBase()->GetName(), look);
        }
    }
}

// The order matters, since each step reads what earlier ones found: looks supply lists and parts,
// lists supply further parts, and parts supply colorizers. Were the colorizers gathered first,
// those of parts used only in a non-client list would be missing from the table.
void JsonSkinWriter::CollectReferenced()
{
    CollectFromLooks();
    CollectFromNonClientLists();
    CollectColorizers();
}

void JsonSkinWriter::CollectFromLooks()
{
    auto addPart = [this](const ConstRCPtr<LVisualPartDescriptor>& part) {
        if (part) {
            mDictionaries.parts.emplace(part->GetName(), part);
        }
    };
    // Iterates over the looks and inserts only into the part and list dictionaries, so the loop's
    // own container does not change under it.
    for (const auto& entry : mDictionaries.looks) {
        const LLookDescriptor& look = *entry.second;
        const ConstRCPtr<LLookDescriptorBase>& base = look.GetBase();
        if (!base) {
            continue;
        }
        if (base->GetClientPart()) {
            addPart(base->GetClientPart()->GetPart());
        }
        if (base->GetNonClientList()) {
            mDictionaries.nonClientLists.emplace(base->GetNonClientList()->GetName(), base->GetNonClientList());
        }
        if (base->GetText()) {
            // The base's text part is gathered even when the look replaces that text, and the part
            // of the replacing text is added after it.
            addPart(base->GetText()->GetPart());
            // The look is written with its effective text, whose part the reader must find.
            const ConstRCPtr<LLookTextDescriptor> text = EffectiveText(look);
            if (text) {
                addPart(text->GetPart());
            }
        }
    }
}

// Adds the parts docked in the gathered lists, border parts that no look names directly. Parts
// already known from a look keep their entry.
void JsonSkinWriter::CollectFromNonClientLists()
{
    for (const auto& entry : mDictionaries.nonClientLists) {
        const LNonClientList& list = *entry.second;
        for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
            const ConstRCPtr<LDockedPart>& docked = list.GetAt(i);
            if (docked && docked->GetPart()) {
                mDictionaries.parts.emplace(docked->GetPart()->GetName(), docked->GetPart());
            }
        }
    }
}

// Runs over the complete part dictionary, so a colorizer shared by several parts is stored once
// under its name.
void JsonSkinWriter::CollectColorizers()
{
    for (const auto& entry : mDictionaries.parts) {
        const ConstRCPtr<LColorizer>& colorizer = entry.second->GetColorizer();
        if (colorizer) {
            mDictionaries.colorizers.emplace(colorizer->name, colorizer);
        }
    }
}

// ---- names and files ----

WString JsonSkinWriter::MakeImageFileName(const WString& name)
{
    // Reduces an image location to what a part stores. "::logo.png" loses two characters and
    // becomes "logo.png". In "Skins/Images/ok.png" the last "/" has index 12, so Mid(13) gives
    // "ok.png". A name without "/" relies on ReverseFind answering -1, which makes it Mid(0), the
    // whole name.
    if (name.StartsWith(WString(kResourcePrefix))) {
        return name.Mid(2);
    }
    // The text after the last "/"; empty when the name ends with one.
    return name.Mid(name.ReverseFind('/') + 1);
}

WString JsonSkinWriter::SanitizeFileName(const WString& name)
{
    return SkinUtils::SanitizeFileName(name);
}

std::string JsonSkinWriter::Serialize(const Json& document)
{
    // Indents with one tab per level and keeps characters beyond ASCII as UTF-8 instead of
    // escaping them. Strict handling throws on bytes that are not valid UTF-8; the save entries
    // serialize before they write, so such a text never replaces a file.
    return document.dump(1, '\t', false, Json::error_handler_t::strict);
}

// The single way out for all finished documents, which is why a PlanScope catches external control
// files and the framework skin as well as the main file. In a plan, path and bytes are copied into
// the list and the disk is not touched.
void JsonSkinWriter::WriteTextFile(const WString& path, const char* bytes, std::size_t count)
{
    if (std::vector<PlannedFile>* planned = PlannedFiles()) {
        planned->push_back({path, std::string(bytes, count)});
        return;
    }
    // A file that holds these bytes already keeps its time and stays the
    // same file.
    std::string current;
    std::string problem;
    // The write is skipped only when the file was read and agrees in length and content. A file
    // that is missing or could not be read falls through to the replacement, and the problem text
    // is not used.
    if (Platform::ReadSmallFile(ToUtf8(path), count, current, problem) == Platform::SmallFile::Read &&
        current == std::string_view(bytes, count)) {
        return;
    }
    // A refused replacement is thrown, so the save entry answers E_FAIL and a save that contains
    // this one stops too.
    if (!Platform::ReplaceFile(ToUtf8(path), bytes, count)) {
        throw std::runtime_error("failed to write file");
    }
}

} // namespace ZEK
