#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"

#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZEK {
namespace {

using json = nlohmann::json;

JsonTree Tree(std::string_view text)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    return JsonTree(begin, begin + text.size());
}

// What an access gives: the value read, or the library's error id and text.
template <class Access>
std::string Outcome(const Access& access)
{
    try {
        return access();
    } catch (const json::exception& e) {
        return "error " + std::to_string(e.id) + ": " + e.what();
    }
}

// A value as text, from either kind of document: its type and, for a
// scalar, the value (read through the reader's own conversions).
template <class Json>
std::string Describe(const Json& value)
{
    std::string text = value.type_name();
    if (value.is_string()) {
        text += " " + std::string(value.template get_ref<const typename Json::string_t&>());
    } else if (value.is_boolean()) {
        text += value.template get<bool>() ? " true" : " false";
    } else if (value.is_number_float()) {
        text += " " + std::to_string(value.template get<double>());
    } else if (value.is_number_integer()) {
        text += " " + std::to_string(value.template get<std::int64_t>());
    }
    return text;
}

template <class Json>
std::string DescribeElements(const Json& value)
{
    std::string text;
    if constexpr (std::is_same_v<Json, json>) {
        for (const json& element : value) {
            text += Describe(element) + ";";
        }
    } else {
        for (const JsonValue& element : value.Elements()) {
            text += Describe(element) + ";";
        }
    }
    return text;
}

// Every access the reader makes, on the library's document and on the tree
// of the same text: both give the same values and the same errors.
TEST(JsonTreeTest, ReadsAndFailsLikeTheLibrarysDocument)
{
    struct Access {
        const char* name;
        std::function<std::string(const json&)> document;
        std::function<std::string(const JsonValue&)> tree;
    };
#define ZEK_BOTH(name, body)                                                                                           \
    Access                                                                                                             \
    {                                                                                                                  \
        name, [](const json& v) { return Outcome([&] { return body; }); },                                             \
            [](const JsonValue& v) { return Outcome([&] { return body; }); }                                           \
    }
    const Access accesses[] = {
        ZEK_BOTH("type", std::string(v.type_name())),
        ZEK_BOTH("at key", Describe(v.at("a"))),
        ZEK_BOTH("at key of the same length and first byte", Describe(v.at("ac"))),
        ZEK_BOTH("at empty key", Describe(v.at(""))),
        ZEK_BOTH("at index", Describe(v.at(1))),
        ZEK_BOTH("elements", DescribeElements(v)),
        ZEK_BOTH("elements of a", DescribeElements(v.at("a"))),
        ZEK_BOTH("contains", std::string(v.contains("a") ? "yes" : "no")),
        ZEK_BOTH("value", v.value("a", std::string("fallback"))),
        ZEK_BOTH("optional int", std::to_string(GetOptional<std::int32_t>(v, "a").value_or(-7))),
        ZEK_BOTH("bool of a", std::string(v.at("a").template get<bool>() ? "true" : "false")),
        ZEK_BOTH("number of a", std::to_string(ReadNumber<std::int32_t>(v.at("a")))),
        ZEK_BOTH("float of a", std::to_string(ReadNumber<float>(v.at("a")))),
        ZEK_BOTH("wide text of a", ToUtf8(v.at("a").template get<WString>())),
        ZEK_BOTH("colour of a", ColorToText(v.at("a").template get<ColorT<float>>())),
        ZEK_BOTH("pair of a", std::to_string(ReadNumberPair<std::int32_t>(v.at("a"))[1])),
    };
#undef ZEK_BOTH
    const char* const documents[] = {
        R"({"a": 1, "b": 2})",
        R"({"a": true})",
        R"({"a": null})",
        R"({"a": -3.75})",
        R"({"a": 4294967296})",
        R"({"a": "#FF000080"})",
        R"({"a": "text"})",
        R"({"a": "zero\u0000after"})",
        R"({"a": "\u00e9t\u00e9 \ud83d\ude00"})",
        R"({"a": [5, 6, 7]})",
        R"({"a": [5]})",
        R"({"a": {"z": 1, "b": 2, "m": 3}})",
        // A repeated key: the last value counts, and counts once.
        R"({"a": 1, "a": 2, "b": 0, "a": 3})",
        R"({"a": {"k": 1, "j": 2, "k": 3}})",
        // Keys in byte order: upper case, then lower case, then bytes above 127.
        R"({"a": {"\u00e9": 1, "b": 2, "B": 3, "": 4}})",
        // Keys that share their length, or their first byte, or are empty.
        R"({"ab": 1, "ac": 2, "ca": 3, "": 4, "a": 5})",
        R"({"": 1, "ac": 2, "ab": 3})",
        R"({})",
        R"([1, 2])",
        R"([])",
        R"("a")",
        R"(12)",
        R"(null)",
        // Indented lines, runs of indentation longer than eight bytes, blanks
        // inside strings, carriage returns, and indentation that opens and
        // ends the text.
        "{\n\t\t\"a\": \"x  \\n\\t y\",\n \t \"b\": 2\n}",
        "{\"a\":\n\t\t\t\t\t\t\t\t\t\t\t[5,\n                  6,\r\n\t\t7]}",
        "\n\t\t{\"a\": \" \"}\n\t\t\t",
        "\n\t\t{\"a\" : \"\\u0009\"}\n\t",
    };
    for (const char* text : documents) {
        const json document = json::parse(text);
        const JsonTree tree = Tree(text);
        for (const Access& access : accesses) {
            SCOPED_TRACE(std::string(text) + " / " + access.name);
            EXPECT_EQ(access.document(document), access.tree(tree.Root()));
        }
    }
}

TEST(JsonTreeTest, RefusesWhatTheLibraryRefusesWithTheSameError)
{
    const char* const texts[] = {
        "",
        "{",
        R"({"a": 1,})",
        R"({"a": 1} /* comment */)",
        R"({"a": 1} {})",
        "[1e999]",
        "[\"\xC3\"]",
        R"(["\ud800"])",
        "[tru]",
        // Indented text that fails: the error, positions included, is the
        // one for the text as given.
        "[\"a\n\t\tb\"]",
        "[1,\n\t\t2\n\t\t\t\t\t\t\t\t\t\t3]",
        "\n\t\t\xEF\xBB\xBF{}",
        "{\n\t\"a\": 1,\n\t\"b\": \n\t\t\t}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string expected;
        try {
            [[maybe_unused]] const json parsed = json::parse(text, nullptr, true, false);
        } catch (const json::exception& e) {
            expected = std::to_string(e.id) + ": " + e.what();
        }
        ASSERT_FALSE(expected.empty());
        std::string actual;
        try {
            (void)Tree(text);
        } catch (const json::exception& e) {
            actual = std::to_string(e.id) + ": " + e.what();
        }
        EXPECT_EQ(expected, actual);
    }
}

// The tree is built and freed without recursion: nesting far deeper than a
// thread's stack would allow for recursive code reads like any other value.
TEST(JsonTreeTest, DeepNestingIsReadAndFreedWithoutRecursion)
{
    constexpr int kDepth = 200000;
    const std::string text = "{\"locales\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    const JsonTree tree = Tree(text);
    const JsonValue* value = &tree.Root().at("locales");
    int depth = 0;
    while (value->ArraySize() == 1) {
        value = &value->at(0);
        ++depth;
    }
    EXPECT_EQ(kDepth - 1, depth);
    EXPECT_TRUE(value->is_array());

    // The reader refuses the nested arrays as a locale number.
    JsonSkinStorage::ExternalControlMap externals;
    JsonSkinStorage reader(WString(u"::"), tree.Root(), externals);
    EXPECT_THROW(reader.ReadApplication(), json::type_error);
}

TEST(JsonTreeTest, CopiesADocumentOfTheLibrary)
{
    const json document = {{"name", "x"}, {"list", {1, -2, 2.5, true, nullptr, "t"}}, {"object", {{"k", "v"}}}};
    const JsonTree tree(document);
    EXPECT_EQ("x", tree.Root().value("name", "fallback"));
    EXPECT_EQ("number -2;", Describe(tree.Root().at("list").at(1)) + ";");
    EXPECT_EQ("number 1;number -2;number 2.500000;boolean true;null;string t;",
              DescribeElements(tree.Root().at("list")));
    EXPECT_EQ("string v;", DescribeElements(tree.Root().at("object")));
}

// The reader finds table entries by the text of their names: a name is what
// its wide form holds, so a name written with a zero character and more text
// after it is the name up to the zero, as before; of two entries with one
// name the first stays.
TEST(JsonTreeTest, ReaderFindsNamesAsTheirWideForm)
{
    const json placement = {
        {"position", {{"anchor", 0}, {"docked", false}, {"reference", "client"}, {"relOffset", 0}, {"absOffset", 0}}},
        {"size", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 5}}},
        {"minSize", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 0}}},
        {"maxSize", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 0}}}};
    const json layout = {{"clip", true},           {"zOrder", 0},     {"lOrder", 0},
                         {"tabStop", 0},           {"visible", true}, {"xPlacement", placement},
                         {"yPlacement", placement}};
    const auto look = [](const std::string& name, const std::string& part) {
        return json{{"name", name},
                    {"clientPart",
                     {{"name", part}, {"offsetLeft", 0}, {"offsetTop", 0}, {"offsetRight", 0}, {"offsetBottom", 0}}}};
    };
    const json document = {
        {"colorizers",
         json::array({{{"name", "T.red"}, {"type", "solid"}, {"color", "#FF0000FF"}},
                      {{"name", std::string("T.blue\0x", 8)}, {"type", "solid"}, {"color", "#0000FFFF"}}})},
        {"parts",
         json::array({{{"name", "T.fill"}, {"width", 1}, {"height", 1}, {"resize", "stretch"}, {"colorizer", "T.red"}},
                      {{"name", "T.blue"},
                       {"width", 1},
                       {"height", 1},
                       {"resize", "stretch"},
                       {"colorizer", std::string("T.blue\0y", 8)}}})},
        {"looks", json::array({look("T.look", "T.fill"), look("T.look", "T.blue"),
                               look(std::string("T.other\0z", 9), std::string("T.blue\0w", 8))})},
        {"controls",
         json::array(
             {{{"class", "TPanel"},
               {"skin", "Std"},
               {"lookList", {"T.look", std::string("T.other\0", 8)}},
               {"subControls",
                json::array(
                    {{{"name", "in"}, {"class", std::string("TInner\0a", 8)}, {"skin", "Std"}, {"layout", layout}}})}},
              {{"class", "TInner"}, {"skin", "Std"}, {"lookList", {"T.other"}}}})},
    };
    JsonSkinStorage::ExternalControlMap externals;
    JsonSkinStorage reader(WString(), document, externals);
    ASSERT_TRUE(reader.ReadApplication());

    const JsonSkinStorage::ControlDictionary& controls = reader.GetControlDictionary();
    const auto panel = controls.find(ControlSkinKey(u"TPanel", u"Std"));
    ASSERT_NE(controls.end(), panel);
    const LookList& looks = *panel->second->GetLookList();
    ASSERT_EQ(2u, looks.GetCount());
    // The first "T.look" stays: its client part is "T.fill".
    EXPECT_EQ(WString(u"T.fill"), (*looks.GetAt(0))->GetBase()->GetClientPart()->GetPart()->GetName());
    EXPECT_EQ(WString(u"T.blue"), (*looks.GetAt(1))->GetBase()->GetClientPart()->GetPart()->GetName());
    EXPECT_NE(controls.end(), controls.find(ControlSkinKey(u"TInner", u"Std")));
}

} // namespace
} // namespace ZEK
