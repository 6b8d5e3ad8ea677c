// Looks, non-client lists and visual parts stored in files of their own in the
// shared folders of the skin source tree ("lkd", "ncl" and "vpt" files, one
// JSON object each, named after the item), and the images of the skin folders.
// The JSON content of such a file is first converted into a record (from_json,
// found by the JSON library's get<T>()), then made into the interned
// descriptor by JsonSkinStorageBackend. The client-part, docked-part and
// look-text records also serve the reader of the application description.
#pragma once

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace ZEK {

// A look's client part: docked to all four edges with these offsets.
struct ClientPartRecord {
    WString part;
    std::int32_t offsetLeft = 0;
    std::int32_t offsetTop = 0;
    std::int32_t offsetRight = 0;
    std::int32_t offsetBottom = 0;
};

struct LookRecord {
    WString name;
    ClientPartRecord clientPart;
    std::optional<WString> nonClientList;
    std::optional<LookTextRecord> text;
};

struct DockedPartRecord {
    WString part;
    std::optional<std::int32_t> offsetLeft;
    std::optional<std::int32_t> offsetTop;
    std::optional<std::int32_t> offsetRight;
    std::optional<std::int32_t> offsetBottom;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
};

struct NonClientListRecord {
    WString name;
    std::vector<DockedPartRecord> parts;
};

using ColorizerRecord = JsonSkinStorage::ColorizerRecord;

struct PartRecord {
    WString name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t resize = 0;
    // The image and mask file names as written (not yet joined to a folder).
    std::optional<LImageLocation> image;
    std::optional<ColorizerRecord> colorizer;
    std::optional<float> alphaModifier;
    std::optional<LImageLocation> mask;
};

// The placements the records stand for, one way for the reader and the loaders:
// a client part is docked to all four edges with its offsets; a docked part
// to the edges whose offsets are present, with a width or a height only when
// above 0; a look text takes the record's alignments and offsets (element 0
// the left or top edge, element 1 the right or bottom edge).
DockPlacement MakeClientPlacement(const ClientPartRecord& record);
DockPlacement MakeDockPlacement(const DockedPartRecord& record);
LookTextPlacement MakeLookTextPlacement(const LookTextRecord& record);

// The converters. A name inside the file is not read: the caller names the
// record after the file. Failures are the JSON library's errors, or its type
// error 1000 with the texts of JsonTypeError.
// The client and docked part records read from the library's document or
// from a JsonTree (the description reader's).
template <class Json>
void from_json(const Json& json, ClientPartRecord& record);
// The record's fields but for the part's name, which is left as it was (the
// description reader finds parts by the name's text, not its wide form).
template <class Json>
void ReadPlacement(const Json& json, ClientPartRecord& record);
template <class Json>
void ReadPlacement(const Json& json, DockedPartRecord& record);
void from_json(const nlohmann::json& json, LookRecord& record);
template <class Json>
void from_json(const Json& json, DockedPartRecord& record);
void from_json(const nlohmann::json& json, NonClientListRecord& record);
void from_json(const nlohmann::json& json, PartRecord& record);

} // namespace ZEK
