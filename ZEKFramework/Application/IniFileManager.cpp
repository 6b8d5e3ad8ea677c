/*
 * Serves settings by key from property-list files that are held in memory as node trees. Calls
 * enter through LIniFileManager and go on to CIniFileManagerProxy, whose MemberData holds the list
 * of open files. OpenFile comes first, as it loads the tree and hands out the handle that the
 * other keyed calls need. Getters look a node up with FindKey, while setters go through MakeKey
 * and mark the file changed. That mark decides whether Save writes anything, and destroying the
 * manager writes nothing, so changes must be saved or closed with saving before then.
 */
#include "ZEKFramework/Application/IniFileManager.h"

#include "Platform/File.h"
#include "ZEKFramework/Application/PropertyList.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <cerrno>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK {

namespace {

constexpr int kAlreadyOpen = 1;
constexpr int kFailed = -1;
constexpr int kUnknownHandle = -3;

// Runs an operation of the manager; an exception (memory) fails it.
template <class F>
int Guarded(F&& operation)
{
    // The result of the operation is passed through as it is. Only exceptions derived from
    // std::exception are turned into a result, and what the operation did to the tree before the
    // throw is not undone.
    try {
        return operation();
    } catch (const std::exception&) {
        return kFailed;
    }
}

} // namespace

struct CIniFileManagerProxy::MemberData {
    struct IniFileInfo {
        // Stays 0 until OpenFile has a usable tree; a file in the list has a number other than 0.
        IniFileHandle handle = 0;
        // The file path in UTF-8.
        std::string path;
        // The section name with "." replaced by "_", then ".".
        std::string keyPrefix;
        // Owns the whole tree. It is never null for a file in the list, as OpenFile gives up
        // before adding one without a tree, so the key lookups use it unchecked. Nodes from
        // FindKey and MakeKey point into it and must not outlive the file.
        std::unique_ptr<XNode> root;
        // Set by the setters and cleared only by a successful write. OpenFile does not set it, so
        // a missing file that is opened and closed without a setter call is not created on the
        // disk.
        bool changed = false;
        // Something is at the path that cannot be read as a settings file
        // (a link, no regular file, unreadable, too large): it is never
        // written over.
        bool leftAlone = false;
    };

    // Lets SetArrayString, whose work runs on MemberData, call back into the manager's own
    // interface.
    CIniFileManagerProxy* proxy = nullptr;
    // In opening order.
    std::vector<std::unique_ptr<IniFileInfo>> files;
    IniFileHandle nextHandle = 1;

    // The returned pointer is borrowed and is good until the file is closed. Handle 0 is refused
    // here, so a handle variable that OpenFile set to 0 on failure finds nothing.
    IniFileInfo* FindFile(IniFileHandle handle) const
    {
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if ((*it)->handle == handle && handle != 0) {
                return it->get();
            }
        }
        return nullptr;
    }

    // Runs operation on the open file of handle: kUnknownHandle when none is
    // open under it, kFailed when the operation throws.
    template <class F>
    int WithFile(IniFileHandle handle, F&& operation) const
    {
        IniFileInfo* file = FindFile(handle);
        if (!file) {
            return kUnknownHandle;
        }
        // The operation must not return kUnknownHandle itself, or callers could not tell its
        // result from a missing file.
        return Guarded([&] { return operation(*file); });
    }

    // The node of a key, without creating anything.
    static XNode* FindKey(IniFileInfo& file, const WString& key)
    {
        const std::string path = file.keyPrefix + ToUtf8(key);
        return file.root->Find(path.c_str(), 0);
    }

    // The node of a key, creating what is missing; null for a key that a
    // settings file cannot hold or that reaches too deep.
    static XNode* MakeKey(IniFileInfo& file, const WString& key)
    {
        const std::string path = file.keyPrefix + ToUtf8(key);
        // The whole path, section included, is checked before Find may create nodes, so a refused
        // key leaves no half-made branch in the tree.
        if (!XNode::IsWritableText(path)) {
            return nullptr;
        }
        return file.root->Find(path.c_str(), XNode::FindCreate);
    }

    // Writes the file's tree to its path: 0, or an error code.
    static int Write(const IniFileInfo& file)
    {
        // SaveFile, CloseFile and SaveAndCloseAll reach this without Guarded, so a throw during
        // the write is turned into an error code that Save reports like any other.
        try {
            return file.root->SaveToFile(file.path.c_str(), 0);
        } catch (const std::exception&) {
            return XNode::ErrorWriteFailed;
        }
    }

    // Writes a changed file: 0, or -1 (the file stays changed). A file left
    // alone is not written (it was reported when it was opened).
    static int Save(IniFileInfo& file)
    {
        // This test comes first, so a file left alone that nobody changed still saves with 0; only
        // one with changes gives -1 below.
        if (!file.changed) {
            return 0;
        }
        if (file.leftAlone) {
            return kFailed;
        }
        int error = Write(file);
        std::string cause;
        // A missing folder is made, as the one made at start may be gone;
        // one that cannot be made is the cause, not that it is missing.
        const std::size_t slash = file.path.rfind('/');
        // Only a missing folder is worth a second try. For "/a/b/s.xml" the last slash is at 4 and
        // the folder is "/a/b". A bare "s.xml" has no slash, and "/s.xml" has it at 0, where the
        // parent is the root folder, so neither has a folder to make.
        if (error == ENOENT && slash != std::string::npos && slash > 0) {
            // Cleared first, so that the failure read back below comes from making these folders
            // and not from earlier work.
            Platform::ForgetWriteFailure();
            if (Platform::MakePrivateFolders(std::string_view(file.path).substr(0, slash))) {
                // The second result replaces ENOENT: 0 goes on to the success path below, and
                // another error is reported in its own words because cause is still empty.
                error = Write(file);
            } else {
                cause = Platform::DescribeWriteFailure(Platform::GetLastWriteFailure());
            }
        }
        if (error != 0) {
            DebugOutput::Narrow() << file.path << ": the settings could not be written: "
                                  << (cause.empty() ? Platform::DescribeFileError(error) : cause)
                                  << "; the file on the disk is left as it was" << std::endl;
            // The changed mark is kept, so a later SaveFile tries the write again.
            return kFailed;
        }
        file.changed = false;
        return 0;
    }
};

namespace {

// The text of a string or data node; empty for other types.
WString NodeText(const XNode& node)
{
    return FromUtf8(node.GetText());
}

} // namespace

CIniFileManagerProxy::CIniFileManagerProxy() : mData(std::make_unique<MemberData>())
{
    // The manager cannot be copied, so this pointer stays right for as long as mData exists.
    mData->proxy = this;
}

// Defined here, where MemberData is a complete type; the unique_ptr could not destroy it from the
// header, which only declares it.
CIniFileManagerProxy::~CIniFileManagerProxy() = default;

int CIniFileManagerProxy::Initialize(const WString&)
{
    return 0;
}

int CIniFileManagerProxy::SaveAndCloseAll()
{
    int result = 0;
    // Each file leaves the list before it is saved, so the loop ends even when writes fail. With
    // three files of which the second fails, the third is still written and the result stays -1.
    while (!mData->files.empty()) {
        std::unique_ptr<MemberData::IniFileInfo> file = std::move(mData->files.back());
        mData->files.pop_back();
        // Save runs for a file left alone too, but its -1 is dropped by the second test.
        if (MemberData::Save(*file) != 0 && !file->leftAlone) {
            result = kFailed;
        }
    }
    return result;
}

int CIniFileManagerProxy::OpenFile(const WString& path, const WString& section, const WString& applicationName,
                                   IniFileHandle* handle)
{
    // Without a place for the handle the caller could never reach or close the file, so nothing is
    // opened.
    if (!handle) {
        return kFailed;
    }
    *handle = 0;
    return Guarded([&] {
        const std::string narrowPath = ToUtf8(path);
        // Paths are compared byte for byte, so another spelling of the same path opens a separate
        // tree. Openings are not counted: both callers share one handle, and a single CloseFile
        // ends it for both.
        for (auto it = mData->files.rbegin(); it != mData->files.rend(); ++it) {
            if ((*it)->path == narrowPath) {
                *handle = (*it)->handle;
                return kAlreadyOpen;
            }
        }
        auto file = std::make_unique<MemberData::IniFileInfo>();
        file->path = narrowPath;
        std::string prefix = ToUtf8(section);
        // A dot in a key path goes one dict deeper, so a section kept as "1.0.0" would become
        // three nested dicts. With the dots replaced, key "Window.Width" is looked up as
        // "1_0_0.Window.Width".
        for (char& c : prefix) {
            if (c == '.') {
                c = '_';
            }
        }
        file->keyPrefix = prefix + ".";
        std::string bytes;
        std::string problem;
        // Each outcome that gives no tree leaves root null and meets in the fallback below. Text
        // that was read but does not parse does not set leftAlone, so the next save with changes
        // replaces that file.
        switch (Platform::ReadSmallFile(narrowPath, XNode::kMaxFileSize, bytes, problem)) {
        case Platform::SmallFile::Read:
            file->root.reset(XNode::LoadFromBuffer(bytes.c_str(), bytes.size(), narrowPath.c_str(), nullptr));
            break;
        case Platform::SmallFile::Missing:
            break;
        default:
            DebugOutput::Narrow() << narrowPath << ": the settings file " << problem
                                  << "; it is left as it is, and this run's settings are not stored in it" << std::endl;
            file->leftAlone = true;
            break;
        }
        // Keys are looked up by name from the top, which needs a dict there; another type is
        // dropped and replaced by the new tree.
        if (file->root && file->root->GetType() != XNode::TypeDict) {
            DebugOutput::Narrow() << narrowPath << ": not a settings file (its top-level value is no dict)"
                                  << std::endl;
            file->root.reset();
        }
        // The new tree holds no dict for the section yet; MakeKey creates it with the first key
        // that is set.
        if (!file->root) {
            const std::string text =
                "<dict><key>Application</key><string>" + ToUtf8(applicationName) + "</string></dict>";
            file->root.reset(XNode::LoadFromBuffer(text.c_str(), text.size(), narrowPath.c_str(), nullptr));
        }
        // Reached for example with the application name "A<B", which breaks the XML text. The file
        // is dropped before it gets a handle, and the caller's handle stays 0.
        if (!file->root) {
            return kFailed;
        }
        file->handle = mData->nextHandle++;
        // The unsigned counter wraps from 4294967295 to 0, which must be skipped because 0 names
        // no file.
        if (mData->nextHandle == 0) {
            mData->nextHandle = 1;
        }
        *handle = file->handle;
        mData->files.push_back(std::move(file));
        return 0;
    });
}

int CIniFileManagerProxy::SaveFile(IniFileHandle handle)
{
    MemberData::IniFileInfo* file = mData->FindFile(handle);
    if (!file) {
        return kUnknownHandle;
    }
    return MemberData::Save(*file);
}

bool CIniFileManagerProxy::KeyExists(IniFileHandle handle, const WString& key)
{
    // The lookup gives 1 or 0, an unknown handle -3 and an exception -1; comparing with 1 turns
    // all but a found key into false.
    return mData->WithFile(handle,
                           [&](MemberData::IniFileInfo& file) { return MemberData::FindKey(file, key) ? 1 : 0; }) == 1;
}

int CIniFileManagerProxy::CloseFile(IniFileHandle handle, bool save)
{
    MemberData::IniFileInfo* file = mData->FindFile(handle);
    if (!file) {
        return kUnknownHandle;
    }
    // Saving must come before the erase, which frees the file and its tree. Without save, changes
    // since the last write are lost.
    const int result = save ? MemberData::Save(*file) : 0;
    for (auto it = mData->files.begin(); it != mData->files.end(); ++it) {
        if (it->get() == file) {
            mData->files.erase(it);
            break;
        }
    }
    return result;
}

int CIniFileManagerProxy::GetInt(IniFileHandle handle, const WString& key, std::int32_t defaultValue,
                                 std::int32_t* value)
{
    // Written before the handle is looked up, so the caller has a usable value even when the
    // result is -3.
    if (value) {
        *value = defaultValue;
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        // A missing key is a success here; a caller that must tell it from a stored value equal to
        // the default asks KeyExists.
        if (!node || !value) {
            return 0;
        }
        switch (node->GetType()) {
        case XNode::TypeBoolean:
            *value = node->GetBoolean() ? 1 : 0;
            break;
        case XNode::TypeInteger:
            *value = node->GetInteger();
            break;
        case XNode::TypeReal: {
            // Truncated toward zero; values beyond 32 bits saturate, NaN is 0.
            const double real = std::trunc(static_cast<double>(node->GetReal()));
            // NaN is tested first because it fails both range tests and would reach the cast,
            // which is undefined for it and for values out of range. So 2.9 gives 2, -2.9 gives -2
            // and 3000000000.0 gives 2147483647.
            if (std::isnan(real)) {
                *value = 0;
            } else if (real >= 2147483647.0) {
                *value = std::numeric_limits<std::int32_t>::max();
            } else if (real <= -2147483648.0) {
                *value = std::numeric_limits<std::int32_t>::min();
            } else {
                *value = static_cast<std::int32_t>(real);
            }
            break;
        }
        // Text is not parsed: a string node "42" gives 0, neither 42 nor the default.
        default:
            *value = 0;
            break;
        }
        return 0;
    });
}

int CIniFileManagerProxy::SetInt(IniFileHandle handle, const WString& key, std::int32_t value)
{
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        XNode* node = MemberData::MakeKey(file, key);
        if (!node) {
            return kFailed;
        }
        node->SetInteger(value);
        // Set even when the value is the same as before, so the next save writes the file again.
        file.changed = true;
        return 0;
    });
}

int CIniFileManagerProxy::GetString(IniFileHandle handle, const WString& key, const WString& defaultText, WString* text)
{
    if (text) {
        *text = defaultText;
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        if (node && text) {
            *text = NodeText(*node);
        }
        return 0;
    });
}

int CIniFileManagerProxy::SetString(IniFileHandle handle, const WString& key, const WString& text)
{
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const std::string value = ToUtf8(text);
        // Checked before MakeKey, so refused text neither creates the key nor alters an existing
        // one.
        if (!XNode::IsWritableText(value)) {
            return kFailed;
        }
        XNode* node = MemberData::MakeKey(file, key);
        if (!node) {
            return kFailed;
        }
        node->SetString(value.c_str());
        file.changed = true;
        return 0;
    });
}

int CIniFileManagerProxy::GetChildCount(IniFileHandle handle, const WString& key, std::int32_t* count)
{
    if (count) {
        *count = 0;
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        if (!node) {
            return kFailed;
        }
        // Empty entries are counted, so this is the upper bound for indices, though GetChildName
        // can still fail on an index below it.
        if (count) {
            *count = node->CountChildren(true);
        }
        return 0;
    });
}

int CIniFileManagerProxy::GetChildName(IniFileHandle handle, const WString& key, std::int32_t index, WString* name)
{
    if (name) {
        name->Empty();
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        // A negative index must be stopped before the cast to size_t, which would turn -1 into the
        // largest value of that type.
        if (!node || index < 0) {
            return kFailed;
        }
        const XNode* entry = node->GetChild(static_cast<std::size_t>(index));
        if (!entry) {
            return kFailed;
        }
        if (name) {
            *name = FromUtf8(entry->GetName());
        }
        return 0;
    });
}

int CIniFileManagerProxy::GetArrayCount(IniFileHandle handle, const WString& key, std::int32_t* count)
{
    if (count) {
        *count = 0;
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        // Narrower than GetChildCount: a dict is refused here even though it has entries.
        if (!node || node->GetType() != XNode::TypeArray) {
            return kFailed;
        }
        if (count) {
            *count = node->CountChildren(true);
        }
        return 0;
    });
}

int CIniFileManagerProxy::SetArrayCount(IniFileHandle handle, const WString& key, std::int32_t count)
{
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        // Tested before MakeKey, so a bad count creates no key, and before the casts below, where
        // it would become a huge size.
        if (count < 0) {
            return kFailed;
        }
        XNode* node = MemberData::MakeKey(file, key);
        if (!node) {
            return kFailed;
        }
        node->SetType(XNode::TypeArray);
        node->SetArrayCount(static_cast<std::size_t>(count));
        // Fills the slots that resizing left empty. Growing from 2 to 4 keeps entries 0 and 1 and
        // gives 2 and 3 an empty string each; an older gap below is filled as well.
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            if (!node->GetChild(i)) {
                node->SetArrayItem(i, new XNode(nullptr, XNode::TypeString));
            }
        }
        file.changed = true;
        return 0;
    });
}

int CIniFileManagerProxy::GetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, WString* text)
{
    if (text) {
        text->Empty();
    }
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        const XNode* node = MemberData::FindKey(file, key);
        if (!node || node->GetType() != XNode::TypeArray || index < 0) {
            return kFailed;
        }
        const XNode* entry = node->GetChild(static_cast<std::size_t>(index));
        if (!entry) {
            return kFailed;
        }
        if (text) {
            *text = NodeText(*entry);
        }
        return 0;
    });
}

int CIniFileManagerProxy::SetArrayString(IniFileHandle handle, const WString& key, std::int32_t index,
                                         const WString& text)
{
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        // The largest index is refused because index + 1 below would overflow the signed integer.
        if (index < 0 || index == std::numeric_limits<std::int32_t>::max()) {
            return kFailed;
        }
        const std::string value = ToUtf8(text);
        if (!XNode::IsWritableText(value)) {
            return kFailed;
        }
        XNode* node = MemberData::MakeKey(file, key);
        if (!node) {
            return kFailed;
        }
        node->SetType(XNode::TypeArray);
        // With 2 entries and index 4, the array is grown to 5: entries 2 and 3 become empty
        // strings and entry 4 takes the text. The nested call resolves the same handle and key
        // again and so works on this same node, which is used further below.
        if (index >= node->CountChildren(true)) {
            // Through the interface, as a caller would grow it.
            if (static_cast<IIniFileManager*>(mData->proxy)->SetArrayCount(handle, key, index + 1) != 0) {
                return kFailed;
            }
        }
        XNode* entry = node->GetChild(static_cast<std::size_t>(index));
        // An index already within the array skips the growth above, so its slot can still be empty
        // here.
        if (!entry) {
            entry = new XNode(nullptr, XNode::TypeString);
            node->SetArrayItem(static_cast<std::size_t>(index), entry);
        }
        entry->SetString(value.c_str());
        file.changed = true;
        return 0;
    });
}

int CIniFileManagerProxy::RemoveArrayItem(IniFileHandle handle, const WString& key, std::int32_t index)
{
    return mData->WithFile(handle, [&](MemberData::IniFileInfo& file) {
        XNode* node = MemberData::FindKey(file, key);
        // FindKey is used so that a failed removal creates no key. The tests run in order, so
        // RemoveChildAt is reached only for an array and an index that is not negative.
        if (!node || node->GetType() != XNode::TypeArray || index < 0 ||
            !node->RemoveChildAt(static_cast<std::size_t>(index))) {
            return kFailed;
        }
        file.changed = true;
        return 0;
    });
}

// --- The shared front ---

LIniFileManager::LIniFileManager() : mProxy(new CIniFileManagerProxy()) {}

LIniFileManager::~LIniFileManager()
{
    // This object is the only owner, as it cannot be copied. The pointer has the concrete type
    // because the interface's destructor is protected and could not be used for the delete.
    delete mProxy;
}

int LIniFileManager::Initialize(const WString& text)
{
    return mProxy->Initialize(text);
}

// Afterwards the handles given out before yield -3, but the manager stays usable and OpenFile goes
// on numbering where it stopped.
int LIniFileManager::SaveAndCloseAll()
{
    return mProxy->SaveAndCloseAll();
}

int LIniFileManager::OpenFile(const WString& path, const WString& section, const WString& applicationName,
                              IniFileHandle* handle)
{
    return mProxy->OpenFile(path, section, applicationName, handle);
}

int LIniFileManager::SaveFile(IniFileHandle handle)
{
    return mProxy->SaveFile(handle);
}

bool LIniFileManager::KeyExists(IniFileHandle handle, const WString& key)
{
    return mProxy->KeyExists(handle, key);
}

int LIniFileManager::CloseFile(IniFileHandle handle, bool save)
{
    return mProxy->CloseFile(handle, save);
}

int LIniFileManager::GetInt(IniFileHandle handle, const WString& key, std::int32_t defaultValue, std::int32_t* value)
{
    return mProxy->GetInt(handle, key, defaultValue, value);
}

int LIniFileManager::SetInt(IniFileHandle handle, const WString& key, std::int32_t value)
{
    return mProxy->SetInt(handle, key, value);
}

int LIniFileManager::GetString(IniFileHandle handle, const WString& key, const WString& defaultText, WString* text)
{
    return mProxy->GetString(handle, key, defaultText, text);
}

int LIniFileManager::SetString(IniFileHandle handle, const WString& key, const WString& text)
{
    return mProxy->SetString(handle, key, text);
}

int LIniFileManager::GetChildCount(IniFileHandle handle, const WString& key, std::int32_t* count)
{
    return mProxy->GetChildCount(handle, key, count);
}

int LIniFileManager::GetChildName(IniFileHandle handle, const WString& key, std::int32_t index, WString* name)
{
    return mProxy->GetChildName(handle, key, index, name);
}

int LIniFileManager::GetArrayCount(IniFileHandle handle, const WString& key, std::int32_t* count)
{
    return mProxy->GetArrayCount(handle, key, count);
}

int LIniFileManager::SetArrayCount(IniFileHandle handle, const WString& key, std::int32_t count)
{
    return mProxy->SetArrayCount(handle, key, count);
}

int LIniFileManager::GetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, WString* text)
{
    return mProxy->GetArrayString(handle, key, index, text);
}

// When the array must grow, the manager behind calls its own SetArrayCount, not the one of this
// class, so an override of SetArrayCount in a class derived from this one does not see that call.
int LIniFileManager::SetArrayString(IniFileHandle handle, const WString& key, std::int32_t index, const WString& text)
{
    return mProxy->SetArrayString(handle, key, index, text);
}

// Later entries shift down by one index, so a caller removing several goes from the highest index
// to the lowest: to drop 1 and 3, remove 3 first.
int LIniFileManager::RemoveArrayItem(IniFileHandle handle, const WString& key, std::int32_t index)
{
    return mProxy->RemoveArrayItem(handle, key, index);
}

} // namespace ZEK
