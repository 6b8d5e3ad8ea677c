/*
 * Keeps a tree of typed, named nodes, finds or creates them by path, and turns the tree into
 * property list XML and back. Containers share children by hold count: a node is deleted when its
 * last hold goes, and its parent links carry the dirty flag upward. For output, a Writer walks the
 * tree and feeds pieces to an Output sink, which keeps the first error. For input, Expat callbacks
 * drive XNodeReader, and the finished tree is run through the same Writer before it is handed out,
 * so a loaded tree can be written again.
 */
#include "ZEKFramework/Application/PropertyList.h"

#include "Platform/File.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <expat.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <system_error>

namespace {

// The document type names its DTD by external identifier only. XNodeReader::OnDoctype refuses an
// internal subset, so adding one here would make saved files unreadable to this same code. The
// plist element opened at the end is closed by kTrailer.
constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                     "<plist version=\"1.0\">\n";
constexpr std::string_view kTrailer = "</plist>\n";

// Both texts must end together: "tru" does not equal "true", nor does "truex". a must be a
// terminated string and not null; b may be a slice of a longer text.
bool EqualsNoCase(const char* a, std::string_view b)
{
    std::size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return a[i] == 0 && i == b.size();
}

// The escaped form of one byte, or empty when it passes unchanged.
std::string_view EscapeOf(char c)
{
    switch (c) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    // An XML parser turns a literal carriage return into a line feed, so only the character
    // reference brings it back unchanged.
    case '\r':
        return "&#13;";
    default:
        return {};
    }
}

// Size of the text once escaped, found without building it: "a<b" is 3 bytes long and counts 6, as
// "a&lt;b".
std::size_t EscapedLength(std::string_view text)
{
    std::size_t length = 0;
    for (const char c : text) {
        const std::string_view escape = EscapeOf(c);
        length += escape.empty() ? 1 : escape.size();
    }
    return length;
}

// True when text is well-formed UTF-8 (shortest forms, no surrogates) made of
// characters XML 1.0 allows: tab, line feed, carriage return, U+0020 to
// U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF.
bool IsXmlText(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') {
                return false;
            }
            ++p;
            continue;
        }
        // count is the number of continuation bytes the lead announces, and c starts with the
        // lead's own payload bits. E2 82 AC gives count 2 and c = 2, then 0x82, then 0x20AC. A
        // stray continuation byte, 0x80 to 0xBF, matches none of the patterns and is refused.
        int count = 0;
        char32_t c = 0;
        if ((lead & 0xE0) == 0xC0) {
            count = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            count = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            count = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        // The whole sequence must lie inside the text before its bytes are read: a lone C3 at the
        // end leaves 1 byte where more than 1 is needed.
        if (end - p <= count) {
            return false;
        }
        for (int i = 1; i <= count; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Indexed by count: the smallest code point that really needs that many continuation
        // bytes. C0 80 decodes to 0, below 0x80, so it is refused as a longer form than necessary.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
        p += count + 1;
    }
    return true;
}

// Logs as source:line: reason; a null source, as for a buffer without a name, gets a fixed label
// instead.
void Report(const char* source, long line, std::string_view reason)
{
    ZEK::DebugOutput::Narrow() << (source ? source : "XML Load Error") << ':' << line << ": " << reason << std::endl;
}

} // namespace

// --- Output sinks ---

int XNode::Output::WritePlain(std::string_view piece)
{
    // The first error sticks: each later piece is dropped and the same code comes back. Callers
    // can therefore issue a run of writes and look at error once at the end.
    if (error != 0) {
        return error;
    }
    if (piece.size() > kMaxPiece) {
        error = ErrorPieceTooLong;
        return error;
    }
    error = Write(piece.data(), piece.size());
    return error;
}

// Checks come before any output, so a refused text leaves nothing of itself in the sink. The limit
// applies to the escaped form: 5000 ampersands are 5000 bytes of text but 25000 bytes escaped.
int XNode::Output::WriteEscaped(std::string_view text)
{
    if (error != 0) {
        return error;
    }
    if (!IsXmlText(text)) {
        error = ErrorNotXmlText;
        return error;
    }
    if (EscapedLength(text) > kMaxPiece) {
        error = ErrorPieceTooLong;
        return error;
    }
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const std::string_view escape = EscapeOf(c);
        if (escape.empty()) {
            escaped.push_back(c);
        } else {
            escaped.append(escape);
        }
    }
    error = Write(escaped.data(), escaped.size());
    return error;
}

// Appends to memory and reports no error of its own; a failed allocation leaves as an exception,
// which XNode::Write turns into ENOMEM. With mCrLf set, each line feed becomes CR LF, also inside
// values. That is harmless to them, because an XML parser reads CR LF back as a single line feed.
int XNode::OutputText::Write(const void* data, std::size_t length)
{
    const std::string_view bytes(static_cast<const char*>(data), length);
    if (!mCrLf) {
        mText.append(bytes);
        return 0;
    }
    for (const char c : bytes) {
        if (c == '\n') {
            mText.push_back('\r');
        }
        mText.push_back(c);
    }
    return 0;
}

// Applies the two tests of WriteEscaped ahead of time, so a caller can reject a text before it is
// stored in a node. The two must stay in step.
bool XNode::IsWritableText(std::string_view text)
{
    return IsXmlText(text) && EscapedLength(text) <= kMaxPiece;
}

// --- Nodes ---

XNode::XNode(XNode* parent, std::uint32_t type) : mFlags(type & FlagTypeMask), mInteger(0)
{
    // A container parent takes a hold on the new node and so owns it from here on. AddChild
    // ignores a parent that is not a container, and then the node is held by nobody and belongs to
    // the caller.
    if (parent) {
        parent->AddChild(this);
    }
}

// Children lose this node's hold and its parent link here. The node's own containers are not told,
// so it must have left them before it is deleted, as Release sees to.
XNode::~XNode()
{
    ClearValue();
}

// The mask keeps callers away from the type bits and the dirty flag, which change only through the
// type setters and MarkDirty.
void XNode::SetFlag(std::uint32_t flag, bool on)
{
    flag &= FlagVolatile | FlagVisible | FlagLocked;
    mFlags = on ? (mFlags | flag) : (mFlags & ~flag);
}

// Case-folding hash in which each byte is multiplied with the one before it, so order counts: "ab"
// gives 98 + 99 * 98 = 9800, while "ba" gives 99 + 98 * 99 = 9801. "AB" gives the same as "ab",
// because 0x20 is set in each byte. The cast to signed char makes the result the same whether
// plain char is signed or not.
std::int32_t XNode::HashName(std::string_view name)
{
    std::uint32_t hash = 0;
    std::uint32_t previous = 0;
    for (const char c : name) {
        const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)) | 0x20);
        hash += (x + 1) * (previous + 1);
        previous = x;
    }
    return static_cast<std::int32_t>(hash);
}

// The hash and the length weed out nearly all candidates before the bytes are compared. The
// comparison must fold exactly as HashName does, by setting 0x20; were it to accept more, names
// taken as equal could differ in hash and never be found.
bool XNode::NameMatches(std::string_view name, std::int32_t hash) const
{
    if (mNameHash != hash || mName.size() != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((mName[i] | 0x20) != (name[i] | 0x20)) {
            return false;
        }
    }
    return true;
}

// The other types yield an empty string rather than null, so the result can be used without a
// check. The pointer goes into the node's own text and lasts until that text changes.
const char* XNode::GetText() const
{
    const std::uint32_t type = GetType();
    return type == TypeString || type == TypeData ? mText.c_str() : "";
}

// Returns 1 when the type changed and 0 when it was already the wanted one. A change throws away
// the old value and lets go of the children; asking for the present type keeps both.
int XNode::SetType(std::uint32_t type)
{
    type &= FlagTypeMask;
    if (GetType() == type) {
        return 0;
    }
    ClearValue();
    mFlags = (mFlags & ~FlagTypeMask) | type;
    return 1;
}

// Drops text, children and number, and leaves the type bits at zero, so callers set the new type
// afterwards. The node is marked dirty here only when a non-volatile child was let go; other
// changes are for the caller to mark.
void XNode::ClearValue()
{
    std::string().swap(mText);
    std::vector<XNode*> children;
    // The list is emptied before any child is released, so nothing reached from a child's
    // destructor finds a half-released list in this node.
    children.swap(mChildren);
    bool changed = false;
    for (XNode* child : children) {
        if (!child) {
            continue;
        }
        child->RemoveParent(this);
        // Read before Release, which may delete the child.
        changed = changed || !child->IsVolatile();
        Release(child);
    }
    mInteger = 0;
    mFlags &= ~FlagTypeMask;
    if (changed) {
        MarkDirty(true);
    }
}

// A length of 0 means that text is terminated and is to be measured; a null or empty text removes
// the name. The hash is renewed together with the name, since NameMatches compares it first.
void XNode::SetName(const char* text, std::size_t length)
{
    if (!text) {
        length = 0;
    } else if (length == 0) {
        length = std::strlen(text);
    }
    if (length == 0) {
        std::string().swap(mName);
        mNameHash = 0;
        return;
    }
    mName.assign(text, length);
    mNameHash = HashName(mName);
}

// Clearing comes first because SetValueFromText appends to a string. It also frees the old text,
// so the argument must not point into this node's own value. An empty text skips the append and
// only marks the change.
void XNode::SetString(const char* text)
{
    ClearValue();
    mFlags = (mFlags & ~FlagTypeMask) | TypeString;
    if (text && *text) {
        SetValueFromText(text);
    } else {
        MarkDirty(true);
    }
}

void XNode::SetInteger(std::int32_t value)
{
    // Setting the value it already has leaves the node's dirty flag alone, so an unchanged tree
    // does not look in need of saving.
    if (GetType() == TypeInteger && mInteger == value) {
        return;
    }
    SetType(TypeInteger);
    mInteger = value;
    MarkDirty(true);
}

// Reads text according to the node's present type, which must be set beforehand; for a type
// without a scalar value only the dirty mark results. A length of 0 means a terminated text, so a
// caller holding an empty unterminated slice must not pass it on; XNodeReader::Flush returns early
// for that reason.
void XNode::SetValueFromText(const char* text, std::size_t length)
{
    if (!text) {
        length = 0;
        text = "";
    } else if (length == 0) {
        length = std::strlen(text);
    }
    const std::string_view value(text, length);
    switch (GetType()) {
    case TypeString:
        // Strings grow with each call, while the other types take the new value in place of the
        // old one.
        mText.append(value);
        break;
    case TypeBoolean:
        // Only the first four characters count, in either case: "TRUE" and "true!" give true,
        // while "1" and " true" give false.
        mBoolean = value.size() >= 4 && EqualsNoCase("true", value.substr(0, 4));
        break;
    case TypeInteger: {
        // strtol needs a terminated text, which a slice with a given length may not be. Base 0
        // takes prefixes into account: "0x10" is 16 and "010" is 8. A text without a number gives
        // 0, and 3000000000 is held at 2147483647.
        const std::string copy(value);
        errno = 0;
        const long number = std::strtol(copy.c_str(), nullptr, 0);
        if (number > std::numeric_limits<std::int32_t>::max()) {
            mInteger = std::numeric_limits<std::int32_t>::max();
        } else if (number < std::numeric_limits<std::int32_t>::min()) {
            mInteger = std::numeric_limits<std::int32_t>::min();
        } else {
            mInteger = static_cast<std::int32_t>(number);
        }
        break;
    }
    case TypeReal: {
        // A decimal number after optional blanks, read the same whatever the
        // process's locale is.
        std::size_t start = 0;
        while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start]))) {
            ++start;
        }
        // from_chars accepts a minus sign but no plus sign and no leading blanks, so both are
        // stepped over by hand.
        if (start < value.size() && value[start] == '+') {
            ++start;
        }
        float number = 0.0f;
        const auto result = std::from_chars(value.data() + start, value.data() + value.size(), number);
        // A text that is no number, or one out of range for a float, leaves the earlier value in
        // place. What follows a number is ignored: "3.5x" gives 3.5.
        if (result.ec == std::errc()) {
            mReal = number;
        }
        break;
    }
    case TypeData:
        mText.assign(value);
        break;
    default:
        break;
    }
    MarkDirty(true);
}

// Takes out one entry per call, not every match, to pair with the one hold that is being given up.
void XNode::RemoveParent(XNode* parent)
{
    for (auto it = mParents.begin(); it != mParents.end(); ++it) {
        if (*it == parent) {
            mParents.erase(it);
            return;
        }
    }
}

// Gives up one hold and deletes the node when none is left. After the call the pointer may be
// dangling, so anything still needed from the node has to be read first.
void XNode::Release(XNode* node)
{
    if (--node->mHoldCount <= 0) {
        delete node;
    }
}

// Adds to the end, whatever names are already there; with duplicates, Find returns the first. The
// hold and the parent link are taken together and must be given back together, as RemoveChildAt
// does. A volatile child does not make its container dirty, since by default it is not written.
void XNode::AddChild(XNode* child)
{
    if (!child || !IsContainer()) {
        return;
    }
    mChildren.push_back(child);
    ++child->mHoldCount;
    child->AddParent(this);
    if (!child->IsVolatile()) {
        MarkDirty(true);
    }
}

// Only the first entry that is this very node goes; a second entry for it stays.
void XNode::RemoveChild(XNode* child)
{
    if (!child || !IsContainer()) {
        return;
    }
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i] == child) {
            RemoveChildAt(i);
            return;
        }
    }
}

bool XNode::RemoveChildAt(std::size_t index)
{
    if (!IsContainer() || index >= mChildren.size()) {
        return false;
    }
    // The entry leaves the list before the child is released, so the list never holds a pointer to
    // a deleted node. Entries after it move down by one. An empty slot is removed too, without
    // marking anything dirty.
    XNode* child = mChildren[index];
    mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(index));
    if (child) {
        child->RemoveParent(this);
        const bool isVolatile = child->IsVolatile();
        Release(child);
        if (!isVolatile) {
            MarkDirty(true);
        }
    }
    return true;
}

void XNode::SetArrayItem(std::size_t index, XNode* node)
{
    if (GetType() != TypeArray || !node) {
        return;
    }
    // The new node is held before the old one is released. Putting a node into the slot it already
    // occupies takes its count from 1 to 2 and back to 1; the other order would delete it midway.
    ++node->mHoldCount;
    node->AddParent(this);
    if (mChildren.size() <= index) {
        // Slots skipped over stay null: setting index 3 in an empty array leaves 0 to 2 empty.
        // Code that walks the children must expect null entries.
        mChildren.resize(index + 1, nullptr);
    }
    if (XNode* old = mChildren[index]) {
        old->RemoveParent(this);
        Release(old);
    }
    mChildren[index] = node;
    if (!node->IsVolatile()) {
        MarkDirty(true);
    }
}

void XNode::SetArrayCount(std::size_t count)
{
    if (GetType() != TypeArray) {
        return;
    }
    if (count > mChildren.size()) {
        // Growth adds only null slots, which the Writer passes over, so the written form is the
        // same and the node is not marked dirty.
        mChildren.resize(count, nullptr);
        return;
    }
    // Shrinks from the end, so that no entry has to move; each child gives up its hold through
    // RemoveChildAt.
    while (mChildren.size() > count) {
        RemoveChildAt(mChildren.size() - 1);
    }
}

// With all set, this is the number of slots, null and volatile ones included, and thus the bound
// for indexes given to GetChild. Without it, only present, non-volatile children count, which may
// be fewer than the indexes in use.
int XNode::CountChildren(bool all) const
{
    if (!IsContainer()) {
        return 0;
    }
    if (all) {
        return static_cast<int>(mChildren.size());
    }
    int count = 0;
    for (const XNode* child : mChildren) {
        if (child && !child->IsVolatile()) {
            ++count;
        }
    }
    return count;
}

XNode* XNode::GetChild(std::size_t index) const
{
    return IsContainer() && index < mChildren.size() ? mChildren[index] : nullptr;
}

// Setting goes up to the containers, clearing goes down through the children. Saving does not
// clear the flag, so a caller that wants a saved tree unmarked has to call this with false.
void XNode::MarkDirty(bool set)
{
    if (set) {
        // Upward through every container holding the node; a node already
        // dirty ends its branch, which also ends any cycle.
        std::vector<XNode*> work{this};
        while (!work.empty()) {
            XNode* node = work.back();
            work.pop_back();
            // Stopping at a dirty node relies on its containers having been marked before, which
            // AddChild and SetArrayItem see to when a node joins. A volatile node stops the climb
            // as well and is not marked itself, so changes below it do not reach the containers
            // above.
            if ((node->mFlags & (FlagDirty | FlagVolatile)) != 0) {
                continue;
            }
            node->mFlags |= FlagDirty;
            work.insert(work.end(), node->mParents.begin(), node->mParents.end());
        }
        return;
    }
    // Downward, on a stack of at most kMaxDepth levels: each level holds a
    // container and the index of its next child.
    mFlags &= ~FlagDirty;
    std::array<std::pair<const XNode*, std::size_t>, kMaxDepth> stack;
    int top = 0;
    stack[0] = {this, 0};
    while (top >= 0) {
        // next refers into the stack entry, so the increment below is remembered, and the walk
        // goes on with the following sibling after a child's subtree is done.
        auto& [container, next] = stack[static_cast<std::size_t>(top)];
        if (next >= container->mChildren.size()) {
            --top;
            continue;
        }
        XNode* child = container->mChildren[next++];
        if (!child) {
            continue;
        }
        child->mFlags &= ~FlagDirty;
        if (child->IsContainer() && !child->mChildren.empty() && top + 1 < kMaxDepth) {
            stack[static_cast<std::size_t>(++top)] = {child, 0};
        }
    }
}

namespace {

// True when the path reaches at most kMaxDepth - 1 levels below its start and
// every index fits: so a lookup that creates nodes never leaves a half-made
// path behind.
bool PathFitsTheLimits(const char* path)
{
    // Counts steps the way Find takes them: "a.b[3]" is three levels, and "a[0]b" is three as
    // well, because text after a bracket begins a new segment even without a dot. A change to the
    // path syntax in Find has to be made here too.
    int levels = 0;
    bool inSegment = false;
    for (const char* p = path; *p; ++p) {
        if (*p == '[') {
            ++levels;
            inSegment = false;
            std::size_t index = 0;
            for (; p[1] >= '0' && p[1] <= '9'; ++p) {
                index = index * 10 + static_cast<std::size_t>(p[1] - '0');
                if (index > static_cast<std::size_t>(INT_MAX)) {
                    return false;
                }
            }
            if (p[1] == ']') {
                ++p;
            }
        } else if (*p == '.') {
            inSegment = false;
        } else if (!inSegment) {
            inSegment = true;
            ++levels;
        }
    }
    return levels < XNode::kMaxDepth;
}

} // namespace

// Walks the path from this node, by name for a segment and by position for a bracket: "a.b[2]" is
// the third entry of b in a. A null or empty path gives the node itself, whatever the flags.
// Without a create flag a missing step gives null and changes nothing; with one, the missing steps
// are made, and nodes in the way may change type.
XNode* XNode::Find(const char* path, int flags)
{
    if (!path || *path == 0) {
        return this;
    }
    const bool create = (flags & (FindCreate | FindCreateVolatile)) != 0;
    const bool makeVolatile = (flags & FindCreateVolatile) != 0;
    if (create && !PathFitsTheLimits(path)) {
        return nullptr;
    }
    XNode* current = this;
    XNode* container = nullptr;
    int depth = 0;
    const char* p = path;
    while (*p) {
        const char* start = p;
        while (*p && *p != '[' && *p != '.') {
            ++p;
        }
        const std::string_view segment(start, static_cast<std::size_t>(p - start));
        if (!segment.empty()) {
            XNode* found = nullptr;
            if (current->IsContainer()) {
                const std::int32_t hash = HashName(segment);
                for (XNode* child : current->mChildren) {
                    if (child && child->NameMatches(segment, hash)) {
                        found = child;
                        break;
                    }
                }
            }
            if (!found) {
                if (!create || depth + 1 >= kMaxDepth) {
                    return nullptr;
                }
                // The node must be a dict to take a named child. SetType does nothing if it is one
                // already, but a number, a string or an array here loses its contents: creating
                // "a.b" where a is 5 discards the 5.
                current->SetType(TypeDict);
                auto* node = new XNode(nullptr, TypeNone);
                node->SetName(segment.data(), segment.size());
                // Only the last named node becomes volatile: for "a.b", a newly made a is ordinary
                // and b is volatile. A trailing dot still counts as the end of the path.
                const bool endsPath = *p == 0 || (*p == '.' && p[1] == 0);
                if (endsPath && makeVolatile) {
                    // Set before AddChild, which looks at the flag to decide whether the container
                    // becomes dirty.
                    node->mFlags |= FlagVolatile;
                }
                current->AddChild(node);
                found = node;
            }
            container = current;
            current = found;
            ++depth;
        }
        if (*p == '[') {
            ++p;
            // Stays 0 when no digits follow, so "[]" means the first entry.
            std::size_t index = 0;
            bool tooLarge = false;
            while (*p >= '0' && *p <= '9') {
                index = index * 10 + static_cast<std::size_t>(*p - '0');
                if (index > static_cast<std::size_t>(INT_MAX)) {
                    tooLarge = true;
                    // Pinned just above the largest index allowed, while the remaining digits are
                    // still consumed; a create then fails on tooLarge instead of making a huge
                    // array.
                    index = static_cast<std::size_t>(INT_MAX) + 1;
                }
                ++p;
            }
            if (*p == ']') {
                ++p;
            }
            XNode* entry = current->GetChild(index);
            if (!entry) {
                if (!create || tooLarge || depth + 1 >= kMaxDepth) {
                    return nullptr;
                }
                const std::uint32_t type = current->GetType();
                // A node with no children to lose turns into an array. A dict that has entries
                // remains a dict, and the bracket then counts its children by position.
                if ((type != TypeDict && type != TypeArray) || (type == TypeDict && current->mChildren.empty())) {
                    current->SetType(TypeArray);
                }
                // The slot exists but is null, as SetArrayItem or SetArrayCount may leave it. It
                // is not filled here, and the lookup gives null.
                if (current->mChildren.size() > index) {
                    return nullptr;
                }
                // Fills up to the wanted index with empty dicts: "[2]" on an empty array makes
                // entries 0, 1 and 2. With the volatile flag all of them are volatile, not just
                // the last.
                while (current->mChildren.size() <= index) {
                    auto* node = new XNode(nullptr, TypeDict);
                    if (makeVolatile) {
                        node->mFlags |= FlagVolatile;
                    }
                    current->AddChild(node);
                }
                entry = current->mChildren[index];
            }
            container = current;
            current = entry;
            ++depth;
            if (*p == '.') {
                ++p;
            }
            continue;
        }
        if (*p == '.') {
            ++p;
        }
    }
    // Takes the node found out of the container it was reached through; other containers keep it.
    // The result is null even on success, because the node may have been deleted with its last
    // hold.
    if ((flags & FindDetach) != 0) {
        if (container) {
            container->RemoveChild(current);
        }
        return nullptr;
    }
    return current;
}

// --- Writer ---

namespace {

// Recursive walk that writes a node and what lies below it. Whether to continue is decided from
// the sink's error alone, so no call has to pass a result back.
class Writer {
public:
    Writer(XNode::Output& output, int flags) : mOutput(output), mFlags(flags) {}

    void WriteNode(const XNode& node, int depth, bool keyed)
    {
        if (mOutput.error != 0 || node.GetType() == XNode::TypeNone) {
            return;
        }
        if (node.IsVolatile() && (mFlags & XNode::WriteVolatile) == 0) {
            return;
        }
        // Tells the sink's owner which node was being written. Once an error is set, WriteNode
        // returns before this line, so no later node takes the place of the one recorded.
        mOutput.node = &node;
        const std::string indent(static_cast<std::size_t>(depth), '\t');
        const std::string attributes = Attributes(node);
        // The key goes on the same line as its value. An entry without a name is written as a bare
        // value, which the reader accepts inside a dict.
        if (keyed && !node.GetName().empty()) {
            mOutput.WritePlain(indent + "<key>");
            mOutput.WriteEscaped(node.GetName());
            mOutput.WritePlain("</key>");
        } else {
            mOutput.WritePlain(indent);
        }
        switch (node.GetType()) {
        case XNode::TypeString:
        case XNode::TypeData: {
            const std::string tag = node.GetType() == XNode::TypeString ? "string" : "data";
            mOutput.WritePlain("<" + tag + attributes + ">");
            mOutput.WriteEscaped(node.GetText());
            mOutput.WritePlain("</" + tag + ">\n");
            break;
        }
        case XNode::TypeInteger:
            mOutput.WritePlain("<integer" + attributes + ">" + std::to_string(node.GetInteger()) + "</integer>\n");
            break;
        case XNode::TypeReal: {
            // Room for any finite float: the largest has 39 digits before the point, and with a
            // sign, the point and 6 decimals that makes 47 characters. to_chars ignores the
            // locale, so 0.5 is "0.500000" everywhere, matching from_chars on the way back.
            char number[64];
            const auto result = std::to_chars(number, number + sizeof number, static_cast<double>(node.GetReal()),
                                              std::chars_format::fixed, 6);
            const std::string text = result.ec == std::errc() ? std::string(number, result.ptr) : "0.000000";
            mOutput.WritePlain("<real" + attributes + ">" + text + "</real>\n");
            break;
        }
        case XNode::TypeBoolean:
            mOutput.WritePlain(std::string("<") + (node.GetBoolean() ? "true" : "false") + attributes + "/>\n");
            break;
        case XNode::TypeDict:
        case XNode::TypeArray: {
            const std::string tag = node.GetType() == XNode::TypeDict ? "dict" : "array";
            // Tested before the depth, so an empty container is still allowed on the deepest
            // level, where one with entries is an error. The reader draws the line at the same
            // place.
            if (!HasWrittenChildren(node)) {
                mOutput.WritePlain("<" + tag + attributes + "/>\n");
                break;
            }
            if (depth + 1 >= XNode::kMaxDepth) {
                if (mOutput.error == 0) {
                    mOutput.error = XNode::ErrorTooDeep;
                }
                return;
            }
            mOutput.WritePlain("<" + tag + attributes + ">\n");
            const bool childKeyed = node.GetType() == XNode::TypeDict;
            for (int i = 0, count = node.CountChildren(true); i < count && mOutput.error == 0; ++i) {
                if (const XNode* child = node.GetChild(static_cast<std::size_t>(i))) {
                    WriteNode(*child, depth + 1, childKeyed);
                }
            }
            mOutput.WritePlain(indent + "</" + tag + ">\n");
            break;
        }
        default:
            break;
        }
    }

private:
    // Whether any entry will be written: a container whose entries are all
    // left out (volatile, or without a type) is written as an empty element,
    // so that what is read back is written the same way again.
    bool HasWrittenChildren(const XNode& node) const
    {
        const bool all = (mFlags & XNode::WriteVolatile) != 0;
        for (int i = 0, count = node.CountChildren(true); i < count; ++i) {
            const XNode* child = node.GetChild(static_cast<std::size_t>(i));
            if (child && child->GetType() != XNode::TypeNone && (all || !child->IsVolatile())) {
                return true;
            }
        }
        return false;
    }

    // The reader takes visible and locked back in, but passes over volatile and dirty, which are
    // written for information only.
    std::string Attributes(const XNode& node) const
    {
        std::string text;
        const std::uint32_t flags = node.GetFlags();
        if (flags & XNode::FlagVisible) {
            text += " visible=\"true\"";
        }
        if (flags & XNode::FlagLocked) {
            text += " locked=\"true\"";
        }
        if (mFlags & XNode::WriteStateAttributes) {
            if (flags & XNode::FlagVolatile) {
                text += " volatile=\"true\"";
            }
            if (flags & XNode::FlagDirty) {
                text += " dirty=\"true\"";
            }
        }
        return text;
    }

    XNode::Output& mOutput;
    int mFlags;
};

} // namespace

// A document gets header and trailer, and its root is written without a key. A fragment is the
// bare node, with its key if it has a name. The sink should be a new one for each run, since an
// error left in it suppresses all output.
int XNode::Write(Output& output, int flags) const
{
    output.flags = static_cast<std::uint16_t>(flags);
    try {
        const bool document = (flags & WriteDocument) != 0;
        if (document) {
            output.WritePlain(kHeader);
        }
        Writer(output, flags).WriteNode(*this, 0, !document);
        if (document) {
            output.WritePlain(kTrailer);
        }
    } catch (const std::bad_alloc&) {
        // An earlier error is kept, being nearer to the cause than the failed allocation.
        if (output.error == 0) {
            output.error = ENOMEM;
        }
    }
    return output.error;
}

int XNode::SaveToFile(const char* path, int flags) const
{
    if (!path || *path == 0) {
        return ErrorWriteFailed;
    }
    // The entire text is built in memory first, so a tree that cannot be written is reported
    // before the file at path is touched.
    OutputText text(true);
    const int error = Write(text, flags | WriteDocument);
    if (error != 0) {
        return error;
    }
    if (ZEK::Platform::ReplaceFile(path, text.GetText().data(), text.GetText().size(),
                                   ZEK::Platform::FileAccess::OwnerOnly)) {
        return 0;
    }
    // The system's reason, so that a message can name it.
    return errno != 0 ? errno : ErrorWriteFailed;
}

// --- Reader ---

struct XNodeReader {
    // State of one parse. pending holds the node being filled on each level, and ignored tells
    // whether text on that level is dropped. For <key>a</key><integer>5</integer> the key makes a
    // node without a type, "a" becomes its name, the integer element gives the same node its type,
    // 5 becomes its value, and the closing tag empties the slot for the next entry.
    XML_Parser parser = nullptr;
    bool failed = false;
    std::string reason;
    long failedLine = 0;
    // Set with the first node made. Every later node hangs below it from its creation, so deleting
    // root frees the whole tree after a failure.
    XNode* root = nullptr;
    // 0 to kMaxDepth; no node is ever made at kMaxDepth.
    int depth = 0;
    // One slot more than there are levels: a dict on the deepest level still raises depth to
    // kMaxDepth and clears the slot there, even though no node may follow.
    std::array<XNode*, XNode::kMaxDepth + 1> pending{};
    std::array<bool, XNode::kMaxDepth + 1> ignored{};
    // Text of the current element, handed to its node at the next element
    // boundary, so that text arriving in pieces is taken whole.
    std::string text;

    void Fail(std::string why)
    {
        // Keeps the first reason and its line. Expat may still make some callbacks after being
        // stopped, so Start, End and Characters also look at failed before they act.
        if (failed) {
            return;
        }
        failed = true;
        reason = std::move(why);
        failedLine = static_cast<long>(XML_GetCurrentLineNumber(parser));
        XML_StopParser(parser, XML_FALSE);
    }

    void Flush()
    {
        if (text.empty()) {
            return;
        }
        XNode* node = pending[static_cast<std::size_t>(depth)];
        if (node && !ignored[static_cast<std::size_t>(depth)]) {
            // A node that has no type yet is still at its key, so the text is its name; after
            // that, it is the value.
            if (node->GetType() != XNode::TypeNone) {
                node->SetValueFromText(text.data(), text.size());
                // A string can receive several runs of text, each within the limit checked in
                // Characters, so the sum has to be checked as well.
                if (node->mText.size() > XNode::kMaxPiece) {
                    Fail("a text longer than 16383 bytes");
                }
            } else {
                node->SetName(text.data(), text.size());
            }
        }
        text.clear();
    }

    void Start(const char* name, const char** attributes)
    {
        // Text gathered so far belongs to the state before this element, so it is handed over
        // before type, depth or ignored change.
        Flush();
        if (failed) {
            return;
        }
        const auto level = static_cast<std::size_t>(depth);
        XNode* node = pending[level];
        // An empty slot means a new entry begins. After a key the slot is still filled, and the
        // value element goes on with that node. The outermost plist element also makes a node, and
        // the value inside it then gives that node its type.
        if (!node) {
            if (depth >= XNode::kMaxDepth) {
                Fail("nesting deeper than 64 levels");
                return;
            }
            XNode* parent = depth > 0 ? pending[level - 1] : nullptr;
            if (depth == 0 && root) {
                Fail("more than one top-level value");
                return;
            }
            if (depth > 0 && (!parent || !parent->IsContainer())) {
                Fail("an element outside any dict or array");
                return;
            }
            node = new XNode(parent, XNode::TypeNone);
            if (!root) {
                root = node;
            }
            pending[level] = node;
            ignored[level] = true;
        }
        for (const char** attribute = attributes; attribute && attribute[0]; attribute += 2) {
            const bool on = EqualsNoCase(attribute[1], "true");
            if (EqualsNoCase(attribute[0], "visible")) {
                node->SetFlag(XNode::FlagVisible, on);
            } else if (EqualsNoCase(attribute[0], "locked")) {
                node->SetFlag(XNode::FlagLocked, on);
            }
        }
        if (EqualsNoCase(name, "key")) {
            ignored[level] = false;
        } else if (EqualsNoCase(name, "dict") || EqualsNoCase(name, "array")) {
            node->SetType(EqualsNoCase(name, "dict") ? XNode::TypeDict : XNode::TypeArray);
            // Children go one level down; their slot is emptied so that the first one makes its
            // own node instead of continuing an old one.
            ++depth;
            pending[level + 1] = nullptr;
            ignored[level + 1] = true;
        } else if (EqualsNoCase(name, "integer") || EqualsNoCase(name, "real") || EqualsNoCase(name, "string") ||
                   EqualsNoCase(name, "data")) {
            node->SetType(EqualsNoCase(name, "integer")  ? XNode::TypeInteger
                          : EqualsNoCase(name, "real")   ? XNode::TypeReal
                          : EqualsNoCase(name, "string") ? XNode::TypeString
                                                         : XNode::TypeData);
            ignored[level] = false;
        } else if (EqualsNoCase(name, "true") || EqualsNoCase(name, "false")) {
            node->SetType(XNode::TypeBoolean);
            node->mBoolean = EqualsNoCase(name, "true");
        }
    }

    void End(const char* name)
    {
        Flush();
        if (failed) {
            return;
        }
        // Closing a container returns to the level of the container's own node. With plist around
        // a dict, the dict's end brings depth back to 0, so the end of plist leaves it there.
        if ((EqualsNoCase(name, "plist") || EqualsNoCase(name, "dict") || EqualsNoCase(name, "array")) && depth > 0) {
            pending[static_cast<std::size_t>(depth)] = nullptr;
            --depth;
        }
        const auto level = static_cast<std::size_t>(depth);
        ignored[level] = true;
        // A typed node is complete, and its slot is freed for the next entry. One without a type
        // has only had its key and waits for its value.
        if (pending[level] && pending[level]->GetType() != XNode::TypeNone) {
            pending[level] = nullptr;
        }
    }

    void Characters(const char* data, int length)
    {
        const auto level = static_cast<std::size_t>(depth);
        if (failed || length <= 0 || !pending[level] || ignored[level]) {
            return;
        }
        // Checked before appending, so the buffer never outgrows the limit however many pieces
        // Expat delivers.
        if (text.size() + static_cast<std::size_t>(length) > XNode::kMaxPiece) {
            Fail("a text longer than 16383 bytes");
            return;
        }
        text.append(data, static_cast<std::size_t>(length));
    }

    // Expat is C: no exception may pass through it.
    template <class F>
    static void Guarded(void* userData, F&& step)
    {
        auto& reader = *static_cast<XNodeReader*>(userData);
        try {
            step(reader);
        } catch (const std::exception&) {
            reader.Fail("out of memory");
        }
    }

    static void XMLCALL OnStart(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        Guarded(userData, [&](XNodeReader& reader) { reader.Start(name, attributes); });
    }
    static void XMLCALL OnEnd(void* userData, const XML_Char* name)
    {
        Guarded(userData, [&](XNodeReader& reader) { reader.End(name); });
    }
    static void XMLCALL OnCharacters(void* userData, const XML_Char* data, int length)
    {
        Guarded(userData, [&](XNodeReader& reader) { reader.Characters(data, length); });
    }
    // Property lists declare no entities and carry no internal DTD subset: a
    // document that does is refused before anything can expand or name an
    // outside resource.
    static void XMLCALL OnEntityDeclaration(void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<XNodeReader*>(userData)->Fail("entity declarations are not accepted");
    }
    static void XMLCALL OnDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int hasInternalSubset)
    {
        // An external identifier alone is accepted, as in the header this code writes; the DTD it
        // names is not loaded.
        if (hasInternalSubset) {
            static_cast<XNodeReader*>(userData)->Fail("an internal DTD subset is not accepted");
        }
    }
};

namespace {

// Counts nothing, keeps nothing: the writer run over a loaded tree to prove
// that every piece of it can be written back.
class NullOutput : public XNode::Output {
public:
    int Write(const void*, std::size_t) override { return 0; }
};

// Common way out for a refused text: frees the partial tree, logs the reason, leaves a message in
// errorNode if there is one, and returns null so that callers can return the result directly. root
// may be null, and no container may hold it.
XNode* Refuse(XNode* root, const char* source, long line, const std::string& reason, XNode* errorNode)
{
    delete root;
    Report(source, line, reason);
    if (errorNode) {
        const std::string message = "XML Load Error \"" + reason + "\" line " + std::to_string(line);
        errorNode->SetString(message.c_str());
    }
    return nullptr;
}

} // namespace

// Returns a tree that the caller owns and that is not dirty, or null. A length of 0 means a
// terminated text. errorNode is written to only when the text is refused, not when memory runs out
// or the parser cannot be created.
XNode* XNode::LoadFromBuffer(const char* text, std::size_t length, const char* source, XNode* errorNode)
{
    if (!text) {
        return nullptr;
    }
    if (length == 0) {
        length = std::strlen(text);
    }
    try {
        // XML_Parse takes its length as an int, so a longer text must be turned away before the
        // cast.
        if (length > static_cast<std::size_t>(INT_MAX)) {
            return Refuse(nullptr, source, 0, "the text is too long", errorNode);
        }
        const XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) {
            return nullptr;
        }
        XNodeReader reader;
        reader.parser = parser;
        reader.ignored.fill(true);
        XML_SetUserData(parser, &reader);
        XML_SetElementHandler(parser, &XNodeReader::OnStart, &XNodeReader::OnEnd);
        XML_SetCharacterDataHandler(parser, &XNodeReader::OnCharacters);
        XML_SetEntityDeclHandler(parser, &XNodeReader::OnEntityDeclaration);
        XML_SetStartDoctypeDeclHandler(parser, &XNodeReader::OnDoctype);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        const XML_Status status = XML_Parse(parser, text, static_cast<int>(length), XML_TRUE);
        std::string reason;
        long line = 0;
        // The reader's own reason goes first: after XML_StopParser Expat only reports that parsing
        // was aborted, which says nothing about the cause.
        if (reader.failed) {
            reason = reader.reason;
            line = reader.failedLine;
        } else if (status != XML_STATUS_OK) {
            reason = XML_ErrorString(XML_GetErrorCode(parser));
            line = static_cast<long>(XML_GetCurrentLineNumber(parser));
        } else {
            line = static_cast<long>(XML_GetCurrentLineNumber(parser));
        }
        XML_ParserFree(parser);
        if (!reason.empty()) {
            return Refuse(reader.root, source, line, reason, errorNode);
        }
        if (!reader.root) {
            return Refuse(nullptr, source, line, "no element found", errorNode);
        }
        // Text within the limit when read may exceed it once escaped: 5000 ampersands pass the
        // reader but need 25000 bytes. Such a tree is refused now rather than at the next save.
        // Volatile nodes are included so that no part escapes the check.
        NullOutput check;
        switch (reader.root->Write(check, WriteVolatile)) {
        case 0:
            break;
        case ErrorPieceTooLong:
            return Refuse(reader.root, source, line, "a text longer than 16383 bytes", errorNode);
        case ErrorTooDeep:
            return Refuse(reader.root, source, line, "nesting deeper than 64 levels", errorNode);
        default:
            return Refuse(reader.root, source, line, "a text that cannot be written back", errorNode);
        }
        // Building the tree marked its nodes as changed; from here on the flag means a change
        // since loading.
        reader.root->MarkDirty(false);
        return reader.root;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A file that is too large is reported through errorNode, while one that cannot be read gives null
// with errorNode untouched, so a caller can tell the two apart.
XNode* XNode::LoadFromFile(const char* path, XNode* errorNode)
{
    if (!path) {
        return nullptr;
    }
    std::string bytes;
    std::string problem;
    try {
        switch (ZEK::Platform::ReadSmallFile(path, kMaxFileSize, bytes, problem)) {
        case ZEK::Platform::SmallFile::Read:
            break;
        case ZEK::Platform::SmallFile::TooLarge:
            return Refuse(nullptr, path, 0, "the file is larger than 4 MiB", errorNode);
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // An empty file passes a length of 0, which LoadFromBuffer measures again; c_str() provides
    // the terminator for that, and the parse then fails for want of an element.
    return LoadFromBuffer(bytes.c_str(), bytes.size(), path, errorNode);
}
