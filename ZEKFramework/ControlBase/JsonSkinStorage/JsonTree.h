// A read-only JSON document for the description reader, built from the JSON
// library's event (SAX) parser: every value is a fixed-size node in a few
// large blocks, strings are views into the same blocks, so reading a
// description costs no allocation per value and freeing it none per value.
//
// JsonValue answers with the JSON library's names (at, get, get_ref,
// is_array, type_name, ...) so that the shared conversions of
// JsonConversions.h read either kind, and it reads like the library's
// document: a key given twice keeps its last value, an object's elements come
// in the order of their keys, a scalar is one element of itself and null has
// none. Every failure is the library's own exception with its id and text
// (at() on a missing key: out-of-range 403; a value of the wrong type: type
// errors 302, 303, 304 or 306; text that is not JSON: the parser's errors).
// Before it throws, a value notes where the failure lay (NoteJsonFailure), so
// that a reader can tell a person which key of which object was wrong.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ZEK {

class JsonValue;

// Where the last failed read of a thread stopped, as the throw that ended it
// noted it: the value it was about (a node of a JsonTree, or the first
// character of a string node's text) and what was wrong there.
struct JsonFailurePlace {
    enum class Kind : std::uint8_t {
        kNone,           // nothing noted
        kMissingKey,     // the object has no key detail
        kMissingElement, // the array has no element detail (a zero-based index)
        kWrongType,      // the value is not a detail ("string", "array", ...)
        kUnknownName,    // the value names detail ("the look \"x\""), which the document lacks
        kRefused,        // the value itself is refused: the exception's text says why
    };
    const void* where = nullptr;
    Kind kind = Kind::kNone;
    std::string detail;
};

// Notes the place of the failure about to be thrown (this thread's).
void NoteJsonFailure(const void* where, JsonFailurePlace::Kind kind, std::string_view detail = {});
// The place last noted on this thread; ClearJsonFailure forgets it.
const JsonFailurePlace& GetJsonFailure();
void ClearJsonFailure();

// The elements of a value, in the order in which the JSON library's document
// iterates them (see JsonValue::Elements).
class JsonElements {
public:
    class Iterator {
    public:
        const JsonValue& operator*() const { return mIndirect ? **mIndirect : *mDirect; }
        Iterator& operator++();
        bool operator==(const Iterator& other) const = default;

    private:
        friend class JsonElements;
        const JsonValue* mDirect = nullptr;
        const JsonValue* const* mIndirect = nullptr;
    };

    Iterator begin() const;
    Iterator end() const;

private:
    friend class JsonValue;
    const JsonValue* mFirst = nullptr;
    std::size_t mCount = 0;
    // Objects only: their members in key order, each key once.
    std::vector<const JsonValue*> mOrdered;
};

class JsonValue {
public:
    using value_t = nlohmann::json::value_t;
    using string_t = std::string_view;

    value_t type() const { return mType; }
    bool is_null() const { return mType == value_t::null; }
    bool is_object() const { return mType == value_t::object; }
    bool is_array() const { return mType == value_t::array; }
    bool is_string() const { return mType == value_t::string; }
    bool is_boolean() const { return mType == value_t::boolean; }
    // As the library: unsigned numbers count as integers too.
    bool is_number_integer() const { return mType == value_t::number_integer || is_number_unsigned(); }
    bool is_number_unsigned() const { return mType == value_t::number_unsigned; }
    bool is_number_float() const { return mType == value_t::number_float; }
    // The library's name of the type ("object", "number", ...).
    const char* type_name() const;

    // The number of elements of an array; 0 for anything else.
    std::size_t ArraySize() const { return is_array() ? mCount : 0; }
    // The index of element in this array or object (in the document's
    // order); the number of elements when it is none of them.
    std::size_t IndexOf(const JsonValue& element) const;
    // The member's key (empty for an array element or the root).
    std::string_view Key() const { return {mKey, mKeyLength}; }

    // The value of key: null when this is not an object or has no such key
    // (a key given twice: its last value).
    const JsonValue* Find(std::string_view key) const;
    bool contains(std::string_view key) const { return Find(key) != nullptr; }
    // The value of key; not an object: type error 304, no such key: out-of-range 403.
    const JsonValue& at(std::string_view key) const;
    // Element index of an array; not an array: type error 304, past the end: out-of-range 401.
    const JsonValue& at(std::size_t index) const;
    // The string value of key, or fallback when the key is absent; not an
    // object: type error 306; present but not a string: type error 302.
    std::string value(std::string_view key, const std::string& fallback) const;

    // The elements as the library's document iterates them: an array's in
    // order, an object's values in the order of their keys (each key once),
    // the value itself for a scalar, nothing for null.
    JsonElements Elements() const;

    // The text of a string; anything else: type error 303.
    template <class R>
    std::string_view get_ref() const
    {
        static_assert(std::is_same_v<std::remove_cvref_t<R>, string_t>, "only the text of a string is held");
        return Text();
    }

    // bool: a boolean (else type error 302); an arithmetic type: a number or
    // a boolean converted (else type error 302); std::string: a string's
    // text (else type error 302); any other type through from_json(value, T&).
    template <class T>
    T get() const
    {
        if constexpr (std::is_same_v<T, bool>) {
            return Boolean();
        } else if constexpr (std::is_arithmetic_v<T>) {
            switch (mType) {
            case value_t::number_unsigned:
                return static_cast<T>(mUnsigned);
            case value_t::number_integer:
                return static_cast<T>(mInteger);
            case value_t::number_float:
                return static_cast<T>(mFloat);
            case value_t::boolean:
                return static_cast<T>(mBoolean);
            default:
                NotA("number");
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!is_string()) {
                NotA("string");
            }
            return std::string(mString, mCount);
        } else {
            T result{};
            from_json(*this, result);
            return result;
        }
    }

private:
    friend class JsonTree;
    friend class JsonTreeBuilder;

    std::string_view Text() const;
    bool Boolean() const;
    // Type error 302: "type must be <what>, but is <type>".
    [[noreturn]] void NotA(const char* what) const;

    value_t mType = value_t::null;
    // Characters of a string, elements of an array, members of an object.
    std::uint32_t mCount = 0;
    std::uint32_t mKeyLength = 0;
    const char* mKey = nullptr;
    union {
        bool mBoolean;
        std::int64_t mInteger;
        std::uint64_t mUnsigned;
        double mFloat;
        const char* mString;
        const JsonValue* mChildren = nullptr;
    };
};

inline JsonElements::Iterator& JsonElements::Iterator::operator++()
{
    if (mIndirect) {
        ++mIndirect;
    } else {
        ++mDirect;
    }
    return *this;
}

// A parsed document: owns the nodes and texts its root refers to.
class JsonTree {
public:
    // Parses text as the JSON library's parse does (no comments, nothing but
    // white space after the value); throws the library's parse errors.
    JsonTree(const std::uint8_t* begin, const std::uint8_t* end);
    // The same values as document, which is written out and parsed again: a
    // string that is not UTF-8 throws the library's type error 316, and a
    // number that is not finite reads as null, as it is written.
    explicit JsonTree(const nlohmann::json& document);
    JsonTree(JsonTree&&) noexcept;
    JsonTree& operator=(JsonTree&&) noexcept;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;
    ~JsonTree();

    const JsonValue& Root() const { return *mRoot; }
    // The values from the root down to where (a node of this tree, or the
    // first character of one of its strings' texts), both ends included;
    // empty when where lies in no value of this tree.
    std::vector<const JsonValue*> PathTo(const void* where) const;

private:
    friend class JsonTreeBuilder;
    void Parse(const std::uint8_t* begin, const std::uint8_t* end);
    // Room for size bytes aligned for a node, valid as long as the tree.
    void* Allocate(std::size_t size);

    std::vector<std::unique_ptr<std::byte[]>> mBlocks;
    std::byte* mNext = nullptr;
    std::size_t mLeft = 0;
    std::size_t mBlockSize = 0;
    const JsonValue* mRoot = nullptr;
};

} // namespace ZEK
