// The small conversions shared by the JSON reader, the loaders of separately
// stored skin files and the JSON writer: enumeration texts both ways, colour
// texts, wide strings, number pairs, the look-text record and the optional-key
// getters.
//
// Failures are thrown as the JSON library's type error: JsonTypeError(text)
// raises nlohmann::json::type_error with the id 1000 (399 for a colour of the
// wrong length); the library's own errors pass through unchanged.
#pragma once

#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ZEK {

// Throws the JSON library's type error with the id and text; the failure's
// place is forgotten (ClearJsonFailure).
[[noreturn]] void JsonTypeError(const std::string& text, int id = 1000);
// The same with the failure's place noted first (NoteJsonFailure): where is a
// value of the document, or the first character of a string value's text.
[[noreturn]] void JsonTypeErrorAt(const void* where, JsonFailurePlace::Kind kind, std::string_view detail,
                                  const std::string& text, int id = 1000);

// Enumeration texts. Each FromText compares byte for byte and throws its type
// error for any other text; each ToText gives nullptr for a code without text
// (the writer then writes null).
inline constexpr std::int32_t kComponentStorageExternal = 0;
inline constexpr std::int32_t kComponentStorageInternal = 1;

std::int32_t ColorizerTypeFromText(std::string_view text); // "unexpected color type: " + text
const char* ColorizerTypeToText(std::int32_t code);
std::int32_t ResizeTypeFromText(std::string_view text); // "unexpected resize type: " + text
const char* ResizeTypeToText(std::int32_t code);
std::int32_t ComponentStorageFromText(std::string_view text); // "unexpected component storage type: " + text
const char* ComponentStorageToText(std::int32_t code);
std::int32_t TextOverflowFromText(std::string_view text); // "unexpected text overflow type value"
const char* TextOverflowToText(std::int32_t code);
// Create-parameter type words: "bool" 0, "integer" 1, "real" 2, "string" 3.
std::int32_t CreateParamTypeFromText(std::string_view text); // "unexpected create param type value"
const char* CreateParamTypeToText(std::int32_t code);

// Layout references. A sibling's name is written bare, or after the sibling
// prefix "~POS~" when the bare name would read as something else (a word of
// the reference kind, or a text that begins with a prefix); the reader takes
// both forms.
//
// A position refers to "parent" 0, "client" 1 or a sibling (kind 2).
void PositionReferenceFromText(const WString& text, std::int32_t& kind, WString& name);
// False when the kind has no text (the key is then left out).
bool PositionReferenceToText(std::int32_t kind, const WString& name, WString& text);
// A size refers to "parent" 0, "client" 1, "self" 2, a sibling 3, the
// sibling's width 4 ("~WID~" + name) or height 5 ("~HGT~" + name).
void SizeReferenceFromText(const WString& text, std::int32_t& kind, WString& name);
bool SizeReferenceToText(std::int32_t kind, const WString& name, WString& text);
// A size limit refers to "self" (not named) or a sibling; "children" stands
// for the name "Children".
void SizeLimitReferenceFromText(const WString& text, bool& named, WString& name);
WString SizeLimitReferenceToText(bool named, const WString& name);

// Colour text: "#RRGGBBAA", "#RRGGBB" (alpha 0) or "#AA" (colour 0).
ColorT<float> ColorFromText(std::string_view text);
// "#RRGGBBAA" in upper-case digits, from the colour's packed form.
std::string ColorToText(const ColorT<float>& color);

// Where a look places its label text, as stored in a look's "text".
struct LookTextRecord {
    float xAlignment = 0.0f;
    std::array<float, 2> xRelOffset{};
    std::array<std::int32_t, 2> xAbsOffset{};
    float yAlignment = 0.0f;
    std::array<float, 2> yRelOffset{};
    std::array<std::int32_t, 2> yAbsOffset{};
    WString part;
};

// A text-overflow code read through TryGetOptional/GetOptional (-1 unset).
struct TextOverflowCode {
    std::int32_t code = -1;
};

// Numbers. Every number of a description is read through ReadNumber: a JSON
// number, or a boolean as 0 or 1, converted to T; a float is truncated toward
// zero for an integer T. A value that T cannot hold (an integer outside T's
// range, a float beyond the range of a float) throws the type error 1000
// "number out of range" instead of being wrapped or converted with undefined
// behaviour; any other JSON type raises the library's type error 302. where:
// the value read, noted as the failure's place.
[[noreturn]] void NumberOutOfRange(const void* where = nullptr);

template <class T, class I>
T NumberFromInteger(I value, const void* where = nullptr)
{
    if constexpr (!std::is_floating_point_v<T>) {
        if (!std::in_range<T>(value)) {
            NumberOutOfRange(where);
        }
    }
    return static_cast<T>(value);
}

template <class T>
T NumberFromDouble(double value, const void* where = nullptr)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            NumberOutOfRange(where);
        }
        return static_cast<T>(value);
    } else {
        // The limits of a type of at most 32 bits are exact doubles.
        static_assert(sizeof(T) <= 4);
        const double truncated = std::trunc(value);
        if (!(truncated >= static_cast<double>(std::numeric_limits<T>::min()) &&
              truncated <= static_cast<double>(std::numeric_limits<T>::max()))) {
            NumberOutOfRange(where);
        }
        return static_cast<T>(truncated);
    }
}

template <class T, class BasicJsonType>
T ReadNumber(const BasicJsonType& json)
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (json.is_number_unsigned()) {
        return NumberFromInteger<T>(json.template get<std::uint64_t>(), &json);
    }
    if (json.is_number_integer()) {
        return NumberFromInteger<T>(json.template get<std::int64_t>(), &json);
    }
    if (json.is_number_float()) {
        return NumberFromDouble<T>(json.template get<double>(), &json);
    }
    // A boolean as the library converts it; any other type raises its type error.
    return json.template get<T>();
}

// Elements 0 and 1 of an array, each through ReadNumber; further elements are
// ignored. Not an array: type error 302; fewer elements: the library's
// out-of-range error for the missing index.
template <class T, class BasicJsonType>
std::array<T, 2> ReadNumberPair(const BasicJsonType& json)
{
    if (!json.is_array()) {
        JsonTypeErrorAt(&json, JsonFailurePlace::Kind::kWrongType, "array",
                        std::string("type must be array, but is ") + json.type_name(), 302);
    }
    return {ReadNumber<T>(json.at(0)), ReadNumber<T>(json.at(1))};
}

// A value of a description as T: numbers through ReadNumber, everything else
// through the JSON library's get<T>() and the converters below.
template <class T, class BasicJsonType>
T ReadValue(const BasicJsonType& json)
{
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return ReadNumber<T>(json);
    } else {
        return json.template get<T>();
    }
}

// Converters found by the JSON library's get<T>().
template <class BasicJsonType>
void from_json(const BasicJsonType& json, WString& value)
{
    value = FromUtf8(json.template get_ref<const typename BasicJsonType::string_t&>());
}

template <class BasicJsonType>
void from_json(const BasicJsonType& json, ColorT<float>& value)
{
    value = ColorFromText(json.template get_ref<const typename BasicJsonType::string_t&>());
}

template <class BasicJsonType>
void from_json(const BasicJsonType& json, TextOverflowCode& value)
{
    value.code = TextOverflowFromText(json.template get_ref<const typename BasicJsonType::string_t&>());
}

// A look text's fields but for its part's name, which is left as it was.
template <class BasicJsonType>
void ReadPlacement(const BasicJsonType& json, LookTextRecord& value)
{
    value.xAlignment = ReadNumber<float>(json.at(JsonKeys::LookText::kXAlignment));
    value.xRelOffset = ReadNumberPair<float>(json.at(JsonKeys::LookText::kXRelOffset));
    value.xAbsOffset = ReadNumberPair<std::int32_t>(json.at(JsonKeys::LookText::kXAbsOffset));
    value.yAlignment = ReadNumber<float>(json.at(JsonKeys::LookText::kYAlignment));
    value.yRelOffset = ReadNumberPair<float>(json.at(JsonKeys::LookText::kYRelOffset));
    value.yAbsOffset = ReadNumberPair<std::int32_t>(json.at(JsonKeys::LookText::kYAbsOffset));
}

template <class BasicJsonType>
void from_json(const BasicJsonType& json, LookTextRecord& value)
{
    ReadPlacement(json, value);
    value.part = json.at(JsonKeys::LookText::kPart).template get<WString>();
}

// The value of key in json; null when json is not an object or lacks the key.
inline const nlohmann::json* FindMember(const nlohmann::json& json, const std::string& key)
{
    const auto found = json.find(key);
    return found != json.end() ? &*found : nullptr;
}
inline const JsonValue* FindMember(const JsonValue& json, std::string_view key)
{
    return json.Find(key);
}

// Empty when json is not an object or lacks the key; else the key's value
// converted to T by ReadValue (a null value is present and fails its conversion).
template <class T, class BasicJsonType>
std::optional<T> GetOptional(const BasicJsonType& json, const std::string& key)
{
    const BasicJsonType* value = FindMember(json, key);
    if (!value) {
        return std::nullopt;
    }
    return ReadValue<T>(*value);
}

// False, leaving target untouched, when the key is absent (as GetOptional);
// else true with the converted value in target.
template <class T, class BasicJsonType>
bool TryGetOptional(const BasicJsonType& json, const std::string& key, T& target)
{
    const BasicJsonType* value = FindMember(json, key);
    if (!value) {
        return false;
    }
    target = ReadValue<T>(*value);
    return true;
}

} // namespace ZEK
