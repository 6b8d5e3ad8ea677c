// The settings files: XML property lists kept open as node trees (XNode) and
// read and written by key. A file is read whole when it is opened and written
// back whole, only when changed, when it is saved or closed; nothing touches
// the disk in between.
//
// A file's root dict holds the key Application (the application name, set when
// the file is first made) and a dict named by the section ("1.0.0" becomes
// "1_0_0") that holds the keys. Keys are paths below that dict: "." goes one
// dict deeper and "[n]" names an array entry; names match without regard to
// ASCII case.
//
// Results are plain integers: 0 success, 1 from OpenFile for a file that was
// already open, -1 for a failed operation on an open file, -3 for a handle
// that names no open file.
//
// A file whose text is no settings file (malformed, truncated, too deep,
// declaring entities, or whose top-level value is no dict) opens as a new
// file, with a message on the debug output. A file that is there but cannot
// be read (a symbolic link, which is never followed, no regular file,
// unreadable, or larger than XNode::kMaxFileSize) opens as a new file too,
// but is left as it is: it is never written, and the message says so once,
// when it is opened. Files are written for their owner only (0600). The
// manager has no locks: it is used on the UI thread only.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <memory>

namespace ZEK {

// Names one open file; 0 names none. Handles are only compared for equality
// and are not reused while the manager lives.
using IniFileHandle = std::uint32_t;

class IIniFileManager {
public:
    // Does nothing; 0.
    virtual int Initialize(const WString& text) = 0;
    // Every open file, from the last opened to the first, is written when
    // changed and closed. 0, or -1 when a changed file could not be written
    // (it is closed all the same); a file left alone is not written and does
    // not count as a failure.
    virtual int SaveAndCloseAll() = 0;
    // Opens the file at path, or finds it when it is open already (1; the
    // other arguments are then not used). A missing or unusable file starts
    // as "<dict><key>Application</key><string>name</string></dict>" with the
    // application name inserted as it stands; -1 when that is no well-formed
    // XML. handle is 0 unless the result is 0 or 1.
    virtual int OpenFile(const WString& path, const WString& section, const WString& applicationName,
                         IniFileHandle* handle) = 0;
    // Writes the file when changed (then it is unchanged). -1 when the write
    // fails or the file is left alone: the file stays changed and the old
    // file on the disk as it was.
    virtual int SaveFile(IniFileHandle handle) = 0;
    // True when the key exists; false also for an unknown handle.
    virtual bool KeyExists(IniFileHandle handle, const WString& key) = 0;
    // Saves first when save is set, then closes the file whatever the save
    // gave; the save's result, or 0.
    virtual int CloseFile(IniFileHandle handle, bool save) = 0;
    // value is first the default; a boolean gives 0 or 1, an integer its
    // value, a real its value truncated toward zero (saturated), any other
    // found node 0; a missing key leaves the default.
    virtual int GetInt(IniFileHandle handle, const WString& key, std::int32_t defaultValue, std::int32_t* value) = 0;
    // The key (made when missing) becomes an integer.
    virtual int SetInt(IniFileHandle handle, const WString& key, std::int32_t value) = 0;
    // text is first the default; a found string or data node gives its text,
    // any other found node the empty text.
    virtual int GetString(IniFileHandle handle, const WString& key, const WString& defaultText, WString* text) = 0;
    // The key (made when missing) becomes a string. -1 for text that a
    // settings file cannot hold (control characters, unpaired surrogates, or
    // more than 16383 bytes once escaped).
    virtual int SetString(IniFileHandle handle, const WString& key, const WString& text) = 0;
    // count is first 0; -1 for a missing key; the entries of a dict or array
    // (empty ones included), 0 for another type.
    virtual int GetChildCount(IniFileHandle handle, const WString& key, std::int32_t* count) = 0;
    // name is first empty; the name of entry index of a dict or array. -1 for
    // a missing key, another type, an index out of range or an empty entry.
    virtual int GetChildName(IniFileHandle handle, const WString& key, std::int32_t index, WString* name) = 0;
    // count is first 0; -1 unless the key is an array.
    virtual int GetArrayCount(IniFileHandle handle, const WString& key, std::int32_t* count) = 0;
    // The key (made when missing) becomes an array of count entries: entries
    // are removed from the end or empty strings added. -1 for a negative count.
    virtual int SetArrayCount(IniFileHandle handle, const WString& key, std::int32_t count) = 0;
    // text is first empty; -1 unless the key is an array with an entry at
    // index; the entry's text (string or data; empty for another type).
    virtual int GetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, WString* text) = 0;
    // The key (made when missing) becomes an array, grown through
    // SetArrayCount to index + 1 entries when shorter; entry index becomes a
    // string. -1 for a negative index or text as for SetString.
    virtual int SetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, const WString& text) = 0;
    // Removes entry index of an array (later entries move up); -1 unless the
    // key is an array and the index lies within it.
    virtual int RemoveArrayItem(IniFileHandle handle, const WString& key, std::int32_t index) = 0;

protected:
    ~IIniFileManager() = default;
};

// The settings files over property-list trees.
class CIniFileManagerProxy : public IIniFileManager {
public:
    CIniFileManagerProxy();
    CIniFileManagerProxy(const CIniFileManagerProxy&) = delete;
    CIniFileManagerProxy& operator=(const CIniFileManagerProxy&) = delete;

    int Initialize(const WString& text) override;
    int SaveAndCloseAll() override;
    int OpenFile(const WString& path, const WString& section, const WString& applicationName,
                 IniFileHandle* handle) override;
    int SaveFile(IniFileHandle handle) override;
    bool KeyExists(IniFileHandle handle, const WString& key) override;
    int CloseFile(IniFileHandle handle, bool save) override;
    int GetInt(IniFileHandle handle, const WString& key, std::int32_t defaultValue, std::int32_t* value) override;
    int SetInt(IniFileHandle handle, const WString& key, std::int32_t value) override;
    int GetString(IniFileHandle handle, const WString& key, const WString& defaultText, WString* text) override;
    int SetString(IniFileHandle handle, const WString& key, const WString& text) override;
    int GetChildCount(IniFileHandle handle, const WString& key, std::int32_t* count) override;
    int GetChildName(IniFileHandle handle, const WString& key, std::int32_t index, WString* name) override;
    int GetArrayCount(IniFileHandle handle, const WString& key, std::int32_t* count) override;
    int SetArrayCount(IniFileHandle handle, const WString& key, std::int32_t count) override;
    int GetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, WString* text) override;
    int SetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, const WString& text) override;
    int RemoveArrayItem(IniFileHandle handle, const WString& key, std::int32_t index) override;

    // Frees every file still open without writing it (the owner saves first).
    virtual ~CIniFileManagerProxy();

    struct MemberData;

private:
    std::unique_ptr<MemberData> mData;
};

// The shared front of the settings files: every operation is passed to the
// manager it made.
class LIniFileManager : public IIniFileManager, public virtual LRefCountedObject {
public:
    LIniFileManager();
    ~LIniFileManager() override;
    LIniFileManager(const LIniFileManager&) = delete;
    LIniFileManager& operator=(const LIniFileManager&) = delete;

    int Initialize(const WString& text) override;
    int SaveAndCloseAll() override;
    int OpenFile(const WString& path, const WString& section, const WString& applicationName,
                 IniFileHandle* handle) override;
    int SaveFile(IniFileHandle handle) override;
    bool KeyExists(IniFileHandle handle, const WString& key) override;
    int CloseFile(IniFileHandle handle, bool save) override;
    int GetInt(IniFileHandle handle, const WString& key, std::int32_t defaultValue, std::int32_t* value) override;
    int SetInt(IniFileHandle handle, const WString& key, std::int32_t value) override;
    int GetString(IniFileHandle handle, const WString& key, const WString& defaultText, WString* text) override;
    int SetString(IniFileHandle handle, const WString& key, const WString& text) override;
    int GetChildCount(IniFileHandle handle, const WString& key, std::int32_t* count) override;
    int GetChildName(IniFileHandle handle, const WString& key, std::int32_t index, WString* name) override;
    int GetArrayCount(IniFileHandle handle, const WString& key, std::int32_t* count) override;
    int SetArrayCount(IniFileHandle handle, const WString& key, std::int32_t count) override;
    int GetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, WString* text) override;
    int SetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, const WString& text) override;
    int RemoveArrayItem(IniFileHandle handle, const WString& key, std::int32_t index) override;

private:
    CIniFileManagerProxy* mProxy;
};

} // namespace ZEK
