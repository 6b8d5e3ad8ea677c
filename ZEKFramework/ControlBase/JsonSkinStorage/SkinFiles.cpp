// The separately stored skin files: their records, the folder lists and the
// loaders of JsonSkinStorageBackend.
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinFiles.h"

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorageBackend.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace ZEK {

namespace {

namespace Keys = JsonKeys;
namespace fs = std::filesystem;

// The string is built on the first call and shared afterwards, so handing out a reference is valid
// for the rest of the program. The dot is part of it because ListFiles compares from the last dot
// of a file name.
const WString& ImageDotExtension()
{
    static const WString extension(u".png");
    return extension;
}

// Parses with exceptions on and comments refused: malformed text, an empty file included, throws
// the library's parse error. The loaders below turn that into a null result.
nlohmann::json ParseFile(const WString& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
}

// "imageFile"/"maskFile" with its left and top, or nothing when the key is
// absent. The location takes the part's size; its name is the file as written.
std::optional<LImageLocation> ReadImageFile(const nlohmann::json& object, const std::string& fileKey,
                                            const std::string& xKey, const std::string& yKey, const char* emptyText,
                                            std::int32_t width, std::int32_t height)
{
    // An absent key is the one case that yields nothing. Once the key is there, an unusable value
    // or a missing position is an error, so a misspelt description is not mistaken for a part
    // without an image.
    const auto found = object.find(fileKey);
    if (found == object.end()) {
        return std::nullopt;
    }
    // A value that is not a string throws the library's type error 303 here.
    const std::string& text = found->get_ref<const std::string&>();
    if (text.empty()) {
        JsonTypeError(emptyText);
    }
    // The wide conversion would cut the name at a zero character.
    if (text.find('\0') != std::string::npos) {
        JsonTypeError("image file could not be found");
    }
    LImageLocation location;
    location.name = FromUtf8(text);
    // Both coordinates are required as soon as the file is named: at() throws out-of-range 403
    // when one is missing.
    location.x = ReadNumber<std::int32_t>(object.at(xKey));
    location.y = ReadNumber<std::int32_t>(object.at(yKey));
    location.width = width;
    location.height = height;
    return location;
}

} // namespace

// ---------------------------------------------------------------------------
// Records

template <class Json>
void from_json(const Json& object, ClientPartRecord& record)
{
    // The name is read here and the offsets in ReadPlacement, which is also instantiated by itself
    // for JsonValue below, so a placement can be read from an object without requiring a part
    // name.
    record.part = object.at(Keys::ClientPart::kName).template get<WString>();
    ReadPlacement(object, record);
}

// All four offsets are required, unlike those of a docked part: MakeClientPlacement docks to each
// edge and has no way to express an absent one. A throw midway leaves the record partly filled, so
// a caller must not use it after a failure.
template <class Json>
void ReadPlacement(const Json& object, ClientPartRecord& record)
{
    record.offsetLeft = ReadNumber<std::int32_t>(object.at(Keys::ClientPart::kOffsetLeft));
    record.offsetTop = ReadNumber<std::int32_t>(object.at(Keys::ClientPart::kOffsetTop));
    record.offsetRight = ReadNumber<std::int32_t>(object.at(Keys::ClientPart::kOffsetRight));
    record.offsetBottom = ReadNumber<std::int32_t>(object.at(Keys::ClientPart::kOffsetBottom));
}

// The client part is mandatory, the other two are optional. The look's own name is not read from
// the object; LoadLook sets it from the name it was asked for.
void from_json(const nlohmann::json& object, LookRecord& record)
{
    record.clientPart = object.at(Keys::Look::kClientPart).get<ClientPartRecord>();
    record.nonClientList = GetOptional<WString>(object, Keys::Look::kNonClientList);
    record.text = GetOptional<LookTextRecord>(object, Keys::Look::kText);
}

template <class Json>
void from_json(const Json& object, DockedPartRecord& record)
{
    record.part = object.at(Keys::DockedPart::kName).template get<WString>();
    ReadPlacement(object, record);
}

// Absent offsets stay empty instead of becoming 0, because MakeDockPlacement tells the two apart:
// an offset of 0 docks the part to that edge, an absent one does not.
template <class Json>
void ReadPlacement(const Json& object, DockedPartRecord& record)
{
    record.offsetLeft = GetOptional<std::int32_t>(object, Keys::DockedPart::kOffsetLeft);
    record.offsetTop = GetOptional<std::int32_t>(object, Keys::DockedPart::kOffsetTop);
    record.offsetRight = GetOptional<std::int32_t>(object, Keys::DockedPart::kOffsetRight);
    record.offsetBottom = GetOptional<std::int32_t>(object, Keys::DockedPart::kOffsetBottom);
    record.width = GetOptional<std::int32_t>(object, Keys::DockedPart::kWidth);
    record.height = GetOptional<std::int32_t>(object, Keys::DockedPart::kHeight);
}

// The template bodies are in this source file, so other sources can link just against the
// instantiations listed here. Reading these records from a further JSON type needs its own lines.
template void from_json(const nlohmann::json&, ClientPartRecord&);
template void from_json(const JsonValue&, ClientPartRecord&);
template void from_json(const nlohmann::json&, DockedPartRecord&);
template void from_json(const JsonValue&, DockedPartRecord&);
template void ReadPlacement(const JsonValue&, ClientPartRecord&);
template void ReadPlacement(const JsonValue&, DockedPartRecord&);

// The parts keep the order of the array, and one element that cannot be read fails the whole list.
void from_json(const nlohmann::json& object, NonClientListRecord& record)
{
    // Anything but an array raises the library's type error 302.
    record.parts = object.at(Keys::NonClientList::kParts).get<std::vector<DockedPartRecord>>();
}

void from_json(const nlohmann::json& object, PartRecord& record)
{
    // The size has to be read before the image and the mask, since both locations are given the
    // part's width and height.
    record.width = ReadNumber<std::int32_t>(object.at(Keys::Part::kWidth));
    record.height = ReadNumber<std::int32_t>(object.at(Keys::Part::kHeight));
    record.resize = ResizeTypeFromText(object.at(Keys::Part::kResize).get_ref<const std::string&>());
    record.image = ReadImageFile(object, Keys::Part::kImageFile, Keys::Part::kImageLocX, Keys::Part::kImageLocY,
                                 "'imageFile' is defined but empty", record.width, record.height);
    // Only an inline colorizer object: a colorizer's name fails on keyed access.
    if (object.contains(Keys::Part::kColorizer)) {
        record.colorizer = JsonSkinStorage::ReadColorizerValues(object.at(Keys::Part::kColorizer));
    }
    // A part needs something to draw: an image, a colorizer or both. A mask does not count, which
    // is why it is read after this check.
    if (!record.image && !record.colorizer) {
        JsonTypeError("neither colorizer nor imageFile is defined");
    }
    // Stays empty when absent; LoadVisualPart then uses 1.0.
    record.alphaModifier = GetOptional<float>(object, Keys::Part::kColorizerAlphaMod);
    record.mask = ReadImageFile(object, Keys::Part::kMaskFile, Keys::Part::kMaskLocX, Keys::Part::kMaskLocY,
                                "'maskFile' is defined but empty", record.width, record.height);
}

// ---------------------------------------------------------------------------
// Placements

DockPlacement MakeClientPlacement(const ClientPartRecord& record)
{
    DockPlacement placement;
    // 15 is 1 + 2 + 4 + 8, the left, top, right and bottom bits of MakeDockPlacement: a client
    // part is docked to all four edges.
    placement.edges = 15;
    placement.offsetLeft = record.offsetLeft;
    placement.offsetTop = record.offsetTop;
    placement.offsetRight = record.offsetRight;
    placement.offsetBottom = record.offsetBottom;
    return placement;
}

// Docks to the edges whose offsets are given. With offsetLeft 3 and offsetBottom 0, bits 1 and 8
// are set, 9 together, and the top and right offsets keep the placement's defaults.
DockPlacement MakeDockPlacement(const DockedPartRecord& record)
{
    DockPlacement placement;
    // Each row ties an optional offset to its edge bit and to the field it fills. The last member
    // is a reference, so the loop writes straight into placement even though it walks the rows as
    // const.
    const struct {
        const std::optional<std::int32_t>& value;
        std::int32_t bit;
        std::int32_t& offset;
    } offsets[] = {{record.offsetLeft, 1, placement.offsetLeft},
                   {record.offsetTop, 2, placement.offsetTop},
                   {record.offsetRight, 4, placement.offsetRight},
                   {record.offsetBottom, 8, placement.offsetBottom}};
    for (const auto& offset : offsets) {
        if (offset.value) {
            placement.edges |= offset.bit;
            offset.offset = *offset.value;
        }
    }
    // An absent, zero or negative size leaves the placement's default in place. The dereference is
    // valid because a result above 0 can only come from a value that is present.
    if (record.width.value_or(0) > 0) {
        placement.width = *record.width;
    }
    if (record.height.value_or(0) > 0) {
        placement.height = *record.height;
    }
    return placement;
}

// Splits the record's pairs: index 0 of each offset is the start of the text area on that axis,
// index 1 its end.
LookTextPlacement MakeLookTextPlacement(const LookTextRecord& record)
{
    LookTextPlacement placement;
    placement.xRelStart = record.xRelOffset[0];
    placement.xAbsStart = record.xAbsOffset[0];
    placement.xRelEnd = record.xRelOffset[1];
    placement.xAbsEnd = record.xAbsOffset[1];
    placement.xAlignment = record.xAlignment;
    placement.yRelStart = record.yRelOffset[0];
    placement.yAbsStart = record.yAbsOffset[0];
    placement.yRelEnd = record.yRelOffset[1];
    placement.yAbsEnd = record.yAbsOffset[1];
    placement.yAlignment = record.yAlignment;
    return placement;
}

// ---------------------------------------------------------------------------
// Lists

WStringArray JsonSkinStorageBackend::ListFiles(const WString& folder, const WString& dotExtension, bool keepExtension)
{
    WStringArray names;
    // An empty folder name and a folder that does not exist both give an empty list, not an error.
    // Other file system failures may throw out of the directory calls.
    if (folder.IsEmpty()) {
        return names;
    }
    const fs::path path(ToUtf8(folder));
    if (!fs::exists(path)) {
        return names;
    }
    const std::string wanted = AString(dotExtension).GetString();
    // The iterator gives entries in no specified order, so callers must not rely on the order of
    // the names.
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        // A symbolic link is not a stored skin file, whatever it points to.
        if (!entry.is_regular_file() || entry.is_symlink()) {
            continue;
        }
        const std::string fileName = entry.path().filename().string();
        // The extension starts at the last dot and must match exactly, case included. For
        // "a.b.png" and ".png" the dot is at 3, the rest matches, and the name is "a.b" unless the
        // extension is kept. A wanted extension with a second dot would never match.
        const std::string::size_type dot = fileName.rfind('.');
        if (dot == std::string::npos || fileName.compare(dot, std::string::npos, wanted) != 0) {
            continue;
        }
        names.Add(FromUtf8(keepExtension ? fileName : fileName.substr(0, dot)));
    }
    return names;
}

WStringArray JsonSkinStorageBackend::GetImageFileNames() const
{
    // The set merges the two folders: a file name found in both is listed once, and the result
    // comes out in WString's order, whatever order the folders were read in. The names do not tell
    // which folder they came from.
    std::set<WString> unique;
    for (const WString& folder : {SkinUtils::GetAppImagesFolder(), SkinUtils::GetSharedImagesFolder()}) {
        const WStringArray names = ListFiles(folder, ImageDotExtension(), true);
        for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
            unique.insert(names.GetData()[i]);
        }
    }
    WStringArray result;
    for (const WString& name : unique) {
        result.Add(name);
    }
    return result;
}

WStringArray JsonSkinStorageBackend::GetLookFileNames() const
{
    // The extension is cut here, unlike for images, whose names keep it.
    return ListFiles(SkinUtils::GetLooksFolder(), JsonNames::LookDotExtension(), false);
}

WStringArray JsonSkinStorageBackend::GetNonClientListFileNames() const
{
    return ListFiles(SkinUtils::GetNonClientListsFolder(), JsonNames::NonClientListDotExtension(), false);
}

WStringArray JsonSkinStorageBackend::GetPartFileNames() const
{
    return ListFiles(SkinUtils::GetPartsFolder(), JsonNames::PartDotExtension(), false);
}

// ---------------------------------------------------------------------------
// Loaders

ConstRCPtr<LLookDescriptorBase> JsonSkinStorageBackend::LoadLook(const WString& name)
{
    // The path is worked out before the cache is asked, so a name without a path gives null and
    // never reaches the cache or the parser.
    const WString path = SkinUtils::GetLookFilePath(name);
    if (path.IsEmpty()) {
        return ConstRCPtr<LLookDescriptorBase>();
    }
    // A hit may hold null: a look found incomplete earlier is answered here without reading its
    // file again.
    if (const auto cached = mLookCache.find(name); cached != mLookCache.end()) {
        return cached->second;
    }
    try {
        LookRecord record = ParseFile(path).get<LookRecord>();
        record.name = name;

        const ConstRCPtr<LDockedPart> clientPart =
            LDockedPart::GetOrCreate(LoadVisualPart(record.clientPart.part), MakeClientPlacement(record.clientPart));

        ConstRCPtr<LLookDescriptorBase> look;
        ConstRCPtr<LNonClientList> nonClientList;
        // Turns false when the description refers to a non-client list or a text part that cannot
        // be loaded. A look without these entries stays complete, so an optional entry may be
        // absent but not broken.
        bool complete = true;
        if (record.nonClientList) {
            nonClientList = LoadNonClientList(*record.nonClientList);
            complete = static_cast<bool>(nonClientList);
        }
        ConstRCPtr<LLookTextDescriptor> text;
        // After a failed list the text part is not loaded at all, since no look will be created.
        if (complete && record.text) {
            const ConstRCPtr<LVisualPartDescriptor> textPart = LoadVisualPart(record.text->part);
            if (textPart) {
                text = LLookTextDescriptor::Create(MakeLookTextPlacement(*record.text), textPart, nullptr);
            } else {
                complete = false;
            }
        }
        if (complete) {
            look = LLookDescriptorBase::Create(record.name, clientPart, nonClientList, text);
        }
        // An incomplete look is stored as null, so later calls do not retry it. A failure that
        // throws, such as malformed JSON, skips this line and is tried again on the next call.
        mLookCache.emplace(name, look);
        return look;
    } catch (...) {
        return ConstRCPtr<LLookDescriptorBase>();
    }
}

ConstRCPtr<LNonClientList> JsonSkinStorageBackend::LoadNonClientList(const WString& name)
{
    const WString path = SkinUtils::GetNonClientListFilePath(name);
    if (path.IsEmpty()) {
        return ConstRCPtr<LNonClientList>();
    }
    if (const auto cached = mNonClientListCache.find(name); cached != mNonClientListCache.end()) {
        return cached->second;
    }
    // Reading, converting and creating share one try block: a throw from any of these steps gives
    // null and leaves no entry for this list in the cache. Parts loaded before the throw stay in
    // mPartCache.
    try {
        NonClientListRecord record = ParseFile(path).get<NonClientListRecord>();
        record.name = name;
        LNonClientList::DockedPartArray dockedParts(0, static_cast<std::uint32_t>(record.parts.size()));
        for (const DockedPartRecord& partRecord : record.parts) {
            // Parts are added in the order of the file. LoadVisualPart answers from its cache when
            // several entries or lists name the same part, so its file is then not parsed again.
            dockedParts.Add(LDockedPart::GetOrCreate(LoadVisualPart(partRecord.part), MakeDockPlacement(partRecord)));
        }
        const ConstRCPtr<LNonClientList> list = LNonClientList::GetOrCreate(record.name, dockedParts);
        mNonClientListCache.emplace(name, list);
        return list;
    } catch (...) {
        return ConstRCPtr<LNonClientList>();
    }
}

// An empty result means the name was refused, which the caller has to check before using the path.
// An accepted name is placed in the images folder below mFolder.
WString JsonSkinStorageBackend::MakeImagePath(const WString& fileName) const
{
    if (!SkinUtils::IsPlainFileName(fileName)) {
        return WString();
    }
    return File::JoinPath(File::JoinPath(mFolder, JsonNames::ImagesFolder()), fileName);
}

// Both other loaders come through here for their parts. Like them it catches everything and
// reports failure as null, so callers have to test the pointer rather than expect an exception.
ConstRCPtr<LVisualPartDescriptor> JsonSkinStorageBackend::LoadVisualPart(const WString& name)
{
    const WString path = SkinUtils::GetPartFilePath(name);
    if (path.IsEmpty()) {
        return ConstRCPtr<LVisualPartDescriptor>();
    }
    if (const auto cached = mPartCache.find(name); cached != mPartCache.end()) {
        return cached->second;
    }
    try {
        PartRecord record = ParseFile(path).get<PartRecord>();
        record.name = name;

        ConstRCPtr<LColorizer> colorizer;
        if (record.colorizer) {
            colorizer = JsonSkinStorage::MakeGeneratedColorizer(*record.colorizer);
        }
        // A file name that could leave the image folder is not found.
        for (std::optional<LImageLocation>* location : {&record.image, &record.mask}) {
            // Replaces the name as written in the file by its full path, in the record itself, so
            // the descriptor created below receives the path.
            if (*location && !(*location)->name.IsEmpty()) {
                (*location)->name = MakeImagePath((*location)->name);
                if ((*location)->name.IsEmpty()) {
                    JsonTypeError("image file could not be found");
                }
            }
        }
        const float alphaModifier = record.alphaModifier.value_or(1.0f);
        // The descriptor calls take a mask in either case; a default-constructed location stands
        // for none.
        const LImageLocation mask = record.mask.value_or(LImageLocation());

        ConstRCPtr<LVisualPartDescriptor> part;
        // With an image the size travels inside its location. A fill has no location and gets
        // width and height directly; its colorizer was given in the file, because the record's
        // reader refuses a part that has neither.
        if (record.image) {
            part = LVisualPartDescriptor::GetOrCreate(record.name, *record.image, record.resize, colorizer,
                                                      alphaModifier, mask);
        } else {
            part = LVisualPartDescriptor::GetOrCreateFill(record.name, colorizer, record.width, record.height,
                                                          record.resize, alphaModifier, mask);
        }
        // Reached only when nothing above threw, so a part whose description or image name was
        // refused is read again on the next request.
        mPartCache.emplace(name, part);
        return part;
    } catch (...) {
        return ConstRCPtr<LVisualPartDescriptor>();
    }
}

} // namespace ZEK
