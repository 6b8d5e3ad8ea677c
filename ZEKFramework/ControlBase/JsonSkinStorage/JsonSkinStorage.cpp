/*
 * Turns a JSON skin description into the framework's descriptor objects: a whole application, one
 * application skin, or one control kept in a file of its own. The static load entries find the
 * text, parse it and run a reader over the tree; a failure further down is thrown and becomes
 * E_FAIL at the entry. A reader first builds indexes of the document's shared tables in dependency
 * order, then reads what refers to them by name. A child control finds its skin in an external
 * file or in the control table, which may start another read, so reading is recursive. The
 * externals map passed on to nested readers holds the finished external controls, the keys being
 * read and the nesting depth.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"

#include "Platform/File.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/ControlIdentifier.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonConversions.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonKeys.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinFiles.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPart.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"
#include "ZEKFramework/Utilities/FileOrResource.h"
#include "ZEKFramework/Utilities/Storage/File.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace ZEK {

namespace {

using json = JsonValue;
namespace Keys = JsonKeys;

// Controls inside controls (internal or from external files) deeper than this
// fail the load; real descriptions nest a handful of levels.
constexpr std::uint32_t kMaxControlNesting = 64;

// This folder name stands for the program's resources instead of a directory. The Resolve
// functions put it directly before the file name, so "app.x" becomes "::app.x", and DocumentText
// recognises a resource by the two leading colons.
const WString& ResourceFolder()
{
    static const WString folder(u"::");
    return folder;
}

const WString& JsonResourceType()
{
    static const WString type(u"ZEKJSON");
    return type;
}

bool IsResourceFolder(const WString& folder)
{
    return folder == ResourceFolder();
}

// A leading "*" marks a name that is not to be registered: the functions that make colorizers,
// parts, lists and looks then skip the call that takes the name and ask for an object by its
// contents. "*12" is such a name, while "Std.12" and the empty string are not.
bool IsGeneratedName(const WString& name)
{
    return !name.IsEmpty() && name.GetAt(0) == u'*';
}

// The path of name in folder; empty for an empty folder or a name that could
// leave the folder, so that nothing is looked for below the working folder,
// at the file-system root or above.
WString PathInFolder(const WString& folder, const WString& name)
{
    if (folder.IsEmpty() || !SkinUtils::IsPlainFileName(name)) {
        return WString();
    }
    return File::JoinPath(folder, name);
}

// The path of name in the sub-folder of folder (subFolder may hold "/" itself).
WString PathInFolder(const WString& folder, const WString& subFolder, const WString& name)
{
    // Has to be tested before the join, because an empty folder joined with a sub-folder would no
    // longer look empty to the overload called next.
    if (folder.IsEmpty()) {
        return WString();
    }
    return PathInFolder(File::JoinPath(folder, subFolder), name);
}

// The file system's plain existence test: a file or a folder.
bool PathExists(const WString& path)
{
    return !path.IsEmpty() && (File::Exists(path) || File::IsDirectory(path));
}

// The first candidate that exists, else the empty string.
WString FirstExisting(std::initializer_list<WString> candidates)
{
    // Earlier candidates win, so the order in which the Resolve functions list their folders is
    // the search priority. An empty candidate, as PathInFolder gives for a refused name, is passed
    // over.
    for (const WString& candidate : candidates) {
        if (PathExists(candidate)) {
            return candidate;
        }
    }
    return WString();
}

WString ReadString(const json& value)
{
    return value.get<WString>();
}

// Converts the text on each call, unlike ReadName, which keeps the wide string it has made. The
// key must be present.
WString ReadString(const json& object, const std::string& key)
{
    return object.at(key).get<WString>();
}

// The text of a name in the document as the reader's indexes hold it: a wide
// name ends at a zero character.
std::string_view NameText(const json& value)
{
    const std::string_view text = value.get_ref<const std::string_view&>();
    // Without a zero character find gives npos, and substr then takes the whole text; "a", zero,
    // "b" gives "a". The result is a view of the document's text and copies nothing.
    return text.substr(0, text.find('\0'));
}

// A name of the document as a person reads it: quoted, with what cannot be
// shown escaped.
std::string Quoted(std::string_view text)
{
    return "\"" + EscapeForDisplay(text) + "\"";
}

// The value of key in object, which must be a string (else the library's
// type error 303, as reading it as a name would give).
const json& StringAt(const json& object, std::string_view key)
{
    const json& value = object.at(key);
    (void)value.get_ref<const std::string_view&>();
    return value;
}

// The entry of index named by value (a string); null when there is none.
template <class T>
ConstRCPtr<T> FindByText(const std::unordered_map<std::string_view, ConstRCPtr<T>>& index, const json& value)
{
    // A missing entry is not an error here: callers raise it themselves through UnknownName, so
    // that the message can say what kind of object was looked for.
    const auto found = index.find(NameText(value));
    return found != index.end() ? found->second : nullptr;
}

// A file name from the document; a zero character in it counts as an
// unusable name (the wide conversion would cut it off silently), given as
// "/", which no plain file name is.
WString ReadFileName(const json& value)
{
    const std::string_view text = value.get_ref<const std::string_view&>();
    // ResolveImagePath turns the "/" into an empty path, so the read ends with the error for an
    // image that cannot be found instead of silently using the part of the name before the zero
    // character.
    if (text.find('\0') != std::string_view::npos) {
        return WString(u"/");
    }
    return FromUtf8(text);
}

JsonTree ParseDocument(const std::vector<std::uint8_t>& bytes)
{
    return JsonTree(bytes.data(), bytes.data() + bytes.size());
}

// The text of a description at path: a file's bytes read into file, or a
// resource's used where it lies (nothing is copied). Empty when path names
// nothing that can be read.
std::pair<const std::uint8_t*, const std::uint8_t*> DocumentText(const WString& path, std::vector<std::uint8_t>& file)
{
    // The length is tested first so that a path shorter than two characters is not indexed past
    // its end. The two colons are what ResourceFolder puts in front of a name.
    if (path.GetLength() >= 2 && path.GetAt(0) == u':' && path.GetAt(1) == u':') {
        const void* data = nullptr;
        std::uint32_t size = 0;
        if (FAILED(LoadResourceData(GetResourceName(path), JsonResourceType(), data, size))) {
            return {};
        }
        const auto* begin = static_cast<const std::uint8_t*>(data);
        return {begin, begin + size};
    }
    if (path.IsEmpty() || FAILED(LoadFileOrResource(path, JsonResourceType(), file))) {
        return {};
    }
    // The pointers lie in the caller's vector, which must stay alive and unchanged while they are
    // used. For an empty file the vector may give a null begin, which the callers take as no text.
    return {file.data(), file.data() + file.size()};
}

// Why the description file at path (which is there) gave no text, said after
// its path: it is empty, no file, or cannot be opened or read.
std::string DescribeUnreadableDescription(const WString& path)
{
    // The loader reported nothing but a failure, so the file is read a second time, here with a
    // function that can tell one cause from another.
    std::string bytes;
    std::string problem;
    switch (Platform::ReadSmallFile(ToUtf8(path), std::numeric_limits<std::size_t>::max(), bytes, problem,
                                    Platform::LinkRule::Followed)) {
    case Platform::SmallFile::Read:
        // Reading worked this time. Empty bytes explain the failure; with content there is no
        // cause left to name, so the bare fact is told.
        return bytes.empty() ? " is empty: a description is a JSON object" : " could not be read";
    case Platform::SmallFile::Missing:
        return " could not be read: it is gone";
    case Platform::SmallFile::NotAFile:
        return " could not be read: it is " + Platform::DescribeFileKind(ToUtf8(path)) + ", not a file";
    // These three share the last return, which appends the explanation that ReadSmallFile left in
    // problem.
    case Platform::SmallFile::Link:
    case Platform::SmallFile::Unreadable:
    case Platform::SmallFile::TooLarge:
        break;
    }
    return " could not be read: it " + problem;
}

// Why folder is no place to look for a file in, for a person ("/x does not
// exist"); empty when it is a folder that can be searched.
std::string DescribeUnusableFolder(const WString& folder)
{
    const std::string name = ToUtf8(folder);
    std::error_code error;
    // The overload with an error code does not throw. A missing folder may set the error too, so
    // the not_found type has to be tested before the error for "does not exist" to be reported.
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return name + " does not exist";
    }
    if (error) {
        return name + " cannot be opened (" + error.message() + ")";
    }
    if (status.type() != std::filesystem::file_type::directory) {
        return name + " is " + Platform::DescribeFileKind(name) + ", not a folder";
    }
    return std::string();
}

// Why the description name was found neither in folder nor in its AppSkins
// folder: the plain fact, and what is wrong with the folders or with a link
// in the file's place.
std::string DescribeMissingDescription(const WString& folder, const WString& name)
{
    const WString appSkins = File::JoinPath(folder, JsonNames::AppSkinsFolder());
    std::string failure = ToUtf8(name) + " is neither in " + ToUtf8(folder) + " nor in " + ToUtf8(appSkins);
    std::string why = DescribeUnusableFolder(folder);
    if (why.empty()) {
        std::error_code error;
        // A missing AppSkins folder needs no explanation, since the description may lie in folder
        // itself; one that is there but unusable does. symlink_status does not follow links, so a
        // link that leads nowhere still counts as being there.
        const bool appSkinsThere =
            std::filesystem::symlink_status(ToUtf8(appSkins), error).type() != std::filesystem::file_type::not_found;
        why = appSkinsThere ? DescribeUnusableFolder(appSkins) : std::string();
    }
    // A link in the file's place that leads nowhere.
    for (const WString& candidate : {PathInFolder(folder, name), PathInFolder(appSkins, name)}) {
        std::error_code error;
        const std::string text = ToUtf8(candidate);
        // The first explanation is kept: once why is filled, by a folder or by the first
        // candidate, the remaining candidates are passed over.
        if (why.empty() && !candidate.IsEmpty() &&
            std::filesystem::symlink_status(text, error).type() == std::filesystem::file_type::symlink) {
            // Called for its error alone. status follows the link, so a broken target fills error,
            // which symlink_status on the link itself does not show.
            static_cast<void>(std::filesystem::status(text, error));
            why = text + " is a link that cannot be followed" + (error ? " (" + error.message() + ")" : "");
        }
    }
    return why.empty() ? failure : failure + ": " + why;
}

// The text of a failure of the JSON library without its kind and number in
// brackets.
std::string_view LibraryText(const std::exception& error)
{
    std::string_view what = error.what();
    // For example, "[json.exception.type_error.302] type must be string" becomes "type must be
    // string". The added 2 steps over the bracket and the space; a text without that prefix stays
    // whole.
    if (what.starts_with("[json.exception.") && what.find("] ") != std::string_view::npos) {
        what.remove_prefix(what.find("] ") + 2);
    }
    return what;
}

// What an element of the array under key is called in a message ("look");
// null for an array whose elements are not named objects. inTable: the array
// is one of the document's own tables.
const char* ElementKind(std::string_view key, bool inTable)
{
    static const struct {
        const std::string& key;
        bool table;
        const char* kind;
    } kKinds[] = {
        {Keys::Document::kColorizers, true, "colorizer"},
        {Keys::Document::kParts, true, "part"},
        {Keys::NonClientList::kParts, false, "docked part"},
        {Keys::Document::kNonClientLists, true, "non-client list"},
        {Keys::Document::kLooks, true, "look"},
        {Keys::Document::kControls, true, "control"},
        {Keys::Document::kSkins, true, "skin"},
        {Keys::AppSkin::kSubControls, false, "child control"},
        {Keys::SubControl::kStringTable, false, "string"},
        {Keys::SubControl::kCreateParams, false, "create parameter"},
        {Keys::StringTable::kStrings, false, "text"},
    };
    for (const auto& kind : kKinds) {
        // The flag matters as much as the key: an array of parts is a table of parts at the top of
        // the document, but a list of docked parts inside a non-client list.
        if (kind.key == key && kind.table == inTable) {
            return kind.kind;
        }
    }
    return nullptr;
}

// An element of a named kind as a message names it: by its name, id, class
// and skin or locale, else by its index.
std::string NameElement(const char* kind, const json& element, std::size_t index)
{
    // Gives null for a key that is missing or holds no string, so that naming an element does not
    // fail while another failure is being described.
    const auto text = [&](const std::string& key) -> const json* {
        const json* value = element.Find(key);
        return value && value->is_string() ? value : nullptr;
    };
    std::string named = std::string("the ") + kind;
    const json* className = text(Keys::Control::kClass);
    const json* skinName = text(Keys::Control::kSkin);
    const json* lcid = element.Find(Keys::StringTable::kLcid);
    // A docked part's name is the part it shows, not a name of its own.
    if (std::string_view(kind) == "docked part") {
        return named + " at index " + std::to_string(index);
    }
    // Restricted to controls of the table, which are named by class and skin. A child control has
    // a class and a skin as well, but goes on to the next test and is named by its own name.
    if (std::string_view(kind) == "control" && className && skinName) {
        return named + " " + Quoted(NameText(*className)) + " with skin " + Quoted(NameText(*skinName));
    }
    if (const json* name = text(Keys::Colorizer::kName)) {
        return named + " " + Quoted(NameText(*name));
    }
    if (const json* id = text(Keys::StringTable::kId)) {
        return named + " " + Quoted(NameText(*id));
    }
    // Reached by an element without name or id, such as a text in a string table, which is told
    // apart by its locale number.
    if (lcid && lcid->is_number_integer()) {
        return named + " of locale " + std::to_string(lcid->get<std::int64_t>());
    }
    return named + " at index " + std::to_string(index);
}

// Why reading document failed with error, for a person: what the failure's
// place (GetJsonFailure) says, told by the key and the named object it lies
// in ("\"clientPart\" of the look \"Std.Button\" has no \"offsetTop\""); the
// library's text where no place in document was noted.
std::string DescribeReadFailure(const JsonTree& document, const std::exception& error)
{
    using Kind = JsonFailurePlace::Kind;
    // The place was noted by the code that threw and is identified by an address within document,
    // so the tree must still be alive here. A parse error comes before there is a usable tree, and
    // its path is therefore left empty.
    const JsonFailurePlace& place = GetJsonFailure();
    const std::vector<const json*> path =
        dynamic_cast<const nlohmann::json::parse_error*>(&error) || place.kind == Kind::kNone
            ? std::vector<const json*>()
            : document.PathTo(place.where);
    if (path.empty()) {
        return std::string(LibraryText(error));
    }
    // The named objects on the way down, the outermost first, and the keys
    // below the last of them.
    std::vector<std::string> owners;
    std::string key;
    // Starts at 1 because each step looks at a node and its parent, and the root has none. For the
    // root, its look table, one look and the look's client part, the steps collect the table's
    // key, replace it by the look as an owner, and end with the client part's key.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const json& parent = *path[i - 1];
        const json& value = *path[i];
        if (parent.is_object()) {
            // Nested objects without a name of their own are joined by dots, so the text grows to
            // the form "outer.inner" until a named element clears it.
            key += (key.empty() ? "" : ".") + EscapeForDisplay(value.Key());
            continue;
        }
        const std::size_t index = parent.IndexOf(value);
        // An element at step 2 has a parent at step 1, directly below the root, which is how the
        // document's own tables are told from arrays deeper down.
        const char* kind = value.is_object() ? ElementKind(parent.Key(), i == 2) : nullptr;
        if (kind) {
            owners.push_back(NameElement(kind, value, index));
            key.clear();
        } else {
            // An element without a kind, such as a number in a plain list, is added to the key by
            // its position, as in "key[3]".
            key += "[" + std::to_string(index) + "]";
        }
    }
    std::string where;
    // Owners were collected from the outside in and are written from the inside out, giving "the
    // docked part at index 1 of the non-client list ...".
    for (auto owner = owners.rbegin(); owner != owners.rend(); ++owner) {
        where += (where.empty() ? "" : " of ") + *owner;
    }
    if (where.empty()) {
        where = "the description";
    }
    const std::string subject = key.empty() ? where : "\"" + key + "\" of " + where;
    const auto article = [](std::string_view type) {
        return std::string(type == "array" || type == "object" ? "an " : "a ") + std::string(type);
    };
    switch (place.kind) {
    case Kind::kMissingKey:
        return subject + " has no \"" + EscapeForDisplay(place.detail) + "\"";
    case Kind::kMissingElement:
        return subject + " has too few elements: there is none at index " + place.detail;
    case Kind::kWrongType:
        return subject + " must be " + article(place.detail) + ", but is " + article(path.back()->type_name());
    case Kind::kUnknownName:
        return subject + " names " + place.detail + ", which the description does not have";
    case Kind::kRefused:
    case Kind::kNone:
        break;
    }
    // A detail is worded to continue the subject, as "is empty" does, and follows after a space.
    // Without a detail the exception's own text follows after a colon.
    return place.detail.empty() ? subject + ": " + std::string(LibraryText(error)) : subject + " " + place.detail;
}

// Why the last load of a description on this thread failed.
std::string& LastLoadFailure()
{
    // One string per thread, so loads running on different threads do not overwrite each other's
    // message. The reference lets LoadApplicationFile clear and fill it, while GetLastLoadFailure
    // hands out a copy.
    thread_local std::string failure;
    return failure;
}

// The value of key in object; null when object is not an object or lacks the key.
const json* FindKey(const json& object, const std::string& key)
{
    return object.Find(key);
}

void RequireArray(const json& value)
{
    // Called before the elements are walked, so that an object or a plain value in place of a
    // table fails with its position noted for the message.
    if (!value.is_array()) {
        JsonTypeErrorAt(&value, JsonFailurePlace::Kind::kWrongType, "array", "array expected");
    }
}

// Fails the read at value, a string that names something (what, "look") the
// document does not have; text is the library's text of the failure.
[[noreturn]] void UnknownName(const json& value, const char* what, const std::string& text)
{
    // Carries two texts: the detail noted with the place, from which DescribeReadFailure makes a
    // sentence, and the library-style text of the exception itself.
    JsonTypeErrorAt(&value, JsonFailurePlace::Kind::kUnknownName,
                    std::string("the ") + what + " " + Quoted(NameText(value)), text);
}

} // namespace

// Marks one control skin as being read while the scope lasts.
class JsonSkinStorage::ReadingGuard {
public:
    // where: the control's object in the document, named as the failure's
    // place; null for a control of a file of its own.
    ReadingGuard(std::set<ControlSkinKey>& reading, const ControlSkinKey& key, std::uint32_t& depth,
                 const void* where = nullptr)
        : mReading(reading), mDepth(depth)
    {
        // A guard made at depth 63 raises the count to 64, and the next one is refused. Both tests
        // throw before the count is raised, and no destructor runs for a guard whose constructor
        // threw, so a refusal leaves the set and the count as they were.
        if (mDepth >= kMaxControlNesting) {
            JsonTypeErrorAt(where, JsonFailurePlace::Kind::kRefused,
                            "lies deeper than " + std::to_string(kMaxControlNesting) + " controls in controls",
                            "failed to load control skin");
        }
        // insert reports false when the key is already in the set, which means that the same
        // control skin is still being read further up the call chain.
        if (!mReading.insert(key).second) {
            JsonTypeErrorAt(where, JsonFailurePlace::Kind::kRefused, "contains itself through its child controls",
                            "failed to load control skin");
        }
        // A copy is kept for the destructor because the key passed in may be a temporary, as it is
        // in ReadControl.
        mKey = key;
        ++mDepth;
    }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;
    ~ReadingGuard()
    {
        // Taking the key out again lets a control skin be read more than once side by side; what
        // is refused is nesting within itself. This also runs when the read ends in an exception.
        mReading.erase(mKey);
        --mDepth;
    }

private:
    std::set<ControlSkinKey>& mReading;
    std::uint32_t& mDepth;
    ControlSkinKey mKey;
};

// The whole regular file; a pipe or a device node in its place is refused
// without waiting for a writer.
std::vector<std::uint8_t> ReadWholeFile(const WString& path)
{
    std::string bytes;
    std::string problem;
    if (Platform::ReadSmallFile(ToUtf8(path), std::numeric_limits<std::size_t>::max(), bytes, problem,
                                Platform::LinkRule::Followed) != Platform::SmallFile::Read) {
        // Within LoadExternalControl this exception ends in E_FAIL like a broken document does.
        throw std::runtime_error("failed to read file");
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The externals map comes from outside because LoadExternalControl gives the same one to the
// reader of each nested file, so that finished controls, keys being read and depth carry on across
// files.
JsonSkinStorage::JsonSkinStorage(const WString& folder, const json& document, ExternalControlMap& externals)
    : mFolder(folder), mDocument(document), mExternals(externals)
{
}

// For a document held by the JSON library, which is first converted into a tree that the reader
// owns. mOwnTree has to be initialised before mDocument, which takes its root, so the order in
// which the class declares the two matters.
JsonSkinStorage::JsonSkinStorage(const WString& folder, const nlohmann::json& document, ExternalControlMap& externals)
    : mFolder(folder), mOwnTree(std::make_unique<JsonTree>(document)), mDocument(mOwnTree->Root()),
      mExternals(externals)
{
}

JsonSkinStorage::~JsonSkinStorage() = default;

// ---------------------------------------------------------------------------
// Load entries and paths

ZEKRESULT JsonSkinStorage::LoadApplicationFile(ConstRCPtr<LApplicationDescriptor>& descriptor,
                                               ControlDictionary& controls, const WString& folder, const WString& name)
{
    std::string& failure = LastLoadFailure();
    // Cleared at the start so that after a successful load no message of an earlier one remains.
    failure.clear();
    std::vector<std::uint8_t> file;
    const WString path = ResolveApplicationPath(folder, name);
    const auto [begin, end] = DocumentText(path, file);
    // Without text the message depends on how far the search came: no such resource in the
    // program, no file in either folder, or a file that is there but gave nothing.
    if (!begin) {
        if (IsResourceFolder(folder)) {
            failure = "the program holds no description " + ToUtf8(name);
        } else if (path.IsEmpty()) {
            failure = DescribeMissingDescription(folder, name);
        } else {
            failure = ToUtf8(path) + DescribeUnreadableDescription(path);
        }
        return E_FAIL;
    }
    // Kept past a failure, which is told by the place in it where reading stopped.
    std::unique_ptr<JsonTree> document;
    try {
        // Forgets the place noted by an earlier read, which would otherwise be taken for the place
        // of a failure in this one.
        ClearJsonFailure();
        // The pointer is set only when parsing succeeds. A null document in the handler below
        // therefore means a syntax failure, for which the library's text is used.
        document = std::make_unique<JsonTree>(begin, end);
        ExternalControlMap externals;
        JsonSkinStorage reader(folder, document->Root(), externals);
        ConstRCPtr<LApplicationDescriptor> result = reader.ReadApplication();
        // The outputs are touched only after the whole application has been read, so a failed load
        // leaves the caller's descriptor and controls as they were. What controls held before goes
        // away with the reader.
        descriptor = result;
        controls.swap(reader.mControls);
        return S_OK;
    } catch (const std::exception& e) {
        failure = ToUtf8(path) + ": " + (document ? DescribeReadFailure(*document, e) : std::string(LibraryText(e)));
        return E_FAIL;
    } catch (...) {
        failure = ToUtf8(path) + " is no application description";
        return E_FAIL;
    }
}

std::string JsonSkinStorage::GetLastLoadFailure()
{
    return LastLoadFailure();
}

// Follows the same steps as LoadApplicationFile but leaves no failure text behind, so
// ReadApplication can try an optional skin without disturbing the message.
ZEKRESULT JsonSkinStorage::LoadAppSkinFile(ConstRCPtr<LAppSkin>& appSkin, const WString& folder,
                                           const WString& fileName)
{
    std::vector<std::uint8_t> file;
    const auto [begin, end] = DocumentText(ResolveAppSkinPath(folder, fileName), file);
    if (!begin) {
        return E_FAIL;
    }
    try {
        const JsonTree document(begin, end);
        // The skin is named after its file and not by the document: a file "Dark.x" gives the skin
        // name "Dark".
        const WString skinName = File::RemoveExtension(File::GetFileName(fileName));
        // A fresh map, even when an application being read asks for this skin: external controls
        // finished for the application are not reused, and the nesting count starts anew.
        ExternalControlMap externals;
        JsonSkinStorage reader(folder, document.Root(), externals);
        ConstRCPtr<LAppSkin> result = reader.ReadAppSkinFile(skinName);
        appSkin = result;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

ZEKRESULT JsonSkinStorage::LoadExternalControl(ConstRCPtr<LSkinDescriptor>& skin, const WString& folder,
                                               const WString& className, const WString& skinName,
                                               const WStringArray& suffixes, ExternalControlMap& externals)
{
    WString path;
    SkinUtils::FindControlSkinFile(path, className, skinName, suffixes);
    // Tested ahead of the cache, so a control that was read earlier is still refused if its file
    // is no longer there.
    if (!File::Exists(path)) {
        return E_FAIL;
    }

    // Unlike keys of the document's control table, this one includes the suffixes, because they
    // also take part in the search for the file.
    const ControlSkinKey key(className, skinName, suffixes);
    if (const auto found = externals.controls.find(key); found != externals.controls.end()) {
        // Later users of a cached control each get a duplicate, so changing one does not change
        // the others. The mark for external storage is set on the copy explicitly.
        RCPtr<LSkinDescriptor> copy(ConstCastRCPtr(found->second->Duplicate(WString(), false)));
        copy->SetStoredExternally(found->second->IsStoredExternally());
        skin = copy;
        return S_OK;
    }
    // A file that is being read further up names itself (directly or through
    // other files): treat it as missing, the caller falls back to the table.
    if (externals.loading.count(key) != 0) {
        return E_FAIL;
    }

    try {
        // Holds the key in the loading set until the read ends, by return or by exception. Nested
        // external controls pass through this same function with the same set and find it there.
        const ReadingGuard guard(externals.loading, key, externals.depth);
        const JsonTree document = ParseDocument(ReadWholeFile(path));
        JsonSkinStorage reader(folder, document.Root(), externals);
        RCPtr<LSkinDescriptor> result(ConstCastRCPtr(reader.ReadExternalControl(className, skinName)));
        result->SetStoredExternally(true);
        // The first caller shares the object that goes into the cache. It is stored after the mark
        // has been set, so that duplicates can take the mark from it.
        externals.controls.emplace(key, result);
        skin = result;
        return S_OK;
    } catch (...) {
        // The reason is dropped. A child control that wanted this file is then looked for in the
        // control table, and the load fails only if it is missing there as well.
        return E_FAIL;
    }
}

WString JsonSkinStorage::ResolveApplicationPath(const WString& folder, const WString& name)
{
    // Tested before the resource branch too, which otherwise puts any name behind the prefix
    // unchecked.
    if (!SkinUtils::IsPlainFileName(name)) {
        return WString();
    }
    if (IsResourceFolder(folder)) {
        // Whether such a resource exists is not tested here; that shows when DocumentText loads
        // it.
        return ResourceFolder() + name;
    }
    return FirstExisting({PathInFolder(folder, name), PathInFolder(folder, JsonNames::AppSkinsFolder(), name)});
}

WString JsonSkinStorage::ResolveAppSkinPath(const WString& folder, const WString& name)
{
    if (!SkinUtils::IsPlainFileName(name)) {
        return WString();
    }
    if (IsResourceFolder(folder)) {
        return ResourceFolder() + name;
    }
    // Looks in the folder itself, then among the application skins, then among the shared skins,
    // so a file nearer to the application hides a shared one of the same name.
    return FirstExisting({PathInFolder(folder, name), PathInFolder(folder, JsonNames::AppSkinsFolder(), name),
                          PathInFolder(folder, JsonNames::SharedSkinsFolder(), name)});
}

WString JsonSkinStorage::ResolveImagePath(const WString& folder, const WString& fileName)
{
    if (!SkinUtils::IsPlainFileName(fileName)) {
        return WString();
    }
    if (IsResourceFolder(folder)) {
        return ResourceFolder() + fileName;
    }
    // An image beside the description wins over one in the images folder, and that one over a
    // shared image. An empty result means that none was found, which ReadImageLocation reports
    // with the three folders.
    return FirstExisting({PathInFolder(folder, fileName), PathInFolder(folder, JsonNames::ImagesFolder(), fileName),
                          PathInFolder(folder, JsonNames::SharedImagesFolder(), fileName)});
}

// ---------------------------------------------------------------------------
// Shared tables

void JsonSkinStorage::ReadSharedTables()
{
    mColorizersByText.clear();
    mPartsByText.clear();
    mNonClientListsByText.clear();
    mLooksByText.clear();
    // Not a failure at this point: a document that is no object just has no tables.
    // ReadApplication fails on it afterwards, when it asks for the name.
    if (!mDocument.is_object()) {
        return;
    }
    // The order of these five steps is needed, as names are resolved while an element is read:
    // parts name colorizers, non-client lists name parts, looks name both parts and lists, and
    // controls name looks. A table moved up would find its names unknown.
    if (const json* table = FindKey(mDocument, Keys::Document::kColorizers)) {
        ReadColorizers(*table);
    }
    if (const json* table = FindKey(mDocument, Keys::Document::kParts)) {
        ReadParts(*table);
    }
    if (const json* table = FindKey(mDocument, Keys::Document::kNonClientLists)) {
        ReadNonClientLists(*table);
    }
    if (const json* table = FindKey(mDocument, Keys::Document::kLooks)) {
        ReadLooks(*table);
    }
    if (const json* table = FindKey(mDocument, Keys::Document::kControls)) {
        ReadControls(*table);
    }
}

void JsonSkinStorage::ReadColorizers(const json& table)
{
    RequireArray(table);
    for (const json& element : table.Elements()) {
        auto made = ReadColorizer(element).second;
        // The index is keyed by a view of the document's text rather than by the wide name in the
        // pair, so the document must outlive the index. When a name occurs twice, emplace keeps
        // the first object.
        mColorizersByText.emplace(NameText(element.at(Keys::Colorizer::kName)), std::move(made));
    }
}

void JsonSkinStorage::ReadParts(const json& table)
{
    RequireArray(table);
    for (const json& element : table.Elements()) {
        auto made = ReadPart(element).second;
        mPartsByText.emplace(NameText(element.at(Keys::Part::kName)), std::move(made));
    }
}

void JsonSkinStorage::ReadNonClientLists(const json& table)
{
    RequireArray(table);
    for (const json& element : table.Elements()) {
        // An element is read in full even when its name is already taken, so a mistake in a
        // duplicate still fails the load.
        auto made = ReadNonClientList(element).second;
        mNonClientListsByText.emplace(NameText(element.at(Keys::NonClientList::kName)), std::move(made));
    }
}

void JsonSkinStorage::ReadLooks(const json& table)
{
    RequireArray(table);
    for (const json& element : table.Elements()) {
        auto made = ReadLook(element).second;
        mLooksByText.emplace(NameText(element.at(Keys::Look::kName)), std::move(made));
    }
}

void JsonSkinStorage::ReadControls(const json& table)
{
    RequireArray(table);
    for (const json& element : table.Elements()) {
        // A control that a sub-control already had read from this very
        // element is in the dictionary; reading it again would make the same.
        const json& className = element.at(Keys::Control::kClass);
        const WString& classText = ReadName(className);
        const json& skinName = element.at(Keys::Control::kSkin);
        const ControlSkinKey key(classText, ReadName(skinName));
        // Both tests are needed. The key may be known because of an earlier element with the same
        // class and skin; FindControlElement then gives that earlier element, and this duplicate
        // is still read and checked, although AddControl keeps the first.
        if (mControlIndex.count(key) != 0 && FindControlElement(NameText(className), NameText(skinName)) == &element) {
            continue;
        }
        const ConstRCPtr<LSkinDescriptor> skin = ReadControl(element);
        AddControl(ControlSkinKey(skin->GetClassName(), skin->GetSkinName()), skin);
    }
}

template <class Json>
JsonSkinStorage::ColorizerRecord JsonSkinStorage::ReadColorizerValues(const Json& object)
{
    ColorizerRecord record;
    record.type =
        ColorizerTypeFromText(object.at(Keys::Colorizer::kType).template get_ref<const typename Json::string_t&>());
    record.color = object.at(Keys::Colorizer::kColor).template get<ColorT<float>>();
    // The end colour and the two points count for gradients alone. A solid colorizer keeps the
    // record's defaults even if the document gives these keys.
    if (record.type == LColorizer::kLinearGradient || record.type == LColorizer::kRadialGradient) {
        TryGetOptional(object, Keys::Colorizer::kGradientEndColor, record.endColor);
        TryGetOptional(object, Keys::Colorizer::kGradientStartX, record.startX);
        TryGetOptional(object, Keys::Colorizer::kGradientStartY, record.startY);
        TryGetOptional(object, Keys::Colorizer::kGradientEndX, record.endX);
        TryGetOptional(object, Keys::Colorizer::kGradientEndY, record.endY);
    }
    return record;
}

// The template's body is in this source file, so other source files can use it just for the types
// instantiated here: the reader's own tree and the JSON library's document.
template JsonSkinStorage::ColorizerRecord JsonSkinStorage::ReadColorizerValues(const JsonValue&);
template JsonSkinStorage::ColorizerRecord JsonSkinStorage::ReadColorizerValues(const nlohmann::json&);

std::pair<WString, ConstRCPtr<LColorizer>> JsonSkinStorage::ReadColorizer(const json& object) const
{
    const WString name = ReadString(object, Keys::Colorizer::kName);
    ColorizerRecord record = ReadColorizerValues(object);
    // ReadColorizerValues leaves the name out, so it has to be set before MakeColorizer, which
    // decides by it whether a named object is asked for.
    record.name = name;
    return {name, MakeColorizer(record)};
}

// The keys and error texts of a part's image or of its mask.
struct JsonSkinStorage::ImageKeys {
    const std::string& file;
    const std::string& x;
    const std::string& y;
    const char* emptyText;
    const char* missingText;
};

// The default (empty) location without the file key; else the resolved file
// with its left and top and the part's size.
LImageLocation JsonSkinStorage::ReadImageLocation(const json& object, const ImageKeys& keys, std::int32_t width,
                                                  std::int32_t height) const
{
    LImageLocation location;
    const json* fileName = FindKey(object, keys.file);
    if (!fileName) {
        return location;
    }
    const WString file = ReadFileName(*fileName);
    // A file key with an empty text is an error, while a missing key means that there is no image.
    if (file.IsEmpty()) {
        JsonTypeErrorAt(fileName, JsonFailurePlace::Kind::kRefused, "is empty", keys.emptyText);
    }
    // Parts share their few image files: each is looked for once.
    const std::u16string fileKey(file.GetString(), static_cast<std::size_t>(file.GetLength()));
    auto resolved = mImagePaths.find(fileKey);
    if (resolved == mImagePaths.end()) {
        // The result is kept under the name as the document gives it, so further parts with the
        // same image skip the search through the folders.
        resolved = mImagePaths.emplace(fileKey, ResolveImagePath(mFolder, file)).first;
    }
    location.name = resolved->second;
    if (location.name.IsEmpty()) {
        // The detail is left empty on purpose of the message: DescribeReadFailure then prints the
        // exception's text, which lists the folders that were searched.
        JsonTypeErrorAt(fileName, JsonFailurePlace::Kind::kRefused, {},
                        std::string(keys.missingText) + ": " + ToUtf8(file) + " is neither in " + ToUtf8(mFolder) +
                            ", " + ToUtf8(File::JoinPath(mFolder, JsonNames::ImagesFolder())) + " nor " +
                            ToUtf8(File::JoinPath(mFolder, JsonNames::SharedImagesFolder())));
    }
    location.x = ReadNumber<std::int32_t>(object.at(keys.x));
    location.y = ReadNumber<std::int32_t>(object.at(keys.y));
    location.width = width;
    location.height = height;
    return location;
}

namespace {

// Radial gradients are drawn as their solid colour.
std::int32_t FactoryColorizerType(std::int32_t type)
{
    // Applied only to the value handed to the factory; the record itself goes on saying that the
    // gradient is radial.
    return type == LColorizer::kRadialGradient ? LColorizer::kSolid : type;
}

} // namespace

ConstRCPtr<LColorizer> JsonSkinStorage::MakeColorizer(const ColorizerRecord& record)
{
    ConstRCPtr<LColorizer> colorizer;
    if (!IsGeneratedName(record.name)) {
        colorizer = LColorizer::GetOrCreate(record.name, record.color, FactoryColorizerType(record.type),
                                            record.endColor, record.startX, record.startY, record.endX, record.endY);
    }
    // Reached with null in two cases: the name is a generated one, or GetOrCreate gave nothing for
    // it. Either way the colorizer is then found by its values alone.
    if (!colorizer) {
        colorizer = MakeGeneratedColorizer(record);
    }
    return colorizer;
}

ConstRCPtr<LColorizer> JsonSkinStorage::MakeGeneratedColorizer(const ColorizerRecord& record)
{
    // Must map the type just as the named way does, so that the same values give the same kind of
    // colorizer with or without a name.
    return LColorizer::GetGenerated(record.color, FactoryColorizerType(record.type), record.endColor, record.startX,
                                    record.startY, record.endX, record.endY);
}

std::pair<WString, ConstRCPtr<LVisualPartDescriptor>> JsonSkinStorage::ReadPart(const json& object) const
{
    const WString name = ReadString(object, Keys::Part::kName);
    const std::int32_t width = ReadNumber<std::int32_t>(object.at(Keys::Part::kWidth));
    const std::int32_t height = ReadNumber<std::int32_t>(object.at(Keys::Part::kHeight));
    const std::int32_t resize = ResizeTypeFromText(object.at(Keys::Part::kResize).get_ref<const std::string_view&>());

    const LImageLocation image =
        ReadImageLocation(object,
                          {Keys::Part::kImageFile, Keys::Part::kImageLocX, Keys::Part::kImageLocY,
                           "'imageFile' is defined but empty", "image file could not be found"},
                          width, height);

    ConstRCPtr<LColorizer> colorizer;
    if (const json* colorizerName = FindKey(object, Keys::Part::kColorizer)) {
        colorizer = FindByText(mColorizersByText, *colorizerName);
        if (!colorizer) {
            UnknownName(*colorizerName, "colorizer", "colorizer not found");
        }
    }
    // Without an image the part is a plain fill, which needs a colorizer. A mask alone is not
    // enough, and it has not even been read at this point.
    if (!colorizer && image.name.IsEmpty()) {
        JsonTypeErrorAt(&object, JsonFailurePlace::Kind::kRefused, "has neither \"colorizer\" nor \"imageFile\"",
                        "neither 'colorizer' nor 'imageFile' is defined");
    }

    // Stays 1.0 when the document has no modifier.
    float alphaModifier = 1.0f;
    TryGetOptional(object, Keys::Part::kColorizerAlphaMod, alphaModifier);

    const LImageLocation mask = ReadImageLocation(object,
                                                  {Keys::Part::kMaskFile, Keys::Part::kMaskLocX, Keys::Part::kMaskLocY,
                                                   "'maskFile' is defined but empty", "mask file could not be found"},
                                                  width, height);
    // A tinted image or mask, or a gradient, is a bitmap of the part's size:
    // one that could not be made is refused here, named, not when it is drawn.
    if (colorizer && (!image.name.IsEmpty() || !mask.name.IsEmpty() || colorizer->type != LColorizer::kSolid)) {
        // An image without colorizer passes unchecked, and so does a solid fill with neither image
        // nor mask.
        if (const std::string problem = LVisualPart::DescribeBitmapSizeProblem(width, height); !problem.empty()) {
            JsonTypeErrorAt(&object, JsonFailurePlace::Kind::kRefused, problem, "part too large");
        }
    }

    ConstRCPtr<LVisualPartDescriptor> part;
    const bool generated = IsGeneratedName(name);
    // An image makes it an image part, with the colorizer as an optional tint; otherwise it is a
    // fill, whose size has to be passed separately because no image location carries it.
    if (!image.name.IsEmpty()) {
        if (!generated) {
            part = LVisualPartDescriptor::GetOrCreate(name, image, resize, colorizer, alphaModifier, mask);
        }
        // Also reached for an ordinary name when GetOrCreate gave no part, so the part is then
        // used without being known by its name.
        if (!part) {
            part = LVisualPartDescriptor::GetGeneratedForImage(image, resize, colorizer, alphaModifier, mask);
        }
    } else {
        if (!generated) {
            part = LVisualPartDescriptor::GetOrCreateFill(name, colorizer, width, height, resize, alphaModifier, mask);
        }
        if (!part) {
            part = LVisualPartDescriptor::GetGeneratedForFill(colorizer, width, height, resize, alphaModifier, mask);
        }
    }
    return {name, part};
}

std::pair<WString, ConstRCPtr<LNonClientList>> JsonSkinStorage::ReadNonClientList(const json& object) const
{
    const WString name = ReadString(object, Keys::NonClientList::kName);
    const json& parts = object.at(Keys::NonClientList::kParts);
    RequireArray(parts);

    LNonClientList::DockedPartArray dockedParts(0, static_cast<std::uint32_t>(parts.ArraySize()));
    for (const json& element : parts.Elements()) {
        // The name is checked to be a string before the placement is read, so a wrong name is what
        // gets reported when both are wrong.
        const json& partName = StringAt(element, Keys::DockedPart::kName);
        DockedPartRecord record;
        ReadPlacement(element, record);
        // FindDockedPart may give null for an empty name; the entry is still added, so the list
        // keeps the number and order of the document's elements.
        dockedParts.Add(LDockedPart::GetOrCreate(FindDockedPart(partName), MakeDockPlacement(record)));
    }

    ConstRCPtr<LNonClientList> list;
    if (!IsGeneratedName(name)) {
        list = LNonClientList::GetOrCreate(name, dockedParts);
    }
    if (!list) {
        list = LNonClientList::GetGenerated(dockedParts);
    }
    return {name, list};
}

const WString& JsonSkinStorage::ReadName(const json& value) const
{
    const std::string_view text = value.get_ref<const std::string_view&>();
    // The cache is keyed by the document's text, so a name that recurs is converted once. Callers
    // keep the returned reference across further calls, as ReadControl does while it reads its
    // children, so stored strings must not move or be removed during a read.
    auto found = mNames.find(text);
    if (found == mNames.end()) {
        found = mNames.emplace(text, FromUtf8(text)).first;
    }
    return found->second;
}

const WString& JsonSkinStorage::ReadName(const json& object, std::string_view key) const
{
    return ReadName(object.at(key));
}

// The part descriptor of a docked or client part. The empty name, when no part
// of the table has it, stands for a docked part without part descriptor.
ConstRCPtr<LVisualPartDescriptor> JsonSkinStorage::FindDockedPart(const json& name) const
{
    const std::string_view text = NameText(name);
    const auto found = mPartsByText.find(text);
    if (found != mPartsByText.end()) {
        return found->second;
    }
    // An unknown name fails the load, but the empty one is allowed and leads to the null below.
    if (!text.empty()) {
        UnknownName(name, "part", "part not found");
    }
    return nullptr;
}

std::pair<WString, ConstRCPtr<LLookDescriptor>> JsonSkinStorage::ReadLook(const json& object) const
{
    const WString name = ReadString(object, Keys::Look::kName);

    const json& clientObject = object.at(Keys::Look::kClientPart);
    const json& clientName = StringAt(clientObject, Keys::ClientPart::kName);
    ClientPartRecord client;
    ReadPlacement(clientObject, client);
    // The client part goes through the same factory and the same part search as a docked part, so
    // it too may have an empty name; only its placement is made differently.
    const ConstRCPtr<LDockedPart> clientPart =
        LDockedPart::GetOrCreate(FindDockedPart(clientName), MakeClientPlacement(client));

    ConstRCPtr<LNonClientList> nonClientList;
    if (const json* listName = FindKey(object, Keys::Look::kNonClientList)) {
        nonClientList = FindByText(mNonClientListsByText, *listName);
        // Leaving out the key is fine and gives a look without a list, but a list that is named
        // has to exist.
        if (!nonClientList) {
            UnknownName(*listName, "non-client list", "non-client list not found");
        }
    }

    ConstRCPtr<LLookTextDescriptor> text;
    if (const json* textObject = FindKey(object, Keys::Look::kText)) {
        LookTextRecord record;
        ReadPlacement(*textObject, record);
        const json& partName = StringAt(*textObject, Keys::LookText::kPart);
        const ConstRCPtr<LVisualPartDescriptor> part = FindByText(mPartsByText, partName);
        // Stricter than FindDockedPart: the text needs a real part, so an empty name fails here
        // unless a part of the table bears it.
        if (!part) {
            UnknownName(partName, "part", "text foreground client part not found");
        }
        text = LLookTextDescriptor::Create(MakeLookTextPlacement(record), part, nullptr);
    }

    ConstRCPtr<LLookDescriptorBase> base;
    if (!IsGeneratedName(name)) {
        base = LLookDescriptorBase::Create(name, clientPart, nonClientList, text);
    }
    // Generated names, and names for which Create gave nothing, share a base found by its
    // contents.
    if (!base) {
        base = LLookDescriptorBase::FindOrCreate(clientPart, nonClientList, text);
    }
    return {name, LLookDescriptor::Create(base)};
}

ConstRCPtr<LookList> JsonSkinStorage::ReadLookList(const json& names) const
{
    RequireArray(names);
    RCPtr<LookList> list(new LookList(0, static_cast<std::uint32_t>(names.ArraySize())));
    for (const json& element : names.Elements()) {
        if (element.is_null()) {
            // A null in the document keeps its place as an empty entry. Dropping it would move the
            // looks after it: in [a, null, b], b has to stay at index 2.
            list->Add(RCPtr<LLookDescriptor>());
            continue;
        }
        const ConstRCPtr<LLookDescriptor> look = FindByText(mLooksByText, element);
        if (!look) {
            UnknownName(element, "look", "look not found");
        }
        list->Add(RCPtr<LLookDescriptor>(ConstCastRCPtr(look)));
    }
    return list;
}

// ---------------------------------------------------------------------------
// Application and skins

ConstRCPtr<LApplicationDescriptor> JsonSkinStorage::ReadApplication()
{
    ReadSharedTables();

    // value() on anything but an object raises the library's type error.
    const WString name = FromUtf8(mDocument.value(Keys::Document::kName, std::string("Application")));

    LApplicationDescriptor::LocaleList locales;
    if (mDocument.contains(Keys::Document::kLocales)) {
        for (const json& locale : mDocument.at(Keys::Document::kLocales).Elements()) {
            locales.Add(ReadNumber<std::uint32_t>(locale));
        }
    }

    LApplicationDescriptor::AppSkinList skins;
    if (mDocument.contains(Keys::Document::kSkins)) {
        ReadAppSkins(mDocument.at(Keys::Document::kSkins), skins);
    }

    // The list must hold the framework's own skin. If the document does not bring it, its file is
    // tried and the skin goes to the end of the list.
    bool hasFrameworkSkin = false;
    for (std::uint32_t i = 0; i < skins.GetCount(); ++i) {
        hasFrameworkSkin = hasFrameworkSkin || (*skins.GetAt(i))->GetName().name == JsonNames::FrameworkSkinningName();
    }
    if (!hasFrameworkSkin) {
        ConstRCPtr<LAppSkin> frameworkSkin;
        // Failing to load this file is not an error: the application is then made without that
        // skin.
        if (SUCCEEDED(LoadAppSkinFile(frameworkSkin, mFolder,
                                      JsonNames::FrameworkSkinningName() + JsonNames::AppSkinDotExtension()))) {
            skins.Add(RCPtr<LAppSkin>(ConstCastRCPtr(frameworkSkin)));
        }
    }

    RCPtr<LApplicationDescriptor> descriptor(ConstCastRCPtr(LApplicationDescriptor::Create(name, skins)));
    // Covers both a missing list of locales and an empty one; English is then the only locale.
    if (locales.GetCount() == 0) {
        locales.Add(LStringTable::kEnglish);
    }
    descriptor->SetLocales(locales);
    return descriptor;
}

void JsonSkinStorage::ReadAppSkins(const json& skins, RCPtrArray<LAppSkin, 1, 0>& out)
{
    RequireArray(skins);
    for (const json& element : skins.Elements()) {
        // A skin whose application-skin file cannot be loaded is left out:
        // the model expects every entry of the list to be a skin.
        if (const ConstRCPtr<LAppSkin> skin = ReadAppSkin(element)) {
            out.Add(RCPtr<LAppSkin>(ConstCastRCPtr(skin)));
        }
    }
}

ConstRCPtr<LAppSkin> JsonSkinStorage::ReadAppSkin(const json& skin)
{
    const WString name = ReadString(skin, Keys::AppSkin::kName);
    // Each skin starts without the suffixes of the one before it, because FindExternalControl
    // passes mSuffixes on to the file search.
    mSuffixes.Clear();

    // An entry with none of these four keys is a mere reference: the skin "Dark" is then read from
    // the file of that name. One of the keys is enough to have the skin built from the entry
    // itself.
    if (!skin.contains(Keys::AppSkin::kSuffixes) && !skin.contains(Keys::AppSkin::kFont) &&
        !skin.contains(Keys::AppSkin::kStringTable) && !skin.contains(Keys::AppSkin::kSubControls)) {
        ConstRCPtr<LAppSkin> loaded;
        // The result code can be ignored, as loaded stays null on failure, and ReadAppSkins leaves
        // a null skin out.
        LoadAppSkinFile(loaded, mFolder, name + JsonNames::AppSkinDotExtension());
        return loaded;
    }

    AppSkinContents contents;
    ReadAppSkinContents(name, skin, contents);
    mSuffixes = contents.suffixes;
    return LAppSkin::Create(AppSkinName(name, mSuffixes), contents.font, contents.stringTable, contents.controls);
}

void JsonSkinStorage::ReadAppSkinContents(const WString& skinName, const json& skin, AppSkinContents& contents)
{
    if (const json* suffixes = FindKey(skin, Keys::AppSkin::kSuffixes)) {
        contents.suffixes.Clear();
        for (const json& suffix : suffixes->Elements()) {
            contents.suffixes.Add(ReadString(suffix));
        }
    }

    // A font is made in any case, so a skin without a font entry gets the descriptor's defaults
    // instead of null.
    RCPtr<LFontDescriptor> font(new LFontDescriptor());
    if (const json* fontValue = FindKey(skin, Keys::AppSkin::kFont)) {
        const json& fontObject = *fontValue;
        TryGetOptional(fontObject, Keys::Font::kFamily, font->family);
        TryGetOptional(fontObject, Keys::Font::kSize, font->size);
        TryGetOptional(fontObject, Keys::Font::kStyle, font->style);
    }
    contents.font = font;

    contents.stringTable = nullptr;
    if (const json* table = FindKey(skin, Keys::AppSkin::kStringTable)) {
        contents.stringTable = ReadStringTable(*table);
    }

    if (const json* subControls = FindKey(skin, Keys::AppSkin::kSubControls)) {
        ControlDescriptorArray controls;
        // Top-level controls have no parent control, so the parent class is empty and the skin's
        // name stands in the place of the parent skin.
        ReadSubControls(*subControls, WString(), skinName, controls);
        contents.controls.Assign(controls);
    }
}

ConstRCPtr<LAppSkin> JsonSkinStorage::ReadAppSkinFile(const WString& skinName)
{
    ReadSharedTables();
    AppSkinContents contents;
    // The document itself is the skin here, with the same keys as a skin entry of an application,
    // and its controls use the tables of this file.
    ReadAppSkinContents(skinName, mDocument, contents);
    // Create makes every top-level control an application-level control of the new skin.
    return LAppSkin::Create(AppSkinName(skinName, contents.suffixes), contents.font, contents.stringTable,
                            contents.controls);
}

// ---------------------------------------------------------------------------
// Controls and sub-controls

namespace {

// Sub-controls of a control skin go in layout order; equal orders keep the
// order of the document.
void SortByLayoutOrder(JsonSkinStorage::ControlDescriptorArray& controls)
{
    std::vector<RCPtr<LControlDescriptor>> sorted;
    sorted.reserve(controls.GetCount());
    for (std::uint32_t i = 0; i < controls.GetCount(); ++i) {
        sorted.push_back(*controls.GetAt(i));
    }
    // Orders 2, 1, 2 become 1, 2, 2, with the two equal ones still in document order, which
    // std::sort would not promise. A layout must be present; ReadSubControl sets one on each
    // control it returns.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a->GetLayout()->layoutOrder < b->GetLayout()->layoutOrder;
    });
    // The vector holds its own references, so the controls survive while the array is emptied and
    // filled again.
    controls.Clear();
    for (const auto& control : sorted) {
        controls.Add(control);
    }
}

} // namespace

ConstRCPtr<LSkinDescriptor> JsonSkinStorage::ReadControl(const json& control)
{
    const WString& className = ReadName(control, Keys::Control::kClass);
    const WString& skinName = ReadName(control, Keys::Control::kSkin);
    // A control whose sub-controls lead back to it would be read forever.
    const ReadingGuard guard(mReading, ControlSkinKey(className, skinName), mExternals.depth, &control);

    // The list of looks is required and is read before the children, so a control with a wrong
    // look fails before any of its child controls is read.
    const ConstRCPtr<LookList> lookList = ReadLookList(control.at(Keys::Control::kLookList));
    RCPtr<LSkinDescriptor> skin(new LSkinDescriptor(skinName, className, nullptr));
    skin->SetLookList(lookList);

    if (const json* children = FindKey(control, Keys::Control::kSubControls)) {
        ControlDescriptorArray subControls;
        // May come back to this function through FindInternalControl when a child names another
        // control of the table. The guard above stays in force until the children are done.
        ReadSubControls(*children, className, skinName, subControls);
        // Only this way of reading sorts; controls of an external file and of an application skin
        // keep the order of the document.
        SortByLayoutOrder(subControls);
        skin->SetSubControls(subControls);
    }
    return skin;
}

ConstRCPtr<LSkinDescriptor> JsonSkinStorage::ReadExternalControl(const WString& className, const WString& skinName)
{
    // Names in the file's look list are resolved in the file's own tables, so it cannot use looks
    // of the document that refers to it.
    ReadSharedTables();
    const ConstRCPtr<LookList> lookList = ReadLookList(mDocument.at(Keys::Control::kLookList));
    RCPtr<LSkinDescriptor> skin(new LSkinDescriptor(skinName, className, nullptr));
    skin->SetLookList(lookList);

    if (const json* children = FindKey(mDocument, Keys::Control::kSubControls)) {
        ControlDescriptorArray subControls;
        ReadSubControls(*children, className, skinName, subControls);
        for (std::uint32_t i = 0; i < subControls.GetCount(); ++i) {
            const RCPtr<LControlDescriptor>& child = *subControls.GetAt(i);
            // Puts each child under this control's class and skin, with the name that the child
            // already has.
            child->SetIdentifier(LControlIdentifier::Create(className, skinName, child->GetName()));
        }
        skin->SetSubControls(subControls);
    }
    return skin;
}

void JsonSkinStorage::ReadSubControls(const json& subControls, const WString& parentClass, const WString& parentSkin,
                                      ControlDescriptorArray& out)
{
    RequireArray(subControls);
    for (const json& element : subControls.Elements()) {
        // A child that cannot be read fails the whole list, unlike ReadAppSkins, which leaves out
        // a skin that cannot be loaded.
        out.Add(RCPtr<LControlDescriptor>(ConstCastRCPtr(ReadSubControl(element, parentClass, parentSkin))));
    }
}

ConstRCPtr<LControlDescriptor> JsonSkinStorage::ReadSubControl(const json& subControl, const WString& parentClass,
                                                               const WString& parentSkin)
{
    const WString name = ReadString(subControl, Keys::SubControl::kName);
    const json& classText = subControl.at(Keys::SubControl::kClass);
    const WString& className = ReadName(classText);
    const json& skinText = subControl.at(Keys::SubControl::kSkin);
    const WString& skinName = ReadName(skinText);
    // Without a storage entry the control counts as internal, and no file is looked for.
    std::int32_t storage = kComponentStorageInternal;
    if (const json* storageText = FindKey(subControl, Keys::SubControl::kStorage)) {
        storage = ComponentStorageFromText(storageText->get_ref<const std::string_view&>());
    }

    ConstRCPtr<LSkinDescriptor> skin;
    if (storage == kComponentStorageExternal) {
        // May stay null, when the file is missing, cannot be read or is already being read further
        // up; the internal search below is then the fallback.
        skin = FindExternalControl(className, skinName);
    }
    if (!skin) {
        // The texts up to a zero character are what the wide names hold.
        skin = FindInternalControl(className, skinName, NameText(classText), NameText(skinText));
    }
    if (!skin) {
        JsonTypeErrorAt(&subControl, JsonFailurePlace::Kind::kUnknownName,
                        "the control " + Quoted(NameText(classText)) + " with skin " + Quoted(NameText(skinText)),
                        "failed to load control skin");
    }

    RCPtr<LControlDescriptor> descriptor(new LControlDescriptor(className, name, parentClass, parentSkin));
    descriptor->AddSubControl(skin);
    // The skin a descriptor wears is usually its own copy of the one found; the
    // copy keeps saying where the skin is stored, so that a save writes the
    // control back as external.
    if (descriptor->GetSkin() && descriptor->GetSkin() != skin) {
        RCPtr<LSkinDescriptor> worn(ConstCastRCPtr(descriptor->GetSkin()));
        worn->SetStoredExternally(skin->IsStoredExternally());
        // The suffixes are carried over with the storage mark, since they belong to the key under
        // which ControlSkinKey::FromSkin files the skin.
        worn->SetSuffixes(skin->GetSuffixes());
    }

    const json* table = FindKey(subControl, Keys::SubControl::kStringTable);
    descriptor->SetStringTable(table ? ReadStringTable(*table) : nullptr);
    const json* params = FindKey(subControl, Keys::SubControl::kCreateParams);
    descriptor->SetCreateParams(params ? ReadCreateParams(*params) : nullptr);

    // Without a font entry the control inherits its parent's font; an entry may still say so
    // itself or turn it off.
    bool inherits = true;
    RCPtr<LFontDescriptor> font(new LFontDescriptor());
    if (const json* fontValue = FindKey(subControl, Keys::SubControl::kFont)) {
        const json& fontObject = *fontValue;
        TryGetOptional(fontObject, Keys::Font::kInheritsFromParent, inherits);
        TryGetOptional(fontObject, Keys::Font::kSizeIsRelative, font->sizeIsRelative);
        TryGetOptional(fontObject, Keys::Font::kFamily, font->family);
        TryGetOptional(fontObject, Keys::Font::kSize, font->size);
        TryGetOptional(fontObject, Keys::Font::kStyle, font->style);
        TextOverflowCode overflow;
        // The code is taken over only when the key was there, so otherwise the font keeps its
        // default and the shared overflow variable cannot pass on an earlier value.
        if (TryGetOptional(fontObject, Keys::Font::kXOverflow, overflow)) {
            font->xOverflow = overflow.code;
        }
        if (TryGetOptional(fontObject, Keys::Font::kYOverflow, overflow)) {
            font->yOverflow = overflow.code;
        }
    }
    descriptor->SetFont(font);
    descriptor->SetFontInherits(inherits);

    // Keeps an equal layout the descriptor already holds.
    descriptor->SetLayoutDescriptor(ReadLayout(subControl.at(Keys::SubControl::kLayout)));
    return descriptor;
}

ConstRCPtr<LSkinDescriptor> JsonSkinStorage::FindInternalControl(const WString& className, const WString& skinName)
{
    // For callers that have just the wide names; the document's index is keyed by UTF-8 text, so
    // they are converted first.
    return FindInternalControl(className, skinName, ToUtf8(className), ToUtf8(skinName));
}

ConstRCPtr<LSkinDescriptor> JsonSkinStorage::FindInternalControl(const WString& className, const WString& skinName,
                                                                 std::string_view classText, std::string_view skinText)
{
    const ControlSkinKey key(className, skinName);
    if (const auto found = mControlIndex.find(key); found != mControlIndex.end()) {
        return found->second;
    }
    // The control may stand further down in the table and not have been read yet. It is read now,
    // so a control can use another one whatever their order in the document.
    const json* element = FindControlElement(classText, skinText);
    if (!element) {
        return nullptr;
    }
    // A control that leads back to itself is not in the index yet and comes here again; the guard
    // in ReadControl then throws, which ends the recursion.
    const ConstRCPtr<LSkinDescriptor> skin = ReadControl(*element);
    AddControl(key, skin);
    return skin;
}

void JsonSkinStorage::AddControl(const ControlSkinKey& key, const ConstRCPtr<LSkinDescriptor>& skin)
{
    // mControlIndex serves the searches during the read, and mControls is the dictionary that
    // LoadApplicationFile hands out. Adding to the second only when the first took the key keeps
    // the same object in both.
    if (mControlIndex.emplace(key, skin).second) {
        mControls.emplace(key, skin);
    }
}

std::size_t JsonSkinStorage::TextPairHash::operator()(const std::pair<std::string_view, std::string_view>& texts) const
{
    const std::hash<std::string_view> hash;
    return hash(texts.first) * 31 + hash(texts.second);
}

const json* JsonSkinStorage::FindControlElement(std::string_view className, std::string_view skinName)
{
    // Built on the first search, in one pass over the table. Each element must have a class and a
    // skin, so a broken element fails the read even if another one was asked for.
    if (!mControlElementsIndexed) {
        mControlElementsIndexed = true;
        if (mDocument.is_object() && mDocument.contains(Keys::Document::kControls)) {
            for (const json& element : mDocument.at(Keys::Document::kControls).Elements()) {
                // For a repeated pair the first element stays, the same rule as in AddControl. The
                // address is stored because ReadControls compares it to see whether it stands at
                // that very element.
                mControlElements.emplace(std::make_pair(NameText(element.at(Keys::Control::kClass)),
                                                        NameText(element.at(Keys::Control::kSkin))),
                                         &element);
            }
        }
    }
    const auto found = mControlElements.find(std::make_pair(className, skinName));
    return found != mControlElements.end() ? found->second : nullptr;
}

ConstRCPtr<LSkinDescriptor> JsonSkinStorage::FindExternalControl(const WString& className, const WString& skinName)
{
    ConstRCPtr<LSkinDescriptor> skin;
    // Turns each kind of failure into null, so that ReadSubControl can go on to the control table.
    if (SUCCEEDED(LoadExternalControl(skin, mFolder, className, skinName, mSuffixes, mExternals))) {
        return skin;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Layout, texts and create parameters

ConstRCPtr<LLayoutDescriptor> JsonSkinStorage::ReadLayout(const json& layout)
{
    RCPtr<LLayoutDescriptor> descriptor(new LLayoutDescriptor());
    // The layout keys read here are required: a missing one fails the load instead of leaving a
    // default.
    descriptor->clip = layout.at(Keys::Layout::kClip).get<bool>();
    descriptor->zOrder = ReadNumber<std::int32_t>(layout.at(Keys::Layout::kZOrder));
    descriptor->tabStop = ReadNumber<std::int32_t>(layout.at(Keys::Layout::kTabStop));
    descriptor->visible = layout.at(Keys::Layout::kVisible).get<bool>();
    descriptor->layoutOrder = ReadNumber<std::int32_t>(layout.at(Keys::Layout::kLOrder));

    AxisPlacement x;
    ReadAxisPlacement(layout.at(Keys::Layout::kXPlacement), x);
    AxisPlacement y;
    ReadAxisPlacement(layout.at(Keys::Layout::kYPlacement), y);
    // The descriptor has separate fields for the two axes, while the document describes both in
    // the same form, so each is read into an AxisPlacement and then copied over.
    descriptor->xDocked = x.docked;
    descriptor->xPosition = x.position;
    descriptor->xSize = x.size;
    descriptor->xMinSize = x.minSize;
    descriptor->xMaxSize = x.maxSize;
    descriptor->yDocked = y.docked;
    descriptor->yPosition = y.position;
    descriptor->ySize = y.size;
    descriptor->yMinSize = y.minSize;
    descriptor->yMaxSize = y.maxSize;
    return descriptor;
}

namespace {

// The reference text of a layout value. Most are one of the reference words,
// given as shared strings instead of being converted each time.
WString ReadReference(const json& object, const std::string& key)
{
    static const WString kWords[] = {WString(u"parent"), WString(u"client"), WString(u"self"), WString(u"children")};
    const json& value = object.at(key);
    const std::string_view text = NameText(value);
    for (const WString& word : kWords) {
        // Comparing bytes with wide characters works because the four words are plain ASCII, where
        // both forms have the same length and the same values. Other text is converted below.
        if (text.size() == static_cast<std::size_t>(word.GetLength()) &&
            std::equal(text.begin(), text.end(), word.GetString())) {
            return word;
        }
    }
    return FromUtf8(text);
}

void ReadSizeLimit(const json& object, LayoutAxisLimit& limit)
{
    // Starts empty, so it holds a name only if the conversion that follows puts one there.
    limit.referenceName = WString();
    SizeLimitReferenceFromText(ReadReference(object, Keys::Size::kReference), limit.namedReference,
                               limit.referenceName);
    limit.relOffset = ReadNumber<float>(object.at(Keys::Size::kRelOffset));
    limit.absOffset = ReadNumber<std::int32_t>(object.at(Keys::Size::kAbsOffset));
}

} // namespace

void JsonSkinStorage::ReadAxisPlacement(const json& placement, AxisPlacement& out)
{
    const json& position = placement.at(Keys::Placement::kPosition);
    out.position.anchor = ReadNumber<float>(position.at(Keys::Position::kAnchor));
    // The document keeps this flag inside the position object, but it belongs to the whole axis
    // and is stored beside the position.
    out.docked = position.at(Keys::Position::kDocked).get<bool>();
    out.position.referenceName = WString();
    PositionReferenceFromText(ReadReference(position, Keys::Position::kReference), out.position.referenceKind,
                              out.position.referenceName);
    out.position.relOffset = ReadNumber<float>(position.at(Keys::Position::kRelOffset));
    out.position.absOffset = ReadNumber<std::int32_t>(position.at(Keys::Position::kAbsOffset));

    const json& size = placement.at(Keys::Placement::kSize);
    out.size.referenceName = WString();
    SizeReferenceFromText(ReadReference(size, Keys::Size::kReference), out.size.referenceKind, out.size.referenceName);
    out.size.relOffset = ReadNumber<float>(size.at(Keys::Size::kRelOffset));
    out.size.absOffset = ReadNumber<std::int32_t>(size.at(Keys::Size::kAbsOffset));

    // The limits use the same three keys as a size: a reference, a relative offset and an absolute
    // offset.
    ReadSizeLimit(placement.at(Keys::Placement::kMinSize), out.minSize);
    ReadSizeLimit(placement.at(Keys::Placement::kMaxSize), out.maxSize);
}

ConstRCPtr<LStringTable> JsonSkinStorage::ReadStringTable(const json& table)
{
    RequireArray(table);
    LStringTable::EntryMap entries;
    for (const json& element : table.Elements()) {
        const WString id = ReadString(element, Keys::StringTable::kId);
        LStringTable::StringEntry entry;
        // The help text may be missing, but the list of texts below is required.
        TryGetOptional(element, Keys::StringTable::kHelp, entry.help);
        for (const json& text : element.at(Keys::StringTable::kStrings).Elements()) {
            const std::uint32_t lcid = ReadNumber<std::uint32_t>(text.at(Keys::StringTable::kLcid));
            entry.texts.emplace(lcid, ReadString(text, Keys::StringTable::kText));
        }
        // The entry is made anew for each element, so its contents can be moved out here.
        entries.emplace(id, std::move(entry));
    }
    return LStringTable::Create(std::move(entries));
}

ConstRCPtr<LCreateParamTable> JsonSkinStorage::ReadCreateParams(const json& params)
{
    RequireArray(params);
    RCPtr<LCreateParamTable> table(new LCreateParamTable(LCreateParamTable::ParamMap()));
    for (const json& element : params.Elements()) {
        // A parameter without id, type or value fails the whole read; an empty id does not.
        const WString id = ReadString(element, Keys::CreateParam::kId);
        const std::int32_t type =
            CreateParamTypeFromText(element.at(Keys::CreateParam::kType).get_ref<const std::string_view&>());
        const WString value = ReadString(element, Keys::CreateParam::kValue);
        // An empty name is refused by the table and skipped.
        table->SetParam(id.GetString(), value, type);
    }
    return table;
}

} // namespace ZEK
