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
#include "ZEKFramework/Utilities/Color.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ZEK {

// Throws the JSON library's type error with the id and text.
[[noreturn]] void JsonTypeError(const std::string& text, int id = 1000);

// Enumeration texts. Each FromText compares byte for byte and throws its type
// error for any other text; each ToText gives nullptr for a code without text
// (the writer then writes null).
inline constexpr std::int32_t kComponentStorageExternal = 0;
inline constexpr std::int32_t kComponentStorageInternal = 1;

std::int32_t ColorizerTypeFromText(const std::string& text); // "unexpected color type: " + text
const char* ColorizerTypeToText(std::int32_t code);
std::int32_t ResizeTypeFromText(const std::string& text); // "unexpected resize type: " + text
const char* ResizeTypeToText(std::int32_t code);
std::int32_t ComponentStorageFromText(const std::string& text); // "unexpected component storage type: " + text
const char* ComponentStorageToText(std::int32_t code);
std::int32_t TextOverflowFromText(const std::string& text); // "unexpected text overflow type value"
const char* TextOverflowToText(std::int32_t code);
// Create-parameter type words: "bool" 0, "integer" 1, "real" 2, "string" 3.
std::int32_t CreateParamTypeFromText(const std::string& text); // "unexpected create param type value"
const char* CreateParamTypeToText(std::int32_t code);

// Layout references. A position refers to "parent" 0, "client" 1 or a sibling
// (kind 2, the text is its name).
void PositionReferenceFromText(const WString& text, std::int32_t& kind, WString& name);
// False when the kind has no text (the key is then left out).
bool PositionReferenceToText(std::int32_t kind, const WString& name, WString& text);
// A size refers to "parent" 0, "client" 1, "self" 2, a sibling 3 (bare name or
// "~POS~" + name), the sibling's width 4 ("~WID~" + name) or height 5 ("~HGT~" + name).
void SizeReferenceFromText(const WString& text, std::int32_t& kind, WString& name);
bool SizeReferenceToText(std::int32_t kind, const WString& name, WString& text);
// A size limit refers to "self" (not named) or a name; "children" stands for "Children".
void SizeLimitReferenceFromText(const WString& text, bool& named, WString& name);
WString SizeLimitReferenceToText(bool named, const WString& name);

// Colour text: "#RRGGBBAA", "#RRGGBB" (alpha 0) or "#AA" (colour 0).
ColorT<float> ColorFromText(const std::string& text);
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

// Converters found by the JSON library's get<T>() (pairs use std::array<T, 2>,
// which the library converts itself: elements 0 and 1, further ones ignored).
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

template <class BasicJsonType>
void from_json(const BasicJsonType& json, LookTextRecord& value)
{
    value.xAlignment = json.at(JsonKeys::LookText::kXAlignment).template get<float>();
    value.xRelOffset = json.at(JsonKeys::LookText::kXRelOffset).template get<std::array<float, 2>>();
    value.xAbsOffset = json.at(JsonKeys::LookText::kXAbsOffset).template get<std::array<std::int32_t, 2>>();
    value.yAlignment = json.at(JsonKeys::LookText::kYAlignment).template get<float>();
    value.yRelOffset = json.at(JsonKeys::LookText::kYRelOffset).template get<std::array<float, 2>>();
    value.yAbsOffset = json.at(JsonKeys::LookText::kYAbsOffset).template get<std::array<std::int32_t, 2>>();
    value.part = json.at(JsonKeys::LookText::kPart).template get<WString>();
}

// Empty when json is not an object or lacks the key; else the key's value
// converted to T (a null value is present and fails its conversion).
template <class T, class BasicJsonType>
std::optional<T> GetOptional(const BasicJsonType& json, const std::string& key)
{
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end())
        return std::nullopt;
    return it->template get<T>();
}

// False, leaving target untouched, when the key is absent (as GetOptional);
// else true with the converted value in target.
template <class T, class BasicJsonType>
bool TryGetOptional(const BasicJsonType& json, const std::string& key, T& target)
{
    if (!json.is_object())
        return false;
    const auto it = json.find(key);
    if (it == json.end())
        return false;
    target = it->template get<T>();
    return true;
}

} // namespace ZEK
