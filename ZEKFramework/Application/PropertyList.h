// XNode: a small tree of typed nodes with a writer and a reader for XML
// property lists (version 1.0, UTF-8). It is the storage under the settings
// files: one tree per open file, values found by dotted key paths.
//
// A node has a type (none, string, boolean, integer, real, dict, array,
// data), an optional name (its key in a dict), flags and a value. Containers
// hold their children by a hold count: a child is destroyed when the last
// container lets go of it. A root (hold count 0) belongs to whoever built or
// loaded it and is deleted by that owner.
//
// Limits: a tree holds at most 64 levels of nesting, the root counting as the
// first, and one formatted piece of output (an element line, an escaped name,
// an escaped string or data text) holds at most 16383 bytes. The reader
// refuses a document beyond them, the writer stops with an error instead of
// writing past them, and path lookup creates no node beyond the depth limit.
//
// Not thread-safe: a tree belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XNode {
public:
    enum Type : std::uint32_t {
        TypeNone = 0,
        TypeString = 1,
        TypeBoolean = 2,
        TypeInteger = 3,
        TypeReal = 4,
        TypeDict = 5,
        TypeArray = 6,
        TypeData = 7,
    };

    // Flag bits: bits 0 to 3 hold the type.
    static constexpr std::uint32_t FlagTypeMask = 0x0F;
    // The value or the children changed since the last load.
    static constexpr std::uint32_t FlagDirty = 0x10;
    // Left out when writing; adding or removing it leaves its container clean.
    static constexpr std::uint32_t FlagVolatile = 0x20;
    // Read from and written to the XML as attributes only.
    static constexpr std::uint32_t FlagVisible = 0x40;
    static constexpr std::uint32_t FlagLocked = 0x80;

    // Find flags: create what is missing; create it volatile; detach the
    // found node from its container.
    static constexpr int FindCreate = 1;
    static constexpr int FindCreateVolatile = 2;
    static constexpr int FindDetach = 4;

    // Write flags: document header and trailer; volatile and dirty
    // attributes; volatile nodes included.
    static constexpr int WriteDocument = 1;
    static constexpr int WriteStateAttributes = 2;
    static constexpr int WriteVolatile = 4;

    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxPiece = 16383;
    // LoadFromFile refuses larger files: a settings file is a few kilobytes,
    // and a hostile one must not make the reader build millions of nodes.
    static constexpr std::int64_t kMaxFileSize = 4 * 1024 * 1024;

    // Writer error codes (the sink's own codes are passed on unchanged).
    // A piece longer than kMaxPiece bytes:
    static constexpr int ErrorPieceTooLong = 7; // E2BIG
    // A node deeper than kMaxDepth levels:
    static constexpr int ErrorTooDeep = 40; // ELOOP
    // A name or text that is not UTF-8 made of characters XML 1.0 carries:
    static constexpr int ErrorNotXmlText = 84; // EILSEQ
    // SaveToFile: the file could not be written (the old one is left as it
    // was) for no reason the system gave; otherwise SaveToFile returns the
    // system's error number (errno).
    static constexpr int ErrorWriteFailed = 5; // EIO

    // True when text can be written as a name or string value: UTF-8 made of
    // characters XML 1.0 carries, at most kMaxPiece bytes once escaped.
    static bool IsWritableText(std::string_view text);

    // The writer's sink. Write takes bytes and returns 0, or an error code
    // that ends the writing.
    class Output {
    public:
        virtual ~Output() = default;
        virtual int Write(const void* data, std::size_t length) = 0;

        // A plain piece: refused (ErrorPieceTooLong) when longer than kMaxPiece.
        int WritePlain(std::string_view piece);
        // A name or text with " & ' < > escaped (and a carriage return written
        // as a character reference, so that it survives reading back); refused
        // when its escaped form is longer than kMaxPiece or it is not XML text.
        int WriteEscaped(std::string_view text);

        std::uint16_t flags = 0;
        const XNode* node = nullptr;
        std::int32_t error = 0;
    };

    // A sink that collects the text in memory; with crlf every line feed is
    // stored as carriage return and line feed.
    class OutputText : public Output {
    public:
        explicit OutputText(bool crlf = false) : mCrLf(crlf) {}
        int Write(const void* data, std::size_t length) override;
        const std::string& GetText() const { return mText; }

    private:
        std::string mText;
        bool mCrLf;
    };

    // A node of the type; added to the parent when that is a dict or array.
    XNode(XNode* parent, std::uint32_t type);
    // Frees the name and the value (releasing the children). Delete only a
    // node that no container holds.
    ~XNode();
    XNode(const XNode&) = delete;
    XNode& operator=(const XNode&) = delete;

    std::uint32_t GetType() const { return mFlags & FlagTypeMask; }
    std::uint32_t GetFlags() const { return mFlags; }
    bool IsDirty() const { return (mFlags & FlagDirty) != 0; }
    bool IsVolatile() const { return (mFlags & FlagVolatile) != 0; }
    // Sets or clears FlagVolatile, FlagVisible or FlagLocked (other bits are ignored).
    void SetFlag(std::uint32_t flag, bool on);
    int GetHoldCount() const { return mHoldCount; }
    int GetParentCount() const { return static_cast<int>(mParents.size()); }

    // The name (empty when it has none) and its hash.
    const std::string& GetName() const { return mName; }
    std::int32_t GetNameHash() const { return mNameHash; }
    // The hash names are matched by: ASCII letters count without case.
    static std::int32_t HashName(std::string_view name);
    // True when the node's name matches name (hash, length, bytes OR 0x20).
    bool NameMatches(std::string_view name, std::int32_t hash) const;

    // Values by type; 0 or false for another type.
    bool GetBoolean() const { return GetType() == TypeBoolean && mBoolean; }
    std::int32_t GetInteger() const { return GetType() == TypeInteger ? mInteger : 0; }
    float GetReal() const { return GetType() == TypeReal ? mReal : 0.0f; }
    // The text of a string or data node; "" for an empty value or another type.
    const char* GetText() const;

    // 0 when the node already has the type; otherwise clears the value, sets
    // the type and returns 1.
    int SetType(std::uint32_t type);
    // Frees the text or releases every child; type none, no value.
    void ClearValue();
    // length 0: up to the terminator. An empty text removes the name.
    void SetName(const char* text, std::size_t length = 0);
    // Clears the value, makes the node a string and appends the text.
    void SetString(const char* text);
    // An integer node with this value stays as it is (and clean); otherwise the
    // node becomes an integer with the value and is marked dirty.
    void SetInteger(std::int32_t value);
    // Sets the value from text by the current type: string appends; boolean
    // is true when the text starts with "true" in any case; integer reads a
    // C number (decimal, 0x hexadecimal, 0 octal), saturated to 32 bits; real
    // reads a decimal number; data replaces its text; other types ignore it.
    // Always marks the node dirty. length 0: up to the terminator.
    void SetValueFromText(const char* text, std::size_t length = 0);

    // Dict and array operations (ignored for other types).
    void AddChild(XNode* child);
    // Removes the first entry equal to child; destroys the child when no
    // container holds it any more.
    void RemoveChild(XNode* child);
    // Removes the entry at index (later entries move up), releasing it.
    // False for an index out of range or a node that is no container.
    bool RemoveChildAt(std::size_t index);
    // Arrays only: stores node at index, growing the array with empty entries.
    void SetArrayItem(std::size_t index, XNode* node);
    // Arrays only: grows with empty entries or removes entries from the end.
    void SetArrayCount(std::size_t count);
    // all: every entry; otherwise the present, non-volatile ones.
    int CountChildren(bool all) const;
    // The entry at index, or null.
    XNode* GetChild(std::size_t index) const;

    // true: marks this node and every container above it dirty (stopping at
    // nodes already dirty; volatile nodes stay clean). false: clears the flag
    // of this node and of every node below it (up to the depth limit).
    void MarkDirty(bool set);

    // Path lookup: segments separated by "." (dict keys), each optionally
    // followed by "[n]" (array entry n). Empty path: this node. With
    // FindCreate or FindCreateVolatile missing nodes are made (null when the
    // path would reach deeper than the depth limit below this node); with
    // FindDetach the found node is removed from its container and the result
    // is null.
    XNode* Find(const char* path, int flags = 0);

    // Writes the node and everything below it as XML; the output's error code.
    int Write(Output& output, int flags) const;
    // Writes the tree as a property-list document (WriteDocument is added)
    // with carriage return and line feed line ends to a temporary file beside
    // path, flushed to the disk and renamed into place: the old file stays as
    // it was unless the whole new one is there. The file is its owner's only
    // (0600): settings may be private. 0, or an error code.
    int SaveToFile(const char* path, int flags) const;

    // Parses XML text into a new tree, or null: a document that is not
    // well-formed, declares entities or an internal DTD subset, nests deeper
    // than the depth limit, holds a piece longer than the piece limit or has
    // more than one top-level value. A refusal puts "source:line: reason" on
    // the debug output and, with an error node, makes that node the string
    // "XML Load Error \"reason\" line N". length 0: up to the terminator.
    static XNode* LoadFromBuffer(const char* text, std::size_t length, const char* source, XNode* errorNode);
    // Reads the whole file and parses it (the path naming it in messages).
    // Null without a message for a missing or unreadable file, a symbolic
    // link (never followed) or one that is no regular file; null with a
    // message for one above kMaxFileSize.
    static XNode* LoadFromFile(const char* path, XNode* errorNode);

private:
    friend struct XNodeReader;

    void AddParent(XNode* parent) { mParents.push_back(parent); }
    void RemoveParent(XNode* parent);
    // Drops one hold; deletes the node at 0.
    static void Release(XNode* node);
    bool IsContainer() const { return GetType() == TypeDict || GetType() == TypeArray; }

    std::int32_t mHoldCount = 0;
    std::vector<XNode*> mParents;
    std::uint32_t mFlags = 0;
    std::string mName;
    std::int32_t mNameHash = 0;
    union {
        bool mBoolean;
        std::int32_t mInteger;
        float mReal;
    };
    // String and data text.
    std::string mText;
    // Dict and array entries; array entries may be null.
    std::vector<XNode*> mChildren;
};
