/*
 * Turns the enumeration words, layout references and colours of the skin JSON into codes, names
 * and channel values, and back. Enumeration words sit in tables whose index is the code, so a
 * reader and its writer share one table. Reference readers test whole words first and
 * five-character prefixes next, then take what is left as a sibling's name, so they refuse
 * nothing. Enumeration and colour readers throw a type error for a text they can't accept, with
 * its place noted just before the throw.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace ZEK {

namespace {

// One table of enumeration texts: the text at index i has the code i.
template <std::size_t N>
int FindText(const char* const (&texts)[N], std::string_view text)
{
    // Length and case both count, so "Solid" is not found where the table holds "solid". The -1
    // can't clash with a code, because codes start at 0.
    for (std::size_t i = 0; i < N; ++i) {
        if (text == texts[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <std::size_t N>
const char* TextOf(const char* const (&texts)[N], std::int32_t code)
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge value. With the
    // three colorizer texts, 2 gives "radialGradient" and 3 gives nullptr.
    return code >= 0 && static_cast<std::size_t>(code) < N ? texts[code] : nullptr;
}

// In these tables the position is the code, both ways. Inserting a text anywhere but at the end
// shifts the codes of those after it.
const char* const kColorizerTypeTexts[] = {"solid", "linearGradient", "radialGradient"};
const char* const kResizeTypeTexts[] = {"stretch", "tile", "center"};
// The order has to agree with kComponentStorageExternal (0) and kComponentStorageInternal (1) in
// the header.
const char* const kComponentStorageTexts[] = {"external", "internal"};
const char* const kTextOverflowTexts[] = {"clip", "expand", "wrap"};
const char* const kCreateParamTypeTexts[] = {"bool", "integer", "real", "string"};

constexpr char16_t kParentText[] = u"parent";
constexpr char16_t kClientText[] = u"client";
constexpr char16_t kSelfText[] = u"self";
constexpr char16_t kChildrenText[] = u"children";
constexpr char16_t kWidthPrefix[] = u"~WID~";
constexpr char16_t kHeightPrefix[] = u"~HGT~";
constexpr char16_t kPositionPrefix[] = u"~POS~";
// Length of each of the three prefixes above, without the terminating null. HasPrefix compares
// this many characters and the readers cut this many off, so a prefix of another length would
// break both.
constexpr int kPrefixLength = 5;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The float nearest to 1/255: 255 gives exactly 1.0.
constexpr float kChannelScale = 0.003921569f;

[[noreturn]] void ThrowTypeError(const std::string& text, int id)
{
    throw nlohmann::json::type_error::create(id, text, static_cast<const nlohmann::json*>(nullptr));
}

// Refuses text (a string value of the document) that is none of texts: the
// place says what it is and what it may be, text what the library says.
template <std::size_t N>
[[noreturn]] void RefuseText(std::string_view text, const char* const (&texts)[N], const std::string& libraryText)
{
    std::string detail = "is \"" + std::string(text) + "\", which is none of";
    for (std::size_t i = 0; i < N; ++i) {
        detail += (i == 0 ? " " : i + 1 == N ? " and " : ", ") + std::string(texts[i]);
    }
    // text.data() marks the failure's place, so callers must pass a view of the document's own
    // string; a copy would have another address.
    JsonTypeErrorAt(text.data(), JsonFailurePlace::Kind::kRefused, detail, libraryText);
}

} // namespace

void JsonTypeError(const std::string& text, int id)
{
    // Keeps a place noted for an earlier failure from being taken for this one's.
    ClearJsonFailure();
    ThrowTypeError(text, id);
}

void JsonTypeErrorAt(const void* where, JsonFailurePlace::Kind kind, std::string_view detail, const std::string& text,
                     int id)
{
    NoteJsonFailure(where, kind, detail);
    ThrowTypeError(text, id);
}

void NumberOutOfRange(const void* where)
{
    JsonTypeErrorAt(where, JsonFailurePlace::Kind::kRefused, "is a number out of range", "number out of range");
}

std::int32_t ColorizerTypeFromText(std::string_view text)
{
    // RefuseText does not return, so a code that leaves this function is 0 to 2. The other
    // enumeration readers below follow the same pattern.
    const int code = FindText(kColorizerTypeTexts, text);
    if (code < 0) {
        RefuseText(text, kColorizerTypeTexts, "unexpected color type: " + std::string(text));
    }
    return code;
}

const char* ColorizerTypeToText(std::int32_t code)
{
    return TextOf(kColorizerTypeTexts, code);
}

std::int32_t ResizeTypeFromText(std::string_view text)
{
    const int code = FindText(kResizeTypeTexts, text);
    if (code < 0) {
        RefuseText(text, kResizeTypeTexts, "unexpected resize type: " + std::string(text));
    }
    return code;
}

const char* ResizeTypeToText(std::int32_t code)
{
    return TextOf(kResizeTypeTexts, code);
}

std::int32_t ComponentStorageFromText(std::string_view text)
{
    const int code = FindText(kComponentStorageTexts, text);
    if (code < 0) {
        RefuseText(text, kComponentStorageTexts, "unexpected component storage type: " + std::string(text));
    }
    return code;
}

const char* ComponentStorageToText(std::int32_t code)
{
    return TextOf(kComponentStorageTexts, code);
}

std::int32_t TextOverflowFromText(std::string_view text)
{
    const int code = FindText(kTextOverflowTexts, text);
    if (code < 0) {
        RefuseText(text, kTextOverflowTexts, "unexpected text overflow type value");
    }
    return code;
}

const char* TextOverflowToText(std::int32_t code)
{
    return TextOf(kTextOverflowTexts, code);
}

std::int32_t CreateParamTypeFromText(std::string_view text)
{
    const int code = FindText(kCreateParamTypeTexts, text);
    if (code < 0) {
        RefuseText(text, kCreateParamTypeTexts, "unexpected create param type value");
    }
    return code;
}

const char* CreateParamTypeToText(std::int32_t code)
{
    return TextOf(kCreateParamTypeTexts, code);
}

namespace {

// Whether text begins with one of the five-character prefixes (compared in
// place: the reader checks every reference text).
bool HasPrefix(const WString& text, const char16_t* prefix)
{
    // The length test comes first so that compare never reads past a short text. A text that is
    // just the prefix passes and yields an empty name.
    return text.GetLength() >= kPrefixLength &&
           std::char_traits<char16_t>::compare(text.GetString(), prefix, kPrefixLength) == 0;
}

// The name after the sibling prefix, or the text itself without it.
bool StripPositionPrefix(const WString& text, WString& name)
{
    if (!HasPrefix(text, kPositionPrefix)) {
        return false;
    }
    name = text.Mid(kPrefixLength);
    return true;
}

bool StartsWithAny(const WString& text, std::initializer_list<const char16_t*> prefixes)
{
    for (const char16_t* prefix : prefixes) {
        if (HasPrefix(text, prefix)) {
            return true;
        }
    }
    return false;
}

bool IsAnyOf(const WString& text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

// A sibling's name as written: bare, or after the sibling prefix when the
// bare text would read as another reference.
WString SiblingText(const WString& name, bool needsPrefix)
{
    // A sibling named "parent" becomes "~POS~parent". The name "~POS~a" becomes "~POS~~POS~a", and
    // the reader, which strips one prefix, gets "~POS~a" back.
    return needsPrefix ? WString(kPositionPrefix) + name : name;
}

} // namespace

void PositionReferenceFromText(const WString& text, std::int32_t& kind, WString& name)
{
    // Cleared first so that "parent" and "client" leave no old name behind. text and name must be
    // separate objects, or the text would be lost before it is compared.
    name.Empty();
    if (text == kParentText) {
        kind = 0;
    } else if (text == kClientText) {
        kind = 1;
    } else {
        // Also reached by "self" and "~WID~a", which have no special meaning for a position and
        // are kept whole as names.
        kind = 2;
        if (!StripPositionPrefix(text, name)) {
            name = text;
        }
    }
}

bool PositionReferenceToText(std::int32_t kind, const WString& name, WString& text)
{
    switch (kind) {
    case 0:
        text = kParentText;
        return true;
    case 1:
        text = kClientText;
        return true;
    case 2:
        // Guards just the words and the prefix that PositionReferenceFromText tests; the two lists
        // must change together.
        text = SiblingText(name, IsAnyOf(name, {kParentText, kClientText}) || StartsWithAny(name, {kPositionPrefix}));
        return true;
    default:
        return false;
    }
}

void SizeReferenceFromText(const WString& text, std::int32_t& kind, WString& name)
{
    name.Empty();
    if (text == kParentText) {
        kind = 0;
    } else if (text == kClientText) {
        kind = 1;
    } else if (text == kSelfText) {
        kind = 2;
    } else if (HasPrefix(text, kWidthPrefix)) {
        // "~WID~ok" gives kind 4 and the name "ok". The rest is taken as it stands, so the writer
        // needs no sibling prefix for kinds 4 and 5.
        kind = 4;
        name = text.Mid(kPrefixLength);
    } else if (HasPrefix(text, kHeightPrefix)) {
        kind = 5;
        name = text.Mid(kPrefixLength);
    } else {
        kind = 3;
        if (!StripPositionPrefix(text, name)) {
            name = text;
        }
    }
}

bool SizeReferenceToText(std::int32_t kind, const WString& name, WString& text)
{
    switch (kind) {
    case 0:
        text = kParentText;
        return true;
    case 1:
        text = kClientText;
        return true;
    case 2:
        text = kSelfText;
        return true;
    case 3:
        // Has to cover each word and prefix that SizeReferenceFromText tests. Without the guard, a
        // sibling called "self" would be read back as kind 2.
        text = SiblingText(name, IsAnyOf(name, {kParentText, kClientText, kSelfText}) ||
                                     StartsWithAny(name, {kWidthPrefix, kHeightPrefix, kPositionPrefix}));
        return true;
    case 4:
        text = WString(kWidthPrefix) + name;
        return true;
    case 5:
        text = WString(kHeightPrefix) + name;
        return true;
    default:
        return false;
    }
}

void SizeLimitReferenceFromText(const WString& text, bool& named, WString& name)
{
    if (text == kSelfText) {
        named = false;
        name.Empty();
    } else if (text == kChildrenText) {
        named = true;
        name = JsonNames::ChildrenReferenceName();
    } else {
        named = true;
        if (!StripPositionPrefix(text, name)) {
            name = text;
        }
    }
}

WString SizeLimitReferenceToText(bool named, const WString& name)
{
    if (!named) {
        return WString(kSelfText);
    }
    // Tested before the sibling case, so the name "Children" is written as the word "children". A
    // sibling whose name is "children" gets the prefix instead: "~POS~children".
    if (name == JsonNames::ChildrenReferenceName()) {
        return WString(kChildrenText);
    }
    return SiblingText(name, IsAnyOf(name, {kSelfText, kChildrenText}) || StartsWithAny(name, {kPositionPrefix}));
}

ColorT<float> ColorFromText(std::string_view text)
{
    // A refused colour: the place says what it is and what it may be.
    const auto refuse = [text](const char* libraryText, int id) {
        JsonTypeErrorAt(text.data(), JsonFailurePlace::Kind::kRefused,
                        "is \"" + std::string(text) + "\", which is no colour (#RRGGBBAA, #RRGGBB or #AA)", libraryText,
                        id);
    };
    if (text.empty() || text[0] != '#') {
        refuse("color must start with '#'", 1000);
    }
    // At most eight hexadecimal digits after "#"; reading stops at the first other character.
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size() && i <= 8; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        // Each digit moves the earlier ones up four bits, so "#80" gives 0x80, which is 128. Eight
        // digits fill the 32 bits exactly.
        v = (v << 4) | static_cast<std::uint32_t>(digit);
    }
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    // The length counts the "#", so 9, 7 and 3 mean eight, six and two digits. "#FF800040" gives
    // red 255, green 128, blue 0 and alpha 64. Channels that a shorter form does not name stay 0,
    // so "#FF8000" has alpha 0, not full opacity.
    switch (text.size()) {
    case 9:
        red = v >> 24;
        green = (v >> 16) & 255;
        blue = (v >> 8) & 255;
        alpha = v & 255;
        break;
    case 7:
        red = (v >> 16) & 255;
        green = (v >> 8) & 255;
        blue = v & 255;
        break;
    case 3:
        alpha = v;
        break;
    default:
        // refuse throws, so control never reaches the return below with an unknown length.
        refuse("unexpected color length", 399);
    }
    return ColorT<float>(static_cast<float>(red) * kChannelScale, static_cast<float>(green) * kChannelScale,
                         static_cast<float>(blue) * kChannelScale, static_cast<float>(alpha) * kChannelScale);
}

std::string ColorToText(const ColorT<float>& color)
{
    // The packed form holds alpha in its top byte, while the text puts it last: 0x40FF8000 becomes
    // "#FF800040".
    const std::uint32_t argb = color.ToARGB();
    // "#", eight digits and the null need 10 characters. The masks and the final shift keep each
    // field at two digits.
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", static_cast<unsigned>((argb >> 16) & 255),
                  static_cast<unsigned>((argb >> 8) & 255), static_cast<unsigned>(argb & 255),
                  static_cast<unsigned>(argb >> 24));
    return text;
}

} // namespace ZEK
