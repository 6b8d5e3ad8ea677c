/*
 * Turns XML descriptions into the storage's model: string tables from one kind of document;
 * colorizers, parts, looks, look lists and control trees from the other. LoadXml fetches the bytes
 * and gives a Walk a copy of the model, Parse runs expat over them, and the callbacks build up
 * that copy. Commit moves it back only after the whole document has parsed, so a refused document
 * leaves the model as it was. Elements refer to each other by name and are looked up when read, so
 * colorizers must precede the parts that use them, parts the looks, and looks the look lists.
 * String tables have to be loaded before the skins, because font translations depend on the locale
 * they leave behind.
 */
#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlSkinStorageBackend.h"

#include "ZEKFramework/ControlBase/XMLSkinStorageBackend/XmlValueFormats.h"

#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/ImageLocation.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/FileOrResource.h"
#include "ZEKFramework/Utilities/Storage/ArrayUtils.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <expat.h>

#include <climits>
#include <functional>
#include <string_view>
#include <vector>

namespace ZEK {

namespace {

using Attributes = std::map<WString, WString>;

// Attribute readers: false (target unchanged) when the attribute is absent.
bool ReadText(const Attributes& attributes, const char16_t* name, WString& value)
{
    // An attribute that is present but empty still counts as found and overwrites the target with
    // an empty string. Callers that need a non-empty text have to test for it themselves, as
    // StartPart does for ImageFile.
    const auto found = attributes.find(WString(name));
    if (found == attributes.end()) {
        return false;
    }
    value = found->second;
    return true;
}

bool ReadFlag(const Attributes& attributes, const char16_t* name, bool& value)
{
    WString text;
    if (!ReadText(attributes, name, text)) {
        return false;
    }
    // The result only reports that the attribute was there. What an unreadable text turns into is
    // left to XmlValueFormats, and the caller gets no sign of it; the number and colour readers
    // below work the same way.
    value = XmlValueFormats::ReadFlag(text);
    return true;
}

bool ReadFloat(const Attributes& attributes, const char16_t* name, float& value)
{
    WString text;
    if (!ReadText(attributes, name, text)) {
        return false;
    }
    value = XmlValueFormats::ReadFloat(text);
    return true;
}

bool ReadInteger(const Attributes& attributes, const char16_t* name, std::int32_t& value)
{
    WString text;
    if (!ReadText(attributes, name, text)) {
        return false;
    }
    value = XmlValueFormats::ReadInteger(text);
    return true;
}

bool ReadDecimalInteger(const Attributes& attributes, const char16_t* name, std::int32_t& value)
{
    WString text;
    if (!ReadText(attributes, name, text)) {
        return false;
    }
    value = XmlValueFormats::ReadDecimalInteger(text);
    return true;
}

// Reads a whole number and widens it, so "12" is stored as 12.0. The layout offsets are doubles
// but are written in the documents as integers.
bool ReadDecimalDouble(const Attributes& attributes, const char16_t* name, double& value)
{
    std::int32_t number = 0;
    if (!ReadDecimalInteger(attributes, name, number)) {
        return false;
    }
    value = number;
    return true;
}

bool ReadColor(const Attributes& attributes, const char16_t* name, ColorT<float>& value)
{
    WString text;
    if (!ReadText(attributes, name, text)) {
        return false;
    }
    value = XmlValueFormats::ReadColor(text);
    return true;
}

// Refuses the document from inside the walk; the parser glue turns this into E_FAIL.
[[noreturn]] void Refuse(const char* detail, std::source_location where = std::source_location::current())
{
    // The default argument is evaluated where Refuse is called, so the exception carries the
    // position of the failed check and not of this helper.
    ThrowRuntimeError(ExceptionText("Runtime Error", {detail}, "ZEK::XmlSkinStorageBackend::XMLStartElement", where));
}

// Sub-controls by layout order, then by control name (ordinal).
bool SubControlLess(const RCPtr<LControlDescriptor>& a, const RCPtr<LControlDescriptor>& b)
{
    // A missing control or a missing layout counts as order 0 and a missing control as an empty
    // name, so the comparison gives a consistent order even with null entries. For example (2,
    // "a"), (1, "z"), (1, "b") sorts to (1, "b"), (1, "z"), (2, "a").
    const std::int32_t orderA = a && a->GetLayout() ? a->GetLayout()->layoutOrder : 0;
    const std::int32_t orderB = b && b->GetLayout() ? b->GetLayout()->layoutOrder : 0;
    if (orderA != orderB) {
        return orderA < orderB;
    }
    const WString& nameA = a ? a->GetName() : WString::GetEmptyString();
    const WString& nameB = b ? b->GetName() : WString::GetEmptyString();
    return nameA < nameB;
}

} // namespace

// The state of one document's walk over a working copy of the storage's model.
struct XmlSkinStorageBackend::Walk {
    // The model is copied, but its maps hold references, so the tables, parts and looks themselves
    // are still shared with the committed model. The walk must therefore not change an object it
    // found there before Commit; string entries are staged separately for that reason.
    Walk(const XmlSkinStorageBackend& owner, const Model& committed, DocumentKind documentKind)
        : storage(owner), model(committed), kind(documentKind)
    {
        // A skins document lists its images afresh, so after the commit the set holds the names of
        // the latest skins document. A string-table document carries the existing names over
        // unchanged.
        if (kind == DocumentKind::Skins) {
            model.imageNames.clear();
        }
    }

    void StartElement(const WString& name, const Attributes& attributes);
    void EndElement(const WString& name);
    void CharacterData(const WString& text);

    // String-table documents.
    void StartStringTableElement(const WString& name, const Attributes& attributes);

    // The skins document.
    void StartSkinsElement(const WString& name, const Attributes& attributes);
    void EndSkinsElement(const WString& name);
    void StartColorizer(const Attributes& attributes);
    void StartPart(const Attributes& attributes);
    void StartLook(const Attributes& attributes);
    void StartClientPart(const Attributes& attributes);
    void StartNonClientPart(const Attributes& attributes);
    void EndNonClientParts();
    void StartTextProperties(const Attributes& attributes);
    void StartLookList(const Attributes& attributes);
    void StartLookListEntry(const Attributes& attributes);
    void StartSkin(const Attributes& attributes);
    void StartSubControl(const Attributes& attributes);
    void EndSubControl();
    // Attributes that are absent leave the defaults of the layout passed in. The identified flag
    // decides whether TabStop and IsVisible are read at all.
    void ReadLayout(const Attributes& attributes, LLayoutDescriptor& layout, bool identified);
    void ReadTextAndFont(const Attributes& attributes, LControlDescriptor& control);
    void StartFontTranslation(const Attributes& attributes);

    ConstRCPtr<LLookDescriptor> CreateLookDescriptor(const WString& name);
    ZEKRESULT RegisterPendingLook();
    // The base of the look being built: the current look while it is the
    // pending one (a registered base never changes); null otherwise.
    RCPtr<LLookDescriptorBase> PendingBase() const;
    // Records name (lower case without a skin-source folder) and gives its location.
    WString ResolveImageFile(const WString& name);
    static RCPtr<LControlDescriptor> CreateControlDescriptor(const WString& className, const WString& name,
                                                             const RCPtr<LControlDescriptor>& parent);
    // Applies a change to a copy of the control's font and then installs the copy. The control
    // must already have a font.
    static void ChangeFont(LControlDescriptor& control, const std::function<void(LFontDescriptor&)>& change);

    // Lives on the stack of Parse for the length of one XML_Parse call. The failed flag is needed
    // besides stopping the parser, because expat may still deliver a handler call after
    // XML_StopParser, for instance the end of an empty element; the handlers check the flag and do
    // nothing then.
    struct ParseContext {
        XML_Parser parser = nullptr;
        Walk* walk = nullptr;
        bool failed = false;
        // Stops the parser; the parse then fails.
        void Fail();
    };
    static void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEndElement(void* userData, const XML_Char* name);
    static void XMLCALL OnCharacterData(void* userData, const XML_Char* text, int length);
    static void XMLCALL OnEntityDeclaration(void* userData, const XML_Char* name, int isParameterEntity,
                                            const XML_Char* value, int valueLength, const XML_Char* base,
                                            const XML_Char* systemId, const XML_Char* publicId,
                                            const XML_Char* notationName);

    const XmlSkinStorageBackend& storage;
    Model model;
    DocumentKind kind;
    std::uint32_t depth = 0;
    // Above 0 inside a SubControl that found no control to belong to.
    std::uint32_t ignoredDepth = 0;

    // String-table documents: the tables this document adds to, by key,
    // starting from the entries the storage already holds.
    std::map<StringTableKey, LStringTable::EntryMap> stagedTables;
    // Points into stagedTables. Nodes of a std::map do not move when others are inserted, so the
    // pointer stays valid while further tables are staged.
    LStringTable::EntryMap* currentTable = nullptr;
    // Shared by both kinds of document: the id of the String element in one, the id of the
    // CreateParam element in the other. One walk handles a single kind, so the two uses do not
    // meet.
    WString currentId;
    // Where character data of the open Locale element goes, or null when there is no table or id
    // to keep it under.
    WString* currentText = nullptr;
    bool collectingText = false;

    // The skins document.
    std::vector<RCPtr<LControlDescriptor>> newRoots;
    // The controls around currentControl, outermost first. StartSubControl pushes the parent and
    // EndSubControl takes it back, so both must run in pairs; skipped SubControls reach neither
    // step.
    std::vector<RCPtr<LControlDescriptor>> parentStack;
    RCPtr<LControlDescriptor> currentControl;
    // The control made by the outermost Skin element. It lets the end of that Skin be told from
    // the end of a Skin inside a SubControl, which must leave currentControl alone.
    RCPtr<LControlDescriptor> currentRoot;
    ConstRCPtr<LLookDescriptor> currentLook;
    ConstRCPtr<LDockedPart> clientPart;
    LNonClientList::DockedPartArray dockedParts;
    WString nonClientListName;
    // The list that Look entries are written into. Null while the entries are to be ignored,
    // either because the list is already known by name or because its size was refused.
    RCPtr<LookList> currentLookList;
    RCPtr<LCreateParamTable> currentCreateParams;
    // A Look element defines a look inside Looks and refers to one by name elsewhere; this flag
    // picks the meaning.
    bool inLooks = false;
    bool inCreateParam = false;
    WString createParamType;
    WString createParamValue;
    // The font attributes stand on the SubControl element but are applied when its Skin element
    // opens, so they wait here in between. They belong to the SubControl read last, which means a
    // control's Skin has to open before any SubControl nested in it.
    WString pendingFontName;
    float pendingFontSize = 0.0f;
    std::int32_t pendingFontStyle = -1;
    bool pendingFontInherits = false;
    bool pendingFontSizeIsRelative = false;
};

void XmlSkinStorageBackend::Walk::StartElement(const WString& name, const Attributes& attributes)
{
    // The root counts as level 1, and skipped elements are counted too because this comes before
    // the ignoredDepth test. Exceeding the limit throws, which fails the whole document.
    if (++depth > kMaxNesting) {
        Refuse("Document nests too deeply");
    }
    // Counts the open elements within a skipped SubControl. The SubControl sets it to 1, a child
    // raises it to 2, the child's end brings it back to 1 and the SubControl's own end to 0, after
    // which elements are handled again.
    if (ignoredDepth > 0) {
        ++ignoredDepth;
        return;
    }
    // The root element carries no meaning, whatever its name.
    if (depth == 1) {
        return;
    }
    if (name == u"Application") {
        // Both kinds of document may carry this element. Reading into a fresh string means that an
        // element without a Name sets the application name to empty instead of keeping the former
        // one.
        WString applicationName;
        ReadText(attributes, u"Name", applicationName);
        model.applicationName = applicationName;
        return;
    }
    if (kind == DocumentKind::StringTables) {
        StartStringTableElement(name, attributes);
    } else {
        StartSkinsElement(name, attributes);
    }
}

void XmlSkinStorageBackend::Walk::EndElement(const WString& name)
{
    // Taken before the depth is lowered, since the root's end arrives at depth 1. Its end is
    // passed over just as its start was, so a root that happens to be called Skin or Looks has no
    // effect.
    const bool isRoot = depth == 1;
    if (depth > 0) {
        --depth;
    }
    // This return also covers the end of the skipped SubControl itself. EndSubControl must not see
    // it, because nothing was pushed on parentStack for it.
    if (ignoredDepth > 0) {
        --ignoredDepth;
        return;
    }
    if (kind == DocumentKind::StringTables) {
        // The end of any element stops the collecting, not only that of Locale. With a child
        // element in the middle of a text, what follows the child's end is dropped.
        collectingText = false;
        return;
    }
    if (!isRoot) {
        EndSkinsElement(name);
    }
}

void XmlSkinStorageBackend::Walk::CharacterData(const WString& text)
{
    if (ignoredDepth > 0) {
        return;
    }
    if (kind == DocumentKind::StringTables) {
        if (collectingText && currentText) {
            *currentText += text;
        }
        return;
    }
    // The parameter is set again after each piece: "ab" delivered as "a" and "b" calls SetParam
    // with "a" and then with "ab". A CreateParam element without any text therefore sets no
    // parameter.
    if (inCreateParam && currentCreateParams) {
        // The parser may hand one text over in several pieces; the parameter
        // gets all of them.
        createParamValue += text;
        // The string type stands unless StringToType stores another one for the Type attribute.
        std::int32_t type = LCreateParamTable::kString;
        LCreateParamTable::StringToType(createParamType, type);
        currentCreateParams->SetParam(currentId.GetString(), createParamValue, type);
    }
}

void XmlSkinStorageBackend::Walk::StartStringTableElement(const WString& name, const Attributes& attributes)
{
    if (name == u"StringTable") {
        WString id;
        ReadText(attributes, u"ID", id);
        const WStringArray pieces = id.Split(u"|");
        // "Main|Dialog" gives the key ("Main", "Dialog") and "Main" alone gives ("Main", "").
        // Pieces after the second are ignored.
        const StringTableKey key(pieces.GetCount() > 0 ? *pieces.GetAt(0) : WString(),
                                 pieces.GetCount() > 1 ? *pieces.GetAt(1) : WString());
        auto staged = stagedTables.find(key);
        if (staged == stagedTables.end()) {
            // The entries are copied out of the held table so that a document that fails later
            // leaves the table untouched. A second StringTable element with the same key finds the
            // staged copy and continues it.
            LStringTable::EntryMap entries;
            const auto held = model.stringTables.find(key);
            if (held != model.stringTables.end() && held->second) {
                entries = held->second->GetEntries();
            }
            staged = stagedTables.emplace(key, std::move(entries)).first;
        }
        currentTable = &staged->second;
    } else if (name == u"String") {
        ReadText(attributes, u"ID", currentId);
    } else if (name == u"Locale") {
        // The last Locale element read decides model.stringTableLocale. The value outlives this
        // document and is what StartFontTranslation compares the font locale with.
        WString localeText;
        if (ReadText(attributes, u"LCID", localeText)) {
            model.stringTableLocale = XmlValueFormats::ReadLocaleNumber(localeText);
        } else {
            model.stringTableLocale = 0;
        }
        collectingText = true;
        currentText = nullptr;
        // Without a table or an id there is nowhere to keep the text.
        if (currentTable && !currentId.IsEmpty()) {
            LStringTable::StringEntry& entry = (*currentTable)[currentId];
            currentText = &entry.texts[static_cast<std::uint32_t>(model.stringTableLocale)];
        }
    }
}

void XmlSkinStorageBackend::Walk::StartSkinsElement(const WString& name, const Attributes& attributes)
{
    if (name == u"Looks") {
        inLooks = true;
    } else if (name == u"LookLists") {
        // Look lists read from here on belong to no control; without this, StartLookList would
        // hand them to the skin of whatever control was still current.
        currentControl = nullptr;
    } else if (name == u"Colorizer") {
        StartColorizer(attributes);
    } else if (name == u"Part") {
        StartPart(attributes);
    } else if (name == u"Look") {
        if (inLooks) {
            StartLook(attributes);
        } else {
            StartLookListEntry(attributes);
        }
    } else if (name == u"ClientPart") {
        StartClientPart(attributes);
    } else if (name == u"NonClientParts") {
        ReadText(attributes, u"Name", nonClientListName);
        // Empties the collection so that parts of an earlier look's list do not end up in this
        // one.
        dockedParts.SetCount(0);
    } else if (name == u"NonClientPart") {
        StartNonClientPart(attributes);
    } else if (name == u"TextProperties") {
        StartTextProperties(attributes);
    } else if (name == u"LookList") {
        StartLookList(attributes);
    } else if (name == u"Skin") {
        StartSkin(attributes);
    } else if (name == u"SubControl") {
        StartSubControl(attributes);
    } else if (name == u"CreateParamList") {
        currentCreateParams = RCPtr<LCreateParamTable>(new LCreateParamTable(LCreateParamTable::ParamMap()));
    } else if (name == u"CreateParam") {
        // Without an ID inCreateParam stays false and the element's text is dropped. Type and
        // value start empty so that nothing carries over from the previous parameter.
        if (ReadText(attributes, u"ID", currentId)) {
            createParamType = WString();
            ReadText(attributes, u"Type", createParamType);
            createParamValue = WString();
            inCreateParam = true;
        }
    } else if (name == u"FontLocale") {
        ReadInteger(attributes, u"LCID", model.fontLocale);
    } else if (name == u"FontXLat") {
        StartFontTranslation(attributes);
    }
}

void XmlSkinStorageBackend::Walk::EndSkinsElement(const WString& name)
{
    if (name == u"Looks") {
        inLooks = false;
    } else if (name == u"NonClientParts") {
        // Must happen before the enclosing Look ends: once the look is registered, PendingBase
        // gives null and the collected parts are discarded.
        EndNonClientParts();
    } else if (name == u"Look") {
        // Entries of a look list end here as well. Nothing is pending at that point, so the call
        // returns E_FAIL, which is expected and ignored.
        RegisterPendingLook();
    } else if (name == u"Skin") {
        if (currentControl && currentControl == currentRoot) {
            currentControl = nullptr;
        }
    } else if (name == u"SubControl") {
        EndSubControl();
    } else if (name == u"CreateParam") {
        inCreateParam = false;
    } else if (name == u"CreateParamList") {
        // The table is handed over only when complete, and goes to the control that is current at
        // the end of the list. Outside any control it is dropped.
        if (currentControl) {
            currentControl->SetCreateParams(currentCreateParams);
        }
    }
}

void XmlSkinStorageBackend::Walk::StartColorizer(const Attributes& attributes)
{
    WString name;
    WString typeText;
    ColorT<float> color;
    // Name, type and colour are the minimum. An element lacking one of them is skipped without
    // failing the document, and parts naming it later find no colorizer.
    if (!ReadText(attributes, u"Name", name) || !ReadText(attributes, u"ColorType", typeText) ||
        !ReadColor(attributes, u"Color", color)) {
        return;
    }
    std::int32_t type = LColorizer::kSolid;
    if (typeText == u"LinearGradient") {
        type = LColorizer::kLinearGradient;
    } else if (typeText == u"RadialGradient") {
        type = LColorizer::kRadialGradient;
    }
    ColorT<float> endColor;
    float startX = 0.0f;
    float startY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    if (type != LColorizer::kSolid) {
        const bool complete =
            ReadColor(attributes, u"GradientEndColor", endColor) && ReadFloat(attributes, u"GradientStartX", startX) &&
            ReadFloat(attributes, u"GradientStartY", startY) && ReadFloat(attributes, u"GradientEndX", endX) &&
            ReadFloat(attributes, u"GradientEndY", endY);
        // A gradient that lacks its end colour or one of its four coordinates falls back to a
        // solid fill of the main colour. An unknown ColorType is solid from the start and does not
        // get here.
        if (!complete) {
            type = LColorizer::kSolid;
        }
    }
    ConstRCPtr<LColorizer> colorizer = LColorizer::GetOrCreate(name, color, type, endColor, startX, startY, endX, endY);
    // emplace keeps an existing entry, so the first colorizer of a name wins, including one
    // committed by an earlier document.
    model.colorizers.emplace(name, colorizer);
}

void XmlSkinStorageBackend::Walk::StartPart(const Attributes& attributes)
{
    WString name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    WString resizeText;
    if (!ReadText(attributes, u"Name", name) || !ReadInteger(attributes, u"Width", width) ||
        !ReadInteger(attributes, u"Height", height) || !ReadText(attributes, u"ResizeType", resizeText)) {
        return;
    }
    // Only "Tile" and "Center" are recognised; any other text gives stretching.
    std::int32_t resizeType = kResizeStretch;
    if (resizeText == u"Tile") {
        resizeType = kResizeTile;
    } else if (resizeText == u"Center") {
        resizeType = kResizeCenter;
    }

    bool hasImage = false;
    LImageLocation image;
    WString imageFile;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // An image counts only with a file name and both coordinates. The rectangle takes its size
    // from the part: Width 16, Height 8, ImageLocX 32 and ImageLocY 0 give the 16 by 8 area
    // starting at (32, 0).
    if (ReadText(attributes, u"ImageFile", imageFile) && !imageFile.IsEmpty() &&
        ReadInteger(attributes, u"ImageLocX", x) && ReadInteger(attributes, u"ImageLocY", y)) {
        image.name = ResolveImageFile(imageFile);
        image.x = x;
        image.y = y;
        image.width = width;
        image.height = height;
        hasImage = true;
    }

    ConstRCPtr<LColorizer> colorizer;
    WString colorizerName;
    if (ReadText(attributes, u"ColorizerName", colorizerName)) {
        const auto found = model.colorizers.find(colorizerName);
        if (found != model.colorizers.end()) {
            colorizer = found->second;
        }
    }
    // A part needs something to draw. An unknown colorizer name is tolerated when there is an
    // image, which is then used without a tint, but a fill without a colorizer is skipped.
    if (!colorizer && !hasImage) {
        return;
    }

    float alphaModifier = 1.0f;
    ReadFloat(attributes, u"ColorizerAlphaMod", alphaModifier);

    LImageLocation mask;
    WString maskFile;
    std::int32_t maskX = 0;
    std::int32_t maskY = 0;
    // A mask covers the same extent as the part, so only its file and position are read. If either
    // coordinate is missing the part is made without a mask.
    if (ReadText(attributes, u"ColorizerMaskFile", maskFile) && ReadInteger(attributes, u"MaskLocX", maskX) &&
        ReadInteger(attributes, u"MaskLocY", maskY)) {
        mask.name = ResolveImageFile(maskFile);
        mask.x = maskX;
        mask.y = maskY;
        mask.width = width;
        mask.height = height;
    }

    // The choice follows hasImage and not image.name. When ResolveImageFile gives an empty path
    // the image factory returns null, and the part does not quietly turn into a plain fill.
    ConstRCPtr<LVisualPartDescriptor> part =
        hasImage
            ? LVisualPartDescriptor::GetOrCreate(name, image, resizeType, colorizer, alphaModifier, mask)
            : LVisualPartDescriptor::GetOrCreateFill(name, colorizer, width, height, resizeType, alphaModifier, mask);
    // The stored part can be null, for example when the name is empty, begins with "*" or is
    // already registered in the process with other values. It still occupies the name, and a later
    // Part element of that name does not replace it.
    model.parts.emplace(name, part);
}

WString XmlSkinStorageBackend::Walk::ResolveImageFile(const WString& name)
{
    // With no skin-source folder "Button.PNG" is recorded and looked up as "button.png"; with one,
    // the spelling is kept.
    const WString imageName = SkinUtils::HasSkinSourceFolder() ? name : name.ToLower();
    // A name that would leave the description's folder is not recorded and
    // resolves to nothing.
    if (SkinUtils::IsPlainFileName(imageName)) {
        model.imageNames.insert(imageName);
    }
    // The path is built from the owner's description path at this moment and becomes part of the
    // descriptor, so SetDescriptionPath has to be called before the document is loaded.
    return storage.GetImageFilePath(imageName);
}

void XmlSkinStorageBackend::Walk::StartLook(const Attributes& attributes)
{
    WString name;
    if (!ReadText(attributes, u"Name", name)) {
        return;
    }
    // Null when the name is empty or already registered. The ClientPart, NonClientParts and
    // TextProperties elements that follow then change nothing, because PendingBase finds no look
    // to work on.
    currentLook = CreateLookDescriptor(name);
    model.looks.emplace(name, currentLook);
}

// Makes an empty, unregistered look and parks it in XmlPendingLook, where the child elements fill
// it until RegisterPendingLook runs at the element's end. A name that is already registered gives
// null, so the existing look keeps its values.
ConstRCPtr<LLookDescriptor> XmlSkinStorageBackend::Walk::CreateLookDescriptor(const WString& name)
{
    if (name.IsEmpty() || LLookDescriptorBase::FindByName(name, false)) {
        return nullptr;
    }
    const RCPtr<LLookDescriptorBase> base(new LLookDescriptorBase(name, nullptr, nullptr, nullptr));
    const ConstRCPtr<LLookDescriptor> look = LLookDescriptor::Create(base);
    XmlPendingLook() = look;
    return look;
}

ZEKRESULT XmlSkinStorageBackend::Walk::RegisterPendingLook()
{
    ConstRCPtr<LLookDescriptor>& pending = XmlPendingLook();
    if (!pending) {
        return E_FAIL;
    }
    // Registered only now, so that the registry orders it by its final values.
    LLookDescriptorBase::Register(RCPtr<LLookDescriptorBase>(ConstCastRCPtr(pending->GetBase())));
    // Clearing the slot also freezes the look: currentLook still points to it, but PendingBase no
    // longer matches, so later elements cannot change a base the registry has already placed in
    // its order.
    pending = nullptr;
    return S_OK;
}

RCPtr<LLookDescriptorBase> XmlSkinStorageBackend::Walk::PendingBase() const
{
    if (!currentLook || currentLook != XmlPendingLook()) {
        return nullptr;
    }
    return RCPtr<LLookDescriptorBase>(ConstCastRCPtr(currentLook->GetBase()));
}

void XmlSkinStorageBackend::Walk::StartClientPart(const Attributes& attributes)
{
    WString name;
    DockPlacement placement;
    // All four offsets are required here, unlike for a non-client part, because a client part is
    // tied to all four edges.
    if (!ReadText(attributes, u"Name", name) || !ReadInteger(attributes, u"OffsetLeft", placement.offsetLeft) ||
        !ReadInteger(attributes, u"OffsetTop", placement.offsetTop) ||
        !ReadInteger(attributes, u"OffsetRight", placement.offsetRight) ||
        !ReadInteger(attributes, u"OffsetBottom", placement.offsetBottom)) {
        return;
    }
    const auto found = model.parts.find(name);
    if (found == model.parts.end()) {
        return;
    }
    // All four edge bits used in StartNonClientPart together: 1 left, 2 top, 4 right, 8 bottom.
    placement.edges = 15;
    clientPart = LDockedPart::GetOrCreate(found->second, placement);
    if (const RCPtr<LLookDescriptorBase> base = PendingBase()) {
        base->SetClientPart(clientPart);
    }
}

void XmlSkinStorageBackend::Walk::StartNonClientPart(const Attributes& attributes)
{
    WString name;
    if (!ReadText(attributes, u"Name", name)) {
        return;
    }
    const auto found = model.parts.find(name);
    if (found == model.parts.end()) {
        return;
    }
    DockPlacement placement;
    // Giving an offset is what ties the part to that edge, even when the offset is 0. A part with
    // only OffsetLeft and OffsetRight gets bits 1 and 4, and the offsets of the other edges keep
    // their defaults.
    if (ReadInteger(attributes, u"OffsetLeft", placement.offsetLeft)) {
        placement.edges |= 1;
    }
    if (ReadInteger(attributes, u"OffsetTop", placement.offsetTop)) {
        placement.edges |= 2;
    }
    if (ReadInteger(attributes, u"OffsetRight", placement.offsetRight)) {
        placement.edges |= 4;
    }
    if (ReadInteger(attributes, u"OffsetBottom", placement.offsetBottom)) {
        placement.edges |= 8;
    }
    std::int32_t size = 0;
    // A width below 1 is treated as if it were absent, leaving the placement's default; the height
    // below follows the same rule.
    if (ReadInteger(attributes, u"Width", size) && size >= 1) {
        placement.width = size;
    }
    size = 0;
    if (ReadInteger(attributes, u"Height", size) && size >= 1) {
        placement.height = size;
    }
    const ConstRCPtr<LDockedPart> docked = LDockedPart::GetOrCreate(found->second, placement);
    if (docked) {
        dockedParts.Add(RCPtr<LDockedPart>(ConstCastRCPtr(docked)));
    }
}

void XmlSkinStorageBackend::Walk::EndNonClientParts()
{
    const RCPtr<LLookDescriptorBase> base = PendingBase();
    if (!base) {
        return;
    }
    ConstRCPtr<LNonClientList> list = LNonClientList::GetOrCreate(nonClientListName, dockedParts);
    // When the list cannot be had under the document's name, the parts are kept in a generated
    // list, so the look does not lose them over the name.
    if (!list) {
        list = LNonClientList::GetGenerated(dockedParts);
    }
    base->SetNonClientList(list);
}

void XmlSkinStorageBackend::Walk::StartTextProperties(const Attributes& attributes)
{
    LookTextPlacement placement;
    WString partName;
    // All eleven attributes are required. They are read into a local placement, so a missing one
    // leaves the look's text as it was and no half-read values get through.
    if (!ReadFloat(attributes, u"TextLeftRel", placement.xRelStart) ||
        !ReadFloat(attributes, u"TextRightRel", placement.xRelEnd) ||
        !ReadFloat(attributes, u"TextHAlign", placement.xAlignment) ||
        !ReadFloat(attributes, u"TextTopRel", placement.yRelStart) ||
        !ReadFloat(attributes, u"TextBottomRel", placement.yRelEnd) ||
        !ReadFloat(attributes, u"TextVAlign", placement.yAlignment) ||
        !ReadInteger(attributes, u"TextLeftAbs", placement.xAbsStart) ||
        !ReadInteger(attributes, u"TextRightAbs", placement.xAbsEnd) ||
        !ReadInteger(attributes, u"TextTopAbs", placement.yAbsStart) ||
        !ReadInteger(attributes, u"TextBottomAbs", placement.yAbsEnd) ||
        !ReadText(attributes, u"TextForegroundPart", partName)) {
        return;
    }
    const auto found = model.parts.find(partName);
    if (found == model.parts.end()) {
        return;
    }
    if (const RCPtr<LLookDescriptorBase> base = PendingBase()) {
        base->SetText(LLookTextDescriptor::Create(placement, found->second, nullptr));
    }
}

void XmlSkinStorageBackend::Walk::StartLookList(const Attributes& attributes)
{
    WString name;
    std::int32_t count = 0;
    if (!ReadText(attributes, u"Name", name) || !ReadInteger(attributes, u"NumLooks", count)) {
        return;
    }
    const RCPtr<LSkinDescriptor> skin =
        currentControl ? RCPtr<LSkinDescriptor>(ConstCastRCPtr(currentControl->GetSkin())) : RCPtr<LSkinDescriptor>();
    const auto found = model.lookLists.find(name);
    // Lists are shared by name and the first definition wins. A repeated element still attaches
    // the known list to the current skin, but its entries are ignored because currentLookList is
    // cleared.
    if (found != model.lookLists.end()) {
        if (skin) {
            skin->SetLookList(found->second);
        }
        currentLookList = nullptr;
        return;
    }
    // The count sizes the list up front, so it is bounded before use; a negative one would become
    // a huge unsigned number. A refused list is not entered in the model, which leaves its name
    // free for a later element.
    if (count < 0 || count > kMaxLookListSize) {
        currentLookList = nullptr;
        return;
    }
    currentLookList = RCPtr<LookList>(new LookList(static_cast<std::uint32_t>(count)));
    // The list goes into the model and to the skin while its slots are still unfilled. Both refer
    // to the same object, so the entries that follow show up in both places.
    model.lookLists.emplace(name, currentLookList);
    if (skin) {
        skin->SetLookList(currentLookList);
    }
}

void XmlSkinStorageBackend::Walk::StartLookListEntry(const Attributes& attributes)
{
    WString name;
    std::int32_t index = 0;
    if (!ReadText(attributes, u"Name", name) || !ReadDecimalInteger(attributes, u"Index", index)) {
        return;
    }
    // Entries are placed by Index and not by document order: a list of 3 accepts 0, 1 and 2, and a
    // second entry for the same index replaces the first. The sign is tested before the cast,
    // which would otherwise hide a negative index.
    if (!currentLookList || index < 0 || static_cast<std::uint32_t>(index) >= currentLookList->GetCount()) {
        return;
    }
    const auto found = model.looks.find(name);
    if (found != model.looks.end()) {
        currentLookList->GetData()[index] = RCPtr<LLookDescriptor>(ConstCastRCPtr(found->second));
    }
}

void XmlSkinStorageBackend::Walk::ChangeFont(LControlDescriptor& control,
                                             const std::function<void(LFontDescriptor&)>& change)
{
    // The clone keeps the change from reaching others that refer to the same font descriptor.
    const RCPtr<LFontDescriptor> font(ConstCastRCPtr(control.GetFont()->Clone()));
    change(*font);
    control.SetFont(font);
}

RCPtr<LControlDescriptor> XmlSkinStorageBackend::Walk::CreateControlDescriptor(const WString& className,
                                                                               const WString& name,
                                                                               const RCPtr<LControlDescriptor>& parent)
{
    // The new control is created with the class and skin name of its parent. Both stay empty for a
    // root, and the skin name also when the parent has no skin yet.
    WString ownerClass;
    WString ownerSkin;
    if (parent) {
        ownerClass = parent->GetClassName();
        if (parent->GetSkin()) {
            ownerSkin = parent->GetSkin()->GetSkinName();
        }
    }
    return RCPtr<LControlDescriptor>(
        ConstCastRCPtr(LControlDescriptor::Create(className, name, ownerClass, ownerSkin)));
}

void XmlSkinStorageBackend::Walk::StartSkin(const Attributes& attributes)
{
    WString skinName;
    if (!ReadText(attributes, u"Name", skinName)) {
        return;
    }
    const WString className = currentControl ? currentControl->GetClassName() : WString();
    const RCPtr<LSkinDescriptor> skin(ConstCastRCPtr(LSkinDescriptor::Create(skinName, className, nullptr)));
    // A Skin outside any control starts a new tree: it gets a root descriptor with empty class and
    // name, and its font comes from the Skin element's own attributes. Roots wait in newRoots and
    // reach the storage only through Commit.
    if (!currentControl) {
        currentControl = CreateControlDescriptor(WString(), WString(), nullptr);
        currentRoot = currentControl;
        newRoots.push_back(currentControl);
        ChangeFont(*currentControl, [&](LFontDescriptor& font) {
            ReadText(attributes, u"FontName", font.family);
            ReadFloat(attributes, u"FontSize", font.size);
            ReadInteger(attributes, u"FontStyle", font.style);
        });
        // Translations apply to one tree. FontXLat elements are read inside the root skin, after
        // this point, and serve the controls below it until the next root begins.
        model.fontTranslations.clear();
    } else {
        // A Skin inside a SubControl takes the font that SubControl left pending. If the tree
        // translates "A" to "B", a control with FontName "A" gets the family "B"; an untranslated
        // name is used as it stands.
        const auto translation = model.fontTranslations.find(pendingFontName);
        const WString family = translation != model.fontTranslations.end() ? translation->second : pendingFontName;
        ChangeFont(*currentControl, [&](LFontDescriptor& font) {
            font.family = family;
            font.size = pendingFontSize;
            font.style = pendingFontStyle;
            font.sizeIsRelative = pendingFontSizeIsRelative;
        });
        currentControl->SetFontInherits(pendingFontInherits);
        WString lookListName;
        if (ReadText(attributes, u"LookList", lookListName)) {
            // Only lists read before this element can be found. An unknown name leaves the skin
            // without a list and is not an error.
            const auto found = model.lookLists.find(lookListName);
            if (found != model.lookLists.end()) {
                skin->SetLookList(found->second);
            }
        }
    }
    currentControl->AddSubControl(skin);
}

void XmlSkinStorageBackend::Walk::StartSubControl(const Attributes& attributes)
{
    WString className;
    WString name;
    // Class and Name are mandatory, and lacking either refuses the whole document, where
    // incomplete parts or looks are merely skipped. The test comes first, so it applies outside a
    // skin too.
    if (!ReadText(attributes, u"Class", className) || !ReadText(attributes, u"Name", name)) {
        Refuse("Bad Subcontrol Element");
    }
    if (!currentControl) {
        // Outside any skin there is no control to belong to: the element and
        // everything inside it are skipped.
        ignoredDepth = 1;
        return;
    }
    const RCPtr<LControlDescriptor> control = CreateControlDescriptor(className, name, currentControl);
    // The control joins its parent before its own content is read, and the parent goes on the
    // stack before currentControl changes. Children and skins that follow are then attached to the
    // new control.
    currentControl->InsertSubControl(control);
    parentStack.push_back(currentControl);
    currentControl = control;

    const RCPtr<LLayoutDescriptor> layout(new LLayoutDescriptor());
    const bool identified = control->GetIdentifier() && !control->GetIdentifier()->ToString().IsEmpty();
    ReadLayout(attributes, *layout, identified);
    control->SetLayoutDescriptor(layout);
    ReadTextAndFont(attributes, *control);
}

void XmlSkinStorageBackend::Walk::ReadLayout(const Attributes& attributes, LLayoutDescriptor& layout, bool identified)
{
    ReadFlag(attributes, u"ClipToParent", layout.clip);
    ReadDecimalInteger(attributes, u"Z_Order", layout.zOrder);
    // A control without an identifier keeps the layout's default tab stop and visibility, even
    // when the attributes are given.
    if (identified) {
        ReadDecimalInteger(attributes, u"TabStop", layout.tabStop);
        ReadFlag(attributes, u"IsVisible", layout.visible);
    }
    ReadInteger(attributes, u"LayoutOrder", layout.layoutOrder);

    const auto readPosition = [&](const char16_t* anchor, const char16_t* docked, const char16_t* toControl,
                                  const char16_t* rel, const char16_t* abs, LayoutAxisPosition& position,
                                  bool& isDocked) {
        // Each attribute is read independently of the others, so a missing one leaves just its own
        // field at the default.
        ReadFloat(attributes, anchor, position.anchor);
        ReadFlag(attributes, docked, isDocked);
        WString reference;
        if (ReadText(attributes, toControl, reference)) {
            if (reference == u"Parent" || reference == u"Screen") {
                position.referenceKind = kLayoutReferenceParent;
            } else if (reference == u"Client" || reference == u"Active Window") {
                position.referenceKind = kLayoutReferenceClient;
            } else {
                // Any other text is taken as the name of a control. "Self" has no special meaning
                // for a position, as it does for sizes and limits.
                position.referenceKind = 2;
                position.referenceName = reference;
            }
        }
        ReadFloat(attributes, rel, position.relOffset);
        ReadDecimalDouble(attributes, abs, position.absOffset);
    };
    const auto readSize = [&](const char16_t* toControl, const char16_t* rel, const char16_t* abs,
                              LayoutAxisValue& size) {
        WString reference;
        // Without a reference attribute the default reference kind stays. XSizeToControl "Parent",
        // XSizeRel "0.5" and XSizeAbs "10" are stored as the parent reference with a relative part
        // of 0.5 and an absolute part of 10.0.
        if (ReadText(attributes, toControl, reference)) {
            if (reference == u"Parent" || reference == u"Screen") {
                size.referenceKind = kLayoutReferenceParent;
            } else if (reference == u"Client" || reference == u"Active Window") {
                size.referenceKind = kLayoutReferenceClient;
            } else if (reference == u"Self") {
                size.referenceKind = kLayoutReferenceSelf;
            } else {
                size.referenceKind = kLayoutReferenceNamed;
                size.referenceName = reference;
            }
        }
        ReadFloat(attributes, rel, size.relOffset);
        ReadDecimalDouble(attributes, abs, size.absOffset);
    };
    const auto readLimit = [&](const char16_t* toControl, const char16_t* rel, const char16_t* abs,
                               LayoutAxisLimit& limit) {
        WString reference;
        if (ReadText(attributes, toControl, reference)) {
            // A limit knows only itself or a name, so "Parent" is kept as a name here instead of
            // becoming a reference kind. For "Self" the name is emptied.
            limit.namedReference = reference != u"Self";
            limit.referenceName = limit.namedReference ? reference : WString();
        }
        ReadFloat(attributes, rel, limit.relOffset);
        ReadDecimalDouble(attributes, abs, limit.absOffset);
    };

    readPosition(u"XPlacementAnchor", u"XIsDocked", u"XPositionToControl", u"XPositionRel", u"XPositionAbs",
                 layout.xPosition, layout.xDocked);
    readPosition(u"YPlacementAnchor", u"YIsDocked", u"YPositionToControl", u"YPositionRel", u"YPositionAbs",
                 layout.yPosition, layout.yDocked);
    readSize(u"XSizeToControl", u"XSizeRel", u"XSizeAbs", layout.xSize);
    readSize(u"YSizeToControl", u"YSizeRel", u"YSizeAbs", layout.ySize);
    readLimit(u"XMinSizeToControl", u"XMinSizeRel", u"XMinSizeAbs", layout.xMinSize);
    readLimit(u"YMinSizeToControl", u"YMinSizeRel", u"YMinSizeAbs", layout.yMinSize);
    readLimit(u"XMaxSizeToControl", u"XMaxSizeRel", u"XMaxSizeAbs", layout.xMaxSize);
    readLimit(u"YMaxSizeToControl", u"YMaxSizeRel", u"YMaxSizeAbs", layout.yMaxSize);
}

void XmlSkinStorageBackend::Walk::ReadTextAndFont(const Attributes& attributes, LControlDescriptor& control)
{
    ChangeFont(control, [&](LFontDescriptor& font) {
        ReadText(attributes, u"TextDecoration", font.textDecoration);
        WString overflow;
        if (ReadText(attributes, u"TextOverflowXType", overflow)) {
            if (overflow == u"Clip") {
                font.xOverflow = LFontDescriptor::kOverflowClip;
            } else if (overflow == u"Expand") {
                font.xOverflow = LFontDescriptor::kOverflowExpand;
            } else if (overflow == u"Wrap") {
                font.xOverflow = LFontDescriptor::kOverflowWrap;
            }
        }
        // Vertical overflow accepts only "Clip" and "Expand"; "Wrap", like any unknown text,
        // leaves the font's value as it is.
        if (ReadText(attributes, u"TextOverflowYType", overflow)) {
            if (overflow == u"Clip") {
                font.yOverflow = LFontDescriptor::kOverflowClip;
            } else if (overflow == u"Expand") {
                font.yOverflow = LFontDescriptor::kOverflowExpand;
            }
        }
    });

    // The readers leave their target alone when an attribute is absent, so each pending field is
    // set to its default first. Otherwise the font of the previous SubControl would carry over.
    pendingFontInherits = false;
    ReadFlag(attributes, u"FontInheritsFromParent", pendingFontInherits);
    pendingFontSizeIsRelative = false;
    ReadFlag(attributes, u"FontSizeIsRelative", pendingFontSizeIsRelative);
    pendingFontName = WString();
    ReadText(attributes, u"FontName", pendingFontName);
    // Must follow the reading of FontSizeIsRelative: without a FontSize there is nothing to scale,
    // so the relative flag is taken back even if the document set it.
    if (!ReadFloat(attributes, u"FontSize", pendingFontSize)) {
        pendingFontSize = 0.0f;
        pendingFontSizeIsRelative = false;
    }
    pendingFontStyle = -1;
    ReadInteger(attributes, u"FontStyle", pendingFontStyle);
}

void XmlSkinStorageBackend::Walk::EndSubControl()
{
    if (currentControl) {
        // Sorting waits for the end of the control, when all its children and their LayoutOrder
        // values are known. Each nested control has sorted its own children by then.
        const RCPtr<LSkinDescriptor::SubControlList> children(ConstCastRCPtr(currentControl->GetSubControls()));
        if (children && children->GetCount() >= 2) {
            ArrayUtils::Sort(*children, children->GetCount(), SubControlLess);
        }
    }
    if (parentStack.empty()) {
        currentControl = nullptr;
        return;
    }
    currentControl = parentStack.back();
    parentStack.pop_back();
}

void XmlSkinStorageBackend::Walk::StartFontTranslation(const Attributes& attributes)
{
    WString name;
    WString translation;
    if (!ReadText(attributes, u"Name", name) || !ReadText(attributes, u"XLat", translation)) {
        return;
    }
    // Translations count only for the locale of the string tables loaded last. FontLocale must
    // therefore come before the FontXLat elements it governs.
    if (model.fontLocale != model.stringTableLocale) {
        return;
    }
    model.fontTranslations.emplace(name, translation);
    // The current control, typically the root, received its font before this element was read and
    // is corrected here. Controls opened later pick the translation up from the map in StartSkin.
    if (currentControl && currentControl->GetFont()->family == name) {
        ChangeFont(*currentControl, [&](LFontDescriptor& font) { font.family = translation; });
    }
}

// Parser glue: expat calls these with the parse context as its user data. No
// exception passes through the parser: a handler that fails stops it instead.
void XmlSkinStorageBackend::Walk::ParseContext::Fail()
{
    // Only the first failure stops the parser. XML_FALSE makes the stop final, so XML_Parse
    // reports an error instead of a suspended parse.
    if (!failed) {
        failed = true;
        XML_StopParser(parser, XML_FALSE);
    }
}

void XMLCALL XmlSkinStorageBackend::Walk::OnStartElement(void* userData, const XML_Char* name,
                                                         const XML_Char** attributes)
{
    auto& context = *static_cast<ParseContext*>(userData);
    if (context.failed) {
        return;
    }
    try {
        Attributes map;
        // expat passes names and values alternately and ends the array with a null name, hence the
        // step of two. The strings are copied because they are valid only during the call.
        for (const XML_Char** attribute = attributes; attribute && attribute[0]; attribute += 2) {
            map.emplace(WString(attribute[0]), WString(attribute[1]));
        }
        context.walk->StartElement(WString(name), map);
    } catch (...) {
        context.Fail();
    }
}

void XMLCALL XmlSkinStorageBackend::Walk::OnEndElement(void* userData, const XML_Char* name)
{
    auto& context = *static_cast<ParseContext*>(userData);
    if (context.failed) {
        return;
    }
    try {
        context.walk->EndElement(WString(name));
    } catch (...) {
        context.Fail();
    }
}

void XMLCALL XmlSkinStorageBackend::Walk::OnCharacterData(void* userData, const XML_Char* text, int length)
{
    auto& context = *static_cast<ParseContext*>(userData);
    if (context.failed || length <= 0) {
        return;
    }
    try {
        // expat's text is not null-terminated, so the length has to go along with it.
        context.walk->CharacterData(WString(std::string_view(text, static_cast<std::size_t>(length))));
    } catch (...) {
        context.Fail();
    }
}

// The descriptions declare no entities; a document that does is refused, so
// that no entity can expand without bound or name outside content.
void XMLCALL XmlSkinStorageBackend::Walk::OnEntityDeclaration(void* userData, const XML_Char*, int, const XML_Char*,
                                                              int, const XML_Char*, const XML_Char*, const XML_Char*,
                                                              const XML_Char*)
{
    static_cast<ParseContext*>(userData)->Fail();
}

ZEKRESULT XmlSkinStorageBackend::Parse(Walk& walk, const std::uint8_t* bytes, std::size_t count)
{
    // XML_Parse takes the length as an int; a larger document is refused here, before the cast
    // below could change its size.
    if (!bytes || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return E_FAIL;
    }
    const XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        return E_FAIL;
    }
    Walk::ParseContext context;
    context.parser = parser;
    context.walk = &walk;
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, &Walk::OnStartElement, &Walk::OnEndElement);
    XML_SetCharacterDataHandler(parser, &Walk::OnCharacterData);
    XML_SetEntityDeclHandler(parser, &Walk::OnEntityDeclaration);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The whole document goes in as one final piece, so an unclosed element at its end is an error
    // as well. The handlers catch their own exceptions, so control returns here and the parser is
    // freed.
    const XML_Status status =
        XML_Parse(parser, reinterpret_cast<const char*>(bytes), static_cast<int>(count), XML_TRUE);
    XML_ParserFree(parser);
    return status == XML_STATUS_OK && !context.failed ? S_OK : E_FAIL;
}

XmlSkinStorageBackend::XmlSkinStorageBackend(const WString& applicationName)
{
    mModel.applicationName = applicationName;
}

XmlSkinStorageBackend::~XmlSkinStorageBackend() = default;

// "skins" is stored as "skins/", while "skins/", "::" and an empty path are stored as given. This
// affects documents loaded afterwards; parts already made keep the paths they were built with.
void XmlSkinStorageBackend::SetDescriptionPath(const WString& path)
{
    // An empty path stays empty: images are then found, like the documents,
    // relative to the working folder and not at the file-system root.
    if (path == u"::" || path.IsEmpty() || File::HasTrailingSeparator(path)) {
        mDescriptionPath = path;
    } else {
        mDescriptionPath = path + WString(u"/");
    }
}

// Each document is committed on its own. If the second one fails, the texts of the first stay in
// the model although the call reports an error.
ZEKRESULT XmlSkinStorageBackend::LoadStringTables(const WString& applicationStrings, const WString& frameworkStrings)
{
    const ZEKRESULT result = LoadStringTableDocument(applicationStrings);
    if (FAILED(result)) {
        return result;
    }
    return LoadStringTableDocument(frameworkStrings);
}

ZEKRESULT XmlSkinStorageBackend::LoadDocumentFile(const WString& first, const WString& second,
                                                  const std::uint32_t* /*locale*/)
{
    // The locale argument has no influence, since the texts of all locales in the documents are
    // stored side by side.
    return LoadStringTables(first, second);
}

ZEKRESULT XmlSkinStorageBackend::LoadStringTableDocument(const WString& location)
{
    return LoadXml(location, DocumentKind::StringTables);
}

ZEKRESULT XmlSkinStorageBackend::LoadDocument(const WString& location)
{
    return LoadXml(location, DocumentKind::Skins);
}

ZEKRESULT XmlSkinStorageBackend::LoadXml(const WString& location, DocumentKind kind)
{
    std::vector<std::uint8_t> bytes;
    const ZEKRESULT result = LoadFileOrResource(location, WString(u"ZEKXML"), bytes);
    if (FAILED(result)) {
        return result;
    }
    try {
        Walk walk(*this, mModel, kind);
        if (kind == DocumentKind::StringTables) {
            // Marks the locale as not yet known, so that a value from an earlier document is not
            // mistaken for this one's. A document without any Locale element leaves -1 behind.
            walk.model.stringTableLocale = -1;
        }
        // The pending look never outlives the walk, whether it ends well or not.
        struct PendingLookReset {
            ~PendingLookReset() { XmlPendingLook() = nullptr; }
        } pendingLookReset;
        // Returning here discards the walk with its copy of the model and its new roots, and
        // mModel and mRootControls stay untouched.
        if (FAILED(Parse(walk, bytes.data(), bytes.size()))) {
            return E_FAIL;
        }
        Commit(walk);
    } catch (...) {
        XmlPendingLook() = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

void XmlSkinStorageBackend::Commit(Walk& walk)
{
    for (auto& [key, entries] : walk.stagedTables) {
        const auto held = walk.model.stringTables.find(key);
        if (held != walk.model.stringTables.end() && held->second) {
            // The same table object keeps its identity and gains the new texts.
            const RCPtr<LStringTable> table(ConstCastRCPtr(held->second));
            for (const auto& [id, entry] : entries) {
                table->SetEntry(id.GetString(), entry);
            }
        } else {
            // A key that was not held yet gets a new table in the working copy, which becomes
            // visible with the move below.
            walk.model.stringTables[key] = LStringTable::Create(entries);
        }
    }
    mModel = std::move(walk.model);
    // Roots are kept outside the model and are appended, so control trees from earlier documents
    // remain.
    for (const RCPtr<LControlDescriptor>& root : walk.newRoots) {
        mRootControls.Add(root);
    }
}

WStringArray XmlSkinStorageBackend::GetImageFileNames() const
{
    WStringArray names;
    for (const WString& name : mModel.imageNames) {
        names.Add(name);
    }
    return names;
}

WString XmlSkinStorageBackend::GetImageFilePath(const WString& name) const
{
    // The check comes before every way of building a path, so a name that is not a plain file name
    // gives an empty string whatever the source. ResolveImageFile relies on this result for names
    // it does not record.
    if (!SkinUtils::IsPlainFileName(name)) {
        return WString();
    }
    if (SkinUtils::HasSkinSourceFolder()) {
        return SkinUtils::ResolveImagePath(name);
    }
    // Here the name is appended directly, without a separator: "::" and "button.png" give
    // "::button.png".
    if (mDescriptionPath.StartsWith(WString(u"::"))) {
        return mDescriptionPath + name;
    }
    return File::JoinPath(mDescriptionPath, name);
}

} // namespace ZEK
