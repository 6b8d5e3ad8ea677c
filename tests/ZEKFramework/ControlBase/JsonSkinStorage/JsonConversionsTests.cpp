/*
 * Checks how JSON values turn into the codes, colours, layout references and numbers of a skin
 * description and back, and how the keys that identify control skins are ordered. Many tests are
 * tables: a row holds an input with its expected result, and a loop runs the reader and, where
 * there is one, the writer over it, so both directions are held to one mapping. Failing input goes
 * through a helper that turns the thrown type error into an id and a message. The tests share no
 * state and can run in any order.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinDictionaries.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace ZEK {
namespace {

using nlohmann::json;

// Runs f and returns the type error it raised (id and message); fails when none.
template <class F>
std::pair<int, std::string> TypeErrorOf(F f)
{
    try {
        f();
    } catch (const json::type_error& e) {
        // The message is copied into the returned string because the text behind what() dies with
        // the exception when the handler ends. json::out_of_range is a sibling class of
        // type_error, so it is not caught here and would leave the helper.
        return {e.id, e.what()};
    }
    // ADD_FAILURE marks the test as failed without leaving the function, so a value must still be
    // returned. Id 0 matches none of the ids the callers compare with.
    ADD_FAILURE() << "no type error";
    return {0, ""};
}

// The position of a text in its row is the code it stands for: "linearGradient" is at index 1 of
// the colour types, so reading it must give 1 and writing 1 must give the text back. A new or
// moved code in the converters needs the same change of order here.
TEST(JsonConversionsTest, EnumerationTextsBothWays)
{
    struct Case {
        std::int32_t (*from)(std::string_view);
        const char* (*to)(std::int32_t);
        std::vector<std::string> texts;
        // Four of these differ from a valid text by case alone and one, "Boolean", by its wording,
        // so a reader that ignored case or accepted near matches would fail here.
        const char* rejected;
        std::string error;
    };
    const Case cases[] = {
        {ColorizerTypeFromText,
         ColorizerTypeToText,
         {"solid", "linearGradient", "radialGradient"},
         "Solid",
         "unexpected color type: Solid"},
        {ResizeTypeFromText, ResizeTypeToText, {"stretch", "tile", "center"}, "Tile", "unexpected resize type: Tile"},
        {ComponentStorageFromText,
         ComponentStorageToText,
         {"external", "internal"},
         "External",
         "unexpected component storage type: External"},
        {TextOverflowFromText,
         TextOverflowToText,
         {"clip", "expand", "wrap"},
         "Wrap",
         "unexpected text overflow type value"},
        {CreateParamTypeFromText,
         CreateParamTypeToText,
         {"bool", "integer", "real", "string"},
         "Boolean",
         "unexpected create param type value"},
    };
    for (const Case& c : cases) {
        for (std::size_t code = 0; code < c.texts.size(); ++code) {
            EXPECT_EQ(c.from(c.texts[code]), static_cast<std::int32_t>(code)) << c.texts[code];
            // Fatal on purpose: the next line builds a std::string from this pointer, which is
            // undefined behaviour for null.
            ASSERT_NE(c.to(static_cast<std::int32_t>(code)), nullptr);
            EXPECT_EQ(std::string(c.to(static_cast<std::int32_t>(code))), c.texts[code]);
        }
        // Codes without text (such as resize type 3, fit) have none: the writer writes null.
        EXPECT_EQ(c.to(static_cast<std::int32_t>(c.texts.size())), nullptr);
        EXPECT_EQ(c.to(-1), nullptr);
        const auto [id, what] = TypeErrorOf([&] { c.from(c.rejected); });
        EXPECT_EQ(id, 1000);
        // The library puts its own tag with the id in front of the text, so the expected words are
        // searched for inside the message rather than compared with the whole.
        EXPECT_NE(what.find(c.error), std::string::npos) << what;
    }
}

TEST(JsonConversionsTest, ColourTexts)
{
    // About 1/255, the step of one colour byte: 0x80 is 128, so 128 * k expects roughly 0.502, and
    // 0xFF gives 1.0.
    constexpr float k = 0.003921569f;
    struct Case {
        const char* text;
        ColorT<float> color;
    };
    // The number of digits selects the form: eight give red, green, blue and alpha, six leave out
    // alpha, and two are alpha alone over black. Digits are read in either case.
    const Case cases[] = {
        {"#FF000080", {1.0f, 0.0f, 0.0f, 128 * k}},
        {"#ff000080", {1.0f, 0.0f, 0.0f, 128 * k}},
        {"#FF0000", {1.0f, 0.0f, 0.0f, 0.0f}}, // alpha stays 0: transparent
        {"#80", {0.0f, 0.0f, 0.0f, 128 * k}},
        {"#X0000000", {0.0f, 0.0f, 0.0f, 0.0f}}, // right length, no digit read
        {"#FFFFFFFF", {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const ColorT<float> color = json(c.text).get<ColorT<float>>();
        // The float comparison allows a few units in the last place, since the reader may round
        // differently from the product in the table.
        EXPECT_FLOAT_EQ(color.r, c.color.r) << c.text;
        EXPECT_FLOAT_EQ(color.g, c.color.g) << c.text;
        EXPECT_FLOAT_EQ(color.b, c.color.b) << c.text;
        EXPECT_FLOAT_EQ(color.a, c.color.a) << c.text;
    }
    EXPECT_EQ(json("#FF").get<ColorT<float>>().a, 1.0f);

    EXPECT_EQ(ColorToText(ColorT<float>(1.0f, 1.0f, 1.0f, 1.0f)), "#FFFFFFFF");
    EXPECT_EQ(ColorToText(ColorT<float>(0.0f, 0.0f, 0.0f, 1.0f)), "#000000FF");
    // The round trip catches a writer that cuts instead of rounding: 0xAB is 171, and a component
    // that comes back slightly below 171 steps would otherwise be written as AA.
    EXPECT_EQ(ColorToText(json("#12AB34CD").get<ColorT<float>>()), "#12AB34CD");

    // Not const, because std::tie assigns the later errors to these same two names.
    auto [id, what] = TypeErrorOf([] { json("FF0000FF").get<ColorT<float>>(); });
    EXPECT_EQ(id, 1000);
    EXPECT_NE(what.find("color must start with '#'"), std::string::npos);
    std::tie(id, what) = TypeErrorOf([] { json("").get<ColorT<float>>(); });
    EXPECT_EQ(id, 1000);
    // Four digits fit none of the accepted forms. This error carries id 399 and not the 1000 of
    // the other colour errors, so code that tells errors apart by id has to know both.
    std::tie(id, what) = TypeErrorOf([] { json("#FF00").get<ColorT<float>>(); });
    EXPECT_EQ(id, 399);
    EXPECT_NE(what.find("unexpected color length"), std::string::npos);
    // A number is not a colour text: the library's string-reference error.
    std::tie(id, what) = TypeErrorOf([] { json(255).get<ColorT<float>>(); });
    EXPECT_EQ(id, 303);
}

// Reads a reference text into a kind and a name, then writes that pair again. The written text may
// differ from the one read: "~POS~Button" gives kind 3 with the name "Button", which goes out as
// plain "Button" because the bare name is already unambiguous.
TEST(JsonConversionsTest, LayoutReferencesBothWays)
{
    struct SizeCase {
        const char16_t* text;
        std::int32_t kind;
        const char16_t* name;
        const char16_t* written; // what the writer gives back for (kind, name)
    };
    const SizeCase sizes[] = {
        {u"parent", 0, u"", u"parent"},
        {u"client", 1, u"", u"client"},
        {u"self", 2, u"", u"self"},
        {u"Button", 3, u"Button", u"Button"},
        {u"~POS~Button", 3, u"Button", u"Button"},
        {u"~WID~Button", 4, u"Button", u"~WID~Button"},
        {u"~HGT~Button", 5, u"Button", u"~HGT~Button"},
        {u"~wid~Button", 3, u"~wid~Button", u"~wid~Button"}, // the prefix is case-sensitive
    };
    for (const SizeCase& c : sizes) {
        std::int32_t kind = -1;
        // Starts with a leftover value so that the keyword rows prove the reader clears the name:
        // "parent" must leave it empty, not "stale".
        WString name(u"stale");
        SizeReferenceFromText(WString(c.text), kind, name);
        EXPECT_EQ(kind, c.kind) << ToUtf8(WString(c.text));
        EXPECT_EQ(ToUtf8(name), ToUtf8(WString(c.name)));
        WString text;
        ASSERT_TRUE(SizeReferenceToText(c.kind, WString(c.name), text));
        EXPECT_EQ(ToUtf8(text), ToUtf8(WString(c.written)));
    }
    WString text;
    // Size kinds run from 0 to 5. For a kind beyond them the writer reports false and leaves it to
    // the caller to deal with a reference that has no text.
    EXPECT_FALSE(SizeReferenceToText(6, WString(u"x"), text));

    struct PositionCase {
        const char16_t* text;
        std::int32_t kind;
        const char16_t* name;
    };
    const PositionCase positions[] = {{u"parent", 0, u""}, {u"client", 1, u""}, {u"Label", 2, u"Label"}};
    for (const PositionCase& c : positions) {
        std::int32_t kind = -1;
        WString name;
        PositionReferenceFromText(WString(c.text), kind, name);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(ToUtf8(name), ToUtf8(WString(c.name)));
        ASSERT_TRUE(PositionReferenceToText(c.kind, WString(c.name), text));
        EXPECT_EQ(ToUtf8(text), ToUtf8(WString(c.text)));
    }
    // Positions know just three kinds, 0 to 2, so 3 is refused here although it is a valid size
    // kind.
    EXPECT_FALSE(PositionReferenceToText(3, WString(u"x"), text));

    // Starts as true so that "self" has to switch it off.
    bool named = true;
    WString name;
    SizeLimitReferenceFromText(WString(u"self"), named, name);
    EXPECT_FALSE(named);
    EXPECT_TRUE(name.IsEmpty());
    // The keyword is lower case in the description but becomes the name "Children" in memory, and
    // the writer turns it back. It counts as a named reference, unlike "self".
    SizeLimitReferenceFromText(WString(u"children"), named, name);
    EXPECT_TRUE(named);
    EXPECT_EQ(ToUtf8(name), "Children");
    SizeLimitReferenceFromText(WString(u"Panel"), named, name);
    EXPECT_EQ(ToUtf8(name), "Panel");
    EXPECT_EQ(ToUtf8(SizeLimitReferenceToText(false, WString())), "self");
    EXPECT_EQ(ToUtf8(SizeLimitReferenceToText(true, WString(u"Children"))), "children");
    EXPECT_EQ(ToUtf8(SizeLimitReferenceToText(true, WString(u"Panel"))), "Panel");
}

// A sibling whose bare name would read as another reference is written after
// the sibling prefix, and every reference kind reads back its sibling.
TEST(JsonConversionsTest, SiblingNamesThatReadAsOtherReferencesKeepThePrefix)
{
    struct Case {
        const char16_t* name;
        const char* position; // as written, for kind 2
        const char* size;     // as written, for kind 3
        const char* limit;    // as written, for a named limit
    };
    // The columns differ because each reference type reserves other words. "self" is a keyword for
    // sizes and limits but an ordinary name for positions, so just the first column leaves it
    // bare. "~WID~w" would read as the width of "w" in a size and needs the prefix there alone. A
    // name that itself starts with "~POS~" gets a second one in all three, since reading strips
    // one.
    const Case cases[] = {
        {u"Panel", "Panel", "Panel", "Panel"},
        {u"parent", "~POS~parent", "~POS~parent", "parent"},
        {u"client", "~POS~client", "~POS~client", "client"},
        {u"self", "self", "~POS~self", "~POS~self"},
        {u"children", "children", "children", "~POS~children"},
        {u"~WID~w", "~WID~w", "~POS~~WID~w", "~WID~w"},
        {u"~HGT~h", "~HGT~h", "~POS~~HGT~h", "~HGT~h"},
        {u"~POS~p", "~POS~~POS~p", "~POS~~POS~p", "~POS~~POS~p"},
    };
    for (const Case& c : cases) {
        const WString sibling(c.name);
        SCOPED_TRACE(ToUtf8(sibling));
        WString text;
        std::int32_t kind = -1;
        WString name;
        ASSERT_TRUE(PositionReferenceToText(2, sibling, text));
        EXPECT_EQ(ToUtf8(text), c.position);
        PositionReferenceFromText(text, kind, name);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(ToUtf8(name), ToUtf8(sibling));

        ASSERT_TRUE(SizeReferenceToText(3, sibling, text));
        EXPECT_EQ(ToUtf8(text), c.size);
        SizeReferenceFromText(text, kind, name);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(ToUtf8(name), ToUtf8(sibling));

        text = SizeLimitReferenceToText(true, sibling);
        EXPECT_EQ(ToUtf8(text), c.limit);
        // Reset in each round, so a true left by the previous row cannot hide a reader that fails
        // to set it.
        bool named = false;
        SizeLimitReferenceFromText(text, named, name);
        EXPECT_TRUE(named);
        EXPECT_EQ(ToUtf8(name), ToUtf8(sibling));
    }
}

// Every number goes through one range-checked conversion: what the target
// cannot hold fails instead of wrapping or converting with undefined behaviour.
TEST(JsonConversionsTest, NumbersOutsideTheTargetRangeFail)
{
    struct Case {
        const char* text;
        std::function<double(const json&)> read;
        std::optional<double> value; // empty: "number out of range"
    };
    // The three readers widen their result to double, which holds each 32-bit integer and each
    // float exactly, so the loop can compare with plain equality.
    const auto int32 = [](const json& j) { return static_cast<double>(ReadNumber<std::int32_t>(j)); };
    const auto uint32 = [](const json& j) { return static_cast<double>(ReadNumber<std::uint32_t>(j)); };
    const auto float32 = [](const json& j) { return static_cast<double>(ReadNumber<float>(j)); };
    // Fractions are cut toward zero before the range decides: 2147483647.5 becomes 2147483647 and
    // passes, 2147483648.0 is one too many, and -0.5 is 0 even for an unsigned target. 4294967305
    // is 2^32 + 9 and would wrap to a harmless looking 9 if it were merely cast.
    const Case cases[] = {
        {"2147483647", int32, 2147483647.0},
        {"-2147483648", int32, -2147483648.0},
        {"2147483648", int32, std::nullopt},
        {"-2147483649", int32, std::nullopt},
        {"18446744073709551615", int32, std::nullopt},
        {"2.9", int32, 2.0},
        {"-2.9", int32, -2.0},
        {"2147483647.5", int32, 2147483647.0},
        {"2147483648.0", int32, std::nullopt},
        {"1e300", int32, std::nullopt},
        {"-1e300", int32, std::nullopt},
        {"true", int32, 1.0},
        {"4294967295", uint32, 4294967295.0},
        {"4294967305", uint32, std::nullopt},
        {"-1", uint32, std::nullopt},
        {"-0.5", uint32, 0.0},
        {"0.25", float32, 0.25},
        {"-7", float32, -7.0},
        {"18446744073709551615", float32, 18446744073709551615.0},
        {"3e38", float32, static_cast<double>(3e38f)},
        {"1e39", float32, std::nullopt},
        {"-1e300", float32, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Parsing matters here: the library stores a literal as unsigned, signed or floating point
        // depending on how it is written, so the rows reach the conversion through different
        // number kinds.
        const json value = json::parse(c.text);
        if (c.value) {
            EXPECT_EQ(c.read(value), *c.value);
        } else {
            const auto [id, what] = TypeErrorOf([&] { c.read(value); });
            EXPECT_EQ(id, 1000);
            EXPECT_NE(what.find("number out of range"), std::string::npos) << what;
        }
    }
    // Not a number: the library's own type error, as before.
    EXPECT_EQ(TypeErrorOf([] { ReadNumber<std::int32_t>(json("12")); }).first, 302);
    EXPECT_EQ(TypeErrorOf([] { ReadNumber<float>(json(nullptr)); }).first, 302);

    // The pairs and the optional getters go the same way.
    EXPECT_EQ(TypeErrorOf([] { ReadNumberPair<std::int32_t>(json::parse("[1, 1e10]")); }).first, 1000);
    EXPECT_EQ(TypeErrorOf([] { GetOptional<std::int32_t>(json::parse(R"({"w": 3e9})"), "w"); }).first, 1000);
    float size = 0.0f;
    EXPECT_EQ(TypeErrorOf([&] { TryGetOptional(json::parse(R"({"s": 1e40})"), "s", size); }).first, 1000);
    const json text = json::parse(R"({"xAlignment": 0.5, "xRelOffset": [0, 1], "xAbsOffset": [1, 2],
        "yAlignment": 1, "yRelOffset": [0, 1], "yAbsOffset": [-3000000000, 0], "part": "p"})");
    // The other fields are valid, so the error can come only from -3000000000, which lies below
    // the smallest 32-bit integer, -2147483648.
    EXPECT_EQ(TypeErrorOf([&] { text.get<LookTextRecord>(); }).first, 1000);
}

TEST(JsonConversionsTest, LookTextRecordAndPairs)
{
    // The third element of "xRelOffset" is surplus and must be tolerated: a pair takes its first
    // two elements and does not insist on the length.
    const json text = json::parse(R"({"xAlignment": 0.5, "xRelOffset": [0.5, 0.25, 9], "xAbsOffset": [1, 2],
        "yAlignment": 1, "yRelOffset": [0, 1], "yAbsOffset": [3.9, true], "part": "Label\u00e9"})");
    const LookTextRecord record = text.get<LookTextRecord>();
    EXPECT_EQ(record.xAlignment, 0.5f);
    EXPECT_EQ(record.xRelOffset[0], 0.5f);
    EXPECT_EQ(record.xRelOffset[1], 0.25f);
    EXPECT_EQ(record.xAbsOffset[1], 2);
    EXPECT_EQ(record.yAbsOffset[0], 3); // a float is truncated
    EXPECT_EQ(record.yAbsOffset[1], 1); // a boolean counts as 1
    // Five letters and one accented letter make six UTF-16 units; counting UTF-8 bytes would give
    // seven.
    EXPECT_EQ(record.part.GetLength(), 6);
    EXPECT_EQ(record.part.GetAt(5), u'\u00e9');

    json shortPair = text;
    shortPair["xRelOffset"] = json::array({0.5});
    // A pair that is too short and a key that is absent raise out_of_range, which TypeErrorOf does
    // not catch, hence EXPECT_THROW.
    EXPECT_THROW(shortPair.get<LookTextRecord>(), json::out_of_range);
    json missing = text;
    missing.erase("part");
    EXPECT_THROW(missing.get<LookTextRecord>(), json::out_of_range);
    json notArray = text;
    notArray["yRelOffset"] = 1;
    EXPECT_EQ(TypeErrorOf([&] { notArray.get<LookTextRecord>(); }).first, 302);
}

TEST(JsonConversionsTest, OptionalGetters)
{
    const json object = json::parse(R"({"size": 12, "nothing": null, "overflow": "wrap", "bad": "Wrap"})");
    EXPECT_EQ(GetOptional<std::int32_t>(object, "size"), std::optional<std::int32_t>(12));
    EXPECT_FALSE(GetOptional<std::int32_t>(object, "absent").has_value());
    // Asking something that is no object gives an empty result instead of an error.
    EXPECT_FALSE(GetOptional<std::int32_t>(json::array({1}), "size").has_value());
    // Present with null is not absent: the conversion fails.
    EXPECT_EQ(TypeErrorOf([&] { GetOptional<std::int32_t>(object, "nothing"); }).first, 302);

    // The marker value shows that an absent key leaves the caller's variable untouched, so callers
    // can put a default there beforehand.
    float size = -1.0f;
    EXPECT_FALSE(TryGetOptional(object, "absent", size));
    EXPECT_EQ(size, -1.0f);
    EXPECT_TRUE(TryGetOptional(object, "size", size));
    EXPECT_EQ(size, 12.0f);
    TextOverflowCode overflow;
    EXPECT_TRUE(TryGetOptional(object, "overflow", overflow));
    EXPECT_EQ(overflow.code, 2);
    EXPECT_EQ(TypeErrorOf([&] { TryGetOptional(object, "bad", overflow); }).first, 1000);
    bool flag = false;
    // The tolerance is one-sided: a boolean is accepted where a number is wanted, but the number
    // 12 is not accepted as a boolean.
    EXPECT_EQ(TypeErrorOf([&] { TryGetOptional(object, "size", flag); }).first, 302);
}

// The class name decides first, then the skin name, then the suffixes one by one, where a list
// that is the beginning of another sorts before it. That is why Dark, Large comes ahead of Light.
TEST(ControlSkinKeyTest, OrdersByClassSkinThenSuffixes)
{
    using S = std::vector<WString>;
    // Each key is less than the next.
    const ControlSkinKey ordered[] = {
        {WString(u"Button"), WString(u"Big"), S{}},
        {WString(u"Button"), WString(u"Big"), S{WString(u"Dark")}},
        {WString(u"Button"), WString(u"Big"), S{WString(u"Dark"), WString(u"Large")}},
        {WString(u"Button"), WString(u"Big"), S{WString(u"Light")}},
        {WString(u"Button"), WString(u"Small"), S{}},
        {WString(u"Label"), WString(u"Big"), S{}},
        {WString(u"button"), WString(u"A"), S{}}, // ordinal: upper case first
    };
    // Both directions are tested, since an ordering that called two keys less than each other
    // would break std::map.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_TRUE((ControlSkinKey{WString(u"A"), WString(u"B"), S{WString(u"x")}} ==
                 ControlSkinKey{WString(u"A"), WString(u"B"), S{WString(u"x")}}));

    std::map<ControlSkinKey, int> map;
    EXPECT_TRUE(map.emplace(ordered[0], 1).second);
    // A key built without suffixes equals one with an empty suffix list, so the second emplace
    // finds the entry and the value stays 1.
    EXPECT_FALSE(map.emplace(ControlSkinKey(WString(u"Button"), WString(u"Big")), 2).second);
    EXPECT_EQ(map.begin()->second, 1);
}

} // namespace
} // namespace ZEK
