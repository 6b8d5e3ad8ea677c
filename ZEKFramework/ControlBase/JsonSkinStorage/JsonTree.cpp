#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonTree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace ZEK {

namespace {

// The context the library's errors carry: none (no diagnostics are built in).
constexpr const nlohmann::json* kNoContext = nullptr;

[[noreturn]] void ThrowTypeError(int id, const std::string& text)
{
    throw nlohmann::json::type_error::create(id, text, kNoContext);
}

[[noreturn]] void ThrowOutOfRange(int id, const std::string& text)
{
    throw nlohmann::json::out_of_range::create(id, text, kNoContext);
}

// Descriptions are a few hundred kilobytes at most; larger texts get larger blocks.
constexpr std::size_t kMinimumBlockSize = 64 * 1024;

// The library orders an object's keys as std::string does: bytes as unsigned values.
bool KeyLess(const JsonValue* a, const JsonValue* b)
{
    return a->Key() < b->Key();
}

// Eight bytes of text as one word.
std::uint64_t LoadWord(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// The high bit of every byte of word that is zero, set; every other bit clear.
constexpr std::uint64_t ZeroBytes(std::uint64_t word)
{
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
    return ~(((word & kLows) + kLows) | word | kLows);
}

// The number of bytes of a loaded word, in text order, before the first one
// marked in marks (high bits of bytes); 8 when none is.
int BytesBefore(std::uint64_t marks)
{
    if (marks == 0) {
        return 8;
    }
    if constexpr (std::endian::native == std::endian::little) {
        return std::countr_zero(marks) / 8;
    } else {
        return std::countl_zero(marks) / 8;
    }
}

bool IsBlank(std::uint8_t c)
{
    return c == '\t' || c == ' ';
}

// Copies the text from begin to end to out without the tabs and spaces that
// follow a line feed, and returns the end of the copy. Line feeds stay, so
// tokens stay apart; outside strings the left-out characters are white space,
// and inside a string they can only follow a line feed that already makes the
// text invalid, so the copy parses to the same values, or fails, as the text
// does. Eight bytes are looked at a time.
std::uint8_t* CutIndentation(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t* out)
{
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Au;
    constexpr std::uint64_t kTabs = 0x0909090909090909u;
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    const std::uint8_t* in = begin;
    while (end - in >= 8) {
        const std::uint64_t word = LoadWord(in);
        std::memcpy(out, in, 8);
        const int kept = BytesBefore(ZeroBytes(word ^ kLineFeeds));
        if (kept == 8) {
            in += 8;
            out += 8;
            continue;
        }
        in += kept + 1;
        out += kept + 1;
        for (;;) {
            if (end - in < 8) {
                while (in != end && IsBlank(*in)) {
                    ++in;
                }
                break;
            }
            const std::uint64_t next = LoadWord(in);
            const int blanks = BytesBefore(~(ZeroBytes(next ^ kTabs) | ZeroBytes(next ^ kSpaces)) & kHighs);
            in += blanks;
            if (blanks < 8) {
                break;
            }
        }
    }
    while (in != end) {
        const std::uint8_t c = *in++;
        *out++ = c;
        if (c == '\n') {
            while (in != end && IsBlank(*in)) {
                ++in;
            }
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Failure places

namespace {

JsonFailurePlace& FailurePlace()
{
    thread_local JsonFailurePlace place;
    return place;
}

} // namespace

void NoteJsonFailure(const void* where, JsonFailurePlace::Kind kind, std::string_view detail)
{
    JsonFailurePlace& place = FailurePlace();
    place.where = where;
    place.kind = kind;
    place.detail.assign(detail);
}

const JsonFailurePlace& GetJsonFailure()
{
    return FailurePlace();
}

void ClearJsonFailure()
{
    NoteJsonFailure(nullptr, JsonFailurePlace::Kind::kNone);
}

// ---------------------------------------------------------------------------
// Elements

JsonElements::Iterator JsonElements::begin() const
{
    Iterator it;
    if (!mOrdered.empty()) {
        it.mIndirect = mOrdered.data();
    } else {
        it.mDirect = mFirst;
    }
    return it;
}

JsonElements::Iterator JsonElements::end() const
{
    Iterator it;
    if (!mOrdered.empty()) {
        it.mIndirect = mOrdered.data() + mOrdered.size();
    } else {
        it.mDirect = mFirst + mCount;
    }
    return it;
}

// ---------------------------------------------------------------------------
// Values

const char* JsonValue::type_name() const
{
    switch (mType) {
    case value_t::null:
        return "null";
    case value_t::object:
        return "object";
    case value_t::array:
        return "array";
    case value_t::string:
        return "string";
    case value_t::boolean:
        return "boolean";
    case value_t::binary:
        return "binary";
    case value_t::discarded:
        return "discarded";
    default:
        return "number";
    }
}

const JsonValue* JsonValue::Find(std::string_view key) const
{
    if (!is_object()) {
        return nullptr;
    }
    // From the end: a repeated key's last value is the one the library keeps.
    // Keys of one length mostly differ in their first byte, which is looked at
    // before the rest (every key is zero-terminated, so an empty one has a
    // first byte too).
    const char first = key.empty() ? '\0' : key.front();
    for (const JsonValue* member = mChildren + mCount; member != mChildren;) {
        --member;
        if (member->mKeyLength == key.size() && member->mKey[0] == first &&
            std::memcmp(member->mKey, key.data(), key.size()) == 0) {
            return member;
        }
    }
    return nullptr;
}

std::size_t JsonValue::IndexOf(const JsonValue& element) const
{
    if ((is_array() || is_object()) && &element >= mChildren && &element < mChildren + mCount) {
        return static_cast<std::size_t>(&element - mChildren);
    }
    return is_array() || is_object() ? mCount : 0;
}

const JsonValue& JsonValue::at(std::string_view key) const
{
    if (!is_object()) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kWrongType, "object");
        ThrowTypeError(304, std::string("cannot use at() with ") + type_name());
    }
    const JsonValue* found = Find(key);
    if (!found) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kMissingKey, key);
        ThrowOutOfRange(403, "key '" + std::string(key) + "' not found");
    }
    return *found;
}

const JsonValue& JsonValue::at(std::size_t index) const
{
    if (!is_array()) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kWrongType, "array");
        ThrowTypeError(304, std::string("cannot use at() with ") + type_name());
    }
    if (index >= mCount) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kMissingElement, std::to_string(index));
        ThrowOutOfRange(401, "array index " + std::to_string(index) + " is out of range");
    }
    return mChildren[index];
}

std::string JsonValue::value(std::string_view key, const std::string& fallback) const
{
    if (!is_object()) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kWrongType, "object");
        ThrowTypeError(306, std::string("cannot use value() with ") + type_name());
    }
    const JsonValue* found = Find(key);
    return found ? found->get<std::string>() : fallback;
}

JsonElements JsonValue::Elements() const
{
    JsonElements elements;
    switch (mType) {
    case value_t::null:
        break;
    case value_t::array:
        elements.mFirst = mChildren;
        elements.mCount = mCount;
        break;
    case value_t::object: {
        std::vector<const JsonValue*>& ordered = elements.mOrdered;
        ordered.reserve(mCount);
        for (std::uint32_t i = 0; i < mCount; ++i) {
            ordered.push_back(mChildren + i);
        }
        std::stable_sort(ordered.begin(), ordered.end(), KeyLess);
        // Of equal keys the last stays.
        const auto last = std::unique(ordered.rbegin(), ordered.rend(),
                                      [](const JsonValue* a, const JsonValue* b) { return a->Key() == b->Key(); });
        ordered.erase(ordered.begin(), last.base());
        elements.mFirst = ordered.empty() ? nullptr : ordered.front();
        break;
    }
    default:
        elements.mFirst = this;
        elements.mCount = 1;
        break;
    }
    return elements;
}

std::string_view JsonValue::Text() const
{
    if (!is_string()) {
        NoteJsonFailure(this, JsonFailurePlace::Kind::kWrongType, "string");
        ThrowTypeError(303, std::string("incompatible ReferenceType for get_ref, actual type is ") + type_name());
    }
    return {mString, mCount};
}

bool JsonValue::Boolean() const
{
    if (!is_boolean()) {
        NotA("boolean");
    }
    return mBoolean;
}

void JsonValue::NotA(const char* what) const
{
    NoteJsonFailure(this, JsonFailurePlace::Kind::kWrongType, what);
    ThrowTypeError(302, std::string("type must be ") + what + ", but is " + type_name());
}

// ---------------------------------------------------------------------------
// Building

// The event handler of the library's parser: values wait on a stack until
// their container ends, then move into the tree in one piece.
class JsonTreeBuilder {
public:
    explicit JsonTreeBuilder(JsonTree& tree) : mTree(tree) {}

    bool null()
    {
        Push(JsonValue::value_t::null);
        return true;
    }
    bool boolean(bool value)
    {
        Push(JsonValue::value_t::boolean).mBoolean = value;
        return true;
    }
    bool number_integer(std::int64_t value)
    {
        Push(JsonValue::value_t::number_integer).mInteger = value;
        return true;
    }
    bool number_unsigned(std::uint64_t value)
    {
        Push(JsonValue::value_t::number_unsigned).mUnsigned = value;
        return true;
    }
    bool number_float(double value, const std::string&)
    {
        Push(JsonValue::value_t::number_float).mFloat = value;
        return true;
    }
    bool string(std::string& text)
    {
        JsonValue& value = Push(JsonValue::value_t::string);
        value.mString = Copy(text);
        value.mCount = static_cast<std::uint32_t>(text.size());
        return true;
    }
    bool binary(nlohmann::json::binary_t&)
    {
        Push(JsonValue::value_t::binary);
        return true;
    }
    bool key(std::string& text)
    {
        mKey = Copy(text);
        mKeyLength = static_cast<std::uint32_t>(text.size());
        return true;
    }
    bool start_object(std::size_t) { return Open(JsonValue::value_t::object); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonValue::value_t::array); }
    bool end_array() { return Close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

    // The root, moved into the tree; null when nothing was parsed.
    const JsonValue* Finish()
    {
        if (mPending.size() != 1) {
            return nullptr;
        }
        auto* root = static_cast<JsonValue*>(mTree.Allocate(sizeof(JsonValue)));
        *root = mPending.front();
        return root;
    }

private:
    JsonValue& Push(JsonValue::value_t type)
    {
        JsonValue& value = mPending.emplace_back();
        value.mType = type;
        value.mKey = mKey;
        value.mKeyLength = mKeyLength;
        mKey = nullptr;
        mKeyLength = 0;
        return value;
    }
    bool Open(JsonValue::value_t type)
    {
        Push(type);
        mOpen.push_back(mPending.size());
        return true;
    }
    bool Close()
    {
        const std::size_t first = mOpen.back();
        mOpen.pop_back();
        const std::size_t count = mPending.size() - first;
        JsonValue& container = mPending[first - 1];
        container.mCount = static_cast<std::uint32_t>(count);
        if (count > 0) {
            auto* children = static_cast<JsonValue*>(mTree.Allocate(count * sizeof(JsonValue)));
            std::copy(mPending.begin() + static_cast<std::ptrdiff_t>(first), mPending.end(), children);
            container.mChildren = children;
        }
        mPending.resize(first);
        return true;
    }
    // A copy of text in the tree, zero-terminated.
    const char* Copy(const std::string& text)
    {
        auto* copy = static_cast<char*>(mTree.Allocate(text.size() + 1));
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }

    JsonTree& mTree;
    std::vector<JsonValue> mPending;
    std::vector<std::size_t> mOpen;
    const char* mKey = nullptr;
    std::uint32_t mKeyLength = 0;
};

JsonTree::JsonTree(const std::uint8_t* begin, const std::uint8_t* end)
{
    Parse(begin, end);
}

JsonTree::JsonTree(const nlohmann::json& document)
{
    // Written out and read back: the same values, without a walk of our own
    // over a document that may nest deeply.
    const std::string text = document.dump();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    Parse(begin, begin + text.size());
}

JsonTree::JsonTree(JsonTree&&) noexcept = default;
JsonTree& JsonTree::operator=(JsonTree&&) noexcept = default;
JsonTree::~JsonTree() = default;

void JsonTree::Parse(const std::uint8_t* begin, const std::uint8_t* end)
{
    // Nodes and texts take about as many bytes as the text itself, and so
    // does the copy of the text the parser reads.
    const std::size_t size = static_cast<std::size_t>(end - begin);
    mBlockSize = std::max(kMinimumBlockSize, size * 3);
    // The parser takes several times longer per character of white space
    // than a plain copy does, and most of a description's text is the
    // indentation of its lines: the parser reads a copy without it, which it
    // takes as the same values. Text that does not parse is parsed once more
    // as given, so that the error is the library's for it, positions included.
    auto* const compact = static_cast<std::uint8_t*>(Allocate(size));
    const std::uint8_t* const compactBegin = compact;
    const std::uint8_t* const compactEnd = CutIndentation(begin, end, compact);
    try {
        JsonTreeBuilder builder(*this);
        nlohmann::json::sax_parse(compactBegin, compactEnd, &builder, nlohmann::json::input_format_t::json, true,
                                  false);
        mRoot = builder.Finish();
    } catch (const nlohmann::json::exception&) {
        mBlocks.clear();
        mNext = nullptr;
        mLeft = 0;
        mBlockSize = std::max(kMinimumBlockSize, size * 2);
        JsonTreeBuilder builder(*this);
        nlohmann::json::sax_parse(begin, end, &builder, nlohmann::json::input_format_t::json, true, false);
        mRoot = builder.Finish();
    }
    if (!mRoot) {
        mRoot = static_cast<JsonValue*>(Allocate(sizeof(JsonValue)));
        new (const_cast<JsonValue*>(mRoot)) JsonValue();
    }
}

std::vector<const JsonValue*> JsonTree::PathTo(const void* where) const
{
    // Depth first without recursion (a document may nest deeply): path holds
    // the values from the root to the one looked at, next the index of the
    // element of each to look at next.
    std::vector<const JsonValue*> path{mRoot};
    std::vector<std::uint32_t> next{0};
    while (!path.empty()) {
        const JsonValue* value = path.back();
        if (next.back() == 0 && (value == where || (value->is_string() && value->mString == where))) {
            return path;
        }
        const bool container = value->is_array() || value->is_object();
        if (container && next.back() < value->mCount) {
            const JsonValue* child = value->mChildren + next.back();
            ++next.back();
            path.push_back(child);
            next.push_back(0);
            continue;
        }
        path.pop_back();
        next.pop_back();
    }
    return {};
}

void* JsonTree::Allocate(std::size_t size)
{
    constexpr std::size_t kAlign = alignof(JsonValue);
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > mLeft) {
        const std::size_t blockSize = std::max(mBlockSize, size);
        mBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
        mNext = mBlocks.back().get();
        mLeft = blockSize;
    }
    void* result = mNext;
    mNext += size;
    mLeft -= size;
    return result;
}

} // namespace ZEK
