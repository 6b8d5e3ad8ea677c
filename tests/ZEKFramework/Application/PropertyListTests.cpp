/*
 * Exercises XNode, the typed tree behind a property list, from single values up to files on disk.
 * Values, flags and shared ownership come first, then dotted paths, the writer, round trips,
 * saving and the reader. Small helpers build trees from text, write them to memory and load them
 * into an owning pointer, while tests that touch the disk use a fixture around a temporary folder.
 * The limits on depth and on text length are tested on the writing and the reading side alike, so
 * that a tree which loads can also be saved again.
 */
#include "ZEKFramework/Application/PropertyList.h"

#include "Support/DebugCapture.h"

#include <gtest/gtest.h>

#include "Support/TempFolderTest.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Node = std::unique_ptr<XNode>;

// Suits only trees that should be writable. GoogleTest's ASSERT macros need a void function, so a
// failed write is recorded here without stopping the test, and whatever text was produced is still
// returned. Tests that expect an error call Write themselves.
std::string Written(const XNode& node, int flags)
{
    XNode::OutputText output;
    EXPECT_EQ(node.Write(output, flags), 0);
    return output.GetText();
}

// A refused document gives a null Node, so callers assert on it before using the tree. The length
// is passed separately so that a zero byte inside the text does not end it early, and "test.plist"
// is the name that the messages on stderr begin with.
Node Load(const std::string& text, XNode* errorNode = nullptr)
{
    return Node(XNode::LoadFromBuffer(text.c_str(), text.size(), "test.plist", errorNode));
}

// A child of a dict with a name and, by type, a value from text.
XNode* Add(XNode& parent, const char* name, std::uint32_t type, const char* text = nullptr)
{
    // The new node is attached through its parent and is not deleted by the tests: callers hold a
    // borrowed pointer that is good only while the tree keeps the node.
    auto* node = new XNode(&parent, type);
    if (name) {
        node->SetName(name);
    }
    // Without text the node keeps the initial value of its type, which is how the tests make
    // containers and the empty string.
    if (text) {
        node->SetValueFromText(text);
    }
    return node;
}

class PropertyListFile : public ZEK::Testing::TempFolderTest {
protected:
    PropertyListFile() : TempFolderTest("zek-plist") {}
    // The order of a directory listing is unspecified, so the result can be compared directly only
    // when a single name is expected, as in both uses below.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mRoot)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

// --- Values and flags ---

TEST(XNodeValues, SetValueFromTextReadsByType)
{
    // Each row lists what all three getters return, so it also shows that reading one type leaves
    // the other two at zero or false.
    struct Case {
        std::uint32_t type;
        const char* text;
        std::int32_t integer;
        bool boolean;
        float real;
    };
    // A boolean is true when the text begins with "true" in either case, so "truest" passes and
    // "tru" does not. Integers follow the C prefixes, so "010" is octal 8, and a number out of
    // range stops at the nearest 32-bit limit instead of wrapping.
    const Case cases[] = {
        {XNode::TypeBoolean, "TRUE", 0, true, 0},
        {XNode::TypeBoolean, "truest", 0, true, 0},
        {XNode::TypeBoolean, "yes", 0, false, 0},
        {XNode::TypeBoolean, "tru", 0, false, 0},
        {XNode::TypeInteger, "0x10", 16, false, 0},
        {XNode::TypeInteger, "010", 8, false, 0},
        {XNode::TypeInteger, " -42", -42, false, 0},
        {XNode::TypeInteger, "99999999999", 2147483647, false, 0},
        {XNode::TypeInteger, "-99999999999", -2147483647 - 1, false, 0},
        {XNode::TypeReal, "1.5", 0, false, 1.5f},
        {XNode::TypeReal, " -2.25", 0, false, -2.25f},
        {XNode::TypeReal, "+3", 0, false, 3.0f},
        {XNode::TypeReal, "x", 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XNode node(nullptr, c.type);
        node.SetValueFromText(c.text);
        EXPECT_EQ(node.GetInteger(), c.integer);
        EXPECT_EQ(node.GetBoolean(), c.boolean);
        EXPECT_FLOAT_EQ(node.GetReal(), c.real);
    }
}

TEST(XNodeValues, DirtyFlagsRiseThroughContainersAndSameIntegerStaysClean)
{
    XNode root(nullptr, XNode::TypeDict);
    XNode* section = Add(root, "1_0_0", XNode::TypeDict);
    XNode* value = Add(*section, "Index", XNode::TypeNone);
    value->SetInteger(3);
    // Building the tree has left it dirty. Clearing from the root must reach the leaf as well, or
    // the check on the value after the next SetInteger would fail.
    root.MarkDirty(false);
    EXPECT_FALSE(root.IsDirty());

    value->SetInteger(3);
    EXPECT_FALSE(value->IsDirty());
    EXPECT_FALSE(root.IsDirty());

    // Setting from text marks the node dirty even though the number is still 3, whereas SetInteger
    // compared first and left it clean. The mark has to climb through the section to the root, so
    // that asking the root alone tells whether anything changed.
    value->SetValueFromText("3");
    EXPECT_TRUE(value->IsDirty());
    EXPECT_TRUE(section->IsDirty());
    EXPECT_TRUE(root.IsDirty());

    root.MarkDirty(false);
    auto* scratch = new XNode(nullptr, XNode::TypeString);
    // The flag has to be set before the node joins the section: it is the adding of an already
    // volatile child that must leave the containers clean.
    scratch->SetFlag(XNode::FlagVolatile, true);
    section->AddChild(scratch);
    EXPECT_FALSE(root.IsDirty());
}

TEST(XNodeValues, NamesMatchWithoutAsciiCase)
{
    EXPECT_EQ(XNode::HashName("CurrentSkinIndex"), XNode::HashName("CURRENTSKININDEX"));
    EXPECT_EQ(XNode::HashName(""), 0);
    XNode node(nullptr, XNode::TypeString);
    node.SetName("CurrentSkinIndex");
    // The caller supplies the hash together with the name, and both have to come from the same
    // text.
    EXPECT_TRUE(node.NameMatches("currentskinindex", XNode::HashName("currentskinindex")));
    EXPECT_FALSE(node.NameMatches("CurrentSkinIndeX2", XNode::HashName("CurrentSkinIndeX2")));
    node.SetName("");
    // Clearing the name must reset the stored hash too, or the node would still carry the hash of
    // its old name.
    EXPECT_EQ(node.GetNameHash(), 0);
}

TEST(XNodeValues, ArraysHoldSharedNodesUntilTheLastContainerLetsGo)
{
    XNode first(nullptr, XNode::TypeArray);
    XNode second(nullptr, XNode::TypeArray);
    auto* shared = new XNode(nullptr, XNode::TypeString);
    shared->SetString("x");
    first.AddChild(shared);
    // Storing at index 2 of an empty array grows it to three slots, with 0 and 1 left empty.
    // CountChildren(true) includes the empty slots and gives 3; CountChildren(false) counts only
    // the filled one and gives 1.
    second.SetArrayItem(2, shared);
    EXPECT_EQ(shared->GetHoldCount(), 2);
    EXPECT_EQ(second.CountChildren(true), 3);
    EXPECT_EQ(second.CountChildren(false), 1);

    // This gives up one of two holds, so the node lives on in the second array and may still be
    // read. After the shrink below the pointer must not be used again.
    first.RemoveChild(shared);
    EXPECT_EQ(shared->GetHoldCount(), 1);
    EXPECT_EQ(shared->GetParentCount(), 1);
    second.SetArrayCount(1); // shrinking releases the last holder (ASan sees a leak or a double free)
    EXPECT_EQ(second.CountChildren(true), 1);
    EXPECT_EQ(second.GetChild(0), nullptr);
}

// --- Paths ---

TEST(XNodeFind, LooksUpAndCreatesAlongDottedPaths)
{
    XNode root(nullptr, XNode::TypeDict);
    // An empty or null path names the node the search starts from.
    EXPECT_EQ(root.Find(""), &root);
    EXPECT_EQ(root.Find(nullptr), &root);

    XNode* stored = root.Find("1_0_0.CurrentSkinIndex", XNode::FindCreate);
    ASSERT_NE(stored, nullptr);
    stored->SetInteger(4);
    EXPECT_EQ(root.Find("1_0_0.CURRENTSKININDEX"), stored);
    // Empty segments are skipped, so a leading, doubled or trailing dot changes nothing.
    EXPECT_EQ(root.Find(".1_0_0..currentskinindex."), stored);
    EXPECT_EQ(root.Find("1_0_0.Missing"), nullptr);
    EXPECT_EQ(root.Find("1_0_0.Missing"), nullptr) << "a lookup without creation creates nothing";

    // A string on the way becomes a dict.
    XNode* text = root.Find("s", XNode::FindCreate);
    // The string is there to be lost: creating a path through it turns this same node into a dict,
    // and the pointer taken before stays valid.
    text->SetString("gone");
    XNode* b = root.Find("s.a.b", XNode::FindCreate);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text->GetType(), XNode::TypeDict);
    EXPECT_EQ(root.Find("s.a")->GetType(), XNode::TypeDict);
    // A leaf created by name has no type until a value is set, unlike a created array entry, which
    // starts as a dict.
    EXPECT_EQ(b->GetType(), XNode::TypeNone);
    EXPECT_EQ(b->GetName(), "b");

    // A missing array entry: the array and four empty dicts, the fourth returned.
    XNode* fourth = root.Find("a[3]", XNode::FindCreate);
    XNode* a = root.Find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetType(), XNode::TypeArray);
    ASSERT_EQ(a->CountChildren(true), 4);
    EXPECT_EQ(a->GetChild(3), fourth);
    EXPECT_EQ(fourth->GetType(), XNode::TypeDict);

    XNode* name = root.Find("list[2].name", XNode::FindCreate);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(root.Find("list[2].NAME"), name);
    EXPECT_EQ(root.Find("list[9]"), nullptr);
    // The index has twenty digits and exceeds even an unsigned 64-bit integer. It must be refused
    // although creation is allowed, not wrapped to some small slot.
    EXPECT_EQ(root.Find("list[99999999999999999999]", XNode::FindCreate), nullptr);

    // Detaching removes the node from its container.
    EXPECT_EQ(root.Find("1_0_0.CurrentSkinIndex", XNode::FindDetach), nullptr);
    // The detaching call returned null although the entry was there, so its result does not show
    // that anything was removed; this second lookup does.
    EXPECT_EQ(root.Find("1_0_0.CurrentSkinIndex"), nullptr);
}

TEST(XNodeFind, VolatileCreationMarksOnlyTheNewLeaf)
{
    XNode root(nullptr, XNode::TypeDict);
    XNode* leaf = root.Find("a.b", XNode::FindCreateVolatile);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->IsVolatile());
    // Volatile nodes are left out of an ordinary write. Were the new container marked too,
    // everything stored under it later would be left out with it.
    EXPECT_FALSE(root.Find("a")->IsVolatile());
}

TEST(XNodeFind, CreatesNothingBeyondSixtyFourLevels)
{
    std::string path = "k";
    // Starting at 2, the loop adds 62 names to the first "k", which makes 63.
    for (int level = 2; level < XNode::kMaxDepth; ++level) {
        path += ".k";
    }
    XNode root(nullptr, XNode::TypeDict);
    XNode* deepest = root.Find(path.c_str(), XNode::FindCreate); // 63 levels below the root: 64 in all
    ASSERT_NE(deepest, nullptr);
    // The value guards the deepest node against the two refused calls that follow. Had either of
    // them turned it into a container before giving up, the integer would be missing from the
    // written text.
    deepest->SetInteger(1);
    EXPECT_EQ(root.Find((path + ".k").c_str(), XNode::FindCreate), nullptr);
    EXPECT_EQ(root.Find((path + "[0]").c_str(), XNode::FindCreate), nullptr);
    EXPECT_EQ(Written(root, 0).find("<integer>1</integer>") != std::string::npos, true);
}

// --- Writer ---

TEST(XNodeWrite, ElementsKeysAndEscapes)
{
    XNode root(nullptr, XNode::TypeDict);
    Add(root, "a<b", XNode::TypeString, "x & \"y\" 'z' >");
    Add(root, "raw", XNode::TypeData, "QUJD");
    Add(root, "r", XNode::TypeReal, "1.5");
    Add(root, "i", XNode::TypeInteger, "-7");
    XNode* flag = Add(root, "t", XNode::TypeBoolean, "true");
    flag->SetFlag(XNode::FlagVisible, true);
    flag->SetFlag(XNode::FlagLocked, true);
    XNode* list = Add(root, "l", XNode::TypeArray);
    // Array entries are written without keys, so this name must not show up in the output.
    Add(*list, "ignored", XNode::TypeBoolean, "false");
    Add(*list, nullptr, XNode::TypeNone); // not written
    Add(root, "e", XNode::TypeDict);
    // A dict whose only child has no type writes nothing inside, so it must take the short form
    // <dict/>, just like the really empty one above.
    Add(*Add(root, "u", XNode::TypeDict), "untyped", XNode::TypeNone);

    // Reals get six decimals, so 1.5 becomes 1.500000. Data goes out as the text it was given, and
    // keys are escaped in the same way as values.
    EXPECT_EQ(Written(root, 0), "<dict>\n"
                                "\t<key>a&lt;b</key><string>x &amp; &quot;y&quot; &apos;z&apos; &gt;</string>\n"
                                "\t<key>raw</key><data>QUJD</data>\n"
                                "\t<key>r</key><real>1.500000</real>\n"
                                "\t<key>i</key><integer>-7</integer>\n"
                                "\t<key>t</key><true visible=\"true\" locked=\"true\"/>\n"
                                "\t<key>l</key><array>\n"
                                "\t\t<false/>\n"
                                "\t</array>\n"
                                "\t<key>e</key><dict/>\n"
                                "\t<key>u</key><dict/>\n"
                                "</dict>\n");
}

TEST(XNodeWrite, VolatileNodesOnlyOnRequest)
{
    XNode root(nullptr, XNode::TypeDict);
    XNode* scratch = Add(root, "scratch", XNode::TypeInteger, "1");
    scratch->SetFlag(XNode::FlagVolatile, true);
    EXPECT_EQ(Written(root, 0), "<dict/>\n");
    // The dirty attributes appear because nothing has cleared the marks left by building the tree.
    EXPECT_EQ(Written(root, XNode::WriteVolatile | XNode::WriteStateAttributes),
              "<dict dirty=\"true\">\n\t<key>scratch</key><integer volatile=\"true\" dirty=\"true\">1</integer>\n"
              "</dict>\n");
}

TEST(XNodeWrite, RefusesWhatCannotBeWrittenInsteadOfCuttingIt)
{
    struct Case {
        const char* what;
        std::string text;
        int error;
    };
    // The limit applies to the escaped length. Each ampersand becomes the five bytes of &amp;, so
    // with a limit of 16383 the third row has 16383 / 5 + 1 = 3277 of them, which escape to 16385
    // bytes.
    const Case cases[] = {
        {"longest piece", std::string(XNode::kMaxPiece, 'x'), 0},
        {"one byte more", std::string(XNode::kMaxPiece + 1, 'x'), XNode::ErrorPieceTooLong},
        {"escaping makes it too long", std::string(XNode::kMaxPiece / 5 + 1, '&'), XNode::ErrorPieceTooLong},
        {"control character", std::string("a\x01z"), XNode::ErrorNotXmlText},
        {"broken UTF-8", std::string("a\xC3"), XNode::ErrorNotXmlText},
        {"encoded surrogate", std::string("\xED\xA0\x80"), XNode::ErrorNotXmlText},
        {"overlong form", std::string("\xC0\xAF"), XNode::ErrorNotXmlText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XNode root(nullptr, XNode::TypeDict);
        Add(root, "k", XNode::TypeString, c.text.c_str());
        XNode::OutputText output;
        // WriteDocument adds the plist wrapper, whose closing tag serves below as the sign that
        // writing ran to the end.
        EXPECT_EQ(root.Write(output, XNode::WriteDocument), c.error);
        // The check on text alone must agree with the writer in each case, since a caller may rely
        // on it before storing a value.
        EXPECT_EQ(XNode::IsWritableText(c.text), c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(output.GetText().find("</plist>"), std::string::npos) << "writing stops at the error";
        }
    }
}

TEST(XNodeWrite, RefusesATreeDeeperThanSixtyFourLevels)
{
    XNode root(nullptr, XNode::TypeArray);
    XNode* level = &root;
    // The root is level 1 and the loop adds 63 arrays, which makes 64.
    for (int i = 1; i < XNode::kMaxDepth; ++i) {
        level = Add(*level, nullptr, XNode::TypeArray);
    }
    EXPECT_EQ(Written(root, 0).size() > 0, true) << "64 levels, the last an empty array";
    // A plain value counts as a level too: this integer is the 65th.
    Add(*level, nullptr, XNode::TypeInteger, "1");
    XNode::OutputText output;
    EXPECT_EQ(root.Write(output, 0), XNode::ErrorTooDeep);
}

// --- Round trip ---

TEST(XNodeRoundTrip, TypedValuesComeBackTheSame)
{
    XNode root(nullptr, XNode::TypeDict);
    Add(root, "Application", XNode::TypeString, "Updater");
    XNode* section = Add(root, "1_0_0", XNode::TypeDict);
    struct Value {
        const char* name;
        std::uint32_t type;
        const char* text;
    };
    // An XML parser turns a raw carriage return into a line feed, so the first text comes back
    // whole only if the writer escapes it. The value -0.125 is exact both in binary and in six
    // decimals, which lets the reals be compared for equality below.
    const Value values[] = {
        {"Text", XNode::TypeString, "caf\xC3\xA9 <&> \"'\"\ttab\nline\rreturn"},
        {"Empty", XNode::TypeString, nullptr},
        {"Yes", XNode::TypeBoolean, "true"},
        {"No", XNode::TypeBoolean, "false"},
        {"Small", XNode::TypeInteger, "-2147483648"},
        {"Large", XNode::TypeInteger, "2147483647"},
        {"Real", XNode::TypeReal, "-0.125"},
        {"Raw", XNode::TypeData, "AAEC/w=="},
        {"EmptyDict", XNode::TypeDict, nullptr},
        {"EmptyArray", XNode::TypeArray, nullptr},
    };
    for (const Value& v : values) {
        Add(*section, v.name, v.type, v.text);
    }
    XNode* list = Add(*section, "List", XNode::TypeArray);
    Add(*list, nullptr, XNode::TypeString, "first");
    XNode* inner = Add(*list, nullptr, XNode::TypeDict);
    Add(*inner, "Deep", XNode::TypeInteger, "5")->SetFlag(XNode::FlagLocked, true);

    const std::string text = Written(root, XNode::WriteDocument);
    const Node loaded = Load(text);
    ASSERT_NE(loaded, nullptr);
    // A freshly loaded tree must start clean, or it would look changed before anyone touched it.
    EXPECT_FALSE(loaded->IsDirty());
    // Equal text alone proves too little, since something the writer drops would be absent both
    // times. The loop below therefore compares the loaded nodes with the original ones.
    EXPECT_EQ(Written(*loaded, XNode::WriteDocument), text);

    XNode* back = loaded->Find("1_0_0");
    ASSERT_NE(back, nullptr);
    // The counts are asserted first because the loop uses one index for both containers. Comparing
    // by index also checks that the order of the entries is kept.
    ASSERT_EQ(back->CountChildren(true), section->CountChildren(true));
    for (int i = 0; i < section->CountChildren(true); ++i) {
        const XNode* want = section->GetChild(static_cast<std::size_t>(i));
        const XNode* got = back->GetChild(static_cast<std::size_t>(i));
        SCOPED_TRACE(want->GetName());
        EXPECT_EQ(got->GetName(), want->GetName());
        EXPECT_EQ(got->GetType(), want->GetType());
        EXPECT_STREQ(got->GetText(), want->GetText());
        EXPECT_EQ(got->GetInteger(), want->GetInteger());
        EXPECT_EQ(got->GetBoolean(), want->GetBoolean());
        EXPECT_EQ(got->GetReal(), want->GetReal());
        EXPECT_EQ(got->CountChildren(true), want->CountChildren(true));
    }
    const XNode* deep = loaded->Find("1_0_0.List[1].Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetInteger(), 5);
    EXPECT_EQ(deep->GetFlags() & XNode::FlagLocked, XNode::FlagLocked);
}

TEST(XNodeRoundTrip, TextInPiecesIsTakenWhole)
{
    // Expat hands text over in pieces at entity references and line ends.
    const Node root = Load("<dict><key>a&amp;b</key><data>QU\nJD</data><key>n</key><integer>1&#50;</integer></dict>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Find("a&b")->GetText(), "QU\nJD");
    // The character reference stands for the digit 2, so the pieces "1" and "2" have to be joined
    // before the number is read. Converting them one at a time would give 1 or 2 instead of 12.
    EXPECT_EQ(root->Find("n")->GetInteger(), 12);
}

// --- Saving to a file ---

TEST_F(PropertyListFile, SavedFileHasTheHeaderCrLfAndTabs)
{
    XNode root(nullptr, XNode::TypeDict);
    Add(root, "Application", XNode::TypeString, "Updater");
    root.Find("1_0_0.CurrentSkinIndex", XNode::FindCreate)->SetInteger(2);
    ASSERT_EQ(root.SaveToFile(Path("UserSettings.ini").c_str(), 0), 0);
    // The file has CR LF line ends, while the same tree written to memory has plain line feeds.
    EXPECT_EQ(ReadAll(Path("UserSettings.ini")), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                 "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
                                                 "<plist version=\"1.0\">\r\n"
                                                 "<dict>\r\n"
                                                 "\t<key>Application</key><string>Updater</string>\r\n"
                                                 "\t<key>1_0_0</key><dict>\r\n"
                                                 "\t\t<key>CurrentSkinIndex</key><integer>2</integer>\r\n"
                                                 "\t</dict>\r\n"
                                                 "</dict>\r\n"
                                                 "</plist>\r\n");
    const Node loaded(XNode::LoadFromFile(Path("UserSettings.ini").c_str(), nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Find("1_0_0.CurrentSkinIndex")->GetInteger(), 2);
    EXPECT_EQ(Names(), std::vector<std::string>{"UserSettings.ini"}) << "no temporary file is left";
}

TEST_F(PropertyListFile, FailedWritesReportAnErrorAndKeepTheOldFile)
{
    WriteAll(Path("old.ini"), "old");
    XNode tooLong(nullptr, XNode::TypeDict);
    Add(tooLong, "k", XNode::TypeString, std::string(XNode::kMaxPiece + 1, 'x').c_str());
    // The writer's own error code comes through the save unchanged; when the system refuses a
    // write, the result is the errno value instead, as the interrupted save below expects.
    EXPECT_EQ(tooLong.SaveToFile(Path("old.ini").c_str(), 0), XNode::ErrorPieceTooLong);
    EXPECT_EQ(ReadAll(Path("old.ini")), "old");

    XNode fine(nullptr, XNode::TypeDict);
    WriteAll(Path("file"), "x");
    EXPECT_NE(fine.SaveToFile(Path("file/settings.ini").c_str(), 0), 0) << "the parent is a file";
    // Saving does not create missing folders.
    EXPECT_NE(fine.SaveToFile(Path("missing/settings.ini").c_str(), 0), 0);
    EXPECT_NE(fine.SaveToFile("", 0), 0);
    EXPECT_EQ(ReadAll(Path("file")), "x");
}

// A write cut off by the file-size limit (as by a full disk) fails with the
// system's reason and leaves the old file as it was, with no temporary file
// beside it.
void InterruptedSave(const std::string& path)
{
    XNode root(nullptr, XNode::TypeDict);
    // The values alone take 200 times 33 bytes, 6600 in all, so the output is sure to cross the
    // limit of 4096 bytes.
    for (int i = 0; i < 200; ++i) {
        Add(root, ("Key" + std::to_string(i)).c_str(), XNode::TypeString, "a value long enough to pass 4 KiB");
    }
    // By default this signal kills the process. Once it is ignored, a write past the limit fails
    // with EFBIG, which is the result under test.
    std::signal(SIGXFSZ, SIG_IGN);
    // Lowering the hard limit cannot be undone by an ordinary process, so this function must run
    // only in a forked child.
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::_Exit(2);
    }
    // _Exit runs no destructors or exit handlers, so the child neither cleans up the folder it
    // shares with the parent nor goes on with the other tests. Status 0 means the save failed for
    // the expected reason, 1 any other outcome, and 2 that the limit could not be set.
    std::_Exit(root.SaveToFile(path.c_str(), 0) == EFBIG ? 0 : 1);
}

TEST_F(PropertyListFile, InterruptedWriteLeavesTheOldFileIntact)
{
    const std::string old = "<dict><key>Kept</key><integer>1</integer></dict>";
    WriteAll(Path("settings.ini"), old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InterruptedSave(Path("settings.ini"));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so a child killed by a signal must
    // stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write is reported as a failure";
    EXPECT_EQ(ReadAll(Path("settings.ini")), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

// --- Reader ---

std::string Nested(int levels)
{
    // The result is well formed at any depth from 1 up, so depth is the only ground for refusing
    // it.
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<array>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</array>";
    }
    return text;
}

TEST(XNodeLoad, SixtyFourLevelsAreRead)
{
    const Node root = Load(Nested(XNode::kMaxDepth));
    ASSERT_NE(root, nullptr);
    // The plist element is not counted as a level: the same 64 arrays still load inside it.
    const Node withPlist = Load("<plist version=\"1.0\">" + Nested(XNode::kMaxDepth) + "</plist>");
    EXPECT_NE(withPlist, nullptr);
}

TEST(XNodeLoad, HostileAndBrokenDocumentsGiveNoTreeAndAMessage)
{
    // Fully expanded this is only 9 times 10 copies of a three-letter word, 270 bytes, so no size
    // limit would catch it. It has to be refused for declaring entities at all.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                               "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
                               "<dict><key>a</key><string>&lol3;</string></dict>";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The row with the zero byte gives its length, 14, because the string would otherwise end at
    // that byte. The 5000 quotes fit the limit as read but take six bytes each once escaped, 30000
    // in all, so the reader refuses what the writer could not save.
    const Case cases[] = {
        {"empty", "", "no element found"},
        {"not XML", "CurrentSkinIndex=3", "not well-formed (invalid token)"},
        {"truncated", "<plist version=\"1.0\">\n<dict>\n\t<key>a</key><integer>1</int", "unclosed token"},
        {"mismatched tags", "<dict><key>a</string></dict>", "mismatched tag"},
        {"binary zero", std::string("<dict>\0</dict>", 14), "not well-formed (invalid token)"},
        {"65 levels", Nested(XNode::kMaxDepth + 1), "nesting deeper than 64 levels"},
        {"deep nesting", Nested(100000), "nesting deeper than 64 levels"},
        {"huge text", "<dict><key>a</key><string>" + std::string(XNode::kMaxPiece + 1, 'x') + "</string></dict>",
         "a text longer than 16383 bytes"},
        {"huge name", "<dict><key>" + std::string(XNode::kMaxPiece + 1, 'k') + "</key><true/></dict>",
         "a text longer than 16383 bytes"},
        {"too long once escaped", "<dict><key>a</key><string>" + std::string(5000, '"') + "</string></dict>",
         "a text longer than 16383 bytes"},
        {"entity expansion", laughs, "an internal DTD subset is not accepted"},
        {"external entity",
         "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><dict><key>a</key><string>&x;</string></dict>",
         "an internal DTD subset is not accepted"},
        {"parameter entity", "<!DOCTYPE d [<!ENTITY % p SYSTEM \"http://localhost/p.dtd\"> %p;]><dict/>",
         "an internal DTD subset is not accepted"},
        {"internal subset", "<!DOCTYPE d [<!ATTLIST true visible CDATA \"true\">]><dict/>",
         "an internal DTD subset is not accepted"},
        {"undeclared entity", "<dict><key>a</key><string>&x;</string></dict>", "undefined entity"},
        {"two top-level values", "<plist><dict/><dict/></plist>", "more than one top-level value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XNode error(nullptr, XNode::TypeNone);
        // The capture has to stand before the load, since the message is written to stderr while
        // the document is being read.
        ZEK::Test::StderrCapture capture;
        const Node root = Load(c.text, &error);
        const std::string message = capture.Text();
        EXPECT_EQ(root, nullptr);
        EXPECT_NE(message.find(std::string("test.plist:")), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(error.GetType(), XNode::TypeString);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the line number open.
        EXPECT_EQ(std::string(error.GetText()).rfind(std::string("XML Load Error \"") + c.reason + "\" line ", 0), 0u)
            << error.GetText();
    }
}

TEST(XNodeLoad, ErrorNamesTheLine)
{
    XNode error(nullptr, XNode::TypeNone);
    ZEK::Test::StderrCapture capture;
    EXPECT_EQ(Load("<dict>\n<key>a</key>\n<integer>1</dict>", &error), nullptr);
    // The same failure is told twice in different forms: a sentence in the error node for the
    // caller, and name, line and reason on stderr.
    EXPECT_STREQ(error.GetText(), "XML Load Error \"mismatched tag\" line 3");
    EXPECT_NE(capture.Text().find("test.plist:3: mismatched tag"), std::string::npos);
}

TEST(XNodeLoad, ABareDictAndAPlistGiveTheSameShape)
{
    const Node bare = Load("<dict><key>Application</key><string>Updater</string></dict>");
    const Node plist = Load("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Application</key>"
                            "<string>Updater</string></dict></plist>");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(plist, nullptr);
    EXPECT_EQ(Written(*bare, 0), Written(*plist, 0));
    // The path starts at the dict in both forms, because the plist wrapper leaves no node of its
    // own.
    EXPECT_STREQ(plist->Find("application")->GetText(), "Updater");
}

TEST_F(PropertyListFile, LoadFromFileGivesNothingQuietlyForMissingFilesAndRefusesHugeOnes)
{
    ZEK::Test::StderrCapture quiet;
    EXPECT_EQ(XNode::LoadFromFile(Path("missing.ini").c_str(), nullptr), nullptr);
    EXPECT_EQ(XNode::LoadFromFile(mRoot.string().c_str(), nullptr), nullptr) << "a folder";
    // A file that is not there is an ordinary case and prints nothing, unlike a file that exists
    // but cannot be accepted.
    EXPECT_EQ(quiet.Text(), "");

    {
        // The inner block closes the stream, so all the bytes are in the file before it is loaded.
        std::ofstream out(Path("huge.ini"), std::ios::binary);
        out << "<dict>";
        // The padding alone is as large as a file may be, and the two tags push it 13 bytes over.
        // The content is otherwise an ordinary empty dict, so only the size can cause the refusal.
        out << std::string(XNode::kMaxFileSize, ' ');
        out << "</dict>";
    }
    ZEK::Test::StderrCapture capture;
    EXPECT_EQ(XNode::LoadFromFile(Path("huge.ini").c_str(), nullptr), nullptr);
    // The line is given as 0 because the fault lies with the file as a whole.
    EXPECT_NE(capture.Text().find("huge.ini:0: the file is larger than 4 MiB"), std::string::npos);
}

} // namespace
