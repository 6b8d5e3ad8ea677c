/*
 * Exercises the skin description reader from JSON text to finished descriptor objects, and checks
 * what a failed load leaves behind. Builder functions assemble documents, tests alter them, write
 * them to a temporary folder and call the load entry, then examine its result, the output slots
 * and the last failure text. Some error tests also run the reader directly on the document,
 * because the load entry reports E_FAIL where the reader throws. The folder for external control
 * files and the failure text outlive a single load: the first is set through a scope object, the
 * second read right after its load.
 */
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"

#include "Support/FileAccess.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/SkinUtils.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/LookDescriptor.h"
#include "ZEKFramework/ControlBase/LookTextDescriptor.h"
#include "ZEKFramework/ControlBase/SkinDescriptor.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ControlBase/VisualPart/Colorizer.h"
#include "ZEKFramework/ControlBase/VisualPart/DockedPart.h"
#include "ZEKFramework/ControlBase/VisualPart/NonClientList.h"
#include "ZEKFramework/ControlBase/VisualPart/VisualPartDescriptor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace ZEK {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

using ZEK::Testing::Narrow;

WString JsonReaderWide(const std::string& text)
{
    return WString(text.c_str());
}

// A fresh folder below the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs a
        // writable buffer and cannot work on a literal or a const string.
        std::string pattern = (fs::temp_directory_path() / "jsonreader-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        fs::remove_all(mPath, ignored);
    }
    // A copy would remove the folder in its own destructor while the first object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return mPath; }
    // Gives the path of the root or of a folder below it without creating anything. The empty case
    // is separate because joining an empty path would add a trailing slash, which would then show
    // up in the failure texts that the tests compare.
    WString Folder(const std::string& sub = std::string()) const
    {
        return JsonReaderWide(sub.empty() ? mPath.string() : (mPath / sub).string());
    }
    // Creates the folders on the way and replaces a file that is already there, which lets loops
    // reuse one name for each round.
    void Write(const std::string& relative, const std::string& content) const
    {
        const fs::path file = mPath / relative;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a loader opens the file. Binary mode keeps the bytes as given.
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    fs::path mPath;
};

// Points the skin source folder (where external control files are looked
// for) somewhere for one test.
class SkinSourceScope {
public:
    // The folder is set through a static call and so outlives the object that set it. The
    // destructor hands over an empty folder instead of the former one, so two scopes must not be
    // alive at the same time.
    explicit SkinSourceScope(const WString& folder) { SkinUtils::SetSkinSourceFolderForTesting(folder); }
    ~SkinSourceScope() { SkinUtils::SetSkinSourceFolderForTesting(WString()); }
    SkinSourceScope(const SkinSourceScope&) = delete;
    SkinSourceScope& operator=(const SkinSourceScope&) = delete;
};

// Builds one axis of a layout. The callers choose the references, while the numbers are fixed and
// differ from field to field, so a reader that mixed up two fields would be noticed: the position
// offset is 3, the size offset -2, the minimum offset 10.
json Placement(const std::string& position, const std::string& size, const std::string& minSize,
               const std::string& maxSize)
{
    return {{"position",
             {{"anchor", 0.5}, {"docked", true}, {"reference", position}, {"relOffset", 0.25}, {"absOffset", 3}}},
            {"size", {{"reference", size}, {"relOffset", 1.0}, {"absOffset", -2}}},
            {"minSize", {{"reference", minSize}, {"relOffset", 0.0}, {"absOffset", 10}}},
            {"maxSize", {{"reference", maxSize}, {"relOffset", 2.0}, {"absOffset", 0}}}};
}

// The axes use different references on purpose, for instance "parent" for the x position and
// "client" for the y position, so that swapping them shows. The layout order is the one value that
// tests vary.
json Layout(int lOrder)
{
    return {{"clip", false},
            {"zOrder", 4},
            {"lOrder", lOrder},
            {"tabStop", 7},
            {"visible", true},
            {"xPlacement", Placement("parent", "self", "self", "children")},
            {"yPlacement", Placement("client", "parent", "self", "self")}};
}

// Leaves out the optional keys such as "storage", "font" and "createParams"; a test that needs
// them adds them to the returned object.
json SubControl(const std::string& name, const std::string& className, const std::string& skin, int lOrder = 0)
{
    return {{"name", name}, {"class", className}, {"skin", skin}, {"layout", Layout(lOrder)}};
}

// The library turns a brace list into an object only when its elements are pairs that start with a
// string, so {0.0, 1.0} becomes an array. Its first number is the start and the second the end.
json LookText(const std::string& part)
{
    return {{"xAlignment", 0.5},          {"xRelOffset", {0.0, 1.0}}, {"xAbsOffset", {2, -2}}, {"yAlignment", 1.0},
            {"yRelOffset", {0.25, 0.75}}, {"yAbsOffset", {1, -1}},    {"part", part}};
}

// A small valid description: every table has one entry and the one skin uses
// all of them.
json ErrorBase()
{
    // The names form a chain: the sub-control uses the control EButton/Std, that uses the look,
    // the look uses the part and the non-client list, and the part uses the colorizer. Breaking
    // one link therefore gives one definite error.
    json sub = SubControl("ok", "EButton", "Std");
    sub["font"] = {{"xOverflow", "wrap"}};
    sub["createParams"] = json::array({{{"id", "p"}, {"type", "bool"}, {"value", "1"}}});
    sub["stringTable"] = json::array({{{"id", "LABEL"}, {"strings", json::array({{{"lcid", 9}, {"text", "OK"}}})}}});
    return {{"colorizers", json::array({{{"name", "E.red"}, {"type", "solid"}, {"color", "#FF0000FF"}}})},
            {"parts",
             json::array(
                 {{{"name", "E.fill"}, {"width", 4}, {"height", 4}, {"resize", "stretch"}, {"colorizer", "E.red"}}})},
            {"nonClientLists",
             json::array({{{"name", "E.ncl"}, {"parts", json::array({{{"name", "E.fill"}, {"offsetLeft", 0}}})}}})},
            {"looks",
             json::array(
                 {{{"name", "E.look"},
                   {"clientPart",
                    {{"name", "E.fill"}, {"offsetLeft", 0}, {"offsetTop", 0}, {"offsetRight", 0}, {"offsetBottom", 0}}},
                   {"nonClientList", "E.ncl"},
                   {"text", LookText("E.fill")}}})},
            {"controls", json::array({{{"class", "EButton"}, {"skin", "Std"}, {"lookList", {"E.look"}}}})},
            {"skins", json::array({{{"name", "ESkin"}, {"subControls", json::array({sub})}}})}};
}

// Runs the reader over document and returns the exception it throws (id and
// message), or id 0 when it reads cleanly.
std::pair<int, std::string> ReadError(const WString& folder, const json& document)
{
    // Each call begins with an empty map, so no external control read for an earlier document can
    // be reused.
    JsonSkinStorage::ExternalControlMap externals;
    JsonSkinStorage reader(folder, document, externals);
    try {
        reader.ReadApplication();
    } catch (const json::exception& e) {
        // Catches the base class of the library's exceptions, unlike a handler for type errors
        // alone, because the tables also expect ids such as 399 and 403 that belong to other
        // exception classes.
        return {e.id, e.what()};
    }
    return {0, std::string()};
}

// Loads the description file of folder through the load entry into slots
// that already hold something; true when the entry failed and left both alone.
bool FailsLeavingSlots(const WString& folder)
{
    // Filled beforehand, so that a load which clears or replaces its output before it is sure of
    // success gets caught.
    ConstRCPtr<LApplicationDescriptor> slot =
        LApplicationDescriptor::Create(WString(u"Before"), LApplicationDescriptor::AppSkinList());
    // The address is kept rather than a copy of the contents, since the slot must still hold the
    // very same object and not just an equal one.
    const LApplicationDescriptor* before = slot.Get();
    JsonSkinStorage::ControlDictionary controls;
    controls.emplace(ControlSkinKey(WString(u"Old"), WString(u"Old")), LSkinDescriptor::Create(u"Old", u"Old"));
    const ZEKRESULT result = JsonSkinStorage::LoadApplicationFile(slot, controls, folder, WString(u"Application.dsc"));
    // The result code and both outputs count together: a dictionary that gained an entry, or lost
    // "Old", makes this false even when the load returned E_FAIL.
    return result == E_FAIL && slot.Get() == before && controls.size() == 1 &&
           controls.begin()->first.identifierText == WString(u"Old");
}

// Gives the error tables their meaning: they change one place of this base and expect a failure,
// which proves something only if the unchanged base loads.
TEST(JsonReaderTest, BaseDescriptionOfTheErrorTableLoads)
{
    TempFolder temp;
    temp.Write("skin/Application.dsc", ErrorBase().dump());
    ConstRCPtr<LApplicationDescriptor> slot;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(slot, controls, temp.Folder("skin"), u"Application.dsc"));
    ASSERT_TRUE(slot);
    EXPECT_EQ(1u, slot->GetAppSkins().GetCount());
    EXPECT_EQ(1u, controls.size());
}

// Runs each faulty document twice, once directly through the reader to see id and text, and once
// from a file through the load entry to see that the failure is contained and the caller's slots
// survive.
TEST(JsonReaderTest, EveryReaderErrorFailsTheLoadAndLeavesTheSlotsAlone)
{
    struct Case {
        const char* text;
        // 1000 marks errors raised in the reader's own words. 303, 306 and 403 are the library's
        // ids for a wrong type, for value() on something that is no object, and for an absent key.
        int id;
        std::function<void(json&)> change;
    };
    // Makes a change that puts value at a JSON pointer. Pointer and value are captured by copy
    // because the function runs later, in the loop. Assigning through the pointer also creates the
    // last key when it is absent, which is how "maskFile" and "storage" get in.
    const auto set = [](const char* pointer, json value) {
        return [pointer, value](json& doc) { doc[json::json_pointer(pointer)] = value; };
    };
    // Supplies the location keys along with an image name, so an absent location cannot be what
    // stops the cases that look for an absent file.
    const json fileKeys = {{"imageLocX", 0}, {"imageLocY", 0}};
    const Case cases[] = {
        {"array expected", 1000, set("/colorizers", json::object())},
        {"array expected", 1000, set("/nonClientLists/0/parts", json::object())},
        {"array expected", 1000, set("/controls/0/lookList", "E.look")},
        {"array expected", 1000, set("/skins", json::object())},
        {"array expected", 1000, set("/skins/0/subControls", json::object())},
        {"array expected", 1000, set("/skins/0/subControls/0/stringTable", json::object())},
        {"array expected", 1000, set("/skins/0/subControls/0/createParams", json::object())},
        {"unexpected color type: Solid", 1000, set("/colorizers/0/type", "Solid")},
        {"unexpected color length", 399, set("/colorizers/0/color", "#FF00")},
        {"color must start with '#'", 1000, set("/colorizers/0/color", "FF0000FF")},
        {"unexpected resize type: Tile", 1000, set("/parts/0/resize", "Tile")},
        {"'imageFile' is defined but empty", 1000, set("/parts/0/imageFile", "")},
        {"image file could not be found", 1000,
         [&](json& doc) {
             doc["parts"][0].update(fileKeys);
             doc["parts"][0]["imageFile"] = "missing.png";
         }},
        // The file exists, but outside the skin folder: never reached.
        {"image file could not be found", 1000,
         [&](json& doc) {
             // Seen from the folder "skin" this leads one level up, to the outside.png written
             // before the loop.
             doc["parts"][0].update(fileKeys);
             doc["parts"][0]["imageFile"] = "../outside.png";
         }},
        {"colorizer not found", 1000, set("/parts/0/colorizer", "E.nothing")},
        {"neither 'colorizer' nor 'imageFile' is defined", 1000, [](json& doc) { doc["parts"][0].erase("colorizer"); }},
        {"'maskFile' is defined but empty", 1000, set("/parts/0/maskFile", "")},
        {"mask file could not be found", 1000,
         [](json& doc) { doc["parts"][0].update({{"maskFile", "missing.png"}, {"maskLocX", 0}, {"maskLocY", 0}}); }},
        {"part not found", 1000, set("/nonClientLists/0/parts/0/name", "E.none")},
        {"part not found", 1000, set("/looks/0/clientPart/name", "E.none")},
        {"non-client list not found", 1000, set("/looks/0/nonClientList", "E.none")},
        {"text foreground client part not found", 1000, set("/looks/0/text/part", "E.none")},
        {"look not found", 1000, set("/controls/0/lookList", json::array({"E.none"}))},
        {"unexpected component storage type: External", 1000, set("/skins/0/subControls/0/storage", "External")},
        {"unexpected text overflow type value", 1000, set("/skins/0/subControls/0/font/xOverflow", "Wrap")},
        {"unexpected create param type value", 1000, set("/skins/0/subControls/0/createParams/0/type", "Boolean")},
        {"failed to load control skin", 1000, set("/skins/0/subControls/0/skin", "Other")},
        // The library's own errors pass through the same way.
        {"key 'offsetTop' not found", 403, [](json& doc) { doc["looks"][0]["clientPart"].erase("offsetTop"); }},
        {"incompatible ReferenceType for get_ref, actual type is number", 303,
         set("/skins/0/subControls/0/createParams/0/value", 1)},
        {"cannot use value() with array", 306, [](json& doc) { doc = json::array({1}); }},
        // A part's name that is no string fails as such before a bad number beside it.
        {"incompatible ReferenceType for get_ref, actual type is number", 303,
         [](json& doc) { doc["nonClientLists"][0]["parts"][0].update({{"name", 1}, {"offsetLeft", "0"}}); }},
        {"incompatible ReferenceType for get_ref, actual type is boolean", 303,
         [](json& doc) { doc["looks"][0]["clientPart"].update({{"name", true}, {"offsetTop", "0"}}); }},
        {"incompatible ReferenceType for get_ref, actual type is number", 303, set("/looks/0/text/part", 2)},
    };

    TempFolder temp;
    // Has to exist for its case to mean something: were it absent, "../outside.png" would fail as
    // not found even if the search did follow the way out of the skin folder.
    temp.Write("outside.png", "not decoded");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a new base in each round, so changes do not pile up and each failure belongs
        // to its own row.
        json document = ErrorBase();
        c.change(document);

        const auto [id, message] = ReadError(temp.Folder("skin"), document);
        EXPECT_EQ(c.id, id);
        // Searches inside the message because the text is surrounded by more, such as the
        // library's tag in front.
        EXPECT_NE(std::string::npos, message.find(c.text)) << message;

        // Overwrites the file of the previous round, so the load entry sees the same document that
        // the reader has just refused.
        temp.Write("skin/Application.dsc", document.dump());
        EXPECT_TRUE(FailsLeavingSlots(temp.Folder("skin")));
    }
}

// Covers descriptions that never become a JSON document. They fail in the same contained way as
// those whose contents are wrong.
TEST(JsonReaderTest, UnreadableDescriptionsFail)
{
    TempFolder temp;
    EXPECT_TRUE(FailsLeavingSlots(temp.Folder())); // no file
    // The rest of the text is valid, so the comment alone is the reason for the failure: the
    // parser runs in its strict mode, where comments are a syntax error.
    temp.Write("Application.dsc", "{\"colorizers\": [] /* comment */}");
    EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
    // One complete value followed by another. The parser must reach the end of the text after the
    // first one and may not simply stop there.
    temp.Write("Application.dsc", "{} {}");
    EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
    // An empty folder names nothing, not the file-system root.
    EXPECT_TRUE(FailsLeavingSlots(WString()));
    // The path itself must be empty too, since joining an empty folder with the file name could
    // otherwise yield "/Application.dsc".
    EXPECT_TRUE(JsonSkinStorage::ResolveApplicationPath(WString(), u"Application.dsc").IsEmpty());
}

// Looks at the text kept for the caller after a failed load. It names the file or the folders
// searched and gives the reason in plain words, and a successful load empties it.
TEST(JsonReaderTest, AFailedLoadSaysWhatStoppedIt)
{
    TempFolder temp;
    const std::string folder = temp.Path().string();
    json missingImage = ErrorBase();
    // The location keys are present and the name is well formed, so the absent file is the sole
    // obstacle and the text has to list the three folders that were searched.
    missingImage["parts"][0].update({{"imageFile", "Corners.png"}, {"imageLocX", 0}, {"imageLocY", 0}});
    const struct {
        const char* what;
        const char* file; // written as Application.dsc; none when null
        std::string says;
    } cases[] = {
        {"no description", nullptr, "Application.dsc is neither in " + folder + " nor in " + folder + "/AppSkins"},
        {"an image it needs missing", nullptr,
         folder +
             "/Application.dsc: \"imageFile\" of the part \"E.fill\": image file could not be found: Corners.png "
             "is neither in " +
             folder + ", " + folder + "/Images nor " + folder + "/SharedComponents/Images"},
        {"no description's text", "{} {}", folder + "/Application.dsc: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous round left, so that the first kind of failure really finds no
        // description. Removing a file that does not exist is no error here.
        fs::remove(temp.Path() / "Application.dsc");
        if (c.file) {
            temp.Write("Application.dsc", c.file);
        } else if (c.says.find("Corners.png") != std::string::npos) {
            // This row has no file text of its own. It is recognised by the image name in its
            // expected text, so rewording that text must keep "Corners.png", or the round would
            // run without a description.
            temp.Write("Application.dsc", missingImage.dump());
        }
        EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
        // Fetched straight after the load, because the next load replaces it.
        const std::string failure = JsonSkinStorage::GetLastLoadFailure();
        // Only the beginning is compared: for malformed text the parser's own explanation follows
        // the file name, and its wording is not fixed here.
        EXPECT_TRUE(failure.starts_with(c.says)) << failure;
        // The library's tag is meant for programmers and has to be cut off before the text reaches
        // a user.
        EXPECT_EQ(failure.find("[json.exception"), std::string::npos) << failure;
    }
    // A load that succeeds says nothing.
    temp.Write("Application.dsc", ErrorBase().dump());
    ConstRCPtr<LApplicationDescriptor> loaded;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(JsonSkinStorage::LoadApplicationFile(loaded, controls, temp.Folder(), WString(u"Application.dsc")), S_OK);
    // The last round of the loop ended in a failure, so an empty text proves that the successful
    // load cleared it.
    EXPECT_EQ(JsonSkinStorage::GetLastLoadFailure(), "");
}

// A description that is there but gives no text, and folders that cannot be
// searched for one: the failure names the file or folder and why.
TEST(JsonReaderTest, AFailedLoadSaysWhyTheDescriptionOrItsFolderCouldNotBeUsed)
{
    TempFolder temp;
    const fs::path root = temp.Path();
    // Builds the expected path below the root. The names passed to it must be those of the folders
    // list further down, or the texts would speak of another folder than the one loaded.
    const auto in = [&](const char* name) { return (root / name).string(); };
    const struct {
        const char* what;
        // Receives a path that does not exist yet and may put anything there: a folder, a plain
        // file, a link, or nothing at all.
        std::function<void(const fs::path&)> make; // makes the skin folder
        std::string says;
    } cases[] = {
        {"an empty file",
         [](const fs::path& folder) {
             fs::create_directories(folder / "AppSkins");
             // Opening the stream already creates the file. Nothing is written, so it stays at
             // length zero.
             std::ofstream(folder / "AppSkins" / "Application.dsc").flush();
         },
         in("empty") + "/AppSkins/Application.dsc is empty: a description is a JSON object"},
        {"a named pipe",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             // Opening a pipe for reading normally waits until someone opens it for writing.
             // Nobody does here, so a loader that opened it without looking at its type first
             // would hang the test instead of failing it.
             ASSERT_EQ(::mkfifo((folder / "Application.dsc").c_str(), 0600), 0);
         },
         in("pipe") + "/Application.dsc could not be read: it is a named pipe (FIFO), not a file"},
        {"a folder", [](const fs::path& folder) { fs::create_directories(folder / "AppSkins" / "Application.dsc"); },
         in("folder") + "/AppSkins/Application.dsc could not be read: it is a folder, not a file"},
        {"a link to itself in the file's place",
         [](const fs::path& folder) {
             fs::create_directories(folder / "AppSkins");
             // The link's target is its own path, so following it never ends and the system gives
             // up with the error quoted in the expected text.
             fs::create_symlink(folder / "AppSkins" / "Application.dsc", folder / "AppSkins" / "Application.dsc");
         },
         "Application.dsc is neither in " + in("self") + " nor in " + in("self") + "/AppSkins: " + in("self") +
             "/AppSkins/Application.dsc is a link that cannot be followed (Too many levels of symbolic links)"},
        {"the folder a link to itself", [](const fs::path& folder) { fs::create_symlink(folder, folder); },
         "Application.dsc is neither in " + in("loop") + " nor in " + in("loop") + "/AppSkins: " + in("loop") +
             " cannot be opened (Too many levels of symbolic links)"},
        {"AppSkins a file",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "AppSkins") << "x";
         },
         "Application.dsc is neither in " + in("appskins") + " nor in " + in("appskins") +
             "/AppSkins: " + in("appskins") + "/AppSkins is a file, not a folder"},
        {"the folder a file", [](const fs::path& folder) { std::ofstream(folder) << "x"; },
         "Application.dsc is neither in " + in("file") + " nor in " + in("file") + "/AppSkins: " + in("file") +
             " is a file, not a folder"},
        {"an unreadable file",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "Application.dsc") << "{}";
             // The file exists and holds a valid empty object, so the permissions are the only
             // reason it cannot be used.
             fs::permissions(folder / "Application.dsc", fs::perms::none);
         },
         in("unreadable") + "/Application.dsc could not be read: it cannot be opened (Permission denied)"},
        {"no folder", [](const fs::path&) {},
         "Application.dsc is neither in " + in("none") + " nor in " + in("none") + "/AppSkins: " + in("none") +
             " does not exist"},
    };
    // Runs parallel to cases: entry n is the folder made for row n. A new row needs a name at the
    // same position, which the row's expected text uses as well.
    const char* folders[] = {"empty", "pipe", "folder", "self", "loop", "appskins", "file", "unreadable", "none"};
    std::size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / folders[index++];
        // The folder is prepared before the permission guard below is in place, so building it is
        // not subject to the limits under which it is then loaded.
        c.make(folder);
        // Permissions bind this thread also when the tests run as root.
        const Testing::FilePermissionsBind bound;
        EXPECT_TRUE(FailsLeavingSlots(JsonReaderWide(folder.string())));
        // The whole text is compared here, including the system's reason in parentheses, so a
        // change of wording in the loader shows up in this table.
        EXPECT_EQ(JsonSkinStorage::GetLastLoadFailure(), c.says);
    }
}

// Checks that a failure leads its reader to the right spot: the text gives the key, then the
// object that holds it, and from there outward to the enclosing objects. A wrong text inside a
// string table, for example, is located through its locale, the string, the child control and the
// skin.
TEST(JsonReaderTest, AFailedLoadNamesTheKeyAndTheObjectWhereReadingStopped)
{
    TempFolder temp;
    // Comes before each expected text, since the location inside the document is only useful
    // together with the file it belongs to.
    const std::string file = temp.Path().string() + "/Application.dsc: ";
    const auto set = [](const char* pointer, json value) {
        return [pointer, value](json& doc) { doc[json::json_pointer(pointer)] = value; };
    };
    const struct {
        std::function<void(json&)> change;
        // Keys inside nested objects are joined by dots and array elements get their index, as in
        // "layout.zOrder" or "lookList[0]". Objects are called by their name, or by class and skin
        // for controls, and by their index where they have no name of their own, as docked parts
        // do.
        std::string says;
    } cases[] = {
        {set("/controls/0/lookList", json::array({"E.none"})),
         "\"lookList[0]\" of the control \"EButton\" with skin \"Std\" names the look \"E.none\", which the "
         "description does not have"},
        {set("/looks/0/clientPart/name", "E.none"),
         "\"clientPart.name\" of the look \"E.look\" names the part \"E.none\", which the description does not have"},
        {set("/looks/0/text/part", "E.none"),
         "\"text.part\" of the look \"E.look\" names the part \"E.none\", which the description does not have"},
        {set("/looks/0/nonClientList", "E.none"),
         "\"nonClientList\" of the look \"E.look\" names the non-client list \"E.none\", which the description does "
         "not have"},
        {set("/parts/0/colorizer", "E.nothing"),
         "\"colorizer\" of the part \"E.fill\" names the colorizer \"E.nothing\", which the description does not "
         "have"},
        {set("/nonClientLists/0/parts/0/name", "E.none"),
         "\"name\" of the docked part at index 0 of the non-client list \"E.ncl\" names the part \"E.none\", "
         "which the description does not have"},
        {set("/skins/0/subControls/0/skin", "Other"),
         "the child control \"ok\" of the skin \"ESkin\" names the control \"EButton\" with skin \"Other\", which "
         "the description does not have"},
        {[](json& doc) { doc["controls"][0]["subControls"] = json::array({SubControl("again", "EButton", "Std")}); },
         "the control \"EButton\" with skin \"Std\" contains itself through its child controls"},
        {[](json& doc) { doc["looks"][0]["clientPart"].erase("offsetTop"); },
         "\"clientPart\" of the look \"E.look\" has no \"offsetTop\""},
        {[](json& doc) { doc["skins"][0]["subControls"][0].erase("layout"); },
         "the child control \"ok\" of the skin \"ESkin\" has no \"layout\""},
        {set("/looks/0/text/xRelOffset", json::array({0.0})),
         "\"text.xRelOffset\" of the look \"E.look\" has too few elements: there is none at index 1"},
        {set("/skins/0/subControls/0/createParams/0/value", 1),
         "\"value\" of the create parameter \"p\" of the child control \"ok\" of the skin \"ESkin\" must be a "
         "string, but is a number"},
        {set("/skins/0/subControls/0/stringTable/0/strings/0/text", false),
         "\"text\" of the text of locale 9 of the string \"LABEL\" of the child control \"ok\" of the skin "
         "\"ESkin\" must be a string, but is a boolean"},
        {set("/skins/0/subControls/0/layout/zOrder", "4"),
         "\"layout.zOrder\" of the child control \"ok\" of the skin \"ESkin\" must be a number, but is a string"},
        {set("/skins/0/subControls/0/layout/zOrder", 1e12),
         "\"layout.zOrder\" of the child control \"ok\" of the skin \"ESkin\" is a number out of range"},
        {set("/colorizers", json::object()), "\"colorizers\" of the description must be an array, but is an object"},
        {set("/colorizers/0", 5), "\"colorizers[0]\" of the description must be an object, but is a number"},
        {[](json& doc) { doc = json::array({1}); }, "the description must be an object, but is an array"},
        {set("/colorizers/0/type", "Solid"),
         "\"type\" of the colorizer \"E.red\" is \"Solid\", which is none of solid, linearGradient and "
         "radialGradient"},
        {set("/colorizers/0/color", "FF0000FF"),
         "\"color\" of the colorizer \"E.red\" is \"FF0000FF\", which is no colour (#RRGGBBAA, #RRGGBB or #AA)"},
        {set("/skins/0/subControls/0/font/xOverflow", "Wrap"),
         "\"font.xOverflow\" of the child control \"ok\" of the skin \"ESkin\" is \"Wrap\", which is none of clip, "
         "expand and wrap"},
        {[](json& doc) { doc["parts"][0].erase("colorizer"); },
         "the part \"E.fill\" has neither \"colorizer\" nor \"imageFile\""},
        {set("/parts/0/imageFile", ""), "\"imageFile\" of the part \"E.fill\" is empty"},
        {[](json& doc) {
             // The size limit applies to parts drawn from an image, a mask or a gradient, so the
             // plain colour must first become a gradient. With 100000 pixels a side the part
             // breaks both limits: 100000 is above 16384, and their product of 10000000000 is
             // above 16777216.
             doc["colorizers"][0].update({{"type", "linearGradient"}, {"gradientEndColor", "#0000FFFF"}});
             doc["parts"][0].update({{"width", 100000}, {"height", 100000}});
         },
         "the part \"E.fill\" is 100000 x 100000 pixels, and a part drawn from an image, a mask or a gradient may "
         "have at most 16384 pixels a side and 16777216 in all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        json document = ErrorBase();
        c.change(document);
        temp.Write("Application.dsc", document.dump());
        EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
        EXPECT_EQ(JsonSkinStorage::GetLastLoadFailure(), file + c.says);
    }
}

// A complete description with every table, read from a skin folder.
json FullDescription()
{
    // Deliberately out of order: the layout orders are 2, 0, 1, 0. Sorting must give a0, d0, b1,
    // c2, and the two zeros show whether equal orders keep their place in the document.
    json panelSubs = json::array({SubControl("c2", "FButton", "Std", 2), SubControl("a0", "FButton", "Std", 0),
                                  SubControl("b1", "FButton", "Std", 1), SubControl("d0", "FButton", "Std", 0)});
    json label = SubControl("label", "FButton", "Std", 5);
    // Spelled out for this control, while "panel" has no "storage" key at all and "ext" is
    // external, so the three sub-controls cover the three ways of stating it.
    label["storage"] = "internal";
    label["font"] = {
        {"inheritsFromParent", false}, {"sizeIsRelative", true}, {"family", "Sans"}, {"size", 1.5}, {"style", 3},
        {"xOverflow", "wrap"},         {"yOverflow", "clip"}};
    // The third parameter has an empty id and must be skipped, so two of the three remain.
    label["createParams"] = json::array({{{"id", "limit"}, {"type", "integer"}, {"value", "12"}},
                                         {{"id", "ratio"}, {"type", "real"}, {"value", "0.5"}},
                                         {{
                                              "id",
                                              "",
                                          },
                                          {"type", "string"},
                                          {"value", "skipped"}}});
    // Holds both kinds of duplicates: a second text for locale 9 inside "LABEL", and a second
    // "LABEL" entry. The earlier one has to win in either case. "TIP" has no texts, yet must still
    // appear as an entry.
    label["stringTable"] =
        json::array({{{"id", "LABEL"},
                      {"help", "button text"},
                      {"strings", json::array({{{"lcid", 9}, {"text", "OK"}},
                                               {{"lcid", 1031}, {"text", "Gut"}},
                                               {{"lcid", 9}, {"text", "second"}}})}},
                     {{"id", "LABEL"}, {"strings", json::array({{{"lcid", 9}, {"text", "dropped"}}})}},
                     {{"id", "TIP"}, {"strings", json::array()}}});
    // Replaces some references of the standard layout to reach the remaining kinds. "~WID~panel"
    // means the width of a sibling, whereas "~pos~panel" in lower case is no prefix and must stay
    // a name as a whole.
    label["layout"]["xPlacement"]["size"]["reference"] = "~WID~panel";
    label["layout"]["yPlacement"]["size"]["reference"] = "~pos~panel";
    label["layout"]["yPlacement"]["maxSize"]["reference"] = "panel";
    label["layout"]["xPlacement"]["position"]["reference"] = "panel";

    json panel = SubControl("panel", "FPanel", "Std", 9);
    json ext = SubControl("ext", "FExt", "Std", 1);
    ext["storage"] = "external";

    // Contains values the reader must pass over: a solid colorizer with the end colour "bad",
    // which is not read for that type, and a second "F.red" that must not replace the first.
    // "F.red" is also the name of a part, which does not clash because the tables are looked up
    // separately.
    return {
        {"version", "anything"},
        {"name", "Full"},
        {"locales", {1033, 9}},
        {"colorizers",
         json::array({{{"name", "F.red"}, {"type", "solid"}, {"color", "#FF0000FF"}, {"gradientEndColor", "bad"}},
                      {{"name", "F.red"}, {"type", "solid"}, {"color", "#00FF00FF"}},
                      {{"name", "F.lin"},
                       {"type", "linearGradient"},
                       {"color", "#000000FF"},
                       {"gradientEndColor", "#FFFFFF80"},
                       {"gradientEndX", 1.0},
                       {"gradientEndY", 0.5}},
                      {{"name", "F.rad"},
                       {"type", "radialGradient"},
                       {"color", "#0000FFFF"},
                       {"gradientEndColor", "#FFFFFFFF"}},
                      {{"name", "*gen"}, {"type", "solid"}, {"color", "#123456FF"}}})},
        {"parts",
         json::array(
             {{{"name", "F.img"},
               {"width", 10},
               {"height", 12},
               {"resize", "tile"},
               {"imageFile", "btn.png"},
               {"imageLocX", 3},
               {"imageLocY", 4},
               {"colorizer", "F.lin"},
               {"colorizerAlphaMod", 0.5},
               {"maskFile", "mask.png"},
               {"maskLocX", 1},
               {"maskLocY", 2}},
              {{"name", "F.fill"}, {"width", 5}, {"height", 6}, {"resize", "center"}, {"colorizer", "*gen"}},
              {{"name", "F.red"}, {"width", 1}, {"height", 1}, {"resize", "stretch"}, {"colorizer", "F.red"}}})},
        {"nonClientLists",
         json::array(
             {{{"name", "F.frame"},
               {"parts",
                json::array({{{"name", "F.img"}, {"offsetRight", 0}, {"offsetBottom", 0}, {"width", 0}, {"height", 8}},
                             {{"name", "F.fill"}, {"offsetLeft", 2}, {"width", 7}}})}}})},
        {"looks",
         json::array(
             {{{"name", "F.normal"},
               {"clientPart",
                {{"name", "F.fill"}, {"offsetLeft", 1}, {"offsetTop", 2}, {"offsetRight", 3}, {"offsetBottom", 4}}},
               {"nonClientList", "F.frame"},
               {"text", LookText("F.red")}},
              {{"name", "F.plain"},
               {"clientPart",
                {{"name", "F.img"}, {"offsetLeft", 0}, {"offsetTop", 0}, {"offsetRight", 0}, {"offsetBottom", 0}}}}})},
        {"controls",
         json::array({{{"class", "FPanel"}, {"skin", "Std"}, {"lookList", {"F.plain"}}, {"subControls", panelSubs}},
                      {{"class", "FButton"}, {"skin", "Std"}, {"lookList", {"F.normal", nullptr, "F.normal"}}},
                      {{"class", "FExt"}, {"skin", "Std"}, {"lookList", {"F.plain"}}}})},
        {"skins",
         json::array({{{"name", "Main"},
                       {"suffixes", {"Dark", "Big"}},
                       {"font", {{"family", "Serif"}, {"size", 11.0}, {"style", 1}}},
                       {"stringTable", json::array({{{"id", "TITLE"},
                                                     {"strings", json::array({{{"lcid", 9}, {"text", "Updater"}}})}}})},
                       {"subControls", json::array({panel, label, ext})}},
                      {{"name", "Extra"}}})}};
}

// Returns a reference into the list, valid as long as the list keeps the element. The result of
// GetAt is dereferenced unchecked, so i has to be below the count.
const ConstRCPtr<LControlDescriptor>& ControlAt(const RCPtrArray<LControlDescriptor, 1, 0>& list, std::uint32_t i)
{
    return *list.GetAt(i);
}

// Loads one description that uses each table, together with the files it draws on, and follows the
// result from the application down to single numbers. Expected values come from FullDescription
// and the builders it calls, so a changed number there has to be changed here too.
TEST(JsonReaderTest, ReadsACompleteDescriptionFromASkinFolder)
{
    TempFolder temp;
    // Placed in the AppSkins subfolder although the load is given the root, so the search has to
    // go on to the second place. The indented form shows that white space in the text does no
    // harm.
    temp.Write("AppSkins/Application.dsc", FullDescription().dump(1, '\t'));
    temp.Write("Images/btn.png", "image bytes are not decoded here");
    // The image and the mask lie in two different folders, so finding both proves that the search
    // goes beyond Images.
    temp.Write("SharedComponents/Images/mask.png", "mask");
    // The description knows the skin "Extra" by its name alone; its suffix "S" comes from this
    // file.
    temp.Write("SharedComponents/Skins/Extra.appskin",
               json({{"suffixes", {"S"}}, {"subControls", json::array()}}).dump());
    // The description does not mention this skin at all. It must be added behind the listed ones
    // merely because its file exists.
    temp.Write("Framework.Skinning.appskin", json({{"font", {{"family", "Mono"}}}}).dump());
    // The external control file of FExt/Std, looked for below the skin source folder.
    temp.Write(
        "AppSkins/FExt/Std.skn",
        json({{"colorizers", json::array({{{"name", "X.c"}, {"type", "solid"}, {"color", "#FFFFFFFF"}}})},
              {"parts",
               json::array(
                   {{{"name", "X.p"}, {"width", 2}, {"height", 2}, {"resize", "stretch"}, {"colorizer", "X.c"}}})},
              {"looks", json::array({{{"name", "X.look"},
                                      {"clientPart",
                                       {{"name", "X.p"},
                                        {"offsetLeft", 0},
                                        {"offsetTop", 0},
                                        {"offsetRight", 0},
                                        {"offsetBottom", 0}}}}})},
              {"lookList", {"X.look", "X.look"}}})
            .dump());
    // Must stay alive during the load, as the external control is looked for below this folder. It
    // is set to the same root that the load uses.
    const SkinSourceScope source(temp.Folder());

    ConstRCPtr<LApplicationDescriptor> app;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
    ASSERT_TRUE(app);
    EXPECT_EQ("Full", Narrow(app->GetName()));
    ASSERT_EQ(2u, app->GetLocales().GetCount());
    // The locales keep the order of the document, 1033 before 9, and are not sorted.
    EXPECT_EQ(1033u, *app->GetLocales().GetAt(0));
    EXPECT_EQ(9u, *app->GetLocales().GetAt(1));

    // Skins: Main, Extra (from its application-skin file), Framework.Skinning appended.
    const auto& skins = app->GetAppSkins();
    ASSERT_EQ(3u, skins.GetCount());
    const LAppSkin& main = **skins.GetAt(0);
    EXPECT_EQ("Main", Narrow(main.GetName().name));
    ASSERT_EQ(2u, main.GetName().suffixes.GetCount());
    EXPECT_EQ("Big", Narrow(*main.GetName().suffixes.GetAt(1)));
    EXPECT_EQ("Serif", Narrow(main.GetFont()->family));
    EXPECT_FLOAT_EQ(11.0f, main.GetFont()->size);
    EXPECT_EQ(1, main.GetFont()->style);
    WString text;
    ASSERT_TRUE(main.GetStringTable());
    // The lookup names no locale. The one text of "TITLE" is stored for locale 9, and that is what
    // it has to return.
    EXPECT_TRUE(main.GetStringTable()->GetString(u"TITLE", text));
    EXPECT_EQ("Updater", Narrow(text));
    const LAppSkin& extra = **skins.GetAt(1);
    EXPECT_EQ("Extra", Narrow(extra.GetName().name));
    EXPECT_EQ("S", Narrow(*extra.GetName().suffixes.GetAt(0)));
    EXPECT_EQ("Framework.Skinning", Narrow((*skins.GetAt(2))->GetName().name));
    EXPECT_EQ("Mono", Narrow((*skins.GetAt(2))->GetFont()->family));

    // The skin's top-level controls stay in document order.
    ASSERT_EQ(3u, main.GetControls().GetCount());
    const ConstRCPtr<LControlDescriptor>& panel = ControlAt(main.GetControls(), 0);
    const ConstRCPtr<LControlDescriptor>& label = ControlAt(main.GetControls(), 1);
    const ConstRCPtr<LControlDescriptor>& ext = ControlAt(main.GetControls(), 2);
    EXPECT_EQ("panel", Narrow(panel->GetName()));
    EXPECT_EQ("FPanel", Narrow(panel->GetClassName()));
    EXPECT_EQ("label", Narrow(label->GetName()));

    // A control's sub-controls are sorted by layout order, equal orders in document order.
    const auto& panelChildren = *panel->GetSkin()->GetSubControls();
    ASSERT_EQ(4u, panelChildren.GetCount());
    const char* expectedOrder[] = {"a0", "d0", "b1", "c2"};
    // Compares by position, so a wrong sort shows which child ended up where.
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expectedOrder[i], Narrow(ControlAt(panelChildren, i)->GetName()));
    }
    EXPECT_EQ("FButton", Narrow(ControlAt(panelChildren, 0)->GetClassName()));

    // Look list with an empty slot and a repetition; the looks' contents.
    const auto& looks = *label->GetSkin()->GetLookList();
    ASSERT_EQ(3u, looks.GetCount());
    // A null in the look list is a slot that stays empty. It may not be dropped, because the looks
    // after it would move to other indices.
    EXPECT_FALSE(*looks.GetAt(1));
    const ConstRCPtr<LLookDescriptor> normal = *looks.GetAt(0);
    ASSERT_TRUE(normal);
    // Both slots name "F.normal", so they must lead to one shared base object. Equal addresses
    // prove that the look was not built twice.
    EXPECT_EQ(normal->GetBase().Get(), (*looks.GetAt(2))->GetBase().Get());
    const LLookDescriptorBase& base = *normal->GetBase();
    EXPECT_EQ("F.normal", Narrow(base.GetName()));
    const DockPlacement& client = base.GetClientPart()->GetPlacement();
    // The edges are bits: left alone gives 1, right and bottom together give 12, and all four give
    // 15, as the docked parts below confirm.
    EXPECT_EQ(15, client.edges);
    EXPECT_EQ(1, client.offsetLeft);
    EXPECT_EQ(4, client.offsetBottom);
    const LVisualPartDescriptor& fill = *base.GetClientPart()->GetPart();
    EXPECT_EQ("F.fill", Narrow(fill.GetName()));
    EXPECT_EQ(kResizeCenter, fill.GetResizeType());
    EXPECT_EQ(5, fill.GetWidth());
    // The part sets no "colorizerAlphaMod", so the factor falls back to 1, which leaves the
    // colour's own alpha unchanged.
    EXPECT_FLOAT_EQ(1.0f, fill.GetAlphaModifier());
    EXPECT_TRUE(fill.GetImage().name.IsEmpty());
    // A generated colorizer name is handed to the generating factory.
    ASSERT_TRUE(fill.GetColorizer());
    EXPECT_EQ('*', fill.GetColorizer()->name.GetAt(0));
    // The document writes alpha last and ToARGB puts it first: "#123456FF" becomes 0xFF123456.
    EXPECT_EQ(0xFF123456u, fill.GetColorizer()->color.ToARGB());

    // The non-client list and its docked parts.
    const LNonClientList& frame = *base.GetNonClientList();
    EXPECT_EQ("F.frame", Narrow(frame.GetName()));
    ASSERT_EQ(2u, frame.GetCount());
    // The loop tells the docked parts apart by name and makes no claim about their order in the
    // list. The two flags make sure that both were met.
    bool sawImage = false;
    bool sawFill = false;
    for (std::uint32_t i = 0; i < frame.GetCount(); ++i) {
        const LDockedPart& docked = *frame.GetAt(i);
        const DockPlacement& p = docked.GetPlacement();
        if (docked.GetPart()->GetName() == WString(u"F.img")) {
            sawImage = true;
            // This part gives just "offsetRight" and "offsetBottom", so those two bits are set, 4
            // + 8.
            EXPECT_EQ(12, p.edges);
            // The document does contain a width, but it is 0, and 0 counts as no width of its own.
            EXPECT_FALSE(p.width.has_value());
            // Falling back to 0 makes an absent height fail the comparison with 8 instead of
            // reading an empty optional.
            EXPECT_EQ(8, p.height.value_or(0));
        } else {
            sawFill = true;
            EXPECT_EQ(1, p.edges);
            EXPECT_EQ(2, p.offsetLeft);
            EXPECT_EQ(7, p.width.value_or(0));
            EXPECT_FALSE(p.height.has_value());
        }
    }
    EXPECT_TRUE(sawImage && sawFill);

    // The look text and its part (the first "F.red" colorizer wins).
    const LLookTextDescriptor& lookText = *base.GetText();
    EXPECT_FLOAT_EQ(0.5f, lookText.GetPlacement().xAlignment);
    // In the document this is the second number of "xRelOffset", {0.0, 1.0}: the pairs are split
    // into a start and an end.
    EXPECT_FLOAT_EQ(1.0f, lookText.GetPlacement().xRelEnd);
    EXPECT_EQ(-2, lookText.GetPlacement().xAbsEnd);
    EXPECT_FLOAT_EQ(0.25f, lookText.GetPlacement().yRelStart);
    EXPECT_EQ(1, lookText.GetPlacement().yAbsStart);
    EXPECT_EQ("F.red", Narrow(lookText.GetPart()->GetName()));
    // Opaque red is 0xFFFF0000 in this order. Had the second "F.red" won, the value would be
    // 0xFF00FF00, green.
    EXPECT_EQ(0xFFFF0000u, lookText.GetPart()->GetColorizer()->color.ToARGB());

    // The image part: resolved image and mask paths, locations, colorizer.
    const ConstRCPtr<LLookDescriptor>& plain = *panel->GetSkin()->GetLookList()->GetAt(0);
    const LVisualPartDescriptor& image = *plain->GetBase()->GetClientPart()->GetPart();
    EXPECT_EQ((temp.Path() / "Images/btn.png").string(), Narrow(image.GetImage().name));
    EXPECT_EQ(3, image.GetImage().x);
    EXPECT_EQ(4, image.GetImage().y);
    // The size of the image section is the size of the part, 10 by 12. The document gives the
    // image only a position, 3 and 4.
    EXPECT_EQ(10, image.GetImage().width);
    EXPECT_EQ(12, image.GetImage().height);
    EXPECT_EQ(kResizeTile, image.GetResizeType());
    EXPECT_FLOAT_EQ(0.5f, image.GetAlphaModifier());
    EXPECT_EQ((temp.Path() / "SharedComponents/Images/mask.png").string(), Narrow(image.GetMask().name));
    EXPECT_EQ(2, image.GetMask().y);
    const LColorizer& linear = *image.GetColorizer();
    // The part has both an image and a colorizer, and the reader must keep both instead of
    // choosing one.
    EXPECT_EQ(LColorizer::kLinearGradient, linear.type);
    EXPECT_FLOAT_EQ(1.0f, linear.gradientEndX);
    EXPECT_FLOAT_EQ(0.5f, linear.gradientEndY);
    // The end colour is "#FFFFFF80", whose last byte 0x80 is 128 steps of 1/255, about 0.502.
    EXPECT_FLOAT_EQ(128 * 0.003921569f, linear.gradientEndColor.a);

    // Font, create parameters and texts of a sub-control.
    EXPECT_FALSE(label->GetFontInherits());
    const LFontDescriptor& font = *label->GetFont();
    EXPECT_EQ("Sans", Narrow(font.family));
    EXPECT_TRUE(font.sizeIsRelative);
    EXPECT_FLOAT_EQ(1.5f, font.size);
    EXPECT_EQ(3, font.style);
    EXPECT_EQ(LFontDescriptor::kOverflowWrap, font.xOverflow);
    EXPECT_EQ(LFontDescriptor::kOverflowClip, font.yOverflow);
    // "panel" has no "font" key. It still gets a font object, one that inherits and has the style
    // -1 in place of a chosen style.
    EXPECT_TRUE(panel->GetFontInherits());
    EXPECT_EQ(-1, panel->GetFont()->style);
    // Here absence stays absence: without the keys there is no table object at all, not an empty
    // one, so users of a control have to test for it.
    EXPECT_FALSE(panel->GetCreateParams());
    EXPECT_FALSE(panel->GetStringTable());

    const auto& params = label->GetCreateParams()->GetParams();
    // Asserted before the lookups below, because at() would throw for a key that was not read. The
    // parameter without an id is the one left out.
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ("12", Narrow(params.at(WString(u"limit")).first));
    // The type is kept as a capitalised name: "integer" in the document becomes "Integer" here.
    EXPECT_EQ("Integer", Narrow(params.at(WString(u"limit")).second));
    EXPECT_EQ("Real", Narrow(params.at(WString(u"ratio")).second));

    const auto& entries = label->GetStringTable()->GetEntries();
    ASSERT_EQ(2u, entries.size());
    const LStringTable::StringEntry& entry = entries.at(WString(u"LABEL"));
    EXPECT_EQ("button text", Narrow(entry.help));
    ASSERT_EQ(2u, entry.texts.size());
    // Proves both rules for duplicates at once: neither "second" from the same entry nor "dropped"
    // from the repeated entry took the place of "OK".
    EXPECT_EQ("OK", Narrow(entry.texts.at(9)));
    EXPECT_EQ("Gut", Narrow(entry.texts.at(1031)));
    EXPECT_TRUE(entries.at(WString(u"TIP")).help.IsEmpty());

    // Layout with every reference kind.
    const LLayoutDescriptor& layout = *label->GetLayout();
    EXPECT_FALSE(layout.clip);
    EXPECT_TRUE(layout.visible);
    EXPECT_EQ(4, layout.zOrder);
    EXPECT_EQ(5, layout.layoutOrder);
    EXPECT_EQ(7, layout.tabStop);
    EXPECT_TRUE(layout.xDocked);
    EXPECT_FLOAT_EQ(0.5f, layout.xPosition.anchor);
    EXPECT_EQ(2, layout.xPosition.referenceKind); // a sibling
    EXPECT_EQ("panel", Narrow(layout.xPosition.referenceName));
    EXPECT_FLOAT_EQ(0.25f, layout.xPosition.relOffset);
    EXPECT_DOUBLE_EQ(3.0, layout.xPosition.absOffset);
    EXPECT_EQ(kLayoutReferenceClient, layout.yPosition.referenceKind);
    EXPECT_EQ(kLayoutReferenceNamedWidth, layout.xSize.referenceKind);
    EXPECT_EQ("panel", Narrow(layout.xSize.referenceName));
    EXPECT_DOUBLE_EQ(-2.0, layout.xSize.absOffset);
    EXPECT_EQ(kLayoutReferenceNamed, layout.ySize.referenceKind); // lower-case prefix is no prefix
    EXPECT_EQ("~pos~panel", Narrow(layout.ySize.referenceName));
    // "self" is the limit without a name, so the flag is off, while "children" further down counts
    // as a named reference with the name "Children".
    EXPECT_FALSE(layout.xMinSize.namedReference);
    EXPECT_DOUBLE_EQ(10.0, layout.xMinSize.absOffset);
    EXPECT_TRUE(layout.xMaxSize.namedReference);
    EXPECT_EQ("Children", Narrow(layout.xMaxSize.referenceName));
    EXPECT_EQ("panel", Narrow(layout.yMaxSize.referenceName));
    // The panel keeps the references that Layout gave it, which covers the two kinds that the
    // label's changes removed from its own sizes.
    EXPECT_EQ(kLayoutReferenceSelf, panel->GetLayout()->xSize.referenceKind);
    EXPECT_EQ(kLayoutReferenceParent, panel->GetLayout()->ySize.referenceKind);

    // The external control comes from its own file, with its own tables.
    const LSkinDescriptor& extSkin = *ext->GetSkin();
    // The external file lists "X.look" twice, so two looks must arrive. The entry in the
    // "controls" table lists one, "F.plain", and would give itself away by the count.
    ASSERT_EQ(2u, extSkin.GetLookList()->GetCount());
    EXPECT_EQ("X.look", Narrow((*extSkin.GetLookList()->GetAt(0))->GetBase()->GetName()));

    // The control dictionary holds the "controls" table, not the external file.
    EXPECT_EQ(3u, controls.size());
    const auto button = controls.find(ControlSkinKey(u"FButton", u"Std"));
    ASSERT_NE(controls.end(), button);
    EXPECT_EQ(3u, button->second->GetLookList()->GetCount());
    // The control reached through the skin and the dictionary entry lead to the same look base, so
    // the tables are shared and not read again per use.
    EXPECT_EQ(normal->GetBase().Get(), (*button->second->GetLookList()->GetAt(0))->GetBase().Get());
    const auto extEntry = controls.find(ControlSkinKey(u"FExt", u"Std"));
    ASSERT_NE(controls.end(), extEntry);
    // The table's own FExt entry is kept in the dictionary without the mark, although the
    // sub-control took its skin from the external file.
    EXPECT_FALSE(extEntry->second->IsStoredExternally());
}

// A control that contains itself would be built without end. The reader has to notice the
// repetition and raise an error, both when a control names itself and when two controls name each
// other.
TEST(JsonReaderTest, ControlsThatContainThemselvesFailTheLoad)
{
    TempFolder temp;
    json direct = ErrorBase();
    direct["controls"][0]["subControls"] = json::array({SubControl("again", "EButton", "Std")});

    json mutual = ErrorBase();
    // EButton contains EOther and EOther contains EButton, so the circle closes only on the second
    // step and cannot be seen by comparing a control with its direct children.
    mutual["controls"][0]["subControls"] = json::array({SubControl("b", "EOther", "Std")});
    mutual["controls"].push_back({{"class", "EOther"},
                                  {"skin", "Std"},
                                  {"lookList", {"E.look"}},
                                  {"subControls", json::array({SubControl("a", "EButton", "Std")})}});

    for (const json& document : {direct, mutual}) {
        const auto [id, message] = ReadError(temp.Folder(), document);
        EXPECT_EQ(1000, id);
        EXPECT_NE(std::string::npos, message.find("failed to load control skin")) << message;
        temp.Write("Application.dsc", document.dump());
        EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
    }
}

// A control table where a sub-control uses a control skin before its entry,
// and a second entry of the same class and skin follows: the first entry
// makes the skin, for the sub-control and in the dictionary alike.
TEST(JsonReaderTest, TheFirstEntryOfAClassAndSkinMakesItWhereverItIsUsed)
{
    json document = ErrorBase();
    // Copies the first look under another name, which makes visible later which of the control
    // entries was used.
    json other = document["looks"][0];
    other["name"] = "E.other";
    document["looks"].push_back(other);
    // EPanel comes first and needs EInner, whose entry follows, so the reader has to fetch an
    // entry ahead of its turn.
    document["controls"].push_back({{"class", "EPanel"},
                                    {"skin", "Std"},
                                    {"lookList", {"E.look"}},
                                    {"subControls", json::array({SubControl("inner", "EInner", "Std")})}});
    document["controls"].push_back({{"class", "EInner"}, {"skin", "Std"}, {"lookList", {"E.other"}}});
    // The repeated entry differs in length as well as in content: two slots, the first of them
    // empty.
    document["controls"].push_back({{"class", "EInner"}, {"skin", "Std"}, {"lookList", {nullptr, "E.look"}}});

    // The count is checked first because the later entry has two slots with an empty first one, so
    // the count of 1 tells the entries apart before the look is followed.
    const auto firstLookName = [](const ConstRCPtr<LSkinDescriptor>& skin) {
        EXPECT_EQ(1u, skin->GetLookList()->GetCount());
        return Narrow((*skin->GetLookList()->GetAt(0))->GetBase()->GetName());
    };
    JsonSkinStorage::ExternalControlMap externals;
    JsonSkinStorage reader(WString(), document, externals);
    ASSERT_TRUE(reader.ReadApplication());
    // A reference into the reader, so the reader must stay alive while the entries are examined.
    const JsonSkinStorage::ControlDictionary& controls = reader.GetControlDictionary();
    const auto inner = controls.find(ControlSkinKey(u"EInner", u"Std"));
    const auto panel = controls.find(ControlSkinKey(u"EPanel", u"Std"));
    ASSERT_NE(controls.end(), inner);
    ASSERT_NE(controls.end(), panel);
    EXPECT_EQ("E.other", firstLookName(inner->second));
    // Goes through the skin of EPanel to the child control, where a separately built EInner could
    // carry another look than the dictionary's.
    const ConstRCPtr<LControlDescriptor>& used = *panel->second->GetSubControls()->GetAt(0);
    EXPECT_EQ("E.other", firstLookName(used->GetSkin()));

    // The later entry is still read: its errors fail the load.
    document["controls"].back()["lookList"] = {"E.none"};
    // Runs a new reader over the changed document. The broken entry is a duplicate that is never
    // used, and its error must still come out.
    const auto [id, message] = ReadError(WString(), document);
    EXPECT_EQ(1000, id);
    EXPECT_NE(std::string::npos, message.find("look not found")) << message;
}

// Shows how the externals map works across calls: the first call reads the file and stores the
// control, a later one finds it there and hands out a copy.
TEST(JsonReaderTest, ExternalControlFileIsReadOncePerLoadAndMarked)
{
    TempFolder temp;
    // About the smallest external control there is: a look list with a single empty slot and no
    // tables.
    temp.Write("AppSkins/EGood/Std.skn", json({{"lookList", {nullptr}}}).dump());
    const SkinSourceScope source(temp.Folder());

    // Passed to the calls below, which makes them one load in this respect. With a new map for
    // each call the file would be read again.
    JsonSkinStorage::ExternalControlMap externals;
    ConstRCPtr<LSkinDescriptor> first;
    ConstRCPtr<LSkinDescriptor> second;
    ASSERT_EQ(S_OK,
              JsonSkinStorage::LoadExternalControl(first, temp.Folder(), u"EGood", u"Std", WStringArray(), externals));
    ASSERT_EQ(S_OK,
              JsonSkinStorage::LoadExternalControl(second, temp.Folder(), u"EGood", u"Std", WStringArray(), externals));
    EXPECT_TRUE(first->IsStoredExternally());
    EXPECT_TRUE(second->IsStoredExternally());
    EXPECT_NE(first.Get(), second.Get()); // later uses get copies
    EXPECT_EQ(1u, second->GetLookList()->GetCount());
    // One entry after two successful calls shows that the second call reused what the first had
    // stored.
    EXPECT_EQ(1u, externals.controls.size());

    ConstRCPtr<LSkinDescriptor> missing;
    EXPECT_EQ(E_FAIL, JsonSkinStorage::LoadExternalControl(missing, temp.Folder(), u"ENone", u"Std", WStringArray(),
                                                           externals));
    // On failure the output stays empty, so a caller who looks at the pointer alone notices it as
    // well.
    EXPECT_FALSE(missing);
}

TEST(JsonReaderTest, ExternalControlFileThatNamesItselfFallsBackAndFailsCleanly)
{
    TempFolder temp;
    // The file for EExt has a sub-control of class EExt with the same skin, and the next line
    // makes that one external too, so reading it leads back to the same file.
    json external = {{"lookList", json::array()}, {"subControls", json::array({SubControl("self", "EExt", "Std")})}};
    external["subControls"][0]["storage"] = "external";
    temp.Write("AppSkins/EExt/Std.skn", external.dump());
    const SkinSourceScope source(temp.Folder());

    json document = ErrorBase();
    // ErrorBase has no EExt in its "controls" table, so at first the sub-control has nothing but
    // the external file.
    document["skins"][0]["subControls"][0]["class"] = "EExt";
    document["skins"][0]["subControls"][0]["storage"] = "external";
    temp.Write("Application.dsc", document.dump());
    // The file's own control fails (it names itself, and no table entry
    // skins it), so the sub-control falls back to the "controls" table,
    // which has no EExt either.
    EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));

    // With a table entry to fall back to, the load succeeds.
    document["controls"].push_back({{"class", "EExt"}, {"skin", "Std"}, {"lookList", {"E.look"}}});
    temp.Write("Application.dsc", document.dump());
    ConstRCPtr<LApplicationDescriptor> app;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
    const LSkinDescriptor& skin = *ControlAt((*app->GetAppSkins().GetAt(0))->GetControls(), 0)->GetSkin();
    // The missing mark tells where the skin came from: the table entry, not the external file that
    // was tried first.
    EXPECT_FALSE(skin.IsStoredExternally());
}

// Skins whose names differ only in case are two skins with two files; a skin
// without a file in its own case takes the file of another case.
TEST(JsonReaderTest, ExternalControlFilesPreferTheSkinNamesOwnCase)
{
    TempFolder temp;
    // The files differ in the number of empty slots, one against two, so the count tells which was
    // read. This needs a file system that distinguishes case; elsewhere the second write would
    // replace the first file.
    temp.Write("AppSkins/ECase/Std.skn", json({{"lookList", {nullptr}}}).dump());
    temp.Write("AppSkins/ECase/std.skn", json({{"lookList", {nullptr, nullptr}}}).dump());
    const SkinSourceScope source(temp.Folder());

    json document = ErrorBase();
    json upper = SubControl("upper", "ECase", "Std");
    upper["storage"] = "external";
    json lower = SubControl("lower", "ECase", "std");
    lower["storage"] = "external";
    document["skins"][0]["subControls"] = json::array({upper, lower});
    temp.Write("Application.dsc", document.dump());

    ConstRCPtr<LApplicationDescriptor> app;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
    const auto& loaded = (*app->GetAppSkins().GetAt(0))->GetControls();
    ASSERT_EQ(2u, loaded.GetCount());
    EXPECT_EQ("Std", Narrow(ControlAt(loaded, 0)->GetSkin()->GetSkinName()));
    // The pairs belong together: "Std" with one slot, "std" with two. Reading either file for both
    // skins would break one of the counts.
    EXPECT_EQ(1u, ControlAt(loaded, 0)->GetSkin()->GetLookList()->GetCount());
    EXPECT_EQ("std", Narrow(ControlAt(loaded, 1)->GetSkin()->GetSkinName()));
    EXPECT_EQ(2u, ControlAt(loaded, 1)->GetSkin()->GetLookList()->GetCount());

    // Without its own file the base name matches ignoring case.
    std::filesystem::remove(temp.Path() / "AppSkins/ECase/std.skn");
    // Loads into the slots of the first load, which are replaced on success, so the references
    // taken from the earlier result are not used after this line.
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
    const auto& borrowed = (*app->GetAppSkins().GetAt(0))->GetControls();
    ASSERT_EQ(2u, borrowed.GetCount());
    // The skin keeps the name it was asked for, even though the contents now come from Std.skn, as
    // the single slot on the next line shows.
    EXPECT_EQ("std", Narrow(ControlAt(borrowed, 1)->GetSkin()->GetSkinName()));
    EXPECT_EQ(1u, ControlAt(borrowed, 1)->GetSkin()->GetLookList()->GetCount());
}

// Every number of the description is range-checked: one the model cannot
// hold fails the load with the reader's error instead of being taken wrapped.
TEST(JsonReaderTest, NumbersOutOfRangeFailTheLoad)
{
    const auto set = [](const char* pointer, json value) {
        return [pointer, value](json& doc) { doc[json::json_pointer(pointer)] = value; };
    };
    // Some values would look fine after wrapping: 4294967305 is 2^32 + 9 and would turn into
    // locale 9, and 4294967296 into style 0. Others are just past the limit, such as 2147483648
    // and -2147483649, and 1e39 is too large for a float.
    const std::function<void(json&)> cases[] = {
        [](json& doc) { doc["locales"] = json::array({-1}); },
        [](json& doc) { doc["locales"] = json::array({4294967296.0}); },
        set("/skins/0/subControls/0/stringTable/0/strings/0/lcid", json(4294967305u)),
        set("/parts/0/width", json(2147483648u)),
        set("/parts/0/height", json(-1e300)),
        set("/nonClientLists/0/parts/0/offsetLeft", json(1e300)),
        set("/looks/0/clientPart/offsetTop", json(-2147483649)),
        set("/looks/0/text/xAbsOffset/1", json(3e9)),
        set("/looks/0/text/yRelOffset/0", json(1e39)),
        set("/skins/0/subControls/0/layout/zOrder", json(1e10)),
        set("/skins/0/subControls/0/layout/xPlacement/position/absOffset", json(1e300)),
        set("/skins/0/subControls/0/layout/xPlacement/position/anchor", json(-1e300)),
        set("/skins/0/subControls/0/layout/yPlacement/maxSize/relOffset", json(1e300)),
        set("/skins/0/subControls/0/font", json({{"size", 1e300}})),
        set("/skins/0/subControls/0/font", json({{"style", 4294967296.0}})),
    };
    TempFolder temp;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The cases are bare functions without a text, so the index is what identifies a failing
        // one.
        SCOPED_TRACE(i);
        json document = ErrorBase();
        cases[i](document);
        const auto [id, message] = ReadError(temp.Folder(), document);
        EXPECT_EQ(1000, id);
        EXPECT_NE(std::string::npos, message.find("number out of range")) << message;
        temp.Write("Application.dsc", document.dump());
        EXPECT_TRUE(FailsLeavingSlots(temp.Folder()));
    }
}

// A docked or client part without part descriptor is written with the empty
// name; the reader takes that name, when no part has it, for no descriptor.
TEST(JsonReaderTest, EmptyPartNameMeansNoPartDescriptor)
{
    json document = ErrorBase();
    // The offset of 5 from the top serves as a mark by which the part can be found again, as it
    // has no descriptor with a name.
    document["nonClientLists"][0]["parts"].push_back({{"name", ""}, {"offsetTop", 5}});
    document["looks"][0]["clientPart"]["name"] = "";
    TempFolder temp;
    temp.Write("Application.dsc", document.dump());
    ConstRCPtr<LApplicationDescriptor> app;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
    const LLookDescriptorBase& base = *(*controls.begin()->second->GetLookList()->GetAt(0))->GetBase();
    // The client part itself must exist. Only the descriptor inside it is absent, so code that
    // uses a client part has to test GetPart() as well.
    ASSERT_TRUE(base.GetClientPart());
    EXPECT_FALSE(base.GetClientPart()->GetPart());
    // The placement is read in full even without a descriptor, with all four edges set.
    EXPECT_EQ(15, base.GetClientPart()->GetPlacement().edges);
    const LNonClientList& list = *base.GetNonClientList();
    ASSERT_EQ(2u, list.GetCount());
    bool sawBare = false;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        // Looks for a part that has both the empty descriptor and the marked offset, wherever it
        // stands in the list.
        sawBare = sawBare || (!list.GetAt(i)->GetPart() && list.GetAt(i)->GetPlacement().offsetTop == 5);
    }
    EXPECT_TRUE(sawBare);
}

// Three documents must give one result, so a "locales" key that is absent, empty or null means the
// same. An empty object is a complete description.
TEST(JsonReaderTest, DefaultsOfAMinimalDescription)
{
    TempFolder temp;
    // "locales" absent, empty and null.
    for (const json& document : {json::object(), json({{"locales", json::array()}}), json({{"locales", nullptr}})}) {
        temp.Write("Application.dsc", document.dump());
        // Declared inside the loop, so each round begins with empty slots and cannot pass on what
        // the previous one loaded.
        ConstRCPtr<LApplicationDescriptor> app;
        JsonSkinStorage::ControlDictionary controls;
        ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, temp.Folder(), u"Application.dsc"));
        EXPECT_EQ("Application", Narrow(app->GetName()));
        ASSERT_EQ(1u, app->GetLocales().GetCount());
        // The fallback is a list with the single locale 9 and not an empty list, so code that uses
        // the locales finds at least one entry.
        EXPECT_EQ(9u, *app->GetLocales().GetAt(0));
        EXPECT_EQ(0u, app->GetAppSkins().GetCount());
        EXPECT_TRUE(controls.empty());
    }
}

// The folder "::" stands for the resources built into the program. The load goes through the same
// entry as one from disk, which is why the same kinds of checks apply.
TEST(JsonReaderTest, ReadsTheDescriptionCompiledIntoTheProgram)
{
    ConstRCPtr<LApplicationDescriptor> app;
    JsonSkinStorage::ControlDictionary controls;
    ASSERT_EQ(S_OK, JsonSkinStorage::LoadApplicationFile(app, controls, u"::", u"Application.dsc"));
    EXPECT_EQ("Embedded", Narrow(app->GetName()));
    // FRAMEWORK_SKINNING_APPSKIN is compiled in as well and is appended.
    ASSERT_EQ(2u, app->GetAppSkins().GetCount());
    EXPECT_EQ("Framework.Skinning", Narrow((*app->GetAppSkins().GetAt(1))->GetName().name));
    const LAppSkin& skin = **app->GetAppSkins().GetAt(0);
    // Guards the chain below, which takes the first control and follows it down to its part
    // without testing the pointers on the way.
    ASSERT_EQ(1u, skin.GetControls().GetCount());
    const auto& part =
        *(*ControlAt(skin.GetControls(), 0)->GetSkin()->GetLookList()->GetAt(0))->GetBase()->GetClientPart()->GetPart();
    // Image names of the resource folder become resource paths, untested.
    EXPECT_EQ("::UpdaterBackground.png", Narrow(part.GetImage().name));
    EXPECT_EQ(1u, controls.size());
}

} // namespace
} // namespace ZEK
