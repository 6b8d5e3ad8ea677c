/*
 * Drives the settings manager from outside: a test writes or omits a file in its own folder, opens
 * it for a handle, reads and stores values through that handle, then checks the return codes, the
 * raw bytes on the disk or the text on stderr. Values live in memory until a save, and a path that
 * is still open gives back its old handle, so a test that wants to see what the disk holds must
 * close the file before it opens it again. In the calls made here 0 is success, 1 a file already
 * open, -1 a refusal or failure and -3 a handle that names no open file. The helpers of the
 * fixture check these codes themselves, so a test can compare the value alone.
 */
#include "ZEKFramework/Application/IniFileManager.h"
#include "ZEKFramework/Application/PropertyList.h"

#include "Support/DebugCapture.h"
#include "Support/FileAccess.h"

#include <gtest/gtest.h>

#include "Support/TempFolderTest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace ZEK;

namespace {

// Gives each test a fresh manager, so handles and unsaved values do not pass from one test to the
// next.
class IniFileManagerTest : public ZEK::Testing::TempFolderTest {
protected:
    IniFileManagerTest() : TempFolderTest("zek-ini") {}
    void SetUp() override
    {
        // The base class comes first, as in any fixture built on another; the manager is made once
        // that has run.
        TempFolderTest::SetUp();
        mManager = RCPtr<LIniFileManager>(new LIniFileManager());
        EXPECT_EQ(mManager->Initialize(WString()), 0);
    }
    void TearDown() override
    {
        // Closes what the test left open before the base class tears down. The result is not
        // checked here: a test that cares about a failed save asks for it itself.
        mManager->SaveAndCloseAll();
        TempFolderTest::TearDown();
    }

    // Opens a file of the section 1.0.0 for the application Updater.
    IniFileHandle Open(const std::string& name, int expected = 0)
    {
        // Starts at 0, which is no valid handle in these tests, so an open that stores nothing is
        // caught by a later check against 0.
        IniFileHandle handle = 0;
        EXPECT_EQ(mManager->OpenFile(WString(Path(name).c_str()), WString(u"1.0.0"), WString(u"Updater"), &handle),
                  expected);
        return handle;
    }
    // Expects 0 for a missing key too: the fallback counts as a success. No test stores -99, so
    // reading it means that the fallback was used.
    std::int32_t Int(IniFileHandle file, const char16_t* key, std::int32_t fallback = -99)
    {
        std::int32_t value = 0;
        EXPECT_EQ(mManager->GetInt(file, WString(key), fallback, &value), 0);
        return value;
    }
    // Tells two cases apart: a missing key gives "default", while a key whose value is not a
    // string gives an empty text.
    std::string Text(IniFileHandle file, const char16_t* key, const char16_t* fallback = u"default")
    {
        WString value;
        EXPECT_EQ(mManager->GetString(file, WString(key), WString(fallback), &value), 0);
        return ToUtf8(value);
    }

    RCPtr<LIniFileManager> mManager;
};

TEST_F(IniFileManagerTest, ANewFileHoldsOnlyTheApplicationAndIsWrittenOnlyOnceChanged)
{
    const IniFileHandle file = Open("UserSettings.ini");
    ASSERT_NE(file, 0u);
    // Looking up a key starts inside the dict of the section, so Application, which stands beside
    // that dict at the top of the file, is not found.
    EXPECT_FALSE(mManager->KeyExists(file, WString(u"Application"))) << "keys live in the section dict";
    // Having nothing to write is a success, so the code alone does not say whether a file was
    // made; the next line looks for it.
    EXPECT_EQ(mManager->SaveFile(file), 0);
    EXPECT_FALSE(fs::exists(Path("UserSettings.ini"))) << "an unchanged new file is not written";

    EXPECT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 2), 0);
    EXPECT_EQ(mManager->SaveFile(file), 0);
    // Compares the whole file byte by byte, so the line ends (CR LF), the tabs and the order of
    // the keys are part of the format. The section 1.0.0 stands there as 1_0_0: in a key of this
    // manager a dot leads into an inner dict.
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
}

TEST_F(IniFileManagerTest, OpeningTheSamePathTwiceGivesTheSameHandle)
{
    const IniFileHandle first = Open("a.ini");
    IniFileHandle second = 0;
    // The path alone decides whether a file is already open. The other section and application
    // name given here do not make a second handle; the call returns 1 instead of 0.
    EXPECT_EQ(mManager->OpenFile(WString(Path("a.ini").c_str()), WString(u"other"), WString(u"Other"), &second), 1);
    EXPECT_EQ(second, first);
    const IniFileHandle other = Open("b.ini");
    EXPECT_NE(other, first);
}

TEST_F(IniFileManagerTest, TypedValuesSurviveSavingAndReopening)
{
    IniFileHandle file = Open("settings.ini");
    ASSERT_EQ(mManager->SetInt(file, WString(u"Int"), -123456), 0);
    ASSERT_EQ(mManager->SetString(file, WString(u"Text"), WString(u"Gr\u00fc\u00dfe <&> \"\" \U0001F600")), 0);
    ASSERT_EQ(mManager->SetString(file, WString(u"Empty"), WString()), 0);
    // The list does not exist yet. Storing at index 1 makes it with two items, the first one
    // empty, which is why the count read back below is 2.
    ASSERT_EQ(mManager->SetArrayString(file, WString(u"List"), 1, WString(u"second")), 0);
    ASSERT_EQ(mManager->SetInt(file, WString(u"Window.Main.Width"), 800), 0);
    ASSERT_EQ(mManager->SetString(file, WString(u"Recent[2].Path"), WString(u"/tmp/x.bin")), 0);
    // Closing everything matters here: were the file still open, the next open would return 1 and
    // the values would come from memory, proving nothing about the file.
    ASSERT_EQ(mManager->SaveAndCloseAll(), 0);

    file = Open("settings.ini");
    EXPECT_EQ(Int(file, u"Int"), -123456);
    EXPECT_EQ(Text(file, u"Text"), "Gr\u00fc\u00dfe <&> \"\" \U0001F600");
    EXPECT_EQ(Text(file, u"Empty"), "");
    std::int32_t count = 0;
    EXPECT_EQ(mManager->GetArrayCount(file, WString(u"List"), &count), 0);
    EXPECT_EQ(count, 2);
    WString entry;
    EXPECT_EQ(mManager->GetArrayString(file, WString(u"List"), 1, &entry), 0);
    EXPECT_EQ(ToUtf8(entry), "second");
    // Keys match whatever their case, at each level of a dotted key.
    EXPECT_EQ(Int(file, u"window.main.WIDTH"), 800);
    EXPECT_EQ(Text(file, u"Recent[2].Path"), "/tmp/x.bin");

    // The dotted keys are dicts inside the section dict.
    EXPECT_EQ(mManager->GetChildCount(file, WString(u"Window"), &count), 0);
    // Window holds Main alone; Width is one level further down and is not counted.
    EXPECT_EQ(count, 1);
    WString name;
    // The name comes back as it was first written, not in the case a later lookup used.
    EXPECT_EQ(mManager->GetChildName(file, WString(u"Window.Main"), 0, &name), 0);
    EXPECT_EQ(ToUtf8(name), "Width");
    EXPECT_NE(ReadAll(Path("settings.ini")).find("\t<key>1_0_0</key><dict>\r\n"), std::string::npos);
}

TEST_F(IniFileManagerTest, GetIntConvertsByType)
{
    // A file by another hand: no XML declaration, no document type and no Application key. It
    // opens like one the manager wrote.
    WriteAll(Path("types.ini"), "<plist version=\"1.0\"><dict><key>1_0_0</key><dict>"
                                "<key>Text</key><string>7</string>"
                                "<key>Up</key><real>2.9</real>"
                                "<key>Down</key><real>-2.9</real>"
                                "<key>Huge</key><real>1e20</real>"
                                "<key>Yes</key><true/>"
                                "<key>No</key><false/>"
                                "<key>Dict</key><dict/>"
                                "<key>Number</key><integer>42</integer>"
                                "</dict></dict></plist>");
    const IniFileHandle file = Open("types.ini");
    struct Case {
        const char16_t* key;
        std::int32_t value;
    };
    // A string is not parsed, so "7" gives 0 and not 7. Reals are cut towards zero (2.9 to 2, -2.9
    // to -2) and one beyond the range is held at the largest 32-bit value. A dict gives 0; the
    // fallback is left for a key that is not there.
    const Case cases[] = {
        {u"Text", 0}, {u"Up", 2},   {u"Down", -2},   {u"Huge", 2147483647}, {u"Yes", 1},
        {u"No", 0},   {u"Dict", 0}, {u"Number", 42}, {u"NUMBER", 42},       {u"Missing", -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(WString(c.key)));
        EXPECT_EQ(Int(file, c.key), c.value);
    }
    // No conversion the other way: the integer 42 read as text is empty, neither "42" nor the
    // fallback, since the key exists.
    EXPECT_EQ(Text(file, u"Number"), "");
    EXPECT_EQ(Text(file, u"Missing"), "default");
    EXPECT_EQ(Text(file, u"Text"), "7");
    EXPECT_TRUE(mManager->KeyExists(file, WString(u"NUMBER")));
    EXPECT_FALSE(mManager->KeyExists(file, WString(u"Numbers")));
}

TEST_F(IniFileManagerTest, ArraysGrowShrinkAndLoseItems)
{
    const IniFileHandle file = Open("arrays.ini");
    ASSERT_EQ(mManager->SetArrayString(file, WString(u"A"), 0, WString(u"zero")), 0);
    ASSERT_EQ(mManager->SetArrayString(file, WString(u"A"), 1, WString(u"one")), 0);
    // Jumps from two items to index 5, so the array grows to 6 and the items 2, 3 and 4 are filled
    // in between.
    ASSERT_EQ(mManager->SetArrayString(file, WString(u"A"), 5, WString(u"five")), 0);
    std::int32_t count = 0;
    EXPECT_EQ(mManager->GetArrayCount(file, WString(u"A"), &count), 0);
    EXPECT_EQ(count, 6);
    for (int i = 2; i < 5; ++i) {
        // Filled beforehand, so that an empty result shows the call wrote it and did not just
        // leave the variable alone.
        WString text(u"not emptied");
        EXPECT_EQ(mManager->GetArrayString(file, WString(u"A"), i, &text), 0);
        EXPECT_EQ(ToUtf8(text), "");
    }
    // The later items move down by one: "one" goes from index 1 to 0, and five items are left with
    // 4 as the last index. Index 5, valid a moment ago, is now refused.
    EXPECT_EQ(mManager->RemoveArrayItem(file, WString(u"A"), 0), 0);
    WString text;
    EXPECT_EQ(mManager->GetArrayString(file, WString(u"A"), 0, &text), 0);
    EXPECT_EQ(ToUtf8(text), "one");
    EXPECT_EQ(mManager->RemoveArrayItem(file, WString(u"A"), 5), -1);
    // A failed read still empties the output, which held "one" until here.
    EXPECT_EQ(mManager->GetArrayString(file, WString(u"A"), 5, &text), -1);
    EXPECT_EQ(ToUtf8(text), "");

    // Shrinking drops items from the end and keeps the first.
    ASSERT_EQ(mManager->SetArrayCount(file, WString(u"A"), 1), 0);
    EXPECT_EQ(mManager->GetArrayCount(file, WString(u"A"), &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mManager->GetArrayString(file, WString(u"A"), 0, &text), 0);
    EXPECT_EQ(ToUtf8(text), "one");

    // A value of another type becomes an array; errors of shape give -1.
    ASSERT_EQ(mManager->SetInt(file, WString(u"N"), 3), 0);
    // Reading the count does not convert the integer; it fails. Setting the count is what turns
    // the value into an array, and the 3 is lost.
    EXPECT_EQ(mManager->GetArrayCount(file, WString(u"N"), &count), -1);
    EXPECT_EQ(mManager->SetArrayCount(file, WString(u"N"), 2), 0);
    EXPECT_EQ(mManager->GetArrayCount(file, WString(u"N"), &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(mManager->SetArrayCount(file, WString(u"N"), -1), -1);
    EXPECT_EQ(mManager->SetArrayString(file, WString(u"N"), -1, WString(u"x")), -1);
    // The largest index would need a count of 2147483648, one more than a 32-bit integer holds. It
    // has to be refused before anything is added to it or allocated.
    EXPECT_EQ(mManager->SetArrayString(file, WString(u"N"), 2147483647, WString(u"x")), -1);
    EXPECT_EQ(mManager->GetChildName(file, WString(u"N"), 7, &text), -1);
    EXPECT_EQ(mManager->GetChildCount(file, WString(u"Missing"), &count), -1);
}

TEST_F(IniFileManagerTest, ClosingWithoutSavingDiscardsChanges)
{
    IniFileHandle file = Open("close.ini");
    ASSERT_EQ(mManager->SetInt(file, WString(u"Kept"), 1), 0);
    // The second argument says whether to save: true writes the change before closing, false below
    // drops what was set since the last save.
    ASSERT_EQ(mManager->CloseFile(file, true), 0);
    file = Open("close.ini");
    ASSERT_EQ(mManager->SetInt(file, WString(u"Dropped"), 2), 0);
    ASSERT_EQ(mManager->CloseFile(file, false), 0);
    EXPECT_EQ(mManager->CloseFile(file, false), -3) << "the handle names nothing any more";
    file = Open("close.ini");
    EXPECT_EQ(Int(file, u"Kept"), 1);
    EXPECT_FALSE(mManager->KeyExists(file, WString(u"Dropped")));
}

TEST_F(IniFileManagerTest, UnknownHandlesGiveMinusThree)
{
    // A number the manager has not handed out, as no file is opened in this test.
    const IniFileHandle none = 12345;
    std::int32_t value = 5;
    WString text(u"x");
    EXPECT_EQ(mManager->SaveFile(none), -3);
    EXPECT_EQ(mManager->CloseFile(none, true), -3);
    EXPECT_FALSE(mManager->KeyExists(none, WString(u"a")));
    EXPECT_EQ(mManager->GetInt(none, WString(u"a"), 9, &value), -3);
    // Even with an unknown handle the output gets the fallback, so a caller that ignores the code
    // does not go on with the old 5. The text below behaves the same way.
    EXPECT_EQ(value, 9);
    EXPECT_EQ(mManager->SetInt(none, WString(u"a"), 1), -3);
    EXPECT_EQ(mManager->GetString(none, WString(u"a"), WString(u"d"), &text), -3);
    EXPECT_EQ(ToUtf8(text), "d");
    EXPECT_EQ(mManager->SetString(none, WString(u"a"), WString(u"b")), -3);
    EXPECT_EQ(mManager->GetChildCount(none, WString(u"a"), &value), -3);
    EXPECT_EQ(mManager->GetChildName(none, WString(u"a"), 0, &text), -3);
    EXPECT_EQ(mManager->GetArrayCount(none, WString(u"a"), &value), -3);
    EXPECT_EQ(mManager->SetArrayCount(none, WString(u"a"), 1), -3);
    EXPECT_EQ(mManager->GetArrayString(none, WString(u"a"), 0, &text), -3);
    EXPECT_EQ(mManager->SetArrayString(none, WString(u"a"), 0, WString(u"b")), -3);
    EXPECT_EQ(mManager->RemoveArrayItem(none, WString(u"a"), 0), -3);
}

TEST_F(IniFileManagerTest, AnApplicationNameThatIsNoXmlTextCannotStartAFile)
{
    // Starts as something other than 0, so the check below shows that a failed open resets it.
    IniFileHandle handle = 7;
    ZEK::Test::StderrCapture capture;
    // String values may hold & and <, and survive a save, but the application name is held to a
    // stricter rule: with an & in it no file is opened at all.
    EXPECT_EQ(mManager->OpenFile(WString(Path("x.ini").c_str()), WString(u"1.0.0"), WString(u"A&B"), &handle), -1);
    EXPECT_EQ(handle, 0u);
}

TEST_F(IniFileManagerTest, HostileFilesGiveTheDefaultsAndAMessage)
{
    // 200 levels that are never closed. The expected message is about the depth, so reading stops
    // at the limit of 64 and does not get as far as the missing end.
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "<dict><key>k</key>";
    }
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Each text is paired with a part of the message it must cause. Both entity cases are turned
    // away for their internal DTD subset, before an entity matters; the plain document type that
    // the manager writes itself has no such subset and is accepted.
    const Case cases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n", "not well-formed"},
        {"truncated", "<plist version=\"1.0\"><dict><key>1_0_0</key><dict><key>CurrentSkinIndex</key><integer>3",
         "no element found"},
        {"deep nesting", deep, "nesting deeper than 64 levels"},
        {"huge text",
         "<dict><key>1_0_0</key><dict><key>CurrentSkinIndex</key><string>" + std::string(100000, 'x') +
             "</string></dict></dict>",
         "a text longer than 16383 bytes"},
        {"billion laughs",
         "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><dict><key>1_0_0</key><dict><key>CurrentSkinIndex</key>"
         "<string>&c;</string></dict></dict>",
         "an internal DTD subset is not accepted"},
        {"external entity",
         "<!DOCTYPE d [<!ENTITY x SYSTEM \"/etc/passwd\">]><dict><key>1_0_0</key><dict><key>Name</key>"
         "<string>&x;</string></dict></dict>",
         "an internal DTD subset is not accepted"},
        {"wrong root", "<plist version=\"1.0\"><array><integer>3</integer></array></plist>", "not a settings file"},
        {"string root", "<string>1_0_0</string>", "not a settings file"},
        {"empty", "", "no element found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One path serves all the cases, so each round must close its handles or the next open
        // would return 1 with the values of the round before.
        const std::string path = Path("hostile.ini");
        WriteAll(path, c.text);
        ZEK::Test::StderrCapture capture;
        // A file that cannot be parsed still opens with 0 and a usable handle; the message on
        // stderr is the sign of trouble.
        const IniFileHandle file = Open("hostile.ini");
        const std::string message = capture.Text();
        ASSERT_NE(file, 0u);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The truncated text holds a 3 for this key before it breaks off. Getting the fallback
        // shows that nothing read before an error is kept.
        EXPECT_EQ(Int(file, u"CurrentSkinIndex"), -99);
        EXPECT_EQ(Text(file, u"Name"), "default");

        // Storing a value replaces the file with a sound one, started afresh.
        ASSERT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
        ASSERT_EQ(mManager->CloseFile(file, true), 0);
        EXPECT_NE(ReadAll(path).find("\t<key>Application</key><string>Updater</string>\r\n"), std::string::npos);
        const IniFileHandle again = Open("hostile.ini");
        EXPECT_EQ(Int(again, u"CurrentSkinIndex"), 1);
        EXPECT_EQ(mManager->CloseFile(again, false), 0);
    }
}

TEST_F(IniFileManagerTest, AFileThatCannotBeReadIsLeftAloneAndReportedOnce)
{
    const std::string kept = "<dict><key>1_0_0</key><dict><key>CurrentSkinIndex</key><integer>3</integer></dict>"
                             "<key>OtherSection</key><dict><key>Kept</key><integer>1</integer></dict></dict>";
    // The text to keep is a sound settings file with the value 3, so a fallback of -99 below means
    // that the content was not taken over. The size limit of the reader is passed on for the cases
    // that are built from it.
    for (const Testing::UnusableFile& c : Testing::UnusableFiles(kept, XNode::kMaxFileSize)) {
        SCOPED_TRACE(c.what);
        const fs::path folder = mRoot / c.what;
        fs::create_directories(folder);
        const std::string path = (folder / "UserSettings.ini").string();
        c.make(path);
        // Taken before the open, so that a change made by opening, saving or closing would show in
        // the comparison at the end.
        const std::vector<std::string> before = Testing::FolderSnapshot(folder);

        ZEK::Test::StderrCapture capture;
        {
            Testing::FilePermissionsBind bound;
            const IniFileHandle file = Open(std::string(c.what) + "/UserSettings.ini");
            ASSERT_NE(file, 0u);
            EXPECT_EQ(Int(file, u"CurrentSkinIndex"), -99) << "the defaults";
            EXPECT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
            EXPECT_EQ(Int(file, u"CurrentSkinIndex"), 1) << "kept for the run";
            // Saving this one file says plainly that nothing was stored, while closing everything
            // returns 0 for it. A caller at the end of a run thus sees no new failure for a file
            // already reported.
            EXPECT_EQ(mManager->SaveFile(file), -1) << "not written";
            EXPECT_EQ(mManager->SaveAndCloseAll(), 0) << "reported when opened, not as a failure";
        }
        // An exact comparison: the refused save and the close after it must add no second message.
        EXPECT_EQ(capture.Text(), path + ": the settings file " + c.problem +
                                      "; it is left as it is, and this run's settings are not stored in it\n");
        EXPECT_EQ(Testing::FolderSnapshot(folder), before);
    }
}

TEST_F(IniFileManagerTest, FilesAreWrittenForTheirOwnerOnlyWhateverTheUmask)
{
    // A file made with the usual 0666 would come out as 0666 under the first mask and 0644 under
    // the second; 0600 is wanted for both. Each mask has its own name, as 022 is 18 in decimal and
    // gives UserSettings-18.ini, so both files are newly made.
    for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
        const std::string name = "UserSettings-" + std::to_string(mask) + ".ini";
        const IniFileHandle file = Open(name);
        ASSERT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
        {
            // Holds the mask for the save alone, which is when the file is made; opening does not
            // create it.
            Testing::ScopedUmask umask(mask);
            ASSERT_EQ(mManager->SaveFile(file), 0);
        }
        struct stat status{};
        // Drops the file type from the mode but keeps the special bits, so a set-user-id or sticky
        // bit would fail the check too.
        ASSERT_EQ(::stat(Path(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(IniFileManagerTest, AFailedWriteIsReportedAndTheFileStaysChanged)
{
    // An ordinary file where the path needs a folder: the settings file cannot exist, which
    // opening takes as a new one, and cannot be made either, so the trouble shows at the save.
    WriteAll(Path("file"), "not a folder");
    IniFileHandle file = 0;
    ASSERT_EQ(mManager->OpenFile(WString(Path("file/UserSettings.ini").c_str()), WString(u"1.0.0"), WString(u"Updater"),
                                 &file),
              0);
    ASSERT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
    ZEK::Test::StderrCapture capture;
    EXPECT_EQ(mManager->SaveFile(file), -1);
    EXPECT_EQ(mManager->SaveFile(file), -1) << "still changed, so tried again";
    // Closing reports the failed save but does not keep the file open for another try; the values
    // are gone with the handle.
    EXPECT_EQ(mManager->CloseFile(file, true), -1);
    EXPECT_EQ(mManager->SaveFile(file), -3) << "closed all the same";

    ASSERT_EQ(mManager->OpenFile(WString(Path("file/UserSettings.ini").c_str()), WString(u"1.0.0"), WString(u"Updater"),
                                 &file),
              0);
    ASSERT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
    const IniFileHandle good = Open("good.ini");
    ASSERT_EQ(mManager->SetInt(good, WString(u"CurrentSkinIndex"), 2), 0);
    // One failure makes the whole result -1, but the loop over the files does not end there:
    // good.ini is written and its handle closed.
    EXPECT_EQ(mManager->SaveAndCloseAll(), -1);
    EXPECT_EQ(mManager->SaveFile(good), -3);
    EXPECT_TRUE(fs::exists(Path("good.ini"))) << "the other files are written all the same";
    EXPECT_NE(capture.Text().find("file/UserSettings.ini: the settings could not be written"), std::string::npos);
}

// A settings folder the program may not write, or a path it cannot write
// to: the message says the cause in words, and the file there stays.
TEST_F(IniFileManagerTest, AFailedWriteSaysWhyInWordsAndKeepsTheOldFile)
{
    fs::create_directory(mRoot / "locked");
    WriteAll(Path("locked/UserSettings.ini"), "old settings");
    WriteAll(Path("file"), "not a folder");
    struct Case {
        const char* name;
        const char* cause;
    };
    const Case cases[] = {
        {"locked/UserSettings.ini", "permission is denied"},
        {"file/UserSettings.ini", "a part of the path is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFileHandle file = 0;
        ASSERT_EQ(mManager->OpenFile(WString(Path(c.name).c_str()), WString(u"1.0.0"), WString(u"Updater"), &file), 0);
        ASSERT_EQ(mManager->SetInt(file, WString(u"CurrentSkinIndex"), 1), 0);
        // Starts after the open, since the old text is no settings file and opening it gives a
        // message of its own. The comparison below then sees just the one about writing.
        ZEK::Test::StderrCapture capture;
        {
            const ZEK::Testing::FilePermissionsBind bound;
            // Takes the right to write from the folder, not from the file in it. The save fails
            // nonetheless, so it needs to make an entry in the folder and does not simply write
            // over the old file.
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0555));
            EXPECT_EQ(mManager->CloseFile(file, true), -1);
            // Given back at once, so that the next round and the removal of the test's files can
            // work in the folder.
            fs::permissions(mRoot / "locked", static_cast<fs::perms>(0755));
        }
        EXPECT_EQ(capture.Text(), Path(c.name) + ": the settings could not be written: " + c.cause +
                                      "; the file on the disk is left as it was\n");
    }
    EXPECT_EQ(ReadAll(Path("locked/UserSettings.ini")), "old settings");
    EXPECT_EQ(ReadAll(Path("file")), "not a folder");
    // The settings file is the single entry left: a failed save leaves no half-written file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(mRoot / "locked"), fs::directory_iterator()), 1);
}

TEST_F(IniFileManagerTest, ValuesAndKeysAFileCannotHoldAreRefused)
{
    const IniFileHandle file = Open("refused.ini");
    // U+0001 is not allowed in XML 1.0 even as a character reference, and half a surrogate pair
    // has no UTF-8 form. Both stand between ordinary letters, so the whole text has to be looked
    // at.
    const char16_t control[] = {u'a', 0x01, u'b', 0};
    const char16_t surrogate[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(mManager->SetString(file, WString(u"Key"), WString(control)), -1);
    EXPECT_EQ(mManager->SetString(file, WString(u"Key"), WString(surrogate)), -1);
    EXPECT_EQ(mManager->SetArrayString(file, WString(u"List"), 0, WString(control)), -1);
    EXPECT_EQ(mManager->SetInt(file, WString(control), 1), -1);
    // Longer than the 16383 bytes the reader accepts, so if it were stored, the file could not be
    // read back.
    std::u16string longText(20000, u'x');
    EXPECT_EQ(mManager->SetString(file, WString(u"Key"), WString(std::u16string_view(longText))), -1);
    // Makes a key of 71 parts, each an inner dict or the value at the end, which is deeper than
    // the 64 levels the reader allows.
    std::u16string deepKey = u"k";
    for (int i = 0; i < 70; ++i) {
        deepKey += u".k";
    }
    EXPECT_EQ(mManager->SetInt(file, WString(std::u16string_view(deepKey)), 1), -1);
    // The refused calls left no empty or partial value behind under this key.
    EXPECT_FALSE(mManager->KeyExists(file, WString(u"Key")));

    // What was refused never makes the file unwritable.
    ASSERT_EQ(mManager->SetString(file, WString(u"Key"), WString(u"fine")), 0);
    EXPECT_EQ(mManager->SaveFile(file), 0);
}

} // namespace
